// The creation queue, the column choice, the car-work clear, the gear
// thresholds, the constructor and its per-model tables.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bridge/translated_bridge.h"
#include "support/guest_ranges.h"
#include "install/exe_image.h"
#include "support/synthetic_image.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/vehicle/driving_pack.h"
#include "tests/vehicle/car_blocks.h"
#include "translated/bulk/bulk_set.h"
#include "vehicle/vehicle_construction.h"

namespace velora::test_vehicle {
namespace {

using namespace velora::platform;
using driving::Bytes;

// Stands in for the runtime context of the slot service. `opened` keeps the accepted (slot, kind)
// pairs in call order, so a test can match them with the queue's requests by index. The default
// `refuse_slot` is a number that none of these tests opens, so a log refuses nothing until a test
// sets it.
struct SlotLog {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> opened;
    std::uint32_t refuse_slot = 0xFFFFFFFF;
};

// The cast holds only because `services` below puts a SlotLog's address in the context field. A
// refused slot returns before the push, so `opened` lists accepted slots alone.
bool log_slot(NativeRuntimeContext* context, std::uint32_t slot, std::uint32_t kind) {
    SlotLog& log = *reinterpret_cast<SlotLog*>(context);
    if (slot == log.refuse_slot) return false;
    log.opened.emplace_back(slot, kind);
    return true;
}

// The returned services point at the caller's log, so the log has to outlive the creation call
// that uses them.
VehicleCreationServices services(SlotLog& log) {
    return {reinterpret_cast<NativeRuntimeContext*>(&log), log_slot};
}

// `at` is a byte offset into the request, not a word index. The tests read the slot at 0, the
// flags at 4 and the model at 8; the player and the colour are single bytes at 12 and 13 and are
// read directly.
std::uint32_t word(const VehicleCreationQueue& q, std::uint32_t i, std::size_t at) {
    return Bytes::load32(q.requests[i].data() + at);
}

// The queue holds sixteen requests. The next append returns false, leaves the count at 16 and
// records a fault whose value is the number in the failing routine's name. The fault is sticky: a
// reset is refused while it stands, and changes neither the count nor the fault.
TEST(VehicleCreationQueue, SeventeenthAppendFaults) {
    VehicleCreationQueue q;
    for (std::uint32_t i = 0; i < 16; ++i) ASSERT_TRUE(vehicle_creation_append_49fa80(q, 8, 0, i, 1, 0x4081));
    EXPECT_FALSE(vehicle_creation_append_49fa80(q, 8, 0, 16, 1, 0x4081));
    EXPECT_EQ(q.fault, 0x49FA80u);
    EXPECT_EQ(q.request_count, 16);
    EXPECT_FALSE(vehicle_creation_reset_49fa60(q));
    EXPECT_EQ(q.request_count, 16);
    EXPECT_EQ(q.fault, 0x49FA80u);
}

// The local player comes first and the others follow in ascending order: local 2 with four cars
// gives 2, 0, 1, 3. Nine cars still give four requests, two cars stop after the local player and
// one other, and no cars succeed with an empty queue.
TEST(VehicleCreationQueue, SeveralPlayers) {
    struct Case {
        std::uint32_t local;
        std::uint32_t cars;
        std::vector<std::uint32_t> players;
    };
    const Case cases[] = {{2, 4, {2, 0, 1, 3}}, {0, 4, {0, 1, 2, 3}}, {3, 9, {3, 0, 1, 2}}, {1, 2, {1, 0}}, {1, 0, {}}};
    std::vector<std::uint8_t> block(8192);
    // Entries are 108 bytes apart, with the model at byte 13 and the colour at byte 14. Player 3
    // gets colour 0, as player 0 does, so that the raising of 0 to 1 is seen both on a first
    // request and on a later one.
    for (std::uint32_t p = 0; p < 8; ++p) {
        block[108 * p + 13] = static_cast<std::uint8_t>(20 + p);
        block[108 * p + 14] = static_cast<std::uint8_t>(p == 3 ? 0 : p);
    }
    for (const Case& k : cases) {
        VehicleCreationQueue q;
        SlotLog log;
        ASSERT_TRUE(vehicle_creation_network_440380(q, k.cars, k.local, 4, block.data(), block.size(), services(log)));
        ASSERT_EQ(q.request_count, k.players.size());
        for (std::uint32_t i = 0; i < k.players.size(); ++i) {
            const std::uint32_t p = k.players[i];
            EXPECT_EQ(word(q, i, 0), 8 + i);
            // The first request, the local player's, differs from the rest in its flags (0x4081
            // against 0x40A3) and in the kind its slot is opened with (38 against 103). Both go by
            // position in the queue, not by player number.
            EXPECT_EQ(word(q, i, 4), i == 0 ? 0x4081u : 0x40A3u);
            EXPECT_EQ(word(q, i, 8), 20 + p);
            EXPECT_EQ(q.requests[i][12], p);
            EXPECT_EQ(q.requests[i][13], p == 3 || p == 0 ? 1 : p);
            EXPECT_EQ(log.opened[i].second, i == 0 ? 38u : 103u);
        }
    }
    // The size of 122 ends just before player 1's byte 14, while that player's byte 13 and both of
    // player 0's bytes lie inside. Player 1 is local and so is read first, and the missing colour
    // byte alone causes the refusal.
    VehicleCreationQueue q;
    SlotLog log;
    EXPECT_FALSE(vehicle_creation_network_440380(q, 2, 1, 0, block.data(), 108 * 1 + 14, services(log)));
    EXPECT_EQ(q.fault, 0x4579E0u);

    // Slots are handed out from 8 upwards, so refusing 10 stops the third car of four. The fault
    // is the slot opening's, not the block read's.
    VehicleCreationQueue r;
    SlotLog refusing;
    refusing.refuse_slot = 10;
    EXPECT_FALSE(vehicle_creation_network_440380(r, 4, 0, 0, block.data(), block.size(), services(refusing)));
    EXPECT_EQ(r.fault, 0x440110u);
    EXPECT_EQ(r.request_count, 2);  // the requests already appended stay
}

// Each network car's model is its LAN entry's set-up byte, which the bulk
// set's 0x4579E0 answers in AL (EAX's upper bits the entry's offset): the
// creation queue's model words are those bytes, sign-extended, the high
// ones too.
// The players' set-up block: none at all, or one ending at an entry's
// byte 14, refuses the creation at its set-up byte read.
TEST(VehicleCreationQueue, NetworkCreationWithoutThePlayersBlock) {
    std::vector<std::uint8_t> block(8192);
    // Size 14 includes an entry's byte 13 but not its byte 14; 15 is the least size that holds
    // both for player 0.
    for (const std::size_t size : {std::size_t{0}, std::size_t{14}, std::size_t{15}}) {
        for (const bool present : {true, false}) {
            // The null block is tried only with size 15, the one size that succeeds with bytes
            // behind it, so the refusal can come only from the missing pointer.
            if (!present && size != 15) continue;
            SCOPED_TRACE(size);
            VehicleCreationQueue q;
            SlotLog log;
            const bool ok = vehicle_creation_network_440380(q, 1, 0, 4, present ? block.data() : nullptr, size, services(log));
            const bool expected = present && size == 15;
            EXPECT_EQ(ok, expected) << present;
            EXPECT_EQ(q.fault, expected ? 0u : 0x4579E0u) << present;
            EXPECT_EQ(q.request_count, expected ? 1 : 0) << present;
        }
    }
}

// Checks the native queue against the translated routine: both are given the same block, and the
// model word of each request must equal the routine's AL, sign-extended.
TEST(VehicleCreationQueue, NetworkModelsAreTheEntriesSetUpBytes) {
    std::vector<std::uint8_t> block(8192);
    // The values sit on both sides of the sign bit: 0x7F stays 0x0000007F, while 0x80 becomes
    // 0xFFFFFF80 and 0xFF becomes 0xFFFFFFFF. A zero-extending copy would pass for the first two
    // and fail for the others.
    const std::uint8_t models[4] = {0x05, 0x7F, 0x80, 0xFF};
    for (std::uint32_t p = 0; p < 4; ++p) {
        block[108 * p + 13] = models[p];
        block[108 * p + 14] = static_cast<std::uint8_t>(p + 1);
    }
    PcRaceMemory memory;
    memory.map(0x7DE418, block.data(), block.size());
    TranslatedModule set;
    set.functions = bulk_functions;
    set.pops = bulk_pops_table();
    // The read is expected to make no calls of its own. One that did would throw here and fail the
    // test instead of going on with an invented answer.
    const PcCallService none = [](const PcRaceCall& c) -> std::uint32_t {
        throw std::runtime_error("the set-up byte read calls " + std::to_string(c.address));
    };
    for (const std::uint32_t local : {0u, 2u, 3u}) {
        SCOPED_TRACE(local);
        VehicleCreationQueue q;
        SlotLog log;
        ASSERT_TRUE(vehicle_creation_network_440380(q, 4, local, 4, block.data(), block.size(), services(log)));
        ASSERT_EQ(q.request_count, 4);
        for (std::uint32_t i = 0; i < 4; ++i) {
            // The request's own player byte picks the entry to compare, because the queue order
            // changes with the local player.
            const std::uint32_t j = q.requests[i][12];
            const std::uint32_t eax = translated_call(memory, none, set, 0x4579E0, 0, {j});
            // Only player 3 gives non-zero upper bits: 108 * 3 is 0x144, which leaves 0x100. The
            // offsets of players 0 to 2 (0, 108 and 216) fit in the low byte that the answer
            // replaces.
            EXPECT_EQ(eax & 0xFFFFFF00u, (108 * j) & 0xFFFFFF00u);
            EXPECT_EQ(word(q, i, 8), static_cast<std::uint32_t>(static_cast<std::int8_t>(eax & 0xFF))) << j;
        }
    }
}

// Colours are clamped to 1 to 8, with the word taken as signed: -3 gives 1 and 9 gives 8. The 200
// shows that the value is not cut to a signed byte first, since that would make it -56 and store
// 1.
TEST(VehicleCreationQueue, ColoursAndRefusals) {
    struct Case {
        int form;  // 0 preview, 1 one-player
        std::uint32_t colour;
        std::uint8_t stored;
    };
    const Case cases[] = {{0, 0, 1}, {0, static_cast<std::uint32_t>(-3), 1}, {0, 1, 1}, {0, 9, 8}, {0, 5, 5},
                          {1, 0, 1}, {1, 200, 8}, {1, 7, 7}};
    for (const Case& k : cases) {
        VehicleCreationQueue q;
        SlotLog log;
        const bool ok = k.form == 0 ? vehicle_creation_preview_4406f0(q, 0x1234, k.colour, 1, services(log))
                                    : vehicle_creation_offline_440380(q, 0x80, k.colour, 2, services(log));
        ASSERT_TRUE(ok);
        EXPECT_EQ(q.requests[0][13], k.stored) << k.form << " " << k.colour;
        EXPECT_EQ(word(q, 0, 4), k.form == 0 ? 0x40C1u : 0x4081u);
        // The two forms treat the model differently. The preview keeps the full word 0x1234, while
        // the one-player form sign-extends the low byte, so 0x80 becomes 0xFFFFFF80.
        EXPECT_EQ(word(q, 0, 8), k.form == 0 ? 0x1234u : 0xFFFFFF80u);
    }
    // Both calls pass empty services. The preview reports 0x440110, the same fault as a slot that
    // is refused, while the one-player call reports 0x455AD0 for its argument 8, where the cases
    // above pass 2.
    VehicleCreationQueue q;
    EXPECT_FALSE(vehicle_creation_offline_440380(q, 1, 1, 8, {}));
    EXPECT_EQ(q.fault, 0x455AD0u);
    VehicleCreationQueue r;
    EXPECT_FALSE(vehicle_creation_preview_4406f0(r, 1, 1, 0, {}));
    EXPECT_EQ(r.fault, 0x440110u);
}

// A model's index is its place in a run of fifteen: 14 stays 14, 15 becomes 0 and 29 becomes 14.
// The group depends on the run as well as on the selection, so models 14 and 15 with the same
// selection land in groups 0 and 3.
TEST(VehicleConstruction, ColumnChoice) {
    struct Case {
        std::uint32_t model;
        VehicleParameterSelection s;
        std::uint32_t group;
        std::uint32_t index;
    };
    const Case cases[] = {
        {14, {0, 1, 0, 0, 1}, 0, 14},
        {15, {0, 1, 0, 0, 1}, 3, 0},
        {29, {0, 1, 0, 0, 0}, 2, 14},
        {3, {0, 1, 0, 0, 0}, 1, 3},
        {3, {1, 1, 0, 0, 0}, 2, 3},
        {3, {0, 2, 4, 0, 0}, 0, 3},  // variant 4, choice 0: t = 1 whatever the word
        {3, {0, 2, 4, 1, 7}, 1, 3},
        {0x105, {0, 1, 0, 0, 1}, 0, 5},  // only the low byte counts
    };
    const DrivingDataPack pack = default_pack();
    for (const Case& k : cases) {
        VehicleParameterChoice out;
        ASSERT_TRUE(vehicle_parameter_choice_5051d0(pack, k.model, k.s, out)) << k.model;
        EXPECT_EQ(out.group, k.group) << k.model;
        EXPECT_EQ(out.index, k.index) << k.model;
        // The selectors lie in groups of fifteen, so group 3, index 0 reads selector 45. The value
        // found there is the column, and the window starts one 4-byte word further on for each
        // column.
        EXPECT_EQ(out.column, pack.selectors[15 * k.group + k.index]);
        EXPECT_EQ(out.window, 0x5E3140u + 4 * out.column);
    }
    // Model 30 is one past the last. The changed selector is the one for group 1, index 2, which
    // model 2 reaches with a default selection; 19 is the first value outside columns 0 to 18. The
    // last call repeats the short arena's request on the whole pack, so the lost byte is what
    // refused it.
    VehicleParameterChoice out;
    EXPECT_FALSE(vehicle_parameter_choice_5051d0(pack, 30, {}, out));
    DrivingDataPack bad = pack;
    bad.selectors[1 * 15 + 2] = 19;
    EXPECT_FALSE(vehicle_parameter_choice_5051d0(bad, 2, {}, out));
    DrivingDataPack short_arena = pack;
    short_arena.arena.pop_back();
    EXPECT_FALSE(vehicle_parameter_choice_5051d0(short_arena, 3, {}, out));
    ASSERT_TRUE(vehicle_parameter_choice_5051d0(pack, 3, {}, out));
}

TEST(VehicleConstruction, GearThresholds) {
    struct Case {
        std::uint32_t top;
        bool ok;
    };
    // Each shift table has seven entries, 0 to 6. With a top gear of 7, entry 7 of the upshift
    // table would fall at 3600 + 28 = 3628, the first entry of the downshift table, and the
    // routine refuses it before writing.
    const Case cases[] = {{1, true}, {4, true}, {7, false}};
    for (const Case& k : cases) {
        CarBlocks c;
        c.row(39, 0.602f);
        c.row(65, 1.0f);
        c.row(57, 1.0f);  // d = 0.602 / 60.2 = 0.01
        // Rows 59 to 64 take the gears' ratios 1 to 6, and rows 66 to 70 take the speeds 100 to
        // 500. Round values let each expected threshold be traced to its row and its gear.
        for (std::uint32_t g = 1; g <= 6; ++g) c.row(58 + g, static_cast<float>(g));
        for (std::uint32_t r = 66; r <= 70; ++r) c.row(r, static_cast<float>(100 * (r - 65)));
        c.row(75, 600.0f);
        c.pv().put32(driving::param_row(56), k.top);
        // Covers the 22 floats from 3600 up to 3688: three tables of seven and the single value at
        // 3684. The snapshots have to come after this fill, or the 55s themselves would count as
        // writes.
        for (std::size_t o = 3600; o < 3688; o += 4) c.cw().putf(o, 55.0f);
        const test_support::GuestDiff car(c.car, 0), parameters(c.params, 0);
        ASSERT_EQ(vehicle_gear_thresholds_487570(c.cw(), c.pv()), k.ok) << k.top;
        EXPECT_TRUE(parameters.wrote({}));
        if (!k.ok) {
            EXPECT_TRUE(car.wrote({}));
            continue;
        }
        // Every threshold the gears do not reach keeps the 55 it held.
        test_support::GuestWrites w;
        const auto up = [&](int i, float v) { w.f32(3600 + 4 * i, v); };
        const auto down = [&](int i, float v) { w.f32(3628 + 4 * i, v); };
        const auto braking = [&](int i, float v) { w.f32(3656 + 4 * i, v); };
        // Worked out with float operations instead of being written as 0.01f, which could round to
        // a neighbouring value and no longer match the stored thresholds.
        const float d = 0.602f / ((1.0f * 1.0f) * 60.2f);
        up(0, -9999.0f);
        up(5, 9999.0f);
        up(6, 9999.0f);
        for (const std::uint32_t table : {3628u, 3656u}) {  // downshift, downshift braking
            w.f32(table, -9999.0f);
            w.f32(table + 4, -9999.0f);
            w.f32(table + 24, 9999.0f);
        }
        // Uses gear 6's ratio whatever the top gear is: 0.01 * 600 / 6 = 1, expected for a top
        // gear of 1 as well as of 4.
        w.f32(3684, d * (600.0f / 6.0f));
        if (k.top == 4) {
            // Upshifts divide row 70 by the ratio of the gear being left, giving 5, 2.5 and about
            // 1.67. The downshifts below divide by the ratio of the gear being entered, so leaving
            // gear 3 uses ratio 2: 0.01 * 200 / 2 = 1, or 0.01 * 400 / 2 = 2 when braking.
            for (int i = 1; i <= 3; ++i) up(i, d * (500.0f / static_cast<float>(i)));
            down(2, d * (100.0f / 1.0f));
            braking(2, d * (100.0f / 1.0f));  // row 66 for both at second gear
            down(3, d * (200.0f / 2.0f));     // row 67
            down(4, d * (300.0f / 3.0f));     // row 68 at the top gear
            braking(3, d * (400.0f / 2.0f));
            braking(4, d * (400.0f / 3.0f));
        }
        EXPECT_TRUE(car.wrote(w)) << k.top;
    }
}

// The fields the car-work clear sets in both of its modes, over a car whose
// flags word was `flags`.
test_support::GuestWrites clear_fields(test_support::GuestWrites w, std::uint32_t flags) {
    return w.u32(3168, 410)
        .u32(3488, 410)
        .f32(768, 10000.0f)
        .u32(4, (flags & ~(1u << 24)) | (1u << 25))
        .u8(19, 0)
        .u8(809, 255)
        .f32(3516, 1.0f)
        .f32(3520, 1.0f)
        .f32(3524, 1.0f);
}

TEST(VehicleConstruction, PartialClearKeepsOtherFields) {
    CarBlocks c;
    std::memset(c.car.data(), 0xAB, c.car.size());
    const test_support::GuestDiff diff(c.car, 0);
    ASSERT_TRUE(vehicle_clear_4874f0(c.cw(), false));
    EXPECT_TRUE(diff.wrote(clear_fields({}, 0xABABABABu)));
    // A fresh snapshot is needed because the partial clear has already changed the car; against
    // the first one, its writes would show up as the refused call's.
    const test_support::GuestDiff refused(c.car, 0);
    EXPECT_FALSE(vehicle_clear_4874f0(Bytes(c.car.data(), 4335), true));
    EXPECT_TRUE(refused.wrote({}));
}

TEST(VehicleConstruction, FullClearZeroesTheWholeCarWorkFirst) {
    CarBlocks c;
    std::memset(c.car.data(), 0xAB, c.car.size());
    const test_support::GuestDiff diff(c.car, 0);
    ASSERT_TRUE(vehicle_clear_4874f0(c.cw(), true));
    test_support::GuestWrites zeroed;
    zeroed.bytes(0, std::vector<std::uint8_t>(c.car.size(), 0));
    // The flags passed are 0, not the 0xABABABAB fill, because the word is zeroed before its two
    // bits are changed. Doing it the other way round would lose bit 25.
    EXPECT_TRUE(diff.wrote(clear_fields(zeroed, 0)));
}

// What one construction needs and leaves behind. The history record starts as 0xCC bytes so that
// its zeroing can be seen.
struct Built {
    CarBlocks c;
    VehicleCreationQueue q;
    std::vector<std::uint8_t> history = std::vector<std::uint8_t>(60, 0xCC);
    VehicleParameterChoice choice;
    bool ok = false;
};

// Queues one request (slot 8, player 0, model 5, colour 3) and constructs from it. It runs on
// whatever the car and the history already hold, so a test fills those and takes its snapshots
// first.
void build(Built& b, const DrivingDataPack& pack) {
    vehicle_creation_append_49fa80(b.q, 8, 0, 5, 3, 0x4081);
    b.ok = vehicle_construct_4a5830(b.c.cw(), b.q, pack, {0, 1, 0, 0, 1}, Bytes(b.history.data(), 60), &b.choice);
}

// The constructor's writes over a car work and a history record that held
// other bytes: the cleared car, the request's words, the thresholds of the
// model's window and the start values.
TEST(VehicleConstruction, BuildsTheWellFormedCar) {
    Built b;
    std::memset(b.c.car.data(), 0xA5, b.c.car.size());
    const test_support::GuestDiff car(b.c.car, 0), history(b.history, 0);
    build(b, default_pack());
    ASSERT_TRUE(b.ok) << std::hex << b.q.fault;
    EXPECT_EQ(b.choice.column, test_support::kWellFormedCarColumn);
    EXPECT_EQ(b.q.next_request, 1);
    EXPECT_TRUE(history.wrote(test_support::GuestWrites().bytes(0, std::vector<std::uint8_t>(60, 0))));

    // The thresholds as their own routine writes them over the model's
    // window (its rows check them).
    std::vector<std::uint8_t> window(driving::kParameterBytes);
    ASSERT_TRUE(copy_driving_parameter_view(default_pack(), b.choice.group, b.choice.index, window.data(), window.size()));
    CarBlocks thresholds;
    ASSERT_TRUE(vehicle_gear_thresholds_487570(thresholds.cw(), Bytes(window.data(), window.size())));
    // Shows that the comparison car really received thresholds, before its bytes are used as the
    // expected ones.
    EXPECT_EQ(thresholds.cw().f32(3600), -9999.0f);

    // The order matters, as later entries replace earlier ones: the zeroed car, then the clear's
    // fields, then the constructor's. The flags word ends as the request's 0x4081, so the bit 25
    // set by the clear does not remain.
    test_support::GuestWrites w;
    w.bytes(0, std::vector<std::uint8_t>(b.c.car.size(), 0));
    w = clear_fields(w, 0);
    w.u32(0, 8).u32(4, 0x4081).u8(16, 0).u8(17, 5).u8(18, 3).u32(692, 0x5E3140u + 4 * b.choice.column);
    w.bytes(3600, std::vector<std::uint8_t>(thresholds.car.begin() + 3600, thresholds.car.begin() + 3688));
    w.u8(3505, 0).u16(3512, 0).u16(3514, 1800);
    w.u32(driving::car::gear, 1).f32(driving::car::engine_speed, 90.0f);
    for (const std::uint32_t at : {524u, 528u, 72u}) w.u32(at, 859);  // trunc(90 x 9.5492964)
    const std::array<std::uint32_t, 20>& model = vehicle_constructor_data().records[5];
    // Words 0 to 11 are four wheel positions of x, y and z, copied to 304 to 351. Words 12 to 14
    // go to 796 and on, and word 15 is stored at 780 as half its float value.
    for (std::uint32_t i = 0; i < 12; ++i) w.u32(304 + 4 * i, model[i]);
    w.u32(720, 0x7F7FFFFF).u32(752, 4).u32(756, 0x7FFFFFFF);
    w.f32(780, std::bit_cast<float>(model[15]) * 0.5f);
    for (std::uint32_t i = 0; i < 3; ++i) w.u32(796 + 4 * i, model[12 + i]);
    w.f32(88, 1.0f).f32(3740, 1.0f).f32(3596, 1.0f).u32(3736, 0x7F7FFFFF);
    w.u32(2792, 410).u32(3540, 410).u32(472, 1);
    EXPECT_TRUE(car.wrote(w));
}

TEST(VehicleConstruction, Failures) {
    {
        // Seven gears: refused after the copy, the car work untouched.
        DrivingDataPack pack = default_pack();
        // Row 56 holds the top gear and a row has 19 columns, so this is word 1070. The 6 has to
        // remain the column that model 5 selects; otherwise the build would read an unchanged gear
        // count and succeed.
        Bytes::store32(pack.arena.data() + 4 * (19 * 56 + 6), 7);
        Built b;
        const std::vector<std::uint8_t> before = b.c.car;
        build(b, pack);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.q.fault, 0x487570u);
        EXPECT_EQ(b.c.car, before);
        // A failed construction does not consume its request.
        EXPECT_EQ(b.q.next_request, 0);
    }
    {
        Built b;
        build(b, default_pack());
        ASSERT_TRUE(b.ok);
        // next_request == request_count
        EXPECT_FALSE(vehicle_construct_4a5830(b.c.cw(), b.q, default_pack(), {}, Bytes(b.history.data(), 60), nullptr));
        EXPECT_EQ(b.q.fault, 0x4A5830u);
    }
    {
        // A next_request that reads as negative names no entry.
        Built b;
        vehicle_creation_append_49fa80(b.q, 8, 0, 5, 3, 0x4081);
        b.q.next_request = 0x80;
        EXPECT_FALSE(vehicle_construct_4a5830(b.c.cw(), b.q, default_pack(), {}, Bytes(b.history.data(), 60), nullptr));
        EXPECT_EQ(b.q.fault, 0x4A5830u);
    }
    {
        Built b;
        // The append accepts model 30 without checking it. The refusal comes later, from the
        // column choice, and the queue carries that routine's fault.
        vehicle_creation_append_49fa80(b.q, 8, 0, 30, 3, 0x4081);
        EXPECT_FALSE(vehicle_construct_4a5830(b.c.cw(), b.q, default_pack(), {}, Bytes(b.history.data(), 60), nullptr));
        EXPECT_EQ(b.q.fault, 0x5051D0u);
    }
}

// Each entry's views: one byte short, or a size without bytes (a view's
// fields set by hand), is refused before any write; the exact size is
// enough.
TEST(VehicleConstruction, ShortOrEmptyViewsAreRefused) {
    // Changes only the stated size and keeps the pointer, so the bytes past the cut still exist
    // and a write beyond the view would show up in the car comparison.
    const auto cut = [](Bytes v, std::size_t n) { return Bytes(v.data, n); };
    const auto no_bytes = [](std::size_t n) {
        Bytes v;
        v.size = n;
        return v;
    };
    struct Case {
        const char* what;
        int entry;  // 0 clear, 1 gear thresholds, 2 reset timer, 3 construct
        int shape;  // 0 exact, 1 first view short, 2 first without bytes, 3 second short, 4 second without bytes
        bool ok;
    };
    const Case cases[] = {
        {"clear, exact", 0, 0, true},
        {"clear, car short", 0, 1, false},
        {"clear, car without bytes", 0, 2, false},
        {"thresholds, exact", 1, 0, true},
        {"thresholds, car short", 1, 1, false},
        {"thresholds, car without bytes", 1, 2, false},
        {"thresholds, parameters short", 1, 3, false},
        {"thresholds, parameters without bytes", 1, 4, false},
        {"reset timer, exact", 2, 0, true},
        {"reset timer, car short", 2, 1, false},
        {"reset timer, car without bytes", 2, 2, false},
        {"construct, exact", 3, 0, true},
        {"construct, car short", 3, 1, false},
        {"construct, car without bytes", 3, 2, false},
        {"construct, history short", 3, 3, false},
        {"construct, history without bytes", 3, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Built b;
        std::memset(b.c.car.data(), 0x5A, b.c.car.size());
        vehicle_creation_append_49fa80(b.q, 8, 0, 5, 3, 0x4081);
        // The reset timer needs only the first 3516 bytes of the car; the other entries are given
        // the whole block. Cutting one byte from these sizes is what makes the short cases.
        const std::size_t first = k.entry == 2 ? 3516 : b.c.car.size();
        const std::size_t second = k.entry == 1 ? b.c.params.size() : 60;
        Bytes car = cut(b.c.cw(), first), other = k.entry == 1 ? b.c.pv() : Bytes(b.history.data(), 60);
        if (k.shape == 1) car = cut(car, first - 1);
        if (k.shape == 2) car = no_bytes(first);
        if (k.shape == 3) other = cut(other, second - 1);
        if (k.shape == 4) other = no_bytes(second);
        const std::vector<std::uint8_t> car_before = b.c.car, history_before = b.history;
        bool ok = false;
        if (k.entry == 0) ok = vehicle_clear_4874f0(car, true);
        if (k.entry == 1) ok = vehicle_gear_thresholds_487570(car, other);
        if (k.entry == 2) ok = vehicle_reset_timer_455a90(car);
        if (k.entry == 3) ok = vehicle_construct_4a5830(car, b.q, default_pack(), {0, 1, 0, 0, 1}, other, nullptr);
        EXPECT_EQ(ok, k.ok);
        // One check serves both results: a success must change the car and a refusal must leave it
        // as it was. The 0x5A fill is there so that a successful write differs from the old bytes.
        EXPECT_EQ(b.c.car != car_before, k.ok);
        if (k.entry == 3) {
            EXPECT_EQ(b.q.fault, k.ok ? 0u : 0x4A5830u);
            EXPECT_EQ(b.q.next_request, k.ok ? 1 : 0);
            EXPECT_EQ(b.history != history_before, k.ok);
        }
    }
}

// The queue's position and count, the model's column and its idle speed:
// each refusal names the routine that failed and leaves the car unwritten.
TEST(VehicleConstruction, QueueColumnAndIdleRefusals) {
    // Byte offset of the idle speed: row 74 of the arena, 19 columns to a row and 4 bytes to a
    // value, in the column that model 5 selects.
    const std::size_t idle = 4 * (19 * 74 + test_support::kWellFormedCarColumn);
    struct Case {
        const char* what;
        std::uint8_t next, count;
        std::uint32_t model;
        bool bad_selector, short_arena;
        float idle;
        std::uint32_t fault;  // 0: built
    };
    // The last idle speed is finite but too large once converted: 3.0e8 * 9.5492964 is about
    // 2.86e9, above the signed 32-bit limit of about 2.15e9.
    const Case cases[] = {
        {"the last of sixteen", 15, 16, 5, false, false, 90.0f, 0},
        {"past the sixteenth", 16, 16, 5, false, false, 90.0f, 0x4A5830},
        {"a count over sixteen", 0, 17, 5, false, false, 90.0f, 0x4A5830},
        {"the model's selector outside the columns", 0, 1, 5, true, false, 90.0f, 0x5051D0},
        {"an arena of another size", 0, 1, 5, false, true, 90.0f, 0x5051D0},
        {"an infinite idle speed", 0, 1, 5, false, false, std::numeric_limits<float>::infinity(), 0x4A5830},
        {"an idle speed past 32 bits of revolutions", 0, 1, 5, false, false, 3.0e8f, 0x4A5830},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DrivingDataPack pack = default_pack();
        // Setting every selector to 19 spoils the choice whichever group the default selection
        // leads to.
        if (k.bad_selector)
            for (std::uint32_t& column : pack.selectors) column = 19;
        if (k.short_arena) pack.arena.pop_back();
        driving::Bytes::store32(pack.arena.data() + idle, std::bit_cast<std::uint32_t>(k.idle));
        Built b;
        // All sixteen requests are queued first, and the position and count are then set by hand.
        // A count of 17 cannot come from appending, since the seventeenth append is refused.
        for (std::uint8_t i = 0; i < 16; ++i) vehicle_creation_append_49fa80(b.q, 8 + i, 0, k.model, 3, 0x4081);
        b.q.next_request = k.next;
        b.q.request_count = k.count;
        const std::vector<std::uint8_t> before = b.c.car;
        const bool ok = vehicle_construct_4a5830(b.c.cw(), b.q, pack, {}, Bytes(b.history.data(), 60), nullptr);
        EXPECT_EQ(ok, k.fault == 0);
        EXPECT_EQ(b.q.fault, k.fault);
        if (k.fault != 0) {
            EXPECT_EQ(b.c.car, before);
            EXPECT_EQ(b.q.next_request, k.next);
        } else {
            // The slot shows which request was used: position 15 must give slot 23.
            EXPECT_EQ(b.c.cw().u32(0), 8u + k.next);
            EXPECT_EQ(b.c.cw().f32(driving::car::engine_speed), k.idle);
        }
    }
}

TEST(VehicleConstruction, TablesFromTheDefaultImage) {
    test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    const VehicleConstructorData& data = vehicle_constructor_data();
    float x;
    // The records hold raw 32-bit words, so a float is read by copying its bits; converting the
    // integer would give another number. Three words make a wheel, so word 3 begins wheel 1.
    std::memcpy(&x, &data.records[29][3], 4);
    EXPECT_EQ(x, 0.8f);  // wheel 1's x
    float half;
    std::memcpy(&half, &data.records[2][15], 4);
    EXPECT_EQ(half, 4.0f);
    EXPECT_EQ(vehicle_collision_data().records[1][2], static_cast<std::uint8_t>(7 + 6));

    Built b;
    build(b, default_pack());
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.c.cw().f32(780), 3.5f);  // half of model 5's word 15 (7)
    EXPECT_EQ(b.c.cw().f32(304 + 12 * 2 + 8), -1.3f);  // wheel 2's z
}

TEST(VehicleConstruction, PointerOutsideTheImageStopsInstallation) {
    test_support::SyntheticImage image;
    // Overwrites the eighth pointer of the table, at 0x5B2F84. The identity below is computed from
    // the altered bytes, so the image still matches it and the pointer itself is what stops the
    // installation.
    image.put32(0x5B2F68 + 4 * 7, 0x00100000);
    std::string error;
    try {
        test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error);
        // Reached only if the installation returns, whatever it returns: the refusal has to be a
        // thrown runtime_error.
        FAIL() << "installed";
    } catch (const std::runtime_error& e) {
        // The renderer's layout binding checks the same pointers and may
        // refuse the image first.
        const std::string what = e.what();
        EXPECT_TRUE(what.find("is outside VLRPCGTDW.EXE") != std::string::npos ||
                    what == "vehicle layout table is not consecutive")
            << what;
    }
}

}  // namespace
}  // namespace velora::test_vehicle
