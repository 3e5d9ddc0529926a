// Race event kinds 15 to 20: object push, lane choice, line follow, zone
// run, obstacles and pair pass; the table entry's placement and the segment
// test of the pair pass.
#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>

#include "event_kinds_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

// Kinds 15 to 20: vtable, destructor, destroy slot, step, start, display and
// phase slot.
struct Later {
    std::uint32_t kind, vtable, dtor, destroy, step, start, display, phase;
};
constexpr Later kLater[] = {
    {15, 0x5E5DC4, 0x50EDA0, 0x50F060, 0x50F080, 0x50EDB0, 0, 0x50EE60},
    {16, 0x5E5D64, 0x50BEC0, 0x50DB30, 0x50E9F0, 0, 0x50DB50, 0},
    {17, 0x5E5B34, 0x50B750, 0x50BB10, 0x50BCB0, 0x50B760, 0, 0},
    {18, 0x5E5B04, 0x50B4C0, 0x50B710, 0x50B4F0, 0x50B4D0, 0, 0},
    {19, 0x5E5AA8, 0x50AD90, 0x50B380, 0x50B3A0, 0, 0x50ADA0, 0x50AFF0},
    {20, 0x5E5A6C, 0x509CF0, 0x50A120, 0x50AB80, 0x509D00, 0x50A140, 0},
    {21, 0x5E5A34, 0x509690, 0x5099A0, 0x5099C0, 0x5096A0, 0, 0},
    {22, 0x5E58DC, 0x508AB0, 0, 0x5094C0, 0x508AC0, 0x5092A0, 0},  // its destroy slot: bulk_aliases_test
};
const Later& later(std::uint32_t n) {
    return *std::find_if(std::begin(kLater), std::end(kLater), [n](const Later& l) { return l.kind == n; });
}

inline constexpr std::uint32_t kSample = 0x43F370, kRoadMarker = 0x505CA0, kLanguage = 0x4493C0,
                               kSigns = 0x50E140, kRunRecords = 0x50EE20, kAppend = 0x5219B0,
                               kLineWriter = 0x50B780, kQuad = 0x43D920, kPoint = 0x43D1D0, kVecSub = 0x40EFA0,
                               kVecSum = 0x40EF10, kEffect = 0x46C490, kUnit = 0x40EEB0,
                               kVecScale = 0x40F050, kPlace = 0x5209A0, kReaction = 0x487D60,
                               kPairUpkeep = 0x50A190, kToFloat = 0x4493A0,
                               kPushIdentity = 0x409F30, kPushMatrix = 0x409F90, kPop = 0x40A010,
                               kPlacementTest = 0x505510, kSectionsSetUp = 0x508FA0, kSectionsRun = 0x509010,
                               kSectionsRecorder = 0x509340, kIndicator = 0x429530, kLatchStep = 0x5096C0,
                               kFileOpen = 0x4239C0, kProgressQuery = 0x4A6CF0, kButtons = 0x4536C0;
inline constexpr std::uint32_t kRecordedLine = 0x856948, kReminderFrames = 0x8572A8, kReminderIndex = 0x8572AC,
                               kReminderGuards = 0x8572B0;
// The render pass calls the obstacles' display records.
inline const std::set<std::uint32_t> kPass = {0x4044A0, 0x4044E0, 0x409DF0, 0x4052B0, 0x4052C0, 0x4044C0};

class EventKinds1520Test : public EventKindTest {
protected:
    std::uint32_t quad_a = 0, quad_b = 0;  // the collision elements the quad query gives

    void SetUp() override {
        EventKindTest::SetUp();
        f.block(0x856000, 0x1000);
        f.stand_in(0x58165D, 16);
        for (const Later& l : kLater) {
            const std::uint32_t slots[] = {l.destroy, l.start ? l.start : kBaseMethod, 0, l.step,
                                           l.display ? l.display : kBaseMethod, 0, 0, 0, l.phase};
            for (std::uint32_t i = 0; i < 9; ++i) image_words[l.vtable + 4 * i] = slots[i];
        }
        const std::map<std::uint32_t, float> constants = {
            {0x628138, 2.0f}, {0x628254, 1.0f / 1024.0f}, {0x628260, 0.25f}, {0x62827C, 1.0f / 32768.0f},
            {0x5B4394, 0.0f}, {0x619A34, 0.0f},   {0x5E0AB8, 0.0f},  {0x5E0ABC, 0.0f},
            {0x62810C, 50.0f}, {0x5E5B30, 0.25f}, {0x6282CC, 50.0f},
        };
        for (const auto& [a, v] : constants) image_words[a] = std::bit_cast<std::uint32_t>(v);
        for (std::uint32_t i = 0; i < 7; ++i) image_words[0x5E5DF0 + 4 * i] = 500 + i;
        for (std::uint32_t i = 0; i < 6; ++i) image_words[0x64AA18 + 4 * i] = 0x3D0000 + i;
        for (std::uint32_t i = 0; i < 3; ++i) {
            image_words[0x5E5AF8 + 4 * i] = 610 + i;  // knock
            image_words[0x5E5AEC + 4 * i] = 620 + i;  // landing
            image_words[0x5E5AE0 + 4 * i] = 630 + i;  // strike, first
            image_words[0x5E5AD4 + 4 * i] = 640 + i;  // strike, second
            image_words[0x5E5DB0 + 4 * i] = 720 + i;  // reminder, middle
            image_words[0x5E5DA4 + 4 * i] = 730 + i;  // reminder, long
        }
        for (std::uint32_t i = 0; i < 2; ++i) image_words[0x5E5DBC + 4 * i] = 710 + i;  // reminder, short
        for (std::uint32_t i = 0; i < 2; ++i) image_words[0x5E5A64 + 4 * i] = 951 + i;  // the latch's own voices
        place_image();

        // A location's road sample: its x.
        f.stand_in(kSample, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(fx.memory.f32(c.args[0])));
        });
        for (const std::uint32_t a :
             {kRunRecords, kSigns, kPairUpkeep, kSectionsSetUp, kSectionsRun, kSectionsRecorder, kLatchStep})
            f.stand_in(a, 4);
        f.stand_in(kIndicator, 0);
        f.stand_in(kFileOpen, 0);
        for (const std::uint32_t a : {kRoadMarker, kLanguage, kLineWriter, kEffect, 0x409F90u, 0x40A020u, 0x40A360u,
                                      0x449800u, 0x405360u, 0x40A820u, 0x40A310u, kReaction})
            f.stand_in(a, 0);
        for (const std::uint32_t a : kPass) f.stand_in(a, 0);
        f.stand_in(0x44BEA0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D2DA0u; });
        f.stand_in(0x44BEC0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7D3190u; });
        f.stand_in(kPlace, 8, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.memory.putf(c.args[0], 7.0f);
            fx.memory.putf(c.args[0] + 4, 8.0f);
            fx.memory.putf(c.args[0] + 8, 9.0f);
            return 0u;
        });
        f.stand_in(kToFloat, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, static_cast<double>(static_cast<std::int32_t>(c.ecx)));
            return 0u;
        });
        answer_run_geometry();
        f.stand_in(kUnit, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            float v[3];
            for (std::uint32_t i = 0; i < 3; ++i) v[i] = fx.memory.f32(c.args[0] + 4 * i);
            const float n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (std::uint32_t i = 0; i < 3; ++i) fx.memory.putf(c.args[0] + 4 * i, v[i] / n);
            platform::pc_answer_st0(c, n);
            return c.eax;
        });
        f.stand_in(kVecSum, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[0] + i) + fx.memory.f32(c.args[1] + i));
            return 0u;
        });
        // The quad query's two elements; element n's points all stand at
        // (n, 0, 0), so the measuring segment runs from x = a to x = b.
        f.stand_in(kQuad, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[0], quad_a);
            fx.put32(c.args[1], quad_b);
            return 0u;
        });
        f.stand_in(kPoint, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 2; i < 6; ++i) {
                fx.memory.putf(c.args[i], static_cast<float>(c.args[0]));
                fx.memory.putf(c.args[i] + 4, 0.0f);
                fx.memory.putf(c.args[i] + 8, 0.0f);
            }
            return 0u;
        });
        f.stand_in(kVecSub, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) - fx.memory.f32(c.args[2] + i));
            return 0u;
        });
    }

    // The object: kinds 16 and 20 are larger than the room before the
    // scene's event record, so they stand further on.
    std::uint32_t obj = kObject;
    void later_scene(std::uint32_t n, std::uint32_t event_kind, std::uint32_t p) {
        scene(1, event_kind, p);
        f.put32(kObject, 0);
        obj = n == 16 || n == 20 ? kBlocks + 0x8000 : kObject;
        f.put32(obj, later(n).vtable);
        f.put32(obj + 4, kManager);
        f.put32(obj + 8, n);
    }
    TranslatedFixture::Result later_step(std::uint32_t n) {
        auto r = f.run(later(n).step, obj, {});
        EXPECT_EQ(r.removed, 0u);
        return r;
    }
    float measure() const { return fl(kEvent + 0x28); }
    std::int32_t score() const { return static_cast<std::int32_t>(f.u32(kEvent + 0x34)); }
    std::vector<std::uint32_t> addresses(const std::set<std::uint32_t>& of) const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls)
            if (of.count(c.address)) out.push_back(c.address);
        return out;
    }
    // The matrix stack's depth change over the calls made.
    int matrix_depth() const {
        int d = 0;
        for (const PcRaceCall& c : f.calls) {
            if (c.address == kPushIdentity || c.address == kPushMatrix) ++d;
            if (c.address == kPop) --d;
        }
        return d;
    }
    // Table entry i of kind `type`, opened as work `slot` at sample `position`.
    void spawn(std::uint32_t i, std::uint32_t type, std::int32_t slot, std::uint32_t position) {
        table_entry(i, type, static_cast<std::uint32_t>(slot));
        f.put32(kTable + 44 * i + 4, position);
        if (f.u32(kTableCount) <= i) f.put32(kTableCount, i + 1);
    }
};

// ---- What every kind here shares -----------------------------------------------------

// Outside its own event the step runs the base step and nothing else; the
// displays of kinds 16 and 20 call only the empty base method; kind 19's
// display draws whatever event runs, so it opens and closes its pass.
TEST_F(EventKinds1520Test, StepsAndDisplaysOutsideTheirOwnEventDoNothing) {
    for (const Later& l : kLater) {
        for (const OutsideRoad& r : kOutsideRoads) {
            for (std::uint32_t p = 0; p <= 7; ++p) {
                SCOPED_TRACE(::testing::Message() << "kind " << l.kind << ", " << r.what << ", phase " << p);
                later_scene(l.kind, r.other_kind ? l.kind + 1 : l.kind, p);
                if (r.clear != 0) f.put32(r.clear, 0);
                f.calls.clear();
                const auto before = snapshot();
                later_step(l.kind);
                EXPECT_TRUE(f.calls.empty());
                EXPECT_TRUE(snapshot() == before);
                if (l.kind == 16) {
                    f.run(0x50DB50, obj, {});
                    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod}));
                }
                if (l.kind == 20 || l.kind == 22) {
                    f.run(l.display, obj, {});
                    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod}));
                }
                EXPECT_TRUE(snapshot() == before);
            }
        }
    }
}

TEST_F(EventKinds1520Test, DestroySlotsLeaveTheBaseVtableAndFreeOnBitZero) {
    for (const Later& l : kLater) {
        for (const std::uint32_t flags : {0u, 1u, 3u}) {
            if (l.destroy == 0) break;
            SCOPED_TRACE(::testing::Message() << "kind " << l.kind << ", flags " << flags);
            const std::uint32_t object = heap.alloc(l.kind == 16 ? 0x1860 : 0x474);
            f.put32(object, l.vtable);
            f.put32(object + 8, l.kind);
            f.put32(object + 4, 0x5A5A5A5A);  // another word, so that a write beside the class word shows
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(l.destroy, object, {flags});
            EXPECT_EQ(r.eax, object);
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(f.calls_to(kFree).size(), flags & 1);
            EXPECT_EQ(live().count(object), (flags & 1) ? 0u : 1u);
            // The base class word alone (a freed block keeps its other bytes).
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(object, kBaseVtable)));
            if (l.kind == 16) {
                // The ten UI resources go, last first, through the array iterator.
                const auto each = f.calls_to(0x58165D);
                ASSERT_EQ(each.size(), 1u);
                EXPECT_EQ(each[0].args[0], object + 0x1208);
                EXPECT_EQ(each[0].args[1], 160u);
                EXPECT_EQ(each[0].args[2], 10u);
                EXPECT_EQ(each[0].args[3], 0x465250u);
            }
        }
        f.put32(kObject, l.vtable);
        f.put32(kObject + 4, 0x5A5A5A5A);
        const auto alone = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(l.dtor, kObject, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(alone.wrote(test_support::GuestWrites().u32(kObject, kBaseVtable))) << "the class word alone";
    }
}

// ---- Kind 15: object push --------------------------------------------------------------

class ObjectPushTest : public EventKinds1520Test {
protected:
    std::uint32_t w = 0;
    void SetUp() override {
        EventKinds1520Test::SetUp();
        later_scene(15, 15, 4);
        putf(kObject + 0x0C, 2.0f);  // progress per sample
        w = work(40);
        spawn(0, 8, 40, 120);
        f.put32(kTable + 0x18, 0xABCD);
        f.memory.put16(kCar + 0x64, 100);  // the player at the start: no re-layout
        putf(w + 0x40, 120.0f);            // the object at sample 120
    }
    TranslatedFixture::Result push_step() {
        const auto r = f.run(0x50EE60, kObject, {kEvent});
        EXPECT_EQ(r.removed, 4u);
        return r;
    }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kSound)) out.push_back(c.args[0]);
        return out;
    }
};

// The start frame: start slot, table emptied, first record only, run records,
// the progress rate from the event's length.
TEST_F(ObjectPushTest, StartFrameLaysOutTheFirstRecordAndTheRate) {
    later_scene(15, 15, 1);
    f.put32(kTableCount, 7);
    f.put32(kObject + 0x10, 1);
    const std::uint32_t list = kList;
    f.put32(kData + 0x74, list);
    f.put32(list + 4, 30);
    f.put32(list + 8, 1);
    f.put32(list + 44 + 4, 60);
    f.memory.put16(kEvent, static_cast<std::uint16_t>(-20));
    // The table's first entries filled, so that every word an append
    // writes, or one it leaves, shows.
    f.write(kTable, std::vector<std::uint8_t>(44 * 2, 0xA5));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(15);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod}));
    EXPECT_FLOAT_EQ(fl(kObject + 0x0C), 100.0f / (220.0f * 0.5f));
    // Emptied, then the first record only (the definition has no runs), at
    // 30 relative to the start -20, sign-extended; the re-layout undone and
    // the rate (as computed, checked above).
    test_support::GuestWrites wr;
    wr.u32(kTableCount, 1).u32(kObject + 0x10, 0).f32(kObject + 0x0C, fl(kObject + 0x0C));
    appended_entry(wr, 0, 0.0f, 10, 0, 0);
    EXPECT_TRUE(diff.wrote(wr));

    // No list, or one that ends at once: nothing appended.
    for (const std::uint32_t end_at_once : {0u, 1u}) {
        f.calls.clear();
        f.put32(kData + 0x74, end_at_once ? list : 0);
        f.put32(list + 4, 0xFFFFFFFF);
        later_step(15);
        EXPECT_EQ(f.u32(kTableCount), 0u);
    }
    // A zero length divides by zero: an infinite rate, no fault.
    f.memory.put16(kEvent, 200);
    later_step(15);
    EXPECT_TRUE(std::isinf(fl(kObject + 0x0C)));
}

// The player passed the object by more than five samples before mid - 10:
// once per event, a copy of table entry 0 laid at the middle.
TEST_F(ObjectPushTest, RelayoutBeforeTheMiddleOnce) {
    // window 100..200: mid 150.
    struct Case {
        std::int16_t player;
        bool relaid;
    };
    for (const Case c : {Case{140, false}, Case{139, true}, Case{125, false}, Case{126, true}}) {
        SCOPED_TRACE(c.player);
        f.calls.clear();
        f.put32(kObject + 0x10, 0);
        f.memory.put16(kCar + 0x64, static_cast<std::uint16_t>(c.player));
        putf(w + 0x40, 120.0f);
        f.put32(w + 0x3FC, 0);
        f.put32(kTable + 0x10, 8);
        f.put32(kTableCount, 1);
        f.write(kTable + 44, std::vector<std::uint8_t>(44, 0xA5));  // so that every word of an append shows
        const auto diff = test_support::GuestDiff::writable(f.memory);
        push_step();
        // Re-laid: entry 0's copy appended at the middle, not moved by the
        // start, and the re-layout done; otherwise nothing.
        test_support::GuestWrites wr;
        if (c.relaid) {
            wr.u32(kTableCount, 2).u32(kObject + 0x10, 1);
            appended_entry(wr, 1, 0.5f, 150, 8, 0xABCD);
        }
        EXPECT_TRUE(diff.wrote(wr));
    }
    // The second pass of the same event lays out nothing more.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    push_step();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// The copy takes entry 0's kind, slot and value, the middle as its sample and
// the image's parameter, whatever the passed object was.
TEST_F(ObjectPushTest, RelaidObjectCopiesEntryZero) {
    spawn(1, 8, 41, 110);
    const std::uint32_t w1 = work(41);
    putf(w1 + 0x40, 110.0f);
    table_entry(0, 5, 40);  // entry 0 of another kind: passed over, but copied
    f.memory.put16(kCar + 0x64, 130);
    // The entries past the table's two filled, so that a word the append
    // leaves, or one it writes past the entry, shows.
    f.write(kTable + 44 * 2, std::vector<std::uint8_t>(44 * 2, 0xA5));
    f.put32(kTable + 44 * 2 + 0x0C, 0x77);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    push_step();
    // The new entry, appended from the copy: as a new entry, not opened, its
    // word +8 and those from +0x1C left; entry 0, passed, closed; the
    // re-layout done.
    const std::uint32_t e = kTable + 44 * 2;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kTableCount, 3)
                               .u32(kTable + 0x14, 0xFFFFFFFE)
                               .f32(e, 0.5f)
                               .u32(e + 4, 150)
                               .u32(e + 0x0C, 0)
                               .u32(e + 0x10, 5)
                               .u32(e + 0x14, 0xFFFFFFFF)
                               .u32(e + 0x18, 0xABCD)
                               .u32(kObject + 0x10, 1)));
}

// Contact frames sound one of seven and add the contact share; contact kind 8
// without contact adds the samples moved and moves the entry on.
TEST_F(ObjectPushTest, ContactFramesSoundAndFill) {
    f.put32(w + 0x3FC, 8);
    f.put32(w + 0x3F8, 1);
    time_left = 23;  // 23 % 7 = 2
    putf(w + 0x40, 126.0f);
    auto diff = test_support::GuestDiff::writable(f.memory);
    push_step();
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{502}));
    // The contact share alone: the entry not moved on in contact.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kEvent + 0x28, 10.0f)));
    f.put32(w + 0x3F8, 0);
    time_left = 7;
    diff = test_support::GuestDiff::writable(f.memory);
    push_step();
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{502, 500}));
    // Out of contact: the samples moved, at 2 each, and the entry moved on.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kEvent + 0x28, 10.0f + 6.0f * 2.0f).u32(kTable + 4, 126)));
}

// Phase 4 collects an object past the end (its last samples count); at the
// end sample it is not collected; phase 5 collects every open one unscored.
TEST_F(ObjectPushTest, EndSampleAndStateFive) {
    putf(w + 0x40, 200.0f);
    auto diff = test_support::GuestDiff::writable(f.memory);
    push_step();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "at the end sample: not collected";
    putf(w + 0x40, 201.0f);
    diff = test_support::GuestDiff::writable(f.memory);
    push_step();
    // Collected with its hit timer, its last samples counted and the entry
    // moved on.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(w + 0x400, 1)
                               .u32(w + 0x3F0, 840)
                               .f32(kEvent + 0x28, 81.0f * 2.0f)
                               .u32(kTable + 4, 201)));

    const std::uint32_t w2 = work(42);
    spawn(1, 8, 42, 150);
    spawn(2, 9, 43, 150);
    const std::uint32_t w3 = work(43);
    f.put32(w2 + 0x3FC, 8);
    phase(5);
    diff = test_support::GuestDiff::writable(f.memory);
    push_step();
    EXPECT_TRUE(sounds().empty());
    // The open kind-8 object collected unscored (the other kind's left, the
    // meter kept); the player 5 past it, before mid - 10, lays out entry 0's
    // copy at the middle, once.
    const std::uint32_t e = kTable + 44 * 3;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(w2 + 0x400, 1)
                               .u32(w2 + 0x3F0, 840)
                               .u32(kTableCount, 4)
                               .f32(e, 0.5f)
                               .u32(e + 4, 150)
                               .u32(e + 0x10, 8)
                               .u32(e + 0x14, 0xFFFFFFFF)
                               .u32(e + 0x18, 0xABCD)
                               .u32(kObject + 0x10, 1)));
    EXPECT_EQ(f.u32(w3 + 0x400), 0u) << "another kind";
}

// The step's dispatch: the phase slot in 2 to 5 (the phase read again after
// the first, so a phase 2 that the first dispatch ends in 5 scores), the end
// score only for result 6.
TEST_F(ObjectPushTest, StepDispatchAndEndScore) {
    // One entry of no pushed kind the player is past, its object at road
    // sample 0: each drive of the table closes it.
    f.put32(kTableCount, 1);
    f.put32(kTable + 4, 0);
    putf(w + 0x40, 0.0f);
    struct Case {
        std::uint32_t phase, result, drives;
        std::int32_t score;
        std::int32_t becomes = -1;  // the phase the first dispatch's table drive leaves, -1 none
    };
    for (const Case c : {Case{0, 6, 0, 0}, Case{2, 6, 1, 0}, Case{3, 6, 1, 0}, Case{4, 6, 1, 0}, Case{5, 6, 1, 70},
                         Case{5, 4, 1, 0}, Case{6, 6, 0, 0}, Case{2, 6, 1, 70, 5}}) {
        SCOPED_TRACE(testing::Message() << c.phase << " becoming " << c.becomes);
        f.calls.clear();
        phase(c.phase);
        f.stand_in_event_close([this, c](TranslatedFixture&, const PcRaceCall&) {
            if (c.becomes >= 0) phase(static_cast<std::uint32_t>(c.becomes));
            return 0u;
        });
        f.put32(kEvent + 0x24, c.result);
        f.put32(kEvent + 0x34, 0);
        putf(kEvent + 0x5C, -1.0f);  // the speed score at its cap, 1.0
        table_entry(0, 0, 40);
        later_step(15);
        EXPECT_EQ(count(kClose), c.drives);
        EXPECT_EQ(score(), c.score);
    }
}

// ---- Kind 16: lane choice ----------------------------------------------------------------

class LaneChoiceTest : public EventKinds1520Test {
protected:
    void SetUp() override {
        EventKinds1520Test::SetUp();
        later_scene(16, 16, 4);
        f.put32(kReminderGuards, 3);
    }
};

TEST_F(LaneChoiceTest, SetUpWritesEverySign) {
    // The object and the first UI resource's words after it filled.
    f.write(obj, std::vector<std::uint8_t>(0x1208 + 8, 0xCC));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x50BF30, obj, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod}));
    // Each sign as an unused one of its set; its bytes 0x1E, 0x1F, 0x25 and
    // 0x2B, and the marker samples past the signs, are not written.
    test_support::GuestWrites wr;
    wr.u32(obj + 0x1204, 0);
    for (std::uint32_t set = 0; set < 2; ++set) {
        for (std::uint32_t i = 0; i < 50; ++i) {
            const std::uint32_t sign = obj + 0x0C + 0x898 * set + 44 * i;
            for (std::uint32_t j = 0; j < 6; ++j) wr.u32(sign + 4 * j, 0xFFFFFFFF);
            wr.u32(sign + 0x18, 1).u8(sign + 0x1C, 0).u8(sign + 0x1D, 0).u32(sign + 0x20, set);
            wr.u8(sign + 0x24, 0).u16(sign + 0x26, 0xFFFF).u16(sign + 0x28, 0).u8(sign + 0x2A, 0);
        }
    }
    EXPECT_TRUE(diff.wrote(wr));
}

// The start: the start slot, the signs from the request, then the variant's
// start, in that order; a variant past 6 starts nothing. The starts run in
// the set: over a request without signs those of variants 0 to 3 call
// nothing, and those of 4 to 6 begin with a draw or their resources' release.
TEST_F(LaneChoiceTest, StartFrameRunsTheVariantStartLast) {
    f.stand_in(0x4285A0, 0);
    speed_record = kBlocks + 0x3C00;  // variant 6 copies the record in force
    for (std::uint32_t v = 0; v <= 7; ++v) {
        SCOPED_TRACE(v);
        f.calls.clear();
        phase(1);
        f.put32(kData + 4, v);
        f.put32(obj + 0x1204, 5);
        later_step(16);
        const std::vector<std::uint32_t> all = called();
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(std::vector<std::uint32_t>(all.begin(), all.begin() + 2),
                  (std::vector<std::uint32_t>{kBaseMethod, kSigns}));
        const PcRaceCall signs = f.calls_to(kSigns)[0];
        EXPECT_EQ(signs.ecx, obj);
        EXPECT_EQ(signs.args[0], kEvent);
        const std::uint32_t first = v == 5 ? 0x4285A0u : kRand;
        if (v >= 4 && v <= 6) {
            ASSERT_GT(all.size(), 2u);
            EXPECT_EQ(all[2], first);
        } else {
            EXPECT_EQ(all.size(), 2u);
        }
        EXPECT_EQ(f.u32(obj + 0x1204), 5u) << "no cycle in the start frame";
    }
}

// The reminder: due when the running frame count reaches a multiple of 600,
// after the variant's check; the voice by the variant's table and the new
// index. Variant 7 checks nothing and reminds of nothing, yet counts.
TEST_F(LaneChoiceTest, ReminderAt599AndVariantSeven) {
    struct Case {
        std::uint32_t variant, index, voice;
    };
    for (const Case c : {Case{0, 4, 711}, Case{1, 5, 710}, Case{2, 4, 722}, Case{3, 4, 732}, Case{6, 7, 732}}) {
        SCOPED_TRACE(c.variant);
        f.calls.clear();
        f.put32(kData + 4, c.variant);
        f.put32(kReminderFrames, 599);
        f.put32(kReminderIndex, c.index);
        const std::uint32_t cycle = f.u32(obj + 0x1204);
        auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(16);
        // The reminder's index and frames and the cycle: nothing else.
        test_support::GuestWrites wr;
        wr.u32(kReminderIndex, c.index + 1).u32(kReminderFrames, 600).u32(obj + 0x1204, cycle == 30 ? 0 : cycle + 1);
        EXPECT_TRUE(diff.wrote(wr));
        // The variants' checks run in the set and find no sign to take.
        EXPECT_EQ(called(), (std::vector<std::uint32_t>{kVoice}));
        const PcRaceCall voice = f.calls_to(kVoice)[0];
        EXPECT_EQ(voice.args[0], c.voice);
        EXPECT_EQ(voice.args[1], 60u);
        EXPECT_EQ(voice.args[2], 0u);
        // The next frame is not due.
        f.calls.clear();
        later_step(16);
        EXPECT_TRUE(called().empty());
    }
    // The check before the reminder: variant 2 announces a clue sign first.
    f.calls.clear();
    f.put32(kData + 4, 2);
    f.memory.put16(kData + 0x70, 1);
    f.memory.put16(obj + 0x0C + 0x26, 100);
    f.put32(obj + 0x0C + 0x18, 1);
    f.put32(kReminderFrames, 599);
    later_step(16);
    const auto voices = f.calls_to(kVoice);
    ASSERT_EQ(voices.size(), 2u);
    EXPECT_EQ(voices[0].args[2], 11u) << "the clue sign's symbol";
    EXPECT_EQ(voices[1].args[2], 0u) << "then the reminder";
    f.memory.put16(kData + 0x70, 0);
    f.calls.clear();
    f.put32(kData + 4, 7);
    f.put32(kReminderFrames, 599);
    f.put32(obj + 0x1204, 3);
    later_step(16);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(kReminderFrames), 600u);
    EXPECT_EQ(f.u32(obj + 0x1204), 4u);
}

// The first running frame ever draws the index, then the frames' start.
TEST_F(LaneChoiceTest, FirstRunningFrameDrawsBothStatics) {
    f.put32(kReminderGuards, 0);
    rands = {41, 1199};
    f.put32(kData + 4, 2);
    f.put32(obj + 0x1204, 5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(16);
    EXPECT_EQ(f.calls_to(kVoice)[0].args[0], 720u) << "42 % 3 = 0";
    // Both statics drawn and guarded, the index 41 then one reminder, the
    // frames from 1199 on, and the cycle counted.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kReminderGuards, 3)
                               .u32(kReminderIndex, 42)
                               .u32(kReminderFrames, 1200)
                               .u32(obj + 0x1204, 6)));
}

// The cycle: 29, 30, 0 in phases 2 to 6; not in 0, 1 or 7; phase 7 ends the
// override before it clears the speed record.
TEST_F(LaneChoiceTest, CycleCounterAndClose) {
    f.put32(kData + 4, 7);
    f.put32(obj + 0x1204, 29);
    f.put32(kReminderFrames, 40);
    // Each frame's whole difference: the cycle and, in phases 4 to 6, the
    // reminder's frames.
    const auto frame = [&](std::uint32_t cycle, bool counts) {
        test_support::GuestWrites wr;
        wr.u32(obj + 0x1204, cycle);
        if (counts) wr.u32(kReminderFrames, f.u32(kReminderFrames) + 1);
        return wr;
    };
    const std::uint32_t want[] = {30, 0, 1};
    for (const std::uint32_t w : want) {
        const auto wr = frame(w, true);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(16);
        EXPECT_TRUE(diff.wrote(wr)) << w;
    }
    for (const std::uint32_t p : {2u, 3u, 5u, 6u}) {
        phase(p);
        f.put32(obj + 0x1204, 10);
        const auto wr = frame(11, p >= 4);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(16);
        EXPECT_TRUE(diff.wrote(wr)) << p;
    }
    for (const std::uint32_t p : {0u, 7u, 8u}) {
        phase(p);
        f.put32(obj + 0x1204, 10);
        set_field(0x19C, 1);
        f.calls.clear();
        f.stand_in(kInstall, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            EXPECT_EQ(field(0x19C), 0u) << "the override ended first";
            return 0u;
        });
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(16);
        // No cycle outside phases 2 to 6; phase 7 ends the override.
        test_support::GuestWrites wr;
        if (p == 7) wr.u32(rm::field(0x19C), 0);
        EXPECT_TRUE(diff.wrote(wr)) << p;
        EXPECT_EQ(count(kInstall), p == 7 ? 1u : 0u);
        if (p == 7) {
            EXPECT_EQ(f.calls_to(kInstall)[0].args[0], 0u);
        }
    }
}

// The markers: one model look-up and one marker per sample in use.
TEST_F(LaneChoiceTest, RoadMarkers) {
    for (std::uint32_t i = 0; i < 3; ++i) f.put32(obj + 0x113C + 4 * i, 300 + i);
    f.stand_in(kLanguage, 0, [](TranslatedFixture&, const PcRaceCall&) { return 2u; });
    for (const std::int16_t n : {std::int16_t{0}, std::int16_t{-2}, std::int16_t{3}}) {
        SCOPED_TRACE(n);
        f.calls.clear();
        f.memory.put16(kData + 0x74, static_cast<std::uint16_t>(n));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x50DB50, obj, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the markers draw, writing nothing";
        std::vector<std::uint32_t> want = {kBaseMethod};
        for (std::int16_t i = 0; i < n; ++i) {
            want.push_back(kLanguage);
            want.push_back(kRoadMarker);
        }
        EXPECT_EQ(called(), want);
        const auto markers = f.calls_to(kRoadMarker);
        for (std::uint32_t i = 0; i < markers.size(); ++i) {
            EXPECT_EQ(markers[i].ecx, rm::kManager);
            EXPECT_EQ(markers[i].args[0], 300 + i);
            EXPECT_EQ(markers[i].args[1], 0x3D0002u);
            EXPECT_EQ(markers[i].args[2], std::bit_cast<std::uint32_t>(5.0f));
            EXPECT_EQ(markers[i].args[3], std::bit_cast<std::uint32_t>(1.5f));
            EXPECT_EQ(markers[i].args[4], std::bit_cast<std::uint32_t>(2.5f));
        }
    }
}

// ---- Kind 17: line follow --------------------------------------------------------------

class LineFollowTest : public EventKinds1520Test {
protected:
    void SetUp() override {
        EventKinds1520Test::SetUp();
        later_scene(17, 17, 4);
        f.put32(kData + 0x78, 1);  // recording
        quad_a = 10;
        quad_b = 20;
        putf(kCar + 0x14, 15.0f);  // halfway across
        putf(kCar + 0x1F8, 88.0f);
    }
    void at(std::int32_t s) { f.memory.put16(kCar + 0x64, static_cast<std::uint16_t>(100 + s)); }
    TranslatedFixture::Result record() {
        const auto r = f.run(0x50BB30, kObject, {kEvent});
        EXPECT_EQ(r.removed, 4u);
        return r;
    }
    std::uint32_t recorded() const { return f.u32(kObject + 0x10); }
    std::int32_t last() const { return static_cast<std::int32_t>(f.u32(kObject + 0x14)); }
};

TEST_F(LineFollowTest, StartResetsTheRecorderAndCountsTheLine) {
    phase(1);
    f.put32(kData + 0x78, 0);
    const std::uint32_t line = kList;
    for (std::uint32_t i = 0; i < 4; ++i) putf(line + 8 * i + 4, 0.5f);
    putf(line + 8 * 4 + 4, 0.0f);  // at the bound: the end
    f.put32(kData + 0x7C, line);
    f.write(kObject + 0x0C, std::vector<std::uint8_t>(0x40, 0xA5));
    for (const std::uint32_t o : {0x0Cu, 0x10u, 0x14u, 0x18u}) f.put32(kObject + o, 9);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(17);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod}));
    // The line's count, the recorder emptied, the line judged off and the
    // line shown: nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kObject + 0x0C, 4)
                               .u32(kObject + 0x10, 0)
                               .u32(kObject + 0x14, 0xFFFFFFFF)
                               .u32(kObject + 0x18, 0)
                               .u32(kEvent + 0x0C, 7)
                               .u32(rm::field(0x39FC), line)));
    // A line whose first record is at the bound counts 0.
    const auto r = f.run(0x50BAD0, kObject, {line + 8 * 4});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kObject + 0x0C), 0u);
}

// Three samples in one frame give three like records; driving back records
// nothing but lowers the last sample; first sight at 5 records 0 to 5.
TEST_F(LineFollowTest, RecorderSamples) {
    f.put32(kObject + 0x14, 0xFFFFFFFF);
    f.put32(kObject + 0x10, 0);
    at(5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    record();
    EXPECT_EQ(count(kQuad), 6u);
    // Records 0 to 5 alike: the speed and the place across, (15 - 10) x 10
    // / 100; the count and the last sample.
    test_support::GuestWrites first;
    for (std::uint32_t i = 0; i < 6; ++i) first.f32(kRecordedLine + 8 * i, 88.0f).f32(kRecordedLine + 8 * i + 4, 0.5f);
    first.u32(kObject + 0x10, 6).u32(kObject + 0x14, 5);
    EXPECT_TRUE(diff.wrote(first));

    f.put32(kObject + 0x10, 0);
    f.put32(kObject + 0x14, 10);
    at(13);
    putf(kCar + 0x14, 12.0f);
    record();
    EXPECT_EQ(recorded(), 3u);
    EXPECT_EQ(last(), 13);
    EXPECT_FLOAT_EQ(fl(kRecordedLine + 8 * 2 + 4), 0.2f);

    at(11);
    record();
    EXPECT_EQ(recorded(), 3u);
    EXPECT_EQ(last(), 11);
    at(12);
    record();
    EXPECT_EQ(recorded(), 4u) << "sample 12 recorded a second time";

    for (const std::int32_t out : {-1, 300}) {
        at(out);
        record();
        EXPECT_EQ(recorded(), 4u);
        EXPECT_EQ(last(), out);
    }
}

// The table holds 300 records: the 301st and later are not stored (the words
// past the table are the lane choice's statics) and the count stays 300.
TEST_F(LineFollowTest, NoRecordPastTheTable) {
    f.put32(kObject + 0x10, 299);
    f.put32(kObject + 0x14, 3);
    f.put32(kReminderFrames, 0x11111111);
    f.put32(kReminderIndex, 0x22222222);
    // The last records filled, so that a record written a word long or one
    // place off shows.
    f.write(kRecordedLine + 8 * 298, std::vector<std::uint8_t>(16, 0xA5));
    at(6);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    record();
    // Record 299 only, the count to 300 and the last sample; the reminder's
    // words past the table keep theirs.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(kRecordedLine + 8 * 299, 88.0f)
                               .f32(kRecordedLine + 8 * 299 + 4, 0.5f)
                               .u32(kObject + 0x10, 300)
                               .u32(kObject + 0x14, 6)));
}

// Phases 7 and later write the file once.
TEST_F(LineFollowTest, FileWrittenOnceAfterTheEvent) {
    for (const std::uint32_t p : {5u, 6u, 7u, 8u, 7u}) {
        phase(p);
        const bool first = p == 7 && f.u32(kObject + 0x18) == 0;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        record();
        // The written mark the first time past the event; nothing else.
        test_support::GuestWrites wr;
        if (first) wr.u32(kObject + 0x18, 1);
        EXPECT_TRUE(diff.wrote(wr)) << p;
    }
    EXPECT_EQ(count(kFileOpen), 1u) << "the line writer ran once; its file does not open";
}

// The running frame: the line test in both modes; progress only on the line;
// the distance restarts at each change.
TEST_F(LineFollowTest, RunningFrameFollowsTheLineTest) {
    f.put32(kData + 0x78, 0);
    f.put32(kData + 0x7C, kList);
    f.put32(kObject + 0x0C, 12);
    progress(10.0f, 12.0f);
    struct Frame {
        std::uint32_t band;
        std::uint32_t judgement;
        float distance, measure;
    };
    const Frame frames[] = {{1, 5, 2.0f, 2.0f}, {1, 5, 4.0f, 4.0f}, {0, 7, 2.0f, 4.0f}, {1, 5, 2.0f, 6.0f}};
    for (const Frame& fr : frames) {
        band = fr.band;
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(17);
        // The frame's whole difference: the judgement, the on-line flag and
        // the distance since it changed, and the progress.
        test_support::StatedWrites w(f.memory, diff);
        w.u32(kEvent + 0x0C, fr.judgement);
        w.u32(kData + 0x74, fr.band);
        w.u32(kData + 0x70, f32(fr.distance));
        w.u32(kEvent + 0x28, f32(fr.measure));
        EXPECT_TRUE(diff.wrote(w.writes())) << fr.band;
        ASSERT_EQ(count(kBand), 1u);
        const PcRaceCall t = f.calls_to(kBand)[0];
        EXPECT_EQ(t.ecx, rm::kManager);
        EXPECT_EQ(t.args[0], kEvent);
        EXPECT_EQ(t.args[1], kList);
        EXPECT_EQ(t.args[2], 12u);
    }
    // Recording mode: the recorder first, the line test still.
    f.put32(kData + 0x78, 1);
    f.calls.clear();
    later_step(17);
    EXPECT_EQ(count(kBand), 1u);
    EXPECT_GT(count(kQuad), 0u);
}

TEST_F(LineFollowTest, EndClearsTheDisplayWordAndScores) {
    f.put32(kData + 0x78, 0);
    phase(5);
    set_field(0x39FC, 1234);
    f.put32(kEvent + 0x24, 6);
    putf(kEvent + 0x28, 100.0f);  // the meter full: no deduction
    putf(kEvent + 0x5C, -1.0f);
    f.put32(kEvent + 0x34, 7);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(17);
    // The line no longer shown and the score 1.0 x 50 - 0 added: nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(rm::field(0x39FC), 0).u32(kEvent + 0x34, 7 + 50)));
}

// ---- Kind 18: zone run ------------------------------------------------------------------

class ZoneRunTest : public EventKinds1520Test {
protected:
    std::uint32_t placed = 1;  // what the placement test answers
    void SetUp() override {
        EventKinds1520Test::SetUp();
        f.stand_in(kPlacementTest, 8, [this](TranslatedFixture&, const PcRaceCall&) { return placed; });
        later_scene(18, 18, 4);
        putf(kCar + 0x1F8, 60.0f);
        progress(10.0f, 12.0f);
    }
    void angle(std::int16_t a) { f.memory.put16(kCar + 0x4E, static_cast<std::uint16_t>(a)); }
    float distance() const { return fl(kData + 0x70); }
    std::uint32_t in_zone() const { return f.u32(kData + 0x74); }
};

// Inside while placed, the angle word's magnitude >> 4 at most 516 and the
// speed above the threshold; the progress is the distance's share.
TEST_F(ZoneRunTest, InsideTheZone) {
    struct Case {
        std::uint32_t placed;
        std::int16_t angle;
        float speed;
        bool inside;
    };
    const Case cases[] = {
        {1, 8271, 60, true},   {1, -8271, 60, true},  {1, 8272, 60, false}, {1, -8272, 60, false},
        {1, 0, 50, false},     {1, 0, 50.5f, true},   {0, 0, 60, false},    {1, -32768, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.placed << " " << c.angle << " " << c.speed);
        placed = c.placed;
        angle(c.angle);
        putf(kCar + 0x1F8, c.speed);
        f.put32(kData + 0x74, 0);
        putf(kData + 0x70, 5.0f);
        putf(kEvent + 0x28, 0.0f);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(18);
        ASSERT_EQ(count(kPlacementTest), 1u);
        const PcRaceCall t = f.calls_to(kPlacementTest)[0];
        EXPECT_EQ(t.ecx, rm::kManager);
        EXPECT_EQ(t.args[0], 0u);
        EXPECT_EQ(t.args[1], std::bit_cast<std::uint32_t>(1.0f));
        // The frame's whole difference: inside, the zone flag on and the
        // distance restarted on entry, then the step of 2 and its share of
        // the meter; outside, only the distance moved on.
        test_support::GuestWrites wr;
        wr.f32(kData + 0x70, c.inside ? 2.0f : 7.0f);
        if (c.inside) wr.u32(kData + 0x74, 1).f32(kEvent + 0x28, 100.0f / 100.0f * 2.0f);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// Standing still inside changes nothing; a one-tick exit restarts the
// distance twice; flag bit 1 of the car keeps the meter.
TEST_F(ZoneRunTest, StillExitAndReentry) {
    f.put32(kData + 0x74, 1);
    putf(kData + 0x70, 3.0f);
    progress(12.0f, 12.0f);
    later_step(18);
    EXPECT_EQ(in_zone(), 1u);
    EXPECT_FLOAT_EQ(distance(), 3.0f);
    EXPECT_FLOAT_EQ(measure(), 0.0f);
    progress(12.0f, 13.0f);
    placed = 0;
    later_step(18);
    EXPECT_FLOAT_EQ(distance(), 1.0f);
    EXPECT_EQ(in_zone(), 0u);
    placed = 1;
    later_step(18);
    EXPECT_FLOAT_EQ(distance(), 1.0f);
    EXPECT_FLOAT_EQ(measure(), 1.0f);
    f.put8(kCar + 0x2F0, 2);
    later_step(18);
    EXPECT_FLOAT_EQ(distance(), 2.0f);
    EXPECT_FLOAT_EQ(measure(), 1.0f);
}

// While the zone is suspended the alarm rises every running tick and the
// meter stays, but the zone's state still follows the car.
TEST_F(ZoneRunTest, SuspendRaisesTheAlarm) {
    set_field(0x7664, 1);
    putf(kData + 0x70, 5.0f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(18);
    // The alarm, the zone entered and its distance restarted then moved on;
    // the meter kept.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(rm::field(0x758C), 1).u32(kData + 0x74, 1).f32(kData + 0x70, 2.0f)));
}

// The lead-in's and the end's zone values, the display word, the start slot
// and the bonus only for result 6.
TEST_F(ZoneRunTest, LeadInStartAndEnd) {
    phase(3);
    auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(18);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(rm::field(0x764C), 0.25f))) << "the lead-in's zone value alone";
    EXPECT_EQ(count(kPlacementTest), 0u);
    phase(1);
    f.put32(kObject + 0x0C, 9);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    later_step(18);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject + 0x0C, 0))) << "the start's word alone";
    for (const std::uint32_t result : {4u, 6u}) {
        phase(5);
        set_field(0x39FC, 77);
        set_field(0x764C, 0);
        f.put32(kEvent + 0x24, result);
        f.put32(kEvent + 0x34, 3);
        putf(kEvent + 0x28, 100.0f);
        putf(kEvent + 0x5C, -1.0f);
        diff = test_support::GuestDiff::writable(f.memory);
        later_step(18);
        // The end's zone value, the display word cleared and the bonus of
        // 50 only for result 6.
        test_support::GuestWrites wr;
        wr.f32(rm::field(0x764C), 1.0f).u32(rm::field(0x39FC), 0);
        if (result == 6) wr.u32(kEvent + 0x34, 3 + 50);
        EXPECT_TRUE(diff.wrote(wr)) << result;
    }
}

// ---- Kind 19: obstacles ---------------------------------------------------------------

class ObstaclesTest : public EventKinds1520Test {
protected:
    std::uint32_t w = 0;
    void SetUp() override {
        EventKinds1520Test::SetUp();
        later_scene(19, 19, 4);
        putf(kData + 0x74, 3.0f);
        w = work(50);
        f.put32(w + 0x5C, 61);
        spawn(0, 9, 50, 140);
        // Not beyond the entry, so the table's driver leaves it open.
        f.memory.put16(kCar + 0x64, 144);
    }
    TranslatedFixture::Result slot_step() {
        const auto r = f.run(0x50AFF0, kObject, {kEvent});
        EXPECT_EQ(r.removed, 4u);
        return r;
    }
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(kSound)) out.push_back(c.args[0]);
        return out;
    }
};

TEST_F(ObstaclesTest, StartFrameFillsAndCounts) {
    phase(1);
    f.put32(kTableCount, 9);
    // Single records of kinds 9 and 4, then a run of one kind-9 object.
    const std::uint32_t singles = kList, runs = kList + 0x200;
    f.put32(kData + 0x7C, singles);
    f.put32(kData + 0x78, runs);
    for (const auto& [i, kind, at] : {std::tuple{0u, 9u, 10u}, std::tuple{1u, 4u, 20u}}) {
        f.put32(singles + 44 * i + 4, at);
        f.put32(singles + 44 * i + 0x10, kind);
    }
    f.put32(singles + 88 + 4, 0xFFFFFFFF);
    f.put32(runs, 1);
    f.put32(runs + 4, 9);
    f.put32(runs + 0x10, 30);
    f.put32(runs + 0x14, 31);
    f.put32(runs + 32, 0xFFFFFFFF);
    // The table's first entries filled, so that every word an append
    // writes, or one it leaves, shows.
    f.write(kTable, std::vector<std::uint8_t>(44 * 4, 0xA5));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(19);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kVoice}));
    EXPECT_EQ(f.calls_to(kVoice)[0].args[0], 127u);
    EXPECT_EQ(f.calls_to(kVoice)[0].args[1], 60u);
    EXPECT_EQ(f.calls_to(kVoice)[0].args[2], 11u);
    // Emptied, then the singles before the run; the obstacles counted.
    test_support::GuestWrites wr;
    wr.u32(kTableCount, 3).u32(kObject + 0x0C, 2);
    appended_entry(wr, 0, 0.0f, 10, 9, 0);
    appended_entry(wr, 1, 0.0f, 20, 4, 0);
    appended_entry(wr, 2, 0.0f, 30, 9, 0);
    EXPECT_TRUE(diff.wrote(wr));
}

// Phases 2 and 3 run the slot without progress; 4 credits before the slot.
TEST_F(ObstaclesTest, ProgressOnlyWhileRunning) {
    progress(10.0f, 12.0f);
    // One entry of no obstacle kind the player is past, its object at road
    // sample 0: each drive of the table closes it.
    f.put32(kTableCount, 1);
    work(40);
    f.put32(kTable + 4, 0);
    for (const std::uint32_t p : {2u, 3u}) {
        table_entry(0, 0, 40);
        phase(p);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(19);
        // The entry closed by the table's drive, nothing credited.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTable + 0x14, 0xFFFFFFFE))) << p;
    }
    EXPECT_EQ(count(kClose), 2u);
    phase(4);
    table_entry(0, 0, 40);
    f.stand_in_event_close([this](TranslatedFixture&, const PcRaceCall&) {
        EXPECT_FLOAT_EQ(measure(), 2.0f) << "credited before the slot";
        return 0u;
    });
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(19);
    // The distance and its credit, then the entry closed.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(kData + 0x70, 2.0f)
                               .f32(kEvent + 0x28, 2.0f)
                               .u32(kTable + 0x14, 0xFFFFFFFE)));
}

// Knocked when its event first runs (not moved that frame), then falling
// until it lands: the rest point lifted, the effect, the road's roll, a sound.
TEST_F(ObstaclesTest, KnockFlyAndLand) {
    f.put32(w + 0xBC, 1);
    putf(w + 0x44, 10.0f);
    putf(w + 0xB4, -4.0f);  // falls 4 a frame
    putf(w + 0xA8, 3.0f);
    putf(w + 0xA4, 70.0f);
    rands = {4, 2};
    auto diff = test_support::GuestDiff::writable(f.memory);
    slot_step();
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{611}));
    // Knocked and its entry started: not moved on its knock.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(w + 0xC0, 1).u32(kTable + 0x20, 1)));
    diff = test_support::GuestDiff::writable(f.memory);
    slot_step();
    // Falling by its velocity, still airborne.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(w + 0x44, 6.0f)));
    // The run's start rises 3 across a width of 4; its P36 side climbs 4
    // over 3, a slope the landing keeps.
    run_corners = {0.0f, 3.0f, 0.0f, 3.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 4.0f, 0.0f};
    distance = 4.0;
    putf(w + 0x74, 9.0f);
    slot_step();
    EXPECT_EQ(f.u32(w + 0xBC), 0u);
    EXPECT_FLOAT_EQ(fl(w + 0x40), 70.0f);
    EXPECT_FLOAT_EQ(fl(w + 0x44), 3.1f);
    EXPECT_FLOAT_EQ(fl(w + 0x74), 0.0f);
    EXPECT_EQ(fl(w + 0x84), static_cast<float>(std::atan2(3.0, 4.0)));
    ASSERT_EQ(count(kEffect), 1u);
    EXPECT_EQ(f.calls_to(kEffect)[0].args[0], 10u);
    EXPECT_EQ(f.calls_to(kEffect)[0].args[1], std::bit_cast<std::uint32_t>(0.55f));
    // The road direction at the obstacle's run, into its velocity.
    EXPECT_EQ(geometry_runs, (std::vector<std::uint32_t>{140}));
    EXPECT_FLOAT_EQ(fl(w + 0xB0), 0.6f);
    EXPECT_FLOAT_EQ(fl(w + 0xB4), 0.8f);
    EXPECT_FLOAT_EQ(fl(w + 0xB8), 0.0f);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{611, 622}));
}

// An airborne obstacle already at its rest height is never moved nor landed.
TEST_F(ObstaclesTest, AirborneAtRestHeightStays) {
    f.put32(kTable + 0x20, 1);
    f.put32(w + 0xC0, 1);
    f.put32(w + 0xBC, 1);
    putf(w + 0x44, 3.0f);
    putf(w + 0xA8, 3.0f);
    putf(w + 0xB4, -1.0f);
    // Across and along the road the obstacle stands off its rest point, so
    // that a landing or a snap to rest shows.
    putf(w + 0x40, 12.0f);
    putf(w + 0x48, 13.0f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    slot_step();
    EXPECT_EQ(count(kVecSum), 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// A fall that ends exactly at the rest height lands there.
TEST_F(ObstaclesTest, FallEndingAtTheRestHeightLands) {
    f.put32(kTable + 0x20, 1);
    f.put32(w + 0xC0, 1);
    f.put32(w + 0xBC, 1);
    putf(w + 0x44, 5.0f);
    putf(w + 0xA8, 3.0f);
    putf(w + 0xB4, -2.0f);
    run_corners = {0.0f, 3.0f, 0.0f, 3.0f, 7.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, 4.0f, 0.0f};
    distance = 4.0;
    putf(w + 0x74, 9.0f);   // tumbling
    putf(w + 0xB8, 0.5f);   // and drifting along the road
    const auto diff = test_support::GuestDiff::writable(f.memory);
    slot_step();
    EXPECT_EQ(count(kVecSum), 1u);
    EXPECT_EQ(count(kEffect), 1u);
    // Landed: at its rest point lifted by 0.1, no longer airborne or
    // tumbling, rolled with the road and moving along its direction.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(w + 0x44, 3.1f)
                               .u32(w + 0xBC, 0)
                               .f32(w + 0x74, 0.0f)
                               .f32(w + 0x84, static_cast<float>(std::atan2(3.0, 4.0)))
                               .f32(w + 0xB0, 0.6f)
                               .f32(w + 0xB4, 0.8f)
                               .f32(w + 0xB8, 0.0f)));
}

// Strikes: only the player's, only once; bit 1 of +0x2F0 spares the car.
TEST_F(ObstaclesTest, StrikesCountedOnce) {
    f.put32(kTable + 0x20, 1);
    f.put32(w + 0xC0, 1);
    f.put32(w + 0x7C, 1);
    f.put32(w + 0x80, 3);  // struck by another car
    auto diff = test_support::GuestDiff::writable(f.memory);
    slot_step();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "another car's strike";

    for (const bool spared : {false, true}) {
        SCOPED_TRACE(spared);
        f.calls.clear();
        f.put32(w + 0x80, 8);
        f.put32(w + 0xD0, 0);
        f.put32(w + 0xD4, 0);
        putf(kEvent + 0x2C, 0.0f);
        set_field(0x758C, 0);
        f.put8(kCar + 0x2F0, spared ? 2 : 0);
        putf(kCar + 0x1C4, 4.0f);
        rands = {5, 7};
        next_rand = 0;
        diff = test_support::GuestDiff::writable(f.memory);
        slot_step();
        // Struck, its hold, the penalty and the alarm.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(w + 0xD0, 1)
                                   .u32(w + 0xD4, 120)
                                   .f32(kEvent + 0x2C, 3.0f)
                                   .u32(rm::field(0x758C), 1)));
        EXPECT_EQ(count(kCrash), spared ? 0u : 1u);
        EXPECT_EQ(count(kVecScale), spared ? 0u : 4u);
        std::vector<std::uint32_t> strike_sounds;
        for (const std::uint32_t s : sounds())
            if (s >= 630 && s < 650) strike_sounds.push_back(s);
        const std::vector<std::uint32_t> want = spared ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{632, 641};
        EXPECT_EQ(strike_sounds, want);
        if (!spared) {
            const PcRaceCall c = f.calls_to(kCrash)[0];
            EXPECT_EQ(c.args[0], kCar);
            EXPECT_EQ(c.args[1], 7u);
            EXPECT_EQ(c.args[4], std::bit_cast<std::uint32_t>(1.2f));
            const auto v = f.calls_to(kVecScale);
            EXPECT_EQ(v[0].args[0], 0x82E84Cu);
            EXPECT_EQ(v[3].args[0], 0x82E8BCu);
            EXPECT_EQ(v[0].args[2], std::bit_cast<std::uint32_t>(0.9f));
        }
        // Counted once.
        f.calls.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        slot_step();
        EXPECT_EQ(count(kCrash), 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "struck again";
    }
}

// A started entry of any kind whose event stopped is finished.
TEST_F(ObstaclesTest, StoppedEventsFinishTheirEntries) {
    spawn(1, 4, 51, 150);
    f.put8(kOpen + 50, 0);
    f.put32(kTable + 0x20, 1);
    f.put32(kTable + 44 + 0x20, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    slot_step();
    // Both slots marked finished, nothing else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTable + 0x14, 0xFFFFFFFE).u32(kTable + 44 + 0x14, 0xFFFFFFFE)));
}

// The display: the pass opened and closed with the matrix depth unchanged,
// empty table or a stopped obstacle (marked -2); a landed obstacle at its
// road point scaled 0.75 with its roll; a flying one raised and unscaled.
TEST_F(ObstaclesTest, DisplayDrawsKnockedObstacles) {
    const std::vector<std::uint32_t> pass = {0x4044A0, 0x4044E0, 0x409DF0, 0x4052B0, 0x4052C0, 0x4044C0};
    later_scene(19, 3, 0);  // whatever event runs
    f.put32(kTableCount, 0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x50ADA0, kObject, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an empty table";
    EXPECT_EQ(addresses(kPass), pass);
    EXPECT_EQ(matrix_depth(), 0);
    EXPECT_EQ(f.calls_to(0x4044E0)[0].args[0], 9u);
    EXPECT_EQ(f.calls_to(0x409DF0)[0].args[0], 6u);
    EXPECT_EQ(count(0x405360), 0u);

    f.put32(kTableCount, 1);
    f.put32(kTable + 0x20, 1);
    f.put8(kOpen + 50, 0);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x50ADA0, kObject, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTable + 0x14, 0xFFFFFFFE))) << "the stopped entry marked alone";
    EXPECT_EQ(addresses(kPass), pass);
    EXPECT_EQ(matrix_depth(), 0);
    EXPECT_EQ(count(0x405360), 0u);

    // Landed.
    work(50);
    spawn(0, 9, 50, 140);
    f.put32(kTable + 0x20, 1);
    f.put32(kTable + 0x0C, 1);
    f.put32(w + 0xC0, 1);
    putf(w + 0x84, 0.125f);
    f.stand_in(0x449800, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        fx.memory.putf(c.args[0], 1.0f);
        fx.memory.putf(c.args[0] + 4, 2.0f);
        fx.memory.putf(c.args[0] + 8, 0.0f);
        return 0u;
    });
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x50ADA0, kObject, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "drawing a landed obstacle";
    EXPECT_EQ(matrix_depth(), 0);
    ASSERT_EQ(count(0x405360), 1u);
    EXPECT_EQ(f.calls_to(0x405360)[0].args[0], 0x1EE0003u);
    EXPECT_EQ(f.calls_to(0x405360)[0].args[4], 0xFFFFFFFFu);
    const auto scale = f.calls_to(0x40A360);
    ASSERT_EQ(scale.size(), 1u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(scale[0].args[i], std::bit_cast<std::uint32_t>(0.75f));
    EXPECT_EQ(f.calls_to(0x40A2D0)[0].args[0], f.calls_to(kPlace)[0].args[0]) << "at the road point";
    EXPECT_EQ(f.calls_to(kPlace)[0].args[1], 0u);
    EXPECT_EQ(f.calls_to(0x44BEC0).size(), 1u) << "selector 1";
    EXPECT_EQ(f.calls_to(0x40A410)[0].args[0], std::bit_cast<std::uint32_t>(2.0f));
    EXPECT_EQ(f.calls_to(0x40A3E0)[0].args[0], std::bit_cast<std::uint32_t>(1.0f));
    EXPECT_EQ(f.calls_to(0x40A440)[0].args[0], std::bit_cast<std::uint32_t>(0.125f));

    // Flying.
    f.put32(w + 0xBC, 1);
    putf(w + 0x44, 5.0f);
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x50ADA0, kObject, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "drawing a flying obstacle";
    EXPECT_EQ(f.calls_to(0x405360)[0].args[0], 0x1EE0005u);
    EXPECT_EQ(count(kPlace), 0u);
    EXPECT_EQ(f.calls_to(0x40A360)[0].args[0], std::bit_cast<std::uint32_t>(1.0f));
    EXPECT_EQ(f.calls_to(0x40A3E0)[0].args[0], std::bit_cast<std::uint32_t>(0.75f));
    EXPECT_EQ(f.calls_to(0x40A440)[0].args[0], std::bit_cast<std::uint32_t>(0.0f));
    EXPECT_EQ(matrix_depth(), 0);
}

// The placement: the point along its road, through the road's matrix; the
// direction only when asked.
TEST_F(ObstaclesTest, PlacementOfATableEntry) {
    const std::uint32_t e = kTable, p = kList, d = kList + 16;
    for (const std::uint32_t selector : {0u, 2u}) {
        for (const std::uint32_t dir : {0u, d}) {
            SCOPED_TRACE(::testing::Message() << selector << " " << dir);
            f.put32(e + 0x0C, selector);
            f.calls.clear();
            const auto r = f.run(0x520BD0, e, {p, dir});
            EXPECT_EQ(r.removed, 8u);
            std::vector<std::uint32_t> want = {kPlace, selector ? 0x44BEC0u : 0x44BEA0u, kPushMatrix, 0x40A7D0};
            if (dir) want.push_back(0x40A820);
            want.push_back(kPop);
            EXPECT_EQ(called(), want);
            EXPECT_EQ(f.calls_to(kPushMatrix)[0].args[0], selector ? 0x7D3190u : 0x7D2DA0u);
            EXPECT_EQ(f.calls_to(kPlace)[0].ecx, e);
            EXPECT_EQ(f.calls_to(kPlace)[0].args[1], dir);
            EXPECT_FLOAT_EQ(fl(p), 1007.0f);
            EXPECT_FLOAT_EQ(fl(p + 8), 2009.0f);
        }
    }
}

// ---- Kind 20: pair pass --------------------------------------------------------------------

class PairPassTest : public EventKinds1520Test {
protected:
    std::uint32_t crossings = 0;  // bit i: the segment test answers 1 on its i-th call
    std::uint32_t tests = 0;
    void SetUp() override {
        EventKinds1520Test::SetUp();
        later_scene(20, 20, 4);
        f.run(0x509D00, obj, {});
        f.calls.clear();
        f.put32(kData + 0x74, 4);
        f.put32(kData + 0x78, 8);
    }
    std::uint32_t pair(std::uint32_t i) const { return obj + 0x0C + 56 * i; }
    void link(std::uint32_t i, std::uint32_t a, std::uint32_t b) {
        f.put32(pair(i), a);
        f.put32(pair(i) + 4, b);
    }
};

TEST_F(PairPassTest, StartFrameFreesPairsAndSetsTheRequest) {
    phase(1);
    f.write(obj + 0x0C, std::vector<std::uint8_t>(0x468, 0x77));
    f.memory.put16(kData + 0x64, 0xFFFF);
    f.memory.put16(kData + 0x66, 0xFFFF);
    f.block(0x0C380000, 0x100);
    speed_record = 0x0C380000;
    for (std::uint32_t i = 0; i < 70; ++i) f.put8(speed_record + i, static_cast<std::uint8_t>(i + 1));
    rands = {9, 9, 9};
    // The words the start clears hold others, so that each clearing shows.
    f.put32(kData + 0x70, 5);
    for (std::uint32_t i = 0; i < 24; ++i) set_field(4 * i, 0xA5A50000 + i);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(20);
    EXPECT_EQ(f.calls_to(kInstall)[0].args[0], kData + 0x10);
    test_support::GuestWrites wr;
    // Every pair free; each pair's last byte is not written.
    for (std::uint32_t i = 0; i < 20; ++i) {
        wr.u32(pair(i), 410).u32(pair(i) + 4, 410);
        for (std::uint32_t o = 8; o < 0x34; o += 4) wr.f32(pair(i) + o, 0.0f);
        wr.u8(pair(i) + 0x34, 0).u8(pair(i) + 0x35, 0).u8(pair(i) + 0x36, 0);
    }
    wr.f32(obj + 0x46C, 0.0f).f32(obj + 0x470, 0.0f).u32(kData + 0x70, 0);
    // The speed record copied whole, then both runs at the fallback speed.
    std::vector<std::uint8_t> record(70);
    for (std::uint32_t i = 0; i < 70; ++i) record[i] = static_cast<std::uint8_t>(i + 1);
    wr.bytes(kData + 0x10, record);
    for (std::uint32_t i = 0; i < 7; ++i) wr.u16(kData + 0x1E + 2 * i, 260).u16(kData + 0x2C + 2 * i, 260);
    for (std::uint32_t i = 0; i < 24; ++i) wr.u32(rm::field(4 * i), 0);  // bound -1 fills with 0
    for (const std::uint32_t o : {0x19Cu, 0x7644u, 0x1A0u, 0x7654u, 0x7658u}) wr.u32(rm::field(o), 1);
    EXPECT_TRUE(diff.wrote(wr));
}

// The release: running cars unclaimed (and retired for retire 1), slots
// freed; an index of 20 or more (low byte) does nothing.
TEST_F(PairPassTest, PairRelease) {
    const std::uint32_t a = work(12), b = work(13);
    f.put8(kOpen + 13, 1);  // not running
    for (const std::uint32_t retire : {0u, 1u}) {
        link(3, 12, 13);
        putf(pair(3) + 8, 1.5f);  // the pair's first point: a slot written a word long shows
        f.put32(a + 0xC5C, 0x18001);
        f.put32(b + 0xC5C, 0x8000);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x509D80, obj, {0x103, retire});
        EXPECT_EQ(r.removed, 8u);
        // Both slots freed and the running car's flags; the car not running
        // untouched.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(pair(3), 410)
                                   .u32(pair(3) + 4, 410)
                                   .u32(a + 0xC5C, retire ? 0x10001u : 0x1u)));
    }
    link(19, 12, 12);
    f.run(0x509D80, obj, {0x14, 1});
    f.run(0x509D80, obj, {0x113, 1});
    EXPECT_EQ(f.u32(pair(19)), 410u) << "0x113's low byte is 19";
    link(19, 12, 12);
    f.run(0x509D80, obj, {20, 1});
    EXPECT_EQ(f.u32(pair(19)), 12u);
}

// Pair 3 crossed on a running frame: freed, its cars retired, one pass, the
// reaction for a car of type 9, the success signal; two pairs in one frame
// both count, in index order, each with its own reaction.
TEST_F(PairPassTest, PassesCounted) {
    const std::uint32_t a = work(12), b = work(13), c = work(14), d = work(15);
    for (const std::uint32_t x : {a, b, c, d}) f.put32(x + 0xC5C, 0x8000);
    link(3, 12, 13);
    link(5, 14, 15);
    link(7, 16, 410);  // half a pair: not tested
    // The segment test crosses on a point of the first car at x 5 (the
    // transform adds 1000).
    putf(pair(3) + 8, 5.0f);
    putf(kCar + 0x338, 1010.0f);
    putf(kCar + 0x344, 990.0f);
    putf(kCar + 0x340, 3000.0f);
    putf(kCar + 0x34C, 1000.0f);
    putf(pair(3) + 0x10, -2000.0f);
    putf(pair(3) + 0x14, 5.0f);
    putf(pair(3) + 0x1C, 3000.0f);  // from z 0 to z 5000, in through the near side
    f.put8(kCar + 0x11, 9);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x509FA0, obj, {kEvent});
    EXPECT_EQ(r.removed, 4u);
    // Pair 3 freed and its cars retired; pair 5 not crossed; one pass, its
    // share of the meter and the success signal.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(pair(3), 410)
                               .u32(pair(3) + 4, 410)
                               .u32(a + 0xC5C, 0x10000u)
                               .u32(b + 0xC5C, 0x10000u)
                               .u32(kData + 0x70, 1)
                               .f32(kEvent + 0x28, 25.0f)
                               .u32(rm::field(0x7590), 1)));
    ASSERT_EQ(count(kReaction), 1u);
    EXPECT_EQ(f.calls_to(kReaction)[0].args[0], 1u);
    EXPECT_EQ(f.calls_to(kReaction)[0].args[1], 0x6003Du);
    EXPECT_EQ(count(kRand), 0u);
    EXPECT_EQ(matrix_depth(), 0);
    EXPECT_EQ(count(0x40A7D0), 4u) << "two points of each whole pair";

    // Two crossed on one frame, a car of another type: a draw each.
    link(3, 12, 13);
    putf(pair(5) + 8, 5.0f);
    putf(pair(5) + 0x10, -2000.0f);
    putf(pair(5) + 0x14, 5.0f);
    putf(pair(5) + 0x1C, 3000.0f);
    f.put8(kCar + 0x11, 2);
    rands = {32767, 0};
    next_rand = 0;
    f.calls.clear();
    f.run(0x509FA0, obj, {kEvent});
    EXPECT_EQ(f.u32(kData + 0x70), 3u);
    const auto reactions = f.calls_to(kReaction);
    ASSERT_EQ(reactions.size(), 2u);
    EXPECT_EQ(reactions[0].args[1], 0x6003Eu) << "0.5 <= 32767 / 32768";
    EXPECT_EQ(reactions[1].args[1], 0x6003Fu);
    EXPECT_EQ(f.u32(pair(5)), 410u);
}

// The car's frame: heading, then the three 16-bit angles through the integer
// load, negated, then minus its position.
TEST_F(PairPassTest, PassCheckTakesTheCarFrame) {
    putf(kCar + 0x2E8, 0.5f);
    f.memory.put16(kCar + 0x30, static_cast<std::uint16_t>(-2048));
    f.memory.put16(kCar + 0x2C, 1024);
    f.memory.put16(kCar + 0x2E, 3072);
    f.run(0x509FA0, obj, {kEvent});
    const std::vector<std::uint32_t> frame = {kPushIdentity, 0x40A410, 0x40A440, 0x40A3E0, 0x40A410, 0x40A310, kPop};
    EXPECT_EQ(addresses({frame.begin(), frame.end()}), frame);
    EXPECT_EQ(f.calls_to(0x40A410)[0].args[0], std::bit_cast<std::uint32_t>(-0.5f));
    EXPECT_EQ(f.calls_to(0x40A440)[0].args[0], std::bit_cast<std::uint32_t>(2.0f));
    EXPECT_EQ(f.calls_to(0x40A3E0)[0].args[0], std::bit_cast<std::uint32_t>(-1.0f));
    EXPECT_EQ(f.calls_to(0x40A410)[1].args[0], std::bit_cast<std::uint32_t>(-3.0f));
    EXPECT_EQ(f.calls_to(0x40A310)[0].args[0], kCar + 0x14);
    EXPECT_EQ(f.calls_to(kToFloat).size(), 3u);
}

// The running frames: 2 keeps the pairs up, 3 does nothing, 4 checks the
// passes first; the display draws in 2 to 4.
TEST_F(PairPassTest, DispatchAndDisplay) {
    work(8);  // the player's car work, with no traffic behind it
    struct Case {
        std::uint32_t phase;
        std::vector<std::uint32_t> step, display;
    };
    // The drawing with no whole pair: its pass opened and closed.
    const std::vector<std::uint32_t> drawn = {kBaseMethod, kPushIdentity, 0x4044A0, 0x4044E0, 0x409DF0,
                                              0x4052B0,    0x4052C0,      0x4044C0, kPop};
    const Case cases[] = {
        // The pair upkeep's only calls outside the set with no pairs and no
        // traffic: the markers' two integer conversions.
        {2, {kToFloat, kToFloat}, drawn},
        {3, {}, drawn},
        {4, {kPushIdentity, 0x40A410, kToFloat, 0x40A440, kToFloat, 0x40A3E0, kToFloat, 0x40A410, 0x40A310, kPop,
             kToFloat, kToFloat},
         drawn},
        {6, {}, {kBaseMethod}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        phase(c.phase);
        f.calls.clear();
        later_step(20);
        EXPECT_EQ(called(), c.step);
        f.calls.clear();
        f.run(0x50A140, obj, {});
        EXPECT_EQ(called(), c.display);
    }
}

// The drawing: for each whole pair in record order, the beam (identity,
// first point, heading, pitch, scale 1, 2, span, model 0x570038), then the
// marker (identity, the raised middle, the weight's size, the marker angle,
// model 0x57002F); half pairs are passed over.
TEST_F(PairPassTest, PairDrawing) {
    f.stand_in(0x40F180, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        const float s = std::bit_cast<float>(c.args[2]), t = std::bit_cast<float>(c.args[4]);
        for (std::uint32_t i = 0; i < 12; i += 4)
            fx.memory.putf(c.args[0] + i, fx.memory.f32(c.args[1] + i) * s + fx.memory.f32(c.args[3] + i) * t);
        return 0u;
    });
    putf(obj + 0x470, 0.625f);
    const auto place = [&](std::uint32_t i, float x, float weight) {
        link(i, 12 + i, 30 + i);
        putf(pair(i) + 8, x);
        putf(pair(i) + 0x14, x + 4.0f);
        putf(pair(i) + 0x18, 2.0f);
        putf(pair(i) + 0x20, 0.25f);  // pitch
        putf(pair(i) + 0x24, 0.5f);   // heading
        putf(pair(i) + 0x2C, 6.0f);   // span
        putf(pair(i) + 0x30, weight);
    };
    place(7, 10.0f, 3.0f);
    link(2, 410, 5);  // half a pair
    std::vector<float> middles;
    f.stand_in(0x40A2D0, 0, [&middles](TranslatedFixture& fx, const PcRaceCall& c) {
        middles.push_back(fx.memory.f32(c.args[0]));
        middles.push_back(fx.memory.f32(c.args[0] + 4));
        return 0u;
    });
    const std::vector<std::uint32_t> open = {kPushIdentity, 0x4044A0, 0x4044E0, 0x409DF0, 0x4052B0};
    const std::vector<std::uint32_t> close = {0x4052C0, 0x4044C0, kPop};
    const std::vector<std::uint32_t> one = {0x40A020, 0x40A2D0, 0x40A410, 0x40A3E0, 0x40A360, 0x405360, 0x40F180,
                                            0x40A020, 0x40A2D0, 0x40A360, 0x40A410, 0x405360};
    for (const std::uint32_t pairs : {1u, 2u}) {
        SCOPED_TRACE(pairs);
        if (pairs == 2) place(9, 20.0f, 1.0f);
        f.calls.clear();
        middles.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x509E50, obj, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the drawing writes nothing";
        std::vector<std::uint32_t> want = open;
        for (std::uint32_t i = 0; i < pairs; ++i) want.insert(want.end(), one.begin(), one.end());
        want.insert(want.end(), close.begin(), close.end());
        EXPECT_EQ(called(), want);
        EXPECT_EQ(matrix_depth(), 0);
        const auto models = f.calls_to(0x405360);
        ASSERT_EQ(models.size(), 2 * pairs);
        for (std::uint32_t i = 0; i < pairs; ++i) {
            EXPECT_EQ(models[2 * i].args[0], 0x570038u);
            EXPECT_EQ(models[2 * i + 1].args[0], 0x57002Fu);
            EXPECT_EQ(models[2 * i + 1].args[4], 0xFFFFFFFFu);
        }
        const auto scales = f.calls_to(0x40A360);
        EXPECT_EQ(scales[0].args[0], std::bit_cast<std::uint32_t>(1.0f));
        EXPECT_EQ(scales[0].args[1], std::bit_cast<std::uint32_t>(2.0f));
        EXPECT_EQ(scales[0].args[2], std::bit_cast<std::uint32_t>(6.0f));
        for (std::uint32_t j = 0; j < 3; ++j)
            EXPECT_EQ(scales[1].args[j], std::bit_cast<std::uint32_t>(1.0f)) << "(3 + 1) x 0.25";
        if (pairs == 2) { EXPECT_EQ(scales[3].args[0], std::bit_cast<std::uint32_t>(0.5f)); }
        const auto turns = f.calls_to(0x40A410);
        EXPECT_EQ(turns[0].args[0], std::bit_cast<std::uint32_t>(0.5f));
        EXPECT_EQ(turns[1].args[0], std::bit_cast<std::uint32_t>(0.625f));
        EXPECT_EQ(f.calls_to(0x40A3E0)[0].args[0], std::bit_cast<std::uint32_t>(0.25f));
        EXPECT_EQ(f.calls_to(0x40A2D0)[0].args[0], pair(7) + 8);
        // The first point, then the middle raised by 4.
        EXPECT_FLOAT_EQ(middles[0], 10.0f);
        EXPECT_FLOAT_EQ(middles[2], 12.0f);
        EXPECT_FLOAT_EQ(middles[3], 1.0f + 4.0f);
    }
}

// The end: flags down, every pair released unretired, the record ended, the
// bonus for result 6 with r limited to 1.0.
TEST_F(PairPassTest, EndBonus) {
    phase(5);
    for (const std::uint32_t o : {0x19Cu, 0x1A0u, 0x7654u, 0x7658u, 0x7644u}) set_field(o, 1);
    const std::uint32_t a = work(12);
    f.put32(a + 0xC5C, 0x18000);
    link(0, 12, 410);
    f.put32(kData + 0x74, 10);
    f.put32(kData + 0x78, 20);
    struct Case {
        std::uint32_t result, passes, end_word;
        std::int32_t bonus;
    };
    for (const Case c : {Case{6, 25, 0, 40 + 10 + 10}, Case{6, 15, 0, 40 + 5}, Case{6, 10, 1, 0},
                         Case{6, 25, 7, 10 + 10}, Case{4, 25, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.result << " " << c.passes);
        f.put32(kEvent + 0x24, c.result);
        f.put32(kData + 0x70, c.passes);
        f.put32(kEvent + 0x50, c.end_word);
        f.put32(kEvent + 0x34, 3);
        // Each case's flags up and its pair linked again, so that every
        // case's end shows whole.
        for (const std::uint32_t o : {0x19Cu, 0x1A0u, 0x7654u, 0x7658u}) set_field(o, 1);
        f.put32(a + 0xC5C, 0x18000);
        link(0, 12, 410);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(20);
        EXPECT_EQ(f.calls_to(kInstall).size(), 1u);
        EXPECT_EQ(f.calls_to(kInstall)[0].args[0], 0u);
        // The flags down (the lane lock stays), the pair released without
        // retiring its car, and the bonus added.
        test_support::GuestWrites wr;
        for (const std::uint32_t o : {0x19Cu, 0x1A0u, 0x7654u, 0x7658u}) wr.u32(rm::field(o), 0);
        wr.u32(a + 0xC5C, 0).u32(pair(0), 410);
        if (c.bonus != 0) wr.u32(kEvent + 0x34, static_cast<std::uint32_t>(3 + c.bonus));
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// The segment test against the box's x-z rectangle.
TEST_F(PairPassTest, SegmentTestAgainstTheBox) {
    const std::uint32_t box = kCar + 0x338;
    putf(box, 2.0f);           // x max
    putf(box + 0x0C, -2.0f);   // x min
    putf(box + 0x08, 4.0f);    // z max
    putf(box + 0x14, -4.0f);   // z min
    // Side margins of a quarter, so that a step of exactly the margin can be written.
    image_words[0x5E0AB8] = std::bit_cast<std::uint32_t>(0.25f);
    image_words[0x5E0ABC] = std::bit_cast<std::uint32_t>(0.25f);
    place_image();
    struct Case {
        float px, pz, qx, qz;
        std::uint32_t crosses;
    };
    const Case cases[] = {
        {-5, 0, 5, 0, 1},    // through both x sides
        {0, -9, 0, 9, 1},    // through both z sides
        {-5, 9, 5, 9, 0},    // beyond the far z side
        {-5, 0, -3, 0, 0},   // short of the box
        {1, 1, 1.5f, 1.5f, 0},  // inside, crossing no side
        {5, 0, 0, 0, 1},     // into the box through x max
        {3, -9, 3, 9, 0},    // beside it
        {-2.125f, 0, -1.875f, 0, 0},  // over x min by a step of just the margin: too short to count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.px << "," << c.pz << " -> " << c.qx << "," << c.qz);
        const std::uint32_t s = kList;
        putf(s, c.px);
        putf(s + 8, c.pz);
        putf(s + 12, c.qx);
        putf(s + 20, c.qz);
        const auto r = f.run(0x4F6BD0, 0, {s, box});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, c.crosses);
    }
}

// ---- Kind 21: car latch ------------------------------------------------------------------

class CarLatchTest : public EventKinds1520Test {
protected:
    std::uint32_t placed = 1;
    void SetUp() override {
        EventKinds1520Test::SetUp();
        f.stand_in(kPlacementTest, 8, [this](TranslatedFixture&, const PcRaceCall&) { return placed; });
        later_scene(21, 21, 4);
        putf(kCar + 0x1F8, 60.0f);
        progress(10.0f, 11.0f);
    }
};

// The start: the speed record (-1 gives 180) in force, the flags, the random
// table with bound 10 for -1.
TEST_F(CarLatchTest, StartPutsTheRecordInForce) {
    phase(1);
    f.memory.put16(kData + 0x64, 0xFFFF);
    f.memory.put16(kData + 0x66, 0xFFFF);
    f.block(0x0C380000, 0x100);
    speed_record = 0x0C380000;
    rands = std::vector<std::uint32_t>(24, 27);
    f.put32(obj + 0x0C, 5);
    putf(obj + 0x10, 2.5f);
    f.put32(obj + 0x18, 5);
    // The record in force of distinct bytes, so that the copy shows.
    for (std::uint32_t i = 0; i < 70; ++i) f.put8(speed_record + i, static_cast<std::uint8_t>(i + 1));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(21);
    EXPECT_EQ(f.calls_to(kInstall)[0].args[0], kData + 0x10);
    // The start slot's words cleared; the record copied with its two runs
    // at 180; the random table 27 % 10; the flags up.
    test_support::GuestWrites wr;
    wr.u32(obj + 0x0C, 0).f32(obj + 0x10, 0.0f).u32(obj + 0x18, 0);
    std::vector<std::uint8_t> record(70);
    for (std::uint32_t i = 0; i < 70; ++i) {
        const bool run = i >= 0x0E && i < 0x2A;
        record[i] = run ? static_cast<std::uint8_t>(i % 2 == 0 ? 180 : 0) : static_cast<std::uint8_t>(i + 1);
    }
    wr.bytes(kData + 0x10, record);
    for (std::uint32_t i = 0; i < 24; ++i) wr.u32(rm::field(4 * i), 7);
    for (const std::uint32_t o : {0x7644u, 0x19Cu, 0x7658u, 0x765Cu}) wr.u32(rm::field(o), 1);
    EXPECT_TRUE(diff.wrote(wr));
}

// The voices of the zone frames: every 180th, counts 1 to 5 through the pick
// at count mod 5, 6 one of the latch's own two (flipped first), 7 to 11 the
// pick again, 12 the other.
TEST_F(CarLatchTest, VoiceCountsOneToTwelve) {
    f.memory.put16(0x856944, 0);
    f.memory.put16(0x856940, 0);
    f.put32(obj + 0x14, 179);
    for (std::uint32_t c = 1; c <= 12; ++c) {
        SCOPED_TRACE(c);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(21);
        // The frame's whole difference: the run distance and the meter by
        // the step of 1, the 180th zone frame, the voice count and, at 6
        // and 12, the latch's own voice flipped.
        test_support::GuestWrites wr;
        wr.f32(kData + 0x70, static_cast<float>(c)).f32(kEvent + 0x28, 2.0f * static_cast<float>(c));
        wr.u32(obj + 0x14, 180 * c).u16(0x856944, static_cast<std::uint16_t>(c));
        if (c % 6 == 0) wr.u16(0x856940, static_cast<std::uint16_t>(c / 6 % 2));
        EXPECT_TRUE(diff.wrote(wr));
        if (c % 6 != 0) {
            ASSERT_EQ(picked().size(), 1u);
            EXPECT_EQ(picked()[0].table, 1u) << "kind 21's table";
            EXPECT_EQ(picked()[0].index, c % 5);
            EXPECT_EQ(count(kVoice), 1u);
        } else {
            EXPECT_TRUE(picked().empty());
            ASSERT_EQ(count(kVoice), 1u);
            EXPECT_EQ(f.calls_to(kVoice)[0].args[0], c == 6 ? 952u : 951u);
            EXPECT_EQ(f.calls_to(kVoice)[0].args[2], 9u);
        }
        f.put32(obj + 0x14, 180 * c + 179);
    }
}

// No progress while a car holds the player, at or below the speed, or off
// the placement; the latch step runs in states 2 and 4; the suspend alarm.
TEST_F(CarLatchTest, ProgressAndLatchStep) {
    struct Case {
        float speed;
        std::uint32_t placed, latched;
        float measure;
    };
    for (const Case c : {Case{60, 1, 0, 1.0f}, Case{50, 1, 0, 0}, Case{60, 0, 0, 0}, Case{60, 1, 0x1234, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.speed << " " << c.placed << " " << c.latched);
        putf(kCar + 0x1F8, c.speed);
        placed = c.placed;
        f.put32(obj + 0x18, c.latched);
        putf(kEvent + 0x28, 0.0f);
        f.put32(kCar + 0xD18, 5);
        f.calls.clear();
        const float run = fl(kData + 0x70);
        const std::uint32_t frames = f.u32(obj + 0x14);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(21);
        // The run distance grown by the step of 1 every frame; in the zone,
        // fast and unlatched, the meter's share and a zone frame; the latch
        // step ran once (no car holds the player).
        test_support::GuestWrites wr;
        wr.f32(kData + 0x70, run + 1.0f).u32(kCar + 0xD18, 4);
        if (c.measure != 0) wr.f32(kEvent + 0x28, c.measure * 100.0f / (100.0f * 0.5f)).u32(obj + 0x14, frames + 1);
        EXPECT_TRUE(diff.wrote(wr));
    }
    set_field(0x7664, 1);
    later_step(21);
    EXPECT_EQ(field(0x758C), 1u);
    phase(2);
    f.put32(kCar + 0xD18, 5);
    f.calls.clear();
    later_step(21);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{}));
    EXPECT_EQ(f.u32(kCar + 0xD18), 4u);
    phase(3);
    f.calls.clear();
    later_step(21);
    EXPECT_EQ(called(), (std::vector<std::uint32_t>{kSound}));
    EXPECT_EQ(f.calls_to(kSound)[0].args[0], 2520u);
}

// The end: flags down (the lane lock stays), the record out of force, the
// bonus with the extra 30 only when the three end words are 0, the hold
// count cleared, sound 33240.
TEST_F(CarLatchTest, EndBonus) {
    phase(5);
    set_field(0x7644, 1);
    struct Case {
        std::uint32_t result, a, b, c;
        std::int32_t score;
    };
    for (const Case c : {Case{6, 0, 0, 0, 80}, Case{6, 1, 0, 0, 50}, Case{6, 0, 0, 1, 50}, Case{4, 0, 0, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.result << " " << c.a << c.b << c.c);
        f.put32(kEvent + 0x24, c.result);
        f.put32(kEvent + 0x4C, c.a);
        f.put32(kEvent + 0x50, c.b);
        f.put32(kEvent + 0x54, c.c);
        f.put32(kEvent + 0x34, 3);
        putf(kEvent + 0x5C, -1.0f);
        f.put32(kCar + 0xD18, 3);
        f.put32(obj + 0x0C, 5);  // the release timer
        for (const std::uint32_t o : {0x19Cu, 0x7658u, 0x765Cu}) set_field(o, 1);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(21);
        EXPECT_EQ(f.calls_to(kInstall)[0].args[0], 0u);
        EXPECT_EQ(f.calls_to(kSound).back().args[0], 33240u);
        // The flags down but the lane lock, the hold count and the release
        // timer cleared and the bonus added.
        test_support::GuestWrites wr;
        for (const std::uint32_t o : {0x19Cu, 0x7658u, 0x765Cu}) wr.u32(rm::field(o), 0);
        wr.u32(kCar + 0xD18, 0).u32(obj + 0x0C, 0);
        if (c.score != 0) wr.u32(kEvent + 0x34, static_cast<std::uint32_t>(3 + c.score));
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// ---- Kind 22: hold sections -------------------------------------------------------------

class HoldSectionsTest : public EventKinds1520Test {
protected:
    void SetUp() override {
        EventKinds1520Test::SetUp();
        later_scene(22, 22, 1);
        f.put32(kData + 0x7C, kList);
        // Three sections of 5 samples each, then the end.
        for (std::uint32_t i = 0; i < 3; ++i) {
            f.put32(kList + 24 * i, 10 * i);
            f.put32(kList + 24 * i + 4, 10 * i + 5);
        }
        f.put32(kList + 72, 0xFFFFFFFF);
        f.stand_in(kProgressQuery, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 0.0);
            return c.eax;
        });
        f.stand_in(kButtons, 0);
    }
};

// The start: the start slot's values, then in play mode the set-up and the
// table published; in recording mode nothing published; a play-mode
// definition without a table has no sections.
TEST_F(HoldSectionsTest, StartPublishesTheSections) {
    struct Case {
        std::uint32_t mode, table;
        bool set_up;
        std::uint32_t published, shown;
    };
    for (const Case c : {Case{0, kList, true, kList, 3}, Case{1, kList, false, 0x5555, 0x6666},
                         Case{0, 0, false, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.mode << " " << c.table);
        f.write(kObject + 0x0C, std::vector<std::uint8_t>(0x30, 0x44));  // and the word past the object's
        f.put32(kData + 0x78, c.mode);
        f.put32(kData + 0x7C, c.table);
        set_field(0x3A00, 0x5555);
        set_field(0x3A04, 0x6666);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(22);
        // The start slot's values (the count and the sections' length from
        // the set-up), then the table published: nothing else.
        test_support::GuestWrites wr;
        wr.u32(kObject + 0x0C, c.set_up ? 3u : 0u).f32(kObject + 0x14, c.set_up ? 15.0f : 0.0f);
        for (const std::uint32_t o : {0x10u, 0x18u, 0x1Cu, 0x20u, 0x30u}) wr.u32(kObject + o, 0);
        for (const std::uint32_t o : {0x24u, 0x28u, 0x2Cu, 0x34u}) wr.u32(kObject + o, 0xFFFFFFFFu);
        if (c.published != 0x5555) wr.u32(rm::field(0x3A00), c.published).u32(rm::field(0x3A04), c.shown);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// Running: the run distance started once and grown; the running step in
// play mode with a table only; the recorder every frame in recording mode.
TEST_F(HoldSectionsTest, RunningFrames) {
    phase(4);
    progress(10.0f, 11.5f);
    putf(kData + 0x70, 9.0f);
    set_field(0x3A04, 3);  // the sections shown, which a running frame leaves
    auto diff = test_support::GuestDiff::writable(f.memory);
    later_step(22);
    // The run distance started and grown by the step of 1.5; the running
    // step, with no sections set up, finds no current or next section.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(kData + 0x70, 1.5f)
                               .u32(kData + 0x74, 1)
                               .u32(kObject + 0x24, 0xFFFFFFFF)
                               .u32(kObject + 0x28, 0xFFFFFFFF)));
    diff = test_support::GuestDiff::writable(f.memory);
    later_step(22);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kData + 0x70, 3.0f))) << "started once, then grown";
    // The running step asks for the car's progress and the button once a
    // frame; the recorder only for the button while the button is up.
    EXPECT_EQ(count(kProgressQuery), 2u);
    EXPECT_EQ(count(kButtons), 2u);
    f.put32(kData + 0x7C, 0);
    later_step(22);
    EXPECT_EQ(count(kProgressQuery), 2u) << "no table: no sections to run";
    f.put32(kData + 0x7C, kList);
    f.put32(kData + 0x78, 1);
    later_step(22);
    EXPECT_EQ(count(kProgressQuery), 2u);
    EXPECT_EQ(count(kButtons), 3u) << "the recorder";
    f.put32(kData + 0x78, 2);
    later_step(22);
    EXPECT_EQ(count(kButtons), 3u) << "mode 2: neither";
    EXPECT_EQ(count(kProgressQuery), 2u);
}

// The end: the car's effect cleared, sound 0x81BC, the display word cleared;
// the bonus for result 6 only, with r limited to 1.0.
TEST_F(HoldSectionsTest, EndAndBonus) {
    phase(5);
    for (const std::uint32_t result : {4u, 6u}) {
        SCOPED_TRACE(result);
        f.calls.clear();
        f.put32(kCar + 0x1058, 0xABCD);
        f.put32(kCar + 0x105C, 0x1234);  // so that an effect cleared a word long shows
        set_field(0x39FC, 77);
        f.put32(kEvent + 0x24, result);
        f.put32(kEvent + 0x34, 0);
        putf(kEvent + 0x28, 1000.0f);  // r far past 1.0
        putf(kEvent + 0x5C, -1.0f);
        f.put32(kEvent + 0x34, 3);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        later_step(22);
        ASSERT_EQ(count(kSound), 1u);
        EXPECT_EQ(f.calls_to(kSound)[0].args[0], 0x81BCu);
        // The car's effect and the display word cleared; for result 6 the
        // bonus 1.0 x 50 - 1.0 x 20.
        test_support::GuestWrites wr;
        wr.u32(kCar + 0x1058, 0).u32(rm::field(0x39FC), 0);
        if (result == 6) wr.u32(kEvent + 0x34, 3 + 50 - 20);
        EXPECT_TRUE(diff.wrote(wr));
    }
}

// The indicator: frames 0 to 28, then 0, while the car is in a section;
// outside any section nothing is drawn and the next entry starts at 0.
TEST_F(HoldSectionsTest, IndicatorFrames) {
    phase(2);
    putf(rm::field(0x7684), 320.0f);
    putf(rm::field(0x7688), 40.0f);
    f.put32(kObject + 0x24, 1);
    f.put32(kObject + 0x34, 0xFFFFFFFF);
    f.put32(kObject + 0x30, 17);
    std::vector<std::uint32_t> frames;
    for (std::uint32_t i = 0; i < 31; ++i) f.run(0x5092A0, kObject, {});
    for (const PcRaceCall& c : f.calls_to(kIndicator)) frames.push_back(c.args[4]);
    ASSERT_EQ(frames.size(), 31u);
    for (std::uint32_t i = 0; i < 31; ++i) EXPECT_EQ(frames[i], i % 29) << i;
    const PcRaceCall c = f.calls_to(kIndicator)[0];
    EXPECT_EQ(c.args[0], 0x460066u);
    EXPECT_EQ(c.args[1], std::bit_cast<std::uint32_t>(320.0f));
    EXPECT_EQ(c.args[2], std::bit_cast<std::uint32_t>(30.0f)) << "40 less 10";
    EXPECT_EQ(c.args[3], 9u);
    f.calls.clear();
    f.put32(kObject + 0x24, 0xFFFFFFFF);
    f.run(0x5092A0, kObject, {});
    EXPECT_EQ(count(kIndicator), 0u);
    EXPECT_EQ(f.u32(kObject + 0x34), 0xFFFFFFFFu);
    f.put32(kObject + 0x24, 2);
    f.run(0x5092A0, kObject, {});
    EXPECT_EQ(f.calls_to(kIndicator)[0].args[4], 0u);
    for (const std::uint32_t p : {1u, 5u}) {
        phase(p);
        f.calls.clear();
        f.run(0x5092A0, kObject, {});
        EXPECT_EQ(called(), (std::vector<std::uint32_t>{kBaseMethod})) << p;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
