#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/linux/common/window_table.h"

namespace winhop::linux_host {

// A window as the extension reports it.
struct GnomeWindow {
    WindowId id = kNoWindow;  // Meta's stable sequence number
    Box frame;                // with the decorations, in the stage's logical pixels
    std::uint32_t pid = 0;    // 0 where the shell does not know it
    std::string wmClass;
    std::string title;
    bool shown = false;  // on the active workspace and not minimized
    friend bool operator==(const GnomeWindow&, const GnomeWindow&) = default;
};

// The host's picture of the shell's windows: a snapshot when the extension
// starts serving winhop, then its signals in the order it sent them; read
// without asking the shell anything.
//
// Meta gives each window a sequence number it never gives again while the
// shell runs; each life still has a generation, so that a handle held across
// a restart of the shell (which counts from 1 again) dies with it.
class GnomeMirror : public WindowTable {
public:
    // What the shell serves when it starts serving us (again): a window
    // it still has, with the same owner, keeps its life; any other ends.
    void load(const std::vector<GnomeWindow>& windows, const std::vector<WindowId>& stacking,
              WindowId focus);
    void update(const GnomeWindow& window);
    void remove(WindowId window);
    void setFocus(WindowId window);
    // Bottom to top; windows it leaves out keep their place below the rest.
    void setStacking(const std::vector<WindowId>& bottomToTop);
    // The shell is gone: no window lives any more.
    void clear();

    const GnomeWindow* window(WindowId window) const;

    // --- WindowTable
    std::optional<WindowId> active() const override;
    std::vector<WindowId> clientsBottomToTop() const override;
    std::vector<WindowId> clients() const override;
    const WindowOwner* owner(WindowId window) const override;
    bool alive(WindowId window, std::uint32_t generation) const override;
    std::uint32_t generation(WindowId window) const override;
    std::optional<Box> frame(WindowId window) const override;
    std::optional<WindowId> clientAt(double x, double y) const override;
    std::optional<std::string> title(WindowId window) const override;

private:
    struct Entry {
        GnomeWindow window;
        WindowOwner owner;
        std::uint32_t generation = 0;
    };
    void endLife(WindowId window);

    std::unordered_map<WindowId, Entry> windows_;
    std::unordered_map<WindowId, std::uint32_t> generations_;  // survives closes
    std::vector<WindowId> stacking_;                           // bottom to top
    WindowId focus_ = kNoWindow;
};

}  // namespace winhop::linux_host
