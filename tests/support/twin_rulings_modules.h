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

// The fields of view (0x483C10) with a NaN screen width or height or base
// field of view: both bodies give NaN fields of view, but of two NaN
// operands the x87 helpers keep the first one's bits, and the native
// multiplies m by h / w where the game's routine multiplies h / w by m, so
// the payload may come from the other operand. A screen's shape is the
// display mode's, never a NaN, and nothing reads a NaN field of view's bits.
inline bool fields_of_view_of_a_nan(std::uint32_t width, std::uint32_t height, std::uint32_t base) {
    return is_nan(width) || is_nan(height) || is_nan(base);
}

// The reflection matrix (0x408A80, and a view set through slot 0 of
// 0x410F90, which ends in it) with a NaN in its third column: the native
// negates elements 2, 6 and 10 as its own description has it, where the
// game's routine multiplies them by the image's -1.0, and the x87 keeps a
// NaN operand's sign through a product but flips it through a negation.
// Every other value comes out the same both ways. Nothing reads a NaN's
// sign: the matrix goes to the texture stages' constants and the
// environment effect, where a NaN element draws the same either way.
// `third_column` is elements 2, 6 and 10 as either body stores them.
inline bool reflection_of_a_nan(std::span<const std::uint32_t> third_column) {
    for (const std::uint32_t bits : third_column)
        if (is_nan(bits)) return true;
    return false;
}

// The eye and look-at step (0x485590) with an eye height the placement
// leaves NaN: its last step raises the eye to the ground's clearance (the
// ground's height + 0.75), the native body when the clearance is not below
// the eye, as its own description has it, the game's routine when the
// clearance is at or above the eye, so of a NaN eye the native keeps the
// clearance and the game's routine the NaN. A NaN eye comes only from NaN
// or infinite words of the camera record, the car or the camera tables,
// which no race holds, and the native's is the sounder end (a number). The
// target checks on these inputs that the native eye is the clearance and
// every other byte the same. `eye_y` is the game routine's eye height.
inline bool eye_of_a_nan(std::uint32_t eye_y) { return is_nan(eye_y); }

// What the rulings keep: two runs' words, equal but where both are NaN.
inline bool equal_but_for_nans(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && !(is_nan(a[i]) && is_nan(b[i]))) return false;
    return true;
}

// The racers' release (0x47DA40) with a racer that keeps its value under a
// rival index past the six-value table (the race file's byte +118 is read
// as given): the native release refuses, as its own description has it
// ("505370: rival index outside 8514A4"), where the translation passes the
// racer over and releases the rest. Neither writes past the table. The
// target checks on these inputs that the native refused with that text and
// that the translation left the table as it was laid. `keeps` and `rivals`
// are the racers' words +96 and bytes +118.
inline bool rival_past_the_table(std::span<const std::uint32_t> keeps, std::span<const std::uint32_t> rivals) {
    for (std::size_t i = 0; i < keeps.size() && i < rivals.size(); ++i)
        if (keeps[i] != 0 && rivals[i] > 5) return true;
    return false;
}

// Race variant 9's display (0x4B0490 and its event entry 0x4B0790) with a
// language index above 5: the native display refuses, as its own
// description has it ("4B0490: language outside the marker tables"),
// where the game's marker model lookups (0x45AF80, 0x45AF90) do not test
// the index and take the words that follow their tables, so the
// translation draws its road markers with those. The race end keeps the
// index of the installation's language, 0 to 5, and no race gives another.
// The target checks on these inputs that the native refused with that text
// after the same rival markers and that the translation ran.
inline bool language_past_the_marker_tables(std::uint32_t language) { return language > 5; }

// The race area's leader rows (0x455B80, 0x455BA0, 0x455BD0, the followed
// leader's stage choice fields and its second array's byte) with a network
// manager running: the native row refuses, as its row is written ("7F1930
// with a network manager"), for the native side keeps no LAN leader record,
// where the translation reads the byte from the record the word at 0x7F1930
// points at. Offline both answer 0 and are compared. The target checks on
// these inputs that the native refused with that text and the translation
// answered the leader's field, writing nothing. `network_manager` is the
// runtime context's flag.
inline bool leader_with_a_network_manager(std::uint8_t network_manager) { return network_manager == 1; }

// The LAN finish (0x457940) after the traffic runtime latched on a fault
// of its own run earlier in the race: the native finish stamps the own
// entry's clocks and then refuses at the countdown, as its own description
// has it ("457940: CommRace 456790: " and the latch's text), for it counts
// down in that runtime's network run, where the translation counts down
// over the table itself and goes on. The latch is the native runtime's own
// fault state, which no caller's word, peer's byte or file decides, and
// after it the race's traffic is stopped already. The target checks on
// these inputs that the native refused with that text after the three
// stamps alone and that the translation ran. `latched` is the latch.
inline bool finish_with_the_traffic_latched(bool latched) { return latched; }

}  // namespace velora::test_support::modules_rulings
