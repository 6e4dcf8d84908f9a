// Pictures through the Windows Imaging Component: the banner JPEG decoded to
// a texture, and the rendered frame encoded as a PNG for screenshot runs.
#include <d3d11.h>
#include <wincodec.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/platform.h"
#include "state/launcher_state.h"
#include "ui/page_shell.h"
#include "ui/picture_wic_win32.h"
#include "ui/renderer_win32.h"

namespace {

// CLSID_WICImagingFactory1, named explicitly so the code does not depend on
// which factory version the SDK headers alias.
const CLSID wic_factory_class = {0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};

template <typename T>
void release(T*& object) {
    // Skips null and clears the pointer afterwards, so a clean-up list can run whichever step
    // failed and a pointer is never released twice through the same variable.
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Needs COM started on the calling thread; otherwise creation fails and the result is null. The
// caller owns the factory and releases it.
IWICImagingFactory* create_wic_factory() {
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(wic_factory_class, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
        return nullptr;
    return factory;
}

// The banner JPEG as RGBA pixels; empty when it is missing or cannot be read.
struct BannerPicture {
    std::vector<unsigned char> pixels;
    // The sizes stay 0 unless the pixels were copied, so non-empty pixels imply valid sizes.
    uint32_t width = 0;
    uint32_t height = 0;
};

// WIC decoding: any thread with COM started.
BannerPicture decode_banner(const std::wstring& path) {
    BannerPicture picture;
    if (!path_exists(path))
        return picture;
    IWICImagingFactory* factory = create_wic_factory();
    if (!factory)
        return picture;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT width = 0, height = 0;
    // Each step uses what the one before it made, and && stops at the first failure, leaving later
    // pointers null. The size is tested last but still before any pixel buffer is allocated.
    bool ok = SUCCEEDED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                           WICDecodeMetadataCacheOnLoad, &decoder)) &&
              SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
              SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone, nullptr,
                                              0.0, WICBitmapPaletteTypeCustom)) &&
              SUCCEEDED(converter->GetSize(&width, &height)) && banner_size_acceptable(width, height);
    if (ok) {
        // The cast makes the product 64-bit in a 64-bit build. At the accepted limit, 16384 x
        // 16384 x 4 is 1,073,741,824 bytes, which also fits the UINT passed to CopyPixels.
        picture.pixels.assign((size_t)width * height * 4, 0);
        if (SUCCEEDED(converter->CopyPixels(nullptr, width * 4, (UINT)picture.pixels.size(), picture.pixels.data()))) {
            picture.width = width;
            picture.height = height;
        } else {
            // A failed copy must look like a missing file: upload_banner tests only for empty
            // pixels.
            picture.pixels.clear();
        }
    }
    release(converter);
    release(frame);
    release(decoder);
    release(factory);
    return picture;
}

// Makes banner_texture from the pixels (the device's thread); nothing for an empty picture.
void upload_banner(const BannerPicture& picture) {
    if (picture.pixels.empty() || !g_state.d3d_device)
        return;
    D3D11_TEXTURE2D_DESC description = {};
    description.Width = picture.width;
    description.Height = picture.height;
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.SampleDesc.Count = 1;
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // The second value is the bytes from one row to the next: rows are packed, so 1920 pixels give
    // 7680. It must match the stride used in decode_banner.
    D3D11_SUBRESOURCE_DATA initial = {picture.pixels.data(), picture.width * 4, 0};
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    if (SUCCEEDED(g_state.d3d_device->CreateTexture2D(&description, &initial, &texture)) &&
        SUCCEEDED(g_state.d3d_device->CreateShaderResourceView(texture, nullptr, &view))) {
        // The global state is written only when both calls succeed, so a failure leaves the
        // previous texture and sizes untouched.
        g_state.banner_texture = view;
        g_state.banner_width = (int32_t)picture.width;
        g_state.banner_height = (int32_t)picture.height;
    }
    // The view holds its own reference to the texture, so dropping this one leaves the banner
    // usable.
    release(texture);
}

// Written by ask_for_banner before the decoder thread starts and read by that thread, so it needs
// no lock as long as it is not changed during a decode.
std::wstring banner_path;
std::thread banner_decoder;
// Set as the decoder's last step, after the pixels are written, so a thread that sees true also
// sees the finished picture.
std::atomic<bool> banner_decoded{false};
BannerPicture decoded_banner;  // the decoder's until banner_decoded, then the UI thread's

// Ends the wait whether or not there is a picture: after a failed decode the gradient still has to
// fade in.
void arrive(double now) {
    g_state.banner_pending = false;
    g_state.banner_arrived_at = now;
}

}  // namespace

// Decodes and uploads in one blocking call on the caller's thread, which needs COM started and
// must be the device's. It leaves the pending flag and arrival time alone.
void load_banner(const std::wstring& path) { upload_banner(decode_banner(path)); }

void ask_for_banner(const std::wstring& path) {
    g_state.banner_pending = true;
    banner_path = path;
}

// Called once per frame, it moves through three stages: the first call starts the thread, later
// ones return at once while it works, and the call that finds it finished uploads the picture and
// clears the pending flag. After that it returns at the first test.
void take_decoded_banner(double now) {
    if (!g_state.banner_pending)
        return;
    if (!banner_decoder.joinable()) {
        banner_decoder = std::thread([] {
            // WIC is free-threaded: this thread joins the process's multithreaded apartment.
            bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
            decoded_banner = decode_banner(banner_path);
            if (com)
                CoUninitialize();
            banner_decoded = true;
        });
        return;
    }
    if (!banner_decoded)
        return;
    // The flag is already set, so this waits only for the thread's last instructions. It also
    // makes the thread unjoinable; destroying a joinable std::thread would end the process.
    banner_decoder.join();
    upload_banner(decoded_banner);
    decoded_banner = BannerPicture();  // the texture holds the pixels now
    arrive(now);
}

void drop_banner_decode() {
    // The thread may never have started, if no frame followed ask_for_banner, and joining it then
    // would throw.
    if (banner_decoder.joinable())
        banner_decoder.join();
    decoded_banner = BannerPicture();
    // An arrival time far in the past puts the fade well beyond its 0.25 seconds, and with pending
    // cleared take_decoded_banner does nothing more.
    arrive(-1e9);
}

// Copies the back buffer to memory the CPU can read, reorders its bytes and encodes them. Every
// pointer starts null and ok carries the first failure down, so all paths share the clean-up at
// the end.
bool save_back_buffer_png(const std::wstring& file_name) {
    ID3D11Texture2D* back_buffer = nullptr;
    ID3D11Texture2D* staging = nullptr;
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    bool mapped = false;
    D3D11_MAPPED_SUBRESOURCE map = {};
    D3D11_TEXTURE2D_DESC description = {};

    bool ok = SUCCEEDED(g_state.swap_chain->GetBuffer(0, IID_PPV_ARGS(&back_buffer)));
    if (ok) {
        back_buffer->GetDesc(&description);
        // The copy keeps the back buffer's size and format, as CopyResource requires, but a
        // staging texture may have no bind flags.
        description.Usage = D3D11_USAGE_STAGING;
        description.BindFlags = 0;
        description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        description.MiscFlags = 0;
        ok = SUCCEEDED(g_state.d3d_device->CreateTexture2D(&description, nullptr, &staging));
    }
    if (ok) {
        g_state.d3d_context->CopyResource(staging, back_buffer);
        // Map waits until the GPU has finished the copy. mapped is kept apart from ok because a
        // later failure still needs the Unmap.
        ok = mapped = SUCCEEDED(g_state.d3d_context->Map(staging, 0, D3D11_MAP_READ, 0, &map));
    }
    std::vector<unsigned char> pixels;
    if (ok) {
        pixels.resize((size_t)map.RowPitch * description.Height);
        memcpy(pixels.data(), map.pData, pixels.size());
        for (UINT y = 0; y < description.Height; ++y) {
            // Rows are stepped by RowPitch, which may exceed width x 4 because of padding: 1366
            // pixels take 5464 bytes, but the driver may use 5632.
            unsigned char* row = pixels.data() + (size_t)y * map.RowPitch;
            for (UINT x = 0; x < description.Width; ++x) {
                unsigned char* pixel = row + x * 4;
                unsigned char red = pixel[0];
                pixel[0] = pixel[2];  // RGBA -> BGRA
                pixel[2] = red;
                pixel[3] = 255;       // the swap chain's alpha is meaningless in a picture
            }
        }
        factory = create_wic_factory();
        ok = factory != nullptr;
    }
    // SetPixelFormat may replace this with the nearest format the encoder supports, hence the
    // comparison after it: other byte layouts would not match the buffer.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    ok = ok && SUCCEEDED(factory->CreateStream(&stream)) &&
         SUCCEEDED(stream->InitializeFromFilename(file_name.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
         SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(description.Width, description.Height)) &&
         SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
         SUCCEEDED(frame->WritePixels(description.Height, map.RowPitch, (UINT)pixels.size(), pixels.data())) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    if (mapped)
        g_state.d3d_context->Unmap(staging, 0);
    // The encoder is created only after the stream has opened the file, so both being set means
    // this run created or truncated it. If opening failed, an existing file is not deleted.
    bool file_opened = stream != nullptr && encoder != nullptr;
    // The stream holds the file open, so it and its users are released before delete_file runs.
    release(frame);
    release(encoder);
    release(stream);
    if (!ok && file_opened)
        delete_file(file_name);  // no half-written picture is left behind
    release(factory);
    release(staging);
    release(back_buffer);
    return ok;
}
