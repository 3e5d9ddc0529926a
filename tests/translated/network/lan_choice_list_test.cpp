// The network set's choice list draw: the scroll window, the items drawn and
// reset, the highlight frames, text items, the arrows and their pulse, and a
// chain that does not end.
#include "lan_lobby_fixture.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace velora::test::choice_list_tests {
namespace {

constexpr std::uint32_t kList = 0x0C000000, kItems = 0x0C001000, kItemBytes = 1504, kStyles = 0x0C000800;
constexpr std::uint32_t kTextSlot = 0x400420, kTextTable = 0x0C000900;
// The image's constants, as values a test can follow.
constexpr float kC1 = 2.0f, kC2 = 0.5f, kC3 = 10.0f, kC4 = 20.0f, kC5 = 0.25f;

struct Configure {
    std::uint32_t resource, id, first, second, depth;
    float x, y;
};

class ChoiceListTest : public LanLobbyTest {
protected:
    double time = 0;
    std::vector<Configure> configured;
    std::vector<std::uint32_t> resets, commits;
    std::vector<PcRaceCall> images;
    std::uint32_t half_width_answers = 0;

    void SetUp() override {
        LanLobbyTest::SetUp();
        f.block(kList, 0x1000);
        f.block(kItems, kItemBytes * 110);
        f.image32(0x628138, {bits(kC1)});
        f.image32(0x628064, {bits(kC2)});
        f.image32(0x6281C8, {bits(kC3), bits(kC4)});
        f.image32(0x62806C, {bits(kC5)});
        f.stand_in(0x4AF500, 0, [this](Fixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, time);
            return 0u;
        });
        f.stand_in(0x4294C0, 0, [this](Fixture& x, const PcRaceCall& c) {
            if (half_width_answers == 0) return 0xFFFFFFFFu;
            --half_width_answers;
            x.put32(c.args[1], bits(6.0f));
            x.put32(c.args[2], bits(3.0f));
            return 0u;
        });
        f.stand_in(0x42D280, 0, [this](Fixture&, const PcRaceCall& c) {
            images.push_back(c);
            return 0u;
        });
        f.stand_in(0x465250, 0, [this](Fixture&, const PcRaceCall& c) {
            resets.push_back(c.ecx);
            return 0u;
        });
        f.stand_in(0x465860, 44, [this](Fixture&, const PcRaceCall& c) {
            configured.push_back({c.ecx, c.args[0], c.args[1], c.args[2], c.args[3], real(c.args[5]), real(c.args[6])});
            EXPECT_EQ(c.args[4], 1u);
            EXPECT_EQ(c.args[7], bits(1.0f));
            EXPECT_EQ(c.args[10], bits(0.0f));
            return 0u;
        });
        f.stand_in(0x465970, 0, [this](Fixture&, const PcRaceCall& c) {
            commits.push_back(c.ecx);
            return 0u;
        });
        f.stand_in(0x48E530, 8, [](Fixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 52, c.args[0]);
            x.put32(c.ecx + 56, c.args[1]);
            return 0u;
        });
        f.stand_in(0x48EF40, 4, [](Fixture& x, const PcRaceCall& c) {
            x.put32(c.ecx + 1108, c.args[0]);
            return 0u;
        });
        f.stand_in(kTextSlot, 0);
        f.put32(kTextTable + 12, kTextSlot);
        // Three styles: sprite ids 100, 200, 300.
        for (std::uint32_t s = 0; s < 3; ++s) f.put32(kStyles + 12 * s, 100 * (s + 1)), f.put32(kStyles + 12 * s + 4, s),
                                               f.put32(kStyles + 12 * s + 8, 7);
        f.put32(kList + 12, kStyles);
        f.put32(kList + 16, 1);
        f.put32(kList + 20, 2);
        f.put32(kList + 32, bits(16.0f));
        f.put32(kList + 36, bits(100.0f));
        f.put32(kList + 40, bits(50.0f));
        f.put32(kList + 44, 12);
    }
    std::uint32_t item(std::uint32_t i) const { return kItems + kItemBytes * i; }
    // A list image's place: a whole number of pixels.
    static float whole(std::uint32_t word) { return static_cast<float>(static_cast<std::int32_t>(word)); }
    // A chain of n shown sprite items of style 0.
    void chain(std::uint32_t n, std::uint32_t selected) {
        f.put32(kList, selected);
        f.put32(kList + 4, n);
        f.put32(kList + 8, n != 0 ? item(0) : 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            f.put32(item(i) + 4, 1);
            f.put32(item(i) + 12, 0);
            f.put32(item(i) + 336, kTextTable);
            f.put32(item(i) + 1500, i + 1 < n ? item(i + 1) : 0);
        }
    }
    void draw() {
        configured.clear();
        resets.clear();
        commits.clear();
        images.clear();
        EXPECT_EQ(f.run(0x48DDA0, kList, {}).removed, 0u);
    }
    // The scroll window a draw leaves: the first visible index and the
    // visible count, each stated only where the draw changes it.
    test_support::GuestWrites window(std::uint32_t first, std::uint32_t visible) const {
        test_support::GuestWrites w;
        if (f.u32(kList + 1136) != first) w.u32(kList + 1136, first);
        if (f.u32(kList + 1140) != visible) w.u32(kList + 1140, visible);
        return w;
    }
    void flags(std::uint8_t frames, std::uint8_t vertical, std::uint8_t hidden, std::uint8_t same, std::uint8_t texts,
               std::uint8_t arrows) {
        f.write(kList + 24, {frames, vertical, hidden, same, texts, arrows});
    }
};

TEST_F(ChoiceListTest, WithoutScrollingTheFirstNinetySixShownItemsAreDrawn) {
    chain(100, 3);
    f.put32(item(5) + 4, 0);
    f.put32(kList + 1136, 40);
    f.put32(kList + 1140, 2);
    flags(0, 1, 0, 0, 0, 0);
    {
        // The window alone: the items are configured through their
        // resources' routines.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        draw();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kList + 1136, 0).u32(kList + 1140, 96)));
    }
    EXPECT_EQ(configured.size(), 95u);
    EXPECT_EQ(resets.size(), 200u);
    EXPECT_EQ(commits.size(), 95u);
    // Frames off: the selected item's words 2, 2, the others 1, 1; items
    // advance along y by the pitch, a hidden one takes no place.
    EXPECT_EQ(configured[3].first, 2u);
    EXPECT_EQ(configured[3].second, 2u);
    EXPECT_EQ(configured[2].first, 1u);
    EXPECT_EQ(configured[2].id, 100u);
    EXPECT_EQ(configured[2].depth, 13u);
    EXPECT_EQ(configured[0].y, 50.0f);
    EXPECT_EQ(configured[5].resource, item(6) + 16);
    EXPECT_EQ(configured[5].y, 50.0f + 5 * 16.0f);
    EXPECT_EQ(configured[5].x, 100.0f);
}

TEST_F(ChoiceListTest, TheWindowStepsOneItemADrawTowardsTheSelection) {
    chain(10, 5);
    f.put8(kList + 1132, 1);
    f.put32(kList + 1136, 0);
    f.put32(kList + 1140, 3);
    flags(0, 1, 0, 0, 0, 0);
    // One step a draw, and on the last nothing: only the first visible
    // index is written, the count kept.
    for (const std::uint32_t first : {1u, 2u, 3u, 3u}) {
        const test_support::GuestWrites w = window(first, 3);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        draw();
        EXPECT_TRUE(diff.wrote(w)) << first;
    }
    EXPECT_EQ(configured.size(), 3u);
    EXPECT_EQ(configured[0].resource, item(3) + 16);
    // A selection at the item count does not move the window down; one
    // above it moves it up; a window above the chain goes to 0.
    struct Step {
        std::uint32_t selected, first, after;
    };
    for (const Step& t : {Step{10, 7, 7}, Step{2, 7, 6}, Step{0xFFFFFFFE, 0xFFFFFFFE, 0}}) {
        f.put32(kList, t.selected);
        f.put32(kList + 1136, t.first);
        const test_support::GuestWrites w = window(t.after, 3);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        draw();
        EXPECT_TRUE(diff.wrote(w)) << t.selected;
    }
}

TEST_F(ChoiceListTest, AHiddenListResetsEveryItemAndDrawsNothing) {
    chain(4, 0);
    f.put8(kList + 1132, 1);
    f.put32(kList + 1136, 0);
    f.put32(kList + 1140, 2);
    f.put32(kList, 3);
    flags(1, 1, 1, 0, 0, 1);
    const auto hidden = test_support::GuestDiff::writable(f.memory);
    draw();
    EXPECT_EQ(resets.size(), 8u);
    EXPECT_TRUE(configured.empty());
    EXPECT_TRUE(images.empty());
    // The items reset through their routine; the list writes only its
    // window start.
    EXPECT_TRUE(hidden.wrote(test_support::GuestWrites().u32(kList + 1136, 1)));
}

TEST_F(ChoiceListTest, FramesTextItemsAndIndent) {
    chain(3, 1);
    f.put32(item(2) + 12, 0xFFFFFFFF);  // a text item
    f.put32(kList + 1128, 4);
    f.put32(kList + 1116, bits(1.5f));
    f.put32(kList + 1120, bits(2.5f));
    flags(1, 0, 0, 0, 1, 0);
    const std::uint32_t text = item(2) + 336;
    // The text item's object patterned: its position and depth, which its
    // setters store, show.
    for (const std::uint32_t at : {text + 52, text + 56, text + 1108}) f.put32(at, 0xA5A5A5A5);
    {
        // Scrolling off: the visible count 96 (the first index already 0);
        // the text's place and depth through its setters.
        test_support::GuestWrites w = window(0, 96);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        draw();
        w.f32(text + 52, ((1.5f + kC3) + 132.0f) - 4.0f).f32(text + 56, (2.5f + kC4) + 50.0f).u32(text + 1108, 13);
        EXPECT_TRUE(diff.wrote(w));
    }
    // Items 0 and 1: sprite then frame; item 2: its text, then its frame.
    ASSERT_EQ(configured.size(), 5u);
    EXPECT_EQ(configured[0].resource, item(0) + 16);
    EXPECT_EQ(configured[0].x, 96.0f);
    EXPECT_EQ(configured[0].depth, 13u);
    EXPECT_EQ(configured[1].resource, item(0) + 176);
    EXPECT_EQ(configured[1].id, 300u);  // the others' frame style 2
    EXPECT_EQ(configured[1].x, 100.0f);
    EXPECT_EQ(configured[1].depth, 12u);
    EXPECT_EQ(configured[3].id, 200u);  // the selected item's frame style 1
    EXPECT_EQ(configured[3].x, 116.0f);
    EXPECT_EQ(f.calls_to(kTextSlot).size(), 1u);
    EXPECT_EQ(configured[4].resource, item(2) + 176);
    // With +27 the selected item takes the others' frame too.
    f.put8(kList + 27, 1);
    draw();
    EXPECT_EQ(configured[3].id, 300u);
}

TEST_F(ChoiceListTest, ArrowsAndTheirPulse) {
    // A selection inside the window keeps it at 1 over an empty chain.
    chain(0, 2);
    f.put8(kList + 1132, 1);
    f.put32(kList + 1140, 3);
    flags(0, 1, 0, 0, 0, 1);
    struct Case {
        double time;
        std::uint32_t colour;
    };
    for (const Case c : {Case{0, 0xFFFFFFFF}, Case{32, 0x7FFFFFFF}, Case{48.9, 0xBFFFFFFF}}) {
        time = c.time;
        f.put32(kList + 1136, 1);
        // The selection inside the window: no field moves.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        draw();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.time;
        // The empty chain queues only the up arrow.
        ASSERT_EQ(images.size(), 1u) << c.time;
        EXPECT_EQ(images[0].args[0], 0x3004Bu);
        EXPECT_EQ(images[0].args[3], 0u);
        EXPECT_EQ(images[0].args[5], c.colour) << c.time;
        EXPECT_EQ(whole(images[0].args[1]), ((100.0f - kC1) - 0.0f) + kC3);  // no half width known
        EXPECT_EQ(whole(images[0].args[2]), ((50.0f + kC4) - 16.0f * kC2) - kC1);
        EXPECT_EQ(real(images[0].args[4]), 12 + kC5);
    }
    // More items below the window: only the down arrow, at the walk's end,
    // moved by the half width the first ask gives.
    chain(6, 0);
    f.put32(kList + 1136, 0);
    half_width_answers = 1;
    f.calls.clear();
    {
        // The half width is asked into the draw's own frame: the list keeps
        // every byte.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        draw();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].args[3], 2u);
    EXPECT_EQ(f.calls_to(0x4294C0).size(), 1u);
    EXPECT_EQ(f.calls_to(0x4294C0)[0].args[0], 200u);  // the selected items' frame style
    EXPECT_EQ(whole(images[0].args[1]), ((100.0f - kC1) - 6.0f) + kC3);
    EXPECT_EQ(whole(images[0].args[2]), (50.0f + 3 * 16.0f + kC4) - 16.0f * kC2);
    // When the first ask fails, a second one gives it.
    std::uint32_t asks = 0;
    f.stand_in(0x4294C0, 0, [&](Fixture& x, const PcRaceCall& c) {
        if (asks++ == 0) return 0xFFFFFFFFu;
        x.put32(c.args[1], bits(6.0f));
        return 0u;
    });
    f.calls.clear();
    draw();
    EXPECT_EQ(f.calls_to(0x4294C0).size(), 2u);
    EXPECT_EQ(whole(images[0].args[1]), ((100.0f - kC1) - 6.0f) + kC3);
    // A chain that ends with the window: no arrow at all.
    chain(3, 0);
    f.put32(kList + 1136, 0);
    draw();
    EXPECT_TRUE(images.empty());
}

// The arrows' places reach the list image as whole pixels, cut toward
// zero; a place past the 32-bit range is the integer indefinite.
TEST_F(ChoiceListTest, TheArrowsStandAtWholePixels) {
    struct Case {
        const char* what;
        float x, y;
        std::int32_t up_x, up_y, down_y;
    };
    // The window shows items 1 to 3 of six: the up arrow at ((x - 2) + 10,
    // ((y + 20) - 8) - 2), the down arrow at ((y + 48 + 20) - 8), below the
    // three items drawn.
    const Case cases[] = {
        {"fractions above zero", 100.75f, 50.5f, 108, 60, 110},
        {"fractions below zero", -30.5f, -70.25f, -22, -60, -10},
        {"past the range", 3e9f, -3e9f, std::int32_t{-2147483647 - 1}, std::int32_t{-2147483647 - 1},
         std::int32_t{-2147483647 - 1}},
    };
    for (const Case& c : cases) {
        chain(6, 2);
        f.put32(kList + 36, bits(c.x));
        f.put32(kList + 40, bits(c.y));
        f.put8(kList + 1132, 1);
        f.put32(kList + 1140, 3);
        f.put32(kList + 1136, 1);
        flags(0, 1, 0, 0, 0, 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        draw();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what << ": the arrows only queue images";
        ASSERT_EQ(images.size(), 2u) << c.what;
        EXPECT_EQ(images[0].args[3], 0u) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(images[0].args[1]), c.up_x) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(images[0].args[2]), c.up_y) << c.what;
        EXPECT_EQ(images[1].args[3], 2u) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(images[1].args[1]), c.up_x) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(images[1].args[2]), c.down_y) << c.what;
    }
}

// An item of no style (-1) has no row of the style table: without frames
// it configures nothing, with frames but without text items only its
// frame; it still takes its place in the list, as the frontend's list draws
// it.
TEST_F(ChoiceListTest, AnItemOfNoStyleConfiguresNoSprite) {
    chain(3, 0);
    f.put32(item(1) + 12, 0xFFFFFFFF);
    flags(0, 1, 0, 0, 0, 0);
    // The item of no style's text object patterned: neither draw places it.
    const std::uint32_t text = item(1) + 336;
    for (const std::uint32_t at : {text + 52, text + 56, text + 1108}) f.put32(at, 0xA5A5A5A5);
    auto w = window(0, 96);
    auto diff = test_support::GuestDiff::writable(f.memory);
    draw();
    EXPECT_TRUE(diff.wrote(w));
    ASSERT_EQ(configured.size(), 2u);
    EXPECT_EQ(configured[0].resource, item(0) + 16);
    EXPECT_EQ(configured[1].resource, item(2) + 16);
    EXPECT_EQ(configured[1].y, 50.0f + 2 * 16.0f);
    flags(1, 1, 0, 0, 0, 0);
    f.put32(kList + 1140, 5);
    w = window(0, 96);
    diff = test_support::GuestDiff::writable(f.memory);
    draw();
    EXPECT_TRUE(diff.wrote(w));
    ASSERT_EQ(configured.size(), 5u);
    EXPECT_EQ(configured[2].resource, item(1) + 176);
    EXPECT_EQ(configured[3].resource, item(2) + 16);
    EXPECT_EQ(f.calls_to(kTextSlot).size(), 0u);
}

TEST_F(ChoiceListTest, AChainThatLoopsStopsAtFourThousandNinetySixItems) {
    chain(3, 0);
    f.put32(item(2) + 1500, item(0));
    flags(0, 1, 1, 0, 0, 0);
    const test_support::GuestWrites w = window(0, 96);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    draw();
    EXPECT_EQ(resets.size(), 2u * 4096);
    EXPECT_TRUE(diff.wrote(w)) << "the window, and no link of the chain";
}

}  // namespace
}  // namespace velora::test::choice_list_tests
