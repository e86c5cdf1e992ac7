#pragma once
// X's headers, for the sources of the X11 backend only, included after the
// layer's own declarations because they define macros such as None and Bool.

#include "platform/win32.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xft/Xft.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrender.h>
#include <X11/keysym.h>
