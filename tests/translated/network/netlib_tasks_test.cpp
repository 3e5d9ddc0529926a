// The lookup task and its worker through the fixture (counter, thread
// creation and resume answered by a test hook), the lookup task's slots
// that the image places, and a whole lookup through the network runtime,
// whose thread imports run the work nested on the caller.
#include <cstring>

#include "../../lan/lan_rig.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

using test_support::kSyntheticLookupWork;
using test_support::kSyntheticTaskDelete;

constexpr std::uint32_t kThunks = 0xFA20000;
constexpr std::uint32_t kHandle = 0x4400;

struct System {
    std::uint64_t now = 0;
    std::uint32_t counter_reads = 0;
    std::vector<std::vector<std::uint32_t>> creations, resumes;
};
System* g_system = nullptr;

bool task_imports(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (target < kThunks || target >= kThunks + 328 || g_system == nullptr) return false;
    auto arg = [&](std::uint32_t i) { return platform::translated_arg(cpu, i); };
    switch ((target - kThunks) / 4) {
    case 63:
        ++g_system->counter_reads;
        vlrx86::wr32(cpu, arg(0), static_cast<std::uint32_t>(g_system->now));
        vlrx86::wr32(cpu, arg(0) + 4, static_cast<std::uint32_t>(g_system->now >> 32));
        platform::translated_return(cpu, 1, 4);
        return true;
    case 65:
        vlrx86::wr32(cpu, arg(0), 1000000);
        vlrx86::wr32(cpu, arg(0) + 4, 0);
        platform::translated_return(cpu, 1, 4);
        return true;
    case 73:
        g_system->resumes.push_back({arg(0)});
        platform::translated_return(cpu, arg(0) == kHandle ? 1 : 0xFFFFFFFF, 4);
        return true;
    case 74:
        g_system->creations.push_back({arg(0), arg(1), arg(2), arg(3), arg(4), arg(5)});
        platform::translated_return(cpu, kHandle, 24);
        return true;
    default: return false;
    }
}

class TaskTest : public NetworkTest {
protected:
    System sys;
    void SetUp() override {
        NetworkTest::SetUp();
        g_system = &sys;
        f.module.import_hook = &task_imports;
        f.image32(0x5960FC, {kThunks + 4 * 63, kThunks + 4 * 64, kThunks + 4 * 65});
        f.image32(0x596124, {kThunks + 4 * 73, kThunks + 4 * 74});
        f.image32(0x619A34, {bits(0.0f)});
        f.image32(0x5ECE90, {kSyntheticTaskDelete, kSyntheticLookupWork});
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.stand_in(0x534A20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0xFF00FF00);
            return c.ecx;
        });
        // The slots the image places, where this image places them.
        f.image_routine(kSyntheticTaskDelete, vlrx86::tr_network::V_5ece90_0);
        f.image_routine(kSyntheticLookupWork, vlrx86::tr_network::V_5ece90_1);
    }
    void TearDown() override {
        g_system = nullptr;
    }
    std::uint32_t task() {
        const std::uint32_t t = f.bump(56);
        f.run(0x534290, t, {});
        return t;
    }
    void start_count(std::uint32_t t, std::uint64_t v) {
        f.put32(t + 8, static_cast<std::uint32_t>(v));
        f.put32(t + 12, static_cast<std::uint32_t>(v >> 32));
    }
};

TEST_F(TaskTest, ConstructionLeavesAnIdleTaskWithItsWorker) {
    const std::uint32_t t = f.bump(56);
    for (std::uint32_t i = 0; i < 56; i += 4) f.put32(t + i, i == 24 ? 0 : 0xCCCCCCCC);
    // The worker's block to come filled too, so each of its members shows.
    const std::uint32_t worker = f.heap_next;
    fill_block_to_come(worker, 24);
    const auto made = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x534290, t, {});
    EXPECT_EQ(r.eax, t);
    // fs:[0] restored; the task's done byte (its padding kept), timer,
    // time-out, address objects, count and worker; the state word left as
    // the allocation left it; the worker's task, empty buffer, owner,
    // itself, thread and idle byte.
    test_support::GuestWrites w;
    w.u32(t, 0x5ECE90).u8(t + 4, 0);
    for (std::uint32_t i = 8; i < 24; i += 4) w.u32(t + i, 0);
    w.u32(t + 28, worker).u32(t + 32, 0);
    for (std::uint32_t i = 0; i < 4; ++i) w.u32(t + 36 + 4 * i, 0xFF00FF00);
    w.u32(t + 52, 0);
    w.u32(worker, t).u32(worker + 4, 0).u32(worker + 8, t).u32(worker + 12, worker).u32(worker + 16, kHandle);
    w.u8(worker + 20, 0);
    EXPECT_TRUE(made.wrote(w));
    ASSERT_EQ(sys.creations.size(), 1u);
    EXPECT_EQ(sys.creations[0], (std::vector<std::uint32_t>{0, 0, 0x565BF0, worker + 4, 4, 0}));
    // A new task polls as idle without reading the counter or writing; the
    // result's word alone is copied out (the word after it filled, so a
    // wider copy shows).
    const std::uint32_t out = f.bump(8);
    f.put32(out + 4, 0xA5A5A5A5);
    const auto polled = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5341D0, t, {}).eax, 0u);
    EXPECT_EQ(f.run(0x534230, t, {}).eax, 0u);
    EXPECT_TRUE(polled.wrote(test_support::GuestWrites()));
    const auto copied = test_support::GuestDiff::writable(f.memory);
    const auto at = f.run(0x534240, t, {out, 3});
    EXPECT_EQ(at.eax, out);
    EXPECT_EQ(at.removed, 8u);
    EXPECT_TRUE(copied.wrote(test_support::GuestWrites().u32(out, 0xFF00FF00)));
    EXPECT_EQ(sys.counter_reads, 0u);

    // A worker block the allocator cannot give: the word stays as it was.
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    const std::uint32_t lone = f.bump(56);
    f.run(0x534290, lone, {});
    EXPECT_EQ(f.u32(lone + 28), 0u);
}

TEST_F(TaskTest, StartPostAndTimeOutCases) {
    const std::uint32_t t = task(), worker = f.u32(t + 28);
    sys.now = 5000000;
    // The copy's block to come filled, so its zero shows.
    const std::uint32_t abc = text("abc"), copy = f.heap_next;
    fill_block_to_come(copy, 4);
    const auto posted = test_support::GuestDiff::writable(f.memory);
    const auto started = f.run(0x534360, t, {abc, bits(2.0f)});
    EXPECT_EQ(started.eax & 0xFF, 1u);
    EXPECT_EQ(started.removed, 8u);
    // The state, the time-out and the timer's start; the name with its zero
    // posted to the worker, which is busy; the thread resumed with its
    // handle. The task's base byte is 0 already.
    EXPECT_TRUE(posted.wrote(test_support::GuestWrites()
                                 .u32(t + 8, 5000000)
                                 .u32(t + 24, 1)
                                 .f32(t + 32, 2.0f)
                                 .u32(worker + 4, copy)
                                 .u8(worker + 20, 1)
                                 .text(copy, "abc")));
    EXPECT_EQ(sys.resumes, (std::vector<std::vector<std::uint32_t>>{{kHandle}}));

    // Start on a running task: only the new time-out.
    sys.now = 6000000;
    const std::uint32_t other = text("other");
    const auto running = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x534360, t, {other, bits(3.0f)}).eax & 0xFF, 0u);
    EXPECT_TRUE(running.wrote(test_support::GuestWrites().f32(t + 32, 3.0f)));

    // Polls: exactly the time-out keeps it running; past it, one report.
    struct Poll {
        std::uint64_t now;
        std::uint32_t state, logs;
    };
    for (const Poll p : {Poll{8000000, 1, 0}, Poll{8000001, 2, 1}, Poll{9000000, 2, 1}}) {
        sys.now = p.now;
        const std::uint32_t reads = sys.counter_reads;
        EXPECT_EQ(f.run(0x5341D0, t, {}).eax, p.state) << p.now;
        EXPECT_EQ(logs.size(), p.logs) << p.now;
        EXPECT_EQ(sys.counter_reads - reads, p.now == 9000000 ? 0u : 1u) << "a failed task reads no counter";
    }
    EXPECT_EQ(logs[0].site[0], 0x5ECE9Cu);
    EXPECT_EQ(logs[0].site[1], 0x5ECEB8u);
    EXPECT_EQ(logs[0].site[2], 57u);
    EXPECT_EQ(logs[0].site[3], 0x5EA6B8u);
    EXPECT_EQ(logs[0].text, 0x5EBB20u);
    EXPECT_EQ(logs[0].format, 0x5ECF04u);

    // Start while the timed-out work still runs: refused, state 2 again;
    // the time-out and the timer's start taken, nothing posted.
    const std::uint32_t again = text("again");
    const auto busy = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x534360, t, {again, bits(2.0f)}).eax & 0xFF, 0u);
    EXPECT_TRUE(busy.wrote(test_support::GuestWrites().u32(t + 8, 9000000).f32(t + 32, 2.0f)));
    EXPECT_EQ(f.u32(t + 24), 2u);
    EXPECT_EQ(sys.resumes.size(), 1u);

    // Once the work has returned, the next post replaces the copy and gives
    // the old one back to the heap.
    f.put8(worker + 20, 0);
    frees.clear();
    EXPECT_EQ(f.run(0x534360, t, {text("10.1.2.3"), bits(2.0f)}).eax & 0xFF, 1u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{copy});
    EXPECT_EQ(guest_text(f.u32(worker + 4)), "10.1.2.3");

    // A worker without an owner posts nothing; a resume that fails leaves
    // state 2.
    f.put8(worker + 20, 0);
    f.put32(t + 24, 0);
    f.put32(worker + 16, kHandle + 1);
    EXPECT_EQ(f.run(0x534360, t, {text("x"), bits(2.0f)}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(t + 24), 2u);
    f.put8(worker + 20, 0);
    f.put32(worker, 0);
    const std::size_t resumed = sys.resumes.size();
    EXPECT_EQ(f.run(0x565C50, worker, {text("y"), 2}).eax & 0xFF, 0u);
    EXPECT_EQ(sys.resumes.size(), resumed);
}

// Five and a half seconds into a task: past a time-out of 5.0, within one
// of 6.0.
TEST_F(TaskTest, TimeOutsAroundFiveAndAHalfSeconds) {
    const struct {
        float time_out;
        std::uint32_t state;
        std::size_t logs;
    } cases[] = {{5.0f, 2, 1}, {6.0f, 1, 0}};
    for (const auto& c : cases) {
        logs.clear();
        const std::uint32_t t = task();
        sys.now = 1000000;
        ASSERT_EQ(f.run(0x534360, t, {text("10.0.0.1"), bits(c.time_out)}).eax & 0xFF, 1u);
        sys.now = 6500000;
        EXPECT_EQ(f.run(0x5341D0, t, {}).eax, c.state) << c.time_out;
        EXPECT_EQ(logs.size(), c.logs) << c.time_out;
    }
}

// A task whose 24-byte worker block was refused: the start is refused
// (state 2, AL 0) instead of posting through guest 0, and no thread is asked.
TEST_F(TaskTest, AStartWithoutAWorkerIsRefused) {
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[0] == 24 ? 0u : x.bump(c.args[0]);
    });
    const std::uint32_t t = task();
    ASSERT_EQ(f.u32(t + 28), 0u);
    sys.creations.clear();
    sys.now = 1000000;
    const auto r = f.run(0x534360, t, {text("10.0.0.1"), bits(2.0f)});
    EXPECT_EQ(r.eax & 0xFF, 0u);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(f.u32(t + 24), 2u);
    EXPECT_EQ(f.u32(t + 32), bits(2.0f));
    EXPECT_TRUE(sys.resumes.empty());
    EXPECT_EQ(f.run(0x5341D0, t, {}).eax, 2u) << "it polls as failed";
}

struct LookupCase {
    const char* name;
    std::uint32_t state, count, word;
};

TEST_F(TaskTest, LookupWorkReadsOnlyIPv4Literals) {
    const LookupCase cases[] = {
        {"10.0.0.7", 0, 1, 0x0700000A},       {"255.255.255.255", 0, 1, 0xFFFFFFFF}, {"0.0.0.0", 0, 1, 0},
        {"001.2.3.4", 0, 1, 0x04030201},      {"256.1.1.1", 2, 0, 0},                {"1.2.3", 2, 0, 0},
        {"1.2.3.4.5", 2, 0, 0},               {"1..2.3", 2, 0, 0},                   {"1.2.3.4 ", 2, 0, 0},
        {"0001.2.3.4", 2, 0, 0},              {"", 2, 0, 0},                         {"match.server.example", 2, 0, 0},
    };
    for (const LookupCase& c : cases) {
        const std::uint32_t t = task(), name = text(c.name);
        f.put32(t + 24, 1);
        const auto worked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kSyntheticLookupWork, t, {name});
        EXPECT_EQ(r.removed, 4u) << c.name;
        // The state, and for a literal its one address and the count; the
        // other address objects kept.
        test_support::GuestWrites w;
        w.u32(t + 24, c.state);
        if (c.count != 0) w.u32(t + 36, c.word).u32(t + 52, c.count);
        EXPECT_TRUE(worked.wrote(w)) << c.name;
    }
    // 255 characters with their zero are read whole; a 256th character
    // means the name is refused unread past it.
    const std::uint32_t t = task();
    const std::string longest = "1.2.3.4" + std::string(248, ' ');
    f.run(kSyntheticLookupWork, t, {text(longest)});
    EXPECT_EQ(f.u32(t + 24), 2u);
    const std::uint32_t unended = f.bump(256);
    for (std::uint32_t i = 0; i < 256; ++i) f.put8(unended + i, '1');
    f.run(kSyntheticLookupWork, t, {unended});
    EXPECT_EQ(f.u32(t + 24), 2u);
}

TEST_F(TaskTest, DeletingSlotFreesTheCopyTheWorkerAndOnBitZeroTheTask) {
    for (const std::uint32_t flags : {0u, 1u}) {
        const std::uint32_t t = task(), worker = f.u32(t + 28);
        f.run(0x534360, t, {text("1.1.1.1"), bits(2.0f)});
        const std::uint32_t copy = f.u32(worker + 4);
        frees.clear();
        const auto r = f.run(kSyntheticTaskDelete, t, {flags});
        EXPECT_EQ(r.eax, t);
        EXPECT_EQ(r.removed, 4u);
        std::vector<std::uint32_t> wanted{copy, worker};
        if (flags) wanted.push_back(t);
        EXPECT_EQ(frees, wanted);
    }
}

// ---- Through the network runtime ------------------------------------------------

TEST(NetlibTasks, ALiteralNamesLookupEndsInItsStartAndAServerNameFails) {
    platform::lan::State& s = lan_test::started();
    platform::PcRaceMemory& m = s.memory;
    auto bits = [](float v) {
        std::uint32_t b;
        std::memcpy(&b, &v, 4);
        return b;
    };
    auto name = [&](const std::string& t) {
        const std::uint32_t at = s.heap->alloc(static_cast<std::uint32_t>(t.size()) + 1);
        for (std::size_t i = 0; i <= t.size(); ++i) m.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
        return at;
    };
    const std::uint32_t t = s.heap->alloc(56);
    ASSERT_TRUE(lan_test::invoke(0x534290, t).first) << platform::native_network_stats().last_fault;
    const std::uint32_t worker = m.u32(t + 28);
    ASSERT_NE(worker, 0u);
    EXPECT_NE(m.u32(worker + 16), 0u) << "a pseudo-handle";
    const auto started = lan_test::invoke(0x534360, t, {name("10.0.0.9"), bits(2.0f)});
    ASSERT_TRUE(started.first) << platform::native_network_stats().last_fault;
    EXPECT_EQ(started.second & 0xFF, 1u);
    EXPECT_EQ(m.u32(t + 24), 0u) << "the work ran within the start";
    EXPECT_EQ(m.u8(worker + 20), 0) << "and the worker is no longer busy";
    EXPECT_EQ(lan_test::invoke(0x5341D0, t).second, 0u);
    EXPECT_EQ(lan_test::invoke(0x534230, t).second, 1u);
    const std::uint32_t out = s.heap->alloc(4);
    lan_test::invoke(0x534240, t, {out, 0});
    EXPECT_EQ(m.u32(out), 0x0900000Au);
    // The spent pseudo-thread does not run twice: a second start posts, its
    // resume answers -1 and the task fails.
    EXPECT_EQ(lan_test::invoke(0x534360, t, {name("10.0.0.9"), bits(2.0f)}).second & 0xFF, 0u);
    EXPECT_EQ(m.u32(t + 24), 2u);

    // A server name: no resolver is asked, the task fails at once.
    const std::uint32_t u = s.heap->alloc(56);
    lan_test::invoke(0x534290, u);
    EXPECT_EQ(lan_test::invoke(0x534360, u, {name("match.server.example"), bits(2.0f)}).second & 0xFF, 1u);
    EXPECT_EQ(lan_test::invoke(0x5341D0, u).second, 2u);
    EXPECT_EQ(lan_test::invoke(0x534230, u).second, 0u);

    // The deleting slot, entered from the installed image, gives all back.
    const std::size_t blocks = s.heap->allocated().size();
    ASSERT_TRUE(lan_test::invoke(kSyntheticTaskDelete, u, {1}).first) << platform::native_network_stats().last_fault;
    EXPECT_EQ(s.heap->allocated().size(), blocks - 3);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

}  // namespace
}  // namespace velora::test
