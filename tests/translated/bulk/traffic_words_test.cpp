// The small course, car and traffic routines over tables of the test's
// own: the wheel record, the byte table, the road friction call, the words,
// slot 385's step counter, the paired model, the cars counted by direction,
// the level of a value and the scaled byte sum.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <limits>
#include <vector>

#include "install/exe_image.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kWorks = 0x0C300000, kWork385 = 0x0C380000, kP = 0x0C390000;

class TrafficWordsTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kWorks, 0x20000);
        f.block(kWork385, 0x1000);
        f.block(kP, 0x100);
        f.block(0x799B00, 0x800);
        f.block(0x79F500, 0x800);
        f.block(0x800A00, 0x400);
        f.block(0x803700, 0x100);
        f.block(0x804300, 0x100);
        f.block(0x680A00, 0x100);
        std::vector<std::uint32_t> layouts(30);
        for (std::uint32_t m = 0; m < 30; ++m) layouts[m] = 0x0C3F0000 + 0x100 * m;
        f.image32(0x5B2F68, layouts);
        std::vector<std::uint8_t> bytes(0x300, 0);
        for (std::uint32_t i = 0; i < 0x300; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        f.image(0x5B3900, bytes);  // 0x5B39F4 - 0xF4 up: negative indexes read before it
        // Pairs from 0x5B3C74 on: {-1, 9}, {5, 12}, {-1, 3}, {30, 29}, {-1, -1}, {7, -2}.
        f.image(0x5B3C74, {0xFF, 9, 5, 12, 0xFF, 3, 30, 29, 0xFF, 0xFF, 7, 0xFE});
        for (std::uint32_t i = 0; i < 24; ++i) f.put32(0x799D18 + 60 * i, kWorks + 0x1000 * i);
        f.put32(0x79F574, kWork385);
    }
    TranslatedFixture::Result run(std::uint32_t x86, const std::vector<std::uint32_t>& args = {}, std::uint32_t eax = 0) {
        const auto r = f.run(x86, 0x0ECC0ECC, args, eax);
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
};

TEST_F(TrafficWordsTest, WheelRecordBytesAndWords) {
    for (const std::uint8_t m : {std::uint8_t{3}, std::uint8_t{29}}) {
        f.put8(kWorks + 17, m);
        const auto r = run(0x46BBF0, {kWorks, 2});
        EXPECT_EQ(r.eax, 0x0C3F0000 + 0x100 * m + 152 + 64);
        EXPECT_EQ(r.ecx, m);
        EXPECT_EQ(r.edx, 64u);
    }
    struct Byte {
        std::uint32_t index, eax;
    };
    for (const Byte& b : {Byte{5, static_cast<std::uint8_t>((0xF4 + 5) * 7)},
                          Byte{0x1234FF, 0xFFFFFF00u | static_cast<std::uint8_t>((0xF4 - 1) * 7)},
                          Byte{0x80, 0xFFFFFF00u | static_cast<std::uint8_t>((0xF4 - 128) * 7)}}) {
        EXPECT_EQ(run(0x46BD20, {b.index}).eax, b.eax) << b.index;
    }
    f.memory.putf(0x800AAC, 0.625f);
    EXPECT_EQ(run(0x46C470).st0, 0.625);
    f.memory.put16(0x804388, 0x8001);
    EXPECT_EQ(run(0x46C830).eax, 0xFFFF8001u);
    EXPECT_EQ(run(0x46EEF0).eax, 0x800AF8u);
    EXPECT_EQ(run(0x46EF00).eax, 0x8037C8u);
    f.put32(0x803710, 0xABCDEF);
    EXPECT_EQ(run(0x476340).eax, 0xABCDEFu);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(TrafficWordsTest, RoadFrictionAndTheNetworkWord) {
    f.stand_in(0x4FC390, 8, [](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, 0x7F9460u);
        platform::pc_answer_st0(c, 0.7);
        return c.eax;
    });
    const auto r = run(0x46C450, {4, bits(0.99f)});
    EXPECT_EQ(r.st0, 0.7);
    EXPECT_EQ(r.fpu_top, 7u);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].args[0], 4u);
    EXPECT_EQ(f.calls[0].args[1], bits(0.99f));

    std::uint32_t on = 0;
    f.stand_in(0x55A930, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, 0x7F9460u);
        return on;
    });
    f.put32(0x800ABC, 0x77);
    auto w = run(0x46C550);
    EXPECT_EQ(w.eax, 0u);
    EXPECT_EQ(w.ecx, 0x77u);
    on = 1;
    w = run(0x46C550);
    EXPECT_EQ(w.eax, 0x77u);
}

TEST_F(TrafficWordsTest, StepCounterStart) {
    struct Case {
        std::uint32_t n;
        float v, step;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The counter's words and the words either side hold a pattern, so each
    // store shows whole and one beside them shows.
    const auto patterned = [&] {
        for (std::uint32_t a = 884; a < 904; ++a) f.put8(kWork385 + a, 0xA5);
    };
    for (const Case& c : {Case{4, 2.0f, 0.5f}, Case{static_cast<std::uint32_t>(-2), 3.0f, -1.5f}, Case{0, -1.0f, -inf}}) {
        SCOPED_TRACE(c.n);
        patterned();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = run(0x46C490, {c.n, bits(c.v)});
        EXPECT_EQ(r.eax, kWork385);
        EXPECT_EQ(r.ecx, c.n);
        EXPECT_TRUE(diff.wrote(
            test_support::GuestWrites().u32(kWork385 + 888, 1).u32(kWork385 + 892, c.n).f32(kWork385 + 896, c.step)));
    }
    patterned();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    run(0x46C490, {0, bits(0.0f)});
    // 0 / 0: the processor's default NaN.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kWork385 + 888, 1).u32(kWork385 + 892, 0).u32(kWork385 + 896, 0xFFC00000)));
}

TEST_F(TrafficWordsTest, PairedModel) {
    struct Case {
        std::uint32_t m, eax, ecx;
    };
    for (const Case& c : {Case{30, 29, 0x0ECC0ECC}, Case{5, 12, 1}, Case{0x107, 0xFFFFFFFE, 5}, Case{0x1E + 0x100, 29, 0x0ECC0ECC}}) {
        const auto r = run(0x46C8A0, {c.m});
        EXPECT_EQ(r.eax, c.eax) << c.m;
        EXPECT_EQ(r.ecx, c.ecx) << c.m;
    }
    // A key of -1 is passed over even when -1 is asked for: the scan has no
    // end of its own and runs past the table into the unmapped-address fault.
    EXPECT_ANY_THROW(run(0x46C8A0, {0xFF}));
}

TEST_F(TrafficWordsTest, CarsCountedByDirection) {
    struct Car {
        std::uint32_t flags_word;
        std::uint8_t flags_byte, state;
    };
    // Index 22: always counted, bit 5; 23: bit 0 set, never; 21: running,
    // no bit 5; 20: idle.
    const Car cars[4] = {{0, 0x20, 1}, {0, 0, 2}, {0x4000, 0x20, 0}, {0x1, 0x20, 2}};
    for (std::uint32_t j = 0; j < 4; ++j) {
        const std::uint32_t w = kWorks + 0x1000 * (20 + j);
        f.put32(w + 3164, cars[j].flags_word);
        f.put8(w + 4, cars[j].flags_byte);
        f.put8(0x79FB50 + 20 + j, cars[j].state);
    }
    struct Case {
        std::uint32_t first;
        std::uint8_t with, without;
    };
    // The bytes after the two counts hold a pattern, so a wider store shows.
    for (std::uint32_t a : {0x800D29u, 0x800D2Au, 0x800D2Bu, 0x800D53u, 0x800D54u, 0x800D55u}) f.put8(a, 0xA5);
    for (const Case& c : {Case{20, 1, 1}, Case{24, 0, 0}, Case{30, 0, 0}, Case{22, 1, 0}}) {
        SCOPED_TRACE(c.first);
        f.put32(0x680AD4, c.first);
        f.put8(0x800D28, 9), f.put8(0x800D52, 9);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        run(0x46CBA0);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x800D28, c.with).u8(0x800D52, c.without)));
    }
    // From 0 the player's car counts too: 20 running cars without bit 5.
    for (std::uint32_t i = 0; i < 20; ++i) f.put8(0x79FB50 + i, 2);
    f.put32(0x680AD4, 0);
    run(0x46CBA0);
    EXPECT_EQ(f.u8(0x800D52), 21u);
}

TEST_F(TrafficWordsTest, LevelsAndTheByteSum) {
    const std::uint32_t at[6] = {0x6280C0, 0x5B4338, 0x5B4334, 0x5B4330, 0x5B432C, 0x5B018C};
    const float value[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    std::vector<std::uint32_t> a(0x200 / 4, 0), b(0x100 / 4, 0), c(0x100 / 4, 0);
    a[(0x6280C0 - 0x628000) / 4] = std::bit_cast<std::uint32_t>(value[0]);
    a[(0x628194 - 0x628000) / 4] = std::bit_cast<std::uint32_t>(0.5f);
    for (std::uint32_t i = 1; i < 5; ++i) b[(at[i] - 0x5B4300) / 4] = std::bit_cast<std::uint32_t>(value[i]);
    c[(0x5B018C - 0x5B0100) / 4] = std::bit_cast<std::uint32_t>(value[5]);
    f.image32(0x628000, a);
    f.image32(0x5B4300, b);
    f.image32(0x5B0100, c);
    struct Case {
        float v;
        std::uint32_t level;
    };
    for (const Case& k : {Case{0.5f, 6}, Case{1.0f, 6}, Case{1.5f, 5}, Case{4.0f, 3}, Case{6.0f, 1}, Case{6.5f, 0},
                          Case{std::nanf(""), 0}}) {
        const auto r = run(0x46D110, {bits(k.v)}, 0xABCDEF00);
        EXPECT_EQ(r.eax, 0xABCDEF00u | k.level) << k.v;
    }
    struct Sum {
        std::uint8_t b[3];
        std::int32_t d;
    };
    for (const Sum& s : {Sum{{100, 100, 100}, 300}, Sum{{0xFF, 0xFF, 0xFF}, -3}}) {
        for (std::uint32_t i = 0; i < 3; ++i) f.put8(kP + 52 + i, s.b[i]);
        const auto r = run(0x46D220, {kP});
        EXPECT_EQ(r.st0, static_cast<double>(static_cast<float>(s.d) * 0.5f));
    }
}

// Over the tables of the player's own executable, when VLR_TEST_GAME_ROOT
// names an installation (never in CI): every model's layout wheels, each
// model's pair (found before the table's end for 0 to 29), and the level of
// each threshold value, as the image's bytes give them.
TEST(TrafficWordsImage, TablesOfTheInstalledImage) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> image;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, image, why)) << why;
    ASSERT_EQ(image.size(), platform::kExeImageSize);
    TranslatedFixture f{platform::bulk_functions, platform::bulk_pops_table()};
    f.block(platform::kGuestStackBase, platform::kGuestStackSize);
    const auto map = [&](std::uint32_t base, std::uint32_t size) {
        f.image(base, std::vector<std::uint8_t>(image.begin() + (base - platform::kExeImageBase),
                                                image.begin() + (base - platform::kExeImageBase) + size));
    };
    map(0x5B0000, 0x5000);  // the layout pointers, byte table, pairs and five thresholds
    map(0x628000, 0x400);
    const auto word = [&](std::uint32_t a) { return f.memory.u32(a); };
    f.block(kWorks, 0x100);
    for (std::uint32_t m = 0; m < 30; ++m) {
        f.put8(kWorks + 17, static_cast<std::uint8_t>(m));
        EXPECT_EQ(f.run(0x46BBF0, 0, {kWorks, 3}).eax, word(0x5B2F68 + 4 * m) + 152 + 96) << m;
        const auto r = f.run(0x46C8A0, 0, {m});
        const std::int8_t key = static_cast<std::int8_t>(f.memory.u8(0x5B3C74 + 2 * r.ecx));
        EXPECT_EQ(key, static_cast<std::int8_t>(m)) << m;
        EXPECT_EQ(r.eax, static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(f.memory.u8(0x5B3C75 + 2 * r.ecx)))));
    }
    const std::uint32_t at[6] = {0x6280C0, 0x5B4338, 0x5B4334, 0x5B4330, 0x5B432C, 0x5B018C};
    for (std::uint32_t i = 0; i < 6; ++i) {
        const float v = f.memory.f32(at[i]);
        std::uint32_t want = 0;
        for (std::uint32_t j = 0; j < 6 && want == 0; ++j)
            if (f.memory.f32(at[j]) >= v) want = 6 - j;
        EXPECT_EQ(f.run(0x46D110, 0, {std::bit_cast<std::uint32_t>(v)}).eax & 0xFF, want) << i;
    }
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
