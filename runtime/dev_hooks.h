// The developer switches of one process. The host sets them from the
// environment when it binds to the runtime; the native modules only read
// them.
#pragma once

#include <cstdint>

namespace velora::platform {

struct DevHooks {
    // The developer log's switch. Nothing in the program sets it, so the
    // log stays silent unless a debugger or a test turns it on.
    std::uint8_t log = 0;
    bool fixed_clock = false;  // VLR_HOST_FIXEDCLOCK: time callbacks count calls instead of reading a clock
    bool glyphs = false;       // VLR_HOST_GLYPHS
    std::uint32_t variant = 0;  // VLR_HOST_VARIANT, when variant_set
    bool variant_set = false;
};

DevHooks& dev_hooks();

// The developer log: the formatted text and a newline on standard error
// while the log switch is 1; nothing otherwise.
void dev_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace velora::platform
