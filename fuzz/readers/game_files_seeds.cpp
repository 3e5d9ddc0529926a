// The seeds of the game files' readers' targets: the executable's and the
// world's packs, course files, environments and collision blocks, DDS
// textures, sprite banks and the 2D flush, shaders and the software draw,
// model banks, morphs, object lists, the robots' files and motions, the
// world loaders' checks, texture sizes and the vehicle draw.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "install/exe_packs.h"
#include "install/world_source_pack.h"
#include "d3d9/pc_dds.h"
#include "support/category_file_writer.h"
#include "support/course_builder.h"
#include "support/dds_writer.h"
#include "d3d9/shader_words.h"
#include "support/object_list_writer.h"
#include "support/pmt_bank_writer.h"
#include "support/robot_files_writer.h"
#include "support/sprite_bank_writers.h"
#include "race/sprite_2d_runtime.h"
#include "fuzz/twins/shared/twins_recorded.h"
#include "fuzz/seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The request-course categories, in the order of the reader's table index.
const char* const kRequestCategories[4] = {"Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2",
                                           "Req_Course_MIX_PSP"};

std::array<std::uint8_t, 32> identity() {
    std::array<std::uint8_t, 32> id{};
    for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(0x40 + i);
    return id;
}

// Four polygons in two length runs, with area lists the grid points at, so
// the list scan and the run building both have something to walk.
ColiPlan listed_coli_plan() {
    ColiPlan plan;
    for (int i = 0; i < 4; ++i) plan.polygons.push_back(flat_quad(float(i), float(-i), 0.5f, std::uint8_t(i), 0x30));
    plan.lengths = {0, 0, 1, 1};
    plan.primary_count = 3;
    plan.area_lists = {0, 2, 1, 3, 0};
    plan.grid.assign(65536, 0);
    plan.grid[1] = 1;
    plan.grid[700] = 1;
    plan.grid[65535] = 4;
    return plan;
}

// Streams of the hand-assembled short blobs, one per family, and the
// bodies alone.
void shader_seeds(const std::string& folder) {
    using namespace velora::test_support::shader_words;
    std::vector<std::vector<std::uint32_t>> streams;
    for (std::uint32_t version : {velora::platform::kPcVs11, velora::platform::kPcPs11, velora::platform::kPcPs14}) {
        std::vector<std::uint32_t> all{version};
        for (const Body& b : short_bodies()) {
            if (b.version != version) continue;
            all.insert(all.end(), b.words.begin(), b.words.end());
            std::vector<std::uint32_t> one{version};
            one.insert(one.end(), b.words.begin(), b.words.end());
            streams.push_back(one);
        }
        streams.push_back(all);
    }
    int n = 0;
    for (const auto& words : streams) {
        std::vector<std::uint8_t> bytes(words.size() * 4);
        for (std::size_t i = 0; i < words.size(); ++i)
            for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<std::uint8_t>(words[i] >> (8 * k));
        write(folder, "shader_tokens_fuzz", "stream" + std::to_string(n++), bytes, false);
    }
}

void soft_draw_seeds(const std::string& folder) {
    auto f32 = [](std::vector<std::uint8_t>& out, float v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
    };
    // A user-pointer strip of two screen-space quads' worth (FVF 0x44).
    std::vector<std::uint8_t> up = {0, 0x44, 0, 0, 0, 5, 2, 20, 0x03, 0x00, 1, 1};
    for (int i = 0; i < 8; ++i) {
        f32(up, static_cast<float>(i % 2) * 12.0f);
        f32(up, static_cast<float>(i / 2) * 3.0f);
        f32(up, 0.5f);
        f32(up, 1.0f);
        up.insert(up.end(), {0x20, 0x40, 0x80, 0xFF});
    }
    write(folder, "soft_draw_fuzz", "strip", up, false);
    // An indexed list: float3 position, colour, float2 coordinate; stride 24.
    std::vector<std::uint8_t> ix = {1, 3, 0, 0, 2, 0, 0, 12, 4, 1, 0, 16, 1, 2, 0, 0, 1, 4, 24, 0, 3, 0, 0};
    ix.insert(ix.end(), {0, 0, 1, 0, 2, 0});
    for (int i = 0; i < 3; ++i) {
        f32(ix, i == 1 ? 0.9f : -0.8f);
        f32(ix, i == 2 ? -0.9f : 0.7f);
        f32(ix, 0.5f);
        ix.insert(ix.end(), {0x10, 0x80, 0xF0, 0xFF});
        f32(ix, 0.5f * static_cast<float>(i));
        f32(ix, 0.25f);
    }
    write(folder, "soft_draw_fuzz", "indexed", ix, false);
}

// Model banks: parts with buffers and DDS textures, a node tree with
// matrices, a billboard, detail levels and a listed subtree.
void pmt_seeds(const std::string& folder) {
    PmtBankPlan pmt_plan;
    PmtObjectPlan tree = pmt_node_chain_object(3);
    tree.nodes[0].child = 1;
    tree.nodes[0].sibling = -1;
    tree.nodes[1].matrix = 0;
    tree.nodes[1].sibling = 2;
    tree.nodes[2].flags = 0x853;
    tree.nodes[2].matrix = 1;
    tree.nodes[2].meshes = {0, 0, 0, 0};
    tree.matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -4, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1}};
    PmtPartPlan part;
    part.streams = {std::vector<std::uint8_t>(40, 7), std::vector<std::uint8_t>(40, 9)};
    part.indices = {0, 1, 2, 1};
    tree.parts.push_back(part);
    tree.colour_materials.resize(1);
    pmt_plan.objects.push_back(tree);
    pmt_plan.objects.push_back(pmt_node_chain_object(2));
    pmt_plan.textures.push_back(write_dds_levels(dds_dxt_header("DXT1", 4, 4)));
    DdsHeader cube = dds_dxt_header("DXT5", 4, 4);
    cube.caps2 = 0xFE00;
    pmt_plan.textures.push_back(write_dds_levels(cube));
    std::vector<std::uint8_t> bank = write_pmt(pmt_plan);
    // The last eight system bytes are the walk's node list: node 1, end.
    const std::uint32_t system = pack_get32(bank, 8);
    bank.insert(bank.begin() + 16 + system, {1, 0, 0xFF, 0xFF, 0, 0, 0, 0});
    pack_put32(bank, 8, system + 8);
    write(folder, "pmt_bank_fuzz", "tree", bank, false);
    write(folder, "pmt_bank_fuzz", "empty", write_pmt(PmtBankPlan{}), false);
    // A drawable cube: one batch, one draw call, one material without
    // textures.
    PmtObjectPlan box = pmt_node_chain_object(1);
    box.nodes[0].flags = 0x3;
    box.nodes[0].matrix = 0;
    box.nodes[0].meshes = {0, 0, 0, 0};
    box.matrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}};
    box.parts.push_back(pmt_part(1, 24 * 20, std::vector<std::uint16_t>(36, 0)));
    box.meshes = {{0, 1}};
    box.batches = {{0, 0, 0, 1, 1}};
    box.draw_calls = {{0, 0, 0}};
    box.index_ranges = {{5, 0, 34}};
    std::array<std::uint8_t, 88> material{};
    for (int layer = 0; layer < 3; ++layer)
        for (int b = 0; b < 4; ++b) material[8 + 20 * layer + 16 + b] = 0xFF;
    box.materials = {material};
    box.colour_materials.resize(1);
    PmtBankPlan boxes;
    boxes.objects.push_back(box);
    write(folder, "pmt_bank_fuzz", "cube", write_pmt(boxes), false);
    // The same cube as a shadow mesh: its draw call names one index range
    // (word +12), a triangle list the shadow edges are built from.
    PmtBankLayout shadow_layout;
    box.parts[0].indices = {0, 1, 2, 2, 1, 3, 0, 2, 4, 4, 2, 5};
    box.index_ranges = {{4, 0, 4}};
    std::vector<std::uint8_t> shadow = write_pmt(boxes, &shadow_layout);
    pack_put32(shadow, static_cast<std::size_t>(shadow_layout.system_at(shadow_layout.objects[0].draw_calls + 12)), 1);
    write(folder, "pmt_bank_fuzz", "shadow", shadow, false);
}

// Media/morph_var.dat: two groups, the second right after the first's data
// words, and a group without entries.
void morph_table_seeds(const std::string& folder) {
    std::vector<std::uint8_t> file;
    for (std::uint32_t w : {3u, 0u, 3u, 7u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 1020u, 4u, 2u, 8u, 9u, 5000u, 0u, 1u, 10u}) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    write(folder, "morph_table_fuzz", "groups", file, false);
}

// The texture size query: handle 0x500 listed at byte 20 of a bank whose
// table word sits at 16 and whose entries start at 64, the DDS image of a
// 100 x 60 texture at the start of the video data.
void race_texture_size_seeds(const std::string& folder) {
    std::vector<std::uint8_t> bank(256, 0), input;
    auto put = [](std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(bank, 8, 1);
    put(bank, 16, 20);
    put(bank, 20, 0x500);
    std::vector<std::uint8_t> head(16, 0), video(128, 0);
    put(head, 0, 0x500);
    put(head, 4, 16);
    put(head, 8, 64);
    put(head, 12, 256);
    put(video, 0, 0x20534444u);
    put(video, 12, 60);
    put(video, 16, 100);
    input = head;
    input.insert(input.end(), bank.begin(), bank.end());
    input.insert(input.end(), video.begin(), video.end());
    write(folder, "race_texture_size_fuzz", "bank", input, false);
}

// \Common\object_db_bin.sz as inflated: a size word and a list of one
// terminated pair.
void object_db_list_seeds(const std::string& folder) {
    std::vector<std::uint8_t> file;
    for (std::uint32_t w : {12u, 4u, 0u, 0xFFFFFFFFu}) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    write(folder, "object_db_list_fuzz", "list", file, false);
}

// The object list with names in two lists, two of one hash and one handle.
void robots_object_db_seeds(const std::string& folder) {
    using velora::test_support::object_list_file;
    write(folder, "robots_object_db_fuzz", "lists",
          object_list_file({{{"wheel", 0x10002}, {"body", 0x10001}}, {}, {{"hand_l", 9}, {"HAND_L", 9}}}), false);
    write(folder, "robots_object_db_fuzz", "empty", object_list_file({}), false);
}

// The robots' files: bone.bin, motdata_table.bin (each after its 16-bit
// length) and a character file; one with all 63 motion records, one whose
// table ends after 8 of them.
void robot_files_seeds(const std::string& folder) {
    BoneSetSpec spine, arms;
    spine.bones.resize(6);
    for (std::uint16_t i = 0; i + 1 < 6; ++i) spine.bones[i].children = {static_cast<std::uint16_t>(i + 1)};
    arms.bones.resize(5);
    arms.bones[0].children = {1, 3};
    arms.bones[1].kind = 2;
    arms.bones[1].chain = 1;
    arms.bones[1].children = {2};
    arms.bones[3].children = {4};
    const std::vector<std::uint8_t> bone = write_bone_bin({spine, arms});
    CharacterSpec chr;
    chr.rigid = {{3, 0x1}, {0x8001, 0x2}};
    chr.skinned = {{{1, 2}, 0xFFFF, 0x3}};
    chr.bone_map = {1, 2};
    chr.inverse_binds.resize(2);
    const auto sized = [](const std::vector<std::uint8_t>& b) {
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(b.size()), static_cast<std::uint8_t>(b.size() >> 8)};
        out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    for (const auto& [name, records] : std::vector<std::pair<const char*, std::size_t>>{{"all", 63}, {"eight", 8}})
        write(folder, "robot_files_fuzz", name,
              join(join(sized(bone), sized(write_motdata_table(motion_records(records)))), write_character(chr)),
              false);
}

// A motion group's inflated body: two motions over three bones with
// keys of every payload size, a constant track and 16-bit masks on one.
void robot_motion_seeds(const std::string& folder) {
    MotionSpec walk;
    walk.frames = 120;
    for (std::uint16_t b = 0; b < 3; ++b) {
        BoneTracksSpec t;
        t.bone = b;
        t.tracks[3].animated = true;
        t.tracks[3].keys = {{0, {}}, {30, {half_of(0.5f)}}, {60, {half_of(-0.5f), half_of(0.1f)}},
                            {120, {half_of(0.0f), half_of(0.2f), half_of(-0.2f)}}};
        t.tracks[1].constant = true;
        t.tracks[1].constant_value = half_of(1.0f);
        walk.bones.push_back(t);
    }
    MotionSpec turn = walk;
    turn.flags = 2;
    turn.frames = 40;
    turn.bones.resize(2);
    write(folder, "robot_motion_fuzz", "two", motion_group_sz_body({walk, turn}), false);
}

// The world loaders' checks: a course object table of one record, a
// size-prefixed geometry file, and a motion directory whose group 3 names
// one name and a list of one.
void scene_world_checks_seeds(const std::string& folder) {
    auto put32 = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    std::vector<std::uint8_t> table(1 + 4 + 96, 0);
    table[0] = 0;
    put32(table, 1, 96);
    put32(table, 1 + 4, 16);
    for (std::uint32_t w = 4; w <= 76; w += 8) put32(table, 1 + 4 + 16 + w, 8);
    write(folder, "scene_world_checks_fuzz", "object_table", table, false);
    std::vector<std::uint8_t> geometry(1 + 4 + 12, 0x5A);
    geometry[0] = 1;
    put32(geometry, 1, 12);
    write(folder, "scene_world_checks_fuzz", "size_word", geometry, false);
    std::vector<std::uint8_t> motion(1 + 2 + 15360, 0);
    motion[0] = 0x82;
    motion[1] = 3;
    const std::size_t dir = 3;
    const std::uint32_t names = 15360 - 16;
    motion[dir + names] = 'w';
    motion[dir + names + 2] = 'a';
    put32(motion, dir + 15360 - 32, names + 2);
    put32(motion, dir + 16 * 3, names);
    put32(motion, dir + 16 * 3 + 4, 15360 - 32);
    put32(motion, dir + 16 * 3 + 8, 1);
    write(folder, "scene_world_checks_fuzz", "motion_directory", motion, false);
}

// One builder byte, the 30 layout records (model 5 with every object
// present and a raising lamp), a full-detail car of model 5 with its lamps
// on, and a physical work with turned wheels.
void vehicle_draw_seeds(const std::string& folder) {
    for (std::uint8_t builder = 0; builder < 4; ++builder) {
        std::vector<std::uint8_t> bytes(1 + 8880 + 4336 + 1384, 0);
        bytes[0] = static_cast<std::uint8_t>(builder | (5 << 2) | 0x80);
        for (std::size_t i = 0; i < 8880; i += 4) pack_put32(bytes, 1 + i, 0xFFFFFFFFu);
        const std::size_t layout = 1 + 296 * 5;
        for (std::size_t o : {0u, 4u, 8u, 12u, 16u, 20u, 24u, 40u, 56u, 72u, 96u, 100u, 124u, 128u, 132u})
            pack_put32(bytes, layout + o, 0x10000u + static_cast<std::uint32_t>(o));
        pack_put32(bytes, layout + 116, 0x40800000u);  // raise time 4
        pack_put32(bytes, layout + 120, 0x3F800000u);  // raised angle 1
        const std::size_t car = 1 + 8880;
        pack_put32(bytes, car + 4, (1u << 14) | 0x500u);
        bytes[car + 17] = 5;
        pack_put32(bytes, car + 452, 0x40000000u);
        const std::size_t physical = car + 4336;
        for (std::size_t w = 0; w < 4; ++w) pack_put32(bytes, physical + 648 + 244 * w, 0xFD000400u);
        write(folder, "vehicle_draw_fuzz", "car" + std::to_string(builder), bytes, false);
    }
}

// Shader data: FVF 0x1110E, link key 0, a declaration at offset 16 of
// the tables (one position element, then the end marker).
void render_shader_data_seeds(const std::string& folder) {
    std::vector<std::uint8_t> shader_data = {0x0E, 0x11, 0x01, 0x00, 0, 0, 0, 0, 16, 0, 0, 0};
    shader_data.resize(12 + 16, 0);
    for (std::uint8_t b : {0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0, 0, 0, 17, 0, 0, 0}) shader_data.push_back(b);
    write(folder, "render_shader_data_fuzz", "declaration", shader_data, false);
}

void exe_pack_seeds(const std::string& folder) {
    using namespace velora::platform;
    const std::vector<std::uint8_t> stage17 = write_stage17_pack(default_stage17_records());
    expect_accepted<Stage17AssetPack>("stage-17", stage17, parse_stage17_asset_pack);
    write(folder, "stage17_asset_pack_fuzz", "default", stage17);

    const std::vector<std::uint8_t> driving = write_driving_pack(default_driving_plan());
    expect_accepted<DrivingDataPack>("driving data", driving, parse_driving_data_pack);
    write(folder, "driving_data_pack_fuzz", "default", driving);

    const auto course = [&](const std::string& name, std::uint32_t version,
                            const std::vector<std::vector<std::uint8_t>>& records) {
        const std::vector<std::uint8_t> pack =
            write_course_pack(version, write_course_table(version), write_course_blob(records));
        expect_accepted<CourseAssetPack>(("course " + name).c_str(), pack, parse_course_asset_pack);
        write(folder, "course_asset_pack_fuzz", name, pack);
    };
    for (std::uint32_t version = 1; version <= 3; ++version)
        course("v" + std::to_string(version), version, default_course_records());
    // Child keys send the reader through its record lookup.
    std::vector<std::vector<std::uint8_t>> linked = default_course_records();
    linked[0] = course_record(100, 0, 0, 105, 114);
    linked[7] = course_record(107, 65, 76, 0xFFFFFFFF, 108);
    course("children", 3, linked);
}

void world_pack_seeds(const std::string& folder) {
    using namespace velora::platform;
    const std::vector<std::uint8_t> small = write_coli0200(small_coli_plan());
    const std::vector<std::uint8_t> listed = write_coli0200(listed_coli_plan());
    accepted_seed<CourseCollisionPack>(folder, "coli0200_fuzz", "small", small, parse_pc_coli0200);
    accepted_seed<CourseCollisionPack>(folder, "coli0200_fuzz", "listed", listed, parse_pc_coli0200);

    // Ground queries: four probe points (x, reference height, z, yaw) over
    // the test course's flat and sloped runs, then its block.
    std::vector<std::uint8_t> probes(64);
    const float points[4][4] = {{0, 1, -2, 0}, {2, 1, -10, 0.5f}, {-5.9f, 2, -21, 3.1f}, {30, 0, 0, -1}};
    std::memcpy(probes.data(), points, sizeof points);
    write(folder, "course_ground_fuzz", "course", join(probes, build_course_lane(flat_and_sloped_lane()).block), false);
    // The network set's ground query: two probe points (x, y, z, predicted
    // lane), then the same block.
    std::vector<std::uint8_t> net_probes(32);
    const float net_points[2][3] = {{0, 1, -2}, {-5.9f, 2, -21}};
    std::memcpy(net_probes.data(), net_points[0], 12);
    std::memcpy(net_probes.data() + 16, net_points[1], 12);
    net_probes[28] = 1;
    write(folder, "net_course_ground_fuzz", "course", join(net_probes, build_course_lane(flat_and_sloped_lane()).block),
          false);
    std::vector<QuadRecord> floor(2);
    floor[0].vertices = {-8, 0, -30, 0, 0, -30, 0, 0, 0, -8, 0, 0};
    floor[1].vertices = {0, 0, -30, 8, 1, -30, 8, 1, 0, 0, 0, 0};
    const std::vector<std::uint8_t> floor_pack = write_vlrcol1(floor, 0, 0, identity());
    expect_accepted<CourseCollisionPack>("quads-only ground", floor_pack, parse_course_collision_pack);
    write(folder, "course_ground_fuzz", "quads", join(probes, floor_pack), false);

    accepted_seed<CourseCollisionPack>(folder, "course_collision_pack_fuzz", "col2", write_vlrcol2(listed, identity()),
                                       parse_course_collision_pack);
    std::vector<QuadRecord> quads(3);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        quads[i].attribute = 0x10 + static_cast<std::uint32_t>(i);
        for (std::size_t c = 0; c < 12; ++c) quads[i].vertices[c] = float(i * 12 + c) * 0.5f;
        quads[i].kind_mask = 1u << i;
        quads[i].centre_x = float(i);
        quads[i].centre_z = -float(i);
    }
    accepted_seed<CourseCollisionPack>(folder, "course_collision_pack_fuzz", "col1",
                                       write_vlrcol1(quads, 4096, 0x20100, identity()), parse_course_collision_pack);

    const std::vector<std::uint8_t> world = write_world_source_pack(default_world_source_plan());
    expect_accepted<WorldSourcePack>("world source", world, parse_world_source_pack);
    write(folder, "world_source_pack_fuzz", "default", world);

    accepted_seed<RaceAssetPack>(folder, "race_asset_pack_fuzz", "default", write_races(default_races_plan()),
                                 parse_race_asset_pack);
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 32);
    accepted_seed<RaceAssignmentPack>(folder, "race_assignment_pack_fuzz", "default", write_race_assignment(keys),
                                      parse_race_assignment_pack);

    // The target's first byte picks the table; the rest is the file.
    for (std::uint32_t index = 0; index < 4; ++index) {
        std::vector<std::vector<std::uint8_t>> records;
        for (std::uint32_t k = 0; k < 15 + index; ++k)
            records.push_back(course_record(10 * index + k, (10 * index + k) % 66, k));
        const std::vector<std::uint8_t> table = write_request_courses(kRequestCategories[index], records);
        const auto parse = [index](const std::uint8_t* data, std::uint64_t size, FrontendCourseTable& out,
                                   std::string* error) { return parse_frontend_course_table(index, data, size, out, error); };
        expect_accepted<FrontendCourseTable>(kRequestCategories[index], table, parse);
        write(folder, "frontend_course_table_fuzz", kRequestCategories[index],
              join({static_cast<std::uint8_t>(index)}, table), false);
    }
}

// The course environment: a fog and a sun table whose three lists share
// one stretch of keys 0..3, one spline light, the car on the builder's
// course following it in phase 3, then the course block.
void course_environment_seeds(const std::string& folder) {
    auto put = [](std::vector<std::uint8_t>& v, std::size_t o, const void* p, std::size_t n) {
        if (v.size() < o + n) v.resize(o + n);
        std::memcpy(v.data() + o, p, n);
    };
    auto put32 = [&](std::vector<std::uint8_t>& v, std::size_t o, std::uint32_t x) { put(v, o, &x, 4); };
    auto putf = [&](std::vector<std::uint8_t>& v, std::size_t o, float x) { put(v, o, &x, 4); };
    auto file = [&](const std::vector<std::uint8_t>& payload) {
        std::vector<std::uint8_t> f(4);
        const std::uint32_t n = static_cast<std::uint32_t>(payload.size());
        std::memcpy(f.data(), &n, 4);
        return join(f, payload);
    };
    std::vector<std::uint8_t> table(12 + 176 + 2, 0);
    for (int k = 0; k < 3; ++k) put32(table, 4 * k, 12);
    table[12 + 16] = 3;  // end key 3
    for (std::size_t o = 48; o < 176; o += 4) putf(table, 12 + o, 0.5f + o);
    table[188] = table[189] = 0xFF;
    std::vector<std::uint8_t> lights(44 + 16, 0);
    for (std::size_t o : {0u, 4u, 8u, 12u, 28u, 32u}) putf(lights, o, 1.0f);
    putf(lights, 20, 1.0f);
    putf(lights, 24, -8.0f);
    putf(lights, 44 + 12, -999.9f);
    const std::vector<std::uint8_t> fog = file(table), sun = file(table), spline = file(lights);
    std::vector<std::uint8_t> seed;
    put32(seed, 0, static_cast<std::uint32_t>(fog.size()));
    put32(seed, 4, static_cast<std::uint32_t>(sun.size()));
    put32(seed, 8, static_cast<std::uint32_t>(spline.size()));
    seed = join(join(join(seed, fog), sun), spline);
    std::vector<std::uint8_t> vehicle(112, 0), camera(272, 0);
    putf(vehicle, 24, 0.5f);
    putf(vehicle, 28, -6.0f);
    vehicle[100] = 1;
    putf(camera, 252, 2.0f);
    putf(camera, 264, 0.5f);
    putf(camera, 268, -6.0f);
    seed = join(join(seed, vehicle), camera);
    seed = join(seed, {0x32, 1, 0, 1});
    write(folder, "course_environment_fuzz", "course", join(seed, build_course_lane(flat_and_sloped_lane()).block),
          false);
}

// DDS files of each format, the first byte being the request (see the
// target): full chains made by each filter, kept levels, a cube.
void dds_seeds(const std::string& folder) {
    using namespace velora::platform;
    struct Seed {
        const char* name;
        std::uint8_t request;
        DdsHeader header;
    };
    DdsHeader rgba;
    rgba.width = 8;
    rgba.height = 4;
    rgba.mip_count = 2;
    rgba.flags = 0x1;
    rgba.alpha_mask = 0xFF000000u;
    DdsHeader cube = dds_dxt_header("DXT5", 4, 4, 3);
    cube.caps2 = 0xFE00;
    const Seed seeds[] = {
        {"dxt1", 0x04, dds_dxt_header("DXT1", 8, 8, 1)},
        {"dxt3", 0x02, dds_dxt_header("DXT3", 16, 4, 5)},
        {"dxt5", 0x30, dds_dxt_header("DXT5", 5, 3, 1)},
        {"rgba", 0x04, rgba},
        {"cube", 0x01, cube},
    };
    for (const Seed& s : seeds) {
        std::vector<std::uint8_t> bytes = write_dds_levels(s.header, 7);
        PcTextureFileRequest request;
        request.data = bytes.data();
        request.size = static_cast<std::uint32_t>(bytes.size());
        request.cube = s.request & 1;
        PcDdsTexture texture;
        std::string error;
        if (!pc_d3dx_texture_from_file(request, texture, error)) {
            std::fprintf(stderr, "fuzz_seeds: the dds_texture_fuzz/%s seed is refused: %s\n", s.name, error.c_str());
            all_accepted = false;
        }
        bytes.insert(bytes.begin(), s.request);
        write(folder, "dds_texture_fuzz", s.name, bytes, false);
    }
}

void course_file_seeds(const std::string& folder) {
    CategoryFilePlan plan;
    CategoryPlan cat;
    cat.hash = velora::driving::runtime_category_hash_4f1260("csc_data_cvt_course");
    cat.count = 3;
    cat.records.assign(3 * 120, 0);
    for (std::uint32_t r = 0; r < 3; ++r) {
        const std::int32_t id = static_cast<std::int32_t>(r) + 1;
        const std::int32_t next = r < 2 ? static_cast<std::int32_t>(r) + 1 : -1;
        const std::int32_t next_id = r < 2 ? id + 1 : -1;
        const std::int32_t none = -1;
        std::memcpy(&cat.records[r * 120 + 4], &id, 4);
        std::memcpy(&cat.records[r * 120 + 36], &next, 4);
        std::memcpy(&cat.records[r * 120 + 40], &none, 4);
        std::memcpy(&cat.records[r * 120 + 44], &next_id, 4);
        std::memcpy(&cat.records[r * 120 + 48], &none, 4);
    }
    plan.categories.push_back(cat);
    write(folder, "course_file_fuzz", "chain", write_category_file(plan), false);

    // The fifteen-stage lattice: depth d holds d + 1 stages, each leading to
    // two of the next depth; stage i uses descriptor i + 1.
    CategoryFilePlan lattice;
    CategoryPlan stages;
    stages.hash = cat.hash;
    stages.count = 15;
    stages.records.assign(15 * 120, 0);
    for (std::int32_t d = 0; d <= 4; ++d)
        for (std::int32_t c = 0; c <= d; ++c) {
            const std::int32_t i = d * (d + 1) / 2 + c;
            const std::int32_t below = (d + 1) * (d + 2) / 2 + c;
            const std::int32_t words[] = {i + 1, i + 1, i, d < 4 ? below + 1 : -1, d < 4 ? below + 2 : -1};
            std::memcpy(&stages.records[i * 120 + 4], &words[0], 4);
            std::memcpy(&stages.records[i * 120 + 28], &words[1], 8);
            std::memcpy(&stages.records[i * 120 + 44], &words[3], 8);
        }
    lattice.categories.push_back(stages);
    write(folder, "course_file_fuzz", "lattice", write_category_file(lattice), false);
}

// Sprite banks: an XST pack with images and groups, and ANI files of one
// and two scenes.
void sprite_bank_seeds(const std::string& folder) {
    XstPlan xst;
    for (std::uint8_t i = 0; i < 3; ++i) xst.textures.push_back({small_dds(i)});
    xst.textures.push_back({});
    xst.images = {{0, 0, 0, 4, 4}, {2, 1, 1, 3, 3}, {7, 0, 0, 1, 1}};
    xst.groups = {{{0, 1, 2, 1}, {1, 0xFFFF, 3, 2}}, {{2, 0, 0, 0}}};
    write(folder, "sprite_bank_xst_fuzz", "pack", write_xst(xst).bytes, false);
    // The frontend's image bank: DXT1, DXT3 and DXT5 pages (one with a
    // second level), an entry without image, and images of each texture,
    // one past the textures, one with 16-bit edges and an empty cell; and
    // the smallest pack, with no textures.
    XstPlan raw;
    raw.textures.push_back({write_dds_levels(dds_dxt_header("DXT1", 8, 4, 2), 1)});
    raw.textures.push_back({{}, false});
    raw.textures.push_back({write_dds_levels(dds_dxt_header("DXT3", 4, 8), 2)});
    raw.textures.push_back({write_dds_levels(dds_dxt_header("DXT5", 16, 16), 3)});
    raw.images = {{0, 0, 0, 8, 4}, {1, 0, 0, 4, 4}, {2, 1, 2, 3, 7}, {3, 0, 0, 0, 0},
                  {4, 0, 0, 1, 1}, {0, 0x1357, 0x2468, 0xFEDC, 0x8ACE}, {3, 5, 1, 5, 9}};
    write(folder, "frontend_image_bank_fuzz", "bank", write_xst(raw).bytes, false);
    write(folder, "frontend_image_bank_fuzz", "empty", write_xst(XstPlan{}).bytes, false);

    AniPlan one = simple_ani(3);
    AniPlan two = one;
    two.scenes.push_back(simple_ani(1).scenes[0]);
    for (const auto& [name, plan] : {std::pair{"one", one}, std::pair{"two", two}}) {
        const std::vector<std::uint8_t> file = write_ani(plan).bytes;
        velora::platform::PcSpriteBank bank;
        std::string error;
        if (!velora::platform::pc_sprite_bank_load_animation(bank, 40, file, error)) {
            std::fprintf(stderr, "fuzz_seeds: the sprite_bank_ani_fuzz/%s seed is refused: %s\n", name, error.c_str());
            all_accepted = false;
        }
        write(folder, "sprite_bank_ani_fuzz", name, join({8}, file), false);
    }
}

// The 2D flush: a pool holding one list of each record kind the flush
// draws (a sprite image, a rotated quad, a textured quad and a quad masked
// by a record of the pool), written by the image queue.
void sprite_flush_seeds(const std::string& folder) {
    using namespace velora::platform;
    auto state = std::make_unique<PcSprite2dState>();
    auto put = [](std::uint8_t* r, std::size_t at, auto v) { std::memcpy(r + at, &v, 4); };
    PcImageRecord image{};
    put(image.data(), 12, 16);
    put(image.data(), 16, 8);
    put(image.data(), 20, 1.0f);
    put(image.data(), 24, 1.0f);
    put(image.data(), 44, 0xFFFFFFFFu);
    put(image.data(), 56, 1u);
    pc_image_record_42cfe0(*state, image, 0.0f);
    put(image.data(), 52, 0x108u);
    put(image.data(), 48, 0.5f);
    pc_image_record_42cfe0(*state, image, 1.0f);
    PcQuadRecord quad{};
    const float corners[4][2] = {{0, 0}, {0, 8}, {16, 0}, {16, 8}};
    put(quad.data(), 4, 0xFFFFFFFFu);
    put(quad.data(), 8, 0x45u);
    put(quad.data(), 12, 2u);
    for (int k = 0; k < 16; ++k) put(quad.data(), 20 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    for (int k = 0; k < 4; ++k) {
        put(quad.data(), 84 + 12 * k, corners[k][0]);
        put(quad.data(), 88 + 12 * k, corners[k][1]);
        put(quad.data(), 132 + 8 * k, corners[k][0] / 16.0f);
        put(quad.data(), 136 + 8 * k, corners[k][1] / 8.0f);
    }
    sprite2d::Ctx ctx{*state, nullptr, nullptr, 0};
    sprite2d::queue_42d0c0(ctx, quad, 2.0f);
    // The masked quad's mask is the textured quad's record (node 5, +88).
    put(quad.data(), 8, 0x45u | 1u << 18 | 1u << 19);
    put(quad.data(), 180, kSpriteNodeBase + kSpriteNodeSize * 5 + 88);
    sprite2d::queue_42d0c0(ctx, quad, 3.0f);
    std::vector<std::uint8_t> seed(kSpriteListCount, 0xFF);
    for (std::uint32_t i = 0; i < kSpriteListCount; ++i)
        if (state->list_heads[i] != 0) seed[i] = static_cast<std::uint8_t>((state->list_heads[i] - kSpriteNodeBase) / kSpriteNodeSize);
    seed.insert(seed.end(), state->node_pool.begin(), state->node_pool.begin() + kSpriteNodeSize * state->nodes_in_use);
    write(folder, "sprite_flush_fuzz", "four_lists", seed, false);
}

}  // namespace

void readers_game_files_seeds(const std::string& folder) {
    shader_seeds(folder);
    soft_draw_seeds(folder);
    pmt_seeds(folder);
    morph_table_seeds(folder);
    race_texture_size_seeds(folder);
    object_db_list_seeds(folder);
    robots_object_db_seeds(folder);
    robot_files_seeds(folder);
    robot_motion_seeds(folder);
    scene_world_checks_seeds(folder);
    vehicle_draw_seeds(folder);
    render_shader_data_seeds(folder);
    exe_pack_seeds(folder);
    world_pack_seeds(folder);
    course_environment_seeds(folder);
    dds_seeds(folder);
    course_file_seeds(folder);
    sprite_bank_seeds(folder);
    sprite_flush_seeds(folder);
}

}  // namespace velora::fuzz::seeds
