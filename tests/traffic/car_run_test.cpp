// Traffic cars driven through their control callback on the traffic course
// for 600 ticks: the section advances, every output stays finite, and a
// second run from the same set-up gives the same, locked trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "support/traffic_cars.h"

namespace {

using velora::test_support::Cars;
using u32 = std::uint32_t;

std::string run(int ticks, int& first_section, int& last_section, bool& finite) {
    Cars c;
    std::ostringstream trace;
    const u32 w = Cars::car(0);
    first_section = c.memory.i16(w + 100);
    finite = true;
    for (int t = 0; t < ticks; ++t) {
        c.memory.put32(0x802E08, static_cast<u32>(t));
        for (u32 i = 0; i < 23; ++i) velora::platform::traffic_car_control_47e780(c.race, Cars::car(i));
        for (u32 at : {20u, 24u, 28u, 32u, 40u, 452u, 2824u, 3364u})
            finite = finite && std::isfinite(c.memory.f32(w + at));
        if (t % 100 == 99)
            trace << std::hex << c.memory.u32(w + 20) << ' ' << c.memory.u32(w + 28) << ' '
                  << static_cast<int>(c.memory.u8(w + 102)) << ' ' << c.memory.u32(w + 452) << ' '
                  << c.memory.u16(w + 46) << '\n';
    }
    last_section = c.memory.i16(w + 100);
    return trace.str();
}

TEST(TrafficCarRun, SixHundredTicksAdvanceFiniteAndRepeatable) {
    int first = 0, last = 0, first2 = 0, last2 = 0;
    bool finite = false, finite2 = false;
    const std::string a = run(600, first, last, finite);
    const std::string b = run(600, first2, last2, finite2);
    EXPECT_TRUE(finite);
    EXPECT_NE(last, first);
    EXPECT_EQ(a, b);
    EXPECT_EQ(last, last2);
    EXPECT_GT(last, first + 250);
    // Every 100 ticks: x, z, lane, speed (single bits) and yaw of the first
    // car, locked so a change in any step of the tick shows.
    EXPECT_EQ(a,
        "3f85e3db 427fb276 1 3f3b512c ffa1\n"
        "3f7f6faa 42e92ef9 1 3f000000 299c\n"
        "3f800731 4326977c 1 3f000000 299c\n"
        "3f8005f4 4358977c 1 3f000000 299c\n"
        "3f80012f 43854bbe 1 3f000000 299c\n"
        "3f7ffff7 439e4bbe 1 3f000000 299c\n");
}

}  // namespace
