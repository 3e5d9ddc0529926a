// A synthetic stage through the control parts, tick by tick: placed objects
// on two lists, a hoop, a movable and an animated object opened by set-up
// records whose events start on later ticks, the objects' tick (0x4F0E40)
// then the score's frame (0x4F2DF0) while the player drives on and the view
// follows; the log of works, flags and score is the same in two runs.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "object_fixture.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::ObjectScene;
namespace w = velora::platform::traffic_module::object;
using u32 = std::uint32_t;

struct StageScene : ObjectScene {
    static constexpr u32 kPlayer = 0x24000000;
    u32 seed = 1;

    StageScene() {
        // The score's tables around the objects' set-up records.
        f.block(0x842000, 0x84CEA0 - 0x842000);
        f.block(0x84D900, 0x700);
        f.block(0x680AD4, 8);
        f.block(0x780240, 0x40);
        f.block(0x7D39F0, 4);
        f.block(0x686250, 0x20);
        f.block(0x7F2548, 5 * 68);
        f.block(0x5C6800, 0x100);
        f.block(kPlayer, 0x1100);
        f.memory.put32(0x799B38 + 60 * 8, kPlayer);
        f.memory.put8(0x79FB48 + 8, 2);
        f.memory.put32(kPlayer, 8);
        f.memory.put32(0x78026C, 16);
        f.memory.putf(0x628244, 10.0f);
        f.memory.putf(0x628304, 1000.0f);
        for (u32 a : {0x4957F0u, 0x4B00D0u, 0x4B00E0u, 0x44FE40u, 0x44FF10u, 0x55A930u, 0x450570u, 0x44C940u,
                      0x45A2B0u, 0x417F70u})
            f.answer(a, 0);
        f.answer(0x49B2D0, 100);
        f.answers[0x580F33] = [this](const PcRaceCall& c) {
            seed = c.args[0];
            return 0u;
        };
        f.answers[0x580F40] = [this](const PcRaceCall&) {
            seed = seed * 214013u + 2531011u;
            return (seed >> 16) & 0x7FFFu;
        };
        f.answers[0x429780] = [this](const PcRaceCall& c) {
            f.memory.put32(c.args[1], 10);
            f.memory.put32(c.args[2], 20);
            return 0u;
        };
        f.answers[0x43EB60] = [this](const PcRaceCall& c) {
            f.memory.putf(c.args[1] + 4, 0.0f);
            if (c.args[2] != 0) f.memory.put32(c.args[2], 0xFFFFFFFF);
            return 0u;
        };
        f.answers[0x43E570] = [this](const PcRaceCall& c) {
            const float n = static_cast<float>(f.memory.u16(c.args[1] + 8));
            f.putv(c.args[0] + 0x24, -5 + n, 0, -10 * n);
            f.putv(c.args[0] + 0x30, 5 + n, 0, -10 * n);
            f.putv(c.args[0] + 0x3C, -5 + n, 0, -10 * (n + 1));
            return 0u;
        };
        // The view: screen bounds ±1, near 1, far 200.
        f.memory.put32(0x79F574, kViewRecord);
        identity(kViewRecord + 0x140, 0, 0, 0);
        f.memory.putf(kViewRecord + 0xB4, 1.0f);
        f.memory.putf(kViewRecord + 0xBC, 1.0f);
        f.memory.putf(kViewRecord + 0xC0, 200.0f);
        const std::pair<u32, float> constants[] = {
            {0x6281F0, 0.01f}, {0x5DA2D4, -1.0f}, {0x6281C8, 1.0f}, {0x5C6FC8, -1.0f}, {0x6281CC, 1.0f},
            {0x6281B8, 0.5f},  {0x62827C, 0.001f}, {0x599434, 0.01f}, {0x5B436C, 1.0f}, {0x5B4368, 0.0f},
            {0x6280C4, -1.0f}};
        for (const auto& [at, v] : constants) f.memory.putf(at, v);
        // Type 5 is a movable of kind 0x570040 and radius 2; its body block
        // and contact points.
        f.memory.put32(0x5DA0A8 + 40, 0x570040);
        f.memory.putf(0x5DA0AC + 40, 2.0f);
        const float block[6] = {2.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f};
        for (u32 i = 0; i < 6; ++i) f.memory.putf(0x5C3F1C + 4 * i, block[i]);
        f.memory.put32(0x5C37B8, 1);
        // Placed objects: five on list 0 (slots 40..44), three on list 1,
        // both lists in the course frame.
        identity(0x7D2DA0, 0, 0, 0);
        identity(0x7D3190, 0, 0, 0);
        f.memory.put32(0x5DA050, 40);
        f.memory.put32(0x5DA054, 5);
        f.memory.put32(0x5DA058, 45);
        f.memory.put32(0x5DA05C, 3);
        for (u32 i = 0; i < 8; ++i) {
            const u32 slot = 40 + i;
            const u32 r = record(i >= 5, i, static_cast<float>(i % 3) * 4.0f - 104.0f, 1.0f,
                                 -20.0f * static_cast<float>(i), 0.0f, 5);
            work_of(slot);
            state(slot, 2);
            f.t.object_record_4f07f0(slot, r, i >= 5 ? 1 : 0);
        }
        // Opened records: a hoop, a movable, an animated object.
        const u32 kinds[3] = {97, 93, 77};
        for (u32 k = 0; k < 3; ++k) {
            const u32 slot = 308 + k, r = 0x84CEA0 + 52 * k;
            work_of(slot);
            f.putv(r, -100.0f, 0.0f, -30.0f - 10.0f * static_cast<float>(k));
            f.putv(r + 12, 0, 0, 0);
            f.memory.put32(r + 0x18, 5);
            f.memory.put32(r + 0x20, 0);
            f.memory.put32(r + 0x28, 1);
            f.memory.put32(r + 0x2C, kinds[k]);
            f.memory.put32(r + 0x30, 0);
        }
    }
    void state(u32 slot, std::uint8_t s) { f.memory.put8(0x79FB48 + slot, s); }
};

std::string stage_run() {
    StageScene s;
    std::ostringstream log;
    std::uint16_t position = 0;
    for (u32 tick = 0; tick < 12; ++tick) {
        if (tick < 3) s.state(308 + tick, 2);  // the opened events start one a tick
        if (tick == 9) s.state(309, 0);        // the movable's event ends
        // The player drives 3 units a tick along -z; the view follows.
        const float z = -3.0f * static_cast<float>(tick);
        s.f.putv(StageScene::kPlayer + 20, -100.0f, 0.0f, z);
        s.identity(ObjectScene::kViewRecord + 0x140, 100.0f, -1.0f, -z);
        s.f.memory.put16(StageScene::kPlayer + 396, position);
        position = static_cast<std::uint16_t>(position + 3);
        s.f.memory.put16(StageScene::kPlayer + 100, position);
        velora::platform::traffic_control_part(s.f.race, 0x4F0E40, 0, 0, 0);
        velora::platform::traffic_control_part(s.f.race, 0x4F2DF0, 0, 0, 0);
        log << "tick " << tick << " counter " << s.f.memory.u32(0x84D8E0) << " score " << s.f.memory.i32(0x8447DC + 32)
            << " fast " << s.f.memory.u32(0x84DF34) << "\n";
        for (u32 slot : {40u, 41u, 42u, 43u, 44u, 45u, 46u, 47u, 308u, 309u, 310u}) {
            const u32 work = s.f.memory.u32(0x799B38 + 60 * slot);
            log << "  " << slot << " flags " << std::hex << s.f.memory.u32(work + w::kFlags) << std::dec << " at "
                << s.f.memory.f32(work + 0x40) << "," << s.f.memory.f32(work + 0x44) << ","
                << s.f.memory.f32(work + 0x48);
            if (slot >= 308) log << " status " << s.f.memory.u32(0x84CEA0 + 52 * (slot - 308) + 0x28);
            log << "\n";
        }
    }
    EXPECT_EQ(s.f.stack.depth, 0);
    EXPECT_EQ(s.f.t.scratch, 0x7FFC4000u);
    return log.str();
}

TEST(StageRun, ObjectsAndScoreTickByTickTheSameInTwoRuns) {
    const std::string first = stage_run();
    EXPECT_EQ(first, stage_run());
    // The score grows by the distance, 10 × 3 a tick.
    EXPECT_NE(first.find("tick 11 counter 12 score 360 "), std::string::npos) << first;
    // The movable's record is released after its event ended; the others
    // stay set up.
    EXPECT_NE(first.find("  309 flags"), std::string::npos);
    const std::size_t last = first.find("tick 11");
    EXPECT_NE(first.find("status 0", last), std::string::npos) << first;
    // The first placed object is in view at the start and behind the view at
    // the end. The hoop, moved 100 units off the road, is in view only on
    // tick 10, when it lies in the eye plane (z = -30): taken as the screen
    // point (0, 0) with depth 0, its radius of 2 passes the near distance.
    const std::size_t t0 = first.find("tick 0");
    EXPECT_EQ(first.find("  40 flags aaaaaaab", t0), first.find("  40 flags", t0)) << first;
    EXPECT_EQ(first.find("  40 flags aaaaaaaa", last), first.find("  40 flags", last)) << first;
    const std::size_t seen = first.find("  308 flags aaaaaaab");
    EXPECT_GT(seen, first.find("tick 10")) << first;
    EXPECT_LT(seen, last) << first;
    EXPECT_EQ(first.find("  308 flags aaaaaaab", seen + 1), std::string::npos) << first;
}

}  // namespace
