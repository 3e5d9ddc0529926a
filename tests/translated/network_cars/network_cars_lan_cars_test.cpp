// The network-car set's LAN car routines: the vehicle construction with its
// clear, parameter column, class flag and gear-shift speeds beside the
// vehicle code's own, the refusal of a queue index or model kind that is no
// entry, the route progress beside the native one over the same road info,
// the local player's progress record, the special action length, and the
// first LAN car kind's start running the construction within the set.
#include <bit>
#include <cstring>

#include "support/guest_ranges.h"
#include "support/thrown.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/frame_fixture.h"
#include "vehicle/route_progress.h"
#include "vehicle/vehicle_construction.h"
#include "vehicle/vehicle_records.h"
#include "network_cars_course_fixture.h"

namespace velora::test {
namespace {

using test_support::thrown;

namespace lc {
constexpr std::uint32_t kCar = 0x0C200000, kCarBytes = 4336;
constexpr std::uint32_t kQueue = 0x841AC0, kNext = 0x841BC8, kFilled = 0x841BC9, kChoice = 0x83DB30;
constexpr std::uint32_t kParams = 0x5E3140, kParamBytes = 9880, kColumns = 0x5E3050, kLayouts = 0x5B2F68;
constexpr std::uint32_t kLayoutData = 0x0C300000, kModels = 0x650500, kClass = 0x83036D, kVariantByte = 0x65A7AC;
constexpr std::uint32_t kVariantWord = 0x8514A0, kMode = 0x780258, kActions = 0x5E08EC;
// The reset timer routine, which the construction runs within the set.
constexpr std::uint32_t kResetTimer = 0x455A90;
}  // namespace lc

class NetworkCarsVehicleTest : public NetworkCarsTest {
protected:
    std::vector<std::uint8_t> params;
    std::vector<std::uint32_t> columns;

    void SetUp() override {
        NetworkCarsTest::SetUp();
        using namespace lc;
        f.block(kCar, 2 * kCarBytes);
        f.block(kQueue, 0x110);
        f.block(kChoice, 0x40);
        f.block(0x830360, 0x10);
        f.block(0x65A7A0, 0x10);
        f.block(0x8514A0, 4);
        f.block(0x780250, 0x20);
        // Parameter rows: every word distinct, each a float a column can be
        // told by; the gear count row holds small integers.
        params.assign(kParamBytes, 0);
        for (std::uint32_t w = 0; w < kParamBytes / 4; ++w) {
            const float v = 1.0f + 0.37f * static_cast<float>(w % 61) + 0.011f * static_cast<float>(w);
            std::memcpy(&params[4 * w], &v, 4);
        }
        for (std::uint32_t c = 0; c < 19; ++c) set_gears(c, 2 + c % 5);
        columns.resize(60);
        for (std::uint32_t i = 0; i < 60; ++i) columns[i] = (7 * i + 3) % 19;
        f.block(kParams, kParamBytes);
        f.write(kParams, params);
        f.image32(kColumns, columns);
        std::vector<std::uint32_t> layouts(30), layout_data(30 * 64, 0), models(30 * 17, 0);
        for (std::uint32_t m = 0; m < 30; ++m) {
            layouts[m] = kLayoutData + 256 * m - 152;
            for (std::uint32_t j = 0; j < 64; ++j) layout_data[64 * m + j] = 0x1000 * m + j;
            for (std::uint32_t j = 0; j < 17; ++j) models[17 * m + j] = 0x20000 * (m + 1) + j;
            models[17 * m + 7] = nc_bits(3.0f + static_cast<float>(m));
        }
        f.image32(kLayouts, layouts);
        f.image32(kLayoutData, layout_data);
        f.image32(kModels, models);
        f.image32(0x5C09C4, {nc_bits(-9999.0f), nc_bits(9999.0f)});
        f.image32(0x5C370C, {nc_bits(9.549296379089355f)});
    }
    // The gear count row of column c, in the copy and, once placed, in guest
    // memory.
    void set_gears(std::uint32_t c, std::uint32_t n) {
        std::memcpy(&params[4256 + 4 * c], &n, 4);
        if (f.memory.find(lc::kParams, 4)) f.put32(lc::kParams + 4256 + 4 * c, n);
    }

    void queue_entry(std::uint32_t i, std::uint32_t slot, std::uint32_t flags, std::uint8_t model, std::uint8_t racer,
                     std::uint8_t colour) {
        const std::uint32_t e = lc::kQueue + 16 * i;
        f.put32(e, slot);
        f.put32(e + 4, flags);
        f.put8(e + 8, model);
        f.put8(e + 12, racer);
        f.put8(e + 13, colour);
    }
    platform::DrivingDataPack pack() const {
        platform::DrivingDataPack p;
        p.arena = params;
        for (std::uint32_t i = 0; i < 60; ++i) p.selectors[i] = columns[i];
        return p;
    }
    platform::VehicleParameterSelection selection() const {
        platform::VehicleParameterSelection s;
        s.column_pair = f.u8(lc::kClass);
        s.game_variant = f.u32(lc::kMode);
        s.variant_choice = f.u8(lc::kVariantByte);
        s.choice_word = f.u32(lc::kVariantWord);
        return s;
    }
    // The column view of the parameter table that a car work's +692 names.
    std::vector<std::uint8_t> column_view(std::uint32_t window) const {
        std::vector<std::uint8_t> v(driving::kParameterBytes, 0);
        const std::uint32_t off = window - lc::kParams;
        for (std::uint32_t r = 0; r < driving::kParameterBytes / 76 + 1 && 76 * r + off + 4 <= params.size(); ++r)
            if (76 * r + 4 <= v.size()) std::memcpy(&v[76 * r], &params[76 * r + off], 4);
        return v;
    }
    std::vector<std::uint8_t> car() const { return f.read(lc::kCar, lc::kCarBytes); }
};

// The parameter column by class flag, game mode, variant byte and word and
// model kind, against the vehicle code's choice.
TEST_F(NetworkCarsVehicleTest, ParameterColumnMatchesTheVehicleCodesChoice) {
    struct Case {
        std::uint8_t cls;
        std::uint32_t mode;
        std::uint8_t vbyte;
        std::uint32_t vword;
        std::uint32_t model;
    };
    const Case cases[] = {
        {0, 4, 1, 0, 5},  {1, 4, 1, 0, 5},  {0, 4, 0, 0, 5},  {1, 4, 2, 0, 5},  {0, 2, 0, 0, 5},
        {1, 2, 0, 0, 5},  {0, 2, 0, 7, 5},  {1, 2, 0, 7, 5},  {0, 4, 1, 0, 20}, {0, 2, 0, 7, 20},
        {1, 4, 0, 0, 14}, {0, 4, 1, 0, 15}, {0, 2, 0, 0, 29}, {0, 4, 1, 0, 0x100 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int{c.cls} << " " << c.mode << " " << int{c.vbyte} << " " << c.vword
                                          << " " << c.model);
        f.put8(lc::kClass, c.cls);
        f.put32(lc::kMode, c.mode);
        f.put8(lc::kVariantByte, c.vbyte);
        f.put32(lc::kVariantWord, c.vword);
        // The column word between two patterned neighbours, so a write
        // beside it shows.
        f.put32(lc::kCar + 688, 0xA5A5A5A5);
        f.put32(lc::kCar + 692, 0);
        f.put32(lc::kCar + 696, 0xA5A5A5A5);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x5051D0, 0, {lc::kCar, c.model});
        EXPECT_EQ(r.removed, 0u);
        platform::VehicleParameterChoice choice;
        ASSERT_TRUE(platform::vehicle_parameter_choice_5051d0(pack(), c.model, selection(), choice));
        // The column word is the call's one write.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(lc::kCar + 692, choice.window)));
        EXPECT_TRUE(f.calls.empty());
    }
    // Kind 20 takes entry 5 of the upper pair whatever the class flag; kind
    // 5 outside a LAN race with the variant word set takes table 0.
    f.put8(lc::kClass, 0), f.put32(lc::kMode, 2), f.put32(lc::kVariantWord, 7);
    f.run(0x5051D0, 0, {lc::kCar, 20});
    EXPECT_EQ(f.u32(lc::kCar + 692), lc::kParams + 4 * columns[3 * 15 + 5]);
    f.run(0x5051D0, 0, {lc::kCar, 5});
    EXPECT_EQ(f.u32(lc::kCar + 692), lc::kParams + 4 * columns[5]);
    // The class flag in AL over the rest of EAX.
    f.put8(lc::kClass, 1);
    EXPECT_EQ(f.run(0x48B1A0, 0, {}, 0x12345600).eax, 0x12345601u);
    // A kind past the tables is refused before the column is written.
    f.put32(lc::kCar + 692, 0xAB);
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(thrown<std::exception>([&] { f.run(0x5051D0, 0, {lc::kCar, 30}); }).find("5051D0: model kind above 29"),
              std::string::npos);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites()));
}

// The clear, both ways, and the gear-shift speeds for one, four and six
// gears, against the vehicle code's.
TEST_F(NetworkCarsVehicleTest, ClearAndGearSpeedsMatchTheVehicleCode) {
    for (const std::uint32_t full : {0u, 1u}) {
        SCOPED_TRACE(full);
        std::vector<std::uint8_t> work(lc::kCarBytes);
        for (std::size_t i = 0; i < work.size(); ++i) work[i] = static_cast<std::uint8_t>(i * 7 + 1);
        f.write(lc::kCar, work);
        const auto r = f.run(0x4874F0, 0, {lc::kCar, full});
        ASSERT_TRUE(platform::vehicle_clear_4874f0(driving::Bytes(work.data(), work.size()), full != 0));
        EXPECT_EQ(car(), work);
        EXPECT_EQ(r.eax, f.u32(lc::kCar + 4));
        EXPECT_EQ(f.u32(lc::kCar + 4) >> 24 & 3, 2u);
    }
    for (const std::uint32_t gears : {1u, 4u, 6u}) {
        SCOPED_TRACE(gears);
        const std::uint32_t column = 4;
        set_gears(column, gears);
        std::vector<std::uint8_t> work(lc::kCarBytes, 0);
        f.write(lc::kCar, work);
        f.put32(lc::kCar + 692, lc::kParams + 4 * column);
        std::memcpy(&work[692], &params[0] + 0, 0);
        const std::uint32_t window = lc::kParams + 4 * column;
        std::memcpy(&work[692], &window, 4);
        f.calls.clear();
        EXPECT_EQ(f.run(0x487570, 0, {lc::kCar}).removed, 0u);
        std::vector<std::uint8_t> view = column_view(window);
        ASSERT_TRUE(platform::vehicle_gear_thresholds_487570(driving::Bytes(work.data(), work.size()),
                                                             driving::Bytes(view.data(), view.size())));
        EXPECT_EQ(car(), work);
        EXPECT_TRUE(f.calls.empty());
        if (gears == 1) {
            // One gear: the fixed ends and the reverse speed only.
            EXPECT_EQ(f.u32(lc::kCar + 3600), nc_bits(-9999.0f));
            for (std::uint32_t o = 3604; o <= 3616; o += 4) EXPECT_EQ(f.u32(lc::kCar + o), 0u) << o;
            EXPECT_EQ(f.u32(lc::kCar + 3620), nc_bits(9999.0f));
            EXPECT_EQ(f.u32(lc::kCar + 3624), nc_bits(9999.0f));
            EXPECT_NE(f.u32(lc::kCar + 3684), 0u);
        }
    }
}

// gear_count_past_tables: a column of more than six gears. The native twin
// refuses before it writes a word; the game's routine runs on, and its
// seventh gear's upshift speed lands on the upshift table's open end. Six
// gears is no part of the ruling, and there both write the same work.
TEST_F(NetworkCarsVehicleTest, GearCountPastTheTablesRefusesOnlyNatively) {
    for (const std::uint32_t gears : {6u, 7u, 8u}) {
        SCOPED_TRACE(gears);
        const bool ruled = gears > 6;
        EXPECT_EQ(test_support::traffic_rulings::gear_count_past_tables(gears), ruled);
        const std::uint32_t column = 4, window = lc::kParams + 4 * column;
        set_gears(column, gears);
        std::vector<std::uint8_t> work(lc::kCarBytes, 0);
        std::memcpy(&work[692], &window, 4);
        f.write(lc::kCar, work);
        f.calls.clear();
        EXPECT_EQ(f.run(0x487570, 0, {lc::kCar}).removed, 0u);
        EXPECT_TRUE(f.calls.empty());
        std::vector<std::uint8_t> view = column_view(window);
        const std::vector<std::uint8_t> before = work;
        EXPECT_EQ(platform::vehicle_gear_thresholds_487570(driving::Bytes(work.data(), work.size()),
                                                           driving::Bytes(view.data(), view.size())),
                  !ruled);
        if (ruled) {
            EXPECT_EQ(work, before) << "the native twin writes nothing";
            const std::uint32_t end = f.u32(lc::kCar + driving::car::upshift_speeds + 24);
            EXPECT_NE(end, nc_bits(9999.0f)) << "the translation's seventh upshift over the open end";
            EXPECT_NE(end, 0u);
        } else {
            EXPECT_EQ(car(), work);
            EXPECT_EQ(f.u32(lc::kCar + driving::car::upshift_speeds + 24), nc_bits(9999.0f));
        }
    }
}

// A car built from the queue against the vehicle code's construction over
// the same queue, tables and selection; the per-model wheels and record
// words, which the vehicle code takes from the installed image, are checked
// against the guest tables here. Two builds take consecutive entries.
TEST_F(NetworkCarsVehicleTest, ConstructionMatchesTheVehicleCodeAndTakesTheNextEntry) {
    struct Case {
        std::uint8_t model, cls;
        std::uint32_t mode, gears;
    };
    const Case cases[] = {{5, 0, 4, 4}, {20, 0, 2, 1}, {0, 1, 4, 6}, {29, 0, 4, 5}, {14, 1, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int{c.model});
        f.put8(lc::kClass, c.cls);
        f.put32(lc::kMode, c.mode);
        for (std::uint32_t col = 0; col < 19; ++col) set_gears(col, c.gears);
        f.put8(lc::kNext, 1);
        f.put8(lc::kFilled, 3);
        queue_entry(1, 9, 0x40A3, c.model, 2, 6);
        queue_entry(2, 10, 0x4081, 3, 1, 4);
        std::vector<std::uint8_t> work(lc::kCarBytes);
        for (std::size_t i = 0; i < work.size(); ++i) work[i] = static_cast<std::uint8_t>(i * 5 + 3);
        f.write(lc::kCar, work);
        for (std::uint32_t b = 0; b < 60; ++b) f.put8(lc::kChoice + b, 0xEE);
        platform::VehicleCreationQueue queue;
        const auto bytes = f.read(lc::kQueue, 272);
        std::memcpy(&queue, bytes.data(), bytes.size());
        std::vector<std::uint8_t> history(60, 0xEE);
        f.registers.esi = lc::kCar;
        f.calls.clear();
        const auto r = f.run(0x4A5830, 0, {}, 0);
        EXPECT_EQ(r.eax, 410u);
        EXPECT_EQ(f.u8(lc::kNext), 2u);
        ASSERT_TRUE(platform::vehicle_construct_4a5830(driving::Bytes(work.data(), work.size()), queue, pack(),
                                                       selection(), driving::Bytes(history.data(), history.size()),
                                                       nullptr));
        EXPECT_EQ(queue.next_request, 2u);
        EXPECT_EQ(f.read(lc::kChoice, 60), history);
        const std::uint32_t m = c.model;
        for (std::uint32_t j = 0; j < 4; ++j)
            for (std::uint32_t w = 0; w < 3; ++w)
                EXPECT_EQ(f.u32(lc::kCar + 304 + 12 * j + 4 * w), 0x1000 * m + 8 * j + w) << j << " " << w;
        EXPECT_EQ(f.u32(lc::kCar + 780), nc_bits((3.0f + static_cast<float>(m)) * 0.5f));
        for (std::uint32_t w = 0; w < 3; ++w) EXPECT_EQ(f.u32(lc::kCar + 796 + 4 * w), 0x20000 * (m + 1) + 3 + w);
        // Those bytes come from the image in the vehicle code.
        const auto got = car();
        std::memcpy(&work[304], &got[304], 48);
        std::memcpy(&work[780], &got[780], 4);
        std::memcpy(&work[796], &got[796], 12);
        for (std::size_t i = 0; i < work.size(); ++i)
            if (work[i] != got[i]) {
                ADD_FAILURE() << "car work differs first at +" << i;
                break;
            }
        // The reset timer ran within the set: its flag, clock and 1800-tick
        // limit are in the car, and nothing left for it.
        EXPECT_TRUE(f.calls_to(lc::kResetTimer).empty());
        EXPECT_EQ(f.u8(lc::kCar + 3505), 0u);
        EXPECT_EQ(f.u16(lc::kCar + 3512), 0u);
        EXPECT_EQ(f.u16(lc::kCar + 3514), 1800u);
        // The next build takes entry 2.
        f.run(0x4A5830, 0, {}, 0);
        EXPECT_EQ(f.u8(lc::kNext), 3u);
        EXPECT_EQ(f.u32(lc::kCar), 10u);
        EXPECT_EQ(f.u8(lc::kCar + 17), 3u);
    }
}

// A next index at or past the filled count, above 15, or an entry whose
// model kind is past the tables is refused before anything is written.
TEST_F(NetworkCarsVehicleTest, AQueueIndexOrModelKindThatIsNoEntryIsRefusedBeforeAnyWrite) {
    struct Case {
        std::uint8_t next, filled, model;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 3, "4A5830: creation queue index past its filled entries"},
        {3, 3, 3, "4A5830: creation queue index past its filled entries"},
        {16, 200, 3, "4A5830: creation queue index past its filled entries"},
        {255, 255, 3, "4A5830: creation queue index past its filled entries"},
        {2, 3, 30, "4A5830: creation queue entry with a model kind above 29"},
        {2, 3, 0xFF, "4A5830: creation queue entry with a model kind above 29"},
    };
    f.registers.esi = lc::kCar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f.put8(lc::kNext, c.next);
        f.put8(lc::kFilled, c.filled);
        queue_entry(2, 9, 0x40A3, c.model, 2, 6);
        std::vector<std::uint8_t> work(lc::kCarBytes, 0x5A);
        f.write(lc::kCar, work);
        for (std::uint32_t b = 0; b < 60; ++b) f.put8(lc::kChoice + b, 0xEE);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_NE(thrown<std::exception>([&] { f.run(0x4A5830, 0, {}, 0); }).find(c.text), std::string::npos);
        // Nothing anywhere: not the car, the queue, its index or the
        // choice history.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_TRUE(f.calls.empty());
    }
    // The last entry of a full queue is built.
    f.put8(lc::kNext, 15);
    f.put8(lc::kFilled, 16);
    queue_entry(15, 11, 0x4081, 29, 3, 2);
    EXPECT_EQ(f.run(0x4A5830, 0, {}, 0).eax, 410u);
    EXPECT_EQ(f.u8(lc::kNext), 16u);
}

// The special action length of a kind read as a signed byte, EAX the kind;
// ECX and EDX kept.
TEST_F(NetworkCarsVehicleTest, SpecialActionLengthByTheSignedKind) {
    f.block(lc::kActions - 16, 0x100);
    // Each length beside a patterned word, so a write beside it shows.
    for (std::int32_t k = -2; k < 20; ++k) {
        putf(lc::kActions + 8 * static_cast<std::uint32_t>(k), 0.5f + static_cast<float>(k));
        f.put32(lc::kActions + 8 * static_cast<std::uint32_t>(k) + 4, 0xA5A5A5A5);
    }
    struct Case {
        std::uint32_t arg;
        std::int32_t kind;
    };
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{0x1205, 5}, Case{19, 19}, Case{0xFF, -1}, Case{0xFE, -2}}) {
        SCOPED_TRACE(c.arg);
        f.fpu.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4F6580, 0x0ECC0ECC, {c.arg});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a length is only read";
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, static_cast<std::uint32_t>(c.kind));
        EXPECT_EQ(r.ecx, 0x0ECC0ECCu);
        EXPECT_EQ(r.edx, 0xD0D0D0D0u);
        EXPECT_EQ(r.st0, 0.5 + c.kind);
    }
}

// The first LAN car kind's start runs the construction within the set:
// nothing asks the service for it; outside a LAN race the car stands on the
// racing grid at its rank.
TEST_F(NetworkCarsVehicleTest, FirstKindStartBuildsTheCarWithinTheSet) {
    f.block(0x5C24D0, 0x100);
    for (std::uint32_t r = 0; r < 8; ++r) put_vec(0x5C24D0 + 12 * r, 1.0f + r, 2.0f + r, 3.0f + r);
    f.image32(0x5B005C, {nc_bits(0.75f)});
    f.put32(lc::kMode, 2);
    f.put8(lc::kNext, 0);
    f.put8(lc::kFilled, 1);
    queue_entry(0, 9, 0x40A3, 5, 2, 6);
    for (std::uint32_t col = 0; col < 19; ++col) set_gears(col, 4);
    f.stand_in(0x4F6E40, 0);
    std::uint32_t asked = 0xFFFF;
    f.stand_in(0x45A2B0, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        asked = c.args[0];
        return 0x5A5A5A03u;
    });
    f.run(0x4A5B90, 0, {lc::kCar});
    EXPECT_TRUE(f.calls_to(0x4A5830).empty());
    EXPECT_EQ(f.u8(lc::kNext), 1u);
    EXPECT_EQ(f.u32(lc::kCar), 9u);
    EXPECT_EQ(asked, 2u);
    EXPECT_EQ(vec_bits(lc::kCar + 20), (std::array<std::uint32_t, 3>{nc_bits(4), nc_bits(5), nc_bits(6)}));
    EXPECT_EQ(f.u32(lc::kCar + 3544), nc_bits(0.75f));
    // An empty queue: the start ends at the construction's refusal.
    std::vector<std::uint8_t> work(lc::kCarBytes, 0x5A);
    f.write(lc::kCar, work);
    for (std::uint32_t b = 0; b < 60; ++b) f.put8(lc::kChoice + b, 0xEE);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_NE(thrown<std::exception>([&] { f.run(0x4A5B90, 0, {lc::kCar}); }).find("4A5830: creation queue index"),
              std::string::npos);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the refusal comes before the car, the queue or the history";
}

// The first kind's state copy within the set: the player record reached
// through the set's own table read and the special action's length through
// its own lookup, nothing through the service. Race states 18, 13 and 16,
// either inhibit byte, one action start and no restart while it runs.
TEST_F(NetworkCarsVehicleTest, StateCopyByRaceStateWithinTheSet) {
    constexpr std::uint32_t kRecord = 0x0C400000, kState = 0x78026C;
    f.block(0x7DF100, 0x20);
    f.block(0x957A60, 0x40);
    f.block(kRecord, 0x100);
    f.block(lc::kActions, 0x100);
    for (std::uint32_t k = 0; k < 20; ++k) putf(lc::kActions + 8 * k, 0.5f + 0.25f * static_cast<float>(k));
    f.put8(lc::kCar + 16, 2);           // racer number 2
    f.put8(0x7DF110 + 2, 5);            // its network slot
    f.put32(0x957A6C + 4 * 5, kRecord);  // slot 5's state record
    for (std::uint32_t o = 124; o < 224; o += 4) f.put32(kRecord + o, 0x01010101u * (o / 4));
    f.put32(kRecord + 124, 0x80000300u | (5u << 28));
    f.put8(kRecord + 204, 7);
    f.put8(kRecord + 205, 3);
    struct Case {
        const char* what;
        std::uint32_t state;
        std::uint8_t inhibit_a, inhibit_b;
        std::uint32_t action_word;
        bool position, placement, action;
    };
    const Case cases[] = {
        {"state 18 copies nothing", 18, 0, 0, 0, false, false, false},
        {"first inhibit byte", 16, 1, 0, 0, false, false, false},
        {"second inhibit byte", 13, 0, 4, 0, false, false, false},
        {"state 13: the course place only", 13, 0, 0, 0, false, true, false},
        {"state 16 starts the action", 16, 0, 0, 0x400, true, true, true},
        {"a running action is not restarted", 16, 0, 0, 0x402, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.put32(kState, c.state);
        f.put8(0x7DF108, c.inhibit_a);
        f.put8(0x7DF109, c.inhibit_b);
        for (std::uint32_t o = 20; o < 4336; o += 4) f.put32(lc::kCar + o, 0xAAAAAAAA);
        f.put8(lc::kCar + 16, 2);
        f.put32(lc::kCar + 752, c.action_word);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x458810, 0, {lc::kCar});
        EXPECT_TRUE(f.calls.empty());
        if (!c.placement) {
            if (c.inhibit_a == 0 && c.inhibit_b == 0) {
                EXPECT_EQ(r.eax, c.state);
            }
            // Nothing copied: not a word of the car, nor anything else.
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        } else {
            EXPECT_EQ(r.eax, f.u32(kRecord + 220));
            EXPECT_EQ(f.u32(lc::kCar + 92), f.u32(kRecord + 208));
            EXPECT_EQ(f.u32(lc::kCar + 104), f.u32(kRecord + 220));
            EXPECT_EQ(f.u16(lc::kCar + 608), f.u16(kRecord + 202));
        }
        EXPECT_EQ(f.u32(lc::kCar + 20), c.position ? f.u32(kRecord + 128) : 0xAAAAAAAAu);
        if (c.action) {
            EXPECT_EQ(f.u32(lc::kCar + 752), 0x400u | 3u | (7u << 2) | (3u << 7));
            EXPECT_EQ(fl(lc::kCar + 712), 0.5f + 0.25f * 7);
            EXPECT_EQ(fl(lc::kCar + 716), 0.5f + 0.25f * 7);
            EXPECT_EQ(fl(lc::kCar + 724), 1.0f);
        } else {
            EXPECT_EQ(f.u32(lc::kCar + 752), c.action_word);
        }
    }
}

// The route progress over the fixture course's runs, against the vehicle
// code's over the road info record the set's own query filled: inside a
// run, on either cross edge, beyond both, course position 0xFFFF; no run
// under the car gives 0.0 and EAX 0. The local player's progress goes to
// its own index's record.
class NetworkCarsProgressTest : public NetworkCarsCourseTest {
protected:
    static constexpr std::uint32_t kCar = 0x0C200000, kInfo = 0x0C000800;
    void SetUp() override {
        NetworkCarsCourseTest::SetUp();
        f.block(kCar, 4336);
        f.block(0x7D3120, 0x70);
    }
};

TEST_F(NetworkCarsProgressTest, RouteProgressMatchesTheNativeOneOverTheSameRoadInfo) {
    struct Case {
        float x, z;
        std::int16_t run;
        std::uint16_t position;
    };
    const Case cases[] = {
        {5, -5, 1, 7},  {5, 0, 1, 7},      {5, -10, 1, 7},   {12, -2.5f, 1, 7}, {5, 4, 1, 7},
        {5, -14, 1, 7}, {15, -25, 2, 300}, {3, -1, 1, 0xFFFF}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.z << " " << c.run << " " << c.position);
        put_vec(kCar + 20, c.x, 1.0f, c.z);
        f.put32(kCar + 92, 0);
        f.put32(kCar + 96, 0);
        f.memory.put16(kCar + 100, static_cast<std::uint16_t>(c.run));
        f.memory.put16(kCar + 608, c.position);
        ASSERT_EQ(f.run(0x43E3B0, 0, {kInfo, kCar + 92, 0xFFFFFFFF}).eax, 1u);
        std::vector<std::uint8_t> info = f.read(kInfo, 100);
        f.registers.edi = kCar;
        const auto r = f.run(0x457480, 0, {});
        f.registers.edi = 0xD1D1D1D1;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, c.position);
        EXPECT_EQ(r.fpu_top, 7u) << "one value left";
        auto car = f.read(kCar, 4336);
        const double native = driving::pc_route_progress_457480(driving::Bytes(car.data(), car.size()),
                                                                driving::PcRoadInfoResult{true, info.data(), info.size()});
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(r.st0)),
                  std::bit_cast<std::uint32_t>(static_cast<float>(native)));
        // The run's C-D edge lies at z 0, its A-B edge at z -10.
        if (c.z == 0.0f && c.run == 1) {
            EXPECT_EQ(static_cast<float>(r.st0), static_cast<float>(c.position));
        }
        if (c.z == -10.0f) {
            EXPECT_EQ(static_cast<float>(r.st0), 1.0f + c.position);
        }
    }
    // No run under the car: 0.0 and EAX 0, nothing else.
    drop_lane(0);
    f.memory.put16(kCar + 608, 12);
    f.registers.edi = kCar;
    const auto r = f.run(0x457480, 0, {}, 0x77);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.st0, 0.0);
}

// The same rows through the set's body and the traffic's rewrite on the
// same car bytes: the traffic's road query is answered with the record the
// set's own query filled (or 0 where no run lies under the car), so both
// take one road and must give one float and leave the car as it was.
TEST_F(NetworkCarsProgressTest, RouteProgressBesideTheTrafficRewrite) {
    struct Case {
        const char* name;
        float x, z;
        std::int16_t run;
        std::uint16_t position;
    };
    const Case cases[] = {
        {"inside a run", 5, -5, 1, 7},      {"C-D edge", 5, 0, 1, 7},        {"A-B edge", 5, -10, 1, 7},
        {"beside the run", 12, -2.5f, 1, 7}, {"beyond C-D", 5, 4, 1, 7},      {"beyond A-B", 5, -14, 1, 7},
        {"second run", 15, -25, 2, 300},     {"position 0xFFFF", 3, -1, 1, 0xFFFF}, {"run 0 at the origin", 0, 0, 0, 0},
    };
    test_support::FrameFixture nat;
    nat.block(kCar, 4336);
    nat.block(0x619000, 0x1000);
    nat.memory.putf(0x619A34, 0.0f);
    const auto compare = [&](const Case& c, std::uint32_t want_found) {
        SCOPED_TRACE(c.name);
        put_vec(kCar + 20, c.x, 1.0f, c.z);
        f.put32(kCar + 92, 0);
        f.put32(kCar + 96, 0);
        f.memory.put16(kCar + 100, static_cast<std::uint16_t>(c.run));
        f.memory.put16(kCar + 608, c.position);
        const std::uint32_t found = f.run(0x43E3B0, 0, {kInfo, kCar + 92, 0xFFFFFFFF}).eax;
        ASSERT_EQ(found, want_found);
        const std::vector<std::uint8_t> info = f.read(kInfo, 192);
        const std::vector<std::uint8_t> car = f.read(kCar, 4336);
        f.registers.edi = kCar;
        const auto r = f.run(0x457480, 0, {});
        f.registers.edi = 0xD1D1D1D1;
        EXPECT_EQ(r.eax, found != 0 ? c.position : 0u);
        std::memcpy(nat.memory.bytes(kCar, 4336).data, car.data(), car.size());
        nat.calls.clear();
        nat.answers[0x43E3B0] = [&](const platform::PcRaceCall& call) -> std::uint32_t {
            if (found != 0) std::memcpy(nat.memory.bytes(call.args[0], 192).data, info.data(), info.size());
            return found;
        };
        const float native = nat.t.progress_457480(kCar).stored();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(r.st0)), std::bit_cast<std::uint32_t>(native))
            << r.st0 << " " << native;
        ASSERT_EQ(nat.count(0x43E3B0), 1u);
        EXPECT_EQ(nat.calls[0].args[1], kCar + 92);
        EXPECT_EQ(f.read(kCar, 4336), car);
        const auto after = nat.memory.bytes(kCar, 4336);
        EXPECT_EQ(std::vector<std::uint8_t>(after.data, after.data + 4336), car);
    };
    for (const Case& c : cases) compare(c, 1);
    drop_lane(0);
    compare({"no run under the car", 5, -5, 1, 12}, 0);
}

// route_progress_precision: a run whose quads are skewed and tilted, so that
// no product or quotient is exact. The native rewrite keeps its double
// steps, the game's routine its single-precision x87 steps: the stored
// floats stay within a ten-thousandth of each other, and for the positions
// here at least one differs in its last bits. Without a run both answer
// the image's word and are no part of the ruling.
TEST_F(NetworkCarsProgressTest, RouteProgressOnASkewedRunKeepsEachTwinsRounding) {
    put_quad(0, 2, {{{0.1f, 0.37f, -10.3f}, {10.7f, 1.91f, -9.1f}, {9.3f, 0.13f, 0.7f}, {-0.9f, 2.77f, -0.2f}}});
    put_quad(0, 3, {{{10.7f, 1.91f, -9.1f}, {20.2f, 0.55f, -10.9f}, {19.6f, 1.3f, 0.4f}, {9.3f, 0.13f, 0.7f}}});
    EXPECT_TRUE(test_support::traffic_rulings::route_progress_precision(0x457480, true));
    EXPECT_FALSE(test_support::traffic_rulings::route_progress_precision(0x457480, false));
    EXPECT_FALSE(test_support::traffic_rulings::route_progress_precision(0x4A60D0, true));
    int differing = 0;
    for (int i = 0; i < 64; ++i) {
        // Positions over the skewed run, none on a grid line.
        const float x = 0.7f + 0.29f * static_cast<float>(i % 8) * 2.3f, z = -0.9f - 0.17f * static_cast<float>(i / 8) * 4.9f;
        SCOPED_TRACE(::testing::Message() << x << " " << z);
        put_vec(kCar + 20, x, 1.1f, z);
        f.put32(kCar + 92, 0);
        f.put32(kCar + 96, 0);
        f.memory.put16(kCar + 100, 1);
        f.memory.put16(kCar + 608, 7);
        ASSERT_EQ(f.run(0x43E3B0, 0, {kInfo, kCar + 92, 0xFFFFFFFF}).eax, 1u);
        std::vector<std::uint8_t> info = f.read(kInfo, 100);
        f.registers.edi = kCar;
        const auto r = f.run(0x457480, 0, {});
        f.registers.edi = 0xD1D1D1D1;
        EXPECT_EQ(r.eax, 7u);
        std::vector<std::uint8_t> car = f.read(kCar, 4336);
        const float native = static_cast<float>(driving::pc_route_progress_457480(
            driving::Bytes(car.data(), car.size()), driving::PcRoadInfoResult{true, info.data(), info.size()}));
        const float translated = static_cast<float>(r.st0);
        EXPECT_NEAR(translated, native, 1e-4 * std::max(1.0f, std::fabs(native)));
        if (std::bit_cast<std::uint32_t>(translated) != std::bit_cast<std::uint32_t>(native)) ++differing;
    }
    EXPECT_GT(differing, 0) << "the two rules' roundings part somewhere on this run";
}

// route_progress_bound: a car far from its run (a course position the
// placement names, the car itself some 10^5 units away, as a LAN car's
// position may stand before its first update). The two distances are each
// about the car's distance and their sum the run's length, so the two
// rules' roundings of the distances come out in the quotient magnified by
// that ratio: far past a ten-thousandth of it, yet within the bound both
// rules allow, which for the cars near the run stays within it.
TEST_F(NetworkCarsProgressTest, RouteProgressOfACarFarFromItsRunStaysWithinTheRulesBound) {
    put_quad(0, 2, {{{0.1f, 0.37f, -10.3f}, {10.7f, 1.91f, -9.1f}, {9.3f, 0.13f, 0.7f}, {-0.9f, 2.77f, -0.2f}}});
    put_quad(0, 3, {{{10.7f, 1.91f, -9.1f}, {20.2f, 0.55f, -10.9f}, {19.6f, 1.3f, 0.4f}, {9.3f, 0.13f, 0.7f}}});
    struct Case {
        const char* name;
        float x, y, z;
        bool far;
    };
    const Case cases[] = {
        {"over the run", 5.3f, 1.1f, -4.7f, false},
        {"beside the run", 31.7f, 0.9f, -2.3f, false},
        {"high above, far behind", 0.0f, -131073.0f, 131073.0f, true},
        {"far ahead", 0.0f, 131073.0f, -131073.0f, true},
        {"far across", -262147.0f, 3.0f, 17.0f, true},
        {"far on every axis", 98304.5f, -65536.25f, 196613.0f, true},
    };
    int past_the_old_bound = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_vec(kCar + 20, c.x, c.y, c.z);
        f.put32(kCar + 92, 0);
        f.put32(kCar + 96, 0);
        f.memory.put16(kCar + 100, 1);
        f.memory.put16(kCar + 608, 257);
        ASSERT_EQ(f.run(0x43E3B0, 0, {kInfo, kCar + 92, 0xFFFFFFFF}).eax, 1u);
        std::vector<std::uint8_t> info = f.read(kInfo, 100);
        f.registers.edi = kCar;
        const auto r = f.run(0x457480, 0, {});
        f.registers.edi = 0xD1D1D1D1;
        std::vector<std::uint8_t> car = f.read(kCar, 4336);
        const double native = static_cast<float>(driving::pc_route_progress_457480(
            driving::Bytes(car.data(), car.size()), driving::PcRoadInfoResult{true, info.data(), info.size()}));
        const double translated = static_cast<float>(r.st0);
        const float at[3] = {c.x, c.y, c.z};
        const double bound = test_support::traffic_rulings::route_progress_bound(info.data(), at, 257);
        ASSERT_TRUE(std::isfinite(bound));
        EXPECT_LE(std::fabs(translated - native), bound) << translated << " " << native;
        const double tenth_of_a_thousandth = 1e-4 * std::max(1.0, std::fabs(native));
        if (!c.far) {
            EXPECT_LE(bound, tenth_of_a_thousandth) << "near its run the bound is no looser than the rounding";
        }
        if (std::fabs(translated - native) > tenth_of_a_thousandth) ++past_the_old_bound;
    }
    EXPECT_GT(past_the_old_bound, 0) << "a far car's quotients part past a ten-thousandth of the progress";
}

// route_progress_bound: a car a subnormal distance from its run's C-D edge
// (the corner C at the lane's origin), so that the progress itself is
// subnormal. The game's quotient, rounded to 24 bits, and the native
// double each lie well within the bound's relative terms of the other, but
// the stored float then keeps only the subnormal's few bits: where one
// twin's value sits on a midpoint of that grid and the other's beside it,
// the two floats part by one unit of the smallest step, 2^-149, whatever
// the relative terms say. The bound holds them, and no more than that step
// past its relative terms.
TEST_F(NetworkCarsProgressTest, RouteProgressAtASubnormalFractionPartsByOneUnitAtMost) {
    put_quad(0, 2, {{{0.1f, 1.0f, -10.3f}, {10.7f, 1.0f, -9.1f}, {9.3f, 1.0f, 0.7f}, {0.0f, 1.0f, 0.0f}}});
    put_quad(0, 3, {{{10.7f, 1.0f, -9.1f}, {20.2f, 1.0f, -10.9f}, {19.6f, 1.0f, 0.4f}, {9.3f, 1.0f, 0.7f}}});
    struct Case {
        const char* name;
        std::uint32_t x, z;  // the car's words; y 1
    };
    const Case cases[] = {
        {"native below the translation", 0x00012FF3, 0x8000D437},
        {"native above the translation", 0x00076943, 0x80052C87},
        {"a few hundred units from zero", 0x00011661, 0x00000008},
    };
    constexpr double kStep = 0x1p-149;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float at[3] = {std::bit_cast<float>(c.x), 1.0f, std::bit_cast<float>(c.z)};
        put_vec(kCar + 20, at[0], at[1], at[2]);
        f.put32(kCar + 92, 0);
        f.put32(kCar + 96, 0);
        f.memory.put16(kCar + 100, 1);
        f.memory.put16(kCar + 608, 0);
        ASSERT_EQ(f.run(0x43E3B0, 0, {kInfo, kCar + 92, 0xFFFFFFFF}).eax, 1u);
        std::vector<std::uint8_t> info = f.read(kInfo, 100);
        f.registers.edi = kCar;
        const auto r = f.run(0x457480, 0, {});
        f.registers.edi = 0xD1D1D1D1;
        std::vector<std::uint8_t> car = f.read(kCar, 4336);
        const float native = static_cast<float>(driving::pc_route_progress_457480(
            driving::Bytes(car.data(), car.size()), driving::PcRoadInfoResult{true, info.data(), info.size()}));
        const float translated = static_cast<float>(r.st0);
        ASSERT_LT(std::fabs(native), 0x1p-126) << "the progress is subnormal";
        EXPECT_EQ(std::fabs(static_cast<double>(translated) - native), kStep) << translated << " " << native;
        const double bound = test_support::traffic_rulings::route_progress_bound(info.data(), at, 0);
        EXPECT_LE(std::fabs(static_cast<double>(translated) - native), bound);
        EXPECT_LT(bound, 2 * kStep) << "no looser than the one step";
    }
}

TEST_F(NetworkCarsProgressTest, LocalPlayersProgressGoesToTheOwnIndexRecord) {
    f.block(0x799D10, 0x10);
    f.block(0x7DD130, 0x10);
    f.block(0x7DE418, 0x300);
    f.put32(0x799D18, kCar);
    put_vec(kCar + 20, 5.0f, 1.0f, -5.0f);
    f.memory.put16(kCar + 100, 1);
    f.memory.put16(kCar + 608, 40);
    for (const std::uint8_t own : {0, 3}) {
        SCOPED_TRACE(int{own});
        f.put8(0x7DD138, own);
        // Every record patterned whole, so a write beside the progress shows.
        for (std::uint32_t b = 0; b < 6 * 108; ++b) f.put8(0x7DE41C + b, 0xCD);
        // The road query pushes the lane matrix into the slot above the
        // current one: a pattern there shows that copy each time.
        for (std::uint32_t b = 0; b < 64; ++b) f.put8(kNcSlots + 64 + b, 0xA5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x457770, 0, {});
        EXPECT_EQ(r.eax, 108u * own);
        EXPECT_EQ(r.fpu_top, 0u);
        // The own record's progress and the popped matrix slot, nothing
        // else: no other record, no word beside the progress.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .f32(0x7DE480 + 108 * own, 40.5f)
                                   .bytes(kNcSlots + 64, f.read(kLaneMatrix0, 64))));
    }
}

}  // namespace
}  // namespace velora::test
