#pragma once
// Text control.

#include <optional>
#include <utility>

#include "toolkit/wControl.h"

namespace toolkit {

// Text control: rich edit ("RICHEDIT50W") when wExRichEdit is given and
// msftedit.dll loads, else "Edit".
class wTextCtrl : public wControl {
public:
    static std::shared_ptr<wTextCtrl> create(wWindow& parent, int id, std::string_view value, int x = wDefault,
                                             int y = wDefault, int width = wDefault, int height = wDefault,
                                             DWORD style = 0, DWORD exStyle = 0);

    void setValue(std::string_view value);
    std::string value() const { return text(); }
    // EM_SETMARGINS with EC_LEFTMARGIN | EC_RIGHTMARGIN. They are set again
    // after every new font: a plain edit control lays its margins out anew
    // for its font.
    void setMargins(int left, int right);
    void setFont(std::shared_ptr<wFont> font) override;

    bool mRich = false;
    bool mDisableTextEvent = false;
    POINT mBestSize{wDefault, wDefault};
    wConnection mCommandConn;

protected:
    wTextCtrl() = default;
    LayoutSize defaultSize() const override;
    void onNcDestroy() override;
    bool onNotify(wEvent& event) override;

private:
    // The parent's WM_COMMAND: EN_CHANGE and EN_UPDATE of this control as
    // text events on it.
    void raiseTextEvents(wEvent& event);

    DWORD mStyle = 0;
    wWindow* mWatchedParent = nullptr;
    // The margins set with setMargins, if any: left, right.
    std::optional<std::pair<int, int>> mMargins;
};

}  // namespace toolkit
