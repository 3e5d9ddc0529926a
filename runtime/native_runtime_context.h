// The one record of native game state. The host creates exactly one, loads
// the game data into it and hands it to every native entry point. Besides
// host-layout tables it holds mirrors of the game's global data blocks,
// which the runners map at the game's own guest addresses (see
// native_runtime_guest_blocks), and the states of the native modules.
//
// Members are declared in the order that makes their destruction run in the
// order the runtime relies on: the host's camera-reset hook first, the module
// runtimes from last to first, then the frontend, effects, sound, race,
// mission, start and game-mode states.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install/course_world_runtime.h"
#include "install/pc_vehicle_control.h"
#include "install/exe_packs.h"
#include "install/loader_asset_pack.h"
#include "install/race_asset_packs.h"
#include "install/retail_asset_store.h"
#include "install/world_source_pack.h"
#include "runtime/car_event_records.h"
#include "runtime/course_data.h"
#include "runtime/course_load_state.h"
#include "runtime/event_control.h"
#include "runtime/frame_states.h"
#include "runtime/frontend_event_state.h"
#include "runtime/frontend_links.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/frontend_profile_records.h"
#include "runtime/frontend_records.h"
#include "runtime/input_state.h"
#include "runtime/mode_state.h"
#include "runtime/mission_event_records.h"
#include "runtime/native_car_select.h"
#include "runtime/race_area_inputs.h"
#include "runtime/race_mode_state.h"
#include "runtime/race_records.h"
#include "runtime/scene_owner_state.h"
#include "runtime/scene_world_state.h"
#include "runtime/screen_entry_state.h"
#include "runtime/sound_record.h"
#include "runtime/start_owned_state.h"

namespace velora::platform {

struct PcSceneEnvironment;

struct FrontendFontPack;
struct PcPmtResources;

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

template <std::size_t N>
using GuestBytes = std::array<u8, N>;

// Word-sized game globals are kept as bytes too: they are guest memory, read
// and written little-endian through the runners' maps.
using GuestWord = GuestBytes<4>;

inline u32 guest_word(const GuestWord& w) { return driving::Bytes::load32(w.data()); }
inline void set_guest_word(GuestWord& w, u32 value) { driving::Bytes::store32(w.data(), value); }

// Group 6: the game-mode routines' state (modes 16 and 18, course loading).
struct NativeGameModeState {
    u32 init_count = 0;
    u32 control_count = 0;
    u32 leave_count = 0;
    u32 course_loads = 0;
    u32 course_number = 0xFFFFFFFF;
    u32 stage_count = 66;
    const CourseAssetPack* course_pack = nullptr;
    RetailAssetStore* retail_store = nullptr;
    const DrivingDataPack* driving_data = nullptr;
    std::string message;
    std::vector<u8> scratch;
    // The attached course world, and the copy used while a game mode runs.
    CourseWorldRuntime world;
    std::array<CourseCollisionPack, 4> collision{};
    GuestBytes<280> lanes{};
    CourseWorldRuntime running_world;
    std::array<CourseCollisionPack, 4> running_collision{};
    GuestBytes<280> running_lanes{};
    u32 kind = 1;  // the game sets it through 0x43F940
    // The course the race modules read; its fields are the game's race-mode
    // globals from 0x635F2C to 0x7F95A8.
    driving::PcCourseRuntimeState44d720 course;
    // The player's vehicle of game mode 16.
    PcVehicleControlState vehicle;
    VehiclePoseFilterState pose_filter;
    // Placement defaults of the race mode.
    std::array<float, 3> up{0.0f, 1.0f, 0.0f};
    std::array<float, 3> camera_eye{0.0f, 3.3f, -4.0f};
    std::array<float, 3> camera_target{0.0f, 0.9f, 6.0f};
    float eye_height = 3.3f;
    u8 show = 1;
    u8 gameplay_attached = 0;
    u8 course_world_ready = 0;
    u8 running = 0;
    u8 token_taken = 0;
    // Course loading's own words.
    NativeCourseLoadWords loading;
};

// Group 7: the start mode (13) and the scene-owner faults.
struct NativeStartModeState {
    u32 step = 0;
    u32 sub_step = 0;
    u32 preset = 0;
    u32 fail_count = 0;
    u32 failing_routine = 0;
    u32 waits = 0;
    u32 loader_bytes = 0;   // the START loading asset's size, latched once
    u32 loader_asset_id = 0;  // 47, or 73 with network play
    u32 size_latched = 0;     // 1 once loader_bytes is stored
    u32 stage_word = 5;
    u32 offset_pair[2] = {0xFFFFFFB9, 0x38};
    u32 before_owner = 0;
    u32 owner = 0xFFFFFFFF;
    u8 network = 0;
    u8 active = 0;
    u8 start_flag = 1;  // the game's byte read through 0x43F860, written through 0x43F870
    u32 start_word = 0;
    // The start sequence's counters and words (the enter 0x49DB20 clears all
    // but the enter, control and leave counts).
    u32 enter_count = 0;    // successful enters
    u32 control_count = 0;  // control passes while active
    u32 leave_count = 0;
    u32 loader_id_count = 0;
    u32 event_count = 0;         // events set up by the enter and step 2
    u32 step60_event_count = 0;  // events set up in step 60
    u32 voice_value = 0;         // 10 to 14, chosen in step 60
    u32 step64_index = 0;        // 0 to 8
    u32 finish_count = 0;        // successful finishes of step 65
    u32 course_loads = 0;        // step 0's loads and the loads that changed the course
    u32 courses_loaded = 0;
    u32 step3_flag = 0;  // step 3 ran its extra calls
    u32 kind5_flag = 0;
    u32 timer = 0;       // 180 for kinds 3 and 4, else 120
    u32 record_word = 0;  // the record and ghost words the enter clears
    u32 ghost_word = 0;
    u32 mark_word = 0;    // set to 0xFFFFFFFF beside 0x67F614 by the enter
    GuestBytes<601> block{};
    const RaceAssetPack* race_pack = nullptr;
    const RaceAssignmentPack* assignment_pack = nullptr;
    const WorldSourcePack* world_source = nullptr;
    std::string scene;
    std::vector<u32> scene_words;
    GuestBytes<1> g_655b59{};
    GuestWord g_656234{};
    GuestWord g_67f614{};
    GuestBytes<1> g_780248{};
    GuestWord g_7f94c0{};
    GuestBytes<1> g_83036d{};
    GuestBytes<1> g_830394{};
    GuestBytes<1> g_8361b4{};
    GuestBytes<44> g_8367c0{};
    GuestBytes<96> g_84bd08{};
    GuestBytes<350> g_84bf60{};
    // The scene owner's fault record: the first routine that was not
    // answered, the one it waits for or that failed last, and the first
    // fault's message.
    u32 first_missing_service = 0;
    u32 next_service = 0;
    std::string fault_text;
    // The goal course's words.
    NativeGoalCourseWords goal;
    // The start-owned calls' words and the scene-owner service's.
    NativeStartOwnedWords owned;
    NativeSceneOwnerWords scene_owner;
};

// Group 8: the mission events' state.
struct NativeMissionState {
    std::vector<u32> missions;
    std::vector<u32> records;
    GuestWord g_680ad4{};  // traffic count
    u32 traffic_complement = 0;
    GuestWord g_64deec{0x30, 0x3A, 0x5B, 0x00};  // 0x5B3A30
    GuestWord g_64def0{0x3C, 0x3A, 0x5B, 0x00};  // 0x5B3A3C
    u32 selected[2] = {0xFFFFFFFF, 0xFFFFFFFF};
    GuestWord g_64df64{};
    GuestWord g_64e190{};
    GuestWord g_64e194{};
    GuestWord g_8037b8{};
    GuestWord g_803710{};
    GuestBytes<2> g_804388{};
    GuestWord g_80fb04{};
    GuestWord g_80fb0c{};
    GuestWord g_80fb2c{};
    GuestWord g_836388{};
};

// Group 9: the race modules' state.
struct NativeRaceState {
    GuestWord g_6840ec{};
    GuestWord g_6840f0{};
    GuestWord g_6840f4{};
    GuestWord g_7d2e80{};
    GuestWord g_7d2e88{};
    GuestWord g_7d6764{};
    GuestBytes<1> g_7dd138{};
    GuestWord g_7f1938{};
    GuestWord g_7f2428{};
    GuestWord g_7f8abc{};
    GuestBytes<2> g_8037bc{};
    GuestWord g_80fb14{};
    GuestBytes<1> g_83036c{};  // the race sound's byte
    GuestWord g_8367f4{};
    GuestBytes<60> g_83db30{};
    GuestBytes<36> g_84210c{};
    GuestBytes<2040> g_84cec8{};
    GuestBytes<540> g_84d6d8{};
    GuestBytes<72> g_84def8{};
    std::vector<u8> work;
    // The player car's parameter view's guest address (0: not lent) and the
    // two racer buffers the HUD lends at 0x44000000 and 0x44100000 (empty:
    // not lent).
    u32 parameter_view_address = 0;
    std::array<std::vector<u8>, 2> racer_buffers;
    RaceCarWorld car_world;
    NativeRaceRobots robots;
    NativeRaceSound sound;
    NativeRaceManager manager;
    PcCourseServiceState course_service;
};

// Group 11: the race effects' globals next to their state.
struct NativeRaceEffectsGlobals {
    GuestBytes<436> g_780280{};
    GuestWord g_79f5ec{};
    GuestBytes<104> g_842130{};
    GuestBytes<68> g_8a8c18{};
    GuestBytes<120> g_95af4c{};
    GuestBytes<576> g_95d860{};
    GuestWord g_98abcc{};
};

// The frontend's title-movie request, which the host reads every presented
// frame: a new identifier opens the movie (state 0 or 1) or closes it
// (state above 1); the tokens choose the frontend layer and its overlay.
struct NativeTitleMovieRequest {
    u32 id = 0;
    u32 state = 0;
    u32 token = 0;
    u32 overlay_token = 0;
    float overlay_time = 0.0f;
};

// Group 13: the frontend event (slot 405, routine descriptor 36).
struct NativeEventFunction36State {
    std::map<u32, u32> pair_counts;  // the mode-32 teardown's pair counter
    GuestBytes<4096> object_arena{};
    u8 arena_reset_byte = 0;  // kept up to date by loader stage 12
    u32 display_count = 0;
    const LoaderAssetPack* loader_pack = nullptr;
    RetailAssetStore* retail_store = nullptr;
    FrontendRecordManager record_manager;
    const RaceAssetPack* race_pack = nullptr;
    const RaceAssignmentPack* assignment_pack = nullptr;
    u8 race_mapping_ready = 0;  // cleared when a race pack is attached
    std::string save_folder;
    u32 random_seed = 1;  // the guest C runtime's seed
    FrontendSprites sprites;
    float frame_seconds = 0;
    std::array<FrontendRankings, 6> rankings;
    FrontendCarSelect car_select;
    FrontendShowroom showroom;
    FrontendTransmission transmission;
    FrontendMusic music;
    u32 title_mode = 32;
    u32 selection = 0xFFFFFFFF;
    u32 fade_in = 7;
    u32 fade_out = 5;
    u32 text_ids[2] = {661, 662};
    float scale[2] = {1.0f, 1.0f};
    u32 focus = 0xFFFFFFFF;
    u32 columns = 4;
    u32 visible = 1;
    u32 width = 640;
    std::array<std::array<u32, 4>, 136> entries{};  // first words 7
    u32 defaults[3] = {7, 7, 7};
    GuestBytes<4336> g_7804b0{};
    GuestBytes<1024> g_79fe10{};
    // The game's block at 0x7C211C (704 bytes) is the tail of this one.
    // The licence profiles; the game's common block (0x7B17F8) and active
    // licence record (0x7C23E0) are theirs.
    FrontendProfiles profiles;
    GuestBytes<68580>& g_7b17f8 = profiles.common;
    GuestBytes<1036>& g_7c23e0 = profiles.active;
    // The four request-course tables the licence progress tables are built from.
    std::array<FrontendCourseTable, 4> course_tables{};
    GuestBytes<12> g_7d26a8{};
    GuestBytes<2304> g_82e7f0{};
    GuestBytes<1> g_830364{};
    GuestBytes<1> g_830374{};
    GuestWord g_95b214{};
    // Signed: queued 2D images are refused while it is nonzero, and a
    // negative value holds the sprite clock's second step.
    GuestWord g_8a8cdc{};
    // The frontend's ten fonts, when the host has them.
    const FrontendFontPack* font_pack = nullptr;
    // The context the frontend's calls reach; set when a call attaches it.
    NativeRuntimeContext* context = nullptr;
    // The loader words of the frontend's staged and bulk loaders.
    NativeFrontendLoaderState loader;
    // The event's words, the native screens, the services' words and the
    // welcome and board words.
    NativeFrontendEventWords event;
    NativeFrontendScreens screens;
    NativeFrontendServiceWords service;
    NativeFrontendWelcomeWords welcome;
};

// The game words only LAN play maps: two bytes beside the race entry table,
// the mode word at 0x78024C, the LAN flags word and the stage lookup pair
// {last key, last answer} of 0x44C940 for the network module's calls.
struct NativeNetworkWords {
    GuestBytes<1> g_7df108{};
    GuestBytes<1> g_7df10f{};
    GuestWord g_78024c{};
    GuestWord g_659944{};
    GuestBytes<8> stage_lookup{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
};

// Group 16: statistics of the object-database step.
struct NativeObjectDbStats {
    u32 entries = 0;
    u32 builds = 0;
    u32 lookups = 0;
    u32 misses = 0;
};

namespace lan {
struct State;
}  // namespace lan

struct NativeRuntimeContext {
    NativeRuntimeContext();
    ~NativeRuntimeContext() = default;
    NativeRuntimeContext(const NativeRuntimeContext&) = delete;
    NativeRuntimeContext& operator=(const NativeRuntimeContext&) = delete;

    // Groups 1 to 5: the task and mode machinery.
    driving::PcEventControlState events;
    driving::PcEventDescriptors event_descriptors{};
    driving::PcRoutineDescriptors routine_descriptors{};
    NativeModeTable mode_table{};
    NativeModeState mode;
    // Groups 6 to 9.
    NativeGameModeState game_mode;
    NativeStartModeState start;
    NativeMissionState mission;
    NativeRaceState race;
    // Groups 10 and 11.
    PcSound sound;
    NativeRaceEffectsState effects;
    PcParticleState particles;
    NativeRaceEffectsGlobals effects_globals;
    // The attached scene renderer, its environment and the host address of
    // its render global block at 0x8A8C18; all null without one. With the
    // last set, the game's 0x8A8C18 is the renderer's block, not the 68
    // bytes of `effects_globals`.
    struct RendererLinks {
        PcSceneRenderer* renderer = nullptr;
        PcSceneEnvironment* environment = nullptr;
        u8* globals_8a8c18 = nullptr;
    } renderer_links;
    // Group 12: the start-up routine's and main loop's states.
    driving::PcPlatformInitState417740 platform_init;
    driving::PcRuntimeLoopSetupState417a20 loop_setup;
    driving::PcRuntimeLoopCleanupState417970 loop_cleanup;
    driving::PcRuntimeTimingState417890 timing;
    driving::PcRuntimeFrameState417c7b frame;
    // Group 13.
    NativeEventFunction36State frontend;
    NativeTitleMovieRequest title_movie;
    // The frontend session the host opens (title widgets, texts, callbacks).
    NativeFrontendLinks session;
    // Group 14: runtime words.
    u32 startup_routine = 0x440094;
    u32 startup_word = 0xFFFFFFFF;
    u8 object_runtime_ready = 0;
    NativeInputState input;
    const Stage17AssetPack* stage_pack = nullptr;
    u32 frame_number = 0;
    u32 first_handle = 0;
    u32 second_handle = 0;
    // The races pack relocated for the frontend's loaders.
    NativeRacesRelocation races;
    // The host's navigation requests and the words the frontend answers with.
    NativeRuntimeWords words;
    // Group 15: module runtimes, created on first use by their accessors.
    std::shared_ptr<NativeRaceAreaRuntime> race_area;
    std::shared_ptr<NativeSprite2d> sprite2d;
    std::shared_ptr<NativeRaceHudRuntime> race_hud;
    std::shared_ptr<NativeGhostRuntime> ghosts;
    std::shared_ptr<NativeRaceEnd> race_end;
    std::shared_ptr<NativeRaceTraffic> traffic;
    std::shared_ptr<NativeRaceVariants> race_variants;
    // Group 16: the game's object table and the step's and lookups' counts.
    PcObjectDb object_table;
    NativeObjectDbStats object_db;
    std::string object_db_message;
    // The host's model banks: the resources of a bank by number, loaded on
    // first use; null when the bank cannot be had.
    std::function<PcPmtResources*(u32 bank)> model_bank;
    // Group 17: the host's answer to the game's camera reset (0x4857C0).
    std::function<void()> camera_reset;
    // The scene owner's world loaders, model list and their services.
    NativeSceneWorldState scene_world;
    // The car select, transmission, music and showroom entries' words.
    NativeScreenEntriesState screen_entries;
    // The car events' and the mission events' states.
    NativeCarEventState car_events;
    NativeMissionEventState mission_events;
    // The running race's words beside the game-mode state.
    NativeRaceModeWords race_mode;
    // The words only the race area reads.
    NativeRaceAreaInputs race_area_inputs;
    // The words LAN play keeps beside the others.
    NativeNetworkWords network;
    // LAN play's module (its guest memory over this context's blocks, its
    // heap, sockets and widgets), made by the module on first use. Declared
    // last, so that it ends first, while the blocks it maps still exist.
    std::shared_ptr<lan::State> lan_module;
};

// The module runtimes of group 15 are created on first use by their
// accessors and kept until the context is destroyed.
template <typename T>
T& native_runtime_state(std::shared_ptr<T>& slot) {
    if (!slot) slot = std::make_shared<T>();
    return *slot;
}

// One game global mirrored in the context.
struct NativeRuntimeGuestBlock {
    u32 guest = 0;
    u8* host = nullptr;
    u32 length = 0;
    u8 group = 0;
};

inline constexpr std::size_t kNativeRuntimeGuestBlockCount = 81;

// Every block of the context that the game reads at a fixed address, in
// ascending guest order.
std::array<NativeRuntimeGuestBlock, kNativeRuntimeGuestBlockCount> native_runtime_guest_blocks(
    NativeRuntimeContext& context);

// Maps every block writable at its guest address.
void map_native_runtime_guest_blocks(NativeRuntimeContext& context, PcRaceMemory& memory);

}  // namespace velora::platform
