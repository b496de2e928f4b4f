// The cost of one event through the tap's callback on the simulated desktop.
// Run: build/bench/winhop_bench  (never part of the test verdict)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/startup.h"
#include "keyboard/event_callback.h"
#include "keyboard/modifier_flags.h"
#include "platform/sim/sim_host.h"

namespace winhop {
namespace {

// An overlay that shows nothing: the simulated one prints every change, and
// formatting those lines would cost more than the program's own work.
class QuietOverlay : public OverlaySurface {
public:
    bool create(const OverlayAppearance&) override { return true; }
    void setFrame(const ScreenRect&, const ScreenRect&) override {}
    void setStyle(double, const ColourSetting&, const ColourSetting&, const Colour&) override {}
    void setText(const std::u16string&, std::u16string_view, double, const ScreenRect&) override {}
    void orderFront() override {}
    void orderOut() override {}
};

Services withQuietOverlay(sim::SimHost& h, QuietOverlay& overlay) {
    Services s = h.services();
    return Services{s.accessibility, s.processes,   s.events,      s.englishLayout, s.preferences,
                    s.notifications, s.statusBar,   s.alerts,      s.aboutWindow,   s.sounds,
                    s.workspace,     s.screens,     s.application, overlay,         s.textMeasurer};
}

// A started program on a desktop with `bound` windows, each bound to a key
// string of three letters.
struct StartedProgram {
    sim::SimHost host;
    QuietOverlay overlay;
    Services services = withQuietOverlay(host, overlay);
    SharedState state;
    Context c{services, state};
    Running running;

    explicit StartedProgram(int bound) {
        host.desktop.addApp("App");
        const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUV";
        for (int i = 0; i < bound; ++i) {
            const std::string id = "W" + std::to_string(i);
            host.desktop.addWindow(id, "App", {double(i % 100), double(i / 100), 800, 600});
            std::u16string key;
            key += letters[i % 22];
            key += letters[(i / 22) % 22];
            key += letters[(i / 484) % 22];
            state.keyWindows.store(key, host.desktop.handleFor(id));
        }
        host.desktop.focusWindow("W0");
        applicationDidFinishLaunching(c, running);
        host.log.take();
    }

    EventDisposition send(EventType type, std::uint64_t flags, std::int64_t code = 0) {
        return CGEventCallback(c, Event{type, flags, code});
    }
};

void KeyDownInSwitchMode(benchmark::State& s) {
    StartedProgram program(static_cast<int>(s.range(0)));
    program.send(EventType::FlagsChanged, kFlagSecondaryFn);
    std::int64_t n = 0;
    for (auto _ : s) {
        benchmark::DoNotOptimize(program.send(EventType::KeyDown, kFlagSecondaryFn, 0));  // "a"
        if (++n % 1024 == 0) program.host.log.take();
    }
    s.SetItemsProcessed(s.iterations());
}
BENCHMARK(KeyDownInSwitchMode)->Arg(44)->Arg(10000);

void PointerMoveWhileNotListening(benchmark::State& s) {
    StartedProgram program(static_cast<int>(s.range(0)));
    for (auto _ : s) benchmark::DoNotOptimize(program.send(EventType::MouseMoved, 0));
    s.SetItemsProcessed(s.iterations());
}
BENCHMARK(PointerMoveWhileNotListening)->Arg(44)->Arg(10000);

// Pressing shift with fn held shows the overlay; releasing it hides it again.
void ModifierChangeShowingTheOverlay(benchmark::State& s) {
    StartedProgram program(static_cast<int>(s.range(0)));
    std::int64_t n = 0;
    for (auto _ : s) {
        program.send(EventType::FlagsChanged, kFlagSecondaryFn | kFlagShift);
        program.send(EventType::FlagsChanged, kFlagSecondaryFn);
        if (++n % 512 == 0) program.host.log.take();
    }
    s.SetItemsProcessed(2 * s.iterations());
}
BENCHMARK(ModifierChangeShowingTheOverlay)->Arg(44)->Arg(10000);

}  // namespace
}  // namespace winhop

BENCHMARK_MAIN();
