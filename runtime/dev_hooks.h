// The developer switches of one process. The host sets them from the
// environment when it binds to the runtime; the native modules only read
// them.
#pragma once

#include <cstdint>

namespace velora::platform {

struct DevHooks {
    bool fixed_clock = false;  // VLR_HOST_FIXEDCLOCK: time callbacks count calls instead of reading a clock
    bool glyphs = false;       // VLR_HOST_GLYPHS
    std::uint32_t variant = 0;  // VLR_HOST_VARIANT, when variant_set
    bool variant_set = false;
};

DevHooks& dev_hooks();

}  // namespace velora::platform
