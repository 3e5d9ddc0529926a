// The request manager's life: construction and destruction around its UI
// resources, the reset of its timers and run-time words, the restart for a
// stage (the first dropping its lists unfreed), the release (twice), and the
// release of the category record tables in their order.
#include <algorithm>
#include <bit>

#include "race_event_fixture.h"
#include "request_manager_fixture.h"
#include "bridge/fresh_blocks.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kReset = 0x481250, kRestart = 0x482B90, kRelease = 0x482CF0, kConstruct = 0x481770,
                        kDestruct = 0x482DE0, kTables = 0x4F1860;
constexpr std::uint32_t kTimer = 0x4AF500, kUiMake = 0x465160, kUiReset = 0x465250, kArrayMake = 0x5816BD,
                        kArrayUnmake = 0x58165D, kStateWord = 0x43F940, kCourseService = 0x44BF10,
                        kReleaseResource = 0x448990, kUnload = 0x4278C0;
constexpr std::uint32_t kScale = 0x62812C, kUnit = 0x62806C, kAmbient = 0x5B44EC;
constexpr std::uint32_t kHandler = 0x58FE44;
constexpr std::uint32_t kDestroy = revt::kDestroy;  // the race event objects' destroy slot (a line of 4 bytes)

constexpr float kScaleValue = 0.001f;
constexpr float kUnitValue = 1.0f;

class RequestLifeCycleTest : public RequestManagerTest {
protected:
    double timer = 1234.5;
    std::vector<std::uint32_t> frames;  // fs:[0] as the runtime's array routines find it

    void SetUp() override {
        RequestManagerTest::SetUp();
        place_page();
        f.image32(kScale, {f32(kScaleValue)});
        f.image32(kUnit, {f32(kUnitValue)});
        f.image32(kAmbient, {0x8051, 0x8052, 0x8053, 0x8054});
        f.block(0x84D900, 0x80);
        f.stand_in(kTimer, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, timer);
            return c.eax;
        });
        f.stand_in(kDestroy, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            heap.free(c.ecx);
            return c.ecx;
        });
        // The race event objects are the kinds' own; their vtables' destroy
        // slot frees them; kind 16's own set-up calls the empty base method.
        revt::place_vtables(f);
        f.stand_in(0x49A650, 0);
        const auto frame = [this](TranslatedFixture& fx, const PcRaceCall&) {
            frames.push_back(fx.u32(kTib));
            return 0u;
        };
        for (const std::uint32_t a : {kUiMake, kUiReset, kCourseService, kReleaseResource, kUnload, kStateWord})
            f.stand_in(a, 0);
        f.stand_in(kArrayMake, 20, frame);
        f.stand_in(kArrayUnmake, 16, frame);
    }

    float scaled(double t) const { return static_cast<float>(t * static_cast<double>(kScaleValue)); }
};

// The words every reset sets, and their values after it.
struct Word {
    std::uint32_t offset;
    std::uint32_t value;
};
std::vector<Word> reset_words() {
    std::vector<Word> w;
    for (const std::uint32_t o : {0x80u, 0x8Cu, 0xECu, 0x148u, 0x14Cu, 0x150u, 0x154u, 0x158u, 0x15Cu, 0x160u, 0x164u,
                                  0x188u, 0x194u, 0x198u, 0x19Cu, 0x1A0u, 0x39FCu, 0x3A00u, 0x3A04u, 0x5808u, 0x580Cu,
                                  0x758Cu, 0x7590u, 0x759Cu, 0x75ECu, 0x75F8u, 0x75FCu, 0x7600u, 0x7604u, 0x7618u,
                                  0x761Cu, 0x7628u, 0x7644u, 0x7650u, 0x7654u, 0x7658u, 0x765Cu, 0x7660u, 0x7664u,
                                  0x7668u, 0x766Cu, 0x7678u})
        w.push_back({o, 0});
    for (const std::uint32_t o : {0x18Cu, 0x190u, 0x3A0Cu, 0x3A10u, 0x760Cu, 0x7620u, 0x7624u, 0x7670u, 0x7674u,
                                  0x767Cu, 0x7680u})
        w.push_back({o, std::bit_cast<std::uint32_t>(0.0f)});
    w.push_back({0x3A08, 1});
    w.push_back({0x7648, 410});
    w.push_back({0x7614, std::bit_cast<std::uint32_t>(kUnitValue)});
    w.push_back({0x764C, std::bit_cast<std::uint32_t>(kUnitValue)});
    return w;
}

// What a restart leaves in the manager's tables beside the reset's words:
// the three words at 0x57FC, every course request emptied (its word 8 -1,
// its words 0x2C to 0x38 7), the 19 words at 0x75A0, the stage level and
// the load depth, and the script history.
void restart_tables(test_support::StatedWrites& w) {
    for (const std::uint32_t o : {0x57FCu, 0x5800u, 0x5804u}) w.u32(rm::field(o), 0);
    for (std::uint32_t i = 0; i < 66; ++i)
        for (std::uint32_t o = 0; o < 0x70; o += 4)
            w.u32(course_request(i) + o, o == 8 ? 0xFFFFFFFFu : o >= 0x2C && o <= 0x38 ? 7u : 0u);
    for (std::uint32_t i = 0; i < 19; ++i) w.u32(rm::field(0x75A0 + 4 * i), 0);
    w.u32(rm::field(kStageLevel), 0), w.u32(rm::field(kLoadDepth), 0xFFFFFFFF);
    for (std::uint32_t i = 0; i < 15; ++i) w.u32(rm::field(kScriptHistory + 4 * i), 0);
}

TEST_F(RequestLifeCycleTest, ResetStartsTheTimersOrForgetsEverythingByItsFlag) {
    for (const std::uint32_t flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        f.calls.clear();
        for (std::uint32_t o = 0; o < kManagerBytes; o += 4) f.put32(kManager + o, 0xC0DE0000 + o);
        timer = 1234.5;  // the product with the scale is exact in a double: one rounding to single
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kReset, kManager, {flag}, 0x5555);
        EXPECT_EQ(r.eax, flag);
        EXPECT_EQ(r.removed, 4u);
        // Every reset word, the byte +0x7588 (only the byte: +0x7589 keeps
        // its 0x75); flag 0 starts the timers and keeps the lists and the
        // token, flag 1 forgets them and the files. The mode word is kept.
        test_support::GuestWrites wrote;
        for (const Word& w : reset_words()) wrote.u32(rm::field(w.offset), w.value);
        wrote.u8(kManager + 0x7588, 0);
        if (flag == 0) {
            expect_log({{kTimer, kAnyEcx, {}}});
            wrote.f32(rm::field(kTimeDelta), kScaleValue)
                .f32(rm::field(kTimeNow), scaled(timer))
                .f32(rm::field(kTimePrevious), scaled(timer));
        } else {
            EXPECT_TRUE(f.calls.empty());
            for (const std::uint32_t o : {kObjectList, kRequestList, kKind24Object, kCourseFile, kCourseFile + 4,
                                          kScriptFile, kScriptFile + 4, kStageToken, kCourseId, 0x144u,
                                          kActiveCategory, kTimePrevious, kTimeNow, kTimeDelta})
                wrote.u32(rm::field(o), 0);
            wrote.u32(rm::field(kCourseFile + 8), 1).u32(rm::field(kScriptFile + 8), 1);
            wrote.u32(rm::field(kRequestedToken), 0xFFFFFFFF);
            EXPECT_TRUE(live().empty()) << "nothing allocated";
        }
        EXPECT_TRUE(diff.wrote(wrote));
    }
    // Through the event callback: flag 0, answering 0, on a timer value
    // whose product needs the single rounding of the x87 (1/3 of a second).
    timer = 1.0 / 3.0;
    for (std::uint32_t o = 0; o < kManagerBytes; o += 4) f.put32(kManager + o, 0xC0DE0000 + o);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x46C1F0, 0, {}, 0x5555).eax, 0u);
    const float x87 = (velora::driving::X87(timer) * velora::driving::X87(kScaleValue)).stored();
    test_support::GuestWrites wrote;
    for (const Word& w : reset_words()) wrote.u32(rm::field(w.offset), w.value);
    wrote.u8(kManager + 0x7588, 0);
    wrote.f32(rm::field(kTimeDelta), kScaleValue).f32(rm::field(kTimeNow), x87).f32(rm::field(kTimePrevious), x87);
    EXPECT_TRUE(diff.wrote(wrote)) << "the reset with flag 0";
}

TEST_F(RequestLifeCycleTest, RestartsDropTheFirstListsThenFreeTheOldOnes) {
    // As after construction: the restart byte asks for a full reset.
    f.put8(kRestartByte, 1);
    set_field(kObjectList, new_list(1));  // left by an earlier life: dropped, not freed
    set_field(kRequestList, new_list(0));
    const std::set<std::uint32_t> dropped = live();
    const std::uint32_t block = heap.alloc(32);
    set_field(kScriptFile + 4, block), set_field(kScriptFile + 8, 3);
    set_field(kPopAfterLoad, 1);
    for (const std::uint32_t o : {0x57FCu, 0x5800u, 0x5804u}) set_field(o, 9);
    for (std::uint32_t i = 0; i < 15; ++i) set_field(kScriptHistory + 4 * i, i + 1);
    set_field(kStageLevel, 4);
    // Every course record and lamp holds something the full reset clears.
    for (std::uint32_t o = kCourseRequests; o < 0x57FC; o += 4) set_field(o, 5);
    for (std::uint32_t i = 0; i < 19; ++i) set_field(0x75A0 + 4 * i, 1);
    // Every word the full reset sets holds another value first, so that
    // each of its stores shows.
    for (const Word& w : reset_words()) set_field(w.offset, 0x5A5A0000u | w.offset);
    for (const std::uint32_t o : {kStageToken, kCourseId, 0x144u, kActiveCategory, kCourseFile, kCourseFile + 4})
        set_field(o, 0x5A5A0000u | o);

    const std::map<std::uint32_t, std::uint32_t> first_before = heap.allocated();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(kRestart, kManager, {0x2C}, 0x5555);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u8(kRestartByte), 0u);
    EXPECT_EQ(field(0x144), 0u) << "the full reset ran";
    EXPECT_TRUE(f.calls_to(kTimer).empty());
    EXPECT_TRUE(f.calls_to(kFree).empty()) << "the first restart frees nothing";
    for (const std::uint32_t a : dropped) EXPECT_NE(heap.size_of(a), 0u);
    EXPECT_EQ(field(kScriptFile + 4), 0u);
    EXPECT_EQ(field(kScriptFile + 8), 1u);
    EXPECT_NE(heap.size_of(block), 0u) << "the block is not freed here";
    EXPECT_EQ(field(kPopAfterLoad), 0u);
    EXPECT_EQ(field(kRequestedToken), 0x2Cu);
    const std::uint32_t objects = field(kObjectList), requests = field(kRequestList);
    EXPECT_EQ(heap.size_of(objects), 32u);
    EXPECT_EQ(f.u32(objects + kListOwns), 1u);
    EXPECT_EQ(items(objects).size(), 24u);
    EXPECT_EQ(field(kKind24Object), items(objects).back());
    EXPECT_EQ(f.u32(requests + kListOwns), 0u);
    EXPECT_TRUE(items(requests).empty());
    for (const std::uint32_t o : {0x57FCu, 0x5800u, 0x5804u}) EXPECT_EQ(field(o), 0u);
    // All 66 course records fully reset (the stage's average speed kept),
    // then the lamps.
    for (std::uint32_t i = 0; i < 66; ++i) {
        const std::uint32_t r = course_request(i);
        EXPECT_EQ(f.u32(r + 4), 0u) << i;
        EXPECT_EQ(f.u32(r + 8), 0xFFFFFFFFu) << i;
        EXPECT_EQ(f.u32(r + 0x2C), 7u) << i;
        EXPECT_EQ(f.u32(r + 0x70), 5u) << i;
    }
    for (std::uint32_t i = 0; i < 19; ++i) EXPECT_EQ(field(0x75A0 + 4 * i), 0u) << i;
    EXPECT_EQ(field(kStageLevel), 0u);
    EXPECT_EQ(field(kLoadDepth), 0xFFFFFFFFu);
    for (std::uint32_t i = 0; i < 15; ++i) EXPECT_EQ(field(kScriptHistory + 4 * i), 0u) << i;
    {
        // The whole difference, the words stated against their values after
        // the call: the restart byte; the full reset's words and the files
        // marked empty; the token; the totals; every course record and lamp;
        // the stage words and history; the two lists the call allocated (the
        // request list's words 0, as the heap gave them) with the 24 objects
        // and their nodes, found from the list. Kind 16's set-up writes its
        // own body past its three words (its own rows check it): only there
        // may other bytes change.
        test_support::StatedWrites w(f.memory, diff);
        w.writes().u8(kRestartByte, 0);
        for (const Word& word : reset_words()) w.u32(rm::field(word.offset), word.value);
        for (const std::uint32_t file : {kCourseFile, kScriptFile})
            w.u32(rm::field(file), 0), w.u32(rm::field(file + 4), 0), w.u32(rm::field(file + 8), 1);
        for (const std::uint32_t o : {kStageToken, kCourseId, 0x144u, kActiveCategory}) w.u32(rm::field(o), 0);
        w.u32(rm::field(kRequestedToken), 0x2C);
        restart_tables(w);
        w.u32(rm::field(kObjectList), objects), w.u32(rm::field(kRequestList), requests);
        const auto built = items(objects);
        std::vector<std::uint32_t> nodes;
        for (std::uint32_t n = f.u32(objects + kListFirst); n != 0 && nodes.size() < 25; n = f.u32(n + 4))
            nodes.push_back(n);
        ASSERT_EQ(nodes.size(), 24u);
        w.u32(objects + kListOwns, 1);
        w.u32(objects + kListFirst, nodes[0]), w.u32(objects + kListLast, nodes[23]), w.u32(objects + kListCursor, nodes[0]);
        for (std::uint32_t i = 0; i < 24; ++i) {
            w.u32(nodes[i], built[i]), w.u32(nodes[i] + 8, 1);
            if (i + 1 < 24) w.u32(nodes[i] + 4, nodes[i + 1]);
            w.u32(built[i], revt::kKinds[i].vtable), w.u32(built[i] + 4, kManager), w.u32(built[i] + 8, i + 1);
        }
        w.u32(built[23] + 0x10, 0xFFFFFFFF);
        w.u32(rm::field(kKind24Object), built[23]);
        // The new blocks' bytes nothing else writes: the heap's fill.
        w.fill_of_new_blocks(first_before, heap.allocated(), platform::fresh_block_fill());
        const std::uint32_t body16 = built[15] + 12, end16 = built[15] + revt::kKinds[15].size;
        const auto& stated = w.writes().by_byte();
        for (const auto& [at, v] : diff.changed()) {
            if (at >= body16 && at < end16) continue;
            const auto it = stated.find(at);
            EXPECT_TRUE(it != stated.end() && it->second == v) << std::hex << at << " holds " << int(v);
        }
        for (const auto& [at, v] : stated) EXPECT_EQ(f.u8(at), v) << std::hex << at;
    }

    // The next restart, through its stub for the current stage: the game
    // state word first, a reset with flag 0, and the old lists and their 24
    // objects freed.
    const std::uint32_t request = heap.alloc(116);
    f.run(0x4820B0, requests, {request});
    const auto old_objects = items(objects);
    f.calls.clear();
    const std::set<std::uint32_t> before = live();
    std::vector<std::uint32_t> old_nodes;
    for (const std::uint32_t list : {objects, requests})
        for (std::uint32_t n = f.u32(list + kListFirst); n != 0 && old_nodes.size() < 50; n = f.u32(n + 4))
            old_nodes.push_back(n);
    const auto second = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x46C2D0, 0x0BAD, {0xFFFFFFFF}, 0x5555);
    {
        // The whole difference, stated against the values after the call as
        // above: the reset with flag 0 (its words, the byte +0x7588 and the
        // timers started); the file records, the token given, the words and
        // records the restart clears; the two new lists (where the heap's
        // first fit put them) with the 24 new objects and their nodes; the
        // blocks taken during the call (new or given again after a free)
        // handed out zero-filled, their zeros the heap's. Kind 16's set-up
        // writes its own body past its three words (its own rows check it).
        test_support::StatedWrites w(f.memory, second);
        // The blocks taken during the call: new ones, and ones given again
        // after the call freed them.
        std::set<std::uint32_t> freed_now;
        for (const PcRaceCall& c : f.calls_to(kFree)) freed_now.insert(c.args[0]);
        for (const PcRaceCall& c : f.calls_to(kDestroy)) freed_now.insert(c.ecx);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> taken;
        for (const auto& [at, n] : heap.allocated())
            if (before.count(at) == 0 || freed_now.count(at) != 0) taken.push_back({at, n});
        const auto in_taken = [&](std::uint32_t a) {
            for (const auto& [at, n] : taken)
                if (a >= at && a - at < n) return true;
            return false;
        };
        // Each old node's item word emptied before the node is freed (one
        // whose block was taken again is stated with what took it).
        for (const std::uint32_t n : old_nodes)
            if (!in_taken(n)) w.u32(n, 0);
        for (const Word& word : reset_words()) w.u32(rm::field(word.offset), word.value);
        w.writes().u8(kManager + 0x7588, 0);
        w.u32(rm::field(kTimeDelta), f32(kScaleValue));
        w.u32(rm::field(kTimeNow), f32(scaled(timer))), w.u32(rm::field(kTimePrevious), f32(scaled(timer)));
        for (const std::uint32_t file : {kCourseFile, kScriptFile})
            w.u32(rm::field(file), 0), w.u32(rm::field(file + 4), 0), w.u32(rm::field(file + 8), 1);
        w.u32(rm::field(kPopAfterLoad), 0), w.u32(rm::field(kRequestedToken), 0xFFFFFFFF);
        restart_tables(w);
        const std::uint32_t new_objects = field(kObjectList), new_requests = field(kRequestList);
        w.u32(rm::field(kObjectList), new_objects), w.u32(rm::field(kRequestList), new_requests);
        for (const std::uint32_t o : {rm::kListFirst, rm::kListLast, rm::kListCursor, rm::kListCursor + 4})
            w.u32(new_requests + o, 0);
        w.u32(new_requests + kListOwns, 0);
        const auto built = items(new_objects);
        std::vector<std::uint32_t> nodes;
        for (std::uint32_t n = f.u32(new_objects + kListFirst); n != 0 && nodes.size() < 25; n = f.u32(n + 4))
            nodes.push_back(n);
        ASSERT_EQ(nodes.size(), 24u);
        w.u32(new_objects + kListOwns, 1);
        w.u32(new_objects + kListFirst, nodes[0]), w.u32(new_objects + kListLast, nodes[23]);
        w.u32(new_objects + kListCursor, nodes[0]);
        for (std::uint32_t i = 0; i < 24; ++i) {
            w.u32(nodes[i], built[i]), w.u32(nodes[i] + 8, 1);
            w.u32(nodes[i] + 4, i + 1 < 24 ? nodes[i + 1] : 0);
            w.u32(built[i], revt::kKinds[i].vtable), w.u32(built[i] + 4, kManager), w.u32(built[i] + 8, i + 1);
        }
        w.u32(built[23] + 0x10, 0xFFFFFFFF);
        w.u32(rm::field(kKind24Object), built[23]);
        const auto changed = second.changed();
        const std::uint8_t fill = platform::fresh_block_fill();
        for (const auto& [at, n] : taken)
                for (std::uint32_t i = 0; i < n; ++i)
                    if (changed.count(at + i) != 0 && f.u8(at + i) == fill && w.writes().by_byte().count(at + i) == 0)
                        w.writes().u8(at + i, fill);
        const std::uint32_t body16 = built[15] + 12, end16 = built[15] + revt::kKinds[15].size;
        const auto& stated = w.writes().by_byte();
        for (const auto& [at, v] : changed) {
            if (at >= body16 && at < end16) continue;
            const auto it = stated.find(at);
            EXPECT_TRUE(it != stated.end() && it->second == v) << std::hex << at << " holds " << int(v);
        }
        for (const auto& [at, v] : stated) EXPECT_EQ(f.u8(at), v) << std::hex << at;
    }
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.calls.front().address, kStateWord);
    EXPECT_EQ(f.calls.front().args[0], 5u);
    EXPECT_EQ(f.calls_to(kTimer).size(), 1u);
    EXPECT_EQ(field(kRequestedToken), 0xFFFFFFFFu);
    std::vector<std::uint32_t> destroyed;
    for (const PcRaceCall& c : f.calls_to(kDestroy)) destroyed.push_back(c.ecx);
    EXPECT_EQ(destroyed, old_objects);
    // The old lists are freed before the new ones are made (first fit gives
    // their blocks again).
    std::vector<std::uint32_t> freed;
    for (const PcRaceCall& c : f.calls_to(kFree)) freed.push_back(c.args[0]);
    EXPECT_NE(std::find(freed.begin(), freed.end(), objects), freed.end());
    EXPECT_NE(std::find(freed.begin(), freed.end(), requests), freed.end());
    EXPECT_NE(heap.size_of(request), 0u) << "a request record is not the list's to free";
    EXPECT_NE(field(kObjectList), 0u);
    EXPECT_EQ(items(field(kObjectList)).size(), 24u);
    EXPECT_TRUE(items(field(kRequestList)).empty());
    // What lives now: the dropped lists, the script block, the request
    // record, the two new lists with 24 objects and their nodes.
    EXPECT_EQ(live().size(), dropped.size() + 2 + 2 + 24 * 2);
}

// The UI resources of the record, in address order: 15, 31, then one.
std::vector<std::uint32_t> ui_resources() {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < 15; ++i) out.push_back(kManager + 0x5828 + 160 * i);
    for (std::uint32_t i = 0; i < 31; ++i) out.push_back(kManager + 0x6188 + 160 * i);
    out.push_back(kManager + 0x74E8);
    return out;
}

TEST_F(RequestLifeCycleTest, ReleaseTwiceFreesOnce) {
    f.put8(kRestartByte, 1);
    f.run(kRestart, kManager, {3});
    const std::uint32_t course = heap.alloc(64), script = heap.alloc(64);
    set_field(kCourseFile, 0x111), set_field(kCourseFile + 4, course), set_field(kCourseFile + 8, 3);
    set_field(kScriptFile, 0x222), set_field(kScriptFile + 4, script), set_field(kScriptFile + 8, 3);
    set_field(kModeWord, 4), set_field(0x164, 4), set_field(kActiveCategory, 2);
    f.memory.put16(rm::field(kBanks), 0x818A);
    set_field(kAmbientBank, 3);
    set_field(kBankState, 3);
    f.stand_in(kUnload, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] + 1; });

    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        f.calls.clear();
        // Every writable byte but the blocks the release frees (their bytes,
        // the objects' and the nodes' own, are the list code's to leave).
        test_support::GuestRanges kept = test_support::GuestRanges::writable(f.memory);
        for (const std::uint32_t block : live()) kept = test_support::without(kept, block, heap.size_of(block));
        const test_support::GuestDiff diff(f.memory, kept);
        const auto r = f.run(0x46C230, 0x0BAD, {0}, 0x5555);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, 0x8055u) << "the last unload's answer";
        std::vector<Logged> expected = {{kCourseService, kAnyEcx, {}}};
        if (pass == 0) {
            expected.push_back({kDelete, kAnyEcx, {course}});
            expected.push_back({kDelete, kAnyEcx, {script}});
        }
        for (const std::uint32_t ui : ui_resources()) expected.push_back({kUiReset, ui, {}});
        expected.push_back({kReleaseResource, kAnyEcx, {494}});
        if (pass == 0) expected.push_back({kUnload, kAnyEcx, {0x818A}});
        expected.push_back({kUnload, kAnyEcx, {0x8054}});
        EXPECT_EQ(log_without({kFree, kDestroy}, expected), expected);
        EXPECT_EQ(f.calls_to(kDestroy).size(), pass == 0 ? 24u : 0u);
        // The first pass: both files emptied, the lists, the kind-24 object,
        // the mode, the word +0x164, the category, the bank state and the
        // banks' word cleared (the bank count was 0 already, the ambient
        // bank is kept); the second finds them so and writes nothing.
        test_support::GuestWrites wrote;
        if (pass == 0) {
            for (const std::uint32_t file : {kCourseFile, kScriptFile})
                wrote.u32(rm::field(file), 0).u32(rm::field(file + 4), 0).u32(rm::field(file + 8), 1);
            for (const std::uint32_t o : {kObjectList, kRequestList, kKind24Object, kModeWord, 0x164u, kActiveCategory,
                                          kBankState})
                wrote.u32(rm::field(o), 0);
            wrote.u16(rm::field(kBanks), 0);
        }
        EXPECT_TRUE(diff.wrote(wrote));
        EXPECT_EQ(field(kBankCount), 0u);
        EXPECT_TRUE(live().empty()) << "everything the manager held is freed";
    }
}

// The writes of a reset with flag 1 (everything forgotten) over a record
// that held other words.
test_support::GuestWrites full_reset() {
    test_support::GuestWrites w;
    for (const Word& x : reset_words()) w.u32(rm::field(x.offset), x.value);
    w.u8(kManager + 0x7588, 0);
    for (const std::uint32_t o : {kObjectList, kRequestList, kKind24Object, kCourseFile, kCourseFile + 4, kScriptFile,
                                  kScriptFile + 4, kStageToken, kCourseId, 0x144u, kActiveCategory, kTimePrevious,
                                  kTimeNow, kTimeDelta})
        w.u32(rm::field(o), 0);
    w.u32(rm::field(kCourseFile + 8), 1).u32(rm::field(kScriptFile + 8), 1).u32(rm::field(kRequestedToken), 0xFFFFFFFF);
    return w;
}

TEST_F(RequestLifeCycleTest, ConstructionAndDestructionLinkTheirFrame) {
    // A record of other words: the constructor's full reset and its clear
    // of the mode show whole, and nothing else of the record is written
    // (its resources' constructors are stand-ins here).
    for (std::uint32_t o = 0; o < kManagerBytes; o += 4) f.put32(kManager + o, 0xC0DE0000 + o);
    const auto built = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(kConstruct, kManager, {}, 0x5555);
    EXPECT_TRUE(built.wrote(full_reset().u32(rm::field(kModeWord), 0)));
    // The words it left back to a fresh record's zeros for the rest.
    for (std::uint32_t o = 0; o < kManagerBytes; o += 4)
        if (f.u32(kManager + o) == 0xC0DE0000 + o) f.put32(kManager + o, 0);
    EXPECT_EQ(r.eax, kManager);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kArrayMake, kAnyEcx, {kManager + 0x5828, 160, 15, kUiMake, kUiReset}},
                {kArrayMake, kAnyEcx, {kManager + 0x6188, 160, 31, kUiMake, kUiReset}},
                {kUiMake, kManager + 0x74E8, {}}});
    EXPECT_EQ(field(kRequestedToken), 0xFFFFFFFFu) << "the full reset";
    EXPECT_EQ(field(0x7648), 410u);
    EXPECT_EQ(field(kScriptFile + 8), 1u);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_GE(frames[0], kStackBase);
    EXPECT_EQ(f.u32(frames[0] + 4), kHandler);
    EXPECT_EQ(f.u32(frames[0]), kEndOfChain);
    EXPECT_EQ(f.u32(kTib), kEndOfChain) << "fs:[0] restored";

    set_field(kModeWord, 3);
    f.calls.clear(), frames.clear();
    r = f.run(kDestruct, kManager, {}, 0x5555);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(field(kModeWord), 0u) << "released";
    std::vector<Logged> expected;
    for (const std::uint32_t ui : ui_resources()) expected.push_back({kUiReset, ui, {}});
    expected.push_back({kUiReset, kManager + 0x74E8, {}});
    expected.push_back({kArrayUnmake, kAnyEcx, {kManager + 0x6188, 160, 31, kUiReset}});
    expected.push_back({kArrayUnmake, kAnyEcx, {kManager + 0x5828, 160, 15, kUiReset}});
    EXPECT_EQ(log_without({kCourseService, kReleaseResource, kUnload, kFree}, expected), expected);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(f.u32(frames[0] + 4), kHandler);
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
}

// The six category record tables, A to F, with entries the stand-ins hand
// out by index from synthetic arrays.
class CategoryTablesTest : public RequestLifeCycleTest {
protected:
    static constexpr std::uint32_t kA = 0x84D90C, kB = 0x84D91C, kC = 0x84D92C, kD = 0x84D93C, kE = 0x84D94C,
                                   kF = 0x84D95C;
    static constexpr std::uint32_t kEntries = 0x0C400000;  // 0x100 bytes of entries per table
    static constexpr std::uint32_t kReleaseTable = 0x71ED6C;
    static constexpr std::uint32_t kReleaseX = 0x4A0100, kReleaseY = 0x4A0200, kReleaseZ = 0x4A0300;
    static std::uint32_t entries(std::uint32_t table) { return kEntries + 0x100 * ((table - kA) / 16); }

    void SetUp() override {
        RequestLifeCycleTest::SetUp();
        f.block(kEntries, 0x600);
        f.image32(kReleaseTable, {kReleaseX, 0, 0, 0, kReleaseY, 0, 0, 0, kReleaseZ, 0, 0, 0});
        f.stand_in(0x4F14C0, 4, [](TranslatedFixture&, const PcRaceCall& c) { return entries(c.ecx) + 4 * c.args[0]; });
        f.stand_in(0x4F1730, 4, [](TranslatedFixture&, const PcRaceCall& c) { return entries(c.ecx) + 8 * c.args[0]; });
        for (const std::uint32_t a : {0x4F1460u, 0x4F1490u, 0x4F1570u}) f.stand_in(a, 4);
        for (const std::uint32_t a : {0x4F16C0u, 0x4F1650u, kReleaseX, kReleaseY, kReleaseZ}) f.stand_in(a, 0);
    }
    void header(std::uint32_t table, std::uint32_t count, std::uint32_t storage) {
        f.put32(table, count);
        f.put32(table + 4, storage);
        f.put32(table + 8, 0x88);
        f.put32(table + 12, 0xCC);
    }
};

TEST_F(CategoryTablesTest, ReleasesBlocksValuesAndStorageInTheTablesOrder) {
    // A and B: two heap blocks each; C: keys 7, 5, 7; F: keys 5, 7, 9 with values.
    std::uint32_t blocks[4];
    for (std::uint32_t i = 0; i < 4; ++i) blocks[i] = 0x0E000000 + 0x10 * i;
    header(kA, 2, 0), header(kB, 2, 0);
    f.put32(entries(kA), blocks[0]), f.put32(entries(kA) + 4, blocks[1]);
    f.put32(entries(kB), blocks[2]), f.put32(entries(kB) + 4, blocks[3]);
    header(kC, 3, 0);
    f.put32(entries(kC), 7), f.put32(entries(kC) + 4, 5), f.put32(entries(kC) + 8, 7);
    header(kF, 3, 0);
    const std::uint32_t f_keys[] = {5, 7, 9};
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(entries(kF) + 8 * i, f_keys[i]), f.put32(entries(kF) + 8 * i + 4, 0x500 + i);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(kTables, 0, {}).removed, 0u);
    // Every table's header zeroed (D's and E's were empty already); the
    // entries are the stand-ins' and stay.
    test_support::GuestWrites wrote;
    for (const std::uint32_t t : {kA, kB, kC, kF}) wrote.u32(t, 0).u32(t + 8, 0).u32(t + 12, 0);
    EXPECT_TRUE(diff.wrote(wrote));
    const auto deletes = f.calls_to(kDelete);
    ASSERT_EQ(deletes.size(), 4u);
    EXPECT_EQ(deletes[0].args[0], blocks[2]) << "B first";
    EXPECT_EQ(deletes[1].args[0], blocks[3]);
    EXPECT_EQ(deletes[2].args[0], blocks[0]);
    EXPECT_EQ(deletes[3].args[0], blocks[1]);
    // F's key 5 matches C's entry 1; key 7 the first of C's two entries; 9 none.
    EXPECT_EQ(log_without({kDelete, 0x4F14C0, 0x4F1730}, {{kReleaseY, kAnyEcx, {0x500}}, {kReleaseX, kAnyEcx, {0x501}}}),
              (std::vector<Logged>{{kReleaseY, kAnyEcx, {0x500}}, {kReleaseX, kAnyEcx, {0x501}}}));
    // The lookups of F's entry 0: C's entry 0, F's 0, C's 1, F's 0 (match).
    const auto lookups = log_without({kDelete, kReleaseX, kReleaseY}, {});
    std::vector<std::uint32_t> looked;
    for (std::size_t i = 0; i < lookups.size(); ++i) looked.push_back(lookups[i].address);
    EXPECT_EQ(std::vector<std::uint32_t>(looked.begin() + 4, looked.begin() + 8),
              (std::vector<std::uint32_t>{0x4F14C0, 0x4F1730, 0x4F14C0, 0x4F1730}));
    EXPECT_EQ(f.calls_to(0x4F1730).size(), 2u + 1u + 3u);
}

TEST_F(CategoryTablesTest, StorageGoesInTheOrderABCEDF) {
    const std::uint32_t tables[] = {kA, kB, kC, kD, kE, kF};
    std::map<std::uint32_t, std::uint32_t> storage;
    for (const std::uint32_t t : tables) {
        storage[t] = heap.alloc(0x120);
        header(t, 0, storage[t]);
    }
    // Chains after A, C and D's storage; B's has none.
    f.put32(storage[kA] + 0x80, 0xA0A0);
    f.put32(storage[kC] + 0x80, 0xC0C0);
    f.put32(storage[kD] + 0x80, 0x1111);  // D's chain word lies at +0x100
    f.put32(storage[kD] + 0x100, 0xD0D0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(kTables, 0, {});
    const std::vector<Logged> expected = {
        {0x4F1460, 0xA0A0, {1}}, {kFree, kAnyEcx, {storage[kA]}}, {kFree, kAnyEcx, {storage[kB]}},
        {0x4F1570, 0xC0C0, {1}}, {kFree, kAnyEcx, {storage[kC]}}, {0x4F16C0, storage[kE], {}},
        {kFree, kAnyEcx, {storage[kE]}}, {0x4F1490, 0xD0D0, {1}}, {kFree, kAnyEcx, {storage[kD]}},
        {0x4F1650, storage[kF], {}}, {kFree, kAnyEcx, {storage[kF]}}};
    expect_log(expected);
    // Every header zeroed (their counts were 0 already); the freed
    // storage's bytes left as they were.
    test_support::GuestWrites wrote;
    for (const std::uint32_t t : tables) wrote.u32(t + 4, 0).u32(t + 8, 0).u32(t + 12, 0);
    EXPECT_TRUE(diff.wrote(wrote));
    EXPECT_TRUE(live().empty());
    // Released tables: a second release calls nothing and writes nothing.
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(kTables, 0, {});
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
