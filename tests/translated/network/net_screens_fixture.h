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

class NetScreensTest : public ::testing::Test {
protected:
    NetScreensTest() = default;
    // Over the bulk set, with the network set chained behind it for what
    // only the network set holds.
    explicit NetScreensTest(NetSet set)
        : f{set == NetSet::bulk ? platform::bulk_functions : platform::network_functions, pops_with_output(set)} {
        if (set == NetSet::bulk) f.chain(platform::network_functions);
    }

    TranslatedFixture f{platform::network_functions, pops_with_output()};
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
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    static float real(std::uint32_t b) { return std::bit_cast<float>(b); }
    float fl(std::uint32_t a) const { return real(f.u32(a)); }
    void putf(std::uint32_t a, float v) { f.put32(a, bits(v)); }
    void vec(std::uint32_t a, float x, float y, float z) { putf(a, x), putf(a + 4, y), putf(a + 8, z); }
};

}  // namespace velora::test
