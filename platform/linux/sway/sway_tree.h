#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/common/window_table.h"

class QJsonObject;

namespace winhop::linux_host {

// A window (a view, in sway's words) as sway's tree shows it. Its ID is
// the container's con_id, which sway never gives out twice while it runs.
struct SwayWindow {
    WindowId id = kNoWindow;
    std::optional<Pid> pid;
    std::string appId;   // a Wayland client's app_id
    std::string xClass;  // an Xwayland client's WM_CLASS class
    bool xwayland = false;
    std::optional<std::string> title;
    // rect with the title bar (deco_rect's height) above it; a tab's frame
    // is its tabbed or stacked container's, all the titles included.
    Box frame;
    bool focused = false;
    bool visible = false;
    bool floating = false;
    // Fullscreen on its output (1) or on every output (2), itself or with a
    // container that holds it; 0 when not.
    int fullscreenMode = 0;
    bool urgent = false;
    bool scratchpad = false;
    WindowId workspaceId = kNoWindow;
    std::string workspace;
    std::string output;
    // The tabbed or stacked container it is one tab of, if any: only one of
    // that container's tabs shows.
    WindowId tabsParent = kNoWindow;

    const std::string& wmClass() const { return appId.empty() ? xClass : appId; }
};

struct SwayWorkspace {
    WindowId id = kNoWindow;
    std::string name;
    std::string output;
    bool visible = false;  // the one its output shows
};

struct SwayOutput {
    std::string name;
    Box rect;
    std::string currentWorkspace;
};

// A GET_TREE reply, flattened.
struct SwayTree {
    // Bottom to top as the person sees them: the scratchpad, then the
    // workspaces no output shows, then those shown (the focused output's
    // last); on a workspace tiled windows, floating ones above them, a
    // fullscreen one above all; in a tabbed or stacked container the tab it
    // shows on top; the focused window above the others of its layer.
    std::vector<SwayWindow> windows;
    std::optional<WindowId> focused;  // none when an empty workspace has the focus
    // The workspace with the focus, or that holds the focused window.
    WindowId focusedWorkspace = kNoWindow;
    std::vector<SwayWorkspace> workspaces;  // the scratchpad's not among them
    std::vector<SwayOutput> outputs;
    // Parts left out, for a log ("a node nested deeper than 128 levels").
    std::vector<std::string> problems;
};

// None, with the reason in `error`, when the reply is not a tree at all;
// parts of a tree that make no sense are left out and named in problems.
std::optional<SwayTree> parseSwayTree(std::string_view json, std::string* error = nullptr);

// The windows of one workspace node (a workspace event's "current"), bottom
// to top, as if `shown` said whether its output shows it. sway's own
// "visible" fields are not read: in an event they may describe the state
// before the change.
std::vector<SwayWindow> parseSwayWorkspaceWindows(const QJsonObject& workspace, bool shown,
                                                  std::vector<std::string>* problems = nullptr);

// The window a window event's "container" describes, on no workspace yet;
// none when the node is not a view.
std::optional<SwayWindow> parseSwayWindowNode(const QJsonObject& node);

}  // namespace winhop::linux_host
