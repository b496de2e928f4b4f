#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/common/host_log.h"
#include "platform/linux/wayland/buffer_pool.h"
#include "platform/linux/wayland/layer_surface.h"
#include "window_access/geometry.h"

struct wl_pointer;
struct wl_surface;

namespace winhop::linux_host {

class WaylandConnection;

// Where the pointer is, on a compositor that tells only the client under it:
// while started, a transparent layer surface over each whole output, in the
// overlay layer, without the keyboard, taking the pointer. The compositor
// sends the pointer's entry at once, without any motion, and every motion
// after it.
//
// While started it takes every click and scroll meant for the windows
// beneath: start() only for as long as the position is needed, and stop() as
// soon as it is not.
class LayerShellPointerProbe : public QObject {
    Q_OBJECT
public:
    LayerShellPointerProbe(WaylandConnection& connection, const HostLog& log,
                           BufferFileMaker makeBufferFile = makeMemfdBufferFile);
    ~LayerShellPointerProbe() override;

    void start();
    void stop();
    bool started() const { return started_; }
    // The pointer in the layout (top-left origin, logical pixels: the space of
    // the compositor's window rectangles), once the compositor has told it
    // since start(); none before that and after stop().
    std::optional<ScreenPoint> position() const { return position_; }
    // Told each time the position becomes known or changes.
    void onPosition(std::function<void(ScreenPoint)> handler) { onPosition_ = std::move(handler); }

    // Called by the pointer's listener.
    void entered(wl_surface* surface, double x, double y);
    void left(wl_surface* surface);
    void moved(double x, double y);

private:
    struct OnOutput;

    void cover();
    void map(OnOutput& on);
    void seatChanged(std::uint32_t capabilities);
    void outputRemoved(std::uint32_t output);
    void connectionLost();
    void report(wl_surface* surface, double x, double y);

    WaylandConnection& connection_;
    const HostLog& log_;
    BufferFileMaker makeBufferFile_;
    std::map<std::uint32_t, std::unique_ptr<OnOutput>> outputs_;
    wl_pointer* pointer_ = nullptr;
    wl_surface* entered_ = nullptr;
    std::optional<ScreenPoint> position_;
    std::function<void(ScreenPoint)> onPosition_;
    std::string bufferError_;
    bool started_ = false;
    bool failureSaid_ = false;
};

}  // namespace winhop::linux_host
