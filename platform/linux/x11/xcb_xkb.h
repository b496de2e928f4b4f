#pragma once

// xcb's XKB header, which names a member after a C++ keyword: included here
// alone, with the keyword renamed around it (clang warns of the rename, which
// is the point).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
