#pragma once

#include <cstdint>
#include <functional>

struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace winhop::linux_host {

class ShmBuffer;
class WaylandConnection;

// What a layer surface is for: its namespace (compositors show it, sway's
// layer_effects rules match it), whether it takes the pointer, and the edges
// it is anchored to.
struct LayerSurfaceRole {
    const char* nameSpace = "winhop";
    bool takesPointer = false;  // false: an empty input region, clicks go through
    bool fillsOutput = false;   // anchored to all four edges, sized by the compositor
    // Exclusive keyboard interactivity: every key goes to it while it shows
    // (KWin's host reads the keys after a chord through one).
    bool takesKeyboard = false;
};

// A wl_surface in the overlay layer of one output, taking the keyboard only if asked,
// placed from the output's own edges (an exclusive zone of -1: whatever a bar
// reserves does not move it). It is made and committed empty at once; the
// compositor answers with a configure, after which show() maps it. Requests
// are flushed as they are made.
class LayerSurface {
public:
    LayerSurface(WaylandConnection& connection, wl_output* output, const LayerSurfaceRole& role);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    // Where it goes from the output's top-left and how large it is, in
    // logical pixels; taken at the next commit (show()). Not for a surface
    // that fills its output. Before the first configure, commits it empty so
    // the compositor configures it at this place.
    void place(int marginLeft, int marginTop, int width, int height);
    // Shows `buffer`, `scale` buffer pixels to a logical one, and marks it busy.
    void show(ShmBuffer& buffer, int scale);

    bool configured() const { return configured_; }
    // The size the compositor gave in its last configure.
    int configuredWidth() const { return width_; }
    int configuredHeight() const { return height_; }
    wl_surface* surface() const { return surface_; }

    // After each configure, acknowledged: a show() now is at that size.
    void setOnConfigured(std::function<void()> handler) { onConfigured_ = std::move(handler); }
    // The compositor will not show it again (its output went): the owner
    // destroys it; it may do so inside the handler.
    void setOnClosed(std::function<void()> handler) { onClosed_ = std::move(handler); }

    // Called by the layer surface's listener.
    void configure(std::uint32_t serial, std::uint32_t width, std::uint32_t height);
    void closed();

private:
    WaylandConnection& connection_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    std::function<void()> onConfigured_;
    std::function<void()> onClosed_;
    bool fillsOutput_;
    bool configured_ = false;
    bool committed_ = false;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace winhop::linux_host
