#pragma once
// The edit control's engine, shared by user32's "Edit" class and the rich
// edit class of comctl32/richedit.cpp: text with margins, a modified flag, a
// selection made with the mouse and the keyboard and copied to the
// clipboard, typed input (unless read-only), and a view that scrolls line by
// line (the mouse wheel, the caret keys, EM_LINESCROLL). Not part of the API.

#include <string>
#include <vector>

#include "platform/comctl32/comctl32.h"
#include "platform/user32/controls_common.h"

namespace platform {

struct EditData {
    bool rich = false;
    HFONT font = nullptr;
    // The font the text shows in, when not the control's own (a rich edit's
    // character format over it).
    LOGFONTW (*shownFont)(const EditData& data) = nullptr;
    int leftMargin = 0;
    int rightMargin = 0;
    bool modified = false;
    DWORD selectionStart = 0;  // where the selection was begun: it stays when Shift moves the caret
    DWORD selectionEnd = 0;    // the caret: where the keys move from
    UINT limit = 0x7FFFFFFE;
    int firstLine = 0;       // the first line in view
    bool selecting = false;  // the left button is down: the caret follows the pointer
    // Rich edit only.
    DWORD eventMask = 0;
    CHARFORMAT2W format{};
    COLORREF background = 0;
    bool systemBackground = true;
};

// The text as the control holds it.
std::u16string editText(HWND window);

// Draws the lines in view inside the margins, in the colours and font
// already selected into `dc`, the selection in the highlight colours while
// the control has the focus (or ES_NOHIDESEL).
void drawEditText(HWND window, HDC dc, const EditData& data);

// The messages both classes handle alike, for controlProcedure(); a rich
// edit's record picks its notifications (only those its event mask asks for).
LRESULT editMessage(HWND window, EditData& data, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace platform
