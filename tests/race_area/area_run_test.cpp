// The real entries on a synthetic three-stage course whose stages name
// their collision, geometry and object files in the installation: the init, then
// control frames over the call service's own answers while a scripted
// race manager raises the stage-change flag twice; the area state runs
// from 20 through a stage change back to 20 each time. Then whole frames
// (both events, both displays and the reflection leaf on a renderer over a
// recording device) with a scripted car driving through the stages, whose
// trace is locked here; and a frame whose draw list throws.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/retail_asset_store.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/recording_device.h"
#include "race/race_area_manager.h"
#include "race_area/race_area_events.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/pack_writers_world.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;

// What a whole run's call service refuses softly (its answer 0), by
// address; and the run's trace.
const std::string kSoftRefusals = "448ad0 4af550 4af570 4af590 4afb50 4afb80 4afd90 4efaf0 4efb50 ";
const std::vector<std::uint64_t> kTrace = {
    0x472fe3c0fc0584f6ull, 0x472fe3c0fc0584f6ull, 0xd41345c89cb1665aull, 0x44a957dac4655b79ull, 0x7b1e7e42ea5580d2ull,
    0x9a4334e0e37c93a5ull, 0xe23393f297b9b92dull, 0x49a8ed51e6c9022eull, 0x49a8ed51e6c9022eull, 0x49a8ed51e6c9022eull,
};

std::string race_area_hex(std::uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

constexpr std::uint32_t kLayouts = 0x5F3400;  // free room in the image's first data range, 256 bytes each

constexpr std::uint32_t kIds = 0x5F3700;     // the scenery id lists, 8 bytes each
constexpr std::uint32_t kNames = 0x5F3800;   // the stages' file names, 32 bytes each

// The files stage n names (layout and load record alike): a collision
// block, the slot-0 geometry, the slot-1 geometry (stage 1 only), the
// stage objects and the course object table.
struct StageFile {
    std::uint32_t offset;  // in the layout record
    const char* name;      // with %u for the stage
};
constexpr StageFile kStageFiles[] = {
    {12, "Stage\\A\\coli%u.bin"}, {32, "Stage\\A\\geo%u.sz"}, {100, "Stage\\A\\geb%u.sz"},
    {48, "Stage\\A\\obj%u.sz"},   {52, "Stage\\A\\tab%u.sz"},
};

std::string stage_file(const StageFile& f, std::uint32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, f.name, n);
    return name;
}

bool has_file(const StageFile& f, std::uint32_t n) { return f.offset != 100 || n == 1; }

// Stage n: layout word 1 + n, no sky models, its files, one scenery object
// of bank 0x40 + n (ids at kIds + 8n); placed where the stage before
// it ends (the placement words +128..+148 are 0).
void place_layouts(test_support::SyntheticImage& image) {
    for (std::uint32_t n = 0; n < 3; ++n) {
        const std::uint32_t l = kLayouts + 256 * n;
        image.put32(l, 1 + n);
        image.put32(l + 8, kIds + 8 * n);
        image.put32(kIds + 8 * n, (0x40 + n) << 16);
        image.put32(kIds + 4 + 8 * n, 0xFFFFFFFF);
        for (std::uint32_t o = 68; o <= 84; o += 4) image.put32(l + o, 0xFFFFFFFF);
        for (std::uint32_t i = 0; i < std::size(kStageFiles); ++i) {
            if (!has_file(kStageFiles[i], n)) continue;
            const std::string name = stage_file(kStageFiles[i], n);
            const std::uint32_t at = kNames + 32 * (5 * n + i);
            image.put(at, name.c_str(), static_cast<std::uint32_t>(name.size() + 1));
            image.put32(l + kStageFiles[i].offset, at);
        }
    }
}
const test_support::SyntheticImagePlacer layouts_placer(place_layouts);

struct AreaRun : ::testing::Test {
    static constexpr std::uint32_t kSkyToken = 0x7D3B00;
    std::unique_ptr<platform::NativeRuntimeContext> c;
    platform::RetailAssetStore store;
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(3 * 120);
    std::array<std::uint8_t, 64 * 8> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    std::uint32_t flag = 0, key = 100, changes = 0, stage_flag = 0, stage_changes = 0;

    void put(std::uint32_t at, std::uint32_t v) { driving::Bytes::store32(records.data() + at, v); }

    void SetUp() override { fresh(true); }
    void fresh(bool install) {
        flag = stage_flag = changes = stage_changes = 0;
        key = 100;
        records.assign(3 * 120, 0);
        store.guest_file_cache.clear();
        test_support::SyntheticImage image;
        std::string error;
        if (install) {
            ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes),
                                                              &error))
                << error;
        }
        c = std::make_unique<platform::NativeRuntimeContext>();
        c->game_mode.retail_store = &store;
        for (std::uint32_t n = 0; n < 3; ++n) {
            const std::uint32_t r = 120 * n;
            put(r, 5 + n);
            put(r + 4, 100 + n);
            put(r + 8, 200 + n);
            put(r + 20, kLayouts + 256 * n);
            put(r + 24, kLayouts + 256 * n);
            put(r + 36, n < 2 ? n + 1 : 0xFFFFFFFF);
            put(r + 40, 0xFFFFFFFF);
            put(r + 44, n < 2 ? n + 1 : 0xFFFFFFFF);
            put(r + 48, 0xFFFFFFFF);
        }
        driving::PcCourseRuntimeState44d720& course = c->game_mode.course;
        course.loaded = 1;
        course.record_count = 3;
        course.records = records.data();
        course.length = records.size();
        course.first_index = 0;
        std::memcpy(course.first_copy, records.data(), 120);
        c->events.slots[8].argument = 0x7804B0;
        c->events.slots[391].argument = kSkyToken;  // the sky's work, also at 0x79F6DC
        // The stages' files: collision blocks from the course builder,
        // size-prefixed geometry, and object files whose relocation table
        // is empty and whose object list (at the file's start, where the
        // loader's trailer points) ends at once (-20000 at +4).
        for (std::uint32_t n = 0; n < 3; ++n)
            for (const StageFile& f : kStageFiles) {
                if (!has_file(f, n)) continue;
                const std::string name = platform::normalize_relative(stage_file(f, n));
                if (f.offset == 12) {
                    store.guest_file_cache["R:" + name] = test_support::write_coli0200(test_support::small_coli_plan());
                    continue;
                }
                std::vector<std::uint8_t> file(4 + 16, 0);
                driving::Bytes::store32(file.data(), static_cast<std::uint32_t>(file.size() - 4));
                driving::Bytes::store32(file.data() + 8, 0xC69C4000);  // -20000.0f
                file[16] = static_cast<std::uint8_t>(0xA0 + n);
                store.guest_file_cache["I:" + name] = file;
            }
        // The road tables of stages 2 and 3 (the layout words of records 1
        // and 2): small inflated files, a size word and 16 bytes.
        std::vector<std::uint8_t> table(4 + 16, 1);
        driving::Bytes::store32(table.data(), 16);
        // Lane 1 asks for the tables of every stage and branch it follows.
        for (const char* family : {"stg", "bra"})
            for (const char* stage : {"1a", "2a", "2b", "3a", "3b", "3c", "4a", "4b", "4c", "4d", "5a", "5b", "5c",
                                      "5d", "5e"})
                for (const char* row : {"othcar", "rvlcar"})
                    for (int column = 1; column <= 12; ++column) {
                        char car[16];
                        std::snprintf(car, sizeof car, "%s_%02d", row, column);
                        store.guest_file_cache["I:" + platform::normalize_relative(std::string("\\OCP\\ocp_old_") +
                                                                                   family + "_" + stage + "_" + car +
                                                                                   "_tgt.sz")] = table;
                    }
        platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
        r.start_resources_owned = true;  // the loading screen's START resources
        r.manager_hook = [this](const platform::PcRaceCall& call, std::uint32_t& eax) {
            switch (call.address) {
            case 0x4502C0: eax = flag; return true;
            case 0x4502D0: flag = 0; ++changes; eax = 0; return true;
            case 0x450380: eax = key; return true;
            case 0x451350: eax = 0; return true;
            case 0x450300: eax = stage_flag; return true;
            case 0x450310: stage_flag = 0; ++stage_changes; eax = 0; return true;
            case 0x450130: eax = 0; return true;  // no statistics reset
            default: return false;
            }
        };
    }
    bool invoke(std::uint32_t x86) {
        ++c->frame_number;
        return platform::native_race_area_event_invoke(*c, x86, 0, 0, stack, nullptr);
    }
    std::uint32_t state() const { return driving::Bytes::load32(c->race.g_7d2e80.data()); }
};

TEST_F(AreaRun, TwoStageChangesOverTheServicesOwnAnswers) {
    c->frontend.g_7804b0[100] = 150;  // past the sky's changeover point
    ASSERT_TRUE(invoke(0x44CB00));
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    ASSERT_EQ(r.init_count, 1u) << r.last_error;
    ASSERT_EQ(state(), 20u);
    for (std::uint32_t change = 0; change < 2; ++change) {
        flag = 1;
        key = 101 + change;
        std::vector<std::uint32_t> states;
        for (int frame = 0; frame < 400 && (states.empty() || states.back() != 20); ++frame) {
            invoke(0x44F7C0);
            states.push_back(state());
        }
        // The sky's changeover (the car stands past its point) holds state
        // 17 for as many frames as its fades take: one 17 stands for them.
        std::string seen;
        std::uint32_t waits = 0;
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (states[i] == 17 && i > 0 && states[i - 1] == 17) {
                ++waits;
                continue;
            }
            seen += std::to_string(states[i]) + " ";
        }
        EXPECT_GT(waits, 20u);
        EXPECT_EQ(states.back(), 20u) << seen << r.last_error;
        // One state a frame from 2 on. Each file waits one frame while its
        // loader counts it: the collision block in state 8; in state 9 the
        // geometry (stage 2 names two files, stage 3 one), then the road
        // tables over twenty frames; in state 14 the two object files, and
        // on the first change once more for the course resource request,
        // which the second finds done.
        std::string nines;
        for (std::uint32_t i = 0; i < 20 + (change == 0 ? 2 : 1); ++i) nines += "9 ";
        const std::string fourteens = change == 0 ? "14 14 14 " : "14 14 ";
        EXPECT_EQ(seen, "2 3 4 5 6 7 8 " + nines + "16 11 12 13 " + fourteens + "15 17 20 ");
        EXPECT_TRUE(r.aborts.empty()) << r.last_error;
        EXPECT_EQ(platform::native_race_area_memory(*c, nullptr, false).u32(0x7D3188), 0x41000000u + 120 * (change + 1));
    }
    EXPECT_EQ(changes, 2u);
}

// The whole frames: control, sky control, both displays and the
// reflection leaf. The car drives two positions a frame; at 300 it enters
// the next stage (key and position), and the manager raises the
// stage-change flags (bits 5 and 6). What a run leaves: the report and one
// hash of the area globals and the draw list every 60 frames.
struct Frames : AreaRun {
    test_support::LoggingDevice device;
    std::unique_ptr<platform::PcSceneRenderer> renderer;

    static std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
        return h;
    }
    void event(std::uint32_t x86, std::uint32_t work) {
        platform::native_race_area_event_invoke(*c, x86, work, 0, renderer->matrix_stack, renderer.get());
    }
    std::pair<std::string, std::vector<std::uint64_t>> run(std::vector<std::string>* failures) {
        renderer = std::make_unique<platform::PcSceneRenderer>(device);
        platform::dev_hooks().fixed_clock = true;  // the reflection's face timing counts calls
        platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
        auto& car = c->frontend.g_7804b0;
        const auto put16 = [&car](std::uint32_t at, std::uint16_t v) {
            car[at] = static_cast<std::uint8_t>(v);
            car[at + 1] = static_cast<std::uint8_t>(v >> 8);
        };
        driving::Bytes::store32(car.data() + 104, 100);
        ++c->frame_number;
        event(0x44CB00, 0);
        event(0x451A30, kSkyToken);
        std::vector<std::uint64_t> trace;
        std::uint32_t position = 0;
        for (std::uint32_t frame = 0; frame < 600; ++frame) {
            ++c->frame_number;
            position += 2;
            if (position >= 300 && key < 102) {
                position = 0;
                ++key;
                driving::Bytes::store32(car.data() + 104, key);
                flag = 1;
                stage_flag = 1;
            }
            put16(396, static_cast<std::uint16_t>(position == 0 ? 0 : position - 2));
            put16(100, static_cast<std::uint16_t>(position));
            event(0x44F7C0, 0);
            event(0x451B40, kSkyToken);
            platform::native_race_area_display(*c, *renderer, 0x44F120, 0, 0);
            const std::uint32_t area_draws = r.area_draws;
            // On every idle frame (state 20) the scenery object of the stage
            // the area stands on, once (the init starts on the start
            // record, a copy of record 0); a stage change fades it out.
            const std::uint32_t current = r.memory.u32(0x7D3188);
            const std::uint32_t stage = current == 0x7D30A8 ? 0 : (current - 0x41000000) / 120;
            std::uint32_t scenery = 0;
            for (const platform::PcVehicleDrawCall& d : r.draw_list)
                if (d.routine == 0x405360 && (d.args[0] >> 16) >= 0x40 && (d.args[0] >> 16) <= 0x42)
                    scenery += d.args[0] == (0x40 + stage) << 16 ? 1 : 100;
            const std::uint64_t area_hash = fnv(0xCBF29CE484222325ull, r.draw_list.data(),
                                                r.draw_list.size() * sizeof(platform::PcVehicleDrawCall));
            platform::native_race_area_display(*c, *renderer, 0x4521C0, kSkyToken, 0);
            platform::native_car_reflection_leaf(*c, *renderer);
            const bool idle = r.memory.u32(0x7D2E80) == 20;
            if (failures != nullptr && (area_draws < 4 || r.sky_draws < 2 || (idle && scenery != 1)))
                failures->push_back("frame " + std::to_string(frame) + ": " + std::to_string(area_draws) + "/" +
                                    std::to_string(r.sky_draws) + " scenery " + std::to_string(scenery));
            if (frame % 60 == 59)
                trace.push_back(fnv(area_hash, r.area.globals.data(), r.area.globals.size()));
        }
        std::string report = platform::native_race_area_report(*c);
        platform::dev_hooks().fixed_clock = false;
        renderer.reset();
        return {report, trace};
    }
};

TEST_F(Frames, SixHundredFramesThroughTwoStageChanges) {
    std::vector<std::string> failures;
    const auto [report, trace] = run(&failures);
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    EXPECT_TRUE(failures.empty()) << failures.size() << " " << failures.front() << " ... " << failures.back();
    EXPECT_EQ(changes, 2u);
    EXPECT_EQ(stage_changes, 2u);
    const platform::PcRaceMemory& m = platform::native_race_area_memory(*c, nullptr, false);
    EXPECT_EQ(m.u32(0x7D2E80), 20u);
    EXPECT_EQ(m.u32(0x7D2E88), 20u);
    EXPECT_EQ(m.u32(0x7D2D80), 20u);
    EXPECT_EQ(m.u32(0x7D3188), 0x41000000u + 240);
    EXPECT_TRUE(r.aborts.empty()) << report;
    EXPECT_EQ(r.control_count, 600u);
    EXPECT_EQ(r.sky_control_count, 600u);
    EXPECT_EQ(r.display_count, 600u);
    EXPECT_EQ(r.sky_display_count, 600u);
    std::string missing;
    for (const auto& [address, count] : r.missing) missing += race_area_hex(address) + " ";
    EXPECT_EQ(missing, kSoftRefusals) << report;
    EXPECT_EQ(r.reflection_stats.cube_aborts, 0u) << r.reflection_stats.error;
    // The last stage's files are loaded and ready: the area's lanes (0)
    // and the stage step's (1) both hold them, the last stage having no
    // successor; the collision lanes are admitted.
    for (std::uint32_t lane = 0; lane < 2; ++lane) {
        EXPECT_EQ(r.object_lanes[0][lane].name, "Stage\\A\\obj2.sz");
        EXPECT_EQ(r.object_lanes[1][lane].name, "Stage\\A\\tab2.sz");
        EXPECT_EQ(r.object_lanes[0][lane].state, 2u);
        EXPECT_EQ(r.object_lanes[1][lane].state, 2u);
        EXPECT_EQ(c->scene_world.collision.lanes[lane], platform::kLaneAdmitted);
    }
    EXPECT_TRUE(c->scene_world.collision.error.empty()) << c->scene_world.collision.error;
    // Two stages entered, each loaded in lane 0 by the area and in lane 1
    // by the stage step.
    EXPECT_EQ(c->scene_world.collision.requests, 4u);
    EXPECT_EQ(c->scene_world.collision.loaded, 4u);
    EXPECT_EQ(c->scene_world.geometry.lanes[0].identity.path_address, kNames + 32 * (5 * 2 + 1));

    // A second run from scratch gives the same report and trace.
    c.reset();
    fresh(false);
    const auto [report2, trace2] = run(nullptr);
    EXPECT_EQ(report2, report);
    EXPECT_EQ(trace2, trace);
    EXPECT_EQ(trace, kTrace) << [&trace = trace] {
        std::string text;
        char word[24];
        for (std::uint64_t h : trace) {
            std::snprintf(word, sizeof word, "0x%016llxull, ", static_cast<unsigned long long>(h));
            text += word;
        }
        return text;
    }();
}

}  // namespace

namespace {

// A fault while the area's draw list runs (here the bank source throws as
// the scenery object's bank is made resident) is counted as a display
// abort under its own text and never fills the report's first fault: the
// frame's display itself completed.
TEST_F(Frames, ADrawListThatThrowsIsCountedAndNeverLatched) {
    renderer = std::make_unique<platform::PcSceneRenderer>(device);
    platform::NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    driving::Bytes::store32(c->frontend.g_7804b0.data() + 104, 100);
    ++c->frame_number;
    event(0x44CB00, 0);
    event(0x451A30, kSkyToken);
    ++c->frame_number;
    event(0x44F7C0, 0);
    ASSERT_TRUE(r.aborts.empty()) << r.last_error;
    r.first_fault.clear();  // what the init's soft refusals left
    r.first_fault_pc = 0;
    r.requested_banks.insert(0x40);  // the scenery object's bank, allowed
    renderer->bank_bytes = [](std::uint32_t, std::vector<std::uint8_t>&, std::string&) -> bool {
        throw std::runtime_error("bank source failed");
    };
    EXPECT_TRUE(platform::native_race_area_display(*c, *renderer, 0x44F120, 0, 0));
    EXPECT_EQ(r.display_count, 1u);  // the display ran
    EXPECT_EQ(r.display_aborts, 1u);
    EXPECT_EQ(r.aborts.at("44F120 draw list: bank source failed"), 1u);
    EXPECT_EQ(r.last_error, "44F120 draw list: bank source failed");
    EXPECT_EQ(r.first_fault, "");
    EXPECT_EQ(r.first_fault_pc, 0u);
    renderer.reset();
}

}  // namespace
