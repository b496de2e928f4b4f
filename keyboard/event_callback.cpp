/*
 * Turns modifier changes and key presses into window switching or binding. CGEventCallback sends
 * flag changes and mouse moves to modifierPath and key-downs to keyPath; both work on the
 * TypingState and the commandString in the shared state. Until a key is typed, modifierPath
 * records the held roles and has the overlay follow them. The first key under the type modifier
 * sets listening, which freezes those roles; the next change of a role then runs commit, which
 * ends the key string.
 */
#include "keyboard/event_callback.h"

#include "app/status_menu.h"
#include "keyboard/key_labels.h"
#include "overlay/presenter.h"
#include "window_access/registry.h"

namespace winhop {
namespace {

bool held(std::uint64_t flags, std::uint64_t mask) { return (flags & mask) != 0; }

bool inSetMode(const TypingState& t) { return t.shDown || t.ctDown || t.alDown; }

struct Roles {
    int type, activeWindow, safariTab, underMouse;
};

Roles rolesHeld(const SharedState& s, std::uint64_t flags) {
    return {held(flags, s.TypeKey), held(flags, s.SetKey_ActiveWindow),
            held(flags, s.SetKey_SafariTab), held(flags, s.SetKey_UnderMouse)};
}

// Every key typed under the type modifier is swallowed but the delete key in
// switch mode, which goes on to the application.
bool swallowsLabel(std::u16string_view label, bool activeWindowHeld, bool underMouseHeld) {
    return label != kDeleteLabel || activeWindowHeld || underMouseHeld;
}

void setOverlayText(Context c, const std::u16string& text) {
    if (c.state.appOverlayWindow) c.state.appOverlayWindow->setText(text);
}

void commit(Context c) {
    TypingState& t = c.state.typing;
    if (inSetMode(t)) {
        // Binding has to come before the overlay is hidden: hiding resets frontApp, the very
        // element being bound.
        if (c.state.frontApp) associateKeyToWindow(c, c.state.commandString, c.state.frontApp);
        displayOverlay(c, 0, 0, 0);
    } else {
        bringWindowFromKey(c, c.state.commandString);
    }
    t = TypingState{};
    setOverlayText(c, u"");
}

EventDisposition modifierPath(Context c, const Event& event) {
    TypingState& t = c.state.typing;
    // Comparing with the whole mask demands all three modifiers; held() would accept any one of
    // them.
    if ((event.flags & kShowIconChord) == kShowIconChord) showIcon(c);
    if (!t.listening) {
        const Roles r = rolesHeld(c.state, event.flags);
        t.fnDown = r.type;
        t.shDown = r.activeWindow;
        t.alDown = r.safariTab;
        t.ctDown = r.underMouse;
        // Mouse moves arrive here even with capture off, hence the enKeyboard test. The type
        // modifier alone gives zero, which hides the overlay and drops the target.
        const int show = c.state.enKeyboard && t.fnDown && inSetMode(t);
        displayOverlay(c, show, t.alDown, t.ctDown);
        return EventDisposition::Pass;
    }
    if (event.type == EventType::MouseMoved) return EventDisposition::Pass;
    const Roles r = rolesHeld(c.state, event.flags);
    // Roles are compared, not raw flags, so a modifier without a role can change in mid-string
    // without committing it.
    if (r.type == t.fnDown && r.activeWindow == t.shDown && r.safariTab == t.alDown &&
        r.underMouse == t.ctDown)
        return EventDisposition::Pass;
    commit(c);
    return EventDisposition::Pass;
}

EventDisposition keyPath(Context c, const Event& event) {
    TypingState& t = c.state.typing;
    std::u16string& typed = c.state.commandString;
    if (!t.fnDown) return EventDisposition::Pass;

    const std::u16string label = handleEventKeyCode(c.host.englishLayout, event.keyCode);
    if (!t.listening) {
        t.listening = 1;
        // In set mode commandString still holds the target's present key string, put there by
        // displayOverlay. A first key other than delete replaces it, while delete shortens it.
        if (label != kDeleteLabel) typed.clear();
    }

    const bool swallow = swallowsLabel(label, t.shDown, t.ctDown);
    if (label == kEscapeLabel) {
        typed.clear();
    } else if (label == kDeleteLabel) {
        if (!typed.empty()) typed.pop_back();
    } else {
        typed += label;
    }

    if (inSetMode(t)) {
        setOverlayText(c, typed);
    } else {
        // Switch mode raises at each key. With only "AB" and "C" bound, typing A, B, C makes
        // "ABC", which begins no binding, so the string restarts as "C".
        if (!c.state.keyWindows.anyKeyBeginsWith(typed)) typed = label;
        bringWindowFromKey(c, typed);
    }
    return swallow ? EventDisposition::Swallow : EventDisposition::Pass;
}

}  // namespace

bool keyDownSwallowed(Context c, std::uint64_t flags, std::int64_t keyCode) {
    const SharedState& s = c.state;
    if (!s.enKeyboard || !held(flags, s.TypeKey)) return false;
    // Shares swallowsLabel with keyPath so that both give one answer, but takes the roles from the
    // flags passed in, not from the recorded state.
    return swallowsLabel(handleEventKeyCode(c.host.englishLayout, keyCode),
                         held(flags, s.SetKey_ActiveWindow), held(flags, s.SetKey_UnderMouse));
}

void followKeyCapture(Context c) {
    const SharedState& s = c.state;
    c.host.events.captureKeys(
        KeyCapture{s.TypeKey, s.SetKey_ActiveWindow | s.SetKey_UnderMouse | s.SetKey_SafariTab,
                   s.enKeyboard != 0});
}

EventDisposition CGEventCallback(Context c, const Event& event) {
    const bool capture = c.state.enKeyboard != 0;
    if ((event.type == EventType::FlagsChanged && capture) || event.type == EventType::MouseMoved)
        return modifierPath(c, event);
    if (event.type == EventType::KeyDown && capture) return keyPath(c, event);
    // Tested whether or not capture is on: a tap the system has disabled delivers no more events
    // until it is enabled again.
    if (event.type == EventType::TapDisabledByTimeout ||
        event.type == EventType::TapDisabledByUserInput) {
        c.host.events.enableEventTap(true);
    }
    return EventDisposition::Pass;
}

}  // namespace winhop
