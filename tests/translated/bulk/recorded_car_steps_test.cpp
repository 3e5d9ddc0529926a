// The translated recorded-car routines through the bulk set: the bound-car
// queries, the records work's reset, the pooled records' initials, model
// and variant (absent by pool, magic and version), and both paths of a
// recorded car's frame step.
#include <cstring>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The records work is 0x914 bytes: two words, then slots of 164 bytes from 0x80FB48. Pool, cars
// and output sit at addresses the cases hand in or store in the pointer words.
constexpr std::uint32_t kWork = 0x80FB40, kWorkEnd = 0x810454, kPool = 0x0C700000, kCar = 0x0C800000,
                        kPlayer = 0x0C801000, kOut = 0x0C802000;
constexpr std::uint32_t kQhot = 0x544F4851;
constexpr std::uint32_t kPlay = 0x480220, kDistance = 0x40F140, kSectionOf = 0x43F370;

// Gives each case the records work, a pool of three entries and two cars, with 0x799D18 pointing
// at the player car. The pool pointer at 0x813740 is left to the cases, since one of them tests
// its absence.
class RecordedCarStepTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kWork, kWorkEnd - kWork);
        f.block(0x813700, 0x100);
        f.block(0x780200, 0x100);
        f.block(0x799D00, 0x100);
        f.block(kPool, 8104 * 3);
        f.block(kCar, 0x1100);
        f.block(kPlayer, 0x1100);
        f.block(kOut, 0x10);
        f.put32(0x799D18, kPlayer);
        // The initials expected for a record whose own first initial is zero.
        f.image(0x5B4490, {'A', 'A', 'A', 'A', 0});
    }
    // An entry holds two records of 4052 bytes, so entry 1, record 1 lies at 8104 + 4052 = 12156
    // bytes into the pool.
    std::uint32_t record(std::uint32_t entry, std::uint32_t which) const { return kPool + 8104 * entry + 4052 * which; }
    // Writes just the fields the queries depend on: magic, version, model, variant and four
    // initials. The initials have no terminator here; the query has to add it.
    void put_record(std::uint32_t entry, std::uint32_t which, std::uint16_t version) {
        const std::uint32_t r = record(entry, which);
        f.put32(r, kQhot);
        f.memory.put16(r + 0x24, version);
        f.put8(r + 0x28, 0x0B);
        f.put8(r + 0x31, 0x04);
        f.write(r + 0x2B, {'J', 'K', 'L', 'M'});
    }
};

// Both queries leave the pointer they loaded in ecx, so ecx is checked as well as eax. The odd ecx
// passed in first shows that the zero afterwards is the routine's own.
TEST_F(RecordedCarStepTest, BoundCarQueries) {
    auto r = f.run(0x47EE60, 0x0ECC0ECC, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.ecx, 0u);
    f.put32(0x810124, 0x80FB48 + 164);
    r = f.run(0x47EE60, 0, {});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.ecx, 0x80FB48u + 164);
    f.put32(0x810438, kCar);
    // The 2 shows that the byte is compared with 1 and not merely tested for non-zero; ecx holds
    // the car even when eax refuses it.
    for (const std::uint8_t result : {0, 2, 1}) {
        f.put8(0x81044C, result);
        r = f.run(0x47F120, 0, {});
        EXPECT_EQ(r.eax, result == 1 ? kCar : 0u) << int(result);
        EXPECT_EQ(r.ecx, kCar);
    }
}

TEST_F(RecordedCarStepTest, RecordsWorkReset) {
    f.put8(0x78024C, 6);
    for (const std::uint32_t flag : {1u, 0u}) {
        // Refilled for each flag, because the zeros of the first pass would hide a word the second
        // fails to clear.
        for (std::uint32_t a = kWork; a < kWorkEnd; a += 4) f.put32(a, 0xC3C3C3C3);
        const auto r = f.run(0x47F1E0, 0, {flag});
        EXPECT_EQ(r.eax, 0u);
        EXPECT_EQ(f.u32(kWork + 4), 0xC3C3C3C3u);  // before the slots
        for (std::uint32_t a = 0x80FB48; a < 0x810450; a += 4) {
            // These two words are not left zero: the first becomes 2, and the second's low byte is
            // 3 with the flag set, or the byte from 0x78024C (6 here) without it.
            if (a == 0x810128 || a == 0x810444) continue;
            ASSERT_EQ(f.u32(a), 0u) << std::hex << a;
        }
        EXPECT_EQ(f.u32(0x810128), 2u);
        EXPECT_EQ(f.u8(0x810444), flag ? 3 : 6);
        EXPECT_EQ(f.u32(0x810450), 0xC3C3C3C3u);  // past the 578 words
        EXPECT_EQ(f.u8(0x81044C), 0);
    }
}

TEST_F(RecordedCarStepTest, PooledRecordQueries) {
    put_record(1, 1, 306);
    put_record(2, 0, 305);
    put_record(0, 0, 306);
    f.put8(record(0, 0) + 0x2B, 0);  // no initials recorded
    f.put32(0x813740, kPool);
    // An absent record gives an empty string, only the first output byte written, and 0xFF for
    // model and variant. Entry 1, record 0 was never put, so it lacks the magic.
    const struct {
        std::uint32_t entry, which;
        std::vector<std::uint8_t> initials;
        std::uint8_t model, variant;
    } cases[] = {{1, 1, {'J', 'K', 'L', 'M', 0}, 0x0B, 0x04},
                 {0, 0, {'A', 'A', 'A', 'A', 0}, 0x0B, 0x04},
                 {2, 0, {0, 0x77, 0x77, 0x77, 0x77}, 0xFF, 0xFF},  // version 305
                 {1, 0, {0, 0x77, 0x77, 0x77, 0x77}, 0xFF, 0xFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry * 10 + c.which);
        f.write(kOut, std::vector<std::uint8_t>(5, 0x77));
        f.run(0x47FC50, 0, {c.entry, c.which, kOut});
        EXPECT_EQ(f.read(kOut, 5), c.initials);
        // The answer is in al alone and the upper 24 bits of eax survive: 0x12345678 becomes
        // 0x1234560B for model 0x0B.
        EXPECT_EQ(f.run(0x47FCC0, 0, {c.entry, c.which}, 0x12345678).eax, 0x12345600u | c.model);
        EXPECT_EQ(f.run(0x47FD00, 0, {c.entry, c.which}, 0x12345678).eax, 0x12345600u | c.variant);
    }
    f.put32(0x813740, 0);  // no pool: every record absent
    // Entry 1, record 1 is still valid in memory, so the null pool pointer alone makes it absent.
    EXPECT_EQ(f.run(0x47FCC0, 0, {1, 1}).eax & 0xFF, 0xFFu);
}

// Slot 2's word at +0xA0 is not set, so the step leaves for the playback with its arguments
// unchanged and the playback's eax comes back as the result.
TEST_F(RecordedCarStepTest, PlayingSlotJumpsToThePlayback) {
    f.stand_in(kPlay, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x3Cu; });
    const auto r = f.run(0x480990, 0, {kCar, 2, 17});
    EXPECT_EQ(r.eax, 0x3Cu);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kPlay, kAnyEcx, {kCar, 2, 17}}});
}

TEST_F(RecordedCarStepTest, FreeRunningSlotMovesByItsVelocity) {
    constexpr float kRadius = 0.5f, kUnits = 10430.378f;
    // A non-zero word at +0xA0 makes slot 3 run free instead of playing its record.
    f.put32(0x80FB48 + 164 * 3 + 0xA0, 1);
    std::vector<std::uint32_t> models(68 / 4 * 16, 0);
    // The model table has 68-byte entries with the radius at +8; the car's byte +0x11 picks entry
    // 9.
    models[(68 * 9 + 8) / 4] = f32(kRadius);
    f.image32(0x650500, models);
    f.image32(0x6282C0, {f32(kUnits)});
    f.put8(kCar + 0x11, 9);
    // These values add exactly in binary, giving 10.75, 1.875 and -2.5, so the places can be
    // compared for equality.
    const float pos[] = {10.0f, 2.0f, -4.0f}, vel[] = {0.75f, -0.125f, 1.5f};
    for (std::uint32_t i = 0; i < 3; ++i) {
        putf(kCar + 0x14 + 4 * i, pos[i]);
        putf(kCar + 0x20 + 4 * i, vel[i]);
        f.memory.put16(kCar + 0x17C + 2 * i, static_cast<std::uint16_t>(0x1110 * (i + 1)));
        f.memory.put16(kCar + 0x2C + 2 * i, 0x7777);
    }
    // The car starts with bits 24 and 25 clear and the player has only bit 25, so the result must
    // gain that one bit and keep the rest of the car's own.
    f.put32(kCar + 4, 0xFCFFFFFF);
    f.put32(kPlayer + 4, 0x02000000);
    f.memory.put16(kCar + 0x40, 0xFFF0);
    f.memory.put16(kCar + 0x44, 0x0010);
    f.memory.put16(kCar + 0x260, 0x55);
    f.memory.put16(kPlayer + 0x25E, 0xFFF0);
    const float d = 1.75f;
    f.stand_in(kDistance, 0, [d](TranslatedFixture&, const PcRaceCall& c) {
        // The distance is returned on the x87 stack; the step has to pop it, which the fpu_top
        // check below confirms.
        platform::pc_answer_st0(c, d);
        return 0u;
    });
    // The upper half is filler, so a step that used more than the low 16 bits would show.
    f.stand_in(kSectionOf, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xBEEF0123u; });
    const auto step = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x480990, 0, {kCar, 3, 0});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.fpu_top, 0u);
    EXPECT_TRUE(f.calls_to(kPlay).empty());
    EXPECT_EQ(f.u32(kCar + 4), 0xFEFFFFFFu);  // bits 24 and 25 from the player car
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(fl(kCar + 0x16C + 4 * i), pos[i]);
        EXPECT_EQ(fl(kCar + 0x14 + 4 * i), vel[i] + pos[i]);
        EXPECT_EQ(f.u16(kCar + 0x2C + 2 * i), 0x1110 * (i + 1));
    }
    const PcRaceCall dist = f.calls_to(kDistance).at(0);
    EXPECT_EQ(dist.args[0], kCar + 0x14);
    EXPECT_EQ(dist.args[1], kCar + 0x16C);
    // Distance over radius is the angle in radians, scaled to 16-bit units: 1.75 / 0.5 * 10430.378
    // truncates to 36506 (0x8E9A). That exceeds a signed 16-bit value, hence the conversion
    // through 32 bits; the sums then wrap, 0xFFF0 giving 0x8E8A.
    const auto turn = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<float>(d / kRadius * kUnits)));
    EXPECT_EQ(f.u16(kCar + 0x40), static_cast<std::uint16_t>(0xFFF0 + turn));
    EXPECT_EQ(f.u16(kCar + 0x44), static_cast<std::uint16_t>(0x0010 + turn));
    EXPECT_EQ(f.u16(kCar + 0x64), 0x0123);
    // The old +0x260 word moves to +0x262 before being replaced by the section plus the player's
    // +0x25E word, which wraps: 0x0123 + 0xFFF0 = 0x0113.
    EXPECT_EQ(f.u16(kCar + 0x262), 0x55);
    EXPECT_EQ(f.u16(kCar + 0x260), static_cast<std::uint16_t>(0x0123 + 0xFFF0));
    // And nothing else: the previous place and angles copied, the place
    // moved, the two turned angles, the section words and the flag bits.
    test_support::GuestWrites w;
    w.u32(kCar + 4, 0xFEFFFFFF);
    for (std::uint32_t i = 0; i < 3; ++i)
        w.f32(kCar + 0x16C + 4 * i, pos[i])
            .f32(kCar + 0x14 + 4 * i, vel[i] + pos[i])
            .u16(kCar + 0x2C + 2 * i, static_cast<std::uint16_t>(0x1110 * (i + 1)));
    w.u16(kCar + 0x40, static_cast<std::uint16_t>(0xFFF0 + turn))
        .u16(kCar + 0x44, static_cast<std::uint16_t>(0x0010 + turn))
        .u16(kCar + 0x64, 0x0123)
        .u16(kCar + 0x262, 0x55)
        .u16(kCar + 0x260, static_cast<std::uint16_t>(0x0123 + 0xFFF0));
    EXPECT_TRUE(step.wrote(w));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
