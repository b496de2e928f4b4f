/*
 * Asks the compositor for an overlay-layer surface and keeps its place, size and picture up to
 * date. The constructor sets up the role and sends it off, and the compositor's answer comes
 * through the listener into configure(), which acknowledges it before telling the owner. From then
 * on show() puts buffers on the surface. committed_ records whether the first, bufferless commit
 * has gone out: the constructor makes it for a surface that fills its output, place() for the
 * others.
 */
#include "platform/linux/wayland/layer_surface.h"

#include <climits>
#include <wayland-client.h>

#include "platform/linux/wayland/shm_buffer.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace winhop::linux_host {
namespace {

void layerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                    std::uint32_t height) {
    static_cast<LayerSurface*>(data)->configure(serial, width, height);
}
void layerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<LayerSurface*>(data)->closed(); }
const zwlr_layer_surface_v1_listener kLayerListener{layerConfigure, layerClosed};

constexpr std::uint32_t kAllEdges =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
    ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT;
constexpr std::uint32_t kTopLeft =
    ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT;

}  // namespace

LayerSurface::LayerSurface(WaylandConnection& connection, wl_output* output,
                           const LayerSurfaceRole& role)
    : connection_(connection), fillsOutput_(role.fillsOutput) {
    surface_ = wl_compositor_create_surface(connection_.compositor());
    if (!role.takesPointer) {
        // An empty region: the pointer goes to whatever is beneath.
        wl_region* nothing = wl_compositor_create_region(connection_.compositor());
        // The region is copied into the surface's pending state, so it can be destroyed at once;
        // it takes effect with the next commit.
        wl_surface_set_input_region(surface_, nothing);
        wl_region_destroy(nothing);
    }
    layer_ =
        zwlr_layer_shell_v1_get_layer_surface(connection_.layerShell(), surface_, output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, role.nameSpace);
    zwlr_layer_surface_v1_add_listener(layer_, &kLayerListener, this);
    zwlr_layer_surface_v1_set_anchor(layer_, fillsOutput_ ? kAllEdges : kTopLeft);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, role.takesKeyboard ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                                   : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // A size of 0 x 0 leaves both dimensions to the compositor, which the protocol allows only
    // between opposite anchors. A top-left surface has no such size to commit, so its first commit
    // waits for place().
    if (fillsOutput_) {
        zwlr_layer_surface_v1_set_size(layer_, 0, 0);
        wl_surface_commit(surface_);
        committed_ = true;
    }
    connection_.flush();
}

LayerSurface::~LayerSurface() {
    // The role object has to go before the wl_surface it was made for. The final flush uses
    // connection_, so the connection must outlive this object.
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
    connection_.flush();
}

void LayerSurface::place(int marginLeft, int marginTop, int width, int height) {
    // The protocol's order is top, right, bottom, left: place(10, 20, ...) sends 20, 0, 0, 10. The
    // right and bottom margins mean nothing to a surface anchored top-left.
    zwlr_layer_surface_v1_set_margin(layer_, marginTop, 0, 0, marginLeft);
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height));
    if (!committed_) {
        wl_surface_commit(surface_);
        committed_ = true;
    }
    connection_.flush();
}

void LayerSurface::show(ShmBuffer& buffer, int scale) {
    // The scale request exists from version 3 of wl_surface and sending it to an older one is a
    // protocol error, which would end the whole connection. There the scale stays 1.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 3)
        wl_surface_set_buffer_scale(surface_, scale);
    wl_surface_attach(surface_, buffer.proxy(), 0, 0);
    // Damage in buffer pixels came with version 4; the older request counts in surface units.
    // INT32_MAX covers the whole surface in either, so no size has to be converted.
    if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4)
        wl_surface_damage_buffer(surface_, 0, 0, INT32_MAX, INT32_MAX);
    else
        wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(surface_);
    buffer.attached();
    connection_.flush();
}

void LayerSurface::configure(std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
    // The acknowledgement must come before the commit that answers it, and the handler may call
    // show() straight away. onConfigured_ runs in place, not from a copy as in closed(), so it
    // must not destroy this surface.
    zwlr_layer_surface_v1_ack_configure(layer_, serial);
    configured_ = true;
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
    connection_.flush();
    if (onConfigured_) onConfigured_();
}

void LayerSurface::closed() {
    // The handler may destroy this surface, and with it the handler.
    const auto handler = onClosed_;
    if (handler) handler();
}

}  // namespace winhop::linux_host
