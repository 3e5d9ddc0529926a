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
#include "d3d9/pc_soft_device.h"
#include "d3d9/shader_words.h"
#include "render_core_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::PcComKind;
using Lines = std::vector<std::string>;

// The save record holds one 32-bit slot per render state from its start and one flag byte per
// state from byte 1592. For state 27 the slot is at record + 108 and the flag at record + 1619.
constexpr std::uint32_t kSaveRecord = 0x8606F0, kSaveWord = 0x893D20, kRenderFlag = 1592;
constexpr std::uint32_t kGlowWords = 0x8A8C00;
constexpr std::uint32_t kLatest = 0x8A8C08, kCompositeShader = 0x8A8C0C, kBright = 0x8A8C10, kSource = 0x8A8C14;
// The pass count sits at 0x8A8C40, inside the 0x90 bytes that place_glow lays out from kGlowWords.
// The texture and shader words up to kBrightShader lie in that same block, and kBlur1 follows
// kBlur0 directly, so kBlur0 + 4 * i selects a blur texture.
constexpr std::uint32_t kRecord = 0x8A8C18, kPasses = kRecord + 40;
constexpr std::uint32_t kFourthShader = 0x8A8C60, kBlurShader = 0x8A8C64, kBlur0 = 0x8A8C68, kBlur1 = 0x8A8C6C;
constexpr std::uint32_t kBrightShader = 0x8A8C70, kQuadFitted = 0x8A8C5C;
// The tests turn the glow on through the second byte of the switch word, kSwitchWord + 1.
// kEventState is likewise the second byte of its word, which is why place_glow lays out the block
// from 0x79FCD4.
constexpr std::uint32_t kSwitchWord = 0x95AF08, kEventState = 0x79FCD5;
constexpr std::uint32_t kScreen = 0x740C8C, kCompositeQuad = 0x744990;
constexpr std::uint32_t kShaderCode = 0x622348, kQuads = 0x6236B0, kBlendTable = 0x6237F0;
constexpr std::uint32_t kConstants = 0x628060, kColourScale = 0x5A91B8;

std::uint32_t word(float v) { return std::bit_cast<std::uint32_t>(v); }

// The glow's guest memory: the save record, the glow words and record, the
// settings byte, the screen factors, the quads and blend table, the
// constants and the four shader streams (`code`, from 0x622348).
void place_glow(TranslatedFixture& f, const std::vector<std::uint32_t>& code) {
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
    f.image32(kShaderCode, code);
    // The bright quad and the blur template over the whole screen, texel
    // for pixel (taps of the template at vertex k's corner, except that
    // the recording tests tell the vertices apart by tap 0's u), and a
    // blend table of distinct factors but for its first two, ONE.
    std::vector<std::uint32_t> quads((0x623830 - kQuads) / 4, 0);
    // Bit 0 of v picks left or right and bit 1 top or bottom, which gives the strip order top
    // left, top right, bottom left, bottom right. The half pixel shift puts texel centres on pixel
    // centres under Direct3D 9 rules, so a copy through the quad does not smear.
    for (std::uint32_t v = 0; v < 4; ++v) {
        const float x = (v & 1) ? 639.5f : -0.5f, y = (v & 2) ? 479.5f : -0.5f;
        const float u = (v & 1) ? 1.0f : 0.0f, w = (v & 2) ? 1.0f : 0.0f;
        // A bright vertex takes 7 words (28 bytes) and a blur vertex 13 words (52 bytes), the
        // strides seen in the draw lines. The blur template starts at word 28, right after four
        // bright vertices, and ends at word 80, where the blend table begins.
        const std::uint32_t bright = 7 * v, blur = (0x623720 - kQuads) / 4 + 13 * v;
        quads[bright] = word(x), quads[bright + 1] = word(y), quads[bright + 3] = word(1.0f);
        quads[bright + 4] = 0xFFFFFFFFu, quads[bright + 5] = word(u), quads[bright + 6] = word(w);
        quads[blur] = word(x), quads[blur + 1] = word(y), quads[blur + 3] = word(1.0f), quads[blur + 4] = 0xFFFFFFFFu;
        for (std::uint32_t tap = 0; tap < 4; ++tap) quads[blur + 5 + 2 * tap] = word(u), quads[blur + 6 + 2 * tap] = word(w);
    }
    // Entries 0 and 1 hold 2 (ONE), so the indices 0 and 1 make an additive composite. The others
    // can be told apart: index 3 gives 103, logged as 67 in hexadecimal.
    for (std::uint32_t i = 0; i < 16; ++i) quads[(kBlendTable - kQuads) / 4 + i] = i < 2 ? 2 : 100 + i;
    f.image32(kQuads, quads);
    for (std::uint32_t v = 0; v < 4; ++v) {
        // The composite quad has the same 52-byte vertices as the blur template, but only its
        // first texture coordinate pair is filled in here.
        const std::uint32_t at = kCompositeQuad + 52 * v;
        f.memory.putf(at, (v & 1) ? 639.5f : -0.5f), f.memory.putf(at + 4, (v & 2) ? 479.5f : -0.5f);
        f.memory.putf(at + 12, 1.0f), f.put32(at + 16, 0xFFFFFFFFu);
        f.memory.putf(at + 20, (v & 1) ? 1.0f : 0.0f), f.memory.putf(at + 24, (v & 2) ? 1.0f : 0.0f);
    }
    // K2 (0x628064) 0.5, K3 (0x62806C) 1.0, K4 (0x628088) 2.0, K1 (0x6280E0) 0.75.
    std::vector<std::uint32_t> k((0x6280E4 - kConstants) / 4, 0);
    // Each index is the constant's distance from 0x628060 in words: 0x628088 is 0x28 bytes on,
    // hence k[10], and 0x6280E0 is 0x80 bytes on, hence k[32], the last entry of the array.
    k[1] = word(0.5f), k[3] = word(1.0f), k[10] = word(2.0f), k[32] = word(0.75f);
    f.image32(kConstants, k);
    f.image32(kColourScale, {word(2.0f)});
    f.memory.putf(kScreen, 640.0f);
    // With both screen factors at 1 the set-up leaves the composite quad as placed; a test that
    // wants to see the scaling sets its own factors.
    f.memory.putf(0x740C94, 1.0f), f.memory.putf(0x740C98, 1.0f);
    // Event state 2 and a pass count above 0 are what the capture and the frame driver need to
    // run, so a test starts with the gate open and closes it itself.
    f.put8(kEventState, 2);
    f.put32(kPasses, 3);
}

// Runs the glow routines against the recording device, whose log is compared line by line. SetUp
// leaves the switch off and the glow's texture and shader words unfilled; a test that skips the
// set-up routine calls resources() or fills in the words it needs.
class GlowTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        // Four shader streams whose first token names them, each ended.
        std::vector<std::uint32_t> code((0x622528 - kShaderCode) / 4, 0);
        for (const std::uint32_t at : {0x622348u, 0x622428u, 0x6224B4u, 0x6224D0u}) {
            // The low 12 bits of a stream's address go into its version token, so the stream at
            // 0x622428 shows up in the log as ffff0428. The second word is the end token, which
            // stops a reader of the stream there.
            code[(at - kShaderCode) / 4] = 0xFFFF0000u | (at & 0xFFF);
            code[(at - kShaderCode) / 4 + 1] = 0x0000FFFFu;
        }
        place_glow(f, code);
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
    // Counts the lines that begin with the prefix, not those that merely contain it. A trailing
    // space in the prefix keeps a longer number from matching: "get ss 4 " does not count a line
    // for unit 40.
    static std::size_t count(const Lines& log, const std::string& prefix) {
        std::size_t n = 0;
        for (const std::string& l : log) n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(GlowTest, SetUpMakesTexturesAndShadersAndScalesTheQuadEachTime) {
    putf(0x740C94, 1.1f), putf(0x740C98, 0.5f);
    // Each vertex gets a different x (3, 4, 5, 6) and the same y of 8, so vertex 1 is expected at
    // 4 x 1.1 and 8 x 0.5 = 4 after one set-up.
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
    // The recording device numbers new objects upwards from 0x100, so these handles also prove
    // which word each creation went to: 0x100 to 0x103 for the textures, 0x104 to 0x107 for the
    // shaders.
    std::uint32_t h = 0x100;
    for (const std::uint32_t word : {kSource, kBright, kBlur0, kBlur1}) EXPECT_EQ(handle(f.u32(word), PcComKind::texture), h++);
    for (const std::uint32_t word : {kBrightShader, kBlurShader, kCompositeShader, kFourthShader})
        EXPECT_EQ(handle(f.u32(word), PcComKind::pixel_shader), h++);
    EXPECT_EQ(f.u32(kQuadFitted), 1u);
    using velora::driving::X87;
    // The product is formed in x87 precision and rounded once when stored. The second run starts
    // from that rounded value, so its expectation is built from once and not from 4 x 1.1 x 1.1.
    // The y goes 8, 4, 2.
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
    f.put32(kLatest, f.u32(kSource));  // the latest glow image, which no release takes
    // The snapshot covers writable guest memory and is taken anew before each run, so a stray
    // write anywhere in it fails the check, not just a wrong value in the expected words.
    auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x414C80);
    EXPECT_TRUE(device.log.empty()) << "switch 0 releases nothing";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "switch 0 releases nothing";
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x414DF0);
    EXPECT_EQ(device.log, (Lines{"release 31", "release 32", "release 33", "release 34"}));
    test_support::GuestWrites shaders;
    for (const std::uint32_t w : {kBrightShader, kBlurShader, kCompositeShader, kFourthShader}) shaders.u32(w, 0);
    EXPECT_TRUE(diff.wrote(shaders)) << "the shaders given back, the textures kept";

    // With the switch on, the same clean-up now gives back the textures. No shader appears in this
    // log because the run before already set the shader words to 0, and a zero word is not
    // released again.
    f.put8(kSwitchWord + 1, 1);
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x414DF0);
    EXPECT_EQ(device.log, (Lines{"release 21", "release 22", "release 23", "release 24"}));
    test_support::GuestWrites textures;
    for (const std::uint32_t w : {kSource, kBright, kBlur0, kBlur1}) textures.u32(w, 0);
    EXPECT_TRUE(diff.wrote(textures));
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    run(0x414C80);
    EXPECT_TRUE(device.log.empty()) << "a second release does nothing";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a second release does nothing";
}

TEST_F(GlowTest, CaptureCopiesTheBackBufferOnlyThroughItsGate) {
    resources();
    // The value 0x86 ends in the same two bits as 2 and passes the gate, while 1 and 3 do not, so
    // the state byte is not compared as a whole. A pass count of 0 closes the gate even in state
    // 2.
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
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::uint32_t eax = f.run(0x414E50, 0, {}, 0x5EED).eax;
        if (!c.runs) {
            EXPECT_TRUE(device.log.empty()) << int(c.event) << " " << c.passes;
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << int(c.event) << " " << c.passes;
            continue;
        }
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kLatest, f.u32(kSource)))) << "the latest copy, alone";
        // Surface 100 is the source texture's top level and 13 the back buffer. Both references
        // are released after the stretch, and the final 2 is the linear filter.
        EXPECT_EQ(device.log, (Lines{"surface level 21 0", "back buffer", "stretch 13 100 2", "release 13", "release 100"}))
            << int(c.event);
        // Puts the handle counter back so that the next running case gets surface 100 again and
        // can be held to the same log.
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
    // The call names the base class, so it sets the state without passing through the recording
    // override, and the log still starts with the routine's own first call.
    device.PcD3D9StateDevice::set_render_state(27, 1);  // alpha blend on, alpha test already off
    run(0x4152E0);
    // Surface 100 is the bright texture and 101 the first blur texture; 11 and 12 are the target
    // and depth surface held during the pass. The viewport is set after the target because setting
    // a render target resets it. State 15 already holds 0, so it is read but not written.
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
    // Colour x intensity x colour scale: 1.0 x 0.25 x 2 = 0.5, 0.5 x 0.25 x 2 = 0.25 and 3.0 x
    // 0.25 x 2 = 1.5.
    EXPECT_EQ(c[2], (std::array<float, 4>{0.5f, 0.25f, 1.5f, 0.0f}));
    EXPECT_EQ(c[6], (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(c[7], (std::array<float, 4>{1, 1, 1, 0.5f}));
    EXPECT_EQ(fl(kRecord + 12), 3.0f) << "the stored direction is not normalised";
    // A cleared flag means that the state has been put back. The slot still holds the value that
    // was saved, here 1 for state 27.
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
        // The value 0x55 is neither 0 nor 0x7F7F7F, the two blend factors the blur uses, so
        // finding it afterwards shows a real restore.
        device.PcD3D9StateDevice::set_render_state(193, 0x55);
        f.put32(kPasses, static_cast<std::uint32_t>(c.passes));
        f.fpu.clear();
        run(0x415630);
        const std::uint32_t passes = c.passes > 1 ? c.passes - 1 : 0;
        EXPECT_EQ(count(device.log, "draw up 5 2 52"), passes) << c.passes;
        // Each draw binds its source on all four stages, and four more calls unbind them at the
        // end. With a count of 3 that makes 4 x 2 + 4 = 12 lines.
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
    // Two draws: the first reads texture 23 and writes surface 101 of the second blur texture, the
    // next reads 24 and writes surface 100. Constant 7 holds a weight of a quarter for each of the
    // four taps.
    run(0x415630);
    EXPECT_EQ(count(device.log, "texture 0 23"), 1u);
    EXPECT_EQ(count(device.log, "texture 0 24"), 1u);
    EXPECT_EQ(count(device.log, "set target 0 101"), 1u);
    EXPECT_EQ(count(device.log, "set target 0 100"), 1u);
    EXPECT_EQ(device.ps_constants()[7], (std::array<float, 4>{0.25f, 0.25f, 0.25f, 0.25f}));
    // The samplers and stages of the four taps are asked once each, and no fifth unit.
    EXPECT_EQ(count(device.log, "get ss 3 2"), 1u);
    EXPECT_EQ(count(device.log, "get tss 3 24"), 1u);
    for (const char* fifth : {"get ss 4 ", "get tss 4 "}) EXPECT_EQ(count(device.log, fifth), 0u) << fifth;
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
        // The routine doubles the stored word, so half the product goes in. Halving and doubling a
        // float are exact here, so the product comes out as listed.
        putf(kRecord + 52, c.product / 2.0f);
        device.PcD3D9StateDevice::set_render_state(193, 0xABCDEF);
        run(0x415630);
        char line[32];
        // Multiplying by 0x010101 copies the grey into all three colour bytes: 44 is 0x2C and
        // gives 2c2c2c. The starting value 0xABCDEF matches none of the greys, so its restore is
        // not counted as well.
        std::snprintf(line, sizeof line, "set rs 193 %x", c.grey * 0x010101u);
        EXPECT_EQ(count(device.log, line), 1u) << c.product;
    }
}

TEST_F(GlowTest, CompositeBlendsWithTheTableFactorsAndPutsTheStatesBack) {
    f.put32(kLatest, texture(0x23));
    f.put32(kCompositeShader, proxy(PcComKind::pixel_shader, 0x33));
    // The two words are indices into the blend table for the source and the destination factor.
    // Index 3 reads 103, the 67 set on states 19 and 20 below.
    f.put32(kRecord + 60, 3), f.put32(kRecord + 64, 3);  // one entry for both
    device.PcD3D9StateDevice::set_render_state(27, 1);
    // The composite narrows the colour write mask from F to 7, so the target's alpha is left
    // alone, and afterwards sets F again.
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
    // These values are seeded past the log so that the checks at the end can tell a restored state
    // from one the stages left behind.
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
    EXPECT_EQ(count(log, "texture 4 "), 0u) << "four stages only";
    // A count of 2 makes one blur draw, which lands in the second blur texture, and the composite
    // leaves the latest-image word as it is.
    EXPECT_EQ(f.u32(kLatest), f.u32(kBlur1));
}


// The glow on the software device: one bright square, the capture and the
// frame driver with pass-through bright and composite shaders and a blur
// shader that averages its four taps, against the blend rules worked in
// double precision: pass 1 replaces its target, each later pass adds F/255
// of what its target held, the composite adds the glow to the frame.
struct GlowDevice : platform::PcSoftD3D9Device {
    using PcSoftD3D9Device::PcSoftD3D9Device;
    // Gives the surface's own bytes, four to a pixel and row after row, so writing through the
    // reference changes what the device draws from. The handle must name a surface with colour
    // pixels, because the result is dereferenced at once.
    std::vector<std::uint8_t>& pixels(std::uint32_t surface) {
        std::uint32_t w = 0, h = 0;
        return *colour_pixels(surface, w, h);
    }
};

constexpr int kW = 640, kH = 480;
// An 80 x 80 square in the middle of the frame; the right and bottom bounds are exclusive. At
// level 200, adding the glow to the square runs into the limit of 255, which the model has to
// follow.
constexpr int kLeft = 280, kRight = 360, kTop = 200, kBottom = 280, kBright8 = 200;

class GlowPixelsTest : public RaceSetupTest {
protected:
    // The device is declared before the bridge that is built on it, so it is constructed first and
    // destroyed last.
    GlowDevice soft{kW, kH};
    platform::PcD3D9Bridge bridge{soft};
    std::vector<std::uint32_t> kept_tokens;

    void SetUp() override {
        RaceSetupTest::SetUp();
        using namespace test_support::shader_words;
        // The token table is shared beyond this test, so its contents are copied before the first
        // inject and written back in TearDown.
        kept_tokens.assign(platform::PcShaderBlobTokens.begin(), platform::PcShaderBlobTokens.end());
        // Fills a body with zeros up to the length of the blob it stands in for. The streams are
        // laid end to end while the game reads them at fixed addresses, the blur's 56 words in and
        // the composite's 91, so a shorter body would shift all those after it.
        const auto padded = [](std::uint32_t id, std::vector<std::uint32_t> w) {
            w.resize(blob_of(platform::kPcPs11, id).count, 0);
            return w;
        };
        const std::vector<std::uint32_t> copy = {op(TEX), d(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 0)};
        // Reads the four taps and sums them weighted by constant 7. The blur sets that constant to
        // 0.25 throughout, so the output is the plain average.
        const std::vector<std::uint32_t> average = {
            op(TEX), d(kTex, 0), op(TEX), d(kTex, 1), op(TEX), d(kTex, 2), op(TEX), d(kTex, 3),
            op(MUL), d(kTemp, 0), s(kTex, 0), s(kConst, 7),
            op(MAD), d(kTemp, 0), s(kTex, 1), s(kConst, 7), s(kTemp, 0),
            op(MAD), d(kTemp, 0), s(kTex, 2), s(kConst, 7), s(kTemp, 0),
            op(MAD), d(kTemp, 0), s(kTex, 3), s(kConst, 7), s(kTemp, 0)};
        const std::vector<std::uint32_t> bodies[4] = {padded(50, copy), padded(51, average), padded(52, copy),
                                                      padded(53, {op(MOV), d(kTemp, 0), s(kInput, 0)})};
        std::vector<std::uint32_t> code;
        for (std::uint32_t i = 0; i < 4; ++i) {
            inject(platform::kPcPs11, 50 + i, bodies[i]);
            const auto st = stream(platform::kPcPs11, {bodies[i]});
            code.insert(code.end(), st.begin(), st.end());
        }
        // Together with the word added next this makes 120 words, the exact span from 0x622348 to
        // 0x622528. The decode has to follow the injects, or it would work on the former tokens.
        ASSERT_EQ(code.size(), 119u);
        code.push_back(0);
        ASSERT_EQ(platform::pc_shader_decode_blobs(false), 0u);
        f.block(0x89BD60, 4);
        bridge.install(f.memory);
        f.module.com = &bridge.bridge;
        place_glow(f, code);
        for (const std::uint32_t x86 : {0x41B5C0u, 0x41B7A0u, 0x408880u}) f.stand_in(x86, 0);
        f.put8(kSwitchWord + 1, 1);
        putf(kRecord + 52, 63.75f);  // x 2: 127.5, F = 0x7F7F7F
        // Indices 0 and 1 both read ONE from the blend table, so the composite is a plain sum of
        // glow and frame, as in model().
        f.put32(kRecord + 60, 0), f.put32(kRecord + 64, 1);
        soft.clear(1, 0xFF000000u, 1.0f, 0);
        auto& frame = soft.pixels(platform::PcSoftD3D9Device::kOwnColour);
        for (int y = kTop; y < kBottom; ++y)
            for (int x = kLeft; x < kRight; ++x)
                for (int c = 0; c < 3; ++c) frame[4 * (y * kW + x) + c] = kBright8;
    }
    void run_glow_setup() {
        f.run(0x414CE0, 0, {});
        for (const std::uint32_t w : {kSource, kBright, kBlur0, kBlur1, kBrightShader, kBlurShader, kCompositeShader})
            ASSERT_NE(f.u32(w), 0u) << std::hex << w;
    }
    void TearDown() override {
        // The decode is run again after the copy so that the decoded shaders match the restored
        // tokens for whichever test runs next.
        std::copy(kept_tokens.begin(), kept_tokens.end(), platform::PcShaderBlobTokens.begin());
        platform::pc_shader_decode_blobs(false);
    }

    using Image = std::vector<double>;
    // Reads outside the image return the nearest edge pixel, as clamped texture addressing does.
    static double at(const Image& im, int x, int y) {
        return im[std::clamp(y, 0, kH - 1) * kW + std::clamp(x, 0, kW - 1)];
    }
    // The frame after the glow of `passes` with spreads `first` and `step`
    // in pixels of the width, red channel 0 to 255.
    static Image model(int passes, int first, int step) {
        Image frame(kW * kH, 0.0);
        for (int y = kTop; y < kBottom; ++y)
            for (int x = kLeft; x < kRight; ++x) frame[y * kW + x] = kBright8;
        // Both shaders before the blur are plain copies, so the first blur texture starts out as
        // the frame itself. With one pass the loop is skipped and this copy is what gets added at
        // the end.
        Image textures[2] = {frame, Image(kW * kH, 0.0)};
        // The feedback word 63.75 doubles to 127.5 and is cut to 127, hence 127 / 255 and not one
        // half.
        const double keep = 127.0 / 255.0;
        int offset = 0, source = 0;
        for (int k = 1; k < passes; ++k) {
            // The offset builds up over the passes instead of being set anew. With first 8 and
            // step 4 the passes use 8, 8 + 12 = 20 and 20 + 16 = 36 pixels; the vertical offsets
            // are three quarters of that: 6, 15 and 27.
            offset += first + (k - 1) * step;
            const int ou = offset, ov = offset * kH / kW;
            const Image& from = textures[source];
            Image out(kW * kH);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const double taps = 0.25 * (at(from, x - ou, y - ov) + at(from, x + ou, y - ov) +
                                                at(from, x + ou, y + ov) + at(from, x - ou, y + ov));
                    // The second pass writes the texture that still holds the bright image, so a
                    // pixel in the square adds 200 x 127 / 255, about 99.6. The first pass ignores
                    // what its target held.
                    const double held = k == 1 ? 0.0 : textures[source ^ 1][y * kW + x] * keep;
                    // Rounding and capping after each pass imitates an 8-bit target, so that the
                    // next pass reads whole levels.
                    out[y * kW + x] = std::min(255.0, std::round(taps + held));
                }
            textures[source ^ 1] = out;
            source ^= 1;
        }
        for (int i = 0; i < kW * kH; ++i) frame[i] = std::min(255.0, frame[i] + textures[source][i]);
        return frame;
    }
};

TEST_F(GlowPixelsTest, TheHaloFollowsThePassesAndTheSpreads) {
    run_glow_setup();
    struct Case {
        int passes, first, step;
    } cases[] = {{1, 8, 4}, {2, 8, 4}, {3, 8, 4}, {4, 8, 4}, {3, 16, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.passes << " passes, spreads " << c.first << " + " << c.step);
        auto& frame = soft.pixels(platform::PcSoftD3D9Device::kOwnColour);
        // The composite of the case before has changed the frame, so the square is painted afresh
        // each time.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const bool lit = x >= kLeft && x < kRight && y >= kTop && y < kBottom;
                for (int ch = 0; ch < 3; ++ch) frame[4 * (y * kW + x) + ch] = lit ? kBright8 : 0;
            }
        f.put32(kPasses, static_cast<std::uint32_t>(c.passes));
        // The screen is 640 wide, and one unit of spread comes to one pixel of that width, so the
        // case's whole numbers serve the guest words and the model alike.
        putf(kRecord + 44, static_cast<float>(c.first));
        putf(kRecord + 48, static_cast<float>(c.step));
        // The capture has to come first: it fills the source texture that the bright pass of the
        // frame driver then reads.
        f.run(0x414E50, 0, {});
        f.run(0x414F00, 0, {});
        ASSERT_TRUE(soft.errors().empty()) << soft.errors().front();
        const Image want = model(c.passes, c.first, c.step);
        int worst = 0, lit_outside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const int got = frame[4 * (y * kW + x)];
                worst = std::max(worst, std::abs(got - static_cast<int>(want[y * kW + x])));
                const bool inside = x >= kLeft && x < kRight && y >= kTop && y < kBottom;
                lit_outside += !inside && got > 0;
            }
        EXPECT_LE(worst, 3);
        // Each pass reaches out by its taps' offset, which grows by the
        // spread every pass: the halo ends at the sum of the offsets.
        int reach = 0, offset = 0;
        // Four passes with 8 + 4 have offsets 8, 20 and 36 and reach 64 pixels, so column 215 must
        // be black and 217 lit. A step of 0 still gives growing offsets: 16 and 32, reach 48.
        for (int k = 1; k < c.passes; ++k) offset += c.first + (k - 1) * c.step, reach += offset;
        // Row 240 runs through the middle of the square, so the vertical offsets still find lit
        // pixels there. The column exactly at the reach is not tested, only its two neighbours.
        EXPECT_EQ(frame[4 * (240 * kW + kLeft - reach - 1)], 0) << "beyond the halo";
        if (c.passes > 1)
            EXPECT_GT(frame[4 * (240 * kW + kLeft - reach + 1)], 0) << "inside the halo";
        else
            EXPECT_EQ(lit_outside, 0);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
