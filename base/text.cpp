/*
 * Locale-free string work on bytes and wide path strings: ASCII case folding, strict decimal
 * reading, cleaning of outside text for display, and splitting or joining paths. Each function
 * works on its arguments alone and keeps no state between calls. The two public number readers are
 * thin wrappers over one template, so they refuse the same malformed input and differ just in sign
 * and range.
 */
#include "base/text.h"

#include <charconv>

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned and would wrap for a tail
    // longer than the text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool all_digits(const std::string& text, size_t limit) {
    if (text.empty() || text.size() > limit)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

std::string visible_text(const std::string& text) {
    static const char replacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        // The lead byte's top bits give the sequence length. A stray continuation byte (0x80 to
        // 0xBF) or 0xF8 and above gives 0, which makes whole false.
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool whole = length > 0 && i + length <= text.size();
        uint32_t point = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; whole && k < length; ++k) {
            unsigned char next = (unsigned char)text[i + k];
            whole = (next & 0xC0) == 0x80;
            point = point << 6 | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        // least holds the smallest code point that needs each length: C0 AF decodes to 0x2F, below
        // 0x80, so it is refused.
        bool valid = whole && point >= least[length] && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        bool control = (point < 0x20 && point != '\t') || point == 0x7F || (point >= 0x80 && point <= 0x9F);
        if (!valid || control) {
            out += replacement;
            // A control character is replaced as a whole, so C2 85 gives one U+FFFD. A bad byte
            // advances by one, so the next byte is tried as a new start: E2 41 gives U+FFFD and
            // then "A".
            i += valid ? length : 1;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

namespace {

// std::from_chars over the whole text: nothing before or after the digits.
template <typename Number>
bool parse_whole(const std::string& text, Number* value) {
    const char* end = text.data() + text.size();
    Number read = 0;
    std::from_chars_result result = std::from_chars(text.data(), end, read);
    // Comparing ptr with end refuses "12x", and ec refuses a value that does not fit. *value is
    // written after these tests, so a failed read leaves the caller's number as it was.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        return false;
    *value = read;
    return true;
}

}  // namespace

bool parse_unsigned(const std::string& text, uint64_t* value) { return parse_whole(text, value); }
bool parse_signed(const std::string& text, int64_t* value) { return parse_whole(text, value); }

std::string file_name_of(const std::string& path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::wstring file_name_of(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::wstring folder_of(const std::wstring& path) {
    size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? L"" : path.substr(0, cut);
}

std::wstring joined(const std::wstring& folder, const std::wstring& name) {
    // An empty folder still gets the separator: "" and "a" give "\a".
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        return folder + name;
    return folder + L"\\" + name;
}
