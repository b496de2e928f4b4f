#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <unordered_set>

#include "platform/linux/common/atspi/async_calls.h"
#include "platform/linux/common/atspi/atspi_wire.h"
#include "platform/linux/common/atspi/coalescer.h"
#include "platform/linux/common/atspi/tab_model.h"

namespace winhop::linux_host::atspi {

// Reads the browsers' tab strips into the model, off the key path: chains of
// calls, each sent without waiting, each piece coalesced (a flood of events
// asks for the same piece over and over; it runs once at a time). Every
// answer is looked up afresh in the model, which may have lost the
// application or the frame meanwhile.
class TabReader : public QObject {
    Q_OBJECT
public:
    using Warn = std::function<void(std::string)>;

    TabReader(AsyncCalls& calls, TabModel& model, Warn warn, QObject* parent = nullptr);

    // Called after the model changed.
    void setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

    // The applications on the registry, each read once it is new.
    void refreshRegistry(int delayMs = 0);
    // Its pid and frames, and each frame.
    void refreshApplication(const std::string& bus);
    // Its name and box; its strip when it has none yet, and with
    // `geometry` the boxes of its strip and of the tabs the cache knows.
    void refreshFrame(const std::string& bus, const std::string& frame, bool geometry = false);
    // The frame's strip: found when it has none, else its tabs and the
    // selected one read again.
    void refreshStrip(const std::string& bus, const std::string& frame, int delayMs = 0);
    // The strip now, and once more a moment later: a closing tab stays in
    // its strip while the browser animates it away.
    void refreshStripTwice(const std::string& bus, const std::string& frame, int firstDelayMs = 0);
    // A tab's box and panel.
    void refreshTab(const std::string& bus, const std::string& frame, const std::string& tab);
    // Which of a tab's actions selects it, then `then` (from the loop).
    void learnActions(const std::string& bus, const std::string& tab, std::function<void()> then);
    // Forgets all work; what is in flight ends without effect.
    void clear();

private:
    void readApplication(const std::string& bus, Coalescer::Done done);
    void findStrip(const std::string& bus, const std::string& frame, Coalescer::Done done);
    void tryCandidate(const std::string& bus, const std::string& frame,
                      std::shared_ptr<std::vector<ObjectRef>> candidates, std::size_t index,
                      Coalescer::Done done);
    void outsideDocument(const ObjectRef& object, const std::string& frame, int depth,
                         std::function<void(bool)> answer);
    void readStrip(const std::string& bus, const std::string& frame, Coalescer::Done done);
    void follow(const FollowedTab& tab);
    void stripGone(const std::string& bus, const std::string& frame);
    // Runs `retry` later, longer each time, until it has been tried enough.
    void retryLater(const std::string& what, std::function<void()> retry);
    // True when the reply is usable; otherwise says why (once per kind) and
    // drops an application that has left the bus.
    bool usable(const QDBusMessage& reply, const std::string& bus, const char* what);
    void warnOnce(const std::string& key, const std::string& line);
    void changed() {
        if (changed_) changed_();
    }

    AsyncCalls& calls_;
    TabModel& model_;
    Warn warn_;
    Coalescer work_;
    std::function<void()> changed_;
    std::unordered_set<std::string> said_;
    std::unordered_map<std::string, int> searches_;  // retries so far, per read
    // Per application, what runs once its tab action is learnt.
    std::unordered_map<std::string, std::vector<std::function<void()>>> waitingForActions_;
};

}  // namespace winhop::linux_host::atspi
