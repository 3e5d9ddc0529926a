/*
 * Gathers into one Frame the views that a run works on: the car's records, its wheels, the course
 * lanes and the stage records. build_frame fills them from the runtime context and calls
 * bind_stages for the stage part; coli_section later cuts pieces out of the lane data it recorded.
 * The views point into storage owned by the context or the frame, so they are usable only while
 * that storage stays in place.
 */
#include "race_core/car_frame.h"

#include <cstring>

#include "runtime/native_runtime_context.h"
#include "vehicle/vehicle_records.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
namespace VLR_UNITY_ID {

constexpr u64 kLaneHeaderBytes = 64;

template <std::size_t N>
Bytes view_of(std::array<std::uint8_t, N>& a) {
    return Bytes(a.data(), a.size());
}

}  // namespace VLR_UNITY_ID
}  // namespace

Bytes coli_section(Bytes data, bool loaded, u32 count, u32 offset_field, u32 unit) {
    using namespace VLR_UNITY_ID;
    if (!loaded) return {};
    if (data.data == nullptr) Bytes::null_view();
    if (data.size < kLaneHeaderBytes || !data.fits(offset_field, 4)) return {};
    const u64 start = data.u32(offset_field);
    // Both factors are widened first, so a large count cannot wrap to a small length that would
    // pass the check below.
    const u64 length = u64{unit} * u64{count};
    if (!data.fits(start, length)) return {};
    return data.sub(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

Bytes Frame::coli_section(u32 lane, u32 offset_field, u32 unit) const {
    if (lane >= 4) return {};
    return platform::coli_section(lane_data[lane], lane_loaded[lane] != 0, lane_counts[lane], offset_field, unit);
}

void Frame::miss(u32 address) { ++world.misses[address]; }

std::vector<Bytes> bind_stage_data(Bytes records, u32 count, const EmbeddedExeRange* ranges, std::size_t range_count,
                                   Bytes fallback) {
    std::vector<Bytes> out;
    for (u64 i = 0; i < count && (i + 1) * kStageRecordBytes <= records.size; ++i) {
        const u64 address = records.u32(static_cast<std::size_t>(i * kStageRecordBytes + 20));
        Bytes found = fallback;
        for (std::size_t r = 0; r < range_count; ++r) {
            const EmbeddedExeRange& range = ranges[r];
            // In 64 bits: an address near 2^32 never wraps into a range.
            if (range.bytes != nullptr && address >= range.address && address + 4 <= range.address + range.length) {
                found = Bytes(range.bytes + (address - range.address), 4);
                break;
            }
        }
        // A record without a matching range still adds the fallback, which keeps the index of each
        // view equal to that of its record.
        out.push_back(found);
    }
    return out;
}

void bind_stages(Frame& frame) {
    const driving::PcCourseRuntimeState44d720& course = frame.context.game_mode.course;
    Bytes records;
    if (course.inline_used == 1)
        records = Bytes(const_cast<std::uint8_t*>(course.inline_record), kStageRecordBytes);
    else if (course.records != nullptr)
        records = Bytes(course.records, course.length);
    // Points into the frame itself, so a copied frame would still refer to the old one's word;
    // Frame forbids copying.
    const Bytes fallback(&frame.zero_word, 4);
    frame.stage_data = bind_stage_data(records, course.record_count, EmbeddedExeRanges, EmbeddedExeRangeCount, fallback);
    std::memcpy(frame.current_stage.data(), course.first_copy, kStageRecordBytes);
    frame.stages.records = records;
    frame.stages.count = course.record_count;
    frame.stages.descriptors = frame.stage_data;
    frame.stages.default_descriptor = fallback;
}

void build_frame(Frame& frame, Bytes car, bool require_tables) {
    using namespace VLR_UNITY_ID;
    NativeRuntimeContext& c = frame.context;
    frame.car = car.data != nullptr ? car : view_of(c.frontend.g_7804b0);
    frame.physical = view_of(c.frontend.g_82e7f0);
    frame.params = view_of(c.car_events.vehicle_data);
    // The four wheel blocks lie back to back in the physical work, from 600 up to 1576, so the
    // physical view must be set first.
    for (std::size_t k = 0; k < 4; ++k) frame.wheels[k] = frame.physical.sub(600 + 244 * k, 244);
    frame.tables = require_tables ? c.game_mode.world.tables() : c.game_mode.world.tables_or_empty();
    for (u32 k = 0; k < 4; ++k) {
        const driving::CourseCollisionTables& lane = frame.tables.lanes[k];
        const bool present = (lane.valid & 1) != 0;
        frame.ends[k] = {present ? lane.header : Bytes(), present, lane.length_table};
        // Cleared before the test so that a frame built again does not keep the data of a lane
        // that is no longer loaded.
        frame.lane_loaded[k] = 0;
        frame.lane_data[k] = {};
        frame.lane_counts[k] = 0;
        if (present && c.game_mode.world.lane_loaded(k)) {
            const CourseCollisionPack& pack = c.game_mode.world.lane(k);
            frame.lane_loaded[k] = 1;
            // The lane data starts 4 bytes into the source. A source of 4 bytes or fewer leaves
            // the view empty while the lane counts as loaded, the case in which coli_section
            // raises the null view error.
            if (pack.source.size() > 4) frame.lane_data[k] = Bytes(const_cast<std::uint8_t*>(pack.source.data()) + 4,
                                                                   pack.source.size() - 4);
            frame.lane_counts[k] = pack.polygon_count;
        }
    }
    bind_stages(frame);
    frame.parent_inputs.frame_time = 0.016611295f;
}

}  // namespace velora::platform
