// A LAN car's parameter column 0x5051D0 and construction 0x4A5830 as the
// router answers them from host records and as the network-car set reads
// one state from guest memory: the rows that agree, each ruled difference
// on its boundary with the outcome it keeps, and the ruling's predicate
// naming exactly the rows that differ.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_car_twins.h"
#include "support/twin_rulings_traffic.h"
#include "support/twin_rulings_traffic_cars.h"

namespace {

using namespace velora::test_support::car_twins;
namespace rulings = velora::test_support::traffic_car_rulings;

enum class Kept {
    same,            // both twins agree
    native_refuses,  // the native row refuses and writes nothing; the translation builds
};

struct Case {
    const char* what;
    std::function<void(State&)> lay;
    Kept kept;
};

// Whether a ruling names the translation's run of the state.
bool ruled(std::uint32_t x86, const State& s, const velora::platform::PcRaceMemory& m) {
    const std::uint32_t window = m.u32(kCar + kColumnWord);
    const std::uint32_t model = x86 == 0x5051D0 ? s.model : m.u8(kCar + 17);
    return (x86 == 0x4A5830 && (rulings::queue_fault_latched(s.fault) ||
                                rulings::queue_count_past_its_entries(s.queue[264], s.queue[265]))) ||
           rulings::column_past_the_table(m, kCar, model) ||
           (x86 == 0x4A5830 && (velora::test_support::traffic_rulings::gear_count_past_tables(m.u32(window + kGearRow)) ||
                                rulings::engine_speed_outside_int32(m.f32(window + kIdleRow))));
}

void check(std::uint32_t x86, const Case& c) {
    SCOPED_TRACE(c.what);
    State s;
    c.lay(s);
    Guest guest;
    Native native;
    const Outcome t = guest.run(x86, s);
    const Outcome n = native.run(x86, s);
    EXPECT_FALSE(t.refused) << t.why;
    EXPECT_EQ(ruled(x86, s, guest.f.memory), c.kept == Kept::native_refuses);
    if (c.kept == Kept::same) {
        EXPECT_FALSE(n.refused) << n.why;
        EXPECT_TRUE(same(n, t));
        return;
    }
    EXPECT_TRUE(n.refused);
    EXPECT_EQ(n.car, s.car);
    EXPECT_EQ(n.choice, std::vector<std::uint8_t>(60, 0xEE));
    EXPECT_EQ(n.next, s.queue[264]);
    EXPECT_NE(t.car, s.car);
}

// The model of the next entry (entry 1), for both rows.
void model(State& s, std::uint8_t m) {
    s.model = m;
    s.entry(1, m);
}

TEST(LanCarTwins, ParameterColumnByClassModeAndVariantAndItsRulings) {
    const Case cases[] = {
        {"a LAN race, class 0, model 5", [](State& s) { s.mode = 4, model(s, 5); }, Kept::same},
        {"a LAN race, class 1, model 14", [](State& s) { s.mode = 4, s.cls = 1, model(s, 14); }, Kept::same},
        {"outside a LAN race, the variant word set", [](State& s) { s.mode = 2, s.word = 7, model(s, 5); }, Kept::same},
        {"outside a LAN race, the variant byte 1 unread", [](State& s) { s.mode = 2, s.variant = 1, model(s, 20); },
         Kept::same},
        {"model 14, the last of the lower pair", [](State& s) { s.mode = 2, model(s, 14); }, Kept::same},
        {"model 15, the first of the upper pair", [](State& s) { s.mode = 2, model(s, 15); }, Kept::same},
        {"model 29, column 18 the last", [](State& s) { s.mode = 4, model(s, 29), s.columns[45 + 14] = 18; }, Kept::same},
        {"column 19, one past the table", [](State& s) { s.mode = 4, model(s, 29), s.columns[45 + 14] = 19; },
         Kept::native_refuses},
    };
    for (const Case& c : cases) check(0x5051D0, c);
}

TEST(LanCarTwins, ConstructionAndItsRulings) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Model 5 of class 0 in a LAN race with the car mode byte 0 takes table
    // 0, entry 5: column (7 * 5 + 3) mod 19 = 0.
    const Case cases[] = {
        {"a LAN race, model 5", [](State& s) { s.mode = 4, model(s, 5); }, Kept::same},
        {"outside a LAN race, class 1, model 20", [](State& s) { s.mode = 2, s.cls = 1, model(s, 20); }, Kept::same},
        {"the last entry of a full queue", [](State& s) { s.queue[264] = 15, s.queue[265] = 16, s.entry(15, 29); },
         Kept::same},
        {"a filled count of 17", [](State& s) { s.queue[265] = 17; }, Kept::native_refuses},
        {"a fault latched by an earlier append", [](State& s) { s.mode = 4, model(s, 5), s.fault = 0x49FA80; },
         Kept::native_refuses},
        {"six gears", [](State& s) { s.mode = 4, model(s, 5), s.set_gears(0, 6); }, Kept::same},
        {"seven gears", [](State& s) { s.mode = 4, model(s, 5), s.set_gears(0, 7); }, Kept::native_refuses},
        {"an idle speed of 200", [](State& s) { s.mode = 4, model(s, 5), s.set_idle(0, 200.0f); }, Kept::same},
        {"an idle speed past 2^31 revolutions", [](State& s) { s.mode = 4, model(s, 5), s.set_idle(0, 3.0e8f); },
         Kept::native_refuses},
        {"a NaN idle speed", [nan](State& s) { s.mode = 4, model(s, 5), s.set_idle(0, nan); }, Kept::native_refuses},
        // Its window's gear count is the word of column 1 in row 57: four,
        // else the game's loop reads past the table.
        {"column 20", [](State& s) { s.mode = 4, model(s, 5), s.columns[5] = 20, s.set_word((kGearRow + 80) / 4, 4); },
         Kept::native_refuses},
    };
    for (const Case& c : cases) check(0x4A5830, c);
}

// One representative row of each routine with its guest difference on both
// twins: the twins' compare holds them to each other on the car block; this
// holds each to what the call writes anywhere in guest memory. The column
// writes the car's window word alone (model 5 of class 0 in a LAN race:
// column (7 * 5 + 3) mod 19 = 0); the construction fills the car block,
// which the compare covers, and outside it only the parameter choice and
// the queue's next request.
TEST(LanCarTwins, ARepresentativeRowOfEachRoutineStatesItsGuestDifference) {
    using velora::test_support::GuestDiff;
    using velora::test_support::GuestRanges;
    using velora::test_support::GuestWrites;
    // Every writable guest byte outside the car block.
    const auto outside_car = [](const velora::platform::PcRaceMemory& m) {
        GuestRanges r;
        for (const auto& [at, n] : GuestRanges::writable(m).ranges) {
            const std::uint64_t end = std::uint64_t{at} + n, car_end = std::uint64_t{kCar} + kCarBytes;
            if (car_end <= at || kCar >= end) {
                r.ranges.push_back({at, n});
                continue;
            }
            if (kCar > at) r.ranges.push_back({at, kCar - at});
            if (car_end < end) r.ranges.push_back({static_cast<std::uint32_t>(car_end), static_cast<std::uint32_t>(end - car_end)});
        }
        return GuestDiff(m, std::move(r));
    };
    for (const std::uint32_t x86 : {0x5051D0u, 0x4A5830u}) {
        SCOPED_TRACE(testing::Message() << std::hex << x86);
        State s;
        s.mode = 4;
        model(s, 5);
        Native native;
        native.lay(s);
        const GuestDiff native_whole = GuestDiff::writable(native.rig.memory());
        const GuestDiff native_outside = outside_car(native.rig.memory());
        native.rig.call(x86, {kCar, s.model});
        Guest guest;
        guest.lay(s);
        const GuestDiff guest_whole = GuestDiff::writable(guest.f.memory);
        const GuestDiff guest_outside = outside_car(guest.f.memory);
        if (x86 == 0x5051D0) {
            guest.f.run(x86, 0, {kCar, s.model});
            const GuestWrites column = GuestWrites().u32(kCar + kColumnWord, kParams);
            EXPECT_TRUE(native_whole.wrote(column));
            EXPECT_TRUE(guest_whole.wrote(column));
        } else {
            guest.f.registers.esi = kCar;
            guest.f.run(x86, 0, {}, 0);
            // The native row keeps the parameter choice and the queue's next
            // request on the host; the translation writes them in guest
            // memory, as the native row holds them.
            EXPECT_TRUE(native_outside.wrote(GuestWrites()));
            const auto& held = native.rig.context.car_events.parameter_choice;
            const std::vector<std::uint8_t> choice(held.begin(), held.begin() + 60);
            const std::uint32_t next = velora::platform::native_vehicle_creation_queue(native.rig.context).next_request;
            EXPECT_EQ(next, s.queue[264] + 1u);
            EXPECT_TRUE(guest_outside.wrote(GuestWrites().bytes(kChoice, choice).u8(kNext, static_cast<std::uint8_t>(next))));
        }
    }
}

// A LAN race of the fixed car list (the settings' car mode byte at 1, as
// the host's settings message leaves it): a peer's car, built by the
// router's rows, and the player's, built by the initialisers over the same
// selection, take the second table of the pair on both twins, as with any
// other byte they take the first.
TEST(LanCarTwins, TheLanSettingsCarModeByteChoosesTheTableOnBothTwins) {
    const struct {
        std::uint8_t byte;
        std::uint32_t group, column;
    } rows[] = {{1, 1, 10}, {0, 0, 0}, {2, 0, 0}};
    for (const auto& r : rows) {
        for (const std::uint32_t x86 : {0x5051D0u, 0x4A5830u}) {
            SCOPED_TRACE(testing::Message() << "byte " << int{r.byte} << " row " << x86);
            State s;
            s.mode = 4;
            model(s, 5);
            s.variant = r.byte;
            s.word = 7;  // the car selection's word, which a LAN race does not read
            Guest guest;
            Native native;
            const Outcome t = guest.run(x86, s);
            const Outcome n = native.run(x86, s);
            EXPECT_FALSE(n.refused) << n.why;
            EXPECT_TRUE(same(n, t));
            // Model 5's entry of table 0 or 1: column (7 * (15 * table + 5) + 3) mod 19.
            EXPECT_EQ(velora::driving::Bytes::load32(n.car.data() + kColumnWord), kParams + 4 * r.column);
            // The player's car: the selection the initialisers build it with.
            velora::platform::VehicleParameterChoice player;
            ASSERT_TRUE(velora::platform::vehicle_parameter_choice_5051d0(
                native.pack, 5, velora::platform::native_vehicle_parameter_selection(native.rig.context), player));
            EXPECT_EQ(player.group, r.group);
            EXPECT_EQ(player.window, kParams + 4 * r.column);
        }
    }
}

}  // namespace
