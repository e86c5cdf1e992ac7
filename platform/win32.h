#pragma once
// Everything the toolkit uses of the Windows API, through our own layer.

#include "platform/win32_types.h"
#include "platform/kernel32/kernel32.h"
#include "platform/user32/user32.h"
#include "platform/gdi32/gdi32.h"
#include "platform/comctl32/comctl32.h"
#include "platform/ole32/ole32.h"
#include "platform/shell32/shell32.h"
#include "platform/gdiplus/gdiplus.h"
