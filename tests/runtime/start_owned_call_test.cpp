// The start-owned calls row by row with their declines, the START loading
// readiness with each of its conditions failing alone, and the scene-owner
// step over a fake scene owner registered in the module entries.
#include "runtime/start_owned_call.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "install/loader_asset_pack.h"
#include "runtime/event_control.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"
#include "tests/support/module_entries_guard.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::ModuleEntriesGuard;
using std::uint32_t;
using std::uint8_t;
using Args = std::vector<uint32_t>;

// What the fake neighbours saw and answer.
struct Neighbours {
    // Vehicle creation.
    bool create = true;
    // Each pair is an event slot and the index of a routine descriptor, passed to the open
    // callback in that order: {8, 28} opens event 8 with descriptor 28.
    std::vector<std::array<uint32_t, 2>> opens;  // events the fake opens
    std::vector<bool> open_answers;               // what each open answered
    std::vector<uint32_t> network_args;          // players, slot, variant, block size
    // Kept as the bare address, so a test can prove that the creation gets the context's own car
    // block and not a copy of it.
    const uint8_t* network_block = nullptr;
    std::vector<uint32_t> offline_args;          // car, option, slot
    // Ghosts.
    bool open = true;
    std::string ghost_text = "ghost file missing";
    uint32_t records_opens = 0;
    uint32_t ghost_opens = 0;
    // Race area.
    std::vector<uint32_t> loaded{3};
    std::vector<uint32_t> admitted;
    // Traffic.
    bool request_verdict = true;
    uint32_t request_result = 0;
    std::vector<uint32_t> request_routines;
    std::vector<uint32_t> request_args;
    std::vector<std::size_t> request_counts;
    // The matrix stack is gone once the request returns, so the fake keeps its size, its limit and
    // a copy of its current matrix instead of a pointer.
    uint64_t stack_size = 0;
    int32_t stack_limit = 0;
    std::array<float, 16> first_matrix{};
    // Race end and network.
    std::vector<uint32_t> cameras;
    uint32_t network_word = 0;
    bool invoke_verdict = true;
    std::vector<uint32_t> invoked;
    // Scene owner.
    uint32_t owner_answer = 0;
    uint32_t owner_calls = 0;
    uint32_t stage_seen = 0;
    uint32_t stage_after = 0;
    SceneOwnerInputs inputs_seen{};
    std::vector<uint32_t> forwarded;  // addresses the fake asks through its service
    std::vector<uint32_t> answers;    // what the service answered
};

// The entries are filled with captureless lambdas, which can reach the test's state only through a
// global. The fixture points it at its own member and resets it at the end, so the fakes may run
// only while a StartOwned fixture is alive.
Neighbours* fake = nullptr;

// Makes the opens in list order and gives the verdict last. A refused creation has therefore
// already opened its events, which the refusal case of the vehicle creation test relies on.
bool open_all(NativeRuntimeContext& c, NativeEventOpen open) {
    for (const auto& e : fake->opens) fake->open_answers.push_back(open(&c, e[0], e[1]));
    return fake->create;
}

// The fakes read their answers through the pointer when they are called, not when they are
// registered. A test can therefore change a verdict between two calls without registering again,
// and can set an entry to null to play a neighbour that is absent.
void register_fakes(NativeModuleEntries& e) {
    e.vehicle_creation_network_440380 = [](NativeRuntimeContext& c, uint32_t players, uint32_t slot, uint32_t variant,
                                           const uint8_t* block, std::size_t size, NativeEventOpen open) {
        fake->network_args = {players, slot, variant, static_cast<uint32_t>(size)};
        fake->network_block = block;
        return open_all(c, open);
    };
    e.vehicle_creation_offline_440380 = [](NativeRuntimeContext& c, uint32_t car, uint32_t option, uint32_t slot,
                                           NativeEventOpen open) {
        fake->offline_args = {car, option, slot};
        return open_all(c, open);
    };
    e.records_open_440870 = [](NativeRuntimeContext&) {
        ++fake->records_opens;
        return fake->open;
    };
    e.ghost_open_440880 = [](NativeRuntimeContext&) {
        ++fake->ghost_opens;
        return fake->open;
    };
    e.ghost_fault = [](NativeRuntimeContext&, std::string& text, uint32_t& address) {
        text = fake->ghost_text;
        // A nonzero address, so that the ghost test can tell it was dropped: the row takes the
        // text alone and first_missing_service has to stay 0.
        address = 0x4686C0;
    };
    e.race_area_resource_loaded = [](NativeRuntimeContext&, uint32_t id) {
        for (uint32_t l : fake->loaded)
            if (l == id) return true;
        return false;
    };
    e.race_area_resource_admit = [](NativeRuntimeContext&, uint32_t id) { fake->admitted.push_back(id); };
    e.race_requests_call = [](NativeRuntimeContext&, velora::driving::PcMatrixStack& stack, uint32_t x86,
                              const uint32_t* args, std::size_t count, uint32_t& result) {
        fake->request_routines.push_back(x86);
        fake->request_counts.push_back(count);
        for (std::size_t i = 0; i < count; ++i) fake->request_args.push_back(args[i]);
        fake->stack_size = stack.size;
        fake->stack_limit = stack.limit;
        // Sixteen floats of four bytes make the 64 bytes copied here. The copy has to be made
        // during the call, while the stack exists.
        std::memcpy(fake->first_matrix.data(), stack.current().data, 64);
        result = fake->request_result;
        return fake->request_verdict;
    };
    e.race_start_camera_4871a0 = [](NativeRuntimeContext&, uint32_t kind) { fake->cameras.push_back(kind); };
    // Answers for one address and gives 0 for others, so a row that looked for its session at
    // another address would find none and decline.
    e.network_u32 = [](uint32_t address) { return address == 0x7D68AC ? fake->network_word : 0u; };
    e.network_invoke = [](NativeRuntimeContext&, uint32_t routine, const uint32_t*, std::size_t count,
                          uint32_t& out) {
        fake->invoked.push_back(routine);
        // The answer numbers the invocations after the push: the first gives 0x71, the second
        // 0x72. A call that passed arguments would answer 0xBAD, which shows that the network rows
        // pass none.
        out = count == 0 ? 0x70 + static_cast<uint32_t>(fake->invoked.size()) : 0xBAD;
        return fake->invoke_verdict;
    };
    e.scene_owner_49ba80 = [](uint32_t& stage, const SceneOwnerInputs& inputs, const SceneOwnerCalls& calls) {
        ++fake->owner_calls;
        fake->stage_seen = stage;
        fake->inputs_seen = inputs;
        // The calls go out before the stage is written, as from inside a running scene owner.
        // Every one passes zero arguments, so the answer depends on the address alone.
        for (uint32_t x86 : fake->forwarded) fake->answers.push_back(calls.call(calls.user, x86, 0, {0, 0, 0}));
        stage = fake->stage_after;
        return fake->owner_answer;
    };
}

// Holds a fresh context and the fakes for one test. The reference to the owned words is bound from
// the context, so the context must be declared first. It stays bound to that first context: a test
// that swaps in another one must not use the reference afterwards.
struct StartOwned : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    NativeStartOwnedWords& o = c->start.owned;
    ModuleEntriesGuard guard;
    Neighbours n;

    StartOwned() {
        fake = &n;
        register_fakes(guard.entries());
    }
    ~StartOwned() override { fake = nullptr; }

    // The verdict; the answer in `result` (0xCCCCCCCC when untouched).
    bool call(uint32_t x86, const Args& args, uint32_t& result) {
        // The sentinel separates a row that answered 0 from one that never wrote its result; both
        // would look alike if the result started at 0.
        result = 0xCCCCCCCC;
        // An empty list goes in as a null pointer with count 0, so calls without arguments also
        // show that null is accepted when nothing is to be read.
        return native_start_owned_call(*c, x86, args.empty() ? nullptr : args.data(), args.size(), result);
    }
    // The answer of a call that must be answered.
    uint32_t answered(uint32_t x86, const Args& args = {}) {
        uint32_t result = 0;
        // The expectation does not stop the test. After an unexpected decline the caller gets
        // whatever the result holds, normally the sentinel, and its own comparison usually fails
        // too.
        EXPECT_TRUE(call(x86, args, result)) << std::hex << x86;
        return result;
    }
    bool declined(uint32_t x86, const Args& args = {}) {
        uint32_t result = 0;
        // A decline is both a false verdict and an untouched result. A row that wrote its result
        // and then refused would fail here.
        return !call(x86, args, result) && result == 0xCCCCCCCC;
    }
};

// The whole difference of calls over one block of words, by offset within it.
template <class Block>
velora::test_support::GuestDiff watch(const Block& block) {
    // Covers every byte of the block from offset 0, so a later check catches a stray write as well
    // as a missing one. It has to be made before the call it judges, and the block must outlive
    // it.
    return velora::test_support::GuestDiff(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&block), sizeof block), 0);
}
template <class Block, class Field>
uint32_t offset_of(const Block& block, const Field& field) {
    // The distance in bytes between the two addresses, usable as an offset in the watched block.
    // The field must be the one inside that very block; a field of a copy would give a meaningless
    // number.
    return static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&field) - reinterpret_cast<const uint8_t*>(&block));
}

// ------------------------------------------------------------ arguments

enum class Shape { None, One, Two, NoneOrOne };

// Pairs an address with the argument counts it accepts, from which the test below derives the
// counts that must be declined.
struct ShapeRow {
    uint32_t x86;
    Shape shape;
};

// Every row of the table with the argument rule it answers under.
constexpr ShapeRow kShapes[] = {
    {0x427DB0, Shape::None},      {0x428600, Shape::None},      {0x4299C0, Shape::One},
    {0x42DFB0, Shape::One},       {0x43F980, Shape::None},      {0x43F9C0, Shape::None},
    {0x43FA90, Shape::None},      {0x440380, Shape::None},      {0x440870, Shape::None},
    {0x440880, Shape::None},      {0x448960, Shape::One},       {0x448AD0, Shape::Two},
    {0x44C2D0, Shape::None},      {0x44FCE0, Shape::One},       {0x4518A0, Shape::None},
    {0x4557F0, Shape::None},      {0x456D60, Shape::None},      {0x459210, Shape::None},
    {0x4F5150, Shape::None},      {0x4F5360, Shape::None},      {0x4F53A0, Shape::None},
    {0x4F53B0, Shape::None},      {0x45A920, Shape::None},      {0x46C240, Shape::NoneOrOne},
    {0x46C2C0, Shape::NoneOrOne}, {0x46C4D0, Shape::NoneOrOne}, {0x46C2F0, Shape::None},
    {0x4871A0, Shape::One},       {0x48B130, Shape::One},       {0x48B140, Shape::None},
    {0x48B150, Shape::One},       {0x48B160, Shape::None},      {0x48B190, Shape::One},
    {0x48B1A0, Shape::None},      {0x48B310, Shape::None},      {0x495490, Shape::None},
    {0x4957F0, Shape::None},      {0x4962A0, Shape::None},      {0x4962D0, Shape::None},
    {0x4999A0, Shape::One},       {0x4999F0, Shape::None},      {0x49BA80, Shape::None},
    {0x4EDCE0, Shape::One},       {0x4F0D10, Shape::One},       {0x55A930, Shape::None},
};

TEST_F(StartOwned, EveryRowDeclinesAWrongCountAndANullArgumentList) {
    // Three words cover the largest wrong count tried, so even a row that read all the arguments
    // it was told of would stay inside the array.
    const uint32_t words[3] = {11, 12, 13};
    // The words the rows keep, each block whole: a decline writes none of them.
    const velora::test_support::GuestDiff owned_diff = watch(o);
    const velora::test_support::GuestDiff start_diff = watch(c->scene_world.start_words);
    for (const ShapeRow& row : kShapes) {
        std::vector<std::size_t> wrong;
        switch (row.shape) {
            // The wrong counts lie next to the accepted ones. A row with one argument is tried
            // with 0 and 2, the row with two also with 1, and a row that takes none or one starts
            // at 2 because 0 and 1 are both valid for it.
            case Shape::None: wrong = {1, 2}; break;
            case Shape::One: wrong = {0, 2}; break;
            case Shape::Two: wrong = {0, 1, 3}; break;
            case Shape::NoneOrOne: wrong = {2, 3}; break;
        }
        for (std::size_t count : wrong) {
            uint32_t result = 0xCCCCCCCC;
            EXPECT_FALSE(native_start_owned_call(*c, row.x86, words, count, result))
                << std::hex << row.x86 << " with " << count;
        }
        // A row that reads arguments never reads them through a null list:
        // it declines as for a wrong count.
        if (row.shape == Shape::One || row.shape == Shape::Two || row.shape == Shape::NoneOrOne) {
            // The count is a valid one here, so the null list alone has to cause the decline.
            // Shape::None is left out, since its only valid count is 0 and null is then the normal
            // list.
            const std::size_t count = row.shape == Shape::Two ? 2 : 1;
            uint32_t result = 0xCCCCCCCC;
            EXPECT_FALSE(native_start_owned_call(*c, row.x86, nullptr, count, result)) << std::hex << row.x86;
        }
    }
    // Nothing the declines touched changed the words the rows keep.
    EXPECT_TRUE(owned_diff.wrote(velora::test_support::GuestWrites()));
    EXPECT_TRUE(start_diff.wrote(velora::test_support::GuestWrites()));
    // The countdown lies outside both watched blocks and is checked by itself. Had 0x43FA90 run
    // once in spite of its wrong count, the unheld countdown would have gone from 0 to -1.
    EXPECT_EQ(c->race_mode.countdown, 0);
    EXPECT_TRUE(n.request_routines.empty());
    EXPECT_TRUE(n.cameras.empty());
    EXPECT_EQ(n.owner_calls, 0u);
    EXPECT_EQ(native_race_end_word(*c, 0x4EDCE0), 0u);
}

TEST_F(StartOwned, AddressesOutsideTheTableAreDeclined) {
    // 0x4299A0 and 0x42DF90 are known to the readiness check further down but are no calls, so
    // they are declined here like any unknown address.
    for (uint32_t x86 : {0u, 0x4299A0u, 0x42DF90u, 0x448980u, 0x48B170u, 0x49B390u, 0xFFFFFFFFu})
        EXPECT_TRUE(declined(x86)) << std::hex << x86;
}

// ------------------------------------------------------------ the words

TEST_F(StartOwned, WordRowsAnswerTheContextsWords) {
    // The sources get different values, so a row that read a neighbouring word would show.
    // 0x43F980 must answer 29, the pass argument, and neither the requested 16 nor the current 13.
    c->mode.pass_argument = 29;
    c->mode.requested = 16;
    c->mode.current = 13;
    o.hold_43f9c0 = 1;
    o.byte_48b310 = 4;
    o.byte_495490 = 5;
    o.word_55a930 = 0x12345678;
    c->mission_events.goal_byte = 9;  // the scene owner's 0x48B310, not this one
    c->scene_world.start_words.mission_byte = 6;
    c->race.car_world.car_block_7de418[0] = 3;
    struct Row {
        uint32_t x86;
        Args args;
        uint32_t answer;
    };
    // 0x4999A0 answers 1 for 0, 7 and 8 and 0 for 1 and 9. The argument 0x107 has the low byte 7
    // but answers 0, so the whole word is compared and not its low byte.
    const Row rows[] = {
        {0x43F980, {}, 29}, {0x43F9C0, {}, 1},  {0x48B310, {}, 4},  {0x495490, {}, 5},
        {0x4957F0, {}, 6},  {0x456D60, {}, 3},  {0x55A930, {}, 0x12345678},
        {0x4999A0, {0}, 1}, {0x4999A0, {7}, 1}, {0x4999A0, {8}, 1}, {0x4999A0, {1}, 0},
        {0x4999A0, {9}, 0}, {0x4999A0, {0x107}, 0},
        {0x4518A0, {}, 1},
    };
    for (const Row& r : rows) {
        // Taken anew for every row, so that the word 0x4518A0 sets is not charged to another row.
        const auto diff = watch(o);
        EXPECT_EQ(answered(r.x86, r.args), r.answer) << std::hex << r.x86;
        // The getters write nothing; 0x4518A0 sets its own word.
        velora::test_support::GuestWrites set;
        if (r.x86 == 0x4518A0) set.u32(offset_of(o, o.word_4518a0), 1);
        EXPECT_TRUE(diff.wrote(set)) << std::hex << r.x86;
    }
}

TEST_F(StartOwned, CarSelectSettersKeepLowBytesForTheGetters) {
    struct Row {
        uint32_t set, get, value, kept;
    };
    NativeSceneStartWords& w = c->scene_world.start_words;
    // The first two values do not fit a byte and show the cut: 0x1FF is kept as 0xFF and 0x203 as
    // 3. The value 7 fits and comes back whole.
    const Row rows[] = {{0x48B130, 0x48B140, 0x1FF, 0xFF}, {0x48B150, 0x48B160, 0x203, 3}, {0x48B190, 0x48B1A0, 7, 7}};
    // In the order of the rows, as both are indexed together. The first byte lives in the scene's
    // start words and the other two in the owned words, which is why both blocks are watched.
    const uint8_t* kept[] = {&w.selected_car, &o.options[0], &o.options[1]};
    for (std::size_t k = 0; k < 3; ++k) {
        const Row& r = rows[k];
        // Each setter stores its low byte alone; its getter writes nothing.
        const auto owned_diff = watch(o);
        const auto start_diff = watch(w);
        EXPECT_EQ(answered(r.set, {r.value}), 0u);
        EXPECT_EQ(answered(r.get), r.kept) << std::hex << r.get;
        velora::test_support::GuestWrites owned, start;
        // The setter may change one byte in one of the two blocks. The other block gets an empty
        // list of writes and must stay as it was.
        if (k == 0) start.u8(offset_of(w, *kept[k]), static_cast<uint8_t>(r.kept));
        else owned.u8(offset_of(o, *kept[k]), static_cast<uint8_t>(r.kept));
        EXPECT_TRUE(owned_diff.wrote(owned)) << std::hex << r.set;
        EXPECT_TRUE(start_diff.wrote(start)) << std::hex << r.set;
    }
}

// Sets the gate bytes, calls one row and checks the verdict, the answer and the exact counters
// that moved. The counters run on through the whole table, so each row is compared with the values
// just before it and the totals are checked at the end.
TEST_F(StartOwned, ByteGatesDeclineOnTheirBits) {
    struct Row {
        const char* name;
        uint32_t x86;
        Args args;
        std::array<uint8_t, 2> bytes;  // the row's byte or pair of bytes
        bool answered;
        uint32_t answer;
    };
    // In these rows 0x4557F0 declines when its first byte is 0 and its second is 2 or 255, while a
    // second byte of 1 or a first byte of 1 lets it answer. The other gates test bit 0 alone: a
    // byte of 2 passes and 3 declines. Index 2 of 0x4F0D10 lies past its pair and is declined.
    const Row rows[] = {
        {"4557F0 first 0, second 2", 0x4557F0, {}, {0, 2}, false, 0},
        {"4557F0 first 0, second 255", 0x4557F0, {}, {0, 255}, false, 0},
        {"4557F0 first 0, second 1", 0x4557F0, {}, {0, 1}, true, 1},
        {"4557F0 first 1, second 2", 0x4557F0, {}, {1, 2}, true, 1},
        {"45A920 clear", 0x45A920, {}, {0, 0}, true, 1},
        {"45A920 bit 0", 0x45A920, {}, {1, 0}, false, 0},
        {"45A920 bit 1 only", 0x45A920, {}, {2, 0}, true, 1},
        {"4962A0 clear", 0x4962A0, {}, {0, 0}, true, 0},
        {"4962A0 bit 0", 0x4962A0, {}, {3, 0}, false, 0},
        {"4962D0 bit 0", 0x4962D0, {}, {1, 0}, false, 0},
        {"4962D0 bit 1 only", 0x4962D0, {}, {2, 0}, true, 0},
        {"4F0D10 index 0 clear", 0x4F0D10, {0}, {0, 1}, true, 0},
        {"4F0D10 index 1 set", 0x4F0D10, {1}, {0, 1}, false, 0},
        {"4F0D10 index 1 bit 1 only", 0x4F0D10, {1}, {0, 2}, true, 0},
        {"4F0D10 index 2", 0x4F0D10, {2}, {0, 0}, false, 0},
    };
    for (const Row& r : rows) {
        // All the gates get the row's bytes, though one of them is called. That is harmless, as
        // the row's address decides which byte is read, and it keeps the table free of a field
        // selector.
        o.bytes_4557f0 = r.bytes;
        o.byte_45a920 = r.bytes[0];
        o.byte_4962a0 = r.bytes[0];
        o.bytes_4f0d10 = r.bytes;
        // A copy and not a reference, since the expected counters are the old values plus one and
        // the call changes the live ones.
        const NativeStartOwnedWords before = o;
        const auto diff = watch(o);
        uint32_t result = 0;
        EXPECT_EQ(call(r.x86, r.args, result), r.answered) << r.name;
        if (r.answered) {
            EXPECT_EQ(result, r.answer) << r.name;
        }
        // The gates read their bytes; only the counters move.
        velora::test_support::GuestWrites counted;
        if (r.x86 == 0x4557F0) counted.u32(offset_of(o, o.calls_4557f0), before.calls_4557f0 + 1);
        if (r.x86 == 0x45A920) counted.u32(offset_of(o, o.calls_45a920), before.calls_45a920 + 1);
        if (r.x86 == 0x4F0D10) {
            counted.u32(offset_of(o, o.calls_4f0d10), before.calls_4f0d10 + 1);
            if (r.answered) {
                const uint32_t index = r.args[0];
                // An answered row has index 0 or 1, so the access stays inside the pair. The
                // declined index 2 raises the call counter and never gets here.
                counted.u32(offset_of(o, o.clear_4f0d10[index]), before.clear_4f0d10[index] + 1);
            }
        }
        EXPECT_TRUE(diff.wrote(counted)) << r.name;
    }
    // The dagger rows count every call, declined or not; 0x4F0D10 counts its
    // answers per index besides.
    EXPECT_EQ(o.calls_4557f0, 4u);
    EXPECT_EQ(o.calls_45a920, 3u);
    EXPECT_EQ(o.calls_4f0d10, 4u);
    // One answer for each index: index 0 with a clear byte, and index 1 with the byte 2, whose bit
    // 0 is clear. The other two calls were counted and declined.
    EXPECT_EQ(o.clear_4f0d10, (std::array<uint32_t, 2>{1, 1}));
}

// Fills both id sets to the last slot, checks that a further id is declined without a write, then
// empties them with the enter reset and fills them again.
TEST_F(StartOwned, IdSlotsTakeTheirRangeUntilFullAndTheEnterClearsThem) {
    // The slots hold words of their own, so that each id taken shows.
    o.ids_4299c0 = {0xA1A1A1A1, 0xA2A2A2A2};
    o.ids_42dfb0 = {0xB1B1B1B1, 0xB2B2B2B2, 0xB3B3B3B3};
    struct Step {
        uint32_t x86, id;
        bool taken;  // else declined, writing nothing
        uint32_t slot;
    };
    // 31 and 32 mark the lower end for 0x4299C0, and 74 and 75 the upper end for 0x42DFB0, which
    // also takes 0. The id 0x2F is declined in both sets only because they are full; the second
    // start sequence below shows each taking it.
    const Step steps[] = {
        {0x4299C0, 31, false, 0}, {0x4299C0, 32, true, 0}, {0x4299C0, 0x49, true, 1},
        {0x4299C0, 0x2F, false, 0},  // a third id
        {0x42DFB0, 75, false, 0}, {0x42DFB0, 74, true, 0}, {0x42DFB0, 0, true, 1}, {0x42DFB0, 0x15, true, 2},
        {0x42DFB0, 0x2F, false, 0},  // a fourth id
    };
    for (const Step& st : steps) {
        const auto diff = watch(o);
        velora::test_support::GuestWrites taken;
        if (st.taken) {
            EXPECT_EQ(answered(st.x86, {st.id}), 0u) << std::hex << st.x86 << " " << st.id;
            // The two sets have different lengths and so different types, hence the choice between
            // offsets. An id taken goes to the next free slot and the count becomes that slot plus
            // one: 0x49 lands in slot 1 of the first set and leaves its count at 2.
            const bool first = st.x86 == 0x4299C0;
            taken.u32(first ? offset_of(o, o.ids_4299c0[st.slot]) : offset_of(o, o.ids_42dfb0[st.slot]), st.id)
                .u32(first ? offset_of(o, o.ids_4299c0_count) : offset_of(o, o.ids_42dfb0_count), st.slot + 1);
        } else {
            EXPECT_TRUE(declined(st.x86, {st.id})) << std::hex << st.x86 << " " << st.id;
        }
        EXPECT_TRUE(diff.wrote(taken)) << std::hex << st.x86 << " " << st.id;
    }

    // A second start sequence: step 64's five calls succeed again.
    {
        const auto diff = watch(o);
        // Without this reset both sets would still be full and all five calls that follow would be
        // declined.
        native_start_owned_enter_reset(*c);
        // Both id sets are emptied, their slots cleared; nothing else moves.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                   .bytes(offset_of(o, o.ids_4299c0), std::vector<uint8_t>(sizeof o.ids_4299c0, 0))
                                   .u32(offset_of(o, o.ids_4299c0_count), 0)
                                   .bytes(offset_of(o, o.ids_42dfb0), std::vector<uint8_t>(sizeof o.ids_42dfb0, 0))
                                   .u32(offset_of(o, o.ids_42dfb0_count), 0)));
    }
    // Three ids for the set of three and two for the set of two, so the sets are filled exactly.
    // They take them in mixed order, which shows that each set keeps its own count.
    for (const auto& [x86, id] : std::vector<std::pair<uint32_t, uint32_t>>{
             {0x42DFB0, 0x15}, {0x42DFB0, 0x2F}, {0x4299C0, 0x2F}, {0x42DFB0, 0x49}, {0x4299C0, 0x49}})
        EXPECT_EQ(answered(x86, {id}), 0u) << std::hex << x86 << " " << id;
}

TEST_F(StartOwned, CountdownCountsDownUnlessHeld) {
    struct Row {
        uint8_t hold;
        int16_t before, after;
        uint32_t answer;
    };
    // Without a hold the word is lowered first and the answer is 1 when the new value is 0 or
    // less: 2 becomes 1 and answers 0, 1 becomes 0 and answers 1. With a hold the word stays and
    // is judged as it is. The lowest value wraps to 32767, which is positive, so it answers 0.
    const Row rows[] = {
        {0, 2, 1, 0}, {0, 1, 0, 1}, {0, 0, -1, 1}, {1, 1, 1, 0}, {1, 0, 0, 1}, {1, -5, -5, 1},
        {0, -32768, 32767, 0},  // the game's 16-bit word wraps
    };
    for (const Row& r : rows) {
        o.hold_43f9c0 = r.hold;
        c->race_mode.countdown = r.before;
        const auto diff = watch(o);
        EXPECT_EQ(answered(0x43FA90), r.answer) << r.before << " hold " << int{r.hold};
        // The countdown itself is kept in the race mode and not in the watched words, so its new
        // value needs the separate check below.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites())) << "the hold is only read";
        EXPECT_EQ(c->race_mode.countdown, r.after) << r.before << " hold " << int{r.hold};
    }
}

TEST_F(StartOwned, VoiceSetFollowsTheStartFlagVariantAndMenuCategory) {
    struct Row {
        uint8_t flag;
        uint32_t variant;
        uint32_t category;  // bits 8 to 10 of the game settings word
        uint32_t set;
    };
    // With the start flag set, variant 5 goes by the category: 3 gives set 1, 4 gives 0 and 5
    // gives 2. Variant 3 gives 2 with category 4, where variant 5 gives 0. With the flag clear,
    // variant 2 gives 3, and variants 4 and 5 give 4.
    const Row rows[] = {{1, 2, 0, 0}, {1, 3, 4, 2}, {1, 5, 4, 0}, {1, 5, 5, 2}, {1, 5, 3, 1},
                        {0, 2, 4, 3}, {0, 5, 4, 4}, {0, 4, 0, 4}};
    for (const Row& r : rows) {
        c->start.start_flag = r.flag;
        c->frontend.event.race_variant = r.variant;
        // Bits outside 8 to 10 do not count.
        Bytes(c->frontend.object_arena.data(), 4096).put32(524, 0xFFFFF8FF | (r.category << 8));
        // Starts at a value other than 0, because the call must also set the language to 0 and a
        // word already 0 would prove nothing.
        c->sound.language = 9;
        o.voice_set = 0xA5A5A5A5;  // each byte of the set's store shows
        const auto diff = watch(o);
        EXPECT_EQ(answered(0x427DB0), r.set) << int{r.flag} << " " << r.variant << " " << r.category;
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(offset_of(o, o.voice_set), r.set)));
        EXPECT_EQ(c->sound.language, 0u);
    }
}

// ------------------------------------------------------------ neighbours

TEST_F(StartOwned, VehicleCreationTakesTheLanOrOfflineRoadAndOpensEvents) {
    // Two different init values, so that the init found in an event slot tells which descriptor it
    // was opened from.
    c->routine_descriptors[28].init = 0x4A0000;
    c->routine_descriptors[29].init = 0x4B0000;
    // Event 9 is what separates the roads: both of its opens are answered with true, but it adds
    // to the open counter on the offline road alone. The same two opens therefore count as 2
    // offline and as 1 on the LAN road.
    n.opens = {{8, 28}, {9, 29}};
    c->scene_world.start_words.selected_car = 12;
    c->scene_world.start_words.local_slot = 1;
    o.options[0] = 2;
    struct Row {
        const char* name;
        uint8_t players;
        uint32_t variant;
        bool lan;
        uint32_t counted_opens;
    };
    // More than one player or variant 4 leads to the LAN road. The last row has no players at all,
    // so its variant alone must decide; one player with variant 3 stays offline.
    const Row rows[] = {{"offline", 1, 3, false, 2}, {"two players", 2, 3, true, 1}, {"variant 4", 0, 4, true, 1}};
    for (const Row& r : rows) {
        c->race.car_world.car_block_7de418[0] = r.players;
        c->frontend.event.race_variant = r.variant;
        n.network_args.clear();
        n.offline_args.clear();
        n.open_answers.clear();
        // Both slots are emptied before each row, so that the init values and the pending flag
        // checked below come from this row's opens.
        c->events.slots[8] = {};
        c->events.slots[9] = {};
        const NativeStartOwnedWords before = o;
        const auto diff = watch(o);
        EXPECT_EQ(answered(0x440380), 0u) << r.name;
        // The creation counts the call, its counted opens and its success.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                   .u32(offset_of(o, o.calls_440380), before.calls_440380 + 1)
                                   .u32(offset_of(o, o.opens_440380), before.opens_440380 + r.counted_opens)
                                   .u32(offset_of(o, o.successes_440380), before.successes_440380 + 1)))
            << r.name;
        if (r.lan) {
            // The player count is the first byte of the car block, the slot is the local slot 1,
            // and 8192 is the size passed along with the block.
            EXPECT_EQ(n.network_args, (std::vector<uint32_t>{r.players, 1, r.variant, 8192})) << r.name;
            EXPECT_EQ(n.network_block, c->race.car_world.car_block_7de418.data()) << r.name;
            EXPECT_TRUE(n.offline_args.empty()) << r.name;
        } else {
            // The car is the selected car 12, the option is the first option byte, 2, and the slot
            // is the local slot 1. The car block is not passed on this road.
            EXPECT_EQ(n.offline_args, (std::vector<uint32_t>{12, 2, 1})) << r.name;
            EXPECT_TRUE(n.network_args.empty()) << r.name;
        }
        // Each open tells the creation it opened, counted or not.
        EXPECT_EQ(n.open_answers, (std::vector<bool>{true, true})) << r.name;
        // Both opens set their slots up in the event control.
        EXPECT_EQ(c->events.slots[8].init, 0x4A0000u) << r.name;
        EXPECT_EQ(c->events.slots[9].init, 0x4B0000u) << r.name;
        EXPECT_NE(c->events.slots[9].flags & velora::driving::kEventOpenPending, 0) << r.name;
    }
    // A refused creation declines and is no success; the open it made of
    // event 8 before its refusal still counts.
    n.create = false;
    {
        // The words still hold the last row's variant 4, so this creation takes the LAN road and
        // one of its two opens counts. The call counter reaches 4 after the three rows.
        const uint32_t opens = o.opens_440380;
        const auto diff = watch(o);
        EXPECT_TRUE(declined(0x440380));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                   .u32(offset_of(o, o.calls_440380), 4)
                                   .u32(offset_of(o, o.opens_440380), opens + 1)));
    }
    // So does a creation nobody registered.
    n.create = true;
    // The fake's verdict is true again, so the decline can only come from the null entry. The
    // variant is still 4, which makes the network entry the one that is needed.
    guard.entries().vehicle_creation_network_440380 = nullptr;
    EXPECT_TRUE(declined(0x440380));
    EXPECT_EQ(o.successes_440380, 3u);
}

TEST_F(StartOwned, GhostOpensCopyTheGhostFaultOnlyIntoAnEmptyText) {
    for (uint32_t x86 : {0x440870u, 0x440880u}) {
        c->start.fault_text.clear();
        n.open = true;
        EXPECT_EQ(answered(x86), 0u);
        EXPECT_EQ(c->start.fault_text, "");
        n.open = false;
        EXPECT_TRUE(declined(x86));
        EXPECT_EQ(c->start.fault_text, "ghost file missing");
        // A different text for the second refusal, since with the same one a row that overwrote
        // the first text would go unnoticed.
        n.ghost_text = "another";
        EXPECT_TRUE(declined(x86));
        EXPECT_EQ(c->start.fault_text, "ghost file missing") << "the first text stays";
        // Put back for the second address, whose first refusal expects this text again.
        n.ghost_text = "ghost file missing";
        // Only the text: the fault record's addresses stay as they were.
        EXPECT_EQ(c->start.first_missing_service, 0u);
    }
    // Each address is called once with success and twice with a refusal, and each reaches its own
    // entry alone.
    EXPECT_EQ(n.records_opens, 3u);
    EXPECT_EQ(n.ghost_opens, 3u);
}

TEST_F(StartOwned, LoadedResourceAsksTheRaceArea) {
    // 546 is the last id the row passes on. 547 is declined, while 4 is in range but not loaded
    // and so answers 0.
    n.loaded = {3, 546};
    EXPECT_EQ(answered(0x448960, {3}), 1u);
    EXPECT_EQ(answered(0x448960, {546}), 1u);
    EXPECT_EQ(answered(0x448960, {4}), 0u);
    EXPECT_TRUE(declined(0x448960, {547}));
    // Without a race area the resource is not loaded.
    guard.entries().race_area_resource_loaded = nullptr;
    EXPECT_EQ(answered(0x448960, {3}), 0u);
}

TEST_F(StartOwned, RaceRequestsGetAFreshIdentityStack) {
    n.request_result = 0x55;
    // The call goes once with an argument and once without, as these rows accept both. The
    // recorded counts 1, 0, 0 and the single argument show that the list is forwarded unchanged.
    EXPECT_EQ(answered(0x46C2C0, {0}), 0x55u);
    EXPECT_EQ(answered(0x46C240), 0x55u);
    n.request_verdict = false;
    // Only the verdict is checked. The fake stores its result before it refuses, while declined()
    // would also demand an untouched one.
    EXPECT_TRUE(!native_start_owned_call(*c, 0x46C4D0, nullptr, 0, n.request_result));
    EXPECT_EQ(n.request_routines, (std::vector<uint32_t>{0x46C2C0, 0x46C240, 0x46C4D0}));
    EXPECT_EQ(n.request_counts, (std::vector<std::size_t>{1, 0, 0}));
    EXPECT_EQ(n.request_args, (std::vector<uint32_t>{0}));
    // The size and the limit belong together: 16 matrices of 64 bytes are 1024 bytes. A limit
    // raised without the size would let pushes run past the storage.
    EXPECT_EQ(n.stack_size, 1024u);
    EXPECT_EQ(n.stack_limit, 16);
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(n.first_matrix, identity);
    guard.entries().race_requests_call = nullptr;
    EXPECT_TRUE(declined(0x46C240));
}

TEST_F(StartOwned, RaceStartCameraTakesKindsTenToFourteen) {
    struct Row {
        uint32_t kind;
        bool answered;
        uint32_t first_word;
    };
    // The kinds 9 and 15 lie just outside the range. Kind 10 differs from the other four in the
    // first camera word alone, 17 in place of 24; the remaining four words are the same for all.
    const Row rows[] = {{9, false, 0}, {10, true, 17}, {11, true, 24}, {12, true, 24},
                        {13, true, 24}, {14, true, 24}, {15, false, 0}};
    for (const Row& r : rows) {
        // Cleared for every row, because a kind or words left by the row before would hide a
        // missing write: 11 to 14 keep identical words.
        o.camera_kind = 0;
        o.camera_words = {};
        uint32_t result = 0;
        const auto diff = watch(o);
        const uint32_t calls = o.calls_4871a0;
        EXPECT_EQ(call(0x4871A0, {r.kind}, result), r.answered) << r.kind;
        // Every call with its argument counts; only a kind it takes is kept.
        velora::test_support::GuestWrites kept;
        kept.u32(offset_of(o, o.calls_4871a0), calls + 1);
        if (r.answered) {
            EXPECT_EQ(result, 0u);
            kept.u8(offset_of(o, o.camera_kind), static_cast<uint8_t>(r.kind));
            const uint32_t words[5] = {r.first_word, static_cast<uint32_t>(-71), 56, 1, 2};
            for (std::size_t k = 0; k < 5; ++k) kept.u32(offset_of(o, o.camera_words[k]), words[k]);
        }
        EXPECT_TRUE(diff.wrote(kept)) << r.kind;
    }
    // The refused kinds 9 and 15 are missing here although their calls were counted, so the
    // neighbour is told of a kind only once it is accepted.
    EXPECT_EQ(n.cameras, (std::vector<uint32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(o.calls_4871a0, 7u);
}

// The routines are tried first with a network word of 0, then with one set, then with a refusing
// invoke, and last with the entry that reads the word removed.
TEST_F(StartOwned, NetworkRoutinesRunOnlyWithASession) {
    const uint32_t routines[] = {0x459210, 0x4F5150, 0x4F5360, 0x4F53A0, 0x4F53B0};
    for (uint32_t x86 : routines) EXPECT_TRUE(declined(x86)) << std::hex << x86;
    // Without a session the rows stop before the invoke entry; declining after the invocation
    // would be too late.
    EXPECT_TRUE(n.invoked.empty());
    n.network_word = 0x00EF0000;
    uint32_t k = 0;
    // The counter follows the fake's numbering, 0x71 to 0x75, so the answers show both the order
    // and that every row invokes exactly once.
    for (uint32_t x86 : routines) EXPECT_EQ(answered(x86), 0x70 + ++k) << std::hex << x86;
    EXPECT_EQ(n.invoked, (std::vector<uint32_t>(std::begin(routines), std::end(routines))));
    n.invoke_verdict = false;
    uint32_t result = 0;
    EXPECT_FALSE(call(0x4F53B0, {}, result));
    guard.entries().network_u32 = nullptr;
    // The invoke entry would succeed again, so this decline is due to the missing reader: without
    // it no session can be found.
    n.invoke_verdict = true;
    EXPECT_TRUE(declined(0x459210));
}

TEST_F(StartOwned, RaceEndWordRequestCourseAndSpriteClear) {
    EXPECT_EQ(answered(0x4EDCE0, {0x1234}), 0u);
    EXPECT_EQ(native_race_end_word(*c, 0x4EDCE0), 0x1234u);
    // Without a course pack the course request answers 0.
    EXPECT_EQ(answered(0x46C2F0), 0u);

    FrontendSprites& sprites = c->frontend.sprites;
    // The upper half of the sprite number 0x480000 is the 0x48 bound here and its lower half is 0.
    // The timing has to be bound before a sprite can be created from it.
    ASSERT_TRUE(sprites.bind_timing(0x48, {FrontendSpriteTiming{10}}));
    const uint32_t handle = sprites.create(0x480000, 2, 0, 0, -1, false, 0);
    ASSERT_NE(handle, FrontendSprites::kNone);
    EXPECT_EQ(answered(0x428600), 0u);
    // The handle still leads to its record after the clear; release shows as in_use being 0, not
    // as a missing record.
    EXPECT_EQ(sprites.get(handle)->in_use, 0);
    EXPECT_EQ(o.calls_428600, 1u);
}

TEST_F(StartOwned, KeptArgumentWaitsForAnIdleFrontendLoader) {
    NativeFrontendLoaderState& l = c->frontend.loader;
    // This flag is cleared by hand, while the other three are left as a fresh context has them.
    // The argument is kept only when all four are 0.
    l.more_to_load = 0;
    EXPECT_EQ(answered(0x44FCE0, {5}), 0u);
    EXPECT_EQ(o.argument_44fce0, 5u);
    struct Flag {
        const char* name;
        void (*set)(NativeFrontendLoaderState&, uint8_t);
    };
    const Flag flags[] = {
        {"busy", [](NativeFrontendLoaderState& s, uint8_t v) { s.busy = v; }},
        {"parts pending", [](NativeFrontendLoaderState& s, uint8_t v) { s.parts_pending = v; }},
        {"morph waiting", [](NativeFrontendLoaderState& s, uint8_t v) { s.morph_waiting = v; }},
        {"more to load", [](NativeFrontendLoaderState& s, uint8_t v) { s.more_to_load = v; }},
    };
    for (const Flag& f : flags) {
        // Raised alone and cleared at the end of the row, so each of the four flags is shown to be
        // enough to hold the argument back.
        f.set(l, 1);
        const auto diff = watch(o);
        const uint32_t calls = o.calls_44fce0;
        // The answer is 0 whether or not the argument was kept, so a caller cannot tell from it.
        // The counters and the kept word are the only trace.
        EXPECT_EQ(answered(0x44FCE0, {9}), 0u) << f.name;
        // A busy loader: the call counts and keeps nothing.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(offset_of(o, o.calls_44fce0), calls + 1)))
            << f.name;
        f.set(l, 0);
    }
    // One idle call and four busy ones make 5 calls, of which the first alone was kept.
    EXPECT_EQ(o.calls_44fce0, 5u);
    EXPECT_EQ(o.kept_44fce0, 1u);
}

TEST_F(StartOwned, LoadingAnimationReleasesOnlyItsOwnSprite) {
    EXPECT_EQ(o.loading_sprite, -1) << "a fresh context has none";
    FrontendSprites& sprites = c->frontend.sprites;
    ASSERT_TRUE(sprites.bind_timing(0x48, {FrontendSpriteTiming{10}, FrontendSpriteTiming{10}}));
    // The two sprites differ only in their number, 0x480000 against 0x480001. The close must
    // therefore look at what the sprite is and not just at whether the handle is in use.
    const uint32_t own = sprites.create(0x480000, 3, 0, 0, -1, false, 0);
    const uint32_t other = sprites.create(0x480001, 3, 0, 0, -1, false, 0);
    ASSERT_NE(own, FrontendSprites::kNone);
    ASSERT_NE(other, FrontendSprites::kNone);

    o.loading_sprite = static_cast<std::int32_t>(other);
    {
        const auto diff = watch(o);
        const uint32_t calls = o.calls_4999f0;
        EXPECT_EQ(answered(0x4999F0), 0u);
        EXPECT_EQ(sprites.get(other)->in_use, 1) << "another scene's sprite stays";
        // The sprite is forgotten and the call counted.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                   .u32(offset_of(o, o.loading_sprite), 0xFFFFFFFF)
                                   .u32(offset_of(o, o.calls_4999f0), calls + 1)));
    }

    o.loading_sprite = static_cast<std::int32_t>(own);
    // Called directly and not through the row: this releases the sprite in the same way but leaves
    // the call counter alone, which is why the counter still reads 1 at the end.
    native_loading_animation_close_4999f0(*c);
    EXPECT_EQ(sprites.get(own)->in_use, 0);
    EXPECT_EQ(o.loading_sprite, -1);

    // A handle outside the table is forgotten without a release.
    o.loading_sprite = 5000;
    native_loading_animation_close_4999f0(*c);
    EXPECT_EQ(o.loading_sprite, -1);
    EXPECT_EQ(sprites.get(other)->in_use, 1);
    EXPECT_EQ(o.calls_4999f0, 1u);
}

// ------------------------------------------------------------ image rows

constexpr uint32_t kPathTable = 0x633558;
// The path strings start here, 0x40 bytes apart. Each must fit in that space with its terminating
// zero.
constexpr uint32_t kPaths = 0x5F0000;
// The first word at this address is 28, the value the course descriptor row has to read.
constexpr uint32_t kDescriptor = 0x5C5200;
// Holds the two lane words at offsets 24 and 28, with different values so that a swap would show.
constexpr uint32_t kSecondary = 0x5C5300;
constexpr uint32_t kUncovered = 0x1000;  // outside every range of the image

// Installs an image at most once per process: a later call finds one loaded and returns. The
// static local is built on the first call and keeps the image bytes alive until the process ends.
void install_image() {
    static const velora::test_support::SyntheticImage built = [] {
        velora::test_support::SyntheticImage image;
        const char* paths[] = {"\\Data\\five.sz", "\\Data\\raw.bin", "\\Data\\gone.sz", ""};
        // The length plus one copies the terminating zero too. For the empty path that zero is all
        // that is written.
        for (uint32_t i = 0; i < 4; ++i) image.put(kPaths + 0x40 * i, paths[i], std::strlen(paths[i]) + 1);
        // An id's path pointer lies at four times the id: 5 has the compressed file, 6 the raw
        // one, 7 a file that is never written, and 9 an empty path. Id 8 gets no pointer. The last
        // entry in range, 546, lies at 0x633558 + 0x888 = 0x633DE0.
        image.put32(kPathTable + 4 * 5, kPaths);
        image.put32(kPathTable + 4 * 6, kPaths + 0x40);
        image.put32(kPathTable + 4 * 7, kPaths + 0x80);
        image.put32(kPathTable + 4 * 9, kPaths + 0xC0);
        image.put32(kPathTable + 4 * 546, kPaths);
        // Id 547 points to a good path on purpose, so that nothing but the range check can decline
        // it.
        image.put32(kPathTable + 4 * 547, kPaths);
        image.put32(kDescriptor, 28);
        image.put32(kSecondary + 24, 0x2424);
        image.put32(kSecondary + 28, 0x2828);
        return image;
    }();
    if (exe_image_loaded()) return;
    std::string error;
    if (!velora::test_support::install_synthetic_image(
            built.bytes, velora::test_support::synthetic_identity(built.bytes), &error))
        throw std::runtime_error(error);
}

struct StartOwnedImage : StartOwned {
    velora::test_support::OpenedInstall opened;

    // Writes one file in compressed form and one raw, matching the paths of ids 5 and 6. The image
    // spells them with backslashes and a leading one, so the row has to convert the path before it
    // asks the store.
    void SetUp() override {
        install_image();
        opened.install.write_sz("Data/five.sz", std::vector<uint8_t>(12, 5));
        opened.install.write("Data/raw.bin", std::vector<uint8_t>(12, 6));
        c->frontend.retail_store = &opened.store;
    }
    // Writes the addresses of the two descriptors into the course's first copy, at offsets 20 and
    // 24. They are image addresses, which the code under test must resolve through the image.
    void course(uint32_t descriptor, uint32_t secondary) {
        Bytes::store32(c->game_mode.course.first_copy + 20, descriptor);
        Bytes::store32(c->game_mode.course.first_copy + 24, secondary);
    }
};

TEST_F(StartOwnedImage, ResourceFileFoundCompressedIsAdmitted) {
    struct Row {
        const char* name;
        uint32_t id;
        bool answered;
    };
    const Row rows[] = {
        {"compressed file", 5, true},       {"last id", 546, true},        {"id past the table", 547, false},
        {"raw file only", 6, false},        {"missing file", 7, false},    {"no path pointer", 8, false},
        {"empty path", 9, false},
    };
    for (const Row& r : rows) {
        // Emptied for each row, so that a declined row is seen to admit nothing and an answered
        // one exactly its own id.
        n.admitted.clear();
        uint32_t result = 0;
        EXPECT_EQ(call(0x448AD0, {r.id, 7}, result), r.answered) << r.name;
        if (r.answered) {
            EXPECT_EQ(result, 0u) << r.name;
            EXPECT_EQ(n.admitted, (std::vector<uint32_t>{r.id})) << r.name;
        } else {
            EXPECT_TRUE(n.admitted.empty()) << r.name;
        }
    }
    // Without a store nothing is found.
    c->frontend.retail_store = nullptr;
    EXPECT_TRUE(declined(0x448AD0, {5, 7}));
    // The game-mode state's store serves as well.
    c->game_mode.retail_store = &opened.store;
    EXPECT_EQ(answered(0x448AD0, {5, 7}), 0u);
}

TEST_F(StartOwnedImage, CourseDescriptorWordZero) {
    course(kDescriptor, 0);
    EXPECT_EQ(answered(0x44C2D0), 28u);
    // An address that no image range covers must be declined and not read. A descriptor of 0 ends
    // the same way.
    course(kUncovered, 0);
    EXPECT_TRUE(declined(0x44C2D0));
    course(0, 0);
    EXPECT_TRUE(declined(0x44C2D0)) << "no descriptor";
}

// ------------------------------------------------------------ readiness

struct Readiness : StartOwned {
    // The context keeps a pointer to this pack, so the pack belongs to the fixture and stays in
    // place while contexts are swapped.
    LoaderAssetPack pack;

    // Builds the state in which both addresses are ready, so that a row can spoil one condition.
    // It also runs again for each new context, hence the pack is emptied first; otherwise its
    // records would pile up.
    void SetUp() override {
        pack.records.clear();
        // The asset's 100 bytes have to equal loader_bytes below. Asset 73 exists but is empty,
        // which must count as not ready just like a missing one.
        pack.records.push_back({47, 2, std::vector<uint8_t>(100, 1)});
        pack.records.push_back({73, 2, {}});
        c->frontend.loader_pack = &pack;
        NativeStartModeState& s = c->start;
        s.loader_asset_id = 47;
        s.loader_bytes = 100;
        s.size_latched = 1;
        c->frontend.event.shared_result = 1;
        c->frontend.event.shared_loader.step = 6;
        NativeFrontendLoaderState& l = c->frontend.loader;
        l.parts_pending = 0;
        l.morph_waiting = 0;
        l.more_to_load = 0;
        // Three loaded parts matter to 0x42DF90 alone: with two, 0x4299A0 is still ready.
        l.parts_loaded = 3;
    }
};

TEST_F(Readiness, EachConditionFailingAloneMakesItNotReady) {
    EXPECT_TRUE(native_start_owned_resource_ready(*c, 0x4299A0));
    EXPECT_TRUE(native_start_owned_resource_ready(*c, 0x42DF90));
    // 0x49BA80 is a call of the table and 0x4299A1 is one past a known address; neither has a
    // readiness of its own.
    for (uint32_t other : {0u, 0x448980u, 0x4299A1u, 0x49BA80u})
        EXPECT_FALSE(native_start_owned_resource_ready(*c, other)) << std::hex << other;

    struct Row {
        const char* name;
        void (*spoil)(NativeRuntimeContext&);
        bool ready_4299a0;  // 0x42DF90 is never ready in these
    };
    // The rows change one condition each. All but the last make both addresses not ready, so
    // 0x42DF90 needs everything 0x4299A0 needs and the three parts on top.
    const Row rows[] = {
        {"asset missing", [](NativeRuntimeContext& x) { x.start.loader_asset_id = 48; }, false},
        {"asset empty", [](NativeRuntimeContext& x) { x.start.loader_asset_id = 73; }, false},
        {"no pack", [](NativeRuntimeContext& x) { x.frontend.loader_pack = nullptr; }, false},
        {"size not latched", [](NativeRuntimeContext& x) { x.start.size_latched = 0; }, false},
        {"size differs", [](NativeRuntimeContext& x) { x.start.loader_bytes = 99; }, false},
        {"loader not ready", [](NativeRuntimeContext& x) { x.frontend.event.shared_result = 0; }, false},
        {"loader step 5", [](NativeRuntimeContext& x) { x.frontend.event.shared_loader.step = 5; }, false},
        {"parts pending", [](NativeRuntimeContext& x) { x.frontend.loader.parts_pending = 1; }, false},
        {"morph waiting", [](NativeRuntimeContext& x) { x.frontend.loader.morph_waiting = 1; }, false},
        {"more to load", [](NativeRuntimeContext& x) { x.frontend.loader.more_to_load = 1; }, false},
        {"two shared parts", [](NativeRuntimeContext& x) { x.frontend.loader.parts_loaded = 2; }, true},
    };
    for (const Row& r : rows) {
        auto fresh = std::make_unique<NativeRuntimeContext>();
        // A new context for each row, so that no spoiled value carries over. The old one is freed
        // at the end of the pass, which leaves the fixture's reference to the owned words unusable
        // from here on.
        std::swap(c, fresh);
        SetUp();
        r.spoil(*c);
        EXPECT_EQ(native_start_owned_resource_ready(*c, 0x4299A0), r.ready_4299a0) << r.name;
        EXPECT_FALSE(native_start_owned_resource_ready(*c, 0x42DF90)) << r.name;
    }
}

TEST_F(Readiness, TheInstallationIsAskedBeforeThePack) {
    velora::test_support::OpenedInstall opened;
    // Opened without any file written, so the lookup in the store fails and must go on to the pack
    // instead of ending as not ready.
    c->frontend.retail_store = &opened.store;
    // The installation has no asset 47: the pack's serves.
    EXPECT_TRUE(native_start_owned_resource_ready(*c, 0x4299A0));
}

// ------------------------------------------------------------ scene owner

struct SceneOwnerStep : StartOwnedImage {};

TEST_F(SceneOwnerStep, AFirstMissingServiceSkipsTheSceneOwner) {
    c->start.first_missing_service = 0x4B00D0;
    // A different address, so that the check below shows it replaced by the first missing service.
    // The call is counted although the owner never runs, and it is not counted as completed.
    c->start.next_service = 0x448980;
    EXPECT_EQ(answered(0x49BA80), 0u);
    EXPECT_EQ(n.owner_calls, 0u);
    EXPECT_EQ(c->start.next_service, 0x4B00D0u);
    EXPECT_EQ(o.scene_owner_calls, 1u);
    EXPECT_EQ(o.scene_owner_completed, 0u);
}

TEST_F(SceneOwnerStep, InputsComeFromTheContextAndTheCourseDescriptor) {
    c->frontend.event.race_variant = 7;
    c->mission_events.mission_scene = 3;
    course(kDescriptor, kSecondary);
    // The extra word comes from the course copy itself and not through a descriptor. It is
    // therefore still delivered in the rows whose secondary descriptor cannot be read.
    Bytes::store32(c->game_mode.course.first_copy + 100, 0xE100);
    struct Row {
        const char* name;
        uint8_t loaded;
        uint32_t secondary;
        uint32_t lane2, lane3, extra;
    };
    // The course words count only when the loaded byte is exactly 1. With 2 both lanes and the
    // extra stay 0, yet the branch flag still passes the 2 on unchanged. An unreadable or absent
    // descriptor clears the lanes alone.
    const Row rows[] = {
        {"course loaded", 1, kSecondary, 0x2424, 0x2828, 0xE100},
        {"course not loaded", 0, kSecondary, 0, 0, 0},
        {"loaded byte 2", 2, kSecondary, 0, 0, 0},
        {"descriptor outside the image", 1, kUncovered, 0, 0, 0xE100},
        {"no descriptor", 1, 0, 0, 0, 0xE100},
    };
    for (const Row& r : rows) {
        c->game_mode.course.loaded = r.loaded;
        course(kDescriptor, r.secondary);
        EXPECT_EQ(native_scene_owner_step(*c), 0u) << r.name;
        const SceneOwnerInputs& in = n.inputs_seen;
        EXPECT_EQ(in.mode, 7u) << r.name;
        EXPECT_EQ(in.race_kind, 3u) << r.name;
        EXPECT_EQ(in.branch_flag, r.loaded) << r.name;
        EXPECT_EQ(in.lane2_key, r.lane2) << r.name;
        EXPECT_EQ(in.lane3_key, r.lane3) << r.name;
        EXPECT_EQ(in.course_extra, r.extra) << r.name;
    }
}

TEST_F(SceneOwnerStep, TheStageWordAndCallsGoThroughAndCompletionIsCounted) {
    c->start.stage_word = 5;
    // A leftover from an earlier step. If it were not cleared first, a step that missed nothing
    // would still name a service to wait for.
    c->start.next_service = 0x1234;
    n.stage_after = 61;
    n.owner_answer = 0;
    EXPECT_EQ(answered(0x49BA80), 0u);
    EXPECT_EQ(n.stage_seen, 5u);
    EXPECT_EQ(c->start.stage_word, 61u);
    EXPECT_EQ(c->start.next_service, 0u) << "cleared before the step";

    // The scene owner's calls reach the scene-owner service of this
    // context: 0x4F21B0 answers 1, an address it does not list is a fault
    // there.
    n.forwarded = {0x4F21B0, 0x123456};
    n.stage_after = 9;
    EXPECT_EQ(answered(0x49BA80), 0u);
    EXPECT_EQ(n.answers, (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(c->start.first_missing_service, 0x123456u);
    EXPECT_EQ(c->start.next_service, 0x123456u);

    // Must be cleared, since a recorded missing service would make the step skip the owner, as the
    // first test of this group shows.
    c->start.first_missing_service = 0;
    n.forwarded = {0x123456};
    // The owner asks for the unknown address again and yet answers 1. The completion wins: the
    // step answers 1 and leaves next_service at 0.
    n.owner_answer = 1;
    EXPECT_EQ(answered(0x49BA80), 1u);
    EXPECT_EQ(c->start.next_service, 0u) << "a completed step clears it";
    EXPECT_EQ(o.scene_owner_calls, 3u);
    EXPECT_EQ(o.scene_owner_completed, 1u);
    EXPECT_EQ(n.owner_calls, 3u);
}

TEST_F(SceneOwnerStep, WithoutASceneOwnerTheStepAnswersZero) {
    guard.entries().scene_owner_49ba80 = nullptr;
    // Compared as a difference, because the count may already be above 0 when this test starts.
    const auto before = velora::driving::service_hole_count("scene_owner_49ba80", "module entry");
    EXPECT_EQ(answered(0x49BA80), 0u);
    EXPECT_EQ(velora::driving::service_hole_count("scene_owner_49ba80", "module entry"), before + 1);
    // The attempt is counted even with no owner to call, and the answer 0 means not completed, so
    // the caller would simply try again.
    EXPECT_EQ(o.scene_owner_calls, 1u);
    EXPECT_EQ(o.scene_owner_completed, 0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
