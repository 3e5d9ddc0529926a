// The scene-owner service: every game routine one step of the scene owner
// (0x49BA80) calls, answered natively by its x86 address. A routine that
// cannot be answered goes to the fault record (the first stays, the latest
// becomes the next service) and answers 0; the scene owner then waits and
// the start mode reports the first one.
#include "runtime/scene_owner.h"

#include <array>
#include <exception>
#include <string>

#include "bridge/bytes.h"
#include "install/race_asset_packs.h"
#include "install/retail_asset_store.h"
#include "runtime/exe_view.h"
#include "runtime/frontend_loader.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner_tables.h"
#include "runtime/scene_world.h"
#include "runtime/start_owned_call.h"

namespace velora::platform {
namespace {

// The race end's selection table has this many entries; 0x452E30 reads four
// past its index.
constexpr std::uint32_t kSelectionEntries = 2832;

void fault(NativeRuntimeContext& context, std::uint32_t address, const char* text = nullptr) {
    scene_owner_fault_at(context.start, address, text);
}

// A neighbour's message goes in as the fault text; an empty one sets none.
void fault(NativeRuntimeContext& context, std::uint32_t address, const std::string& text) {
    fault(context, address, text.empty() ? nullptr : text.c_str());
}

// The bytes of a course descriptor record that its sixteen fields (0x44C220)
// can reach, copied out of the image up to the first word it does not hold;
// the count copied, 0 for a null descriptor.
constexpr std::size_t kDescriptorFieldBytes = 112;
std::uint64_t descriptor_record(std::uint32_t descriptor, std::array<std::uint8_t, kDescriptorFieldBytes>& bytes) {
    std::uint64_t size = 0;
    std::uint32_t word = 0;
    // Reads at most 28 words, at offsets 0 to 108. If the fourth word cannot be read, the answer
    // is 12 and the rest of the buffer keeps what the caller put there.
    while (size < bytes.size() && read_descriptor(descriptor, static_cast<std::uint32_t>(size), word)) {
        driving::Bytes::store32(bytes.data() + size, word);
        size += 4;
    }
    return size;
}

std::string resource_text(std::uint32_t id, std::uint32_t kind) {
    return "retail resource " + std::to_string(id) + "/" + std::to_string(kind) + " unavailable";
}

// The ghost runtime latches its own text and address; without a latched
// address the routine itself is blamed, so the fault is never lost.
std::uint32_t ghost_fault(NativeRuntimeContext& context, std::uint32_t routine) {
    NativeModuleEntries& e = native_module_entries();
    std::string text;
    std::uint32_t address = 0;
    // If the hook is not available, the text stays empty and the address 0, so the fault names the
    // routine without a text.
    if (native_module_entry(e.ghost_fault, "ghost_fault")) e.ghost_fault(context, text, address);
    fault(context, address != 0 ? address : routine, text);
    return 0;
}

// The verdict of a ghost or recorded-car routine: true answers 0, false is
// a ghost fault.
std::uint32_t ghost_verdict(NativeRuntimeContext& context, std::uint32_t routine, bool done) {
    return done ? 0 : ghost_fault(context, routine);
}

// 0x4299A0, 0x42DF90 and 0x448980 wait on the loaders: the next service
// says what for, the first missing service stays.
std::uint32_t wait_for(NativeRuntimeContext& context, std::uint32_t x86, bool ready) {
    // A ready answer leaves next_service alone, so it can still name an earlier wait. A wait is
    // not recorded as a fault.
    if (ready) return 1;
    context.start.next_service = x86;
    return 0;
}

// The frontend's four loader flags (0x448980's busy word).
std::uint32_t loader_busy(const NativeRuntimeContext& context) {
    // The flags are ORed together, so the word is 0 only when all four are clear.
    const NativeFrontendLoaderState& l = context.frontend.loader;
    return std::uint32_t{l.busy} | l.parts_pending | l.morph_waiting | l.more_to_load;
}

std::uint32_t resource_request(NativeRuntimeContext& context, std::uint32_t id, std::uint32_t kind,
                               std::uint32_t fault_address) {
    // Both outcomes answer 0, so the caller learns of a failure only through the fault. The failed
    // request has already set the next service to 0x49B390; the fault comes after it and puts its
    // own address there.
    if (scene_owner_request(context, id, kind)) return 0;
    fault(context, fault_address, resource_text(id, kind));
    return 0;
}

// 0x49B3F0: a resource the installation holds as a plain file by its path
// is taken from there; anything else is a scene resource request.
std::uint32_t runtime_asset_49b3f0(NativeRuntimeContext& context, std::uint32_t id, std::uint32_t kind) {
    NativeSceneOwnerWords& w = context.start.scene_owner;
    // The id is listed before anything is looked up, so repeated ids, kind 0 and resources that
    // turn out to be unavailable are in the list too.
    context.scene_world.model_resources.push_back(id);
    if (kind == 0) {
        ++w.counters.resources;
        return 0;
    }
    // The file path is tried only when the loader has no record at all. A record with no bytes
    // goes straight to the request, which refuses it.
    if (runtime_asset(context.frontend, id, kind) == nullptr) {
        std::string path = resource_path_633558(id);
        RetailAssetStore* store = scene_retail_store(context);
        if (store != nullptr && !path.empty() && retail_asset_guest_path(*store, path, false) != nullptr) {
            // A resource found as a file never enters the request table, so
            // scene_owner_resources_ready does not check it. If every resource were found this way
            // the table would stay empty and that check would keep answering false.
            w.resource_paths.push_back(std::move(path));
            return 0;
        }
    }
    return resource_request(context, id, kind, 0x448AD0);
}

// 0x49B420
std::uint32_t motion_group_49b420(NativeRuntimeContext& context, std::uint32_t group, std::uint32_t argument) {
    NativeSceneOwnerWords& w = context.start.scene_owner;
    // Logged before the checks, so the log also holds groups that fail.
    w.log_49b420.push_back(group);
    std::uint32_t length = 0;
    // The table supplies the length, which is added to the byte total only once the request below
    // has been accepted. A group that is not ready faults at 0x4F2020, a refused request at
    // 0x4F2060.
    if (!scene_owner_motion_group_ready_table(context, group, length)) {
        fault(context, 0x4F2020);
        return 0;
    }
    NativeModuleEntries& e = native_module_entries();
    std::string error;
    if (native_module_entry(e.rob_motion_group_request_4f2020, "rob_motion_group_request_4f2020") &&
        e.rob_motion_group_request_4f2020(context, group, argument, error)) {
        ++w.motion_groups;
        w.motion_group_bytes += length;
    } else {
        // When the hook is not available the error is still empty, and the fault is recorded
        // without a text.
        fault(context, 0x4F2060, error);
    }
    return 0;
}

// 0x452DB0 and 0x452E30: the race end's selection words from its table.
std::uint32_t selection_index(std::uint32_t r0, std::uint32_t r1) { return (r0 & 0xFFFF) + 12 * (r1 & 0xFFFF); }

// Answers 0 whether or not the hook is available; a missing one raises no fault here.
std::uint32_t select(NativeRuntimeContext& context, std::uint32_t which, std::uint32_t entry) {
    NativeModuleEntries& e = native_module_entries();
    if (native_module_entry(e.race_end_select, "race_end_select")) e.race_end_select(context, which, entry);
    return 0;
}

// Maps a routine address to its native answer. Most cases take their arguments from r0 to r2; only
// 0x4999A0 and 0x49B390 to 0x49B420 read the first argument. A case that just raises a counter has
// no other effect. Exceptions are left to native_scene_owner_service, except in 0x46FE50, which
// needs a different answer.
std::uint32_t dispatch(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t first,
                       const std::array<std::uint32_t, 3>& rest) {
    NativeSceneOwnerWords& w = context.start.scene_owner;
    NativeSceneOwnerCounters& n = w.counters;
    const NativeStartOwnedWords& owned = context.start.owned;
    NativeModuleEntries& e = native_module_entries();
    const std::uint32_t r0 = rest[0];
    const std::uint32_t r1 = rest[1];
    const std::uint32_t r2 = rest[2];
    switch (x86) {
    case 0x4276B0:
        w.audio_command = 0;
        w.audio_phase = 0;
        ++n.audio_resets;
        context.sound.unload_all_4276b0();
        return 0;
    case 0x427700:
        ++n.sound_requests;
        return context.sound.request_427700(r0) ? 1 : 0;
    case 0x4299A0:
    case 0x42DF90:
        // Both conditions must hold, and the second is false while no request is recorded. These
        // routines therefore keep waiting until at least one resource has been requested and each
        // recorded one resolves.
        return wait_for(context, x86,
                        native_start_owned_resource_ready(context, x86) && scene_owner_resources_ready(context));
    case 0x43DB00:
        ++n.calls_43db00;
        return 0;
    case 0x43DBA0:
        return native_scene_owner_collision_43dba0(context, r0, r1);
    case 0x440D90:
        ++n.ticks_440d90;
        return 0;
    case 0x448980:
        return wait_for(context, x86,
                        driving::runtime_resource_ready_448980(loader_busy(context)) && scene_owner_resources_ready(context));
    case 0x448AD0:
        ++n.resources;
        return 0;
    case 0x44A080:
        native_scene_owner_environment_reset_44a080(context);
        return 0;
    case 0x44AA80:
        return native_scene_owner_environment_44aa80(context, r0, r1, r2);
    case 0x44C220: {
        // This local hides the parameter of the same name. The buffers start zeroed, so bytes past
        // the copied count are 0.
        std::array<std::uint8_t, kDescriptorFieldBytes> first{}, second{};
        const std::uint64_t a = descriptor_record(course_descriptor_entry(context), first);
        const std::uint64_t b = descriptor_record(course_secondary_descriptor(context), second);
        std::uint32_t value = 0;
        // A descriptor with no readable word is passed as null with size 0, not as a buffer of
        // zeros.
        if (!course_field_44c220(a != 0 ? first.data() : nullptr, a, b != 0 ? second.data() : nullptr, b, r0,
                                 value))
            fault(context, 0x44C220);
        return value;
    }
    case 0x44C2C0:
        return course_record_id(context);
    case 0x44C2D0: {
        std::uint32_t value = 0;
        if (!read_descriptor(course_descriptor_entry(context), 0, value)) fault(context, 0x44C2D0);
        return value;
    }
    case 0x44C2E0:
        // The geometry and the start lanes are reset together, as 0x44C310 below fills both.
        native_scene_owner_geometry_reset_44c2e0(context);
        native_start_lanes_reset(context);
        return 0;
    case 0x44C310: {
        const std::uint32_t result = native_scene_owner_geometry_44c310(context, r0, r1);
        // Only a result of 0 passes lane r1 on to the start lanes; other results go back to the
        // caller with the lanes untouched.
        if (result == 0) native_start_lane_loaded(context, r1);
        return result;
    }
    case 0x44DBB0: {
        std::uint32_t id = 0;
        // Kinds 12 and 13 are refused by this lookup, so they end as a fault here.
        if (!course_world_id(course_descriptor_entry(context), course_secondary_descriptor(context), r0, id)) {
            fault(context, 0x44DBB0);
            return 0;
        }
        return id;
    }
    case 0x44FCC0:
    case 0x44FCE0:
        ++n.calls_44fcc0;
        return 0;
    case 0x452DB0: {
        ++n.selections_452db0;
        // Twelve entries to each r1, using the low 16 bits of both: r0 = 5 and r1 = 3 give 41. The
        // 2832 entries make 236 such rows, so r1 = 236 is already outside. r0 is not limited to
        // 11: 14 with r1 = 0 is the same entry as 2 with r1 = 1.
        const std::uint32_t index = selection_index(r0, r1);
        if (index >= kSelectionEntries) {
            fault(context, 0x452DC5);
            return 0;
        }
        return select(context, 0, index);
    }
    case 0x452E30: {
        ++n.selections_452e30;
        // Kept before the range check, so the pair is stored even when the index faults.
        w.kept_452e30 = {r0, r1};
        const std::uint32_t index = selection_index(r0, r1);
        // The entry used is index + 4, so the limit is four lower: index 2827 reaches the last
        // entry, 2831, and 2828 faults.
        if (index >= kSelectionEntries - 4) {
            fault(context, 0x452E48);
            return 0;
        }
        return select(context, 1, index + 4);
    }
    case 0x45C470: {
        std::uint32_t value = 0;
        std::string error;
        // The hook's value is used only when it reports success. Otherwise the answer is 0 and its
        // error text, if any, goes into the fault.
        if (native_module_entry(e.race_hud_quest_object_45c470, "race_hud_quest_object_45c470") &&
            e.race_hud_quest_object_45c470(context, r0, value, error))
            return value;
        fault(context, 0x45C470, error);
        return 0;
    }
    case 0x467AC0:
        // A hook that is not available counts as a failed call, so it too ends in ghost_fault. The
        // three cases like this one below work the same way.
        return ghost_verdict(context, x86,
                             native_module_entry(e.ghost_init_467ac0, "ghost_init_467ac0") &&
                                 e.ghost_init_467ac0(context));
    case 0x4686C0:
        return ghost_verdict(context, x86,
                             native_module_entry(e.ghost_load_4686c0, "ghost_load_4686c0") &&
                                 e.ghost_load_4686c0(context));
    case 0x46BBE0: {
        std::uint32_t value = 0;
        if (!scene_table_a_46bbe0(r0, value)) fault(context, 0x46BBE0);
        return value;
    }
    case 0x46C520:
        return owned.word_46c520;
    case 0x46FC30:
        // Counted even when the hook is not available; the answer is then 0, without a fault.
        ++n.road_tables_46fc30;
        if (!native_module_entry(e.race_road_tables_46fc30, "race_road_tables_46fc30")) return 0;
        return e.race_road_tables_46fc30(context, r0);
    case 0x46FE50:
        // A missing loader is never done.
        if (!native_module_entry(e.race_road_tables_46fe50, "race_road_tables_46fe50")) return 1;
        // Caught here because the outer handler would answer 0. This routine must answer 1 on
        // failure, so that the tables are not taken as done.
        try {
            return e.race_road_tables_46fe50(context, r0, r1);
        } catch (const std::exception& ex) {
            fault(context, 0x46FE50, ex.what());
            return 1;
        }
    case 0x477210: {
        // A negative result means there is no answer to give, and it becomes a fault instead of a
        // huge unsigned number.
        const std::int32_t result = context.mission_events.racer_setup_result;
        if (result >= 0) return static_cast<std::uint32_t>(result);
        fault(context, 0x477210);
        return 0;
    }
    case 0x480FE0:
        // The record routines report through the ghost fault hook as well, so their text and
        // address come from there.
        return ghost_verdict(context, x86,
                             native_module_entry(e.records_init_480fe0, "records_init_480fe0") &&
                                 e.records_init_480fe0(context, r0, r1, r2));
    case 0x481230:
        return ghost_verdict(context, x86,
                             native_module_entry(e.records_load_481230, "records_load_481230") &&
                                 e.records_load_481230(context, r0, r1, r2));
    case 0x488090: {
        std::uint32_t value = 0;
        std::uint32_t at = 0;
        // On failure the lookup sets the address to blame, which need not be 0x488090 itself.
        if (!scene_record_488090(context, r0, value, at)) {
            fault(context, at);
            return 0;
        }
        return value;
    }
    case 0x48B140:
        return context.scene_world.start_words.selected_car;
    case 0x48B180:
        return context.frontend.g_830374[0];
    case 0x48B1A0:
        return owned.options[1];
    case 0x48B310:
        return context.mission_events.goal_byte;
    case 0x495490:
        return owned.byte_495490;
    case 0x4957F0:
        return context.scene_world.start_words.mission_byte;
    case 0x4962A0:
        return native_mission_type4_4962a0(context) ? 1 : 0;
    case 0x4999A0:
        // Only the values 0, 7 and 8 answer 1.
        return (first == 0 || first == 7 || first == 8) ? 1 : 0;
    case 0x47F110:
    case 0x49A650:
        return 0;
    case 0x49B390:
        // Logged before the request is made, so refused ids appear too. A refusal faults at
        // 0x42DEB0.
        w.log_49b390.push_back(first);
        return resource_request(context, first, r0, 0x42DEB0);
    case 0x49B3C0:
        // A release is only logged and counted. The request table keeps its entry, so
        // scene_owner_resources_ready goes on checking that asset.
        w.log_49b3c0.push_back(first);
        ++n.releases;
        return 0;
    case 0x49B3F0:
        return runtime_asset_49b3f0(context, first, r0);
    case 0x49B420:
        return motion_group_49b420(context, first, r0);
    case 0x49B870:
        // The model list sets its own text.
        if (!native_scene_owner_models_49b870(context)) fault(context, 0x49B870);
        return 0;
    case 0x4B00D0:
        // The condition tests whether there is an answer, not what it is: a known "off" returns 0
        // without a fault, and only an empty optional faults.
        if (const std::optional<bool> on = race_attack_on_4b00d0(context.race.manager)) return *on ? 1 : 0;
        fault(context, 0x4B00D0);
        return 0;
    case 0x4BABE0: {
        std::uint32_t value = 0;
        if (!scene_table_b_4babe0(r0, value)) fault(context, 0x4BABE0);
        return value;
    }
    case 0x4EF850:
        ++n.clears_4ef850;
        context.scene_world.stage_tables.copied_6c = 0;
        return 0;
    case 0x4EF860:
        ++n.clears_4ef860;
        context.scene_world.stage_tables.copied_68 = 0;
        return 0;
    case 0x4EFAF0:
    case 0x4EFB50:
        // The address is passed on so that the callee can tell the two routines apart.
        return native_scene_owner_static_tables(context, x86, r0);
    case 0x4F0380:
        // The low bit picks one of two counters, so an r0 of 3 counts in the second and no value
        // can index past them.
        ++n.counts_4f0380[r0 & 1];
        return 0;
    case 0x4F0400:
        ++n.counts_4f0400[r0 & 1];
        return 0;
    case 0x4F0430:
        return native_scene_owner_object_4f0430(context, r0, r1);
    case 0x4F10D0:
        return native_scene_owner_object_4f10d0(context, r0);
    case 0x4F21B0:
        return 1;
    case 0x55A930:
        // Reduces the stored word to 0 or 1.
        return owned.word_55a930 != 0 ? 1 : 0;
    case 0x4EFD20:  // never answered natively
    default:
        fault(context, x86);
        return 0;
    }
}

}  // namespace

// The single way into the dispatcher. An exception text becomes the fault text at the address that
// was asked for, and the caller gets 0, as for other faults.
std::uint32_t native_scene_owner_service(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t first,
                                         const std::array<std::uint32_t, 3>& rest) {
    // Nothing here throws to the scene owner: a neighbour's exception is a
    // fault at the routine that met it.
    try {
        return dispatch(context, x86, first, rest);
    } catch (const std::exception& ex) {
        fault(context, x86, ex.what());
        return 0;
    }
}

bool scene_owner_request(NativeRuntimeContext& context, std::uint32_t id, std::uint32_t kind) {
    NativeSceneResourceRequests& table = context.start.scene_owner.requests;
    const LoaderAssetRecord* asset = runtime_asset(context.frontend, id, kind);
    // The count is checked before the write, so a full table refuses the request. Repeated
    // requests are not merged: each takes its own entry and adds its bytes again.
    if (asset != nullptr && !asset->bytes.empty() && table.count < kSceneResourceRequests) {
        table.ids[table.count] = id;
        table.kinds[table.count] = kind;
        ++table.count;
        table.bytes += asset->bytes.size();
        return true;
    }
    // Only the next service is set here; recording a fault is left to the caller, which knows the
    // address to blame.
    context.start.next_service = 0x49B390;
    return false;
}

bool scene_owner_resources_ready(NativeRuntimeContext& context) {
    const NativeEventFunction36State& frontend = context.frontend;
    const NativeSceneResourceRequests& table = context.start.scene_owner.requests;
    // Without a loader pack or a retail store there is nothing to resolve from, so the table is
    // not even looked at.
    if (frontend.loader_pack == nullptr && frontend.retail_store == nullptr) return false;
    if (table.count == 0) return false;
    for (std::uint32_t i = 0; i < table.count; ++i) {
        // Each call looks the assets up again instead of remembering an earlier success, so an
        // asset that has since gone makes the answer false.
        const LoaderAssetRecord* asset = runtime_asset(context.frontend, table.ids[i], table.kinds[i]);
        if (asset == nullptr || asset->bytes.empty()) return false;
    }
    return true;
}

void native_scene_owner_enter_reset(NativeRuntimeContext& context) {
    NativeStartModeState& start = context.start;
    // The first missing service stays once set, so it must be cleared here or the new sequence
    // would report the old fault.
    start.first_missing_service = 0;
    start.next_service = 0;
    start.fault_text.clear();
    // Assigning a fresh value clears the request table, logs, paths and counters in one go, and a
    // new member is reset with them. The words in start.owned are not touched here, nor are the
    // scene world's stage tables and start words.
    start.scene_owner = NativeSceneOwnerWords{};
    NativeSceneWorldState& world = context.scene_world;
    world.model_resources.clear();
    world.model_resource_count = 0;
    // The start course world goes with its lanes.
    world.collision.world.reset();
    NativeSceneCollision& c = world.collision;
    c.lanes = {};
    c.state = 0;
    c.descriptor_index = 0;
    c.source_set = 0;
    c.requests = 0;
    c.loaded = 0;
    c.bytes = 0;
    c.error.clear();
    for (NativeSceneByteLane* lane : {&world.objects.stage_objects, &world.objects.object_table}) {
        lane->state = kLaneNotAsked;
        // Swapping with an empty temporary also frees the memory, whereas clear() would keep the
        // capacity.
        std::vector<std::uint8_t>().swap(lane->bytes);
        lane->identity = {};
    }
    start.stage_word = 5;
}

}  // namespace velora::platform
