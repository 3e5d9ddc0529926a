// NAVI_PUB destroy over the navigation blocks and a frontend sprite table:
// held handles go back, free words stay, and the in-use words as the game
// leaves them.
#include <gtest/gtest.h>

#include <memory>

#include "bridge/pc_race_memory.h"
#include "hud/navi_pub.h"
#include "runtime/frontend_records.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;

struct Rig {
    std::unique_ptr<NaviPubGlobals> globals = std::make_unique<NaviPubGlobals>();
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    PcRaceMemory memory;
    NaviPubServices s;
    Rig() {
        globals->map(memory);
        sprites->bind_timing(50, {{10.0f, 0.0f, 8.0f, 8.0f, 0.0f}});
        s.memory = &memory;
        s.sprites = sprites.get();
    }
    std::uint32_t sprite() { return sprites->create(50u << 16, 4, 0, 0, 0, false, 0); }
    bool used(std::uint32_t handle) const { return sprites->get(handle)->in_use != 0; }
};

TEST(NaviDestroy, ReleasesHeldSpritesAndFreesTheirWords) {
    Rig rig;
    PcRaceMemory& m = rig.memory;
    const std::uint32_t speed = rig.sprite(), request = rig.sprite(), idle = rig.sprite(), chase = rig.sprite();
    // The records' other words each their own, so that a store there shows.
    for (std::uint32_t k = 3; k <= 5; ++k)
        for (std::uint32_t o = 4; o < 56; o += 4) m.put32(0x7F2038 + 56 * k + o, 0xA5A50000 + 56 * k + o);
    for (std::uint32_t o = 4; o < 28; o += 4) m.put32(0x7F1A08 + 28 * 19 + o, 0xC3C30000 + o);
    m.put32(0x844630, speed);
    m.put32(0x7F2038 + 56 * 3, 1);  // in use, with a handle
    m.put32(0x7F2038 + 56 * 3 + 0x24, request);
    m.put32(0x7F2038 + 56 * 4, 0);  // not in use: its handle stays held
    m.put32(0x7F2038 + 56 * 4 + 0x24, idle);
    m.put32(0x7F2038 + 56 * 5, 7);  // in use without a handle
    m.put32(0x7F2038 + 56 * 5 + 0x24, 0xFFFFFFFF);
    m.put32(0x7F1A08 + 28 * 19, 2);  // the last Thrill Chase record
    m.put32(0x7F1A08 + 28 * 19 + 0x14, chase);

    const auto diff = velora::test_support::GuestDiff::writable(m);
    EXPECT_TRUE(navi_pub_destroy_4b8df0(rig.s));
    EXPECT_FALSE(rig.used(speed));
    EXPECT_FALSE(rig.used(request));
    EXPECT_TRUE(rig.used(idle));
    EXPECT_FALSE(rig.used(chase));
    // Record 4 not in use keeps its handle; record 5's handle was -1
    // already; the Thrill Chase record's in-use word keeps its value.
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                               .u32(0x844630, 0xFFFFFFFF)
                               .u32(0x7F2038 + 56 * 3, 0)
                               .u32(0x7F2038 + 56 * 3 + 0x24, 0xFFFFFFFF)
                               .u32(0x7F2038 + 56 * 5, 0)
                               .u32(0x7F1A08 + 28 * 19 + 0x14, 0xFFFFFFFF)));
}

TEST(NaviDestroy, WithoutSpriteTableOrWithAnEarlierFault) {
    Rig rig;
    const std::uint32_t speed = rig.sprite();
    rig.memory.put32(0x844630, speed);
    rig.s.sprites = nullptr;  // words still freed, nothing released
    rig.s.missing = 0x45A2D6;
    const auto diff = velora::test_support::GuestDiff::writable(rig.memory);
    EXPECT_FALSE(navi_pub_destroy_4b8df0(rig.s));
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(0x844630, 0xFFFFFFFF)));
    EXPECT_TRUE(rig.used(speed));
    EXPECT_EQ(rig.s.missing, 0x45A2D6u);
}

}  // namespace
