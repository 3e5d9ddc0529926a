// The mission manager's per-frame control: the opening banners, the running
// value by mission kind, the rival and the other entrants, the grade, the
// marker over the player's car and the voice queue.
#include "hud/mission_control.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "bridge/pc_matrix_stack.h"
#include "frontend/frontend_ui_resources.h"
#include "hud/hud_local.h"
#include "hud/mission_manager.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;
using driving::Bytes;
using Object = std::array<std::uint8_t, 160>;

using hud_local::kNone;
constexpr u32 kReset = 0x465250, kScaleTo = 0x465310, kMoveTo = 0x4653C0,
              kConfigure = 0x465860, kCommit = 0x465970, kTick = 0x4659F0;

// Both opening tables are indexed by mission kind, so banners() refuses a kind of 8 or more before
// it reads them.
constexpr s32 kOpeningVoice[8] = {487, 537, 488, 490, 490, 490, 536, 0};
constexpr u32 kOpeningCaption[8] = {0x2B0063, 0x2C0114, 0x2B0065, 0x2B0064, kNone, kNone, 0x2C0113, 1};
// The two label tables are indexed by the label byte of an entrant record, which has to stay below
// 6. Some paths fail on a larger label and others fall back to entry 0.
constexpr u32 kRivalLabel[6] = {0x2B0054, 0x2B0058, 0x2B0059, 0x2B0057, 0x2B0055, 0x2B0056};
constexpr u32 kBeatenLabel[6] = {0x2B004E, 0x2B0052, 0x2B0053, 0x2B0051, 0x2B004F, 0x2B0050};
constexpr u32 kGradeMarker[7] = {0x2B000F, 0x2B0010, 0x2B0011, 0x2B0012, 0x2B0013, 0x2B0014, 0x2B0015};

// Entrant record fields.
constexpr u32 kEntrantBytes = 160, kObjectId = 76, kWord84 = 84, kWord88 = 88, kScoreLock = 108, kFlags = 113,
              kRank = 116, kLabel = 118, kValue = 152, kGauge = 156;
// Car work fields.
constexpr u32 kStateFlags = 4, kMatrix = 176, kSpeed = 452, kSlip = 354, kCarFlags = 580, kPlayerRank = 3126,
              kDriving = 3382, kPenalty = 3492, kGaugeFactor = 3516, kDrift = 3688;
constexpr std::uint64_t kShortCar = 3519;

using hud_local::bits;

// The reference points into the viewed memory itself, so assigning to it or decrementing it
// changes the record or the car work.
std::uint8_t& byte(Bytes b, std::size_t offset) { return b.sub(offset, 1).data[0]; }

// A short-lived view that joins the mission state, its services and the race's data for one call.
// It holds references, so it must not outlive them. The record is looked up once on construction
// and may be null. Steps that can fail return false and leave a routine address in the fault word.
class Race {
public:
    Race(MissionManagerState& state, const MissionManagerServices& services, MissionRaceServices& race)
        : st(state), sv(services), r(race), record(mission_chosen_record(state, services)) {}

    MissionManagerState& st;
    const MissionManagerServices& sv;
    MissionRaceServices& r;
    const std::uint8_t* record;

    bool fail(u32 routine) {
        // The first fault wins: a later failure on the way out does not overwrite the address
        // noted nearest the cause.
        if (r.fault == 0) r.fault = routine;
        return false;
    }
    bool valid() const { return record != nullptr; }
    // Without a record this answers 0, the same as a real kind 0, so callers that must tell them
    // apart ask valid() first.
    u32 kind() const { return valid() ? Bytes::load32(record + 32) : 0; }
    // The record is read without a null test, so valid() must already hold.
    s32 threshold(u32 offset) const { return static_cast<s32>(Bytes::load32(record + offset)); }

    // A UI method on one of the four objects; a refusal or an unhandled
    // address the UI noted fails with that address.
    bool call(Object& object, u32 routine, std::initializer_list<u32> words = {}) {
        u32 out = 0;
        const bool ok = r.ui->call(routine, Bytes(object.data(), object.size()), words.size() ? words.begin() : nullptr,
                                   words.size(), out);
        if (!ok || r.ui->error != 0) return fail(r.ui->error != 0 ? r.ui->error : routine);
        return true;
    }
    bool configure(Object& object, u32 id, s32 w1, s32 w2, u32 w3, u32 w4, float x, float y, float f3, float f4) {
        // Packs the eleven words the configure method is given, floats as their bits, and commits
        // at once. A caller that needs a step between the two has to issue them separately.
        return call(object, kConfigure,
                    {id, static_cast<u32>(w1), static_cast<u32>(w2), w3, w4, bits(x), bits(y), bits(1.0f), bits(f3),
                     bits(f4), 0}) &&
               call(object, kCommit);
    }
    bool motion(Object& object) {
        return call(object, kScaleTo, {bits(1.0f), bits(1.0f), bits(0.2f), bits(0.0f)}) &&
               call(object, kMoveTo, {bits(170.0f), bits(-80.0f), bits(0.2f), bits(0.0f)});
    }
    bool reset(Object& object) { return call(object, kReset); }

    void voice(s32 id, std::int16_t length, std::int16_t priority) {
        navi_voice_request_45bd30(*r.voice, r.voice_services, id, length, priority);
    }
    void sound(u32 id) {
        if (r.sounds != nullptr) r.sounds->push_back(id);
    }

    u32 player_rank() { return byte(r.car, kPlayerRank); }
    // Ranks count from 0, so with four entrants the last place is rank 3.
    bool last_place() { return r.entrants->count == player_rank() + 1; }
    float speed_kmh() { return r.car.f32(kSpeed) * 216.72f; }

    // 0x496580: 20 above the reference speed, else 10.
    u32 score_496580() {
        // The bar falls as the reference rises: 2.3 gives 318, and 3.3 gives about 186.6. Kind 3
        // uses it whole, other kinds take 95 percent, so 318 becomes 302.1. A speed exactly on the
        // bar still scores 10.
        const float d = (r.speed_reference - 2.3f) * -131.38678f + 318.0f;
        const float e = valid() && kind() == 3 ? d : d * 0.95f;
        return e < speed_kmh() ? 20 : 10;
    }

    // 0x495A20: a better grade into the licence record.
    void profile_495a20() {
        if (!valid() || r.licence == nullptr) return;
        // The grade's byte lies at 471 plus five per first word plus the second word: 2 and 3 give
        // 484. The sum is made in 64 bits so that a large first word cannot wrap back into range.
        const std::uint64_t p = 471 + 5 * std::uint64_t{Bytes::load32(record)} + Bytes::load32(record + 4);
        if (p >= 1036 || p >= r.licence->size || r.licence->size <= 1012) return;
        std::uint8_t& stored = r.licence->data[p];
        // A stored 7 gives way to any grade, even 0, although it is the larger number. Otherwise
        // the grade must be strictly better, and the bit in byte 1012 is set only when the byte is
        // written.
        if (stored == 7 || static_cast<s32>(stored) < st.grade) {
            r.licence->data[1012] |= 2;
            stored = static_cast<std::uint8_t>(st.grade);
        }
    }

    Bytes entrant(u32 i) { return r.entrants->records.sub(std::uint64_t{i} * kEntrantBytes, kEntrantBytes); }
    // Ask this before entrant() with an index that comes from a record or a count.
    bool holds(u32 i) const { return r.entrants->records.fits(std::uint64_t{i} * kEntrantBytes, kEntrantBytes); }

    bool rival(Bytes& view, bool& found) {
        found = false;
        // A negative index means there is no rival, which is a success with found left false. An
        // index whose record lies outside the table is a failure, so callers test the return value
        // before found.
        const s32 index = r.entrants->rival;
        if (index < 0) return true;
        if (!holds(static_cast<u32>(index))) return fail(0x47735C);
        view = entrant(static_cast<u32>(index));
        found = true;
        return true;
    }

    // 0x477430: the entrant leaves the ranking.
    bool release_477430(Bytes e) {
        e.put32(kWord84, 0);
        e.put32(kWord88, 1);
        const s32 id = e.i32(kObjectId);
        // An object id of -1 skips the score call. For any other id, a missing or failing callback
        // stops here, after the two words above are written but before any rank moves.
        if (id != -1 && (r.score_call == nullptr || !r.score_call(r.user, static_cast<u32>(id))))
            return fail(0x4763D0);
        // Closes the gap in the ranking. If rank 1 leaves, a player at 2 becomes 1 and an entrant
        // at 3 becomes 2, while the leaver's own rank byte stays. The entrant count is not changed
        // here.
        const u32 rank = byte(e, kRank);
        if (rank < player_rank()) byte(r.car, kPlayerRank) = static_cast<std::uint8_t>(player_rank() - 1);
        // Only the records inside the table, whatever the count word says.
        for (u32 i = 0; i < r.entrants->record_count && holds(i); ++i) {
            std::uint8_t& other = byte(entrant(i), kRank);
            if (other > rank) --other;
        }
        return true;
    }

    bool gauge_step() {
        Bytes view;
        bool found = false;
        if (!rival(view, found)) return false;
        // The player's gauge stays within 0 to 600, falling by one per step while there is a rival
        // and rising by one while there is none.
        st.gauge = found ? std::max(st.gauge - 1, 0) : std::min(st.gauge + 1, 600);
        return true;
    }

    bool reload() {
        std::int32_t time = 0;
        // Starts a new round: fetches a fresh time, allows the last-place warning again and takes
        // the gauge step, so callers must not step the gauge themselves.
        if (!mission_manager_time_4961f0(st, sv, time)) return fail(0x49700B);
        st.time = time;
        st.warning_armed = 1;
        return gauge_step();
    }

    bool banners() {
        // The countdown drops by 2 per control, so an even start meets 360 and 180 exactly. An odd
        // value would pass both banners by.
        if (st.banner_countdown == 180) {
            const u32 m = kind();
            if (m >= 8) return fail(0x496B5E);
            voice(kOpeningVoice[m], 180, 15);
            if (!reset(st.banner_object) ||
                !configure(st.banner_object, 0x2B0020, -1, -1, 9, 5, 170.0f, 20.0f, 4.0f, 1.0f) ||
                !motion(st.banner_object) || !reset(st.caption_object) ||
                !configure(st.caption_object, kOpeningCaption[m], -1, -1, 10, 3, 170.0f, 20.0f, 4.0f, 1.0f) ||
                !motion(st.caption_object))
                return false;
        } else if (st.banner_countdown == 360) {
            if (!configure(st.banner_object, 0x2B0020, -1, -1, 9, 3, 170.0f, 20.0f, 4.0f, 1.0f) ||
                !motion(st.banner_object) ||
                !configure(st.caption_object, 0x2B003E, -1, -1, 10, 3, 170.0f, 20.0f, 4.0f, 1.0f) ||
                !motion(st.caption_object))
                return false;
        }
        // A value of 1 goes straight to 0 instead of below it. Both objects are reset once, on the
        // control that reaches 0.
        if (st.banner_countdown != 0) {
            st.banner_countdown = st.banner_countdown == 1 ? 0 : st.banner_countdown - 2;
            if (st.banner_countdown == 0 && (!reset(st.banner_object) || !reset(st.caption_object))) return false;
        }
        return true;
    }

    // Kind 1: the countdown with its rival.
    bool countdown() {
        // Every successful path below takes exactly one gauge step, either directly or through
        // reload(). A new early return has to keep that.
        st.time = std::max(st.time - 1, 0);
        Bytes view;
        bool found = false;
        if (!rival(view, found)) return false;
        // With two entrants left the rival's label is published on each control, and a label
        // outside the table is a failure.
        if (found && r.entrants->count == 2) {
            const u32 label = byte(view, kLabel);
            if (label >= 6) return fail(0x496E3E);
            st.rival_tag = static_cast<s32>(kRivalLabel[label]);
        }
        const s32 q = st.time;
        if (q > 360) return gauge_step();
        if (q == 360) {
            return reset(st.caption_object) &&
                   configure(st.caption_object, 0x2B0062, -1, -1, 10, 3, 0.0f, 0.0f, 1.0f, 1.0f) && gauge_step();
        }
        // Sounds when the whole second changes: 359 gives 5, then 299 gives 4, and so on down to
        // 59. The test for 1 adds a last sound, because 1 / 60 is still 0 and would not count as a
        // change.
        if (q == 1 || q / 60 != st.last_second) {
            st.last_second = q / 60;
            sound(0x518D);
        }
        // The warning is voiced once per round, on the first control in this window that finds the
        // player last.
        if (q >= 61 && q <= 359 && st.warning_armed != 0 && last_place()) {
            voice(498, 60, 10);
            st.warning_armed = 0;
        }
        if (q >= 1) return gauge_step();
        // The time has run out from here on. A player in last place loses, and the grade stored is
        // the one already in the state, since mission_rank_495c20 runs later in the control.
        if (last_place()) {
            profile_495a20();
            r.over = 2;
            return reload();
        }
        if (!rival(view, found)) return false;
        if (!found) return reload();
        // Two entrants left means that the rival's exit leaves the player alone, so the race ends
        // as won.
        if (r.entrants->count == 2) {
            r.over = 1;
            st.ended = 1;
        }
        if (!release_477430(view)) return false;
        st.rival_countdown = 180;
        // Unlike the two-entrant check above, a label past the table falls back to entry 0 here.
        const u32 label = byte(view, kLabel);
        st.rival_tag = static_cast<s32>(kRivalLabel[label < 6 ? label : 0]);
        if (!reset(st.caption_object) ||
            !configure(st.caption_object, static_cast<u32>(st.rival_tag), -1, -1, 10, 3, 0.0f, 0.0f, 1.0f, 1.0f))
            return false;
        voice(496, 60, 10);
        return reload();
    }

    bool running_value() {
        if (!valid()) return true;
        const std::uint8_t flags = byte(r.car, kCarFlags);
        const auto penalty = static_cast<std::int8_t>(byte(r.car, kPenalty));
        switch (kind()) {
            case 1:
                return countdown();
            case 2:
                // Kind 2 adds 10 or 20 per control while the car is driving above 10 km/h, with
                // none of the 0x9C flags set and no penalty running.
                if (static_cast<std::int8_t>(byte(r.car, kDriving)) >= 1 && speed_kmh() > 10.0f && (flags & 0x9C) == 0 &&
                    penalty < 1)
                    st.time += static_cast<s32>(score_496580());
                return true;
            case 3:
                if ((flags & 0x9C) != 0 || penalty >= 1) return true;
                // Both bits must be set to lose 2000, and the value stops at 0, so 1500 becomes 0.
                // The penalty of 30 then blocks further losses as well as scoring until it drops
                // below 1.
                if ((r.car.u32(kStateFlags) & 0x4010000u) == 0x4010000u) {
                    st.time = std::max(st.time - 2000, 0);
                    byte(r.car, kPenalty) = 30;
                } else if (r.car.f32(kDrift) > 0.18f && r.car.i16(kSlip) >= -1499 && r.car.i16(kSlip) <= 1499) {
                    st.time += static_cast<s32>(score_496580());
                }
                return true;
            case 6:
                // In kind 6 the time runs down only while the player is last. Reaching 0 loses the
                // race.
                if (last_place()) {
                    if (st.time >= 1) --st.time;
                    if (st.time == 0) {
                        profile_495a20();
                        r.over = 2;
                        st.ended = 1;
                    }
                }
                return gauge_step();
            default:
                return true;
        }
    }

    // 0x477B60: the other entrants' values, last-place exits and gauges.
    bool rivals_477b60() {
        if (st.entrant_update == 0 || !valid()) return true;
        const u32 k = kind();
        for (u32 i = 0; i < r.entrants->record_count; ++i) {
            // A record count that runs past the table is a fault here, whereas release_477430 just
            // stops at the table's end.
            if (!holds(i)) return fail(0x477B80);
            Bytes e = entrant(i);
            const std::uint8_t flags = byte(e, kFlags);
            // Bit 2 earns points in kind 2 and bit 1 in kind 3, with bit 8 raising 10 to 20. A
            // nonzero lock word freezes the entrant's value.
            if ((k == 2 && (flags & 2) != 0) || (k == 3 && (flags & 1) != 0)) {
                if (e.i32(kScoreLock) == 0) e.puti(kValue, e.i32(kValue) + ((flags & 8) != 0 ? 20 : 10));
            }
            // Taken before a release can shift the ranks, so the gauge step below works from the
            // place held at the start of this pass.
            const bool last = r.entrants->count == u32{byte(e, kRank)} + 1;
            if (k == 6 && last) {
                if (e.i32(kValue) > 0) e.puti(kValue, e.i32(kValue) - 1);
                if (e.i32(kValue) == 0) {
                    st.rival_countdown = 180;
                    const u32 label = byte(e, kLabel);
                    if (!configure(st.caption_object, kBeatenLabel[label <= 5 ? label : 0], -1, -1, 10, 3, 0.0f, 0.0f,
                                   1.0f, 1.0f))
                        return false;
                    // With two entrants left, this one running out means the player has won. The
                    // caption tolerates a label past the table, but publishing it as the tag does
                    // not.
                    if (r.entrants->count == 2) {
                        profile_495a20();
                        r.over = 1;
                        st.ended = 1;
                        if (label > 5) return fail(0x495844);
                        st.rival_tag = static_cast<s32>(kBeatenLabel[label]);
                    }
                    if (!release_477430(e)) return false;
                }
            }
            if (k == 1 || k == 6) {
                const s32 g = e.i32(kGauge);
                // Last place raises an entrant's gauge towards 600, and any other place lowers it
                // towards 0.
                e.puti(kGauge, last ? std::min(g + 1, 600) : std::max(g - 1, 0));
            }
        }
        return true;
    }
};

}  // namespace

bool mission_project_495d90(MissionRaceServices& r, bool left, float& x, float& y) {
    // Camera modes up to 1, negative ones included, use a fixed screen point and need no matrix
    // stack.
    if (static_cast<std::int8_t>(r.camera.sub(842, 1).data[0]) <= 1) {
        x = 234.0f;
        y = 108.0f;
        return true;
    }
    if (r.matrix_stack == nullptr) {
        if (r.fault == 0) r.fault = 0x495DF7;
        return false;
    }
    driving::CourseProbe p{r.model_offset[0], r.model_offset[1], r.model_offset[2]};
    if (left) p.x -= 0.7f;
    // The car matrix takes the model point to world space. That result must be taken before the
    // next load replaces the matrix on top, and the pop has to balance this push on every path.
    driving::pc_matrix_push_load(*r.matrix_stack, r.car.sub(kMatrix, 64));
    const driving::CourseProbe world = driving::pc_matrix_point(*r.matrix_stack, p);
    driving::pc_matrix_load(*r.matrix_stack, r.camera.sub(320, 64));
    const driving::CourseProbe c = driving::pc_matrix_point(*r.matrix_stack, world);
    driving::pc_matrix_pop(*r.matrix_stack);
    // A point level with the camera has no usable depth, so it answers 0, 0 as a success instead
    // of dividing by nearly zero.
    if (std::fabs(c.z) < 1.1920929e-7f) {
        x = 0.0f;
        y = 0.0f;
        return true;
    }
    // Points in front have a negative z, hence the -c.z. With x 2, z -10 and a scale of 300 the
    // result is 2 * 30 = 60. The y is negated because it grows the other way on the screen.
    x = c.x * (r.camera.f32(176) / -c.z);
    y = -(c.y * (r.camera.f32(180) / -c.z));
    return true;
}

bool mission_rank_495c20(MissionManagerState& state, const MissionManagerServices& services, MissionRaceServices& r) {
    Race race(state, services, r);
    if (!race.valid()) return true;
    const u32 rank = race.player_rank();
    const u32 n = r.entrants->count;
    switch (race.kind()) {
        case 0:
            // Rank 0 earns 6 and rank 5 earns 1. Last place earns 0 whatever its rank, which kind
            // 1 below does not single out.
            state.grade = rank + 1 == n || rank > 5 ? 0 : static_cast<s32>(6 - rank);
            return true;
        case 1:
            state.grade = rank > 5 ? 0 : static_cast<s32>(6 - rank);
            return true;
        case 2:
        case 3: {
            if (r.entrants->records.size == 0 || n < 2) return race.fail(0x495C9E);
            // A negative player index falls back to the word at byte 36 of the index block, which
            // is why 40 bytes must fit.
            s32 g = r.entrants->player;
            if (g < 0) {
                if (!r.entrants->index.fits(0, 40)) return race.fail(0x477DD0);
                g = r.entrants->index.i32(20 + 16);
                if (g < 0) return race.fail(0x495C9E);
            }
            if (!race.holds(static_cast<u32>(g))) return race.fail(0x495C9E);
            const s32 h = race.entrant(static_cast<u32>(g)).i32(kValue);
            const s32 l = state.time;
            if (l > h) {
                // Beating the entrant's value earns at least 4. The threshold at 60 is tested
                // first, so a value above both earns 6 and not 5.
                state.grade = l > race.threshold(60) ? 6 : l > race.threshold(56) ? 5 : 4;
                return true;
            }
            // Below the entrant's value the share decides: 45 against 100 is 0.45 and earns 1. A
            // tie gives exactly 1, and 0 against 0 gives a NaN that fails every test, so both keep
            // the earlier grade.
            const float q = static_cast<float>(l) / static_cast<float>(h);
            if (q < 0.3f)
                state.grade = 0;
            else if (q < 0.5f)
                state.grade = 1;
            else if (q < 0.7f)
                state.grade = 2;
            else if (q < 1.0f)
                state.grade = 3;
            return true;
        }
        case 6: {
            // Rounds the time up to whole sixths, so 601 becomes 101. The 64-bit sum keeps the
            // added 5 from overflowing.
            const s32 q = static_cast<s32>((static_cast<std::int64_t>(state.time) + 5) / 6);
            const s32 h = q > race.threshold(60) ? 6 : q > race.threshold(56) ? 5 : 4;
            state.grade = race.last_place() ? 0 : h;
            return true;
        }
        default:
            return true;
    }
}

bool mission_marker_495e90(MissionManagerState& state, const MissionManagerServices& services,
                           MissionRaceServices& r) {
    Race race(state, services, r);
    if (r.camera.u32(852) != 0 || !race.valid()) return true;
    const u32 k = race.kind();
    float x = 0.0f, y = 0.0f;
    // The difference as the game's 32-bit subtraction.
    const s32 d = static_cast<s32>(static_cast<u32>(state.time) - static_cast<u32>(state.marked_time));
    if (k == 2 || k == 3) {
        if (!mission_project_495d90(r, true, x, y)) return false;
        // Gains build up against marked_time, which moves only when a marker is shown. At 10 per
        // control the 51st reaches 510 and triggers this one. Configure is called directly so that
        // the move comes before the single commit.
        if (d >= 501) {
            if (!race.reset(state.marker_object) ||
                !race.call(state.marker_object, kConfigure,
                           {0x2B0015, 61, 105, 5, 1, bits(x), bits(y), bits(1.0f), bits(1.0f), bits(2.0f), bits(0.0f)}) ||
                !race.call(state.marker_object, kMoveTo, {bits(210.0f), bits(-160.0f), bits(0.25f), bits(0.0f)}) ||
                !race.call(state.marker_object, kCommit))
                return false;
            race.sound(82);
            state.marked_time = state.time;
            return true;
        }
        // The value has dropped, as after the 2000 loss in kind 3, so the mark moves down with it
        // and gains count from the new value.
        if (d < 0) {
            if (!race.reset(state.marker_object) ||
                !race.configure(state.marker_object, 0x2B000E, -1, -1, 4, 1, x, y, 1.0f, 3.0f))
                return false;
            state.marked_time = state.time;
            return true;
        }
        if (!race.reset(state.grade_object)) return false;
        // Here d is 0 to 500, so the index cannot be negative. A d of 250 gives 3.5 and picks
        // entry 3, and 500 gives 7, which is capped at the last entry, 6.
        const auto g = static_cast<u32>(std::min(static_cast<double>(d) * 0.002 * 7.0, 6.0));
        return race.configure(state.grade_object, kGradeMarker[g], 31, 60, 3, 0, x, y, 1.0f, 1.0f);
    }
    if (k == 6) {
        if (!mission_project_495d90(r, false, x, y)) return false;
        // Changes of up to 70 either way leave marked_time alone, so small steps add up until they
        // pass the limit.
        if (d > 70 || d < -70) {
            if (!race.reset(state.marker_object) ||
                !race.configure(state.marker_object, 0x2B000E, -1, -1, 4, 1, x, y, 1.0f, 3.0f))
                return false;
            state.marked_time = state.time;
        }
    }
    return true;
}

bool mission_manager_control_496a30(MissionManagerState& state, MissionManagerServices& services,
                                    MissionRaceServices& r) {
    bool ready = false;
    // Selection has to come first, because the rest relies on the chosen mission. Not being ready
    // is a success with nothing done.
    if (!mission_manager_select_4965a0(state, services, ready)) {
        r.fault = services.fault;
        return false;
    }
    if (!ready) return true;
    // The code below uses these pointers without further tests, apart from the licence. The sound
    // queue, score callback and matrix stack may be null and are tested where they are used.
    if (r.ui == nullptr || r.voice == nullptr || r.entrants == nullptr || r.licence == nullptr) {
        r.fault = 0x496A3D;
        return false;
    }
    r.voice_services.sounds = r.sounds;
    Race race(state, services, r);
    // The four objects are ticked before the state test below, so their motion carries on when the
    // mission itself stands still.
    for (Object* o : {&state.caption_object, &state.marker_object, &state.banner_object, &state.grade_object})
        if (!race.call(*o, kTick)) return false;
    // Once over is set, later controls stop here and just pump the voice queue, so an ended race
    // is not scored again.
    if (r.race_state != 16 || r.over != 0 || r.hold >= 1) {
        navi_voice_pump_45bcd0(*r.voice, r.voice_services);
        return true;
    }
    // The car work must hold at least 3520 bytes for the four-byte gauge factor written at 3516 to
    // fit.
    if (r.car.size <= kShortCar) {
        r.fault = 0x496A95;
        return false;
    }
    if (!race.banners()) return false;
    // Runs before the steps that set it to 180, so a new value is left whole for this control and
    // lasts 90 more.
    state.rival_countdown = state.rival_countdown > 2 ? state.rival_countdown - 2 : 0;
    if (!race.running_value()) return false;
    // Maps the gauge onto a factor from 1.0 to about 1.17: 300 gives 1.085.
    r.car.putf(kGaugeFactor, static_cast<float>(state.gauge) * 0.0016666667f * 0.17f + 1.0f);
    // The order matters: the grade compares the player's value with the entrants' after both have
    // been updated, and the marker measures the change in that same value. The first failure skips
    // the rest.
    if (!race.rivals_477b60() || !mission_rank_495c20(state, services, r) || !mission_marker_495e90(state, services, r))
        return false;
    // Pumped last, so that voices requested during this control are already in the queue.
    navi_voice_pump_45bcd0(*r.voice, r.voice_services);
    return true;
}

}  // namespace velora::platform
