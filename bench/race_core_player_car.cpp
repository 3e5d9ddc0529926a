// One frame of the player car's display, check and road routines mid-drive:
// the car work copy, camera, averages, body matrix, heading limit and
// histories; the skill, chicken, handicap, slipstream (23 other cars),
// shift-warning and wanderer checks; the road offset with its cached section
// and the lane offset value. Reports the share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "race_core/car_display.h"
#include "race_core/driver_assists.h"
#include "race_core/road_lanes.h"

namespace {

using namespace velora::driving;

// Lays out a moving car by hand, as raw bytes at fixed offsets, and times a chain of driving
// routines over it. Record owns a zeroed buffer and hands out views that do not own it; through
// them MidDrive sets the starting state once, and the routines then work on the same bytes. Only
// the inputs that frame() rewrites are set again between iterations, so a frame starts from what
// the one before it left in the records.
struct Record {
    std::vector<std::uint8_t> bytes;
    explicit Record(std::size_t n) : bytes(n) {}
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

// Use it where it was constructed: the stack and the wheel views hold pointers into its own
// members, so a copy would go on working on the source's bytes.
struct MidDrive {
    Record car{4336}, physical{2304}, params{9808}, history{960}, steering{60};
    std::array<std::uint8_t, 64 * 8> arena{};
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    PcCheckSlipStreamInputs slip;
    PcGetRoadOfsInputs road;
    PcRoadSampleTables samples;
    std::array<float, 16> road_matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    PcLaneOffsetInputs lane{};
    Bytes wheels[4];

    MidDrive() {
        const Bytes c = car.view(), p = physical.view(), q = params.view();
        c.put32(0, 8);
        c.put32(4, 1);
        // The rotation rows have unit length (0.96 squared plus 0.28 squared is 1). The last row
        // puts the body at (120, 3, -850), and the records, corners and lane points below are
        // placed around that point.
        const float body[16] = {0.96f, 0, -0.28f, 0, 0, 1, 0, 0, 0.28f, 0, 0.96f, 0, 120, 3, -850, 1};
        for (int k = 0; k < 16; ++k) p.putf(16 + 4 * k, body[k]);
        p.putf(92, 6.0f);
        p.putf(100, -40.0f);
        p.putf(1576 + 4, 1.0f);
        p.putf(548, 0.4f);
        q.putf(9272, 1.0f);
        q.putf(1216, 0.3f);
        q.putf(1292, 0.3f);
        q.put32(4256, 5);
        c.putf(144 + 8, -1.0f);
        c.data[19] = 1;
        c.put32(520, 3);
        c.putf(3612, 0.5f);
        c.put32(60, 255);
        c.put32(52, 230);
        c.putf(3516, 1.0f);
        c.putf(3684, 1.2f);
        c.putf(3508, 0.4f);
        for (int w = 0; w < 4; ++w) {
            // A view into the physical record, not a copy. The four take 244 bytes each from 600
            // on, so the last one ends at 1576.
            wheels[w] = p.sub(600 + 244 * static_cast<std::size_t>(w), 244);
            wheels[w].putf(8, 0.5f);
            wheels[w].putf(40, 0.6f);
            wheels[w].put32(20, 1);
        }
        // The records line up at falling z from the body's -850: record 0 at x 120, z -860, record
        // 6 at x 121, z -878.
        for (std::size_t k = 0; k < PcCheckSlipStreamInputs::kRecords; ++k) {
            const Bytes r = slip.record(k);
            r.data[0] = 2;
            r.putf(12, 120.0f + static_cast<float>(k % 5));
            r.putf(20, -860.0f - 3.0f * static_cast<float>(k));
            r.putf(32, -1.0f);
            r.putf(36, 0.5f);
        }
        const float corners[8] = {124, -840, 116, -840, 124, -860, 116, -860};
        for (int k = 0; k < 4; ++k) {
            // Each corner is an x, z pair stored 8 bytes apart in a 12-byte point. The offsets are
            // odd, hence memcpy. The quad covers x 116 to 124 and z -860 to -840, with the body at
            // its centre.
            std::memcpy(road.bytes.data() + 5 + 36 + 12 * k, &corners[2 * k], 4);
            std::memcpy(road.bytes.data() + 5 + 44 + 12 * k, &corners[2 * k + 1], 4);
        }
        road.bytes[4] = 1;
        for (int k = 0; k < 4; ++k) {
            lane.values[k] = static_cast<float>(k);
            lane.points[k][0] = 100.0f + 10.0f * static_cast<float>(k);
            lane.points[k][2] = -850.0f;
        }
    }

    void frame(std::uint32_t n) {
        const Bytes c = car.view(), p = physical.view(), q = params.view();
        copy_car_work_4a1140(c, p, q, wheels, stack);
        set_car_camera_4a1680(c, p, stack);
        calc_vibrate_matrix_4a2d70(c, history.view());
        // The product wraps modulo 2^32, which gives a scattered value for each frame that is
        // still the same in every run.
        PcCheckReverseInputs reverse{{0xBDCCCCCDu, 0x3D4CCCCDu, 0x3F000000u, 0x3ECCCCCDu}, n * 2654435761u, 0};
        check_reverse_car_4a2910(c, reverse, stack);
        calc_light_rate_4a3d40(c, stack);
        calc_disp_steering_angle_46eb40(c);
        record_ghost_car_4a4710(c, steering.view(), {0, 0, 0});
        check_night_and_tunnel_4a25f0(c, {0, 0, 0});
        PcHandicapInputs handicap{2, 0, 1, 900, 0, 4, 4, 1200, 1200};
        handicap_control_458e40(c, handicap);
        check_driving_skill_4a4830(c, {0, 2});
        check_chicken_driver_4a4900(c, {{1, 1, 1}, {0, 0x300, 0x700}, 230});
        assist_chicken_driver_4a4ba0(c, {2, 230, 0});
        check_slipstream_4a4d20(c, slip);
        check_shift_warning_4a50f0(c, q, {230, 0});
        check_wanderer_4a5260(c, p, {1, 0});
        c.put32(448, n & 1);  // a new section every other frame
        // Frame 0 puts 0 in the car and 1 here, frame 1 the reverse, so the two words differ
        // whenever the road offset is called.
        road.view().puti(0, static_cast<std::int32_t>((n + 1) & 1));
        get_road_ofs_4a4010(c, road, Bytes(road_matrix.data(), 64), samples);
        lane.selector = 0;
        calc_ofs_left_lane_4a45f0(c, lane);
        set_old_param_buffer_4a2ee0(c);
    }
};

void PlayerCarFrameRoutines(benchmark::State& state) {
    MidDrive drive;
    std::uint32_t n = 0;
    for (auto _ : state) {
        // The counter may wrap: frame() uses only its low bit and a product that wraps anyway.
        drive.frame(n++);
        benchmark::DoNotOptimize(drive.car.bytes.data());
    }
    // Seconds a frame x 60 x 100: the share of a 60 Hz frame in percent.
    state.counters["pct_of_60hz_frame"] =
        benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PlayerCarFrameRoutines);

}  // namespace
