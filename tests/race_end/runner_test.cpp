// The race end's runner: its map, the fault latch, the camera override's copy
// in and back, the call service's fallbacks and the event work heap.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "race_end/race_end_runner.h"
#include "race_end_fixture.h"

namespace {

using namespace velora::platform;
using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingFallbacks;
using velora::test_support::lines_with;

using Runner = RaceEndFixture;

// A fault thrown inside a run ends that run and is kept on the race end as an address and a text.
// The rows differ in where the address comes from: the two race-end faults and the refusal carry
// their own, an unmapped read gives the address it asked for (0 included), and a plain exception
// has none, so 0x49A1E0 stands in for it.
TEST_F(Runner, LatchTableByKindOfFault) {
    struct Case {
        const char* name;
        std::function<void(PcRaceContext&)> fault;
        std::uint32_t address;
        std::string text;
    };
    const Case cases[] = {
        {"unported", [](PcRaceContext&) { throw EndUnported(0x49F410, "event 8 work is not the player car"); },
         0x49F410, "PC 49F410: event 8 work is not the player car"},
        {"undefined", [](PcRaceContext&) { throw PcRaceEndUndefined{0x49C9E4}; }, 0x49C9E4,
         "PC reads an uninitialised stack slot at 49C9E4"},
        {"unreachable", [](PcRaceContext&) { throw PcRaceEndUnreachable{0x4A0B00}; }, 0x4A0B00,
         "PC path no PC code reaches, taken at 4A0B00"},
        {"unmapped", [](PcRaceContext& race) { race.memory.u32(0x12345678); }, 0x12345678,
         "race end: unmapped PC address: race area: PC address 0x12345678 (+4) is not mapped"},
        {"unmapped at 0", [](PcRaceContext& race) { race.memory.u8(0); }, 0,
         "race end: unmapped PC address: race area: PC address 0x0 (+1) is not mapped"},
        {"plain", [](PcRaceContext&) { throw std::runtime_error("plain trouble"); }, 0x49A1E0, "plain trouble"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own context: a latched race end refuses later runs, so a shared one
        // would stop at the first row.
        auto fresh = std::make_unique<NativeRuntimeContext>();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(run_end(*fresh, c.fault));
        const std::string err = testing::internal::GetCapturedStderr();
        NativeRaceEnd& end = native_race_end(*fresh);
        EXPECT_TRUE(end.latched());
        EXPECT_EQ(end.fault_address, c.address);
        EXPECT_EQ(end.fault_text, c.text);
        EXPECT_EQ(lines_with(err, "race end latched"), "race end latched: " + c.text + "\n");
        // Latched is final: the next run does not start, the first fault stays.
        bool ran = false;
        // A refused run and a run that faults both return false, so the return value alone cannot
        // tell them apart; `ran` shows that the body was not entered.
        EXPECT_FALSE(run_end(*fresh, [&](PcRaceContext&) {
            ran = true;
            throw std::runtime_error("second");
        }));
        EXPECT_FALSE(ran);
        EXPECT_EQ(end.fault_text, c.text);
    }
}

// Three outcomes for a write during a run: it reaches the context, it stays in a copy that is
// dropped, or it is refused. A mapped read-only address throws std::logic_error, while an address
// outside the map throws PcRaceUnmapped, so the two checks are not interchangeable.
TEST_F(Runner, WhatAWriteReachesAndWhatItLoses) {
    context.frontend.event.race_variant = 0;
    context.mode.current = 27;
    EXPECT_TRUE(run([&](PcRaceContext& race) {
        PcRaceMemory& m = race.memory;
        EXPECT_EQ(m.u32(0x799C28), 0x780440u);
        EXPECT_EQ(m.u32(0x63960C), 0x7D3A90u);
        EXPECT_EQ(m.u32(0x78026C), 27u);
        EXPECT_EQ(m.u32(0x799D18), 0x7804B0u);
        EXPECT_EQ(m.u32(0x79F574), 0x79FE10u);
        for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(m.u32(0x655B5C + 4 * i), i + 1);
        EXPECT_THROW(m.put32(0x78026C, 1), std::logic_error);
        EXPECT_THROW(m.u8(0x7DF100), PcRaceUnmapped);  // only the race-mode callbacks' block
        m.put32(0x780258, 4);                        // the race variant: a local copy
        m.put8(0x79FB4C, 0x5A);                      // event slot 4's flags
        m.put32(0x83037C, 0x1234);                   // the result word of 0x4EDCE0
        m.put32(0x7C23E0 + 0x24, 77);                // the active licence
    }));
    // The 4 written to 0x780258 could be stored during the run but is not carried back, so the
    // context still holds the 0 set above.
    EXPECT_EQ(context.frontend.event.race_variant, 0u);
    // The flags lie one byte per slot from 0x79FB48, so 0x79FB4C is slot 4.
    EXPECT_EQ(context.events.slots[4].flags, 0x5A);
    EXPECT_EQ(end().result_words[0], 0x1234u);
    EXPECT_EQ(velora::driving::Bytes::load32(context.frontend.profiles.active.data() + 0x24), 77u);
}

// Variant 4 is the LAN race here. The other slots' flag bytes stay readable but refuse writes, and
// the car race records at 0x7DE418 are mapped onto the car block itself.
TEST_F(Runner, InALanRaceOnlySlotFoursEventFlagsAreWritable) {
    context.frontend.event.race_variant = 4;
    // A non-zero seed serves twice: the read inside the run shows the live byte is mapped, and the
    // check at the end shows the refused write did not change it.
    context.events.slots[7].flags = 0x31;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(run([&](PcRaceContext& race) {
        PcRaceMemory& m = race.memory;
        EXPECT_EQ(m.u8(0x79FB48 + 7), 0x31);
        EXPECT_THROW(m.put8(0x79FB48 + 7, 1), std::logic_error);
        m.put8(0x79FB4C, 0x66);
        m.put8(0x7DE418, 9);  // the car race records
    }));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(context.events.slots[4].flags, 0x66);
    EXPECT_EQ(context.events.slots[7].flags, 0x31);
    EXPECT_EQ(context.race.car_world.car_block_7de418[0], 9);
}

// The override is worked on as a copy: its fields go in before the body and come back after it,
// while the padding bytes travel in neither direction.
TEST_F(Runner, CameraOverrideFieldsGoBackPaddingStaysEvenAfterAFault) {
    std::array<std::uint8_t, 48>& camera = context.mission_events.camera_override.bytes;
    // The bytes run from 0xA0 to 0xCF, so each is distinct and none equals the 0x11 written later
    // or the 0 that padding reads as.
    for (std::size_t i = 0; i < 48; ++i) camera[i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::size_t padding[] = {6, 7, 14, 15, 21, 22, 23, 30, 31};
    testing::internal::CaptureStderr();
    run_end(context, [&](PcRaceContext& race) {
        PcRaceMemory& m = race.memory;
        for (std::size_t p : padding) EXPECT_EQ(m.u8(0x82E7C0 + static_cast<std::uint32_t>(p)), 0) << p;
        EXPECT_EQ(m.u8(0x82E7C0 + 5), 0xA5);
        for (std::uint32_t i = 0; i < 48; ++i) m.put8(0x82E7C0 + i, 0x11);
        // The throw comes after the writes on purpose: the copy back has to happen on the fault
        // path too, or the checks below would find the old field bytes.
        throw std::runtime_error("after the writes");
    });
    testing::internal::GetCapturedStderr();
    for (std::size_t i = 0; i < 48; ++i) {
        const bool pad = std::find(std::begin(padding), std::end(padding), i) != std::end(padding);
        // For example byte 5 is a field and becomes 0x11, while byte 6 is padding and keeps its
        // 0xA6 although the body wrote 0x11 there as well.
        EXPECT_EQ(camera[i], pad ? 0xA0 + i : 0x11) << i;
    }
}

// Asking for the race-mode block is not enough: it is mapped while the start's owned byte is 0 and
// held back when it is 1.
TEST_F(Runner, RaceModeBlockFollowsTheStartOwnedByte) {
    for (std::uint8_t byte : {0, 1}) {
        context.start.owned.byte_45a920 = byte;
        RaceEndRunOptions options;
        options.race_mode_block = true;
        bool mapped = false;
        run_end_with(context, [&](PcRaceContext& race) { mapped = race.memory.find(0x7DF100, 592) != nullptr; },
                     options);
        EXPECT_EQ(mapped, byte == 0);
    }
}

// The LAN group words get a block of their own only where the race-mode
// block is not asked for and nothing maps their range already: in a LAN
// race the car table's block covers it, and the words are read there.
TEST_F(Runner, LanGroupBlockOnlyWhereNothingElseMapsIt) {
    struct Case {
        const char* what;
        bool lan_group, race_mode;
        std::uint8_t owned;
        std::uint32_t variant;
        bool mapped, in_car_table;
    };
    const Case cases[] = {
        {"group words alone", true, false, 1, 3, true, false},
        {"neither", false, false, 1, 3, false, false},
        {"both, the race-mode block held back", true, true, 1, 3, false, false},
        {"group words in a LAN race: the car table's", true, false, 1, 4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.start.owned.byte_45a920 = c.owned;
        context.frontend.event.race_variant = c.variant;
        // The context is shared by all rows, so the probe byte, 0xCF0 into the car table, is
        // cleared before each run; otherwise a 0xA7 from an earlier row could pass for this one's.
        context.race.car_world.car_block_7de418[0x7DF108 - 0x7DE418] = 0;
        RaceEndRunOptions options;
        options.lan_group_block = c.lan_group;
        options.race_mode_block = c.race_mode;
        bool mapped = false;
        run_end_with(
            context,
            [&](PcRaceContext& race) {
                // The range is looked up before the write because writing to an unmapped address
                // would throw and latch the shared race end, which would stop the rows that
                // follow.
                mapped = race.memory.find(0x7DF100, 592) != nullptr;
                if (mapped) race.memory.put8(0x7DF108, 0xA7);
            },
            options);
        EXPECT_EQ(mapped, c.mapped);
        // Where the 0xA7 lands tells whose storage is mapped: in the LAN row it shows up in the
        // car table, while in the first row it went to the separate block and the table stays 0.
        EXPECT_EQ(context.race.car_world.car_block_7de418[0x7DF108 - 0x7DE418], c.in_car_table ? 0xA7 : 0);
    }
}

// A call the race end does not serve itself goes to the manager, then the C runtime, then the bulk
// set, and stops at the first that answers. The log of each row therefore ends with the one that
// gave the value.
TEST_F(Runner, FallbacksAreAskedInOrder) {
    RecordingFallbacks fb;
    fb.manager = {{0x4A1230, 7}};
    fb.crt = {{0x580253, 8}};
    fb.bulk = {{0x4B0000, 9}};
    using Seen = RecordingFallbacks::Seen;
    struct Case {
        std::uint32_t address;
        std::uint32_t eax;
        std::vector<Seen> seen;
    };
    const Case cases[] = {
        {0x4A1230, 7, {{"manager", 0x4A1230}}},
        {0x580253, 8, {{"manager", 0x580253}, {"crt", 0x580253}}},
        {0x4B0000, 9, {{"manager", 0x4B0000}, {"crt", 0x4B0000}, {"bulk", 0x4B0000}}},
    };
    for (const Case& c : cases) {
        fb.seen.clear();
        std::uint32_t eax = 0;
        EXPECT_TRUE(run([&](PcRaceContext& race) { eax = call(race, c.address, {1, 2}); }));
        EXPECT_EQ(eax, c.eax);
        EXPECT_EQ(fb.seen, c.seen);
    }
    fb.seen.clear();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(run([&](PcRaceContext& race) { call(race, 0x4C9990, {}); }));
    testing::internal::GetCapturedStderr();
    // The bulk set is missing from the log because it is asked through `bulk_has` first, which
    // records nothing; it says no, so `bulk_run` is not called.
    EXPECT_EQ(fb.seen, (std::vector<Seen>{{"manager", 0x4C9990}, {"crt", 0x4C9990}}));
    EXPECT_EQ(end().fault_address, 0x4C9990u);
    EXPECT_EQ(end().fault_text, "PC 4C9990: race end: PC service not ported");
    // The histogram counts calls by address whether they were answered or not: the manager's
    // 0x4A1230 and the refused 0x4C9990 both stand at 1.
    EXPECT_EQ(end().call_histogram.at(0x4A1230), 1u);
    EXPECT_EQ(end().call_histogram.at(0x4C9990), 1u);
}

TEST_F(Runner, ScratchWindowAndRecordGoWithTheirStepAlsoByAFault) {
    testing::internal::CaptureStderr();
    run([&](PcRaceContext& race) {
        PcRaceMemory& m = race.memory;
        const std::size_t before = m.count();
        {
            Locals locals(m);
            // This writes a 4x4 matrix of floats: ones at indices 0, 5, 10 and 15, the translation
            // at 12, 13 and 14, zeros elsewhere.
            translation(m, Locals::kBase, 1.5f, 2.5f, 3.5f);
            for (std::uint32_t i = 0; i < 16; ++i) {
                const float want = i == 12 ? 1.5f : i == 13 ? 2.5f : i == 14 ? 3.5f : i % 5 == 0 ? 1.0f : 0.0f;
                EXPECT_EQ(m.f32(Locals::kBase + 4 * i), want) << i;
            }
            std::vector<std::uint8_t> extra(16);
            // The test maps this block itself, yet the count after the scope is back at `before`,
            // so leaving the scope also takes down mappings added inside it.
            m.map(0x7FFD8000, extra.data(), extra.size());
        }
        EXPECT_EQ(m.count(), before);
        EXPECT_THROW(m.u8(Locals::kBase), PcRaceUnmapped);
        try {
            // The record is unmapped by its destructor as the exception unwinds. The exception is
            // caught inside the run, so it does not reach the latch.
            ScratchRecord record(m);
            m.put32(ScratchRecord::kBase + 172, 1);
            throw std::runtime_error("inside the step");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(m.count(), before);
        EXPECT_THROW(m.u8(ScratchRecord::kBase), PcRaceUnmapped);
    });
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(end().latched());
}

TEST_F(Runner, ServicesOfTheCallHook) {
    RecordingFallbacks fb;
    fb.manager = {{0x450240, 3}};
    {
        const velora::driving::PcEventPauseServices pause = race_end_pause_services(context);
        // Only the low byte of the value is stored: 0x1FF becomes 0xFF.
        pause.call(pause.user, 0x43F9D0, 0x1FF);
        EXPECT_EQ(context.frontend.event.pause_byte, 0xFF);
        pause.call(pause.user, 0x429810, 0);  // no keeper: dropped
        EXPECT_EQ(context.frontend.event.pause_byte, 0xFF);
    }
    PcRaceCall call;
    call.address = 0x450240;
    EXPECT_EQ(race_end_manager_accessor(context, call), 3u);
    // The recorded manager has no entry for this address and answers false, which the accessor
    // turns into a refusal instead of returning a value.
    call.address = 0x4505A0;
    try {
        race_end_manager_accessor(context, call);
        ADD_FAILURE() << "no refusal";
    } catch (const EndUnported& e) {
        EXPECT_EQ(e.address, 0x4505A0u);
        EXPECT_STREQ(e.what(), "PC 4505A0: race manager accessor refused");
    }
    race_end_released(end(), 0x406630);
    race_end_released(end(), 0x406630);
    EXPECT_EQ(end().released.at(0x406630), 2u);
    std::uint32_t word = 0;
    // Four bytes from 0x98FFFE would end at 0x990002, so a word that straddles the end is refused
    // whole.
    EXPECT_FALSE(race_end_image_word(0x990000 - 2, word));  // past the image
    EXPECT_TRUE(race_end_image_word(0x5C4740, word));

    EXPECT_TRUE(run([&](PcRaceContext& race) {
        RaceEndWorkUser user{&end(), &race.memory};
        const velora::driving::PcEventWorkServices work = race_end_work_services(user);
        const std::uint32_t a = work.allocate(work.user, 64);
        race.memory.put32(a + 60, 1);
        work.release(work.user, a);
        EXPECT_EQ(race.memory.u32(a + 60), 1u);
        // The player car's slot words through 0x799D18.
        EXPECT_TRUE(race_end_car_slot_write(race.memory, 0x799D18, 0x1234));
        EXPECT_EQ(race.memory.u32(0x7804B0 + 0x1054), 0x1234u);
        EXPECT_EQ(race.memory.u8(0x7804B0 + 0x10), 0x34);
        EXPECT_FALSE(race_end_car_slot_write(race.memory, 0x7FFF0000, 1));  // the variable is not mapped
        // From here 0x7804B0 itself serves as the pointer variable, so its content can be set to
        // the targets that must be refused.
        race.memory.put32(0x7804B0, 0);
        EXPECT_FALSE(race_end_car_slot_write(race.memory, 0x7804B0, 1));   // target 0
        // A target whose slot word is outside every mapping: refused, and the
        // variable itself left as it was.
        race.memory.put32(0x7804B0, 0x7FFF0000);
        EXPECT_FALSE(race_end_car_slot_write(race.memory, 0x7804B0, 0x5678));
        EXPECT_EQ(race.memory.u32(0x7804B0), 0x7FFF0000u);
    }));
}

// ---- Event work -----------------------------------------------------------------

TEST_F(Runner, WorkAddressesGoUpInWholePagesAndMapAtOnce) {
    std::vector<std::uint32_t> got;
    run([&](PcRaceContext& race) {
        // Sizes round up to pages of 0x1000: 1, 5000, 0, 4096 and 4097 bytes take 1, 2, 1, 1 and 2
        // pages. A request for 0 still takes a page, so its address is not shared with the next
        // block.
        for (std::uint32_t n : {1u, 5000u, 0u, 4096u, 4097u}) got.push_back(race_end_allocate(end(), &race.memory, n));
        race.memory.put32(0x7E001000 + 8188, 5);  // the second block's last word
    });
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0x7E000000, 0x7E001000, 0x7E003000, 0x7E004000, 0x7E005000}));
    EXPECT_EQ(end().next_allocation, 0x7E007000u);
    // The next run maps every block again.
    run([&](PcRaceContext& race) { EXPECT_EQ(race.memory.u32(0x7E001000 + 8188), 5u); });
}

TEST_F(Runner, AReleasedBlockLivesUntilItsRunEnds) {
    std::uint32_t a = 0;
    run([&](PcRaceContext& race) {
        a = race_end_allocate(end(), &race.memory, 100);
        race.memory.put32(a, 0xCAFE);
        race_end_release(end(), a);
        // The running map still points at it: it reads, not freed memory.
        EXPECT_EQ(race.memory.u32(a), 0xCAFEu);
        // Below the ceiling a gap of this run is not handed out again.
        EXPECT_EQ(race_end_allocate(end(), &race.memory, 100), a + 0x1000);
    });
    // A block released during a run is parked until the run ends; then its bytes go and its range
    // becomes a gap, 100 bytes counting as the whole page 0x1000.
    EXPECT_TRUE(end().released_in_run.empty());
    EXPECT_EQ(end().free_gaps.at(a), 0x1000u);
    run([&](PcRaceContext& race) { EXPECT_THROW(race.memory.u32(a), PcRaceUnmapped); });
    // Releases below the ceiling do not bring addresses back.
    EXPECT_EQ(race_end_allocate(end(), nullptr, 1), a + 0x2000);
}

// Without a run in progress a release turns into a gap at once. Blocks a, b and c lie back to back
// at offsets 0, 0x1000 and 0x4000 and end at 0x6000, so the gaps join whatever the order of
// release.
TEST_F(Runner, AtTheCeilingTheLowestReleasedGapThatFitsIsTaken) {
    NativeRaceEnd& e = end();
    const std::uint32_t a = race_end_allocate(e, nullptr, 0x1000);
    const std::uint32_t b = race_end_allocate(e, nullptr, 0x3000);
    const std::uint32_t c = race_end_allocate(e, nullptr, 0x2000);
    race_end_release(e, b);
    race_end_release(e, c);  // b and c join: 0x5000 bytes
    race_end_release(e, a);  // and a: 0x6000
    // Moving the next address up by hand leaves one page below the ceiling; the request that fits
    // it exactly still goes there, and later ones must use the gap.
    e.next_allocation = kRaceEndHeapCeiling - 0x1000;
    EXPECT_EQ(race_end_allocate(e, nullptr, 0x1000), kRaceEndHeapCeiling - 0x1000);  // still fits below
    // Pieces are cut from the low end of the gap: 0x2000 leaves 0x4000 at a + 0x2000, then 0x1000
    // leaves 0x3000 at a + 0x3000. The failed request for 0x4000 returns 0 and leaves the gap
    // whole, so 0x3000 then uses it up exactly.
    EXPECT_EQ(race_end_allocate(e, nullptr, 0x2000), a);
    EXPECT_EQ(race_end_allocate(e, nullptr, 0x1000), a + 0x2000);
    EXPECT_EQ(race_end_allocate(e, nullptr, 0x4000), 0u);  // 0x3000 left: none fits
    EXPECT_EQ(race_end_allocate(e, nullptr, 0x3000), a + 0x3000);
    EXPECT_EQ(race_end_allocate(e, nullptr, 1), 0u);
    EXPECT_TRUE(e.free_gaps.empty());
}

// Many races: each allocates its event work in one run and releases it in a
// later one, as the event control does from race to race.
TEST_F(Runner, ManyRacesNeverRunOutNorReachTheScratchBlocks) {
    // These take 1, 18, 2, 1 and 3 pages, 0x19000 bytes a race. Over 12000 races, with no address
    // reused, they would climb from 0x7E000000 to 0xC73E0000, far past the scratch window, so the
    // test depends on gaps being taken again.
    const std::uint32_t sizes[] = {1024, 70000, 5000, 300, 12288};
    std::vector<std::uint32_t> held;
    for (int race_number = 0; race_number < 12000; ++race_number) {
        run([&](PcRaceContext& race) {
            // The releases come before the allocations of the same run, but those blocks are
            // parked until it ends, so a race cannot get the addresses it has just given back.
            for (std::uint32_t address : held) race_end_release(end(), address);
            held.clear();
            for (std::uint32_t n : sizes) {
                const std::uint32_t a = race_end_allocate(end(), &race.memory, n);
                ASSERT_NE(a, 0u) << race_number;
                // The sum is made in 64 bits so that it cannot wrap and look small.
                ASSERT_LT(std::uint64_t{a} + n, std::uint64_t{kRaceEndHeapCeiling}) << race_number;
                race.memory.put8(a + n - 1, 1);
                held.push_back(a);
            }
        });
        // A failed ASSERT returns from the lambda alone, so the loop has to stop here or it would
        // go on for the remaining races.
        if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(end().latched());
    // Only the last race's five blocks may remain; a higher count would mean that released blocks
    // are being kept.
    EXPECT_LE(end().allocations.size(), std::size(sizes));
}

}  // namespace
