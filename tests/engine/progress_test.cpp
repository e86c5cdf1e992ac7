// The operations tell how far they have come from the rows they decode and
// encode, rising to the whole; a listener that throws Cancelled stops an
// operation where it stands, with nothing reported, an earlier output of the
// same name kept and nothing left beside it.

#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app_key.h"
#include "engine/operations.h"
#include "runtime/errors.h"
#include "runtime/files.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/reports.h"
#include "tests/support/temp_dir.h"

namespace stegdrop {
namespace {

using testing::ReportLog;
using testing::TempDir;

// One operation under test: a label for the trace, a call taking a reporter and a progress
// listener, and the file it writes, which the cancelled run must leave as it was.
struct Operation {
    const char* what;
    std::function<void(const Reporter&, const Progress&)> run;
    std::string output;  // what it writes, or empty
};

TEST(OperationProgress, RisesToTheWholeAndAListenerStopsItWithNothingWritten) {
    TempDir dir;
    const std::string key = "Hunter2";
    const std::string carrier = testing::savePng(testing::noiseImage(768, 1024), dir / "photo.png");
    const std::string secret = dir.write("s.txt", "the secret");
    std::filesystem::create_directory(dir / "stego");
    const std::string stego = testing::savePng(testing::noiseImage(768, 1024, 2), dir / "stego/photo.png");
    ReportLog made;
    // Hide into a second image, then rename its output over that image, so stego/photo.png holds a
    // payload that reveal can read under key.
    ASSERT_TRUE(hideFile(stego, secret, key, made.reporter()));
    std::filesystem::rename(dir / "stego/out-photo.png", stego);

    const Operation operations[] = {
        {"hide",
         [&](const Reporter& report, const Progress& progress) {
             hideFile(carrier, secret, key, report, std::nullopt, progress);
         },
         dir / "out-photo.png"},
        {"hide of the carrier the stego test decoded",
         [&](const Reporter& report, const Progress& progress) {
             // This variant hands hideFile the carrier that isStegoImage already loaded, and
             // progress must still rise to the whole on the reused image.
             std::optional<LoadedCarrier> loaded;
             ASSERT_FALSE(isStegoImage(carrier, report, loaded));
             hideFile(carrier, secret, key, report, std::move(loaded), progress);
         },
         dir / "out-photo.png"},
        {"reveal", [&](const Reporter& report, const Progress& progress) { revealFile(stego, key, report, progress); },
         dir / "stego/out-s.txt"},
        {"stego test",
         [&](const Reporter& report, const Progress& progress) { isStegoImage(carrier, report, progress); }, ""},
    };
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.what);
        std::vector<double> told;
        ReportLog log;
        // The first run is not cancelled and records every fraction reported.
        operation.run(log.reporter(), [&](double done) { told.push_back(done); });
        ASSERT_GE(told.size(), 2u);
        EXPECT_LT(told.front(), 0.5);
        for (std::size_t i = 1; i < told.size(); ++i) EXPECT_GE(told[i], told[i - 1]);
        EXPECT_DOUBLE_EQ(told.back(), 1.0);

        // Plant an earlier output of the same name so the cancelled run can be shown to leave it
        // untouched.
        if (!operation.output.empty()) writeFile(operation.output, "earlier");
        const std::size_t entries = dir.entryCount();
        ReportLog stopped;
        int calls = 0;
        EXPECT_THROW(operation.run(stopped.reporter(),
                                   [&](double done) {
                                       ++calls;
                                       // Cancel at the median of the first run's values, index (n
                                       // - 1) / 2. With 7 reports that is told[3], so the run
                                       // stops at or before its middle report.
                                       if (done >= told[(told.size() - 1) / 2]) throw Cancelled();
                                   }),
                     Cancelled);
        EXPECT_LT(calls, static_cast<int>(told.size())) << "it stopped where it stood";
        EXPECT_TRUE(stopped.texts.empty()) << stopped.texts.front();
        if (!operation.output.empty()) {
            EXPECT_EQ(readFile(operation.output), "earlier");
        }
        // An unchanged entry count means no temporary or partial file was left beside the output.
        EXPECT_EQ(dir.entryCount(), entries);
    }
}

}  // namespace
}  // namespace stegdrop
