// Release signatures in minisign's format: the port's trusted public keys
// (launcher\release_keys.txt) and a package's ".minisig" asset, checked with
// libsodium. Only the prehashed form (Ed25519 over the package's BLAKE2b-512),
// which minisign 0.11 makes by default, is taken.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReleaseKey {
    std::string id;          // 8 bytes, as minisign stores them
    std::string public_key;  // 32 bytes
};
// "855321ED83BC71B1": a key ID as minisign names it, as 16 hex digits
// (minisign 0.11 leaves out leading zeros, later ones do not).
std::string key_id_text(const std::string& id);

// The keys file: one minisign public key (base64) a line; blank lines,
// "#" comments and minisign's "untrusted comment:" lines are skipped. False
// (with the line's number in `bad_line`) for a line that is none of these.
bool read_release_keys(const std::string& text, std::vector<ReleaseKey>* keys, int* bad_line = nullptr);

struct Minisig {
    std::string key_id;            // 8 bytes
    std::string signature;         // 64 bytes: of the package's BLAKE2b-512
    std::string trusted_comment;   // after "trusted comment: "
    std::string global_signature;  // 64 bytes: of signature + trusted comment
};
// A .minisig file; false for anything else (a legacy, not prehashed one included).
bool read_minisig(const std::string& text, Minisig* signature);

// BLAKE2b-512 of a file read in cache-sized blocks, as minisign hashes it; false
// when it cannot be read whole.
bool package_prehash(const std::wstring& path, std::string* digest);
bool bytes_prehash(const std::string& bytes, std::string* digest);

// What a signed release is for, read from its trusted comment: "version:<tag>"
// and "file:<package name>" among its words.
struct SignedFor {
    std::string version, file;
};
SignedFor signed_for(const std::string& trusted_comment);

enum class SignatureVerdict { good, unreadable, unknown_key, bad_signature, bad_comment_signature, other_version,
                              other_file };
// The signature against the trusted keys, the package's prehash and the
// release it was asked for (its tag and package name).
SignatureVerdict check_signature(const Minisig& signature, const std::vector<ReleaseKey>& keys,
                                 const std::string& prehash, const std::string& tag, const std::string& file);
// Why a verdict refuses, for the log and the page ("" for good).
std::string signature_refusal(SignatureVerdict verdict, const Minisig& signature, const std::string& tag,
                              const std::string& file);
