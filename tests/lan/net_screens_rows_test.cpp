// The network module's rows beside the network screens' translations: the
// event pause and resume through the frontend's pause words, the suspend and
// the two pause setters, the screens whose operations are not all there yet,
// and the ready marks of a room over a peer's mark values.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "install/category_files.h"
#include "lan_rig.h"
#include "support/guest_ranges.h"
#include "support/licence_grade_cases.h"
#include "runtime/service_hole.h"
#include "translated/network/network_set.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;

u32 external(u32 address, std::initializer_list<u32> args, u32 eax = 0) {
    PcRaceCall c;
    c.address = address;
    c.eax = eax;
    c.count = static_cast<u32>(args.size());
    u32 i = 0;
    for (u32 a : args) c.args[i++] = a;
    return lan::network_external(context(), lan::state(context()), c);
}

// The course table's held button: the current player's held switches under
// the mask, answered by the race end's own row.
TEST(LanScreensRows, HeldButtonsAnswerUnderTheMask) {
    NativeRuntimeContext& c = context();
    started();
    auto& held = c.race.car_world.input.switches.current;
    const auto kept = held;
    held = 0x31;
    EXPECT_EQ(external(0x4536C0, {0x10}), 0x10u);
    EXPECT_EQ(external(0x4536C0, {0x0E}), 0u);
    EXPECT_EQ(external(0x4536C0, {0xFF}), 0x31u);
    held = kept;
}

TEST(LanScreensRows, PauseAndResumeSetAndClearTheFrontendsPauseWords) {
    NativeRuntimeContext& c = context();
    started();
    std::uint8_t flag = 0;
    std::uint8_t* const kept = c.frontend.event.pause_flag;
    c.frontend.event.pause_flag = &flag;
    c.events.slots[5].pausable = 1;
    EXPECT_EQ(external(0x440930, {}), 1u);
    EXPECT_EQ(external(0x440930, {}), 2u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(c.frontend.service.sprite_pause, 1u);
    EXPECT_EQ(c.frontend.service.second_pause, 1u);
    EXPECT_NE(c.events.slots[5].flags & 0x08, 0);
    EXPECT_EQ(c.events.slots[6].flags & 0x08, 0);  // pause class 0 keeps running
    EXPECT_EQ(external(0x4409C0, {}), 1u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(external(0x4409C0, {}), 410u);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(c.frontend.service.sprite_pause, 0u);
    EXPECT_EQ(c.frontend.service.second_pause, 0u);
    EXPECT_EQ(c.events.slots[5].flags & 0x08, 0);
    // The setters on their own: the flag in AL with the rest of EAX kept.
    EXPECT_EQ(external(0x43F9D0, {0x101}, 0xABCDEF00), 0xABCDEF01u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(external(0x449040, {7}), 7u);
    EXPECT_EQ(c.frontend.service.second_pause, 7u);
    c.frontend.event.pause_flag = kept;
}

// The event close, the mode request and the game byte as the game answers
// them, to a native caller (EAX alone) and to a translated one (an answer
// record): the close gives the slot's flag byte after it in AL and the slot
// in ECX, which the set's second list marks; the request gives the mode;
// the game byte keeps the caller's upper EAX.
TEST(LanScreensRows, EventCloseModeRequestAndGameByteAnswerAsTheGame) {
    NativeRuntimeContext& c = context();
    started();
    struct Row {
        const char* what;
        u32 address;
        std::vector<u32> args;
        u32 eax;
        std::uint8_t flags, game_byte;  // slot 7's flag byte and the game byte before the call
        u32 result, mask;
        bool gives_ecx;
        std::uint8_t flags_after;
        u32 requested, pending;
    };
    const Row rows[] = {
        {"close: a pending open is cancelled", 0x4401D0, {7}, 0xABCDEF00, 0x01, 0, 0x00, 0xFF, true, 0x00, 0, 0},
        {"close: running becomes destruction pending", 0x4401D0, {7}, 0xABCDEF00, 0x02, 0, 0x04, 0xFF, true, 0x04, 0, 0},
        {"close: running and paused", 0x4401D0, {7}, 0, 0x0A, 0, 0x0C, 0xFF, true, 0x0C, 0, 0},
        {"close: neither bit, the byte unchanged", 0x4401D0, {7}, 0, 0x10, 0, 0x10, 0xFF, true, 0x10, 0, 0},
        {"close: a slot past the table", 0x4401D0, {410}, 0, 0x02, 0, 0x00, 0xFF, true, 0x02, 0, 0},
        {"mode request 34", 0x43F8C0, {34}, 0x11111111, 0x02, 0, 34, 0xFFFFFFFF, false, 0x02, 34, 1},
        {"mode request 27", 0x43F8C0, {27}, 0, 0x02, 0, 27, 0xFFFFFFFF, false, 0x02, 27, 1},
        {"game byte set, upper EAX kept", 0x43F860, {}, 0xABCDEF00, 0x02, 1, 0xABCDEF01, 0xFFFFFFFF, false, 0x02, 0, 0},
        {"game byte clear, upper EAX kept", 0x43F860, {}, 0x123456FF, 0x02, 0, 0x12345600, 0xFFFFFFFF, false, 0x02, 0, 0},
    };
    const TranslatedPops* close_line = translated_pops_line(network_pops_table(), 0x4401D0);
    ASSERT_NE(close_line, nullptr);
    EXPECT_EQ(close_line->bytes, 0u);
    EXPECT_EQ(close_line->shape, pops_line::kGivesEcx);
    for (const Row& r : rows) {
        for (const bool translated_caller : {false, true}) {
            c.events.slots[7].flags = r.flags;
            c.start.start_flag = r.game_byte;
            c.mode.requested = 0;
            c.mode.request_pending = 0;
            PcRaceCall call;
            call.address = r.address;
            call.eax = r.eax;
            call.ecx = 0x5A5A5A5A;
            call.count = static_cast<u32>(r.args.size());
            for (std::size_t i = 0; i < r.args.size(); ++i) call.args[i] = r.args[i];
            PcCallAnswer answer;
            if (translated_caller) call.answer = &answer;
            const u32 eax = lan::network_external(c, lan::state(c), call);
            const std::string what = std::string(r.what) + (translated_caller ? ", translated caller" : ", native caller");
            EXPECT_EQ(eax & r.mask, r.result) << what;
            EXPECT_EQ(c.events.slots[7].flags, r.flags_after) << what;
            EXPECT_EQ(c.mode.requested, r.requested) << what;
            EXPECT_EQ(c.mode.request_pending, r.pending) << what;
            EXPECT_EQ(answer.gave, translated_caller && r.gives_ecx ? PcCallAnswer::kEcx : 0) << what;
            if (translated_caller && r.gives_ecx) {
                EXPECT_EQ(answer.ecx, r.args[0]) << what;
            }
        }
    }
    c.events.slots[7].flags = 0;
    c.start.start_flag = 1;
}

TEST(LanScreensRows, SuspendMarksARunOfSlots) {
    NativeRuntimeContext& c = context();
    started();
    EXPECT_EQ(external(0x440A10, {5, 0}), 5u);
    EXPECT_EQ(external(0x440A10, {5, 3}), 8u);
    for (u32 i = 4; i < 9; ++i) EXPECT_EQ((c.events.slots[i].flags & 0x10) != 0, i >= 5 && i < 8) << i;
}

TEST(LanScreensRows, AScreenWithoutItsOperationsOpensNothingAndSpendsNoFault) {
    NativeRuntimeContext& c = context();
    started();
    const u32 faults = native_network_stats().faults;
    const std::uint64_t holes = velora::driving::service_hole_count("native_network_screen_create", "screen operations");
    // A kind whose class table names an init that nothing answers, asked
    // twice: the image's word is changed under the read-only mapping for
    // the two calls and put back.
    const PcRaceMemory::Region* image = lan::state(c).memory.find(0x5C1C48 + 4, 4);
    ASSERT_NE(image, nullptr);
    std::uint8_t* word = image->host + (0x5C1C48 + 4 - image->base);
    std::array<std::uint8_t, 4> init{};
    std::memcpy(init.data(), word, 4);
    const u32 nothing = 0x4936B4;
    std::memcpy(word, &nothing, 4);
    {
        // Nothing opened: no screen object left on the module's heap, no
        // slot or word of the module written.
        const auto diff = velora::test_support::GuestDiff::writable(lan::state(c).memory);
        EXPECT_EQ(native_network_screen_create(c, 0x442410), 0u);
        EXPECT_EQ(native_network_screen_create(c, 0x442410), 0u);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
    std::memcpy(word, init.data(), 4);
    EXPECT_EQ(native_network_stats().faults, faults);
    EXPECT_EQ(velora::driving::service_hole_count("native_network_screen_create", "screen operations"), holes + 2);
    // Kinds whose operations the rows answer still open.
    EXPECT_NE(native_network_screen_create(c, 0x441690), 0u) << native_network_stats().last_fault;
}

TEST(LanScreensRows, ReadyMarksOverAPeersMarkValues) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    (void)c;
    const u32 session = s.heap->alloc(64), p0 = s.heap->alloc(2160), p1 = s.heap->alloc(2160);
    m.put32(0x7D68AC, session);
    m.put32(session + 20, 2);
    m.put32(session + 24, p0);
    m.put32(session + 28, p1);
    for (const u32 p : {p0, p1}) m.put32(p + 8, 3), m.put8(p + 0x85C, 1), m.put8(p + 0x864, 0), m.put32(p + 0x868, 0);
    m.put32(p0 + 0x860, std::bit_cast<u32>(std::numeric_limits<float>::quiet_NaN()));
    m.put32(p1 + 0x860, std::bit_cast<u32>(3.0e38f));
    std::vector<FrontendWindowIcon>& icons = native_frontend_lists(c).icons;
    icons.clear();
    u32 out = 0;
    // The marks are queued on the host: no guest byte changes.
    const auto diff = velora::test_support::GuestDiff::writable(m);
    ASSERT_EQ(native_network_invoke(c, 0x4465E0, 0, std::array<u32, 3>{4, 5, 2}.data(), 3, out), 1u)
        << native_network_stats().last_fault;
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    EXPECT_EQ(out, session);
    // The heading at frame 0, then a mark only for a time whose product
    // with the image's scale is an integer: NaN, or a product past the
    // integers, gives the indefinite, which names no picture.
    struct Drawn {
        u32 sprite;
        std::int32_t frame;
    };
    std::vector<Drawn> drawn = {{0x4400C3, 0}};
    const float rate = m.f32(0x59DCCC);
    for (const float t : {std::numeric_limits<float>::quiet_NaN(), 3.0e38f}) {
        const float product = t * rate;
        if (std::isfinite(product) && product < 2147483648.0f && product > -1.0f)
            drawn.push_back({m.u32(0x59DCB4), static_cast<std::int32_t>(product)});
    }
    ASSERT_EQ(icons.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(icons[i].tag, drawn[i].sprite >> 16) << i;
        EXPECT_EQ(icons[i].scene, drawn[i].sprite & 0xFFFF) << i;
        EXPECT_EQ(icons[i].x, 4.0f) << i;
        EXPECT_EQ(icons[i].y, 5.0f) << i;
        EXPECT_EQ(icons[i].layer, 2u) << i;
        EXPECT_EQ(icons[i].frame, drawn[i].frame) << i;
    }
    icons.clear();
    m.put32(0x7D68AC, 0);
}

}  // namespace

namespace {

// The translated factory run as the runner runs a routine it sends to the
// set: over the module's memory, with the call service behind it.
u32 translated_run(NativeRuntimeContext& c, lan::State& s, u32 address, std::vector<u32> args = {}) {
    lan::map_state(c, s);
    const TranslatedModule module = lan::network_module(c, s);
    const PcCallService service = [&c, &s](const PcRaceCall& call) { return lan::network_external(c, s, call); };
    TranslatedRegisters registers;
    ++s.depth;
    u32 made = 0;
    try {
        made = translated_call_list(s.memory, service, module, address, registers, std::span<const u32>(args));
    } catch (const std::exception& e) {
        ADD_FAILURE() << std::hex << address << ": " << e.what();
    }
    --s.depth;
    return made;
}

TEST(LanScreensRows, TheRoomsListAndMessageBoxAreBuiltAlikeByBothBodies) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    struct Kind {
        u32 factory, size;
    };
    for (const Kind k : {Kind{0x441690, 8704}, Kind{0x4416F0, 12744}, Kind{0x441750, 7952}, Kind{0x441C90, 4900}}) {
        SCOPED_TRACE(k.factory);
        u32 native = 0;
        ASSERT_TRUE(lan::network_native_row(c, s, k.factory, 0, nullptr, 0, native));
        ASSERT_NE(native, 0u);
        const u32 translated = translated_run(c, s, k.factory);
        ASSERT_NE(translated, 0u);
        // Words that hold an address inside the object itself are compared
        // as offsets; every other byte as it stands.
        u32 differ = 0;
        for (u32 i = 0; i + 4 <= k.size; i += 4) {
            const u32 a = m.u32(native + i), b = m.u32(translated + i);
            const bool inside = a - native < k.size && b - translated < k.size && a - native == b - translated;
            if (a != b && !inside) {
                ADD_FAILURE() << "word +" << i << ": " << std::hex << a << " against " << b;
                if (++differ > 8) break;
            }
        }
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanScreensRows, GroupGradesAlikeThroughBothBodies) {
    using namespace velora::test_support;
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    LicenseProgressTables& t = c.frontend.event.progress;
    t.flags[3] = 1;
    // The race counts go to the frontend's tables (the native rows') and
    // to the game's race category (the set's race counter): one category
    // of records, keyed 100 + the race category.
    PcRaceMemory& m = s.memory;
    const u32 index = s.heap->alloc(16), base = s.heap->alloc(0x40 + 68 * 25), selectors = s.heap->alloc(8 * 40);
    for (u32 k = 0; k < 40; ++k) m.put32(selectors + 8 * k, 100 + k);
    std::string name;
    for (u32 a = 0x5C1D6C; m.u8(a) != 0; ++a) name.push_back(static_cast<char>(m.u8(a)));
    m.put32(index, velora::driving::runtime_category_hash_4f1260(name.c_str()));
    m.put32(index + 8, 0x40);
    m.put32(base, 1);
    m.put32(0x836350, index), m.put32(0x836354, base), m.put32(0x836370, selectors), m.put32(0x836358, 3);
    for (const GroupCase& g : group_cases()) {
        SCOPED_TRACE(g.name);
        std::vector<std::uint8_t> bytes(kLicenceBytes, 0);
        u32 records = 0;
        for (u32 k = 0; k < 5; ++k) {
            t.race_counts[k] = static_cast<std::uint8_t>(g.stages[k]);
            for (u32 j = 0; j < g.stages[k]; ++j) m.put32(base + 0x40 + 68 * records++, 100 + k);
            for (u32 j = 0; j < 5; ++j) bytes[kCategoryGradeBytes + 5 * k + j] = g.grade_of[k];
        }
        m.put32(index + 4, records);
        for (u32 i = 0; i < bytes.size(); ++i) s.memory.put8(0x7C23E0 + i, bytes[i]);
        for (const u32 licence : {0u, 0x7C23E0u}) {
            u32 native = 0;
            const u32 args[2] = {0, licence};
            ASSERT_TRUE(lan::network_native_row(c, s, 0x4E82A0, 0, args, 2, native));
            EXPECT_EQ(native, g.grade);
            EXPECT_EQ(translated_run(c, s, 0x4E82A0, {0, licence}), native);
        }
    }
    for (const u32 group : {7u, 0xFFFFFFFFu}) EXPECT_EQ(translated_run(c, s, 0x4E82A0, {group, 0}), 7u);
    m.put32(0x836350, 0), m.put32(0x836354, 0), m.put32(0x836370, 0), m.put32(0x836358, 0);
}

}  // namespace

namespace {

TEST(LanScreensRows, TheSetupScreensKeyboardIsBuiltOnNetworkMemory) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    const u32 keyboard = s.heap->alloc(1804);
    u32 out = 0;
    ASSERT_TRUE(lan::network_native_row(c, s, 0x468E40, keyboard, nullptr, 0, out));
    EXPECT_EQ(out, keyboard);
    EXPECT_EQ(s.memory.u32(keyboard), 0x5B0CA0u);
}

}  // namespace

#include "support/lan_ready_marks_rig.h"

namespace {

using Player = velora::test_support::LanReadyMarksRig::Player;

TEST(LanScreensRows, ReadyMarksOneTableThroughBothBodies) {
    velora::test_support::LanReadyMarksRig rig;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        bool open;
        std::int32_t count;
        std::vector<Player> players;
        std::size_t icons;
    };
    const Case cases[] = {
        {"no session", false, 2, {Player{}, Player{}}, 0},
        {"no players", true, 0, {Player{}}, 0},
        {"a negative count", true, -3, {Player{}}, 0},
        {"two shown players", true, 2, {Player{true, 3, 1, 1, 2.5f, 2}, Player{true, 3, 1, 0, 1.75f, 5}}, 3},
        {"an empty slot, one not ready, one hidden", true, 4,
         {Player{false}, Player{true, 2, 1, 0, 1.0f, 1}, Player{true, 3, 0, 0, 1.0f, 1}, Player{true, 3, 1, 0, 0.5f, 3}},
         2},
        {"a NaN mark", true, 1, {Player{true, 3, 1, 0, nan, 1}}, 1},
        {"a mark past the integers", true, 1, {Player{true, 3, 1, 1, 3.0e38f, 1}}, 1},
        {"a negative mark", true, 1, {Player{true, 3, 1, 0, -2.0f, 1}}, 1},
        {"a racing player and a ready one", true, 2, {Player{true, 4, 1, 0, 1.0f, 1}, Player{true, 3, 1, 0, 0.5f, 3}},
         2},
        // The count as the record holds it reads on past the slots a room
        // holds, as the game's loop does, and stops at the count.
        {"a count of ten reads the ninth and tenth slots", true, 10,
         {Player{false}, Player{false}, Player{false}, Player{false}, Player{false}, Player{false}, Player{false},
          Player{false}, Player{true, 3, 1, 0, 1.5f, 4}, Player{true, 3, 1, 1, 2.0f, 6}},
         3},
        {"a count of eleven stops before the twelfth slot", true, 11,
         {Player{false}, Player{false}, Player{false}, Player{false}, Player{false}, Player{false}, Player{false},
          Player{false}, Player{false}, Player{false}, Player{true, 3, 1, 0, 1.0f, 2}, Player{true, 3, 1, 0, 1.0f, 3}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.place(c.open, c.count, c.players);
        const auto native = rig.native(static_cast<u32>(-40), 12, 3);
        const auto translated = rig.translated(static_cast<u32>(-40), 12, 3);
        ASSERT_TRUE(native.ran) << native.error;
        ASSERT_TRUE(translated.ran) << translated.error;
        EXPECT_EQ(native.eax, c.open ? rig.session() : 0u);
        EXPECT_EQ(translated.eax, native.eax);
        ASSERT_EQ(native.icons.size(), c.icons);
        ASSERT_EQ(translated.icons.size(), native.icons.size());
        for (std::size_t i = 0; i < native.icons.size(); ++i) {
            const auto& a = native.icons[i];
            const auto& b = translated.icons[i];
            EXPECT_EQ(a.scene, b.scene) << i;
            EXPECT_EQ(a.tag, b.tag) << i;
            EXPECT_EQ(a.x, b.x) << i;
            EXPECT_EQ(a.y, b.y) << i;
            EXPECT_EQ(a.layer, b.layer) << i;
            EXPECT_EQ(a.frame, b.frame) << i;
            EXPECT_EQ(a.x, -40.0f);
        }
    }
}

// The eleventh slot, past the ten players a session holds, naming unmapped
// memory: both bodies read its state word as the game does, and refuse
// alike.
TEST(LanScreensRows, ReadyMarksPastTheSessionsSlotsReadWhereTheSlotPoints) {
    velora::test_support::LanReadyMarksRig rig;
    const std::vector<Player> players(10, Player{false});
    rig.place(true, 11, players);
    rig.memory().put32(rig.session() + 24 + 4 * 10, 0xFF000000u);
    const auto native = rig.native(0, 0, 2);
    const auto translated = rig.translated(0, 0, 2);
    EXPECT_FALSE(native.ran);
    EXPECT_FALSE(translated.ran);
    EXPECT_NE(native.error.find("0xff000008"), std::string::npos) << native.error;
    EXPECT_NE(translated.error.find("0xff000008"), std::string::npos) << translated.error;
    EXPECT_TRUE(native.icons.empty());
    EXPECT_TRUE(translated.icons.empty());
}

}  // namespace
