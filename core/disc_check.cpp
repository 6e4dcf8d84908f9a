#include "core/disc_check.h"

#include "core/launcher_state.h"
#include "core/platform.h"

const char* const not_a_gamecube_disc =
    "Not a GameCube disc image (compressed images such as .rvz or .ciso must be converted to .iso first)";

std::string disc_header_problem(const std::string& first_bytes) {
    static const unsigned char magic[4] = {0xC2, 0x33, 0x9F, 0x3D};
    if (first_bytes.size() < 32)
        return not_a_gamecube_disc;
    for (int i = 0; i < 4; ++i)
        if ((unsigned char)first_bytes[0x1C + i] != magic[i])
            return not_a_gamecube_disc;
    std::string id = first_bytes.substr(0, 6);
    if (id == "K4WM2T")
        return "";
    for (char& c : id)
        if (c < 0x20 || c > 0x7E)
            c = '?';  // the ID is shown in a line of text
    return "This disc is " + id + ", not Zarvel Brimlet (USA) K4WM2T";
}

const char* const disc_unreadable = "Could not read the disc image.";

std::string disc_problem_at(const std::wstring& path) {
    std::string first_bytes;
    uint64_t size = 0;
    // A file that cannot be opened or read is not called a wrong disc: the
    // user would go looking for another image instead of the real cause.
    if (!file_size(path, &size) || (size >= 32 && !read_file_at(path, 0, 32, &first_bytes)))
        return disc_unreadable;
    return disc_header_problem(first_bytes);
}

void choose_disc_image(const std::wstring& path) {
    g_state.disc_image_path = path;
    g_state.disc_problem = disc_problem_at(path);
}
