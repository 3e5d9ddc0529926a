// The heading class of a car pair as the player sees it: how far the
// player's heading turns from the pair's line, in seven classes.
#include <cmath>
#include <cstdint>

#include "bridge/x87.h"
#include "traffic/traffic_frame.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;

constexpr u32 kAngleUnit = 0x628254, kPi = 0x6280C8, kTwoPi = 0x5A29DC, kMinusPi = 0x5A29D8;
constexpr u32 kClassSix = 0x5B4348;
constexpr u32 kClassLimits[5] = {0x5B4344, 0x5B4340, 0x628064, 0x5B433C, 0x6282C8};

}  // namespace

u32 T::heading_46d180(u32 car, u32 angles) {
    const PcRaceMemory& m = *memory;
    const float h = (X87(m.i16(car + 352)) * X87(image_f32(kAngleUnit))).stored();
    float o = (X87(h) - X87(m.f32(angles + 4))).stored();
    // Guest angles far out of range (or infinite) are no longer moved by
    // 2 pi in single precision: the game would turn for ever; stop instead.
    const float pi = image_f32(kPi), two_pi = image_f32(kTwoPi), minus_pi = image_f32(kMinusPi);
    while (o > pi) {
        const float next = (X87(o) - X87(two_pi)).stored();
        if (next == o) break;
        o = next;
    }
    while (o < minus_pi) {
        const float next = (X87(o) + X87(two_pi)).stored();
        if (next == o) break;
        o = next;
    }
    const double s = driving::x87_sin(X87(std::fabs(o)));
    if (s <= static_cast<double>(image_f32(kClassSix))) return 6;
    const float single = static_cast<float>(s);
    for (u32 k = 0; k < 5; ++k)
        if (single <= image_f32(kClassLimits[k])) return 5 - k;
    return 0;
}

}  // namespace velora::platform::traffic_module
