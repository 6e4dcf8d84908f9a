// Shared helpers of the test stand-ins for the port's programs.
#pragma once

#include <string>

std::string to_utf8(const std::wstring& text);
std::wstring to_wide(const std::string& text);
std::string env_text(const wchar_t* name, const std::string& fallback = "");
int env_number(const wchar_t* name, int fallback);
void append_file(const std::wstring& path, const std::string& text);
void write_file(const std::wstring& path, const std::string& text);
std::wstring current_folder();
std::wstring own_folder();
