// kernel32 and ntdll calls: global memory, full paths, character conversion,
// file attributes and directory entries, and the system version.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "runtime/files.h"
#include "runtime/utf16.h"
#include "tests/support/temp_dir.h"

namespace {

using stegdrop::utf16ToUtf8;
using stegdrop::utf8ToUtf16;

TEST(KernelGlobalMemory, MoveableBlocksAreReachedThroughLocking) {
    // GHND asks for a moveable, zero-filled block. The checks below confirm both: the handle
    // differs from the locked address, and all 64 bytes read zero.
    HGLOBAL memory = GlobalAlloc(GHND, 64);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GlobalSize(memory), 64u);
    auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), memory) << "a moveable handle is not the address";
    EXPECT_TRUE(std::all_of(bytes, bytes + 64, [](BYTE b) { return b == 0; }));
    // A second lock returns the same address and raises the lock count to two. So the first
    // GlobalUnlock still returns TRUE. The second returns FALSE with NO_ERROR, which is how the
    // count reaching zero is told apart from a failure.
    EXPECT_EQ(GlobalLock(memory), bytes);
    EXPECT_TRUE(GlobalUnlock(memory)) << "still locked once";
    EXPECT_FALSE(GlobalUnlock(memory));
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(GlobalFree(memory), nullptr);

    // A freed or foreign handle is refused, not used.
    SetLastError(0);
    // On failure GlobalFree hands the handle back instead of null, and sets ERROR_INVALID_HANDLE.
    EXPECT_EQ(GlobalFree(memory), memory);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(memory), nullptr);
    int local = 0;
    // A stack address was never handed out by GlobalAlloc, so its size reads as zero rather than
    // being looked up.
    EXPECT_EQ(GlobalSize(&local), 0u);
}

TEST(KernelGlobalMemory, FixedBlockHandleIsItsAddress) {
    // GPTR gives a fixed block, whose handle is usable directly as its address, so locking returns
    // the handle itself.
    HGLOBAL memory = GlobalAlloc(GPTR, 3);
    EXPECT_EQ(GlobalLock(memory), memory);
    EXPECT_EQ(GlobalSize(memory), 3u);
    EXPECT_EQ(GlobalFree(memory), nullptr);
}

struct FullPathCase {
    const char* input;
    const char* expected;  // "~" stands for the current folder
};

class FullPath : public ::testing::TestWithParam<FullPathCase> {};

TEST_P(FullPath, IsAbsoluteAndTidy) {
    std::string expected = GetParam().expected;
    // An expectation starting with "~" is made absolute against the folder the test runs from. For
    // example, "x.png" run from /work expects /work/x.png.
    if (expected.starts_with("~")) expected = std::filesystem::current_path().string() + expected.substr(1);
    const std::u16string input = utf8ToUtf16(GetParam().input);
    std::u16string buffer(4096, u'\0');
    // On success the length excludes the terminator, so the substring is exactly the path.
    const DWORD length = GetFullPathNameW(input.c_str(), 4096, buffer.data(), nullptr);
    EXPECT_EQ(utf16ToUtf8(buffer.substr(0, length)), expected);
}

// Together the cases show these rules: "." and repeated slashes are dropped. ".." removes one
// folder and stops at the root. A trailing slash is kept. Relative input, including non-ASCII
// names, joins the current folder. A backslash is an ordinary name character here, not a
// separator.
INSTANTIATE_TEST_SUITE_P(Cases, FullPath,
                         ::testing::Values(FullPathCase{"/a/b/c.png", "/a/b/c.png"},
                                           FullPathCase{"/a/./b//c/../d.png", "/a/b/d.png"},
                                           FullPathCase{"/../..", "/"}, FullPathCase{"/a/b/", "/a/b/"},
                                           FullPathCase{"x.png", "~/x.png"}, FullPathCase{"sub/../ü.png", "~/ü.png"},
                                           FullPathCase{"back\\slash", "~/back\\slash"}));

TEST(KernelFullPath, ShortBufferGetsTheNeededSizeAndFilePartPointsAtTheName) {
    std::u16string buffer(8, u'#');
    // A buffer that is too small is left untouched, and the return is the size needed including
    // the NUL. "/folder/name.png" is 16 units, so 17.
    EXPECT_EQ(GetFullPathNameW(u"/folder/name.png", 8, buffer.data(), nullptr), 17u) << "16 units and the NUL";
    EXPECT_EQ(buffer, std::u16string(8, u'#'));
    buffer.assign(17, u'#');
    LPWSTR part = nullptr;
    // Once the result fits, the return drops to the length without the NUL, and part points inside
    // buffer just after the last slash.
    EXPECT_EQ(GetFullPathNameW(u"/folder/name.png", 17, buffer.data(), &part), 16u);
    EXPECT_EQ(std::u16string(part), u"name.png");
    // An empty input is refused with 0, not resolved to the current folder.
    EXPECT_EQ(GetFullPathNameW(u"", 17, buffer.data(), nullptr), 0u);
}

TEST(KernelText, ConversionRoundTripsAndCountsTheNul) {
    const char* text = "Grüße 😀";
    // A length of -1 includes the terminator in the conversion and in its count. A null output
    // with size 0 only measures.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    EXPECT_EQ(units, 9) << "6 units, a surrogate pair, and the NUL";
    std::u16string wide(units, u'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), units), units);
    EXPECT_EQ(wide, std::u16string(u"Grüße 😀", 8) + u'\0');

    // Converting only the 8 units before the NUL gives a byte count with no terminator, so back
    // holds exactly the text's bytes and compares equal to text.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), 8, nullptr, 0, nullptr, nullptr);
    std::string back(bytes, '\0');
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), 8, back.data(), bytes, nullptr, nullptr), bytes);
    EXPECT_EQ(back, text);

    char small[3];
    // A 3-byte buffer cannot hold the result. The call returns 0, with ERROR_INSUFFICIENT_BUFFER,
    // rather than a partial count.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), 8, small, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(KernelText, InvalidInputIsReplacedOrRefused) {
    const char bad[] =
        "a\xFF"
        "b\xC3";
    WCHAR out[8];
    // Without flags, each invalid byte becomes one U+FFFD, so the 4 input bytes give 4 units: a,
    // U+FFFD, b, U+FFFD.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, 4, out, 8), 4);
    EXPECT_EQ(std::u16string(out, 4), u"a\uFFFDb\uFFFD");
    // MB_ERR_INVALID_CHARS turns that replacement into a refusal of the whole input.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, 4, out, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

    const char16_t lone[] = {u'x', 0xD800, u'y'};
    char bytes[16];
    // A lone high surrogate is written as the three UTF-8 bytes of U+FFFD, so x, the replacement
    // and y take 5 bytes. WC_ERR_INVALID_CHARS makes the same input fail instead.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, bytes, 16, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(bytes, 5), "x\xEF\xBF\xBDy");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, bytes, 16, nullptr, nullptr), 0);
}

TEST(KernelFiles, AttributesAndDirectoryEntries) {
    stegdrop::testing::TempDir dir;
    dir.write("one.png", "12345");
    // The upper-case extension and the non-matching three.txt and sub give the *.png search below
    // both a case-insensitive hit and entries it must skip.
    dir.write("two.PNG", "");
    dir.write("three.txt", "x");
    std::filesystem::create_directory(dir / "sub");

    EXPECT_EQ(GetFileAttributesW(utf8ToUtf16(dir / "sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(utf8ToUtf16(dir / "one.png").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // A missing path gives INVALID_FILE_ATTRIBUTES, not 0, and the last error names the cause.
    EXPECT_EQ(GetFileAttributesW(utf8ToUtf16(dir / "missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    WIN32_FIND_DATAW data{};
    HANDLE single = FindFirstFileW(utf8ToUtf16(dir / "one.png").c_str(), &data);
    ASSERT_NE(single, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(std::u16string(data.cFileName), u"one.png");
    // A pattern naming one exact file yields a single entry. The next call then fails with
    // ERROR_NO_MORE_FILES.
    EXPECT_FALSE(FindNextFileW(single, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(single));
    // Closing an already closed search handle fails instead of being ignored.
    EXPECT_FALSE(FindClose(single));

    std::set<std::u16string> names;
    HANDLE find = FindFirstFileW(utf8ToUtf16(dir / "*.png").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // FindFirstFileW has already filled data with the first match, so the loop records before it
    // advances.
    do names.insert(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_EQ(names, (std::set<std::u16string>{u"one.png", u"two.PNG"})) << "matching ignores case";

    // A pattern with no match returns INVALID_HANDLE_VALUE and no handle that would need closing.
    EXPECT_EQ(FindFirstFileW(utf8ToUtf16(dir / "*.gif").c_str(), &data), INVALID_HANDLE_VALUE);
}

// A file name that is not UTF-8 (legal here) reaches the system through the
// UTF-16 interface and comes back byte for byte: each stray byte as U+DC80 +
// byte. This system has no short names: the long form of a path is itself.
TEST(KernelFiles, NamesThatAreNotUtf8RoundTrip) {
    stegdrop::testing::TempDir dir;
    // The folder and file names contain bytes that are not valid UTF-8, which the file system here
    // accepts.
    const std::string folder = dir / "D\xE9p\xF4t";
    std::filesystem::create_directory(folder);
    const std::string file = folder +
                             "/s\xE9"
                             "cret.txt";
    stegdrop::writeFile(file, "12");
    // Each stray byte gets its own UTF-16 unit, so every conversion back below must reproduce file
    // exactly.
    const std::u16string wide = utf8ToUtf16(file);
    EXPECT_EQ(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(utf8ToUtf16(folder + "/*.txt").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // The handle is closed before data is read; the entry was already copied into data by
    // FindFirstFileW.
    FindClose(find);
    EXPECT_EQ(utf16ToUtf8(data.cFileName),
              "s\xE9"
              "cret.txt");
    std::u16string full(4096, u'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), 4096, full.data(), nullptr);
    EXPECT_EQ(utf16ToUtf8(full.substr(0, length)), file);
    std::u16string longer(4096, u'\0');
    // GetLongPathNameW copies the path unchanged and returns its length without the NUL. A path
    // that does not exist returns 0.
    EXPECT_EQ(GetLongPathNameW(wide.c_str(), longer.data(), 4096), wide.size());
    EXPECT_EQ(longer.substr(0, wide.size()), wide);
    EXPECT_EQ(GetLongPathNameW(utf8ToUtf16(folder + "/missing").c_str(), longer.data(), 4096), 0u);
}

TEST(KernelVersion, TrueVersionComesFromNtdllOnly) {
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = 276;
    EXPECT_EQ(RtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&info)), STATUS_SUCCESS);
    // The check requires major plus a tenth of minor to equal 10.0, as major 10 with minor 0
    // gives.
    EXPECT_EQ(info.dwMajorVersion + info.dwMinorVersion / 10.0, 10.0);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);

    // Without a compatibility manifest Windows 10 says 6.2 here.
    info = {};
    info.dwOSVersionInfoSize = sizeof info;
    // Here the structure size is sizeof info, the extended form, so GetVersionExW also fills
    // wProductType.
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 2u);
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);

    info.dwOSVersionInfoSize = 100;
    // A size of 100 is refused by both calls. GetVersionExW reports FALSE and RtlGetVersion
    // reports STATUS_INVALID_PARAMETER.
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)));
    EXPECT_EQ(RtlGetVersion(reinterpret_cast<OSVERSIONINFOW*>(&info)), STATUS_INVALID_PARAMETER);
}

}  // namespace
