// Taking the player's names out of what they share (the support file, the
// problem address): the profile folder (and its 8.3 short form) as
// %USERPROFILE%, then every account name as <user>: the Windows user, the
// Linux login under Wine or Proton (USERNAME is "steamuser" there, but the
// login is in every Z:\home\<login>\ path), and any other account's folder
// name found after \Users\ or /home/ in the text. Names are replaced only as
// whole words, in any letter case, so a user called "Ed" leaves "failed" alone.
#pragma once

#include <string>
#include <vector>

struct PersonalNames {
    std::vector<std::string> profiles;  // "C:\Users\Jane", "C:\Users\JANEDO~1"
    std::vector<std::string> names;     // "Jane", "jane" (the login), ...
};

// The account names a text's paths carry: the folder after "\Users\",
// "/Users/", "\home\" or "/home/" (also with URL-encoded separators), as
// long as it is not a shared one (Public, Default, All Users).
std::vector<std::string> names_in_paths(const std::string& text);

std::string redact_personal(const std::string& text, const PersonalNames& names);
