// The guest ranges of the executable image that native modules map
// read-only into their address spaces; bound to the installed image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velora::platform {

struct EmbeddedExeRange {
    std::uint32_t address;
    std::uint8_t* bytes;  // null until the image is installed
    std::uint64_t length;
};

inline constexpr std::size_t EmbeddedExeRangeCount = 109;

// Overlapping rows whose union is 0x596000 to 0x780100 and ten short ranges
// above it.
extern EmbeddedExeRange EmbeddedExeRanges[EmbeddedExeRangeCount];

// Points every row at the installed image; registered as an image binding.
void bind_embedded_exe_ranges();

// The first bound row that holds [address, address + length) whole, or
// null (before the image is installed, or when no row holds it).
const EmbeddedExeRange* image_range_covering(std::uint32_t address, std::uint32_t length);

}  // namespace velora::platform
