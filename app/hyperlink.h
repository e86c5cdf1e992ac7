#pragma once
// The hyperlink control: a static text that looks and acts like a link. It
// shows its text in the link colour, underlines it while the mouse is over
// it, turns red while pressed, shows the hand cursor, and on a completed
// click raises wEventHyperlink (which climbs to the parents) and, unless a
// handler vetoes by handling the event with mResult = 1, opens its target
// with the shell's "open" verb. Once clicked it shows the visited colour.
//
// Only its text is the link: over the rest of the control (a right-aligned
// text in a wide control) the link answers WM_NCHITTEST with HTTRANSPARENT,
// so the pointer there is over the window beneath it, as far as the mouse,
// the cursor and the hover are concerned.

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/wStaticText.h"
#include "toolkit/wWindow.h"

namespace stegdrop {

// Binds ShellExecuteW by name from shell32. Called once at start-up; a
// missing library or function writes "could not load: " or "could not
// import: " and ends the process with exit code 1, as the toolkit's own
// binding does.
void bindHyperlinkModule();

class wHyperlink : public toolkit::wStaticText {
public:
    // A static text sized to its best size, in the normal colour, with the
    // hand cursor and the four handlers connected. `url` may be empty. Its
    // size is the toolkit's: wide enough for its text in both its fonts,
    // and made so again whenever either font is set, until it is given a
    // size of its own (by a layout, say).
    static std::shared_ptr<wHyperlink> create(toolkit::wWindow& parent, int id, std::string_view text,
                                              std::string_view url, int x = toolkit::wDefault,
                                              int y = toolkit::wDefault, int width = toolkit::wDefault,
                                              int height = toolkit::wDefault, DWORD style = 0, DWORD exStyle = 0);

    // The font when the mouse is not over the link; applied at once.
    void setNormalFont(std::shared_ptr<toolkit::wFont> font);
    // The font while the mouse is over the link; applied at once only then.
    void setHoverFont(std::shared_ptr<toolkit::wFont> font);
    // What a click opens; nothing else changes.
    void setUrl(std::string_view url) { mUrl = url; }

    // The text colour when not pressed: visited or normal.
    toolkit::wColor currentColor() const { return mIsVisited ? mVisitedColor : mNormalColor; }
    // Where its text is drawn in its current font, in client coordinates.
    RECT textRect() const;

    std::string mUrl;
    toolkit::wColor mMarkedColor = 0x000000FF;   // pressed: red
    toolkit::wColor mVisitedColor = 0x008B1A55;  // activated once: purple
    toolkit::wColor mNormalColor = 0x00FF0000;   // blue
    std::shared_ptr<toolkit::wFont> mHoverFont;
    std::shared_ptr<toolkit::wFont> mNormalFont;
    bool mIsMouseHover = false;
    bool mIsPressed = false;
    bool mIsVisited = false;

protected:
    // The best size of its text in the wider of its normal and hover fonts,
    // so that the text shows whole in either.
    toolkit::LayoutSize defaultSize() const override;

private:
    wHyperlink() = default;

    void onLeftDown();
    void onMouseEnter();
    void onMouseLeave();
    void onLeftUp();
    void onHitTest(toolkit::wEvent& event);
    // Repaints the whole control in its new colour and font.
    void repaint();
};

}  // namespace stegdrop
