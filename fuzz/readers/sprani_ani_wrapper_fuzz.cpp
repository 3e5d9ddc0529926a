// The sprite-animation bank binder's reading of an inflated ANI file on
// arbitrary bytes: either a table of timing records, each read from inside
// the payload, or one of its four refusals.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "race_end/sprani_bind.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<FrontendSpriteTiming> records;
    std::string error;
    const bool ok = sprani_ani_timings(std::span<const std::uint8_t>(data, size), "f.sz", records, error);
    if (ok && !error.empty()) __builtin_trap();
    if (!ok && error != "f.sz: ani wrapper" && error != "f.sz: scene" && error != "f.sz: components" &&
        error != "f.sz: scene table")
        __builtin_trap();
    // A scene table entry takes four payload bytes.
    if (size >= 4 && records.size() > (size - 4) / 4) __builtin_trap();
    return 0;
}
