// Watches Notepad while a text is typed into it, for the Wine typing benchmark:
//   notepad_watch.exe EXPECTED-FILE READY-FILE
// EXPECTED-FILE holds the text as Notepad keeps it (UTF-8, lines ended by CR LF). Once Notepad's
// edit box is found, READY-FILE is created; then the box is read every few milliseconds until it
// holds as many characters as the expected text, or nothing has changed for 20 s. Printed: the
// time of the first and of the last change (Unix milliseconds) and what arrived, in one line:
//   first_ms=N last_ms=N arrived=N expected=N exact|NOT_exact
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr ULONGLONG kQuietLimitMs = 20000;

long long unixMilliseconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<long long>((ticks - 116444736000000000ULL) / 10000);
}

std::wstring readUtf8File(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    std::wstring text(bytes.size(), L'\0');
    text.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(read), text.data(), static_cast<int>(text.size()))));
    return text;
}

// The edit box belongs to another program: its text comes by message (GetWindowText would give
// the caption Windows keeps for it).
int lengthOf(HWND edit) {
    return static_cast<int>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
}

std::wstring textOf(HWND edit) {
    const int length = lengthOf(edit);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(SendMessageW(edit, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: notepad_watch.exe EXPECTED-FILE READY-FILE\n");
        return 2;
    }
    const std::wstring expected = readUtf8File(argv[1]);
    HWND notepad = nullptr, edit = nullptr;
    for (int attempt = 0; attempt < 2000 && !edit; ++attempt) {
        notepad = FindWindowW(L"Notepad", nullptr);
        edit = notepad ? FindWindowExW(notepad, nullptr, L"Edit", nullptr) : nullptr;
        if (!edit)
            Sleep(10);
    }
    if (!edit) {
        std::fprintf(stderr, "no Notepad\n");
        return 1;
    }
    CloseHandle(CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

    long long first = 0, last = 0;
    int seen = lengthOf(edit);
    ULONGLONG lastChange = GetTickCount64();
    while (seen < static_cast<int>(expected.size()) && GetTickCount64() - lastChange < kQuietLimitMs) {
        Sleep(2);
        const int length = lengthOf(edit);
        if (length == seen)
            continue;
        last = unixMilliseconds();
        if (first == 0)
            first = last;
        seen = length;
        lastChange = GetTickCount64();
    }
    const std::wstring arrived = textOf(edit);
    std::printf("first_ms=%lld last_ms=%lld arrived=%zu expected=%zu %s\n", first, last, arrived.size(), expected.size(),
                arrived == expected ? "exact" : "NOT_exact");
    return 0;
}
