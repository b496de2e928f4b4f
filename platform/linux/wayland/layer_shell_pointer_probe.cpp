/*
 * Learns the pointer's position by covering each placed output with a layer surface and listening
 * to the seat's pointer. start() creates the surfaces, each gets a buffer once configured, and the
 * compositor's enter and motion events then go through report(), which turns them into layout
 * coordinates. The pointer object follows the seat's capabilities and outlives start() and stop(),
 * while entered_ ties motion events to a surface and has to be cleared whenever that surface goes.
 */
#include "platform/linux/wayland/layer_shell_pointer_probe.h"

#include <wayland-client.h>

#include "platform/linux/wayland/wayland_connection.h"

namespace winhop::linux_host {
namespace {

const LayerSurfaceRole kProbeRole{"winhop-pointer-probe", true, true};

LayerShellPointerProbe* probeOf(void* data) { return static_cast<LayerShellPointerProbe*>(data); }

void pointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                  wl_fixed_t y) {
    probeOf(data)->entered(surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void pointerLeave(void* data, wl_pointer*, std::uint32_t, wl_surface* surface) {
    probeOf(data)->left(surface);
}
void pointerMotion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    probeOf(data)->moved(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
// Clicks and scrolls on the probe are kept from the windows beneath, and unused.
void pointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t,
                   std::uint32_t) {}
void pointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
// The seat is bound at version 3: frames and axis details (5 on) never come.
void pointerFrame(void*, wl_pointer*) {}
void pointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void pointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
// The last two entries share one empty handler, as both events carry an axis and a signed amount.
const wl_pointer_listener kPointerListener{
    pointerEnter, pointerLeave,      pointerMotion,   pointerButton,       pointerAxis,
    pointerFrame, pointerAxisSource, pointerAxisStop, pointerAxisDiscrete, pointerAxisDiscrete};

}  // namespace

// The probe's surface over one output and the (never painted, so clear)
// buffer it shows.
struct LayerShellPointerProbe::OnOutput {
    explicit OnOutput(BufferPool::Allocate allocate) : buffers(std::move(allocate)) {}
    std::uint32_t output = 0;
    BufferPool buffers;
    std::unique_ptr<LayerSurface> surface;
};

LayerShellPointerProbe::LayerShellPointerProbe(WaylandConnection& connection, const HostLog& log,
                                               BufferFileMaker makeBufferFile)
    : connection_(connection), log_(log), makeBufferFile_(std::move(makeBufferFile)) {
    connect(&connection_, &WaylandConnection::seatCapabilitiesChanged, this,
            &LayerShellPointerProbe::seatChanged);
    connect(&connection_, &WaylandConnection::outputsChanged, this, [this] {
        if (started_) cover();
    });
    connect(&connection_, &WaylandConnection::outputRemoved, this,
            &LayerShellPointerProbe::outputRemoved);
    connect(&connection_, &WaylandConnection::lost, this, &LayerShellPointerProbe::connectionLost);
    // The seat may have announced its pointer before this object connected to the signal, so the
    // present capabilities are applied by hand.
    seatChanged(connection_.seatCapabilities());
}

LayerShellPointerProbe::~LayerShellPointerProbe() {
    outputs_.clear();
    // No capabilities means no pointer, so this releases it and no event can reach the destroyed
    // probe.
    seatChanged(0);
}

// Does nothing when already started or when the connection is unusable; started() tells whether it
// took effect.
void LayerShellPointerProbe::start() {
    if (started_ || !connection_.usable()) return;
    started_ = true;
    cover();
}

// Entries and their buffers stay for the next start(). The position is forgotten, since the
// pointer moves on unseen from here.
void LayerShellPointerProbe::stop() {
    started_ = false;
    for (auto& [id, on] : outputs_) on->surface.reset();
    entered_ = nullptr;
    position_.reset();
}

// A surface over every output that has none yet.
void LayerShellPointerProbe::cover() {
    if (!connection_.usable()) return;
    for (const WaylandOutput* output : connection_.outputs().placed()) {
        auto& slot = outputs_[output->globalName];
        if (!slot) {
            slot = std::make_unique<OnOutput>([this](int width, int height) {
                return allocateShmBuffer(connection_.shm(), width, height, makeBufferFile_,
                                         bufferError_);
            });
            slot->output = output->globalName;
        }
        // Called again when outputs change, this leaves existing surfaces alone and fills only the
        // gaps.
        if (slot->surface) continue;
        OnOutput* on = slot.get();
        on->surface = std::make_unique<LayerSurface>(connection_, output->proxy, kProbeRole);
        on->surface->setOnConfigured([this, on] { map(*on); });
        on->surface->setOnClosed([this, on] {
            // Compared before the reset, while the surface still exists; otherwise entered_ would
            // be left pointing at a destroyed one.
            if (entered_ == on->surface->surface()) entered_ = nullptr;
            on->surface.reset();
        });
    }
}

// Gives the surface a buffer of the size the compositor configured; without one it is not mapped
// and receives no pointer events.
void LayerShellPointerProbe::map(OnOutput& on) {
    const int width = on.surface->configuredWidth();
    const int height = on.surface->configuredHeight();
    const BufferPool::Taken taken = on.buffers.take(width, height);
    // Busy is fine for a buffer nobody paints: the one shown stays right.
    if (taken.outcome == BufferPool::Outcome::AllBusy) return;
    if (taken.outcome == BufferPool::Outcome::Failed) {
        if (!failureSaid_) {
            const WaylandOutput* output = connection_.outputs().find(on.output);
            log_.warn("the pointer's position cannot be learnt on " +
                      (output && !output->name.empty() ? output->name : std::string("an output")) +
                      ": " + bufferError_);
            failureSaid_ = true;
        }
        // The entry stays, so a later cover() tries this output again.
        on.surface.reset();
        return;
    }
    failureSaid_ = false;
    // Scale 1 will do on any output, as there is no picture to keep sharp.
    on.surface->show(*taken.buffer, 1);
}

// Takes the pointer when the seat gains one and gives it back when the seat loses it. Repeated
// calls with the same capabilities change nothing, because pointer_ records which state holds.
void LayerShellPointerProbe::seatChanged(std::uint32_t capabilities) {
    const bool hasPointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
    if (hasPointer && !pointer_ && connection_.seat()) {
        pointer_ = wl_seat_get_pointer(connection_.seat());
        wl_pointer_add_listener(pointer_, &kPointerListener, this);
        connection_.flush();
    } else if (!hasPointer && pointer_) {
        // The release request exists only from version 3 of the protocol; for an older object only
        // the client's side can be destroyed.
        if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(pointer_)) >=
            WL_POINTER_RELEASE_SINCE_VERSION)
            wl_pointer_release(pointer_);
        else
            wl_pointer_destroy(pointer_);
        pointer_ = nullptr;
        entered_ = nullptr;
        connection_.flush();
    }
}

void LayerShellPointerProbe::outputRemoved(std::uint32_t output) {
    const auto it = outputs_.find(output);
    if (it == outputs_.end()) return;
    // Erasing the entry destroys its surface, so entered_ must let go of it first.
    if (it->second->surface && entered_ == it->second->surface->surface()) entered_ = nullptr;
    outputs_.erase(it);
}

// Unlike stop() alone, this drops the buffers too, as they belong to the lost connection. The
// probe stays stopped until start() is called again.
void LayerShellPointerProbe::connectionLost() {
    stop();
    outputs_.clear();
}

// The enter event carries coordinates, so a position is known before any motion.
void LayerShellPointerProbe::entered(wl_surface* surface, double x, double y) {
    entered_ = surface;
    report(surface, x, y);
}

// A leave for a surface other than the current one is ignored. The last position is kept until
// stop() or a new report.
void LayerShellPointerProbe::left(wl_surface* surface) {
    if (surface == entered_) entered_ = nullptr;
}

// Motion events name no surface, so the one last entered is used; when there is none, report()
// drops the event.
void LayerShellPointerProbe::moved(double x, double y) { report(entered_, x, y); }

// Surface-local coordinates into the layout: the surface covers its output
// from the output's top-left corner.
void LayerShellPointerProbe::report(wl_surface* surface, double x, double y) {
    if (!surface || !started_) return;
    for (const auto& [id, on] : outputs_) {
        if (!on->surface || on->surface->surface() != surface) continue;
        const WaylandOutput* output = connection_.outputs().find(id);
        if (!output) return;
        // With an output box at 1920, 0, a pointer at 100, 50 on the surface gives 2020, 50 in the
        // layout.
        position_ = ScreenPoint{output->box.x + x, output->box.y + y};
        if (onPosition_) onPosition_(*position_);
        return;
    }
}

}  // namespace winhop::linux_host
