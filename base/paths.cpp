/*
 * Keeps the port folder in one static and rewrites Windows paths purely as text, without asking
 * the file system. set_port_folder must run before root_path, which otherwise gives a path that
 * starts with a bare backslash.
 */
#include "base/paths.h"

#include <vector>

namespace {
std::wstring& port_folder_slot() {
    static std::wstring folder;
    return folder;
}
}  // namespace

void set_port_folder(const std::wstring& folder) { port_folder_slot() = folder; }
const std::wstring& port_folder() { return port_folder_slot(); }

std::wstring root_path(const std::wstring& relative) { return port_folder() + L"\\" + relative; }

std::wstring extended_length_path(const std::wstring& path, size_t limit) {
    if (path.size() < limit || path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    std::wstring slashed = path;
    for (wchar_t& c : slashed)
        if (c == L'/')
            c = L'\\';
    // prefix takes the root, which ".." can never climb past; rest is what remains to be resolved.
    std::wstring prefix, rest;
    if (slashed.size() >= 3 && slashed[1] == L':' && slashed[2] == L'\\' &&
        ((slashed[0] >= L'A' && slashed[0] <= L'Z') || (slashed[0] >= L'a' && slashed[0] <= L'z'))) {
        prefix = L"\\\\?\\" + slashed.substr(0, 3);
        rest = slashed.substr(3);
    } else if (slashed.compare(0, 2, L"\\\\") == 0 && slashed.size() > 2 && slashed[2] != L'\\') {
        // \\server\share\...: the server and share stay as they are.
        size_t server_end = slashed.find(L'\\', 2);
        size_t share_end = server_end == std::wstring::npos ? std::wstring::npos : slashed.find(L'\\', server_end + 1);
        if (server_end == std::wstring::npos || share_end == std::wstring::npos)
            return path;
        // The count reaches the backslash after the share: in "\\server\share\a" share_end is 14,
        // so 13 characters from index 2 give "server\share\".
        prefix = L"\\\\?\\UNC\\" + slashed.substr(2, share_end - 1);
        rest = slashed.substr(share_end + 1);
    } else {
        return path;  // relative, or a drive-relative form: left to Windows
    }
    std::vector<std::wstring> parts;
    size_t start = 0;
    // An end at rest.size() puts start one past it, which ends the loop.
    while (start <= rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos)
            end = rest.size();
        std::wstring part = rest.substr(start, end - start);
        // At the root ".." has nothing to drop and is ignored: "C:\a\..\..\b" becomes "\\?\C:\b".
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            // Doubled and trailing backslashes make empty parts, which are left out, so the result
            // loses a trailing backslash unless it is the root's own.
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring out = prefix;
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? L"\\" : L"") + parts[i];
    return out;
}

std::wstring drive_path_of_nt_path(const std::wstring& nt_path) {
    std::wstring path = nt_path;
    // Both prefixes are four characters long, which the compare and the cut rely on.
    for (const wchar_t* prefix : {L"\\??\\", L"\\\\?\\"})
        if (path.compare(0, 4, prefix) == 0)
            path = path.substr(4);
    bool drive = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                 path[1] == L':' && path[2] == L'\\';
    return drive ? path : std::wstring();
}
