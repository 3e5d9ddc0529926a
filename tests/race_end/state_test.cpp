// The race-end state: its blocks' first contents, the image's blocks, the
// executable copies served beside them, the first records-book reset with
// and without the image, and what other modules read by guest address.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/bytes.h"
#include "install/embedded_exe_ranges.h"
#include "install/exe_image.h"
#include "race_end/race_end_runner.h"
#include "race_end/race_records_book.h"
#include "runtime/race_services.h"
#include "race/sp_rankings_service.h"
#include "race_end_fixture.h"

namespace {

using namespace velora::platform;
using velora::test_support::RaceEndFixture;
using velora::test_support::SyntheticImage;

// The returned memory refers to the state's own blocks and copies nothing: a write through it
// lands in the NativeRaceEnd, which therefore has to outlive it.
PcRaceMemory mapped(NativeRaceEnd& end) {
    PcRaceMemory memory;
    end.map(memory);
    return memory;
}

TEST_F(RaceEndFixture, FirstContentsOfTheBlocks) {
    PcRaceMemory m = mapped(end());
    EXPECT_FALSE(end().latched());
    EXPECT_EQ(m.u32(0x68697C), 15u);
    // This is -15 in two's complement, the negative of the 15 just before it; the two words fill
    // the 8-byte block at 0x68697C.
    EXPECT_EQ(m.u32(0x686980), 0xFFFFFFF1u);
    EXPECT_EQ(m.u32(0x67EE50), 0xFFFFFFFFu);
    // Offsets 8, 20 and 9 of the 32-byte block at 0x7F1958, read singly because neighbouring bytes
    // start with different values.
    EXPECT_EQ(m.u8(0x7F1960), 2);
    EXPECT_EQ(m.u8(0x7F196C), 15);
    EXPECT_EQ(m.u8(0x7F1961), 0);
    for (std::uint32_t a : {0x687774u, 0x67F638u, 0x8367A0u}) EXPECT_EQ(m.u32(a), 0xFFFFFFFFu) << std::hex << a;
    EXPECT_EQ(m.u16(0x836CE0), 0u);
    // The settings block holds the head's settings after the first reset.
    EXPECT_EQ(m.u32(0x7D6744), 1u);
    EXPECT_EQ(m.u32(0x7D673C), 2u);
}

TEST_F(RaceEndFixture, BlocksKeepTheirOrderLengthsAndAddresses) {
    struct Row {
        std::uint32_t address, length;
    };
    // Rows are compared by index with both blocks() and the mapped regions, and the addresses do
    // not ascend. A block inserted in the middle needs its row at the same position, or the rows
    // after it stop matching.
    const Row rows[] = {{0x836CE0, 2},    {0x836D08, 16},  {0x8367AC, 4},   {0x842048, 184},  {0x687774, 8},
                        {0x842888, 4},    {0x84288C, 44},  {0x842820, 104}, {0x842288, 1432}, {0x780440, 112},
                        {0x844928, 408},  {0x84A208, 2040}, {0x6898C0, 1856}, {0x65A7A0, 32},   {0x830368, 4},
                        {0x830380, 4},    {0x7D3A90, 11408}, {0x84DF40, 11200}, {0x7D6720, 68},  {0x7D6768, 8},
                        {0x83DAE0, 96},   {0x7F1958, 32},  {0x67EE3C, 4},   {0x65994C, 4},    {0x836D18, 20},
                        {0x8369B4, 812},  {0x67F638, 12},  {0x84B900, 1024}, {0x651758, 8240}, {0x7D68BC, 24},
                        {0x836CE4, 4},    {0x8367F0, 2},   {0x7D3A74, 28},  {0x638DF0, 384},  {0x836848, 4},
                        {0x8367A0, 8},    {0x67EE50, 4},   {0x8366AC, 20},  {0x68697C, 8}};
    const auto blocks = end().blocks();
    // Fatal on a mismatch, since the loop below indexes rows and regions by the block count.
    ASSERT_EQ(blocks.size(), std::size(rows));
    PcRaceMemory m = mapped(end());
    ASSERT_EQ(m.regions().size(), std::size(rows));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // The trace counts from 1, as the block numbers in the comments do: index 11 is block 12.
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(blocks[i].address, rows[i].address);
        EXPECT_EQ(blocks[i].length, rows[i].length);
        EXPECT_EQ(m.regions()[i].base, rows[i].address);
        EXPECT_TRUE(m.regions()[i].writable);
    }
    // The layer-8 flag at 0x84A318 is bytes 273 to 276 of block 12.
    m.put32(0x84A318, 0x01020304);
    // 0x84A318 - 0x84A208 = 0x110 = 272 counted from zero. The mapped write, the block's vector
    // and the pointer from guest() must all meet at that byte.
    EXPECT_EQ(velora::driving::Bytes::load32(end().block_84a208.data() + 272), 0x01020304u);
    EXPECT_EQ(end().guest(0x84A318, 4), end().block_84a208.data() + 272);
}

TEST(RaceEndState, ImageBlocksComeFromPlacedTablesAndTheirCopiesAreMadeOnce) {
    // The words are placed before native_race_end makes the state, because its image blocks take
    // their contents then. Several sit in the last word of a block, such as 1852 + 4 = 1856 for
    // 0x6898C0, so a copy that stops short shows.
    RaceEndFixture::install([](SyntheticImage& image) {
        image.put32(0x6898C0, 0x11111111);
        image.put32(0x6898C0 + 1852, 0x22222222);
        image.put32(0x65A7A0 + 28, 0x33333333);
        image.put32(0x638DF0 + 380, 0x44444444);
        image.put32(0x651758 + 8236, 0x55555555);
        image.put32(0x67EE58, 0x66666666);
        image.put32(0x5E0D94 + 24, 0x77777777);
        image.put32(0x5C4740, 0x88888888);
    });
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRaceEnd& end = native_race_end(*context);
    PcRaceMemory m;
    end.map(m);
    EXPECT_EQ(m.u32(0x6898C0), 0x11111111u);
    EXPECT_EQ(m.u32(0x6898C0 + 1852), 0x22222222u);
    EXPECT_EQ(m.u32(0x65A7A0 + 28), 0x33333333u);
    EXPECT_EQ(m.u32(0x638DF0 + 380), 0x44444444u);
    EXPECT_EQ(m.u32(0x651758 + 8236), 0x55555555u);  // block 29: a writable copy
    // This write must not throw, unlike the one into a table at the end of the test.
    m.put32(0x651758, 9);

    // The tables, in their order, read-only; the late copies on first use.
    PcRaceMemory t;
    race_end_map_tables(t);
    const std::uint32_t order[] = {0x5C4740, 0x5A7AB4, 0x5C2258, 0x653788, 0x67F618, 0x5C1E00, 0x5C403C, 0x67EE54,
                                   0x67EE2C, 0x67EE58, 0x6282CC, 0x62810C, 0x5E0D94, 0x67F644, 0x5C2370, 0x5B0334};
    ASSERT_EQ(t.regions().size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(t.regions()[i].base, order[i]) << i;
        EXPECT_FALSE(t.regions()[i].writable);
    }
    EXPECT_EQ(t.u32(0x5C4740), 0x88888888u);
    EXPECT_EQ(t.u32(0x67EE58), 0x66666666u);
    EXPECT_EQ(t.u32(0x5E0D94 + 24), 0x77777777u);
    // These four floats are not among the words placed above, so they check values the test did
    // not supply itself.
    EXPECT_EQ(t.f32(0x5C403C), 0.7f);
    EXPECT_EQ(t.f32(0x67EE54), 1.0f);
    EXPECT_EQ(t.f32(0x6282CC), 100.0f);
    EXPECT_EQ(t.f32(0x62810C), 150.0f);
    // The count is taken after the first mapping, which may make copies on first use. The second
    // mapping must then add none.
    const auto before = exe_image_testing::registry_sizes();
    PcRaceMemory again;
    race_end_map_tables(again);
    EXPECT_EQ(exe_image_testing::registry_sizes().copies, before.copies);  // made once
    EXPECT_THROW(t.put32(0x5C4740, 1), std::logic_error);
}

TEST(RaceEndState, GoalCameraTablesAreTheImagesRangesReadOnly) {
    RaceEndFixture::install([](SyntheticImage& image) {
        image.put32(0x6BB3C8, 0x01020304);
        // 357308 + 4 = 357312, the full length asked for below, so this is the range's last word;
        // likewise 332 + 4 = 336 for the next.
        image.put32(0x6BB3C8 + 357308, 0x05060708);
        image.put32(0x5E61A0 + 332, 0x090A0B0C);
    });
    PcRaceMemory m;
    goal_camera_map_tables(m);
    // The 208 bytes are 52 words, and they read as zero.
    for (std::uint32_t i = 0; i < 208; i += 4) EXPECT_EQ(m.u32(0x8572EC + i), 0u);
    // The first byte past the end gives PcRaceUnmapped, while a write inside the range gives
    // std::logic_error: an absent address and a read-only one stay distinguishable.
    EXPECT_THROW(m.u8(0x8572EC + 208), PcRaceUnmapped);
    EXPECT_THROW(m.put8(0x8572EC, 1), std::logic_error);
    // Each range is served when a bound row of the image holds it whole.
    if (image_range_covering(0x6BB3C8, 357312) != nullptr) {
        EXPECT_EQ(m.u32(0x6BB3C8), 0x01020304u);
        EXPECT_EQ(m.u32(0x6BB3C8 + 357308), 0x05060708u);
    }
    // This range is required, whereas the larger one above is checked only if a row covers it.
    ASSERT_NE(image_range_covering(0x5E61A0, 336), nullptr);
    EXPECT_EQ(m.u32(0x5E61A0 + 332), 0x090A0B0Cu);
    EXPECT_THROW(m.put32(0x5E61A0, 1), std::logic_error);
}

TEST_F(RaceEndFixture, ImageBlocksStayZeroWithoutTheirTables) {
    PcRaceMemory m = mapped(end());
    // The blocks are still mapped without their tables, so a read answers 0 and does not throw.
    for (std::uint32_t a : {0x6898C0u, 0x65A7A0u, 0x638DF0u}) EXPECT_EQ(m.u32(a), 0u);
}

// Without the image's default rows the first reset faults: the state is
// made all the same, latched with the runner's text, and nothing throws.
TEST(RaceEndState, WithoutTheImageTheStateIsMadeLatched) {
    // The image belongs to the process, not to a context, so a fresh context alone cannot bring
    // back the state without one.
    if (exe_image_loaded()) GTEST_SKIP() << "an image is installed in this process";
    auto context = std::make_unique<NativeRuntimeContext>();
    testing::internal::CaptureStderr();
    NativeRaceEnd* end = nullptr;
    EXPECT_NO_THROW(end = &native_race_end(*context));
    // The capture ends before the fatal assertion below can return early: gtest allows one stderr
    // capture at a time, and a later test would fail to open its own.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->latched());
    EXPECT_EQ(end->fault_address, 0x5DA318u);  // the first default-row read
    // Searching with rfind from position 0 tests the prefix alone, leaving the address text after
    // it free.
    EXPECT_EQ(end->fault_text.rfind("race end: unmapped PC address: ", 0), 0u) << end->fault_text;
    EXPECT_NE(err.find("race end latched: race end: unmapped PC address: "), std::string::npos) << err;
    // The rankings service reaches the state the same way.
    auto other = std::make_unique<NativeRuntimeContext>();
    testing::internal::CaptureStderr();
    // The service still answers 1 although the state it makes is latched.
    EXPECT_EQ(native_sp_rankings_service(*other, 0x4F3CC0), 1u);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(other->race_end->latched());
}

TEST_F(RaceEndFixture, OtherModulesReadTheBlocksByGuestAddress) {
    // Equal pointers show that the view is the block itself and not a copy.
    EXPECT_EQ(native_race_end_view(context).data, end().block_84df40.data());
    EXPECT_EQ(native_race_end_view(context).size, 11200u);
    native_race_end_set_word(context, 0x4EDCE0, 7);
    native_race_end_set_word(context, 0x4493C0, 3);
    native_race_end_set_word(context, 0x45AEE0, 2);
    native_race_end_set_word(context, 0x400000, 9);  // no word of its own
    EXPECT_EQ(native_race_end_word(context, 0x4EDCE0), 7u);
    EXPECT_EQ(native_race_end_word(context, 0x4493C0), 3u);
    EXPECT_EQ(velora::driving::Bytes::load32(end().block_7f1958.data() + 8), 2u);  // 0x7F1960
    // An address without a word is ignored on writing and reads as 0: the 9 set above is not kept
    // anywhere this call can find it.
    EXPECT_EQ(native_race_end_word(context, 0x400000), 0u);
    struct Row {
        std::uint32_t address;
        bool kept;
    };
    end().block_84a208[0] = 0x5A;
    end().block_84b900[0x3FC] = 1;  // the new-record flag 0x84BCFC
    // The rows straddle both ends of the 2040-byte block: 0x84A208 + 2040 = 0x84AA00, so 0x84A9FF
    // is its last byte and 0x84AA00 the first outside it.
    const Row rows[] = {{0x84A1D8, false}, {0x84A207, false}, {0x84A208, true}, {0x84A9FF, true},
                        {0x84AA00, false}, {0x84BCFC, true},  {0x7D3A90, true}};
    for (const Row& r : rows) {
        // Seeded with a nonzero value so that a refused address is seen to store 0 and not merely
        // leave the byte alone.
        std::uint8_t byte = 0xEE;
        EXPECT_EQ(native_race_end_guest_byte(context, r.address, byte), r.kept) << std::hex << r.address;
        if (!r.kept) { EXPECT_EQ(byte, 0); }
    }
    std::uint8_t byte = 0;
    native_race_end_guest_byte(context, 0x84A208, byte);
    EXPECT_EQ(byte, 0x5A);
}

}  // namespace
