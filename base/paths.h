// Every file the launcher touches is named below the port folder.
#pragma once

#include <string>

// The port folder: found once at start (or set by a test) before any path is made.
void set_port_folder(const std::wstring& folder);
const std::wstring& port_folder();

// port_folder() + "\" + relative; the backslash is always inserted.
std::wstring root_path(const std::wstring& relative);

// The path Windows file calls take when it is too long for them: an absolute
// path of at least `limit` characters gets the extended-length prefix ("\\?\",
// or "\\?\UNC\" for a share), with "/" turned into "\" and "." and ".." parts
// resolved, since the prefix switches those rewrites off. Relative, short or
// already prefixed paths come back unchanged.
std::wstring extended_length_path(const std::wstring& path, size_t limit = 260);

// Wine's WINEHOMEDIR names the Linux home as an NT path ("\??\Z:\home\jo"):
// the drive path in it ("Z:\home\jo"), or empty when it holds none.
std::wstring drive_path_of_nt_path(const std::wstring& nt_path);
