// Keys and signatures made by the real minisign tool (Debian's package) for
// one test run: no private key lives in the repository. Native builds only.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct MinisignKeyPair {
    std::filesystem::path public_file, secret_file;
    std::string public_line;  // the base64 line of the public key
};

inline std::string minisign_read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool minisign_run(const std::string& arguments) {
    std::string command = "minisign " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline std::string minisign_quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A key pair in `folder` named `name`; the secret key has no password (-W).
inline MinisignKeyPair minisign_key(const std::filesystem::path& folder, const std::string& name) {
    MinisignKeyPair pair{folder / (name + ".pub"), folder / (name + ".key"), ""};
    if (!minisign_run("-G -W -f -p " + minisign_quoted(pair.public_file) + " -s " + minisign_quoted(pair.secret_file)))
        return pair;
    std::string text = minisign_read(pair.public_file);
    size_t newline = text.find('\n');
    pair.public_line = text.substr(newline + 1, text.find('\n', newline + 1) - newline - 1);
    return pair;
}

// The .minisig text of `file` signed with `key` and this trusted comment.
inline std::string minisign_sign(const MinisignKeyPair& key, const std::filesystem::path& file,
                                 const std::string& trusted_comment) {
    std::filesystem::path signature = file.string() + ".minisig";
    std::filesystem::remove(signature);
    if (!minisign_run("-S -s " + minisign_quoted(key.secret_file) + " -m " + minisign_quoted(file) + " -t '" +
                      trusted_comment + "'"))
        return "";
    return minisign_read(signature);
}
