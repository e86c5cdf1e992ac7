// Shows one message box through the layer and prints the button chosen,
// for message_box_test.sh.

#include <cstdio>

#include "platform/win32.h"

int main() {
    const int chosen = MessageBoxW(nullptr, u"The hidden file was written beside the image. Keep the original too?",
                                   u"Message box test", MB_YESNO | MB_ICONQUESTION);
    std::printf("%d\n", chosen);
    return 0;
}
