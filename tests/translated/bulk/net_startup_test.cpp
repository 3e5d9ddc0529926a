// The bulk set's network start-up, race-control reset, race communication
// start-up, network car hook and name checks, each as a table of its edge
// cases over the set's own tables.
#include <cstring>
#include <string>

#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kScratch = 0x0B100000, kHeap = 0x0B180000;
constexpr std::uint32_t kDescriptor = 0x836100, kController = 0x83612C, kClientWord = 0x85DED0;
constexpr std::uint32_t kRegistry = 0x0B1F0000, kRegistryWord = 0x85DEB0, kCoreFlag = 0x85DEB4, kTib = 0x0EFB8000;

// The network library's string and allocation world as the start-up meets
// it: an empty string and an allocation entry over a bump heap (the
// arrays grow in the set, through that entry and the release hook).
void library_world(TranslatedFixture& f) {
    // The thread block: the client's constructor links an exception record.
    f.module.tib = kTib;
    f.block(kTib, 64);
    f.put32(kTib, 0xFFFFFFFF);
    f.block(kScratch, 0x100000);
    f.heap_next = kHeap;
    f.heap_end = kScratch + 0xF0000;
    f.block(0x7246A0, 0x20);
    f.put32(0x7246A4, 1);
    f.put32(0x7246B4, 0x7246B8);
    f.block(0x85DE80, 0x60);
    f.block(0x836100, 0x100);
    f.block(0x850B00, 0x40);
    f.block(0x7D6800, 0x100);
    f.block(0x7DE000, 0x14000);
    f.stand_in(0x5231D0, 0, [](TranslatedFixture& x, const PcRaceCall& a) { return x.bump(a.args[0]); });
    f.stand_in(0x580C33, 0, [](TranslatedFixture& x, const PcRaceCall& a) { return x.bump(a.args[0]); });
    f.stand_in(0x580195, 0);
    f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& a) {
        for (std::uint32_t i = 0; i < a.args[2]; ++i) {
            const std::uint8_t b = x.u8(a.args[1] + i);
            x.put8(a.args[0] + i, b);
            if (b == 0) break;
        }
        return a.args[0];
    });
    // The service registry, made already: its pointer array at +4, open
    // (+16 = 0).
    f.put32(kRegistryWord, kRegistry);
    const auto text = [&](std::uint32_t at, const char* t) {
        f.image(at, std::vector<std::uint8_t>(t, t + std::strlen(t) + 1));
    };
    text(0x5A9278, "game-a");
    text(0x5A9258, "game-b");
    // The repeated core start-up's message: its site and text.
    text(0x5EACFC, "core.cpp");
    text(0x5EAD0C, "start");
    text(0x5EA6B8, "net");
    text(0x5EA740, "root");
    text(0x5EAD34, "%s");
    text(0x5EAD3C, "again");
    text(0x5C1D28, "d1");
    text(0x5C1D10, "d2");
    text(0x5C1CF8, "d3");
    text(0x5C1CE0, "d4");
    f.image32(0x628244, {0x3F800000});
    f.image32(0x619A34, {0});
    f.image32(0x62806C, {0x3F800000});
    // The library's release hook the core start-up installs.
    f.stand_in(0x525170, 0);
    // The C runtime's formatting, for that message: "again" whatever asked.
    f.stand_in(0x580F62, 0, [](TranslatedFixture&, const PcRaceCall&) { return 5u; });
    f.stand_in(0x580265, 0, [](TranslatedFixture& x, const PcRaceCall& a) {
        const char t[] = "again";
        for (std::uint32_t i = 0; i < 6 && i < a.args[1]; ++i) x.put8(a.args[0] + i, static_cast<std::uint8_t>(t[i]));
        return 5u;
    });
    f.stand_in(0x5810D0, 0);  // no separator in the channel's path
}

class NetStartupTest : public FrontendTest {
protected:
    void SetUp() override { library_world(f); }
    // The text of library string element i of the string array at `array`.
    std::string string_at(std::uint32_t array, std::uint32_t i) const {
        std::string s;
        for (std::uint32_t a = f.u32(f.u32(array) + 4 * i); f.u8(a) != 0; ++a) s.push_back(static_cast<char>(f.u8(a)));
        return s;
    }
};

TEST_F(NetStartupTest, OneStartUpAndASecond) {
    auto r = f.run(0x45ACB0, 0, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(0x850B18), 1u);
    ASSERT_EQ(f.calls_to(0x580C33).size(), 1u);
    EXPECT_EQ(f.calls_to(0x580C33)[0].args[0], 192u);
    EXPECT_GE(f.u32(0x850B1C), kHeap);
    EXPECT_EQ(f.u32(0x7D68D8), 2u);
    EXPECT_EQ(f.u8(0x7D68C7), 1u);
    EXPECT_EQ(f.u32(kController + 20), 1u);
    EXPECT_EQ(f.u32(kController + 4), 1u);
    EXPECT_EQ(f.u8(kCoreFlag), 1u);
    const std::uint32_t hooks[] = {0x525150, 0x525170, 0x5251E0, 0x525240, 0x525270, 0x5252D0};
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(f.u32(0x85DE8C + 4 * i), hooks[i]) << i;
    ASSERT_EQ(f.u32(kDescriptor + 16), 2u);
    EXPECT_EQ(string_at(kDescriptor + 8, 0), "game-a");
    EXPECT_EQ(string_at(kDescriptor + 8, 1), "game-b");
    ASSERT_EQ(f.u32(kDescriptor + 32), 1u);
    EXPECT_EQ(f.u32(f.u32(kDescriptor + 24)), 0xFF00FF00u);
    EXPECT_EQ(f.u32(0x836128) & 1, 1u);
    EXPECT_EQ(f.calls_to(0x580195).size(), 1u);
    const std::uint32_t client = f.u32(kClientWord);
    ASSERT_NE(client, 0u);
    EXPECT_EQ(f.u32(client), 0x5EC878u);
    EXPECT_EQ(f.u32(kRegistry + 12), 1u);
    EXPECT_EQ(f.u32(f.u32(kRegistry + 4)), 0x4586F0u);
    EXPECT_EQ(f.u32(0x7DF34C), 0u);
    EXPECT_EQ(f.u32(0x7F1844), 1u);
    // Again: the core's message instead of the hooks, the names refilled,
    // one more address, the same client, a new start block.
    f.put32(0x7F1844, 5);
    f.put32(0x85DE8C, 0x1234);
    r = f.run(0x45ACB0, 0, {});
    EXPECT_EQ(f.u32(0x85DE8C), 0x1234u);
    EXPECT_EQ(f.u32(kDescriptor + 16), 2u);
    EXPECT_EQ(string_at(kDescriptor + 8, 1), "game-b");
    EXPECT_EQ(f.u32(kDescriptor + 32), 2u);
    EXPECT_EQ(f.u32(f.u32(kDescriptor + 24) + 4), 0xFF00FF00u);
    EXPECT_EQ(f.u32(kClientWord), client);
    // The registry gained the logger made for the message, not the client again.
    std::uint32_t clients = 0;
    for (std::uint32_t i = 0; i < f.u32(kRegistry + 12); ++i) clients += f.u32(f.u32(kRegistry + 4) + 4 * i) == 0x4586F0u;
    EXPECT_EQ(clients, 1u);
    EXPECT_EQ(f.calls_to(0x580C33).size(), 2u);
    EXPECT_EQ(f.calls_to(0x580195).size(), 1u);
    EXPECT_EQ(f.u32(0x7F1844), 1u);
}

TEST_F(NetStartupTest, StartUpPieces) {
    // The core with flag 0 on a fresh core: the flag alone.
    for (std::uint32_t i = 0; i < 6; ++i) f.put32(0x85DE8C + 4 * i, 0x100 + i);
    f.run(0x525340, 0, {0});
    EXPECT_EQ(f.u8(kCoreFlag), 1u);
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_EQ(f.u32(0x85DE8C + 4 * i), 0x100 + i);
    // Race start records: n of 32 bytes, the words as the start-up leaves them.
    f.put32(0x850B0C, 9);
    f.put8(0x850B04, 1);
    auto r = f.run(0x4F52E0, 0, {3, 0x400, 4, 4});
    EXPECT_EQ(r.eax, 1u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.calls_to(0x580C33).back().args[0], 96u);
    EXPECT_EQ(f.u32(0x850B0C), 0u);
    EXPECT_EQ(f.u8(0x850B04), 0u);
    EXPECT_EQ(f.u32(0x850B18), 1u);
    EXPECT_EQ(f.run(0x4F5380, 0, {}).eax, f.u32(0x850B1C));
    // The race-end words: the block's other words untouched.
    f.block(0x7F1940, 0x40);
    f.put32(0x7F1958, 0x11);
    f.put32(0x7F1964, 0x22);
    f.run(0x45AE10, 0, {});
    EXPECT_EQ(f.u32(0x7F195C), 0u);
    EXPECT_EQ(f.u32(0x7F1960), 2u);
    EXPECT_EQ(f.u32(0x7F196C), 15u);
    EXPECT_EQ(f.u32(0x7F1958), 0x11u);
    EXPECT_EQ(f.u32(0x7F1964), 0x22u);
    // The services controller's start, whatever its step was.
    f.put32(kController + 20, 6);
    r = f.run(0x494270, kController, {0});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kController + 20), 1u);
    EXPECT_EQ(f.u32(kController + 4), 1u);
    EXPECT_EQ(f.u32(kController + 12), 0xFFFFFFFFu);
    EXPECT_EQ(f.u8(0x7D68C8), 0u);
    // The descriptor's accessor builds it once.
    f.put32(0x85DE90, 0x525170);  // the release hook back
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;  // size, block
    f.stand_in(0x5231D0, 0, [&blocks](TranslatedFixture& x, const PcRaceCall& a) {
        const std::uint32_t b = x.bump(a.args[0]);
        blocks.emplace_back(a.args[0], b);
        return b;
    });
    f.calls.clear();
    EXPECT_EQ(f.run(0x494730, 0, {}).eax, kDescriptor);
    EXPECT_EQ(f.run(0x494730, 0, {}).eax, kDescriptor);
    EXPECT_EQ(f.calls_to(0x580195).size(), 1u);
    EXPECT_EQ(f.u32(kDescriptor + 16), 4u);
    EXPECT_EQ(f.u32(kDescriptor + 12), 4u);
    // Its four appends grew the names at counts 0, 1 and 2: capacities 1, 2
    // and 4, each growth releasing the storage before it (none the first time).
    const auto size_of = [&blocks](std::uint32_t block) {
        for (const auto& [size, b] : blocks)
            if (b == block) return size;
        return 0u;
    };
    const auto releases = f.calls_to(0x525170);
    ASSERT_EQ(releases.size(), 3u);
    EXPECT_EQ(releases[0].args[0], 0u);
    EXPECT_EQ(size_of(releases[1].args[0]), 4u);
    EXPECT_EQ(size_of(releases[2].args[0]), 8u);
    EXPECT_EQ(size_of(f.u32(kDescriptor + 8)), 16u);
    EXPECT_EQ(f.u16(kDescriptor + 2), 0x0C02u);
    EXPECT_EQ(f.u16(kDescriptor + 20), 0x0C02u);
    EXPECT_EQ(f.u32(kDescriptor + 32), 0u);
}

TEST_F(NetStartupTest, ClientAccessor) {
    // The last: no service registry at all (its block refused), so the
    // client is enrolled nowhere.
    const struct {
        const char* what;
        std::uint8_t closed;
        bool refused, no_registry;
        std::uint32_t registered;
    } cases[] = {{"open registry", 0, false, false, 1},
                 {"closed registry", 1, false, false, 0},
                 {"refused", 0, true, false, 2},
                 {"no registry", 0, false, true, 0}};
    for (const auto& c : cases) {
        f.put32(kClientWord, 0);
        for (std::uint32_t i = 0; i < 5; ++i) f.put32(kRegistry + 4 * i, 0);
        f.put8(kRegistry + 16, c.closed);
        if (c.refused)
            f.stand_in(0x5231D0, 0, [](TranslatedFixture& x, const PcRaceCall& a) {
                return a.args[0] == 196 ? 0u : x.bump(a.args[0]);
            });
        if (c.no_registry) {
            f.put32(kRegistryWord, 0);
            f.stand_in(0x5231D0, 0, [](TranslatedFixture& x, const PcRaceCall& a) {
                return a.args[0] == 20 ? 0u : x.bump(a.args[0]);
            });
        }
        const std::uint32_t first = f.run(0x45AC10, 0, {}).eax;
        const std::uint32_t second = f.run(0x45AC10, 0, {}).eax;
        EXPECT_EQ(first, f.u32(kClientWord)) << c.what;
        EXPECT_EQ(second, first) << c.what;
        EXPECT_EQ(first == 0, c.refused) << c.what;
        EXPECT_EQ(f.u32(kRegistryWord), c.no_registry ? 0u : kRegistry) << c.what;
        EXPECT_EQ(f.u32(kRegistry + 12), c.registered) << c.what;
        for (std::uint32_t i = 0; i < c.registered; ++i)
            EXPECT_EQ(f.u32(f.u32(kRegistry + 4) + 4 * i), 0x4586F0u) << c.what;
    }
}

// ---- Race-control reset ---------------------------------------------------------------------------

class RaceResetTest : public NetStartupTest {
protected:
    void SetUp() override {
        NetStartupTest::SetUp();
        f.block(0x98A600, 0x100);
        // A pose block cleared: its ten words.
        f.stand_in(0x4F6250, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 40; i += 4) x.put32(c.args[0] + i, 0);
            return 0u;
        });
    }
    void session(std::uint32_t players) {
        f.put32(0x7D68AC, 0x98A650);
        f.put32(0x98A650 + 20, players);
        f.put32(0x850B1C, kScratch + 0x200);
        for (std::uint32_t i = 0; i < 8; ++i) f.put32(kScratch + 0x200 + 32 * i, 0x100 + i);
    }
    void dirty() {
        for (std::uint32_t a = 0x7DE388; a < 0x7F1940; a += 4) f.put32(a, 0xAAAAAAAA);
    }
};

TEST_F(RaceResetTest, StartWordsAndTheBlock) {
    const struct {
        const char* what;
        bool session;
        std::uint32_t players, copied;
    } cases[] = {{"two players", true, 2, 2}, {"seven players", true, 7, 6}, {"no session", false, 0, 0}};
    for (const auto& c : cases) {
        f.put32(0x7D68AC, 0);
        if (c.session) session(c.players);
        dirty();
        const auto r = f.run(0x459210, 0, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        for (std::uint32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(f.u32(0x7EE010 + 4 * i), i < c.copied ? 0x100 + i : 0u) << c.what << i;
            EXPECT_EQ(f.u32(0x7DEBFC + 4 * i), 0x7FFFFFFFu) << c.what;
            EXPECT_EQ(f.u32(0x7EE030 + 4 * i), 1u) << c.what;
            EXPECT_EQ(f.u32(0x7E15D8 + 4 * i), 1u) << c.what;
            EXPECT_EQ(f.u32(0x7DFC58 + 816 * i + 8), 0xFFFFFFFFu) << c.what;
            EXPECT_EQ(f.u32(0x7DFC58 + 816 * i + 12), 0u) << c.what;
        }
        EXPECT_EQ(f.u32(0x7F1938), 0u) << c.what;
        EXPECT_EQ(f.u32(0x7EE240), 0x7FFFu) << c.what;
        EXPECT_EQ(f.u32(0x7DF350 + 36 * 63), 0x7FFFu) << c.what;
        EXPECT_EQ(f.u32(0x7DE388), 0xFFFFFFFFu) << c.what;
        EXPECT_EQ(f.u32(0x7F1848), 6u) << c.what;
        EXPECT_EQ(f.u16(0x7F186C), 0xFFFFu) << c.what;
        EXPECT_EQ(f.u16(0x7F186E), 0xAAAAu) << c.what;  // a 16-bit write
        EXPECT_EQ(f.u32(0x7F1870), 0u) << c.what;
        EXPECT_EQ(f.u32(0x7DECE8 + 4 * 263), 0u) << c.what;
        EXPECT_EQ(f.u32(0x7DECE8 + 4 * 264), 0xAAAAAAAAu) << c.what;
        EXPECT_EQ(f.u32(0x7DEC34 + 24 * 7), 0u) << c.what;
        EXPECT_EQ(f.u32(0x7DF334 + 20), 0u) << c.what;
    }
    f.put32(0x7D68AC, 0);
    EXPECT_EQ(f.run(0x4F5390, 0, {}).eax, 0u);
    session(4);
    EXPECT_EQ(f.run(0x4F5390, 0, {}).eax, 4u);
    for (const PcRaceCall& c : f.calls) EXPECT_EQ(c.address, 0x4F6250u);
}

// ---- Race communication start-up ---------------------------------------------------------------

class CommStartTest : public RaceResetTest {
protected:
    std::vector<std::uint8_t> hello;
    std::uint32_t answer = 0, answer_word = 0, service = 1, units = 3;
    void SetUp() override {
        RaceResetTest::SetUp();
        f.block(0x7DD000, 0x1000);
        f.block(0x680A00, 0x100);
        f.block(0x63E000, 0x100);
        f.block(0x957A00, 0x200);
        f.put32(0x680AD4, 14);
        f.put32(0x63E0B4, 0x44);
        f.put32(0x63E0B8, 0x55);
        f.stand_in(0x42E020, 0, [this](TranslatedFixture&, const PcRaceCall&) { return service; });
        f.stand_in(0x47F110, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            if (hello.empty()) hello = x.read(c.args[0], 92);
            x.put32(c.args[0], answer_word);
            return answer;
        });
        f.stand_in(0x49A650, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            x.put8(c.args[0] + 4, static_cast<std::uint8_t>(units));
            x.put8(c.args[0] + 8, 2);
            return 0u;
        });
        for (const std::uint32_t a : {0x42CA60u, 0x42CCB0u, 0x42C360u, 0x42CC00u, 0x42CB90u, 0x42CCE0u, 0x455730u,
                                      0x580BC2u, 0x4532E0u})
            f.stand_in(a, 0);
    }
    std::uint32_t step() { return f.run(0x45A310, 0, {}).eax; }
    std::uint32_t state() const { return f.u32(0x7EDF98); }
    std::uint32_t timer() const { return f.u32(0x7EDFA8); }
};

TEST_F(CommStartTest, States) {
    // No communication: 1 at once, nothing touched.
    f.put32(0x7EDF98, 3);
    const auto off = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(step(), 1u);
    EXPECT_TRUE(off.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
    // A state above 6 answers 0 for ever.
    f.put32(0x7DF34C, 2);
    f.put32(0x7EDF98, 7);
    const auto past = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(step(), 0u);
    EXPECT_TRUE(past.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls.empty());
    // No service: the failure display for 600 frames, then a new hello.
    f.put32(0x7EDF98, 0);
    service = 0;
    // The shown and busy words hold a pattern, so their clearing shows.
    f.put32(0x7EDFA0, 0xA5A5A5A5);
    f.put32(0x7EDFA4, 0x5A5A5A5A);
    const auto failed = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(step(), 0u);
    EXPECT_TRUE(failed.wrote(test_support::GuestWrites()
                                 .u32(0x7EDF98, 2)
                                 .u32(0x7EDF9C, 1)
                                 .u32(0x7EDFA0, 0)
                                 .u32(0x7EDFA4, 0)
                                 .u32(0x7EDFA8, 600)));
    f.put32(0x7EDFA8, 2);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(state(), 0u);
    // The hello, whatever its send answers, then state 1.
    service = 1;
    f.put8(0x7DF10B, 0xFE);
    f.put8(0x7DF10C, 3);
    f.put32(0x7DF34C, 1);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(state(), 1u);
    ASSERT_EQ(hello.size(), 92u);
    const auto word = [&](std::uint32_t o) {
        return std::uint32_t{hello[o]} | (std::uint32_t{hello[o + 1]} << 8) | (std::uint32_t{hello[o + 2]} << 16) |
               (std::uint32_t{hello[o + 3]} << 24);
    };
    EXPECT_EQ(word(0), 0u);  // mode 1: this is unit 1
    EXPECT_EQ(word(4), 14u);
    EXPECT_EQ(word(8), 0xFFFFFFFEu);
    EXPECT_EQ(word(36), 1u);
    EXPECT_EQ(word(40), 0x44u);
    EXPECT_EQ(word(44), 0x55u);
    EXPECT_EQ(word(80), 3u);
    EXPECT_NE(word(24), 0u);
    // No answer: the failure display; a busy answer counts; ready: status.
    answer = 0;
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(state(), 2u);
    f.put32(0x7EDF98, 1);
    answer = 1;
    answer_word = 5;
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(f.u32(0x7EDFA4), 1u);
    EXPECT_EQ(state(), 1u);
    answer_word = 0;
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(timer(), 300u);
    // Status with one unit: the mode word cleared, the timer still counts.
    units = 1;
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(f.u8(0x7DF10A), 1u);
    EXPECT_EQ(f.u8(0x7DF10B), 2u);
    EXPECT_EQ(f.u32(0x7DF34C), 0u);
    EXPECT_EQ(timer(), 299u);
    EXPECT_EQ(step(), 1u);
    // Collect: the table's entries, state 5 with ten passes.
    f.put32(0x7DF34C, 2);
    f.put32(0x7EDF98, 4);
    f.put32(0x957A8C, 0x1234);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(state(), 5u);
    EXPECT_EQ(f.u32(0x7EDFAC), 10u);
    EXPECT_EQ(f.u32(0x7DD13C), 0x1234u);
    EXPECT_EQ(f.u32(0x7F1888), 0x1234u);
    EXPECT_EQ(f.u8(0x7DF10D), 1u);
    // The unit check: an agreeing pass counts one of the ten down and the one
    // that leaves none (or fewer) moves to the last check; a pass where a
    // unit holds other settings counts nothing.
    f.block(0x7C2400, 0x100);
    f.block(0x7D6700, 0x100);
    f.stand_in(0x49A650, 0);  // the check calls it bare: no status buffer to fill
    const std::uint32_t own = 0x7DD800, other = 0x7DD900;
    f.put32(0x7DF34C, 1);
    f.put8(0x7DF10A, 2);
    f.put32(0x7F1888, own);
    f.put32(0x957A6C, own);
    f.put32(0x957A70, other);
    f.put32(0x7C24C0, 3);
    const struct {
        const char* what;
        std::uint8_t others;
        std::uint32_t passes, passes_after, state_after;
    } passes[] = {{"an agreeing pass", 3, 2, 1, 5},
                  {"the pass that leaves none", 3, 1, 0, 6},
                  {"a unit holding other settings", 4, 1, 1, 5},
                  {"a pass past none", 3, 0, 0xFFFFFFFFu, 6}};
    for (const auto& c : passes) {
        f.put32(0x7EDF98, 5);
        f.put32(0x7EDFAC, c.passes);
        f.put8(other + 0x52, c.others);
        EXPECT_EQ(step(), 0u) << c.what;
        EXPECT_EQ(f.u8(own + 0x52), 3u) << c.what << ": the own settings published";
        EXPECT_EQ(f.u32(0x7EDFAC), c.passes_after) << c.what;
        EXPECT_EQ(state(), c.state_after) << c.what;
    }
    // The last check: 1 once the group checks are off.
    f.put32(0x7DF34C, 2);
    f.put32(0x7EDF98, 6);
    f.put8(0x7DF108, 1);
    EXPECT_EQ(step(), 1u);
}

// ---- Network car hook ---------------------------------------------------------------------------

TEST_F(NetStartupTest, NetworkCarHook) {
    const std::uint32_t work = kScratch + 0x400;
    f.stand_in(0x45A5D0, 0);
    f.stand_in(0x4F6E40, 0);
    f.stand_in(0x4A4010, 0);
    const struct {
        const char* what;
        std::uint8_t flag, a, b;
        std::vector<std::uint32_t> calls;
    } cases[] = {{"unmarked", 0xFE, 1, 2, {}},
                 {"marked, same bytes", 1, 4, 4, {0x45A5D0, 0x4A4010}},
                 {"marked, bytes differ", 3, 4, 5, {0x45A5D0, 0x4F6E40, 0x4A4010}}};
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(work, 10);
        f.put8(0x7DD41C + 2140 * 10, c.flag);
        f.put8(work + 17, c.a);
        f.put8(work + 820, c.b);
        const auto r = f.run(0x45ABC0, 0, {work});
        EXPECT_EQ(r.eax, c.calls.empty() ? 0u : 1u) << c.what;
        EXPECT_EQ(r.removed, 0u);
        std::vector<std::uint32_t> seen;
        for (const PcRaceCall& call : f.calls) {
            seen.push_back(call.address);
            EXPECT_EQ(call.args[0], work) << c.what;
        }
        EXPECT_EQ(seen, c.calls) << c.what;
        if (!c.calls.empty()) {
            EXPECT_EQ(f.calls[0].eax, 2u * 2140u) << c.what;
        }
    }
    // Nothing answers the network car update: a marked car is refused.
    f.drop_stand_in(0x45A5D0);
    f.put8(0x7DD41C + 2140 * 10, 1);
    EXPECT_ANY_THROW(f.run(0x45ABC0, 0, {work}));
}

// ---- Name checks --------------------------------------------------------------------------------

class NameCheckTest : public NetStartupTest {
protected:
    const std::uint32_t map = kScratch + 0x800, list = 0x659890, words = kScratch + 0x900;
    const std::uint32_t name = kScratch + 0xA00, out = kScratch + 0xB00;
    std::vector<std::string> searched;
    void SetUp() override {
        NetStartupTest::SetUp();
        f.block(0x659800, 0x200);
        f.put32(0x659928, map);
        // Letters kept, lower case kept, spaces kept, '!' dropped, '#' a space.
        for (std::uint32_t c = 32; c < 256; ++c)
            f.put8(map + c - 32, c == '!' ? 0x2E : c == '#' ? 0x20 : static_cast<std::uint8_t>(c));
        f.stand_in(0x58F5E4, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t a = c.args[0]; x.u8(a) != 0; ++a)
                if (x.u8(a) >= 'A' && x.u8(a) <= 'Z') x.put8(a, x.u8(a) + 32);
            return c.args[0];
        });
        f.stand_in(0x581000, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const std::string text = read(x, c.args[0]), word = read(x, c.args[1]);
            searched.push_back(text);
            const auto at = text.find(word);
            return at == std::string::npos ? 0u : c.args[0] + static_cast<std::uint32_t>(at);
        });
    }
    static std::string read(const TranslatedFixture& x, std::uint32_t at) {
        std::string s;
        for (; x.u8(at) != 0; ++at) s.push_back(static_cast<char>(x.u8(at)));
        return s;
    }
    void put(std::uint32_t at, const std::string& t) {
        for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
    }
    // The banned words, stored with every code raised by one.
    void banned(const std::vector<std::string>& list_words) {
        std::uint32_t at = words;
        for (std::size_t i = 0; i < list_words.size(); ++i) {
            f.put32(list + 4 * static_cast<std::uint32_t>(i), at);
            for (char ch : list_words[i]) f.put8(at++, static_cast<std::uint8_t>(ch + 1));
            f.put8(at++, 0);
        }
        f.put32(list + 4 * static_cast<std::uint32_t>(list_words.size()), 0);
    }
};

TEST_F(NameCheckTest, NameMap) {
    const struct {
        const char* what;
        std::string in;
        std::uint32_t limit;
        std::string mapped;
    } cases[] = {{"empty", "", 17, ""},
                 {"first space only", "A  B   C", 17, "A BC"},
                 {"a mapped space counts", "A#B C", 17, "A BC"},
                 {"all dropped", "!!!", 17, ""},
                 {"controls dropped", "a\x01\x1f" "b", 17, "ab"},
                 {"cut to the limit", "abcdefghijklmnopqrstuvwxyz", 17, "abcdefghijklmnopq"},
                 {"limit 0", "abc", 0, ""}};
    for (const auto& c : cases) {
        put(name, c.in);
        for (std::uint32_t i = 0; i < 32; ++i) f.put8(out + i, 0xCC);
        f.registers.edi = out;
        const auto r = f.run(0x48FD90, name, {c.limit});
        EXPECT_EQ(r.eax, c.mapped.size()) << c.what;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(read(f, out), c.mapped) << c.what;
    }
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(NameCheckTest, BannedWordsAndTheNameCheck) {
    banned({"", "bad", "worse"});
    const struct {
        const char* what;
        std::string name;
        std::uint8_t acceptable;
    } cases[] = {{"empty name", "", 1},
                 {"clean", "Racer", 1},
                 {"inside a word", "xxBADxx", 0},
                 {"upper case", "WORSE", 0},
                 {"past the 17th character", "abcdefghijklmnopqbad", 1},
                 {"dropped characters close the gap", "b!a!d", 0}};
    for (const auto& c : cases) {
        put(name, c.name);
        const auto r = f.run(0x48FEA0, 0, {name});
        EXPECT_EQ(r.eax & 0xFF, c.acceptable) << c.what;
        EXPECT_EQ(r.removed, 4u);
    }
    // The test alone: no list, no search.
    f.calls.clear();
    f.put32(list, 0);
    put(name, "bad");
    EXPECT_EQ(f.run(0x48FDF0, 0, {name}).eax & 0xFF, 0u);
    EXPECT_TRUE(f.calls.empty());
    // A text longer than the buffer is searched as its first 19 characters;
    // a word longer than 31 is cut to 31.
    banned({std::string(40, 'q')});
    searched.clear();
    put(name, std::string(30, 'Q'));
    EXPECT_EQ(f.run(0x48FDF0, 0, {name}).eax & 0xFF, 0u);
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_EQ(searched[0], std::string(19, 'q'));
    banned({"tail"});
    put(name, "0123456789abcdefgtail");
    EXPECT_EQ(f.run(0x48FDF0, 0, {name}).eax & 0xFF, 0u);
    put(name, "0123456789abcdetail");
    EXPECT_EQ(f.run(0x48FDF0, 0, {name}).eax & 0xFF, 1u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
