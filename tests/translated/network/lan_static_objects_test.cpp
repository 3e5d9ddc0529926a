// The static initialisers of the network globals, each run on zeroed
// memory: what one builds with a constructor of the set is exactly what the
// network module's own builder leaves for that object; one whose
// constructor lies outside the set hands it the object where that
// constructor takes it; each hands its destructor to the runtime's exit
// list and leaves the stack as it found it.
#include "../../lan/lan_rig.h"
#include "lan_announce_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_static_objects_tests {
namespace {

using u32 = std::uint32_t;

struct Initialiser {
    u32 routine, object, bytes;
    u32 destructor;       // 0: none handed on
    u32 constructor = 0;  // a constructor outside the set
    enum class Passed { esi, stack, ecx } passed = Passed::esi;
    u32 calls = 1;
};

using P = Initialiser::Passed;
const Initialiser kInitialisers[] = {
    {0x594ED0, 0x988DB4, 20, 0x595520},
    {0x594EF0, 0x988DC8, 176, 0x595530},
    {0x594F10, 0x988E78, 20, 0x595540},
    {0x594F30, 0x988E8C, 40, 0x595550},
    {0x594F50, 0x988EB4, 32, 0x595560},
    {0x594F70, 0x988ED4, 40, 0x595570},
    {0x594F90, 0x988EFC, 32, 0x595580},
    {0x594FB0, 0x988F1C, 36, 0x595590},
    {0x595000, 0x98A628, 40, 0x5955B0},
    {0x595020, 0x98A650, 176, 0x5955C0},
    {0x595040, 0x98A708, 920, 0x5955D0},
    {0x595060, 0x98AAA0, 60, 0x5955E0},
    {0x595080, 0x98AAE0, 28, 0x5955F0},
    {0x5950A0, 0x98AB00, 112, 0x595600},
    {0x5950C0, 0x98AB70, 84, 0x595610},
    {0x595140, 0x7D6958, 21600, 0},
    {0x595170, 0x7DCBE0, 1364, 0},
    {0x5951B0, 0x7DBDB8, 3600, 0},
    {0x595230, 0x830BEC, 24, 0x595650},
    {0x595290, 0x83612C, 40, 0x595670},
    {0x595490, 0x85B358, 11000, 0},
    {0x5954B0, 0x85DED8, 4, 0x595870},
};

// The cryptographic-context import, answered as the network play's import
// layer answers it: 1 stored in the handle word, 1 returned.
constexpr u32 kCryptThunk = 0xFA20000;
std::vector<u32> crypt_args;
bool crypt_import(vlrx86::Cpu& cpu, u32 target) {
    if (target != kCryptThunk) return false;
    crypt_args.clear();
    for (u32 i = 0; i < 5; ++i) crypt_args.push_back(platform::translated_arg(cpu, i));
    if (crypt_args[0] != 0) vlrx86::wr32(cpu, crypt_args[0], 1);
    platform::translated_return(cpu, 1, 20);
    return true;
}

class LanStaticObjectsTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::network_functions, pops_with_output()};
    std::vector<u32> exits;
    struct Made {
        u32 constructor, ecx, esi, arg;
    };
    std::vector<Made> made;

    void SetUp() override {
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(0x7D6900, 0x5800);
        f.block(0x7DBD00, 0x1500);
        f.block(0x830B00, 0x200);
        f.block(0x836100, 0x80);
        f.block(0x85B300, 0x2D00);
        f.block(0x85DE80, 0x80);
        f.block(0x988D00, 0x300);
        f.block(0x98A600, 0x600);
        f.block(0x7D6880, 0x80);
        f.image32(0x596000, {kCryptThunk});
        f.module.import_hook = &crypt_import;
        f.stand_in(0x580195, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            exits.push_back(c.args[0]);
            return 0u;
        });
        for (const Initialiser& i : kInitialisers) {
            if (i.constructor == 0) continue;
            const u32 pops = i.passed == P::stack ? 4 : 0;
            f.stand_in(i.constructor, pops, [this, i](TranslatedFixture&, const PcRaceCall& c) {
                made.push_back({i.constructor, c.ecx, c.esi, c.count != 0 ? c.args[0] : 0});
                return c.ecx;
            });
        }
    }
};

TEST_F(LanStaticObjectsTest, InitialisersTable) {
    // What the module's own builder leaves, on its first tick.
    velora::platform::lan::State& s = lan_test::started();
    // The event table entries take their first ramp value from the image.
    f.image32(0x62806C, {s.memory.u32(0x62806C)});
    vlrx86::kit::check_preserved = true;
    for (const Initialiser& i : kInitialisers) {
        exits.clear();
        made.clear();
        for (u32 b = 0; b < i.bytes; ++b) f.put8(i.object + b, 0);
        f.registers.esi = 0x5151;
        f.registers.ebx = 0x4242;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(i.routine, 0, {});
        EXPECT_EQ(r.removed, 0u) << std::hex << i.routine;
        EXPECT_EQ(exits, i.destructor != 0 ? std::vector<u32>{i.destructor} : std::vector<u32>{}) << std::hex << i.routine;
        if (i.constructor != 0) {
            ASSERT_EQ(made.size(), i.calls) << std::hex << i.routine;
            const u32 step = i.calls == 1 ? 0 : i.bytes / i.calls;
            for (u32 n = 0; n < i.calls; ++n) {
                const Made& m = made[n];
                const u32 at = i.object + step * n;
                EXPECT_EQ(m.constructor, i.constructor);
                if (i.passed == P::esi) {
                    EXPECT_EQ(m.esi, at) << std::hex << i.routine;
                }
                if (i.passed == P::ecx) {
                    EXPECT_EQ(m.ecx, at) << std::hex << i.routine;
                }
                if (i.passed == P::stack) {
                    EXPECT_EQ(m.arg, at) << std::hex << i.routine;
                }
            }
            // The constructor outside the set is the one to build it: the
            // initialiser itself writes nothing.
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << i.routine;
            continue;
        }
        // The object, zeroed before, as the module's builder leaves it, and
        // nothing else anywhere.
        test_support::GuestWrites built;
        for (u32 b = 0; b < i.bytes; ++b)
            if (s.memory.u8(i.object + b) != 0) built.u8(i.object + b, s.memory.u8(i.object + b));
        EXPECT_TRUE(diff.wrote(built)) << std::hex << i.routine;
    }
    vlrx86::kit::check_preserved = false;
    // The library's cryptographic context: the import's answer stored.
    EXPECT_EQ(f.u32(0x85DED8), 1u);
    EXPECT_EQ(f.u32(0x7DD130), 0u);
}

// The table of the players recently met is made in one call over its ten
// 136-byte records: only the word at +40 of each is cleared (whatever the
// rest holds stays), the constructor hands the table back, and the
// initialiser then clears the count behind the records.
TEST_F(LanStaticObjectsTest, TheRecentPlayersTableClearsOnlyEachRecordsWordAtForty) {
    constexpr u32 kTable = 0x7DCBE0, kRecord = 136, kCount = 0x7DCBE0 + 1360;
    for (const u32 routine : {0x454550u, 0x595170u}) {
        SCOPED_TRACE(std::to_string(routine));
        for (u32 b = 0; b < 1364; ++b) f.put8(kTable + b, static_cast<std::uint8_t>(0xA0 + b % 7));
        // A record past the tenth is not the table's.
        f.put32(kTable - 4, 0xDEADBEEF);
        ASSERT_NE(f.u32(kCount), 0u) << "the pattern shows the count's clear";
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, routine == 0x454550 ? kTable : 0, {});
        EXPECT_EQ(r.removed, 0u);
        if (routine == 0x454550) {
            EXPECT_EQ(r.eax, kTable);
        }
        // Each record's word at +40 and, for the initialiser, the count:
        // nothing else of the records, nothing before the table.
        test_support::GuestWrites writes;
        for (u32 i = 0; i < 10; ++i) writes.u16(kTable + kRecord * i + 40, 0);
        if (routine == 0x595170) writes.u32(kCount, 0);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST_F(LanStaticObjectsTest, TheCryptographicContextIsAskedForVerificationOnly) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x5954B0, 0, {});
    EXPECT_EQ(crypt_args, (std::vector<u32>{0x85DED8, 0, 0, 1, 0xF0000000}));
    // The import's handle stored, and nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x85DED8, 1)));
    EXPECT_EQ(exits, std::vector<u32>{0x595870});
}

}  // namespace
}  // namespace lan_static_objects_tests
}  // namespace velora::test
