// The race selection bytes and the arcade record choice's accessors, the
// choice of the fastest default recorded car (the loader standing in over
// synthetic records), the recorded-car slots' addresses and stub calls, the
// car event entries, and the block copy and 1.0 constant beside them.
#include <bit>
#include <functional>
#include <map>
#include <tuple>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSecondByte = 0x83DAE8, kStage = 0x83DAE9, kTrack = 0x83DB01, kModel = 0x83DB08,
                        kChoice = 0x842850, kPairIndex = 0x842851, kArcadeStage = 0x842874, kPairs = 0x5C6B7C,
                        kSlot0 = 0x83DB70, kSlot1 = 0x83EB44, kSlot3 = 0x840AEC, kSlotWords = 0x680BF4,
                        kFrameCounters = 0x841F90, kFastForward = 0x841B40;
constexpr std::uint32_t kLoad = 0x480BC0, kEmpty = 0x49A650, kShadows = 0x46BB20,
                        kGhostRelease = 0x470560, kDisplay = 0x46BD30;
constexpr std::uint32_t kMagic = 0x544F4851;
constexpr std::uint32_t kOut = 0x0C600000, kCar = 0x0C610000, kBlocks = 0x0C620000;

struct Load {
    std::uint32_t record, stage, level, kind, number;
    bool operator==(const Load&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Load& l) {
    return o << std::hex << "{" << l.record << ", " << l.stage << ", " << l.level << ", " << l.kind << ", " << l.number
             << "}";
}

class RaceSelectionTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x83DA00, 0x4700);
        f.block(0x842800, 0x100);
        f.block(0x680B00, 0x200);
        f.block(kOut, 0x100);
        f.block(kCar, 0x1100);
        f.block(kBlocks, 0x2000);
        // The pair table, with the entry before it that index -1 reads.
        f.image(kPairs - 2, {0xE1, 0xE2, 0x01, 0x00, 0x00, 0x02, 0x01, 0x01, 0x00, 0x01, 0x01, 0x02});
        f.image32(0x62806C, {std::bit_cast<std::uint32_t>(1.0f)});
        // The records work and the race setting byte the records reset reads.
        f.block(0x80FB40, 0x914);
        f.block(0x780200, 0x100);
        for (const std::uint32_t a : {kEmpty, kShadows, kGhostRelease}) f.stand_in(a, 0);
        f.stand_in(kDisplay, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x4D4D; });
        // The loader clears the record, then a file that `files` names (by
        // level, kind and the number's low byte) gives its split time and
        // model; the second byte is the model plus 0x40, and the record's
        // bytes after the header carry the model too.
        f.stand_in(kLoad, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            loads.push_back({c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
            fx.write(c.args[0], std::vector<std::uint8_t>(4052, 0));
            const auto it = files.find({c.args[2] & 0xFF, c.args[3], c.args[4] & 0xFF});
            if (it == files.end()) return 0u;
            const auto [time, model] = it->second;
            fx.write(c.args[0] + 64, std::vector<std::uint8_t>(4052 - 64, model));
            fx.put32(c.args[0], kMagic);
            fx.put32(c.args[0] + 4, static_cast<std::uint32_t>(time));
            fx.put8(c.args[0] + 40, model);
            fx.put8(c.args[0] + 49, static_cast<std::uint8_t>(model + 0x40));
            return 0u;
        });
        f.put32(kFrameCounters, 0x11);
        f.put32(kFastForward, 0x22);
        f.write(kOut, {0xAA, 0xAA, 0xAA, 0xAA});
    }
    // The default car chosen: the two report bytes.
    std::pair<std::uint8_t, std::uint8_t> choose(std::uint32_t ecx = 0) {
        loads.clear();
        f.calls.clear();
        f.put32(0x810128, 0x77);
        f.put8(0x78024C, 5);
        const auto r = f.run(0x49F510, ecx, {8, kOut + 1, kOut + 2});
        EXPECT_EQ(r.removed, 0u);
        // The records work reset first, with the flag 0: its state 2 and the
        // race's setting byte as its mode.
        EXPECT_EQ(f.u32(0x810128), 2u);
        EXPECT_EQ(f.u8(0x810444), 5u);
        EXPECT_EQ(f.u32(kFrameCounters), 0u);
        EXPECT_EQ(f.u32(kFastForward), 0u);
        EXPECT_EQ(f.u8(kOut), 0xAAu);
        EXPECT_EQ(f.u8(kOut + 3), 0xAAu);
        return {f.u8(kOut + 1), f.u8(kOut + 2)};
    }

    // (level, kind, number) -> (split time, model)
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::pair<std::int32_t, std::uint8_t>> files;
    std::vector<Load> loads;
};

TEST_F(RaceSelectionTest, AccessorsKeepOrReplaceEaxAsEachDoes) {
    f.put8(kStage, 0x91);
    f.put8(kTrack, 0x92);
    f.put8(kModel, 0x93);
    f.put8(kSecondByte, 0x94);
    f.put8(kArcadeStage, 0x95);
    const struct {
        std::uint32_t routine, eax;
    } reads[] = {{0x49EEE0, 0x12345691}, {0x49EEF0, 0x12345692}, {0x49EF00, 0x12345693},
                 {0x49EF10, 0x12345694}, {0x4B7110, 0x12345695}};
    for (const auto& r : reads) {
        const auto out = f.run(r.routine, 0, {}, 0x12345678);
        EXPECT_EQ(out.eax, r.eax) << std::hex << r.routine;
        EXPECT_EQ(out.removed, 0u);
    }
    // The setters store the argument's low byte and return it in AL.
    auto out = f.run(0x49EF20, 0, {0x777701FE}, 0xAABBCCDD);
    EXPECT_EQ(f.u8(kModel), 0xFEu);
    EXPECT_EQ(out.eax, 0xAABBCCFEu);
    out = f.run(0x49EF30, 0, {0x0203}, 0xAABBCCDD);
    EXPECT_EQ(f.u8(kSecondByte), 0x03u);
    EXPECT_EQ(out.eax, 0xAABBCC03u);
    EXPECT_EQ(f.u8(kStage), 0x91u);  // its neighbour untouched
    // The choice flag replaces the whole of EAX, sign-extended.
    for (const auto& [flag, eax] : {std::pair{0x01u, 0x01u}, std::pair{0xFFu, 0xFFFFFFFFu}, std::pair{0u, 0u}}) {
        f.put8(kChoice, static_cast<std::uint8_t>(flag));
        EXPECT_EQ(f.run(0x4B7100, 0, {}, 0x12345678).eax, eax);
    }
    // The pair's kind and level: the signed index with its low byte replaced.
    const struct {
        std::uint8_t index;
        std::uint32_t kind, level;
    } pairs[] = {{0, 0x01, 0x00}, {3, 0x00, 0x01}, {4, 0x01, 0x02}, {0xFF, 0xFFFFFFE1, 0xFFFFFFE2}};
    for (const auto& p : pairs) {
        f.put8(kPairIndex, p.index);
        EXPECT_EQ(f.run(0x4B7130, 0, {}, 0x12345678).eax, p.kind) << int(p.index);
        EXPECT_EQ(f.run(0x4B7120, 0, {}, 0x12345678).eax, p.level) << int(p.index);
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(RaceSelectionTest, SlotAddressesAndTheirStubCalls) {
    for (const auto& [n, address] : {std::pair{0u, kSlot0}, std::pair{1u, kSlot1}, std::pair{3u, kSlot3},
                                     std::pair{0x10000000u, kSlot0 + 0x10000000u * 4052u}}) {
        const auto r = f.run(0x49F830, 0, {n});
        EXPECT_EQ(r.eax, address);
        EXPECT_EQ(r.removed, 0u);
    }
    for (std::uint32_t k = 0; k < 4; ++k) f.put32(kSlotWords + 4 * k, 0x100 + k);
    f.put32(kSlotWords + 16, 0x999);
    f.run(0x49F800, 0, {});
    const auto calls = f.calls_to(kEmpty);
    ASSERT_EQ(calls.size(), 4u);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(calls[k].args[0], kSlot0 + 4052 * k);
        EXPECT_EQ(calls[k].args[1], 0x100 + k);
    }
    EXPECT_EQ(calls[3].args[0], kSlot3);
}

TEST_F(RaceSelectionTest, CarEventEntries) {
    // Display: the car display with the caller's stack and its result.
    auto r = f.run(0x49F780, 0, {kCar, 5, 6});
    EXPECT_EQ(r.eax, 0x4D4Du);
    EXPECT_EQ(r.removed, 0u);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(f.calls[0].args, f.calls[0].args + 3), (std::vector<std::uint32_t>{kCar, 5, 6}));
    // Destroy: a queued car's shadows, any other car's ghost release.
    for (const auto& [kind, want] : {std::pair{8u, std::vector<std::uint32_t>{kEmpty, kShadows}},
                                     std::pair{9u, std::vector<std::uint32_t>{kGhostRelease}},
                                     std::pair{0x108u, std::vector<std::uint32_t>{kGhostRelease}}}) {
        f.calls.clear();
        f.put32(kCar, kind);
        r = f.run(0x49F790, 0, {kCar});
        EXPECT_EQ(r.removed, 0u);
        std::vector<std::uint32_t> got;
        for (const PcRaceCall& c : f.calls) {
            got.push_back(c.address);
            EXPECT_EQ(c.args[0], kCar);
        }
        EXPECT_EQ(got, want) << kind;
    }
}

TEST_F(RaceSelectionTest, TheArcadeChoiceLoadsTwoRecordsOfItsStageLevelAndKind) {
    f.put8(kChoice, 1);
    f.put8(kPairIndex, 4);  // kind 1, level 2
    f.put8(kArcadeStage, 0x85);
    files = {{{2, 1, 0}, {500, 0x11}}, {{2, 1, 1}, {400, 0x12}}};
    const auto [model, second] = choose(0x12345600);
    EXPECT_EQ(loads, (std::vector<Load>{{kSlot0, 0xFFFFFF85, 2, 1, 0}, {kSlot1, 0xFFFFFF85, 2, 1, 1}}));
    EXPECT_EQ(model, 0x12);  // the faster second record
    EXPECT_EQ(second, 0x52);
    EXPECT_EQ(f.read(kSlot0, 4052), f.read(kSlot1, 4052));
}

TEST_F(RaceSelectionTest, TheRacesStageLoadsEightRecordsInTheirOrder) {
    f.put8(kChoice, 0);
    f.put8(kStage, 9);
    const auto [model, second] = choose(0xABCDEF77);
    // The passes' numbers carry the rest of the routine's own word.
    const std::uint32_t n0 = 0xABCDEF00, n1 = 0xABCDEF01;
    EXPECT_EQ(loads, (std::vector<Load>{{kSlot0, 9, 1, 1, 0},
                                        {kSlot1, 9, 1, 1, 1},
                                        {kSlot1, 9, 1, 0, n0},
                                        {kSlot1, 9, 1, 0, n1},
                                        {kSlot1, 9, 0, 1, n0},
                                        {kSlot1, 9, 0, 1, n1},
                                        {kSlot1, 9, 0, 0, n0},
                                        {kSlot1, 9, 0, 0, n1}}));
    // No file at all: slot 0 stays invalid and the report is car 0, byte 1.
    EXPECT_EQ(model, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(f.u32(kSlot0), 0u);
}

TEST_F(RaceSelectionTest, TheFastestValidRecordIsKept) {
    f.put8(kChoice, 0);
    struct Case {
        const char* what;
        std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::pair<std::int32_t, std::uint8_t>> files;
        std::uint8_t model, second;
    };
    const Case cases[] = {
        {"the fastest of all eight",
         {{{1, 1, 0}, {900, 1}}, {{1, 1, 1}, {800, 2}}, {{1, 0, 0}, {850, 3}}, {{1, 0, 1}, {300, 4}},
          {{0, 1, 0}, {700, 5}}, {{0, 1, 1}, {301, 6}}, {{0, 0, 0}, {299, 7}}, {{0, 0, 1}, {1000, 8}}},
         7, 0x47},
        {"equal times keep the earlier", {{{1, 1, 0}, {500, 1}}, {{1, 0, 1}, {500, 2}}, {{0, 0, 0}, {500, 3}}}, 1, 0x41},
        {"a negative time is faster", {{{1, 1, 0}, {100, 1}}, {{0, 1, 1}, {-5, 2}}}, 2, 0x42},
        // Slot 0's own validity is not asked: empty, its time 0 keeps a
        // valid record with a positive time out.
        {"slot 0 empty, a positive candidate", {{{1, 1, 1}, {50, 2}}, {{0, 0, 0}, {60, 3}}}, 0, 1},
        {"slot 0 empty, a negative candidate", {{{1, 0, 0}, {-1, 4}}}, 4, 0x44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files = c.files;
        const auto [model, second] = choose();
        EXPECT_EQ(model, c.model);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(loads.size(), 8u);
        if (c.model != 0) {
            // The whole record was copied over slot 0.
            EXPECT_EQ(f.read(kSlot0 + 64, 4052 - 64), std::vector<std::uint8_t>(4052 - 64, c.model));
        }
    }
}

TEST_F(RaceSelectionTest, BlockCopyWordsThenBytes) {
    for (const std::uint32_t count : {0u, 3u, 4u, 7u, 4052u}) {
        SCOPED_TRACE(count);
        std::vector<std::uint8_t> source(4060), before(4060, 0xEE);
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 7 + 1);
        f.write(kBlocks, source);
        f.write(kBlocks + 0x1000, before);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x449A60, 0x5555, {kBlocks + 0x1000, kBlocks, count}, 0x1234);
        // The count's bytes into the destination; the source and the bytes
        // past the count as they were.
        test_support::GuestWrites writes;
        if (count != 0) writes.bytes(kBlocks + 0x1000, std::vector<std::uint8_t>(source.begin(), source.begin() + count));
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.eax, count);
        EXPECT_EQ(r.ecx, 0u);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.edx, 0xD0D0D0D0u);
        auto want = before;
        std::copy(source.begin(), source.begin() + count, want.begin());
        EXPECT_EQ(f.read(kBlocks + 0x1000, 4060), want);
        EXPECT_TRUE(f.calls.empty());
    }
}

TEST_F(RaceSelectionTest, TheOneConstantInStZero) {
    const auto r = f.run(0x401070, 0x5555, {}, 0x1234);
    EXPECT_EQ(r.fpu_top, 7u);  // one value pushed
    EXPECT_EQ(r.st0, 1.0);
    EXPECT_EQ(r.eax, 0x1234u);
    EXPECT_EQ(r.ecx, 0x5555u);
    EXPECT_EQ(r.edx, 0xD0D0D0D0u);
    EXPECT_EQ(r.removed, 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
