// The LAN ratings after a race over a recording call service with made-up
// thresholds, scale and band factors: the pairwise update, the grades, the
// participant counts the CommRace block cannot hold, a missing own entry,
// NaN and infinite peer ratings; and the LAN result step's answers under the
// runner.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/x87_pow.h"
#include "race/race_end.h"
#include "race_end/lan_ratings.h"
#include "race_end_fixture.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;

constexpr u32 kCar = 0x7804B0;
constexpr float kInf = std::numeric_limits<float>::infinity();

struct LanRatings : ::testing::Test {
    RecordingRig rig;
    PcRaceMemory& m = rig.memory;
    std::vector<u32> places;  // 0x45A0B0's answers by participant
    u32 players = 2;

    void SetUp() override {
        rig.block(0x5CED30, 0xC8);
        for (u32 i = 0; i < 24; ++i) m.putf(0x5CED30 + 4 * i, 100.0f * static_cast<float>(i + 1));
        m.putf(0x5CEDE0, 0.0025f);
        m.putf(0x5CEDF4, 2100.0f);
        m.putf(0x5CEDF0, 2400.0f);
        for (auto [address, k] : {std::pair{0x5B0424u, 32.0f}, {0x5B4440u, 24.0f}, {0x5B018Cu, 16.0f}}) {
            rig.block(address, 4);
            m.putf(address, k);
        }
        for (auto [address, length] : std::initializer_list<std::pair<u32, std::size_t>>{
                 {0x799D18, 4}, {kCar, 4336}, {0x7C23E0, 1036}, {0x7DE418, 8192}, {0x83670C, 4}, {0x84BD00, 4}})
            rig.block(address, length);
        m.put32(0x799D18, kCar);
        rig.answer_with(0x456D70, 1);
        rig.answers[0x456D60] = [this](const PcRaceCall&) { return players; };
        rig.answers[0x45A0B0] = [this](const PcRaceCall& c) {
            return c.args[0] < places.size() ? places[c.args[0]] : 0u;
        };
    }
    void me(u32 slot, float rating, u32 raced = 0, u32 grade = 99) {
        m.put8(kCar + 16, static_cast<std::uint8_t>(slot));
        m.putf(0x7C24F0, rating);
        m.put32(0x7C24F4, raced);
        m.put32(0x7C24F8, grade);
    }
    void table(u32 i, float rating) { m.putf(0x7DE438 + 108 * i, rating); }
    float rated(u32 i) { return m.f32(0x7DE43C + 108 * i); }
};

TEST_F(LanRatings, GradesAndTheNegativeClamp) {
    const LanRating r(m);
    EXPECT_EQ(r.grade_of(0.0f), 0u);
    EXPECT_EQ(r.grade_of(99.9f), 0u);
    EXPECT_EQ(r.grade_of(100.0f), 1u);
    EXPECT_EQ(r.grade_of(2399.0f), 23u);
    EXPECT_EQ(r.grade_of(2400.0f), 0xFFFFFFFFu);
    EXPECT_EQ(r.grade_of(std::numeric_limits<float>::quiet_NaN()), 0xFFFFFFFFu);
    float rating = 1;
    unsigned grade = 1;
    r.set_4ef1e0(&rating, &grade, -5.0f);
    EXPECT_EQ(rating, 0.0f);
    EXPECT_EQ(grade, 0u);
    r.set_4ef1e0(&rating, &grade, 250.0f);
    EXPECT_EQ(rating, 250.0f);
    EXPECT_EQ(grade, 2u);
}

TEST_F(LanRatings, PairwiseUpdates) {
    struct Case {
        const char* name;
        float mine, other;
        u32 my_place, other_place;
        float want_mine, want_other;
        u32 want_grade, want_other_grade;
    };
    const Case cases[] = {
        {"equal ratings, player ahead", 1500, 1500, 0, 1, 1516, 1484, 15, 14},
        {"equal results", 1500, 1500, 2, 2, 1500, 1500, 15, 15},
        {"rating that would go negative", 10, 10, 0, 1, 26, 0, 0, 0},
        {"above the last threshold", 3000, 3000, 1, 1, 3000, 3000, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players = 2;
        me(0, c.mine, 4);
        table(0, c.mine);
        table(1, c.other);
        places = {c.my_place, c.other_place};
        m.put32(0x83670C, 0);
        m.put8(0x7C27D4, 0x40);
        // The words the update writes hold what it never writes, so each
        // store shows.
        for (u32 i = 0; i < 2; ++i) m.put32(0x7DE43C + 108 * i, 0xA5A5A5A5);
        m.put32(0x84BD00, 0xA5A5A5A5);
        m.put8(0x7C27D5, 0x5A);  // beside the flag byte, so a wide store shows
        const auto diff = GuestDiff::writable(m);
        lan_ratings_498410(rig.race);
        // Both new ratings in the table, the player's rating (a store over
        // an unchanged one cannot show), count and grade in the profile
        // with its changed bit, the done word and the player's move.
        GuestWrites want;
        want.f32(0x7DE43C, c.want_mine).f32(0x7DE43C + 108, c.want_other);
        if (c.want_mine != c.mine) want.f32(0x7C24F0, c.want_mine);
        want.u32(0x7C24F4, 5).u32(0x7C24F8, c.want_grade).u8(0x7C27D4, 0x42);
        want.u32(0x83670C, 1).f32(0x84BD00, c.want_mine - c.mine);
        EXPECT_TRUE(diff.wrote(want));
        (void)c.want_other_grade;
    }
    // The exact moves of the first case.
    me(1, 1500);
    table(0, 1500);
    table(1, 1500);
    places = {1, 0};
    lan_ratings_498410(rig.race);
    EXPECT_EQ(rated(0), 1484.0f);
    EXPECT_EQ(rated(1), 1516.0f);
    EXPECT_EQ(m.f32(0x84BD00), 16.0f);
}

// Unequal ratings in all three bands' reach: each expected-score term
// rounds the difference, the product, the power plus one and the quotient
// to single, the power itself (the runtime's power routine) in double; the
// terms sum in single and the new rating is the old one plus its band's
// factor times S - E. Each row's ratings are chosen so that terms taken in
// double, rounded once, would move a rating by one unit in the last place;
// the last row's so that the product alone, left in double, would.
TEST_F(LanRatings, UnequalRatingsRoundEachStepOfTheExpectedScore) {
    struct Case {
        const char* what;
        std::vector<float> before;
        std::vector<u32> place;
        u32 me;
        bool product = false;  // parts the product's rounding alone
    };
    const Case cases[] = {
        {"two", {1866.75f, 1803.25f}, {1, 0}, 1},
        {"three", {1219.97998f, 1993.25f, 2246.98999f}, {1, 0, 2}, 1},
        {"four", {2545.5f, 1847.75f, 1416.5f, 2531.5f}, {1, 0, 3, 2}, 1},
        {"the product", {1204.5f, 1382.25f}, {1, 0}, 0, true},
    };
    const float s = 0.0025f;
    auto factor = [](float r) { return r < 2100.0f ? 32.0f : r < 2400.0f ? 24.0f : 16.0f; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto n = static_cast<u32>(c.before.size());
        std::vector<float> want(n), in_double(n), product_in_double(n);
        for (u32 i = 0; i < n; ++i) {
            float e = 0.0f, e_double = 0.0f, e_product = 0.0f, score = 0.0f;
            for (u32 j = 0; j < n; ++j) {
                if (j == i) continue;
                const float y = (c.before[j] - c.before[i]) * s;
                bool domain = false;
                const double p = velora::driving::x87_pow_5826d0(10.0, y, domain);
                e += 1.0f / static_cast<float>(p + 1.0);
                const double wide = static_cast<double>(c.before[j] - c.before[i]) * static_cast<double>(s);
                e_product += 1.0f / static_cast<float>(velora::driving::x87_pow_5826d0(10.0, wide, domain) + 1.0);
                const double x = (static_cast<double>(c.before[j]) - static_cast<double>(c.before[i])) * s;
                e_double += static_cast<float>(1.0 / (std::pow(10.0, x) + 1.0));
                score += c.place[j] > c.place[i] ? 1.0f : c.place[j] == c.place[i] ? 0.5f : 0.0f;
            }
            const double k = factor(c.before[i]);
            want[i] = static_cast<float>(static_cast<double>(c.before[i]) + k * static_cast<double>(score - e));
            in_double[i] =
                static_cast<float>(static_cast<double>(c.before[i]) + k * static_cast<double>(score - e_double));
            product_in_double[i] =
                static_cast<float>(static_cast<double>(c.before[i]) + k * static_cast<double>(score - e_product));
        }
        if (c.product)
            ASSERT_NE(want, product_in_double) << "the ratings do not tell the product's two roundings apart";
        else
            ASSERT_NE(want, in_double) << "the ratings do not tell the two roundings apart";
        players = n;
        me(c.me, c.before[c.me], 4, 99);
        for (u32 i = 0; i < n; ++i) table(i, c.before[i]);
        places = c.place;
        lan_ratings_498410(rig.race);
        for (u32 i = 0; i < n; ++i) EXPECT_EQ(rated(i), want[i]) << i;
        EXPECT_EQ(m.f32(0x7C24F0), want[c.me]);
        EXPECT_EQ(m.u32(0x7C24F4), 4 + n - 1);
        EXPECT_EQ(m.f32(0x84BD00), want[c.me] - c.before[c.me]);
    }
}

TEST_F(LanRatings, FourPlayersRaceThreeOpponentsEach) {
    players = 4;
    me(2, 2000, 10);
    for (u32 i = 0; i < 4; ++i) table(i, 2000);
    places = {3, 2, 0, 1};
    lan_ratings_498410(rig.race);
    EXPECT_EQ(m.u32(0x7C24F4), 13u);
    // Three wins at even ratings: 3 - 1.5 in the low band.
    EXPECT_EQ(m.f32(0x7C24F0), 2048.0f);
    EXPECT_EQ(rated(0), 2000.0f - 48.0f);
    float sum = 0;
    for (u32 i = 0; i < 4; ++i) sum += rated(i);
    EXPECT_EQ(sum, 8000.0f);
}

TEST_F(LanRatings, CountsAndSlotsWithoutTheOwnEntry) {
    struct Case {
        const char* name;
        u32 count, slot;
        bool rated;
        u32 results_asked;
    };
    const Case cases[] = {
        {"no participant", 0, 0, false, 0},
        {"slot equal to the count", 3, 3, false, 0},
        {"slot past the count", 2, 200, false, 0},
        {"count 255: the 75 whole records", 255, 74, true, 75},
        {"count with high bits", 0x102, 1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        players = c.count;
        me(c.slot, 1500, 7, 99);
        for (u32 i = 0; i < 76; ++i) {
            table(i, 1000);
            m.putf(0x7DE43C + 108 * i, -1.0f);
        }
        places.assign(76, 1);
        m.put32(0x83670C, 0);
        m.putf(0x84BD00, 3.0f);
        m.put8(0x7C27D4, 0);
        const auto diff = GuestDiff::writable(m);
        lan_ratings_498410(rig.race);
        EXPECT_EQ(m.u32(0x83670C), 1u);
        EXPECT_EQ(rig.of(0x45A0B0).size(), c.results_asked);
        if (!c.rated) {
            // Without the player's entry only the done word: no rating, no
            // profile value, no change and no changed bit.
            EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x83670C, 1)));
        } else {
            const u32 n = c.results_asked;
            EXPECT_EQ(m.u32(0x7C24F4), 7u + n - 1);
            EXPECT_NE(rated(n - 1), -1.0f);
            EXPECT_EQ(rated(n), -1.0f);  // nothing past the count
        }
    }
}

TEST_F(LanRatings, OneParticipantKeepsTheRatingAndGradesIt) {
    // Alone in the race the licence's rating is not moved, but it is graded
    // again: a grade the licence holds at odds with its rating (99 here)
    // does not stay, and a negative rating is stored as 0. The table's new
    // rating and the change are taken before that.
    const struct {
        const char* name;
        float kept, before;
        float rating;
        u32 grade;
        float change;
    } cases[] = {
        {"a rating of grade 12", 1234.0f, 1200.0f, 1234.0f, 12, 34.0f},
        {"a negative rating", -50.0f, 10.0f, 0.0f, 0, -60.0f},
        {"a rating past the last threshold", 2500.0f, 2500.0f, 2500.0f, 0xFFFFFFFFu, 0.0f},
    };
    players = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        me(0, c.kept, 3, 99);
        table(0, c.before);
        m.put32(0x83670C, 0);
        m.put8(0x7C27D4, 0);
        m.put32(0x7DE43C, 0xA5A5A5A5);
        m.put32(0x84BD00, 0xA5A5A5A5);
        const auto diff = GuestDiff::writable(m);
        lan_ratings_498410(rig.race);
        // The count is written back as it was ("no opponents"), a store the
        // difference cannot show, and so is a kept rating.
        GuestWrites want;
        if (c.rating != c.kept) want.f32(0x7C24F0, c.rating);
        want.u32(0x7C24F8, c.grade).f32(0x7DE43C, c.kept).f32(0x84BD00, c.change);
        want.u32(0x83670C, 1).u8(0x7C27D4, 2);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(m.u32(0x7C24F4), 3u) << "no opponents";
    }
    // No LAN results: nothing at all.
    rig.answer_with(0x456D70, 0);
    m.put32(0x83670C, 0);
    const auto none = GuestDiff::writable(m);
    lan_ratings_498410(rig.race);
    EXPECT_TRUE(none.wrote(GuestWrites()));
}

TEST_F(LanRatings, NaNAndInfinitePeerRatings) {
    // A NaN table rating counts as 0: the player beat a zero-rated peer.
    players = 2;
    me(0, 1500, 0);
    table(0, std::numeric_limits<float>::quiet_NaN());
    table(1, std::numeric_limits<float>::quiet_NaN());
    places = {0, 1};
    lan_ratings_498410(rig.race);
    EXPECT_FALSE(std::isnan(m.f32(0x7C24F0)));
    EXPECT_GT(m.f32(0x7C24F0), 1500.0f);
    EXPECT_LT(m.f32(0x7C24F0), 1500.1f);
    EXPECT_FALSE(std::isnan(rated(1)));
    EXPECT_EQ(m.f32(0x84BD00), m.f32(0x7C24F0));  // the own NaN table rating as 0
    // An infinite peer counts as 0 too: the power of an infinite exponent
    // has no value, which would make the player's rating NaN.
    me(0, 1500, 0);
    table(0, 1500);
    table(1, kInf);
    lan_ratings_498410(rig.race);
    EXPECT_GT(m.f32(0x7C24F0), 1500.0f);
    EXPECT_LT(m.f32(0x7C24F0), 1500.1f);
    EXPECT_EQ(rated(1), 0.0f) << "the zero-rated loser's rating clamps at 0";
    EXPECT_EQ(m.u32(0x7C24F8), 15u);
    // Minus infinity is a negative rating: 0.
    me(0, 1500, 0);
    table(1, -kInf);
    places = {1, 0};
    lan_ratings_498410(rig.race);
    EXPECT_FALSE(std::isnan(m.f32(0x7C24F0)));
    EXPECT_LT(m.f32(0x7C24F0), 1500.0f);
    EXPECT_GT(rated(1), 0.0f);
}

// ---- The step under the runner ----------------------------------------------------------

struct LanResultStep : velora::test_support::RaceEndFixture {
    void object_word(u32 v) { velora::driving::Bytes::store32(context.frontend.object_arena.data() + 8, v); }
};

TEST_F(LanResultStep, Answers) {
    unsigned done = 0;
    object_word(0);
    EXPECT_EQ(native_race_end_lan_results_4985e4(context, done), 0u);  // not the result screen
    end().block_65a7a0[4] = 1;
    object_word(1);
    EXPECT_EQ(native_race_end_lan_results_4985e4(context, done), 0u);  // the byte 0x65A7A4
    end().block_65a7a0[4] = 0;
    done = 1;
    EXPECT_EQ(native_race_end_lan_results_4985e4(context, done), 1u);  // already rated
    EXPECT_EQ(done, 1u);
    EXPECT_FALSE(end().latched());
    // Outside a LAN session the results service is refused and latched.
    done = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(native_race_end_lan_results_4985e4(context, done), 0xFFFFFFFFu);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(end().latched());
    EXPECT_EQ(end().fault_address, 0x456D70u);
    EXPECT_EQ(done, 0u);
    done = 1;
    EXPECT_EQ(native_race_end_lan_results_4985e4(context, done), 0xFFFFFFFFu);
}

// Over a started network module in a LAN race: the online flag
// (0x7D68BC) and the step's done word each decide the upload, which is not
// ported and so refused by name. A table of one entry, connected through a
// player record in the block's spare bytes: its done byte decides whether
// every peer is done, and so whether the ratings ran.
TEST_F(LanResultStep, TheOnlineUploadNeedsTheFlagAndTheRatingsDone) {
    ASSERT_TRUE(native_network_tick_454670(context)) << native_network_stats().last_fault;
    native_network_put32(0x7D68AC, 0x701000);
    ASSERT_EQ(native_network_u32(0x7D68AC), 0x701000u);
    object_word(1);
    context.frontend.event.race_variant = 4;
    struct Row {
        const char* what;
        std::uint8_t online, peer_done;
        unsigned result, done;
        const char* fault;  // null: no fault
    };
    const Row rows[] = {
        {"online, every peer done", 0x80, 1, 0xFFFFFFFF, 1, "PC 49861E: online ranking upload 494140 not ported"},
        {"offline, every peer done", 0, 1, 1, 1, nullptr},
        {"online, a peer still racing", 0x80, 0, 1, 0, nullptr},
    };
    for (const Row& r : rows) {
        std::uint8_t* t = context.race.car_world.car_block_7de418.data();
        std::fill(t, t + 0x2000, std::uint8_t{0});
        velora::driving::Bytes::store32(t, 1);
        velora::driving::Bytes::store32(t + 4, 0x7DE418 + 0x1800);
        velora::driving::Bytes::store32(t + 8, 0x2A7);
        t[4 + 88] = r.peer_done;
        velora::driving::Bytes::store32(t + 0x1800, 0x2A7);
        velora::driving::Bytes::store32(t + 0x1808, 3);
        native_network_put8(0x7D68BC, r.online);
        ASSERT_EQ(native_network_u8(0x7D68BC), r.online) << r.what;
        unsigned done = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(native_race_end_lan_results_4985e4(context, done), r.result) << r.what;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(done, r.done) << r.what;
        EXPECT_EQ(end().latched(), r.fault != nullptr) << r.what;
        if (r.fault != nullptr) {
            EXPECT_EQ(end().fault_text, r.fault) << r.what;
        }
        end().fault_latched = false;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
