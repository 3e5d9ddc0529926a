// Ghost records and files: length, CRC-16, seal, the finalize checks, the
// save slot written through a temporary file, and the save file loader on
// good and damaged files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>

#include "bridge/guest_heap.h"
#include "bridge/guest_string.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "ghost_fixture.h"
#include "race/race_ghosts.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::test_support::GhostGuest;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::read_bytes;
using velora::test_support::TempDir;
using velora::test_support::write_bytes;

// Runs the ghost record, save slot and loader routines on guest memory that a case maps by hand,
// and compares the bytes they leave with an exact list of expected writes. A typical record case
// maps and fills its blocks, takes a GuestDiff, calls one routine and asks the diff whether just
// the listed bytes changed, so the snapshot has to come after the setup. The save cases work in a
// temporary folder and go through open, write and flush in that order, some of them on to the
// loader. Cases share no guest memory, only this address for a record.
constexpr std::uint32_t kRecord = 0x60000000;

// 0x29B1 is the well-known check value of the CRC with polynomial 0x1021 and start value 0xFFFF
// over the text 123456789, so one comparison covers polynomial, start value and bit order. The
// table must be placed first because the routine reads it from guest memory.
TEST(GhostRecords, CrcOfTheCheckTextWithAPlacedCcittTable) {
    GhostGuest g;
    g.place_crc_table();
    std::vector<std::uint8_t>& text = g.add(0x61000000, 9);
    std::memcpy(text.data(), "123456789", 9);
    EXPECT_EQ(ghost_crc_449a80(g.memory, 0x61000000, 9), 0x29B1);
    // With no bytes to take in, the start value comes back unchanged, which also shows that no
    // final inversion is applied.
    EXPECT_EQ(ghost_crc_449a80(g.memory, 0x61000000, 0), 0xFFFF);
    // The block holds nine bytes, so the tenth read falls on an unmapped address and raises the
    // map error instead of giving a CRC.
    EXPECT_THROW(ghost_crc_449a80(g.memory, 0x61000000, 10), PcRaceUnmapped);
}

TEST(GhostRecords, LengthCountsTheHeadAndEachPacketByItsBitZero) {
    struct Row {
        std::vector<std::uint8_t> first_bytes;  // first byte of each packet
        std::uint32_t length;
    };
    const Row rows[] = {
        {{}, 288},
        {{0x01}, 316},
        {{0x03, 0x00}, 324},
        {{0x00, 0x01, 0x00}, 288 + 20 + 16 + 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        GhostGuest g;
        g.add(kRecord, kGhostRecordSize);
        g.memory.put32(kRecord + 0xF8, static_cast<std::uint32_t>(row.first_bytes.size()));
        // Packets begin right after the 0x120 (288) byte head. The first one takes 28 or 20 bytes
        // and later ones 16 or 8, the larger size when bit 0 of the packet's first byte is set.
        // For {0x03, 0x00} the second packet starts at 0x120 + 28 and the length is 288 + 28 + 8 =
        // 324; bit 1 of 0x03 has no effect.
        std::uint32_t at = kRecord + 0x120;
        for (std::size_t i = 0; i < row.first_bytes.size(); ++i) {
            g.memory.put8(at, row.first_bytes[i]);
            at += i == 0 ? ((row.first_bytes[i] & 1) ? 28 : 20) : ((row.first_bytes[i] & 1) ? 16 : 8);
        }
        EXPECT_EQ(ghost_length_4662f0(g.memory, kRecord), row.length);
    }
}

TEST(GhostRecords, APacketCountRunningOffTheRecordRaisesTheMapError) {
    GhostGuest g;
    g.add(kRecord, kGhostRecordSize);
    // The packet bytes are all zero, so the walk advances 20 and then 8 bytes at a time and leaves
    // the record long before this count is used up. The map error is what ends it.
    g.memory.put32(kRecord + 0xF8, 0xFFFFFFFF);
    EXPECT_THROW(ghost_length_4662f0(g.memory, kRecord), PcRaceUnmapped);
}

TEST(GhostRecords, SealStoresLengthAndACrcThatVerifies) {
    GhostGuest g;
    g.place_crc_table();
    std::vector<std::uint8_t>& record = g.add(kRecord, kGhostRecordSize);
    // The pattern differs from byte to byte, so the CRC depends on the order of the bytes. The
    // packet count and the first byte of each packet are set over it afterwards, since the pattern
    // would otherwise decide the length.
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 7);
    g.memory.put32(kRecord + 0xF8, 2);
    g.memory.put8(kRecord + 0x120, 1);
    // The second packet starts 28 bytes after the first because bit 0 of the first is set. With
    // this one at 8 bytes the sealed length is 288 + 28 + 8 = 324.
    g.memory.put8(kRecord + 0x120 + 28, 0);
    // The CRC is taken with its own word as 0xFFFF, over the record as it
    // stands with its new length.
    g.memory.put32(kRecord + 0x100, 324);
    g.memory.put32(kRecord + 0xFC, 0xFFFF);
    const std::uint32_t crc = ghost_crc_449a80(g.memory, kRecord, 324);
    // Both words are spoiled again after the expected CRC is taken, so a seal that left out either
    // store, or ran the CRC over the old words, would fail the comparison.
    g.memory.put32(kRecord + 0xFC, 0x7E7E7E7Eu);
    g.memory.put32(kRecord + 0x100, 0x7E7E7E7Eu);
    const auto diff = GuestDiff::writable(g.memory);
    ghost_seal_record(g.memory, kRecord);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kRecord + 0x100, 324).u32(kRecord + 0xFC, crc)));
}

// A packet count whose walk stays in mapped bytes but runs past the heap
// block the CRC is taken in is refused before the CRC is written.
TEST(GhostRecords, SealRefusesALengthPastItsCrcBlock) {
    GhostGuest g;
    g.place_crc_table();
    // 41000 mapped bytes cover both walks below, so the refusal in the second row cannot come from
    // the map.
    g.add(kRecord, 41000);
    g.memory.put32(kRecord + 0xFC, 0x1234);
    // With zero packet bytes, 5018 packets give 288 + 20 + 5017 * 8 = 40444 bytes, and one packet
    // more gives 40452. The end of the CRC block lies between these two lengths.
    for (const auto& [packets, length, refused] :
         {std::tuple{5018u, 40444u, false}, std::tuple{5019u, 40452u, true}}) {
        SCOPED_TRACE(packets);
        g.memory.put32(kRecord + 0xF8, packets);
        g.memory.put32(kRecord + 0x100, 0);
        const auto diff = GuestDiff::writable(g.memory);
        if (refused) {
            // The length is stored before the check, as the game stores it; the
            // CRC is not.
            EXPECT_THROW(ghost_seal_record(g.memory, kRecord), std::runtime_error);
            EXPECT_TRUE(diff.wrote(GuestWrites().u32(kRecord + 0x100, length)));
        } else {
            ghost_seal_record(g.memory, kRecord);
            // 0x1234 is a marker put there before the call; a changed word means that the seal
            // went on to store its CRC.
            EXPECT_NE(g.memory.u32(kRecord + 0xFC), 0x1234u);
            // The expected CRC is read back from the record, so this comparison proves that
            // nothing beyond the two words changed, not that the CRC is right. The value itself is
            // checked in the seal test above.
            EXPECT_TRUE(diff.wrote(
                GuestWrites().u32(kRecord + 0x100, length).u32(kRecord + 0xFC, g.memory.u32(kRecord + 0xFC))));
        }
        // The marker goes back for the next row, where the CRC word must stay as it was.
        g.memory.put32(kRecord + 0xFC, 0x1234);
    }
}

// Ghost globals, a recording, a name and a call service that answers the
// race frames; the runtime latches what the finalize cannot do.
struct FinalizeGuest : GhostGuest {
    NativeGhostRuntime runtime;
    velora::driving::PcMatrixStack stack;
    // The default passes the frame checks of the finalize; a case changes it before the call, and
    // the lambda below reads it when the call is made.
    std::int32_t frames = 1200;
    std::vector<std::uint32_t> called;
    // The context is built from the guest memory and the stack, so both must be constructed before
    // it, which the base class and the member order ensure. The lambda holds this pointer, so a
    // copied or moved guest would still answer from the old object. Address 0x4505D0 gives the
    // race frames and other addresses give 0.
    PcRaceContext race{memory, stack, [this](const PcRaceCall& c) {
                           called.push_back(c.address);
                           return c.address == 0x4505D0 ? static_cast<std::uint32_t>(frames) : 0u;
                       }};
    FinalizeGuest() {
        // The runtime's blocks must be mapped before the words at 0x7F9228 and 0x7F8EF4 are
        // stored, because both lie inside its ghost block.
        runtime.map(memory);
        add(kRecord, kGhostRecordSize);
        add(0x830C10, 32);
        memory.put32(0x7F9228, kRecord);
        // 40 is the packet count of the recording; a count of zero would make the finalize stop at
        // its first check.
        memory.put32(0x7F8EF4, 40);
    }
};

TEST(GhostRecords, FinalizeChecksHoldBackWithoutWritingAndTheRestIsUnported) {
    struct Row {
        const char* name;
        std::uint32_t packets;
        std::int32_t frames;
        std::uint32_t race_kind, hold;
        bool result;
    };
    // True means that a check held the recording back and there is nothing to do; false means that
    // it went on to the unported seal and latched a fault. 600 frames are held back and 601 pass.
    // 63,001 frames are held back when the race kind word is 0 but pass when it is 1, and a set
    // hold word stops an otherwise good recording.
    const Row rows[] = {
        {"no packets", 0, 1200, 0, 0, true},
        {"600 frames", 40, 600, 0, 0, true},
        {"above 63,000 frames", 40, 63001, 0, 0, true},
        {"held", 40, 1200, 0, 1, true},
        {"sealable", 40, 601, 0, 0, false},
        {"long ghost race", 40, 63001, 1, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FinalizeGuest g;
        g.memory.put32(0x7F8EF4, row.packets);
        g.frames = row.frames;
        g.memory.put32(0x7F92B8, row.race_kind);
        g.memory.put32(0x7F8EF8, row.hold);
        // The snapshot follows the row's own stores, so the empty write list below speaks for the
        // finalize alone.
        const auto diff = GuestDiff::writable(g.memory);
        EXPECT_EQ(ghost_finalize_4675f0(g.runtime, g.race, 3, 0x830C10), row.result);
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // never half sealed
        EXPECT_EQ(g.runtime.fault, row.result ? "" : "ghost: 466460 not ported");
        EXPECT_EQ(g.runtime.fault_address, row.result ? 0u : 0x466460u);
    }
}

// Past its own checks the finalize asks the race frames through the call
// service: a context without one is refused.
TEST(GhostRecords, FinalizeWithoutACallServiceIsRefused) {
    FinalizeGuest g;
    // The empty braces leave the call service unset. The guest's defaults of 40 packets and 1200
    // frames with no hold word are what let the finalize get as far as asking for the frames.
    PcRaceContext bare{g.memory, g.stack, {}};
    const auto diff = GuestDiff::writable(g.memory);
    EXPECT_THROW(ghost_finalize_4675f0(g.runtime, bare, 3, 0x830C10), std::logic_error);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

TEST(GhostRecords, PathStoresTheCourseAndGivesAnEmptyNameForNamedKinds) {
    for (std::uint32_t kind : {0u, 2u, 3u, 11u, 12u}) {
        SCOPED_TRACE(kind);
        GhostGuest g;
        // The course goes into the second byte of this four-byte block. The 0xCC fill makes a
        // store to a neighbour, or one wider than a byte, show up.
        std::memset(g.add(0x64BFEC, 4).data(), 0xCC, 4);
        std::vector<std::uint8_t>& buffer = g.add(0x62000000, 256);
        std::memset(buffer.data(), 'X', buffer.size());
        const auto diff = GuestDiff::writable(g.memory);
        ghost_path_466be0(g.memory, 0x62000000, 0x117, kind);
        // Of the kinds tried, 0 and 11 are named and 2, 3 and 12 are not. For an unnamed kind the
        // buffer keeps its X bytes, so a caller must not expect a terminated string there.
        const bool named = kind <= 11 && kind != 2 && kind != 3;
        GuestWrites writes;
        // Only the low byte of the course is kept: 0x117 is stored as 0x17.
        writes.u8(0x64BFED, 0x17);
        if (named) writes.u8(0x62000000, 0);  // an empty name
        EXPECT_TRUE(diff.wrote(writes));
    }
    // No buffer: the course byte alone.
    GhostGuest g;
    std::memset(g.add(0x64BFEC, 4).data(), 0xCC, 4);
    const auto diff = GuestDiff::writable(g.memory);
    // A buffer address of 0 must be tested before the name is written. Kind 0 is a named kind, so
    // without that test this call would store to unmapped address 0.
    ghost_path_466be0(g.memory, 0, 0x205, 0);
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(0x64BFED, 0x05)));
}

TEST(GhostRecords, PoseClearAndBestFlag) {
    GhostGuest g;
    NativeGhostRuntime runtime;
    runtime.map(g.memory);
    std::vector<std::uint8_t>& pose = g.add(0x63000000, 44);
    std::memset(pose.data(), 0xEE, pose.size());
    {
        const auto diff = GuestDiff::writable(g.memory);
        pose_clear_4f6250(g.memory, 0x63000000);
        // The block has 44 bytes and the clear covers 40, so the last four must still hold 0xEE.
        EXPECT_TRUE(diff.wrote(GuestWrites().bytes(0x63000000, std::vector<std::uint8_t>(40, 0))));
    }

    // Two records lie back to back: the first is the recording, found through 0x7F9228, and the
    // second is the stored ghost, found through 0x7F9224. The word at offset 4 is the time that
    // gets compared.
    g.add(kRecord, 2 * kGhostRecordSize);
    g.memory.put32(0x7F9228, kRecord);
    g.memory.put32(kRecord, kGhostMagic);
    g.memory.put32(kRecord + 4, 70000);
    g.memory.put32(0x7F9224, kRecord + kGhostRecordSize);
    g.memory.put32(kRecord + kGhostRecordSize, kGhostMagic);
    g.memory.put32(kRecord + kGhostRecordSize + 4, 65000);
    ghost_best_467c60(g.memory);
    EXPECT_EQ(g.memory.u8(0x7F8EF0), 0);  // slower than the stored ghost
    g.memory.put32(kRecord + 4, 60000);
    ghost_best_467c60(g.memory);
    // The flag is read from the runtime's own array at offset 0x170, which shows that the guest
    // store reached the runtime and not a copy.
    EXPECT_EQ(runtime.ghost[0x7F8EF0 - 0x7F8D80], 1);
    ghost_best_clear_465f20(g.memory);
    EXPECT_EQ(runtime.ghost[0x7F8EF0 - 0x7F8D80], 0);
    EXPECT_EQ(ghost_recording_record(g.memory), kRecord);
}

// The new-best flag by what the two ghost words hold: the recording must
// be a sealed ghost, and it beats an empty or unsealed stored slot, or a
// stored ghost only when strictly faster.
TEST(GhostRecords, BestFlagByTheRecordingAndTheStoredGhost) {
    struct Case {
        const char* name;
        bool recording, recording_sealed, stored, stored_sealed;
        std::uint32_t recorded_time, stored_time;
        std::uint8_t flag;
    };
    // Equal times leave the flag clear, so 65000 against 65000 gives 0 and 60000 gives 1. The
    // stored time counts for nothing unless the stored slot is sealed: 90000 beats an unsealed
    // 1000. A missing or unsealed recording loses even with a time of 1.
    const Case cases[] = {
        {"faster than the stored ghost", true, true, true, true, 60000, 65000, 1},
        {"as fast as the stored ghost", true, true, true, true, 65000, 65000, 0},
        {"one frame slower", true, true, true, true, 65001, 65000, 0},
        {"nothing stored", true, true, false, false, 90000, 0, 1},
        {"a stored slot never sealed", true, true, true, false, 90000, 1000, 1},
        {"no recording", false, false, true, true, 1, 65000, 0},
        {"a recording never sealed", true, false, true, true, 1, 65000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GhostGuest g;
        NativeGhostRuntime runtime;
        runtime.map(g.memory);
        g.add(kRecord, 2 * kGhostRecordSize);
        const std::uint32_t stored = kRecord + kGhostRecordSize;
        g.memory.put32(0x7F9228, c.recording ? kRecord : 0);
        g.memory.put32(kRecord, c.recording_sealed ? kGhostMagic : 0);
        g.memory.put32(kRecord + 4, c.recorded_time);
        g.memory.put32(0x7F9224, c.stored ? stored : 0);
        g.memory.put32(stored, c.stored_sealed ? kGhostMagic : 0);
        g.memory.put32(stored + 4, c.stored_time);
        // The flag's neighbours hold a pattern: a write wider than its byte shows.
        for (std::uint32_t at = 0x7F8EEC; at < 0x7F8EF4; ++at) g.memory.put8(at, 0xA5);
        // The flag itself starts at 0 inside the pattern, so a case that expects no new best can
        // require an empty write list.
        g.memory.put8(0x7F8EF0, 0);
        const auto diff = GuestDiff::writable(g.memory);
        ghost_best_467c60(g.memory);
        GuestWrites writes;
        if (c.flag != 0) writes.u8(0x7F8EF0, c.flag);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST(GhostFiles, OpenWriteFlushLoadRoundTrip) {
    TempDir dir;
    GhostGuest g;
    std::vector<std::uint8_t>& record = g.add(kRecord, kGhostRecordSize);
    // 400 bytes are filled but 324 are saved, so the record has non-zero bytes just past the saved
    // part. The loader check at the end relies on that.
    for (std::size_t i = 0; i < 400; ++i) record[i] = static_cast<std::uint8_t>(i + 1);
    NativeGhostRuntime runtime;
    write_bytes(dir.file("GHOST07.DAT"), {1, 2, 3});
    // The last value of the list is the course, and its low byte picks the file: 0x107 leads to
    // GHOST07.DAT.
    const std::uint32_t handle = ghost_save_open_416700(runtime, dir.path(), {0, 0, 0, 0, 0, 0, 0x107});
    ASSERT_EQ(handle, 1u);
    ASSERT_TRUE(ghost_save_write_4168d0(runtime, g.memory, handle, kRecord, 324));
    EXPECT_EQ(read_bytes(dir.file("GHOST07.DAT")).size(), 3u);  // nothing replaced before the flush
    std::string error;
    ASSERT_TRUE(ghost_save_flush_4167f0(runtime, &error)) << error;
    EXPECT_FALSE(runtime.save.open);
    const std::vector<std::uint8_t> file = read_bytes(dir.file("GHOST07.DAT"));
    // The file is a four-byte length word followed by the record bytes: 4 + 324 = 328.
    ASSERT_EQ(file.size(), 328u);
    EXPECT_EQ(velora::driving::Bytes::load32(file.data()), 324u);
    // The temporary file has taken the place of the old one by now, so none may be left behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("GHOST07.DAT.tmp")));

    GuestHeap heap(0x70000000, 0x100000);
    heap.map(g.memory);
    // The loader works on a save file object of guest memory: the name at offset 0, the buffer
    // address at 0x130, its size at 0x134 and a flag byte at 0x138.
    g.add(0x64000000, 0x140);
    g.add(0x65000000, 16);
    guest_put_string(g.memory, 0x65000000, "GHOST07.DAT");
    // The flag starts at 1 so that the loader's clearing of it can be seen.
    g.memory.put8(0x64000000 + 0x138, 1);
    ASSERT_EQ(ghost_save_load_423030(g.memory, heap, dir.path(), 0x64000000, kGhostRecordSize, 0x65000000), 1u);
    const std::uint32_t buffer = g.memory.u32(0x64000000 + 0x130);
    // The size word holds the size asked for, not the 324 bytes that the file supplied.
    EXPECT_EQ(g.memory.u32(0x64000000 + 0x134), kGhostRecordSize);
    EXPECT_EQ(guest_string(g.memory, 0x64000000), "GHOST07.DAT");
    EXPECT_EQ(std::memcmp(g.memory.at(buffer, 324, false), record.data(), 324), 0);
    // The record held 0x45 at this offset, so a zero here shows that the rest of the buffer was
    // cleared and that no byte beyond the saved length came through.
    EXPECT_EQ(g.memory.u8(buffer + 324), 0);
    EXPECT_EQ(g.memory.u8(0x64000000 + 0x138), 0);  // loaded: unchanged
}

TEST(GhostFiles, DamagedOrMissingFilesCountAsAbsent) {
    auto file_of = [](std::uint32_t stated, std::size_t payload) {
        // The fill makes payload bytes easy to tell from a cleared buffer; the first four bytes
        // are then overwritten with the stated length, which may differ from the real payload.
        std::vector<std::uint8_t> f(4 + payload, 0xAB);
        velora::driving::Bytes::store32(f.data(), stated);
        return f;
    };
    struct Row {
        const char* name;
        std::vector<std::uint8_t> file;  // empty: no file
        std::uint32_t loaded;
    };
    // A file counts when its word equals the number of bytes after it and that number is no more
    // than the 200 asked for. Being one off in either direction is enough to refuse it: 101 or 99
    // stated over 100 real bytes. The huge word would wrap to 3 if 4 were added to it in 32 bits,
    // so that sum must not be what decides.
    const std::vector<Row> rows = {
        {"fits", file_of(100, 100), 1},
        {"exactly the requested size", file_of(200, 200), 1},
        {"no file", {}, 0},
        {"shorter than its word", {1, 2}, 0},
        {"word above the size", file_of(101, 100), 0},
        {"word below the size", file_of(99, 100), 0},
        {"above the requested size", file_of(201, 201), 0},
        {"huge word", file_of(0xFFFFFFFF, 8), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        if (!row.file.empty()) write_bytes(dir.file("GHOST01.DAT"), row.file);
        GhostGuest g;
        GuestHeap heap(0x70000000, 0x10000);
        heap.map(g.memory);
        g.add(0x64000000, 0x140);
        g.add(0x65000000, 16);
        guest_put_string(g.memory, 0x65000000, "GHOST01.DAT");
        // An older buffer goes back to the heap first.
        const std::uint32_t old = heap.alloc(64);
        g.memory.put32(0x64000000 + 0x130, old);
        g.memory.put8(0x64000000 + 0x138, 1);
        // The folder is passed apart from the name, which the loader reads from guest memory at
        // 0x65000000.
        EXPECT_EQ(ghost_save_load_423030(g.memory, heap, dir.path(), 0x64000000, 200, 0x65000000), row.loaded);
        EXPECT_EQ(g.memory.u32(0x64000000 + 0x130), old);  // freed, then the first fit again
        const std::uint32_t buffer = g.memory.u32(0x64000000 + 0x130);
        // An absent file still leaves a buffer of the size asked for, so the caller gets valid
        // zeroed memory along with the answer 0.
        EXPECT_EQ(g.memory.u32(0x64000000 + 0x134), 200u);
        EXPECT_EQ(g.memory.u8(buffer), row.loaded ? 0xAB : 0);
        // Byte 199 comes from the file only in the row with a full 200-byte payload, whose file is
        // 204 bytes long. After the 100-byte payload it must be zero.
        EXPECT_EQ(g.memory.u8(buffer + 199), row.loaded && row.file.size() == 204 ? 0xAB : 0);
        // The flag is cleared by a successful load only; with the file absent it keeps the 1 set
        // above.
        EXPECT_EQ(g.memory.u8(0x64000000 + 0x138), row.loaded ? 0 : 1);
    }
}

TEST(GhostFiles, LoaderRefusesNamesWithAFolderPart) {
    // 0x130 characters would fill the object's name field completely and push the terminator onto
    // the buffer word at 0x130, so a name this long has to be refused.
    const std::string longest(0x130, 'G');
    for (const std::string& name :
         {std::string("../GHOST01.DAT"), std::string("a/b"), std::string("a\\b"), std::string(""), std::string(".."),
          std::string("."), longest}) {
        SCOPED_TRACE(name);
        GhostGuest g;
        GuestHeap heap(0x70000000, 0x1000);
        heap.map(g.memory);
        g.add(0x64000000, 0x140);
        g.add(0x65000000, 0x140);
        guest_put_string(g.memory, 0x65000000, name);
        EXPECT_THROW(ghost_save_load_423030(g.memory, heap, "/tmp", 0x64000000, 16, 0x65000000), std::runtime_error);
        // The name is checked before the buffer is taken, so a refused name leaves the heap as it
        // was.
        EXPECT_TRUE(heap.allocated().empty());
    }
}

TEST(GhostFiles, FailedFlushKeepsTheOldFileAndReportsIt) {
    TempDir dir;
    GhostGuest g;
    g.add(kRecord, kGhostRecordSize);
    NativeGhostRuntime runtime;
    std::string error;
    // With no slot open, the flush fails and gives its reason, and the write after it is refused
    // as well.
    EXPECT_FALSE(ghost_save_flush_4167f0(runtime, &error));  // nothing open
    EXPECT_EQ(error, "ghost save: no save slot is open");
    EXPECT_FALSE(ghost_save_write_4168d0(runtime, g.memory, 1, kRecord, 288));
    // Handle 0 means that no slot was opened; an empty folder path leads to it.
    EXPECT_EQ(ghost_save_open_416700(runtime, "", {}), 0u);
    // The slot's file name is taken by a folder: the rename fails.
    std::filesystem::create_directory(dir.file("GHOST02.DAT"));
    // The file inside lets the test see afterwards that the folder in the way was not replaced or
    // emptied.
    write_bytes(dir.file("GHOST02.DAT/keep"), {9});
    ASSERT_EQ(ghost_save_open_416700(runtime, dir.path(), {0, 0, 0, 0, 0, 0, 2}), 1u);
    ASSERT_TRUE(ghost_save_write_4168d0(runtime, g.memory, 1, kRecord, 288));
    EXPECT_FALSE(ghost_save_flush_4167f0(runtime, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir.file("GHOST02.DAT/keep")));
    // The temporary file was written before the rename failed, so the flush has to remove it on
    // this path too.
    EXPECT_FALSE(std::filesystem::exists(dir.file("GHOST02.DAT.tmp")));
    // The length is one byte more than the mapped record, and the copy from guest memory raises
    // the map error.
    EXPECT_THROW(ghost_save_write_4168d0(runtime, g.memory, 1, kRecord, kGhostRecordSize + 1), PcRaceUnmapped);
    // A fresh runtime has no open slot whatever the calls above left, so this flush must fail, and
    // it must do so without storing a message through the null pointer.
    runtime = {};
    EXPECT_FALSE(ghost_save_flush_4167f0(runtime, nullptr));  // no text asked for
}

// A slot whose folder is gone fails to create its file and says so; a write
// through another handle is refused; a record of no bytes saves its length
// word alone.
TEST(GhostFiles, FlushIntoAMissingFolderAndAnEmptyRecord) {
    TempDir dir;
    GhostGuest g;
    g.add(kRecord, kGhostRecordSize);
    NativeGhostRuntime runtime;
    std::string error;
    // Opening succeeds although the folder does not exist, because the temporary file is not
    // created until the flush.
    ASSERT_EQ(ghost_save_open_416700(runtime, dir.file("gone"), {0, 0, 0, 0, 0, 0, 3}), 1u);
    EXPECT_FALSE(ghost_save_write_4168d0(runtime, g.memory, 2, kRecord, 288));
    ASSERT_TRUE(ghost_save_write_4168d0(runtime, g.memory, 1, kRecord, 288));
    EXPECT_FALSE(ghost_save_flush_4167f0(runtime, &error));
    EXPECT_EQ(error, "ghost save: cannot create " + dir.file("gone") + "/GHOST03.DAT.tmp");

    // After the failed flush the slot can be opened again and gets the same handle, 1.
    ASSERT_EQ(ghost_save_open_416700(runtime, dir.path(), {0, 0, 0, 0, 0, 0, 3}), 1u);
    ASSERT_TRUE(ghost_save_write_4168d0(runtime, g.memory, 1, kRecord, 0));
    ASSERT_TRUE(ghost_save_flush_4167f0(runtime, &error)) << error;
    // Four zero bytes are the length word of an empty record, unlike a slot with no write at all,
    // which gives a file of no bytes.
    EXPECT_EQ(read_bytes(dir.file("GHOST03.DAT")), std::vector<std::uint8_t>(4, 0));
}

// A disk that takes no more bytes (here the process's file size limit): the
// write or its flush fails, the flush says so, and the old file stays whole.
TEST(GhostFiles, AFullDiskFailsTheFlushAndKeepsTheOldFile) {
    for (const std::uint32_t length : {288u, 40000u}) {  // buffered, and past the stream's buffer
        SCOPED_TRACE(length);
        TempDir dir;
        GhostGuest g;
        g.add(kRecord, kGhostRecordSize);
        write_bytes(dir.file("GHOST05.DAT"), {1, 2, 3});
        NativeGhostRuntime runtime;
        ASSERT_EQ(ghost_save_open_416700(runtime, dir.path(), {0, 0, 0, 0, 0, 0, 5}), 1u);
        // The write keeps its bytes in memory, so it succeeds here and the limit set below acts on
        // the flush alone.
        ASSERT_TRUE(ghost_save_write_4168d0(runtime, g.memory, 1, kRecord, length));
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Passing the file size limit raises SIGXFSZ, whose default action ends the process. With
        // the signal ignored, the system's write fails with an error instead, and that error is
        // what the flush must notice.
        void (*was)(int) = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft
        // one again afterwards. 100 bytes is less than either file needs, the smaller one being 4
        // + 288 = 292 bytes.
        rlimit small = old;
        small.rlim_cur = 100;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        std::string error;
        // The result is kept and checked later, so that the limit and the signal handler are
        // restored before the test framework reports anything or other files are written.
        const bool flushed = ghost_save_flush_4167f0(runtime, &error);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, was);
        EXPECT_FALSE(flushed);
        EXPECT_EQ(error, "ghost save: cannot write " + dir.file("GHOST05.DAT") + ".tmp");
        EXPECT_EQ(read_bytes(dir.file("GHOST05.DAT")), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_FALSE(std::filesystem::exists(dir.file("GHOST05.DAT.tmp")));
    }
}

// A slot flushed with nothing written leaves an empty file, which the loader
// counts as absent.
TEST(GhostFiles, FlushWithNothingWrittenLeavesAnEmptyFile) {
    TempDir dir;
    NativeGhostRuntime runtime;
    ASSERT_EQ(ghost_save_open_416700(runtime, dir.path(), {0, 0, 0, 0, 0, 0, 4}), 1u);
    ASSERT_TRUE(ghost_save_flush_4167f0(runtime, nullptr));
    EXPECT_FALSE(runtime.save.open);
    // No length word is written when the slot received no record, so the file has no bytes at all.
    EXPECT_TRUE(read_bytes(dir.file("GHOST04.DAT")).empty());
    GhostGuest g;
    GuestHeap heap(0x70000000, 0x1000);
    heap.map(g.memory);
    g.add(0x64000000, 0x140);
    g.add(0x65000000, 16);
    guest_put_string(g.memory, 0x65000000, "GHOST04.DAT");
    g.memory.put8(0x64000000 + 0x138, 1);
    // An empty file is shorter than the length word, so the loader answers 0 and leaves the flag
    // at 1.
    EXPECT_EQ(ghost_save_load_423030(g.memory, heap, dir.path(), 0x64000000, 16, 0x65000000), 0u);
    EXPECT_EQ(g.memory.u8(0x64000000 + 0x138), 1);
}

// A save buffer the guest heap cannot give is refused with the old buffer
// already returned and the file's buffer word cleared.
TEST(GhostFiles, LoaderRefusesABufferTheHeapCannotGive) {
    GhostGuest g;
    GuestHeap heap(0x70000000, 0x1000);
    heap.map(g.memory);
    g.add(0x64000000, 0x140);
    g.add(0x65000000, 16);
    guest_put_string(g.memory, 0x65000000, "GHOST01.DAT");
    // The object starts with a real 64-byte buffer, which makes the loader go through returning it
    // before it asks for the new one.
    g.memory.put32(0x64000000 + 0x130, heap.alloc(64));
    g.memory.put32(0x64000000 + 0x134, 64);
    // The heap has 0x1000 bytes in all, so a request for 0x2000 fails even after the old buffer is
    // back.
    EXPECT_THROW(ghost_save_load_423030(g.memory, heap, "/tmp", 0x64000000, 0x2000, 0x65000000), std::runtime_error);
    // The word must be cleared before the failing request; otherwise the object would still point
    // at a block that the heap has already taken back, and a later load could free it twice.
    EXPECT_EQ(g.memory.u32(0x64000000 + 0x130), 0u);
    EXPECT_TRUE(heap.allocated().empty());
}

// The name uses the low byte in decimal, padded to at least two digits: 7 becomes 07, 0x12A keeps
// 0x2A and becomes 42, and 200 needs three digits.
TEST(GhostFiles, FileNameOfTheCourseByte) {
    EXPECT_EQ(ghost_file_name(7), "GHOST07.DAT");
    EXPECT_EQ(ghost_file_name(0x12A), "GHOST42.DAT");
    EXPECT_EQ(ghost_file_name(200), "GHOST200.DAT");
}

}  // namespace
