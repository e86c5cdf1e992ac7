/*
 * Checks the path splitters and joiners against a table. Only '/' separates components, so a
 * backslash stays part of a name. The extension starts at the last dot of the last component that
 * is neither its first character, nor its last, nor directly followed by another dot: "a.png."
 * gives ".png." and "a..png" gives ".png" with stem "a.". The folder is everything before the last
 * '/', which is empty for "/x.png".
 */
#include "runtime/paths.h"

#include <gtest/gtest.h>

namespace stegdrop {
namespace {

struct PathCase {
    const char* path;
    const char* last;
    const char* folder;
    const char* extension;
    const char* stem;
    friend std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.path; }
};

class PathSplit : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathSplit, SplitsIntoFolderNameAndExtension) {
    const PathCase& c = GetParam();
    EXPECT_EQ(lastComponent(c.path), c.last);
    EXPECT_EQ(folderOf(c.path), c.folder);
    EXPECT_EQ(extensionOf(c.path), c.extension);
    EXPECT_EQ(stemOf(c.path), c.stem);
}

// Each case is printed by its path alone, through the PathCase stream operator.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathSplit,
    ::testing::Values(PathCase{"/d/photo.png", "photo.png", "/d", ".png", "photo"},
                      // "\\" is part of a name here, never a separator.
                      PathCase{"C:\\img\\Photo.PNG", "C:\\img\\Photo.PNG", "", ".PNG", "C:\\img\\Photo"},
                      PathCase{"a\\b/c.txt", "c.txt", "a\\b", ".txt", "c"},
                      PathCase{"/d/..\\evil.png", "..\\evil.png", "/d", ".png", "..\\evil"},
                      PathCase{"/x.png", "x.png", "", ".png", "x"}, PathCase{"x.png", "x.png", "", ".png", "x"},
                      PathCase{"/d/photo.png.bak", "photo.png.bak", "/d", ".bak", "photo.png"},
                      PathCase{"/d/photo", "photo", "/d", "", "photo"},
                      // A leading dot does not start an extension.
                      PathCase{"/d/.png", ".png", "/d", "", ".png"},
                      // A dot at the very end, or followed by another dot, is passed over.
                      PathCase{"/d/photo.", "photo.", "/d", "", "photo."},
                      PathCase{"/d/a.png.", "a.png.", "/d", ".png.", "a"},
                      PathCase{"/d/a..png", "a..png", "/d", ".png", "a."}, PathCase{"/d/a..", "a..", "/d", "", "a.."},
                      // Dots in folder names never count.
                      PathCase{"/d.png/readme", "readme", "/d.png", "", "readme"}, PathCase{"/d/", "", "/d", "", ""}));

// One '/' is added unless the folder already ends in one, so an empty folder gives "/out-x.png".
TEST(JoinPath, PutsOneSeparatorBetweenFolderAndName) {
    EXPECT_EQ(joinPath("/d", "out-x.png"), "/d/out-x.png");
    EXPECT_EQ(joinPath("/d/", "out-x.png"), "/d/out-x.png");
    EXPECT_EQ(joinPath("", "out-x.png"), "/out-x.png");
}

// The last component is replaced, so a bare name gives a bare name, with no leading '/' as
// joinPath adds for an empty folder.
TEST(SiblingPath, StaysInTheFolderOfThePath) {
    EXPECT_EQ(siblingPath("/d/photo.png", "out-photo.png"), "/d/out-photo.png");
    EXPECT_EQ(siblingPath("/x.png", "out-x.png"), "/out-x.png");
    EXPECT_EQ(siblingPath("x.png", "out-x.png"), "out-x.png");
    EXPECT_EQ(siblingPath("/d/a\\b.png", "out-a\\b.png"), "/d/out-a\\b.png");
}

}  // namespace
}  // namespace stegdrop
