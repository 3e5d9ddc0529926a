// One speed sequence through race variant 8's native frame and through its
// translation: the same counters. The translation's fast test (answered by
// the traffic runner in a race) is stood in with the threshold the native
// frame computes: reference 2.3 gives 318 km/h, times 0.95 unless the
// mission record is of kind 3.
#include <array>
#include <bit>
#include <memory>

#include "bridge/bytes.h"
#include "install/race_asset_packs.h"
#include "race/race_core.h"
#include "race_core/race_variants.h"
#include "race_setup_fixture.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::NativeRuntimeContext;

struct Step {
    float speed;
    std::uint32_t mission_kind;
    std::uint32_t points;  // what the frame counts: 2 fast, 1 slow, 0 at or below 10 km/h
};
const Step kSteps[] = {{1.4f, 0, 2},  {1.39f, 0, 1}, {1.4f, 3, 1},  {1.47f, 3, 2}, {10.0f / 216.72f, 0, 0},
                       {0.04f, 0, 0}, {0.05f, 0, 1}, {-1.4f, 0, 0}, {1.4f, 0, 2},  {2.0f, 3, 2}};

class Variant8BothWaysTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x836100, 0x100);
        f.block(0x780200, 0x100);
        f.block(0x799D00, 0x100);
        f.block(kCar, 0x1000);
        f.image32(0x5A460C, {std::bit_cast<std::uint32_t>(216.72f)});
        f.image32(0x628244, {std::bit_cast<std::uint32_t>(10.0f)});
        f.put32(0x799D18, kCar);
        f.put32(0x78026C, 16);
        f.put8(kCar + 0xD36, 1);
        f.stand_in(0x48B550, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.stand_in(0x450240, 0);
        // Sector 1 of stage 2, as the native frame's race manager holds them.
        f.stand_in(0x450650, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[0], 2);
            fx.put32(c.args[1], 1);
            return 0u;
        });
        f.stand_in(0x4960A0, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            const float kmh = fx.memory.f32(c.args[0] + 0x1C4) * 216.72f;
            const float threshold = mission_kind == 3 ? 318.0f : 318.0f * 0.95f;
            return kmh > threshold ? 1u : 0u;
        });
        native_race_variants(*context).speed_reference = 2.3f;
        context->race.manager.state.put32(0x7D3874, 1);
        context->race.manager.state.put32(0x7D3944, 2);
        platform::native_race_variant8_init_495740(*context);
        f.run(0x495740, 0, {});
    }
    void native_frame(const Step& s) {
        pack.bytes.assign(2 * 68, 0);
        driving::Bytes(pack.bytes.data(), pack.bytes.size()).put32(68 + 32, s.mission_kind);
        pack.count = 2;
        context->start.race_pack = &pack;
        driving::Bytes::store32(context->race.manager.g_83637c.data(), 1);
        driving::Bytes car(context->frontend.g_7804b0.data(), context->frontend.g_7804b0.size());
        car.putf(0x1C4, s.speed);
        context->frontend.g_7804b0[0xD36] = 1;
        context->mode.current = 16;
        platform::variant8(*context).goal_load_state = 3;
        ASSERT_TRUE(platform::native_race_variant_invoke(*context, 0x495790, stack));
    }

    static constexpr std::uint32_t kCar = 0x0C400000;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    platform::RaceAssetPack pack;
    std::uint32_t mission_kind = 0;
};

TEST_F(Variant8BothWaysTest, OneSpeedSequenceGivesTheSameCounters) {
    const platform::Variant8& v = platform::variant8(*context);
    std::uint32_t total = 0;
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.speed);
        native_frame(s);
        mission_kind = s.mission_kind;
        f.memory.putf(kCar + 0x1C4, s.speed);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x495790, 0, {});
        EXPECT_EQ(f.u32(0x836154 + 4), v.kind_points[1]);
        EXPECT_EQ(f.u32(0x836178 + 8), v.stage_points[2]);
        EXPECT_EQ(f.u32(0x8361B8), v.total);
        // The translation's own difference, which both sides could get
        // wrong alike: sector 1's, stage 2's and the total's points, the
        // three counters equal here; nothing on a frame that counts none.
        test_support::GuestWrites wrote;
        if (s.points != 0) {
            total += s.points;
            wrote.u32(0x836154 + 4, total).u32(0x836178 + 8, total).u32(0x8361B8, total);
        }
        EXPECT_TRUE(diff.wrote(wrote));
    }
    EXPECT_EQ(v.total, 2u + 1 + 1 + 2 + 0 + 0 + 1 + 0 + 2 + 2);
    EXPECT_EQ(platform::native_race_variants(*context).failed_routine, 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
