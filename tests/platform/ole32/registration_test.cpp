// OLE initialisation, drop-target registration (one per window), the
// clipboard check and storage media.

#include <gtest/gtest.h>

#include <thread>

#include "platform/ole32/data_object.h"
#include "platform/ole32/ole32.h"
#include "tests/platform/ole32/test_objects.h"
#include "tests/platform/ole32/test_window.h"

namespace {

// OLE is initialised on the test thread before the window is made. TearDown revokes
// unconditionally, since revoking an unregistered window only returns an error.
class OleRegistration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        mWindow = testwindow::create();
    }
    void TearDown() override {
        RevokeDragDrop(mWindow);
        testwindow::destroy(mWindow);
        OleUninitialize();
    }

    HWND mWindow = nullptr;
    oletest::RecordingTarget mTarget;
};

TEST_F(OleRegistration, SecondRegistrationIsRefused) {
    ASSERT_EQ(RegisterDragDrop(mWindow, &mTarget), S_OK);
    // 2 = the target's own starting 1 plus the one registration adds.
    EXPECT_EQ(mTarget.references, 2u) << "OLE holds one reference while registered";
    EXPECT_EQ(platform::registeredDropTarget(mWindow), &mTarget);

    oletest::RecordingTarget other;
    // The refused registration takes no reference on the rejected target and leaves the first
    // target in place.
    EXPECT_EQ(RegisterDragDrop(mWindow, &other), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(other.references, 1u);
    EXPECT_EQ(platform::registeredDropTarget(mWindow), &mTarget);

    EXPECT_EQ(RevokeDragDrop(mWindow), S_OK);
    EXPECT_EQ(mTarget.references, 1u);
    // The first revoke already removed the entry, so a second revoke finds nothing.
    EXPECT_EQ(RevokeDragDrop(mWindow), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RegisterDragDrop(mWindow, &other), S_OK) << "free again after the revoke";
    EXPECT_EQ(RevokeDragDrop(mWindow), S_OK);
}

TEST_F(OleRegistration, BadArgumentsAreRefused) {
    EXPECT_EQ(RegisterDragDrop(mWindow, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(nullptr, &mTarget), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RevokeDragDrop(nullptr), DRAGDROP_E_INVALIDHWND);
    // Neither refused call took a reference on the target.
    EXPECT_EQ(mTarget.references, 1u);
}

TEST_F(OleRegistration, OleMustBeInitialisedOnTheCallingThread) {
    // The extra OleInitialize returns S_FALSE and is balanced by its own OleUninitialize, leaving
    // the fixture's initialisation for TearDown.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "already initialised by the fixture";
    OleUninitialize();
    HRESULT elsewhere = S_OK;
    // The new thread never called OleInitialize, so registering from it fails even though the test
    // thread is initialised; join orders the write before the check.
    std::thread([&] { elsewhere = RegisterDragDrop(mWindow, &mTarget); }).join();
    EXPECT_EQ(elsewhere, CO_E_NOTINITIALIZED);
    EXPECT_EQ(mTarget.references, 1u);
}

TEST_F(OleRegistration, ClipboardKnowsItsOwnDataObject) {
    IDataObject* data = platform::createTextDataObject(u"text");
    EXPECT_EQ(OleIsCurrentClipboard(data), S_FALSE);
    ASSERT_EQ(OleSetClipboard(data), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data), S_OK);
    EXPECT_EQ(OleFlushClipboard(), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data), S_FALSE);
    // OleFlushClipboard dropped the clipboard's reference, so the creator's reference is the last
    // one.
    EXPECT_EQ(data->lpVtbl->Release(data), 0u) << "the clipboard let go of its reference";
}

TEST(OleMedium, ReleaseStgMediumReleasesTheOwnerInsteadOfFreeing) {
    IDataObject* owner = platform::createDataObject();
    owner->lpVtbl->AddRef(owner);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 8);
    // With pUnkForRelease set, ReleaseStgMedium releases that owner rather than freeing hGlobal.
    // The AddRef above is the reference the medium gives up, which leaves the creator's own
    // reference for the final Release.
    STGMEDIUM medium{TYMED_HGLOBAL, {}, reinterpret_cast<IUnknown*>(owner)};
    medium.hGlobal = memory;
    ReleaseStgMedium(&medium);
    EXPECT_EQ(GlobalSize(memory), 8u) << "the owner frees it, not ReleaseStgMedium";
    EXPECT_EQ(owner->lpVtbl->Release(owner), 0u);
    // The block was never freed by ReleaseStgMedium, so the test frees it itself.
    GlobalFree(memory);
}

}  // namespace
