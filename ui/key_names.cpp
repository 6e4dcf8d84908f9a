/*
 * Turns a Dear ImGui key into its name for the button map, or an empty string when it has none
 * here. Letters, digits and some function keys use the library's own name, keypad digits are built
 * from their offset, and the rest are looked up in a table.
 */
#include "ui/key_names.h"

#include "imgui.h"

// The list must fill key_name_count: a missing entry would be zeroed, and key 0 would then match
// its null name.
const KeyName key_names[key_name_count] = {
    {ImGuiKey_Enter, "Return"},       {ImGuiKey_Space, "Space"},         {ImGuiKey_Tab, "Tab"},
    {ImGuiKey_Backspace, "Backspace"}, {ImGuiKey_LeftShift, "Left Shift"}, {ImGuiKey_RightShift, "Right Shift"},
    {ImGuiKey_LeftCtrl, "Left Ctrl"}, {ImGuiKey_RightCtrl, "Right Ctrl"}, {ImGuiKey_LeftAlt, "Left Alt"},
    {ImGuiKey_RightAlt, "Right Alt"}, {ImGuiKey_UpArrow, "Up"},          {ImGuiKey_DownArrow, "Down"},
    {ImGuiKey_LeftArrow, "Left"},     {ImGuiKey_RightArrow, "Right"},    {ImGuiKey_Comma, ","},
    {ImGuiKey_Period, "."},           {ImGuiKey_Slash, "/"},             {ImGuiKey_Semicolon, ";"},
    {ImGuiKey_Apostrophe, "'"},       {ImGuiKey_LeftBracket, "["},       {ImGuiKey_RightBracket, "]"},
    {ImGuiKey_Minus, "-"},            {ImGuiKey_Equal, "="},             {ImGuiKey_Insert, "Insert"},
    {ImGuiKey_Delete, "Delete"},      {ImGuiKey_Home, "Home"},           {ImGuiKey_End, "End"},
    {ImGuiKey_PageUp, "PageUp"},      {ImGuiKey_PageDown, "PageDown"},   {ImGuiKey_KeypadEnter, "Keypad Enter"},
    {ImGuiKey_CapsLock, "CapsLock"},  {ImGuiKey_Backslash, "\\"},        {ImGuiKey_GraveAccent, "`"},
};

std::string key_name_for(int key) {
    // F1 and F11 are left out here and are not in the table either, so they come back empty.
    if ((key >= ImGuiKey_0 && key <= ImGuiKey_9) || (key >= ImGuiKey_A && key <= ImGuiKey_Z) ||
        (key >= ImGuiKey_F2 && key <= ImGuiKey_F10) || key == ImGuiKey_F12)
        return ImGui::GetKeyName((ImGuiKey)key);
    if (key >= ImGuiKey_Keypad0 && key <= ImGuiKey_Keypad9)
        return "Keypad " + std::to_string(key - ImGuiKey_Keypad0);
    for (const KeyName& entry : key_names)
        if (entry.key == key)
            return entry.name;
    return "";
}
