/*
 * Holds a Wayland connection, binds the globals the overlay needs and then serves the socket from
 * Qt's event loop. open() makes two blocking round trips, during which the registry listener calls
 * globalAdded(), and creates the socket notifiers only once the required globals are there. After
 * that readEvents() dispatches what arrives and flush() sends what was asked. An error in either
 * ends in fail(), which marks the connection lost but keeps its objects; release() takes them
 * down, after a failed open() or in the destructor.
 */
#include "platform/linux/wayland/wayland_connection.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace winhop::linux_host {
namespace {

void registryGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface,
                    std::uint32_t version) {
    static_cast<WaylandConnection*>(data)->globalAdded(name, interface, version);
}
void registryGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
    static_cast<WaylandConnection*>(data)->globalRemoved(name);
}
const wl_registry_listener kRegistryListener{registryGlobal, registryGlobalRemove};

void seatCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
    static_cast<WaylandConnection*>(data)->seatChanged(capabilities);
}
void seatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener{seatCapabilities, seatName};

// Binds at the lower of the two versions: offered 6 and wanted 4 gives 4, offered 3 gives 3.
// Asking for more than is offered is a protocol error, and staying at the wanted version keeps
// away events the listeners here have no entry for.
template <typename Proxy>
Proxy* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface,
            std::uint32_t offered, std::uint32_t wanted) {
    return static_cast<Proxy*>(
        wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// What libwayland knows of why the connection ended.
std::string displayError(wl_display* display) {
    const int code = wl_display_get_error(display);
    // EPROTO means the compositor rejected a request, and libwayland then knows the object
    // concerned. Other codes are plain errno values; with none recorded, the current errno has to
    // do, so call this right after the failure.
    if (code != EPROTO) return std::strerror(code ? code : errno);
    const wl_interface* interface = nullptr;
    std::uint32_t id = 0;
    const std::uint32_t error = wl_display_get_protocol_error(display, &interface, &id);
    return "protocol error " + std::to_string(error) + " on " +
           (interface ? interface->name : "an unknown object") + "@" + std::to_string(id);
}

}  // namespace

WaylandConnection::WaylandConnection(const HostLog& log) : log_(log) {
    outputs_.setChanged([this] { emit outputsChanged(); });
}

WaylandConnection::~WaylandConnection() { release(); }

bool WaylandConnection::open(const std::string& socket) {
    // A second call does not connect again. After a loss display_ is still set, so this returns
    // false; after a failed open() release() has cleared it, and a new attempt is made.
    if (display_) return usable();
    display_ = wl_display_connect(socket.empty() ? nullptr : socket.c_str());
    if (!display_) {
        const char* named = socket.empty() ? std::getenv("WAYLAND_DISPLAY") : socket.c_str();
        error_ = std::string("cannot connect to the Wayland compositor at ") +
                 (named && *named ? named : "wayland-0") + ": " + std::strerror(errno);
        return false;
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // Start-up only: the globals, then what each output and xdg-output says.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        // The message is put together before release(), since displayError() reads from the
        // display that release() disconnects.
        error_ = "the Wayland compositor ended the connection at start: " + displayError(display_);
        release();
        return false;
    }
    std::string missing;
    if (!compositor_)
        missing = "wl_compositor";
    else if (!shm_)
        missing = "wl_shm";
    else if (!layerShell_)
        missing = "zwlr_layer_shell_v1 (layer shell)";
    if (!missing.empty()) {
        error_ = "the Wayland compositor offers no " + missing;
        release();
        return false;
    }
    readable_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(readable_.get(), &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
    writable_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Write);
    // A socket is writable nearly all the time, so this notifier would fire without pause if left
    // on. flush() turns it on only while unsent data remains.
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, &WaylandConnection::writePending);
    return true;
}

void WaylandConnection::globalAdded(std::uint32_t name, const char* interface,
                                    std::uint32_t version) {
    // The first global of a kind is bound, while every wl_output is. A second seat, for example,
    // fails its condition and falls through to others_, where global() can find it.
    const std::string_view which = interface;
    if (which == wl_compositor_interface.name && !compositor_) {
        // 4 for damage in buffer pixels; 3 for a buffer scale at least.
        compositor_ = bind<wl_compositor>(registry_, name, wl_compositor_interface, version, 4);
    } else if (which == wl_shm_interface.name && !shm_) {
        shm_ = bind<wl_shm>(registry_, name, wl_shm_interface, version, 1);
    } else if (which == zwlr_layer_shell_v1_interface.name && !layerShell_) {
        layerShell_ =
            bind<zwlr_layer_shell_v1>(registry_, name, zwlr_layer_shell_v1_interface, version, 4);
    } else if (which == wl_seat_interface.name && !seat_) {
        seat_ = bind<wl_seat>(registry_, name, wl_seat_interface, version, 3);
        // A removal gives only the registry name, so it is kept to recognise the seat in
        // globalRemoved().
        seatName_ = name;
        wl_seat_add_listener(seat_, &kSeatListener, this);
    } else if (which == zxdg_output_manager_v1_interface.name && !logicalManager_) {
        logicalManager_ = bind<zxdg_output_manager_v1>(
            registry_, name, zxdg_output_manager_v1_interface, version, 3);
        // Globals may come in any order: this covers the outputs already added, and
        // WaylandOutputs::add() those that follow.
        outputs_.setLogicalManager(logicalManager_);
        flush();
    } else if (which == wl_output_interface.name) {
        outputs_.add(name, bind<wl_output>(registry_, name, wl_output_interface, version, 3));
        flush();
    } else {
        others_.push_back({name, std::string(which), version});
    }
}

std::optional<WaylandConnection::Global> WaylandConnection::global(std::string_view interface) const {
    for (const Global& g : others_)
        if (g.interface == interface) return g;
    return std::nullopt;
}

void WaylandConnection::globalRemoved(std::uint32_t name) {
    std::erase_if(others_, [name](const Global& g) { return g.name == name; });
    if (outputs_.find(name)) {
        // The signal goes out before the removal, so that handlers can still use the wl_output and
        // destroy what they hung on it.
        emit outputRemoved(name);
        outputs_.remove(name);
        flush();
    } else if (seat_ && name == seatName_) {
        // Reports no capabilities while seat_ is still valid, so listeners can let go of its
        // devices before the proxy is destroyed.
        seatChanged(0);
        wl_seat_destroy(seat_);
        seat_ = nullptr;
    }
}

void WaylandConnection::seatChanged(std::uint32_t capabilities) {
    seatCapabilities_ = capabilities;
    emit seatCapabilitiesChanged(capabilities);
}

void WaylandConnection::flush() {
    // Before the notifiers exist (in open) the start-up round trips send.
    if (!usable() || !writable_) return;
    // Success means everything was written, so the write notifier can rest. EAGAIN means the
    // socket is full: the remainder stays in libwayland's buffer and writePending() comes back
    // here.
    if (wl_display_flush(display_) >= 0) {
        writable_->setEnabled(false);
        return;
    }
    if (errno == EAGAIN) {
        writable_->setEnabled(true);  // the rest when the socket takes it
        return;
    }
    fail("cannot write to the Wayland compositor: " + displayError(display_));
}

void WaylandConnection::writePending() { flush(); }

// The fd is readable: what is queued is dispatched first, so that reading
// can begin, then what arrived.
void WaylandConnection::readEvents() {
    if (!usable()) return;
    bool ok = true;
    // wl_display_prepare_read() refuses while events are queued, so they are dispatched until it
    // succeeds. Each success must be matched by a read, which the next line makes; if dispatching
    // fails, nothing was prepared and the read is skipped.
    while (ok && wl_display_prepare_read(display_) != 0)
        ok = wl_display_dispatch_pending(display_) >= 0;
    ok = ok && wl_display_read_events(display_) >= 0 && wl_display_dispatch_pending(display_) >= 0;
    if (!ok) {
        fail(displayError(display_));
        return;
    }
    // Handlers run by the dispatch may have made requests, which would otherwise wait for the next
    // flush.
    flush();
}

void WaylandConnection::fail(const std::string& what) {
    if (lost_) return;
    // Set before anything else, so a flush() made by a lost() handler returns at once and the loss
    // is reported once. Both notifiers exist here, because flush() does nothing without them and
    // readEvents() is called by one. They are switched off because a closed socket would keep
    // reporting itself readable.
    lost_ = true;
    error_ = what;
    readable_->setEnabled(false);
    writable_->setEnabled(false);
    log_.warn("the Wayland compositor is gone (" + what +
              "): no overlay and no pointer position from now on");
    emit lost();
}

void WaylandConnection::release() {
    // The notifiers watch the display's descriptor, so they go before it is closed. Proxies must
    // be destroyed before the disconnect, and the xdg-outputs in outputs_ go before their manager.
    // Clearing the pointers lets the destructor call this again after a failed open().
    readable_.reset();
    writable_.reset();
    if (!display_) return;
    outputs_.clear();
    if (logicalManager_) zxdg_output_manager_v1_destroy(logicalManager_);
    if (seat_) wl_seat_destroy(seat_);
    if (layerShell_) zwlr_layer_shell_v1_destroy(layerShell_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    logicalManager_ = nullptr;
    seat_ = nullptr;
    layerShell_ = nullptr;
    shm_ = nullptr;
    compositor_ = nullptr;
    registry_ = nullptr;
    wl_display_disconnect(display_);
    display_ = nullptr;
}

}  // namespace winhop::linux_host
