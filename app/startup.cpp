#include "app/startup.h"

#include "app/companion_channel.h"
#include "app/settings.h"
#include "app/status_menu.h"

namespace winhop {
namespace {

// Path operations as a bundle path is taken apart: the last component goes
// with its separator; the extension is what follows the last dot of the last
// component.
std::u16string_view deletingLastPathComponent(std::u16string_view path) {
    while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
    const auto slash = path.rfind(u'/');
    if (slash == std::u16string_view::npos) return {};
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::u16string_view pathExtension(std::u16string_view path) {
    while (path.size() > 1 && path.back() == u'/') path.remove_suffix(1);
    const auto slash = path.rfind(u'/');
    const std::u16string_view last = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind(u'.');
    if (dot == std::u16string_view::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

}  // namespace

int runsInsidePreferencePane(std::u16string_view bundlePath) {
    std::u16string_view path = bundlePath;
    for (int i = 0; i < 3; ++i) path = deletingLastPathComponent(path);
    return pathExtension(path) == u"prefPane" ? 1 : 0;
}

bool checkIfRunning(Context c) {
    Processes& processes = c.host.processes;
    int count = 0;
    ProcessSerialNumber psn{};
    while (count <= 1) {
        auto next = processes.nextProcess(psn);
        if (!next) return true;
        psn = *next;
        auto name = processes.copyProcessName(psn);
        if (!name) continue;
        if (*name == kOwnProcessName) ++count;
        if (count > 1) {
            runAlert(c, u"winhop is currently running.",
                     u"Please quit the current winhop from the winhop icon on the menu bar "
                     u"first. If you do not see the icon, press fn + ctrl + alt + cmd keys to "
                     u"show winhop icon.");
            c.host.application.terminate();
            return false;
        }
    }
    return true;
}

void checkAXAPI(Context c) {
    if (c.host.accessibility.isApiEnabled()) return;
    runAlert(c, u"Accessibility API is disabled",
             u"To use winhop, please turn on the Accessibility API in System Preferences -> "
             u"Universal Access -> Check \"Enable access for assistive devices\"");
}

void applicationDidFinishLaunching(Context c, Running& running) {
    // The About window comes with the application, before launching finishes:
    // its link field opens the product page from the start, shown or not.
    c.host.aboutWindow.setLinkHandler([c] { linkFieldMouseDown(c); });
    if (!checkIfRunning(c)) return;
    checkAXAPI(c);
    SharedState& s = c.state;
    s.systemWideElement = c.host.accessibility.createSystemWide();
    s.keyWindows = KeyWindows(44);
    s.commandString.clear();
    s.replaceSound = c.host.sounds.soundNamed(u"Funk");

    running.tapSink = std::make_unique<TypingEventSink>(c);
    s.eventTap = c.host.events.createEventTap(kTapEventMask, *running.tapSink);
    // Without a tap the program runs on without what the tap drives.
    if (s.eventTap) c.host.events.enableEventTap(true);

    s.appOverlayWindow = AppOverlayWindow::create(c.host.overlaySurface, c.host.textMeasurer);
    s.inGlidera = runsInsidePreferencePane(c.host.application.mainBundlePath());
    s.theMenu = buildStatusMenu(c);
    s.iconImage = c.host.application.imageForResource(u"logosmall", u"png");
    showIcon(c);
    readSetting(c);
    followKeyCapture(c);
    registerForCompanionCommands(c);
}

}  // namespace winhop
