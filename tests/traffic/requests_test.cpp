// The request manager inside the traffic module: stage scripts loaded from a
// temporary installation into the request heap, the request routines run as
// translations, and a translated routine's calls answered by the router in
// a plain race (variant 0).
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"
#include "bridge/translation_list.h"
#include "frontend/frontend_text.h"
#include "install/exe_packs.h"
#include "install/retail_asset_store.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "traffic/request_files.h"
#include "translated/bulk/bulk_set.h"

namespace requests_fake {

using namespace velora::platform;
using vlrx86::u32;
using vlrx86::kit::Ctx;
namespace kit = vlrx86::kit;

struct Set {
    template <u32 A>
    static constexpr vlrx86::Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};

constexpr u32 kOut = 0x7FB000;  // inside the request block, apart from its words
constexpr u32 kCar = 0x7A0000;  // the player's car work
constexpr u32 bits(float f) { return std::bit_cast<u32>(f); }

// A request routine's calls out of its set, one of each shape.
u32 calls_out(Ctx<Set>& k, u32 out) {
    k.external(0x4EF870, 0x7F23E0u);
    k.w32(out, k.external(0x4F0030, out + 0x40, 0u));
    const double progress = k.external_st0(0x4A6CF0, kCar);
    k.w32(out + 4, k.c.eax);
    k.wf(out + 8, static_cast<float>(progress));
    k.wf(out + 12, static_cast<float>(k.external_st0(0x40F0E0, out + 0x50)));
    k.wf(out + 16, static_cast<float>(k.external_st0(0x449360, bits(0.5f))));
    k.w32(out + 20, k.external(0x40A410, bits(0.25f)));
    k.external(0x424940, 7u);
    k.w32(out + 24, k.external(0x580F40));
    return 1;
}
u32 calls_unknown(Ctx<Set>& k) { return k.external(0x4ABCDE, 1u); }
u32 starts_script(Ctx<Set>& k, kit::Ecx self) {
    k.w32(self + 0x700, 0x5C5C);
    return 0;
}

// The request manager's 0x46C1F0 of a set that holds it, and the routine
// that stands in for it where the set does not.
u32 own_update(Ctx<Set>& k, u32 work) {
    k.w32(kOut + 0x40, work);
    return 0x1F0;
}
u32 stand_in_update(Ctx<Set>& k, u32 self, u32 a) {
    k.w32(kOut + 0x44, self);
    k.w32(kOut + 0x48, a ^ 0xA5C3B2E1);
    return 0x250;
}

// A table is searched by address: its lines run in address order.
#define FAKE_LIST(X)                                    \
    X(0x403200, F_403200, plain, 0, calls_out)          \
    X(0x403300, F_403300, plain, 0, calls_unknown)      \
    X(0x46C1F0, F_46c1f0, plain, 0, own_update)         \
    X(0x482820, F_482820, plain, 0, starts_script)
#define FAKE_STAND_IN_LIST(X) X(0x481250, F_481250, method, 4, stand_in_update)

FAKE_LIST(VLR_LIST_DECLARE)
FAKE_LIST(VLR_LIST_KNOW)
FAKE_LIST(VLR_LIST_ENTRY)
FAKE_STAND_IN_LIST(VLR_LIST_DECLARE)
FAKE_STAND_IN_LIST(VLR_LIST_KNOW)
FAKE_STAND_IN_LIST(VLR_LIST_ENTRY)

using namespace kit::lines;
const TranslatedFunction kTable[] = {FAKE_LIST(VLR_LIST_FUNCTION){0, nullptr}};
// A set holding neither the script start nor 0x46C1F0.
const TranslatedFunction kStandInTable[] = {FAKE_STAND_IN_LIST(VLR_LIST_FUNCTION){0, nullptr}};

}  // namespace requests_fake

namespace {

using velora::platform::NativeRaceTraffic;
using velora::platform::NativeRuntimeContext;
using u32 = std::uint32_t;

// A temporary installation with the stage scripts a case writes.
struct Installation {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("vlr_requests_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    velora::platform::RetailAssetStore store;
    Installation() {
        std::filesystem::create_directories(root / "Scripts" / "bin");
        store.root = root.string() + "/";
    }
    ~Installation() { std::filesystem::remove_all(root); }
    void write(const std::string& name) {
        const std::uint8_t bytes[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD, 0, 0};
        std::ofstream(root / "Scripts" / "bin" / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes), 12);
    }
};

struct RequestsTest : ::testing::Test {
    velora::test_support::ImageStateScope scope;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    Installation install;
    velora::platform::CourseAssetPack pack;
    std::unique_ptr<NativeRuntimeContext> owned;
    NativeRuntimeContext* context = nullptr;
    NativeRaceTraffic* traffic = nullptr;

    void SetUp() override {
        velora::test_support::SyntheticImage image;
        image.putf(0x6281F0, 0x1p-23f);
        image.putf(0x6280C4, -1.0f);
        // Script names: course 3 "STAGE3", course 65 "LAST"; 0x64EF38 + 4 x 65
        // lies in the request table at 0x64F000.
        image.put(0x64E100, "STAGE3", 7);
        image.put(0x64E110, "LAST", 5);
        image.put32(0x64EF38 + 4 * 3, 0x64E100);
        image.put32(0x64EF38 + 4 * 65, 0x64E110);
        std::string long_name(250, 'X');
        image.put(0x64E200, long_name.c_str(), 251);
        image.put32(0x64EF38 + 4 * 4, 0x64E200);
        // Courses 5 and 6: names of 62 and 63 characters, the longest the
        // game's 80-byte path holds and one more.
        image.put(0x64E300, std::string(62, 'Y').c_str(), 63);
        image.put32(0x64EF38 + 4 * 5, 0x64E300);
        image.put(0x64E340, std::string(63, 'Z').c_str(), 64);
        image.put32(0x64EF38 + 4 * 6, 0x64E340);
        // Course 7's name lies in the image far from the others; course 8's
        // nowhere in it.
        image.put(0x700000, "FAR", 4);
        image.put32(0x64EF38 + 4 * 7, 0x700000);
        image.put32(0x64EF38 + 4 * 8, 0x10);
        std::string error;
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
        owned = std::make_unique<NativeRuntimeContext>();
        context = owned.get();
        traffic = &velora::platform::native_race_traffic(*context);
        context->game_mode.retail_store = &install.store;
        const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(arena.data(), unit, 64);
    }

    // The descriptor the default stage record names leads to `course`.
    void descriptors(u32 course) {
        velora::driving::Bytes::store32(context->game_mode.course.second_copy + 4, 15);
        velora::driving::Bytes::store32(context->game_mode.course.second_copy + 20, 0x7777);
        pack.descriptors.images[0] = {};
        velora::driving::Bytes::store32(pack.descriptors.images[0].data(), course);
        pack.descriptors.entries[0] = {0x7777, pack.descriptors.images[0].data(), 152};
        pack.descriptors.descriptor_count = 1;
        context->game_mode.course_pack = &pack;
    }
    std::uint8_t* block() { return traffic->request_block.data(); }
    u32 word(u32 guest) { return velora::driving::Bytes::load32(block() + (guest - 0x7F9460)); }
    void put(u32 guest, u32 v) { velora::driving::Bytes::store32(block() + (guest - 0x7F9460), v); }
    bool script(u32& result) { return velora::platform::native_race_requests_call(*context, stack, 0x46C240, nullptr, 0, result); }
};

TEST_F(RequestsTest, StageScriptLoadsOnceAndCountsItsStart) {
    install.write("LAST.bin");
    descriptors(65);
    velora::platform::TranslatedModule set;
    set.functions = requests_fake::kTable;
    set.pops = velora::platform::bulk_pops_table();
    traffic->request_set = &set;
    put(0x7F9508, 1);
    put(0x7F95C8, 0xFFFFFFFF);
    put(0x7F95C8 + 0, 0xFFFFFFFF);
    put(0x7F94C8, 1);
    put(0x7F94D0, 0xBEEF);
    u32 result = 9;
    ASSERT_TRUE(script(result)) << traffic->traffic.text;
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(word(0x7F9508), 3u);
    EXPECT_EQ(word(0x7F95A0), 65u);
    EXPECT_EQ(word(0x7F959C), 15u);
    EXPECT_EQ(word(0x7F95D0), 1u);
    EXPECT_EQ(word(0x7F9564), 65u);
    EXPECT_EQ(word(0x7FEC70), 0xBEEFu);
    EXPECT_EQ(word(0x7F9460 + 0x700), 0x5C5Cu);  // the script start ran
    const u32 file = word(0x7F9504);
    EXPECT_GE(file, 0xD000000u);
    EXPECT_LT(file, 0xD7FFF00u);
    EXPECT_EQ(word(0x7F950C), 12u) << "the file's byte count, the extent its records lie in";
    const std::string path(reinterpret_cast<const char*>(traffic->request_path.data()));
    EXPECT_EQ(path, "\\Scripts\\bin\\LAST.bin");

    // Already loaded: answers 1 and loads nothing more.
    const std::size_t blocks = traffic->request_heap->allocated().size();
    ASSERT_TRUE(script(result));
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(word(0x7F95D0), 1u);
    EXPECT_EQ(traffic->request_heap->allocated().size(), blocks);
}

// The script start runs from the request set where it holds it, else
// (a set without it, or none) through the router, which answers it from the
// bulk set and books it.
TEST_F(RequestsTest, TheScriptStartRunsFromTheSetOnlyWhereTheSetHoldsIt) {
    install.write("LAST.bin");
    for (const int kind : {0, 1, 2}) {  // a set holding it, one without it, none
        SCOPED_TRACE(kind);
        const bool held = kind == 0;
        owned = std::make_unique<NativeRuntimeContext>();
        context = owned.get();
        traffic = &velora::platform::native_race_traffic(*context);
        context->game_mode.retail_store = &install.store;
        descriptors(65);
        velora::platform::TranslatedModule set;
        set.functions = held ? requests_fake::kTable : requests_fake::kStandInTable;
        set.pops = velora::platform::bulk_pops_table();
        traffic->request_set = kind != 2 ? &set : nullptr;
        velora::platform::native_race_requests_map(*context, *traffic, traffic->memory);
        put(0x7F9508, 1);
        put(0x7F95C8, 0xFFFFFFFF);
        u32 result = 9;
        ASSERT_TRUE(script(result)) << traffic->traffic.text;
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(word(0x7F95D0), 1u);
        EXPECT_EQ(word(0x7F9460 + 0x700), held ? 0x5C5Cu : 0u);
        EXPECT_EQ(traffic->routed[0x482820], held ? 0u : 1u);
    }
}

TEST_F(RequestsTest, AMissingScriptKeepsTheLoaderWaiting) {
    descriptors(3);
    put(0x7F9508, 1);
    put(0x7F95C8, 0xFFFFFFFF);
    u32 result = 9;
    ASSERT_TRUE(script(result)) << traffic->traffic.text;
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(word(0x7F9508), 1u);
    EXPECT_EQ(word(0x7F95D0), 0u);
    EXPECT_EQ(word(0x7F95C8), 0xFFFFFFFFu);
}

TEST_F(RequestsTest, RefusalsOfTheScriptRequest) {
    struct Case {
        const char* name;
        u32 course;      // 0xFFFFFFFF: no descriptor pack
        const char* text;
        u32 depth = 0xFFFFFFFF;  // the load depth before the load
    };
    const Case cases[] = {
        {"course 66", 66, "PC 4829D0: course id outside the 64EF38 script names"},
        {"no pack", 0xFFFFFFFF, "PC 4829D0: no course descriptors"},
        {"long name", 4, "PC 4829D0: stage script name too long"},
        {"a name one past the path's 80 bytes", 6, "PC 4829D0: stage script name too long"},
        {"a name outside the image", 8, "PC 4829D0: stage script name outside the image"},
        // The 16th load without a restart would write its course over the
        // stage token after the history.
        {"a 16th load", 3, "PC 4829D0: the stage script history holds 15 loads", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owned = std::make_unique<NativeRuntimeContext>();
        context = owned.get();
        traffic = &velora::platform::native_race_traffic(*context);
        context->game_mode.retail_store = &install.store;
        install.write("STAGE3.bin");
        install.write(std::string(63, 'Z') + ".bin");
        if (c.course != 0xFFFFFFFF) descriptors(c.course);
        u32 result = 9;
        velora::platform::native_race_requests_map(*context, *traffic, traffic->memory);
        put(0x7F9508, 1);
        put(0x7F95C8, 0xFFFFFFFF);
        put(0x7F95D0, c.depth);
        EXPECT_FALSE(script(result));
        EXPECT_EQ(result, 0u);
        EXPECT_TRUE(traffic->traffic.latched);
        EXPECT_EQ(traffic->traffic.text, c.text);
        // Refused before the loader: no script stays loaded unlisted.
        EXPECT_EQ(word(0x7F9508), 1u);
        EXPECT_EQ(word(0x7F9504), 0u);
    }
    // A good course goes on to the script start, which the bulk set holds;
    // so do a name of 62 characters and one far from the others.
    for (const u32 course : {3u, 5u, 7u}) {
        SCOPED_TRACE(course);
        owned = std::make_unique<NativeRuntimeContext>();
        context = owned.get();
        traffic = &velora::platform::native_race_traffic(*context);
        context->game_mode.retail_store = &install.store;
        install.write(std::string(62, 'Y') + ".bin");
        install.write("FAR.bin");
        descriptors(course);
        u32 result = 9;
        velora::platform::native_race_requests_map(*context, *traffic, traffic->memory);
        put(0x7F9508, 1);
        put(0x7F95C8, 0xFFFFFFFF);
        EXPECT_TRUE(script(result)) << traffic->traffic.text;
        EXPECT_EQ(result, 1u);
        EXPECT_FALSE(traffic->traffic.latched) << traffic->traffic.text;
        EXPECT_EQ(word(0x7F9508), 3u);
    }
}

// The scan takes the first descriptor that carries the stage token, an
// image and at least its first word: an entry failing any one of the three
// is passed over for the next (course 3), one holding all of them (and a
// length of 4, the least that holds the word) is taken (course 65).
TEST_F(RequestsTest, TheFirstDescriptorWithTheTokenAnImageAndItsWordNamesTheCourse) {
    struct Case {
        const char* name;
        u32 id;
        bool image;
        std::uint64_t length;
        u32 course;
        const char* path;
    };
    const Case cases[] = {
        {"all three", 0x7777, true, 152, 65, "\\Scripts\\bin\\LAST.bin"},
        {"a length of 4", 0x7777, true, 4, 65, "\\Scripts\\bin\\LAST.bin"},
        {"another token", 0x17777, true, 152, 3, "\\Scripts\\bin\\STAGE3.bin"},
        {"no image", 0x7777, false, 152, 3, "\\Scripts\\bin\\STAGE3.bin"},
        {"a length of 3", 0x7777, true, 3, 3, "\\Scripts\\bin\\STAGE3.bin"},
    };
    install.write("LAST.bin");
    install.write("STAGE3.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owned = std::make_unique<NativeRuntimeContext>();
        context = owned.get();
        traffic = &velora::platform::native_race_traffic(*context);
        context->game_mode.retail_store = &install.store;
        descriptors(3);
        // Entry 0 the case's, entry 1 the good one the scan falls back on.
        pack.descriptors.images[1] = pack.descriptors.images[0];
        pack.descriptors.entries[1] = {0x7777, pack.descriptors.images[1].data(), 152};
        velora::driving::Bytes::store32(pack.descriptors.images[0].data(), 65);
        pack.descriptors.entries[0] = {c.id, c.image ? pack.descriptors.images[0].data() : nullptr, c.length};
        pack.descriptors.descriptor_count = 2;
        u32 result = 9;
        velora::platform::native_race_requests_map(*context, *traffic, traffic->memory);
        put(0x7F9508, 1);
        put(0x7F95C8, 0xFFFFFFFF);
        EXPECT_TRUE(script(result)) << traffic->traffic.text;
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(word(0x7F95A0), c.course);
        EXPECT_EQ(word(0x7F9564), c.course);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(traffic->request_path.data())), c.path);
    }
}

// 0x46C1F0 runs as the set holds it; a set without it runs 0x481250 on the
// request block with a zero argument in its place, and any other entry the
// set lacks is refused.
TEST_F(RequestsTest, TheUpdateEntryFallsBackOnItsStandInOnlyWhereTheSetLacksIt) {
    struct Case {
        const char* name;
        const velora::platform::TranslatedFunction* functions;
        u32 x86;
        bool runs;
        u32 result;
    };
    const Case cases[] = {
        {"held", requests_fake::kTable, 0x46C1F0, true, 0x1F0},
        {"not held", requests_fake::kStandInTable, 0x46C1F0, true, 0x250},
        {"another entry not held", requests_fake::kStandInTable, 0x46C1E0, false, 0},
    };
    const u32 out = requests_fake::kOut;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owned = std::make_unique<NativeRuntimeContext>();
        context = owned.get();
        traffic = &velora::platform::native_race_traffic(*context);
        velora::platform::TranslatedModule set;
        set.functions = c.functions;
        set.pops = velora::platform::bulk_pops_table();
        traffic->request_set = &set;
        velora::platform::native_race_requests_map(*context, *traffic, traffic->memory);
        for (u32 i = 0; i < 3; ++i) put(out + 0x40 + 4 * i, 0x6D5E4F30 + 0x01010101 * i);
        velora::test_support::GuestDiff diff(traffic->request_block, 0x7F9460);
        const u32 work = 0x7C1D2E3F;
        u32 result = 9;
        EXPECT_EQ(velora::platform::native_race_requests_call(*context, stack, c.x86, &work, 1, result), c.runs)
            << traffic->traffic.text;
        EXPECT_EQ(result, c.result);
        velora::test_support::GuestWrites w;
        if (c.result == 0x1F0) w.u32(out + 0x40, work);
        if (c.result == 0x250) w.u32(out + 0x44, 0x7F9460).u32(out + 0x48, 0xA5C3B2E1);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(traffic->traffic.latched, !c.runs);
        if (!c.runs) {
            EXPECT_EQ(traffic->traffic.text, "PC 46C1E0: request manager entry neither native nor translated");
        }
    }
}

TEST_F(RequestsTest, EventsClaimFourCallbacks) {
    velora::platform::TranslatedModule set;
    set.functions = requests_fake::kTable;
    set.pops = velora::platform::bulk_pops_table();
    traffic->request_set = &set;
    EXPECT_FALSE(velora::platform::native_race_requests_event(*context, 0x46C220, 0, stack));
    EXPECT_FALSE(traffic->traffic.latched);
    // 0x46C200 has a substitute the fake set does not hold: claimed, and the
    // refusal names the requested address.
    EXPECT_TRUE(velora::platform::native_race_requests_event(*context, 0x46C200, 0, stack));
    EXPECT_EQ(traffic->traffic.text, "PC 46C200: request manager entry neither native nor translated");
    // Latched: a later claim runs nothing.
    const u32 skipped = traffic->skipped;
    EXPECT_TRUE(velora::platform::native_race_requests_event(*context, 0x46C1F0, 0, stack));
    EXPECT_EQ(traffic->skipped, skipped + 1);
}

TEST_F(RequestsTest, FrameCallbacksRunTheBulkSetsStubs) {
    // The display with nothing listed draws nothing and runs through.
    EXPECT_TRUE(velora::platform::native_race_requests_event(*context, 0x46C210, 0, stack));
    EXPECT_FALSE(traffic->traffic.latched) << traffic->traffic.text;
    // The step without a player car outside the racing states: the timer
    // and the UI resources' ticks answered by the router, the frame services
    // translated, through to the voice pump.
    EXPECT_TRUE(velora::platform::native_race_requests_event(*context, 0x46C200, 0, stack));
    EXPECT_FALSE(traffic->traffic.latched) << traffic->traffic.text;
    EXPECT_EQ(traffic->routed[0x4AF500], 1u);
    EXPECT_EQ(traffic->routed[0x4659F0], 47u);
    EXPECT_EQ(traffic->routed[0x45BCD0], 1u);
}

// The release callback runs the bulk set's 0x482CF0 whole: its call of
// 0x44BF10 clears the first 12 bytes of the race's course service state and
// keeps the ready word and the mode byte, its frontend resource 494 is let
// go and its sound banks unloaded; releasing twice is harmless.
TEST_F(RequestsTest, TheReleaseClearsTheRacesCourseServiceState) {
    velora::platform::PcCourseServiceState& state = context->race.course_service;
    for (std::uint8_t i = 0; i < 12; ++i) state.cleared[i] = static_cast<std::uint8_t>(0xC1 + 3 * i);
    state.ready = 0xA5B4C3D2;
    state.mode = 0x6E;
    auto& resource = context->screen_entries.resources.entries[494];
    velora::platform::native_race_requests_map(*context, *traffic, traffic->memory);
    put(0x7F9460 + 0xF8, 0x03040812);  // two sound banks held, the third place empty
    std::vector<u32>& unloaded = context->race_area_inputs.unloaded_sound_banks;
    for (u32 pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        resource.busy = 1;
        unloaded.clear();
        EXPECT_TRUE(velora::platform::native_race_requests_event(*context, 0x46C230, 0, stack));
        ASSERT_FALSE(traffic->traffic.latched) << traffic->traffic.text;
        EXPECT_EQ(traffic->routed[0x44BF10], pass);
        EXPECT_EQ(traffic->missing.count(0x44BF10), 0u);
        EXPECT_EQ(traffic->routed[0x448990], pass);
        EXPECT_EQ(resource.busy, 0u);
        // The held banks once, then the ambient bank each time.
        ASSERT_EQ(unloaded.size(), pass == 1 ? 3u : 1u);
        if (pass == 1) {
            EXPECT_EQ(std::vector<u32>(unloaded.begin(), unloaded.begin() + 2), (std::vector<u32>{0x0812, 0x0304}));
        }
        EXPECT_EQ(word(0x7F9460 + 0xF8), 0u);
        for (std::uint8_t i = 0; i < 12; ++i) EXPECT_EQ(state.cleared[i], 0) << int(i);
        EXPECT_EQ(state.ready, 0xA5B4C3D2u);
        EXPECT_EQ(state.mode, 0x6E);
        state.cleared[0] = 0x7F;
        state.cleared[11] = 0x80;
    }
}

TEST_F(RequestsTest, TranslatedCallsAreAnsweredInAPlainRace) {
    velora::platform::TranslatedModule set;
    set.functions = requests_fake::kTable;
    set.pops = velora::platform::bulk_pops_table();
    traffic->request_set = &set;
    ASSERT_EQ(context->frontend.event.race_variant, 0u);
    // The player's car work with two road cross-sections and a cached road.
    context->race.work.assign(4336, 0);
    context->events.slots[8].argument = requests_fake::kCar;
    auto putf = [&](u32 offset, float v) { std::memcpy(context->race.work.data() + offset, &v, 4); };
    putf(4260, 10.0f);
    putf(4224 + 8, 10.0f);
    putf(4236, 10.0f);
    putf(4236 + 8, 10.0f);
    putf(20, 3.0f);
    putf(28, 4.0f);
    context->race.work[100] = 40;
    context->race.work[0x10C8] = 40;  // the cached road matches the probe
    std::uint32_t seed = context->frontend.random_seed;
    const u32 expected_random = velora::platform::frontend_crt_random_580f40(seed);

    // The vector for the length lies in the request block, kept by the state.
    const u32 g = requests_fake::kOut - 0x7F9460;
    const float v[3] = {3.0f, 4.0f, 0.0f};
    std::memcpy(traffic->request_block.data() + g + 0x50, v, 12);
    const u32 args[1] = {requests_fake::kOut};
    u32 result = 0;
    ASSERT_TRUE(velora::platform::native_race_requests_call(*context, stack, 0x403200, args, 1, result))
        << traffic->traffic.text;
    EXPECT_EQ(result, 1u);
    auto out = [&](u32 offset) { return velora::driving::Bytes::load32(traffic->request_block.data() + g + offset); };
    auto outf = [&](u32 offset) { return std::bit_cast<float>(out(offset)); };
    EXPECT_EQ(traffic->second_globals[0x84CC18 - 0x84BD00], 0xE0);  // the override installed
    EXPECT_EQ(out(0), 0x7F23E0u);                                    // and answered
    EXPECT_EQ(outf(8), 40.4f);                                       // ST(0)
    EXPECT_EQ(out(4), std::bit_cast<u32>(40.4f));                    // and eax
    EXPECT_EQ(outf(12), 5.0f);
    EXPECT_EQ(outf(16), static_cast<float>(velora::driving::x87_sin(velora::driving::X87(0.5f))));
    EXPECT_EQ(out(20), 0xFD00000u);  // the current matrix, rotated in place
    EXPECT_EQ(std::bit_cast<float>(velora::driving::Bytes::load32(arena.data())),
              static_cast<float>(velora::driving::x87_cos(velora::driving::X87(0.25f))));
    EXPECT_EQ(out(24), expected_random);
    EXPECT_EQ(traffic->routed[0x424940], 1u);
    EXPECT_FALSE(traffic->traffic.latched);

    // An unknown callee: refused, latched once, and the next call runs nothing.
    EXPECT_FALSE(velora::platform::native_race_requests_call(*context, stack, 0x403300, nullptr, 0, result));
    EXPECT_EQ(traffic->traffic.text, "PC 4ABCDE: traffic service not ported");
    EXPECT_FALSE(velora::platform::native_race_requests_call(*context, stack, 0x403300, nullptr, 0, result));
    EXPECT_EQ(traffic->missing[0x4ABCDE], 1u);
}

TEST_F(RequestsTest, MapReusesHeapAndTablesAndWritesTheNetworkWord) {
    velora::platform::set_guest_word(context->start.g_7f94c0, 0x42);
    velora::platform::PcRaceMemory a, b;
    velora::platform::native_race_requests_map(*context, *traffic, a);
    const velora::platform::GuestHeap* heap = traffic->request_heap.get();
    ASSERT_EQ(traffic->request_tables.size(), 7u);
    const std::uint8_t* first = traffic->request_tables[0].bytes.data();
    EXPECT_EQ(word(0x7F94C0), 0x42u);
    velora::platform::native_race_requests_map(*context, *traffic, b);
    EXPECT_EQ(traffic->request_heap.get(), heap);
    EXPECT_EQ(traffic->request_tables[0].bytes.data(), first);
    // The table at 0x64F000 copies the image (course 65's name address).
    EXPECT_EQ(b.u32(0x64F03C), 0x64E110u);
    b.put32(0x85B340 + 380, 1);  // writable to its end
    // The heap and the path block are apart.
    EXPECT_EQ(heap->base() + heap->size(), 0xD7FFF00u);
    EXPECT_NE(b.find(0xD7FFF00, 256), nullptr);
}

// A request file's relocation table is outside bytes: every bound it names is
// checked before a word is written, with the table's own extent checked first.
std::vector<std::uint8_t> request_reloc_file(std::size_t size, std::uint32_t count,
                                     std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> pairs) {
    std::vector<std::uint8_t> f(size, 0xA5);
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b)
            if (at + b < f.size()) f[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    put(4, count);
    std::size_t at = 8;
    for (const auto& [offset, target] : pairs) {
        put(at, offset);
        put(at + 4, target);
        at += 8;
    }
    return f;
}

std::uint32_t request_le32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<std::uint32_t>(f[at + 3]) << 24;
}

TEST(RequestFileRelocate, TableAndPairBoundsAreCheckedBeforeAnyWrite) {
    constexpr std::uint32_t kBase = 0x0C000000;
    struct Row {
        const char* name;
        std::vector<std::uint8_t> file;
        bool ok;
        std::size_t written_at;  // where base + target lands when ok (SIZE_MAX: nothing written)
        std::uint32_t expect;
    };
    const std::size_t none = SIZE_MAX;
    const Row rows[] = {
        {"empty file has no table", {}, false, none, 0},
        {"seven bytes has no table", std::vector<std::uint8_t>(7, 0), false, none, 0},
        {"eight bytes, no pairs", request_reloc_file(8, 0, {}), true, none, 0},
        {"one pair needs sixteen bytes", request_reloc_file(15, 1, {{0, 0}}), false, none, 0},
        {"two pairs counted, one present", request_reloc_file(16, 2, {{0, 0}}), false, none, 0},
        {"a count whose table passes 32 bits", request_reloc_file(16, 0xFFFFFFFFu, {{0, 0}}), false, none, 0},
        {"target at the file's end", request_reloc_file(16, 1, {{0, 16}}), true, 0, kBase + 16},
        {"word ending at the file's end", request_reloc_file(20, 1, {{16, 3}}), true, 16, kBase + 3},
        {"word one byte past the end", request_reloc_file(20, 1, {{17, 0}}), false, none, 0},
        {"target one byte past the end", request_reloc_file(20, 1, {{0, 21}}), false, none, 0},
        // The first pair rewrites the second's target to base + 4, which then
        // lies past the file: the pairs are read as the relocation leaves them.
        {"a pair rewritten by the one before", request_reloc_file(28, 2, {{20, 4}, {24, 0}}), false, none, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::uint8_t> f = r.file;
        const std::vector<std::uint8_t> before = f;
        EXPECT_EQ(velora::platform::request_file_relocate(f, kBase), r.ok);
        ASSERT_EQ(f.size(), before.size());
        if (r.written_at == none) {
            if (r.ok) {
                EXPECT_EQ(f, before);
            }
            continue;
        }
        EXPECT_EQ(request_le32(f, r.written_at), r.expect);
        for (std::size_t i = 0; i < f.size(); ++i)
            if (i < r.written_at || i >= r.written_at + 4) {
                EXPECT_EQ(f[i], before[i]) << i;
            }
    }
}

}  // namespace
