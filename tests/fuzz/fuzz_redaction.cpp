// libFuzzer target: the support file's redaction. The input is a name (its
// first byte gives the length, letters and digits only) and a text; after
// redaction the name is nowhere in the text as a whole word, in any case.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/redaction.h"

namespace {

bool word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    size_t length = 2 + data[0] % 8;
    if (size < 1 + length)
        return 0;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name;
    for (size_t i = 1; i <= length; ++i)
        name += letters[data[i] % (sizeof(letters) - 1)];
    std::string text(reinterpret_cast<const char*>(data) + 1 + length, size - 1 - length);
    PersonalNames personal;
    personal.names = {name};
    personal.profiles = {"C:\\Users\\" + name};
    std::string out = lower(redact_personal(text, personal));
    std::string key = lower(name);
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
        bool starts = at == 0 || !word_byte((unsigned char)out[at - 1]);
        bool ends = at + key.size() == out.size() || !word_byte((unsigned char)out[at + key.size()]);
        // The placeholders are the redaction's own words.
        bool in_placeholder = (at >= 1 && out.compare(at - 1, 6, "<user>") == 0) ||
                              out.rfind("%userprofile%", at) != std::string::npos &&
                                  out.rfind("%userprofile%", at) + 13 > at;
        // A name that is the code of an encoded separator ("%2F" before a
        // redacted "<user>": "%2Fjane" -> "%2F<user>") is the separator.
        bool separator_code = at >= 1 && out[at - 1] == '%' &&
                              (key == "2f" || key == "5c" || key == "20");
        if (starts && ends && !in_placeholder && !separator_code)
            abort();
    }
    return 0;
}
