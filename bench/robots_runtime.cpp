// The robots' hot paths: the bone position the course passes ask for (a
// rebuild of the robots' guest map and one bone matrix) and the object
// table's find by name over a full table.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/race_robots.h"
#include "robots/object_db.h"
#include "runtime/native_runtime_context.h"
#include "support/object_list_writer.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using namespace velora::platform;

void BM_RobotBonePosition(benchmark::State& state) {
    const bool installed = test_support::ensure_default_synthetic_image();
    if (!installed) throw std::runtime_error("no synthetic image");
    auto c = std::make_unique<NativeRuntimeContext>();
    NativeRaceRobots& r = c->race.robots;
    c->events.slots[8].argument = 0x7804B0;
    c->events.slots[385].argument = 0x79FE10;
    // A robot in slot 0 with 40 bones in the robot heap, as a race has them.
    const std::uint32_t bones = r.heap.malloc(40 * 848);
    for (int i = 0; i < 8; ++i) r.heap.malloc(2048);
    const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 1, -2, 1};
    std::memcpy(r.robot.works.data() + 16, unit, 64);
    for (int b = 0; b < 40; ++b) std::memcpy(r.heap.blocks[0].bytes.data() + 848 * b, unit, 64);
    std::uint8_t* mw = r.robot.globals.data() + (0x82F5F0 - 0x82F0F0);
    mw[104] = 40;
    std::memcpy(mw + 116, &bones, 4);
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    driving::CourseProbe out{};
    std::uint32_t bone = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(native_robot_bone_position_487be0(*c, 0x7A01E0, bone, stack, out));
        benchmark::DoNotOptimize(out);
        bone = (bone + 7) % 40;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frame_fraction"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RobotBonePosition);

void BM_ObjectDbFind(benchmark::State& state) {
    test_support::ObjectList names;
    for (int i = 0; i < 3200; ++i)
        names.push_back({"object_" + std::to_string(i), static_cast<std::uint32_t>(0x10000 + i)});
    std::vector<std::uint8_t> file = test_support::object_list_bytes({names});
    auto db = std::make_unique<PcObjectDb>();
    object_db_build_448b90(*db, driving::Bytes(file.data(), file.size()));
    // Names found and missed; a miss above every hash of a full table is the
    // game's read past the table, refused, and not timed here.
    std::vector<std::string> asked;
    for (const char* name : {"object_17", "OBJECT_2999", "hand_l", "object_1600", "missing_name", "body"}) {
        try {
            object_db_find_448b10(*db, name);  // the first find sorts
            asked.push_back(name);
        } catch (const std::exception&) {
        }
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object_db_find_448b10(*db, asked[i]));
        i = (i + 1) % asked.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectDbFind);

}  // namespace
