/*
 * Turns the VLR_HOST_ environment switches into settings and, once per poll, applies the state
 * changes they ask for and composes log text about the running game. The settings are parsed once
 * and kept; host_diagnostics_poll passes them with a long-lived HostDiagnostics object to poll,
 * which makes its changes to the context first, then lets stall look for waiting services and
 * standstill, and last lets trace print its periodic lines and event dumps. These steps append to
 * one shared string, which goes to stderr in a single write. The object's done flags, counters and
 * last seen values carry over between polls, so one-time actions and repeated lines depend on the
 * same object being used throughout.
 */
#include "app/host_diagnostics.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "app/profile.h"
#include "bridge/pc_race_memory.h"
#include "effects/native_race_effects.h"
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_robots.h"
#include "race/race_ghosts.h"
#include "race/race_sound.h"
#include "render/pc_scene_renderer.h"
#include "runtime/mode_control.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/vehicle_construction.h"
#include "vehicle/vehicle_records.h"

namespace velora::runtime {

namespace {

using platform::NativeRuntimeContext;

// Tries a 512-byte stack buffer first and formats a second time, straight into the string, when
// the text does not fit. The attribute lets the compiler check arguments against the format. No
// argument may point into `out`, because the resize before the second pass can move its storage.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative count means the formatting failed; the string is left as it was.
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(n));
        return;
    }
    // For a text of 600 characters the string first grows by 601, since vsnprintf also writes a
    // terminating zero, and is then cut back to 600 new characters. The argument list is started
    // again because the first pass has used it up.
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    va_start(args, format);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, args);
    va_end(args);
    out.resize(at + static_cast<std::size_t>(n));
}

// A number at `p` in `base`, `p` moved past it; `fallback` when none.
std::uint64_t number(const char*& p, int base, std::uint64_t fallback) {
    // strtoull skips leading white space and accepts a sign, and gives the largest 64-bit value on
    // overflow. Base 0 lets the text choose: "0x10" is 16, "010" is 8 and "10" is 10. When no
    // digits are found, `p` stays where it was, which callers use to detect it.
    char* end = nullptr;
    const unsigned long long v = std::strtoull(p, &end, base);
    if (end == p) return fallback;
    p = end;
    return v;
}

// Saturates instead of dropping high bits: 0x100000000 becomes 0xFFFFFFFF, where a plain cast
// would give 0.
std::uint32_t clamp32(std::uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); }

// The owner object's words (the frontend owner lives in the first bytes of
// the frontend's 4,096-byte object arena).
std::uint32_t owner_u32(const NativeRuntimeContext& c, std::size_t offset) {
    // There is no range check here, so the offset must leave four bytes inside the arena; the
    // callers use 0, 1156 and 1168.
    return driving::Bytes::load32(c.frontend.object_arena.data() + offset);
}

template <std::size_t N>
std::uint32_t block_u32(const std::array<std::uint8_t, N>& block, std::size_t offset) {
    // A word that would reach past the end reads as 0. In a block of 4,096 bytes offset 4092 is
    // the last one read and 4093 already gives 0.
    return offset + 4 <= N ? driving::Bytes::load32(block.data() + offset) : 0;
}
template <std::size_t N>
std::int32_t block_i32(const std::array<std::uint8_t, N>& block, std::size_t offset) {
    // The same bits read as a signed number, so 0xFFFFFFFF shows as -1; out of range stays 0.
    return static_cast<std::int32_t>(block_u32(block, offset));
}
template <std::size_t N>
std::int16_t block_i16(const std::array<std::uint8_t, N>& block, std::size_t offset) {
    // Low byte first: the bytes FE FF make 0xFFFE, which the cast turns into -2.
    return offset + 2 <= N ? static_cast<std::int16_t>(block[offset] | (block[offset + 1] << 8)) : 0;
}
template <std::size_t N>
double block_f32(const std::array<std::uint8_t, N>& block, std::size_t offset) {
    // The bits are copied into a float, because reading the integer through a float pointer would
    // break the aliasing rules. An offset out of range gives bits 0 and so 0.0.
    const std::uint32_t bits = block_u32(block, offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// 32-bit FNV-1a over bytes.
std::uint32_t fnv1a32(std::uint32_t h, const std::uint8_t* p, std::size_t n) {
    // The running value comes in and goes out, so hashing one block and passing the result on for
    // the next equals hashing both joined together. The multiplication is meant to wrap at 32
    // bits.
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

constexpr std::uint32_t kUnlockOffset = 40;   // of the active licence record
// 996 bytes of 8 bits. The last valid bit, 7967, falls in byte 40 + 995 = 1035.
constexpr std::uint64_t kUnlockBits = 7968;   // its bytes 40 to 1,035
// Guest address of a word that holds another guest address; goal_course writes 104 bytes past the
// address found there.
constexpr std::uint32_t kGoalCourseRoot = 0x799D18;
// Characters without the terminating zero; buffers take one more, and a longer status line is cut.
constexpr std::size_t kStatusMax = 359;

}  // namespace

const char* const kHostOverlaySample =
    "FPS 59.9 16.7ms\nCPU 12.3ms 74%\nGPU 10.1ms 61%\nCLK 1020/768 MHz\nSND 40ms skip 0\n100% noAA 16:9";

// Takes the lookup as an argument so that settings can be built from a source other than the
// process environment. An empty function leaves the settings at their defaults. Strings it returns
// are parsed at once, and only the text of the all-events list is copied.
HostDiagnosticSettings host_diagnostic_settings_from(const std::function<const char*(const char*)>& lookup) {
    HostDiagnosticSettings s;
    auto get = [&](const char* name) -> const char* { return lookup ? lookup(name) : nullptr; };
    const char* v = nullptr;

    // For switches tested like this one the presence of the variable counts, not its text: a value
    // of "0" turns them on as well.
    s.exe_state = get("VLR_HOST_EXE_STATE") != nullptr;
    if ((v = get("VLR_HOST_GOAL")) != nullptr) {
        const char* p = v;
        s.goal = true;
        s.goal_frame = clamp32(number(p, 10, 0));
        // Searched in the whole text, while the state is read only after the first colon. So
        // "600:2:every" gives frame 600, state 2 and repetition, but in "600:every:2" the 2 is not
        // read and the state keeps its default.
        s.goal_every = std::strstr(v, ":every") != nullptr;
        // "N:every" names no state: the race is over with state 1.
        const char* colon = std::strchr(v, ':');
        // isdigit is defined only for values of unsigned char and EOF, hence the cast for
        // characters that may be negative.
        if (colon != nullptr && std::isdigit(static_cast<unsigned char>(colon[1]))) {
            const char* q = colon + 1;
            s.goal_state = clamp32(number(q, 10, 1));
        }
    }
    if ((v = get("VLR_HOST_GOAL_COURSE")) != nullptr) {
        const char* p = v;
        s.goal_course = true;
        // Unlike the clamped settings this one keeps the low 32 bits: 0x100000001 becomes 1.
        s.goal_course_value = static_cast<std::uint32_t>(number(p, 0, 0));
    }
    s.overlay = get("VLR_HOST_OVERLAY") != nullptr;
    if ((v = get("VLR_HOST_UNLOCK")) != nullptr) {
        s.unlock = true;
        const char* p = v;
        // "3,0x10" gives bits 3 and 16. Where no number starts, `p` has not moved and one
        // character is skipped, so the loop ends for any text and "3,,5" simply yields 3 and 5.
        while (*p != '\0') {
            const char* before = p;
            const std::uint64_t bit = number(p, 0, 0);
            if (p != before) s.unlock_bits.push_back(bit);
            if (*p != '\0') ++p;  // the one separating character
        }
    }
    if ((v = get("VLR_HOST_STALL")) != nullptr) {
        const char* p = v;
        // 5400 applies when the variable is set but holds no number; when it is absent the default
        // of the settings type stays.
        s.stall_threshold = clamp32(number(p, 10, 5400));
    }
    if ((v = get("VLR_HOST_CAMERA")) != nullptr) {
        const char* p = v;
        s.camera = true;
        // Hexadecimal with or without the 0x prefix, and not clamped, since poll compares the full
        // 64-bit value with the block's size. "1F:120" means offset 0x1F from race frame 120 on;
        // "1F:" falls back to frame 60.
        s.camera_offset = number(p, 16, 0);
        if (*p == ':') {
            ++p;
            s.camera_frame = clamp32(number(p, 10, 60));
        }
    }
    if ((v = get("VLR_HOST_MODE")) != nullptr) {
        const char* p = v;
        s.mode = true;
        // "32:500" asks for mode 32 at poll 500, and "32:" for the same mode at poll 300.
        s.mode_value = clamp32(number(p, 10, 0));
        if (*p == ':') {
            ++p;
            s.mode_poll = clamp32(number(p, 10, 300));
        }
    }
    s.skip_ending = get("VLR_HOST_SKIP_ENDING") != nullptr;
    s.trace = get("VLR_HOST_TRACE") != nullptr;
    s.racers = get("VLR_HOST_RACERS") != nullptr;
    s.owner_debug = get("VLR_HOST_OWNERDEBUG") != nullptr;
    s.car_debug = get("VLR_HOST_CARDEBUG") != nullptr;
    s.area = get("VLR_HOST_AREA") != nullptr;
    s.race = get("VLR_HOST_RACE") != nullptr;
    if ((v = get("VLR_HOST_POOL")) != nullptr) {
        const char* p = v;
        s.pool = true;
        const std::uint32_t value = clamp32(number(p, 10, 1));
        // 1, also the fallback for text without a number, stands for a plain "on" and means each
        // 100th poll; 0 means each poll. The result is therefore never 0, which matters because
        // trace divides by it.
        s.pool_period = value == 1 ? 100 : value == 0 ? 1 : value;
    }
    s.sound = get("VLR_HOST_SOUND") != nullptr;
    if ((v = get("VLR_HOST_DISPLAY")) != nullptr) {
        const char* p = v;
        s.display = true;
        s.display_routine = clamp32(number(p, 16, 0));
    }
    s.start_events = get("VLR_HOST_START_EVENTS") != nullptr;
    // Commas on both sides let trace search for ",30," without finding it inside 300. Entries must
    // be separated by commas alone: a space before a number keeps it from matching.
    if ((v = get("VLR_HOST_ALL_EVENTS")) != nullptr) s.all_events = std::string(",") + v + ",";
    return s;
}

const HostDiagnosticSettings& host_diagnostic_settings() {
    // Built on the first call, once even if threads race for it; changes to the environment after
    // that have no effect.
    static const HostDiagnosticSettings settings =
        host_diagnostic_settings_from([](const char* name) -> const char* { return std::getenv(name); });
    return settings;
}

HostProgressWords host_progress_words(const NativeRuntimeContext& c) {
    // A snapshot that only reads the context. The first seven words feed the progress hash; the
    // service words are watched one by one in stall.
    HostProgressWords w;
    w.mode = c.mode.current;
    // The frontend owner's child screen (+1168), its stack depth (+1156)
    // and its stage word (+0).
    w.child = owner_u32(c, 1168);
    w.depth = owner_u32(c, 1156);
    w.title_stage = owner_u32(c, 0);
    w.start_stage = c.start.step;
    w.start_owner = c.start.owner;
    w.game_flag = c.words.game_byte_43f870;
    w.race_frames = platform::guest_word(c.race.g_8367f4);
    w.key = c.frontend.event.missing;
    w.action = c.frontend.service.stack_missing;
    w.ui_service = c.frontend.event.ui_reported;
    w.title_service = c.frontend.screens.title_missing;
    w.start_service = c.start.next_service;
    w.start_fault = c.start.first_missing_service;
    return w;
}

std::uint64_t host_progress_hash(const HostProgressWords& w) {
    std::uint64_t h = 14695981039346656037ull;
    // FNV-1a applied to whole words instead of bytes. The race frame count and the service words
    // are left out, so a change in those alone does not count as progress.
    for (const std::uint32_t v : {w.mode, w.child, w.depth, w.title_stage, w.start_stage, w.start_owner, w.game_flag}) {
        h ^= v;
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

// The status line into a fixed buffer, so that a poll of the trace block
// allocates nothing.
void format_status(const NativeRuntimeContext& c, char (&line)[kStatusMax + 1]) {
    const HostProgressWords w = host_progress_words(c);
    // `line` is a reference to the array, so sizeof gives its 360 bytes and not the size of a
    // pointer. snprintf cuts a longer text and still ends it with a zero.
    std::snprintf(line, sizeof line,
                  "mode=%u child=%u depth=%u welcome=%x start=%u/%u owner=%u missing=%x/%x/%u game=%d/%d "
                  "ui_missing=%x key=%x/%x cl=%u/%u/%u title=%u/%x",
                  w.mode, w.child, w.depth, c.frontend.welcome.welcome_state, c.start.start_flag, w.start_stage,
                  w.start_owner, w.start_fault, w.start_service, c.start.fail_count, static_cast<int>(w.game_flag),
                  static_cast<int>(c.mode.requested), w.ui_service, w.key, w.action, c.frontend.event.current_class,
                  c.frontend.screens.building_class, c.frontend.screens.unserved_class, w.title_stage,
                  w.title_service);
}

}  // namespace

std::string host_status_line(const NativeRuntimeContext& c) {
    // For callers that want a string; trace formats into its own buffer and skips the allocation.
    char line[kStatusMax + 1];
    format_status(c, line);
    return line;
}

void HostDiagnostics::poll(GameHost& host, const HostDiagnosticSettings& s, std::uint64_t pressed, bool live,
                           std::string& out) {
    // The context may be null, and each step that needs it tests for that. Mode and race frames
    // are read once, before any step changes something, whereas stall gets words read after the
    // goal and unlock steps.
    NativeRuntimeContext* c = host.context;
    const unsigned polls = host.input_polls;
    const std::uint32_t mode = c != nullptr ? c->mode.current : 0;
    const std::uint32_t race_frames = c != nullptr ? platform::guest_word(c->race.g_8367f4) : 0;

    // Printed at the first poll in mode 16; nothing here clears the flag, so a later race prints
    // no second line.
    if (s.exe_state && c != nullptr && mode == 16 && !exe_state_done_) {
        exe_state_done_ = true;
        // The usual FNV-1a start value, also used for the other two hashes. The blocks are
        // chained, so their order is part of the result.
        std::uint32_t robots = 2166136261u;
        // The robots' motion tables, display state and flag cloth blocks.
        const platform::NativeRaceRobots& r = c->race.robots;
        for (const std::vector<std::uint8_t>* block :
             {&r.motion.tables, &r.display_state, &r.display_blocks[2], &r.display_blocks[3]})
            robots = fnv1a32(robots, block->data(), block->size());
        const platform::PcParticleState& p = c->particles;
        std::uint32_t particles = fnv1a32(2166136261u, p.data.data(), p.data.size());
        particles = fnv1a32(particles, p.work.data(), p.work.size());
        particles = fnv1a32(particles, p.second.data(), p.second.size());
        const std::uint32_t tire_marks = fnv1a32(2166136261u, p.tire_marks.data(), p.tire_marks.size());
        appendf(out, "exe-state robots=%08x particles=%08x tire-marks=%08x\n", robots, particles, tire_marks);
    }

    if (s.goal && c != nullptr && mode == 16) {
        // With goal frame 600 the state is set at the first poll that sees 600 or more. If
        // repetition is on and the count later drops below 600, as when it starts again from 0,
        // the flag is cleared and the next passage of 600 sets the state again.
        if (!goal_done_ && race_frames >= s.goal_frame) {
            goal_done_ = true;
            platform::race_set_over_state_450230(c->race.manager, s.goal_state);
            appendf(out, "[%u] host: race goal state set\n", polls);
        } else if (goal_done_ && s.goal_every && race_frames < s.goal_frame) {
            goal_done_ = false;
        }
    }

    if (s.goal_course && c != nullptr && (mode == 33 || mode == 19)) goal_course(host, s, out);

    if (s.overlay) platform::g_pc_overlay_text = kHostOverlaySample;

    if (s.unlock && c != nullptr) {
        // The bits are set again at each poll, so they come back if the record is replaced. Bit 13
        // goes to byte 40 + 1 = 41 with mask 0x20; bits from 7968 on are skipped to stay inside
        // the record.
        auto& licence = c->frontend.g_7c23e0;
        for (const std::uint64_t bit : s.unlock_bits) {
            if (bit >= kUnlockBits) continue;
            licence[kUnlockOffset + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
        }
    }

    // Needs no switch: standstill is watched whenever there is a context.
    if (c != nullptr) stall(host, s, host_progress_words(*c), out);

    // The flag is set before the offset is checked, so an offset outside the block is dropped
    // after one attempt, without a line.
    if (s.camera && c != nullptr && mode == 16 && !camera_done_ && race_frames >= s.camera_frame) {
        camera_done_ = true;
        // The offset is compared without adding to it, so that no offset
        // wraps around into the block.
        if (s.camera_offset <= c->frontend.g_79fe10.size() - 4) {
            c->frontend.g_79fe10[s.camera_offset] = 1;
            appendf(out, "[%u] host: camera +%X = 1\n", polls, static_cast<unsigned>(s.camera_offset));
        }
    }

    // One attempt only: a refused request is neither repeated nor logged.
    if (s.mode && c != nullptr && !mode_done_ && polls >= s.mode_poll) {
        mode_done_ = true;
        if (platform::native_runtime_request_mode(*c, s.mode_value)) {
            appendf(out, "[%u] host: mode %u requested\n", polls, s.mode_value);
        }
    }

    // The test of the requested mode keeps the request from being repeated while 25 is already
    // pending. The skip itself applies each time mode 24 comes up, but only the first accepted one
    // is logged.
    if (s.skip_ending && c != nullptr && mode == 24 && c->mode.requested != 25) {
        if (platform::native_runtime_request_mode(*c, 25) && ending_skips_++ == 0) {
            appendf(out, "[%u] host: ending mode 24 skipped to 25\n", polls);
        }
    }

    if ((s.trace || live) && c != nullptr) trace(host, s, pressed, out);
}

void HostDiagnostics::goal_course(GameHost& host, const HostDiagnosticSettings& s, std::string& out) {
    // The caller has checked that the context is not null.
    NativeRuntimeContext& c = *host.context;
    try {
        platform::PcRaceMemory& memory = platform::native_race_area_memory(c);
        // The root is read afresh on each call, as the guest may change it; 0 means there is
        // nothing to write to and is passed over silently.
        const std::uint32_t root = memory.u32(kGoalCourseRoot);
        if (root == 0) return;
        // The field lies beyond the end of the guest space when the root
        // is within 108 bytes of it.
        const std::uint64_t field = std::uint64_t{root} + 104;
        // The sum is formed in 64 bits so that it cannot wrap. Root 0xFFFFFF94 puts the field at
        // 0xFFFFFFFC, the last word that fits; 0xFFFFFF95 throws and ends in the handler below.
        if (field + 4 > 0x100000000ull) throw std::out_of_range("goal course field beyond the guest space");
        memory.put32(static_cast<std::uint32_t>(field), s.goal_course_value);
    } catch (const std::exception& e) {
        // The write is tried at each poll in its modes, so without this flag a lasting fault would
        // fill the log.
        if (!goal_course_fault_reported_) {
            goal_course_fault_reported_ = true;
            appendf(out, "[%u] host: goal course not written: %s\n", host.input_polls, e.what());
        }
    }
}

void HostDiagnostics::stall(const GameHost& host, const HostDiagnosticSettings& s, const HostProgressWords& w,
                            std::string& out) {
    const unsigned polls = host.input_polls;
    // The position in this array selects the name in kStallWordNames and is compared with
    // kStallStartService, so the order must match both.
    const std::uint32_t watched[6] = {w.key, w.action, w.ui_service, w.title_service, w.start_service, w.start_fault};
    for (unsigned i = 0; i < 6; ++i) {
        const std::uint32_t v = watched[i];
        // Both values are taken as "nothing to report".
        if (v == 0 || v == 0xFFFFFFFFu) continue;
        // Keyed by position and value: a word reports a given value once, while the same value in
        // another word is reported separately.
        if (!reported_.emplace(i, v).second) continue;
        // The START service word names what the race start waits for: a
        // loader it polls as often as a service that failed (whose address
        // the START scene fault word reports as not ported).
        if (i == kStallStartService)
            appendf(out, "[%u] [stall] waits on: %s %X (mode %u)\n", polls, kStallWordNames[i], v, w.mode);
        else
            appendf(out, "[%u] [stall] not ported: %s %X (mode %u, the owner waits here)\n", polls, kStallWordNames[i],
                    v, w.mode);
    }
    if (w.mode != last_mode_) {
        appendf(out, "[%u] [flow] mode %u -> %u\n", polls, last_mode_, w.mode);
        last_mode_ = w.mode;
    }
    const std::uint64_t hash = host_progress_hash(w);
    // Mode 16 restarts the count at each poll, so a race is never reported as standing still,
    // though the hash has no race frame count in it.
    if (hash != progress_hash_ || w.mode == 16) {
        progress_hash_ = hash;
        still_ = 0;
        still_reported_ = false;
        return;
    }
    // One report per standstill; the count rests until the hash changes or mode 16 begins.
    if (still_reported_) return;
    ++still_;
    // Mode 24 may stand still four times as long: 5400 polls become 21600. The product is 64 bits
    // wide because a large threshold times 4 does not fit in 32.
    const std::uint64_t limit = std::uint64_t{s.stall_threshold} * (w.mode == 24 ? 4 : 1);
    if (still_ >= limit) {
        still_reported_ = true;
        appendf(out,
                "[%u] [stall] no progress for %u frames: mode %u child %u depth %u title %u START %u/%u race_frames "
                "%u key=%x/%x\n",
                polls, still_, w.mode, w.child, w.depth, w.title_stage, w.start_stage, w.start_owner, w.race_frames,
                w.key, w.action);
    }
}

void HostDiagnostics::trace(GameHost& host, const HostDiagnosticSettings& s, std::uint64_t pressed,
                            std::string& out) {
    // Called only with a context. Each section below has its own mode test and poll interval, so
    // one poll may print several of them or none.
    NativeRuntimeContext& c = *host.context;
    const unsigned polls = host.input_polls;
    const std::uint32_t mode = c.mode.current;
    char status[kStatusMax + 1];
    format_status(c, status);

    // Comes once, and only if no event dump was written before, since event_dumps_ counts dumps
    // from all modes.
    if (s.racers && mode == 16 && !racers_done_ && event_dumps_ == 0) {
        racers_done_ = true;
        // The racer table is not kept by the context yet: it shows as empty.
        appendf(out, "racers count=%u special=%u cfg=%x:", 0u, 0u, 0u);
        out += "\nmodels 8367C0:";
        // Lists the positions of the entries that are not zero, not their values.
        for (unsigned i = 0; i < c.start.g_8367c0.size(); ++i) {
            if (c.start.g_8367c0[i] != 0) appendf(out, " %u", i);
        }
        out += '\n';
    }

    if ((mode == 16 || mode == 18) && polls % 30 == 0) {
        // The player car's place (+20), speed (+452), gear and engine speed
        // (angular, shown per minute) come from its work at 0x7804B0. The
        // race sound's volumes, the race timer and the car's error word are
        // not kept by the context yet: they show as 0.
        const driving::Bytes work(c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
        // The factor is 60 / (2 pi), from radians per second to turns per minute: an engine speed
        // of 100 shows as 954.9.
        appendf(out, "[%u] car pos=(%.3f,%.3f,%.3f) speed=%.4f gear=%u rpm=%.1f vol=%d/%d/%d timer=%d err=%x %s\n",
                polls, work.f32(20), work.f32(24), work.f32(28), work.f32(452), work.u32(driving::car::gear),
                work.f32(driving::car::engine_speed) * 9.5492964f, 0, 0, 0, 0, 0u, c.game_mode.message.c_str());
        if (s.owner_debug) {
            const auto& owner = c.frontend.object_arena;
            // Labels and offsets mix decimal and hexadecimal. The owner state here and title_stage
            // in the next line are the same word at +0.
            appendf(out, "   owner state=%u token=%x depth=%d h221=%u h241=%u 518=%d cur488=%x feature=%x\n",
                    block_u32(owner, 0), c.mode.last_token, block_i32(owner, 1156), owner[0x221], owner[0x241],
                    block_i32(owner, 0x518), block_u32(owner, 0x488), block_u32(owner, 524));
            appendf(out, "   sel_child=%u sel_result=%u resumes=%u last_missing_action=%x title_stage=%u\n",
                    block_u32(owner, 1168), owner[1172], c.mode.object_state_resets, c.frontend.service.stack_missing,
                    block_u32(owner, 0));
        }
        if (s.car_debug) {
            // The player car record (guest 0x7804B0): "eNNN" is offset
            // 0xENNN, "dNN" 0xDNN; "w" names the wheel block (0x82E7F0).
            const auto& e = c.frontend.g_7804b0;
            const auto& wb = c.frontend.g_82e7f0;
            // The digits after "e" are added to 0xE00: e4 is 0xE04, e178 is 0xF78 and e20c is
            // 0x100C. The digits after "d" are added to 0xD00 in the same way.
            appendf(out,
                    "   e4=%08x e34=%d e38=%d e3c=%d e13=%u dbc=%g e20c=%d e210=%d e48=%d w0=%u w5c=(%g,%g,%g) "
                    "e20=(%g,%g,%g) e178=%g\n",
                    block_u32(e, 0xE04), block_i32(e, 0xE34), block_i32(e, 0xE38), block_i32(e, 0xE3C), e[0xE13],
                    block_f32(e, 0xDBC), block_i32(e, 0x100C), block_i32(e, 0x1010), block_i32(e, 0xE48),
                    block_u32(wb, 0), block_f32(wb, 0x5C), block_f32(wb, 0x60), block_f32(wb, 0x64),
                    block_f32(e, 0xE20), block_f32(e, 0xE24), block_f32(e, 0xE28), block_f32(e, 0xF78));
            appendf(out, "   e2e=%d e160=%d d4c=%d d4e=%d d50=%d place5c=%08x/%08x/%08x/%08x e68=%08x e27c=%d\n",
                    block_i16(e, 0xE2E), block_i32(e, 0xF60), block_i16(e, 0xD4C), block_i16(e, 0xD4E),
                    block_i16(e, 0xD50), block_u32(e, 0x5C), block_u32(e, 0x60), block_u32(e, 0x64),
                    block_u32(e, 0x68), block_u32(e, 0xE68), block_i32(e, 0x107C));
        }
    }

    platform::PcSceneRenderer* renderer = host.scene_renderer.get();
    if (platform::native_race_end_mode_active(mode) && polls % 60 == 0) {
        const std::string end = platform::native_race_end_status(c);
        appendf(out, "[%u] mode %u %s | override d8=%d scene=%u t=%.1f ec=%u | effects unplayed:", polls, mode,
                end.c_str(), renderer != nullptr ? static_cast<int>(renderer->camera_override) : 0,
                renderer != nullptr ? static_cast<unsigned>(renderer->scene) : 0u,
                static_cast<double>(c.frontend.frame_seconds), static_cast<unsigned>(host.unplayed_effects.size()));
        for (const auto& [effect, count] : host.unplayed_effects) appendf(out, " %x x%u", effect, count);
        out += '\n';
    }

    if (mode == 16 && polls % 10 == 0) {
        if (s.area) appendf(out, "[%u] %s\n", polls, platform::native_race_area_status(c).c_str());
        if (s.race) {
            platform::PcVehicleControlState& car = c.game_mode.vehicle;
            platform::PcVehicleControlOutput o;
            // Until the vehicle is initialised the line shows the output type's default values.
            if (car.initialised) o = platform::pc_vehicle_control_output(car);
            // The countdown and the place are not kept by the context yet.
            appendf(out,
                    "[%u] race variant=%u preset=%u cd=%d car=(%.3f,%.3f,%.3f) v=%.4f place=%x/%d key=%x 7D2E80=%x "
                    "7D2E88=%x | %s\n",
                    polls, c.frontend.event.variant_copy, c.start.preset, 0, o.position[0], o.position[1],
                    o.position[2], o.speed, 0u, 0, c.frontend.event.missing, platform::guest_word(c.race.g_7d2e80),
                    platform::guest_word(c.race.g_7d2e88), platform::native_race_manager_status(c).c_str());
        }
    }

    // The switch is tested first, so the remainder is taken only with a period that was set along
    // with it.
    if (s.pool && polls % s.pool_period == 0) {
        appendf(out, "[%u] mode %u pool:", polls, mode);
        for (std::uint32_t i = 0; i < platform::FrontendSprites::kSlots; ++i) {
            const platform::FrontendSprite* slot = c.frontend.sprites.get(i);
            if (slot == nullptr || slot->in_use == 0) continue;
            appendf(out, " %u:%08x%s m%u f%.0f", i, slot->token, slot->shown != 0 ? "" : "(hidden)", slot->control,
                    static_cast<double>(slot->frame_time));
        }
        out += '\n';
    }

    if (s.sound && mode == 16 && polls % 60 == 0) {
        appendf(out, "[%u] %s\n", polls, platform::native_race_sound_status(c).c_str());
    }

    if (s.display && polls % 60 == 0) {
        for (const driving::PcEventSlot& slot : c.events.slots) {
            // Slots that are neither waiting to open nor running are passed over, as their routine
            // words need not belong to a live event.
            if ((slot.flags & (driving::kEventOpenPending | driving::kEventRunning)) == 0) continue;
            if (slot.display != s.display_routine) continue;
            appendf(out, "[%u] mode %u event %u/%x f%x (%x,%x,%x,%x) work %x\n", polls, mode, slot.slot_number,
                    slot.event_id, slot.flags, slot.init, slot.control, slot.display, slot.destructor, slot.argument);
        }
    }

    bool dump = false;
    if (mode == 24 && polls % 300 == 0) dump = true;
    // The limit of four counts dumps of any cause, so those of mode 24 or of the poll list use it
    // up too. Mode 24 and the list have no limit themselves.
    if ((mode == 16 || (mode == 13 && s.start_events)) && polls % 60 == 0 && event_dumps_ < 4) dump = true;
    if (!s.all_events.empty()) {
        char framed[16];
        // The longest poll number has 10 digits; with two commas and the terminating zero that is
        // 13 bytes.
        std::snprintf(framed, sizeof framed, ",%u,", polls);
        if (s.all_events.find(framed) != std::string::npos) dump = true;
    }
    if (dump) {
        ++event_dumps_;
        event_dump(host, out);
    }

    // Printed only when the status differs from the last one printed or when something was newly
    // pressed, so a quiet game adds no lines.
    if (last_status_ != status || pressed != 0) {
        appendf(out, "[%u] %s down=%llx %s | %s\n", polls, status, static_cast<unsigned long long>(pressed),
                c.words.status_texts[0].c_str(), c.words.status_texts[1].c_str());
        last_status_.assign(status);
    }
}

void HostDiagnostics::event_dump(GameHost& host, std::string& out) {
    NativeRuntimeContext& c = *host.context;
    appendf(out, "[%u] active events:", host.input_polls);
    for (std::uint32_t i = 0; i < c.events.slots.size(); ++i) {
        const driving::PcEventSlot& slot = c.events.slots[i];
        if ((slot.flags & (driving::kEventOpenPending | driving::kEventRunning)) == 0) continue;
        // The slots keep no state word of their own yet: it shows as 0.
        appendf(out, " %u/%x f%x s%x(%x,%x,%x,%x)", i, slot.event_id, slot.flags, 0u, slot.init, slot.control,
                slot.display, slot.destructor);
    }
    out += "\n  unhandled callbacks:";
    for (const auto& [key, count] : host.unhandled_callbacks) {
        // The key holds the event in its upper half and the routine in its lower: 0x19500401000
        // prints as 405/401000. The map is sorted, so the list runs by event, then by routine.
        appendf(out, " %u/%x x%u", static_cast<unsigned>(key >> 32), static_cast<unsigned>(key & 0xFFFFFFFFu), count);
    }
    if (platform::PcSceneRenderer* r = host.scene_renderer.get()) {
        out += "\n  unported displays:";
        for (const auto& [routine, count] : r->missing_displays) appendf(out, " %x x%u", routine, count);
        out += "\n  unported leaves:";
        for (const auto& [routine, count] : r->missing_leaves) appendf(out, " %x x%u", routine, count);
        appendf(out, "\n  preview car: displays=%u", r->select_displays);
        appendf(out, "\n  race car: displays=%u ending=%u reflection_misses=%u", r->race_car_displays,
                r->ending_displays, r->reflection_texture_misses);
        appendf(out, "\n  car shadows: models=%u volumes=%u faults=%u", r->shadow_models, r->shadow_volumes,
                r->shadow_faults);
    } else {
        // Without a renderer the counters are printed as zeros under the same labels, while the
        // two lists of unported routines are left out.
        out += "\n  preview car: displays=0\n  race car: displays=0 ending=0 reflection_misses=0"
               "\n  car shadows: models=0 volumes=0 faults=0";
    }
    {
        const platform::RaceCarWorld& car = c.race.car_world;
        const platform::NativeCarEventCounters& events = c.car_events.counters;
        const platform::PcInputAnalog::Values& pedals = car.input.analog.current;
        appendf(out, "\n  player car: inits=%u runs=%u display_failures=%u input=%d/%u/%u missing:",
                events.player_car_inits, car.run_count, events.display_failures, pedals.steer, pedals.accel,
                pedals.brake);
        for (const auto& [routine, count] : car.misses) appendf(out, " %x x%u", routine, count);
        if (car.fault_address != 0) appendf(out, " fault=%x %s", car.fault_address, car.fault_message.c_str());
        if (c.car_events.queue) {
            const platform::VehicleCreationQueue& q = *c.car_events.queue;
            appendf(out, " queue=%u/%u", q.next_request, q.request_count);
            if (q.fault != 0) appendf(out, " queue_fault=%x", q.fault);
        }
    }
    out += "\n  START resources:";
    if (c.race_area) {
        // Both lists share a limit of 64 entries: with 10 requested and 60 released banks, 54 of
        // the released ones appear. The number after the slash is 1 for requested and 0 for
        // released.
        unsigned shown = 0;
        for (const std::uint32_t id : c.race_area->requested_banks) {
            if (shown++ == 64) break;
            appendf(out, " %x/%u", id, 1u);
        }
        for (const std::uint32_t id : c.race_area->released_banks) {
            // This test needs >= because the loop above leaves the count at 65 when it stops
            // early.
            if (shown++ >= 64) break;
            appendf(out, " %x/%u", id, 0u);
        }
    }
    if (platform::PcSceneRenderer* r = host.scene_renderer.get()) {
        appendf(out, "\n  camera: inits=%u controls=%u faults=%u", r->camera_inits, r->camera_controls,
                r->camera_faults);
    } else {
        out += "\n  camera: inits=0 controls=0 faults=0";
    }
    out += "\n  ";
    out += platform::race_effects_status(c);
    if (c.ghosts) {
        appendf(out, "\n  ghosts: displays=%u shadows=%u objects=%u faults=%u", c.ghosts->displays,
                c.ghosts->shadows, c.ghosts->objects, c.ghosts->faults);
    }
    const std::string end = platform::native_race_end_status(c);
    if (!end.empty()) {
        out += "\n  ";
        out += end;
    }
    out += "\n  ";
    out += platform::native_race_robots_status(c);
    out += "\n  ";
    out += platform::native_autoscene_status(c);
    appendf(out, "\n  object db: entries=%u builds=%u lookups=%u misses=%u", c.object_db.entries, c.object_db.builds,
            c.object_db.lookups, c.object_db.misses);
    // Here and for the motion tables the stored status text takes the place of "loaded" as long as
    // loading has not succeeded.
    const platform::NativeRaceRobots& rob = c.race.robots;
    appendf(out, " | chr 488B80: runs=%u files=%u fault=%x %s", rob.chr_load_count, rob.chr_files, rob.chr_fault,
            rob.chr_loaded ? "loaded" : rob.chr_status.c_str());
    appendf(out, " | motion groups=%u tables runs=%u files=%u fault=%x %s", rob.motion.groups, rob.motion.runs,
            rob.motion.files, rob.motion.fault, rob.motion.loaded ? "loaded" : rob.motion.status.c_str());
    out += '\n';
}

void host_diagnostics_poll(GameHost& host, std::uint64_t pressed) {
    // One object for the whole process, whichever host is passed in. Neither it nor the text
    // buffer is locked, so calls must not overlap.
    static HostDiagnostics diagnostics;
    static std::string out;
    // Empties the text but as a rule keeps its storage, so that later polls seldom allocate.
    out.clear();
    diagnostics.poll(host, host_diagnostic_settings(), pressed, frame_profile_live(), out);
    if (!out.empty()) {
        // The text of a poll goes out in one piece and is flushed at once, so it is not lost in a
        // buffer if the process ends abruptly.
        std::fwrite(out.data(), 1, out.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace velora::runtime
