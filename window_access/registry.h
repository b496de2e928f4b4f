#pragma once

#include <string_view>

#include "app/shared_state.h"

namespace winhop {

// Binds `key` to `element`: the element first loses any key string it had and
// dead bindings are dropped; a non-empty key is then bound (taking it from
// another live element plays the replace sound and raises that one first) and
// the element raised. An empty key only unbinds; a none element changes nothing.
void associateKeyToWindow(Context c, std::u16string_view key, const Element& element);

// Raises the element bound to exactly `key` and brings its application to the
// front; nothing when the key is unbound.
void bringWindowFromKey(Context c, std::u16string_view key);

}  // namespace winhop
