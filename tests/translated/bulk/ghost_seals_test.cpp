// The translated ghost routines through the bulk set: the guarded and the
// plain seal (600 and 601 frames, an empty recording, a CRC that verifies,
// a heap with no room for the work block), the loaded ghosts' names and
// cars, the third ghost taken over, the save slot's open and write, and
// the end-of-race decision.
#include <array>
#include <cstring>
#include <string>

#include "race_setup_fixture.h"

#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kGlobals = 0x7F8D80, kRecording = 0x0C300000, kLoaded = 0x0C400000, kHeap = 0x0C600000;
constexpr std::uint32_t kRecordSize = 40108, kMagic = 0x544F484E, kCrcTable = 0x5A27D8;
constexpr std::uint32_t kFrames = 0x4505D0, kRaceTime = 0x451180, kSection = 0x450610, kRoute = 0x450320;
constexpr std::uint32_t kMalloc = 0x580253, kFree = 0x580BC2, kLength = 0x4662F0, kCrc = 0x449A80;
constexpr std::uint32_t kDecides = 0x465EC0, kRaceNumber = 0x48B320, kMission4 = 0x4962A0, kNativeSeal = 0x4675F0;
constexpr std::uint32_t kPath = 0x466BE0, kOpen = 0x416700, kWrite = 0x4168D0, kFlush = 0x4167F0;

// A CRC-16 table of the image's form (256 little-endian u16), here the
// CCITT polynomial's.
std::array<std::uint16_t, 256> crc_table() {
    std::array<std::uint16_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i << 8);
        // Each entry is its index shifted through eight steps, the top bit deciding whether the
        // polynomial is mixed in. For index 1, seven shifts take 0x0100 to 0x8000, and the eighth
        // drops that bit and leaves 0x1021.
        for (int b = 0; b < 8; ++b) c = static_cast<std::uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1);
        t[i] = c;
    }
    return t;
}
// Takes the high byte first and starts from 0xFFFF, so no bytes give 0xFFFF. A first byte of 0xFF
// picks entry 0, which is 0, and leaves 0xFF00.
std::uint16_t crc16(const std::vector<std::uint8_t>& bytes) {
    static const auto t = crc_table();
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) crc = static_cast<std::uint16_t>((crc << 8) ^ t[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

class GhostSealTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kGlobals, 0x7F9420 - kGlobals);
        f.block(0x830C00, 0x40);
        f.block(0x64BF00, 0x100);
        f.block(kRecording, kRecordSize + 4);
        f.block(kLoaded, 3 * kRecordSize);
        f.block(kHeap, 0x20000);
        f.put32(0x7F9228, kRecording);
        std::vector<std::uint8_t> table;
        // The low byte goes first, as the guest reads its 16-bit words.
        for (const std::uint16_t e : crc_table()) table.push_back(e & 0xFF), table.push_back(e >> 8);
        f.image(kCrcTable, table);
        const char name[] = "RIDER";
        // The array's size counts the terminator, so six bytes are written.
        f.write(0x830C10, std::vector<std::uint8_t>(name, name + sizeof name));
        f.stand_in(kFrames, 0, [this](TranslatedFixture&, const PcRaceCall&) { return frames; });
        f.stand_in(kRaceTime, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x7000 + c.args[0]; });
        // The answer carries both arguments, so a stored word tells which section and part it was
        // asked for: 0x0E03 is section 14, part 3.
        f.stand_in(kSection, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x100 * c.args[0] + c.args[1]; });
        // The high byte is junk, since the course field is one byte and must receive just 0x42.
        f.stand_in(kRoute, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xAB42u; });
        f.stand_in(kMalloc, 0, [this](TranslatedFixture&, const PcRaceCall&) { return heap_room ? kHeap : 0u; });
        f.stand_in(kFree, 0);
        f.stand_in(kLength, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // A head of 288 bytes, then 20 for the first packet and 8 for each one after it: five
            // packets give 340, nine give 372.
            return 288 + 20 + 8 * (fx.u32(c.args[0] + 0xF8) - 1);
        });
        f.stand_in(kCrc, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            // The upper half is set so that a routine storing the whole of eax is caught when the
            // stored word's upper half is checked.
            return 0xFFFF0000u | crc16(fx.read(c.args[0], c.args[1]));  // the CRC is ax
        });
        f.stand_in(kRaceNumber, 0, [this](TranslatedFixture&, const PcRaceCall&) { return race; });
        f.stand_in(kDecides, 0, [this](TranslatedFixture&, const PcRaceCall&) { return decides; });
        f.stand_in(kMission4, 0, [this](TranslatedFixture&, const PcRaceCall&) { return mission4; });
        f.stand_in(kNativeSeal, 0);
        // A recording of five packets with junk where the head will go.
        for (std::uint32_t i = 0; i < 0x120; i += 4) f.put32(kRecording + i, 0x5A5A5A5A);
        // The record's own count and the global packet counter differ on purpose: a seal that
        // copies the counter leaves 9, one that keeps the record's count leaves 5.
        f.put32(kRecording + 0xF8, 5);
        f.put32(0x7F8EF4, 9);
        for (std::uint32_t i = 0x120; i < 0x200; ++i) f.put8(kRecording + i, static_cast<std::uint8_t>(i * 7));
    }
    std::uint32_t frames = 601, race = 0x0012, decides = 1, mission4 = 0;
    bool heap_room = true;

    // Checks the fields both seals write, and with guarded set also the time, the section table
    // and the packet count, which the plain seal leaves alone. It works from the length stored in
    // the record, so it holds for any packet count.
    void expect_sealed(bool guarded, std::uint8_t course) {
        EXPECT_EQ(f.u32(kRecording), kMagic);
        EXPECT_EQ(f.read(kRecording + 0x104, 6), (std::vector<std::uint8_t>{'R', 'I', 'D', 'E', 'R', 0}));
        EXPECT_EQ(f.u8(kRecording + 0x11D), course);
        const std::uint32_t length = f.u32(kRecording + 0x100);
        EXPECT_EQ(length, 288u + 20 + 8 * (f.u32(kRecording + 0xF8) - 1));
        if (guarded) {
            EXPECT_EQ(f.u32(kRecording + 4), 0x7001u);
            EXPECT_EQ(f.u32(kRecording + 8), 0u);
            // The last word of a table of 15 rows of four, starting at 8; it ends at 0xF8, where
            // the packet count begins.
            EXPECT_EQ(f.u32(kRecording + 8 + 16 * 14 + 12), 0x0E03u);
            EXPECT_EQ(f.u32(kRecording + 0xF8), 9u);  // the packet counter
        }
        // The CRC verifies: the record with its CRC word 0xFFFF.
        auto bytes = f.read(kRecording, length);
        const std::uint32_t stored = f.u32(kRecording + 0xFC);
        EXPECT_EQ(stored >> 16, 0u);
        // The CRC covers its own word, which holds 0x0000FFFF while the sum is taken. Recomputing
        // over the stored value would give a different result.
        bytes[0xFC] = bytes[0xFD] = 0xFF;
        bytes[0xFE] = bytes[0xFF] = 0;
        EXPECT_EQ(stored, crc16(bytes));
    }
};

TEST_F(GhostSealTest, GuardedSealAt601FramesWithItsWorkBlock) {
    // Just the low byte of eax reaches the course field, so the set upper half must not matter.
    const auto r = f.run(0x4664B0, 0, {}, 0xFFFF0012);
    EXPECT_EQ(r.removed, 0u);
    expect_sealed(true, 0x12);
    EXPECT_EQ(f.calls_to(kSection).size(), 60u);
    ASSERT_EQ(f.calls_to(kMalloc).size(), 1u);
    EXPECT_EQ(f.calls_to(kMalloc)[0].args[0], 40448u);
    ASSERT_EQ(f.calls_to(kFree).size(), 1u);
    EXPECT_EQ(f.calls_to(kFree)[0].args[0], kHeap);
    EXPECT_EQ(f.calls_to(kCrc).at(0).args[0], kHeap);  // taken over the block's copy
    // The two end up equal over the whole record, the CRC word included, although the sum was
    // taken in the block.
    EXPECT_EQ(f.read(kHeap, kRecordSize), f.read(kRecording, kRecordSize));
    // The block is 40448 bytes and the record 40108, which leaves 340 bytes behind the copy; the
    // first word of them is checked.
    EXPECT_EQ(f.u32(kHeap + kRecordSize), 0u);  // the rest of the block zeroed
}

TEST_F(GhostSealTest, GuardedSealWritesNothingAt600FramesOrWithoutPackets) {
    frames = 600;
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4664B0, 0, {}, 0x12);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "600 frames";
    frames = 601;
    // The global counter still says 9 here. The empty log shows that the record's count is tested
    // before the frame count is even asked for.
    f.put32(kRecording + 0xF8, 0);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4664B0, 0, {}, 0x12);
    EXPECT_TRUE(f.calls.empty());  // the record's own count, whatever the counter says
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no packets";
}

TEST_F(GhostSealTest, PlainSealTakesTheRouteAndKeepsTheHead) {
    // The 5 in eax's low byte must be ignored: the course comes from the route's answer instead.
    f.run(0x4665E0, 0, {}, 0x8005);
    expect_sealed(false, 0x42);
    EXPECT_EQ(f.u32(kRecording + 4), 0x5A5A5A5Au);
    EXPECT_EQ(f.u32(kRecording + 0xF8), 5u);
    EXPECT_TRUE(f.calls_to(kFrames).empty());
}

TEST_F(GhostSealTest, SealWithoutRoomForTheWorkBlockStillStoresItsCrc) {
    heap_room = false;
    f.run(0x4664B0, 0, {}, 0x12);
    expect_sealed(true, 0x12);
    // With no block the sum is taken over the recording in place, and nothing may be freed.
    EXPECT_EQ(f.calls_to(kCrc).at(0).args[0], kRecording);
    EXPECT_TRUE(f.calls_to(kFree).empty());
}

TEST_F(GhostSealTest, LoadedGhostNames) {
    EXPECT_EQ(f.run(0x466D20, 0, {1}).eax, 0u);  // none loaded
    // With this flag set the name comes from a fixed global address, although no recordings are
    // loaded yet.
    f.put8(0x7F8EF0, 1);
    EXPECT_EQ(f.run(0x466D20, 0, {1}).eax, 0x7F9208u);
    f.put8(0x7F8EF0, 0);
    f.put32(0x7F9224, kLoaded);
    f.put32(kLoaded + kRecordSize, kMagic);
    EXPECT_EQ(f.run(0x466D20, 0, {1}).eax, kLoaded + kRecordSize + 0x104);
    // Ghost 0 lies in the same loaded memory but has no magic word, so it has no name.
    EXPECT_EQ(f.run(0x466D20, 0, {0}).eax, 0u);
}

TEST_F(GhostSealTest, LoadedGhostCars) {
    constexpr std::uint32_t kOut = 0x0C500000;
    f.block(kOut, 16);
    f.put32(0x7F9224, kLoaded);
    const std::uint32_t g = kLoaded + 2 * kRecordSize;
    f.put32(g, kMagic);
    f.put8(g + 0x11B, 15);
    f.put8(g + 0x11C, 3);
    f.write(kOut, std::vector<std::uint8_t>(16, 0xA5));  // each answer byte shows, and one past them
    auto diff = test_support::GuestDiff::writable(f.memory);
    // The first out pointer is required: without it the routine answers 0 and leaves the other two
    // bytes alone as well.
    EXPECT_EQ(f.run(0x466D60, 0, {0xFFFFFF02, 0, kOut + 1, kOut + 2}).eax, 0u);  // no model_out
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no model_out: no answer written";
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x466D60, 0, {0xFFFFFF02, kOut, kOut + 1, kOut + 2}).eax, 1u);  // the low byte is the index
    // The third answer byte is 1 for model 15 and 0 for 14, so the limit lies between them.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kOut, {15, 3, 1})));
    f.put8(g + 0x11B, 14);
    // The second out pointer may be null. The 3 read back at that place is left from the run
    // before.
    EXPECT_EQ(f.run(0x466D60, 0, {2, kOut, 0, kOut + 2}).eax, 1u);
    EXPECT_EQ(f.read(kOut, 3), (std::vector<std::uint8_t>{14, 3, 0}));
    f.put8(0x7F8EF0, 1);
    // With the flag set, ghost 2 is answered from these globals, although its loaded record still
    // holds 14 and 3.
    f.put8(0x7F91D0, 0x90);
    f.put8(0x7F9204, 6);
    EXPECT_EQ(f.run(0x466D60, 0, {2, kOut, kOut + 1, kOut + 2}).eax, 1u);
    EXPECT_EQ(f.read(kOut, 3), (std::vector<std::uint8_t>{0x90, 6, 0}));  // 0x90 is negative as a byte
    EXPECT_EQ(f.run(0x466D60, 0, {1, kOut, kOut + 1, kOut + 2}).eax, 0u);  // no ghost there
}

TEST_F(GhostSealTest, ThirdGhostTakenOver) {
    f.put32(0x7F92C4, 1);
    // Only the low byte of eax is the answer: the 00 becomes 01 and the upper bytes stay.
    EXPECT_EQ(f.run(0x466DD0, 0, {}, 0xABCDEF00).eax, 0xABCDEF01u);  // not a ghost race
    EXPECT_TRUE(f.calls.empty());
    f.put32(0x7F92B8, 1);
    EXPECT_EQ(f.run(0x466DD0, 0, {}, 0xABCDEF77).eax & 0xFF, 0u);  // nothing loaded
    f.put32(0x7F9224, kLoaded);
    EXPECT_EQ(f.run(0x466DD0, 0, {}).eax & 0xFF, 0u);  // the third is missing
    const std::uint32_t g = kLoaded + 2 * kRecordSize;
    f.put32(g, kMagic);
    f.put32(g + 0xF8, 3);
    for (std::uint32_t i = 0x120; i < 0x140; ++i) f.put8(g + i, static_cast<std::uint8_t>(i));
    // A refusal still answers 1, as a takeover does, so the result alone does not tell them apart;
    // the recording and the flag at 0x7F92C4 do.
    decides = 0;
    EXPECT_EQ(f.run(0x466DD0, 0, {}).eax & 0xFF, 1u);
    EXPECT_NE(f.u32(kRecording + 0xF8), 3u);  // not taken
    EXPECT_EQ(f.u32(0x7F92C4), 1u);
    decides = 1;
    race = 0x33;
    EXPECT_EQ(f.run(0x466DD0, 0, {}).eax & 0xFF, 1u);
    // The course is the race number's 0x33 and not the route's 0x42, and the CRC is made anew over
    // the 324 bytes of three packets.
    expect_sealed(false, 0x33);
    EXPECT_EQ(f.u32(kRecording + 0xF8), 3u);
    EXPECT_EQ(f.read(kRecording + 0x120, 0x20), f.read(g + 0x120, 0x20));
    EXPECT_EQ(f.u32(0x7F92C4), 0u);
}

TEST_F(GhostSealTest, SaveSlotOpenAndWrite) {
    f.put8(kRecording + 0x11D, 0x21);
    f.stand_in(kPath, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        // The open call's last argument is expected to be 0x21, which reaches this byte only
        // through the path routine, so the path must be built before the file is opened.
        fx.put8(0x64BFED, static_cast<std::uint8_t>(c.args[1]));
        return 0u;
    });
    f.stand_in(kOpen, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x66u; });
    f.stand_in(kWrite, 0);
    f.stand_in(kFlush, 0);
    const auto r = f.run(0x467760, 0, {}, 4);
    EXPECT_EQ(r.removed, 0u);
    // Kept as a copy because the log is cleared before the second run, which is compared with it.
    const PcRaceCall path = f.calls_to(kPath).at(0);
    EXPECT_EQ(path.args[1], 0x21u);
    EXPECT_EQ(path.args[2], 4u);
    const PcRaceCall open = f.calls_to(kOpen).at(0);
    EXPECT_EQ(std::vector<std::uint32_t>(open.args, open.args + 7), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0x21}));
    EXPECT_EQ(f.u32(0x7F8D80), 0x66u);
    f.calls.clear();
    // The write relies on the handle 0x66 that the open left in the globals, so the two runs
    // cannot be swapped.
    f.run(0x4677B0, 0, {}, 5);
    ASSERT_EQ(f.calls.size(), 4u);
    EXPECT_EQ(f.calls[0].address, kPath);
    EXPECT_EQ(f.calls[0].args[2], 5u);
    EXPECT_EQ(f.calls[0].args[0], path.args[0]);  // the same local buffer
    EXPECT_EQ(f.calls[1].address, kLength);
    EXPECT_EQ(f.calls[2].address, kWrite);
    EXPECT_EQ(std::vector<std::uint32_t>(f.calls[2].args, f.calls[2].args + 3),
              (std::vector<std::uint32_t>{0x66, kRecording, 288u + 20 + 8 * 4}));
    EXPECT_EQ(f.calls[3].address, kFlush);
}

TEST_F(GhostSealTest, EndOfRaceDecision) {
    const struct {
        std::uint32_t ghost_race, mission4, decides;
        // A ghost race changes nothing, whatever the rest says. The second case clears the flag at
        // 0x7F92C4 without sealing, the third does neither, and just the last seals and clears.
        bool seals, clears;
    } cases[] = {{1, 0, 1, false, false}, {0, 1, 1, false, true}, {0, 0, 0, false, false}, {0, 0, 1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ghost_race * 100 + c.mission4 * 10 + c.decides);
        f.put32(0x7F92B8, c.ghost_race);
        f.put32(0x7F92C4, 1);
        // The magic is wiped before each case, so finding it afterwards means that this run sealed
        // the record.
        f.put32(kRecording, 0);
        // Only the low byte counts as the answer: 0xFFFFFF00 must be taken as no, though the whole
        // word is not zero.
        mission4 = 0xFFFFFF00 | c.mission4;
        decides = c.decides;
        f.calls.clear();
        EXPECT_EQ(f.run(0x467A50, 0, {}, 0x12345600).eax & 0xFF, 1u);
        EXPECT_EQ(f.u32(0x7F92C4), c.clears ? 0u : 1u);
        EXPECT_EQ(f.calls_to(kNativeSeal).size(), c.seals ? 1u : 0u);
        if (c.seals) {
            EXPECT_EQ(f.calls_to(kNativeSeal)[0].eax & 0xFFFF, race);
            EXPECT_EQ(f.calls_to(kNativeSeal)[0].args[0], 0x830C10u);
            expect_sealed(true, 0x12);
            EXPECT_EQ(f.calls_to(kRaceNumber).size(), 2u);
        } else {
            EXPECT_EQ(f.u32(kRecording), 0u);
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
