// The LAN finish of the own car laid once for both of its bodies: the race
// end's call hook row, whose countdown step runs in the traffic module's
// network run over a course world of one loaded lane, and the bulk set's
// body over the same car table, own index and clock in guest memory. The
// twin table and the modules differential target lay it here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "install/course_world.h"
#include "race/race_end.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "support/pack_writers_world.h"
#include "support/translated_fixture.h"
#include "tests/race_end/recording_fallbacks.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test_support::lan_finish {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

// The car table (a count and eight entries of 108 bytes), the own car's
// index, the race clock and the routine answering the race's frames.
inline constexpr u32 kTable = 0x7DE418, kClock = 0x7F1938, kOwnIndex = 0x7DD138, kFrameCount = 0x4505D0;
inline constexpr u32 kEntries = 8, kEntryBytes = 108, kTableBytes = 4 + kEntryBytes * kEntries;

struct Finish {
    u32 count, own, clock, frames;
    std::array<u32, 3> goals;
    u32 finish_before;
};

// A course world of one loaded lane with its transform: the traffic
// module's network run lends its windows. False with `error` when the
// world refuses it.
inline bool course_world(platform::NativeRuntimeContext& context, std::string& error) {
    ColiPlan plan;
    plan.polygons.assign(1, flat_quad(0, 0, 0));
    plan.lengths.assign(1, 0);
    plan.primary_count = 1;
    const std::vector<u8> block = write_coli0200(plan);
    platform::CourseWorldRuntime& world = context.game_mode.world;
    if (!world.admit_lane(0, block.data(), block.size(), platform::CourseWorldSourceIdentity{}, &error)) return false;
    if (!world.set_transform(0, platform::course_world_identity_transform(), &error)) return false;
    if (!world.query_ready()) {
        error = "the course world is not ready";
        return false;
    }
    return true;
}

// The table a finish starts from: its count, the first three entries' goal
// stamps, the own entry's earlier finish time, and marks in the words the
// finish leaves.
inline std::vector<u8> table_of(const Finish& c) {
    std::vector<u8> t(kTableBytes, 0);
    auto put = [&t](u32 at, u32 v) { driving::Bytes::store32(t.data() + at, v); };
    put(0, c.count);
    for (u32 i = 0; i < kEntries; ++i) {
        const u32 e = 4 + kEntryBytes * i;
        put(e + 4, 100 + i);
        put(e + 36, 0x11110000 + i);
        put(e + 64, 7 + i);
        if (i < 3) put(e + 56, c.goals[i]);
    }
    if (c.own < kEntries) put(4 + kEntryBytes * c.own + 60, c.finish_before);
    return t;
}

// The race end's row over the context's table; the table after it, the
// row's fault text when it faulted (empty otherwise) and, when asked, how
// often it asked for the race's frames.
inline std::vector<u8> race_end(platform::NativeRuntimeContext& context, const Finish& c, std::string& fault,
                                u32* frame_calls = nullptr) {
    RecordingFallbacks fallbacks;
    fallbacks.manager[kFrameCount] = c.frames;
    const std::vector<u8> t = table_of(c);
    std::copy(t.begin(), t.end(), context.race.car_world.car_block_7de418.begin());
    context.race.g_7dd138[0] = static_cast<u8>(c.own);
    driving::Bytes::store32(context.race.g_7f1938.data(), c.clock);
    const bool ok = platform::run_end(context, [&](platform::PcRaceContext& race) {
        platform::PcRaceCall call;
        call.address = 0x457940;
        race.service(call);
    });
    fault.clear();
    if (!ok) {
        platform::NativeRaceEnd& end = platform::native_race_end(context);
        fault = end.fault_text;
        end.fault_latched = false;
    }
    if (frame_calls != nullptr) {
        *frame_calls = 0;
        for (const RecordingFallbacks::Seen& seen : fallbacks.seen) *frame_calls += seen.address == kFrameCount ? 1 : 0;
    }
    const auto& b = context.race.car_world.car_block_7de418;
    return {b.begin(), b.begin() + kTableBytes};
}

// The guest blocks the bulk body reads and writes; the LAN session word
// (0x7D68AC) stays 0, so the finish message goes to nobody.
inline void bulk_blocks(velora::test::TranslatedFixture& f) {
    f.block(0x7DE400, 0x400);
    f.block(0x7DD100, 0x100);
    f.block(0x7F1900, 0x100);
    f.block(0x7D6800, 0x100);
}
// Lays the finish in guest memory; the frame count is the caller's stand-in.
inline void bulk_lay(velora::test::TranslatedFixture& f, const Finish& c) {
    f.write(kTable, table_of(c));
    f.put8(kOwnIndex, static_cast<u8>(c.own));
    f.put32(kClock, c.clock);
}

}  // namespace velora::test_support::lan_finish
