#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/english_layout.h"
#include "platform/linux/common/host_log.h"
#include "platform/linux/gnome/gnome_chords.h"
#include "platform/linux/gnome/gnome_shell_client.h"
#include "window_access/event_services.h"

namespace winhop::linux_host {

// The event tap of the GNOME host. The shell takes every key before winhop
// could see one and cannot give it back, so winhop asks it in advance for
// exactly the chords the logic swallows (planGnomeChords); the extension
// tells each chord typed, with the modifiers and the pointer at that moment,
// and from then on holds a modal grab while the type modifier stays down,
// telling every key, modifier change and pointer move under it. Those
// become the logic's events in the order the extension sent them.
//
// A bare press of the type modifier, before any key, is not seen: the shell
// tells no modifier change outside a grab, and polling its state from the
// extension would wake the compositor a hundred times a second for as long
// as the session runs. So the overlay of a set modifier shows from the first
// chord on.
class GnomeEventSource : public EventServices {
public:
    GnomeEventSource(GnomeShellClient& shell, const HostLog& log, EnglishLayout& layout);

    // The extension serves us (again): the chords are asked for anew.
    void shellStarted();
    // The extension is gone: nothing is held any more, the modifiers are up.
    void shellLost();

    void chordTyped(std::uint32_t index, std::uint32_t modifiers, int x, int y, WindowId activated);
    // For each key label, the window the logic brings when that key is the
    // first of a string: its chord under the type modifier alone activates
    // it in the shell before winhop hears of it, as fast as the shell's own
    // shortcut. Later keys of a string come under the grab, never by chord.
    void preprogramFirstKeys(const std::map<std::u16string, WindowId>& windowOfFirstKey);
    // The window the shell activated itself for the key being delivered.
    std::optional<WindowId> activatedByShell() const { return activatedByShell_; }

    void keyTyped(std::uint32_t keycode, std::uint32_t modifiers);
    void modifiersChanged(std::uint32_t modifiers);
    void pointerMoved(int x, int y);
    void modalEnded();

    // `screenHeight` flips the pointer for the logic's bottom-left origin.
    void setScreenHeight(std::function<double()> screenHeight) { screenHeight_ = std::move(screenHeight); }

    // --- EventServices
    std::optional<ScreenPoint> pointerLocation() override { return pointer_; }
    std::optional<ScreenPoint> pointerUnflippedLocation() override;
    bool createEventTap(std::uint64_t eventMask, EventSink& sink) override;
    void enableEventTap(bool enable) override;
    void captureKeys(const KeyCapture& capture) override;

    // What the shell gave, and what it refused (by name, each once).
    std::size_t granted() const { return granted_; }
    const std::vector<std::string>& refused() const { return refused_; }
    bool chordsKnown() const { return chordsKnown_; }
    std::uint64_t flags() const { return delivered_; }
    // Stops taking chords: every one is given back.
    void stop();

private:
    void takeKeys();
    void answered(std::uint64_t version, const std::vector<GnomeChord>& chords,
                  const std::vector<bool>& granted);
    void sendActivations();
    void deliverFlags(std::uint64_t flags);
    void deliver(const Event& event);

    GnomeShellClient& shell_;
    const HostLog& log_;
    EnglishLayout& layout_;
    EventSink* sink_ = nullptr;
    std::uint64_t mask_ = 0;
    bool enabled_ = false;
    bool stopped_ = false;
    std::optional<KeyCapture> capture_;
    // The chords the shell answered for last: a chord's index names one of
    // these, as the extension replaces its list before it answers.
    std::vector<GnomeChord> chords_;
    std::vector<std::string> askedFor_;  // the accelerators sent last
    std::vector<GnomeChord> sent_;       // and their chords
    std::map<std::u16string, WindowId> firstKeys_;
    std::vector<WindowId> activationsSent_;
    std::optional<WindowId> activatedByShell_;

    std::uint64_t version_ = 0;
    std::size_t granted_ = 0;
    std::vector<std::string> refused_;
    std::string refusedTold_;
    bool chordsKnown_ = false;
    std::uint64_t delivered_ = 0;
    std::optional<ScreenPoint> pointer_;
    std::function<double()> screenHeight_;
};

}  // namespace winhop::linux_host
