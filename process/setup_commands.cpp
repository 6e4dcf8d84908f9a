/*
 * Builds the PowerShell command lines that run the setup script for the Switch, Android and PC
 * builds. Both builders start from powershell_prefix and append options, with paths quoted so that
 * spaces and quotes stay inside one argument. Nothing is run here: the caller gets one string.
 */
#include "process/setup_commands.h"

#include "base/paths.h"
#include "base/platform.h"
#include "process/child_process.h"

std::wstring quote_exact(const std::wstring& value) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : value) {
        // Backslashes are held back until the next character shows what they mean: before a quote
        // they are doubled, elsewhere they go out as they came.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            out.append(backslashes * 2 + 1, L'\\');  // a\"b -> a\\\"b
        } else {
            out.append(backslashes, L'\\');
        }
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');  // before the closing quote
    out += L'"';
    return out;
}

std::wstring quote_argument(const std::wstring& path) {
    // "E:\" becomes "E:\." so the closing quote is not escaped.
    if (!path.empty() && path.back() == L'\\')
        return quote_exact(path + L".");
    return quote_exact(path);
}

// -File has to stay the last PowerShell option: what follows the script path goes to the script as
// its own arguments.
static std::wstring powershell_prefix(const std::wstring& script_path) {
    return L"powershell.exe -NoProfile -ExecutionPolicy Bypass -File " + quote_exact(script_path);
}

std::wstring installer_setup_command(const SetupInputs& in) {
    std::wstring command = powershell_prefix(in.script_path) + L" -Yes -Iso " + quote_argument(in.disc_image_path);
    if (in.mode == SwitchInstaller) {
        command += L" -Target switch";
        if (!in.sd_root.empty())
            command += L" -Sd " + quote_argument(in.sd_root) + L" -CopyIso " + (in.copy_disc_to_sd ? L"yes" : L"no");
        else
            command += L" -NoSd";
        // The page keeps an empty keys path from getting here; the builder does not check.
        if (in.home_icon)
            command += L" -HomeIcon yes -Keys " + quote_argument(in.prod_keys_path);
        else
            command += L" -HomeIcon no";
    } else {
        // The footer starts an Android build only with the licence ticked.
        command += L" -Target android -AcceptAndroidSdkLicense";
        if (!in.install_on_phone)
            command += L" -Install no";
    }
    if (in.use_own_icon && !in.icon_path.empty())
        command += L" -Icon " + quote_argument(in.icon_path);
    return command;
}

std::wstring pc_setup_command(const std::wstring& script_path, const std::wstring& disc_image_path) {
    return powershell_prefix(script_path) + L" -Target pc -NoSd -Yes -DesktopShortcut no -Iso " +
           quote_exact(disc_image_path);
}
