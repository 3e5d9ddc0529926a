// The race end's fault, on its own so the formatting's fuzz target links it
// without the runner.
#include <cstdio>

#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using race_end_local::hex;

}  // namespace

EndUnported::EndUnported(std::uint32_t x86, const std::string& text)
    : std::runtime_error("PC " + hex(x86) + ": " + text), address(x86) {}

}  // namespace velora::platform
