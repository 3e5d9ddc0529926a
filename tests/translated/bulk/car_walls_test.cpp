// A car against the course: the ground under a point with its retries, the
// body wall check's three outcomes (wrecker, wall response, clear) and its
// refusal of more than eight points, and the wall response's push-out,
// contact centre (with its refusal of a thirteenth hit) and impact angle.
// The vector library and the matrix stack stand in with the game's own
// arithmetic, so the results are checked, not only the calls.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <stdexcept>
#include <string>
#include <vector>

#include "car_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace cars;

constexpr std::uint32_t kList = 0x781000, kFace = 0x781400, kOut = 0x781500, kDir = 0x781520, kMask = 0x781540,
                        kDepth = 0x781544, kMotion = 0x781560, kNormal = 0x781570;
constexpr std::uint32_t kGround = 0x43EB60, kBranchGround = 0x43EEE0, kWallResponse = 0x5041B0, kRoadInfo = 0x43E3B0;
constexpr std::uint32_t kPush = 0x409EF0, kPop = 0x40A010, kLoad = 0x40A170, kPoint = 0x40A7D0, kDot = 0x40EFD0;

std::string refusal(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class WallTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        vector_library();
        f.stand_in(kDot, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]), b = vec(c.args[1]);
            return st0(c, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
        });
    }
    void points(std::uint32_t list, std::int32_t count, const std::vector<Vec>& p) {
        f.put32(list, static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < p.size(); ++i) put_vec(list + 4 + 12 * static_cast<std::uint32_t>(i), p[i]);
    }
};

// ---- Push-out ------------------------------------------------------------------

class PushOutTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        matrix_model();
        put_vec(kFace, {1, 0, 0});          // normal
        put_vec(kFace + 12, {0, 0, 0});     // A: the face the marks test
        put_vec(kFace + 24, {-0.5f, 0, 0}); // B: the face the depth measures
        put_vec(kPhys + 64, {10, 20, 30});
        f.put32(kMask, 0xDEAD), putf(kDepth, -9);
        f.put32(kDepth + 4, 0x5A5A5A5A);  // beside the depth: a write past it shows
    }
    void push_out() {
        f.registers.esi = kFace;
        const auto r = f.run(0x502F80, kList, {kPhys, kMask, kDepth});
        f.registers.esi = 0x51515151;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
};

TEST_F(PushOutTest, MarksFaceAAndMovesOutOfFaceB) {
    // -1: behind both; 0.25: in front of both; -0.2: behind A only; 0: on A.
    points(kList, 4, {{-1, 0, 0}, {0.25f, 0, 0}, {-0.2f, 5, 5}, {0, 0, 0}});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    push_out();
    // The marks (a point at the bound is not marked), the depth, and the
    // position moved out along the normal: its x only.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kMask, 0xA0000000u).f32(kDepth, 0.5f).f32(kPhys + 64, 10.5f)));
    // Per point: the world point, both differences, both dots; then |least|.
    const std::vector<std::uint32_t> one = {kPoint, 0x40EFA0, 0x40EFA0, kDot, kDot};
    std::vector<std::uint32_t> want;
    for (int i = 0; i < 4; ++i) want.insert(want.end(), one.begin(), one.end());
    want.push_back(0x449390);
    EXPECT_EQ(addresses(), want);
    const PcRaceCall w = f.calls.at(0), da = f.calls.at(1), db = f.calls.at(2), dot_a = f.calls.at(3);
    EXPECT_EQ(w.args[1], kList + 4);
    EXPECT_EQ(da.args[1], w.args[0]);
    EXPECT_EQ(da.args[2], kFace + 12);
    EXPECT_EQ(db.args[2], kFace + 24);
    EXPECT_EQ(dot_a.args[0], da.args[0]);
    EXPECT_EQ(dot_a.args[1], kFace);
    EXPECT_EQ(arg_f(f.calls.back(), 0), -0.5f);
}

TEST_F(PushOutTest, CountsAreTakenAsOneToThirtyTwo) {
    struct Case {
        std::int32_t count;
        std::size_t tested;
    };
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{32, 32}, Case{40, 32}}) {
        SCOPED_TRACE(c.count);
        f.calls.clear();
        std::vector<Vec> p(40, Vec{-1, 0, 0});
        points(kList, c.count, p);
        f.put32(kMask, 0xDEAD), putf(kDepth, -9), put_vec(kPhys + 64, {10, 20, 30});
        const auto diff = test_support::GuestDiff::writable(f.memory);
        push_out();
        EXPECT_EQ(f.calls_to(kPoint).size(), c.tested);
        // Every point tested marked, the depth of -1 against B, x moved out.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kMask, c.tested == 32 ? 0xFFFFFFFFu : 0x80000000u)
                                   .f32(kDepth, 0.5f)
                                   .f32(kPhys + 64, 10.5f)));
    }
}

TEST_F(PushOutTest, NothingBehindMovesNothing) {
    points(kList, 2, {{3, 0, 0}, {1, 1, 1}});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    push_out();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kMask, 0).f32(kDepth, 0.0f)));
}

TEST_F(PushOutTest, CurrentMatrixCarriesThePoints) {
    // The caller's body matrix: points 2 to the left of the car lie behind.
    Matrix m = identity();
    m[12] = -2;
    matrices.back() = m;
    points(kList, 1, {{1, 0, 0}});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    push_out();
    // Marked, -1 against B at -0.5, and the position moved out.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kMask, 0x80000000u).f32(kDepth, 0.5f).f32(kPhys + 64, 10.5f)));
    EXPECT_EQ(matrices.size(), 1u);  // neither pushed nor popped
}

// ---- Contact centre ---------------------------------------------------------------

// The game's matrix stack in guest memory (current-matrix pointer, depth,
// limit at 0x89B564), pushes and pops standing in as the game's do, so the
// set's own rotation copy (0x40A190) works on it.
class ContactCentreTest : public WallTest {
protected:
    static constexpr std::uint32_t kStackWords = 0x89B564, kFirst = 0x89B600;
    void SetUp() override {
        WallTest::SetUp();
        f.block(0x89B000, 0x1000);
        f.put32(kStackWords, kFirst);
        f.put32(kStackWords + 8, 16);
        put_matrix(kFirst, entry);
        f.stand_in(kPush, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            const std::uint32_t m = f.u32(kStackWords);
            f.put32(kStackWords + 4, f.u32(kStackWords + 4) + 1);
            put_matrix(m + 64, matrix(m));
            f.put32(kStackWords, m + 64);
            return 0u;
        });
        f.stand_in(kPop, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            f.put32(kStackWords + 4, f.u32(kStackWords + 4) - 1);
            f.put32(kStackWords, f.u32(kStackWords) - 64);
            return 0u;
        });
        to_car();
        // A car turned a quarter: right (0, 0, -1), up (0, 1, 0), forward (1, 0, 0).
        put_matrix(kPhys + 16, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 7, 8, 9, 1});
        put_vec(kDir, {1, 0, 0});
    }
    // The world direction into car space: its dots with the current rows.
    void to_car() {
        f.stand_in(0x40A8A0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec d = vec(c.args[1]);
            const Matrix m = matrix(f.u32(kStackWords));
            Vec o;
            for (int i = 0; i < 3; ++i) o[i] = d[0] * m[4 * i] + d[1] * m[4 * i + 1] + d[2] * m[4 * i + 2];
            put_vec(c.args[0], o);
            return 0u;
        });
    }
    // Its projective column not 0, so that the rotation copy's clearing shows.
    CarTest::Matrix entry = {2, 0, 0, 0.25f, 0, 2, 0, 0.5f, 0, 0, 2, 0.75f, 1, 2, 3, 1};
    std::uint32_t centre(std::uint32_t mask) {
        put_vec(kOut, {9, 9, 9});
        // The level above the entry over a pattern, so that the whole pushed
        // matrix shows.
        f.write(kFirst + 64, std::vector<std::uint8_t>(64, 0xCC));
        diff.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(0x5030F0, 0, {kPhys, kDir, mask, kOut}, kList);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        return r.eax;
    }
    // The call's whole difference: the centre out and the level pushed
    // (the entry's copy with the car's rotation rows, its translation row
    // kept); the stack words are as found.
    ::testing::AssertionResult wrote_centre(const Vec& out) const {
        test_support::GuestWrites w;
        for (int i = 0; i < 3; ++i) w.f32(kOut + 4 * static_cast<std::uint32_t>(i), out[i]);
        const float pushed[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
        for (std::uint32_t i = 0; i < 16; ++i) w.f32(kFirst + 64 + 4 * i, pushed[i]);
        return diff->wrote(w);
    }
    std::optional<test_support::GuestDiff> diff;
    void expect_stack_as_found() {
        EXPECT_EQ(f.u32(kStackWords), kFirst);
        EXPECT_EQ(f.u32(kStackWords + 4), 0u);
        EXPECT_EQ(matrix(kFirst), entry);
    }
};

TEST_F(ContactCentreTest, WeightedCentreOfTheKeptPoints) {
    // In car space the wall's side is z < 0; point 2 is marked but in front,
    // point 3 behind but not marked.
    points(kList, 4, {{1, 0, -1}, {0, 2, -3}, {0, 0, 2}, {9, 9, -9}});
    EXPECT_EQ(centre(0xE0000000u), 1u);
    EXPECT_TRUE(wrote_centre({0.25f, 1.5f, -2.5f}));
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kPush, 0x40A8A0, kDot, kDot, kDot, kPop}));
    EXPECT_EQ(f.calls.at(1).args[1], kDir);
    EXPECT_EQ(f.calls.at(2).args[0], kList + 4);
    EXPECT_EQ(f.calls.at(2).args[1], f.calls.at(1).args[0]);
    EXPECT_EQ(f.calls.at(4).args[0], kList + 4 + 24);
}

TEST_F(ContactCentreTest, NoPointKept) {
    struct Case {
        const char* name;
        std::uint32_t mask;
        std::vector<Vec> p;
    };
    const std::vector<Case> cases = {
        {"mask 0", 0, {{0, 0, -1}}},
        {"marked points in front", 0xC0000000u, {{0, 0, 1}, {0, 0, 2}}},
        {"marked point at the bound", 0x80000000u, {{5, 5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        points(kList, static_cast<std::int32_t>(c.p.size()), c.p);
        EXPECT_EQ(centre(c.mask), 0u);
        EXPECT_TRUE(wrote_centre({0, 0, 0}));
    }
}

TEST_F(ContactCentreTest, TwelveHitsFillTheTableAndAThirteenthIsRefused) {
    std::vector<Vec> p;
    for (int i = 0; i < 13; ++i) p.push_back({static_cast<float>(i), 0, -1});
    points(kList, 12, p);
    EXPECT_EQ(centre(0xFFFFFFFFu), 1u);
    // Every weight -1: the plain mean of the twelve (y: twelve 0s weighted -1, -0).
    EXPECT_TRUE(wrote_centre({5.5f, -0.0f, -1}));

    points(kList, 13, p);
    f.calls.clear();
    const std::string what = refusal([&] { centre(0xFFFFFFFFu); });
    EXPECT_NE(what.find("5030F0"), std::string::npos) << what;
    EXPECT_NE(what.find("hit 13"), std::string::npos) << what;
    EXPECT_EQ(f.calls.back().address, kPop);
    expect_stack_as_found();
}

TEST_F(ContactCentreTest, DirectionIntoCarSpaceLeavesTheSet) {
    f.drop_stand_in(0x40A8A0);
    points(kList, 1, {{0, 0, -1}});
    const std::string what = refusal([&] { centre(0x80000000u); });
    EXPECT_NE(what.find("40A8A0"), std::string::npos) << what;
}

// ---- Impact angle ---------------------------------------------------------------

class ImpactAngleTest : public ContactCentreTest {
protected:
    void SetUp() override {
        ContactCentreTest::SetUp();
        f.stand_in(0x40A0D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 0u);
            return f.u32(kStackWords);
        });
        // The arc cosine (0x449340) is a routine of the set: it hands its
        // operand on the x87 stack to the C runtime's routine, which this
        // stand-in leaves as it found it, so the angle shows the operand.
        f.stand_in(0x582300, 0);
        put_vec(kNormal, {1, 0, 0});
    }
    double angle() {
        f.registers.esi = kMotion;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x5034C0, 0, {kNormal});
        f.registers.esi = 0x51515151;
        EXPECT_EQ(r.removed, 0u);
        // The unit motion is the routine's own local: nothing is written.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        return r.st0;
    }
};

TEST_F(ImpactAngleTest, MotionAgainstTheWall) {
    put_vec(kMotion, {-3, 0, 4});  // |v| = 5: unit (-0.6, 0, 0.8)
    const double a = angle();
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40F110, 0x449380, kDot, 0x449390, 0x582300}));
    EXPECT_EQ(arg_f(f.calls.at(1), 0), 25.0f);
    EXPECT_EQ(vec(f.calls.at(2).args[0]), Vec({-0.6f, 0, 0.8f}));
    EXPECT_EQ(f.calls.at(2).args[1], kNormal);
    EXPECT_EQ(arg_f(f.calls.at(3), 0), -0.6f);
    // The arc cosine's operand |dot| = 0.6, the right angle less its result.
    EXPECT_EQ(a, static_cast<double>(kRightAngle - 0.6f));
}

TEST_F(ImpactAngleTest, CarAtRestTakesTheForwardAxis) {
    // The forward axis of the current matrix (its third row); a motion that
    // is not a number takes it too.
    put_matrix(kFirst, {1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0.5f, 0, 0, 0, 0, 1});
    for (const float x : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(x);
        f.calls.clear();
        put_vec(kMotion, {x, 0, 0});
        const double a = angle();
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40F110, 0x40A0D0, kDot, 0x449390, 0x582300}));
        EXPECT_EQ(vec(f.calls.at(2).args[0]), Vec({0.5f, 0, 0.5f}));
        EXPECT_EQ(a, static_cast<double>(kRightAngle - 0.5f));
    }
}

TEST_F(ImpactAngleTest, StopsAtTheArcCosine) {
    // Nothing answers the arc cosine's C runtime routine: the run stops at
    // the call that leaves the set for it, inside the arc cosine.
    f.drop_stand_in(0x582300);
    put_vec(kMotion, {0, 0, 1});
    const std::string what = refusal([&] { angle(); });
    EXPECT_NE(what.find("582300"), std::string::npos) << what;
    EXPECT_EQ(f.calls.back().address, 0x582300u);
}

// ---- Body wall check --------------------------------------------------------------

class BodyWallTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        matrix_model();
        quiet({0x40A410});
        f.put32(kPlayer + 448, 0x1234);
        Matrix body = identity();
        body[12] = 10;  // the car stands at x = 10
        put_matrix(kPhys + 16, body);
        for (const std::uint32_t q : {kGround, kBranchGround}) {
            f.stand_in(q, 0, [this, q](TranslatedFixture&, const PcRaceCall& c) {
                const std::uint32_t k = static_cast<std::uint32_t>(f.calls_to(q).size()) - 1;
                asked.push_back(vec(c.args[1]));
                putf(c.args[1] + 4, -100);  // the ground height, not used again
                f.put32(c.args[2], 100 + k);
                f.put32(c.args[3], 0xEEEE);
                f.put32(c.args[4], flags.at(k));
                return k % 4;
            });
        }
        f.stand_in(kWallResponse, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            for (std::size_t r = 0; r < flags.size(); ++r)
                for (std::uint32_t w = 0; w < 4; ++w) seen.push_back(f.u32(c.args[2] + 16 * static_cast<std::uint32_t>(r) + 4 * w));
            return 0u;
        });
        f.put32(kPlayer + 4, 0x20000);      // last run's wall contact
        f.put32(kPhys + 580, 0xFF);
        f.put32(kPhys + 1648, 0xA0000000u);
    }
    void body_points(std::int32_t n) {
        f.put32(kPhys + 1676, static_cast<std::uint32_t>(n));
        for (std::int32_t i = 0; i < n; ++i) put_vec(kPhys + 1680 + 12 * static_cast<std::uint32_t>(i), {static_cast<float>(i), 1, 2});
    }
    void check() {
        const auto r = f.run(0x504CE0, 0, {kPlayer, kPhys});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
    std::vector<std::uint32_t> flags;
    std::vector<Vec> asked;
    std::vector<std::uint32_t> seen;  // the records as the wall response gets them
};

TEST_F(BodyWallTest, Outcomes) {
    enum Outcome { wrecker, wall, clear };
    struct Case {
        const char* name;
        std::int32_t count;
        std::vector<std::uint32_t> flags;
        Outcome outcome;
        std::uint32_t ored;
    };
    const std::vector<Case> cases = {
        {"count 0", 0, {}, wrecker, 0},
        {"negative count", -3, {}, wrecker, 0},
        {"nothing under any point", 3, {1, 0x41, 0x1001}, wrecker, 0x1041},
        {"a wall kind under one point", 2, {0x40, 0x8}, wall, 0x48},
        {"every wall kind bit", 8, {0x10F4060, 0, 0, 0, 0, 0, 0, 0}, wall, 0x10F4060},
        {"kind 1 everywhere", 2, {0x42, 0x2}, clear, 0x42},
        {"no wall kind", 3, {0x4, 0x8, 0x1}, clear, 0xD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.calls.clear(), asked.clear(), seen.clear();
        matrices.resize(1);  // a refused run leaves its level
        f.put32(kPlayer + 4, 0x20000), f.put32(kPhys + 1648, 0xA0000000u), f.put32(kPhys + 580, 0xFF);
        f.put32(kPlayer + 680, 0x5A5A5A5A);  // the ground flags, so that each case's store shows
        flags = c.flags;
        body_points(c.count);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        // The ground flags of every point ored, the wall marks of the car's
        // state byte; the wrecker and the clear outcome drop the last run's
        // wall contact, the clear one the contact mask too.
        test_support::GuestWrites writes;
        writes.u32(kPlayer + 680, c.ored).u32(kPhys + 580, 0xC7);
        if (c.outcome != wall) writes.u32(kPlayer + 4, 0);
        if (c.outcome == clear) writes.u32(kPhys + 1648, 0);
        if (c.outcome == wrecker) {
            // The wrecker runs within the set, and so does the road info of a
            // copy of the car's place it asks first; over no course tables that
            // finds no run, and the wrecker's next call out, the integer to
            // float, has no stand-in here.
            const std::string what = refusal([&] { check(); });
            EXPECT_NE(what.find("4493A0"), std::string::npos) << what;
            EXPECT_EQ(f.calls.back().address, 0x4493A0u);
            EXPECT_TRUE(diff.wrote(writes));
            EXPECT_EQ(f.calls_to(kGround).size(), c.flags.size());
            continue;
        }
        check();
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(f.calls_to(kGround).size(), c.flags.size());
        EXPECT_EQ(f.calls_to(kWallResponse).size(), c.outcome == wall ? 1u : 0u);
        EXPECT_EQ(matrices.size(), 1u);
        EXPECT_EQ(f.calls.back().address, kPop);
        if (c.outcome == wall) {
            const PcRaceCall w = f.calls_to(kWallResponse).at(0);
            EXPECT_EQ(w.args[0], kPlayer);
            EXPECT_EQ(w.args[1], kPhys);
            // Record k: polygon, the query's fourth output, flags, course type.
            for (std::size_t k = 0; k < c.flags.size(); ++k) {
                const std::uint32_t* r = &seen.at(4 * k);
                EXPECT_EQ(r[0], 100 + k);
                EXPECT_EQ(r[1], 0xEEEEu);
                EXPECT_EQ(r[2], c.flags[k]);
                EXPECT_EQ(r[3], k % 4);
            }
        }
    }
}

TEST_F(BodyWallTest, PointsCarriedByTheBodyMatrixIntoTheQuery) {
    flags = {0x40, 0x40};
    body_points(2);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    check();
    // A wall: the flags and the state byte's marks, the contact words kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kPlayer + 680, 0x40).u32(kPhys + 580, 0xC7)));
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kPush, kLoad, kPoint, kGround, kPoint, kGround, kWallResponse, kPop}));
    EXPECT_EQ(f.calls_to(kLoad).at(0).args[0], kPhys + 16);
    EXPECT_EQ(asked, (std::vector<Vec>{{10, 1, 2}, {11, 1, 2}}));
    const PcRaceCall q = f.calls_to(kGround).at(1);
    EXPECT_EQ(q.args[0], 0u);
    EXPECT_EQ(q.args[1], f.calls_to(kPoint).at(1).args[0]);
    EXPECT_EQ(f.calls_to(kPoint).at(1).args[1], kPhys + 1680 + 12);
    EXPECT_EQ(q.args[3], q.args[2] + 4);
    EXPECT_EQ(q.args[4], q.args[2] + 8);
    EXPECT_EQ(q.args[2], f.calls_to(kGround).at(0).args[2] + 16);
    EXPECT_EQ(q.args[2], f.calls_to(kWallResponse).at(0).args[2] + 16);
}

TEST_F(BodyWallTest, BranchCourseAndExtraYaw) {
    f.put32(kPlayer + 4, 0x80000001u);
    putf(kPlayer + 744, 0.75f);
    flags = {0x4, 0x4, 0x4};
    body_points(3);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    check();
    // Clear: the flags, the state byte's marks and the contact mask; the
    // branch word holds no wall contact to drop and is kept.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kPlayer + 680, 0x4).u32(kPhys + 580, 0xC7).u32(kPhys + 1648, 0)));
    EXPECT_EQ(f.calls_to(kGround).size(), 0u);
    EXPECT_EQ(f.calls_to(kBranchGround).size(), 3u);
    ASSERT_EQ(f.calls_to(0x40A410).size(), 1u);
    EXPECT_EQ(arg_f(f.calls_to(0x40A410).at(0), 0), 0.75f);
    EXPECT_EQ(addresses().at(2), 0x40A410u);  // after the load, before the first point
}

TEST_F(BodyWallTest, MoreThanEightPointsRefusedBeforeAnything) {
    flags = std::vector<std::uint32_t>(9, 0x40);
    body_points(9);
    f.put32(kPlayer + 680, 0x5A5A5A5A);  // the ground flags: a write before the refusal shows
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const std::string what = refusal([&] { check(); });
    EXPECT_NE(what.find("504CE0"), std::string::npos) << what;
    EXPECT_NE(what.find("count 9"), std::string::npos) << what;
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(matrices.size(), 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// ---- Ground with retries ------------------------------------------------------------

class GroundRetryTest : public WallTest {
protected:
    static constexpr std::uint32_t kP = 0x781600, kPoly = 0x781610, kSecond = 0x781614, kFlags = 0x781618;
    void SetUp() override {
        WallTest::SetUp();
        f.stand_in(kGround, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const std::uint32_t k = static_cast<std::uint32_t>(f.calls_to(kGround).size()) - 1;
            asked.push_back(vec(c.args[1]));
            putf(c.args[1] + 4, 50.0f + static_cast<float>(k));
            f.put32(c.args[2], 200 + k);
            f.put32(c.args[4], answers.at(k));
            return k + 1;
        });
        put_vec(kP, {1, 2, 3});
        for (const std::uint32_t a : {kPoly, kSecond, kFlags}) f.put32(a, 0x77);
    }
    std::uint32_t ground(std::uint32_t poly, std::uint32_t second, std::uint32_t fl_at) {
        const auto r = f.run(0x518E10, 0, {kP, poly, second, fl_at});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
    std::vector<std::uint32_t> answers;
    std::vector<Vec> asked;
};

TEST_F(GroundRetryTest, Retries) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> answers;
        std::uint32_t second;  // what word 3 holds after
    };
    const std::vector<Case> cases = {
        {"found at once", {0x4}, 0x77},
        {"found on the shifted x", {0x1, 0x100000}, 201},
        {"found on the shifted x and z", {0x1, 0x1, 0x2}, 202},
        {"never found", {0x1, 0x1, 0x1}, 0x77},
    };
    const std::vector<Vec> places = {{1, 2, 3}, {1.25f, 2, 3}, {1.25f, 2, 3.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.calls.clear(), asked.clear();
        put_vec(kP, {1, 2, 3});
        for (const std::uint32_t a : {kPoly, kSecond, kFlags}) f.put32(a, 0x77);
        answers = c.answers;
        const std::uint32_t n = static_cast<std::uint32_t>(c.answers.size());
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(ground(kPoly, kSecond, kFlags), n);
        EXPECT_EQ(asked, std::vector<Vec>(places.begin(), places.begin() + n));
        // The last query's height, polygon and flags; the second polygon
        // word only when a shifted query found the ground.
        test_support::GuestWrites writes;
        writes.f32(kP + 4, 50.0f + static_cast<float>(n - 1)).u32(kPoly, 200 + n - 1).u32(kFlags, c.answers.back());
        if (c.second != 0x77) writes.u32(kSecond, c.second);
        EXPECT_TRUE(diff.wrote(writes));
        const PcRaceCall q = f.calls.at(0);
        EXPECT_EQ(q.args[0], 1024u);
        EXPECT_EQ(q.args[3], 0u);
        EXPECT_NE(q.args[1], kP);  // a copy is queried
    }
}

TEST_F(GroundRetryTest, NullOutputsAreSkipped) {
    answers = {0x800000};
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(ground(0, 0, 0), 1u);
    // The ground height only; the words the outputs would go to keep theirs.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kP + 4, 50.0f)));
}

// ---- Wheel contact and bump push ----------------------------------------------------

class WheelGroundTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        matrix_model();
        f.put32(kPlayer + 692, kParams);
        putf(kParams + 2888, 0.5f), putf(kParams + 2964, 0.75f);  // radii
        putf(kParams + 1216, 0.25f), putf(kParams + 1292, 0.5f);  // travels
        Matrix body = identity();
        body[13] = 10;  // the car at y = 10
        matrices.back() = body;
        put_vec(kPhys + 64, {0, 10, 0});
        put_vec(kPhys + 1576, {0, 1, 0});
        put_vec(kPhys + 1600, {0, 9, 0});
        f.stand_in(0x40A0D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put_matrix(c.args[0], matrices.back());
            return c.args[0];
        });
        f.stand_in(0x40EF70, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]), b = vec(c.args[1]);
            put_vec(c.args[0], {a[0] - b[0], a[1] - b[1], a[2] - b[2]});
            return 0u;
        });
        for (std::uint32_t w = 0; w < 4; ++w) {
            f.put32(wheel(w), 0xF0);
            putf(wheel(w) + 4, w % 2 == 0 ? 1.0f : -1.0f);
            putf(wheel(w) + 12, w < 2 ? 2.0f : -2.0f);
            putf(wheel(w) + 40, -0.25f);
        }
    }
    void contact() {
        const auto r = f.run(0x518FA0, 0, {kPlayer, kPhys});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
    void push() {
        const auto r = f.run(0x519170, 0, {kPlayer, kPhys});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
    void grounds(const std::array<float, 4>& y) {
        for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 60, y[w]);
    }
};

TEST_F(WheelGroundTest, SunkWheelsRaisedOntoTheGround) {
    // Bottoms in the world: front 9.25, rear 9.0. Wheel 0 sunk by 0.25,
    // wheel 1 touching exactly, wheel 2 above its ground, wheel 3 over NaN.
    grounds({9.5f, 9.25f, 8.0f, std::numeric_limits<float>::quiet_NaN()});
    f.put32(kPhys + 580, 0xFF);
    const std::uint32_t want_flags[4] = {0xF0, 0xF0, 0xF1, 0xF1};
    // Each wheel's off-ground bit, bottom and normal the other way before,
    // so that each write shows.
    for (std::uint32_t w = 0; w < 4; ++w) {
        f.put32(wheel(w), want_flags[w] ^ 1);
        putf(wheel(w) + 44, 9.0f);
        put_vec(wheel(w) + 112, {7, 8, 9});
        f.put32(wheel(w) + 124, 0x5A5A5A5A);  // past the normal
    }
    const auto diff = test_support::GuestDiff::writable(f.memory);
    contact();
    // Only the sunk wheel's centre moves; every wheel's flags, bottom and
    // normal are written; some wheel off, not all.
    const float bottom[4] = {-0.5f, -0.75f, -1.0f, -1.0f};
    test_support::GuestWrites wr;
    wr.f32(wheel(0) + 40, 0.0f).u32(kPhys + 580, 0x79u);
    for (std::uint32_t w = 0; w < 4; ++w) {
        wr.u32(wheel(w), want_flags[w]).f32(wheel(w) + 44, bottom[w]);
        wr.f32(wheel(w) + 112, 0.0f).f32(wheel(w) + 116, 1.0f).f32(wheel(w) + 120, 0.0f);
    }
    EXPECT_TRUE(diff.wrote(wr));
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40A0D0, kDot, kPoint, kPoint, kPoint, kPoint}));
    const PcRaceCall d = f.calls.at(1);
    EXPECT_EQ(vec(d.args[0]), Vec({0, 1, 0}));
    EXPECT_EQ(vec(d.args[1]), Vec({0, 1, 0}));  // the up row of the copied matrix
    EXPECT_EQ(f.calls.at(2).args[0], f.calls.at(2).args[1]);
}

TEST_F(WheelGroundTest, ContactBitsOverRuns) {
    struct Case {
        const char* name;
        bool upside_down;
        std::array<float, 4> ground;
        std::uint32_t before, after;
    };
    const std::vector<Case> cases = {
        {"all on the ground", false, {20, 20, 20, 20}, 0x86, 0x02},
        {"leaving the ground", false, {0, 0, 0, 0}, 0x02, 0x84},
        {"still off the ground", false, {0, 0, 0, 0}, 0x84, 0x04},
        {"upside down on the ground", true, {20, 20, 20, 20}, 0x100, 0x184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 40, -0.25f);
        Matrix body = identity();
        body[13] = 10;
        if (c.upside_down) body[5] = -1, body[10] = -1;
        matrices.back() = body;
        grounds(c.ground);
        f.put32(kPhys + 580, c.before);
        contact();
        EXPECT_EQ(f.u32(kPhys + 580), c.after);
        if (c.upside_down) {
            for (std::uint32_t w = 0; w < 4; ++w) EXPECT_EQ(fl(wheel(w) + 40), -0.25f);
        }
    }
}

TEST_F(WheelGroundTest, BumpPushOutOfTheFace) {
    // Full travel: front bottoms at 9.25 (above the face at 9), rear at 8.75.
    for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 8, 0.0f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    push();
    // Up the normal by the deepest wheel: the position's y, nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kPhys + 68, 10.25f)));
    EXPECT_EQ(matrices.back()[13], 10.25f);
    std::vector<std::uint32_t> want;
    for (int i = 0; i < 4; ++i) want.insert(want.end(), {kPoint, 0x40EF70, kDot});
    want.push_back(0x40A270);
    EXPECT_EQ(addresses(), want);
    EXPECT_NE(f.calls.back().args[0], kPhys + 64);                // a copy of the position
}

TEST_F(WheelGroundTest, BumpPushAboveTheFaceStillSetsTheMatrix) {
    for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 8, 2.0f);
    matrices.back()[13] = 99;  // the caller's matrix, reset to the position
    auto diff = test_support::GuestDiff::writable(f.memory);
    push();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the position written as it was";
    EXPECT_EQ(matrices.back()[13], 10.0f);

    // Nothing answers the matrix translation: the run stops there, the
    // position already written.
    f.drop_stand_in(0x40A270);
    for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 8, 0.0f);
    diff = test_support::GuestDiff::writable(f.memory);
    const std::string what = refusal([&] { push(); });
    EXPECT_NE(what.find("40A270"), std::string::npos) << what;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kPhys + 68, 10.25f)));
}

// ---- Ground face set-up -------------------------------------------------------------

class GroundFaceTest : public WallTest {
protected:
    static constexpr std::uint32_t kPositions = 0x781800, kPolygons = 0x784000, kAngles = 0x781C00;
    void SetUp() override {
        WallTest::SetUp();
        matrix_model();
        f.put32(kPlayer + 692, kParams);
        putf(kParams + 2888, 0.5f), putf(kParams + 2964, 0.75f);
        Matrix body = identity();
        body[13] = 10;
        matrices.back() = body;
        for (std::uint32_t w = 0; w < 4; ++w) {
            putf(wheel(w) + 4, w % 2 == 0 ? 1.0f : -1.0f);
            putf(wheel(w) + 12, w < 2 ? 2.0f : -2.0f);
            putf(wheel(w) + 40, -0.25f);
        }
        f.stand_in(0x40A250, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put_vec(c.args[0], {5, 6, 7});
            return 0u;
        });
        // The car's queries answer from `car`, in turn; then each wheel finds
        // the ground at y = 1.
        f.stand_in(kGround, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const std::size_t k = f.calls_to(kGround).size() - 1;
            if (k < car.size()) {
                putf(c.args[1] + 4, 3);
                f.put32(c.args[2], car[k].polygon);
                f.put32(c.args[4], car[k].flags);
                return car[k].type;
            }
            putf(c.args[1] + 4, 1);
            f.put32(c.args[2], 300 + static_cast<std::uint32_t>(k - car.size()));
            f.put32(c.args[4], 0x8);
            return 0u;
        });
        f.stand_in(0x43D440, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1u);
            return 0xABCD0000u | attributes[c.args[1]];
        });
        f.stand_in(0x43D920, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            f.put32(c.args[0], run.first);
            f.put32(c.args[1], run.second);
            return run_count;
        });
        f.stand_in(0x44BEF0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kAngles; });
        f.put32(0x780228 + 4, kPositions);  // course type 1
        f.memory.put16(kPositions + 2 * 7, 1234);
        f.put32(0x780110 + 4, kPolygons);
        f.block(kPolygons, 0x4000);
        for (std::uint32_t p = 0; p < 64; ++p) f.memory.put16(kPolygons + 64 * p + 0x3E, static_cast<std::uint16_t>(0x100 + p));
        f.put32(kPlayer + 92, 1);
        f.put32(kPlayer + 448, 20);
        f.put32(kPlayer + 560, 9);
        f.put32(kPlayer + 584, 0x4);
    }
    struct Answer {
        std::uint32_t flags, polygon, type;
    };
    void set_up() {
        const auto r = f.run(0x519500, 0, {kPlayer, kPhys});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
    std::vector<Answer> car;
    std::map<std::uint32_t, std::uint32_t> attributes;
    std::pair<std::uint32_t, std::uint32_t> run{30, 41};
    std::uint32_t run_count = 1;
};

TEST_F(GroundFaceTest, GroundPointFaceAndWheels) {
    car = {{0x4, 7, 1}};
    attributes = {{7, 0xC11}, {35, 0xC22}};
    // The under flags and the face normal hold others, so that their writes
    // show (the query overwrites the flags it is handed).
    f.put32(kPlayer + 584, 0x8);
    put_vec(kPhys + 1576, {7, 8, 9});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    set_up();
    // The polygon, reference, flags and course place under the car (the
    // place is written as it was, type 1), its course position, reference
    // word and road direction; the matrix position at the ground height;
    // level wheel ground points, so a flat face, its normal's z the cross
    // product's -0; the point above the face; each wheel's polygon, flags
    // and ground.
    test_support::GuestWrites wr;
    wr.u32(kPlayer + 560, 7).u32(kPlayer + 448, 35).u32(kPlayer + 584, 0x4).u16(kPlayer + 100, 1234);
    wr.u16(kPlayer + 604, 0xC22).u16(kPlayer + 660, 0x100 + 35);
    wr.f32(kPhys + 1600, 5).f32(kPhys + 1604, 3).f32(kPhys + 1608, 7);
    wr.f32(kPhys + 1576, 0).f32(kPhys + 1580, 1).f32(kPhys + 1584, -0.0f);
    wr.f32(kPhys + 1588, 5).f32(kPhys + 1592, 3.5f).f32(kPhys + 1596, 7);
    for (std::uint32_t w = 0; w < 4; ++w) wr.u32(wheel(w) + 16, 300 + w).u32(wheel(w) + 20, 0x8).f32(wheel(w) + 60, 1.0f);
    EXPECT_TRUE(diff.wrote(wr));
    // The wheel bottoms asked, in the world: front 9.25, rear 9.0.
    const std::vector<PcRaceCall> q = f.calls_to(kGround);
    ASSERT_EQ(q.size(), 5u);
    EXPECT_EQ(q[0].args[0], 1024u);
    EXPECT_EQ(q[1].args[0], 1024u);
    const std::vector<PcRaceCall> cross = f.calls_to(0x40EFF0), sub = f.calls_to(0x40EFA0);
    ASSERT_EQ(sub.size(), 2u);
    EXPECT_EQ(cross.at(0).args[1], sub[1].args[0]);  // D2 x D1
    EXPECT_EQ(cross.at(0).args[2], sub[0].args[0]);
    EXPECT_EQ(f.u16(kPlayer + 660), 0x100u + 35u);  // road direction at the new reference polygon
    EXPECT_EQ(f.calls.front().address, 0x40A250u);
}

TEST_F(GroundFaceTest, ReferencePolygon) {
    struct Case {
        const char* name;
        std::uint32_t old_type;
        Answer answer;
        std::uint32_t count;
        std::map<std::uint32_t, std::uint32_t> attributes;
        std::uint32_t asked_reference, reference, word;
    };
    const std::vector<Case> cases = {
        {"the middle of the run shares the side bits", 1, {0x4, 7, 1}, 1, {{7, 0xC11}, {35, 0xC22}}, 20, 35, 0xC22},
        {"side bits differ: kept", 1, {0x4, 7, 1}, 1, {{7, 0xC11}, {35, 0x433}}, 20, 20, 0xC33},
        {"no run found: the old reference", 1, {0x4, 7, 1}, 0, {{7, 0x811}, {20, 0x855}}, 20, 20, 0x855},
        {"course type changed: reset first", 2, {0x4, 7, 1}, 0, {{7, 0x011}, {0, 0x066}}, 0, 0, 0x066},
        {"second polygon the one under the car", 1, {0x100000, 7, 1}, 1, {{7, 0x777}}, 0, 7, 0x777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.calls.clear();
        f.put32(kPlayer + 92, c.old_type);
        f.put32(kPlayer + 448, 20);
        car = {c.answer};
        run_count = c.count;
        attributes = c.attributes;
        set_up();
        EXPECT_EQ(f.u32(kPlayer + 448), c.reference);
        EXPECT_EQ(f.u16(kPlayer + 604), c.word);
        const auto runs = f.calls_to(0x43D920);
        if (c.answer.flags == 0x100000) {
            EXPECT_TRUE(runs.empty());
            continue;
        }
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].args[2], kPlayer + 92);
        EXPECT_EQ(runs[0].args[3], c.asked_reference);
    }
}

TEST_F(GroundFaceTest, NothingUnderTheCar) {
    // All three retries find nothing: the car's place stays, the ground point
    // is the matrix position, the wheels and the face are still done.
    car = {{0x1, 8, 3}, {0x1, 8, 3}, {0x1, 8, 3}};
    attributes = {{9, 0x011}, {35, 0x022}};
    put_vec(kPhys + 1576, {7, 8, 9});  // the face normal holds another, so that its write shows
    const auto diff = test_support::GuestDiff::writable(f.memory);
    set_up();
    EXPECT_EQ(f.calls_to(kGround).size(), 7u);
    // The whole difference: the polygon, flags and course place kept; the
    // reference polygon, its word and road direction from the old place;
    // the ground point at the matrix position, a flat face over it and the
    // point above it; each wheel's polygon, flags and ground.
    test_support::GuestWrites wr;
    wr.u32(kPlayer + 448, 35).u16(kPlayer + 604, 0x22).u16(kPlayer + 660, 0x100 + 35);
    wr.f32(kPhys + 1600, 5).f32(kPhys + 1604, 6).f32(kPhys + 1608, 7);
    wr.f32(kPhys + 1576, 0).f32(kPhys + 1580, 1).f32(kPhys + 1584, -0.0f);
    wr.f32(kPhys + 1588, 5).f32(kPhys + 1592, 6.5f).f32(kPhys + 1596, 7);
    for (std::uint32_t w = 0; w < 4; ++w) wr.u32(wheel(w) + 16, 300 + w).u32(wheel(w) + 20, 0x8).f32(wheel(w) + 60, 1.0f);
    EXPECT_TRUE(diff.wrote(wr));
}

TEST_F(GroundFaceTest, NoPolygonUnderTheCar) {
    f.put32(0x780228 + 4, 0);  // a position array read would miss
    f.memory.put16(kPlayer + 100, 77);
    car = {{0x4, 0xFFFFFFFFu, 1}};
    // The under flags, the reference word and the face normal hold others,
    // so that their writes show.
    f.put32(kPlayer + 584, 0x8);
    f.memory.put16(kPlayer + 604, 0x5A5A);
    put_vec(kPhys + 1576, {7, 8, 9});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    set_up();
    // The whole difference: no polygon under the car, so a course position
    // of 0 and no attributes in the reference word; the reference from the
    // run, the road direction at it; the ground, face and wheels as ever.
    test_support::GuestWrites wr;
    wr.u32(kPlayer + 560, 0xFFFFFFFF).u32(kPlayer + 584, 0x4).u16(kPlayer + 100, 0);
    wr.u32(kPlayer + 448, 35).u16(kPlayer + 604, 0).u16(kPlayer + 660, 0x100 + 35);
    wr.f32(kPhys + 1600, 5).f32(kPhys + 1604, 3).f32(kPhys + 1608, 7);
    wr.f32(kPhys + 1576, 0).f32(kPhys + 1580, 1).f32(kPhys + 1584, -0.0f);
    wr.f32(kPhys + 1588, 5).f32(kPhys + 1592, 3.5f).f32(kPhys + 1596, 7);
    for (std::uint32_t w = 0; w < 4; ++w) wr.u32(wheel(w) + 16, 300 + w).u32(wheel(w) + 20, 0x8).f32(wheel(w) + 60, 1.0f);
    EXPECT_TRUE(diff.wrote(wr));
}

TEST_F(GroundFaceTest, StopsWhereTheMatrixPositionIsAsked) {
    f.drop_stand_in(0x40A250);
    const std::string what = refusal([&] { set_up(); });
    EXPECT_NE(what.find("40A250"), std::string::npos) << what;
    EXPECT_EQ(f.calls.size(), 1u);
}

// ---- Posture ------------------------------------------------------------------------

// On the guest matrix stack of the contact centre's tests: the set's own
// identity rotation (0x40A0A0) works on it.
class PostureTest : public ContactCentreTest {
protected:
    void SetUp() override {
        ContactCentreTest::SetUp();
        quiet({0x40A410, 0x40A3E0, 0x40A440});
        f.stand_in(0x4493A0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
        });
        f.stand_in(0x449360, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return st0(c, static_cast<float>(std::sin(static_cast<double>(arg_f(c, 0)))));
        });
        f.stand_in(0x40A100, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Matrix m = matrix(f.u32(kStackWords));
            for (const std::uint32_t e : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u}) putf(c.args[0] + 4 * e, m[e]);
            return 0u;
        });
        f.stand_in(kGround, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            putf(c.args[1] + 4, 2);
            f.put32(c.args[2], polygon);
            return 1u;
        });
        // A level face: p0 - p2 along x, p1 - p2 along z.
        f.stand_in(0x43D1D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put_vec(c.args[2], {1, 2, 0});
            put_vec(c.args[3], {0, 2, 1});
            put_vec(c.args[4], {0, 2, 0});
            put_vec(c.args[5], {1, 2, 1});
            return 0u;
        });
        f.put32(kPlayer + 692, kParams);
        putf(kParams + 608, 0.5f);
        putf(kParams + 2888, 0.5f), putf(kParams + 2964, 0.75f);
        putf(kPhys + 548, 0.1f);
        for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 8, 0.3f);
        put_vec(kPlayer + 20, {5, 9, 7});
        f.memory.put16(kPlayer + 44, 100), f.memory.put16(kPlayer + 46, 200);
        f.memory.put16(kPlayer + 48, static_cast<std::uint16_t>(-300));
        f.put32(kPlayer + 124, 0x99), f.put32(kPhys + 28, 0x99);
    }
    void posture() {
        const auto r = f.run(0x503DD0, 0, {kPlayer, kPhys});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
    std::uint32_t polygon = 33;
};

TEST_F(PostureTest, PoseGroundAndSuspension) {
    f.write(kFirst + 64, std::vector<std::uint8_t>(64, 0xCC));  // the level above, so that the pushed matrix shows
    const auto diff = test_support::GuestDiff::writable(f.memory);
    posture();
    // The whole difference: the car's height on the ground, the pose's
    // rotation rows, the body axes and position, the forward speed, each
    // wheel's suspension, the face normal, the point above the face and
    // the ground point; and the level pushed (the entry with the set's
    // identity rotation); every other word as it was.
    {
        test_support::GuestWrites w;
        w.f32(kPlayer + 24, 2);
        w.f32(kPlayer + 112, 1).f32(kPlayer + 132, 1).f32(kPlayer + 152, 1);
        w.f32(kPhys + 16, 1).f32(kPhys + 24, 0).f32(kPhys + 48, 0).f32(kPhys + 56, 1);
        w.f32(kPhys + 64, 5).f32(kPhys + 68, 2.5f).f32(kPhys + 72, 7);
        w.f32(kPhys + 100, kForwardSpeed);
        const float front = 0.5f - 0.1f, rear = 0.75f - 0.1f;
        for (std::uint32_t wh = 0; wh < 4; ++wh) {
            const float h = wh < 2 ? front : rear;
            w.f32(wheel(wh) + 24, 0.3f - h).f32(wheel(wh) + 40, h).f32(wheel(wh) + 44, -0.1f);
        }
        w.f32(kPhys + 1580, 1);
        w.f32(kPhys + 1588, 5).f32(kPhys + 1592, 2.5f).f32(kPhys + 1596, 7);
        w.f32(kPhys + 1600, 5).f32(kPhys + 1604, 2).f32(kPhys + 1608, 7);
        const float pushed[16] = {1, 0, 0, 0.25f, 0, 1, 0, 0.5f, 0, 0, 1, 0.75f, 1, 2, 3, 1};
        for (std::uint32_t i = 0; i < 16; ++i) w.f32(kFirst + 64 + 4 * i, pushed[i]);
        EXPECT_TRUE(diff.wrote(w));
    }
    // Yaw, pitch, roll, each its s16 as a float times the image's factor.
    const std::vector<PcRaceCall> ints = f.calls_to(0x4493A0);
    ASSERT_EQ(ints.size(), 3u);
    EXPECT_EQ(ints[0].ecx, 200u);
    EXPECT_EQ(ints[1].ecx, 100u);
    EXPECT_EQ(ints[2].ecx, static_cast<std::uint32_t>(-300));
    EXPECT_EQ(arg_f(f.calls_to(0x40A410).at(0), 0), 200.0f * kToRadians);
    EXPECT_EQ(arg_f(f.calls_to(0x40A3E0).at(0), 0), 100.0f * kToRadians);
    EXPECT_EQ(arg_f(f.calls_to(0x40A440).at(0), 0), -300.0f * kToRadians);
    // The pose keeps the rotation (here the identity the set made); the
    // fourth words are not written.
    EXPECT_EQ(vec(kPlayer + 112), Vec({1, 0, 0}));
    EXPECT_EQ(vec(kPlayer + 128), Vec({0, 1, 0}));
    EXPECT_EQ(vec(kPlayer + 144), Vec({0, 0, 1}));
    EXPECT_EQ(f.u32(kPlayer + 124), 0x99u);
    EXPECT_EQ(f.u32(kPhys + 28), 0x99u);
    const std::vector<PcRaceCall> stores = f.calls_to(0x40A100);
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[0].args[0], kPlayer + 112);
    EXPECT_EQ(stores[1].args[0], kPhys + 16);
    // Ground: the query on the car position itself, the corners of its polygon.
    const PcRaceCall q = f.calls_to(kGround).at(0);
    EXPECT_EQ(std::vector<std::uint32_t>({q.args[0], q.args[1], q.args[3], q.args[4]}),
              (std::vector<std::uint32_t>{1024, kPlayer + 20, 0, 0}));
    EXPECT_EQ(f.calls_to(0x43D1D0).at(0).args[0], 33u);
    EXPECT_EQ(f.calls_to(0x43D1D0).at(0).args[1], 1u);
    EXPECT_EQ(vec(kPlayer + 20), Vec({5, 2, 7}));
    EXPECT_EQ(vec(kPhys + 1600), Vec({5, 2, 7}));
    EXPECT_EQ(vec(kPhys + 64), Vec({5, 2.5f, 7}));
    EXPECT_EQ(vec(kPhys + 1576), Vec({0, 1, 0}));
    EXPECT_EQ(vec(kPhys + 1588), Vec({5, 2.5f, 7}));
    // Level ground, heading 0: the body axes are the world's.
    EXPECT_EQ(vec(kPhys + 16), Vec({1, 0, 0}));
    EXPECT_EQ(vec(kPhys + 32), Vec({0, 1, 0}));
    EXPECT_EQ(vec(kPhys + 48), Vec({0, 0, 1}));
    EXPECT_EQ(vec(kPhys + 92), Vec({0, 0, kForwardSpeed}));
    const float front = 0.5f - 0.1f, rear = 0.75f - 0.1f;
    for (std::uint32_t w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        const float h = w < 2 ? front : rear;
        EXPECT_EQ(fl(wheel(w) + 40), h);
        EXPECT_EQ(fl(wheel(w) + 44), -0.1f);
        EXPECT_EQ(fl(wheel(w) + 24), 0.3f - h);
    }
    expect_stack_as_found();
    EXPECT_EQ(f.calls.back().address, kPop);
}

TEST_F(PostureTest, LevelGroundAxesFollowTheHeading) {
    f.memory.put16(kPlayer + 352, 0x2800);
    posture();
    const float theta = static_cast<float>(0x2800) * kToRadians;
    const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
    const float c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const float l = length({s, 0, c});
    const Vec fwd = {s / l, 0, c / l};
    EXPECT_EQ(vec(kPhys + 48), fwd);
    EXPECT_EQ(vec(kPhys + 16), Vec({fwd[2], 0, -fwd[0]}));
    EXPECT_EQ(vec(kPhys + 92), Vec({fwd[0] * kForwardSpeed, 0, fwd[2] * kForwardSpeed}));
}

TEST_F(PostureTest, NoPolygonGoesToTheCornerQueryAsItIs) {
    polygon = 0xFFFFFFFFu;
    posture();
    EXPECT_EQ(f.calls_to(0x43D1D0).at(0).args[0], 0xFFFFFFFFu);
}

TEST_F(PostureTest, StopsWhereTheRotationIsStored) {
    // Nothing answers the rotation store: the wrecker's immediate branch
    // stops here, after the three turns.
    f.drop_stand_in(0x40A100);
    const std::string what = refusal([&] { posture(); });
    EXPECT_NE(what.find("40A100"), std::string::npos) << what;
    EXPECT_EQ(f.calls_to(0x40A440).size(), 1u);
    EXPECT_TRUE(f.calls_to(kGround).empty());
}

// ---- Wrecker ------------------------------------------------------------------------

// The road info query answers the way of the place it is given: way 100 at
// z = `near[0]`, way 101 at z = `near[1]`, any other place at (1, 2, 3);
// the road yaw 0.5.
class WreckerTest : public PostureTest {
protected:
    static constexpr std::uint32_t kPlace = 0x781700, kInfo = 0x781780;
    void SetUp() override {
        PostureTest::SetUp();
        f.stand_in(kRoadInfo, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const std::uint32_t way = f.u32(c.args[1] + 4);
            for (std::uint32_t i = 0; i < 25; ++i) f.put32(c.args[0] + 4 * i, 0xC0DE0000 | (way << 8) | i);
            put_vec(c.args[0] + 8, way == 100 ? Vec{0, 0, near[0]} : way == 101 ? Vec{0, 0, near[1]} : Vec{1, 2, 3});
            putf(c.args[0] + 20, 0.5f);
            return 1u;
        });
        f.stand_in(0x46FE70, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[1], 10u);
            f.memory.put16(c.args[0] + 8, static_cast<std::uint16_t>(f.u16(c.args[0] + 8) + 10));
            return 0u;
        });
        quiet({0x4A2650});
        put_vec(kPlayer + 20, {0, 0, 0});
        f.put32(kPlayer + 448, 0x1234);
        place(kPlayer + 92, 1, 30);
        putf(kPlayer + 452, 10);
        putf(kPlayer + 3508, 0.5f);
        putf(kParams + 5624, 0.125f);
    }
    void place(std::uint32_t at, std::uint32_t type, std::int16_t position) {
        f.put32(at, type);
        f.put32(at + 4, 7);
        f.put32(at + 8, static_cast<std::uint16_t>(position) | 0xAB0000u);
        f.put32(at + 12, 0x5151);
    }
    std::uint32_t choose() {
        f.registers.ebx = kPlace;
        const auto r = f.run(0x503780, 0, {kInfo}, kPlayer);
        f.registers.ebx = 0xB0B0B0B0;
        EXPECT_EQ(r.removed, 0u);
        return f.u32(kInfo);
    }
    void wreck(std::uint32_t branch) {
        const auto r = f.run(0x504900, 0, {kPlayer, kPhys, branch});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
    float near[2] = {5, 6};
};

TEST_F(WreckerTest, RoadInfoChoice) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::int16_t position;
        float near_a, near_b;
        std::uint32_t queries, way;  // the way the place and the output end with
    };
    const std::vector<Case> cases = {
        {"main course", 0, 10, 5, 6, 1, 7},
        {"secondary course past 40", 1, 41, 5, 6, 1, 7},
        {"secondary course at 40, first way nearer", 2, 40, 5, 6, 2, 100},
        {"second way nearer", 3, -4, 6, 5, 2, 101},
        {"a tie takes the first way", 1, 0, 5, 5, 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.calls.clear();
        f.put32(kPlayer + 92, c.type);
        place(kPlace, c.type, c.position);
        near[0] = c.near_a, near[1] = c.near_b;
        EXPECT_EQ(choose(), 0xC0DE0000u | (c.way << 8));
        const std::vector<PcRaceCall> q = f.calls_to(kRoadInfo);
        ASSERT_EQ(q.size(), c.queries);
        for (const PcRaceCall& call : q) EXPECT_EQ(call.args[2], 0x1234u);
        EXPECT_EQ(f.u32(kPlace + 4), c.way);
        EXPECT_EQ(f.u32(kPlace), c.type);
        EXPECT_EQ(f.u32(kPlace + 12), 0x5151u);
        if (c.queries == 1) {
            EXPECT_EQ(q[0].args[1], kPlace);
            EXPECT_TRUE(f.calls_to(0x40F140).empty());
        } else {
            const std::vector<PcRaceCall> d = f.calls_to(0x40F140);
            ASSERT_EQ(d.size(), 2u);
            EXPECT_EQ(d[0].args[0], kPlayer + 20);
            EXPECT_EQ(d[0].args[1], q[0].args[0] + 8);
            EXPECT_EQ(d[1].args[1], q[1].args[0] + 8);
        }
    }
}

TEST_F(WreckerTest, ImmediateSpeed) {
    struct Case {
        const char* name;
        std::uint32_t code;
        float s0, speed;
    };
    const std::vector<Case> cases = {
        {"code 2", 2, 10, 7.5f},           // target 5, halfway back to 10
        {"code 5 over the cap", 5, 1000, 550},  // target 500 capped at 100
        {"another code", 3, 10, 5},         // target 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(kPlayer + 752, (c.code << 2) | 0x83);
        putf(kPlayer + 452, c.s0);
        wreck(1);
        EXPECT_EQ(fl(kPlayer + 452), c.speed);
        EXPECT_EQ(fl(kPlayer + 376), c.speed);
    }
}

TEST_F(WreckerTest, ImmediateBranchPutsTheCarOnTheRoad) {
    for (const std::uint32_t branch : {1u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(static_cast<std::int32_t>(branch));
        f.calls.clear();
        f.put32(kPlayer + 8, 0x1FF);
        f.memory.put16(kPlayer + 44, 100), f.memory.put16(kPlayer + 48, static_cast<std::uint16_t>(-300));
        for (const std::uint32_t o : {76u, 78u, 3396u, 3398u}) f.memory.put16(kPlayer + o, 9);
        for (const std::uint32_t o : {80u, 192u, 204u}) put_vec(kPhys + o, {1, 1, 1});
        put_vec(kPhys + 92 + 200, {4, 4, 4});
        putf(kPlayer + 452, 10);
        f.put32(kPlayer + 752, 0);
        wreck(branch);
        // The road point (the course type is 1, position 30: both ways tried,
        // the first nearer); the car's own place is not changed.
        EXPECT_EQ(f.u32(kPlayer + 96), 7u);
        EXPECT_EQ(vec(kPlayer + 364), Vec({0, 0, 5}));
        EXPECT_EQ(fl(kPlayer + 20), 0.0f);
        EXPECT_EQ(fl(kPlayer + 28), 5.0f);
        EXPECT_EQ(f.u32(kPlayer + 8), 0xBFu);
        // Yaw from the road, pitch and roll turned over.
        const std::uint16_t yaw = static_cast<std::uint16_t>(static_cast<std::int32_t>(0.5f * kToAngle));
        for (const std::uint32_t o : {46u, 352u, 382u}) EXPECT_EQ(f.u16(kPlayer + o), yaw);
        EXPECT_EQ(f.u16(kPlayer + 44), static_cast<std::uint16_t>(-100));
        EXPECT_EQ(f.u16(kPlayer + 380), static_cast<std::uint16_t>(-100));
        EXPECT_EQ(f.u16(kPlayer + 48), 300u);
        EXPECT_EQ(f.u16(kPlayer + 384), 300u);
        for (const std::uint32_t o : {76u, 78u, 3396u, 3398u}) EXPECT_EQ(f.u16(kPlayer + o), 0u);
        // Velocity along the new yaw, flat; the speed 5 (code 0 keeps half).
        const float theta = static_cast<float>(yaw) * kToRadians;
        const float sine = static_cast<float>(std::sin(static_cast<double>(theta)));
        const float cosine = static_cast<float>(std::cos(static_cast<double>(theta)));
        const Vec velocity = {-(sine * 5.0f), 0, -(cosine * 5.0f)};
        EXPECT_EQ(vec(kPlayer + 32), velocity);
        EXPECT_EQ(f.calls_to(0x4493A0).at(0).ecx, yaw);  // before the posture's own
        EXPECT_EQ(f.calls_to(0x4A2650).at(0).args[0], kPlayer);
        for (const std::uint32_t o : {80u, 192u, 204u}) EXPECT_EQ(vec(kPhys + o), Vec({0, 0, 0}));
        // The posture ran; the body velocity then follows the car's.
        EXPECT_EQ(f.calls_to(0x43D1D0).size(), 1u);
        EXPECT_EQ(vec(kPhys + 1576), Vec({0, 1, 0}));
        EXPECT_EQ(vec(kPhys + 92), Vec({velocity[0] * kPerSecond, 0, velocity[2] * kPerSecond}));
        EXPECT_EQ(fl(kPlayer + 540), 0.125f);
        for (std::uint32_t w = 0; w < 4; ++w) {
            SCOPED_TRACE(w);
            EXPECT_EQ(f.u16(wheel(w) + 238), 0u);
            EXPECT_EQ(fl(wheel(w) + 212), 5.0f * kPerSecond);
            EXPECT_EQ(fl(wheel(w) + 216), 5.0f * kPerSecond / (w < 2 ? 0.5f : 0.75f));
        }
        expect_stack_as_found();
    }
}

TEST_F(WreckerTest, DelayedBranchPreparesATargetTenStepsOn) {
    f.put32(kPlayer + 8, 0x100);
    const Vec before = vec(kPlayer + 20);
    wreck(2);
    // Position 30 advanced to 40: both ways tried; the place kept with its way.
    EXPECT_EQ(f.u16(kPlayer + 3452 + 8), 40u);
    EXPECT_EQ(f.u32(kPlayer + 3452 + 4), 100u);
    EXPECT_EQ(f.u16(kPlayer + 100), 30u);  // the car's own place stays
    EXPECT_EQ(f.calls_to(0x46FE70).at(0).args[0], kPlayer + 3452);
    EXPECT_EQ(f.u16(kPlayer + 3448), static_cast<std::uint16_t>(static_cast<std::int32_t>(0.5f * kToAngle)));
    EXPECT_EQ(vec(kPlayer + 3436), Vec({0, 0, 5}));
    EXPECT_EQ(f.u32(kPlayer + 8), 0x40u);
    EXPECT_EQ(f.u16(kPlayer + 3432), 3u);
    EXPECT_EQ(f.u16(kPlayer + 3434), 3u);
    EXPECT_EQ(vec(kPlayer + 20), before);
    EXPECT_EQ(fl(kPlayer + 452), 10.0f);
    EXPECT_TRUE(f.calls_to(0x4A2650).empty());
    EXPECT_TRUE(f.calls_to(0x43D1D0).empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
