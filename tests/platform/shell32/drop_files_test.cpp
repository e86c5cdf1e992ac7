// The dropped-file list: DROPFILES blocks in global memory, DragQueryFileW,
// and the shell's file data object (ordinal 740) built from item id lists.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ole32/data_object.h"
#include "platform/kernel32/kernel32.h"
#include "platform/ole32/ole32.h"
#include "platform/shell32/shell32.h"
#include "runtime/utf16.h"
#include "tests/platform/ole32/test_objects.h"

namespace {

using stegdrop::utf16ToUtf8;
using stegdrop::utf8ToUtf16;

using FileDataObjectCreator = HRESULT(WINAPI*)(PCIDLIST_ABSOLUTE, UINT, PCUITEMID_CHILD_ARRAY, IDataObject*,
                                               IDataObject**);

// The toolkit's road from paths to a shell data object: the desktop's list,
// a full path and an item list per path, the creator found by ordinal.
IDataObject* shellDataObject(const std::vector<std::string>& paths) {
    // The creator is looked up only by ordinal. The ULONG_PTR cast puts the number into the name
    // pointer, the form GetProcAddress takes for ordinals.
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    auto create = reinterpret_cast<FileDataObjectCreator>(
        reinterpret_cast<void*>(GetProcAddress(shell, reinterpret_cast<LPCSTR>(ULONG_PTR{740}))));
    EXPECT_NE(create, nullptr);
    // The desktop's list is the parent passed to the creator. GetFullPathNameW resolves each path
    // against the current directory before ILCreateFromPathW, which refuses relative paths.
    PIDLIST_ABSOLUTE desktop = nullptr;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop), S_OK);
    std::vector<PCUITEMID_CHILD> items;
    std::u16string full(65536, u'\0');
    for (const std::string& path : paths) {
        EXPECT_GT(GetFullPathNameW(utf8ToUtf16(path).c_str(), 65536, full.data(), nullptr), 0u);
        items.push_back(ILCreateFromPathW(full.c_str()));
        EXPECT_NE(items.back(), nullptr);
    }
    IDataObject* data = nullptr;
    // The item lists and the desktop list are freed right after this call, yet the paths are read
    // from the object later, so the object must keep its own copy of them.
    EXPECT_EQ(create(desktop, static_cast<UINT>(items.size()), items.data(), nullptr, &data), S_OK);
    for (PCUITEMID_CHILD item : items) ILFree(const_cast<ITEMIDLIST*>(item));
    CoTaskMemFree(desktop);
    FreeLibrary(shell);
    return data;
}

TEST(OleDropFiles, NonAsciiPathsSurviveTheShellDataObjectInOrder) {
    const std::vector<std::string> paths = {
        "/tmp/Grüße/bild.png", "/tmp/файл с пробелом.txt", "/tmp/日本語/秘密.bin",
        "/tmp/emoji 😀/x",  // a code point beyond the BMP: a surrogate pair
    };
    // The paths span several scripts, and filesOf converts the UTF-16 list back to UTF-8, so both
    // encoding and order must survive the round trip.
    IDataObject* data = shellDataObject(paths);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(oletest::filesOf(data), paths);
    // Release returns 0: the creator's reference was the only one.
    EXPECT_EQ(data->lpVtbl->Release(data), 0u);
}

TEST(OleDropFiles, RelativePathsComeBackFull) {
    std::u16string cwd(4096, u'\0');
    // Resized to the returned length, which leaves out the terminating nul, so the path can be
    // concatenated below.
    cwd.resize(GetFullPathNameW(u".", 4096, cwd.data(), nullptr));
    IDataObject* data = shellDataObject({"a/../b.png", "./c.txt"});
    // "a/../b.png" collapses to cwd + "/b.png", and "./c.txt" to cwd + "/c.txt".
    EXPECT_EQ(oletest::filesOf(data),
              (std::vector<std::string>{utf16ToUtf8(cwd) + "/b.png", utf16ToUtf8(cwd) + "/c.txt"}));
    data->lpVtbl->Release(data);
}

// Each step adds 200 units, '/' plus 199 copies of 'ä'; after 350 steps the size is exactly 70000
// and the loop stops.
TEST(OleDropFiles, PathLongerThanTheBufferIsCut) {
    // 70000 units in components of 200, beyond the toolkit's 65536 buffer.
    std::u16string path;
    while (path.size() < 70000) path += u"/" + std::u16string(199, u'ä');
    HGLOBAL drop = platform::createDropFiles({u"/short", path});
    std::u16string buffer(65536, u'x');
    // Without a buffer the result is the full length, 70000, not counting a nul.
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(drop), 1, nullptr, 0), path.size());
    // A 65536-unit buffer takes 65535 units plus a nul at index 65535, and the result is the count
    // of units copied.
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(drop), 1, buffer.data(), 65536), 65535u);
    EXPECT_EQ(buffer[65535], u'\0');
    EXPECT_EQ(buffer.substr(0, 65535), path.substr(0, 65535));
    EXPECT_EQ(GlobalFree(drop), nullptr);
}

struct QueryCase {
    const char* name;
    UINT index;
    bool withBuffer;
    UINT bufferUnits;
    UINT expected;
    const char16_t* expectedText;  // what the buffer holds afterwards, or null
};

class DragQueryFile : public ::testing::TestWithParam<QueryCase> {};

// Each case gets a fresh block over two paths of 12 and 9 units, and a buffer of 16 '#' units so
// that untouched units stay visible.
TEST_P(DragQueryFile, AnswersAsWindowsDoes) {
    const QueryCase& c = GetParam();
    HGLOBAL drop = platform::createDropFiles({u"/a/first.png", u"/b/second"});
    std::u16string buffer(16, u'#');
    const UINT result =
        DragQueryFileW(static_cast<HDROP>(drop), c.index, c.withBuffer ? buffer.data() : nullptr, c.bufferUnits);
    EXPECT_EQ(result, c.expected);
    if (c.expectedText != nullptr) {
        EXPECT_EQ(std::u16string(buffer.c_str()), c.expectedText);
    }
    GlobalFree(drop);
}

// Worked case "ExactFitNeedsRoomForNul": "/b/second" is 9 units, but with 9 units of room only 8
// are copied and the ninth holds the nul, so the result is 8. With 0 units or an index past the
// end nothing is written.
INSTANTIATE_TEST_SUITE_P(Cases, DragQueryFile,
                         ::testing::Values(QueryCase{"Count", 0xFFFFFFFF, false, 0, 2, nullptr},
                                           QueryCase{"CountIgnoresBuffer", 0xFFFFFFFF, true, 16, 2, nullptr},
                                           QueryCase{"LengthWithoutBuffer", 0, false, 0, 12, nullptr},
                                           QueryCase{"WholePath", 1, true, 16, 9, u"/b/second"},
                                           QueryCase{"ExactFitNeedsRoomForNul", 1, true, 9, 8, u"/b/secon"},
                                           QueryCase{"OneUnitHoldsOnlyNul", 1, true, 1, 0, u""},
                                           QueryCase{"ZeroUnitsTouchNothing", 1, true, 0, 0, u"################"},
                                           QueryCase{"IndexPastEnd", 2, true, 16, 0, u"################"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Blocks that lie: the reader never goes past the block's end.
TEST(OleDropFiles, MalformedBlocksAreReadWithinTheirBounds) {
    // Builds a block whose header points at `offset`. The body is copied as wide units without any
    // added terminator, so the block may lie about where its paths are or where they end.
    auto block = [](DWORD offset, std::u16string body) {
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(DROPFILES) + body.size() * 2);
        auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
        const DROPFILES header{offset, {0, 0}, FALSE, TRUE};
        std::memcpy(bytes, &header, sizeof header);
        std::memcpy(bytes + sizeof header, body.data(), body.size() * 2);
        GlobalUnlock(memory);
        return static_cast<HDROP>(memory);
    };
    // Offset 100000 lies far beyond a block of header plus 4 bytes, so no file is counted.
    HDROP pastEnd = block(100000, u"/x");
    EXPECT_EQ(DragQueryFileW(pastEnd, 0xFFFFFFFF, nullptr, 0), 0u);
    // Nine units "/one\0/two" with no final nul: two files are still found, and the second stops
    // at the block's end with length 4.
    HDROP unterminated = block(sizeof(DROPFILES), std::u16string(u"/one\0/two", 9));
    EXPECT_EQ(DragQueryFileW(unterminated, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(unterminated, 1, nullptr, 0), 4u);
    DragFinish(pastEnd);
    DragFinish(unterminated);
    // DragFinish freed the block; asking the freed handle for a count gives 0 instead of reading
    // it.
    EXPECT_EQ(DragQueryFileW(unterminated, 0xFFFFFFFF, nullptr, 0), 0u) << "freed handle";
}

// fWide FALSE selects single-byte paths. `sizeof body` includes the literal's own nul, which ends
// the list with a double nul; GHND zero-initialises the moveable block.
TEST(OleDropFiles, AnsiBlocksAreReadToo) {
    const char body[] = "/ansi/one\0/ansi/two\0";
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof body);
    auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
    const DROPFILES header{sizeof(DROPFILES), {0, 0}, FALSE, FALSE};
    std::memcpy(bytes, &header, sizeof header);
    std::memcpy(bytes + sizeof header, body, sizeof body);
    GlobalUnlock(memory);
    WCHAR buffer[32];
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(memory), 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(memory), 1, buffer, 32), 9u);
    EXPECT_EQ(std::u16string(buffer), u"/ansi/two");
    GlobalFree(memory);
}

TEST(OleDropFiles, StandardFormatEnumeratorWalksSkipsAndClones) {
    const FORMATETC formats[] = {{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                                 {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                                 {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
    IEnumFORMATETC* enumerator = nullptr;
    ASSERT_EQ(SHCreateStdEnumFmtEtc(3, formats, &enumerator), S_OK);
    FORMATETC one{};
    // A null fetched pointer is accepted when one element is asked for; asking for two with it
    // gives E_INVALIDARG below.
    EXPECT_EQ(enumerator->lpVtbl->Next(enumerator, 1, &one, nullptr), S_OK);
    EXPECT_EQ(one.cfFormat, CF_HDROP);
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(enumerator->lpVtbl->Clone(enumerator, &clone), S_OK);
    // From position 1 of 3, Skip(5) can move only 2, so it returns S_FALSE and the next Next finds
    // nothing; the clone, taken at position 1, is unaffected.
    EXPECT_EQ(enumerator->lpVtbl->Skip(enumerator, 5), S_FALSE);
    EXPECT_EQ(enumerator->lpVtbl->Next(enumerator, 1, &one, nullptr), S_FALSE);
    EXPECT_EQ(clone->lpVtbl->Next(clone, 1, &one, nullptr), S_OK);
    EXPECT_EQ(one.cfFormat, CF_UNICODETEXT) << "the clone keeps the position";
    EXPECT_EQ(enumerator->lpVtbl->Reset(enumerator), S_OK);
    EXPECT_EQ(enumerator->lpVtbl->Next(enumerator, 2, &one, nullptr), E_INVALIDARG);
    clone->lpVtbl->Release(clone);
    enumerator->lpVtbl->Release(enumerator);
}

TEST(OleDropFiles, EmptyShellDataObjectOffersNothing) {
    IDataObject* data = nullptr;
    // With no items the creator still succeeds, but the object holds no file list to offer.
    ASSERT_EQ(SHCreateFileDataObject(nullptr, 0, nullptr, nullptr, &data), S_OK);
    FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->lpVtbl->QueryGetData(data, &hdrop), DV_E_FORMATETC);
    data->lpVtbl->Release(data);
    EXPECT_EQ(ILCreateFromPathW(u"relative/path"), nullptr);
    EXPECT_EQ(ILCreateFromPathW(u""), nullptr);
}

}  // namespace
