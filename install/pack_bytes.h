// Little-endian field reads and writes shared by the pack readers and
// builders, and the readers' error convention: a reader that refuses a pack
// stores its message (when asked for one) and answers false.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/bytes.h"

namespace velora::platform::pack_bytes {

inline std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t le32(const std::uint8_t* p) { return driving::Bytes::load32(p); }
inline float lef(const std::uint8_t* p) {
    const std::uint32_t bits = le32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Writes into a pack being built; put32 and putf need the bytes already there.
inline void put32(std::vector<std::uint8_t>& out, std::uint64_t offset, std::uint32_t value) {
    driving::Bytes::store32(out.data() + offset, value);
}
inline void putf(std::vector<std::uint8_t>& out, std::uint64_t offset, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put32(out, offset, bits);
}
inline void append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    put32(out, out.size() - 4, value);
}

inline bool fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}
inline bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

// The record sizes of the frontend's animation bodies: components,
// layers, footage and frames.
inline constexpr std::uint64_t kComponentSize = 36;
inline constexpr std::uint64_t kLayerSize = 76;
inline constexpr std::uint64_t kFootageSize = 24;
inline constexpr std::uint64_t kFrameSize = 20;

}  // namespace velora::platform::pack_bytes
