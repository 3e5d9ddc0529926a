// The LAN race entries and the network-car control over a player table,
// tracks, history records and indices that come from the input, as peers
// would send them: 0x456790, 0x4568E0, 0x459C30, 0x45A2B0 and 0x4A60D0 each
// run a bounded number of times, and every fault is one of the routines'
// own refusals (an unmapped guest address, the history walk's limit, a
// missing answer); afterwards the matrix stack is back where it began.
// The same entries then run through the network-car set's translations,
// and the set runs the same bytes for both LAN car kinds' controls.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <span>

#include "bridge/translated_bridge.h"
#include "traffic/frame_fixture.h"
#include "traffic/traffic_wrappers.h"
#include "translated/network_cars/network_cars_set.h"

namespace {

using velora::test_support::FrameFixture;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418, kCar = 0x100000;

void copy_in(FrameFixture& f, u32 at, const std::uint8_t*& data, std::size_t& size, std::size_t n) {
    const std::size_t k = std::min(n, size);
    if (k != 0) std::memcpy(f.memory.at(at, k, true), data, k);
    data += k;
    size -= k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FrameFixture f;
    f.block(0x7D0000, 0x24000);  // player records, tracks, the table, history and the clock
    f.block(0x850000, 0x1000);
    f.block(0x619000, 0x1000);
    f.block(0x628000, 0x1000);
    f.block(0x650000, 0x1000);
    f.block(0x780000, 0x1000);
    f.block(0x799000, 0x7000);
    f.block(kCar, 0x2000);
    f.memory.put32(0x780258, 4);
    f.memory.put32(0x78026C, 16);
    f.memory.put32(0x650500, 0x650800);
    f.memory.putf(0x650508, 1.0f);
    f.memory.put32(0x799D18, kCar);
    for (u32 x86 : {0x43ED20u, 0x43E3B0u, 0x43EB60u, 0x44BDD0u, 0x44BE00u, 0x450560u, 0x44C940u, 0x451350u,
                    0x4A4010u, 0x504E70u, 0x4A2400u, 0x4A2650u, 0x4A2910u, 0x4A2EE0u, 0x46E4B0u})
        f.answer(x86, 0);

    // The input: the clock and switches, the table with its entries and
    // trailing words, the player records, the car's slot, the history
    // indices, the tracks, then the history.
    copy_in(f, 0x7F1938, data, size, 4);
    copy_in(f, 0x850B04, data, size, 1);
    copy_in(f, 0x7DD138, data, size, 1);
    copy_in(f, kTable, data, size, 888);
    copy_in(f, 0x7D0000, data, size, 256);
    copy_in(f, kCar + 0x1054, data, size, 4);
    copy_in(f, 0x7DF334, data, size, 32);
    copy_in(f, 0x7DD140, data, size, 780 * 8);
    copy_in(f, 0x7EE240, data, size, 2304 * 8);

    const std::int32_t depth = f.stack.depth;
    const u32 word = kCar + 0x1800;
    struct Call {
        u32 x86;
        u32 args[3];
    };
    const Call calls[] = {{0x456790, {}}, {0x4568E0, {7, word, 1}}, {0x459C30, {}},
                          {0x45A2B0, {0}}, {0x45A2B0, {3}},        {0x4A60D0, {kCar}}};
    for (u32 round = 0; round < 3; ++round)
        for (const Call& c : calls) {
            u32 result = 0;
            try {
                velora::platform::traffic_network_call(f.race, c.x86, kTable, c.args, 3, result);
            } catch (const std::exception&) {
            }
            if (f.stack.depth != depth) __builtin_trap();
        }

    // Through the network-car set: the ranks, the route agreement, the
    // shared version, the countdown and the lost players (the session and
    // its player records from the input), every call out answered 0 and
    // counted. Only the bridge's latched faults may end a routine.
    {
        using namespace velora::platform;
        f.block(0x627000, 0x1000);
        f.memory.put32(0x627C48, 0x491900);
        f.memory.put32(0x7D68AC, 0x7D0000);
        std::uint32_t seed = 0;
        const TranslatedModule module = network_cars_module(&f.stack, &seed);
        std::uint64_t outside = 0;
        const PcCallService service = [&](const PcRaceCall&) -> u32 {
            if (++outside > 100000) __builtin_trap();
            return 0;
        };
        struct Translated {
            u32 x86, ecx;
            u32 args[3];
            std::size_t n;
        };
        const Translated runs[] = {{0x45A2B0, 0, {0}, 1},         {0x45A2B0, 0, {3}, 1}, {0x459C30, kTable, {}, 0},
                                   {0x4568E0, kTable, {7, word, 1}, 3}, {0x456790, kTable, {}, 0}, {0x459F60, kTable, {}, 0}};
        for (u32 round = 0; round < 2; ++round)
            for (const Translated& t : runs) {
                TranslatedRegisters registers;
                registers.ecx = t.ecx;
                try {
                    translated_call_list(f.memory, service, module, t.x86, registers,
                                         std::span<const u32>(t.args, t.n));
                } catch (const std::exception&) {
                    // A fault the bridge latched: the routine ended there.
                }
                if (f.stack.depth != depth) __builtin_trap();
            }
    }

    // The same bytes through the network-car set: both LAN car kinds'
    // controls, a routine of the set reached from outside it running in the
    // set, everything else answered as above. Every fault ends its call;
    // the stack the runner keeps is popped back as it pops it.
    {
        namespace p = velora::platform;
        f.block(p::kGuestStackBase, p::kGuestStackSize);
        // The player state records the state copy reads: the input's
        // player records.
        f.block(0x957A00, 0x100);
        for (u32 i = 0; i < 8; ++i) f.memory.put32(0x957A6C + 4 * i, 0x7D0000 + 0x100 * i);
        u32 seed = 0;
        p::TranslatedModule module = p::network_cars_module(&f.stack, &seed);
        module.code_data = nullptr;
        p::PcCallService service;
        service = [&](const p::PcRaceCall& c) -> u32 {
            if (!p::network_cars_translated(c.address)) return f.race.service(c);
            p::TranslatedRegisters registers{c.eax, c.ecx, c.edx, c.ebx, c.esi, c.edi};
            return p::translated_call_list(f.memory, service, module, c.address, registers,
                                           std::span<const u32>(c.args, std::min<u32>(c.count, 12)));
        };
        for (u32 round = 0; round < 3; ++round)
            for (const u32 x86 : {0x4A60D0u, 0x4A5C70u}) {
                const u32 args[1] = {kCar};
                try {
                    p::translated_call_list(f.memory, service, module, x86, {}, args);
                } catch (const std::exception&) {
                }
                while (f.stack.depth > depth) velora::driving::pc_matrix_pop(f.stack);
            }
    }
    return 0;
}
