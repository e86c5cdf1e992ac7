#pragma once
// The window classes of comctl32's own controls. Not part of the Windows API.

namespace platform {

// "msctls_statusbar32" (statusbar.cpp), registered by InitCommonControlsEx
// with ICC_BAR_CLASSES.
void registerStatusBarClass();

}  // namespace platform
