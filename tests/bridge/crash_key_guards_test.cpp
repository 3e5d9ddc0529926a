// Key channels' guards: a cursor is searched only inside its keys, and an
// interpolation reads only keys the channel holds.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "bridge/crash_channel.h"

namespace {

using namespace velora::driving;

// Four keys: time, value, in and out tangents.
struct Keys {
    // Each key is four singles, 16 bytes, so the array holds keys 0 to 3. The values are exact in
    // binary, which lets the tests compare with plain equality.
    std::array<float, 16> words = {0.0f, 10.0f, 0.0f, 0.0f,  1.0f, 11.0f, 0.0f, 0.0f,
                                   2.0f, 12.5f, 0.0f, 0.0f,  3.0f, 13.25f, 0.0f, 0.0f};
    // The view points into this object, so the Keys must outlive every cursor made from it.
    Bytes view() { return Bytes(words.data(), sizeof words); }
};

// Gives the refusal's text, or an empty string when the search ran. The segment found isn't looked
// at, only whether the guards let the search through.
std::string refusal(PcCrashCursor cursor) {
    try {
        pc_find_crash_segment(cursor, 1.5f);
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "";
}

TEST(CrashKeyGuards, ACursorIsSearchedOnlyInsideItsKeys) {
    Keys keys;
    struct Row {
        const char* name;
        std::int16_t count;
        std::uint64_t lower;
        bool lower_valid;
        std::uint64_t upper;
        bool upper_valid;
        const char* refused;  // "" when searched
    };
    // With four keys, lower must be below 4, and upper plus count may reach 4 but not pass it: 2 +
    // 2 is searched, 2 + 3 is refused. Lower isn't added to the count, as lower 3 with count 2
    // passes.
    const Row rows[] = {
        {"both valid", 2, 0, true, 0, true, ""},
        {"no lower", 2, 0, false, 0, true, "missing crash-key cursor"},
        {"no upper", 2, 0, true, 0, false, "missing crash-key cursor"},
        {"lower on the last key", 2, 3, true, 0, true, ""},
        {"lower past the keys", 2, 4, true, 0, true, "crash cursor outside keys"},
        {"the count ends on the last key", 2, 0, true, 2, true, ""},
        {"the count runs past the keys", 3, 0, true, 2, true, "crash cursor outside keys"},
        {"upper at the keys' end", 1, 0, true, 4, true, "crash cursor outside keys"},
        {"upper past the keys", 1, 0, true, 5, true, "crash cursor outside keys"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(refusal({r.count, keys.view(), r.lower, r.lower_valid, r.upper, r.upper_valid}), r.refused);
    }
}

TEST(CrashKeyGuards, AnInterpolationReadsOnlyTheChannelsKeys) {
    Keys keys;
    // One key: its value. At a segment's first key: that key's value.
    EXPECT_EQ(pc_interpolate_crash_keys(keys.view(), 3, 3, 9.0f).value, 13.25);
    EXPECT_EQ(pc_interpolate_crash_keys(keys.view(), 2, 3, 2.0f).value, 12.5);
    EXPECT_EQ(pc_interpolate_crash_keys_x87(keys.view(), 1, 2, 1.0f).value, 11.0);
    // Each index is tried past the end alone, then both together. The pair 4, 4 matters because
    // equal indices take the single-key answer, which must not skip the range check.
    for (const auto& [lower, upper] : {std::pair<std::uint64_t, std::uint64_t>{4, 3}, {3, 4}, {4, 4}}) {
        SCOPED_TRACE(testing::Message() << lower << " " << upper);
        try {
            pc_interpolate_crash_keys(keys.view(), lower, upper, 2.5f);
            ADD_FAILURE() << "a key past the channel was read";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "crash key index");
        }
    }
}

}  // namespace
