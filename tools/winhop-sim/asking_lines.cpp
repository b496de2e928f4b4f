/*
 * Builds the line that answers a `show` question in a scenario. answer picks a helper by the kind
 * of question; the helpers format the program's shared state, while other answers come from the
 * simulated host. Nothing is changed by the formatting here, and the labels and their order make
 * up the text a scenario's reader sees.
 */
#include "tools/winhop-sim/asking_lines.h"

#include <cstdio>

#include "app/settings.h"
#include "platform/sim/effect_log.h"
#include "text/utf.h"

namespace winhop::scenario {
namespace {

// Gives "none" whenever the desktop finds no element for the handle, so callers need no check of
// their own.
std::string idOf(const sim::SimDesktop& desktop, const Element& element) {
    const sim::SimElement* found = desktop.elementOf(element);
    return found ? found->id : "none";
}

std::string hex(std::uint64_t mask) {
    // The longest result is "0x", 16 digits and the closing NUL, 19 bytes in all.
    char buffer[32];
    // The cast matches %llx on platforms where std::uint64_t is a different type from unsigned
    // long long.
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(mask));
    return buffer;
}

// Without any bindings the line is the bare word, with nothing after it.
std::string bindings(Session& session) {
    std::string out = "bindings";
    // The registry keeps its keys in UTF-16 order already.
    for (const auto& [key, element] : session.program.state.keyWindows.entries())
        out += " " + utf8FromUtf16(key) + "=" + idOf(session.host.desktop, element);
    return out;
}

// Values go through std::to_string, so flags appear as numbers and not as words.
std::string state(Session& session) {
    const SharedState& s = session.program.state;
    const TypingState& t = s.typing;
    return "state listening=" + std::to_string(t.listening) + " fnDown=" + std::to_string(t.fnDown) +
           " shDown=" + std::to_string(t.shDown) + " alDown=" + std::to_string(t.alDown) +
           " ctDown=" + std::to_string(t.ctDown) +
           " commandString=" + sim::quoteText(s.commandString) +
           " frontApp=" + idOf(session.host.desktop, s.frontApp) +
           " enKeyboard=" + std::to_string(s.enKeyboard);
}

std::string masks(Session& session) {
    const SharedState& s = session.program.state;
    return "masks TypeKey=" + hex(s.TypeKey) + " SetKey_ActiveWindow=" + hex(s.SetKey_ActiveWindow) +
           " SetKey_UnderMouse=" + hex(s.SetKey_UnderMouse) +
           " SetKey_SafariTab=" + hex(s.SetKey_SafariTab);
}

// A dash stands for a key that is not stored, which keeps it apart from a stored 0.
std::string preferenceValue(Session& session, std::string_view key) {
    const auto& values = session.host.preferences.values();
    auto it = values.find(key);
    if (it == values.end()) return "-";
    if (auto* number = std::get_if<std::int32_t>(&it->second)) return std::to_string(*number);
    // Relies on the value being either a number or UTF-16 text; std::get would throw for a further
    // alternative.
    return sim::quoteText(std::get<std::u16string>(it->second));
}

std::string prefs(Session& session) {
    std::string out = "prefs";
    // The fixed list sets the order of the output and shows a key even when the store lacks it.
    for (std::string_view key : {kTypeKeyPreference, kSetKeyActiveWindowPreference,
                                 kSetKeyUnderMousePreference, kSetKeySafariTabPreference})
        out += " " + std::string(key) + "=" + preferenceValue(session, key);
    out += session.host.preferences.preferencesFileExists() ? " file=yes" : " file=no";
    return out;
}

}  // namespace

std::string answer(const ShowLine& question, Session& session) {
    sim::SimHost& host = session.host;
    // There is no default case, so a compiler can warn when a new kind of question is left out.
    switch (question.what) {
        case ShowLine::What::Bindings: return bindings(session);
        case ShowLine::What::State: return state(session);
        case ShowLine::What::Overlay: return host.overlay.describe();
        case ShowLine::What::Masks: return masks(session);
        case ShowLine::What::Prefs: return prefs(session);
        case ShowLine::What::Icon: return host.toolkit.iconShown() ? "icon shown" : "icon hidden";
        case ShowLine::What::Focus: return host.desktop.describeFocus();
        case ShowLine::What::Handles:
            return "handles " + std::to_string(host.desktop.distinctHandlesHeld());
    }
    // Reached only if the value matches none of the cases above.
    return {};
}

}  // namespace winhop::scenario
