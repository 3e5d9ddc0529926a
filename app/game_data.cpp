/*
 * Loads the game's data sets through a fixed table of steps and stops at the first that fails,
 * handing back that step's exit code and phase name. The steps share one GameDataLoad and build on
 * each other's results in GameData: the course pack feeds the world source, the world source
 * supplies the collision bytes, and these fill the course world that the driving data is attached
 * with. Reordering the table therefore breaks later steps even though each looks self-contained.
 */
#include "app/game_data.h"

#include "install/frontend_packs.h"
#include "frontend/retail_font_pack.h"
#include "install/font_pack.h"
#include "install/retail_asset_store.h"
#include "runtime/event_metadata.h"
#include "runtime/native_runtime_context.h"

#include <cstring>

namespace velora::runtime {
namespace {

using platform::RetailAssetStore;

bool embedded_metadata(GameDataLoad& l) {
    l.data.metadata_label = "VLRPCGTDW.EXE/event+mode tables";
    return platform::parse_event_metadata(platform::EmbeddedEventMetadata, platform::EmbeddedEventMetadataSize,
                                          l.context, &l.error);
}

// These four results are only stored in GameData, not attached to the context here;
// bind_frontend_timing later binds the two sprite packs.
bool frontend_data(GameDataLoad& l) {
    return platform::build_retail_start_loading(l.store, l.data.start_loading, &l.error) &&
           platform::build_retail_font_pack(l.store, l.data.font_pack, &l.error) &&
           platform::load_retail_sprani(l.store, "KOVA_FE", 224, l.data.kova_fe, &l.error) &&
           platform::load_retail_sprani(l.store, "ETC", 319, l.data.etc, &l.error);
}

bool retail_loader(GameDataLoad& l) {
    if (!platform::native_runtime_attach_retail_assets(l.context, l.store)) {
        // The attach call takes no error string, so the message is supplied here.
        l.error = "retail loader core resources are incomplete";
        return false;
    }
    l.data.loader_label = "retail:" + l.root;
    return true;
}

// The file passes through three forms: the raw blob, a pack built from it in memory, and the
// parsed course pack that GameData keeps and the context is attached to.
bool retail_course(GameDataLoad& l) {
    static constexpr const char* kBlob = "Scripts/bin/csc_data_cvt.bin";
    std::vector<std::uint8_t> blob, pack;
    if (!platform::retail_asset_read_relative(l.store, kBlob, blob, platform::kCourseBlobSize, l.error) ||
        !platform::build_course_asset_pack(blob, pack, &l.error) ||
        !platform::parse_course_asset_pack(pack.data(), pack.size(), l.data.course_pack, &l.error))
        return false;
    if (l.data.course_pack.course_blob.size() != platform::kCourseBlobSize) {
        // The figure in this message is plain text and does not follow kCourseBlobSize, so the two
        // have to be changed together.
        l.error = "course record blob is not 1820 bytes";
        return false;
    }
    if (!platform::native_runtime_attach_course_assets(l.context, l.data.course_pack)) return false;
    l.data.course_label = "VLRPCGTDW.EXE descriptors + " + platform::retail_asset_path(l.store, kBlob);
    return true;
}

bool embedded_stage17(GameDataLoad& l) {
    if (!platform::parse_stage17_asset_pack(platform::EmbeddedStage17Assets, platform::EmbeddedStage17AssetsSize,
                                            l.data.stage17_pack, &l.error) ||
        !platform::native_runtime_attach_stage17_assets(l.context, l.data.stage17_pack))
        return false;
    l.data.stage17_label = "VLRPCGTDW.EXE/stage17";
    return true;
}

bool retail_races(GameDataLoad& l) {
    // Both paths are recorded before anything is read, so they are available even when a load
    // fails.
    l.data.races_path = platform::retail_asset_path(l.store, "Scripts/bin/Races.bin");
    l.data.race_assignment_path = platform::retail_asset_path(l.store, "Scripts/bin/RaceAssignment.bin");
    // Both files are loaded before either is attached, so an unreadable assignment file leaves the
    // context without the race pack too.
    return platform::load_race_asset_pack_file(l.data.races_path.c_str(), l.data.race_pack, &l.error) &&
           platform::load_race_assignment_pack_file(l.data.race_assignment_path.c_str(), l.data.race_assignment,
                                                    &l.error) &&
           platform::native_runtime_attach_race_assets(l.context, l.data.race_pack) &&
           platform::native_runtime_attach_race_assignment(l.context, l.data.race_assignment);
}

// Needs the course pack that retail_course has parsed, so it must come later in the table.
bool retail_beac_world(GameDataLoad& l) {
    if (!platform::build_beac_world_source_from_retail(l.store, l.data.course_pack, l.data.world_source, &l.error) ||
        !platform::native_runtime_attach_world_source(l.context, l.data.world_source))
        return false;
    l.data.world_source_label = l.root + "/Stage/BEAC/*.sz";
    return true;
}

bool retail_course_collision(GameDataLoad& l) {
    l.data.course_collision_path = platform::retail_asset_path(l.store, "Stage/BEAC/coli_CS_BEAC_bin.sz");
    // Entry 0 of the world source is the collision file.
    const std::uint8_t* bytes = platform::world_source_bytes(l.data.world_source, 0u);
    if (bytes == nullptr) {
        l.error = "world source has no collision entry";
        return false;
    }
    // The entry is indexed only after the null check above has shown that there are bytes for it.
    const std::uint64_t length = l.data.world_source.entries[0].length;
    // The same bytes are used twice: parsed into the collision pack, and admitted as lane 0 of the
    // course world. The identity transform is set last, once the lane has been admitted.
    return platform::parse_pc_coli0200(bytes, length, l.data.course_collision, &l.error) &&
           l.data.course_world.admit_lane(0, bytes, length, platform::CourseWorldSourceIdentity{}, &l.error) &&
           l.data.course_world.set_transform(0, platform::course_world_identity_transform(), &l.error);
}

bool embedded_driving(GameDataLoad& l) {
    if (!platform::parse_driving_data_pack(platform::EmbeddedDrivingData, platform::EmbeddedDrivingDataSize,
                                           l.data.driving_pack, &l.error))
        return false;
    // Takes the course world that the collision step has just filled, which is why this step
    // stands last.
    if (!platform::native_runtime_attach_gameplay_assets(l.context, l.data.course_world, l.data.driving_pack,
                                                        &l.error)) {
        // The runner clears the error before each step, so an empty string here means that the
        // attach gave no reason of its own.
        if (l.error.empty()) l.error = "driving data does not configure the player's vehicle";
        return false;
    }
    l.data.driving_label = "VLRPCGTDW.EXE/driving tables";
    return true;
}

// A code belongs to its step and not to its position: code 17 comes before 10 and 12. The row
// count must equal kGameDataSteps, as missing rows would leave null run pointers that the runner
// would call.
constexpr std::array<GameDataStep, kGameDataSteps> kSteps = {{
    {&embedded_metadata, 3, "embedded-metadata"},
    {&frontend_data, 4, "frontend-data"},
    {&retail_loader, 7, "retail-loader"},
    {&retail_course, 9, "retail-course"},
    {&embedded_stage17, 15, "embedded-stage17"},
    {&retail_races, 16, "retail-races"},
    {&retail_beac_world, 17, "retail-beac-world"},
    {&retail_course_collision, 10, "retail-course-collision"},
    {&embedded_driving, 12, "embedded-driving"},
}};

}  // namespace

const std::array<GameDataStep, kGameDataSteps>& game_data_steps() { return kSteps; }

bool run_game_data_steps(const GameDataStep* steps, std::size_t count, GameDataLoad& load,
                         const LoadProgress& progress, unsigned& code, std::string& phase) {
    for (std::size_t i = 0; i < count; ++i) {
        const GameDataStep& step = steps[i];
        // Drops text left behind by an earlier step, so that the error after a failure comes from
        // the failing step alone.
        load.error.clear();
        if (step.run(load)) continue;
        // Code and phase are written only on failure; after a full pass, or with a count of 0,
        // they keep the caller's values.
        code = step.code;
        phase = step.phase;
        // The phase is compared by its text, so a different step table using the same name gets
        // this report as well.
        if (std::strcmp(step.phase, "frontend-data") == 0) progress("Frontend data failed: " + load.error + "\n");
        return false;
    }
    return true;
}

bool load_game_data(platform::NativeRuntimeContext& context, platform::RetailAssetStore& store,
                    const std::string& root, GameData& data, const LoadProgress& progress, unsigned& code,
                    std::string& phase, std::string& error) {
    // The load holds references, so whatever a step writes as its error lands directly in the
    // caller's string.
    GameDataLoad load{context, store, root, data, error};
    return run_game_data_steps(kSteps.data(), kSteps.size(), load, progress, code, phase);
}

}  // namespace velora::runtime
