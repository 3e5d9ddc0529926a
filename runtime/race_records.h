// The race modules' records that the context holds in place and maps at
// the game's addresses. They live with the context, below the race
// folder, so the context can hold them without reaching up; the race
// modules include them through their own headers and fill them in.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <map>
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
    std::uint32_t variant9_state = 0, variant9_known = 0;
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

// The ghost state held in place in the robots' part of the context.
struct PcGhostState {
    std::vector<std::uint8_t> blocks[2];  // 13,496 and 52 bytes once constructed
};

struct PcRaceRobotState {
    std::vector<std::uint8_t> blocks[4];  // 1,284, 1,328, 3,248 and 1,688 bytes once constructed
};

// The robots' four guest heap bases.
struct RobotHeap {
    std::array<std::uint32_t, 4> bases{};  // 0x70000000, 0x71000000, 0x72000000, 0x73900000
};

struct NativeRobMotionTables {};

struct NativeRaceRobots {
    PcRaceMemory memory;
    RobotHeap heap;
    NativeRobMotionTables motion;
    PcRaceRobotState robots;
    PcGhostState ghosts;
    std::array<float, 2> extent{};  // 2608.0 and -2608.0 in a fresh context
    std::uint32_t selected = 0;     // 0xFFFFFFFF in a fresh context
    std::uint32_t chr_load_count = 0;
};

// The race modules' runtimes, created on first use by their accessors in
// the race folder; the context holds them by pointer only.
class NativeRaceAreaRuntime;
class NativeSprite2d;
class NativeRaceHudRuntime;
class NativeGhostRuntime;
class NativeRaceEnd;
class NativeRaceTraffic;

}  // namespace velora::platform
