#pragma once
// Compresses a body for a test answer in one of the HTTP content codings.

#include <string>
#include <string_view>

namespace tw_test {

enum class Coding { gzip, deflate, br, zstd };

// The Content-Encoding token: "gzip", "deflate", "br" or "zstd".
const char* coding_name(Coding coding);

// "deflate" is the zlib format, as HTTP means it. Throws on failure.
std::string compress(std::string_view data, Coding coding);

}  // namespace tw_test
