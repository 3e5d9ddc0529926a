// The crash key sampler and the crash advance on any key bytes: the first
// bytes give the key count, the cursor and the crash fields of a car; the
// rest are the keys, shared by all six pose channels of every kind.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "vehicle/crash_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::driving;
    if (size < 24) return 0;
    std::int16_t count;
    std::memcpy(&count, data, 2);
    float t;
    std::memcpy(&t, data + 2, 4);
    std::vector<std::uint8_t> keys(data + 24, data + size);
    const Bytes key_view(keys.empty() ? nullptr : keys.data(), keys.size());
    PcCrashCursor cursor{count, key_view, data[6], true, data[7], true};
    try {
        pc_find_crash_segment(cursor, t);
        if (cursor.lower_valid) pc_interpolate_crash_keys(key_view, cursor.lower, cursor.upper, t);
    } catch (const std::exception&) {
    }
    const PcCrashChannel channel{count, key_view};
    try {
        pc_sample_crash_channel(channel, t);
    } catch (const std::exception&) {
    }
    std::vector<std::uint8_t> durations(160), recoveries(240);
    for (std::size_t i = 0; i < durations.size(); ++i) durations[i] = data[8 + i % 16];
    for (std::size_t i = 0; i < recoveries.size(); ++i) recoveries[i] = data[8 + (i * 3) % 16];
    PcCrashTables tables{Bytes(durations.data(), durations.size()), Bytes(recoveries.data(), recoveries.size()), {}};
    tables.poses.resize(data[8] % 24);
    for (PcCrashPoseSet& set : tables.poses) set.fill(channel);
    std::vector<std::uint8_t> car(kCrashAdvanceCarBytes, 0);
    std::memcpy(car.data() + 712, data + 2, 4);   // crash time left
    std::memcpy(car.data() + 724, data + 12, 4);  // pose rate
    std::memcpy(car.data() + 752, data + 16, 4);  // crash flags
    std::memcpy(car.data() + 760, data + 20, 4);  // recovery time left
    for (int frame = 0; frame < 4; ++frame) {
        try {
            pc_advance_crash_state(Bytes(car.data(), car.size()), tables);
        } catch (const std::exception&) {
            break;
        }
    }
    try {
        pc_crash_duration(tables, data[9]);
        pc_crash_recovery_duration(tables, data[10]);
    } catch (const std::exception&) {
    }
    return 0;
}
