#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/wayland/output_box.h"

struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

namespace winhop::linux_host {

// One output as the compositor describes it. wlroots puts every wl_output at
// 0,0 in its geometry event; the output's place in the layout comes from
// xdg-output (its logical position and size, scale already applied).
struct WaylandOutput {
    std::uint32_t globalName = 0;  // the registry's name for it: stable while it exists
    wl_output* proxy = nullptr;
    zxdg_output_v1* logical = nullptr;
    std::string name;     // "HEADLESS-1", once xdg-output tells it
    OutputBox box;        // in the layout, logical pixels
    int scale = 1;        // how many buffer pixels make one logical pixel
    bool placed = false;  // the compositor has described it completely at least once

    // What wl_output says on its own, for compositors without xdg-output.
    std::int32_t geometryX = 0, geometryY = 0, modeWidth = 0, modeHeight = 0;
    bool logicalKnown = false;
};

// The outputs of one connection, fed by the registry and each output's
// events. `changed` is called whenever an output has been described anew
// (after its done event), so a user can re-place what it shows.
class WaylandOutputs {
public:
    WaylandOutputs();
    ~WaylandOutputs();
    WaylandOutputs(const WaylandOutputs&) = delete;
    WaylandOutputs& operator=(const WaylandOutputs&) = delete;

    void setChanged(std::function<void()> changed);
    // Takes over the proxies: they are let go in remove() or the destructor.
    void add(std::uint32_t globalName, wl_output* proxy);
    // The output the registry took away, no longer listed; false when unknown.
    bool remove(std::uint32_t globalName);
    void setLogicalManager(zxdg_output_manager_v1* manager);
    // Lets go of every output (the connection is closing).
    void clear();

    // The outputs described so far, in the order they came.
    std::vector<const WaylandOutput*> placed() const;
    const WaylandOutput* find(std::uint32_t globalName) const;
    // The box around every placed output; none while there is none.
    std::optional<OutputBox> layoutBox() const;

    // Called by the listeners.
    void described(WaylandOutput& output);

private:
    struct Listened;  // an output with what its listeners need

    void watchLogical(Listened& listened);

    std::vector<std::unique_ptr<Listened>> outputs_;  // by address: listener data
    zxdg_output_manager_v1* manager_ = nullptr;
    std::function<void()> changed_;
};

}  // namespace winhop::linux_host
