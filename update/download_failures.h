// Why a download failed, in words the player can pass on: a WinHTTP error
// by its meaning, and how the body ended. The Update page shows it on the
// line under the failure's sentence, and the log keeps it.
#pragma once

#include <cstdint>
#include <string>

#include "update/package_stream.h"

// "a TLS failure (WinHTTP error 12175)"; an unknown code by its number.
std::string winhttp_error_text(uint32_t code);

// How the body ended, with the figures that tell it apart: the bytes that
// came, the length the host announced (0: none), the release's stated size
// (-1: none). Empty for a complete body.
std::string stream_end_reason(StreamEnd end, int64_t bytes, int64_t announced, int64_t stated);
