/*
 * Runs frame timing through four host callbacks, supplies a default set built on the steady clock,
 * and patches relocatable blobs. Beginning a frame stores the start tick and refreshes the
 * frequency; the elapsed time and the guard wait both measure from that tick, so it has to come
 * first in each frame.
 */
#include "install/native_runtime_platform.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <thread>
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

std::uint64_t system_ticks(void*) {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
// One tick is one nanosecond, matching the unit of system_ticks.
std::uint64_t system_frequency(void*) { return 1'000'000'000u; }
void system_sleep(void*, std::uint64_t ns) {
    // The duration is signed, so a count above INT64_MAX is capped rather than turned negative.
    if (ns) std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<std::int64_t>(
                std::min<std::uint64_t>(ns, static_cast<std::uint64_t>(INT64_MAX)))));
}
bool system_main_loop(void*) { return true; }

std::uint64_t frequency_of(NativeRuntimePlatform& p) {
    // Zero means not yet known. A host that answers zero is asked again on each call, and the
    // callers then give up before dividing.
    if (!p.cached_frequency) p.cached_frequency = p.frequency(p.user);
    return p.cached_frequency;
}

// Ticks still to go until `target`, as a signed distance: a call that comes
// late gets a negative value instead of a wrapped one near 2^64.
std::int64_t remaining(NativeRuntimePlatform& p, std::uint64_t target) {
    return static_cast<std::int64_t>(target - p.ticks(p.user));
}

using velora::platform::pack_bytes::le32;

}  // namespace

NativeRuntimePlatform make_system_runtime_platform() {
    NativeRuntimePlatform p;
    p.ticks = system_ticks;
    p.frequency = system_frequency;
    p.sleep_ns = system_sleep;
    p.main_loop = system_main_loop;
    return p;
}

bool runtime_platform_ready(const NativeRuntimePlatform& p) {
    return p.ticks && p.frequency && p.sleep_ns && p.main_loop;
}

void runtime_platform_begin_frame(NativeRuntimePlatform& p) {
    if (!runtime_platform_ready(p)) return;
    p.cached_frequency = p.frequency(p.user);
    p.frame_start = p.ticks(p.user);
}

float runtime_platform_elapsed_ms(NativeRuntimePlatform& p) {
    if (!runtime_platform_ready(p)) return 0.0f;
    const std::uint64_t freq = frequency_of(p);
    if (!freq) return 0.0f;
    const std::uint64_t elapsed = p.ticks(p.user) - p.frame_start;
    return static_cast<float>(static_cast<double>(elapsed) * 1000.0 / static_cast<double>(freq));
}

std::uint64_t runtime_platform_clock_query(NativeRuntimePlatform& p, std::uint32_t slot) {
    if (!runtime_platform_ready(p)) return 0;
    if (slot == kClockSlotCounter) return p.ticks(p.user);
    if (slot == kClockSlotFrequency) {
        // Stored as well as returned, so later measurements use the frequency just handed out.
        p.cached_frequency = p.frequency(p.user);
        return p.cached_frequency;
    }
    return 0;
}

void runtime_platform_wait_pc_guard(NativeRuntimePlatform& p) {
    if (!runtime_platform_ready(p)) return;
    ++p.guard_waits;
    const std::uint64_t freq = frequency_of(p);
    if (!freq) return;
    // Rounded up so the wait is not short: at 1,000,000,000 ticks per second, 16666 remainder
    // 40000 becomes 16667.
    const std::uint64_t target = p.frame_start + (freq / 60000 + (freq % 60000 != 0));
    const std::int64_t left = remaining(p, target);
    if (left < 1) return;
    // In 64 bits the product would overflow beyond about 18.4 billion ticks.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(static_cast<std::uint64_t>(left)) * 1'000'000'000u;
    const unsigned __int128 ns128 = scaled / freq + (scaled % freq != 0);
    const std::uint64_t ns = ns128 > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(ns128);
    if (ns) p.sleep_ns(p.user, ns);
    // A sleep may end early, so the clock is checked again; the limit keeps a clock that stands
    // still from holding the loop forever.
    for (int i = 0; i < 64; ++i) {
        if (remaining(p, target) < 1) return;
        p.sleep_ns(p.user, 0);
    }
}

bool runtime_platform_poll(NativeRuntimePlatform& p) {
    if (!runtime_platform_ready(p)) return true;
    ++p.polls;
    return p.main_loop(p.user);
}

bool pc_relocate_blob(const std::uint8_t* blob, std::size_t size, std::uint32_t base, std::vector<std::uint8_t>& out) {
    if (!blob || size < 8) return false;
    const std::uint64_t count = le32(blob + 4);
    // Dividing the space avoids multiplying the count: 24 bytes leave room for at most two
    // fix-ups.
    if ((static_cast<std::uint64_t>(size) - 8) / 8 < count) return false;
    std::vector<std::uint8_t> copy(blob, blob + size);
    for (std::uint64_t i = 0; i < count; ++i) {
        // Read from the input, so a fix-up that lands in the table changes
        // no later fix-up.
        const std::uint64_t offset = le32(blob + 8 + i * 8);
        const std::uint64_t value = le32(blob + 12 + i * 8);
        // Testing the offset first keeps the subtraction from wrapping. In 24 bytes the last
        // accepted offset is 20, while a value of 24, the end of the blob, is allowed.
        if (offset > size || size - offset < 4 || value > size) return false;
        driving::Bytes::store32(copy.data() + offset, static_cast<std::uint32_t>(value) + base);
    }
    out = std::move(copy);
    return true;
}

}  // namespace velora::platform
