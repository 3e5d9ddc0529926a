// Frame profiling: where the time of each frame goes.
//
// Code that wants to be measured opens a ProfileScope with a zone key; its
// time lands in the whole-run profile of the race frames, in a rolling
// 300-frame window and, in live mode, in the record of the current frame
// that is printed when the frame turns out to be a hitch. Named performance
// zones (PcPerfZone) count processor ticks and calls inside the emulated
// platform and the native game code. None of this changes the game: it only
// reads clocks and prints.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bridge/perf_zone.h"

namespace velora::runtime {

// The clock of the profiles: the steady clock in nanoseconds unless a test
// installs another tick function.
struct ProfileClock {
    std::uint64_t (*tick)() = nullptr;
    std::uint64_t per_second = 1000000000ull;
};
ProfileClock& profile_clock();
std::uint64_t profile_now();

// Zone keys: kind in bits 56-63, event slot or routine class in 32-55, the
// x86 address or host zone id in 0-31.
inline constexpr std::uint64_t kZoneEventControl = 1;
inline constexpr std::uint64_t kZoneRoutine = 2;
inline constexpr std::uint64_t kZoneHost = 3;
inline constexpr std::uint64_t kZoneEventDisplay = 0;  // any kind other than 1 to 3
inline constexpr std::uint32_t kRoutineDisplay = 0xFFFE;
inline constexpr std::uint32_t kRoutineLeaf = 0xFFFF;

enum HostZone : std::uint32_t {
    kHostZoneUnknown = 0,
    kHostZoneAcquire = 1,
    kHostZoneFenceWait = 2,
    kHostZoneRecord = 3,
    kHostZonePresent = 4,
    kHostZoneAudioMix = 5,
    kHostZoneDraw = 6,
    kHostZoneRender = 7,
    kHostZoneGpuTime = 8,
    kHostZoneDeviceDraws = 9,
};

constexpr std::uint64_t host_zone_key(std::uint32_t id) { return (kZoneHost << 56) | id; }
constexpr std::uint64_t event_zone_key(bool control, std::uint32_t slot, std::uint32_t x86) {
    return ((control ? kZoneEventControl : kZoneEventDisplay) << 56) |
           (static_cast<std::uint64_t>(slot & 0xFFFFFFu) << 32) | x86;
}
constexpr std::uint64_t routine_zone_key(bool display, std::uint32_t x86) {
    return (kZoneRoutine << 56) | (static_cast<std::uint64_t>(display ? kRoutineDisplay : kRoutineLeaf) << 32) | x86;
}
constexpr std::uint32_t zone_kind(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 56); }
constexpr std::uint32_t zone_middle(std::uint64_t key) { return static_cast<std::uint32_t>((key >> 32) & 0xFFFFFFu); }
constexpr std::uint32_t zone_low(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

// Long name (profile report) and short name (hitch line) of a host zone;
// ids above 9 print as "?".
const char* host_zone_name(std::uint32_t id);
const char* host_zone_short_name(std::uint32_t id);

struct ProfileBucket {
    std::uint64_t total = 0;
    std::uint64_t max = 0;
    std::uint64_t calls = 0;
};

struct FrameProfile {
    bool active = false;
    std::uint64_t frames = 0;
    std::uint64_t total = 0;
    std::uint64_t max = 0;
    std::uint64_t start = 0;  // tick at which the counted frame began, 0 when not counted
    std::map<std::uint64_t, ProfileBucket> buckets;

    // On the whole-run profile: counts the time in it, in the window and,
    // in live mode, in the hitch frame.
    void add(std::uint64_t key, std::uint64_t ticks);
    // Once per input poll, on the whole-run profile: closes the previous
    // frame in every profile and opens the next.
    void frame_start(bool active, unsigned mode);
    // Back to no frames and no buckets.
    void clear();
};

FrameProfile& frame_profile();
FrameProfile& frame_profile_window();
inline constexpr std::uint64_t kProfileWindowFrames = 300;

inline constexpr unsigned kHitchEntries = 96;
struct HitchFrame {
    std::uint64_t keys[kHitchEntries] = {};
    std::uint64_t times[kHitchEntries] = {};
    unsigned used = 0;
    std::uint64_t start = 0;
    std::uint64_t frame = 0;
    unsigned mode = 0;
};
HitchFrame& hitch_frame();

bool& frame_profile_live();
std::uint64_t& frame_wait_ticks();

class ProfileScope {
public:
    explicit ProfileScope(std::uint64_t key) : key_(key), start_(profile_now()) {}
    ~ProfileScope() { frame_profile().add(key_, profile_now() - start_); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    std::uint64_t key_;
    std::uint64_t start_;
};

void frame_profile_report(std::FILE* file, const FrameProfile& profile, std::size_t count);
void hitch_report(std::FILE* file, const HitchFrame& hitch, std::uint64_t elapsed);
void pc_perf_report(std::FILE* file, std::uint64_t frames, bool reset);

// The on-screen figures that the player toggles with D-pad up.
struct PerfOverlay {
    bool visible = false;
    std::uint64_t previous = 0;
    std::uint64_t total = 0;
    std::uint64_t waited = 0;
    std::uint64_t gpu_ns = 0;
    std::uint32_t calls = 0;
    std::string text;
};
PerfOverlay& perf_overlay();

// What the overlay reads of the renderer and the audio output at one poll.
struct OverlaySources {
    bool renderer = false;            // a renderer is known
    std::uint64_t gpu_ns_last_frame = 0;
    std::uint32_t audio_queued_frames = 0;  // 0 without an audio output
    std::uint64_t latency_drops = 0;
};
// One input poll: held and newly pressed buttons in snapshot bits.
void perf_overlay_poll(std::uint64_t held, std::uint64_t pressed, const OverlaySources& sources);

}  // namespace velora::runtime

namespace velora::platform {

// The overlay text that the game's sprite pass draws.
extern std::string g_pc_overlay_text;

}  // namespace velora::platform
