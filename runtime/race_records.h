// The race modules' records that the context holds in place and maps at
// the game's addresses. They live with the context, below the race
// folder, so the context can hold them without reaching up; the race
// modules include them through their own headers and fill them in.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::platform {

// The race manager's state: the host mirror of the game's 944-byte block at
// guest 0x7D3650. Its accessors take guest addresses and refuse anything
// outside the block, naming it; the rules index it by level, sector and
// rank, and an index the game would let run on stays inside these bytes or
// is refused here.
struct RaceManagerState {
    static constexpr std::uint32_t kBase = 0x7D3650;
    static constexpr std::uint32_t kBytes = 944;
    std::array<std::uint8_t, kBytes> bytes{};

    std::uint32_t u32(std::uint32_t address) const {
        const std::uint32_t at = checked(address, 4, "race manager read outside 7D3650..7D39FF");
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    }
    void put32(std::uint32_t address, std::uint32_t value) {
        const std::uint32_t at = checked(address, 4, "race manager write outside 7D3650..7D39FF");
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
    std::uint8_t u8(std::uint32_t address) const {
        return bytes[checked(address, 1, "race manager read outside 7D3650..7D39FF")];
    }
    void put8(std::uint32_t address, std::uint8_t value) {
        bytes[checked(address, 1, "race manager write outside 7D3650..7D39FF")] = value;
    }

private:
    static std::uint32_t checked(std::uint32_t address, std::uint32_t width, const char* text) {
        const std::uint32_t at = address - kBase;  // below the base wraps far above it
        if (at > kBytes - width) throw std::out_of_range(text);
        return at;
    }
};

// The race's course service state: 12 bytes the request manager's release
// clears together (0x44BF10), a ready word (0x44C080) and the mode byte
// (0x44C0A0 stores it, 0x44C090 reads it). No game code reads it at a guest
// address, so it is mapped nowhere: the context holds it beside the race
// manager.
struct PcCourseServiceState {
    std::uint8_t cleared[12] = {};
    std::uint32_t ready = 0;
    std::uint8_t mode = 0;
};

// The race-attack state word's value in the installed executable image (0
// without one): the value the game's word has before any race-attack event
// ran.
std::uint32_t race_attack_state_at_start();

// The race manager: its state (guest 0x7D3650) and the other cars' works,
// 23 x 4,336 bytes that the race area maps at guest 0x7815A0.
struct NativeRaceManager {
    static constexpr std::size_t kCarWorkBytes = 4336;
    static constexpr std::size_t kCarWorks = 23;
    RaceManagerState state;
    std::vector<std::uint8_t> car_works = std::vector<std::uint8_t>(kCarWorks * kCarWorkBytes);
    // Cleared by 0x4F0DD0 and 0x4F2AC0.
    std::vector<std::uint8_t> visibility_work = std::vector<std::uint8_t>(4 * 651);
    std::vector<std::uint8_t> score_record = std::vector<std::uint8_t>(65);
    std::uint32_t value_7de388 = 0;  // 0x458450's copy of 0x7F1938
    std::uint8_t byte_84490c = 0;    // the rules' time-extended byte, kept between calls
    // Words the manager's callees keep that no other module holds yet: the
    // words of 0x46C410 and 0x46C400, the counter of 0x495B60, the route
    // lamp word (0x48B330), the racer word 0x47DC00 clears, the variant-8
    // active byte, the variant-9 state word and its known flag and the ranks
    // of the cars by position.
    std::uint32_t word_46c410 = 0, word_46c400 = 0, counter_495b60 = 0, route_lamp = 0, racer_word = 0;
    std::uint8_t variant8_active = 0;
    // The race-attack state word (the game's 0x8421C0). Only the variant-9
    // init, control and destroy write it, and all three run here, so the
    // word is known from the start, holding the image's initial value; the
    // known flag stays for a context that takes the word over from code
    // that does not keep it.
    std::uint32_t variant9_state = race_attack_state_at_start(), variant9_known = 1;
    std::array<std::uint8_t, 256> ranks{};
    // The three the game keeps at guest addresses, mapped there with the
    // context's blocks: the game flag byte (0x780260), the mission flag byte
    // (0x836374) and the current mission record index (0x83637C, -1: none).
    std::array<std::uint8_t, 1> g_780260{};
    std::array<std::uint8_t, 1> g_836374{};
    std::array<std::uint8_t, 4> g_83637c{0xFF, 0xFF, 0xFF, 0xFF};
    // Calls answered (or passed on with success), left unanswered, and
    // skipped without a fault, per routine; the first frame each routine
    // went missing, in order.
    std::map<std::uint32_t, std::uint32_t> routed, missing, skipped;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> first_missing;
    std::uint32_t init_count = 0, control_count = 0, display_count = 0, destroy_count = 0, skipped_count = 0;
    std::uint32_t accessor_calls = 0;
    std::uint32_t fault_value = 0, fault_frame = 0;
    std::string first_message, last_message;
    bool init_complete = false, latched = false;
    std::uint32_t frame = 0;
    // The context's guest blocks as a map, made on first use (the context
    // does not move).
    PcRaceMemory context_blocks;
    bool context_blocks_made = false;
};

// 0x4B00D0 and 0x4B00E0, the two questions every module asks of the
// race-attack state word: whether a race-attack series is on (the word is
// non-zero) and whether one of its races is running (the word is 5). Empty
// while the word's known flag (bit 0) is clear: the caller reports that
// hole its own way.
inline std::optional<bool> race_attack_on_4b00d0(const NativeRaceManager& manager) {
    if ((manager.variant9_known & 1) == 0) return std::nullopt;
    return manager.variant9_state != 0;
}
inline std::optional<bool> race_attack_running_4b00e0(const NativeRaceManager& manager) {
    if ((manager.variant9_known & 1) == 0) return std::nullopt;
    return manager.variant9_state == 5;
}

// The race input's records, which the player car reads its controls from:
// the switch bits with their edges, and the analog values (steering
// -127..127, pedals 0..255, four raw axes) with last tick's and the pedal
// edges.
struct PcInputSwitchRecord {
    std::uint32_t current = 0;
    std::uint32_t previous = 0;
    std::uint32_t pressed = 0;
    std::uint32_t released = 0;
};

struct PcInputAnalog {
    struct Values {
        std::int32_t steer = 0;
        std::uint32_t accel = 0;
        std::uint32_t brake = 0;
        std::int32_t axes[4] = {};
    };
    Values current;
    Values previous;
    std::uint32_t accel_edge = 0;
    std::uint32_t brake_edge = 0;
};
static_assert(sizeof(PcInputAnalog) == 64);

struct RaceInputState {
    PcInputSwitchRecord switches;
    PcInputAnalog analog;
    float digital_steer = 0.0f;          // -1..1
    std::uint32_t joystick_config = 0;   // the game's 0x7D6880
    std::int8_t steering_option = 0;     // copy of the option byte 0x7C24CB
};

// The player car's side of the race, kept between frames, in the game's
// order. The game words it mirrors besides the network block live once in
// the race state (NativeRaceState): network flag g_7dd138, network frame
// g_7f1938, ghost record g_83db30, road flag g_80fb14, thrill mode g_7f2428
// and set speed g_7f8abc.
struct RaceCarWorld {
    RaceInputState input;
    // The network block (guest 0x7DE418..0x7E0417): +0 player record count,
    // 108-byte records from +4, the rank table at +3,328.
    std::array<std::uint8_t, 8192> car_block_7de418{};
    std::uint8_t coli_flag = 0;
    float slip_input = 0.0f;
    std::array<std::uint8_t, 960> vibration_table{};
    std::uint32_t course_end_word = 0;
    std::array<std::uint8_t, 128> coli_block{};
    std::array<std::uint8_t, 8> coli_words{};
    std::array<std::uint8_t, 8> coli_carry{};
    // The 18 course collision lane selectors, the two game bytes the
    // control's first children report (0x43F9F0 reads the pause byte of
    // the frontend event, 0x43F9C0 this one), the recording byte of the
    // stage progress, the night-and-tunnel byte and the 30-entry progress history (the layout of
    // PcStageProgressHistory: count, offsets, progress).
    std::array<std::uint32_t, 18> lane_selectors{};
    std::uint8_t second_flag = 0;
    std::uint8_t progress_record = 0;
    std::uint8_t night_flags = 0;  // bit 3 night, bit 4 tunnel
    std::array<std::uint8_t, 124> progress_history{};
    std::uint32_t run_count = 0;
    // x86 address of a child nobody answered -> times.
    std::map<std::uint32_t, std::uint32_t> misses;
    std::uint32_t fault_address = 0;
    std::string fault_message;
};

// The race sound's state: the host mirror of the game's globals at guest
// 0x955AE0..0x956467, reached by guest address and refused outside them,
// followed by the cheer's and the road sound's own words.
struct RaceSoundState {
    static constexpr std::uint32_t kBase = 0x955AE0;
    static constexpr std::uint32_t kBytes = 2440;
    std::array<std::uint8_t, kBytes> bytes{};
    std::uint32_t cheer_intensity = 0;
    std::uint32_t cheer_level = 0;
    std::uint32_t cheer_frames = 0;
    float cheer_phase = 0.0f;
    std::array<std::uint32_t, 2> road_ids{};  // last ICS id of channels 5 and 4

    std::uint32_t u32(std::uint32_t address) const {
        const std::uint32_t at = checked(address);
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    }
    std::int32_t i32(std::uint32_t address) const { return static_cast<std::int32_t>(u32(address)); }
    float f32(std::uint32_t address) const {
        const std::uint32_t bits = u32(address);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void put32(std::uint32_t address, std::uint32_t value) {
        const std::uint32_t at = checked(address);
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
    }
    void putf(std::uint32_t address, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        put32(address, bits);
    }

private:
    static std::uint32_t checked(std::uint32_t address) {
        const std::uint32_t at = address - kBase;  // below the base wraps far above it
        if (at > kBytes - 4) throw std::out_of_range("race sound state address outside 955AE0..956467");
        return at;
    }
};

// The race sound's state.
struct NativeRaceSound {
    // Installed by the host: whether its audio output is open; plays a
    // sound command (true when the id, the low 11 bits, is at most 576 and
    // its effect buffer holds samples; false when the host cannot pump its
    // audio); stops the menu sound effects.
    std::function<bool()> audio_ready;
    std::function<bool(std::uint32_t command)> play;
    std::function<void()> clear_all;
    // The ring of one-shot sound requests the race sound drains: 32 ids, the
    // drained and write indices, and the gate byte.
    std::array<std::uint8_t, 128> ring{};
    std::array<std::uint8_t, 8> ring_indices{};
    std::uint8_t ring_gate = 0;
    // The sound-flags byte (its two low bits 2: the race's own volume) and
    // the race's sound volume.
    std::uint8_t sound_flags = 0;
    float race_volume = 0.0f;
    RaceSoundState state;
    // What reached the sound manager: the last value per (channel << 32) |
    // command, the effect commands played and refused, the answered game
    // routines and the unanswered ones, each counted.
    std::map<std::uint64_t, std::uint32_t> ics_values;
    std::map<std::uint32_t, std::uint32_t> played, refused, service_calls, missing;
    std::uint32_t inits = 0, controls = 0, destroys = 0, skipped = 0, ics = 0, clear_alls = 0, comm_trans = 0;
    std::uint8_t init_done = 0;
    std::uint8_t fault_latched = 0;
    std::uint32_t fault_pc = 0;
    std::string message;  // the last fault or refusal
};

// The race effects' own state. The game blocks it shares with the rest of
// the context (0x780280, 0x79F5EC, 0x842130, 0x8A8C18, 0x95AF4C, 0x95D860,
// 0x98ABCC) stay in the context's effects globals; this holds what only the
// module uses: the renderer's two blocks, the scratch blocks every map
// build refills, the two fault latches, the run counters and the map.
struct NativeRaceEffectsState {
    std::uint32_t selected = 0;  // 0xFFFFFFFF in a fresh context
    std::uint8_t enabled = 0;    // 1 in a fresh context

    // Set by the host when it attaches the scene renderer; either may be null.
    std::uint8_t* renderer_lights = nullptr;        // 2,400 bytes, guest 0x899B98
    std::uint8_t* renderer_globals_8a8c18 = nullptr;  // 68 bytes, guest 0x8A8C18
    // Bank 87 was asked for once and missing: it is not asked for again.
    std::uint8_t bank87_missing = 0;

    // Scratch blocks, rebuilt by every map build.
    std::array<std::uint8_t, 4> pointer_79f5ec{};
    std::array<std::uint8_t, 40> event_status{};
    std::array<std::uint8_t, 1> event_status_397{};  // the ending's slot, which the flare reads
    std::array<std::uint8_t, 36> race_globals{};
    std::array<std::uint8_t, 4> alias_799d18{};
    std::array<std::uint8_t, 4> alias_79f574{};
    std::array<std::uint8_t, 16> lane_first{};
    std::array<std::uint8_t, 16> lane_second{};
    std::array<std::uint8_t, 44> block_82e7c0{};
    std::array<std::uint8_t, 72> bank87_descriptor{};
    std::array<std::uint8_t, 4> bank87_pointer{};
    std::array<std::uint8_t, 72> bank208_descriptor{};
    std::array<std::uint8_t, 4> bank208_pointer{};
    std::array<std::uint8_t, 4> zero_7f94c0{};
    std::array<std::uint8_t, 4> word_95af0c{};
    std::array<std::uint8_t, 8> screen_pair{};

    // The latches: the scene's (address, 0 = none) and the particles'
    // (message, empty = none). Nothing clears them.
    std::uint32_t scene_fault = 0;
    std::string scene_message;
    std::uint32_t particle_fault = 0;
    std::string particle_message;

    // Runs that raised nothing.
    std::uint32_t scene_inits = 0;
    std::uint32_t scene_controls = 0;
    std::uint32_t scene_destroys = 0;
    std::uint32_t particle_inits = 0;
    std::uint32_t particle_controls = 0;
    std::uint32_t displays = 0;
    std::uint32_t smokes = 0;
    std::uint32_t flares = 0;

    // Refusals of the unported service, per callee.
    std::map<std::uint32_t, std::uint32_t> unported;

    PcRaceMemory memory;
};

// The particle state, constructed in place in the context. Its first word
// (0x98ABCC), 68-byte scratch block (0x8A8C18) and 120-byte globals
// (0x95AF4C) are the context's effects globals.
struct PcParticleState {
    static constexpr std::size_t kDataBytes = 6048;       // guest 0x74E8E0
    static constexpr std::size_t kWorkBytes = 707916;     // guest 0x8A8CE4
    static constexpr std::size_t kTireMarkBytes = 60;     // guest 0x64FE1C
    static constexpr std::size_t kSecondBytes = 86408;    // guest 0x819638

    PcParticleState() : work(kWorkBytes), second(kSecondBytes) {}

    // The copies of the executable's particle data and tyre-mark table,
    // taken once per context on first use: what the game writes there stays
    // for later races.
    std::array<std::uint8_t, kDataBytes> data{};
    std::array<std::uint8_t, kTireMarkBytes> tire_marks{};
    std::uint8_t copied = 0;
    std::vector<std::uint8_t> work;
    std::vector<std::uint8_t> second;
};

// The game's object table (guest 0x7CC1E0): name hashes and model handles,
// filled from the installation's object list and searched by name. The
// fields follow the game's table; the robots' folder owns the routines.
struct PcObjectDb {
    static constexpr std::uint32_t kCapacity = 3200;
    struct Entry {
        std::int32_t hash = 0;
        std::uint32_t handle = 0;
    };
    std::array<Entry, kCapacity> entries{};
    std::uint32_t count = 0;
    std::uint8_t sorted = 0;
    std::uint32_t word_a = 0;
    std::uint32_t word_b = 0;
    std::uint32_t word_c = 0;
    std::uint8_t built = 0;
};

class PcSceneRenderer;

// The robots' guest blocks (robot globals 0x82F0F0, robot works 0x7A01E0,
// robots data image 0x654568), built once with the context and kept from
// race to race. The data image starts as the game image's bytes.
struct PcRaceRobotState {
    static constexpr std::uint32_t kGlobals = 0x82F0F0, kGlobalBytes = 2592;
    static constexpr std::uint32_t kWorks = 0x7A01E0, kWorkBytes = 1152;
    static constexpr std::uint32_t kData = 0x654568, kDataBytes = 1120;
    PcRaceRobotState();
    std::vector<std::uint8_t> globals;
    std::vector<std::uint8_t> works;
    std::vector<std::uint8_t> data;
};
// The game image's robots data (0x654568, 1,120 bytes), copied at
// installation; zero without an image.
extern std::array<std::uint8_t, PcRaceRobotState::kDataBytes> RaceRobotsDataImage;

// The robot heap (guest 0x72000000 to 0x73000000): blocks of 16-byte
// multiples handed to robot code. A freed block stays mapped (a caller may
// still hold its address) and is handed out again to the first request it
// fits, so the heap does not grow from race to race.
struct RobotHeap {
    static constexpr std::uint32_t kBase = 0x72000000, kLimit = 0x73000000;
    struct Block {
        std::uint32_t address = 0;
        std::vector<std::uint8_t> bytes;
        bool live = false;
    };
    std::vector<Block> blocks;
    std::uint32_t next = kBase;
    std::uint32_t allocations = 0;
    std::uint32_t frees = 0;

    // Guest malloc: the block's address, or 0 when it cannot be had. The
    // block's bytes read 0xCD; it is not mapped here.
    std::uint32_t malloc(std::uint32_t n);
    // Guest free: 0 does nothing; an address the heap did not hand out (or
    // handed out and took back) throws.
    void free(std::uint32_t address);
    // Maps every block, live or dead, writable.
    void map(PcRaceMemory& memory);
};

// A block of a robot file heap: {guest address, bytes}.
struct RobFileHeapBlock {
    std::uint32_t address = 0;
    std::vector<std::uint8_t> bytes;
};

// The RobMotion tables (0x84D970, 1,284 bytes) and the motion heap
// (0x70000000..) with the counters of their load.
struct NativeRobMotionTables {
    static constexpr std::uint32_t kTables = 0x84D970, kTableBytes = 1284;
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(kTableBytes, 0);
    std::vector<RobFileHeapBlock> heap;
    std::uint32_t next = 0x70000000;
    std::uint32_t runs = 0;
    std::uint32_t files = 0;
    std::uint32_t fault = 0;
    std::uint32_t groups = 0;
    bool loaded = false;
    std::string status;
    // The blocks of the last tables load (bone.bin, motdata_table.bin) and
    // the block each group was last loaded into: a load of the same
    // lengths takes them back, so the heap does not grow race after race.
    std::vector<std::uint32_t> table_blocks;
    std::array<std::uint32_t, 63> group_blocks{};
};

// The robots module: its state, its guest map (rebuilt at every entry),
// its heaps, latches and counters. Held in place in the context.
struct NativeRaceRobots {
    PcRaceRobotState robot;
    PcRaceMemory memory;
    RobotHeap heap;
    // Host words mapped at 0x799D18, 0x79F574, 0x7F94C0, 0x78024C, 0x780258
    // and 0x78026C: snapshots taken by each map.
    std::array<std::uint32_t, 6> snapshot{};
    std::array<std::uint8_t, 410> slot_bytes{};  // 0x79FB48
    std::map<std::uint32_t, std::uint32_t> missing;
    std::map<std::uint32_t, std::uint32_t> answered;
    std::map<std::uint32_t, std::uint32_t> unmapped;
    // When set, the call hook appends every call it is given, in the order
    // the calls are made (a caller before its callees): callee, ecx,
    // argument count, the arguments, then the answer once it is known
    // (0xFFFFFFFF stays for a call that threw). Null in a race.
    std::vector<std::uint32_t>* call_log = nullptr;
    std::uint32_t inits = 0, controls = 0, displays = 0, destroys = 0;
    // The two robots the ending's car shadow is aimed between (their works);
    // the ending keeps them, 0 until it runs.
    std::array<std::uint32_t, 2> ending_pair{};
    std::uint32_t skipped = 0;
    std::uint32_t completed = 0;
    std::string fault_text;
    std::array<std::uint32_t, 8> latches{};
    std::array<std::string, 8> fault_texts;
    NativeRobMotionTables motion;
    // The robot display's state (0x8573D0), built on the first map.
    std::vector<std::uint8_t> display_state = std::vector<std::uint8_t>(1328, 0);
    bool display_built = false;
    // Zero-filled game globals: 0x857900 (swing-chain scratch and joint
    // matrices, display records of slots 3 to 7), 0x85DE50 (swing-chain
    // globals), 0x95B270 (flag cloth record), 0x85FF20 (flag draw data),
    // 0x95AEAC (flag globals), 0x85B2B8 (motion engine globals).
    static constexpr std::array<std::uint32_t, 6> kDisplayBlockAddresses = {0x857900, 0x85DE50, 0x95B270,
                                                                             0x85FF20, 0x95AEAC, 0x85B2B8};
    static constexpr std::array<std::uint32_t, 6> kDisplayBlockBytes = {13496, 20, 3248, 1688, 24, 52};
    std::array<std::vector<std::uint8_t>, 6> display_blocks = [] {
        std::array<std::vector<std::uint8_t>, 6> b;
        for (std::size_t i = 0; i < b.size(); ++i) b[i].assign(kDisplayBlockBytes[i], 0);
        return b;
    }();
    std::uint32_t frame_step = 0;  // 0x842114
    PcSceneRenderer* renderer = nullptr;
    // The character heap (0x71000000..0x72000000).
    std::vector<RobFileHeapBlock> character_heap;
    std::uint32_t character_next = 0x71000000;
    // The AUTOSCENE work (0x73800000) and the script heap (0x73900000..).
    std::array<std::uint8_t, 304> autoscene_work{};
    std::vector<RobFileHeapBlock> script_heap;
    std::uint32_t script_next = 0x73900000;
    std::vector<std::uint32_t> script_handles;
    std::array<std::uint32_t, 22> event_work{};  // 0x79F010 + 60 k
    std::uint32_t current_work = 0;              // 0x799CA0
    std::uint32_t autoscene_latch = 0;
    std::string autoscene_text;
    std::uint32_t autoscene_calls = 0, autoscene_draws = 0, autoscene_skipped = 0;
    std::map<std::uint32_t, std::uint32_t> declined;
    // The two words only 0x4AF520 uses, and 0x44C940's cache.
    std::uint32_t word_4af520 = 0;
    std::uint32_t word_4af520_before = 0;
    std::uint32_t cache_44c940_key = 0xFFFFFFFF;
    std::uint32_t cache_44c940_value = 0;
    // The character load's counters.
    std::uint32_t chr_load_count = 0;
    std::uint32_t chr_files = 0;
    std::uint32_t chr_fault = 0;
    bool chr_loaded = false;
    std::string chr_status;
    // Kept from the first layout of this record.
    std::array<float, 2> extent{2608.0f, -2608.0f};
    std::uint32_t selected = 0xFFFFFFFF;
};

// The race modules' runtimes, created on first use by their accessors in
// the race folder; the context holds them by pointer only.
class NativeRaceAreaRuntime;
class NativeSprite2d;
class NativeRaceHudRuntime;
class NativeGhostRuntime;
class NativeRaceEnd;
class NativeRaceTraffic;
struct NativeRaceVariants;

}  // namespace velora::platform
