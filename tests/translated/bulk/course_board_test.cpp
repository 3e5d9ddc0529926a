// The course board laid out in guest bytes as its constructor leaves it: its
// init, requests, fills, rebuilds, header, prompts and cursor restore, its
// control's frame, cursor moves, choices and paging; and the carousel's and
// the rankings list's small routines beside them.
#include <algorithm>
#include <string>

#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;

constexpr std::uint32_t kB = kScreen, kList = kB + 0x51C, kShown = 0x130A4, kRow = 0x144C;
constexpr std::uint32_t kTextVtable = 0x5C18A0, kTextReinit = 0x48E640, kBoardVtable = 0x5CADE4;
constexpr std::uint32_t kRequest = 0x98A708, kRequestOperation = kRequest + 20;  // the record request: 9 once idle
constexpr std::uint32_t kLobbyState = 0x7D68D8, kOwnId = 0x98AB20, kIdentifiers = 0x98A5F0;
constexpr std::uint32_t kLastPage = kRecordManager + 81192, kDirection = kRecordManager + 81206;
constexpr std::uint32_t kLocalSet = 0x85B324, kOpened = 0x85B317;
constexpr std::uint32_t kCursorRow = 0x691C3C, kNet = 0x7D68BC, kClosing = 0x7D68D2, kPageRows = 0x672DDC,
                        kTotal = 0x672E00, kRemembered = 0x84B0F9, kPromptId = 0x777;
constexpr std::uint32_t kState = kB + 0x34, kCourse = kB + 0xEC, kSet = kB + 0x514, kTop = kB + 0x273C0,
                        kSent = kB + 0x273C4, kKept = kB + 0x273C5, kEdge = kList + 0x2611C,
                        kMode = kList + 0x2611D, kKind = kList + 0x2664C, kLeaving = kB + 0x512, kResult = kB + 0x518;

class CourseBoard : public ScreensRig {
protected:
    double now = 100.0;        // the game time 0x4AF500 answers
    std::uint32_t filter = 0;  // the table change's al
    void SetUp() override {
        ScreensRig::SetUp();
        f.block(0x691000, 0x1000);
        f.block(0x85B000, 0x1000);
        f.block(0x65D000, 0x2000);
        f.image32(kBoardVtable, {0x4D2800, 0x4D2100, 0x4D2820, 0x48F5F0, 0x4D1C80, 0x48F5F0});
        f.image32(kTextVtable, {0x48E630, kTextReinit});
        f.image32(0x59DCCC, {f32(36.0f)});
        f.image32(0x5E7830, {f32(99.0f)});
        f.image32(0x6282D4, {f32(0.5f)});
        for (std::uint32_t i = 0; i < 7; ++i) f.image32(0x5CAD60 + 12 * i, {0x100 + i, i, 10 + i});
        for (std::uint32_t n = 0; n < 15; ++n) f.put32(0x691C40 + 8 * n, 30 + n);
        for (std::uint32_t a : {kTextReinit, 0x465EB0u, 0x40F050u, 0x40EF10u, 0x581780u, 0x48F8E0u}) f.stand_in(a, 0);
        // The text format record as its constructor leaves it.
        f.stand_in(0x48D570, 0, text_format_defaults_48d570);
        f.stand_in(0x48E530, 8);
        f.stand_in(0x442F20, 8);
        f.stand_in(0x4459F0, 4);
        f.stand_in(0x51EC80, 0);
        // Each text at its own address, empty there: a copy of one reads it.
        f.block(0x7000000, 0x2000);
        f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x7000000u + c.args[0]; });
        f.stand_in(0x48FB40, 12, [](TranslatedFixture&, const PcRaceCall&) { return kPromptId; });
        f.stand_in(0x440EC0, 4, [](TranslatedFixture&, const PcRaceCall& c) { return 0x100u + c.args[0]; });
        f.stand_in(0x440EB0, 4, [](TranslatedFixture&, const PcRaceCall& c) { return 0x200u + c.args[0]; });
        f.stand_in(0x51F460, 20, [this](TranslatedFixture&, const PcRaceCall&) { return filter; });
        f.stand_in(0x4474E0, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            return (x.u8(0x7C23E0 + 40 + c.args[0] / 8) >> (c.args[0] % 8)) & 1u;
        });
        f.stand_in(0x4AF500, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, now);
            return c.eax;
        });
        lay_out();
    }
    // The constructed board: vtable, text widgets, closed UI resources.
    void lay_out() {
        f.put32(kB, kBoardVtable);
        f.put32(kB + 0x273C8, kTextVtable);
        f.put32(kB + 0x27854, kTextVtable);
        for (std::uint32_t r : {0x150u, 0x1F0u, 0x290u, 0x330u, 0x3D0u, 0x470u}) f.put32(kB + r + 8, 0xFFFFFFFF);
        f.put32(kCursorRow, 5);
    }
    void unlock(std::uint32_t index) { f.put8(0x7C23E0 + 40 + index / 8, f.u8(0x7C23E0 + 40 + index / 8) | (1u << (index % 8))); }
    std::uint32_t highlight(std::int32_t n) const { return f.u32(kList + kShown + static_cast<std::uint32_t>(n) * kRow + 0x34); }
    std::uint32_t highlighted() const {
        std::uint32_t mask = 0;
        for (std::uint32_t n = 0; n < 15; ++n) mask |= highlight(static_cast<std::int32_t>(n)) != 0 ? 1u << n : 0;
        return mask;
    }
    std::vector<std::uint32_t> effects() const {
        std::vector<std::uint32_t> out;
        for (const Logged& l : only(0x4249F0, 1)) out.push_back(l.args[0]);
        return out;
    }
    std::vector<std::vector<std::uint32_t>> prompt_sets() const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const Logged& l : only(0x440EA0, 8)) out.push_back(l.args);
        return out;
    }
    std::vector<std::uint32_t> requests() const {
        std::vector<std::uint32_t> out;
        for (const Logged& l : only(0x4940D0, 0)) out.push_back(l.ecx);
        return out;
    }
    // The record request's words, the record manager's page position and
    // direction and the lobby state each hold a value a page request
    // changes; the queue is empty, the own identifier distinct, the
    // identifier table empty, no request handle held.
    void fill_page_request() {
        f.put32(kQueued, 0);
        f.write(kQueue, std::vector<std::uint8_t>(20, 0xA5));
        f.put8(kSent, 0);
        f.put32(kLobbyState, 0);
        f.put32(kRequestOperation, 9);
        for (const std::uint32_t o : {56u, 60u, 64u, 68u, 864u, 868u, 872u, 876u, 908u}) f.put32(kRequest + o, 0xA5A5A5A5);
        for (const std::uint32_t o : {36u, 40u, 44u}) f.put32(kRequest + o, 0);
        f.put32(kOwnId, 0xE1);
        f.put32(kOwnId + 4, 0xE2);
        f.put32(kIdentifiers, 0);
        f.put32(kLastPage, kLastPageBefore);
        f.put32(kLastPage + 4, 0xA5A5A5A5);
        f.put8(kDirection, 0xA5);
        f.put32(kRecordManager + 56, 0x5A1);  // slot 0's id: a later page's cursor
        f.put32(kRecordManager + 60, 0x5A2);
    }
    static constexpr std::uint32_t kLastPageBefore = 20;
    static constexpr std::uint32_t kTable = 1;  // 0x493C10's board number for the first course of the first set
    // What one page request writes over fill_page_request's words: the
    // board's request (the queue entry {the course's table, kind, first + 1,
    // count} and the count, the lobby state 28, the request sent byte), then
    // the manager's hand-off of that entry (marked done): the record
    // request set up in the kind's state for the table from first + 1 (kind
    // 1: state 3; kind 2: state 4, whose identifier list starts with the own
    // identifier on the first page and holds no other; kind 3: state 1 from
    // position 0 keyed by the own identifier; kind 4: state 6 from
    // position 0, with no cursor on the first page and slot 0's id on a page
    // up to the last page asked for), its counter 0; the page position kept
    // by kind 4 alone.
    void page_request(test_support::GuestWrites& w, std::uint32_t kind, std::uint32_t first, std::uint32_t count,
                      std::uint32_t table = kTable) {
        const std::uint32_t position = first + 1;
        w.u32(kQueue, table).u32(kQueue + 4, kind).u8(kQueue + 8, 1).u32(kQueue + 12, position).u32(kQueue + 16, count);
        w.u32(kQueued, 1).u32(kLobbyState, 28).u8(kSent, 1);
        w.u32(kRequestOperation, kind == 1 ? 3 : kind == 2 ? 4 : kind == 3 ? 1 : 6).u32(kRequest + 868, table);
        const bool cursor = kind == 4 && position > 1;
        EXPECT_TRUE(!cursor || position <= kLastPageBefore) << "a page past the last one takes another slot's id";
        if (kind == 3)
            w.u32(kRequest + 56, 0xE1).u32(kRequest + 60, 0xE2);
        else
            w.u32(kRequest + 56, cursor ? 0x5A1 : 0).u32(kRequest + 60, cursor ? 0x5A2 : 0);
        w.u32(kRequest + 872, kind == 3 || kind == 4 ? 0 : position);
        std::uint32_t wanted = count;
        if (kind == 2) {
            const bool own_first = position == 1;
            if (own_first) w.u32(kRequest + 64, 0xE1).u32(kRequest + 68, 0xE2), --wanted;
            w.u32(kRequest + 864, own_first ? 1 : 0);
        }
        w.u32(kRequest + 876, wanted).u32(kRequest + 908, 0);
        if (kind == 4) {
            w.u32(kLastPage, position).u8(kDirection, cursor ? 1 : 0);
        } else {
            w.u32(kLastPage, 0).u32(kLastPage + 4, 0);
        }
    }
    // A pattern in every field the init sets, so that each of its writes
    // shows.
    void fill_init_fields() {
        for (const std::uint32_t o : {0x34u, 0x511u, 0x513u, 0x273C5u, 0x512u, 0x273C4u, 0x514u}) f.put8(kB + o, 0xA5);
        f.put8(kMode, 0xA5);
        f.put8(kLocalSet, 0xA5);
        f.put8(kOpened, 0xA5);
        f.put32(kB + 4, 0xA5A5A5A5);
        f.put32(kB + 0x27CE0, 0xA5A5A5A5);
        f.put32(kB + 0x27CE4, 9);
        f.put32(kCursorRow, 0xA5A5A5A5);
        f.put32(kTop, 0xA5A5A5A5);
        for (const std::uint32_t o : {0x34u, 0x38u, 0x450u, 0x454u, 0x45Cu, 0x460u, 0x464u, 0x468u, 0x46Cu, 0x474u,
                                      0x478u, 0x47Cu, 0x480u})
            for (const std::uint32_t w : {kB + 0x273C8, kB + 0x27854}) f.put32(w + o, 0xA5A5A5A5);
        for (const std::uint32_t w : {kB + 0x273C8, kB + 0x27854}) {
            f.put8(w + 0x4D, 0xA5);
            f.put8(w + 0x470, 0xA5);
        }
    }
    // The init's writes over fill_init_fields' pattern: the cleared bytes
    // and counter, the opened byte, the cursor row, no next screen, the open
    // time; both texts given the init's format (font 9, mode 13, flag 0, the
    // colour; the constructor's clip rectangle, so wrapping, scales and place
    // 1.0, text flags 1); the course set loaded, the top rank and board mode
    // 0, and for the local rows their set. A moved menu word index and a
    // request are the caller's.
    void init_writes(test_support::GuestWrites& want, std::uint32_t set, bool local) const {
        for (const std::uint32_t o : {0x34u, 0x511u, 0x513u, 0x273C5u, 0x512u, 0x273C4u}) want.u8(kB + o, 0);
        want.u32(kB + 0x27CE4, 0).u8(kOpened, 1).u32(kCursorRow, 5).u32(kB + 4, 83).f32(kB + 0x27CE0, static_cast<float>(now));
        for (const std::uint32_t w : {kB + 0x273C8, kB + 0x27854}) {
            want.u32(w + 0x45C, 1024).u32(w + 0x460, 0).u32(w + 0x464, 0).u32(w + 0x468, 480).u32(w + 0x46C, 640);
            want.u8(w + 0x4D, 1).u32(w + 0x450, 9).u32(w + 0x474, 0xFF3F474A).u32(w + 0x454, 13).u8(w + 0x470, 0);
            want.f32(w + 0x478, 1.0f).f32(w + 0x47C, 1.0f).f32(w + 0x34, 1.0f).f32(w + 0x38, 1.0f).u32(w + 0x480, 1);
        }
        want.u8(kSet, static_cast<std::uint8_t>(set)).u32(kTop, 0).u8(kMode, 0);
        if (local) want.u8(kLocalSet, set ? 1 : 0);
    }
    std::uint32_t control(std::uint32_t action) {
        actions = {action};
        f.calls.clear();
        const auto r = f.run(0x4D2820, kB, {});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
};

const std::vector<std::uint32_t> kIdle = {4, 661, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662};
const std::vector<std::uint32_t> kNetworkSet = {4, 661, 16, kPromptId, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662};

// ---- Carousel motion, row placement and the text widget copy ------------------------

TEST_F(CourseBoard, CarouselAndListSmallRoutines) {
    // The vector stand-ins do the vector work: scale into the local, add to current.
    f.stand_in(0x40F050, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        const float s = std::bit_cast<float>(c.args[2]);
        for (std::uint32_t i = 0; i < 3; ++i)
            x.put32(c.args[0] + 4 * i, std::bit_cast<std::uint32_t>(std::bit_cast<float>(x.u32(c.args[1] + 4 * i)) * s));
        return 0u;
    });
    f.stand_in(0x40EF10, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        for (std::uint32_t i = 0; i < 3; ++i)
            x.put32(c.args[0] + 4 * i, std::bit_cast<std::uint32_t>(std::bit_cast<float>(x.u32(c.args[0] + 4 * i)) +
                                                                     std::bit_cast<float>(x.u32(c.args[1] + 4 * i))));
        return 0u;
    });
    const std::uint32_t car = kB + 0x30000;
    auto vec = [&](std::uint32_t a, float x, float y, float z) { f.put32(a, f32(x)), f.put32(a + 4, f32(y)), f.put32(a + 8, f32(z)); };
    auto fl = [&](std::uint32_t a) { return std::bit_cast<float>(f.u32(a)); };
    struct Case {
        std::uint32_t routine, record, active;
        float cx, tx, sx, cy, ty, sy;
        bool ends;
    };
    const Case cases[] = {
        {0x51B8D0, 0xE0, 0x108, 1, 9, 0, 1, 9, 0, true},    // no step: done at once
        {0x51B9F0, 0xBC, 0x104, 0, 9, 2, 9, 9, 0, false},   // x still below its target
        {0x51B9F0, 0xBC, 0x104, 8, 9, 2, 0, 9, 0, true},    // x passes its target
        {0x51B8D0, 0xE0, 0x108, 2, 1, -2, 2, 1, -2, true},  // both come down past their targets
        {0x51B8D0, 0xE0, 0x108, 3, 1, -2, 3, 1, -2, true},  // both come down onto their targets
        {0x51B9F0, 0xBC, 0x104, 7, 9, 2, 7, 9, 2, true},    // both go up onto their targets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << " " << c.cx);
        const std::uint32_t r = car + c.record;
        vec(r, c.cx, c.cy, 3);
        vec(r + 12, c.tx, c.ty, 7);
        vec(r + 24, c.sx, c.sy, 1);
        f.put32(car + c.active, 1);
        f.put32(car + 0x114, f32(1.0f));
        // The current point stepped (the step scaled by the rate 1.0), or
        // put on the target and the motion stopped when it ends; a
        // coordinate left where it was cannot show.
        test_support::GuestWrites want;
        const float to[3] = {c.ends ? c.tx : c.cx + c.sx, c.ends ? c.ty : c.cy + c.sy, c.ends ? 7.0f : 4.0f};
        for (std::uint32_t i = 0; i < 3; ++i)
            if (to[i] != fl(r + 4 * i)) want.f32(r + 4 * i, to[i]);
        if (c.ends) want.u32(car + c.active, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto res = f.run(c.routine, car, {});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(res.removed, 0u);
        EXPECT_EQ(f.u32(car + c.active), c.ends ? 0u : 1u);
        // z moves with the step unless the motion ends on the target.
        EXPECT_EQ(fl(r + 8), c.ends ? 7.0f : 4.0f);
        if (c.ends) {
            EXPECT_EQ(fl(r), c.tx);
        }
    }
    f.put32(car + 0x108, 0);
    f.calls.clear();
    const auto inactive = test_support::GuestDiff::writable(f.memory);
    f.run(0x51B8D0, car, {});
    EXPECT_TRUE(f.calls.empty());  // inactive: nothing
    EXPECT_TRUE(inactive.wrote(test_support::GuestWrites()));

    for (std::uint32_t g : {21u, 22u, 0xFFFFFFFFu}) {
        f.put32(car + 0xB8, 7);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto res = f.run(0x51BE10, car, {g});
        EXPECT_TRUE(diff.wrote(g == 21 ? test_support::GuestWrites().u32(car + 0xB8, 21) : test_support::GuestWrites())) << g;
        EXPECT_EQ(res.eax, g);
        EXPECT_EQ(res.removed, 4u);
        EXPECT_EQ(f.u32(car + 0xB8), g == 21 ? 21u : 7u);
    }

    // The second row set moved down two pitches, window from row 1.
    for (std::uint8_t six : {0, 1}) {
        f.put8(kList + 0x2666C, six);
        f.put32(kList, 0);
        f.calls.clear();
        const auto empty = test_support::GuestDiff::writable(f.memory);
        auto res = f.run(0x51CA90, kList, {1, 2});
        EXPECT_TRUE(empty.wrote(test_support::GuestWrites())) << "no rows in use";
        EXPECT_EQ(res.eax, six ? 6u : 5u);
        EXPECT_EQ(res.removed, 8u);
        EXPECT_TRUE(f.calls.empty());
        f.put32(kList, 8);
        // Each of the eight rows over a pattern: placed at x 99.0 and its y
        // two pitches down (both copies), z and the words +0x20 to +0x2C 0,
        // +0x30 1, shown in the window from row 1 or hidden.
        test_support::GuestWrites placed;
        for (std::uint32_t n = 0; n < 8; ++n) {
            const std::uint32_t row = kList + kShown + n * kRow;
            f.write(row + 4, std::vector<std::uint8_t>(0x30, 0xA5));
            f.put32(row + 0x10, f32(10.0f * n));
            placed.f32(row + 0x0C, 99.0f).f32(row + 0x18, 99.0f).f32(row + 0x10, 10.0f * n + 72.0f).f32(row + 0x1C, 10.0f * n + 72.0f);
            placed.u32(row + 0x14, 0);
            for (std::uint32_t o = 0x20; o < 0x30; o += 4) placed.u32(row + o, 0);
            placed.u32(row + 0x30, 1).u32(row + 4, n >= 1 && n < (six ? 7u : 6u) ? 1 : 0);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        res = f.run(0x51CA90, kList, {1, 2});
        EXPECT_TRUE(diff.wrote(placed));
        EXPECT_EQ(res.eax, 8u);
        std::uint32_t visible = 0;
        for (std::uint32_t n = 0; n < 8; ++n) {
            const std::uint32_t row = kList + kShown + n * kRow;
            visible |= f.u32(row + 4) << n;
            EXPECT_EQ(fl(row + 0x10), 10.0f * n + 72.0f);
            EXPECT_EQ(fl(row + 0x1C), 10.0f * n + 72.0f);
            EXPECT_EQ(fl(row + 0x0C), 99.0f);
            EXPECT_EQ(f.u32(row + 0x30), 1u);
        }
        EXPECT_EQ(visible, six ? 0x7Eu : 0x3Eu);
        EXPECT_EQ(only(0x465250, 0).size(), (six ? 2u : 3u) * 9u);  // the row hide of each hidden row
    }

    // The text widget copy leaves the vtable and the pad bytes.
    const std::uint32_t src = kB + 0x31000, dst = kB + 0x32000;
    // The words after both widgets filled too, so that a copy past the
    // widget shows.
    for (std::uint32_t i = 0; i < 1164 + 4; ++i) f.put8(src + i, 0x11), f.put8(dst + i, 0xEE);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto res = f.run(0x51EFC0, dst, {src});
    EXPECT_EQ(res.eax, dst);
    EXPECT_EQ(res.removed, 4u);
    // Every byte of the widget copied but the vtable and the pad bytes;
    // nothing else written.
    const std::vector<std::uint32_t> kept = {0, 1, 2, 3, 0x44E, 0x44F, 0x471, 0x472, 0x473};
    test_support::GuestWrites wr;
    for (std::uint32_t i = 0; i < 1164; ++i)
        if (std::find(kept.begin(), kept.end(), i) == kept.end()) wr.u8(dst + i, 0x11);
    EXPECT_TRUE(diff.wrote(wr));
}

// ---- Course board: init, requests, fills, rebuilds -------------------------------------

TEST_F(CourseBoard, InitCases) {
    struct Case {
        std::uint32_t bits, set;
        std::uint8_t net, closing;
        std::uint32_t bits_after;
        std::int64_t selected;  // -1: no select
        bool request;
    };
    const Case cases[] = {
        {20, 1, 0, 0, 5, 5, false},   // second set: 15 less, course 5
        {20, 0, 0, 0, 20, -1, false}, // first set: 20 is not selected
        {3, 1, 0, 0, 52, -1, false},  // 3 becomes 52
        {4, 0, 1, 1, 4, 4, false},    // both network flags: local rows
        {4, 0, 1, 0, 4, 4, true},     // network up: a page request
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " set " << c.set << " net " << int(c.net) << int(c.closing));
        f.calls.clear();
        f.put32(kMenuWord, (c.bits << 12) | 1);
        f.put8(kRemembered, static_cast<std::uint8_t>(c.set));
        f.put8(kNet, c.net);
        f.put8(kClosing, c.closing);
        f.put8(kSent, 9);
        f.put32(kB + 0x27CE4, 9);
        // The whole difference, over a pattern in every field the init sets:
        // the local rows' set byte off the network, else the first page's
        // request (its queue entry taking the board number 0x493C10 gives).
        if (c.request) fill_page_request();
        fill_init_fields();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D2100, kB, {});
        test_support::GuestWrites want;
        init_writes(want, c.set, !c.request);
        if (c.request) page_request(want, 1, 0, 5, f.u32(kQueue));
        if (c.bits_after != c.bits) want.u32(kMenuWord, (c.bits_after << 12) | 1);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ((f.u32(kMenuWord) >> 12) & 63, c.bits_after);
        EXPECT_EQ(f.u8(kSet), c.set);
        EXPECT_EQ(f.u32(kB + 4), 83u);
        EXPECT_EQ(f.u32(kCursorRow), 5u);
        EXPECT_EQ(f.u8(0x85B317), 1u);
        EXPECT_EQ(std::bit_cast<float>(f.u32(kB + 0x27CE0)), 100.0f);
        EXPECT_EQ(only(0x51B7B0, 3), (std::vector<Logged>{{0x51B7B0, kB + 0x38, {c.set ? 0x5CABE0u : 0x5CAA68u, 0, 30}}}));
        const auto sel = only(0x51BDB0, 1);
        if (c.selected < 0) {
            EXPECT_TRUE(sel.empty());
        } else {
            ASSERT_EQ(sel.size(), 1u);
            EXPECT_EQ(sel[0].args[0], static_cast<std::uint32_t>(c.selected));
        }
        EXPECT_EQ(only(0x51C440, 2), (std::vector<Logged>{{0x51C440, kList, {1, 1}}}));
        EXPECT_EQ(only(0x51E140, 1).size(), c.request ? 0u : 10u);
        EXPECT_EQ(f.u8(kSent), c.request ? 1u : 0u);
        EXPECT_EQ(prompt_sets(), (std::vector<std::vector<std::uint32_t>>{c.request ? kNetworkSet : kIdle}));
        EXPECT_EQ(only(0x48E530, 2), (std::vector<Logged>{{0x48E530, kB + 0x273C8, {f32(60), f32(342)}},
                                                          {0x48E530, kB + 0x27854, {f32(60), f32(82)}}}));
        EXPECT_EQ(only(0x51EC80, 0).size(), 1u);
    }
}

TEST_F(CourseBoard, RequestsFillsRefreshAndHeader) {
    // A record request in a local mode queues nothing and still sends.
    for (std::uint32_t mode : {0u, 2u, 5u}) {
        SCOPED_TRACE(mode);
        f.put8(kMode, static_cast<std::uint8_t>(mode));
        fill_page_request();
        f.put8(kSent, 0);
        // Mode 0 a page of kind 1, mode 5 one of kind 4 (slot 0's id its
        // cursor); mode 2 the sent byte and the lobby state alone, the
        // manager finding nothing to hand on.
        test_support::GuestWrites want;
        if (mode == 2)
            want.u32(kLobbyState, 28).u8(kSent, 1);
        else
            page_request(want, mode == 0 ? 1 : 4, 10, 5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D1AA0, kB, {10, 5});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(f.u32(kQueued), mode == 2 ? 0u : 1u);
        if (mode == 5) {
            EXPECT_EQ(f.u32(kQueue + 4), 4u);
            EXPECT_EQ(f.u32(kQueue + 12), 11u);
        }
        EXPECT_EQ(f.u8(kSent), 1u);
        EXPECT_EQ(f.u32(0x7D68D8), 28u);
    }
    // Mode 5's online fill writes the ranks top + 1 to top + 5.
    f.put8(kMode, 5);
    f.put32(kTop, 20);
    f.calls.clear();
    // The five received records' rank words are all it writes.
    test_support::GuestWrites ranks;
    for (std::uint32_t k = 0; k < 5; ++k) ranks.u32(kRecordManager + 0x40 * k, 21 + k);
    const auto filled = test_support::GuestDiff::writable(f.memory);
    f.run(0x4D1B90, kB, {});
    EXPECT_TRUE(filled.wrote(ranks));
    for (std::uint32_t k = 0; k < 5; ++k) EXPECT_EQ(f.u32(kRecordManager + 0x40 * k), 21 + k);
    const auto rows = only(0x51E140, 12);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2].args, (std::vector<std::uint32_t>{7, 22, 0, 0, 0, 0, 1, 2, 0, 1, 0, 0xFFFFFFFF}));
    // Modes 1 to 3 lay out the local rows, 0, 4, 5 and 6 ask for a page (6
    // marking it arrived); modes 7 and up: the refresh stops after the reset.
    for (std::uint32_t mode : {0u, 1u, 3u, 4u, 6u, 7u}) {
        SCOPED_TRACE(mode);
        f.put8(kMode, static_cast<std::uint8_t>(mode));
        f.put8(0x672DF8, 0);
        f.calls.clear();
        // The top rank and the cursor state back to 0 and the sent byte
        // cleared (each over a value of its own); then a local mode's rows'
        // set byte, or a network mode's page from rank 0 (mode 6 of kind 3,
        // from the own identifier, marked arrived first).
        fill_page_request();
        f.put8(kSent, 0xA5);
        f.put32(kTop, 7);
        f.put8(kState, 3);
        for (std::uint32_t a = kState + 1; a < kState + 4; ++a) f.put8(a, 0xA5);  // so a wider write shows
        f.put8(kLocalSet, 0xA5);
        test_support::GuestWrites want;
        want.u32(kTop, 0).u8(kState, 0).u8(kSent, 0);
        if (mode == 1 || mode == 3) want.u8(kLocalSet, f.u8(kSet) != 0 ? 1 : 0);
        if (mode == 6) want.u8(0x672DF8, 1);
        if (mode == 0 || mode == 4 || mode == 6) page_request(want, mode == 0 ? 1 : mode == 4 ? 2 : 3, 0, 5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4D2590, kB, {});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(only(0x51E140, 1).size(), mode == 1 || mode == 3 ? 10u : 0u);
        EXPECT_EQ(requests().size(), mode == 0 || mode == 4 || mode == 6 ? 1u : 0u);
        EXPECT_EQ(f.u8(0x672DF8), mode == 6 ? 1u : 0u);
        EXPECT_EQ(only(0x435FF0, 0).size(), 1u);
    }
    // The header: a picture record, or the no-picture text.
    struct H {
        std::uint8_t net;
        std::uint32_t mode;
        std::int32_t picture;
    };
    for (const H& h : {H{1, 3, 6}, H{1, 6, 5}, H{1, 7, -1}, H{0, 0, 6}, H{0, 2, 1}, H{0, 3, -1}}) {
        SCOPED_TRACE(testing::Message() << int(h.net) << " mode " << h.mode);
        f.put8(kNet, h.net);
        f.put8(kMode, static_cast<std::uint8_t>(h.mode));
        f.calls.clear();
        const auto header = test_support::GuestDiff::writable(f.memory);
        f.run(0x4D2680, kB, {});
        EXPECT_TRUE(header.wrote(test_support::GuestWrites())) << "the picture and the text are the widgets' own";
        if (h.picture < 0) {
            expect_log({{0x48EE80, kAnyEcx, {kB + 0x27854, 0x5CA08C}}});
        } else {
            const std::uint32_t p = static_cast<std::uint32_t>(h.picture);
            expect_log({{0x465250, kB + 0x1F0, {}},
                        {0x465860, kB + 0x1F0, {0x100 + p, p, 10 + p, 15, 0, f32(25), f32(-338), f32(1), f32(1), f32(1), 0}},
                        {0x465970, kB + 0x1F0, {}}});
        }
    }
}

// The rebuild for the kept course off the network: the carousel made again
// (the set toggled and remembered first when asked), the list's ten local
// rows laid out with their columns (1, 4, 1, 2) for the kept course.
TEST_F(CourseBoard, RebuildOffTheNetworkLaysOutTheLocalRows) {
    f.put8(kNet, 0);
    f.put32(kB + 0x38, kB + 0x33000);  // the carousel's item table
    for (const std::uint32_t change : {0u, 1u}) {
        SCOPED_TRACE(change);
        f.put8(kSet, 0);
        f.put8(kRemembered, 7);
        f.put32(kCourse, 6);
        f.put32(kTop, 5);
        f.put8(kLocalSet, 0xA5);
        f.calls.clear();
        // The set toggled and remembered when asked, the local rows' set
        // byte, the top rank back to 0; the carousel and the rows are the
        // widgets' own.
        test_support::GuestWrites rebuilt;
        if (change == 1) rebuilt.u8(kSet, 1).u8(kRemembered, 1);
        rebuilt.u8(kLocalSet, change).u32(kTop, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4D2440, kB, {change});
        EXPECT_TRUE(diff.wrote(rebuilt));
        EXPECT_EQ(f.u8(kSet), change);
        EXPECT_EQ(f.u8(kRemembered), change == 1 ? 1u : 7u);
        EXPECT_EQ(f.u32(kTop), 0u);
        EXPECT_TRUE(requests().empty());
        const auto rows = only(0x51E140, 12);
        ASSERT_EQ(rows.size(), 10u);
        for (std::uint32_t d = 0; d < 10; ++d)
            EXPECT_EQ(rows[d].args, (std::vector<std::uint32_t>{7, d, 1, 4, 1, 2, 0, 6, d, 0, 0, 0xFFFFFFFF})) << d;
    }
}

TEST_F(CourseBoard, SuspendAndDeletingDestructor) {
    f.put8(kLeaving, 1);
    const auto suspended = test_support::GuestDiff::writable(f.memory);
    f.run(0x4D1C80, kB, {});
    EXPECT_TRUE(suspended.wrote(test_support::GuestWrites().u8(kLeaving, 0)));
    EXPECT_EQ(f.u8(kLeaving), 0u);
    std::vector<std::uint32_t> resets;
    for (const Logged& l : only(0x465250, 0)) resets.push_back(l.ecx - kB);
    EXPECT_EQ(resets, (std::vector<std::uint32_t>{0x330, 0x3D0, 0x470, 0x150, 0x290, 0x1F0}));
    f.calls.clear();
    // Each widget's destructor ends in the base's, which leaves the base
    // vtable: the board's, the list's widget at +0x261C0 and both text
    // widgets'.
    constexpr std::uint32_t kBaseVtable = 0x5C18C8;
    const auto gone = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4D2800, kB, {1});
    EXPECT_TRUE(gone.wrote(test_support::GuestWrites()
                               .u32(kB, kBaseVtable)
                               .u32(kList + 0x261C0, kBaseVtable)
                               .u32(kB + 0x273C8, kBaseVtable)
                               .u32(kB + 0x27854, kBaseVtable)));
    EXPECT_EQ(r.eax, kB);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    EXPECT_EQ(f.u32(kB + 0x27854), 0x5C18C8u);
    EXPECT_EQ(only(0x5801A7, 1).size(), 1u);
    EXPECT_EQ(only(0x58165D, 4).size(), 3u);  // the record list's arrays
}

// ---- Control: frame, moves, choices ------------------------------------------------------

TEST_F(CourseBoard, FrameCases) {
    // The network flag rising: slot 1 of the bar becomes the network prompt.
    // The frame writes the shown flag, the cursor state back to the
    // carousel and the rebuild's request: its queue entry {table 1, kind 1,
    // done, first rank 1, five rows} and count, the record request started
    // (operation 3, its three words of table, first rank and rows) with the
    // lobby state of a sent request; then the waiting text's first step.
    constexpr std::uint32_t kShownNet = kB + 0x511, kConfirmed = 0x672DF7;
    constexpr std::uint32_t kOpenTime = kB + 0x27CE0, kCounter = kB + 0x27CE4;
    f.put8(kNet, 1);
    f.put8(kState, 3);
    f.put32(kOpenTime, 0);
    f.put32(kCounter, 0);
    const auto rising = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(control(12), 0u);
    EXPECT_TRUE(rising.wrote(test_support::GuestWrites()
                                 .u8(kShownNet, 1)
                                 .u8(kState, 0)
                                 .u32(kQueue, 1)
                                 .u32(kQueue + 4, 1)
                                 .u8(kQueue + 8, 1)
                                 .u32(kQueue + 12, 1)
                                 .u32(kQueue + 16, 5)
                                 .u32(kQueued, 1)
                                 .u32(kRequestOperation, 3)
                                 .u32(0x98A708 + 0x364, 1)
                                 .u32(0x98A708 + 0x368, 1)
                                 .u32(0x98A708 + 0x36C, 5)
                                 .u32(kLobbyState, 28)
                                 .u8(kSent, 1)
                                 .f32(kOpenTime, static_cast<float>(now))
                                 .u32(kCounter, 1)));
    EXPECT_EQ(prompt_sets()[0], (std::vector<std::uint32_t>{0x100, 0x200, 16, kPromptId, 0x102, 0x202, 0x103, 0x203}));
    EXPECT_EQ(f.u8(kB + 0x511), 1u);
    EXPECT_EQ(f.u8(kState), 0u);
    EXPECT_EQ(f.u32(kCursorRow), 5u);
    EXPECT_EQ(f.u8(kSent), 1u);  // the rebuild's request
    // Falling again: slot 1 emptied, local rows (laid out by the list's
    // own routine), the request no longer sent.
    f.put8(kNet, 0);
    const auto falling = test_support::GuestDiff::writable(f.memory);
    control(12);
    EXPECT_TRUE(falling.wrote(test_support::GuestWrites().u8(kShownNet, 0).u8(kSent, 0)));
    EXPECT_EQ(prompt_sets()[0][2], 0xFFFFFFFFu);
    EXPECT_EQ(f.u8(kB + 0x511), 0u);
    EXPECT_EQ(only(0x51E140, 1).size(), 10u);
    // A confirmed record choice whose transfer does not start: the frame ends there.
    f.put8(0x672DF7, 1);
    f.put32(0x672DFC, 2);
    // (the chosen row holds no key)
    const auto confirmed = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(control(0), 0u);
    EXPECT_TRUE(confirmed.wrote(test_support::GuestWrites().u8(kConfirmed, 0).u32(kLobbyState, 29)));
    EXPECT_EQ(f.u8(0x672DF7), 0u);
    EXPECT_EQ(f.u32(0x7D68D8), 29u);
    EXPECT_TRUE(only(0x51EC80, 0).empty());
    EXPECT_TRUE(only(0x48F5F0, 1).empty());
    // Leaving: steps up to the prompt pair, then the result; no input, no tick.
    f.put8(kLeaving, 1);
    f.put32(kResult, 2);
    const auto leaving = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(control(0), 2u);
    EXPECT_TRUE(leaving.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(only(0x48F5F0, 1).empty());
    EXPECT_TRUE(only(0x51EC80, 0).empty());
    EXPECT_EQ(only(0x442F20, 2).size(), 1u);
    f.put8(kLeaving, 0);
    // A locked course is marked again in every frame.
    f.put32(kMenuWord, 0x80);
    f.put8(kSet, 1);
    f.put32(kCourse, 3);
    for (int i = 0; i < 2; ++i) {
        const auto marked = test_support::GuestDiff::writable(f.memory);
        control(12);
        EXPECT_TRUE(marked.wrote(test_support::GuestWrites())) << "the mark is the picture's, drawn again";
        EXPECT_EQ(only(0x465860, 1)[2], (Logged{0x465860, kB + 0x150, {0x440047}}));
    }
    unlock(139 + 6);
    control(12);
    for (const Logged& l : only(0x465860, 1)) EXPECT_NE(l.args[0], 0x440047u);
    // Unknown codes: only the tick after the frame.
    for (std::uint32_t code : {7u, 9u, 10u, 12u}) {
        const std::uint32_t s = f.u8(kState);
        const auto unknown = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(code), 0u);
        EXPECT_TRUE(unknown.wrote(test_support::GuestWrites())) << code;
        EXPECT_EQ(f.u8(kState), s);
        EXPECT_EQ(only(0x51EC80, 0).size(), 1u);
    }
}

struct Move {
    const char* name;
    std::uint32_t code;
    std::uint8_t net, mode, state;
    std::int32_t top, row, pages;
    std::uint8_t state_after, edge_after;
    std::int32_t row_after;
    std::uint32_t highlights;  // mask over shown rows 0 to 14 after the move
    std::vector<std::uint32_t> effects;
};

TEST_F(CourseBoard, CursorMoves) {
    const Move moves[] = {
        {"up from the carousel", 2, 0, 1, 0, 0, 5, 0, 1, 1, 5, 0, {1}},
        {"up onto 3 filled rows", 2, 1, 0, 1, 0, 5, 3, 4, 0, 2, 1u << 2, {1}},
        {"up onto no rows", 2, 1, 0, 1, 0, 5, 0, 7, 2, 0, 0, {1}},
        {"up, rows skipped", 2, 0, 1, 1, 0, 5, 0, 7, 2, 5, 0, {1}},
        {"up, local in a session", 2, 1, 1, 1, 5, 5, 0, 2, 0, 4, 1u << 9, {1}},
        {"up, page up: nothing", 2, 1, 0, 7, 0, 0, 3, 7, 0, 0, 0, {}},
        {"up from row 0 to page up", 2, 1, 0, 6, 0, 0, 3, 7, 2, 0, 0, {1}},
        {"up from row 0 to page up, local with top 5", 2, 1, 1, 6, 5, 0, 0, 7, 2, 0, 0, {1}},
        {"up from row 1", 2, 1, 0, 5, 0, 1, 5, 6, 0, 0, 1u << 0, {1}},
        {"up from row 2", 2, 1, 0, 4, 0, 2, 5, 5, 0, 1, 1u << 1, {1}},
        {"up from row 3", 2, 1, 0, 3, 0, 3, 5, 4, 0, 2, 1u << 2, {1}},
        {"up from row 4", 2, 1, 0, 2, 0, 4, 5, 3, 0, 3, 1u << 3, {1}},
        {"up from row 4, local with top 5", 2, 1, 1, 2, 5, 4, 0, 3, 0, 3, 1u << 8, {1}},
        {"up from a row with the row word at 0", 2, 1, 0, 3, 0, 0, 5, 4, 0, 0, 1u << 0, {1}},
        {"down, rows skipped", 4, 0, 1, 7, 0, 0, 0, 1, 1, 0, 0, {1}},
        {"down off the last filled row", 4, 1, 0, 4, 0, 2, 3, 1, 1, 2, 0, {1}},
        {"down, local with top 5", 4, 1, 1, 5, 5, 1, 0, 4, 0, 2, 1u << 7, {1}},
        {"down to the carousel", 4, 1, 0, 1, 0, 5, 3, 0, 0, 5, 0, {1}},
        {"down on a network page far in", 4, 1, 0, 6, 40, 0, 5, 5, 0, 1, 1u << 1, {1}},
        {"down from page up, local with top 5", 4, 1, 1, 7, 5, 0, 0, 6, 0, 0, 1u << 5, {1}},
        {"down from page up onto the network rows", 4, 1, 0, 7, 0, 3, 3, 6, 0, 0, 1u << 0, {1}},
        {"down from page up, no network rows", 4, 1, 0, 7, 0, 2, 0, 1, 1, 2, 0, {1}},
        {"down from row 4, local: it stays", 4, 1, 1, 3, 0, 4, 0, 2, 0, 4, 1u << 4, {1}},
        {"down from row 4 to page down, local", 4, 1, 1, 2, 0, 4, 0, 1, 1, 4, 0, {1}},
        {"down from page down to the carousel", 4, 1, 1, 1, 0, 4, 0, 0, 0, 4, 0, {1}},
        {"up, rows skipped in board mode 3", 2, 1, 3, 1, 0, 5, 3, 7, 2, 5, 0, {1}},
        {"up, local in board mode 2", 2, 1, 2, 1, 0, 5, 0, 2, 0, 4, 1u << 4, {1}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        lay_out();
        for (std::uint32_t n = 0; n < 15; ++n) f.put32(kList + kShown + n * kRow + 0x34, 0);
        f.put8(kNet, m.net);
        f.put8(kMode, m.mode);
        f.put8(kState, m.state);
        f.put8(kB + 0x511, m.net);  // no prompt change in the frame
        f.put32(kTop, static_cast<std::uint32_t>(m.top));
        f.put32(kCursorRow, static_cast<std::uint32_t>(m.row));
        f.put32(kPageRows, static_cast<std::uint32_t>(m.pages));
        if (m.top + m.row < 15 && m.state >= 2 && m.state <= 6)
            f.put32(kList + kShown + static_cast<std::uint32_t>(m.top + m.row) * kRow + 0x34, m.net && m.mode == 0 ? 0 : 1);
        f.put8(kSent, 0);
        // The bytes beside the state byte hold a pattern, so that a wider
        // write shows.
        for (std::uint32_t a = kState + 1; a < kState + 4; ++a) f.put8(a, 0xA5);
        // The move writes the state and edge bytes, the cursor row and the
        // shown rows' highlights, each only as the case changes it.
        test_support::GuestWrites want;
        if (m.state_after != m.state) want.u8(kState, m.state_after);
        if (m.edge_after != f.u8(kEdge)) want.u8(kEdge, m.edge_after);
        if (m.row_after != m.row) want.u32(kCursorRow, static_cast<std::uint32_t>(m.row_after));
        for (std::uint32_t n = 0; n < 15; ++n) {
            const std::uint32_t at = kList + kShown + n * kRow + 0x34, lit = (m.highlights >> n) & 1;
            if (f.u32(at) != lit) want.u32(at, lit);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(m.code);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(f.u8(kState), m.state_after);
        EXPECT_EQ(f.u8(kEdge), m.edge_after);
        EXPECT_EQ(static_cast<std::int32_t>(f.u32(kCursorRow)), m.row_after);
        EXPECT_EQ(highlighted(), m.highlights);
        EXPECT_EQ(effects(), m.effects);
    }
    // Up does nothing while a request is pending.
    f.put8(kState, 0);
    f.put8(kSent, 1);
    f.put32(kRequestOperation, 4);
    // The waiting text steps once (the open time of 0 is an interval
    // behind): the control counter to one dot, the open time re-stamped.
    constexpr std::uint32_t kOpenTime = kB + 0x27CE0, kCounter = kB + 0x27CE4;
    f.put32(kOpenTime, 0);
    f.put32(kCounter, 0);
    const auto pending = test_support::GuestDiff::writable(f.memory);
    control(2);
    EXPECT_TRUE(pending.wrote(test_support::GuestWrites().f32(kOpenTime, static_cast<float>(now)).u32(kCounter, 1)));
    EXPECT_EQ(f.u8(kState), 0u);
}

// A hostile page row count or a rank far into the table never writes
// outside the list.
TEST_F(CourseBoard, HighlightsOutsideTheListWriteNothing) {
    f.put8(kNet, 1);
    f.put8(kB + 0x511, 1);
    f.put8(kMode, 0);
    const std::uint32_t guard = kList + kShown + 15 * kRow;  // just past the last shown row
    for (std::uint32_t a = kList + 0x2611E; a < kList + 0x2611E + 2; ++a) f.put8(a, 0);
    for (std::int32_t pages : {1000, -1000, 16, 17}) {
        f.put32(guard, 0xA5A5A5A5);
        f.put8(kState, 1);
        f.put32(kPageRows, static_cast<std::uint32_t>(pages));
        f.put8(kEdge, 0xA5);
        // Up from page down onto the page's rows: the cursor row n - 1 and
        // the state 7 - n as the game reckons them for any count, the edge
        // 0, and the highlight of row n - 1 only where that word lies in the
        // list (rows to 15: a sixteenth's is the list's own word past the
        // shown rows, which the game reaches too); no rows: row 0, state 7,
        // edge 2.
        test_support::GuestWrites want;
        if (pages >= 1) {
            want.u32(kCursorRow, static_cast<std::uint32_t>(pages - 1)).u8(kState, static_cast<std::uint8_t>(7 - pages)).u8(kEdge, 0);
            if (pages - 1 <= 15) want.u32(kList + kShown + static_cast<std::uint32_t>(pages - 1) * kRow + 0x34, 1);
        } else {
            want.u32(kCursorRow, 0).u8(kState, 7).u8(kEdge, 2);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(2);
        EXPECT_TRUE(diff.wrote(want)) << pages;
        EXPECT_EQ(f.u32(guard), 0xA5A5A5A5u) << pages;
        EXPECT_EQ(highlighted(), 0u) << pages;
    }
    f.put32(kTop, 40);
    f.put32(kCursorRow, 4);
    const auto cancel = test_support::GuestDiff::writable(f.memory);
    control(1);  // cancel at row 44
    // The leaving flag and the result; row 44 has no highlight word to clear.
    EXPECT_TRUE(cancel.wrote(test_support::GuestWrites().u8(kLeaving, 1).u32(kResult, 2)));
    EXPECT_EQ(f.u8(kLeaving), 1u);
    EXPECT_EQ(highlighted(), 0u);
}

// Each step of the script states the control's whole guest difference; a
// page request's queue entry takes the board number 0x493C10 gives for the
// course (its own rows state it), read back from the entry.
TEST_F(CourseBoard, ChoicesAndPaging) {
    using test_support::GuestDiff;
    using test_support::GuestWrites;
    constexpr std::uint32_t kOption = kOwner + 0x210, kNextScreen = kB + 4, kChosen = 0x672DFC;
    // The course, badge kept, second set: bits 15, option bit 0, result 1 next call.
    f.put32(kMenuWord, 0x80);
    f.put8(kSet, 1);
    f.put8(kKept, 1);
    f.put32(kCourse, 4);
    auto diff = GuestDiff::writable(f.memory);
    control(0);
    // The course's next screen, the result and the leaving flag, the menu
    // word's course bits (the badge's 15 over the course's 19), the option
    // bit cleared and set again.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(kNextScreen, 34)
                               .u32(kResult, 1)
                               .u8(kLeaving, 1)
                               .u32(kMenuWord, 0x80 | 15u << 12)
                               .u32(kOption, 1)));
    EXPECT_EQ((f.u32(kMenuWord) >> 12) & 63, 15u);
    EXPECT_EQ(f.u32(kOwner + 0x210) & 1, 1u);
    EXPECT_EQ(f.u32(kB + 4), 34u);
    EXPECT_EQ(effects(), (std::vector<std::uint32_t>{64}));
    diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(control(12), 1u);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the leaving frame";
    // A locked course: sound 3, the words stay, no leaving.
    f.put8(kLeaving, 0);
    f.put8(kKept, 0);
    f.put32(kResult, 0);
    diff = GuestDiff::writable(f.memory);
    control(0);
    // The result and the course bits (19) written, the option bit cleared;
    // the next screen as it was.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kResult, 1).u32(kMenuWord, 0x80 | 19u << 12).u32(kOption, 0)));
    EXPECT_EQ(effects(), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(f.u8(kLeaving), 0u);
    EXPECT_EQ(f.u32(kResult), 1u);
    EXPECT_EQ((f.u32(kMenuWord) >> 12) & 63, 19u);
    f.put8(kSet, 0);
    // Page down on a local table: to 5, then refused. The edge is cleared
    // before each page, so that its write shows.
    f.put8(kState, 1);
    diff = GuestDiff::writable(f.memory);
    control(0);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kTop, 5).u8(kEdge, 1)));
    EXPECT_EQ(f.u32(kTop), 5u);
    EXPECT_EQ(effects(), (std::vector<std::uint32_t>{64}));
    f.put8(kEdge, 0);
    diff = GuestDiff::writable(f.memory);
    control(0);
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(kEdge, 1))) << "refused: the edge alone";
    EXPECT_EQ(f.u32(kTop), 5u);
    EXPECT_EQ(f.u8(kEdge), 1u);
    // Page up on the local table: the scroll back moves the rows.
    f.put8(kState, 7);
    diff = GuestDiff::writable(f.memory);
    control(0);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kTop, 0).u8(kEdge, 2)));
    EXPECT_EQ(f.u32(kTop), 0u);
    EXPECT_EQ(f.u8(kEdge), 2u);
    // Network mode 0 with 12 entries: 5 → 10, then refused.
    f.put8(kNet, 1);
    f.put8(kB + 0x511, 1);
    f.put8(kMode, 0);
    f.put32(kTotal, 12);
    f.put32(kTop, 5);
    f.put8(kState, 1);
    fill_page_request();
    diff = GuestDiff::writable(f.memory);
    control(0);
    GuestWrites want;
    page_request(want, 1, 10, 5, f.u32(kQueue));
    EXPECT_TRUE(diff.wrote(want.u32(kTop, 10).u8(kEdge, 1)));
    EXPECT_EQ(f.u32(kTop), 10u);
    EXPECT_EQ(requests().size(), 1u);
    // Refused past the total, while the request is pending: the edge, and
    // the waiting text's first step (the counter to one dot, the open time
    // stamped).
    f.put8(kState, 1);
    f.put8(kEdge, 0);
    diff = GuestDiff::writable(f.memory);
    control(0);
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u8(kEdge, 1).f32(kB + 0x27CE0, static_cast<float>(now)).u32(kB + 0x27CE4, 1)));
    EXPECT_EQ(f.u32(kTop), 10u);
    EXPECT_TRUE(requests().empty());
    // Network mode 1 pages as the local table: to 5, no request.
    f.put8(kMode, 1);
    f.put32(kTop, 0);
    f.put8(kState, 1);
    f.put8(kEdge, 0);
    diff = GuestDiff::writable(f.memory);
    control(0);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kTop, 5).u8(kEdge, 1)));
    EXPECT_EQ(f.u32(kTop), 5u);
    EXPECT_TRUE(requests().empty());
    f.put8(kMode, 0);
    f.put32(kTop, 10);
    // A row confirm opens event 46; mode 3 does nothing.
    f.put8(kState, 4);
    f.put32(kRecordManager + 0x30 + 0x40 * 2, 1);
    diff = GuestDiff::writable(f.memory);
    control(0);
    // The chosen slot, then the frontend message set (kind 2, entry 834's
    // empty text, -1 and 15).
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u32(kChosen, 2).u32(0x65D008, 0xFFFFFFFF).u32(0x65E00C, 2).u32(0x65E010, 15)));
    EXPECT_EQ(f.u32(0x672DFC), 2u);
    EXPECT_EQ(only(0x4459F0, 1).size(), 1u);
    // Cancel forgets the course set (and a kept badge).
    f.put8(kRemembered, 1);
    f.put8(kKept, 1);
    diff = GuestDiff::writable(f.memory);
    control(1);
    // The course bits cleared, the result 2 and the leaving flag; row 15
    // (the cursor row 5 past the top rank 10) is no shown row to clear.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u8(kRemembered, 0)
                               .u8(kKept, 0)
                               .u32(kMenuWord, 0x80)
                               .u32(kResult, 2)
                               .u8(kLeaving, 1)));
    EXPECT_EQ(f.u8(kRemembered), 0u);
    EXPECT_EQ(f.u32(kResult), 2u);
    diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(control(12), 2u);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the leaving frame";
    f.put8(kLeaving, 0);
    // Right on course 14 reloads without a move; left on course 0 does nothing.
    f.put32(kCourse, 14);
    f.put32(kB + 0x38 + 0xAC, 14);
    f.put32(kB + 0x38 + 0xB4, 14);
    fill_page_request();
    diff = GuestDiff::writable(f.memory);
    control(5);
    // The top rank back to 0 and the first page asked for; the cursor
    // restore puts the cursor on the carousel, the edge 0.
    want = GuestWrites();
    page_request(want, 1, 0, 5, f.u32(kQueue));
    EXPECT_TRUE(diff.wrote(want.u32(kTop, 0).u8(kState, 0).u8(kEdge, 0)));
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(effects().empty());
    f.put32(kCourse, 0);
    diff = GuestDiff::writable(f.memory);
    control(3);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "left on course 0";
    EXPECT_TRUE(requests().empty());
    // Left in board mode 7 with the network up: the local rows, no request.
    f.put32(kCourse, 3);
    f.put32(kB + 0x38, kB + 0x33000);  // the carousel's item table
    f.put8(kMode, 7);
    f.put8(kLocalSet, 0xA5);
    diff = GuestDiff::writable(f.memory);
    control(3);
    // The carousel's step back (its previous item and the course) and the
    // local rows' set byte; the top rank was 0.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(kB + 0x38 + 0xB0, 3).u32(kCourse, 2).u8(kLocalSet, 0)));
    EXPECT_EQ(f.u32(kCourse), 2u);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(only(0x51E140, 1).size(), 10u);
    EXPECT_EQ(f.u32(kTop), 0u);
    f.put8(kMode, 0);
    // Table change with the closing flag set: the idle set.
    f.put8(kClosing, 1);
    filter = 1;
    fill_page_request();
    diff = GuestDiff::writable(f.memory);
    control(6);
    // The refresh asks for the new table's first page.
    want = GuestWrites();
    page_request(want, 1, 0, 5, f.u32(kQueue));
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(prompt_sets().back(), kIdle);
    // Course set switch: toggled and remembered, the first page asked for.
    f.put8(kSet, 0);
    fill_page_request();
    diff = GuestDiff::writable(f.memory);
    control(11);
    want = GuestWrites();
    page_request(want, 1, 0, 5, f.u32(kQueue));
    EXPECT_TRUE(diff.wrote(want.u8(kSet, 1).u8(kRemembered, 1)));
    EXPECT_EQ(f.u8(kSet), 1u);
    EXPECT_EQ(f.u8(kRemembered), 1u);
}

// Down on the first course's carousel toggles the variant badge: a kept
// badge plays back (15 to 30) and is dropped; an unlocked variant plays in
// (0 to 15) and is kept; a locked one does nothing. The motion and the
// unlock bit follow the menu's low bits and the course set.
TEST_F(CourseBoard, DownOnTheFirstCourseTogglesTheBadge) {
    struct Case {
        const char* name;
        std::uint32_t menu;
        std::uint8_t set, kept;
        std::int32_t unlocked;  // the one unlock bit set, -1 for none
        std::vector<std::uint32_t> play;  // motion, from, to; empty for none
        std::uint8_t kept_after;
    };
    const Case cases[] = {
        {"kept, menu 1, first set", 1, 0, 1, -1, {0x4400BE, 15, 30}, 0},
        {"kept, menu 0, second set", 0, 1, 1, -1, {0x4400CE, 15, 30}, 0},
        {"unlocked, menu 1, second set", 1, 1, 0, 170, {0x4400CF, 0, 15}, 1},
        {"unlocked, menu 1, first set", 1, 0, 0, 168, {0x4400BE, 0, 15}, 1},
        {"unlocked, menu 2, first set", 2, 0, 0, 169, {0x4400BD, 0, 15}, 1},
        {"unlocked, menu 0, second set", 0, 1, 0, 171, {0x4400CE, 0, 15}, 1},
        {"locked, menu 1: the other set's bit", 1, 0, 0, 170, {}, 0},
        {"locked, menu 0: menu 1's bit", 0, 0, 0, 168, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay_out();
        f.put8(0x7C23E0 + 40 + 21, 0);  // unlock bits 168 to 175
        if (c.unlocked >= 0) unlock(static_cast<std::uint32_t>(c.unlocked));
        f.put32(kMenuWord, c.menu);
        f.put8(kSet, c.set);
        f.put8(kKept, c.kept);
        f.put32(kCourse, 0);
        f.put8(kState, 0);
        // The badge byte alone, when it toggles (the motion is the badge's).
        test_support::GuestWrites want;
        if (c.kept_after != c.kept) want.u8(kKept, c.kept_after);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(4);
        EXPECT_TRUE(diff.wrote(want));
        std::vector<std::uint32_t> played;
        for (const Logged& l : only(0x465860, 3))
            if (l.ecx == kB + 0x330) played = l.args;
        EXPECT_EQ(played, c.play);
        EXPECT_EQ(f.u8(kKept), c.kept_after);
        EXPECT_EQ(f.u8(kState), 0u);
        EXPECT_TRUE(effects().empty());
    }
    // On another course, down on the carousel does nothing.
    unlock(168);
    f.put32(kMenuWord, 1);
    f.put8(kKept, 0);
    f.put32(kCourse, 2);
    const auto elsewhere = test_support::GuestDiff::writable(f.memory);
    control(4);
    EXPECT_TRUE(elsewhere.wrote(test_support::GuestWrites()));
    EXPECT_EQ(f.u8(kKept), 0u);
    EXPECT_TRUE(effects().empty());
}

// Paging in each board mode: down (state 1) by five while the mode's test
// allows it, up (state 7) by five down to 0; the network modes ask for the
// new page, the others move the local rows.
TEST_F(CourseBoard, PagingByBoardMode) {
    struct Case {
        const char* name;
        std::uint8_t mode, state;
        std::int32_t top, pages, total;
        std::uint32_t top_after;
        std::size_t requests;
        std::vector<std::uint32_t> effects;
        std::uint8_t edge_after;
    };
    const Case cases[] = {
        {"down, mode 4, a full page", 4, 1, 0, 5, 0, 5, 1, {64}, 1},
        {"down, mode 5, a short page", 5, 1, 0, 4, 0, 0, 0, {}, 1},
        {"down, mode 6, rows on the page", 6, 1, 0, 5, 12, 5, 1, {64}, 1},
        {"down, mode 6, an empty page", 6, 1, 0, 0, 12, 0, 0, {}, 1},
        {"down, mode 0, the last page", 0, 1, 5, 5, 10, 5, 0, {}, 1},
        {"down, mode 7: nothing", 7, 1, 0, 5, 12, 0, 0, {}, 1},
        {"down, mode 2 pages locally", 2, 1, 0, 0, 0, 5, 0, {64}, 1},
        {"up on the first page: nothing", 0, 7, 0, 5, 12, 0, 0, {}, 2},
        {"up, mode 6", 6, 7, 10, 5, 12, 5, 1, {64}, 2},
        {"up, mode 4 from 3: to 0", 4, 7, 3, 5, 0, 0, 1, {64}, 2},
        {"up, mode 5", 5, 7, 5, 5, 0, 0, 1, {64}, 2},
        {"up, mode 0", 0, 7, 5, 5, 12, 0, 1, {64}, 2},
        {"up, mode 7: nothing", 7, 7, 5, 5, 0, 5, 0, {}, 2},
        {"up, mode 3 scrolls locally", 3, 7, 5, 0, 0, 0, 0, {64}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay_out();
        f.put8(kNet, 1);
        f.put8(kB + 0x511, 1);
        f.put8(kSent, 0);
        f.put8(kMode, c.mode);
        f.put8(kState, c.state);
        f.put8(kEdge, 0);
        f.put32(kTop, static_cast<std::uint32_t>(c.top));
        f.put32(kPageRows, static_cast<std::uint32_t>(c.pages));
        f.put32(kTotal, static_cast<std::uint32_t>(c.total));
        // The request's words and the record manager's hand-off hold
        // patterns or values of their own, the queue empty, so that each
        // word a page request writes shows.
        fill_page_request();
        // The page: the top rank when it moves, the edge; mode 6 becomes 0;
        // a network page's request as it is queued and handed on.
        test_support::GuestWrites want;
        if (c.top_after != static_cast<std::uint32_t>(c.top)) want.u32(kTop, c.top_after);
        want.u8(kEdge, c.edge_after);
        const std::uint8_t mode_after = c.mode == 6 && c.requests != 0 ? 0 : c.mode;
        if (mode_after != c.mode) want.u8(kMode, mode_after);
        if (c.requests != 0) page_request(want, mode_after == 0 ? 1 : mode_after == 4 ? 2 : 4, c.top_after, 5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(0);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(f.u32(kTop), c.top_after);
        EXPECT_EQ(requests().size(), c.requests);
        EXPECT_EQ(effects(), c.effects);
        EXPECT_EQ(f.u8(kEdge), c.edge_after);
    }
}

// Confirming a record row (states 2 to 6, slot 6 - state) opens its
// message only on the network, outside board mode 3, on an unlocked course
// and for a slot that holds a record.
TEST_F(CourseBoard, RowConfirmOpensTheRecordMessage) {
    struct Case {
        const char* name;
        std::uint8_t net, mode;
        std::uint32_t menu, record;
        std::uint32_t chosen_after;
        bool opened;
    };
    const Case cases[] = {
        {"a slot with a record", 1, 0, 0, 1, 2, true},
        {"a slot without a record", 1, 0, 0, 0, 2, false},
        {"board mode 3", 1, 3, 0, 1, 0x55, false},
        {"off the network", 0, 0, 0, 1, 0x55, false},
        {"a locked course", 1, 0, 0xA1, 1, 0x55, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lay_out();
        f.put8(kNet, c.net);
        f.put8(kB + 0x511, c.net);
        f.put8(kMode, c.mode);
        f.put32(kMenuWord, c.menu);
        f.put8(kSet, 1);
        f.put32(kCourse, 3);
        f.put8(kState, 4);
        f.put32(0x672DFC, 0x55);
        f.put32(kRecordManager + 0x30 + 0x40 * 2, c.record);
        // The chosen slot, when the confirm takes a row; with a record, the
        // frontend message set (kind 2, text entry 834's empty text, the
        // words -1 and 15) before the owner's event opens.
        test_support::GuestWrites want;
        if (c.chosen_after != 0x55) want.u32(0x672DFC, c.chosen_after);
        if (c.opened) want.u32(0x65D008, 0xFFFFFFFF).u32(0x65E00C, 2).u32(0x65E010, 15);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(0);
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(f.u32(0x672DFC), c.chosen_after);
        EXPECT_EQ(only(0x4459F0, 1).size(), c.opened ? 1u : 0u);
        EXPECT_EQ(effects(), c.opened ? std::vector<std::uint32_t>{64} : std::vector<std::uint32_t>{});
    }
}

// A course turn asks the network for the new course's first page in board
// modes 0, 4, 5 and 6; off the network or in another mode it lays the local
// rows. A table change (6 or 8) ends on the network prompt set unless the
// network is off or closing.
TEST_F(CourseBoard, TurnsAndTableChangesByMode) {
    struct Turn {
        const char* name;
        std::uint8_t net, mode;
        std::size_t requests, local_rows;
    };
    const Turn turns[] = {
        {"mode 0", 1, 0, 1, 0}, {"mode 4", 1, 4, 1, 0}, {"mode 5", 1, 5, 1, 0},
        {"mode 6", 1, 6, 1, 0}, {"mode 1", 1, 1, 0, 10}, {"off the network", 0, 0, 0, 10},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        lay_out();
        f.put8(kNet, t.net);
        f.put8(kB + 0x511, t.net);
        f.put8(kMode, t.mode);
        f.put32(kCourse, 3);
        f.put32(kB + 0x38, kB + 0x33000);  // the carousel's item table
        f.put32(kTop, 5);
        // The frame writes the carousel's step (its previous item and the
        // course) and the top rank, then the local rows' set byte (over a
        // pattern) or the new course's first page (its queue entry taking
        // the board number 0x493C10 gives).
        f.put8(kLocalSet, 0xA5);
        f.put32(kB + 0x38 + 0xB0, 0xA5A5A5A5);
        f.put8(kSent, 0);  // no request pending from the case before
        if (t.requests != 0) fill_page_request();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(3);
        test_support::GuestWrites want;
        want.u32(kB + 0x38 + 0xB0, 3).u32(kCourse, 2).u32(kTop, 0);
        if (t.requests == 0)
            want.u8(kLocalSet, 0);
        else
            page_request(want, t.mode == 0 ? 1 : t.mode == 4 ? 2 : t.mode == 5 ? 4 : 3, 0, 5, f.u32(kQueue));
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(f.u32(kCourse), 2u);
        EXPECT_EQ(f.u32(kTop), 0u);
        EXPECT_EQ(requests().size(), t.requests);
        EXPECT_EQ(only(0x51E140, 1).size(), t.local_rows);
    }
    struct Change {
        const char* name;
        std::uint32_t code;
        std::uint8_t net, closing;
        std::uint32_t filter;
        const std::vector<std::uint32_t>* prompts;
    };
    const Change changes[] = {
        {"code 6 on the network", 6, 1, 0, 0, &kNetworkSet},
        {"code 8 on the network", 8, 1, 0, 1, &kNetworkSet},
        {"code 8 off the network", 8, 0, 0, 1, &kIdle},
        {"code 6 while closing", 6, 1, 1, 0, &kIdle},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        lay_out();
        f.put8(kNet, c.net);
        f.put8(kB + 0x511, c.net);
        f.put8(kClosing, c.closing);
        filter = c.filter;
        // A table change the list takes refreshes it: board mode 0's first
        // page, asked for whatever the network flag; a refused one writes
        // nothing.
        fill_page_request();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(c.code);
        test_support::GuestWrites want;
        if (c.filter != 0) page_request(want, 1, 0, 5, f.u32(kQueue));
        EXPECT_TRUE(diff.wrote(want));
        ASSERT_FALSE(prompt_sets().empty());
        EXPECT_EQ(prompt_sets().back(), *c.prompts);
    }
    f.put8(kClosing, 0);
    // The network rising while it closes: no prompt change, no rebuild.
    lay_out();
    f.put8(kNet, 1);
    f.put8(kB + 0x511, 0);
    f.put8(kClosing, 1);
    const auto closing = test_support::GuestDiff::writable(f.memory);
    control(12);
    EXPECT_TRUE(closing.wrote(test_support::GuestWrites()));
    EXPECT_EQ(f.u8(kB + 0x511), 0u);
    EXPECT_TRUE(prompt_sets().empty());
    f.put8(kClosing, 0);
}

TEST_F(CourseBoard, CursorRestoreAndPromptUpdate) {
    struct Case {
        const char* name;
        std::uint32_t scroll, second, top, row, old_kind, kind;
        std::uint8_t net, mode, state;
        std::uint8_t state_after, edge_after;
        std::uint32_t row_after, highlights;
        bool reset;  // reset (the cursor row 5), not finished: the top rank left
    };
    const Case cases[] = {
        {"second path, old 6 over 1, row 5", 0, 1, 0, 5, 6, 1, 0, 3, 4, 2, 0, 4, 1u << 4, false},
        {"first path, old 1, below the rows", 1, 0, 0, 3, 1, 1, 0, 0, 1, 1, 1, 5, 0, false},
        {"first path, network: reset", 0, 0, 0, 3, 1, 1, 1, 0, 4, 0, 0, 5, 0, true},
        {"a row past the list writes nothing", 0, 0, 14, 2, 6, 1, 0, 0, 4, 4, 0, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::uint32_t n = 0; n < 15; ++n) f.put32(kList + kShown + n * kRow + 0x34, 0);
        f.put8(kNet, c.net);
        f.put8(kMode, c.mode);
        f.put8(kState, c.state);
        f.put8(kEdge, 0);
        f.put32(kKind, c.kind);
        f.put32(kCursorRow, 0x55);
        // The top rank (over a pattern), the state, edge and cursor row and
        // the shown rows' highlights, each as the case changes it.
        f.put32(kTop, 0xA5A5A5A5);
        for (std::uint32_t a = kState + 1; a < kState + 4; ++a) f.put8(a, 0xA5);
        test_support::GuestWrites want;
        if (!c.reset) want.u32(kTop, c.top);
        if (c.state_after != c.state) want.u8(kState, c.state_after);
        if (c.edge_after != 0) want.u8(kEdge, c.edge_after);
        want.u32(kCursorRow, c.row_after);
        for (std::uint32_t n = 0; n < 15; ++n)
            if ((c.highlights >> n) & 1) want.u32(kList + kShown + n * kRow + 0x34, 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D1D50, kB, {c.scroll, c.second, c.top, c.row, c.old_kind});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.removed, 20u);
        EXPECT_EQ(f.u8(kState), c.state_after);
        EXPECT_EQ(f.u8(kEdge), c.edge_after);
        EXPECT_EQ(f.u32(kCursorRow), c.row_after);
        EXPECT_EQ(highlighted(), c.highlights);
    }
    // The prompt update: rows 10 to 14 never count; only transitions set the bar.
    f.put8(kNet, 0);
    for (std::uint32_t n = 0; n < 15; ++n) f.put32(kList + kShown + n * kRow + 0x34, 0);
    f.put32(kList + kShown + 12 * kRow + 0x34, 1);
    f.put8(kB + 0x513, 0);
    f.calls.clear();
    // The latch alone is written, and only on a transition.
    const auto none = test_support::GuestDiff::writable(f.memory);
    f.run(0x4D1F80, kB, {});
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(prompt_sets().empty());
    f.put32(kList + kShown + 9 * kRow + 0x34, 1);
    const auto rising = test_support::GuestDiff::writable(f.memory);
    f.run(0x4D1F80, kB, {});
    EXPECT_TRUE(rising.wrote(test_support::GuestWrites().u8(kB + 0x513, 1)));
    const auto held = test_support::GuestDiff::writable(f.memory);
    f.run(0x4D1F80, kB, {});
    EXPECT_TRUE(held.wrote(test_support::GuestWrites()));
    EXPECT_EQ(prompt_sets().size(), 1u);
    EXPECT_EQ(f.u8(kB + 0x513), 1u);
}

// A scripted session: init over the laid-out board, the network flag rising,
// a pending request's waiting dots, its end, page turns, a record chosen
// and confirmed, the suspend and the deleting destructor.
TEST_F(CourseBoard, ScriptedSession) {
    std::vector<std::string> status;
    f.stand_in(0x48EE80, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        if (c.args[0] == kB + 0x273C8 && c.args[1] == 0x624CE8) {
            std::string d;
            for (std::uint32_t i = 0; i < 4 && x.u8(c.args[3] + i) != 0; ++i) d.push_back(static_cast<char>(x.u8(c.args[3] + i)));
            status.push_back(d);
        }
        return 0u;
    });
    // Each step states its whole guest difference. The record request runs
    // until its operation is back at the reset's 9; the detail request stays
    // idle.
    using test_support::GuestDiff;
    using test_support::GuestWrites;
    constexpr std::uint32_t kOpenTime = kB + 0x27CE0, kCounter = kB + 0x27CE4, kArrived = 0x672DF8,
                            kChosen = 0x672DFC, kConfirmed = 0x672DF7, kDetail = 0x98AAA0;
    f.put32(kRequestOperation, 4);
    f.put32(kMenuWord, 0);
    fill_init_fields();
    auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4D2100, kB, {}).eax & 0xFF, 1u);
    GuestWrites want;
    init_writes(want, 0, true);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(only(0x51E140, 1).size(), 10u);
    diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(control(12), 0u);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "an idle frame";
    f.put8(kNet, 1);
    fill_page_request();
    diff = GuestDiff::writable(f.memory);
    control(12);  // the flag rises: a request
    // The shown network flag and the rebuild's first page; the cursor was
    // on the carousel already.
    want = GuestWrites();
    page_request(want, 1, 0, 5);
    EXPECT_TRUE(diff.wrote(want.u8(kB + 0x511, 1)));
    EXPECT_EQ(f.u8(kSent), 1u);
    // The waiting text steps each time an interval is past the open time:
    // the counter through one, two and three dots and back to none, the
    // open time re-stamped; a frame inside the interval writes nothing.
    const struct {
        double t;
        bool steps;
        std::uint32_t dots;
    } waits[] = {{100.6, true, 1}, {100.7, false, 1}, {101.2, true, 2}, {101.8, true, 3}, {102.4, true, 0}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.t);
        now = w.t;
        diff = GuestDiff::writable(f.memory);
        control(12);
        want = GuestWrites();
        if (w.steps) want.f32(kOpenTime, static_cast<float>(w.t)).u32(kCounter, w.dots);
        EXPECT_TRUE(diff.wrote(want));
    }
    EXPECT_EQ(status, (std::vector<std::string>{".", "..", "...", ""}));
    EXPECT_EQ(f.u32(kB + 0x27CE4), 0u);
    f.put32(kRequestOperation, 9);
    for (std::uint32_t k = 0; k < 5; ++k) f.put32(kRecordManager + 0x40 * k, 1 + k);
    f.put32(kRecordManager + 0x14, 0);
    f.put8(0x672DF8, 1);
    f.put32(kTotal, 12);
    f.put32(kPageRows, 5);
    diff = GuestDiff::writable(f.memory);
    control(12);
    // The answer's end: the arrived byte cleared and the request no longer
    // sent; the top rank from record 0's rank 1 is the 0 it was.
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(kArrived, 0).u8(kSent, 0)));
    EXPECT_EQ(f.u8(kSent), 0u);
    EXPECT_EQ(only(0x51E140, 1).size(), 5u);
    // Page turns in mode 0: down to 5; in mode 5 back up to 0.
    f.put8(kState, 1);
    fill_page_request();
    diff = GuestDiff::writable(f.memory);
    control(0);
    want = GuestWrites();
    page_request(want, 1, 5, 5);
    EXPECT_TRUE(diff.wrote(want.u32(kTop, 5).u8(kEdge, 1)));
    EXPECT_EQ(f.u32(kTop), 5u);
    f.put32(kRequestOperation, 9);
    diff = GuestDiff::writable(f.memory);
    control(12);
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(kSent, 0))) << "the page's answer";
    f.put8(kMode, 5);
    f.put8(kState, 7);
    fill_page_request();
    diff = GuestDiff::writable(f.memory);
    control(0);
    want = GuestWrites();
    page_request(want, 4, 0, 5);
    EXPECT_TRUE(diff.wrote(want.u32(kTop, 0).u8(kEdge, 2)));
    EXPECT_EQ(f.u32(kTop), 0u);
    diff = GuestDiff::writable(f.memory);
    control(12);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "pending, inside the interval";
    // A row confirm opens event 46; the confirmation then starts the transfer.
    f.put8(kMode, 0);
    f.put8(kState, 6);
    f.put32(kRecordManager + 0x30, 9);
    f.put32(kRecordManager + 0x28, 0xABCD);
    f.put32(kChosen, 0x55);
    diff = GuestDiff::writable(f.memory);
    control(0);
    // Slot 0 chosen, the frontend message set (kind 2, entry 834's empty
    // text, -1 and 15).
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u32(kChosen, 0).u32(0x65D008, 0xFFFFFFFF).u32(0x65E00C, 2).u32(0x65E010, 15)));
    EXPECT_EQ(only(0x4459F0, 1).size(), 1u);
    f.put8(kConfirmed, 1);
    // (row 0 holds a key: the detail request starts)
    for (const std::uint32_t o : {8u, 28u, 56u}) f.put32(kDetail + o, 0xA5A5A5A5);
    diff = GuestDiff::writable(f.memory);
    control(12);
    // The confirmed byte cleared, the lobby state 29 and the item word kept;
    // the detail request started for row 0's key 9 (its event cleared in
    // state 1, the key's high word and the counter 0, marked 1).
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u8(kConfirmed, 0)
                               .u32(kLobbyState, 29)
                               .u32(0x672DF0, 0xABCD)
                               .u32(kDetail + 4, 1)
                               .u32(kDetail + 8, 0)
                               .u32(kDetail + 12, 0xFFFFFFFF)
                               .u32(kDetail + 24, 9)
                               .u32(kDetail + 28, 0)
                               .u32(kDetail + 52, 1)
                               .u32(kDetail + 56, 0)));
    EXPECT_EQ(f.u32(0x672DF0), 0xABCDu);
    // A carousel confirm: result 1 on the next call.
    f.put8(kState, 0);
    f.put32(kCourse, 2);
    diff = GuestDiff::writable(f.memory);
    control(0);
    // Course 2's next screen, the result and the leaving flag, its index
    // in the menu word.
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u32(kB + 4, 32).u32(kResult, 1).u8(kLeaving, 1).u32(kMenuWord, 2u << 12)));
    diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(control(12), 1u);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the leaving frame";
    f.calls.clear();
    diff = GuestDiff::writable(f.memory);
    f.run(0x4D1C80, kB, {});
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(kLeaving, 0)));
    EXPECT_EQ(f.u8(kLeaving), 0u);
    // Slot 0 with flags 1: the record list's thirty row destructors run
    // through the array stand-in, the last first.
    f.calls.clear();
    f.stand_in(0x58165D, 16, [](TranslatedFixture& x, const PcRaceCall& c) {
        for (std::uint32_t i = c.args[2]; i-- > 0;) {
            if (c.args[3] == 0x4CA300) x.run(c.args[3], c.args[0] + c.args[1] * i, {});
        }
        return 0u;
    });
    // Each widget's destructor ends in the base's, which leaves the base
    // vtable: the board's, the list's widget, both texts and the three text
    // widgets of each of the thirty rows.
    constexpr std::uint32_t kBaseVtable = 0x5C18C8;
    want = GuestWrites();
    want.u32(kB, kBaseVtable).u32(kList + 0x261C0, kBaseVtable).u32(kB + 0x273C8, kBaseVtable).u32(kB + 0x27854, kBaseVtable);
    for (std::uint32_t r = 0; r < 30; ++r)
        for (std::uint32_t t : {0x68u, 0x4F4u, 0x980u}) {
            const std::uint32_t text = kList + (r < 15 ? 0x30 : kShown) + (r % 15) * kRow + t;
            f.put32(text, kTextVtable);
            want.u32(text, kBaseVtable);
        }
    f.put32(kList + 0x261C0, kTextVtable);
    diff = GuestDiff::writable(f.memory);
    f.run(0x4D2800, kB, {1});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(only(0x465250, 0).size(), 300u + 1u + 7u);
    const auto freed = only(0x5801A7, 1);
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0].args[0], kB);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
