// The race end's call hook: its one table of answered addresses, the order
// of the fallbacks behind it, its own rows' edge cases, the event destroy
// past the slot table, the LAN start-up unpack over hostile CommRace counts,
// and word rows that allocate nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bridge/bytes.h"
#include "race_end/race_end_hook.h"
#include "install/retail_asset_store.h"
#include "race_end_fixture.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_text.h"
#include "support/pack_writers_frontend.h"
#include "install/category_files.h"
#include "race/race_area_manager.h"
#include "race/race_ghosts.h"
#include "support/category_file_writer.h"
#include "support/guest_ranges.h"
#include "support/synthetic_install.h"
#include "runtime/event_control.h"
#include "runtime/race_services.h"
#include "tests/frontend/widget_fixture.h"

// The counter replaces the global allocation functions; the compiler sees
// their malloc and free pair as mismatched with new and delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<std::size_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n != 0 ? n : 1)) return p;
    throw std::bad_alloc();
}
// The no-throw form too, so that what it gives is freed by the delete
// above and not by another allocator's.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(n);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace velora::platform;
namespace driving = velora::driving;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingFallbacks;
using u32 = std::uint32_t;

// Every address the hook answers itself, by family.
constexpr u32 kAnswered[] = {
    // host callbacks, sound and music
    0x401000, 0x401030, 0x401050, 0x424940, 0x4249F0, 0x424AE0, 0x427630, 0x4276B0,
    0x427700, 0x4278C0, 0x427AA0, 0x427B10, 0x4489C0, 0x44C3D0, 0x4F2210,
    // constant and empty answers
    0x4021B0, 0x4035F0, 0x417F70, 0x41C420, 0x423BD0, 0x42DF70, 0x42DF90, 0x42E020,
    0x4505E0, 0x4505F0, 0x455B60, 0x455BF0, 0x45B840, 0x47F110, 0x48F970, 0x49A650,
    0x4BB7C0, 0x580F92,
    // scene, sprites, race area and the miles file
    0x4066D0, 0x406730, 0x406780, 0x407CF0, 0x407D60, 0x407DD0, 0x407E40, 0x407F40,
    0x408030, 0x4080A0, 0x408390, 0x4083C0, 0x4103F0, 0x4162B0, 0x41FB10, 0x428320,
    0x428460, 0x4285A0, 0x428600, 0x428730, 0x428770, 0x4287B0, 0x428800, 0x428840,
    0x428880, 0x4288C0, 0x4294C0, 0x43DE50, 0x44A1A0, 0x44C0D0, 0x44C500, 0x44C510,
    0x44C8D0, 0x44C940, 0x44DC50, 0x44FCC0, 0x44FCE0, 0x44FD00, 0x44FF10, 0x450230,
    0x450240, 0x450250, 0x4502E0, 0x450320, 0x450380, 0x450560, 0x4505A0, 0x4505D0,
    0x4506A0, 0x451180, 0x451350, 0x451800, 0x46BA20, 0x46BB20, 0x46BBC0, 0x46BBE0,
    0x46FC30, 0x4999D0, 0x4B9C80, 0x4F0600, 0x4F11B0, 0x4F1210, 0x4F12A0, 0x4F1A90,
    0x4F21B0, 0x4F6E40, 0x580C38,
    // released routines
    0x408880, 0x4299C0, 0x429A10, 0x42DFB0, 0x42DFD0, 0x42EBF0, 0x448990, 0x4489F0,
    0x451A00, 0x47ED40,
    // game-state words, modes and events
    0x40EC60, 0x40ECB0, 0x4239C0, 0x423CB0, 0x43F860, 0x43F8C0, 0x43F8E0, 0x43F8F0,
    0x43F900, 0x43F910, 0x43F920, 0x43F940, 0x43F950, 0x43F960, 0x43F980, 0x43F990,
    0x43FA00, 0x43FA90, 0x440110, 0x4401D0, 0x440200, 0x440240, 0x440330, 0x4406A0,
    0x440A10, 0x440A30, 0x440A60, 0x440B20, 0x440BB0, 0x443EA0, 0x446CF0, 0x446D90,
    0x447000, 0x447090, 0x4470F0, 0x448960, 0x448980, 0x448AD0, 0x448B90, 0x448CD0,
    0x448FD0, 0x4493C0, 0x449FA0, 0x44B7B0, 0x44BF10, 0x44C0A0, 0x44C0B0, 0x44DA00, 0x44DBB0,
    0x4518C0, 0x4532E0, 0x453320, 0x4536C0, 0x4536F0, 0x453720, 0x453750, 0x453780,
    0x45B820, 0x45B830, 0x46C3F0, 0x46C400, 0x46C500, 0x476710, 0x47EF20, 0x4872E0,
    0x48B130, 0x48B140, 0x48B150, 0x48B160, 0x48B170, 0x48B180, 0x48B190, 0x48B1A0,
    0x48B1B0, 0x48B1C0, 0x48B1D0, 0x48B1E0, 0x48B1F0, 0x48B200, 0x48B310, 0x48B320,
    0x48B350, 0x495490, 0x4954F0, 0x4957D0, 0x4957F0, 0x495820, 0x495830, 0x495890,
    0x495B80, 0x495C10, 0x496170, 0x496180, 0x499890, 0x4999F0, 0x49B460, 0x49BA50,
    0x49F7C0, 0x49FA60, 0x4B8E20, 0x4B8E30, 0x4E85E0, 0x4E8620, 0x4EDCE0, 0x4EF710,
    0x55A930,
    // records, rankings and ghosts
    0x4165F0, 0x447750, 0x4478F0, 0x447A60, 0x447C10, 0x452CD0, 0x452D20, 0x452ED0,
    0x465F70, 0x465FA0, 0x466190, 0x467880, 0x467960, 0x47EE70, 0x47EF10, 0x47EF30,
    0x480D00, 0x481180, 0x48B430, 0x4959E0, 0x495A20, 0x495A60, 0x495B10, 0x495B20,
    0x49EED0, 0x49F7D0, 0x4B0960, 0x4B1DD0, 0x4F3810, 0x4F3870, 0x4F3910,
    // draw, text and sprite banks
    0x428980, 0x4289B0, 0x429530, 0x429920, 0x4299A0, 0x42C2F0, 0x42C360, 0x42C370,
    0x42CA60, 0x42CC00, 0x42CC60, 0x42CCA0, 0x42CCB0, 0x42CCC0, 0x42CCE0, 0x42CDD0,
    0x42CFE0, 0x42D200, 0x42D280, 0x42D5C0, 0x42DEB0, 0x446A50, 0x465EB0, 0x4BC990,
    0x4BEA50,
    // refused outright
    0x440CD0, 0x45AEF0, 0x48C5F0, 0x497900, 0x49A060, 0x49BA80,
    // the race end's own rewrites
    0x449AC0, 0x487240, 0x49A4F0, 0x4B6EE0, 0x4B6F80, 0x4B72F0, 0x4B7630, 0x4B88D0,
    0x4B89B0, 0x4B89E0, 0x4B8C00, 0x4BFB20,
    // LAN play
    0x455660, 0x4556E0, 0x4556F0, 0x455710, 0x455730, 0x455AB0, 0x455AD0, 0x455AE0,
    0x455B00, 0x455B10, 0x455B40, 0x455C10, 0x455C20, 0x456D40, 0x456D60, 0x456D70,
    0x456E10, 0x457840, 0x457940, 0x457A30, 0x457A40, 0x457A60, 0x4591C0, 0x4591F0,
    0x45A0B0, 0x45A2B0, 0x45A840, 0x45A920, 0x45AA50, 0x46C220, 0x46C420, 0x46C440,
    0x495A10, 0x496440, 0x496510, 0x4A7D70,
    // services of other modules
    0x45BD30, 0x45BF30, 0x487B70, 0x4956C0, 0x4AF550, 0x4AF560, 0x4AF570, 0x4AF580,
    0x4AF590, 0x4AF5A0, 0x4AFB40, 0x4AFB50, 0x4AFB60, 0x4AFB70, 0x4AFB80, 0x4AFB90,
    0x4AFBA0, 0x4AFD90, 0x4B0100, 0x4B5F60, 0x4B5FC0, 0x4B5FD0, 0x4B99D0, 0x4F2020,
    // guest C runtime
    0x5802DD, 0x580F40, 0x581000, 0x581780, 0x58DD1E, 0x58F5E4,
};

struct Hook : RaceEndFixture {
    // One call in a run of its own; the fault it latched, if any, is
    // cleared for the next.
    struct Outcome {
        bool ok = true;
        u32 eax = 0;
        u32 fault_address = 0;
        std::string fault;
    };
    Outcome call_one(u32 address, std::initializer_list<u32> args = {}, u32 ecx = 0) {
        Outcome o;
        testing::internal::CaptureStderr();
        o.ok = run([&](PcRaceContext& race) { o.eax = call(race, address, args, ecx); });
        testing::internal::GetCapturedStderr();
        if (!o.ok) {
            o.fault_address = end().fault_address;
            o.fault = end().fault_text;
            end().fault_latched = false;
        }
        return o;
    }
};

TEST_F(Hook, EveryListedAddressHasExactlyOneRowAndNoOtherDoes) {
    std::vector<u32> expected(std::begin(kAnswered), std::end(kAnswered));
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(std::adjacent_find(expected.begin(), expected.end()), expected.end()) << "an address listed twice";
    const auto rows = race_end_hook_addresses();
    EXPECT_EQ(std::vector<u32>(rows.begin(), rows.end()), expected);

    // A row answers whatever it does with the call: the chain behind the
    // rows is never walked (a row may ask the race manager itself, or the
    // bulk set for a manager method or the car step).
    RecordingFallbacks fb;
    for (u32 address : kAnswered) {
        const Outcome o = call_one(address);
        for (const RecordingFallbacks::Seen& seen : fb.seen) EXPECT_NE(seen.by, "crt") << std::hex << address;
        EXPECT_EQ(o.fault.find("race end: PC service not ported"), std::string::npos) << o.fault;
        fb.seen.clear();
    }
}

TEST_F(Hook, AnUnansweredAddressWalksTheFallbacksThenFaultsAtItself) {
    RecordingFallbacks fb;
    using Seen = RecordingFallbacks::Seen;
    // Neighbours of rows are not rows, nor are addresses below the first row
    // or past the last (whose search ends at the table's end).
    for (u32 address : {0x4401D1u, 0x5802DCu, 0x457A50u, 0x400FFFu, 0x58F5E5u, 0xFFFFFFFFu}) {
        fb.seen.clear();
        const Outcome o = call_one(address);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.fault_address, address);
        EXPECT_EQ(o.fault, "PC " + [&] {
            char t[16];
            std::snprintf(t, sizeof t, "%X", address);
            return std::string(t);
        }() + ": race end: PC service not ported");
        EXPECT_EQ(fb.seen, (std::vector<Seen>{{"manager", address}, {"crt", address}}));
    }
    fb.bulk = {{0x4A0010, 6}};
    fb.seen.clear();
    EXPECT_EQ(call_one(0x4A0010).eax, 6u);
    EXPECT_EQ(fb.seen, (std::vector<Seen>{{"manager", 0x4A0010}, {"crt", 0x4A0010}, {"bulk", 0x4A0010}}));
}

// The course service's rows work on the race's state in the context: the
// clear takes the 12 bytes and nothing else, the mode store the low byte.
TEST_F(Hook, CourseServiceRowsWorkOnTheRacesState) {
    struct Case {
        const char* what;
        u32 address;
        std::vector<u32> args;
        bool cleared;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {"the clear", 0x44BF10, {}, true, 0x6E},
        {"the mode byte", 0x44C0A0, {0x1A5}, false, 0xA5},
        {"the mode byte of a word past a byte", 0x44C0A0, {0x300}, false, 0x00},
    };
    PcCourseServiceState& state = context.race.course_service;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint8_t i = 0; i < 12; ++i) state.cleared[i] = static_cast<std::uint8_t>(0xC1 + 3 * i);
        state.ready = 0xA5B4C3D2;
        state.mode = 0x6E;
        Outcome o;
        testing::internal::CaptureStderr();
        o.ok = run([&](PcRaceContext& race) {
            PcRaceCall call;
            call.address = c.address;
            call.count = static_cast<std::uint32_t>(c.args.size());
            for (std::size_t i = 0; i < c.args.size(); ++i) call.args[i] = c.args[i];
            o.eax = race.service(call);
        });
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(o.ok) << err;
        EXPECT_EQ(o.eax, 0u);
        for (std::uint8_t i = 0; i < 12; ++i)
            EXPECT_EQ(state.cleared[i], c.cleared ? 0 : static_cast<std::uint8_t>(0xC1 + 3 * i)) << int(i);
        EXPECT_EQ(state.ready, 0xA5B4C3D2u);
        EXPECT_EQ(state.mode, c.mode);
    }
}

TEST_F(Hook, OwnRowsEdgeCases) {
    struct Case {
        const char* what;
        u32 address;
        std::vector<u32> args;
        u32 eax;
        const char* fault;  // null: answered
    };
    const float dropped = 0.9f + -0.2f;
    const Case cases[] = {
        {"volume of sound 5", 0x427AA0, {5}, std::bit_cast<u32>(dropped), nullptr},
        {"volume of sound 0x26 (0x26 - 0x21 = 5)", 0x427AA0, {0x26}, std::bit_cast<u32>(dropped), nullptr},
        {"volume of sound 0x40", 0x427AA0, {0x40}, std::bit_cast<u32>(0.9f), nullptr},
        {"volume of sound 0", 0x427AA0, {0}, std::bit_cast<u32>(0.9f), nullptr},
        {"object state block", 0x4035F0, {}, 0x5E000000, nullptr},
        {"constant", 0x45B840, {}, 10000, nullptr},
        {"constant one", 0x42DF90, {}, 1, nullptr},
        {"empty", 0x49A650, {7}, 0, nullptr},
        {"released with 1", 0x448990, {}, 1, nullptr},
        {"attract data", 0x440CD0, {}, 0, "PC 440CD0: attract data 7F1964 held (45AE40 loader not ported)"},
        {"display", 0x497900, {}, 0, "PC 497900: GAD_PUB display not ported"},
        {"demo race", 0x49BA80, {}, 0, "PC 49BA80: attract demo race (830380) not reachable"},
        {"rankings save without a folder", 0x4165F0, {}, 1, nullptr},
        {"motion group before the RobMotion tables", 0x4F2020, {0x2A}, 0,
         "PC 4F2060: motion group 2A: 4F2020 before the RobMotion tables"},
        {"not ranked", 0x47EF30, {3}, 0, nullptr},
        {"scene effects without their work", 0x4AFB40, {1}, 0, "PC 4AFB40: SCN_EFC (event 387) work not open"},
    };
    context.frontend.save_folder.clear();
    for (const Case& c : cases) {
        const Outcome o = call_one(c.address, {c.args.empty() ? 0u : c.args[0]});
        EXPECT_EQ(o.ok, c.fault == nullptr) << c.what;
        if (c.fault == nullptr) {
            EXPECT_EQ(o.eax, c.eax) << c.what;
        } else {
            EXPECT_EQ(o.fault, c.fault) << c.what;
        }
    }
    EXPECT_EQ(end().released.at(0x448990), 1u);
    // The race area is let go; asked again it is made anew.
    native_race_area(context).requested_banks.insert(7);
    EXPECT_TRUE(call_one(0x44FD00).ok);
    EXPECT_EQ(context.race_area, nullptr);
    EXPECT_EQ(end().released.at(0x44FD00), 1u);
    // With the work open the scene effects' own accessor is asked; without
    // a scene built its work holds no record, and the read through it faults.
    context.events.slots[387].work_end = 0x7E001000;
    EXPECT_EQ(call_one(0x4AF550, {1}).fault,
              "race end: unmapped PC address: race area: PC address 0x80 (+4) is not mapped");
    EXPECT_EQ(end().rankings_saves, 0u);

    // The race's own volume when the flags say so, clamped both ways.
    EXPECT_EQ(race_end_volume_427aa0(2, 0.1f, 5), 0.0f);
    EXPECT_EQ(race_end_volume_427aa0(2, 1.5f, 0), 1.0f);
    EXPECT_EQ(race_end_volume_427aa0(6, 0.5f, 0x2C), 0.5f + -0.3f);
    EXPECT_EQ(race_end_volume_427aa0(3, 0.5f, 0x2C), 0.9f + -0.3f);
    EXPECT_EQ(race_end_volume_427aa0(3, 0.5f, 0x30), 0.9f);
}

// The loaded-ghost rows over the ghost runtime's own words: no table at
// 0x7F9224 is no ghost in any slot, for the time as for the tag; a table's
// record is read where it lies, and one off the map faults.
TEST_F(Hook, GhostTagAndTimeRowsOverTheLoadedTable) {
    constexpr u32 kTable = 0x7F8E10;  // a table inside the runtime's block
    struct Case {
        const char* what;
        u32 table;
        u32 tag;
        u32 slot;
        u32 present;  // 0x465F70
        u32 time;     // 0x466190
        bool mapped;
    };
    const Case cases[] = {
        {"no table, slot 0", 0, 0x544F484E, 0, 0, 0xFFFFFFFF, true},
        {"no table, slot 2", 0, 0x544F484E, 2, 0, 0xFFFFFFFF, true},
        {"tagged record", kTable, 0x544F484E, 0, 1, 93456u, true},
        {"tag one short", kTable, 0x544F484D, 0, 0, 0xFFFFFFFF, true},
        {"tag one over", kTable, 0x544F484F, 0, 0, 0xFFFFFFFF, true},
        {"the next record lies off the map", kTable, 0x544F484E, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PcRaceMemory ghosts;
        native_race_ghosts(context).map(ghosts);
        ghosts.put32(0x7F9224, c.table);
        ghosts.put32(kTable, c.tag);
        ghosts.put32(kTable + 4, 93456);
        const Outcome present = call_one(0x465F70, {c.slot});
        const Outcome time = call_one(0x466190, {c.slot});
        EXPECT_EQ(present.ok, c.mapped);
        EXPECT_EQ(time.ok, c.mapped);
        if (c.mapped) {
            EXPECT_EQ(present.eax, c.present);
            EXPECT_EQ(time.eax, c.time);
        } else {
            EXPECT_NE(time.fault.find("unmapped"), std::string::npos) << time.fault;
        }
    }
}

TEST_F(Hook, GuestRuntimeAndAttractRowsOverGuestMemory) {
    struct Data {
        std::uint8_t bytes[64] = {};
    } data;
    const u32 base = 0x5EF00000;  // the text buffer the runner maps
    auto put = [&](u32 offset, const char* s) { std::memcpy(end().text_buffer.data() + offset, s, std::strlen(s) + 1); };
    put(0, "Race Result");
    put(16, "Result");
    put(32, "lap");
    put(48, "RACE result");
    EXPECT_EQ(call_one(0x581000, {base, base + 16}).eax, base + 5);
    EXPECT_EQ(call_one(0x581000, {base, base + 32}).eax, 0u);
    EXPECT_EQ(call_one(0x58DD1E, {base, base + 48}).eax, 0u);
    EXPECT_EQ(call_one(0x58DD1E, {base + 16, base + 32}).eax, static_cast<u32>('r' - 'l'));
    // Each text routine's difference over the whole buffer that holds its
    // sources and its destination.
    const auto buffer = [&] { return GuestDiff(std::span<const std::uint8_t>(end().text_buffer), base); };
    // strncpy: the source's zero, then zeros up to the count.
    std::memset(end().text_buffer.data() + 100, 0x55, 10);
    const auto copied = buffer();
    EXPECT_EQ(call_one(0x581780, {base + 100, base + 32, 8}).eax, base + 100);
    EXPECT_TRUE(copied.wrote(GuestWrites().bytes(base + 100, {'l', 'a', 'p', 0, 0, 0, 0, 0})));
    // The lower-case in place: A to Z only, the bytes on either side of
    // the range and past the sign bit kept, the text's own address back.
    put(400, "@AZ[`az{\xC1Q");
    const auto lowered = buffer();
    EXPECT_EQ(call_one(0x58F5E4, {base + 400}).eax, base + 400);
    EXPECT_TRUE(lowered.wrote(GuestWrites().u8(base + 401, 'a').u8(base + 402, 'z').u8(base + 409, 'q')));
    put(200, "%s %d");
    const auto printed = buffer();
    EXPECT_EQ(call_one(0x5802DD, {base + 300, base + 200, base + 32, 3}).eax, 5u);
    EXPECT_TRUE(printed.wrote(GuestWrites().text(base + 300, "lap 3")));
    (void)data;

    // The attract data: reset only while 0x7F1964 holds nothing.
    std::uint8_t* block = end().block_7f1958.data();
    driving::Bytes::store32(block + 0xC, 1);
    const Outcome held = call_one(0x45AEF0);
    EXPECT_EQ(held.fault_address, 0x440CD0u);
    EXPECT_EQ(driving::Bytes::load32(block + 4), 0u);
    driving::Bytes::store32(block + 0xC, 0);
    EXPECT_TRUE(call_one(0x45AEF0).ok);
    EXPECT_EQ(driving::Bytes::load32(block + 4), 0u);
    EXPECT_EQ(driving::Bytes::load32(block + 8), 2u);
    EXPECT_EQ(driving::Bytes::load32(block + 0x14), 15u);
}

TEST_F(Hook, EventDestroyStaysInsideTheSlotTable) {
    using driving::kEventOpenPending;
    using driving::kEventRunning;
    struct Case {
        const char* what;
        u32 slot;
        std::uint8_t flags;
        u32 destructor;
        std::uint8_t flags_after;
        const char* fault;
    };
    const Case cases[] = {
        {"last slot, running, no callback", 409, kEventRunning | 0x10, 0, 0, nullptr},
        {"open pending: only that bit", 12, kEventOpenPending | kEventRunning, 0x4AB000,
         kEventRunning, nullptr},
        {"not running", 12, 0x10, 0x4AB000, 0x10, nullptr},
        {"released callback", 12, kEventRunning, 0x49A650, 0, nullptr},
        {"unknown callback", 12, kEventRunning, 0x4AB000, 0, "PC 440200: event destroy callback 4AB000"},
        {"slot 4 goes to the arcade screens", 4, kEventRunning, 0x4BF500, 0, nullptr},
        {"slot 4, no arcade callback", 4, kEventRunning, 0x4B7000, 0, "PC 440200: event destroy callback 4B7000"},
    };
    for (const Case& c : cases) {
        driving::PcEventSlot& slot = context.events.slots[c.slot];
        slot.flags = c.flags;
        slot.destructor = c.destructor;
        const Outcome o = call_one(0x440200, {c.slot});
        EXPECT_EQ(o.ok, c.fault == nullptr) << c.what;
        if (c.fault != nullptr) {
            EXPECT_EQ(o.fault, c.fault) << c.what;
        }
        EXPECT_EQ(slot.flags, c.flags_after) << c.what;
    }
    // Past the table: nothing, eax 0, as the close does.
    const auto before = context.events.slots;
    for (u32 slot : {410u, 411u, 0xFFFFFFFFu}) {
        const Outcome o = call_one(0x440200, {slot});
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.eax, 0u);
        EXPECT_TRUE(call_one(0x4401D0, {slot}).ok);
    }
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(context.events.slots[i].flags, before[i].flags);
}

TEST_F(Hook, LanUnpackBoundsTheCountsPeersSend) {
    struct Case {
        const char* what;
        std::uint8_t count[4];
        int own_entry;  // the entry holding the local session id, -1: none
        std::uint8_t local;
        u32 numbered;  // entries whose index word is written
    };
    // Without a session the local id is 0xFFFFFFFF; an entry holding it is the local one.
    const Case cases[] = {
        {"three players, the second local", {3, 0, 0, 0}, 1, 1, 3},
        {"three players, none local", {3, 0, 0, 0}, -1, 0xFF, 3},
        {"75: every index word in the block", {75, 0, 0, 0}, -1, 0xFF, 75},
        {"76: the last searchable entry is local", {76, 0, 0, 0}, 75, 75, 75},
        {"255 players and a huge search count", {255, 255, 255, 255}, -1, 0xFF, 75},
        {"255 players, none past the block searched", {255, 0, 0, 0}, 75, 75, 75},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 8192>& block = context.race.car_world.car_block_7de418;
        block.fill(0);
        std::memcpy(block.data(), c.count, 4);
        if (c.own_entry >= 0) driving::Bytes::store32(block.data() + 8 + 108 * c.own_entry, 0xFFFFFFFF);
        const Outcome o = call_one(0x457A60);
        ASSERT_TRUE(o.ok) << c.what << ": " << o.fault;
        EXPECT_EQ(block[0xCF8], c.local) << c.what;
        EXPECT_EQ(block[0xCF3], c.local) << c.what;
        // The local number the race asks for afterwards: none local (0xFF)
        // is number 0.
        EXPECT_EQ(call_one(0x455C10).eax, c.local == 0xFF ? 0u : c.local + 1u) << c.what;
        EXPECT_EQ(context.race.g_7dd138[0], c.local) << c.what;
        EXPECT_EQ(end().lan_player_count, c.count[0]);
        EXPECT_EQ(end().lan_unpacked, 1);
        // The other players are numbered in order, stepping over the local
        // one (where an entry's index word, written last, does not cover them).
        auto index_word_covers = [&](u32 offset) {
            for (u32 k = 0; k < c.numbered; ++k)
                if (offset >= 96 + 108 * k && offset < 100 + 108 * k) return true;
            return false;
        };
        std::uint8_t next = 0;
        for (u32 m = 1; m < c.count[0]; ++m, ++next) {
            if (next == c.local) ++next;
            if (!index_word_covers(0xCF9 + m - 1)) {
                ASSERT_EQ(block[0xCF9 + m - 1], next) << c.what << " player " << m;
            }
        }
        for (u32 k = 0; k < c.numbered; ++k) {
            // Numbering wrote k unless the car numbers overlaid the word since.
            const u32 word = 96 + 108 * k;
            if (word + 4 <= 0xCF9 || word >= 0xCF9 + 254u) {
                ASSERT_EQ(driving::Bytes::load32(block.data() + word), k) << c.what << " entry " << k;
            }
        }
    }
}

TEST_F(Hook, GameStateWordRows) {
    struct Pair {
        u32 set, get;
        std::uint8_t* field;
    };
    const Pair pairs[] = {
        {0x48B130, 0x48B140, context.start.g_655b59.data()},
        {0x48B170, 0x48B180, context.frontend.g_830374.data()},
        {0x48B190, 0x48B1A0, context.start.g_83036d.data()},
        {0x48B1B0, 0x48B1C0, context.race.g_83036c.data()},
        {0x48B1D0, 0x48B1E0, context.frontend.g_830364.data()},
    };
    for (const Pair& p : pairs) {
        EXPECT_TRUE(call_one(p.set, {0x1A5}).ok);
        EXPECT_EQ(*p.field, 0xA5) << std::hex << p.set;
        EXPECT_EQ(call_one(p.get).eax, 0xA5u) << std::hex << p.get;
    }
    // Each setter's whole difference over the run's map: its one game byte.
    const std::pair<u32, u32> setters[] = {
        {0x48B130, 0x655B59}, {0x48B170, 0x830374}, {0x48B190, 0x83036D}, {0x48B1B0, 0x83036C}, {0x48B1D0, 0x830364}};
    for (const auto& [set, guest] : setters) {
        EXPECT_TRUE(run([&, set = set, guest = guest](PcRaceContext& race) {
            const auto diff = GuestDiff::writable(race.memory);
            call(race, set, {0x15A});
            EXPECT_TRUE(diff.wrote(GuestWrites().u8(guest, 0x5A))) << std::hex << set;
        }));
    }
    // Pairs of one word the race end keeps.
    EXPECT_EQ(call_one(0x46C400, {0x99}).eax, 0x99u);
    EXPECT_EQ(call_one(0x46C3F0).eax, 0x99u);
    EXPECT_EQ(call_one(0x4957F0).eax, 0u);
    call_one(0x4957D0);
    EXPECT_EQ(call_one(0x4957F0).eax, 1u);
    call_one(0x48B150, {0x1F0});
    EXPECT_EQ(call_one(0x48B160).eax, 0xF0u);
    // The race input: masks, seven channels of each set, the pedal edges.
    RaceInputState& input = context.race.car_world.input;
    input.switches.current = 0x0F0;
    input.switches.pressed = 0x300;
    input.analog.current.steer = -5;
    input.analog.current.axes[3] = 77;
    input.analog.previous.brake = 200;
    input.analog.accel_edge = 11;
    input.analog.brake_edge = 12;
    EXPECT_EQ(call_one(0x4536C0, {0x1F}).eax, 0x10u);
    EXPECT_EQ(call_one(0x4536F0, {0x1FF}).eax, 0x100u);
    EXPECT_EQ(call_one(0x453720, {0}).eax, 0xFFFFFFFBu);
    EXPECT_EQ(call_one(0x453720, {6}).eax, 77u);
    EXPECT_EQ(call_one(0x453750, {2}).eax, 200u);
    EXPECT_EQ(call_one(0x453720, {7}).fault, "PC 453720: analogue channel");
    EXPECT_EQ(call_one(0x453750, {0xFFFFFFFF}).fault, "PC 453750: analogue channel");
    EXPECT_EQ(call_one(0x453780, {1}).eax, 11u);
    EXPECT_EQ(call_one(0x453780, {2}).eax, 12u);
    EXPECT_EQ(call_one(0x453780, {0}).fault, "PC 453780: analogue channel edge");
    // 0x48B200 keeps the low byte sign-extended for 0x48B1F0.
    call_one(0x48B200, {0x1FF});
    EXPECT_EQ(call_one(0x48B1F0).eax, 0xFFFFFFFFu);
    call_one(0x4EDCE0, {77});
    EXPECT_EQ(end().result_words[0], 77u);
    // The race selection word the arcade flow asks, from the block the
    // runner maps at 0x83DAE0.
    for (const u32 word : {3u, 4u, 0xFFFFFFFFu}) {
        velora::driving::Bytes::store32(end().block_83dae0.data() + 0x14, word);
        EXPECT_EQ(call_one(0x49EED0).eax, word);
    }

    // The mode request answers the mode, the event close AL the slot's flags
    // after the close (a pending close of a running slot becomes closing),
    // as LAN play's rows answer them.
    EXPECT_EQ(call_one(0x43F8C0, {36}).eax, 36u);
    EXPECT_EQ(context.mode.requested, 36u);
    context.events.slots[5].flags = 0x02;
    EXPECT_EQ(call_one(0x4401D0, {5}).eax, 0x04u);
    EXPECT_EQ(context.events.slots[5].flags, 0x04u);
    EXPECT_EQ(call_one(0x4401D0, {velora::driving::kEventSlotCount}).eax, 0u);
    EXPECT_EQ(call_one(0x43F8E0).eax, 36u);
    EXPECT_EQ(call_one(0x43F8C0, {37}).fault, "PC 43F8C0: mode 25 outside the mode table");

    EXPECT_EQ(call_one(0x443EA0, {}, 0x5E000004).fault, "PC 443EA0: 443EA0 on another object");
    EXPECT_TRUE(call_one(0x443EA0, {}, 0x5E000000).ok);
    EXPECT_EQ(call_one(0x423CB0, {1, 2, 3, 0}).fault, "PC 423CB0: picture handle");
    EXPECT_TRUE(call_one(0x423CB0, {1, 2, 3, 1}).ok);
    EXPECT_EQ(end().picture_words, (std::array<u32, 3>{1, 2, 3}));
    EXPECT_EQ(end().pictures, 1u);

    call_one(0x448FD0, {0x105, 0x4AB000});
    EXPECT_EQ(end().layers[0], 0x4AB000u);
    EXPECT_EQ(end().layers[2], 0x4AB000u);
    EXPECT_EQ(end().layers[8], 0x4AB000u);
    EXPECT_EQ(end().layers[1], 0u);
}

TEST_F(Hook, InstallationFilesByTheGamesPathStayInsideTheInstallation) {
    velora::test_support::SyntheticInstall install;
    install.write("Scripts/bin/Extra.bin", std::string_view("extra"));
    const u32 path = 0x5EF00000;
    auto put = [&](const char* s) { std::memcpy(end().text_buffer.data(), s, std::strlen(s) + 1); };
    put("\\Scripts\\bin\\Extra.bin");
    // Without the installation attached: nothing read.
    end().file_buffer = {1, 2};
    EXPECT_EQ(call_one(0x4239C0, {path}).eax, 0u);
    EXPECT_TRUE(end().file_buffer.empty());

    RetailAssetStore store;
    std::string error;
    ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error)) << error;
    context.frontend.retail_store = &store;
    EXPECT_EQ(call_one(0x4239C0, {path}).eax, 1u);
    EXPECT_EQ(std::string(end().file_buffer.begin(), end().file_buffer.end()), "extra");
    // A path out of the installation is refused by the store's reader.
    velora::test_support::write_install_file(install.root() + "/..", "outside.bin",
                                             std::vector<std::uint8_t>{1, 2, 3});
    for (const char* escape : {"\\..\\outside.bin", "Scripts\\..\\..\\outside.bin", "/../outside.bin"}) {
        put(escape);
        EXPECT_EQ(call_one(0x4239C0, {path}).eax, 0u) << escape;
        EXPECT_TRUE(end().file_buffer.empty()) << escape;
    }
    std::filesystem::remove(install.root() + "/../outside.bin");
}

TEST_F(Hook, LanRowsWithoutASessionAndTheManagerMethods) {
    RecordingFallbacks fb;
    EXPECT_EQ(call_one(0x4591C0, {1}).eax, 0u);
    EXPECT_EQ(call_one(0x4591F0, {1}).eax, 0u);
    EXPECT_EQ(call_one(0x455AE0, {0}).eax, 0u);
    context.race.g_7dd138[0] = 3;
    EXPECT_EQ(call_one(0x455AD0).eax, 3u);
    for (u32 goal : {0x456D40u, 0x457A30u, 0x45A2B0u}) {
        const Outcome o = call_one(goal, {1, 2});
        EXPECT_EQ(o.fault_address, goal);
        EXPECT_NE(o.fault.find(": variant 3/4 goal service: no LAN session"), std::string::npos) << o.fault;
    }
    // Manager methods: through the bulk set with the manager as this, or refused at the method.
    Outcome o = call_one(0x46C420);
    EXPECT_EQ(o.fault, "PC 5000E0: 7F9460 manager method neither native nor translated");
    fb.bulk = {{0x5000E0, 5}, {0x4FE290, 9}, {0x481760, 4}};
    std::vector<std::pair<u32, u32>> seen;
    fb.bulk_body = [&](PcRaceMemory&, const PcRaceCall& c) {
        seen.emplace_back(c.address, c.ecx);
        return fb.bulk.at(c.address);
    };
    EXPECT_EQ(call_one(0x46C420).eax, 9u);
    EXPECT_EQ(call_one(0x46C440).eax, 4u);
    EXPECT_EQ(seen, (std::vector<std::pair<u32, u32>>{{0x5000E0, 0x7F9460}, {0x4FE290, 0x7F9460}, {0x481760, 0x7F9460}}));
    EXPECT_EQ(call_one(0x46C220).fault, "PC 481A40: 7F9460 manager method neither native nor translated");
}

// The car reset's own writes: the car's eight floats and three angle words
// and the car's word of 0x841F70.
GuestWrites& car_reset_writes(GuestWrites& w, u32 car, u32 index) {
    for (u32 offset : {0x14u, 0x18u, 0x1Cu, 0x16Cu, 0x170u, 0x174u, 0x178u, 0x1C4u}) w.f32(car + offset, 0.0f);
    for (u32 offset : {0x2Cu, 0x2Eu, 0x30u}) w.u16(car + offset, 0);
    return w.u32(0x841F70 + 4 * index, 0);
}

TEST_F(Hook, CarResetClearsTheCarAndStepsItAOnePlusTimes) {
    RecordingFallbacks fb;
    std::vector<std::uint8_t> table(60 * 10, 0), car(0x200, 0xAB), words(64, 0xCD);
    PcRaceMemory memory;
    memory.map(0x799B38, table.data(), table.size());
    memory.map(0x600000, car.data(), car.size());
    memory.map(0x841F70, words.data(), words.size());
    driving::Bytes::store32(table.data() + 60 * 9, 0x600000);
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcCallService service = [](const PcRaceCall&) { return 0u; };
    RaceEndHookFrame frame;
    frame.context = &context;
    frame.end = &end();
    frame.memory = &memory;
    frame.stack = &stack;
    frame.service = &service;
    PcRaceCall call;
    call.address = 0x4A7D70;
    call.count = 2;
    call.args[0] = 9;
    call.args[1] = 0xFFFFFFFF;
    // No steps: the bulk set is not even asked, and nothing beside the
    // reset's fields is written.
    {
        const auto diff = GuestDiff::writable(memory);
        EXPECT_EQ(race_end_hook(frame, call), 0u);
        GuestWrites cleared;
        EXPECT_TRUE(diff.wrote(car_reset_writes(cleared, 0x600000, 9)));
    }
    EXPECT_TRUE(fb.seen.empty());
    call.args[1] = 2;
    try {
        race_end_hook(frame, call);
        ADD_FAILURE() << "stepped without the car step";
    } catch (const EndUnported& e) {
        EXPECT_STREQ(e.what(), "PC 4A7C50: 4A7C50 neither native nor translated");
    }
    fb.bulk = {{0x4A7C50, 0}};
    std::vector<u32> cars;
    fb.bulk_body = [&](PcRaceMemory&, const PcRaceCall& c) {
        cars.push_back(c.args[0]);
        return 0u;
    };
    race_end_hook(frame, call);
    EXPECT_EQ(cars, (std::vector<u32>{0x600000, 0x600000, 0x600000}));
}

// With the bulk set itself behind the row, the steps are its recorded-car
// tick: a car other than the player car, held before the start (count-down
// 61), loses its fade bit and fade level on each step.
TEST_F(Hook, CarResetStepsRunTheBulkSetsRecordedCarTick) {
    std::vector<std::uint8_t> table(60 * 10, 0), car(0x1000, 0xAB), words(64, 0xCD);
    PcRaceMemory memory;
    memory.map(0x799B38, table.data(), table.size());
    memory.map(0x600000, car.data(), car.size());
    memory.map(0x841F70, words.data(), words.size());
    driving::Bytes::store32(table.data() + 60 * 9, 0x600000);
    memory.put32(0x600000, 9);
    memory.put32(0x600000 + 3164, 0xFFFFFFFF);
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    std::vector<u32> asked;
    PcCallService service = [&](const PcRaceCall& c) {
        asked.push_back(c.address);
        return c.address == 0x49B2D0 ? 61u : 0u;
    };
    RaceEndHookFrame frame;
    frame.context = &context;
    frame.end = &end();
    frame.memory = &memory;
    frame.stack = &stack;
    frame.service = &service;
    PcRaceCall call;
    call.address = 0x4A7D70;
    call.count = 2;
    call.args[0] = 9;
    call.args[1] = 2;
    const auto diff = GuestDiff::writable(memory);
    EXPECT_EQ(race_end_hook(frame, call), 0u);
    EXPECT_EQ(asked, (std::vector<u32>{0x49B2D0, 0x49B2D0, 0x49B2D0}));
    // The reset, then the steps' fade bit and fade level.
    GuestWrites want;
    car_reset_writes(want, 0x600000, 9).u32(0x600000 + 3164, 0xFFFFDFFFu).f32(0x600000 + 2920, 0.0f);
    EXPECT_TRUE(diff.wrote(want));
}

TEST_F(Hook, SpriteRowsNameSlotsBelow540) {
    FrontendSprites& sprites = context.frontend.sprites;
    ASSERT_TRUE(sprites.bind_timing(0x20, {FrontendSpriteTiming{10, 0, 101.0f, 51.0f, 0}}));
    const Outcome created = call_one(0x428320, {0x200000, 2, 0});
    ASSERT_TRUE(created.ok) << created.fault;
    const u32 id = created.eax;
    ASSERT_LT(id, FrontendSprites::kSlots);
    call_one(0x428730, {id, 0});
    call_one(0x428770, {id, 0x1234});
    EXPECT_EQ(sprites.get(id)->shown, 0);
    EXPECT_EQ(sprites.get(id)->control, 0x1234u);
    call_one(0x428800, {id, std::bit_cast<u32>(2.5f)});
    EXPECT_EQ(sprites.get(id)->speed, 2.5f);
    // Ids of 0x540 and above change nothing and answer 0.
    for (u32 address : {0x428730u, 0x428770u, 0x4287B0u, 0x428800u, 0x4285A0u, 0x428840u}) {
        const Outcome o = call_one(address, {0x540, 1});
        EXPECT_TRUE(o.ok) << std::hex << address;
        EXPECT_EQ(o.eax, 0u) << std::hex << address;
    }
    EXPECT_EQ(sprites.get(id)->speed, 2.5f);
    EXPECT_EQ(end().matrices, 0u);
    EXPECT_EQ(call_one(0x428880, {0xFFFFFFFF}).eax, 0u);

    // Half sizes, truncated, as floats; nothing written for an unknown scene.
    const u32 out = 0x5EF00000;
    std::memset(end().text_buffer.data(), 0x77, 8);
    EXPECT_EQ(call_one(0x4294C0, {0x200001, out, out + 4}).eax, 0xFFFFFFFFu);
    EXPECT_EQ(end().text_buffer[0], 0x77);
    EXPECT_EQ(call_one(0x4294C0, {0x200000, out, out + 4}).eax, 0u);
    float half[2];
    std::memcpy(half, end().text_buffer.data(), 8);
    EXPECT_EQ(half[0], 50.0f);
    EXPECT_EQ(half[1], 25.0f);

    // A bank the sprites do not know is bound first; without an installation that faults.
    const Outcome unbound = call_one(0x428460, {0x210000, 2, 0, 0, 3});
    EXPECT_EQ(unbound.fault_address, 0x42DEB0u);
    EXPECT_EQ(unbound.fault, "PC 42DEB0: SPRANI bank 21: no retail store");
}

TEST_F(Hook, MilesFileCategoriesAsTheGameSeesThem) {
    using velora::test_support::CategoryPlan;
    CategoryPlan prices{driving::runtime_category_hash_4f1260("PRICES"), 3, std::vector<std::uint8_t>(24, 1), {}};
    CategoryPlan setup{driving::runtime_category_hash_4f1260("SETUP"), 2, std::vector<std::uint8_t>(16, 2), {}};
    velora::test_support::CategoryFilePlan plan;
    plan.categories = {prices, setup};
    std::sort(plan.categories.begin(), plan.categories.end(),
              [](const CategoryPlan& a, const CategoryPlan& b) { return a.hash < b.hash; });
    velora::test_support::SyntheticInstall install;
    install.write("Scripts/bin/VeloraMiles.bin", velora::test_support::write_category_file(plan));

    EXPECT_EQ(call_one(0x4F1210, {0}).fault, "PC 4F1210: no category blob");
    EXPECT_EQ(call_one(0x4F12A0, {0x5CEE0C, 0x84BCB0}).fault, "PC 4F12A0: no retail store");
    RetailAssetStore store;
    std::string error;
    ASSERT_TRUE(retail_asset_store_open(store, install.root(), &error)) << error;
    context.frontend.retail_store = &store;
    EXPECT_EQ(call_one(0x4F12A0, {0x5CEE0C, 0x84BCB1}).fault, "PC 4F12A0: unexpected category file");
    const Outcome loaded = call_one(0x4F12A0, {0x5CEE0C, 0x84BCB0});
    ASSERT_TRUE(loaded.ok) << loaded.fault;
    EXPECT_EQ(loaded.eax, 1u);

    u32 prices_at = 0, setup_at = 0, count_prices = 0, count_setup = 0, first_byte = 0, size_word = 0;
    ASSERT_TRUE(run([&](PcRaceContext& race) {
        prices_at = call(race, 0x4F1A90, {0x5CEDFC, 0x84BCB0});
        setup_at = call(race, 0x4F1A90, {0x5CEE04, 0x84BCB0});
        count_prices = call(race, 0x4F1210, {prices_at});
        count_setup = call(race, 0x4F1210, {setup_at});
        first_byte = race.memory.u8(setup_at);
        size_word = race.memory.u32(0x84BCBC);
    }));
    EXPECT_GE(prices_at, 0x5D000000u);
    EXPECT_EQ(count_prices, 3u);
    EXPECT_EQ(count_setup, 2u);
    EXPECT_EQ(first_byte, 2u);
    EXPECT_EQ(size_word, end().miles_file.size());
    EXPECT_EQ(call_one(0x4F1210, {prices_at + 1}).eax, 0u);
    EXPECT_EQ(call_one(0x4F1A90, {0x5CEE0C, 0x84BCB0}).fault, "PC 4F1A90: unexpected category");
    EXPECT_EQ(call_one(0x580C38, {0x5D000001}).fault, "PC 580C38: delete of an unknown block");
    EXPECT_TRUE(call_one(0x580C38, {0x5D000000}).ok);
    EXPECT_EQ(end().block_deletes, 1u);
    EXPECT_TRUE(end().miles_file_open);

    // A file the open accepts whose entry after the table, where the search
    // for a missing category stops, gives a record offset past the file:
    // refused at the row, by name.
    const std::vector<std::uint8_t> hostile = {
        0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0xCA, 0x95, 0x42, 0x03, 0x00, 0x00,
        0x00, 0x2C, 0x00, 0x00, 0x00, 0xCD, 0x31, 0x47, 0xB3, 0x02, 0x00, 0x00, 0x00, 0x2C, 0x00,
        0x00, 0x00, 0xCD, 0x31, 0x47, 0xBA, 0x02, 0x00, 0x00, 0x00, 0x44, 0x00, 0x00, 0x00, 0x02};
    install.write("Scripts/bin/VeloraMiles.bin", hostile);
    store.guest_file_cache.clear();
    ASSERT_TRUE(call_one(0x4F12A0, {0x5CEE0C, 0x84BCB0}).ok);
    const Outcome outside = call_one(0x4F1A90, {0x5CEE04, 0x84BCB0});
    EXPECT_EQ(outside.fault_address, 0x4F1A90u);
    EXPECT_EQ(outside.fault.rfind("PC 4F1A90: VeloraMiles.bin: ", 0), 0u) << outside.fault;
    EXPECT_EQ(call_one(0x4F1210, {0x5D000000}).fault_address, 0x4F1210u);

    // A damaged file is refused by name.
    install.write("Scripts/bin/VeloraMiles.bin", std::string_view("not a category file"));
    store.guest_file_cache.clear();
    EXPECT_EQ(call_one(0x4F12A0, {0x5CEE0C, 0x84BCB0}).fault, "PC 4F12A0: VeloraMiles.bin: category blob rejected");
}

TEST_F(Hook, WordRowsAllocateNothing) {
    auto memory = std::make_unique<PcRaceMemory>();
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    RaceEndHookFrame frame;
    frame.context = &context;
    frame.end = &end();
    frame.memory = memory.get();
    frame.stack = &stack;
    const u32 words[] = {0x43F8E0, 0x43F8F0, 0x43F980, 0x43F860, 0x43FA00, 0x46C500, 0x4493C0, 0x449FA0,
                         0x455B10, 0x455C10, 0x456D60, 0x4035F0, 0x42DF70, 0x448FD0, 0x4401D0, 0x440A10};
    PcRaceCall call;
    call.count = 2;
    call.args[0] = 3;
    call.args[1] = 1;
    const std::size_t before = g_allocations.load();
    u32 sum = 0;
    for (int i = 0; i < 1000; ++i)
        for (u32 address : words) {
            call.address = address;
            sum += race_end_hook(frame, call);
        }
    EXPECT_EQ(g_allocations.load(), before);
    EXPECT_NE(sum, 0u);
}

TEST_F(Hook, RecordsBookFetchesCopyTheRecordIntoTheCallersBuffer) {
    // One table of each kind, a record of each with its own bytes; the
    // buffer is a record slot of its own that no fetch here reads.
    const u32 buffer = velora::platform::sp_record_4f3810(1, 0, 9);
    const struct {
        u32 address;
        std::vector<u32> keys;
        u32 record;
    } cases[] = {
        {0x4F3810, {1, 2, 3}, velora::platform::sp_record_4f3810(1, 2, 3)},
        {0x4F3870, {0, 1, 0, 2, 4}, velora::platform::sp_record_4f3870(0, 1, 0, 2, 4)},
        {0x4F3910, {1, 0, 5}, velora::platform::sp_record_4f3910(1, 0, 5)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::to_string(c.address));
        u32 eax = 0;
        std::vector<u32> got;
        EXPECT_TRUE(run([&](PcRaceContext& race) {
            for (u32 w = 0; w < 4; ++w) race.memory.put32(c.record + 4 * w, 0x11111111u * static_cast<u32>(i + 1) + w);
            for (u32 w = 0; w < 5; ++w) race.memory.put32(buffer + 4 * w, 0xEEEEEEEE);  // and the word past it
            const std::vector<u32>& k = c.keys;
            const auto diff = GuestDiff::writable(race.memory);
            eax = k.size() == 3 ? call(race, c.address, {buffer, k[0], k[1], k[2]})
                                : call(race, c.address, {buffer, k[0], k[1], k[2], k[3], k[4]});
            for (u32 w = 0; w < 4; ++w) got.push_back(race.memory.u32(buffer + 4 * w));
            // The record's four words into the buffer, and nothing else in
            // the run's whole map.
            GuestWrites want;
            for (u32 w = 0; w < 4; ++w) want.u32(buffer + 4 * w, race.memory.u32(c.record + 4 * w));
            EXPECT_TRUE(diff.wrote(want));
        }));
        EXPECT_EQ(eax, buffer);
        const u32 base = 0x11111111u * static_cast<u32>(i + 1);
        EXPECT_EQ(got, (std::vector<u32>{base, base + 1, base + 2, base + 3}));
    }
}

TEST_F(Hook, NoRowIsAStandIn) {
    for (u32 address : race_end_hook_addresses())
        EXPECT_FALSE(race_end_hook_row_is_standin(address)) << std::hex << address;
    EXPECT_FALSE(race_end_hook_row_is_standin(0x4A0000));  // no row at all
    // The entry-wait rows run their routines: the selection store writes
    // its byte and answers 0.
    u32 eax = 1;
    EXPECT_TRUE(run([&](PcRaceContext& race) {
        race.memory.put32(0x84284C, 9);
        eax = call(race, 0x4B6EE0, {5});
    }));
    EXPECT_EQ(eax, 0u);
    EXPECT_EQ(end().block_842820[0x64], 5);  // guest 0x842884
}

}  // namespace

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;
namespace driving = velora::driving;

TEST_F(Hook, TextLookupAndSlotCaptions) {
    std::vector<std::vector<std::uint16_t>> strings(4);
    const std::string texts[4] = {"BACK", "NEXT", std::string(1500, 'L'), "OK"};
    for (std::size_t i = 0; i < 4; ++i) strings[i].assign(texts[i].begin(), texts[i].end());
    const std::vector<std::uint8_t> file = velora::test_support::write_text_table(strings);
    FrontendTextTable table;
    ASSERT_TRUE(table.parse(file.data(), file.size()));
    EXPECT_EQ(call_one(0x465EB0, {1}).fault, "PC 465EB0: text 1 not loaded");
    context.session.text_table = &table;
    EXPECT_EQ(call_one(0x465EB0, {1}).eax, 0x5EF00000u);
    EXPECT_STREQ(reinterpret_cast<const char*>(end().text_buffer.data()), "NEXT");
    // A long text is cut to the buffer, its zero kept.
    call_one(0x465EB0, {2});
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(end().text_buffer.data())), 1023u);
    EXPECT_EQ(call_one(0x465EB0, {9}).fault, "PC 465EB0: text 9 not loaded");

    // Captions: nothing while the slots' first byte is 0, not even a font.
    std::uint8_t* slots = end().guest(0x84A320, 0x68C);
    ASSERT_NE(slots, nullptr);
    std::memset(slots, 0, 0x68C);
    EXPECT_TRUE(call_one(0x446A50, {}, 0x84A320).ok);
    EXPECT_EQ(call_one(0x446A50, {}, 0x84A321).fault, "PC 446A50: embedded slots outside 84A320");
    slots[0] = 1;
    // A caption is skipped when its first word or its text word is unset:
    // with every caption skipped no font is asked for.
    for (u32 i = 0; i < 4; ++i) {
        driving::Bytes::store32(slots + 8 + 4 * i, 0xFFFFFFFF);
        driving::Bytes::store32(slots + 24 + 4 * i, 0x12 + i);
    }
    driving::Bytes::store32(slots + 8 + 4 * 2, 0);
    driving::Bytes::store32(slots + 24 + 4 * 2, 0xFFFFFFFF);
    EXPECT_TRUE(call_one(0x446A50, {}, 0x84A320).ok);
    driving::Bytes::store32(slots + 24 + 4 * 2, 0x14);
    EXPECT_EQ(call_one(0x446A50, {}, 0x84A320).fault, "PC 42CA60: slot captions: font 9 not loaded");
    // Page 0: captions 0 and 3 name texts 0 and 3, 1 and 2 are skipped.
    for (u32 i = 0; i < 4; ++i) {
        const bool shown = i == 0 || i == 3;
        driving::Bytes::store32(slots + 8 + 4 * i, shown ? 0 : 0xFFFFFFFF);
        driving::Bytes::store32(slots + 24 + 4 * i, i);
    }
    EXPECT_EQ(call_one(0x446A50, {}, 0x84A320).fault, "PC 42CA60: slot captions: font 9 not loaded");
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    context.frontend.font_pack = &fonts;
    // A pack whose tenth font is another font has no font 9.
    fonts.fonts[9].index = 8;
    EXPECT_EQ(call_one(0x446A50, {}, 0x84A320).fault, "PC 42CA60: slot captions: font 9 not loaded");
    fonts.fonts[9].index = 9;
    EXPECT_EQ(call_one(0x446A50, {}, 0x84A320).fault, "PC 446A50: slot captions outside a display");
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    const bool ok = run([&](PcRaceContext& race) {
        end().display_list = &draws;
        end().glyph_list = &glyphs;
        call(race, 0x446A50, {}, 0x84A320);
        end().display_list = nullptr;
        end().glyph_list = nullptr;
    });
    // Without caption positions in the installed image the row says so.
    u32 probe = 0;
    const bool positions = race_end_image_word(0x59DC84, probe) && race_end_image_word(0x59DCB0, probe);
    EXPECT_EQ(ok, positions) << end().fault_text;
    if (!ok) {
        EXPECT_EQ(end().fault_text, "PC 446510: caption positions");
        end().fault_latched = false;
    } else {
        EXPECT_EQ(glyphs.size(), 6u);  // "BACK" and "OK"
        EXPECT_TRUE(draws.empty());    // no marker for captions
        EXPECT_EQ(end().race_text.style.flags, 1u);
    }
    // A page word that puts the caption words past the block faults as a guest read.
    driving::Bytes::store32(slots + 0x408, 0x40);
    const Outcome past = call_one(0x446A50, {}, 0x84A320);
    EXPECT_NE(past.fault.find("unmapped"), std::string::npos) << past.fault;
}

TEST_F(Hook, DrawRecordsGoToTheDisplayAndTextToItsGlyphs) {
    // Outside a display: refused by name, except HUD draws of an event routine.
    EXPECT_EQ(call_one(0x428980, {1, 2}).fault, "PC 428980: sprite draw outside a display");
    EXPECT_EQ(call_one(0x429530, {1}).fault, "PC 429530: HUD draw outside a display");
    EXPECT_EQ(call_one(0x42CFE0, {0x5EF00000}).fault, "PC 42CFE0: 2D image record outside a display");
    end().deferred_draws = true;
    EXPECT_TRUE(call_one(0x429530, {1, 2, 3, 4, 5}).ok);
    end().deferred_draws = false;
    ASSERT_EQ(end().deferred.size(), 1u);
    EXPECT_EQ(end().deferred[0].params[4], 5u);

    const velora::platform::FrontendFontPack fonts = velora::widget_fixture::font_pack();
    context.frontend.font_pack = &fonts;
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    auto raw = [](const RaceHudDraw& d) {
        std::array<u32, 42> w;
        std::memcpy(w.data(), &d, sizeof d);
        return w;
    };
    std::uint8_t* buffer = end().text_buffer.data();
    for (u32 i = 0; i < 16; ++i) driving::Bytes::store32(buffer + 4 * i, 0x3F800000 + i);
    std::memcpy(buffer + 100, "%d", 3);
    std::memcpy(buffer + 110, "ab", 3);
    std::memcpy(buffer + 120, "", 1);
    std::memcpy(buffer + 130, "a\x01" "b", 4);  // a peer's name with a byte the font lacks
    for (u32 i = 0; i < 72; ++i) buffer[200 + i] = static_cast<std::uint8_t>(i);
    end().image_map[0x5EF000C8] = 0x77;
    const u32 b = 0x5EF00000;
    ASSERT_TRUE(run([&](PcRaceContext& race) {
        end().display_list = &draws;
        end().glyph_list = &glyphs;
        call(race, 0x4289B0, {1, 2, 0, 4});
        call(race, 0x4289B0, {1, 2, b, 4});
        call(race, 0x42CFE0, {b + 200, 9});
        call(race, 0x42CA60, {9});
        call(race, 0x42CC00, {100, 50});
        call(race, 0x42CCE0, {b + 100, 123});  // flags 1: at the cursor
        call(race, 0x42C360, {0});
        call(race, 0x42CC00, {100, 60});
        call(race, 0x42CCE0, {b + 100, 123});  // flags 0: right-aligned
        call(race, 0x42CC60, {0, std::bit_cast<u32>(2.0f)});
        call(race, 0x42CDD0, {b + 120});  // nothing laid out: no marker
        call(race, 0x42CDD0, {b + 110});
        call(race, 0x42CDD0, {b + 130});
        end().display_list = nullptr;
        end().glyph_list = nullptr;
    })) << end().fault_text;
    ASSERT_EQ(draws.size(), 7u);
    EXPECT_EQ(raw(draws[0])[5], 1u);
    EXPECT_EQ(raw(draws[0])[8], 0u);
    EXPECT_EQ(raw(draws[1])[5], 0u);
    EXPECT_EQ(raw(draws[1])[8], 0x3F800000u);
    EXPECT_EQ(raw(draws[1])[23], 0x3F80000Fu);
    EXPECT_EQ(raw(draws[2])[1], 9u);
    EXPECT_EQ(raw(draws[2])[2], 0x77u);
    EXPECT_EQ(raw(draws[2])[3], 1u);
    EXPECT_EQ(raw(draws[2])[24], 0x03020100u);
    EXPECT_TRUE(end().image_map.empty());
    // Glyph markers: three glyphs each for the numbers, two for "ab".
    EXPECT_EQ(raw(draws[3]), (std::array<u32, 42>{0xF0000001, 0, 3}));
    EXPECT_EQ(raw(draws[4]), (std::array<u32, 42>{0xF0000001, 3, 6}));
    EXPECT_EQ(raw(draws[5]), (std::array<u32, 42>{0xF0000001, 6, 8}));
    // The byte outside the font draws nothing; the rest of the name shows.
    EXPECT_EQ(raw(draws[6]), (std::array<u32, 42>{0xF0000001, 8, 10}));
    // The right-aligned number ends where the cursor was.
    EXPECT_EQ(end().race_text.cursor.x, 100);
    EXPECT_EQ(end().race_text.style.scale_x, 1.0f);
    EXPECT_EQ(end().race_text.style.scale_y, 2.0f);
    EXPECT_EQ(end().race_text.style.flags, 1u);
    EXPECT_EQ(call_one(0x42C370, {b + 110}).eax, 20u);
    EXPECT_EQ(call_one(0x42CA60, {10}).fault, "PC 42CA60: race text: font not loaded");
    EXPECT_EQ(call_one(0x42CA60, {3}).fault, "PC 42CA60: race text: font not loaded");
    EXPECT_EQ(call_one(0x42CCC0, {'A'}).fault, "PC 42CCC0: race text outside a display");
}

}  // namespace
