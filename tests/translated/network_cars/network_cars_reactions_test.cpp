// The network-car set's collision reactions, the driven car's and the rival
// car's, through the translation and the native traffic twin from the same
// bytes: the holds, the push, the grades and crash entries, the hit record,
// the reaction codes and priorities, the shake and the impact sounds.
#include <cmath>
#include <string>

#include "network_cars_contacts_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

// Short names for the two cars of the contacts fixture: A is the car whose reaction runs, B the
// car it touches, passed as the routine's one argument.
constexpr std::uint32_t A = kNcCarA, B = kNcCarB;

// Both reactions run here against canned answers to their calls out. The answers read session,
// thrill and lane_end through the captured fixture when the call comes, so a test changes an
// answer by assigning the field, without registering it again. SetUp is also called by the table
// loops between cases, so it has to restore every default a case relies on.
class NetcarReactionsTest : public NetworkCarsContactsTest {
protected:
    // A lane end of 100 keeps the division after a graded contact ordinary; a test that wants the
    // zero divisor sets it to 0 itself.
    std::uint32_t session = 0, thrill = 0, lane_end = 100;
    // The base fixture comes first because the blocks, fields and answers below are laid on top of
    // it. The tables call this again after zeroing the cars, so car defaults belong here and not
    // in a constructor.
    void SetUp() override {
        NetworkCarsContactsTest::SetUp();
        f.block(0x5A9000, 0x400);
        f.block(0x802000, 0x2000);
        putf(0x5A923C, 0.5f);   // hit record speed
        putf(0x5B43EC, 1.5f);   // strong push factor
        // The crash codes the rival car picks from. With A + 804 at 5 the cases below expect 3, 5,
        // 7 and 9 for light, medium, hard and grazing; with it at 1 the grazing case expects the
        // last entry, 14.
        const std::uint32_t codes[8] = {3, 4, 5, 6, 7, 8, 9, 14};
        for (std::uint32_t i = 0; i < 8; ++i) f.put32(0x6AC8C0 + 4 * i, codes[i]);
        std::vector<std::uint8_t> trace(13, 2);
        trace[6] = 0;
        f.image(0x4F76D0, trace);
        answer(0x55A930, [this](const PcRaceCall&) { return session; });
        answer(0x45C440, [this](const PcRaceCall&) { return thrill; });
        // The upper half is filled on purpose: only the low 16 bits are the lane end. A reader
        // that took the whole word would see 0xFFFF0064 instead of 100, and would never meet the
        // zero divisor.
        answer(0x43D470, [this](const PcRaceCall&) { return 0xFFFF0000u | lane_end; });
        for (const std::uint32_t x86 : {0x4A6EA0u, 0x424940u, 0x44FE40u, 0x4A2270u}) answer(x86, 0);
        // The hit is not just answered but carried out, by the twin's own routine, so the
        // translation's run leaves the bytes of a real hit behind it.
        answer(0x476260, [this](const PcRaceCall& c) {
            twin.hit_476260(c.args[0], c.args[1]);
            return 0u;
        });
        // Slots 9 and 10 are what the hit records and partner fields hold, so a case names B as
        // partner by writing 10, and A's traffic level lies at index 9.
        f.put32(A, 9), f.put32(B, 10);
        for (const std::uint32_t w : {A, B}) {
            // A nonzero byte here gives the car its boxes; without it on either car the rival
            // reaction does not ask about interlocking faces.
            f.memory.put8(w + 821, 1);
            // 410 stands for no partner in both partner fields. Leaving them at zero after the
            // wipe would name slot 0 as a partner instead.
            f.put32(w + 3488, 410);
            f.put32(w + 2792, 410);
        }
    }
    // Places A at the origin and B at pb. A's speed field is set apart from its velocity so that a
    // case can make them disagree: velocity 0.5 against -0.5 closes at 1.0 while speed_a says
    // whether A itself counts as slow. B's speed field is left as it was.
    void pair(std::array<float, 3> va, std::array<float, 3> pb, std::array<float, 3> vb, float speed_a) {
        put_vec(A + 20, 0, 0, 0), put_vec(A + 32, va[0], va[1], va[2]);
        put_vec(B + 20, pb[0], pb[1], pb[2]), put_vec(B + 32, vb[0], vb[1], vb[2]);
        putf(A + 452, speed_a);
    }
    // Reads the crash entries out of the recorded calls, in call order: the car, the code, the
    // direction and a last word. Calls pile up in f.calls, so it must be cleared before the run
    // being judged.
    std::vector<std::vector<std::uint32_t>> crashes() const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const PcRaceCall& c : f.calls_to(0x4A6EA0)) out.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
        return out;
    }
    // Keeps just the first argument of each sound call, the sound's number, in the order played.
    std::vector<std::uint32_t> sounds() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(0x424940)) out.push_back(c.args[0]);
        return out;
    }
};

// Each row changes one thing from a default contact that grades 1: A and B closing at 2.0 with A's
// speed at 2.0, against a hard speed of 1.0. The row then states what must come out, so that
// agreement between translation and twin is not the only check.
TEST_F(NetcarReactionsTest, DrivenCarHoldsGradesAndRecordsAsTheTwin) {
    const struct Case {
        const char* name;
        std::uint32_t mode, session, thrill;
        std::function<void()> set;
        std::vector<std::vector<std::uint32_t>> crashes;  // translation's crash entries
        bool apply_hit;                                   // 0x476260 asked
    } cases[] = {
        {"the repeated contact holds", 4, 0, 0,
         [this] { f.put32(A + 3488, 10), f.memory.put8(A + 3492, 5); }, {}, false},
        {"hit state 18 skips the hold: grade 1", 4, 0, 0,
         [this] { f.put32(A + 3488, 10), f.memory.put8(A + 3492, 5), f.put32(B + 2904, 18); },
         {{A, 7, 1, 0}}, false},
        {"an interlocking face holds", 4, 0, 0, [this] { f.put32(record(A, 0, 0, 0) + 8, 2); },
         {}, false},
        {"B's side contact beyond the interlock position holds", 4, 0, 0,
         [this] {
             // Face 0 with its position at 0.75 is beyond the interlock position and holds.
             // Further down, face 2 at the same position holds too, while face 3 there goes on to
             // grade 1.
             f.put32(record(B, 0, 0, 3) + 8, 0), putf(record(B, 0, 0, 3) + 12, 0.75f);
         },
         {}, false},
        {"open, B's body class 1 with A's face 1 holds", 2, 0, 20,
         [this] { f.put32(B + 800, 1), f.put32(record(A, 0, 0, 2) + 8, 1); }, {}, false},
        {"open, B's body class 1 with B's face 3 holds", 2, 0, 20,
         [this] { f.put32(B + 800, 1), f.put32(record(B, 0, 0, 1) + 8, 3); }, {}, false},
        {"B's bits 0 and 1: the contact sound", 4, 0, 0,
         [this] { f.put32(B + 4, 3), f.put32(B + 2904, 18); }, {}, false},
        {"A crashing returns", 4, 0, 0, [this] { putf(A + 760, 1.0f), f.put32(B + 2904, 18); },
         {}, false},
        {"A's face 3 returns", 4, 0, 0,
         [this] { f.put32(record(A, 0, 0, 1) + 8, 3), f.put32(B + 2904, 18); }, {}, false},
        {"the impact gate without a session", 4, 0, 0, [this] { putf(A + 3508, 0.75f); }, {}, false},
        {"a network hold without a session returns", 4, 0, 0, [this] { f.memory.put16(A + 4144, 3); },
         {}, false},
        {"cosine below 0, a slow car: grade 2", 4, 0, 0,
         [this] { pair({0, 0, 1}, {0, 0, -3}, {0, 0, 2}, 0.5f); }, {}, false},
        {"speeds equal to the hard speed: grade 1", 4, 0, 0,
         [this] { pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.5f}, 1.0f); }, {{A, 7, 1, 0}}, false},
        // The closing speed at the hard speed is not above it: with A slow
        // the grade is 2 whatever the closing speed's equality.
        {"a closing speed equal to the hard speed, a slow car: grade 2", 4, 0, 0,
         [this] { pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.5f}, 0.5f); }, {}, false},
        {"grade 2 in mode 4 records the hit alone", 4, 0, 0,
         [this] { pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.25f}, 0.5f); }, {}, false},
        {"body class 3: grade 2 though fast", 4, 0, 0,
         [this] {
             // The cars close at 0.75, below the hard speed, but A's own speed of 2.0 is above it,
             // so speed alone would not give grade 2.
             pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.25f}, 2.0f);
             // Body class 3 on B is what brings the grade down to 2 here.
             f.put32(B + 800, 3);
         },
         {}, false},
        {"grade 3: the side value's sign", 4, 0, 0,
         [this] {
             // The same slow contact that grades 2 a few rows up: closing speed 0.75, A's speed
             // 0.5.
             pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.25f}, 0.5f);
             // B in hit state 18 lifts the grade to 3, and the negative side value then gives the
             // crash direction 1.
             f.put32(B + 2904, 18), putf(B + 620, -1.0f);
         },
         {{A, 7, 1, 0}}, false},
        {"B's bit 19 raises U to the next step", 4, 0, 0,
         [this] {
             // The closing speed is 0.1 + 0.1 = 0.2, low enough for bit 19 of B's state word to
             // raise it.
             pair({0, 0, 0.1f}, {0, 0, 3}, {0, 0, -0.1f}, 0.5f);
             f.put32(B + 4, 0x80000);
         },
         {}, false},
        {"B's bit 19 leaves a NaN U: grade 2, no hit record", 4, 0, 0,
         [this] {
             // The NaN in B's velocity carries into the closing speed. Ordered comparisons with
             // NaN are false, so a twin that writes the same test the other way round would take a
             // different branch.
             pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, NAN}, 0.5f);
             f.put32(B + 4, 0x80000);
         },
         {}, false},
        {"a NaN speed of A is not at the hard speed: grade 2", 4, 0, 0,
         [this] { pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.25f}, NAN); }, {}, false},
        {"grade 3: a NaN side value sets the flag", 4, 0, 0,
         [this] {
             pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.25f}, 0.5f);
             // NaN must end up with direction 1, like the negative value above. A plain "below
             // zero" test would be false for NaN and give 0, so the order of this comparison
             // matters.
             f.put32(B + 2904, 18), putf(B + 620, NAN);
         },
         {{A, 7, 1, 0}}, false},
        {"a session: the push with the push flag", 4, 1, 0, [this] { f.put32(0x7F95F8, 1); }, {},
         true},
        {"thrill mode 20: the push without it, class 3", 2, 0, 20, [this] { f.put32(B + 804, 3); },
         {}, true},
        // The class word is read unsigned: one with its top bit set is above 2.
        {"thrill mode 20: a top-bit class takes the push", 2, 0, 20, [this] { f.put32(B + 804, 0x80000001u); },
         {}, true},
        {"thrill mode 20: class 2 takes no push, grade 1", 2, 0, 20, [this] { f.put32(B + 804, 2); },
         {{A, 7, 1, 0}}, true},
        {"B's gate level A above 0: the hit alone", 4, 0, 0, [this] { putf(B + 712, 0.00005f); },
         {}, true},
        {"grade 1 outside LAN races applies the hit", 1, 0, 0, [] {}, {{A, 7, 1, 0}}, true},
        {"grade 1 in mode 3 records the hit alone", 3, 0, 0, [] {}, {{A, 7, 1, 0}}, false},
        {"game mode 2 without thrill mode 20: no push, grade 1", 2, 0, 0, [this] { f.put32(B + 804, 3); },
         {{A, 7, 1, 0}}, true},
        {"a session service without its session word: no push, grade 1", 4, 1, 0,
         [this] { f.put32(0x7F95F4, 0); }, {{A, 7, 1, 0}}, false},
        {"a session without the push flag: the plain push", 4, 1, 0, [] {}, {}, true},
        {"a network hold in a session goes on to the push", 4, 1, 0, [this] { f.memory.put16(A + 4144, 3); },
         {}, true},
        {"the same partner with its timer run out is no repeat: grade 1", 4, 0, 0,
         [this] { f.put32(A + 3488, 10), f.memory.put8(A + 3492, 0); }, {{A, 7, 1, 0}}, false},
        {"B crashing: the hold skipped though A's face interlocks, the hit alone", 4, 0, 0,
         [this] { putf(B + 760, 1.0f), f.put32(record(A, 0, 0, 0) + 8, 2); }, {}, true},
        {"B's face 2 beyond the interlock position holds", 4, 0, 0,
         [this] { f.put32(record(B, 0, 0, 3) + 8, 2), putf(record(B, 0, 0, 3) + 12, 0.75f); }, {}, false},
        {"B's face 3 beyond the interlock position does not hold: grade 1", 4, 0, 0,
         [this] { f.put32(record(B, 0, 0, 0) + 8, 3), putf(record(B, 0, 0, 0) + 12, 0.75f); },
         {{A, 7, 1, 0}}, false},
        {"the impact gate in thrill mode 20 goes on to the push", 2, 0, 20,
         [this] { putf(A + 3508, 0.75f), f.put32(B + 804, 3); }, {}, true},
        {"the impact gate in a session goes on to the push", 4, 1, 0, [this] { putf(A + 3508, 0.75f); }, {},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> zero(2 * kNcCarBytes, 0);
        // Wipes two car lengths from A on, since a row sets fields that SetUp does not restore,
        // such as the impact gate at A + 3508.
        f.write(A, zero);
        SetUp();
        f.put32(0x780258, c.mode);
        // The session word is on by default; the session answer alone is not enough for a push, as
        // the row that clears this word shows.
        f.put32(0x7F95F4, 1);
        session = c.session;
        thrill = c.thrill;
        pair({0, 0, 1}, {0, 0, 3}, {0, 0, -1}, 2.0f);
        // Runs after the defaults so that the row's own pair and fields win over them.
        c.set();
        // Where the hit is applied, the translation reaches it through the call to 0x476260, so
        // the call lists are compared only in the rows without it; the last check of the loop
        // covers that call instead.
        compare_calls = !c.apply_hit;
        f.calls.clear();
        const auto r = both(0x4F6FE0, 0, {B}, A, [&] { twin.react_4f6fe0(A, B); });
        // The routine leaves its argument B on the stack for the caller to remove.
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(crashes(), c.crashes);
        EXPECT_EQ(!f.calls_to(0x476260).empty(), c.apply_hit);
    }
}

// Checks fixed values rather than agreement with the twin, running the translation alone. The
// steps build on each other: fields that an earlier run left in the cars are still there unless
// reset.
TEST_F(NetcarReactionsTest, DrivenCarPushAndRecordFields) {
    f.put32(0x780258, 4);
    f.put32(0x7F95F4, 1), f.put32(0x7F95F8, 1);
    session = 1;
    pair({0, 0, 1}, {0, 0, 3}, {0, 0, -1}, 2.0f);
    f.run(0x4F6FE0, 0, {B}, A);
    EXPECT_EQ(f.u32(B + 3164) & 1u, 1u);
    EXPECT_EQ(f.memory.u16(B + 2916), 90u);
    // 3.0 matches the strong push factor 1.5 times A's speed of 2.0.
    EXPECT_EQ(fl(B + 452), 3.0f);
    ASSERT_EQ(f.calls_to(0x476260).size(), 1u);
    // A push does not make B the held partner: the field still says none.
    EXPECT_EQ(f.u32(A + 3488), 410u);
    // Grade 2 in a LAN race: kind 18 (B light, not hard) recorded without
    // the hit; the row-3 sound; the trace ending asks A's lane end.
    f.calls.clear();
    session = 0;
    f.put32(0x7F95F4, 0);
    // Closing at 0.75 with A at 0.5 stays under the hard speed on both counts, which gives grade
    // 2.
    pair({0, 0, 0.5f}, {0, 0, 3}, {0, 0, -0.25f}, 0.5f);
    // Taken after the setup writes and right before the run, so that only what the routine itself
    // changes is counted.
    const auto graded = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F6FE0, 0, {B}, A);
    EXPECT_TRUE(f.calls_to(0x476260).empty());
    // B's slot and the kind in A's hit record and the sound's cool-down:
    // the call's whole guest difference, no push, no crash, nothing of B.
    const auto recorded = test_support::GuestWrites().u32(A + 3496, f.u32(B)).u32(A + 3500, 18).u8(A + 3362, 60);
    EXPECT_TRUE(graded.wrote(recorded));
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{130}));
    EXPECT_EQ(f.calls_to(0x43D470).size(), 1u);
    EXPECT_EQ(f.u32(A + 4) & 0x80000u, 0u);
    // A zero lane end divides by zero and changes nothing.
    lane_end = 0;
    // Clears the cool-down and the hit record left by the run before. Otherwise the sound would
    // not be due, and rewriting equal bytes would not show as a difference.
    f.memory.put8(A + 3362, 0);
    f.put32(A + 3496, 0), f.put32(A + 3500, 0);
    const auto divided = test_support::GuestDiff::writable(f.memory);
    f.run(0x4F6FE0, 0, {B}, A);
    EXPECT_TRUE(divided.wrote(recorded));
    // The trace ending asks the lane end of A's own lane: a lane above 3 is
    // refused there, after the reaction's state changes.
    lane_end = 100;
    answer(0x43D470, [this](const PcRaceCall& c) -> std::uint32_t {
        if (c.args[0] > 3) throw std::out_of_range("course type outside 0..3");
        return 0xFFFF0000u | lane_end;
    });
    f.put32(A + 92, 5);
    // Zeroed so that the 18 found after the throw can only come from this run, which shows that
    // the record is written before the lane end is asked.
    f.put32(A + 3500, 0);
    EXPECT_THROW(f.run(0x4F6FE0, 0, {B}, A), std::exception);
    EXPECT_EQ(f.u32(A + 3500), 18u);
}

// The grade follows from O, the closing speed, against a lower step t0 and an upper step t1, then
// from states, lanes and traffic level. The default pair closes at 2.0, above t1, and so grades
// hard; the rows move away from that.
TEST_F(NetcarReactionsTest, RivalCarGradesPicksCodesAndPrioritiesAsTheTwin) {
    // Steps 0.5 and 1.5 (entries 4 and 12 x 0.125).
    const struct Case {
        const char* name;
        std::function<void()> set;
        std::vector<std::vector<std::uint32_t>> crashes;
        // Expected shake at A + 642: 64 with a hard crash, 32 with the lighter ones, 0 where no
        // crash is entered.
        std::uint8_t shake;
        // Bit 19 of A's state word, stated apart from the crash because it can be set without one:
        // the equal-priority and code 14 rows expect just that.
        bool bit19;
    } cases[] = {
        {"code 6 running: B recorded, held by an interlock",
         [this] { f.put32(A + 752, 0x1A), f.put32(record(A, 0, 0, 0) + 8, 0); }, {}, 0, false},
        {"state bit 1: the touch sound", [this] { f.put32(A + 4, 3); }, {}, 0, false},
        {"no state bit 0: the touch sound", [this] { f.put32(A + 4, 0); }, {}, 0, false},
        {"above the upper step: hard", [] {}, {{A, 7, 1, 0}}, 64, true},
        {"O equal to t1, B with bit 0: medium",
         [this] {
             // O is 0.75 + 0.75 = 1.5, exactly t1. Hard needs more than t1, so this falls into the
             // band between the steps, where B's bit 0 makes it medium.
             pair({0, 0, 0.75f}, {0, 0, 3}, {0, 0, -0.75f}, 1);
             f.put32(B + 4, 1);
         },
         {{A, 5, 1, 0}}, 32, true},
        {"between the steps, a low traffic level: hard",
         [this] { pair({0, 0, 0.75f}, {0, 0, 3}, {0, 0, -0.25f}, 1); }, {{A, 7, 1, 0}}, 64, true},
        {"O equal to t0 in state 18: grazing",
         [this] {
             // O is 0.25 + 0.25 = 0.5, exactly t0, which still counts as slow; state 18 then turns
             // it into a grazing hit.
             pair({0, 0, 0.25f}, {0, 0, 3}, {0, 0, -0.25f}, 1);
             f.put32(A + 2908, 18);
         },
         {{A, 9, 0, 0}}, 32, true},
        {"slow, L 0, B without bits 0 and 19: the touch sound",
         [this] { pair({0, 0, 0.1f}, {0, 0, 3}, {0, 0, 0}, 1); }, {}, 0, false},
        {"slow with a running contact: light",
         [this] {
             pair({0, 0, 0.1f}, {0, 0, 3}, {0, 0, 0}, 1);
             // Both fields are needed for a running contact: the timer and B's slot 10 as partner.
             // The row with the timer alone gets only the touch sound.
             f.memory.put16(A + 2892, 5), f.put32(A + 2792, 10);
         },
         {{A, 3, 1, 0}}, 32, true},
        {"slow, B in reaction 3 with bits 0 and 19: light",
         [this] {
             pair({0, 0, 0.1f}, {0, 0, 3}, {0, 0, 0}, 1);
             // The reaction code sits above the two low bits of this word, hence the shift; the
             // 0x1A of the first row is code 6 with bit 1 set.
             f.put32(B + 4, 0x80001), f.put32(B + 752, 3 << 2);
         },
         {{A, 3, 1, 0}}, 32, true},
        {"slow, B in reaction 5: medium",
         [this] {
             pair({0, 0, 0.1f}, {0, 0, 3}, {0, 0, 0}, 1);
             f.put32(B + 4, 0x80001), f.put32(B + 752, 5 << 2);
         },
         {{A, 5, 1, 0}}, 32, true},
        {"a step entry 0 of 0 on lane 1: hard",
         [this] {
             // Neither car moves in this row, so the hard result comes from the zeroed step entry
             // and lane 1, not from any closing speed.
             f.put32(0x6AC898, 0);
             f.put32(B + 92, 1);
             pair({0, 0, 0}, {0, 0, 3}, {0, 0, 0}, 1);
         },
         {{A, 7, 1, 0}}, 64, true},
        {"lane 0 near its end: as lane 1, below t0",
         [this] {
             // Position 70 counts as near a lane end of 100, while 50 in the next row does not.
             // Near the end the closing speed of 8 is not used, and the contact is merely grazing.
             f.put32(B + 92, 0), f.memory.put16(B + 100, 70), f.put32(A + 2908, 18);
             pair({0, 0, 4}, {0, 0, 3}, {0, 0, -4}, 1);
         },
         {{A, 9, 0, 0}}, 32, true},
        {"lane 0 away from its end: the closing speed",
         [this] {
             f.put32(B + 92, 0), f.memory.put16(B + 100, 50), f.put32(A + 2908, 18);
             pair({0, 0, 4}, {0, 0, 3}, {0, 0, -4}, 1);
         },
         {{A, 7, 1, 0}}, 64, true},
        {"crashing with an equal priority: no crash",
         [this] {
             // A is already crashing with code 7, the code this contact would pick. An equal
             // priority does not replace it, while running code 2 in the next row gives way.
             putf(A + 712, 1.0f), f.put32(A + 752, 7 << 2);
         },
         {}, 0, true},
        {"crashing with a lower priority: the crash",
         [this] {
             putf(A + 712, 1.0f), f.put32(A + 752, 2 << 2);
         },
         {{A, 7, 1, 0}}, 64, true},
        {"a contact timer without a partner: the touch sound",
         [this] {
             pair({0, 0, 0.1f}, {0, 0, 3}, {0, 0, 0}, 1);
             f.memory.put16(A + 2892, 5);
         },
         {}, 0, false},
        // A's face 0 in record 0 turns its spin sign: the crash's direction 0.
        {"A without boxes: its interlocking face is not asked",
         [this] { f.memory.put8(A + 821, 0), f.put32(record(A, 0, 0, 0) + 8, 0); }, {{A, 7, 0, 0}}, 64, true},
        {"B without boxes: A's interlocking face is not asked",
         [this] { f.memory.put8(B + 821, 0), f.put32(record(A, 0, 0, 0) + 8, 0); }, {{A, 7, 0, 0}}, 64, true},
        {"B's interlocking face holds", [this] { f.put32(record(B, 0, 0, 0) + 8, 0); }, {}, 0, false},
        // Variants 1 and 3 take the steps 0.25 and 0.75 (entries 2 and 6):
        // O 0.5 is above the lower one there, at it elsewhere.
        {"variant 1: O between the other steps, a low traffic level: hard",
         [this] {
             // With t0 at 0.25 and t1 at 0.75, an O of 0.5 lies between the steps; under the usual
             // steps it would sit at t0 and count as slow.
             f.put32(0x78024C, 1);
             pair({0, 0, 0.25f}, {0, 0, 3}, {0, 0, -0.25f}, 1);
         },
         {{A, 7, 1, 0}}, 64, true},
        {"variant 3: as variant 1",
         [this] {
             f.put32(0x78024C, 3);
             pair({0, 0, 0.25f}, {0, 0, 3}, {0, 0, -0.25f}, 1);
         },
         {{A, 7, 1, 0}}, 64, true},
        {"variant 2: O at the usual lower step, no contact: the touch sound",
         [this] {
             f.put32(0x78024C, 2);
             pair({0, 0, 0.25f}, {0, 0, 3}, {0, 0, -0.25f}, 1);
         },
         {}, 0, false},
        {"between the steps, a traffic level at the limit: medium",
         [this] {
             pair({0, 0, 0.75f}, {0, 0, 3}, {0, 0, -0.25f}, 1);
             // The traffic level of A's slot 9, in records 96 bytes apart. At 3.0 it is no longer
             // low, so the same O of 1.0 that graded hard above is now medium.
             putf(0x802B10 + 96 * 9, 3.0f);
         },
         {{A, 5, 1, 0}}, 32, true},
        {"slow, B in reaction 6 with bits 0 and 19: light",
         [this] {
             pair({0, 0, 0.1f}, {0, 0, 3}, {0, 0, 0}, 1);
             f.put32(B + 4, 0x80001), f.put32(B + 752, 6 << 2);
         },
         {{A, 3, 1, 0}}, 32, true},
        {"code 14: bit 19 alone",
         [this] {
             pair({0, 0, 0.25f}, {0, 0, 3}, {0, 0, -0.25f}, 1);
             // Compared with the grazing row, only A + 804 differs, 1 instead of 5. That selects
             // code 14, which enters no crash and no shake.
             f.put32(A + 2908, 18), f.put32(A + 804, 1);
         },
         {}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> zero(2 * kNcCarBytes, 0);
        f.write(A, zero);
        SetUp();
        f.put32(0x780258, 1);
        // Selects the codes 3, 5, 7 and 9; the code 14 row overrides it.
        f.put32(A + 804, 5);
        // Without bit 0 in A's state word the reaction ends at the touch sound, so every graded
        // row depends on this.
        f.put32(A + 4, 1);
        // Lane 2 keeps the default clear of the special handling of lanes 0 and 1, so that the
        // closing speed decides.
        f.put32(B + 92, 2);
        pair({0, 0, 1}, {0, 0, 3}, {0, 0, -1}, 1);
        c.set();
        f.calls.clear();
        both(0x4F76E0, 0, {B}, A, [&] { twin.react_4f76e0(A, B); });
        // The twin ran last on the same bytes; the calls are the
        // translation's.
        EXPECT_EQ(crashes(), c.crashes);
        EXPECT_EQ(f.memory.u8(A + 642), c.shake);
        // Matched by the start of the row's name, so renaming that row would silently drop the
        // check that B's slot was recorded.
        if (std::string(c.name).rfind("code 6", 0) == 0) {
            EXPECT_EQ(f.u32(A + 3168), 10u);
        }
        EXPECT_EQ((f.u32(A + 4) & 0x80000u) != 0, c.bit19);
    }
}

}  // namespace
}  // namespace velora::test
