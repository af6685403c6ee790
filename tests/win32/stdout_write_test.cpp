#include "lib/stdout_write.h"

#include <doctest.h>
#include <windows.h>

#include <string>

// Standard output a pipe that nobody reads: writing must never wait on it.
// Lines that cannot go out are refused, the others come out whole and in
// order once the pipe is read.
TEST_CASE("a pipe nobody drains never holds up a line") {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    REQUIRE(CreatePipe(&read_end, &write_end, nullptr, 4096));
    const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
    REQUIRE(SetStdHandle(STD_OUTPUT_HANDLE, write_end));

    int taken = 0;
    int refused = 0;
    for (int i = 0; i < 500; ++i) {
        const std::string line = std::to_string(i) + std::string(200, '.') + "\n";
        (write_at_once(line.data(), line.size()) ? taken : refused) += 1;
    }
    CHECK(taken > 0);
    CHECK(refused > 0);

    // The first line comes out whole once someone reads.
    char first[256] = {};
    DWORD got = 0;
    REQUIRE(ReadFile(read_end, first, 202, &got, nullptr));
    CHECK(std::string(first, got) == "0" + std::string(200, '.') + "\n");
    SetStdHandle(STD_OUTPUT_HANDLE, saved);
}
