/*
 * Holds the simulated desktop as flat tables and keeps them in step while a scenario builds and
 * changes it. Elements refer to each other by ID and stay in elements_ for good: closing or
 * quitting marks them dead, so positions, and the handle keys derived from them, remain valid.
 * Processes are really removed, which is why their two indexes get rebuilt. stacking_ lists the
 * live windows from front to back and drives hit testing, raising and bringing an application
 * forward. Focus is kept in two parts, the focused application and each process's own focused
 * window.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>

namespace winhop::sim {

// The identity behind a handle, counting itself in on construction and out on destruction. It
// shares ownership of the counts, so a handle may outlive the desktop that made it.
class SimDesktop::CountedIdentity : public Element::Identity {
public:
    CountedIdentity(std::uint64_t key, std::shared_ptr<HandleCounts> counts)
        : Identity(key), counts_(std::move(counts)) {
        ++counts_->live[key];
    }
    ~CountedIdentity() override {
        auto it = counts_->live.find(key());
        // Entries at zero are erased because distinctHandlesHeld reports the size of the map. Two
        // handles made for one element count as one there until both are gone.
        if (--it->second == 0) counts_->live.erase(it);
    }

private:
    std::shared_ptr<HandleCounts> counts_;
};

namespace {

// Left and top edges are inside, right and bottom edges outside: with x 100 and width 50, 100 is a
// hit and 150 is not. Rectangles that touch therefore never both claim a point.
bool holds(const ScreenRect& r, double x, double y) {
    return r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
}

}  // namespace

// The system-wide element takes index 0 and our own process heads the process list. That process
// is not an application, so quitApp cannot remove it and findProcess does not see it.
SimDesktop::SimDesktop() {
    SimElement systemWide;
    systemWide.id = kSystemWideId;
    systemWide.kind = ElementKind::SystemWide;
    systemWide.role = u"AXSystemWide";
    add(std::move(systemWide));
    addToProcesses({kOwnProcessName, ownPid_, false, {}});
}

// IDs share one namespace across all kinds, and dead elements keep theirs, so the ID of a closed
// window or ended application cannot be used again. The push may reallocate elements_, which
// invalidates references obtained earlier.
SimElement& SimDesktop::add(SimElement element) {
    if (indexOfId_.count(element.id)) throw DesktopError("the ID " + element.id + " is already used");
    indexOfId_[element.id] = elements_.size();
    elements_.push_back(std::move(element));
    return elements_.back();
}

SimElement& SimDesktop::need(const std::string& id, const char* what) {
    auto it = indexOfId_.find(id);
    // A scenario naming the system-wide element is told that the ID is unknown, which keeps
    // builders and fault injection away from it.
    if (it == indexOfId_.end() || elements_[it->second].kind == ElementKind::SystemWide)
        throw DesktopError(std::string("unknown ") + what + " " + id);
    return elements_[it->second];
}

SimElement& SimDesktop::needKind(const std::string& id, ElementKind kind, const char* what) {
    SimElement& e = need(id, what);
    if (e.kind != kind) throw DesktopError(id + " is not a " + what);
    return e;
}

// Finds running applications only; a plain process of the same name is not in this index.
SimProcess* SimDesktop::findProcess(const std::string& name) {
    auto it = indexOfApp_.find(name);
    return it == indexOfApp_.end() ? nullptr : &processes_[it->second];
}

const SimProcess* SimDesktop::process(const std::string& name) const {
    auto it = indexOfApp_.find(name);
    return it == indexOfApp_.end() ? nullptr : &processes_[it->second];
}

const SimProcess* SimDesktop::processWithPid(Pid pid) const {
    auto it = indexOfPid_.find(pid);
    return it == indexOfPid_.end() ? nullptr : &processes_[it->second];
}

const SimProcess* SimDesktop::processAfter(Pid pid) const {
    auto it = indexOfPid_.find(pid);
    // An unknown pid and the last process both give null.
    if (it == indexOfPid_.end() || it->second + 1 >= processes_.size()) return nullptr;
    return &processes_[it->second + 1];
}

// Skips pids that scenarios chose themselves: if 100 was given explicitly, the next automatic pid
// is 101. The counter never goes back, so the pid of a process that quit is not handed out again
// here.
Pid SimDesktop::nextFreePid() {
    while (indexOfPid_.count(nextPid_)) ++nextPid_;
    return nextPid_++;
}

void SimDesktop::addToProcesses(SimProcess process) {
    // The size before the push is the position the new process will take.
    indexOfPid_[process.pid] = processes_.size();
    if (process.application) indexOfApp_[process.name] = processes_.size();
    processes_.push_back(std::move(process));
}

// Needed whenever a process is removed or a pid changes, since either leaves stored positions or
// keys stale.
void SimDesktop::indexProcesses() {
    indexOfPid_.clear();
    indexOfApp_.clear();
    for (std::size_t i = 0; i < processes_.size(); ++i) {
        indexOfPid_[processes_[i].pid] = i;
        if (processes_[i].application) indexOfApp_[processes_[i].name] = i;
    }
}

void SimDesktop::setScreen(double width, double height) { screen_ = {0, 0, width, height}; }

void SimDesktop::addProcess(const std::string& name) {
    addToProcesses({name, nextFreePid(), false, {}});
}

void SimDesktop::addApp(const std::string& name, std::optional<Pid> pid) {
    if (findProcess(name))
        throw DesktopError("the application " + name + " already exists");
    if (pid) {
        if (*pid == ownPid_) {
            // Our own process has no pid a scenario can see: it gives way, to
            // a pid below those counted up from 100.
            Pid free = 2;
            while (free < 100 && indexOfPid_.count(free)) ++free;
            // The lowest unused pid from 2 to 99 is taken, and the common counter serves only when
            // that range is full. A scenario asking for pid 1 thus moves our process to 2 if that
            // is unused.
            ownPid_ = free < 100 ? free : nextFreePid();
            // The process is found through its old pid, so the index can be rebuilt only after
            // this line.
            processes_[indexOfPid_.at(*pid)].pid = ownPid_;
            indexProcesses();
        } else if (processWithPid(*pid)) {
            throw DesktopError("the pid " + std::to_string(*pid) + " is already used");
        }
    }
    SimElement app;
    app.id = name;
    app.kind = ElementKind::Application;
    app.app = name;
    app.role = u"AXApplication";
    add(std::move(app));
    addToProcesses({name, pid ? *pid : nextFreePid(), true, {}});
}

void SimDesktop::addWindow(const std::string& id, const std::string& app, ScreenRect rect) {
    SimElement& owner = needKind(app, ElementKind::Application, "application");
    // Refused because a window added now would enter stacking_ as live although its application is
    // gone.
    if (owner.dead) throw DesktopError("the application " + app + " has ended");
    SimElement window;
    window.id = id;
    window.kind = ElementKind::Window;
    window.app = app;
    window.window = id;
    window.role = u"AXWindow";
    window.rect = rect;
    add(std::move(window));
    // The newest window is the frontmost one, so the order of declaration decides the initial
    // stacking.
    stacking_.push_front(id);
}

void SimDesktop::addGroup(const std::string& id, const std::string& window) {
    SimElement& holder = needKind(window, ElementKind::Window, "window");
    SimElement group;
    group.id = id;
    group.kind = ElementKind::Group;
    group.app = holder.app;
    group.window = window;
    group.parent = window;
    group.role = u"AXGroup";
    // A group added to a closed window is dead from the start; tabs and children inherit this in
    // the same way.
    group.dead = holder.dead;
    // The link must be made before add, whose push can move elements_ and leave holder dangling.
    holder.children.push_back(id);
    add(std::move(group));
}

void SimDesktop::addTab(const std::string& id, const std::string& group, ScreenRect rect,
                        bool selected) {
    SimElement& holder = needKind(group, ElementKind::Group, "group");
    SimElement tab;
    tab.id = id;
    tab.kind = ElementKind::Tab;
    tab.app = holder.app;
    tab.window = holder.window;
    tab.parent = group;
    tab.role = u"AXButton";
    tab.roleDescription = u"tab";
    tab.rect = rect;
    tab.dead = holder.dead;
    holder.children.push_back(id);
    add(std::move(tab));
    // Selection comes last because selectTab looks the tab up by its ID.
    if (selected) selectTab(id);
}

void SimDesktop::addChild(const std::string& id, const std::string& parent, std::u16string role,
                          std::optional<std::u16string> description,
                          std::optional<ScreenRect> rect) {
    SimElement& holder = need(parent, "window or group");
    if (holder.kind != ElementKind::Window && holder.kind != ElementKind::Group)
        throw DesktopError(parent + " is not a window or group");
    SimElement child;
    child.id = id;
    child.kind = ElementKind::Child;
    child.app = holder.app;
    child.window = holder.window;
    child.parent = parent;
    child.role = std::move(role);
    child.roleDescription = std::move(description);
    child.rect = rect;
    child.dead = holder.dead;
    holder.children.push_back(id);
    add(std::move(child));
}

// Moves the focus only; the stacking order stays as it is.
void SimDesktop::focusWindow(const std::string& window) {
    SimElement& w = needKind(window, ElementKind::Window, "window");
    if (w.dead) throw DesktopError("the window " + window + " is closed");
    focusedApp_ = w.app;
    // A live window implies a running application, as quitApp kills the windows of the one it
    // ends, so the lookup finds a process.
    findProcess(w.app)->focusedWindow = window;
}

void SimDesktop::focusApp(const std::string& app) {
    SimElement& a = needKind(app, ElementKind::Application, "application");
    if (a.dead) throw DesktopError("the application " + app + " has ended");
    focusedApp_ = app;
    findProcess(app)->focusedWindow.clear();
}

void SimDesktop::focusNone() { focusedApp_.clear(); }

void SimDesktop::selectTab(const std::string& tab) {
    SimElement& t = needKind(tab, ElementKind::Tab, "tab");
    // Selection is exclusive within a group. Siblings of other kinds are passed over and keep
    // their descriptions, while tabs swap "selected tab" for "tab".
    for (const std::string& sibling : need(t.parent, "group").children) {
        SimElement& s = need(sibling, "tab");
        if (s.kind == ElementKind::Tab) {
            s.selected = false;
            s.roleDescription = u"tab";
        }
    }
    t.selected = true;
    t.roleDescription = u"selected tab";
}

void SimDesktop::failAttribute(const std::string& id, const std::string& attribute) {
    need(id, "element").failingAttributes.insert(attribute);
}

void SimDesktop::failPid(const std::string& id) { need(id, "element").pidFails = true; }

// Marks the whole subtree, so a closed window takes its groups, tabs and children with it. Nothing
// is added or removed, which keeps the reference and the loop valid during the recursion.
void SimDesktop::killElement(const std::string& id) {
    SimElement& e = need(id, "element");
    e.dead = true;
    for (const std::string& child : e.children) killElement(child);
}

void SimDesktop::closeWindow(const std::string& window) {
    SimElement& w = needKind(window, ElementKind::Window, "window");
    killElement(window);
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window), stacking_.end());
    // The application stays focused without a window, so closing the focused window w of app A
    // turns "focus w" into "focus app A". No process is found if the application has already quit.
    if (SimProcess* p = findProcess(w.app); p && p->focusedWindow == window) p->focusedWindow.clear();
}

void SimDesktop::quitApp(const std::string& app) {
    SimElement& a = needKind(app, ElementKind::Application, "application");
    if (a.dead) return;
    a.dead = true;
    // Windows are not listed as children of their application, hence the scan over all elements.
    for (SimElement& e : elements_)
        if (e.kind == ElementKind::Window && e.app == app && !e.dead) killElement(e.id);
    stacking_.erase(std::remove_if(stacking_.begin(), stacking_.end(),
                                   [&](const std::string& id) { return element(id)->app == app; }),
                    stacking_.end());
    // A plain process that happens to share the name survives.
    processes_.erase(std::remove_if(processes_.begin(), processes_.end(),
                                    [&](const SimProcess& p) { return p.name == app && p.application; }),
                     processes_.end());
    indexProcesses();
    if (focusedApp_ == app) focusedApp_.clear();
}

const SimElement* SimDesktop::element(const std::string& id) const {
    auto it = indexOfId_.find(id);
    return it == indexOfId_.end() ? nullptr : &elements_[it->second];
}

// Keys are index plus one, which leaves 0 to mean no element. Dead elements are returned too, so
// callers must check for that.
const SimElement* SimDesktop::elementOf(const Element& handle) const {
    if (!handle || handle.key() == 0 || handle.key() > elements_.size()) return nullptr;
    return &elements_[handle.key() - 1];
}

std::string SimDesktop::describeFocus() const {
    if (focusedApp_.empty()) return "focus none";
    const SimProcess* p = process(focusedApp_);
    if (p && !p->focusedWindow.empty()) return "focus " + p->focusedWindow;
    return "focus app " + focusedApp_;
}

std::size_t SimDesktop::distinctHandlesHeld() const { return counts_->live.size(); }

// Each call makes a new identity, and handles for the same element carry the same key. An unknown
// ID gives an empty handle.
Element SimDesktop::handleFor(const std::string& id) {
    auto it = indexOfId_.find(id);
    if (it == indexOfId_.end()) return {};
    return Element(std::make_shared<CountedIdentity>(it->second + 1, counts_));
}

Element SimDesktop::systemWideHandle() { return handleFor(kSystemWideId); }

std::optional<std::string> SimDesktop::windowAt(double x, double y) const {
    for (const std::string& id : stacking_)
        if (holds(*element(id)->rect, x, y)) return id;
    return std::nullopt;
}

// Looks only at tabs in groups directly under the window. If tabs overlap, the one declared first
// wins.
std::optional<std::string> SimDesktop::tabAt(const std::string& window, double x, double y) const {
    for (const std::string& childId : element(window)->children) {
        const SimElement* child = element(childId);
        if (child->kind != ElementKind::Group) continue;
        for (const std::string& tabId : child->children) {
            const SimElement* tab = element(tabId);
            if (tab->kind == ElementKind::Tab && holds(*tab->rect, x, y)) return tabId;
        }
    }
    return std::nullopt;
}

// Brings the window to the front of its own application's windows without passing other
// applications further ahead. With B1, A1, C1, A2, raising A2 gives B1, A2, A1, C1. The window's
// ID must exist.
void SimDesktop::raiseWindow(const std::string& window) {
    const std::string app = element(window)->app;
    auto frontmostOfApp = std::find_if(stacking_.begin(), stacking_.end(), [&](const std::string& id) {
        return element(id)->app == app;
    });
    if (frontmostOfApp == stacking_.end() || *frontmostOfApp == window) return;
    // The position stays right after the erase below, because the raised window lies behind it.
    const std::size_t target = frontmostOfApp - stacking_.begin();
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), window), stacking_.end());
    stacking_.insert(stacking_.begin() + target, window);
}

// Focuses the application and moves only its frontmost window to the top: B1, A1, A2 becomes A1,
// B1, A2 for application A. Without open windows, it takes the focus with no focused window.
void SimDesktop::bringAppToFront(const std::string& app) {
    SimProcess* p = findProcess(app);
    if (!p) return;
    focusedApp_ = app;
    auto front = std::find_if(stacking_.begin(), stacking_.end(), [&](const std::string& id) {
        return element(id)->app == app;
    });
    if (front == stacking_.end()) {
        p->focusedWindow.clear();
        return;
    }
    // Copied because the erase destroys the string that front points to.
    const std::string window = *front;
    stacking_.erase(front);
    stacking_.insert(stacking_.begin(), window);
    p->focusedWindow = window;
}

}  // namespace winhop::sim
