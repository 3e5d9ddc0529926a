// The arcade screens' sequence script: the runner that performs the
// pre-step of the screen opened next (its title sprites, or passing it
// over), the banner that several screens share, and the layer-8 flag.
#include <bit>

#include "race_end/arcade_menus.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using race_end_local::bits;
using race_end_local::signed_byte;
using race_end_local::no_side_sprites;
using arcade_menu::release;

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using i32 = std::int32_t;

using race_end_local::kNone;
using race_end_local::kEventWork;
using race_end_local::kTitlesShown;
constexpr u32 kBannerLeft = 0x844964;
constexpr u32 kBannerRight = 0x844968;
// Only chooses which row arcade_banner_4c2430 shows next; that routine reads it and does not
// advance it.
constexpr u32 kBannerPhase = 0x8449DC;
constexpr u32 kBannerKind = 0x84A214;
constexpr u32 kBannerHold = 0x84A2C0;
constexpr u32 kBannerWord = 0x84A2C4;
using race_end_local::kEntryFlag;

u32 record(PcRaceContext& race) { return race.memory.u32(kEventWork); }
// Bit 0 of +10 and the next index: the entry is passed over.
void pass_over(PcRaceMemory& m, u32 e) {
    m.put8(e + 10, static_cast<u8>(m.u8(e + 10) | 1));
    m.put8(e + 21, static_cast<u8>(m.u8(e + 21) + 1));
}

}  // namespace

// Performs a single pre-step and returns; only the value 1 keeps the loop going. A run of 1s must
// therefore end in another value.
void arcade_sequence_4c2ac0(PcRaceContext& race, u32 script, u32 index) {
    PcRaceMemory& m = race.memory;
    u32 entry = script + 4 * (index & 0xFF);
    for (;;) {
        const u32 v = m.u32(entry);
        switch (v) {
        case 1: {
            const u32 e = record(race);
            pass_over(m, e);
            // Goes on from the record's own script pointer and raised index, not from the `script`
            // argument. A caller that switches scripts has to store the new pointer in the record
            // first.
            entry = m.u32(e) + 4 * static_cast<u32>(signed_byte(m, e + 21));
            continue;
        }
        case 2: arcade_step2_4bffc0(race); return;
        case 4: arcade_step4_4c0110(race); return;
        case 5: arcade_step5_4c2570(race); return;
        case 6: arcade_step6_4bf3b0(race); return;
        case 8: arcade_step8_4c2610(race); return;
        case 9:
            // Unlike steps 2, 4, 5, 6 and 8, this one leaves kTitlesShown as it was.
            m.put32(0x8449A8, call(race, 0x428460, {0x2E0050, 9, 1, 0, 13}));
            no_side_sprites(m);
            return;
        case 11: arcade_step11_4c0de0(race); return;
        default: return;  // 3, 7, 10 have no pre-step; 0 and above 11 end the run
        }
    }
}

void arcade_step2_4bffc0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 e = record(race);
    // A nonzero byte at +31 skips this screen: the index goes up, say from 2 to 3, and the
    // sequence runs again from there. The two functions call each other, and the rising index
    // moves the script on.
    if (m.u8(e + 31) != 0) {
        pass_over(m, e);
        arcade_sequence_4c2ac0(race, m.u32(e), m.u8(e + 21));
        return;
    }
    const u32 base = m.u32(0x7C24BC) == 0 ? 0x689B28 : 0x689C68;
    // Course records are 32 bytes long and start with the row number used for the title; the
    // address is also kept at 0x84A240.
    const u32 course = base + 32 * static_cast<u32>(signed_byte(m, e + 29));
    m.put32(0x84A240, course);
    m.put32(0x8449A0, create_row(race, arcade_row(m.u32(course)), 12, 1));
    arcade_sound_4bee60(race, 0);
    m.put32(kTitlesShown, 1);
}

void arcade_step4_4c0110(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 a = call(race, 0x453320, {});
    m.put32(0x8449E0, a);
    // Answers other than 0, 1 and 2 keep the previous choice, which the table lookup further down
    // then uses.
    if (a == 0)
        m.put32(0x844944, 0);
    else if (a == 1 || a == 2)
        m.put32(0x844944, 1);
    for (u32 i = 0; i < 4; ++i) m.put32(0x84A24C + 4 * i, m.u32(0x689E60 + 4 * i));
    m.put32(0x84A23C, 0x2E0022);
    m.put32(0x8449CC, call(race, 0x428460, {0x2E0022, 4, 1, 0, 59}));
    m.put32(0x8449D8, call(race, 0x428460, {0x2E0024, 9, 1, 0, 59}));
    const u32 code = m.u32(0x689E50 + 4 * m.u32(0x844944));
    m.put32(0x8449C4, call(race, 0x428460, {code, 7, 1, 0, 59}));
    no_side_sprites(m);
    m.put32(kTitlesShown, 1);
}

void arcade_step5_4c2570(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    m.put32(kTitlesShown, 1);
    m.put32(0x84A2D8, 0);
    m.put32(0x84A2DC, 0);
    u32 code = 0x2E0019;
    const u32 variant = m.u32(0x780258);
    // In variants 3 and 4 the title depends on the slot, looked up in a table; the others keep the
    // default picture.
    if (variant == 3 || variant == 4) {
        const u32 n = call(race, 0x455AD0, {}) & 0xFF;
        const u32 i = call(race, 0x455B00, {n}) & 0xFF;
        code = m.u32(0x689AAC + 4 * i);
    }
    m.put32(0x8449C4, call(race, 0x428460, {code, 7, 1, 0, 89}));
    m.put32(0x8449CC, call(race, 0x428460, {0x2E0017, 3, 1, 0, 89}));
    // Must be set before the banner call, which builds a new row only for a nonzero kind. Kind 12
    // reads the row number at 0x689F58 + 48 = 0x689F88.
    m.put32(kBannerKind, 12);
    arcade_banner_4c2430(race);
    no_side_sprites(m);
}

void arcade_step6_4bf3b0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    m.put32(0x844990, call(race, 0x428460, {0x2E004F, 8, 1, 0, 14}));
    arcade_sound_4bee60(race, 0);
    m.put32(kTitlesShown, 1);
}

void arcade_step8_4c2610(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    m.put32(0x8449C4, call(race, 0x428460, {0x2E0028, 7, 1, 0, 59}));
    m.put32(0x8449CC, call(race, 0x428460, {0x2E0027, 4, 1, 0, 59}));
    m.put32(kBannerKind, 12);
    arcade_banner_4c2430(race);
    for (u32 i = 0; i < 5; ++i) {
        m.put32(0x84A220 + 4 * i, 0);
        m.put32(0x84492C + 4 * i, 0);
    }
    m.put32(0x84A234, 0);
    no_side_sprites(m);
    m.put32(kTitlesShown, 1);
    // These two bytes belong to the first word the loop above cleared, so they have to be written
    // after it.
    m.put8(0x84A220, 1);
    m.put8(0x84A221, 1);
    call(race, 0x48B1D0, {kNone});
    m.put32(0x84A2AC, 1);
}

void arcade_step11_4c0de0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 slots = call(race, 0x455C20, {});
    // Stays 0 if the screen is passed over below; only the full path fills it at the end.
    m.put32(kEntryFlag, 0);
    m.put32(0x84A244, 0);
    call(race, 0x4470F0, {}, kArcadeCaptions);
    call(race, 0x447000, {1, 0}, kArcadeCaptions);
    m.put32(kBannerKind, 12);
    arcade_banner_4c0b70(race);
    const u32 e = record(race);
    m.put32(e + 80, 1);
    m.put32(e + 84, 0);
    m.put8(e + 40, 1);
    m.put8(e + 39, 0xFF);
    // With fewer than two slots, or a 0 from 0x47F110, the screen is skipped. The script pointer
    // is stored before the sequence runs because the sequence reads it back on a value of 1.
    if (call(race, 0x47F110, {}) == 0 || slots < 2) {
        m.put32(0x84A218, 0);
        m.put8(e + 10, static_cast<u8>(m.u8(e + 10) | 1));
        m.put32(e, kArcadeScript);
        m.put8(e + 21, static_cast<u8>(m.u8(e + 21) + 1));
        arcade_sequence_4c2ac0(race, kArcadeScript, m.u8(e + 21));
        return;
    }
    m.put8(e + 22, 0);
    m.put8(e + 23, 0);
    m.put32(0x84A2B0, 0);
    // Reads as -1 in arcade_hint_4bf8d0, so the next code looks new and restarts the hint
    // counters. The lines around it clear the stick's last result and smoothed value.
    m.put16(0x8449F8, 0xFFFF);
    m.putf(0x84A314, 0.0f);
    m.put32(kEntryFlag, call(race, 0x47F110, {}));
}

void arcade_banner_4c0b70(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 row = m.u32(m.u32(kBannerKind) != 0 ? 0x689F88 : 0x689F58);
    m.put32(kBannerRight, create_row(race, arcade_row(row), 2, 1));
    m.put32(kBannerWord, 0);
    m.put16(kBannerHold, 0);
    m.put32(kBannerPhase, 0);
}

// Swaps the right row for a left one when its sprite reports state 3, then lets a nonzero kind
// replace both. Handles are released before their words are overwritten, since the words are the
// only record of them here.
void arcade_banner_4c2430(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const i32 right = m.i32(kBannerRight);
    if (right >= 0 && call(race, 0x428880, {static_cast<u32>(right)}) == 3) {
        const u32 phase = m.u32(kBannerPhase);
        // Phases 0, 2 and 4 share one row, 1 and 3 have their own, and other phases keep this
        // default.
        u32 word = 0x689F88;
        if (phase == 0 || phase == 2 || phase == 4)
            word = 0x689F7C;
        else if (phase == 1)
            word = 0x689F80;
        else if (phase == 3)
            word = 0x689F84;
        release(race, kBannerLeft);
        release(race, kBannerRight);
        m.put32(kBannerRight, kNone);
        m.put32(kBannerLeft, create_row(race, arcade_row(m.u32(word)), 2, 0));
    }
    const u32 kind = m.u32(kBannerKind);
    if (kind != 0) {
        release(race, kBannerLeft);
        release(race, kBannerRight);
        m.put32(kBannerLeft, kNone);
        m.put32(kBannerRight, create_row(race, arcade_row(m.u32(0x689F58 + 4 * kind)), 2, 1));
    }
    // Needs the hold at 0 and at least two entries, as the mask drops the lowest bit of the count.
    if (m.u16(kBannerHold) == 0 && (call(race, 0x456D60, {}) & 0xFE) != 0) {
        call(race, 0x455B10, {});
        call(race, 0x4B89E0, {});
        const u32 slot = call(race, 0x455C10, {});
        call(race, 0x429530, {0x2E0049, bits(0.0f), bits(0.0f), 3, m.u32(0x689F8C + 4 * slot)});
    }
}

void arcade_layer8_4bfa20(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    bool shown = m.u32(0x78026C) == 10 && (m.u8(0x79FB4C) & 3) == 2;
    // The record is read only once the mode and the two low bits agree; failing either test writes
    // 0.
    if (shown) {
        const u32 e = record(race);
        shown = m.u32(e + 4) == 5 && m.u32(0x84A2E8 + 4 * static_cast<u32>(signed_byte(m, e + 25))) == 2;
    }
    m.put32(0x84A318, shown ? 2 : 0);
}

}  // namespace velora::platform
