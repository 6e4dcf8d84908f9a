/*
 * Builds the reason text for a failed download from two separate sources: a table lookup for
 * WinHTTP error numbers, and a switch over StreamEnd for how the body ended. Neither function
 * keeps state; the text comes from the arguments and a constant table.
 */
#include "update/download_failures.h"

namespace {

struct KnownError {
    uint32_t code;
    const char* meaning;
};
// The WinHTTP errors a release download meets, by what they mean to a player.
const KnownError known_errors[] = {
    {12002, "the host did not answer in time"},
    {12007, "the host's name could not be found"},
    {12017, "the request was cancelled"},
    {12029, "the host could not be reached"},
    {12030, "the connection broke off"},
    {12031, "the connection was reset"},
    {12037, "the host's certificate has expired"},
    {12038, "the host's certificate names another host"},
    {12044, "the host asked for a client certificate"},
    {12045, "the host's certificate is not from a trusted authority"},
    {12152, "the host's answer could not be read"},
    {12156, "a redirect the launcher does not follow (to plain HTTP or another scheme)"},
    {12157, "the secure channel could not be set up"},
    {12169, "the host's certificate is not valid"},
    {12175, "a TLS failure"},
    {12177, "the host's certificate was revoked"},
};

}  // namespace

std::string winhttp_error_text(uint32_t code) {
    // A plain scan, so the order of the rows does not matter. 12007 gives "the host's name could
    // not be found (WinHTTP error 12007)"; a code without a row falls through to the bare number.
    for (const KnownError& known : known_errors)
        if (known.code == code)
            return std::string(known.meaning) + " (WinHTTP error " + std::to_string(code) + ")";
    return "WinHTTP error " + std::to_string(code);
}

std::string stream_end_reason(StreamEnd end, int64_t bytes, int64_t announced, int64_t stated) {
    switch (end) {
    case StreamEnd::complete:
    // A cancel gives no text either, so an empty result does not by itself mean success.
    case StreamEnd::cancelled: return "";
    case StreamEnd::read_failed: return "the connection broke off after " + std::to_string(bytes) + " bytes";
    case StreamEnd::write_failed: return "the package could not be written (is the disk full?)";
    case StreamEnd::short_body:
        return "the download ended after " + std::to_string(bytes) + " of the " + std::to_string(announced) +
               " bytes the host announced";
    // A stated size of 0 still counts as stated; only a negative one names the general bound.
    case StreamEnd::too_long:
        return "the download ran past the " +
               (stated >= 0 ? std::to_string(stated) + " bytes the release states" : std::string("2 GiB bound"));
    case StreamEnd::stalled: return "the host sent almost nothing for 30 s";
    }
    return "";
}
