// The LAN services through the fixture: the race set-up record's pack,
// unpack, group rule and random choices; the service listener and its stop;
// the interface list and the local address; the transition globals; the race pack and car class
// queries.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "install/category_files.h"
#include "network_fixture.h"
#include "tests/support/race_count_cases.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace lan_services_tests {

// Guest addresses the tests share. In the set-up record at kRecord, byte +7 is the group level,
// byte +8 turns the group rule off, the word at +16 holds the course bits and the name takes the
// sixteen bytes from +20. kGroups is a row of thirty words, one for each course.
constexpr std::uint32_t kRecord = 0x65A7A4, kOptions = 0x84B370, kProfile = 0x7C23E0, kGroups = 0x5E3104;

class LanServicesTest : public NetworkTest {
protected:
    // The guest's random generator runs on this word through the module's rand_seed pointer, so a
    // test can spoil the state before a run and read afterwards how far it moved.
    std::uint32_t seed = 0;
    void SetUp() override {
        NetworkTest::SetUp();
        // Guest windows for the globals the routines under test read and write, laid before
        // anything runs. kRecord lies 0xA4 bytes into this one, so the record, its name and the
        // bytes just after it share one window.
        f.block(0x65A700, 0x100);
        f.block(kOptions, 0x60);
        f.block(0x659A00, 0x100);
        f.block(kProfile, 0x400);
        f.block(0x850B00, 0x20);
        f.block(0x7D6800, 0x100);
        f.block(0x830000, 0x8000);
        f.block(0x98A600, 0x200);
        f.block(0x85AF00, 0x400);
        f.block(0x84A900, 0x200);
        f.block(0x68A600, 0x100);
        f.block(0x5E3100, 0x100);
        f.block(0x84D900, 0x100);
        f.module.rand_seed = &seed;
        // The course test on a record, by the courses' bits.
        f.stand_in(0x491090, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            // Course number to bit number in the word at +16 of the object passed in ecx. Course 2
            // is bit 8 and course 20 is bit 29. The zeros for courses 1 and 4 are not read, since
            // those two are answered before the lookup. No other entry is 0, 2, 30 or 31, which is
            // why these four bits belong to no course.
            static constexpr std::uint8_t kBit[30] = {4,  0,  8,  24, 0,  28, 10, 6,  26, 22, 12, 14, 16, 18, 20,
                                                      5,  1,  9,  25, 3,  29, 11, 7,  27, 23, 13, 15, 17, 19, 21};
            const std::uint32_t n = c.args[0];
            // Anything past course 29 counts as closed, and the check also keeps the index inside
            // the table.
            if (n > 29) return 0u;
            if (n == 1 || n == 4) return 1u;
            return (x.u32(c.ecx + 16) >> kBit[n]) & 1u;
        });
        // One handler serves two runtime routines and tells them apart by the call's address. A
        // call to 0x5801A7 is only noted in frees and gives nothing back, so a test can still read
        // an object after its destructor has released it. The other address is passed on to the
        // shared runtime emulation.
        for (const std::uint32_t crt : {0x581780u, 0x5801A7u})
            f.stand_in(crt, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
                if (c.address == 0x5801A7) {
                    frees.push_back(c.args[0]);
                    return 0u;
                }
                // This heap lives for one call, so nothing taken from it would carry over to the
                // next.
                platform::GuestHeap heap{0x100000, 0x1000};
                std::uint32_t r = 0;
                platform::translated_crt_call(x.memory, heap, c, r);
                return r;
            });
    }
    // The course groups of courses 0 to 29 in the image.
    void groups(std::vector<std::uint32_t> g) {
        // Short lists are padded with zeros, so each call rewrites all thirty words and no group
        // of an earlier case is left behind.
        g.resize(30, 0);
        for (std::uint32_t i = 0; i < 30; ++i) f.put32(kGroups + 4 * i, g[i]);
    }
    // Sets the word at +16 that the course test reads when the record itself is the object asked
    // about.
    void mask(std::uint32_t m) { f.put32(kRecord + 16, m); }
    std::string name_at(std::uint32_t data, std::uint32_t i) { return guest_text(f.u32(data + 4 * i)); }
};

// ---- The set-up record --------------------------------------------------------------------

TEST_F(LanServicesTest, PackAndUnpackCarryBytesSignExtendedAndTheName) {
    groups({});
    // Option words in the order of the record bytes they pack into, not in address order: entries
    // 0 to 5 go to bytes 0 to 5, the next three to bytes 7, 8 and 9, then one to byte 11 and the
    // last to byte 14. The word at 0x84B378 is left out because the unpack does not write it.
    const std::uint32_t words[] = {0x84B370, 0x84B374, 0x84B384, 0x84B37C, 0x84B388, 0x84B38C,
                                   0x84B394, 0x84B390, 0x84B398, 0x84B39C, 0x84B380};
    // The values show both halves of the conversion. 200 packs to 0xC8, which is negative as a
    // signed byte, and 0x100 + i has a bit above the low byte that packing must drop, leaving i.
    for (std::uint32_t i = 0; i < 11; ++i) f.put32(words[i], i == 0 ? 200 : 0x100 + i);
    f.put32(0x84B394, 0);  // group level 0: the rule leaves it
    f.put32(0x659A54, 0x1234);
    // The name fills its sixteen bytes without a NUL, and the 'Z' that follows would land in
    // record byte +36 if the copy ran until it met one.
    for (std::uint32_t i = 0; i < 16; ++i) f.put8(0x84B3A0 + i, static_cast<std::uint8_t>('A' + i));
    f.put8(0x84B3B0, 'Z');
    // Filled, so that a byte no option names shows a write.
    for (std::uint32_t i = 0; i < 40; ++i) f.put8(kRecord + i, 0xA5);
    mask(0xFFFFFFFFu);  // bits 0, 2, 30 and 31 are not the courses'
    f.block(kProfile + 40, 8);
    // The snapshot is taken once all inputs are in place, since anything the test itself wrote
    // after it would be counted as the routine's. wrote() then holds the routine to exactly the
    // listed bytes, so both a missing write and an extra one fail.
    const auto pack = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x491370, kRecord, {}).removed, 0u);
    // Bytes 6, 10 and 15, and the byte after the name, are no option's.
    std::vector<std::uint8_t> name(16);
    for (std::uint32_t i = 0; i < 16; ++i) name[i] = static_cast<std::uint8_t>('A' + i);
    EXPECT_TRUE(pack.wrote(test_support::GuestWrites()
                               .bytes(kRecord, {0xC8, 1, 2, 3, 4, 5})
                               .bytes(kRecord + 7, {0, 7, 8})
                               .bytes(kRecord + 11, {9, 0x34, 3 + 2, 0x0A})
                               .u32(kRecord + 16, 0xC0000005u)  // no course open: every course bit cleared
                               .bytes(kRecord + 20, name)));  // 16 characters, no NUL

    // A filler no unpacked value equals, with bits above the low byte, so a word that is skipped
    // or only partly written shows. The loop ends at 0x84B3A0, where the name begins.
    for (std::uint32_t a = kOptions; a < kOptions + 0x30; a += 4) f.put32(a, 0x5555);
    // Characters after the NUL must not be carried over. The record's name still holds letters
    // from the pack beyond these seven bytes, and the option's name is expected to be padded with
    // NULs instead.
    f.write(kRecord + 20, {'h', 'o', 's', 't', 0, 'x', 'x'});
    const auto unpack = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x490F50, kRecord, {}).removed, 0u);
    // The third option word and the byte after the name (16 bytes at most)
    // are not written.
    test_support::GuestWrites options;
    // Expected words in the order of the words array. Byte 0xC8 comes back as 0xFFFFFFC8, that is
    // -56 and not 200, while the small values return without the 0x100 they were packed from.
    const std::uint32_t unpacked[] = {static_cast<std::uint32_t>(-56), 1, 2, 3, 4, 5, 0, 7, 8, 9, 0x0A};
    for (std::uint32_t i = 0; i < 11; ++i) options.u32(words[i], unpacked[i]);
    options.bytes(0x84B3A0, {'h', 'o', 's', 't', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(unpack.wrote(options));
}

// With each profile byte from +40 on set, all courses test as open. The result 0x3FFFFFFA is bits
// 1 and 3 to 29, the 28 bits that the course table names.
TEST_F(LanServicesTest, PackCopiesTheOpenCoursesIntoTheMask) {
    groups({});
    for (std::uint32_t i = 0; i < 0x80; ++i) f.put8(kProfile + 40 + i, 0xFF);
    mask(0);
    f.run(0x491370, kRecord, {});
    // Every course but 1 and 4 has its bit; bits 0, 2, 30 and 31 stay clear.
    EXPECT_EQ(f.u32(kRecord + 16), 0x3FFFFFFAu);
}

// One run of the group rule: level and off go to record bytes +7 and +8, mask to the course bits,
// and groups to courses 0 onward with zeros for the rest. The field after is the level expected
// once the rule has run.
struct GroupCase {
    const char* what;
    std::uint8_t level, off;
    std::uint32_t mask;
    std::vector<std::uint32_t> groups;
    std::uint8_t after;
};

// The rule lowers the level one step at a time until the level's needs are met, all within one
// call. A group counts only if its course is enabled. In the case starting at 3 with mask bit 4,
// course 0 is enabled and brings group 14, and course 1 counts regardless and brings 15. Group 17
// is absent, so the level drops to 2 and rests there.
TEST_F(LanServicesTest, GroupRuleCases) {
    // Course bits: 0 -> 4, 2 -> 8, 3 -> 24, 20 -> 29. Courses 1 and 4 always count.
    const GroupCase cases[] = {
        {"the rule turned off keeps the level", 4, 1, 0, {}, 4},
        {"level 0 is never raised", 0, 0, 0xFFFFFFFF, {14, 14, 14, 14, 14}, 0},
        {"4 with a late course stays", 4, 0, 1u << 29, {0, 17, 15, 0, 14}, 4},
        {"4 without late courses, all groups present: 3", 4, 0, 0, {0, 17, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
        {"4 with nothing needed present: down to 0 in one call", 4, 0, 0, {}, 0},
        {"3 without group 17 but with 15 and 14: 2", 3, 0, 1u << 4, {14, 15}, 2},
        {"3 needs no late course", 3, 0, 0, {0, 18}, 3},
        {"2 with group 16 stays", 2, 0, 0, {0, 0, 0, 0, 16}, 2},
        {"1 with group 14 from an enabled course stays", 1, 0, 1u << 24, {0, 0, 0, 14}, 1},
        {"1 whose group 14 course is not enabled: 0", 1, 0, 0, {0, 0, 0, 14}, 0},
        {"2 lowered to 1 and then to 0", 2, 0, 0, {}, 0},
    };
    for (const GroupCase& c : cases) {
        groups(c.groups);
        f.put8(kRecord + 7, c.level);
        f.put8(kRecord + 8, c.off);
        f.write(kRecord + 9, {0xA5, 0xA5, 0xA5});  // so that a write beside the level shows
        mask(c.mask);
        f.calls.clear();
        const auto rule = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x491280, kRecord, {}).removed, 0u) << c.what;
        // The level alone, and only when it is lowered.
        test_support::GuestWrites lowered;
        // When the level stays, the expected set is empty, so even a touched neighbour byte fails
        // the case.
        if (c.after != c.level) lowered.u8(kRecord + 7, c.after);
        EXPECT_TRUE(rule.wrote(lowered)) << c.what;
    }
}

TEST_F(LanServicesTest, RandomChoicesFollowTheUpdateCountAsTheSeed) {
    // The Microsoft C runtime's rand step, kept here as an independent model. From seed 0 the
    // state becomes 2531011, and its bits 16 to 30 give 38.
    auto draw = [](std::uint32_t& s) {
        s = s * 214013u + 2531011u;
        return (s >> 16) & 0x7FFF;
    };
    for (const std::uint32_t count : {0u, 1u, 77u, 0xFFFFFFFFu}) {
        f.put32(0x850B18, count);
        // A leftover state that differs from each count, so a routine that did not seed from the
        // count would draw other numbers.
        seed = 0xABCDEF;
        // Filled, so that each choice and a write beside one shows.
        for (std::uint32_t i = 0; i < 12; ++i) f.put8(kRecord + i, 0xA5);
        const auto choices = test_support::GuestDiff::writable(f.memory);
        f.run(0x490FD0, kRecord, {});
        std::uint32_t s = count;
        // The order of the draws is part of the contract, as each takes the next number of one
        // sequence. A draw of 3 folds to mode 0, and the mode then sets the range of the second
        // draw. For count 0 the numbers are 38, 7719, 21238, 2437 and 8855, giving mode 2, laps 3,
        // off 0, b9 0 and b11 1.
        const std::uint32_t m = draw(s) % 4, mode = m == 3 ? 0 : m;
        const std::uint32_t laps = draw(s) % (mode == 0 ? 2 : mode == 1 ? 20 : 4), off = draw(s) % 2;
        const std::uint32_t b9 = draw(s) % 100 > 49 ? 1u : 0u, b11 = draw(s) % 100 > 49 ? 1u : 0u;
        EXPECT_TRUE(choices.wrote(test_support::GuestWrites()
                                      .bytes(kRecord + 4, {static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(laps)})
                                      .bytes(kRecord + 8, {static_cast<std::uint8_t>(off), static_cast<std::uint8_t>(b9)})
                                      .u8(kRecord + 11, static_cast<std::uint8_t>(b11))))
            << count;
        EXPECT_EQ(seed, s) << "five numbers after the seeding";
        const auto first = f.read(kRecord, 12);
        // Another starting state for the second run. Comparing all twelve bytes shows that the
        // choices depend on the count alone and not on what the generator held before.
        seed = 1;
        f.run(0x490FD0, kRecord, {});
        EXPECT_EQ(f.read(kRecord, 12), first) << "the same count gives the same choices";
    }
}

// ---- The service listener and descriptor ----------------------------------------------------

TEST_F(LanServicesTest, ListenerConstructResetRequestAndDestroy) {
    // Stands for the base class's constructor, which leaves its own class word at the object's
    // start. The listener's constructor must put 0x5C1C78 over it afterwards, and the destructor
    // below brings 0x627C30 back.
    f.stand_in(0x48FFF0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, 0x627C30);
        return 0u;
    });
    const std::uint32_t o = 0x83612C;
    // No field the constructor sets is 0xEE, so bytes it leaves alone can be told from those it
    // clears.
    for (std::uint32_t i = 0; i < 0x28; ++i) f.put8(o + i, 0xEE);
    const auto made = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x494220, o, {}).eax, o);
    // Byte +0x19 (the service step's), +0x1B and the words +0x1C and +0x20
    // are left.
    EXPECT_TRUE(made.wrote(test_support::GuestWrites()
                               .u32(o, 0x5C1C78)
                               .bytes(o + 4, {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})
                               .u32(o + 0x14, 0)
                               .u8(o + 0x18, 0)
                               .u8(o + 0x1A, 0)
                               .u32(o + 0x24, 0)));

    // Raised first because a clear over a zero would not show in the difference. The request is
    // expected to lower this byte and raise its neighbour at 0x7D68C9.
    f.put8(0x7D68CA, 1);
    f.put32(o + 8, 0x0102);  // an event pending, so that its clearing shows
    f.put32(o + 12, 0x0304);
    const auto request = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4942B0, o, {}).removed, 0u);
    EXPECT_TRUE(request.wrote(test_support::GuestWrites()
                                  .u32(o + 0x14, 6)
                                  .u32(o + 4, 1)
                                  .u32(o + 8, 0)
                                  .u32(o + 12, 0xFFFFFFFF)
                                  .u8(0x7D68C9, 1)
                                  .u8(0x7D68CA, 0)));

    // Only the fields that the request left at their reset values are dirtied here. The words at
    // +0x14 and +4 still hold 6 and 1 from the request above, so this step relies on following it.
    f.put32(o + 0x24, 9);
    f.put32(o + 8, 3);
    f.put32(o + 12, 5);
    const auto reset = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x494260, o, {}).removed, 0u);
    EXPECT_TRUE(reset.wrote(test_support::GuestWrites()
                                .u32(o + 0x14, 0)
                                .u32(o + 0x24, 0)
                                .u32(o + 4, 0)
                                .u32(o + 8, 0)
                                .u32(o + 12, 0xFFFFFFFF)));

    // The argument selects whether the storage is freed as well: with 0 the object is only
    // destroyed, with 1 its address must reach the free routine once. Either way the object's
    // address is returned and the routine removes its one argument.
    for (const std::uint32_t flags : {0u, 1u}) {
        // The previous pass ended with the base's class word, so the listener's own is put back,
        // or the second pass would have no change to show.
        f.put32(o, 0x5C1C78);
        frees.clear();
        const auto gone = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x494240, o, {flags});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax, o);
        EXPECT_TRUE(gone.wrote(test_support::GuestWrites().u32(o, 0x627C30))) << flags;
        EXPECT_EQ(frees, flags ? std::vector<std::uint32_t>{o} : std::vector<std::uint32_t>{}) << flags;
    }
}

TEST_F(LanServicesTest, StopShutsTheClientDownAndFreesTheLobbyObject) {
    // The set's own shutdown, update and lobby object destructor run on an
    // idle client; the client's state word says whether it stopped. The lobby's
    // description record shows its destructor ran: its vtable word ends as
    // the record base's.
    const std::uint32_t lobby = 0x0B000400, client = f.bump(0x400), tib = f.bump(0x40);
    // The first word of the thread block heads the exception handler chain, and 0xFFFFFFFF marks
    // its end. The destructors run here link their frames onto it.
    f.put32(tib, 0xFFFFFFFF);
    f.module.tib = tib;
    constexpr std::uint32_t kUntouched = 0x5A5A5A5A, kRecordBase = 0x5EB7B8;
    // Run before the holder's pointer is filled in, so this is the path with no lobby to stop: AL
    // is 0 and no outside routine is called.
    EXPECT_EQ(f.run(0x494410, 0x83612C, {}).eax & 0xFF, 0u);
    EXPECT_TRUE(f.calls.empty()) << "no holder: nothing is called";

    f.put32(0x98A6FC, lobby);
    f.put32(lobby + 8, client);
    // A marker in the description record's class word inside the lobby object. Only a destructor
    // that really ran changes it to kRecordBase.
    f.put32(lobby + 12, kUntouched);
    frees.clear();
    EXPECT_EQ(f.run(0x494410, 0x83612C, {}).eax & 0xFF, 0u);
    // The client's state word (+160) at 0: stopped at once.
    EXPECT_EQ(f.u32(lobby + 12), kRecordBase) << "the lobby object destroyed";
    // The lobby is counted rather than the whole list compared, so other blocks released along the
    // way do not matter, but a double release of the lobby fails.
    EXPECT_EQ(std::count(frees.begin(), frees.end(), lobby), 1);
    // The global must be emptied too, or a later stop would go through a pointer to a freed
    // object.
    EXPECT_EQ(f.u32(0x98A6FC), 0u);

    // The shutdown leaves the client's state word at 0 and the set's own
    // state getter reads it, so the stop's bound of 1,000 updates is not
    // reached from here.
}

// ---- The library's counted word arrays and the service descriptor -----------------------

TEST_F(LanServicesTest, WordArrayElementCases) {
    // The array's three words are its data address, its capacity and its count. Capacity 2 over
    // count 1 makes index 1 lie inside the storage but outside the array, so the test shows that
    // the count is the bound.
    const std::uint32_t array = f.bump(12), data = f.bump(8);
    f.put32(array, data);
    f.put32(array + 4, 2);
    f.put32(array + 8, 1);
    const auto r = f.run(0x494370, array, {0});
    EXPECT_EQ(r.eax, data) << "index 0 is the data address itself";
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(logs.empty());
    // At or past the count, unsigned: logged as the game logs it, then refused.
    for (const std::uint32_t index : {1u, 0xFFFFFFFFu}) {
        logs.clear();
        EXPECT_NE(test_support::thrown<std::exception>([&] { f.run(0x494370, array, {index}); })
                      .find("network: bdArray index out of range (494370)"),
                  std::string::npos)
            << index;
        ASSERT_EQ(logs.size(), 1u) << index;
        EXPECT_EQ(logs[0].site[0], 0x627D88u);
        EXPECT_EQ(logs[0].site[1], 0x5C1C88u);
        EXPECT_EQ(logs[0].site[2], 104u);
        EXPECT_EQ(logs[0].site[3], 0x627E10u);
        EXPECT_EQ(logs[0].text, 0x6255D5u);
        EXPECT_EQ(logs[0].format, 0x627D5Cu);
    }
}

TEST_F(LanServicesTest, WordArrayDestructionMarksEachElementAndReleasesTheStorage) {
    // The storage holds four words but only the first count of them are elements. With a count of
    // 3, words 0 to 2 must become 0xDEADBEEF while word 3 keeps 0x103. With 0, none is marked.
    for (const std::uint32_t count : {0u, 3u}) {
        const std::uint32_t array = f.bump(12), data = f.bump(16);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(data + 4 * i, 0x100 + i);
        f.put32(array, data);
        f.put32(array + 4, 4);
        f.put32(array + 8, count);
        frees.clear();
        EXPECT_EQ(f.run(0x4943D0, array, {}).removed, 0u);
        for (std::uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(f.u32(data + 4 * i), i < count ? 0xDEADBEEFu : 0x100 + i) << count << " " << i;
        EXPECT_EQ(frees, std::vector<std::uint32_t>{data}) << "an empty array's storage is released too";
        for (std::uint32_t o : {0u, 4u, 8u}) EXPECT_EQ(f.u32(array + o), 0u) << count << " " << o;
    }
}

TEST_F(LanServicesTest, FreshDescriptor) {
    const char* names[4] = {"one", "two", "three", "four"};
    const std::uint32_t at[4] = {0x5C1D28, 0x5C1D10, 0x5C1CF8, 0x5C1CE0};
    // The terminating NUL is laid with each name, as the routine has to find where the text ends.
    for (int i = 0; i < 4; ++i) f.image(at[i], std::vector<std::uint8_t>(names[i], names[i] + std::strlen(names[i]) + 1));
    f.image32(0x628244, {0x40200000});
    // The name list grows in the set; its element copies keep a frame on
    // the exception chain.
    const std::uint32_t tib = f.bump(0x40);
    f.module.tib = tib;
    f.put32(tib, 0xFFFFFFFF);
    const std::uint32_t d = f.bump(40);
    // Filler under the whole descriptor, so a field that its constructor forgot would read as
    // 0xCCCCCCCC and not pass by chance for a zero.
    for (std::uint32_t o = 0; o < 40; o += 4) f.put32(d + o, 0xCCCCCCCC);
    const auto r = f.run(0x4944A0, d, {});
    EXPECT_EQ(r.eax, d);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u8(d), 0u);
    EXPECT_EQ(f.u16(d + 2), 0x0C02);
    EXPECT_EQ(f.u16(d + 0x14), 0x0C02);
    EXPECT_EQ(f.u32(d + 4), 0u);
    EXPECT_EQ(f.u32(d + 0x24), 0x40200000u);
    // Grown three times, to 1, 2 and 4 elements: blocks of 4, 8 and 16
    // bytes between the names' own.
    std::vector<std::uint32_t> element_blocks;
    // Sizes below 64 are taken to be the list's element blocks. This holds only while the
    // allocations for the names themselves are larger, as a smaller one would appear among 4, 8
    // and 16.
    for (const PcRaceCall& c : f.calls_to(kNetAlloc))
        if (c.args[0] < 64) element_blocks.push_back(c.args[0]);
    EXPECT_EQ(element_blocks, (std::vector<std::uint32_t>{4, 8, 16}));
    EXPECT_EQ(f.u32(d + 0x0C), 4u);
    // Asserted, since the loop below follows one pointer per element and would otherwise walk past
    // the list.
    ASSERT_EQ(f.u32(d + 0x10), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        // The list's data word points at a row of handles, each being the address of a name's
        // characters. The reference count sits in a header twelve bytes before those characters.
        const std::uint32_t chars = f.u32(f.u32(d + 8) + 4 * i);
        EXPECT_EQ(guest_text(chars), names[i]) << i;
        EXPECT_EQ(f.u32(chars - 12), 1u) << "the passing handle let go: one reference left";
    }
    for (std::uint32_t o : {0x18u, 0x1Cu, 0x20u}) EXPECT_EQ(f.u32(d + o), 0u) << "no address yet";
}

// ---- Interfaces and the local address -----------------------------------------------------

std::uint32_t ip(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return a | (b << 8) | (c << 16) | (static_cast<std::uint32_t>(d) << 24);
}

struct AddressCase {
    const char* what;
    std::vector<std::uint32_t> entries;
    std::uint32_t chosen;
};

TEST_F(LanServicesTest, LocalAddressCases) {
    const AddressCase cases[] = {
        {"first outside the excluded ranges", {ip(127, 0, 0, 1), ip(192, 168, 1, 5), ip(10, 0, 0, 2), ip(172, 16, 0, 9)},
         ip(172, 16, 0, 9)},
        {"second pass: 192.168", {ip(127, 0, 0, 1), ip(192, 168, 1, 5)}, 0x0501A8C0},
        {"second pass: 10/8", {ip(127, 0, 0, 1), ip(10, 1, 2, 3)}, ip(10, 1, 2, 3)},
        {"loopback alone", {ip(127, 0, 0, 1)}, 0},
        {"empty", {}, 0},
        {"192.169 is not excluded", {ip(10, 0, 0, 1), ip(192, 169, 0, 1)}, ip(192, 169, 0, 1)},
        {"0.0.0.0 is not excluded", {ip(0, 0, 0, 0), ip(8, 8, 8, 8)}, 0},
    };
    for (const AddressCase& c : cases) {
        // Entries are 76 bytes apart and the address is 8 bytes into each, so this starts 8 past
        // the table's base at 0x85AFB8. Ten entries fill 760 bytes and end exactly at the count
        // word, 0x85B2B0. Entries left by a longer case lie past the new count and must be
        // ignored.
        for (std::uint32_t i = 0; i < c.entries.size(); ++i) f.put32(0x85AFC0 + 76 * i, c.entries[i]);
        f.put32(0x85B2B0, static_cast<std::uint32_t>(c.entries.size()));
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x516DC0, 0x85B2B0, {});
        EXPECT_EQ(r.eax, c.chosen) << c.what;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << c.what << ": a question only";
    }
    f.put32(0x85B2B0, 0xFFFFFFFF);
    EXPECT_EQ(f.run(0x516DC0, 0x85B2B0, {}).eax, 0u) << "a negative count";
}

// One listing call. The fields answer and bytes are what the faked import returns and reports as
// written, result is the low byte of the routine's answer, and the counts are the table's before
// and after.
struct ListingCase {
    const char* what;
    std::uint32_t socket, answer, bytes, count_before;
    std::uint32_t result, count_after;
    bool error_asked;
};

// Globals because the import hook is a plain function and can capture nothing. Each case sets them
// again before its run.
std::uint32_t g_listing_bytes = 0, g_listing_answer = 0;
std::vector<std::uint32_t> g_listing_args;
bool g_error_asked = false;

// Plays the two socket imports whose addresses the test places in the import table, and returns
// false for any other target to show that it did not handle it.
bool listing_import(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (target == 0xFA30000) {
        g_listing_args.clear();
        // The nine arguments have the shape of Winsock's WSAIoctl. The seventh points to where the
        // byte count goes, and the callee removes all nine, hence 36 bytes.
        for (std::uint32_t i = 0; i < 9; ++i) g_listing_args.push_back(platform::translated_arg(cpu, i));
        vlrx86::wr32(cpu, g_listing_args[6], g_listing_bytes);
        platform::translated_return(cpu, g_listing_answer, 36);
        return true;
    }
    if (target == 0xFA30004) {
        g_error_asked = true;
        platform::translated_return(cpu, 10050, 0);
        return true;
    }
    return false;
}

TEST_F(LanServicesTest, InterfaceListingCases) {
    f.image32(0x59623C, {0xFA30000, 0xFA30004});
    f.module.import_hook = &listing_import;
    // The count is the bytes reported divided by 76, rounded down: 152 gives 2, and 75 gives 0 and
    // a failed result. A refused call keeps the old count of 3 even though 76 bytes were reported,
    // and it alone asks for the error code.
    const ListingCase cases[] = {
        {"no socket empties the table", 0xFFFFFFFF, 0, 0, 3, 0, 0, false},
        {"two entries", 7, 0, 152, 0, 1, 2, false},
        {"75 bytes: no entry", 7, 0, 75, 3, 0, 0, false},
        {"a failure keeps the table", 7, 0xFFFFFFFF, 76, 3, 0, 3, true},
    };
    for (const ListingCase& c : cases) {
        g_listing_bytes = c.bytes;
        g_listing_answer = c.answer;
        g_error_asked = false;
        g_listing_args.clear();
        f.put32(0x85B2B0, c.count_before);
        for (std::uint32_t a = 0x85AFB8; a < 0x85AFB8 + 760; a += 4) f.put32(a, 0xA5A5A5A5);
        const auto listed = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x516D10, 0x85B2B0, {c.socket});
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.what;
        // The count alone: the entries are the listing's own.
        test_support::GuestWrites counted;
        if (c.count_after != c.count_before) counted.u32(0x85B2B0, c.count_after);
        EXPECT_TRUE(listed.wrote(counted)) << c.what;
        EXPECT_EQ(g_error_asked, c.error_asked) << c.what;
        // Without a socket the import must not be reached, so the argument list stays empty.
        // Otherwise the call has to pass the table's base and its full 760 bytes as the output
        // buffer.
        if (c.socket != 0xFFFFFFFF) {
            ASSERT_EQ(g_listing_args.size(), 9u) << c.what;
            EXPECT_EQ(g_listing_args[0], c.socket);
            EXPECT_EQ(g_listing_args[1], 0x4004747Fu);
            EXPECT_EQ(g_listing_args[4], 0x85AFB8u);
            EXPECT_EQ(g_listing_args[5], 760u);
            EXPECT_EQ(g_listing_args[7], 0u);
        } else {
            EXPECT_TRUE(g_listing_args.empty());
        }
    }
    f.module.import_hook = nullptr;
}

// ---- Transition globals -------------------------------------------------------------------

TEST_F(LanServicesTest, TransitionGlobals) {
    // The globals' neighbours filled, so that a write beside one shows.
    for (std::uint32_t i = 0; i < 16; ++i) f.put8(0x84A9F8 + i, 0xCC), f.put8(0x68A668 + i, 0xCC);
    f.put8(0x84A9FD, 1);
    const auto read = test_support::GuestDiff::writable(f.memory);
    // The incoming eax has its upper three bytes set, so a getter that widened the flag to a whole
    // register would lose 0x123456.
    const auto a = f.run(0x4C50C0, 0, {}, 0x12345600);
    EXPECT_EQ(a.eax, 0x12345601u) << "AL only";
    EXPECT_TRUE(read.wrote(test_support::GuestWrites())) << "reading does not clear";
    const auto set = test_support::GuestDiff::writable(f.memory);
    const auto t = f.run(0x4C50E0, 0, {0xCAFE});
    EXPECT_EQ(t.eax, 0xCAFEu);
    EXPECT_EQ(t.removed, 0u);
    EXPECT_TRUE(set.wrote(test_support::GuestWrites().u32(0x68A670, 0xCAFE)));
    // Known values in the registers before the clear, which is expected to write its one byte and
    // hand back eax, ecx and edx as they came.
    f.registers.edx = 0x11, f.registers.ebx = 0x22, f.registers.esi = 0x33, f.registers.edi = 0x44;
    const auto clear = test_support::GuestDiff::writable(f.memory);
    const auto c = f.run(0x4C5110, 0x55, {}, 0x66);
    EXPECT_TRUE(clear.wrote(test_support::GuestWrites().u8(0x84A9FD, 0)));
    EXPECT_EQ(c.eax, 0x66u);
    EXPECT_EQ(c.ecx, 0x55u);
    EXPECT_EQ(c.edx, 0x11u);
}

// ---- Race pack and car class queries --------------------------------------------------------

class LanServicesPackTest : public LanServicesTest {
protected:
    // The test's own model of the name hash: a to z are folded to capitals, the hash is multiplied
    // by 131 and the character added. For "ab" that is 65 * 131 + 66 = 8581. Characters are added
    // as signed bytes, so one of 0x80 or more subtracts, and the sum wraps at 32 bits.
    static std::uint32_t hash(const std::string& s) {
        std::uint32_t h = 0;
        for (char ch : s) {
            unsigned char u = static_cast<unsigned char>(ch);
            if (u >= 'a' && u <= 'z') u = static_cast<unsigned char>(u - 32);
            h = h * 131u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(u)));
        }
        return h;
    }
    void SetUp() override {
        LanServicesTest::SetUp();
        f.stand_in(0x4F1260, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return hash(guest_text(c.eax)); });
    }
    // An index of the names' hashes in ascending (unsigned) order, each with
    // its count and offset, over a data base.
    std::uint32_t category(std::vector<std::pair<std::uint32_t, std::uint32_t>> entries) {
        // Lookups need the rows in ascending unsigned order. Offsets are given after the sort, so
        // which name gets 0x40 depends on the hashes and not on the caller's order.
        std::sort(entries.begin(), entries.end());
        const std::uint32_t index = f.bump(12 * static_cast<std::uint32_t>(entries.size() + 1));
        const std::uint32_t base = f.bump(0x400);
        // The number of entries is the first word of the data base, not of the index. The index
        // itself is only rows of hash, count and offset, twelve bytes each.
        f.put32(base, static_cast<std::uint32_t>(entries.size()));
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            f.put32(index + 12 * i, entries[i].first);
            f.put32(index + 12 * i + 4, entries[i].second);
            f.put32(index + 12 * i + 8, 0x40 + 0x100 * i);
        }
        // The category record pairs the index address with the data base at +4. The base is
        // returned because a lookup answers with base plus offset.
        const std::uint32_t record = 0x836350;
        f.put32(record, index);
        f.put32(record + 4, base);
        return base;
    }
};

TEST_F(LanServicesPackTest, IndexedLookupCases) {
    const std::uint32_t a = hash("ALPHA"), b = hash("beta");
    const std::uint32_t base = category({{a, 5}, {b, 7}});
    // The smaller hash owns offset 0x40 and the larger 0x140, so the expected address is picked by
    // comparing the two.
    const bool a_first = a < b;
    // Letter case differs from the strings that were hashed, so finding these relies on the
    // folding.
    const std::uint32_t name_a = text("alpha"), name_b = text("BETA"), name_c = text("gamma");
    // Each lookup a question only.
    const auto look = [&](std::uint32_t routine, std::uint32_t name) {
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, 0, {name, 0x836350});
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << std::hex << routine << " " << name;
        return r;
    };
    EXPECT_EQ(look(0x4F1A90, name_a).eax, base + (a_first ? 0x40 : 0x140));
    EXPECT_EQ(look(0x4F1BA0, name_a).eax, 5u);
    EXPECT_EQ(look(0x4F1BA0, name_b).eax, 7u);
    EXPECT_EQ(look(0x4F1BA0, name_b).removed, 0u);
    EXPECT_EQ(look(0x4F1A90, name_c).eax, 0u) << "a hash between or past the entries";
    EXPECT_EQ(look(0x4F1BA0, name_c).eax, 0u);
}

// One file's names on both sides of 2^31, in the unsigned order the file
// check holds the index to: each is found, as the native search finds it.
TEST_F(LanServicesPackTest, IndexedLookupComparesHashesUnsigned) {
    const char* const ta = "csc_data_2_ren_course_TA";
    const char* const course = "csc_data_2_ren_course";
    ASSERT_EQ(hash(ta), 0x30FD64D7u);
    ASSERT_EQ(hash(course), 0x86293179u);
    // Unsigned, 0x30FD64D7 comes first and gets offset 0x40. Read as signed, 0x86293179 is
    // negative and would come before it, so a signed search would look on the wrong side.
    const std::uint32_t base = category({{hash(ta), 3}, {hash(course), 9}});
    // The native search over the same index laid as its file.
    std::vector<std::uint8_t> file(8 + 3 * 12 + 0x200, 0);
    velora::driving::Bytes::store32(file.data(), 2);
    velora::driving::Bytes::store32(file.data() + 8, hash(ta));
    velora::driving::Bytes::store32(file.data() + 12, 3);
    velora::driving::Bytes::store32(file.data() + 16, 0x40);
    velora::driving::Bytes::store32(file.data() + 20, hash(course));
    velora::driving::Bytes::store32(file.data() + 24, 9);
    velora::driving::Bytes::store32(file.data() + 28, 0x140);
    velora::driving::PcRelocCategoryBlobR077 view;
    ASSERT_TRUE(velora::driving::course_reloc_blob_open_r077(file.data(), file.size(), view));
    for (const auto& [name, count, offset] : {std::tuple{ta, 3u, 0x40u}, std::tuple{course, 9u, 0x140u}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(f.run(0x4F1A90, 0, {text(name), 0x836350}).eax, base + offset);
        EXPECT_EQ(f.run(0x4F1BA0, 0, {text(name), 0x836350}).eax, count);
        EXPECT_EQ(velora::driving::runtime_category_records_4f1a90(name, view), file.data() + offset);
        EXPECT_EQ(velora::driving::runtime_category_count_4f1ba0(name, view), count);
    }
}

// A count of 0 still looks at entry 0, as the native search reads the entry
// after an empty table: its hash alone decides.
TEST_F(LanServicesPackTest, AnEmptyIndexStillLooksAtItsFirstEntry) {
    const std::uint32_t base = category({{hash("ALPHA"), 5}});
    // Only the count is set back to 0 while the row stays. A lookup that checked the count first
    // would answer 0 here where 5 is expected, and "beta" still misses because its hash differs.
    f.put32(base, 0);
    std::vector<std::uint8_t> file(8 + 12 + 0x100, 0);
    velora::driving::Bytes::store32(file.data() + 8, hash("ALPHA"));
    velora::driving::Bytes::store32(file.data() + 12, 5);
    velora::driving::Bytes::store32(file.data() + 16, 0x40);
    velora::driving::PcRelocCategoryBlobR077 view;
    ASSERT_TRUE(velora::driving::course_reloc_blob_open_r077(file.data(), file.size(), view));
    EXPECT_EQ(f.run(0x4F1BA0, 0, {text("alpha"), 0x836350}).eax, 5u);
    EXPECT_EQ(f.run(0x4F1A90, 0, {text("alpha"), 0x836350}).eax, base + 0x40);
    EXPECT_EQ(velora::driving::runtime_category_count_4f1ba0("alpha", view), 5u);
    EXPECT_EQ(f.run(0x4F1BA0, 0, {text("beta"), 0x836350}).eax, 0u);
    EXPECT_EQ(velora::driving::runtime_category_count_4f1ba0("beta", view), 0u);
}

TEST_F(LanServicesPackTest, FallbackLookupByName) {
    // A zero index address sends the lookups to the name tables.
    f.put32(0x836350, 0);
    f.put32(0x836354, 0);
    // The two tables as the category arrays keep them: one block each, the
    // cursor on it.
    const std::uint32_t names = f.bump(132), entries = f.bump(1028);
    for (const auto& [header, count, block] : {std::tuple{0x84D91Cu, 2u, names}, std::tuple{0x84D95Cu, 3u, entries}}) {
        f.put32(header, count);
        f.put32(header + 4, block);
        f.put32(header + 8, block);
        f.put32(header + 12, 0);
    }
    f.put32(names, text("one"));
    f.put32(names + 4, text("two"));
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Each 32-byte entry holds its records' address at +4, its category number at +8 and its
        // count at +12. A name's position in the name table is the category number searched for:
        // "two" is at 1, only the third entry carries 1, and so the answers are 0x7002 and 12.
        f.put32(entries + 32 * i + 4, 0x7000 + i);
        f.put32(entries + 32 * i + 8, i == 2 ? 1 : 5);
        f.put32(entries + 32 * i + 12, 10 + i);
    }
    EXPECT_EQ(f.run(0x4F1A90, 0, {text("two"), 0x836350}).eax, 0x7002u);
    EXPECT_EQ(f.run(0x4F1BA0, 0, {text("two"), 0x836350}).eax, 12u);
    EXPECT_EQ(f.run(0x4F1BA0, 0, {text("one"), 0x836350}).eax, 0u) << "no entry of category 0";
    EXPECT_EQ(f.run(0x4F1BA0, 0, {text("TWO"), 0x836350}).eax, 0u) << "names compared exactly";
}

TEST_F(LanServicesPackTest, KeyCountCases) {
    f.image(0x5C1D6C, {'r', 'a', 'c', 'e', 's', 0});
    const std::uint32_t base = category({{hash("races"), 4}});
    const std::uint32_t records = base + 0x40;
    // The first words of the 68-byte records. Selector 0 holds key 9 and matches three of them,
    // selector 1 holds 3 and matches one, and selector 2 holds 42 and matches none.
    const std::uint32_t keys[] = {9, 3, 9, 9};
    for (std::uint32_t i = 0; i < 4; ++i) f.put32(records + 68 * i, keys[i]);
    const std::uint32_t selectors = f.bump(32);
    f.put32(0x836370, selectors);
    f.put32(selectors, 9);
    f.put32(selectors + 8, 3);
    f.put32(selectors + 16, 42);
    // The state word must be 3 before the races are counted. At 2 the answer is 0 and the hash
    // routine is not called, so the index is not consulted at all.
    f.put32(0x836358, 2);
    auto asked = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x495930, 0, {0}).eax, 0u) << "not loaded";
    EXPECT_TRUE(asked.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls_to(0x4F1260).empty());
    f.put32(0x836358, 3);
    asked = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x495930, 0, {0}).eax, 3u);
    EXPECT_EQ(f.run(0x495930, 0, {1}).eax, 1u);
    EXPECT_EQ(f.run(0x495930, 0, {2}).eax, 0u) << "a key in no record";
    EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << "the counts write nothing";
    // Clears the count in the index's first row while the records stay, so the count is what
    // bounds the scan.
    f.put32(f.u32(0x836350) + 4, 0);
    EXPECT_EQ(f.run(0x495930, 0, {0}).eax, 0u) << "a record count of 0";
}

// The race count's shared cases, the races of each laid out as the guest's
// race category: its index holds the category name's hash, its data base the
// pack's race records, and its selector table the menus' race keys. The
// cases the guest layout cannot hold (no selector table, an entry past it,
// races not loaded, the pack's own refusals) are the native bodies' alone:
// the game trusts its selector index and its data.
TEST_F(LanServicesPackTest, TheSharedRaceCountCases) {
    f.image(0x5C1D6C, {'R', 'a', 'c', 'e', 's', 0});
    const auto keys = velora::test_support::race_count_keys();
    const std::uint32_t selectors = f.bump(8 * static_cast<std::uint32_t>(keys.size()));
    for (std::uint32_t i = 0; i < keys.size(); ++i) f.put32(selectors + 8 * i, keys[i]);
    std::uint32_t ran = 0;
    for (const auto& row : velora::test_support::kRaceCountCases) {
        // Keeps only the cases the guest layout can hold. The total checked at the end guards this
        // filter, since a change in the shared table could otherwise drop cases silently.
        if (!row.guest || !row.loaded || !row.selector || row.index >= keys.size()) continue;
        SCOPED_TRACE(row.name);
        const platform::RaceAssetPack races = velora::test_support::race_count_pack(row);
        // Index and data are laid afresh for each case and the globals pointed at them, so records
        // of an earlier, longer pack cannot be counted.
        const std::uint32_t index = f.bump(24), base = f.bump(0x40 + 68 * races.count);
        f.put32(base, 1);
        f.put32(index, hash("Races"));
        f.put32(index + 4, races.count);
        f.put32(index + 8, 0x40);
        for (std::uint32_t i = 0; i < 68 * races.count; ++i) f.put8(base + 0x40 + i, races.bytes.at(races.records_offset + i));
        f.put32(0x836350, index);
        f.put32(0x836354, base);
        f.put32(0x836358, row.state);
        f.put32(0x836370, selectors);
        EXPECT_EQ(f.run(0x495930, 0, {row.index}).eax, row.count);
        ++ran;
    }
    EXPECT_EQ(ran, 7u);
}

// A list of allowed cars with the car to look for and the expected answer, 1 for found and 0 for
// not.
struct CarCase {
    const char* what;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> list;  // first word, car id
    std::uint32_t car, answer;
};

TEST_F(LanServicesTest, CarClassCases) {
    const CarCase cases[] = {
        {"in the list", {{1, 5}, {1, 6}, {1, 7}, {0, 0}}, 7, 1},
        {"not in the list", {{1, 5}, {1, 6}, {0, 9}}, 9, 0},
        {"the first entry is compared whatever its word", {{0, 4}, {1, 8}}, 4, 1},
        {"an entry after the first whose word is 0 is never compared", {{1, 4}, {0, 8}}, 8, 0},
    };
    f.block(0x689F00, 0x100);
    // The window starts one pointer before the table at 0x5C9204, which the negative class at the
    // end of the test needs.
    f.block(0x5C9200, 0x40);
    for (const CarCase& c : cases) {
        const std::uint32_t list = f.bump(12 * static_cast<std::uint32_t>(c.list.size()));
        for (std::uint32_t i = 0; i < c.list.size(); ++i) {
            f.put32(list + 12 * i, c.list[i].first);
            f.put32(list + 12 * i + 8, c.list[i].second);
        }
        // The lookup has two steps: the first argument, 3, picks a class byte from the table at
        // 0x689FA8, and that byte, 2, picks the list pointer 8 bytes into the table at 0x5C9204.
        // List entries are twelve bytes, with the car id in the third word.
        f.put8(0x689FA8 + 3, 2);
        f.put32(0x5C9204 + 8, list);
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4BFA70, 0, {3, c.car});
        EXPECT_EQ(r.eax, c.answer) << c.what;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << c.what;
    }
    // A list without its end word stops after 128 entries.
    const std::uint32_t list = f.bump(12 * 200);
    // Each entry's id is its index and its first word is non-zero, so only the fixed bound can end
    // the search. Car 127 is in the last entry looked at and 128 is in the first one beyond it.
    for (std::uint32_t i = 0; i < 200; ++i) {
        f.put32(list + 12 * i, 1);
        f.put32(list + 12 * i + 8, i);
    }
    f.put32(0x5C9204 + 8, list);
    EXPECT_EQ(f.run(0x4BFA70, 0, {3, 127}).eax, 1u);
    EXPECT_EQ(f.run(0x4BFA70, 0, {3, 128}).eax, 0u);
    // A negative class byte reads the pointer before the table.
    f.put8(0x689FA8 + 4, 0xFF);
    // Class byte 0xFF is read as -1, and 0x5C9204 - 4 is this address. It gets the 200-entry list,
    // which contains car 5.
    f.put32(0x5C9200, list);
    EXPECT_EQ(f.run(0x4BFA70, 0, {4, 5}).eax, 1u);
}

}  // namespace lan_services_tests
}  // namespace velora::test
