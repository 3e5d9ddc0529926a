// A race of the three robot characters, shared by their soak test and their
// benchmark: synthetic robot files (a 30-bone skeleton, motion groups, one
// character file for every kind), the least course the race passenger's
// voice lines read (one record, its last stage), and a scene renderer over
// a recording device with model banks 195 and 299 resident. The caller
// installs the image before making one; the renderer's words are stood in.
// Header-only: the benchmark builds it with the writers it already links.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "race/race_area_manager.h"
#include "race/race_glue.h"
#include "race/race_robots.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "robots/object_db.h"
#include "runtime/native_runtime_context.h"
#include "support/object_list_writer.h"
#include "support/pmt_bank_writer.h"
#include "support/render_fixture.h"
#include "support/robot_files_writer.h"
#include "support/synthetic_install.h"

namespace velora::test_support {

// Keeps buffers (bank loading locks them) and counts, without allocating,
// what the robots' draws ask of the device.
class RobotSceneDevice : public KeepingRenderDevice {
public:
    std::uint64_t strip_draws = 0, strip_vertices = 0, states = 0, texture_sets = 0;

    void draw_indexed_primitive_up(std::uint32_t type, std::uint32_t min_index, std::uint32_t vertex_count,
                                   std::uint32_t primitive_count, const void* indices, std::uint32_t index_format,
                                   const void* vertices, std::uint32_t stride) override {
        ++strip_draws;
        strip_vertices += vertex_count;
        KeepingRenderDevice::draw_indexed_primitive_up(type, min_index, vertex_count, primitive_count, indices,
                                                       index_format, vertices, stride);
    }
    void set_render_state(std::uint32_t state, std::uint32_t value) override {
        ++states;
        KeepingRenderDevice::set_render_state(state, value);
    }
    void set_texture(std::uint32_t stage, std::uint32_t texture) override {
        ++texture_sets;
        KeepingRenderDevice::set_texture(stage, texture);
    }
};

struct RobotCharsRace {
    using u32 = std::uint32_t;
    static constexpr u32 kDriver = 0x7A01E0, kPassenger = 0x7A01E0 + 144, kFlagman = 0x7A01E0 + 288;
    static constexpr u32 kCar = 0x7804B0, kCamera = 0x79FE10;
    // The characters' model bank (their file's objects 0 and 1 are its two
    // cubes) and the flagman's bank, whose object 0x23 is his ground disc.
    static constexpr u32 kCharacterBank = 0x33, kFlagBank = 299;

    std::unique_ptr<platform::NativeRuntimeContext> c = std::make_unique<platform::NativeRuntimeContext>();
    OpenedInstall install;
    platform::LoaderAssetPack pack;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    RobotSceneDevice device;
    std::unique_ptr<platform::PcSceneRenderer> renderer;
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(120 + 128, 0);
    std::string error;  // set when the world could not be made

    RobotCharsRace() {
        files();
        course();
        scene();
        c->events.slots[362].argument = kDriver;
        c->events.slots[8].argument = kCar;
        c->events.slots[385].argument = kCamera;
        c->events.slots[20].argument = kDriver;
        c->events.slots[21].argument = kPassenger;
        c->events.slots[22].argument = kFlagman;
        // The player's car is seen from outside, so the driver is drawn.
        const u32 outside = 0x4000;
        std::memcpy(c->frontend.g_7804b0.data() + 4, &outside, 4);
        // The camera looks along +z and the flagman is in sight within
        // 1,000 units.
        const float one = 1.0f, sight = 1000.0f;
        std::memcpy(c->frontend.g_79fe10.data() + 260, &one, 4);
        put_data(0x654850, std::bit_cast<u32>(sight));
    }

    void put_data(u32 at, u32 v) { std::memcpy(c->race.robots.robot.data.data() + (at - 0x654568), &v, 4); }

    void files() {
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
        plan.rigid = {{3, 0}, {1, 1}};
        install.install.write("Robots/chr0.bin", write_character(plan));
        // Every character kind up to 11 reads the one file.
        const char* path = "\\Robots\\chr0.bin";
        std::memcpy(c->race.robots.robot.data.data() + (0x654990 - 0x654568), path, std::strlen(path) + 1);
        for (u32 k = 0; k < 12; ++k) {
            put_data(0x654860 + 16 * k, 0x654990);
            put_data(0x654868 + 16 * k, kCharacterBank);
        }
        platform::native_rob_motion_tables_init(*c);
        for (u32 g : {0u, 6u, 0x22u, 0x23u, 0x25u, 0x26u})
            if (!platform::native_rob_motion_group_request_4f2020(*c, g, 1, error)) return;
        platform::native_rob_chr_load_488b80(*c);
        const float step = 1.0f;  // one motion frame per game frame
        std::memcpy(c->race.g_84210c.data() + 8, &step, 4);
    }

    // One course record, the last stage (no next record at +44 and +48),
    // which the race area takes as the context's record table; its stage
    // layout (+20, read for the fork position at +92) lies just after it in
    // the same table, zero.
    void course() {
        const u32 id = 6, none = 0xFFFFFFFF, layout = 0x41000000 + 120;
        std::memcpy(records.data() + 4, &id, 4);
        std::memcpy(records.data() + 20, &layout, 4);
        std::memcpy(records.data() + 44, &none, 4);
        std::memcpy(records.data() + 48, &none, 4);
        driving::PcCourseRuntimeState44d720& k = c->game_mode.course;
        k.loaded = 1;
        k.record_count = 1;
        k.first_index = 0;
        k.records = records.data();
        k.length = records.size();
        std::memcpy(k.first_copy, records.data(), 120);
    }

    void scene() {
        // The renderer's executable words as the render tests stand them in
        // (empty shader fragments, the pixel program's ends), so flushes
        // run through to the device.
        install_stand_in_render_words();
        // The six pixel programs the renderer's start-up names at 0x73DBE4,
        // each the empty stream at 0x625400.
        for (u32 k = 0; k < 6; ++k) {
            const u32 at = 0x73DBE4 + 4 * k, empty = 0x625400;
            for (auto& r : platform::EmbeddedRenderRanges::table)
                if (r.bytes != nullptr && at >= r.address && at - r.address + 4 <= r.size)
                    std::memcpy(const_cast<std::uint8_t*>(r.bytes) + (at - r.address), &empty, 4);
        }
        try {
            renderer = std::make_unique<platform::PcSceneRenderer>(device);
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        c->renderer_links.renderer = renderer.get();
        // Cubes without textures (the flag is drawn untextured): the
        // characters' bank, the hand models' banks of the driver's and the
        // passenger's gestures, and the flagman's. The course set word the
        // robots see is 0, so bank 299 is the flagman's, not 195.
        PmtBankPlan characters, banks;
        characters.objects.assign(2, pmt_cube_object());
        banks.objects.assign(36, pmt_cube_object());
        if (!renderer->load_bank(kCharacterBank, write_pmt(characters), error)) return;
        for (u32 bank : {0xBEu, 0xBFu, 0xC4u, 0xCAu, 0x1EBu, 0x1ECu, 0x1EDu, kFlagBank})
            if (!renderer->load_bank(bank, write_pmt(banks), error)) return;
        // The race area's map, built once over the course above.
        platform::native_race_area_memory(*c, renderer.get(), true);
        // An object table (the hands' names miss in it).
        std::vector<std::uint8_t> list = object_list_bytes({{{"ROBOT", kCharacterBank << 16}}});
        platform::object_db_build_448b90(c->object_table, driving::Bytes(list.data(), list.size()));
    }

    bool invoke(u32 slot, u32 callback) {
        c->events.current = slot;
        return platform::native_race_robots_invoke(*c, callback, stack);
    }
    bool display(u32 callback, u32 work) { return platform::native_race_robots_display(*c, callback, work, stack); }
};

}  // namespace velora::test_support
