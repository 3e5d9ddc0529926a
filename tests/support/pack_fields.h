// Little-endian field writes and reads on a pack being built, and the zlib
// CRC the packs carry: the one set every test pack writer and test uses.
// A write past the end grows the pack, so a test can lay a field anywhere;
// a read past the end throws.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace velora::test_support {

inline void pack_put32(std::vector<std::uint8_t>& bytes, std::uint64_t offset, std::uint32_t value) {
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void pack_append32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    pack_put32(bytes, bytes.size(), value);
}

inline void pack_put16(std::vector<std::uint8_t>& bytes, std::uint64_t offset, std::uint16_t value) {
    if (bytes.size() < offset + 2) bytes.resize(offset + 2);
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void pack_putf(std::vector<std::uint8_t>& bytes, std::uint64_t offset, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    pack_put32(bytes, offset, bits);
}

inline std::uint32_t pack_get32(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    if (offset + 4 > bytes.size()) throw std::out_of_range("pack_get32");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return v;
}

inline float pack_getf(const std::vector<std::uint8_t>& bytes, std::uint64_t offset) {
    const std::uint32_t bits = pack_get32(bytes, offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

inline std::uint32_t zlib_crc32_of(const std::uint8_t* data, std::uint64_t size) {
    uLong c = crc32(0, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = static_cast<uInt>(std::min<std::uint64_t>(size, 1u << 30));
        c = crc32(c, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(c);
}

}  // namespace velora::test_support
