// The baseline of the start-up and memory figures: a bare Dear ImGui window on
// Win32 and Direct3D 11 (the library's own example, cut to one frame). It
// presents one frame with a little text (or frames for ZB_BENCH_SECONDS),
// then writes the report to the file ZB_BENCH_REPORT names (start_bench
// sets it) and exits.
#include <d3d11.h>
#include <windows.h>

#include "backends/imgui_impl_dx11.h"
#include "backends/imgui_impl_win32.h"
#include "bench_report_win.h"
#include "imgui.h"

int wmain() {
    wchar_t report[1024] = {};
    if (!GetEnvironmentVariableW(L"ZB_BENCH_REPORT", report, 1024))
        return 2;
    WNDCLASSEXW window_class = {sizeof(window_class), CS_CLASSDC, DefWindowProcW, 0, 0, GetModuleHandleW(nullptr),
                                nullptr, nullptr, nullptr, nullptr, L"MinimalImGui", nullptr};
    RegisterClassExW(&window_class);
    HWND window = CreateWindowW(L"MinimalImGui", L"Minimal", WS_OVERLAPPEDWINDOW, 100, 100, 1280, 820, nullptr,
                                nullptr, window_class.hInstance, nullptr);
    DXGI_SWAP_CHAIN_DESC description = {};
    description.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.SampleDesc.Count = 1;
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = 2;
    description.OutputWindow = window;
    description.Windowed = TRUE;
    description.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    IDXGISwapChain* swap_chain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    if (FAILED(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2,
                                             D3D11_SDK_VERSION, &description, &swap_chain, &device, nullptr,
                                             &context)))
        return 1;
    ID3D11Texture2D* back_buffer = nullptr;
    ID3D11RenderTargetView* target = nullptr;
    swap_chain->GetBuffer(0, IID_PPV_ARGS(&back_buffer));
    device->CreateRenderTargetView(back_buffer, nullptr, &target);
    back_buffer->Release();
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);

    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui_ImplWin32_Init(window);
    ImGui_ImplDX11_Init(device, context);
    // ZB_BENCH_SECONDS=<n>: frames for n seconds after the first, as the
    // launcher's longer bench runs do; one frame without it.
    wchar_t seconds_text[32] = {};
    double seconds = GetEnvironmentVariableW(L"ZB_BENCH_SECONDS", seconds_text, 32) ? _wtof(seconds_text) : 0;
    LARGE_INTEGER frequency, first = {}, now;
    QueryPerformanceFrequency(&frequency);
    bool occluded = false;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Minimised or covered: as the library's example does, test-present
        // every 10 ms until the window can be seen again.
        if (occluded && swap_chain->Present(0, DXGI_PRESENT_TEST) == DXGI_STATUS_OCCLUDED) {
            Sleep(10);
            QueryPerformanceCounter(&now);
            if (first.QuadPart != 0 && (double)(now.QuadPart - first.QuadPart) >= seconds * (double)frequency.QuadPart)
                break;
            continue;
        }
        ImGui_ImplDX11_NewFrame();
        ImGui_ImplWin32_NewFrame();
        ImGui::NewFrame();
        ImGui::Begin("Hello");
        ImGui::Text("One frame of a bare Dear ImGui window.");
        ImGui::End();
        ImGui::Render();
        const float clear[4] = {0.08f, 0.09f, 0.14f, 1.0f};
        context->OMSetRenderTargets(1, &target, nullptr);
        context->ClearRenderTargetView(target, clear);
        ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
        occluded = swap_chain->Present(1, 0) == DXGI_STATUS_OCCLUDED;
        QueryPerformanceCounter(&now);
        if (first.QuadPart == 0)
            first = now;
        if ((double)(now.QuadPart - first.QuadPart) >= seconds * (double)frequency.QuadPart)
            break;
    }
    write_bench_report(report, first.QuadPart);
    ImGui_ImplDX11_Shutdown();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    return 0;
}
