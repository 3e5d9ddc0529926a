// The network-car set's contact measures, impact sounds, re-placement,
// velocity exchange, course-position difference, model record and empty
// display: each table run through the translation and its native traffic
// twin from the same bytes, with the callee log, registers and bytes
// removed.
#include <bit>
#include <cmath>

#include "network_cars_contacts_fixture.h"

namespace velora::test {
namespace {

using platform::traffic_module::T;
constexpr std::uint32_t A = kNcCarA, B = kNcCarB;
constexpr std::uint32_t kOut = kNcData + 0x80;

class NetcarContactsTest : public NetworkCarsContactsTest {
protected:
    void car(std::uint32_t w, std::array<float, 3> pos, std::array<float, 3> vel, std::uint32_t cls = 0) {
        put_vec(w + 20, pos[0], pos[1], pos[2]);
        put_vec(w + 32, vel[0], vel[1], vel[2]);
        f.put32(w + 804, cls);
    }
    // The cars, the data words and the matrix slots. `both` checks that the
    // translation writes nothing beyond them but the services' scratch
    // stack and that the twin leaves the cars and data as it does, so a
    // difference over these is the call's whole one.
    test_support::GuestDiff watch() const {
        return test_support::GuestDiff(
            f.memory, test_support::GuestRanges{{{A, 3 * kNcCarBytes}, {kNcData, 0x100}, {kNcSlots, 64 * 64}}});
    }
};

TEST_F(NetcarContactsTest, LookupsReadTheFlagsPrioritiesAndStepTables) {
    f.put32(0x7F95F4, 0x11), f.put32(0x7F95F8, 0x22);
    const auto flags = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(leaf(0x46C3C0, {}).eax, 0x11u);
    EXPECT_EQ(leaf(0x46C3D0, {}).eax, 0x22u);
    EXPECT_TRUE(flags.wrote(test_support::GuestWrites())) << "the flags are only read";
    // The priority in AL; the rest of EAX from 3 k, k the sign-extended low
    // byte of the word.
    f.memory.put8(0x5E0990 - 12 * 123, 0x5A);
    const struct {
        std::uint32_t word, eax;
    } priorities[] = {{0, 1}, {5, 16}, {0xAB00000F, 46}, {0x85, 0xFFFFFE5Au}};
    const auto records = test_support::GuestDiff::writable(f.memory);
    for (const auto& p : priorities) EXPECT_EQ(leaf(0x4F65A0, {p.word}).eax, p.eax) << p.word;
    EXPECT_TRUE(records.wrote(test_support::GuestWrites())) << "the reaction records are only read";
    // The variant's step table; ECX the variant word; 2 and 4 read the first
    // table as 0 does.
    for (const std::uint32_t variant : {0u, 1u, 2u, 3u, 4u})
        for (const std::uint32_t i : {0u, 1u}) {
            f.put32(0x78024C, variant);
            const auto r = leaf(0x4F65B0, {}, 0x0ECC0ECC, i);
            const bool second = variant == 1 || variant == 3;
            EXPECT_EQ(r.eax, (second ? std::array{2u, 6u} : std::array{4u, 12u})[i]) << variant;
            EXPECT_EQ(r.ecx, variant);
            if (i == 0) {
                EXPECT_EQ(r.eax, twin.base_4f65b0());
            }
        }

}

TEST_F(NetcarContactsTest, HitKindClosingSpeedAndBearingMatchTheTwin) {
    const struct Case {
        const char* name;
        std::array<float, 3> pa, va, pb, vb;
        std::uint32_t cls;
    } cases[] = {
        {"head-on hard, light class", {0, 0, 0}, {0, 0, 2}, {0, 0, 5}, {0, 0, -1}, 2},
        {"head-on hard, heavy class", {0, 0, 0}, {0, 0, 2}, {0, 0, 5}, {0, 0, -1}, 3},
        {"closing exactly the hard speed", {0, 0, 0}, {0, 0, 0.5f}, {0, 0, 5}, {0, 0, -0.5f}, 0},
        {"slow, class read unsigned", {1, 0, 0}, {0.1f, 0, 0.2f}, {3, 0, 4}, {0, 0, 0}, 0xFFFFFFFFu},
        {"a standing car's bearing", {0, 0, 0}, {0, 0, 0}, {2, 0, 2}, {0, 0, 0}, 0},
        {"B behind, sliding", {0, 0, 0}, {1, 0.5f, 1}, {-3, 1, -2}, {0.25f, 0, 0}, 1},
        {"coinciding cars", {1, 2, 3}, {1, 0, 0}, {1, 2, 3}, {0, 0, 1}, 1},
        {"a NaN velocity", {0, 0, 0}, {NAN, 0, 1}, {1, 0, 1}, {0, 0, 0}, 0},
        // The cosine's product falls below the single range: its sign stays.
        {"a cosine below the single range", {std::bit_cast<float>(0x0CD166EAu), 0, 0},
         {std::bit_cast<float>(0x001E0000u), 0, 0.5f}, {0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(A, c.pa, c.va);
        car(B, c.pb, c.vb, c.cls);
        // The hit kind and the closing speed only read the cars.
        const auto kind = watch();
        auto r = both(0x475F70, 0, {A, B}, 0, [] {});
        EXPECT_TRUE(kind.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.eax, twin.hit_kind_475f70(A, B));
        EXPECT_GE(r.eax, 16u);
        EXPECT_LE(r.eax, 19u);
        const auto closing = watch();
        r = both(0x4F68F0, B, {}, A, [] {});
        EXPECT_TRUE(closing.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.fpu_top, 7u);
        const double native = twin.closing_4f68f0(A, B).value;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r.st0), std::bit_cast<std::uint64_t>(native));
        if (!std::isnan(native)) {
            EXPECT_GE(r.st0, 0.0);
        }
        both(0x4F6960, 0, {B, kOut, kOut + 4}, A, [&] { twin.heading_4f6960(A, B, kOut, kOut + 4); });
    }
    // A hard hit needs the projected speed at or above the hard speed: the
    // equal case is hard, the NaN one is not.
    car(A, {0, 0, 0}, {0, 0, 0.5f}), car(B, {0, 0, 5}, {0, 0, -0.5f}, 0);
    EXPECT_EQ(leaf(0x475F70, {A, B}).eax, 19u);
    car(A, {0, 0, 0}, {NAN, 0, 1});
    EXPECT_EQ(leaf(0x475F70, {A, B}).eax, 18u);
    // Ahead of a car driving along z: cosine 1, sine 0.
    // The two floats are its only writes: patterned words around them show
    // one written wide or beside.
    car(A, {0, 0, 0}, {0, 0, 3}), car(B, {0, 0, 4}, {0, 0, 0});
    for (std::uint32_t o = 0; o < 12; o += 4) f.put32(kOut - 4 + o, 0xA5A5A5A5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    leaf(0x4F6960, {B, kOut, kOut + 4}, 0, A);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kOut, 1.0f).f32(kOut + 4, 0.0f)));
}

TEST_F(NetcarContactsTest, ContactSideFollowsCornersThenTheFirstFaceAndMatchesTheTwin) {
    const std::uint32_t corners = A + 824 + 476;
    const struct Case {
        const char* name;
        std::array<std::uint32_t, 4> flags;
        std::uint32_t g, j;  // the record with a face (g 9: none)
        std::int32_t face;
        float along;
        std::array<std::uint8_t, 3> signs;  // spin, lateral, end
    } cases[] = {
        {"corner 0", {1, 0, 0, 0}, 9, 0, -1, 0, {255, 255, 1}},
        {"corner 1", {0, 1, 0, 0}, 9, 0, -1, 0, {255, 255, 255}},
        {"corners 0 and 2: the first rule", {1, 0, 1, 0}, 0, 0, 2, 0, {255, 255, 1}},
        {"corner 3", {0, 0, 0, 1}, 0, 0, 0, 0, {1, 1, 1}},
        {"corner 2", {0, 0, 1, 0}, 9, 0, -1, 0, {1, 1, 255}},
        {"an empty box", {0, 0, 0, 0}, 9, 0, -1, 0, {1, 0, 1}},
        {"face 0 exactly at the half", {0, 0, 0, 0}, 0, 2, 0, 0.5f, {255, 255, 1}},
        {"face 0 past the half", {0, 0, 0, 0}, 0, 2, 0, 0.75f, {255, 255, 255}},
        {"face 2 in group 1", {0, 0, 0, 0}, 1, 3, 2, 0.25f, {1, 1, 1}},
        {"face 3 at the half", {0, 0, 0, 0}, 1, 0, 3, 0.5f, {255, 0, 1}},
        {"face 1 past the half", {0, 0, 0, 0}, 0, 1, 1, 0.9f, {1, 0, 255}},
        {"another code counts as an end", {0, 0, 0, 0}, 0, 0, 7, 0.1f, {255, 0, 255}},
        {"face 0 at a NaN position: not in the first half", {0, 0, 0, 0}, 0, 2, 0, NAN, {255, 255, 255}},
        {"face 1 at a NaN position: not in the first half", {0, 0, 0, 0}, 0, 1, 1, NAN, {1, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(corners + 4 * i, c.flags[i]);
        for (std::uint32_t g = 0; g < 2; ++g)
            for (std::uint32_t j = 0; j < 4; ++j) f.put32(record(A, 0, g, j) + 8, 0xFFFFFFFFu);
        if (c.g != 9) {
            f.put32(record(A, 0, c.g, c.j) + 8, static_cast<std::uint32_t>(c.face));
            putf(record(A, 0, c.g, c.j) + 12, c.along);
        }
        // A later record with another face does not count.
        f.put32(record(A, 0, 1, 3) + 8, c.g == 9 ? 0xFFFFFFFFu : 2u);
        if (c.g == 1 && c.j == 3) f.put32(record(A, 0, 1, 3) + 8, static_cast<std::uint32_t>(c.face));
        for (std::uint32_t o = 0; o < 4; ++o) f.memory.put8(kOut + o, 0x77);
        f.registers.esi = A;
        f.registers.ebx = kOut;
        const auto diff = watch();
        both(0x4F6640, 0, {kOut + 1, kOut + 2}, 0, [&] { twin.side_4f6640(A, kOut, kOut + 1, kOut + 2); });
        // The three sign bytes, and not the byte after them.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kOut, {c.signs[0], c.signs[1], c.signs[2]})));
    }
}

TEST_F(NetcarContactsTest, DeepestContactKeepsTheFirstOfEqualOrNaNLengths) {
    const std::uint32_t g = group(A, 0, 0), pen = kOut, normal = kOut + 16;
    const auto contact = [&](std::uint32_t j, std::uint32_t flag, std::array<float, 3> inner, float normal_x) {
        const std::uint32_t r = g + 4 + 52 * j;
        f.put32(r + 4, flag);
        put_vec(r + 16, normal_x, 0, 0);
        put_vec(r + 28, inner[0], inner[1], inner[2]);
        put_vec(r + 40, 0, 0, 0);
    };
    const struct Case {
        const char* name;
        std::array<std::uint32_t, 4> flags;
        std::array<float, 4> x;  // inner point x of each record
        std::uint32_t result;
        float pen_x, normal_x;
    } cases[] = {
        {"an empty group", {0, 0, 0, 0}, {5, 6, 7, 8}, 0, 0, 9},
        {"the longest of three", {1, 0, 1, 1}, {1, 9, 3, 2}, 1, 3, 2},
        {"equal lengths keep the first", {0, 1, 1, 0}, {0, -2, 2, 0}, 1, -2, 1},
        {"a NaN length never replaces", {1, 1, 0, 0}, {1, NAN, 0, 0}, 1, 1, 0},
        {"a NaN first is replaced by none", {1, 1, 0, 0}, {NAN, 4, 0, 0}, 1, NAN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t j = 0; j < 4; ++j) contact(j, c.flags[j], {c.x[j], 0, 0}, static_cast<float>(j));
        put_vec(pen, 7, 7, 7);
        put_vec(normal, 9, 9, 9);
        f.put32(pen + 12, 0xA5A5A5A5), f.put32(normal + 12, 0xA5A5A5A5);
        f.registers.edi = pen;
        const auto diff = watch();
        const auto r = both(0x4F6AC0, 0, {normal}, g, [&] { EXPECT_EQ(twin.longest_4f6ac0(g, pen, normal), c.result); });
        EXPECT_EQ(r.eax, c.result);
        if (std::isnan(c.pen_x)) {
            EXPECT_TRUE(std::isnan(fl(pen)));
        }
        // The penetration always, zero without a contact; the normal only
        // from a contact taken.
        auto writes = test_support::GuestWrites().f32(pen + 4, 0.0f).f32(pen + 8, 0.0f);
        if (!std::isnan(c.pen_x)) writes.f32(pen, c.pen_x);
        else writes.u32(pen, f.u32(pen));
        if (c.result != 0) writes.f32(normal, c.normal_x).f32(normal + 4, 0.0f).f32(normal + 8, 0.0f);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST_F(NetcarContactsTest, ImpactSoundsPickTheColumnAndWaitForTheCoolDown) {
    std::uint32_t session = 0;
    answer(0x55A930, [&](const PcRaceCall&) { return session; });
    answer(0x424940, 0);
    const struct Case {
        const char* name;
        std::uint8_t cool;
        std::uint32_t session, role;
        std::uint8_t model;
        std::uint32_t cls;
        float reading;
        bool sounds, sounds_gated;  // 0x4F65D0, 0x4F67A0 with its speed gate
    } cases[] = {
        {"cool-down 0x80 reads negative", 0x80, 0, 0, 31, 1, 0.5f, true, true},
        {"cool-down 0xFF", 0xFF, 1, 1, 39, 2, 1.0f, true, true},
        {"cool-down 1 waits", 1, 0, 0, 43, 0, 2.0f, false, false},
        {"cool-down 0x7F waits", 0x7F, 0, 0, 0, 0, 2.0f, false, false},
        {"no session: the role is not looked at", 0, 0, 2, 38, 1, 0.75f, true, true},
        {"session, role 2 mutes", 0, 1, 2, 44, 1, 0.75f, false, false},
        {"session, role 3 mutes", 0, 1, 3, 40, 2, 0.75f, false, false},
        {"session, role 4 plays", 0, 1, 4, 42, 7, 0.75f, true, true},
        {"a NaN reading plays", 0, 0, 0, 39, 1, NAN, true, true},
        {"below the gate", 0, 0, 0, 39, 1, 0.25f, true, false},
    };
    for (const std::uint32_t row : {0u, 1u, 3u})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            session = c.session;
            f.memory.put8(A + 3362, c.cool);
            f.put32(A + 3348, c.role);
            f.memory.put8(B + 17, c.model);
            f.put32(A + 796, c.cls);
            putf(A + 768, c.reading);
            f.registers.edi = A;
            // A sound sets the cool-down and writes nothing else; a refusal
            // writes nothing.
            const auto sounded = [&](bool sounds) {
                return sounds ? test_support::GuestWrites().u8(A + 3362, 60) : test_support::GuestWrites();
            };
            const auto diff = watch();
            both(0x4F65D0, 0, {row}, B, [&] { twin.impact_se_4f65d0(B, A, row); });
            EXPECT_TRUE(diff.wrote(sounded(c.sounds)));
            f.registers.esi = A;
            f.memory.put8(A + 3362, c.cool);
            const auto gated = watch();
            both(0x4F67A0, 0, {row}, 0, [&] { twin.impact_se_4f67a0(A, row); });
            EXPECT_TRUE(gated.wrote(sounded(c.sounds_gated)));
        }
    // The columns: model 31 column 2, 39..43 column 1, 38 and 44 column 0.
    session = 0;
    for (const auto& [model, id] : std::vector<std::pair<std::uint8_t, std::uint32_t>>{{31, 132}, {38, 130}, {39, 131},
                                                                                       {43, 131}, {44, 130}}) {
        f.memory.put8(A + 3362, 0);
        f.memory.put8(B + 17, model);
        f.calls.clear();
        f.registers.edi = A;
        f.run(0x4F65D0, 0, {3}, B);
        ASSERT_EQ(f.calls.size(), 2u);
        EXPECT_EQ(f.calls[1].args[0], id) << int{model};
        EXPECT_EQ(f.memory.u8(A + 3362), 60);
    }
}

TEST_F(NetcarContactsTest, ReplacementSettlesTheCarAndStartsTheEndTimer) {
    std::uint32_t lane = 0, polygon = 0;
    answer(0x43EB60, [&](const PcRaceCall& c) {
        f.memory.putf(c.args[1] + 4, 2.5f);
        f.put32(c.args[2], polygon);
        return lane;
    });
    for (std::uint32_t l = 0; l < 4; ++l) f.put32(0x780228 + 4 * l, 0x5D400000 + 0x100 * l);
    for (std::uint32_t i = 0; i < 32; ++i)
        for (std::uint32_t l = 0; l < 4; ++l) f.memory.put16(0x5D400000 + 0x100 * l + 2 * i, 1000 * l + i);
    const struct Case {
        const char* name;
        std::uint32_t flags, old_lane, lane, polygon;
        std::int16_t timer;
        std::uint8_t boxes;
        std::uint32_t face_at;  // a face-3 contact's flag offset in box 1, or 0
        std::uint32_t route;
        std::int16_t timer_after;
    } cases[] = {
        {"state bit 1: untouched", 2, 2, 0, 5, 0, 1, 0, 55, 0},
        {"lane 2 to 0: route 0", 0, 2, 0, 5, 0, 1, 0, 0, 0},
        {"staying on lane 2 keeps the route", 0, 2, 2, 7, 0, 1, 0, 55, 0},
        {"lane 0 to 3: route 100", 0, 0, 3, 7, 0, 1, 0, 100, 0},
        {"polygon -1: length index 0", 0, 1, 1, 0xFFFFFFFFu, 0, 1, 0, 55, 0},
        {"face 3 in record 1 of box 1", 0, 1, 1, 3, 0, 2, 936 + 492, 55, 60},
        {"face 3 in record 0 only", 0, 1, 1, 3, 0, 2, 884 + 492, 55, 0},
        {"the pair at +1304/+1308", 0, 1, 1, 3, 0, 1, 1304, 55, 60},
        {"a negative timer runs", 0, 1, 1, 3, -4, 1, 936, 55, -4},
        {"no boxes", 0, 1, 1, 3, 0, 0, 936, 55, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> zero(kNcCarBytes, 0);
        f.write(A, zero);
        f.put32(A + 4, c.flags);
        f.put32(A + 92, c.old_lane);
        f.put32(A + 96, 55);
        f.memory.put16(A + 2894, static_cast<std::uint16_t>(c.timer));
        f.memory.put8(A + 821, c.boxes);
        if (c.face_at != 0) f.put32(A + c.face_at, 1), f.put32(A + c.face_at + 4, 3);
        // The written fields patterned, so each write shows.
        put_vec(A + 20, -7.25f, -8.5f, -9.75f);
        f.put32(A + 560, 0xA5A5A5A5);
        f.put32(A + 100, 0xA5A5A5A5);  // the length index and the half-word after it
        lane = c.lane;
        polygon = c.polygon;
        f.registers.esi = A;
        const auto diff = watch();
        both(0x4F69F0, 0, {}, 0, [&] { twin.replace_4f69f0(A); });
        // The settled height and the polygon (the ground query's), the lane
        // and route where the lane changes, the length index, the timer.
        test_support::GuestWrites writes;
        if (c.flags != 2) {
            writes.f32(A + 24, 2.5f).u32(A + 560, c.polygon);
            writes.u16(A + 100, static_cast<std::uint16_t>(c.polygon == 0xFFFFFFFFu ? 0u : 1000 * c.lane + c.polygon));
            if (c.lane != c.old_lane) writes.u32(A + 92, c.lane).u32(A + 96, c.route);
            if (c.timer_after != c.timer) writes.u16(A + 2894, static_cast<std::uint16_t>(c.timer_after));
        }
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(f.calls.size(), c.flags == 2 ? 0u : 1u);
        EXPECT_EQ(f.u32(A + 96), c.route);
        EXPECT_EQ(static_cast<std::int16_t>(f.memory.u16(A + 2894)), c.timer_after);
        if (c.flags != 2) {
            EXPECT_EQ(f.u32(A + 92), c.lane);
            EXPECT_EQ(f.memory.u16(A + 100), c.polygon == 0xFFFFFFFFu ? 0u : 1000 * c.lane + c.polygon);
            EXPECT_EQ(fl(A + 24), 2.5f);
            ASSERT_EQ(f.calls.size(), 1u);
            EXPECT_EQ((std::vector<std::uint32_t>(f.calls[0].args, f.calls[0].args + 5)),
                      (std::vector<std::uint32_t>{256, A + 20, A + 560, 0, 0}));
        }
    }
}

TEST_F(NetcarContactsTest, VelocityExchangeBandsWeightsAndBoostMatchTheTwin) {
    answer(0x46C780, 0);
    // s_lo = 4 x 0.125 = 0.5, s_hi = 1.5 (variant 0); 0.25 and 0.75 (variant 1).
    const struct Case {
        const char* name;
        std::uint32_t variant;
        std::array<float, 3> va, vb, pb;
        std::uint32_t flags_a, flags_b, class_a, class_b;
        float speed_a, speed_b;
        std::uint32_t reaction;
        float gate_b;
    } cases[] = {
        {"hard, high band", 0, {0, 0.5f, 1}, {0, 0, -1}, {0, 0, 3}, 0, 0, 0, 3, 1, 1, 0, 0},
        {"c equal to s_hi: middle band", 0, {0, 0, 0.75f}, {0, 0, -0.75f}, {0, 0, 3}, 0, 0, 1, 5, 1, 1, 0, 0},
        {"c equal to s_lo: soft", 0, {0, 0.25f, 0.25f}, {0, 0, -0.25f}, {0, 0, 3}, 1, 0, 0, 0, 0.25f, 2, 0, 0},
        {"soft, the soft contact's y", 0, {0.1f, 1, 0.1f}, {0.2f, -1, 0}, {3, 0, 0}, 0, 1, 2, 0, 2, 0.125f, 0, 0},
        {"both held: speeds and boosts only", 0, {0, 0, 2}, {0, 0, -2}, {0, 0, 3}, 0x400001, 0x400001, 0, 0, 9, 9,
         0x1D, 0},
        {"coinciding cars", 0, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, 0, 0, 0, 0, 1, 1, 0, 0},
        {"feedback for B, strong", 1, {0, 0, 1}, {0, 0, -1}, {0, 0, 3}, 1, 0x20, 0, 0, 2, 2, 0, 0},
        {"feedback for B, medium", 1, {0, 0, 0.2f}, {0, 0, -0.2f}, {0, 0, 3}, 1, 0x20, 0, 0, 2, 2, 0, 0},
        {"no feedback over the gate", 3, {0, 0, 0.2f}, {0, 0, -0.2f}, {0, 0, 3}, 1, 0x20, 0, 0, 2, 2, 0, 1},
        {"boost after a hard contact", 0, {0, 0, 3}, {0, 0, -3}, {0, 0, 3}, 1, 1, 0, 0, 3, 3, 0x1F, 0},
        {"the boost wants bits 2 to 6 at 7", 0, {0, 0, 3}, {0, 0, -3}, {0, 0, 3}, 1, 1, 0, 0, 3, 3, 0x21, 0},
        {"a class with the top bit set weighs as 3 and above", 0, {0, 0.5f, 1}, {0, 0, -1}, {0, 0, 3}, 0, 0,
         0x80000000u, 0xFFFFFFFFu, 1, 1, 0, 0},
        // The soft push's product below the single range: rounded to 24 bits,
        // then stored.
        {"a soft push below the single range", 0, {0, 0, 0}, {std::bit_cast<float>(0x00C00010u), 0, 1}, {3, 0, 0}, 0,
         0, 0, 0, 0.3f, 0.3f, 0, 0},
    };
    f.put32(0x80FB14, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(0x78024C, c.variant);
        car(A, {0, 0, 0}, c.va, c.class_a);
        car(B, c.pb, c.vb, c.class_b);
        f.put32(A + 4, c.flags_a), f.put32(B + 4, c.flags_b);
        putf(A + 452, c.speed_a), putf(B + 452, c.speed_b);
        f.put32(A + 752, c.reaction), f.put32(B + 752, c.reaction);
        putf(B + 712, c.gate_b);
        f.registers.edi = B;
        both(0x4F7BF0, 0, {}, A, [&] { twin.exchange_4f7bf0(A, B); });
        const bool held = (c.flags_a & 0x400000u) != 0;
        EXPECT_EQ((f.u32(A + 4) & 0x4000000u) != 0, !held);
        EXPECT_EQ((f.u32(B + 4) & 0x4000000u) != 0, !held);
    }
    // The factors use the velocities from before the exchange: a hard
    // contact, A 0.75 of (b - a) x 0.875 added, B 0.75 of (a - b).
    f.put32(0x78024C, 0);
    car(A, {0, 0, 0}, {0, 0, 2}), car(B, {0, 0, 3}, {0, 0, -2});
    f.put32(A + 4, 0), f.put32(B + 4, 0);
    putf(A + 452, 9.0f), putf(B + 452, 9.0f);
    f.registers.edi = B;
    const auto diff = watch();
    f.run(0x4F7BF0, 0, {}, A);
    // The whole difference: each car's z velocity, its exchanged flag and
    // its speed from the new velocity; x and y stay 0, no boost (no state
    // bit 0), nothing else of either car.
    const float za = ((-2.0f - 2.0f) * 0.75f) * 0.875f + 2.0f, zb = ((2.0f + 2.0f) * 0.75f) * 0.875f - 2.0f;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(A + 40, za)
                               .u32(A + 4, 0x4000000)
                               .f32(A + 452, std::fabs(za))
                               .f32(B + 40, zb)
                               .u32(B + 4, 0x4000000)
                               .f32(B + 452, std::fabs(zb))));
}

TEST_F(NetcarContactsTest, MomentumExchangeBandsAndTheHeldPartnerMatchTheTwin) {
    // Steps 0.5 and 1.5 (variant 0), a top-bit upper word in variant 1.
    const struct Case {
        const char* name;
        std::uint32_t variant;
        std::array<float, 3> va, vb, pb;
        std::uint32_t flags_a, flags_b, class_a, class_b, partner;
        bool exchanged;
    } cases[] = {
        {"high band", 0, {0, 0, 1}, {0, 0, -1}, {0, 0, 3}, 1, 3, 0, 4, 410, true},
        {"c equal to the upper step: middle band", 0, {0, 0, 0.75f}, {0, 0, -0.75f}, {0, 0, 3}, 1, 2, 3, 2, 410, true},
        {"c equal to the lower step: low band", 0, {0, 0, 0.25f}, {0, 0, -0.25f}, {0, 0, 3}, 3, 1, 0, 0, 410, true},
        {"a top-bit step word is large", 1, {0, 0, 100}, {0, 0, -100}, {0, 0, 3}, 1, 3, 0, 0, 410, true},
        {"B holds its contact with A", 0, {0, 0, 1}, {0, 0, -1}, {0, 0, 3}, 1, 0x400003, 0, 0, 0x42, false},
        {"B holds another contact", 0, {0, 0, 1}, {0, 0, -1}, {0, 0, 3}, 1, 0x400003, 0, 0, 0x43, true},
        {"coinciding cars: no projection", 0, {1, 2, 0}, {0, 0, 1}, {0, 0, 0}, 3, 1, 0, 0, 410, true},
        {"a NaN closing speed", 0, {NAN, 0, 1}, {0, 0, -1}, {0, 0, 3}, 3, 1, 0, 0, 410, true},
        {"a class with the top bit set weighs as 3 and above", 0, {0, 0, 1}, {0, 0, -1}, {0, 0, 3}, 0, 3,
         0xFFFFFFFFu, 0x80000000u, 410, true},
        // A share below the normal range keeps its 24 bits until stored.
        {"a subnormal share rounded once", 0, {0, 0, std::bit_cast<float>(0x00C00001u)}, {0, 0, 0}, {0, 0, 1}, 1, 0, 0,
         0, 410, true},
    };
    f.put32(0x6AC8A4, 0x80000000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(0x78024C, c.variant);
        car(A, {0, 0, 0}, c.va, c.class_a);
        car(B, c.pb, c.vb, c.class_b);
        f.put32(A + 4, c.flags_a), f.put32(B + 4, c.flags_b);
        f.put32(B + 0, 0x42), f.put32(A + 3488, c.partner);
        putf(A + 452, 9), putf(B + 452, 9);
        f.registers.esi = A;
        f.registers.edi = B;
        both(0x4F8210, 0, {}, 0, [&] { twin.exchange_4f8210(A, B); });
        EXPECT_EQ((f.u32(A + 4) & 0x4000000u) != 0, c.exchanged);
        EXPECT_EQ((f.u32(B + 4) & 0x4000000u) != 0, c.exchanged);
        if (!c.exchanged) {
            EXPECT_EQ(fl(A + 452), 9.0f);
        }
    }
    // The low band's factor 0.7, A's weight 0.5 (state bit 0), B's 0.75.
    f.put32(0x78024C, 0);
    car(A, {0, 0, 0}, {0, 0, 0.25f}), car(B, {0, 0, 3}, {0, 0, -0.25f});
    f.put32(A + 4, 1), f.put32(B + 4, 0), f.put32(B + 804, 0);
    f.registers.esi = A, f.registers.edi = B;
    putf(A + 452, 9.0f), putf(B + 452, 9.0f);
    const auto diff = watch();
    f.run(0x4F8210, 0, {}, 0);
    const float k = std::bit_cast<float>(0x3F333333u);
    const float za = 0.25f - (0.5f * 0.5f) * k, zb = -0.25f + (0.5f * 0.75f) * k;
    // The whole difference: each car's z velocity, its exchanged flag and
    // its speed from the new velocity (here the z velocity's size), and
    // nothing else of either car.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(A + 40, za)
                               .u32(A + 4, 1 | 0x4000000)
                               .f32(A + 452, std::fabs(za))
                               .f32(B + 40, zb)
                               .u32(B + 4, 0x4000000)
                               .f32(B + 452, std::fabs(zb))));
}

TEST_F(NetcarContactsTest, ContactBoostSetsTheSpeedFromTheStoredVelocity) {
    const struct Case {
        const char* name;
        std::uint32_t flags, reaction;
        float speed;
        std::array<float, 3> v;
        bool boosted;
    } cases[] = {
        {"boosted", 1, 0x1D, 2, {3, 0, 4}, true},
        {"bit 1 is not looked at", 1, 0x1F, 2, {0, 1, 0}, true},
        {"no state bit 0", 0, 0x1D, 2, {3, 0, 4}, false},
        {"another reaction", 1, 0x19, 2, {3, 0, 4}, false},
        {"at the boost speed", 1, 0x1D, 0.5f, {3, 0, 4}, false},
        {"a NaN speed", 1, 0x1D, NAN, {4, 0, -3}, true},
        // The scaled component lands below the single range, where the
        // x87's product rounded to 24 bits is rounded again as it is stored.
        {"a component scaled into the subnormals", 1, 0x1D, 2, {std::bit_cast<float>(0x00026372u), 0, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        car(A, {0, 0, 0}, c.v);
        f.put32(A + 4, c.flags), f.put32(A + 752, c.reaction);
        putf(A + 452, c.speed);
        f.registers.esi = A;
        both(0x4F6820, 0, {}, 0, [&] { twin.boost_4f6820(A); });
        if (c.boosted) {
            const float k = std::bit_cast<float>(0x3FB12FE9u);
            EXPECT_NEAR(fl(A + 452), k, 1e-6);
        } else {
            EXPECT_EQ(fl(A + 452), c.speed);
        }
    }
    // A NaN speed goes on to the boost.
    car(A, {0, 0, 0}, {0, 0, 5});
    f.put32(A + 4, 1), f.put32(A + 752, 0x1D);
    putf(A + 452, NAN);
    f.registers.esi = A;
    const auto diff = watch();
    leaf(0x4F6820, {});
    // The whole difference: the z velocity set to the boost along the
    // direction (x and y stay 0) and the speed of that velocity, the size
    // its square root gives (near the boost); nothing else.
    const float boost = std::bit_cast<float>(0x3FB12FE9u);
    EXPECT_NEAR(fl(A + 452), boost, 1e-6);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(A + 40, boost).f32(A + 452, fl(A + 452))));
}

TEST_F(NetcarContactsTest, CoursePositionDifferenceMatchesTheTwin) {
    const std::uint32_t pa = kNcData + 0x40, pb = kNcData + 0x50;
    answer(0x55A930, 0);  // the twin's session: none, as the router's 0 for 0x46C500
    answer(0x46C500, 0);
    answer(0x43D470, [](const PcRaceCall& c) {
        if (c.args[0] > 3) throw std::out_of_range("course type outside 0..3");
        return 0xABCD0000u | (40 + 10 * c.args[0]);
    });
    answer(0x44C940, [](const PcRaceCall& c) { return c.args[0] >> 4; });
    // The translation asks 0x46C500, the twin the network session: both
    // answer "no", and the rest of the logs are compared.
    unlogged = {0x46C500, 0x55A930};
    const struct Case {
        const char* name;
        std::uint32_t mode, la, lb;
        std::int16_t ia, ib;
        std::uint32_t ka, kb;
        std::int16_t count;
        std::int32_t expected;
    } cases[] = {
        {"same lane and stage", 0, 2, 2, 300, -5, 0x21, 0x21, 0, 305},
        {"levels two apart", 0, 0, 0, 1, 2, 0x30, 0x10, 0, 100000},
        {"levels two apart the other way", 0, 1, 0, 1, 2, 0x10, 0x30, 0, -100000},
        {"levels two apart on other lanes", 0, 2, 0, 1, 2, 0x30, 0x10, 0, 100000},
        {"same lane, level one above", 0, 1, 1, 1, 9, 0x20, 0x10, 0, 100000},
        {"same lane, equal levels, other keys", 0, 1, 1, 9, 1, 0x21, 0x22, 0, -100000},
        {"lanes apart, keys apart", 0, 2, 1, 9, 1, 0x21, 0x22, 0, 9 - 1 + 50 + 1},
        {"section mode off the count: lane 1", 1, 1, 2, 9, 1, 0x21, 0x22, 0, 9 - 1 - 50 - 1},
        {"lanes apart, one stage, lane 2", 0, 2, 0, 9, 1, 0x21, 0x21, 0, 9 - 1 + 40 + 1},
        {"lanes apart, one stage, lane 0", 0, 0, 2, 9, 1, 0x21, 0x21, 0, 9 - 1 - 40 - 1},
        {"plain: one lane ignores stages", 1, 3, 3, 4, 10, 0x10, 0x70, 1, -6},
        {"plain: the shorter way", 1, 0, 1, 2, 45, 0x10, 0x70, 1, 2 - 45 + 50 + 1},
        {"plain: the way back", 1, 0, 1, 45, 2, 0x10, 0x70, 1, -(40 + 2 - 45 + 1)},
        {"plain: the tie takes the way back", 1, 1, 0, 5, 0, 0x10, 0x70, 1, -(50 + 0 - 5 + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(0x80FB14, c.mode);
        f.memory.put16(0x804388, static_cast<std::uint16_t>(c.count));
        f.put32(pa, c.la), f.memory.put16(pa + 8, static_cast<std::uint16_t>(c.ia)), f.put32(pa + 12, c.ka);
        f.put32(pb, c.lb), f.memory.put16(pb + 8, static_cast<std::uint16_t>(c.ib)), f.put32(pb + 12, c.kb);
        std::int32_t native = 0;
        const auto diff = watch();
        const auto r = both(0x46F990, 0, {pa, pb}, 0, [&] { native = twin.diff_46f990(pa, pb); });
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the placements are only read";
        EXPECT_EQ(static_cast<std::int32_t>(r.eax), c.expected);
        EXPECT_EQ(native, c.expected);
        if (c.la != c.lb && c.mode != 0 && c.count > 0) {
            EXPECT_EQ(static_cast<std::int32_t>(f.run(0x46F920, 0, {pa, pb}).eax), c.expected);
        }
    }
    // The stage levels are asked a then b; the plain query after the mode.
    f.put32(0x80FB14, 0);
    f.put32(pa, 1), f.put32(pb, 1), f.put32(pa + 12, 0x20), f.put32(pb + 12, 0x40);
    f.calls.clear();
    f.run(0x46F990, 0, {pa, pb});
    ASSERT_EQ(f.calls.size(), 3u);
    EXPECT_EQ((std::array{f.calls[0].address, f.calls[1].address, f.calls[1].args[0], f.calls[2].address, f.calls[2].args[0]}),
              (std::array<std::uint32_t, 5>{0x46C500, 0x44C940, 0x20, 0x44C940, 0x40}));
    // A lane above 3 reaches the lane end only where the lanes differ.
    f.put32(pa, 5), f.put32(pb, 5), f.put32(pa + 12, 0x20), f.put32(pb + 12, 0x20);
    f.memory.put16(pa + 8, 7), f.memory.put16(pb + 8, 3);
    EXPECT_EQ(f.run(0x46F990, 0, {pa, pb}).eax, 4u);
    f.put32(pa, 1);
    EXPECT_THROW(f.run(0x46F990, 0, {pa, pb}), std::exception);
}

TEST_F(NetcarContactsTest, ModelRecordAndEmptyDisplay) {
    EXPECT_EQ(leaf(0x4866C0, {0}).eax, 0x650500u);
    EXPECT_EQ(leaf(0x4866C0, {29}).eax, 0x650500u + 68 * 29);
    EXPECT_EQ(leaf(0x4866C0, {0xFFFFFFFFu}).eax, 0x650500u - 68);
    const std::vector<std::uint8_t> before = state();
    const auto r = leaf(0x49A650, {A}, 0x1234, 0x5678);
    EXPECT_EQ(r.eax, 0x5678u);
    EXPECT_EQ(r.ecx, 0x1234u);
    EXPECT_EQ(r.fpu_top, 0u);
    EXPECT_EQ(state(), before);
}

}  // namespace
}  // namespace velora::test
