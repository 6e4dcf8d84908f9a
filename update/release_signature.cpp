/*
 * Decides whether a downloaded package carries a minisign signature from one of the launcher's
 * release keys, made for the expected version and file name. Key text and signature text are first
 * parsed into raw bytes, and the package is hashed to a 64-byte BLAKE2b digest. The verdict then
 * comes from those three together with the wanted tag and file name, and a refusal can be turned
 * into words for the player. Nothing is kept between calls except the one-time choice of the
 * BLAKE2b implementation, which both hashing functions make before they hash.
 */
#include "update/release_signature.h"

#include <sodium/crypto_generichash_blake2b.h>
#include <sodium/crypto_sign_ed25519.h>

#include "base/platform.h"
#include "base/text.h"

// libsodium's own internals: the processor's features, then the fastest
// BLAKE2b for them (what sodium_init does, without its other parts).
extern "C" int _sodium_runtime_get_cpu_features(void);
extern "C" int _crypto_generichash_blake2b_pick_best_implementation(void);

namespace {

// Gives the 6-bit value of one character, or -1 for anything outside the alphabet; '=' is also -1,
// so the decoder has to deal with padding before it calls this.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Standard base64 with its padding, nothing else in it.
bool base64_decode(const std::string& text, std::string* bytes) {
    if (text.empty() || text.size() % 4 != 0)
        return false;
    bytes->clear();
    for (size_t at = 0; at < text.size(); at += 4) {
        int v[4];
        int padding = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text[at + i];
            // Padding counts only as the third or fourth character of the last group; anywhere
            // else '=' falls through to base64_value and is refused.
            if (c == '=' && at + 4 == text.size() && i >= 2) {
                v[i] = 0;
                padding += 1;
                continue;
            }
            // Once a '=' was seen, only another may follow: "QQ=A" is refused.
            if (padding > 0)
                return false;
            v[i] = base64_value(c);
            if (v[i] < 0)
                return false;
        }
        // Four 6-bit values make 24 bits, and each '=' drops one byte from the end. "QUI=" gives
        // 16, 20, 8, 0, so n is 0x414200; with one padding character the bytes 0x41 and 0x42 are
        // kept.
        uint32_t n = (uint32_t)v[0] << 18 | (uint32_t)v[1] << 12 | (uint32_t)v[2] << 6 | (uint32_t)v[3];
        bytes->push_back((char)(n >> 16));
        if (padding < 2)
            bytes->push_back((char)(n >> 8 & 0xFF));
        if (padding < 1)
            bytes->push_back((char)(n & 0xFF));
    }
    return true;
}

// Splits at '\n' and drops one '\r' before it, so CRLF files read the same. Empty lines are kept,
// which keeps the index usable as a line number; text ending in a newline yields one last empty
// line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The static's initialiser runs once, even when several threads arrive together. The features must
// be read first, because the pick depends on them.
void pick_blake2b_once() {
    static const bool picked = [] {
        _sodium_runtime_get_cpu_features();
        _crypto_generichash_blake2b_pick_best_implementation();
        return true;
    }();
    (void)picked;
}

}  // namespace

// Walks the bytes from last to first, showing the ID as a little-endian number: bytes 01 02 become
// "0201".
std::string key_id_text(const std::string& id) {
    static const char* const hex = "0123456789ABCDEF";
    std::string text;
    for (size_t i = id.size(); i-- > 0;) {
        text.push_back(hex[(uint8_t)id[i] >> 4]);
        text.push_back(hex[(uint8_t)id[i] & 15]);
    }
    return text;
}

// All or nothing: one bad line leaves *keys untouched and puts its number, counted from 1, in
// *bad_line. Text holding only comments and blanks succeeds with no keys, and every well-formed
// signature then ends as unknown_key.
bool read_release_keys(const std::string& text, std::vector<ReleaseKey>* keys, int* bad_line) {
    std::vector<ReleaseKey> found;
    std::vector<std::string> lines = lines_of(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = trimmed(lines[i]);
        if (line.empty() || line[0] == '#' || line.rfind("untrusted comment:", 0) == 0)
            continue;
        std::string bytes;
        // "Ed", the key's ID, the key.
        if (!base64_decode(line, &bytes) || bytes.size() != 42 || bytes.compare(0, 2, "Ed") != 0) {
            if (bad_line)
                *bad_line = (int)i + 1;
            return false;
        }
        // The 42 bytes are 2 of algorithm, 8 of key ID and 32 of public key; check_signature
        // relies on that key length.
        found.push_back({bytes.substr(2, 8), bytes.substr(10, 32)});
    }
    *keys = found;
    return true;
}

// Expects exactly four lines once trailing empty ones are gone: untrusted comment, signature,
// trusted comment, global signature. *signature is written only after all of them pass.
bool read_minisig(const std::string& text, Minisig* signature) {
    std::vector<std::string> lines = lines_of(text);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    const std::string trusted = "trusted comment: ";
    if (lines.size() != 4 || lines[0].rfind("untrusted comment:", 0) != 0 || lines[2].rfind(trusted, 0) != 0)
        return false;
    std::string first, global;
    // "ED": Ed25519 over the BLAKE2b-512 of the file (the legacy "Ed" signs the file itself).
    if (!base64_decode(lines[1], &first) || first.size() != 74 || first.compare(0, 2, "ED") != 0)
        return false;
    if (!base64_decode(lines[3], &global) || global.size() != 64)
        return false;
    // 74 bytes: 2 of algorithm, 8 of key ID, 64 of signature.
    signature->key_id = first.substr(2, 8);
    signature->signature = first.substr(10, 64);
    // Kept untrimmed, since the global signature covers these exact bytes.
    signature->trusted_comment = lines[2].substr(trusted.size());
    signature->global_signature = global;
    return true;
}

bool bytes_prehash(const std::string& bytes, std::string* digest) {
    pick_blake2b_once();
    unsigned char out[64];
    if (crypto_generichash_blake2b(out, sizeof out, (const unsigned char*)bytes.data(), bytes.size(), nullptr, 0) != 0)
        return false;
    digest->assign((const char*)out, sizeof out);
    return true;
}

// Gives the same digest as bytes_prehash for the same content, without holding the whole file in
// memory. After a failed read the digest covers only what was read, so the return value must be
// checked first.
bool package_prehash(const std::wstring& path, std::string* digest) {
    pick_blake2b_once();
    crypto_generichash_blake2b_state state;
    crypto_generichash_blake2b_init(&state, nullptr, 0, 64);
    // Blocks that stay in the processor's cache between the read and the hash.
    bool ok = read_file_in_blocks(path, 256 << 10, [&state](const char* bytes, size_t count) {
        crypto_generichash_blake2b_update(&state, (const unsigned char*)bytes, count);
    });
    unsigned char out[64];
    crypto_generichash_blake2b_final(&state, out, sizeof out);
    digest->assign((const char*)out, sizeof out);
    return ok;
}

// Takes the first non-empty "version:" and "file:" words, split at spaces or tabs; other words are
// ignored. "version:1.2 file:a.zip" gives "1.2" and "a.zip", and a missing word leaves its field
// empty.
SignedFor signed_for(const std::string& trusted_comment) {
    SignedFor found;
    size_t at = 0;
    while (at < trusted_comment.size()) {
        size_t end = trusted_comment.find_first_of(" \t", at);
        std::string word = trusted_comment.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (word.rfind("version:", 0) == 0 && found.version.empty())
            found.version = word.substr(8);
        else if (word.rfind("file:", 0) == 0 && found.file.empty())
            found.file = word.substr(5);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return found;
}

SignatureVerdict check_signature(const Minisig& signature, const std::vector<ReleaseKey>& keys,
                                 const std::string& prehash, const std::string& tag, const std::string& file) {
    // The verify calls take no signature length and read 64 bytes, so sizes are settled before any
    // pointer is passed.
    if (signature.signature.size() != 64 || signature.global_signature.size() != 64 || prehash.size() != 64)
        return SignatureVerdict::unreadable;
    const ReleaseKey* key = nullptr;
    for (const ReleaseKey& candidate : keys)
        if (candidate.id == signature.key_id)
            key = &candidate;
    if (!key)
        return SignatureVerdict::unknown_key;
    const unsigned char* public_key = (const unsigned char*)key->public_key.data();
    if (crypto_sign_ed25519_verify_detached((const unsigned char*)signature.signature.data(),
                                            (const unsigned char*)prehash.data(), prehash.size(), public_key) != 0)
        return SignatureVerdict::bad_signature;
    // The global signature covers the package signature followed by the comment, which ties this
    // comment to this package. Its words are compared only after this holds.
    std::string signed_comment = signature.signature + signature.trusted_comment;
    if (crypto_sign_ed25519_verify_detached((const unsigned char*)signature.global_signature.data(),
                                            (const unsigned char*)signed_comment.data(), signed_comment.size(),
                                            public_key) != 0)
        return SignatureVerdict::bad_comment_signature;
    SignedFor what = signed_for(signature.trusted_comment);
    if (what.version != tag)
        return SignatureVerdict::other_version;
    if (what.file != file)
        return SignatureVerdict::other_file;
    return SignatureVerdict::good;
}

// The comment is quoted only for other_version and other_file, which check_signature returns only
// after the comment's signature has held.
std::string signature_refusal(SignatureVerdict verdict, const Minisig& signature, const std::string& tag,
                              const std::string& file) {
    SignedFor what = signed_for(signature.trusted_comment);
    switch (verdict) {
    case SignatureVerdict::good: return "";
    case SignatureVerdict::unreadable: return "its signature is not one the launcher can read";
    case SignatureVerdict::unknown_key:
        return "it is signed with key " + key_id_text(signature.key_id) +
               ", which is not one of this port's release keys";
    case SignatureVerdict::bad_signature: return "its signature does not match the package";
    case SignatureVerdict::bad_comment_signature: return "its signature's trusted comment has been changed";
    case SignatureVerdict::other_version:
        return "it is signed for version " + (what.version.empty() ? std::string("(none)") : visible_text(what.version)) +
               ", not " + visible_text(tag);
    case SignatureVerdict::other_file:
        return "it is signed for the package " + (what.file.empty() ? std::string("(none)") : visible_text(what.file)) +
               ", not " + visible_text(file);
    }
    return "";
}
