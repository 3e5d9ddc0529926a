// The fixture of the bulk set's car routines: the car works, event slots,
// physical work, recorded-car tables and a parameter view mapped where the
// game keeps them, the image constants the routines read placed read-only
// with values of their own, and stand-ins of the vector library that compute
// what the game's own do (single precision), so a routine's results can be
// checked, not only its calls.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "race_setup_fixture.h"

namespace velora::test {

namespace cars {
// Guest addresses where the car code finds its data, paired with the sizes that make them arrays.
// The player's car is simply car work 0, so kPlayer and work(0) name the same bytes. An address is
// usable in a test when SetUp or a base fixture has mapped a block around it.
inline constexpr std::uint32_t kWorks = 0x7804B0, kWorkSize = 4336, kPlayer = kWorks;
inline constexpr std::uint32_t kSlotWorks = 0x799B38, kSlotFlags = 0x79FB48;
inline constexpr std::uint32_t kRaceMode = 0x780258, kRaceState = 0x78026C;
inline constexpr std::uint32_t kPhys = 0x82E7F0, kParams = 0x0C300000, kModels = 0x650500;
inline constexpr std::uint32_t kQueue = 0x841AC0, kQueueNext = 0x841BC8, kFastForward = 0x841B40;
inline constexpr std::uint32_t kCounters = 0x841F90, kRecords = 0x83DB70;

// Image values.
inline constexpr float kUnit = 1.0f, kHalf = 0.5f, kToAngle = 10430.378f, kGravity = 9.8f, kDrag = 0.5f;
inline constexpr float kNormalFactor = 2.0f, kRule = 0.75f, kLeastTravel = 0.5f, kSpeedToInt = 3.6f;
inline constexpr float kGainStart = 0.3f, kSkew = -1.0f, kFixedX = 12.5f, kFixedZ = -40.0f;
// kToRadians is the reciprocal of kToAngle, so the pair round-trips between radians and a 16-bit
// angle in which half a turn is 0x8000: 3.14159 * 10430.378 is about 32768, and 32768 *
// 9.58738e-05 is about 3.14159 again.
inline constexpr float kClearanceStart = 10000.0f, kToRadians = 9.58738e-05f, kInflateLimit = 0.0f;
inline constexpr double kTinyDouble = 1e-5;
inline constexpr float kRightAngle = 1.5707964f, kRetryShift = 0.25f, kLift = 0.5f;
inline constexpr float kForwardSpeed = 2.0f, kWreckScale = 0.5f, kWreckCap = 100.0f, kPerSecond = 60.0f;
// The wall rebound's and crush check's.
inline constexpr float kTrappedWeight = 0.5f, kImpactScale = 100.0f, kDistanceScale = 1.0f, kPercent = 100.0f;
inline constexpr float kTrappedFirst = 10.0f, kTrappedSecond = 20.0f, kFreeFirst = 10.0f, kFreeSecond = 5.0f;
inline constexpr float kSteepAngle = 0.5f;
inline constexpr std::uint32_t kSurfaceSounds = 0x851400;  // 8 tables of 8 sound numbers, 32 bytes apart

// Car works lie back to back: work(1) is 0x7804B0 + 0x10F0 = 0x7815A0. The index is not checked
// against the mapped block.
inline std::uint32_t work(std::uint32_t index) { return kWorks + kWorkSize * index; }
// Wheel records start 600 bytes into the physical work, right after the four wheel addresses at
// 584 to 599. With 244 bytes for a record, wheel 3 ends at 600 + 976 = 1576, the offset where the
// tests put the ground normal.
inline std::uint32_t wheel(std::uint32_t w) { return kPhys + 600 + 244 * w; }
inline std::uint32_t start_entry(std::uint32_t e) { return 0x5C24D0 + 12 * e; }
// Gives entry and component both a trace in the value, so a routine that picks the wrong entry or
// swaps two axes yields a visibly different number: entry 2 is {102, 202, 302}.
inline std::array<float, 3> start_of(std::uint32_t e) {
    return {100.0f + static_cast<float>(e), 200.0f + static_cast<float>(e), 300.0f + static_cast<float>(e)};
}
}  // namespace cars

using Vec = std::array<float, 3>;

class CarTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        // Blocks have to be mapped before the writes below. This one spans 0x780000 to 0x79FFFF,
        // which takes in the race mode and state, the car works, the slot works and flags, and the
        // low addresses the tests use as scratch.
        f.block(0x780000, 0x20000);
        f.block(0x82E700, 0xB00);
        f.block(0x841A00, 0x800);
        f.block(0x680A00, 0x400);
        f.block(0x851400, 0x100);
        f.block(cars::kParams, 0x2800);
        f.put32(cars::kParams + 4256, 5);     // top gear
        putf(cars::kParams + 5700, 8000.0f);  // over-rev speed
        // The table of wheel addresses. Some routines follow these, others compute the record's
        // place themselves, so a test can redirect one entry to see which way a routine goes.
        for (std::uint32_t w = 0; w < 4; ++w) f.put32(cars::kPhys + 584 + 4 * w, cars::wheel(w));
        place_image();
    }

    // The image constants, each range one read-only block.
    void place_image() {
        // Maps a guest address to its word. Addresses inside an image block that are not listed
        // read as zero, so a routine that reads an unlisted constant gets 0.
        std::map<std::uint32_t, std::uint32_t> words = {
            {0x62806C, bits(cars::kUnit)},      {0x628064, bits(cars::kHalf)},     {0x6282C0, bits(cars::kToAngle)},
            {0x628138, bits(cars::kRule)},      {0x6280C4, bits(cars::kSkew)},     {0x6280B0, bits(cars::kFixedX)},
            {0x6280A0, bits(cars::kClearanceStart)}, {0x6281D4, bits(cars::kToRadians)},
            {0x6281F0, bits(cars::kInflateLimit)}, {0x628204, bits(cars::kRetryShift)},
            {0x628260, bits(cars::kRightAngle)}, {0x6281C0, bits(cars::kLift)}, {0x628110, bits(cars::kPerSecond)},
            {0x628088, bits(cars::kTrappedWeight)}, {0x628100, bits(cars::kDistanceScale)},
            {0x6282CC, bits(cars::kPercent)},
        };
        const std::uint64_t tiny = std::bit_cast<std::uint64_t>(cars::kTinyDouble);
        // A double takes two words, and the guest is little-endian: the low half goes to the lower
        // address.
        words[0x6282A8] = static_cast<std::uint32_t>(tiny);
        words[0x6282AC] = static_cast<std::uint32_t>(tiny >> 32);
        image_block(0x628000, 0x400, words);

        std::map<std::uint32_t, std::uint32_t> table = {
            {0x5C3690, bits(cars::kGravity)}, {0x5C3698, bits(cars::kDrag)}, {0x5C1C70, bits(cars::kFixedZ)},
            {0x5C20E0, bits(cars::kFreeFirst)}};
        for (std::uint32_t e = 0; e < 13; ++e)
            for (std::uint32_t i = 0; i < 3; ++i) table[cars::start_entry(e) + 4 * i] = bits(cars::start_of(e)[i]);
        image_block(0x5C1C00, 0x1C00, table);

        std::map<std::uint32_t, std::uint32_t> crash = {{0x5E0C90, bits(cars::kNormalFactor)}};
        for (std::uint32_t i = 0; i < 20; ++i) {
            // Twenty records of eight bytes: a recognisable key, then a float. They end at
            // 0x5E08E8 + 160 = 0x5E0988, exactly where the twelve-byte table starts. A negative
            // kind therefore still reads mapped memory: kind -1 in the second table is 0x5E097C,
            // the float of record 18, 4.5.
            crash[0x5E08E8 + 8 * i] = 0xC0DE0000 + i;
            crash[0x5E08E8 + 8 * i + 4] = bits(0.25f * static_cast<float>(i));
            crash[0x5E0988 + 12 * i] = bits(1.5f + static_cast<float>(i));
        }
        crash[0x5E0AC0] = bits(cars::kTrappedSecond);
        for (std::uint32_t k = 0; k < 8; ++k) {
            crash[0x5E0DF0 + 4 * k] = 200 + k;                          // each crash kind's sound
            // One bit for each surface class, from 0x10 for class 0 to 0x800 for class 7, so
            // classes can be told apart in a combined mask.
            crash[0x5E0F00 + 4 * k] = 0x10u << k;                       // surface class k's mask
            // These are pointers out of the read-only image into the writable block at 0x851400,
            // so a test fills the sound numbers itself. Eight tables of 32 bytes use that block's
            // 0x100 bytes exactly.
            crash[0x5E0EE0 + 4 * k] = cars::kSurfaceSounds + 32 * k;    // its sounds by crash kind
        }
        image_block(0x5E0800, 0x800, crash);
        image_block(0x5B0000, 0x100, {{0x5B005C, bits(cars::kGainStart)}});
        image_block(0x5E3000, 0x100,
                    {{0x5E3034, bits(cars::kForwardSpeed)}, {0x5E3048, bits(cars::kWreckScale)},
                     {0x5E3020, bits(cars::kSteepAngle)}, {0x5E3024, bits(cars::kFreeSecond)},
                     {0x5E3028, bits(cars::kTrappedFirst)}});
        image_block(0x5B4400, 0x60, {{0x5B4408, bits(cars::kWreckCap)}, {0x5B4440, bits(cars::kImpactScale)}});
        image_block(0x5A4600, 0x20, {{0x5A460C, bits(cars::kSpeedToInt)}});
        image_block(0x5A2900, 0x100, {{0x5A29E0, bits(cars::kLeastTravel)}});
        image_block(0x619A00, 0x40, {{0x619A34, bits(tiny_value)}});
        std::map<std::uint32_t, std::uint32_t> models;
        // Thirty model records of 68 bytes with one float set at offset 24: model 4 has 5.0.
        // Starting from 1 keeps model 0 distinct from an unset word.
        for (std::uint32_t m = 0; m < 30; ++m) models[cars::kModels + 68 * m + 24] = bits(1.0f + static_cast<float>(m));
        image_block(cars::kModels, 30 * 68, models);
    }
    void image_block(std::uint32_t base, std::uint32_t size, const std::map<std::uint32_t, std::uint32_t>& words) {
        std::vector<std::uint32_t> w(size / 4, 0);
        // The checked access turns an address outside the block into an exception. One below the
        // base wraps round as unsigned and is caught as well. Addresses must be multiples of four,
        // since the division drops the remainder.
        for (const auto& [a, v] : words) w.at((a - base) / 4) = v;
        f.image32(base, w);
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

    Vec vec(std::uint32_t a) const { return {fl(a), fl(a + 4), fl(a + 8)}; }
    void put_vec(std::uint32_t a, const Vec& v) {
        for (std::uint32_t i = 0; i < 3; ++i) putf(a + 4 * i, v[i]);
    }
    // For callees that answer on the x87 stack. Handing back the call's own eax leaves that
    // register as the caller had it, so a routine cannot pass by picking up the result from eax.
    static std::uint32_t st0(const PcRaceCall& c, double v) {
        platform::pc_answer_st0(c, v);
        return c.eax;
    }
    // Float arguments travel as raw words, hence a bit cast and not a numeric conversion.
    static float arg_f(const PcRaceCall& c, std::uint32_t i) { return std::bit_cast<float>(c.args[i]); }

    // The vector library as the game computes it, single precision.
    void vector_library() {
        f.stand_in(0x40EF10, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]), b = vec(c.args[1]);
            put_vec(c.args[0], {a[0] + b[0], a[1] + b[1], a[2] + b[2]});
            return 0u;
        });
        f.stand_in(0x40EFA0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[1]), b = vec(c.args[2]);
            put_vec(c.args[0], {a[0] - b[0], a[1] - b[1], a[2] - b[2]});
            return c.args[0];
        });
        f.stand_in(0x40EF40, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[1]), b = vec(c.args[2]);
            put_vec(c.args[0], {a[0] + b[0], a[1] + b[1], a[2] + b[2]});
            return c.args[0];
        });
        // Right-handed cross product, so operand order decides the sign: (0, 1, 0) x (1, 0, 2) is
        // (2, 0, -1).
        f.stand_in(0x40EFF0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[1]), b = vec(c.args[2]);
            put_vec(c.args[0], {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]});
            return c.args[0];
        });
        f.stand_in(0x40F050, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[1]);
            const float s = arg_f(c, 2);
            put_vec(c.args[0], {a[0] * s, a[1] * s, a[2] * s});
            return c.args[0];
        });
        f.stand_in(0x40F0E0, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return st0(c, length(vec(c.args[0]))); });
        // Squared length without the root: enough to test a vector for zero.
        f.stand_in(0x40F110, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]);
            return st0(c, a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        });
        // Normalises in place and answers the length from before. A vector of length 1e-5 or less
        // stays as it is. It multiplies by the reciprocal, which can round differently from a
        // division, so expected values in tests must be formed the same way.
        f.stand_in(0x40EEB0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]);
            const float l = length(a);
            if (l > cars::kTinyDouble) put_vec(c.args[0], {a[0] * (1.0f / l), a[1] * (1.0f / l), a[2] * (1.0f / l)});
            return st0(c, l);
        });
        // The other normalise: it divides, answers nothing, and leaves just the zero vector alone.
        f.stand_in(0x40EF00, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]);
            const float l = length(a);
            if (l > 0) put_vec(c.args[0], {a[0] / l, a[1] / l, a[2] / l});
            return 0u;
        });
        // Projects the first vector on the second: (3, 4, 0) on (2, 0, 0) has s = 6 / 4 = 1.5 and
        // gives (3, 0, 0). The bound is on the squared length, so a direction shorter than about
        // 0.00316 already gives zero.
        f.stand_in(0x40F1F0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec v = vec(c.args[1]), d = vec(c.args[2]);
            const float dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            if (dd < cars::kTinyDouble) {
                put_vec(c.args[0], {0, 0, 0});
            } else {
                const float s = (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / dd;
                put_vec(c.args[0], {s * d[0], s * d[1], s * d[2]});
            }
            return c.args[0];
        });
        // Rescales to a requested length: (3, 4, 0) to 10 gives (6, 8, 0). A vector too short to
        // have a direction leaves the destination unwritten, whatever it held.
        f.stand_in(0x40F080, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec v = vec(c.args[1]);
            const float l = length(v);
            if (l > cars::kTinyDouble) {
                const float s = arg_f(c, 2) / l;
                put_vec(c.args[0], {v[0] * s, v[1] * s, v[2] * s});
            }
            return c.args[0];
        });
        f.stand_in(0x40F140, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec a = vec(c.args[0]), b = vec(c.args[1]);
            return st0(c, length({a[0] - b[0], a[1] - b[1], a[2] - b[2]}));
        });
        f.stand_in(0x449330, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            // The game's x87 rounds to single precision.
            return st0(c, static_cast<float>(std::atan2(static_cast<double>(arg_f(c, 0)), static_cast<double>(arg_f(c, 1)))));
        });
        f.stand_in(0x449370, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            return st0(c, static_cast<float>(std::cos(static_cast<double>(arg_f(c, 0)))));
        });
        f.stand_in(0x449390, 0, [](TranslatedFixture&, const PcRaceCall& c) { return st0(c, std::fabs(arg_f(c, 0))); });
        f.stand_in(0x449380, 0, [](TranslatedFixture&, const PcRaceCall& c) { return st0(c, std::sqrt(arg_f(c, 0))); });
    }
    // The game's matrix stack as a list of matrices (rows of four, a row
    // vector times the matrix), for the routines that work through it.
    using Matrix = std::array<float, 16>;
    static Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
    Matrix guest_matrix(std::uint32_t a) const {
        Matrix m;
        for (std::uint32_t i = 0; i < 16; ++i) m[i] = fl(a + 4 * i);
        return m;
    }
    // Starts the stack again with a single identity. The last element is the current matrix. Since
    // a routine should pop what it pushed, tests check for a size of 1 at the end.
    void matrix_model() {
        matrices = {identity()};
        f.stand_in(0x409F90, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            matrices.push_back(guest_matrix(c.args[0]));
            return 0u;
        });
        f.stand_in(0x409EF0, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            matrices.push_back(matrices.back());
            return 0u;
        });
        f.stand_in(0x40A010, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            matrices.pop_back();
            return 0u;
        });
        f.stand_in(0x40A020, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            matrices.back() = identity();
            return 0u;
        });
        f.stand_in(0x40A170, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            matrices.back() = guest_matrix(c.args[0]);
            return 0u;
        });
        // Puts the argument in front of the current matrix. With row vectors a point then passes
        // through the argument first and the former top second, so loading the body and
        // multiplying by the contact gives contact x body.
        f.stand_in(0x40A220, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Matrix a = guest_matrix(c.args[0]), m = matrices.back();
            Matrix r{};
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    for (int k = 0; k < 4; ++k) r[4 * i + j] += a[4 * i + k] * m[4 * k + j];
            matrices.back() = r;
            return 0u;
        });
        // Overwrites the position row and keeps the rotation. With a velocity stored there, the
        // point transform below rotates its input and adds the velocity in one call.
        f.stand_in(0x40A270, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec v = vec(c.args[0]);
            for (int i = 0; i < 3; ++i) matrices.back()[12 + i] = v[i];
            return 0u;
        });
        // Transforms a point: rotation plus the position row.
        f.stand_in(0x40A7D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec p = vec(c.args[1]);
            const Matrix& m = matrices.back();
            Vec o;
            for (int j = 0; j < 3; ++j) o[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
            put_vec(c.args[0], o);
            return 0u;
        });
        // Takes the dot product with each row, which multiplies by the transpose. That undoes the
        // rotation as long as the rows are unit and perpendicular; the position row plays no part.
        f.stand_in(0x40A8A0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec p = vec(c.args[1]);
            const Matrix& m = matrices.back();
            Vec o;
            for (int i = 0; i < 3; ++i) o[i] = p[0] * m[4 * i] + p[1] * m[4 * i + 1] + p[2] * m[4 * i + 2];
            put_vec(c.args[0], o);
            return 0u;
        });
    }
    std::vector<Matrix> matrices;

    // The order of the additions is spelled out because float sums depend on it, and tests compare
    // lengths for exact equality.
    static float length(const Vec& a) { return std::sqrt((a[0] * a[0] + a[1] * a[1]) + a[2] * a[2]); }

    // Stand-ins that answer nothing, for each address.
    void quiet(std::initializer_list<std::uint32_t> addresses) {
        // The calls still appear in the log, so their order can be checked even though they change
        // nothing.
        for (const std::uint32_t a : addresses) f.stand_in(a, 0);
    }
    // The first calls of the log.
    void expect_prefix(const std::vector<Logged>& want) const {
        // A log shorter than the wanted list is not padded, so it fails the comparison too.
        auto got = log(want);
        if (got.size() > want.size()) got.resize(want.size());
        EXPECT_EQ(got, want);
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }

    // Read once when place_image runs, and read-only for the guest afterwards: a derived fixture
    // that wants another value sets it before calling CarTest::SetUp.
    float tiny_value = 0.0f;  // the image float at 0x619A34
};

}  // namespace velora::test
