// Environment values that hold paths, read wide and converted once.
#include "base/platform.h"

bool get_env_utf8(const wchar_t* name, std::string* value) {
    std::wstring wide;
    if (!get_env_wide(name, &wide))
        return false;
    *value = utf16_to_utf8(wide);
    return true;
}
