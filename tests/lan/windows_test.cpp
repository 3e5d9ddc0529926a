// The network module's guest windows, its accessors, the windows it lends
// and the native scratch stack.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "bridge/fresh_blocks.h"
#include "install/embedded_exe_ranges.h"
#include "lan_rig.h"
#include "network/network_map_shared.h"
#include "race/race_end.h"
#include "runtime/float_transition.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;
namespace tg = velora::test_support;

const PcRaceMemory::Region* region(u32 address, u32 length) { return lan::state(context()).memory.find(address, length); }

// The module is its context's: contexts made and ended one after another
// in one process each get a module of their own over their own blocks, with
// counters from 0, and nothing of one outlives it.
TEST(LanModule, ContextsOneAfterAnother) {
    lan_test::with_image();
    for (int round = 0; round < 3; ++round) {
        auto c = std::make_unique<NativeRuntimeContext>();
        ASSERT_TRUE(native_network_tick_454670(*c)) << round << ": " << native_network_stats().last_fault;
        EXPECT_EQ(native_network_stats().ticks, 1u) << round;
        // The owner window and a shared block are this context's.
        EXPECT_EQ(native_network_view(lan::kOwnerWindow, 4), c->frontend.object_arena.data()) << round;
        EXPECT_EQ(native_network_view(0x7DE418, 4), c->race.car_world.car_block_7de418.data()) << round;
        const u32 block = lan::state(*c).heap->alloc(64);
        EXPECT_NE(block, 0u);
        native_network_put32(block, 0xC0FFEE);
        EXPECT_EQ(native_network_u32(block), 0xC0FFEEu);
        EXPECT_EQ(native_network_size(block), 64u) << round;
        c.reset();
        // Its module went with it.
        EXPECT_FALSE(native_network_mapped()) << round;
        EXPECT_EQ(native_network_u32(block), 0u) << round;
        EXPECT_EQ(native_network_size(block), 0u) << round;
        EXPECT_EQ(native_network_view(lan::kOwnerWindow, 4), nullptr) << round;
    }
}

// A started module lends no view of no bytes, nor of a range that runs
// past the end of the address space; reads there give 0 and writes do
// nothing.
TEST(LanModule, NoViewOfNoBytesOrPastTheAddressSpace) {
    lan::State& s = started();
    const u32 block = s.heap->alloc(64);
    ASSERT_NE(block, 0u);
    EXPECT_NE(native_network_view(block, 4), nullptr);
    EXPECT_EQ(native_network_view(block, 0), nullptr);
    EXPECT_EQ(native_network_view(0xFFFFFFF0u, 0x20), nullptr);
    EXPECT_EQ(native_network_view(0xFFFFFFFEu, 4), nullptr);
    EXPECT_EQ(native_network_u32(0xFFFFFFFEu), 0u);
    const auto diff = tg::GuestDiff::writable(s.memory);
    native_network_put32(0xFFFFFFFEu, 7);
    EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    EXPECT_EQ(native_network_u8(0xFFFFFFFFu), 0u);
}

// A window that runs past the top of the address space lends its bytes up
// to the last address and no further: a range ending at 2^32 is given, one
// a byte longer is not, though the window holds both.
TEST(LanModule, AWindowAtTheTopLendsUpToTheLastAddress) {
    lan::State& s = started();
    std::array<lan::u8, 32> top{};
    for (std::size_t i = 0; i < top.size(); ++i) top[i] = static_cast<lan::u8>(0xA0 + i);
    s.memory.map(0xFFFFFFF0u, top.data(), top.size());
    EXPECT_EQ(native_network_view(0xFFFFFFF0u, 16), top.data());
    EXPECT_EQ(native_network_view(0xFFFFFFFFu, 1), top.data() + 15);
    EXPECT_EQ(native_network_view(0xFFFFFFF0u, 17), nullptr);
    EXPECT_EQ(native_network_view(0xFFFFFFFFu, 2), nullptr);
    EXPECT_EQ(native_network_u32(0xFFFFFFFCu), 0xAFAEADACu);
    EXPECT_EQ(native_network_u32(0xFFFFFFFEu), 0u);
    // A word or a text past the last address is not written, not even its
    // bytes below it; one that ends at the last address is.
    {
        const auto diff = tg::GuestDiff::writable(s.memory);
        native_network_put32(0xFFFFFFFEu, 0x01020304);
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    {
        const auto diff = tg::GuestDiff::writable(s.memory);
        native_network_put_string(0xFFFFFFFEu, "ab");
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    const auto diff = tg::GuestDiff::writable(s.memory);
    native_network_put_string(0xFFFFFFFEu, "a");
    EXPECT_TRUE(diff.wrote(tg::GuestWrites().text(0xFFFFFFFEu, "a")));
    EXPECT_EQ(top[14], 'a');
    EXPECT_EQ(top[15], 0u);
    EXPECT_EQ(top[16], 0xB0u);
}

// A module made but not yet mapped lends nothing and reads nothing; once
// mapped it lends its windows but runs only after it has started, and only
// while its faults stay under the limit.
TEST(LanModule, LendsOnceMappedAndRunsOnceStarted) {
    lan_test::with_image();
    lan::State& s = lan::state(context());
    ASSERT_FALSE(s.mapped);
    const u32 text = lan::kTextRing + 8;
    const std::uint32_t none[1] = {0};
    auto lent = [] {
        PcRaceMemory other;
        native_network_map_shared(context(), other);
        return other.count();
    };
    EXPECT_EQ(native_network_view(lan::kOwnerWindow, 4), nullptr);
    EXPECT_EQ(native_network_u32(lan::kOwnerWindow), 0u);
    EXPECT_FALSE(native_network_mapped());
    EXPECT_EQ(native_network_string(text), "");
    EXPECT_EQ(native_network_format(text, none, 1), "");
    EXPECT_EQ(lent(), 0u);
    lan::map_state(context(), s);
    ASSERT_TRUE(s.mapped);
    ASSERT_FALSE(s.started);
    std::memcpy(s.text_ring.data() + 8, "ab%uc", 6);
    EXPECT_EQ(native_network_view(lan::kOwnerWindow, 4), context().frontend.object_arena.data());
    EXPECT_EQ(native_network_string(text), "ab%uc");
    EXPECT_EQ(native_network_format(text, none, 1), "ab0c");
    EXPECT_GT(lent(), 0u);
    EXPECT_FALSE(native_network_mapped()) << "mapped, not started";
    s.started = true;
    s.stats.faults = lan::kFaultLimit - 1;
    EXPECT_TRUE(native_network_mapped());
    s.stats.faults = lan::kFaultLimit;
    EXPECT_FALSE(native_network_mapped());
    s.stats.faults = 0;
    EXPECT_TRUE(native_network_mapped());
}

// Before the first tick nothing is mapped: reads give 0, writes and
// borrowing do nothing, calls are refused.
TEST(LanChild, BeforeTheFirstTickNothingIsMapped) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    lan_test::with_image();
    EXPECT_EQ(native_network_u32(0x7D68AC), 0u);
    EXPECT_FALSE(native_network_mapped());
    native_network_put32(0x7D68AC, 5);
    EXPECT_EQ(native_network_view(0x7D68AC, 4), nullptr);
    EXPECT_EQ(native_network_string(0x7D68AC), "");
    PcRaceMemory other;
    native_network_map_shared(context(), other);
    EXPECT_EQ(other.count(), 0u);
    const auto [ran, eax] = lan_test::invoke(0x48B140, 0);
    EXPECT_FALSE(ran);
    EXPECT_EQ(eax, 0u);
    EXPECT_EQ(native_network_stats().faults, 0u);
    // The first tick maps and starts the module.
    EXPECT_TRUE(native_network_tick_454670(context()));
    EXPECT_TRUE(native_network_mapped());
    EXPECT_EQ(native_network_stats().ticks, 1u);
    EXPECT_EQ(native_network_stats().faults, 0u);
}
TEST(LanFresh, BeforeTheFirstTickNothingIsMapped) {
    const auto r = lan_test::child("LanChild.BeforeTheFirstTickNothingIsMapped");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The 29 set-up windows over an installed image: where each lies, how long,
// whether it takes writes, and which block backs it.
TEST(LanChild, SetUpWindows) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    std::string error;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    NativeRaceEnd& end = native_race_end(c);
    struct Row {
        u32 address;
        u32 length;
        bool writable;
        const void* host;  // null: the module's own store, checked apart
    };
    const Row rows[] = {
        {0x62A000, 16, true, nullptr},
        {0xE000000, 0x400000, true, s.heap->data()},
        {0x5961F8, 80, true, s.winsock_slots.data()},
        {0x596000, 328, true, s.system_slots.data()},
        {0xEF80000, 16384, true, s.text_ring.data()},
        {0xEF90000, 32, true, s.ntoa_buffer.data()},
        {0xEFC0000, 65536, true, s.scratch.data()},
        {0x735A00, 4, true, &s.cookie},
        {0xEFA0000, 256, true, s.tib.data()},
        {0xEF00000, 4096, true, c.frontend.object_arena.data()},
        {0x7C23E0, 1036, true, c.frontend.profiles.active.data()},
        {0x7D3A90, 11408, true, end.block_7d3a90.data()},
        {0x799C28, 4, false, &s.work4},
        {0x7DE418, 0xCF0, true, c.race.car_world.car_block_7de418.data()},  // up to 0x7DF108
        {0x7DD138, 1, true, c.race.g_7dd138.data()},
        {0x659944, 4, true, c.network.g_659944.data()},
        {0x7DF108, 1, true, c.network.g_7df108.data()},
        {0x7DF10F, 1, true, c.network.g_7df10f.data()},
        {0x7B17F8, 68580, true, c.frontend.profiles.common.data()},
        {0x830364, 1, true, c.frontend.g_830364.data()},
        {0x830374, 1, true, c.frontend.g_830374.data()},
        {0x83036D, 1, true, c.start.g_83036d.data()},
        {0x655B59, 1, true, c.start.g_655b59.data()},
        {0x655B5A, 1, true, &end.pair_words.byte_655b5a},
        {0x780258, 4, true, &c.frontend.event.race_variant},
        {0x7F1938, 4, true, c.race.g_7f1938.data()},
        {0x84A9FD, 1, true, &c.frontend.event.transition.active},
        {0x68A670, 4, true, &c.frontend.event.transition.token},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.address);
        const PcRaceMemory::Region* r = region(row.address, row.length);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->writable, row.writable);
        if (row.host != nullptr) {
            EXPECT_EQ(r->host + (row.address - r->base), static_cast<const std::uint8_t*>(row.host));
        }
    }
    EXPECT_EQ(region(0x62A000, 16)->length, 0x364000u);
    EXPECT_EQ(region(0x62A000, 16)->host, s.buffers.at(0).data());
    // Window 1: every installed range read-only, its bytes the image's.
    for (const EmbeddedExeRange& e : EmbeddedExeRanges) {
        if (e.bytes == nullptr || e.address >= 0x62A000) continue;
        const PcRaceMemory::Region* r = region(e.address, 1);
        ASSERT_NE(r, nullptr);
        if (e.address < 0x596000 || e.address >= 0x596148) { EXPECT_FALSE(r->writable) << std::hex << e.address; }
    }
    // Window 2 holds the image's bytes of the data window; its own copy.
    const EmbeddedExeRange* data = image_range_covering(0x62806C, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(region(0x62806C, 4)->host, data->bytes + (0x62806C - data->address));
    // The thread block's first word, the import slot words, the cookie and
    // the library hooks written between windows 26 and 27.
    EXPECT_EQ(s.memory.u32(0xEFA0000), 0xFFFFFFFFu);
    EXPECT_EQ(s.memory.u32(0x5961F8 + 4 * 7), 0xFA1001Cu);
    EXPECT_EQ(s.memory.u32(0x596000 + 4 * 63), 0xFA200FCu);
    EXPECT_EQ(s.memory.u32(0x596140), 0x4004747Fu);
    EXPECT_EQ(s.memory.u32(0x596144), 0u);
    EXPECT_NE(s.memory.u32(0x735A00), 0u);
    EXPECT_EQ(s.memory.u32(0x799C28), 0x780440u);
    EXPECT_EQ(s.memory.u32(0x85DE8C), 0x525150u);
    EXPECT_EQ(s.memory.u32(0x85DE90), 0x525170u);
    EXPECT_EQ(s.memory.u32(0x85DE94), 0x5251E0u);
    EXPECT_EQ(s.memory.u8(0x85DEB4), 1u);
    // The per-call windows follow the set-up's.
    EXPECT_EQ(s.memory.count(), s.base_mappings + 24 + 4);
}
TEST(LanFresh, SetUpWindows) {
    const auto r = lan_test::child("LanChild.SetUpWindows");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// A byte of the private data image written by network code is seen by
// later calls; another map sees it only once it borrowed the range, and
// then through the same host byte, clipped to the range, writability kept.
TEST(LanWindows, PrivateDataAndBorrowing) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    native_network_put8(0x7D6900, 0x5A);
    EXPECT_EQ(native_network_u8(0x7D6900), 0x5Au);
    // 0x48C360 answers the word at its object.
    EXPECT_EQ(lan_test::invoke(0x48C360, 0x7D6900), std::make_pair(true, 0x5Au));
    PcRaceMemory other;
    EXPECT_EQ(other.find(0x7D6900, 1), nullptr);
    // A read-only mapping inside a lent range stays read-only in the borrower
    // (added after the last outermost call, so still in the module's map).
    static const std::uint8_t constant[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    s.memory.map_const(0x850B38, constant, sizeof constant);
    native_network_map_shared(c, other);
    ASSERT_NE(other.find(0x7D6900, 1), nullptr);
    EXPECT_EQ(other.u8(0x7D6900), 0x5Au);
    other.put8(0x7D6901, 0x33);
    EXPECT_EQ(native_network_u8(0x7D6901), 0x33u);
    // Clipped: the borrowed part of the data image ends where its range ends.
    EXPECT_NE(other.find(0x7DD137, 1), nullptr);
    EXPECT_EQ(other.find(0x7D688B, 1), nullptr);
    EXPECT_EQ(other.find(0x7DD138, 1), nullptr);  // the context's own byte is not lent
    EXPECT_NE(other.find(0x850B00, 0x38), nullptr);
    EXPECT_EQ(other.find(0x850B40, 1), nullptr);
    EXPECT_EQ(other.u8(0x850B3A), 3u);
    EXPECT_THROW(other.put8(0x850B3A, 9), std::logic_error);
    // Not lent at all: the rest of the data image.
    EXPECT_EQ(other.find(0x700000, 1), nullptr);
    EXPECT_NE(other.find(0xE000000, 0x400000), nullptr);
}

// The accessors' answers, one row each.
// The screen transition's active byte and token are the runtime's own:
// what network code reads, sets and clears is what the frontend's
// transition holds, and the other way round.
TEST(LanWindows, TheTransitionGlobalsAreTheRuntimes) {
    NativeRuntimeContext& c = context();
    started();
    velora::driving::PcFloatTransitionGlobals& t = c.frontend.event.transition;
    velora::driving::transition_global_set_active_4c50d0(t);
    EXPECT_EQ(lan_test::invoke(0x4C50C0, 0).second & 0xFF, 1u);
    EXPECT_EQ(t.active, 1u) << "reading does not clear";
    EXPECT_EQ(lan_test::invoke(0x4C50E0, 0, {7}), std::make_pair(true, 7u));
    EXPECT_EQ(t.token, 7u);
    velora::driving::transition_global_set_token_4c50e0(t, 5);
    EXPECT_EQ(native_network_u32(0x68A670), 5u);
    EXPECT_TRUE(lan_test::invoke(0x4C5110, 0).first);
    EXPECT_EQ(t.active, 0u);
    EXPECT_EQ(velora::driving::transition_global_get_active_4c50c0(t), 0u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanWindows, Accessors) {
    lan::State& s = started();
    const u32 block = s.heap->alloc(40);
    ASSERT_NE(block, 0u);
    // Guest texts for the string and format rows.
    native_network_put_string(block, "n=%u m=%u");
    EXPECT_EQ(native_network_string(block), "n=%u m=%u");
    const u32 args[1] = {7};
    EXPECT_EQ(native_network_format(block, args, 1), "n=7 m=0");  // a missing argument reads 0
    EXPECT_EQ(native_network_format(0, args, 1), "");
    EXPECT_EQ(native_network_string(0), "");
    EXPECT_EQ(native_network_string(0x20000000), "");  // unmapped: empty, no error
    EXPECT_EQ(native_network_size(block), 48u);
    EXPECT_EQ(native_network_size(block + 4), 0u);
    // Words and bytes.
    native_network_put32(block + 16, 0x11223344);
    EXPECT_EQ(native_network_u32(block + 16), 0x11223344u);
    EXPECT_EQ(native_network_u8(block + 17), 0x33u);
    EXPECT_EQ(native_network_u32(0x20000000), 0u);
    {
        const auto diff = tg::GuestDiff::writable(s.memory);
        native_network_put32(0x20000000, 1);  // nothing, no error
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    // A word across the end of a window is not inside one mapping.
    EXPECT_EQ(native_network_u32(0xEF90000 + 30), 0u);
    // Views.
    EXPECT_EQ(native_network_view(block, 0), nullptr);
    EXPECT_EQ(native_network_view(block, 48), s.heap->data() + (block - 0xE000000));
    EXPECT_EQ(native_network_view(0xEF90000, 33), nullptr);
    // The read-only window: reads work, writes and views raise.
    EXPECT_EQ(native_network_u32(0x799C28), 0x780440u);
    EXPECT_THROW(native_network_put32(0x799C28, 1), std::logic_error);
    EXPECT_THROW(native_network_view(0x799C28, 4), std::logic_error);
    // A string that does not fit is not written, not even its first bytes.
    {
        const auto diff = tg::GuestDiff::writable(s.memory);
        native_network_put_string(0xEF90000 + 28, "long text");
        EXPECT_TRUE(diff.wrote(tg::GuestWrites()));
    }
    s.heap->free(block);
}

// The per-call windows are refreshed only by an outermost call: a run
// nested inside another sees the outer call's copies.
TEST(LanWindows, PerCallWindowsOnlyAtDepthZero) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    c.events.slots[8].argument = 0x1111;
    c.mode.current = 13;
    EXPECT_EQ(lan::run(c, 0x48C360, 0x799D18, {}), 0x1111u);
    c.events.slots[8].argument = 0x2222;
    ++s.depth;  // as inside a run
    EXPECT_EQ(lan::run(c, 0x48C360, 0x799D18, {}), 0x1111u);
    --s.depth;
    EXPECT_EQ(lan::run(c, 0x48C360, 0x799D18, {}), 0x2222u);
    // Network code's writes to the copies stay in the module.
    lan::run(c, 0x4F1CE0, 0x799D18, {0x3333});
    EXPECT_EQ(c.events.slots[8].argument, 0x2222u);
    // The context's mode word itself is mapped.
    EXPECT_EQ(lan::run(c, 0x48C360, 0x78026C, {}), 13u);
    EXPECT_EQ(lan::run(c, 0x48C360, 0x7815A0, {}), 0u);
    EXPECT_EQ(s.memory.find(0x7815A0, 23 * 4336)->host, c.race.manager.car_works.data());
}

// Outermost calls cut the list back and add the same windows again: the
// lookup table is built once and then reselected, never rebuilt.
TEST(LanWindows, AtMostOneIndexBuildPerOutermostCall) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan_test::invoke(0x48B140, 0);
    const std::size_t next = s.memory.next_slot();
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(lan_test::invoke(0x48B140, 0).first);
        EXPECT_FALSE(s.memory.dirty());
    }
    EXPECT_EQ(s.memory.next_slot(), next);
    // A changed per-call window (the car works' length) costs one build.
    c.race.manager.car_works.resize(2 * 4336);
    EXPECT_TRUE(lan_test::invoke(0x48B140, 0).first);
    EXPECT_EQ(s.memory.next_slot(), (next + 1) % PcRaceMemory::kSlots);
    EXPECT_TRUE(lan_test::invoke(0x48B140, 0).first);
    EXPECT_EQ(s.memory.next_slot(), (next + 1) % PcRaceMemory::kSlots);
    c.race.manager.car_works.resize(23 * 4336);
}

// ---- The native scratch stack

TEST(LanScratch, FramesNestAndZeroFill) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::N n(c, s);
    ASSERT_EQ(lan::N::sp, 0xEFD0000u);
    std::memset(s.scratch.data(), 0xAB, s.scratch.size());
    {
        lan::N::Frame a(n, 10);
        EXPECT_EQ(a.address(), 0xEFCFFF0u);  // rounded down to 16
        EXPECT_EQ(s.memory.u32(a.address()), 0u);
        EXPECT_EQ(s.memory.u32(a.address() + 12), 0u);
        EXPECT_EQ(s.memory.u8(a.address() - 1), 0xABu);
        {
            lan::N::Frame b(n, 0);
            EXPECT_EQ(b.address(), 0xEFCFFF0u);
            lan::N::Frame d(n, 1);
            EXPECT_EQ(d.address(), 0xEFCFFE0u);
        }
        EXPECT_EQ(lan::N::sp, 0xEFCFFF0u);
    }
    EXPECT_EQ(lan::N::sp, 0xEFD0000u);
}

// A rig's frame pattern in place of the zero: each word of a new frame, and
// nothing past it.
TEST(LanScratch, FramesTakeARigsPatternWhereOneIsSet) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::N n(c, s);
    std::memset(s.scratch.data(), 0xAB, s.scratch.size());
    velora::platform::set_fresh_frame_fill(0xCC);
    {
        lan::N::Frame a(n, 10);
        EXPECT_EQ(s.memory.u32(a.address()), 0xCCCCCCCCu);
        EXPECT_EQ(s.memory.u32(a.address() + 12), 0xCCCCCCCCu);
        EXPECT_EQ(s.memory.u8(a.address() - 1), 0xABu);
    }
    velora::platform::set_fresh_frame_fill(0);
    lan::N::Frame b(n, 4);
    EXPECT_EQ(s.memory.u32(b.address()), 0u);
}

TEST(LanScratch, OverflowLeavesThePointer) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::N n(c, s);
    {
        lan::N::Frame first(n, 40 * 1024);
        const u32 after_first = lan::N::sp;
        EXPECT_EQ(after_first, 0xEFD0000u - 40 * 1024);
        try {
            lan::N::Frame second(n, 40 * 1024);
            FAIL() << "the second frame fits";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "network: native scratch stack overflow");
        }
        EXPECT_EQ(lan::N::sp, after_first);
        // A size near 2^32 would wrap in 32 bits.
        EXPECT_THROW(lan::N::Frame(n, 0xFFFFFFF0u), std::runtime_error);
        EXPECT_EQ(lan::N::sp, after_first);
    }
    EXPECT_EQ(lan::N::sp, 0xEFD0000u);
    // The whole window is one frame at most.
    { lan::N::Frame whole(n, 0x10000); EXPECT_EQ(whole.address(), 0xEFC0000u); }
    EXPECT_THROW(lan::N::Frame(n, 0x10001), std::runtime_error);
}

TEST(LanScratch, AFrameIsGivenBackWhenAnExceptionPasses) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    lan::N n(c, s);
    try {
        lan::N::Frame f(n, 256);
        EXPECT_EQ(lan::N::sp, 0xEFD0000u - 256);
        throw std::runtime_error("leaving");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(lan::N::sp, 0xEFD0000u);
}

}  // namespace
