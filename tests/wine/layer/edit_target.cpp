// A small Windows program that the Wine tests type into: one window, filled by a multi-line
// edit box, that writes the box's whole text as UTF-8 to a file after every change.
//   edit_target.exe OUTPUT-FILE TITLE
// Started without arguments, it writes "gestartet" to gestartet.txt in its working folder and
// ends: a program that shows where it was started.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <string>

namespace {

HWND editBox = nullptr;
std::wstring outputFile;

void writeFile(const std::wstring& path, const std::string& bytes) {
    // Written beside and moved over, so a reader never sees half a text.
    const std::wstring partial = path + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A reader of another Windows program that has the file open holds the move up for a moment.
    for (int attempt = 0; attempt < 500; ++attempt) {
        if (MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
            return;
        Sleep(10);
    }
}

void saveText() {
    const int length = GetWindowTextLengthW(editBox);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(editBox, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    std::string utf8(static_cast<std::size_t>(length) * 4, '\0');
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size));
    writeFile(outputFile, utf8);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        editBox = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                  WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0, 0,
                                  0, 0, window, nullptr, nullptr, nullptr);
        return 0;
    case WM_SIZE:
        MoveWindow(editBox, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocus(editBox);
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lParam) == editBox && HIWORD(wParam) == EN_CHANGE)
            saveText();
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (count == 1) {
        writeFile(L"gestartet.txt", "gestartet");
        return 0;
    }
    if (count != 3)
        return 2;
    outputFile = arguments[1];
    writeFile(outputFile, "");

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"QuillonEditTarget";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, arguments[2], WS_OVERLAPPEDWINDOW, 40, 40, 500, 300,
                                  nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
