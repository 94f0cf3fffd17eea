#pragma once

// The XCB headers of the X11 layer, with what each file would otherwise repeat. Include it after
// every Qt header: the X headers' macros (None, Bool, Status) clash with Qt's.

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
// xcb/xkb.h names a member "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace quillon::x11 {

// A reply of the X server, freed with the C library's free as XCB asks.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

}  // namespace quillon::x11
