// The race memory map: the one guest address space of a race, rebuilt from
// its owners' storage, with the START lanes, the stage record table and the
// binding of the stage records that come before it.
#include <algorithm>
#include <cstring>

#include "bridge/perf_zone.h"
#include "install/embedded_exe_ranges.h"
#include "race/race_traffic.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_service.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace race_area {

namespace {

constexpr u32 kGlobals = PcRaceAreaState::kGlobalsBase;
// Guest base under which the table found by find_table is mapped. bind_records computes record
// addresses from it, so both have to use the same base.
constexpr u32 kTableBase = 0x41000000;
constexpr u32 kCurrentRecord = 0x7D30A8;
// Held in 64 bits so that the length check in table_matches can't wrap, even for an index near the
// top of 32 bits.
constexpr std::uint64_t kRecord = 120;

// The area globals as a view; shorter storage than an offset needs is the
// view's range error.
driving::Bytes globals_view(NativeRaceAreaRuntime& runtime) {
    return driving::Bytes(runtime.area.globals.data(), runtime.area.globals.size());
}

// The guest address must not lie below kGlobals: the subtraction is unsigned, so a lower address
// turns into a huge offset, not a negative one.
void put_global(NativeRaceAreaRuntime& runtime, u32 guest, u32 value) {
    globals_view(runtime).put32(guest - kGlobals, value);
}

template <typename T>
void map_word(PcRaceMemory& m, u32 guest, T& word) {
    // The map is given the word's own address, so the owner's word must stay in place while the
    // entry is in use, and it has to be exactly the four bytes that are mapped.
    static_assert(sizeof(T) == 4);
    m.map(guest, reinterpret_cast<std::uint8_t*>(&word), 4);
}

// The 60 bytes of an event slot after its flags word, in the game's layout.
void mirror_slot(std::uint8_t* out, const driving::PcEventSlot& s) {
    // Thirteen words make 52 bytes and the cleared tail brings them to 60, the stride rebuild
    // uses. The order of the words is the guest layout, so moving one changes what guest addresses
    // read.
    const u32 words[13] = {s.event_id, s.slot_number, s.argument, s.display_scene, s.init, s.control, s.display,
                           s.shadow,   s.destructor,  s.work_end, s.pausable,      s.resident, s.routine_index};
    for (int i = 0; i < 13; ++i) driving::Bytes::store32(out + 4 * i, words[i]);
    std::memset(out + 52, 0, 8);
}

// Record i of a candidate table has the current record's u32 at +4 and
// its 8 bytes at +20.
bool table_matches(const std::uint8_t* table, std::uint64_t length, std::uint64_t index, const std::uint8_t* current) {
    // The whole record must fit before it is read: index 2 needs 360 bytes. A null or short
    // candidate simply doesn't match, and the search goes on to the next one.
    if (table == nullptr || length < kRecord * (index + 1)) return false;
    const std::uint8_t* record = table + kRecord * index;
    return std::memcmp(record + 4, current + 4, 4) == 0 && std::memcmp(record + 20, current + 20, 8) == 0;
}

// The course file the context loaded: the course loader's buffer, as long
// as the file it read.
driving::Bytes course_file(NativeRuntimeContext& context) {
    std::vector<std::uint8_t>& scratch = context.game_mode.scratch;
    std::size_t length = scratch.size();
    // The buffer can be longer than the file, so the view stops at the file's length and the scan
    // can't take bytes behind it for records.
    if (const CourseAssetPack* pack = context.game_mode.course_pack) length = std::min(length, pack->course_blob.size());
    return driving::Bytes(scratch.data(), length);
}

}  // namespace

// Brings the globals and windows up to date with the two START lanes and does nothing when neither
// the start generation nor a lane's state or generation has changed. It must run before rebuild,
// which maps the windows stored here.
void sync_start_lanes(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime) {
    const NativeRaceAreaInputs& in = context.race_area_inputs;
    bool same = in.start_generation == runtime.start_generation;
    for (u32 n = 0; n < 2; ++n)
        same = same && in.start_lanes[n].state == runtime.start_lane_state[n] &&
               in.start_lanes[n].generation == runtime.start_lane_generation[n];
    if (same) return;
    // A new start clears both lanes' words first; the loop below then writes the states again.
    // With an unchanged start generation, the words of a lane in a state other than 2 keep their
    // values, apart from the state word.
    if (in.start_generation != runtime.start_generation)
        for (u32 guest : {0x7D306Cu, 0x7D2E64u, 0x7D2E70u, 0x7D3070u, 0x7D2E68u, 0x7D2E74u}) put_global(runtime, guest, 0);
    for (u32 n = 0; n < 2; ++n) {
        const NativeStartLane& lane = in.start_lanes[n];
        put_global(runtime, 0x7D2E70 + 4 * n, lane.state);
        if (lane.state == 2 && lane.bytes.empty()) {
            put_global(runtime, 0x7D306C + 4 * n, 0);
            put_global(runtime, 0x7D2E64 + 4 * n, 0);
        } else if (lane.state == 2) {
            // The base is needed before the image is built, because the image is made for the
            // address at which it will be mapped.
            const u32 base = next_window_base(runtime);
            std::vector<std::uint8_t> image;
            std::string error;
            if (race_area_loader_image(lane.bytes, true, base, 7, image, error)) {
                // The trailer is the image's last 8 bytes: an image of 0x108 bytes has it at base
                // + 0x100. The size has to be read before the move below empties the vector.
                const u32 trailer = base + static_cast<u32>(image.size() - 8);
                store_window(runtime, base, std::move(image));
                put_global(runtime, 0x7D306C + 4 * n, trailer);
                put_global(runtime, 0x7D2E64 + 4 * n, 0);
            } else {
                runtime.last_error = "START lane " + std::to_string(n) + ": " + error;
            }
        }
        // Recorded for a failed image too, so an unchanged lane does not by itself cause another
        // attempt on the next refresh; the message stays in last_error.
        runtime.start_lane_state[n] = lane.state;
        runtime.start_lane_generation[n] = lane.generation;
    }
    runtime.start_generation = in.start_generation;
}

// Looks for the table that holds the current record, trying the course's own records, then the
// mission selection, then the loaded course file. The old view is dropped first, so a false return
// leaves it empty and bind_records then does nothing.
bool find_table(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime) {
    static PcPerfZone zone("area find_table");
    PcPerfScope scope(zone);
    runtime.course_table = driving::Bytes();
    runtime.course_table_source.clear();
    driving::PcCourseRuntimeState44d720& course = context.game_mode.course;
    // The count is compared as signed, so 0xFFFFFFFF reads as -1 and is refused like zero.
    if (course.loaded != 1 || static_cast<std::int32_t>(course.record_count) < 1) return false;
    const std::uint64_t index = course.first_index;
    const std::uint8_t* current = course.first_copy;

    if (table_matches(course.records, course.length, index, current)) {
        runtime.course_table = driving::Bytes(course.records, static_cast<std::size_t>(course.length));
        runtime.course_table_source = "44D720 record table (7D33BC)";
        return true;
    }
    std::vector<std::uint8_t>& mission = context.mission_events.manager.selection.records;
    if (table_matches(mission.data(), mission.size(), index, current)) {
        runtime.course_table = driving::Bytes(mission.data(), mission.size());
        runtime.course_table_source = "mission selection (44D720 direct records)";
        return true;
    }
    const driving::Bytes file = course_file(context);
    // The scan returns the table's byte offset in the file, negative for no match. The view runs
    // from there to the file's end: offset 0x200 in a file of 0x1000 bytes leaves 0xE00 bytes.
    if (const std::int64_t start = race_course_table_scan(file, current, index); start >= 0) {
        const std::uint64_t at = static_cast<std::uint64_t>(start);
        runtime.course_table = driving::Bytes(file.data + at, static_cast<std::size_t>(file.size - at));
        runtime.course_table_source = "44DA00 course file";
        return true;
    }
    return false;
}

void bind_records(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime) {
    // Once area_ready is set, the two record pointers are left as they are. Before that they are
    // written again on each refresh, provided that a course is loaded and a table was found.
    if (runtime.area_ready || context.game_mode.course.loaded != 1 || runtime.course_table.size == 0) return;
    const driving::Bytes g = globals_view(runtime);
    g.require(0x640);
    // Points at the table's record, not at the copy: first_index 3 gives 0x41000000 + 360 =
    // 0x41000168. The word at 0x7D3188 gets the address of the copy instead.
    g.put32(0x7D33BC - kGlobals, kTableBase + 120 * context.game_mode.course.first_index);
    g.put32(0x7D3188 - kGlobals, kCurrentRecord);
}

void rebuild(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime, PcSceneRenderer* renderer) {
    static PcPerfZone zone("area rebuild");
    static PcPerfZone mirror_zone("area mirror_events");
    PcPerfScope scope(zone);
    PcRaceMemory& m = runtime.memory;
    // All entries are dropped and made again, because the vectors behind them may have been
    // resized or replaced since the last build.
    m.truncate(0);  // 1
    // Stored as the frame number plus one, the same form native_race_area_memory compares with, so
    // frame 0 is kept as 1.
    runtime.map_generation = context.frame_number + 1;

    for (const EmbeddedExeRange& r : EmbeddedExeRanges)  // 1
        if (r.bytes != nullptr) m.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    native_race_requests_map(context, native_race_traffic(context), m);  // 2
    m.map(kGlobals, runtime.area.globals.data(), runtime.area.globals.size());  // 3
    m.map(PcRaceAreaState::kImageBase, runtime.area.image.data(), runtime.area.image.size());  // 4
    map_word(m, PcRaceSkyState::kWordAddress, runtime.sky.word);  // 5
    m.map(PcRaceSkyState::kBytesAddress, runtime.sky.bytes.data(), runtime.sky.bytes.size());  // 6
    driving::PcCourseRuntimeState44d720& c = context.game_mode.course;
    map_word(m, 0x635F2C, c.word_a);  // 7
    map_word(m, 0x635F30, c.word_b);  // 8
    m.map(0x7D2DA0, c.identity_a, sizeof c.identity_a);  // 9
    m.map(0x7D3130, c.identity_b, sizeof c.identity_b);  // 10
    m.map(0x7D3190, c.placement, sizeof c.placement);    // 11
    m.map(0x7D2DE0, c.second_copy, sizeof c.second_copy);  // 12
    m.map(kCurrentRecord, c.first_copy, sizeof c.first_copy);  // 13
    m.map(0x7D33D8, c.inline_record, sizeof c.inline_record);  // 14
    m.map(0x7D3124, c.cleared_a, sizeof c.cleared_a);  // 15
    m.map(0x7D3178, c.cleared_b, sizeof c.cleared_b);  // 16
    map_word(m, 0x7D33B0, c.link_flag);     // 17
    map_word(m, 0x7D33C0, c.depth);         // 18
    map_word(m, 0x7D33C4, c.record_count);  // 19
    map_word(m, 0x7F95A8, c.mode);          // 20
    m.map(0x7D2E80, context.race.g_7d2e80.data(), 4);  // 21
    m.map(0x7D2E88, context.race.g_7d2e88.data(), 4);  // 22
    m.map(0x7F94C0, context.start.g_7f94c0.data(), 4);  // 23
    RaceManagerState& manager = context.race.manager.state;
    m.map(RaceManagerState::kBase, manager.bytes.data(), manager.bytes.size());  // 24

    // These three are copies held in the runtime, since the map keeps their addresses after this
    // function returns. A mode that changes later in the frame shows only after the next rebuild.
    runtime.mode_words = {context.start.preset, context.frontend.event.race_variant, context.mode.current};  // 25
    m.map_const(0x78024C, reinterpret_cast<const std::uint8_t*>(&runtime.mode_words[0]), 4);
    m.map_const(0x780258, reinterpret_cast<const std::uint8_t*>(&runtime.mode_words[1]), 4);
    m.map_const(0x78026C, reinterpret_cast<const std::uint8_t*>(&runtime.mode_words[2]), 4);

    {  // 4
        PcPerfScope mirror_scope(mirror_zone);
        const driving::Bytes mirror(runtime.event_mirror.data(), runtime.event_mirror.size());
        mirror.require(NativeRaceAreaRuntime::kEventMirrorBytes);
        runtime.event_flag_mirror.resize(410);
        // 410 slots of 60 bytes are 0x6018 bytes, so the slots mapped at 0x799B30 end exactly at
        // 0x79FB48, where the flag bytes begin. The flags are left out of the slot mirror for that
        // reason.
        for (u32 i = 0; i < 410; ++i) {
            mirror_slot(mirror.data + 60 * i, context.events.slots[i]);
            runtime.event_flag_mirror[i] = context.events.slots[i].flags;
        }
        m.map_const(0x799B30, runtime.event_mirror.data(), NativeRaceAreaRuntime::kEventMirrorBytes);  // 26
        m.map_const(0x79FB48, runtime.event_flag_mirror.data(), 410);  // 27
    }

    // The slot's argument is itself the guest address of the work block, so the block is mapped
    // wherever the slot says; zero means there is none. Slot 391 below does the same for the sky
    // work.
    if (const u32 player = context.events.slots[8].argument; player != 0)  // 28
        m.map(player, context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size());
    std::vector<std::uint8_t>& cars = context.race.manager.car_works;
    if (!cars.empty()) m.map(0x7815A0, cars.data(), cars.size());  // 29
    NativeRaceTraffic& traffic = native_race_traffic(context);
    m.map(0x5F000000, traffic.event_arena.data(), traffic.event_arena.size());  // 30
    if (const u32 sky = context.events.slots[391].argument; sky != 0)  // 31
        m.map(sky, runtime.sky_work.data(), runtime.sky_work.size());

    if (find_table(context, runtime))  // 32
        m.map(kTableBase, runtime.course_table.data, static_cast<std::size_t>(runtime.course_table.size));
    for (auto& [base, bytes] : runtime.windows)  // 33
        if (!bytes.empty()) m.map(base, bytes.data(), bytes.size());

    // The effects' storage serves when there is no renderer; with one, the renderer's own global
    // replaces it. If the result is null, the address stays unmapped.
    std::uint8_t* globals_8a8c18 = context.effects.renderer_globals_8a8c18;  // 34
    if (renderer != nullptr) {
        try {
            globals_8a8c18 = reinterpret_cast<std::uint8_t*>(&renderer->globals.w_search(0x8A8C18));
        } catch (const std::exception&) {
            globals_8a8c18 = nullptr;  // the renderer models no such global
        }
    }
    if (globals_8a8c18 != nullptr) m.map(0x8A8C18, globals_8a8c18, 68);

    // Freed only after the truncate above has dropped the old entries, so no entry made before it
    // can still point into these buffers.
    runtime.retired_buffers.clear();  // 9
    runtime.retired_buffers.shrink_to_fit();

    for (u32 i = 0; i < 3; ++i)  // 10
        for (u32 group = 0; group < 2; ++group) {
            StageObjectLane& lane = runtime.object_lanes[group][i];
            // Group 0 takes 0x28000000, 0x29000000 and 0x2A000000, group 1 the three bases from
            // 0x2B000000 on. Each lane thus has 0x1000000 bytes of address space before the next
            // begins.
            const u32 base = (group == 0 ? 0x28000000u : 0x2B000000u) + 0x1000000u * i;
            if (!lane.bytes.empty()) m.map(base, lane.bytes.data(), lane.bytes.size());
        }

    if (renderer != nullptr) {  // 11
        // The map gets the runtime's copy, taken once per rebuild, so a write through the map
        // changes the copy and not the renderer's matrix.
        runtime.view_matrix = renderer->globals.matrix(0x95DBA0);
        runtime.view_matrix_valid = true;
        m.map(0x95DBA0, reinterpret_cast<std::uint8_t*>(runtime.view_matrix.data()), 64);
    }
}

}  // namespace race_area

PcRaceMemory& native_race_area_memory(NativeRuntimeContext& context, PcSceneRenderer* renderer, bool refresh) {
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    if (!refresh) return runtime.memory;
    // The map is rebuilt at most once per frame; further refreshes in that frame reuse it. Without
    // refresh the caller gets the map as it was last left.
    if (runtime.map_generation != context.frame_number + 1) {
        runtime.frame = context.frame_number;
        race_area::sync_start_lanes(context, runtime);
        race_area::rebuild(context, runtime, renderer);
    }
    // Runs on each refresh, not just after a rebuild, and relies on the table view left by the
    // latest find_table.
    race_area::bind_records(context, runtime);
    return runtime.memory;
}

bool native_race_area_bind_records(NativeRuntimeContext& context) {
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    // Searches and binds without touching the map: the table's entry at kTableBase is made or
    // renewed only by the next rebuild.
    const bool found = race_area::find_table(context, runtime);
    if (found) race_area::bind_records(context, runtime);
    return found;
}

}  // namespace velora::platform
