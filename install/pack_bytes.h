// Little-endian field reads and the error convention shared by the pack
// readers: a reader that refuses a pack stores its message (when asked for
// one) and answers false.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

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

inline bool fail(std::string* error, const char* message) {
    if (error) *error = message;
    return false;
}
inline bool fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    return false;
}

}  // namespace velora::platform::pack_bytes
