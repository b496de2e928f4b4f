#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/common/host_log.h"
#include "platform/linux/wayland/wayland_outputs.h"

class QSocketNotifier;
struct wl_compositor;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;

namespace winhop::linux_host {

// winhop's own connection to a wlroots-style compositor (sway now, any that
// offers zwlr_layer_shell_v1 later), apart from the one Qt's platform plugin
// may hold: Qt 6.4 gives no public way to its wl_display, and a connection of
// our own works whatever platform Qt runs on and fails on its own.
//
// It waits on the compositor only in open(), at start-up: the globals and
// every output's place come in two round trips. From then on it is read in
// Qt's event loop (a QSocketNotifier) and never waited on: whoever sends a
// request calls flush(), and what the socket cannot take at once goes out
// when it can.
//
// When the compositor goes away or ends the connection for a protocol error,
// the connection says so once on the log, emits lost() and stays unusable;
// nothing waits for it to come back.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    explicit WaylandConnection(const HostLog& log);
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    // Connects to `socket` (a name in $XDG_RUNTIME_DIR or an absolute path;
    // $WAYLAND_DISPLAY when empty) and reads the globals and outputs. False,
    // with error() saying why, when there is no compositor or it lacks what
    // the layer surfaces need (wl_compositor, wl_shm, zwlr_layer_shell_v1).
    bool open(const std::string& socket = {});
    bool usable() const { return display_ && !lost_; }
    const std::string& error() const { return error_; }

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    wl_seat* seat() const { return seat_; }
    std::uint32_t seatCapabilities() const { return seatCapabilities_; }
    const WaylandOutputs& outputs() const { return outputs_; }
    // A global the compositor offers that this class does not bind itself
    // (a compositor's own protocol), for a user to bind from registry().
    struct Global {
        std::uint32_t name = 0;
        std::string interface;
        std::uint32_t version = 0;
    };
    std::optional<Global> global(std::string_view interface) const;
    wl_registry* registry() const { return registry_; }

    // Sends what has been asked so far; call it after every request.
    void flush();

    // Called by the registry and seat listeners.
    void globalAdded(std::uint32_t name, const char* interface, std::uint32_t version);
    void globalRemoved(std::uint32_t name);
    void seatChanged(std::uint32_t capabilities);

signals:
    // An output was described anew: a user re-places what it shows.
    void outputsChanged();
    // The output is about to go: its wl_output is still valid in the handler,
    // and must not be used after it.
    void outputRemoved(std::uint32_t globalName);
    void seatCapabilitiesChanged(std::uint32_t capabilities);
    // Once, when the compositor is gone or has ended the connection.
    void lost();

private:
    void readEvents();
    void writePending();
    // Checks the display after a read, dispatch or flush; true while usable.
    bool alive();
    void fail(const std::string& what);
    void release();

    const HostLog& log_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    wl_seat* seat_ = nullptr;
    zxdg_output_manager_v1* logicalManager_ = nullptr;
    std::uint32_t seatName_ = 0;
    std::uint32_t seatCapabilities_ = 0;
    WaylandOutputs outputs_;
    std::vector<Global> others_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    std::string error_;
    bool lost_ = false;
};

}  // namespace winhop::linux_host
