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
#include "lan_record_rows_cases.h"
#include "lan_twins_module.h"
#include "support/installed_image.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

using namespace lan_record_rows_cases;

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
