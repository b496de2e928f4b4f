#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace winhop::linux_host {

// The keymap sway 1.7 places `bindsym --to-code` bindings with: made from
// the xkb settings of `input *` in the configuration it loaded (a later line
// overriding an earlier one), else from XKB_DEFAULT_*, else a US keyboard.
// Settings for one device or one type (`input type:keyboard`) do not count,
// and only a reload reads them again.
struct SwayXkbRules {
    std::string rules, model, layout, variant, options;
    friend bool operator==(const SwayXkbRules&, const SwayXkbRules&) = default;
};

using EnvironmentReader = std::function<std::optional<std::string>(const char* name)>;
SwayXkbRules swayTranslationRules(std::string_view configText,
                                  const EnvironmentReader& environment);

// Which keysyms sway can put on a key: it looks for a key that types the
// keysym in the keymap's first layout with nothing held. One it cannot find
// (a Latin letter when Russian comes first) stays a keysym binding, which
// fires only while a layout that types it is active: such keys are bound
// by keycode instead.
class SwayKeysymTranslation {
public:
    explicit SwayKeysymTranslation(const SwayXkbRules& rules);
    // False when the keymap could not be made: every keysym then counts as
    // found, as sway's own fallback (a US keyboard) would find it.
    bool ready() const { return ready_; }
    bool translates(std::string_view keysymName) const;

private:
    bool ready_ = false;
    std::set<std::uint32_t> keysyms_;
};

}  // namespace winhop::linux_host
