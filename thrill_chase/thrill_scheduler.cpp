// The Thrill Chase request scheduler: level changes and their bonus, the
// race-end bonus, the level's quest stepped entry by entry, requests started
// and ended. The quest banks are the executable's data, read at every use;
// an entry index past a quest's 32 entries reads on into the next quest, as
// the game does, and an address outside the map faults.
#include <cstdint>

#include "hud/navi_quest_rules.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using s32 = std::int32_t;
using s16 = std::int16_t;
namespace VLR_UNITY_ID {
using namespace thrill;

// Level record +52: the level's thrills less those its results awarded.
void store_unawarded(const PcRaceMemory& m, u32 level, u32 value) {
    const u32 r = level_record(level);
    const u32 n = m.u8(r + 64);
    // With 12 thrills and results of 3 and 4, the record gets 5. The arithmetic is unsigned, so
    // results above the value wrap to the bit pattern of a negative number.
    for (u32 i = 0; i < n; ++i) value -= m.u32(r + 32 + 4 * i);
    m.put32(r + 52, value);
}

u32 bonus_points(s32 bonus) {
    // A bonus is counted in thrills of 10000 points: 3 gives 30000. Zero or less is passed on
    // unscaled, and adding the pattern of -1 takes one point off the total.
    return bonus >= 1 ? static_cast<u32>(bonus) * 10000u : static_cast<u32>(bonus);
}

}  // namespace VLR_UNITY_ID
}  // namespace

u32 T::quest_bank() const { using namespace VLR_UNITY_ID; return memory->u32(rec::kCourseSet) != 0 ? kBank1 : kBank0; }

void T::requests_464350() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    // Kind and position are read once, before anything below changes them, so the later tests see
    // the state the call began with.
    const u32 kind = m.u32(kKind);
    const u32 player = m.u32(rec::kPlayerWork);
    const s16 x = m.i16(player + kPosition);
    const u32 branch = m.u32(player + kBranch);
    const u32 stage = m.u32(player + kStage);
    const u32 level = call(kLevelOf, {stage});

    // This bit marks a change of level. The work below settles the level just left under level - 1
    // and opens the new one under level.
    if ((m.u32(0x7D39F0) & 2) != 0) {
        m.put32(kLevelStage + 4 * level, stage);
        // The result sheet reads kTaken and kBranchFrames, so clearing them here starts its rows
        // and timeline afresh for the next fork.
        for (u32 w : {kTaken, kFrameA, kFrameB, kBranchFrames, kNextEntry, 0x7F1C94u}) m.put32(w, 0);
        m.put32(m.u32(kRobot) + 124, 0);
        m.put32(kTrafficGate, 1);

        const s32 q = stage_quest(stage);
        const u32 quest = quest_bank() + static_cast<u32>(q) * kQuestBytes;
        m.put32(kRequestCount, 0);
        if (static_cast<s16>(image_u16(quest)) > 0)
            for (u32 n = 0; n < 32; ++n) {
                const u32 e = quest + n * kEntryBytes;
                // An entry holds its start at +0, its end at +2 and its kind at +4. A negative end
                // marks a command, which is walked over but not counted as a request.
                if (static_cast<s16>(image_u16(e + 2)) > 0 && image_u16(e + 4) <= 25)
                    m.put32(kRequestCount, m.u32(kRequestCount) + 1);
                // The last index is tested first, so the look ahead at the next entry's start
                // stays within this quest's 32.
                if (n == 31 || static_cast<s16>(image_u16(e + kEntryBytes)) < 1) break;
            }

        const u32 total = m.u32(kTotal);
        // Thrills gained since the level began: a total of 250000 over a base of 20 gives 5. It
        // has to be taken before kLevelBase moves on below.
        const u32 gained = total / 10000 - m.u32(kLevelBase);
        m.put32(kLevelShown + 4 * level, gained);
        const s32 bonus = level_bonus_45d360(level - 1);
        // A bonus of 3 on those 5 thrills makes 8, and the total becomes 280000. A negative bonus
        // counts as 0 here, though it does reach the total.
        const u32 with_bonus = gained + static_cast<u32>(bonus > 0 ? bonus : 0);
        m.put32(kLevelWithBonus + 4 * level, with_bonus);
        const u32 new_total = total + bonus_points(bonus);
        m.put32(kTotal, new_total);
        m.put32(kShown, new_total);
        store_unawarded(m, level - 1, with_bonus);
        for (u32 w : {0x7F1C54u, 0x7F1C58u, 0x7F1C5Cu, 0x7F1C60u}) m.put32(w, 0);
        m.put16(kStatStart, 0xFFFF);
        // Taken from the total with the bonus in it (28 in the example), so the old level's bonus
        // is not counted again as a gain of the new level.
        m.put32(kLevelBase, new_total / 10000);
        m.put32(kLevelSoFarShown, 0);
    } else if (call(kRaceOver, {}) != 0 && m.u32(kRaceEndPaid) == 0) {
        // The race ends inside a level, so the bonus is for level itself and kLevelBase stays
        // where it is. kRaceEndPaid, set at the end of this block, keeps later calls from paying
        // it again.
        const s32 bonus = level_bonus_45d360(level);
        const u32 old = m.u32(kTotal);
        const u32 total = old + bonus_points(bonus);
        m.put32(kTotal, total);
        m.put32(kShown, total);
        const u32 value = old / 10000 + static_cast<u32>(bonus > 0 ? bonus : 0) - m.u32(kLevelBase);
        m.put32(kLevelSoFarShown, value);
        store_unawarded(m, level, value);
        m.put32(kRaceEndPaid, 1);
    }

    // Placed after both bonus cases so that it works from their new values; right after a level
    // change it comes to 0.
    m.put32(kLevelSoFar, m.u32(kShown) / 10000 - m.u32(kLevelBase));

    bool end_check = kind != kIdle;
    // New entries are taken off the fork alone, while a request already running can still end on
    // it, since the end check stands outside this block.
    if (branch == 0) {
        const s32 q = stage_quest(stage);
        // At most one entry is handled per call; kNextEntry moves on once that entry has been
        // carried out.
        const u32 e = quest_bank() + static_cast<u32>(q) * kQuestBytes + m.u32(kNextEntry) * kEntryBytes;
        const s16 start = static_cast<s16>(image_u16(e));
        const s16 second = static_cast<s16>(image_u16(e + 2));
        // Commands do not test kind, so one can run in the middle of a request. A start of 0
        // matches neither case, and the cursor rests there until the level changes.
        if (start != 0 && x >= start && second < 0) {
            // The address is computed before the cursor moves, so the command still gets its own
            // entry.
            quest_command(e);
            // A request that is due while another runs is not lost: the cursor stays on it until
            // kind is idle again, and x >= start still holds if the player has driven past its
            // start.
            m.put32(kNextEntry, m.u32(kNextEntry) + 1);
        } else if (kind == kIdle && start != 0 && x >= start && second > 0) {
            request_start_45c0e0(static_cast<u32>(static_cast<s32>(x)), image_u16(e + 4));
            m.put32(kNextEntry, m.u32(kNextEntry) + 1);
            // Kept for the end check, which on later calls reads the end position from +2 of this
            // entry.
            m.put32(kEntry, e);
            m.put32(kQuest, static_cast<u32>(q));
            m.put32(kCooldown, 0);
            m.put32(kSpeedFrames, 0);
            m.putf(kStartSpeed, m.f32(player + kSpeedometer));
            m.putf(kSpeedSum, 0.0f);
            voice_45bd30(232, 9);
            request_setup(e);
            m.put16(kBannerB, 0);
            m.put16(kBannerA, 10);
            m.put16(kBannerC, 1);
            end_check = false;
        }
    }

    // Uses the kind from the start of the call, so a request begun just now is first checked on
    // the next one.
    if (end_check && x >= static_cast<s16>(image_u16(m.u32(kEntry) + 2))) {
        for (u32 i = 0; i < m.u32(rec::kFurtherCount); ++i) {
            const u32 j = 8 + m.u32(rec::kRacingCount) + i;
            if ((m.u8(rec::kSlotFlags + j) & 3) != 2) continue;
            const u32 car = m.u32(rec::work_of_slot(j));
            const u32 flags = m.u32(car + 3164);
            // 0x40000 is the mark spawn_45d470 puts on the cars it makes; other cars in these
            // slots are left alone.
            if ((flags & 0x40000) == 0) continue;
            m.put16(car + 2916, 60);
            // Clears the request's mark and sets bit 0. The other flags are kept, including the
            // 0x80000 a spawn may have added.
            m.put32(car + 3164, (flags & ~u32{0x40000}) | 1);
        }
        // Without a table spawn_schedule returns at once, so no further cars appear for a request
        // that is over.
        m.put32(kSpawnTable, 0);
        m.put32(kSpawnCursor, 0);
        request_end_by_kind(level);
    }

    // Counts on every call, idle or not. request_start_45c0e0 sets it to 0, so it stands at 1
    // after the call that starts a request.
    m.put32(kFrames, m.u32(kFrames) + 1);
}

// Serves both ends of a request: any kind resets the per-request words, and kIdle also counts one
// more request as taken, which adds a row to the result sheet.
void T::request_start_45c0e0(u32 position, u32 kind) {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    // The mishap counters lie next to each other as 4-byte words, and the last one is included.
    for (u32 w = kMishaps; w <= kWheelMishaps; w += 4) m.put32(w, 0);
    m.put32(kStartPosition, position);
    m.put32(kMishapD, 0);
    m.put32(kKind, kind);
    m.put32(kLevelWithBonus, 0xFFFFFFFFu);
    m.put32(kFrames, 0);
    m.put32(kWord2474, 0);
    m.put32(kPenalty, 0);
    m.putf(kLowestSpeed, image_f32(kSpeedReset));
    m.put32(kMishapE, 0);
    if (kind == kIdle) {
        m.put32(kTaken, m.u32(kTaken) + 1);
        m.put32(kFrameA, 0);
        m.put32(kFrameB, 0);
    }
}

// The level's quest and its class are the HUD's quest rules (the one body of
// 0x45C160, 0x45C2C0 and 0x45C7E0), reached with the mode's own answers for
// the level and the course value of a stage.
namespace {
namespace VLR_UNITY_ID {
// Holds a reference to the object that made it, so it must not outlive the call it is built for.
struct Routed {
    T& t;
    u32 level(u32 stage) { return t.call(kLevelOf, {stage}); }
    u32 course(u32 stage) { return t.call(kCourseNumber, {stage}); }
};
}  // namespace VLR_UNITY_ID
}  // namespace

std::int32_t T::stage_quest(u32 stage) {
    using namespace VLR_UNITY_ID;
    Routed k{*this};
    return static_cast<s32>(navi::quest_number(*memory, k, stage));
}

// The class comes from the caller, so the rule gets no memory here, unlike the other two.
std::int32_t T::quest_table_45c160(u8 quest_class, u32 stage) {
    using namespace VLR_UNITY_ID;
    Routed k{*this};
    return static_cast<s32>(navi::quest_of_class_45c160(k, stage, quest_class));
}

// The result sheet asks this for the stage after the fork, so the stage need not be the current
// one.
std::int32_t T::quest_class_45c7e0(u32 stage) {
    using namespace VLR_UNITY_ID;
    Routed k{*this};
    return static_cast<s32>(navi::quest_kind_45c7e0(*memory, k, stage));
}

}  // namespace velora::platform::traffic_module
