/*
 * Runs the staged loader over scripted fakes and compares the text of the calls it makes, the
 * stage word it leaves in the owner record and the answer it returns. Script is the shared state:
 * the free functions reach it through a void pointer, log what they were asked and, where they
 * return a value, take it from there. A table row can so make a load step succeed, wait or fail.
 * The stage word carries progress between calls, and a step that waits must leave it where the
 * next frame can go on. Rows build their own Script and Owner, so none depends on an earlier one.
 */
#include "runtime/frontend_loader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/object_records.h"
#include "runtime/service_hole.h"

namespace {

using namespace velora::driving;
using u32 = std::uint32_t;
using Lines = std::vector<std::string>;
namespace ol = owner_layout;

// Numbers print in hex without a prefix, so routine 0x427700 with argument 0x45a7 gives "call
// 427700 45a7". The buffer is refilled for each piece, so its 24 bytes bound one piece and not the
// line: "request" with an eight-digit routine needs 17, end mark included.
std::string line(const char* what, u32 routine, const u32* args, u32 count) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%s %x", what, routine);
    std::string s = buf;
    for (u32 i = 0; i < count; ++i) {
        std::snprintf(buf, sizeof buf, " %x", args[i]);
        s += buf;
    }
    return s;
}

// Answers by routine: a queue of scripted answers first, then the standing
// answer (0 when none); every call is recorded.
struct Script {
    // A queue is used up from the front: {0, 1} for 0x427700 lets the first name pass, holds the
    // second and leaves a third call to the standing answer.
    std::map<u32, std::deque<u32>> next;
    std::map<u32, u32> standing;
    Lines calls;
    u32 answer(u32 routine) {
        // Indexing adds an empty queue for a routine nobody scripted, which then falls through to
        // the standing answer.
        auto& q = next[routine];
        if (!q.empty()) {
            const u32 a = q.front();
            q.pop_front();
            return a;
        }
        return standing.count(routine) ? standing[routine] : 0;
    }
};
Script& script(void* u) { return *static_cast<Script*>(u); }

u32 scripted(void* u, u32 routine, const u32* args, u32 count) {
    script(u).calls.push_back(line("call", routine, args, count));
    return script(u).answer(routine);
}
// The offset goes last and in decimal, unlike the hex arguments: "@1308" is offset 0x51c in the
// owner.
u32 scripted_this(void* u, u32 routine, Bytes, unsigned long offset, const u32* args, u32 count) {
    script(u).calls.push_back(line("this", routine, args, count) + " @" + std::to_string(offset));
    return script(u).answer(routine);
}
// Screen slots are not called by routine address, so their answers are filed under 0xF000 plus the
// slot: standing[0xF004] answers slot 4 of any handle. Handle and slot are logged in decimal, so
// handle 0x91 shows as 145.
std::uint8_t scripted_virtual(void* u, u32 handle, u32 slot) {
    script(u).calls.push_back("virtual " + std::to_string(handle) + " " + std::to_string(slot));
    return static_cast<std::uint8_t>(script(u).answer(0xF000 + slot));
}
void request(void* u, u32 routine, u32 resource, u32 kind) {
    const u32 args[] = {resource, kind};
    script(u).calls.push_back(line("request", routine, args, 2));
}

// Zeroed store for the owner record. A view borrows the vector's memory, so what is written
// through one view is read through the next, and no view may outlive the Owner.
struct Owner {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ol::kSize, 0);
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

// Both stage functions run in turn on the same owner, so a row that starts at 3 with the busy word
// clear goes to 5 in one go, while busy 1 holds it at 4. A list count of 1 or 2 holds the stage;
// -1 does not hold stage 4.
TEST(FrontendLoader, EarlyStagesAndResourceGates) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        u32 stage;
        std::int32_t list_count;
        u32 busy;
        bool three, four;
        u32 after;
    };
    const Case cases[] = {
        {"stage 3 runs", 3, 0, 1, true, false, 4},
        {"stage 3 then 4", 3, 0, 0, true, true, 5},
        {"stage 3 waits on list", 3, 1, 0, false, false, 3},
        {"stage 4 runs", 4, -1, 0, false, true, 5},
        {"stage 4 busy", 4, 0, 1, false, false, 4},
        {"stage 4 waits on list", 4, 2, 0, false, false, 4},
        {"stage 5 untouched", 5, 0, 0, false, false, 5},
    };
    for (const Case& c : cases) {
        Script s;
        Owner o;
        o.view().put32(ol::kState, c.stage);
        o.view().puti(ol::kListCount, c.list_count);
        // The 0xEE fill tells a loader block that was left alone from one that was written with
        // zeros.
        std::vector<std::uint8_t> loader(52, 0xEE);
        Bytes lv(loader.data(), loader.size());
        const bool three = object_runtime_loader_stage3_4455df(o.view(), lv, {&s, request});
        const bool four = object_runtime_loader_stage4_4455f2(o.view(), c.busy);
        EXPECT_EQ(three, c.three) << c.name;
        EXPECT_EQ(four, c.four) << c.name;
        EXPECT_EQ(o.view().u32(ol::kState), c.after) << c.name;
        if (c.three) {
            EXPECT_EQ(s.calls, (Lines{"request 448ad0 ba 2", "request 448ad0 bb 2"}));
            EXPECT_EQ(loader[0], 1);
            for (std::size_t w : {4, 8, 12, 20}) EXPECT_EQ(lv.u32(w), 30u) << w;
            for (std::size_t w : {16, 28, 40}) EXPECT_EQ(lv.u32(w), 11u) << w;
            for (std::size_t w : {24, 36, 48}) EXPECT_EQ(lv.u32(w), 0u) << w;
        } else {
            EXPECT_TRUE(s.calls.empty()) << c.name;
            EXPECT_EQ(loader[0], 0xEE) << c.name;
        }
    }
    // The last word checked above starts at offset 48 and ends at 52, so a block of 51 bytes cuts
    // it short and must be refused.
    std::vector<std::uint8_t> short_loader(51, 0);
    Script s;
    EXPECT_THROW(runtime_loader_begin_48bf20(Bytes(short_loader.data(), 51), {&s, request}), std::out_of_range);

    struct Request {
        unsigned index;
        u32 busy, state;
        bool ok;
    };
    // Index 546 is taken and 547 refused, which fixes the upper bound. Busy refuses at 1 but not
    // at 2, so it is no plain nonzero test, and state 7 passes where 6 does not.
    for (const Request& r : {Request{546, 0, 7, true}, Request{547, 0, 7, false}, Request{0, 1, 7, false},
                             Request{0, 2, 7, true}, Request{0, 0, 6, false}}) {
        PcRuntimeResourceEntry448ad0 e{r.busy, r.state, 9};
        std::uint8_t out = 0;
        EXPECT_EQ(runtime_resource_request_448ad0(e, r.index, 0x55, out), r.ok) << r.index;
        // A taken request sets the out byte, puts the state back to 0 and stores the new value; a
        // refused one leaves the entry's state and its value 9 as they were.
        EXPECT_EQ(out, r.ok ? 1 : 0);
        EXPECT_EQ(e.state, r.ok ? 0u : r.state);
        EXPECT_EQ(e.value, r.ok ? 0x55u : 9u);
    }
    EXPECT_TRUE(runtime_resource_ready_448980(0));
    EXPECT_FALSE(runtime_resource_ready_448980(1));
}

// One pass runs on until a step has to wait and keeps that step's number for the next pass. The
// answers do not all point the same way: nonzero from 427700 or 448b90 means wait, while 42df90
// and 4299a0 must answer nonzero to go on.
TEST(FrontendLoader, SharedLoaderSteps) {
    service_hole_reset_for_tests();
    // The calls of a pass that never waits; the rows cut their expected calls out of it by
    // position. Step 0 makes call 0, step 1 calls 1 to 3, step 2 calls 4 to 6, step 3 calls 7 to
    // 11, and step 4 starts at call 12.
    const Lines all = {"call 4f2470",       "call 427700 45a7",  "call 427700 aa4",   "call 427700 4ba8",
                       "call 42deb0 2c 8",  "call 42deb0 33 8",  "call 42deb0 48 8",  "call 42df90",
                       "call 429920 2c 8",  "call 429920 33 8",  "call 429920 48 8",  "call 448ab0",
                       "call 4299a0",       "call 448b90",       "call 40ed70"};
    struct Case {
        const char* name;
        u32 step;
        std::map<u32, std::deque<u32>> next;
        bool done;
        u32 step_after;
        Lines calls;
    };
    const Case cases[] = {
        {"all ready", 0, {}, true, 6, all},
        {"second name busy", 0, {{0x427700, {0, 1}}}, false, 1, Lines(all.begin(), all.begin() + 3)},
        {"banks not loaded", 2, {{0x42DF90, {0}}}, false, 3, Lines(all.begin() + 4, all.begin() + 8)},
        {"banks not ready", 4, {{0x4299A0, {0}}}, false, 4, Lines(all.begin() + 12, all.begin() + 13)},
        {"assets pending", 4, {{0x448B90, {1}}}, false, 4, Lines(all.begin() + 12, all.begin() + 14)},
        {"finished", 6, {}, true, 6, {}},
        {"unknown step", 7, {}, false, 7, {}},
    };
    for (const Case& c : cases) {
        Script s;
        // Both bank checks pass by default, so a row has to script a 0 to stop there. The names
        // and the asset check get 0 by default, which lets them pass.
        s.standing = {{0x42DF90, 1}, {0x4299A0, 1}};
        s.next = c.next;
        PcRuntimeSharedLoaderState49e580 st{c.step};
        EXPECT_EQ(runtime_shared_loader_49e580(st, {&s, scripted}), c.done) << c.name;
        EXPECT_EQ(st.step, c.step_after) << c.name;
        EXPECT_EQ(s.calls, c.calls) << c.name;
    }
    // The repeat after a busy answer starts again from the first name.
    Script s;
    s.standing = {{0x42DF90, 1}, {0x4299A0, 1}};
    s.next = {{0x427700, {0, 1}}};
    PcRuntimeSharedLoaderState49e580 st{};
    EXPECT_FALSE(runtime_shared_loader_49e580(st, {&s, scripted}));
    // The first pass used up the scripted answers, so the names now get the standing 0. Call 0 is
    // not made again, as the pass resumes at step 1.
    s.calls.clear();
    EXPECT_TRUE(runtime_shared_loader_49e580(st, {&s, scripted}));
    EXPECT_EQ(s.calls, Lines(all.begin() + 1, all.end()));
    // Without a call function the first loaded check stops the loader.
    PcRuntimeSharedLoaderState49e580 none{};
    EXPECT_FALSE(runtime_shared_loader_49e580(none, {}));
    // Steps 0 to 2 go by because an absent answer acts like 0, which is "not busy" for a name; at
    // step 3 the same 0 reads as not loaded.
    EXPECT_EQ(none.step, 3u);
}

// True means that this very call brought the stage word to 12, so a start at 12 answers false and
// makes no call. One call walks through as many stages as are ready, from 6 to 12 in the first
// row.
TEST(FrontendLoader, StagesSixToEleven) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        u32 stage;
        std::map<u32, u32> standing;
        bool done;
        u32 after;
        Lines calls;
    };
    const std::map<u32, u32> ready = {{0x42DF90, 1}, {0x4239C0, 0x77}, {0x4299A0, 1},
                                      {0x496180, 1}, {0x4E8620, 1},     {0x448980, 1}};
    // The 0x77 answered by 4239c0 is handed on to 423cb0 and 423bd0. On an answer of 0 both calls
    // are left out and stage 6 still completes, as the "no file" row shows.
    const Lines six = {"call 42df90",        "call 4239c0 59daec 62563c", "call 423cb0 844a08 b0 80 77",
                       "call 423bd0 77",     "call 427700 0",             "call 496170",
                       "call 4e85e0",        "call 429920 44 9"};
    const Lines seven = {"call 4299a0", "call 496180", "call 4e8620"};
    Lines through = six;
    through.insert(through.end(), seven.begin(), seven.end());
    through.push_back("call 448980");
    // The map comes in by value, so a row changes a copy and the shared ready answers stay whole.
    auto with = [&](std::map<u32, u32> m, u32 k, u32 v) {
        m[k] = v;
        return m;
    };
    // A stage that waits has still made the calls before its wait: with the names busy the file
    // calls are in the log although the stage word stays 6.
    const Case cases[] = {
        {"stage 6 to 12", 6, ready, true, 12, through},
        {"banks missing", 6, with(ready, 0x42DF90, 0), false, 6, {"call 42df90"}},
        {"no file", 6, with(with(ready, 0x4239C0, 0), 0x448980, 0), false, 8,
         {"call 42df90", "call 4239c0 59daec 62563c", "call 427700 0", "call 496170", "call 4e85e0",
          "call 429920 44 9", "call 4299a0", "call 496180", "call 4e8620", "call 448980"}},
        {"names busy", 6, with(ready, 0x427700, 1), false, 6, Lines(six.begin(), six.begin() + 5)},
        {"bulk pending", 7, with(ready, 0x4E8620, 0), false, 7, seven},
        {"stage 8 waits", 8, with(ready, 0x448980, 0), false, 8, {"call 448980"}},
        {"stage 9", 9, ready, true, 12, {}},
        {"stage 11", 11, ready, true, 12, {}},
        {"stage 12", 12, ready, false, 12, {}},
    };
    for (const Case& c : cases) {
        Script s;
        s.standing = c.standing;
        Owner o;
        o.view().put32(ol::kState, c.stage);
        EXPECT_EQ(object_runtime_loader_stages6_to11_445627(o.view(), {&s, scripted}), c.done) << c.name;
        EXPECT_EQ(o.view().u32(ol::kState), c.after) << c.name;
        EXPECT_EQ(s.calls, c.calls) << c.name;
    }
    Owner o;
    o.view().put32(ol::kState, 7);
    EXPECT_FALSE(object_runtime_loader_stages6_to11_445627(o.view(), {}));
    EXPECT_EQ(o.view().u32(ol::kState), 7u);
}

// Stage 12 either goes straight to 14 or stays. The order is the pending release, the head calls,
// then building the first screen or the skip path, then the tail. A release waits on answer 2 and
// goes on at 3, before any head call.
TEST(FrontendLoader, StageTwelve) {
    service_hole_reset_for_tests();
    const Lines head = {"call 4999f0", "this 4470f0 @1308", "this 447000 0 0 @1308"};
    const Lines tail = {"call 48c370", "call 4edce0 659930 2"};
    struct Case {
        const char* name;
        // In the rows: release_pending, skip_build, the value handed to 428880 and 4285a0, then
        // two start values. On the skip path a last value of 2 brings call 416420 and 1 does not.
        PcRuntimeTopLoaderStage12StateR112 record;
        std::int32_t depth;
        std::map<u32, u32> standing;
        bool done;
        u32 after;
        Lines calls;
        const char* error;
    };
    auto joined = [](std::initializer_list<Lines> parts) {
        Lines out;
        for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The answers of a full success: 443eb0 gives the new screen's handle and slot 4 accepts it. A
    // row that leaves out 0xF004 gets 0 there, which is a refusal.
    const std::map<u32, u32> accept = {{0x443EB0, 0x91}, {0xF004, 1}, {0x428880, 3}};
    const Case cases[] = {
        {"first screen pushed", {0, 0, 0, -1, 0}, 0, accept, true, 14,
         joined({head, {"this 443eb0 0 @0", "virtual 145 4"}, tail}), ""},
        {"release waits", {1, 0, 0x33, -1, 0}, 0, {{0x428880, 2}}, false, 12, {"call 428880 33"}, ""},
        {"release then skip build with start", {1, 1, 0x33, 4, 2}, 0, accept, true, 14,
         joined({{"call 428880 33", "call 4285a0 33"}, head, {"this 444e10 @0", "call 401000 0 1e 1"}, tail,
                 {"call 416420"}}),
         ""},
        {"start flag bit clear", {0, 1, 0, 4, 1}, 0, accept, true, 14,
         joined({head, {"this 444e10 @0", "call 401000 0 1e 1"}, tail}), ""},
        {"no first screen", {0, 0, 0, -1, 0}, 0, {}, false, 12, joined({head, {"this 443eb0 0 @0"}}), ""},
        {"init refused", {0, 0, 0, -1, 0}, 0, {{0x443EB0, 0x91}}, false, 12,
         joined({head, {"this 443eb0 0 @0", "virtual 145 4", "this 441200 91 @0", "this 443c30 @0"}}), ""},
        {"stack full", {0, 0, 0, -1, 0}, 128, accept, false, 12,
         joined({head, {"this 443eb0 0 @0", "virtual 145 4"}}), "r112 top-loader callback list capacity"},
    };
    for (const Case& c : cases) {
        Script s;
        s.standing = c.standing;
        Owner o;
        Bytes v = o.view();
        v.put32(ol::kState, 12);
        v.puti(ol::kStackDepth, c.depth);
        // These start values differ from the ones a success leaves, so a wait or a throw shows as
        // no change.
        v.putf(612, 0.25f);
        v.put32(640, 7);
        v.data[609] = 5;
        PcRuntimeTopLoaderStage12StateR112 r = c.record;
        r.first = r.second = 0.5f;
        r.flag = 1;
        bool done = false;
        std::string error;
        // The full stack throws after the new screen was made and accepted, so both calls are in
        // the log, yet the stage word stays 12 and the other values are not reset.
        try {
            done = object_runtime_loader_stage12_4456ea(v, r, {&s, scripted, scripted_this, scripted_virtual});
        } catch (const std::out_of_range& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(done, c.done) << c.name;
        EXPECT_EQ(v.u32(ol::kState), c.after) << c.name;
        EXPECT_EQ(s.calls, c.calls) << c.name;
        if (c.done) {
            EXPECT_EQ(r.release_pending, 0) << c.name;
            EXPECT_EQ(v.f32(612), 1.0f);
            EXPECT_EQ(v.f32(632), 1.0f);
            EXPECT_EQ(v.u32(640), 0u);
            EXPECT_EQ(v.data[609], 0);
            EXPECT_EQ(r.first, 1.0f);
            EXPECT_EQ(r.flag, 0);
        } else {
            EXPECT_EQ(r.release_pending, c.record.release_pending) << c.name;
            EXPECT_EQ(v.f32(612), 0.25f) << c.name;
        }
        // Depth 1 belongs to the word at kStack + 4, so the first screen does not sit at kStack
        // itself. The skip path pushes nothing.
        if (c.done && c.record.skip_build == 0) {
            EXPECT_EQ(v.i32(ol::kStackDepth), 1);
            EXPECT_EQ(v.u32(ol::kStack + 4), 0x91u);
        }
    }
}

// The passes share one state and each goes on where the last one stopped. A word goes from 1 to 3
// when its open succeeds and stays 1 when it is refused, and a refusal ends the pass.
TEST(FrontendLoader, BulkLoader) {
    service_hole_reset_for_tests();
    PcFrontendBulkLoaderState4e8620 st;
    st.results.fill(0xAB);
    frontend_bulk_loader_initialize_4e85e0(st);
    for (u32 w : st.groups) EXPECT_EQ(w, 1u);
    for (u32 w : st.items) EXPECT_EQ(w, 1u);
    for (u32 w : st.further) EXPECT_EQ(w, 1u);

    Script s;
    s.standing = {{0x4F12A0, 1}, {0x4F1A90, 0x40}};
    // Groups 0 and 1 open and group 2 is refused. Each opened group is followed by call 4f1a90,
    // whose answer 0x40 becomes its result; results[2] keeps the 0xAB fill.
    s.next = {{0x4F12A0, {1, 1, 0}}};
    EXPECT_FALSE(frontend_bulk_loader_4e8620(st, {&s, scripted}));
    EXPECT_EQ(s.calls, (Lines{"call 4f12a0 5ce138 84b3c0 1 1", "call 4f1a90 5b457c 84b3c0",
                              "call 4f12a0 5ce114 84b3d0 1 1", "call 4f1a90 5b4590 84b3d0",
                              "call 4f12a0 5ce0f0 84b3e0 1 1"}));
    EXPECT_EQ(st.groups[1], 3u);
    EXPECT_EQ(st.groups[2], 1u);
    EXPECT_EQ(st.results[1], 0x40u);
    EXPECT_EQ(st.results[2], 0xABu);

    // The next pass resumes at group 2 and then refuses item 1.
    s.calls.clear();
    // The three 1s open groups 2 and 3 and item 0, and the 0 meets item 1.
    s.next = {{0x4F12A0, {1, 1, 1, 0}}};
    EXPECT_FALSE(frontend_bulk_loader_4e8620(st, {&s, scripted}));
    EXPECT_EQ(s.calls.front(), "call 4f12a0 5ce0f0 84b3e0 1 1");
    EXPECT_EQ(s.calls.back(), "call 4f12a0 5b4a04 84b410 1 1");
    EXPECT_EQ(st.items[0], 3u);
    EXPECT_EQ(st.items[1], 1u);

    // Every pass formats all names again, loaded or not.
    s.calls.clear();
    s.next.clear();
    EXPECT_TRUE(frontend_bulk_loader_4e8620(st, {&s, scripted}));
    EXPECT_EQ(s.calls[0], "call 5802dd 84b400 5a4310 5b4a14");
    EXPECT_EQ(s.calls[1], "call 5802dd 84b410 5a4310 5b4a04");
    // First 60 name formats, then 59 opens, as item 0 is already at 3. The last buffer is 0x84b400
    // + 59 * 0x10 = 0x84b7b0.
    EXPECT_EQ(s.calls.size(), 60u + 59u);
    EXPECT_EQ(s.calls.back(), "call 4f12a0 5b460c 84b7b0 1 1");
    s.calls.clear();
    EXPECT_TRUE(frontend_bulk_loader_4e8620(st, {&s, scripted}));
    EXPECT_EQ(s.calls.size(), 60u);
    for (u32 w : st.items) EXPECT_EQ(w, 3u);
}

// A group or item word of 2 or less is still to be loaded, whatever value
// below 3 it holds; 3 is loaded and is not opened again.
TEST(FrontendLoader, BulkLoaderOpensEveryWordOfTwoOrLess) {
    service_hole_reset_for_tests();
    PcFrontendBulkLoaderState4e8620 st;
    frontend_bulk_loader_initialize_4e85e0(st);
    // Groups 0, 2 and 3 and items 0 and 1 are below 3, so five opens are due.
    st.groups = {2, 3, 0, 1};
    st.items.fill(3);
    st.items[0] = 2;
    st.items[1] = 0;
    Script s;
    s.standing = {{0x4F12A0, 1}, {0x4F1A90, 0x40}};
    EXPECT_TRUE(frontend_bulk_loader_4e8620(st, {&s, scripted}));
    Lines opened;
    // rfind from position 0 matches at the start of the line alone, which drops the name formats
    // and the 4f1a90 calls.
    for (const std::string& line : s.calls)
        if (line.rfind("call 4f12a0 ", 0) == 0) opened.push_back(line);
    EXPECT_EQ(opened, (Lines{"call 4f12a0 5ce138 84b3c0 1 1", "call 4f12a0 5ce0f0 84b3e0 1 1",
                             "call 4f12a0 5ce0cc 84b3f0 1 1", "call 4f12a0 5b4a14 84b400 1 1",
                             "call 4f12a0 5b4a04 84b410 1 1"}));
    for (u32 w : st.groups) EXPECT_EQ(w, 3u);
    EXPECT_EQ(st.items[0], 3u);
    EXPECT_EQ(st.items[1], 3u);
}

}  // namespace
