// The screen glow through the device bridge: its resources, the frame
// capture, the bright pass, the blur passes, the composite and the frame
// driver, each against the recording device behind the game's device word;
// the particle renderer's keep and put-back and the renderer's pass reset
// stood in and logged among the device's calls.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "bridge/x87.h"
#include "render_core_fixture.h"

namespace velora::test {
namespace {

using platform::PcComKind;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kSaveRecord = 0x8606F0, kSaveWord = 0x893D20, kRenderFlag = 1592;
constexpr std::uint32_t kGlowWords = 0x8A8C00;
constexpr std::uint32_t kLatest = 0x8A8C08, kCompositeShader = 0x8A8C0C, kBright = 0x8A8C10, kSource = 0x8A8C14;
constexpr std::uint32_t kRecord = 0x8A8C18, kPasses = kRecord + 40;
constexpr std::uint32_t kFourthShader = 0x8A8C60, kBlurShader = 0x8A8C64, kBlur0 = 0x8A8C68, kBlur1 = 0x8A8C6C;
constexpr std::uint32_t kBrightShader = 0x8A8C70, kQuadFitted = 0x8A8C5C;
constexpr std::uint32_t kSwitchWord = 0x95AF08, kEventState = 0x79FCD5;
constexpr std::uint32_t kScreen = 0x740C8C, kCompositeQuad = 0x744990;
constexpr std::uint32_t kShaderCode = 0x622348, kQuads = 0x6236B0, kBlendTable = 0x6237F0;
constexpr std::uint32_t kConstants = 0x628060, kColourScale = 0x5A91B8;

std::uint32_t word(float v) { return std::bit_cast<std::uint32_t>(v); }

class GlowTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(kSaveRecord, 1992);
        f.block(kSaveWord, 4);
        f.put32(kSaveWord, kSaveRecord);
        f.block(0x8999A8, 8);    // the texture-target switch's held surfaces
        f.block(0x860EBC, 24);   // and viewport
        f.block(kGlowWords, 0x90);
        f.block(kSwitchWord, 4);
        f.block(0x79FCD4, 4);
        f.block(kScreen, 16);
        f.block(kCompositeQuad, 208);
        // Four shader streams whose first token names them, each ended.
        std::vector<std::uint32_t> code((0x622528 - kShaderCode) / 4, 0);
        for (const std::uint32_t at : {0x622348u, 0x622428u, 0x6224B4u, 0x6224D0u}) {
            code[(at - kShaderCode) / 4] = 0xFFFF0000u | (at & 0xFFF);
            code[(at - kShaderCode) / 4 + 1] = 0x0000FFFFu;
        }
        f.image32(kShaderCode, code);
        // The bright quad, the blur template (taps at 0.5 except vertex k's
        // tap 0 at k), and a blend table of distinct factors.
        std::vector<std::uint32_t> quads((0x623830 - kQuads) / 4, 0);
        for (std::uint32_t v = 0; v < 4; ++v)
            for (std::uint32_t w = 5; w < 13; ++w) quads[(0x623720 - kQuads) / 4 + 13 * v + w] = word(0.5f);
        for (std::uint32_t v = 0; v < 4; ++v) quads[(0x623720 - kQuads) / 4 + 13 * v + 5] = word(float(v));
        for (std::uint32_t i = 0; i < 16; ++i) quads[(kBlendTable - kQuads) / 4 + i] = 100 + i;
        f.image32(kQuads, quads);
        // K2 (0x628064) 0.5, K3 (0x62806C) 1.0, K4 (0x628088) 2.0, K1 (0x6280E0) 0.75.
        std::vector<std::uint32_t> k((0x6280E4 - kConstants) / 4, 0);
        k[1] = word(0.5f), k[3] = word(1.0f), k[10] = word(2.0f), k[32] = word(0.75f);
        f.image32(kConstants, k);
        f.image32(kColourScale, {word(2.0f)});
        putf(kScreen, 640.0f);
        f.put8(kEventState, 2);
        f.put32(kPasses, 3);
        for (const std::uint32_t x86 : {0x41B5C0u, 0x41B7A0u, 0x408880u})
            f.stand_in(x86, 0, [this, x86](TranslatedFixture&, const platform::PcRaceCall&) {
                device.note("call %X", x86);
                return 0u;
            });
    }
    std::uint32_t run(std::uint32_t x86) { return f.run(x86, 0, {}).eax; }
    std::uint32_t texture(std::uint32_t h) { return proxy(PcComKind::texture, h); }
    // The glow's textures and shaders as the set-up would leave them.
    void resources() {
        f.put32(kSource, texture(0x21)), f.put32(kBright, texture(0x22));
        f.put32(kBlur0, texture(0x23)), f.put32(kBlur1, texture(0x24));
        f.put32(kBrightShader, proxy(PcComKind::pixel_shader, 0x31));
        f.put32(kBlurShader, proxy(PcComKind::pixel_shader, 0x32));
        f.put32(kCompositeShader, proxy(PcComKind::pixel_shader, 0x33));
    }
    std::uint32_t flag(std::uint32_t state) const { return f.u8(kSaveRecord + kRenderFlag + state); }
    std::uint32_t slot(std::uint32_t state) const { return f.u32(kSaveRecord + 4 * state); }
    static std::size_t count(const Lines& log, const std::string& prefix) {
        std::size_t n = 0;
        for (const std::string& l : log) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(GlowTest, SetUpMakesTexturesAndShadersAndScalesTheQuadEachTime) {
    putf(0x740C94, 1.1f), putf(0x740C98, 0.5f);
    for (std::uint32_t v = 0; v < 4; ++v) putf(kCompositeQuad + 52 * v, 3.0f + v), putf(kCompositeQuad + 52 * v + 4, 8.0f);

    // Switch off: nothing is made and the quad stays.
    run(0x414CE0);
    EXPECT_TRUE(device.log.empty());
    EXPECT_EQ(fl(kCompositeQuad), 3.0f);

    f.put8(kSwitchWord + 1, 1);
    run(0x414CE0);
    const Lines made = {"create texture 640x480 1 1 21 0", "create texture 640x480 1 1 21 0",
                        "create texture 640x480 1 1 21 0", "create texture 640x480 1 1 21 0",
                        "create pixel shader ffff0348",     "create pixel shader ffff0428",
                        "create pixel shader ffff04b4",     "create pixel shader ffff04d0"};
    EXPECT_EQ(device.log, made);
    std::uint32_t h = 0x100;
    for (const std::uint32_t word : {kSource, kBright, kBlur0, kBlur1}) EXPECT_EQ(handle(f.u32(word), PcComKind::texture), h++);
    for (const std::uint32_t word : {kBrightShader, kBlurShader, kCompositeShader, kFourthShader})
        EXPECT_EQ(handle(f.u32(word), PcComKind::pixel_shader), h++);
    EXPECT_EQ(f.u32(kQuadFitted), 1u);
    using velora::driving::X87;
    const float once = (X87(4.0f) * X87(1.1f)).stored();
    EXPECT_EQ(word(fl(kCompositeQuad + 52)), word(once));
    EXPECT_EQ(fl(kCompositeQuad + 52 + 4), 4.0f);
    run(0x414CE0);
    EXPECT_EQ(word(fl(kCompositeQuad + 52)), word((X87(once) * X87(1.1f)).stored())) << "scaled again";
    EXPECT_EQ(fl(kCompositeQuad + 52 + 4), 2.0f);
}

TEST_F(GlowTest, ReleaseFollowsTheSwitchWhileTheCleanUpAlwaysGivesBackTheShaders) {
    resources();
    f.put32(kFourthShader, proxy(PcComKind::pixel_shader, 0x34));
    run(0x414C80);
    EXPECT_TRUE(device.log.empty()) << "switch 0 releases nothing";
    EXPECT_NE(f.u32(kSource), 0u);
    run(0x414DF0);
    EXPECT_EQ(device.log, (Lines{"release 31", "release 32", "release 33", "release 34"}));
    for (const std::uint32_t w : {kBrightShader, kBlurShader, kCompositeShader, kFourthShader}) EXPECT_EQ(f.u32(w), 0u);
    EXPECT_NE(f.u32(kBlur1), 0u);

    f.put8(kSwitchWord + 1, 1);
    device.log.clear();
    run(0x414DF0);
    EXPECT_EQ(device.log, (Lines{"release 21", "release 22", "release 23", "release 24"}));
    for (const std::uint32_t w : {kSource, kBright, kBlur0, kBlur1}) EXPECT_EQ(f.u32(w), 0u);
    device.log.clear();
    run(0x414C80);
    EXPECT_TRUE(device.log.empty()) << "a second release does nothing";
}

TEST_F(GlowTest, CaptureCopiesTheBackBufferOnlyThroughItsGate) {
    resources();
    struct Case {
        std::uint8_t event;
        std::uint32_t passes;
        bool runs;
    } cases[] = {{2, 3, true}, {0x86, 1, true}, {1, 3, false}, {3, 3, false}, {2, 0, false}};
    for (const Case& c : cases) {
        device.log.clear();
        f.put32(kLatest, 0);
        f.put8(kEventState, c.event);
        f.put32(kPasses, c.passes);
        const std::uint32_t eax = f.run(0x414E50, 0, {}, 0x5EED).eax;
        if (!c.runs) {
            EXPECT_TRUE(device.log.empty()) << int(c.event) << " " << c.passes;
            EXPECT_EQ(f.u32(kLatest), 0u);
            continue;
        }
        EXPECT_EQ(device.log, (Lines{"surface level 21 0", "back buffer", "stretch 13 100 2", "release 13", "release 100"}))
            << int(c.event);
        device.next_handle = 0x100;
        EXPECT_EQ(f.u32(kLatest), f.u32(kSource));
        EXPECT_EQ(eax, f.u32(kSource));
    }
}

TEST_F(GlowTest, BrightPassDrawsIntoTheBrightTextureThenCopiesItToTheFirstBlurTexture) {
    resources();
    putf(kRecord + 8, 2.0f);                                   // direction scale: s = 2 x 0.75 = 1.5
    putf(kRecord + 12, 3.0f), putf(kRecord + 16, 0.0f), putf(kRecord + 20, 4.0f);  // direction
    putf(kRecord + 24, 0.25f);                                 // intensity
    putf(kRecord + 28, 1.0f), putf(kRecord + 32, 0.5f), putf(kRecord + 36, 3.0f);  // colour
    device.PcD3D9StateDevice::set_render_state(27, 1);  // alpha blend on, alpha test already off
    run(0x4152E0);
    const Lines expected = {
        "surface level 22 0", "get target 0", "get depth", "get viewport", "set depth 0", "set target 0 100",
        "get rs 27", "set rs 27 0", "get rs 15", "texture 0 21", "fvf 144", "pixel shader 31",
        "ps constants 0 1", "ps constants 1 1", "ps constants 2 1", "ps constants 6 1", "ps constants 7 1",
        "draw up 5 2 28", "pixel shader 0", "texture 0 0",
        "get rs 15", "get rs 27", "set rs 27 1",
        "set depth 12", "set target 0 11", "set viewport 0 0 640 480", "release 11", "release 12",
        "surface level 23 0", "stretch 100 101 0", "release 101", "release 100"};
    EXPECT_EQ(device.log, expected) << "the target comes back before the copy";
    const auto& c = device.ps_constants();
    // c0 from the direction as stored: x s + 0.5.
    EXPECT_EQ(c[0], (std::array<float, 4>{5.0f, 0.5f, 6.5f, 1.0f}));
    // c1 from the normalised direction (0.6, 0, 0.8): (n + 1) x 0.5.
    EXPECT_FLOAT_EQ(c[1][0], 0.8f);
    EXPECT_FLOAT_EQ(c[1][1], 0.5f);
    EXPECT_FLOAT_EQ(c[1][2], 0.9f);
    EXPECT_EQ(c[2], (std::array<float, 4>{0.5f, 0.25f, 1.5f, 0.0f}));
    EXPECT_EQ(c[6], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(c[7], (std::array<float, 4>{1, 1, 1, 0.5f}));
    EXPECT_EQ(fl(kRecord + 12), 3.0f) << "the stored direction is not normalised";
    EXPECT_EQ(flag(27), 0u);
    EXPECT_EQ(flag(15), 0u);
    EXPECT_EQ(slot(27), 1u);
    EXPECT_EQ(device.PcD3D9StateDevice::get_render_state(27), 1u);
    EXPECT_EQ(f.u32(kLatest), f.u32(kBright));
}

TEST_F(GlowTest, BlurRunsPassesBetweenTheTwoTexturesWithTheFeedbackFromTheSecondOn) {
    resources();
    putf(kRecord + 44, 64.0f);  // first spread: 0.1 of the width
    putf(kRecord + 48, 32.0f);  // each pass 0.05 more
    putf(kRecord + 52, 63.5f);  // feedback: 63.5 x 2, grey 127
    struct Case {
        std::int32_t passes;
        std::uint32_t result;  // the blur texture left in the latest-image word
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 1}};
    for (const Case& c : cases) {
        device.log.clear();
        device.next_handle = 0x100;
        device.PcD3D9StateDevice::set_render_state(193, 0x55);
        f.put32(kPasses, static_cast<std::uint32_t>(c.passes));
        f.fpu.clear();
        run(0x415630);
        const std::uint32_t passes = c.passes > 1 ? c.passes - 1 : 0;
        EXPECT_EQ(count(device.log, "draw up 5 2 52"), passes) << c.passes;
        EXPECT_EQ(count(device.log, "texture "), 4 * passes + 4) << c.passes;
        EXPECT_EQ(f.u32(kLatest), f.u32(kBlur0 + 4 * c.result)) << c.passes;
        // Pass 1 with the blend factor 0 of the set-up; F = 0x7F7F7F after.
        EXPECT_EQ(count(device.log, "set rs 193 7f7f7f"), passes > 0 ? 1u : 0u) << c.passes;
        EXPECT_EQ(device.PcD3D9StateDevice::get_render_state(193), 0x55u) << "the blend factor put back";
        for (const std::uint32_t s : {27u, 171u, 19u, 20u, 193u}) EXPECT_EQ(flag(s), 0u) << s;
        // The targets return and every surface taken is given back.
        ASSERT_GE(device.log.size(), 7u);
        const Lines tail(device.log.end() - 7, device.log.end());
        EXPECT_EQ(tail, (Lines{"set target 0 11", "set depth 12", "set viewport 0 0 640 480", "release 11",
                               "release 12", "release 100", "release 101"}))
            << c.passes;
    }
    // Each pass writes the other texture.
    device.log.clear();
    device.next_handle = 0x100;
    f.put32(kPasses, 3);
    run(0x415630);
    EXPECT_EQ(count(device.log, "texture 0 23"), 1u);
    EXPECT_EQ(count(device.log, "texture 0 24"), 1u);
    EXPECT_EQ(count(device.log, "set target 0 101"), 1u);
    EXPECT_EQ(count(device.log, "set target 0 100"), 1u);
    EXPECT_EQ(device.ps_constants()[7], (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
}

TEST_F(GlowTest, FeedbackGreyKeepsTheLowByteOfTheTruncatedProduct) {
    resources();
    f.put32(kPasses, 3);
    struct Case {
        float product;
        std::uint32_t grey;
    } cases[] = {{256.0f, 0}, {300.0f, 44}, {-1.5f, 255}, {127.9f, 127}, {0.0f, 0}};
    for (const Case& c : cases) {
        device.log.clear();
        putf(kRecord + 52, c.product / 2.0f);
        device.PcD3D9StateDevice::set_render_state(193, 0xABCDEF);
        run(0x415630);
        char line[32];
        std::snprintf(line, sizeof line, "set rs 193 %x", c.grey * 0x010101u);
        EXPECT_EQ(count(device.log, line), 1u) << c.product;
    }
}

TEST_F(GlowTest, CompositeBlendsWithTheTableFactorsAndPutsTheStatesBack) {
    f.put32(kLatest, texture(0x23));
    f.put32(kCompositeShader, proxy(PcComKind::pixel_shader, 0x33));
    f.put32(kRecord + 60, 3), f.put32(kRecord + 64, 3);  // one entry for both
    device.PcD3D9StateDevice::set_render_state(27, 1);
    device.PcD3D9StateDevice::set_render_state(168, 0xF);
    run(0x415ED0);
    // Blend operation already add: read, kept, not set.
    const Lines expected = {"get rs 168", "set rs 168 7", "get rs 27", "get rs 171", "get rs 19", "set rs 19 67",
                            "get rs 20", "set rs 20 67", "texture 0 23", "fvf 444", "pixel shader 33",
                            "draw up 5 2 52", "pixel shader 0", "texture 0 0", "get rs 168", "set rs 168 f",
                            "get rs 27", "get rs 171", "get rs 19", "set rs 19 2", "get rs 20", "set rs 20 1"};
    EXPECT_EQ(device.log, expected);
    EXPECT_EQ(slot(27), 1u) << "a state already holding its value keeps it in its slot";
    for (const std::uint32_t s : {168u, 27u, 171u, 19u, 20u}) EXPECT_EQ(flag(s), 0u) << s;
}

TEST_F(GlowTest, DriverRunsTheStagesBetweenTheParticleKeepAndPutBack) {
    resources();
    for (const std::uint8_t event : {std::uint8_t{1}, std::uint8_t{3}}) {
        f.put8(kEventState, event);
        run(0x414F00);
        EXPECT_TRUE(device.log.empty()) << int(event);
    }
    f.put8(kEventState, 2);
    f.put32(kPasses, 0);
    run(0x414F00);
    EXPECT_TRUE(device.log.empty());

    f.put32(kPasses, 2);
    device.PcD3D9StateDevice::set_sampler_state(0, 5, 1);
    device.PcD3D9StateDevice::set_texture_stage_state(0, 1, 2);
    device.PcD3D9StateDevice::set_render_state(137, 1);
    const auto r = f.run(0x414F00, 0, {});
    EXPECT_EQ(r.removed, 0u);
    const Lines& log = device.log;
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "call 41B5C0");
    const Lines tail(log.end() - 2, log.end());
    EXPECT_EQ(tail, (Lines{"call 41B7A0", "call 408880"}));
    // The stages in order: the bright shader, then the blur's, then the composite's.
    const auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    EXPECT_LT(at("pixel shader 31"), at("pixel shader 32"));
    EXPECT_LT(at("pixel shader 32"), at("pixel shader 33"));
    // Sampler 0 and stage 0 back; lighting set to 1 again after the stages.
    EXPECT_EQ(device.PcD3D9StateDevice::get_sampler_state(0, 5), 1u);
    EXPECT_EQ(device.PcD3D9StateDevice::get_texture_stage_state(0, 1), 2u);
    EXPECT_EQ(device.PcD3D9StateDevice::get_render_state(137), 1u);
    EXPECT_EQ(device.PcD3D9StateDevice::pixel_shader(), 0u);
    for (std::uint32_t stage = 0; stage < 4; ++stage) EXPECT_EQ(device.PcD3D9StateDevice::textures()[stage], 0u);
    EXPECT_EQ(f.u32(kLatest), f.u32(kBlur1));
}

}  // namespace
}  // namespace velora::test
