#include "ui/window_win32.h"


#include <d3d11.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <dwmapi.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "backends/imgui_impl_dx11.h"
#include "backends/imgui_impl_win32.h"
#include "base/give_way.h"
#include "base/paths.h"
#include "base/platform.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "state/launcher_state.h"
#include "state/startup_rules.h"
#include "ui/fonts.h"
#include "ui/pad_navigation.h"
#include "ui/page_shell.h"
#include "ui/picture_wic_win32.h"
#include "ui/present_policy.h"
#include "ui/rest_policy.h"
#include "ui/questions.h"
#include "ui/renderer_win32.h"
#include "ui/theme.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND, UINT, WPARAM, LPARAM);

namespace {

HWND launcher_window = nullptr;
// Until the library is set up (on its own thread, while the window is made),
// the window's messages never reach it.
bool ui_library_ready = false;
bool device_lost = false;  // a resize found the device removed or reset
const wchar_t window_class_name[] = L"ZarvelBrimletLauncher";
const DWORD dark_mode_attribute = 20;  // DWMWA_USE_IMMERSIVE_DARK_MODE

// ZB_BENCH_REPORT (scripts/bench.sh): when the first frame was presented and
// the peak working set, written at exit; without an automation run the
// launcher quits right after that first frame. With ZB_BENCH_SECONDS=<n> it
// runs n seconds past the first frame instead and also reports the worst gap
// between two presented frames and the 99th percentile of the gaps, both
// after the first ten frames (those build the driver's shaders).
struct BenchReport {
    bool wanted = false;
    std::wstring path;
    long long first_present = 0;
    long long last_present = 0;
    int frames = 0;
    std::vector<long long> gaps;
    double seconds = 0;
};
BenchReport bench_report;
const int bench_frames_not_measured = 10;

void write_bench_report() {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<long long>& gaps = bench_report.gaps;
    std::sort(gaps.begin(), gaps.end());
    auto ms = [&](size_t at) { return gaps.empty() ? 0.0 : (double)gaps[at] * 1000.0 / (double)frequency.QuadPart; };
    char text[128];
    snprintf(text, sizeof(text), "%lld %llu %.2f %.2f %zu\n", bench_report.first_present,
             (unsigned long long)memory.PeakWorkingSetSize, ms(gaps.size() - 1), ms(gaps.size() * 99 / 100),
             gaps.size());
    write_file_replacing(bench_report.path, text);
}

// After each Present: the gaps, and whether the bench run is over.
bool bench_run_over(bool automation_requested) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    ++bench_report.frames;
    if (bench_report.first_present == 0) {
        bench_report.first_present = bench_report.last_present = now.QuadPart;
        return !automation_requested && bench_report.seconds <= 0;
    }
    if (bench_report.seconds <= 0)
        return false;
    if (bench_report.frames > bench_frames_not_measured)
        bench_report.gaps.push_back(now.QuadPart - bench_report.last_present);
    bench_report.last_present = now.QuadPart;
    return !automation_requested &&
           (double)(now.QuadPart - bench_report.first_present) >= bench_report.seconds * (double)frequency.QuadPart;
}

// ZB_TEST_NO_DIRECT3D lets the tests see the Direct3D box without breaking a
// driver: any value fails the first device, "recreate" only one made again
// after a loss.
bool device_refused_for_test(bool recreating) {
    std::string value;
    return get_env("ZB_TEST_NO_DIRECT3D", &value) && (value == "recreate") == recreating;
}

// ZB_TEST_TARGET_REFUSALS=<n>: once a frame has been drawn, the next n
// attempts to make the render target (after a resize) fail, as a failing
// ResizeBuffers or GetBuffer would.
int32_t target_refusals_left = -1;  // not read yet

bool render_target_refused_for_test() {
    if (g_state.frame_count == 0)
        return false;
    if (target_refusals_left < 0) {
        std::string value;
        target_refusals_left = get_env("ZB_TEST_TARGET_REFUSALS", &value) ? std::max(0, atoi(value.c_str())) : 0;
    }
    if (target_refusals_left == 0)
        return false;
    --target_refusals_left;
    return true;
}

void show_direct3d_error() {
    MessageBoxW(launcher_window, L"Could not start Direct3D 11.", L"Zarvel Brimlet", MB_ICONERROR);
}

// After a driver update or a GPU reset: everything that lives on the device
// is made again. False when no device can be had any more.
bool recreate_device() {
    ImGui_ImplDX11_Shutdown();
    release_render_target();
    if (g_state.banner_texture) {
        g_state.banner_texture->Release();
        g_state.banner_texture = nullptr;
    }
    g_state.swap_chain->Release();
    g_state.d3d_context->Release();
    g_state.d3d_device->Release();
    g_state.swap_chain = nullptr;
    g_state.d3d_context = nullptr;
    g_state.d3d_device = nullptr;
    if (device_refused_for_test(true) || !create_device(launcher_window))
        return false;
    ImGui_ImplDX11_Init(g_state.d3d_device, g_state.d3d_context);
    if (!g_state.banner_pending)  // else the decode still running brings it
        load_banner(root_path(L"launcher\\banner.jpg"));
    device_lost = false;
    return true;
}

const wchar_t* window_title() {
    switch (g_state.mode) {
    case SwitchInstaller: return L"Zarvel Brimlet - Switch installer";
    case AndroidInstaller: return L"Zarvel Brimlet - Android installer";
    default: return L"Zarvel Brimlet";
    }
}

LRESULT WINAPI window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (ui_library_ready && ImGui_ImplWin32_WndProcHandler(window, message, wparam, lparam))
        return 1;
    switch (message) {
    case WM_CLOSE:
        // While a build runs the close box asks first, as Quit does.
        if (!close_asked())
            return 0;
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_GETMINMAXINFO: {
        // Not scaled: the same floor at every DPI.
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize.x = 900;
        info->ptMinTrackSize.y = 620;
        return 0;
    }
    case WM_SIZE:
        if (wparam != SIZE_MINIMIZED && g_state.d3d_device) {
            release_render_target();
            HRESULT result =
                g_state.swap_chain->ResizeBuffers(0, LOWORD(lparam), HIWORD(lparam), DXGI_FORMAT_UNKNOWN, 0);
            if (after_present_result((uint32_t)result) == AfterPresent::recreate_device)
                device_lost = true;
            else if (SUCCEEDED(result) && !render_target_refused_for_test())
                create_render_target();  // else the loop tries again, drawing nothing meanwhile
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

bool open_window(HINSTANCE instance) {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.style = CS_CLASSDC;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, L"APPICON");
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.lpszClassName = window_class_name;
    RegisterClassExW(&window_class);

    int width = (int)(1280 * g_state.ui_scale);
    int height = (int)(820 * g_state.ui_scale);
    RECT work_area;
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_area, 0)) {
        width = std::min(width, (int)(work_area.right - work_area.left));
        height = std::min(height, (int)(work_area.bottom - work_area.top));
    }
    launcher_window = CreateWindowExW(0, window_class_name, window_title(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, width, height, nullptr, nullptr, instance, nullptr);
    BOOL dark = TRUE;
    DwmSetWindowAttribute(launcher_window, dark_mode_attribute, &dark, sizeof(dark));

    if (device_refused_for_test(false) || !create_device(launcher_window)) {
        show_direct3d_error();
        return false;
    }
    g_state.gpu_name = read_adapter_name();
    return true;
}

void show_window(int show_command, bool off_screen) {
    if (off_screen) {
        SetWindowPos(launcher_window, nullptr, -10000, -10000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(launcher_window, SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(launcher_window, show_command);
        UpdateWindow(launcher_window);
    }
}

namespace {
std::thread ui_library_set_up;

// On the set-up thread: nothing here needs the window or the device.
void make_ui_library() {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no layout is ever saved
    enable_navigation();
    std::string fonts_folder = utf16_to_utf8(windows_folder()) + "\\Fonts\\";
    std::vector<MappedFont> cjk;
    if (!bench_leaves_out("cjk_font"))
        cjk = map_cjk_fonts(cjk_font_candidates(fonts_folder, running_under_wine()));
    load_launcher_fonts(fonts_folder, g_state.ui_scale, embedded_fallback_fonts(), cjk);
    apply_theme(ImGui::GetStyle(), g_state.ui_scale);
}
}  // namespace

void start_ui_library_set_up() {
    g_state.ui_scale = (float)GetDpiForSystem() / 96.0f;
    ui_library_set_up = std::thread(make_ui_library);
}

void wait_for_ui_library_set_up() {
    if (ui_library_set_up.joinable())
        ui_library_set_up.join();
}

void finish_ui_library_set_up() {
    wait_for_ui_library_set_up();
    ImGui_ImplWin32_Init(launcher_window);
    ImGui_ImplDX11_Init(g_state.d3d_device, g_state.d3d_context);
    ui_library_ready = true;
}

bool run_frame_loop(const FrameHooks& hooks) {
    bool occluded = false;
    bool direct3d_ok = true;
    // ZB_TEST_DEVICE_LOST_AT_FRAME: the tests' stand-in for a driver update or GPU reset.
    std::string lost_at_text;
    int32_t lost_at_frame = get_env("ZB_TEST_DEVICE_LOST_AT_FRAME", &lost_at_text) ? atoi(lost_at_text.c_str()) : -1;
    bench_report.wanted = get_env_wide(L"ZB_BENCH_REPORT", &bench_report.path);
    std::string bench_seconds;
    if (get_env("ZB_BENCH_SECONDS", &bench_seconds))
        bench_report.seconds = atof(bench_seconds.c_str());
    // Runs that count frames (the automation, the benchmarks, a test pad's
    // script of frame numbers) never rest; the launcher a player uses does.
    std::string pad_script;
    const bool never_rest = hooks.automation_requested || bench_report.wanted ||
                            get_env("ZB_TEST_PAD_SCRIPT", &pad_script);
    double last_input = 0, last_frame_at = -1;
    int rest_ms = 0;
    for (;;) {
        if (rest_ms > 0) {
            wait_for_frame_reason(rest_ms);
            // Woken by a worker (a log line, a result): at most 30 such
            // frames a second, so a fast log costs a steady share of a core.
            // Input still ends the wait at once.
            double since = ImGui::GetTime() - last_frame_at;
            if (since < wake_frame_gap_seconds)
                wait_for_input((int)((wake_frame_gap_seconds - since) * 1000) + 1);
        }
        rest_ms = 0;
        MSG message;
        bool quit = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            if (message.message == WM_QUIT)
                quit = true;
        }
        if (quit) {
            g_state.loop_end_reason = "the window was closed";
            break;
        }
        if (device_lost && !recreate_device()) {
            g_state.loop_end_reason = "Direct3D could not be started again";
            show_direct3d_error();
            direct3d_ok = false;
            break;
        }
        if (!g_state.render_target && !render_target_refused_for_test())
            create_render_target();  // a resize that could not make one
        if (IsIconic(launcher_window) || !g_state.render_target) {
            Sleep(50);
            hooks.before_frame_while_minimised();
            continue;
        }
        frame_drawing_started();
        hooks.before_frame();
        // The banner is decoded and its texture made once the first frame is out.
        if (g_state.frame_count >= 1)
            take_decoded_banner(ImGui::GetTime());

        ImGui_ImplDX11_NewFrame();
        ImGui_ImplWin32_NewFrame();
        hooks.before_input();
        feed_pad_navigation(ImGui::GetTime(), GetForegroundWindow() == launcher_window);
        show_focus_on_first_press();
        // Dear ImGui drops repeated events (the same mouse position, a key
        // held): what is queued now is new input.
        if (GImGui->InputEventsQueue.Size > 0)
            last_input = ImGui::GetTime();
        ImGui::NewFrame();
        RECT client;
        GetClientRect(launcher_window, &client);
        draw_ui((float)(client.right - client.left), (float)(client.bottom - client.top));
        ImGui::Render();
        // A file dialog opened in this frame pumps messages: a resize in it
        // can have dropped the render target. The frame is not drawn then.
        if (!g_state.render_target) {
            frame_drawing_ended();
            continue;
        }

        g_state.d3d_context->OMSetRenderTargets(1, &g_state.render_target, nullptr);
        g_state.d3d_context->ClearRenderTargetView(g_state.render_target, clear_colour);
        ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
        g_state.frame_count += 1;

        if (hooks.after_render())
            break;
        if (hooks.screenshot_due()) {
            save_back_buffer_png(utf8_to_utf16(g_state.shot_request.value));
            break;
        }
        // Covered, locked or with the display off, Present returns at once:
        // test-present at a slow pace until the window can be seen again.
        HRESULT result = occluded ? g_state.swap_chain->Present(0, DXGI_PRESENT_TEST)
                                  : g_state.swap_chain->Present(1, 0);
        frame_drawing_ended();
        AfterPresent next = after_present_result((uint32_t)result);
        occluded = next == AfterPresent::wait_occluded;
        if (occluded || next == AfterPresent::pause)
            Sleep(occluded_frame_pause_ms);
        if (next == AfterPresent::recreate_device || g_state.frame_count == lost_at_frame)
            device_lost = true;
        hooks.after_present();
        if (bench_report.wanted && next == AfterPresent::go_on && bench_run_over(hooks.automation_requested))
            break;
        if (next == AfterPresent::go_on)
            hooks.frame_shown();
        if (next == AfterPresent::go_on) {
            double now = ImGui::GetTime();
            rest_ms = rest_wait_ms({now, last_input, launcher_animating(now), never_rest});
            last_frame_at = now;
        }
    }
    if (bench_report.wanted)
        write_bench_report();

    // No apply run may start once the waiters below are let go: the hook
    // stops the update's threads too.
    hooks.at_exit();
    if (direct3d_ok)  // a failed recreation has shut the renderer back-end down already
        ImGui_ImplDX11_Shutdown();
    ui_library_ready = false;
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    detach_waiter(g_state.setup_process);
    detach_waiter(g_state.game_process);
    detach_waiter(g_state.phone_process);
    return direct3d_ok;
}
