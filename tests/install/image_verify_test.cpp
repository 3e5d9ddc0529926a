// Verifying an image against a range table, and the table's identity.
#include "install/exe_image.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

namespace {

using velora::platform::ExeIdentity;
using velora::platform::exe_image_range_set_id;
using velora::platform::exe_image_verify;
using velora::platform::sha256;
using velora::test_support::identity_for;
using velora::test_support::SyntheticImage;

// Checks images against small range tables built from the same synthetic bytes, then changes one
// thing at a time: an image byte, the image size, a range or a table field. Progress calls are
// recorded as Call values, whose defaulted comparison lets a whole sequence be compared at once.
// The last test covers the table's id, which must follow the content and the order of the entries.
struct Call {
    std::uint64_t done, total;
    bool operator==(const Call&) const = default;
};

SyntheticImage patterned() {
    SyntheticImage image = SyntheticImage::blank();
    // The two loops fill just the addresses that the tables below cover. The factors are odd, so
    // neighbouring bytes differ: 0x401000 gets 0x00 and 0x401001 gets 0x07.
    for (std::uint32_t a = 0x401000; a < 0x401400; ++a) image.put8(a, static_cast<std::uint8_t>(a * 7));
    for (std::uint32_t a = 0x700000; a < 0x700300; ++a) image.put8(a, static_cast<std::uint8_t>(a * 13));
    return image;
}

TEST(ImageVerify, TwoEntryTablePassesAndReportsProgressAgainstItsOwnTotal) {
    const SyntheticImage image = patterned();
    const ExeIdentity table = identity_for(image.bytes, {{0x401000, 0x400}, {0x700000, 0x300}});
    std::vector<Call> calls;
    // A marker value: a passing check must leave the index alone, so 99 has to survive the call.
    std::size_t failed = 99;
    std::string error = "stale";
    ASSERT_TRUE(exe_image_verify(
        image.bytes, &error, [&](std::uint64_t d, std::uint64_t t) { calls.push_back({d, t}); }, &failed, table));
    // Progress comes once per range, after it passes, and adds up: 0x400 of 0x700, then 0x400 +
    // 0x300 = 0x700.
    EXPECT_EQ(calls, (std::vector<Call>{{0x400, 0x700}, {0x700, 0x700}}));
    EXPECT_EQ(failed, 99u);
}

TEST(ImageVerify, AChangedByteNamesTheRangeAndItsIndex) {
    SyntheticImage image = patterned();
    const ExeIdentity table = identity_for(image.bytes, {{0x401000, 0x400}, {0x700000, 0x300}});
    struct Case {
        std::uint32_t address;
        std::size_t index;
        std::size_t progress_calls;
        const char* message;
    };
    // The first case changes the first byte of range 0, the second the last byte of range 1
    // (0x700000 + 0x300 - 1). Checking stops at the failing range, so the number of progress calls
    // equals its index.
    const Case cases[] = {
        {0x401000, 0, 0, "VLRPCGTDW.EXE data at 00401000 (1024 bytes) differs from the supported Steam build"},
        {0x7002FF, 1, 1, "VLRPCGTDW.EXE data at 00700000 (768 bytes) differs from the supported Steam build"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        SyntheticImage changed = image;
        // Flipping one bit changes the byte whatever it held before.
        changed.put8(c.address, changed.at(c.address, 1)[0] ^ 0x01);
        std::vector<Call> calls;
        std::size_t failed = 99;
        std::string error;
        EXPECT_FALSE(exe_image_verify(
            changed.bytes, &error, [&](std::uint64_t d, std::uint64_t t) { calls.push_back({d, t}); }, &failed,
            table));
        EXPECT_EQ(failed, c.index);
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(calls.size(), c.progress_calls);
    }
    // Bytes outside every range do not matter.
    image.put8(0x500000, 0xFF);
    // The error text, the progress callback and the failed index are all optional. The byte
    // changed above, 0x500000, lies between the two ranges.
    EXPECT_TRUE(exe_image_verify(image.bytes, nullptr, {}, nullptr, table));
}

// The shipped table stays unfilled until the supported build's values are
// supplied; neither it nor an empty table may pass an image.
TEST(ImageVerify, UnfilledTableRefusesEveryImage) {
    const SyntheticImage image = SyntheticImage::blank();
    const ExeIdentity empty;
    for (const ExeIdentity* table : {&velora::platform::supported_exe_identity(), &empty}) {
        std::string error;
        int progress_calls = 0;
        EXPECT_FALSE(exe_image_verify(
            image.bytes, &error, [&](std::uint64_t, std::uint64_t) { ++progress_calls; }, nullptr, *table));
        // A table with entries only has to refuse here, since its message and progress depend on
        // its ranges. The exact wording and the zero progress calls apply to a table without
        // entries.
        if (table->ranges.empty()) {
            EXPECT_NE(error.find("cannot be checked"), std::string::npos) << error;
            EXPECT_EQ(progress_calls, 0);
        }
    }
}

TEST(ImageVerify, RefusesWrongSizesAndRangesOutsideTheImage) {
    const SyntheticImage image = SyntheticImage::blank();
    std::string error;
    // The range at 0x401000 is untouched by dropping the last byte, so the size alone causes the
    // refusal.
    std::vector<std::uint8_t> short_image(image.bytes.begin(), image.bytes.end() - 1);
    EXPECT_FALSE(exe_image_verify(short_image, &error, {}, nullptr, identity_for(image.bytes, {{0x401000, 4}})));
    EXPECT_EQ(error, "image size mismatch");

    // The image covers 0x400000 up to, but not including, 0x990000. The pairs start one byte
    // before it, start past its end with length zero, and run one byte over the end. In the last
    // pair a 32-bit sum of address and length would wrap to 0x3FFFFF and look as if it were
    // inside, so the bound must hold without wrapping.
    const std::pair<std::uint32_t, std::uint32_t> outside[] = {
        {0x3FFFFF, 1}, {0x990001, 0}, {0x98FFFF, 2}, {0x400000, 0xFFFFFFFF}};
    for (const auto& [address, length] : outside) {
        SCOPED_TRACE(address);
        ExeIdentity table = identity_for(image.bytes, {{0x401000, 4}});
        table.ranges.push_back({address, length, {}});
        error.clear();
        EXPECT_FALSE(exe_image_verify(image.bytes, &error, {}, nullptr, table));
        EXPECT_EQ(error, "range table outside the image");
    }
    // The last byte and an empty range at the very end are inside.
    EXPECT_TRUE(exe_image_verify(image.bytes, &error, {}, nullptr,
                                 identity_for(image.bytes, {{0x98FFFF, 1}, {0x990000, 0}})));
}

TEST(ImageRangeSetId, FollowsEveryFieldOfTheTable) {
    const SyntheticImage image = patterned();
    const ExeIdentity base = identity_for(image.bytes, {{0x401000, 0x400}, {0x700000, 0x300}});
    const auto id = exe_image_range_set_id(base);
    // A second table built from the same ranges has the same id, so the id rests on content alone.
    EXPECT_EQ(id, exe_image_range_set_id(identity_for(image.bytes, {{0x401000, 0x400}, {0x700000, 0x300}})));

    // Each copy differs from the base in one way: an address, a length, the last byte of a digest,
    // and the order of two entries that are otherwise unchanged.
    std::vector<ExeIdentity> changed(4, base);
    changed[0].ranges[0].address += 1;
    changed[1].ranges[1].length -= 1;
    changed[2].ranges[1].digest[31] ^= 1;
    std::swap(changed[3].ranges[0], changed[3].ranges[1]);
    for (std::size_t i = 0; i < changed.size(); ++i) EXPECT_NE(exe_image_range_set_id(changed[i]), id) << i;

    // The unfilled table has an id like any other: that of no entries.
    EXPECT_EQ(exe_image_range_set_id(ExeIdentity{}), sha256("", 0));
}

}  // namespace
