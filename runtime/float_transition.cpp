/*
 * Moves a pair of floats, A and B, step by step between start and target values held in an
 * object's bytes, mirroring them in shared globals, and separately runs the entry list of a
 * frontend gate. A transition is initialised, configured, updated repeatedly and then latched,
 * which sends it back to 1.0. For the gate, the list is set up first; the control function then
 * moves the cursor and stores a result, with the class of the entry deciding what a confirmed
 * choice returns.
 */
#include "runtime/float_transition.h"

#include <stdexcept>

#include "bridge/x87.h"
#include "runtime/service_hole.h"

namespace velora::driving {

namespace {

constexpr std::size_t kTransitionBytes = 644;
constexpr std::size_t kMode = 609, kLatched = 610;
constexpr std::size_t kCurrentA = 612, kStartA = 616, kTargetA = 620;
constexpr std::size_t kCurrentB = 624, kStartB = 628, kTargetB = 632;
constexpr std::size_t kStep = 636, kSteps = 640;

// Each size is the end of its last field: kEntryCopy + 4 is 64 and kResult + 4 is 6072.
constexpr std::size_t kGateBytes = 64, kGateControlBytes = 6072;
constexpr std::size_t kKeyWord = 4, kProfileCount = 52, kCursor = 56, kEntryCopy = 60;
constexpr std::size_t kConfirmed = 6064, kResult = 6068;

// step / steps, both taken as floats first. A block of 0 steps gives an
// infinite or undefined quotient, which the IEEE division delivers just as
// the x87 does.
X87 progress(std::int32_t step, std::int32_t steps) {
    float const from = static_cast<float>(step);
    if (steps == 0) return X87(static_cast<double>(from) / 0.0);
    return X87(from) / X87(static_cast<float>(steps));
}

}  // namespace

std::uint8_t transition_global_get_active_4c50c0(PcFloatTransitionGlobals const& globals) { return globals.active; }
void transition_global_set_active_4c50d0(PcFloatTransitionGlobals& globals) { globals.active = 1; }
void transition_global_clear_active_4c5110(PcFloatTransitionGlobals& globals) { globals.active = 0; }
void transition_global_set_token_4c50e0(PcFloatTransitionGlobals& globals, unsigned token) { globals.token = token; }
void transition_global_set_primary_4c50f0(PcFloatTransitionGlobals& globals, float value) { globals.a = value; }
void transition_global_set_secondary_4c5100(PcFloatTransitionGlobals& globals, float value) { globals.b = value; }

void object_transition_init_440ef0(Bytes object, PcFloatTransitionGlobals& globals) {
    object.require(kTransitionBytes);
    // With current equal to target in both pairs, update returns at once, so a fresh object stays
    // idle until it is configured.
    for (std::size_t at : {kCurrentA, kStartA, kTargetA, kCurrentB, kStartB, kTargetB}) object.putf(at, 1.0f);
    object.data[kMode] = 0;
    object.data[kLatched] = 0;
    object.put32(kStep, 0);
    object.put32(kSteps, 0);
    globals.a = 1.0f;
    globals.b = 1.0f;
    globals.active = 0;
}

void object_transition_config_440f70(Bytes object, unsigned char mode, unsigned steps, unsigned,
                                     PcFloatTransitionGlobals& globals) {
    object.require(kTransitionBytes);
    object.putf(kCurrentA, 1.0f);
    object.putf(kStartA, 1.0f);
    object.putf(kTargetA, 3.0f);
    object.putf(kCurrentB, 1.0f);
    object.putf(kStartB, 1.0f);
    object.putf(kTargetB, 0.75f);
    object.put32(kSteps, steps);
    object.put32(kStep, 0);
    object.data[kMode] = mode;
    object.data[kLatched] = 0;
    // In mode 0 the globals show the end values at once although the object still holds 1.0; the
    // first update overwrites them with its own result.
    globals.a = mode == 0 ? 3.0f : 1.0f;
    globals.b = mode == 0 ? 0.75f : 1.0f;
}

void object_transition_update_441020(Bytes object, PcFloatTransitionGlobals& globals,
                                     PcFloatTransitionServices const& services) {
    object.require(kTransitionBytes);
    float const current_a = object.f32(kCurrentA), target_a = object.f32(kTargetA);
    float const current_b = object.f32(kCurrentB), target_b = object.f32(kTargetB);
    // Exact equality can serve as the end test because at step == steps the quotient is exactly 1
    // and the sum is the target itself.
    if (current_a == target_a && current_b == target_b) return;
    // The step is the game's 32-bit word: it wraps instead of overflowing.
    std::uint32_t const step = object.u32(kStep) + 1;
    // With 4 steps from the configured values, the first update has t = 0.25, which makes A 3 *
    // 0.25 + 1 * 0.75 = 1.5 and B 0.9375.
    X87 const t = progress(static_cast<std::int32_t>(step), object.i32(kSteps));
    X87 const rest = X87(1.0f) - t;
    float const a = (X87(target_a) * t + X87(object.f32(kStartA)) * rest).stored();
    float const b = (X87(target_b) * t + X87(object.f32(kStartB)) * rest).stored();
    object.putf(kCurrentA, a);
    object.putf(kCurrentB, b);
    object.put32(kStep, step);
    globals.a = a;
    globals.b = b;
    // Reaching 1.0 clears the flag. Above 1.0 the service is asked on each update until something
    // sets the flag, which this function does not do itself.
    if (a == 1.0f) {
        globals.active = 0;
    } else if (a > 1.0f && globals.active == 0) {
        if (services.activate == nullptr)
            service_hole("object_transition_update_441020", "services.activate");
        else
            services.activate(services.user);
    }
}

void object_transition_latch_441130(Bytes object) {
    object.require(kTransitionBytes);
    // A repeated latch is ignored while the return is under way; otherwise it would restart from
    // the current values.
    if (object.data[kLatched] != 0 && object.data[kMode] == 0) return;
    object.putf(kStartA, object.f32(kCurrentA));
    object.putf(kStartB, object.f32(kCurrentB));
    object.putf(kTargetA, 1.0f);
    object.putf(kTargetB, 1.0f);
    // The return takes as many updates as were made so far: after 3 of 10, A is 1.6 and needs 3 to
    // get back to 1.0. If none were made this stores 0, but current then already equals the target
    // and update returns before dividing.
    object.put32(kSteps, object.u32(kStep));
    object.put32(kStep, 0);
    object.data[kMode] = 0;
    object.data[kLatched] = 1;
}

// Sorts a cursor position into a class. With 3 profiles, entries 0 and 1 give 0, entries 2 to 4
// give 1, and entries 5, 6 and 7 give 2, 3 and 4. From 9 profiles on, no entry has class 2.
// Positions outside the list give 0.
std::uint32_t frontend_gate_choice_class_4def50(int count, int entry) {
    if (entry == 0) return 0;
    std::int64_t const c = count, e = entry;
    if (c <= 0) return e == 1 ? 2 : e == 2 ? 3 : 0;
    if (e >= 2 && e <= c + 1) return 1;
    if (c >= 9) return e == c + 2 ? 3 : e == c + 3 ? 4 : 0;
    if (e == c + 2) return 2;
    if (e == c + 3) return 3;
    if (e == c + 4) return 4;
    return 0;
}

void frontend_gate_list_initialize_4ded80(Bytes gate, unsigned count, PcFrontendGateList& list) {
    gate.require(kGateBytes);
    if (count > 8) throw std::out_of_range("frontend profile count");
    list.enabled.fill(0);
    // The last of count + 5 entries is position count + 4, which has class 4. With 8 profiles
    // there are 13 entries, and position 10, the one of class 2, is switched off below.
    list.count = count == 0 ? 4 : count + 5;
    for (std::uint32_t i = 0; i < list.count; ++i) list.enabled[i] = 1;
    if (count == 0) list.enabled[3] = 0;
    if (count == 8) list.enabled[10] = 0;
    gate.put32(kProfileCount, count);
    gate.put32(kCursor, 0);
    gate.put32(kEntryCopy, list.count);
}

bool frontend_gate_list_move_4ed250_4ed2a0(Bytes gate, PcFrontendGateList const& list, bool forward) {
    std::uint32_t const count = list.count;
    if (count < 1 || count > kGateEntries) return false;
    std::uint32_t const cursor = gate.u32(kCursor);  // unsigned: a negative cursor is past every entry
    if (cursor >= count) return false;
    if (gate.u32(kEntryCopy) != count) return false;
    std::uint32_t probe = cursor;
    // The last probe comes back to the cursor, so a lone enabled entry is found but reported as no
    // move. With no profiles, going forward from 2 skips the disabled 3 and lands on 0.
    for (std::uint32_t tries = 0; tries < count; ++tries) {
        probe = forward ? (probe + 1) % count : (probe == 0 ? count - 1 : probe - 1);
        if (list.enabled[probe] != 0) {
            gate.put32(kCursor, probe);
            return probe != cursor;
        }
    }
    return false;
}

std::uint32_t frontend_gate_control_4df120(Bytes gate, unsigned input, bool active, bool held, unsigned variant,
                                           PcFrontendGateList const* list) {
    gate.require(kGateControlBytes);
    if (!active) return 0;
    auto const entry_class = [&] { return frontend_gate_choice_class_4def50(gate.i32(kProfileCount), gate.i32(kCursor)); };
    // Once confirmed, input no longer counts: a stored result is returned on every active call,
    // and without one the cursor's class supplies it. The confirmed byte is only read here.
    if (gate.data[kConfirmed] != 0) {
        std::uint32_t const result = gate.u32(kResult);
        if (result != 0) return result;
        if (gate.i32(kCursor) == 0) return 0;
        switch (entry_class()) {
        case 1:
            gate.put32(kResult, 2);
            return 2;
        case 2:
        case 3:
            gate.put32(kKeyWord, 30);
            gate.put32(kResult, 4);
            return 4;
        case 4:
            gate.put32(kKeyWord, 29);
            gate.put32(kResult, 4);
            return 4;
        default:
            return 0;
        }
    }
    if (held) return 0;
    // Results stored from here on are not returned yet; the caller gets 0 until the confirmed byte
    // is set.
    if (input == 1) {
        if (variant == 0 || variant == 2) {
            gate.put32(kResult, 2);
        } else if (variant == 1) {
            gate.put32(kKeyWord, 6);
            gate.put32(kResult, 2);
        }
        return 0;
    }
    if (input == 2 || input == 4) {
        if (list != nullptr) frontend_gate_list_move_4ed250_4ed2a0(gate, *list, input == 4);
        return 0;
    }
    if (input != 0) return 0;
    std::uint32_t const cls = entry_class();
    // Entries of classes 1 to 4 store nothing now, because the confirmed branch above works out
    // their result from the cursor.
    if (cls >= 1 && cls <= 4) return 0;
    switch (variant) {
    case 0:
        gate.put32(kKeyWord, 1);
        gate.put32(kResult, 1);
        break;
    case 1:
        gate.put32(kKeyWord, 6);
        gate.put32(kResult, 2);
        break;
    case 2:
        gate.put32(kResult, 2);
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace velora::driving
