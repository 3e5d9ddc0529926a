// The scene owner's polled world loaders. Each lane is asked at least twice:
// the first call finds and counts the file, the second reads it again, checks
// and admits it. Every fault answers 1 and goes to the fault record, which
// keeps the first one.
#include "runtime/scene_world.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "install/exe_packs.h"
#include "runtime/exe_view.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner_tables.h"
#include "runtime/scene_world_checks.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;

// The scene owner waits for this routine while a counted lane is pending.
constexpr std::uint32_t kLoaderWait = 0x44F880;

// The routine whose size-word check all three byte loaders share.
constexpr std::uint32_t kSizeWordCheck = 0x44FC60;

// `address` names the routine to blame, which can be a step inside the loader: the environment
// loader blames 0x44A0F0 for a missing file and 0x44A940 for a rejected one.
void world_fault(NativeRuntimeContext& context, std::uint32_t address, const char* text) {
    scene_owner_fault_at(context.start, address, text);
}

// The 64 bytes are copied as they are into 16 floats, which keeps their bit patterns and asks no
// alignment of the source.
std::array<float, 16> matrix_of(const std::uint8_t (&bytes)[64]) {
    std::array<float, 16> m{};
    std::memcpy(m.data(), bytes, 64);
    return m;
}

// The descriptor word is a parameter because collision lanes 2 and 3 belong to the secondary
// descriptor. The CRC ties the identity to the file's contents and not just to its path.
CourseWorldSourceIdentity identity_of(const NativeRuntimeContext& context, std::uint32_t descriptor_word,
                                      std::uint32_t path_address, const WorldFile& file) {
    return {course_descriptor_index(context), descriptor_word, path_address, file.crc32};
}

// The byte lanes (geometry, stage objects, course object table) admit a
// size-prefixed file whole.
void keep_file(NativeSceneByteLane& lane, const NativeRuntimeContext& context, std::uint32_t path_address,
               const WorldFile& file) {
    // The lane takes its own copy, since `file.bytes` only points at a vector held elsewhere.
    lane.bytes.assign(file.bytes->begin(), file.bytes->end());
    lane.identity = identity_of(context, course_descriptor_entry(context), path_address, file);
    lane.state = kLaneAdmitted;
}

// Leaves `state` alone, so the caller must set it. The callers here mark the lane admitted
// straight after, which makes an empty admitted lane mean that there is no file.
void clear_lane(NativeSceneByteLane& lane) {
    lane.bytes.clear();
    lane.identity = {};
}

// What sets one byte-lane loader apart: where a missing file is blamed,
// whether the first ask makes the scene owner wait on the loader, and its
// counters.
struct ByteLaneLoader {
    // The three counters are references into the scene world's state, so a loader description is
    // built for each call and must not outlive the context.
    std::uint32_t routine = 0;
    const char* missing = nullptr;
    bool waits = true;
    std::uint32_t& requests;
    std::uint32_t& files;
    std::uint64_t& bytes;
};

// The polled steps every byte lane takes once it is asked with a path: the
// file is found, counted on the first ask (1: not done yet), and on a later
// ask checked by `check` (which records its own fault) and kept whole.
template <typename Check>
std::uint32_t load_byte_lane(NativeRuntimeContext& context, NativeSceneByteLane& lane, std::uint32_t path_address,
                             const ByteLaneLoader& loader, Check check) {
    WorldFile file;
    // The lookup comes before the state test, so a missing file is a fault on the first ask
    // already, and the lane stays not asked. Nothing found here is kept for the next call, which
    // looks the file up again.
    if (!world_file(context, path_address, file)) {
        world_fault(context, loader.routine, loader.missing);
        return 1;
    }
    // The first ask only counts. For a 1000-byte file it answers 1 and adds one request; the
    // second ask answers 0 and adds one file and 1000 bytes.
    if (lane.state == kLaneNotAsked) {
        lane.state = kLaneCounted;
        ++loader.requests;
        if (loader.waits) context.start.next_service = kLoaderWait;
        return 1;
    }
    // A rejected file leaves the lane counted, so another ask repeats the lookup and the check
    // without counting a second request.
    if (!check(*file.bytes)) return 1;
    keep_file(lane, context, path_address, file);
    ++loader.files;
    loader.bytes += file.bytes->size();
    return 0;
}

// A size-prefixed file's check; a mismatch is a fault at the shared check.
auto size_prefixed(NativeRuntimeContext& context, const char* mismatch) {
    // The lambda holds `context` by reference and `mismatch` as a plain pointer, so it must be
    // used while both live; load_byte_lane runs it within the same call.
    return [&context, mismatch](const std::vector<std::uint8_t>& bytes) {
        if (size_prefixed_file_ok(bytes.data(), bytes.size())) return true;
        world_fault(context, kSizeWordCheck, mismatch);
        return false;
    };
}

}  // namespace

bool world_file(NativeRuntimeContext& context, std::uint32_t path_address, WorldFile& out) {
    const PcAddressView& view = exe_view();
    const PcAddressView::Range* covering = nullptr;
    for (const PcAddressView::Range& r : view.ranges()) {
        // Once the address is known to be at or above the range's start, comparing the difference
        // with the length avoids adding start and length, a sum that could wrap near the top of
        // the 32-bit space.
        if (r.address <= path_address && path_address - r.address < r.length) {
            covering = &r;
            break;
        }
    }
    // The path is read only after a range with bytes is known to cover it, so an unusable address,
    // zero included unless a range covers it, ends as a missing file.
    if (covering == nullptr || covering->bytes == nullptr) return false;
    std::string path = view.string(path_address);
    RetailAssetStore* store = scene_retail_store(context);
    if (store == nullptr || path.empty()) return false;
    // Exactly these two spellings mark a compressed file.
    const bool compressed =
        path.size() >= 4 && (path.compare(path.size() - 3, 3, ".sz") == 0 || path.compare(path.size() - 3, 3, ".SZ") == 0);
    // `compressed` holds for "a.sz" and "a.SZ", but not for "a.Sz" or for a bare ".sz", which is
    // under four characters.
    const std::vector<std::uint8_t>* bytes = retail_asset_guest_path(*store, path, compressed, nullptr);
    // An empty file counts as missing, so callers that get true have at least one byte to check.
    if (bytes == nullptr || bytes->empty()) return false;
    // `out` is filled only after every test has passed. It borrows the vector without copying, and
    // the CRC below covers the bytes just as the store returned them.
    out.bytes = bytes;
    out.path = std::move(path);
    out.crc32 = pack_crc32(bytes->data(), bytes->size());
    return true;
}

// 0x43DBA0
std::uint32_t native_scene_owner_collision_43dba0(NativeRuntimeContext& context, std::uint32_t path_address,
                                                  std::uint32_t lane) {
    // The bound must come first, because `lane` indexes the state array just below.
    if (lane >= 4) {
        world_fault(context, 0x43DBA0, "collision lane outside 0..3");
        return 1;
    }
    NativeSceneCollision& c = context.scene_world.collision;
    // A reference, so the assignments to `state` below change the lane itself.
    std::uint32_t& state = c.lanes[lane];
    if (state == kLaneAdmitted) return 0;
    // A lane first asked without a path is done at once: no file, no request counted and nothing
    // passed to the collision world. A lane already counted goes on to the file lookup even with a
    // zero path.
    if (state == kLaneNotAsked && path_address == 0) {
        state = kLaneAdmitted;
        return 0;
    }
    WorldFile file;
    if (!world_file(context, path_address, file)) {
        world_fault(context, 0x43DBA0, "collision file missing");
        return 1;
    }
    // The first ask stops here, after the file is known to exist but before its contents are
    // looked at.
    if (state == kLaneNotAsked) {
        state = kLaneCounted;
        ++c.requests;
        context.start.next_service = kLoaderWait;
        return 1;
    }
    const driving::PcCourseRuntimeState44d720& course = context.game_mode.course;
    // Lanes 0 and 1 carry the primary descriptor's word in their identity, lanes 2 and 3 the
    // secondary's.
    const std::uint32_t word = lane < 2 ? course_descriptor_entry(context) : course_secondary_descriptor(context);
    c.descriptor_index = course_descriptor_index(context);
    c.source_set = 1;
    // The steps run in order and stop at the first failure, so the transforms are set only after
    // the lane is admitted. If one fails, this lane stays counted and the next ask runs all three
    // again.
    const bool admitted =
        c.world.admit_lane(lane, file.bytes->data(), file.bytes->size(), identity_of(context, word, path_address, file),
                           &c.error) &&
        c.world.set_transform(0, matrix_of(course.identity_a), &c.error) &&
        c.world.set_transform(1, matrix_of(course.placement), &c.error);
    if (!admitted) {
        world_fault(context, 0x43DBA0, "collision root rejected");
        return 1;
    }
    // `c.state` belongs to the collision as a whole and is set again by each lane that loads a
    // file; `state` is this lane's own.
    c.state = 2;
    state = kLaneAdmitted;
    ++c.loaded;
    c.bytes += file.bytes->size();
    return 0;
}

// 0x44A080
std::uint32_t native_scene_owner_environment_reset_44a080(NativeRuntimeContext& context) {
    // Lanes, runtime, error text and the admitted and byte totals start over. The request and
    // initialisation counts are not cleared, so they run on across resets.
    NativeSceneEnvironment& e = context.scene_world.environment;
    ++e.resets;
    e.lanes = {};
    e.runtime.reset();
    e.error.clear();
    e.admitted = 0;
    e.bytes = 0;
    return 0;
}

// 0x44AA80: the lanes in order; an admitted or absent lane lets the call go
// on to the next, so one call can finish several.
std::uint32_t native_scene_owner_environment_44aa80(NativeRuntimeContext& context, std::uint32_t path0,
                                                    std::uint32_t path1, std::uint32_t path2) {
    NativeSceneEnvironment& e = context.scene_world.environment;
    const std::array<std::uint32_t, 3> paths{path0, path1, path2};
    // With three files and no earlier progress this takes four calls: the first counts lane 0, the
    // second admits lane 0 and counts lane 1, the third does the same one lane on, and the fourth
    // admits lane 2 and goes on to the initialisation.
    for (std::uint32_t lane = 0; lane < 3; ++lane) {
        std::uint32_t& state = e.lanes[lane];
        if (state == kLaneAdmitted) continue;
        if (state == kLaneNotAsked && paths[lane] == 0) {
            // Unlike a collision lane, an absent lane here is announced to the runtime, which can
            // refuse it; the lane then stays not asked.
            if (!e.runtime.admit_absent_lane(lane, &e.error)) {
                world_fault(context, 0x44A940, "environment file rejected");
                return 1;
            }
            state = kLaneAdmitted;
            continue;
        }
        WorldFile file;
        if (!world_file(context, paths[lane], file)) {
            world_fault(context, 0x44A0F0, "environment file missing");
            return 1;
        }
        if (state == kLaneNotAsked) {
            state = kLaneCounted;
            ++e.requests;
            context.start.next_service = kLoaderWait;
            return 1;
        }
        const CourseWorldSourceIdentity identity = identity_of(context, course_descriptor_entry(context), paths[lane], file);
        if (!e.runtime.admit_lane(lane, file.bytes->data(), file.bytes->size(), identity, &e.error)) {
            world_fault(context, 0x44A940, "environment file rejected");
            return 1;
        }
        state = kLaneAdmitted;
        // Counts lanes that were filled from a file; absent lanes are admitted without adding to
        // it.
        ++e.admitted;
        e.bytes += file.bytes->size();
    }
    // Reached only when all three lanes are admitted. An initialised runtime makes further calls
    // end here, without a second initialisation or finish call.
    if (e.runtime.initialised != 0) return 0;
    std::array<std::uint8_t, 64> matrix{};
    std::memcpy(matrix.data(), context.game_mode.course.identity_a, 64);
    // A failure leaves the lanes admitted, so the next call passes over all of them and comes back
    // to the test above without reading a file.
    if (!e.runtime.initialize(matrix, &e.error)) {
        world_fault(context, 0x44A940, "environment initialisation failed");
        return 1;
    }
    ++e.initialisations;
    NativeSceneWorldServices& s = context.scene_world.services;
    // The finish step is an optional hook of the scene world services. Without it the hole is
    // reported, but the loader still answers 0.
    if (s.environment_finish != nullptr) {
        s.environment_finish(s.user, 0x44AA80, context.mode.current, e.words, e.phase);
    } else {
        driving::service_hole("course_environment_finish_44aa80", "scene world service");
    }
    return 0;
}

// 0x44C2E0
std::uint32_t native_scene_owner_geometry_reset_44c2e0(NativeRuntimeContext& context) {
    NativeSceneGeometry& g = context.scene_world.geometry;
    for (NativeSceneByteLane& lane : g.lanes) {
        lane.state = kLaneNotAsked;
        std::vector<std::uint8_t>().swap(lane.bytes);  // frees the buffer
        lane.identity = {};
    }
    // Only the allocation and byte totals restart; `requests` keeps counting across resets.
    g.allocations = 0;
    g.bytes = 0;
    g.error.clear();
    ++g.resets;
    return 0;
}

// 0x44C310
std::uint32_t native_scene_owner_geometry_44c310(NativeRuntimeContext& context, std::uint32_t path_address,
                                                 std::uint32_t lane) {
    if (lane >= 2) {
        world_fault(context, 0x44C310, "geometry lane outside 0/1");
        return 1;
    }
    NativeSceneGeometry& g = context.scene_world.geometry;
    NativeSceneByteLane& l = g.lanes[lane];
    if (l.state == kLaneAdmitted) return 0;
    // No path on the first ask means the course has no file for this lane: it is emptied and
    // admitted in a single call, with no counter changed.
    if (l.state == kLaneNotAsked && path_address == 0) {
        clear_lane(l);
        l.state = kLaneAdmitted;
        return 0;
    }
    // The geometry's `allocations` serves as the file counter, so it rises when a file is kept and
    // not when it is first asked for.
    const ByteLaneLoader loader{0x44C310, "geometry file missing", true, g.requests, g.allocations, g.bytes};
    return load_byte_lane(context, l, path_address, loader,
                          size_prefixed(context, "geometry allocation size prefix mismatch"));
}

void native_start_lanes_reset(NativeRuntimeContext& context) {
    NativeRaceAreaInputs& in = context.race_area_inputs;
    // The generation moves on with each reset, while the lanes' own generations are not set back,
    // so a lane's number is not reused after a reset.
    ++in.start_generation;
    for (NativeStartLane& lane : in.start_lanes) {
        lane.state = kLaneNotAsked;
        std::vector<std::uint8_t>().swap(lane.bytes);
    }
}

void native_start_lane_loaded(NativeRuntimeContext& context, std::uint32_t index) {
    if (index >= 2) return;
    const NativeSceneByteLane& from = context.scene_world.geometry.lanes[index];
    NativeStartLane& lane = context.race_area_inputs.start_lanes[index];
    if (lane.state == kLaneAdmitted) return;  // handed over since the last reset
    // The state is copied as it stands. If the geometry lane is not admitted yet, this lane is not
    // either, and a later call copies again; once it is admitted, the test above stops further
    // copies until a reset.
    lane.state = from.state;
    // A full copy, so a geometry reset that frees its buffers leaves the bytes handed over here
    // intact.
    lane.bytes = from.bytes;
    ++lane.generation;
}

// 0x4F10D0
std::uint32_t native_scene_owner_object_4f10d0(NativeRuntimeContext& context, std::uint32_t path_address) {
    NativeSceneObjects& o = context.scene_world.objects;
    NativeSceneByteLane& l = o.stage_objects;
    if (l.state == kLaneAdmitted) return 0;
    if (path_address == 0) {
        // A counted lane asked again without a path stays counted.
        if (l.state == kLaneNotAsked) {
            clear_lane(l);
            l.state = kLaneAdmitted;
        }
        return 0;
    }
    const ByteLaneLoader loader{0x4F10D0, "stage object file missing", true, o.requests, o.files, o.bytes};
    return load_byte_lane(context, l, path_address, loader, size_prefixed(context, "stage object size prefix mismatch"));
}

// 0x4F0430
std::uint32_t native_scene_owner_object_4f0430(NativeRuntimeContext& context, std::uint32_t path_address,
                                               std::uint32_t lane) {
    // The object table has a single lane, so any other number is refused before the state is
    // touched.
    if (lane != 0) {
        world_fault(context, 0x4F0430, "object table lane above 0");
        return 1;
    }
    NativeSceneObjects& o = context.scene_world.objects;
    NativeSceneByteLane& l = o.object_table;
    if (l.state == kLaneAdmitted) return 0;
    if (l.state == kLaneNotAsked && path_address == 0) {
        clear_lane(l);
        l.state = kLaneAdmitted;
        return 0;
    }
    // This loader leaves the scene owner's next service alone.
    const ByteLaneLoader loader{0x4F0430, "course object table file missing", false, o.requests, o.files, o.bytes};
    return load_byte_lane(context, l, path_address, loader, [&context](const std::vector<std::uint8_t>& bytes) {
        // Each failure records its own fault and returns false, which keeps the lane counted. A
        // wrong size word is blamed on the shared check 0x44FC60, the faults in the table's
        // contents on 0x4F04B0.
        switch (course_object_table_check_4f04b0(bytes.data(), bytes.size())) {
        case CourseObjectTableCheck::ok: return true;
        case CourseObjectTableCheck::size_mismatch:
            world_fault(context, kSizeWordCheck, "course object table size prefix mismatch");
            return false;
        case CourseObjectTableCheck::unterminated: world_fault(context, 0x4F04B0, "course object table unterminated"); return false;
        case CourseObjectTableCheck::record_outside:
            world_fault(context, 0x4F04B0, "course object record outside file");
            return false;
        case CourseObjectTableCheck::pointer_outside:
            world_fault(context, 0x4F04B0, "course object pointer outside file");
            return false;
        }
        // Reached only for a value outside the listed results; it rejects the file and gives the
        // lambda a return on every path.
        return false;
    });
}

// 0x4EFB50 (table 68) and 0x4EFAF0 (table 6C).
std::uint32_t native_scene_owner_static_tables(NativeRuntimeContext& context, std::uint32_t routine,
                                               std::uint32_t identity) {
    const std::uint32_t index = course_descriptor_index(context);
    // The index comes unchecked from the course record, so it must be below 66 before it picks one
    // of the pack's records.
    if (context.stage_pack == nullptr || index >= 66) {
        world_fault(context, routine, "stage17 table pack missing");
        return 1;
    }
    const Stage17AssetRecord& entry = context.stage_pack->records[index];
    NativeSceneStageTables& t = context.scene_world.stage_tables;
    // Any routine other than 0x4EFB50 is handled as table 6C and blamed as 0x4EFAF0.
    if (routine == 0x4EFB50) {
        // The identity is compared on every call, even after the copy, so a later call with
        // another token still faults.
        if (identity != entry.token_a) {
            world_fault(context, 0x4EFB50, "stage17 table 68 identity mismatch");
            return 1;
        }
        // The flag limits the copy to one: later calls leave g_84bd08 as it is, even if it has
        // changed since, and do not add the bytes again.
        if (t.copied_68 == 0) {
            static_assert(sizeof(entry.table_a) == sizeof(context.start.g_84bd08));
            std::memcpy(context.start.g_84bd08.data(), entry.table_a.data(), entry.table_a.size());
            t.identity_68 = identity;
            t.copied_68 = 1;
            t.bytes += entry.table_a.size();
        }
        return 0;
    }
    if (identity != entry.token_b) {
        world_fault(context, 0x4EFAF0, "stage17 table 6C identity mismatch");
        return 1;
    }
    if (t.copied_6c == 0) {
        // The compile-time size match keeps the memcpy below from running past g_84bf60 if either
        // array is resized.
        static_assert(sizeof(entry.table_b) == sizeof(context.start.g_84bf60));
        std::memcpy(context.start.g_84bf60.data(), entry.table_b.data(), entry.table_b.size());
        t.identity_6c = identity;
        t.copied_6c = 1;
        t.bytes += entry.table_b.size();
    }
    return 0;
}

// The scene-owner row 0x49B420 asks this before each motion-group request.
bool scene_owner_motion_group_ready_table(NativeRuntimeContext& context, std::uint32_t group, std::uint32_t& length) {
    // The directory asset is checked for this group first, and only then is the group's own asset
    // looked up, at 0x30000 plus its number: group 5 is 0x30005.
    const LoaderAssetRecord* directory = runtime_asset(context.frontend, 0x30000, 0);
    if (directory == nullptr || !motion_group_directory_ok(directory->bytes.data(), directory->bytes.size(), group))
        return false;
    const LoaderAssetRecord* data = runtime_asset(context.frontend, 0x30000 + group, 0);
    if (data == nullptr || !motion_group_data_ok(data->bytes.data(), data->bytes.size())) return false;
    // Written only when both assets pass, so on false the caller's `length` keeps its old value.
    length = static_cast<std::uint32_t>(data->bytes.size());
    return true;
}

}  // namespace velora::platform
