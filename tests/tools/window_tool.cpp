// Minimises or restores a top-level window by its exact title from inside
// the Wine prefix (Xvfb has no window manager that could iconify it).
//   window_tool minimize|restore "<title>"
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    HWND window = FindWindowW(nullptr, argv[2]);
    if (!window)
        return 3;
    bool minimise = std::wstring(argv[1]) == L"minimize";
    ShowWindow(window, minimise ? SW_MINIMIZE : SW_RESTORE);
    return IsIconic(window) == (minimise ? TRUE : FALSE) ? 0 : 4;
}
