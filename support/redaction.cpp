/*
 * Replaces profile folders and account names in a text with placeholders. Matching is done on a
 * folded copy of the same byte length, so a position found in the copy cuts the original text
 * directly. Profiles go first, as whole paths; then the names given by the caller are joined by
 * those found in the remaining paths, and a single pass replaces them at word boundaries.
 */
#include "support/redaction.h"

#include <algorithm>
#include <cstring>

namespace {

// ASCII letters and the Latin-1 capitals (U+00C0-U+00DE in UTF-8) lower-cased;
// the key has the text's length, so a match in the key is one in the text.
std::string folded(const std::string& text, bool path) {
    // Each change must replace one byte with one byte, or positions in the key would no longer fit
    // the text.
    std::string key = text;
    for (size_t i = 0; i < key.size(); ++i) {
        unsigned char c = (unsigned char)key[i];
        if (c >= 'A' && c <= 'Z')
            key[i] = (char)(c - 'A' + 'a');
        else if (path && c == '/')
            key[i] = '\\';
        else if (c == 0xC3 && i + 1 < key.size()) {
            unsigned char next = (unsigned char)key[i + 1];
            // Lower case lies 0x20 further on: C3 89 (É) becomes C3 A9 (é). 0x97 is the
            // multiplication sign, which has no lower case.
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                key[i + 1] = (char)(next + 0x20);
            // Steps over the second byte of the pair, which has been dealt with here.
            ++i;
        }
    }
    return key;
}

std::string replace_path(const std::string& text, const std::string& needle, const std::string& with) {
    // An empty needle would be found at every position without moving `i`, and the loop below
    // would not end.
    if (needle.empty())
        return text;
    // With separators folded too, "c:/users/JANE/x" matches the needle "C:\Users\Jane" and becomes
    // "%USERPROFILE%/x".
    std::string text_key = folded(text, true), needle_key = folded(needle, true);
    std::string out;
    size_t i = 0;
    for (size_t found; (found = text_key.find(needle_key, i)) != std::string::npos; i = found + needle.size())
        out += text.substr(i, found - i) + with;
    return out + text.substr(i);
}

// Letters, digits, '_' and every byte of a non-ASCII character.
bool word_byte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

// "%2F", "%5C" or "%20" just before `at`: an encoded separator ends the word before.
bool encoded_separator_before(const std::string& key, size_t at) {
    if (at < 3 || key[at - 3] != '%')
        return false;
    // The key is already in lower case, so "%2F" in the text is compared as "2f".
    std::string code = key.substr(at - 2, 2);
    return code == "2f" || code == "5c" || code == "20";
}

const char* const placeholders[] = {"%USERPROFILE%", "<user>"};

bool shared_folder(const std::string& key) {
    for (const char* name : {"public", "default", "default user", "all users", "<user>", "%userprofile%"})
        if (key == name)
            return true;
    return false;
}

}  // namespace

// Slashes are not folded here, so the markers list both kinds. Names are cut from the text in
// their own spelling, and one that occurs twice is returned twice.
std::vector<std::string> names_in_paths(const std::string& text) {
    std::string key = folded(text, false);
    std::vector<std::string> names;
    const char* const markers[] = {"\\users\\", "/users/", "\\home\\", "/home/", "%2fhome%2f", "%5cusers%5c",
                                   "%2fusers%2f", "%5chome%5c"};
    for (const char* marker : markers) {
        size_t length = strlen(marker);
        for (size_t at = key.find(marker); at != std::string::npos; at = key.find(marker, at + 1)) {
            size_t start = at + length, end = start;
            // A blank does not end a name, so "/home/jane doe/x" gives "jane doe". A '%' ends it
            // only as part of an encoded separator.
            while (end < key.size()) {
                char c = key[end];
                if (c == '\\' || c == '/' || c == '\n' || c == '\r' || c == '\t' || c == '"' || c == ':' ||
                    c == ';' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == ',' ||
                    (c == '%' && end + 2 < key.size() && (key.compare(end, 3, "%2f") == 0 ||
                                                          key.compare(end, 3, "%5c") == 0)))
                    break;
                ++end;
            }
            std::string name = text.substr(start, end - start);
            if (name.size() >= 2 && !shared_folder(folded(name, false)))
                names.push_back(name);
        }
    }
    return names;
}

std::string redact_personal(const std::string& text, const PersonalNames& personal) {
    std::vector<std::string> profiles = personal.profiles;
    // The longest first: a short form must not take a piece out of the long one.
    std::sort(profiles.begin(), profiles.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    std::string out = text;
    for (const std::string& profile : profiles)
        out = replace_path(out, profile, "%USERPROFILE%");

    std::vector<std::string> keys;
    std::vector<std::string> names = personal.names;
    // Searches the text after the profiles are replaced, so a folder name already covered by a
    // placeholder is not collected from there.
    for (const std::string& found : names_in_paths(out))
        names.push_back(found);
    for (const std::string& name : names)
        if (name.size() >= 2)  // one letter would take letters out of every word
            keys.push_back(folded(name, false));
    // The pass below takes the first key that fits, so longer ones must come first: with "jane"
    // ahead of "jane doe", the surname would be left standing.
    std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    // One pass: at each word start the longest name that ends at a word end;
    // the placeholders themselves are passed over whole.
    std::string key = folded(out, false);
    std::string result;
    for (size_t i = 0; i < out.size();) {
        bool placeholder = false;
        for (const char* held : placeholders) {
            size_t n = strlen(held);
            // Without this step an account called "user" would match inside "<user>" and nest one
            // placeholder in another.
            if (out.compare(i, n, held) == 0) {
                result += held;
                i += n;
                placeholder = true;
                break;
            }
        }
        if (placeholder)
            continue;
        // In "%2Fjane" the byte before the name is the letter F, which would otherwise count as
        // part of the same word.
        bool word_start = i == 0 || !word_byte((unsigned char)out[i - 1]) || encoded_separator_before(key, i);
        size_t matched = 0;
        if (word_start)
            for (const std::string& name : keys)
                if (key.compare(i, name.size(), name) == 0 &&
                    (i + name.size() == out.size() || !word_byte((unsigned char)out[i + name.size()]))) {
                    matched = name.size();
                    break;
                }
        if (matched) {
            result += "<user>";
            i += matched;
        } else {
            result += out[i++];
        }
    }
    return result;
}
