// The names inside a release zip as Windows, .NET and PowerShell's archive
// module would write them: decoding, the parts that are refused, and the
// letter-case folding that makes two names one file on NTFS.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ntfs_names.h"  // decode_utf8, ntfs_upper

// .NET's Char.IsWhiteSpace: what PowerShell's archive module trims.
bool is_dotnet_white_space(uint32_t c);

// A path part that every one of them keeps as written: at most 255 UTF-16
// units (what NTFS holds), not empty, no white
// space at either end, no control character (C0 or C1) or <>"|?*: anywhere,
// not only dots, no dot at the end, and no device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, COM and LPT with a superscript 1-3, CONIN$, CONOUT$, with
// any extension).
bool zip_part_is_plain(const std::vector<uint32_t>& part);

// Upper case as NTFS compares names, and "\" as "/": two names with the
// same key are one file on Windows. Keys of parts joined with the key of "/"
// are the key of the joined name.
std::string zip_name_key(const std::vector<uint32_t>& name);

// True when `alias` could be the 8.3 short name Windows gives `long_name` in
// the same folder ("LONGFI~1.TXT" for "Long file name.txt", or the hashed
// "LO1B2C~1.TXT" after four of them): a file written under the alias would
// open the other. Cautious: any numeric tail, both forms, and a letter
// outside ASCII (which the code page decides) matches any.
bool could_be_short_alias(const std::vector<uint32_t>& alias, const std::vector<uint32_t>& long_name);

// could_be_short_alias over every pair of one folder's names (each name once),
// in time linear in their number: the long names are indexed by their short
// stems, and only names already in 8.3 form with a tilde are looked up.
bool folder_has_short_alias(const std::vector<std::vector<uint32_t>>& names);
