// The rankings screens' bulk routines against the native rules they share,
// one case table each: the list scroll against the native list's scroll,
// the ghost screen's cursor restore against the boards' restore.
#include <memory>

#include "frontend/frontend_rankings_shared.h"
#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;
namespace rk = platform::rankings;
using u32 = std::uint32_t;
using i32 = std::int32_t;

constexpr u32 kList = kScreen + 0x298;  // the ghost screen's list
constexpr u32 kShownRows = 0x130A4, kRowBytes = 0x144C;

// The native side: a ghost screen's bytes, its board view and services.
struct NativeBoard {
    std::unique_ptr<platform::FrontendSprites> sprites = std::make_unique<platform::FrontendSprites>();
    platform::FrontendUiResources ui;
    std::vector<std::uint8_t> object = std::vector<std::uint8_t>(0x27200, 0);
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(64, 0);
    std::vector<std::uint8_t> selected = std::vector<std::uint8_t>(4, 0);
    std::vector<rk::LogEntry> log;
    platform::FrontendRankingServices sv;

    NativeBoard() {
        EXPECT_TRUE(sprites->bind_timing(0x44, std::vector<platform::FrontendSpriteTiming>(0x86, {30, 0, 64, 32, 0})));
        ui.sprites = sprites.get();
        sv.ui = &ui;
        sv.globals = driving::Bytes(globals.data(), globals.size());
        sv.log = &log;
        sv.log_base = list().data;
    }
    driving::Bytes bytes() { return driving::Bytes(object.data(), object.size()); }
    driving::Bytes list() { return bytes().sub(0x298, rk::list::kSize); }
    rk::Board board() { return {bytes(), list(), 0x34, 0x2713C, 0x291, driving::Bytes(selected.data(), 4)}; }
    // The list offsets of the UI resources reset, in order.
    std::vector<u32> resets() const {
        std::vector<u32> out;
        for (const rk::LogEntry& e : log)
            if (e.routine == 0x465250) out.push_back(e.object);
        return out;
    }
};

// What a scroll or a restore leaves on either side.
struct ListState {
    std::vector<u32> rows;  // per shown row: visible, x, y, moving, highlight
    std::vector<u32> resets;
    u32 state = 0, edge = 0, top = 0, cursor_row = 0;
    bool operator==(const ListState&) const = default;
};
std::ostream& operator<<(std::ostream& o, const ListState& s) {
    o << "{state " << s.state << " edge " << s.edge << " top " << static_cast<i32>(s.top) << " row "
      << static_cast<i32>(s.cursor_row) << " rows";
    for (u32 w : s.rows) o << " " << static_cast<i32>(w);
    o << " resets";
    for (u32 r : s.resets) o << " " << std::hex << r << std::dec;
    return o << "}";
}

class RankingScreensTwins : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        f.image32(0x59DCCC, {f32(36.0f)});
        f.image32(0x5E7830, {f32(99.0f)});
    }
    // The same list on both sides: rows in use, the window, each shown
    // row's y, the list kind and the board mode.
    void lay_out(NativeBoard& n, u32 rows, bool six, u32 kind, u32 mode) {
        const driving::Bytes l = n.list();
        l.put32(0, rows);
        rk::put8(l, rk::list::kSixRows, six);
        l.put32(rk::list::kKind, kind);
        rk::put8(l, rk::list::kPhase, static_cast<std::uint8_t>(mode));
        f.put32(kList, rows);
        f.put8(kList + 0x2666C, six);
        f.put32(kList + 0x2664C, kind);
        f.put8(kList + 0x2611D, static_cast<std::uint8_t>(mode));
        for (u32 k = 0; k < 15; ++k) {
            const float y = 40.0f * static_cast<float>(k) - 100.0f;
            l.sub(rk::list::kBankB + rk::row::kSize * k, rk::row::kSize).putf(rk::row::kPosition + 4, y);
            f.put32(kList + kShownRows + kRowBytes * k + 0x10, f32(y));
        }
    }
    ListState native_state(NativeBoard& n) {
        ListState s;
        const driving::Bytes l = n.list();
        for (u32 k = 0; k < 15; ++k) {
            const driving::Bytes r = l.sub(rk::list::kBankB + rk::row::kSize * k, rk::row::kSize);
            s.rows.insert(s.rows.end(), {r.u32(rk::row::kVisible), r.u32(rk::row::kPosition), r.u32(rk::row::kPosition + 4),
                                         r.u32(rk::row::kMoving), r.u32(rk::row::kHighlight)});
        }
        s.resets = n.resets();
        s.state = n.object[0x34];
        s.edge = rk::get8(l, rk::list::kArrows);
        s.top = n.bytes().u32(0x2713C);
        s.cursor_row = driving::Bytes(n.selected.data(), 4).u32(0);
        return s;
    }
    ListState bulk_state() {
        ListState s;
        for (u32 k = 0; k < 15; ++k) {
            const u32 r = kList + kShownRows + kRowBytes * k;
            s.rows.insert(s.rows.end(), {f.u32(r + 4), f.u32(r + 0x0C), f.u32(r + 0x10), f.u32(r + 0x30), f.u32(r + 0x34)});
        }
        for (const PcRaceCall& c : f.calls)
            if (c.address == 0x465250) s.resets.push_back(c.ecx - kList);
        s.state = f.u8(kScreen + 0x34);
        s.edge = f.u8(kList + 0x2611C);
        s.top = f.u32(kScreen + 0x2713C);
        s.cursor_row = f.u32(0x690E7C);
        return s;
    }
    // One case's whole difference, which the twins' compare of a few row
    // fields cannot give: the rows in use filled where the scroll writes,
    // then every row's position words, its cleared words, its moving flag
    // and its visible flag by the window; nothing else.
    void fill_scrolled_rows(u32 rows) {
        for (u32 k = 0; k < rows; ++k) {
            const u32 r = kList + kShownRows + kRowBytes * k;
            f.put32(r + 4, 0xA5A5A5A5);
            for (u32 o = 0x14; o <= 0x2C; o += 4) f.put32(r + o, 0xA5A5A5A5);
        }
    }
    test_support::GuestWrites scrolled_rows(u32 rows, i32 first, i32 window, float shift) const {
        test_support::GuestWrites w;
        for (u32 k = 0; k < rows; ++k) {
            const u32 r = kList + kShownRows + kRowBytes * k;
            const float y = 40.0f * static_cast<float>(k) - 100.0f - shift;
            const bool inside = first <= static_cast<i32>(k) && static_cast<i32>(k) < first + window;
            w.u32(r + 4, inside ? 1 : 0).f32(r + 0x0C, 99.0f).f32(r + 0x10, y).f32(r + 0x14, 0.0f);
            w.f32(r + 0x18, 99.0f).f32(r + 0x1C, y);
            for (u32 o = 0x20; o <= 0x2C; o += 4) w.u32(r + o, 0);
            w.u32(r + 0x30, 1);
        }
        return w;
    }
    void clear_bulk() {
        for (u32 k = 0; k < 15; ++k)
            for (u32 o : {0x04u, 0x0Cu, 0x30u, 0x34u}) f.put32(kList + kShownRows + kRowBytes * k + o, 0);
        f.put8(kScreen + 0x34, 0);
        f.put8(kList + 0x2611C, 0);
        f.put32(kScreen + 0x2713C, 0);
        f.put32(0x690E7C, 0);
        f.calls.clear();
    }
};

TEST_F(RankingScreensTwins, ListScrollAgrees) {
    const struct {
        u32 rows;
        bool six;
        i32 first, amount;
        bool stated = false;  // the case whose whole difference is stated too
    } cases[] = {{10, false, 8, 1}, {7, false, 1, 1, true}, {7, true, 0, 0}, {6, false, 2, -2}, {15, true, 3, 3},
                 {0, false, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, first " << c.first << " amount " << c.amount);
        NativeBoard n;
        clear_bulk();
        lay_out(n, c.rows, c.six, 1, 0);
        rk::list_scroll(n.list(), c.first, c.amount, false, n.sv);
        if (c.stated) fill_scrolled_rows(c.rows);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x51CB70, kList, {static_cast<u32>(c.first), static_cast<u32>(c.amount)});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(bulk_state(), native_state(n));
        if (c.stated) {
            EXPECT_TRUE(diff.wrote(scrolled_rows(c.rows, c.first, c.six ? 6 : 5, 36.0f * c.amount)));
        }
    }
}

// The scroll back (the course board's page up) against the native scroll
// moving down.
TEST_F(RankingScreensTwins, ListScrollBackAgrees) {
    const struct {
        u32 rows;
        bool six;
        i32 first, amount;
        bool stated = false;  // the case whose whole difference is stated too
    } cases[] = {{10, false, 0, 5}, {10, false, 5, 5}, {7, true, 1, 1, true}, {6, false, 2, -2}, {15, true, 3, 3},
                 {0, false, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, first " << c.first << " amount " << c.amount);
        NativeBoard n;
        clear_bulk();
        lay_out(n, c.rows, c.six, 1, 0);
        rk::list_scroll(n.list(), c.first, c.amount, true, n.sv);
        if (c.stated) fill_scrolled_rows(c.rows);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x51CA90, kList, {static_cast<u32>(c.first), static_cast<u32>(c.amount)});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax, c.rows == 0 ? (c.six ? 6u : 5u) : c.rows);
        EXPECT_EQ(bulk_state(), native_state(n));
        // Moved down: the shift taken with the other sign.
        if (c.stated) {
            EXPECT_TRUE(diff.wrote(scrolled_rows(c.rows, c.first, c.six ? 6 : 5, -36.0f * c.amount)));
        }
    }
}

TEST_F(RankingScreensTwins, GhostCursorRestoreAgreesWithTheBoardsRestore) {
    const struct {
        u32 second;
        i32 top, row;
        u32 old_kind, state, mode;
        bool network;
        u32 kind;
        bool native_refuses;  // the native raises on a row outside the list; the bulk routine writes nothing
    } cases[] = {
        {0, 2, 3, 6, 2, 0, false, 5, false},  {0, 0, 0, 1, 1, 0, false, 1, false}, {0, 4, 1, 1, 7, 3, false, 1, false},
        {0, 1, 1, 6, 3, 0, true, 5, false},   {0, 1, 1, 6, 3, 4, false, 5, false}, {1, 3, 2, 1, 1, 0, false, 1, false},
        {1, 8, 3, 1, 7, 0, false, 5, false},  {1, 2, 5, 6, 2, 0, false, 5, false}, {1, 2, 1, 6, 2, 0, false, 1, false},
        {1, 2, 1, 1, 2, 0, false, 6, false},  {1, 3, 1, 1, 2, 3, true, 1, false},  {1, 3, 1, 1, 2, 0, true, 1, false},
        {1, 0, 0, 1, 0, 0, false, 1, false},  {0, 10, 5, 6, 2, 0, false, 5, false}, {0, -10, -5, 6, 2, 0, false, 5, false},
        {0, 10, 6, 6, 2, 0, false, 5, true},  {1, -10, -6, 6, 2, 0, false, 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "second " << c.second << " top " << c.top << " row " << c.row << " old kind "
                                        << c.old_kind << " state " << c.state << " mode " << c.mode << " network "
                                        << c.network << " kind " << c.kind);
        NativeBoard n;
        clear_bulk();
        lay_out(n, 10, false, c.kind, c.mode);
        n.object[0x34] = static_cast<std::uint8_t>(c.state);
        n.globals[47] = c.network;
        f.put8(kScreen + 0x34, static_cast<std::uint8_t>(c.state));
        f.put8(0x7D68BC, c.network);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4CE5A0, kScreen,
                             {c.second, static_cast<u32>(c.top), static_cast<u32>(c.row), c.old_kind});
        EXPECT_EQ(r.removed, 16u);
        // The first case's whole difference, which the twins' compare of
        // the list's fields cannot give: the top, the cursor row and the
        // highlight of the row they name (2 + 3); nothing else.
        if (&c == &cases[0]) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                       .u32(kScreen + 0x2713C, 2)
                                       .u32(0x690E7C, 3)
                                       .u32(kList + kShownRows + kRowBytes * 5 + 0x34, 1)));
        }
        if (c.native_refuses) {
            EXPECT_THROW(rk::board_restore(n.board(), n.sv, c.second != 0, c.top, c.row, static_cast<i32>(c.old_kind)),
                         rk::Fault);
            // Nothing written outside the list; the finish still runs.
            ListState got = bulk_state();
            EXPECT_EQ(got.top, static_cast<u32>(c.top));
            EXPECT_EQ(got.cursor_row, static_cast<u32>(c.row));
            for (u32 k = 0; k < 15; ++k) EXPECT_EQ(got.rows[5 * k + 4], 0u) << "row " << k;
            continue;
        }
        rk::board_restore(n.board(), n.sv, c.second != 0, c.top, c.row, static_cast<i32>(c.old_kind));
        EXPECT_EQ(bulk_state(), native_state(n));
        // A row reached outside the shown rows but inside the list (below
        // them: in the added rows; row 15: past them): both write it there.
        if (c.top + c.row < 0 || c.top + c.row > 14) {
            const u32 at = kShownRows + kRowBytes * static_cast<u32>(c.top + c.row) + 0x34;
            EXPECT_EQ(f.u32(kList + at), 1u);
            EXPECT_EQ(n.list().u32(at), 1u);
        }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
