// The fixture of the network screens' objects and helpers: a guest heap
// behind the guest operator new, a block for the records a test builds, the
// thread block whose first word heads the exception-registration chain, and
// recorded stand-ins for the callees outside the set.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "network_fixture.h"

namespace velora::test {

inline constexpr std::uint32_t kScreensHeap = 0x0C000000, kScreensRecords = 0x0B000000;

// The pops lines a screens run reads: over the network set, the network
// fixture's; over the bulk set, the bulk set's own second list and the test
// slots, and of the network set only the lines of the routines it holds that
// the bulk set does not (they run chained behind it): a callee the bulk
// copies reach without a line of their own set faults its stand-in.
inline const platform::TranslatedPops* screens_pops(NetSet set) {
    if (set == NetSet::network) return pops_with_output(NetSet::network);
    static const std::vector<platform::TranslatedPops> bulk = [] {
        auto holds = [](const platform::TranslatedFunction* table, std::uint32_t x86) {
            for (const platform::TranslatedFunction* t = table; t->routine != nullptr; ++t)
                if (t->x86 == x86) return true;
            return false;
        };
        std::vector<platform::TranslatedPops> t;
        for (const platform::TranslatedPops* p = pops_with_output(NetSet::bulk); p->x86 != 0; ++p) {
            const bool bulk_line = [&] {
                for (const platform::TranslatedPops* b = platform::bulk_pops_table(); b->x86 != 0; ++b)
                    if (b->x86 == p->x86) return true;
                return false;
            }();
            const bool network_line = [&] {
                for (const platform::TranslatedPops* n = platform::network_pops_table(); n->x86 != 0; ++n)
                    if (n->x86 == p->x86) return true;
                return false;
            }();
            // Kept: the bulk set's lines, the test slots and the runner's
            // frontend lines, and the network lines of chained routines.
            if (bulk_line || !network_line || (holds(platform::network_functions, p->x86) &&
                                               !holds(platform::bulk_functions, p->x86)))
                t.push_back(*p);
        }
        t.push_back({0, 0});
        return t;
    }();
    return bulk.data();
}

class NetScreensTest : public ::testing::Test {
protected:
    NetScreensTest() = default;
    // Over the bulk set, with the network set chained behind it for what
    // only the network set holds.
    explicit NetScreensTest(NetSet set)
        : f{set == NetSet::bulk ? platform::bulk_functions : platform::network_functions, screens_pops(set)},
          pops{screens_pops(set)} {
        if (set == NetSet::bulk) f.chain(platform::network_functions);
    }

    TranslatedFixture f{platform::network_functions, pops_with_output()};
    const platform::TranslatedPops* pops = pops_with_output();
    // The bytes the run's pops table gives a callee (0 without a line).
    std::uint32_t pops_of(std::uint32_t x86) const {
        for (const platform::TranslatedPops* p = pops; p->x86 != 0; ++p)
            if (p->x86 == x86) return p->bytes;
        return 0;
    }
    // Every stand-in call, in order: {address, ecx, first word}.
    struct Seen {
        std::uint32_t address, ecx, arg0;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;

    void SetUp() override {
        f.block(kScreensHeap, 0x60000);
        f.block(kScreensRecords, 0x20000);
        f.heap_next = kScreensHeap + 0x10;
        f.heap_end = kScreensHeap + 0x60000;
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
    }

    // A stand-in of a routine without stack words that only records its call.
    void watch(std::uint32_t address, std::uint32_t answer = 0) {
        f.stand_in(address, 0, [this, answer](TranslatedFixture&, const PcRaceCall& c) {
            seen.push_back({c.address, c.ecx, 0});
            return answer;
        });
    }
    // A text widget styled from a format block over the constructor's
    // defaults: font, mode and colour as given, the block's position until
    // it is placed, the whole screen as its clip (which wraps), both
    // scales 1 and text flags 1.
    void expect_block_style(std::uint32_t widget, std::uint32_t font, std::uint32_t mode, std::uint32_t colour,
                            float x, float y) const {
        EXPECT_EQ(f.u32(widget + 0x450), font) << "font";
        EXPECT_EQ(f.u32(widget + 0x454), mode) << "mode";
        EXPECT_EQ(f.u32(widget + 0x474), colour) << "colour";
        EXPECT_EQ(f.u32(widget + 0x34), bits(x));
        EXPECT_EQ(f.u32(widget + 0x38), bits(y));
        EXPECT_EQ(std::vector<std::uint32_t>({f.u32(widget + 0x45C), f.u32(widget + 0x460), f.u32(widget + 0x464),
                                              f.u32(widget + 0x468), f.u32(widget + 0x46C)}),
                  (std::vector<std::uint32_t>{1024, 0, 0, 480, 640}))
            << "line limit and clip";
        EXPECT_EQ(f.u8(widget + 0x4D), 1u) << "the clip wraps the text";
        EXPECT_EQ(f.u8(widget + 0x470), 1u);
        EXPECT_EQ(f.u32(widget + 0x478), bits(1.0f));
        EXPECT_EQ(f.u32(widget + 0x47C), bits(1.0f));
        EXPECT_EQ(f.u32(widget + 0x480), 1u) << "text flags";
    }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    static float real(std::uint32_t b) { return std::bit_cast<float>(b); }
    float fl(std::uint32_t a) const { return real(f.u32(a)); }
    void putf(std::uint32_t a, float v) { f.put32(a, bits(v)); }
    void vec(std::uint32_t a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
};

}  // namespace velora::test
