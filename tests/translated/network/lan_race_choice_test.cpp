// The race choice screen through the fixture, over the network set and
// over the bulk set (each case the same bytes, answers and outside calls in
// both): the course rule over the screen's copy of the settings, the four
// rows' lists (class form, the car fallbacks, the unlocked entries), the
// labels, the commit with indexes outside their lists, the course half
// flag, the arrows, and the screen's init, control (both entries), display
// (both entries) and suspend.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/frontend_text_widget.h"
#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kScreen = kScreensRecords, kVtable = kScreensRecords + 0x8000;
constexpr std::uint32_t kWindowVtable = kScreensRecords + 0x8100, kTextVtable = kScreensRecords + 0x8200;
constexpr std::uint32_t kTexts = kScreensRecords + 0x10000, kOwner = 0x0B01A000;
constexpr std::uint32_t kWindowControl = 0x400400, kWindowDisplay = 0x400404, kWindowSuspend = 0x400408;
constexpr std::uint32_t kTextInit = 0x40040C;
constexpr std::uint32_t kListA = kScreen + 0x34, kListB = kScreen + 0xB0, kListC = kScreen + 0x12C;
constexpr std::uint32_t kCopy = kScreen + 0x16C4, kCar = kScreen + 0x297C, kMenu = kScreen + 0x1A8;

class LanRaceChoiceTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanRaceChoiceTest() : NetScreensTest(GetParam()) {}
    std::uint32_t action = 12;
    double top = 100.0;
    // Per label: the text it was set to and its place; every arrow drawn.
    std::map<std::uint32_t, std::tuple<std::string, std::uint32_t, std::uint32_t>> labels;
    std::vector<std::vector<std::uint32_t>> arrows;
    std::vector<std::string> order;
    std::map<std::uint32_t, std::uint8_t> allowed_car;  // by car number, non-class form

    static std::uint32_t widget(std::uint32_t row) { return kScreen + 0x16EC + 24 * row; }
    static std::uint32_t label(std::uint32_t row) { return kScreen + 0x1494 + 140 * row; }
    static std::uint32_t text(std::uint32_t id) { return kTexts + 0x10 * id; }
    static std::uint32_t row_text(std::uint32_t r) { return kScreen + 0x174C + 1164 * r; }
    std::string str(std::uint32_t a) const {
        std::string s;
        for (std::uint8_t b; (b = f.u8(a)) != 0 && s.size() < 64; ++a) s.push_back(static_cast<char>(b));
        return s;
    }
    std::vector<std::uint32_t> list(std::uint32_t at) const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t i = 0; i < f.u32(at + 120) && i < 30; ++i) v.push_back(f.u32(at + 4 * i));
        return v;
    }
    std::int32_t index(std::uint32_t row) const {
        return static_cast<std::int32_t>(f.u32(widget(row) + 8) - f.u32(widget(row)));
    }
    void set_index(std::uint32_t row, std::int32_t i) { f.put32(widget(row) + 8, f.u32(widget(row)) + static_cast<std::uint32_t>(i)); }
    std::string label_text(std::uint32_t row) { return std::get<0>(labels[label(row)]); }

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x65A700, 0x100);
        f.block(0x655B00, 0x100);
        f.block(0x830300, 0x100);
        f.block(0x84B300, 0x100);
        f.block(0x7C23E0, 0x100);
        f.block(0x68A600, 0x100);
        f.block(0x632E00, 0x100);
        f.block(0x689F00, 0x100);
        f.block(0x5C9200, 0x100);
        f.block(0x5B3900, 0x100);
        f.block(0x5E3100, 0x100);
        f.block(0x68F300, 0x100);
        f.block(0x5C9A00, 0x200);
        for (std::uint32_t n = 0; n < 28; ++n) {
            f.put32(0x5C9AB0 + 4 * n, 100 + n);  // unlock bit of entry n
            f.put8(0x68F370 + 4 * n, static_cast<std::uint8_t>(0xA0 + n));
        }
        for (std::uint32_t c = 0; c < 30; ++c) f.put32(0x5E3104 + 4 * c, c < 15 ? 14 : 15 + c % 4);
        for (std::uint32_t c = 0; c < 30; ++c) f.put8(0x632E8C + c, static_cast<std::uint8_t>(c));
        f.image32(0x6A1E7C, {200, 120});
        f.image32(0x6A1E84, {bits(50.0f), bits(60.0f), bits(400.0f), bits(300.0f), bits(80.5f)});
        f.image32(0x628074, {bits(20.0f)});
        f.image32(0x628138, {bits(30.25f)});
        f.image32(0x5CECF8, {bits(50.5f), bits(90.75f), bits(70.5f)});
        f.image32(0x5C1C70, {bits(0.5f), bits(0.75f)});
        f.image(0x6255D5, {0});
        f.image32(kVtable, {0, 0, 0, 0, 0, 0x48F5F0});
        f.image32(kWindowVtable, {0, 0, kWindowControl, kWindowDisplay, kWindowSuspend});
        f.image32(kTextVtable, {0, kTextInit});
        const auto noting = [this](const char* what, std::uint32_t answer = 0) {
            return [this, what, answer](TranslatedFixture&, const PcRaceCall&) { return order.push_back(what), answer; };
        };
        f.stand_in(kWindowControl, 0, noting("window control"));
        f.stand_in(kWindowDisplay, 0, noting("window display"));
        f.stand_in(kWindowSuspend, 0, noting("window suspend"));
        f.stand_in(kTextInit, 0, noting("text init"));
        f.stand_in(0x48F5F0, 4, [this](TranslatedFixture&, const PcRaceCall&) { return order.push_back("action"), action; });
        f.stand_in(0x465EB0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const std::string s = "T" + std::to_string(c.args[0]);
            for (std::size_t i = 0; i <= s.size(); ++i) x.put8(text(c.args[0]) + static_cast<std::uint32_t>(i), i < s.size() ? s[i] : 0);
            return text(c.args[0]);
        });
        f.stand_in(0x4EDAF0, 20, [this](TranslatedFixture&, const PcRaceCall& c) {
            labels[c.ecx] = {str(c.args[0]), c.args[1], c.args[2]};
            EXPECT_EQ(c.args[3], 120u);
            EXPECT_EQ(c.args[4], 0xFF3F474Au);
            return 0u;
        });
        f.stand_in(0x48CAE0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, top);
            return 0u;
        });
        f.stand_in(0x48CAD0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 55.0);
            return 0u;
        });
        f.stand_in(0x42D280, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            arrows.push_back(std::vector<std::uint32_t>(c.args, c.args + 6));
            return 0u;
        });
        // The frontend flag bytes behind their accessors.
        for (const auto& [get, set, byte] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
                 {0x48B140, 0x48B130, 0x655B59}, {0x48B160, 0x48B150, 0x655B5A}, {0x48B180, 0x48B170, 0x830374},
                 {0x48B1E0, 0x48B1D0, 0x830364}, {0, 0x48B190, 0x83036D}}) {
            const std::uint32_t b = byte;
            if (get != 0) f.stand_in(get, 0, [b](TranslatedFixture& x, const PcRaceCall&) { return 0xFFFFFF00u | x.u8(b); });
            f.stand_in(set, 4, [b](TranslatedFixture& x, const PcRaceCall& c) { return x.put8(b, static_cast<std::uint8_t>(c.args[0])), c.args[0]; });
        }
        f.stand_in(0x4C8FC0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_LT(c.args[1], 8u);
            return static_cast<std::uint32_t>(allowed_car[c.args[1] + 1]);
        });
        f.stand_in(0x46BD20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return static_cast<std::uint32_t>(x.u8(0x5B39F4 + static_cast<std::uint32_t>(static_cast<std::int8_t>(c.args[0]))));
        });
        f.stand_in(0x4249F0, 0, noting("sound"));
        // The window, menu and text set-up the tests do not look into.
        for (const auto& [a, pops] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                 {0x48F930, 0}, {0x48D0C0, 36}, {0x4ECFB0, 20}, {0x4ED8A0, 8}, {0x4ED880, 4},
                 {0x4ED8C0, 4}, {0x4ED160, 8}, {0x48E530, 8}})
            f.stand_in(a, pops, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        // The row texts' style: the block as the game's constructor leaves
        // it, and the print of its text as the text widget's own.
        f.stand_in(0x48D570, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            platform::frontend_text_format_construct_48d570(x.memory.bytes(c.ecx, 1080));
            return c.ecx;
        });
        f.stand_in(0x48EE80, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_TRUE(platform::frontend_text_print_48ee80(x.memory, x.memory.bytes(c.args[0], 1164), c.args[1]));
            return order.push_back("text print"), 0u;
        });
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 363u; });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
        f.stand_in(0x4EDB90, 0, noting("label draw"));
        f.stand_in(0x4ED3E0, 0, noting("menu draw"));
        f.stand_in(0x4ED250, 0, noting("menu previous"));
        f.stand_in(0x4ED2A0, 0, noting("menu next"));
        f.stand_in(0x4EDA60, 0, noting("menu clear"));
        f.stand_in(0x441130, 0, noting("latch"));
        f.stand_in(0x440F70, 12, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(std::vector<std::uint32_t>(c.args, c.args + 3), (std::vector<std::uint32_t>{1, 30, 7}));
            return order.push_back("transition"), 0u;
        });
        f.put32(kScreen, kVtable);
        f.put32(kScreen + 0x1E4, kWindowVtable);
        for (std::uint32_t r = 0; r < 4; ++r) f.put32(kScreen + 0x174C + 1164 * r, kTextVtable);
    }
    // The copy's selector, class form byte and availability bits.
    void copy(std::uint8_t selector, std::uint8_t class_form, std::uint32_t bits_word) {
        f.put8(kCopy + 7, selector);
        f.put8(kCopy + 8, class_form);
        f.put32(kCopy + 16, bits_word);
    }
    // Class c's car list: cars in 12-byte records, ended by a zero word.
    void car_class(std::uint8_t index_class, const std::vector<std::uint32_t>& cars) {
        for (std::uint32_t i = 0; i < 10; ++i) f.put8(0x689FA8 + i, index_class);
        f.put32(0x5C9204 + 4 * index_class, 0x0B01C000);
        for (std::uint32_t i = 0; i < cars.size(); ++i) f.put32(0x0B01C000 + 12 * i, 1), f.put32(0x0B01C000 + 12 * i + 8, cars[i]);
    }
};

INSTANTIATE_TEST_SUITE_P(Sets, LanRaceChoiceTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

// Course c under selector, class form and bits: whether it may be chosen.
TEST_P(LanRaceChoiceTest, TheCourseRuleOverTheCopy) {
    for (const auto& [selector, bits_word, c, want] : std::vector<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t, std::uint8_t>>{
             {0, 0, 1, 1}, {0, 0, 4, 1}, {0, 0, 0, 0}, {0, 1u << 4, 0, 1}, {0, 1u << 21, 29, 1}, {0, ~0u, 30, 0},
             {0, ~0u, 0xFFFFFFFF, 0}, {1, ~0u, 3, 1}, {1, ~0u, 20, 0}, {2, ~0u, 3, 0}, {2, ~0u, 16, 1},
             {2, ~0u, 15, 0}, {3, ~0u, 17, 0}, {3, ~0u, 18, 1}, {4, ~0u, 14, 0}, {4, ~0u, 15, 1}, {4, 0, 1, 0}, {9, 1u << 8, 2, 1}}) {
        copy(selector, 0, bits_word);
        // Courses 15 to 29 are of groups 15 + c % 4: 16 and 20 of 15, 17 and 21 of 16, ...
        const auto rule = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4EBF90, kScreen, {c});
        EXPECT_EQ(r.eax & 0xFF, want) << int(selector) << " " << c;
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(rule.wrote(test_support::GuestWrites())) << int(selector) << " " << c << ": a question only";
    }
}

TEST_P(LanRaceChoiceTest, RowZeroOffersCoursesOneAndFourWithoutBits) {
    copy(0, 0, 0);
    f.put8(0x655B59, 4);
    f.put8(kCar, 3);
    allowed_car = {{2, 1}, {3, 1}, {7, 1}};
    for (std::uint32_t i = 0; i < 124; i += 4) f.put32(kListA + i, 0xA5A5A5A5), f.put32(kListB + i, 0xA5A5A5A5);
    for (const std::uint32_t row : {0u, 2u})
        for (std::uint32_t i = 0; i < 24; i += 4) f.put32(widget(row) + i, 0xA5A5A5A5);
    const auto rows = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4ECB90, kScreen, {});
    // The two lists and their counts, the slots past them left; each row's
    // option widget over its list at the stored pick; the car kept (allowed).
    test_support::GuestWrites w;
    w.u32(kListA, 1).u32(kListA + 4, 4).u32(kListA + 120, 2);
    w.u32(kListB, 2).u32(kListB + 4, 3).u32(kListB + 8, 7).u32(kListB + 120, 3);
    for (const auto& [row, last, at] : {std::tuple{0u, 1u, 1u}, std::tuple{2u, 2u, 1u}})
        w.u32(widget(row), 0).u32(widget(row) + 4, last).u32(widget(row) + 8, at).u32(widget(row) + 12, last)
            .u8(widget(row) + 16, 0).u32(widget(row) + 20, 7);
    EXPECT_TRUE(rows.wrote(w));
    EXPECT_EQ(r.eax & 0xFF, 3u);
    for (std::uint32_t row = 0; row < 4; ++row) f.run(0x4EC2D0, kScreen, {row});
    EXPECT_EQ(label_text(0), "T425");
    EXPECT_EQ(label_text(2), "T460");
    // Label heights: content top plus the row's offset, truncated.
    EXPECT_EQ(std::get<2>(labels[label(0)]), 130u);
    EXPECT_EQ(std::get<2>(labels[label(1)]), 150u);
    EXPECT_EQ(std::get<2>(labels[label(2)]), 170u);
    EXPECT_EQ(std::get<2>(labels[label(3)]), 190u);
    EXPECT_EQ(std::get<1>(labels[label(3)]), 80u);
    labels.clear();
    f.run(0x4EC2D0, kScreen, {4});
    EXPECT_TRUE(labels.empty());
}

// Course not in the list: entry 0; car not in the list: entry 0, or in
// class form the class's car when the list holds it.
TEST_P(LanRaceChoiceTest, TheRowsFallBackToEntryZeroOrTheClassCar) {
    for (const auto& [class_form, course, car, class_car, want_course, want_car] :
         std::vector<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::int32_t, std::uint32_t>>{
             {0, 9, 3, 0, 0, 2},   // course 9 not allowed, car 3 not allowed: entry 0 of each
             {1, 3, 8, 5, 3, 5},   // class form: 0..9, car 8 not in the class, its car 5 is
             {1, 3, 8, 6, 3, 2},   // the class's car 6 not in the list either: entry 0
             {1, 3, 2, 5, 3, 2}}) {
        copy(0, class_form, 0);
        f.put8(0x655B59, course);
        f.put8(kCar, car);
        allowed_car = {{2, 1}, {5, 1}};
        car_class(1, {2, 5, 7});
        f.put8(0x5B39F4 + 3, class_car);
        f.run(0x4ECB90, kScreen, {});
        EXPECT_EQ(index(0), want_course);
        if (class_form) {
            EXPECT_EQ(list(kListA).size(), 10u);
            EXPECT_EQ(list(kListB), (std::vector<std::uint32_t>{2, 5, 7}));
        }
        EXPECT_EQ(f.u8(kCar), want_car) << int(class_form) << " " << int(car);
    }
}

// The course row's edges: a selector leaving no course (4 with no bits)
// spans the widget to -1 at index 0 and reads the car row's course from
// entry 0 of the list's storage, inside the screen; a selector of 5 and
// above takes the bits alone; a stored course outside the list or 255
// stands for entry 0; class form offers 0 to 9 whatever the bits.
TEST_P(LanRaceChoiceTest, TheCourseRowsEdges) {
    struct Case {
        std::uint8_t selector, class_form;
        std::uint32_t bits_word;
        std::uint8_t stored;
        std::vector<std::uint32_t> courses;
        std::int32_t at;
    };
    const std::vector<Case> cases = {
        {4, 0, 0, 1, {}, 0},                           // none: the list is empty
        {4, 0, ~0u, 20, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}, 5},
        {5, 0, 1u << 4, 0, {0, 1, 4}, 0},              // the bits alone, courses 1 and 4 always
        {200, 0, 0, 4, {1, 4}, 1},
        {0, 0, 0, 9, {1, 4}, 0},                       // a stored course outside the list
        {0, 0, 0, 0xFF, {1, 4}, 0},                    // 255
        {1, 1, 0, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 7},  // class form: 0 to 9
        {1, 1, 0, 12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
    };
    for (const Case& c : cases) {
        copy(c.selector, c.class_form, c.bits_word);
        f.put8(0x655B59, c.stored);
        f.put32(kListA, 3);  // what an empty list's storage still holds
        allowed_car = {{1, 1}, {2, 1}};
        car_class(1, {1, 2});
        f.calls.clear();
        f.run(0x4ECB90, kScreen, {});
        const auto label = ::testing::Message() << "selector " << int(c.selector) << " stored " << int(c.stored);
        EXPECT_EQ(list(kListA), c.courses) << label;
        EXPECT_EQ(index(0), c.at) << label;
        EXPECT_EQ(f.u32(widget(0) + 4) - f.u32(widget(0)), static_cast<std::uint32_t>(c.courses.size()) - 1) << label;
        // The car row asks for the course its index names: entry 0 of the
        // storage when the list is empty.
        const std::uint32_t course = c.courses.empty() ? 3 : c.courses[static_cast<std::size_t>(c.at)];
        if (c.class_form == 0) {
            ASSERT_FALSE(f.calls_to(0x4C8FC0).empty()) << label;
            EXPECT_EQ(f.calls_to(0x4C8FC0)[0].args[0], course) << label;
        }
        EXPECT_EQ(list(kListB), (std::vector<std::uint32_t>{1, 2})) << label;
    }
}

// Accept over empty lists stores entry 0 of each list's storage; right on
// the last course stays there and still rebuilds the car row and its label;
// back leaves the frontend bytes as they were.
TEST_P(LanRaceChoiceTest, AcceptOverEmptyListsRightOnTheLastCourseAndBack) {
    copy(4, 0, 0);
    f.put8(0x655B59, 2), f.put8(0x655B5A, 2), f.put8(0x830374, 0), f.put8(0x830364, 3);
    f.put32(kListA, 21);
    allowed_car = {};
    f.run(0x4ECB90, kScreen, {});
    f.put32(kListB, 6);
    f.put32(kListC + 120, 0), f.put32(kListC, 5);
    f.run(0x445FE0, widget(1), {452, 453, 0, 7});
    f.run(0x445FE0, widget(3), {0, 0xFFFFFFFF, 0, 7});
    ASSERT_TRUE(list(kListA).empty());
    ASSERT_TRUE(list(kListB).empty());
    action = 1;
    const auto back = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4ECB00, kScreen, {}).eax, 2u);
    EXPECT_TRUE(back.wrote(test_support::GuestWrites())) << "back stores nothing";
    action = 0;
    EXPECT_EQ(f.run(0x4ECB00, kScreen, {}).eax, 2u);
    EXPECT_EQ(f.u8(0x655B59), 21u);
    EXPECT_EQ(f.u8(0x655B5A), 6u);
    EXPECT_EQ(f.u8(0x830374), 0u);
    EXPECT_EQ(f.u8(0x830364), 0xA0u + 5);
    // The stored entry byte is the table's, not the entry's number: opened
    // again the entry row finds it only where the two agree.
    f.put32(kListC + 120, 0);
    f.run(0x4EC5B0, kScreen, {});
    EXPECT_EQ(index(3), 0);
    f.put8(0x68F370 + 4 * 5, 5);
    f.put8(0x830364, f.u8(0x68F370 + 4 * 5));
    f.put32(kListC + 120, 0);
    f.run(0x4EC5B0, kScreen, {});
    EXPECT_EQ(index(3), 5);
    // Class form: right on course 9 stays there and rebuilds the cars.
    copy(0, 1, 0);
    f.put8(0x655B59, 9);
    car_class(1, {1, 2});
    f.run(0x4ECB90, kScreen, {});
    ASSERT_EQ(index(0), 9);
    f.put32(kMenu, 0);
    f.put32(kListB + 120, 0);
    labels.clear();
    action = 5;
    EXPECT_EQ(f.run(0x4ECD20, kScreen, {}).eax, 0u);
    EXPECT_EQ(index(0), 9);
    EXPECT_EQ(list(kListB), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(labels.count(label(0)), 1u);
    EXPECT_EQ(labels.count(label(2)), 1u);
}

TEST_P(LanRaceChoiceTest, RowThreeOffersTheFirstSevenAndTheUnlocked) {
    f.put8(0x7C23E0 + 40 + 100 / 8 + 1, 1u << ((107 % 8)));  // bit 107: entry 7
    f.put8(0x7C23E0 + 40 + 127 / 8, 1u << (127 % 8));          // bit 127: entry 27
    for (const auto& [stored, want] : std::vector<std::pair<std::uint8_t, std::int32_t>>{{27, 8}, {9, 0}, {0xFF, 0}, {3, 3}}) {
        f.put8(0x830364, stored);
        // The list and its option widget filled, so that each store shows.
        for (std::uint32_t i = 0; i < 124; i += 4) f.put32(kListC + i, 0xA5A5A5A5);
        for (std::uint32_t i = 0; i < 24; i += 4) f.put32(widget(3) + i, 0xA5A5A5A5);
        const auto built = test_support::GuestDiff::writable(f.memory);
        f.run(0x4EC5B0, kScreen, {});
        // The nine entries and their count, the slots past them left; the
        // option widget over 0 to 8 at the entry found, unwrapped, layer 7.
        test_support::GuestWrites w;
        const std::uint32_t entries[] = {0, 1, 2, 3, 4, 5, 6, 7, 27};
        for (std::uint32_t i = 0; i < 9; ++i) w.u32(kListC + 4 * i, entries[i]);
        w.u32(kListC + 120, 9);
        w.u32(widget(3), 0).u32(widget(3) + 4, 8).u32(widget(3) + 8, static_cast<std::uint32_t>(want));
        w.u32(widget(3) + 12, 8).u8(widget(3) + 16, 0).u32(widget(3) + 20, 7);
        EXPECT_TRUE(built.wrote(w)) << int(stored);
    }
}

// Indexes outside the lists store entry 0; the half flag by the fixed group
// word or the course number.
TEST_P(LanRaceChoiceTest, TheCommitStoresEntryZeroForIndexesOutsideTheLists) {
    for (const auto& [fixed, group, course_index, want_course, half] :
         std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t, std::uint8_t, std::uint8_t>>{
             {0, 0, 1, 15, 1}, {0, 1, 0, 14, 0}, {1, 1, 0, 14, 1}, {1, 0, 1, 15, 0}, {0, 0, 5, 14, 0}, {0, 0, -1, 14, 0}}) {
        f.put32(kListA + 0, 14), f.put32(kListA + 4, 15), f.put32(kListA + 120, 2);
        f.put32(kListB + 0, 6), f.put32(kListB + 120, 1);
        f.put32(kListC + 0, 2), f.put32(kListC + 4, 20), f.put32(kListC + 120, 2);
        for (std::uint32_t r = 0; r < 4; ++r) f.put32(widget(r), r == 1 ? 452 : 0);
        set_index(0, course_index);
        set_index(1, 1);
        set_index(2, 3);
        set_index(3, 1);
        f.put32(0x84B390, fixed), f.put32(0x84B394, group);
        // The five bytes and their neighbours filled, so that each store shows.
        for (const std::uint32_t b : {0x655B58u, 0x655B59u, 0x655B5Au, 0x655B5Bu, 0x830363u, 0x830364u, 0x830365u,
                                      0x83036Cu, 0x83036Du, 0x83036Eu, 0x830373u, 0x830374u, 0x830375u})
            f.put8(b, 0xCC);
        const auto commit = test_support::GuestDiff::writable(f.memory);
        f.run(0x4ECA10, kScreen, {});
        EXPECT_TRUE(commit.wrote(test_support::GuestWrites()
                                     .u8(0x655B59, want_course)
                                     .u8(0x83036D, half)
                                     .u8(0x655B5A, 6)
                                     .u8(0x830374, 1)
                                     .u8(0x830364, 0xA0 + 20)))
            << fixed << " " << group << " " << course_index;
    }
}

TEST_P(LanRaceChoiceTest, TheArrowsOfARow) {
    for (const auto& [count, v, left, right] : std::vector<std::tuple<std::uint32_t, std::int32_t, bool, bool>>{
             {1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true}, {3, 2, true, false}, {0, 0, false, false},
             {3, -1, false, true}}) {
        arrows.clear();
        f.put32(kListA + 120, count);
        const auto drawn = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4EC220, kListA, {static_cast<std::uint32_t>(v), 100, 200, 50, bits(7.0f)});
        EXPECT_EQ(r.removed, 20u);
        EXPECT_TRUE(drawn.wrote(test_support::GuestWrites())) << count << " " << v;
        std::vector<std::vector<std::uint32_t>> want;
        if (left) want.push_back({0x3004A, 88, 203, 0, bits(7.0f), 0xFFFFFFFF});
        if (right) want.push_back({0x3004A, 138, 203, 1, bits(7.0f), 0xFFFFFFFF});
        EXPECT_EQ(arrows, want) << count << " " << v;
    }
}

// Init: the copy, the rows, a row 1 byte other than 0 or 1 left at 452, the
// token and the transition, then the four labels.
TEST_P(LanRaceChoiceTest, InitOpensTheScreenFromTheRecordCopy) {
    for (const std::uint8_t onoff : {0, 1, 0xFF, 2}) {
        labels.clear();
        order.clear();
        for (std::uint32_t i = 0; i < 40; ++i) f.put8(0x65A7A4 + i, static_cast<std::uint8_t>(i));
        f.put8(0x65A7A4 + 7, 0), f.put8(0x65A7A4 + 8, 0), f.put32(0x65A7A4 + 16, 0);
        f.put8(0x655B59, 1), f.put8(0x655B5A, 7), f.put8(0x830374, onoff), f.put8(0x830364, 4);
        allowed_car = {{7, 1}};
        for (std::uint32_t t = 0; t < 4; ++t) {
            f.write(row_text(t) + 0x4E, {'o', 'l', 'd', 0});
            f.put32(row_text(t) + 0x458, 3);
            f.put8(row_text(t) + 0x4D, 0);
        }
        const auto r = f.run(0x4ECF90, kScreen, {});
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(f.read(kCopy, 40), f.read(0x65A7A4, 40));
        EXPECT_EQ(f.u8(kCar), 7u);
        EXPECT_EQ(label_text(0), "T422");
        EXPECT_EQ(label_text(1), onoff == 1 ? "T453" : "T452") << int(onoff);
        EXPECT_EQ(label_text(2), "T464");
        EXPECT_EQ(label_text(3), "T471");
        EXPECT_EQ(f.u32(0x68A670), 5u);
        EXPECT_EQ(std::count(order.begin(), order.end(), "text init"), 4);
        // Each row text reset, then styled from the one block: its empty
        // text printed, the block's words over the constructor's defaults,
        // its position the block's (the placing is a stand-in).
        std::vector<std::string> texts_order;
        for (const std::string& o : order)
            if (o == "text init" || o == "text print") texts_order.push_back(o);
        EXPECT_EQ(texts_order, (std::vector<std::string>{"text init", "text print", "text init", "text print",
                                                         "text init", "text print", "text init", "text print"}));
        const auto prints = f.calls_to(0x48EE80);
        ASSERT_EQ(prints.size(), 4u);
        for (std::uint32_t t = 0; t < 4; ++t) {
            EXPECT_EQ(prints[t].args[0], row_text(t)) << t;
            EXPECT_EQ(prints[t].args[1], prints[0].args[1]) << t << ": one block";
            EXPECT_EQ(f.u8(row_text(t) + 0x4E), 0u) << t;
            EXPECT_EQ(f.u32(row_text(t) + 0x458), 0u) << t;
            EXPECT_EQ(f.u32(row_text(t) + 0x450), 9u) << t << ": font";
            EXPECT_EQ(f.u32(row_text(t) + 0x454), 7u) << t << ": mode";
            EXPECT_EQ(f.u32(row_text(t) + 0x474), 0xFF3F474Au) << t << ": colour";
            EXPECT_EQ(f.u32(row_text(t) + 0x480), 9u) << t << ": text flags";
            EXPECT_EQ(f.u32(row_text(t) + 0x34), bits(0.75f)) << t;
            EXPECT_EQ(f.u32(row_text(t) + 0x38), bits(0.5f)) << t;
            EXPECT_EQ(f.u32(row_text(t) + 0x45C), 1024u) << t;
            EXPECT_EQ(f.u32(row_text(t) + 0x468), 480u) << t;
            EXPECT_EQ(f.u32(row_text(t) + 0x46C), 640u) << t;
            EXPECT_EQ(f.u8(row_text(t) + 0x4D), 1u) << t << ": wrapped";
            EXPECT_EQ(f.u32(row_text(t) + 0x478), bits(1.0f)) << t;
            EXPECT_EQ(f.u8(row_text(t) + 0x470), 1u) << t;
        }
        EXPECT_EQ(std::count(order.begin(), order.end(), "transition"), 1);
        ASSERT_EQ(f.calls_to(0x4ED160).size(), 4u);
        EXPECT_EQ(str(f.calls_to(0x4ED160)[3].args[0]), "T466");
        const auto open = f.calls_to(0x48D0C0).back();
        EXPECT_EQ(open.args[7], 5u);
        EXPECT_EQ(real(open.args[3]), 50.0f);
        f.calls.clear();
    }
}

// Control through both entries: the window first, then the action.
TEST_P(LanRaceChoiceTest, TheControlByAction) {
    for (const std::uint32_t entry : {0x4ECB00u, 0x4ECD20u}) {
        copy(0, 0, ~0u);
        f.put8(0x655B59, 0), f.put8(0x655B5A, 0), f.put8(0x830374, 0), f.put8(0x830364, 0);
        allowed_car = {{1, 1}, {2, 1}};
        f.run(0x4ECB90, kScreen, {});
        f.put32(kListC + 0, 0), f.put32(kListC + 120, 1);
        for (const std::uint32_t row : {1u, 3u}) f.run(0x445FE0, widget(row), {row == 1 ? 452u : 0u, row == 1 ? 453u : 0u, 0, 7});
        f.put32(kMenu, 0);
        // Back and the other actions store nothing.
        for (const std::uint32_t a : {1u, 2u, 4u, 6u, 12u}) {
            order.clear();
            action = a;
            const auto stays = test_support::GuestDiff::writable(f.memory);
            EXPECT_EQ(f.run(entry, kScreen, {}).eax, a == 1 ? 2u : 0u);
            EXPECT_TRUE(stays.wrote(test_support::GuestWrites())) << a;
            EXPECT_EQ(order[0], "window control");
            EXPECT_EQ(order[1], "action");
            if (a == 2) { EXPECT_EQ(order[2], "menu previous"); }
            if (a == 4) { EXPECT_EQ(order[2], "menu next"); }
            EXPECT_EQ(f.u8(0x655B5A), 0u);
        }
        // Left at the first course still rebuilds row 2 and the labels of rows 2 and 0.
        labels.clear();
        action = 3;
        EXPECT_EQ(f.run(entry, kScreen, {}).eax, 0u);
        EXPECT_EQ(index(0), 0);
        EXPECT_EQ(labels.count(label(0)), 1u);
        EXPECT_EQ(labels.count(label(2)), 1u);
        EXPECT_EQ(labels.count(label(1)), 0u);
        // Right moves the course on and keeps the car when it is allowed.
        f.put8(kCar, 2);
        action = 5;
        f.run(entry, kScreen, {});
        EXPECT_EQ(index(0), 1);
        EXPECT_EQ(f.u8(kCar), 2u);
        // Row 1 right rebuilds only its own label.
        labels.clear();
        f.put32(kMenu, 1);
        f.run(entry, kScreen, {});
        EXPECT_EQ(label_text(1), "T453");
        EXPECT_EQ(labels.size(), 1u);
        // Accept stores all five bytes and ends.
        action = 0;
        EXPECT_EQ(f.run(entry, kScreen, {}).eax, 2u);
        EXPECT_EQ(f.u8(0x655B59), list(kListA)[1]);
        EXPECT_EQ(f.u8(0x655B5A), 2u);
        EXPECT_EQ(f.u8(0x830374), 1u);
        EXPECT_EQ(f.u8(0x830364), 0xA0u);
    }
}

// Display through both entries: row 0's arrows from a clamped index, rows 2
// and 3 from the raw ones; each label at layer 7 and drawn.
TEST_P(LanRaceChoiceTest, TheDisplayDrawsArrowsAndLabels) {
    for (const std::uint32_t entry : {0x4EC650u, 0x4ECAF0u}) {
        f.put32(kListA + 120, 3);
        f.put32(kListB + 120, 0);  // no car: no car arrow
        f.put32(kListC + 120, 2);
        for (std::uint32_t r = 0; r < 4; ++r) f.put32(widget(r), 0), f.put32(widget(r) + 4, 1), f.put32(widget(r) + 20, bits(7.0f));
        set_index(0, 7);   // clamped to 0: right arrow only
        set_index(1, 1);   // the row 1 widget's own arrows: left only
        set_index(2, -1);  // raw, count 0: nothing
        set_index(3, 5);   // raw: left only
        arrows.clear();
        order.clear();
        for (std::uint32_t r = 0; r < 4; ++r) f.put32(label(r), 0x5A5A5A5A);
        const auto shown = test_support::GuestDiff::writable(f.memory);
        f.run(entry, kScreen, {});
        // Each label's layer word, and nothing else.
        test_support::GuestWrites layers;
        for (std::uint32_t r = 0; r < 4; ++r) layers.u32(label(r), 7);
        EXPECT_TRUE(shown.wrote(layers)) << std::hex << entry;
        ASSERT_EQ(arrows.size(), 3u);
        EXPECT_EQ(arrows[0][3], 1u);
        EXPECT_EQ(arrows[0][2], 130u + 3);
        EXPECT_EQ(arrows[1][3], 0u);
        EXPECT_EQ(arrows[1][2], 150u + 3);
        EXPECT_EQ(arrows[2][3], 0u);
        EXPECT_EQ(arrows[2][2], 190u + 3);
        EXPECT_EQ(arrows[2][1], 80u - 12);
        EXPECT_EQ(std::count(order.begin(), order.end(), "label draw"), 4);
        EXPECT_EQ(order[0], "menu draw");
        EXPECT_EQ(order[1], "window display");
    }
}

TEST_P(LanRaceChoiceTest, SuspendEmptiesTheMenuAndWritesTheLeavingToken) {
    f.put32(kMenu, 2);  // a selection, which leaving keeps
    const auto left = test_support::GuestDiff::writable(f.memory);
    f.run(0x4EC290, kScreen, {});
    EXPECT_EQ(order, (std::vector<std::string>{"menu clear", "window suspend", "latch"}));
    EXPECT_TRUE(left.wrote(test_support::GuestWrites().u32(0x68A670, 7)));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
