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

}  // namespace

std::vector<CachedImage> parse_disc_cache(const std::string& text) {
    std::vector<CachedImage> images;
    bool in_image = false;  // file lines belong to the image line before them
    for (const std::string& line : split_lines(text)) {
        std::vector<std::string> fields = tab_fields(line);
        CachedImage image;
        if (fields[0] == "image" && fields.size() == 5 && parse_unsigned(fields[2], &image.size) &&
            parse_signed(fields[3], &image.modified)) {
            image.path = fields[1];
            image.hashes.whole = fields[4] == "-" ? "" : fields[4];
            images.push_back(image);
            in_image = true;
        } else if (fields[0] == "file" && fields.size() == 3 && in_image) {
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
