// The synthetic installation as the race start reads it: every loader
// asset the scene owner asks for on course 1 is found by the installation's
// reader, and the compressed ones inflate.
#include "d3d9/pc_soft_device.h"
#include "install/category_files.h"
#include "install/course_environment_runtime.h"
#include "install/exe_packs.h"
#include "install/image_cache.h"
#include "install/retail_asset_store.h"
#include "install/world_source_pack.h"
#include "race/race_end.h"
#include "race/sprite_2d_runtime.h"
#include "race_core/race_manager.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_world_checks.h"
#include "support/pack_writers_exe.h"
#include "support/synthetic_game.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using velora::test_support::TempDir;

// The image cache the synthetic game writes, read back for its words and
// strings.
struct CachedImage {
    std::vector<std::uint8_t> bytes;
    explicit CachedImage(const std::string& home) {
        velora::platform::Sha256Digest id{};
        std::string error;
        if (!velora::platform::exe_image_read_cache(home + "/" + velora::platform::kImageCacheName, bytes, id, &error))
            ADD_FAILURE() << error;
    }
    std::uint32_t word(std::uint32_t address) const {
        const std::uint64_t at = std::uint64_t{address} - 0x400000;
        std::uint32_t v = 0;
        if (address >= 0x400000 && at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    // The NUL-ended text at `address`, empty when outside the image.
    std::string text(std::uint32_t address) const {
        if (address < 0x400000 || address - 0x400000u >= bytes.size()) return {};
        const char* begin = reinterpret_cast<const char*>(bytes.data() + (address - 0x400000));
        return std::string(begin, strnlen(begin, bytes.size() - (address - 0x400000)));
    }
};

TEST(SyntheticRaceInstall, EveryAssetTheRaceStartAsksForIsThere) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    struct Asset {
        const char* what;
        std::uint32_t id, kind;
        bool inflates;  // a compressed model bank the model reader inflates
    };
    const Asset assets[] = {
        {"race sprite pack", 0x2B, 8, false},
        {"course objects", 0x57, 8, true},
        {"gates", 0x1EF, 8, true},
        {"driver", 0xBE, 8, true},
        {"car 1", 1, 8, true},
        {"BEAC course", 0xDB, 9, true},
        {"BEAC course objects", 0xFE, 9, true},
        {"BEAC environment", 0x126, 9, true},
        {"BEAC sky", 0x117, 10, true},
        {"motion directory", 0x30000, 0, false},
        {"driver motions", 0x30006, 0, false},
        {"special driver motions", 0x30020, 0, false},
        {"special motions", 0x30021, 0, false},
    };
    for (const Asset& a : assets) {
        std::string error;
        const velora::platform::LoaderAssetRecord* record = velora::platform::retail_asset_lookup(store, a.id, a.kind, error);
        ASSERT_NE(record, nullptr) << a.what << ": " << error;
        ASSERT_FALSE(record->bytes.empty()) << a.what;
        if (a.inflates) {
            std::vector<std::uint8_t> plain;
            EXPECT_TRUE(velora::platform::retail_asset_inflate_sz(record->bytes, plain, &error))
                << a.what << ": " << error;
            EXPECT_FALSE(plain.empty()) << a.what;
        }
    }
    // The motion groups as the race start checks them before it asks the
    // robots for one, and the files the robots then open by the group's name
    // in the directory (its ".gz" read as ".sz").
    std::string error;
    const auto* directory = velora::platform::retail_asset_lookup(store, 0x30000, 0, error);
    ASSERT_NE(directory, nullptr);
    for (std::uint32_t group : {6u, 32u, 33u}) {
        EXPECT_TRUE(velora::platform::motion_group_directory_ok(directory->bytes.data(), directory->bytes.size(), group))
            << group;
        const auto* motions = velora::platform::retail_asset_lookup(store, 0x30000 + group, 0, error);
        ASSERT_NE(motions, nullptr) << group << ": " << error;
        EXPECT_TRUE(velora::platform::motion_group_data_ok(motions->bytes.data(), motions->bytes.size())) << group;
        const std::uint8_t* entry = directory->bytes.data() + 16 * group;
        const std::uint32_t name = entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
        ASSERT_LT(name, directory->bytes.size());
        std::string file(reinterpret_cast<const char*>(directory->bytes.data() + name));
        ASSERT_GT(file.size(), 3u);
        file.replace(file.size() - 3, 3, ".sz");
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(velora::platform::retail_asset_read_relative(store, "Anims/" + file, bytes, 1u << 20, &error))
            << group << " " << file << ": " << error;
    }
}

// The plain race's extra model bank (asset 299 of group 9) has no row in
// the installation's asset table, so the race start takes it by the path
// the image's bank path table gives: that path lies inside the image and
// names a file the installation holds uncompressed, as the start requires.
TEST(SyntheticRaceInstall, TheImageNamesARawFileForTheStartBankNoAssetRowHas) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    std::string error;
    EXPECT_EQ(velora::platform::retail_asset_lookup(store, velora::test_support::kStartBank, 9, error), nullptr);

    const CachedImage image(home.path());
    const std::string path = image.text(image.word(0x633558 + 4 * velora::test_support::kStartBank));
    EXPECT_EQ(path, velora::test_support::kStartBankPath);
    const std::vector<std::uint8_t>* raw = velora::platform::retail_asset_guest_path(store, path, false, &error);
    ASSERT_NE(raw, nullptr) << path << ": " << error;
    std::vector<std::uint8_t> plain;
    EXPECT_FALSE(velora::platform::retail_asset_inflate_sz(*raw, plain, &error)) << "stored compressed";
}

// The course's environment files (fog, sun and lights, the descriptor's
// fields +36, +40 and +44 the race start hands to the environment loader in
// lanes 0, 1 and 2) admit into the environment runtime from the
// installation and initialise over the course matrix: every fog and sun
// list holds its entry, and the light is placed.
TEST(SyntheticRaceInstall, TheCourseEnvironmentFilesAdmitAndInitialise) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    velora::platform::CourseEnvironmentRuntime environment;
    constexpr std::array<std::uint32_t, 3> kFields = {36, 40, 44};
    for (std::uint32_t lane = 0; lane < 3; ++lane) {
        const velora::platform::WorldSourceFile* file = nullptr;
        for (const auto& f : velora::platform::kWorldSourceFiles)
            if (f.descriptor_field == kFields[lane]) file = &f;
        ASSERT_NE(file, nullptr) << lane;
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(velora::platform::retail_asset_read_relative_inflated(store, file->path, bytes, 1u << 22, &error))
            << file->path << ": " << error;
        EXPECT_TRUE(environment.admit_lane(lane, bytes.data(), bytes.size(), {}, &error)) << file->path << ": " << error;
    }
    std::array<std::uint8_t, 64> matrix{};
    for (int i = 0; i < 4; ++i) {
        const float one = 1.0f;
        std::memcpy(matrix.data() + 4 * (5 * i), &one, 4);
    }
    std::string error;
    ASSERT_TRUE(environment.initialize(matrix, &error)) << error;
    for (const auto& list : environment.record.lists) {
        EXPECT_TRUE(list.present);
        EXPECT_EQ(list.entries, 1u);
        EXPECT_EQ(list.skipped, 0u);
    }
    EXPECT_TRUE(environment.record.spline_present);
    EXPECT_EQ(environment.record.positioned, 1u);
}

// The stage records of the installation's course file, as the course
// loader opens it.
struct CourseRecords {
    std::vector<std::uint8_t> bytes;
    velora::driving::PcRelocCategoryBlobR077 view;
    const std::uint8_t* records = nullptr;
    std::uint32_t count = 0;
};
void read_course_records(velora::platform::RetailAssetStore& store, CourseRecords& out) {
    std::string error;
    ASSERT_TRUE(velora::platform::retail_asset_read_relative(store, "Scripts/bin/csc_data_cvt.bin", out.bytes,
                                                             1u << 20, &error))
        << error;
    ASSERT_TRUE(velora::driving::course_reloc_blob_open_r077(out.bytes.data(), out.bytes.size(), out.view));
    out.records = velora::driving::runtime_category_records_4f1a90("csc_data_cvt_course", out.view);
    out.count = velora::driving::runtime_category_count_4f1ba0("csc_data_cvt_course", out.view);
}

// The course's geometry files, stage objects and object table as the race
// start's loaders take them: each path read from course 1's descriptor in
// the image (the ".sz" ones inflated), each file passing its loader's check.
// The course's stage records name no object rows to copy (their word +100,
// which the start would hand to a copy it never answers, is 0).
TEST(SyntheticRaceInstall, TheCourseGeometryAndObjectFilesPassTheirLoadersChecks) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    const CachedImage image(home.path());
    struct File {
        const char* what;
        std::uint32_t field;
        bool object_table;
    };
    constexpr File kFiles[] = {
        {"geometry lane 0", 32, false},
        {"geometry lane 1", 100, false},
        {"stage objects", 48, false},
        {"course object table", 52, true},
    };
    for (const File& f : kFiles) {
        const std::string path = image.text(image.word(velora::test_support::kTestDescriptorBase + f.field));
        ASSERT_FALSE(path.empty()) << f.what;
        const bool compressed = path.size() > 3 && path.compare(path.size() - 3, 3, ".sz") == 0;
        std::string error;
        const std::vector<std::uint8_t>* bytes = velora::platform::retail_asset_guest_path(store, path, compressed, &error);
        ASSERT_NE(bytes, nullptr) << f.what << " " << path << ": " << error;
        if (f.object_table)
            EXPECT_EQ(velora::platform::course_object_table_check_4f04b0(bytes->data(), bytes->size()),
                      velora::platform::CourseObjectTableCheck::ok)
                << f.what;
        else
            EXPECT_TRUE(velora::platform::size_prefixed_file_ok(bytes->data(), bytes->size())) << f.what;
    }
    CourseRecords courses;
    ASSERT_NO_FATAL_FAILURE(read_course_records(store, courses));
    const std::uint8_t* records = courses.records;
    const std::uint32_t count = courses.count;
    ASSERT_NE(records, nullptr);
    ASSERT_GT(count, 0u);
    for (std::uint32_t r = 0; r < count; ++r) {
        std::uint32_t rows = 0;
        std::memcpy(&rows, records + 120 * r + 100, 4);
        EXPECT_EQ(rows, 0u) << "stage record " << r;
    }
}

// The race manager's sector step reads a stage's number as the first word
// of the stage's course descriptor (the word the course loader puts at
// +20 of the stage record points at it) and stops the race on a number
// outside its embedded threshold table: every stage record of course 1's
// descriptor carries a number inside it.
TEST(SyntheticRaceInstall, CourseOnesStageNumbersAreInsideTheSectorThresholdTable) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    const CachedImage image(home.path());
    CourseRecords courses;
    ASSERT_NO_FATAL_FAILURE(read_course_records(store, courses));
    const std::uint8_t* records = courses.records;
    const std::uint32_t count = courses.count;
    ASSERT_NE(records, nullptr);
    std::uint32_t stages = 0;
    for (std::uint32_t r = 0; r < count; ++r) {
        std::uint32_t descriptor = 0;
        std::memcpy(&descriptor, records + 120 * r + 28, 4);
        ASSERT_LT(descriptor, 66u) << "stage record " << r;
        const std::uint32_t token = image.word(velora::platform::kCourseDescriptorTable + 4 * descriptor);
        if (token != velora::test_support::kTestDescriptorBase) continue;  // not course 1
        ++stages;
        const std::uint32_t number = image.word(token);
        EXPECT_EQ(number, velora::test_support::kCourseOneStageNumber) << "stage record " << r;
        EXPECT_LT(number, velora::platform::k5a4518.size()) << "stage record " << r;
    }
    EXPECT_GT(stages, 0u);
}

// The traffic manager walks each course's array of 20-byte traffic records
// (the image's pointer table at 0x6A6CE0) until a record's course word is
// 66 or more: in the synthetic image every course's array is inside the
// image and ends at its first record, so no course spawns traffic.
TEST(SyntheticRaceInstall, EveryCoursesTrafficArrayEndsInsideTheImage) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    const CachedImage image(home.path());
    for (std::uint32_t course = 0; course < 66; ++course) {
        const std::uint32_t array = image.word(0x6A6CE0 + 4 * course);
        ASSERT_GE(array, 0x400000u) << course;
        ASSERT_LE(std::uint64_t{array} - 0x400000 + 20, image.bytes.size()) << course;
        EXPECT_GE(image.word(array), 66u) << course;
    }
}

// The result screen's banks, the shared animation (0x33, two scenes) and the
// route map (0x34, thirty): the race end binds their timings, one per scene,
// and the 2D sprites load their animations and texture packs for drawing.
// Banks whose scene pointers all name one scene bind, but the drawing reader
// refuses them, so these two are written scene by scene.
TEST(SyntheticRaceInstall, TheResultScreensBanksBindAndLoadForDrawing) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    auto context = std::make_unique<velora::platform::NativeRuntimeContext>();
    context->frontend.retail_store = &store;
    velora::platform::PcSoftD3D9Device device(64, 48);
    for (const auto& [bank, scenes] : {std::pair<std::uint32_t, std::uint32_t>{0x33, 2}, {0x34, 30}}) {
        SCOPED_TRACE(bank);
        std::string error;
        ASSERT_TRUE(velora::platform::native_sprani_bind_bank(*context, bank, &error)) << error;
        velora::platform::FrontendSpriteTiming timing{};
        EXPECT_TRUE(context->frontend.sprites.bank_scene(bank << 16 | (scenes - 1), timing));
        EXPECT_FALSE(context->frontend.sprites.bank_scene(bank << 16 | scenes, timing));
        velora::platform::PcSpriteBank loaded;
        const std::string ani_path = *velora::platform::native_sprite2d_ani_path(bank);
        const std::vector<std::uint8_t>* ani = velora::platform::retail_asset_guest_path(store, ani_path, true, error);
        ASSERT_NE(ani, nullptr) << error;
        EXPECT_TRUE(velora::platform::pc_sprite_bank_load_animation(loaded, bank, *ani, error)) << error;
        const std::string xst_path = *velora::platform::native_sprite2d_xst_path(bank);
        const std::vector<std::uint8_t>* xst = velora::platform::retail_asset_guest_path(store, xst_path, true, error);
        ASSERT_NE(xst, nullptr) << error;
        EXPECT_TRUE(velora::platform::pc_sprite_bank_load_xst(loaded, device, *xst, error)) << error;
        EXPECT_EQ(loaded.textures.size(), 2u);
    }
}

}  // namespace

namespace {

// What the race area reads of course 1's first stage: its load record (the
// record's +24, course word 0) is the stage's descriptor again; the scenery
// id list (+8) names an object of the course bank and ends at -1; the one
// sky model (+76) is an object of the sky bank, both banks in the
// installation; and the geometry file (+32) gives every course position up to
// 2,047 the same terminated mesh list inside the file.
TEST(SyntheticRaceInstall, CourseOnesFirstStageHasItsLoadRecordSceneryAndGeometry) {
    TempDir data, home;
    velora::test_support::write_synthetic_game(data.path() + "/game", home.path());
    const CachedImage image(home.path());
    velora::platform::RetailAssetStore store;
    store.root = data.path() + "/game/";
    constexpr std::uint32_t kDescriptor = velora::test_support::kTestDescriptorBase;
    EXPECT_EQ(image.word(velora::platform::kCourseWordsAddress), kDescriptor);
    const std::uint32_t ids = image.word(kDescriptor + 8);
    EXPECT_EQ(image.word(ids), 0xDB0000u);
    EXPECT_EQ(image.word(ids + 4), 0xFFFFFFFFu);
    EXPECT_EQ(image.word(kDescriptor + 76), 0x1170000u);
    for (const std::uint32_t none : {72u, 80u, 84u}) EXPECT_EQ(image.word(kDescriptor + none), 0xFFFFFFFFu) << none;
    struct Bank {
        std::uint32_t id, kind;
    };
    for (const Bank b : {Bank{image.word(ids) >> 16, 9}, Bank{image.word(kDescriptor + 76) >> 16, 10}}) {
        std::string error;
        EXPECT_NE(velora::platform::retail_asset_lookup(store, b.id, b.kind, &error), nullptr) << b.id << error;
    }
    std::vector<std::uint8_t> file;
    std::string error;
    ASSERT_TRUE(velora::platform::retail_asset_read_relative_inflated(store, image.text(image.word(kDescriptor + 32)),
                                                                      file, 1u << 20, &error))
        << error;
    ASSERT_GE(file.size(), 8u);
    auto word = [&file](std::size_t at) {
        std::uint32_t v = 0;
        if (at + 4 <= file.size()) std::memcpy(&v, file.data() + at, 4);
        return v;
    };
    EXPECT_EQ(word(0), file.size() - 4);
    const std::size_t table = 4;  // the geometry table follows the size word
    EXPECT_NE(word(table), 0u) << "one object";
    for (const std::uint32_t p : {0u, 1000u, 2047u}) {
        SCOPED_TRACE(p);
        const std::size_t list = table + word(table + 4 * p);
        ASSERT_LE(list + 4, file.size());
        EXPECT_EQ(file[list] | file[list + 1] << 8, 0);
        EXPECT_EQ(file[list + 2] | file[list + 3] << 8, 0xFFFF);
    }
}

}  // namespace
