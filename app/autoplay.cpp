/*
 * Turns two small text files into pad input: a script matched against a running poll count, and a
 * stream of fixed-size records written or read one per poll. Each lives in a single process-wide
 * object whose loader does its work on the first call only. A script step ORs its buttons into the
 * caller's masks, while the replay filter returns a whole snapshot, live or recorded. Trace output
 * goes through the script object's file and does nothing until that is open.
 */
#include "app/autoplay.h"

#include "app/host_records.h"
#include "bridge/bytes.h"

#include <cstring>
#include <string_view>

namespace velora::runtime {

namespace {

// Decimal digits from the start, as far as they go; anything else reads 0.
unsigned leading_number(std::string_view text) {
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Clamped each round, so the 64-bit value cannot overflow however many digits follow:
        // 4294967296 reads as 4294967295.
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
    }
    return static_cast<unsigned>(value);
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void strip_end(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
}

using driving::Bytes;

void put_u64(std::uint8_t* out, std::uint64_t v) {
    Bytes::store32(out, static_cast<std::uint32_t>(v));
    Bytes::store32(out + 4, static_cast<std::uint32_t>(v >> 32));
}
void put_i32(std::uint8_t* out, std::int32_t v) { Bytes::store32(out, static_cast<std::uint32_t>(v)); }
std::uint64_t get_u64(const std::uint8_t* in) {
    return Bytes::load32(in) | (static_cast<std::uint64_t>(Bytes::load32(in + 4)) << 32);
}
std::int32_t get_i32(const std::uint8_t* in) { return static_cast<std::int32_t>(Bytes::load32(in)); }

}  // namespace

Autoplay& autoplay() {
    static Autoplay record;
    return record;
}

void Autoplay::load() {
    if (loaded) return;
    // Set before the file is opened, so a missing file is not looked for again.
    loaded = true;
    const std::string path = home() + "/autoplay.txt";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        std::string line(buffer);
        strip_end(line);
        if (starts_with(line, "script=")) {
            // Several script lines join into one list: 5:A and 9-12:B become 5:A,9-12:B.
            if (!script.empty()) script += ',';
            script += line.substr(7);
        } else if (starts_with(line, "nospec=1")) {
            no_specialised_shaders = true;
        } else if (starts_with(line, "nocube=1")) {
            cube_disabled() = true;
        } else if (starts_with(line, "trace=1")) {
            if (trace == nullptr) trace = std::fopen((home() + "/trace.txt").c_str(), "wb");
        } else if (starts_with(line, "frames=")) {
            frames = leading_number(std::string_view(line).substr(7));
        } else if (starts_with(line, "diag=")) {
            const std::string_view rest = std::string_view(line).substr(5);
            diagnostic_frame = leading_number(rest);
            const std::size_t colon = rest.find(':');
            // diag=300:4 gives frame 300 and count 4; without a number after the frame the count
            // stays as it was, 0 by default.
            if (colon != std::string_view::npos && colon + 1 < rest.size()) {
                diagnostic_count = leading_number(rest.substr(colon + 1));
            }
        }
    }
    std::fclose(file);
    active = true;
}

std::uint64_t Autoplay::buttons(const std::string& names) {
    static constexpr struct {
        const char* name;
        std::uint64_t mask;
    } kNames[] = {{"A", snap::kA},          {"B", snap::kB},         {"X", snap::kX},          {"Y", snap::kY},
                  {"L", snap::kL},          {"R", snap::kR},         {"ZL", snap::kZL},        {"ZR", snap::kZR},
                  {"PLUS", snap::kPlus},    {"MINUS", snap::kMinus}, {"LS", snap::kLeftStick}, {"RS", snap::kRightStick},
                  {"LEFT", snap::kLeft},    {"UP", snap::kUp},       {"RIGHT", snap::kRight},  {"DOWN", snap::kDown}};
    std::uint64_t mask = 0;
    std::string_view rest = names;
    while (true) {
        const std::size_t plus = rest.find('+');
        const std::string_view name = rest.substr(0, plus);
        for (const auto& entry : kNames) {
            // Names must match exactly, in capitals; an unknown or empty one adds nothing, so
            // A+FOO gives just A.
            if (name == entry.name) mask |= entry.mask;
        }
        if (plus == std::string_view::npos) break;
        rest = rest.substr(plus + 1);
    }
    return mask;
}

std::uint64_t Autoplay::at(unsigned frame) const {
    std::uint64_t mask = 0;
    std::string_view rest = script;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view range = entry.substr(0, colon);
        const std::size_t dash = range.find('-');
        const unsigned first = leading_number(range);
        const unsigned last = dash == std::string_view::npos ? first : leading_number(range.substr(dash + 1));
        // Both ends are included: 10-20:A+B holds both buttons on frames 10 to 20, and 7:X holds
        // only on frame 7. Overlapping entries add up.
        if (frame >= first && frame <= last) mask |= buttons(std::string(entry.substr(colon + 1)));
    }
    return mask;
}

// Newly pressed buttons are found by working out the frame before again, so no earlier mask is
// stored: with 5-7:A, A is held on frames 5 to 7 and pressed on 5 only. ORing the results in
// leaves the caller's own buttons in place.
unsigned Autoplay::step(std::uint64_t& held, std::uint64_t& pressed) {
    const unsigned f = ++frame_counter;
    std::uint64_t current, previous;
    if (frames != 0 && f >= frames) {
        current = snap::kExitChord;
        // From this frame on the chord replaces the script. The earlier mask is 0 on the first
        // such frame, so the whole chord counts as newly pressed even if the script already held
        // part of it.
        previous = f > frames ? snap::kExitChord : 0;
    } else {
        current = at(f);
        previous = f > 1 ? at(f - 1) : 0;
    }
    held |= current;
    pressed |= current & ~previous;
    return f;
}

void Autoplay::trace_frame(unsigned f, unsigned mode, unsigned child, unsigned start_flag, unsigned start_stage,
                           int game) {
    if (trace == nullptr) return;
    std::fprintf(trace, "f=%u mode=%u child=%u start=%u/%u game=%d\n", f, mode, child, start_flag, start_stage, game);
    std::fflush(trace);
}

void trace_mark(const char* name) {
    std::FILE* trace = autoplay().trace;
    if (trace == nullptr) return;
    std::fprintf(trace, " %s\n", name);
    std::fflush(trace);
}

// Byte 0 is the connection, three 64-bit masks start at 1, 9 and 17, and four 32-bit stick values
// at 25, 29, 33 and 37, ending at 41. The decoder repeats these offsets and recordings carry no
// header, so a change must be made in both and makes earlier files misread.
ReplayRecord encode_replay_record(const PadSnapshot& s) {
    ReplayRecord r{};
    r[0] = s.connected ? 1 : 0;
    put_u64(&r[1], s.held);
    put_u64(&r[9], s.pressed);
    put_u64(&r[17], s.released);
    put_i32(&r[25], s.left_x);
    put_i32(&r[29], s.left_y);
    put_i32(&r[33], s.right_x);
    put_i32(&r[37], s.right_y);
    return r;
}

PadSnapshot decode_replay_record(const std::uint8_t* r) {
    PadSnapshot s;
    s.connected = r[0] != 0 ? 1 : 0;
    s.held = get_u64(r + 1);
    s.pressed = get_u64(r + 9);
    s.released = get_u64(r + 17);
    s.left_x = get_i32(r + 25);
    s.left_y = get_i32(r + 29);
    s.right_x = get_i32(r + 33);
    s.right_y = get_i32(r + 37);
    return s;
}

InputReplay& input_replay() {
    static InputReplay record;
    return record;
}

void InputReplay::load() {
    if (loaded) return;
    loaded = true;
    std::FILE* config = std::fopen((home() + "/replay.txt").c_str(), "rb");
    if (config == nullptr) return;
    char buffer[256];
    std::string mode, name;
    if (std::fgets(buffer, sizeof buffer, config) != nullptr) mode = buffer;
    if (std::fgets(buffer, sizeof buffer, config) != nullptr) name = buffer;
    std::fclose(config);
    strip_end(mode);
    strip_end(name);
    // The name is taken within the home folder. A mode other than record or play, or a file that
    // does not open, leaves the replay off.
    if (name.empty()) name = "replay.bin";
    const std::string path = home() + "/" + name;
    if (mode == "record") {
        file = std::fopen(path.c_str(), "wb");
        if (file) state = State::recording;
    } else if (mode == "play") {
        file = std::fopen(path.c_str(), "rb");
        if (file) state = State::playing;
    }
    const char* what = state == State::recording ? "recording to" : state == State::playing ? "playing" : "off,";
    std::fprintf(stderr, "input replay: %s %s\n", what, path.c_str());
}

PadSnapshot InputReplay::filter(const PadSnapshot& live) {
    load();
    if (state == State::playing) {
        ReplayRecord record{};
        // A short read, at the end or in a cut-off record, ends the playback for good: the live
        // pad is used from this poll on.
        if (std::fread(record.data(), 1, record.size(), file) == record.size()) {
            records += 1;
            return decode_replay_record(record.data());
        }
        std::fprintf(stderr, "input replay: end after %llu frames, live pad\n",
                     static_cast<unsigned long long>(records));
        close();
        return live;
    }
    if (state == State::recording) {
        const ReplayRecord record = encode_replay_record(live);
        if (std::fwrite(record.data(), 1, record.size(), file) != record.size()) {
            close();
            return live;
        }
        records += 1;
        // 600 records are 24600 bytes; flushing here limits what a crash can lose.
        if (records % 600 == 0) std::fflush(file);
    }
    return live;
}

// May be called again, since a null file is passed over. loaded stays set, so a closed replay does
// not start anew on the next poll.
void InputReplay::close() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
    state = State::off;
}

}  // namespace velora::runtime
