// File drop: a window made a drop target gets the drag events, chooses the
// effect, and reads the dropped paths from a copy of the data object.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/modules.h"
#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/wTextCtrl.h"

namespace {

using namespace toolkit;
using platform::DragData;
using toolkit_test::frameWithPanel;
using toolkit_test::ToolkitTest;

// Fixture: a frame and panel with a multiline read-only text control registered as a drop target.
// mOver is the centre of that control, where the headless drags are aimed.
class DropTarget : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        mMade = frameWithPanel();
        mText = wTextCtrl::create(*mMade.panel, 1, "", 10, 10, 200, 100, ES_MULTILINE | ES_READONLY);
        // Registration has to succeed in SetUp. Every test here relies on the control receiving
        // the drag callbacks.
        EXPECT_EQ(mText->setDropTarget(true), S_OK);
        mOver = platform::headless::centerOf(mText->mHwnd);
    }

    toolkit_test::FrameAndPanel mMade;
    std::shared_ptr<wTextCtrl> mText;
    POINT mOver{};
};

TEST_F(DropTarget, TargetIsLaidOutAsACOMObject) {
    ASSERT_TRUE(mText->mDropTarget);
    wDropTarget& target = *mText->mDropTarget;
    // The target starts with a vtable pointer to its own table, so it can be passed as an
    // IDropTarget*. It also holds a pointer back to the control that owns it.
    EXPECT_EQ(target.lpVtbl, &target.vtbl);
    EXPECT_EQ(target.self, mText.get());
    auto* com = reinterpret_cast<IDropTarget*>(&target);
    // out is preset to a non-null value so the test can prove QueryInterface leaves it untouched.
    // It refuses even IID_IDropTarget.
    void* out = &target;
    EXPECT_EQ(com->lpVtbl->QueryInterface(com, IID_IDropTarget, &out), E_NOINTERFACE);
    EXPECT_EQ(out, &target) << "nothing written";
    const ULONG held = target.references;
    EXPECT_GE(held, 1u) << "the window's own reference";
    // AddRef and Release return the new count, one above and then back to the count held before
    // the call.
    EXPECT_EQ(com->lpVtbl->AddRef(com), held + 1);
    EXPECT_EQ(com->lpVtbl->Release(com), held);
}

TEST_F(DropTarget, CopyEffectFromDragEnterHoldsForTheWholeDrag) {
    std::vector<std::string> events;
    // DragEnter sees the data object and an effect that starts at DROPEFFECT_NONE. The effect it
    // sets is returned to the system.
    connect(*mText, wEventDragEnter, [&](wEvent& event) {
        auto& drag = static_cast<wDragDropEvent&>(event);
        events.push_back("enter");
        EXPECT_NE(drag.mDataObject, nullptr);
        EXPECT_TRUE(drag.mDataObject->isFiles());
        EXPECT_EQ(drag.mEffect, DROPEFFECT_NONE);
        drag.mEffect = DROPEFFECT_COPY;
    });
    connect(*mText, wEventDrop, [&](wEvent& event) {
        auto& drag = static_cast<wDragDropEvent&>(event);
        events.push_back("drop");
        EXPECT_EQ(drag.mEffect, DROPEFFECT_COPY) << "starts from the effect of the drag";
    });
    const DragData files{{"/tmp/a.png", "/tmp/b.txt"}, ""};
    EXPECT_EQ(platform::headless::dragEnter(files, mOver), DROPEFFECT_COPY);
    // With no DragOver handler, the effect chosen at DragEnter is answered for each move. Drop
    // starts from that same effect.
    EXPECT_EQ(platform::headless::dragOver(POINT{mOver.x + 5, mOver.y}), DROPEFFECT_COPY);
    EXPECT_EQ(platform::headless::drop(POINT{mOver.x + 5, mOver.y}), DROPEFFECT_COPY);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "drop"}));
}

// Without a DragEnter handler the effect stays NONE. The headless system, like the real one, then
// never delivers the drop to the handler.
TEST_F(DropTarget, WithoutADragEnterHandlerNothingIsAccepted) {
    int drops = 0;
    connect(*mText, wEventDrop, [&] { ++drops; });
    const DragData files{{"/tmp/a.png"}, ""};
    EXPECT_EQ(platform::headless::dragEnter(files, mOver), DROPEFFECT_NONE);
    EXPECT_EQ(platform::headless::dragOver(mOver), DROPEFFECT_NONE);
    EXPECT_EQ(platform::headless::drop(mOver), DROPEFFECT_NONE);
    EXPECT_EQ(drops, 0) << "the system does not drop on a target that accepts nothing";
}

TEST_F(DropTarget, DragOverAndLeaveHandlersDecideWhenTheyProcess) {
    connect(*mText, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    bool refuse = false;
    connect(*mText, wEventDragOver, [&](wEvent& event) {
        auto& drag = static_cast<wDragDropEvent&>(event);
        // DragOver gets no data object, only position and effect. A skipped handler leaves the
        // effect from DragEnter in place, while a processing handler that sets NONE refuses the
        // drag.
        EXPECT_EQ(drag.mDataObject, nullptr);
        if (refuse)
            drag.mEffect = DROPEFFECT_NONE;
        else
            drag.skip();  // not processed: the effect stays
    });
    int leaves = 0;
    connect(*mText, wEventDragLeave, [&] { ++leaves; });
    platform::headless::dragEnter(DragData{{"/tmp/a"}, ""}, mOver);
    EXPECT_EQ(platform::headless::dragOver(mOver), DROPEFFECT_COPY);
    refuse = true;
    EXPECT_EQ(platform::headless::dragOver(mOver), DROPEFFECT_NONE);
    platform::headless::dragLeave();
    EXPECT_EQ(leaves, 1);
}

TEST_F(DropTarget, ThreeDroppedPathsArriveInOrderFromTheCopy) {
    // Non-ASCII and emoji paths check that the text survives the round trip through the system's
    // wide strings, in order.
    const std::vector<std::string> paths = {"/tmp/first.png", "/tmp/Grüße/秘密.txt", "/tmp/emoji 😀/third"};
    std::unique_ptr<wDataObject> kept;
    connect(*mText, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    connect(*mText, wEventDrop, [&](wEvent& event) {
        const wDataObject& dropped = *static_cast<wDragDropEvent&>(event).mDataObject;
        // The object passed with the event is borrowed and must not be released. Its copy is
        // releasable and stays valid after the drop returns.
        EXPECT_FALSE(dropped.mReleasable) << "borrowed from the system";
        EXPECT_EQ(getFiles(dropped), paths);
        kept = std::make_unique<wDataObject>(dropped);
    });
    platform::headless::dragEnter(DragData{paths, ""}, mOver);
    EXPECT_EQ(platform::headless::drop(mOver), DROPEFFECT_COPY);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->mReleasable);
    EXPECT_TRUE(isFiles(*kept));
    EXPECT_EQ(kept->getFiles(), paths) << "the copy outlives the drop and holds full paths in order";
}

TEST_F(DropTarget, PathLongerThanTheBufferIsCut) {
    std::string longPath;
    while (longPath.size() < 70000) longPath += "/" + std::string(199, 'a');
    std::vector<std::string> files;
    connect(*mText, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    connect(*mText, wEventDrop,
            [&](wEvent& event) { files = static_cast<wDragDropEvent&>(event).mDataObject->getFiles(); });
    platform::headless::dragEnter(DragData{{"/tmp/short", longPath}, ""}, mOver);
    platform::headless::drop(mOver);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "/tmp/short");
    // Only the overlong path is cut, to its first 65535 characters. The short path before it
    // arrives whole.
    EXPECT_EQ(files[1], longPath.substr(0, 65535));
}

TEST_F(DropTarget, DroppedTextIsCopiedAsText) {
    std::unique_ptr<wDataObject> kept;
    connect(*mText, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    connect(*mText, wEventDrop, [&](wEvent& event) {
        const wDataObject& dropped = *static_cast<wDragDropEvent&>(event).mDataObject;
        // Text is not files: isFiles is false and the file list is empty, yet the copy still
        // succeeds and holds the text.
        EXPECT_FALSE(dropped.isFiles());
        EXPECT_TRUE(dropped.getFiles().empty());
        kept = std::make_unique<wDataObject>(dropped);
    });
    platform::headless::dragEnter(DragData{{}, "some text"}, mOver);
    platform::headless::drop(mOver);
    ASSERT_NE(kept, nullptr);
    FORMATETC format{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(kept->mObj->lpVtbl->GetData(kept->mObj, &format, &medium), S_OK);
    // GlobalLock gives the block's start, read as a null-terminated UTF-16 string. The lock is
    // undone before the medium is released.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(medium.hGlobal))), u"some text");
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
}

// A data object that offers nothing at all.
struct EmptyData : IDataObject {
    static HRESULT STDMETHODCALLTYPE query(IDataObject*, REFIID, void**) { return E_NOINTERFACE; }
    // AddRef and Release both report 1 and free nothing, because the object lives on the stack of
    // the test that makes it.
    static ULONG STDMETHODCALLTYPE count(IDataObject*) { return 1; }
    static HRESULT STDMETHODCALLTYPE getData(IDataObject*, FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }
    static HRESULT STDMETHODCALLTYPE queryGetData(IDataObject*, FORMATETC*) { return DV_E_FORMATETC; }
    static HRESULT STDMETHODCALLTYPE canonical(IDataObject*, FORMATETC*, FORMATETC*) { return E_NOTIMPL; }
    static HRESULT STDMETHODCALLTYPE setData(IDataObject*, FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }
    static HRESULT STDMETHODCALLTYPE enumFormats(IDataObject*, DWORD, IEnumFORMATETC**) { return E_NOTIMPL; }
    static HRESULT STDMETHODCALLTYPE advise(IDataObject*, FORMATETC*, DWORD, IAdviseSink*, DWORD*) {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    static HRESULT STDMETHODCALLTYPE unadvise(IDataObject*, DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
    static HRESULT STDMETHODCALLTYPE enumAdvise(IDataObject*, IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }
    // The entries follow IDataObjectVtbl order: the three IUnknown slots, then GetData and
    // GetDataHere (both refusing), QueryGetData, GetCanonicalFormatEtc, SetData, EnumFormatEtc and
    // the three advise slots.
    static constexpr IDataObjectVtbl table{query,     count,   count,       getData, getData,  queryGetData,
                                           canonical, setData, enumFormats, advise,  unadvise, enumAdvise};
    EmptyData() { lpVtbl = &table; }
};

TEST_F(DropTarget, DataWithNeitherTextFilesNorBitmapCannotBeCopied) {
    EmptyData empty;
    // Wrapping an object and asking isFiles or getFiles works even when it offers nothing. Only
    // copying it fails.
    const wDataObject borrowed(&empty, false);
    EXPECT_FALSE(borrowed.isFiles());
    EXPECT_TRUE(borrowed.getFiles().empty());
    try {
        wDataObject copy(borrowed);
        // Reached only if the copy constructor did not throw.
        FAIL();
    } catch (const wDataObjectError& error) {
        EXPECT_STREQ(error.what(), "wDataObject creation failed");
        EXPECT_EQ(error.typeName(), "wDataObjectError");
    }
}

// The handler changes the effect and then throws. Drop still answers the effect held before the
// handler ran, and the error shows in a box as its text followed by the type name in brackets.
TEST_F(DropTarget, FailingDropHandlerShowsTheBoxAndKeepsTheEffect) {
    connect(*mText, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    connect(*mText, wEventDrop, [](wEvent& event) -> void {
        static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_MOVE;
        throw wDataObjectError();
    });
    platform::headless::dragEnter(DragData{{"/tmp/x"}, ""}, mOver);
    EXPECT_EQ(platform::headless::drop(mOver), DROPEFFECT_COPY);
    ASSERT_EQ(backend().messageBoxes().size(), 1u);
    EXPECT_EQ(backend().messageBoxes()[0].text, u"wDataObject creation failed [wDataObjectError]");
}

TEST_F(DropTarget, DisablingOrDestroyingRevokesTheRegistration) {
    connect(*mText, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    EXPECT_EQ(mText->setDropTarget(false), S_OK);
    EXPECT_FALSE(mText->mDropTarget);
    EXPECT_EQ(platform::headless::dragEnter(DragData{{"/tmp/x"}, ""}, mOver), DROPEFFECT_NONE);
    // Each headless dragEnter is closed with dragLeave before the next one starts.
    platform::headless::dragLeave();

    EXPECT_EQ(mText->setDropTarget(true), S_OK);
    // Enabling twice in a row succeeds, and the drag after it is accepted, so the second call
    // replaces the first registration.
    EXPECT_EQ(mText->setDropTarget(true), S_OK) << "enabling again replaces the target";
    EXPECT_EQ(platform::headless::dragEnter(DragData{{"/tmp/x"}, ""}, mOver), DROPEFFECT_COPY);
    platform::headless::dragLeave();

    const HWND handle = mText->mHwnd;
    mText->destroy();
    // After destroy the handle no longer names a window, so a second revoke fails with
    // DRAGDROP_E_INVALIDHWND.
    EXPECT_EQ(RevokeDragDrop(handle), DRAGDROP_E_INVALIDHWND);
}

// The system still holds the target after Drop returns (it releases it
// then): the object must outlive the window its handler destroyed.
TEST_F(DropTarget, DropHandlerMayDestroyTheTargetWindow) {
    std::weak_ptr<wTextCtrl> watched = mText;
    connect(*mText, wEventDragEnter,
            [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
    connect(*mText, wEventDrop, [](wEvent& event) { event.mWindow->destroy(); });
    platform::headless::dragEnter(DragData{{"/tmp/x"}, ""}, mOver);
    // After the reset only the toolkit holds the control. The handler's destroy would free it
    // while the system still calls into its target.
    mText.reset();
    // The drop still answers COPY after the handler destroyed the window, and the control is freed
    // by the time drop returns.
    EXPECT_EQ(platform::headless::drop(mOver), DROPEFFECT_COPY);
    EXPECT_TRUE(watched.expired());
}

// Where the shell has no file data object (wine 8 lacks shell32's ordinal
// 740), the copy goes into the toolkit's own data object.
class DropWithoutShellObject : public DropTarget {
protected:
    void SetUp() override {
        DropTarget::SetUp();
        // The ordinal is withheld only after the base SetUp, so the drop target is already
        // registered with the shell intact.
        platform::withholdOrdinal("shell32.dll", kShellCreateFileDataObjectOrdinal);
    }
    void TearDown() override {
        // The shell is restored before the base TearDown, so later tests and the teardown itself
        // see the full shell again.
        platform::restoreWithheld();
        DropTarget::TearDown();
    }

    // A copy of what is dropped, kept past the drop.
    std::unique_ptr<wDataObject> copyOfDrop(const DragData& dragged) {
        std::unique_ptr<wDataObject> kept;
        connect(*mText, wEventDragEnter,
                [](wEvent& event) { static_cast<wDragDropEvent&>(event).mEffect = DROPEFFECT_COPY; });
        connect(*mText, wEventDrop, [&](wEvent& event) {
            // The copy is made inside the drop handler, while the borrowed object is still valid.
            // A failed copy would show an error box, which the check below rules out.
            kept = std::make_unique<wDataObject>(*static_cast<wDragDropEvent&>(event).mDataObject);
        });
        platform::headless::dragEnter(dragged, mOver);
        EXPECT_EQ(platform::headless::drop(mOver), DROPEFFECT_COPY);
        EXPECT_EQ(backend().messageBoxes().size(), 0u) << "no error box";
        return kept;
    }
};

std::u16string textIn(HGLOBAL memory) {
    // The text is copied out before unlocking, so callers may release the medium right after.
    std::u16string text(static_cast<const char16_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    return text;
}

TEST_F(DropWithoutShellObject, DroppedPathsAreCopiedInOrder) {
    const std::vector<std::string> paths = {"/tmp/first.png", "/tmp/Grüße/秘密.txt", "/tmp/emoji 😀/third"};
    const std::unique_ptr<wDataObject> kept = copyOfDrop(DragData{paths, ""});
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->isFiles());
    EXPECT_EQ(kept->getFiles(), paths);

    platform::restoreWithheld();
    // Copying again once the ordinal is back goes through the shell's own object. Its different
    // vtable shows the toolkit object was used only while the ordinal was missing.
    const wDataObject byTheShell(*kept);
    EXPECT_NE(byTheShell.mObj->lpVtbl, kept->mObj->lpVtbl)
        << "the fallback was used only while the ordinal was missing";
    EXPECT_EQ(byTheShell.getFiles(), paths);
}

TEST_F(DropWithoutShellObject, DroppedTextIsCopiedAsWideAndAnsiText) {
    const std::unique_ptr<wDataObject> kept = copyOfDrop(DragData{{}, "some text"});
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->isFiles());
    // One dropped wide string yields both CF_UNICODETEXT and CF_TEXT in the toolkit's own object.
    IDataObject* data = kept->mObj;
    FORMATETC wide{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    ASSERT_EQ(data->lpVtbl->GetData(data, &wide, &medium), S_OK);
    EXPECT_EQ(textIn(medium.hGlobal), u"some text");
    ReleaseStgMedium(&medium);
    FORMATETC ansi{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    ASSERT_EQ(data->lpVtbl->GetData(data, &ansi, &medium), S_OK);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(medium.hGlobal)), "some text");
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
}

// Each GetData hands out a medium of its own (the caller releases it);
// SetData replaces a format; the rest of the interface declines.
TEST_F(DropWithoutShellObject, OwnObjectHandsOutCopiesAndCountsReferences) {
    const std::unique_ptr<wDataObject> kept = copyOfDrop(DragData{{}, "first"});
    ASSERT_NE(kept, nullptr);
    IDataObject* data = kept->mObj;
    void* same = nullptr;
    ASSERT_EQ(data->lpVtbl->QueryInterface(data, IID_IDataObject, &same), S_OK);
    EXPECT_EQ(same, data);
    // The copy holds one reference of its own. Releasing the one added by QueryInterface returns
    // to 1 and leaves the object alive.
    EXPECT_EQ(data->lpVtbl->Release(data), 1u) << "the reference QueryInterface added";

    FORMATETC wide{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM one{}, two{};
    ASSERT_EQ(data->lpVtbl->GetData(data, &wide, &one), S_OK);
    ASSERT_EQ(data->lpVtbl->GetData(data, &wide, &two), S_OK);
    // Every GetData allocates a fresh block. Releasing one medium leaves the other readable.
    EXPECT_NE(one.hGlobal, two.hGlobal);
    ReleaseStgMedium(&one);
    EXPECT_EQ(textIn(two.hGlobal), u"first");
    ReleaseStgMedium(&two);

    const char16_t replaced[] = u"second";
    // The size includes the terminator: seven UTF-16 units, 14 bytes.
    HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, sizeof replaced);
    std::memcpy(GlobalLock(mine), replaced, sizeof replaced);
    GlobalUnlock(mine);
    STGMEDIUM given{};
    given.tymed = TYMED_HGLOBAL;
    given.hGlobal = mine;
    // With fRelease FALSE the object copies the block, so the caller's memory stays intact and the
    // caller still frees it.
    ASSERT_EQ(data->lpVtbl->SetData(data, &wide, &given, FALSE), S_OK);
    EXPECT_EQ(textIn(mine), u"second") << "still the caller's";
    ReleaseStgMedium(&given);
    ASSERT_EQ(data->lpVtbl->GetData(data, &wide, &one), S_OK);
    EXPECT_EQ(textIn(one.hGlobal), u"second");
    ReleaseStgMedium(&one);

    FORMATETC bitmap{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
    EXPECT_EQ(data->lpVtbl->QueryGetData(data, &bitmap), DV_E_FORMATETC);
    STGMEDIUM picture{};
    picture.tymed = TYMED_GDI;
    picture.hBitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    // With fRelease TRUE the object takes the bitmap. QueryGetData then succeeds, and GetData
    // hands out a different bitmap handle each time.
    ASSERT_EQ(data->lpVtbl->SetData(data, &bitmap, &picture, TRUE), S_OK);
    EXPECT_EQ(data->lpVtbl->QueryGetData(data, &bitmap), S_OK);
    ASSERT_EQ(data->lpVtbl->GetData(data, &bitmap, &one), S_OK);
    EXPECT_NE(one.hBitmap, picture.hBitmap);
    EXPECT_EQ(GetObjectType(one.hBitmap), static_cast<DWORD>(OBJ_BITMAP));
    ReleaseStgMedium(&one);

    EXPECT_EQ(data->lpVtbl->DAdvise(data, &wide, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->lpVtbl->GetDataHere(data, &wide, &one), E_NOTIMPL);
}

}  // namespace
