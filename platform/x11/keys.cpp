/*
 * Translates X11 keyboard input for the window layer. virtualKeyOf maps a keysym to a Windows
 * virtual-key code, or returns 0 for keys it does not know. keyText returns the UTF-16 text a key
 * press produces and also sets the keysym the caller then passes to virtualKeyOf.
 */
#include "platform/x11/keys.h"

namespace platform::x11 {

UINT virtualKeyOf(KeySym k) {
    // Letter keys map to the upper-case letter whatever the case, so XK_q and XK_Q both give 'Q'.
    if (k >= XK_a && k <= XK_z) return static_cast<UINT>('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z) return static_cast<UINT>('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9) return static_cast<UINT>('0' + (k - XK_0));
    // F1 to F12 are contiguous in both sets of codes.
    if (k >= XK_F1 && k <= XK_F12) return static_cast<UINT>(VK_F1 + (k - XK_F1));
    switch (k) {
    case XK_BackSpace:
        return VK_BACK;
    case XK_Tab:
    // Shift+Tab arrives as ISO_Left_Tab and still counts as VK_TAB.
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    case XK_Delete:
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_Insert:
        return VK_INSERT;
    case XK_Home:
    case XK_KP_Home:
        return VK_HOME;
    case XK_End:
    case XK_KP_End:
        return VK_END;
    case XK_Prior:
        return VK_PRIOR;
    case XK_Next:
        return VK_NEXT;
    case XK_Left:
    case XK_KP_Left:
        return VK_LEFT;
    case XK_Right:
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up:
        return VK_UP;
    case XK_Down:
    case XK_KP_Down:
        return VK_DOWN;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    // Both Alt and Meta map to VK_MENU.
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return VK_MENU;
    default:
        return 0;
    }
}

std::u16string keyText(XKeyEvent& event, KeySym& keysym) {
    char latin1[32];
    // XLookupString writes at most 32 bytes, returns how many it wrote, and fills in keysym.
    const int count = XLookupString(&event, latin1, sizeof latin1, &keysym, nullptr);
    std::u16string text;
    // Keysyms of Unicode characters carry the code point; the Latin-1 ones
    // are the code point itself. Control characters (Enter, Tab, Backspace)
    // come from the bytes XLookupString made.
    char32_t code = 0;
    // Keysyms with the 0x01 high byte hold a Unicode code point in their low 24 bits.
    if ((keysym & 0xFF000000) == 0x01000000)
        code = static_cast<char32_t>(keysym & 0x00FFFFFF);
    else if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        code = static_cast<char32_t>(keysym);
    // With Control held, the loop below uses the bytes XLookupString made instead, so Ctrl+A gives
    // the control byte rather than 'a'.
    if (code && !(event.state & ControlMask)) {
        if (code >= 0x10000) {
            code -= 0x10000;
            text += static_cast<char16_t>(0xD800 + (code >> 10));
            text += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            text += static_cast<char16_t>(code);
        }
        return text;
    }
    // Each byte is widened as a Latin-1 code unit.
    for (int i = 0; i < count; ++i) text += static_cast<char16_t>(static_cast<unsigned char>(latin1[i]));
    return text;
}

}  // namespace platform::x11
