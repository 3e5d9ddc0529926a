/*
 * Checks the game's data packs and hangs them on the runtime context. Event metadata is decoded
 * into the context's own tables, while accepted asset packs are kept by pointer. Each attach
 * function finishes its checks before it writes to the context, which is why a refusal changes
 * nothing. Order matters twice: the stage pack is compared with a course pack already attached,
 * and attaching the loader pack drops the frontend's retail store, so the store has to follow it
 * if both are wanted.
 */
#include "runtime/event_metadata.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "install/exe_image.h"
#include "install/pack_bytes.h"
#include "install/category_files.h"
#include "runtime/service_hole.h"

namespace velora::platform {

std::array<std::uint8_t, 480> VehicleColourUnlocks{};
std::array<std::uint8_t, 96> RatingThresholds4eee60{};
std::array<float, 9> HandicapControlWeights{};

namespace {

// The length is in bytes and has to match the array above: nine floats of four bytes give the 36
// of the last row.
const ExeCopy copy_colour_unlocks(VehicleColourUnlocks.data(), 0x68EAC8, 480);
const ExeCopy copy_rating_thresholds(RatingThresholds4eee60.data(), 0x5CED30, 96);
const ExeCopy copy_handicap_weights(HandicapControlWeights.data(), 0x5A9098, 36);

constexpr std::size_t kEventsOffset = 24;
// The sections lie back to back: the routines start at 24 + 410 * 24 = 9864 and the modes 128 * 20
// bytes later at 12424. That is the whole size of a version 1 pack, which ends where the mode
// table would begin.
constexpr std::size_t kRoutinesOffset = kEventsOffset + 410 * 24;
constexpr std::size_t kModesOffset = kRoutinesOffset + 128 * 20;

using pack_bytes::fail;

std::uint32_t word(const std::uint8_t* data, std::size_t offset) { return pack_bytes::le32(data + offset); }

// The loader assets that both the loader pack and the installation must
// answer.
struct AssetKey {
    std::uint32_t id, kind;
};
constexpr AssetKey kRequiredAssets[] = {{186, 2}, {187, 2}, {44, 8}, {51, 8}, {72, 8}, {68, 9}, {0x10000, 0}};

bool pack_has(const LoaderAssetPack& pack, std::uint32_t id, std::uint32_t kind) {
    for (const LoaderAssetRecord& r : pack.records)
        if (r.id == id && r.kind == kind) return true;
    return false;
}

}  // namespace

bool parse_event_metadata(const std::uint8_t* data, std::size_t size, NativeRuntimeContext& context,
                          std::string* error) {
    if (error != nullptr) error->clear();
    // Null data of size 0 gets past the first half but fails the second, since 0 is neither
    // accepted size, so memcmp below never sees a null pointer.
    if ((data == nullptr && size != 0) || (size != kEventMetadataV1Size && size != kEventMetadataV2Size))
        return fail(error, "event metadata size mismatch");
    const bool v2 = size == kEventMetadataV2Size;
    const char* magic = v2 ? "VLREVT2" : "VLREVT1";
    // Eight bytes are compared for seven characters, so the pack must hold the terminating NUL as
    // well.
    if (std::memcmp(data, magic, 8) != 0) return fail(error, "event metadata magic mismatch");
    if (word(data, 8) != (v2 ? 2u : 1u) || word(data, 12) != 410 || word(data, 16) != 128 ||
        word(data, 20) != (v2 ? 37u : 0u))
        return fail(error, "event metadata header mismatch");

    // Every check is behind us and nothing below can fail, so the tables are never left half
    // filled.
    for (std::size_t i = 0; i < 410; ++i) {
        const std::size_t o = kEventsOffset + 24 * i;
        context.event_descriptors[i] = {word(data, o), word(data, o + 4), word(data, o + 8), word(data, o + 12),
                                        word(data, o + 16), word(data, o + 20)};
    }
    for (std::size_t i = 0; i < 128; ++i) {
        const std::size_t o = kRoutinesOffset + 20 * i;
        context.routine_descriptors[i] = {word(data, o), word(data, o + 4), word(data, o + 8), word(data, o + 12),
                                          word(data, o + 16)};
    }
    // Cleared for both versions, so a version 1 pack loaded after a version 2 pack does not keep
    // the earlier modes.
    context.mode_table = NativeModeTable{};
    if (v2) {
        for (std::size_t i = 0; i < kGameModeCount; ++i) {
            const std::size_t o = kModesOffset + 16 * i;
            context.mode_table[i] = {word(data, o), word(data, o + 4), word(data, o + 8), word(data, o + 12)};
        }
    }
    return true;
}

bool load_event_metadata_file(const char* path, NativeRuntimeContext& context, std::string* error) {
    if (error != nullptr) error->clear();
    if (path == nullptr) return fail(error, "null event metadata path");
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return fail(error, "cannot open event metadata file");
    // One byte more than the largest pack tells a longer file apart.
    auto buffer = std::make_unique<std::uint8_t[]>(kEventMetadataV2Size + 1);
    // A short read just gives a smaller count for the parser to judge. A file of 20000 bytes gives
    // 13017 here and is refused without being read to its end.
    const std::size_t got = std::fread(buffer.get(), 1, kEventMetadataV2Size + 1, file);
    std::fclose(file);
    if (got > kEventMetadataV2Size) return fail(error, "event metadata size mismatch");
    return parse_event_metadata(buffer.get(), got, context, error);
}

bool native_runtime_attach_loader_assets(NativeRuntimeContext& context, const LoaderAssetPack& pack) {
    for (const AssetKey& key : kRequiredAssets)
        if (!pack_has(pack, key.id, key.kind)) return false;
    // All 64 ids must be present with kind 0; the retail store below is not asked for them.
    for (std::uint32_t id = 0x20000; id <= 0x2003F; ++id)
        if (!pack_has(pack, id, 0)) return false;
    context.frontend.loader_pack = &pack;
    // runtime_asset asks the store before the pack, so a store left here would go on answering
    // first.
    context.frontend.retail_store = nullptr;
    return true;
}

bool native_runtime_attach_retail_assets(NativeRuntimeContext& context, RetailAssetStore& store) {
    if (store.root.empty()) return false;
    for (const AssetKey& key : kRequiredAssets)
        if (retail_asset_lookup(store, key.id, key.kind, nullptr) == nullptr) return false;
    context.frontend.retail_store = &store;
    context.game_mode.retail_store = &store;
    return true;
}

bool native_runtime_attach_course_assets(NativeRuntimeContext& context, const CourseAssetPack& pack) {
    if (pack.descriptors.descriptor_count != 66 || pack.descriptors.word_count != 77 || pack.course_blob.size() != 1820)
        return false;
    // The view only proves that the blob can be opened and is dropped on return; the context keeps
    // the pack itself.
    driving::PcRelocCategoryBlobR077 view;
    if (!driving::course_reloc_blob_open_r077(pack.course_blob.data(), pack.course_blob.size(), view)) return false;
    // An exception from the category lookups counts as a refusal and does not reach the caller.
    try {
        if (driving::runtime_category_count_4f1ba0("csc_data_cvt_course", view) != 15 ||
            driving::runtime_category_records_4f1a90("csc_data_cvt_course", view) == nullptr)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    context.game_mode.course_pack = &pack;
    return true;
}

bool native_runtime_attach_stage17_assets(NativeRuntimeContext& context, const Stage17AssetPack& pack) {
    const CourseAssetPack* course = context.game_mode.course_pack;
    if (course == nullptr || course->descriptors.descriptor_count != 66) return false;
    for (std::size_t i = 0; i < 66; ++i) {
        // Record i belongs to descriptor i: the words at bytes 104 and 108 of the image must equal
        // the record's two tokens, and one differing pair refuses the whole pack.
        const auto& image = course->descriptors.images[i];
        if (driving::Bytes::load32(image.data() + 104) != pack.records[i].token_a ||
            driving::Bytes::load32(image.data() + 108) != pack.records[i].token_b)
            return false;
    }
    context.stage_pack = &pack;
    return true;
}

bool native_runtime_attach_race_assets(NativeRuntimeContext& context, const RaceAssetPack& pack) {
    if (pack.count != 94 || pack.bytes.empty()) return false;
    context.start.race_pack = &pack;
    context.frontend.race_pack = &pack;
    // Attaching the assignment pack clears the same flag, so replacing either pack leaves the
    // frontend without a ready mapping, whichever comes first.
    context.frontend.race_mapping_ready = 0;
    return true;
}

bool native_runtime_attach_race_assignment(NativeRuntimeContext& context, const RaceAssignmentPack& pack) {
    if (pack.count != 40) return false;
    context.start.assignment_pack = &pack;
    context.frontend.assignment_pack = &pack;
    context.frontend.race_mapping_ready = 0;
    return true;
}

bool native_runtime_attach_world_source(NativeRuntimeContext& context, const WorldSourcePack& pack) {
    if (pack.course_index != 15 || pack.bytes.empty()) return false;
    const WorldSourceEntry& first = pack.entries[0];
    if (first.descriptor_field != 12 || world_source_bytes(pack, 0) == nullptr) return false;
    context.start.world_source = &pack;
    return true;
}

bool native_runtime_attach_gameplay_assets(NativeRuntimeContext& context, const CourseWorldRuntime& world,
                                           const DrivingDataPack& data, std::string* error) {
    if (error != nullptr) error->clear();
    if (!world.query_ready()) return false;
    // About 20 KB: kept off the stack.
    const auto scratch = std::make_unique<PcVehicleControlState>();
    try {
        // A plain false leaves the error text empty; only an exception fills it, so callers must
        // go by the return value.
        if (!configure_pc_vehicle_control(*scratch, data, 5, 0)) return false;
    } catch (const std::exception& e) {
        if (error != nullptr) *error = e.what();
        return false;
    }
    NativeGameModeState& g = context.game_mode;
    g.driving_data = &data;
    g.world.length_bases = world.length_bases;
    g.world.lanes = world.lanes;
    g.world.identities = world.identities;
    g.world.loaded = world.loaded;
    g.world.transforms = world.transforms;
    g.world.transform_set = world.transform_set;
    g.world.cache = world.cache;
    g.world.generation = world.generation;
    g.gameplay_attached = 1;
    return true;
}

}  // namespace velora::platform
