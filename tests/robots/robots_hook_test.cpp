// The robots' call hook: its rows, the count maps, the fallback order, the
// AUTOSCENE script heap and handles, and the two mends (the palette count
// and the script fit in 64 bits).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/race_area_manager.h"
#include "race/race_robots.h"
#include "robots/object_db.h"
#include "robots/robot_flag.h"
#include "robots/robot_work.h"
#include "robots/robots_module.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"
#include "support/object_list_writer.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora;
using namespace velora::platform;
using driving::CourseProbe;
using robots_detail::RobotMissing;
using u32 = std::uint32_t;

struct Hook : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 16);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    NativeRaceRobots& r = c->race.robots;
    PcCallService hook;
    robots_detail::RobotsFallbacks saved = robots_detail::robots_fallbacks();

    void SetUp() override {
        robots_detail::map_memory(*c, r, true);
        hook = robots_detail::make_hook(*c, r, stack, nullptr);
    }
    void TearDown() override { robots_detail::robots_fallbacks() = saved; }
    // A new context in the same place, so `r` stays valid.
    void fresh() {
        std::destroy_at(c.get());
        std::construct_at(c.get());
        Hook::SetUp();
    }

    u32 call(u32 x86, std::initializer_list<u32> args = {}, u32 ecx = 0) {
        PcRaceCall k;
        k.address = x86;
        k.ecx = ecx;
        k.count = static_cast<u32>(args.size());
        u32 i = 0;
        for (u32 a : args) k.args[i++] = a;
        return hook(k);
    }
    // The address a call is refused with, or 0 when it was answered.
    u32 refused(u32 x86, std::initializer_list<u32> args = {}, u32 ecx = 0) {
        try {
            call(x86, args, ecx);
        } catch (const RobotMissing& e) {
            return e.address;
        }
        return 0;
    }
    u32 count(const std::map<u32, u32>& m, u32 x86) const {
        const auto it = m.find(x86);
        return it == m.end() ? 0 : it->second;
    }
    PcRaceMemory& m() { return r.memory; }
};

TEST_F(Hook, FixedAndMemoryRows) {
    const u32 w = 0x7A01E0 + 144;
    const u32 mw = 0x82F5F0;
    struct Case {
        const char* what;
        u32 x86;
        std::vector<u32> args;
        u32 ecx;
        std::function<void(Hook&)> setup;
        u32 result;
        std::function<void(Hook&)> check;
        test_support::GuestWrites writes = {};  // the call's whole guest difference
    };
    using test_support::GuestWrites;
    // The robot's matrix words and the face record's words beside the ones
    // a row writes, each its own, so that a write there shows.
    const auto stale_matrix = [w](Hook& h) {
        for (u32 i = 0; i < 16; ++i) h.m().put32(w + 16 + 4 * i, 0xA5A50000 + i);
    };
    constexpr u32 face = 0x8577D8 + 96;
    GuestWrites from_stack, copied;
    for (u32 i = 0; i < 16; ++i) {
        from_stack.u32(w + 16 + 4 * i, 0);
        copied.f32(w + 16 + 4 * i, i == 15 ? 2.5f : 0.0f);
    }
    auto none = [](Hook&) {};
    const Case cases[] = {
        {"always 1", 0x42E020, {}, 0, none, 1, none},
        {"always 0", 0x51B740, {7}, 0, none, 0, none},
        {"model flag", 0x45B380, {24}, 0, none, 1, none},
        {"motion word", 0x48F4E0, {}, mw, [&](Hook& h) { h.m().put32(mw + 4, 0x30007); }, 0x30007, none},
        {"motion speed", 0x4ED890, {0x3F000000}, mw, none, 0, none, GuestWrites().u32(mw + 24, 0x3F000000)},
        {"frame end clamps to the length", 0x4F1E30, {std::bit_cast<u32>(9.0f)}, mw,
         [&](Hook& h) { h.m().putf(mw + 20, 5.0f); }, 0, none, GuestWrites().f32(mw + 28, 5.0f)},
        {"frame end at or below 0 takes the length", 0x4F1E30, {std::bit_cast<u32>(-1.0f)}, mw,
         [&](Hook& h) { h.m().putf(mw + 20, 5.0f); }, 0, none, GuestWrites().f32(mw + 28, 5.0f)},
        {"end reached", 0x4F1E70, {}, mw, [&](Hook& h) { h.m().put32(mw + 8, 4); }, 1, none},
        {"robot flag set", 0x487D40, {w, 5}, 0, none, 0, none, GuestWrites().u32(w + 4, 8)},
        {"robot flag cleared", 0x487D40, {w, 0}, 0, [&](Hook& h) { h.m().put32(w + 4, 0xF); }, 0, none,
         GuestWrites().u32(w + 4, 7)},
        // The stack's top is its arena's zero slot.
        {"robot matrix from the stack", 0x487D10, {w, 0}, 0, stale_matrix, 0, none, from_stack},
        {"robot matrix copied", 0x487D10, {w, 0x7A01E0}, 0,
         [&](Hook& h) {
             stale_matrix(h);
             h.m().putf(0x7A01E0 + 60, 2.5f);
         },
         0, none, copied},
        {"light record", 0x4082B0, {1, 0, 2}, 0, none, 0x899D78, none},
        {"light record a1 = 1", 0x4082B0, {1, 1, 2}, 0, none, 0x89A3B8, none},
        {"light record a1 = 5", 0x4082B0, {1, 5, 2}, 0, none, 0x899FF8, none},
        {"local byte plus 1", 0x455C10, {}, 0,
         [](Hook& h) { h.c->race.car_world.car_block_7de418[0x7DF10B - 0x7DE418] = 2; }, 3, none},
        {"local byte taken signed", 0x455C10, {}, 0,
         [](Hook& h) { h.c->race.car_world.car_block_7de418[0x7DF10B - 0x7DE418] = 0xFF; }, 0, none},
        {"race end byte", 0x455AD0, {}, 0, [](Hook& h) { h.c->race.g_7dd138[0] = 9; }, 9, none},
        {"request kind word", 0x45C440, {}, 0, [](Hook& h) { set_guest_word(h.c->race.g_7f2428, 3); }, 3, none},
        {"seat bounce off", 0x46C520, {}, 0, none, 0, none},
        {"srand", 0x580F33, {77}, 0, none, 0, [](Hook& h) { EXPECT_EQ(h.c->frontend.random_seed, 77u); }},
        {"rand", 0x580F40, {}, 0, [](Hook& h) { h.c->frontend.random_seed = 1; }, 41, none},
        {"word swap", 0x4AF520, {6}, 0, [](Hook& h) { h.r.word_4af520 = 4; }, 4,
         [](Hook& h) { EXPECT_EQ(h.r.word_4af520, 6u); }},
        {"allocator state b", 0x440D50, {1}, 0, none, 0, [](Hook& h) {
             const driving::PcAllocatorStateStacks& s = native_race_area(*h.c).allocator_states;
             EXPECT_EQ(s.count_b, 1u);
             EXPECT_EQ(s.b[0], 1u);
             h.call(0x440D70);
             EXPECT_EQ(s.count_b, 0u);
         }},
        {"always 0: 417F70", 0x417F70, {}, 0, none, 0, none},
        {"always 0: 42EBF0", 0x42EBF0, {}, 0, none, 0, none},
        {"always 0: 4489F0", 0x4489F0, {}, 0, none, 0, none},
        {"always 0: 44FD00", 0x44FD00, {}, 0, none, 0, none},
        {"always 0: 49A650", 0x49A650, {}, 0, none, 0, none},
        {"allocator state a", 0x440D10, {3}, 0, none, 0, [](Hook& h) {
             const driving::PcAllocatorStateStacks& s = native_race_area(*h.c).allocator_states;
             EXPECT_EQ(s.count_a, 1u);
             EXPECT_EQ(s.a[0], 3u);
             h.call(0x440D30);
             EXPECT_EQ(s.count_a, 0u);
         }},
        {"display word, second hand", 0x514800, {w, 0x1234, 1}, 0,
         [&](Hook& h) {
             h.m().put32(w, 1);
             h.m().put32(face + 88, 0xA5A5A5A5);  // the first hand's word
         },
         0, none, GuestWrites().u32(face + 92, 0x1234)},
        {"display vector, first", 0x514880, {w, 0x7A01E0, 0}, 0,
         [&](Hook& h) {
             h.m().put32(w, 1);
             for (u32 i = 0; i < 3; ++i) h.m().putf(0x7A01E0 + 4 * i, 1.0f + i);
             for (u32 i = 0; i < 3; ++i) h.m().put32(face + 68 + 4 * i, 0xA5A50000 + i);  // the second vector
         },
         0, none, GuestWrites().f32(face + 56, 1.0f).f32(face + 60, 2.0f).f32(face + 64, 3.0f)},
        {"display model none", 0x514830, {w, 0xFFFFFFFF, 4}, 0,
         [&](Hook& h) { h.m().put32(0x8577D8 + 20, 0xFFFF0001); }, 0, none,
         // The same bank: the old model moves to +20, the new one and the
         // count in.
         GuestWrites()
             .u32(0x8577D8 + 20, 0)
             .u32(0x8577D8 + 16, 0xFFFFFFFF)
             .u32(0x8577D8 + 4, 4)
             .u32(0x8577D8 + 8, 4)},
        {"camera set without a position", 0x483E10, {0, 0x7A01E0, 0x7A01F0, 0x7A01F4}, 0,
         [](Hook& h) {
             h.c->events.slots[385].argument = 0x79FE10;
             robots_detail::map_memory(*h.c, h.r, true);
             for (u32 i = 0; i < 3; ++i) h.m().putf(0x7A01E0 + 4 * i, 1.0f + i);
             h.m().putf(0x7A01F0, 7.0f);
             h.m().putf(0x7A01F4, 8.0f);
             for (u32 i = 0; i < 3; ++i) h.m().putf(0x79FE10 + 224 + 4 * i, 5.0f);
         },
         0, none,
         GuestWrites()
             .f32(0x79FE10 + 236, 1.0f)
             .f32(0x79FE10 + 240, 2.0f)
             .f32(0x79FE10 + 244, 3.0f)
             .f32(0x79FE10 + 212, 5.0f)
             .f32(0x79FE10 + 216, 5.0f)
             .f32(0x79FE10 + 220, 5.0f)
             .f32(0x79FE10 + 304, 7.0f)
             .f32(0x79FE10 + 164, 8.0f)},
        {"camera set", 0x483E10, {0x7A01E0, 0, 0, 0}, 0,
         [](Hook& h) {
             h.c->events.slots[385].argument = 0x79FE10;
             robots_detail::map_memory(*h.c, h.r, true);
             for (u32 i = 0; i < 3; ++i) h.m().putf(0x7A01E0 + 4 * i, 1.0f + i);
         },
         0, none,
         GuestWrites()
             .f32(0x79FE10 + 224, 1.0f)
             .f32(0x79FE10 + 228, 2.0f)
             .f32(0x79FE10 + 232, 3.0f)
             .f32(0x79FE10 + 212, 1.0f)
             .f32(0x79FE10 + 216, 2.0f)
             .f32(0x79FE10 + 220, 3.0f)},
    };
    for (const Case& k : cases) {
        fresh();
        NativeRaceRobots& rr = r;
        k.setup(*this);
        PcRaceCall call;
        call.address = k.x86;
        call.ecx = k.ecx;
        call.count = static_cast<u32>(k.args.size());
        for (std::size_t i = 0; i < k.args.size(); ++i) call.args[i] = k.args[i];
        const auto diff = test_support::GuestDiff::writable(m());
        EXPECT_EQ(hook(call), k.result) << k.what;
        EXPECT_TRUE(diff.wrote(k.writes)) << k.what;
        k.check(*this);
        EXPECT_EQ(count(rr.answered, k.x86), 1u) << k.what;
        EXPECT_TRUE(rr.missing.empty()) << k.what;
    }
}

TEST_F(Hook, RefusalsCountAsMissing) {
    EXPECT_EQ(refused(0x4D1234), 0x4D1234u);
    EXPECT_EQ(count(r.missing, 0x4D1234), 1u);
    EXPECT_EQ(count(r.answered, 0x4D1234), 0u);
    // The flag display needs the renderer.
    EXPECT_EQ(refused(0x402170), 0x402170u);
    // Renderer rows refuse without a renderer.
    for (u32 x86 : {0x405360u, 0x409E00u, 0x40D840u, 0x4052C0u}) EXPECT_EQ(refused(x86, {0x10000}), x86);
    // The seat bounce enabled: answered and missing both.
    set_guest_word(c->start.g_7f94c0, 1);
    EXPECT_EQ(refused(0x46C530), 0x46C530u);
    EXPECT_EQ(count(r.answered, 0x46C530), 1u);
    EXPECT_EQ(count(r.missing, 0x46C530), 1u);
    // The HUD's refusal is not counted as missing.
    EXPECT_EQ(refused(0x47FBD0, {0}), 0x47FBD0u);
    EXPECT_EQ(count(r.missing, 0x47FBD0), 0u);
}

namespace fakes {
u32 g_manager_answer = 0;
bool g_manager_takes = false;
std::vector<std::string> g_order;
unsigned manager(NativeRuntimeContext&, u32, const u32*, unsigned long count, u32& out, bool flag) {
    g_order.push_back("manager");
    EXPECT_EQ(count, 12u);
    EXPECT_FALSE(flag);
    out = g_manager_answer;
    return g_manager_takes ? 1 : 0;
}
bool bulk_has(u32 x86) {
    g_order.push_back("bulk?");
    return x86 == 0x4C0000;
}
u32 bulk_run(PcRaceMemory& memory, const PcCallService& service, const PcRaceCall& call, driving::PcMatrixStack*,
             u32* seed, const TranslatedModule*) {
    g_order.push_back("bulk");
    g_order.push_back("row");
    // The toy routine: calls a row through the service it was given and
    // writes into the module's map.
    PcRaceCall inner;
    inner.address = 0x42E020;
    memory.put32(0x7A01E0, service(inner) + call.args[0] + *seed);
    return 0x600D;
}
}  // namespace fakes

TEST_F(Hook, FallbackAsksTheRaceManagerThenTheBulkSet) {
    robots_detail::robots_fallbacks() = {&fakes::manager, &fakes::bulk_has, &fakes::bulk_run};
    struct Case {
        const char* what;
        u32 x86;
        bool manager_takes;
        u32 result;  // 0: refused
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"the race manager first", 0x4C0000, true, 55, {"manager"}},
        {"then the bulk set", 0x4C0000, false, 0x600D, {"manager", "bulk?", "bulk", "row"}},
        {"then refused", 0x4C1000, false, 0, {"manager", "bulk?"}},
    };
    for (const Case& k : cases) {
        fakes::g_order.clear();
        fakes::g_manager_takes = k.manager_takes;
        fakes::g_manager_answer = 55;
        r.answered.clear();
        r.missing.clear();
        c->frontend.random_seed = 3;
        if (k.result == 0) {
            EXPECT_EQ(refused(k.x86, {10}), k.x86) << k.what;
            EXPECT_EQ(count(r.missing, k.x86), 1u) << k.what;
        } else {
            EXPECT_EQ(call(k.x86, {10}), k.result) << k.what;
            EXPECT_EQ(count(r.answered, k.x86), 1u) << k.what;
        }
        EXPECT_EQ(fakes::g_order, k.order) << k.what;
        if (k.result == 0x600D) {
            EXPECT_EQ(m().u32(0x7A01E0), 1u + 10u + 3u) << "the toy routine ran over the module's map and seed";
            EXPECT_EQ(count(r.answered, 0x42E020), 1u) << "its own calls go through the hook";
        }
    }
    // Without a race manager the bulk set is asked at once; without the bulk
    // set the manager's refusal is the end.
    robots_detail::robots_fallbacks() = {nullptr, &fakes::bulk_has, &fakes::bulk_run};
    fakes::g_order.clear();
    EXPECT_EQ(call(0x4C0000, {10}), 0x600Du);
    EXPECT_EQ(fakes::g_order, (std::vector<std::string>{"bulk?", "bulk", "row"}));
    robots_detail::robots_fallbacks() = {&fakes::manager, nullptr, &fakes::bulk_run};
    fakes::g_order.clear();
    fakes::g_manager_takes = false;
    EXPECT_EQ(refused(0x4C0000, {10}), 0x4C0000u);
    EXPECT_EQ(fakes::g_order, (std::vector<std::string>{"manager"}));
}

// A stale robot work of the slot at `index` (robot works from 0x7A01E0),
// so each default of the common init shows; and the common init's writes.
constexpr u32 kWorks = 0x7A01E0, kMotionWorks = 0x82F5F0;
void stale_work(PcRaceMemory& m, u32 index) {
    for (u32 o = 0; o < 144; ++o) m.put8(kWorks + 144 * index + o, 0xA5);
    m.put32(kMotionWorks + 164 * index + 24, 0xA5A5A5A5u);
}
test_support::GuestWrites& common_init_writes(test_support::GuestWrites& g, u32 index) {
    const u32 work = kWorks + 144 * index;
    g.u32(work, index).u32(work + 4, 0x2800C);
    for (u32 i = 0; i < 16; ++i) g.f32(work + 16 + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
    for (const u32 o : {104u, 108u, 112u, 116u}) g.u32(work + o, 0xFFFFFFFF);
    for (const u32 o : {120u, 124u, 128u}) g.u32(work + o, 0);
    return g.u8(work + 132, 0).u8(work + 133, 0).f32(kMotionWorks + 164 * index + 24, 1.0f);
}

TEST_F(Hook, StartsARobotEventSlot) {
    driving::PcRoutineDescriptor& d = c->routine_descriptors[102];
    d = {0x487810, 0x488450, 0x487880, 0, 0x487980};
    for (u32 s = 362; s <= 382; ++s) c->events.slots[s].flags = 1;
    EXPECT_EQ(call(0x440890), 382u) << "all busy";
    EXPECT_EQ(c->events.slots[382].control, 0u) << "nothing started";
    c->events.slots[370].flags = 0x18;
    c->events.slots[370].argument = 0x7A01E0 + 3 * 144;
    c->event_descriptors[370].display_scene = 6;
    m().put32(0x79F010, 0x7A01E0);
    stale_work(m(), 3);
    const auto diff = test_support::GuestDiff::writable(m());
    EXPECT_EQ(call(0x440890), 370u);
    // Guest side: the module's copy of the status byte, and the robot's
    // common init (its slot index, identity matrix, no requests, its flags,
    // the cleared words, the motion's speed).
    test_support::GuestWrites started;
    started.u8(0x79FB48 + 370, 1);
    EXPECT_TRUE(diff.wrote(common_init_writes(started, 3)));
    const driving::PcEventSlot& s = c->events.slots[370];
    EXPECT_EQ(s.flags, 1u);
    EXPECT_EQ(r.slot_bytes[370], 1u);
    EXPECT_EQ(s.init, 0u);
    EXPECT_EQ(s.control, 0x488450u);
    EXPECT_EQ(s.display, 0x487880u);
    EXPECT_EQ(s.destructor, 0x487980u);
    EXPECT_EQ(s.display_scene, 6u);
}

// With every slot before it busy (by either of the two busy bits), the last
// slot, 382, is started when free and only named when busy too.
TEST_F(Hook, TheLastRobotEventSlotAfterTwentyBusyOnes) {
    driving::PcRoutineDescriptor& d = c->routine_descriptors[102];
    d = {0x487810, 0x488450, 0x487880, 0, 0x487980};
    m().put32(0x79F010, 0x7A01E0);
    for (const std::uint8_t last : {std::uint8_t{0xFC}, std::uint8_t{0xFE}, std::uint8_t{0xFD}}) {
        for (u32 s = 362; s <= 381; ++s) c->events.slots[s].flags = (s & 1) != 0 ? 0x01 : 0x02;
        driving::PcEventSlot& slot = c->events.slots[382];
        slot.flags = last;
        slot.control = 0;
        slot.argument = 0x7A01E0 + 3 * 144;
        const bool free = (last & 3) == 0;
        stale_work(m(), 3);
        const auto diff = test_support::GuestDiff::writable(m());
        EXPECT_EQ(call(0x440890), 382u) << int(last);
        // A busy last slot changes nothing; a free one takes its status byte
        // and the robot's common init.
        test_support::GuestWrites started;
        if (free) common_init_writes(started.u8(0x79FB48 + 382, 0xE5), 3);
        EXPECT_TRUE(diff.wrote(started)) << int(last);
        EXPECT_EQ(slot.flags, free ? 0xE5u : last) << int(last);
        EXPECT_EQ(slot.control, free ? 0x488450u : 0u) << int(last);
        for (u32 s = 362; s <= 381; ++s) EXPECT_EQ(c->events.slots[s].control, 0u) << s;
    }
}

TEST_F(Hook, FreesAWorkHandle) {
    using test_support::GuestDiff;
    using test_support::GuestWrites;
    const u32 block = r.heap.malloc(32);
    robots_detail::map_memory(*c, r, true);
    const u32 pointer = 0x7A01E0, pointee = 0x7A01E0 + 8;
    m().put32(pointer, pointee);
    m().put32(pointee, block);
    const auto freed = GuestDiff::writable(m());
    EXPECT_EQ(call(0x440CD0, {pointer}), 0u);
    EXPECT_TRUE(freed.wrote(GuestWrites().u32(pointer, 0)));  // the pointee keeps the freed address
    EXPECT_EQ(r.heap.frees, 1u);
    m().put32(pointer, pointee);
    m().put32(pointee, 0x7A01E0);
    const auto refusal = GuestDiff::writable(m());
    EXPECT_EQ(refused(0x440CD0, {pointer}), 0x440CD0u);
    EXPECT_TRUE(refusal.wrote(GuestWrites())) << "a refused free leaves the pointer";
    m().put32(pointer, 0);
    const auto none = GuestDiff::writable(m());
    EXPECT_EQ(call(0x440CD0, {pointer}), 0u);
    EXPECT_TRUE(none.wrote(GuestWrites()));
    // A handle in the script heap is dropped without a heap free; one past
    // its end is refused.
    for (const u32 q : {0x73900000u, 0x73FFFFF0u, 0x74000000u}) {
        m().put32(pointer, pointee);
        m().put32(pointee, q);
        const bool inside = q < 0x74000000u;
        const auto diff = GuestDiff::writable(m());
        EXPECT_EQ(refused(0x440CD0, {pointer}), inside ? 0u : 0x440CD0u) << std::hex << q;
        GuestWrites dropped;
        if (inside) dropped.u32(pointer, 0);
        EXPECT_TRUE(diff.wrote(dropped)) << std::hex << q;
        EXPECT_EQ(r.heap.frees, 1u) << std::hex << q;
    }
}

TEST_F(Hook, MallocMapsItsBlockAtOnce) {
    const u32 a = call(0x580253, {40});
    EXPECT_EQ(a, 0x72000000u);
    m().put32(a + 44, 7);
    EXPECT_EQ(m().u8(a), 0xCD);
    EXPECT_EQ(call(0x580253, {0x1000001}), 0u);
}

TEST_F(Hook, ObjectLookupByName) {
    m().put32(0x7A01E0, 0x646E6168);  // "hand"
    m().put32(0x7A01E4, 0x00006C5F);  // "_l"
    EXPECT_EQ(refused(0x448CD0, {0x7A01E0}), 0x448B90u) << "the table is not built";
    const std::vector<std::uint8_t> file = test_support::object_list_bytes({{{"HAND_L", 0x2230009}}});
    object_db_build_448b90(c->object_table, driving::Bytes(const_cast<std::uint8_t*>(file.data()), file.size()));
    EXPECT_EQ(call(0x448CD0, {0x7A01E0}), 0x2230009u);
    m().put8(0x7A01E0, 'x');
    EXPECT_EQ(call(0x448CD0, {0x7A01E0}), 0xFFFFFFFFu);
    EXPECT_EQ(c->object_db.lookups, 2u);
    EXPECT_EQ(c->object_db.misses, 1u);
    EXPECT_EQ(count(r.answered, 0x448CD0), 2u);
    std::fill(r.robot.works.begin(), r.robot.works.end(), 'a');
    try {
        call(0x448CD0, {0x7A01E0});
        ADD_FAILURE() << "a name without its NUL";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "race robots: 448CD0 name not terminated");
    }
}

struct Scripts : Hook {
    test_support::OpenedInstall install;
    void SetUp() override {
        Hook::SetUp();
        c->frontend.retail_store = &install.store;
    }
    void name(const std::string& text) {
        for (std::size_t i = 0; i <= text.size(); ++i)
            m().put8(0x7A0300 + static_cast<u32>(i), i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
};

TEST_F(Scripts, LoadThenTakeTheScript) {
    install.install.write(".sz", std::vector<std::uint8_t>(5000, 0x11));
    name(".sz");  // three characters: read as it is, not inflated
    EXPECT_EQ(call(0x44FD80, {0x7A0300, 0x99}), 0x75000001u);
    EXPECT_EQ(r.answered.at(0x44FD80), 1u) << "one load, one answer";
    EXPECT_EQ(r.script_next, 0x73902000u);
    EXPECT_EQ(m().u8(0x73900000), 0x11) << "the block is mapped at once";
    EXPECT_EQ(call(0x44F880, {0x75000001}), 1u);
    EXPECT_EQ(call(0x44FC60, {0x75000001, 0x7A0400, 0x7A0404, 0x7A0408}), 0u);
    EXPECT_EQ(m().u32(0x7A0400), 0x73900000u);
    EXPECT_EQ(m().u32(0x7A0404), 0u);
    EXPECT_EQ(m().u32(0x7A0408), 0x73900000u + 5000u);
    EXPECT_EQ(m().u32(0x73900000 + 5004), 0x99u) << "the trailer's second word";
    EXPECT_EQ(refused(0x44FC60, {0x75000001, 0x7A0400, 0x7A0404, 0x7A0408}), 0x44FC60u) << "taken once";
    EXPECT_EQ(refused(0x44F880, {0x75000002}), 0x44F880u);
    EXPECT_EQ(refused(0x44F880, {0x75000000}), 0x44F880u);
}

TEST_F(Scripts, FailedLoadsNameTheirReason) {
    struct Case {
        const char* what;
        std::string name;
        std::function<void(Scripts&)> setup;
        std::string text;  // the start of the first-fault text
    };
    const Case cases[] = {
        {"a name climbing out of the installation", "..\\outside.bin", [](Scripts&) {},
         "script ..\\outside.bin unreadable: "},
        {"a missing file", "Scene\\none.bin", [](Scripts&) {}, "script Scene\\none.bin unreadable: "},
        {"an inflated file whose size word is wrong", "Scene\\bad.sz",
         [](Scripts& s) { s.install.install.write_sz("Scene/bad.sz", {9, 0, 0, 0, 1}); },
         "Scene\\bad.sz: inflated .sz size word"},
        {"the heap's end", "Scene\\big.bin",
         [](Scripts& s) {
             s.install.install.write("Scene/big.bin", std::vector<std::uint8_t>(8192, 1));
             s.r.script_next = 0x73FFF000;
         },
         "AUTOSCENE script heap exhausted"},
    };
    for (const Case& k : cases) {
        r.script_next = kScriptHeap;
        r.autoscene_text.clear();
        r.missing.clear();
        k.setup(*this);
        name(k.name);
        EXPECT_EQ(refused(0x44FD80, {0x7A0300, 0}), 0x44F990u) << k.what;
        EXPECT_EQ(r.autoscene_text.substr(0, k.text.size()), k.text) << k.what << ": " << r.autoscene_text;
        EXPECT_EQ(count(r.missing, 0x44F990), 1u) << k.what;
        EXPECT_TRUE(r.script_handles.empty()) << k.what;
    }
    // Under the runner the latch names 0x44F990 while the text keeps the reason.
    name("Scene\\none.bin");
    robots_detail::run(*c, -1, stack, [](PcRaceContext& ctx) {
        PcRaceCall k;
        k.address = 0x44FD80;
        k.args[0] = 0x7A0300;
        k.count = 2;
        ctx.service(k);
    }, nullptr);
    EXPECT_EQ(r.autoscene_latch, 0x44F990u);
    EXPECT_EQ(r.fault_text, "AUTOSCENE: service 44F990 not ported");
    EXPECT_EQ(r.autoscene_text.substr(0, 31), "script Scene\\none.bin unreadabl");
}

TEST_F(Hook, PaletteCountIsTheCountRead) {
    // 0x04000001 matrices are 4 GiB and 64 bytes: refused as unmapped, never
    // read as one 64-byte matrix.
    const u32 palette = r.heap.malloc(64);
    robots_detail::map_memory(*c, r, true);
    try {
        call(0x405580, {0x10000, 1, 0, 0, palette, 0x04000001});
        ADD_FAILURE() << "the palette count wrapped";
    } catch (const PcRaceUnmapped& e) {
        EXPECT_EQ(e.address, palette);
        EXPECT_EQ(e.length, std::size_t{0x04000001} * 64);
    }
    // A palette that fits gets to the renderer check.
    EXPECT_EQ(refused(0x405580, {0x10000, 1, 0, 0, palette, 1}), 0x405580u);
}

}  // namespace

namespace {

// Rows over the race area's map, the context's words and other modules.
struct AreaRows : Hook {
    std::vector<std::uint8_t> area = std::vector<std::uint8_t>(0x400);
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(3 * 120 + 800);
    void SetUp() override {
        Hook::SetUp();
        PcRaceMemory& am = native_race_area_memory(*c, nullptr, false);
        am.map(0x7D3100, area.data(), area.size());
        am.map(0x50000000, records.data(), records.size());
        am.put32(0x7D3188, 0x50000000);
        am.put32(0x7D33BC, 0x50000000);
        am.put32(0x7D33C4, 3);
        for (u32 i = 0; i < 3; ++i) {
            am.put32(0x50000000 + 120 * i + 4, 100 + i);
            am.put32(0x50000000 + 120 * i + 8, 7000 + i);
        }
    }
    PcRaceMemory& am() { return native_race_area_memory(*c, nullptr, false); }
};

TEST_F(AreaRows, CourseEndRecordValueAndSpecialArea) {
    // 0x44B7B0: a record with a successor is no end; without one (and a0 0)
    // it is, and the end byte is kept.
    am().put32(0x50000000 + 44, 5);
    EXPECT_EQ(call(0x44B7B0, {0}), 0u);
    am().put32(0x50000000 + 44, 0xFFFFFFFF);
    am().put32(0x50000000 + 48, 3);
    EXPECT_EQ(call(0x44B7B0, {0}), 0u) << "a record with a branch successor is no end";
    EXPECT_EQ(am().u8(0x7D33D0), 0u);
    am().put32(0x50000000 + 48, 0xFFFFFFFF);
    EXPECT_EQ(call(0x44B7B0, {1}), 0u);
    EXPECT_EQ(am().u8(0x7D33D0), 0u);
    EXPECT_EQ(call(0x44B7B0, {0}), 1u);
    EXPECT_EQ(am().u8(0x7D33D0), 1u);
    am().put32(0x50000000 + 44, 5);
    EXPECT_EQ(call(0x44B7B0, {0}), 1u) << "the kept end byte answers first";
    EXPECT_EQ(call(0x44B7B0, {1}), 0u) << "but only for a0 0";
    // 0x44C940: the value of a record id, cached.
    EXPECT_EQ(call(0x44C940, {101}), 7001u);
    am().put32(0x50000000 + 120 + 8, 1);
    EXPECT_EQ(call(0x44C940, {101}), 7001u) << "from the cache";
    EXPECT_EQ(call(0x44C940, {555}), 0u);
    EXPECT_EQ(call(0x44C940, {101}), 1u);
    // 0x44BCE0 / 0x44BD20: the special area of a racing player car.
    c->events.slots[8].argument = 0x7804B0;
    robots_detail::map_memory(*c, r, true);
    am().put32(0x50000000, 20);
    am().put32(0x50000000 + 744, 4);
    EXPECT_EQ(call(0x44BCE0), 0u) << "the car is not racing";
    EXPECT_EQ(call(0x44BD20), 0xFFFFFFFFu);
    m().put32(0x7804B0 + 388, 1);
    m().put32(0x7804B0 + 92, 1);
    EXPECT_EQ(call(0x44BCE0), 1u);
    EXPECT_EQ(call(0x44BD20), 4u);
    m().put32(0x799D18, 0);
    EXPECT_EQ(call(0x44BCE0), 0u) << "no player car";
    EXPECT_EQ(call(0x44BD20), 0xFFFFFFFFu);
    m().put32(0x799D18, 0x7804B0);
    EXPECT_EQ(call(0x44BD20), 4u);
    am().put32(0x50000000 + 744, 0xFFFFFFFF);
    EXPECT_EQ(call(0x44BCE0), 0u);
    am().put32(0x50000000 + 744, 4);
    am().put32(0x50000000, 19);
    EXPECT_EQ(call(0x44BD20), 0xFFFFFFFFu);
    // On the main road, or with no current record: no special area.
    am().put32(0x50000000, 20);
    m().put32(0x7804B0 + 92, 0);
    EXPECT_EQ(call(0x44BCE0), 0u);
    m().put32(0x7804B0 + 92, 1);
    am().put32(0x7D3188, 0);
    EXPECT_EQ(call(0x44BCE0), 0u);
    EXPECT_EQ(call(0x44BD20), 0xFFFFFFFFu);
    am().put32(0x7D3188, 0x50000000);
    EXPECT_EQ(call(0x44BCE0), 1u);
}

TEST_F(Hook, AutosceneWorkRowsTakeOnlyEventSixsRequest) {
    const auto diff = test_support::GuestDiff::writable(m());
    EXPECT_EQ(refused(0x440A60, {292, 9}), 0x440A60u) << "not in event 6";
    c->events.current = 6;
    EXPECT_EQ(refused(0x440A60, {100, 9}), 0x440A60u) << "not the AUTOSCENE size";
    EXPECT_TRUE(diff.wrote({})) << "refused before anything is stored";
    const auto take = test_support::GuestDiff::writable(m());
    EXPECT_EQ(call(0x440A60, {292, 9}), kAutosceneWork);
    // The two words after the work, and the run's snapshot of the current work.
    EXPECT_TRUE(take.wrote(test_support::GuestWrites()
                               .u32(kAutosceneWork + 292, kAutosceneWork)
                               .u32(kAutosceneWork + 296, 9)
                               .u32(0x799CA0, kAutosceneWork)));
    EXPECT_EQ(c->events.slots[6].argument, kAutosceneWork);
    EXPECT_EQ(c->events.slots[6].work_end, kAutosceneWork + 292);
    const auto drop = test_support::GuestDiff::writable(m());
    EXPECT_EQ(call(0x440B20), 0u);
    EXPECT_TRUE(drop.wrote({})) << "the free moves only the context's work end";
    EXPECT_EQ(c->events.slots[6].work_end, 0u);
    c->events.current = 7;
    EXPECT_EQ(refused(0x440B20), 0x440B20u);
}

namespace effect_sink {
std::vector<u32> g_ids;
void take(void*, u32 id) { g_ids.push_back(id); }
}  // namespace effect_sink

TEST_F(Hook, SoundAndEffectRequests) {
    // The race sound ring takes the id while its gate is open.
    c->race.sound.ring_gate = 2;
    std::fill(c->race.sound.ring.begin(), c->race.sound.ring.end(), 0xFF);
    driving::Bytes::store32(c->race.sound.ring_indices.data(), 5);  // drained up to 5, writing at 0
    EXPECT_EQ(call(0x424940, {355}), 0u);
    EXPECT_EQ(driving::Bytes::load32(c->race.sound.ring_indices.data() + 4), 1u);
    EXPECT_EQ(driving::Bytes::load32(c->race.sound.ring.data()), 355u);
    // Without an effect player the request is declined.
    EXPECT_EQ(call(0x4249F0, {12}), 0u);
    EXPECT_EQ(count(r.declined, 0x4249F0), 1u);
    effect_sink::g_ids.clear();
    c->race_area_inputs.effect_request = &effect_sink::take;
    EXPECT_EQ(call(0x4249F0, {13}), 0u);
    EXPECT_EQ(effect_sink::g_ids, (std::vector<u32>{13}));
    EXPECT_EQ(count(r.declined, 0x4249F0), 1u);
    EXPECT_EQ(count(r.answered, 0x4249F0), 2u);
}

TEST_F(Hook, RobotRewritesAnswerThroughTheHook) {
    m().put32(0x79F010, 0x7A01E0);
    robots_detail::map_memory(*c, r, true);
    m().put32(0x79F010, 0x7A01E0);
    EXPECT_EQ(call(0x487810, {0x7A01E0 + 2 * 144}), 0u);
    EXPECT_EQ(m().u32(0x7A01E0 + 2 * 144), 2u);
    EXPECT_EQ(m().u32(0x7A01E0 + 2 * 144 + 4), 0x2800Cu);
    // Set-character reads the bone sets' base from the motion tables: not
    // there before their load; with the tables block mapped but empty, the
    // bone set header at base 0 is not mapped either.
    EXPECT_THROW(call(0x487C30, {0x7A01E0 + 2 * 144, 5}), PcRaceUnmapped);
    r.motion.loaded = true;
    robots_detail::map_memory(*c, r, true);
    EXPECT_THROW(call(0x487C30, {0x7A01E0 + 2 * 144, 5}), PcRaceUnmapped);
    // The motion step of a work without a bone set does nothing; the swing
    // chains after it read the character's data, which is not loaded.
    EXPECT_THROW(call(0x488450, {0x7A01E0 + 2 * 144}), PcRaceUnmapped);
    EXPECT_EQ(count(r.answered, 0x4F2520), 1u);
    // A connect into a group that is not loaded reads its header below
    // every mapping.
    EXPECT_THROW(call(0x487B70, {0x7A01E0 + 2 * 144, 0x30001, 0}), PcRaceUnmapped);
}

TEST_F(Hook, CallLogKeepsEveryCallInOrderWithItsAnswer) {
    std::vector<u32> log;
    r.call_log = &log;
    const u32 w = 0x7A01E0 + 2 * 144, mw = 0x82F5F0 + 2 * 164;
    m().put32(0x79F010, 0x7A01E0);
    call(0x580F33, {5});
    const u32 random = call(0x580F40);
    call(0x487810, {w});
    // Set-character: its own line first, then the call it makes through the
    // hook, then the one that throws; neither thrown call has an answer.
    r.motion.loaded = true;
    robots_detail::map_memory(*c, r, true);
    EXPECT_THROW(call(0x487C30, {w, 5}), PcRaceUnmapped);
    const std::vector<u32> expected = {0x580F33, 0, 1, 5, 0,                //
                                       0x580F40, 0, 0, random,              //
                                       0x487810, 0, 1, w, 0,                //
                                       0x487C30, 0, 2, w, 5, 0xFFFFFFFF,    //
                                       0x440D50, 0, 1, 0, 0,                //
                                       0x4F1CF0, mw, 2, 32, 0, 0xFFFFFFFF};
    EXPECT_EQ(log, expected);
    // Without a log the hook keeps none.
    r.call_log = nullptr;
    call(0x580F40);
    EXPECT_EQ(log.size(), expected.size());
}

TEST_F(Hook, ClothConstraintInItsRegisterForm) {
    // Three guest points in the cloth record: the working position, the
    // neighbour and the position before the step.
    const u32 p = 0x95B270, n = p + 12, o = p + 24;
    const struct {
        CourseProbe p, n, o;
        float rest;
    } cases[] = {{{3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1.0f},     // pulled back to the rest length
                 {{0.5f, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1.0f},  // within it: kept
                 {{1, 2, 3}, {0, 1, 0}, {0, -1, 0}, 0.5f},    // the sag term, then the pull
                 {{4, 4, 0}, {1, 1, 0}, {1, 1, 0}, 2.0f}};
    auto put = [&](u32 at, const CourseProbe& v) {
        m().putf(at, v.x);
        m().putf(at + 4, v.y);
        m().putf(at + 8, v.z);
    };
    for (const auto& k : cases) {
        put(p, k.p);
        put(n, k.n);
        put(o, k.o);
        PcRaceCall call;
        call.address = 0x401720;
        call.eax = p;
        call.ecx = n;
        call.edx = o;
        call.count = 12;
        call.args[0] = std::bit_cast<u32>(k.rest);
        EXPECT_EQ(hook(call), 0u);
        const CourseProbe want = spring_401720(k.p, k.n, k.o, k.rest);
        EXPECT_EQ(m().f32(p), want.x);
        EXPECT_EQ(m().f32(p + 4), want.y);
        EXPECT_EQ(m().f32(p + 8), want.z);
        // The neighbour and the old position are only read.
        EXPECT_EQ(m().f32(n + 4), k.n.y);
        EXPECT_EQ(m().f32(o + 4), k.o.y);
    }
    EXPECT_FLOAT_EQ(m().f32(p), 1.0f + 2.0f * std::sqrt(0.5f)) << "the last case pulled along its diagonal";
    EXPECT_EQ(count(r.answered, 0x401720), 4u);
}

}  // namespace
