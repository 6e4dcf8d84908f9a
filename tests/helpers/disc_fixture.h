// Small GameCube disc images for the tests: a boot header, an apploader, a
// boot program and a file table with a few files (one in a folder, one
// with a non-ASCII name), laid out as on a real disc. `padded_to` makes the
// image that long (zeros after the files, as a scrubbed dump has them);
// the tests make sparse files of a whole disc's size with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

struct FixtureFile {
    std::string path;  // '/' separated; one folder level at most
    std::string bytes;
};

inline std::vector<FixtureFile> fixture_files() {
    return {{"opening.bnr", std::string(96, 'b')},
            {"stage/field.arc", std::string(3000, 'f')},
            {"stage/\xC3\xA9t\xC3\xA9.arc", std::string(1500, 'e')},  // "été.arc"
            {"sound.pak", std::string(2048, 's')}};
}

inline void put_be32(std::string& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        image[at + i] = (char)(value >> (24 - 8 * i));
}

struct FixtureLayout {
    std::vector<std::pair<uint64_t, uint64_t>> files;  // offset and size of each fixture file, in order
    uint64_t end = 0;                                  // after the last file
};

// The image's bytes up to the end of its last file.
inline std::string gamecube_image(const std::string& id = "K4WM2T", int revision = 0,
                                  const std::vector<FixtureFile>& files = fixture_files(),
                                  FixtureLayout* layout = nullptr) {
    const uint32_t dol_at = 0x2480, fst_at = 0x2600;
    std::string image(fst_at, '\0');
    image.replace(0, 6, id.substr(0, 6));
    image[7] = (char)revision;
    put_be32(image, 0x1C, 0xC2339F3Du);
    image.replace(0x20, 14, "Zarvel Brimlet");
    put_be32(image, 0x420, dol_at);
    put_be32(image, 0x424, fst_at);
    // Apploader: 32-byte header (code size 0x20, no trailer), then its code.
    image.replace(0x2440, 10, "2004/01/01");
    put_be32(image, 0x2454, 0x20);
    // Boot program: one code section of 0x40 bytes right after its header.
    put_be32(image, dol_at + 0x00, 0x100);
    put_be32(image, dol_at + 0x90, 0x40);
    // File table: root, then the files; a folder before the first file in it.
    std::string names;
    std::vector<std::string> entries;
    auto entry = [&](bool folder, const std::string& name, uint32_t a, uint32_t b) {
        std::string e(12, '\0');
        put_be32(e, 0, (uint32_t)names.size());
        e[0] = folder ? 1 : 0;
        put_be32(e, 4, a);
        put_be32(e, 8, b);
        names += name + std::string(1, '\0');
        entries.push_back(e);
    };
    // Count the entries first: one per file and one per folder.
    std::vector<std::string> folders;
    for (const FixtureFile& f : files) {
        size_t slash = f.path.find('/');
        if (slash != std::string::npos) {
            std::string folder = f.path.substr(0, slash);
            if (folders.empty() || folders.back() != folder)
                folders.push_back(folder);
        }
    }
    uint32_t count = (uint32_t)(1 + files.size() + folders.size());
    uint32_t table_size = count * 12;
    // Names are known only as entries are made: sizes first, offsets after.
    size_t names_size = 1;  // root's empty name
    for (const FixtureFile& f : files)
        names_size += f.path.size() - (f.path.find('/') == std::string::npos ? 0 : f.path.find('/') + 1) + 1;
    for (const std::string& folder : folders)
        names_size += folder.size() + 1;
    uint32_t fst_size = table_size + (uint32_t)names_size;
    put_be32(image, 0x428, fst_size);
    put_be32(image, 0x42C, fst_size);
    uint64_t data_at = (fst_at + fst_size + 0x7FFF) & ~0x7FFFull;
    FixtureLayout made;
    entry(true, "", 0, count);
    std::string open_folder;
    uint32_t index = 1;
    for (size_t i = 0; i < files.size(); ++i) {
        const FixtureFile& f = files[i];
        size_t slash = f.path.find('/');
        std::string folder = slash == std::string::npos ? "" : f.path.substr(0, slash);
        if (!folder.empty() && folder != open_folder) {
            uint32_t end = index + 1;
            for (size_t j = i; j < files.size() && files[j].path.compare(0, folder.size() + 1, folder + "/") == 0; ++j)
                ++end;
            entry(true, folder, 0, end);
            open_folder = folder;
            ++index;
        }
        entry(false, slash == std::string::npos ? f.path : f.path.substr(slash + 1), (uint32_t)data_at,
              (uint32_t)f.bytes.size());
        made.files.push_back({data_at, f.bytes.size()});
        data_at = (data_at + f.bytes.size() + 0x7FF) & ~0x7FFull;
        ++index;
    }
    std::string table;
    for (const std::string& e : entries)
        table += e;
    table += names;
    image.resize(fst_at);
    image += table;
    for (size_t i = 0; i < files.size(); ++i) {
        if (image.size() < made.files[i].first)
            image.resize(made.files[i].first, '\0');
        image += files[i].bytes;
    }
    made.end = image.size();
    if (layout)
        *layout = made;
    return image;
}

// Writes the image to `path` (its folders made first), then makes the file
// `padded_to` bytes long when that is more (a sparse tail of zeros).
inline void write_image(const std::filesystem::path& path, const std::string& bytes, uint64_t padded_to = 0) {
    std::filesystem::create_directories(path.parent_path());
    { std::ofstream(path, std::ios::binary) << bytes; }
    if (padded_to > bytes.size())
        std::filesystem::resize_file(path, padded_to);
}

// A sound image of the disc `id` (any bytes when empty), for the finder's tests.
inline void write_disc(const std::filesystem::path& path, const std::string& id) {
    write_image(path, id.empty() ? std::string(64, '\0') : gamecube_image(id));
}
