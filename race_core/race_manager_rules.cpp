/*
 * Runs the referee of a race over one byte block and a per-call view of the cars. Once
 * race_manager_init_450790 has reset the block, race_manager_control_4515b0 drives each tick:
 * ranks, goal, stage clear, fork, time extension, clock, race-over state, then sector times. The
 * rules hand results to each other through fields of the block, chiefly the flag word and the fork
 * phase in kBranch, so their order within a tick matters. Stage keys become levels through a small
 * cache kept in the world, and the levels index the per-stage arrays. In a LAN race, mode 4,
 * routes and clock also pass through the session services.
 */
#include "race_core/race_manager.h"

#include <bit>
#include <stdexcept>

#include "bridge/checked_convert.h"
#include "bridge/time_split.h"
#include "race_core/race_core_local.h"
#include "vehicle/route_progress.h"
#include "vehicle/stage_routes.h"

namespace velora::platform {

using driving::Bytes;
namespace {
namespace VLR_UNITY_ID {
using namespace race_manager;
}  // namespace VLR_UNITY_ID
}  // namespace
namespace w = race_work;

// Added to the table time in race_extended_time_44dc70, where 60 units make a second, so -90 takes
// off one and a half seconds. The key is clamped to 14 before it indexes this table.
const std::array<std::int32_t, 15> k636904 = {0, 0, -60, 0, -60, -90, 0, -60, -90, -120, 0, -60, -90, -120, -150};

// Each pair holds the positions where sectors 1 and 2 begin, the smaller first. Stage numbers 30
// to 59 reuse these rows, measured from the other end of the road.
const std::array<std::array<std::uint16_t, 2>, 30> k5a4518 = {{
    {215, 468}, {230, 434}, {230, 410}, {273, 453}, {253, 508}, {225, 455}, {220, 455}, {278, 445},
    {270, 435}, {261, 482}, {263, 495}, {284, 457}, {299, 508}, {221, 416}, {184, 445}, {182, 378},
    {220, 434}, {228, 400}, {225, 529}, {272, 515}, {225, 453}, {200, 490}, {220, 424}, {275, 445},
    {300, 500}, {242, 538}, {280, 457}, {228, 467}, {253, 432}, {163, 363},
}};

Bytes RaceManagerWorld::work(std::uint32_t slot) const {
    using namespace VLR_UNITY_ID;
    // The range test comes first so that a slot above 31 never indexes the array. The view spans
    // kWorkBytes, so a work pointer must have at least 4336 bytes behind it.
    if (slot > 31 || works[slot] == nullptr) throw std::out_of_range("race manager event work not provided");
    return Bytes(works[slot], kWorkBytes);
}

std::uint8_t RaceManagerWorld::open_byte(std::uint32_t slot) const {
    if (slot > 31) throw std::out_of_range("race manager event open byte not provided");
    return open[slot];
}

namespace {

using State = RaceManagerState;
using Services = RaceManagerServices;
namespace VLR_UNITY_ID {

// Field access by offset; an index is added in unsigned 32-bit arithmetic,
// so a negative one lands far outside and the state's check refuses it.
std::uint32_t at(std::uint32_t offset, std::int32_t index = 0, std::uint32_t stride = 4) {
    // With the default stride, at(kRoutes, 3) is the base plus 0x350 + 12, or 0x35C into the
    // block. Byte arrays such as kRankBytes need a stride of 1.
    return State::kBase + offset + static_cast<std::uint32_t>(index) * stride;
}
std::uint32_t get(const State& s, std::uint32_t offset, std::int32_t index = 0) { return s.u32(at(offset, index)); }
std::int32_t geti(const State& s, std::uint32_t offset, std::int32_t index = 0) {
    return static_cast<std::int32_t>(get(s, offset, index));
}
// The block stores floats as their raw 32 bits, so reading and writing them is a bit cast and not
// a numeric conversion.
float getf(const State& s, std::uint32_t offset, std::int32_t index = 0) {
    return std::bit_cast<float>(get(s, offset, index));
}
void set(State& s, std::uint32_t offset, std::uint32_t value) { s.put32(at(offset), value); }
void set(State& s, std::uint32_t offset, std::int32_t index, std::uint32_t value) {
    s.put32(at(offset, index), value);
}
void setf(State& s, std::uint32_t offset, float value) { set(s, offset, std::bit_cast<std::uint32_t>(value)); }
void setf(State& s, std::uint32_t offset, std::int32_t index, float value) {
    set(s, offset, index, std::bit_cast<std::uint32_t>(value));
}
// Writes the low byte first and leaves the upper half of the 32-bit word as it was.
void set16(State& s, std::uint32_t offset, std::uint16_t value) {
    s.put8(at(offset), static_cast<std::uint8_t>(value));
    s.put8(at(offset) + 1, static_cast<std::uint8_t>(value >> 8));
}

bool flag(const State& s, std::uint32_t bit) { return (get(s, kFlags) & bit) != 0; }
void raise(State& s, std::uint32_t bit) { set(s, kFlags, get(s, kFlags) | bit); }
void lower(State& s, std::uint32_t bit) { set(s, kFlags, get(s, kFlags) & ~bit); }

using race_core_local::put16;

std::uint8_t byte_of(Bytes b, std::size_t offset) { return b.sub(offset, 1).data[0]; }
std::array<float, 3> point_of(Bytes b, std::size_t offset) {
    return {b.f32(offset), b.f32(offset + 4), b.f32(offset + 8)};
}

// Offsets count rows of five columns. Modes 0 and 7 start at row 30, modes 2 and 5 at row 15, and
// the others, including modes of 8 and above, at row 0.
std::uint32_t row_offset(std::uint32_t mode) {
    static constexpr std::uint32_t rows[8] = {30, 0, 15, 0, 0, 15, 0, 30};
    return mode < 8 ? rows[mode] : 0;
}

// The time column of the area time table: 0 on the game flag, 2 in a LAN
// race, else the world's.
std::uint32_t time_column(const RaceManagerWorld& world, Services& services) {
    // This answer comes before the LAN test, so a nonzero one gives column 0 even in mode 4.
    if (services.pc_43f860() != 0) return 0;
    if (world.race_mode == 4) return 2;
    return world.time_column;
}

// A packed clock time in milliseconds.
std::uint32_t ms_of(std::uint64_t packed) {
    // Hours sit in the lowest 16 bits, then minutes, seconds and, at the top, milliseconds.
    return driving::pc_time_join_449c10(static_cast<std::uint16_t>(packed), static_cast<std::uint16_t>(packed >> 16),
                                        static_cast<std::uint16_t>(packed >> 32),
                                        static_cast<std::uint16_t>(packed >> 48));
}

// The vehicle code's route words over the manager's 14 entries; reads past
// them (a level above 13) stay inside the manager's block.
driving::PcRouteContext route_context(State& state, const RaceManagerWorld& world,
                                      std::array<std::uint8_t, 52>& links) {
    // The words are a view into the manager's own block, so a choice written through the context
    // changes the state at once. The links view points at the caller's array, which must outlive
    // the context.
    driving::PcRouteContext c;
    c.words = Bytes(state.bytes.data() + kRoutes, State::kBytes - kRoutes);
    Bytes l(links.data(), links.size());
    l.puti(44, world.branch_words[0]);
    l.puti(48, world.branch_words[1]);
    c.links = l;
    return c;
}

// A LAN race hands each new route to the session and takes its answer back.
void share_route(State& state, const RaceManagerWorld& world, Services& services) {
    // Unpacking overwrites the local routes with the session's answer, so an entry just written
    // may hold another value afterwards. Callers that need the route must read it again.
    if (world.race_mode != 4) return;
    services.pc_456d20(race_pack_route_4503d0(state));
    race_unpack_route_450490(state, services.pc_456d10());
}

void bump_frames(State& state, std::uint32_t offset) {
    // Saturates at kFrameLimit: 359998 becomes 359999 and 359999 stays there. Clamping before the
    // addition also brings a larger value back to the limit.
    const std::uint32_t v = get(state, offset);
    set(state, offset, (v < kFrameLimit - 1 ? v : kFrameLimit - 1) + 1);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// --- Stage levels, extended time, routes ---------------------------------

std::int32_t race_stage_level_44c940(RaceManagerWorld& world, std::uint32_t key) {
    // A hit answers without touching the stage records. A fresh cache holds key 0xFFFFFFFF with
    // level 0, so that key gives level 0 until another lookup replaces the entry.
    const Bytes cache(world.level_cache.data(), world.level_cache.size());
    if (cache.u32(0) == key) return cache.i32(4);
    driving::PcStageViews views;
    // A count of zero or below leaves the views empty and is no error. Records are demanded only
    // when the count says there are some.
    if (world.stage_count > 0) {
        if (world.stage_records.data == nullptr) throw std::out_of_range("stage records not provided");
        views.records = world.stage_records;
        views.count = static_cast<std::uint32_t>(world.stage_count);
    }
    return static_cast<std::int32_t>(driving::pc_stage_property(views, key, cache));
}

std::int32_t race_extended_time_44dc70(RaceManagerWorld& world, Services& services, std::uint32_t mode,
                                       std::uint32_t key, std::uint32_t column) {
    using namespace VLR_UNITY_ID;
    // Asked before the forced-time return, so this service is called every time, even when its
    // answer goes unused.
    const std::uint8_t b = services.pc_48b1a0();
    // A forced time replaces the table value, the key adjustment and the extra second alike: 45
    // seconds give 2700.
    if (world.forced_time != 0) return static_cast<std::int32_t>(world.forced_time * 60u);
    const std::uint32_t r = row_offset(mode);
    // Keys above 14 are treated as 14, which also keeps the k636904 lookup inside its 15 entries.
    const std::uint32_t k = key < 14 ? key : 14;
    const std::int32_t level = race_stage_level_44c940(world, k);
    if (world.area_time_table.data == nullptr) throw std::out_of_range("area time table not provided");
    // The table is 45 rows of 5 columns. Mode 2, level 3 and column 1 give 3 * 5 + 15 * 5 + 1 =
    // 91, read at byte 182 because entries are 16 bits wide.
    const std::uint32_t index = static_cast<std::uint32_t>(level) * 5u + r * 5u + column;
    if (index >= 225) throw std::out_of_range("area time table index outside 7D2E98 table");
    std::int32_t t = world.area_time_table.i16(2 * static_cast<std::size_t>(index));
    // The adjustment applies only on the short course and when pc_456d60 answers below 2. A long
    // course or several cars use the table value as it is.
    if (!services.pc_43f960() && services.pc_456d60() < 2) t += k636904[k];
    // Levels other than 0 gain 60 unless pc_48b1a0 answered 1. A table value of 3000 for key 5
    // becomes 2910 after the adjustment and 2970 here.
    return level != 0 && b != 1 ? t + 60 : t;
}

std::uint32_t race_pack_route_4503d0(const RaceManagerState& state) {
    using namespace VLR_UNITY_ID;
    // The byte view is built on a mutable pointer, hence the cast. Callers pass a const state, so
    // nothing may be written through this view.
    auto& bytes = const_cast<RaceManagerState&>(state).bytes;
    return driving::pc_pack_route(Bytes(bytes.data() + kRoutes, 4 * driving::kRouteStages));
}

void race_unpack_route_450490(RaceManagerState& state, std::uint32_t word) {
    using namespace VLR_UNITY_ID;
    driving::pc_unpack_route(Bytes(state.bytes.data() + kRoutes, 4 * driving::kRouteStages), word);
}

void race_set_route_451140(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                           std::int32_t level, std::uint32_t value) {
    using namespace VLR_UNITY_ID;
    // There are route entries for levels 0 to 13 only. Level 14 has no choice to store, and it
    // returns before anything is shared with the session.
    if (level > 13) return;
    std::array<std::uint8_t, 52> links{};
    driving::PcRouteContext c = route_context(state, world, links);
    driving::pc_set_route_choice(c, level, value);
    share_route(state, world, services);
}

std::uint32_t race_get_route_451350(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                                    std::int32_t level) {
    using namespace VLR_UNITY_ID;
    std::array<std::uint8_t, 52> links{};
    driving::PcRouteContext c = route_context(state, world, links);
    // The three sources are asked in order of precedence, and a later service is called only while
    // the earlier answers are 0.
    c.automatic[0] = services.pc_4957f0();
    if (c.automatic[0] == 0) c.automatic[1] = services.pc_48b310();
    if (c.automatic[0] == 0 && c.automatic[1] == 0) c.automatic[2] = services.pc_495490();
    // Notes whether the entry is still undecided, value 2, before the query below can settle it.
    // The level range is tested first because the level indexes the words.
    const bool open = level >= 0 && level <= 13 && c.words.u32(4 * static_cast<std::size_t>(level)) == 2;
    const std::uint32_t route = driving::pc_get_route_choice(c, level);
    // Shares only a route that this query has just decided, so repeated queries for a settled
    // level send nothing to the session.
    if (open && route != 2) share_route(state, world, services);
    // Reads the entry again instead of returning the query's result, since sharing may have
    // replaced it. Levels above 13 report 2, undecided.
    return level > 13 ? 2u : c.words.u32(4 * static_cast<std::size_t>(level));
}

void race_store_route_456cf0(const RaceManagerState& state, Services& services) {
    services.pc_456720(race_pack_route_4503d0(state));
}

// --- Time arithmetic ------------------------------------------------------

std::uint64_t race_frames_to_time_449b30(std::uint32_t frames, float extra) {
    return driving::pc_time_split_449b30(frames, extra);
}

std::uint32_t race_time_ms_449c10(std::uint16_t hours, std::uint16_t minutes, std::uint16_t seconds,
                                  std::uint16_t ms) {
    return driving::pc_time_join_449c10(hours, minutes, seconds, ms);
}

float race_sector_progress_4506b0(Services& services, Bytes work) {
    using namespace VLR_UNITY_ID;
    // Both offsets are measured at the current course length. The current point gives its offset
    // from the second side and the previous point its offset from the first, and the ratio of the
    // two serves as the part of a frame added to sector times.
    const std::uint32_t length = work.u32(w::kCourseLength);
    const float d1 = services.pc_4a4440(length, point_of(work, w::kPlace), point_of(work, w::kPoint)).second;
    const float d0 =
        services.pc_4a4440(length, point_of(work, w::kPreviousPlace), point_of(work, w::kPreviousPoint)).first;
    return driving::pc_crossing_ratio_4506b0(d1, d0);
}

std::uint32_t race_time_451180(RaceManagerState& state, Services& services, Bytes work, bool flag_set) {
    using namespace VLR_UNITY_ID;
    // The live time is built from the finished stage's frames plus the crossing fraction. With
    // flag_set false, pc_48b350 is not asked.
    if (flag_set && services.pc_48b350()) {
        const float g = race_sector_progress_4506b0(services, work);
        return ms_of(race_frames_to_time_449b30(get(state, kPreviousFrames), g));
    }
    // Picks sector slot 2 of the last level: cell 58 for level 14 on the long course, cell 18 for
    // level 4 otherwise. An unset cell is reported as 0.
    const std::uint32_t t = services.pc_43f960() ? get(state, kSectorTimes, 14 * 4 + 2)
                                                 : get(state, kSectorTimes, 4 * 4 + 2);
    return t == 0xFFFFFFFFu ? 0u : t;
}

std::int32_t race_previous_stage_seconds(const RaceManagerState& state) {
    using namespace VLR_UNITY_ID;
    // A frame counts as slightly less than a sixtieth of a second: 3600 frames give about 59.8,
    // which truncates to 59.
    const float s = static_cast<float>(get(state, kPreviousFrames)) * 0.016611295f;
    return driving::truncate_or(s);
}

// --- Helpers --------------------------------------------------------------

void latch_speed(RaceManagerState& state, RaceManagerWorld& world, Bytes work) {
    using namespace VLR_UNITY_ID;
    // Keeps the mean speed twice, once as the latest latched value and once under the level of the
    // work's current stage key. A caller that changes the key first therefore files it under the
    // new level.
    const float v = getf(state, kAverageSpeed);
    const std::int32_t level = race_stage_level_44c940(world, work.u32(w::kStageKey));
    setf(state, kLatchedSpeed, v);
    setf(state, kLevelSpeeds, level, v);
}

void split_time(RaceManagerState& state, std::int32_t level, std::uint32_t ms) {
    using namespace VLR_UNITY_ID;
    // The time passed in is the running total, so the earlier splits are taken off. With splits of
    // 60000 and 61000, a total of 183500 at level 2 stores 62500. Earlier levels must already have
    // their splits, or their time falls into this one.
    std::uint32_t before = 0;
    for (std::int32_t l = 0; l < level; ++l) before += get(state, kStageSplits, l);
    set(state, kStageSplits, level, ms - before);
}

void branch_off(RaceManagerState& state, RaceManagerWorld& world, Services& services, Bytes work,
                bool with_word) {
    using namespace VLR_UNITY_ID;
    // The work acted on is the one its slot field names, looked up again through the world, so
    // that slot must be provided.
    const Bytes target = world.work(work.u32(w::kSlot));
    const std::int32_t level = race_stage_level_44c940(world, target.u32(w::kStageKey));
    const bool e = services.pc_44b7b0(with_word ? target.u32(w::kPlace) : 0u);
    const std::uint8_t bits = byte_of(target, w::kBranchBits);
    // Until bit 2 or 3 is set the car has not shown a side, and the fork phase stays as it is so
    // that a later tick can try again.
    if (e || (bits & 0xC) == 0) return;
    set(state, kBranch, (get(state, kBranch) & ~8u) | 1u);
    // A route already decided is kept, though the phase above has moved on. Bit 3 gives the side:
    // bits of 4 choose route 0, bits of 8 or 12 choose route 1.
    if (get(state, kRoutes, level) == 2)
        race_set_route_451140(state, world, services, level, (bits >> 3) & 1u);
}

// --- The rules ------------------------------------------------------------

void race_manager_init_450790(RaceManagerState& state, RaceManagerWorld& world, Services& services) {
    using namespace VLR_UNITY_ID;
    // The value 2 means undecided. branch_off writes a route only over this value.
    for (std::int32_t i = 0; i < 14; ++i) set(state, kRoutes, i, 2);
    set(state, kFlags, 0);
    set(state, kBranch, 4);
    // The rank table has 8 entries, so racer_count must not exceed 8; a larger count would run
    // into the stage flags behind it.
    for (std::int32_t i = 0; i < world.racer_count; ++i) set(state, kRanks, i, kNoEvent);
    for (std::uint32_t i = 0; i < 15; ++i) state.put8(at(kRankBytes) + i, 0xFF);
    services.pc_46fab0();
    services.pc_47dac0();
    // Every slot from 8 to 31 needs a work here, whatever the racer count. A null one throws after
    // routes, flags and ranks have already been reset.
    for (std::uint32_t k = 8; k < 32; ++k) world.work(k).put32(w::kStageKey, services.pc_44c2c0());
    const std::uint32_t column = time_column(world, services);
    set(state, kRaceTime,
        static_cast<std::uint32_t>(race_extended_time_44dc70(world, services, world.race_mode, services.pc_44c2c0(),
                                                             column)));
    for (std::uint32_t f : {kTotalFrames, kStageFrames, kPreviousFrames, kSplit, kTimeAdjust, kSpeedSum,
                            kAverageSpeed, kLatchedSpeed, kClearCount, kExtendCount, kDisplayCount, kOverState})
        set(state, f, 0);
    services.pc_4f0dd0();
    for (std::int32_t l = 0; l < 15; ++l) {
        set(state, kLevelSpeeds, l, 0);
        set(state, kStageSplits, l, 0);
        set(state, kStageKeys, l, 0xFFFFFFFFu);
    }
    // All level keys were just set to -1, and only the starting level gets a real one. Later
    // levels are filled as stages are cleared.
    const std::uint32_t start = services.pc_44c2c0();
    set(state, kStageKeys, race_stage_level_44c940(world, start), start);
    // Comes after the route reset, so the stored word packs fourteen undecided routes.
    if (world.race_mode == 4) race_store_route_456cf0(state, services);
    services.pc_4f2ac0();
    for (std::int32_t l = 0; l < 15; ++l) set(state, kStageFlags, l, 0);
    // Covers 15 levels of 4 slots. The sector rule writes a cell only while it holds this marker,
    // so each time is taken once.
    for (std::int32_t i = 0; i < 60; ++i) set(state, kSectorTimes, i, 0xFFFFFFFFu);
    set16(state, kOverKey, 0);
    state.put8(at(kPreviousSector), 0);
    state.put8(at(kCurrentSector), 0);
    for (std::uint32_t f : {kTimeOverCopy, kLatestSector, kOverRatio, kLatestLevel, kBanner, kSectorMs,
                            kSectorGoal, kCountdown})
        set(state, f, 0);
}

void race_rank_table_44fe80(RaceManagerState& state, RaceManagerWorld& world, Services& services) {
    using namespace VLR_UNITY_ID;
    // With fewer than two cars the player's slot, 8, always leads, and no ranks are asked for.
    if (services.pc_456d60() < 2) {
        set(state, kRanks, 0, 8);
        return;
    }
    for (std::int32_t i = 0; i < world.racer_count; ++i) {
        const std::uint32_t k = 8u + static_cast<std::uint32_t>(i);
        // A car that is not running is skipped and its old table entry is not cleared. The rank
        // returned below is used directly as an index, so it must be under 8.
        if ((world.open_byte(k) & 3) != 2) continue;
        const Bytes work = world.work(k);
        const std::uint8_t r = services.pc_45a2b0(byte_of(work, w::kRankCar));
        set(state, kRanks, r, k);
    }
}

void race_check_goal_4513c0(RaceManagerState& state, RaceManagerWorld& world, Services& services, Bytes player) {
    using namespace VLR_UNITY_ID;
    // The per-tick rules never lower this flag; only init and destroy clear the flag word. The
    // goal is therefore taken once in a race.
    if (flag(state, kFlagGoal)) return;
    const std::uint32_t m = world.race_mode;
    const bool main = (services.pc_55a930() != 0 && world.goal_enable != 0) || (m == 7 && services.pc_48b350());
    if (main) {
        if (services.pc_46c500() != 0 || m == 7) {
            const std::int32_t level = race_stage_level_44c940(world, player.u32(w::kStageKey));
            const std::int16_t p = player.i16(w::kPosition);
            // Acts on the tick the position becomes 56 and not on later ticks spent there, so the
            // side is chosen once per arrival.
            if (player.u32(w::kPlace) != 0 && p == 56 && player.i16(w::kPreviousPosition) != 56) {
                services.pc_409f90(services.pc_44bec0());
                services.pc_40a240();
                const float x = services.pc_40a7d0(point_of(player, w::kGoalPoint))[0];
                services.pc_40a010();
                // The sign of the transformed x picks the side: below zero is 0, while zero and
                // above is 1. The same value becomes the route and, plus one, the argument of
                // pc_46c410.
                const std::uint32_t side = x < 0.0f ? 0u : 1u;
                services.pc_44b900(side);
                race_set_route_451140(state, world, services, level, side);
                services.pc_46c410(side + 1);
            }
            // Only route 1 leads to the goal here, from position 151 onward. The query can itself
            // decide and share an open route, and it runs only when the place word is nonzero.
            if (player.u32(w::kPlace) != 0 && race_get_route_451350(state, world, services, level) == 1 &&
                player.i16(w::kPosition) >= 151) {
                raise(state, kFlagGoal);
                services.pc_46c400(1);
                latch_speed(state, world, player);
            }
        } else if (player.u32(w::kPlace) != 0 && player.u32(w::kPreviousPlace) == 0) {
            // Without the fork, the goal is the tick on which the place word turns from zero to
            // nonzero.
            raise(state, kFlagGoal);
            latch_speed(state, world, player);
        }
    }
    // The checkpoint goal does not depend on the block above. If both apply in one tick, raising
    // the flag and latching the same mean again changes nothing.
    if (world.checkpoint != 0 && services.pc_44b7b0(0) && player.u32(w::kPlace) != 0 &&
        player.u32(w::kPreviousPlace) == 0) {
        raise(state, kFlagGoal);
        latch_speed(state, world, player);
    }
}

std::uint32_t race_check_stage_clear_44ff20(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                                            Bytes player) {
    using namespace VLR_UNITY_ID;
    // Clearing needs fork phase 2 without the 4 bit, a place word other than 1 and either stage
    // flag 0x10 or 0x100. Otherwise nothing is touched.
    if ((get(state, kBranch) & 6) != 2 || player.u32(w::kPlace) == 1 || (player.u16(w::kStageFlags) & 0x110) == 0)
        return 0;
    raise(state, kFlagExtended);
    set(state, kClearCount, get(state, kClearCount) + 1);
    const std::uint32_t key = services.pc_44bdd0();
    // The player moves to the new stage here, so every later rule in this tick sees the new key.
    player.put32(w::kStageKey, key);
    player.putf(w::kProgress, 0.0f);
    set(state, kBranch, (get(state, kBranch) & ~6u) | 4u);
    raise(state, kFlagStageChanged);

    // The mean is not reset with the stage, so the latches below still see the finished stage's
    // speed. The frame count moves to kPreviousFrames before it restarts, because the extension
    // and sector rules read it later in the tick.
    const float v = getf(state, kAverageSpeed);
    setf(state, kLatchedSpeed, v);
    set(state, kPreviousFrames, get(state, kStageFrames));
    set(state, kStageFrames, 0);
    // Must restart together with the stage frames, since the mean is this sum divided by that
    // count.
    setf(state, kSpeedSum, 0.0f);

    // This is the new stage's level, so the finished stage's results go one entry lower: entering
    // level 3 fills speed, rank and stage flag at 2. The new level must be at least 1.
    const std::int32_t level = race_stage_level_44c940(world, key);
    setf(state, kLevelSpeeds, level - 1, v);
    set(state, kStageKeys, level, key);
    state.put8(at(kRankBytes, level - 1, 1), services.pc_45a2b0(byte_of(player, w::kRankCar)));
    set(state, kStageFlags, level - 1, 1);

    // The first service that answers decides what follows, and the remaining ones are not
    // consulted. In the first case the goal can be raised right at the stage change.
    if (services.pc_4957f0() != 0) {
        services.pc_495b60();
        if (services.pc_495b10() == 2 && services.pc_495b30() <= services.pc_495b70()) {
            raise(state, kFlagGoal);
            latch_speed(state, world, player);
        }
    } else if (services.pc_4b00d0()) {
        const std::uint32_t b = services.pc_4b0190();
        services.pc_4b0110(player.u32(w::kStageKey), b);
    } else if (services.pc_48b310() != 0) {
        services.pc_48b3a0();
    } else if (services.pc_495490() != 0) {
        services.pc_495610();
    } else if (world.latch_off == 0) {
        latch_speed(state, world, player);
    }
    // Opens the fork of the new stage, unless pc_4957f0 keeps its routes. Level 14 writes the word
    // at 0x388, after the fourteen entries and before kTotalFrames at 0x38C.
    if (services.pc_4957f0() == 0)
        set(state, kRoutes, race_stage_level_44c940(world, player.u32(w::kStageKey)), 2);
    return 1;
}

void race_check_branch_off_451220(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                                  Bytes player) {
    using namespace VLR_UNITY_ID;
    // The session's routes are taken in first, so that a fork already decided there is no longer 2
    // when branch_off looks at it.
    if (world.race_mode == 4) {
        services.pc_45a0a0();
        race_unpack_route_450490(state, services.pc_456d10());
    }
    // Holds only in the phase where bit 8 is set and bit 1 is not: past the fork position, with no
    // side taken yet.
    if ((get(state, kBranch) & 9) == 8) branch_off(state, world, services, player, true);
}

void race_check_branch_off_4512c0(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                                  Bytes work) {
    using namespace VLR_UNITY_ID;
    if (!services.pc_4b00d0() && (get(state, kBranch) & 9) == 8) branch_off(state, world, services, work, false);
}

void race_check_time_extend_450cc0(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                                   Bytes player) {
    using namespace VLR_UNITY_ID;
    // Not const, because pc_456dc0 takes it by reference and may change the key whose time is
    // granted.
    std::uint32_t key = player.u32(w::kStageKey);
    const std::uint32_t column = time_column(world, services);
    const std::uint8_t n = services.pc_456d60();
    bool extend;
    if (n < 2 && world.race_mode != 4) {
        extend = flag(state, kFlagExtended);
    } else {
        // A LAN race reports the finished stage's seconds here, before the decision, and is left
        // out of the report at the end.
        if (flag(state, kFlagExtended)) services.pc_4f2b20(race_previous_stage_seconds(state));
        // The service's answer overrides the local flag in both directions, so the flag is
        // rewritten to match it.
        extend = services.pc_456dc0(get(state, kExtendCount), key, flag(state, kFlagExtended) ? 1u : 0u);
        if (extend)
            raise(state, kFlagExtended);
        else
            lower(state, kFlagExtended);
    }
    if (!extend) return;
    set(state, kExtendCount, get(state, kExtendCount) + 1);
    world.time_extended = 1;
    const std::uint32_t m = world.race_mode;
    const std::uint32_t now = get(state, kRaceTime);
    // The time is either added to the clock or, when pc_46c500 answers nonzero, replaces it. With
    // 500 left, a grant of 3000 and an adjustment of 120, the clock becomes 3380 or 2880. The
    // adjustment is then zeroed so that it counts once.
    std::uint32_t time;
    if (m == 6)
        time = now + 3900u;
    else if (services.pc_46c500() != 0)
        time = static_cast<std::uint32_t>(race_extended_time_44dc70(world, services, m, key, column));
    else
        time = now + static_cast<std::uint32_t>(race_extended_time_44dc70(world, services, m == 7 ? 0 : m, key, column));
    set(state, kRaceTime, time - get(state, kTimeAdjust));
    set(state, kTimeAdjust, 0);
    if (m != 4) services.pc_4f2b20(race_previous_stage_seconds(state));
}

void race_check_game_timer_450ac0(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                                  Bytes player) {
    using namespace VLR_UNITY_ID;
    // Above 60 nothing here moves: neither the clock, the frame counts nor the mean speed.
    if (services.pc_49b2d0() > 60) return;
    const std::uint32_t g = world.game_mode;
    bool over;
    auto count_down = [&] {
        // Stopping the timer halts only the clock; frames and speed below still accumulate. Going
        // from 0 wraps to 0xFFFFFFFF, which the signed tests read as -1.
        if (world.timer_running != 0) set(state, kRaceTime, get(state, kRaceTime) - 1u);
    };
    if ((g == 16 || g == 18 || g == 19) && world.race_mode != 4) {
        // After the goal the clock, the frames and the mean stay frozen at their final values.
        if (flag(state, kFlagGoal)) return;
        count_down();
        over = geti(state, kRaceTime) < 1;
    } else if (world.race_mode == 4) {
        count_down();
        // When this holds, the session's time replaces the clock just counted down, and frames go
        // on counting even after the goal. Otherwise the goal stops the counts and pc_456de0
        // judges whether time is up.
        if (services.pc_456d50()) {
            set(state, kRaceTime, services.pc_456d40());
            over = geti(state, kRaceTime) < 1;
        } else {
            if (flag(state, kFlagGoal)) return;
            over = services.pc_456de0(geti(state, kRaceTime));
        }
    } else {
        return;
    }
    bump_frames(state, kTotalFrames);
    const std::uint32_t frames = get(state, kStageFrames);
    // At the limit neither the sum nor the count grows, so the mean keeps its last value.
    if (frames < kFrameLimit) {
        const float sum = getf(state, kSpeedSum) + player.f32(w::kSpeed);
        setf(state, kSpeedSum, sum);
        set(state, kStageFrames, frames + 1);
        // The count includes the current tick. A sum of 2.0 with 3 earlier frames gives a mean of
        // 0.5 and a stored speed of 108.36.
        const float mean = sum / static_cast<float>(frames + 1);
        setf(state, kAverageSpeed, mean * 216.72f);
    } else {
        set(state, kStageFrames, kFrameLimit);
    }
    if (!over) return;
    const std::uint32_t a = player.u32(w::kPlace);
    const std::int16_t p = player.i16(w::kPosition);
    const std::uint32_t key = player.u32(w::kStageKey);
    const std::int32_t level = race_stage_level_44c940(world, key);
    // The length belongs to the road type the player is on, so the ratio tells how far along that
    // road time ran out: position 120 of 480 gives 0.25.
    const std::uint16_t q = services.pc_43d470(a);
    const float ratio = static_cast<float>(p) / static_cast<float>(q);
    services.pc_4aeef0(a, static_cast<std::uint32_t>(level), ratio);
    // Key, place and ratio are recorded only on the first tick of time over. The test must precede
    // the raise below, or nothing would be recorded.
    if (!flag(state, kFlagTimeOver)) {
        set16(state, kOverKey, static_cast<std::uint16_t>(key));
        set(state, kTimeOverCopy, a == 0 ? 1u : 0u);
        setf(state, kOverRatio, ratio);
        services.pc_458450();
    }
    raise(state, kFlagTimeOver);
    lower(state, kFlagExtended);
}

void race_check_game_over_450170(RaceManagerState& state, RaceManagerWorld& world, Services& services) {
    using namespace VLR_UNITY_ID;
    const std::uint32_t m = world.race_mode;
    if (m == 3 || m == 4) {
        const std::uint32_t s = get(state, kOverState);
        // States 6 and 7 are not set by these rules, and they are left standing once present.
        if (s != 6 && s != 7) {
            // In modes 3 and 4 the goal wins when both flags are up. The other modes test time
            // over first, so there the same case ends in state 2.
            if (flag(state, kFlagGoal))
                set(state, kOverState, 3);
            else if (flag(state, kFlagTimeOver))
                set(state, kOverState, services.pc_456d50() ? 4u : 5u);
        }
    } else if (flag(state, kFlagTimeOver)) {
        set(state, kOverState, 2);
    } else if (flag(state, kFlagGoal)) {
        set(state, kOverState, 1);
        if (m == 7 || services.pc_4962a0() != 0) services.pc_467190();
    }
    // A stage is normally marked on entering the next one. The last level has no next one, so the
    // goal marks it here.
    if (flag(state, kFlagGoal)) {
        services.pc_453080(1);
        const std::uint32_t i = services.pc_4ef710();
        set(state, kStageFlags, static_cast<std::int32_t>(i), 1);
    }
}

void race_check_sector_time_450e10(RaceManagerState& state, RaceManagerWorld& world, Services& services,
                                   Bytes player) {
    using namespace VLR_UNITY_ID;
    set(state, kNewSector, 0);
    set(state, kSectorSet, 0);
    const std::int32_t banner = geti(state, kBanner);
    if (banner > 0) {
        set(state, kBanner, static_cast<std::uint32_t>(banner - 1));
        // Reached once, on the tick the banner runs out. The banner is set to 300 when a sector
        // time is stored, so this comes 300 ticks later if no other time follows.
        if (banner - 1 == 0 && services.pc_48b310() != 0 && services.pc_48b350()) services.pc_465f20();
    }
    // Must run before the current sector is worked out again, or both fields would hold the new
    // value.
    state.put8(at(kPreviousSector), state.u8(at(kCurrentSector)));
    std::int32_t current;
    // Any nonzero place word counts as sector 3, whatever the position.
    if (player.u32(w::kPlace) != 0) {
        current = 3;
    } else {
        const std::int32_t n = static_cast<std::int32_t>(services.pc_44dc50(player.u32(w::kStageKey)));
        std::uint16_t t1, t2;
        if (n < 0) throw std::out_of_range("450E10 negative stage number");
        if (n > 69) throw std::out_of_range("450E10 stage number outside embedded 5A4518 table");
        if (n == 60 || n == 62) {
            t1 = 215, t2 = 468;
        } else if (n == 61 || n == 63) {
            t1 = 182, t2 = 378;
        } else if (n == 64 || n == 65) {
            // Numbers 64 and 65 measure the thresholds of 60 and 61 from the far end of the road.
            const std::uint16_t l = services.pc_43d470(0);
            t1 = static_cast<std::uint16_t>(l - (n == 64 ? 468 : 378));
            t2 = static_cast<std::uint16_t>(l - (n == 64 ? 215 : 182));
        } else if (n < 30) {
            t1 = k5a4518[static_cast<std::size_t>(n)][0], t2 = k5a4518[static_cast<std::size_t>(n)][1];
        } else {
            // Subtracting from the length swaps the pair, so the smaller threshold stays first.
            // For number 31 and a length of 700, the row 230, 434 becomes 266 and 470.
            const std::uint16_t l = services.pc_43d470(0);
            t1 = static_cast<std::uint16_t>(l - k5a4518[static_cast<std::size_t>(n - 30)][1]);
            t2 = static_cast<std::uint16_t>(l - k5a4518[static_cast<std::size_t>(n - 30)][0]);
        }
        const std::int32_t p = player.i16(w::kPosition);
        // A threshold belongs to the sector it opens. With 215 and 468, position 214 is sector 0,
        // 215 and 467 are sector 1, and 468 is sector 2.
        current = p < t1 ? 0 : p < t2 ? 1 : 2;
    }
    state.put8(at(kCurrentSector), static_cast<std::uint8_t>(current));

    // These name the sector just finished, not the one being driven. In sector 0 that is slot 3 of
    // the level before; at the very start there is none, and the rule returns.
    std::int32_t level, slot;
    if (services.pc_48b310() != 0 && services.pc_48b350()) {
        if (current < 1) {
            // In this mode every time goes into level 0, and slot 3 is filled only once pc_48b330
            // answers nonzero.
            if (services.pc_48b330() == 0) return;
            level = 0, slot = 3;
        } else {
            level = 0, slot = current - 1;
        }
    } else {
        const std::int32_t l = race_stage_level_44c940(world, player.u32(w::kStageKey));
        if (current < 1) {
            if (l - 1 < 0) return;
            level = l - 1, slot = 3;
        } else {
            level = l, slot = current - 1;
        }
    }
    set(state, kLatestLevel, static_cast<std::uint32_t>(level));
    set(state, kLatestSector, static_cast<std::uint32_t>(slot));
    // Level 2 with slot 1 is cell 9. The rule comes here on every tick spent in a sector, and the
    // check below lets only the first through.
    const std::int32_t cell = level * 4 + slot;
    if (get(state, kSectorTimes, cell) != 0xFFFFFFFFu) return;

    std::uint32_t frames;
    // This mode times each stage by itself. For slot 3 the stage clear has already moved the
    // finished count to kPreviousFrames, so the running count would be wrong there.
    if (services.pc_48b310() != 0 && services.pc_48b350())
        frames = get(state, slot == 3 ? kPreviousFrames : kStageFrames);
    else
        frames = get(state, kTotalFrames);
    const float g = race_sector_progress_4506b0(services, player);
    const std::uint32_t t = ms_of(race_frames_to_time_449b30(frames, g));
    set(state, kSectorTimes, cell, t);
    set(state, kBanner, 300);
    set(state, kSectorSet, 1);
    set(state, kSectorStageTimes, cell, ms_of(race_frames_to_time_449b30(get(state, kStageFrames), g)));

    // When pc_44b7b0 holds, the race ends at slot 2, so the split is closed here and not at slot
    // 3.
    if (slot == 2 && services.pc_44b7b0(0)) {
        split_time(state, level, t);
        set(state, kSectorMs, t);
        set(state, kSplit, get(state, kStageSplits, level));
        set(state, kNewSector, 1);
        set(state, kSectorGoal, 1);
        return;
    }
    if (slot == 3) {
        // The level is already the finished one, so its split closes with the running total.
        split_time(state, level, t);
        set(state, kSplit, get(state, kStageSplits, level));
        set(state, kNewSector, 1);
        if (services.pc_48b310() != 0) services.pc_48b3d0();
    }
    set(state, kSectorMs, t);
}

void race_manager_control_4515b0(RaceManagerState& state, RaceManagerWorld& world, Services& services) {
    using namespace VLR_UNITY_ID;
    // These two flags are events of a single tick: lowered here, they stay up after a raise until
    // the next call.
    lower(state, kFlagStageChanged | kFlagExtended);
    race_rank_table_44fe80(state, world, services);
    const Bytes player = world.work(8);
    // The goal is judged before the stage clear replaces the player's stage key, so the mean speed
    // is filed under the stage just driven.
    race_check_goal_4513c0(state, world, services, player);
    const bool cleared = race_check_stage_clear_44ff20(state, world, services, player) != 0;
    race_check_branch_off_451220(state, world, services, player);
    if (world.event_loop != 0) {
        for (std::int32_t i = 0; i < world.racer_count; ++i) {
            const std::uint32_t k = 8u + static_cast<std::uint32_t>(i);
            if ((world.open_byte(k) & 3) != 2) continue;
            const Bytes work = world.work(k);
            // branch_off moves the phase away from 8 when a side is taken, so the first car to
            // settle the fork stops the later ones from trying. pc_476760 still runs for each
            // running car that is not skipped above.
            if ((byte_of(work, w::kBranchExempt) & 1) == 0 && !services.pc_4b00d0() &&
                (get(state, kBranch) & 9) == 8)
                branch_off(state, world, services, work, false);
            services.pc_476760(work);
        }
    }
    race_check_time_extend_450cc0(state, world, services, player);
    race_check_game_timer_450ac0(state, world, services, player);
    // The cast makes answers of 0x8000 and above negative, so they count as below 1.
    if (static_cast<std::int16_t>(services.pc_49b2d0()) < 1) set(state, kCountdown, get(state, kCountdown) + 1);
    race_check_game_over_450170(state, world, services);

    // The phase normally runs 4 before the fork, 8 past it, 1 once branch_off has seen a side, 2
    // when stage flag 0x80 appears, then back to 4 at the stage clear. The next two tests read the
    // value from before this step, so neither sees the other's change.
    const std::uint32_t s = get(state, kBranch);
    std::uint32_t d = s;
    if ((s & 3) == 1 && (byte_of(player, w::kStageFlags) & 0x80) != 0) {
        raise(state, kFlagBranchA);
        d = (d & ~3u) | 2u;
    }
    // The sum is taken in 32 bits, so the largest fork position cannot overflow. With a fork at
    // 300 the phase advances from position 302.
    if ((s & 0xC) == 4 && player.u32(w::kPlace) != 1 &&
        static_cast<std::int32_t>(world.fork_position) + 1 < player.i16(w::kPosition)) {
        raise(state, kFlagBranchB);
        d = (d & ~0xCu) | 8u;
    }
    // Bits 0x10 and 0x20 force the same two steps without their conditions. These tests read the
    // updated value, so a step already taken is not repeated, and both bits are dropped
    // afterwards.
    if ((d & 0x13) == 0x11) {
        raise(state, kFlagBranchA);
        d = (d & ~3u) | 2u;
    }
    if ((d & 0x2C) == 0x24) {
        raise(state, kFlagBranchB);
        d = (d & ~0xCu) | 8u;
    }
    set(state, kBranch, d & ~0x30u);

    services.pc_47ec00();
    services.pc_4f0e40();
    services.pc_4f2df0();
    // Runs after the stage clear, so the new key in sector 0 closes slot 3 of the stage just left.
    race_check_sector_time_450e10(state, world, services, player);

    // Comes after the sector rule, so the last time is stored before the cells are emptied for the
    // next round. The clock restarts at the full time of the start stage instead of being
    // extended.
    if (cleared && services.pc_48b310() != 0 && services.pc_48b350()) {
        services.pc_467e00();
        put16(player, w::kRestartPosition, static_cast<std::uint16_t>(player.i16(w::kPosition)));
        put16(player, w::kRestartMark, 0);
        for (std::int32_t i = 0; i < 60; ++i) set(state, kSectorTimes, i, 0xFFFFFFFFu);
        const std::uint32_t column = time_column(world, services);
        set(state, kRaceTime,
            static_cast<std::uint32_t>(
                race_extended_time_44dc70(world, services, world.race_mode, services.pc_44c2c0(), column)));
        if (services.pc_48b330() != 0) services.pc_48b340();
    }
}

void race_manager_display_44fe00(RaceManagerState& state) {
    using namespace VLR_UNITY_ID;
    set(state, kDisplayCount, get(state, kDisplayCount) + 1);
}

void race_manager_destroy_44fe10(RaceManagerState& state, Services& services) {
    using namespace VLR_UNITY_ID;
    // Times, ranks and routes keep their values here; the next init resets them.
    services.pc_47dc00();
    set(state, kFlags, 0);
    set(state, kClearCount, 0);
    set(state, kExtendCount, 0);
}

}  // namespace velora::platform
