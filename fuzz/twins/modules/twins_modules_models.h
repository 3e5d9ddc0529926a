// Race variant 9's model list laid once for both twins: the executable's
// model lists (by a race's class word) and its rival pairs (code byte,
// model), and a relocated race file of up to three races with their rival
// lists. The translation reads the file and the variant's words in guest
// memory and the tables as image bytes, through the game's own list and
// pair routines; the native body reads the file as the variant's host
// image and the tables through the installed image's ranges, here bound
// to one buffer holding the same bytes for the length of its run. Both
// leave the flags of the models the races need.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "install/embedded_exe_ranges.h"
#include "support/translated_fixture.h"

namespace velora::test::modules_models {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using platform::PcRaceMemory;

inline constexpr u32 kModelLists = 0x64E090, kListBytes = 0x64E200, kPairs = 0x5B3C74;
inline constexpr u32 kClasses = 6, kPairCount = 41;
// The race file at its relocated base, the variant's record count and first
// record, and the caller's 40 flags.
inline constexpr u32 kImageBase = 0x31000000, kImageBytes = 0x800;
inline constexpr u32 kVariantBlock = 0x842100, kRecordCount = 0x8421CC, kFirst = 0x8421D0;
inline constexpr u32 kFlags = 0x0C900000, kFlagCount = 40;
inline constexpr u32 kRaceBytes = 76, kClassWord = 36, kRivalsWord = 52, kRivalBytes = 40;

// Each class's list: one of three models, an empty one, the first and last
// flags, one past the flags, a long one with a model twice, and model 29.
inline const std::vector<std::vector<u8>>& class_lists() {
    static const std::vector<std::vector<u8>> lists = {{3, 9, 17}, {}, {0, 39}, {12, 45}, {5, 5, 6, 7, 8, 1, 2}, {29}};
    return lists;
}
// The entry just past the six (class 6) names a list of the image that
// holds a byte of 0x80 or more, a model below 0, as the image's bytes past
// the game's lists may: a race file's class word can name any entry.
inline constexpr u32 kPastClass = kClasses;
inline const std::vector<u8>& past_list() {
    static const std::vector<u8> list = {4, 0x90, 8};
    return list;
}
// The entry after it (class 7) names the first class's list with a count
// whose top bit is set, which the game's list routine reads as below 0.
inline constexpr u32 kNegativeCountClass = kPastClass + 1, kNegativeCount = 0x80000003u;
// The model of each code byte 0 to 40; code 37's lies past the flags.
inline u8 paired_model(u32 key) { return key == 37 ? 44 : static_cast<u8>((key * 7 + 3) % kFlagCount); }

// The tables' bytes from 0x64E090 (lists and their bytes) and from 0x5B3C74.
inline std::vector<u8> list_table() {
    std::vector<u8> t(kListBytes + 16 * (kPastClass + 1) - kModelLists, 0);
    const auto& lists = class_lists();
    for (u32 c = 0; c <= kPastClass; ++c) {
        const std::vector<u8>& list = c < kClasses ? lists[c] : past_list();
        const u32 at = kListBytes + 16 * c, count = static_cast<u32>(list.size());
        std::memcpy(t.data() + 8 * c, &at, 4);
        std::memcpy(t.data() + 8 * c + 4, &count, 4);
        if (count != 0) std::memcpy(t.data() + (at - kModelLists), list.data(), count);
    }
    const u32 first_list = kListBytes;
    std::memcpy(t.data() + 8 * kNegativeCountClass, &first_list, 4);
    std::memcpy(t.data() + 8 * kNegativeCountClass + 4, &kNegativeCount, 4);
    return t;
}
inline std::vector<u8> pair_table() {
    std::vector<u8> t;
    for (u32 k = 0; k < kPairCount; ++k) {
        t.push_back(static_cast<u8>(k));
        t.push_back(paired_model(k));
    }
    return t;
}

// The executable's span holding the two tables, the rest of it zeros: what
// both twins read of the image. A walk past the tables (a code no pair
// holds, a class past the lists) reads on through the same bytes on both
// sides and ends where the installed image's ranges in the span end.
inline constexpr u32 kSpanBase = 0x596000, kSpanEnd = 0x780100;
inline const std::vector<u8>& span() {
    static const std::vector<u8> s = [] {
        std::vector<u8> b(kSpanEnd - kSpanBase, 0);
        const std::vector<u8> lists = list_table(), pairs = pair_table();
        std::memcpy(b.data() + (kModelLists - kSpanBase), lists.data(), lists.size());
        std::memcpy(b.data() + (kPairs - kSpanBase), pairs.data(), pairs.size());
        return b;
    }();
    return s;
}
inline bool in_span(const platform::EmbeddedExeRange& r) { return r.address >= kSpanBase && r.address + r.length <= kSpanEnd; }

// The translation's image: the span whole, the union of the installed
// ranges in it.
inline void tables_image(TranslatedFixture& f) { f.image(kSpanBase, span()); }

// The installed image's ranges bound to the span for one native run; put
// back after.
class BoundTables {
public:
    BoundTables() {
        for (std::size_t i = 0; i < platform::EmbeddedExeRangeCount; ++i) {
            platform::EmbeddedExeRange& r = platform::EmbeddedExeRanges[i];
            saved_[i] = r.bytes;
            r.bytes = in_span(r) ? const_cast<u8*>(span().data()) + (r.address - kSpanBase) : nullptr;
        }
    }
    ~BoundTables() {
        for (std::size_t i = 0; i < platform::EmbeddedExeRangeCount; ++i) platform::EmbeddedExeRanges[i].bytes = saved_[i];
    }
    BoundTables(const BoundTables&) = delete;
    BoundTables& operator=(const BoundTables&) = delete;

private:
    std::array<u8*, platform::EmbeddedExeRangeCount> saved_{};
};

// Word 0's low two bits the races (0 to 3); word 1's nibbles their classes
// (bits 2, 3, 5 and 6 of word 0: the first's past the lists, below);
// word 2's bit i whether race i has rivals and its bits 8 + 2i their
// number (0 to 3, all three races' lists one after the other in the file);
// words 3 to 5 the rivals' code bytes (each of 0 to 40: 30 is model 29's)
// and word 6 the codes' upper bytes; word 7 the file's other bytes.
inline void lay_guest(PcRaceMemory& m, const u32 (&w)[8]) {
    for (u32 i = 0; i < kImageBytes; ++i) m.put8(kImageBase + i, static_cast<u8>(i * 0x3B + w[7]));
    const u32 races = w[0] & 3, first = kImageBase + 0x40;
    m.put32(kRecordCount, races);
    m.put32(kFirst, first);
    for (u32 i = 0; i < races; ++i) {
        const u32 race = first + kRaceBytes * i;
        m.put32(race + kClassWord, (w[1] >> (4 * i) & 0xF) % kClasses);
        if ((w[2] >> i & 1) == 0) {
            m.put32(race + kRivalsWord, 0);
            continue;
        }
        const u32 list = kImageBase + 0x200 + 0x100 * i, rivals = w[2] >> (8 + 2 * i) & 3;
        m.put32(race + kRivalsWord, list);
        for (u32 r = 0; r < rivals; ++r)
            m.put32(list + kRivalBytes * r, (w[3 + i] >> (8 * r) & 0xFF) % kPairCount | (w[6] & 0x7FFFFF00u));
        m.put32(list + kRivalBytes * rivals, 0x80000000u | w[6]);
    }
    // Word 0's bit 2: the first race's class word far past the six lists
    // (2^28 on, from word 0's bits 8 to 23), as a race file may hold one;
    // the entry it names lies outside the executable.
    if ((w[0] & 4) != 0 && races > 0) m.put32(first + kClassWord, 0x10000000u | (w[0] >> 8 & 0xFFFF));
    // Bit 3: the first race's class word past the lists' table (48 to 57,
    // from bits 8 to 11), whose entry lies among the lists' own bytes (at 54
    // class 4's list read as a list word and a count), read on both sides
    // from the span.
    else if ((w[0] & 8) != 0 && races > 0)
        m.put32(first + kClassWord, 48 + (w[0] >> 8 & 0xF) % 10);
    // Bit 5: the first race's class word 6, the entry past the six lists,
    // whose list names a model below 0 after a model it could mark.
    if ((w[0] & 0x20) != 0 && races > 0) m.put32(first + kClassWord, kPastClass);
    // Bit 6: its class word 7, whose count the game reads as below 0.
    else if ((w[0] & 0x40) != 0 && races > 0) m.put32(first + kClassWord, kNegativeCountClass);
    // Bit 4: the first race's first rival a code byte no pair holds (41 to
    // 127, from bits 24 to 30), as a race file may name one.
    if ((w[0] & 0x10) != 0 && races > 0 && (w[2] & 1) != 0 && (w[2] >> 8 & 3) != 0)
        m.put32(kImageBase + 0x200, (kPairCount + (w[0] >> 24 & 0x7F) % (128 - kPairCount)) | (w[6] & 0x7FFFFF00u));
}

}  // namespace velora::test::modules_models
