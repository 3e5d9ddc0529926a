// The traffic manager's step over all cars: the control re-arm, which cars
// leave and when their events close, the counters, the spawns, the network
// hand-over in LAN races, the contact pass and the pair distance table.
#include <array>
#include <cstdint>

#include "bridge/checked_convert.h"
#include "bridge/pc_matrix_stack.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
namespace VLR_UNITY_ID {
namespace car = rec::car;

// kControlCopy is refreshed on every step, while kControlByte keeps the value the cars were last
// re-armed for; the two differ only between a change and its handling.
constexpr u32 kControlByte = 0x80373A, kControlCopy = 0x800D4D;
constexpr u32 kRacerCounter = 0x800D28, kOtherCounter = 0x800D52;
constexpr u32 kLeavingModel = 0x800D41, kLeavingByte = 0x800D4C;
constexpr u32 kSpawnDelay = 0x804348, kStepCounter = 0x804350;
constexpr u32 kTrafficEnabled = 0x64E08C;
constexpr u32 kThrillRear = 0x7F9600;
constexpr u32 kNetRecords = 0x7E16FC, kNetRecordBytes = 2140;
constexpr u32 kSlotRecords = 0x7DD41C;  // word +4 of the per-slot records at 0x7DD418
constexpr u32 kOwnerTable = 0x7DF110, kOwnMachine = 0x7DF10B;
constexpr u32 kModels = 0x650500, kModelBytes = 68;
constexpr u32 kNativeControl = 0x47E780, kNetworkControl = 0x4758C0;
constexpr u32 kSpeedToWord = 0x5A460C, kToRadians = 0x628254;
constexpr std::size_t kLanRacers = 6;

// k counts cars from the player's own slot, so k = 0 is the local player's car. The work address
// is read afresh from the event slot's entry on each call.
u32 work_of(const PcRaceMemory& m, u32 k) { return m.u32(rec::work_of_slot(rec::kPlayerSlot + k)); }
// The low two bits of the slot's flag byte: 2 counts as running, and 0 is taken by the LAN code as
// a slot with no event yet.
u32 status(const PcRaceMemory& m, u32 k) { return m.u8(rec::kSlotFlags + rec::kPlayerSlot + k) & 3u; }
bool running(const PcRaceMemory& m, u32 k) { return status(m, k) == 2; }
void set_bits(PcRaceMemory& m, u32 at, u32 bits) { m.put32(at, m.u32(at) | bits); }
void clear_bits(PcRaceMemory& m, u32 at, u32 bits) { m.put32(at, m.u32(at) & ~bits); }
// The counters are single bytes, so both callers set them to 0 before counting and 255 would wrap
// to 0.
void count(PcRaceMemory& m, u32 at) { m.put8(at, static_cast<u8>(m.u8(at) + 1)); }

// Marks a car as leaving with a timer of 60. Its event is closed only by a step that finds the
// timer at 0 or below, so the car stays for a while. The distance check writes 0 instead, which
// lets the same step close it.
void leave(PcRaceMemory& m, u32 c) {
    m.put16(c + car::kLeaveTimer, 60);
    set_bits(m, c + car::kFlagsD, 1u);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Marks the leaving cars first, then counts and closes them, then spawns, so new cars are placed
// against up-to-date lane counts. Contacts and the distance table come last and see the cars that
// remain. Mode 4 takes its own path through lan_step for everything between the re-arm and the
// contacts.
void T::traffic_47eba0() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 p = m.u32(rec::kPlayerWork);
    const u32 e = p + car::kProbe;
    const u32 n = m.u32(rec::kRacingCount);
    const u32 mode = m.u32(rec::kGameMode);

    // Step 1: the control re-arm.
    const u8 v = static_cast<u8>(call(0x456D60, {}));
    m.put8(kControlCopy, v);
    if (v != m.u8(kControlByte)) {
        // Starts at 1, so the local player's car is never re-armed.
        for (u32 k = 1; k < rec::kCarCount; ++k) {
            if (!running(m, k)) continue;
            const u32 c = work_of(m, k);
            const u32 a = m.u32(c + car::kFlagsA);
            // Bit 1 of flags A marks a car under network control; lan_step sets it together with
            // that routine. Other cars already run their own control and are left alone.
            if ((a & 2u) == 0) continue;
            if ((a & 1u) != 0) {
                m.put8(c + car::kLane, 3);
                // Bit 0 is traded for the racer bit 0x20. With a = 3 this stores 0x22, and the
                // clear below leaves 0x20.
                m.put32(c + car::kFlagsA, (a & ~1u) | 0x20u);
            }
            call(0x440BB0, {m.u32(c + car::kSlot), kNativeControl});
            clear_bits(m, c + car::kFlagsA, 2u);
        }
        // Stored only after the loop, so one change of the value re-arms the cars once and later
        // steps skip the loop.
        m.put8(kControlByte, v);
    }

    if (mode == 4) {
        lan_step(p, e, n);
    } else {
        // This return and the race state one below end the whole step: contacts, the pair table
        // and the step counter are skipped too, and the table keeps its earlier distances.
        if (mode == 0 || call(0x4962A0, {}) != 0 || mode == 7 || mode == 8) return;
        const u32 state = m.u32(rec::kRaceState);
        if (state == 3 || state == 19) return;
        const bool spawned = m.u32(rec::kSpawned) != 0;
        const std::int32_t last = static_cast<std::int32_t>(end_43d470(m.u32(e))) - 50;
        for (u32 k = 0; k < rec::kCarCount; ++k) {
            if (!running(m, k)) continue;
            const u32 c = work_of(m, k);
            const u32 a = m.u32(c + car::kFlagsA);
            if ((a & 0x41u) != 0 || m.u32(c + car::kState) == 6) continue;
            const bool racer = (a & 0x20u) != 0;
            // The distances to the player within which a car stays, both ends included: an
            // ordinary car at 60 stays and one at 61 leaves. Racers get a wider range, wider still
            // once the spawned word is set: at 65 a racer leaves before that and stays after it.
            std::int32_t lo = -2, hi = 60;
            if ((m.u32(c + car::kFlagsD) & (1u << 18)) != 0) {
                hi = 9999;
            } else if (racer) {
                lo = spawned ? -15 : -4;
                hi = spawned ? 70 : 60;
            }
            // Replaces the lower end whatever was chosen above, so it widens -2 or -4 to -10 but
            // narrows a spawned racer's -15 to -10.
            if (call(0x45C440, {}) == 9 || m.u32(kThrillRear) != 0) lo = -10;
            const std::int32_t d = diff_46f990(c + car::kProbe, e);
            const u32 pb = m.u32(p + car::kBranch), cb = m.u32(c + car::kBranch);
            const std::int32_t at = m.i16(p + car::kPosition);
            // At a fork, a car on the opposite branch (100 against 101) leaves even when its
            // distance is in range. This holds only while the player is past position 60 and
            // before the last 50 of the stretch, so cars near either end of the fork are kept.
            const bool other_branch = m.u32(e) != 0 && m.u32(p + car::kStageKey) == m.u32(c + car::kStageKey) &&
                                      at > 60 && at < last &&
                                      ((pb == 101 && cb == 100) || (pb == 100 && cb == 101));
            if (d >= lo && d <= hi && !other_branch) continue;
            set_bits(m, c + car::kFlagsD, 1u);
            // With the timer at 0, the counting loop further down can close the event in this same
            // step.
            m.put16(c + car::kLeaveTimer, 0);
            // Only a racer lost at more than 60 leaves its model bytes behind; one dropped at the
            // lower end leaves the earlier values in place.
            if (d > 60 && racer) {
                m.put8(kLeavingModel, m.u8(c + car::kModel));
                m.put8(kLeavingByte, m.u8(c + car::kModelByte));
            }
        }

        if (mode == 2 && m.u32(e) == 0) {
            if (m.u32(kTrafficEnabled) == 0) {
                for (u32 k = 1; k < rec::kCarCount; ++k) {
                    if (!running(m, k)) continue;
                    const u32 c = work_of(m, k);
                    const u32 fd = m.u32(c + car::kFlagsD);
                    // A car already leaving is passed over: calling leave() again would put its
                    // timer back to 60 on each step, and it would never run out.
                    if ((m.u32(c + car::kFlagsA) & 1u) != 0 || m.u32(c + car::kCourseType) != 0 ||
                        m.u32(c + car::kState) == 6 || (fd & (1u | 1u << 18)) != 0)
                        continue;
                    leave(m, c);
                }
            } else if (const u32 calc = call(0x45C440, {}); calc == 2 || calc == 6) {
                // Both ends are cut to signed 16 bits to match the car positions they are compared
                // with.
                const std::int16_t first = static_cast<std::int16_t>(call(0x45C450, {}));
                const std::int16_t final = static_cast<std::int16_t>(call(0x45C460, {}));
                const auto inside = [&](std::int16_t x) { return x >= first && x <= final; };
                for (u32 k = n; k < rec::kCarCount; ++k) {
                    if (!running(m, k)) continue;
                    const u32 c = work_of(m, k);
                    if ((m.u32(c + car::kFlagsA) & 0x21u) != 0 || m.u32(c + car::kCourseType) != 0 ||
                        (m.u32(c + car::kFlagsD) & (1u << 18)) != 0 || m.u32(c + car::kState) == 6)
                        continue;
                    // Acts on the crossing, not on being outside: with a stretch of 10 to 20, a
                    // car whose word at +396 is 20 and whose position is 21 leaves, while one with
                    // both words outside is not touched.
                    if (inside(m.i16(c + 396)) && !inside(m.i16(c + car::kPosition))) leave(m, c);
                }
            }
        }

        m.put8(kRacerCounter, 0);
        m.put8(kOtherCounter, 0);
        // Chooses which ordinary cars are counted: 2 takes them all, any other value only cars
        // whose bits 24 and 25 of flags A match. With side 1, flags of 0x01000000 count and
        // 0x02000000 do not.
        const u32 side = m.u8(p + 7) & 3u;
        for (u32 k = 0; k < rec::kCarCount; ++k) {
            if (!running(m, k)) continue;
            const u32 c = work_of(m, k);
            const u32 a = m.u32(c + car::kFlagsA);
            if ((a & 1u) != 0 || (m.u32(c + car::kFlagsB) & 1u) != 0) continue;
            const u32 fd = m.u32(c + car::kFlagsD);
            const bool racer = (a & 0x20u) != 0;
            if ((fd & 1u) == 0) {
                if (racer)
                    count(m, kRacerCounter);
                else if (side == 2 || side == ((a >> 24) & 3u))
                    count(m, kOtherCounter);
            } else if (m.i16(c + car::kLeaveTimer) <= 0) {
                if (racer) clear_bits(m, c + car::kFlagsB, 1u | 1u << 30);
                // A racer goes through its own release once the spawned word is set; every other
                // car has its event closed directly by slot number.
                if (racer && spawned)
                    release_4763d0(m.u32(c + car::kSlot));
                else
                    call(0x4401D0, {k + rec::kPlayerSlot});
                // Cleared after the close, so the leaving mark does not carry over to the next car
                // that uses this work.
                clear_bits(m, c + car::kFlagsD, 1u | 1u << 14);
            }
        }
        lane_counts_46cc10();
        if (mode == 2) {
            tc_pairs_46d250();
            tc_markers_46db60();
        }
        if (!(call(0x4957F0, {}) != 0 && call(0x496390, {}) == 0) && m.u32(kTrafficEnabled) != 0) {
            // The density is asked for before fixed_478b90 runs, and is used only when that
            // routine returns 0.
            const u32 density = call(0x4EFB90, {e});
            if (fixed_478b90(p) == 0) spawn_4787e0(p, density);
        }
    }

    // Step 3: contacts.
    if (mode == 4) {
        if (call(0x4963B0, {}) != 0) collide_4f9ea0();
    } else {
        collide_4f9450();
    }

    // Step 4: flags and the pair distance table.
    for (u32 k = 0; k < rec::kCarCount; ++k) {
        if (!running(m, k)) continue;
        const u32 c = work_of(m, k);
        const u32 a = m.u32(c + car::kFlagsA);
        // Bit 18 is rebuilt each step as a summary of bits 16 and 17: 0x30000 becomes 0x70000, and
        // 0x40000 alone becomes 0.
        m.put32(c + car::kFlagsA, (a & (3u << 16)) != 0 ? a | 1u << 18 : a & ~(1u << 18));
        const u32 sk = m.u32(c + car::kSlot);
        // Starting at j = k measures each pair once; the result is written both ways. Rows hold 24
        // floats and are indexed by the slot words, not by k: slots 10 and 12 fill entries 252 and
        // 298. Entries of cars that are not running keep their old values.
        for (u32 j = k; j < rec::kCarCount; ++j) {
            if (!running(m, j)) continue;
            if (j == k) {
                m.putf(rec::kPairTable + 4 * (24 * sk + sk), 0.0f);
                continue;
            }
            const u32 o = work_of(m, j);
            const u32 sj = m.u32(o + car::kSlot);
            const float dx = m.f32(c + car::kX) - m.f32(o + car::kX);
            const float dz = m.f32(c + car::kZ) - m.f32(o + car::kZ);
            // The distance is taken in the ground plane, without height: dx = 3 and dz = 4 give 5.
            // The sum is rounded to a float before the root is taken.
            const float sum = dx * dx + dz * dz;
            const float d = driving::x87_sqrt(X87(sum)).stored();
            m.putf(rec::kPairTable + 4 * (24 * sk + sj), d);
            m.putf(rec::kPairTable + 4 * (24 * sj + sk), d);
        }
    }

    m.put32(kStepCounter, m.u32(kStepCounter) + 1);
}

// 0x4780D0: the traffic cars driven here handed over: released when their
// entry no longer takes part, kept while near the local player's car, else
// given to the first racer they run near, or to no one.
void T::lan_owners_4780d0(u32 n) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // Room for six racers: a network race never has more, and a count above
    // that raises here instead of running past the table.
    std::array<u32, kLanRacers> racers{};
    // A racer that is not running is held as 0, which the search for a new owner skips.
    for (u32 k = 0; k < n; ++k) racers.at(k) = running(m, k) ? work_of(m, k) : 0;

    for (u32 k = n; k < rec::kCarCount; ++k) {
        if (status(m, k) == 0) continue;
        const u32 c = work_of(m, k);
        // Traffic records are numbered from the first car after the racers: with n = 4, car 6 uses
        // record 2.
        const u32 record = kNetRecords + kNetRecordBytes * (k - n);
        if ((m.u8(record) & 1u) == 0) {
            clear_bits(m, c + car::kFlagsD, 1u);
            m.put8(c + 3529, 7);
            call(0x4401D0, {k + rec::kPlayerSlot});
            continue;
        }
        // The call's low byte is one above the machine number stored in the car. A result of 0
        // gives -1, which matches no byte, so no car is handed over then.
        const std::int32_t own = static_cast<std::int32_t>(call(0x455C10, {}) & 0xFFu) - 1;
        if (own != m.u8(c + 3528)) continue;
        if (m.u8(c + 2924) != 0 && m.i16(c + car::kLeaveTimer) <= 0) {
            set_bits(m, c + car::kFlagsD, 1u);
            continue;
        }
        ScratchBlock word(*this, 16);
        // Being near the local car keeps ownership here, unless the call to 0x44FF10 gives
        // non-zero; then the car is offered to the others even when it is close.
        if (call(0x44FF10, {}) == 0 && lan_pair_4780d0(c, racers.at(0), word.at) != 0) continue;
        bool owned = false;
        // The first racer in order that passes the pair test takes the car, even if a later one is
        // nearer.
        for (u32 j = 1; j < n; ++j) {
            const u32 r = racers.at(j);
            if (r == 0 || lan_pair_4780d0(c, r, word.at) == 0) continue;
            // 255 means the racer has no player number to look up in the owner table, so the car
            // is marked as leaving instead of being given away. The search still ends there.
            const u8 player = m.u8(r + car::kPlayerNumber);
            if (player == 255)
                set_bits(m, c + car::kFlagsD, 1u);
            else
                m.put8(c + 3529, m.u8(kOwnerTable + player));
            owned = true;
            break;
        }
        if (!owned) set_bits(m, c + car::kFlagsD, 1u);
    }
}

void T::lan_step(u32 p, u32 e, u32 n) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // Comes before the counting because it closes events and sets leaving bits, both of which
    // decide whether a car is counted.
    lan_owners_4780d0(n);

    m.put8(kRacerCounter, 0);
    m.put8(kOtherCounter, 0);
    if (n < rec::kCarCount)
        for (u32 k = n; k < rec::kCarCount; ++k) {
            const u32 c = work_of(m, k);
            const u32 fd = m.u32(c + car::kFlagsD);
            // A car counts when bit 14 is set, even if it is not running, or when it runs and is
            // not leaving.
            if ((fd & (1u << 14)) == 0 && !((fd & 1u) == 0 && running(m, k))) continue;
            count(m, (m.u32(c + car::kFlagsA) & 0x20u) != 0 ? kRacerCounter : kOtherCounter);
        }
    lane_counts_46cc10();

    if (m.u32(rec::kRaceState) == 16 && call(0x455670, {}) == 0) {
        if (call(0x4503C0, {}) == 8) {
            // The delay is a signed byte, refilled to 4 whenever the call above gives anything but
            // 8. Once 8 comes back, four steps count it down to 0 and the fifth is the first that
            // may spawn.
            const std::int8_t delay = static_cast<std::int8_t>(m.u8(kSpawnDelay));
            if (delay > 0)
                m.put8(kSpawnDelay, static_cast<u8>(delay - 1));
            else if (fixed_478b90(p) == 0)
                spawn_4787e0(p, call(0x4EFB90, {e}));
        } else {
            m.put8(kSpawnDelay, 4);
        }
        // The count and the records come from the peers: every pass reads
        // them again through the map, so a hostile count ends in its fault.
        for (u32 j = 0; j < m.u32(rec::kFurtherCount); ++j) {
            if ((m.u8(kNetRecords + kNetRecordBytes * j) & 1u) == 0) continue;
            const u32 k = n + j;
            const u32 c = work_of(m, k);
            clear_bits(m, c + car::kFlagsD, 1u << 14);
            // A car whose slot already has an event needs no more than the cleared bit; the set-up
            // below is for a car that has just appeared in the records.
            if (status(m, k) != 0) continue;
            call(0x440110, {k + rec::kPlayerSlot, 90});
            ScratchBlock s(*this, 16);
            call(0x4874F0, {c, 1});
            // The hand-over loop below finds the car's record through this word, so it must be set
            // before that loop runs.
            m.put32(c + car::kSlot, k + rec::kPlayerSlot);
            // The subtraction wraps at 16 bits: route position 5 and position 10 store 65531,
            // which reads as -5 when taken as signed.
            m.put16(c + car::kFirstPosition,
                    static_cast<std::uint16_t>(m.u16(c + car::kRoutePosition) - m.u16(c + car::kPosition)));
            for (u32 i = 0; i < 12; i += 4) m.put32(s.at + i, m.u32(c + 32 + i));
            const X87 speed = len_40f0e0(s.at);
            m.putf(c + car::kSpeed, speed.stored());
            // Uses the unrounded speed, not the float just stored, so the integer can differ from
            // one computed from the stored field.
            m.put32(c + 500, driving::pc_ftol2_582194((speed * X87(image_f32(kSpeedToWord))).value));
            const u32 model = kModels + kModelBytes * static_cast<u32>(static_cast<std::int8_t>(m.u8(c + car::kModel)));
            m.put32(c + 796, m.u32(model + 12));
            m.put32(c + 800, m.u32(model + 16));
            m.put32(c + 804, m.u32(model + 20));
            m.put32(c + 2836, 0);
            m.put16(c + 2896, 0);
            // A plain store, not a set of bits: it drops any leaving mark or other flag left in
            // this work.
            m.put32(c + car::kFlagsD, 2);
            m.put16(c + 352, m.u16(c + car::kYaw));
            m.put16(c + 354, 0);
            if (m.u32(m.u32(model) + 4) != 0) {
                driving::PcMatrixStack& stack = context->matrices;
                // The stack is shared through the context, so this push needs its pop on both
                // paths. Guest reads inside can throw, and the handler pops before passing the
                // error on.
                driving::pc_matrix_push_unit(stack);
                try {
                    driving::pc_matrix_translate_vector(stack, vec(c + car::kX));
                    const X87 k2(image_f32(kToRadians));
                    const auto radians = [&](u32 at) { return (X87(static_cast<float>(m.i16(at))) * k2).stored(); };
                    driving::pc_matrix_rotate_y(stack, radians(c + car::kYaw));
                    driving::pc_matrix_rotate_x(stack, radians(c + car::kPitch));
                    driving::pc_matrix_rotate_z(stack, radians(c + car::kRoll));
                    // Applied after the rotations, so the 12 units run along the car's own forward
                    // axis. With all three angles at 0 the point is the car's position with 12
                    // added to z.
                    driving::pc_matrix_translate_vector(stack, driving::CourseProbe{0.0f, 0.0f, 12.0f});
                    const driving::CourseProbe ahead = driving::pc_matrix_translation(stack);
                    m.putf(c + 3184, ahead.x);
                    m.putf(c + 3188, ahead.y);
                    m.putf(c + 3192, ahead.z);
                } catch (...) {
                    driving::pc_matrix_pop(stack);
                    throw;
                }
                driving::pc_matrix_pop(stack);
                // Receives the address of the point, so the three floats must be stored before
                // this call.
                call(0x43EB60, {256, c + 3184, 0, 0, 0});
            }
            m.put8(c + 3360, 0);
            call(0x4F6E40, {c});
            // Equal bytes mean that no hand-over is pending: +3528 is the present owner and +3529
            // the one to come.
            m.put8(c + 3529, m.u8(c + 3528));
        }
    }

    // The hand-over reads the per-slot record of the car's slot word; the
    // records above follow the car's place after the racers: both as the
    // game numbers them.
    if (n <= 23)
        for (u32 k = n; k < rec::kCarCount; ++k) {
            const u32 c = work_of(m, k);
            const u32 slot = m.u32(c + car::kSlot);
            const u32 l = m.u32(kSlotRecords + kNetRecordBytes * slot);
            // Two four-bit machine numbers packed in one word: 0x190 gives current 2 and next 3.
            const u32 current = (l >> 3) & 15u, next = (l >> 7) & 15u;
            // Control follows next in either case, so a machine takes over as soon as the record
            // names it, while current still holds the old owner.
            const u32 owner = current == next ? current : next;
            if (owner == m.u8(kOwnMachine)) {
                call(0x440BB0, {slot, kNativeControl});
                clear_bits(m, c + car::kFlagsA, 2u);
            } else {
                call(0x440BB0, {slot, kNetworkControl});
                // The same bit the re-arm in traffic_47eba0 looks for; it has to change together
                // with the control routine, or a car would be re-armed wrongly or missed.
                set_bits(m, c + car::kFlagsA, 2u);
            }
            // Once the change of owner is taken up, both bytes get the new number, so
            // lan_owners_4780d0 on that machine treats the car as its own from the next step.
            if (current != next) {
                m.put8(c + 3528, static_cast<u8>(next));
                m.put8(c + 3529, static_cast<u8>(next));
            }
        }
}

}  // namespace velora::platform::traffic_module
