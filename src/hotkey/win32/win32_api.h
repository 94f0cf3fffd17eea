#pragma once

// The Windows headers as the layer uses them: the wide-character calls, without the min/max
// macros that clash with the standard library's.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
