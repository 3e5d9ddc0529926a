// The traffic twins target's rig (fuzz/twins/traffic/twins_traffic_fuzz.cpp) over inputs
// run one after another in one process, as a fuzzing run runs them: each
// input meets the state the input before it met, whatever that one did.
// The target traps on any difference between the twins, so a child that
// runs its inputs through and exits 0 saw none.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../../fuzz/twins/traffic/twins_traffic_fuzz.cpp"

namespace velora::test {
namespace {

std::vector<std::uint8_t> hex(const std::string& h) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    return out;
}

// Two LAN contact passes (byte 0 0) with a contact each: a contact record's
// last corner entry, which the record's clear leaves, is copied out of the
// body's frame, where the translation's locals live on the guest stack and
// the native's on its scratch. Alone, each replays clean.
const std::vector<std::uint8_t> kFirst = hex(
    "0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
    "000000000000004200000002000000000000000000000400000000000000000000000000010061ff0000000000e60300"
    "00000000000300000000000000000000003601000000000000000000000000000000000400000000f600000000005777"
    "777777000000001200106300ffffffffffff01000000000000000000000076");
const std::vector<std::uint8_t> kSecond = hex(
    "0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
    "000000000000004200000002000000000000000000000400000000000000000000000000010061ff0000000000e60300"
    "000000000003000000000000000000000035010000000000000000000000000000000004000000000000000000005777"
    "777777000000001200106300bfffffffffff010000000000000000000000000000020000000000000000000000000000"
    "00000000000000000000010061ff0000000000e603000000000000030000000000000000000000300100000000000000"
    "00000000000000000000000000000000000000000077777757770000001200106300ffffffffffff0000000000000000"
    "0000000000016a3063786178626976");

[[noreturn]] void run_in_order(std::initializer_list<const std::vector<std::uint8_t>*> inputs) {
    for (const std::vector<std::uint8_t>* in : inputs) LLVMFuzzerTestOneInput(in->data(), in->size());
    std::exit(0);
}

TEST(TrafficTwinsRig, AnInputMeetsTheStateTheInputBeforeItMetWhateverThatDid) {
    EXPECT_EXIT(run_in_order({&kFirst}), ::testing::ExitedWithCode(0), "") << "the first alone";
    EXPECT_EXIT(run_in_order({&kSecond}), ::testing::ExitedWithCode(0), "") << "the second alone";
    EXPECT_EXIT(run_in_order({&kFirst, &kSecond}), ::testing::ExitedWithCode(0), "") << "the first, then the second";
    EXPECT_EXIT(run_in_order({&kSecond, &kFirst}), ::testing::ExitedWithCode(0), "") << "the second, then the first";
    EXPECT_EXIT(run_in_order({&kFirst, &kSecond, &kFirst, &kSecond}), ::testing::ExitedWithCode(0), "")
        << "each twice, by turns";
}

}  // namespace
}  // namespace velora::test
