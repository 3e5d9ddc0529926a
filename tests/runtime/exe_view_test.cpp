/*
 * These tests check how words and strings are read by address from a list of byte ranges, and how
 * the runtime uses such reads. Views built by hand pin down range order, gaps and limits. The
 * shared exe_view and read_descriptor are then tried on a synthetic image, which must be installed
 * before they are read. The last two tests cover state kept in a NativeRuntimeContext: which fault
 * details stay and which are replaced, and the order in which asset sources are searched.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "install/embedded_exe_ranges.h"
#include "install/exe_image.h"
#include "install/loader_asset_pack.h"
#include "runtime/exe_view.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/synthetic_install.h"

namespace {

using namespace velora::platform;
using std::uint32_t;
using std::uint8_t;

// Bytes 0x10, 0x11, ... so any word read shows where it came from.
std::vector<uint8_t> counting(uint8_t first, std::size_t n) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(first + i);
    return v;
}

TEST(ExeView, WordTakesTheFirstRangeHoldingAllFourBytes) {
    const std::vector<uint8_t> a = counting(0x10, 8);     // 0x1000..0x1007
    const std::vector<uint8_t> b = counting(0x80, 16);    // 0x1004..0x1013, shadowed where a serves
    const std::vector<uint8_t> tiny = counting(0xA0, 3);  // a range shorter than a word
    const std::vector<uint8_t> top = counting(0xC0, 2);   // the last two addresses
    // The order of the add calls is part of the test, because ranges are searched in the order
    // they were added and overlapping ones are allowed.
    PcAddressView view;
    view.add(0x1000, a.data(), a.size());
    view.add(0x1004, b.data(), b.size());
    view.add(0x2000, tiny.data(), tiny.size());
    // This entry hides the loaded range added next at the same address. A range without bytes ends
    // the search with a failure; it is not skipped.
    view.add(0x3000, nullptr, 16);  // known, not loaded
    view.add(0x3000, a.data(), a.size());
    view.add(0xFFFFFFFE, top.data(), top.size());

    struct Case {
        const char* name;
        uint32_t address;
        bool served;
        uint32_t word;
    };
    // Words are little-endian, so bytes 10 11 12 13 read as 0x13121110. At 0x1005 the first range
    // has three bytes left, so all four come from the second, giving 0x84838281. Mixing the two
    // ranges byte by byte would give 0x84171615.
    const Case cases[] = {
        {"first range start", 0x1000, true, 0x13121110},
        {"first range's last word", 0x1004, true, 0x17161514},
        {"last three bytes go to the later range", 0x1005, true, 0x84838281},
        {"later range's last word", 0x1010, true, 0x8F8E8D8C},
        {"past every range", 0x1011, false, 0},
        {"below every range", 0x0FFF, false, 0},
        {"range shorter than a word", 0x2000, false, 0},
        {"range without bytes answers before a later one", 0x3000, false, 0},
        {"word running past the top of the address space", 0xFFFFFFFE, false, 0},
        {"address 0xFFFFFFFF", 0xFFFFFFFF, false, 0},
    };
    for (const Case& c : cases) {
        // The preset value shows that a failed read leaves the output untouched, so a caller must
        // test the result before using the word.
        uint32_t out = 0xDEADBEEF;
        EXPECT_EQ(view.u32(c.address, out), c.served) << c.name;
        EXPECT_EQ(out, c.served ? c.word : 0xDEADBEEF) << c.name;
    }
}

TEST(ExeView, StringStopsAtNulUncoveredByteEmptyRangeOrLimit) {
    std::vector<uint8_t> text(300, 'x');
    // Seven bytes are copied, without the literal's own terminator, so the 'x' filling follows
    // "def" directly. The only NUL in the buffer is the one after "abc".
    std::memcpy(text.data(), "abc\0def", 7);
    const std::vector<uint8_t> tail = {'g', 'h'};
    PcAddressView view;
    view.add(0x1000, text.data(), text.size());
    view.add(0x2000, text.data() + 4, 3);  // "def" then nothing
    view.add(0x2003, tail.data(), tail.size());
    view.add(0x3000, text.data() + 4, 2);  // "de", then a range without bytes
    view.add(0x3002, nullptr, 8);

    struct Case {
        const char* name;
        uint32_t address;
        std::string expected;
    };
    // Unlike a word, a string may cross ranges: "def" ends at 0x2002 and "gh" continues at 0x2003.
    // From 0x1008 there are 292 'x' bytes and no NUL, so the 200-byte limit is what ends that
    // string.
    const Case cases[] = {
        {"ends at NUL", 0x1000, "abc"},
        {"runs on into the next range", 0x2000, "defgh"},
        {"ends at an uncovered byte", 0x2003, "gh"},
        {"ends at a range without bytes", 0x3000, "de"},
        {"cut at 200 bytes", 0x1000 + 8, std::string(200, 'x')},
        {"uncovered start", 0x5000, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(view.string(c.address), c.expected) << c.name;
}

TEST(ExeView, SharedViewAndDescriptorsReadTheInstalledImage) {
    velora::test_support::SyntheticImage image;
    // The image is filled in before it is installed, since the reads below go through the
    // installed image and not through this object.
    image.put32(0x5C5200 + 0x24, 0x00C0FFEE);
    image.put32(0x779000 + 0x70FC, 0x11223344);  // the last word of the last embedded range
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                              velora::test_support::synthetic_identity(image.bytes),
                                                              &error))
        << error;
    EXPECT_EQ(exe_view().ranges().size(), EmbeddedExeRangeCount);
    // Two calls return the same object, so the view is shared and not rebuilt as a separate copy
    // for each caller.
    EXPECT_EQ(&exe_view(), &exe_view());

    uint32_t out = 7;
    // Base 0 plus 0x5C5224 would land on the word planted above. The read still fails and out
    // keeps its 7, so the base is tested before any address is formed.
    EXPECT_FALSE(read_descriptor(0, 0x5C5224, out)) << "a zero word is no descriptor";
    EXPECT_EQ(out, 7u);
    EXPECT_TRUE(read_descriptor(0x5C5200, 0x24, out));
    EXPECT_EQ(out, 0x00C0FFEEu);
    EXPECT_TRUE(read_descriptor(0x779000, 0x70FC, out));
    EXPECT_EQ(out, 0x11223344u);
    // The word at 0x70FC ends exactly at the range's end. Starting one byte later needs one byte
    // beyond it, so the read is refused.
    EXPECT_FALSE(read_descriptor(0x779000, 0x70FD, out)) << "past the image's embedded ranges";
}

// A new installation replaces the image's storage: the shared view reads
// the image installed now, never the storage of the one given up.
TEST(ExeView, TheSharedViewFollowsANewInstallation) {
    std::string error;
    // A different word in each round makes a value left from an earlier installation visible.
    // Several rounds also show that the view follows repeated replacements, not just the first.
    for (const uint32_t word : {0x0000A001u, 0x0000B002u, 0x0000C003u}) {
        exe_image_testing::reset();  // the image given up
        velora::test_support::SyntheticImage image;
        image.put32(0x5C5200 + 0x28, word);
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
        uint32_t out = 0;
        EXPECT_TRUE(read_descriptor(0x5C5200, 0x28, out));
        EXPECT_EQ(out, word);
        // Equal pointers show that the view's first range refers to the storage in use now.
        // Comparing words alone could miss a stale pointer whose old memory still held plausible
        // bytes.
        EXPECT_EQ(exe_view().ranges().front().bytes, EmbeddedExeRanges[0].bytes);
    }
}

TEST(SceneOwnerFault, FirstAddressAndTextStayNextServiceFollows) {
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeStartModeState& start = context->start;
    // A fault without text is allowed: the address is recorded and the text stays empty.
    scene_owner_fault_at(start, 0x44F880, nullptr);
    EXPECT_EQ(start.first_missing_service, 0x44F880u);
    EXPECT_EQ(start.next_service, 0x44F880u);
    EXPECT_EQ(start.fault_text, "");
    // The first address and the first text are kept independently. The address is already fixed by
    // the earlier fault, but the text is still empty, so this one fills it. The next call then
    // changes next_service alone.
    scene_owner_fault_at(start, 0x4B00D0, "first text");
    scene_owner_fault_at(start, 0x4B0200, "second text");
    EXPECT_EQ(start.first_missing_service, 0x44F880u);
    EXPECT_EQ(start.next_service, 0x4B0200u);
    EXPECT_EQ(start.fault_text, "first text");
}

TEST(RuntimeAsset, InstallationFirstThenLoaderPackThenNone) {
    velora::test_support::OpenedInstall opened;
    // This file is what the installation serves for id 0x10000, kind 0. The lengths 5, 3 and 2
    // differ so that the size of a result tells its source.
    opened.install.write("Common/sel_dl_edit0.tgt", std::vector<uint8_t>(5, 0xAB));
    LoaderAssetPack pack;
    pack.records.push_back({0x10000, 0, std::vector<uint8_t>(3, 0xCD)});
    pack.records.push_back({44, 8, std::vector<uint8_t>(2, 0xEF)});
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeEventFunction36State& state = context->frontend;

    EXPECT_EQ(runtime_asset(state, 0x10000, 0), nullptr) << "nothing attached";
    state.loader_pack = &pack;
    const LoaderAssetRecord* from_pack = runtime_asset(state, 0x10000, 0);
    ASSERT_NE(from_pack, nullptr);
    EXPECT_EQ(from_pack->bytes.size(), 3u);
    // Both sources are set directly here. native_runtime_attach_loader_assets sets retail_store to
    // null, so attaching the pack after the store would leave no installation to search first.
    state.retail_store = &opened.store;
    const LoaderAssetRecord* from_install = runtime_asset(state, 0x10000, 0);
    ASSERT_NE(from_install, nullptr);
    EXPECT_EQ(from_install->bytes.size(), 5u) << "the installation wins over the pack";
    // The fallback works per asset, not per source: a miss in the installation still reaches the
    // pack. Only when both lack the asset is the result null, as for id 999.
    const LoaderAssetRecord* fallback = runtime_asset(state, 44, 8);
    ASSERT_NE(fallback, nullptr) << "the installation lacks it, the pack has it";
    EXPECT_EQ(fallback->bytes.size(), 2u);
    EXPECT_EQ(runtime_asset(state, 999, 9), nullptr);
}

}  // namespace
