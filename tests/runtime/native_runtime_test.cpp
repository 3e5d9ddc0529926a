/*
 * Drives the runtime's start-up, loop set-up, frame and clean-up code, whole or one routine at a
 * time, against a fake host that logs the address and argument words of each call it receives. The
 * tests compare that log with tables in call order, then check the state left in the context and
 * the guest memory the run wrote. Time comes from fake clocks that move only when a test or the
 * runtime's sleep moves them, so tick counts are exact. The display rate and the service hole
 * counts are reached through free functions, outside any one context, so tests in a process share
 * them.
 */
#include "runtime/native_runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/display_rate.h"
#include "runtime/mode_control.h"
#include "race/race_ghosts.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/module_entries_guard.h"
#include "support/context_diff.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::PcRuntimeFrameServices417c7b;
using velora::driving::PcRuntimeFrameState417c7b;
using velora::driving::PcRuntimeTimingServices417890;
using velora::driving::PcRuntimeTimingState417890;
using velora::driving::runtime_frame_ticks_417890;

// Names the host callback that logged a call. The same address in two phases therefore makes two
// different entries.
enum class Phase { startup, setup, frame, cleanup };

// One logged call. The length of words counts in a comparison: start-up entries hold three words
// and clean-up entries two, even when they are zero, while set-up and frame entries hold just the
// words passed. So {0, 0, 0} and {} are not interchangeable in the tables.
struct Call {
    Phase phase;
    std::uint32_t x86;
    std::vector<std::uint32_t> words;
    // Member-wise equality lets whole logs be compared as vectors and single entries be looked up
    // with std::find and std::count.
    bool operator==(const Call&) const = default;
};

// Lets a failed comparison print readable entries. std::hex stays set on the stream after the
// first entry, which does not change how a phase looks, since its values run from 0 to 3.
std::ostream& operator<<(std::ostream& os, const Call& c) {
    os << static_cast<int>(c.phase) << ":" << std::hex << c.x86 << "(";
    for (auto w : c.words) os << w << ",";
    return os << ")";
}

// A host that logs every call of the game routines by phase and answers as
// the real host does: 0x40E470 with 1, the window and handle routines with
// a shared counter, 0x455C20 with the fixed-step answer.
struct FakeHost {
    std::vector<Call> calls;
    // Shared by start-up and set-up and handed out with a post-increment. In a full run 0x4177E6
    // gets 0 and the three set-up routines get 1, 2 and 3, which are the values the clean-up table
    // expects back.
    std::uint32_t handles = 0;
    // 0 makes the native platform init refuse, which skips the bootstrap and the loop.
    std::uint32_t answer_40e470 = 1;
    // 2 gives one tick per frame whatever the clock says; 1 leaves the count to the clock, apart
    // from the modes listed in the tick count table.
    std::uint32_t answer_455c20 = 2;
    // Returned for 0x417D68. Zero is the plain case; 0x88760868 makes the frame step follow up
    // with 0x4021B0.
    std::uint32_t answer_present = 0;
    std::vector<std::uint32_t> mode_reports;
    std::vector<std::uint32_t> event_reports;
    int frames_left = 0;  // for the continue callback

    // Serves both the start-up and the platform init services, so their calls land in one list in
    // the order they were made.
    static std::uint32_t startup(void* u, std::uint32_t x86, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        auto* h = static_cast<FakeHost*>(u);
        h->calls.push_back({Phase::startup, x86, {a, b, c}});
        if (x86 == 0x40E470) return h->answer_40e470;
        if (x86 == 0x4177E6) return h->handles++;
        return 0;
    }
    static std::uint32_t setup(void* u, std::uint32_t x86, const std::uint32_t* w, std::size_t n) {
        auto* h = static_cast<FakeHost*>(u);
        // The pointer pair picks the vector's range constructor, so the words are copied and the
        // log does not depend on the caller's buffer. A null pointer with a length of 0 gives an
        // empty list.
        h->calls.push_back({Phase::setup, x86, {w, w + n}});
        if (x86 == 0x417A6F || x86 == 0x417A93 || x86 == 0x417AEB) return h->handles++;
        return 0;
    }
    static std::uint32_t frame(void* u, std::uint32_t x86, const std::uint32_t* w, std::size_t n) {
        auto* h = static_cast<FakeHost*>(u);
        h->calls.push_back({Phase::frame, x86, {w, w + n}});
        if (x86 == 0x455C20) return h->answer_455c20;
        if (x86 == 0x417D68) return h->answer_present;
        return 0;
    }
    static void cleanup(void* u, std::uint32_t x86, std::uint32_t a, std::uint32_t b) {
        static_cast<FakeHost*>(u)->calls.push_back({Phase::cleanup, x86, {a, b}});
    }
    // Counts down before it tests, and is asked after a frame has run. With frames_left at 2 the
    // answers are 1 and then 0, so two frames run; a start value of 0 or 1 stops the loop after
    // the first.
    static int keep_going(void* u, std::uint32_t) { return --static_cast<FakeHost*>(u)->frames_left > 0 ? 1 : 0; }
    // Keeps the routine address and drops the phase, so a test that wants to tell phases apart
    // must give each its own address.
    static void mode_invoke(void* u, std::uint32_t routine, std::uint32_t, NativeModePhase) {
        static_cast<FakeHost*>(u)->mode_reports.push_back(routine);
    }
    static void event_invoke(void* u, std::uint32_t routine, std::uint32_t, std::uint32_t) {
        static_cast<FakeHost*>(u)->event_reports.push_back(routine);
    }

    // Keeps the order within the phase but loses how phases interleave. A check across phases has
    // to look at calls itself.
    std::vector<Call> of(Phase p) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.phase == p) out.push_back(c);
        return out;
    }

    // Wires every callback to this object by raw pointer, so the host must outlive the services
    // and any copy of them. All native switches are on, and with neither a platform nor a continue
    // callback set, the loop runs a single frame. Tests change single fields of the result to get
    // their own case.
    NativeRuntimeServices services() {
        NativeRuntimeServices s;
        s.startup = {this, startup, nullptr, nullptr};
        s.platform_init = {this, startup};
        s.loop.setup = {this, setup};
        s.loop.frame = {this, frame, nullptr, nullptr, nullptr, nullptr};
        s.loop.cleanup = {this, cleanup};
        s.loop.loop_user = this;
        s.loop.events = {this, event_invoke, 0};
        s.loop.modes = {this, mode_invoke, nullptr, nullptr};
        s.loop.native_event_control = 1;
        s.loop.native_mode_control = 1;
        s.native_platform_init = 1;
        s.native_main_loop = 1;
        return s;
    }

    // Loop services with only this host's frame call (and the platform, if any).
    NativeRuntimeLoopServices frame_only(NativeRuntimePlatform* platform = nullptr) {
        // The native mode and event switches are left as the type sets them; a test that needs
        // them turns them on itself.
        NativeRuntimeLoopServices loop;
        loop.frame = {this, frame};
        loop.platform = platform;
        return loop;
    }
};

// What the host writes before it starts the runtime.
// Of the context's guest blocks, a run of the loop writes the count of
// frames presented alone (the game reads it at its own address); a run
// that never enters the loop writes none.
constexpr std::uint32_t kFramesPresented = 0x95AF0C;

// Gives each field a value of its own, so an argument in the log shows where it came from: 0x2001
// reaches 0x40E470, 0x2002 reaches 0x4493D0, and 0x3001 reaches 0x417ACA in the loop set-up and
// 0x4179E9 in the clean-up.
std::unique_ptr<NativeRuntimeContext> bound_context() {
    auto c = std::make_unique<NativeRuntimeContext>();
    c->first_handle = 0x1001;
    c->second_handle = 0x1002;
    c->platform_init.instance = 0x2001;
    c->platform_init.second = 0x2002;
    c->loop_setup.handle_a = 0x3001;
    c->loop_setup.mode = 16;
    return c;
}

using W = std::vector<std::uint32_t>;

// The order is part of the check, including the repeated 0x49A650. The platform init has 16
// entries and the bootstrap 15, so the loop begins after entry 31. The routine 0x417740 is not
// listed because its native version makes these calls in its place.
const std::vector<Call> kStartupCalls = {
    // platform init
    {Phase::startup, 0x49A650, {0, 0, 0}}, {Phase::startup, 0x40E470, {0x2001, 0, 0}},
    {Phase::startup, 0x409BB0, {0, 0, 0}}, {Phase::startup, 0x417779, {0x1001, 9, 0x89F680}},
    {Phase::startup, 0x4231E0, {2, 1, 32}}, {Phase::startup, 0x42ED00, {0, 0, 0}},
    {Phase::startup, 0x403DE0, {0, 0, 0}}, {Phase::startup, 0x4535F0, {0, 0, 0}},
    {Phase::startup, 0x49A650, {0, 0, 0}}, {Phase::startup, 0x453440, {0, 0, 0}},
    {Phase::startup, 0x45ACB0, {0, 0, 0}}, {Phase::startup, 0x4493D0, {0x2002, 0, 0}},
    {Phase::startup, 0x465DF0, {0, 0, 0}}, {Phase::startup, 0x427DB0, {0, 0, 0}},
    {Phase::startup, 0x4177E6, {0x424090, 0, 0}}, {Phase::startup, 0x4177F3, {0, 0, 0}},
    // bootstrap
    {Phase::startup, 0x4487D0, {0, 0, 0}}, {Phase::startup, 0x429B60, {0, 0, 0}},
    {Phase::startup, 0x413B30, {0, 0, 0}}, {Phase::startup, 0x43F880, {0, 0, 0}},
    {Phase::startup, 0x448CE0, {0, 0, 0}}, {Phase::startup, 0x44F7D0, {0, 0, 0}},
    {Phase::startup, 0x49A650, {0, 0, 0}}, {Phase::startup, 0x41784F, {0x1001, 0x623830, 0x95AF9C}},
    {Phase::startup, 0x414CE0, {0, 0, 0}}, {Phase::startup, 0x41786C, {0x1001, 0x623E38, 0x955A40}},
    {Phase::startup, 0x49A650, {0, 0, 0}}, {Phase::startup, 0x45AE10, {0, 0, 0}},
    {Phase::startup, 0x44A630, {0, 0, 0}}, {Phase::startup, 0x416A40, {0, 0, 0}},
    {Phase::startup, 0x448730, {0, 0, 0}},
    // the main loop (0x417B20) runs natively; then the shut-down calls
    {Phase::startup, 0x417E30, {0, 0, 0}}, {Phase::startup, 0x49A650, {0, 0, 0}},
    {Phase::startup, 0x40E3B0, {0, 0, 0}}, {Phase::startup, 0x403FB0, {0, 0, 0}},
    {Phase::startup, 0x417713, {0x1001, 0, 0}}, {Phase::startup, 0x41772C, {0x1002, 0, 0}},
};

// The three calls that return handles are 0x417A6F, 0x417A93 and 0x417AEB, in that order. Changing
// their order would change which handle each clean-up call receives.
const std::vector<Call> kSetupCalls = {
    {Phase::setup, 0x4041E0, {}},
    {Phase::setup, 0x417A36, {0x1001, 0, 0x625668, 1}},
    {Phase::setup, 0x417A4D, {0x1001, 1, 0x625658, 1}},
    {Phase::setup, 0x417A6F, {0x1001, 0x80, 1, 1, 0x15, 0, 0x8A89F4, 0}},
    {Phase::setup, 0x417A93, {0x1001, 0x80, 0x80, 0x4B, 0, 0, 0, 0x8A8A00, 0}},
    {Phase::setup, 0x414C00, {}},
    {Phase::setup, 0x4227C0, {}},
    {Phase::setup, 0x417ACA, {0x3001, 0x34}},
    {Phase::setup, 0x417AEB, {0x1001, 9, 0x89F680}},
    {Phase::setup, 0x42FD90, {}},
};

// Builds the expected log of one frame without a lost device. Three calls open it, seven repeat
// for each tick and seven close it, so 0 ticks give 10 entries, 1 gives 17 and 3 give 31. The tick
// count itself is the argument of 0x43FA10.
std::vector<Call> frame_calls(std::uint32_t ticks, std::uint32_t device) {
    std::vector<Call> v = {{Phase::frame, 0x449430, {}}, {Phase::frame, 0x455C20, {}}, {Phase::frame, 0x43FA10, {ticks}}};
    for (std::uint32_t t = 0; t < ticks; ++t)
        for (std::uint32_t x86 : {0x453BB0u, 0x42F330u, 0x455130u, 0x43FA20u, 0x43FAB0u, 0x480F80u, 0x4666A0u})
            v.push_back({Phase::frame, x86, {}});
    const std::vector<Call> tail = {
        {Phase::frame, 0x454670, {}},          {Phase::frame, 0x417D2B, {device, 164}},
        {Phase::frame, 0x449050, {}},          {Phase::frame, 0x55A930, {0x7F9460}},
        {Phase::frame, 0x417D56, {device, 168}}, {Phase::frame, 0x417D68, {device, 0, 0, 0, 0, 68}},
        {Phase::frame, 0x44FBA0, {0}}};
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
}

// The full run with the native switches on. Each phase is compared on its own, then the point
// where the loop starts, then the state left in the context.
TEST(NativeRuntime, StartupLoopSetupTickAndCleanupSequences) {
    auto c = bound_context();
    FakeHost host;
    const NativeRuntimeServices services = host.services();
    {
        // Has to exist before the run, since it reports what was written to the context's guest
        // blocks from here on.
        const velora::test_support::ContextDiff frames(*c);
        EXPECT_EQ(run_native_runtime(*c, services), 0);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites().u32(kFramesPresented, 1)));
    }
    EXPECT_EQ(host.of(Phase::startup), kStartupCalls);
    EXPECT_EQ(host.of(Phase::setup), kSetupCalls);
    // Without platform and continue callback exactly one frame runs.
    EXPECT_EQ(host.of(Phase::frame), frame_calls(1, 0x1001));
    // Only filled handle slots get a call, so three of the nine calls seen with eight filled slots
    // are missing for the empty slots 2 to 4, and one for slot 6. The handles 1, 2 and 3 come from
    // the set-up calls and 0x3001 from the context. 0x414C80 takes no handle and runs regardless.
    const std::vector<Call> cleanup = {{Phase::cleanup, 0x41797F, {1, 8}},
                                       {Phase::cleanup, 0x417994, {2, 8}},
                                       {Phase::cleanup, 0x414C80, {0, 0}},
                                       {Phase::cleanup, 0x4179E9, {0x3001, 48}},
                                       {Phase::cleanup, 0x417A07, {3, 8}}};
    EXPECT_EQ(host.of(Phase::cleanup), cleanup);
    // Phases in order: start-up until the loop, the loop, then shut-down.
    const auto loop_start = std::find_if(host.calls.begin(), host.calls.end(), [](auto& c) { return c.phase != Phase::startup; });
    // 16 platform init calls and 15 bootstrap calls come first. A loop call made too early would
    // lower this index even though each phase list still matched.
    EXPECT_EQ(loop_start - host.calls.begin(), 31);
    EXPECT_EQ(c->frame_number, 1u);
    EXPECT_EQ(c->frame.presented, 1u);
    // The shut-down passes both handles to the host, as 0x1001 and 0x1002 in the last two start-up
    // entries, and leaves zero in the fields.
    EXPECT_EQ(c->first_handle, 0u);
    EXPECT_EQ(c->second_handle, 0u);
    // This 0 is the first value of the host's handle counter, the answer to 0x4177E6, and does not
    // mean that the call failed.
    EXPECT_EQ(c->platform_init.handle_result, 0u);
    EXPECT_EQ(c->loop_setup.ready, 1);
    // Slot 5 keeps its value after its clean-up call, unlike slots 0, 1 and 7, which are zeroed.
    EXPECT_EQ(c->loop_cleanup.handles, (std::array<std::uint32_t, 8>{0, 0, 0, 0, 0, 0x3001, 0, 0}));
}

// After the refusal five shut-down calls remain. 0x417E30, which opens the shut-down of a full
// run, is absent as well, so it belongs to the path taken after a successful init.
TEST(NativeRuntime, ARefusedPlatformInitSkipsBootstrapAndLoopButNotShutdown) {
    auto c = bound_context();
    FakeHost host;
    host.answer_40e470 = 0;
    {
        const velora::test_support::ContextDiff frames(*c);
        run_native_runtime(*c, host.services());
        // An empty GuestWrites expects no guest write at all: the count of presented frames is
        // untouched because no frame ran.
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites()));
    }
    std::vector<std::uint32_t> addresses;
    for (const Call& call : host.calls) addresses.push_back(call.x86);
    EXPECT_EQ(addresses, (std::vector<std::uint32_t>{0x49A650, 0x40E470, 0x49A650, 0x40E3B0, 0x403FB0, 0x417713,
                                                      0x41772C}));
}

TEST(NativeRuntime, HostDrivenPlatformInitAndMainLoop) {
    // With the native switches off the host's start-up call answers the
    // platform init and the main loop itself.
    auto c = bound_context();
    FakeHost host;
    host.answer_40e470 = 0;
    NativeRuntimeServices s = host.services();
    // Now the whole init is the single call 0x417740. The fake host answers it with 0, which
    // counts as a refusal, so the run goes straight to the five shut-down calls.
    s.native_platform_init = 0;
    s.native_main_loop = 0;
    {
        const velora::test_support::ContextDiff frames(*c);
        run_native_runtime(*c, s);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites()));
    }
    std::vector<std::uint32_t> addresses;
    for (const Call& call : host.calls) addresses.push_back(call.x86);
    EXPECT_EQ(addresses, (std::vector<std::uint32_t>{0x417740, 0x49A650, 0x40E3B0, 0x403FB0, 0x417713, 0x41772C}));
}

// With no callbacks the init cannot succeed, so the run goes on to the shut-down calls. Each of
// those meets the empty start-up callback, is recorded as a hole and lets the run finish with 0.
TEST(NativeRuntime, MissingHostCallsAreHolesNotFailures) {
    auto c = bound_context();
    NativeRuntimeServices none;
    none.native_platform_init = 1;
    none.native_main_loop = 1;
    // Capture has to start before the run and be ended by GetCapturedStderr, as gtest allows one
    // stderr capture at a time.
    testing::internal::CaptureStderr();
    {
        const velora::test_support::ContextDiff frames(*c);
        EXPECT_EQ(run_native_runtime(*c, none), 0);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites()));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[service] hole: runtime_platform_init_417740 has no services.call (the original runs code "
                       "here: provide the service or route it to the translation)\n"),
              std::string::npos);
    // The comparison of find with rfind below would also hold if the text were missing, since both
    // would give npos. This check is what turns it into exactly one match.
    EXPECT_NE(err.find("[service] hole: native_startup_bridge_call has no out.call"), std::string::npos);
    // Each pair is printed once however often it is met.
    EXPECT_EQ(err.find("native_startup_bridge_call has no out.call"),
              err.rfind("native_startup_bridge_call has no out.call"));
    // The count is looked up by name alone and not by context, so only a lower bound is checked.
    EXPECT_GE(velora::driving::service_hole_count("native_startup_bridge_call", "out.call"), 4u);
}

// Tick counts of the frame timing routine at a nanosecond clock.
TEST(FrameTicks, CountsAndRemainders) {
    // Times are in clock units. The rows fit ticks = (current - previous + remainder) * rate /
    // frequency, rounded down, and a new remainder of that time less ticks * frequency / rate,
    // also rounded down. With 16666667 units at 60 per second the product is 1000000020, so there
    // is 1 tick, and 16666667 - 16666666 leaves 1. One unit less gives 999999960 and no tick, so
    // the time is carried over whole.
    struct Row {
        std::int64_t frequency, previous, current, remainder;
        std::uint32_t rate, clock_ticks;
        std::uint32_t ticks;
        std::int64_t new_remainder;
    };
    const Row rows[] = {
        {1000000000, 0, 50000000, 0, 60, 1, 3, 0},
        {1000000000, 0, 16666667, 0, 60, 1, 1, 1},
        {1000000000, 100, 100 + 16666665, 1, 60, 1, 0, 16666666},
        {1000000000, 5, 5, 16666666, 60, 1, 0, 16666666},
        {1000000000, 0, 16666666, 1, 60, 1, 1, 1},
        {1000000000, 0, 50000000, 0, 60, 0, 1, 0},   // the clock does not decide: 1, remainder dropped
        {60, 0, 7, 0, 60, 1, 7, 0},
        {1000, 0, 25, 0, 120, 1, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.current);
        PcRuntimeTimingState417890 s;
        s.frequency = row.frequency;
        s.previous = row.previous;
        s.current = row.current;
        s.remainder = row.remainder;
        s.clock_ticks = row.clock_ticks;
        // No query callback, so the routine works from the frequency and current time the row put
        // into the state.
        PcRuntimeTimingServices417890 none{};
        EXPECT_EQ(runtime_frame_ticks_417890(s, row.rate, none), row.ticks);
        EXPECT_EQ(s.remainder, row.new_remainder);
        // Holds for rows with no tick too: time not yet turned into a tick survives only in
        // remainder. Leaving previous behind as well would count it twice.
        EXPECT_EQ(s.previous, row.current);
        EXPECT_EQ(s.scale, 1.0f);
    }
}

// Stands in for the clock behind two slots: 0x596104 reads the frequency from values[0] and
// 0x5960FC the counter from values[1]. The user pointer must therefore point to at least two
// 64-bit values.
std::uint64_t query_clock(void* user, std::uint32_t slot) {
    auto* values = static_cast<std::uint64_t*>(user);
    return slot == 0x596104 ? values[0] : slot == 0x5960FC ? values[1] : 0;
}

// With a callback the state is filled from the clock: 33333334 units at 60 per second give
// 2000000040 / 1000000000, so 2 ticks, and the counter becomes previous. The loop then sets the
// frequency and the rate to zero in turn, and either one must throw rather than divide.
TEST(FrameTicks, ClockQueryAndZeroDivisor) {
    std::uint64_t clock[2] = {1000000000, 33333334};
    PcRuntimeTimingServices417890 q{clock, query_clock};
    PcRuntimeTimingState417890 s;
    s.clock_ticks = 1;
    EXPECT_EQ(runtime_frame_ticks_417890(s, 60, q), 2u);
    EXPECT_EQ(s.frequency, 1000000000);
    EXPECT_EQ(s.previous, 33333334);
    for (auto [frequency, rate] : {std::pair<std::uint64_t, std::uint32_t>{0, 60}, {1000, 0}}) {
        clock[0] = frequency;
        try {
            runtime_frame_ticks_417890(s, rate, q);
            // Reached only when the call above returns, which is the failure this case looks for.
            ADD_FAILURE() << "no throw";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "runtime_frame_ticks_417890 zero divisor");
        }
    }
}

// The frame step's choice of tick count.
TEST(FrameStep, TickCountTable) {
    // The clock runs at 60 units per second and the rate is 60, so one unit is one tick and
    // clock_ticks can be compared directly with ticks.
    struct Row {
        const char* name;
        std::uint32_t answer_455c20;
        std::uint64_t clock_ticks;  // elapsed clock ticks at 60 per second
        bool hooks;
        std::uint32_t mode;
        std::uint32_t ticks;
    };
    const Row rows[] = {
        {"fixed step ignores the clock", 2, 3, false, 16, 1},
        {"fixed step with hooks", 2, 0, true, 16, 1},
        {"clock decides", 1, 3, false, 16, 3},
        {"zero clock without hooks becomes 1", 1, 0, false, 16, 1},
        {"zero clock with hooks stays 0", 1, 0, true, 16, 0},
        {"mode 24 always 1 without hooks", 1, 3, false, 24, 1},
        {"mode 32 always 1 without hooks", 1, 0, false, 32, 1},
        {"mode 36 always 1 without hooks", 1, 2, false, 36, 1},
        {"mode 32 with hooks follows the clock", 1, 2, true, 32, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeHost host;
        host.answer_455c20 = row.answer_455c20;
        std::uint64_t clock[2] = {60, row.clock_ticks};
        PcRuntimeTimingServices417890 q{clock, query_clock};
        PcRuntimeTimingState417890 timing;
        // This field is a switch, unlike the row's clock_ticks, which is an amount. At 0 the tick
        // routine returns 1 without counting, so the rows decided by the clock need it set.
        timing.clock_ticks = 1;
        int before = 0, after = 0;
        // The hooks are plain function pointers without a user argument, so their lambdas cannot
        // capture the counters. These statics carry the addresses instead and must be set again
        // for each row, as the counters are locals of the loop body.
        static int* before_count;
        static int* after_count;
        before_count = &before;
        after_count = &after;
        velora::driving::PcRuntimeDisplayHooks hooks{1, [] { ++*before_count; },
                                                     [](const PcRuntimeTimingState417890*, std::uint32_t) { ++*after_count; }};
        PcRuntimeFrameServices417c7b s{&host, FakeHost::frame, nullptr, &timing, &q, row.hooks ? &hooks : nullptr};
        PcRuntimeFrameState417c7b state;
        state.mode = row.mode;
        state.device = 7;
        const std::uint64_t r = velora::driving::runtime_frame_step_417c7b(state, s);
        // The result packs two things: the tick count in the low 32 bits and the kShortFrame flag
        // above them. The cast drops the flag before the comparison.
        EXPECT_EQ(static_cast<std::uint32_t>(r), row.ticks);
        EXPECT_NE(r & velora::driving::kShortFrame, 0u);  // no elapsed service
        EXPECT_EQ(state.ticks, row.ticks);
        // The running tick index is back at 0 after the step, even when several ticks ran.
        EXPECT_EQ(state.tick, 0u);
        EXPECT_EQ(host.calls, frame_calls(row.ticks, 7));
        // The first hook runs once per tick and the second once per frame. With hooks and a clock
        // at zero, the first is not called and the second still runs once.
        EXPECT_EQ(before, row.hooks ? static_cast<int>(row.ticks) : 0);
        EXPECT_EQ(after, row.hooks ? 1 : 0);
    }
}

// Two steps on one state. The first takes 20 ms and its present call answers with a lost device;
// the second takes 0.01 ms with a plain answer. This shows what is renewed each frame and what
// adds up.
TEST(FrameStep, ElapsedTimeSlowFramesAndDeviceLost) {
    FakeHost host;
    host.answer_present = 0x88760868;
    float ms = 20.0f;
    PcRuntimeFrameServices417c7b s{};
    // The elapsed service takes the same user data as the call: wrap both.
    struct Both {
        FakeHost* host;
        float* ms;
    } both{&host, &ms};
    s.user = &both;
    // FakeHost::frame casts its user pointer to a FakeHost, so the pair has to be unpacked first.
    // Passing it on as it is would make the cast point at the wrong object.
    s.call = [](void* u, std::uint32_t x86, const std::uint32_t* w, std::size_t n) {
        return FakeHost::frame(static_cast<Both*>(u)->host, x86, w, n);
    };
    s.elapsed = [](void* u, std::uint32_t) { return *static_cast<Both*>(u)->ms; };
    PcRuntimeFrameState417c7b state;
    std::uint64_t r = velora::driving::runtime_frame_step_417c7b(state, s);
    EXPECT_EQ(r, 1u);  // 20 ms is not below 0.016666668
    EXPECT_EQ(state.frame_ms, 20.0f);
    EXPECT_EQ(state.slow, 1u);
    EXPECT_EQ(state.slow_frames, 1u);
    const auto reset = std::find(host.calls.begin(), host.calls.end(), Call{Phase::frame, 0x4021B0, {0x624D08}});
    // A fatal check, because the next line reads the entry before reset.
    ASSERT_NE(reset, host.calls.end());
    // The follow-up must come directly after the present call whose answer caused it.
    EXPECT_EQ((reset - 1)->x86, 0x417D68u);
    ms = 0.01f;
    host.answer_present = 0;
    // Empties the log so that the last count covers the second step alone.
    host.calls.clear();
    r = velora::driving::runtime_frame_step_417c7b(state, s);
    // 0.01 ms lies below the limit of 0.016666668 ms, so the flag joins the tick count of 1.
    EXPECT_EQ(r, 1u | velora::driving::kShortFrame);
    EXPECT_EQ(state.slow, 0u);
    // slow describes the latest frame and drops to 0, while slow_frames is a running total and
    // stays at 1.
    EXPECT_EQ(state.slow_frames, 1u);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), Call{Phase::frame, 0x4021B0, {0x624D08}}), 0);
}

// Options 1 and 2 each bring the two extra calls 0x46BB90 and 0x477ED0 in mode 16, while 4 and 0
// do not. Modes 10 and 32 hold them back even when those options are set. The last row checks the
// second handle by itself.
TEST(LoopSetup, OptionalCallsAndSecondHandle) {
    struct Row {
        std::uint8_t options;
        std::uint32_t mode;
        std::uint32_t handle_b;
        bool renderer_calls;
    };
    const Row rows[] = {{1, 16, 0, true}, {2, 16, 0, true}, {3, 10, 0, false}, {1, 32, 0, false},
                        {4, 16, 0, false}, {0, 16, 0x3002, false}};
    for (const Row& row : rows) {
        FakeHost host;
        velora::driving::PcRuntimeLoopSetupState417a20 state;
        state.instance = 0x1001;
        state.options = row.options;
        state.mode = row.mode;
        state.handle_b = row.handle_b;
        velora::driving::runtime_loop_setup_417a20(state, {&host, FakeHost::setup});
        const bool has = std::count_if(host.calls.begin(), host.calls.end(), [](auto& c) { return c.x86 == 0x46BB90; }) == 1 &&
                         std::count_if(host.calls.begin(), host.calls.end(), [](auto& c) { return c.x86 == 0x477ED0; }) == 1;
        EXPECT_EQ(has, row.renderer_calls) << int(row.options) << " " << row.mode;
        // A second handle of 0 means there is none, and its call is left out. A nonzero one is
        // passed on together with 0x24.
        const bool b = std::count(host.calls.begin(), host.calls.end(), Call{Phase::setup, 0x417AD9, {0x3002, 0x24}}) == 1;
        EXPECT_EQ(b, row.handle_b != 0);
        EXPECT_EQ(state.ready, 1);
        // 0x42FD90 closes the set-up with or without the optional calls, so new optional calls
        // belong before it.
        EXPECT_EQ(host.calls.back().x86, 0x42FD90u);
    }
}

// All eight slots are filled with different values, so a swapped or skipped slot shows at once.
// 0x414C80 comes between slots 1 and 2 without a handle.
TEST(LoopCleanup, EveryHandleInOrder) {
    FakeHost host;
    velora::driving::PcRuntimeLoopCleanupState417970 state;
    state.handles = {11, 12, 13, 14, 15, 16, 17, 18};
    velora::driving::runtime_loop_cleanup_417970(state, {&host, FakeHost::cleanup});
    const std::vector<Call> expected = {
        {Phase::cleanup, 0x41797F, {11, 8}}, {Phase::cleanup, 0x417994, {12, 8}}, {Phase::cleanup, 0x414C80, {0, 0}},
        {Phase::cleanup, 0x4179AE, {13, 8}}, {Phase::cleanup, 0x4179C3, {14, 8}}, {Phase::cleanup, 0x4179D8, {15, 8}},
        {Phase::cleanup, 0x4179E9, {16, 48}}, {Phase::cleanup, 0x4179F8, {17, 40}}, {Phase::cleanup, 0x417A07, {18, 8}}};
    EXPECT_EQ(host.calls, expected);
    // Slots 5 and 6, whose calls carry 48 and 40 instead of 8, keep their values; the other six
    // are zeroed.
    EXPECT_EQ(state.handles, (std::array<std::uint32_t, 8>{0, 0, 0, 0, 0, 16, 17, 0}));
}

TEST(FrameLoop, ModeAndEventControlAnsweredNatively) {
    auto c = bound_context();
    // Each entry has its own address so the reports tell them apart. The first frame of the new
    // mode reports 0x600010 and then 0x600014, the second only 0x600014. 0x600018 stays
    // unreported, as the mode is not left during the run.
    c->mode_table[6] = {0, 0x600010, 0x600014, 0x600018};
    native_runtime_request_mode(*c, 6);
    // The 5 in this descriptor leads to routine_descriptors[5] below. Its first routine is
    // reported once and its second in both frames.
    c->event_descriptors[3] = {1, 0x99, 0, 1, 5, 0};
    c->routine_descriptors[5] = {0x610001, 0x610002, 0, 0, 0};
    FakeHost host;
    host.frames_left = 2;
    NativeRuntimeServices s = host.services();
    s.loop.continue_loop = FakeHost::keep_going;
    {
        const velora::test_support::ContextDiff frames(*c);
        run_native_runtime(*c, s);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites().u32(kFramesPresented, 2)));
    }
    EXPECT_EQ(c->frame_number, 2u);
    EXPECT_EQ(host.mode_reports, (std::vector<std::uint32_t>{0x600010, 0x600014, 0x600014}));
    EXPECT_EQ(host.event_reports, (std::vector<std::uint32_t>{0x610001, 0x610002, 0x610002}));
    // The calls still reach the host after the native answer.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), Call{Phase::frame, 0x43FA20, {}}), 2);

    // With the switches off, the host alone sees them.
    auto d = bound_context();
    native_runtime_request_mode(*d, 6);
    // Gives the second context the same mode table, so the missing mode reports come from the
    // switch and not from an empty table.
    d->mode_table = c->mode_table;
    FakeHost other;
    NativeRuntimeServices t = other.services();
    t.loop.native_mode_control = 0;
    t.loop.native_event_control = 0;
    {
        const velora::test_support::ContextDiff frames(*d);
        run_native_runtime(*d, t);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites().u32(kFramesPresented, 1)));
    }
    EXPECT_TRUE(other.mode_reports.empty());
    // The request was made but not taken up: without native mode control nothing moves it into
    // current.
    EXPECT_EQ(d->mode.current, 0u);
}

// Checks on entry that the state was reset before sampling, with pov at 0xFFFFFFFF and steering at
// 0, then leaves values that the test looks for in the context.
struct Sampler {
    int calls = 0;
    static void sample(void* u, NativeInputState& s) {
        auto* self = static_cast<Sampler*>(u);
        ++self->calls;
        EXPECT_EQ(s.pad.pov, 0xFFFFFFFFu);
        EXPECT_EQ(s.steering, 0);
        s.steering = -5;
        s.accelerator = 200;
    }
};

// One frame with one tick gives one sample. The second half puts stale values into the context and
// expects the reset to clear them although no sampler fills the state afterwards.
TEST(FrameLoop, InputStepSamplesIntoTheContext) {
    auto c = bound_context();
    FakeHost host;
    Sampler sampler;
    NativeInputServices input{&sampler, Sampler::sample, 0};
    NativeRuntimeServices s = host.services();
    s.loop.input = &input;
    {
        const velora::test_support::ContextDiff frames(*c);
        run_native_runtime(*c, s);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites().u32(kFramesPresented, 1)));
    }
    EXPECT_EQ(sampler.calls, 1);
    EXPECT_EQ(input.samples, 1u);
    EXPECT_EQ(c->input.steering, -5);
    EXPECT_EQ(c->input.accelerator, 200);
    EXPECT_EQ(c->input.device_updated, 0);

    // Without a sampler the state is reset each tick.
    auto d = bound_context();
    d->input.steering = 9;
    // Differs from the reset value 0xFFFFFFFF, so the check at the end can tell a reset from an
    // untouched field.
    d->input.pad.pov = 0;
    NativeInputServices no_sampler{};
    FakeHost other;
    NativeRuntimeServices t = other.services();
    t.loop.input = &no_sampler;
    {
        const velora::test_support::ContextDiff frames(*d);
        run_native_runtime(*d, t);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites().u32(kFramesPresented, 1)));
    }
    EXPECT_EQ(d->input.steering, 0);
    EXPECT_EQ(d->input.pad.pov, 0xFFFFFFFFu);
    // The reset alone does not count as a sample.
    EXPECT_EQ(no_sampler.samples, 0u);
}

// A nanosecond clock that stands still unless sleep or a test moves it. It starts at 1 s rather
// than 0, so a first frame wrongly measured from zero would show up as a full second.
struct FakeClock {
    std::uint64_t now = 1000000000;
    int polls_left = 1000;
    static std::uint64_t ticks(void* u) { return static_cast<FakeClock*>(u)->now; }
    static std::uint64_t frequency(void*) { return 1000000000; }
    static void sleep(void* u, std::uint64_t ns) { static_cast<FakeClock*>(u)->now += ns; }
    // Polled after a frame and counts down first: with polls_left at 3 the answers are true, true
    // and false, so three frames run.
    static bool main_loop(void* u) { return --static_cast<FakeClock*>(u)->polls_left > 0; }
};

TEST(FrameLoop, PlatformClockTicksAndBlendAboveSixtyHertz) {
    velora::enhancements::set_display_rate(120);
    auto c = bound_context();
    FakeHost host;
    host.answer_455c20 = 1;  // the host's answer above 60 Hz
    FakeClock clock;
    clock.polls_left = 3;
    NativeRuntimePlatform platform{&clock, FakeClock::ticks, FakeClock::frequency, FakeClock::sleep,
                                   FakeClock::main_loop};
    NativeRuntimeServices s = host.services();
    s.loop.platform = &platform;
    // Each frame the host's frame call moves the clock: 3 periods and a
    // quarter in the first frame, a quarter in each later one. At the end
    // of each frame the blend, tick count and frame length it left are kept.
    static FakeClock* shared;
    shared = &clock;
    static int frame;
    frame = 0;
    struct Seen {
        float blend, seconds;
        std::uint32_t ticks;
    };
    static std::vector<Seen>* seen;
    std::vector<Seen> frames;
    seen = &frames;
    static NativeRuntimeContext* context;
    context = c.get();
    // Replaces the host's frame call but still passes each call on, so the log stays complete.
    // 0x44FBA0 is the last call of a frame, so the values read there are the frame's final ones,
    // and the clock moved there counts towards the next frame.
    s.loop.frame.call = [](void* u, std::uint32_t x86, const std::uint32_t* w, std::size_t n) {
        if (x86 == 0x44FBA0) {
            seen->push_back({velora::enhancements::display_blend(), context->frontend.frame_seconds,
                             velora::enhancements::display_ticks()});
            shared->now += frame++ == 0 ? 54166667 : 4166667;
        }
        return FakeHost::frame(u, x86, w, n);
    };
    {
        // Inside this block frames is the diff. The vector of the same name outside is filled by
        // the callback through seen.
        const velora::test_support::ContextDiff frames(*c);
        run_native_runtime(*c, s);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites().u32(kFramesPresented, 3)));
    }
    EXPECT_EQ(c->frame_number, 3u);  // the third poll stops the loop
    // Frame 1 counts the ticks of the time before it (none), frame 2 those of
    // frame 1 (3.25 periods: 3 ticks, blend 0.25), frame 3 those of frame 2:
    // less than a period, so no tick, and the leftover half period becomes
    // the blend.
    std::vector<std::uint32_t> counts;
    // The argument of 0x43FA10 is the frame's tick count, so this gives one entry per frame.
    for (const Call& call : host.calls)
        if (call.x86 == 0x43FA10) counts.push_back(call.words[0]);
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{0, 3, 0}));
    // A fatal check, as the loop below indexes three entries.
    ASSERT_EQ(frames.size(), 3u);
    const float blends[] = {0.0f, 0.25f, 0.5f};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // 54166667 ns hold 3 periods and leave 4166667 ns, a quarter of one. The next frame adds
        // another 4166667 ns, and 8333334 ns make half a period. The rounding to whole nanoseconds
        // is why the comparison has a tolerance.
        EXPECT_NEAR(frames[i].blend, blends[i], 1e-6f);
        EXPECT_EQ(frames[i].ticks, counts[i]);
        // Above 60 Hz the frame's seconds follow the ticks and not the clock: the second frame
        // gets 3 ticks, about 0.05 s, although 54.17 ms went by. The comparison is exact, so the
        // float operations have to stay in this order.
        EXPECT_EQ(frames[i].seconds, static_cast<float>(counts[i]) * 16.666666f * 0.001f);
    }
    EXPECT_EQ(c->frame.mode, c->mode.current);
    EXPECT_EQ(platform.polls, 3u);
    // The rate was set outside the context and would outlast this test, so later tests that expect
    // 60 Hz need it put back.
    velora::enhancements::set_display_rate(60);
}

// Calls the bridge directly. 0x449430, the first call of a frame, takes the frame's start time and
// works out the seconds since the previous start. This relies on the display rate being 60.
TEST(FrameBridge, FrameSecondsFromTheClockAtSixtyHertz) {
    auto c = std::make_unique<NativeRuntimeContext>();
    FakeClock clock;
    NativeRuntimePlatform platform{&clock, FakeClock::ticks, FakeClock::frequency, FakeClock::sleep,
                                   FakeClock::main_loop};
    FakeHost host;
    const NativeRuntimeLoopServices loop = host.frame_only(&platform);
    NativeFrameBridge bridge{c.get(), &loop};
    native_frame_platform_call(&bridge, 0x449430, nullptr, 0);
    // The first frame has no earlier start, so no duration (not the clock's
    // whole reading of 1 s).
    EXPECT_EQ(c->frontend.frame_seconds, 0.0f);
    clock.now += 20000000;  // 20 ms
    native_frame_platform_call(&bridge, 0x449430, nullptr, 0);
    // 20000000 ns become 20 ms and then 0.02 s. Both steps are written out because the equality is
    // exact in float.
    EXPECT_EQ(c->frontend.frame_seconds, static_cast<float>(20000000 * 1000.0 / 1e9) * 0.001f);
    EXPECT_EQ(platform.frame_start, clock.now);
    native_frame_platform_call(&bridge, 0x449430, nullptr, 0);  // no time passed
    EXPECT_EQ(c->frontend.frame_seconds, 0.0f);
    EXPECT_EQ(host.calls.size(), 3u);  // every call went on to the host
    // The clock query answers the frequency slot from the platform and gives 0 for a slot it does
    // not know.
    EXPECT_EQ(native_frame_platform_clock_query(&bridge, 0x596104), 1000000000u);
    EXPECT_EQ(native_frame_platform_clock_query(&bridge, 0x123), 0u);

    // With neither a platform nor a host, each entry answers zero and the two calls that would go
    // upstream are recorded as holes.
    const NativeRuntimeLoopServices none;
    NativeFrameBridge bare{c.get(), &none};
    EXPECT_EQ(native_frame_platform_clock_query(&bare, 0x596104), 0u);
    EXPECT_EQ(native_frame_platform_elapsed(&bare, 0x449DF0), 0.0f);
    EXPECT_EQ(native_frame_platform_call(&bare, 0x1234, nullptr, 0), 0u);
    // The counts are looked up by name and not by bridge, and these checks want exactly one
    // meeting each.
    EXPECT_EQ(velora::driving::service_hole_count("native_frame_platform_call", "b.upstream.call"), 1u);
    EXPECT_EQ(velora::driving::service_hole_count("native_frame_platform_elapsed", "b.upstream.elapsed"), 1u);
}

}  // namespace

namespace {

// Nothing but the guard's sleep moves this clock, so both frames measure 0 ms and count as short.
TEST(FrameLoop, ShortFramesWaitForTheGuardAndCallFrameEnd) {
    auto c = bound_context();
    FakeHost host;
    FakeClock clock;
    clock.polls_left = 2;  // the second poll stops the loop
    NativeRuntimePlatform platform{&clock, FakeClock::ticks, FakeClock::frequency, FakeClock::sleep,
                                   FakeClock::main_loop};
    // frame_end is given as a lambda without captures, so the counter has to be static. It is set
    // to 0 at each run because a static keeps its old value.
    static int frame_ends;
    frame_ends = 0;
    NativeRuntimeServices s = host.services();
    s.loop.platform = &platform;
    s.loop.frame_end = [](void*) { ++frame_ends; };
    {
        const velora::test_support::ContextDiff frames(*c);
        run_native_runtime(*c, s);
        EXPECT_TRUE(frames.wrote(velora::test_support::GuestWrites().u32(kFramesPresented, 2)));
    }
    EXPECT_EQ(c->frame_number, 2u);
    // The clock stands still during a frame: every frame is short.
    EXPECT_EQ(frame_ends, 2);
    // One wait per short frame. At 16667 ns each, the 1/60,000 s rounded up, they bring the clock
    // from 1000000000 to at least 1000033334.
    EXPECT_EQ(platform.guard_waits, 2u);
    EXPECT_EQ(platform.polls, 2u);
    // The guard's wait has moved the clock but is not part of the measured frame length.
    EXPECT_EQ(c->frame.frame_ms, 0.0f);
    // The guard keeps 1/60,000 s from the frame start.
    EXPECT_GE(clock.now, 1000000000u + 2 * 16667u);
}

}  // namespace

namespace {

// Takes one context through three stages: no ghost runtime, a runtime with nothing loaded, and a
// loaded ghost. Only the last one sets a fault.
TEST(FrameBridge, GhostAndRecordFramesNeedAGhostRuntime) {
    auto c = std::make_unique<NativeRuntimeContext>();
    FakeHost host;
    const NativeRuntimeLoopServices loop = host.frame_only();
    NativeFrameBridge bridge{c.get(), &loop};
    native_frame_platform_call(&bridge, 0x4666A0, nullptr, 0);
    native_frame_platform_call(&bridge, 0x480F80, nullptr, 0);
    EXPECT_FALSE(c->ghosts);  // the frames never create the runtime
    // This call makes the runtime, so it has to come after the check that the frames alone did
    // not.
    NativeGhostRuntime& ghosts = native_race_ghosts(*c);
    native_frame_platform_call(&bridge, 0x4666A0, nullptr, 0);
    native_frame_platform_call(&bridge, 0x480F80, nullptr, 0);
    EXPECT_EQ(ghosts.fault, "");  // nothing loaded: nothing to play
    // A loaded ghost reaches the frame, which this build does not carry.
    ghosts.ghosts_loaded = true;
    native_frame_platform_call(&bridge, 0x4666A0, nullptr, 0);
    EXPECT_EQ(ghosts.fault, "ghost: 4666A0 not ported");
    EXPECT_EQ(ghosts.fault_address, 0x4666A0u);
    // Two calls, two more and the last one: the host receives each of them, even the one that sets
    // a fault.
    EXPECT_EQ(host.calls.size(), 5u);
}

}  // namespace

namespace {

// A bridge made without a context does no native work: every call only goes
// on to the host.
TEST(FrameBridge, ABridgeWithoutAContextOnlyForwards) {
    FakeHost host;
    NativeRuntimeLoopServices loop = host.frame_only();
    // Both switches and the sampler are set on purpose, so that only the null context can be what
    // stops the native work.
    loop.native_mode_control = 1;
    loop.native_event_control = 1;
    Sampler sampler;
    NativeInputServices input;
    input.user = &sampler;
    input.sample = Sampler::sample;
    loop.input = &input;
    NativeFrameBridge bridge{nullptr, &loop};
    const std::uint32_t calls[] = {0x43FA20, 0x43FAB0, 0x449050, 0x453BB0, 0x454670, 0x4666A0, 0x480F80};
    std::vector<Call> expected;
    for (const std::uint32_t x86 : calls) {
        native_frame_platform_call(&bridge, x86, nullptr, 0);
        expected.push_back({Phase::frame, x86, {}});
    }
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(sampler.calls, 0);
}

// Each switch turns on its own control alone.
TEST(FrameBridge, ModeAndEventControlEachByItsSwitch) {
    // Each pass turns one switch on and the other off, then makes both calls, so a control tied to
    // the wrong switch would show in either pass.
    for (const bool modes : {false, true}) {
        SCOPED_TRACE(modes);
        auto c = std::make_unique<NativeRuntimeContext>();
        FakeHost host;
        NativeRuntimeLoopServices loop = host.frame_only();
        loop.native_mode_control = modes ? 1 : 0;
        loop.native_event_control = modes ? 0 : 1;
        NativeFrameBridge bridge{c.get(), &loop};
        native_frame_platform_call(&bridge, 0x43FA20, nullptr, 0);
        native_frame_platform_call(&bridge, 0x43FAB0, nullptr, 0);
        EXPECT_EQ(c->mode.passes, modes ? 1u : 0u);
        // In this fresh context an event pass leaves 409 in current, while 0xFFFFFFFF is what
        // stays there when no pass ran.
        EXPECT_EQ(c->events.current, modes ? 0xFFFFFFFFu : 409u);
        EXPECT_EQ(host.calls.size(), 2u);
    }
}

// Without the ghost module's frame entry the frame call reaches no ghost.
TEST(FrameBridge, AGhostFrameNeedsItsModuleEntry) {
    for (const bool entry : {true, false}) {
        SCOPED_TRACE(entry);
        // Made anew for each row and declared first, so it is destroyed last, after the context
        // and the bridge that ran with the changed entry.
        velora::test_support::ModuleEntriesGuard guard;
        if (!entry) guard.entries().ghost_frame_4666a0 = nullptr;
        auto c = std::make_unique<NativeRuntimeContext>();
        FakeHost host;
        const NativeRuntimeLoopServices loop = host.frame_only();
        NativeFrameBridge bridge{c.get(), &loop};
        NativeGhostRuntime& ghosts = native_race_ghosts(*c);
        ghosts.ghosts_loaded = true;
        native_frame_platform_call(&bridge, 0x4666A0, nullptr, 0);
        // The same loaded ghost sets the fault only when the entry is there. Without it the call
        // is passed on to the host and nothing is recorded in the runtime.
        EXPECT_EQ(ghosts.fault, entry ? "ghost: 4666A0 not ported" : "");
        EXPECT_EQ(host.calls.size(), 1u);
    }
}

// Each of the first three rows breaks a single condition and keeps the other two, so a dropped
// condition makes exactly its own row fail. Slot 405 is the one the count looks at.
TEST(FrameBridge, FrontendDisplayCountsOnlyADisplayThatRan) {
    struct Row {
        const char* name;
        std::uint8_t ready;
        std::uint8_t flags;
        std::uint32_t display;
        bool offered;
    };
    const Row rows[] = {
        {"runtime not ready", 0, velora::driving::kEventRunning, 0x49E4B0, false},
        {"slot not running", 1, velora::driving::kEventOpenPending, 0x49E4B0, false},
        {"another display routine", 1, velora::driving::kEventRunning, 0x49E4B4, false},
        {"every condition holds", 1, velora::driving::kEventRunning, 0x49E4B0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto c = std::make_unique<NativeRuntimeContext>();
        c->object_runtime_ready = row.ready;
        c->events.slots[405].flags = row.flags;
        c->events.slots[405].display = row.display;
        FakeHost host;
        const NativeRuntimeLoopServices loop = host.frame_only();
        NativeFrameBridge bridge{c.get(), &loop};
        native_frame_platform_call(&bridge, 0x449050, nullptr, 0);
        EXPECT_EQ(c->frontend.display_count, row.offered ? 1u : 0u);
        // The host gets the call once in each row, whether or not the display was counted.
        EXPECT_EQ(host.calls, (std::vector<Call>{{Phase::frame, 0x449050, {}}}));
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
