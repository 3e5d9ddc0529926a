// 3,000 frames of the driver, the passenger and the flagman through the
// robots' entries over synthetic robot files: no slot latches, and two runs
// from the same start end in the same guest state.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "d3d9/pc_soft_device.h"
#include "race/race_glue.h"
#include "race/race_robots.h"
#include "render/pc_scene_renderer.h"
#include "robots/robots_module.h"
#include "runtime/native_runtime_context.h"
#include "support/robot_files_writer.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora;
using namespace velora::platform;
using namespace velora::test_support;
using u32 = std::uint32_t;

constexpr u32 kDriver = 0x7A01E0, kPassenger = 0x7A01E0 + 144, kFlagman = 0x7A01E0 + 288;
constexpr u32 kCar = 0x7804B0, kCamera = 0x79FE10;

struct World {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    OpenedInstall install;
    LoaderAssetPack pack;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};

    World() {
        BoneSetSpec set;
        set.bones.resize(30);
        // A shallow skeleton: bone 0 holds the other 29 (the flag's bone 26
        // among them).
        for (std::uint16_t i = 1; i < 30; ++i) set.bones[0].children.push_back(i);
        pack = robot_loader_assets(write_bone_bin({set, set, set, set, set, set}),
                                   write_motdata_table(motion_records(63, 128)));
        c->frontend.loader_pack = &pack;
        c->frontend.retail_store = &install.store;
        MotionSpec motion;
        BoneTracksSpec b;
        b.bone = 3;
        b.tracks[4].animated = true;
        b.tracks[4].keys = {{0, {half_of(0.0f)}}, {40, {half_of(1.0f)}}};
        motion.bones = {b};
        // The groups the characters' own motion numbers name, each of 128
        // motions.
        const std::vector<MotionSpec> motions(128, motion);
        for (const char* g : {"G00", "G06", "G34", "G35", "G37", "G38"})
            install.install.write_sz(std::string("Anims/") + g + ".sz", motion_group_sz_body(motions));
        CharacterSpec plan;
        plan.sub_record = false;
        install.install.write("Robots/chr0.bin", write_character(plan));
        // Every character kind up to 11 reads the one file.
        std::vector<std::uint8_t>& data = c->race.robots.robot.data;
        auto put = [&](u32 at, u32 v) { std::memcpy(data.data() + (at - 0x654568), &v, 4); };
        const char* path = "\\Robots\\chr0.bin";
        std::memcpy(data.data() + (0x654990 - 0x654568), path, std::strlen(path) + 1);
        for (u32 k = 0; k < 12; ++k) {
            put(0x654860 + 16 * k, 0x654990);
            put(0x654868 + 16 * k, 0x33);
        }
        native_rob_motion_tables_init(*c);
        std::string error;
        for (u32 g : {0u, 6u, 0x22u, 0x23u, 0x25u, 0x26u})
            EXPECT_TRUE(native_rob_motion_group_request_4f2020(*c, g, 1, error)) << error;
        native_rob_chr_load_488b80(*c);
        const float step = 1.0f;  // one motion frame per game frame
        std::memcpy(c->race.g_84210c.data() + 8, &step, 4);
        c->events.slots[362].argument = 0x7A01E0;
        c->events.slots[8].argument = kCar;
        c->events.slots[385].argument = kCamera;
        c->events.slots[20].argument = kDriver;
        c->events.slots[21].argument = kPassenger;
        c->events.slots[22].argument = kFlagman;
    }
    void invoke(u32 slot, u32 callback) {
        c->events.current = slot;
        ASSERT_TRUE(native_race_robots_invoke(*c, callback, stack));
    }
};

// One run: the three set up, then 3,000 frames of their controls (the
// displays need a scene renderer with its banks and are shown on their
// own); the game calls answered, and the robots' guest blocks at the end.
struct Outcome {
    std::map<u32, std::uint64_t> answered;
    std::vector<std::uint8_t> globals, works;
};

Outcome run(World& w) {
    NativeRaceRobots& r = w.c->race.robots;
    EXPECT_TRUE(r.motion.loaded) << r.motion.status;
    EXPECT_TRUE(r.chr_loaded) << r.chr_status;
    w.invoke(20, 0x4884D0);
    w.invoke(21, 0x4885A0);
    w.invoke(22, 0x488710);
    for (u32 s = 0; s < 8; ++s) EXPECT_EQ(r.latches[s], 0u) << "init slot " << s << ": " << r.fault_texts[s];
    for (int f = 0; f < 3000; ++f) {
        // The steering swings; the car reacts now and then.
        std::uint8_t* car = w.c->frontend.g_7804b0.data();
        const std::int16_t steer = static_cast<std::int16_t>((f * 97) % 65535 - 32767);
        std::memcpy(car + 516, &steer, 2);
        const float reaction = (f % 400) < 30 ? 1.0f : 0.0f;
        std::memcpy(car + 760, &reaction, 4);
        w.invoke(20, 0x488DD0);
        // The plain passenger: the race passenger's voice lines ask the race
        // area for its current record, which needs a loaded course.
        w.invoke(21, 0x48AD60);
        w.invoke(22, 0x488820);
        for (u32 s = 0; s < 8; ++s) {
            EXPECT_EQ(r.latches[s], 0u) << "frame " << f << " slot " << s << ": " << r.fault_texts[s];
            if (r.latches[s] != 0) return {};
        }
    }
    EXPECT_EQ(r.controls, 9000u);
    Outcome o;
    for (const auto& [x86, n] : r.answered) o.answered[x86] = n;
    o.globals = r.robot.globals;
    o.works = r.robot.works;
    return o;
}

TEST(CharsSoak, ThreeThousandFramesWithoutALatchAndAlikeTwice) {
    // The default image: its car models' records give the seats.
    SyntheticImage image;
    std::string installed;
    ASSERT_TRUE(install_synthetic_image(image.bytes, synthetic_identity(image.bytes), &installed)) << installed;
    World first, second;
    const Outcome a = run(first);
    const Outcome b = run(second);
    ASSERT_FALSE(a.works.empty());
    EXPECT_EQ(a.answered, b.answered);
    EXPECT_EQ(a.globals, b.globals);
    EXPECT_EQ(a.works, b.works);
    EXPECT_GT(a.answered.at(0x4F2320), 10u) << "motions were started";
}

}  // namespace
