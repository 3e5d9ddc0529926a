// The differences the modules' native bodies keep from the game's routines:
// each a predicate over the inputs it names with its reason, read by the
// modules differential target, which on those inputs still checks the
// outcome the ruling keeps.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

namespace velora::test_support::modules_rulings {

inline bool is_nan(std::uint32_t bits) { return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0; }

// The perspective (0x404310) with a NaN among its field of view, aspect,
// near distance and shifts: both bodies give NaN bounds, planes and matrix
// words, but the native takes the bottom as t - l and the game's routine as
// -h + h x sy, and the x87 picks the other operand's NaN of two, so a NaN's
// sign bit may come out apart. Nothing reads a NaN's sign: the renderer
// only compares against the bounds and planes, which a NaN fails either
// way, and hands the matrix to the device. `words` are the six inputs.
inline bool perspective_of_a_nan(std::span<const std::uint32_t> words) {
    for (std::size_t i = 0; i < words.size(); ++i)
        if (i != 3 && is_nan(words[i])) return true;  // the far distance is copied, never computed with
    return false;
}

// What the ruling keeps: two runs' words, equal but where both are NaN.
inline bool equal_but_for_nans(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !(is_nan(a[i]) && is_nan(b[i]))) return false;
    return true;
}

}  // namespace velora::test_support::modules_rulings
