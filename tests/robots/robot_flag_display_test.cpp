// The flag display row of the robots' hook on a scene renderer: the bank
// the course set names (195 for sets 1 and 3, else 299), the refusal
// without that bank, and the strip of 35 vertices on the device.
#include <gtest/gtest.h>

#include <string>

#include "robots/robots_module.h"
#include "support/guest_ranges.h"
#include "support/robot_chars_race.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using namespace velora::platform;
using namespace velora::test_support;
using u32 = std::uint32_t;

struct FlagDisplay : ::testing::Test {
    std::unique_ptr<RobotCharsRace> w;

    void SetUp() override {
        SyntheticImage image;
        std::string error;
        ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
        w = std::make_unique<RobotCharsRace>();
        ASSERT_TRUE(w->error.empty()) << w->error;
        // The flagman's set-up lays out the cloth and its strip.
        ASSERT_TRUE(w->invoke(22, 0x488710));
        ASSERT_EQ(w->c->race.robots.latches[2], 0u) << w->c->race.robots.fault_texts[2];
    }
    // One 0x402170 call under the course set `set`, over the map the hook
    // serves (made before the call, as the runtime makes it); the address
    // it is refused with, or 0.
    u32 draw(u32 set) {
        NativeRaceRobots& r = w->c->race.robots;
        robots_detail::map_memory(*w->c, r, false);
        r.memory.put32(0x78024C, set);
        PcCallService hook = robots_detail::make_hook(*w->c, r, w->stack, nullptr);
        PcRaceCall call;
        call.address = 0x402170;
        const auto diff = GuestDiff::writable(r.memory);
        u32 refused = 0;
        try {
            hook(call);
        } catch (const robots_detail::RobotMissing& e) {
            refused = e.address;
        }
        // A display, drawn or refused: no guest byte changes.
        EXPECT_TRUE(diff.wrote(GuestWrites())) << set;
        return refused;
    }
};

TEST_F(FlagDisplay, TheCourseSetNamesTheBank) {
    // Bank 299 is resident, 195 is not (and no course declares it).
    const struct {
        u32 set;
        u32 refused;
    } cases[] = {{0, 0}, {1, 0x448810}, {2, 0}, {3, 0x448810}, {4, 0}, {5, 0}};
    for (const auto& k : cases) {
        const std::uint64_t strips = w->device.strip_draws, vertices = w->device.strip_vertices;
        EXPECT_EQ(draw(k.set), k.refused) << k.set;
        EXPECT_EQ(w->device.strip_draws - strips, k.refused == 0 ? 1u : 0u) << k.set;
        EXPECT_EQ(w->device.strip_vertices - vertices, k.refused == 0 ? 35u : 0u) << k.set;
    }
    // With bank 195 resident, sets 1 and 3 draw too.
    PmtBankPlan plan;
    plan.objects = {pmt_cube_object()};
    std::string error;
    ASSERT_TRUE(w->renderer->load_bank(195, write_pmt(plan), error)) << error;
    for (u32 set : {1u, 3u}) {
        const std::uint64_t strips = w->device.strip_draws;
        EXPECT_EQ(draw(set), 0u) << set;
        EXPECT_EQ(w->device.strip_draws - strips, 1u) << set;
    }
}

}  // namespace
