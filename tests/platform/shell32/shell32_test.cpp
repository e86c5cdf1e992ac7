// shell32 and shlwapi entry points: opening a target (recorded), the
// notification area, memory streams and the creator at ordinal 740.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/driver.h"
#include "platform/kernel32/kernel32.h"
#include "platform/modules.h"
#include "platform/shell32/shell32.h"

namespace {

TEST(ShellExecute, OpenIsRecordedWithItsArguments) {
    platform::headless::backend();  // opens nothing on the desktop
    // The recording is cleared so only this test's calls are counted.
    platform::clearShellExecutions();
    HINSTANCE result = ShellExecuteW(nullptr, u"open", u"https://example.org/ü", nullptr, nullptr, 5);
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(result), 32u) << "values above 32 mean success";
    // The call with an empty file fails and is not recorded, which is why exactly one call is
    // listed.
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, u"open", u"", nullptr, nullptr, 5)), 32u);
    const auto calls = platform::shellExecutions();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, "https://example.org/ü");
    EXPECT_EQ(calls[0].showCommand, 5);
}

TEST(ShellExecute, TheDisplayBackendOpensAndDecidesTheResult) {
    auto& backend = platform::headless::backend();
    // Reset at the start and at the end, so openedTargets holds only this test's calls and the
    // false answer set below does not carry into later tests.
    backend.reset();
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, u"open", u"https://a", nullptr, nullptr, 5)), 32u);
    // A null verb is handled like "open".
    EXPECT_GT(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, nullptr, u"/tmp/b.txt", nullptr, nullptr, 5)), 32u);
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, u"print", u"/tmp/b.txt", nullptr, nullptr, 5)), 32u)
        << "only open has an association";
    backend.setOpenTargetAnswer(false);
    EXPECT_LE(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, u"open", u"mailto:c", nullptr, nullptr, 5)), 32u);
    // "print" fails before it reaches the backend and is not listed, while "mailto:c" is listed
    // even though the backend refused it.
    EXPECT_EQ(backend.openedTargets(), (std::vector<std::string>{"https://a", "/tmp/b.txt", "mailto:c"}));
    backend.reset();
}

TEST(ShellNotifyIcon, AddModifyDelete) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    // Icons are keyed by hWnd and uID; no window is created for this handle.
    data.hWnd = reinterpret_cast<HWND>(0x100);
    data.uID = 7;
    // Modify and delete need an existing icon, and a second add with the same key is refused.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
}

TEST(ShellOrdinal, CreatorIsFoundByOrdinalOnlyAndCanBeWithheld) {
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    const auto ordinal = reinterpret_cast<LPCSTR>(ULONG_PTR{kShellCreateFileDataObjectOrdinal});
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(shell, ordinal)),
              reinterpret_cast<void*>(&SHCreateFileDataObject));
    EXPECT_EQ(GetProcAddress(shell, "SHCreateFileDataObject"), nullptr) << "exported without a name";
    // A neighbouring ordinal resolves to nothing, so only the creator's ordinal is exported.
    EXPECT_EQ(GetProcAddress(shell, reinterpret_cast<LPCSTR>(ULONG_PTR{741})), nullptr);
    // While withheld, the ordinal lookup fails; restoreWithheld undoes this so later tests find
    // the creator again.
    platform::withholdOrdinal("shell32.dll", kShellCreateFileDataObjectOrdinal);
    EXPECT_EQ(GetProcAddress(shell, ordinal), nullptr);
    platform::restoreWithheld();
    FreeLibrary(shell);
}

TEST(ShlwapiMemoryStream, ReadsSeeksWritesAndClones) {
    const BYTE initial[] = {1, 2, 3, 4, 5};
    IStream* stream = SHCreateMemStream(initial, sizeof initial);
    ASSERT_NE(stream, nullptr);
    BYTE buffer[8] = {};
    ULONG done = 0;
    EXPECT_EQ(stream->lpVtbl->Read(stream, buffer, 3, &done), S_OK);
    EXPECT_EQ(done, 3u);
    // Only bytes 4 and 5 remain, so Read returns S_FALSE with done = 2 and buffer[0] = 4.
    EXPECT_EQ(stream->lpVtbl->Read(stream, buffer, 8, &done), S_FALSE);
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(buffer[0], 4);

    LARGE_INTEGER move{};
    move.QuadPart = -2;
    ULARGE_INTEGER position{};
    // 5 - 2 = 3: the write below overwrites bytes 4 and 5 and adds one more, giving size 6.
    EXPECT_EQ(stream->lpVtbl->Seek(stream, move, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 3u);
    const BYTE more[] = {9, 9, 9};
    EXPECT_EQ(stream->lpVtbl->Write(stream, more, 3, &done), S_OK);
    STATSTG stat{};
    EXPECT_EQ(stream->lpVtbl->Stat(stream, &stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 6u);
    move.QuadPart = -100;
    // From the current position 6, moving back 100 would land before the start, so the seek is
    // refused.
    EXPECT_EQ(stream->lpVtbl->Seek(stream, move, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);

    IStream* clone = nullptr;
    ASSERT_EQ(stream->lpVtbl->Clone(stream, &clone), S_OK);
    move.QuadPart = 0;
    clone->lpVtbl->Seek(clone, move, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(clone->lpVtbl->Read(clone, buffer, 6, &done), S_OK);
    // The clone sees the same content, 1, 2, 3, 9, 9, 9, read from its own position 0.
    EXPECT_EQ(std::memcmp(buffer, "\x01\x02\x03\x09\x09\x09", 6), 0);
    EXPECT_EQ(clone->lpVtbl->Release(clone), 0u);
    // Each Release returns 0, so the clone and the stream keep separate reference counts.
    EXPECT_EQ(stream->lpVtbl->Release(stream), 0u);
}

}  // namespace
