// The differences the traffic family keeps between the traffic runtime's
// native rows and the sets' translations of the same game routines: each a
// predicate over the laid guest state and the call with its reason, read by
// the family's twin tables and by the traffic differential target, so that
// both pass exactly the inputs named here.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"

namespace velora::test_support::traffic_rulings {

// 0x40F080 (a vector set to a length) on a vector whose length is not above
// the floor writes nothing, and the game's routine leaves in AX the x87
// status word of its comparison, whose stack-top field is the caller's x87
// stack; the router's native row is called without the caller's x87 state
// and keeps the caller's EAX. No caller reads EAX there: every caller passes
// the vector itself as the destination and reads the vector. Holds for that
// routine when the length (the game's x87 sum, as the routine forms it) is
// not above 0.0001, a NaN included; the vector's bytes must be mapped.
inline bool short_vector_status_word(const platform::PcRaceMemory& m, std::uint32_t routine, std::uint32_t v) {
    if (routine != 0x40F080 || m.find(v, 12) == nullptr) return false;
    using driving::X87;
    const X87 x = m.f32(v), y = m.f32(v + 4), z = m.f32(v + 8);
    const X87 length = driving::x87_sqrt((x * x + y * y) + z * z);
    return !(length.value > 0.0001);
}

// 0x40A3E0, 0x40A410 and 0x40A440 (the current matrix turned about X, Y or
// Z) by an angle whose magnitude is infinite or at least 2^63, where the
// x87 sine and cosine leave their operand in place: the native matrix
// stack refuses the turn, as a rotation of that operand is none; the sets'
// routines go through the game's maths import, which the bridge answers as
// the x87 computes it, and turn the matrix by the operand left in place.
// Both are kept: the import's answer is the game's own on guest memory,
// and the native stack serves native callers that never pass such angles.
inline bool rotation_outside_sincos_domain(std::uint32_t routine, std::uint32_t angle_bits) {
    if (routine != 0x40A3E0 && routine != 0x40A410 && routine != 0x40A440) return false;
    const std::uint32_t magnitude = angle_bits & 0x7FFFFFFFu;
    // Infinite, or a finite float of at least 2^63 (NaN excluded).
    return magnitude >= 0x5F000000u && magnitude <= 0x7F800000u;
}

// 0x4493E0 (the camera blend weight) while neither the camera override (the
// word at 0x82E7D8) nor the automatic scene's state 3 holds: the
// translation answers the frame weight, the word at 0x634B34, where the
// native row answers the whole weight 1.0. Kept: nothing in this system
// writes the frame weight, so the word the translation reads is only the
// image's, and the native row's callers see the weight the frame would
// have. The answer alone differs; neither writes a byte. Holds for that
// routine when the three words are mapped and the frame weight is not 1.0.
inline bool camera_blend_frame_weight(const platform::PcRaceMemory& m, std::uint32_t routine) {
    if (routine != 0x4493E0 || m.find(0x82E7D8, 4) == nullptr || m.find(0x79FB4E, 1) == nullptr ||
        m.find(0x634B34, 4) == nullptr)
        return false;
    if (m.u32(0x82E7D8) != 0) return false;
    if ((m.u8(0x79FB4E) & 3) == 2) {
        const std::uint32_t work = m.find(0x799CA0, 4) != nullptr ? m.u32(0x799CA0) : 0;
        if (m.find(work + 28, 4) == nullptr || m.u32(work + 28) == 3) return false;
    }
    return !(m.f32(0x634B34) == 1.0f);
}

// The frame weight's bits as the translation's answer carries them where
// the ruling above holds: the x87 load of a signalling NaN makes it quiet
// (its top fraction bit set), every other pattern passes unchanged. Kept as
// bit work: a host float widened and narrowed back may be folded away by
// the compiler and keep the signalling pattern.
inline std::uint32_t frame_weight_as_loaded(std::uint32_t bits) {
    const bool nan = (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
    return nan ? bits | 0x00400000u : bits;
}

// A vector or matrix row whose output (its first argument) lies partly over
// one of its inputs, starting elsewhere: the game's routines store each
// output component as they go and read the input components they still
// need afterwards, so the first stores feed the later components (the
// angles of a matrix over the matrix's rows likewise); the native rows read
// their inputs whole first. Kept: the game's callers pass an output that is
// either its own record or exactly one of the inputs, never one shifted
// over an input, and the native rows serve the same callers. An output
// exactly over an input vector is no part of this ruling (both read each
// component before they store it there); an angle triple over the matrix's
// first row is, as the angles are no components of the row.
struct RowInputs {
    std::uint32_t routine;
    std::uint32_t out_bytes;
    std::uint8_t inputs;        // bit i: argument i is an input record
    std::uint32_t input_bytes;  // the size of each input record
    bool exact = false;         // an output exactly over an input counts too
};
inline constexpr RowInputs kRowInputs[] = {
    {0x40A7D0, 12, 0b10, 12},   {0x40A820, 12, 0b10, 12},  {0x40A840, 12, 0b10, 12},  {0x40EF40, 12, 0b110, 12},
    {0x40EFA0, 12, 0b110, 12},  {0x40EFF0, 12, 0b110, 12}, {0x40F080, 12, 0b10, 12},  {0x40F180, 12, 0b1010, 12},
    {0x40F1F0, 12, 0b110, 12},  {0x40F480, 12, 0b110, 12}, {0x449640, 12, 0b10, 48, true},  {0x449800, 12, 0b10, 12},
    {0x449860, 12, 0b1110, 12},
};
inline bool output_shifted_over_input(std::uint32_t routine, const std::uint32_t* args, std::size_t count) {
    for (const RowInputs& r : kRowInputs) {
        if (r.routine != routine || count == 0) continue;
        const std::uint64_t out = args[0];
        if (out == 0) return false;
        for (std::size_t i = 1; i < count && i < 8; ++i) {
            if ((r.inputs >> i & 1u) == 0 || args[i] == 0 || (args[i] == args[0] && !r.exact)) continue;
            const std::uint64_t in = args[i];
            if (out + r.out_bytes > in && in + r.input_bytes > out) return true;
        }
        return false;
    }
    return false;
}

// 0x4B01A0 (a rival's start speed in race variant 9) while a race runs with
// its start flag up, for a rank above 6: the native row refuses, as its
// rank factor table holds seven entries (ranks 0 to 6); the game's routine
// reads the word after the table as the factor, which its translation
// keeps on guest memory (the game's own reading). Both are kept: a refusal
// latches the race before a factor from outside the table reaches a car's
// speed natively. Holds for that routine when the state is 5, the start
// flag byte is not 0 and the rank's low byte is above 6; the native twin
// refuses there and the translation runs.
inline bool start_speed_rank_past_table(std::uint32_t routine, std::uint32_t state, std::uint8_t start_flag,
                                        std::uint32_t rank) {
    return routine == 0x4B01A0 && state == 5 && start_flag != 0 && (rank & 0xFFu) > 6;
}

// 0x487570 (a car's gear-shift speeds) over a parameter column of more than
// six gears: the native twin refuses, as the car work's speed tables hold
// six gears (seven words each with their open ends); the game's routine
// reads the count again on each pass and writes past each table into the
// next and beyond, which its translation keeps on guest memory. Kept: the
// game's parameter files hold at most six gears, and the native
// construction refuses such a column before its gear speeds are taken.
// Holds when the column's gear count word (row 56) is above 6; the native
// twin refuses there and the translation runs.
inline bool gear_count_past_tables(std::uint32_t gears) { return gears > 6; }

// 0x4F1A90 and 0x4F1BA0 (a category's records and their count by name) over
// a loaded block the category file check refuses (its tables past the byte
// count, a relocation or an entry's offset past it, or hashes out of
// ascending unsigned order), or one not wholly mapped: the router's row
// answers none, as a file that fails the check holds no category; the
// game's search bisects the record's index all the same, which its
// translation keeps on guest memory. Kept: the race's loader hands the
// search only files it read whole, and the native row never answers an
// offset from a table it has not checked. Holds when the block's bytes
// [block, block + byte count) are not all mapped or fail the check; the
// native row answers 0 there.
inline bool category_file_refused(const platform::PcRaceMemory& m, std::uint32_t block, std::uint32_t bytes) {
    if (bytes < 8 || m.find(block, bytes) == nullptr) return true;
    const std::uint8_t* data = m.at(block, bytes, false);
    const auto word = [data](std::uint64_t at) {
        return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 | std::uint32_t{data[at + 2]} << 16 |
               std::uint32_t{data[at + 3]} << 24;
    };
    const std::uint64_t length = bytes, categories = word(0), relocations = word(4);
    if (relocations > (length - 8) / 8) return true;
    const std::uint64_t table = 8 + 8 * relocations;
    if (12 * categories + 12 > length - table) return true;
    for (std::uint64_t i = 0; i < relocations; ++i)
        if (std::uint64_t{word(8 + 8 * i)} + 4 > length || word(12 + 8 * i) > length) return true;
    for (std::uint64_t i = 0; i < categories; ++i) {
        if (i > 0 && word(table + 12 * i) < word(table + 12 * (i - 1))) return true;
        if (word(table + 12 * i + 8) > length) return true;
    }
    return false;
}

// 0x4F1A90 (a category's records by name) over a file the check passes,
// for a name whose hash lies above every entry's and equals the further
// entry's after the table, where that entry's record offset lies past the
// file: the router's row refuses with a clear error, as an offset past the
// file is the file's fault and the file check does not cover that entry;
// the game's search answers the data base plus the offset, which its
// translation keeps on guest memory. Kept: the native row never hands a
// pointer past the file it checked, and the game's own files end their
// table with an entry no name's hash meets. Holds for that routine when the
// block's bytes [block, block + byte count) are mapped and pass the check,
// the record's hash name is given as `hash`, and the further entry's hash
// is `hash` with every entry's below it and its offset above the byte
// count; the native row refuses there and the translation answers.
inline bool further_entry_offset_past_file(const platform::PcRaceMemory& m, std::uint32_t routine, std::uint32_t block,
                                           std::uint32_t bytes, std::uint32_t hash) {
    if (routine != 0x4F1A90 || category_file_refused(m, block, bytes)) return false;
    const std::uint32_t categories = m.u32(block), table = block + 8 + 8 * m.u32(block + 4);
    for (std::uint32_t i = 0; i < categories; ++i)
        if (m.u32(table + 12 * i) >= hash) return false;
    const std::uint32_t further = table + 12 * categories;
    return m.u32(further) == hash && m.u32(further + 8) > bytes;
}

// 0x457480 (a car's route progress) and 0x457770 (the local player's,
// stored in its race record) where a course run lies under the car: the
// native rewrite computes the progress as its own description gives it,
// the differences in single precision and the products, sums and
// quotients in double with the cross products, the lengths and the first
// distance rounded to single; the game's routine keeps every x87 step in
// single precision, which its translation keeps. The float a caller stores
// may then differ in its last bits. Kept: each twin follows the rule given
// for it, and no caller compares one body's progress with the other's (a
// machine's cars all take the one body of its build). Holds for those
// routines when the road info found a run; there the progress word alone
// is kept apart (refusal, EAX and every other byte agree, and the two stay
// within route_progress_bound of each other), and where no run is found both answer the image's word. A caller's copy
// of the progress is kept apart the same way: the LAN car's tick 0x4A60D0
// stores it in its entry's +100 once both twins have placed the car.
inline bool route_progress_precision(std::uint32_t routine, bool run_found) {
    return (routine == 0x457480 || routine == 0x457770) && run_found;
}

// How far the two rules' progress (route_progress_precision) may lie apart
// for a car at `car` over the run of the road info block `info` (its normal
// at 24, the corners A, B, C, D at 36, 48, 60, 72), found from the two rules
// themselves rather than from where the car stands: infinity where either
// rule's quotient may be any value. With u = 2^-24, a single-precision
// step's rounding: the edges B - A and D - C and the car's offsets from A and
// from C are single-precision differences in both rules, so they agree.
// A cross product's component (say e.y n.z - e.z n.y) is rounded once
// natively and three times by the game's steps: they part by at most
// 3u (|e.y n.z| + |e.z n.y|). A distance q = (c . d) / |c| then parts by the
// components' share of that over |d| plus the game's three products and two
// sums (3u of the sum of |c_i d_i|), both over |c|, and by q itself times the
// length's and the quotient's roundings (the length's share of the
// components' difference besides). The progress q2 / (q1 + q2) moved by
// d1 and d2 moves by (q1 d2 - q2 d1) / (s (s + d1 + d2)) with s = q1 + q2,
// which is at most twice (|q1| d2 + |q2| d1) / s^2 while |d1| + |d2| stays
// within |s| / 2, and unbounded past it; the sum's, the quotient's, the
// position's addition and the stored float's roundings add 4u of the
// progress. Each term is doubled for the steps this count treats as exact
// (a double's rounding, the stored first distance). A car near its run keeps
// the distances within the run's size, and the bound a few units of the last
// place; a car far from it has two large distances whose sum is the run's
// length, and the quotient inherits their rounding over that length.
// Below the smallest normal single the stored float's rounding is no
// longer a share of the progress but half of the fixed step 2^-149: a
// progress there (course position 0, the car a subnormal distance from
// C-D) whose one rule lands on a midpoint of that grid and whose other
// lies beside it stores one step apart, so the bound adds that step.
inline double route_progress_bound(const std::uint8_t* info, const float car[3], std::uint32_t position) {
    constexpr double u = 1.0 / 16777216.0;
    const auto at = [info](std::size_t offset, int i) {
        float f;
        __builtin_memcpy(&f, info + offset + 4 * i, 4);
        return static_cast<double>(f);
    };
    struct Edge {
        double q, dq;
    };
    const double n[3] = {at(24, 0), at(24, 1), at(24, 2)};
    // first: A-B with c = e x n; else C-D with c = n x e.
    const auto edge = [&](std::size_t from, std::size_t to, std::size_t origin, bool first) -> Edge {
        double e[3], d[3];
        for (int i = 0; i < 3; ++i) {
            e[i] = static_cast<float>(at(to, i) - at(from, i));
            d[i] = static_cast<float>(static_cast<double>(car[i]) - at(origin, i));
        }
        double c[3], m[3];
        for (int i = 0; i < 3; ++i) {
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            c[i] = first ? e[j] * n[k] - e[k] * n[j] : n[j] * e[k] - n[k] * e[j];
            m[i] = std::fabs(e[j] * n[k]) + std::fabs(e[k] * n[j]);
        }
        double dot = 0, length2 = 0, spread = 0, shift = 0, stretch = 0;
        for (int i = 0; i < 3; ++i) {
            dot += c[i] * d[i];
            length2 += c[i] * c[i];
            spread += std::fabs(c[i] * d[i]);
            shift += 3 * u * m[i] * std::fabs(d[i]);
            stretch += 3 * u * m[i] * std::fabs(c[i]);
        }
        const double length = std::sqrt(length2);
        // A product or sum past the single-precision range is the game's
        // infinity, the native rule's finite double.
        constexpr double kFloatRange = 3.4028234663852886e38 / 4;
        if (!(length > 0) || !(spread < kFloatRange) || !(length2 < kFloatRange))
            return {0, std::numeric_limits<double>::infinity()};
        const double q = dot / length;
        const double dq = (shift + 3 * u * spread) / length + std::fabs(q) * (4 * u + stretch / length2 + 2 * u);
        return {q, 2 * dq};
    };
    const Edge a = edge(36, 48, 36, true), b = edge(60, 72, 60, false);
    const double s = a.q + b.q, moved = a.dq + b.dq;
    if (!(moved < std::fabs(s) / 2)) return std::numeric_limits<double>::infinity();
    const double f = b.q / s;
    constexpr double kSubnormalStep = 0x1p-149;
    return 2 * (2 * (std::fabs(a.q) * b.dq + std::fabs(b.q) * a.dq) / (s * s) +
                4 * u * (std::fabs(f) + static_cast<double>(position))) +
           kSubnormalStep;
}

// Two runs' float words that differ only where both hold a NaN: the x87
// model both twins compute with (bridge/x87.h) passes a NaN on by the host's
// operand order, not by the x87's rule of the larger significand, so which
// NaN comes out follows how each body orders its operands; neither keeps
// the game's NaN, and no reader of these words tells one NaN from another.
// Holds when every differing aligned word of the two blocks is a NaN in
// both.
inline bool nan_words_only(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes) {
    bool any = false;
    for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
        std::uint32_t x = 0, y = 0;
        for (int k = 0; k < 4; ++k) x |= std::uint32_t{a[i + k]} << (8 * k), y |= std::uint32_t{b[i + k]} << (8 * k);
        if (x == y) continue;
        const auto nan = [](std::uint32_t w) { return (w & 0x7F800000u) == 0x7F800000u && (w & 0x007FFFFFu) != 0; };
        if (!nan(x) || !nan(y)) return false;
        any = true;
    }
    return any;
}

}  // namespace velora::test_support::traffic_rulings
