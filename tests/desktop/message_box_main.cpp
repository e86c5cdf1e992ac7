// Shows one message box through the layer and prints the button chosen,
// for message_box_test.sh. An argument (ASCII) replaces the box's text.

#include <cstdio>
#include <string>

#include "platform/win32.h"

int main(int argc, char** argv) {
    std::u16string text = u"The hidden file was written beside the image. Keep the original too?";
    if (argc > 1) text.assign(argv[1], argv[1] + std::char_traits<char>::length(argv[1]));
    const int chosen = MessageBoxW(nullptr, text.c_str(), u"Message box test", MB_YESNO | MB_ICONQUESTION);
    std::printf("%d\n", chosen);
    return 0;
}
