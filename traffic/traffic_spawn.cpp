// The cars from the player's seat: passes counted both ways, the shortest
// run of road ahead, the branch the leading rival takes when it runs off the
// main road first, and new traffic placed ahead of the player.
#include <cmath>

#include "bridge/checked_convert.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using std::int32_t;
namespace VLR_UNITY_ID {

// Car work.
constexpr u32 kSlotWord = 0, kProbe = 92, kCourseType = 92, kBranch = 96, kPosition = 100, kStageKey = 104,
              kPrevProbe = 388, kRoadIndex = 448, kBalance = 810, kPasses = 812, kFlagsD = 3164;

constexpr u32 kEventState = 0x79FB50, kSessionObject = 0x7F9460;
constexpr u32 kRunLength = 0x803714, kLastSpawn = 0x800D50, kCounted = 0x800D52, kRacersCounted = 0x800D28,
              kNoSpawn = 0x800AB0, kVariants = 0x804358, kScripts = 0x6A6CE0, kFactors = 0x5B3DF0;
constexpr u32 kStart = 0x59943C, kBranchRun = 0x6281E8, kOffRun = 0x5B4440;

// The game keeps small counts and lanes as signed bytes: 0xFF must read as -1, not 255.
std::int8_t s8(const PcRaceMemory& m, u32 at) { return static_cast<std::int8_t>(m.u8(at)); }

// n is in bytes and is copied in whole words, so 16 moves four words.
void copy_words(PcRaceMemory& m, u32 to, u32 from, u32 n) {
    for (u32 i = 0; i < n; i += 4) m.put32(to + i, m.u32(from + i));
}

bool session(T& t) { return t.call(0x55A930, {}, kSessionObject) != 0; }

// Neither kind of spawn runs in a LAN race that holds it back, nor while
// the race manager holds both of its flags.
bool spawn_gate(T& t) {
    if (session(t) && t.memory->u32(kNoSpawn) != 0) return false;
    // These calls answer in the low byte, so the rest of the word is masked off. The second is
    // made only if the first answered yes.
    const bool first = (t.call(0x4B00D0, {}) & 0xFFu) != 0;
    return !(first && (t.call(0x4B00E0, {}) & 0xFFu) != 0);
}

// The new car's road probe: the player's, moved ahead; the distance, or 0
// when the probe cannot move that far.
int32_t probe_ahead(T& t, u32 player, u32 probe) {
    PcRaceMemory& m = *t.memory;
    copy_words(m, probe, player + kProbe, 16);
    int32_t n = 50;
    const u32 type = m.u32(player + kCourseType);
    const int32_t at = m.i16(player + kPosition);
    // On a course type other than 0, from position 120 up to 15 before the end, the distance is 35
    // instead of 50. With an end of 200, positions 120 to 185 get 35, while 119 and 186 get 50.
    if (type != 0 && at >= 120 && at <= static_cast<int32_t>(t.end_43d470(type)) - 15) n = 35;
    return t.advance_46fe70(probe, n) != 0 ? n : 0;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Bit 2 of a car's flag word remembers that it got ahead of the player. It is set when the
// difference falls below 0 and cleared when a pass is counted, so a car must get ahead again
// before it can be counted again.
void T::pass_4791b0() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 p = m.u32(rec::kPlayerWork);
    if (m.i32(rec::kFurtherCount) <= 0) return;
    for (int32_t i = 0; i < m.i32(rec::kFurtherCount); ++i) {
        // In a session the entries begin after the racing cars: with a racing count of 4, i = 0
        // means entry 4. Otherwise they begin at 0.
        const u32 c = static_cast<u32>(i) + (session(*this) ? m.u32(rec::kRacingCount) : 0);
        // The low two bits must be exactly 2; a state of 3 is skipped as well.
        if ((m.u8(kEventState + c) & 3u) != 2) continue;
        const u32 d = m.u32(rec::kPlayerWork + rec::kSlotRecordBytes * c);
        if (d == p) continue;
        const int32_t now = diff_46f990(p + kProbe, d + kProbe);
        // Done before flags is read, so that writing flags back below does not restore bit 8.
        if (now != 0) m.put32(d + kFlagsD, m.u32(d + kFlagsD) & ~8u);
        const u32 flags = m.u32(d + kFlagsD);
        const int32_t before = diff_46f990(p + kPrevProbe, d + kPrevProbe);
        if ((flags & 2u) == 0) {
            // A difference going from 0 to -1 counts as falling behind. The balance stops at 0 and
            // does not wrap to 255.
            if (before >= 0 && now < 0) {
                if (m.u8(p + kBalance) != 0) m.put8(p + kBalance, static_cast<std::uint8_t>(m.u8(p + kBalance) - 1));
                m.put32(d + kFlagsD, flags | 2u);
            }
            continue;
        }
        if (!(before <= 0 && now >= 1)) continue;
        const u32 type = m.u32(p + kCourseType);
        const int32_t at = m.i16(p + kPosition);
        // In this stretch a pass counts only if both are on the same branch, 100 or 101. The
        // continue leaves bit 2 set, so the car still waits for a pass that counts.
        if (type != 0 && at > 60 && at <= static_cast<int32_t>(end_43d470(m.u32(d + kCourseType))) - 5) {
            const u32 bp = m.u32(p + kBranch), bd = m.u32(d + kBranch);
            if (!((bp == 101 && bd == 101) || (bp == 100 && bd == 100))) continue;
        }
        m.put32(d + kFlagsD, m.u32(d + kFlagsD) | 8u);
        // Both counters stop at their limit, 255 and 127, instead of wrapping.
        if (m.u8(p + kBalance) != 255) m.put8(p + kBalance, static_cast<std::uint8_t>(m.u8(p + kBalance) + 1));
        if (m.u8(p + kPasses) != 127) m.put8(p + kPasses, static_cast<std::uint8_t>(m.u8(p + kPasses) + 1));
        m.put32(d + kFlagsD, m.u32(d + kFlagsD) & ~2u);
    }
}

// Walks up to 50 steps from the player's probe and keeps the smallest run in game memory after
// each step, so an early return leaves the minimum found so far.
void T::gap_479580() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock f(*this, 128);
    const u32 p = m.u32(rec::kPlayerWork);
    const u32 cursor = f.at + 12;
    // The walk moves a copy; the player's own probe stays where it is.
    copy_words(m, cursor, p + kProbe, 16);
    m.putf(kRunLength, image_f32(kStart));
    for (u32 step = 0; step < 50; ++step) {
        float x;
        // Course types other than 0 have no road record read here. Their run depends on position
        // alone, with 8 and 173 both inside the branch stretch.
        if (m.u32(cursor) != 0) {
            const std::uint16_t at = m.u16(cursor + 8);
            x = at >= 8 && at <= 173 ? image_f32(kBranchRun) : image_f32(kOffRun);
        } else {
            if (call(0x43E6C0, {f.at + 28, cursor, m.u32(p + kRoadIndex)}) == 0) {
                // With no road record at the very first step there is no minimum yet, so the
                // off-road run is stored. A failure at a later step keeps what was found.
                if (step == 0) m.putf(kRunLength, image_f32(kOffRun));
                return;
            }
            x = m.f32(f.at + 112);
        }
        if (x < m.f32(kRunLength)) m.putf(kRunLength, x);
        if (advance_46fe70(cursor, 1) == 0) return;
    }
}

// A chain of conditions, each of which leaves the branch alone if it fails; only the last line
// chooses one.
void T::leader_477e00() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 p = m.u32(rec::kPlayerWork);
    if (m.u32(p + kCourseType) != 0) return;
    const u32 f = call(0x44C940, {call(0x450380, {m.u32(p + kSlotWord)})});
    if (f == 14 && call(0x43F960, {}) != 0) return;
    if (f == 4 && call(0x43F960, {}) == 0) return;
    // The answer is a signed byte, so 0xFF compares as -1.
    if (static_cast<int32_t>(f) != static_cast<std::int8_t>(call(0x44BE00, {}) & 0xFFu)) return;
    if (call(0x451350, {f}) != 2) return;
    const u32 racers = m.u32(rec::kRacers);
    const int32_t leader = m.i32(rec::kLeader);
    if (racers == 0 || leader < 0) return;
    const u32 u = racers + rec::racer::kBytes * static_cast<u32>(leader);
    // The leader's distance is counted from the player, so the player's position is added. With an
    // end of 1000 and the player at 900, a distance of 101 is past the end and 100 is not.
    const u32 ahead = static_cast<u32>(m.i32(u + rec::racer::kDistance) + int32_t{m.i16(p + kPosition)});
    if (!(ahead > (end_43d470(0) & 0xFFFFu))) return;
    // Only a leader without a car slot goes on; a slot of 0 or more ends it here.
    if (m.i32(u + rec::racer::kSlot) >= 0) return;
    if ((call(0x4B00D0, {}) & 0xFFu) != 0) return;
    const u32 b = (call(0x44B750, {1}) & 0x20u) != 0 ? 0 : 1;
    call(0x451140, {f, b});
}

// Places at most one scripted car and returns 1 if it did. Every return of 0 leaves the script
// record unmarked, so it can be tried again while the player's position still matches.
u32 T::fixed_478b90(u32 p) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock f(*this, 128);
    if (!spawn_gate(*this)) return 0;
    u32 any = 0;
    if (session(*this) || m.u32(rec::kSpawned) != 0) {
        const u32 r = call(0x44C8D0, {m.u32(p + kStageKey)});
        // The stage can forbid scripted cars for one course type through its own word, or for all
        // of them through bit 0x100. Bit 0x200 lets records of any course match.
        if (m.u32(r + 100 + 4 * m.u32(p + kCourseType)) != 0 || (m.u32(r + 12) & 0x100u) != 0) return 0;
        if ((m.u32(r + 12) & 0x200u) != 0) any = 1;
    }
    const u32 k = call(0x44DC50, {m.u32(p + kStageKey)});
    u32 record = m.u32(kScripts + 4 * k);
    for (;; record += 20) {
        const u32 course = m.u32(record);
        // Course 66 ends the list. This must be tested before the match, or the walk would run on
        // past the end. A course above 66 is taken as it stands, without the match below.
        if (course == 66) return 0;
        if (course > 66) break;
        // The position must be equal, not merely reached, and a record with its byte at +17 set
        // has already been used.
        if ((any == 1 || course == k) && m.u32(record + 4) == m.u32(p + kCourseType) &&
            m.u16(record + 8) == m.u16(p + kPosition) && m.u8(record + 17) == 0)
            break;
    }
    u32 model = m.u32(record + 12);
    u32 kind;
    const u32 variant = m.u32(rec::kGameMode);
    // Models from 30 up are placed as they are, except 39 to 43 in game mode 2. A lower model
    // becomes 33 in a session; outside one it is placed as kind 85, and only while fewer than two
    // are counted.
    if (model >= 30) {
        kind = 89;
        if (variant == 2 && model >= 39 && model <= 43) return 0;
    } else if (session(*this) || m.u32(rec::kSpawned) != 0) {
        kind = 89;
        model = 33;
    } else {
        if ((variant == 3 || variant == 4) && (call(0x456D60, {}) & 0xFEu) != 0) return 0;
        if (variant == 2 || s8(m, kRacersCounted) >= 2) return 0;
        kind = 85;
    }
    const u32 slot = free_event_46ef40();
    if (slot == rec::kNoSlot) return 0;
    const u32 probe = f.at + 100;
    const int32_t n = probe_ahead(*this, p, probe);
    if (n == 0) return 0;
    lane_range_46d0c0(p, f.at + 18, f.at + 19);
    const std::int8_t lo = s8(m, f.at + 18), hi = s8(m, f.at + 19);
    const std::int8_t lane = s8(m, record + 10);
    // Holds the scripted lane within the range allowed here: with a range of 1 to 3, lane 0
    // becomes 1, 2 stays and 5 becomes 3.
    m.put8(probe + 10, static_cast<std::uint8_t>(lane < lo ? lo : (lane < hi ? lane : hi)));
    place_pose_470240(probe, f.at + 64, f.at + 52, f.at + 32);
    // The road call gets a copy of the position, so the one handed to open_traffic is as
    // place_pose_470240 left it.
    copy_words(m, f.at + 76, f.at + 64, 12);
    call(0x43EB60, {256, f.at + 76, 0, 0, f.at + 44});
    if (m.u32(f.at + 44) == 1) return 0;
    m.put8(f.at + 48, m.u8(record + 16));
    open_traffic(p, slot, kind, static_cast<std::int8_t>(model), m.u8(record + 16), 0, probe, f.at + 64, f.at + 52,
                 f.at + 32, static_cast<std::int16_t>(n), f.at + 88);
    if ((call(0x456D60, {}) & 0xFEu) != 0) {
        // The work address is looked up only after open_traffic has filled the slot.
        const u32 c = m.u32(rec::work_of_slot(slot));
        m.put32(c + kFlagsD, m.u32(c + kFlagsD) | 0x4000u);
        call(0x4401D0, {slot});
    }
    // Marked last, once the car is open, so a failed attempt does not use the record up.
    m.put8(record + 17, 1);
    return 1;
}

// Places one car of ordinary traffic by the density record d. The cheap tests of spacing and count
// come first; slot, road and model follow, and any failure leaves without a car.
void T::spawn_4787e0(u32 p, u32 d) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock f(*this, 128);
    if (!spawn_gate(*this)) return;
    // The first word of the previous probe is the previous course type, so this fires when the
    // player has changed course type.
    if (m.u32(p + kPrevProbe) != m.u32(p + kCourseType)) clear_46c950();
    std::int8_t g = s8(m, d + rec::density::kGap);
    // The spacing is never less than 3: 4 stays 4, while 2 or a negative value becomes 3.
    if (g < 4) g = 3;
    if (int32_t{m.i16(p + kPosition)} - int32_t{m.i16(kLastSpawn)} < g || s8(m, kCounted) > 19) return;
    float factor = 1.0f;
    const u32 variant = m.u32(rec::kGameMode);
    if (variant == 3 || variant == 4) {
        const std::int8_t w = static_cast<std::int8_t>(call(0x456D60, {}) & 0xFFu);
        // Values of 1 and below keep the factor 1, which also keeps a negative byte from indexing
        // before the table.
        if (w > 1) factor = image_f32(kFactors + 4 * static_cast<u32>(w));
    }
    const std::int8_t allowed = s8(m, d + rec::density::kCount);
    int32_t limit = driving::truncate_or(double{factor * static_cast<float>(allowed)}, 0);
    if (limit < 0) limit = 0;
    if (limit > 20) limit = 20;
    // Scaling must not switch traffic off altogether: 6 allowed at a factor of 0.5 gives 3, but 1
    // allowed gives 0.5, truncated to 0, and is raised to 1 here.
    if (allowed > 0 && limit < 1) limit = 1;
    if (!(s8(m, kCounted) < limit)) return;
    const u32 slot = free_event_46ef40();
    if (slot == rec::kNoSlot || variant == 4) return;
    m.put32(f.at + 32, slot);
    const u32 probe = f.at + 84;
    const int32_t n = probe_ahead(*this, p, probe);
    if (n == 0) return;
    m.put32(f.at + 16, static_cast<u32>(n));
    lane_478640(p, probe, d);
    place_pose_470240(probe, f.at + 36, f.at + 48, f.at + 20);
    copy_words(m, f.at + 60, f.at + 36, 12);
    call(0x43EB60, {256, f.at + 60, 0, 0, f.at + 24});
    if (m.u32(f.at + 24) == 1) return;
    const u32 model = pick_model_46ce30(d);
    // One byte for each model holds the variant to try next, so cars of the same model take turns.
    // It is wrapped when read, not when stored: most models go 0, 1, 2, and a stored 3 then reads
    // as 0.
    const u32 counter = kVariants + static_cast<u32>(int32_t{static_cast<std::int8_t>(model)});
    std::int8_t v = s8(m, counter);
    if (model == 38) {
        if (v > 1) v = 0;
    } else if (model == 39 || model == 41) {
        v = 0;
    } else if (model == 43) {
        // Model 43 takes variant 2 only when this call answers 22; otherwise it alternates between
        // 0 and 1.
        if (call(0x45C440, {}) == 22)
            v = 2;
        else if (v > 1)
            v = 0;
    } else if (v > 2) {
        v = 0;
    }
    m.put8(f.at + 28, static_cast<std::uint8_t>(v));
    m.put8(counter, static_cast<std::uint8_t>(v + 1));
    open_traffic(p, slot, 89, static_cast<std::int8_t>(model), static_cast<std::uint8_t>(v), d, probe, f.at + 36,
                 f.at + 48, f.at + 20, static_cast<std::int16_t>(n), f.at + 72);
}

}  // namespace velora::platform::traffic_module
