// The x86 truncating float-to-integer conversion, written so that the C++
// conversion only ever sees a value it can represent: toward zero for
// values in [-2^31, 2^31), and for NaN, infinities and everything outside
// either the step's own error or the substitute the step gives (the x86
// integer indefinite 0x80000000 unless the step names another).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace velora::driving {

inline constexpr std::int32_t kIntegerIndefinite = INT32_MIN;

// The one range test: finite and -2^31 <= v < 2^31.
inline std::optional<std::int32_t> truncate_checked(double v) {
    if (!(v >= -2147483648.0 && v < 2147483648.0)) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// A conversion whose step refuses values outside the range with a domain
// error carrying the step's text.
inline std::int32_t truncate_or_throw(double v, const char* text) {
    const std::optional<std::int32_t> r = truncate_checked(v);
    if (!r) throw std::domain_error(text);
    return *r;
}

// A conversion that answers `substitute` for values outside the range.
inline std::int32_t truncate_or(double v, std::int32_t substitute = kIntegerIndefinite) {
    return truncate_checked(v).value_or(substitute);
}

// Truncation toward zero to 64 bits, keeping the low 8 bits; 0 for NaN and
// everything outside [-2^63, 2^63).
inline std::uint8_t truncate_low_byte(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
}

// x86 0x582194, the runtime's float-to-integer conversion as its callers
// use it: toward zero through a signed 64-bit integer, of which the low 32
// bits are the answer. NaN and values outside [-2^63, 2^63) give the 64-bit
// integer indefinite 0x8000000000000000, whose low half is 0. A single
// converts exactly, so the one body serves float and x87 callers alike.
inline std::uint32_t pc_ftol2_582194(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
}

// The game's 32-bit integer sums and products, formed in unsigned 32-bit so
// that they wrap as the x86 registers do instead of overflowing.
inline std::int32_t wrap_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrap_mul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

// 16-bit angle arithmetic: sums and differences formed in unsigned 32-bit
// and cut to 16 bits, so no signed overflow is ever involved.
inline std::uint16_t angle_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::uint16_t angle_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int16_t as_i16(std::uint16_t v) { return static_cast<std::int16_t>(v); }

}  // namespace velora::driving
