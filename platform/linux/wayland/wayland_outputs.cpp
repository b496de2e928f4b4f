/*
 * Keeps the list of outputs and works out where each sits in the compositor's layout. Events fill
 * in a WaylandOutput piece by piece, and a done event hands it to described(), which marks it
 * placed and calls the changed handler once it has a usable size. The box comes from xdg-output
 * when there is a manager, otherwise from wl_output's geometry, mode and scale. Outputs and
 * manager may arrive in either order, as add() and setLogicalManager() both lead to
 * watchLogical().
 */
#include "platform/linux/wayland/wayland_outputs.h"

#include <algorithm>
#include <wayland-client.h>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace winhop::linux_host {
namespace {

struct Listening {
    // A listener gets a single data pointer, but done needs both the output and the list that owns
    // it.
    WaylandOutputs* outputs = nullptr;
    WaylandOutput* output = nullptr;
};

// wl_output's own description: the fallback where xdg-output is missing, and
// the scale, which only it tells.
void geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
              std::int32_t, const char*, const char*, std::int32_t) {
    auto* output = static_cast<Listening*>(data)->output;
    output->geometryX = x;
    output->geometryY = y;
}
void mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
          std::int32_t) {
    // A compositor may list modes that are not in use; taking them would overwrite the current
    // size.
    if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
    auto* output = static_cast<Listening*>(data)->output;
    output->modeWidth = width;
    output->modeHeight = height;
}
void outputDone(void* data, wl_output*) {
    auto* listening = static_cast<Listening*>(data);
    listening->outputs->described(*listening->output);
}
void scale(void* data, wl_output*, std::int32_t factor) {
    // described() divides by the scale, so it is kept at 1 or more.
    static_cast<Listening*>(data)->output->scale = std::max(1, factor);
}
// Bound at version 3: the name and description (4) never come.
void outputText(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener{geometry, mode, outputDone, scale, outputText, outputText};

void logicalPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
    auto* output = static_cast<Listening*>(data)->output;
    output->box.x = x;
    output->box.y = y;
    // Set by position or size, whichever comes first. It says only that xdg-output has spoken;
    // described() still checks that the box has an area.
    output->logicalKnown = true;
}
void logicalSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
    auto* output = static_cast<Listening*>(data)->output;
    output->box.width = width;
    output->box.height = height;
    output->logicalKnown = true;
}
// Before version 3 xdg-output ends its own description; from 3 on wl_output's
// done ends both.
void logicalDone(void* data, zxdg_output_v1*) { outputDone(data, nullptr); }
void logicalName(void* data, zxdg_output_v1*, const char* name) {
    static_cast<Listening*>(data)->output->name = name ? name : "";
}
void logicalDescription(void*, zxdg_output_v1*, const char*) {}
const zxdg_output_v1_listener kLogicalListener{logicalPosition, logicalSize, logicalDone,
                                               logicalName, logicalDescription};

}  // namespace

// Each output's listener data lives beside it; the two are let go together.
struct WaylandOutputs::Listened {
    // Allocated on its own, so its address holds while the list grows or shrinks; both of the
    // output's listeners point at `listening`.
    WaylandOutput output;
    Listening listening;
};

WaylandOutputs::WaylandOutputs() = default;
WaylandOutputs::~WaylandOutputs() { clear(); }

void WaylandOutputs::clear() {
    for (const auto& listened : outputs_) {
        // The xdg-output extends the wl_output and goes first. The manager is only forgotten here,
        // not destroyed: that is left to whoever set it.
        if (listened->output.logical) zxdg_output_v1_destroy(listened->output.logical);
        wl_output_destroy(listened->output.proxy);
    }
    outputs_.clear();
    manager_ = nullptr;
}

void WaylandOutputs::setChanged(std::function<void()> changed) { changed_ = std::move(changed); }

void WaylandOutputs::add(std::uint32_t globalName, wl_output* proxy) {
    auto listened = std::make_unique<Listened>();
    listened->output.globalName = globalName;
    listened->output.proxy = proxy;
    listened->listening = {this, &listened->output};
    wl_output_add_listener(proxy, &kOutputListener, &listened->listening);
    // Does nothing yet if no manager is known; setLogicalManager() then catches up.
    watchLogical(*outputs_.emplace_back(std::move(listened)));
}

// Returns false for a name that is no output. Pointers from find() or placed() to this output are
// invalid afterwards, and the changed handler is not called.
bool WaylandOutputs::remove(std::uint32_t globalName) {
    const auto it = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& listened) {
        return listened->output.globalName == globalName;
    });
    if (it == outputs_.end()) return false;
    if ((*it)->output.logical) zxdg_output_v1_destroy((*it)->output.logical);
    wl_output_destroy((*it)->output.proxy);
    outputs_.erase(it);
    return true;
}

void WaylandOutputs::setLogicalManager(zxdg_output_manager_v1* manager) {
    manager_ = manager;
    for (const auto& listened : outputs_) watchLogical(*listened);
}

void WaylandOutputs::watchLogical(Listened& listened) {
    WaylandOutput& output = listened.output;
    // Makes repeated calls harmless: an output gets one xdg-output at most, and none without a
    // manager.
    if (output.logical || !manager_) return;
    output.logical = zxdg_output_manager_v1_get_xdg_output(manager_, output.proxy);
    zxdg_output_v1_add_listener(output.logical, &kLogicalListener, &listened.listening);
}

void WaylandOutputs::described(WaylandOutput& output) {
    // The fallback applies only without a manager; with one, its values are waited for. A 3840 x
    // 2160 mode at scale 2 becomes a 1920 x 1080 box at the geometry's position.
    if (!output.logicalKnown && !manager_ && output.modeWidth > 0) {
        output.box = {output.geometryX, output.geometryY, output.modeWidth / output.scale,
                      output.modeHeight / output.scale};
    }
    const bool complete = output.box.width > 0 && output.box.height > 0;
    if (!complete) return;  // xdg-output's part is still to come
    output.placed = true;
    if (changed_) changed_();
}

// In the order the outputs were added. The pointers are to entries this object owns, so they last
// only until the output is removed or the list cleared.
std::vector<const WaylandOutput*> WaylandOutputs::placed() const {
    std::vector<const WaylandOutput*> result;
    for (const auto& listened : outputs_)
        if (listened->output.placed) result.push_back(&listened->output);
    return result;
}

const WaylandOutput* WaylandOutputs::find(std::uint32_t globalName) const {
    for (const auto& listened : outputs_)
        if (listened->output.globalName == globalName) return &listened->output;
    return nullptr;
}

// The smallest box around all placed outputs, gaps included, or nothing when none is placed. Boxes
// {0, 0, 1920, 1080} and {-1280, 0, 1280, 1024} give {-1280, 0, 3200, 1080}.
std::optional<OutputBox> WaylandOutputs::layoutBox() const {
    std::optional<OutputBox> box;
    for (const WaylandOutput* output : placed()) {
        const OutputBox& b = output->box;
        if (!box) {
            box = b;
            continue;
        }
        // The far edges are worked out before x and y move, as they depend on the old origin; the
        // new width and height are then measured from the new one.
        const int right = std::max(box->x + box->width, b.x + b.width);
        const int bottom = std::max(box->y + box->height, b.y + b.height);
        box->x = std::min(box->x, b.x);
        box->y = std::min(box->y, b.y);
        box->width = right - box->x;
        box->height = bottom - box->y;
    }
    return box;
}

}  // namespace winhop::linux_host
