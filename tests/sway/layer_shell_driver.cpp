// layer_shell_driver: the sway tests' hands on the layer-shell overlay and
// pointer probe (platform/linux/wayland), driven as the logic drives them
// (the overlay through the logic's own AppOverlayWindow) and read a line at a
// time from stdin:
//
//   show X Y W H TEXT   the overlay in the logic's red over the layout's
//                       rectangle X,Y W x H (top-left origin), showing TEXT
//   clear X Y W H TEXT  the same in the clear look (the window under the
//                       pointer's)
//   hide                the overlay off the screen
//   probe start|stop    map or unmap the pointer probe; while started it
//                       prints "pointer X Y" whenever the position comes
//   position            prints "position X Y" or "position none"
//   buffers fail|work   every buffer made from now on fails, or works again
//   pieces              prints "pieces ALLOCATIONS PIECE..." on one line: the
//                       buffers made so far, then each piece shown as
//                       OUTPUT:MARGIN_LEFT,MARGIN_TOP,WxH
//   sync                prints "ok" once the overlay has followed every
//                       command so far and the compositor has handled
//                       everything sent (a wl_display.sync, not awaited)
//   quit                exits 0
//
// It prints "ready" once connected; winhop's own messages go to stderr. At
// quit or the end of input it exits 0, whatever happened to the compositor.
#include <QGuiApplication>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <wayland-client.h>

#include "overlay/overlay_window.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/wayland/layer_shell_overlay.h"
#include "platform/linux/wayland/layer_shell_pointer_probe.h"
#include "platform/linux/wayland/wayland_connection.h"
#include "tests/support/stdin_lines.h"

namespace {

using namespace winhop;
using namespace winhop::linux_host;

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Driver {
public:
    Driver(WaylandConnection& connection, const HostLog& log)
        : connection_(connection),
          overlay_(
              connection, log, [this] { return layoutBottom(); },
              [this](std::size_t bytes) { return makeFile(bytes); }),
          probe_(connection, log, [this](std::size_t bytes) { return makeFile(bytes); }) {
        window_ = AppOverlayWindow::create(overlay_, overlay_);
        probe_.onPosition([](ScreenPoint p) { say("pointer " + number(p.x) + " " + number(p.y)); });
    }
    bool ready() const { return window_ != nullptr; }

    void run(const std::string& line) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "show" || verb == "clear") {
            float x = 0, y = 0, w = 0, h = 0;
            std::string text;
            if (!(words >> x >> y >> w >> h)) return complain(line, "needs X Y W H");
            std::getline(words >> std::ws, text);
            window_->setSize(x, float(layoutBottom()) - y - h, w, h);
            if (verb == "show")
                window_->setBackgroundColor(0.7f, 0.1f, 0.1f, 1);
            else
                window_->setTransparent();
            window_->setText(std::u16string(text.begin(), text.end()));
            window_->orderFront();
        } else if (verb == "hide") {
            window_->orderOut();
        } else if (line == "probe start") {
            probe_.start();
        } else if (line == "probe stop") {
            probe_.stop();
        } else if (verb == "position") {
            const auto p = probe_.position();
            say(p ? "position " + number(p->x) + " " + number(p->y) : "position none");
        } else if (line == "buffers fail" || line == "buffers work") {
            failBuffers_ = line == "buffers fail";
        } else if (verb == "pieces") {
            std::string answer = "pieces " + std::to_string(overlay_.bufferAllocations());
            for (const OverlayPiece& piece : overlay_.pieces()) {
                const WaylandOutput* output = connection_.outputs().find(piece.output);
                answer += " " + (output ? output->name : "?") + ":" +
                          std::to_string(piece.marginLeft) + "," + std::to_string(piece.marginTop) +
                          "," + std::to_string(piece.width) + "x" + std::to_string(piece.height);
            }
            say(answer);
        } else if (verb == "quit") {
            QCoreApplication::quit();
        } else if (verb == "sync") {
            // After the overlay's own deferred work, which was queued first.
            QTimer::singleShot(0, [this] { sync(); });
        } else if (!verb.empty()) {
            complain(line, "unknown command");
        }
    }

private:
    static std::string number(double value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }
    static void complain(const std::string& line, const char* why) {
        std::fprintf(stderr, "layer_shell_driver: \"%s\": %s\n", line.c_str(), why);
    }

    double layoutBottom() const {
        const auto box = connection_.outputs().layoutBox();
        return box ? box->y + box->height : 0;
    }

    int makeFile(std::size_t bytes) {
        if (!failBuffers_) return makeMemfdBufferFile(bytes);
        errno = ENOMEM;
        return -1;
    }

    void sync() {
        if (!connection_.usable()) {
            say("ok");
            return;
        }
        static const wl_callback_listener listener{[](void*, wl_callback* callback, std::uint32_t) {
            wl_callback_destroy(callback);
            say("ok");
        }};
        wl_callback_add_listener(wl_display_sync(connection_.display()), &listener, nullptr);
        connection_.flush();
    }

    WaylandConnection& connection_;
    LayerShellOverlay overlay_;
    LayerShellPointerProbe probe_;
    std::unique_ptr<AppOverlayWindow> window_;
    bool failBuffers_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    HostLog log;
    WaylandConnection connection(log);
    if (!connection.open()) {
        std::fprintf(stderr, "layer_shell_driver: %s\n", connection.error().c_str());
        return 1;
    }
    Driver driver(connection, log);
    if (!driver.ready()) {
        std::fprintf(stderr, "layer_shell_driver: the overlay could not be made\n");
        return 1;
    }
    const auto input = winhop::test::readStdinLines([&](const std::string& line) { driver.run(line); });
    say("ready");
    return app.exec();
}
