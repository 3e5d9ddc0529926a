// 3,000 frames of the driver, the race passenger and the flagman through the
// robots' entries, controls and displays, over synthetic robot files, the
// least course and a scene renderer with its banks: no slot latches, and
// two runs from the same start make the same calls in the same order and
// end in the same guest state.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "robots/robots_module.h"
#include "support/robot_chars_race.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using namespace velora::platform;
using namespace velora::test_support;
using u32 = std::uint32_t;
using World = RobotCharsRace;

// One run: the three set up, then 3,000 frames of their controls and
// displays; the calls the hook was given in order, the counts, what the
// device was asked, and the robots' guest blocks at the end.
struct Outcome {
    std::vector<u32> calls;
    std::map<u32, std::uint32_t> answered;
    std::vector<std::uint8_t> globals, works;
    std::uint64_t draws = 0, strips = 0, strip_vertices = 0;
};

Outcome run(World& w) {
    Outcome o;
    NativeRaceRobots& r = w.c->race.robots;
    EXPECT_TRUE(w.error.empty()) << w.error;
    EXPECT_TRUE(r.motion.loaded) << r.motion.status;
    EXPECT_TRUE(r.chr_loaded) << r.chr_status;
    r.call_log = &o.calls;
    EXPECT_TRUE(w.invoke(20, 0x4884D0));
    EXPECT_TRUE(w.invoke(21, 0x4885A0));
    EXPECT_TRUE(w.invoke(22, 0x488710));
    for (u32 s = 0; s < 8; ++s) EXPECT_EQ(r.latches[s], 0u) << "init slot " << s << ": " << r.fault_texts[s];
    for (int f = 0; f < 3000; ++f) {
        // The steering swings; the car reacts now and then.
        std::uint8_t* car = w.c->frontend.g_7804b0.data();
        const std::int16_t steer = static_cast<std::int16_t>((f * 97) % 65535 - 32767);
        std::memcpy(car + 516, &steer, 2);
        const float reaction = (f % 400) < 30 ? 1.0f : 0.0f;
        std::memcpy(car + 760, &reaction, 4);
        w.invoke(20, 0x488DD0);
        w.invoke(21, 0x489A90);
        w.invoke(22, 0x488820);
        w.display(0x4879B0, World::kDriver);
        w.display(0x487880, World::kPassenger);
        w.display(0x4879D0, World::kFlagman);
        for (u32 s = 0; s < 8; ++s) {
            EXPECT_EQ(r.latches[s], 0u) << "frame " << f << " slot " << s << ": " << r.fault_texts[s];
            if (r.latches[s] != 0) {
                r.call_log = nullptr;
                return o;
            }
        }
    }
    r.call_log = nullptr;
    EXPECT_EQ(r.controls, 9000u);
    EXPECT_EQ(r.displays, 9000u);
    for (const auto& [x86, n] : r.answered) o.answered[x86] = n;
    o.globals = r.robot.globals;
    o.works = r.robot.works;
    o.draws = w.device.draws;
    o.strips = w.device.strip_draws;
    o.strip_vertices = w.device.strip_vertices;
    return o;
}

TEST(CharsSoak, ThreeThousandFramesWithoutALatchAndTheSameCallsTwice) {
    // The default image: its car models' records give the seats.
    SyntheticImage image;
    std::string installed;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &installed)) << installed;
    Outcome a, b;
    {
        World first;
        a = run(first);
    }
    {
        World second;
        b = run(second);
    }
    ASSERT_FALSE(a.works.empty());
    // The ordered logs, word for word (the first difference named).
    ASSERT_FALSE(a.calls.empty());
    EXPECT_EQ(a.calls.size(), b.calls.size());
    const std::size_t n = std::min(a.calls.size(), b.calls.size());
    const bool same = std::memcmp(a.calls.data(), b.calls.data(), n * sizeof(u32)) == 0;
    if (!same) {
        std::size_t i = 0;
        while (a.calls[i] == b.calls[i]) ++i;
        ADD_FAILURE() << "call logs differ at word " << i << ": " << std::hex << a.calls[i] << " vs " << b.calls[i];
    }
    EXPECT_EQ(a.answered, b.answered);
    EXPECT_EQ(a.globals, b.globals);
    EXPECT_EQ(a.works, b.works);
    EXPECT_EQ(a.draws, b.draws);
    EXPECT_EQ(a.strips, b.strips);
    // What the race passenger, the displays and the flag reached.
    EXPECT_GT(a.answered.at(0x4F2320), 10u) << "motions were started";
    EXPECT_GT(a.answered[0x44B7B0], 0u) << "the race passenger asked the course";
    EXPECT_EQ(a.answered[0x514E60], 9000u) << "every display drew its robot";
    EXPECT_GT(a.answered[0x402170], 0u) << "the flag was drawn";
    EXPECT_EQ(a.strips, a.answered[0x402170]);
    EXPECT_EQ(a.strip_vertices, 35 * a.strips);
    EXPECT_GT(a.draws, 0u) << "the characters' models reached the device";
}

}  // namespace
