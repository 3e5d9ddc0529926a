/*
 * Files a result into a ten-row ranking table and reads words out of the Races.bin records. Both
 * inserts work alike: compare with the bottom row, search upwards for the lowest row that beats
 * the newcomer, move the rows below it down and write the new row over the gap. They differ in
 * direction, higher scores first against lower times first. The record readers share one bounds
 * check and throw EndUnported instead of returning a partial answer.
 */
#include "race_end/record_tables.h"

#include "bridge/bytes.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using u8 = std::uint8_t;

// The name field holds 15 characters and a zero. The player's name comes
// from the player's file, so a longer one is cut there rather than run over
// the entry's next fields.
void write_name(PcRaceMemory& m, u32 entry) {
    // Bytes behind the terminating zero keep what the row held before, since nothing pads the
    // field.
    u32 i = 0;
    for (; i < 15; ++i) {
        const u8 c = m.u8(kPlayerName + i);
        if (c == 0) break;
        m.put8(entry + i, c);
    }
    m.put8(entry + i, 0);
}

// Bits 0 and 1 are the flags and the value sits above them: 1, 0 and 5 give 21. Only the low six
// bits of the value survive.
u8 flags_byte(u32 flag0, u32 flag1, u32 flag_value) {
    return static_cast<u8>((flag0 & 1) | ((flag1 & 1) << 1) | (flag_value << 2));
}

// Entries place .. 8 one place down, from the bottom up, word by word.
void shift_down(PcRaceMemory& m, u32 table, u32 size, u32 place) {
    // Going from the bottom up copies each row before it is overwritten; row 9 is lost. Row
    // `place` keeps its old contents until the caller fills it. The index is signed so that place
    // 0 can end the loop at -1, and place 9 moves nothing.
    for (std::int32_t k = 8; k >= static_cast<std::int32_t>(place); --k) {
        for (u32 w = 0; w < size; w += 4) m.put32(table + size * (k + 1) + w, m.u32(table + size * k + w));
    }
}

}  // namespace

u32 record_insert_447750(PcRaceMemory& m, u32 table_base, u32 group_offset, u32 t, u32 score, u32 value, u32 flag0,
                         u32 flag1, u32 flag_value, u32 extra) {
    const u32 table = table_base + group_offset + 4 + 320 * t;
    if (m.u32(table + 32 * 9 + 20) > score) return 0;
    u32 place = 0;
    // Looks at rows 8 to 0 and stops at the lowest one that is strictly better. With 90, 80, 80,
    // 70 on top, a score of 80 stops at row 0 and takes place 1, above both older 80s. If no row
    // is better, place stays 0.
    for (u32 k = 9; k-- > 0;) {
        if (m.u32(table + 32 * k + 20) > score) {
            place = k + 1;
            break;
        }
    }
    if (place == 1) m.put8(kBonusByte, 1);
    shift_down(m, table, 32, place);
    const u32 entry = table + 32 * place;
    m.put32(entry + 24, value);
    m.put8(entry + 17, static_cast<u8>(extra));
    m.put32(entry + 20, score);
    m.put8(entry + 28, flags_byte(flag0, flag1, flag_value));
    m.put8(entry + 16, m.u8(kPlayerByte));
    write_name(m, entry);
    return 1;
}

// The caller must pass an entry size that is a multiple of 4, because rows move word by word, and
// laps that end before `flags_offset`, because the flags byte is written after them. A total equal
// to row 9 still ranks.
u32 record_insert_time(PcRaceMemory& m, u32 table, u32 size, u32 total, const u32* laps, u32 lap_count, u32 flag0,
                       u32 flag1, u32 flag_value, u32 flags_offset) {
    if (m.u32(table + size * 9 + 20) < total) return 0;
    u32 place = 0;
    for (u32 k = 9; k-- > 0;) {
        if (m.u32(table + size * k + 20) < total) {
            place = k + 1;
            break;
        }
    }
    if (place == 1) m.put8(kBonusByte, 1);
    shift_down(m, table, size, place);
    const u32 entry = table + size * place;
    m.put32(entry + 20, total);
    for (u32 i = 0; i < lap_count; ++i) m.put32(entry + 24 + 4 * i, laps[i]);
    m.put8(entry + flags_offset, flags_byte(flag0, flag1, flag_value));
    m.put8(entry + 16, m.u8(kPlayerByte));
    write_name(m, entry);
    return 1;
}

// ---- Races records -----------------------------------------------------------------

namespace {

constexpr const char* kOutside = "Races record outside Races.bin";

// The word at byte `offset` of record `index`, when the file holds it whole.
bool record_word(const RaceAssetPack& pack, std::uint64_t index, u32 offset, u32& out) {
    const std::uint64_t at = pack.records_offset + std::uint64_t{kRaceRecordSize} * index + offset;
    // The first test keeps the subtraction from wrapping below zero. At 98 of 100 bytes only 2
    // remain, so the word is refused.
    if (at > pack.bytes.size() || pack.bytes.size() - at < 4) return false;
    out = driving::Bytes::load32(pack.bytes.data() + at);
    return true;
}

const RaceAssetPack& loaded(const RaceAssetPack* pack) {
    if (pack == nullptr) throw EndUnported(0x4F1A90, "Races.bin not loaded");
    return *pack;
}

}  // namespace

std::int32_t races_selected_index(const RaceAssetPack* pack, u32 selected) {
    if (pack == nullptr || selected >= pack->count) return -1;
    return static_cast<std::int32_t>(selected);
}

u32 races_selected_word(const RaceAssetPack* pack, std::int32_t index, u32 offset) {
    // The missing selection is reported first, even when the pack is absent too.
    if (index < 0) throw EndUnported(0x83637C, "no selected Races record");
    u32 word = 0;
    if (pack == nullptr || !record_word(*pack, static_cast<std::uint64_t>(index), offset, word))
        throw EndUnported(0x4F1A90, kOutside);
    return word;
}

u32 races_count_group(const RaceAssetPack* pack, u32 group) {
    const RaceAssetPack& p = loaded(pack);
    u32 n = 0;
    for (u32 i = 0; i < p.count; ++i) {
        u32 word = 0;
        if (!record_word(p, i, 0, word)) throw EndUnported(0x4F1A90, kOutside);
        if (word == group) ++n;
    }
    return n;
}

bool races_has_entry(const RaceAssetPack* pack, u32 group, u32 entry) {
    const RaceAssetPack& p = loaded(pack);
    for (u32 i = 0; i < p.count; ++i) {
        u32 word = 0;
        if (!record_word(p, i, 0, word)) throw EndUnported(0x4F1A90, kOutside);
        if (word != group) continue;
        // `word` is reused: it held the group and now takes the entry. The search ends at the
        // first match, so later records are not checked against the file's size.
        if (!record_word(p, i, 4, word)) throw EndUnported(0x4F1A90, kOutside);
        if (word == entry) return true;
    }
    return false;
}

}  // namespace velora::platform
