#include "runtime/mode_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "race/race_end.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using P = NativeModePhase;

struct Report {
    std::uint32_t routine, mode;
    P phase;
    bool operator==(const Report&) const = default;
};

struct Host {
    NativeRuntimeContext* context = nullptr;
    std::vector<Report> reports;
    // Called after each report (a game routine may request a mode while it runs).
    std::function<void(const Report&)> on_report;
};

void host_invoke(void* user, std::uint32_t routine, std::uint32_t mode, P phase) {
    auto* h = static_cast<Host*>(user);
    h->reports.push_back({routine, mode, phase});
    if (h->on_report) h->on_report(h->reports.back());
}

// Routine addresses that belong to no mode's native work.
std::uint32_t enter_of(std::uint32_t m) { return 0x600000 + m * 0x10; }
std::uint32_t control_of(std::uint32_t m) { return 0x600004 + m * 0x10; }
std::uint32_t leave_of(std::uint32_t m) { return 0x600008 + m * 0x10; }

struct ModeControl : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    Host host;
    NativeModeServices services{&host, host_invoke, nullptr, nullptr};
    void SetUp() override {
        host.context = c.get();
        for (std::uint32_t m = 0; m < 37; ++m) c->mode_table[m] = {0, enter_of(m), control_of(m), leave_of(m)};
    }
    bool pass() { return native_runtime_mode_control(*c, services); }
};

TEST_F(ModeControl, RequestsAboveThirtySixAreRefused) {
    EXPECT_TRUE(native_runtime_request_mode(*c, 36));
    EXPECT_EQ(c->mode.requested, 36u);
    EXPECT_EQ(c->mode.request_pending, 1u);
    EXPECT_FALSE(native_runtime_request_mode(*c, 37));
    EXPECT_EQ(c->mode.requested, 36u);
    // A bad request stored by another path stops every phase until replaced.
    c->mode.requested = 40;
    EXPECT_FALSE(pass());
    EXPECT_FALSE(pass());
    EXPECT_TRUE(host.reports.empty());
    EXPECT_EQ(c->mode.request_pending, 1u);
    EXPECT_EQ(c->mode.passes, 2u);
    native_runtime_request_mode(*c, 6);
    EXPECT_TRUE(pass());
    EXPECT_EQ(host.reports, (std::vector<Report>{{enter_of(6), 6, P::enter}, {control_of(6), 6, P::control}}));
}

TEST_F(ModeControl, AModeChangeSpansTwoPasses) {
    native_runtime_request_mode(*c, 6);
    pass();
    host.reports.clear();
    host.on_report = [&](const Report& r) {
        if (r.phase == P::control && r.mode == 6) native_runtime_request_mode(*c, 14);
    };
    EXPECT_TRUE(pass());
    host.on_report = nullptr;
    EXPECT_EQ(host.reports, (std::vector<Report>{{control_of(6), 6, P::control}, {leave_of(6), 6, P::leave}}));
    host.reports.clear();
    EXPECT_TRUE(pass());
    EXPECT_EQ(host.reports, (std::vector<Report>{{enter_of(14), 14, P::enter}, {control_of(14), 14, P::control}}));
    EXPECT_EQ(c->mode.previous, 6u);
    EXPECT_EQ(c->mode.current, 14u);
    EXPECT_EQ(c->mode.enters, 2u);
    EXPECT_EQ(c->mode.controls, 3u);
    EXPECT_EQ(c->mode.leaves, 1u);
    EXPECT_EQ(c->mode.last_routine, control_of(14));
    EXPECT_EQ(c->mode.last_mode, 14u);
}

TEST_F(ModeControl, RequestingTheCurrentModeAgainLeavesAndReentersIt) {
    native_runtime_request_mode(*c, 15);
    pass();
    host.reports.clear();
    bool asked = false;
    host.on_report = [&](const Report& r) {
        if (r.phase == P::control && !asked) {
            asked = true;
            native_runtime_request_mode(*c, 15);
        }
    };
    pass();
    pass();
    EXPECT_EQ(host.reports,
              (std::vector<Report>{{control_of(15), 15, P::control}, {leave_of(15), 15, P::leave},
                                   {enter_of(15), 15, P::enter}, {control_of(15), 15, P::control}}));
    EXPECT_EQ(c->mode.previous, 15u);
}

TEST_F(ModeControl, ControlRoutineZeroFailsThePassAfterTheEnterAndSkipsTheLeave) {
    c->mode_table[17].control = 0;
    native_runtime_request_mode(*c, 17);
    host.on_report = [&](const Report& r) {
        if (r.phase == P::enter) native_runtime_request_mode(*c, 0);
    };
    EXPECT_FALSE(pass());
    EXPECT_EQ(host.reports, (std::vector<Report>{{enter_of(17), 17, P::enter}}));
    EXPECT_EQ(c->mode.request_pending, 1u);  // the request waits for the next pass
    EXPECT_EQ(c->mode.leaves, 0u);
    host.on_report = nullptr;
    host.reports.clear();
    EXPECT_TRUE(pass());
    EXPECT_EQ(host.reports, (std::vector<Report>{{enter_of(0), 0, P::enter}, {control_of(0), 0, P::control}}));
}

TEST_F(ModeControl, TwoRequestsInOnePassEnterOnlyTheLast) {
    native_runtime_request_mode(*c, 6);
    pass();
    host.reports.clear();
    host.on_report = [&](const Report& r) {
        if (r.phase == P::control && r.mode == 6) {
            native_runtime_request_mode(*c, 14);
            native_runtime_request_mode(*c, 15);
        }
    };
    pass();
    host.on_report = nullptr;
    pass();
    EXPECT_EQ(host.reports,
              (std::vector<Report>{{control_of(6), 6, P::control}, {leave_of(6), 6, P::leave},
                                   {enter_of(15), 15, P::enter}, {control_of(15), 15, P::control}}));
}

TEST_F(ModeControl, ARequestOutsideThePassIsEnteredWithoutTheOldLeave) {
    native_runtime_request_mode(*c, 6);
    pass();
    host.reports.clear();
    native_runtime_request_mode(*c, 14);  // by the host, between passes
    pass();
    EXPECT_EQ(host.reports, (std::vector<Report>{{enter_of(14), 14, P::enter}, {control_of(14), 14, P::control}}));
    EXPECT_EQ(c->mode.leaves, 0u);
}

TEST_F(ModeControl, PlainModesOnlyReportAndRaceEndModesReachTheRaceEnd) {
    for (std::uint32_t m : {0u, 6u, 14u, 15u, 17u}) {
        SCOPED_TRACE(m);
        auto fresh = std::make_unique<NativeRuntimeContext>();
        fresh->mode_table = c->mode_table;
        host.reports.clear();
        native_runtime_request_mode(*fresh, m);
        EXPECT_TRUE(native_runtime_mode_control(*fresh, services));
        EXPECT_EQ(fresh->race_end, nullptr);
        EXPECT_EQ(host.reports.size(), 2u);
    }
    // A race-end mode hands each phase to the race end, which counts the
    // callbacks of its own table.
    c->mode_table[19].control = 0x49CC50;
    native_runtime_request_mode(*c, 19);
    pass();
    ASSERT_NE(c->race_end, nullptr);
    EXPECT_EQ(c->race_end->modes, 1u);
    EXPECT_EQ(host.reports.back(), (Report{0x49CC50, 19, P::control}));
}

TEST_F(ModeControl, TwoModeRoutinesSetTheRaceSoundByte) {
    struct Row {
        const char* name;
        std::uint32_t enter, control;
        std::uint8_t byte;
    };
    const Row rows[] = {
        {"enter 0x48B2A0", 0x48B2A0, control_of(6), 255},
        {"control 0x48B210", enter_of(6), 0x48B210, 255},
        {"neighbouring routines", 0x48B2A4, 0x48B214, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto fresh = std::make_unique<NativeRuntimeContext>();
        fresh->mode_table = c->mode_table;
        fresh->mode_table[6].enter = row.enter;
        fresh->mode_table[6].control = row.control;
        native_runtime_request_mode(*fresh, 6);
        // The game reads the byte at its own address: of every guest block
        // of the context, the pass writes that byte alone.
        PcRaceMemory memory;
        map_native_runtime_guest_blocks(*fresh, memory);
        const velora::test_support::GuestDiff d = velora::test_support::GuestDiff::writable(memory);
        EXPECT_TRUE(native_runtime_mode_control(*fresh, services));
        velora::test_support::GuestWrites want;
        if (row.byte != 0) want.u8(0x83036C, row.byte);
        EXPECT_TRUE(d.wrote(want));
    }
}

TEST_F(ModeControl, MissingHostInvokeIsReportedOnceAndTreatedAsDone) {
    NativeModeServices none{};
    native_runtime_request_mode(*c, 6);
    EXPECT_TRUE(native_runtime_mode_control(*c, none));
    EXPECT_TRUE(native_runtime_mode_control(*c, none));
    EXPECT_EQ(velora::driving::service_hole_count("native_runtime_mode_control", "services.invoke"), 3u);
    EXPECT_EQ(c->mode.controls, 2u);
}

TEST_F(ModeControl, RaceModeLeavesAndTheMenuRaceToken) {
    c->mode_table[16] = {0, 0x499D90, 0x49C840, 0x499E50};
    c->mode_table[18] = {0, 0x600123, 0x49C980, 0x49A050};
    c->game_mode.running = 1;
    c->game_mode.token_taken = 1;
    c->mode.current = 16;
    host.on_report = [&](const Report& r) {
        if (r.phase == P::control && r.mode == 16) native_runtime_request_mode(*c, 18);
    };
    pass();
    host.on_report = nullptr;
    EXPECT_EQ(c->game_mode.leave_count, 1u);
    EXPECT_EQ(c->game_mode.running, 0);

    // Mode 18 takes the arena's token only while the object runtime is ready.
    pass();
    EXPECT_EQ(c->mode.current, 18u);
    velora::driving::Bytes arena(c->frontend.object_arena.data(), 4096);
    arena.put32(540, 32);
    const auto passes = c->mode.mode18_passes;
    const auto watch_arena = [&] {
        return velora::test_support::GuestDiff(std::span<const std::uint8_t>(c->frontend.object_arena.data(), 4096), 0);
    };
    {
        const auto owner = watch_arena();
        const velora::test_support::ContextDiff blocks(*c);
        pass();
        EXPECT_TRUE(owner.wrote(velora::test_support::GuestWrites()));
        EXPECT_TRUE(blocks.wrote(velora::test_support::GuestWrites()));
    }
    EXPECT_EQ(c->mode.request_pending, 0u);
    c->object_runtime_ready = 1;
    host.on_report = nullptr;
    {
        // Of the owner, the token word alone goes to none; no guest block.
        const auto owner = watch_arena();
        const velora::test_support::ContextDiff blocks(*c);
        pass();  // takes 32, requests it, and the leave of 18 runs in the same pass
        EXPECT_TRUE(owner.wrote(velora::test_support::GuestWrites().u32(540, 0xFFFFFFFF)));
        EXPECT_TRUE(blocks.wrote(velora::test_support::GuestWrites()));
    }
    EXPECT_EQ(c->game_mode.token_taken, 0);
    EXPECT_EQ(c->mode.mode18_passes, passes + 2);
    EXPECT_EQ(host.reports.back(), (Report{0x49A050, 18, P::leave}));
    arena.put32(540, 37);  // not a mode
    pass();
    EXPECT_EQ(c->mode.current, 32u);
}

// The four modes with native work do it only for their own routines: under
// another routine each phase is only reported.
TEST_F(ModeControl, ModesWithNativeWorkDoNoneForAnotherRoutine) {
    for (const std::uint32_t mode : {13u, 16u, 18u, 32u}) {
        SCOPED_TRACE(mode);
        auto d = std::make_unique<NativeRuntimeContext>();
        d->mode_table = c->mode_table;
        d->start.active = 1;
        d->game_mode.running = 1;
        d->game_mode.token_taken = 1;
        d->game_mode.kind = 4;
        Host h;
        h.on_report = [&](const Report& r) {
            if (r.phase == P::control) native_runtime_request_mode(*d, 5);
        };
        const NativeModeServices own{&h, host_invoke, nullptr, nullptr};
        native_runtime_request_mode(*d, mode);
        PcRaceMemory memory;
        map_native_runtime_guest_blocks(*d, memory);
        const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable(memory);
        EXPECT_TRUE(native_runtime_mode_control(*d, own));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));  // no guest byte either
        EXPECT_EQ(h.reports, (std::vector<Report>{
                                 {enter_of(mode), mode, P::enter},
                                 {control_of(mode), mode, P::control},
                                 {leave_of(mode), mode, P::leave},
                             }));
        EXPECT_EQ(d->start.enter_count, 0u);
        EXPECT_EQ(d->start.control_count, 0u);
        EXPECT_EQ(d->start.leave_count, 0u);
        EXPECT_EQ(d->start.active, 1);
        EXPECT_EQ(d->game_mode.init_count, 0u);
        EXPECT_EQ(d->game_mode.control_count, 0u);
        EXPECT_EQ(d->game_mode.leave_count, 0u);
        EXPECT_EQ(d->game_mode.running, 1);
        EXPECT_EQ(d->game_mode.token_taken, 1);
        EXPECT_EQ(d->mode.mode18_passes, 0u);
        EXPECT_EQ(d->mode.mode32_enters, 0u);
        EXPECT_EQ(d->mode.mode32_passes, 0u);
        EXPECT_EQ(d->mode.mode32_leaves, 0u);
    }
}

// What the title's control and leave write of an owner whose other words
// are 0 when its token makes the title leave in the pass: the token word
// none; the embedded slots' clear run on the owner itself (its level 0's
// eight words none and its four records' sprite handles none, at the
// owner's own offsets); the header's and status line's sprite handles
// none; the phase 4. The clear's entry flags, shown byte and level word,
// the pair stacks and the work word the teardown clears are 0 already.
velora::test_support::GuestWrites title_token_and_teardown() {
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    constexpr std::uint32_t kLevelWords = 8, kRecords = 1036, kRecordBytes = 160, kHandle = 8;
    velora::test_support::GuestWrites want;
    want.u32(540, kNone);
    for (std::uint32_t k = 0; k < 8; ++k) want.u32(kLevelWords + 4 * k, kNone);
    for (std::uint32_t k = 0; k < 4; ++k) want.u32(kRecords + kRecordBytes * k + kHandle, kNone);
    want.u32(2984 + kHandle, kNone).u32(3316 + kHandle, kNone);
    want.u32(536, 4);
    return want;
}

struct TitleMode : ModeControl {
    void SetUp() override {
        ModeControl::SetUp();
        c->mode_table[32] = {0, 0x49E380, 0x49E3E0, 0x49E410};
        c->routine_descriptors[81] = {0x700001, 0x700002, 0x700003, 0x700004, 0x700005};
        c->start.start_flag = 0;
        c->start.start_word = 9;
    }
    velora::driving::Bytes arena() { return velora::driving::Bytes(c->frontend.object_arena.data(), 4096); }
};

TEST_F(TitleMode, EnterWithoutTheObjectRuntimeLeavesTheResetPending) {
    native_runtime_request_mode(*c, 32);
    EXPECT_TRUE(pass());
    EXPECT_EQ(c->events.slots[406].flags, velora::driving::kEventOpenPending);
    EXPECT_EQ(c->events.slots[406].init, 0x700001u);
    EXPECT_EQ(c->mode.mode32_enters, 1u);
    EXPECT_EQ(c->mode.object_state_pending, 1);
    EXPECT_EQ(c->mode.object_state_resets, 0u);
    EXPECT_EQ(c->start.start_flag, 1);
    EXPECT_EQ(c->start.start_word, 0u);
    EXPECT_EQ(c->mode.mode32_passes, 1u);
    EXPECT_EQ(c->mode.last_token, 0xFFFFFFFFu);
    EXPECT_EQ(host.reports, (std::vector<Report>{{0x49E380, 32, P::enter}, {0x49E3E0, 32, P::control}}));
}

TEST_F(TitleMode, EnterWithTheObjectRuntimeResetsTheOwnerState) {
    for (std::uint8_t quiet : {0, 1}) {
        SCOPED_TRACE(int(quiet));
        auto d = std::make_unique<NativeRuntimeContext>();
        d->mode_table = c->mode_table;
        d->object_runtime_ready = 1;
        d->frontend.arena_reset_byte = quiet;
        velora::driving::Bytes owner(d->frontend.object_arena.data(), 4096);
        owner.put32(536, 4);
        owner.puti(540, 16);
        owner.data[544] = 3;
        owner.putf(3488, 9.0f);
        // The other words the reset writes hold patterns, so each shows.
        owner.put32(532, 0x5A5A5A5A);
        owner.putf(3480, 5.0f);
        owner.putf(3484, 6.0f);
        for (std::size_t at = 545; at < 609; ++at) d->frontend.object_arena[at] = 0xA5;
        native_runtime_request_mode(*d, 32);
        const velora::test_support::GuestDiff arena(std::span<const std::uint8_t>(d->frontend.object_arena.data(), 4096), 0);
        native_runtime_mode_control(*d, services);
        {
            // The owner's whole difference: the state, the work word and the
            // phase, the mode request none, both pair stacks and their depth
            // clear, the timers 0 and the step the frame step unless quiet.
            velora::test_support::GuestWrites want;
            if (!quiet) want.u32(0, 3);
            want.u32(532, 0).u32(536, 1).u32(540, 0xFFFFFFFF);
            want.bytes(544, std::vector<std::uint8_t>(65, 0));
            want.f32(3480, 0.0f).f32(3484, 0.0f).f32(3488, quiet ? 0.0f : 0.016611295f);
            EXPECT_TRUE(arena.wrote(want));
        }
        EXPECT_EQ(d->mode.object_state_resets, 1u);
        EXPECT_EQ(d->mode.object_state_pending, 0);
        EXPECT_EQ(owner.u32(0), quiet ? 0u : 3u);
        EXPECT_EQ(owner.u32(536), 1u);
        EXPECT_EQ(owner.data[544], 0);
        // The mode request was cleared before the title's control read it.
        EXPECT_EQ(d->mode.last_token, 0xFFFFFFFFu);
        // No timer service here: the timers start at 0, the step is the
        // frame step unless quiet.
        EXPECT_EQ(owner.f32(3480), 0.0f);
        EXPECT_EQ(owner.f32(3488), quiet ? 0.0f : 0.016611295f);
    }
}

TEST_F(TitleMode, ControlTakesTokensAndCountsRaceRequests) {
    native_runtime_request_mode(*c, 32);
    pass();
    c->object_runtime_ready = 1;
    arena().put32(540, 16);
    {
        const velora::test_support::GuestDiff owner(
            std::span<const std::uint8_t>(c->frontend.object_arena.data(), 4096), 0);
        const velora::test_support::ContextDiff blocks(*c);
        pass();
        EXPECT_TRUE(owner.wrote(title_token_and_teardown()));
        EXPECT_TRUE(blocks.wrote(velora::test_support::GuestWrites()));
    }
    EXPECT_EQ(c->mode.last_token, 16u);
    EXPECT_EQ(c->mode.mode16_requests, 1u);
    EXPECT_EQ(c->mode.requested, 16u);
    // The leave ran in the same pass: slot 406 closes, the teardown runs.
    EXPECT_EQ(c->mode.mode32_leaves, 1u);
    EXPECT_EQ(c->mode.teardowns, 1u);
    EXPECT_EQ(c->events.slots[406].flags, 0);  // open pending was simply dropped

    // A pending request is not replaced by a token.
    auto d = std::make_unique<NativeRuntimeContext>();
    d->mode_table = c->mode_table;
    native_runtime_request_mode(*d, 32);
    native_runtime_mode_control(*d, services);
    d->object_runtime_ready = 1;
    velora::driving::Bytes(d->frontend.object_arena.data(), 4096).put32(540, 5);
    native_runtime_request_mode(*d, 6);
    // The pending 6 is entered first at the next pass; the title's control
    // never runs in that pass.
    native_runtime_mode_control(*d, services);
    EXPECT_EQ(d->mode.current, 6u);
}

// A request made while the title enters stands: the token its control
// takes in that pass is not made a request.
TEST_F(TitleMode, ARequestMadeDuringTheEnterIsNotReplacedByTheToken) {
    c->object_runtime_ready = 1;
    host.on_report = [&](const Report& r) {
        if (r.phase != P::enter || r.mode != 32) return;
        arena().put32(540, 16);  // after the enter's reset of the owner state
        native_runtime_request_mode(*c, 6);
    };
    native_runtime_request_mode(*c, 32);
    EXPECT_TRUE(pass());
    EXPECT_EQ(c->mode.last_token, 16u);
    EXPECT_EQ(c->mode.requested, 6u);
    EXPECT_EQ(c->mode.mode16_requests, 0u);
}

// The title's enter loads the robots' characters only while none are loaded.
TEST_F(TitleMode, EnterLoadsTheRobotCharactersOnce) {
    for (const std::uint32_t loaded : {0u, 1u}) {
        SCOPED_TRACE(loaded);
        auto d = std::make_unique<NativeRuntimeContext>();
        d->mode_table = c->mode_table;
        d->race.robots.chr_load_count = loaded;
        native_runtime_request_mode(*d, 32);
        native_runtime_mode_control(*d, services);
        EXPECT_EQ(d->race.robots.chr_load_count, 1u);
    }
}

// The leave's teardown hands the header's and the status line's sprites
// back to the frontend's table; none is kept and no service is missing.
TEST_F(TitleMode, LeaveReleasesTheOwnersHeaderAndStatusLineSprites) {
    native_runtime_request_mode(*c, 32);
    pass();
    c->object_runtime_ready = 1;
    FrontendSprites& sprites = c->frontend.sprites;
    const std::uint32_t header = 70, status = 130;  // record +8 holds the handle, +36 the keep word
    sprites.get(header)->in_use = 1;
    sprites.get(status)->in_use = 1;
    arena().put32(2984 + 8, header);
    arena().put32(3316 + 8, status);
    const auto missing = velora::driving::service_hole_count("r059_handle_void", "s.handle_void");
    arena().put32(540, 6);  // the title's token: leave for mode 6 in this pass
    // The words the teardown clears hold patterns, so each shows.
    arena().put32(532, 0x5A5A5A5A);
    for (std::size_t at = 544; at < 609; ++at) c->frontend.object_arena[at] = 0xA5;
    const velora::test_support::GuestDiff owner(
        std::span<const std::uint8_t>(c->frontend.object_arena.data(), 4096), 0);
    const velora::test_support::ContextDiff blocks(*c);
    pass();
    {
        // The token taken, then the teardown; the work word and the pair
        // stacks held patterns, so their clearing shows.
        velora::test_support::GuestWrites want = title_token_and_teardown();
        want.bytes(544, std::vector<std::uint8_t>(65, 0)).u32(532, 0);
        EXPECT_TRUE(owner.wrote(want));
        EXPECT_TRUE(blocks.wrote(velora::test_support::GuestWrites()));
    }
    ASSERT_EQ(c->mode.teardowns, 1u);
    EXPECT_EQ(sprites.get(header)->in_use, 0);
    EXPECT_EQ(sprites.get(status)->in_use, 0);
    EXPECT_EQ(arena().i32(2984 + 8), -1);
    EXPECT_EQ(arena().i32(3316 + 8), -1);
    EXPECT_EQ(velora::driving::service_hole_count("r059_handle_void", "s.handle_void"), missing);
}

// The frontend-ready word belongs to the title: its leave clears it, with
// or without the object runtime.
TEST_F(TitleMode, LeaveClearsTheFrontendReadyWord) {
    for (const std::uint8_t runtime : {0, 1}) {
        SCOPED_TRACE(int(runtime));
        auto d = std::make_unique<NativeRuntimeContext>();
        d->mode_table = c->mode_table;
        host.context = d.get();
        native_runtime_request_mode(*d, 32);
        native_runtime_mode_control(*d, services);
        d->object_runtime_ready = runtime;
        velora::driving::Bytes(d->frontend.object_arena.data(), 4096).put32(540, 0xFFFFFFFF);  // no token
        d->session.ready = 1;
        native_runtime_mode_control(*d, services);
        EXPECT_EQ(d->session.ready, 1u);  // still up
        // Mode 6 asked for while the title runs: the title leaves in this pass.
        host.on_report = [&](const Report& r) {
            if (r.phase == P::control && r.mode == 32) native_runtime_request_mode(*d, 6);
        };
        native_runtime_mode_control(*d, services);
        host.on_report = nullptr;
        EXPECT_EQ(d->mode.mode32_leaves, 1u);
        EXPECT_EQ(d->session.ready, 0u);
    }
}

TEST(PairCounter, KeysAndCounts) {
    auto c = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(native_mode32_pair_counter(&c->frontend, 0x43F9E0, 1, 1), 0u);
    native_mode32_pair_counter(&c->frontend, 0x43F9E0, 1, 1);
    native_mode32_pair_counter(&c->frontend, 0x43F9E0, 0x123, 0x45);
    EXPECT_EQ(c->frontend.pair_counts.size(), 2u);
    EXPECT_EQ(c->frontend.pair_counts.at(1u | (1u << 24)), 2u);
    EXPECT_EQ(c->frontend.pair_counts.at(0x123u | (0x45u << 24)), 1u);
}

}  // namespace
