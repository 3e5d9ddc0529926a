// The player car's frame (stage data views, collision lane sections, misses)
// and the executable's crash, material and collision tables with the crash
// and wall entries over placed synthetic images.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "install/embedded_exe_ranges.h"
#include "race_core/car_frame.h"
#include "race_core/exe_tables.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/race_core/car_records.h"
#include "tests/support/thrown.h"

namespace velora::test_race_core {
namespace {

using namespace platform;
using driving::Bytes;
using test_support::thrown;
using test_support::GuestDiff;
using test_support::GuestWrites;

// Blank 120-byte records with the given address at +20, the one field these cases need. An empty
// list gives an empty vector, and no view is made over it.
std::vector<std::uint8_t> stage_records(const std::vector<std::uint32_t>& addresses) {
    std::vector<std::uint8_t> r(120 * addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) Bytes(r.data(), r.size()).put32(120 * i + 20, addresses[i]);
    return r;
}

TEST(CarFrame, StageDataInAndOutOfTheRanges) {
    std::array<std::uint8_t, 16> low{}, top{};
    low[4] = 0xAB;
    // Three kinds of range: one with bytes, one that is known but has none, and one that ends
    // exactly at 2^32, where a 32-bit sum of address and length would wrap to 0.
    const EmbeddedExeRange ranges[] = {{0x5E0000, low.data(), 16}, {0x600000, nullptr, 64}, {0xFFFFFFF0, top.data(), 16}};
    std::uint32_t zero = 0;
    const Bytes fallback(&zero, 4);
    const struct Row {
        const char* name;
        std::vector<std::uint32_t> addresses;
        std::uint32_t count;
        std::size_t extra_bytes;
        std::vector<const std::uint8_t*> want;
    } rows[] = {
        {"no records", {}, 0, 0, {}},
        {"count 0", {0x5E0004}, 0, 0, {}},
        {"one inside", {0x5E0004}, 1, 0, {low.data() + 4}},
        {"the last 4 bytes", {0x5E000C}, 1, 0, {low.data() + 12}},
        {"one past the end", {0x5E000D}, 1, 0, {nullptr}},
        {"a range without bytes", {0x600000}, 1, 0, {nullptr}},
        {"near 2^32 never wraps", {0xFFFFFFFE}, 1, 0, {nullptr}},
        {"two, one outside", {0x5E0000, 0x10}, 2, 0, {low.data(), nullptr}},
        {"count beyond the records", {0x5E0000, 0x5E0008}, 5, 119, {low.data(), low.data() + 8}},
    };
    // A stage's data is 4 bytes that must lie wholly in one range: 0x5E000C ends at the range's
    // end and is taken, 0x5E000D runs one byte over. In the last row 240 + 119 bytes hold two
    // whole records, so a count of 5 yields two views.
    for (const auto& r : rows) {
        std::vector<std::uint8_t> records = stage_records(r.addresses);
        records.resize(records.size() + r.extra_bytes);
        const std::vector<Bytes> got =
            bind_stage_data(Bytes(records.data(), records.size()), r.count, ranges, 3, fallback);
        ASSERT_EQ(got.size(), r.want.size()) << r.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].size, 4u) << r.name;
            // A null pointer in the row stands for the fallback. The view must then be the
            // caller's zero word itself, not a copy of it.
            EXPECT_EQ(got[i].data, r.want[i] != nullptr ? r.want[i] : reinterpret_cast<std::uint8_t*>(&zero))
                << r.name << " " << i;
        }
    }
}

TEST(CarFrame, ColiSectionCases) {
    std::vector<std::uint8_t> data(200);
    const Bytes d(data.data(), data.size());
    // The section's start is read from the data at the field offset. The one at 36 leaves 100
    // bytes up to the end; the one at 40 overflows 32 bits as soon as 16 is added.
    d.put32(36, 100);
    d.put32(40, 0xFFFFFFF0);
    const struct Row {
        const char* name;
        std::size_t length;
        bool loaded;
        std::uint32_t count, field, unit;
        std::uint64_t want_offset, want_size;
    } rows[] = {
        {"a section", 200, true, 25, 36, 4, 100, 100},
        {"exactly to the end", 200, true, 100, 36, 1, 100, 100},
        {"one past the end", 200, true, 101, 36, 1, 0, 0},
        {"not loaded", 200, false, 10, 36, 1, 0, 0},
        {"data shorter than 64 bytes", 63, true, 0, 36, 1, 0, 0},
        {"start near 2^32", 200, true, 0x10, 40, 1, 0, 0},
        {"unit times count beyond 2^32", 200, true, 0x80000000u, 36, 2, 0, 0},
        {"offset field outside", 200, true, 1, 198, 1, 0, 0},
    };
    // The size is count times unit and must fit behind the start: 25 * 4 = 100 ends exactly at
    // 200, while 101 would end at 201. 0x80000000 * 2 is 2^32, which 32-bit arithmetic would take
    // for 0, and the offset field at 198 would need bytes up to 202. Each refusal is an empty
    // view, not an error.
    for (const auto& r : rows) {
        const Bytes s = coli_section(Bytes(data.data(), r.length), r.loaded, r.count, r.field, r.unit);
        EXPECT_EQ(s.size, r.want_size) << r.name;
        if (r.want_size) { EXPECT_EQ(s.data, data.data() + r.want_offset) << r.name; }
    }
    EXPECT_EQ(thrown<std::invalid_argument>([] { coli_section(Bytes(), true, 1, 36, 1); }), "null byte view");
}

// The frames below are built over this context and stack, so the rig is declared before them and
// outlives them.
struct ContextRig {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
};

TEST(CarFrame, BuildsOverTheContextAndCountsMisses) {
    ContextRig rig;
    NativeRuntimeContext& c = *rig.context;
    c.game_mode.course.inline_used = 1;
    c.game_mode.course.record_count = 3;  // the inline record holds one
    c.game_mode.course.first_copy[7] = 0x42;
    // The wheel blocks start at 600 and lie 244 bytes apart, so this is the first byte of wheel 3.
    c.frontend.g_82e7f0[600 + 244 * 3] = 0x99;
    Frame frame(c, c.race.car_world, rig.stack);
    {
        // Building the frame only reads: no guest block of the context
        // changes.
        PcRaceMemory blocks;
        map_native_runtime_guest_blocks(c, blocks);
        // The watch is taken after the Frame is constructed and the blocks are mapped, so it
        // covers build_frame alone.
        const GuestDiff d = GuestDiff::writable(blocks);
        build_frame(frame);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    EXPECT_EQ(frame.car.data, c.frontend.g_7804b0.data());
    EXPECT_EQ(frame.car.size, 4336u);
    EXPECT_EQ(frame.params.size, 9808u);
    EXPECT_EQ(frame.wheels[3].data[0], 0x99);
    // The count is passed on as the course gives it, 3, but the views are made for records that
    // are there, and the inline record is one. Code that walks the stages cannot take the count as
    // the number of views.
    EXPECT_EQ(frame.stages.count, 3u);
    ASSERT_EQ(frame.stage_data.size(), 1u);
    // This view points into the frame object, so it is good only while that frame lives and stays
    // where it is.
    EXPECT_EQ(frame.stage_data[0].data, reinterpret_cast<std::uint8_t*>(&frame.zero_word));
    EXPECT_EQ(frame.current_stage[7], 0x42);
    EXPECT_EQ(frame.parent_inputs.frame_time, 0.016611295f);
    for (const auto& end : frame.ends) EXPECT_FALSE(end.present);
    EXPECT_EQ(frame.coli_section(0, 36, 1).size, 0u);
    EXPECT_EQ(frame.coli_section(7, 36, 1).size, 0u);
    // Misses are counted by address in the context's car world and not in the frame, so the counts
    // are read back from there.
    frame.miss(0x4A2400);
    frame.miss(0x4A2400);
    frame.miss(0x519830);
    EXPECT_EQ(c.race.car_world.misses.at(0x4A2400), 2u);
    EXPECT_EQ(c.race.car_world.misses.at(0x519830), 1u);
}

// Without the inline record the frame's stages are the course's own record
// table, of the course's length; without either, none.
TEST(CarFrame, StagesOverTheCoursesRecordTable) {
    ContextRig rig;
    NativeRuntimeContext& c = *rig.context;
    // The course is given a bare pointer into this vector, which therefore has to outlive the
    // frames and must not be resized.
    std::vector<std::uint8_t> records(2 * 120, 0);
    c.game_mode.course.inline_used = 0;
    c.game_mode.course.records = records.data();
    c.game_mode.course.length = records.size();
    c.game_mode.course.record_count = 2;
    Frame frame(c, c.race.car_world, rig.stack);
    build_frame(frame);
    EXPECT_EQ(frame.stages.records.data, records.data());
    EXPECT_EQ(frame.stages.records.size, records.size());
    EXPECT_EQ(frame.stages.count, 2u);

    // The length of 240 and the count of 2 are left as they were: a missing table must give a size
    // of 0 even when the length beside it says otherwise.
    c.game_mode.course.records = nullptr;
    Frame none(c, c.race.car_world, rig.stack);
    build_frame(none);
    EXPECT_EQ(none.stages.records.data, nullptr);
    EXPECT_EQ(none.stages.records.size, 0u);
}

// A crash kind table with kinds placed for the cases: 0 none, 1 curves,
// 2 channel records outside every range, 3 keys outside (creation fails).
constexpr std::uint32_t kKind1 = 0x600000, kKeys = 0x601000, kKind3 = 0x602000;

// The kind table has 8 bytes a kind, an address and a duration, so kind 1 is at +8 and its
// duration at +12. A kind's address leads to channels of 8 bytes, a 16-bit count and at +4 the
// address of the keys; the count of -1 at +16 is thus channel 2.
void place_tables(test_support::SyntheticImage& image, std::int16_t kind1_count, bool bad_kind3) {
    image.put32(0x5E08E8 + 8, kKind1);
    image.putf(0x5E08E8 + 8 + 4, 2.5f);
    image.put32(0x5E08E8 + 16, 0x401000);  // code area: no embedded range
    image.putf(0x5E08E8 + 20, 3.5f);
    image.put32(0x5E08E8 + 24, bad_kind3 ? kKind3 : 0);
    image.put16(kKind1, static_cast<std::uint16_t>(kind1_count));
    image.put32(kKind1 + 4, kKeys);
    image.put16(kKind1 + 16, static_cast<std::uint16_t>(-1));
    image.put32(kKind1 + 20, 0xDEADBEEF);  // never looked at
    image.put16(kKind3, 1);
    image.put32(kKind3 + 4, 0x401000);
    // Eight addresses of material blocks, 64 bytes apart. The mark goes into the last one, so a
    // view that is off by a block misses it.
    for (std::uint32_t k = 0; k < 8; ++k) image.put32(0x5E0EE0 + 4 * k, 0x603000 + 64 * k);
    image.put8(0x603000 + 64 * 7, 0x77);
}

// The tables go in before the identity is taken, because the identity is computed from the same
// bytes that are installed.
bool install(std::int16_t kind1_count, bool bad_kind3, std::string& error) {
    test_support::SyntheticImage image;
    place_tables(image, kind1_count, bad_kind3);
    return test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error);
}

TEST(ExeTablesTest, CrashKindsFromPlacedTables) {
    test_support::ImageStateScope scope;
    std::string error;
    ASSERT_TRUE(install(2, false, error)) << error;
    const driving::PcCrashTables& t = race_crash_tables();
    ASSERT_EQ(t.poses.size(), 20u);
    // 20 kinds of 8 bytes. The view starts at the table, so kind 1's duration is read at 8 + 4 =
    // 12.
    EXPECT_EQ(t.durations.size, 160u);
    EXPECT_EQ(t.recoveries.size, 240u);
    EXPECT_EQ(t.durations.f32(12), 2.5f);
    for (const auto& channel : t.poses[0]) EXPECT_EQ(channel.count, 0);
    EXPECT_EQ(t.poses[1][0].count, 2);
    EXPECT_EQ(t.poses[1][0].keys.size, 32u);
    // The keys are a view into the installed image and not a copy: 2 keys of 16 bytes, at the
    // address the channel names.
    EXPECT_EQ(t.poses[1][0].keys.data, image_range_covering(kKeys, 32)->bytes + (kKeys - image_range_covering(kKeys, 32)->address));
    EXPECT_EQ(t.poses[1][2].count, 0);  // a negative count: empty, its keys never read
    EXPECT_EQ(t.poses[1][2].keys.size, 0u);
    for (const auto& channel : t.poses[2]) EXPECT_EQ(channel.count, 0);  // records outside: no curves

    const ExeTables& tables = exe_tables();
    EXPECT_EQ(tables.view(0x5E0DE0, 16).size, 16u);
    EXPECT_EQ(thrown<std::out_of_range>([&] { tables.view(0x401000, 4); }), "EXE table outside the embedded ranges");
    // In 32 bits 0xFFFFFFFC + 8 wraps to 4; the request must be refused all the same.
    EXPECT_EQ(thrown<std::out_of_range>([&] { tables.view(0xFFFFFFFC, 8); }), "EXE table outside the embedded ranges");
    const std::array<Bytes, 8> commands = material_commands(tables);
    EXPECT_EQ(commands[7].size, 64u);
    EXPECT_EQ(commands[7].data[0], 0x77);
}

TEST(ExeTablesTest, AFailedCreationKeepsNoneAndTheNextUseRetries) {
    test_support::ImageStateScope scope;
    std::string error;
    ASSERT_TRUE(install(2, true, error)) << error;
    // Kind 3 has a count of 1 and its keys lie outside the ranges, which raises. Kind 2, whose
    // channel records themselves lie outside, is merely left without curves. The second call must
    // raise again, so nothing half built was kept by the first.
    EXPECT_EQ(thrown<std::out_of_range>([] { exe_tables(); }), "EXE table outside the embedded ranges");
    EXPECT_EQ(thrown<std::out_of_range>([] { exe_tables(); }), "EXE table outside the embedded ranges");
    // Mend the kind's key address in the installed image: the next use builds.
    const EmbeddedExeRange* range = image_range_covering(kKind3 + 4, 4);
    ASSERT_NE(range, nullptr);
    Bytes(range->bytes + (kKind3 + 4 - range->address), 4).put32(0, kKeys);
    EXPECT_EQ(race_crash_tables().poses[3][0].count, 1);
}

TEST(ExeTablesTest, MaterialBlockOutsideTheRangesRaises) {
    test_support::ImageStateScope scope;
    test_support::SyntheticImage image;
    place_tables(image, 2, false);
    // The fourth of the eight addresses. The kinds are the good ones here, so the tables
    // themselves can be built and it is the walk over the material blocks that raises.
    image.put32(0x5E0EE0 + 12, 0x401000);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes),
                                                      &error))
        << error;
    EXPECT_EQ(thrown<std::out_of_range>([] { material_commands(exe_tables()); }),
              "EXE table outside the embedded ranges");
}

TEST(ExeTablesTest, TwoImagesInOneProcessEachSeeTheirOwn) {
    // The tables are kept between uses, so each pass opens its own scope and installs anew. A
    // table left from the first image would give a count of 2 where the second expects 3, and 32
    // bytes of keys where it expects 48.
    for (std::int16_t count : {2, 3}) {
        test_support::ImageStateScope scope;
        std::string error;
        ASSERT_TRUE(install(count, false, error)) << error;
        // Views into a dropped image would be read here; the drop forgets them.
        EXPECT_EQ(race_crash_tables().poses[1][0].count, count);
        EXPECT_EQ(race_crash_tables().poses[1][0].keys.size, 16u * static_cast<std::uint32_t>(count));
    }
}

TEST(ExeTablesTest, CrashEntryStartIgnoresTheRateAndWallNeedsTheWheelBlock) {
    test_support::ImageStateScope scope;
    std::string error;
    ASSERT_TRUE(install(2, false, error)) << error;
    ContextRig rig;
    const driving::PcImpactFeedback feedback;
    // Each run starts from a new car record and returns a copy of its bytes, so two runs can
    // differ through the rate alone.
    const auto run = [&](std::uint32_t routine, float d) {
        CarWork car;
        std::string text;
        EXPECT_TRUE(race_car_crash_entry(*rig.context, rig.stack, car.view(), routine, 2, 0, false, d, feedback, text))
            << text;
        return car.bytes;
    };
    // The first entry gives identical records for 0.5 and 7.0. The second stores the rate at +724,
    // so its records differ.
    EXPECT_EQ(run(0x4A6EA0, 0.5f), run(0x4A6EA0, 7.0f));
    const std::vector<std::uint8_t> entered = run(0x4A2270, 7.0f);
    EXPECT_NE(entered, run(0x4A2270, 0.5f));
    EXPECT_EQ(Bytes(const_cast<std::uint8_t*>(entered.data()), entered.size()).f32(724), 7.0f);
    EXPECT_EQ(Bytes(const_cast<std::uint8_t*>(entered.data()), entered.size()).f32(716), 3.5f);  // kind 2's duration from the image

    CarWork car;
    Record wall(64), params(9808);
    // The wheel block is 628 bytes long and starts at 948: a record of 1575 bytes leaves 627 for
    // it, one too few, and 1576 is the first length that holds it.
    for (std::size_t length : {1575u, 1576u}) {
        Record physical(length);
        std::string text;
        // A refused wall step writes none of its records.
        const auto dc = watch(car), dp = watch(physical), dw = watch(wall), dq = watch(params);
        const bool ok = race_car_cbw_coli_wall_5041b0(*rig.context, rig.stack, car.view(), physical.view(),
                                                      params.view(), wall.view(), text);
        EXPECT_TRUE(dc.wrote(GuestWrites())) << length;
        EXPECT_TRUE(dp.wrote(GuestWrites())) << length;
        EXPECT_TRUE(dw.wrote(GuestWrites())) << length;
        EXPECT_TRUE(dq.wrote(GuestWrites())) << length;
        EXPECT_FALSE(ok);  // 1,576 bytes pass this check and fail the wall step's own
        if (length == 1575)
            EXPECT_EQ(text, "PC field outside view (+0/628 of 627)");
        else
            EXPECT_EQ(text.find("PC field outside view (+0/628"), std::string::npos) << text;
    }
    std::string text;
    // The bad view does not raise out of this entry: it returns false and hands back the message
    // in the text, so a caller has to look at the result.
    EXPECT_FALSE(race_car_cbw_coli_wall_5041b0(*rig.context, rig.stack, car.view(), Bytes(), params.view(),
                                               wall.view(), text));
    EXPECT_EQ(text, "null byte view");
}

}  // namespace
}  // namespace velora::test_race_core
