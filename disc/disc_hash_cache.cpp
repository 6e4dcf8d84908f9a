#include "disc/disc_hash_cache.h"

#include "base/text.h"
#include "base/text_lines.h"

namespace {

std::vector<std::string> tab_fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// What the launcher writes: 40 lower-case hex digits.
bool sha1_text(const std::string& text) {
    return text.size() == 40 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A path as a file system holds it: not empty, no control character (a
// line break or tab in one would not read back as written).
bool plain_path(const std::string& text) {
    for (char c : text)
        if ((unsigned char)c < 0x20)
            return false;
    return !text.empty();
}

}  // namespace

std::vector<CachedImage> parse_disc_cache(const std::string& text) {
    std::vector<CachedImage> images;
    bool in_image = false;  // file lines belong to the image line before them
    for (const std::string& line : split_lines(text)) {
        std::vector<std::string> fields = tab_fields(line);
        CachedImage image;
        // Only what the launcher itself writes is taken back: a damaged line
        // is passed over like any other malformed one.
        if (fields[0] == "image" && fields.size() == 5 && plain_path(fields[1]) &&
            parse_unsigned(fields[2], &image.size) && parse_signed(fields[3], &image.modified) &&
            (fields[4] == "-" || sha1_text(fields[4]))) {
            image.path = fields[1];
            image.hashes.whole = fields[4] == "-" ? "" : fields[4];
            images.push_back(image);
            in_image = true;
        } else if (fields[0] == "file" && fields.size() == 3 && in_image) {
            if (plain_path(fields[1]) && sha1_text(fields[2]))
                images.back().hashes.files[fields[1]] = fields[2];
        } else {
            in_image = in_image && (line.empty() || line[0] == '#');
        }
    }
    return images;
}

std::string disc_cache_text(const std::vector<CachedImage>& images) {
    std::string text = "# The launcher's disc image checks: an image is hashed again when its size or time changes.\n";
    for (const CachedImage& image : images) {
        text += "image\t" + image.path + "\t" + std::to_string(image.size) + "\t" + std::to_string(image.modified) +
                "\t" + (image.hashes.whole.empty() ? "-" : image.hashes.whole) + "\n";
        for (const auto& file : image.hashes.files)
            text += "file\t" + file.first + "\t" + file.second + "\n";
    }
    return text;
}

const CachedImage* find_cached(const std::vector<CachedImage>& images, const std::string& path, uint64_t size,
                               int64_t modified) {
    for (const CachedImage& image : images)
        if (image.path == path && image.size == size && image.modified == modified)
            return &image;
    return nullptr;
}

void remember_image(std::vector<CachedImage>* images, const CachedImage& image, size_t keep) {
    for (size_t i = 0; i < images->size(); ++i)
        if ((*images)[i].path == image.path)
            images->erase(images->begin() + (long)i--);
    images->insert(images->begin(), image);
    if (images->size() > keep)
        images->resize(keep);
}
