// The profile screens' box answer in the bulk set against LAN play's own
// row, from one module's memory: answers 0 (with its leave reasons), 1, 2,
// 4, 8, 9 and 10 with the player lookup, the event clear and the lobby
// query's requests running in the bulk set leave the session, its players,
// the player list and the query object as the native row leaves them.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "lan_rig.h"
#include "support/guest_ranges.h"
#include "translated/bulk/bulk_set.h"

namespace {
namespace VLR_UNITY_ID {

using namespace lan_test;
namespace lan = velora::platform::lan;
using velora::platform::PcRaceMemory;

constexpr u32 kList = 0x830D48, kGame = 0x98A650, kQuery = 0x988F40, kPlayers = 0x7D6958;

struct Region {
    u32 at, n;
};
constexpr Region kWatched[] = {{0x988D00, 0x1F00}, {0x7D6880, 0x100}, {kPlayers, 2160 * 3}, {0x830D40, 0x40},
                               {0x659930, 0x20}};

std::vector<std::uint8_t> snapshot(PcRaceMemory& m) {
    std::vector<std::uint8_t> out;
    for (const Region& r : kWatched)
        for (u32 b = 0; b < r.n; ++b) out.push_back(m.u8(r.at + b));
    return out;
}
void restore(PcRaceMemory& m, const std::vector<std::uint8_t>& bytes) {
    std::size_t i = 0;
    for (const Region& r : kWatched)
        for (u32 b = 0; b < r.n; ++b) m.put8(r.at + b, bytes[i++]);
}

TEST(LanBulkBoxAnswer, TheBulkSetAnswersAsTheNativeRowFromOneImage) {
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    // A game session of three, open; the room's row 2 selected; the list's
    // selected and received records with their identity pairs.
    m.put32(lan::kSessionWord, kGame);
    m.put8(kGame + 5, 1);
    m.put32(kGame + 20, 3);
    for (u32 i = 0; i < 3; ++i) {
        const u32 p = kPlayers + 2160 * i;
        m.put16(p, static_cast<std::uint16_t>(40 + 4 * i));
        m.put32(p + 8, 3);
        m.put8(p + 620, 0);
        m.put8(p + 621, 0xEE);
        m.put32(kGame + 24 + 4 * i, p);
    }
    m.put32(0x659940, 2);
    const u32 received = s.heap->alloc(48), info = s.heap->alloc(136);
    std::memset(m.at(received, 48, true), 0, 48);
    std::memset(m.at(info, 136, true), 0, 136);
    m.put32(received + 16, 0x333);
    m.put32(received + 20, 0x444);
    m.put32(info + 24, 0x111);
    m.put32(info + 28, 0x222);
    m.put32(kList, received);
    m.put32(kList + 8, info);
    m.put32(kQuery + 992, 0x555);
    m.put32(kQuery + 996, 0x666);
    const std::vector<std::uint8_t> before = snapshot(m);

    velora::platform::TranslatedModule module = lan::network_module(context(), s);
    module.functions = velora::platform::bulk_functions;
    module.pops = velora::platform::bulk_pops_table();
    module.code_data = nullptr;
    std::vector<u32> left;
    const velora::platform::PcCallService service = [&](const velora::platform::PcRaceCall& call) {
        left.push_back(call.address);
        return lan::network_external(context(), s, call);
    };
    // Then with no entry selected (the list's words 0): answers 1, 2 and 4
    // ask about nobody, in both.
    // Answer 0 stores the leave reason its caller passes (the second word's
    // low byte).
    struct Run {
        u32 answer;
        bool selected;
        u32 reason = 0;
    };
    const Run runs[] = {{0, true}, {0, true, 3}, {0, true, 0x1FF}, {1, true}, {2, true}, {4, true}, {8, true},
                        {9, true}, {10, true}, {1, false}, {2, false}, {4, false}};
    for (const Run& run : runs) {
        const u32 answer = run.answer;
        SCOPED_TRACE(std::to_string(answer) + (run.selected ? "" : " with no entry") + " reason " +
                     std::to_string(run.reason));
        restore(m, before);
        if (!run.selected) {
            m.put32(kList, 0);
            m.put32(kList + 8, 0);
        }
        const std::vector<std::uint8_t> start = snapshot(m);
        lan::N n(context(), s);
        u32 eax = 0;
        const u32 words[2] = {answer, run.reason};
        const auto whole = velora::test_support::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
        ASSERT_TRUE(lan::network_native_row(context(), s, 0x491FE0, kList, words, 2, eax));
        // Nobody to ask about: nothing written anywhere, not only in the
        // regions the twins compare.
        // Answer 0 marks the selected row's player leaving with the reason
        // given, and writes nothing else.
        if (!run.selected) {
            EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites()));
        } else if (answer == 0) {
            const u32 p = kPlayers + 2160 * 2;
            EXPECT_TRUE(whole.wrote(velora::test_support::GuestWrites().u8(p + 620, 1).u8(p + 621, static_cast<std::uint8_t>(run.reason))));
        }
        const std::vector<std::uint8_t> native = snapshot(m);
        restore(m, start);
        velora::platform::TranslatedRegisters registers;
        registers.ecx = kList;
        const std::vector<u32> args = {answer, run.reason};
        left.clear();
        velora::platform::translated_call_list(m, service, module, 0x491FE0, registers,
                                               std::span<const u32>(args.data(), args.size()));
        EXPECT_TRUE(left.empty()) << "a call left the bulk set for " << std::hex << left.front();
        const std::vector<std::uint8_t> bulk = snapshot(m);
        if (run.selected) {
            EXPECT_NE(native, start) << "the answer changed something";
        } else {
            EXPECT_EQ(native, start) << "nobody to ask about";
        }
        std::size_t base = 0;
        for (const Region& r : kWatched) {
            for (u32 b = 0; b < r.n; ++b)
                if (native[base + b] != bulk[base + b]) {
                    ADD_FAILURE() << std::hex << "byte " << r.at + b << ": native " << int{native[base + b]}
                                  << ", bulk " << int{bulk[base + b]};
                    break;
                }
            base += r.n;
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
