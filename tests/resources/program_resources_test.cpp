// The program's own file opened as a data file holds the resources built
// from resources/: one icon group of eight images, 16 to 256 pixels, and a
// manifest asking for version 6 of the common controls.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel32/kernel32.h"
#include "platform/resources.h"
#include "platform/user32/user32.h"

namespace {

// Passes an integer id where a name string is expected by holding the value in the pointer itself,
// as MAKEINTRESOURCE does on Windows.
LPCWSTR id(WORD value) { return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(value)); }

std::u16string ownPath() {
    std::u16string path(4096, u'\0');
    // A null module asks for the running program's path; the 4096-unit buffer is then cut to the
    // length the call returns.
    path.resize(GetModuleFileNameW(nullptr, path.data(), 4096));
    return path;
}

// The bytes of one resource, through the four calls the toolkit makes.
std::vector<BYTE> resourceBytes(HMODULE module, LPCWSTR name, WORD type) {
    HRSRC found = FindResourceW(module, name, id(type));
    // A missing resource gives an empty vector, which callers catch through their size or empty
    // checks.
    if (found == nullptr) return {};
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return std::vector<BYTE>(bytes, bytes + SizeofResource(module, found));
}

// Opens the program's own file as a data module before each test and frees it afterwards; freeing
// must succeed.
class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        mModule = LoadLibraryExW(ownPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(mModule, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(FreeLibrary(mModule)); }

    HMODULE mModule = nullptr;
};

TEST_F(ProgramResources, IconGroupListsEightImagesFrom16To256) {
    std::vector<ULONG_PTR> groups;
    // Appends each name's pointer value to the vector passed through param; returning TRUE lets
    // the enumeration go on.
    auto collect = [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        reinterpret_cast<std::vector<ULONG_PTR>*>(param)->push_back(reinterpret_cast<ULONG_PTR>(name));
        return TRUE;
    };
    ASSERT_TRUE(
        EnumResourceNamesW(mModule, id(platform::kResourceGroupIcon), collect, reinterpret_cast<LONG_PTR>(&groups)));
    ASSERT_EQ(groups, std::vector<ULONG_PTR>{1});

    const std::vector<BYTE> group = resourceBytes(mModule, id(1), platform::kResourceGroupIcon);
    // The group layout is a 6-byte header plus 14 bytes per entry, so 6 + 14 * 8 = 118 bytes; byte
    // 2 holds the type and byte 4 the count.
    ASSERT_EQ(group.size(), 6u + 14u * 8u);
    EXPECT_EQ(group[2], 1) << "icons, not cursors";
    EXPECT_EQ(group[4], 8);
    const int sizes[] = {16, 20, 24, 32, 40, 48, 64, 256};
    for (int i = 0; i < 8; ++i) {
        const BYTE* entry = &group[6 + 14 * i];
        // A width byte can only hold up to 255, so the 256-pixel entry stores 0.
        EXPECT_EQ(entry[0] == 0 ? 256 : entry[0], sizes[i]);
        WORD imageId;
        DWORD declaredSize;
        // Each entry keeps its image's byte size at offset 8 and its image id at offset 12.
        std::memcpy(&declaredSize, entry + 8, 4);
        std::memcpy(&imageId, entry + 12, 2);
        const std::vector<BYTE> image = resourceBytes(mModule, id(imageId), platform::kResourceIcon);
        ASSERT_EQ(image.size(), declaredSize) << "image " << i;
        if (sizes[i] == 256) {
            // The 256-pixel image is stored as PNG and is recognised by its eight-byte signature.
            EXPECT_EQ(std::memcmp(image.data(), "\x89PNG\r\n\x1A\n", 8), 0);
        } else {
            DWORD headerSize;
            LONG width, height;
            // The other images start with a 40-byte header that gives width and height; for 32 the
            // height is 64.
            std::memcpy(&headerSize, image.data(), 4);
            std::memcpy(&width, image.data() + 4, 4);
            std::memcpy(&height, image.data() + 8, 4);
            EXPECT_EQ(headerSize, 40u);
            EXPECT_EQ(width, sizes[i]);
            EXPECT_EQ(height, 2 * sizes[i]) << "colour and mask";
        }
    }
}

TEST_F(ProgramResources, ManifestAsksForCommonControls6) {
    const std::vector<BYTE> bytes = resourceBytes(mModule, id(1), platform::kResourceManifest);
    const std::string manifest(bytes.begin(), bytes.end());
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
}

// The "#1" and "#14" string forms find the same resource as the integer ids, and a null module
// stands for the program itself.
TEST_F(ProgramResources, NamesAndTypesAreMatchedAsOnWindows) {
    EXPECT_EQ(FindResourceW(mModule, u"#1", u"#14"), FindResourceW(mModule, id(1), id(14)));
    EXPECT_EQ(FindResourceW(nullptr, id(1), id(14)), FindResourceW(mModule, id(1), id(14))) << "null: the program";
    EXPECT_EQ(FindResourceW(mModule, id(99), id(14)), nullptr);
    // A missing name in a type that exists and a missing type set different last errors.
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(FindResourceW(mModule, id(1), id(2)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);

    // Whether the callback stops the walk or the type is missing, FALSE comes back; only the
    // missing type's last error is checked.
    auto stop = [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR) -> BOOL { return FALSE; };
    EXPECT_FALSE(EnumResourceNamesW(mModule, id(3), stop, 0));
    EXPECT_FALSE(EnumResourceNamesW(mModule, id(2), stop, 0));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

// The road of the frame icon: the group, the image that best fits a size,
// and an icon made from it, for a DIB image and for the PNG one.
class IconFromResources : public ProgramResources, public ::testing::WithParamInterface<int> {};

TEST_P(IconFromResources, BestImageBecomesAnIconOfThatSize) {
    const int size = GetParam();
    std::vector<BYTE> group = resourceBytes(mModule, id(1), platform::kResourceGroupIcon);
    ASSERT_FALSE(group.empty());
    // LookupIconIdFromDirectoryEx picks the id of the group image that best fits size by size.
    const int imageId = LookupIconIdFromDirectoryEx(group.data(), TRUE, size, size, LR_DEFAULTCOLOR);
    ASSERT_GT(imageId, 0);
    std::vector<BYTE> image = resourceBytes(mModule, id(static_cast<WORD>(imageId)), platform::kResourceIcon);
    // 0x00030000 is the icon format version; with zero desired sizes and no LR_DEFAULTSIZE, the
    // icon keeps the image's own size.
    HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0,
                                          LR_DEFAULTCOLOR);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ASSERT_GT(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    // GetIconInfo hands back bitmaps that the caller must delete, along with the icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

// 16, 32 and 48 take DIB images, and 256 takes the PNG one.
INSTANTIATE_TEST_SUITE_P(Sizes, IconFromResources, ::testing::Values(16, 32, 48, 256));

TEST(ProgramResourceModules, OnlyTheProgramsOwnFileOpensAsData) {
    // A file other than the program is refused with ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(LoadLibraryExW(u"/etc/hostname", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Any path to the same file will do.
    HMODULE viaLink = LoadLibraryExW(u"/proc/self/exe", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(viaLink, nullptr);
    EXPECT_NE(FindResourceW(viaLink, id(1), id(24)), nullptr);
    EXPECT_TRUE(FreeLibrary(viaLink));
    // After freeing, the handle finds nothing, and a second FreeLibrary fails.
    EXPECT_EQ(FindResourceW(viaLink, id(1), id(24)), nullptr) << "freed";
    EXPECT_FALSE(FreeLibrary(viaLink));

    HMODULE kernel = LoadLibraryA("kernel32");
    EXPECT_EQ(FindResourceW(kernel, id(1), id(24)), nullptr) << "system libraries carry none here";
}

}  // namespace
