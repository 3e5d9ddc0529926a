// One table of cases for the lobby objects' routines that LAN play answers
// with rows of its own and the network set with translations: the record
// request's reset, the record manager's reset, the widget record's
// constructor and destructor and the network client's state. The native rows answer in the test process,
// the translations in a child whose VLR_NET_TR lists the addresses.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "lan_twins_module.h"
#include "support/installed_image.h"
#include "support/lan_twin_rulings.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;
using u32 = std::uint32_t;

constexpr u32 kRequest = 0x98A708, kManager = 0x65F0C0;

std::vector<std::uint8_t> filled(std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); }

std::vector<TwinCase> record_rows_cases() {
    std::vector<TwinCase> cases;
    // The widget record over other bytes: its own fields cleared, the rest
    // kept. The destructor answers 0; lan/'s row answers the record (a ruling).
    const std::vector<TwinBytes> widget_after = {
        TwinBytes::words(twin(0x100), {0, 0, 0, 0, 0, 0, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}),
        TwinBytes::raw(twin(0x100 + 36), {0, 0xAA, 0xAA, 0xAA}),
        TwinBytes::words(twin(0x100 + 40), {0, 0xFF8F268F, 0xAAAAAAAA, 0, 0})};
    cases.push_back({"widget record built", 0x51C000, twin(0x100), {}, {TwinBytes::raw(twin(0x100), filled(60, 0xAA))},
                     widget_after, twin(0x100), 0xFFFFFFFF});
    cases.push_back({"widget record ended", 0x51BF10, twin(0x100), {}, {TwinBytes::raw(twin(0x100), filled(60, 0xAA))},
                     widget_after, 0, 0xFFFFFFFF, 0, {}, test_support::lan_twin_ruling_reason(0x51BF10)});
    // The record request's reset with nothing outstanding: idle, its event
    // record cleared, its flags and counters zero, its parameters kept.
    cases.push_back({"record request reset, idle",
                     0x435FF0,
                     kRequest,
                     {},
                     {TwinBytes::words(kRequest + 4, {2, 5, 7}), TwinBytes::words(kRequest + 20, {4}),
                      TwinBytes::words(kRequest + 56, {0x1234}), TwinBytes::raw(kRequest + 908, filled(11, 1))},
                     {TwinBytes::words(kRequest + 4, {0, 0, 0xFFFFFFFF}), TwinBytes::words(kRequest + 20, {9}),
                      TwinBytes::words(kRequest + 56, {0x1234}), TwinBytes::raw(kRequest + 908, filled(11, 0))}});
    // The record manager's reset: the slot count kept as the previous one,
    // slots 0 to 14 without value 1 and attachment id, the queue done.
    cases.push_back({"record manager reset",
                     0x4940D0,
                     kManager,
                     {},
                     {TwinBytes::words(kManager + 81180, {12, 0, 3}), TwinBytes::words(kManager + 64 * 3 + 20, {5}),
                      TwinBytes::words(kManager + 64 * 3 + 48, {6, 7, 8}), TwinBytes::words(kManager + 64 * 15 + 20, {5}),
                      TwinBytes::raw(kManager + 81204, {1, 1, 1}), TwinBytes::words(kManager + 121632, {4}),
                      TwinBytes::words(kManager + 121332 + 20 * 14, {9, 9, 0}), TwinBytes::words(kRequest + 20, {4})},
                     {TwinBytes::words(kManager + 81180, {0, 12, 0}), TwinBytes::words(kManager + 64 * 3 + 20, {0xFFFFFFFF}),
                      TwinBytes::words(kManager + 64 * 3 + 48, {0, 0, 8}), TwinBytes::words(kManager + 64 * 15 + 20, {5}),
                      TwinBytes::raw(kManager + 81204, {0, 1, 1}), TwinBytes::words(kManager + 121632, {0}),
                      TwinBytes::words(kManager + 121332 + 20 * 14, {0, 0, 1}), TwinBytes::words(kRequest + 20, {9})}});
    // The network client's state: the word +160, nothing written.
    for (const u32 state : {0u, 2u, 0xFFFFFFFDu}) {
        cases.push_back({"network client state", 0x4F1F00, twin(0x200), {}, {TwinBytes::words(twin(0x200) + 156, {9, state, 9})},
                         {TwinBytes::words(twin(0x200) + 156, {9, state, 9})}, state, 0xFFFFFFFF, 0, {}, nullptr});
    }
    return cases;
}

TEST(LanRecordRowsTwins, TheNativeRowsAnswerTheTable) {
    for (const std::string& f : run_twins_on_module(record_rows_cases(), false)) ADD_FAILURE() << f;
}

TEST(LanRecordRowsTwinsChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_twins_on_module(record_rows_cases(), true)) ADD_FAILURE() << f;
}

TEST(LanRecordRowsTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanRecordRowsTwinsChild.TheTranslationsAnswerTheTable",
                                   {"VLR_NET_TR=435ff0,4940d0,4f1f00,51bf10,51c000"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// What only the player's own executable settles for the lobby's request
// objects, when VLR_TEST_GAME_ROOT names an installation: the classes'
// slots (the listener walks call slot 1 to reset and slot 2 each frame),
// the result objects' and the event holder's classes, the word naming the
// upload's allocation function, the two texts and the frame time constant.
TEST(LanRecordObjectsGameImage, ClassSlotsWordTextsAndConstant) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    if (root == nullptr || root[0] == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT is not set: no game installation to read";
    std::vector<std::uint8_t> bytes;
    std::string why;
    ASSERT_TRUE(test_support::read_installed_image(root, bytes, why)) << why;
    auto octet = [&](u32 a) { return bytes.at(a - platform::kExeImageBase); };
    auto word = [&](u32 a) { return u32{octet(a)} | u32{octet(a + 1)} << 8 | u32{octet(a + 2)} << 16 | u32{octet(a + 3)} << 24; };
    auto code = [](u32 a) { return a >= 0x401000 && a < 0x596000; };
    auto slot = [&](u32 vtable, u32 i) { return word(vtable + 4 * i); };
    for (u32 i : {0u, 1u, 2u}) EXPECT_TRUE(code(slot(0x627EE0, i))) << i;
    EXPECT_EQ(slot(0x627EFC, 1), 0x437380u);
    EXPECT_EQ(slot(0x627EFC, 2), 0x4373E0u);
    EXPECT_EQ(slot(0x627FCC, 1), 0x437E70u);
    EXPECT_EQ(slot(0x627FCC, 2), 0x437E90u);
    for (u32 vtable : {0x627EF4u, 0x627EECu, 0x627C30u}) EXPECT_TRUE(code(slot(vtable, 0))) << std::hex << vtable;
    if (0x753D2Cu + 4 - platform::kExeImageBase <= bytes.size()) {
        EXPECT_TRUE(word(0x753D2C) == 0 || code(word(0x753D2C)));
    }
    for (u32 text : {0x627FA8u, 0x627F8Cu}) {
        u32 n = 0;
        while (octet(text + n) != 0 && n < 256) ++n;
        EXPECT_GT(n, 0u) << std::hex << text;
        EXPECT_LT(n, 256u) << std::hex << text;
    }
    const u32 b = word(0x62806C);
    float v;
    std::memcpy(&v, &b, 4);
    EXPECT_TRUE(v == v) << "the frame time constant is a number";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
