// Runs without a player and runs that repeat: the autoplay script presses
// buttons on chosen frames (and can end the run), the input replay records
// every poll's pad snapshot or plays a recording back. Both are configured
// by small files in the home folder and are inert when those are missing.
#pragma once

#include "runtime/input_state.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace velora::runtime {

struct Autoplay {
    bool loaded = false;
    bool active = false;
    std::string script;                       // comma-separated entries
    unsigned frames = 0;                      // frame on which the exit chord goes down; 0 never
    unsigned frame_counter = 0;
    unsigned diagnostic_frame = 0xFFFFFFFFu;
    unsigned diagnostic_count = 0;
    bool no_specialised_shaders = false;
    std::FILE* trace = nullptr;               // trace.txt while trace=1

    // Reads home()/autoplay.txt, once.
    void load();
    // The buttons of every entry whose frame range holds `frame`.
    std::uint64_t at(unsigned frame) const;
    // The '+'-separated button names of `names`.
    static std::uint64_t buttons(const std::string& names);
    // One input poll of an active script: adds the frame's buttons to held
    // and newly pressed; returns the frame number (the first poll is 1).
    unsigned step(std::uint64_t& held, std::uint64_t& pressed);
    // How often the presenter's diagnostic view is cycled on frame `f`.
    unsigned diagnostic_cycles(unsigned f) const { return f == diagnostic_frame ? diagnostic_count : 0; }
    // The trace line of one poll.
    void trace_frame(unsigned f, unsigned mode, unsigned child, unsigned start_flag, unsigned start_stage, int game);
};
Autoplay& autoplay();

// " name" on its own line in the trace file, when it is open.
void trace_mark(const char* name);

inline constexpr std::size_t kReplayRecordBytes = 41;
using ReplayRecord = std::array<std::uint8_t, kReplayRecordBytes>;
ReplayRecord encode_replay_record(const PadSnapshot& snapshot);
PadSnapshot decode_replay_record(const std::uint8_t* record);

struct InputReplay {
    enum class State { off, recording, playing };
    State state = State::off;
    bool loaded = false;
    std::FILE* file = nullptr;
    std::uint64_t records = 0;

    // Reads home()/replay.txt, once, and opens the record file.
    void load();
    // The snapshot to use for this poll: recorded, replaced by the recorded
    // one, or passed through.
    PadSnapshot filter(const PadSnapshot& live);
    void close();
};
InputReplay& input_replay();

}  // namespace velora::runtime
