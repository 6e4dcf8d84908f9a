// saves\controls.ini: the keyboard and controller button map.
#pragma once

constexpr int binding_row_count = 20;
constexpr int pad_binding_row_count = 12;
