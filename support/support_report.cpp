/*
 * Turns a SupportFacts snapshot into text a player can send: the support file, and the
 * title-and-body address for a problem report. Both the file and the summary are gathered in one
 * string, with list and log lines made printable one at a time, and the personal names are taken
 * out of the finished text in a single pass. Only the support file then gets CRLF line ends, so
 * everything before that step works with bare LF. The address builder takes ready text and only
 * encodes and cuts it.
 */
#include "support/support_report.h"

#include <cstdio>

#include "base/sizes.h"
#include "base/text.h"
#include "support/redaction.h"

namespace {

// An empty path gives "none" and the other arguments are ignored. An empty `check` prints the
// game's name in the place where the check's own line would stand, and an empty `sha1` drops that
// part altogether.
std::string disc_line(const std::string& path, uint64_t size, const std::string& id, const std::string& check,
                      const std::string& sha1) {
    if (path.empty())
        return "none";
    std::string shown_id;
    // Works byte by byte: anything outside 0x20 to 0x7E becomes "?", so "AB" followed by a byte 01
    // shows as "AB?". Bytes from 0x80 up fail one of the two tests whether char is signed or not.
    for (char c : id)
        shown_id += (c >= 0x20 && c < 0x7F) ? c : '?';
    return visible_text(path) + " (" + std::to_string(size) + " bytes, ID " + (shown_id.empty() ? "unreadable" : shown_id) +
           (sha1.empty() ? "" : ", SHA-1 " + sha1) + "): " +
           (check.empty() ? "Zarvel Brimlet (USA)" : visible_text(check));
}

void section(std::string& out, const char* title) { out += std::string("\n== ") + title + "\n"; }

// Each line of outside text stays one line of the file.
void lines_of(std::string& out, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        out += visible_text(line) + "\n";
}

// The count (size_t)-1 is the largest there is, so last_lines() drops nothing and serves only to
// split the text and strip the CRs. An empty string stands for both a missing and an empty file.
void whole_file(std::string& out, const char* title, const std::string& text) {
    section(out, title);
    if (text.empty())
        out += "(missing or empty)\n";
    else
        lines_of(out, last_lines(text, (size_t)-1));
}

// Puts a CR before every LF without looking at what precedes it, so the input must have bare LF
// ends: "\r\n" would come out as "\r\r\n". last_lines() strips the CR from the files' lines before
// they get here.
std::string with_crlf(const std::string& text) {
    std::string out;
    // Room for one added CR per 20 characters. It is only a hint; with shorter lines the string
    // grows by itself.
    out.reserve(text.size() + text.size() / 20);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

// Splits the whole text first and then drops lines from the front. "a\r\nb\n\nc" with count 2
// gives "a", "b", "", "c" and keeps "" and "c". A line end at the very end of the text adds no
// empty line, and an empty text gives no lines.
std::vector<std::string> last_lines(const std::string& text, size_t count) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t stop = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, stop - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    // The test also keeps `lines.end() - count` inside the vector, which matters for the huge
    // count that whole_file() passes.
    if (lines.size() > count)
        lines.erase(lines.begin(), lines.end() - count);
    return lines;
}

std::string redact_user(const std::string& text, const std::string& profile, const std::string& user) {
    PersonalNames names;
    names.profiles = {profile};
    names.names = {user};
    return redact_personal(text, names);
}

// support_text() and problem_summary() both get their names here, so a name added here disappears
// from both.
PersonalNames personal_names_of(const MachineFacts& m) {
    PersonalNames names;
    names.profiles = {m.user_profile, m.short_profile};
    names.names = m.login_names;
    names.names.push_back(m.user_name);
    return names;
}

std::string support_file_name(const std::string& stamp) { return "support-" + stamp + ".txt"; }

std::string crash_report_summary(const CrashReportFile& report) {
    // The name: crash-YYYYMMDD-HHMMSS.txt.
    const std::string& n = report.name;
    std::string when = "time unknown";
    // The size test comes first because n[14] is read after it. The first non-digit from 6 on must
    // be at 14 (eight date digits) and from 15 on at 21 (six time digits), so something must
    // follow the time: a bare 21-character name finds none and stays "time unknown". The digits'
    // ranges are not looked at.
    if (n.size() >= 21 && n.compare(0, 6, "crash-") == 0 && n[14] == '-' &&
        n.find_first_not_of("0123456789", 6) == 14 && n.find_first_not_of("0123456789", 15) == 21)
        when = n.substr(6, 4) + "-" + n.substr(10, 2) + "-" + n.substr(12, 2) + " " + n.substr(15, 2) + ":" +
               n.substr(17, 2) + ":" + n.substr(19, 2);
    const std::string label = "Exception code: ";
    size_t at = report.text.find(label);
    std::string code = "no exception code in it";
    if (at != std::string::npos) {
        // The label holds no line end, so `end` lies at or past its 16 characters and the
        // subtraction cannot wrap. With the label at 0 and the code 0xC0000005, `end` is 26 and 26
        // - 0 - 16 = 10 characters are taken. Without a line end the rest of the text is taken.
        size_t end = report.text.find_first_of("\r\n", at);
        code = report.text.substr(at + label.size(), end == std::string::npos ? std::string::npos
                                                                              : end - at - label.size());
    }
    return n + ": " + when + ", " + code;
}

std::string support_text(const SupportFacts& f) {
    std::string out = "Zarvel Brimlet launcher support file\n";
    out += "Written: " + (f.written_at.empty() ? std::string("time unknown") : f.written_at) + "\n";
    section(out, "Launcher");
    out += "Version: " + (f.launcher_version.empty() ? std::string("development build") : f.launcher_version) + "\n";
    out += "Mode: " + f.mode + "\n";
    out += std::string("Game built: ") + (f.game_built ? "yes" : "no") + "\n";
    out += std::string("Disc in baserom: ") + (f.disc_in_baserom ? "yes" : "no") + "\n";
    out += std::string("Setup script present: ") + (f.setup_script_present ? "yes" : "no") + "\n";
    out += "Port folder: " + (f.port_folder.empty() ? std::string("unknown") : f.port_folder) + "\n";
    out += "Last setup command: " + (f.last_setup_command.empty() ? std::string("none") : f.last_setup_command) + "\n";
    // The width alone decides whether the window counts as drawn. Adding 0.5 before the cast
    // rounds to the nearest whole DPI: a scale of 1.1 gives 105.6, shown as 106 and not 105.
    out += "Window: " + (f.window_width > 0 ? std::to_string(f.window_width) + " x " + std::to_string(f.window_height)
                                           : std::string("not drawn yet")) +
           " at " + std::to_string((int)(96 * f.ui_scale + 0.5f)) + " DPI\n";
    out += "Save backups: " + (f.save_backups.empty() ? std::string("none") : f.save_backups) + "\n";
    out += "Kept for going back: " + (f.kept_version.empty() ? std::string("none") : visible_text(f.kept_version)) + "\n";
    section(out, "System");
    const MachineFacts& m = f.machine;
    out += "Windows: " + m.windows_version + "\n";
    out += "Wine: " + (m.wine_version.empty() ? std::string("no") : m.wine_version) + "\n";
    for (const std::string& variable : m.compatibility_variables)
        out += variable + "\n";
    out += "Graphics card: " + f.graphics_card + " (Direct3D feature level " + f.feature_level + ")\n";
    out += "Processor: " + m.processor + " (AVX " + (m.avx ? "yes" : "no") + ", AVX2 " + (m.avx2 ? "yes" : "no") + ")\n";
    out += "Memory: " + size_text(m.memory_bytes) + "\n";
    out += "Free space on the port's drive: " + size_text(m.free_bytes) + "\n";
    section(out, "Disc images");
    out += "Chosen: " + disc_line(f.chosen_disc, f.chosen_disc_size, f.chosen_disc_id, f.chosen_disc_check, f.chosen_disc_sha1) + "\n";
    out += "In baserom: " + disc_line(f.baserom_disc, f.baserom_disc_size, f.baserom_disc_id, f.baserom_disc_check, f.baserom_disc_sha1) + "\n";
    section(out, "Crash reports in support\\");
    if (f.crash_reports.empty())
        out += "none\n";
    for (const CrashReportFile& report : f.crash_reports)
        out += crash_report_summary(report) + "\n";
    section(out, "Controllers");
    if (f.controllers.empty())
        out += "none connected\n";
    lines_of(out, f.controllers);
    section(out, "Launcher log (last 500 lines)");
    // The sizes are unsigned, so subtracting 500 from a shorter log would wrap to a huge offset.
    // 620 lines start at 120; 300 lines start at 0.
    size_t from = f.log_lines.size() > 500 ? f.log_lines.size() - 500 : 0;
    lines_of(out, std::vector<std::string>(f.log_lines.begin() + from, f.log_lines.end()));
    if (f.log_lines.empty())
        out += "(empty)\n";
    section(out, "setup.log (last 200 lines)");
    if (f.setup_log.empty())
        out += "(missing or empty)\n";
    else
        lines_of(out, last_lines(f.setup_log, 200));
    whole_file(out, "saves\\settings.ini", f.settings_ini);
    whole_file(out, "saves\\controls.ini", f.controls_ini);
    whole_file(out, "mods\\mods.ini", f.mods_ini);
    // Text added to `out` must go in above this line, or it would miss the redaction. The line
    // ends come last, as with_crlf() needs bare LF.
    return with_crlf(redact_personal(out, personal_names_of(m)));
}

namespace {

// RFC 3986's unreserved characters stay; every other byte is %XX.
std::string url_encoded(const std::string& text) {
    std::string out;
    // The unsigned type keeps `c >> 4` within 0 to 15 as an index into the digits; a negative char
    // would index outside them. Byte C3 becomes %C3, and a blank becomes %20, not "+".
    for (unsigned char c : text) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~';
        if (plain) {
            out += (char)c;
        } else {
            out += '%';
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string problem_report_address(const std::string& new_issue_page, const std::string& title,
                                   const std::string& body, size_t max_length) {
    // The head is kept whole and counted first. Only the body is cut, and it is left out when the
    // head already fills `max_length`.
    std::string head = new_issue_page + "?title=" + url_encoded(title) + "&body=";
    std::string encoded;
    for (size_t i = 0; i < body.size();) {
        // One whole UTF-8 character at a time: a cut never splits one.
        size_t length = 1;
        // The lead byte tells the character's length; ASCII and stray continuation bytes count as
        // one. If the body ends inside a character, substr() takes what is there and `i` steps
        // past the end, which ends the loop.
        unsigned char lead = (unsigned char)body[i];
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        std::string piece = url_encoded(body.substr(i, length));
        // Measures the encoded piece: a two-byte character costs six characters. With 90 used and
        // a limit of 95 it would reach 96, so the loop stops there, and nothing later is tried
        // even if it were shorter.
        if (head.size() + encoded.size() + piece.size() > max_length)
            break;
        encoded += piece;
        i += length;
    }
    return head + encoded;
}

std::string problem_summary(const SupportFacts& f, size_t failing_lines) {
    std::string out = "Launcher " + (f.launcher_version.empty() ? std::string("development build") : f.launcher_version) +
                      " (" + f.mode + ") on Windows " + f.machine.windows_version;
    if (!f.machine.wine_version.empty())
        out += " under Wine " + f.machine.wine_version;
    out += "\n\nWhat happened:\n\n\nThe last lines of the log:\n```\n";
    size_t from = f.log_lines.size() > failing_lines ? f.log_lines.size() - failing_lines : 0;
    lines_of(out, std::vector<std::string>(f.log_lines.begin() + from, f.log_lines.end()));
    out += "```\n\nPlease attach the support file (About > Save a support file; it is in the support folder).\n";
    // Redacted while still plain text; once URL-encoded, a name with a blank or an accent would no
    // longer read as it is spelled.
    return redact_personal(out, personal_names_of(f.machine));
}
