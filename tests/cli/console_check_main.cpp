// The Windows tool in a console, as a user at a console runs it: this
// program makes a console of its own with the output code page 437, runs
// the tool there with the arguments given, reads back what the console
// shows and what code page it has afterwards, and writes both to a report
// file. Built for Windows only; run under wine by scripts/test-windows.sh.
//
// usage: console_check REPORT EXPECTED_LINE STEGDROP_EXE ARGUMENT...
// Exits with 0 when the console shows EXPECTED_LINE and has code page 437
// again, 1 when not, 2 when no console can be made.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr UINT kFoundCodePage = 437;

std::string utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// A command line argument quoted as the C run-time splits it.
std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    FILE* report = _wfopen(argv[1], L"wb");
    if (!report) return 2;
    const std::wstring expected = argv[2];
    FreeConsole();
    if (!AllocConsole() || !SetConsoleOutputCP(kFoundCodePage)) {
        std::fprintf(report, "no console\n");
        std::fclose(report);
        return 2;
    }
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen, &info);
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * 4;
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen, L' ', cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(screen, COORD{0, 0});

    std::wstring command = quoted(argv[3]);
    for (int i = 4; i < argc; ++i) command += L" " + quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[3], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(report, "cannot start the tool: %lu\n", GetLastError());
        std::fclose(report);
        return 1;
    }
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    std::wstring shown(cells, L' ');
    ReadConsoleOutputCharacterW(screen, shown.data(), cells, COORD{0, 0}, &done);
    shown.resize(done);
    const UINT codePage = GetConsoleOutputCP();
    const bool seen = shown.find(expected) != std::wstring::npos;
    std::fprintf(report, "shown: %s\ncode page afterwards: %u\n", utf8(shown.substr(0, info.dwSize.X)).c_str(),
                 codePage);
    std::fclose(report);
    return seen && codePage == kFoundCodePage ? 0 : 1;
}
