// The race end's fault, on its own so the formatting's fuzz target links it
// without the runner.
#include <cstdio>

#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
}

}  // namespace

EndUnported::EndUnported(std::uint32_t x86, const std::string& text)
    : std::runtime_error("PC " + hex(x86) + ": " + text), address(x86) {}

}  // namespace velora::platform
