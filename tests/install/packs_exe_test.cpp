// The packs built from the executable image: what a synthetic image with
// consistent tables yields, what the binding refuses, and the readers of
// the stage-17 and driving data packs with every refusal.
#include "install/exe_packs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "install/driving_data.h"
#include "runtime/event_metadata.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/synthetic_image_packs.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

// A null pointer gives an empty vector whatever size says, so a pack that was never published can
// still be compared. The result is a copy and keeps its bytes when a later installation changes
// what the globals point to.
std::vector<std::uint8_t> published(const std::uint8_t* data, std::size_t size) {
    return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>{};
}

// ASSERT_TRUE returns from this helper only, so after a failed installation the calling test goes
// on with its own checks. An exception thrown by the installation passes through to the caller.
void install(const SyntheticImage& image) {
    std::string error;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error)) << error;
}

TEST(ExePacks, ConsistentImageYieldsThreePacksThatParse) {
    SyntheticImage image;
    place_event_tables(image);
    install(image);

    // Each size is the header plus its sections: 24 + 9840 + 2560 + 592 = 13016 for the events, 32
    // + 66 * 454 = 29996 for stage 17, and 192 + 9880 + 240 + 648 + 648 + 1024 = 12632 for the
    // driving data. These are ASSERTs because the reads below index into the copies.
    ASSERT_EQ(EmbeddedEventMetadataSize, 13016u);
    ASSERT_EQ(EmbeddedStage17AssetsSize, 29996u);
    ASSERT_EQ(EmbeddedDrivingDataSize, 12632u);

    const auto events = published(EmbeddedEventMetadata, EmbeddedEventMetadataSize);
    // The tag is compared over 8 bytes, so its terminating zero is part of the check.
    EXPECT_EQ(std::memcmp(events.data(), "VLREVT2\0", 8), 0);
    EXPECT_EQ(pack_get32(events, 8), 2u);
    // The three words divide the lengths of the three tables evenly: 9840 = 410 * 24, 2560 = 128 *
    // 20 and 592 = 37 * 16.
    EXPECT_EQ(pack_get32(events, 12), 410u);
    EXPECT_EQ(pack_get32(events, 16), 128u);
    EXPECT_EQ(pack_get32(events, 20), 37u);
    // The tables follow the 24-byte header without gaps, in pack order and not in address order:
    // the second starts at 24 + 9840 = 9864, the third at 9864 + 2560 = 12424.
    EXPECT_EQ(std::memcmp(events.data() + 24, image.at(0x599808, 9840), 9840), 0);
    EXPECT_EQ(std::memcmp(events.data() + 9864, image.at(0x59BE78, 2560), 2560), 0);
    EXPECT_EQ(std::memcmp(events.data() + 12424, image.at(0x5995B4, 592), 592), 0);
    auto context = std::make_unique<NativeRuntimeContext>();
    std::string error;
    EXPECT_TRUE(parse_event_metadata(EmbeddedEventMetadata, EmbeddedEventMetadataSize, *context, &error)) << error;

    // The builders and the independent writers agree byte for byte.
    EXPECT_EQ(published(EmbeddedStage17Assets, EmbeddedStage17AssetsSize),
              write_stage17_pack(default_stage17_records()));
    EXPECT_EQ(published(EmbeddedDrivingData, EmbeddedDrivingDataSize), write_driving_pack(default_driving_plan()));

    Stage17AssetPack stage;
    EXPECT_TRUE(parse_stage17_asset_pack(EmbeddedStage17Assets, EmbeddedStage17AssetsSize, stage, &error)) << error;
    // Record 65 is the last of the 66. Its token is the image address of the table, and the table
    // bytes in the pack are those found at that address.
    EXPECT_EQ(stage.records[65].token_a, test_table_a(65));
    EXPECT_EQ(std::memcmp(stage.records[65].table_b.data(), image.at(test_table_b(65), 350), 350), 0);
    DrivingDataPack driving;
    EXPECT_TRUE(parse_driving_data_pack(EmbeddedDrivingData, EmbeddedDrivingDataSize, driving, &error)) << error;
    EXPECT_EQ(driving.selectors[5], 6u);
    EXPECT_EQ(driving.source_word, 0xE42000u);
}

// A default image is installed first, then each spoiled one on top of it. The refusal has to come
// before any of the three packs is replaced, including the event pack, whose own tables are in
// order in most of the cases.
TEST(ExePacks, InconsistentImagesAreRefusedAndEarlierPacksStayIntact) {
    struct Case {
        const char* name;
        void (*spoil)(SyntheticImage&);
        const char* message;
    };
    // Descriptors are 152 bytes apart, with the address of table A at +104 and that of table B at
    // +108. Selectors are 4-byte words and columns run from 0 to 18. Column 7 in selector 5 is a
    // valid column but not the required 6, while 19 gets the column message, so the range is
    // checked before the legacy rule. In the blank image the descriptor address is 0, so the first
    // read falls at 0 + 104 = 0x68.
    const Case cases[] = {
        {"table A of the last descriptor", [](SyntheticImage& i) { i.put32(kTestDescriptorBase + 152 * 65 + 104, 0); },
         "stage-17 descriptor without table"},
        {"table B of the first descriptor", [](SyntheticImage& i) { i.put32(kTestDescriptorBase + 108, 0); },
         "stage-17 descriptor without table"},
        {"selector 59 names column 19", [](SyntheticImage& i) { i.put32(kDrivingSelectorAddress + 4 * 59, 19); },
         "player-car selector references an unknown parameter column"},
        {"selector 5 names column 7", [](SyntheticImage& i) { i.put32(kDrivingSelectorAddress + 20, 7); },
         "legacy parameter selector is not column 6"},
        {"selector 5 names column 19", [](SyntheticImage& i) { i.put32(kDrivingSelectorAddress + 20, 19); },
         "player-car selector references an unknown parameter column"},
        {"a blank image (descriptor addresses 0)", [](SyntheticImage& i) { i = SyntheticImage::blank(); },
         "PC range 00000068+4 is outside VLRPCGTDW.EXE"},
    };

    std::vector<std::uint8_t> events, stage, driving;
    // The addresses are kept beside the copies because equal contents alone would not show that a
    // pack had been rebuilt elsewhere.
    const std::uint8_t* pointers[3] = {};
    {
        // The baseline gets a scope of its own, which ends before the cases start. The packs have
        // to outlive it, since every case compares with these pointers and contents.
        ImageStateScope scope;
        install(SyntheticImage());
        events = published(EmbeddedEventMetadata, EmbeddedEventMetadataSize);
        stage = published(EmbeddedStage17Assets, EmbeddedStage17AssetsSize);
        driving = published(EmbeddedDrivingData, EmbeddedDrivingDataSize);
        pointers[0] = EmbeddedEventMetadata;
        pointers[1] = EmbeddedStage17Assets;
        pointers[2] = EmbeddedDrivingData;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageStateScope scope;
        SyntheticImage image;
        place_event_tables(image);  // would change the event pack, were it published
        c.spoil(image);
        try {
            // This refusal arrives as an exception, not as a false result with an error text.
            // Returning at all is therefore a failure, whichever value comes back.
            std::string error;
            install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &error);
            ADD_FAILURE() << "installed";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // A refused image must not stay behind as the loaded one.
        EXPECT_FALSE(exe_image_loaded());
        // The pointers show that no pack was swapped, the contents below that none was overwritten
        // in place.
        EXPECT_EQ(EmbeddedEventMetadata, pointers[0]);
        EXPECT_EQ(EmbeddedStage17Assets, pointers[1]);
        EXPECT_EQ(EmbeddedDrivingData, pointers[2]);
        EXPECT_EQ(published(EmbeddedEventMetadata, EmbeddedEventMetadataSize), events);
        EXPECT_EQ(published(EmbeddedStage17Assets, EmbeddedStage17AssetsSize), stage);
        EXPECT_EQ(published(EmbeddedDrivingData, EmbeddedDrivingDataSize), driving);
    }
}

// The default image goes in first, so that the second installation really has earlier packs to
// replace. Two marked values then show that the driving and stage-17 packs come from the second
// image.
TEST(ExePacks, ALaterInstallationReplacesThePacks) {
    {
        ImageStateScope scope;
        install(SyntheticImage());
    }
    ImageStateScope scope;
    SyntheticImage image;
    // Row 129, column 18: a row is 19 words or 76 bytes, so the offset is 76 * 129 + 72 = 9876,
    // the last four of the 9880 arena bytes.
    image.put32(kDrivingArenaAddress + 4 * 19 * 129 + 4 * 18, 0xFEEDFACE);  // last value of the arena
    // The word is stored with its low byte first, so table A of record 3 begins with 4, which is
    // the byte checked at the end.
    image.put32(test_table_a(3), 0x01020304);
    install(image);
    DrivingDataPack driving;
    std::string error;
    ASSERT_TRUE(parse_driving_data_pack(EmbeddedDrivingData, EmbeddedDrivingDataSize, driving, &error)) << error;
    EXPECT_EQ(pack_get32(driving.arena, 9876), 0xFEEDFACEu);
    Stage17AssetPack stage;
    ASSERT_TRUE(parse_stage17_asset_pack(EmbeddedStage17Assets, EmbeddedStage17AssetsSize, stage, &error)) << error;
    EXPECT_EQ(stage.records[3].table_a[0], 4u);
}


// The pack tables are the test image's own choice of addresses: no other
// table a default image places may lie under them, or whichever placer runs
// last decides the pack (the placers' order is the link order).
TEST(ExePacks, NoOtherTableOfTheDefaultImageLiesUnderThePackTables) {
    // The image starts blank and receives the tables of the other placers only, so a byte that is
    // not zero inside a pack table's range belongs to somebody else.
    SyntheticImage others = SyntheticImage::blank();
    // The placer of the pack tables is left out, otherwise its own bytes would be reported as a
    // collision.
    for (SyntheticImagePlacerFn place : synthetic_image_placers())
        if (place != &place_exe_pack_tables) place(others);
    // Pairs of image address and length in bytes. The lengths have to follow the pack layout: a
    // range that is too short would let an overlap at its end go unnoticed.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges = {
        {kCourseDescriptorTable, 66 * 4}, {kCourseWordsAddress, 77 * 4},
        {kDrivingArenaAddress, static_cast<std::uint32_t>(default_driving_plan().arena.size())},
        {kDrivingSelectorAddress, 60 * 4}, {kDrivetrainAAddress, 648}, {kDrivetrainBAddress, 648},
        {kDrivetrainCAddress, 1024}};
    // Each of the 66 descriptors brings three ranges: the descriptor itself, its 96-byte table A
    // and its 350-byte table B.
    for (std::uint32_t i = 0; i < 66; ++i) {
        ranges.push_back({kTestDescriptorBase + 152 * i, 152});
        ranges.push_back({test_table_a(i), 96});
        ranges.push_back({test_table_b(i), 350});
    }
    for (const auto& [at, length] : ranges) {
        const std::uint8_t* bytes = others.at(at, length);
        // The search ends at bytes + length when the whole range is zero. Otherwise it stops at
        // the first foreign byte, whose distance from the start gives the address in the message.
        const auto other = std::find_if(bytes, bytes + length, [](std::uint8_t b) { return b != 0; });
        EXPECT_EQ(other, bytes + length) << "the pack table at 0x" << std::hex << at << " holds another table's byte at 0x"
                                         << at + static_cast<std::uint32_t>(other - bytes);
    }
}

// --- stage-17 pack ----------------------------------------------------------

TEST(Stage17Pack, RoundTripKeepsEveryRecordAndTheCrc) {
    std::vector<Stage17RecordPlan> records = default_stage17_records();
    // This is the last byte of a 350-byte table, so a copy that stops early or a wrong record
    // stride would show up here.
    records[17].table_b[349] = 0xEE;
    const auto bytes = write_stage17_pack(records);
    Stage17AssetPack pack;
    // The parser has to clear an old message on success, not merely leave the string alone.
    std::string error = "stale";
    ASSERT_TRUE(parse_stage17_asset_pack(bytes.data(), bytes.size(), pack, &error));
    EXPECT_EQ(error, "");
    // The checksum is stored in the header at offset 24, and the parser hands it on with the
    // records.
    EXPECT_EQ(pack.payload_crc, pack_get32(bytes, 24));
    for (std::size_t i = 0; i < 66; ++i) {
        EXPECT_EQ(pack.records[i].token_a, records[i].token_a);
        EXPECT_EQ(pack.records[i].token_b, records[i].token_b);
        EXPECT_EQ(pack.records[i].table_a, records[i].table_a);
        EXPECT_EQ(pack.records[i].table_b, records[i].table_b);
    }
}

// The cases also fix the order of the checks: size, tag, header words, checksum, tokens. Callers
// see the message of the first check that fails.
TEST(Stage17Pack, RefusalsLeaveThePackUnchanged) {
    struct Case {
        const char* name;
        void (*edit)(std::vector<std::uint8_t>&);
        const char* message;
    };
    // The header words sit at 8 (version), 12 (header size), 16 (count), 20 (record size), 24
    // (checksum) and 28 (total size), and the records start at 32. A record is token A, 96 bytes
    // of table A, token B and 350 bytes of table B: 4 + 96 + 4 + 350 = 454.
    const Case cases[] = {
        {"one byte short", [](auto& b) { b.pop_back(); }, "stage17 pack size mismatch"},
        {"one byte long", [](auto& b) { b.push_back(0); }, "stage17 pack size mismatch"},
        {"long with a wrong tag",
         [](auto& b) {
             // Both the size and the tag are wrong here, and the expected message shows that the
             // size is looked at first.
             b.push_back(0);
             b[0] = 'X';
         },
         "stage17 pack size mismatch"},
        {"wrong tag", [](auto& b) { b[7] = '2'; }, "stage17 pack magic mismatch"},
        {"version 2", [](auto& b) { pack_put32(b, 8, 2); }, "stage17 pack header mismatch"},
        {"header size 31", [](auto& b) { pack_put32(b, 12, 31); }, "stage17 pack header mismatch"},
        {"count 65", [](auto& b) { pack_put32(b, 16, 65); }, "stage17 pack header mismatch"},
        {"record size 455", [](auto& b) { pack_put32(b, 20, 455); }, "stage17 pack header mismatch"},
        {"total 29995", [](auto& b) { pack_put32(b, 28, 29995); }, "stage17 pack header mismatch"},
        {"payload byte", [](auto& b) { b[20000] ^= 1; }, "stage17 pack payload CRC mismatch"},
        {"stored crc", [](auto& b) { b[24] ^= 0x80; }, "stage17 pack payload CRC mismatch"},
        {"token A of record 40",
         [](auto& b) {
             // Without the new checksum the edit would be refused as a payload mismatch and the
             // token check would never be reached.
             pack_put32(b, 32 + 454 * 40, 0);
             reseal_stage17_pack(b);
         },
         "stage17 pack contains null table token"},
        {"token B of record 65",
         [](auto& b) {
             // Token B lies 100 bytes into the record, after token A (4) and table A (96). Record
             // 65 is the last, so the check has to run through all of them.
             pack_put32(b, 32 + 454 * 65 + 100, 0);
             reseal_stage17_pack(b);
         },
         "stage17 pack contains null table token"},
    };
    const auto good = write_stage17_pack(default_stage17_records());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bytes = good;
        c.edit(bytes);
        Stage17AssetPack pack;
        // Marker values in the output pack: a parser that wrote the header or a record before its
        // last check had passed would change them.
        pack.payload_crc = 0x5EED;
        pack.records[0].token_a = 77;
        std::string error;
        EXPECT_FALSE(parse_stage17_asset_pack(bytes.data(), bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.payload_crc, 0x5EEDu);
        EXPECT_EQ(pack.records[0].token_a, 77u);
    }
    Stage17AssetPack pack;
    std::string error;
    // The size is the right one, so only the null pointer can cause this refusal. It shares the
    // message of a wrong size.
    EXPECT_FALSE(parse_stage17_asset_pack(nullptr, 29996, pack, &error));
    EXPECT_EQ(error, "stage17 pack size mismatch");
    // The error string is optional, on a refusal as well.
    EXPECT_FALSE(parse_stage17_asset_pack(good.data(), good.size() - 1, pack, nullptr));
}

// --- driving data pack --------------------------------------------------------

TEST(DrivingPack, RoundTripFillsEverySection) {
    DrivingPlan plan = default_driving_plan();
    // The highest allowed column in the last selector: the limit itself has to be accepted. Column
    // 19 is refused in the cases further down.
    plan.selectors[59] = 18;
    const auto bytes = write_driving_pack(plan);
    ASSERT_EQ(bytes.size(), 12632u);
    DrivingDataPack pack;
    std::string error = "stale";
    ASSERT_TRUE(parse_driving_data_pack(bytes.data(), bytes.size(), pack, &error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(pack.arena, plan.arena);
    EXPECT_EQ(pack.selectors, plan.selectors);
    EXPECT_EQ(pack.drivetrain_a, plan.drivetrain_a);
    EXPECT_EQ(pack.drivetrain_b, plan.drivetrain_b);
    EXPECT_EQ(pack.drivetrain_c, plan.drivetrain_c);
    EXPECT_EQ(pack.source_digest, kDrivingSourceDigest);
    EXPECT_EQ(pack.source_word, 0xE42000u);
}

// The name is an owned string because many cases are generated in loops and build their names from
// an offset.
struct DrivingCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string message;
};

// The cases follow the layout of the pack: the tag, the layout words to 19, pinned words from 20
// to 103, a 32-byte digest from 104 to 135, five checksums from 136 to 155, reserved bytes to 191,
// then the sections. Each edit leaves the earlier parts intact, so its own check is the one that
// answers.
std::vector<DrivingCase> driving_refusals() {
    const auto good = write_driving_pack(default_driving_plan());
    std::vector<DrivingCase> cases;
    // Every case edits a fresh copy of the good pack, so the edits never add up.
    auto add = [&](std::string name, auto edit, std::string message) {
        auto bytes = good;
        edit(bytes);
        cases.push_back({std::move(name), std::move(bytes), std::move(message)});
    };
    // One byte less than the 192-byte header. The tag itself is still intact, yet the message is
    // the one for a wrong tag.
    add("191 bytes", [](auto& b) { b.resize(191); }, "driving data magic/header mismatch");
    add("tag", [](auto& b) { b[6] = '2'; }, "driving data magic/header mismatch");
    add("version 2", [](auto& b) { pack_put32(b, 8, 2); }, "driving data file layout mismatch");
    add("header size 193", [](auto& b) { pack_put32(b, 12, 193); }, "driving data file layout mismatch");
    add("total field 12633", [](auto& b) { pack_put32(b, 16, 12633); }, "driving data file layout mismatch");
    // The total field still says 12632 here, so the real length has to be compared as well as the
    // stored one.
    add("one byte more", [](auto& b) { b.push_back(0); }, "driving data file layout mismatch");
    add("one byte less", [](auto& b) { b.pop_back(); }, "driving data file layout mismatch");
    // Flipping one bit in each of the 21 words shows that every one of them is compared. The
    // lambda takes the offset by value, since the loop variable moves on.
    for (std::uint32_t offset = 20; offset < 104; offset += 4)
        add("pinned word at " + std::to_string(offset), [offset](auto& b) { b[offset] ^= 0x01; },
            "driving data pinned metadata mismatch");
    add("digest byte 104", [](auto& b) { b[104] ^= 1; }, "driving data source hash mismatch");
    add("digest byte 135", [](auto& b) { b[135] ^= 1; }, "driving data source hash mismatch");
    // All 36 reserved bytes are tried one by one, so a check that samples only some of them would
    // fail.
    for (std::uint32_t offset = 156; offset < 192; ++offset)
        add("reserved byte " + std::to_string(offset), [offset](auto& b) { b[offset] = 1; },
            "driving data reserved header is nonzero");
    // The first and the last byte of each of the five sections: arena 192 to 10071, selectors to
    // 10311, then the three drivetrain tables to 10959, 11607 and 12631. Together they fix where
    // each checksum begins and ends.
    for (std::uint32_t offset : {192u, 10071u, 10072u, 10311u, 10312u, 10959u, 10960u, 11607u, 11608u, 12631u})
        add("section byte " + std::to_string(offset), [offset](auto& b) { b[offset] ^= 0x40; },
            "driving data payload CRC mismatch");
    for (std::uint32_t s = 0; s < 5; ++s)
        add("stored crc " + std::to_string(s), [s](auto& b) { b[136 + 4 * s] ^= 1; },
            "driving data payload CRC mismatch");
    add("selector 30 is 19",
        [](auto& b) {
            // Column 19 is one past the last. The pack is resealed so that the checksum holds and
            // the selector check is reached.
            pack_put32(b, kDrivingSelectorsAt + 4 * 30, 19);
            reseal_driving_pack(b);
        },
        "driving data selector column outside arena");
    add("legacy selector 7",
        [](auto& b) {
            // Selector 5 lies 20 bytes into the table. Column 7 exists in the arena, so only the
            // rule that this selector is 6 can refuse it.
            pack_put32(b, kDrivingSelectorsAt + 20, 7);
            reseal_driving_pack(b);
        },
        "driving data legacy selector mismatch");
    add("legacy selector 19",
        [](auto& b) {
            // The same selector with a column outside the arena gets the range message, so the
            // range check comes before the legacy one.
            pack_put32(b, kDrivingSelectorsAt + 20, 19);
            reseal_driving_pack(b);
        },
        "driving data selector column outside arena");
    return cases;
}

TEST(DrivingPack, EveryRefusalLeavesThePackUnchanged) {
    for (const DrivingCase& c : driving_refusals()) {
        SCOPED_TRACE(c.name);
        DrivingDataPack pack;
        pack.source_word = 99;
        pack.arena = {1, 2, 3};
        std::string error;
        EXPECT_FALSE(parse_driving_data_pack(c.bytes.data(), c.bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.source_word, 99u);
        EXPECT_EQ(pack.arena, (std::vector<std::uint8_t>{1, 2, 3}));
    }
    DrivingDataPack pack;
    std::string error;
    // A null pointer with the full size is answered like a header that is too short.
    EXPECT_FALSE(parse_driving_data_pack(nullptr, 12632, pack, &error));
    EXPECT_EQ(error, "driving data magic/header mismatch");
}

// --- driving data views ---------------------------------------------------------

DrivingDataPack parsed_default_driving() {
    const auto bytes = write_driving_pack(default_driving_plan());
    DrivingDataPack pack;
    // An ASSERT cannot be used in a function that returns a value, so a failure is thrown and ends
    // the test that asked for the pack.
    if (!parse_driving_data_pack(bytes.data(), bytes.size(), pack)) throw std::runtime_error("default driving pack");
    return pack;
}

// A view keeps the row stride of the arena: the value of row r stands at 76 * r. Its size is
// therefore 129 * 76 + 4 = 9808 bytes, from the first row's value to the end of the last row's.
TEST(DrivingView, CopiesTheSelectedColumnAtItsStride) {
    const DrivingDataPack pack = parsed_default_driving();
    const DrivingPlan plan = default_driving_plan();
    struct Case {
        std::uint32_t table, car;
    };
    // The selector index is table * 15 + car, so these pairs read selectors 5, 0, 59, 37 and 28.
    // Table 3 with car 14 is the last of the 60.
    for (const Case c : {Case{0, 5}, Case{0, 0}, Case{3, 14}, Case{2, 7}, Case{1, 13}}) {
        SCOPED_TRACE(testing::Message() << "table " << c.table << " car " << c.car);
        std::vector<std::uint8_t> view(9808, 0xCC);
        std::uint32_t column = 99;
        ASSERT_TRUE(copy_driving_parameter_view(pack, c.table, c.car, view.data(), view.size(), &column));
        EXPECT_EQ(column, plan.selectors[c.table * 15 + c.car]);
        for (std::uint32_t row = 0; row < 130; ++row)
            ASSERT_EQ(pack_get32(view, 76 * row), pack_get32(plan.arena, 4 * (19 * row + column))) << "row " << row;
    }
    std::uint32_t column = 0;
    std::vector<std::uint8_t> view(9808);
    ASSERT_TRUE(copy_driving_parameter_view(pack, 0, 5, view.data(), view.size(), &column));
    EXPECT_EQ(column, 6u);  // the legacy selector
}

// Column 18 starts at byte 72, and 72 + 9808 = 9880 is exactly the arena size. The comparison
// covers every byte of the view, which shows that the words between the column's values are copied
// too.
TEST(DrivingView, ColumnEighteenEndsAtTheArenaEnd) {
    DrivingPlan plan = default_driving_plan();
    plan.selectors[14] = 18;
    const auto bytes = write_driving_pack(plan);
    DrivingDataPack pack;
    ASSERT_TRUE(parse_driving_data_pack(bytes.data(), bytes.size(), pack));
    std::vector<std::uint8_t> view(9808);
    ASSERT_TRUE(copy_driving_parameter_view(pack, 0, 14, view.data(), view.size()));
    EXPECT_TRUE(std::equal(view.begin(), view.end(), plan.arena.begin() + 72));
    EXPECT_EQ(plan.arena.size() - 72, view.size());
}

TEST(DrivingView, RefusalsLeaveTheDestinationUntouched) {
    DrivingDataPack pack = parsed_default_driving();
    struct Case {
        const char* name;
        std::uint32_t table, car;
        std::size_t size;
        bool null_destination;
    };
    // Each row breaks one condition by the smallest step. Car 15 needs its own check: 0 * 15 + 15
    // is a valid index into the selectors but belongs to table 1, car 0.
    const Case cases[] = {
        {"table 4", 4, 0, 9808, false},          {"car 15", 0, 15, 9808, false},
        {"9,807 bytes", 0, 5, 9807, false},      {"no destination", 0, 5, 9808, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> view(9808, 0xCC);
        std::uint32_t column = 77;
        EXPECT_FALSE(copy_driving_parameter_view(pack, c.table, c.car, c.null_destination ? nullptr : view.data(),
                                                 c.size, &column));
        EXPECT_EQ(column, 77u);
        EXPECT_EQ(std::count(view.begin(), view.end(), 0xCC), 9808);
    }
    DrivingDataPack bad_selector = parsed_default_driving();
    // The parser would have refused this selector. Set after parsing, it shows that the view
    // checks the column again before it reads the arena.
    bad_selector.selectors[3] = 19;
    std::vector<std::uint8_t> view(9808, 0xCC);
    EXPECT_FALSE(copy_driving_parameter_view(bad_selector, 0, 3, view.data(), view.size()));
    // The new owner has to answer as before, while the pack that gave up its contents must refuse
    // and not read an arena it no longer holds.
    DrivingDataPack moved = std::move(pack);
    EXPECT_TRUE(copy_driving_parameter_view(moved, 0, 5, view.data(), view.size()));
    EXPECT_FALSE(copy_driving_parameter_view(pack, 0, 5, view.data(), view.size()));  // NOLINT: moved from
}

}  // namespace
