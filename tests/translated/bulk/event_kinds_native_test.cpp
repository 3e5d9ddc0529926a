// The race event kinds reached as the running program reaches them: the
// traffic module's request entry runs the manager's frame step, under the
// traffic module's own call service, over an object list of one object of
// each kind in the installed image's vtables; the bulk set's list release
// destroys them all through those vtables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/embedded_exe_ranges.h"
#include "race/race_traffic.h"
#include "render/pc_vehicle_draw.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kManager = 0x7F9460, kCar = 0x7A0000, kBaseVtable = 0x5EA328, kBaseMethod = 0x49A650;

struct KindLines {
    u32 kind, vtable, destroy, step, size;
};
// The destroy slots of kinds 2 and 22 are the ones every default image places.
constexpr KindLines kKinds[] = {
    {1, 0x5E6174, 0x513220, 0x512F80, 12},    {2, 0x5E6144, 0, 0x512CC0, 12},
    {3, 0x5E6118, 0x512C70, 0x512980, 16},    {4, 0x5E60EC, 0x512930, 0x512760, 12},
    {5, 0x5E60C0, 0x512710, 0x5124F0, 16},    {6, 0x5E6094, 0x5123C0, 0x5123E0, 20},
    {7, 0x5E6068, 0x512040, 0x512060, 36},    {8, 0x5E603C, 0x511D80, 0x511DA0, 28},
    {9, 0x5E6010, 0x511970, 0x511990, 5020},  {10, 0x5E5FE4, 0x5112A0, 0x5112C0, 20},
    {11, 0x5E5FB8, 0x510BC0, 0x510BE0, 28},   {12, 0x5E5F88, 0x5109C0, 0x510630, 16},
    {13, 0x5E5F28, 0x510000, 0x510020, 68},   {14, 0x5E5E68, 0x50F570, 0x50F590, 16},
    {15, 0x5E5DC4, 0x50F060, 0x50F080, 20},   {16, 0x5E5D64, 0x50DB30, 0x50E9F0, 6240},
    {17, 0x5E5B34, 0x50BB10, 0x50BCB0, 32},   {18, 0x5E5B04, 0x50B710, 0x50B4F0, 16},
    {19, 0x5E5AA8, 0x50B380, 0x50B3A0, 20},   {20, 0x5E5A6C, 0x50A120, 0x50AB80, 1140},
    {21, 0x5E5A34, 0x5099A0, 0x5099C0, 28},   {22, 0x5E58DC, 0, 0x5094C0, 56},
    {23, 0x5E589C, 0x508750, 0x508770, 8024}, {24, 0x5E5858, 0x508320, 0x508340, 132},
};
const KindLines& lines_of(u32 kind) {
    for (const KindLines& k : kKinds)
        if (k.kind == kind) return k;
    throw std::logic_error("no such kind");
}

struct NativeKinds : ::testing::Test {
    velora::test_support::ImageStateScope scope;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    NativeRaceTraffic* traffic = nullptr;
    PcRaceMemory memory;
    std::vector<u32> objects;

    void SetUp() override {
        velora::test_support::SyntheticImage image;
        for (const KindLines& k : kKinds) {
            if (k.destroy != 0) image.put32(k.vtable, k.destroy);
            for (u32 slot = 1; slot < 9; ++slot) image.put32(k.vtable + 4 * slot, kBaseMethod);
            image.put32(k.vtable + 12, k.step);
        }
        // The displays of their own (the others keep the base method).
        for (const auto& [kind, display] : {std::pair<u32, u32>{9, 0x5113D0}, {11, 0x510A10}, {13, 0x50FB00},
                                            {14, 0x50F910}, {19, 0x50ADA0}, {20, 0x50A140},
                                            {22, 0x5092A0}, {24, 0x507620}})
            image.put32(lines_of(kind).vtable + 16, display);
        for (u32 slot = 1; slot < 9; ++slot) image.put32(kBaseVtable + 4 * slot, kBaseMethod);
        own_slots(image);
        std::string error;
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
        traffic = &native_race_traffic(*context);
        const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(arena.data(), unit, 64);
        native_race_requests_map(*context, *traffic, memory);
    }

    // The manager's owning object list with one object of each kind, as the
    // builder leaves it.
    // More of the kinds' own slots, for a fixture that runs their requests.
    virtual void own_slots(velora::test_support::SyntheticImage&) {}

    void build_objects() {
        GuestHeap& heap = *traffic->request_heap;
        const u32 list = heap.alloc(28);
        memory.put32(list + 0x08, 1);
        u32 last = 0;
        for (const KindLines& k : kKinds) {
            const u32 o = heap.alloc(k.size);
            memory.put32(o, k.vtable);
            memory.put32(o + 4, kManager);
            memory.put32(o + 8, k.kind);
            if (k.kind == 24) memory.put32(o + 0x10, 0xFFFFFFFF);  // no target yet, as its constructor leaves it
            const u32 node = heap.alloc(12);
            memory.put32(node, o);
            memory.put32(node + 8, 1);
            if (last == 0) memory.put32(list + 0x0C, node), memory.put32(list + 0x14, node);
            else memory.put32(last + 4, node);
            last = node;
            objects.push_back(o);
        }
        memory.put32(list + 0x10, last);
        memory.put32(kManager + 0x78, list);
    }
    std::vector<std::uint8_t> bytes(u32 address, u32 n) const {
        std::vector<std::uint8_t> out(n);
        for (u32 i = 0; i < n; ++i) out[i] = memory.u8(address + i);
        return out;
    }
};

TEST_F(NativeKinds, TheFrameStepWalksTheObjectsIntoTheKindOfTheEventInPlay) {
    build_objects();
    GuestHeap& heap = *traffic->request_heap;
    // A request race frame (race state 16): the player's car live at the
    // player's event work on road point 150, an event of kind 13 over road
    // points 300 to 400 still far ahead (phase 0).
    context->mode.current = 16;
    context->race.work.assign(4336, 0);
    const std::int16_t point = 150;
    std::memcpy(context->race.work.data() + 0x64, &point, 2);
    // Its parameter block (read for the speed scale): a zeroed stretch of
    // the event arena.
    const u32 parameters = 0x5F000000;
    std::memcpy(context->race.work.data() + 0x2B4, &parameters, 4);
    context->events.slots[8].argument = kCar;
    context->events.slots[8].flags = 2;
    // The view's work in its event slot's share of the event arena, looking
    // from inside the car.
    context->events.slots[385].argument = 0x5F000000 + 1280 * 385;
    const u32 data = heap.alloc(0x100), event = heap.alloc(0x80);
    memory.put32(data, 13);
    memory.put16(event, 300);
    memory.put16(event + 2, 400);
    memory.put32(event + 0x58, data);
    memory.put32(kManager + 0x7C, heap.alloc(28));
    memory.put32(kManager + 0x80, event);
    std::vector<std::vector<std::uint8_t>> before;
    for (std::size_t i = 0; i < objects.size(); ++i) before.push_back(bytes(objects[i], kKinds[i].size));
    for (u32 frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        // The first frame maps the traffic module's memory (the manager's
        // words from +0x75A0 on are its globals'), so the second is the one
        // whose whole difference shows. Its clock and progress hold other
        // values first, so their stores show.
        PcRaceMemory& run = traffic->memory;  // the manager's words as the run sees them
        std::optional<velora::test_support::GuestDiff> diff;
        u32 progress = 0;
        if (frame == 2) {
            progress = run.u32(kManager + 0x7690);
            run.put32(kManager + 0x180, 0x3E800000);   // the time now, 0.25
            run.put32(kManager + 0x7690, 0x3F000000);  // the progress, 0.5
            diff.emplace(velora::test_support::GuestDiff::writable_but(run, 0x7FFC0000, NativeRaceTraffic::kScratch));
        }
        EXPECT_TRUE(native_race_requests_event(*context, 0x46C200, 0, stack));
        ASSERT_FALSE(traffic->traffic.latched) << traffic->traffic.text;
        EXPECT_EQ(run.u32(kManager + 0x7660), kCar);
        EXPECT_EQ(run.u32(event + 8), 0u);
        // Kind 13's step counts its frame cycle; every other kind's gate
        // turns it away.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            std::vector<std::uint8_t> want = before[i];
            if (kKinds[i].kind == 13) want[0x1E] = static_cast<std::uint8_t>(frame);
            EXPECT_EQ(bytes(objects[i], kKinds[i].size), want) << "kind " << kKinds[i].kind;
        }
        if (!diff) continue;
        // The frame's clock (the timer standing at 0), the progress the car
        // keeps with its previous value, the total's roll and the speed
        // sampling counting their second frame, and kind 13's cycle: the
        // event far ahead is neither picked nor advanced.
        const u32 kind13 = objects[12];
        EXPECT_TRUE(diff->wrote(velora::test_support::GuestWrites()
                                    .u32(kManager + 0x17C, 0x3E800000)
                                    .u32(kManager + 0x180, 0)
                                    .f32(kManager + 0x184, -0.25f)
                                    .u32(kManager + 0x5804, 2)
                                    .u32(kManager + 0x7678, 2)
                                    .u32(kManager + 0x7690, progress)
                                    .u32(kManager + 0x7694, 0x3F000000)
                                    .u8(kind13 + 0x1E, 2)));
    }
}

// An event driven through its phases by the progress dispatcher, as the
// running program reaches it: approach (banner prepared, voice, placement
// list installed), the banner's steps, entry, inside, the end with its
// grade and score, and the wrap-up's booking, each frame's state as the
// dispatcher leaves it.
TEST_F(NativeKinds, TheDispatcherRunsAnEventThroughItsPhases) {
    build_objects();
    GuestHeap& heap = *traffic->request_heap;
    context->mode.current = 16;
    context->race.work.assign(4336, 0);
    const u32 parameters = 0x5F000000;
    std::memcpy(context->race.work.data() + 0x2B4, &parameters, 4);
    context->events.slots[8].argument = kCar;
    context->events.slots[8].flags = 2;
    context->events.slots[385].argument = 0x5F000000 + 1280 * 385;
    // An event of kind 13 over road points 300 to 400, its kind record's
    // penalty rates as the record preparation points them, the only record
    // of the manager's list.
    const u32 data = heap.alloc(0x100), event = heap.alloc(0x80);
    memory.put32(data, 13);
    memory.put32(data + 0x0C, heap.alloc(24));
    memory.put16(event, 300);
    memory.put16(event + 2, 400);
    memory.put32(event + 0x58, data);
    const u32 list = heap.alloc(28), node = heap.alloc(12);
    memory.put32(node, event);
    memory.put32(list + 0x0C, node);
    memory.put32(list + 0x10, node);
    memory.put32(kManager + 0x7C, list);
    const u32 record0 = kManager + 0x3A14;  // stage 0's course, id 0
    struct Frame {
        std::int16_t point;
        u32 state, banner_phase;
    };
    // Approach (the banner prepared, then announced), entry (raised), inside,
    // past the end (graded and scored).
    const Frame frames[] = {{270, 1, 0}, {280, 2, 1}, {300, 3, 3}, {350, 4, 4}, {401, 5, 4}};
    for (const Frame& fr : frames) {
        SCOPED_TRACE(fr.point);
        std::memcpy(context->race.work.data() + 0x64, &fr.point, 2);
        // The end's frame, after the first has mapped the traffic module's
        // memory: its whole difference.
        std::optional<velora::test_support::GuestDiff> diff;
        const u32 surface_frames = memory.u32(event + 0x4C);
        if (fr.state == 5)
            diff.emplace(velora::test_support::GuestDiff::writable_but(traffic->memory, 0x7FFC0000, NativeRaceTraffic::kScratch));
        EXPECT_TRUE(native_race_requests_event(*context, 0x46C200, 0, stack));
        ASSERT_FALSE(traffic->traffic.latched) << traffic->traffic.text;
        const PcRaceMemory& run = traffic->memory;
        EXPECT_EQ(run.u32(event + 8), fr.state);
        EXPECT_EQ(run.u32(kManager + 0x759C), fr.banner_phase);
        if (!diff) continue;
        // Past the end: the state and the one before it, the manager's
        // words +0x194 and +0x19C cleared, the end action's speed override
        // (0x84CC18) back to 0; the incident step charging the four surface
        // words; the total's roll, the speed sampling and kind 13's cycle
        // counting their fifth frame. The grade and score the end takes are
        // the ones it had.
        EXPECT_TRUE(diff->wrote(velora::test_support::GuestWrites()
                                    .u32(event + 4, 4)
                                    .u32(event + 8, 5)
                                    .u32(event + 0x4C, surface_frames + 4)
                                    .u32(kManager + 0x194, 0)
                                    .u32(kManager + 0x19C, 0)
                                    .u32(0x84CC18, 0)
                                    .u32(kManager + 0x5804, 5)
                                    .u32(kManager + 0x7678, 5)
                                    .u8(objects[12] + 0x1E, 5)));
    }
    const PcRaceMemory& run = traffic->memory;
    EXPECT_EQ(run.u32(record0 + 8), 1u) << "the approach advanced the course's event index";
    EXPECT_EQ(run.u32(kManager + 0x7630), 0u) << "the kind brings no placement list";
    EXPECT_GT(traffic->routed[0x465860], 0u) << "the banner configured";
    EXPECT_GT(traffic->routed[0x45BD30], 0u) << "the announcement voiced";
    // The wrap-up: booked into the course record, the banner's in-race
    // sprites removed, the lamps slid away and the grade shown, then the
    // grade's voice stops at its phrase counters (0x85B338..0x85B348),
    // which the request run has read-only from the image.
    const std::int16_t past = 402;
    std::memcpy(context->race.work.data() + 0x64, &past, 2);
    native_race_requests_event(*context, 0x46C200, 0, stack);
    ASSERT_TRUE(traffic->traffic.latched);
    EXPECT_NE(traffic->traffic.text.find("0x85b33c"), std::string::npos) << traffic->traffic.text;
    EXPECT_EQ(run.u32(event + 8), 6u);
    EXPECT_EQ(run.u32(record0 + 0x3C + 4), run.u32(event + 0x24)) << "event 1's grade booked";
    u32 counted = 0;
    for (u32 g = 0; g < 7; ++g) counted += run.u32(record0 + 0x50 + 4 * g);
    EXPECT_EQ(counted, 2u) << "events 0 and 1 counted";
    EXPECT_EQ(run.u32(kManager + 0x759C), 5u);
    EXPECT_EQ(run.u32(kManager + 0x75EC), 0u) << "the pop-up chain wound up";
    EXPECT_EQ(run.u32(kManager + 0x3A08), 1u) << "the course band rebuilt at its next draw";
}

// The display pass of a request race frame: the walk reaches the display
// slot of the kind of the event in play, kind 9 approaching its hazards,
// which puts its waiting hazard's sprite out to the traffic module's router.
TEST_F(NativeKinds, TheDisplayWalksTheObjectsIntoTheKindOfTheEventInPlay) {
    build_objects();
    GuestHeap& heap = *traffic->request_heap;
    context->mode.current = 16;
    context->race.work.assign(4336, 0);
    const std::int16_t point = 150;
    std::memcpy(context->race.work.data() + 0x64, &point, 2);
    context->events.slots[8].argument = kCar;
    context->events.slots[8].flags = 2;
    // The hazard: shared event table entry 0, of type 7, on event work 40
    // (its work in that slot's share of the event arena).
    context->events.slots[40].argument = 0x5F000000 + 1280 * 40;
    context->events.slots[40].flags = 2;
    const float size = 2.5f;
    std::memcpy(traffic->event_arena.data() + 1280 * 40 + 0x90, &size, 4);
    memory.put32(0x85B350, 1);
    memory.put32(0x85B358 + 0x10, 7);
    memory.put32(0x85B358 + 0x14, 40);
    // An event of kind 9 over road points 300 to 400, approached (phase 2),
    // still too far for the course band.
    const u32 data = heap.alloc(0x100), event = heap.alloc(0x80);
    memory.put32(data, 9);
    memory.put16(event, 300);
    memory.put16(event + 2, 400);
    memory.put32(event + 8, 2);
    memory.put32(event + 0x58, data);
    memory.put32(kManager + 0x7C, heap.alloc(28));
    memory.put32(kManager + 0x80, event);
    // The player's car as the last frame step left it; the manager's words
    // from +0x75A0 on are lent from the traffic module's globals.
    std::memcpy(traffic->globals.data() + (kManager + 0x7660 - 0x800A00), &kCar, 4);
    traffic->pending_draws.clear();
    EXPECT_TRUE(native_race_requests_event(*context, 0x46C210, 0, stack));
    EXPECT_EQ(traffic->routed[0x4295D0], 1u) << "kind 9's waiting hazard";
    // Outside the Thrill Chase display the sprite waits among the pending
    // draws for the HUD display, its scene and point with it.
    u32 sprites = 0;
    for (const RaceHudDraw& d : traffic->pending_draws)
        if (d.kind == 0x4295D0) {
            ++sprites;
            EXPECT_NE(d.params[0], 0u);
            EXPECT_TRUE(std::isfinite(d.matrix[0]) && std::isfinite(d.matrix[1]) && std::isfinite(d.matrix[2]));
        }
    EXPECT_EQ(sprites, 1u);
}

// Kind 19's display draws whatever event is in play: in a display pass of
// an obstacles event with its table empty, its render pass opens and closes
// around no obstacle, into the display's draw list, the matrix stack as it
// was; every other kind's display turns away.
TEST_F(NativeKinds, TheObstaclesDisplayRecordsItsRenderPass) {
    build_objects();
    GuestHeap& heap = *traffic->request_heap;
    context->mode.current = 16;
    context->race.work.assign(4336, 0);
    const std::int16_t point = 150;
    std::memcpy(context->race.work.data() + 0x64, &point, 2);
    context->events.slots[8].argument = kCar;
    context->events.slots[8].flags = 2;
    memory.put32(0x85B350, 0);
    const u32 data = heap.alloc(0x100), event = heap.alloc(0x80);
    memory.put32(data, 19);
    memory.put16(event, 300);
    memory.put16(event + 2, 400);
    memory.put32(event + 8, 2);
    memory.put32(event + 0x58, data);
    memory.put32(kManager + 0x7C, heap.alloc(28));
    memory.put32(kManager + 0x80, event);
    std::memcpy(traffic->globals.data() + (kManager + 0x7660 - 0x800A00), &kCar, 4);
    const int depth = stack.depth;
    EXPECT_TRUE(native_race_requests_event(*context, 0x46C210, 0, stack));
    ASSERT_FALSE(traffic->traffic.latched) << traffic->traffic.text;
    std::vector<u32> leaves;
    for (const PcVehicleDrawCall& d : traffic->request_draws) leaves.push_back(d.routine);
    EXPECT_EQ(leaves, (std::vector<u32>{0x4044A0, 0x4044E0, 0x409DF0, 0x4052B0, 0x4052C0, 0x4044C0}));
    EXPECT_EQ(traffic->request_draws[1].args[0], 9u);
    EXPECT_EQ(traffic->request_draws[2].args[0], 6u);
    EXPECT_EQ(stack.depth, depth);
    EXPECT_EQ(traffic->routed[0x409F30], 1u);
    EXPECT_EQ(traffic->routed[0x40A010], 1u);
}

// The manager's list release over the same objects, through the bulk set
// as the traffic module calls it, with the installed image's vtables: every
// kind's destroy slot, kind 2's image-bound one too, frees its object and
// each node goes back to the request heap.
TEST_F(NativeKinds, TheListReleaseDestroysEveryKindThroughItsSlot) {
    build_objects();
    GuestHeap& heap = *traffic->request_heap;
    const u32 list = memory.u32(kManager + 0x78);
    // The image's data, read-only, as every module's map lends it.
    for (const EmbeddedExeRange& r : EmbeddedExeRanges)
        if (r.bytes != nullptr) memory.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    std::vector<u32> freed;
    std::vector<u32> unmade;  // the UI resource arrays of kind 16, taken apart
    const PcCallService service = [&](const PcRaceCall& c) -> u32 {
        if (c.address == 0x58165D) {
            unmade.push_back(c.args[0]);
            return 0;
        }
        if (c.address == kBaseMethod) return 0;  // kind 24's destructor's empty call
        if (c.address != 0x5801A7) throw std::logic_error("unexpected call " + std::to_string(c.address));
        freed.push_back(c.args[0]);
        heap.free(c.args[0]);
        return 0;
    };
    PcRaceCall call;
    call.address = 0x482980;
    call.ecx = list;
    std::vector<u32> nodes;
    for (u32 n = memory.u32(list + 0x0C); n != 0; n = memory.u32(n + 4)) nodes.push_back(n);
    ASSERT_EQ(nodes.size(), objects.size());
    const auto whole = velora::test_support::GuestDiff::writable(memory);
    bulk_call(memory, service, call, nullptr, nullptr, nullptr);
    // Each object left with the base's vtable by its destructor, each node's
    // item cleared before its free, the list emptied; its cursor stays.
    velora::test_support::GuestWrites released;
    for (std::size_t i = 0; i < objects.size(); ++i) released.u32(objects[i], kBaseVtable).u32(nodes[i], 0);
    EXPECT_TRUE(whole.wrote(released.u32(list + 0x0C, 0).u32(list + 0x10, 0)));
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(heap.allocated().count(objects[i]), 0u) << "kind " << kKinds[i].kind;
        if (kKinds[i].kind == 16) {
            EXPECT_EQ(unmade, std::vector<u32>{objects[i] + 0x1208});
        }
    }
    EXPECT_EQ(freed.size(), 2 * objects.size()) << "each object, then its node";
}

// Each kind's request driven from its start into its running state as the
// running program reaches it: the shared table's fills and driver, the
// latch step, the pair upkeep and the hold sections' steps run in the set,
// so a kind's run goes on past them to what the system does not answer yet.
struct NativeKindRuns : NativeKinds, ::testing::WithParamInterface<u32> {
    // Each kind's start (+0x04) and phase (+0x20) slots.
    void own_slots(velora::test_support::SyntheticImage& image) override {
        struct Slots {
            u32 kind, start, phase;
        };
        const Slots slots[] = {{6, 0, 0x5121D0},        {7, 0, 0x511EE0},        {8, 0, 0x511BA0},
                               {9, 0x5113A0, 0x511530}, {10, 0, 0x511010},       {13, 0x50FAF0, 0},
                               {15, 0x50EDB0, 0x50EE60}, {17, 0x50B760, 0},      {18, 0x50B4D0, 0},
                               {19, 0, 0x50AFF0},       {20, 0x509D00, 0},       {21, 0x5096A0, 0},
                               {22, 0x508AC0, 0},       {23, 0x5084D0, 0x508590}, {24, 0x507100, 0x507950}};
        for (const Slots& k : slots) {
            if (k.start != 0) image.put32(lines_of(k.kind).vtable + 4, k.start);
            if (k.phase != 0) image.put32(lines_of(k.kind).vtable + 32, k.phase);
        }
        image.put32(lines_of(24).vtable + 36, 0x507180);
    }
};

TEST_P(NativeKindRuns, TheRunPassesTheTableAndTheKindsSteps) {
    const u32 kind = GetParam();
    build_objects();
    GuestHeap& heap = *traffic->request_heap;
    context->mode.current = 16;
    context->race.work.assign(4336, 0);
    const u32 parameters = 0x5F000000;
    std::memcpy(context->race.work.data() + 0x2B4, &parameters, 4);
    context->events.slots[8].argument = kCar;
    context->events.slots[8].flags = 2;
    context->events.slots[385].argument = 0x5F000000 + 1280 * 385;
    const u32 data = heap.alloc(0x100), event = heap.alloc(0x80);
    memory.put32(data, kind);
    memory.put32(data + 0x0C, heap.alloc(24));
    memory.put16(event, 300);
    memory.put16(event + 2, 400);
    memory.put32(event + 0x58, data);
    // A hold-sections table without sections; a list of one of each
    // record kind the table fills read, the runs and records ended at once.
    const u32 ended = heap.alloc(64);
    memory.put32(ended, 0xFFFFFFFF);
    memory.put32(ended + 4, 0xFFFFFFFF);
    for (const u32 o : {0x70u, 0x74u, 0x78u, 0x7Cu}) memory.put32(data + o, ended);
    if (kind == 22) memory.put32(data + 0x78, 0);
    const u32 list = heap.alloc(28), node = heap.alloc(12);
    memory.put32(node, event);
    memory.put32(list + 0x0C, node);
    memory.put32(list + 0x10, node);
    memory.put32(kManager + 0x7C, list);
    const u32 ours[] = {0x5219B0, 0x50EE20, 0x521AE0, 0x521A20, 0x50AFB0, 0x5114F0, 0x510F70,
                        0x510FC0, 0x507DE0, 0x5096C0, 0x508FA0, 0x509010, 0x509340, 0x508B00,
                        0x50A190, 0x50B780, 0x513650, 0x5134C0, 0x513590};
    std::string stop;
    for (const std::int16_t point : {270, 280, 300, 350}) {
        std::memcpy(context->race.work.data() + 0x64, &point, 2);
        native_race_requests_event(*context, 0x46C200, 0, stack);
        if (traffic->traffic.latched) {
            stop = traffic->traffic.text;
            break;
        }
    }
    for (const u32 a : ours) {
        char name[16];
        std::snprintf(name, sizeof name, "0x%x", a);
        EXPECT_EQ(stop.find(name), std::string::npos) << "kind " << kind << ": " << stop;
    }
    RecordProperty("stop", stop.empty() ? "none" : stop);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NativeKindRuns, ::testing::Range(1u, 25u));

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
