// The network-car set's table: ascending, unique, equal to its list, with
// its pops table; an address between two entries is not the set's; a
// routine that removes its argument and one that leaves them both run
// from native code.
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "bridge/translated_bridge.h"
#include "network_cars_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using namespace velora::platform;

// The set's routines: the matrix stack, vectors, float helpers, lookups
// and course geometry, the LAN race routines, the car contacts, the
// runtime's conversion.
constexpr std::uint32_t kSetRoutines[] = {
    0x401810, 0x409EF0, 0x409F30, 0x409F90, 0x40A010, 0x40A020, 0x40A0D0, 0x40A170, 0x40A220, 0x40A240, 0x40A2D0,
    0x40A310, 0x40A3E0, 0x40A410, 0x40A440, 0x40A7D0, 0x40A820, 0x40A840, 0x40EEB0, 0x40EF00, 0x40EF10, 0x40EF40,
    0x40EF70, 0x40EFA0, 0x40EFD0, 0x40EFF0, 0x40F050, 0x40F080, 0x40F0E0, 0x40F110, 0x40F140, 0x40F180, 0x40F1F0,
    0x4164F0, 0x42C370, 0x42E030, 0x43CB40, 0x43CBC0, 0x43CC90, 0x43CD50, 0x43D340, 0x43D4C0, 0x43D4D0, 0x43D6E0,
    0x43DE80, 0x43DF20, 0x43E0D0, 0x43E250, 0x43E300, 0x43E3B0, 0x43E7E0, 0x43ED20, 0x43F730, 0x449330, 0x449360,
    0x449370, 0x449380, 0x449390, 0x4493A0, 0x4493B0, 0x449640, 0x449800, 0x449860, 0x44BEF0, 0x44C190, 0x455A90,
    0x455D50, 0x455E70, 0x456000, 0x4560A0, 0x4561E0, 0x456670, 0x456720, 0x456790, 0x456870, 0x4568E0, 0x4569D0,
    0x456E00, 0x457480, 0x457770, 0x457B20, 0x457DB0, 0x458810, 0x459AA0, 0x459BB0, 0x459C30, 0x459D10, 0x459E10,
    0x459F60, 0x45A0C0, 0x45A2B0, 0x46BBF0, 0x46C3C0, 0x46C3D0, 0x46F920, 0x46F990, 0x475F70, 0x4866C0, 0x4874F0,
    0x487570, 0x48B1A0, 0x494A70, 0x494B90, 0x494D30, 0x494E20, 0x494EE0, 0x4951D0, 0x495340, 0x4953F0, 0x49A650,
    0x49F3A0, 0x49F860, 0x4A5830, 0x4A5B90, 0x4A5C70, 0x4A5F10, 0x4A60D0, 0x4F4CD0, 0x4F53B0, 0x4F6580, 0x4F65A0,
    0x4F65B0, 0x4F65D0, 0x4F6640, 0x4F67A0, 0x4F6820, 0x4F68F0, 0x4F6960, 0x4F69F0, 0x4F6AC0, 0x4F6FE0, 0x4F76E0,
    0x4F7BF0, 0x4F8210, 0x4F8490, 0x4F86C0, 0x4F8E70, 0x4F9000, 0x4F9EA0, 0x5051D0, 0x582194,
};

// The whole set as its description names it: 140 routines.
constexpr std::uint32_t kAllRoutines[] = {
    0x401810, 0x409EF0, 0x409F30, 0x409F90, 0x40A010, 0x40A020, 0x40A0D0, 0x40A170, 0x40A220, 0x40A240, 0x40A2D0,
    0x40A310, 0x40A3E0, 0x40A410, 0x40A440, 0x40A7D0, 0x40A820, 0x40A840, 0x40EEB0, 0x40EF00, 0x40EF10, 0x40EF40,
    0x40EF70, 0x40EFA0, 0x40EFD0, 0x40EFF0, 0x40F050, 0x40F080, 0x40F0E0, 0x40F110, 0x40F140, 0x40F180, 0x40F1F0,
    0x4164F0, 0x42C370, 0x42E030, 0x43CB40, 0x43CBC0, 0x43CC90, 0x43CD50, 0x43D340, 0x43D4C0, 0x43D4D0, 0x43D6E0,
    0x43DE80, 0x43DF20, 0x43E0D0, 0x43E250, 0x43E300, 0x43E3B0, 0x43E7E0, 0x43ED20, 0x43F730, 0x449330, 0x449360,
    0x449370, 0x449380, 0x449390, 0x4493A0, 0x4493B0, 0x449640, 0x449800, 0x449860, 0x44BEF0, 0x44C190, 0x455A90,
    0x455D50, 0x455E70, 0x456000, 0x4560A0, 0x4561E0, 0x456670, 0x456720, 0x456790, 0x456870, 0x4568E0, 0x4569D0,
    0x456E00, 0x457480, 0x457770, 0x457B20, 0x457DB0, 0x458810, 0x459AA0, 0x459BB0, 0x459C30, 0x459D10, 0x459E10,
    0x459F60, 0x45A0C0, 0x45A2B0, 0x46BBF0, 0x46C3C0, 0x46C3D0, 0x46F920, 0x46F990, 0x475F70, 0x4866C0, 0x4874F0,
    0x487570, 0x48B1A0, 0x494B90, 0x494D30, 0x494E20, 0x494EE0, 0x4951D0, 0x495340, 0x4953F0, 0x49A650,
    0x49F3A0, 0x49F860, 0x4A5830, 0x4A5B90, 0x4A5C70, 0x4A5F10, 0x4A60D0, 0x4F4CD0, 0x4F53B0, 0x4F6580, 0x4F65A0,
    0x4F65B0, 0x4F65D0, 0x4F6640, 0x4F67A0, 0x4F6820, 0x4F68F0, 0x4F6960, 0x4F69F0, 0x4F6AC0, 0x4F6FE0, 0x4F76E0,
    0x4F7BF0, 0x4F8210, 0x4F8490, 0x4F86C0, 0x4F8E70, 0x4F9000, 0x4F9EA0, 0x5051D0, 0x582194,
};
static_assert(std::size(kAllRoutines) == 140);
// Held beyond the 140: the per-vertex direction vectors of a course polygon,
// which the curved road patch calls and the set's first part listed.
constexpr std::uint32_t kBeyondTheList = 0x494A70;

TEST(NetworkCarsTable, TableIsTheListAscendingAndUnique) {
    const auto lines = network_cars_list();
    std::set<std::uint32_t> seen;
    std::size_t n = 0;
    for (const TranslatedFunction* f = network_cars_functions; f->routine != nullptr; ++f, ++n) {
        ASSERT_LT(n, lines.size());
        EXPECT_EQ(f->x86, lines[n].address) << lines[n].name;
        if (n > 0) {
            EXPECT_LT(network_cars_functions[n - 1].x86, f->x86);
        }
        EXPECT_TRUE(seen.insert(f->x86).second);
        EXPECT_TRUE(network_cars_translated(f->x86));
        EXPECT_EQ(translated_pops(network_cars_pops_table(), f->x86), lines[n].removes) << lines[n].name;
    }
    EXPECT_EQ(n, lines.size());
    std::vector<std::uint32_t> held;
    for (const TranslatedFunction* f = network_cars_functions; f->routine != nullptr; ++f) held.push_back(f->x86);
    EXPECT_EQ(held, std::vector<std::uint32_t>(std::begin(kSetRoutines), std::end(kSetRoutines)));
    // The float-to-integer routine is the one that removes its argument.
    EXPECT_EQ(translated_pops(network_cars_pops_table(), 0x4493B0), 4u);
    // The packet writer's append and send, outside the set, remove theirs.
    EXPECT_EQ(translated_pops(network_cars_pops_table(), 0x491900), 8u);
    EXPECT_EQ(translated_pops(network_cars_pops_table(), 0x491B60), 12u);
    EXPECT_FALSE(network_cars_translated(0x491900));
    EXPECT_FALSE(network_cars_translated(0x43F731));
    EXPECT_FALSE(network_cars_translated(0x4A5C71));
    EXPECT_EQ(network_cars_code_data[0].address, 0x4F76D0u);
    EXPECT_EQ(network_cars_code_data[0].length, 0x100u);
    EXPECT_EQ(network_cars_code_data[1].length, 0u);
}

// Every routine the set holds is one of its 140, in order, and none of
// the 140 is missing; a missing one is named.
TEST(NetworkCarsTable, TheTableIsTheSetsHundredAndFortyRoutines) {
    std::vector<std::uint32_t> held;
    for (const TranslatedFunction* f = network_cars_functions; f->routine != nullptr; ++f) held.push_back(f->x86);
    const std::set<std::uint32_t> all(std::begin(kAllRoutines), std::end(kAllRoutines));
    EXPECT_TRUE(std::is_sorted(std::begin(kAllRoutines), std::end(kAllRoutines)));
    EXPECT_EQ(all.size(), 140u);
    std::string missing;
    std::erase(held, kBeyondTheList);
    for (const std::uint32_t a : held) EXPECT_TRUE(all.count(a)) << std::hex << a << " is not one of the set's";
    for (const std::uint32_t a : kAllRoutines)
        if (!network_cars_translated(a)) {
            char text[12];
            std::snprintf(text, sizeof text, " 0x%06X", a);
            missing += text;
        }
    EXPECT_TRUE(missing.empty()) << "missing:" << missing;
    EXPECT_EQ(held, std::vector<std::uint32_t>(std::begin(kAllRoutines), std::end(kAllRoutines)));
}

TEST(NetworkCarsTable, TheModuleCarriesThePopsTable) {
    driving::PcMatrixStack stack;
    std::uint32_t seed = 0;
    const TranslatedModule m = network_cars_module(&stack, &seed);
    EXPECT_EQ(m.functions, network_cars_functions);
    EXPECT_EQ(m.pops, network_cars_pops_table());
    EXPECT_EQ(m.code_data, network_cars_code_data);
    EXPECT_EQ(m.matrix_stack, &stack);
    EXPECT_EQ(m.rand_seed, &seed);
    EXPECT_EQ(m.next, nullptr);
    EXPECT_EQ(m.tib, 0u);
}

// Entered from native code, the routine that removes its argument and the
// one that leaves them to the caller are both accepted.
TEST(NetworkCarsTable, BothStackConventionsRunFromNativeCode) {
    PcRaceMemory memory;
    std::vector<std::uint8_t> data(0x100), record(0x20), slots(0x200);
    memory.map(0x0C000000, data.data(), data.size());
    memory.map(0x89B560, record.data(), record.size());
    memory.map(0x0D000000, slots.data(), slots.size());
    memory.put32(0x89B564, 0x0D000000);
    memory.put32(0x89B568, 0);
    memory.put32(0x89B56C, 8);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    for (std::uint32_t i = 0; i < 16; ++i) memory.putf(0x0D000000 + 4 * i, identity[i]);
    memory.putf(0x0C000010, 1.0f), memory.putf(0x0C000014, 2.0f), memory.putf(0x0C000018, 3.0f);
    const PcCallService nobody = [](const PcRaceCall& c) -> std::uint32_t {
        ADD_FAILURE() << "call service asked for " << std::hex << c.address;
        return 0;
    };
    // No executable image here: the one range of code data is left out.
    TranslatedModule module = network_cars_module(nullptr, nullptr);
    module.code_data = nullptr;
    const std::uint32_t truncated[1] = {std::bit_cast<std::uint32_t>(-41.75f)};
    TranslatedRegisters registers;
    const auto converted = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(translated_call_list(memory, nobody, module, 0x4493B0, registers, truncated), static_cast<std::uint32_t>(-41));
    EXPECT_TRUE(converted.wrote(test_support::GuestWrites())) << "a conversion writes nothing";
    // The point's three floats and nothing else: not the word after them,
    // not the matrix or the stack record.
    memory.put32(0x0C00000C, 0xA5A5A5A5);
    const auto moved = test_support::GuestDiff::writable(memory);
    const std::uint32_t point[2] = {0x0C000000, 0x0C000010};
    EXPECT_EQ(translated_call_list(memory, nobody, module, 0x40A7D0, registers, point), 0x0C000000u);
    EXPECT_TRUE(moved.wrote(test_support::GuestWrites().f32(0x0C000000, 6.0f).f32(0x0C000004, 8.0f).f32(0x0C000008, 10.0f)));
}

}  // namespace
}  // namespace velora::test
