/*
 * Walks the accessibility tree of running browsers over D-Bus and records what it finds in the
 * TabModel. Control goes downwards: the registry's list leads to applications, an application to
 * its frames, a frame to its tab strip, and the strip to the tabs of interest. Each refresh method
 * queues a keyed piece of work in the coalescer, and the reply handlers carry its `done` token
 * along without calling it. Handlers look the application or frame up in the model again before
 * they write to it. Reads that come back empty go through retryLater(), whose counters are reset
 * once a read succeeds.
 */
#include "platform/linux/common/atspi/tab_reader.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "platform/linux/common/atspi/atspi_names.h"

namespace winhop::linux_host::atspi {
namespace {

// Newlines keep the parts apart, since neither bus names nor object paths can contain one. The
// same parts give the same key, which is what lets repeated requests meet in the coalescer and
// retries share one counter.
std::string key(const char* kind, const std::string& a, const std::string& b = {},
                const std::string& c = {}) {
    return std::string(kind) + '\n' + a + '\n' + b + '\n' + c;
}

ObjectRef root(const std::string& bus) { return {bus, kRootPath}; }

// Reads that found nothing or got no answer are tried again this many
// times, later each time: Chromium fills a frame a moment after it was first
// asked, and a Firefox loading many pages answers late.
constexpr int kRetries = 10;
// The waits run 200, 400, 800, 1600 and then 3200 ms six times, so a read is given up after about
// 22 seconds of waiting, not counting the time the calls take.
constexpr int kFirstRetryMs = 200;
constexpr int kMaxRetryMs = 3200;
// Longer than the browsers' animation of a closing tab.
constexpr int kClosingMs = 600;
// An ancestor chain longer than this is not a browser's window.
constexpr int kMaxDepth = 32;

}  // namespace

// The calls and the model are held by reference and must outlive the reader.
TabReader::TabReader(AsyncCalls& calls, TabModel& model, Warn warn, QObject* parent)
    : QObject(parent), calls_(calls), model_(model), warn_(std::move(warn)), work_(this) {}

// Retry timers that are already running are not stopped here; their callbacks ask the model for
// the application or frame first and do nothing when it is gone. What was warned about stays in
// `said_`, so it is not said again.
void TabReader::clear() {
    work_.clear();
    searches_.clear();
    waitingForActions_.clear();
}

// The kind decides what counts as a repeat, not the text. Callers put the bus name into it where
// each application should get a warning of its own.
void TabReader::warnOnce(const std::string& kind, const std::string& line) {
    if (!said_.insert(kind).second || !warn_) return;
    warn_(line);
}

// Can change the model: when the bus name has no owner the application is dropped, so pointers
// fetched from the model before the call must not be used after a false answer. True only means
// that a reply came; its contents still have to be parsed and may be malformed. Other errors, such
// as an unknown object, give false without a warning.
bool TabReader::usable(const QDBusMessage& reply, const std::string& bus, const char* what) {
    if (reply.type() == QDBusMessage::ReplyMessage) return true;
    const std::string error = reply.errorName().toStdString();
    if (error == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        error == "org.freedesktop.DBus.Error.NameHasNoOwner") {
        model_.dropApplication(bus);
        changed();
    } else if (error == "org.freedesktop.DBus.Error.NoReply" ||
               error == "org.freedesktop.DBus.Error.Timeout") {
        warnOnce("slow " + bus, "the application " + bus + " on the accessibility bus did not answer " +
                                    what + " within " + std::to_string(AsyncCalls::kTimeoutMs) +
                                    " ms (stopped or busy): its tabs are as last read");
    } else if (error == "org.freedesktop.DBus.Error.Disconnected") {
        // AtspiBus says that once.
    } else if (reply.type() != QDBusMessage::ErrorMessage) {
        warnOnce("garbage " + bus, "the application " + bus + " gave no answer to " + what);
    }
    return false;
}

void TabReader::refreshRegistry(int delayMs) {
    work_.request(key("registry", {}), [this](Coalescer::Done done) {
        calls_.send(methodCall(root(kRegistryService), kAccessible, "GetChildren"),
                    [this, done](const QDBusMessage& reply) {
                        // Without a readable list there is nothing to compare with, so both
                        // failures return before the model is touched and the known applications
                        // stay.
                        if (reply.type() != QDBusMessage::ReplyMessage) {
                            warnOnce("registry", "the accessibility registry did not list the "
                                                 "applications: " + reply.errorMessage().toStdString());
                            return;
                        }
                        const auto apps = readObjectList(reply);
                        if (!apps) {
                            warnOnce("registry garbage", "the accessibility registry listed its "
                                                         "applications as " +
                                                             reply.signature().toStdString());
                            return;
                        }
                        std::unordered_set<std::string> listed;
                        for (const ObjectRef& app : *apps) {
                            // One bus name may be listed several times; only its first entry
                            // counts.
                            if (app.bus.empty() || !listed.insert(app.bus).second) continue;
                            if (model_.application(app.bus)) continue;
                            if (!model_.addApplication(app.bus)) {
                                warnOnce("full", "more than " + std::to_string(kMaxApplications) +
                                                     " accessible applications: the rest are not read");
                                break;
                            }
                            refreshApplication(app.bus);
                        }
                        // Collected first and dropped afterwards, because dropping an application
                        // while walking the model's map could remove the very entry the loop
                        // stands on.
                        std::vector<std::string> gone;
                        for (const auto& [bus, app] : model_.applications())
                            if (!listed.count(bus)) gone.push_back(bus);
                        for (const std::string& bus : gone) model_.dropApplication(bus);
                        if (!gone.empty()) changed();
                    });
    }, delayMs);
}

void TabReader::refreshApplication(const std::string& bus) {
    work_.request(key("app", bus), [this, bus](Coalescer::Done done) { readApplication(bus, done); });
}

// Sends its calls one after another without waiting, so the process id and the windows may arrive
// in either order. Neither handler relies on the other having run.
void TabReader::readApplication(const std::string& bus, Coalescer::Done done) {
    // Asked of the bus daemon, not of the application, so a browser too busy to answer can still
    // be matched to its process.
    QDBusMessage pidCall = methodCall({"org.freedesktop.DBus", "/org/freedesktop/DBus"},
                                      "org.freedesktop.DBus", "GetConnectionUnixProcessID");
    pidCall << QString::fromStdString(bus);
    calls_.send(pidCall, [this, bus, done](const QDBusMessage& reply) {
        Application* app = model_.application(bus);
        if (!app || !usable(reply, bus, "its process")) return;
        if (const auto pid = readUint(reply)) {
            app->pid = static_cast<Pid>(*pid);
            changed();
        }
    });
    // Chromium builds its tree for a reader only once one of its objects is
    // asked for its attributes.
    calls_.send(methodCall(root(bus), kAccessible, "GetAttributes"), [](const QDBusMessage&) {});
    calls_.send(methodCall(root(bus), kAccessible, "GetChildren"),
                [this, bus, done](const QDBusMessage& reply) {
                    if (!model_.application(bus)) return;
                    // Firefox answers late or with no window while it loads
                    // many pages, and may not say when it has one: asked
                    // again, a little later each time.
                    const auto again = [this, bus] {
                        retryLater(key("windows", bus), [this, bus] {
                            if (model_.application(bus)) refreshApplication(bus);
                        });
                    };
                    // If usable() has just dropped the application, the retry is still scheduled
                    // but ends at its own check of the model.
                    if (!usable(reply, bus, "its windows")) return again();
                    const auto children = readObjectList(reply);
                    if (!children) return warnOnce("garbage " + bus, "the application " + bus +
                                                                         " listed its windows as garbage");
                    std::vector<std::string> frames;
                    // Children that live on another bus name, or the null object, are not windows
                    // of this application.
                    for (const ObjectRef& child : *children)
                        if (child.bus == bus && child.path != kNullPath) frames.push_back(child.path);
                    // The frames must be in the model before refreshFrame() is called, since its
                    // handlers find them there. An empty list is stored too, so windows that have
                    // closed do not linger while the retries run.
                    model_.setFrames(bus, frames);
                    changed();
                    if (frames.empty()) return again();
                    // Success gives the next failure its full number of retries again.
                    searches_.erase(key("windows", bus));
                    for (const std::string& frame : frames)
                        if (model_.frame(bus, frame)) refreshFrame(bus, frame);
                });
}

// Counts per key and gives up silently once the count is used up; after that only erasing the key,
// on success or in clear(), allows new retries.
void TabReader::retryLater(const std::string& what, std::function<void()> retry) {
    int& tries = searches_[what];
    if (tries >= kRetries) return;
    // The shift is at most 9, and 200 << 9 is 102400, so it cannot overflow before the cap
    // applies. The third retry, with `tries` at 2, waits 800 ms.
    const int delay = std::min(kFirstRetryMs << tries, kMaxRetryMs);
    ++tries;
    // With `this` as the timer's context, Qt drops the callback if the reader is destroyed first.
    QTimer::singleShot(delay, this, std::move(retry));
}

void TabReader::refreshFrame(const std::string& bus, const std::string& frame, bool geometry) {
    work_.request(key("frame", bus, frame), [this, bus, frame, geometry](Coalescer::Done done) {
        const ObjectRef object{bus, frame};
        calls_.send(propertyGet(object, kAccessible, "Name"), [this, bus, frame, done](const QDBusMessage& reply) {
            Frame* f = model_.frame(bus, frame);
            if (!f || !usable(reply, bus, "its window's name")) return;
            // Listeners are told only when the name differs; an unreadable answer keeps the old
            // one. The box below is treated the same way.
            if (auto name = readStringProperty(reply); name && *name != f->name) {
                f->name = std::move(*name);
                changed();
            }
        });
        QDBusMessage extents = methodCall(object, kComponent, "GetExtents");
        extents << kCoordScreen;
        calls_.send(extents, [this, bus, frame, done](const QDBusMessage& reply) {
            Frame* f = model_.frame(bus, frame);
            if (!f || !usable(reply, bus, "its window's box")) return;
            if (auto box = readExtents(reply); box && box != f->box) {
                f->box = box;
                changed();
            }
        });
        // The strip is a piece of work of its own and does not wait for the name or the box. A
        // frame whose strip is known is left alone here unless the caller asked for geometry.
        const Frame* f = model_.frame(bus, frame);
        if (f && (!f->strip || geometry)) refreshStrip(bus, frame);
    });
}

// Whether to search or to read is decided when the work runs, not when it is requested, because
// the strip may be found or lost during the delay. Both share one key, so they are one piece of
// work per frame.
void TabReader::refreshStrip(const std::string& bus, const std::string& frame, int delayMs) {
    work_.request(key("strip", bus, frame), [this, bus, frame](Coalescer::Done done) {
        const Frame* f = model_.frame(bus, frame);
        if (!f) return;
        if (f->strip)
            readStrip(bus, frame, done);
        else
            findStrip(bus, frame, done);
    }, delayMs);
}

void TabReader::refreshStripTwice(const std::string& bus, const std::string& frame,
                                  int firstDelayMs) {
    refreshStrip(bus, frame, firstDelayMs);
    // Needs its own key: under the strip's key it would take the place of the first read instead
    // of following it. When it runs it merely requests an ordinary strip read.
    work_.request(key("strip again", bus, frame), [this, bus, frame](Coalescer::Done) {
        if (model_.frame(bus, frame)) refreshStrip(bus, frame);
    }, kClosingMs);
}

// The browser's strip: a page tab list that is showing, holds page tabs,
// and lies outside every document (a page's own ARIA tab list comes first in
// Chromium's tree; its hidden vertical strip is not showing).
void TabReader::findStrip(const std::string& bus, const std::string& frame, Coalescer::Done done) {
    calls_.send(getMatches({bus, frame}, kRolePageTabList, {kStateShowing}, 32),
                [this, bus, frame, done](const QDBusMessage& reply) {
                    if (!model_.frame(bus, frame)) return;
                    auto candidates = readObjectList(reply);
                    if (!usable(reply, bus, "its tab strips") || !candidates)
                        candidates.emplace();  // none: looked for again later
                    // The list is shared by pointer because every step of the search passes it on
                    // to the next reply handler.
                    tryCandidate(bus, frame,
                                 std::make_shared<std::vector<ObjectRef>>(std::move(*candidates)), 0,
                                 done);
                });
}

// Tests one candidate per call and moves to the next index from the reply handlers; the first to
// pass both tests becomes the strip. With two candidates where the first is a page's own tab list,
// index 0 fails outsideDocument(), index 1 is taken, and had it failed as well, index 2 would
// equal the size and schedule a new search.
void TabReader::tryCandidate(const std::string& bus, const std::string& frame,
                             std::shared_ptr<std::vector<ObjectRef>> candidates, std::size_t index,
                             Coalescer::Done done) {
    if (index >= candidates->size()) {
        retryLater(key("search", bus, frame), [this, bus, frame] {
            if (model_.frame(bus, frame)) refreshStrip(bus, frame);
        });
        return;
    }
    const ObjectRef candidate = (*candidates)[index];
    auto next = [this, bus, frame, candidates, index, done] {
        tryCandidate(bus, frame, candidates, index + 1, done);
    };
    outsideDocument(candidate, frame, 0, [this, bus, frame, candidate, next, done](bool outside) {
        if (!outside) return next();
        // One match is enough, as only the existence of a tab matters here; readStrip() fetches
        // the full list.
        calls_.send(getMatches(candidate, kRolePageTab, {}, 1),
                    [this, bus, frame, candidate, next, done](const QDBusMessage& reply) {
                        Frame* f = model_.frame(bus, frame);
                        if (!f || !usable(reply, bus, "its tabs")) return;
                        const auto tabs = readObjectList(reply);
                        if (!tabs || tabs->empty()) return next();
                        // Only the path is known at this point. readStrip() fills in the rest and
                        // is called directly, with the same token, so that finding and reading
                        // stay one piece of work.
                        f->strip = TabStrip{};
                        f->strip->path = candidate.path;
                        searches_.erase(key("search", bus, frame));
                        readStrip(bus, frame, done);
                    });
    });
}

// Climbs from the object through its parents, asking for role and then parent at each level. Only
// reaching the frame answers true; a document, a failed reply, the application's root or too long
// a chain answers false, so doubt rules a candidate out. For a tab list inside a toolbar inside
// the frame, the frame is met at depth 2. Replies are not passed to usable(), so a failure here
// neither warns nor drops the application.
void TabReader::outsideDocument(const ObjectRef& object, const std::string& frame, int depth,
                                std::function<void(bool)> answer) {
    // Tested first, so that the frame's own role and parent are never asked for.
    if (object.path == frame) return answer(true);
    if (depth > kMaxDepth || object.path == kRootPath || object.path == kNullPath)
        return answer(false);
    calls_.send(methodCall(object, kAccessible, "GetRole"),
                [this, object, frame, depth, answer](const QDBusMessage& reply) {
                    const auto role = readUint(reply);
                    if (!role || *role == kRoleDocumentWeb || *role == kRoleDocumentFrame)
                        return answer(false);
                    calls_.send(propertyGet(object, kAccessible, "Parent"),
                                [this, object, frame, depth, answer](const QDBusMessage& parentReply) {
                                    const auto parent = readObjectProperty(parentReply);
                                    // A parent on another bus name belongs to another connection,
                                    // and the climb must stay within this application.
                                    if (!parent || parent->bus != object.bus) return answer(false);
                                    outsideDocument(*parent, frame, depth + 1, answer);
                                });
                });
}

// Asks for the box, the tabs and the selected tab at once; the replies do not depend on each
// other's order. The strip can be lost or replaced while they are under way, so the handlers check
// for it again.
void TabReader::readStrip(const std::string& bus, const std::string& frame, Coalescer::Done done) {
    const Frame* f = model_.frame(bus, frame);
    if (!f || !f->strip) return;
    const ObjectRef strip{bus, f->strip->path};
    QDBusMessage extents = methodCall(strip, kComponent, "GetExtents");
    extents << kCoordScreen;
    calls_.send(extents, [this, bus, frame, done](const QDBusMessage& reply) {
        Frame* fr = model_.frame(bus, frame);
        if (!fr || !fr->strip || !usable(reply, bus, "its tab strip's box")) return;
        if (auto box = readExtents(reply)) fr->strip->box = box;
    });
    const int maxTabs = static_cast<int>(kMaxTabsPerStrip);
    calls_.send(getMatches(strip, kRolePageTab, {}, maxTabs), [this, bus, frame, strip, done](
                                                                  const QDBusMessage& reply) {
        Frame* fr = model_.frame(bus, frame);
        // An answer about an earlier strip must not fill in the one found since.
        if (!fr || !fr->strip || fr->strip->path != strip.path) return;
        // Checked before usable(), which would only answer false: an unknown object here means the
        // browser has replaced its strip, and a new search is needed.
        if (reply.type() == QDBusMessage::ErrorMessage &&
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
            return stripGone(bus, frame);
        if (!usable(reply, bus, "its tabs")) return;
        const auto tabs = readObjectList(reply);
        if (!tabs) return;
        std::vector<std::string> paths;
        paths.reserve(tabs->size());
        for (const ObjectRef& tab : *tabs)
            if (tab.bus == bus) paths.push_back(tab.path);
        // A strip is expected to hold at least one tab, as in the search, so an empty one counts
        // as gone.
        if (paths.empty()) return stripGone(bus, frame);
        // The new tabs have to be stored before follow() is called, because it accepts a successor
        // only if the strip's `tabSet` contains it.
        for (const FollowedTab& lost : model_.setTabs(bus, frame, std::move(paths))) follow(lost);
        changed();
        // The boxes of the tabs a binding holds move as tabs open and close.
        for (const FollowedTab* held : model_.followedIn(bus, frame))
            if (model_.frameWithTab(bus, held->current)) refreshTab(bus, frame, held->current);
    });
    calls_.send(getMatches(strip, kRolePageTab, {kStateSelected}, 1),
                [this, bus, frame, strip, done](const QDBusMessage& reply) {
                    Frame* fr = model_.frame(bus, frame);
                    if (!fr || !fr->strip || fr->strip->path != strip.path) return;
                    if (!usable(reply, bus, "its selected tab")) return;
                    const auto selected = readObjectList(reply);
                    // No selected tab in the answer leaves the previous selection standing.
                    if (!selected || selected->empty()) return;
                    if (fr->strip->selected != selected->front().path) {
                        fr->strip->selected = selected->front().path;
                        changed();
                    }
                    // Read even when the selection is unchanged, since the tab's box or panel may
                    // have changed.
                    refreshTab(bus, frame, selected->front().path);
                });
}

// Forgets the strip and the facts about its tabs but keeps the frame. With no strip set, the
// refreshStrip() below ends up in findStrip(), after a short delay that gives the browser time to
// build the new one.
void TabReader::stripGone(const std::string& bus, const std::string& frame) {
    if (Frame* f = model_.frame(bus, frame)) {
        f->strip.reset();
        f->facts.clear();
        changed();
        refreshStrip(bus, frame, kFirstRetryMs);
    }
}

void TabReader::refreshTab(const std::string& bus, const std::string& frame, const std::string& tab) {
    work_.request(key("tab", bus, frame, tab), [this, bus, frame, tab](Coalescer::Done done) {
        const ObjectRef object{bus, tab};
        QDBusMessage extents = methodCall(object, kComponent, "GetExtents");
        extents << kCoordScreen;
        calls_.send(extents, [this, bus, frame, tab, done](const QDBusMessage& reply) {
            Frame* f = model_.frame(bus, frame);
            if (!f || !usable(reply, bus, "its tab's box")) return;
            if (auto box = readExtents(reply)) {
                // Creates the entry if this tab had none yet.
                f->facts[tab].box = box;
                changed();
            }
        });
        calls_.send(methodCall(object, kAccessible, "GetRelationSet"),
                    [this, bus, frame, tab, done](const QDBusMessage& reply) {
                        if (!model_.frame(bus, frame) || !usable(reply, bus, "its tab's panel")) return;
                        // The tab is the label and the panel is what it labels. Only the first
                        // target is used, and only if it belongs to the same application.
                        const auto panels = readRelation(reply, kRelationLabelFor);
                        if (panels && !panels->empty() && panels->front().bus == bus)
                            model_.setPanel(bus, frame, tab, panels->front().path);
                    });
        // The action is learnt once per application, from whichever tab is read first. A
        // `tabAction` of -1 counts as learnt; only an unset one leads to another attempt. The
        // empty callback means that nothing waits for the result.
        const Application* app = model_.application(bus);
        if (app && !app->tabAction) learnActions(bus, tab, {});
    });
}

// Firefox's moved tab is a new object; its panel survives and names it.
void TabReader::follow(const FollowedTab& tab) {
    // Copied because the caller's list is gone by the time the reply arrives.
    const std::string bus = tab.bus, frame = tab.frame, bound = tab.bound;
    calls_.send(methodCall({bus, tab.panel}, kAccessible, "GetRelationSet"),
                [this, bus, frame, bound](const QDBusMessage& reply) {
                    std::string to;
                    if (const auto tabs = readRelation(reply, kRelationLabelledBy)) {
                        Frame* f = model_.frame(bus, frame);
                        for (const ObjectRef& t : *tabs)
                            if (f && f->strip && t.bus == bus && f->strip->tabSet.count(t.path)) to = t.path;
                    }
                    // Reported whether or not a successor was found; an empty path tells the model
                    // that there is none, which also covers a failed reply.
                    model_.followed(bus, bound, to);
                    changed();
                    if (!to.empty()) refreshTab(bus, frame, to);
                });
}

void TabReader::learnActions(const std::string& bus, const std::string& tab, std::function<void()> then) {
    // Kept apart from the work: a later request (a tab read, with nothing
    // to run after) takes the work's place in the coalescer, and must not
    // take a waiting selection with it.
    if (then) waitingForActions_[bus].push_back(std::move(then));
    work_.request(key("actions", bus), [this, bus, tab](Coalescer::Done done) {
        const ObjectRef object{bus, tab};
        // The deleter below may run after the reader is destroyed, when a pending reply handler is
        // finally released, so it must be able to notice that.
        QPointer<TabReader> self(this);
        // What waits runs once every answer is in or failed (the last copy
        // of this token gone), learnt or not.
        auto names = std::make_shared<std::optional<std::vector<std::string>>>();
        // A shared_ptr built with a deleter runs it when its last copy goes, even though the
        // pointer is null. Each reply handler holds a copy, so this runs after the last of them,
        // on every path including failures.
        auto decide = std::shared_ptr<void>(nullptr, [self, bus, names](void*) {
            if (!self) return;
            Application* app = self->model_.application(bus);
            if (app && *names) {
                // The order of the wanted names decides, not the order the tab lists them in: for
                // "press", "switch" the result is 1. If none matches, -1 is stored, which still
                // counts as learnt.
                int chosen = -1;
                for (const char* wanted : {"switch", "doDefault", "activate", "click", "press"}) {
                    for (std::size_t i = 0; i < (*names)->size() && chosen < 0; ++i)
                        if ((**names)[i] == wanted) chosen = static_cast<int>(i);
                    if (chosen >= 0) break;
                }
                app->tabAction = chosen;
            }
            // Taken out of the map before anything runs, so no callback runs twice and one that
            // asks again starts a new list.
            auto waiting = self->waitingForActions_.extract(bus);
            if (waiting.empty()) return;
            // Run from the event loop, not from inside a deleter, and dropped by Qt if the reader
            // goes first.
            for (auto& run : waiting.mapped()) QTimer::singleShot(0, self, std::move(run));
        });
        calls_.send(propertyGet(object, kAction, "NActions"),
                    [this, object, names, decide, done](const QDBusMessage& reply) {
                        const auto count = readIntProperty(reply);
                        if (!count) return;  // not learnt: asked again next time
                        *names = std::vector<std::string>(
                            static_cast<std::size_t>(std::clamp(*count, 0, 16)));
                        // The count was clamped to 0 to 16, so a negative or huge answer cannot
                        // size the list. With 0 no names are asked for and the empty list leads to
                        // -1.
                        for (std::size_t i = 0; i < (*names)->size(); ++i) {
                            QDBusMessage name = methodCall(object, kAction, "GetName");
                            name << static_cast<int>(i);
                            calls_.send(name, [names, i, decide, done](const QDBusMessage& nameReply) {
                                // A tab that went meanwhile teaches nothing: a
                                // later one is asked, rather than the strip's
                                // Selection used for good.
                                const auto read = readString(nameReply);
                                // One unreadable name discards the whole list, and names that
                                // arrive later find it unset and do not bring it back.
                                if (!read) names->reset();
                                if (*names) (**names)[i] = *read;
                            });
                        }
                    });
    });
}

}  // namespace winhop::linux_host::atspi
