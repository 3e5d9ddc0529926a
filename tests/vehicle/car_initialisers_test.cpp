// The three car initialisers, the preview car's control, the start grid,
// the vector writer they place cars with and the camera tables of the
// image.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
#include "frontend/frontend_text.h"
#include "install/exe_image.h"
#include "tests/support/course_builder.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/vehicle/driving_pack.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/thrown.h"
#include "race/player_car_input.h"
#include "vehicle/car_initialisers.h"
#include "vehicle/display_matrix.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/x87_vector.h"

namespace velora::test_vehicle {
namespace {

using namespace platform;
using driving::Bytes;
using driving::CourseProbe;

// The length comes from the array's type, so it cannot disagree with the storage. The parameter is
// a non-const reference, so a temporary array, whose view would dangle at once, does not bind.
template <std::size_t N>
Bytes view(std::array<std::uint8_t, N>& a) {
    return Bytes(a.data(), a.size());
}

// Everything an initialiser reaches: the image's per-model tables, a queue
// with one request for model 5, the driving data, the test course and an
// environment with no lists.
struct Rig {
    // These sizes are part of the test: the parameter block of 9808 bytes is the shortest the
    // preview accepts, and 9807 is refused further down.
    std::vector<std::uint8_t> car_bytes = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> physical = std::vector<std::uint8_t>(2304, 0);
    std::vector<std::uint8_t> parameters = std::vector<std::uint8_t>(9808, 0);
    std::array<std::uint8_t, 60> history{};
    VehicleCreationQueue queue;
    DrivingDataPack pack = default_pack();
    test_support::CourseWorldFixture course;
    driving::CourseWorldTables tables;
    driving::EasyLctPredictionState prediction;
    // Held by pointer because it can only be built in the constructor body, after the lane has
    // been admitted and the tables taken.
    std::unique_ptr<driving::CourseWorldQuery> query;
    std::array<std::uint8_t, 480> sun{}, old_sun{};
    std::array<std::uint8_t, 84> fog{}, old_fog{};
    std::array<std::uint8_t, 64> matrix{};
    std::array<std::uint8_t, 256> arena{};
    // The 256 bytes of the arena hold four 64-byte matrices, which matches the 4 given last.
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    std::array<std::uint8_t, 112> vehicle{};
    std::array<std::uint8_t, 272> camera{};
    std::array<std::uint8_t, 24> flags{}, nearest{};
    std::array<std::uint8_t, 960> lights{};
    driving::PcEnvironmentBlendContext blend;
    driving::PcEnvironmentFrame environment;
    std::array<std::uint8_t, 16> rank_table{};
    driving::PcRankProviderServices ranks;

    Rig() {
        std::string error;
        // The installed image is shared by the whole process, so only a rig that finds none loaded
        // installs it. The collision record has to be patched before the constructor tables are
        // built from the image. Records are 60 bytes, so model 5's begins 300 bytes after the
        // first.
        if (!exe_image_loaded()) {
            EXPECT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
            // Model 5's collision record: one body (the patterned record
            // counts more bodies than its 60 bytes hold).
            exe_image_bytes(0x5E8A88 + 60 * 5, 1)[0] = 1;
            build_vehicle_constructor_tables();
        }
        // One request is all a rig gets, so tests that build several cars make a new rig for each.
        vehicle_creation_append_49fa80(queue, 8, 0, 5, 3, 0x4081);
        course.admit(0, test_support::flat_and_sloped_lane());
        tables = course.tables();
        query = std::make_unique<driving::CourseWorldQuery>(driving::CourseWorldQuery{tables, course.stack, prediction});
        // Sets the floats at bytes 0, 20, 40 and 60, the diagonal; the rest is zero already, which
        // makes the course matrix an identity.
        for (int i = 0; i < 4; ++i) view(matrix).putf(20 * static_cast<std::size_t>(i), 1.0f);
        // The blend and the environment view arrays of this same rig, so the rig must not be moved
        // once it is built.
        blend.sun = view(sun);
        blend.old_sun = view(old_sun);
        blend.fog = view(fog);
        blend.old_fog = view(old_fog);
        blend.course_matrix = view(matrix);
        blend.stack = &stack;
        environment.vehicle = view(vehicle);
        environment.camera = view(camera);
        environment.force_flags = view(flags);
        environment.nearest = view(nearest);
        environment.light_block = view(lights);
        // Maps every index to itself, so by default the rank equals the value looked up. A test
        // picks a car's rank by overwriting the one entry its car will read.
        for (std::size_t i = 0; i < rank_table.size(); ++i) rank_table[i] = static_cast<std::uint8_t>(i);
        ranks.mode = 1;
        ranks.table = view(rank_table);
    }
    Bytes car() { return Bytes(car_bytes.data(), car_bytes.size()); }
    // Fills a fresh record each time, with pointers into the rig. A test can then clear or shorten
    // one field without affecting another record, but the record must not outlive the rig.
    VehiclePreviewInit preview(std::uint8_t players) {
        VehiclePreviewInit init;
        init.queue = &queue;
        init.pack = &pack;
        init.selection = {0, players, 0, 0, 1};
        init.history = view(history);
        init.parameters = Bytes(parameters.data(), parameters.size());
        init.environment = &environment;
        init.tables = &tables.lanes[0];
        init.blend = &blend;
        init.physical = Bytes(physical.data(), physical.size());
        init.query = query.get();
        init.manual = 1;
        init.ranks = &ranks;
        // A value with two different bytes that is easy to find again: the tests look for it in
        // each heading word of the car.
        init.start_heading = 0x1234;
        return init;
    }
    // Takes the variant as well as the player count, since variant 4 is placed by the grid
    // callback. The grid and the two hooks are not set here; the tests that need them add them.
    GamePlCarInit player(std::uint8_t players, std::uint32_t variant = 0) {
        GamePlCarInit init;
        init.queue = &queue;
        init.pack = &pack;
        init.selection = {0, players, variant, 0, 1};
        init.history = view(history);
        init.parameters = Bytes(parameters.data(), parameters.size());
        init.physical = Bytes(physical.data(), physical.size());
        init.query = query.get();
        init.ranks = &ranks;
        return init;
    }
};

// Reads three floats in a row, so for the position at 20 the z value is at 28.
CourseProbe at(Bytes car, std::size_t offset) { return {car.f32(offset), car.f32(offset + 4), car.f32(offset + 8)}; }
// Compares exactly, with no tolerance: the expected positions are to be reproduced to the last
// bit, apart from the sign of a zero.
bool same(CourseProbe a, CourseProbe b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(CarInitialisers, StartGrid) {
    const struct {
        // With no player or one, the rank plays no part: even 200 gives (0, 0, -16) and raises
        // nothing. From two players on, the rank selects the place.
        std::uint8_t players, rank;
        CourseProbe want;
    } cases[] = {{1, 11, {0, 0, -16}}, {0, 200, {0, 0, -16}}, {2, 0, {2, 0, -20}}, {2, 11, {4, 0, 2.75f}},
                 {4, 5, {4, 0, -18.25f}}};
    for (const auto& c : cases)
        EXPECT_TRUE(same(vehicle_preview_start_position(c.players, c.rank), c.want)) << int(c.rank);
    // Rank 11 is the last one accepted, so 12 is the first value past the end.
    EXPECT_EQ(test_support::thrown<std::out_of_range>([] { vehicle_preview_start_position(2, 12); }),
              "start rank outside 5C24D0");
}

TEST(CarInitialisers, VectorWriterAtTheEndOfItsView) {
    std::array<std::uint8_t, 40> bytes{};
    const Bytes v = view(bytes);
    // The last offset that fits: 28, with the three floats at 28, 32 and 36 filling the view
    // exactly. Starting at 29 would need 41 bytes.
    driving::write_vec(v, 40 - 12, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ(v.f32(36), 3.0f);
    EXPECT_THROW(driving::write_vec(v, 40 - 11, {1.0f, 2.0f, 3.0f}), std::out_of_range);
    // An offset that would turn negative in a signed 32-bit type has to be refused as well.
    EXPECT_THROW(driving::write_vec(v, 1u << 31, {1.0f, 2.0f, 3.0f}), std::out_of_range);
}

TEST(CarInitialisers, PreviewCarAtTheOrigin) {
    Rig rig;
    // Filled with a non-zero pattern, so that each zero expected below must have been written by
    // the initialiser and is not left over from an empty block.
    std::memset(rig.car_bytes.data(), 0xEE, rig.car_bytes.size());
    VehiclePreviewInit init = rig.preview(1);
    VehicleParameterChoice choice;
    ASSERT_TRUE(vehicle_preview_init_4a7270(rig.car(), init, &choice));
    const Bytes car = rig.car();
    EXPECT_EQ(choice.column, test_support::kWellFormedCarColumn);
    EXPECT_EQ(Bytes(rig.parameters.data(), rig.parameters.size()).u32(76 * 56), 5u) << "the column was copied";
    // With one player the preview stands at the origin, not at the (0, 0, -16) that the start
    // position routine gives for that count. The position at 20 and its copy at 3368 have to
    // agree.
    EXPECT_TRUE(same(at(car, 20), {0, 0, 0}));
    EXPECT_TRUE(same(at(car, 3368), {0, 0, 0}));
    // The start heading goes to three words, while the words on either side of the one at 46 stay
    // zero.
    for (std::size_t o : {46u, 382u, 352u}) EXPECT_EQ(car.u16(o), 0x1234u) << o;
    for (std::size_t o : {44u, 48u, 354u}) EXPECT_EQ(car.u16(o), 0u) << o;
    EXPECT_EQ(driving::get_u8(car, 19), 1);
    // The mask compares bits 0, 1, 5 and 7: bit 1 must be clear and the others set. Bit 6 is left
    // out because it is read separately below.
    EXPECT_EQ(driving::get_u8(car, 4) & 0xA3u, 0xA1u);
    EXPECT_EQ(car.u32(92), 1u);
    EXPECT_EQ(driving::get_u8(car, 102), 3);
    EXPECT_EQ(car.f32(768), 10000.0f);
    EXPECT_EQ(driving::get_u8(car, 809), 255);
    EXPECT_EQ(driving::get_u8(car, 2922), 0x80);
    // The test does not fix bit 6 itself, only what must agree with it: byte 2923 is 62 when it is
    // set and 63 when it is clear, and bit 5 of byte 3165 has the same state.
    const bool bit6 = (driving::get_u8(car, 4) & 0x40u) != 0;
    EXPECT_EQ(driving::get_u8(car, 2923), bit6 ? 62 : 63);
    EXPECT_EQ((driving::get_u8(car, 3165) & 0x20u) != 0, bit6);
    EXPECT_EQ(car.u32(104), 14u);
    EXPECT_EQ(car.u32(376), 0u);
}

// The rank comes through the gateway from car byte 16 for the preview and
// byte 4180 for the player car; 12 and above are off the grid.
TEST(CarInitialisers, RanksOfTheGrid) {
    {
        Rig rig;
        rig.rank_table[0] = 12;  // the constructor leaves car byte 16 at 0
        VehiclePreviewInit init = rig.preview(2);
        EXPECT_EQ(test_support::thrown<std::out_of_range>(
                      [&] { vehicle_preview_init_4a7270(rig.car(), init, nullptr); }),
                  "start rank outside 5C24D0");
    }
    const struct {
        std::uint8_t rank;
        CourseProbe want;
        const char* error;
    } cases[] = {{11, {4.0f, 0.0f, 2.75f}, nullptr}, {12, {}, "start rank outside 5C24D0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rank));
        Rig rig;
        rig.car().put32(4180, 9);  // the player's race position, kept across construction
        // The car's 9 is an index into the table, not the rank itself, so this entry decides the
        // outcome: 11 gives the last place of the grid and 12 is refused.
        rig.rank_table[9] = c.rank;
        GamePlCarInit init = rig.player(2);
        if (c.error != nullptr) {
            EXPECT_EQ(test_support::thrown<std::out_of_range>([&] { game_pl_car_init_4a6ed0(rig.car(), init, nullptr); }),
                      c.error);
            continue;
        }
        // Records the order of the calls in decimal digits: the first hook makes 0 into 1 and the
        // second makes that 12. The reverse order would give 21, and a repeated call would add a
        // digit.
        int hooks = 0;
        init.first_hook = [&](Bytes) { hooks = hooks * 10 + 1; };
        init.second_hook = [&](Bytes) { hooks = hooks * 10 + 2; };
        ASSERT_TRUE(game_pl_car_init_4a6ed0(rig.car(), init, nullptr));
        EXPECT_TRUE(same(at(rig.car(), 20), c.want));
        EXPECT_TRUE(same(at(rig.car(), 3368), c.want));
        EXPECT_EQ(rig.car().u32(4180), 9u);
        EXPECT_EQ(rig.car().u32(4184), 0u);
        EXPECT_EQ(init.results, (std::array<std::uint32_t, 2>{0, 1}));
        EXPECT_EQ(hooks, 12);
    }
}

TEST(CarInitialisers, PlayerCarStartRefusals) {
    const struct {
        const char* what;
        std::uint8_t players;
        std::uint32_t variant;
        bool grid_places, has_ranks;
        const char* error;
        // Last and with a default, so that only the row without a grid has to state it. In that
        // row grid_places has no effect, as the callback is removed.
        bool has_grid = true;
    } cases[] = {
        {"variant 4 grid refuses", 2, 4, false, true, "4A6ED0 variant-4 grid 4963B0/456E00/43F730 unavailable"},
        {"variant 4 without a grid", 2, 4, true, true, "4A6ED0 variant-4 grid 4963B0/456E00/43F730 unavailable", false},
        {"no rank provider with two players", 2, 0, true, false, "4A6ED0 rank provider 45A2B0 unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        GamePlCarInit init = rig.player(c.players, c.variant);
        // A grid that answers false and one that is not there at all end in the same error.
        init.grid = [&](Bytes, Bytes) { return c.grid_places; };
        if (!c.has_grid) init.grid = nullptr;
        if (!c.has_ranks) init.ranks = nullptr;
        EXPECT_EQ(test_support::thrown<std::logic_error>([&] { game_pl_car_init_4a6ed0(rig.car(), init, nullptr); }),
                  c.error);
    }
    // The grid places the car itself in variant 4.
    Rig rig;
    GamePlCarInit init = rig.player(2, 4);
    // The grid writes only the z value of the position, at 20 + 8. Finding -42 at 3368 + 8 as well
    // shows that the copy is taken after the grid has run.
    init.grid = [](Bytes car, Bytes) {
        car.putf(28, -42.0f);
        return true;
    };
    ASSERT_TRUE(game_pl_car_init_4a6ed0(rig.car(), init, nullptr));
    EXPECT_EQ(rig.car().f32(3368 + 8), -42.0f);
}

TEST(CarInitialisers, ArcadeCarPositions) {
    const struct {
        const char* what;
        // In these rows the car leaves the origin only in mode 3 with kind 2 or 4. The flag then
        // chooses between (2, 0, -8) and (0, 0, -16); kinds 1 and 5 stay at the origin even with
        // the flag set.
        std::uint32_t mode, kind;
        std::uint8_t flag;
        CourseProbe want;
    } cases[] = {
        {"result with the flag", 3, 4, 1, {2.0f, 0.0f, -8.0f}},
        {"result without the flag keeps z", 3, 2, 0, {0.0f, 0.0f, -16.0f}},
        {"result kind 5", 3, 5, 1, {0.0f, 0.0f, 0.0f}},
        {"result kind 2 with the flag", 3, 2, 1, {2.0f, 0.0f, -8.0f}},
        {"result kind 1", 3, 1, 1, {0.0f, 0.0f, 0.0f}},
        {"another mode", 2, 4, 1, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        VehiclePreviewInit init = rig.preview(1);
        VehicleArcadeInit arcade;
        // Both callbacks append to one string, which checks that each ran once and that the hook
        // came before the reset of the other cars.
        std::string order;
        arcade.before_saved_state = [&](Bytes) { order += "hook "; };
        arcade.reset_other_cars = [&](Bytes) { order += "reset"; };
        arcade.arcade_mode = c.mode;
        arcade.result_kind = c.kind;
        arcade.result_flag = c.flag;
        ASSERT_TRUE(vehicle_arcade_init_4a7080(rig.car(), init, arcade));
        EXPECT_EQ(order, "hook reset");
        EXPECT_TRUE(same(at(rig.car(), 20), c.want));
        EXPECT_TRUE(same(at(rig.car(), 3368), c.want));
        // The same 16 bits as 0x84F4, so the preview's start heading of 0x1234 does not survive in
        // this initialiser.
        EXPECT_EQ(rig.car().i16(46), -31500);
        EXPECT_EQ(rig.car().i16(352), -31500);
        // This mask adds bit 6 to those the preview test compares, and here the bit must be clear.
        EXPECT_EQ(driving::get_u8(rig.car(), 4) & 0xE3u, 0xA1u);
    }
    Rig rig;
    VehiclePreviewInit init = rig.preview(1);
    // The record has no reset callback, and this one is required: its absence raises an error and
    // is not passed over.
    EXPECT_EQ(test_support::thrown<std::logic_error>(
                  [&] { vehicle_arcade_init_4a7080(rig.car(), init, VehicleArcadeInit{}); }),
              "4A7080 other-car reset 46F350 unavailable");
    Rig two;
    // Two players, because the rank provider is needed to place a car only when there is more than
    // one. The reset callback is supplied so that its own check does not raise first.
    VehiclePreviewInit ranked = two.preview(2);
    ranked.ranks = nullptr;
    VehicleArcadeInit arcade;
    arcade.reset_other_cars = [](Bytes) {};
    EXPECT_EQ(test_support::thrown<std::logic_error>([&] { vehicle_arcade_init_4a7080(two.car(), ranked, arcade); }),
              "4A7080 rank provider 45A2B0 unavailable");
}

// A refused construction returns false with the reason in the queue; short
// views and missing records raise before anything is written.
TEST(CarInitialisers, RefusalsAndNullRecords) {
    {
        Rig rig;
        // Moves the read position to the end of the queue, the state in which every request has
        // been taken.
        rig.queue.next_request = rig.queue.request_count;  // nothing queued
        VehiclePreviewInit init = rig.preview(1);
        EXPECT_FALSE(vehicle_preview_init_4a7270(rig.car(), init, nullptr));
        EXPECT_EQ(rig.queue.fault, 0x4A5830u);
        GamePlCarInit player = rig.player(1);
        EXPECT_FALSE(game_pl_car_init_4a6ed0(rig.car(), player, nullptr));
        EXPECT_EQ(rig.queue.fault, 0x4A5830u);
    }
    {
        Rig rig;
        VehiclePreviewInit init = rig.preview(1);
        // One byte below the 9808 that the parameter block needs, over storage that is really
        // there.
        init.parameters = Bytes(rig.parameters.data(), 9807);
        EXPECT_EQ(test_support::thrown<std::out_of_range>([&] { vehicle_preview_init_4a7270(rig.car(), init, nullptr); }),
                  "4A7270 parameter view");
    }
    const struct {
        const char* what;
        // Takes both records so that one signature serves every row; the player field says which
        // initialiser is then called with the spoiled one.
        void (*spoil)(VehiclePreviewInit&, GamePlCarInit&);
        bool player;
        const char* error;
    } cases[] = {
        {"preview queue", [](VehiclePreviewInit& p, GamePlCarInit&) { p.queue = nullptr; }, false,
         "VehiclePreviewInit.queue is null"},
        {"preview pack", [](VehiclePreviewInit& p, GamePlCarInit&) { p.pack = nullptr; }, false,
         "VehiclePreviewInit.pack is null"},
        {"preview query", [](VehiclePreviewInit& p, GamePlCarInit&) { p.query = nullptr; }, false,
         "VehiclePreviewInit.query is null"},
        {"player queue", [](VehiclePreviewInit&, GamePlCarInit& g) { g.queue = nullptr; }, true,
         "GamePlCarInit.queue is null"},
        {"player pack", [](VehiclePreviewInit&, GamePlCarInit& g) { g.pack = nullptr; }, true,
         "GamePlCarInit.pack is null"},
        {"player query", [](VehiclePreviewInit&, GamePlCarInit& g) { g.query = nullptr; }, true,
         "GamePlCarInit.query is null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // A non-zero pattern in every block, so that clearing a field before the refusal would
        // also show up as a change.
        std::memset(rig.car_bytes.data(), 0x5A, rig.car_bytes.size());
        std::memset(rig.physical.data(), 0x5A, rig.physical.size());
        std::memset(rig.parameters.data(), 0x5A, rig.parameters.size());
        rig.history.fill(0x5A);
        // Copied after the fill and before the call. The three GuestDiff objects below likewise
        // have to be made before the initialiser runs, as they compare against the state they were
        // made from.
        const std::vector<std::uint8_t> before = rig.car_bytes;
        VehiclePreviewInit preview = rig.preview(1);
        GamePlCarInit player = rig.player(1);
        c.spoil(preview, player);
        // The car, its body, its parameters and its steering history.
        const test_support::GuestDiff physical(rig.physical, 0), parameters(rig.parameters, 0), history(rig.history, 0);
        const std::string text = test_support::thrown<std::invalid_argument>([&] {
            if (c.player)
                game_pl_car_init_4a6ed0(rig.car(), player, nullptr);
            else
                vehicle_preview_init_4a7270(rig.car(), preview, nullptr);
        });
        EXPECT_EQ(text, c.error);
        EXPECT_EQ(rig.car_bytes, before);
        // An empty list of writes: not one byte of the block may have changed.
        EXPECT_TRUE(physical.wrote({}));
        EXPECT_TRUE(parameters.wrote({}));
        EXPECT_TRUE(history.wrote({}));
        EXPECT_EQ(rig.queue.next_request, 0) << "nothing was taken from the queue";
    }
}

// A car that has been through the preview initialiser, with everything its per-frame control
// needs. The counter and the seed are members that the control reaches by pointer, so a test can
// read what a frame left in them. Like the inner rig, it must stay in place.
struct ControlRig {
    Rig rig;
    // Close enough to the top of 16 bits that the first frame wraps it: 0xFFC0 + 0x64 is 0x10024,
    // which is kept as 0x0024.
    std::uint16_t counter = 0xFFC0;
    std::uint32_t seed = 1;
    std::array<std::uint8_t, 32> blend_record{};
    VehiclePreviewControl control;
    ControlRig() {
        VehiclePreviewInit init = rig.preview(1);
        // The control works on a car that is already built, so this has to succeed first. An
        // ASSERT cannot be used in a constructor because it returns from the function.
        EXPECT_TRUE(vehicle_preview_init_4a7270(rig.car(), init, nullptr));
        control.position = {1.0f, 2.0f, 3.0f};
        control.heading_counter = &counter;
        control.seed = &seed;
        control.history = view(rig.history);
        control.stack = &rig.course.stack;
        control.blend_record = view(blend_record);
    }
};

// The bytes that differ between `before` and `after`, stated as written at
// their offsets.
test_support::GuestWrites changed_bytes(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
    // Compares the states, not the writes: a byte that was written again with its old value is not
    // listed. Both vectors must have the same length.
    test_support::GuestWrites w;
    for (std::uint32_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) w.u8(i, after[i]);
    return w;
}

// The control's frame over a copy of the car: its own writes (the position
// and its copy, the heading and the old heading), then the display matrix,
// the reverse check and the steering history as their routines write them
// (their rows check them). The car and the history as the frame leaves them.
struct PreviewFrame {
    std::vector<std::uint8_t> car, history;
};
PreviewFrame preview_frame(ControlRig& r, std::uint16_t counter, std::uint32_t random) {
    // Works on copies, so the rig's car and history are untouched and the real control can start
    // from the same state afterwards. The matrix stack is not copied; it is the rig's own.
    PreviewFrame f{r.rig.car_bytes, std::vector<std::uint8_t>(r.rig.history.begin(), r.rig.history.end())};
    const Bytes car(f.car.data(), f.car.size()), history(f.history.data(), f.history.size());
    for (const std::size_t at : {20u, 364u}) driving::write_vec(car, at, {1.0f, 2.0f, 3.0f});
    // Has to be read before the new heading overwrites it. In the first frame 0x1234 moves to 382
    // while 0xFFC0 takes its place at 46.
    const std::uint16_t old_heading = car.u16(46);
    driving::put_u16(car, 46, counter);
    driving::put_u16(car, 382, old_heading);
    driving::PcDispMatrixContext display{r.control.stack, r.control.blend_factor, r.control.display};
    driving::pc_calc_disp_matrix(car, display);
    driving::PcCheckReverseInputs reverse;
    // Takes words 16 to 19 of the record of model 5, the only model the rig builds; a rig for
    // another model would need another index here.
    for (std::size_t k = 0; k < 4; ++k) reverse.words[k] = vehicle_constructor_data().records[5][16 + k];
    reverse.random = random;
    reverse.reverse_word = r.control.reverse_word;
    driving::check_reverse_car_4a2910(car, reverse, *r.control.stack);
    driving::record_ghost_car_4a4710(car, history, {r.control.history_word, static_cast<std::int16_t>(r.control.history_half),
                                                     r.control.reverse_word});
    return f;
}

// One frame of the control, its whole change to the car and the history
// as the copy of the frame shows them.
void run_preview_frame(ControlRig& r, std::uint16_t counter, std::uint32_t random) {
    // The expected frame is computed first, since it starts from the car as it is now. After the
    // control has run, that state is gone.
    const PreviewFrame want = preview_frame(r, counter, random);
    const std::vector<std::uint8_t> car_before = r.rig.car_bytes;
    const std::vector<std::uint8_t> history_before(r.rig.history.begin(), r.rig.history.end());
    // Made just before the call, so that they hold the state the control starts from.
    const test_support::GuestDiff car(r.rig.car_bytes, 0), history(r.rig.history, 0);
    vehicle_preview_control_4a5b20(r.rig.car(), r.control);
    // Checks both ways: every expected byte has changed and no other one has.
    EXPECT_TRUE(car.wrote(changed_bytes(car_before, want.car))) << counter;
    EXPECT_TRUE(history.wrote(changed_bytes(history_before, want.history))) << counter;
}

TEST(CarInitialisers, PreviewControlEveryFrame) {
    ControlRig r;
    const Bytes car = r.rig.car();
    driving::put_u16(car, 382, 0xBEEF);  // another word than the heading the frame moves there
    run_preview_frame(r, 0xFFC0, 0);
    EXPECT_TRUE(same(at(car, 20), {1.0f, 2.0f, 3.0f}));
    EXPECT_TRUE(same(at(car, 364), {1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(car.u16(46), 0xFFC0u);
    EXPECT_EQ(car.u16(382), 0x1234u);
    EXPECT_EQ(r.counter, 0x0024u) << "the counter wraps in 16 bits";
    EXPECT_EQ(r.seed, 1u) << "no random draw at rest";

    // Above 100 units of speed the game's generator is drawn once.
    car.put32(500, 101);
    // Starts at the same value as the rig's seed and is advanced by one draw. Equal seeds after
    // the frame therefore mean exactly one draw, and the drawn value feeds the expected reverse
    // check.
    std::uint32_t expected = 1;
    const std::uint32_t drawn = frontend_crt_random_580f40(expected);
    // The heading is 0x0024, the value the counter was left with by the frame before.
    run_preview_frame(r, 0x0024, drawn);
    EXPECT_EQ(r.seed, expected);
    EXPECT_EQ(car.u16(382), 0xFFC0u);

    // The speed is still 101, so a draw is due and the missing seed is noticed.
    r.control.seed = nullptr;
    EXPECT_EQ(test_support::thrown<std::invalid_argument>([&] { vehicle_preview_control_4a5b20(car, r.control); }),
              "VehiclePreviewControl.seed is null");
    // Exactly 100 is not above the limit, so no draw is made and the null seed does not matter.
    car.put32(500, 100);
    EXPECT_NO_THROW(vehicle_preview_control_4a5b20(car, r.control)) << "the seed is needed only when drawn";
    r.control.heading_counter = nullptr;
    EXPECT_EQ(test_support::thrown<std::invalid_argument>([&] { vehicle_preview_control_4a5b20(car, r.control); }),
              "VehiclePreviewControl.heading_counter is null");
}

TEST(CarInitialisers, PreviewControlRefusals) {
    ControlRig r;
    const Bytes car = r.rig.car();
    // Byte 17 holds the car's model, which selects the record read for the reverse check; a value
    // of 30 is refused, not used as an index.
    driving::put_u8(car, 17, 30);
    EXPECT_EQ(test_support::thrown<std::out_of_range>([&] { vehicle_preview_control_4a5b20(car, r.control); }),
              "preview vehicle model");
    driving::put_u8(car, 17, 5);
    r.control.blend_mode = 2;
    // One byte short of the 32 in the rig's record, which is enough for blend mode 2 to refuse it.
    r.control.blend_record = Bytes(r.blend_record.data(), 31);
    EXPECT_THROW(vehicle_preview_control_4a5b20(car, r.control), std::out_of_range);
    r.control.full_blend = 1;  // a full blend reads no blend record
    EXPECT_NO_THROW(vehicle_preview_control_4a5b20(car, r.control));
    r.control.full_blend = 0;
    // One byte short of the 60 that the steering history takes. The full blend is switched off and
    // the mode set back to 0, so the blend settings are no longer those of the cases above.
    r.control.history = Bytes(r.rig.history.data(), 59);
    r.control.blend_mode = 0;
    EXPECT_THROW(vehicle_preview_control_4a5b20(car, r.control), std::out_of_range);
}

TEST(CarInitialisers, CameraTablesComeFromTheInstalledImage) {
    std::string error;
    // Installs the image itself, so the comparison does not depend on an earlier test having built
    // a rig.
    ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    // Each table is compared with the image bytes at the address in its name, over its whole
    // length.
    EXPECT_EQ(EmbeddedCameraTable5b4a30, exe_image_bytes(0x5B4A30, 1612));
    EXPECT_EQ(EmbeddedCameraTable5b5080, exe_image_bytes(0x5B5080, 21600));
    EXPECT_EQ(EmbeddedCameraTable5ba4e0, exe_image_bytes(0x5BA4E0, 1080));
}

}  // namespace
}  // namespace velora::test_vehicle
