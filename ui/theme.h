// The launcher's colours and style sizes, applied once at start-up.
#pragma once

struct ImGuiStyle;

// The window is cleared to the same colour as WindowBg: (20, 24, 36).
constexpr float clear_colour[4] = {20 / 255.0f, 24 / 255.0f, 36 / 255.0f, 1.0f};

void apply_theme(ImGuiStyle& style, float ui_scale);
