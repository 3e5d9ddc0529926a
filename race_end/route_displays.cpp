// The result screen's route map (a car marker driving along the branches
// the player took, leaving trail and fork marks) and its course progress
// bar, as the routines of the result-display event.
#include <bit>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "race/race_end.h"
#include "race_end/race_end_local.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

using race_end_local::bits;

using u32 = std::uint32_t;
using i32 = std::int32_t;
using driving::X87;

// The display record.
constexpr u32 kStart = 0x842048;
// Twelve x, y pairs of floats. They end exactly where kStates begins, and its twelve words end at
// kSegment, so index 12 in either array would overwrite the field behind it.
constexpr u32 kPoints = 0x842050;
constexpr u32 kStates = 0x8420B0;
constexpr u32 kSegment = 0x8420E0;
constexpr u32 kFrame = 0x8420E4;
constexpr u32 kRouteLength = 0x8420E8;
constexpr u32 kMarker = 0x8420EC;
constexpr u32 kMarkerId = 0x8420F0;
constexpr u32 kTrail = 0x8420F4;
constexpr u32 kBar = 0x8420F8;
constexpr u32 kRouteDone = 0x8420FC;
// The stop words the race leaves.
constexpr u32 kStopStage = 0x6840F0;
constexpr u32 kStopHalf = 0x6840EC;
constexpr u32 kStopFraction = 0x6840F4;
// The course data of the image.
constexpr u32 kNodes = 0x5C4748;
constexpr u32 kCoursePoints = 0x5C4830;
constexpr u32 kMarkerIds = 0x5C48B0;
constexpr u32 kBarIds = 0x5C4B08;
constexpr u32 kRouteRows = 0x5C4B80;
constexpr i32 kRouteSelections = 30;
constexpr float kEmpty = -10000.0f;

float px(PcRaceMemory& m, u32 k) { return m.f32(kPoints + 8 * k); }
float py(PcRaceMemory& m, u32 k) { return m.f32(kPoints + 8 * k + 4); }
// Looks at x alone, against a threshold well above kEmpty, so a real point must have an x of at
// least -9000.
bool empty(PcRaceMemory& m, u32 k) { return px(m, k) < -9000.0f; }
i32 route_state(PcRaceMemory& m, u32 k) { return m.i32(kStates + 4 * k); }
void set_point(PcRaceMemory& m, u32 k, float x, float y) {
    m.putf(kPoints + 8 * k, x);
    m.putf(kPoints + 8 * k + 4, y);
}
void course_point(PcRaceMemory& m, u32 k, u32 i) {
    set_point(m, k, m.f32(kCoursePoints + 8 * i), m.f32(kCoursePoints + 8 * i + 4));
}
// Places a sprite with the translation to (x, y) in the open scratch window.
void place(PcRaceContext& race, u32 handle, float x, float y) {
    // Writes the translation at Locals::kBase, so the caller must have a Locals window open. The
    // translation stays there, and route_control_4ae960 reuses it for the trail and fork sprites.
    translation(race.memory, Locals::kBase, x, y, 0.0f);
    call(race, 0x4287B0, {handle, Locals::kBase});
}
u32 frames_sprite(PcRaceContext& race, u32 id, u32 a, u32 b, u32 first, u32 last) {
    return call(race, 0x428460, {id, a, b, first, last});
}
// Replaces the marker with a new sprite on another frame range. The new one has no position yet,
// so callers must place it afterwards.
void remake_marker(PcRaceContext& race, u32 first, u32 last) {
    PcRaceMemory& m = race.memory;
    call(race, 0x4285A0, {m.u32(kMarker)});
    m.put32(kMarker, frames_sprite(race, m.u32(kMarkerId), 4, 0, first, last));
}

}  // namespace

void route_init_4ae750(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    u32 marker = 0x340017;
    const i32 c = static_cast<std::int8_t>(call(race, 0x48B140, {}));
    // A selection beyond the tables' 30 entries keeps the default marker.
    if (c >= 0 && (call(race, 0x48B160, {}) & 0xFF) != 0 && c < kRouteSelections) {
        const u32 b = m.u32(kRouteRows + 4 * static_cast<u32>(c));
        // The table has rows of 30 ids, one for each selection. Selection 4 with row 2 reads entry
        // 64.
        marker = m.u32(kMarkerIds + 4 * (30 * b + static_cast<u32>(c)));
    }
    m.put32(kRouteDone, 0);
    for (u32 k = 0; k < 12; ++k) {
        set_point(m, k, kEmpty, kEmpty);
        m.put32(kStates + 4 * k, 0);
    }
    m.putf(kStart, m.f32(kCoursePoints + 8));
    m.putf(kStart + 4, m.f32(kCoursePoints + 12));
    course_point(m, 0, 1);
    course_point(m, 1, 3);
    m.put32(kSegment, 0);
    m.put32(kFrame, 0);
    m.put32(kRouteLength, 40);
    m.put32(kTrail, 0xFFFFFFFF);
    u32 node = 0;
    // Level n stores its choice in state 2n-1 and fills points 2n and 2n+1 from the node reached.
    // For level 1 with answer 1, state 1 becomes 2, the node comes from byte 12 of node 0, and
    // points 2 and 3 are set. An answer other than 0 or 1 stores -1 and leaves the later points
    // empty, which is how the control finds the end of the route. Level 4 fills up to point 9, so
    // point 10 stays empty.
    for (u32 level = 1; level <= 4; ++level) {
        const u32 r = call(race, 0x451350, {level - 1});
        if (r != 0 && r != 1) {
            m.put32(kStates + 4 * (2 * level - 1), 0xFFFFFFFF);
            break;
        }
        m.put32(kStates + 4 * (2 * level - 1), r + 1);
        node = m.u32(kNodes + 16 * node + (r == 0 ? 8 : 12));
        course_point(m, 2 * level, m.u32(kNodes + 16 * node));
        course_point(m, 2 * level + 1, m.u32(kNodes + 16 * node + 4));
    }
    m.put32(kMarkerId, marker);
    const u32 selection = m.u32(0x78024C);
    const bool other = selection != 0 && selection != 2;
    call(race, 0x428320, {other ? 0x34000Du : 0x34000Eu, 1, 0});
    call(race, 0x428320, {other ? 0x340019u : 0x34001Au, 5, 0});
    call(race, 0x428320, {0x34001D, 6, 1});
    m.put32(kMarker, frames_sprite(race, marker, 4, 0, 91, 150));
    Locals window(m);
    place(race, m.u32(kMarker), m.f32(kStart), m.f32(kStart + 4));
}

void route_control_4ae960(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    if (m.u32(kRouteDone) != 0) return;
    u32 d = m.u32(kSegment);
    if (empty(m, d + 1)) {
        // The route ends here. Copying the point makes the last segment zero long, so the rest of
        // this pass parks the marker on point d whatever the frame is.
        set_point(m, d + 1, px(m, d), py(m, d));
        m.put32(kRouteDone, 1);
        call(race, 0x428770, {m.u32(kTrail), 2});
    }
    u32 f = m.u32(kFrame);
    u32 length = m.u32(kRouteLength);
    const i32 stop = m.i32(kStopStage);
    if (stop != -1) {
        // A stage covers two segments: stage 2 with the half word set gives segment 5. The marker
        // stops there once frame over length reaches the fraction, for example at frame 20 of 40
        // for 0.5, or at once if it is already past that segment.
        const i32 u = 2 * stop + (m.u32(kStopHalf) != 0 ? 1 : 0);
        const i32 segment = static_cast<i32>(d);
        if (segment >= u && ((X87(f) / X87(length)) >= X87(m.f32(kStopFraction)) || segment > u)) {
            m.put32(kRouteDone, 1);
            call(race, 0x428770, {m.u32(kMarker), 2});
            call(race, 0x428770, {m.u32(kTrail), 2});
            return;
        }
    }
    Locals window(m);
    // Fourteen frames before the end of the segment, frame 26 of 40, the marker changes to a
    // turning sprite if another segment follows.
    if (f == length - 14 && !empty(m, d + 2) && m.u32(kRouteDone) == 0) {
        u32 first = 61, last = 75;
        float speed = 1.0f;
        // The state of the next segment picks the turn: 1 plays frames 61 to 75 backwards, 2 plays
        // 151 to 165 forwards. State 0 straightens out by playing the frames of the current
        // segment's turn the opposite way. The -1 that the init stores does not get here, because
        // the point after it is empty.
        switch (route_state(m, d + 1)) {
        case 1: speed = -1.0f; break;
        case 2: first = 151, last = 165; break;
        case 0:
            if (route_state(m, d) == 2) {
                first = 151, last = 165;
                speed = -1.0f;
            }
            break;
        default: throw PcRaceEndUndefined{0x4AEAEF};
        }
        remake_marker(race, first, last);
        call(race, 0x428800, {m.u32(kMarker), bits(speed)});
        d = m.u32(kSegment);
        f = m.u32(kFrame);
        length = m.u32(kRouteLength);
    }
    // Each intermediate result goes through stored(), so merging or dropping one can change the
    // low bits. Frame 10 of 40 gives 0.25, which puts a marker going from x 100 to 140 at 110. The
    // sign of y is flipped for placing.
    const X87 r = X87((X87(f) / X87(length)).stored());
    const float x = (X87(px(m, d)) + X87((r * X87((X87(px(m, d + 1)) - X87(px(m, d))).stored())).stored())).stored();
    const float y = -(X87(py(m, d)) + X87((r * X87((X87(py(m, d + 1)) - X87(py(m, d))).stored())).stored())).stored();
    place(race, m.u32(kMarker), x, y);
    // A segment's first frame starts its trail: 40 frames from 1, 41 or 81 for states 0, 1 and 2.
    // Even segments after 0 also get a fork mark. A full route ends on segment 9, which merely
    // parks the marker and so needs no trail.
    if (d <= 8 && f == 0) {
        const i32 t = route_state(m, d);
        const u32 first = t == 1 ? 41 : t == 2 ? 81 : 1;
        const u32 trail = frames_sprite(race, 0x34001B, 2, 1, first, first + 39);
        call(race, 0x4287B0, {trail, Locals::kBase});
        m.put32(kTrail, trail);
        if (d % 2 == 0 && d != 0) {
            const u32 fork = call(race, 0x428320, {0x34001C, 3, 0});
            call(race, 0x4287B0, {fork, Locals::kBase});
        }
    }
    ++f;
    m.put32(kFrame, f);
    // With a length of 40 the segment ends on its 39th pass, when the frame reaches 39.
    if (f < length - 1) return;
    ++d;
    m.put32(kSegment, d);
    const i32 t = route_state(m, d);
    // On the -1 state the frame is left at 39 and the marker is kept. The next pass finds the
    // following point empty and finishes the route without starting a new trail.
    if (t < 0 || t > 2) return;
    static constexpr u32 kFrames[3][2] = {{91, 149}, {1, 60}, {181, 240}};
    remake_marker(race, kFrames[t][0], kFrames[t][1]);
    m.put32(kFrame, 0);
    place(race, m.u32(kMarker), px(m, d), -py(m, d));
}

void route_destroy_4aed20(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    call(race, 0x428600, {});
    m.put32(kRouteDone, 0);
    // Back to the values that mean no stop, so a later route map does not halt at this race's
    // position.
    m.put32(kStopHalf, 0xFFFFFFFF);
    m.put32(kStopStage, 0xFFFFFFFF);
    m.putf(kStopFraction, -1.0f);
}

// The last frame of the progress bar for the stop words: the stages before
// the one reached, then the part of that one.
std::int32_t ta_result_last_frame(std::int32_t e, std::uint32_t half, float w) {
    static constexpr std::int64_t kBase[7] = {0, 30, 60, 90, 120, 150, 210};
    // The game adds 30 a stage from stage 6 on, 60 for stage 10; counted
    // here rather than stepped, so a corrupt stage word costs nothing.
    const std::int64_t base = e < 1 ? 0 : e <= 6 ? kBase[e] : 210 + 30 * (std::int64_t{e} - 6) + (e > 10 ? 30 : 0);
    const bool long_stage = e == 4 || e == 9;
    X87 part;
    // An ordinary stage is 23 frames before the half and 7 after it. Stage 2 with w at 0.5 gives
    // 60 + 11 = 71 without the half word and 60 + 26 = 86 with it, the fraction being truncated.
    if (half != 0)
        part = X87(long_stage ? 46 : 23) + X87((X87(long_stage ? 14 : 7) * X87(w)).stored());
    else
        part = X87(e == 14 ? 30 : long_stage ? 46 : 23) * X87(w);
    const std::int32_t p = driving::truncate_or(static_cast<double>(part.stored()));
    // Added as unsigned, so a corrupt stage word wraps instead of overflowing a signed integer.
    return static_cast<std::int32_t>(static_cast<u32>(base) + static_cast<u32>(p));
}

void ta_result_init_4aed50(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    const i32 c = static_cast<std::int8_t>(call(race, 0x48B140, {}));
    m.put32(kRouteDone, 0);
    const bool second = m.u32(0x78024C) == 2;
    call(race, 0x428320, {second ? 0x340001u : 0x340000u, 1, 0});
    call(race, 0x428320, {second ? 0x34000Cu : 0x34000Bu, 5, 0});
    call(race, 0x428320, {0x34001D, 6, 1});
    // The whole bar. It matches what ta_result_last_frame gives for stage 14 with w at 1: base 480
    // plus 30.
    i32 last = 510;
    if (call(race, 0x4506A0, {14}) == 0)
        last = ta_result_last_frame(m.i32(kStopStage), m.u32(kStopHalf), m.f32(kStopFraction));
    // Only a selection the table holds has a bar.
    if (c < 0 || c >= kRouteSelections) return;
    m.put32(kBar, frames_sprite(race, m.u32(kBarIds + 4 * static_cast<u32>(c)), 4, 1, 0, static_cast<u32>(last)));
}

void ta_result_control_4aeec0(PcRaceContext& race) {
    PcRaceMemory& m = race.memory;
    // Shares kRouteDone with the route map, so either display reports its end through the same
    // word. An answer of 3 for the bar's sprite sets it.
    if (call(race, 0x428880, {m.u32(kBar)}) == 3) m.put32(kRouteDone, 1);
}

void ta_result_destroy_4aeee0(PcRaceContext& race) {
    call(race, 0x428600, {});
    race.memory.put32(kRouteDone, 0);
}

}  // namespace velora::platform
