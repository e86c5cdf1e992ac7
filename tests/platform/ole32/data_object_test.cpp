// The layer's file data object: its answers to GetData, QueryGetData,
// SetData and EnumFormatEtc.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel32/kernel32.h"
#include "platform/ole32/data_object.h"
#include "platform/ole32/ole32.h"
#include "platform/shell32/shell32.h"

namespace {

// Each test gets a fresh file data object over two paths. TearDown expects Release to return 0, so
// a test must give back every medium and reference it took before it ends.
class DataObjectTest : public ::testing::Test {
protected:
    void SetUp() override { mData = platform::createFileDataObject({u"/a", u"/b"}); }
    void TearDown() override { EXPECT_EQ(mData->lpVtbl->Release(mData), 0u); }

    // Builds the FORMATETC the tests ask with: content aspect, index -1 and an HGLOBAL medium
    // unless another tymed is passed.
    static FORMATETC format(CLIPFORMAT cf, DWORD tymed = TYMED_HGLOBAL) {
        return FORMATETC{cf, nullptr, DVASPECT_CONTENT, -1, tymed};
    }

    IDataObject* mData = nullptr;
};

TEST_F(DataObjectTest, EachGetDataHandsOutItsOwnCopy) {
    FORMATETC hdrop = format(CF_HDROP);
    STGMEDIUM first{}, second{};
    ASSERT_EQ(mData->lpVtbl->GetData(mData, &hdrop, &first), S_OK);
    ASSERT_EQ(mData->lpVtbl->GetData(mData, &hdrop, &second), S_OK);
    EXPECT_EQ(first.tymed, TYMED_HGLOBAL);
    EXPECT_EQ(first.pUnkForRelease, nullptr);
    // Each GetData returns a separate handle, so the caller owns and frees each copy without
    // affecting the other.
    EXPECT_NE(first.hGlobal, second.hGlobal);
    ReleaseStgMedium(&first);
    // ReleaseStgMedium sets tymed to TYMED_NULL, which is why the second release of `first` is
    // expected to do nothing.
    EXPECT_EQ(first.tymed, TYMED_NULL);
    ReleaseStgMedium(&first);  // an emptied medium is harmless
    // The second copy still lists both paths after the first copy was freed; index 0xFFFFFFFF asks
    // DragQueryFileW for the count.
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(second.hGlobal), 0xFFFFFFFF, nullptr, 0), 2u);
    ReleaseStgMedium(&second);
}

TEST_F(DataObjectTest, RefusesWhatItDoesNotHold) {
    FORMATETC text = format(CF_UNICODETEXT);
    FORMATETC stream = format(CF_HDROP, TYMED_ISTREAM);
    FORMATETC hdrop = format(CF_HDROP);
    // An unknown format gives DV_E_FORMATETC, while a known format on a medium that is not offered
    // gives DV_E_TYMED.
    EXPECT_EQ(mData->lpVtbl->QueryGetData(mData, &text), DV_E_FORMATETC);
    EXPECT_EQ(mData->lpVtbl->QueryGetData(mData, &stream), DV_E_TYMED);
    EXPECT_EQ(mData->lpVtbl->QueryGetData(mData, &hdrop), S_OK);
    STGMEDIUM medium{};
    EXPECT_EQ(mData->lpVtbl->GetData(mData, &text, &medium), DV_E_FORMATETC);
    // Seeded with a non-null value so the test can see that a failed QueryInterface clears the out
    // pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(mData->lpVtbl->QueryInterface(mData, IID_IDropTarget, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
}

TEST_F(DataObjectTest, SetDataAddsTextAsTheCopyingConstructorDoes) {
    // The u16string constructor stops at the first nul, so text holds five units; GMEM_ZEROINIT
    // supplies the terminator in the sixth allocated unit.
    const std::u16string text = u"héllo\0";
    HGLOBAL memory = GlobalAlloc(GMEM_ZEROINIT, (text.size() + 1) * 2);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() * 2);
    GlobalUnlock(memory);
    FORMATETC unicode = format(CF_UNICODETEXT);
    STGMEDIUM medium{TYMED_HGLOBAL, {}, nullptr};
    medium.hGlobal = memory;
    // With fRelease TRUE the object takes the medium. GlobalSize 0 afterwards shows it kept its
    // own copy of the text and freed the caller's block at once.
    ASSERT_EQ(mData->lpVtbl->SetData(mData, &unicode, &medium, TRUE), S_OK);
    EXPECT_EQ(GlobalSize(memory), 0u) << "released with the medium";

    STGMEDIUM out{};
    ASSERT_EQ(mData->lpVtbl->GetData(mData, &unicode, &out), S_OK);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(out.hGlobal))), u"héllo");
    GlobalUnlock(out.hGlobal);
    ReleaseStgMedium(&out);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(mData->lpVtbl->EnumFormatEtc(mData, DATADIR_GET, &formats), S_OK);
    FORMATETC listed[4];
    ULONG fetched = 0;
    // Asking for four formats when only two exist returns S_FALSE with fetched set to 2. HDROP
    // comes first from construction, then the text added by SetData.
    EXPECT_EQ(formats->lpVtbl->Next(formats, 4, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(listed[0].cfFormat, CF_HDROP);
    EXPECT_EQ(listed[1].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(formats->lpVtbl->Release(formats), 0u);
}

}  // namespace
