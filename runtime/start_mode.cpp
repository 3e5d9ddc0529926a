// The race start (game mode 13). The enter (0x49DB20) readies a new start
// sequence; the control (0x49DD40) is a step machine that calls the game's
// start routines one after another through the host's start-call service
// and finally requests the race (16) or mode 29; the leave (0x499D80) ends
// the sequence. A call that fails ends the pass and leaves the step where
// it is, so the next tick tries the step again from its beginning.
#include "runtime/start_mode.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge/pc_matrix_stack.h"
#include "runtime/course_loading.h"
#include "runtime/event_control.h"
#include "runtime/exe_view.h"
#include "runtime/mode_control.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner.h"
#include "runtime/service_hole.h"
#include "runtime/start_owned_call.h"

namespace velora::platform {
namespace {

// Step 0's course and step 2's loading picture (bank 0x2F), by preset.
constexpr std::array<u32, 4> kPresetCourse{0, 1, 5, 6};
constexpr std::array<u32, 4> kPresetPicture{0x2F0002, 0x2F0003, 0x2F0000, 0x2F0001};

// Step 60's race-start voice by the game's index 0 to 29.
constexpr std::array<u32, 30> kVoiceValue{11, 12, 14, 11, 13, 14, 13, 12, 11, 11, 11, 12, 11, 11, 11,
                                          11, 12, 14, 11, 13, 14, 13, 12, 11, 11, 11, 12, 11, 11, 11};

// Step 64's calls by index 1 to 7: (routine, argument count, argument).
struct IndexedCall {
    // Sent with exactly `count` arguments; where that is 0, `argument` is a filler that the count
    // tells the service to ignore.
    u32 routine;
    std::size_t count;
    u32 argument;
};
// Entry 0 is a placeholder, so that `step64_index` can index the table directly: index 0 stands
// for the separate 0x45A920 check in `step64`, and the table is read from 1 to 7.
constexpr std::array<IndexedCall, 8> kStep64Calls{{{0, 0, 0},
                                                   {0x4999F0, 0, 0},
                                                   {0x428600, 0, 0},
                                                   {0x42DFB0, 1, 0x15},
                                                   {0x42DFB0, 1, 0x2F},
                                                   {0x4299C0, 1, 0x2F},
                                                   {0x42DFB0, 1, 0x49},
                                                   {0x4299C0, 1, 0x49}}};

constexpr u32 kNetworkWord = 0x8369C0;
constexpr u32 kLoaderAssetKind = 2;

// `count` is the caller's own tally, `event_count` for the enter and step 2 or
// `step60_event_count` for step 60. It counts the set-ups asked for, whatever the event code makes
// of them.
void setup_event(NativeRuntimeContext& c, u32 slot, u32 routine, u32& count) {
    driving::event_setup_440110(c.events, slot, routine, c.event_descriptors, c.routine_descriptors);
    ++count;
}

// One control pass: the start calls share one result word, cleared when
// the pass begins. `call` answers false when the pass must end: the call
// failed (its routine is then kept as the last failing routine) or the
// service is missing.
class Pass {
public:
    Pass(NativeRuntimeContext& c, const NativeModeServices& services) : c_(c), s_(c.start), services_(services) {}

    void run();

private:
    bool call(u32 routine) { return call(routine, nullptr, 0); }
    bool call(u32 routine, std::initializer_list<u32> args) { return call(routine, args.begin(), args.size()); }
    // The other two overloads end up here, so this is the one place where a failed start call is
    // counted and its routine noted. A true answer says only that the call was carried out; what
    // the routine itself answered is in `result_`, which the steps test separately.
    bool call(u32 routine, const u32* args, std::size_t count) {
        bool ok = false;
        if (services_.start_call != nullptr) {
            ok = services_.start_call(services_.user, routine, args, count, result_);
        } else {
            // A failing step is tried again on each tick, but the hole log prints a pair only
            // once, so a missing service does not flood standard error.
            driving::service_hole("native_start_mode_control", "services.start_call");
        }
        if (!ok) {
            s_.failing_routine = routine;
            ++s_.fail_count;
        }
        return ok;
    }
    // Asks whether a routine could be called now, without calling it. An unset service counts as
    // not ready; the caller decides whether that ends the pass and counts as a failure.
    bool ready(u32 routine) {
        if (services_.start_ready != nullptr) return services_.start_ready(services_.user, routine);
        driving::service_hole("native_start_mode_control", "services.start_ready");
        return false;
    }
    // A stop ends the pass without naming a routine.
    void stop() { ++s_.fail_count; }

    // Where a step answers a bool, true means that its work is done. `run` uses the answer of
    // steps 0, 2, 59 and 64 to go on into the next step; it ignores those of steps 5 and 60, after
    // which the pass ends either way.
    bool step0();
    bool step2();
    void step3();
    bool step5();
    bool step59();
    bool step60();
    bool step64();
    void step65();

    NativeRuntimeContext& c_;
    NativeStartModeState& s_;
    const NativeModeServices& services_;
    // It is not cleared between calls, so each answer must be tested or copied before the next
    // call replaces it.
    u32 result_ = 0;
};

// Steps that do not end the pass run on into the next one.
void Pass::run() {
    // Steps 3, 5, 60 and 65 end the pass even when they succeed. A start in which nothing fails
    // therefore takes at least four ticks: steps 0 to 3, then 4 and 5, then 59 and 60, then 64 and
    // 65.
    switch (s_.step) {
        case 0:
            if (!step0()) return;
            [[fallthrough]];
        case 1:
            // 47 is 0x2F, the bank that the preset pictures are in. The step moves to 2 at once,
            // so later tries of step 2 do not come back here and the id is chosen once per
            // sequence.
            s_.loader_asset_id = s_.network != 0 ? 73 : 47;
            ++s_.loader_id_count;
            s_.step = 2;
            [[fallthrough]];
        case 2:
            if (!step2()) return;
            [[fallthrough]];
        case 3: step3(); return;
        case 4:
            if (!call(0x427DB0)) return;
            // Stored before step 5 runs, so that a failure there does not repeat the 0x427DB0
            // call.
            s_.step = 5;
            [[fallthrough]];
        case 5: step5(); return;
        case 59:
            if (!step59()) return;
            [[fallthrough]];
        case 60: step60(); return;
        case 64:
            if (!step64()) return;
            [[fallthrough]];
        case 65: step65(); return;
        default: return;
    }
}

bool Pass::step0() {
    // Kinds 3 and above load no course here and go straight to step 1.
    if (c_.game_mode.kind < 3) {
        // Both preset tables have four entries, so a larger preset must not reach the lookup
        // below. The step stays at 0 and the check is made again on the next tick.
        if (s_.preset > 3) {
            stop();
            return false;
        }
        ++s_.course_loads;
        // Success is read from the loader's own counter: if `loaded_courses` has not moved, the
        // load failed. `course_loads` counts the tries and `courses_loaded` the successes, so two
        // failures and then a success give 3 and 1.
        const u32 before = c_.game_mode.loading.loaded_courses;
        native_game_load_course(c_.game_mode, kPresetCourse[s_.preset], 1);
        if (c_.game_mode.loading.loaded_courses == before) {
            stop();
            return false;
        }
        ++s_.courses_loaded;
    }
    s_.step = 1;
    return true;
}

bool Pass::step2() {
    const LoaderAssetRecord* asset = runtime_asset(c_.frontend, s_.loader_asset_id, kLoaderAssetKind);
    if (asset == nullptr || asset->bytes.empty()) {
        stop();
        return false;
    }
    // This step may run on many ticks while it waits for the two routines below, and the latch
    // keeps the size seen first.
    if (s_.size_latched == 0) {
        s_.loader_bytes = static_cast<u32>(asset->bytes.size());
        s_.size_latched = 1;
    }
    // This is the last check that can hold the step. Everything with a lasting effect comes after
    // it, so that waiting ticks do not clear the race-end word or set up event 389 again and
    // again.
    if (!ready(0x42DF90) || !ready(0x4299A0)) {
        stop();
        return false;
    }
    const NativeModuleEntries& e = native_module_entries();
    if (native_module_entry(e.race_end_clear_start_word, "native_race_end_clear_start_word"))
        e.race_end_clear_start_word(c_);
    setup_event(c_, 389, 15, s_.event_count);
    const u32 kind = c_.game_mode.kind;
    // With `start_flag` at 0 this leaves kinds 0, 1, 2, 6, 7, 8 and 9 with a loading picture.
    if (s_.start_flag == 0 && kind < 10 && kind != 3 && kind != 4 && kind != 5) {
        if (s_.preset <= 3) {
            const u32 picture = kPresetPicture[s_.preset];
            FrontendSprites& sprites = c_.frontend.sprites;
            FrontendSpriteTiming timing;  // 640 x 480
            // The high half of the picture number is its bank: 0x2F0002 >> 16 gives 0x2F, which
            // the bind entry is asked for when the first lookup fails. A picture that cannot be
            // shown is reported but does not hold up the start.
            bool shown = sprites.bank_scene(picture, timing);
            if (!shown && native_module_entry(e.sprani_bind_bank, "native_sprani_bind_bank"))
                shown = e.sprani_bind_bank(c_, picture >> 16, nullptr);
            if (shown) {
                sprites.create(picture, 2, 0, 0, 119, true, guest_word(c_.frontend.g_95b214));
            } else {
                driving::service_hole("START 499CC0", "the loading bank 0x2F (428460 picture)");
            }
        } else {
            // Kinds 0 to 2 were already stopped by such a preset in step 0, so it is kinds 6 to 9
            // that can come here.
            driving::service_hole("START 499CC0", "preset above 3 (the PC pushes an undefined token)");
        }
    }
    s_.step = 3;
    return true;
}

void Pass::step3() {
    if (!call(0x456D60)) return;
    const u32 r = result_;
    if (r >= 2 || c_.game_mode.kind == 4) {
        const u32 before = s_.waits++;
        if (before == 120) return;
    }
    if (!call(0x55A930)) return;
    // The step moves on before the calls below. If one of them fails, the next tick begins at step
    // 4, and `step3_flag` stays 0.
    s_.step = 4;
    if (result_ != 0) {
        if (!call(0x46C2C0, {0})) return;
        if (!call(0x448AD0, {0x1EE, 7})) return;
        s_.step3_flag = 1;
    }
}

bool Pass::step5() {
    // `step` changes only at the end of this function, so a failure anywhere in it makes the next
    // tick repeat all these calls, including those that had succeeded.
    if (!call(0x55A930)) return false;
    if (result_ != 0) {
        if (!call(0x448960, {0x1EE})) return false;
        if (result_ == 0) {
            stop();
            return false;
        }
    }
    // 0x55A930 is asked again before each routine because the routine's answer overwrites the
    // shared result. Zero from 0x55A930 skips the routine; zero from the routine itself ends the
    // pass.
    for (const u32 routine : {0x46C2F0u, 0x46C240u, 0x46C4D0u}) {
        if (!call(0x55A930)) return false;
        if (result_ != 0) {
            if (!call(routine)) return false;
            if (result_ == 0) {
                stop();
                return false;
            }
        }
    }
    if (!call(0x49BA80)) return false;
    if (result_ == 0) {
        stop();
        return false;
    }
    // Step 60 sets slot 383 up again, with routine 23.
    driving::event_close_4401d0(c_.events, 383);
    if (c_.game_mode.kind == 5) {
        if (!call(0x46C380)) return false;
        // The sense is the reverse of the checks above: here a non-zero answer ends the pass.
        if (result_ != 0) {
            stop();
            return false;
        }
        if (!call(0x4F03A0, {0})) return false;
    }
    if (s_.network != 0) {
        if (!call(0x459210) || !call(0x4F5360)) return false;
    }
    s_.step = 59;
    return true;
}

bool Pass::step59() {
    // In a network game one non-zero answer from the two routines is enough. 0x4F53A0 is asked
    // only when 0x4F53B0 answers zero, and the pass ends when both do.
    if (s_.network != 0) {
        if (!call(0x4F53B0)) return false;
        if (result_ == 0) {
            if (!call(0x4F53A0)) return false;
            if (result_ == 0) {
                stop();
                return false;
            }
        }
    }
    if (!call(0x4557F0)) return false;
    if (result_ == 0) {
        stop();
        return false;
    }
    if (s_.network != 0 && !call(0x4F5150)) return false;
    s_.step = 60;
    return true;
}

bool Pass::step60() {
    const u32 kind = c_.game_mode.kind;
    // `sub_step` records how far this step has come, so a failed call resumes at its own stage. In
    // stages 0 and 1 the event set-ups follow the last call that can fail, and so are made once
    // per sequence.
    switch (s_.sub_step) {
        case 0: {
            if (!call(0x440380)) return false;
            // Kinds 7 and 0 have a fixed routine. The others ask 0x4962A0 first and call 0x440880
            // only when the answer is non-zero.
            if (kind == 7) {
                if (!call(0x440880)) return false;
            } else if (kind == 0) {
                if (!call(0x440870)) return false;
            } else {
                if (!call(0x4962A0)) return false;
                if (result_ != 0 && !call(0x440880)) return false;
            }
            if (!call(0x4F0D10, {0}) || !call(0x4F0D10, {1})) return false;
            // Each pair is an event slot and the routine to run in it; this stage adds 9 to
            // `step60_event_count`.
            static constexpr std::array<std::array<u32, 2>, 9> kEvents{
                {{359, 50}, {385, 13}, {390, 67}, {391, 20}, {397, 27}, {388, 14}, {383, 23}, {387, 52}, {362, 55}}};
            for (const auto& [slot, routine] : kEvents) setup_event(c_, slot, routine, s_.step60_event_count);
            s_.sub_step = 1;
        }
            [[fallthrough]];
        case 1: {
            if (!call(0x4962D0)) return false;
            bool wanted = result_ != 0;
            if (!wanted) {
                // The first of these that answers non-zero ends the chain.
                if (!call(0x4999A0, {kind})) return false;
                // The tests reuse the shared result: if 0x4957F0 answers 1, that 1 stays in place
                // and the two later calls are skipped.
                if (result_ == 0 && !call(0x4957F0)) return false;
                if (result_ == 0 && !call(0x48B310)) return false;
                if (result_ == 0 && !call(0x495490)) return false;
                // Slot 363 is set up when 0x4962D0 answers non-zero, or when it and all four
                // routines of the chain answer zero.
                wanted = result_ == 0;
            }
            if (!call(0x55A930)) return false;
            const u32 q = result_;
            if (wanted) setup_event(c_, 363, 57, s_.step60_event_count);
            if (kind == 3 || kind == 4) setup_event(c_, 394, 60, s_.step60_event_count);
            setup_event(c_, 364, 59, s_.step60_event_count);
            if (q != 0) setup_event(c_, 400, 31, s_.step60_event_count);
            s_.sub_step = 2;
        }
            [[fallthrough]];
        case 2:
            if (!call(0x4518A0)) return false;
            s_.sub_step = 3;
            [[fallthrough]];
        case 3: {
            if (!call(0x456D60)) return false;
            // 10 is kept when 0x456D60 answers 2 or more; otherwise the low byte of 0x48B140's
            // answer picks from the table. An answer of 1 gives 12, and since that is 12 or 13,
            // 0x44C2D0 is asked: 0 or 15 keeps the 12, while 3, say, turns it into 11.
            u32 value = 10;
            if (result_ < 2) {
                if (!call(0x48B140)) return false;
                const u32 v = result_ & 0xFF;
                // The table has 30 entries, so a larger index ends the pass before the lookup.
                if (v > 29) {
                    stop();
                    return false;
                }
                value = kVoiceValue[v];
                if (value == 12 || value == 13) {
                    if (!call(0x44C2D0)) return false;
                    if (result_ != 0 && result_ != 15) value = 11;
                }
            }
            if (!call(0x4871A0, {value})) return false;
            s_.voice_value = value;
            // `sub_step` stays at 3; the next enter sets it back to 0.
            s_.step = 64;
            return true;
        }
        default: return false;
    }
}

// True when the machine goes on into step 65 in this pass.
bool Pass::step64() {
    // Index 0 is a gate: 0x45A920 must answer non-zero before the table's calls begin, and once
    // passed it is not asked again in this sequence.
    if (s_.step64_index == 0) {
        if (!call(0x45A920)) return false;
        if (result_ == 0) {
            stop();
            return false;
        }
        s_.step64_index = 1;
    }
    if (s_.step64_index > 8) return false;
    while (s_.step64_index < 8) {
        const IndexedCall& next = kStep64Calls[s_.step64_index];
        // The index moves only after a call has succeeded. If the call at index 4 fails, the next
        // tick starts with that one and does not repeat 1 to 3. The answers are not tested here,
        // only whether the calls were carried out.
        if (!call(next.routine, &next.argument, next.count)) return false;
        ++s_.step64_index;
    }
    s_.step = 65;
    return true;
}

void Pass::step65() {
    // Once the race has been requested, later ticks do nothing here until an enter clears the
    // count.
    if (s_.finish_count != 0) return;
    const u32 kind = c_.game_mode.kind;
    if (!call(0x43FA90)) return;
    // The answers are copied because the following calls overwrite the shared result. They are
    // acted on only after the last call has succeeded, so a failure leaves the countdown and the
    // requested mode as they were.
    const u32 a = result_;
    if (a != 0 && (kind == 3 || kind == 4) && !call(0x4EDCE0, {1})) return;
    if (!call(0x43F9C0)) return;
    const u32 b = result_;
    if (!call(0x44FCE0, {0})) return;
    if (!call(0x43F980)) return;
    const u32 m = result_;
    std::int16_t& countdown = c_.race_mode.countdown;
    // A zero here means that the race is not ready yet. It counts as a failure but does not
    // return, so the countdown and the mode 29 request below are still handled.
    if (a == 0) {
        ++s_.fail_count;
    } else {
        native_runtime_request_mode(c_, 16);
        countdown = 180;
        ++s_.finish_count;
    }
    // While the race is not ready, the 360 set by the enter falls to 359, 358 and so on, by one
    // for each pass in which 0x43F9C0 answers zero. On the pass that requests the race, the same
    // zero leaves 179 instead of 180.
    if (b == 0) countdown = static_cast<std::int16_t>(countdown - 1);
    // Made last, so when both modes are requested in one pass, 29 is requested after 16.
    if (m != 0) native_runtime_request_mode(c_, 29);
}

// Enter steps 1 to 3: a new sequence.
void reset_sequence(NativeRuntimeContext& c) {
    // `preset` and `start_flag` are inputs to the sequence and are left alone here, as are the
    // counts of enters, controls and leaves, which run on from one sequence to the next.
    NativeStartModeState& s = c.start;
    s.active = 1;
    s.step = 0;
    s.sub_step = 0;
    s.loader_asset_id = 0;
    s.loader_bytes = 0;
    s.loader_id_count = 0;
    s.size_latched = 0;
    s.fail_count = 0;
    s.failing_routine = 0;
    s.event_count = 0;
    s.step60_event_count = 0;
    s.voice_value = 0;
    s.step64_index = 0;
    s.finish_count = 0;
    s.course_loads = 0;
    s.courses_loaded = 0;
    s.step3_flag = 0;
    s.waits = 0;
    s.kind5_flag = 0;
    s.timer = 0;
    s.start_word = 0;
    s.before_owner = 0;
    const NativeModuleEntries& e = native_module_entries();
    // Without the network entry the start runs as a local one. The word is read once and kept as 0
    // or 1, so all steps of a sequence agree on it.
    const u32 network = native_module_entry(e.network_u32, "native_network_u32") ? e.network_u32(kNetworkWord) : 0;
    s.network = network != 0 ? 1 : 0;
    s.stage_word = 5;
    s.block.fill(0);
    s.owner = 0xFFFFFFFF;
    native_scene_owner_enter_reset(c);
    native_start_owned_enter_reset(c);
    NativeSceneEnvironment& env = c.scene_world.environment;
    env.runtime.reset();
    env.lanes = {};
    env.admitted = 0;
    env.bytes = 0;
    env.error.clear();
    env.words = {};
    env.phase = 0;
    s.scene.clear();
    s.scene_words.clear();
}

void set_traffic_count(NativeRuntimeContext& c, const NativeStartSwitches& switches) {
    if (switches.old_traffic) return;
    NativeMissionState& m = c.mission;
    const u32 old_count = guest_word(m.g_680ad4);
    // The race flag is tested before the kind, so it gives 8 even for kind 4. The count and its
    // complement add up to 24: 8 and 16, 6 and 18, or 4 and 20.
    const u32 count = guest_word(c.race.g_80fb14) != 0 ? 8 : c.game_mode.kind == 4 ? 6 : 4;
    set_guest_word(m.g_680ad4, count);
    m.traffic_complement = 24 - count;
    if (switches.trace) std::fprintf(stderr, "[680ad4] START %u -> %u\n", old_count, count);
}

}  // namespace

const NativeStartSwitches& native_start_switches() {
    // Read on the first call and kept for the life of the process. Only the presence of a variable
    // counts, so setting one to 0 still turns its switch on.
    static const NativeStartSwitches switches{std::getenv("VLR_680AD4_OLD") != nullptr,
                                              std::getenv("VLR_680AD4_TRACE") != nullptr};
    return switches;
}

bool native_start_mode_enter(NativeRuntimeContext& context) {
    return native_start_mode_enter(context, native_start_switches());
}

// 0x49DB20
bool native_start_mode_enter(NativeRuntimeContext& context, const NativeStartSwitches& switches) {
    NativeRuntimeContext& c = context;
    NativeStartModeState& s = c.start;
    const NativeModuleEntries& e = native_module_entries();
    // Must come before the event set-ups below, because it clears their count. It also sets
    // `active`, which the two failure exits take back.
    reset_sequence(c);
    set_traffic_count(c, switches);

    if (native_module_entry(e.record_queue_reset_4ad190, "native_record_queue_reset_4ad190"))
        e.record_queue_reset_4ad190(c);
    if (native_module_entry(e.ghost_queue_reset_4acfb0, "native_ghost_queue_reset_4acfb0"))
        e.ghost_queue_reset_4acfb0(c);
    s.record_word = 0;
    s.ghost_word = 0;
    s.offset_pair[0] = 0xFFFFFFB9;
    s.offset_pair[1] = 0x38;
    set_guest_word(s.g_67f614, 0xFFFFFFFF);
    s.mark_word = 0xFFFFFFFF;

    // A missing vehicle reset leaves nothing queued to refuse.
    u32 failing = 0;
    if (native_module_entry(e.vehicle_creation_reset_49fa60, "vehicle_creation_reset_49fa60") &&
        !e.vehicle_creation_reset_49fa60(c, failing)) {
        // With `active` at 0 the control does nothing, so a refused enter starts no sequence. This
        // exit comes before `enter_count` is raised; the later one, for kind 5, comes after.
        s.failing_routine = failing;
        s.active = 0;
        return false;
    }

    ++s.enter_count;
    setup_event(c, 1, 28, s.event_count);
    const u32 kind = c.game_mode.kind;
    s.timer = kind == 3 || kind == 4 ? 180 : 120;
    // Kinds 0 to 3 and 5 set up no event of their own.
    switch (kind) {
        case 4:
        case 6: setup_event(c, 401, 32, s.event_count); break;
        case 7: setup_event(c, 403, 34, s.event_count); break;
        case 8: setup_event(c, 404, 35, s.event_count); break;
        case 9:
            c.scene_world.start_words.mission_byte = 0;
            setup_event(c, 402, 33, s.event_count);
            break;
        default: break;
    }

    if (s.start_flag != 0) {
        s.kind5_flag = kind == 5 ? 1 : 0;
        if (kind == 5) {
            // A fresh stack of 16 levels, the identity first.
            std::array<u8, 1024> arena{};
            const float one = 1.0f;
            // The ones go to byte offsets 0, 20, 40 and 60, the diagonal of a 4 x 4 matrix of
            // floats. One level takes 64 bytes, so 16 levels fill the 1024.
            for (std::size_t i = 0; i < 4; ++i) std::memcpy(arena.data() + 4 * (5 * i), &one, 4);
            driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
            const u32 argument = 0xFFFFFFFF;
            u32 result = 0;
            // Unlike the vehicle reset above, a missing entry counts as a failure here and the
            // enter is refused.
            const bool ok = native_module_entry(e.race_requests_call, "native_race_requests_call") &&
                            e.race_requests_call(c, stack, 0x46C2D0, &argument, 1, result);
            if (!ok) {
                s.failing_routine = 0x46C2D0;
                s.active = 0;
                return false;
            }
        }
    }

    c.race_mode.countdown = 360;
    std::memcpy(c.game_mode.course.first_copy, c.game_mode.course.second_copy, sizeof c.game_mode.course.first_copy);
    if (native_module_entry(e.race_end_set_start, "native_race_end_set_start"))
        e.race_end_set_start(c, c.race.car_world.car_block_7de418[0]);
    if (native_module_entry(e.race_time_table_44c020, "race_time_table_44c020")) e.race_time_table_44c020(c, s.preset);
    return true;
}

// 0x49DD40
void native_start_mode_control(NativeRuntimeContext& context, const NativeModeServices& services) {
    NativeStartModeState& s = context.start;
    // Ticks outside a sequence are not counted in `control_count`.
    if (s.active != 1) return;
    ++s.control_count;
    if (s.step > 65) return;
    Pass(context, services).run();
}

// 0x499D80
void native_start_mode_leave(NativeRuntimeContext& context) {
    // Only `active` is cleared. The step, the failure count and the last failing routine can still
    // be read until the next enter resets them.
    ++context.start.leave_count;
    context.start.active = 0;
}

}  // namespace velora::platform
