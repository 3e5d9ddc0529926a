/*
 * Checks which bytes the object factories, constructors, resets and destructors write, which
 * outside calls they make, and in what order. Each test passes services structs whose functions
 * append one text line per call to a Log, reached through the user pointer, and do none of the
 * outside work. A GuestDiff taken before the call is then compared with the writes expected, so a
 * stray write fails as surely as a missing one. Views one byte too short must throw, and leave
 * services structs empty to see which writes and answers remain and which holes are reported.
 */
#include "runtime/object_records.h"
#include "tests/runtime/recorded_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

namespace {

using velora::driving::test::text;

using namespace velora::driving;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

// The diff must be taken after the buffer is filled and before the call under test. The base of 0
// makes the expected writes plain offsets into the buffer.
GuestDiff watch(const std::vector<std::uint8_t>& bytes) { return GuestDiff(std::span<const std::uint8_t>(bytes), 0); }

// Every services call as one line of text, in the order made.
struct Log {
    std::vector<std::string> calls;
    u32 next_handle = 0x1000;
    // What record_float answers; a test sets it before the call that reads the timer.
    float timer = 0.0f;
};

// The first member of each services struct built here is the address of a Log, which makes this
// cast valid.
Log& log_of(void* user) { return *static_cast<Log*>(user); }

u32 record_allocate(void* user, u32 routine, u32 size) {
    log_of(user).calls.push_back(text("allocate", {routine, size}));
    return log_of(user).next_handle;
}
u32 record_construct(void* user, u32 routine, u32 handle) {
    log_of(user).calls.push_back(text("construct", {routine, handle}));
    // The answer differs from the handle passed in, so a test can tell which one a factory hands
    // back: 0x1010 is the constructor's answer, 0x1000 the allocator's.
    return handle + 0x10;
}
// An allocation that fails: the request is still logged, but the answer is the zero handle.
u32 allocate_nothing(void* user, u32 routine, u32 size) {
    log_of(user).calls.push_back(text("allocate", {routine, size}));
    return 0;
}
// The view is left unnamed and untouched, and only the member's offset is logged. Any byte that
// changes during a test was therefore written by the routine under test and not by a member's
// constructor.
void record_this(void* user, u32 routine, Bytes, unsigned long offset) {
    log_of(user).calls.push_back(text("this", {routine, offset}));
}
void record_this_arg(void* user, u32 routine, Bytes, unsigned long offset, u32 argument) {
    log_of(user).calls.push_back(text("this_arg", {routine, offset, argument}));
}
// Element size, count, constructor and destructor are logged in that order. The destructor is part
// of the construction call as well, and record_vector logs the same address when the array is
// taken down.
void record_array(void* user, u32 routine, Bytes, unsigned long offset, u32 size, u32 count, u32 ctor, u32 dtor) {
    log_of(user).calls.push_back(text("array", {routine, offset, size, count, ctor, dtor}));
}
void record_destroy_this(void* user, u32 routine, Bytes, unsigned long offset) {
    log_of(user).calls.push_back(text("destroy", {routine, offset}));
}
void record_vector(void* user, u32 routine, Bytes, unsigned long offset, u32 size, u32 count, u32 dtor) {
    log_of(user).calls.push_back(text("vector", {routine, offset, size, count, dtor}));
}
void record_release(void* user, u32 routine, u32 handle) {
    log_of(user).calls.push_back(text("release", {routine, handle}));
}
float record_float(void* user, u32 routine) {
    log_of(user).calls.push_back(text("float", {routine}));
    return log_of(user).timer;
}

// The members are filled by position, so their order in the services struct matters. The struct
// keeps the address of the Log, which must outlive it.
PcFactoryServices factory_services(Log& log) { return {&log, record_allocate, record_construct}; }
PcObjectInitServices init_services(Log& log) { return {&log, record_this, record_this_arg, record_array}; }
PcObjectDestroyServices destroy_services(Log& log) {
    return {&log, record_destroy_this, record_vector, record_release};
}

using Lines = std::vector<std::string>;

// One expected row of the factory table. The address is the key for the row lookup, and size and
// constructor must appear both in the logged calls and in the row.
struct FactoryCase {
    u32 (*factory)(const PcFactoryServices&);
    u32 address;
    u32 size;
    u32 constructor;
    // One or two classes served by the same factory. The first must equal the row's cls, the
    // second its second_cls, which is kNoClass when there is just one.
    std::vector<u32> classes;
    bool native;
};

// Runs each factory against a recorder, then compares the same case with the factory table and
// with the callback init rows, so that the three cannot drift apart unnoticed. A new factory needs
// a case here, and its classes must leave the list of classes without one.
TEST(ObjectFactories, EachAllocatesItsSizeAndConstructsItsClass) {
    const FactoryCase cases[] = {
        {object_factory_441450, 0x441450, 1880, 0x4C5120, {0}, true},
        {object_factory_4414b0, 0x4414B0, 340, 0x4C5550, {1}, true},
        {object_factory_441510, 0x441510, 340, 0x4C5980, {2}, true},
        {object_factory_441570, 0x441570, 332, 0x4C5CD0, {6}, true},
        {object_factory_4415d0, 0x4415D0, 332, 0x4C5EF0, {7}, true},
        {object_factory_441630, 0x441630, 500, 0x4C60B0, {8}, true},
        {object_factory_441690, 0x441690, 8704, 0x4C6300, {11}, false},
        {object_factory_4416f0, 0x4416F0, 12744, 0x4C6FD0, {12}, false},
        {object_factory_441750, 0x441750, 7952, 0x4C8030, {13}, false},
        {object_factory_4417b0, 0x4417B0, 5748, 0x4C8DE0, {10}, true},
        {object_factory_441810, 0x441810, 1140, 0x4C9A90, {4}, true},
        {object_factory_441870, 0x441870, 163740, 0x4CB300, {36}, true},
        {object_factory_4418d0, 0x4418D0, 163740, 0x4CCFC0, {48, 57}, true},
        {object_factory_441930, 0x441930, 162244, 0x4CE170, {51}, true},
        {object_factory_441990, 0x441990, 162408, 0x4CEBF0, {37}, true},
        {object_factory_4419f0, 0x4419F0, 162728, 0x4D05E0, {38}, true},
        {object_factory_441a50, 0x441A50, 163048, 0x4D2710, {39}, false},
        {object_factory_441ab0, 0x441AB0, 10492, 0x4D4230, {43}, true},
        {object_factory_441b10, 0x441B10, 7568, 0x4D7140, {44}, true},
        {object_factory_441b70, 0x441B70, 1516, 0x4D9010, {49}, true},
        {object_factory_441bd0, 0x441BD0, 162568, 0x4DA2F0, {50, 53}, true},
        {object_factory_441c30, 0x441C30, 161240, 0x4DB680, {52}, false},
        {object_factory_441c90, 0x441C90, 4900, 0x4926F0, {46}, false},
        {object_factory_441cf0, 0x441CF0, 4784, 0x48C490, {45}, false},
        {object_factory_441d50, 0x441D50, 216, 0x4DC080, {14}, false},
        {object_factory_441db0, 0x441DB0, 4840, 0x4DCC00, {15}, false},
        {object_factory_441e10, 0x441E10, 500, 0x4DD410, {16}, true},
        {object_factory_441e70, 0x441E70, 4516, 0x4DD5C0, {24}, true},
        {object_factory_441ed0, 0x441ED0, 4844, 0x4DE6F0, {61}, false},
        {object_factory_441f30, 0x441F30, 380, 0x4DE9D0, {20}, false},
        {object_factory_441f90, 0x441F90, 6072, 0x4DEC60, {22}, true},
        {object_factory_441ff0, 0x441FF0, 10012, 0x4DF820, {29}, false},
        {object_factory_442050, 0x442050, 7016, 0x4DFAF0, {30}, false},
        {object_factory_4420b0, 0x4420B0, 5188, 0x4E0680, {31}, false},
        {object_factory_442110, 0x442110, 51048, 0x4E1890, {21}, true},
        {object_factory_442170, 0x442170, 17548, 0x4E3AC0, {32}, false},
        {object_factory_4421d0, 0x4421D0, 17564, 0x4E4C60, {33}, false},
        {object_factory_442230, 0x442230, 8368, 0x4E5590, {40}, false},
        {object_factory_442290, 0x442290, 5992, 0x4E5720, {41}, false},
        {object_factory_4422f0, 0x4422F0, 7660, 0x4E5B20, {42}, false},
        {object_factory_442350, 0x442350, 6984, 0x4E60C0, {47}, false},
        {object_factory_4423b0, 0x4423B0, 9976, 0x4E6220, {25}, false},
        {object_factory_442410, 0x442410, 8916, 0x493020, {26}, false},
        {object_factory_442470, 0x442470, 78056, 0x4E7600, {27}, false},
        {object_factory_4424d0, 0x4424D0, 34984, 0x4E7A90, {28}, false},
        {object_factory_442530, 0x442530, 4908, 0x4E7D60, {34}, false},
        {object_factory_442590, 0x442590, 1652, 0x4E8130, {58}, true},
        {object_factory_4425f0, 0x4425F0, 17544, 0x4E9160, {59}, true},
        {object_factory_442650, 0x442650, 9224, 0x4E9E50, {60}, true},
        {object_factory_4426b0, 0x4426B0, 7244, 0x4EB100, {65}, false},
        {object_factory_442710, 0x442710, 7184, 0x4302C0, {66}, false},
        {object_factory_442770, 0x442770, 7184, 0x4AFE30, {68}, false},
        {object_factory_4427d0, 0x4427D0, 7188, 0x4EB2E0, {70}, false},
        {object_factory_442830, 0x442830, 7184, 0x4EB5B0, {71}, false},
        {object_factory_442890, 0x442890, 7184, 0x4EB8D0, {72}, false},
        {object_factory_4428f0, 0x4428F0, 7184, 0x4EB9E0, {73}, false},
        {object_factory_442950, 0x442950, 7184, 0x4EBD10, {74}, false},
        {object_factory_4434c0, 0x4434C0, 10624, 0x4429B0, {17}, false},
        {object_factory_443520, 0x443520, 4896, 0x442A60, {19}, false},
    };
    // Equal sizes, together with the lookup of each case below, keep a table row from going
    // untested. The 59 cases cover 61 classes, since two of the factories serve two classes each.
    ASSERT_EQ(pc_object_factory_rows().size(), std::size(cases));
    std::set<u32> served;
    for (const auto& c : cases) {
        // The trace prints the address in hex, so a failure names its factory in the form used in
        // the table above.
        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        Log log;
        const PcFactoryServices s = factory_services(log);
        EXPECT_EQ(c.factory(s), log.next_handle + 0x10);
        // The log must hold exactly these two lines: the same allocator routine for every factory,
        // then the constructor on the handle just allocated.
        EXPECT_EQ(log.calls, (Lines{text("allocate", {0x5802CF, c.size}), text("construct", {c.constructor, 0x1000})}));
        // The row of the address: the same routine, class and native mark.
        const PcObjectFactoryRow* row = pc_object_factory_row(c.address);
        // An assertion that ends the test, because the row is dereferenced on the next lines.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->run, c.factory);
        EXPECT_EQ(row->size, c.size);
        EXPECT_EQ(row->constructor, c.constructor);
        EXPECT_EQ(row->native, c.native);
        EXPECT_EQ(row->cls, c.classes[0]);
        EXPECT_EQ(row->second_cls, c.classes.size() > 1 ? c.classes[1] : kNoClass);
        // The callback init rows (with the extra row) map each class here.
        for (u32 cls : c.classes) {
            served.insert(cls);
            // The class of the extra row is checked against that row alone and skips the search of
            // the init table.
            if (cls == kCallbackExtraRow.cls) {
                EXPECT_EQ(kCallbackExtraRow.factory, c.address);
                continue;
            }
            const auto* entry = std::find_if(R069CallbackInitTable.begin(), R069CallbackInitTable.end(),
                                             [cls](const PcObjectEventCallbackEntry& e) { return e.cls == cls; });
            ASSERT_NE(entry, R069CallbackInitTable.end()) << cls;
            EXPECT_EQ(entry->factory, c.address) << cls;
        }
    }
    // Exactly these classes have no factory.
    std::set<u32> missing;
    // Classes run from 0 to 82. With 61 of them served, 22 must remain, and they are named one by
    // one so that a class gaining or losing its factory shows up here.
    for (u32 cls = 0; cls < kClassCount; ++cls)
        if (!served.count(cls)) missing.insert(cls);
    EXPECT_EQ(missing, (std::set<u32>{3, 5, 9, 18, 23, 35, 54, 55, 56, 62, 63, 64, 67, 69, 75, 76, 77, 78, 79, 80,
                                      81, 82}));
    // The init rows run in class order, one row a class.
    for (std::size_t i = 1; i < R069CallbackInitTable.size(); ++i)
        EXPECT_LT(R069CallbackInitTable[i - 1].cls, R069CallbackInitTable[i].cls);
    // The lookup needs the exact address: one past the start of the first factory finds nothing,
    // and neither does 0.
    EXPECT_EQ(pc_object_factory_row(0x441451), nullptr);
    EXPECT_EQ(pc_object_factory_row(0), nullptr);
}

TEST(ObjectFactories, MissingServicesAndEmptyAllocations) {
    // The counts checked below are exact, so reports made by earlier tests must not be included in
    // them.
    service_hole_reset_for_tests();
    Log log;
    PcFactoryServices s = factory_services(log);
    s.construct = nullptr;
    testing::internal::CaptureStderr();
    // Without a constructor service the factory still allocates and hands back the allocator's own
    // 0x1000 instead of 0x1010.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(object_factory_441870(s), 0x1000u);  // unconstructed handle
    // The constructor service is still absent here, yet its count stays at 3: with no allocator
    // the handle is 0 and the constructor step is not reached.
    s.allocate = nullptr;
    EXPECT_EQ(object_factory_441870(s), 0u);
    EXPECT_EQ(object_factory_441870(s), 0u);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.calls, Lines(3, text("allocate", {0x5802CF, 163740})));
    EXPECT_EQ(service_hole_count("r060_factory", "services.construct"), 3u);
    EXPECT_EQ(service_hole_count("r060_factory", "services.allocate"), 2u);
    // The count rises with every report, but the text is printed for the first one only: three
    // constructor holes and two allocator holes give one line each.
    for (const char* member : {"services.construct", "services.allocate"}) {
        const std::string line = std::string("r060_factory has no ") + member;
        const auto first = out.find(line);
        EXPECT_NE(first, std::string::npos) << member;
        EXPECT_EQ(out.find(line, first + 1), std::string::npos) << member;
    }

    Log empty;
    PcFactoryServices nothing{&empty, allocate_nothing, record_construct};
    EXPECT_EQ(object_factory_4418d0(nothing), 0u);
    EXPECT_EQ(empty.calls, (Lines{text("allocate", {0x5802CF, 163740})}));  // no constructor on 0
}

// An owner page filled with 0xAA, so that every byte the constructor leaves
// alone shows.
std::vector<std::uint8_t> dirty_owner() { return std::vector<std::uint8_t>(owner_layout::kSize, 0xAA); }

// The quiet argument changes only the first state word; the other writes and the four member calls
// are the same for both values. The answer is the handle passed in.
TEST(ObjectOwner, ConstructorWritesItsWordsAndCallsItsMembers) {
    for (unsigned char quiet : {0, 1}) {
        SCOPED_TRACE(int(quiet));
        auto owner = dirty_owner();
        Bytes view(owner.data(), owner.size());
        Log log;
        const GuestDiff diff = watch(owner);
        EXPECT_EQ(object_state_ctor_442b20(view, 0x7000, quiet, init_services(log)), 0x7000u);
        // The state word (3, or 0 when quiet), 5, the 128 words of 83, the
        // stage words, the clear run 544..608, the stack depth, the callback
        // count and the three timer words. The commit snapshot word (528),
        // the transition block (609) and the words 1160 and 3304 are not the
        // constructor's; the members are the services'.
        GuestWrites w;
        w.u32(0, quiet ? 0 : 3).u32(4, 5).u32(8, 0);
        // The run covers offsets 12 to 523, as 12 + 4 * 127 = 520 is its last word, and ends right
        // where the next word, 524, begins.
        for (u32 i = 0; i < 128; ++i) w.u32(12 + 4 * i, 83);
        w.u32(524, 0).u32(532, 0).u32(536, 0).u32(540, 0xFFFFFFFFu);
        // These 65 bytes are the depth byte at 544, 32 first flags from 545 and 32 second flags
        // from 577. Byte 609 lies just past them and must keep its fill.
        w.bytes(544, std::vector<std::uint8_t>(609 - 544, 0));
        // The word at 1304 is the count that follows the 32 list entries starting at 1176: 1176 +
        // 4 * 32 = 1304.
        w.u32(1156, 0).u32(1304, 0).u32(3480, 0).u32(3484, 0).u32(3488, 0);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(log.calls, (Lines{text("this", {0x442AC0, 1308}), text("this", {0x465160, 2984}),
                                    text("this", {0x465160, 3144}), text("this", {0x465160, 3316})}));
    }
    auto owner = dirty_owner();
    Log log;
    // The last word starts at 3488 and needs bytes up to 3491, so a view of 3491 bytes is one
    // short. It has to be refused before the first write or call, which the next two checks
    // confirm.
    EXPECT_THROW(object_state_ctor_442b20(Bytes(owner.data(), 3491), 1, 0, init_services(log)), std::out_of_range);
    EXPECT_EQ(owner, dirty_owner());
    EXPECT_TRUE(log.calls.empty());
}

// The fill of 0x11 differs from both values written, 0 and 0xFF, so bytes 1 to 7 would show a
// write that spread beyond byte 0. The four records of 160 bytes end at 1036 + 640 = 1676, and in
// the owner 1308 + 1676 = 2984 is where the next member starts.
TEST(ObjectOwner, EmbeddedBlockFill) {
    std::vector<std::uint8_t> block(kSlotsBlockSize, 0x11);
    Log log;
    const GuestDiff diff = watch(block);
    EXPECT_EQ(object_block_init_442ac0(Bytes(block.data(), block.size()), 0x2000, init_services(log)), 0x2000u);
    // Byte 0, the run of 0xFF from 8 to 1031 and the word at 1032; the
    // records from 1036 are the array constructor's.
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u8(0, 0).bytes(8, std::vector<std::uint8_t>(1032 - 8, 0xFF)).u32(1032, 0)));
    EXPECT_EQ(log.calls, (Lines{text("array", {0x5816BD, 1036, 160, 4, 0x465160, 0x465250})}));
    std::vector<std::uint8_t> short_block(kSlotsBlockSize - 1, 0x11);
    EXPECT_THROW(object_block_init_442ac0(Bytes(short_block.data(), short_block.size()), 0, init_services(log)),
                 std::out_of_range);
    EXPECT_EQ(short_block, std::vector<std::uint8_t>(kSlotsBlockSize - 1, 0x11));
}

// The timer's start is the duration times the timer's answer, and the step is the duration itself.
// With 2.0 and 0.5 the start is 1.0 and the step 2.0.
TEST(ObjectOwner, Reset) {
    struct Case {
        unsigned char quiet;
        float duration;
        float timer;
        bool service;
        u32 state;
        float start;
        float step;
        Lines calls;
    };
    // The second start is computed as a float product so that it rounds as the routine's own does.
    // A missing timer zeroes the start but keeps the step, while quiet zeroes both and sets the
    // state word to 0.
    const Case cases[] = {
        {0, 2.0f, 0.5f, true, 3, 1.0f, 2.0f, {text("float", {0x4AF500})}},
        {0, 0.016611295f, 3.0f, true, 3, 0.016611295f * 3.0f, 0.016611295f, {text("float", {0x4AF500})}},
        {0, 2.0f, 0.5f, false, 3, 0.0f, 2.0f, {}},  // the hole gives t = 0
        {1, 2.0f, 0.5f, true, 0, 0.0f, 0.0f, {}},   // quiet: no timer read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.quiet) << " " << c.duration << " " << c.service);
        auto owner = dirty_owner();
        Bytes view(owner.data(), owner.size());
        Log log;
        log.timer = c.timer;
        PcObjectResetServices s{&log, c.service ? record_float : nullptr};
        const GuestDiff diff = watch(owner);
        // The answer is 1 in quiet mode too. The word at 536 becomes 1 here, where the constructor
        // sets it to 0.
        EXPECT_EQ(object_state_reset_442c20(view, c.quiet, c.duration, s), 1u);
        // The state word, the stage words, the clear run 544..608 and the
        // timer's start, current and step; word 4, byte 531 and the
        // transition block stay.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(0, c.state)
                                   .u32(532, 0)
                                   .u32(536, 1)
                                   .u32(540, 0xFFFFFFFFu)
                                   .bytes(544, std::vector<std::uint8_t>(609 - 544, 0))
                                   .f32(3480, c.start)
                                   .f32(3484, c.start)
                                   .f32(3488, c.step)));
        EXPECT_EQ(log.calls, c.calls);
    }
    auto owner = dirty_owner();
    EXPECT_THROW(object_state_reset_442c20(Bytes(owner.data(), 3491), 0, 1.0f, {}), std::out_of_range);
    EXPECT_EQ(owner, dirty_owner());
    // This timer function gives its argument back unchanged, negative values included.
    EXPECT_EQ(timer_value_4af500(0.25f), 0.25f);
    EXPECT_EQ(timer_value_4af500(-7.5f), -7.5f);
}

TEST(ObjectClasses, ConstructorsOfClasses17And19) {
    // The view must reach the end of the last array, 5964 + 4 * 1164 = 10620, although the calls
    // for the members are only recorded.
    std::vector<std::uint8_t> big(10620, 0);
    Log log;
    const GuestDiff big_diff = watch(big);
    EXPECT_EQ(object_ctor_4429b0(Bytes(big.data(), big.size()), 0x3000, init_services(log)), 0x3000u);
    EXPECT_TRUE(big_diff.wrote(GuestWrites().u32(0, 0x59DABC)));  // the class word; the members are the calls'
    EXPECT_EQ(log.calls, (Lines{text("this", {0x48F480, 0}), text("this", {0x4ED950, 424}),
                                text("this", {0x48C490, 484}),
                                text("array", {0x5816BD, 5268, 140, 4, 0x570AC0, 0x49A650}),
                                text("this_arg", {0x490F10, 5828, 0}),
                                text("array", {0x5816BD, 5964, 1164, 4, 0x48E590, 0x48E630})}));
    // Here 116 bytes suffice, enough for a word at 112 where the last member starts. The member's
    // own body is left to the service, so the view need not cover it.
    std::vector<std::uint8_t> small(116, 0);
    log.calls.clear();
    const GuestDiff small_diff = watch(small);
    EXPECT_EQ(object_ctor_442a60(Bytes(small.data(), small.size()), 0x3100, init_services(log)), 0x3100u);
    EXPECT_TRUE(small_diff.wrote(GuestWrites().u32(0, 0x59DAD4)));
    EXPECT_EQ(log.calls, (Lines{text("this", {0x48F480, 0}), text("this", {0x4ED950, 52}),
                                text("this", {0x48C490, 112})}));
    // Too short: refused before any call or write.
    log.calls.clear();
    EXPECT_THROW(object_ctor_4429b0(Bytes(big.data(), 10619), 0, init_services(log)), std::out_of_range);
    EXPECT_THROW(object_ctor_442a60(Bytes(small.data(), 115), 0, init_services(log)), std::out_of_range);
    EXPECT_TRUE(log.calls.empty());
}

// The destructors take members down from the highest offset to the base at 0, then free the handle
// if bit 0 of the flags is set. They answer the handle even after freeing it.
TEST(ObjectClasses, DestructorsUndoInReverseAndFreeOnBitZero) {
    std::vector<std::uint8_t> big(10620, 0), small(113, 0);
    // The array destructors are the addresses given when the arrays were constructed. The member
    // at 5828, set up through the call with an argument, has no destructor call in this sequence.
    const Lines body17{text("vector", {0x58165D, 5964, 1164, 4, 0x48E630}),
                       text("vector", {0x58165D, 5268, 140, 4, 0x49A650}), text("destroy", {0x48C520, 484}),
                       text("destroy", {0x4EDAB0, 424}), text("destroy", {0x48F4D0, 0})};
    const Lines body19{text("destroy", {0x48C520, 112}), text("destroy", {0x4EDAB0, 52}),
                       text("destroy", {0x48F4D0, 0})};
    struct Case {
        bool seventeen;
        unsigned char flags;
        bool freed;
    };
    // Values 2 and 0xFE have other bits set but bit 0 clear, so nothing is freed; 3 has bit 0 set
    // and frees. This rules out a plain test for non-zero flags.
    for (const Case c : {Case{true, 0, false}, Case{true, 1, true}, Case{true, 2, false}, Case{true, 3, true},
                         Case{false, 0, false}, Case{false, 1, true}, Case{false, 0xFE, false}}) {
        SCOPED_TRACE(testing::Message() << c.seventeen << " " << int(c.flags));
        Log log;
        Lines expected = c.seventeen ? body17 : body19;
        // The release comes last, after the members are gone, and takes the object's handle rather
        // than an offset.
        if (c.freed) expected.push_back(text("release", {0x5801A7, 0x4400}));
        const u32 self = c.seventeen ? object_destroy_443580(Bytes(big.data(), big.size()), 0x4400, c.flags,
                                                             destroy_services(log))
                                     : object_destroy_443640(Bytes(small.data(), small.size()), 0x4400, c.flags,
                                                             destroy_services(log));
        EXPECT_EQ(self, 0x4400u);
        EXPECT_EQ(log.calls, expected);
    }
    Log log;
    EXPECT_THROW(object_destroy_443580(Bytes(big.data(), 10619), 1, 1, destroy_services(log)), std::out_of_range);
    // The class 19 destructor accepts 113 bytes, one past the offset of its last member at 112,
    // whereas the constructor above needs 116.
    EXPECT_THROW(object_destroy_443640(Bytes(small.data(), 112), 1, 1, destroy_services(log)), std::out_of_range);
    EXPECT_TRUE(log.calls.empty());
}

// Two rounds with empty services separate counting from printing: the counts double, while each
// text still appears once. None of the routines may stop or throw for want of a service.
TEST(ObjectClasses, EachHoleTextPrintedOnce) {
    service_hole_reset_for_tests();
    std::vector<std::uint8_t> big(10620, 0);
    std::vector<std::uint8_t> owner(owner_layout::kSize, 0);
    Bytes b(big.data(), big.size());
    Bytes o(owner.data(), owner.size());
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        // One buffer of 10620 bytes serves the class 17, class 19 and block routines, since it is
        // long enough for the largest of them.
        object_ctor_4429b0(b, 1, PcObjectInitServices{});
        object_ctor_442a60(b, 1, PcObjectInitServices{});
        object_block_init_442ac0(b, 1, PcObjectInitServices{});
        object_state_ctor_442b20(o, 1, 0, PcObjectInitServices{});
        object_state_reset_442c20(o, 0, 1.0f, PcObjectResetServices{});
        object_destroy_443580(b, 1, 1, PcObjectDestroyServices{});
        object_destroy_443640(b, 1, 1, PcObjectDestroyServices{});
    }
    const std::string out = testing::internal::GetCapturedStderr();
    struct Hole {
        const char* routine;
        const char* member;
        std::uint64_t reports;
    };
    // Per round: 0x4429B0 3 this + 2 arrays + 1 this_arg, 0x442A60 3 this,
    // the block 1 array, the owner 4 this; the destructors 5 + 3 this and 2
    // vectors, 2 frees.
    const Hole holes[] = {
        {"r062_this", "s.call_this", 2 * (3 + 3 + 4)},
        {"r062_this_arg", "s.call_this_arg", 2},
        {"r062_array", "s.construct_array", 2 * 3},
        {"object_state_reset_442c20", "services.call_float", 2},
        {"r068_this", "s.destroy_this", 2 * 6},
        {"r068_vector", "s.destroy_vector", 2 * 2},
        {"r068_free", "s.release", 2 * 2},
    };
    for (const Hole& h : holes) {
        SCOPED_TRACE(h.routine);
        EXPECT_EQ(service_hole_count(h.routine, h.member), h.reports);
        const std::string line = std::string(h.routine) + " has no " + h.member + " ";
        const auto first = out.find(line);
        // The search must succeed before the next line runs: npos + 1 wraps to 0, so a second
        // search would start again from the beginning.
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(out.find(line, first + 1), std::string::npos);
    }
    // The writes still happen without the services.
    EXPECT_EQ(b.u32(8), 0xFFFFFFFFu);
    EXPECT_EQ(o.u32(4), 5u);
    // The reset runs after the constructor in each round, so its 1 replaces the constructor's 0.
    EXPECT_EQ(o.u32(536), 1u);
}

TEST(ObjectClasses, ChildStateReadsTheClassWord) {
    // The word at 8 is the one wanted, 0x35 in little-endian order. The 9 at offset 4 would be the
    // answer if the neighbouring word were read instead, and 11 bytes cut off the word's last
    // byte.
    std::uint8_t object[12] = {0, 0, 0, 0, 9, 0, 0, 0, 0x35, 0, 0, 0};
    EXPECT_EQ(runtime_child_state_564c90(Bytes(object, 12)), 0x35u);
    EXPECT_THROW(runtime_child_state_564c90(Bytes(object, 11)), std::out_of_range);
}

}  // namespace
