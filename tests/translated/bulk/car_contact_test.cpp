// The arcade flow's contact pass: the running cars' bodies prepared and put
// back, pairs within reach box-tested both ways (the box test stood in, the
// two cars in edi and ebx), and the lower slot's car left with the highest
// touching partner's slot; the cars the LAN pass would leave out take part.
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "car_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace cars;

constexpr std::uint32_t kBoxes = 0x4F9000, kPush = 0x409EF0, kPop = 0x40A010, kModelOf = 0x4866C0;

std::uint32_t car_of(std::uint32_t slot) { return work(slot - 8); }
std::uint32_t body(std::uint32_t car, std::uint32_t k) { return car + 824 + 492 * k; }

class ContactPassTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        vector_library();
        quiet({kPush, kPop});
        f.stand_in(kModelOf, 0, [](TranslatedFixture&, const PcRaceCall& c) { return kModels + 68 * c.args[0]; });
        // Box test: contact when the table says so for (first car, its body,
        // second car, its body); the record gets a count and a tag.
        f.stand_in(kBoxes, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            const std::uint32_t first = fx.u32(c.edi), second = fx.u32(c.ebx);
            shapes.push_back({fl(body(c.ebx, c.args[2]) + 28), fl(body(c.ebx, c.args[2]) + 40)});
            const bool hit = contacts.count({first * 10 + c.args[1], second * 10 + c.args[2]}) != 0;
            if (hit) {
                // The words of each entry that a reset leaves, filled too, so
                // that a record copied whole is known whole.
                for (std::uint32_t j = 0; j < 4; ++j)
                    fx.write(c.args[0] + 4 + 52 * j + 12, std::vector<std::uint8_t>(40, static_cast<std::uint8_t>(0x3C + j)));
                fx.put32(c.args[0], 1);
                fx.put32(c.args[0] + 4, 0xB0000000 | (first << 16) | (c.args[1] << 8) | second);
                fx.put32(c.args[0] + 208, 0xE17D);
            }
            return hit ? 0x100u : 0u;
        });
    }
    // A running car in a slot at x, with `bodies` bodies of one shape.
    std::uint32_t car(std::uint32_t slot, float x, std::uint32_t bodies = 1) {
        const std::uint32_t c = car_of(slot);
        f.put32(0x799B38 + 60 * slot, c);
        f.put8(kSlotFlags + slot, 0xF2);  // low bits 2: running
        f.put32(c, slot);
        put_vec(c + 20, {x, 0, 0});
        f.put8(c + 821, static_cast<std::uint8_t>(bodies));
        for (std::uint32_t k = 0; k < bodies; ++k) {
            for (std::uint32_t i = 0; i < 13; ++i) putf(body(c, k) + 4 * i, kShape[i]);
            // The last frame's groups, four dwords and backup: patterned, so
            // that each reset word and copy shows.
            f.write(body(c, k) + 52, std::vector<std::uint8_t>(424, 0x99));
            f.write(body(c, k) + 476, std::vector<std::uint8_t>(16, 0x44));
            f.write(body(c, k) + 984, std::vector<std::uint8_t>(52, 0xA9));
        }
        return c;
    }
    static constexpr float kShape[13] = {1, 0, 4, 2, 0, 1, 3, 11, 12, 13, 14, 15, 16};
    // Body k of car c prepared: both contact groups reset (the count 0,
    // each entry's +0 and +4 0.0, its +8 -1), the four dwords after them
    // 0, the shape as the row laid it (the whole difference holds it
    // unchanged after the restore) backed up.
    test_support::GuestWrites& prepared(test_support::GuestWrites& out, std::uint32_t c, std::uint32_t k) const {
        for (const std::uint32_t g : {body(c, k) + 52, body(c, k) + 264}) {
            out.u32(g, 0);
            for (std::uint32_t j = 0; j < 4; ++j) out.u32(g + 4 + 52 * j, 0).u32(g + 8 + 52 * j, 0).u32(g + 12 + 52 * j, 0xFFFFFFFF);
        }
        for (std::uint32_t w = 0; w < 4; ++w) out.u32(body(c, k) + 476 + 4 * w, 0);
        for (std::uint32_t i = 0; i < 13; ++i) out.u32(body(c, k) + 984 + 4 * i, f.u32(body(c, k) + 4 * i));
        return out;
    }
    // A record whose box test found a contact tagged `tag`, as the box test
    // stand-in fills a reset record, copied whole into group g of body k.
    static test_support::GuestWrites& copied(test_support::GuestWrites& out, std::uint32_t c, std::uint32_t k,
                                             std::uint32_t g, std::uint32_t tag) {
        std::vector<std::uint8_t> record(212, 0);
        driving::Bytes r(record.data(), record.size());
        for (std::uint32_t j = 0; j < 4; ++j) {
            r.put32(4 + 52 * j + 8, 0xFFFFFFFF);
            for (std::uint32_t b = 12; b < 52; ++b) record[4 + 52 * j + b] = static_cast<std::uint8_t>(0x3C + j);
        }
        r.put32(0, 1), r.put32(4, tag), r.put32(208, 0xE17D);
        return out.bytes(body(c, k) + 52 + 212 * g, record);
    }
    void touch(std::uint32_t first, std::uint32_t first_body, std::uint32_t second, std::uint32_t second_body) {
        contacts.insert({first * 10 + first_body, second * 10 + second_body});
    }
    void run_pass() {
        const auto r = f.run(0x4FA890, 0, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
    }
    std::set<std::pair<std::uint32_t, std::uint32_t>> contacts;
    std::vector<std::pair<float, float>> shapes;  // the second car's body ends at each box test
};

TEST_F(ContactPassTest, PlayerCarTouchingSlot12) {
    const std::uint32_t a = car(8, 0), b = car(12, 1.5f);
    touch(12, 0, 8, 0);
    touch(8, 0, 12, 0);
    const auto whole = test_support::GuestDiff::writable(f.memory);
    run_pass();
    // Each the other's partner, the higher slot 410; each view's record
    // copied whole into its car's group for the other body.
    test_support::GuestWrites pass;
    copied(prepared(pass, a, 0), a, 0, 0, 0xB008000C);
    copied(prepared(pass, b, 0), b, 0, 0, 0xB00C0008);
    EXPECT_TRUE(whole.wrote(pass.u32(a + 2792, 12).u32(b + 2792, 410).u32(a + 3540, 410).u32(b + 3540, 410)));
    // Push, both reaches, distance (the inner car first), both box tests, pop;
    // then the inner car's own pass as outer car.
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kPush, kModelOf, 0x449390, kModelOf, 0x449390, 0x40F140, kBoxes,
                                                       kBoxes, kPop, kPush, kModelOf, 0x449390, kPop}));
    EXPECT_EQ(f.calls_to(0x40F140).at(0).args[0], b + 20);
    EXPECT_EQ(f.calls_to(0x40F140).at(0).args[1], a + 20);
    const PcRaceCall first = f.calls_to(kBoxes).at(0), second = f.calls_to(kBoxes).at(1);
    EXPECT_EQ(first.edi, b);
    EXPECT_EQ(first.ebx, a);
    EXPECT_EQ(second.edi, a);
    EXPECT_EQ(second.ebx, b);
    EXPECT_NE(first.args[0], second.args[0]);
}

TEST_F(ContactPassTest, PreparationAndRestore) {
    const std::uint32_t a = car(8, 0), b = car(9, 1, 2);
    f.put32(a + 4, 0xFFFFFFFF);
    f.put32(a + 2792, 77);
    f.memory.put16(a + 2892, 5);
    f.put32(a + 3168, 9);
    for (const std::uint32_t g : {52u, 264u}) {
        f.put32(body(b, 0) + g, 3);
        for (std::uint32_t j = 0; j < 4; ++j)
            for (std::uint32_t w = 0; w < 3; ++w) f.put32(body(b, 0) + g + 4 + 52 * j + 4 * w, 0x99);
    }
    for (std::uint32_t w = 0; w < 4; ++w) f.put32(body(b, 0) + 476 + 4 * w, 0x44);
    putf(b + 3364, 0.5f);  // inflated: wider and its ends found again
    touch(8, 0, 9, 1);
    const auto whole = test_support::GuestDiff::writable(f.memory);
    run_pass();
    // The contact bits cleared, the timers and link left alone; the inner
    // car's groups (no test found a contact from its view) reset; the outer
    // car's view of body 1 in its group 1; every shape back, its backup
    // beside it.
    test_support::GuestWrites pass;
    copied(prepared(pass, a, 0), a, 0, 1, 0xB0080009).u32(a + 4, 0xFBA6FFFF).u32(a + 2792, 9).u32(a + 3540, 410);
    prepared(prepared(pass, b, 0), b, 1).u32(b + 2792, 410).u32(b + 3540, 410);
    EXPECT_TRUE(whole.wrote(pass));
    // During the pass the inflated car's bodies had the wider shape.
    const float h = (4.5f - 1.5f) * kHalf;
    const float s = std::sqrt(std::fabs(3.0f * 3.0f - h * h));
    ASSERT_GE(shapes.size(), 2u);
    EXPECT_EQ(shapes.at(0), std::make_pair(11.0f, 14.0f));  // the outer car, not inflated
    EXPECT_FLOAT_EQ(shapes.at(1).first, 1.0f - s);
    EXPECT_FLOAT_EQ(shapes.at(1).second, s + 2.0f);
    EXPECT_EQ(f.calls_to(0x449380).size(), 4u);  // twice for each of its two bodies
}

TEST_F(ContactPassTest, CarsTheLanPassLeavesOutStillTakePart) {
    const std::uint32_t a = car(8, 0), b = car(12, 1);
    f.put8(b + 8, 1);
    f.put32(b + 4, 0x40);
    putf(b + 768, -1e9f);
    f.put8(b + 809, 11);
    f.put32(a + 96, 1), f.memory.put16(a + 100, 0);
    f.put32(b + 96, 0), f.memory.put16(b + 100, 30000);  // far apart along the course
    touch(12, 0, 8, 0);
    run_pass();
    EXPECT_EQ(f.u32(a + 2792), 12u);
    EXPECT_EQ(f.calls_to(kBoxes).size(), 2u);
}

TEST_F(ContactPassTest, WhichPairsAreTested) {
    const struct {
        const char* what;
        float distance, b_height, reach_add;
        bool tested;
    } cases[] = {
        {"within reach", 1.5f, 0, 0, true},
        {"reach sum equal to the distance", 2.0f, 0, 0, false},
        {"beyond reach", 5.0f, 0, 0, false},
        {"inflation adds reach", 2.5f, 0, 0.75f, true},
        {"a body below the other's height gate", 1.0f, -1.5f, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        const std::uint32_t a = car(8, 0), b = car(9, c.distance);
        putf(body(b, 0) + 4, c.b_height);
        putf(a + 3364, -c.reach_add);  // |inflation|, not inflating below the limit
        for (const std::uint32_t w : {a, b}) f.put32(w + 2792, 77), f.put32(w + 3540, 78);
        touch(8, 0, 9, 0);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        run_pass();
        EXPECT_EQ(f.calls_to(kBoxes).size(), c.tested ? 2u : 0u);
        // Both prepared; a tested pair's contact (found from 8's view only)
        // in 8's group and its partner slot; else both left with 410.
        test_support::GuestWrites pass;
        prepared(prepared(pass, a, 0), b, 0).u32(a + 3540, 410).u32(b + 2792, 410).u32(b + 3540, 410);
        if (c.tested) copied(pass, a, 0, 0, 0xB0080009);
        EXPECT_TRUE(whole.wrote(pass.u32(a + 2792, c.tested ? 9u : 410u)));
    }
}

TEST_F(ContactPassTest, PartnerFromEitherBoxTestAndTheHighestSlot) {
    // Only the second test (the outer car's view) finds it.
    std::uint32_t a = car(8, 0), b = car(10, 1);
    touch(8, 0, 10, 0);
    run_pass();
    EXPECT_EQ(f.u32(a + 2792), 10u);
    EXPECT_EQ(f.u32(body(b, 0) + 52), 0u);  // the inner car's group stays empty
    EXPECT_EQ(f.u32(body(a, 0) + 52), 1u);

    // The player car touching 12 and 20, and 12 touching 20: the last in slot
    // order wins; the higher slots stay 410.
    contacts.clear();
    f.put8(kSlotFlags + 10, 0);
    a = car(8, 0);
    const std::uint32_t c12 = car(12, 0.5f), c20 = car(20, 1.0f), c15 = car(15, 1.2f);
    f.put8(kSlotFlags + 15, 0x03);  // open pending and running: not a running slot
    touch(12, 0, 8, 0);
    touch(20, 0, 8, 0);
    touch(20, 0, 12, 0);
    run_pass();
    EXPECT_EQ(f.u32(a + 2792), 20u);
    EXPECT_EQ(f.u32(c12 + 2792), 20u);
    EXPECT_EQ(f.u32(c20 + 2792), 410u);
    EXPECT_EQ(f.u32(c15 + 2792), 0u);  // not prepared
    // Two bodies on one side: each body pair tested, the partner set by any.
    contacts.clear();
    f.put8(kSlotFlags + 20, 0);
    a = car(8, 0, 2);
    b = car(12, 0.5f, 2);
    touch(12, 1, 8, 0);
    f.calls.clear();
    run_pass();
    EXPECT_EQ(f.calls_to(kBoxes).size(), 8u);
    EXPECT_EQ(f.u32(a + 2792), 12u);
    EXPECT_EQ(f.u32(body(b, 1) + 52), 1u);  // body 1 of 12, group 0 (body 0 of 8)
    EXPECT_EQ(f.u32(body(b, 1) + 264), 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
