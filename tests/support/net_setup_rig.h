// The network race settings screen (kind 25) on a translated fixture, over
// the network set or over the bulk set with the network set chained behind
// it: its image constants, globals and every outside callee answered as
// the game's would be, so that the screen can be opened, driven frame by
// frame by input codes through its class table, put aside and deleted, and
// the race settings record a host published read by the rows. Shared by the
// tests that compare the two sets frame by frame, the benchmark of a frame
// and the fuzz target of the published record.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <vector>

#include "support/chained_sets.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

namespace net_setup {
inline constexpr std::uint32_t kHeap = 0x0C000000, kRecords = 0x0B000000;
inline constexpr std::uint32_t kScreen = 0x0C100000, kScreenBytes = 9976, kRuntime = kRecords + 0x100;
inline constexpr std::uint32_t kTexts = 0x0D000000, kTib = 0x0EFB8000;
// Slots of the screen's window, caption and keyboard (told apart by the
// vtable ecx holds), and the input query.
inline constexpr std::uint32_t kSlot = 0x400230, kInputSlot = 0x400210;
inline constexpr std::uint32_t kWindowVtable = kRecords + 0x200, kWidgetVtable = kRecords + 0x240,
                               kKeysVtable = kRecords + 0x280;
inline constexpr std::uint32_t kClassTable = 0x5CDF20, kRecord = 0x65A7A4, kRecordBytes = 40;
inline constexpr std::uint32_t kOptionWords = 0x84B340, kOptionBytes = 0x80;
// The guest blocks the screen may write besides itself and its heap.
struct Block {
    std::uint32_t at, size;
};
inline constexpr Block kBlocks[] = {{0x84B340, 0x80},  {0x65A7A0, 0x40},  {0x7D6800, 0x100}, {0x988ED0, 0x20},
                                    {0x7C23E0, 0x410}, {0x7B1180, 0x60},  {kTexts, 0x1000},  {kRecords, 0x1000},
                                    {0x84B800, 0x100}, {kTib, 64},       {kScreen, 0x2800}};
}  // namespace net_setup

class NetSetupRig {
public:
    enum class Set { network, bulk };

    explicit NetSetupRig(Set set)
        : f{set == Set::bulk ? platform::bulk_functions : platform::network_functions, pops(set)} {
        using namespace net_setup;
        // Each set with the other behind it: a routine one set holds and the
        // other lacks (the title's teardown, for one) runs the same body in
        // both runs, so the runs differ only where the two sets' copies of
        // the screen's routines would.
        f.chain(set == Set::bulk ? platform::network_functions : platform::bulk_functions);
        f.block(kHeap, 0x20000);
        f.heap_next = kHeap + 0x10;
        f.heap_end = kHeap + 0x20000;
        f.module.tib = kTib;
        // A guest stack of the rig's own, zero when it starts: on the
        // thread's shared one, a call without arguments (the style block's
        // constructor) recorded as its first word what an earlier test had
        // left there.
        f.block(platform::kGuestStackBase, platform::kGuestStackSize);
        for (const Block& b : kBlocks) f.block(b.at, b.size);
        f.put32(kTib, 0xFFFFFFFF);
        constants();
        answers();
    }

    test::TranslatedFixture f;
    // What the callees answer: the room below, the runtime mode, the input
    // code and the keyboard's result, the name check.
    std::uint32_t child = 12, mode = 1, input = 12, keys_result = 0, name_ok = 1;

    // The screen as the allocation leaves it (vtable, kind, no selection,
    // its members' classes), then its init through slot 1.
    std::uint32_t open(std::uint32_t over, std::uint32_t mode_word) {
        using namespace net_setup;
        child = over, mode = mode_word;
        f.put32(kRuntime + 8, mode);
        for (std::uint32_t i = 0; i < kScreenBytes; ++i) f.put8(kScreen + i, 0);
        f.put32(kScreen, kClassTable);
        f.put32(kScreen + 8, 25);
        f.put32(kScreen + 52, 0xFFFFFFFF);
        f.put32(kScreen + 272, kWidgetVtable);
        f.put32(kScreen + 3360, kWindowVtable);
        f.put32(kScreen + 8164, kKeysVtable);
        return slot(1) & 0xFF;
    }
    // The heap emptied, for a screen built again on the same rig.
    void empty_heap() {
        for (std::uint32_t a = net_setup::kHeap; a < f.heap_next; ++a) f.put8(a, 0);
        f.heap_next = net_setup::kHeap + 0x10;
    }
    // One frame: control, then display; the control's answer.
    std::uint32_t frame(std::uint32_t code) {
        input = code;
        const std::uint32_t answer = slot(2);
        slot(3);
        return answer;
    }
    std::uint32_t suspend() { return slot(4); }
    std::uint32_t destroy(std::uint32_t flags) { return run(f.u32(net_setup::kClassTable), {flags}); }
    // The published record's bytes.
    void record(const std::uint8_t* bytes, std::size_t size) {
        for (std::uint32_t i = 0; i < net_setup::kRecordBytes; ++i)
            f.put8(net_setup::kRecord + i, i < size ? bytes[i] : 0);
    }
    std::uint32_t run(std::uint32_t x86, const std::vector<std::uint32_t>& args = {}) {
        return f.run(x86, net_setup::kScreen, args).eax;
    }
    // Every byte the screen may write: the screen, its heap and the blocks.
    std::vector<std::uint8_t> bytes() const {
        using namespace net_setup;
        std::vector<std::uint8_t> out;
        auto take = [&](std::uint32_t at, std::uint32_t size) {
            for (std::uint32_t i = 0; i < size; ++i) out.push_back(f.u8(at + i));
        };
        take(kHeap, f.heap_next - kHeap);  // the heap as far as it is used
        for (const Block& b : kBlocks) take(b.at, b.size);
        return out;
    }
    // The calls that left both sets (the outside callees), in order.
    std::vector<std::uint32_t> outside_calls() const {
        std::vector<std::uint32_t> out;
        for (const platform::PcRaceCall& c : f.calls)
            if (test_support::outside_both_sets(c.address)) {
                out.push_back(c.address);
                out.push_back(c.ecx);
                out.push_back(c.args[0]);
            }
        return out;
    }

private:
    // The set's own lines, then the other set's for what only the chained
    // routines reach; the slots' lines.
    static const platform::TranslatedPops* pops(Set set) {
        static const std::vector<platform::TranslatedPops> network =
            test_support::chained_pops(false, {{net_setup::kSlot, 0}, {net_setup::kInputSlot, 4}});
        static const std::vector<platform::TranslatedPops> bulk = test_support::chained_pops(true, {{net_setup::kSlot, 0}, {net_setup::kInputSlot, 4}});
        static const platform::TranslatedPops* const network_indexed = test_support::indexed_pops(network);
        static const platform::TranslatedPops* const bulk_indexed = test_support::indexed_pops(bulk);
        return set == Set::network ? network_indexed : bulk_indexed;
    }
    std::uint32_t slot(std::uint32_t i) { return run(f.u32(net_setup::kClassTable + 4 * i)); }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

    void constants() {
        using namespace net_setup;
        f.image32(kClassTable, {0x4E6810, 0x4E6E60, 0x4E71F0, 0x4E6830, 0x4E63A0, kInputSlot});
        // Option tables: entry i of each is {text 1000 + 32 t + i, value i}.
        const std::pair<std::uint32_t, std::uint32_t> tables[] = {
            {0x69BD54, 2}, {0x69BD68, 26}, {0x69BE38, 1}, {0x69BE40, 5}, {0x69BE68, 6}, {0x69BE98, 2}, {0x69BEA8, 3},
            {0x69BEC0, 2}, {0x69BED0, 20}, {0x69BF70, 4},  {0x69BF90, 3}, {0x69BFA8, 2}, {0x69BFCC, 2}, {0x69BFDC, 2},
            {0x69BFEC, 2}};
        // The image goes on past the tables: a group word of -128 to 127 reads
        // inside it, as in the game's.
        std::vector<std::uint32_t> words((0x69C200 - 0x69BD54) / 4, 0);
        for (std::uint32_t t = 0; t < std::size(tables); ++t)
            for (std::uint32_t i = 0; i < tables[t].second; ++i) {
                words[(tables[t].first - 0x69BD54) / 4 + 2 * i] = 1000 + 32 * t + i;
                words[(tables[t].first - 0x69BD54) / 4 + 2 * i + 1] = i;
            }
        for (std::uint32_t i = 0; i < 5; ++i) words[(0x69BFB8 - 0x69BD54) / 4 + i] = 900 + i;
        f.image32(0x69BD54, words);
        f.image32(0x69BD3C, {bits(300.0f), bits(310.0f), bits(100.0f), bits(90.0f), bits(440.0f), bits(300.0f)});
        f.image32(0x69BCEC, std::vector<std::uint32_t>(26, 0));
        f.image32(0x5C1C60, {0, 0xC0240000});  // -10.0
        f.image32(0x5C1C70, {bits(2.0f)});
        f.image32(0x5CDF38, {bits(3.0f)});
        f.image32(0x6280C0, {bits(5.0f)});
        f.image32(0x6281C8, {bits(7.0f)});
        f.image32(0x628074, {bits(17.5f)});
        f.image32(0x5E3104, std::vector<std::uint32_t>(30, 0));
        f.image(0x6255D5, {'-', 0});
        for (std::uint32_t i = 1; i <= 4; ++i) {
            f.put32(kWindowVtable + 4 * i, kSlot);
            f.put32(kWidgetVtable + 4 * i, kSlot);
            f.put32(kKeysVtable + 4 * i, kSlot);
        }
        f.put32(kRuntime + 8, mode);
    }

    void answers() {
        using test::TranslatedFixture;
        using platform::PcRaceCall;
        using namespace net_setup;
        f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kRuntime; });
        f.stand_in(0x442EF0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return child; });
        f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return kTexts + (c.args[0] & 0xFFF); });
        for (const std::uint32_t a : {0x465160u, 0x465250u, 0x465970u, 0x4659F0u, 0x441130u, 0x48D570u, 0x4EDA60u,
                                      0x4ED3E0u, 0x4EDB90u, 0x48F930u, 0x48F940u, 0x4ED250u, 0x4ED2A0u,
                                      0x48EE80u, 0x4249F0u, 0x5801A7u, 0x48F480u, 0x468F20u})
            f.stand_in(a, 0);
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 263u; });
        for (const std::uint32_t a : {0x48CAD0u, 0x48CAE0u})
            f.stand_in(a, 0, [](TranslatedFixture&, const PcRaceCall& c) {
                platform::pc_answer_st0(c, 40.0);
                return 0u;
            });
        for (const auto& [a, bytes] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                 {0x48D0C0, 36}, {0x4ECFB0, 20}, {0x4ED880, 4}, {0x4ED8A0, 8}, {0x4ED8C0, 4}, {0x48E530, 8},
                 {0x440F70, 12}, {0x465860, 44}, {0x4653C0, 16}, {0x468780, 8}, {0x468710, 4},
                 {0x4687C0, 8}, {0x4EDAF0, 20}, {0x48EF30, 4}, {0x468D70, 4}, {0x4EDCC0, 8}, {0x4EDCF0, 4},
                 {0x5816BD, 20}, {0x58165D, 16}})
            f.stand_in(a, bytes);
        f.stand_in(0x48FEA0, 4, [this](TranslatedFixture&, const PcRaceCall&) { return name_ok; });
        f.stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2] && i < 0x1000; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                if (b == 0) ended = true;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        // The menu's text entries, chained as the native adder does.
        f.stand_in(0x4ED160, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t menu = c.ecx, n = x.u32(menu + 4), item = x.bump(376);
            x.put32(item, n), x.put32(item + 8, 1), x.put32(item + 12, 1), x.put32(item + 16, 0xFFFFFFFF);
            std::uint32_t at = menu + 8;
            for (std::uint32_t k = 0; x.u32(at) != 0 && k < 64; ++k) at = x.u32(at) + 372;
            x.put32(at, item);
            x.put32(menu + 4, n + 1);
            if (n == 0) x.put32(menu, 0);
            return n;
        });
        f.stand_in(kSlot, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            return x.u32(c.ecx) == kKeysVtable ? keys_result : 0u;
        });
        f.stand_in(kInputSlot, 4, [this](TranslatedFixture&, const PcRaceCall&) { return input; });
    }
};

}  // namespace velora::test_support
