#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/common/window_table.h"
#include "platform/linux/kwin/kwin_window_report.h"

namespace winhop::linux_host {

// winhop's picture of KWin's windows, fed by the script's reports and never
// asking KWin anything. Each KWin window (its internalId) gets a WindowId of
// its own for as long as winhop runs, never given to another window, so a
// generation never changes. Windows that are neither normal nor dialogs
// (panels, winhop's own surfaces) are not mirrored.
class KWinMirror : public WindowTable {
public:
    // A window described anew; a window that stopped being switchable goes.
    void apply(const KWinWindowReport& report);
    void remove(const std::string& kwinId);
    // The active window by KWin's id; empty or unknown: none.
    void activate(const std::string& kwinId);
    // Everything forgotten (the script is gone and will tell it all again).
    void clear();

    std::optional<WindowId> idOf(const std::string& kwinId) const;
    // KWin's id of a mirrored window; empty for none.
    std::string kwinIdOf(WindowId window) const;
    std::size_t size() const { return windows_.size(); }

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
        KWinWindowReport report;
        WindowOwner owner;
    };
    std::map<WindowId, Entry> windows_;
    std::map<std::string, WindowId> byKWinId_;
    std::map<std::string, WindowId> retired_;  // gone windows keep their id: never reused
    std::string activeId_;
    WindowId next_ = 1;
};

}  // namespace winhop::linux_host
