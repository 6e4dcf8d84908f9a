/*
 * Sets up Direct3D for the launcher's window and keeps the device, context, swap chain and render
 * target in g_state, where the other functions here find them. The device comes first; the render
 * target is then made from the swap chain's back buffer, and can be released and made again
 * without touching the device.
 */
#include "ui/renderer_win32.h"

#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstdio>

#include "base/platform.h"
#include "state/launcher_state.h"

bool create_device(HWND window) {
    // The zeroed width and height make DXGI take the buffer size from the window.
    DXGI_SWAP_CHAIN_DESC description = {};
    description.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.SampleDesc.Count = 1;
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = 2;
    description.OutputWindow = window;
    description.Windowed = TRUE;
    description.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
    D3D_FEATURE_LEVEL obtained;
    const D3D_DRIVER_TYPE drivers[] = {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP};
    bool created = false;
    // Gathers one code per refused driver, so the message can show both results.
    std::string refusals;
    for (D3D_DRIVER_TYPE driver : drivers) {
        HRESULT result = D3D11CreateDeviceAndSwapChain(nullptr, driver, nullptr, 0, levels, 2, D3D11_SDK_VERSION,
                                                       &description, &g_state.swap_chain, &g_state.d3d_device,
                                                       &obtained, &g_state.d3d_context);
        if (SUCCEEDED(result)) {
            created = true;
            break;
        }
        char code[16];
        snprintf(code, sizeof(code), " 0x%08lX", (unsigned long)result);
        refusals += code;
    }
    if (!created) {
        // For whoever reads the output of a run that ends here (the box says no more).
        write_standard_error("Direct3D 11 refused a device (hardware, WARP):" + refusals + "\n");
        return false;
    }
    g_state.feature_level = obtained == D3D_FEATURE_LEVEL_11_0 ? "11_0" : "10_0";
    create_render_target();
    return true;
}

// Overwrites the stored pointer, so an earlier target has to go through release_render_target
// first.
void create_render_target() {
    ID3D11Texture2D* back_buffer = nullptr;
    if (FAILED(g_state.swap_chain->GetBuffer(0, IID_PPV_ARGS(&back_buffer))))
        return;
    g_state.d3d_device->CreateRenderTargetView(back_buffer, nullptr, &g_state.render_target);
    // GetBuffer added a reference; the view holds its own, and one kept here would block a later
    // resize of the swap chain.
    back_buffer->Release();
}

// Clearing the pointer makes a second call do nothing.
void release_render_target() {
    if (g_state.render_target) {
        g_state.render_target->Release();
        g_state.render_target = nullptr;
    }
}

// The device's own adapter: a DXGI factory of its own would enumerate every
// adapter again, which under Wine costs a tenth of a second of start-up.
std::string read_adapter_name() {
    std::string name;
    IDXGIDevice* dxgi_device = nullptr;
    // Empty as well when called before the device exists.
    if (!g_state.d3d_device || FAILED(g_state.d3d_device->QueryInterface(IID_PPV_ARGS(&dxgi_device))))
        return name;
    IDXGIAdapter* adapter = nullptr;
    if (SUCCEEDED(dxgi_device->GetAdapter(&adapter))) {
        DXGI_ADAPTER_DESC description;
        if (SUCCEEDED(adapter->GetDesc(&description)))
            name = utf16_to_utf8(description.Description);
        adapter->Release();
    }
    dxgi_device->Release();
    return name;
}
