#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "window_access/accessibility.h"
#include "window_access/element.h"
#include "window_access/geometry.h"

namespace winhop::sim {

// A mistake in how a test or scenario builds the desktop (an unknown ID, a
// name used twice); its message is a plain reason for a person.
class DesktopError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

enum class ElementKind { SystemWide, Application, Window, Group, Tab, Child };

struct SimElement {
    std::string id;  // the scenario's ID; an application's is its process name
    ElementKind kind = ElementKind::Child;
    std::string app;     // the application it belongs to
    std::string window;  // the window that holds it (itself for a window)
    std::string parent;
    std::vector<std::string> children;  // in declaration order
    std::u16string role;
    std::optional<std::u16string> roleDescription;
    std::optional<ScreenRect> rect;  // top-left screen coordinates
    bool selected = false;
    bool dead = false;
    std::set<std::string> failingAttributes;
    bool pidFails = false;
};

struct SimProcess {
    std::string name;
    Pid pid = 0;
    bool application = false;
    std::string focusedWindow;  // empty: none
};

// An in-memory desktop: applications, windows, tab groups and their children,
// stacking, focus, the pointer and the process list, with faults injected on
// demand. It also counts the element handles handed out, per element.
class SimDesktop {
public:
    SimDesktop();

    // Building the desktop; each throws DesktopError on a mistake.
    void setScreen(double width, double height);
    void addProcess(const std::string& name);
    void addApp(const std::string& name, std::optional<Pid> pid = std::nullopt);
    void addWindow(const std::string& id, const std::string& app, ScreenRect rect);
    void addGroup(const std::string& id, const std::string& window);
    void addTab(const std::string& id, const std::string& group, ScreenRect rect, bool selected);
    void addChild(const std::string& id, const std::string& parent, std::u16string role,
                  std::optional<std::u16string> description, std::optional<ScreenRect> rect);
    void focusWindow(const std::string& window);
    void focusApp(const std::string& app);
    void focusNone();
    void selectTab(const std::string& tab);
    void failAttribute(const std::string& id, const std::string& attribute);
    void failPid(const std::string& id);
    void closeWindow(const std::string& window);
    void quitApp(const std::string& app);
    void setAccessibility(bool enabled) { accessibility_ = enabled; }
    void movePointer(double x, double y) {
        pointer_ = {x, y};
        pointerKnown_ = true;
    }
    // A desktop whose host has not yet learnt where the pointer is (a
    // compositor tells a client only once the pointer enters its surface).
    void forgetPointer() { pointerKnown_ = false; }
    bool pointerKnown() const { return pointerKnown_; }

    // Reading it back.
    bool accessibilityEnabled() const { return accessibility_; }
    ScreenRect screen() const { return screen_; }
    ScreenPoint pointer() const { return pointer_; }
    const SimElement* element(const std::string& id) const;
    const SimElement* elementOf(const Element& handle) const;
    const SimProcess* process(const std::string& name) const;  // a running application's
    const std::vector<SimProcess>& processes() const { return processes_; }
    const SimProcess* processWithPid(Pid pid) const;
    // The process after the one with `pid` in the system's order; none at the end.
    const SimProcess* processAfter(Pid pid) const;
    const std::deque<std::string>& stacking() const { return stacking_; }  // front to back
    std::string focusedApp() const { return focusedApp_; }  // empty: none
    // "focus ID", "focus app NAME" or "focus none".
    std::string describeFocus() const;
    std::size_t distinctHandlesHeld() const;

    // What the services do to it.
    Element handleFor(const std::string& id);
    Element systemWideHandle();
    std::optional<std::string> windowAt(double x, double y) const;  // frontmost holding the point
    std::optional<std::string> tabAt(const std::string& window, double x, double y) const;
    void raiseWindow(const std::string& window);
    void bringAppToFront(const std::string& app);

    static constexpr const char* kSystemWideId = "system-wide";
    static constexpr const char* kOwnProcessName = "winhop";

private:
    SimElement& add(SimElement element);
    SimElement& need(const std::string& id, const char* what);
    SimElement& needKind(const std::string& id, ElementKind kind, const char* what);
    SimProcess* findProcess(const std::string& name);
    Pid nextFreePid();
    void addToProcesses(SimProcess process);
    void indexProcesses();
    void killElement(const std::string& id);

    struct HandleCounts {
        std::unordered_map<std::uint64_t, int> live;
    };
    class CountedIdentity;

    ScreenRect screen_{0, 0, 1440, 900};
    ScreenPoint pointer_{0, 0};
    bool pointerKnown_ = true;
    bool accessibility_ = true;
    std::vector<SimElement> elements_;              // index + 1 is the element's key
    std::map<std::string, std::size_t> indexOfId_;
    std::vector<SimProcess> processes_;             // system order
    // Where each process and each running application stands in processes_,
    // so that building a large desktop and walking its processes stay linear.
    std::unordered_map<Pid, std::size_t> indexOfPid_;
    std::unordered_map<std::string, std::size_t> indexOfApp_;
    std::deque<std::string> stacking_;              // live windows, front to back
    std::string focusedApp_;
    Pid nextPid_ = 100;
    Pid ownPid_ = 1;  // the runner's own process; moves when a scenario wants its pid
    std::shared_ptr<HandleCounts> counts_ = std::make_shared<HandleCounts>();
};

}  // namespace winhop::sim
