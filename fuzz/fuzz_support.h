// What the fuzz targets share: fixing up the CRC fields of an input so the
// reader's later checks are reached instead of every mutation stopping at
// the checksum.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace velora::fuzz {

// A guest block of `size` bytes (rounded up to 16) from the bump region
// [next, end), as the network library's allocator answers; 0 when it does
// not fit.
inline std::uint32_t bump_block(std::uint32_t& next, std::uint32_t end, std::uint32_t size) {
    const std::uint32_t rounded = (size + 15) & ~15u;
    if (rounded > end - next) return 0;
    const std::uint32_t block = next;
    next += rounded;
    return block;
}

inline std::uint32_t word(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    if (at > b.size() || b.size() - at < 4) return 0;
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

inline void put(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint32_t v) {
    if (at > b.size() || b.size() - at < 4) return;
    std::memcpy(b.data() + at, &v, 4);
}

// The CRC-32 of [offset, offset + size) when that range lies inside.
inline bool crc_of(const std::vector<std::uint8_t>& b, std::uint64_t offset, std::uint64_t size, std::uint32_t& crc) {
    if (offset > b.size() || b.size() - offset < size) return false;
    crc = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data() + offset, static_cast<uInt>(size)));
    return true;
}

// The first input byte chooses whether the CRCs are fixed up, so both the
// checksum path and everything behind it get exercised.
inline bool take_fixup_flag(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0) return false;
    const bool fix = (data[0] & 1) != 0;
    ++data;
    --size;
    return fix;
}

}  // namespace velora::fuzz
