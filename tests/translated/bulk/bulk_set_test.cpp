// The bulk set's tables against the routines defined in the sources, and the
// bulk fallback's call entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <sstream>

#include "bridge/pc_com_bridge.h"
#include "bridge/pc_matrix_stack.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;

// Set for every test process by the test support library.
const char* source_dir() { return std::getenv("VLR_SOURCE_DIR"); }

std::string read_source(const std::string& path) {
    std::ifstream in(std::filesystem::path(source_dir()) / path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BulkTables, FunctionTableIsTheListSortedUniqueAndTerminated) {
    const auto list = bulk_list();
    ASSERT_FALSE(list.empty());
    std::size_t n = 0;
    for (; bulk_functions[n].routine != nullptr; ++n) {
        if (n > 0) {
            EXPECT_LT(bulk_functions[n - 1].x86, bulk_functions[n].x86) << n;
        }
        ASSERT_LT(n, list.size());
        EXPECT_EQ(bulk_functions[n].x86, list[n].address) << list[n].name;
        EXPECT_TRUE(bulk_translated(list[n].address)) << list[n].name;
    }
    EXPECT_EQ(bulk_functions[n].x86, 0u);
    EXPECT_EQ(n, list.size());
    EXPECT_FALSE(bulk_translated(0x5231D0));
}

// Each list line as written: its address, the entry's name, and the body's
// name where the body is the routine's own (F_<address>), must agree; the
// list as data must say what the source says.
TEST(BulkTables, EachLineNameAddressAndBodyAgree) {
    const std::string text = read_source("translated/bulk/bulk_list.h");
    const std::regex line(R"(X\((0x[0-9A-F]+), (F_[0-9a-f]+), (\w+), (\d+), ([^\n]*)\)\s*\\?\n)");
    const std::regex own_body(R"(body::(F_[0-9a-f]+)<Set>)");
    std::vector<std::uint32_t> addresses;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
        const std::uint32_t address = static_cast<std::uint32_t>(std::stoul((*it)[1].str(), nullptr, 16));
        const std::string name = (*it)[2].str();
        EXPECT_TRUE(vlrx86::kit::name_matches(name.c_str(), address)) << name;
        std::smatch b;
        const std::string body = (*it)[5].str();
        if (std::regex_search(body, b, own_body)) {
            EXPECT_EQ(b[1].str(), name) << body;
        }
        addresses.push_back(address);
    }
    ASSERT_EQ(addresses.size(), bulk_list().size());
    for (std::size_t i = 0; i < addresses.size(); ++i) EXPECT_EQ(addresses[i], bulk_list()[i].address);
    EXPECT_EQ(vlrx86::kit::list_mistakes(std::to_array({bulk_list()[0]}), std::array<TranslatedPops, 0>{}), "");
}

// The pops table holds exactly the list's lines that remove bytes and the
// natively answered routines' lines, and no native line contradicts a
// routine of the list.
TEST(BulkTables, PopsTableIsTheListsBytesAndTheNativeLines) {
    std::map<std::uint32_t, std::uint32_t> expected;
    for (const auto& l : bulk_list()) {
        EXPECT_EQ(translated_pops(bulk_pops_table(), l.address), l.removes) << l.name;
        if (l.removes != 0) expected[l.address] = l.removes;
    }
    for (const TranslatedPops& p : bulk_native_pops()) {
        EXPECT_FALSE(bulk_translated(p.x86)) << std::hex << p.x86;
        EXPECT_TRUE(expected.emplace(p.x86, p.bytes).second) << std::hex << p.x86;
    }
    std::map<std::uint32_t, std::uint32_t> table;
    const TranslatedPops* p = bulk_pops_table();
    for (std::size_t n = 0; p[n].x86 != 0; ++n) {
        if (n > 0) {
            EXPECT_LT(p[n - 1].x86, p[n].x86);
        }
        EXPECT_EQ(p[n].bytes % 4, 0u);
        // A line that removes nothing is there for its registers or shape.
        if (p[n].reads == 0 && p[n].shape == 0) {
            EXPECT_GE(p[n].bytes, 4u);
        }
        EXPECT_LE(p[n].bytes, 48u);
        table[p[n].x86] = p[n].bytes;
    }
    EXPECT_EQ(table, expected);
    // Every range is 0x100 bytes but the course index list's variant
    // tables, which the set reads as the network set does.
    const TranslatedCodeData longer[] = {{0x4E7920, 0x130, nullptr}};
    for (const TranslatedCodeData* d = bulk_code_data; d->length != 0; ++d) {
        EXPECT_EQ(d->length, d->address == 0x4E7920 ? 0x130u : 0x100u) << std::hex << d->address;
        EXPECT_EQ(d->host, nullptr);
    }
    // The code-data table is the list's D lines, as the compile-time check
    // wants them; the aliases are apart from each other and named by slot.
    const auto lines = bulk_code_data_lines();
    std::vector<TranslatedCodeData> ranges(lines.begin(), lines.end());
    ranges.push_back({0, 0, nullptr});
    EXPECT_EQ(vlrx86::kit::code_data_mistakes(ranges, longer), "");
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(bulk_code_data[i].address, lines[i].address);
    EXPECT_EQ(bulk_code_data[lines.size()].length, 0u);
    EXPECT_EQ(vlrx86::kit::alias_mistakes(std::array<vlrx86::kit::ListLine, 0>{}, bulk_aliases()), "");
}

// Mistakes a list can hold, each named by the check the table test and the
// compile-time checks of the set's sources make.
TEST(BulkTables, PlantedListMistakesAreNamed) {
    using vlrx86::kit::ListLine;
    const std::array<TranslatedPops, 1> native = {{{0x523200, 8}}};
    const struct {
        ListLine lines[2];
        const char* found;
    } cases[] = {
        {{{0x523170, "F_523170", 0}, {0x523180, "F_523181", 0}}, "F_523181 is not the name of 523180; "},
        {{{0x523180, "F_523180", 0}, {0x523170, "F_523170", 0}}, "F_523170 out of address order; "},
        {{{0x523170, "F_523170", 0}, {0x523170, "F_523170", 0}}, "F_523170 out of address order; "},
        {{{0x523170, "F_523170", 0}, {0x523200, "F_523200", 0}}, "pops line 523200 (8) for a routine of the list; "},
        {{{0x523170, "F_523170", 6}, {0x523180, "F_523180", 0}}, "F_523170 removes 6 bytes; "},
        {{{0x523170, "F_523170", 0}, {0x523180, "F_523180", 4}}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vlrx86::kit::list_mistakes(std::to_array(c.lines), native), c.found) << c.found;
    static_assert(vlrx86::kit::name_matches("F_523170", 0x523170));
    static_assert(!vlrx86::kit::name_matches("F_523171", 0x523170));
    static_assert(!vlrx86::kit::name_matches("F_52317", 0x52317));
    static_assert(!vlrx86::kit::name_matches("F_52317A", 0x52317A));
}

struct BulkCall : ::testing::Test {
    // The counters live for the process; each case starts from none.
    // The set's code-data lines read the executable image.
    void SetUp() override {
        bulk_stats() = BulkStats{};
        std::string error;
        ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    }
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40);
    std::vector<PcRaceCall> calls;
    PcCallService service = [this](const PcRaceCall& c) -> std::uint32_t {
        calls.push_back(c);
        return 0;
    };
    PcRaceCall call(std::uint32_t address, std::uint32_t count, std::uint32_t a0 = 0) {
        PcRaceCall c;
        c.address = address;
        c.count = count;
        for (std::uint32_t i = 0; i < 12; ++i) c.args[i] = i == 0 ? a0 : 0x100 + i;
        return c;
    }
};

TEST_F(BulkCall, FirstCallLineOncePerAddress) {
    memory.map(0x85DE80, hooks.data(), hooks.size());
    std::fill(hooks.begin(), hooks.end(), std::uint8_t{0xA5});  // a hook stored wide shows
    testing::internal::CaptureStderr();
    // Each setter stores its hook word alone.
    auto whole = velora::test_support::GuestDiff::writable(memory);
    bulk_call(memory, service, call(0x523170, 1, 5), nullptr, nullptr, nullptr);
    EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites().u32(0x85DE8C, 5)));
    whole = velora::test_support::GuestDiff::writable(memory);
    bulk_call(memory, service, call(0x523170, 1, 6), nullptr, nullptr, nullptr);
    EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites().u32(0x85DE8C, 6)));
    whole = velora::test_support::GuestDiff::writable(memory);
    bulk_call(memory, service, call(0x523180, 20, 7), nullptr, nullptr, nullptr);
    EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites().u32(0x85DE90, 7)));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "[bulk] first call 523170 (translated fallback: to port)\n"
              "[bulk] first call 523180 (translated fallback: to port)\n");
    EXPECT_EQ(bulk_stats().calls[0x523170], 2u);
    EXPECT_EQ(memory.count(), 1u);
}

TEST_F(BulkCall, ArgumentsAreCappedAtTwelveWords) {
    memory.map(0x85DE80, hooks.data(), hooks.size());
    std::vector<std::uint8_t> rec(16);
    memory.map(0x1000, rec.data(), rec.size());
    // The log-site routine removes 16 bytes: balanced with 4 arguments, not
    // with all twelve of a count of 20 (it would be with 20).
    PcRaceCall c = call(0x523E40, 4, 0xAB);
    c.ecx = 0x1000;
    // The log site's four words, from the four arguments, and nothing else.
    const auto whole = velora::test_support::GuestDiff::writable(memory);
    EXPECT_EQ(bulk_call(memory, service, c, nullptr, nullptr, nullptr), 0x1000u);
    EXPECT_TRUE(whole.wrote(
        velora::test_support::GuestWrites().u32(0x1000, 0xAB).u32(0x1004, 0x101).u32(0x1008, 0x102).u32(0x100C, 0x103)));
    c.count = 20;
    try {
        bulk_call(memory, service, c, nullptr, nullptr, nullptr);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "translated call 523E40: stack not balanced");
    }
    c.count = 0;  // nothing pushed: the routine reads the margin above the sentinel and removes too much
    EXPECT_THROW(bulk_call(memory, service, c, nullptr, nullptr, nullptr), std::runtime_error);
}

TEST_F(BulkCall, FaultsAreCountedAndTheMapRestored) {
    setenv("VLR_BULK_DEBUG", "1", 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(bulk_call(memory, service, call(0x523190, 1, 9), nullptr, nullptr, nullptr), PcRaceUnmapped);
        EXPECT_EQ(memory.count(), 0u);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "[bulk] first call 523190 (translated fallback: to port)\n"
              "[bulk] 523190 faulted\n");
    EXPECT_EQ(bulk_stats().faults[0x523190], 2u);
    EXPECT_EQ(bulk_stats().calls[0x523190], 2u);
}

// The caller's matrix stack is what a translated routine changes: the unit
// rotation lands in the current slot of the caller's own arena, and the
// arena and the record are unmapped again after the call.
TEST_F(BulkCall, TheCallersMatrixStackIsLentForTheCall) {
    std::vector<std::uint8_t> constants(0x100);
    memory.map(0x628000, constants.data(), constants.size());
    memory.putf(0x62806C, 1.0f);
    std::vector<float> arena(32);
    for (std::size_t i = 0; i < arena.size(); ++i) arena[i] = i < 16 ? 3.0f : 7.0f;
    velora::driving::PcMatrixStack stack{reinterpret_cast<std::uint8_t*>(arena.data()), arena.size() * 4, 64, 1, 4};
    const std::size_t mapped = memory.count();
    EXPECT_EQ(bulk_call(memory, service, call(0x40A0A0, 0), &stack, nullptr, nullptr), velora::driving::kMatrixArenaGuest + 64);
    // The upper-left 3 x 3 is the identity; the projective column and the
    // translation row keep their 7s; the slot below is not touched.
    const float current[16] = {1, 0, 0, 7, 0, 1, 0, 7, 0, 0, 1, 7, 7, 7, 7, 7};
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(arena[16 + i], current[i]) << i;
        EXPECT_EQ(arena[i], 3.0f) << i;
    }
    EXPECT_EQ(stack.offset, 64);
    EXPECT_EQ(stack.depth, 1);
    EXPECT_EQ(memory.count(), mapped);
}

TEST_F(BulkCall, ACallersThreadBlockIsUsedAndKept) {
    memory.map(0x85DE80, hooks.data(), hooks.size());
    std::vector<std::uint8_t> own(64, 0x11);
    memory.map(kBulkTib, own.data(), own.size());
    memory.put32(0x85DE90, 0x525170);
    const std::uint8_t* seen = nullptr;
    service = [&](const PcRaceCall&) -> std::uint32_t {
        seen = memory.at(kBulkTib, 4, false);
        return 0;
    };
    bulk_call(memory, service, call(0x523200, 1, 0x500), nullptr, nullptr, nullptr);
    EXPECT_EQ(seen, own.data());
    EXPECT_EQ(memory.count(), 2u);
    // Without one, the set's own block is mapped for the call and removed after it.
    PcRaceMemory bare;
    bare.map(0x85DE80, hooks.data(), hooks.size());
    service = [&](const PcRaceCall&) -> std::uint32_t {
        seen = bare.at(kBulkTib, 4, false);
        return 0;
    };
    bulk_call(bare, service, call(0x523200, 1, 0x500), nullptr, nullptr, nullptr);
    EXPECT_EQ(seen, bulk_tib());
    EXPECT_EQ(bulk_tib()[0], 0xFF);  // the end-of-chain mark
    EXPECT_EQ(bare.count(), 1u);
}

// With a device bridge lent to the set, its proxy block and the device word
// are mapped for a call that finds them missing and removed after it; a
// caller that has them keeps its own.
TEST_F(BulkCall, ALentDeviceBridgeIsMappedOnlyWhereTheCallerHasNone) {
    struct NoTarget final : PcComTarget {
        std::uint32_t invoke(const PcComCall&) override { return 0; }
    } target;
    PcComBridge bridge(target);
    bulk_set_device_bridge(&bridge);
    memory.map(0x85DE80, hooks.data(), hooks.size());
    memory.put32(0x85DE90, 0x525170);  // the free hook: the call leaves through the service
    const std::size_t before = memory.count();
    int served = 0;
    bool com = false, word = false;
    service = [&](const PcRaceCall&) -> std::uint32_t {
        ++served;
        com = memory.find(kComBlock, 4) != nullptr;
        word = memory.find(0x89BD60, 4) != nullptr;
        return 0;
    };
    bulk_call(memory, service, call(0x523200, 1, 0x500), nullptr, nullptr, nullptr);
    ASSERT_EQ(served, 1);
    EXPECT_TRUE(com);
    EXPECT_TRUE(word);
    EXPECT_EQ(memory.count(), before);
    EXPECT_EQ(memory.find(kComBlock, 4), nullptr);
    // The caller's own: nothing mapped over them, and they stay.
    bridge.map(memory);
    std::vector<std::uint8_t> own_word(4, 0x77);
    memory.map(0x89BD60, own_word.data(), own_word.size());
    const std::size_t mapped = memory.count();
    const std::uint8_t* seen = nullptr;
    service = [&](const PcRaceCall&) -> std::uint32_t {
        seen = memory.at(0x89BD60, 4, false);
        return 0;
    };
    bulk_call(memory, service, call(0x523200, 1, 0x500), nullptr, nullptr, nullptr);
    bulk_set_device_bridge(nullptr);
    EXPECT_EQ(seen, own_word.data());
    EXPECT_EQ(memory.count(), mapped);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
