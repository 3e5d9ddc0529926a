// The speedometer cluster over hand-built guest blocks: golden draw lists
// of the speed digits, the needle, the gear and the warning sprite, with
// the float-to-integer conversions at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "hud/navi_n.h"
#include "race/sprani_draw.h"
#include "support/guest_ranges.h"
#include "runtime/frontend_records.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;

// Guest addresses of the car and of the block its word at 0x2B4 points to. Rig maps both; kNone is
// the handle word that stands for no sprite.
constexpr std::uint32_t kCar = 0x900000;
constexpr std::uint32_t kLimits = 0xA00000;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Draw parameters are 32-bit words, so a float is passed as its bit pattern, not converted to an
// integer.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Builds an expected record. Parameters left out keep the default of RaceHudDraw and are compared
// as well, so an unexpected extra value fails. The list must not be longer than params.
RaceHudDraw draw(std::uint32_t kind, std::initializer_list<std::uint32_t> params) {
    RaceHudDraw r;
    r.kind = kind;
    std::size_t i = 0;
    for (std::uint32_t p : params) r.params[i++] = p;
    return r;
}

RaceHudDraw digit(std::uint32_t sprite, float x, std::uint32_t d) {
    // Both test styles: dx 0, dy 0, advance 12.
    return draw(0x429580, {sprite, bits(x), bits(401.0f), 9, d, bits(1.0f)});
}

// A car with its tables in guest memory and the services the cluster draws through. n refers to s
// and memory, so changes to s made by a test after construction reach the calls; for the same
// reason a Rig must not be copied.
struct Rig {
    std::unique_ptr<NaviPubGlobals> globals = std::make_unique<NaviPubGlobals>();
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    PcRaceMemory memory;
    // The map keeps raw pointers into these buffers. When the outer vector grows it moves the
    // inner ones, whose storage stays where it is, so earlier mappings remain valid.
    std::vector<std::vector<std::uint8_t>> owned;
    std::vector<RaceHudDraw> draws;
    std::vector<std::uint32_t> sounds;
    NaviPubServices s;
    // Must come after s and memory, which it is built from.
    N n{s, memory};
    void block(std::uint32_t guest, std::uint32_t length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    }
    Rig() {
        globals->map(memory);
        // Holds three tables: the needle sprites at its start, the gear sprites at 0x5C6DA8 and
        // the digit styles at 0x5C6DF8. The needle test counts on the addresses just below it
        // being refused.
        for (std::uint32_t g : {0x5C6C00u}) block(g, 1216);
        for (std::uint32_t g : {0x755100u, 0x956B00u, 0x7C2400u, 0x780200u, 0x95AF00u, 0x836300u}) block(g, 0x100);
        block(kCar, 0x1000);
        block(kLimits, 0x1100);
        // The gear code reaches its gear limit through this pointer, at 0x10A0 in the second
        // block, hence that block's greater length.
        memory.put32(kCar + 0x2B4, kLimits);
        // Style 2 plain, style 11 highlighted: animated digits, advance 12.
        for (std::uint32_t st : {2u, 11u}) {
            // Style records are 16 bytes apart, with the sprite first and the advance after it.
            // Style 2 gives 0x2C0102 and style 11 gives 0x2C010B, so a digit's sprite tells which
            // style drew it.
            memory.put32(0x5C6DF8 + 16 * st, 0x2C0100 + st);
            memory.put32(0x5C6DF8 + 16 * st + 4, 12);
        }
        // Scenes 0..0xFF of the HUD bank.
        sprites->bind_timing(0x2C, std::vector<FrontendSpriteTiming>(0x100, {10.0f, 0.0f, 8.0f, 8.0f, 0.0f}));
        // Blocks start zeroed, and 0 is not the free mark. Without these two writes the highlight
        // and the warning would seem to own a sprite already.
        memory.put32(0x844700, kNone);
        memory.put32(0x842BF0, kNone);
        s.memory = &memory;
        s.sprites = sprites.get();
        s.draws = &draws;
        s.sounds = &sounds;
    }
    void expect_draws(const std::vector<RaceHudDraw>& want, const char* what) {
        // A fatal assertion leaves only this helper; the calling test goes on with its next check.
        ASSERT_EQ(draws.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(std::memcmp(&draws[i], &want[i], sizeof(RaceHudDraw)), 0)
                << what << " record " << i << " kind " << std::hex << draws[i].kind;
    }
};

TEST(NaviSpeed, DigitsUnitsAndConversions) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::uint32_t unit;
        float speed;
        std::vector<RaceHudDraw> digits;
        std::uint32_t label;
    };
    const std::uint32_t p = 0x2C0102;
    // The value is scaled, cut to an integer and padded to three places, so 99.9 reads 0, 9, 9. A
    // sign takes the first place and moves the digits on by 12: -7.9 becomes -7 and reads sign, 0,
    // 7. NaN and 3.0e9 both become -2,147,483,648, whose magnitude needs ten digits and does not
    // fit a signed 32-bit integer.
    const Case cases[] = {
        {"99.9 km/h as 0, 9, 9", 0, 99.9f, {digit(p, 120, 0), digit(p, 132, 9), digit(p, 144, 9)}, 0x2C00AF},
        {"160 km/h in mph: 99.44 truncated", 1, 160.0f, {digit(p, 120, 0), digit(p, 132, 9), digit(p, 144, 9)},
         0x2C00B1},
        {"reverse truncates toward zero", 0, -7.9f,
         {draw(0x42CC00, {120, 413}), digit(p, 132, 0), digit(p, 144, 7)}, 0x2C00AF},
        {"NaN: the indefinite integer", 0, nan,
         {draw(0x42CC00, {120, 413}), digit(p, 132, 2), digit(p, 144, 1), digit(p, 156, 4), digit(p, 168, 7),
          digit(p, 180, 4), digit(p, 192, 8), digit(p, 204, 3), digit(p, 216, 6), digit(p, 228, 4), digit(p, 240, 8)},
         0x2C00AF},
        {"out of range: the indefinite integer", 0, 3.0e9f,
         {draw(0x42CC00, {120, 413}), digit(p, 132, 2), digit(p, 144, 1), digit(p, 156, 4), digit(p, 168, 7),
          digit(p, 180, 4), digit(p, 192, 8), digit(p, 204, 3), digit(p, 216, 6), digit(p, 228, 4), digit(p, 240, 8)},
         0x2C00AF},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.memory.put32(0x7C24BC, c.unit);
        rig.memory.putf(kCar + 0x1F8, c.speed);
        EXPECT_TRUE(speed_4bcf10(rig.n, kCar)) << c.what;
        std::vector<RaceHudDraw> want = c.digits;
        // The unit label follows the digits and closes the list. Other tests rely on this when
        // they look at draws.back().
        want.push_back(draw(0x429530, {c.label, bits(0.0f), bits(0.0f), 5, 0}));
        rig.expect_draws(want, c.what);
        // 160 * 0.6215 is 99.44, which is how the second row comes to show 99.
        EXPECT_EQ(rig.memory.f32(0x688B30), c.unit == 0 ? 1.0f : 0.6215f) << c.what;
        // This word holds the highlighted label, one below the plain one for each unit. It is
        // stored although no row here is highlighted.
        EXPECT_EQ(rig.memory.u32(0x842C0C), c.unit == 0 ? 0x2C00AEu : 0x2C00B0u) << c.what;
        EXPECT_EQ(rig.s.missing, 0u) << c.what;
    }
}

// The words every speed call stores for kilometres per hour: the label
// sprites and the factor.
velora::test_support::GuestWrites km_words() {
    return velora::test_support::GuestWrites().u32(0x844778, 0x2C00AF).u32(0x842C0C, 0x2C00AE).f32(0x688B30, 1.0f);
}

TEST(NaviSpeed, HighlightSpriteLifecycle) {
    Rig rig;
    rig.s.sprite_option = 0x77;
    rig.memory.putf(kCar + 0x1F8, 123.0f);
    rig.memory.putf(kCar + 0xE68, 0.5f);
    // Stored as the 16-bit pattern of a negative number, 0xFA25. Read without its sign it would be
    // 64,037, far outside the bound of 1,500.
    rig.memory.put16(kCar + 0x162, static_cast<std::uint16_t>(-1499));
    rig.memory.put32(0x780258, 1);
    rig.memory.putf(kCar + 0x1C4, 2.0f);
    rig.memory.putf(kCar + 0xE64, 1.0f);
    // The digits switch to style 11 together with the label; the plain style would give 0x2C0102.
    const std::uint32_t q = 0x2C010B;
    const auto made = velora::test_support::GuestDiff::writable(rig.memory);
    ASSERT_TRUE(speed_4bcf10(rig.n, kCar));
    rig.expect_draws({digit(q, 120, 1), digit(q, 132, 2), digit(q, 144, 3),
                      draw(0x429530, {0x2C00AE, bits(0.0f), bits(0.0f), 5, 0})},
                     "highlighted");
    // The table picks the handle, so the test reads it back and uses it for the later checks
    // instead of assuming a number.
    const std::uint32_t handle = rig.memory.u32(0x844700);
    ASSERT_NE(handle, kNone);
    EXPECT_TRUE(made.wrote(km_words().u32(0x844700, handle)));
    EXPECT_EQ(rig.sprites->get(handle)->token, 0x2C00CCu);
    EXPECT_EQ(rig.sprites->get(handle)->option, 0x77u);
    EXPECT_EQ(rig.sprites->get(handle)->speed, 6.0f);

    // Kept while the state lasts; the play speed follows the variant.
    rig.memory.put32(0x780258, 0);
    // Taken after the test's own write to the variant, which would otherwise count as a change
    // made by the call.
    const auto kept = velora::test_support::GuestDiff::writable(rig.memory);
    ASSERT_TRUE(speed_4bcf10(rig.n, kCar));
    // The diff sees changed bytes only. The label words and the factor are stored again with the
    // same values and so do not show.
    EXPECT_TRUE(kept.wrote(velora::test_support::GuestWrites()));
    // Down from 6 on the same handle: the speed is set again on each call, not just when the
    // sprite is made.
    EXPECT_EQ(rig.sprites->get(handle)->speed, 1.0f);

    // A turn of 1,500 leaves the state: released in the same frame.
    rig.memory.put16(kCar + 0x162, 1500);
    rig.draws.clear();
    const auto released = velora::test_support::GuestDiff::writable(rig.memory);
    ASSERT_TRUE(speed_4bcf10(rig.n, kCar));
    EXPECT_TRUE(released.wrote(velora::test_support::GuestWrites().u32(0x844700, kNone)));
    // The slot can still be looked up after its release; in_use is what shows that it was given
    // back.
    EXPECT_EQ(rig.sprites->get(handle)->in_use, 0u);
    EXPECT_EQ(rig.draws.back().params[0], 0x2C00AFu);
}

TEST(NaviSpeed, HighlightBoundsAndItsPlaySpeed) {
    // The next float above 0.18, to show that the comparison is strict: 0.18 itself does not
    // highlight.
    const float above = std::nextafter(0.18f, 1.0f);
    struct Case {
        const char* what;
        float value;
        std::int16_t turn;
        std::uint32_t variant;
        float rise, limit;
        bool highlighted;
        float speed;
    };
    // Highlighted means a value above 0.18 and a turn strictly between -1500 and 1500. The sixfold
    // speed needs variant 1 and a rise above the limit; an equal rise or another variant plays at
    // 1.
    const Case cases[] = {
        {"value just above 0.18", above, 0, 0, 2.0f, 1.0f, true, 1.0f},
        {"value 0.18", 0.18f, 0, 0, 2.0f, 1.0f, false, 0},
        {"turn -1499", 0.5f, -1499, 0, 2.0f, 1.0f, true, 1.0f},
        {"turn -1500", 0.5f, -1500, 0, 2.0f, 1.0f, false, 0},
        {"turn 1499", 0.5f, 1499, 0, 2.0f, 1.0f, true, 1.0f},
        {"turn 1500", 0.5f, 1500, 0, 2.0f, 1.0f, false, 0},
        {"variant 1, above its limit: six times", 0.5f, 0, 1, 2.0f, 1.0f, true, 6.0f},
        {"variant 1, at its limit", 0.5f, 0, 1, 1.0f, 1.0f, true, 1.0f},
        {"variant 2, above its limit", 0.5f, 0, 2, 2.0f, 1.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.memory.putf(kCar + 0x1F8, 123.0f);
        rig.memory.putf(kCar + 0xE68, c.value);
        rig.memory.put16(kCar + 0x162, static_cast<std::uint16_t>(c.turn));
        rig.memory.put32(0x780258, c.variant);
        rig.memory.putf(kCar + 0x1C4, c.rise);
        rig.memory.putf(kCar + 0xE64, c.limit);
        ASSERT_TRUE(speed_4bcf10(rig.n, kCar));
        ASSERT_FALSE(rig.draws.empty());
        EXPECT_EQ(rig.draws.back().params[0], c.highlighted ? 0x2C00AEu : 0x2C00AFu);
        const std::uint32_t handle = rig.memory.u32(0x844700);
        // Fatal, since the next step looks the handle up and would otherwise do so with kNone.
        ASSERT_EQ(handle != kNone, c.highlighted);
        if (c.highlighted) {
            EXPECT_EQ(rig.sprites->get(handle)->speed, c.speed);
        }
    }
}

TEST(NaviSpeed, HighlightFaults) {
    struct Case {
        const char* what;
        bool table;
        std::uint32_t handle;
        std::uint32_t want;
    };
    // A free handle word leads to a create first, and its fault stays ahead of the later 0x428800.
    // With a handle already present the create is skipped, so setting the play speed is the first
    // step that can fail.
    const Case cases[] = {
        {"no sprite table: the create fault wins", false, kNone, 0x428320},
        {"a live handle without a sprite table", false, 3, 0x428800},
        {"a handle the table refuses", true, 5000, 0x428800},
    };
    for (const Case& c : cases) {
        Rig rig;
        if (!c.table) rig.s.sprites = nullptr;
        rig.memory.put32(0x844700, c.handle);
        rig.memory.putf(kCar + 0xE68, 0.5f);
        const auto diff = velora::test_support::GuestDiff::writable(rig.memory);
        EXPECT_FALSE(speed_4bcf10(rig.n, kCar)) << c.what;
        EXPECT_TRUE(diff.wrote(km_words())) << c.what;  // the handle word stays
        EXPECT_EQ(rig.s.missing, c.want) << c.what;
        // Three digits and the label are recorded before the sprite is handled, so a fault there
        // does not take the readout away.
        EXPECT_EQ(rig.draws.size(), 4u) << c.what;
    }
    // A NaN highlight value is not above 0.18: a live handle is given back
    // even without a sprite table.
    Rig rig;
    rig.s.sprites = nullptr;
    rig.memory.put32(0x844700, 7);
    // Each ordered comparison with NaN is false, so the highlight counts as ended and the call
    // takes the release path.
    rig.memory.putf(kCar + 0xE68, std::numeric_limits<float>::quiet_NaN());
    const auto given_back = velora::test_support::GuestDiff::writable(rig.memory);
    EXPECT_TRUE(speed_4bcf10(rig.n, kCar));
    EXPECT_TRUE(given_back.wrote(km_words().u32(0x844700, kNone)));
    EXPECT_EQ(rig.s.missing, 0u);
}

TEST(NaviNeedle, FramesAndFaults) {
    struct Case {
        std::uint8_t index;
        std::uint32_t revs;
        std::int32_t frame;  // -1: refused
        std::uint32_t fault;
    };
    // The frame is about revs * 0.018, cut to an integer and held to 179: 5,556 gives 100.008 and
    // shows 100, while 10,000 gives 180 and is limited. The index byte is signed: 0xFF is -1 and
    // reads 4 bytes below the table at 0x5C6C00, 0x80 is -128 and reads 512 below. The fault is
    // the refused address.
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 5555, 99, 0},  // 99.98999: truncated
        {1, 5556, 100, 0},
        {2, 9944, 178, 0},
        {2, 9945, 179, 0},
        {3, 10000, 179, 0},        // 180 limited
        {3, 0xFFFFFFFFu, 179, 0},  // unsigned: 77,309,408, limited
        {0xFF, 5000, -1, 0x5C6BFC},
        {0x80, 5000, -1, 0x5C6A00},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (std::uint32_t k = 0; k < 4; ++k) rig.memory.put32(0x5C6C00 + 4 * k, 0x2C0050 + k);
        rig.memory.put8(kCar + 0x11, c.index);
        rig.memory.put32(kCar + 0x20C, c.revs);
        if (c.frame < 0) {
            EXPECT_FALSE(needle_4b8f30(rig.n, kCar)) << int{c.index};
            EXPECT_EQ(rig.s.missing, c.fault) << int{c.index};
            // The table is read before anything is recorded, so a refused index leaves no
            // half-finished draw.
            EXPECT_TRUE(rig.draws.empty());
            continue;
        }
        EXPECT_TRUE(needle_4b8f30(rig.n, kCar)) << c.revs;
        RaceHudDraw want = draw(0x4289B0, {0x2C0050u + c.index, 2, 0, static_cast<std::uint32_t>(c.frame), 0});
        // The needle's place is in the matrix and not in the parameters, so it has to be filled in
        // before the bytewise comparison.
        const std::array<float, 16> m = sprani_translation(-219.0f, 127.0f);
        std::memcpy(want.matrix, m.data(), sizeof want.matrix);
        rig.expect_draws({want}, "needle");
    }
    // An earlier fault stays.
    Rig rig;
    // The first fault wins: a second one still makes the call return false but does not replace
    // the word.
    rig.s.missing = 0x123;
    rig.memory.put8(kCar + 0x11, 0xFF);
    EXPECT_FALSE(needle_4b8f30(rig.n, kCar));
    EXPECT_EQ(rig.s.missing, 0x123u);
}

TEST(NaviGear, GoldenDrawLists) {
    const auto frame = [](std::uint32_t sprite) { return draw(0x429530, {sprite, 0, 0, 8, 0}); };
    const auto gear = [](std::uint32_t sprite) { return draw(0x429530, {sprite, 0, 0, 9, 0}); };
    // The two gauge images belong to the player's car alone, a player byte of exactly 1; a 2 in
    // the last row gets neither.
    const RaceHudDraw gauges[] = {draw(0x42D280, {0x2C00D3, 149, 306, 0, bits(4.0f), kNone}),
                                  draw(0x42D280, {0x2C0115, 149, 326, 0, bits(4.0f), kNone})};
    const RaceHudDraw shift = draw(0x42D5F0, {0x30002, 40, 18, bits(5.0f), kNone, 0x8000});
    struct Case {
        const char* what;
        std::uint32_t limit, g, flags, revs;
        std::uint8_t player;
        std::vector<RaceHudDraw> want;
    };
    // A gear limit of 5 picks frame sprite 0x2C00A1 and a limit of 6 picks 0x2C00A2. The shift
    // light needs all of these at once: player byte 1, option bit 0x08, revs above 7,900 and a
    // gear below the limit. 0xF7 sets each low bit except 0x08, so the first gauge row fails on
    // that bit alone.
    const Case cases[] = {
        {"gear 0 shares gear 1's sprite", 5, 0, 0, 0, 0, {frame(0x2C00A1), gear(0x2C0061)}},
        {"gear 1", 6, 1, 0, 0, 0, {frame(0x2C00A2), gear(0x2C0061)}},
        {"gear 6", 6, 6, 0, 0, 0, {frame(0x2C00A2), gear(0x2C0066)}},
        {"gears above 6 show gear 6", 6, 9, 0, 0, 0, {frame(0x2C00A2), gear(0x2C0066)}},
        {"a wrapped gear word shows gear 6", 6, 0xFFFFFFFFu, 0, 0, 0, {frame(0x2C00A2), gear(0x2C0066)}},
        {"player gauges, no shift light without the option bit", 5, 3, 0xF7, 8000, 1,
         {frame(0x2C00A1), gear(0x2C0063), gauges[0], gauges[1]}},
        {"shift light", 5, 3, 0x08, 7901, 1, {frame(0x2C00A1), gear(0x2C0063), gauges[0], gauges[1], shift}},
        {"revs of 7,900 are not past the mark", 5, 3, 0x08, 7900, 1,
         {frame(0x2C00A1), gear(0x2C0063), gauges[0], gauges[1]}},
        {"top gear: no shift light", 5, 5, 0x08, 9000, 1, {frame(0x2C00A1), gear(0x2C0065), gauges[0], gauges[1]}},
        {"player byte other than 1", 5, 3, 0x08, 9000, 2, {frame(0x2C00A1), gear(0x2C0063)}},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Entry 0 gets a sprite of its own, 0x2C0060, which no row expects. Gear 0 must show
        // 0x2C0061, so reading the table without raising 0 to 1 would be noticed.
        for (std::uint32_t k = 0; k <= 6; ++k) rig.memory.put32(0x5C6DA8 + 4 * k, 0x2C0060 + k);
        rig.memory.put32(kLimits + 0x10A0, c.limit);
        rig.memory.put32(kCar + 0x208, c.g);
        rig.memory.put32(0x95AF0C, c.flags);
        // The shift light reads its revs here, not at 0x20C where the needle reads them. Setting
        // one does not move the other.
        rig.memory.put32(kCar + 0x48, c.revs);
        rig.memory.put8(kCar + 0x13, c.player);
        EXPECT_TRUE(gear_4b9010(rig.n, kCar)) << c.what;
        rig.expect_draws(c.want, c.what);
    }
}

TEST(NaviWarning, SpriteFollowsTheCondition) {
    struct Case {
        const char* what;
        std::int16_t split, lap;
        std::uint8_t player;
        std::uint32_t flag;
        bool shown;
    };
    // Each row after the first breaks one condition. The timers are signed, so the -3 of the first
    // row counts as run out just like 0.
    const Case cases[] = {
        {"both timers run out", 0, -3, 1, 1, true},
        {"split timer running", 1, 0, 1, 1, false},
        {"lap timer running", 0, 1, 1, 1, false},
        {"not the player's car", 0, 0, 0, 1, false},
        {"no warning flag", 0, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.memory.put16(0x8446E8, static_cast<std::uint16_t>(c.split));
        rig.memory.put16(0x8447F4, static_cast<std::uint16_t>(c.lap));
        rig.memory.put8(kCar + 0x13, c.player);
        rig.memory.put32(kCar + 0xE80, c.flag);
        warning_4ba070(rig.n, kCar);
        const std::uint32_t handle = rig.memory.u32(0x842BF0);
        EXPECT_EQ(handle != kNone, c.shown) << c.what;
        if (c.shown) {
            EXPECT_EQ(rig.sprites->get(handle)->token, 0x2C00A0u) << c.what;
            // Created once: the next frame keeps the slot.
            warning_4ba070(rig.n, kCar);
            EXPECT_EQ(rig.memory.u32(0x842BF0), handle) << c.what;
            // The condition fails: given back in the same frame.
            rig.memory.put16(0x8446E8, 5);
            // Only the split timer has changed since the sprite was made; one failing condition is
            // enough to release it.
            warning_4ba070(rig.n, kCar);
            EXPECT_EQ(rig.memory.u32(0x842BF0), kNone) << c.what;
            EXPECT_EQ(rig.sprites->get(handle)->in_use, 0u) << c.what;
        }
        // The warning exists only as an entry in the sprite table. It adds no record to the draw
        // list, shown or not.
        EXPECT_TRUE(rig.draws.empty()) << c.what;
        EXPECT_EQ(rig.s.missing, 0u) << c.what;
    }
    // Without a sprite table the request latches 0x428320 and the word stays free.
    Rig rig;
    // A failed create reports through missing, and the handle word must stay kNone so that no
    // later frame takes it for a live sprite.
    rig.s.sprites = nullptr;
    rig.memory.put8(kCar + 0x13, 1);
    rig.memory.put32(kCar + 0xE80, 1);
    warning_4ba070(rig.n, kCar);
    EXPECT_EQ(rig.memory.u32(0x842BF0), kNone);
    EXPECT_EQ(rig.s.missing, 0x428320u);
}

TEST(NaviContext, SoundAndMissionKind) {
    Rig rig;
    rig.n.sound(0x21);
    rig.n.sound(7);
    EXPECT_EQ(rig.sounds, (std::vector<std::uint32_t>{0x21, 7}));
    rig.s.sounds = nullptr;
    // Without a list the sound is discarded without a fault. The size checked below is still that
    // of the two sounds before it.
    rig.n.sound(9);  // dropped
    EXPECT_EQ(rig.sounds.size(), 2u);

    // The mission pointer is still zero here. That reads as type 0 instead of following the
    // pointer.
    EXPECT_EQ(rig.n.mission_type(), 0u);
    // The car's block stands in for a mission record, as it is mapped already; the type is the
    // word at 0x20 of whatever the pointer names.
    rig.memory.put32(0x83637C, kCar);
    rig.memory.put32(kCar + 0x20, 4);
    EXPECT_EQ(rig.n.mission_type(), 4u);
    // A mission record outside the map is the caller's unmapped fault.
    rig.memory.put32(0x83637C, 0x12340000);
    // An exception, unlike the missing services above, which set a fault word and return. Callers
    // have to handle both kinds.
    EXPECT_THROW(rig.n.mission_type(), PcRaceUnmapped);
}

TEST(NaviCluster, AnimatedRecordsResolveIntoSpraniDraws) {
    Rig rig;
    std::vector<std::uint8_t> arena(64 * 64, 0);
    velora::driving::PcMatrixStack stack;
    stack.arena = arena.data();
    stack.size = arena.size();
    stack.limit = 64;
    velora::driving::pc_matrix_identity(stack);
    SpraniGlobals globals;
    SpraniTransform transform{};
    std::vector<SpraniDraw> sprani;
    // With these four set, animated records are also resolved into sprani as they are recorded.
    // The Rig of the other tests leaves them unset and checks the draw list alone.
    rig.s.matrix_stack = &stack;
    rig.s.sprani_globals = &globals;
    rig.s.sprani_transform = &transform;
    rig.s.sprani_draws = &sprani;
    for (std::uint32_t k = 0; k <= 6; ++k) rig.memory.put32(0x5C6DA8 + 4 * k, 0x2C0060 + k);
    rig.memory.put32(0x5C6C00 + 4 * 2, 0x2C0052);
    // Replaces the style's usual 0x2C0102, whose scene 0x102 lies past the 0x100 scenes that Rig
    // gives timings for.
    rig.memory.put32(0x5C6DF8 + 16 * 2, 0x2C0070);  // a scene the bank holds
    rig.memory.put32(kLimits + 0x10A0, 5);
    rig.memory.putf(kCar + 0x1F8, 45.0f);
    rig.memory.put8(kCar + 0x11, 2);
    rig.memory.put32(kCar + 0x20C, 5556);
    rig.memory.put32(kCar + 0x208, 2);
    rig.memory.put8(kCar + 0x13, 1);
    // The order matters: && runs the three calls left to right, and the expected list below
    // follows speed, needle, gear.
    ASSERT_TRUE(speed_4bcf10(rig.n, kCar) && needle_4b8f30(rig.n, kCar) && gear_4b9010(rig.n, kCar));
    EXPECT_EQ(rig.draws.size(), 9u);  // four speed, one needle, two gear, two gauge images

    // Scenes of 8 x 8 centred on the 640 x 480 canvas: (x, y) lands at
    // (316 + x, 236 + y).
    struct Want {
        std::uint32_t scene, priority;
        float frame, x, y;
    };
    // The digit itself is the animation frame, so 45 km/h gives frames 0, 4 and 5. The first digit
    // lands at 316 + 120 = 436 and 236 + 401 = 637, the needle at 316 - 219 = 97 and 236 + 127 =
    // 363.
    const Want want[] = {
        {0x2C0070, 9, 0, 436, 637}, {0x2C0070, 9, 4, 448, 637}, {0x2C0070, 9, 5, 460, 637},
        {0x2C00AF, 5, 0, 316, 236}, {0x2C0052, 2, 100, 97, 363}, {0x2C00A1, 8, 0, 316, 236},
        {0x2C0062, 9, 0, 316, 236},
    };
    // Seven of the nine records: the two gauge images are not animated scenes and yield no entry
    // here.
    ASSERT_EQ(sprani.size(), std::size(want));
    for (std::size_t i = 0; i < sprani.size(); ++i) {
        const SpraniDraw& d = sprani[i];
        EXPECT_EQ(d.slot, -1) << i;
        EXPECT_EQ(d.scene, want[i].scene) << i;
        EXPECT_EQ(d.priority, want[i].priority) << i;
        EXPECT_EQ(d.frame_time, want[i].frame) << i;
        EXPECT_EQ(d.alpha, 1.0f) << i;
        std::array<float, 16> m = sprani_translation(want[i].x, want[i].y);
        EXPECT_EQ(d.matrix, m) << i;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
