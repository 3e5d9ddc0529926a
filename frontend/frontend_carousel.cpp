/*
 * Steps, selects and animates a row of items kept in a flat 280-byte record, playing table entries
 * through the UI resource embedded in it. Init has to come first, since step, select and tick rely
 * on the item range and table address it stores. A step or select changes the current item; the
 * tick starts that item's hold loop once the running animation has ended, and moves position and
 * scale. Failures end in one fault word, and frontend_carousel_call reaches the same routines by
 * address.
 */
#include "frontend/frontend_carousel.h"

#include <cmath>
#include <cstring>

#include "frontend/frontend_record_words.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace cs = carousel;
namespace cr = carousel_routine;

// Floats travel as their bit patterns because a UI request takes 32-bit words.
constexpr u32 kOne = 0x3F800000;       // 1.0f
constexpr u32 kMinusOne = 0xBF800000;  // -1.0f
constexpr u32 kMoveSound = 1;
constexpr u32 kPlayOnceThenFree = 3;
constexpr u32 kLoop = 0;

// The first failure of a call is the one the screens report.
bool fail(FrontendCarouselServices& s, u32 address) {
    // A fault already set stays, so the caller has to zero the word before using the same services
    // for a new call. The false result lets a refusal be written as one return.
    if (s.fault == 0) s.fault = address;
    return false;
}

bool whole(Bytes carousel) { return record_words::holds(carousel, cs::kSize); }

Bytes resource(Bytes carousel) { return carousel.sub(cs::kResource, ui_resource::kSize); }

// A UI request on the carousel's resource; a refusal leaves the service's
// error word, else the requested address.
bool request(FrontendCarouselServices& s, Bytes carousel, u32 routine, const u32* words, std::size_t count,
             u32& result) {
    FrontendUiResources& ui = *s.ui;
    const u32 earlier = ui.error;
    // Cleared so that a nonzero word afterwards belongs to this request; a call that returns true
    // but sets it still counts as refused. Success puts the earlier word back.
    ui.error = 0;
    if (ui.call(routine, resource(carousel), words, count, result) && ui.error == 0) {
        ui.error = earlier;
        return true;
    }
    return fail(s, ui.error != 0 ? ui.error : routine);
}

// The entry at a signed index of the table, or null when there is none.
const FrontendCarouselEntry* entry_at(const FrontendCarouselTable& table, std::int64_t index) {
    // The 64-bit index lets callers double any 32-bit item number without overflow.
    if (table.entries == nullptr || index < 0 || index >= static_cast<std::int64_t>(table.count)) return nullptr;
    return &table.entries[index];
}

// Configures the resource with an entry's frames (swapped and at speed
// -1.0 when played backwards) in the carousel's group, position and scale,
// and commits it.
bool play(FrontendCarouselServices& s, Bytes carousel, const FrontendCarouselEntry& e, u32 mode, bool backwards) {
    // An entry with frames 10 to 20 goes in as 10, 20 at speed 1.0, or backwards as 20, 10 at
    // -1.0. Only x and y of position and scale are passed.
    const u32 words[11] = {e.scene,
                           backwards ? e.last : e.first,
                           backwards ? e.first : e.last,
                           carousel.u32(cs::kGroup),
                           mode,
                           carousel.u32(cs::kPosition),
                           carousel.u32(cs::kPosition + 4),
                           carousel.u32(cs::kScale),
                           carousel.u32(cs::kScale + 4),
                           backwards ? kMinusOne : kOne,
                           0};
    u32 result = 0;
    return request(s, carousel, ui_routine::kConfigure, words, 11, result) &&
           request(s, carousel, ui_routine::kCommit, nullptr, 0, result);
}

bool reached(float value, float target, float speed) {
    if (speed > 0.0f) return value >= target;
    if (speed < 0.0f) return value <= target;
    // Speed 0 counts as arrived, so a still axis does not hold up the other one.
    return true;
}

// One step of a move of x and y: each advances by its speed times the
// step; once both have reached or passed their targets they take them and
// the move ends.
void advance(Bytes c, std::size_t value, std::size_t target, std::size_t speed, std::size_t moving, float step) {
    if (c.u32(moving) == 0) return;
    float next[2];
    bool arrived = true;
    for (std::size_t i = 0; i < 2; ++i) {
        const float v = c.f32(speed + 4 * i);
        next[i] = c.f32(value + 4 * i) + v * step;
        if (!reached(next[i], c.f32(target + 4 * i), v)) arrived = false;
    }
    // With x at 8, speed 4, step 1 and target 10, the next x is 12, which has arrived. If y has
    // not, 12 is stored; once both have, x becomes exactly 10, copied as bits.
    if (!arrived) {
        c.putf(value, next[0]);
        c.putf(value + 4, next[1]);
        return;
    }
    c.put32(value, c.u32(target));
    c.put32(value + 4, c.u32(target + 4));
    c.put32(moving, 0);
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_carousel_init_51b7b0(Bytes c, const FrontendCarouselTable& table, u32 first, u32 in_use,
                                   FrontendCarouselServices& s) {
    using namespace VLR_UNITY_ID;
    if (!whole(c) || table.entries == nullptr || s.ui == nullptr || first >= in_use || in_use > table.count ||
        !std::isfinite(s.step))
        return fail(s, cr::kInit);
    u32 result = 0;
    if (!request(s, c, ui_routine::kReset, nullptr, 0, result)) return false;
    c.put32(cs::kTable, table.guest);
    c.put32(cs::kFirst, first);
    c.put32(cs::kInUse, in_use);
    // Each item takes two entries: first 0 with 8 in use gives (8 - 0 - 1) >> 1 = 3, so items 0 to
    // 3. The check that first is below in_use keeps the subtraction from wrapping.
    c.put32(cs::kLast, (in_use - first - 1) >> 1);
    // This has to precede the 1.0 scales, which lie inside the cleared range. It also zeroes
    // group, position and both moves, so set those after init.
    std::memset(c.data + cs::kCleared, 0, cs::kSize - cs::kCleared);
    for (std::size_t o : {cs::kScale, cs::kScale + 4, cs::kScaleTarget, cs::kScaleTarget + 4, cs::kScaleTarget + 8})
        c.put32(o, kOne);
    c.putf(cs::kPositionTime, s.step);
    c.putf(cs::kScaleTime, s.step);
    return true;
}

bool frontend_carousel_select_51bdb0(Bytes c, std::int32_t item) {
    using namespace VLR_UNITY_ID;
    if (!whole(c)) return false;
    if (item < 0 || item > c.i32(cs::kLast)) return true;
    const std::int64_t current = c.i32(cs::kCurrent);
    std::int32_t previous = static_cast<std::int32_t>(current);
    // From item 1, choosing 4 makes 3 the previous item; from 4, choosing 1 makes it 2. The
    // resource is not touched, so the new hold loop waits until the tick finds the running
    // animation ended.
    if (item >= current + 2)
        previous = item - 1;
    else if (item <= current - 2)
        previous = item + 1;
    c.puti(cs::kPrevious, previous);
    c.puti(cs::kCurrent, item);
    return true;
}

bool frontend_carousel_move(Bytes c, const FrontendCarouselTable& table, bool right, FrontendCarouselServices& s) {
    using namespace VLR_UNITY_ID;
    const u32 routine = right ? cr::kStepForward : cr::kStepBack;
    if (!whole(c) || s.ui == nullptr) return fail(s, routine);
    const std::int64_t current = c.i32(cs::kCurrent);
    if (right ? current >= c.i32(cs::kLast) : current <= 0) return true;
    // From item 1, right plays entry 4; from item 2, left plays that same entry backwards.
    const FrontendCarouselEntry* e = entry_at(table, right ? 2 * current + 2 : 2 * current);
    if (e == nullptr) return fail(s, cr::kTick);
    // The item changes before the UI requests, so a refused request or sound leaves the new item
    // in place with the fault set.
    c.puti(cs::kPrevious, static_cast<std::int32_t>(current));
    c.puti(cs::kCurrent, static_cast<std::int32_t>(right ? current + 1 : current - 1));
    u32 result = 0;
    if (!request(s, c, ui_routine::kReset, nullptr, 0, result)) return false;
    if (!play(s, c, *e, kPlayOnceThenFree, !right)) return false;
    if (!s.ui->play_sound(kMoveSound)) return fail(s, ui_routine::kSound);
    return true;
}

bool frontend_carousel_tick_51be30(Bytes c, const FrontendCarouselTable& table, FrontendCarouselServices& s) {
    using namespace VLR_UNITY_ID;
    if (!whole(c) || s.ui == nullptr || !std::isfinite(s.step)) return fail(s, cr::kTick);
    // Looked up before the resource is ticked, so an item without a hold entry leaves the resource
    // alone.
    const FrontendCarouselEntry* hold = entry_at(table, 2 * std::int64_t{c.i32(cs::kCurrent)} + 1);
    if (hold == nullptr) return fail(s, cr::kTick);
    u32 ended = 0;
    if (!request(s, c, ui_routine::kTick, nullptr, 0, ended)) return false;
    // This answer overwrites the one from the tick request; it alone decides whether the hold loop
    // starts.
    if (!request(s, c, ui_routine::kReady, nullptr, 0, ended)) return false;
    if (ended != 0 && !play(s, c, *hold, kLoop, false)) return false;
    advance(c, cs::kPosition, cs::kPositionTarget, cs::kPositionSpeed, cs::kPositionMoving, s.step);
    advance(c, cs::kScale, cs::kScaleTarget, cs::kScaleSpeed, cs::kScaleMoving, s.step);
    return true;
}

bool frontend_carousel_release_51bc30(Bytes c, FrontendCarouselServices& s) {
    using namespace VLR_UNITY_ID;
    if (!whole(c) || s.ui == nullptr) return fail(s, cr::kRelease);
    u32 result = 0;
    return request(s, c, ui_routine::kReset, nullptr, 0, result);
}

bool frontend_carousel_call(u32 routine, Bytes c, const u32* words, std::size_t count, FrontendCarouselServices& s,
                            u32& result) {
    using namespace VLR_UNITY_ID;
    result = 0;
    const std::size_t needed = routine == cr::kInit ? 3 : routine == cr::kSelect ? 1 : 0;
    if (count < needed || (needed != 0 && words == nullptr)) return fail(s, routine);
    // The table at a guest address, through the services' lookup.
    FrontendCarouselTable table;
    const auto find = [&](u32 guest, u32 refused) {
        // The lookup must return the address it was asked for, because init stores table.guest and
        // later calls search by that word.
        if (s.table == nullptr || !s.table(s.user, guest, table) || table.guest != guest) return fail(s, refused);
        return true;
    };
    // The table the carousel names.
    const auto named = [&](u32 refused) { return whole(c) ? find(c.u32(cs::kTable), refused) : fail(s, routine); };
    switch (routine) {
    case cr::kInit:
        if (!find(words[0], cr::kInit) || !frontend_carousel_init_51b7b0(c, table, words[1], words[2], s)) return false;
        result = 1;
        return true;
    case cr::kSelect:
        return frontend_carousel_select_51bdb0(c, static_cast<std::int32_t>(words[0])) || fail(s, cr::kSelect);
    case cr::kRelease:
        if (!frontend_carousel_release_51bc30(c, s)) return false;
        result = 1;
        return true;
    case cr::kTick:
        return named(cr::kTick) && frontend_carousel_tick_51be30(c, table, s);
    case cr::kStepForward:
    case cr::kStepBack: {
        if (!named(cr::kTick)) return false;
        const u32 before = c.u32(cs::kCurrent);
        if (!frontend_carousel_move(c, table, routine == cr::kStepForward, s)) return false;
        // At the last item, 3 say, a step forward changes nothing and answers 3; a step that was
        // made answers 1.
        result = c.u32(cs::kCurrent) == before ? before : 1;
        return true;
    }
    default:
        return fail(s, routine);
    }
}

}  // namespace velora::platform
