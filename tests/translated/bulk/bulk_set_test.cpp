// The bulk set's tables against the routines defined in the sources, and the
// bulk fallback's call entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;

// Set for every test process by the test support library.
const char* source_dir() { return std::getenv("VLR_SOURCE_DIR"); }

std::set<std::uint32_t> defined_routines(const std::string& folder) {
    const char* root = source_dir();
    std::set<std::uint32_t> out;
    const std::regex def(R"(\bvoid\s+F_([0-9a-f]{6})\s*\(\s*Cpu\s*&\s*\w*\s*\)\s*\{)");
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(root) / folder)) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), def), end; it != end; ++it)
            out.insert(static_cast<std::uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)));
    }
    return out;
}

TEST(BulkTables, FunctionTableIsSortedUniqueTerminatedAndComplete) {
    std::set<std::uint32_t> in_table;
    std::size_t n = 0;
    for (; bulk_functions[n].routine != nullptr; ++n) {
        if (n > 0) {
            EXPECT_LT(bulk_functions[n - 1].x86, bulk_functions[n].x86) << n;
        }
        in_table.insert(bulk_functions[n].x86);
    }
    EXPECT_EQ(bulk_functions[n].x86, 0u);
    const std::set<std::uint32_t> defined = defined_routines("translated/bulk");
    ASSERT_FALSE(defined.empty());
    EXPECT_EQ(in_table, defined);
    for (std::uint32_t a : defined) EXPECT_TRUE(bulk_translated(a)) << std::hex << a;
    EXPECT_FALSE(bulk_translated(0x5231D0));
}

TEST(BulkTables, PopsAndCodeDataAreWellFormed) {
    const TranslatedPops* p = bulk_pops_table();
    std::size_t n = 0;
    for (; p[n].x86 != 0; ++n) {
        if (n > 0) {
            EXPECT_LT(p[n - 1].x86, p[n].x86);
        }
        EXPECT_EQ(p[n].bytes % 4, 0u);
        EXPECT_GE(p[n].bytes, 4u);
        EXPECT_LE(p[n].bytes, 48u);
    }
    EXPECT_GT(n, 0u);
    for (const TranslatedCodeData* d = bulk_code_data; d->length != 0; ++d) {
        EXPECT_EQ(d->length, 0x100u);
        EXPECT_EQ(d->host, nullptr);
    }
}

// Every entry bound with the kit names the bytes its routine removes; the pops
// table must agree with each of them.
TEST(BulkTables, PopsAgreeWithTheBytesEachEntryRemoves) {
    const std::regex entry(R"((?:method|plain)<Set, 0x([0-9A-Fa-f]{6}), (\d+)>)");
    std::map<std::uint32_t, std::uint32_t> declared;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(source_dir()) / "translated/bulk")) {
        if (e.path().extension() != ".cpp") continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator it(s.begin(), s.end(), entry), end; it != end; ++it)
            declared[static_cast<std::uint32_t>(std::stoul((*it)[1].str(), nullptr, 16))] =
                static_cast<std::uint32_t>(std::stoul((*it)[2].str()));
    }
    ASSERT_GT(declared.size(), 20u);
    for (const auto& [x86, bytes] : declared) {
        EXPECT_TRUE(bulk_translated(x86)) << std::hex << x86;
        EXPECT_EQ(translated_pops(bulk_pops_table(), x86), bytes) << std::hex << x86;
    }
    for (const TranslatedPops* p = bulk_pops_table(); p->x86 != 0; ++p)
        if (bulk_translated(p->x86)) {
            EXPECT_TRUE(declared.count(p->x86)) << std::hex << p->x86;
        }
}

struct BulkCall : ::testing::Test {
    // The counters live for the process; each case starts from none.
    void SetUp() override { bulk_stats() = BulkStats{}; }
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
    testing::internal::CaptureStderr();
    bulk_call(memory, service, call(0x523170, 1, 5), nullptr, nullptr, nullptr);
    bulk_call(memory, service, call(0x523170, 1, 6), nullptr, nullptr, nullptr);
    bulk_call(memory, service, call(0x523180, 20, 7), nullptr, nullptr, nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "[bulk] first call 523170 (translated fallback: to port)\n"
              "[bulk] first call 523180 (translated fallback: to port)\n");
    EXPECT_EQ(memory.u32(0x85DE8C), 6u);
    EXPECT_EQ(memory.u32(0x85DE90), 7u);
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
    EXPECT_EQ(bulk_call(memory, service, c, nullptr, nullptr, nullptr), 0x1000u);
    EXPECT_EQ(memory.u32(0x1000), 0xABu);
    EXPECT_EQ(memory.u32(0x100C), 0x103u);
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

}  // namespace
