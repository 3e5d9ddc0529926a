// The request manager's frame services: the player-car marker, the run
// total and the incident step, the event icon and its change markers, the
// HUD timers and the resource ticks, the sequence count-down and the closing
// sequence; and a whole frame through them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>

#include "request_frame_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rf;
using rm::kManager;

constexpr std::uint32_t kMarker = 0x4FAEB0, kTotalF = 0x4FF5A0, kIncident = 0x4FB390, kIcon = 0x4FD1D0,
                        kChangeMarker = 0x4FD060, kNextBanner = 0x4FE3C0, kCountDown = 0x4FDF60,
                        kClosingTimeout = 0x4FE310, kTicks = 0x4FC7B0, kPresentCount = 0x4FD6E0,
                        kClosingBannerSetUp = 0x4FE290, kClosingStep = 0x4FEA00;
constexpr std::uint32_t kBuilt[] = {kMarker,     kTotalF,         kIncident,     kIcon,
                                    kNextBanner, kCountDown,      kClosingTimeout, kTicks,
                                    kClosingStep};
// Services outside the set.
constexpr std::uint32_t kRow = 0x48B140, kPushLoad = 0x409F90, kTransform = 0x40A7D0, kLoad = 0x40A170,
                        kProject = 0x449940, kPop = 0x40A010, kConfigure = 0x465860, kCommit = 0x465970,
                        kTick = 0x4659F0, kMotion = 0x4653C0, kVoice = 0x45BD30, kFlag = 0x43F860,
                        kNextMode = 0x43F8C0, kSound = 0x424940, kReset = 0x465250;
// Game words and image data.
constexpr std::uint32_t kViewWord = 0x79F574, kView = 0x00940000, kRates = 0x00950000;
constexpr std::uint32_t kPenaltyMarkers = 0x850B94, kBannerX = 0x850B90, kChosenTable = 0x850B98;
// Manager words.
constexpr std::uint32_t kMarkerX = 0x7684, kMarkerY = 0x7688, kIconRes = 0x74E8, kPenaltyRefresh = 0x758C,
                        kMeasureRefresh = 0x7590, kShownMeasure = 0x7594, kShownPenalty = 0x7598,
                        kEndStateLast = 0x7608, kCardTimer = 0x760C, kPresentTimer = 0x7614, kSpinIndex = 0x7618,
                        kSpinSteps = 0x761C, kSpinTimer = 0x7620, kTotalTimer = 0x7624, kTotalActive = 0x7628,
                        kHudVariant = 0x74, kMeanGrade = 0x5808, kEndState = 0x7604;

std::uint32_t hud(std::uint32_t j) { return kManager + 0x5828 + 160 * j; }
std::uint32_t ui(std::uint32_t j) { return kManager + 0x6188 + 160 * j; }
constexpr std::uint32_t kIconAt = kManager + kIconRes;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

class FrameServicesTest : public RequestFrameTest {
protected:
    std::vector<float> projected;  // what the projection writes: x, y, z factors
    void SetUp() override {
        RequestFrameTest::SetUp();
        for (const std::uint32_t a : kBuilt) f.drop_stand_in(a);
        f.block(0x79F500, 0x100);
        f.block(kView, 0x400);
        f.block(kRates, 0x100);
        f.block(0x850B00, 0x100);
        f.put32(kViewWord, kView);
        for (const std::uint32_t a : {kPushLoad, kTransform, kLoad, kPop, kCommit, kTick, kVoice, kNextMode})
            f.stand_in(a, 0);
        f.stand_in(kConfigure, 44);
        f.stand_in(kMotion, 16);
        f.stand_in(kRow, 0, [this](TranslatedFixture&, const PcRaceCall&) { return row; });
        f.stand_in(kFlag, 0, [this](TranslatedFixture&, const PcRaceCall&) { return flag; });
        // The transform moves the point by (1, 2, 3); the projection scales
        // x and y by the scales it is given.
        f.stand_in(kTransform, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i)
                fx.memory.putf(c.args[0] + 4 * i, fx.memory.f32(c.args[1] + 4 * i) + static_cast<float>(i + 1));
            return c.args[0];
        });
        f.stand_in(kProject, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const float sx = std::bit_cast<float>(c.args[0]), sy = std::bit_cast<float>(c.args[1]);
            fx.memory.putf(c.args[3], fx.memory.f32(c.args[2]) * sx);
            fx.memory.putf(c.args[3] + 4, fx.memory.f32(c.args[2] + 4) * sy);
            platform::pc_answer_st0(c, 99.0);
            return 0u;
        });
        for (std::uint32_t j = 0; j < 15; ++j) f.put32(hud(j) + 8, kNone);
        for (std::uint32_t j = 0; j < 31; ++j) f.put32(ui(j) + 8, kNone);
        f.put32(kIconAt + 8, kNone);
        f.calls.clear();
    }
    std::uint32_t row = 0, flag = 0;
    void imagef(std::uint32_t a, float v) { f.image32(a, {f32(v)}); }
    float fieldf(std::uint32_t o) const { return f.memory.f32(kManager + o); }
    void set_fieldf(std::uint32_t o, float v) { f.memory.putf(kManager + o, v); }
    std::vector<std::uint32_t> words(const PcRaceCall& c, std::uint32_t n) const {
        return std::vector<std::uint32_t>(c.args, c.args + n);
    }
    // The configure words the call passed, with the resource it was made on.
    struct Configured {
        std::uint32_t resource;
        std::vector<std::uint32_t> words;
    };
    std::vector<Configured> configured() const {
        std::vector<Configured> out;
        for (const PcRaceCall& c : f.calls_to(kConfigure)) out.push_back({c.ecx, words(c, 11)});
        return out;
    }
};

// ---- Marker projection ------------------------------------------------------------

TEST_F(FrameServicesTest, MarkerProjectsWhileTheViewShowsTheCarElseTakesTheFixedPoint) {
    f.image32(0x5B020C, {f32(-40.0f), f32(300.0f)});  // y, then x
    // Marker rows: row 2 is (10, 20, 30).
    f.image32(0x5E0AC8, {0, 0, 0, 0, 0, 0, f32(10.0f), f32(20.0f), f32(30.0f)});
    row = 2;
    f.memory.putf(kView + 0xB0, 2.0f);
    f.memory.putf(kView + 0xB4, 4.0f);
    set_field(kPlayerCar, kCar);
    struct Case {
        std::int8_t view;
        bool projects;
    };
    for (const Case c : {Case{1, false}, Case{0, false}, Case{-1, false}, Case{2, true}, Case{127, true}}) {
        SCOPED_TRACE(int{c.view});
        f.put8(kView + 0x34A, static_cast<std::uint8_t>(c.view));
        f.calls.clear();
        set_fieldf(kMarkerX, 5.0f), set_fieldf(kMarkerY, 6.0f);  // so that each place shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kMarker, kManager, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u) << "the projection's own result is dropped";
        if (!c.projects) {
            EXPECT_TRUE(f.calls.empty());
            // The fixed point, and nothing else.
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(rm::field(kMarkerX), 300.0f).f32(rm::field(kMarkerY), -40.0f)));
            continue;
        }
        ASSERT_EQ(addresses(), (std::vector<std::uint32_t>{kRow, kPushLoad, kTransform, kLoad, kProject, kPop}))
            << "one push and one pop: the matrix stack's depth is unchanged";
        EXPECT_EQ(f.calls[1].args[0], kCar + 0xB0);
        const std::uint32_t v = f.calls[2].args[0];
        EXPECT_EQ(f.calls[2].args[1], v) << "transformed in place";
        EXPECT_EQ(f.calls[3].args[0], kView + 0x140);
        EXPECT_EQ(words(f.calls[4], 4), (std::vector<std::uint32_t>{f32(2.0f), f32(4.0f), v, v}));
        // (10, 20, 30) moved by (1, 2, 3), projected with scales 2 and 4 (the
        // point is the routine's own local), and nothing else.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(rm::field(kMarkerX), 22.0f).f32(rm::field(kMarkerY), -88.0f)));
    }
    // Without a car the marker keeps its place and nothing is called.
    set_field(kPlayerCar, 0);
    set_fieldf(kMarkerX, 5.0f);
    f.calls.clear();
    const auto kept = test_support::GuestDiff::writable(f.memory);
    f.run(kMarker, kManager, {});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
}

// ---- Run total and incident step ----------------------------------------------------

class IncidentTest : public FrameServicesTest {
protected:
    std::uint32_t record = 0;
    void SetUp() override {
        FrameServicesTest::SetUp();
        // Contact kinds 1 to 14: 0 hard, 1 car, 2 nothing; kind 5 a bad case.
        std::vector<std::uint8_t> cases(0x100, 0);
        const std::uint8_t table[14] = {0, 1, 2, 0, 9, 1, 2, 0, 0, 0, 0, 0, 0, 0};
        std::copy(std::begin(table), std::end(table), cases.begin());
        f.image(0x4FB860, cases);
        imagef(0x6282CC, 100.0f);
        // Rates: hard 12.5, car 7.9, flag A 3.2, flag C 2, surface 3, flag B 5.
        for (std::uint32_t i = 0; const float v : {12.5f, 7.9f, 3.2f, 2.0f, 3.0f, 5.0f})
            f.memory.putf(kRates + 4 * i++, v);
        const std::uint32_t kr = kind_record(0, 4);
        f.put32(kr + 0x0C, kRates);
        record = event(0, 0, 0, kr, 4);
        set_fieldf(kDelta, 0.5f);
        // Stages: course 3 then course 5 (current), 25 points each.
        set_field(kStageCourses, 3);
        set_field(kStageCourses + 4, 5);
        set_field(kStageIndex, 1);
        f.put32(rm::course_request(3) + 0x0C, 25);
        f.put32(rm::course_request(5) + 0x0C, 25);
        set_field(kPlayerCar, kCar);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(kCar + 0x24C + 4 * i, 0x2);  // allowed surfaces
        f.put32(kCar + 0xDD4, 410);
        f.block(0x7F1900, 0x400);  // the navigation voice queue's indexes
    }
    void contact(std::uint32_t kind) { f.put32(kCar + 0x2F0, 1 | (kind << 2)); }
    std::int32_t points() const { return static_cast<std::int32_t>(f.u32(rm::course_request(5) + 0x0C)); }
    std::vector<std::uint32_t> voices() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kVoice)) {
            EXPECT_EQ(c.args[1], 60u);
            EXPECT_EQ(c.args[2], 5u);
            out.push_back(c.args[0]);
        }
        return out;
    }
    float base() const { return f.memory.f32(record + kCeMeasureBase); }
};

TEST_F(IncidentTest, TotalCountsTheBonusAndTheStagesSoFar) {
    set_field(kBonusPoints, 7);
    for (const auto& [stage, want] : {std::pair{-1, 7u}, {0, 32u}, {1, 57u}}) {
        set_field(kStageIndex, static_cast<std::uint32_t>(stage));
        set_field(kTotal, 0xA5A5A5A5);
        set_field(kTotal + 4, 0x5A5A5A5A);  // the word after the total
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kTotalF, kManager, {});
        EXPECT_EQ(r.eax, want);
        EXPECT_EQ(r.edx, want);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kTotal), want)));
    }
}

TEST_F(IncidentTest, DeductionsWithoutAnActiveRecord) {
    struct Case {
        const char* name;
        std::uint32_t state, contact_kind, flags, bonus;
        std::int32_t points;
        std::vector<std::uint32_t> voices;
    };
    // Totals: bonus + 25 + 25. A hard contact at a total of 60 leaves -25.
    const Case cases[] = {
        {"hard, total 30", 0, 1, 0, static_cast<std::uint32_t>(-20), 0, {336}},
        {"hard, total 60", 0, 4, 0, 10, -25, {336}},
        {"hard, state 2", 2, 1, 0, 100, 25 - 50, {336}},
        {"hard, state 6", 6, 1, 0, 100, 25 - 50, {336}},
        {"car, state 0", 0, 2, 0x4000000, 100, 25 - 20, {332}},
        {"flag A", 0, 0, 0x4000000, 100, 25 - 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(rm::course_request(5) + 0x0C, 25);
        f.put32(record + kCeState, c.state);
        set_field(kBonusPoints, c.bonus);
        f.put32(kCar + 0x2F0, c.contact_kind ? 1 | (c.contact_kind << 2) : 0);
        f.put32(kCar + 4, c.flags);
        f.put32(kCar + 0xDD4, 7);  // some car, slower: a flag A contact counts anyway
        f.calls.clear();
        set_field(kTotal, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kIncident, kManager, {c.state == 0 ? 0u : record});
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(voices(), c.voices);
        // The points and the total they are weighed against: no counters,
        // no measure base without an active record.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(rm::course_request(5) + 0x0C, static_cast<std::uint32_t>(c.points))
                                   .u32(rm::field(kTotal), c.bonus + 50)));
    }
}

TEST_F(IncidentTest, ActiveRecordChargesCountsAndVoices) {
    f.block(0x799B00, 0x200);  // the car table: car 7's work on the heap
    const std::uint32_t other = heap.alloc(0x200);
    f.put32(0x799B38 + 60 * 7, other);
    f.memory.putf(other + 0x1C4, 50.0f);
    set_field(kBonusPoints, 100);
    struct Case {
        const char* name;
        std::uint32_t contact_kind, flags, contact_car;
        float speed;
        std::uint32_t result;
        std::int32_t points;
        float base;
        std::vector<std::uint32_t> voices;
        std::uint32_t incidents, cap1, cap2, cap3;
    };
    const Case cases[] = {
        {"hard, kind 1", 1, 0, 410, 0, 1, 25 - 12, 12.5f, {333}, 1, 0, 0, 1},
        {"hard, kind 8", 8, 0x80000, 410, 0, 1, 25 - 12, 12.5f, {334}, 1, 0, 0, 1},
        {"car, faster", 2, 0, 7, 60.0f, 1, 25 - 7, 7.9f, {329}, 1, 0, 1, 0},
        {"car, slower", 2, 0, 7, 40.0f, 1, 25, 0.0f, {}, 0, 0, 0, 0},
        {"car, slower with flag A", 6, 0x4000000, 7, 40.0f, 1, 25 - 7, 7.9f, {329}, 1, 0, 1, 0},
        {"car, none", 2, 0x4000000, 410, 60.0f, 1, 25, 0.0f, {}, 0, 0, 0, 0},
        {"case 2", 3, 0, 410, 0, 0, 25, 0.0f, {}, 0, 0, 0, 0},
        {"kind 0", 0, 0x80000, 410, 0, 0, 25, 0.0f, {}, 0, 0, 0, 0},
        {"kind 15", 15, 0, 410, 0, 0, 25, 0.0f, {}, 0, 0, 0, 0},
        {"kind 31", 31, 0, 410, 0, 0, 25, 0.0f, {}, 0, 0, 0, 0},
        {"flag A", 0, 0x4000000, 410, 0, 1, 25 - 3, 3.2f, {}, 1, 1, 0, 0},
        {"flag B", 0, 0x100000, 410, 0, 1, 25, 2.5f, {}, 0, 0, 0, 0},
        {"nothing", 0, 0, 410, 0, 0, 25, 0.0f, {}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(rm::course_request(5) + 0x0C, 25);
        for (std::uint32_t o = 0x28; o < 0x58; o += 4) f.put32(record + o, 0);
        f.put32(kCar + 0x2F0, c.contact_kind == 0 ? 0 : c.contact_kind << 2 | (c.flags & 0x80000 ? 0 : 1));
        f.put32(kCar + 4, c.flags);
        f.put32(kCar + 0xDD4, c.contact_car);
        f.memory.putf(kCar + 0x1C4, c.speed);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(kIncident, kManager, {record}).eax, c.result);
        EXPECT_EQ(voices(), c.voices);
        // The whole difference: the course points less the deduction (with
        // the run total it is taken against, 100 + 25 + 25), the charge, the
        // incident count and the cap flags; flag B's own flag.
        test_support::StatedWrites w(f.memory, diff);
        if (c.points != 25) {
            w.u32(rm::course_request(5) + 0x0C, static_cast<std::uint32_t>(c.points));
            w.u32(rm::field(kTotal), 150);
        }
        if (c.base != 0.0f) w.writes().f32(record + kCeMeasureBase, c.base);
        const std::pair<std::uint32_t, std::uint32_t> counters[] = {
            {0x38, c.incidents}, {kCeCap1, c.cap1}, {kCeCap2, c.cap2}, {kCeCap3, c.cap3},
            {0x50, c.name == std::string("flag B") ? 1u : 0u}};
        for (const auto& [o, v] : counters)
            if (v != 0) w.writes().u32(record + o, v);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
}

TEST_F(IncidentTest, PerFrameChargesFollowEvenANonIncidentAndTheCapHolds) {
    // Two surfaces outside the mask and flag C: 2 x 0.5 x 3 + 0.5 x 2.
    f.put32(kCar + 0x250, 0x1);
    f.put32(kCar + 0x258, 0x4000);
    f.put32(kCar + 4, 0x20000);
    contact(3);  // case 2: no incident
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kIncident, kManager, {record}).eax, 1u);
    // The surface and flag C counters and the charge, nothing else.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(record + 0x4C, 2).u32(record + 0x54, 1).f32(record + kCeMeasureBase, 4.0f)));
    // Without an active record the same frame is nothing.
    f.put32(record + kCeState, 6);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kIncident, kManager, {record}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // One amount above the cap: capped.
    f.put32(record + kCeState, 5);
    f.memory.putf(kRates, 500.0f);
    contact(1);
    f.put32(0x7F1994, 6);
    f.run(kIncident, kManager, {record});
    EXPECT_EQ(base(), 100.0f);
    EXPECT_EQ(f.u32(0x7F1C64), 6u) << "the voice queue emptied before the voice";
}

TEST_F(IncidentTest, NoCarNoRecordRatesAndABadCase) {
    // No car: 0 and nothing touched, even with an active record and a contact.
    contact(1);
    set_field(kPlayerCar, 0);
    f.put32(record + kCeCap3, 1);  // a counter the frame would move
    const auto untouched = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kIncident, kManager, {record}).eax, 0u);
    EXPECT_TRUE(untouched.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
    // An active state without a kind record reads no rates from guest 0: it
    // is charged as no active record.
    set_field(kPlayerCar, kCar);
    f.put32(record + 0x58, 0);
    set_field(kBonusPoints, 100);
    EXPECT_EQ(f.run(kIncident, kManager, {record}).eax, 1u);
    EXPECT_EQ(points(), 25 - 50);
    EXPECT_EQ(voices(), (std::vector<std::uint32_t>{336}));
    EXPECT_EQ(base(), 0.0f);
    // A case byte beyond the table's three cases is the jump-table fault.
    contact(5);
    try {
        f.run(kIncident, kManager, {record});
        ADD_FAILURE() << "no fault";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("jump table index"), std::string::npos) << e.what();
    }
}

// ---- Event icon and change markers ------------------------------------------------------

class IconTest : public FrameServicesTest {
protected:
    std::uint32_t record = 0;
    void SetUp() override {
        FrameServicesTest::SetUp();
        imagef(0x6280C0, 10.0f);
        imagef(0x6282A0, 4.0f);
        imagef(0x5B4360, 320.0f);
        f.image32(0x5E0C94, {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106});
        f.memory.putf(kBannerX, 20.0f);
        set_fieldf(kMarkerX, 11.0f);
        set_fieldf(kMarkerY, 22.0f);
        record = event(0, 0, 0, kind_record(0, 4), 4);
        set_field(rm::kCurrentRequest, record);
    }
    void measures(float measure, float penalty) {
        f.memory.putf(record + kCeMeasure, measure);
        f.memory.putf(record + kCeMeasureBase, penalty);
    }
    std::vector<std::uint32_t> icon_words(std::uint32_t sprite) const {
        return {sprite, 31, 60, 3, 0, f32(11.0f), f32(22.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0};
    }
};

TEST_F(IconTest, StatesThreeAndFiveSetUpAndRemoveTheIcon) {
    f.put32(record + kCeState, 3);
    set_fieldf(kShownMeasure, 9.0f);
    set_field(kPenaltyRefresh, 1);
    set_fieldf(kShownPenalty, 5.0f), set_field(kMeasureRefresh, 1);  // so that their clearing shows
    f.put32(kPenaltyMarkers, 3);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kIcon, kManager, {});
    ASSERT_EQ(configured().size(), 1u);
    EXPECT_EQ(configured()[0].resource, kIconAt);
    EXPECT_EQ(configured()[0].words, icon_words(0x2B000F));
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kConfigure, kCommit}));
    // The whole difference: the icon follows the marker, the shown
    // measure and penalty, both refresh flags and the penalty markers cleared.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kIconAt + 0x98, kManager + kMarkerX)
                               .u32(kIconAt + 0x9C, 1)
                               .f32(rm::field(kShownMeasure), 0.0f)
                               .f32(rm::field(kShownPenalty), 0.0f)
                               .u32(rm::field(kPenaltyRefresh), 0)
                               .u32(rm::field(kMeasureRefresh), 0)
                               .u32(kPenaltyMarkers, 0)));

    f.put32(record + kCeState, 5);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kIcon, kManager, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kReset}));
    EXPECT_EQ(f.calls[0].ecx, kIconAt);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the removal is the reset's";
    // No record, or another state: only the refresh flags are cleared.
    for (const std::uint32_t s : {0u, 2u, 6u}) {
        f.put32(record + kCeState, s);
        set_field(kMeasureRefresh, 1);
        f.calls.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(kIcon, kManager, {});
        EXPECT_TRUE(f.calls.empty());
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kMeasureRefresh), 0))) << s;
    }
}

TEST_F(IconTest, MeasureMarkersComeAtTheThresholdAndRebuildTheIcon) {
    // Growth below the threshold shows nothing until the sum reaches it.
    for (const auto& [measure, marker] : {std::pair{4.0f, false}, {9.0f, false}, {10.0f, true}, {15.0f, false}}) {
        SCOPED_TRACE(measure);
        measures(measure, 0.0f);
        f.calls.clear();
        f.run(kIcon, kManager, {});
        EXPECT_EQ(!f.calls_to(kMotion).empty(), marker);
        if (!marker) continue;
        // The measure marker in the highest free resource, moving away with
        // its sound, then the icon rebuilt with sprite 10 mod 7.
        const auto c = configured();
        ASSERT_EQ(c.size(), 2u);
        EXPECT_EQ(c[0].resource, ui(11));
        EXPECT_EQ(c[0].words, (std::vector<std::uint32_t>{0x2B0015, 61, 105, 5, 1, f32(11.0f), f32(22.0f), f32(1.0f),
                                                         f32(1.0f), f32(2.0f), 0}));
        EXPECT_EQ(words(f.calls_to(kMotion)[0], 4),
                  (std::vector<std::uint32_t>{f32(300.0f), f32(-85.0f), f32(0.25f), 0}));
        EXPECT_EQ(f.calls_to(kSound)[0].args[0], 82u);
        EXPECT_EQ(c[1].resource, kIconAt);
        EXPECT_EQ(c[1].words, icon_words(0x103));
        EXPECT_EQ(fieldf(kShownMeasure), 10.0f);
    }
}

TEST_F(IconTest, MarkerResourcesAndPenaltyCount) {
    // Entries 2 to 11 busy: a measure marker reuses entry 0.
    for (std::uint32_t j = 2; j <= 11; ++j) f.put32(ui(j) + 8, 1);
    set_field(kMeasureRefresh, 1);
    f.run(kIcon, kManager, {});
    EXPECT_EQ(configured()[0].resource, ui(0));
    f.put32(ui(5) + 8, kNone);
    f.calls.clear();
    f.run(kChangeMarker, kManager, {1});
    EXPECT_EQ(configured()[0].resource, ui(5));

    // Penalty markers: the first three rebuild nothing; a busy entry 1
    // drops the marker but it still counts; the fourth rebuilds the icon.
    float penalty = 0.0f;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        f.put32(ui(1) + 8, i == 2 ? 1u : kNone);
        penalty += 4.0f;
        measures(0.0f, penalty);
        f.calls.clear();
        f.run(kIcon, kManager, {});
        const auto c = configured();
        const std::size_t markers = i == 2 ? 0 : 1;
        const std::size_t rebuilds = i == 4 ? 1 : 0;
        ASSERT_EQ(c.size(), markers + rebuilds);
        if (markers) {
            EXPECT_EQ(c[0].words, (std::vector<std::uint32_t>{0x2B000E, kNone, kNone, 4, 1, f32(11.0f), f32(22.0f),
                                                             f32(1.0f), f32(1.0f), f32(3.0f), 0}));
        }
        if (rebuilds) {
            EXPECT_EQ(c.back().words, icon_words(0x100)) << "penalty above the measure: left 0";
        }
        EXPECT_EQ(f.u32(kPenaltyMarkers), i == 4 ? 0u : static_cast<std::uint32_t>(i));
        EXPECT_EQ(fieldf(kShownPenalty), penalty);
    }
}

TEST_F(IconTest, HoldAndRelease) {
    f.stand_in(0x428800, 0);  // the sprite's play speed
    f.put32(kIconAt + 8, 0x44);
    set_field(kEventHold, 1);
    set_field(kMeasureRefresh, 1);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kIcon, kManager, {});
    EXPECT_TRUE(f.calls_to(kConfigure).empty());
    // Held through the set's hold; the flags stay while held.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kIconAt + 0x20, 1)));
    set_field(kEventHold, 0);
    set_field(kMeasureRefresh, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kIcon, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kIconAt + 0x20, 0)));
}

// ---- HUD timers and resource ticks --------------------------------------------------------

TEST_F(FrameServicesTest, NextCourseBannerByFrameCount) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // frame, service
    for (std::uint32_t i = 0; i < 400; ++i) {
        const std::uint32_t before = field(kBannerFrames);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(kNextBanner, kManager, {});
        // The frame counted, and nothing else: the banner is the stand-ins'.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kBannerFrames), before + 1))) << i;
        for (const PcRaceCall& c : f.calls) {
            EXPECT_EQ(c.ecx, hud(9));
            seen.push_back({before, c.address});
        }
        if (i == 0) set_field(kBannerFrames, 160);  // the main step's restart
        if (i == 0) {
            EXPECT_EQ(configured().at(0).words,
                      (std::vector<std::uint32_t>{0x2B0020, kNone, kNone, 2, 0, f32(170.0f), f32(-50.0f), f32(1.3f),
                                                  f32(1.1f), f32(1.0f), 0}));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                        {0, kConfigure}, {200, kCommit}, {340, kReset}}));
    EXPECT_EQ(field(kBannerFrames), 160u + 399u);
}

TEST_F(FrameServicesTest, CountDownAndClosingBannerTimeout) {
    set_fieldf(kDelta, 0.5f);
    for (const auto& [before, after] : {std::pair{2.0f, 1.5f}, {0.25f, 0.0f}, {0.0f, 0.0f}, {-1.0f, -1.0f}}) {
        set_fieldf(kCardTimer, before);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(kCountDown, kManager, {});
        // The timer down to 0 at most; one at 0 or below is left alone.
        test_support::GuestWrites writes;
        if (after != before) writes.f32(rm::field(kCardTimer), after);
        EXPECT_TRUE(diff.wrote(writes)) << before;
    }
    set_fieldf(kCardTimer, std::numeric_limits<float>::quiet_NaN());
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kCountDown, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a timer that is not a number is left alone";

    imagef(0x628138, 1.0f);
    set_field(kTotalActive, 1);
    set_fieldf(kTotalTimer, 0.0f);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kClosingTimeout, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(rm::field(kTotalTimer), 0.5f)));
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kClosingTimeout, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(rm::field(kTotalTimer), 1.0f)));
    EXPECT_TRUE(f.calls.empty()) << "equal to the display time: kept";
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kClosingTimeout, kManager, {});
    ASSERT_EQ(addresses(), (std::vector<std::uint32_t>{kReset}));
    EXPECT_EQ(f.calls[0].ecx, hud(8));
    // Past the display time: the banner reset and the total made inactive.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(rm::field(kTotalTimer), 1.5f).u32(rm::field(kTotalActive), 0)));
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kClosingTimeout, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "inactive: left alone";
}

TEST_F(FrameServicesTest, ResourceTicksAllFortySevenInOrder) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kTicks, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the ticks are the resources' own";
    const auto ticks = f.calls_to(kTick);
    ASSERT_EQ(ticks.size(), 47u);
    for (std::uint32_t i = 0; i < 47; ++i) EXPECT_EQ(ticks[i].ecx, kManager + 0x5828 + 160 * i);
    EXPECT_EQ(ticks[46].ecx, kIconAt);
}

// ---- Closing sequence ----------------------------------------------------------------------

class ClosingTest : public FrameServicesTest {
protected:
    void SetUp() override {
        FrameServicesTest::SetUp();
        // Case bytes by end state: 0 -> 0, 1 -> 1, 2..6 -> 2, 7 -> 3, 8 -> 4,
        // 9 -> 5, 10 -> 8, 11 -> 6, 12, 13 -> 8, 14 -> 7.
        std::vector<std::uint8_t> cases(0x100, 8);
        const std::uint8_t table[15] = {0, 1, 2, 2, 2, 2, 2, 3, 4, 5, 8, 6, 8, 8, 7};
        std::copy(std::begin(table), std::end(table), cases.begin());
        f.image(0x4FED48, cases);
        // Banner scenes per mean grade (three tables), voices, waits.
        std::vector<std::uint32_t> tables;
        for (std::uint32_t t = 0; t < 3; ++t)
            for (std::uint32_t g = 0; g < 7; ++g) tables.push_back(0x1000 * (t + 1) + g);
        for (std::uint32_t g = 0; g < 7; ++g) tables.push_back(900 + g);
        tables.push_back(f32(7.0f));  // 0x5E0DB0 voice wait
        tables.push_back(f32(6.0f));  // 0x5E0DB4 banner wait
        tables.push_back(f32(0.5f));  // 0x5E0DB8 spin reload
        f.image32(0x5E0D40, tables);
        imagef(0x62806C, 3.0f);
        imagef(0x62813C, 0.75f);
        imagef(0x6280B0, 2.0f);
        imagef(0x628064, 4.0f);
        set_fieldf(kDelta, 1.0f);
        set_field(kMeanGrade, 3);
    }
    void step() { f.run(kClosingStep, kManager, {}); }
};

TEST_F(ClosingTest, StatesBeyondTheTableOnlyCopyTheState) {
    // Every manager word distinct, so that a write to any shows.
    for (std::uint32_t o = 0; o < rm::kManagerBytes; o += 4) set_field(o, 0xC0DE0000 + o);
    for (const std::uint32_t s : {15u, 16u, 0x80000000u}) {
        set_field(kEndState, s);
        set_field(kEndStateLast, 0);
        const auto copied = test_support::GuestDiff::writable(f.memory);
        step();
        // The state copied, and not a byte besides.
        EXPECT_TRUE(copied.wrote(test_support::GuestWrites().u32(rm::field(kEndStateLast), s))) << s;
        EXPECT_TRUE(f.calls.empty());
    }
    set_field(kEndState, 0);
    set_field(kEndStateLast, 5);
    step();
    EXPECT_EQ(field(kEndStateLast), 0u);
}

TEST_F(ClosingTest, RevealsEachCourseWithASpinAndRunsToTheNextMode) {
    // Three stages, grades 4, 0 and 6 (spins start at 0, 2 and 2); a fourth
    // course word past the stages, of grade 1, is never revealed.
    for (const auto& [stage, course, grade] :
         {std::tuple{0u, 10u, 4u}, {1u, 11u, 0u}, {2u, 12u, 6u}, {3u, 13u, 1u}}) {
        set_field(kStageCourses + 4 * stage, course);
        f.put32(rm::course_request(course) + 0x28, grade);
    }
    set_field(kStageIndex, 2);
    set_field(kEndState, 1);
    set_field(kTotalActive, 1);
    step();  // first step of the state: the timer only
    EXPECT_EQ(fieldf(kPresentTimer), 3.0f);
    EXPECT_EQ(field(kTotalActive), 0u);
    EXPECT_EQ(field(kEndStateLast), 1u);
    step();
    step();
    EXPECT_EQ(field(kEndState), 1u) << "3 s of wait not over after two frames";
    step();
    EXPECT_EQ(field(kEndState), 2u);
    EXPECT_EQ(field(kSpinSteps), 8u);
    EXPECT_EQ(field(kSpinIndex), 0u) << "(4 + 8) mod 6";
    ASSERT_EQ(configured().size(), 1u);
    EXPECT_EQ(configured()[0].resource, hud(7));
    EXPECT_EQ(configured()[0].words, (std::vector<std::uint32_t>{0x2C000F, 0, 90, 2, 1, f32(0.0f), f32(-130.0f),
                                                                f32(1.0f), f32(1.0f), f32(1.0f), 0}));
    // Spins every frame (reload 0.5 < 1.0): index 1..6 then 0, 8 steps.
    std::vector<std::uint32_t> spins;
    for (int i = 0; i < 8; ++i) {
        step();
        spins.push_back(field(kSpinIndex));
    }
    EXPECT_EQ(spins, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 0, 2}))
        << "the last step starts the next spin from the grade of stage_courses[2], (6 + 8) mod 6";
    EXPECT_EQ(field(kEndState), 3u);
    EXPECT_EQ(field(kEndStateLast), 3u);
    EXPECT_EQ(fieldf(kSpinTimer), 0.75f);
    EXPECT_EQ(fieldf(kPresentTimer), 2.0f);
    // The second reveal: end state 3 - 1 is not below the stage index 2, so
    // the reveals end (the game reveals as many courses as the stage index).
    for (int i = 0; i < 7; ++i) step();
    EXPECT_EQ(field(kEndState), 3u);
    step();
    EXPECT_EQ(field(kEndState), 7u);
    // Case 3: the hold, then case 4 removes the reveal banner.
    step();
    step();
    EXPECT_EQ(field(kEndState), 8u);
    EXPECT_EQ(fieldf(kPresentTimer), 4.0f);
    f.calls.clear();
    step();
    EXPECT_EQ(field(kEndState), 9u);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kReset}));
    EXPECT_EQ(f.calls[0].ecx, hud(7));
    // Case 5: after the wait, the closing banner of mean grade 3 and sound 168.
    for (int i = 0; i < 4; ++i) step();
    EXPECT_EQ(field(kEndState), 11u);
    EXPECT_EQ(f.calls_to(kSound).at(0).args[0], 168u);
    EXPECT_EQ(configured().at(0).resource, hud(8));
    EXPECT_EQ(configured().at(0).words[0], 0x1003u) << "HUD variant 0";
    EXPECT_EQ(field(kTotalActive), 1u);
    EXPECT_EQ(fieldf(kPresentTimer), 6.0f);
    // Case 6: the voice on the mean grade.
    for (int i = 0; i < 6; ++i) step();
    EXPECT_EQ(field(kEndState), 14u);
    const auto v = f.calls_to(kVoice);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(words(v[0], 3), (std::vector<std::uint32_t>{903, 60, 15}));
    // Case 7 waits for the banner's sprite, then asks once for the mode.
    f.put32(hud(8) + 8, 0x55);
    f.calls.clear();
    step();
    step();
    EXPECT_TRUE(f.calls.empty());
    f.put32(hud(8) + 8, kNone);
    flag = 0x100;  // only the low byte counts
    step();
    EXPECT_EQ(field(kEndState), 15u);
    EXPECT_EQ(f.calls_to(kNextMode).at(0).args[0], 24u);
    step();
    EXPECT_EQ(f.calls_to(kNextMode).size(), 1u);
}

TEST_F(ClosingTest, BannerTablesByHudVariantAndTheFlaggedMode) {
    for (const auto& [variant, scene] : {std::pair{0u, 0x1003u}, {1u, 0x2003u}, {2u, 0x3003u}, {7u, 0x2003u}}) {
        set_field(kHudVariant, variant);
        f.calls.clear();
        f.run(kClosingBannerSetUp, kManager, {});
        EXPECT_EQ(configured().at(0).words,
                  (std::vector<std::uint32_t>{scene, kNone, kNone, 4, 1, f32(0.0f), f32(0.0f), f32(1.0f), f32(1.0f),
                                              f32(1.0f), 0}));
        EXPECT_EQ(f.u32(kChosenTable), 0x5E0D40u + 0x1C * ((scene >> 12) - 1));
    }
    set_field(kEndState, 14);
    flag = 1;
    step();
    EXPECT_EQ(f.calls_to(kNextMode).at(0).args[0], 34u);
}

TEST_F(ClosingTest, ABadCaseByteIsTheJumpTableFault) {
    std::vector<std::uint8_t> cases(0x100, 9);
    f.image(0x4FED48, cases);
    set_field(kEndState, 3);
    EXPECT_THROW(step(), std::exception);
}

TEST_F(FrameServicesTest, SequenceCountDown) {
    set_fieldf(kDelta, 0.5f);
    for (const auto& [before, eax, after] : {std::tuple{2.0f, 0u, 1.5f}, {0.5f, 1u, 0.0f}, {0.25f, 1u, 0.0f}}) {
        set_fieldf(kPresentTimer, before);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(kPresentCount, kManager, {}).eax, eax);
        // The timer down, held at 0 once run out; nothing else.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(rm::field(kPresentTimer), after))) << before;
    }
}

// ---- Grade gauge lamps ----------------------------------------------------------------------

class GaugeTest : public FrameServicesTest {
protected:
    static constexpr std::uint32_t kRefresh = 0x4FFEC0, kPlace = 0x4FD4E0, kOnSprites = 0x4FD690, kReady = 0x4652E0;
    std::uint32_t record = 0;
    std::map<std::uint32_t, std::uint32_t> ready;  // resource -> answer
    void SetUp() override {
        FrameServicesTest::SetUp();
        f.drop_stand_in(kGaugeOnSprites);
        f.drop_stand_in(kGaugeStep);
        f.drop_stand_in(kLampPlace);
        // Lamps per grade 4, 3, 3, 3, 3, 3, 2: grade 6 lights all 19.
        f.image32(0x6ADE24, {f32(4.0f), f32(3.0f), f32(3.0f), f32(3.0f), f32(3.0f), f32(3.0f), f32(2.0f)});
        imagef(0x6281C0, 0.1f);
        imagef(0x5E0CB0, 0.5f);
        imagef(0x628134, 100.0f);
        imagef(0x5E0C88, 320.0f);
        imagef(0x6282CC, 50.0f);
        imagef(0x5B3A1C, 600.0f);
        imagef(0x5AFD30, -70.0f);
        f.stand_in(kReady, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return ready[c.ecx]; });
        record = event(0, 0, 0, kind_record(0, 4), 4);
    }
    // The lamps lit for what is left of the measure (thresholds 0, 10, .., 60).
    std::uint32_t lit_after(float measure, float base = 0.0f) {
        f.memory.putf(record + kCeMeasure, measure);
        f.memory.putf(record + kCeMeasureBase, base);
        f.calls.clear();
        const auto r = f.run(kRefresh, kManager, {record});
        EXPECT_EQ(r.removed, 4u);
        std::uint32_t n = 0;
        for (std::uint32_t d = 0; d < 19; ++d) n += f.u32(kManager + kLamps + 4 * d) == 1;
        return n;
    }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kSound)) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(GaugeTest, LampsFollowTheGradeAndTheShareOfTheNext) {
    struct Case {
        float measure, base;
        std::uint32_t lit;
    };
    const Case cases[] = {
        {15.0f, 0.0f, 5},   // grade 1, half of its 3 lamps: 1, after grade 0's 4
        {10.5f, 0.0f, 4},   // a share of 0.05: no lamp of grade 1
        {11.0f, 0.0f, 4},   // a share equal to the constant: still none
        {11.5f, 0.0f, 5},   // above it: one
        {60.0f, 0.0f, 19},  // grade 6: all lamps of grades 0 to 5
        {70.0f, 5.0f, 19},
        {0.0f, 5.0f, 0},    // nothing left: a negative share, no lamp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measure);
        for (std::uint32_t d = 0; d < 19; ++d) f.put32(kManager + kLamps + 4 * d, 0);
        f.put32(record + kCeGrade, 0);  // a grade no threshold reaches stays
        EXPECT_EQ(lit_after(c.measure, c.base), c.lit);
        EXPECT_EQ(f.calls_to(kConfigure).size(), c.lit);
        EXPECT_EQ(sounds(), c.lit ? std::vector<std::uint32_t>{215} : std::vector<std::uint32_t>{});
    }
}

TEST_F(GaugeTest, ChangesArePlacedOnceWithOneSoundEach) {
    EXPECT_EQ(lit_after(15.0f), 5u);
    // Lamp 0 first: released, configured lit, committed, then the sound.
    const auto first = addresses();
    EXPECT_EQ(std::vector<std::uint32_t>(first.begin(), first.begin() + 4),
              (std::vector<std::uint32_t>{kReset, kConfigure, kCommit, kSound}));
    EXPECT_EQ(f.calls[0].ecx, ui(12));
    EXPECT_EQ(configured()[4].resource, ui(16));
    // Unchanged lamps are not placed again.
    EXPECT_EQ(lit_after(15.0f), 5u);
    EXPECT_TRUE(f.calls.empty());
    // A word of neither 0 nor 1 is not re-placed, but set.
    f.put32(kManager + kLamps + 4 * 2, 7);
    f.put32(kManager + kLamps + 4 * 9, 7);
    EXPECT_EQ(lit_after(15.0f), 5u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(kManager + kLamps + 4 * 9), 0u);
    // Down to grade 0's lamps: four lamps put out, each dropping, one 212.
    f.put32(ui(13) + 0x40, f32(7.0f));
    f.put32(ui(13) + 0x44, f32(8.0f));
    EXPECT_EQ(lit_after(5.0f), 2u);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{212}));
    EXPECT_EQ(f.calls_to(kMotion).size(), 3u) << "lamps 2 to 4; lamp 2 held no 1";
    // Both ways in one refresh: both sounds.
    f.put32(kManager + kLamps + 4 * 0, 0);
    f.put32(kManager + kLamps + 4 * 1, 0);
    f.put32(kManager + kLamps + 4 * 5, 1);
    EXPECT_EQ(lit_after(5.0f), 2u);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{215, 212}));
}

TEST_F(GaugeTest, PlacementByMode) {
    const std::uint32_t r = ui(12);
    f.put32(r + 0x40, f32(7.0f));
    f.put32(r + 0x44, f32(8.0f));
    f.run(kPlace, kManager, {0, 0});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kReset, kConfigure, kCommit}));
    EXPECT_EQ(configured()[0].words, (std::vector<std::uint32_t>{0x2B0015, 61, 105, 6, 3, f32(420.0f), f32(-50.0f),
                                                                f32(1.0f), f32(1.0f), f32(2.0f), 0}));
    EXPECT_EQ(f.u32(r + 0x2C), 1u) << "the animation words";
    EXPECT_EQ(f.u32(r + 0x34), 59u);
    f.calls.clear();
    const auto unlit = f.run(kPlace, kManager, {0, 1});
    EXPECT_EQ(unlit.removed, 8u);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kReset, kConfigure, kMotion, kCommit}));
    EXPECT_EQ(configured()[0].words[0], 0x2B000Eu);
    EXPECT_EQ(words(f.calls_to(kMotion)[0], 4), (std::vector<std::uint32_t>{f32(7.0f), f32(58.0f), f32(0.42f), 0}));
    f.calls.clear();
    f.run(kPlace, kManager, {0, 2});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kMotion}));
    EXPECT_EQ(words(f.calls[0], 4), (std::vector<std::uint32_t>{f32(607.0f), f32(-62.0f), f32(0.25f), 1}));
    f.calls.clear();
    f.run(kPlace, kManager, {0, 3});
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(GaugeTest, FinishedMarkersAreReleasedEachWithARefresh) {
    f.put32(ui(3) + 8, 5);
    f.put32(ui(4) + 8, 6);
    f.put32(ui(11) + 8, 7);
    ready[ui(3)] = 1;
    ready[ui(11)] = 1;
    f.memory.putf(record + kCeMeasure, 15.0f);
    const auto r = f.run(kOnSprites, kManager, {record});
    EXPECT_EQ(r.removed, 4u);
    std::vector<std::uint32_t> asked, released;
    for (const PcRaceCall& c : f.calls) {
        if (c.address == kReady) asked.push_back(c.ecx);
        if (c.address == kReset && c.ecx < ui(12)) released.push_back(c.ecx);
    }
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{ui(3), ui(4), ui(11)})) << "no sprite: not asked";
    EXPECT_EQ(released, (std::vector<std::uint32_t>{ui(3), ui(11)}));
    EXPECT_EQ(f.calls_to(kConfigure).size(), 5u) << "the first refresh lights five, the second none";
}

// ---- Rolling score -----------------------------------------------------------------------------

class RollTest : public FrameServicesTest {
protected:
    static constexpr std::uint32_t kRoll = 0x4FEE30;
    void SetUp() override {
        FrameServicesTest::SetUp();
        f.drop_stand_in(kTotalRoll);
        set_field(kStageCourses, 4);
        set_field(kStageIndex, 0);
    }
    // Frames until the shown total first moves, and the move.
    std::pair<int, std::int32_t> first_roll() {
        const std::uint32_t before = field(kShownTotal);
        for (int frame = 1; frame <= 40; ++frame) {
            f.run(kRoll, kManager, {});
            if (field(kShownTotal) != before) return {frame, static_cast<std::int32_t>(field(kShownTotal) - before)};
        }
        return {0, 0};
    }
};

TEST_F(RollTest, PeriodAndStepFollowTheGap) {
    struct Case {
        std::int32_t gap;
        int frame;
        std::int32_t step;
    };
    for (const Case& c : {Case{25, 3, 4}, {7, 9, 2}, {1, 17, 1}, {12, 5, 3}, {100, 3, 4}, {1000, 3, 20},
                          {1001, 3, 200}, {-3, 17, -2}, {-1500, 17, -200}}) {
        SCOPED_TRACE(c.gap);
        set_field(kShownTotal, 5000);
        set_field(kTotal, static_cast<std::uint32_t>(5000 + c.gap));
        set_field(kRollTicks, 0);
        f.put32(ui(0) + 8, 1);  // the falling marker busy
        f.calls.clear();
        EXPECT_EQ(first_roll(), (std::pair<int, std::int32_t>{c.frame, c.step}));
        EXPECT_EQ(field(kRollTicks), 0u);
        ASSERT_EQ(f.calls_to(kSound).size(), 1u);
        EXPECT_EQ(f.calls_to(kSound)[0].args[0], c.gap < 0 ? 212u : 213u);
        EXPECT_TRUE(f.calls_to(kConfigure).empty());
    }
}

TEST_F(RollTest, CourseRecordsRollOnTheTotalsFramesAndTheFallingMarker) {
    // No gap in the total: the course record still rolls every 17th frame.
    set_field(kTotal, 50);
    set_field(kShownTotal, 50);
    f.put32(rm::course_request(4) + 0x0C, 10);
    f.put32(rm::course_request(4) + 0x10, 7);
    for (int i = 0; i < 16; ++i) f.run(kRoll, kManager, {});
    EXPECT_EQ(f.u32(rm::course_request(4) + 0x10), 7u);
    f.run(kRoll, kManager, {});
    EXPECT_EQ(f.u32(rm::course_request(4) + 0x10), 9u) << "a gap of 3 steps by 2";
    EXPECT_EQ(field(kRollTicks), 0u);
    EXPECT_TRUE(f.calls.empty());
    // A falling total with the marker free: set up and committed.
    set_field(kTotal, 40);
    set_field(kRollTicks, 16);
    f.run(kRoll, kManager, {});
    EXPECT_EQ(field(kShownTotal), 48u);
    ASSERT_EQ(configured().size(), 1u);
    EXPECT_EQ(configured()[0].resource, ui(0));
    EXPECT_EQ(configured()[0].words, (std::vector<std::uint32_t>{0x2B000E, kNone, kNone, 9, 3, f32(150.0f),
                                                                f32(180.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0}));
    EXPECT_EQ(f.calls_to(kCommit).size(), 1u);
}

// ---- Grade presentation --------------------------------------------------------------------------

class PresentTest : public FrameServicesTest {
protected:
    static constexpr std::uint32_t kPresent = 0x4FD720, kPresentLast = 0x75FC, kCreate = 0x428320;
    std::uint32_t record = 0;
    void SetUp() override {
        FrameServicesTest::SetUp();
        f.drop_stand_in(kPresentation);
        f.stand_in(kCreate, 0);
        imagef(0x62806C, 1.0f);   // waits
        imagef(0x6280B0, 1.0f);
        imagef(0x6281EC, 1.0f);
        imagef(0x5B005C, 1.0f);
        imagef(0x628064, 1.5f);
        imagef(0x5E0CF0, 0.5f);   // spin intervals: a step every frame
        imagef(0x62813C, 0.5f);
        imagef(0x5E0CD0, 0.5f);
        f.image32(0x5E0CD4, {300, 301, 302, 303, 304, 305, 306});
        f.image32(0x5E0CB4, {400, 401, 402, 403, 404, 405, 406});
        set_fieldf(kDelta, 1.0f);
        set_field(0x7610, 1);  // the rated stage
        set_field(kStageCourses + 4, 9);
        record = rm::course_request(9);
        for (std::uint32_t i = 0; i < 5; ++i) f.put32(record + 0x3C + 4 * i, i + 1);  // event grades 1..5
        f.put32(record + 0x28, 4);                                                    // course grade
    }
    void step() { f.run(kPresent, kManager, {}); }
    std::uint32_t state() const { return field(kPresentState); }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kSound)) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(PresentTest, NoBookedEventForcesIdle) {
    set_field(kPresentState, 9);
    set_field(kPresentLast, 4);
    set_field(kSpinSteps, 7), set_fieldf(kPresentTimer, 2.0f);  // words a started presentation would move
    const auto diff = test_support::GuestDiff::writable(f.memory);
    step();
    // The state and the last one to idle, and nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kPresentState), 0).u32(rm::field(kPresentLast), 0)));
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(PresentTest, StatesVisitedByBookedEvents) {
    for (const std::uint32_t n : {1u, 2u, 5u, 6u}) {
        SCOPED_TRACE(n);
        f.put32(record + 4, n);
        set_field(rm::kActiveCategory, 2);
        set_field(kPresentState, 1);
        set_field(kPresentLast, 0);
        f.calls.clear();
        std::vector<std::uint32_t> visited;
        std::uint32_t max_spin = 0;
        for (int frame = 0; frame < 400 && (visited.empty() || state() != 0); ++frame) {
            step();
            max_spin = std::max(max_spin, field(kSpinIndex));
            if (visited.empty() || visited.back() != state()) visited.push_back(state());
        }
        std::vector<std::uint32_t> want = {1};
        for (std::uint32_t u = 2; u < 2 + std::min(n, 5u); ++u) want.push_back(u);
        for (const std::uint32_t u : {7u, 9u, 10u, 11u, 12u, 13u, 0u}) want.push_back(u);
        EXPECT_EQ(visited, want);
        EXPECT_LE(max_spin, 6u);
        // 169, each event grade's sound, the course grade's, then 219, 461, 217.
        std::vector<std::uint32_t> heard = {169};
        for (std::uint32_t u = 0; u < std::min(n, 5u); ++u) heard.push_back(301 + u);
        for (const std::uint32_t v : {304u, 219u, 461u, 217u}) heard.push_back(v);
        EXPECT_EQ(sounds(), heard);
        const auto sprites = f.calls_to(kCreate);
        ASSERT_EQ(sprites.size(), 2u);
        EXPECT_EQ(words(sprites[0], 3), (std::vector<std::uint32_t>{404, 9, 3}));
        EXPECT_EQ(words(sprites[1], 3), (std::vector<std::uint32_t>{0x2B0041, 7, 3}));
    }
}

TEST_F(PresentTest, FirstFrameArmsAndStateTwelveCountsTwice) {
    f.put32(record + 4, 1);
    set_field(kPresentState, 1);
    step();
    EXPECT_EQ(fieldf(kPresentTimer), 1.0f);
    EXPECT_EQ(state(), 1u);
    EXPECT_TRUE(f.calls.empty()) << "only the timer armed";
    // Spin setup: base 15 for up to 3 events, (15 + grade 1) mod 6.
    step();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(field(kSpinSteps), 15u);
    EXPECT_EQ(field(kSpinIndex), 4u);
    // A spin with time left on its timer waits: no step, no reveal.
    set_fieldf(kSpinTimer, 1.5f);
    step();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(field(kSpinSteps), 15u);
    EXPECT_EQ(fieldf(kSpinTimer), 0.5f);
    // State 12 with 1.5 left, frame time 1: the first count leaves 0.5, the
    // second (state 13's) ends it: closing sounds without sprite or 219.
    set_field(rm::kActiveCategory, 3);
    set_field(kPresentState, 12);
    set_fieldf(kPresentTimer, 1.5f);
    f.calls.clear();
    step();
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{462, 218}));
    EXPECT_TRUE(f.calls_to(kCreate).empty());
    // Level 0 ends at state 11.
    set_field(rm::kActiveCategory, 0);
    set_field(kPresentState, 11);
    set_fieldf(kPresentTimer, 0.5f);
    step();
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(field(kPresentLast), 0u);
    // State 7 waits while the closing award is done without a restart.
    set_field(kPresentState, 7);
    set_field(kClosingAwardDone, 1);
    set_fieldf(kPresentTimer, 0.5f);
    step();
    EXPECT_EQ(state(), 7u);
    EXPECT_EQ(fieldf(kPresentTimer), 0.5f);
    set_field(kRestartRun, 1);
    step();
    EXPECT_EQ(state(), 9u);
}

// State 12's hold, its timer run out: levels 1 to 3 show their own sprite
// (0x2B0040 + level - 1); no level, or one past 3, shows none.
TEST_F(PresentTest, StateTwelveShowsTheSpriteOfLevelsOneToThree) {
    f.put32(record + 4, 1);
    for (const std::uint32_t level : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(level);
        set_field(rm::kActiveCategory, level);
        set_field(kPresentState, 12);
        set_fieldf(kPresentTimer, 0.5f);
        f.calls.clear();
        step();
        const auto sprites = f.calls_to(kCreate);
        if (level >= 1 && level <= 3) {
            ASSERT_EQ(sprites.size(), 1u);
            EXPECT_EQ(words(sprites[0], 3), (std::vector<std::uint32_t>{0x2B0040 + level - 1, 7, 3}));
        } else {
            EXPECT_TRUE(sprites.empty());
        }
    }
}

// ---- Stage ends: rank awards, next level, statistics, next course ----------------------------

class StageEndTest : public FrameServicesTest {
protected:
    static constexpr std::uint32_t kBook = 0x7C23E0, kReader = 0x4E9DE0, kStore = 0x4FED60, kCourseAward = 0x500070,
                                   kAward = 0x5000E0, kLevelF = 0x4FF210, kStart = 0x4FF680, kCollect = 0x4FF6B0,
                                   kEnd = 0x4FFAA0, kDraw = 0x500150, kCount = 0x44C930, kRecord = 0x44C910;
    std::vector<std::uint32_t> area;  // record addresses
    std::vector<std::uint32_t> rolls;
    std::size_t rolled = 0;
    void SetUp() override {
        FrameServicesTest::SetUp();
        for (const std::uint32_t a : {kRankAward, kCourseRankAward, kLevelComputation, kStatsStart, kStatsCollect,
                                      kStatsEnd, kNextCourseDraw, kSpeedSampling})
            f.drop_stand_in(a);
        f.block(0x7C2300, 0x600);
        for (std::uint32_t c = 0; c < 66; ++c) f.memory.put16(word_of(c), 0x7777);
        // The stored rank reader as the frontend answers it.
        f.stand_in(kReader, 8, [](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::uint32_t slot = c.args[1] < 4 ? c.args[1] : 0;
            EXPECT_EQ(c.ecx, kBook);
            return (fx.memory.u16(0x7C274E + 2 * c.args[0]) >> (4 * slot)) & 0xFu;
        });
        f.image32(0x6ADE08, {1, 2, 3, 4, 5, 6, 7, 0});
        f.stand_in(kCount, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            return static_cast<std::uint32_t>(area.size());
        });
        f.stand_in(kRecord, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return c.args[0] < area.size() ? area[c.args[0]] : 0u;
        });
        f.stand_in(rm::kRand, 0, [this](TranslatedFixture&, const PcRaceCall&) { return rolls.at(rolled++); });
    }
    static std::uint32_t word_of(std::uint32_t c) { return 0x7C274E + 2 * c; }
    void ranks(std::uint32_t c, std::vector<std::uint32_t> r) {
        for (std::uint32_t k = 0; k < 4; ++k) f.put32(rm::course_request(c) + 0x2C + 4 * k, r[k]);
    }
    std::uint32_t miles() const {
        std::uint32_t sum = 0;
        for (const PcRaceCall& c : f.calls_to(kMiles)) sum += c.args[0];
        return sum;
    }
};

TEST_F(StageEndTest, RankAwardsStoreBetterRanksWithLevelWeights) {
    for (std::uint32_t c = 0; c < 66; ++c) ranks(c, {7, 7, 7, 7});
    // Course 3: ranks 5, 7, 2, 6 against a book of 7, 3, 2, 4.
    ranks(3, {5, 7, 2, 6});
    f.memory.put16(word_of(3), 0x4237);
    ranks(9, {0, 7, 7, 7});  // rank 0 beats a stored 7
    set_field(kTotal, 1999);
    f.put8(kBook + 0x3F4, 0x81);  // the book's flags, bit 1 clear
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(kAward, kManager, {1});
    EXPECT_EQ(r.removed, 4u);
    // Course 3: slot 0 pays 6 x 1, slot 3 pays 7 x 4; course 9 slot 0 pays 1.
    EXPECT_EQ(r.eax, 190u + 6 + 28 + 1);
    EXPECT_EQ(miles(), 190u + 35);
    EXPECT_EQ(f.calls_to(kMiles).size(), 1u);
    // The whole difference: the points, the better ranks in the book's
    // words and the book marked.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(rm::field(kRankAwardPoints), r.eax)
                               .u16(word_of(3), 0x6235)
                               .u16(word_of(9), 0x7770)
                               .u8(kBook + 0x3F4, 0x83)));
    // Again: the share only, the points as they were.
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kAward, kManager, {1}).eax, 225u + 190u);
    EXPECT_EQ(miles(), 190u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kRankAwardPoints), 225u + 190u)));
    // Without ranks, and a negative total: -10.
    set_field(kRankAwardPoints, 0);
    set_field(kTotal, static_cast<std::uint32_t>(-150));
    ranks(4, {6, 6, 6, 6});
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kAward, kManager, {0}).eax, static_cast<std::uint32_t>(-10));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kRankAwardPoints), static_cast<std::uint32_t>(-10))));
    EXPECT_TRUE(f.calls_to(kReader).empty());
    // The store marks the book even for a slot beyond the four, and
    // writes no rank there.
    f.put8(kBook + 0x3F4, 0x81);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kStore, kBook, {4, 4, 1});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kBook + 0x3F4, 0x83)));
}

TEST_F(StageEndTest, NextLevelRules) {
    struct Case {
        const char* name;
        std::uint32_t fixed_mode, fixed, stage, old;
        std::vector<std::uint32_t> lowest_grade;  // per stage course: its lowest event grade
        std::uint32_t level;
    };
    const Case cases[] = {
        {"stage 1, grade 4 both", 0, 0, 1, 0, {4, 4}, 1},
        {"stage 1, a grade 3", 0, 0, 1, 0, {4, 3}, 0},
        {"stage 2, old 1, grade 4", 0, 0, 2, 1, {6, 6, 4}, 2},
        {"stage 2, old 1, grade 3", 0, 0, 2, 1, {6, 6, 3}, 1},
        {"stage 2, old 1, grade 2", 0, 0, 2, 1, {6, 6, 2}, 0},
        {"stage 2, old 0, grade 6", 0, 0, 2, 0, {6, 6, 6}, 1},
        {"stage 3, old 2, grade 5", 0, 0, 3, 2, {0, 0, 0, 5}, 3},
        {"stage 3, old 2, grade 4", 0, 0, 3, 2, {0, 0, 0, 4}, 2},
        {"stage 3, old 1, grade 5", 0, 0, 3, 1, {0, 0, 0, 5}, 2},
        {"stage 3, old 0, grade 5", 0, 0, 3, 0, {0, 0, 0, 5}, 1},
        {"stage 0", 0, 0, 0, 3, {6}, 0},
        {"stage 4", 0, 0, 4, 3, {6, 6, 6, 6, 6}, 0},
        {"fixed", 1, 2, 4, 0, {0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_field(rm::kCategoryEnabled, c.fixed_mode);
        set_field(rm::kCategoryIndex, c.fixed);
        set_field(kStageIndex, c.stage);
        set_field(rm::kActiveCategory, c.old);
        for (std::uint32_t i = 0; i < c.lowest_grade.size(); ++i) {
            const std::uint32_t course = 20 + i;
            set_field(kStageCourses + 4 * i, course);
            for (std::uint32_t g = 0; g < 7; ++g) f.put32(rm::course_request(course) + 0x50 + 4 * g, 0);
            f.put32(rm::course_request(course) + 0x50 + 4 * c.lowest_grade[i], 1);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(kLevelF, kManager, {});
        // The level, where it moves, and nothing else.
        test_support::GuestWrites writes;
        if (c.level != c.old) writes.u32(rm::field(rm::kActiveCategory), c.level);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST_F(StageEndTest, StatisticsCollectAndBook) {
    constexpr std::uint32_t kPoints = 0x5818;
    f.block(0x799B00, 0x200);
    f.block(0x79A200, 0x4200);
    f.block(0x79FB00 + 0x100, 0x100);  // flags beyond the fixture's page
    f.image32(0x5B0304, {f32(30.0f)});
    f.image32(0x5B0074, {f32(20.0f)});
    f.image32(0x5AFD30, {f32(10.0f)});
    f.image32(0x5C403C, {f32(0.5f)});
    f.image32(0x62821C, {f32(0.25f)});
    f.image32(0x5B0068, {f32(2.0f)});
    set_field(kPlayerCar, kCar);
    // Two scored cars among the entries, one not scored (kind 7).
    for (const auto& [entry, kind] : {std::pair{32u, 8u}, {100u, 8u}, {200u, 7u}}) {
        const std::uint32_t work = heap.alloc(0x400);
        f.put32(0x799B38 + 60 * entry, work);
        f.put8(0x79FB48 + entry, 2);
        f.put32(work + 0x5C, 4);
        f.put32(work + 0x3F8, 1);
        f.put32(work + 0x3FC, kind);
    }
    f.run(kStart, kManager, {});
    EXPECT_EQ(field(kStatsActive), 1u);
    EXPECT_EQ(f.u16(kManager + 0x581E), 0xFFFFu);
    // Speeds 35, 25, 15, 5 and NaN: 10, 8, 4, 2, 2 per scored car.
    f.put32(kCar + 0x5C, 2);
    for (const float speed : {35.0f, 25.0f, 15.0f, 5.0f, std::numeric_limits<float>::quiet_NaN()}) {
        f.memory.putf(kCar + 0x1F8, speed);
        f.run(kCollect, kManager, {});
    }
    EXPECT_EQ(field(kPoints), 2u * (10 + 8 + 4 + 2 + 2));
    EXPECT_EQ(f.u16(kManager + 0x581C), 10u);
    EXPECT_EQ(f.u16(kManager + 0x581E), 0xFFFFu) << "off the course-distance sequence: no runs";
    // Runs: contact (the grip counter) and a scored surface.
    set_field(kPoints, 0);
    f.put8(0x79FB48 + 32, 0);
    f.put8(0x79FB48 + 100, 0);
    f.put32(kCar + 0x5C, 1);
    f.put32(kCar + 0x250, 0x100);
    struct Frame {
        std::uint16_t p;
        std::uint8_t grip;
        std::uint32_t word2a8;
    };
    for (const Frame& fr : {Frame{100, 1, 0}, {110, 1, 0}, {110, 1, 0}, {105, 1, 0x4}, {120, 0, 0}, {130, 1, 0}}) {
        f.memory.put16(kCar + 0x260, fr.p);
        f.put8(kCar + 0xD36, fr.grip);
        f.put32(kCar + 0x2A8, fr.word2a8);
        f.run(kCollect, kManager, {});
    }
    EXPECT_EQ(f.u16(kManager + 0x581E), 100u) << "the start mark";
    EXPECT_EQ(f.u16(kManager + 0x5820), 10u) << "contact: 100 sets the mark, 110 adds 10, 120 breaks";
    EXPECT_EQ(f.u16(kManager + 0x5822), 130u);
    EXPECT_EQ(f.u16(kManager + 0x5824), 10u + 10) << "surface: 110 - 100, broken at 105, 130 - 120";
    // The end: d = 140 - 100 = 40; contact 10 / (40 x 0.5 x 2) = 0.25 -> 0;
    // surface 20 / (40 x 0.25 x 2) = 1 -> 10 points; average 23.5 over 20: 2 x 3.
    f.memory.put16(kCar + 0x260, 140);
    set_fieldf(kAverageSpeed, 23.5f);
    set_field(0x7610, 0);
    set_field(kStageCourses, 30);
    set_field(kStageCourses + 4, 31);
    set_field(kStageIndex, 1);
    f.put32(rm::course_request(30) + 4, 2);
    f.put32(rm::course_request(30) + 0x50 + 4 * 5, 2);
    f.put32(rm::course_request(31) + 0x0C, 1000);
    f.run(kEnd, kManager, {});
    EXPECT_EQ(field(kStatsActive), 0u);
    EXPECT_EQ(field(kPoints), 16u);
    EXPECT_EQ(f.u32(rm::course_request(31) + 0x6C), 16u) << "booked on the current stage's course";
    EXPECT_EQ(f.memory.f32(rm::course_request(31) + 0x70), 23.5f);
    EXPECT_EQ(f.u32(rm::course_request(31) + 0x0C), 1016u);
    // No distance and no runs: no ratio points (both quotients are NaN).
    f.memory.put16(kCar + 0x260, 100);
    f.memory.put16(kManager + 0x5820, 0);
    f.memory.put16(kManager + 0x5824, 0);
    set_fieldf(kAverageSpeed, 0.0f);
    set_field(kPoints, 3);
    f.run(kEnd, kManager, {});
    EXPECT_EQ(field(kPoints), 3u);
    EXPECT_EQ(f.u32(rm::course_request(31) + 0x0C), 1019u);
    // An event graded 4 on the rated course: nothing booked.
    f.put32(rm::course_request(30) + 0x50 + 4 * 4, 1);
    f.run(kEnd, kManager, {});
    EXPECT_EQ(f.u32(rm::course_request(31) + 0x0C), 1019u);
}

TEST_F(StageEndTest, NextCourseDraw) {
    f.block(0x960000, 0x1000);
    const auto record = [&](std::uint32_t i, std::uint32_t course, std::uint32_t kind) {
        const std::uint32_t r = 0x960000 + 16 * i;
        f.put32(r, course);
        f.put32(r + 8, kind);
        return r;
    };
    // Fixed mode 1: no draw.
    set_field(rm::kCategoryEnabled, 1);
    f.run(kDraw, kManager, {});
    EXPECT_EQ(field(kNextCourse), 0xFFFFFFFFu);
    EXPECT_EQ(field(kNextCourseDrawn), 1u);
    EXPECT_TRUE(f.calls.empty());
    // Mode 2 draws; no records: -1 and no random number.
    set_field(rm::kCategoryEnabled, 2);
    f.run(kDraw, kManager, {});
    EXPECT_EQ(field(kNextCourse), 0xFFFFFFFFu);
    EXPECT_EQ(rolled, 0u);
    // Others only (course 12 ranked at slot 0, course 13 ranked elsewhere only).
    f.memory.put16(word_of(12), 0x7773);
    f.memory.put16(word_of(13), 0x1117);
    area = {record(0, 12, 1), record(1, 13, 1), 0, record(2, 14, 2), record(3, 13, 3)};
    rolls = {5};
    f.run(kDraw, kManager, {});
    EXPECT_EQ(field(kNextCourse), 13u) << "5 mod 3 of {13, 14, 13}";
    // A lone preferred candidate: it, with one random number drawn.
    area.push_back(record(4, 40, 4));
    rolls = {7};
    rolled = 0;
    f.run(kDraw, kManager, {});
    EXPECT_EQ(field(kNextCourse), 40u);
    EXPECT_EQ(rolled, 1u);
    // Beyond five preferred candidates the surplus is not collected.
    area.clear();
    for (std::uint32_t i = 0; i < 8; ++i) area.push_back(record(i, 50 + i, 4));
    rolls = {7};
    rolled = 0;
    f.run(kDraw, kManager, {});
    EXPECT_EQ(field(kNextCourse), 52u) << "7 mod 5 of the first five";
}

// ---- The event classes' shared helpers -------------------------------------------------------

TEST_F(FrameServicesTest, RandomTableDrawsBelowTheBound) {
    constexpr std::uint32_t kFill = 0x4FC460;
    std::uint32_t seed = 12345, drawn = 0;
    f.stand_in(rm::kRand, 0, [&](TranslatedFixture&, const PcRaceCall&) {
        ++drawn;
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFFu;
    });
    const std::uint32_t table = heap.alloc(96);
    struct Case {
        std::int32_t bound;
        std::uint32_t draws;
    };
    for (const Case c : {Case{0, 0}, {1, 24}, {-5, 24}, {7, 24}}) {
        SCOPED_TRACE(c.bound);
        for (std::uint32_t i = 0; i < 24; ++i) f.put32(table + 4 * i, 0xEEEE);
        f.put32(table + 96, 0xEEEE);  // the word past the table, so that a write there shows
        std::uint32_t expect_seed = seed;
        std::vector<std::uint32_t> want;
        for (std::uint32_t i = 0; i < 24; ++i) {
            if (c.bound == 0) {
                want.push_back(0);
                continue;
            }
            expect_seed = expect_seed * 214013u + 2531011u;
            want.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>((expect_seed >> 16) & 0x7FFF) % c.bound));
        }
        drawn = 0;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kFill, table, {static_cast<std::uint32_t>(c.bound)});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(drawn, c.draws);
        // The whole difference: the 24 words drawn, and nothing past them.
        test_support::GuestWrites writes;
        for (std::uint32_t i = 0; i < 24; ++i) writes.u32(table + 4 * i, want[i]);
        EXPECT_TRUE(diff.wrote(writes));
        std::vector<std::uint32_t> got;
        for (std::uint32_t i = 0; i < 24; ++i) got.push_back(f.u32(table + 4 * i));
        for (const std::uint32_t v : got) EXPECT_LT(v, static_cast<std::uint32_t>(std::max(1, std::abs(c.bound))));
    }
}

TEST_F(FrameServicesTest, FloatRampCases) {
    constexpr std::uint32_t kRamp = 0x4FF610;
    imagef(0x628244, 1.0f);  // L
    imagef(0x628100, 5.0f);  // H
    imagef(0x628128, 0.5f);  // S
    imagef(0x62806C, 1.5f);  // M
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a, b, want;
    };
    for (const Case c : {Case{3.0f, 3.0f, 1.5f}, {2.0f, 1.0f, 1.5f}, {4.0f, 2.0f, 1.5f}, {5.0f, 2.0f, 1.0f},
                         {7.0f, 2.0f, 0.0f}, {9.0f, 2.0f, 0.0f}, {nan, 0.0f, 0.0f}, {0.0f, nan, 0.0f}}) {
        SCOPED_TRACE(c.a - c.b);
        f.registers.edx = 0xD0D0;
        const auto r = f.run(kRamp, 0x1234, {f32(c.a), f32(c.b)}, 0xA0A0);
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.fpu_top, 7u) << "one value left on the x87 stack";
        EXPECT_EQ(static_cast<float>(r.st0), c.want);
        EXPECT_EQ(r.eax, 0xA0A0u);
        EXPECT_EQ(r.edx, 0xD0D0u);
        EXPECT_EQ(r.ecx, f32(c.want));
    }
}

TEST_F(FrameServicesTest, HudWidgetMethods) {
    constexpr std::uint32_t kPopupF = 0x4FE6C0, kNoSpriteF = 0x4FE8E0, kAuxF = 0x4FE900, kMarkerWidgetF = 0x4FE920,
                            kMarkerWidgetOff = 0x4FE980, kLoopWidgetF = 0x4FE990, kScaleTo = 0x465310;
    f.stand_in(kScaleTo, 16);
    set_fieldf(kMarkerX, 11.0f);
    set_fieldf(kMarkerY, 22.0f);
    // The pop-up: the second word makes no difference.
    for (const std::uint32_t ignored : {0u, 0xDEADu}) {
        f.calls.clear();
        const auto r = f.run(kPopupF, kManager, {0x2B0099, ignored, f32(2.5f), 1, 0});
        EXPECT_EQ(r.removed, 20u);
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kReset, kConfigure, kCommit, kScaleTo}));
        for (const PcRaceCall& c : f.calls) EXPECT_EQ(c.ecx, hud(10));
        EXPECT_EQ(configured()[0].words, (std::vector<std::uint32_t>{0x2B0099, kNone, kNone, 5, 0, f32(11.0f),
                                                                    f32(22.0f), 0x3A83126F, 0x3A83126F, f32(1.0f), 0}));
        EXPECT_EQ(words(f.calls[3], 4), (std::vector<std::uint32_t>{f32(2.5f), f32(2.5f), 0x3EB33333, 0}));
        EXPECT_EQ(f.u32(hud(10) + 0x98), kManager + kMarkerX);
        EXPECT_EQ(f.u32(hud(10) + 0x9C), 1u);
        EXPECT_EQ(field(0x75EC), 1u);
        EXPECT_EQ(field(0x75F0), 1u);
    }
    // Words of the three chain resources.
    const auto a = f.run(kNoSpriteF, kManager, {5});
    EXPECT_EQ(a.eax, 5u);
    EXPECT_EQ(a.removed, 4u);
    EXPECT_EQ(f.run(kAuxF, kManager, {6}).eax, 6u);
    for (std::uint32_t j = 9; j <= 13; ++j) {
        const bool chain = j >= 10 && j <= 12;
        EXPECT_EQ(f.u32(hud(j) + 0x24), chain ? 5u : 0u) << j;
        EXPECT_EQ(f.u32(hud(j) + 0x04), chain ? 6u : 0u) << j;
    }
    // The marker widgets.
    f.calls.clear();
    f.run(kMarkerWidgetF, kManager, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kConfigure, kCommit})) << "not reset first";
    EXPECT_EQ(configured()[0].resource, hud(13));
    EXPECT_EQ(configured()[0].words, (std::vector<std::uint32_t>{0x460059, kNone, kNone, 5, 0, f32(11.0f),
                                                                f32(22.0f), f32(1.0f), f32(1.0f), f32(1.0f), 0}));
    EXPECT_EQ(f.u32(hud(13) + 0x98), kManager + kMarkerX);
    f.calls.clear();
    f.run(kMarkerWidgetOff, kManager, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kReset}));
    EXPECT_EQ(f.calls[0].ecx, hud(13));
    f.calls.clear();
    f.run(kLoopWidgetF, kManager, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kReset, kConfigure, kCommit}));
    EXPECT_EQ(configured()[0].resource, hud(14));
    EXPECT_EQ(configured()[0].words, (std::vector<std::uint32_t>{0x2B003E, kNone, kNone, 6, 3, f32(11.0f),
                                                                f32(22.0f), 0x3FA00000, 0x3FA00000, f32(1.0f), 0}));
    EXPECT_EQ(f.u32(hud(14) + 0x9C), 1u);
}

// ---- A whole frame -----------------------------------------------------------------------------

// The frame from the stub 0x46C200 to its tail into the voice pump, with
// every frame service translated: only routines outside the set (the
// fixture's stand-ins) answer, so a call that reached an unbuilt routine
// of the set would have no stand-in and fail.
class WholeFrameTest : public StageEndTest {
protected:
    void SetUp() override {
        StageEndTest::SetUp();
        for (const std::uint32_t a : {kGaugeStep, kTotalRoll, kBannerFrameStep, kPresentation, kCardTimer,
                                      kGaugeOnSprites, kLampPlace, kTrafficRelease})
            f.drop_stand_in(a);
        std::vector<std::uint8_t> cases(0x100, 0);
        f.image(0x4FB860, cases);
        f.image(0x4FED48, cases);
        f.image32(0x5E0AC8, {0, 0, 0});
        f.image32(0x5B020C, {0, 0});
        imagef(0x6282CC, 100.0f);
        imagef(0x5A460C, 1.0f);
        imagef(0x628138, 1.0f);
        f.image32(0x5B0304, {f32(30.0f)});
        f.image32(0x5B0074, {f32(20.0f)});
        f.image32(0x5AFD30, {f32(10.0f)});
        f.block(0x79FC00, 0x100);  // slot flags beyond the fixture's page
        f.put8(kView + 0x34A, 2);
        const std::uint32_t view = heap.alloc(0x2440);
        f.put32(kCar + 0x2B4, view);
        f.memory.putf(view + 0x2438, 1.0f);
        f.memory.putf(kCar + 0x1C4, 40.0f);
        answers[kVoicePump] = 0x77;
    }
};

TEST_F(WholeFrameTest, RaceStates20And16RunToTheVoicePump) {
    constexpr std::uint32_t kStub = 0x46C200;
    // State 20, the car rated on a course of the run and collecting.
    f.put32(kRaceState, 20);
    set_field(kStageCourses, 7);
    f.put32(kCar + 0x5C, 1);
    auto r = f.run(kStub, 0, {});
    EXPECT_EQ(r.eax, 0x77u) << "the voice pump's answer";
    EXPECT_EQ(addresses().back(), kVoicePump);
    EXPECT_EQ(f.calls_to(kTick).size(), 47u);
    EXPECT_EQ(f.calls_to(kPushLoad).size(), f.calls_to(kPop).size()) << "the matrix stack's depth kept";
    EXPECT_EQ(field(kStatsActive), 1u) << "the statistics started and collected";
    EXPECT_EQ(field(kPresentState), 1u) << "the stage rated";
    EXPECT_EQ(field(kSpeedSamples), 1u);
    // State 16 with an empty object list and no event: the racing steps too.
    f.put32(kRaceState, 16);
    set_field(rm::kObjectList, list_of({}));
    f.calls.clear();
    r = f.run(kStub, 0, {});
    EXPECT_EQ(r.eax, 0x77u);
    EXPECT_EQ(addresses().back(), kVoicePump);
    EXPECT_EQ(f.calls_to(kSine).size(), 1u);
    EXPECT_EQ(field(kSpeedSamples), 2u);
}

// ---- The followed car --------------------------------------------------------------------------

TEST_F(FrameServicesTest, GripCounterSpeedAverageAndTrafficWindDown) {
    constexpr std::uint32_t kGrip = 0x4FAE90, kAverage = 0x4FAFA0, kWindDown = 0x4FB020, kClose = 0x4401D0;
    f.drop_stand_in(kSpeedSampling);
    f.drop_stand_in(kTrafficRelease);
    set_field(kPlayerCar, kCar);
    for (const auto& [byte, want] : {std::pair{std::uint8_t{255}, 0u}, {std::uint8_t{80}, 1u}, {std::uint8_t{0}, 0u}}) {
        f.put8(kCar + 0xD36, byte);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kGrip, kManager, {});
        EXPECT_EQ(r.eax, want) << int(byte);
        EXPECT_EQ(r.ecx, kCar);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a test: nothing written";
    }
    // The average: the 20,000th sample still counts; the next call restarts.
    f.image32(0x5A460C, {f32(2.0f)});
    const std::uint32_t view = heap.alloc(0x2440);
    f.put32(kCar + 0x2B4, view);
    f.memory.putf(view + 0x2438, 0.5f);
    f.memory.putf(kCar + 0x1C4, 30.0f);
    set_field(kSpeedSamples, 19999);
    set_fieldf(kSpeedSum, 10.0f * 19999);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kAverage, kManager, {});
    const float sum = 10.0f * 19999 + 30.0f;
    const float kept = sum / 20000.0f * 2.0f * 0.5f;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(rm::field(kSpeedSamples), 20000)
                               .f32(rm::field(kSpeedSum), sum)
                               .f32(rm::field(kAverageSpeed), kept)));
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kAverage, kManager, {});
    // The restart: count and sum cleared, the average kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kSpeedSamples), 0).f32(rm::field(kSpeedSum), 0.0f)));
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kAverage, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(rm::field(kSpeedSamples), 1)
                               .f32(rm::field(kSpeedSum), 30.0f)
                               .f32(rm::field(kAverageSpeed), 30.0f)));
    // Without a car nothing moves.
    set_field(kPlayerCar, 0);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kAverage, kManager, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));

    // The wind-down: slot 8 untouched, a pending slot closed, running cars
    // marked (a marked car keeps its count) and bit 1 cleared.
    f.block(0x799B00, 0x200);
    f.block(0x79A000, 0x400);
    f.stand_in_event_close();
    const auto car_of = [&](std::uint32_t slot, std::uint32_t flags) {
        const std::uint32_t w = heap.alloc(0xD00);
        f.put32(0x799B38 + 60 * slot, w);
        f.put32(w + 0xC5C, flags);
        f.memory.put16(w + 0xB62, 9);
        f.memory.put16(w + 0xB64, 5);
        return w;
    };
    f.put8(0x79FB48 + 8, 2);
    const std::uint32_t player = car_of(8, 2);
    f.put8(0x79FB48 + 9, 1);
    f.put8(0x79FB48 + 10, 2);
    const std::uint32_t fresh = car_of(10, 2);
    f.put8(0x79FB48 + 31, 3);
    const std::uint32_t marked = car_of(31, 3);
    (void)player;
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kWindDown, 0, {});
    ASSERT_EQ(f.calls_to(kClose).size(), 1u);
    EXPECT_EQ(f.calls_to(kClose)[0].args[0], 9u);
    // The whole difference: the fresh car marked with its count, the
    // marked car's bit 1 cleared and its count kept, both cars' other
    // counter cleared; the player's slot untouched.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(fresh + 0xC5C, 1)
                               .u16(fresh + 0xB64, 60)
                               .u16(fresh + 0xB62, 0)
                               .u32(marked + 0xC5C, 1)
                               .u16(marked + 0xB62, 0)));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
