// DejaVu Sans and DejaVu Sans Bold, compiled into the exe as RCDATA resources.
#include <windows.h>

#include "ui/fonts.h"

static FontBytes resource_bytes(const wchar_t* name) {
    FontBytes bytes;
    HRSRC found = FindResourceW(nullptr, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found)
        return bytes;
    HGLOBAL loaded = LoadResource(nullptr, found);
    if (!loaded)
        return bytes;
    bytes.data = LockResource(loaded);  // mapped with the exe for the whole run
    bytes.size = bytes.data ? SizeofResource(nullptr, found) : 0;
    return bytes;
}

FallbackFonts embedded_fallback_fonts() {
    FallbackFonts fonts;
    fonts.regular = resource_bytes(L"DEJAVU_SANS");
    fonts.bold = resource_bytes(L"DEJAVU_SANS_BOLD");
    return fonts;
}
