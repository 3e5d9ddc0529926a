// The fixture of the network set's library routines: the hook words, a guest
// heap behind the allocation entry, the log call, the free hook and the
// character search as recorded stand-ins, the C runtime's print and
// formatted length, and a test output whose message
// slot stands at an address below every game routine.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/fresh_blocks.h"
#include "bridge/guest_heap.h"
#include "bridge/translated_crt.h"
#include "support/library_log_watch.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace velora::test {

inline constexpr std::uint32_t kNetAlloc = 0x5231D0;
inline constexpr std::uint32_t kNetLog = 0x523FB0;
// The logger and root the log finds made (library_log_watch.h).
inline constexpr std::uint32_t kQuietLogger = 0x0B0F0000;
inline constexpr std::uint32_t kNetFreeHook = 0x525170;
inline constexpr std::uint32_t kNetSearch = 0x5810D0;
inline constexpr std::uint32_t kNetRegistry = 0x438C60;
// The word where the service registry's getter keeps the registry it made:
// a test that puts its own block there has the getter answer that block.
inline constexpr std::uint32_t kNetRegistryWord = 0x85DEB0;
// Slot 0 of the counted objects the tests make: a deleting destructor that
// removes its one argument.
inline constexpr std::uint32_t kDeleter = 0x5235A0;
// Slot 1 of a test log output (five arguments, removed).
inline constexpr std::uint32_t kOutputSlot = 0x400200;
// Slots of test objects: two that remove one argument, one of none, one of
// two arguments.
inline constexpr std::uint32_t kSlotOne = 0x400210, kSlotTwo = 0x400220, kSlotBare = 0x400230,
                               kSlotPair = 0x400240;
// Slots of test objects that remove three arguments (a socket's send and
// receive).
inline constexpr std::uint32_t kSlotSend = 0x400250, kSlotReceive = 0x400260;
// A sending connection's slot 2: the message and a word, removed.
inline constexpr std::uint32_t kSlotDeliver = 0x400270;
// Slots of the LAN query tests' sessions and join object: one argument, two,
// none.
inline constexpr std::uint32_t kSlotSessionOne = 0x400280, kSlotSessionPair = 0x400290, kSlotJoin = 0x4002A0;
// The lobby client's hold, while the set lacks it: one argument, removed.
inline constexpr std::uint32_t kLobbyClientHold = 0x5269B0;
inline constexpr std::uint32_t kNetHeap = 0x0C000000;
inline constexpr std::uint32_t kNetObjects = 0x0B000000;
inline constexpr std::uint32_t kEmptyCount = 0x7246A4;
// The thread block whose first word heads the exception-registration chain.
inline constexpr std::uint32_t kNetTib = 0x0EFB8000, kNetEndOfChain = 0xFFFFFFFF;

struct NetLog {
    std::uint32_t site[4];
    std::uint32_t text, format;
};

// The set a shared table runs over: the network set, or the bulk set with
// the network set chained behind it, so that the routines the bulk set does
// not hold yet run there.
enum class NetSet { network, bulk };

inline const char* net_set_name(const ::testing::TestParamInfo<NetSet>& info) {
    return info.param == NetSet::network ? "Network" : "Bulk";
}
inline void PrintTo(NetSet set, std::ostream* out) { *out << (set == NetSet::network ? "network" : "bulk"); }

// The set's pops table with the owner call's lines and the test output's;
// over the bulk set, the network set's lines for the routines the bulk set
// does not list, which the chained network routines reach.
inline const platform::TranslatedPops* pops_with_output(NetSet set = NetSet::network) {
    auto build = [](NetSet over) {
        std::vector<platform::TranslatedPops> t;
        t.push_back({kOutputSlot, 20});
        t.push_back({kSlotOne, 4});
        t.push_back({kSlotTwo, 4});
        t.push_back({kSlotBare, 0});
        t.push_back({kSlotPair, 8});
        t.push_back({kSlotSend, 12});
        t.push_back({kSlotReceive, 12});
        t.push_back({kSlotDeliver, 8});
        t.push_back({kSlotSessionOne, 4});
        t.push_back({kSlotSessionPair, 8});
        t.push_back({kSlotJoin, 0});
        auto listed = [&t](std::uint32_t x86) {
            return std::any_of(t.begin(), t.end(), [x86](const auto& p) { return p.x86 == x86; });
        };
        if (over == NetSet::bulk)
            for (const platform::TranslatedPops* p = platform::bulk_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        for (const platform::TranslatedPops* p = platform::network_pops_table(); p->x86 != 0; ++p)
            if (over == NetSet::network || !listed(p->x86)) t.push_back(*p);
        if (!listed(kLobbyClientHold)) t.push_back({kLobbyClientHold, 4});
        // The owner call's frontend routines, as the runner registers them.
        for (const platform::TranslatedPops* p = platform::FrontendCalls; p->x86 != 0; ++p)
            if (over == NetSet::network || !listed(p->x86)) t.push_back(*p);
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    };
    static const std::vector<platform::TranslatedPops> network = build(NetSet::network);
    static const std::vector<platform::TranslatedPops> bulk = build(NetSet::bulk);
    return set == NetSet::network ? network.data() : bulk.data();
}

// The system's random bytes (import slot 0x596004, provider word 0x85DED8)
// answered by `random_bytes_fill` (provider, buffer, count), so the set's own
// 0x525A10 and 0x525A30 draw through it (random_bytes_use). A test that
// wants the shared random source made already puts kRandomSourceObject at
// 0x85DEB8.
inline constexpr std::uint32_t kRandomBytesThunk = 0xFA20004, kRandomSourceObject = 0x0B000100;
inline void (*random_bytes_fill)(vlrx86::Cpu& cpu, std::uint32_t provider, std::uint32_t buffer,
                                 std::uint32_t count) = nullptr;
inline bool random_bytes_import(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (target != kRandomBytesThunk || random_bytes_fill == nullptr) return false;
    random_bytes_fill(cpu, platform::translated_arg(cpu, 0), platform::translated_arg(cpu, 2),
                      platform::translated_arg(cpu, 1));
    platform::translated_return(cpu, 1, 12);
    return true;
}
inline void random_bytes_use(TranslatedFixture& f,
                             void (*fill)(vlrx86::Cpu&, std::uint32_t, std::uint32_t, std::uint32_t)) {
    f.block(0x85DEC0, 0x20);
    f.image32(0x596004, {kRandomBytesThunk});
    f.module.import_hook = &random_bytes_import;
    random_bytes_fill = fill;
}

// The blocks a call takes from the allocation stand-in are filled with a
// pattern while a row that states them runs, so that a byte the call leaves
// unwritten in one shows.
class FreshFill {
public:
    static constexpr std::uint8_t kFill = 0xA5;
    FreshFill() : was_(platform::fresh_block_fill()) { platform::set_fresh_block_fill(kFill); }
    ~FreshFill() { platform::set_fresh_block_fill(was_); }
    FreshFill(const FreshFill&) = delete;
    FreshFill& operator=(const FreshFill&) = delete;

private:
    std::uint8_t was_;
};

class NetworkTest : public ::testing::Test {
protected:
    NetworkTest() = default;
    // Over the bulk set, with the network set chained behind it.
    explicit NetworkTest(NetSet set)
        : f{set == NetSet::bulk ? platform::bulk_functions : platform::network_functions, pops_with_output(set)} {
        if (set == NetSet::bulk) f.chain(platform::network_functions);
    }

    TranslatedFixture f{platform::network_functions, pops_with_output()};
    std::vector<NetLog> logs;
    // The library log's calls; a fixture that reads more of a call sets `seen`.
    LibraryLogWatch log_watch;
    std::vector<std::uint32_t> frees;
    std::vector<std::uint32_t> deleted;

    void SetUp() override {
        f.block(0x85DE80, 0x40);  // hook words, retry byte, logger word, registry word, core byte
        f.block(kNetHeap, 0x20000);
        f.block(kNetObjects, 0x2000);
        f.block(0x7246A0, 0x20);  // the shared empty string
        // First of the image's bytes: the texts the test places lie over it.
        watch_library_log(f, log_watch, kQuietLogger);
        log_watch.crt = true;
        f.put32(kEmptyCount, 1);
        f.put32(0x7246B4, 0x7246B8);
        f.heap_next = kNetHeap + 0x10;
        f.heap_end = kNetHeap + 0x20000;
        f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.fresh(c.args[0]); });
        f.stand_in(kNetFreeHook, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            frees.push_back(c.args[0]);
            return 0u;
        });
        f.stand_in(kDeleter, 4, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1u);
            deleted.push_back(c.ecx);
            x.put32(c.ecx + 4, 0xDDDD);
            return 0u;
        });
        f.stand_in(kNetSearch, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t a = c.args[0];; ++a) {
                if (x.u8(a) == (c.args[1] & 0xFF)) return a;
                if (x.u8(a) == 0) return 0u;
            }
        });
        f.put32(0x85DE90, kNetFreeHook);
        // The address text's port format in the image (the guest C runtime
        // answers the library's text formatter: library_log_watch.h).
        f.image(0x5EAAE4, {':', '%', 'u', 0});
        log_watch.seen = [this](TranslatedFixture& x, const PcRaceCall& c) {
            NetLog l;
            for (int i = 0; i < 4; ++i) l.site[i] = x.u32(c.args[0] + 4 * i);
            l.text = c.args[1];
            l.format = c.args[2];
            logs.push_back(l);
            return 0u;
        };
    }

    std::uint32_t text(const std::string& t) {
        const std::uint32_t at = f.bump(static_cast<std::uint32_t>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
        return at;
    }
    std::string guest_text(std::uint32_t at) const {
        std::string s;
        while (f.u8(at) != 0) s.push_back(static_cast<char>(f.u8(at++)));
        return s;
    }
    // A handle cell holding a string made by the set's own routine.
    std::uint32_t string(const std::string& t) {
        const std::uint32_t cell = f.bump(4);
        f.run(0x523D60, cell, {text(t)});
        return cell;
    }
    // A counted object with the test deleter in slot 0.
    std::uint32_t counted(std::uint32_t refs) {
        const std::uint32_t vtable = f.bump(16);
        f.put32(vtable, kDeleter);
        const std::uint32_t o = f.bump(16);
        f.put32(o, vtable);
        f.put32(o + 4, refs);
        return o;
    }
    void fill_block_to_come(std::uint32_t at, std::uint32_t bytes) { f.fill_block_to_come(at, bytes); }
    static std::uint32_t bits(float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    }
};

}  // namespace velora::test
