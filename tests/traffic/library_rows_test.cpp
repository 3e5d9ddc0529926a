// The router's rows for the library routines and the other answers of
// translated callers: eax as each routine leaves it (the caller's where it
// is kept), the x87 result in the call's answer record, the matrix stack at
// its limit, the passenger's reactions, and the refusing stand-ins with
// their own addresses.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <tuple>

#include "hud/race_hud_runtime.h"
#include "render/pc_vehicle_draw.h"
#include "race/race_hud_sprites.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"
#include "traffic_rig.h"

namespace {

using velora::platform::PcCallAnswer;
using velora::platform::PcRaceCall;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::TrafficRig;
using u32 = std::uint32_t;

constexpr u32 bits(float f) { return std::bit_cast<u32>(f); }

struct Rows : ::testing::Test {
    TrafficRig rig;
    PcCallAnswer answer;
    Rows() { rig.block(0x900000, 0x200); }
    u32 call(u32 x86, std::initializer_list<u32> args, u32 eax = 0x5EED, u32 ecx = 0) {
        PcRaceCall c;
        c.address = x86;
        c.eax = eax;
        c.ecx = ecx;
        c.count = static_cast<u32>(args.size());
        std::copy(args.begin(), args.end(), c.args);
        c.answer = &answer;
        answer = {};
        return rig.run(c);
    }
    bool st0() const { return (answer.gave & PcCallAnswer::kSt0) != 0; }
};

TEST_F(Rows, FloatHelpersAnswerInST0AndKeepEax) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        u32 x86;
        std::initializer_list<u32> args;
        u32 ecx;
        double st0;
    };
    const Case cases[] = {
        {0x449390, {bits(-2.5f)}, 0, 2.5},
        {0x449380, {bits(2.0f)}, 0, static_cast<double>(static_cast<float>(std::sqrt(2.0)))},
        {0x4493A0, {0x11111111}, static_cast<u32>(-7), -7.0},  // from ecx, not the stack
        {0x449330, {bits(0.0f), bits(-1.0f)}, 0, 3.141592653589793},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.x86, c.args, 0x5EED, c.ecx), 0x5EEDu) << std::hex << c.x86;
        EXPECT_TRUE(st0());
        EXPECT_EQ(answer.st0, c.st0) << std::hex << c.x86;
    }
    // The road grip of a surface kind over the value given.
    for (const auto& [kind, mu, grip] : {std::tuple{4u, 0.99f, 0.7f}, std::tuple{4u, 0.5f, 1.5f}, std::tuple{1u, 0.5f, 0.0f},
                                         std::tuple{2u, 0.25f, 0.25f}, std::tuple{3u, 0.25f, 1.0f}}) {
        EXPECT_EQ(call(0x4FC390, {kind, bits(mu)}, 0x5EED, 0x7F9460), 0x5EEDu) << kind;
        EXPECT_TRUE(st0());
        EXPECT_EQ(answer.st0, static_cast<double>(grip)) << kind << " " << mu;
    }
    call(0x449390, {bits(nan) | 1u});
    EXPECT_TRUE(std::isnan(answer.st0));
    // The conversion answers in eax; out of range and NaN the indefinite.
    EXPECT_EQ(call(0x4493B0, {bits(-1.5f)}), 0xFFFFFFFFu);
    EXPECT_EQ(call(0x4493B0, {bits(2147483648.0f)}), 0x80000000u);
    EXPECT_EQ(call(0x4493B0, {bits(nan)}), 0x80000000u);
    EXPECT_FALSE(st0());
}

TEST_F(Rows, VectorRowsFollowTheirStackOrderAndResults) {
    rig.memory().putf(0x900000, 3.0f);
    rig.memory().putf(0x900004, 4.0f);
    // Length in ST(0), eax the vector.
    EXPECT_EQ(call(0x40F0E0, {0x900000}), 0x900000u);
    EXPECT_EQ(answer.st0, 5.0);
    // Blend: out, a, sa, b, sb on the stack.
    rig.memory().putf(0x900010, 1.0f);
    EXPECT_EQ(call(0x40F180, {0x900020, 0x900000, bits(2.0f), 0x900010, bits(10.0f)}), 0x900020u);
    EXPECT_EQ(rig.memory().f32(0x900020), 16.0f);
    EXPECT_EQ(rig.memory().f32(0x900024), 8.0f);
    // The unit vector keeps eax and answers the former length.
    EXPECT_EQ(call(0x40EEB0, {0x900000}), 0x5EEDu);
    EXPECT_EQ(answer.st0, 5.0);
    EXPECT_EQ(rig.memory().f32(0x900000), 0.6f);
    // Scale to a length: a zero vector leaves the output and eax alone.
    rig.memory().putf(0x900040, 9.0f);
    EXPECT_EQ(call(0x40F080, {0x900040, 0x900030, bits(2.0f)}), 0x5EEDu);
    EXPECT_EQ(rig.memory().f32(0x900040), 9.0f);
    EXPECT_EQ(call(0x40F080, {0x900040, 0x900000, bits(2.0f)}), 0x900040u);
    EXPECT_EQ(rig.memory().f32(0x900040), 1.2f);
}

// Every vector row's effect on the guest vectors it names, with A = (1, 2,
// 3) and B = (4, -1, 0.5).
TEST_F(Rows, VectorRowsWriteWhatTheirRoutinesMake) {
    constexpr u32 kA = 0x900000, kB = 0x900010, kOut = 0x900020, kWork = 0x900030;
    const auto put = [&](u32 at, float x, float y, float z) {
        rig.memory().putf(at, x);
        rig.memory().putf(at + 4, y);
        rig.memory().putf(at + 8, z);
    };
    // Each row's whole guest difference: the one vector it writes, each
    // component stated where it changes, and nothing else (its operands
    // kept). `snap` takes the guest memory just before a row's call.
    std::optional<velora::test_support::GuestDiff> diff;
    std::map<u32, u32> before;
    const auto snap = [&] {
        before.clear();
        for (u32 v : {kA, kB, kOut, kWork})
            for (u32 k = 0; k < 12; k += 4) before[v + k] = rig.memory().u32(v + k);
        diff.emplace(velora::test_support::GuestDiff::writable(rig.memory()));
    };
    const auto expect = [&](u32 at, float x, float y, float z, const char* what) {
        EXPECT_FLOAT_EQ(rig.memory().f32(at), x) << what;
        EXPECT_FLOAT_EQ(rig.memory().f32(at + 4), y) << what;
        EXPECT_FLOAT_EQ(rig.memory().f32(at + 8), z) << what;
        velora::test_support::GuestWrites w;
        for (u32 k = 0; k < 12; k += 4)
            if (rig.memory().u32(at + k) != before[at + k]) w.u32(at + k, rig.memory().u32(at + k));
        EXPECT_TRUE(diff->wrote(w)) << what << ": that vector alone";
    };
    const auto reset = [&] {
        put(kA, 1.0f, 2.0f, 3.0f);
        put(kB, 4.0f, -1.0f, 0.5f);
        put(kOut, 99.0f, 99.0f, 99.0f);
        put(kWork, 1.0f, 2.0f, 3.0f);
    };
    reset();
    snap();
    call(0x40EF10, {kWork, kB});
    expect(kWork, 5.0f, 1.0f, 3.5f, "a += b");
    reset();
    snap();
    call(0x40EF40, {kOut, kA, kB});
    expect(kOut, 5.0f, 1.0f, 3.5f, "dst = a + b (a kept)");
    reset();
    snap();
    call(0x40EF70, {kWork, kB});
    expect(kWork, -3.0f, 3.0f, 2.5f, "a -= b");
    reset();
    snap();
    call(0x40EFA0, {kOut, kA, kB});
    expect(kOut, -3.0f, 3.0f, 2.5f, "dst = a - b");
    reset();
    snap();
    call(0x40EFF0, {kOut, kA, kB});
    expect(kOut, 4.0f, 11.5f, -9.0f, "dst = a x b");
    reset();
    snap();
    call(0x40F050, {kOut, kA, bits(2.0f)});
    expect(kOut, 2.0f, 4.0f, 6.0f, "dst = 2 a");
    reset();
    put(kB, 0.0f, 0.0f, 1.0f);
    snap();
    call(0x40F1F0, {kOut, kA, kB});
    expect(kOut, 0.0f, 0.0f, 3.0f, "a projected on z");
    reset();
    put(kWork, 3.0f, 4.0f, 0.0f);
    snap();
    call(0x40EF00, {kWork});
    expect(kWork, 0.6f, 0.8f, 0.0f, "normalised in place");
    reset();
    put(kA, 0.0f, 0.0f, 0.0f);
    put(kB, 1.0f, 2.0f, -1.0f);
    snap();
    call(0x40F480, {kOut, kA, kB, bits(0.5f)});
    expect(kOut, 0.5f, 1.0f, -0.5f, "angles halfway");

    reset();
    call(0x40EFD0, {kA, kB});
    EXPECT_TRUE(st0());
    EXPECT_FLOAT_EQ(static_cast<float>(answer.st0), 3.5f);
    call(0x40F110, {kA});
    EXPECT_FLOAT_EQ(static_cast<float>(answer.st0), 14.0f);
    call(0x40F140, {kA, kB});
    EXPECT_FLOAT_EQ(static_cast<float>(answer.st0), std::sqrt(24.25f));
    call(0x449580, {bits(0.5f), bits(1.5f), bits(0.5f)});
    EXPECT_FLOAT_EQ(static_cast<float>(answer.st0), 1.0f);
    call(0x449370, {bits(0.0f)});
    EXPECT_EQ(answer.st0, 1.0);
}

// The matrix rows: the identity, a translation and a product.
TEST_F(Rows, MatrixRowsWriteTheirMatrices) {
    constexpr u32 kM = 0x900040, kT = 0x900080, kOut = 0x9000C0;
    for (u32 i = 0; i < 16; ++i) rig.memory().putf(kM + 4 * i, 7.0f);
    call(0x40A060, {kM});
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(rig.memory().f32(kM + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
    call(0x4393A6, {kT, bits(2.0f), bits(3.0f), bits(4.0f)});
    for (u32 i = 0; i < 12; ++i) EXPECT_EQ(rig.memory().f32(kT + 4 * i), i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(rig.memory().f32(kT + 48), 2.0f);
    EXPECT_EQ(rig.memory().f32(kT + 52), 3.0f);
    EXPECT_EQ(rig.memory().f32(kT + 56), 4.0f);
    EXPECT_EQ(rig.memory().f32(kT + 60), 1.0f);
    call(0x439394, {kOut, kM, kT});
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(rig.memory().f32(kOut + 4 * i), rig.memory().f32(kT + 4 * i)) << i;
}

// The foot on a line answers t in ST(0) and its record in eax, 0 without
// one, on the line and on a zero direction alike.
TEST_F(Rows, FootOnALineAnswersItsRecordInEax) {
    auto& m = rig.memory();
    rig.block(0x6281F0, 4);
    m.putf(0x6281F0, 0x1p-23f);  // the bound of a zero direction
    for (const auto& [dx, out, t] : {std::tuple{2.0f, 0x900030u, 0.5}, std::tuple{2.0f, 0u, 0.5},
                                     std::tuple{0.0f, 0x900030u, 0.0}, std::tuple{0.0f, 0u, 0.0}}) {
        m.putf(0x900000, 1.0f);
        m.putf(0x900004, 5.0f);
        m.putf(0x900020, dx);
        EXPECT_EQ(call(0x449860, {out, 0x900000, 0x900010, 0x900020}), out) << dx << " " << out;
        EXPECT_TRUE(st0());
        EXPECT_EQ(answer.st0, t) << dx << " " << out;
    }
}

// The scale row multiplies the current matrix by its three factors, on the
// left as every matrix row does: the first three rows scaled.
TEST_F(Rows, ScaleRowScalesTheCurrentMatrix) {
    const float m[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    std::memcpy(rig.arena.data(), m, 64);
    EXPECT_EQ(call(0x40A360, {bits(2.0f), bits(0.5f), bits(-1.0f)}), 0xFD00000u);
    float out[16];
    std::memcpy(out, rig.arena.data(), 64);
    const float want[16] = {2, 4, 6, 0, 2, 2.5f, 3, 0, -7, -8, -9, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;
    EXPECT_EQ(rig.stack.depth, 0);
}

// The frame direction row: 0x40A840's rotation on one matrix without its
// translation; output and input may be one vector.
TEST_F(Rows, FrameDirectionRowIsTheFramePointWithoutTranslation) {
    const float m[16] = {0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    std::memcpy(rig.arena.data(), m, 64);
    const float v[3] = {3, -2, 5};
    for (u32 i = 0; i < 3; ++i) {
        rig.memory().putf(0x900000 + 4 * i, v[i]);
        rig.memory().putf(0x900010 + 4 * i, v[i] + m[12 + i]);
    }
    call(0x40A840, {0x900020, 0x900010});
    call(0x40A8A0, {0x900030, 0x900000});
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(rig.memory().f32(0x900030 + 4 * i), rig.memory().f32(0x900020 + 4 * i)) << i;
    EXPECT_FLOAT_EQ(rig.memory().f32(0x900030), 3 * 0.6f - 2 * 0.8f);
    call(0x40A8A0, {0x900000, 0x900000});
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(rig.memory().f32(0x900000 + 4 * i), rig.memory().f32(0x900020 + 4 * i)) << "in place " << i;
    EXPECT_EQ(rig.routed(0x40A8A0), 2u);
    EXPECT_EQ(rig.stack.depth, 0);
}

// A display's render pass and models go into its draw list, each with its
// arguments and the current matrix; outside a display they are drawn at
// once, which needs a renderer this rig does not link.
TEST_F(Rows, DrawLeavesRecordIntoADisplaysList) {
    const u32 leaves[] = {0x4044A0, 0x4044E0, 0x409DF0, 0x4052B0, 0x405360, 0x4052C0, 0x4044C0, 0x4056D0};
    for (const u32 x86 : leaves) {
        char text[64];
        std::snprintf(text, sizeof text, "PC %X: no scene renderer for the draw rows", x86);
        EXPECT_EQ(velora::test_support::thrown<TrafficUnported>([&] { call(x86, {}); }), std::string(text));
    }
    std::vector<velora::platform::PcVehicleDrawCall> draws;
    rig.race->draws = &draws;
    const float m[16] = {0.75f, 0, 0, 0, 0, 0.75f, 0, 0, 0, 0, 0.75f, 0, 1, 2, 3, 1};
    std::memcpy(rig.arena.data(), m, 64);
    call(0x4044E0, {9});
    call(0x405360, {0x1EE0003, 0, 0, 0, 0xFFFFFFFF, 0});
    call(0x4056D0, {0x1EE0004, 0x3F000000, 0, 0xFFFFFFFF});  // a faded car's object
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[2].routine, 0x4056D0u);
    EXPECT_EQ(draws[2].count, 4u);
    EXPECT_EQ(draws[2].args[1], 0x3F000000u);
    EXPECT_EQ(rig.routed(0x4056D0), 1u);
    EXPECT_EQ(draws[0].routine, 0x4044E0u);
    EXPECT_EQ(draws[0].count, 1u);
    EXPECT_EQ(draws[0].args[0], 9u);
    EXPECT_EQ(draws[1].routine, 0x405360u);
    EXPECT_EQ(draws[1].count, 6u);
    EXPECT_EQ(draws[1].args[0], 0x1EE0003u);
    EXPECT_EQ(draws[1].args[4], 0xFFFFFFFFu);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(draws[1].matrix[i], m[i]) << i;
    EXPECT_EQ(rig.routed(0x405360), 1u);
}

TEST_F(Rows, MatrixStackRowsAtAndBelowTheLimit) {
    auto& stack = rig.stack;
    // Below the limit a push moves to the next slot: eax the new current.
    EXPECT_EQ(call(0x409F30, {}), 0xFD00000u + 64u);
    EXPECT_EQ(stack.depth, 1);
    // A pop keeps eax.
    EXPECT_EQ(call(0x40A010, {}), 0x5EEDu);
    EXPECT_EQ(stack.depth, 0);
    // A push that loads a matrix answers the new depth even below the
    // limit, with the loaded matrix current.
    for (u32 i = 0; i < 16; ++i) rig.memory().putf(0x900100 + 4 * i, static_cast<float>(i + 1));
    EXPECT_EQ(call(0x409F90, {0x900100}), 1u);
    EXPECT_EQ(stack.depth, 1);
    float loaded = 0.0f;
    std::memcpy(&loaded, rig.arena.data() + 64 + 60, 4);
    EXPECT_EQ(loaded, 16.0f);
    call(0x40A010, {});
    // At the limit the depth counts on and eax is the depth.
    stack.depth = stack.limit - 1;
    stack.offset = 64 * (stack.limit - 1);
    EXPECT_EQ(call(0x409EF0, {}), static_cast<u32>(stack.limit));
    EXPECT_EQ(stack.offset, 64 * (stack.limit - 1));
    stack.depth = 0;
    stack.offset = 0;
    // Copying the current matrix to 0 copies nothing and answers it.
    EXPECT_EQ(call(0x40A0D0, {0}), 0xFD00000u);
    // Angles of the current matrix leave the stack alone.
    const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(rig.arena.data(), unit, 64);
    EXPECT_EQ(call(0x40A3E0, {bits(0.5f)}), 0xFD00000u);
    const std::vector<std::uint8_t> before(rig.arena.begin(), rig.arena.begin() + 64);
    call(0x449640, {0x900100, 0});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), rig.arena.begin()));
    EXPECT_NEAR(rig.memory().f32(0x900100), 0.5f, 1e-6f);
    // A matrix without an inverse: eax 0, the matrix unchanged.
    std::fill(rig.arena.begin(), rig.arena.begin() + 64, 0);
    EXPECT_EQ(call(0x40A240, {}), 0u);
}

TEST_F(Rows, TheOtherAnswersOfTranslatedCallers) {
    velora::driving::service_hole_reset_for_tests();
    call(0x4EF870, {0x7F23E0});
    EXPECT_EQ(rig.memory().u32(0x84CC18), 0x7F23E0u);
    call(0x4EF870, {0});
    EXPECT_EQ(rig.memory().u32(0x84CC18), 0u);
    // The HUD's voice queue: at clock 0 nothing is over, so voice 1 waits in
    // slot 1 with length 2 and priority 3.
    EXPECT_EQ(call(0x45BD30, {1, 2, 3}), 1u);
    EXPECT_EQ(velora::platform::native_race_hud(rig.context).voice.write, 1u);
    // The voice pump the request manager's frame step ends in: still not over.
    EXPECT_EQ(call(0x45BCD0, {}), 0u);
    EXPECT_EQ(velora::platform::native_race_hud(rig.context).voice.read, 0u);
    EXPECT_EQ(rig.routed(0x45BCD0), 1u);
    EXPECT_EQ(call(0x487DD0, {5}), 0u);
    EXPECT_EQ(rig.routed(0x487DD0), 1u);
    // The recorders' file open: no file opens.
    EXPECT_EQ(call(0x4239C0, {0x900000, 0x900100}), 0u);
    EXPECT_EQ(rig.routed(0x4239C0), 1u);
    // The projection: scales first, then source and destination; the depth
    // in ST(0). The current matrix is the identity and the point far enough.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(rig.arena.data(), identity, 64);
    rig.block(0x628000, 0x400);
    rig.memory().putf(0x6281F0, 0.01f);
    rig.memory().putf(0x62806C, 2.0f);
    rig.memory().putf(0x900100, 1.0f);
    rig.memory().putf(0x900104, 2.0f);
    rig.memory().putf(0x900108, -4.0f);
    call(0x449940, {bits(1.0f), bits(3.0f), 0x900100, 0x900110});
    EXPECT_EQ(rig.memory().f32(0x900110), 0.5f);
    EXPECT_EQ(rig.memory().f32(0x900114), 3.0f);
    EXPECT_EQ(rig.memory().f32(0x900118), -4.0f);
    EXPECT_EQ(answer.st0, -4.0);
    // The frame services' marker row, game flag and next-mode request.
    rig.block(0x655B00, 0x100);
    rig.block(0x780200, 0x100);
    rig.memory().put8(0x655B59, 3);
    EXPECT_EQ(call(0x48B140, {}), 3u);
    rig.memory().put8(0x780260, 0x81);
    EXPECT_EQ(call(0x43F860, {}), 0x5E81u) << "al only";
    call(0x43F8C0, {34});
    EXPECT_EQ(rig.memory().u32(0x78025C), 34u);
    EXPECT_EQ(rig.memory().u32(0x780274), 1u);
    const float timer = 0.25f;
    std::memcpy(rig.context.race.g_84210c.data() + 4, &timer, 4);  // guest 0x842110
    EXPECT_EQ(call(0x4AF500, {}), 0x5EEDu);
    EXPECT_EQ(answer.st0, 0.25);
    // The heading class (car, angle pair): a player heading along the
    // pair's line is class 6.
    rig.block(0x900000, 0x200);
    rig.block(0x5A29D8, 8);       // -pi, 2 pi
    rig.block(0x5B4330, 0x20);    // class limits
    rig.block(0x628000, 0x300);   // angle unit, pi, class limits
    EXPECT_EQ(call(0x46D180, {0x900000, 0x900180}), 6u);
    // The passenger's reactions take the second stack word (translated
    // callers push 1, then the id).
    rig.block(0x79F04C, 4);
    rig.memory().put32(0x79F04C, 0x900100);
    call(0x487D60, {1, 0x6003D});
    call(0x487D90, {1, 4});
    EXPECT_EQ(rig.memory().u32(0x900100 + 0x68), 0x6003Du);
    EXPECT_EQ(rig.memory().u32(0x900100 + 0x70), 4u);
    EXPECT_EQ(rig.memory().u32(0x900100 + 0x7C), 1u);
    // No body under the router: refused as before (the contact query
    // 0x4AA370 is the bulk set's now).
    for (u32 x86 : {0x429580u, 0x42A030u})
        EXPECT_EQ(velora::test_support::thrown<TrafficUnported>([&] { call(x86, {}); }),
                  "PC " + [&] {
                      char b[16];
                      std::snprintf(b, sizeof b, "%X", x86);
                      return std::string(b);
                  }() + ": traffic service not ported");
}

}  // namespace
