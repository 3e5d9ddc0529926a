/*
 * Runs the race's goal phase, mode 19, and the short mode 33 that can follow it. Mode 19's init
 * does the bookkeeping, starts a goal camera script chosen by the variant and sets up the scene
 * entry. Its control waits until the camera has finished and the variant's time is up, then
 * requests the next mode, while goal_scene_49b2e0 counts frames through the entry that init
 * stored. Its exit adds the result to the profile and the record table or closes the race.
 */
#include "race_end/goal_mode.h"

#include <bit>

#include "bridge/x87.h"
#include "race/race_end.h"
#include "race_end/goal_camera.h"
#include "race_end/race_close.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_statistics.h"

namespace velora::platform {
namespace {

using race_end_local::byte_of;
using race_end_local::request_mode;

using u32 = std::uint32_t;

using race_end_local::kVariant;
using race_end_local::kSelection;
using race_end_local::kCarPointer;
constexpr u32 kProfile = 0x7C23E0;
constexpr u32 kSceneEntry = 0x8369B4;
constexpr u32 kSceneFrame = 0x8369B8;
constexpr u32 kSceneSuspended = 0x8369BC;
constexpr u32 kSceneEntries = 0x8369C8;
using race_end_local::kRaceOpen;
// A latch that keeps a LAN win from being counted twice: init clears it for variants 3 and 4, and
// control tests it before both counting places.
constexpr u32 kLanHandled = 0x836CE1;
constexpr u32 kMode33State = 0x836D14;
constexpr u32 kRecordTable = 0x7B17F8;

// A LAN win: counted when 0x45A0B0's byte for this machine's entry is 0
// and 0x456E10 answers 2 or more.
void count_lan_win(PcRaceContext& race) {
    const u32 own = byte_of(call(race, 0x455AD0, {}));
    // The second routine is asked only when the first answers 0.
    if (byte_of(call(race, 0x45A0B0, {own})) == 0 && static_cast<std::int32_t>(call(race, 0x456E10, {})) >= 2) {
        PcRaceMemory& m = race.memory;
        m.putf(kProfile + 260, (driving::X87(m.f32(kProfile + 260)) + driving::X87(1.0f)).stored());
    }
}

}  // namespace

void mode19_init_49c9c0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = m.u32(kVariant);
    const u32 screen = call(race, 0x4035F0, {});
    call(race, 0x443EA0, {}, screen);
    call(race, 0x43F900, {1200});
    call(race, 0x427630, {});
    sounds_49a130(race);
    for (u32 i = 0; i < 5; ++i) call(race, 0x4505F0, {i});
    const u32 c = m.u32(kSelection) & 0xFFFF;
    const u32 kind = v & 0xFFFF;
    // Twelve words per selection, one per kind: selection 2 with kind 1 reads word 25, at byte
    // 100.
    m.put32(0x7D6760, m.u32(0x7D3AE0 + 4 * (12 * c + kind)) + 1);
    const u32 time = call(race, 0x451180, {0});
    bookkeeping_452e60(m, kind, c, time);
    call(race, 0x450320, {});
    model_release_499bb0(race);
    call(race, 0x448990, {14});
    u32 d = 0;
    // d is a column in the tables from 0x5C2370 on, whose rows are five words long. Answers 10 to
    // 14 give columns 0 to 4, and d stays 0 when 0x44B7B0 answers 0.
    if (byte_of(call(race, 0x44B7B0, {})) != 0) d = call(race, 0x450380, {8}) - 10;

    if (v == 6) {
        // Variant 6 suspends the race instead of starting a camera script only when 0x495B20
        // answers 6 or 1 and 0x495820 is also nonzero.
        if (call(race, 0x495B20, {}) == 6 || call(race, 0x495B20, {}) == 1) {
            if (byte_of(call(race, 0x495820, {})) != 0)
                suspend_race(race, m.u32(kCarPointer));
            else
                goal_camera_4871a0(race, 3);
        } else {
            goal_camera_4871a0(race, 3);
        }
    } else {
        u32 script = 3;
        // Script 3 stands unless this test passes. Selection 1 with d = 2 then reads the byte at
        // cell 7, offset 28.
        if (v != 4 && v != 5 && m.u32(0x635F34) == 66 && v != 7)
            script = m.u8(0x5C2370 + 4 * (5 * m.u32(kSelection) + d));
        goal_camera_4871a0(race, script);
        if (v == 3 || v == 4) {
            call(race, 0x43F900, {660});
            m.put8(kLanHandled, 0);
        } else {
            if (byte_of(call(race, 0x43F860, {})) == 0 && call(race, 0x4493C0, {}) == 0) call(race, 0x4249F0, {363});
            switch (v) {
            case 0:
                call(race, 0x451180, {0});
                call(race, 0x401000, {0, 61, 0});
                break;
            case 1: call(race, 0x401000, {0, m.u32(0x5C23D4 + 4 * d), 0}); break;
            case 2:
                call(race, 0x401000, {0, m.u32(0x5C23E8 + 4 * d), 0});
                call(race, 0x43F900, {600});
                break;
            case 5: call(race, 0x43F900, {600}); break;
            default: break;
            }
        }
    }

    const u32 k = call(race, 0x44DC50, {call(race, 0x450380, {8})});
    m.put32(kSceneEntry, 0);
    m.put32(kSceneFrame, 0);
    m.put32(kSceneSuspended, 0);
    // Entries are 12 bytes long, so k = 3 selects 0x8369EC. The control reads through this pointer
    // each time it reaches the scene, so init must have run.
    m.put32(kSceneEntry, kSceneEntries + 12 * k);
    // The game reads a stack slot it never wrote on the path of an entry
    // with a first word.
    if (m.u32(kSceneEntries + 12 * k) != 0) throw PcRaceEndUndefined{0x49CC29};
}

void mode19_control_49cc50(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = m.u32(kVariant);
    m.put8(kRaceOpen, 1);
    if (v == 4) {
        call(race, 0x457840, {});
        if (m.u8(kLanHandled) == 0 && call(race, 0x456D70, {}) != 0) {
            count_lan_win(race);
            m.put8(kLanHandled, 1);
        }
    }
    // Returning here or on `loading` also skips the scene, so kSceneFrame counts only the frames
    // that get past both.
    if (call(race, 0x427700, {4}) != 0) return;
    u32 loading = 0;
    if (v == 2 || v == 5)
        loading = call(race, 0x427700, {0x8405});
    else if (v == 4 || v == 6)
        loading = call(race, 0x427700, {0x889C});
    if (loading != 0) return;
    call(race, 0x43FA90, {});
    const u32 active = call(race, 0x4872E0, {});
    if (v < 11 && active == 0) {
        if (v == 3 || v == 4) {
            // The sum is read as signed: an answer of -660 gives 0 and waits, -661 gives -1 and
            // moves on.
            if (static_cast<std::int32_t>(call(race, 0x456D40, {}) + 660) < 0) {
                if (m.u8(kLanHandled) == 0) count_lan_win(race);
                call(race, 0x428600, {});
                request_mode(race, 34);
            }
        } else if (v != 5) {
            if (static_cast<std::int32_t>(call(race, 0x43F910, {})) < 0) {
                u32 next = 33;
                if (byte_of(call(race, 0x43F860, {})) != 0) {
                    if (byte_of(call(race, 0x4957F0, {})) != 0) call(race, 0x495C10, {});
                    // The variant is read again after the calls above. `v` cannot be 5 in this
                    // branch, so a 5 here means the word changed in between.
                    const u32 now = m.u32(kVariant);
                    next = now == 5 || now == 6 ? 34 : 33;
                }
                request_mode(race, next);
            }
        }
    }
    goal_scene_49b2e0(race);
}

void goal_scene_49b2e0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 v = m.u32(kVariant);
    // Tested before the increment and by equality, so the block runs once, on the 591st pass. The
    // first, fifth and sixth ranges join up to cover 8 to 307.
    if (m.u32(kSceneFrame) == 590 && (v == 3 || v == 4 || v == 6)) {
        constexpr std::pair<u32, u32> kRanges[] = {{8, 24},   {390, 1},  {391, 1},  {386, 1},
                                                   {32, 250}, {282, 26}, {362, 21}, {397, 1}};
        for (const auto& [first, count] : kRanges) call(race, 0x440A10, {first, count});
        m.put32(kSceneSuspended, 1);
    }
    if (m.u32(m.u32(kSceneEntry) + 4) != 0) throw PcRaceEndUndefined{0x49B381};
    m.put32(kSceneFrame, m.u32(kSceneFrame) + 1);
}

void mode19_exit_49cfd0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const u32 frames = call(race, 0x4505D0, {});
    m.put8(kProfile + 1012, static_cast<std::uint8_t>(m.u8(kProfile + 1012) | 2));
    m.put32(kProfile + 268, m.u32(kProfile + 268) + frames);
    if (byte_of(call(race, 0x43F860, {})) != 0) {
        const u32 g = call(race, 0x4B99D0, {m.u32(kCarPointer)});
        const u32 l = byte_of(call(race, 0x48B140, {}));
        const u32 o = call(race, 0x451180, {0});
        const u32 f1 = byte_of(call(race, 0x48B180, {})) == 1 ? 1 : 0;
        const u32 f2 = byte_of(call(race, 0x48B1A0, {})) == 1 ? 1 : 0;
        const std::int32_t route = static_cast<std::int32_t>(call(race, 0x450320, {}));
        // Counts the route's set bits: 11 (binary 1011) gives 3. A negative route gives 5, and one
        // of 16 or more gives 0.
        const u32 h = route < 0 ? 5 : static_cast<u32>(std::popcount(static_cast<u32>(route < 16 ? route : 0)));
        const u32 selection = m.u32(kSelection);
        // 1 for selections 0 and 2, otherwise 0.
        const u32 L = (selection & ~2u) == 0 ? 1 : 0;
        switch (m.u32(kVariant)) {
        case 1:
            if (selection == 2 || selection == 3) {
                m.put8(kProfile + 1012, static_cast<std::uint8_t>(m.u8(kProfile + 1012) | 2));
                m.put8(kProfile + 291, static_cast<std::uint8_t>(m.u8(kProfile + 291) | (selection == 3 ? 128 : 64)));
                call(race, 0x4478F0, {L, g, o, f1, f2, l}, kRecordTable);
            } else {
                // Selection 0 uses bits from 16 up, selection 1 from 0. Route 11 with selection 0
                // is bit 27, which is bit 3 of the byte at +291; the branch above sets bits 6 and
                // 7 of that same byte.
                license_bit_499960(m, kProfile, static_cast<std::int32_t>(call(race, 0x450320, {}) + 16 * L));
                const u32 O = call(race, 0x450320, {});
                call(race, 0x447750, {L, h, g, o, f1, f2, l, O}, kRecordTable);
            }
            break;
        case 2: {
            const u32 O = call(race, 0x450320, {});
            const std::int32_t y = static_cast<std::int32_t>(call(race, 0x45B820, {}));
            call(race, 0x447A60, {L, h, static_cast<u32>(y / 10000), o, f1, f2, l, O}, kRecordTable);
            break;
        }
        case 6: call(race, 0x495A20, {}); break;
        case 7: call(race, 0x48B430, {}); break;
        case 8: call(race, 0x4956C0, {}); break;
        case 9: {
            const u32 O = call(race, 0x450320, {});
            call(race, 0x447C10, {L, h, g, o, f1, f2, l, O}, kRecordTable);
            break;
        }
        default: break;
        }
    }
    call(race, 0x467880, {});
    call(race, 0x467960, {});
    call(race, 0x47EF10, {});
    if (byte_of(call(race, 0x43F860, {})) == 0) race_close_49cdf0(race);
    call(race, 0x440A30, {386, 1});
}

void mode33_init_49d4a0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (m.u8(0x7D68BC) != 0 && m.u8(0x7D68D2) == 0) throw PcRaceEndUndefined{0x49D4BA};
    m.put32(kMode33State, 3);
}

void mode33_control_49d850(PcRaceContext& race) {
    const u32 s = race.memory.u32(kMode33State);
    // The sum is unsigned, so states of 4 and above return quietly except 0xFFFFFFFF, which wraps
    // to 0 and goes on to the throw. Init stores 3, so the first frame already requests the next
    // mode.
    if (s + 1 > 4) return;
    if (s != 3) throw PcRaceEndUndefined{0x49D85F};
    request_mode(race, byte_of(call(race, 0x43F860, {})) != 0 ? 34 : 24);
}

// A negative answer is passed through as a large unsigned value, which goal_index_4b1680 turns
// into 15 for any stage but 0.
u32 goal_route_4b1670(PcRaceContext& race) {
    const u32 bits = call(race, 0x450320, {});
    return static_cast<std::int32_t>(bits) >= 16 ? 0 : bits;
}

// Numbers the places of a triangle: stage s has s + 1 of them, from kBase[s]. Stage 2 with bits 6
// keeps the low two bits, binary 10, and gives 3 + 1 = 4. Results run from 0 to 14, with 15 for
// input out of range.
u32 goal_index_4b1680(u32 bits, u32 stage) {
    constexpr u32 kBase[5] = {0, 1, 3, 6, 10};
    if (stage >= 5 || (stage != 0 && bits > 15)) return 15;
    if (stage == 0) return 0;
    const u32 mask = (1u << stage) - 1;
    return kBase[stage] + static_cast<u32>(std::popcount(bits & mask));
}

void license_bit_499960(PcRaceMemory& m, u32 profile, std::int32_t bit) {
    m.put8(profile + 1012, static_cast<std::uint8_t>(m.u8(profile + 1012) | 2));
    const u32 at = profile + 288 + static_cast<u32>(bit / 8);
    // The shift count is the x86's: five bits of the signed remainder.
    const u32 shift = static_cast<u32>(bit % 8) & 31;
    m.put8(at, static_cast<std::uint8_t>(m.u8(at) | ((1u << shift) & 0xFF)));
}

}  // namespace velora::platform
