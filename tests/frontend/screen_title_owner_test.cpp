// The title owner's construction against the owner's layout: each member
// built in its place by its own constructor, the scroll labels and the menu
// slots' own words left alone, and the kind word 44.
#include "frontend/frontend_title_owner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/frontend_base.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_ui_resources.h"
#include "frontend/frontend_window.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;

u32 word_of(const std::vector<std::uint8_t>& bytes, std::size_t o) {
    u32 v;
    std::memcpy(&v, bytes.data() + o, 4);
    return v;
}

TEST(TitleOwnerConstruct, BuildsEachMemberInItsPlace) {
    std::vector<std::uint8_t> owner(7568, 0xAA);
    u32 input = 0;
    ASSERT_TRUE(title_owner_construct_complete_4d7140(Bytes(owner.data(), owner.size()), input));
    EXPECT_EQ(input, 12u);

    // The owner's members by offset, each made by its own constructor on a
    // record of the same untouched bytes.
    std::vector<std::uint8_t> expected(7568, 0xAA);
    u32 unused = 0;
    ASSERT_TRUE(title_base_construct_48f480(expected.data(), expected.size(), unused));
    const u32 vtable = 0x5CCBB4, kind = 44;
    std::memcpy(expected.data(), &vtable, 4);
    ASSERT_TRUE(title_transform_construct_48e310(expected.data() + 0x34, 1144));
    for (std::size_t slot : {0x73C, 0x7FC, 0x8BC})
        ASSERT_TRUE(title_ui_resource_construct_465160(expected.data() + slot + 4, 160));
    ASSERT_TRUE(title_controller_construct_48c490(Bytes(expected.data() + 0x9BC, 4784), unused));
    ASSERT_TRUE(title_list_construct_4ed950(expected.data() + 0x1C6C, 64));
    ASSERT_TRUE(title_ui_resource_construct_465160(expected.data() + 0x1CAC, 160));
    std::memcpy(expected.data() + 8, &kind, 4);
    EXPECT_EQ(owner, expected);

    // A few of those words, by the members' own layouts.
    EXPECT_EQ(word_of(owner, 0x04), 0xAAAAAAAAu);  // the hand-over word is not the constructor's
    EXPECT_EQ(word_of(owner, 0x9BC), 0x5C1838u);   // the window's vtable and kind 45
    EXPECT_EQ(word_of(owner, 0x9BC + 8), 45u);
    for (std::size_t resource : {0x740, 0x800, 0x8C0, 0x1CAC}) EXPECT_EQ(word_of(owner, resource + 8), 0xFFFFFFFFu);
    for (std::size_t label = 0x4AC; label < 0x4AC + 4 * 140; label += 4) EXPECT_EQ(word_of(owner, label), 0xAAAAAAAAu);
    EXPECT_EQ(word_of(owner, 0x73C), 0xAAAAAAAAu);  // the menu slots' words besides their resources
    EXPECT_EQ(word_of(owner, 0x1C6C), 0xFFFFFFFFu);  // the menu list selects nothing
}

TEST(TitleOwnerConstruct, RefusesAShortOrMissingObject) {
    std::vector<std::uint8_t> owner(7567, 0xAA);
    u32 input = 3;
    EXPECT_FALSE(title_owner_construct_complete_4d7140(Bytes(owner.data(), owner.size()), input));
    EXPECT_EQ(owner, std::vector<std::uint8_t>(7567, 0xAA));
    EXPECT_FALSE(title_owner_construct_complete_4d7140(Bytes(), input));
    EXPECT_EQ(input, 3u);
}

TEST(TitleMenuRecords, AreEmpty) {
    std::vector<std::uint8_t> globals(64, 1);
    EXPECT_TRUE(title_menu_records({Bytes(globals.data(), globals.size())}).bytes.empty());
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
