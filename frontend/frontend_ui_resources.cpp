/*
 * Requests named by routine address are checked, dispatched and carried out as edits to 160-byte
 * records, with the visible effects passed on to the sprite table and the sound hook. The public
 * methods run their work inside `guarded` and go on to `serve`, `sprite`, `matrix`, `menu_sound`
 * or the embedded slot functions. Those functions call back through service tables whose user
 * pointer is the same FrontendUiResources, so a refusal deep inside lands in the one `error` word.
 * That word, the sprite table, the frame step and the sound hook are the shared state, and the
 * step has to be set before moves are ticked.
 */
#include "frontend/frontend_ui_resources.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "bridge/pc_race_memory.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_sprite_calls.h"
#include "runtime/object_records.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace ur = ui_resource;
namespace rt = ui_routine;

constexpr u32 kNone = 0xFFFFFFFF;
constexpr u32 kOne = 0x3F800000;  // 1.0f

// The embedded slots block inside the frontend owner, its hint set index
// and the owner's word that says the hints are shown.
constexpr std::size_t kSlotsAt = driving::owner_layout::kSlots;
constexpr std::size_t kSlotsLevel = driving::slots_layout::kLevel;
constexpr std::size_t kSlotsSize = driving::slots_layout::kSize;
constexpr std::size_t kOwnerPhase = driving::owner_layout::kPhase;
// The phase word sits at +536 and takes four bytes, so 540 is the shortest owner it can be read
// from.
constexpr std::size_t kFeedbackOwnerSize = 540;
constexpr std::size_t kFeedbackSlotsEnd = driving::owner_layout::kHeaderRecord;  // 2,984
constexpr u32 kHintSets = 32;

// A slot's pressed animation: frames 25 to 50 in group 14, played once.
constexpr u32 kPressedFirst = 25, kPressedLast = 50, kSlotGroup = 14;

// Gives the least number of argument words for a routine, or all ones for one that is not served.
// The sentinel differs from 0 because 0 is a valid answer for a routine that takes no words. A
// routine added to `serve` must be listed here too, or it is refused before the dispatch.
std::size_t words_of(u32 routine) {
    switch (routine) {
    case rt::kConstruct:
    case rt::kReset:
    case rt::kReady:
    case rt::kScaleStep:
    case rt::kMoveStep:
    case rt::kFinalize:
    case rt::kCommit:
    case rt::kTick:
        return 0;
    case rt::kScaleTo:
    case rt::kMoveTo:
        return 4;
    case rt::kConfigure:
        return 11;
    default:
        return ~std::size_t{0};
    }
}

FrontendUiResources& self(void* user) { return *static_cast<FrontendUiResources*>(user); }

// Within one request the first refusal is the one kept: later ones are most
// often its consequences.
bool refuse(FrontendUiResources& ui, u32 routine) {
    if (ui.error == 0) ui.error = routine;
    return false;
}

// Runs `body` with `error` cleared: true when nothing was refused inside,
// in which case an earlier refusal is kept; otherwise the new one stays.
template <class Body>
bool guarded(FrontendUiResources& ui, Body&& body) {
    const u32 earlier = ui.error;
    ui.error = 0;
    const bool done = body();
    // The body's own answer is not enough, because many services return nothing and leave only
    // `error` behind. Example: with 0x4249F0 latched earlier, a body without refusals leaves
    // 0x4249F0 in place, while a body that latches 0x465970 leaves 0x465970 and answers false.
    if (ui.error != 0) return false;
    ui.error = earlier;
    return done;
}

// A request refused before anything ran: its address replaces any earlier.
bool refused(FrontendUiResources& ui, u32 routine) {
    ui.error = routine;
    return false;
}

// The bodies of the public requests, for the requests made inside one.
bool serve(FrontendUiResources& ui, u32 routine, Bytes r, const u32* words, std::size_t count, u32& result);
u32 sprite(FrontendUiResources& ui, u32 routine, const u32* args, std::size_t count);
bool matrix(FrontendUiResources& ui, Bytes r);
bool menu_sound(FrontendUiResources& ui, u32 effect);

// A request made inside another; a refusal inside it is reported as
// `routine` when it is the first.
void nested(FrontendUiResources& ui, u32 routine, Bytes record, const u32* words, std::size_t count) {
    const u32 before = ui.error;
    u32 result = 0;
    const bool ok = serve(ui, routine, record, words, count, result);
    // `serve` answers true for a commit even when a sprite call inside it was refused, so `error`
    // is compared as well. The outer address then replaces the inner one: a creation refused as
    // 0x428320 during a commit is reported as 0x465970. If something was latched before, `refuse`
    // has kept it and nothing changes.
    if ((!ok || ui.error != before) && before == 0) ui.error = routine;
}

// Notify services: the sprite release and status this record answers.
void notify_handle_void(void* user, u32 routine, u32 handle) { sprite(self(user), routine, &handle, 1); }

std::int32_t notify_handle_i32(void* user, u32 routine, u32 handle) {
    return static_cast<std::int32_t>(sprite(self(user), routine, &handle, 1));
}

// Tick services: the tick's commit, steps and finalize come back here.
void tick_call(void* user, u32 routine, Bytes record) {
    u32 result = 0;
    // The callback returns nothing, so a refusal here reaches the enclosing request only through
    // `error`, which `guarded` looks at when the body ends.
    serve(self(user), routine, record, nullptr, 0, result);
}

// Commit services: the sprite creation and speed, and the finalize.
u32 commit_call(void* user, u32 routine, const u32* words, u32 count) {
    return sprite(self(user), routine, words, count);
}

void commit_finalize(void* user, u32 routine, Bytes record) { tick_call(user, routine, record); }

// The slot openers and the slot close configure their record through the
// embedded slot services. The frame ranges of the entry, idle and leaving
// animations are not known here: the slot plays its icon's whole animation
// once and holds it, and the missing ranges are reported.
void slot_configure(void* user, u32 routine, Bytes record, u32 scene, u32 slot, float x, float y) {
    (void)slot;
    switch (routine) {
    case 0x446A80: driving::service_hole("embedded_slot_open_primary_446a80", "entry animation frames"); break;
    case 0x446B20: driving::service_hole("embedded_slot_open_secondary_446b20", "idle animation frames"); break;
    case 0x446C50: driving::service_hole("embedded_slot_close_446c50", "leaving animation frames"); break;
    default: break;
    }
    // The configuration is made of words, so floats travel as their bit patterns: an x of 1.0 is
    // passed as 0x3F800000, not as the integer 1.
    const u32 words[11] = {scene, kNone, kNone, kSlotGroup, 1, std::bit_cast<u32>(x), std::bit_cast<u32>(y),
                           kOne,  kOne,  kOne,  0};
    u32 result = 0;
    // Going through `serve` and not `nested` keeps the address of the inner routine that refused,
    // whereas the pressed animation reports its configure or commit address.
    serve(self(user), rt::kConfigure, record, words, 11, result);
}

u32 slot_finalize(void* user, u32 routine, Bytes record) {
    u32 result = 0;
    // In `serve` only the ready routine sets a nonzero result, so any other routine answers 0
    // here, and so does a refusal.
    serve(self(user), routine, record, nullptr, 0, result);
    return result;
}

// The hint configuration of the input feedback: the pressed animation.
void pressed_configure(void* user, Bytes record, u32 scene, u32 slot, float x, float y) {
    (void)slot;
    const u32 words[11] = {scene, kPressedFirst, kPressedLast, kSlotGroup, 1, std::bit_cast<u32>(x),
                           std::bit_cast<u32>(y), kOne, kOne, kOne, 0};
    nested(self(user), rt::kConfigure, record, words, 11);
}

void pressed_commit(void* user, Bytes record) { nested(self(user), rt::kCommit, record, nullptr, 0); }

void pressed_sound(void* user, u32 effect) { menu_sound(self(user), effect); }

// The element constructors the block's initialiser asks for.
void construct_elements(void* user, u32 routine, Bytes object, unsigned long offset, u32 element_size, u32 count,
                        u32 constructor, u32 destructor) {
    (void)routine;
    (void)destructor;
    auto& ui = self(user);
    // Only the resource constructor with 160-byte elements is accepted. Anything else is latched
    // under the constructor's address, and no element is touched.
    if (constructor != rt::kConstruct || element_size != ur::kSize) {
        refuse(ui, constructor);
        return;
    }
    const Bytes elements = object.sub(offset, std::size_t{element_size} * count);
    // Elements lie back to back, so element 3 starts 480 bytes into the array. The size handed
    // over equals the record size by the test above, so the constructor's length check passes.
    for (u32 i = 0; i < count; ++i) title_ui_resource_construct_465160(elements.data + std::size_t{element_size} * i,
                                                                       element_size);
}

// Offsets that let `start_move` and `step_move` serve both position and scale. The value, target
// and speed each name an x float with y four bytes after it; z is never moved. The other two are
// whole words used as flags.
struct Move {
    std::size_t value, target, speed, moving, reset;
};
constexpr Move kPositionMove{ur::kPosition, ur::kPositionTarget, ur::kPositionSpeed, ur::kPositionMoving,
                             ur::kPositionReset};
constexpr Move kScaleMove{ur::kScale, ur::kScaleTarget, ur::kScaleSpeed, ur::kScaleMoving, ur::kScaleReset};

// Starts a move of x and y toward the target over `duration`; a duration of
// 0 jumps there, and the next step ends the move.
bool start_move(FrontendUiResources& ui, u32 routine, Bytes record, const u32* words, const Move& m) {
    const float target[2] = {std::bit_cast<float>(words[0]), std::bit_cast<float>(words[1])};
    const float duration = std::bit_cast<float>(words[2]);
    // All refusals in this function come before the first write, so a refused move leaves the
    // record, and any move already running in it, as it was.
    if (!std::isfinite(target[0]) || !std::isfinite(target[1]) || !std::isfinite(duration))
        return refuse(ui, routine);
    float speed[2] = {0.0f, 0.0f};
    float value[2] = {record.f32(m.value), record.f32(m.value + 4)};
    if (duration == 0.0f) {
        value[0] = target[0];
        value[1] = target[1];
    } else {
        for (int i = 0; i < 2; ++i) {
            // The distance is measured from the current value, so a move started during another
            // one continues from where the record is now. Going from 100 to 40 over 30 gives a
            // speed of -2 per unit of step.
            speed[i] = (target[i] - value[i]) / duration;
            // A distance too long for single precision, or a duration that
            // small, has no speed to move by.
            if (!std::isfinite(speed[i])) return refuse(ui, routine);
        }
    }
    for (int i = 0; i < 2; ++i) {
        record.putf(m.value + 4 * i, value[i]);
        record.putf(m.target + 4 * i, target[i]);
        record.putf(m.speed + 4 * i, speed[i]);
    }
    record.put32(m.reset, words[3]);
    // The flag is set even when the record is already at its target, because it is the next step
    // that ends the move and carries out the reset if one was asked for.
    record.put32(m.moving, 1);
    return true;
}

// The sign of the speed tells which side of the target counts as arrived, so overshooting is
// accepted: at speed -2 with target 40, a value of 39 has arrived. A speed of 0 counts as arrived,
// so a purely horizontal move is not held up by y, and a jump ends at once.
bool reached(float value, float target, float speed) {
    if (speed > 0.0f) return value >= target;
    if (speed < 0.0f) return value <= target;
    return true;
}

// One step of a move: each coordinate advances by its speed times the frame
// step; once both have reached or passed their targets they take the
// targets, the move ends and the record is reset when asked.
bool step_move(FrontendUiResources& ui, u32 routine, Bytes record, const Move& m) {
    if (record.u32(m.moving) == 0) return true;
    // This is tested only for a record that is moving, so a resting one steps successfully
    // whatever the frame step holds.
    if (!std::isfinite(ui.step)) return refuse(ui, routine);
    bool arrived = true;
    float value[2];
    for (int i = 0; i < 2; ++i) {
        const float speed = record.f32(m.speed + 4 * i);
        const float advance = speed * ui.step;
        value[i] = record.f32(m.value + 4 * i) + advance;
        if (!reached(value[i], record.f32(m.target + 4 * i), speed)) arrived = false;
    }
    // While either axis is still under way, both computed values are stored as they are, so an
    // axis that arrived first may sit past its target. Both speeds come from one duration, so the
    // two normally arrive together.
    if (!arrived) {
        record.putf(m.value, value[0]);
        record.putf(m.value + 4, value[1]);
        return true;
    }
    // The target is copied as raw words, which removes overshoot and accumulated rounding. With
    // value 9, target 10, speed 2 and step 1, the sum is 11 but 10 is stored.
    record.put32(m.value, record.u32(m.target));
    record.put32(m.value + 4, record.u32(m.target + 4));
    record.put32(m.moving, 0);
    // The reset comes last, so nothing in the step writes to the record after it. A sprite release
    // refused inside it shows in `error`, not in the answer.
    if (record.u32(m.reset) != 0) driving::ui_resource_reset_465250(record, ui.notify());
    return true;
}

u32 sprite(FrontendUiResources& ui, u32 routine, const u32* args, std::size_t count) {
    // A refused creation answers "no sprite", so no record takes slot 0 for
    // its own.
    const u32 refused_answer = routine == 0x428320 || routine == 0x428460 ? kNone : 0;
    // The routines that read or write guest memory have none here.
    if (ui.sprites == nullptr || routine == 0x4287B0 || routine == 0x4294C0 || routine == 0x429780) {
        refuse(ui, routine);
        return refused_answer;
    }
    static const PcRaceMemory kNoMemory;
    u32 eax = 0;
    // Only the two answers tested below count as refusals; with any other, `eax` is passed on, and
    // it is 0 unless the call wrote it.
    const auto answer = frontend_sprite_call(*ui.sprites, routine, args, count, ui.owner, kNoMemory, eax);
    if (answer == FrontendSpriteAnswer::unknown_routine || answer == FrontendSpriteAnswer::missing_arguments) {
        refuse(ui, routine);
        return refused_answer;
    }
    return eax;
}

bool menu_sound(FrontendUiResources& ui, u32 effect) {
    if (ui.sound.play == nullptr || !ui.sound.play(ui.sound.user, effect)) return refuse(ui, rt::kSound);
    return true;
}

bool matrix(FrontendUiResources& ui, Bytes r) {
    // `finalize` comes here directly, without the size check in `serve`, so the check is repeated.
    if (!record_words::holds(r, ur::kSize)) return refuse(ui, rt::kFinalize);
    // This test precedes the one for a followed matrix, so a followed record that is a numeric
    // display or has no sprite is still accepted, not refused.
    if (r.u32(ur::kKind) != 0 || r.u32(ur::kHandle) == kNone) return true;
    if (r.u32(ur::kFollowed) != 0) return refuse(ui, rt::kFinalize);
    // Scale goes in elements 0, 5 and 10 and the position in 12 to 14. A record at (100, 50, 0)
    // with scale 2 in x and y and 1 in z gives the rows 2 0 0 0, 0 2 0 0, 0 0 1 0 and 100 50 0 1.
    const std::array<float, 16> m{r.f32(ur::kScale), 0, 0, 0, 0, r.f32(ur::kScale + 4), 0, 0, 0, 0,
                                  r.f32(ur::kScale + 8), 0, r.f32(ur::kPosition), r.f32(ur::kPosition + 4),
                                  r.f32(ur::kPosition + 8), 1};
    if (ui.sprites == nullptr || !ui.sprites->set_matrix(r.u32(ur::kHandle), m)) return refuse(ui, rt::kFinalize);
    return true;
}

bool serve(FrontendUiResources& ui, u32 routine, Bytes r, const u32* words, std::size_t count, u32& result) {
    result = 0;
    const std::size_t needed = words_of(routine);
    if (needed == ~std::size_t{0} || !record_words::holds(r, ur::kSize)) return refuse(ui, routine);
    // A null `words` is accepted for routines that take none, and surplus words are ignored.
    if (count < needed || (needed != 0 && words == nullptr)) return refuse(ui, routine);
    // A longer buffer is cut to one record, so the routines below get exactly 160 bytes.
    const Bytes record = r.sub(0, ur::kSize);
    switch (routine) {
    case rt::kConstruct:
        return title_ui_resource_construct_465160(record.data, record.size);
    case rt::kReset:
        // Here, and for ready, configure, commit and tick, the answer is true even if a service
        // called inside was refused. Callers therefore have to look at `error` as well, as
        // `guarded` and `nested` do.
        driving::ui_resource_reset_465250(record, ui.notify());
        return true;
    case rt::kReady:
        result = driving::ui_resource_ready_4652e0(record, ui.notify()) ? 1 : 0;
        return true;
    case rt::kConfigure: {
        driving::PcUiResourceConfig config;
        // The length is that of `config`, so it must stay within the eleven words that the count
        // check has guaranteed.
        std::memcpy(config.data(), words, sizeof config);
        driving::ui_resource_configure_465860(record, config, ui.notify());
        return true;
    }
    case rt::kCommit: {
        const driving::PcUiResourceCommitServices465970 s{&ui, commit_call, commit_finalize};
        driving::ui_resource_commit_465970(record, s);
        return true;
    }
    case rt::kTick:
        driving::ui_resource_tick_4659f0(record, ui.notify(), ui.ticks());
        return true;
    case rt::kFinalize:
        return matrix(ui, record);
    case rt::kScaleTo:
        return start_move(ui, routine, record, words, kScaleMove);
    case rt::kMoveTo:
        return start_move(ui, routine, record, words, kPositionMove);
    case rt::kScaleStep:
        return step_move(ui, routine, record, kScaleMove);
    case rt::kMoveStep:
        return step_move(ui, routine, record, kPositionMove);
    default:
        return refuse(ui, routine);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool title_ui_resource_construct_465160(std::uint8_t* resource, std::size_t length) {
    using namespace VLR_UNITY_ID;
    if (resource == nullptr || length < ur::kSize) return false;
    std::memset(resource, 0, ur::kSize);
    const Bytes r(resource, ur::kSize);
    r.put32(ur::kHandle, kNone);
    r.put32(ur::kFirst, kNone);
    r.put32(ur::kLast, kNone);
    r.put32(ur::kPlayMode, 1);
    // The offsets run from 0x64 up to but not including 0x7C, 24 bytes or six floats: scale x, y,
    // z and then its target x, y, z. The clearing has to come first, or it would wipe these and
    // the words above.
    for (std::size_t o = ur::kScale; o < ur::kScaleSpeed; o += 4) r.put32(o, kOne);
    return true;
}

driving::PcUiNotifyServices FrontendUiResources::notify() {
    using namespace VLR_UNITY_ID;
    driving::PcUiNotifyServices s;
    // The table holds a plain pointer to this object, so it must not be used after the object is
    // moved or destroyed.
    s.user = this;
    s.handle_void = notify_handle_void;
    s.handle_i32 = notify_handle_i32;
    return s;
}

driving::PcUiResourceTickServices4659f0 FrontendUiResources::ticks() {
    using namespace VLR_UNITY_ID;
    return {this, tick_call};
}

bool FrontendUiResources::play_sound(std::uint32_t effect) {
    using namespace VLR_UNITY_ID;
    return guarded(*this, [&] { return VLR_UNITY_ID::menu_sound(*this, effect); });
}

std::uint32_t FrontendUiResources::sprite_call(std::uint32_t routine, const std::uint32_t* args, std::size_t count) {
    using namespace VLR_UNITY_ID;
    u32 eax = 0;
    // The body answers true because refusals are read from `error`, and the answer of `guarded` is
    // dropped. The caller gets `eax`: 0xFFFFFFFF for a refused creation, 0 for any other refusal.
    guarded(*this, [&] {
        eax = sprite(*this, routine, args, count);
        return true;
    });
    return eax;
}

bool FrontendUiResources::finalize(driving::Bytes r) {
    using namespace VLR_UNITY_ID;
    return guarded(*this, [&] { return matrix(*this, r); });
}

bool FrontendUiResources::call(std::uint32_t routine, driving::Bytes r, const std::uint32_t* words,
                               std::size_t count, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    result = 0;
    return guarded(*this, [&] { return serve(*this, routine, r, words, count, result); });
}

bool FrontendUiResources::commands(std::uint32_t routine, driving::Bytes block, const std::uint32_t* words,
                                   std::size_t count, driving::PcUiNotifyGlobals& globals, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    result = 0;
    if (!record_words::holds(block, kSlotsSize)) return refused(*this, routine);
    std::size_t needed = 0;
    switch (routine) {
    case 0x440EA0:
    case 0x446D90: needed = 8; break;
    case 0x446EA0: needed = 1; break;
    case 0x447000: needed = 2; break;
    case 0x446FC0:
    case 0x447090:
    case 0x4470F0:
    case 0x446CF0:
    case 0x442AC0: break;
    default: return refused(*this, routine);
    }
    if (count < needed || (needed != 0 && words == nullptr)) return refused(*this, routine);
    // Initialise is exempt, since it may be given a block whose index has not been set yet. For
    // the others the index must be 0 to 31.
    if (routine != 0x442AC0 && block.u32(kSlotsLevel) >= kHintSets) return refused(*this, routine);

    const driving::PcUiNotifyServices note = notify();
    const driving::PcUiResourceTickServices4659f0 tick = ticks();
    // This table points at the two local tables above it, so it is good only until this call
    // returns.
    const driving::PcEmbeddedSlotsServices446cf0 s{this, &note, &tick, slot_configure, slot_finalize};
    const Bytes slots = block.sub(0, kSlotsSize);
    bool answer = true;
    const bool done = guarded(*this, [&] {
        switch (routine) {
        case 0x440EA0:
        case 0x446D90: {
            std::array<u32, 8> pairs;
            std::memcpy(pairs.data(), words, sizeof pairs);
            driving::embedded_slots_set_446d90(slots, pairs, globals, s);
            break;
        }
        case 0x446EA0:
            // A false answer here is not a refusal: the request then answers false with result 0,
            // and `error` keeps what it had.
            answer = driving::embedded_slots_select_446ea0(slots, words[0], globals, s);
            result = answer ? 1 : 0;
            break;
        case 0x446FC0: driving::embedded_slots_push_446fc0(slots, globals, s); break;
        case 0x447000:
            // Only the low byte of the shown word is passed on, so 0x100 arrives as 0, while any
            // nonzero second word means immediate.
            driving::embedded_slots_visible_447000(slots, static_cast<unsigned char>(words[0]), words[1] != 0, s);
            break;
        case 0x447090:
        case 0x4470F0: driving::embedded_slots_clear_447090(slots, globals, s); break;
        case 0x446CF0: driving::embedded_slots_tick_446cf0(slots, globals, s); break;
        case 0x442AC0: {
            driving::PcObjectInitServices init;
            init.user = this;
            init.construct_array = construct_elements;
            driving::object_block_init_442ac0(slots, 0, init);
            break;
        }
        }
        return true;
    });
    return done && answer;
}

bool FrontendUiResources::input_feedback(driving::Bytes o, std::uint32_t button_bit, std::int32_t argument) {
    using namespace VLR_UNITY_ID;
    if (!record_words::holds(o, kFeedbackOwnerSize)) return refused(*this, rt::kFeedbackOwner);
    // Hints that are not shown need no feedback, which counts as success. The larger size is
    // demanded only after this, so an owner of 540 bytes passes while its hints are hidden.
    if (o.u32(kOwnerPhase) != 2) return true;
    // The strict bound leaves room for the extra byte the view below takes in, so 2,985 bytes is
    // the least accepted. The size is tested first because the index is read from inside the
    // block.
    if (o.size <= kFeedbackSlotsEnd || o.u32(kSlotsAt + kSlotsLevel) >= kHintSets)
        return refused(*this, rt::kFeedbackSlots);
    const driving::PcUiNotifyServices note = notify();
    const driving::PcEmbeddedConfigServices446f30 s{this, &note, pressed_configure, pressed_commit, pressed_sound};
    // The hint configuration reads one byte past the block.
    const Bytes slots = o.sub(kSlotsAt, kSlotsSize + 1);
    return guarded(*this, [&] {
        // The argument is narrowed to a signed byte, so 255 arrives as -1 and 300 as 44.
        return driving::embedded_configure_446f30(slots, button_bit, static_cast<std::int8_t>(argument), s);
    });
}

bool frontend_ui_input_feedback(void* user, std::uint32_t button_bit, std::int32_t argument) {
    auto* feedback = static_cast<FrontendUiFeedback*>(user);
    // Without a service object there is nowhere to latch an address, so the answer is all that
    // tells of the failure.
    if (feedback == nullptr || feedback->ui == nullptr) return false;
    return feedback->ui->input_feedback(feedback->owner, button_bit, argument);
}

bool frontend_ui_reset(FrontendUiResources& ui, Bytes resource) {
    using namespace VLR_UNITY_ID;
    u32 result = 0;
    return ui.call(rt::kReset, resource, nullptr, 0, result);
}

// Taking the array by reference fixes its length at eleven when compiling, so a shorter one cannot
// be passed.
bool frontend_ui_configure_commit(FrontendUiResources& ui, Bytes resource, const u32 (&words)[11]) {
    using namespace VLR_UNITY_ID;
    u32 result = 0;
    return ui.call(rt::kConfigure, resource, words, 11, result) && ui.call(rt::kCommit, resource, nullptr, 0, result);
}

}  // namespace velora::platform
