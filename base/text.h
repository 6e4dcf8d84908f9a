// Small text and path helpers every floor shares, implemented once here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ASCII letters lower-cased; every other byte (UTF-8 included) as it is.
std::string lower_ascii(std::string text);
// Whether the text ends with `tail`, compared as it is.
bool ends_with(const std::string& text, const std::string& tail);
// One to `limit` characters, all of them '0'-'9' (no sign, no blank).
bool all_digits(const std::string& text, size_t limit = std::string::npos);

// Outside text (a file or zip entry name, a line of a child's output) as it
// may be shown or reported: every control character (C0 but the tab, DEL,
// C1) and every byte that is not UTF-8 becomes U+FFFD, so it can never break
// a line or send an escape code.
std::string visible_text(const std::string& text);

// The whole text as a decimal number ('-' first only for the signed one,
// nothing else before or after); false when it is not one or does not fit.
// Never throws: every number read from a file or an answer goes through these.
bool parse_unsigned(const std::string& text, uint64_t* value);
bool parse_signed(const std::string& text, int64_t* value);

// What follows the last '\' or '/' (the whole text when there is none).
std::string file_name_of(const std::string& path);
std::wstring file_name_of(const std::wstring& path);
// What precedes the last '\' or '/' (empty when there is none).
std::wstring folder_of(const std::wstring& path);
// A folder and a name with one '\' between them: "E:\" + "switch" is
// "E:\switch", not "E:\\switch".
std::wstring joined(const std::wstring& folder, const std::wstring& name);
