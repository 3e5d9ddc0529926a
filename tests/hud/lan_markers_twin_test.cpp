// The LAN racers' markers and name tags drawn by the navigation display's
// native copy and by the bulk set's body over one race: the bulk body's
// matrix, projection and sight callees are answered the way the native copy
// computes them (the same matrix stack, the car's place on screen and the
// course sight test), its drawing callees recorded as the display records
// them, and both draw lists compared record by record.
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "lan_markers_twin_rig.h"
#include "navi_display_fixture.h"
#include "support/synthetic_image.h"
#include "support/twin_rulings_modules_hud.h"
#include "translated/bulk/bulk_set.h"

namespace lan_markers_twin {
namespace {

std::string describe(const RaceHudDraw& d) {
    std::string s = std::to_string(d.kind) + ":";
    for (u32 p : d.params) s += " " + std::to_string(p);
    s += " '" + std::string(reinterpret_cast<const char*>(d.data), strnlen(reinterpret_cast<const char*>(d.data), 72)) + "'";
    return s;
}

// A refused frame fails as a whole: what either drew before it is not kept.
void expect_same(const Result& a, const Result& b, const std::string& what) {
    EXPECT_EQ(b.format_words, std::vector<u32>{}) << what << ": the name goes through \"%s\"";
    EXPECT_EQ(b.depth_left, 0) << what << ": the matrix stack as the body found it";
    EXPECT_EQ(a.refused, b.refused) << what;
    if (a.refused) return;
    std::vector<std::string> x, y;
    for (const auto& d : a.draws) x.push_back(describe(d));
    for (const auto& d : b.draws) y.push_back(describe(d));
    EXPECT_EQ(x, y) << what;
    EXPECT_EQ(a.text_words, b.text_words) << what;
}

TEST(LanMarkersTwin, TheDisplaysCopyAndTheBulkBodyDrawTheSame) {
    // The bulk set runs over an installed image; the race's own blocks hold
    // what both copies read.
    const velora::test_support::ImageStateScope image_state;
    std::string error;
    ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
    const struct Case {
        const char* name;
        void (*set)(TwinRace&);
        bool refused;
        std::size_t draws;  // the native copy's, so that a row that draws nothing is seen
    } cases[] = {
        {"name alone, near", [](TwinRace& r) { r.racer(1, -20.0f, 1); }, false, 8},
        {"name alone at the tag's full distance", [](TwinRace& r) { r.racer(1, -99.5f, 2); }, false, 8},
        {"marker and fading name", [](TwinRace& r) { r.racer(1, -125.0f, 3); }, false, 9},
        {"marker at the tag band's end", [](TwinRace& r) { r.racer(1, -150.0f, 4); }, false, 1},
        {"marker, full", [](TwinRace& r) { r.racer(1, -200.0f, 5); }, false, 1},
        {"marker fading", [](TwinRace& r) { r.racer(1, -450.0f, 0); }, false, 1},
        {"at the nearest depth: faded out", [](TwinRace& r) { r.racer(1, -500.0f, 1); }, false, 0},
        {"beyond the nearest depth", [](TwinRace& r) { r.racer(1, -500.5f, 1); }, false, 0},
        {"behind the camera", [](TwinRace& r) { r.racer(1, 30.0f, 1); }, false, 0},
        {"hidden by the ground",
         [](TwinRace& r) {
             r.racer(1, -200.0f, 1);
             r.ground_high = true;
         },
         false, 0},
        {"route window: 50 ahead in, 51 out",
         [](TwinRace& r) {
             r.memory.put16(Race::car(0) + 0x260, 100);
             r.racer(1, -200.0f, 1, 150);
             r.racer(2, -220.0f, 2, 151);
             r.racer(3, -240.0f, 3, 50);
             r.racer(4, -260.0f, 4, 49);
         },
         false, 2},
        {"order flags and skipped cars",
         [](TwinRace& r) {
             r.racer(1, -200.0f, 1);
             r.racer(2, -300.0f, 2);
             r.memory.put8(Race::car(2) + 0x08, 1);
             r.racer(3, -250.0f, 3);
             r.memory.put8(0x79FB48 + 8 + 3, 3);
             r.racer(4, -120.0f, 4);
             r.racer(5, -350.0f, 5);
         },
         false, 1 + 9 + 1},
        {"two names", [](TwinRace& r) { r.racer(1, -30.0f, 0), r.racer(2, -60.0f, 5); }, false, 16},
        {"race record 6 with a marker only", [](TwinRace& r) { r.racer(1, -300.0f, 6); }, false, 1},
        {"race record 6 with a name: refused at the colour", [](TwinRace& r) { r.racer(1, -50.0f, 6); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwinRace a, b;
        c.set(a);
        c.set(b);
        const Result n = native(a);
        const Result t = bulk(b);
        EXPECT_EQ(n.refused, c.refused);
        EXPECT_EQ(n.draws.size(), c.draws);
        expect_same(n, t, c.name);
    }
}

// A racer placed where no number is (a peer's race state carries raw float
// bits): the game's x87 comparisons take the unordered branches, so both
// twins draw its marker at full alpha and no name tag, a race record past
// the six name colours included (an infinite one is placed at no number
// on screen either); the largest finite depth is drawn alike too.
TEST(LanMarkersTwin, ARacerPlacedOffTheNumbersGetsTheMarkerOnBothTwins) {
    const velora::test_support::ImageStateScope image_state;
    std::string error;
    ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct Case {
        const char* name;
        float z;
        u32 record;
        std::size_t markers, tags;
        bool off_the_numbers;  // the target's refusal check applies
    } cases[] = {{"a NaN depth", nan, 1, 1, 0, true},
                 {"a NaN depth, race record 6", nan, 6, 1, 0, true},
                 {"a NaN depth of other bits", std::bit_cast<float>(0xFFC12345u), 2, 1, 0, true},
                 {"an infinite depth", -inf, 1, 1, 0, true},
                 {"the largest depth", -3.4e38f, 1, 0, 0, false}};
    const auto count = [](const Result& r, u32 kind) {
        std::size_t n = 0;
        for (const RaceHudDraw& d : r.draws) n += d.kind == kind ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwinRace a, b;
        a.racer(1, c.z, c.record);
        b.racer(1, c.z, c.record);
        EXPECT_EQ(velora::test_support::modules_hud_rulings::racer_placed_off_the_numbers(a.memory), c.off_the_numbers);
        const Result n = native(a);
        const Result t = bulk(b);
        EXPECT_FALSE(n.refused);
        EXPECT_FALSE(t.refused) << t.why;
        expect_same(n, t, c.name);
        for (const Result* r : {&n, &t}) {
            EXPECT_EQ(count(*r, 0x429580), c.markers);
            EXPECT_EQ(count(*r, 0x42CDD0), c.tags);
        }
    }
    // A tag whose screen position lies past the 32-bit range: its words are
    // the low halves of the runtime's 64-bit conversion on both twins.
    for (const float x : {1.0e9f, -1.0e9f, 1.0e13f}) {
        SCOPED_TRACE(x);
        TwinRace a, b;
        for (TwinRace* r : {&a, &b}) {
            r->racer(1, -20.0f, 1);
            r->memory.putf(Race::car(1) + 0xB0 + 48, x);
            r->memory.putf(Race::car(1) + 0x14, x);
        }
        const Result n = native(a), t = bulk(b);
        EXPECT_EQ(count(n, 0x42CDD0), 1u);
        expect_same(n, t, "a tag past the 32-bit range");
    }
    // A NaN racer beside a named one: the other's tag is drawn as ever.
    TwinRace a, b;
    for (TwinRace* r : {&a, &b}) {
        r->racer(1, -20.0f, 1);
        r->racer(2, nan, 2);
    }
    const Result n = native(a), t = bulk(b);
    expect_same(n, t, "a NaN racer beside a named one");
    EXPECT_EQ(count(n, 0x429580), 1u);
    EXPECT_EQ(count(n, 0x42CDD0), 1u);
    // A racer the markers skip (its order flag set) at a NaN depth is no
    // racer placed off the numbers.
    TwinRace r;
    r.racer(1, -20.0f, 1);
    r.racer(2, nan, 2);
    r.memory.put8(Race::car(2) + 0x08, 1);
    EXPECT_FALSE(velora::test_support::modules_hud_rulings::racer_placed_off_the_numbers(r.memory));
}

}  // namespace
}  // namespace lan_markers_twin
