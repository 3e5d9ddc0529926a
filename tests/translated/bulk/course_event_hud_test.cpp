// The course event's HUD: the banner's preparation and its phases, the
// grade display, the pop-up chain and the HUD resources' tick.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "request_frame_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rf;
using rm::kManager;

constexpr std::uint32_t kPrepare = 0x4FC9A0, kStep = 0x4FCD40, kShowGrade = 0x4FC830, kPopup = 0x4FE760,
                        kHudTick = 0x4FC800;
constexpr std::uint32_t kConfigure = 0x465860, kCommit = 0x465970, kReset = 0x465250, kReady = 0x4652E0,
                        kScaleTo = 0x465310, kMove = 0x4653C0, kTickTranslated = 0x465AA0, kTick = 0x4659F0,
                        kSpriteSpeed = 0x428800, kSpriteColour = 0x428940;
// Addresses of floats in the guest image. The moves aim at one of the two positions less the
// banner's x, so with the values from SetUp the announced pair goes to 100 - 4 = 96 and the raised
// pair to 150 - 4 = 146.
constexpr std::uint32_t kBannerX = 0x850B90, kAnnouncedX = 0x5E0C78, kRaisedX = 0x5E0C88, kTint = 0x5E0C90;
// Offsets within the manager, for field and set_field, not guest addresses like the constants
// above.
constexpr std::uint32_t kCurrent = 0x80, kPopupWait = 0x75F0, kPopupRelease = 0x75F4;
// Stands both for a resource handle at +8 with no sprite and for the two configure arguments that
// are left unset.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Address of resource j in the manager's array of 160-byte records; hud(5) is kManager + 0x5828 +
// 0x320. The tests use 0 to 2 for the grade display, 3 and 4 (A and B) for the announcement, 5 and
// 6 (C and D) for the in-race sprites, and 10 to 12 (P1 to P3) for the pop-up.
std::uint32_t hud(std::uint32_t j) { return kManager + 0x5828 + 160 * j; }
float as_float(std::uint32_t w) { return std::bit_cast<float>(w); }

class CourseEventHudTest : public RequestFrameTest {
protected:
    std::set<std::uint32_t> ready;  // resources the ready test answers 1 for
    void SetUp() override {
        RequestFrameTest::SetUp();
        for (const std::uint32_t a : {kBannerPrepare, kBannerStep, kGradeDisplay, kPopupStep}) f.drop_stand_in(a);
        f.block(0x850B00, 0x100);
        // x of the announced and raised positions, and the tint factor.
        f.image32(kAnnouncedX, {f32(100.0f), 0, 0, 0, f32(150.0f), 0, f32(10.0f)});
        f.put32(kBannerX, f32(4.0f));
        for (const std::uint32_t a : {kCommit, kTick, kTickTranslated, kSpriteSpeed, kSpriteColour}) f.stand_in(a, 0);
        // The second argument is the number of stack bytes the callee removes. Configure takes
        // eleven words, hence 44, and the scale and move calls take four, hence 16; a wrong count
        // would leave the caller's stack out of step after the call.
        f.stand_in(kConfigure, 44);
        f.stand_in(kScaleTo, 16);
        f.stand_in(kMove, 16);
        f.stand_in(kReady, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return ready.count(c.ecx) ? 1u : 0u; });
        // No resource owns a sprite at the start. A test that needs one writes a handle at +8
        // itself.
        for (std::uint32_t j = 0; j < 15; ++j) f.put32(hud(j) + 8, kNone);
    }
    // The calls as (address, resource) pairs.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ui_calls() const {
        // Takes in every logged call without filtering by address, so comparing the whole list
        // also proves that nothing else was called and that the order holds.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const PcRaceCall& c : f.calls) out.emplace_back(c.address, c.ecx);
        return out;
    }
    // Reads n argument words starting at index from as floats. The comparisons made with the
    // result are exact, so the expected literals need the f suffix to match.
    std::vector<float> floats(const PcRaceCall& c, std::uint32_t from, std::uint32_t n) const {
        std::vector<float> out;
        for (std::uint32_t i = 0; i < n; ++i) out.push_back(as_float(c.args[from + i]));
        return out;
    }
};

TEST_F(CourseEventHudTest, PrepareConfiguresTheBannerAndClearsTheGradeDisplay) {
    // Kind 5, variant 1, with the word at +0x78 set: this selects scene 0x2B0024 for D, the last
    // row of the table below.
    const std::uint32_t kr = kind_record(0, 5, 1);
    f.put32(kr + 0x78, 1);
    // Phase and x start at values other than the expected zeros, since a write that changes
    // nothing would not show in the diff.
    set_field(kBannerPhase, 3);
    f.put32(kBannerX, f32(9.0f));
    set_field(kPopupPhase, 1);  // a pop-up waiting
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kPrepare, kManager, {kr}).removed, 4u);
    using P = std::pair<std::uint32_t, std::uint32_t>;
    // The grade display is cleared from resource 2 down to 0, before any banner resource is
    // configured.
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kReset, hud(2)}, {kReset, hud(1)}, {kReset, hud(0)}, {kConfigure, hud(3)},
                                          {kConfigure, hud(4)}, {kConfigure, hud(5)}, {kConfigure, hud(6)}}));
    const std::vector<PcRaceCall> c = f.calls_to(kConfigure);
    // One row for each of A, B, C and D, holding arguments 0, 3 and 4. A and B are configured with
    // 1 as argument 4, C and D with 0.
    const std::uint32_t want[4][3] = {{0x2B0020, 2, 1}, {0x2B003E, 3, 1}, {0x2B0020, 2, 0}, {0x2B0024, 3, 0}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i].args[0], want[i][0]) << i;
        EXPECT_EQ(c[i].args[1], kNone);
        EXPECT_EQ(c[i].args[2], kNone);
        EXPECT_EQ(c[i].args[3], want[i][1]) << i;
        EXPECT_EQ(c[i].args[4], want[i][2]) << i;
        EXPECT_EQ(floats(c[i], 5, 5), (std::vector<float>{170.0f, -20.0f, 1.0f, 4.0f, 1.0f}));
        EXPECT_EQ(c[i].args[10], 0u);
    }
    // The banner's phase and x; the pop-up's phase and the rest kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kBannerPhase), 0).f32(kBannerX, 0.0f)));
}

TEST_F(CourseEventHudTest, KindIcons) {
    struct Case {
        std::uint32_t kind, variant, sub, w70, w74, w78;
        std::uint32_t scene, mode;
    };
    // Columns are kind, variant, low byte of +8, the words at +0x70, +0x74 and +0x78, then the
    // expected scene and mode. Those words can switch the scene within a kind: kind 6 gives
    // 0x2B0025 with +0x70 set and 0x2B0023 without. Scene 0 is expected for combinations that have
    // no icon, such as kind 2 variant 3, while kinds 0, 20 and 25 share 0x2B003A.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 0x460050, 1},  {2, 2, 0, 0, 0, 0, 0x2B002A, 0},  {2, 3, 0, 0, 0, 0, 0, 0},
        {5, 0, 0, 0, 0, 0, 0x2B0037, 0},  {5, 2, 0, 0, 0, 1, 0x460051, 0},  {6, 0, 0, 1, 0, 0, 0x2B0025, 0},
        {6, 0, 0, 0, 0, 0, 0x2B0023, 0},  {8, 0, 0, 0, 1, 0, 0x2B0026, 0},  {11, 2, 0, 0, 0, 0, 0x460053, 0},
        {13, 0, 0, 0, 0, 0, 0x46004B, 1}, {14, 9, 0, 0, 0, 0, 0x460045, 1}, {16, 4, 0, 0, 0, 0, 0x460044, 1},
        {16, 0, 0, 0, 0, 0, 0x460043, 0}, {16, 6, 2, 0, 0, 0, 0x46005F, 0}, {16, 6, 3, 0, 0, 0, 0, 0},
        {16, 7, 0, 0, 0, 0, 0, 0},        {20, 0, 0, 0, 0, 0, 0x2B003A, 0}, {0, 0, 0, 0, 0, 0, 0x2B003A, 0},
        {25, 0, 0, 0, 0, 0, 0x2B003A, 0}, {24, 0, 0, 0, 0, 0, 0x460047, 0},
        // Every kind of one scene, none of them played in mode 1.
        {3, 1, 0, 0, 0, 0, 0x2B0035, 0},  {4, 0, 0, 0, 0, 0, 0x2B0022, 0},  {7, 0, 0, 0, 0, 0, 0x2B0021, 0},
        {9, 0, 0, 0, 0, 0, 0x460048, 0},  {10, 0, 0, 0, 0, 0, 0x460054, 0}, {12, 0, 0, 0, 0, 0, 0x46004F, 0},
        {15, 0, 0, 0, 0, 0, 0x46004D, 0}, {17, 0, 0, 0, 0, 0, 0x460052, 0}, {18, 0, 0, 0, 0, 0, 0x46004E, 0},
        {19, 0, 0, 0, 0, 0, 0x460049, 0}, {21, 0, 0, 0, 0, 0, 0x460046, 0}, {22, 0, 0, 0, 0, 0, 0x46003E, 0},
        {23, 0, 0, 0, 0, 0, 0x46004A, 0},
        // Kind 11's variants 0 to 3; kind 16 below variant 0.
        {11, 0, 0, 0, 0, 0, 0x460053, 0}, {11, 1, 0, 0, 0, 0, 0x2B0033, 0}, {11, 3, 0, 0, 0, 0, 0, 0},
        {16, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const std::uint32_t kr = kind_record(0, c.kind, c.variant);
        // Only the low byte counts. The upper bytes are filled so that a read of the full word
        // would miss sub 2 of kind 16 variant 6, which expects 0x46005F.
        f.put32(kr + 8, 0xABCDEF00 | c.sub);
        f.put32(kr + 0x70, c.w70);
        f.put32(kr + 0x74, c.w74);
        f.put32(kr + 0x78, c.w78);
        // Without this, index 3 below would keep finding the first case's call.
        f.calls.clear();
        f.run(kPrepare, kManager, {kr});
        // The fourth configure call is the one for D, which carries the icon of the kind.
        const PcRaceCall d = f.calls_to(kConfigure)[3];
        EXPECT_EQ(d.args[0], c.scene) << c.kind << "/" << c.variant << "/" << c.sub;
        EXPECT_EQ(d.args[4], c.mode) << c.kind << "/" << c.variant;
    }
}

TEST_F(CourseEventHudTest, AnnouncementThenInRaceSprites) {
    // Phase 0 commits A and B, then starts their scaling and their move, and goes on to phase 1 in
    // the same run.
    f.run(kStep, kManager, {});
    using P = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kCommit, hud(3)}, {kCommit, hud(4)}, {kScaleTo, hud(3)}, {kScaleTo, hud(4)},
                                          {kMove, hud(3)}, {kMove, hud(4)}}));
    EXPECT_EQ(floats(f.calls_to(kScaleTo)[0], 0, 3), (std::vector<float>{1.0f, 1.0f, 0.2f}));
    EXPECT_EQ(floats(f.calls_to(kMove)[1], 0, 3), (std::vector<float>{96.0f, -50.0f, 0.2f}));
    EXPECT_EQ(f.calls_to(kMove)[1].args[3], 0u);
    EXPECT_EQ(field(kBannerPhase), 1u);
    // Phase 1: B is not asked while A is not ready.
    f.calls.clear();
    // B alone is ready, so the single query for A shows that the test stops at the first resource
    // that is not ready.
    ready = {hud(4)};
    f.run(kStep, kManager, {});
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kReady, hud(3)}}));
    EXPECT_EQ(field(kBannerPhase), 1u);
    ready = {hud(3)};
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kReady, hud(3)}, {kReady, hud(4)}}));
    // With both ready, one run resets A and B, brings in C and D and moves on to phase 2.
    ready = {hud(3), hud(4)};
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_EQ(ui_calls(),
              (std::vector<P>{{kReady, hud(3)}, {kReady, hud(4)}, {kReset, hud(3)}, {kReset, hud(4)}, {kCommit, hud(5)},
                              {kCommit, hud(6)}, {kScaleTo, hud(5)}, {kScaleTo, hud(6)}, {kMove, hud(5)},
                              {kMove, hud(6)}}));
    EXPECT_EQ(field(kBannerPhase), 2u);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls.empty()) << "phase 2 waits";
    // The step does not leave phase 2 by itself, so the test sets the next phase. The log is still
    // empty from the check above.
    set_field(kBannerPhase, 3);
    f.run(kStep, kManager, {});
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kMove, hud(5)}, {kMove, hud(6)}}));
    // The raised x is 150 - 4 = 146. The phase stays at 3 after the move, so the step leaves it to
    // be advanced elsewhere.
    EXPECT_EQ(floats(f.calls_to(kMove)[0], 0, 3), (std::vector<float>{146.0f, -100.0f, 0.5f}));
    EXPECT_EQ(field(kBannerPhase), 3u);
    // Phase 5 takes C and D down, and in phase 6 the step makes no calls.
    set_field(kBannerPhase, 5);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kReset, hud(5)}, {kReset, hud(6)}}));
    set_field(kBannerPhase, 6);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(CourseEventHudTest, HoldPausesTheInRaceSprites) {
    set_field(kBannerPhase, 4);
    f.put32(hud(5) + 8, 21);  // C has a sprite, D has none
    set_field(kEventHold, 1);
    f.run(kStep, kManager, {});
    ASSERT_EQ(f.calls_to(kSpriteSpeed).size(), 1u);
    EXPECT_EQ(f.calls_to(kSpriteSpeed)[0].args[0], 21u);
    EXPECT_EQ(f.calls_to(kSpriteSpeed)[0].args[1], 0u);
    // The word at +0x20 records that the sprite is paused. It is what keeps a held event from
    // setting speed 0 again on the next run.
    EXPECT_EQ(f.u32(hud(5) + 0x20), 1u);
    EXPECT_EQ(f.u32(hud(6) + 0x20), 0u) << "a resource without a sprite is left alone";
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls_to(kSpriteSpeed).empty()) << "already paused";
    set_field(kEventHold, 0);
    // Resuming takes the speed from the resource's own +0x3C, so a value other than 1 shows that
    // it is read and not assumed.
    f.put32(hud(5) + 0x3C, f32(1.5f));
    f.run(kStep, kManager, {});
    ASSERT_EQ(f.calls_to(kSpriteSpeed).size(), 1u);
    EXPECT_EQ(f.calls_to(kSpriteSpeed)[0].args[1], f32(1.5f));
    EXPECT_EQ(f.u32(hud(5) + 0x20), 0u);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls_to(kSpriteSpeed).empty()) << "already running";
}

TEST_F(CourseEventHudTest, TintByTheFallenMeasure) {
    set_field(kBannerPhase, 4);
    const std::uint32_t r = event(0, 0, 10, kind_record(0, 1));
    set_field(kCurrent, r);
    struct Case {
        float measure, base;
        // Zero can serve as the marker because an applied tint has 0xFF in its top byte.
        std::uint32_t colour;  // 0: no tint
    };
    const float big = std::numeric_limits<float>::max();
    // With c = (measure - base) * 10, a tint comes only when c is below 0, which also rules out
    // NaN. Blue and alpha stay at 0xFF while green and red take the low byte of v = 255 - c, with
    // c truncated. For 1.0 and 2.5, c is -15 and v is 270, or 0x10E, so the byte is 14 and the
    // colour 0xFF0E0EFF.
    const Case cases[] = {
        {-0.0f, 0.0f, 0},                                   // -0.0 is not below 0.0
        {5.0f, 5.0f, 0},                                    // 0.0
        {1.0f, 2.5f, 0xFF0000FF | 14u << 16 | 14u << 8},    // c = -15: v = 270, its low byte
        {-big, big, 0xFF0000FF},                            // c out of range: v = 0
        {std::nanf(""), 0.0f, 0},
    };
    for (const Case& c : cases) {
        f.memory.putf(r + kCeMeasure, c.measure);
        f.memory.putf(r + kCeMeasureBase, c.base);
        f.calls.clear();
        f.run(kStep, kManager, {});
        if (c.colour == 0) {
            EXPECT_TRUE(f.calls_to(kSpriteColour).empty()) << c.measure << " " << c.base;
            continue;
        }
        ASSERT_EQ(f.calls_to(kSpriteColour).size(), 1u);
        // C has no sprite in this test, yet the colour call is still made with its empty handle,
        // unlike the speed call, which is skipped for a resource without one.
        EXPECT_EQ(f.calls_to(kSpriteColour)[0].args[0], kNone) << "C's handle";
        EXPECT_EQ(f.calls_to(kSpriteColour)[0].args[1], c.colour) << c.measure << " " << c.base;
    }
    // A positive factor and a small fall: c = -0.5, t = 0, v = 255.
    f.memory.putf(r + kCeMeasure, 0.0f);
    // The difference -0.05 times 10 gives about -0.5, which truncates to 0, so a fall this small
    // still makes the call, with plain white.
    f.memory.putf(r + kCeMeasureBase, 0.05f);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_EQ(f.calls_to(kSpriteColour)[0].args[1], 0xFFFFFFFFu);
    set_field(kCurrent, 0);
    f.calls.clear();
    f.run(kStep, kManager, {});
    EXPECT_TRUE(f.calls_to(kSpriteColour).empty()) << "no current event";
}

TEST_F(CourseEventHudTest, GradeDisplayByGrade) {
    struct Case {
        std::uint32_t grade, mark, scene1, scene0;
    };
    // The mark changes between grades 3 and 4, and the comparison is signed: 0xFFFFFFFF counts as
    // -1 and gets the lower mark. Outside 0 to 6 both scenes are 0. Within the range scene1 counts
    // down from 0x2B0031, so grade 4 gives 0x2B002D, but scene0 does not follow one run: grade 3
    // gives 0x2C0083 and grade 4 gives 0x2C0080.
    const Case cases[] = {{0, 0x2B001F, 0x2B0031, 0x2C0086}, {3, 0x2B001F, 0x2B002E, 0x2C0083},
                          {4, 0x2B001E, 0x2B002D, 0x2C0080}, {6, 0x2B001E, 0x2B002B, 0x2C0082},
                          {7, 0x2B001E, 0, 0},               {0xFFFFFFFF, 0x2B001F, 0, 0}};
    for (const Case& c : cases) {
        f.calls.clear();
        // The configure stand-in stores the scene as the resource's own
        // configure does.
        f.stand_in(kConfigure, 44, [](TranslatedFixture& fx, const PcRaceCall& call) {
            fx.put32(call.ecx, call.args[0]);
            return 0u;
        });
        std::vector<std::uint32_t> committed;
        f.stand_in(kCommit, 0, [&](TranslatedFixture& fx, const PcRaceCall& call) {
            // Reads the scene at the moment of the commit, which proves that each resource was
            // already configured with the right one, not merely that the calls came in order.
            committed.push_back(fx.u32(call.ecx));
            return 0u;
        });
        EXPECT_EQ(f.run(kShowGrade, kManager, {c.grade}).removed, 4u);
        using P = std::pair<std::uint32_t, std::uint32_t>;
        EXPECT_EQ(ui_calls(), (std::vector<P>{{kConfigure, hud(2)}, {kConfigure, hud(1)}, {kConfigure, hud(0)},
                                              {kCommit, hud(2)}, {kCommit, hud(1)}, {kMove, hud(0)},
                                              {kCommit, hud(0)}}));
        EXPECT_EQ(committed, (std::vector<std::uint32_t>{c.mark, c.scene1, c.scene0})) << c.grade;
        const std::vector<PcRaceCall> conf = f.calls_to(kConfigure);
        EXPECT_EQ(conf[0].args[3], 2u);
        EXPECT_EQ(conf[1].args[3], 3u);
        EXPECT_EQ(conf[2].args[3], 4u);
        // Resource 0 starts at x = -500 and is sent to x = 30 at the same height, and that move is
        // started before its commit.
        EXPECT_EQ(floats(conf[2], 5, 5), (std::vector<float>{-500.0f, -90.0f, 1.0f, 1.0f, 3.0f}));
        EXPECT_EQ(floats(conf[0], 5, 5), (std::vector<float>{170.0f, -70.0f, 1.0f, 1.0f, 0.6f}));
        EXPECT_EQ(floats(f.calls_to(kMove)[0], 0, 3), (std::vector<float>{30.0f, -90.0f, 0.8f}));
    }
}

TEST_F(CourseEventHudTest, PopupChain) {
    set_field(kPopupPhase, 1);
    // With this set, phase 1 holds the pop-up until the banner reaches phase 4, C has stopped
    // moving and D answers ready, tested in that order.
    set_field(kPopupWait, 1);
    set_field(kBannerPhase, 3);
    // Gives each of P1's forty words its own value, so a word that is skipped or copied to the
    // wrong place shows in the diff.
    for (std::uint32_t i = 0; i < 40; ++i) f.put32(hud(10) + 4 * i, 0x1000 + i);
    f.run(kPopup, kManager, {});
    f.run(kPopup, kManager, {});
    EXPECT_EQ(field(kPopupPhase), 1u) << "waits while the banner is not in phase 4";
    EXPECT_TRUE(f.calls.empty());
    set_field(kBannerPhase, 4);
    // The word at +0x88 is a resource's move flag. The code reads it directly, without a call, so
    // the log stays empty while C moves.
    f.put32(hud(5) + 0x88, 1);
    f.run(kPopup, kManager, {});
    EXPECT_TRUE(f.calls.empty()) << "C still moving: D is not asked";
    f.put32(hud(5) + 0x88, 0);
    f.run(kPopup, kManager, {});
    EXPECT_EQ(f.calls_to(kReady).size(), 1u);
    EXPECT_EQ(field(kPopupPhase), 1u) << "D not ready";
    ready = {hud(6)};
    f.calls.clear();
    // Filled with a byte that none of the expected words contain, so that every copied or cleared
    // word differs from before and appears as a write.
    f.write(hud(11), std::vector<std::uint8_t>(160, 0xEE));  // P2 before the copy
    const auto moved = test_support::GuestDiff::writable(f.memory);
    f.run(kPopup, kManager, {});
    using P = std::pair<std::uint32_t, std::uint32_t>;
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kReady, hud(6)}, {kReset, hud(6)}, {kReset, hud(10)}, {kCommit, hud(11)},
                                          {kMove, hud(11)}, {kScaleTo, hud(11)}}));
    // P1 copied into P2 up to its follow words, which are cleared; the
    // phase on.
    test_support::GuestWrites wr;
    // The first 0x98 bytes are 38 words, which leaves the two at 0x98 and 0x9C to be cleared. The
    // wait flag is not in the list, so it must keep its value.
    for (std::uint32_t i = 0; i < 0x98 / 4; ++i) wr.u32(hud(11) + 4 * i, 0x1000 + i);
    wr.u32(hud(11) + 0x98, 0).u32(hud(11) + 0x9C, 0).u32(rm::field(kPopupPhase), 2);
    EXPECT_TRUE(moved.wrote(wr));
    EXPECT_EQ(floats(f.calls_to(kMove)[0], 0, 3), (std::vector<float>{146.0f, -110.0f, 0.35f}));
    EXPECT_EQ(floats(f.calls_to(kScaleTo)[0], 0, 3), (std::vector<float>{0.75f, 0.75f, 0.35f}));
    // In flight while P2's move flag stays set.
    f.calls.clear();
    for (int i = 0; i < 3; ++i) f.run(kPopup, kManager, {});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(field(kPopupPhase), 2u);
    f.put32(hud(11) + 0x88, 0);
    f.run(kPopup, kManager, {});
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kReset, hud(12)}, {kCommit, hud(12)}, {kReset, hud(11)}}));
    // Word 0 has come from P1 by way of P2, but +0x28 is set to 1 in place of the pattern's
    // 0x100A.
    EXPECT_EQ(f.u32(hud(12) + 0x28), 1u);
    EXPECT_EQ(f.u32(hud(12)), 0x1000u);
    EXPECT_EQ(field(kPopupPhase), 3u);
    f.calls.clear();
    f.run(kPopup, kManager, {});
    EXPECT_TRUE(f.calls.empty()) << "parked";
    // Phase 3 does not end by itself. Phase 4 resets all three pop-up resources, whichever are
    // showing, and returns the phase to 0.
    set_field(kPopupPhase, 4);
    f.run(kPopup, kManager, {});
    EXPECT_EQ(ui_calls(), (std::vector<P>{{kReset, hud(10)}, {kReset, hud(11)}, {kReset, hud(12)}}));
    EXPECT_EQ(field(kPopupPhase), 0u);
}

TEST_F(CourseEventHudTest, ReleaseMovesThePopupOnWhateverTheBanner) {
    set_field(kPopupPhase, 1);
    set_field(kPopupRelease, 1);
    set_field(kBannerPhase, 0);
    // The banner is in phase 0 and the wait is on, so without the release this run would leave the
    // pop-up in phase 1.
    set_field(kPopupWait, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kPopup, kManager, {});
    // The phase on and the release taken; the wait for the banner kept;
    // P2's follow words were 0 already.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(kPopupPhase), 2).u32(rm::field(kPopupRelease), 0)));
    EXPECT_TRUE(f.calls_to(kReady).empty());
}

TEST_F(CourseEventHudTest, TickOfTheHudResources) {
    // The fifteen figures tick within the set (0x465AA0 is one of its
    // routines): each of kind 1 formats its own value, in order; then the
    // icon tick leaves the set.
    constexpr std::uint32_t kFormat = 0x5802DD;
    std::vector<std::uint32_t> formatted;
    f.stand_in(kFormat, 0, [&formatted](TranslatedFixture& fx, const PcRaceCall& c) {
        formatted.push_back(c.args[2]);
        const std::string text = std::to_string(c.args[2]);
        for (std::size_t i = 0; i <= text.size(); ++i)
            fx.put8(c.args[0] + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(text.c_str()[i]));
        return static_cast<std::uint32_t>(text.size());
    });
    // What a kind 1 figure reads: the unit flag and factor, the HUD's
    // origin and centre, digit font 2 and its advance.
    f.block(0x7C24BC, 4);
    f.image32(0x62806C, {std::bit_cast<std::uint32_t>(1.0f)});
    f.image32(0x64B26C, {40, 7, 3});
    f.image32(0x6281C8, {std::bit_cast<std::uint32_t>(320.0f), std::bit_cast<std::uint32_t>(240.0f)});
    std::vector<std::uint32_t> fonts(30);
    // Each font has ten digit entries, so digit d of font 2 is entry 2 * 10 + d.
    for (std::uint32_t d = 0; d < 10; ++d) fonts[20 + d] = 0x300D0 + d;
    f.image32(0x688DE0, fonts);
    f.image32(0x5C6F28, {5, 6, 9});
    for (const std::uint32_t a : {0x42D280u, 0x429530u, 0x42CC00u}) f.stand_in(a, 0);
    for (std::uint32_t j = 0; j < 15; ++j) {
        f.put32(hud(j), 100 + j);    // value
        // SetUp left each handle at kNone; here every figure gets handle 0.
        f.put32(hud(j) + 8, 0);      // handle
        f.put32(hud(j) + 0x24, 1);   // kind 1: the value alone
    }
    f.stand_in(kTick, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x55u; });
    const TranslatedFixture::Result out = f.run(kHudTick, kManager, {});
    std::vector<std::uint32_t> expected;
    // The values run from 100 to 114, all different, so the comparison fails if a figure is left
    // out, repeated or taken out of order.
    for (std::uint32_t j = 0; j < 15; ++j) expected.push_back(100 + j);
    EXPECT_EQ(formatted, expected);
    ASSERT_FALSE(f.calls.empty());
    EXPECT_EQ(f.calls.back().address, kTick);
    EXPECT_EQ(f.calls.back().ecx, kManager + 0x74E8);
    EXPECT_EQ(f.calls_to(kTickTranslated).size(), 0u) << "the figures' tick runs within the set";
    EXPECT_EQ(out.eax, 0x55u) << "the icon tick's answer";
    EXPECT_EQ(out.removed, 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
