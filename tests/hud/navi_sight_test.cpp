// The line of sight from the camera to a car over a scripted course
// height, and the time-attack ghost marker that uses it.
#include "bridge/pc_matrix_stack.h"
#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace navi_test;

// A course of one height whose hint word turns clear from probe `clear_at` on,
// and which refuses probe `refuse_at`.
struct Ground {
    float height = 0.0f;
    unsigned hint = 0;
    // Probes count from 1, so a refuse_at of 0 matches no probe, and a clear_at of 1000 lies far
    // beyond the ten probes a line takes at most in these tests.
    int clear_at = 1000, refuse_at = 0;
    int probes = 0;
    std::vector<float> ys;
    // Static, because it is stored as a plain callback and gets its Ground back through the user
    // pointer. p.y works both ways: it comes in as the height of the sample and goes out as the
    // height of the course.
    static bool query(void* user, unsigned mode, velora::driving::CourseProbe& p, unsigned& hint) {
        auto& g = *static_cast<Ground*>(user);
        EXPECT_EQ(mode, 256u);
        ++g.probes;
        // Recorded before p.y is overwritten and before the refusal check, so ys holds the heights
        // the caller asked for, a refused one included.
        g.ys.push_back(p.y);
        // A refusal returns before p.y and hint are written, so the caller sees both unchanged.
        if (g.probes == g.refuse_at) return false;
        p.y = g.height;
        hint = g.probes >= g.clear_at ? 0 : g.hint;
        return true;
    }
};

// Ties the scripted ground to the display fixture. ground_user points at this object's own member,
// so a copied or moved race would go on querying the ground of the one it came from.
struct SightRace : DisplayRace {
    Ground ground;
    SightRace() {
        s.ground_user = &ground;
        s.ground = &Ground::query;
        memory.putf(kCamera + 0xD8, 10.0f);  // the eye at (0, 10, 0)
    }
    void car_at(u32 car, float x, float y, float z) {
        memory.putf(car + 0x14, x);
        memory.putf(car + 0x18, y);
        memory.putf(car + 0x1C, z);
    }
};

TEST(NaviSight, LineOfSightNearAndFar) {
    // With the eye at height 10 and the car at 0, the near midpoint is at 5. A course of 6 still
    // leaves the car in sight, one of 8 hides it unless the hint is clear. Far away, one good
    // sample is enough to see the car and ends the probing, while a hidden car costs all ten.
    const struct {
        const char* name;
        float z, height;
        unsigned hint;
        int clear_at;
        bool visible;
        int probes;
    } cases[] = {
        {"near: the midpoint clears the course", 100, 6.0f, 0xF00002, 1000, true, 1},
        {"near: below the course, hidden by the hint", 100, 8.0f, 0x000002, 1000, false, 1},
        {"near: below the course, a clear hint", 100, 8.0f, 0, 1, true, 1},
        {"far: all ten samples under the course", 1000, 20.0f, 0x100000, 1000, false, 10},
        {"far: the third sample's hint clears", 1000, 20.0f, 0x100000, 3, true, 3},
        {"far: the first sample above the course", 1000, 5.0f, 0x100000, 1000, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SightRace r;
        r.ground.height = c.height;
        r.ground.hint = c.hint;
        r.ground.clear_at = c.clear_at;
        r.car_at(Race::car(1), 0.0f, 0.0f, c.z);
        N n = r.n();
        // Starts as the opposite of the expected answer, so a call that returns true without
        // setting it fails the row.
        bool visible = !c.visible;
        // A query: the probes are the query's own, no guest byte changes.
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_TRUE(line_of_sight_4ba0e0(n, Race::car(1), visible));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(r.ground.probes, c.probes);
    }
    // The near probe sits at the midpoint; far samples step 2.5 units along the line.
    SightRace r;
    r.car_at(Race::car(1), 0.0f, 0.0f, 100.0f);
    N n = r.n();
    bool visible = false;
    line_of_sight_4ba0e0(n, Race::car(1), visible);
    // One probe at (10 + 0) / 2 = 5. The comparison can be exact because both heights and their
    // mean are exact floats.
    EXPECT_EQ(r.ground.ys, (std::vector<float>{5.0f}));
    // Without the ground query: the fault, false.
    r.s.ground = nullptr;
    EXPECT_FALSE(line_of_sight_4ba0e0(n, Race::car(1), visible));
    // The same fault word as for a query that refuses, so the two cases cannot be told apart by
    // missing alone.
    EXPECT_EQ(r.s.missing, 0x43EB60u);
}

TEST(NaviSight, AGroundQueryRefusingEndsTheLineWithItsFault) {
    const struct {
        const char* name;
        float z;
        int refuse_at;
    } cases[] = {{"near: the midpoint refused", 100, 1}, {"far: the first sample refused", 1000, 1},
                 {"far: the fourth sample refused", 1000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SightRace r;
        // A visible sample would end the line early. Keeping all of them hidden, together with the
        // nonzero hint, is what lets the last row reach its fourth probe.
        r.ground.height = 20.0f;  // every sample under the course, hidden
        r.ground.hint = 0x100000;
        r.ground.refuse_at = c.refuse_at;
        r.car_at(Race::car(1), 0.0f, 0.0f, c.z);
        N n = r.n();
        bool visible = false;
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_FALSE(line_of_sight_4ba0e0(n, Race::car(1), visible));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
        EXPECT_EQ(r.s.missing, 0x43EB60u);
        // The refused probe is the last one: no retry and no further sample follows the fault.
        EXPECT_EQ(r.ground.probes, c.refuse_at);
    }
}

// A race with one ghost car at depth z, straight ahead for a negative z and behind the camera for
// a positive one, with the marker's alpha halfway so that it can move either way.
struct GhostRace : SightRace {
    // Room for 64 matrices of 16 floats, 64 bytes each. It has to be declared before stack, which
    // takes its data pointer when the members are initialised in order.
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    static constexpr u32 kGhost = 0xAE0000;
    explicit GhostRace(float z) {
        velora::driving::pc_matrix_identity(stack);
        s.matrix_stack = &stack;
        block(kGhost, 0x1000);
        r_identity(kGhost + 0xB0);
        // Offset 56 is element 14 of the matrix. The write must come after r_identity, which sets
        // that element to 0.
        memory.putf(kGhost + 0xB0 + 56, z);  // the world translation's z
        r_identity(kCamera + 0x140);
        memory.putf(kCamera + 0xB0, 1.0f);
        memory.putf(kCamera + 0xB4, 1.0f);
        memory.put8(0x8448A6, 1);
        memory.put8(0x81044C, 1);
        memory.put32(0x810438, kGhost);
        memory.put32(kGhost + 0xC5C, 0x2000);
        memory.putf(kGhost + 0xB68, 1.0f);
        memory.putf(0x8448AC, 0.5f);
        // The depth is held twice, in the world matrix and in the position words that car_at
        // fills. Both get the same z, so the camera test and the sight line agree on where the car
        // is.
        car_at(kGhost, 0.0f, 0.0f, z);
        stage(20, 7, 0);
        on_stage(20);
    }
    void r_identity(u32 at) {
        // The multiples of 5 below 16 are 0, 5, 10 and 15, the diagonal of a 4 x 4 matrix.
        for (u32 k = 0; k < 16; ++k) memory.putf(at + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    }
};

// The marker's sight line from the eye (0, 10, 0) to a car level with it
// 100 units ahead: every sample stands at exactly 12, so a course height
// equal to a sample's leaves the car in sight and the next float above it
// hides it; a course whose hint has bit 0 set never hides it.
TEST(NaviSight, TheMarkerSightHidesOnlyAboveTheSample) {
    const float above = std::nextafter(12.0f, 100.0f);
    // The rule is the reverse of line_of_sight_4ba0e0: here the first hiding sample settles the
    // answer after one probe, and a visible car needs all ten to pass. A car behind the camera is
    // refused before the ground is asked at all.
    const struct {
        const char* name;
        float z, height;
        unsigned hint;
        bool visible;
        int probes;
    } cases[] = {
        {"a course level with every sample", -100.0f, 12.0f, 0x100000, true, 10},
        {"a course just above the first sample", -100.0f, above, 0x100000, false, 1},
        {"a course above, its hint's bit 0 set", -100.0f, 20.0f, 0x100001, true, 10},
        {"a car behind the camera", 50.0f, 0.0f, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GhostRace r(c.z);
        // Lifts the car from the constructor's height 0 to the eye's 10. Only a level line gives
        // each sample the same height and lets one course height test them all.
        r.car_at(GhostRace::kGhost, 0.0f, 10.0f, c.z);
        r.ground.height = c.height;
        r.ground.hint = c.hint;
        N n = r.n();
        bool visible = !c.visible;
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_TRUE(sight_4babf0(n, kCamera, GhostRace::kGhost, visible));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
        EXPECT_EQ(visible, c.visible);
        EXPECT_EQ(r.ground.probes, c.probes);
        for (float y : r.ground.ys) EXPECT_EQ(y, 12.0f);
    }
}

TEST(NaviSight, TheGhostMarkerFadesByItsPlaceAndSight) {
    // 0.05 a frame in single precision, from 0.5.
    const float down1 = 0.5f - 0.05f, down2 = down1 - 0.05f, down3 = down2 - 0.05f;
    // Built step by step, as each addition rounds. Adding 0.15 at once could differ in the last
    // bit, and the alphas are compared exactly.
    const float up1 = 0.5f + 0.05f, up2 = up1 + 0.05f, up3 = up2 + 0.05f;
    const struct {
        const char* name;
        float z;
        std::vector<float> alphas;
    } cases[] = {
        {"behind the camera it fades out", 50.0f, {down1, down2, down3}},
        {"in front and in sight it fades in", -100.0f, {up1, up2, up3}},
        {"too far ahead it fades out", -800.0f, {down1, down2, down3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GhostRace r(c.z);
        std::vector<float> alphas;
        for (int f = 0; f < 3; ++f) {
            // Cleared each frame, so the marker count below covers the third frame alone.
            r.draws.clear();
            EXPECT_TRUE(navi_pub_display_4beb00(r.s));
            alphas.push_back(r.memory.f32(0x8448AC));
        }
        EXPECT_EQ(alphas, c.alphas);
        u32 marker = 0;
        for (const RaceHudDraw& d : r.draws)
            if (d.kind == 0x429580 && d.params[0] == 0x2C0023) {
                ++marker;
                float a;
                std::memcpy(&a, &d.params[5], 4);
                // The marker carries the alpha as it stands after this frame's step, and it is
                // drawn while fading out too.
                EXPECT_EQ(a, c.alphas.back());
            }
        EXPECT_EQ(marker, 1u);
    }
}

}  // namespace

namespace {

struct MarkerRace : SightRace {
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    MarkerRace() {
        velora::driving::pc_matrix_identity(stack);
        s.matrix_stack = &stack;
        identity(kCamera + 0x140);
        memory.putf(kCamera + 0xB0, 1.0f);
        memory.putf(kCamera + 0xB4, 1.0f);
        // The marker's lift over the car at distance 0; it shrinks by 2 for each unit of depth.
        // The 20 in the next line is the least it can become, a bound that no car in these tests
        // reaches.
        memory.put32(0x689210, 300);
        memory.put32(0x68920C, 20);
        // Far below each line from the eye at 10 to a car at 0, so the ground hides nobody unless
        // a test raises it.
        ground.height = -100.0f;
    }
    void identity(u32 at) {
        for (u32 k = 0; k < 16; ++k) memory.putf(at + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    }
    // Slot i's car at (x, 0, z), active, of kind 5.
    void rival(u32 i, float x, float z, u32 kind = 5, u32 flags = 0) {
        // Slot 0 holds car 1, so car 0 is never set up as a rival.
        const u32 car = Race::car(1 + i);
        memory.put32(0x799D54 + 60 * i, car);
        memory.put8(0x79FB51 + i, 2);
        memory.put32(car + 0x324, kind);
        memory.put32(car + 0xC5C, flags);
        identity(car + 0xB0);
        memory.putf(car + 0xB0 + 48, x);
        memory.putf(car + 0xB0 + 56, z);
        car_at(car, x, 0.0f, z);
    }
};

TEST(NaviSight, RivalMarkersOverTheCarsInSight) {
    MarkerRace r;
    r.rival(0, 0.0f, -100.0f);
    r.rival(1, 50.0f, -50.0f);
    r.rival(2, 0.0f, 30.0f);                 // behind the camera
    r.rival(3, 0.0f, -80.0f, 4);             // another kind of car
    r.rival(4, 0.0f, -80.0f, 5, 0x800000);   // its marker hidden
    N n = r.n();
    // The markers are draws only: no guest byte changes.
    const auto diff = velora::test_support::GuestDiff::writable(r.memory);
    EXPECT_TRUE(rival_markers_4bb640(n));
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    // Fatal on a mismatch, because the loop below indexes both records. The three other rivals
    // must leave no record behind.
    ASSERT_EQ(r.draws.size(), 2u);
    // Multiplied by the reciprocal depth instead of divided, so that the rounding matches. The
    // second car is as far aside as ahead, which puts it 50 right of the centre, near 370.
    const float xs[2] = {320.0f, 50.0f * (1.0f * (1.0f / 50.0f)) + 320.0f};
    const float ys[2] = {240.0f - 0.0f - 100.0f, 240.0f - 0.0f - 200.0f};  // lift 300 - 2|z|
    const u32 layers[2] = {1, 2};
    for (int k = 0; k < 2; ++k) {
        float x, y, a;
        std::memcpy(&x, &r.draws[k].params[1], 4);
        std::memcpy(&y, &r.draws[k].params[2], 4);
        std::memcpy(&a, &r.draws[k].params[5], 4);
        EXPECT_EQ(r.draws[k].params[0], 0x2C00CBu);
        EXPECT_EQ(x, xs[k]) << k;
        EXPECT_EQ(y, ys[k]) << k;
        EXPECT_EQ(r.draws[k].params[3], layers[k]) << k;
        EXPECT_EQ(a, 0.8f);
    }
    // A course rising above the line hides them all; without a matrix stack
    // the sight faults.
    MarkerRace hidden;
    hidden.rival(0, 0.0f, -100.0f);
    hidden.ground.height = 50.0f;
    N h = hidden.n();
    const auto hidden_diff = velora::test_support::GuestDiff::writable(hidden.memory);
    EXPECT_TRUE(rival_markers_4bb640(h));
    EXPECT_TRUE(hidden_diff.wrote(velora::test_support::GuestWrites()));
    EXPECT_TRUE(hidden.draws.empty());
    // The same race returned true with nothing drawn while its car was hidden. False is kept for a
    // fault.
    hidden.s.matrix_stack = nullptr;
    EXPECT_FALSE(rival_markers_4bb640(h));
    EXPECT_EQ(hidden.s.missing, 0x4BAC21u);
}

}  // namespace

namespace {

TEST(NaviSight, ARivalOnTheCamerasPlaneIsPlacedAtTheCentre) {
    MarkerRace r;
    r.rival(0, 40.0f, 0.0f);  // view z 0: below 2^-23
    N n = r.n();
    EXPECT_TRUE(rival_markers_4bb640(n));
    ASSERT_EQ(r.draws.size(), 1u);
    float x, y;
    std::memcpy(&x, &r.draws[0].params[1], 4);
    std::memcpy(&y, &r.draws[0].params[2], 4);
    EXPECT_EQ(x, 320.0f);
    // That is -60, above the top edge of the canvas: the marker is still drawn there and not
    // clamped or dropped.
    EXPECT_EQ(y, 240.0f - 300.0f);  // lift max(300 - 0, 20)
}

}  // namespace
