// What kind of file a picked "disc image" is, from its first 64 KiB, its
// name and its size: a plain GameCube image, or one of the files players
// mistake for one (a Wii image, Dolphin's compressed containers, an archive
// that still holds the image, one part of a split image). Pure: the caller
// reads the bytes.
#pragma once

#include <cstdint>
#include <string>

enum class DiscContainer {
    gamecube,    // a plain image (.iso/.gcm), NKit or not
    wii,
    rvz,
    wia,
    gcz,
    ciso,
    wbfs,
    tgc,
    zip,
    seven_zip,
    rar,
    split_part,  // .part0.iso, .part1.iso, ...
    empty,
    unknown,
};

struct ContainerFacts {
    DiscContainer container = DiscContainer::unknown;
    bool nkit = false;         // an NKit image (a GameCube image, or an .nkit.gcz)
    std::string game_id;       // the six characters of the disc header inside, when it could be read
    std::string inner_name;    // an archive's disc image inside, when its directory names one
};

// How many bytes of the file's start the check wants.
const size_t container_head_size = 64 * 1024;

// `head`: the file's first bytes (up to container_head_size); `tail`: its
// last ones (up to 64 KiB; only archives look at it, for their directory).
ContainerFacts identify_container(const std::string& head, const std::string& tail, const std::string& file_name,
                                  uint64_t size);

// The disc image files the check names, and the archives players mistake
// for them: the finder lists both (from this one list), marking the archives.
constexpr const char* disc_image_extensions[] = {".iso", ".gcm", ".rvz", ".wia", ".gcz", ".ciso", ".wbfs", ".tgc"};
constexpr const char* disc_archive_extensions[] = {".zip", ".7z", ".rar"};
// Whether a file name is one of the names the finder lists for a disc: the
// images and the files a player mistakes for them (letter case ignored).
bool disc_like_name(const std::string& file_name);

// "Zarvel Brimlet (USA)" for this game's ID; another release of it named by
// its ID; any other game as "another game (GALE01)".
std::string game_name_of(const std::string& game_id);
// The ID as it can be shown: six characters, anything unprintable as '?'.
std::string printable_id(const std::string& bytes);

extern const char* const wanted_game_id;  // "K4WM2T"
