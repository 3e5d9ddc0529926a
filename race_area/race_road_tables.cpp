// The road table loading: the stepwise loader of the vehicle code runs on
// the race area's arena, with a synchronous file service over the
// installation's files.
#include "race_area/race_road_tables.h"

#include <stdexcept>

#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_local.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner_tables.h"

namespace velora::platform {

namespace {

using race_area_local::ends_with_sz;

// One step's user of the file service.
struct RoadIo {
    NativeRuntimeContext* context = nullptr;

    // The loader hands back the user pointer from the service table, here the RoadIo of the
    // running step. The file is read and copied before this returns, which is what lets finished
    // answer true at once.
    static std::uint32_t submit(void* user, const driving::PcRoadTableRequest& request) {
        return race_road_table_submit(*static_cast<RoadIo*>(user)->context, request);
    }
    // Every request completes inside its submit.
    static bool finished(void*, std::uint32_t) { return true; }
    // Nothing is held per request: the handle is only a number from a counter, and the payload
    // already lies in its block.
    static void release(void*, std::uint32_t) {}
};

// Created on first use and kept in the runtime, because the loader's progress has to last from the
// reset through the steps that follow.
driving::PcRoadTableLoaderState& loader(NativeRaceAreaRuntime& runtime) {
    if (!runtime.road_loader) runtime.road_loader = std::make_shared<driving::PcRoadTableLoaderState>();
    return *runtime.road_loader;
}

}  // namespace

driving::PcRoadTableArena native_race_road_tables(NativeRuntimeContext& context) {
    // The order is the region order of race_road_table_copy: first, second, and the block for any
    // other region.
    const std::array<driving::Bytes, 3> blocks = native_race_area(context).road_arena();
    return {blocks[0], blocks[1], blocks[2]};
}

std::uint32_t race_road_table_copy(NativeRaceAreaRuntime& runtime, const std::string& name,
                                   const std::uint8_t* payload, std::uint64_t length, std::uint8_t region,
                                   std::uint32_t offset) {
    return race_road_table_copy(runtime.road_blocks, runtime.road_requests, runtime.road_bytes, name, payload, length,
                                region, offset);
}

std::uint32_t race_road_table_submit(NativeRuntimeContext& context, const driving::PcRoadTableRequest& request) {
    const std::string& name = request.path;
    RetailAssetStore* store = scene_retail_store(context);  // 1
    if (store == nullptr) throw std::runtime_error("road table " + name + ": no retail store");
    // The name's ending decides both how the file is looked up and whether the image step unpacks
    // it, so both calls must get the same flag.
    const bool compressed = ends_with_sz(name);  // 2
    std::string error;
    const std::vector<std::uint8_t>* file = retail_asset_guest_path(*store, name, compressed, error);
    if (file == nullptr) throw std::runtime_error("road table " + name + ": " + error);
    std::vector<std::uint8_t> image;  // 3
    if (!race_area_loader_image(*file, compressed, 0, request.load_option, image, error))
        throw std::runtime_error("road table " + name + ": " + error);
    // The image ends in an 8-byte trailer that is not table data: an image of 0x1008 bytes copies
    // 0x1000. The copy checks the block's end before it writes.
    return race_road_table_copy(native_race_area(context), name, image.data(), image.size() - 8, request.region,
                                request.offset);  // 4-6
}

std::uint32_t native_race_road_tables_46fc30(NativeRuntimeContext& context, std::uint32_t course) {
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    driving::pc_road_table_reset_46fac0(loader(runtime), native_race_road_tables(context), course);
    return 0;
}

std::uint32_t native_race_road_tables_46fe50(NativeRuntimeContext& context, std::uint32_t a0, std::uint32_t a1) {
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    // Read from the area globals on each step, so the loader gets the value current at that
    // moment.
    const std::uint32_t variant = driving::Bytes::load32(runtime.area.globals.data() + (0x7D33C8 - PcRaceAreaState::kGlobalsBase));
    // This object and the service below live on the stack for one step, so the loader may use them
    // only during the call.
    RoadIo io{&context};
    const driving::PcRoadTableFileService service{&io, &RoadIo::submit, &RoadIo::finished, &RoadIo::release};
    return driving::pc_road_table_step_46fde0(loader(runtime), native_race_road_tables(context), a0, a1, variant,
                                              service)
               ? 1
               : 0;
}

}  // namespace velora::platform
