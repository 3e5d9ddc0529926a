// The small routines of the race core: a table of the selectors and tests,
// the setters, and the ghost bookkeeping with its slot checks.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "race_core/driving_routines.h"
#include "race_core/ghost_recording.h"
#include "tests/support/thrown.h"
#include "support/guest_ranges.h"

namespace velora::test_race_core {
namespace {

using namespace driving;
using test_support::thrown;
using test_support::GuestDiff;
using test_support::GuestWrites;

TEST(DrivingRoutines, SelectorsAndTests) {
    std::array<std::uint8_t, 66 * 4> table{};
    const Bytes view(table.data(), table.size());
    for (std::uint32_t i = 0; i < 66; ++i) view.put32(4 * i, 100 + i);
    const float speed = 12.5f;
    const struct Row {
        const char* name;
        std::function<std::uint32_t()> fn;
        std::uint32_t want;
    } rows[] = {
        {"44FF10", [] { return platform_flag_bit2_44ff10(4); }, 1},
        {"44FF10 clear", [] { return platform_flag_bit2_44ff10(0xFB); }, 0},
        {"4505A0", [&] { return platform_index_value_4505a0(view, 3); }, 103},
        {"450630", [&] { return platform_pair_value_450630(view, 2, 3); }, 111},
        {"450750 4 clear", [] { return platform_slot_kind_450750(4, false); }, 1},
        {"450750 4 set", [] { return platform_slot_kind_450750(4, true); }, 0},
        {"450750 14 set", [] { return platform_slot_kind_450750(14, true); }, 1},
        {"48B350 59", [] { return platform_counter_lt_60_48b350(59); }, 1},
        {"48B350 60", [] { return platform_counter_lt_60_48b350(60); }, 0},
        {"48B350 negative", [] { return platform_counter_lt_60_48b350(-5); }, 1},
        {"44BDB0 set", [] { return course_nested_marker_44bdb0(true, 9); }, 9},
        {"44BDB0 clear", [] { return course_nested_marker_44bdb0(false, 9); }, 0},
        {"44BE00", [] { return course_stage_limit_44be00(77); }, 77},
        {"44BE10 set", [] { return course_active_slot_44be10(true, 3); }, 3},
        {"44BE10 clear", [] { return course_active_slot_44be10(false, 3); }, 15},
        {"44BE30 17", [] { return course_primary_ready_44be30(17); }, 0},
        {"44BE30 18", [] { return course_primary_ready_44be30(18); }, 1},
        {"44BE40 20", [] { return course_secondary_ready_44be40(20); }, 0},
        {"44BE40 21", [] { return course_secondary_ready_44be40(21); }, 1},
        {"44BE50 flag b=20", [] { return course_type_gate_44be50(true, 0, 20); }, 1},
        {"44BE50 flag b=19", [] { return course_type_gate_44be50(true, 99, 19); }, 0},
        {"44BE50 a=10", [] { return course_type_gate_44be50(false, 10, 0); }, 1},
        {"44BE50 a=9", [] { return course_type_gate_44be50(false, 9, 20); }, 0},
        {"44BE80 65", [&] { return course_index_lookup_44be80(view, 65); }, 165},
        {"44BE80 66", [&] { return course_index_lookup_44be80(view, 66); }, 100},
        {"44BE80 1000", [&] { return course_index_lookup_44be80(view, 1000); }, 100},
        {"44BED0", [] { return course_disp_matrix_choice_44bed0(true); }, 1},
        {"44BEF0 type 0", [] { return course_area_matrix_choice_44bef0(0); }, 0x7D3124},
        {"44BEF0 type 2", [] { return course_area_matrix_choice_44bef0(2); }, 0x7D3178},
        {"44BEF0 type 2^31", [] { return course_area_matrix_choice_44bef0(0x80000000u); }, 0x7D3178},
        {"44DC50 set", [] { return course_stage_unique_44dc50(true, 5, 6); }, 5},
        {"44DC50 clear", [] { return course_stage_unique_44dc50(false, 5, 6); }, 6},
        {"45C440", [] { return get_now_thrill_calc_mode_45c440(7); }, 7},
        {"45D0E0", [&] { return static_cast<std::uint32_t>(tcm_nos_speed_45d0e0(speed) * 2); }, 25},
        {"44FDF0", [] { return race_counter_44fdf0(42); }, 42},
        {"44FE40", [] { return get_timeup_counter_44fe40(43); }, 43},
        {"44FE70", [] { return get_race_flag0_44fe70(3); }, 1},
    };
    for (const Row& r : rows) EXPECT_EQ(r.fn(), r.want) << r.name;
    EXPECT_EQ(thrown<std::out_of_range>([&] { course_index_lookup_44be80(view, -1); }),
              "negative course lookup index");
}

TEST(DrivingRoutines, SessionModes) {
    const struct {
        std::uint8_t b0, b1;
        std::uint32_t mode;
        std::uint32_t six;
    } cases[] = {{1, 1, 4, 0}, {1, 3, 6, 1}, {1, 0, 6, 0}, {2, 1, 6, 0}, {1, 1, 5, 0}};
    for (const auto& c : cases) {
        std::array<std::uint8_t, 8> in{c.b0, c.b1};
        const Bytes b(in.data(), in.size());
        b.put32(4, c.mode);
        EXPECT_EQ(session_mode6_4962d0(b), c.six);
    }
}

TEST(DrivingRoutines, Setters) {
    std::uint32_t w = 0xFF;
    set_race_flag2_44fef0(w, false);
    EXPECT_EQ(w, 0xFBu);
    set_race_flag2_44fef0(w, true);
    set_race_flag0_44fe50(w, false);
    EXPECT_EQ(w, 0xFEu);
    set_timeup_counter_44fe30(w, 5);
    EXPECT_EQ(w, 5u);

    PcGameControlGlobals g;
    set_game_flag_43f9d0(g, 3);
    set_game_state_byte_43f9e0(g, 4);
    set_game_state_dword_43fa10(g, 0x12345678);
    EXPECT_EQ(game_flag_43f9c0(g), 3);
    EXPECT_EQ(game_state_byte_43f9f0(g), 4);
    EXPECT_EQ(game_state_dword_43fa00(g), 0x12345678u);
    EXPECT_EQ(sizeof(PcGameControlGlobals), 8u);

    std::array<std::uint8_t, 72> block{};
    game_broadcast_43cc20(Bytes(block.data(), block.size()), 9);
    for (std::size_t i = 0; i < 18; ++i)
        EXPECT_EQ(Bytes(block.data(), block.size()).u32(4 * i), i == 15 || i == 17 ? 0u : 9u) << i;
    EXPECT_THROW(game_broadcast_43cc20(Bytes(block.data(), 64), 1), std::out_of_range);

    PcCourseServiceState s;
    std::memset(s.cleared, 7, sizeof s.cleared);
    s.mode = 2;
    course_clear_service_state_44bf10(s);
    course_mark_ready_44c080(s);
    EXPECT_EQ(s.cleared[11], 0);
    EXPECT_EQ(s.ready, 1u);
    EXPECT_EQ(course_get_mode_byte_44c090(s), 2);
    course_set_mode_byte_44c0a0(s, 5);
    EXPECT_EQ(s.mode, 5);

    std::vector<std::uint8_t> from(120, 0xAA), to(120, 0), short_view(119, 0);
    course_copy_snapshot_44c0b0(Bytes(to.data(), to.size()), Bytes(from.data(), from.size()));
    EXPECT_EQ(to, from);
    EXPECT_THROW(course_copy_snapshot_44c0b0(Bytes(short_view.data(), short_view.size()), Bytes(from.data(), 120)),
                 std::out_of_range);
    EXPECT_THROW(course_copy_snapshot_44c0b0(Bytes(to.data(), 120), Bytes(from.data(), 119)), std::out_of_range);
    EXPECT_EQ(short_view, std::vector<std::uint8_t>(119, 0));
}

struct Ghost {
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(105);
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(4052 * 16);
    std::vector<std::uint8_t> words = std::vector<std::uint8_t>(4 * 16);
    std::vector<std::uint8_t> entries = std::vector<std::uint8_t>(16 * 16);
    std::array<std::uint8_t, 32> inputs{};
    std::array<std::uint8_t, 32> state{};
    Bytes in() { return Bytes(inputs.data(), inputs.size()); }
    Bytes st() { return Bytes(state.data(), state.size()); }
    Bytes slot(std::size_t s) { return Bytes(records.data() + 4052 * s, 4052); }
    Ghost() {
        for (std::uint32_t i = 0; i < 16; ++i) {
            Bytes(words.data(), words.size()).put32(4 * i, 0x100 + i);
            for (std::uint32_t k = 0; k < 4; ++k) Bytes(entries.data(), entries.size()).put32(16 * i + 4 * k, 0x200 + 16 * i + k);
        }
        car[104] = 0x5C;
        in().put32(4, 16);
    }
    // The records' and the state's bytes before a run (the records from
    // offset 0, the state from kState), to state the run's whole difference.
    static constexpr std::uint32_t kState = 0x100000;
    GuestDiff watch_records() const { return GuestDiff(std::span<const std::uint8_t>(records), 0); }
    GuestDiff watch_state() const { return GuestDiff(std::span<const std::uint8_t>(state), kState); }
    // The state's reset after a common write: its first word 1 (unless it
    // held 1 already), the two words after it 0, three words -99999.992, the
    // u16 at +24 0.
    static void reset(GuestWrites& w, bool first_was_one) {
        if (!first_was_one) w.u32(kState, 1);
        w.u32(kState + 4, 0).u32(kState + 8, 0);
        for (std::uint32_t at : {12u, 16u, 20u}) w.u32(kState + at, 0xC7C34FFF);
        w.u16(kState + 24, 0);
    }
    void run() {
        record_player_frame(Bytes(car.data(), car.size()), Bytes(records.data(), records.size()),
                                     Bytes(words.data(), words.size()), Bytes(entries.data(), entries.size()), in(),
                                     st());
    }
};

TEST(DrivingRoutines, GhostRecordWritesItsSlotAndResetsTheState) {
    Ghost g;
    g.in().puti(0, 4);
    g.in().put32(16, 4);  // bit 2
    g.in().put32(20, 0xABC);
    g.state.fill(0xA5);  // so that the reset's zeros show
    g.st().put32(0, 1);
    g.st().put32(4, 0x77);
    {
        // Bit 2: slot 4's +8, then the common write into slot 4 with the
        // tag (the state's first word is 1), and the state's reset; step 2
        // ends the routine, so nothing of step 5.
        const GuestDiff d = g.watch_records(), ds = g.watch_state();
        g.run();
        const std::uint32_t slot = 4052 * 4;
        GuestWrites w;
        w.u32(slot + 8, 0xABC).bytes(slot, {'Q', 'H', 'O', 'T'}).u32(slot + 12, 0x77).u32(slot + 4, 0x104);
        w.u32(slot + 20, 0x240).u32(slot + 24, 0x241);
        w.u32(slot + 28, 0x104);  // slot k takes the array's word
        w.u32(slot + 32, 0x104);
        EXPECT_TRUE(d.wrote(w));
        GuestWrites st;
        Ghost::reset(st, true);
        EXPECT_TRUE(ds.wrote(st));
    }

    // Bit 0 of +12: slot s's own words, then the common write one slot lower.
    Ghost h;
    h.in().puti(0, 3);
    h.inputs[12] = 1;
    h.in().put32(28, 0xDEF);
    h.in().put32(24, 0);
    h.inputs[26] = 61;
    h.state.fill(0xA5);  // the first word not 1: no tag
    {
        // Slot 3's byte +47 (s is not k: no +16), the common write into
        // slot 2 without the tag, the reset, then step 5: +26 above 60
        // marks byte +27.
        const GuestDiff d = h.watch_records(), ds = h.watch_state();
        h.run();
        const std::uint32_t slot = 4052 * 2;
        EXPECT_TRUE(d.wrote(GuestWrites()
                                .u8(4052 * 3 + 47, 0x5C)
                                .u32(slot + 20, 0x220)
                                .u32(slot + 24, 0x221)
                                .u32(slot + 28, 0x222)
                                .u32(slot + 32, 0x102)));
        GuestWrites st;
        Ghost::reset(st, false);
        st.u8(Ghost::kState + 27, 1);
        EXPECT_TRUE(ds.wrote(st));
    }

    // Slot 0 with bit 0: the common write reaches slot -1.
    Ghost n;
    n.inputs[12] = 1;
    EXPECT_EQ(thrown<std::out_of_range>([&] { n.run(); }), "platform ghost record slot");
    EXPECT_EQ(n.slot(0).data[47], 0x5C);  // writes before the failure stay

    // Not in game mode 16: nothing.
    Ghost q;
    q.in().put32(4, 18);
    q.inputs[12] = 1;
    {
        const GuestDiff d = q.watch_records(), ds = q.watch_state();
        q.run();
        EXPECT_TRUE(d.wrote(GuestWrites()));
        EXPECT_TRUE(ds.wrote(GuestWrites()));
    }
}

// The record's other branches: byte 24 makes slot 14 the last (k), a set
// word +8 records nothing, bit 0 of +12 on slot k takes the time word, and
// the countdown's frames mark +26 and +28.
TEST(DrivingRoutines, GhostRecordOfTheLongCourseAndTheCountdown) {
    Ghost a;
    a.in().puti(0, 14);
    a.inputs[24] = 1;
    a.in().put32(16, 4);
    a.run();
    EXPECT_EQ(a.slot(14).u32(28), 0x10Eu);  // slot 14 is k: the array's word
    Ghost b;
    b.in().puti(0, 14);
    b.in().put32(16, 4);
    b.run();
    EXPECT_EQ(b.slot(14).u32(28), 0x2E2u);  // slot 14 is not k: the entry's word

    Ghost c;
    c.in().put32(8, 1);
    c.in().put32(16, 4);
    {
        const GuestDiff d = c.watch_records(), ds = c.watch_state();
        c.run();
        EXPECT_TRUE(d.wrote(GuestWrites()));
        EXPECT_TRUE(ds.wrote(GuestWrites()));
    }

    Ghost d;
    d.in().puti(0, 4);
    d.inputs[12] = 1;
    d.in().put32(28, 0xDEF);
    d.inputs[26] = 60;
    d.run();
    EXPECT_EQ(d.slot(4).u32(16), 0xDEFu);  // s is k
    EXPECT_EQ(d.state[26], 1);
    EXPECT_EQ(d.state[28], 1);
    EXPECT_EQ(d.state[27], 0);
}

// The route runs in modes 16 and 18, for kind 7 or a session (byte 8 = 1,
// bit 0 of byte 9, word 12 = 4); each part of the session test alone.
TEST(DrivingRoutines, GhostRouteModesKindsAndTheSession) {
    struct Case {
        const char* what;
        std::uint32_t mode, kind;
        std::uint8_t b8, b9;
        std::uint32_t w12;
        bool runs;
    };
    const Case cases[] = {
        {"mode 18", 18, 7, 0, 0, 0, true},
        {"a session", 16, 3, 1, 1, 4, true},
        {"a session, other bits of byte 9", 16, 3, 1, 3, 4, true},
        {"byte 8 not 1", 16, 3, 2, 1, 4, false},
        {"bit 0 of byte 9 clear", 16, 3, 1, 2, 4, false},
        {"word 12 not 4", 16, 3, 1, 1, 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::array<std::uint8_t, 24> car{}, in{}, st{};
        const Bytes i(in.data(), in.size()), s(st.data(), st.size());
        i.put32(0, k.mode);
        i.put32(4, k.kind);
        in[8] = k.b8;
        in[9] = k.b9;
        i.put32(12, k.w12);
        in[16] = 61;
        ghost_route_frame(Bytes(car.data(), car.size()), i, s);
        EXPECT_EQ(s.u32(0), k.runs ? 288u : 0u);
    }
    // In the countdown a nonzero low nibble of byte 18 leaves +20 and +16;
    // a word +20 of 60 or more gives +16 = 0.
    std::array<std::uint8_t, 24> car{}, in{}, st{};
    const Bytes i(in.data(), in.size()), s(st.data(), st.size());
    i.put32(0, 16);
    i.put32(4, 7);
    in[16] = 10;
    in[18] = 0x01;
    ghost_route_frame(Bytes(car.data(), car.size()), i, s);
    EXPECT_EQ(st[14], 1);
    EXPECT_EQ(st[20], 0);
    st = {};
    in[18] = 0x10;
    i.put32(20, 60);
    s.put32(16, 7);
    ghost_route_frame(Bytes(car.data(), car.size()), i, s);
    EXPECT_EQ(st[20], 1);
    EXPECT_EQ(s.u32(16), 0u);
}

TEST(DrivingRoutines, GhostRoute) {
    std::array<std::uint8_t, 24> car{};
    car[17] = 0x11;
    car[18] = 0x22;
    std::array<std::uint8_t, 24> in{}, st{};
    const Bytes i(in.data(), in.size()), s(st.data(), st.size());
    i.put32(0, 16);
    i.put32(4, 7);
    i.put32(20, 59);
    ghost_route_frame(Bytes(car.data(), car.size()), i, s);
    EXPECT_EQ(st[14], 1);
    EXPECT_EQ(st[20], 1);
    EXPECT_EQ(s.u32(16), 1u);
    st = {};
    in[16] = 60;  // still the countdown's last frame
    ghost_route_frame(Bytes(car.data(), car.size()), i, s);
    EXPECT_EQ(st[14], 1);
    EXPECT_EQ(s.u32(0), 0u);
    st = {};
    in[16] = 61;
    ghost_route_frame(Bytes(car.data(), car.size()), i, s);
    EXPECT_EQ(s.u32(0), 288u);
    EXPECT_EQ(s.u32(4), 288u);
    EXPECT_EQ(st[12], 0x11);
    EXPECT_EQ(st[13], 0x22);
    // Mode 17: nothing.
    st = {};
    i.put32(0, 17);
    ghost_route_frame(Bytes(car.data(), car.size()), i, s);
    EXPECT_EQ(st, (std::array<std::uint8_t, 24>{}));
}

}  // namespace
}  // namespace velora::test_race_core
