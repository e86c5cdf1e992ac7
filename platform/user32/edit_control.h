#pragma once
// The edit control's engine, shared by user32's "Edit" class and the rich
// edit class of comctl32/richedit.cpp: text with margins, a modified flag, a
// selection and typed input (unless read-only). Not part of the API.

#include <string>

#include "platform/comctl32/comctl32.h"
#include "platform/user32/controls_common.h"

namespace platform {

struct EditData {
    bool rich = false;
    HFONT font = nullptr;
    int leftMargin = 0;
    int rightMargin = 0;
    bool modified = false;
    DWORD selectionStart = 0;
    DWORD selectionEnd = 0;
    UINT limit = 0x7FFFFFFE;
    // Rich edit only.
    DWORD eventMask = 0;
    CHARFORMAT2W format{};
    COLORREF background = 0;
    bool systemBackground = true;
};

// The text as the control holds it.
std::u16string editText(HWND window);

// The flags DrawTextW lays the text out with, from the edit styles.
UINT editDrawFormat(DWORD style);

// Draws the text inside the margins, in the colours and font already
// selected into `dc`.
void drawEditText(HWND window, HDC dc, const EditData& data);

// The messages both classes handle alike, for controlProcedure(); a rich
// edit's record picks its notifications (only those its event mask asks for).
LRESULT editMessage(HWND window, EditData& data, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
