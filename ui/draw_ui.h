// The frame function: draws everything the user sees, once per frame.
#pragma once

void draw_ui(float width, float height);
