// The stage objects: object files loaded into lanes at fixed guest bases,
// their event slots opened and closed, the row records copied out of the
// stage pack, and the temporary mappings the object routines run under.
#include <algorithm>
#include <array>
#include <cstring>

#include "install/exe_packs.h"
#include "install/retail_asset_store.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_service.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner_tables.h"

namespace velora::platform::race_area {

namespace {

constexpr u32 kLaneBytes = 0x1000000;
constexpr u32 kVisibility = 0x84D6D8;
constexpr u32 kRowA = 0x84BD08;
constexpr u32 kDefaults = 0x6A5DC4;

// The six windows lie end to end: lanes 0 to 2 start at 0x28000000, 0x29000000 and 0x2A000000, the
// group's lanes at 0x2B000000 and up. Group lane 1 is 0x2C000000.
u32 lane_base(bool group, u32 lane) { return 0x28000000u + (lane + (group ? 3u : 0u)) * kLaneBytes; }

bool compressed_name(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 3);
    return tail == ".sz" || tail == ".SZ";
}

// The map may still point into the lane's bytes: they live until the next
// rebuild.
void retire(NativeRaceAreaRuntime& runtime, StageObjectLane& lane) {
    // Moving the vector hands over its heap buffer without copying, so addresses the map already
    // holds stay valid.
    if (!lane.bytes.empty()) runtime.retired_buffers.push_back(std::move(lane.bytes));
    lane.bytes.clear();
}

// Mappings added for one routine, dropped again when it returns or throws.
class TemporaryMappings {
public:
    // The count taken here is what the destructor cuts back to, so a mapping meant to last must
    // not be added while one of these is alive.
    explicit TemporaryMappings(PcRaceMemory& memory) : memory_(memory), count_(memory.count()) {}
    ~TemporaryMappings() { memory_.truncate(count_); }
    TemporaryMappings(const TemporaryMappings&) = delete;
    TemporaryMappings& operator=(const TemporaryMappings&) = delete;

private:
    PcRaceMemory& memory_;
    std::size_t count_;
};

}  // namespace

StageObjectLane& Service::object_lane(bool group, u32 lane, u32 x86) {
    if (lane > 2) missing_value(x86, "stage-object lane " + std::to_string(lane) + " outside 0..2");
    return runtime->object_lanes[group ? 1 : 0][lane];
}

// Loading takes two calls. The first, in state 0, reads and maps the file and returns 1; the next
// finds state 1, sets the data address and returns 0. From state 2 on it returns 0 and ignores the
// name until object_release resets the lane.
u32 Service::object_load(bool group, u32 name, u32 lane_number) {
    StageObjectLane& lane = object_lane(group, lane_number, group ? 0x4F0430 : 0x4F10D0);  // 1
    const u32 base = lane_base(group, lane_number);
    if (lane.state == 1) {  // 2
        // The data address is that of the 8-byte trailer, whose first word is the base;
        // race_objects_open_4f0d10 reads that word to find the first object. A 100-byte payload at
        // 0x28000000 gives 0x28000064.
        lane.data = base + static_cast<u32>(lane.bytes.size() - 8);
        if (group) {
            lane.base = base;
            // Relocation belongs in this step because state 1 is passed once per load, and a
            // second pass would add the base twice.
            race_objects_relocate_4f0430(runtime->memory, base);
        }
        lane.state = 2;
        ++lane.loads;
        return 0;
    }
    if (lane.state == 2) return 0;  // 3
    // No name means no file: the lane counts as finished and its data address is left as it was.
    // After a release that is 0, so object_open opens nothing.
    if (name == 0) {  // 4
        lane.state = 2;
        return 0;
    }
    const std::string file_name = exe_string(name);  // 5
    RetailAssetStore* store = scene_retail_store(*context);
    if (store == nullptr) missing_value(0x44FD80, "no retail store for " + file_name);
    const bool compressed = compressed_name(file_name);
    std::string error;
    const std::vector<std::uint8_t>* file = retail_asset_guest_path(*store, file_name, compressed, error);
    if (file == nullptr) missing_value(0x44F990, "file " + file_name + " unreadable: " + error);
    const u32 flags = lane_number == 0 ? 7 : 2;
    std::vector<std::uint8_t> image;
    if (!race_area_loader_image(*file, compressed, base, flags, image, error))
        missing_value(0x44F990, file_name + ": " + error);
    // A larger image would run into the window of the next lane.
    if (image.size() > kLaneBytes) missing_value(0x44F990, file_name + ": larger than the synthetic window");
    retire(*runtime, lane);  // 6
    lane.bytes = std::move(image);
    lane.name_address = name;
    lane.name = file_name;
    lane.flags = flags;
    lane.data = 0;
    lane.base = 0;
    // The map is given a raw pointer into lane.bytes, so this comes after the move, and the vector
    // must not be resized while the mapping is in use.
    runtime->memory.map(base, lane.bytes.data(), lane.bytes.size());
    if (!group && lane_number == 0) {  // 7
        driving::PcEventControlState& events = context->events;
        // Slots 308 to 347 are closed where the low two flag bits are exactly 2: flags 6 is
        // closed, flags 3 is left alone.
        for (u32 slot = 308; slot <= 347; ++slot)
            if ((events.slots[slot].flags & 3) == 2) driving::event_close_4401d0(events, slot);
    }
    lane.state = 1;  // 8
    return 1;
}

void Service::object_release(bool group, u32 lane_number) {
    StageObjectLane& lane = object_lane(group, lane_number, group ? 0x4F0600 : 0x4F11B0);
    // The buffer is retired rather than freed, as the map may still reach it. State 0 lets the
    // next object_load read a file again.
    retire(*runtime, lane);
    lane.state = 0;
    lane.data = 0;
    lane.base = 0;
    if (!group) {
        // Each lane has two words bounding its event slots, 8 bytes a lane: lane 2 reads 0x5DA060
        // and 0x5DA064. The first is also where race_objects_open_4f0d10 starts opening.
        const u32 pair = 0x5DA050 + 8 * lane_number;
        driving::event_close_serial_440330(context->events, runtime->memory.u32(pair), runtime->memory.u32(pair + 4));
        ++runtime->object_ranges_closed;
    }
}

void Service::open_event(void* user, u32 event, u32 function) {
    Service& s = *static_cast<Service*>(user);
    // Both numbers come from guest memory or call arguments, so they are checked before they index
    // the slot and descriptor tables.
    if (event >= 410 || function >= 128)
        s.missing_value(0x440110, "event " + std::to_string(event) + " function " + std::to_string(function) +
                                      " outside the tables");
    driving::event_setup_440110(s.context->events, event, function, s.context->event_descriptors,
                                s.context->routine_descriptors);
    ++s.runtime->object_events_opened;
}

void Service::object_open(u32 lane_number) {
    StageObjectLane& lane = object_lane(false, lane_number, 0x4F0D10);
    // With no data address, as after a release, the walk returns at once and no event is opened.
    race_objects_open_4f0d10(runtime->memory, lane_number, lane.data, &Service::open_event, this);
}

u32 Service::visibility_frame_4f0910(u32 frame) {
    TemporaryMappings scope(runtime->memory);
    // The frame word 0x84D8F0 lies 536 bytes into this block, so the block has to be mapped before
    // the routine touches it.
    runtime->memory.map(kVisibility, context->race.g_84d6d8.data(), context->race.g_84d6d8.size());
    return race_objects_frame_4f0910(runtime->memory, frame);
}

void Service::dynamic_open_4f0cb0(u32 event, u32 a1, u32 a2) {
    // These ten slots, 348 to 357, are the ones whose 52-byte records lie in the block mapped
    // below. Slot 348 gives 0x849028 + 52 * 348 = 0x84D6D8, the block's first byte; an earlier
    // slot would fall before it.
    if (event < 0x15C || event > 0x165)
        missing_value(0x4F0CB0, "dynamic object event " + hex(event) + " outside 15C..165");
    TemporaryMappings scope(runtime->memory);
    runtime->memory.map(kVisibility, context->race.g_84d6d8.data(), context->race.g_84d6d8.size());
    race_objects_dynamic_open_4f0cb0(runtime->memory, event, a1, a2, &Service::open_event, this);
}

u32 Service::row_record(bool b, u32 id) {
    bool& loaded = b ? runtime->row_b_loaded : runtime->row_a_loaded;
    const u32 x86 = b ? 0x4EFAF0 : 0x4EFB50;
    // Once a table is loaded, a request for another id changes nothing until 0x4EF860 (table a) or
    // 0x4EF850 (table b) clears the flag.
    if (loaded) return 0;  // 1
    if (id == 0) return missing(x86, b ? "4EF730 default table not ported" : "4EF800 default table not ported");
    const Stage17AssetPack* pack = context->stage_pack;
    const Stage17AssetRecord* row = nullptr;
    if (pack != nullptr)
        for (const Stage17AssetRecord& r : pack->records)
            if ((b ? r.token_b : r.token_a) == id) {
                row = &r;
                break;
            }
    if (row == nullptr) return missing(x86, "table " + hex(id) + " not in the stage17 pack");  // 3
    if (b)  // 4
        std::memcpy(context->start.g_84bf60.data(), row->table_b.data(), row->table_b.size());
    else
        std::memcpy(context->start.g_84bd08.data(), row->table_a.data(), row->table_a.size());
    (b ? runtime->row_b_id : runtime->row_a_id) = id;
    // Set only after the copy, so a failed lookup leaves the flag clear and a later call tries
    // again.
    loaded = true;
    return 0;
}

void Service::copy_4efd20(u32 id, u32 flag) {
    const Stage17AssetPack* pack = context->stage_pack;
    const std::uint8_t* record = nullptr;
    std::size_t length = 0;
    if (pack != nullptr)
        for (const Stage17AssetRecord& r : pack->records) {
            // The id may name either table. Records are tried in pack order, table a before table
            // b within each, and the first match wins.
            if (r.token_a == id) {
                record = r.table_a.data();
                length = r.table_a.size();
                break;
            }
            if (r.token_b == id) {
                record = r.table_b.data();
                length = r.table_b.size();
                break;
            }
        }
    if (record == nullptr) {
        count_missing(0x4EFD20, "row table " + hex(id) + " not in the stage17 pack");
        return;
    }
    {
        TemporaryMappings scope(runtime->memory);
        // The id doubles as the guest address of the table: the pack's bytes are mapped there
        // read-only, so the copy routine can use the id as its source pointer.
        runtime->memory.map_const(id, record, length);
        runtime->memory.map(kRowA, context->start.g_84bd08.data(), context->start.g_84bd08.size());
        runtime->memory.map(kDefaults, runtime->block_6a5dc4.data(), runtime->block_6a5dc4.size());
        race_objects_copy_4efd20(runtime->memory, id, flag);
    }
    if (flag != 0) runtime->object_defaults_used = true;
    routed(0x4EFD20);
}

void Service::release_collision_43de50(u32 lane) {
    if (lane > 3) missing_value(0x43DE50, "collision lane outside 0..3");
    NativeSceneCollision& collision = context->scene_world.collision;
    collision.lanes[lane] = 0;
    collision.world.release_lane(lane);
    std::array<u32, 18>& query = context->race_area_inputs.course_query;
    // Words 0 to 14 take the lane number, word 15 keeps its old value, and words 16 and 17 are set
    // apart below.
    std::fill(query.begin(), query.begin() + 15, lane);
    query[16] = 0;
    query[17] = lane;
    ++runtime->collision_releases;
}

// Returns false for an address it does not handle, with eax already set to 0. Routines without a
// result leave that 0 in place.
bool Service::object_call(const PcRaceCall& call, u32& eax) {
    const u32* a = call.args;
    const u32 x86 = call.address;
    eax = 0;
    switch (x86) {
        case 0x4F10D0: routed(x86); eax = object_load(false, a[0], a[1]); return true;
        case 0x4F0430: routed(x86); eax = object_load(true, a[0], a[1]); return true;
        case 0x4F11B0: routed(x86); object_release(false, a[0]); return true;
        case 0x4F0600: routed(x86); object_release(true, a[0]); return true;
        case 0x4F0D10: routed(x86); object_open(a[0]); return true;
        case 0x4F0910: routed(x86); eax = visibility_frame_4f0910(a[0]); return true;
        case 0x4F0CB0: routed(x86); dynamic_open_4f0cb0(a[0], a[1], a[2]); return true;
        case 0x4F03A0: {
            routed(x86);
            StageObjectLane& lane = object_lane(false, a[1], x86);
            // The old bytes are retired only if the lane had a data address. The word at a[0] then
            // replaces it unless it is zero; the lane's state is not touched.
            if (lane.data != 0) {
                retire(*runtime, lane);
                lane.data = 0;
            }
            if (const u32 data = runtime->memory.u32(a[0]); data != 0) lane.data = data;
            return true;
        }
        case 0x4EFB50: routed(x86); eax = row_record(false, a[0]); return true;
        case 0x4EFAF0: routed(x86); eax = row_record(true, a[0]); return true;
        // Only the flag is cleared: the copied rows stay in place until the next row_record
        // overwrites them.
        case 0x4EF860: routed(x86); runtime->row_a_loaded = false; return true;
        case 0x4EF850: routed(x86); runtime->row_b_loaded = false; return true;
        // This case does not call routed here because copy_4efd20 does so itself, and only when
        // the table was found.
        case 0x4EFD20: copy_4efd20(a[0], a[1]); return true;
        case 0x43DE50: routed(x86); release_collision_43de50(a[0]); return true;
        default: return false;
    }
}

}  // namespace velora::platform::race_area
