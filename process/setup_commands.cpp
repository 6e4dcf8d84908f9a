#include "process/setup_commands.h"

#include "base/paths.h"
#include "base/platform.h"
#include "process/child_process.h"

std::wstring quote_exact(const std::wstring& value) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : value) {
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

SetupInputs setup_inputs_from_state() {
    SetupInputs inputs;
    inputs.mode = g_state.mode;
    inputs.script_path = root_path(L"setup\\setup.ps1");
    inputs.disc_image_path = g_state.disc_image_path;
    inputs.sd_root = g_state.sd_root;
    inputs.copy_disc_to_sd = g_state.copy_disc_to_sd;
    inputs.home_icon = g_state.home_icon;
    inputs.prod_keys_path = g_state.prod_keys_path;
    inputs.use_own_icon = g_state.use_own_icon;
    inputs.icon_path = g_state.icon_path;
    inputs.install_on_phone = g_state.install_on_phone;
    return inputs;
}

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

static void run_setup(const std::wstring& command, const char* running_text) {
    reset_log_for_setup(g_state.log, "Starting the setup...");
    bool started = run_child(g_state.setup_process, command, {{L"ZB_NOPAUSE", L"1"}}, true, true,
                             [](const std::string& line) { append_log_line(g_state.log, line); });
    if (started) {
        g_state.setup_state = Running;
        g_state.status_text = running_text;
    } else {
        g_state.setup_state = Failed;
        g_state.status_text = "Could not start the setup (PowerShell).";
    }
}

void start_setup() { run_setup(installer_setup_command(setup_inputs_from_state()), "Building..."); }

void start_pc_setup(const std::wstring& disc_image_path) {
    run_setup(pc_setup_command(root_path(L"setup\\setup.ps1"), disc_image_path), "Installing...");
}

std::wstring rebuild_marker_path() { return root_path(L"build\\launcher\\rebuild_after_update"); }

void rebuild_from_baserom() {
    delete_file(rebuild_marker_path());
    start_pc_setup(g_state.baserom_disc_path);
}
