// NAVI_PUB init and control: the reset of the navigation and Thrill Chase
// words, the check whether the native HUD can serve the race's objects, the
// participant blocks, and the per-tick stage, timer, mission and LAN words.
#include <array>
#include <cstdint>

#include "hud/hud_local.h"
#include "hud/navi_display.h"
#include "hud/navi_n.h"
#include "hud/navi_pub.h"
#include "hud/navi_quest.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using hud_local::kNone;

using hud_local::kPreset;
using hud_local::kRaceState;
using hud_local::kVariant;
// Both tables have 60-byte records, and kParticipants lies 480 bytes, or eight records, past
// kSlots. Participant k is therefore slot 8 + k, which is why participant_active reads the state
// byte at that index.
constexpr u32 kParticipants = 0x799D18, kSlotStates = 0x79FB48, kSlots = 0x799B38;
// 632 is 0x278, so the word at +0x274 that car_blocks sets is the last one of a block.
constexpr u32 kBlocks = 0x842C18, kBlockBytes = 632;
// Six records of 56 bytes end at 0x842BF0, which reset_words uses as a word of its own.
constexpr u32 kLabels = 0x842AA0, kLabelBytes = 56;

using navi_draw::latch;

// The count is in words but the step is in bytes: a step of 8 writes every other word and leaves
// those between untouched.
void fill(PcRaceMemory& m, u32 first, u32 count, u32 value, u32 step = 4) {
    for (u32 i = 0; i < count; ++i) m.put32(first + step * i, value);
}

u32 participant_car(const PcRaceMemory& m, u32 k) { return m.u32(kParticipants + 60 * k); }

// Participant 0 counts as active without a look at its state. For the others the state byte is
// tested first, so the car address is followed only when the low two bits are 2.
bool participant_active(const PcRaceMemory& m, u32 k) {
    if (k == 0) return true;
    return (m.u8(kSlotStates + 8 + k) & 3) == 2 && m.u8(participant_car(m, k) + 0x12) != 0;
}

bool rank_of(N& n, u32 car, u32& rank) { return navi::rank_45a2b0(n.s, n.m, n.m.u8(car + 0x10), rank); }

// Runs before the checks that can refuse, so these words are already reset when init returns
// false.
void reset_words(N& n) {
    PcRaceMemory& m = n.m;
    m.put32(0x84477C, 0);
    // One flag picks both 0x2C00xx words and the speed factor, which have to agree. The factor
    // 0.6215 turns 100 km/h into 62.15 mph.
    const bool kmh = m.u32(0x7C24BC) == 0;
    m.put32(0x844778, kmh ? 0x2C00AFu : 0x2C00B1u);
    m.put32(0x842C0C, kmh ? 0x2C00AEu : 0x2C00B0u);
    m.putf(0x688B30, kmh ? 1.0f : 0.6215f);
    m.put32(0x8447F8, 1);
    m.put32(0x8446EC, 1);
    m.put32(0x8446D0, 1);
    fill(m, 0x8447AC, 14, kNone);
    m.put32(0x8446C8, 0);
    m.put32(0x8446E4, 0);
    m.put16(0x8446E8, 0);
    m.put16(0x8447F4, 0);
    m.put32(0x842BF0, kNone);
    m.put16(0x8447A4, 0);
    m.put32(0x8447E4, kNone);
    // With no stage remembered, the first control tick sees a change of stage and fills the word
    // of its level.
    m.put32(0x844844, kNone);
    m.put32(0x84488C, kNone);
    // One word per traffic car; a negative count writes none.
    const std::int32_t traffic = m.i32(0x680AD4);
    for (std::int32_t i = 0; i < traffic; ++i) m.put32(0x8447FC + 4 * static_cast<u32>(i), 0);
    // The first of these words is a sprite handle that navi_pub_destroy gives back; kNone says
    // that none is held.
    fill(m, 0x844630, 32, kNone);
    m.put16(0x844708, 0);
    m.put16(0x844900, 0);
    m.put32(0x8447F0, 0);
    m.put32(0x844904, 0);
    m.put32(0x842C10, 0);

    for (u32 w : {0x7F1C94u, 0x7F23DCu, 0x7F1CACu, 0x7F23C4u, 0x7F1C80u}) m.put32(w, 0);
    // Destroy walks the same 16 records. A zero first word makes it skip the record, and +0x24 is
    // the sprite handle.
    for (u32 k = 0; k < 16; ++k) {
        m.put32(0x7F2038 + 56 * k, 0);
        m.put32(0x7F2038 + 56 * k + 0x24, kNone);
    }
    for (u32 w : {0x7F8B20u, 0x7F8B24u, 0x7F1C64u, 0x7F1994u, 0x7F8B28u}) m.put32(w, 0);
    m.put16(0x7F8B2C, 0);
    m.put32(0x7F8B30, 0);
    m.put32(0x7F2988, 0);
    m.putf(0x7F1C38, 0.0f);
    m.putf(0x7F1C40, 0.0f);
    m.put32(0x7F8B4C, 0);
    m.put32(0x7F8B50, 0);
    m.put32(0x7F8B54, kNone);
    m.put32(0x7F8B58, kNone);
    m.put16(0x7F8B5C, 0);
    m.put32(0x7F8B60, 0);
    m.put32(0x7F8B64, 0);
    m.putf(0x7F8B6C, 0.0f);
    m.putf(0x7F8B70, 0.0f);
    m.put16(0x7F8BB4, 0);
    m.put16(0x7F8BB6, 0);
    m.put32(0x7F8B68, kNone);
    for (u32 w : {0x7F2434u, 0x7F246Cu, 0x7F2474u}) m.put32(w, kNone);
    fill(m, 0x7F24EC, 7, 0);
    m.put32(0x7F2428, 3);
    for (u32 w : {0x7F2430u, 0x7F2470u, 0x7F24C8u, 0x7F24D0u, 0x7F24D4u, 0x7F24E8u, 0x7F24E4u, 0x7F2478u, 0x7F2508u})
        m.put32(w, 0);
    fill(m, 0x7F2438, 5, 0);
    fill(m, 0x7F244C, 5, 0);
    for (u32 w : {0x7F247Cu, 0x7F2460u, 0x7F2464u, 0x7F2468u, 0x7F2524u, 0x7F2528u, 0x7F1978u, 0x7F8AFCu, 0x7F19F8u})
        m.put32(w, 0);
    for (u32 k = 0; k < 20; ++k) {
        const u32 r = 0x7F1A08 + 28 * k;
        m.put32(r, 0);
        m.put32(r + 0x14, kNone);
        m.put16(r + 0x18, 0xFFFF);
    }
    for (u32 w : {0x7F1C54u, 0x7F1C58u, 0x7F1C5Cu, 0x7F1C3Cu}) m.put32(w, 0);
    m.put16(0x7F1CA8, 0);
    m.put32(0x7F1C60, 0);
    // This half-word is the upper part of the word at 0x7F1C58 that the loop above clears, so it
    // must be written after that loop.
    m.put16(0x7F1C5A, 0xFFFF);
}

// Preset 0 only: the objects whose own routines the native HUD does not run.
bool objects_served(N& n) {
    PcRaceMemory& m = n.m;
    if (m.u32(kPreset) != 0) return true;
    const std::array<std::uint8_t, 18>& table = NaviExeTables::kinds_45dccc();
    // Scanning starts past the participant slots, and the first object that cannot be served
    // decides the result.
    for (u32 slot = 32; slot < 308; ++slot) {
        if ((m.u8(kSlotStates + slot) & 3) != 2) continue;
        const u32 kind = m.u32(m.u32(kSlots + 60 * slot) + 0x5C);
        // Kind 10 also lies in the table's range of 5 to 22. Testing it here first means it is
        // reported with 0x43F2F0 and never looked up.
        if (kind == 10 || kind == 34 || kind == 57) {
            latch(n, 0x43F2F0);
            return false;
        }
        // The range test keeps the index inside the 18 entries: kind 5 reads entry 0 and kind 22
        // reads entry 17.
        if (kind >= 5 && kind <= 22 && table[kind - 5] != 2) {
            latch(n, 0x45D950);
            return false;
        }
    }
    return true;
}

// Counts the quest's route entries. Offsets are 64-bit against the copied
// bytes, so a large quest number never wraps back into the table.
bool count_routes(N& n, u32 quest) {
    PcRaceMemory& m = n.m;
    // The total is kept in race memory and raised entry by entry, so it must start at zero; a
    // refusal halfway leaves the part counted so far.
    m.put32(0x7F24CC, 0);
    const std::array<std::uint8_t, 13312>& table =
        m.u32(kPreset) == 0 ? NaviExeTables::quests_5a94d8() : NaviExeTables::quests_5ac818();
    // A record is 32 entries of 10 bytes. The table's 13312 bytes hold 41 whole records, so quest
    // 42 would start at 13440 and its first read is already refused.
    const std::uint64_t record = std::uint64_t{quest} * 320;
    const auto s16 = [&](std::uint64_t at, std::int32_t& out) {
        if (at + 2 > table.size()) return false;
        out = static_cast<std::int16_t>(table[at] | table[at + 1] << 8);
        return true;
    };
    for (std::uint64_t e = 0; e < 32; ++e) {
        const std::uint64_t at = record + 10 * e;
        std::int32_t head = 0, second = 0, third = 0;
        if (!s16(at, head)) break;
        // A head of zero or less ends the list early and counts as success.
        if (head <= 0) return true;
        if (!s16(at + 2, second) || !s16(at + 4, third)) break;
        // The unsigned cast folds two tests into one: a negative third value such as -1 becomes
        // 65535 and fails the limit of 25.
        if (second > 0 && static_cast<std::uint16_t>(third) <= 25) m.put32(0x7F24CC, m.u32(0x7F24CC) + 1);
        // A list that fills all 32 entries has no end mark and is still valid. Only a read past
        // the table reaches the latch below.
        if (e == 31) return true;
    }
    latch(n, 0x45E0C5);
    return false;
}

void clear_quests(PcRaceMemory& m) {
    m.put32(0x7F24B8, 0);
    m.put32(0x7F24BC, 0);
    for (u32 q = 0; q < 15; ++q) {
        const u32 r = 0x7F2548 + 68 * q;
        // The whole 68-byte record is zeroed first; the marks that differ from zero are then laid
        // over it, so this order matters.
        fill(m, r, 17, 0);
        m.put8(r, 0xFF);
        m.put32(r + 4, 41);
        fill(m, r + 8, 5, kNone);
        m.put8(r + 0x40, 0);
    }
    m.put32(0x7F8B34, 0);
    m.put32(0x688B34, kNone);
    fill(m, 0x8446B0, 4, 0);
    fill(m, 0x8446D4, 4, 0);
    fill(m, 0x844894, 4, 0);
    // This word contains the byte 0x8448A6, which ghost_marker needs nonzero, so no marker is
    // drawn until something sets it.
    m.put32(0x8448A4, 0);
    fill(m, 0x844780, 8, 0);
    fill(m, 0x84481C, 8, 0);
    fill(m, 0x844710, 8, 0);
    fill(m, 0x844848, 16, 0);
    m.put16(0x844840, 0);
    // The ghost marker's current opacity starts at zero, so the marker fades in when it first
    // appears.
    m.putf(0x8448AC, 0.0f);
}

void after_blocks(PcRaceMemory& m) {
    m.put32(0x844890, 0);
    m.put32(0x8447A8, kNone);
    m.put32(0x8446CC, kNone);
    m.putf(0x84470C, 200.0f);
    m.put32(0x844704, kNone);
    m.put32(0x842A9C, kNone);
}

void reset_labels(PcRaceMemory& m) {
    m.put8(0x8447A0, 0xFF);
    m.put8(0x8447EC, 0xFF);
    m.put8(0x844888, 0xFF);
    for (u32 i = 0; i < 6; ++i) {
        const u32 r = kLabels + kLabelBytes * i;
        m.put8(r, 0);
        m.put8(r + 1, 0);
        m.put32(r + 0x08, 0);
        // +0x0C holds the current position and +0x0D the one before. Both start equal, so a fresh
        // label shows no change between them.
        m.put8(r + 0x0C, static_cast<std::uint8_t>(i));
        m.put8(r + 0x0D, static_cast<std::uint8_t>(i));
        m.put8(r + 0x0E, 0xFF);
        m.put8(r + 0x0F, 0);
        m.put8(r + 0x10, 1);
        m.put32(r + 0x14, 0);
        m.put32(r + 0x18, 0);
        for (u32 f = 0x1C; f <= 0x28; f += 4) m.putf(r + f, 0.0f);
        m.put32(r + 0x2C, 0);
        m.put32(r + 0x30, 0);
        m.put32(r + 0x34, kNone);
    }
    fill(m, 0x8428B8, 120, 0);
    // These are the ten bonus rows of the score panel, which shows a row only while its count at
    // +0x0C is at least 1.
    for (u32 row = 0; row < 10; ++row) m.put32(0x8444C8 + 36 * row + 0x0C, kNone);
    m.put32(0x8448A8, kNone);
    m.put32(0x842A98, kNone);
    // hand_over releases the sprite held in this word, so it must not keep a stale handle from an
    // earlier race.
    m.put32(0x844700, kNone);
    m.put32(0x8446FC, 0);
    m.put32(0x8446C0, 0);
    for (u32 i = 0; i < 20; ++i) m.putf(0x8448B0 + 4 * i, 0.0f);
    m.putf(0x8446C4, 0.0f);
}

void split_timer(N& n) {
    PcRaceMemory& m = n.m;
    const std::int16_t timer = m.i16(0x8446E8);
    // While the count runs, the event bits are not looked at, so a new event cannot restart it. A
    // nonzero byte at 0x780248 holds the count still.
    if (timer >= 1) {
        if (m.u8(0x780248) == 0) m.put16(0x8446E8, static_cast<std::uint16_t>(timer - 1));
        return;
    }
    const u32 events = m.u32(0x7D39F0);
    if ((events & 2) == 0) return;
    // Bit 2 starts the count of 240 that common_tail reads. Bit 8 only adds the two sounds and has
    // no effect without bit 2.
    m.put16(0x8446E8, 240);
    if ((events & 8) == 0) return;
    n.sound(77);
    const u32 variant = m.u32(kVariant);
    n.sound(variant == 4 || variant == 6 ? 485 : 364);
}

bool sector_end(N& n) {
    // True here means there was nothing to do. The caller stops the tick only when the sector
    // routine itself fails.
    if (n.m.u32(0x7D3934) != 300) return true;
    if (!sectors_4ba3a0(n)) return false;
    n.sound(93);
    return true;
}

void beeps(N& n) {
    PcRaceMemory& m = n.m;
    if (m.u32(0x7D38F0) != 0) return;
    const std::int32_t r = m.i32(0x7D394C);
    if (r >= 601) {
        m.put32(0x688B38, 999);
        return;
    }
    // The sound plays when the masked remainder equals the period, so it comes more often as r
    // shrinks: one value in 16 up to 600 (588 & 15 is 12), one in 8 up to 420 (413 & 7 is 5) and
    // one in 4 up to 240 (102 & 3 is 2).
    const u32 period = r < 241 ? 2 : r < 421 ? 5 : 12;
    const u32 mask = r < 241 ? 3 : r < 421 ? 7 : 15;
    // A negative r is taken as 0, whose phase never equals a period, so it stays silent.
    const u32 phase = static_cast<u32>(r < 0 ? 0 : r) & mask;
    m.put32(0x688B38, period);
    m.put32(0x844908, phase);
    if (phase != period) return;
    const u32 variant = m.u32(kVariant);
    n.sound((variant == 3 || variant == 4) && m.u8(0x7DE784) != 0 ? 247 : 20877);
}

// The entrant count is taken as it lies: above six the records run on into
// the following navigation words until the map refuses, as the game's do.
bool entrant_labels(N& n) {
    PcRaceMemory& m = n.m;
    // All six presence marks are cleared before the entrants are walked, so a label without an
    // entrant in this tick stays unmarked.
    for (u32 i = 0; i < 6; ++i) m.put32(kLabels + kLabelBytes * i + 0x14, 0);
    if (m.u32(kVariant) == 4) {
        latch(n, 0x456E30);
        return false;
    }
    const std::int32_t count = m.i32(0x80FB2C);
    const std::array<std::uint8_t, 256>& pairs = NaviExeTables::labels_5b3c34();
    for (std::int32_t i = 0; i < count; ++i) {
        const u32 ui = static_cast<u32>(i);
        const u32 r = kLabels + kLabelBytes * ui;
        // A handle of zero or more selects a 160-byte entrant entry; a negative one stands for the
        // player's own car, read from participant 0.
        const std::int32_t h = m.i32(m.u32(0x80FB1C) + 20 * ui + 0x10);
        // The old values move to the previous-value bytes before the new ones overwrite them.
        m.put8(r + 0x01, m.u8(r));
        m.put8(r + 0x0D, m.u8(r + 0x0C));
        m.put8(r, static_cast<std::uint8_t>(i + 1));
        m.put8(r + 0x0C, static_cast<std::uint8_t>(i));
        m.put32(r + 0x14, 1);
        u32 rank;
        if (h >= 0) {
            const u32 e = 0x80FB00 + 160 * static_cast<u32>(h);
            m.put32(r + 0x08, m.u32(e + 0x98));
            m.put8(r + 0x0F, m.u8(e + 0x72));
            m.put8(r + 0x10, m.u8(e + 0x73));
            m.put32(r + 0x18, 0);
            rank = m.u8(e + 0x74);
        } else {
            const u32 car = participant_car(m, 0);
            m.put32(r + 0x08, m.u32(0x836388));
            const std::uint8_t key = m.u8(car + 0x11);
            int value = -1;
            // The table is 128 pairs of key and value, and the first match wins. Keys that are
            // negative as signed bytes are skipped, so they match no car.
            for (u32 p = 0; p < 128; ++p) {
                const auto k = static_cast<std::int8_t>(pairs[2 * p]);
                if (k >= 0 && static_cast<std::uint8_t>(k) == key) {
                    value = pairs[2 * p + 1];
                    break;
                }
            }
            if (value < 0) {
                latch(n, 0x46C850);
                return false;
            }
            m.put8(r + 0x0F, static_cast<std::uint8_t>(value));
            m.put8(r + 0x10, m.u8(car + 0x12));
            m.put32(r + 0x18, 1);
            rank = m.u8(car + 0xC36);
        }
        // Ranks count from zero, so this marks the last place: with six entrants, rank 5 gives 1.
        m.put32(r + 0x04, rank == static_cast<u32>(count - 1) ? 1 : 0);
    }
    return n.s.missing == 0;
}

bool lan_participants(N& n) {
    PcRaceMemory& m = n.m;
    const u32 preset = m.u32(kPreset);
    for (u32 k = 0; k < 6; ++k) {
        // An inactive participant is skipped, and its block keeps the values of its last active
        // tick.
        if (!participant_active(m, k)) continue;
        const u32 car = participant_car(m, k);
        const u32 b = kBlocks + kBlockBytes * k;
        m.put32(b + 0x10, 0);
        const u32 level = navi::level_44c940(m, m.u32(car + 0x68));
        if (m.u32(b + 0x04) != level) m.put32(b + 0x04, level);
        u32 rank;
        if (!rank_of(n, car, rank)) return false;
        if (rank != m.u32(b + 0x14)) {
            if (!rank_of(n, car, rank)) return false;
            m.put32(b + 0x14, rank);
        }
        // The level at +0x04 must be current by now, since it is added to the car's own value.
        // With level 2 and a value of 0.5 the result is 90 at factor 36, or 30 at factor 12.
        if (preset <= 4) {
            const float factor = preset == 2 || preset == 3 ? 12.0f : 36.0f;
            const float at = m.f32(car + 0x102C) + static_cast<float>(m.i32(b + 0x04));
            m.putf(b + 0x0C, factor * at);
        }
    }
    return true;
}

}  // namespace

// Resets the block of each active participant and seeds both rank words. A failed rank lookup
// stops at once, leaving the earlier blocks already reset.
bool car_blocks(N& n, std::uint32_t end) {
    PcRaceMemory& m = n.m;
    // Only the six participant positions ever belong to a car.
    for (u32 k = 0; k < 6 && kBlocks + kBlockBytes * k + 4 < end; ++k) {
        if (!participant_active(m, k)) continue;
        u32 rank;
        if (!rank_of(n, participant_car(m, k), rank)) return false;
        const u32 b = kBlocks + kBlockBytes * k;
        // Clears +0x00 to +0x1C, which includes the two rank words, so the ranks have to be stored
        // after it.
        fill(m, b, 8, 0);
        m.put32(b + 0x14, rank);
        m.put32(b + 0x18, rank);
        fill(m, b + 0x20, 15, 0);
        fill(m, b + 0x5C, 15, kNone);
        m.put32(b + 0x98, 0);
        m.put32(b + 0x9C, 0);
        m.put32(b + 0xA0, kNone);
        fill(m, b + 0xA4, 3, 0);
        m.put32(b + 0xB0, kNone);
        m.put32(b + 0xB4, 0);
        // The step of 8 clears +0xC0, +0xC8, +0xD0 and +0xD8 and leaves the words between them as
        // they were.
        fill(m, b + 0xC0, 4, 0, 8);
        for (u32 f = 0x25C; f <= 0x270; f += 4) m.putf(b + f, 0.0f);
        m.putf(b + 0x274, -45.0f);
    }
    return true;
}

// The two checks that can refuse come before the quest, block and label resets, so an unsupported
// race leaves those untouched.
bool navi_pub_init_4bc9e0_impl(NaviPubServices& s) {
    N n(s, *s.memory);
    PcRaceMemory& m = n.m;
    reset_words(n);
    if (!objects_served(n)) return false;
    const u32 quest = navi::quest_number(m, m.u32(participant_car(m, 0) + 0x68));
    if (!count_routes(n, quest)) return false;
    clear_quests(m);
    // The two limits span ten and six blocks, but car_blocks stops at six participants, so both
    // passes cover the same blocks.
    for (u32 end : {0x8444CCu, 0x843AECu}) {
        if (!car_blocks(n, end)) return false;
        after_blocks(m);
    }
    reset_labels(m);
    return s.missing == 0;
}

bool navi_pub_control_4bcc40_impl(NaviPubServices& s) {
    N n(s, *s.memory);
    PcRaceMemory& m = n.m;
    // The first word of a car is its slot number, which leads through the slot table to the work
    // record with the stage.
    const u32 work = m.u32(kSlots + 60 * m.u32(participant_car(m, 0)));
    const u32 stage = m.u32(work + 0x68);
    // The level words are refreshed only on a change of stage. The new stage is stored last and so
    // closes the block for later ticks.
    if (stage != m.u32(0x844844)) {
        const u32 level = navi::level_44c940(m, stage);
        const u32 v = m.u32(m.u32(0x7D3188) + 0x74);
        const u32 word = 0x8447AC + 4 * level;
        // A zero v means the stage itself is used; otherwise v counts from one, so 3 is stored as
        // 2.
        m.put32(word, v == 0 ? stage : v - 1);
        m.put32(0x84488C, m.u32(word));
        m.put32(0x844844, stage);
    }
    const bool racing = m.u32(kRaceState) == 16;
    const u32 variant = m.u32(kVariant);
    if (racing) {
        split_timer(n);
        switch (variant) {
            case 0:
            case 7:
                if (!sector_end(n)) return false;
                break;
            case 2:
                if (s.call == nullptr || !s.call(s.call_user, 0x464D20)) {
                    latch(n, 0x464D20);
                    return false;
                }
                break;
            case 6:
                // Variant 6 ends a sector only in a mission of type 4, and the two mission words
                // are checked before the type is asked for.
                if (m.u8(0x836374) != 0 && m.u32(0x83637C) != 0 && n.mission_type() == 4 && !sector_end(n))
                    return false;
                break;
            default:
                break;
        }
        beeps(n);
    }
    if (m.u8(0x836374) != 0 && m.u32(0x83637C) != 0) {
        const u32 type = n.mission_type();
        if ((type == 6 || type == 1) && racing && !entrant_labels(n)) return false;
    }
    // Unlike the entrant labels, this runs in every race state, so the LAN blocks stay current
    // outside state 16 too.
    if ((variant == 3 || variant == 4) && !lan_participants(n)) return false;
    return s.missing == 0;
}

bool navi_pub_init_4bc9e0(NaviPubServices& s) {
    return navi_guarded(s, [&] { return navi_pub_init_4bc9e0_impl(s); });
}

bool navi_pub_control_4bcc40(NaviPubServices& s) {
    return navi_guarded(s, [&] { return navi_pub_control_4bcc40_impl(s); });
}

}  // namespace velora::platform
