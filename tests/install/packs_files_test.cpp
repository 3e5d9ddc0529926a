// The file loaders of the packs: one family, each member with its own size
// bounds and words. Every member's five refusals, and a file that loads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "install/course_collision.h"
#include "install/exe_packs.h"
#include "install/race_asset_packs.h"
#include "install/world_source_pack.h"
#include "tests/support/pack_writers_exe.h"
#include "tests/support/pack_writers_world.h"
#include "tests/support/synthetic_image.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

using Loader = std::function<bool(const char*, std::string*)>;

// One row per loader: how to call it, a file it accepts, and the exact words of each refusal. The
// test bodies hold no knowledge of a single format.
struct Member {
    const char* name;
    Loader load;
    std::uint64_t refused_size;  // the smallest size outside the bounds
    std::vector<std::uint8_t> good;
    const char* null_path;
    const char* cannot_open;
    const char* cannot_size;
    const char* size_refused;
    const char* short_read;
};

// Gives loaders with different pack types one signature. Pack is named by the caller, Fn is
// deduced, and the loaded pack is dropped on return, so only the answer and the message can be
// checked through it.
template <typename Pack, typename Fn>
Loader loader(Fn fn) {
    return [fn](const char* path, std::string* error) {
        Pack pack;
        return fn(path, pack, error);
    };
}

std::vector<Member> members() {
    const auto blob = write_course_blob(default_course_records());
    std::vector<std::uint32_t> keys;
    // 40 keys over 32 values: entries 32 to 39 repeat 1000 to 1007, so a good assignment file
    // contains duplicates.
    for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 32);
    // For most members the refused size is one byte above the largest allowed one, such as 65537
    // or 0x1000001. The stage-17 pack has a single valid size, 29996, so there it is one byte
    // below.
    return {
        {"course pack", loader<CourseAssetPack>(load_course_asset_pack_file), 65537,
         write_course_pack(3, write_course_table(3), blob), "null course pack path", "cannot open course pack",
         "cannot size course pack", "course pack file outside bounds", "course pack read mismatch"},
        {"stage17 pack", loader<Stage17AssetPack>(load_stage17_asset_pack_file), 29995,
         write_stage17_pack(default_stage17_records()), "null stage17 pack path", "cannot open stage17 pack",
         "cannot size stage17 pack", "stage17 pack file size mismatch", "stage17 pack read mismatch"},
        {"driving data", loader<DrivingDataPack>(load_driving_data_pack_file), 65537,
         write_driving_pack(default_driving_plan()), "null driving data path", "cannot open driving data pack",
         "cannot size driving data pack", "driving data pack size outside bounds", "driving data pack read mismatch"},
        {"Races.bin", loader<RaceAssetPack>(load_race_asset_pack_file), 2097153, write_races(default_races_plan()),
         "null Races.bin path", "cannot open Races.bin", "cannot size Races.bin", "Races.bin file outside bounds",
         "Races.bin read mismatch"},
        {"RaceAssignment.bin", loader<RaceAssignmentPack>(load_race_assignment_pack_file), 65537,
         write_race_assignment(keys), "null RaceAssignment.bin path", "cannot open RaceAssignment.bin",
         "cannot size RaceAssignment.bin", "RaceAssignment.bin file outside bounds",
         "RaceAssignment.bin read mismatch"},
        {"world source", loader<WorldSourcePack>(load_world_source_pack_file), 4194305,
         write_world_source_pack(default_world_source_plan()), "null world source path",
         "cannot open world source pack", "cannot size world source pack", "world source size outside bounds",
         "world source read mismatch"},
        {"course collision", loader<CourseCollisionPack>(load_course_collision_pack_file), 0x1000001,
         write_vlrcol2(write_coli0200(small_coli_plan()), {}), "null course collision path",
         "cannot open course collision pack", "cannot size course collision pack",
         "course collision pack size outside bounds", "course collision pack read mismatch"},
    };
}

TEST(PackFiles, EachMemberLoadsItsPackAndRefusesWithItsOwnWords) {
    TempFolder dir;
    for (const Member& m : members()) {
        SCOPED_TRACE(m.name);
        const std::string good = dir.file("good.bin");
        write_bytes(good, m.good);
        // The string is shared by all steps for a member: success has to empty it, and each
        // refusal has to replace the message of the one before.
        std::string error = "stale";
        EXPECT_TRUE(m.load(good.c_str(), &error)) << error;
        EXPECT_EQ(error, "");

        EXPECT_FALSE(m.load(nullptr, &error));
        EXPECT_EQ(error, m.null_path);
        EXPECT_FALSE(m.load(dir.file("missing.bin").c_str(), &error));
        EXPECT_EQ(error, m.cannot_open);

        // Sparse: the size is what counts, not the bytes.
        const std::string big = dir.file("big.bin");
        write_bytes(big, {});
        // The resize sets the length without writing the contents, which keeps the largest case,
        // 16 MiB and one byte, cheap.
        std::filesystem::resize_file(big, m.refused_size);
        EXPECT_FALSE(m.load(big.c_str(), &error));
        EXPECT_EQ(error, m.size_refused);

        // A pipe cannot be sized.
        int fds[2];
        // The path under /proc/self/fd can be opened like a file, but a pipe has no position to
        // seek to. Both ends stay open until the loader returns, because the path names a live
        // descriptor.
        ASSERT_EQ(pipe(fds), 0);
        const std::string pipe_path = "/proc/self/fd/" + std::to_string(fds[0]);
        EXPECT_FALSE(m.load(pipe_path.c_str(), &error));
        EXPECT_EQ(error, m.cannot_size);
        close(fds[0]);
        close(fds[1]);

        // Without an error string the answer is the same.
        EXPECT_FALSE(m.load(nullptr, nullptr));
    }
}

TEST(PackFiles, AFileShorterThanItsSizeIsAShortRead) {
    // sysfs files report 4,096 bytes and hold fewer.
    const char* path = "/sys/devices/system/cpu/online";
    // The file exists only where sysfs is mounted, so elsewhere the test is skipped and not
    // failed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no sysfs file to read short";
    for (const Member& m : members()) {
        // At 4,096 bytes this loader would refuse the size and never get to the read. For the
        // other members that size lies within the bounds. The member is recognised by its refused
        // size.
        if (m.refused_size == 29995) continue;  // the stage-17 loader takes exactly 29,996 bytes
        SCOPED_TRACE(m.name);
        std::string error;
        EXPECT_FALSE(m.load(path, &error));
        EXPECT_EQ(error, m.short_read);
    }
}

TEST(PackFiles, ReaderFailuresPassThroughTheLoader) {
    TempFolder dir;
    const std::string path = dir.file("short.pack");
    auto pack = write_driving_pack(default_driving_plan());
    // Byte 200 lies in the arena section, which starts at 192. The file keeps its full size, so
    // the loader's own checks pass and the message has to come from the parser behind it.
    pack[200] ^= 1;
    write_bytes(path, pack);
    DrivingDataPack driving;
    std::string error;
    EXPECT_FALSE(load_driving_data_pack_file(path.c_str(), driving, &error));
    EXPECT_EQ(error, "driving data payload CRC mismatch");
}

}  // namespace
