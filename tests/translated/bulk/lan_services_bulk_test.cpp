// The LAN services' shared bodies as the bulk set holds them: each case runs
// in the bulk set and in the network set on the same memory and must leave
// the same bytes and answer the same. A callee the network set holds and
// the bulk set reaches outside itself (an event record's clear) is stood in
// as its body does and left out of the calls compared.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "support/guest_ranges.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace velora::test::lan_services_bulk_tests {
namespace {

constexpr std::uint32_t kRecord = 0x65A7A4, kListener = 0x83612C, kScratch = 0x0B000000;

struct Seen {
    std::uint32_t eax = 0, removed = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> calls;
    // The run's whole guest difference against the writes a row states.
    ::testing::AssertionResult wrote = ::testing::AssertionSuccess();
};

struct BulkCase {
    const char* what;
    std::uint32_t address, ecx;
    std::vector<std::uint32_t> args;
    std::function<void(TranslatedFixture&)> setup;
    std::uint32_t watch, watch_bytes;
};

Seen run_in(const platform::TranslatedFunction* set, const platform::TranslatedPops* pops, const BulkCase& c,
           const test_support::GuestWrites* writes = nullptr) {
    auto f = std::make_unique<TranslatedFixture>(set, pops);
    std::uint32_t seed = 0;
    f->module.rand_seed = &seed;
    f->block(kScratch, 0x8000);
    f->block(0x65A700, 0x100);
    f->block(0x84B300, 0x100);
    f->block(0x659A00, 0x100);
    f->block(0x7D6800, 0x100);
    f->block(0x836100, 0x100);
    f->block(0x850B00, 0x20);
    f->block(0x98A600, 0x200);
    f->block(0x7246A0, 0x20);
    f->put32(0x7246A4, 1);
    f->put32(0x7246B4, 0x7246B8);
    f->heap_next = kScratch + 0x4000;
    f->heap_end = kScratch + 0x8000;
    f->stand_in(0x581780, 0, [](TranslatedFixture& x, const PcRaceCall& a) {
        for (std::uint32_t i = 0; i < a.args[2]; ++i) {
            const std::uint8_t b = x.u8(a.args[1] + i);
            x.put8(a.args[0] + i, b);
            if (b == 0) break;
        }
        return a.args[0];
    });
    f->stand_in(0x491090, 4, [](TranslatedFixture& x, const PcRaceCall& a) {
        return a.args[0] == 1 || a.args[0] == 4 ? 1u : (x.u32(a.ecx + 16) >> (a.args[0] % 32)) & 1u;
    });
    f->stand_in(0x5231D0, 0, [](TranslatedFixture& x, const PcRaceCall& a) { return x.bump(a.args[0]); });
    // The name list grows in the set; its element copies keep a frame on
    // the exception chain.
    f->module.tib = kScratch + 0x3F00;
    f->put32(kScratch + 0x3F00, 0xFFFFFFFF);
    f->block(0x85DE80, 0x40);  // no free hook: a release answers at once
    // The event record's clear lies outside the bulk set: what its body does.
    f->stand_in(0x48F8E0, 0, [](TranslatedFixture& x, const PcRaceCall& a) {
        x.put32(a.ecx, 0);
        x.put32(a.ecx + 4, 0);
        x.put32(a.ecx + 8, 0xFFFFFFFF);
        return a.ecx;
    });
    if (c.setup) c.setup(*f);
    Seen s;
    const auto whole = test_support::GuestDiff::writable(f->memory);
    const auto r = f->run(c.address, c.ecx, c.args);
    if (writes != nullptr) s.wrote = whole.wrote(*writes);
    s.eax = r.eax;
    s.removed = r.removed;
    s.bytes = f->read(c.watch, c.watch_bytes);
    for (const PcRaceCall& call : f->calls)
        if (call.address != 0x48F8E0) s.calls.push_back(call.address);
    return s;
}

TEST(LanServicesBulk, TheBulkSetsBodiesAnswerAsTheNetworkSets) {
    auto text_at = [](TranslatedFixture& x, std::uint32_t at, const char* t) {
        x.image(at, std::vector<std::uint8_t>(t, t + std::strlen(t) + 1));
    };
    const BulkCase cases[] = {
        {"unpack", 0x490F50, kRecord, {},
         [](TranslatedFixture& x) {
             for (std::uint32_t i = 0; i < 0x24; ++i) x.put8(kRecord + i, static_cast<std::uint8_t>(0x70 + 5 * i));
         },
         0x84B370, 0x50},
        {"random choices", 0x490FD0, kRecord, {}, [](TranslatedFixture& x) { x.put32(0x850B18, 77); }, kRecord, 12},
        {"group rule", 0x491280, kRecord, {},
         [](TranslatedFixture& x) {
             x.block(0x5E3100, 0x80);
             x.put8(kRecord + 7, 4);
             x.put32(kRecord + 16, 0x0000F0F0);
             x.put32(0x5E3104 + 4 * 8, 15);
         },
         kRecord, 20},
        {"step 6 request", 0x4942B0, kListener, {}, {}, kListener, 0x28},
        {"array destroyed", 0x4943D0, kScratch, {},
         [](TranslatedFixture& x) {
             x.put32(kScratch, kScratch + 0x100);
             x.put32(kScratch + 4, 4);
             x.put32(kScratch + 8, 3);
         },
         kScratch, 0x110},
        {"stop without holder", 0x494410, kListener, {}, {}, 0x98A6FC, 4},
        {"descriptor", 0x4944A0, 0x836100, {},
         [&](TranslatedFixture& x) {
             text_at(x, 0x5C1D28, "a1");
             text_at(x, 0x5C1D10, "b22");
             text_at(x, 0x5C1CF8, "c333");
             text_at(x, 0x5C1CE0, "d4444");
             x.image32(0x628244, {0x3F800000});
         },
         0x836100, 40},
        {"car class", 0x4BFA70, 0, {3, 7},
         [](TranslatedFixture& x) {
             x.block(0x689FA8, 8);
             x.block(0x5C9200, 0x40);
             x.put8(0x689FA8 + 3, 2);
             x.put32(0x5C9204 + 8, kScratch + 0x200);
             for (std::uint32_t i = 0; i < 4; ++i) {
                 x.put32(kScratch + 0x200 + 12 * i, i < 3 ? 1 : 0);
                 x.put32(kScratch + 0x200 + 12 * i + 8, 5 + i);
             }
         },
         0x689FA8, 8},
    };
    for (const BulkCase& c : cases) {
        const Seen bulk = run_in(platform::bulk_functions, platform::bulk_pops_table(), c);
        const Seen net = run_in(platform::network_functions, platform::network_pops_table(), c);
        // A routine without a result leaves EAX to its last callee.
        if (c.address != 0x4942B0 && c.address != 0x4943D0) {
            EXPECT_EQ(bulk.eax, net.eax) << c.what;
        }
        EXPECT_EQ(bulk.removed, net.removed) << c.what;
        EXPECT_EQ(bulk.bytes, net.bytes) << c.what;
        EXPECT_EQ(bulk.calls, net.calls) << c.what;
    }
}

// A few answers the table above only compares, each with its whole guest
// difference: the destruction and the request leave what they should and
// nothing else.
TEST(LanServicesBulk, TheBulkBodiesDoTheirWork) {
    // Room for four, two in use (patterned, with the one after them): each
    // in use destroyed, the storage given back, the array emptied.
    BulkCase destroy{"array destroyed", 0x4943D0, kScratch, {},
                     [](TranslatedFixture& x) {
                         x.put32(kScratch, kScratch + 0x100);
                         x.put32(kScratch + 4, 4);
                         x.put32(kScratch + 8, 2);
                         x.write(kScratch + 0x100, std::vector<std::uint8_t>(12, 0xA5));
                     },
                     kScratch, 0x110};
    const test_support::GuestWrites destroyed = test_support::GuestWrites()
                                                    .u32(kScratch, 0)
                                                    .u32(kScratch + 4, 0)
                                                    .u32(kScratch + 8, 0)
                                                    .u32(kScratch + 0x100, 0xDEADBEEF)
                                                    .u32(kScratch + 0x104, 0xDEADBEEF);
    EXPECT_TRUE(run_in(platform::bulk_functions, platform::bulk_pops_table(), destroy, &destroyed).wrote);
    // The request over a patterned listener and flag bytes: step 6 at +20,
    // its event cleared with its first word 1, the request byte set and
    // the service flag cleared.
    BulkCase request{"step 6 request", 0x4942B0, kListener, {},
                     [](TranslatedFixture& x) {
                         x.write(kListener, std::vector<std::uint8_t>(0x28, 0xA5));
                         x.write(0x7D68C8, std::vector<std::uint8_t>(4, 0xA5));
                     },
                     kListener, 0x18};
    const test_support::GuestWrites requested = test_support::GuestWrites()
                                                    .u32(kListener + 4, 1)
                                                    .u32(kListener + 8, 0)
                                                    .u32(kListener + 12, 0xFFFFFFFF)
                                                    .u32(kListener + 20, 6)
                                                    .u8(0x7D68C9, 1)
                                                    .u8(0x7D68CA, 0);
    EXPECT_TRUE(run_in(platform::bulk_functions, platform::bulk_pops_table(), request, &requested).wrote);
}

}  // namespace
}  // namespace velora::test::lan_services_bulk_tests
