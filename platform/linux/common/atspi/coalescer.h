#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace winhop::linux_host::atspi {

// Runs each piece of reading work (keyed: "strip of frame F of application
// A") at most once at a time. Asked for again while it runs, it runs once
// more afterwards, however many times it was asked: a flood of events costs
// one read in flight and one after it, never one per event.
//
// A run ends when the last copy of its Done token is gone, whichever reply
// or error drops it: no path through a chain of calls can forget to end it.
class Coalescer : public QObject {
    Q_OBJECT
public:
    using Done = std::shared_ptr<void>;
    using Work = std::function<void(Done)>;

    explicit Coalescer(QObject* parent = nullptr);
    ~Coalescer() override;

    // With a delay, the run starts that much later, and further requests
    // meanwhile join it: for work asked for by noisy events.
    void request(const std::string& key, Work work, int delayMs = 0);
    // Forgets every piece of work; runs in flight end without running again.
    void clear();
    std::size_t pending() const { return slots_.size(); }

private:
    struct Slot {
        Work work;
        bool running = false;
        bool again = false;
        int delayMs = 0;
    };
    void start(const std::string& key, const std::shared_ptr<Slot>& slot);
    void run(const std::string& key, const std::shared_ptr<Slot>& slot);
    void finished(const std::string& key, const std::shared_ptr<Slot>& slot);

    std::unordered_map<std::string, std::shared_ptr<Slot>> slots_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace winhop::linux_host::atspi
