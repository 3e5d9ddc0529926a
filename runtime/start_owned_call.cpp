// The start-owned calls: the small game routines that the start sequence and
// the car select's menu call directly, answered by x86 address from the
// context's words; the START loading readiness; and one step of the scene
// owner (0x49BA80). The neighbours (vehicles, ghosts, race area, traffic,
// network, race core) are reached only through the module entries; one
// that nobody registered is reported once and answers its neutral value.
#include "runtime/start_owned_call.h"

#include <array>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "install/retail_asset_store.h"
#include "runtime/course_loading.h"
#include "runtime/event_control.h"
#include "runtime/exe_view.h"
#include "runtime/frontend_loader.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/scene_owner.h"
#include "runtime/scene_owner_tables.h"

namespace velora::platform {
namespace {

using driving::Bytes;

// The START loading asset is a kind-2 loader asset.
constexpr u32 kStartLoadingKind = 2;
// Its readiness: the frontend's shared loader has run to its last step and
// all three shared parts are in.
constexpr u32 kSharedLoaderDone = 6;
constexpr u32 kSharedParts = 3;

// The network play's session word: non-zero while a session exists.
constexpr u32 kNetworkSession = 0x7D68AC;

// The vehicle creation counts only this event in a LAN race.
constexpr u32 kLanCountedEvent = 8;

// The loading animation's sprites are of this scene.
constexpr u32 kLoadingAnimationToken = 0x480000;

// The game settings word of the frontend owner object: its bits 8 to 10
// (the chosen menu category) pick the voice set of race variant 5.
constexpr std::size_t kSettingsWord = 524;

// The matrix stack a traffic routine gets: 16 levels of 64 bytes.
constexpr std::size_t kMatrixLevels = 16;
// 16 levels of 64 bytes make an arena of 1024 bytes, which race_request below holds as a local.
constexpr std::size_t kMatrixBytes = 64;

// The argument rules of the table: none, exactly one (never read through a
// null pointer), exactly two.
bool no_args(std::size_t count) { return count == 0; }
bool one_arg(const u32* args, std::size_t count) { return count == 1 && args != nullptr; }
bool two_args(const u32* args, std::size_t count) { return count == 2 && args != nullptr; }

// Returns true in every case, so it can close an && chain: the result is then written only when
// the part before it succeeded, and a declined call leaves the caller's value alone.
bool answer(u32& result, u32 value) {
    result = value;
    return true;
}

// The count is byte 0 of the car block. The vehicle creation picks its form by it, and 0x456D60
// answers it unchanged.
u8 network_player_count(const NativeRuntimeContext& c) { return c.race.car_world.car_block_7de418[0]; }

// The four frontend loader flags the 0x448980 readiness ORs together.
u32 loader_flags(const NativeRuntimeContext& c) {
    // The OR is zero only when all four flags are clear, so a single pending part is enough to
    // make the loader count as occupied.
    const NativeFrontendLoaderState& l = c.frontend.loader;
    return u32{l.busy} | u32{l.parts_pending} | u32{l.morph_waiting} | l.more_to_load;
}

// 0x427DB0
u32 voice_set_427db0(NativeRuntimeContext& c) {
    // The whole word goes to the sound module; bits 8 to 10 are not cut out here.
    const u32 settings = Bytes::load32(c.frontend.object_arena.data() + kSettingsWord);
    c.sound.voice_set_427db0(0, c.start.start_flag != 0, c.frontend.event.race_variant, settings);
    // The index is read back from the sound state after the call and copied, so the start-owned
    // words show the same set that this call answers.
    c.start.owned.voice_set = c.sound.voice_set;
    return c.sound.voice_set;
}

// 0x43FA90: the countdown, held while the 0x43F9C0 byte is set.
u32 countdown_43fa90(NativeRuntimeContext& c) {
    // A reference, so the decrement lands in the race mode's own word. It is signed, which lets
    // the test below also catch values under zero.
    std::int16_t& countdown = c.race_mode.countdown;
    // The decrement comes before the test: from 2 the call leaves 1 and answers 0, from 1 it
    // leaves 0 and answers 1. While held, the value stays put but is still tested, so a countdown
    // held at 0 goes on answering 1. Nothing stops it at zero; a further call takes it to -1.
    if (c.start.owned.hold_43f9c0 == 0) countdown = static_cast<std::int16_t>(countdown - 1);
    return countdown < 1 ? 1 : 0;
}

// The event opens of 0x440380's vehicle creation; the LAN form counts only
// event 8.
bool open_event(NativeRuntimeContext* c, u32 event_id, u32 argument) {
    // The creation modules get the two wrappers below as plain function pointers and hand the
    // context back as a pointer, so a null one is refused before the event state is touched.
    if (c == nullptr) return false;
    driving::event_setup_440110(c->events, event_id, argument, c->event_descriptors, c->routine_descriptors);
    return true;
}
// Every event id is opened and answered true alike; the id only decides whether opens_440380
// moves. Opening events 8, 3 and 8 adds 2 to the counter.
bool open_lan_event(NativeRuntimeContext* c, u32 event_id, u32 argument) {
    if (!open_event(c, event_id, argument)) return false;
    if (event_id == kLanCountedEvent) ++c->start.owned.opens_440380;
    return true;
}
// Unlike the LAN form, this one counts each event it opens, whatever the id.
bool open_offline_event(NativeRuntimeContext* c, u32 event_id, u32 argument) {
    if (!open_event(c, event_id, argument)) return false;
    ++c->start.owned.opens_440380;
    return true;
}

// 0x440380
bool vehicle_creation_440380(NativeRuntimeContext& c) {
    NativeModuleEntries& e = native_module_entries();
    const u8 players = network_player_count(c);
    const u32 variant = c.frontend.event.race_variant;
    const NativeSceneStartWords& w = c.scene_world.start_words;
    bool created = false;
    // Variant 4 takes the network form even with a single player or none; every other variant
    // needs at least two players for it.
    if (players > 1 || variant == 4) {
        if (!native_module_entry(e.vehicle_creation_network_440380, "vehicle_creation_network_440380")) return false;
        const auto& block = c.race.car_world.car_block_7de418;
        // The module gets the whole car block with its size, not just the player count taken from
        // its first byte, and opens its events through the LAN wrapper.
        created = e.vehicle_creation_network_440380(c, players, w.local_slot, variant, block.data(), block.size(),
                                                    open_lan_event);
    } else {
        if (!native_module_entry(e.vehicle_creation_offline_440380, "vehicle_creation_offline_440380")) return false;
        // The car and the first option byte are those last stored through 0x48B130 and 0x48B150,
        // so the menu's choices must be in place before 0x440380 is called.
        created = e.vehicle_creation_offline_440380(c, w.selected_car, c.start.owned.options[0], w.local_slot,
                                                    open_offline_event);
    }
    // The caller has already raised calls_440380, so the difference between the two counters is
    // the number of refused creations: 3 calls with 2 successes mean one refusal.
    if (created) ++c.start.owned.successes_440380;
    return created;
}

// 0x440870 and 0x440880: on a refusal the ghost runtime's fault text goes
// into the fault text, when that is still empty.
bool ghost_open(NativeRuntimeContext& c, bool (*open)(NativeRuntimeContext&), const char* name) {
    // The entry check stands first because `open` may be unregistered; it must not be called
    // before the check has passed. `name` only serves the report.
    if (native_module_entry(open, name) && open(c)) return true;
    NativeModuleEntries& e = native_module_entries();
    // An earlier fault text is kept, so the first cause stays visible when later opens fail as
    // well. The address the ghost module fills in is not kept.
    if (c.start.fault_text.empty() && native_module_entry(e.ghost_fault, "ghost_fault")) {
        std::string text;
        u32 address = 0;
        e.ghost_fault(c, text, address);
        c.start.fault_text = text;
    }
    return false;
}

// 0x448960
u32 resource_loaded_448960(NativeRuntimeContext& c, u32 id) {
    NativeModuleEntries& e = native_module_entries();
    // Without the race area module a resource counts as not loaded: the routine is still answered,
    // with 0.
    if (!native_module_entry(e.race_area_resource_loaded, "race_area_resource_loaded")) return 0;
    return e.race_area_resource_loaded(c, id) ? 1 : 0;
}

// 0x448AD0: the resource's installation file, compressed; found, the race
// area takes it as loaded.
bool resource_admit_448ad0(NativeRuntimeContext& c, u32 id) {
    const std::string path = resource_path_633558(id);
    RetailAssetStore* store = scene_retail_store(c);
    // No store and an id without a path are both refused here, before any file is looked up.
    if (store == nullptr || path.empty()) return false;
    // Only the presence of the file matters at this point: the returned pointer is compared with
    // null and then dropped.
    if (retail_asset_guest_path(*store, path, true, nullptr) == nullptr) return false;
    NativeModuleEntries& e = native_module_entries();
    // The file alone decides the answer. When the race area entry is not registered, the resource
    // is still reported as found, but nothing is marked as loaded.
    if (native_module_entry(e.race_area_resource_admit, "race_area_resource_admit")) e.race_area_resource_admit(c, id);
    return true;
}

// 0x459210, 0x4F5150, 0x4F5360, 0x4F53A0, 0x4F53B0: only with a network
// session.
bool network_routine(NativeRuntimeContext& c, u32 x86, u32& result) {
    NativeModuleEntries& e = native_module_entries();
    // A missing network_u32 entry is treated like a session word of 0: the routine is declined and
    // the caller takes its usual road.
    if (!native_module_entry(e.network_u32, "network_u32") || e.network_u32(kNetworkSession) == 0) return false;
    if (!native_module_entry(e.network_invoke, "network_invoke")) return false;
    // These routines take no arguments, and the module writes the result itself, so its own true
    // or false decides whether the call counts as answered.
    return e.network_invoke(c, x86, nullptr, 0, result);
}

// 0x46C240, 0x46C2C0, 0x46C4D0: a traffic routine over a fresh matrix stack
// whose first matrix is the identity.
bool race_request(NativeRuntimeContext& c, u32 x86, const u32* args, std::size_t count, u32& result) {
    NativeModuleEntries& e = native_module_entries();
    if (!native_module_entry(e.race_requests_call, "race_requests_call")) return false;
    // The arena is zeroed for each call and lives only until this function returns, so the traffic
    // routine must not hold on to the stack or a pointer into it.
    std::array<u8, kMatrixLevels * kMatrixBytes> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, static_cast<std::int32_t>(kMatrixLevels)};
    driving::pc_matrix_identity(stack);
    // With a count of 0 a null pointer is passed whatever the caller supplied, so the module never
    // sees an argument pointer without arguments behind it.
    return e.race_requests_call(c, stack, x86, count == 0 ? nullptr : args, count, result);
}

// 0x4871A0
void race_start_camera_4871a0(NativeRuntimeContext& c, u32 kind) {
    // The request words are stored before the module is looked up, so they are kept even when no
    // camera module is registered. The dispatcher lets only kinds 10 to 14 through, so the cast to
    // a byte loses nothing.
    NativeStartOwnedWords& o = c.start.owned;
    o.camera_kind = static_cast<u8>(kind);
    // The words are unsigned, so -71 is held as 0xFFFFFFB9; a reader has to cast it back to a
    // signed type to get the distance below zero.
    o.camera_words = {kind == 10 ? 17u : 24u, static_cast<u32>(-71), 56, 1, 2};
    NativeModuleEntries& e = native_module_entries();
    if (native_module_entry(e.race_start_camera_4871a0, "race_start_camera_4871a0")) e.race_start_camera_4871a0(c, kind);
}

// 0x44C2D0: word 0 of the course's descriptor.
bool course_descriptor_44c2d0(const NativeRuntimeContext& c, u32& result) {
    // The word is read into a local first, so a descriptor that cannot be read leaves the caller's
    // result as it was.
    u32 word = 0;
    if (!read_descriptor(course_descriptor_entry(c), 0, word)) return false;
    result = word;
    return true;
}

// `user` must be the NativeRuntimeContext whose address native_scene_owner_step puts into
// SceneOwnerCalls; the cast back relies on that pairing.
u32 forward_to_service(void* user, u32 x86, u32 first, const std::array<u32, 3>& rest) {
    return native_scene_owner_service(*static_cast<NativeRuntimeContext*>(user), x86, first, rest);
}

}  // namespace

// Each case checks its argument count before it changes anything, so a call of the wrong shape
// moves no counter and no word. Later refusals differ: where a calls_ counter exists it has
// already gone up by then, which lets the diagnostics show declined calls too.
bool native_start_owned_call(NativeRuntimeContext& c, u32 x86, const u32* args, std::size_t count, u32& result) {
    NativeStartOwnedWords& o = c.start.owned;
    NativeSceneStartWords& w = c.scene_world.start_words;
    switch (x86) {
        case 0x427DB0:
            if (!no_args(count)) return false;
            return answer(result, voice_set_427db0(c));
        case 0x428600:
            if (!no_args(count)) return false;
            ++o.calls_428600;
            c.frontend.sprites.clear_allocations();
            return answer(result, 0);
        case 0x4299C0:
            // The set has two slots and does not look for duplicates: the id 40 sent twice fills
            // it, and a third id is declined until native_start_owned_enter_reset. The capacity
            // test must precede the store, as the count is the index.
            if (!one_arg(args, count) || args[0] < 32 || o.ids_4299c0_count >= o.ids_4299c0.size()) return false;
            o.ids_4299c0[o.ids_4299c0_count++] = args[0];
            return answer(result, 0);
        case 0x42DFB0:
            // The same scheme with three slots and an upper bound: 74 is taken, 75 is declined.
            if (!one_arg(args, count) || args[0] > 74 || o.ids_42dfb0_count >= o.ids_42dfb0.size()) return false;
            o.ids_42dfb0[o.ids_42dfb0_count++] = args[0];
            return answer(result, 0);
        case 0x43F980:
            if (!no_args(count)) return false;
            return answer(result, c.mode.pass_argument);
        case 0x43F9C0:
            if (!no_args(count)) return false;
            return answer(result, o.hold_43f9c0);
        case 0x43FA90:
            if (!no_args(count)) return false;
            return answer(result, countdown_43fa90(c));
        case 0x440380:
            if (!no_args(count)) return false;
            ++o.calls_440380;
            return vehicle_creation_440380(c) && answer(result, 0);
        case 0x440870:
            if (!no_args(count)) return false;
            return ghost_open(c, native_module_entries().records_open_440870, "records_open_440870") &&
                   answer(result, 0);
        case 0x440880:
            if (!no_args(count)) return false;
            return ghost_open(c, native_module_entries().ghost_open_440880, "ghost_open_440880") && answer(result, 0);
        case 0x448960:
            // The id is bounded before it reaches the race area module; kLastResourceId itself is
            // still accepted.
            if (!one_arg(args, count) || args[0] > kLastResourceId) return false;
            return answer(result, resource_loaded_448960(c, args[0]));
        case 0x448AD0:
            // Two arguments are required, but only the first, the resource id, is passed on.
            if (!two_args(args, count) || args[0] > kLastResourceId) return false;
            return resource_admit_448ad0(c, args[0]) && answer(result, 0);
        case 0x44C2D0:
            if (!no_args(count)) return false;
            return course_descriptor_44c2d0(c, result);
        case 0x44FCE0:
            if (!one_arg(args, count)) return false;
            ++o.calls_44fce0;
            // The argument is kept only when the loader is ready, while the answer is 0 either
            // way. The caller cannot tell the two apart; only kept_44fce0 against calls_44fce0
            // shows it.
            if (driving::runtime_resource_ready_448980(loader_flags(c))) {
                o.argument_44fce0 = args[0];
                ++o.kept_44fce0;
            }
            return answer(result, 0);
        case 0x4518A0:
            if (!no_args(count)) return false;
            o.word_4518a0 = 1;
            return answer(result, 1);
        case 0x4557F0:
            if (!no_args(count)) return false;
            ++o.calls_4557f0;
            // Declined only for a first byte of 0 with a second of 2 or more: {0, 1} and {1, 2}
            // answer 1, {0, 2} does not.
            if (o.bytes_4557f0[0] == 0 && o.bytes_4557f0[1] >= 2) return false;
            return answer(result, 1);
        case 0x456D60:
            if (!no_args(count)) return false;
            return answer(result, network_player_count(c));
        case 0x459210:
        case 0x4F5150:
        case 0x4F5360:
        case 0x4F53A0:
        case 0x4F53B0:
            if (!no_args(count)) return false;
            return network_routine(c, x86, result);
        case 0x45A920:
            if (!no_args(count)) return false;
            ++o.calls_45a920;
            // Only the lowest bit blocks: a byte of 2 still answers 1, a byte of 3 declines.
            if ((o.byte_45a920 & 1) != 0) return false;
            return answer(result, 1);
        case 0x46C240:
        case 0x46C2C0:
        case 0x46C4D0:
            // These three take either no argument or one; race_request passes the count on, so the
            // module can tell which it was.
            if (!no_args(count) && !one_arg(args, count)) return false;
            return race_request(c, x86, args, count, result);
        case 0x46C2F0:
            if (!no_args(count)) return false;
            return answer(result, native_game_load_request_course(c));
        case 0x4871A0:
            if (!one_arg(args, count)) return false;
            ++o.calls_4871a0;
            // The range is checked after counting and before the kind is narrowed to a byte; 9 and
            // 15 are declined and leave the last camera request standing.
            if (args[0] < 10 || args[0] > 14) return false;
            race_start_camera_4871a0(c, args[0]);
            return answer(result, 0);
        case 0x48B130:
            if (!one_arg(args, count)) return false;
            // Only the low byte is kept: after 0x101 is stored, 0x48B140 answers 1.
            w.selected_car = static_cast<u8>(args[0]);
            return answer(result, 0);
        case 0x48B140:
            if (!no_args(count)) return false;
            return answer(result, w.selected_car);
        case 0x48B150:
            if (!one_arg(args, count)) return false;
            // This byte is more than a stored menu value: the offline vehicle creation of 0x440380
            // passes it on to its module.
            o.options[0] = static_cast<u8>(args[0]);
            return answer(result, 0);
        case 0x48B160:
            if (!no_args(count)) return false;
            return answer(result, o.options[0]);
        case 0x48B190:
            if (!one_arg(args, count)) return false;
            o.options[1] = static_cast<u8>(args[0]);
            return answer(result, 0);
        case 0x48B1A0:
            if (!no_args(count)) return false;
            return answer(result, o.options[1]);
        case 0x48B310:
            if (!no_args(count)) return false;
            return answer(result, o.byte_48b310);
        case 0x495490:
            if (!no_args(count)) return false;
            return answer(result, o.byte_495490);
        case 0x4957F0:
            if (!no_args(count)) return false;
            return answer(result, w.mission_byte);
        case 0x4962A0:
        case 0x4962D0:
            // Both addresses share one byte, and its lowest bit declines them together.
            if (!no_args(count) || (o.byte_4962a0 & 1) != 0) return false;
            return answer(result, 0);
        case 0x4999A0:
            if (!one_arg(args, count)) return false;
            // The values 0, 7 and 8 answer 1; 1 to 6 and everything above 8 answer 0.
            return answer(result, args[0] == 0 || args[0] == 7 || args[0] == 8 ? 1 : 0);
        case 0x4999F0:
            if (!no_args(count)) return false;
            ++o.calls_4999f0;
            native_loading_animation_close_4999f0(c);
            return answer(result, 0);
        case 0x49BA80:
            if (!no_args(count)) return false;
            // An unfinished step is an answered call too: the function returns true and the 0
            // travels in the result.
            return answer(result, native_scene_owner_step(c));
        case 0x4EDCE0:
            if (!one_arg(args, count)) return false;
            native_race_end_set_word(c, 0x4EDCE0, args[0]);
            return answer(result, 0);
        case 0x4F0D10:
            if (!one_arg(args, count)) return false;
            ++o.calls_4f0d10;
            // The index test has to come first, since it keeps the reads of both two-element
            // arrays in range. A set lowest bit then declines that index alone; the other one can
            // still be answered.
            if (args[0] > 1 || (o.bytes_4f0d10[args[0]] & 1) != 0) return false;
            ++o.clear_4f0d10[args[0]];
            return answer(result, 0);
        case 0x55A930:
            if (!no_args(count)) return false;
            return answer(result, o.word_55a930);
        default:
            return false;
    }
}

// Called with nothing changed by it, so the host may ask repeatedly while loading goes on; each
// test below can hold the answer at false until its part has arrived.
bool native_start_owned_resource_ready(NativeRuntimeContext& c, u32 x86) {
    if (x86 != 0x4299A0 && x86 != 0x42DF90) return false;
    const NativeStartModeState& start = c.start;
    const LoaderAssetRecord* asset = runtime_asset(c.frontend, start.loader_asset_id, kStartLoadingKind);
    if (asset == nullptr || asset->bytes.empty()) return false;
    // The size must have been latched and must match to the byte, so a START asset of another
    // length is never reported as ready.
    if (start.size_latched == 0 || asset->bytes.size() != start.loader_bytes) return false;
    const NativeFrontendEventWords& event = c.frontend.event;
    if (event.shared_result == 0 || event.shared_loader.step != kSharedLoaderDone) return false;
    const NativeFrontendLoaderState& l = c.frontend.loader;
    // The busy flag is not among these three, unlike in loader_flags, so a busy loader does not by
    // itself hold back the readiness.
    if (l.parts_pending != 0 || l.morph_waiting != 0 || l.more_to_load != 0) return false;
    // 0x42DF90 also wants all three shared parts: with two of them loaded and the rest in order,
    // 0x4299A0 is ready and 0x42DF90 is not.
    return x86 != 0x42DF90 || l.parts_loaded == kSharedParts;
}

// 0x49BA80
u32 native_scene_owner_step(NativeRuntimeContext& c) {
    NativeStartModeState& start = c.start;
    ++start.owned.scene_owner_calls;
    // A service once recorded as missing stops the sequence: every later step names it in
    // next_service and answers 0 without running the scene owner, for as long as the word stays
    // set.
    if (start.first_missing_service != 0) {
        start.next_service = start.first_missing_service;
        return 0;
    }
    SceneOwnerInputs inputs;
    inputs.mode = c.frontend.event.race_variant;
    inputs.race_kind = c.mission_events.mission_scene;
    inputs.branch_flag = c.game_mode.course.loaded;
    // Only the exact value 1 fills in the branch data; for any other value the lane keys and
    // course_extra keep the defaults of SceneOwnerInputs.
    if (inputs.branch_flag == 1) {
        // A descriptor the image does not hold gives 0, as no descriptor.
        const u32 secondary = course_secondary_descriptor(c);
        if (!read_descriptor(secondary, 24, inputs.lane2_key)) inputs.lane2_key = 0;
        if (!read_descriptor(secondary, 28, inputs.lane3_key)) inputs.lane3_key = 0;
        inputs.course_extra = course_first_record_word(c, 100);
    }
    // Cleared before the entry is looked up, so when the scene owner is not registered no service
    // from an earlier step is left named.
    start.next_service = 0;
    NativeModuleEntries& e = native_module_entries();
    if (!native_module_entry(e.scene_owner_49ba80, "scene_owner_49ba80")) return 0;
    const SceneOwnerCalls calls{&c, forward_to_service};
    const u32 done = e.scene_owner_49ba80(start.stage_word, inputs, calls);
    // Exactly 1 means completed. Any other value goes back to the caller unchanged and is not
    // counted.
    if (done == 1) {
        ++start.owned.scene_owner_completed;
        start.next_service = 0;
    }
    return done;
}

// 0x4999F0
void native_loading_animation_close_4999f0(NativeRuntimeContext& c) {
    // A reference, so that the -1 at the end is written to the state and a second close returns at
    // once.
    std::int32_t& handle = c.start.owned.loading_sprite;
    if (handle == -1) return;
    const u32 slot = static_cast<u32>(handle);
    const FrontendSprite* sprite = c.frontend.sprites.get(slot);
    // The slot may have been cleared or given to another sprite since, for instance after 0x428600
    // dropped the allocations. The token check keeps this from releasing a sprite that is not the
    // loading animation; the handle is forgotten in either case.
    if (sprite != nullptr && sprite->token == kLoadingAnimationToken) c.frontend.sprites.release(slot);
    handle = -1;
}

// Setting the counts to 0 is what makes 0x4299C0 and 0x42DFB0 accept ids again. The options, the
// camera request, the loading sprite and the counters are left as they are.
void native_start_owned_enter_reset(NativeRuntimeContext& c) {
    NativeStartOwnedWords& o = c.start.owned;
    o.ids_4299c0 = {};
    o.ids_4299c0_count = 0;
    o.ids_42dfb0 = {};
    o.ids_42dfb0_count = 0;
}

}  // namespace velora::platform
