// A movable's physics step after a hit: gravity, the ground under one
// contact point a step, the contact force, integration, damping and sleep.
#include <bit>
#include <cstdint>

#include "bridge/x87.h"
#include "thrill_chase/object_cases.h"
#include "thrill_chase/rigid_body.h"

namespace velora::platform::traffic_module {

namespace {

using driving::X87;
namespace VLR_UNITY_ID {
namespace w = object;
using cases::copy_words;

constexpr u32 kTypeTable = 0x6817C0;  // 20 bytes a type; +16 gravity factor
constexpr u32 kGravityScale = 0x5C4048, kForceCap = 0x681D24, kSleepThreshold = 0x5C4028;
constexpr u32 kContacts = body::kPointsInWork;
constexpr u32 kBodyPosition = body::kInWork + body::kPosition;   // W+0xC0
constexpr u32 kBodySpin = body::kInWork + body::kSpin;           // W+0xD0
constexpr u32 kBodyVelocity = body::kInWork + body::kVelocity;   // W+0xDC
constexpr u32 kBodyMass = body::kInWork + body::kMass;           // W+0x118

double image_f64(const T& t, u32 address) {
    const std::uint64_t lo = std::bit_cast<u32>(t.image_f32(address));
    const std::uint64_t hi = std::bit_cast<u32>(t.image_f32(address + 4));
    return std::bit_cast<double>(lo | hi << 32);
}

// The set bits among the lowest n bits of a 32-bit mask; n of 32 or more
// counts them all (the game's shift by n never exceeds the word).
u32 touching(u32 mask, std::int32_t n) {
    if (n <= 0) return 0;
    const u32 low = n >= 32 ? mask : mask & ((u32{1} << n) - 1u);
    return static_cast<u32>(std::popcount(low));
}

// The probe index: the counter's signed remainder by the point count,
// written so that a count of -1 gives 0 instead of overflowing.
std::int32_t probe_index(u32 counter, std::int32_t n) {
    if (n == -1) return 0;
    return static_cast<std::int32_t>(counter) % n;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void T::movable_step_4abce0(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    // A table without points has no probe point: the step is skipped whole.
    const std::int32_t n = m.i32(work + kContacts + body::points::kCount);
    if (n == 0) return;
    ScratchBlock s(*this, 64);
    const u32 r = work + body::kInWork;
    const u32 plane = s.at + 0x18, force = s.at + 0x0C;
    const u32 type = m.u32(work + w::kType);
    const float f = image_f32(kTypeTable + 16 + 20 * type);
    m.putf(s.at + 0x0C, 0.0f);
    m.putf(s.at + 0x10, (f * m.f32(work + kBodyMass)) * image_f32(kGravityScale));
    m.putf(s.at + 0x14, 0.0f);
    copy_words(m, s.at, work + kBodyPosition, 3);
    force_516f20(r, force, s.at);

    const std::int32_t i = probe_index(m.u32(work + w::kSteps), n);
    copy_words(m, s.at, work + kContacts + body::points::kWorld + 12 * static_cast<u32>(i), 3);
    if (ground_plane_4a92e0(s.at, plane) == 0) {
        m.put32(work + w::kSteps, 900);
        return;
    }
    const u32 mask = contact_517770(r, plane, work + kContacts, s.at + 0x3C, 1);
    if (contact_point_517a40(r, plane, work + kContacts, mask, s.at) != 0) {
        impulse_517d90(r, plane, s.at, force);
        if ((type == 23 || type == 13) && m.f32(s.at + 0x10) > image_f32(kForceCap))
            m.putf(s.at + 0x10, image_f32(kForceCap));
        force_516f20(r, force, s.at);
    }
    integrate_5170d0(r);
    scale_40f050(work + kBodySpin, work + kBodySpin, 0.99f);
    scale_40f050(work + kBodyVelocity, work + kBodyVelocity, 0.998f);
    if (n > 0 && touching(mask, n) > 2) {
        const X87 root = driving::x87_sqrt(X87(image_f64(*this, kSleepThreshold)));
        if (root > dot2_40f110(work + kBodySpin)) {
            for (u32 c = 0; c < 12; c += 4) {
                m.put32(work + kBodySpin + c, 0);
                m.put32(work + kBodyVelocity + c, 0);
            }
            m.put32(r + body::kAwake, 0);
        }
    }
}

}  // namespace velora::platform::traffic_module
