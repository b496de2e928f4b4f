#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/common/window_table.h"
#include "platform/linux/sway/sway_chord.h"

namespace winhop::linux_host {

// What one of winhop's bindings does when sway runs it: say `label` to
// winhop for `role`, after sway has focused `focus` if there is one (doing
// both in one binding keeps a jump as fast as sway's own bindings).
struct WinhopBindingAction {
    std::string role;   // a-z, 0-9 and '-', from a letter, at most 32
    std::string label;  // the key's label, UTF-8, 1 to 64 bytes: any text
    std::optional<WindowId> focus;
    friend bool operator==(const WinhopBindingAction&, const WinhopBindingAction&) = default;
};

struct SwayBindOptions {
    // Fire while an application inhibits shortcuts, as only such bindings do.
    bool inhibited = false;
};

// The text of the commands winhop sends, safe by construction: every word
// is made of letters, digits and a few marks checked here, the label travels
// as hex, so nothing a caller passes can add a command (`;`, `,`), a quote,
// a criterion or a byte sway would read otherwise. A builder that is handed
// something it cannot make safe returns none.
namespace sway_command {

// `bindsym --to-code --no-repeat Mod4+a "[con_id=7] focus; nop winhop type 61"`,
// or bindcode for a keycode chord. The options' flags must be the same to
// unbind it: sway tells bindings apart by them.
std::optional<std::string> bind(const SwayChord& chord, const WinhopBindingAction& action,
                                SwayBindOptions options = {});
std::optional<std::string> unbind(const SwayChord& chord, SwayBindOptions options = {});
std::string focus(WindowId window);

// A bar that is never seen but tells, through bar_state_update events, when
// all of `modifiers` are held: bindings cannot say when Super goes up. It
// shows on no output (its swaybar draws nothing), and is made there first,
// so nothing shows while the rest arrives.
std::optional<std::vector<std::string>> hiddenBar(std::string_view id, std::uint32_t modifiers);
// A bar winhop no longer needs: sway cannot remove one before a reload.
std::optional<std::vector<std::string>> retiredBar(std::string_view id);

// Several commands in one RUN_COMMAND, whose reply has one result each.
std::string join(const std::vector<std::string>& commands);

// The action a binding event's command names, when the command is exactly
// one that bind() makes; none for anything else, which is not winhop's.
std::optional<WinhopBindingAction> decodeBinding(std::string_view command);

}  // namespace sway_command
}  // namespace winhop::linux_host
