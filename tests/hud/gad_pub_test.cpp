// GAD_PUB: the state's checked accessors, init over the race end's layout,
// control's sprite slots and LAN results step, and the display dispatch.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "hud/gad_pub.h"
#include "runtime/frontend_records.h"

namespace {

using namespace velora::platform;

// Runs f and hands back the text of a std::out_of_range, or an empty string when nothing was
// thrown, so comparing with "" asserts that an access was accepted. Other exception types are not
// caught here and would fail the test.
std::string thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

TEST(GadPubState, AccessorsStayInsideTheirBlocks) {
    GadPubState g;
    const std::string outside = "GAD_PUB address outside its blocks";
    EXPECT_EQ(g.u32(0x67EF6C), 0x0101u);
    // A four-byte read here would end at 0x67EF71, one byte past the last end accepted by the read
    // above.
    EXPECT_EQ(thrown([&] { g.u32(0x67EF6D); }), outside);
    // Two bytes still fit at 0x67EF6E. They form the upper half of the little-endian word at
    // 0x67EF6C, so 0x0101 becomes 0x00070101.
    EXPECT_EQ(thrown([&] { g.put16(0x67EF6E, 7); }), "");
    EXPECT_EQ(g.u32(0x67EF6C), 0x00070101u);
    // 0x836630 plus 232 is 0x836718, the block's end. A word at 0x836714 ends exactly there, while
    // one at 0x836716 would spill two bytes over.
    EXPECT_NE(g.at(0x836630, 232), nullptr);
    EXPECT_EQ(thrown([&] { g.at(0x836630, 233); }), outside);
    EXPECT_EQ(thrown([&] { g.put32(0x836716, 1); }), outside);
    EXPECT_EQ(thrown([&] { g.put32(0x836714, 1); }), "");
    EXPECT_EQ(thrown([&] { g.at(0x67EE38, 28); }), "");
    EXPECT_EQ(thrown([&] { g.u32(0x67EE38 - 1); }), outside);
    // Address plus size wraps to 2 in 32 bits, so a bounds check that compared the wrapped sum
    // could misjudge this read.
    EXPECT_EQ(thrown([&] { g.u32(0xFFFFFFFE); }), outside);
    // Construction.
    EXPECT_EQ(g.u32(0x67EF60), 0xFFFFFFFFu);
    // Only the low half is compared; the byte at 0x67EE3A, which init sets, lies in the upper
    // half.
    EXPECT_EQ(g.u32(0x67EE38) & 0xFFFF, 499u);
    EXPECT_EQ(g.u32(0x67EE4C), 0xFFFFFFFFu);
    for (std::uint32_t slot : GadPubState::kSlots) EXPECT_EQ(g.u32(slot), 0xFFFFFFFFu);
    EXPECT_EQ(g.u32(0x836694), 0xFFFFFFFFu);
}

TEST(GadPubState, InitLaysOutWhatTheResultDisplaysRead) {
    GadPubState g;
    // The fill pattern shows how much init writes: 0x5A5A0000 below means only the low 16 bits
    // were cleared, and 0x5A5A5A5A means the word was left alone.
    for (std::uint32_t a = 0x836630; a < 0x836714; a += 4) g.put32(a, 0x5A5A5A5A);
    *g.at(0x67EE3A, 1) = 9;
    gad_pub_init_4970f0(g);
    const auto f = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    const struct {
        std::uint32_t address, value;
    } words[] = {
        {0x836630, 0x5A5A0000}, {0x836638, 0},          {0x836640, 0xFFFFFFFF}, {0x836650, 0xFFFFFFFF},
        {0x836654, 0},          {0x836658, 0xFFFFFFFF}, {0x836694, 0xFFFFFFFF}, {0x836698, 0x5A5A0000},
        {0x83669C, 0x5C1E00},   {0x8366A0, 0},          {0x8366A4, 0},          {0x8366C4, f(520.0f)},
        {0x8366C8, f(3.0f)},    {0x8366CC, f(-20.0f)},  {0x8366D0, 0},          {0x8366D4, f(500.0f)},
        {0x8366E0, 0},          {0x8366E8, 0},          {0x83670C, 0},          {0x8366EC, 0x5A5A5A5A},
    };
    for (const auto& w : words) EXPECT_EQ(g.u32(w.address), w.value) << std::hex << w.address;
    EXPECT_EQ(*g.at(0x67EE3A, 1), 1);
}

// Bundles control's inputs and outputs. The level starts at 7 so that a level left untouched can
// be told from one set to 0.
struct Control {
    GadPubState g;
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    float level = 7.0f;
    std::uint32_t fault = 0;
    int asked = 0;
    std::int32_t answer = 0;
    // Static so it can be passed as a plain function pointer; the Control comes back through the
    // user argument, and each call is counted.
    static std::int32_t step(void* user) {
        auto* c = static_cast<Control*>(user);
        ++c->asked;
        return c->answer;
    }
    bool run(std::uint32_t state, std::uint32_t mode, bool with_step = true) {
        return gad_pub_control_498590(g, *sprites, state, mode, level, fault, with_step ? &step : nullptr, this);
    }
};

TEST(GadPubControl, LevelByModeStateAndTheLanStep) {
    struct Case {
        const char* what;
        std::uint32_t state, mode;
        bool with_step;
        std::int32_t answer;
        bool ok;
        float level;
        int asked;
        std::uint32_t fault;
    };
    // Only mode 4 in states 19, 21 and 22 consults the step. An answer of 0 clears the level, a
    // positive one keeps it and still succeeds, and a negative one or a null step fails with the
    // fault address.
    const Case cases[] = {
        {"not mode 4", 19, 3, true, 5, true, 0.0f, 0, 0},
        {"mode 4, state 20", 20, 4, true, 5, true, 0.0f, 0, 0},
        {"state 19, step done", 19, 4, true, 0, true, 0.0f, 1, 0},
        {"state 21, step running", 21, 4, true, 2, true, 7.0f, 1, 0},
        {"state 22, step failed", 22, 4, true, -1, false, 7.0f, 1, 0x4985E4},
        {"no step", 22, 4, false, 0, false, 7.0f, 0, 0x4985E4},
    };
    for (const Case& c : cases) {
        Control k;
        k.answer = c.answer;
        EXPECT_EQ(k.run(c.state, c.mode, c.with_step), c.ok) << c.what;
        EXPECT_EQ(k.level, c.level) << c.what;
        EXPECT_EQ(k.asked, c.asked) << c.what;
        EXPECT_EQ(k.fault, c.fault) << c.what;
    }
}

TEST(GadPubControl, FinishedSpritesLeaveTheirSlots) {
    Control k;
    // Scene 50 << 16 carries bank 50 in its upper half and entry 0 in its lower, so the single
    // timing bound here covers both sprites.
    k.sprites->bind_timing(50, {{10.0f, 0.0f, 8.0f, 8.0f, 0.0f}});
    const std::uint32_t playing = k.sprites->create(50u << 16, 4, 0, 0, 0, false, 0);
    const std::uint32_t done = k.sprites->create(50u << 16, 4, 0, 0, 0, false, 0);
    k.g.put32(0x836640, playing);
    k.g.put32(0x83664C, done);
    k.sprites->get(playing)->status = 1;
    k.sprites->get(done)->status = 3;  // finished
    // Mode 0 keeps the LAN step out of play. The finished sprite must be released and its slot
    // reset to 0xFFFFFFFF, while the playing one keeps both handle and use flag.
    EXPECT_TRUE(k.run(13, 0));
    EXPECT_EQ(k.g.u32(0x83664C), 0xFFFFFFFFu);
    EXPECT_EQ(k.sprites->get(done)->in_use, 0);
    EXPECT_EQ(k.g.u32(0x836640), playing);
    EXPECT_EQ(k.sprites->get(playing)->in_use, 1);
}

TEST(GadPubDisplay, DispatchByRaceState) {
    // A refused state reports the address of the display it lacks; accepted states leave missing
    // at 0. States 19 and 22 share one address, 20 and 21 another.
    const struct {
        std::uint32_t state;
        bool ok;
        std::uint32_t missing;
    } cases[] = {
        {12, true, 0},         {36, true, 0},         {14, true, 0},         {13, false, 0x499A30},
        {18, false, 0x49A060}, {19, false, 0x498670}, {22, false, 0x498670}, {20, false, 0x499020},
        {21, false, 0x499020}, {23, false, 0x497900}, {27, false, 0x497960}, {33, false, 0x48C5F0},
        {34, false, 0x497FA0}, {35, true, 0},         {26, true, 0},         {0, true, 0},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so an address reported by an earlier state cannot carry over into
        // an accepted one.
        std::uint32_t missing = 0;
        EXPECT_EQ(gad_pub_display_4998c0(c.state, missing), c.ok) << c.state;
        EXPECT_EQ(missing, c.missing) << c.state;
    }
}

}  // namespace
