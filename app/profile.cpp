/*
 * Gathers timed zones into per-key buckets and turns them into reports and an on-screen overlay.
 * Callers add ticks to the whole-run profile, which passes them on to a rolling window, to the
 * record of the current frame and to the wait counter. frame_start closes one frame and opens the
 * next, printing slow frames and full windows while live output is on. The overlay keeps its own
 * averages, fed by the time between polls and by the wait counter, which it empties. The state
 * sits in function-local statics that these functions share without a lock.
 */
#include "app/app_local.h"
#include "app/profile.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <x86intrin.h>

namespace velora::runtime {

namespace {

using app_local::steady_ns;

// The first use of a key creates its bucket with zero counts, so keys need no registration.
void count(FrameProfile& profile, std::uint64_t key, std::uint64_t ticks) {
    ProfileBucket& bucket = profile.buckets[key];
    bucket.total += ticks;
    bucket.max = std::max(bucket.max, ticks);
    bucket.calls += 1;
}

// Closes the counted frame (if any) at `now` and opens the next one.
void turn_frame(FrameProfile& profile, bool active, std::uint64_t now) {
    // A start of 0 means that no frame is open. The time between an inactive call and the next
    // active one is therefore never counted as a frame.
    if (profile.active && profile.start != 0) {
        std::uint64_t duration = now - profile.start;
        profile.frames += 1;
        profile.total += duration;
        profile.max = std::max(profile.max, duration);
    }
    profile.active = active;
    profile.start = active ? now : 0;
}

// Zones in which the CPU stands idle for the image or the GPU. Their ticks are what the overlay
// subtracts to get its CPU time; the present zone is not among them.
bool is_wait(std::uint64_t key) {
    return zone_kind(key) == kZoneHost && (zone_low(key) == kHostZoneAcquire || zone_low(key) == kHostZoneFenceWait);
}

// Totals that span other zones. hitch_report leaves them out, since adding them to the zones
// inside them would count the same time twice.
bool is_host_total(std::uint64_t key) {
    return zone_kind(key) == kZoneHost && (zone_low(key) == kHostZoneDraw || zone_low(key) == kHostZoneRender);
}

bool is_routine_class(std::uint64_t key) {
    return zone_kind(key) == kZoneRoutine &&
           (zone_middle(key) == kRoutineDisplay || zone_middle(key) == kRoutineLeaf);
}

}  // namespace

// Returned by reference so that the clock can be replaced. tick and per_second belong together:
// every conversion to milliseconds divides by per_second, by default 1,000,000,000 for
// nanoseconds.
ProfileClock& profile_clock() {
    static ProfileClock clock{&steady_ns, 1000000000ull};
    return clock;
}

std::uint64_t profile_now() {
    ProfileClock& clock = profile_clock();
    return clock.tick ? clock.tick() : steady_ns();
}

// The id is the index into the table, so id 4 gives "present". A new zone needs an entry here and
// in the short names, and the bound of 10 raised in both.
const char* host_zone_name(std::uint32_t id) {
    static const char* const names[] = {"?",
                                        "acquire image (GPU/vsync wait)",
                                        "PC fence wait (GPU)",
                                        "PC scene record (CPU)",
                                        "present",
                                        "audio mix",
                                        "renderer draw total",
                                        "PC scene render_frame",
                                        "PC scene GPU time (timestamps)",
                                        "PC device draws (CPU, in displays)"};
    return id < 10 ? names[id] : "?";
}

const char* host_zone_short_name(std::uint32_t id) {
    static const char* const names[] = {"?",      "acquire", "gpu-wait", "record",   "present",
                                        "audio",  "draw",    "render",   "gpu-time", "draws"};
    return id < 10 ? names[id] : "?";
}

FrameProfile& frame_profile() {
    static FrameProfile profile;
    return profile;
}

FrameProfile& frame_profile_window() {
    static FrameProfile profile;
    return profile;
}

HitchFrame& hitch_frame() {
    static HitchFrame hitch;
    return hitch;
}

// Switches on the per-frame hitch record and the printing to stdout. The profiles go on counting
// without it.
bool& frame_profile_live() {
    static bool live = false;
    return live;
}

// Wait ticks gathered since the last overlay poll, which reads them and sets them back to 0.
std::uint64_t& frame_wait_ticks() {
    static std::uint64_t ticks = 0;
    return ticks;
}

// Also forgets the open frame: with start at 0, the next frame_start counts nothing and merely
// begins anew.
void FrameProfile::clear() {
    active = false;
    frames = 0;
    total = 0;
    max = 0;
    start = 0;
    buckets.clear();
}

void FrameProfile::add(std::uint64_t key, std::uint64_t ticks) {
    FrameProfile& whole = frame_profile();
    FrameProfile& window = frame_profile_window();
    // Any other profile counts for itself alone. Without this early return its ticks would also
    // reach the window, the hitch record and the wait counter.
    if (this != &whole) {
        if (active) count(*this, key, ticks);
        return;
    }
    // Counted whether or not a frame is active, because the overlay measures outside the profiled
    // modes too.
    if (is_wait(key)) frame_wait_ticks() += ticks;
    if (active) count(*this, key, ticks);
    if (window.active) count(window, key, ticks);
    if (frame_profile_live()) {
        HitchFrame& hitch = hitch_frame();
        // Repeated keys add up in one entry. Once the table is full, new keys are dropped while
        // known ones keep growing; the dropped time then shows up as unprofiled in the hitch line.
        for (unsigned i = 0; i < hitch.used; ++i) {
            if (hitch.keys[i] == key) {
                hitch.times[i] += ticks;
                return;
            }
        }
        if (hitch.used < kHitchEntries) {
            hitch.keys[hitch.used] = key;
            hitch.times[hitch.used] = ticks;
            hitch.used += 1;
        }
    }
}

void FrameProfile::frame_start(bool now_active, unsigned mode) {
    FrameProfile& window = frame_profile_window();
    if (this != &frame_profile()) {
        turn_frame(*this, now_active, profile_now());
        return;
    }
    if (frame_profile_live()) {
        HitchFrame& hitch = hitch_frame();
        std::uint64_t now = profile_now();
        // Nine five-hundredths of a second, or 18 ms: 18,000,000 ticks on the default clock.
        std::uint64_t limit = profile_clock().per_second * 9 / 500;
        // Must come before the reset below, as the entries, frame number and mode still describe
        // the frame that has just ended. A start of 0 marks the first call, which has no earlier
        // frame to measure.
        if (hitch.start != 0 && now - hitch.start > limit) hitch_report(stdout, hitch, now - hitch.start);
        hitch.used = 0;
        hitch.start = now;
        hitch.frame += 1;
        hitch.mode = mode;
    }
    turn_frame(*this, now_active, profile_now());
    // Reached through the whole-run profile alone, so a separate FrameProfile cannot change this
    // global switch.
    pc_perf_enabled().store(now_active, std::memory_order_relaxed);

    turn_frame(window, now_active, profile_now());
    if (window.frames >= kProfileWindowFrames) {
        if (frame_profile_live()) {
            frame_profile_report(stdout, window, 14);
            // Divides by the whole run's frame count, not the window's, because the zone counters
            // are not reset here and keep adding up across windows.
            pc_perf_report(stdout, frames, false);
            std::fflush(stdout);
        }
        // Resets the counts by hand instead of calling clear(), which would also drop the frame
        // just opened and lose its time from the next window.
        window.frames = 0;
        window.total = 0;
        window.max = 0;
        window.buckets.clear();
    }
}

void frame_profile_report(std::FILE* file, const FrameProfile& profile, std::size_t count) {
    if (file == nullptr) return;
    if (profile.frames == 0) {
        std::fprintf(file, "frame profile: no race frames\n");
        return;
    }
    // Milliseconds per tick. The profile stores raw ticks, and only the reports convert them.
    const double ms = 1000.0 / static_cast<double>(profile_clock().per_second);
    const double frames = static_cast<double>(profile.frames);
    const double avg = ms * static_cast<double>(profile.total) / frames;
    std::fprintf(file, "frame profile (race modes): frames=%llu avg=%.2f ms (%.1f fps) max=%.2f ms\n",
                 static_cast<unsigned long long>(profile.frames), avg, avg > 0 ? 1000.0 / avg : 0.0,
                 ms * static_cast<double>(profile.max));

    // Sorts a copy by total time, so the profile itself stays as it was and can go on counting.
    std::vector<std::pair<std::uint64_t, ProfileBucket>> sorted(profile.buckets.begin(), profile.buckets.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.second.total > b.second.total; });
    if (sorted.size() > count) sorted.resize(count);
    for (const auto& [key, bucket] : sorted) {
        const double per_frame = ms * static_cast<double>(bucket.total) / frames;
        const double max = ms * static_cast<double>(bucket.max);
        const auto calls = static_cast<unsigned long long>(bucket.calls);
        if (zone_kind(key) == kZoneHost) {
            std::fprintf(file, "  %-34s %7.3f ms/frame  max %7.3f ms  calls %llu\n", host_zone_name(zone_low(key)),
                         per_frame, max, calls);
        } else if (is_routine_class(key)) {
            std::fprintf(file, "  %s pc %06x %20s %7.3f ms/frame  max %7.3f ms  calls %llu\n",
                         zone_middle(key) == kRoutineLeaf ? "leaf     " : "display  ", zone_low(key), "", per_frame,
                         max, calls);
        } else {
            std::fprintf(file, "  %s event %3u pc %06x %13s %7.3f ms/frame  max %7.3f ms  calls %llu\n",
                         zone_kind(key) == kZoneEventControl ? "ctrl" : "disp", zone_middle(key), zone_low(key), "",
                         per_frame, max, calls);
        }
    }
    // Only the whole-run profile brings its own device zones; for the window, frame_start prints
    // them with the matching frame count.
    if (&profile == &frame_profile()) pc_perf_report(file, profile.frames, false);
}

void hitch_report(std::FILE* file, const HitchFrame& hitch, std::uint64_t elapsed) {
    if (file == nullptr) return;
    const double ms = 1000.0 / static_cast<double>(profile_clock().per_second);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;
    // Keeps the loop within the fixed arrays even if the count should exceed them.
    const unsigned used = std::min(hitch.used, kHitchEntries);
    for (unsigned i = 0; i < used; ++i) {
        if (!is_host_total(hitch.keys[i])) entries.emplace_back(hitch.keys[i], hitch.times[i]);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::fprintf(file, "hitch frame %llu mode %u: %.1f ms |", static_cast<unsigned long long>(hitch.frame), hitch.mode,
                 ms * static_cast<double>(elapsed));
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto [key, time] = entries[i];
        sum += time;
        // Goes on instead of stopping, so that entries past the sixth still enter the sum though
        // they are not printed.
        if (i >= 6) continue;
        const double t = ms * static_cast<double>(time);
        if (zone_kind(key) == kZoneHost) {
            std::fprintf(file, " %s %.1f", host_zone_short_name(zone_low(key)), t);
        } else if (is_routine_class(key)) {
            std::fprintf(file, " %s%06x %.1f", zone_middle(key) == kRoutineLeaf ? "leaf" : "disp", zone_low(key), t);
        } else {
            std::fprintf(file, " %s%u:%06x %.1f", zone_kind(key) == kZoneEventControl ? "ev" : "de", zone_middle(key),
                         zone_low(key), t);
        }
    }
    // With 20 ms elapsed and zones of 10 and 6 ms this prints 4.0. The comparison keeps the
    // unsigned difference from wrapping when the zones add up to more than the frame.
    std::fprintf(file, " | unprofiled %.1f\n", sum < elapsed ? ms * static_cast<double>(elapsed - sum) : 0.0);
}

void pc_perf_report(std::FILE* file, std::uint64_t frames, bool reset) {
    // Zero frames would make the divisions below meaningless, so nothing is printed and, even with
    // reset set, no counter is cleared.
    if (file == nullptr || frames == 0) return;
    std::vector<platform::PcPerfZone*> zones = platform::pc_perf_zones();
    std::stable_sort(zones.begin(), zones.end(), [](const platform::PcPerfZone* a, const platform::PcPerfZone* b) {
        return a->ticks.load(std::memory_order_relaxed) > b->ticks.load(std::memory_order_relaxed);
    });
    const double ms = 1000.0 / static_cast<double>(platform::pc_perf_frequency());
    for (platform::PcPerfZone* zone : zones) {
        const std::uint64_t calls = zone->calls.load(std::memory_order_relaxed);
        if (calls != 0) {
            std::fprintf(file, "  zone %-30s %7.3f ms/frame  calls/frame %8.1f\n", zone->name,
                         ms * static_cast<double>(zone->ticks.load(std::memory_order_relaxed)) /
                             static_cast<double>(frames),
                         static_cast<double>(calls) / static_cast<double>(frames));
        }
        if (reset) {
            zone->ticks.store(0, std::memory_order_relaxed);
            zone->calls.store(0, std::memory_order_relaxed);
        }
    }
}

PerfOverlay& perf_overlay() {
    static PerfOverlay overlay;
    return overlay;
}

void perf_overlay_poll(std::uint64_t /*held*/, std::uint64_t pressed, const OverlaySources& sources) {
    // D-pad up in the snapshot bits that the input poll hands over.
    constexpr std::uint64_t kDpadUp = 0x2000;
    PerfOverlay& overlay = perf_overlay();
    if (pressed & kDpadUp) overlay.visible = !overlay.visible;

    const std::uint64_t now = profile_now();
    const std::uint64_t wait = frame_wait_ticks();
    // Emptied on every poll, even when the interval below is not counted, so that old waits never
    // spill into a later interval.
    frame_wait_ticks() = 0;
    if (overlay.previous != 0 && now > overlay.previous) {
        const std::uint64_t dt = now - overlay.previous;
        overlay.total += dt;
        // Capped at the interval, which keeps total - waited from going below zero in the CPU
        // figure.
        overlay.waited += std::min(dt, wait);
        overlay.calls += 1;
        if (sources.renderer) overlay.gpu_ns += sources.gpu_ns_last_frame;
    }
    overlay.previous = now;

    // Averages over 20 intervals. If they total 400 ms with 100 ms waited, the text shows 50.0 FPS
    // at 20.0ms and CPU 15.0ms, 75%.
    if (overlay.calls >= 20) {
        const double per_second = static_cast<double>(profile_clock().per_second);
        const double calls = overlay.calls;
        const double avg = static_cast<double>(overlay.total) * 1000.0 / per_second / calls;
        const double cpu = static_cast<double>(overlay.total - overlay.waited) * 1000.0 / per_second / calls;
        // GPU time arrives in nanoseconds whatever the profile clock is, hence the fixed divisor.
        const double gpu = static_cast<double>(overlay.gpu_ns) / 1000000.0 / calls;
        char text[256];
        int n = std::snprintf(text, sizeof text, "FPS %.1f %.1fms\nCPU %.1fms %.0f%%\nGPU %.1fms %.0f%%\n",
                              avg > 0 ? 1000.0 / avg : 0.0, avg, cpu, avg > 0 ? cpu * 100.0 / avg : 0.0, gpu,
                              avg > 0 ? gpu * 100.0 / avg : 0.0);
        if (n > 0 && static_cast<std::size_t>(n) < sizeof text) {
            // Appended only when the first part fitted. The queue length is shown in milliseconds
            // at 48 frames each, so 960 queued frames read as 20ms.
            std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "SND %ums skip %llu\n",
                          sources.audio_queued_frames / 48u, static_cast<unsigned long long>(sources.latency_drops));
        }
        overlay.text = text;
        overlay.total = 0;
        overlay.waited = 0;
        overlay.gpu_ns = 0;
        overlay.calls = 0;
    }
    // Rebuilt on every poll, so the toggle shows at once. Averaging goes on while hidden, and the
    // text of the last full batch stays until the next one replaces it.
    platform::g_pc_overlay_text = overlay.visible ? overlay.text + "CPU 640x480 4:3" : std::string();
}

}  // namespace velora::runtime

namespace velora::platform {

std::string g_pc_overlay_text;

}  // namespace velora::platform
