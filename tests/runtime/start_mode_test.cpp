// The race start (game mode 13) against a recording host: every start call
// with its words, every start-ready question, every neighbour the enter and
// the steps reach and every phase reported to the host go into one log, so
// a test can compare a whole pass, or a whole start sequence, as it stands.
#include "runtime/start_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install/exe_packs.h"
#include "runtime/mode_control.h"
#include "runtime/module_entries.h"
#include "runtime/scene_owner_inputs.h"
#include "runtime/exe_view.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "course_load_writes.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"
#include "runtime/start_owned_call.h"
#include "tests/runtime/recorded_calls.h"
#include "tests/support/category_file_writer.h"
#include "tests/support/module_entries_guard.h"
#include "tests/support/process.h"
#include "tests/support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::service_hole_count;
using velora::driving::test::text;
using Log = std::vector<std::string>;
using P = NativeModePhase;

// Drives the enter, control and leave of game mode 13 pass by pass and checks what they leave in
// the log, the start state and the guest blocks. The module entries are plain functions that log
// through one global pointer, while start calls, ready questions and phase reports arrive through
// a services table whose user pointer is the host; both write to the same log, so their relative
// order is checked too. Step tests enter directly, jump to a chosen step and run single passes,
// whereas whole-sequence tests go through the mode control. Later tests replace the canned answers
// with the real start-owned calls.
constexpr std::uint32_t kNetworkWord = 0x8369C0;

// What a start call answers: its verdict and the result word it leaves.
struct Answer {
    // False makes the start call itself fail, which is different from a successful call whose
    // result is 0: the steps record a routine as failing only in the first case.
    bool ok = true;
    std::uint32_t result = 0;
};

// The neighbours' knobs; the module entries are plain functions, so they
// reach the running test through this one pointer.
struct Neighbours {
    // Points at the host's own log, so that neighbour lines and start-call lines interleave in the
    // order in which they happened.
    Log* log = nullptr;
    NativeRuntimeContext* context = nullptr;
    std::uint32_t network = 0;
    bool vehicle_ok = true;
    // Handed back as the failing routine only while vehicle_ok is false; on success the caller's
    // word is left untouched.
    std::uint32_t vehicle_failing = 0;
    bool requests_ok = true;
    bool sprani_binds = false;  // binds bank 0x2F's timings when asked
    // What the requests call saw of its matrix stack.
    std::uint64_t stack_size = 0;
    std::int32_t stack_limit = 0;
    // Begins at -1 because the expected offset is 0: a requests call that never ran could
    // otherwise pass for one that saw a fresh stack.
    std::int64_t stack_offset = -1;
    std::array<float, 16> first_matrix{};
};
// Set by SetUp and null again after TearDown, so the recording functions below may run only while
// a StartMode test is alive.
Neighbours* g = nullptr;

void note(const std::string& line) { g->log->push_back(line); }

std::uint32_t network_u32(std::uint32_t address) {
    note(text("network", {address}));
    // The address is logged before it is judged, and only this one address gives the knob's value.
    // A question about another word would therefore show up in the log and read as 0.
    return address == kNetworkWord ? g->network : 0;
}
void record_reset(NativeRuntimeContext&) { note("record queue reset"); }
void ghost_reset(NativeRuntimeContext&) { note("ghost queue reset"); }
bool vehicle_reset(NativeRuntimeContext&, std::uint32_t& failing) {
    note("vehicle reset");
    // The failing word is written only on a refusal, so a test can tell that the enter took the
    // routine from here and did not make it up.
    if (!g->vehicle_ok) failing = g->vehicle_failing;
    return g->vehicle_ok;
}
bool requests_call(NativeRuntimeContext&, velora::driving::PcMatrixStack& stack, std::uint32_t x86,
                   const std::uint32_t* args, std::size_t count, std::uint32_t& result) {
    // The first argument is read only when there is exactly one; with another count the log shows
    // 0 in its place and the array is not touched. The expected call reads "requests 46c2d0 1
    // ffffffff".
    note(text("requests", {x86, count, count == 1 ? args[0] : 0}));
    g->stack_size = stack.size;
    g->stack_limit = stack.limit;
    g->stack_offset = stack.offset;
    // 64 bytes are the 16 floats of one matrix. They are copied during the call so that the test
    // can compare them after the enter has returned.
    std::memcpy(g->first_matrix.data(), stack.arena, 64);
    result = 0;
    return g->requests_ok;
}
void race_end_set_start(NativeRuntimeContext&, std::uint32_t word) { note(text("race end start", {word})); }
void race_end_clear(NativeRuntimeContext&) { note("race end clear"); }
void time_table(NativeRuntimeContext&, std::uint32_t preset) { note(text("time table", {preset})); }

// Four scenes, numbered 0 to 3, of 120 frames each. The length shows again in the loading picture,
// whose end frame is expected at 119, the last frame counted from 0.
std::vector<FrontendSpriteTiming> bank_2f() {
    std::vector<FrontendSpriteTiming> scenes(4);
    for (FrontendSpriteTiming& t : scenes) t.frames = 120;
    return scenes;
}
bool sprani_bind(NativeRuntimeContext& context, std::uint32_t bank, std::string*) {
    note(text("sprani", {bank}));
    // The request is logged even when nothing is bound, so a test can tell a bank that was asked
    // for and refused from one that was never asked for. The && keeps the bind from running while
    // the knob is off.
    return g->sprani_binds && context.frontend.sprites.bind_timing(bank, bank_2f());
}

// The host's services: start calls answer from a queue per address, then
// from a fixed answer per address, else true with 0.
struct Host {
    Log log;
    // Answers used up one call at a time. They come before the fixed answer, so a test can let the
    // first call succeed and the second fail.
    std::map<std::uint32_t, std::deque<Answer>> queued;
    std::map<std::uint32_t, Answer> fixed;
    // Only the presence of a key counts: host_ready never reads the bool. To make a routine ready
    // again the key has to be removed, as the tests do with clear().
    std::map<std::uint32_t, bool> not_ready;
    // The result word each call found on arrival.
    std::vector<std::uint32_t> arrivals;
    // When set, every start call goes there instead.
    std::function<bool(std::uint32_t, const std::uint32_t*, std::size_t, std::uint32_t&)> forward;

    // Holds for every later call of the routine until it is set again, and replaces an earlier
    // fixed answer. An answer queued with then() is still served first.
    void answer(std::uint32_t x86, bool ok, std::uint32_t result) { fixed[x86] = {ok, result}; }
    void then(std::uint32_t x86, bool ok, std::uint32_t result) { queued[x86].push_back({ok, result}); }
};

// Logs the call first, then picks the answer: the forward function if one is set, else the
// routine's queue, else its fixed answer, else success with 0. Because logging comes first, failed
// and forwarded calls appear in the log as well.
bool host_call(void* user, std::uint32_t x86, const std::uint32_t* words, std::size_t count, std::uint32_t& result) {
    Host& h = *static_cast<Host*>(user);
    // text() puts a space before each word, so the leading one is cut off here and the following
    // words bring their own. A call of 0x42DFB0 with 0x15 becomes "42dfb0 15".
    std::string line = text("", {x86}).substr(1);
    for (std::size_t i = 0; i < count; ++i) line += text("", {words[i]});
    h.log.push_back(line);
    // Taken before the result is overwritten below; this is what shows whether a value from an
    // earlier pass leaks into the next one.
    h.arrivals.push_back(result);
    if (h.forward) return h.forward(x86, words, count, result);
    Answer a;
    // A used-up queue stays in the map as an empty deque, so finding the key is not enough.
    // Without the empty check, front() would be called on an empty deque and the fixed answer
    // never reached.
    if (auto q = h.queued.find(x86); q != h.queued.end() && !q->second.empty()) {
        a = q->second.front();
        q->second.pop_front();
    } else if (auto f = h.fixed.find(x86); f != h.fixed.end()) {
        a = f->second;
    }
    // Written even when the call fails, so a test can leave a stray value behind a failure and see
    // what becomes of it.
    result = a.result;
    return a.ok;
}
bool host_ready(void* user, std::uint32_t x86) {
    Host& h = *static_cast<Host*>(user);
    h.log.push_back(text("ready", {x86}));
    return h.not_ready.count(x86) == 0;
}
void host_invoke(void* user, std::uint32_t routine, std::uint32_t mode, P phase) {
    // Gives lines such as "report 49dd40 d 1": the routine, the mode in hexadecimal (13 is d) and
    // the phase, which is 0 for the enter, 1 for the control and 2 for the leave.
    static_cast<Host*>(user)->log.push_back(text("report", {routine, mode, static_cast<unsigned long>(phase)}));
}

// Gives each test a new context, a recording host and the recording neighbours. A test sets knobs
// and answers, enters or uses at(), runs passes and then compares the log and the state. The
// default is kind 6 with the start flag set, so no loading picture and no race request gets in the
// way unless a test asks for it.
struct StartMode : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    Host host;
    // Holds the address of the host member. fresh() assigns a new value to that member and does
    // not replace the object, so this pointer stays good for the whole test.
    NativeModeServices services{&host, host_invoke, host_ready, host_call};
    Neighbours neighbours;
    velora::test_support::ModuleEntriesGuard guard;
    LoaderAssetPack loader;

    void SetUp() override {
        // Hole counts are kept outside the context, so they must be cleared here for a test to
        // expect exact counts such as 1 or 3.
        velora::driving::service_hole_reset_for_tests();
        // fresh() runs SetUp again on the same fixture; without this the two assets pushed below
        // would pile up with every row.
        loader.records.clear();
        neighbours.log = &host.log;
        neighbours.context = c.get();
        g = &neighbours;
        NativeModuleEntries& e = guard.entries();
        e.network_u32 = network_u32;
        e.record_queue_reset_4ad190 = record_reset;
        e.ghost_queue_reset_4acfb0 = ghost_reset;
        e.vehicle_creation_reset_49fa60 = vehicle_reset;
        e.race_requests_call = requests_call;
        e.race_end_set_start = race_end_set_start;
        e.race_end_clear_start_word = race_end_clear;
        e.race_time_table_44c020 = time_table;
        e.sprani_bind_bank = sprani_bind;
        // Routine descriptor r opens with init 0x700000 + r, so a slot
        // shows which routine it was set up with.
        for (std::uint32_t r = 0; r < velora::driving::kRoutineDescriptorCount; ++r)
            c->routine_descriptors[r].init = 0x700000 + r;
        for (std::uint32_t n = 0; n < velora::driving::kEventSlotCount; ++n) c->events.slots[n].slot_number = n;
        // Columns two to four are the routines reported for the enter, the control and the leave.
        // The mode control tests expect exactly these addresses in the log.
        c->mode_table[13] = {0, 0x49DB20, 0x49DD40, 0x499D80};
        c->mode_table[16] = {0, 0x499D90, 0x49C840, 0x499E50};
        // The two loading assets differ in size, 10 bytes and 30, so loader_bytes alone shows
        // which of them a sequence took.
        loader.records.push_back({47, 2, std::vector<std::uint8_t>(10, 0xA5)});
        loader.records.push_back({73, 2, std::vector<std::uint8_t>(30, 0x5A)});
        c->frontend.loader_pack = &loader;
        c->game_mode.kind = 6;
        c->start.start_flag = 1;
    }
    void TearDown() override { g = nullptr; }

    // A new context, host and neighbours, for the next row of a table.
    void fresh() {
        // The order matters: context, host and neighbours are replaced first, and SetUp then
        // points the log, the context and g at the new state. It also registers the recording
        // entries again, which restores an entry that the previous row had set to null.
        c = std::make_unique<NativeRuntimeContext>();
        host = Host{};
        neighbours = Neighbours{};
        SetUp();
    }

    NativeStartModeState& s() { return c->start; }
    // Calls the enter directly, without the mode control, so no phase is reported. The empty
    // switches mean that neither the old traffic count nor the trace is on, whatever the
    // environment says.
    bool enter(NativeStartSwitches switches = {}) { return native_start_mode_enter(*c, switches); }
    void pass() { native_start_mode_control(*c, services); }
    // An entered sequence put at `step`, the log emptied.
    void at(std::uint32_t step, std::uint32_t sub_step = 0) {
        ASSERT_TRUE(enter());
        s().step = step;
        s().sub_step = sub_step;
        host.log.clear();
    }
    // The routine descriptor a slot was set up with; -1 when none.
    int routine_of(std::uint32_t slot) const {
        const auto& e = c->events.slots[slot];
        return (e.flags & velora::driving::kEventOpenPending) != 0 ? static_cast<int>(e.init - 0x700000) : -1;
    }
};

// --- One whole start sequence --------------------------------------------------

TEST_F(StartMode, AWholeSequenceFromTheEnterToTheRaceRequest) {
    c->start.start_flag = 0;  // the loading picture is shown
    c->start.preset = 0;
    c->frontend.sprites.bind_timing(0x2F, bank_2f());
    set_guest_word(c->frontend.g_95b214, 0x55);
    // The first byte of the car block becomes the start word, seen in the log as "race end start
    // 3".
    c->race.car_world.car_block_7de418[0] = 3;
    host.answer(0x49BA80, true, 1);
    host.answer(0x4557F0, true, 1);
    // Index 1 picks 12 from the voice table. 0x44C2D0 is left at its default answer of 0, so the
    // 12 stands and the last call of step 60 reads "4871a0 c".
    host.answer(0x48B140, true, 1);  // voice index 1: 12
    host.answer(0x45A920, true, 1);
    host.answer(0x43FA90, true, 1);
    native_runtime_request_mode(*c, 13);
    // Taken after the set-up writes and before the first pass, so the later comparison covers only
    // what the sequence itself writes.
    const velora::test_support::ContextDiff d(*c);
    std::vector<Log> passes;
    for (int i = 0; i < 4; ++i) {
        // Emptied for each pass so that every entry of passes holds one tick. The arrivals are not
        // cleared and run on through all four.
        host.log.clear();
        EXPECT_TRUE(native_runtime_mode_control(*c, services));
        passes.push_back(host.log);
    }
    // Of the guest blocks the whole sequence writes the enter's two words
    // alone (kind 6: traffic count 4); the steps' work is the start state's
    // and the host's.
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites().u32(0x67F614, 0xFFFFFFFF).u32(0x680AD4, 4)));
    // Shows where a pass ends: after step 3, after step 5, after step 60 and after step 65. The
    // enter and the first control share pass one, and the leave follows the control in pass four,
    // since step 65 has by then requested another mode.
    const std::vector<Log> expected{
        {"network 8369c0", "record queue reset", "ghost queue reset", "vehicle reset", "race end start 3",
         "time table 0", "report 49db20 d 0",
         // Steps 0 to 3.
         "ready 42df90", "ready 4299a0", "race end clear", "456d60", "55a930", "report 49dd40 d 1"},
        // Steps 4 and 5.
        {"427db0", "55a930", "55a930", "55a930", "55a930", "49ba80", "report 49dd40 d 1"},
        // Step 59 and step 60's four sub-steps.
        {"4557f0", "440380", "4962a0", "4f0d10 0", "4f0d10 1", "4962d0", "4999a0 6", "4957f0", "48b310", "495490",
         "55a930", "4518a0", "456d60", "48b140", "44c2d0", "4871a0 c", "report 49dd40 d 1"},
        // Step 64 into step 65, and the leave in the same pass.
        {"45a920", "4999f0", "428600", "42dfb0 15", "42dfb0 2f", "4299c0 2f", "42dfb0 49", "4299c0 49", "43fa90",
         "43f9c0", "44fce0 0", "43f980", "report 49dd40 d 1", "report 499d80 d 2"},
    };
    EXPECT_EQ(passes, expected);
    EXPECT_EQ(c->mode.requested, 16u);
    EXPECT_EQ(c->mode.request_pending, 1u);
    EXPECT_EQ(c->race_mode.countdown, 179);  // 180, less 1 for the unset hold byte
    EXPECT_EQ(s().finish_count, 1u);
    EXPECT_EQ(s().fail_count, 0u);
    EXPECT_EQ(s().step, 65u);
    // One for each call of step 64 that went through, from "45a920" to "4299c0 49" in the fourth
    // pass.
    EXPECT_EQ(s().step64_index, 8u);
    EXPECT_EQ(s().voice_value, 12u);
    EXPECT_EQ(s().loader_asset_id, 47u);
    EXPECT_EQ(s().loader_id_count, 1u);
    EXPECT_EQ(s().loader_bytes, 10u);
    EXPECT_EQ(s().size_latched, 1u);
    EXPECT_EQ(s().event_count, 3u);          // (1, 28), (401, 32), (389, 15)
    EXPECT_EQ(s().step60_event_count, 11u);  // nine, then (363, 57) and (364, 59)
    EXPECT_EQ(s().enter_count, 1u);
    EXPECT_EQ(s().control_count, 4u);
    EXPECT_EQ(s().leave_count, 1u);
    EXPECT_EQ(s().active, 0);
    // The loading picture of preset 0.
    EXPECT_EQ(c->frontend.sprites.group_count(2), 1u);
    // Groups hold 64 sprites each, so 2 * 64 = 128 is the first place in group 2.
    const FrontendSprite* sprite = c->frontend.sprites.get(2 * 64);
    ASSERT_NE(sprite, nullptr);
    // The bank 0x2F stands in the high half and the scene in the low half; preset 0 shows scene 2.
    EXPECT_EQ(sprite->token, 0x2F0002u);
    EXPECT_EQ(sprite->option, 0x55u);
    EXPECT_EQ(sprite->end_frame, 119.0f);
    // Every result word a pass begins with is 0.
    EXPECT_EQ(host.arrivals.front(), 0u);
}

// The scene owner's own step over neighbours that answer every row (the
// loaders ready, every request accepted): it completes in the pass that
// reaches step 5, which goes on, and the sequence requests the race.
std::uint32_t every_row(void*, std::uint32_t x86, std::uint32_t, const std::array<std::uint32_t, 3>&) {
    return x86 == 0x448980 || x86 == 0x4F21B0 || x86 == 0x42DF90 || x86 == 0x4299A0 ? 1u : 0u;
}

TEST_F(StartMode, TheSceneOwnerOverNeighboursThatAnswerEveryRowLeavesStepFiveAndRequestsTheRace) {
    // An assertion that ends the test, because the forward function below calls through this
    // pointer.
    ASSERT_NE(native_module_entries().scene_owner_49ba80, nullptr);
    c->start.start_flag = 0;
    c->start.preset = 0;
    c->frontend.sprites.bind_timing(0x2F, bank_2f());
    host.answer(0x4557F0, true, 1);
    host.answer(0x45A920, true, 1);
    host.answer(0x43FA90, true, 1);
    unsigned owner_calls = 0;
    // Replaces the host's answering but not its logging. Only 0x49BA80 goes to the registered
    // scene owner; for other routines the function looks up the fixed answers itself, since a set
    // forward bypasses both the queue and the fixed map in host_call.
    host.forward = [&](std::uint32_t x86, const std::uint32_t*, std::size_t, std::uint32_t& result) {
        if (x86 == 0x49BA80) {
            ++owner_calls;
            const SceneOwnerCalls calls{nullptr, &every_row};
            // The scene owner advances the start state's own stage word, from the 5 that the enter
            // leaves to the 56 checked below. Its result goes back to step 5, which goes on only
            // when it is not 0.
            result = native_module_entries().scene_owner_49ba80(c->start.stage_word, SceneOwnerInputs{}, calls);
            return true;
        }
        const auto f = host.fixed.find(x86);
        // Same default as host_call: a routine without a fixed answer succeeds with 0.
        result = f != host.fixed.end() ? f->second.result : 0;
        return f == host.fixed.end() || f->second.ok;
    };
    native_runtime_request_mode(*c, 13);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(native_runtime_mode_control(*c, services));
    // A single call shows that step 5 did not have to be repeated: the owner finished in the pass
    // that first asked it.
    EXPECT_EQ(owner_calls, 1u);
    EXPECT_EQ(c->start.stage_word, 56u);
    EXPECT_EQ(s().fail_count, 0u);
    EXPECT_EQ(s().step, 65u);
    EXPECT_EQ(c->mode.requested, 16u);
}

// --- The enter -------------------------------------------------------------------

TEST_F(StartMode, TheEnterClearsTheSequenceButKeepsItsCountsPresetAndStartFlag) {
    // Every field the enter should reset gets a value it could not have afterwards, so a field
    // that is left out shows up. The three counts, the preset and the start flag get values that
    // differ from their defaults, so that keeping them shows as well.
    NativeStartModeState& st = s();
    st.enter_count = 4;
    st.control_count = 5;
    st.leave_count = 6;
    st.preset = 2;
    st.start_flag = 0;
    st.step = 64;
    st.sub_step = 3;
    st.fail_count = st.failing_routine = st.waits = 9;
    st.loader_bytes = st.loader_asset_id = st.loader_id_count = st.size_latched = 9;
    st.event_count = st.step60_event_count = st.voice_value = st.step64_index = st.finish_count = 9;
    st.course_loads = st.courses_loaded = st.step3_flag = st.kind5_flag = 9;
    st.start_word = st.before_owner = st.record_word = st.ghost_word = 9;
    st.stage_word = 1;
    st.owner = 2;
    st.offset_pair[0] = st.offset_pair[1] = 3;
    st.block.fill(7);
    st.scene = "scene";
    st.scene_words = {1, 2};
    c->scene_world.environment.lanes = {2, 2, 2};
    c->scene_world.environment.runtime.initialised = 1;
    c->scene_world.environment.error = "old";
    // The enter copies this block over the first copy. Filling only the source with a pattern
    // shows both the direction and the length of the copy.
    std::memset(c->game_mode.course.second_copy, 0x3C, 120);
    neighbours.network = 1;

    // Begins after the fields have been dirtied, otherwise the test's own writes would count as
    // writes of the enter.
    const velora::test_support::ContextDiff d(*c);
    ASSERT_TRUE(enter());
    // Of the guest blocks: the word at 0x67F614, kind 6's traffic count of 4
    // and the course block copied from 0x7D2DE0 to 0x7D30A8; the rest of the
    // sequence is the start state's own.
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()
                            .u32(0x67F614, 0xFFFFFFFF)
                            .u32(0x680AD4, 4)
                            .bytes(0x7D30A8, std::vector<std::uint8_t>(120, 0x3C))));
    EXPECT_EQ(st.enter_count, 5u);
    EXPECT_EQ(st.control_count, 5u);
    EXPECT_EQ(st.leave_count, 6u);
    EXPECT_EQ(st.preset, 2u);
    EXPECT_EQ(st.start_flag, 0);
    EXPECT_EQ(st.active, 1);
    EXPECT_EQ(st.network, 1);
    for (std::uint32_t v : {st.step, st.sub_step, st.fail_count, st.failing_routine, st.waits, st.loader_bytes,
                            st.loader_asset_id, st.loader_id_count, st.size_latched, st.step60_event_count,
                            st.voice_value, st.step64_index, st.finish_count, st.course_loads, st.courses_loaded,
                            st.step3_flag, st.kind5_flag, st.start_word, st.before_owner, st.record_word,
                            st.ghost_word})
        EXPECT_EQ(v, 0u);
    EXPECT_EQ(st.event_count, 2u);  // (1, 28) and kind 6's (401, 32)
    EXPECT_EQ(st.timer, 120u);
    EXPECT_EQ(st.stage_word, 5u);
    EXPECT_EQ(st.owner, 0xFFFFFFFFu);
    // As a signed word this is -71; its partner below is 56.
    EXPECT_EQ(st.offset_pair[0], 0xFFFFFFB9u);
    EXPECT_EQ(st.offset_pair[1], 0x38u);
    EXPECT_EQ(guest_word(st.g_67f614), 0xFFFFFFFFu);
    EXPECT_EQ(st.mark_word, 0xFFFFFFFFu);
    EXPECT_TRUE(std::all_of(st.block.begin(), st.block.end(), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(st.scene.empty());
    EXPECT_TRUE(st.scene_words.empty());
    EXPECT_EQ(c->scene_world.environment.lanes, (std::array<std::uint32_t, 3>{}));
    EXPECT_EQ(c->scene_world.environment.runtime.initialised, 0);
    EXPECT_TRUE(c->scene_world.environment.error.empty());
    EXPECT_EQ(c->race_mode.countdown, 360);
    EXPECT_EQ(std::memcmp(c->game_mode.course.first_copy, c->game_mode.course.second_copy, 120), 0);
    // The memcmp alone would also pass if both blocks had been cleared. The last of the 120 bytes
    // still holding the pattern rules that out and shows that the copy reaches the end.
    EXPECT_EQ(c->game_mode.course.first_copy[119], 0x3C);
    // Preset 2 goes to the time table; the start word is the car block's first byte.
    EXPECT_EQ(host.log, (Log{"network 8369c0", "record queue reset", "ghost queue reset", "vehicle reset",
                             "race end start 0", "time table 2"}));
}

// A word that is not 0 gives 8 for any kind tried here; otherwise kind 4 gives 6 and the other
// kinds 4. The complement is what remains of 24: 8 and 16, 6 and 18, 4 and 20. With the
// old-traffic switch on, neither value is written.
TEST_F(StartMode, TheTrafficCountByTheWordAt80FB14AndTheKind) {
    struct Row {
        std::uint32_t word_80fb14;
        std::uint32_t kind;
        NativeStartSwitches switches;
        std::uint32_t count, complement;
        const char* trace;
    };
    const Row rows[] = {
        {1, 4, {}, 8, 16, ""},
        {0, 4, {}, 6, 18, ""},
        {0, 6, {}, 4, 20, ""},
        {0, 1, {}, 4, 20, ""},
        // The old count stays, and nothing is traced.
        {1, 4, {true, true}, 13, 99, ""},
        {0, 4, {false, true}, 6, 18, "[680ad4] START 13 -> 6\n"},
        {7, 1, {false, true}, 8, 16, "[680ad4] START 13 -> 8\n"},
    };
    for (const Row& row : rows) {
        set_guest_word(c->race.g_80fb14, row.word_80fb14);
        c->game_mode.kind = row.kind;
        // 13 and, below, 99 are values the rule never produces, so a value that was kept can be
        // told from one that was written again.
        set_guest_word(c->mission.g_680ad4, 13);
        set_guest_word(c->start.g_67f614, 0);  // so that the enter's word shows in every row
        c->mission.traffic_complement = 99;
        const velora::test_support::ContextDiff d(*c);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(enter(row.switches));
        const std::string err = ::testing::internal::GetCapturedStderr();
        // Of the guest blocks: the traffic count unless the old one stays,
        // and the word at 0x67F614; nothing else (the course blocks copied
        // are both clear here).
        velora::test_support::GuestWrites want;
        want.u32(0x67F614, 0xFFFFFFFF);
        // In the old-traffic row the count stays 13, and the comparison then also fails if the
        // enter writes to that word at all.
        if (row.count != 13) want.u32(0x680AD4, row.count);
        EXPECT_TRUE(d.wrote(want)) << row.word_80fb14 << " " << row.kind;
        EXPECT_EQ(c->mission.traffic_complement, row.complement);
        const std::string::size_type at = err.find("[680ad4]");
        // Cuts out just the tagged line with its newline, so other output on stderr does not
        // disturb the comparison. Without the tag the result is empty, which is what the untraced
        // rows expect.
        EXPECT_EQ(at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) + 1 - at),
                  std::string(row.trace));
    }
}

// Kinds 4 and 6 share slot 401; 7, 8 and 9 have a slot of their own, and the others open nothing
// besides slot 1. The timer is 180 for kinds 3 and 4 and 120 otherwise, so it does not follow the
// same grouping as the events.
TEST_F(StartMode, EventsAndTimerByKind) {
    struct Row {
        std::uint32_t kind;
        std::uint32_t slot;  // 0: none besides (1, 28)
        int routine;
        std::uint32_t timer;
    };
    const Row rows[] = {{0, 0, -1, 120},  {1, 0, -1, 120},  {2, 0, -1, 120}, {3, 0, -1, 180},
                        {4, 401, 32, 180}, {5, 0, -1, 120},  {6, 401, 32, 120}, {7, 403, 34, 120},
                        {8, 404, 35, 120}, {9, 402, 33, 120}, {10, 0, -1, 120}};
    for (const Row& row : rows) {
        // A new context for each row, because a slot opened by one kind would still be pending in
        // the next row and routine_of() would report it.
        fresh();
        c->game_mode.kind = row.kind;
        // Keeps the kind 5 row free of the race request, which the enter makes only with the start
        // flag set.
        c->start.start_flag = 0;
        c->scene_world.start_words.mission_byte = 1;
        ASSERT_TRUE(enter());
        EXPECT_EQ(routine_of(1), 28) << row.kind;
        for (std::uint32_t slot : {401u, 402u, 403u, 404u})
            EXPECT_EQ(routine_of(slot), slot == row.slot ? row.routine : -1) << row.kind << " " << slot;
        EXPECT_EQ(s().event_count, row.slot != 0 ? 2u : 1u);
        EXPECT_EQ(s().timer, row.timer);
        // Set to 1 before each enter, so the one kind that clears it, kind 9, stands out from
        // those that leave it alone.
        EXPECT_EQ(c->scene_world.start_words.mission_byte, row.kind == 9 ? 0 : 1);
    }
}

TEST_F(StartMode, KindFiveWithTheStartFlagRunsTheRaceRequestsOnAFreshStack) {
    c->game_mode.kind = 5;
    ASSERT_TRUE(enter());
    EXPECT_EQ(s().kind5_flag, 1u);
    ASSERT_GE(host.log.size(), 5u);
    EXPECT_EQ(host.log[3], "vehicle reset");
    EXPECT_EQ(host.log[4], "requests 46c2d0 1 ffffffff");
    EXPECT_EQ(neighbours.stack_size, 1024u);
    EXPECT_EQ(neighbours.stack_limit, 16);
    EXPECT_EQ(neighbours.stack_offset, 0);
    // The identity matrix: a fresh stack holds it as its first entry.
    EXPECT_EQ(neighbours.first_matrix,
              (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    // Without the start flag nothing is asked and the flag stays clear.
    host.log.clear();
    s().start_flag = 0;
    ASSERT_TRUE(enter());
    EXPECT_EQ(s().kind5_flag, 0u);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "requests 46c2d0 1 ffffffff"), 0);

    // Another kind with the flag: the flag word is written, nothing is asked.
    s().start_flag = 1;
    // Set by hand so that the 0 expected below can only come from the enter writing the word for
    // other kinds as well.
    s().kind5_flag = 1;
    c->game_mode.kind = 6;
    host.log.clear();
    ASSERT_TRUE(enter());
    EXPECT_EQ(s().kind5_flag, 0u);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "requests 46c2d0 1 ffffffff"), 0);
}

// The request comes after the enter has counted itself but before the countdown is set. That is
// why enter_count is 1 while the countdown is still 0 and not 360. The sequence stays inactive,
// and a later control pass returns without counting.
TEST_F(StartMode, AFailedRaceRequestFailsTheEnterAndTheHostHearsNothing) {
    c->game_mode.kind = 5;
    neighbours.requests_ok = false;
    native_runtime_request_mode(*c, 13);
    EXPECT_FALSE(native_runtime_mode_control(*c, services));
    EXPECT_EQ(s().failing_routine, 0x46C2D0u);
    EXPECT_EQ(s().active, 0);
    EXPECT_EQ(s().enter_count, 1u);
    EXPECT_EQ(std::count_if(host.log.begin(), host.log.end(),
                            [](const std::string& l) { return l.rfind("report", 0) == 0; }),
              0);
    EXPECT_EQ(c->race_mode.countdown, 0);  // the rest of the enter did not run
    // The control does nothing while inactive.
    host.log.clear();
    pass();
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(s().control_count, 0u);

    // An unregistered requests call fails the same way.
    guard.entries().race_requests_call = nullptr;
    EXPECT_FALSE(enter());
    // Exactly 1: the refusal earlier in this test came from a registered function and counts as no
    // hole.
    EXPECT_EQ(service_hole_count("native_race_requests_call", "module entry"), 1u);
    EXPECT_EQ(s().failing_routine, 0x46C2D0u);
    EXPECT_EQ(s().active, 0);
}

// The reset is asked before the enter counts itself and opens events, so a refusal leaves both
// counts at 0 and slot 1 unopened. This is earlier than a failed race request, which leaves
// enter_count at 1.
TEST_F(StartMode, ARefusedVehicleResetFailsTheEnterBeforeItsEvents) {
    neighbours.vehicle_ok = false;
    neighbours.vehicle_failing = 0x49FB20;
    EXPECT_FALSE(enter());
    EXPECT_EQ(s().failing_routine, 0x49FB20u);
    EXPECT_EQ(s().active, 0);
    EXPECT_EQ(s().enter_count, 0u);
    EXPECT_EQ(s().event_count, 0u);
    EXPECT_EQ(routine_of(1), -1);
    EXPECT_EQ(host.log.back(), "vehicle reset");

    // An unregistered reset has nothing to refuse.
    guard.entries().vehicle_creation_reset_49fa60 = nullptr;
    EXPECT_TRUE(enter());
    EXPECT_EQ(s().active, 1);
    EXPECT_EQ(s().enter_count, 1u);
}

// The leave clears the active word, and the control looks at that word before anything else. A
// pass after the leave therefore makes no calls and does not even raise control_count.
TEST_F(StartMode, TheLeaveCountsAndEndsTheSequence) {
    ASSERT_TRUE(enter());
    native_start_mode_leave(*c);
    EXPECT_EQ(s().leave_count, 1u);
    EXPECT_EQ(s().active, 0);
    host.log.clear();
    pass();
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(s().control_count, 0u);
}

// --- Steps 0 to 3 ------------------------------------------------------------------

TEST_F(StartMode, PresetFourWithAKindBelowThreeStopsInStepZeroAtEveryTick) {
    c->game_mode.kind = 1;
    s().preset = 4;
    at(0);
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(s().step, 0u);
    EXPECT_EQ(s().fail_count, 3u);
    EXPECT_EQ(s().course_loads, 0u);
    EXPECT_EQ(s().failing_routine, 0u);
}

// Course 1 of the game-mode loads: csc_data_2's three-stage course, placed
// by descriptor 7, over a synthetic descriptor pack and installation.
struct CourseOne {
    using Bytes8 = std::vector<std::uint8_t>;
    velora::test_support::OpenedInstall install;
    CourseAssetPack pack;

    // Builds one 120-byte course record. The four integers go to the offsets 4, 28, 44 and 48, and
    // the rest stays 0. The last two name the ids of the successor records, with -1 for none.
    static Bytes8 record(std::int32_t id, std::int32_t descriptor, std::int32_t a = -1, std::int32_t b = -1) {
        Bytes8 r(120, 0);
        for (const auto& [at, v] : {std::pair{4, id}, {28, descriptor}, {44, a}, {48, b}}) std::memcpy(&r[at], &v, 4);
        return r;
    }
    // Puts the same records under each of the names. The names are stored as hashes, and the
    // categories are sorted by hash below, so the caller may give the names in whatever order it
    // likes.
    static Bytes8 category_file(const std::vector<std::string>& names, const Bytes8& records) {
        velora::test_support::CategoryFilePlan plan;
        for (const std::string& name : names)
            plan.categories.push_back({velora::driving::runtime_category_hash_4f1260(name.c_str()), 3, records, {}});
        std::sort(plan.categories.begin(), plan.categories.end(),
                  [](const auto& x, const auto& y) { return x.hash < y.hash; });
        return velora::test_support::write_category_file(plan);
    }
    CourseOne() {
        // Record 1 is placed by descriptor 7 and names records 2 and 3 as its successors. Once
        // loaded these ids turn into the indices 1 and 2, as the course test expects.
        Bytes8 course = record(1, 7, 2, 3);
        for (const Bytes8& r : {record(2, 8), record(3, 9)}) course.insert(course.end(), r.begin(), r.end());
        velora::test_support::CoursePackPlan plan;
        for (std::uint32_t i = 0; i < 66; ++i) {
            velora::test_support::DescriptorRecordPlan rec;
            rec.id = 1000 + i;
            rec.body.assign(152, 0);
            // The position grows with the index, so it shows which descriptor was read: descriptor
            // 7 has id 1000 + 7 = 1007 and x = 7 + 1 = 8.
            const float x = static_cast<float>(i + 1);
            std::memcpy(rec.body.data() + 128, &x, 4);
            plan.records.push_back(rec);
        }
        for (std::uint32_t j = 0; j < 77; ++j) plan.words.push_back(500 + j);
        const Bytes8 bytes = velora::test_support::write_course_descriptor_pack(plan);
        // An EXPECT, because the ASSERT macros return from a void function and cannot be used in a
        // constructor.
        EXPECT_TRUE(velora::driving::course_descriptor_pack_open_r078(bytes.data(), bytes.size(), pack.descriptors));
        pack.course_blob = category_file({"csc_data_cvt_course"}, course);
        install.install.write("Scripts/bin/csc_data_2.bin", category_file({"csc_data_2_course", "csc_data_2"}, course));
    }
};

TEST_F(StartMode, AKindBelowThreeLoadsTheCourseOfItsPreset) {
    CourseOne course;
    c->game_mode.course_pack = &course.pack;
    c->game_mode.retail_store = &course.install.store;
    c->game_mode.kind = 2;
    s().preset = 1;  // course 1
    // Before the patterns below, since the enter itself copies the second stage copy over the
    // first and would be mistaken for a write of the load.
    at(0);
    // The stage copies hold a pattern, so that each of their bytes shows.
    std::memset(c->game_mode.course.first_copy, 0xCC, sizeof c->game_mode.course.first_copy);
    std::memset(c->game_mode.course.second_copy, 0xCC, sizeof c->game_mode.course.second_copy);
    const velora::test_support::ContextDiff d(*c);
    pass();
    {
        // Of the guest blocks, the course load alone: the first stage as the
        // application leaves it in both copies (descriptor 7's entry id
        // 1007, the secondary word 500 of record index 0, the successors'
        // indices 1 and 2), both identities, the placement at descriptor
        // 7's position (8, 0, 0), the depth 1 and the three records.
        CourseOne::Bytes8 stage = CourseOne::record(1, 7, 2, 3);
        for (const auto& [at, v] : {std::pair{20, 1007}, {24, 500}, {36, 1}, {40, 2}}) std::memcpy(&stage[at], &v, 4);
        velora::test_support::GuestWrites writes;
        writes.bytes(0x7D30A8, stage).bytes(0x7D2DE0, stage).u32(0x7D33C0, 1).u32(0x7D33C4, 3);
        EXPECT_TRUE(d.wrote(velora::test::course_matrices(writes, 8.0f)));
    }
    EXPECT_EQ(c->game_mode.loading.last_path, "\\Scripts\\bin\\csc_data_2.bin");
    EXPECT_EQ(s().course_loads, 1u);
    EXPECT_EQ(s().courses_loaded, 1u);
    EXPECT_EQ(s().fail_count, 0u);
    // One pass is enough: after the load, step 0 goes on through steps 1 to 3 in the same tick.
    EXPECT_EQ(s().step, 4u);
}

// course_loads counts attempts and courses_loaded only successes. A load that brings nothing is a
// stop, so two passes make two attempts and two fails, and the step stays 0.
TEST_F(StartMode, ACourseLoadThatChangesNothingStopsInStepZero) {
    c->game_mode.kind = 2;  // no course pack: nothing loads
    s().preset = 3;
    at(0);
    c->game_mode.course.word_a = c->game_mode.course.word_b = 7;  // a preparation's reset would show
    const velora::test_support::ContextDiff d(*c);
    pass();
    pass();
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    EXPECT_EQ(s().step, 0u);
    EXPECT_EQ(s().course_loads, 2u);
    EXPECT_EQ(s().courses_loaded, 0u);
    EXPECT_EQ(s().fail_count, 2u);
}

// Steps 0 to 2 need only the ready service and the module entries. The first start call, 0x456D60
// in step 3, then fails in each pass and counts one hole each time. loader_id_count stays 1, which
// shows that the steps already completed are not run again.
TEST_F(StartMode, WithoutAStartCallServiceStepsZeroToTwoCompleteAndStepThreeFailsAtEveryTick) {
    services.start_call = nullptr;
    at(0);
    for (int i = 0; i < 3; ++i) pass();
    EXPECT_EQ(s().step, 3u);
    EXPECT_EQ(s().failing_routine, 0x456D60u);
    EXPECT_EQ(s().fail_count, 3u);
    EXPECT_EQ(s().loader_id_count, 1u);
    EXPECT_EQ(service_hole_count("native_start_mode_control", "services.start_call"), 3u);
}

// With the network word set, step 5 gets two more calls after the scene owner and step 59 gets
// calls before and after 0x4557F0. In step 59, 0x4F53B0 answers 0 here, so 0x4F53A0 is asked as
// well and its 1 lets the step go on.
TEST_F(StartMode, NetworkPlayTakesAssetSeventyThreeAndItsRoutines) {
    struct Row {
        std::uint32_t network;
        std::uint32_t asset, bytes;
        Log step5_tail, step59;
    };
    const Row rows[] = {
        {0, 47, 10, {"49ba80"}, {"4557f0"}},
        {1, 73, 30, {"49ba80", "459210", "4f5360"}, {"4f53b0", "4f53a0", "4557f0", "4f5150"}},
    };
    for (const Row& row : rows) {
        neighbours.network = row.network;
        host.answer(0x49BA80, true, 1);
        host.answer(0x4557F0, true, 1);
        host.answer(0x4F53A0, true, 1);
        at(0);
        pass();
        EXPECT_EQ(s().loader_asset_id, row.asset);
        EXPECT_EQ(s().loader_bytes, row.bytes);
        pass();
        // The log still holds the first pass, so only the last entries are compared. The size is
        // cast to a signed type because it is subtracted from an iterator.
        Log tail(host.log.end() - static_cast<long>(row.step5_tail.size()), host.log.end());
        EXPECT_EQ(tail, row.step5_tail);
        host.log.clear();
        s().sub_step = 9;  // ends the pass after step 59
        pass();
        EXPECT_EQ(host.log, row.step59);
        EXPECT_EQ(s().step, 60u);
    }
}

TEST_F(StartMode, StepTwoStopsUntilTheLoadingAssetIsThereAndReadyAndLatchesItsSizeOnce) {
    loader.records.clear();
    at(2);
    // at(2) skips the step that picks the asset, and the enter has just cleared the id, so it is
    // given by hand.
    s().loader_asset_id = 47;
    pass();  // no asset
    loader.records.push_back({47, 2, {}});
    pass();  // an empty asset
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(s().size_latched, 0u);
    loader.records[0].bytes.assign(12, 1);
    host.not_ready[0x42DF90] = true;
    pass();
    EXPECT_EQ(host.log, (Log{"ready 42df90"}));
    EXPECT_EQ(s().loader_bytes, 12u);
    // The size is latched as soon as the asset has bytes, before the ready questions have been
    // answered with yes.
    EXPECT_EQ(s().size_latched, 1u);
    host.not_ready.clear();
    host.not_ready[0x4299A0] = true;
    // A different size while the step is still stopped: if 12 were read again on the retry,
    // loader_bytes would become 40.
    loader.records[0].bytes.assign(40, 1);
    host.log.clear();
    pass();
    EXPECT_EQ(host.log, (Log{"ready 42df90", "ready 4299a0"}));
    EXPECT_EQ(s().loader_bytes, 12u);  // latched once
    EXPECT_EQ(s().step, 2u);
    // One each for the missing asset, the empty asset and the two loaders that were not ready.
    EXPECT_EQ(s().fail_count, 4u);
    EXPECT_EQ(s().failing_routine, 0u);
    EXPECT_EQ(routine_of(389), -1);
    host.not_ready.clear();
    host.log.clear();
    pass();
    EXPECT_EQ(host.log, (Log{"ready 42df90", "ready 4299a0", "race end clear", "456d60", "55a930"}));
    EXPECT_EQ(routine_of(389), 15);
    EXPECT_EQ(s().step, 4u);
}

// The picture is wanted only with the start flag clear and for kinds 0, 6, 7, 8 and 9 among those
// tried. Presets 0, 1 and 3 show scenes 2, 3 and 1. If bank 0x2F is not bound, the sprite bank is
// asked to bind it; when that brings nothing, a hole is counted. In no row does a missing picture
// hold up the step.
TEST_F(StartMode, StepTwoShowsTheLoadingPictureOfThePreset) {
    struct Row {
        const char* name;
        std::uint32_t kind, preset;
        std::uint8_t start_flag;
        bool bank_bound, sprani_registered, sprani_binds;
        std::uint32_t sprite;  // token of the sprite created; 0 none
        bool sprani_asked;
        std::uint64_t bank_hole, preset_hole;
    };
    const Row rows[] = {
        {"bank scene found", 6, 0, 0, true, true, false, 0x2F0002, false, 0, 0},
        {"bank scene of preset 3", 9, 3, 0, true, true, false, 0x2F0001, false, 0, 0},
        {"bound by the sprite bank", 7, 1, 0, false, true, true, 0x2F0003, true, 0, 0},
        {"neither", 8, 2, 0, false, true, false, 0, true, 1, 0},
        {"neither, unregistered", 0, 2, 0, false, false, false, 0, false, 1, 0},
        {"preset 4", 6, 4, 0, true, true, true, 0, false, 0, 1},
        {"start flag", 6, 0, 1, true, true, true, 0, false, 0, 0},
        {"kind 3", 3, 0, 0, true, true, true, 0, false, 0, 0},
        {"kind 4", 4, 0, 0, true, true, true, 0, false, 0, 0},
        {"kind 5", 5, 0, 0, true, true, true, 0, false, 0, 0},
        {"kind 10", 10, 0, 0, true, true, true, 0, false, 0, 0},
    };
    for (const Row& row : rows) {
        fresh();
        c->game_mode.kind = row.kind;
        c->start.preset = row.preset;
        c->start.start_flag = row.start_flag;
        if (row.bank_bound) c->frontend.sprites.bind_timing(0x2F, bank_2f());
        neighbours.sprani_binds = row.sprani_binds;
        if (!row.sprani_registered) guard.entries().sprani_bind_bank = nullptr;
        // Starting at step 2 leaves out step 0, so the rows of kind 0 need no course to load.
        at(2);
        s().loader_asset_id = 47;
        s().preset = row.preset;
        pass();
        EXPECT_EQ(s().step, 4u) << row.name;
        EXPECT_EQ(c->frontend.sprites.group_count(2), row.sprite != 0 ? 1u : 0u) << row.name;
        if (row.sprite != 0) {
            // 128 is the first place of group 2, with 64 places to a group.
            EXPECT_EQ(c->frontend.sprites.get(128)->token, row.sprite) << row.name;
        }
        EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "sprani 2f"), row.sprani_asked ? 1 : 0) << row.name;
        EXPECT_EQ(service_hole_count("START 499CC0", "the loading bank 0x2F (428460 picture)"), row.bank_hole)
            << row.name;
        EXPECT_EQ(service_hole_count("START 499CC0", "preset above 3 (the PC pushes an undefined token)"),
                  row.preset_hole)
            << row.name;
    }
}

// The count goes up for kind 4, or when 0x456D60 answers 2 or more. The step holds only when the
// count was exactly 120 beforehand: 120 becomes 121 and the pass ends, then 121 becomes 122 and
// the step goes on. Kind 6 with an answer of 1 does not count at all, so a 120 there is harmless.
TEST_F(StartMode, StepThreeWaitsOnceAtOneHundredTwentyForKindFourAndTwoPlayers) {
    struct Row {
        std::uint32_t kind, r, waits;
        bool waits_this_pass;
        std::uint32_t waits_after;
    };
    const Row rows[] = {
        {4, 0, 120, true, 121}, {4, 0, 119, false, 120}, {4, 0, 121, false, 122},
        {6, 2, 120, true, 121}, {6, 3, 5, false, 6},     {6, 1, 120, false, 120},
    };
    for (const Row& row : rows) {
        c->game_mode.kind = row.kind;
        host.answer(0x456D60, true, row.r);
        at(3);
        // After at(), because the enter clears the wait count.
        s().waits = row.waits;
        pass();
        EXPECT_EQ(s().waits, row.waits_after);
        EXPECT_EQ(s().step, row.waits_this_pass ? 3u : 4u);
        EXPECT_EQ(host.log, row.waits_this_pass ? (Log{"456d60"}) : (Log{"456d60", "55a930"}));
        if (row.waits_this_pass) {
            host.log.clear();
            pass();  // the next pass advances
            EXPECT_EQ(s().step, 4u);
            EXPECT_EQ(s().waits, row.waits_after + 1);
        }
    }
}

// The extra calls follow an answer from 0x55A930 that is not 0. By then the step has already moved
// on, so a failure ends the pass and is recorded, but the next pass begins with step 4's 0x427DB0
// and the extra calls are not made again.
TEST_F(StartMode, StepThreeRunsItsExtraCallsWhen55A930AnswersAndAFailedCallRetriesAtTheNextStep) {
    host.answer(0x55A930, true, 1);
    at(3);
    pass();
    EXPECT_EQ(host.log, (Log{"456d60", "55a930", "46c2c0 0", "448ad0 1ee 7"}));
    EXPECT_EQ(s().step3_flag, 1u);
    EXPECT_EQ(s().step, 4u);

    // The step is already 4 when the extra calls run: a failure there is
    // not tried again.
    host.answer(0x448AD0, false, 0);
    at(3);
    pass();
    EXPECT_EQ(s().step3_flag, 0u);
    EXPECT_EQ(s().failing_routine, 0x448AD0u);
    EXPECT_EQ(s().step, 4u);
    host.log.clear();
    host.answer(0x55A930, true, 0);
    pass();
    EXPECT_EQ(host.log.front(), "427db0");
}

// --- Steps 4, 5 and 59 ---------------------------------------------------------------

TEST_F(StartMode, StepFiveAsksEachLoaderWhen55A930AnswersAndStopsOnAZeroAnswer) {
    host.answer(0x55A930, true, 1);
    host.answer(0x448960, true, 1);
    host.answer(0x46C2F0, true, 1);
    host.answer(0x46C240, true, 1);
    host.answer(0x46C4D0, true, 1);
    host.answer(0x49BA80, true, 1);
    // Step 4 closes this slot, so it is marked as running first; the close-pending flag below then
    // shows the change.
    c->events.slots[383].flags = velora::driving::kEventRunning;
    at(4);
    pass();
    EXPECT_EQ(host.log, (Log{"427db0", "55a930", "448960 1ee", "55a930", "46c2f0", "55a930", "46c240", "55a930",
                             "46c4d0", "49ba80"}));
    EXPECT_EQ(s().step, 59u);
    EXPECT_EQ(c->events.slots[383].flags, velora::driving::kEventClosePending);

    struct Row {
        std::uint32_t zero;  // the routine answering 0
        std::size_t calls;   // calls made in the stopped pass
    };
    // Counted from step 5 alone: question and loader make two calls each, so the third loader is
    // call 6, and the scene owner follows the four pairs as call 9.
    for (const Row row : {Row{0x448960, 2}, Row{0x46C2F0, 4}, Row{0x46C240, 6}, Row{0x46C4D0, 8}, Row{0x49BA80, 9}}) {
        host.answer(row.zero, true, 0);
        at(5);
        pass();
        EXPECT_EQ(host.log.size(), row.calls) << std::hex << row.zero;
        EXPECT_EQ(s().step, 5u);
        EXPECT_EQ(s().fail_count, 1u);
        EXPECT_EQ(s().failing_routine, 0u);
        // Puts the answer back so that the next row has only its own routine answering 0.
        host.answer(row.zero, true, 1);
    }
}

// Nothing within step 5 is remembered between passes, unlike step 64 with its index. The second
// pass asks 0x55A930 four times again before it gets back to the call that failed.
TEST_F(StartMode, AFailingCallRetriesItsStepFromTheBeginningAtEveryTick) {
    host.answer(0x49BA80, false, 0);
    at(5);
    pass();
    pass();
    EXPECT_EQ(host.log, (Log{"55a930", "55a930", "55a930", "55a930", "49ba80", "55a930", "55a930", "55a930",
                             "55a930", "49ba80"}));
    EXPECT_EQ(s().failing_routine, 0x49BA80u);
    EXPECT_EQ(s().fail_count, 2u);
    EXPECT_EQ(s().step, 5u);
}

// 0x46C380 works the other way round from the loaders: 0 lets the step go on to 0x4F03A0, and any
// other answer stops it. The start flag is cleared so that the enter makes no race request of its
// own.
TEST_F(StartMode, KindFiveChecks46C380InStepFive) {
    c->game_mode.kind = 5;
    c->start.start_flag = 0;
    host.answer(0x49BA80, true, 1);
    at(5);
    pass();
    EXPECT_EQ(host.log, (Log{"55a930", "55a930", "55a930", "55a930", "49ba80", "46c380", "4f03a0 0"}));
    EXPECT_EQ(s().step, 59u);
    host.answer(0x46C380, true, 1);
    at(5);
    pass();
    EXPECT_EQ(host.log.back(), "46c380");
    EXPECT_EQ(s().step, 5u);
    EXPECT_EQ(s().fail_count, 1u);
}

// 0x4F53A0 is asked only when 0x4F53B0 answers 0, and a second 0 stops the step. When 0x4F53B0
// answers 1 the other question is left out and 0x4557F0 decides. Each retry begins again at
// 0x4F53B0.
TEST_F(StartMode, StepFiftyNineStopsWhenTheNetworkOrTheCarsAreNotReady) {
    neighbours.network = 1;
    host.answer(0x4F53B0, true, 0);
    host.answer(0x4F53A0, true, 0);
    at(59);
    pass();
    EXPECT_EQ(host.log, (Log{"4f53b0", "4f53a0"}));
    EXPECT_EQ(s().fail_count, 1u);
    host.answer(0x4F53B0, true, 1);
    host.answer(0x4557F0, true, 0);
    host.log.clear();
    pass();
    EXPECT_EQ(host.log, (Log{"4f53b0", "4557f0"}));
    EXPECT_EQ(s().fail_count, 2u);
    EXPECT_EQ(s().step, 59u);
}

// --- Step 60 ----------------------------------------------------------------------

TEST_F(StartMode, StepSixtyOpensTheGhostsOrRecordsByKind) {
    struct Row {
        std::uint32_t kind, answer_4962a0;
        Log calls;
    };
    const Row rows[] = {
        {7, 0, {"440380", "440880", "4f0d10 0", "4f0d10 1"}},
        {0, 0, {"440380", "440870", "4f0d10 0", "4f0d10 1"}},
        {6, 0, {"440380", "4962a0", "4f0d10 0", "4f0d10 1"}},
        {1, 1, {"440380", "4962a0", "440880", "4f0d10 0", "4f0d10 1"}},
    };
    for (const Row& row : rows) {
        c->game_mode.kind = row.kind;
        host.answer(0x4962A0, true, row.answer_4962a0);
        host.answer(0x4962D0, false, 0);  // ends the pass after sub-step 0
        at(60, 0);
        pass();
        // Removes the "4962d0" of sub-step 1, whose failure was only used to end the pass.
        host.log.pop_back();
        EXPECT_EQ(host.log, row.calls) << row.kind;
        EXPECT_EQ(s().sub_step, 1u);
        EXPECT_EQ(s().step60_event_count, 9u);
        const std::pair<std::uint32_t, int> events[] = {{359, 50}, {385, 13}, {390, 67}, {391, 20}, {397, 27},
                                                         {388, 14}, {383, 23}, {387, 52}, {362, 55}};
        for (const auto& [slot, routine] : events) EXPECT_EQ(routine_of(slot), routine) << slot;
    }
}

// The first routine and the rest work in opposite ways. An answer from 0x4962D0 wants the extra
// event at once and ends the chain, while an answer from one of the other four ends it without the
// event. If all five answer 0 the event is wanted too. Independently of the chain, kinds 3 and 4
// add slot 394 and an answer from 0x55A930 adds slot 400.
TEST_F(StartMode, SubStepOneWantsTheExtraEventWhenTheChainAnswersZero) {
    struct Row {
        std::uint32_t nonzero;  // the routine of the chain answering 1; 0 none
        std::uint32_t kind, q;
        Log chain;
        bool extra;
    };
    const Row rows[] = {
        {0x4962D0, 6, 0, {"4962d0"}, true},
        {0x4999A0, 6, 0, {"4962d0", "4999a0 6"}, false},
        {0x4957F0, 4, 0, {"4962d0", "4999a0 4", "4957f0"}, false},
        {0x48B310, 3, 1, {"4962d0", "4999a0 3", "4957f0", "48b310"}, false},
        {0x495490, 6, 1, {"4962d0", "4999a0 6", "4957f0", "48b310", "495490"}, false},
        {0, 4, 1, {"4962d0", "4999a0 4", "4957f0", "48b310", "495490"}, true},
    };
    for (const Row& row : rows) {
        fresh();
        c->game_mode.kind = row.kind;
        if (row.nonzero != 0) host.answer(row.nonzero, true, 1);
        host.answer(0x55A930, true, row.q);
        host.answer(0x4518A0, false, 0);  // ends the pass after sub-step 1
        at(60, 1);
        pass();
        Log expected = row.chain;
        expected.push_back("55a930");
        expected.push_back("4518a0");
        EXPECT_EQ(host.log, expected);
        EXPECT_EQ(routine_of(363), row.extra ? 57 : -1) << std::hex << row.nonzero;
        EXPECT_EQ(routine_of(394), row.kind == 3 || row.kind == 4 ? 60 : -1);
        EXPECT_EQ(routine_of(364), 59);
        EXPECT_EQ(routine_of(400), row.q != 0 ? 31 : -1);
        // Slot 364 is opened in every row and makes the first 1. The last row, with the extra
        // event, kind 4 and an answer from 0x55A930, comes to 4.
        EXPECT_EQ(s().step60_event_count,
                  1u + (row.extra ? 1 : 0) + (row.kind == 3 || row.kind == 4 ? 1 : 0) + (row.q != 0 ? 1 : 0));
        EXPECT_EQ(s().sub_step, 2u);
    }
}

// Each call of a step that fails ends the pass there: the step stays, the
// routine is named, and nothing after it is called.
TEST_F(StartMode, EachFailingCallEndsThePassAtIt) {
    struct Pre {
        std::uint32_t x86;
        bool ok;
        std::uint32_t result;
    };
    struct Row {
        const char* name;
        std::uint32_t step, sub_step, kind, network;
        std::vector<Pre> answers;  // queued in order, a routine's answers one call each
        std::uint32_t failing;
        const char* last;          // the failing call as the log shows it
    };
    // A routine not listed in a row succeeds with 0, so rows list the answers needed to reach the
    // failing call and then the failure. In the second 4f0d10 row, one queued success lets the
    // call with 0 pass and the next one, with 1, fails.
    const Row rows[] = {
        {"step 5, the network's first", 5, 0, 6, 1, {{0x49BA80, true, 1}, {0x459210, false, 0}}, 0x459210, "459210"},
        {"step 5, the network's second", 5, 0, 6, 1, {{0x49BA80, true, 1}, {0x4F5360, false, 0}}, 0x4F5360, "4f5360"},
        {"step 59, the network's last", 59, 0, 6, 1,
         {{0x4F53B0, true, 1}, {0x4557F0, true, 1}, {0x4F5150, false, 0}}, 0x4F5150, "4f5150"},
        {"step 60, 440880 after 4962a0 answers", 60, 0, 6, 0, {{0x4962A0, true, 1}, {0x440880, false, 0}}, 0x440880,
         "440880"},
        {"step 60, the first 4f0d10", 60, 0, 6, 0, {{0x4F0D10, false, 0}}, 0x4F0D10, "4f0d10 0"},
        {"step 60, the second 4f0d10", 60, 0, 6, 0, {{0x4F0D10, true, 0}, {0x4F0D10, false, 0}}, 0x4F0D10, "4f0d10 1"},
        {"sub-step 1, 4957f0", 60, 1, 6, 0, {{0x4957F0, false, 0}}, 0x4957F0, "4957f0"},
        {"sub-step 1, 48b310", 60, 1, 6, 0, {{0x48B310, false, 0}}, 0x48B310, "48b310"},
        {"sub-step 1, 495490", 60, 1, 6, 0, {{0x495490, false, 0}}, 0x495490, "495490"},
        {"step 65, kind 3", 65, 0, 3, 0, {{0x43FA90, true, 1}, {0x4EDCE0, false, 0}}, 0x4EDCE0, "4edce0 1"},
        {"step 65, kind 4", 65, 0, 4, 0, {{0x43FA90, true, 1}, {0x4EDCE0, false, 0}}, 0x4EDCE0, "4edce0 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fresh();
        c->game_mode.kind = row.kind;
        neighbours.network = row.network;
        // Queued before at() without being used up early, because the enter has no services and so
        // makes no start calls.
        for (const Pre& a : row.answers) host.then(a.x86, a.ok, a.result);
        at(row.step, row.sub_step);
        const std::uint32_t fails = s().fail_count;
        pass();
        ASSERT_FALSE(host.log.empty());
        EXPECT_EQ(host.log.back(), row.last);
        EXPECT_EQ(s().failing_routine, row.failing);
        EXPECT_EQ(s().fail_count, fails + 1);
        EXPECT_EQ(s().step, row.step);
    }
}

TEST_F(StartMode, TheVoiceValueByIndexPlayersAndCourseWord) {
    // The second half repeats the first 15 entries, so index 16 gives the same 12 as index 1. 30
    // is the first index past the end.
    const std::uint32_t table[30] = {11, 12, 14, 11, 13, 14, 13, 12, 11, 11, 11, 12, 11, 11, 11,
                                     11, 12, 14, 11, 13, 14, 13, 12, 11, 11, 11, 12, 11, 11, 11};
    for (std::uint32_t word_44c2d0 : {0u, 15u, 7u}) {
        for (std::uint32_t index = 0; index <= 30; ++index) {
            // The extra 0x100 would push every index past the table if the whole word were used.
            host.answer(0x48B140, true, 0x100 | index);  // only the low byte counts
            host.answer(0x44C2D0, true, word_44c2d0);
            at(60, 3);
            pass();
            // An index past the table is a stop in sub-step 3: no voice is set, the step stays 60
            // and the fail is counted.
            if (index == 30) {
                EXPECT_EQ(host.log, (Log{"456d60", "48b140"}));
                EXPECT_EQ(s().step, 60u);
                EXPECT_EQ(s().fail_count, 1u);
                continue;
            }
            std::uint32_t value = table[index];
            const bool asks = value == 12 || value == 13;
            // Only 12 and 13 depend on the word from 0x44C2D0, and of the three words tried only 7
            // changes them, to 11. Index 1 therefore gives 12, 12 and 11 for the words 0, 15 and
            // 7.
            if (asks && word_44c2d0 == 7) value = 11;
            Log expected{"456d60", "48b140"};
            if (asks) expected.push_back("44c2d0");
            expected.push_back(text("4871a0", {value}));
            EXPECT_EQ(host.log, expected) << index << " " << word_44c2d0;
            EXPECT_EQ(s().voice_value, value);
            EXPECT_EQ(s().step, 64u);
        }
    }
    // Two players or more: 10, without asking the car.
    host.answer(0x456D60, true, 2);
    at(60, 3);
    pass();
    EXPECT_EQ(host.log, (Log{"456d60", "4871a0 a"}));
    EXPECT_EQ(s().voice_value, 10u);
}

// --- Steps 64 and 65 ------------------------------------------------------------------

TEST_F(StartMode, StepSixtyFourResumesAtTheCallThatFailed) {
    host.answer(0x45A920, true, 0);
    at(64);
    pass();
    EXPECT_EQ(host.log, (Log{"45a920"}));
    EXPECT_EQ(s().step64_index, 0u);
    EXPECT_EQ(s().fail_count, 1u);
    host.answer(0x45A920, true, 1);
    // Fails once only. When the queue is empty the call falls back to success with 0, which is
    // enough here; only 0x45A920 stopped the step on a 0.
    host.then(0x4299C0, false, 0);
    // Ends the pass at the first call of step 65, so the log shows nothing beyond step 64's work.
    host.answer(0x43FA90, false, 0);
    host.log.clear();
    pass();
    EXPECT_EQ(host.log, (Log{"45a920", "4999f0", "428600", "42dfb0 15", "42dfb0 2f", "4299c0 2f"}));
    EXPECT_EQ(s().step64_index, 5u);
    EXPECT_EQ(s().failing_routine, 0x4299C0u);
    host.log.clear();
    pass();
    EXPECT_EQ(host.log, (Log{"4299c0 2f", "42dfb0 49", "4299c0 49", "43fa90"}));
    EXPECT_EQ(s().step, 65u);
    EXPECT_EQ(s().step64_index, 8u);
    // An index above 8 does nothing.
    at(64);
    s().step64_index = 9;
    pass();
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(s().step, 64u);
}

// The first answer decides whether the start finishes: if so, mode 16 is requested and the
// countdown is set to 180. The second, when 0, takes 1 off the countdown, giving 179 after a
// finish or 49 from 50 without one. The third, when not 0, requests mode 29 in either case, over
// whatever was requested before.
TEST_F(StartMode, StepSixtyFiveByItsThreeAnswers) {
    struct Row {
        std::uint32_t kind, a, b, c;
        Log calls;
        std::uint32_t requested, pending;
        std::int16_t countdown;
        std::uint32_t finishes, fails;
    };
    const Row rows[] = {
        {6, 1, 1, 0, {"43fa90", "43f9c0", "44fce0 0", "43f980"}, 0, 0, 180, 1, 0},
        {6, 1, 0, 0, {"43fa90", "43f9c0", "44fce0 0", "43f980"}, 0, 0, 179, 1, 0},
        {3, 1, 1, 0, {"43fa90", "4edce0 1", "43f9c0", "44fce0 0", "43f980"}, 0, 0, 180, 1, 0},
        {4, 1, 0, 0, {"43fa90", "4edce0 1", "43f9c0", "44fce0 0", "43f980"}, 0, 0, 179, 1, 0},
        {4, 0, 1, 0, {"43fa90", "43f9c0", "44fce0 0", "43f980"}, 2, 1, 50, 0, 1},
        {6, 0, 0, 0, {"43fa90", "43f9c0", "44fce0 0", "43f980"}, 2, 1, 49, 0, 1},
        {6, 0, 1, 3, {"43fa90", "43f9c0", "44fce0 0", "43f980"}, 29, 1, 50, 0, 1},
        {6, 1, 1, 3, {"43fa90", "43f9c0", "44fce0 0", "43f980"}, 29, 1, 180, 1, 0},
    };
    for (const Row& row : rows) {
        c->game_mode.kind = row.kind;
        host.answer(0x43FA90, true, row.a);
        host.answer(0x43F9C0, true, row.b);
        host.answer(0x43F980, true, row.c);
        at(65);
        c->mode.requested = 2;  // an earlier request, still waiting
        c->mode.request_pending = 1;
        c->race_mode.countdown = 50;
        pass();
        EXPECT_EQ(host.log, row.calls);
        // Without a finish the earlier request for mode 2 must survive, unless the third answer
        // replaces it.
        const std::uint32_t requested = row.a != 0 ? 16 : 2;
        EXPECT_EQ(c->mode.requested, row.c != 0 ? 29u : requested) << row.kind << row.a << row.b << row.c;
        EXPECT_EQ(c->mode.request_pending, 1u);
        EXPECT_EQ(c->race_mode.countdown, row.countdown);
        EXPECT_EQ(s().finish_count, row.finishes);
        EXPECT_EQ(s().fail_count, row.fails);
        // Once finished, step 65 calls nothing more.
        host.log.clear();
        pass();
        // A finished step falls silent, while an unfinished one makes its calls again in the next
        // pass.
        EXPECT_EQ(host.log.empty(), row.finishes == 1);
    }
}

TEST_F(StartMode, AStepAboveSixtyFiveDoesNothing) {
    at(66);
    pass();
    EXPECT_TRUE(host.log.empty());
    // The pass itself is still counted, since the sequence is active; only the steps have nothing
    // to do.
    EXPECT_EQ(s().control_count, 1u);
    EXPECT_EQ(s().fail_count, 0u);
}

TEST_F(StartMode, EveryPassBeginsWithAZeroResultWord) {
    // Leaves 77 behind together with the failure. The second pass calls 0x456D60 and 0x55A930, so
    // three arrivals are recorded, and the second of them would be 77 if the word were carried
    // over.
    host.then(0x456D60, false, 77);
    at(3);
    pass();
    pass();
    EXPECT_EQ(host.arrivals, (std::vector<std::uint32_t>{0, 0, 0}));
}

// --- Step 65 through the start-owned calls ---------------------------------------------

// 0x43F980 answers the mode argument of this pass, not the requested or the
// current mode: a pass argument of 0 lets step 65 request the race even
// while 29 is what the mode state asked for last.
TEST_F(StartMode, StepSixtyFiveOverTheStartOwnedCallsRequestsTheRaceByThePassArgument) {
    struct Row {
        std::uint32_t pass_argument;
        std::uint32_t requested;
    };
    for (const Row row : {Row{0, 16}, Row{5, 29}}) {
        host.forward = [this](std::uint32_t x86, const std::uint32_t* args, std::size_t count, std::uint32_t& result) {
            return native_start_owned_call(*c, x86, args, count, result);
        };
        at(65);
        c->race_mode.countdown = 1;  // 0x43FA90 counts it to 0: done
        c->mode.current = 13;
        c->mode.requested = 29;
        c->mode.request_pending = 0;
        c->mode.pass_argument = row.pass_argument;
        const NativeStartOwnedWords& o = c->start.owned;
        // Copied before the pass, because o is a reference into the live state and its count moves
        // with the call.
        const std::uint32_t calls = o.calls_44fce0;
        const velora::test_support::GuestDiff diff(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&o), sizeof o), 0);
        pass();
        EXPECT_EQ(host.log, (Log{"43fa90", "43f9c0", "44fce0 0", "43f980"}));
        // Of the start-owned words only 0x44FCE0's count moves: its loader is busy.
        const auto at = static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(&o.calls_44fce0) -
                                                   reinterpret_cast<const std::uint8_t*>(&o));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(at, calls + 1)));
        EXPECT_EQ(s().fail_count, 0u);
        EXPECT_EQ(s().finish_count, 1u);
        // An argument of 0 lets the request for 16 stand; with 5, 0x43F980 gives an answer that is
        // not 0 and mode 29 takes its place.
        EXPECT_EQ(c->mode.requested, row.requested);
        EXPECT_EQ(c->mode.request_pending, 1u);
        EXPECT_EQ(c->race_mode.countdown, 179);  // the hold byte is clear
    }
}

// The id slots of 0x4299C0 and 0x42DFB0 take two and three ids a sequence;
// without the enter's reset a second start would stall in step 64.
TEST_F(StartMode, ASecondStartRunsStepSixtyFourAgainOverTheStartOwnedCalls) {
    host.forward = [this](std::uint32_t x86, const std::uint32_t* args, std::size_t count, std::uint32_t& result) {
        return native_start_owned_call(*c, x86, args, count, result);
    };
    for (int start = 0; start < 2; ++start) {
        at(64);
        c->race_mode.countdown = 400;  // step 65 keeps waiting
        // The start-owned words the pass writes, each by its name.
        const NativeStartOwnedWords& o = c->start.owned;
        // A copy, not a reference: the call counts are expected to be one more than here, so they
        // need not start at 0 for either start.
        const NativeStartOwnedWords before = o;
        const auto at_of = [&o](const auto& field) {
            return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(&field) -
                                              reinterpret_cast<const std::uint8_t*>(&o));
        };
        const velora::test_support::GuestDiff diff(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&o), sizeof o), 0);
        pass();
        // Step 64's calls take their ids and count themselves; step 65 asks
        // 0x44FCE0 of a busy loader, which counts and keeps nothing.
        velora::test_support::GuestWrites taken;
        // The ids stand in call order: 0x2F and 0x49 for 0x4299C0, and 0x15, 0x2F and 0x49 for
        // 0x42DFB0. Both starts must fill the slots from 0, which the second can do only after the
        // enter has emptied them.
        taken.u32(at_of(o.ids_4299c0[0]), 0x2F).u32(at_of(o.ids_4299c0[1]), 0x49).u32(at_of(o.ids_4299c0_count), 2);
        taken.u32(at_of(o.ids_42dfb0[0]), 0x15).u32(at_of(o.ids_42dfb0[1]), 0x2F).u32(at_of(o.ids_42dfb0[2]), 0x49);
        taken.u32(at_of(o.ids_42dfb0_count), 3);
        taken.u32(at_of(o.calls_45a920), before.calls_45a920 + 1).u32(at_of(o.calls_4999f0), before.calls_4999f0 + 1);
        taken.u32(at_of(o.calls_428600), before.calls_428600 + 1).u32(at_of(o.calls_44fce0), before.calls_44fce0 + 1);
        EXPECT_TRUE(diff.wrote(taken)) << start;
        EXPECT_EQ(s().step, 65u) << start;
        EXPECT_EQ(s().step64_index, 8u);
        EXPECT_EQ(s().failing_routine, 0u);
    }
}

TEST_F(StartMode, TheEnterStartsTheSceneOwnersRecordsAfresh) {
    // Leaves a fault with a routine and a text in the start state, so the three checks after the
    // enter have something to find cleared.
    scene_owner_fault_at(c->start, 0x49B390, "first");
    c->scene_world.model_resources = {4, 5};
    c->scene_world.model_resource_count = 2;
    c->scene_world.collision.lanes = {2, 2, 2, 2};
    c->scene_world.collision.state = 2;
    c->scene_world.objects.stage_objects.state = kLaneAdmitted;
    c->scene_world.objects.object_table.bytes = {1, 2, 3};
    c->start.stage_word = 9;
    ASSERT_TRUE(enter());
    EXPECT_EQ(c->start.first_missing_service, 0u);
    EXPECT_EQ(c->start.next_service, 0u);
    EXPECT_TRUE(c->start.fault_text.empty());
    EXPECT_TRUE(c->scene_world.model_resources.empty());
    EXPECT_EQ(c->scene_world.model_resource_count, 0u);
    EXPECT_EQ(c->scene_world.collision.lanes, (std::array<std::uint32_t, 4>{}));
    EXPECT_EQ(c->scene_world.collision.state, 0u);
    EXPECT_EQ(c->scene_world.objects.stage_objects.state, kLaneNotAsked);
    EXPECT_TRUE(c->scene_world.objects.object_table.bytes.empty());
    EXPECT_EQ(c->start.stage_word, 5u);
}

// --- The environment switches ---------------------------------------------------------

// Runs only in a child started with both switches set.
TEST(StartSwitchesChild, ReadFromTheEnvironment) {
    // In an ordinary run of the whole test program the variable is absent and the test is skipped;
    // the parent test sets it for its child processes.
    if (std::getenv("VLR_680AD4_TRACE") == nullptr) GTEST_SKIP() << "child of StartSwitches.AreReadOnce";
    const NativeStartSwitches& s = native_start_switches();
    std::printf("old=%d trace=%d\n", s.old_traffic ? 1 : 0, s.trace ? 1 : 0);
    // The parent reads this line from the process output, so it is pushed out at once.
    std::fflush(stdout);
}

TEST(StartSwitches, AreReadOnce) {
    // The switches are read once per process, so each combination needs a process of its own;
    // changing the environment within this one could come too late.
    const auto both = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=StartSwitchesChild.*"},
        {"VLR_680AD4_OLD=1", "VLR_680AD4_TRACE=1"});
    ASSERT_EQ(both.exit_code, 0) << both.output;
    EXPECT_NE(both.output.find("old=1 trace=1\n"), std::string::npos) << both.output;
    const auto trace = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=StartSwitchesChild.*"}, {"VLR_680AD4_TRACE=1"},
        {"VLR_680AD4_OLD"});
    ASSERT_EQ(trace.exit_code, 0) << trace.output;
    EXPECT_NE(trace.output.find("old=0 trace=1\n"), std::string::npos) << trace.output;
}

}  // namespace

namespace {

// Here the user pointer is the context itself and not a Host, so nothing is logged and the real
// start-owned routine answers. The services table must be built with the matching pointer.
bool forward_start_call(void* user, std::uint32_t x86, const std::uint32_t* words, std::size_t count,
                        std::uint32_t& result) {
    return native_start_owned_call(*static_cast<NativeRuntimeContext*>(user), x86, words, count, result);
}

bool forward_start_ready(void* user, std::uint32_t x86) {
    return native_start_owned_resource_ready(*static_cast<NativeRuntimeContext*>(user), x86);
}

void ignore_report(void*, std::uint32_t, std::uint32_t, P) {}

}  // namespace

// Mode 13 run by the mode control over the registered neighbours and the
// real start-owned calls: the start gets through the loading asset and the
// voice set and then waits in step 5 for the scene owner, whose first step
// stops at the first service the installation cannot answer.
TEST(StartModeOverTheRuntime, WaitsInStepFiveNamingTheFirstMissingService) {
    velora::driving::service_hole_reset_for_tests();
    auto c = std::make_unique<NativeRuntimeContext>();
    c->mode_table[13] = {0, 0x49DB20, 0x49DD40, 0x499D80};
    LoaderAssetPack loader;
    loader.records.push_back({47, 2, std::vector<std::uint8_t>(10, 0xA5)});
    c->frontend.loader_pack = &loader;
    c->frontend.event.shared_result = 1;
    c->frontend.event.shared_loader.step = 6;
    c->frontend.loader.parts_loaded = 3;
    c->frontend.loader.more_to_load = 0;  // the bulk loader is done
    c->game_mode.kind = 6;
    c->start.start_flag = 1;
    const NativeModeServices services{c.get(), ignore_report, forward_start_ready, forward_start_call};

    ASSERT_TRUE(native_runtime_request_mode(*c, 13));
    // The first tick enters and runs steps 0 to 3, the second runs step 4 and reaches step 5, and
    // the other two try step 5 again.
    for (int tick = 0; tick < 4; ++tick) native_runtime_mode_control(*c, services);

    const NativeStartModeState& s = c->start;
    EXPECT_EQ(c->mode.current, 13u);
    EXPECT_EQ(s.active, 1u);
    EXPECT_EQ(s.enter_count, 1u);
    EXPECT_EQ(s.step, 5u);
    EXPECT_EQ(s.loader_asset_id, 47u);
    EXPECT_EQ(s.loader_bytes, 10u);
    EXPECT_EQ(s.size_latched, 1u);
    // Still 0 after three fails: the scene owner's call succeeds and answers 0, so the missing
    // service is named in first_missing_service and not here.
    EXPECT_EQ(s.failing_routine, 0u);
    // Step 5's zero answer from 0x49BA80 is a stop: once in the pass that
    // reached step 5 and once in each of the two passes after it.
    EXPECT_EQ(s.owned.scene_owner_calls, 3u);
    EXPECT_EQ(s.owned.scene_owner_completed, 0u);
    EXPECT_EQ(s.fail_count, 3u);
    // The scene owner ran from 5 through its loader requests of scene 61:
    // the installation holds no loader asset 43 of group 8, so the request
    // (0x42DEB0) is the first missing service, the step waits at 62 and the
    // start names it in every pass after.
    EXPECT_EQ(s.first_missing_service, 0x42DEB0u);
    EXPECT_EQ(s.next_service, 0x42DEB0u);
    EXPECT_EQ(s.stage_word, 62u);
    EXPECT_EQ(s.fault_text, "retail resource 43/8 unavailable");
}

}  // namespace VLR_UNITY_ID
}  // namespace
