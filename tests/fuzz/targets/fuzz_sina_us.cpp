// Sina's US lines (gb_...): the input is the codes without their gb_, up to
// the first line feed, then the answer body; the answer is checked as
// sina_target.h says.

#include <cstdint>

#include "quotes/sina_js.h"
#include "sina_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_sina_market("fuzz_sina_us", "gb_", data, size);
}
