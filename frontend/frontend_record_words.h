#pragma once

// Small readers and writers the frontend's records share: the size test of
// a record's view, single bytes and 16-bit words through a bounded view,
// float bits, and the x87's conversion toward zero.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::platform::record_words {

// A view that holds at least `size` bytes.
inline bool holds(driving::Bytes view, std::size_t size) { return view.data != nullptr && view.size >= size; }

inline std::uint8_t get8(driving::Bytes b, std::size_t offset) { return b.sub(offset, 1).data[0]; }
inline void put8(driving::Bytes b, std::size_t offset, std::uint8_t v) { b.sub(offset, 1).data[0] = v; }
// The low 16 bits of `v`, little-endian.
inline void put16(driving::Bytes b, std::size_t offset, std::int32_t v) {
    const driving::Bytes w = b.sub(offset, 2);
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(v));
    w.data[0] = static_cast<std::uint8_t>(low);
    w.data[1] = static_cast<std::uint8_t>(low >> 8);
}
inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Toward zero; the integer indefinite for what a 32-bit word cannot hold.
inline std::int32_t trunc_i32(float v) {
    const double d = v;
    if (!(d > -2147483649.0 && d < 2147483648.0)) return static_cast<std::int32_t>(0x80000000u);
    return static_cast<std::int32_t>(d);
}

}  // namespace velora::platform::record_words
