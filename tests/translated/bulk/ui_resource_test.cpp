// The UI resource record's translated methods: copy, follow-on animation,
// pause and resume, position, colour and the reset to defaults.
#include "frontend_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kRecord = 0x0B000000, kOther = 0x0B000100, kVector = 0x0B000200;
constexpr std::uint32_t kSpeedCall = 0x428800, kColourCall = 0x428940, kReleaseCall = 0x4285A0;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

class UiResourceTest : public FrontendTest {
protected:
    void SetUp() override {
        // One block covers the record, kOther at +0x100 and kVector at +0x200.
        f.block(kRecord, 0x400);
        // The test image's unit differs from 1.0, so the scale shows where it
        // is read.
        f.image32(0x62806C, {0x3FC00000});
        f.stand_in(kSpeedCall, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xABCu; });
        f.stand_in(kColourCall, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5150u; });
        f.stand_in(kReleaseCall, 0);
        // Every word of the 160-byte record starts as 0xC0DE0000 plus its own offset, for example
        // 0xC0DE0008 at +8. A field that should stay is then told apart from one that was written.
        for (std::uint32_t o = 0; o < 160; o += 4) f.put32(kRecord + o, 0xC0DE0000 + o);
    }
};

TEST_F(UiResourceTest, CopyMovesFortyWordsAndEndsWithEcxZero) {
    // The source gets 41 words, one more than the record holds, so copying one word too many would
    // replace the zero at +160.
    for (std::uint32_t o = 0; o < 164; o += 4) f.put32(kOther + o, 0x01000000 + o);
    const auto r = f.run(0x465200, kRecord, {kOther}, 0x7777);
    for (std::uint32_t o = 0; o < 160; o += 4) EXPECT_EQ(f.u32(kRecord + o), 0x01000000 + o) << o;
    EXPECT_EQ(f.u32(kRecord + 160), 0u);  // the word after the record
    // The last argument of run is the entry EAX, which must survive the copy.
    EXPECT_EQ(r.eax, 0x7777u);
    EXPECT_EQ(r.ecx, 0u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(UiResourceTest, FollowOnIsOnlyRecorded) {
    const auto r = f.run(0x465220, kRecord, {4, 0xFFFFFFFF, f32(-1.0f)});
    EXPECT_EQ(f.u32(kRecord + 0x2C), 1u);
    EXPECT_EQ(f.u32(kRecord + 0x30), 4u);
    EXPECT_EQ(f.u32(kRecord + 0x34), kNone);
    EXPECT_EQ(f.u32(kRecord + 0x38), f32(-1.0f));
    EXPECT_EQ(f.u32(kRecord + 0x08), 0xC0DE0008u);  // the running animation is untouched
    EXPECT_EQ(r.eax, 4u);
    EXPECT_EQ(r.edx, kNone);
    EXPECT_EQ(r.removed, 12u);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(UiResourceTest, PauseAndResume) {
    // No sprite: -1, the flag kept, no call.
    f.put32(kRecord + 0x08, kNone);
    // The flag starts at 0 and the argument is 1, so a store made despite the missing sprite would
    // show.
    f.put32(kRecord + 0x20, 0);
    auto r = f.run(0x465290, kRecord, {1});
    EXPECT_EQ(r.eax, kNone);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kRecord + 0x20), 0u);
    // A numeric display: no sprite call, the flag stored, the handle answered.
    f.put32(kRecord + 0x08, 0);
    // Handle 0 is a valid value here and differs from -1: with kind 2 the flag is stored, yet no
    // sprite call is made.
    f.put32(kRecord + 0x24, 2);
    r = f.run(0x465290, kRecord, {1});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(f.u32(kRecord + 0x20), 1u);
    EXPECT_TRUE(f.calls.empty());
    // A sprite: paused twice, resumed once with the record's speed as it is
    // then.
    f.put32(kRecord + 0x08, 9);
    f.put32(kRecord + 0x24, 0);
    f.put32(kRecord + 0x3C, f32(1.5f));
    r = f.run(0x465290, kRecord, {1});
    // The speed changes from 1.5 to -1.0 while paused. Resuming must read +0x3C again, since a
    // speed saved at the first pause would send 1.5.
    f.put32(kRecord + 0x3C, f32(-1.0f));
    f.run(0x465290, kRecord, {7});
    // The argument is stored as given, not reduced to 0 or 1.
    EXPECT_EQ(f.u32(kRecord + 0x20), 7u);
    const auto resumed = f.run(0x465290, kRecord, {0});
    EXPECT_EQ(r.eax, 0xABCu);
    EXPECT_EQ(resumed.eax, 0xABCu);
    EXPECT_EQ(f.u32(kRecord + 0x20), 0u);
    expect_log({{kSpeedCall, kAnyEcx, {9, f32(0.0f)}},
                {kSpeedCall, kAnyEcx, {9, f32(0.0f)}},
                {kSpeedCall, kAnyEcx, {9, f32(-1.0f)}}});
}

TEST_F(UiResourceTest, PositionBitsAndColour) {
    f.block(kVector, 16);
    // Negative zero equals zero as a float, and a NaN equals nothing, so the three components are
    // compared as raw words.
    f.put32(kRecord + 0x40, 0x80000000);  // -0.0
    f.put32(kRecord + 0x44, f32(-240.5f));
    f.put32(kRecord + 0x48, 0x7FC00001);
    // Marks the word after the vector; writing a fourth component would overwrite it.
    f.put32(kVector + 12, 0xEEEEEEEE);
    auto r = f.run(0x465750, kRecord, {kVector});
    EXPECT_EQ(r.eax, kVector);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kVector), 0x80000000u);
    EXPECT_EQ(f.u32(kVector + 4), f32(-240.5f));
    EXPECT_EQ(f.u32(kVector + 8), 0x7FC00001u);
    EXPECT_EQ(f.u32(kVector + 12), 0xEEEEEEEEu);
    // The colour goes to the handle whatever it and the kind are.
    for (std::uint32_t handle : {5u, kNone}) {
        f.calls.clear();
        f.put32(kRecord + 0x08, handle);
        f.put32(kRecord + 0x24, 3);
        r = f.run(0x465770, kRecord, {0x80FF00FF});
        EXPECT_EQ(r.eax, 0x5150u);
        EXPECT_EQ(r.removed, 4u);
        expect_log({{kColourCall, kAnyEcx, {handle, 0x80FF00FF}}});
    }
}

TEST_F(UiResourceTest, ResetToDefaults) {
    // A handle of 7 with kind 0 is released. Kind 2 skips the release but still clears the
    // follow-on flag, while a handle of -1 skips both and leaves the flag at 1.
    const struct {
        std::uint32_t handle, kind;
        bool releases;
        std::uint32_t follow_on_after;
    } cases[] = {{7, 0, true, 0}, {0, 2, false, 0}, {kNone, 0, false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.handle << " kind " << c.kind);
        f.calls.clear();
        // The previous case has already reset the record, so it is refilled before the next one.
        for (std::uint32_t o = 0; o < 160; o += 4) f.put32(kRecord + o, 0xC0DE0000 + o);
        f.put32(kRecord + 0x08, c.handle);
        f.put32(kRecord + 0x24, c.kind);
        f.put32(kRecord + 0x2C, 1);
        const auto r = f.run(0x465790, kRecord, {});
        EXPECT_EQ(r.removed, 0u);
        if (c.releases)
            expect_log({{kReleaseCall, kAnyEcx, {7}}});
        else
            expect_log({});
        EXPECT_EQ(f.u32(kRecord + 0x2C), c.follow_on_after);
        // These 28 words, the 11 checked below as unchanged and the flag at +0x2C make up the
        // record's 40 words. The six words from +0x64 to +0x78 take the 1.5 that SetUp placed at
        // 0x62806C, not a built-in 1.0.
        const struct {
            std::uint32_t offset, value;
        } fields[] = {{0x00, 0},       {0x04, 0},          {0x08, kNone},     {0x0C, kNone},    {0x10, kNone},
                      {0x18, 1},       {0x1C, 0},          {0x20, 0},         {0x24, 0},        {0x28, 0},
                      {0x40, 0},       {0x44, 0},          {0x48, 0},         {0x4C, 0},        {0x50, 0},
                      {0x54, 0},       {0x64, 0x3FC00000}, {0x68, 0x3FC00000}, {0x6C, 0x3FC00000}, {0x70, 0x3FC00000},
                      {0x74, 0x3FC00000}, {0x78, 0x3FC00000}, {0x88, 0},     {0x8C, 0},        {0x90, 0},
                      {0x94, 0},       {0x98, 0},          {0x9C, 0}};
        for (const auto& field : fields) EXPECT_EQ(f.u32(kRecord + field.offset), field.value) << field.offset;
        // Group, follow-on frames and speed, speed and move speeds stay.
        for (std::uint32_t o : {0x14u, 0x30u, 0x34u, 0x38u, 0x3Cu, 0x58u, 0x5Cu, 0x60u, 0x7Cu, 0x80u, 0x84u})
            EXPECT_EQ(f.u32(kRecord + o), 0xC0DE0000 + o) << o;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
