// Acts on a top-level window by its exact title from inside the Wine prefix
// (Xvfb has no window manager that could iconify or size it the Windows way).
//   window_tool minimize|restore "<title>"   of a shown window; exit code 3 while there is none
//   window_tool size "<title>" <width> <height>   prints the size it got
//   window_tool close-dialog "<title>"   closes a message box of that title (as its OK does)
//   window_tool state "<title>"   prints "iconic" or "normal", then the client size
//   window_tool clipboard -   prints the clipboard's text (UTF-8, as it is, CR LF kept)
//   window_tool edit-texts "<title start>"   prints the text of each edit box of
//       the dialog whose title starts so (UTF-8, a line each), what typing put there
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <cstdlib>
#include <string>

static std::wstring text_of(HWND window) {
    // WM_GETTEXT crosses processes where GetWindowText would not.
    wchar_t text[32768] = {};
    SendMessageW(window, WM_GETTEXT, 32768, (LPARAM)text);
    return text;
}

static BOOL CALLBACK print_edit_box(HWND child, LPARAM) {
    wchar_t class_name[64] = {};
    GetClassNameW(child, class_name, 64);
    if (_wcsicmp(class_name, L"Edit") != 0)
        return TRUE;
    std::wstring text = text_of(child);
    std::string utf8(text.size() * 4 + 1, '\0');
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &utf8[0], (int)utf8.size(),
                                     nullptr, nullptr);
    fwrite(utf8.data(), 1, length, stdout);
    fputc('\n', stdout);
    return TRUE;
}

struct TitleSearch {
    const wchar_t* start;
    HWND found;
};

static BOOL CALLBACK match_title_start(HWND window, LPARAM search_address) {
    TitleSearch* search = (TitleSearch*)search_address;
    if (IsWindowVisible(window) && text_of(window).rfind(search->start, 0) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    std::wstring action = argv[1];
    if (action == L"clipboard") {
        _setmode(_fileno(stdout), _O_BINARY);  // the text's own line ends, not the console's
        if (!OpenClipboard(nullptr))
            return 3;
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const wchar_t* text = data ? (const wchar_t*)GlobalLock(data) : nullptr;
        if (text) {
            std::wstring wide = text;
            std::string utf8(wide.size() * 4 + 1, '\0');
            int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), (int)wide.size(), &utf8[0],
                                             (int)utf8.size(), nullptr, nullptr);
            fwrite(utf8.data(), 1, length, stdout);
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text ? 0 : 4;
    }
    if (action == L"edit-texts") {
        TitleSearch search = {argv[2], nullptr};
        EnumWindows(match_title_start, (LPARAM)&search);
        if (!search.found)
            return 3;
        EnumChildWindows(search.found, print_edit_box, 0);
        return 0;
    }
    // Message boxes have the dialog class; the launcher's own window may share the title.
    HWND window = FindWindowW(action == L"close-dialog" ? L"#32770" : nullptr, argv[2]);
    if (!window)
        return 3;
    if (action == L"state") {
        RECT client;
        GetClientRect(window, &client);
        printf("%s %ld %ld\n", IsIconic(window) ? "iconic" : "normal", client.right, client.bottom);
        return 0;
    }
    // A window exists before it is shown: minimised then, the program's own
    // ShowWindow would restore it, which no user can do.
    if (!IsWindowVisible(window))
        return 3;
    if (action == L"close-dialog") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (action == L"size" && argc == 5) {
        // Sized through SetWindowPos, which asks the window for its limits first.
        SetWindowPos(window, nullptr, 0, 0, _wtoi(argv[3]), _wtoi(argv[4]), SWP_NOMOVE | SWP_NOZORDER);
        RECT rect;
        GetWindowRect(window, &rect);
        printf("%ld %ld\n", rect.right - rect.left, rect.bottom - rect.top);
        return 0;
    }
    bool minimise = action == L"minimize";
    ShowWindow(window, minimise ? SW_MINIMIZE : SW_RESTORE);
    return IsIconic(window) == (minimise ? TRUE : FALSE) ? 0 : 4;
}
