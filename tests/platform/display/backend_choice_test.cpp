// The choice of display backend: the first that can start, unless one is
// named; without a display, the headless one, saying why.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/display/backend.h"

namespace {

using namespace platform;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        if (const char* old = std::getenv(name)) mOld = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { mOld ? setenv(mName, mOld->c_str(), 1) : unsetenv(mName); }

private:
    const char* mName;
    std::optional<std::string> mOld;
};

TEST(DisplayBackendChoice, FallsBackToHeadlessAndSaysWhyUnlessHeadlessWasAskedFor) {
    ScopedEnv display("DISPLAY", nullptr);
    struct Case {
        const char* forced;
        const char* saysOnStandardError;  // empty: says nothing
    };
    const Case cases[] = {
        {"headless", ""},
        {nullptr, "no desktop display (DISPLAY is not set)"},
        {"x11", "the x11 display backend cannot start (DISPLAY is not set)"},
        {"wayland", "no display backend is called \"wayland\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forced ? c.forced : "(none)");
        ScopedEnv forced("STEGDROP_DISPLAY_BACKEND", c.forced);
        ::testing::internal::CaptureStderr();
        auto backend = chooseDisplayBackend();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_STREQ(backend->name(), "headless");
        if (*c.saysOnStandardError)
            EXPECT_NE(said.find(c.saysOnStandardError), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
    }
}

}  // namespace
