// The race's car slots: each routine arms its event slots with one routine
// record and queues the cars, in the order and with the bytes the race's
// vehicle construction reads back.
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kSlots = 0x799B30, kFlags = 0x79FB48, kDescriptors = 0x599808, kRecords = 0x59BE78;
constexpr std::uint32_t kSetup = 0x440110, kVehicle = 0x49FA80, kRecorded = 0x4AD1A0, kGhost = 0x4ACFC0,
                        kSlotWord = 0x49F7C0;

std::uint32_t slot_at(std::uint32_t s) { return kSlots + 60 * s; }
// The synthetic routine words of record r and the descriptor word of slot s.
std::uint32_t routine_word(std::uint32_t r, std::uint32_t w) { return 0x00500000 + 0x100 * r + 0x10 * w; }
std::uint32_t descriptor_word(std::uint32_t s) { return 0xDE500000 + s; }

class RaceCarSlotsTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kSlots, 410 * 60 + 410);
        std::vector<std::uint32_t> descriptors;
        for (std::uint32_t s = 8; s <= 13; ++s)
            for (std::uint32_t w = 0; w < 6; ++w) descriptors.push_back(w == 5 ? descriptor_word(s) : 0xBAD00000 + w);
        f.image32(kDescriptors + 24 * 8, descriptors);
        for (const auto& [first, last] : {std::pair{40u, 42u}, std::pair{87u, 91u}}) {
            std::vector<std::uint32_t> words;
            for (std::uint32_t r = first; r <= last; ++r)
                for (std::uint32_t w = 0; w < 5; ++w) words.push_back(routine_word(r, w));
            f.image32(kRecords + 20 * first, words);
        }
        for (const std::uint32_t a : {kSetup, kRecorded, kGhost, kSlotWord}) f.stand_in(a, 0);
        f.stand_in(kVehicle, 0, [this](TranslatedFixture&, const PcRaceCall&) { return queue_answer; });
        reset();
    }
    // Slots 8 to 13: flag bytes with bits of every kind set, work words that
    // must survive, and routine words that must be replaced.
    void reset() {
        f.calls.clear();
        for (std::uint32_t s = 8; s <= 13; ++s) {
            f.put8(kFlags + s, kFlagsBefore[s - 8]);
            f.put32(slot_at(s) + 0x08, 0x3000 + s);
            for (std::uint32_t o = 0x0C; o <= 0x20; o += 4) f.put32(slot_at(s) + o, 0xEEEEEEEE);
        }
    }

    static constexpr std::uint8_t kFlagsBefore[6] = {0xFF, 0x00, 0x1A, 0xE0, 0x18, 0x42};

    // The writes of slot s armed with record r: bit 0 set, bits 3 and 4
    // clear, the others kept; the descriptor word and the five routines
    // (the shadow routine `shadow` or the record's); the work word
    // untouched. A row states every armed slot's and nothing else: the
    // other slots, and all of guest memory, stay.
    static void armed(test_support::GuestWrites& w, std::uint32_t s, std::uint32_t r, bool shadow = true) {
        w.u8(kFlags + s, static_cast<std::uint8_t>((kFlagsBefore[s - 8] & 0xE6) | 1));
        w.u32(slot_at(s) + 0x0C, descriptor_word(s));
        for (std::uint32_t k = 0; k < 5; ++k) w.u32(slot_at(s) + 0x10 + 4 * k, k == 3 && !shadow ? 0u : routine_word(r, k));
    }
    static Logged vehicle(std::uint32_t slot, std::uint32_t first, std::uint32_t parameter, std::uint32_t second) {
        return {kVehicle, kAnyEcx, {slot, first, parameter, second, 0x4081}};
    }

    std::uint32_t queue_answer = 1;
};

TEST_F(RaceCarSlotsTest, PlayerCarGoesThroughTheEventSetupAndPassesTheQueuesAnswer) {
    for (const auto& [routine, record] : {std::pair{0x440480u, 40u}, std::pair{0x4404B0u, 41u}})
        for (const std::uint32_t answer : {1u, 0u}) {
            SCOPED_TRACE(std::to_string(routine) + " answer " + std::to_string(answer));
            reset();
            queue_answer = answer;
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(routine, 0, {0x00012345, 0x7A7A0107}, 0x55555555);
            EXPECT_EQ(r.eax, answer);
            EXPECT_EQ(r.removed, 0u);
            expect_log({{kSetup, kAnyEcx, {8, record}}, vehicle(8, 0, 0x00012345, 0x07)});
            // The event set-up arms the slot, not the routine itself.
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        }
}

TEST_F(RaceCarSlotsTest, PlayerAndThreeRecordedCarsWithoutShadowRoutines) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4404E0, 0, {0xCAFE});
    EXPECT_EQ(r.removed, 0u);
    test_support::GuestWrites w;
    for (std::uint32_t s = 8; s <= 11; ++s) armed(w, s, 42, false);
    EXPECT_TRUE(diff.wrote(w));
    expect_log({vehicle(8, 0, 0xCAFE, 0),
                {kRecorded, kAnyEcx, {9, 2, 0, 0}},
                {kRecorded, kAnyEcx, {10, 3, 0, 0}},
                {kRecorded, kAnyEcx, {11, 4, 0, 0}}});
}

TEST_F(RaceCarSlotsTest, FourVehiclesWithThePlayerInItsPlace) {
    const struct {
        std::uint32_t place_word;
        std::uint32_t parameter;
        std::uint32_t firsts[4];
    } cases[] = {
        {0, 6, {0, 1, 2, 3}},
        {1, 0, {1, 0, 2, 3}},
        {2, 9, {2, 1, 0, 3}},
        {3, 5, {3, 1, 2, 0}},
        {0xABCD0102, 9, {2, 1, 0, 3}},  // only the low byte is the place
        // Beyond the four places: parameter 0 instead of a word past the table.
        {4, 0, {4, 1, 2, 3}},
        {0xFF, 0, {0xFF, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place_word);
        reset();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x440590, 0, {c.place_word});
        EXPECT_EQ(r.removed, 0u);
        test_support::GuestWrites w;
        for (std::uint32_t s = 8; s <= 11; ++s) armed(w, s, 91);
        EXPECT_TRUE(diff.wrote(w));
        std::vector<Logged> expected;
        for (std::uint32_t i = 0; i < 4; ++i) {
            expected.push_back(vehicle(8 + i, c.firsts[i], i == 0 ? c.parameter : 0, 0));
            expected.push_back({kSlotWord, kAnyEcx, {8 + i, 60}});
        }
        expect_log(expected);
    }
}

TEST_F(RaceCarSlotsTest, RecordedAndGhostCarsFromSlotNine) {
    const struct {
        std::uint32_t routine, record, queue;
    } kinds[] = {{0x440750, 87, kRecorded}, {0x4407E0, 88, kGhost}};
    const struct {
        std::uint32_t n;
        std::uint32_t cars;
    } counts[] = {{2, 2}, {0, 0}, {0xFF, 0}, {0x80, 0}, {0x12345603, 3}, {5, 5}};  // no room check of its own
    for (const auto& k : kinds)
        for (const auto& n : counts) {
            SCOPED_TRACE(std::to_string(k.routine) + " n " + std::to_string(n.n));
            reset();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(k.routine, 0, {n.n}, 0x11223344);
            EXPECT_EQ(r.removed, 0u);
            EXPECT_EQ(r.eax & 0xFF, n.n & 0xFF);
            std::vector<Logged> expected;
            test_support::GuestWrites w;
            for (std::uint32_t i = 0; i < n.cars; ++i) {
                armed(w, 9 + i, k.record);
                expected.push_back({k.queue, kAnyEcx, {9 + i, i + 1, 0, 0}});
            }
            EXPECT_TRUE(diff.wrote(w)) << "slot 8 and the slots past the cars untouched";
            expect_log(expected);
        }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
