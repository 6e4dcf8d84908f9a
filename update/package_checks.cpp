#include "update/package_checks.h"

#include <set>
#include <vector>

#include "archive/zip_names.h"
#include "base/text.h"

bool package_matches(int64_t length, int64_t content_length, int64_t asset_size, const std::string& expected_sha256,
                     const std::string& actual_sha256) {
    if (content_length > 0 && length != content_length)
        return false;
    if (asset_size >= 0 && length != asset_size)
        return false;
    return expected_sha256.empty() || lower_ascii(actual_sha256) == lower_ascii(expected_sha256);
}

bool is_release_zip(uint64_t file_size, const ReadAt& read_at, ReleaseZipFacts* facts) {
    std::vector<ZipItem> items;
    std::string refused;
    if (!read_checked_zip(file_size, read_at, &items, &refused)) {
        if (facts)
            facts->refused = refused;
        return false;
    }
    std::set<std::string> top_folders;
    std::set<std::string> file_names;
    ReleaseZipFacts found;
    // A macOS Finder zip's resource forks: a second top folder that the
    // apply never looks at or copies; the top folder is judged without it.
    static const std::string macos_forks = zip_name_key(std::vector<uint32_t>{'_', '_', 'M', 'A', 'C', 'O', 'S', 'X'});
    static const std::string saves = zip_name_key(std::vector<uint32_t>{'s', 'a', 'v', 'e', 's'});
    for (const ZipItem& item : items) {
        const auto& parts = item.parts;
        bool forks = zip_name_key(parts[0]) == macos_forks && (parts.size() > 1 || item.folder);
        if ((parts.size() > 1 || item.folder) && !forks)
            top_folders.insert(zip_name_key(parts[0]));
        // The port's saves\ is the player's: an update never writes there
        // (an empty saves/ folder entry writes nothing and may stay).
        if (!forks && parts.size() >= 2 && zip_name_key(parts[1]) == saves && !(parts.size() == 2 && item.folder)) {
            if (facts)
                facts->refused = "it holds files under saves\\, which are the player's own (a release ships its "
                                 "defaults elsewhere)";
            return false;
        }
        if (!item.folder) {
            std::vector<uint32_t> whole;
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    whole.push_back('/');
                whole.insert(whole.end(), parts[i].begin(), parts[i].end());
            }
            file_names.insert(zip_name_key(whole));
        }
        if (parts.size() > 1 && !item.folder && !forks)
            found.file_count += 1;
    }
    // Exactly one top-level folder, so the check and the apply cannot pick
    // different ones; it holds the setup script.
    const std::string script = "/setup/setup.ps1";
    if (top_folders.size() != 1 ||
        !file_names.count(*top_folders.begin() + zip_name_key(std::vector<uint32_t>(script.begin(), script.end()))))
        return false;
    if (facts) {
        found.items = std::move(items);
        *facts = std::move(found);
    }
    return true;
}
