// Writes the seed corpus of every fuzz target with the test writers:
// fuzz_seeds <folder> makes <folder>/<target>/<seed> files. A target that
// takes a leading fix-up byte gets 1 there, so its mutations start past the
// CRC checks.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "install/category_files.h"
#include "install/course_collision.h"
#include "install/driving_data.h"
#include "install/exe_packs.h"
#include "install/race_asset_packs.h"
#include "install/world_source_pack.h"
#include "vehicle/vehicle_body_setup.h"
#include "d3d9/pc_dds.h"
#include "support/category_file_writer.h"
#include "support/course_builder.h"
#include "support/lan_screens_named_seeds.h"
#include "support/dds_writer.h"
#include "d3d9/shader_words.h"
#include "support/pack_writers_exe.h"
#include "support/pack_writers_frontend.h"
#include "support/ogg_vorbis.h"
#include "support/pack_writers_world.h"
#include "support/object_list_writer.h"
#include "support/pmt_bank_writer.h"
#include "support/robot_files_writer.h"
#include "support/sound_bank_writer.h"
#include "support/sprite_bank_writers.h"
#include "race/sprite_2d_runtime.h"
#include "frontend/frontend_window.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_keyboard.h"
#include "frontend/frontend_option.h"
#include "frontend/frontend_scroll_text.h"
#include "tests/frontend/request_fixture.h"
#include "tests/frontend/widget_fixture.h"
#include "fuzz/twins_cases.h"
#include "fuzz/twins_recorded.h"

namespace {

using namespace velora::test_support;

void write(const std::string& folder, const std::string& target, const std::string& name,
           const std::vector<std::uint8_t>& bytes, bool fix_flag = true) {
    const std::filesystem::path dir = std::filesystem::path(folder) / target;
    std::filesystem::create_directories(dir);
    std::FILE* file = std::fopen((dir / name).c_str(), "wb");
    if (!file) return;
    if (fix_flag) std::fputc(1, file);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// An input as a campaign printed it, two hex digits a byte.
std::vector<std::uint8_t> hex_bytes(const std::string& hex) {
    std::vector<std::uint8_t> v;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        v.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return v;
}

// A seed of a flow's recorded call: the recording named `stem` among the
// family's, picked as its target picks one (its index, with `flag` the
// second byte's top bit for a recording of several calls), then the ops
// an input found.
void write_recorded(const std::string& folder, const char* family, const char* target, const char* stem,
                    const char* seed, const std::string& ops, std::uint8_t flag = 0) {
    const std::vector<std::string> files = velora::fuzz::recorded_files(family);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::filesystem::path(files[i]).stem().string() != stem) continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(flag | ((i >> 8) & 0x7F))};
        const std::vector<std::uint8_t> rest = hex_bytes(ops);
        v.insert(v.end(), rest.begin(), rest.end());
        write(folder, target, seed, v, false);
        return;
    }
}

// A seed of a case of several calls, chosen by its name among `steps`
// (the second byte's top bit picks such a case), with the ops an input
// found.
void write_steps_case(const std::string& folder, const std::vector<velora::test_support::TwinSteps>& steps,
                      const char* target, const char* name, const char* seed, const std::string& ops) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (std::string(steps[i].name) != name) continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        const std::vector<std::uint8_t> rest = hex_bytes(ops);
        v.insert(v.end(), rest.begin(), rest.end());
        write(folder, target, seed, v, false);
    }
}

// An input the LAN race target was found to fail on, as it stands: its
// first two bytes pick its case modulo the count of cases the target had
// then, 344; pinned to the index they picked, so that the cases appended
// since leave its pick where it was.
std::vector<std::uint8_t> race_found(std::vector<std::uint8_t> v) {
    constexpr std::size_t kCasesWhenFound = 344;
    const std::size_t at = (std::size_t{v[0]} | (std::size_t{v[1]} << 8)) % kCasesWhenFound;
    v[0] = static_cast<std::uint8_t>(at);
    v[1] = static_cast<std::uint8_t>(at >> 8);
    return v;
}

// The LAN race target's case `name` of the routine list `list`: its cases
// follow the recorded calls and the cases of the routines listed before it.
template <std::size_t N, std::size_t M>
std::size_t race_case_at(const std::uint32_t (&before)[N], const std::uint32_t (&list)[M], const char* name) {
    std::size_t at = velora::fuzz::recorded_files("lan_race").size() + velora::fuzz::family_cases(before).size();
    for (const velora::fuzz::TwinCase& c : velora::fuzz::family_cases(list)) {
        if (std::string(c.name) == name) break;
        ++at;
    }
    return at;
}

std::vector<std::uint8_t> join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

GuiPackPlan gui(std::uint32_t textures) {
    GuiPackPlan plan;
    for (std::uint32_t i = 0; i < textures; ++i) plan.textures.push_back({8, 8, 1, {}});
    SprAniPlan animation;
    SprAniScene scene = simple_scene(1, 8, 8, {0, 0, 8, 8});
    SprAniLayer outer;
    outer.component = 0;
    outer.rotation = 30;
    outer.channels[kPosX] = SprAniChannel{0, 1, {{0, 0, 0, 256}, {10, 512, 128, 0}}, {}};
    scene.components.push_back(SprAniComponent{{outer, outer}, {}, {}});
    animation.scenes.push_back(scene);
    animation.pointer_count = textures == 11 ? 319 : 108;
    plan.animation = sprani_body(animation);
    return plan;
}

// A seed its reader refuses would leave the target stuck at the checks the
// seeds are there to get past, so such a seed fails the run.
bool all_accepted = true;

template <typename Pack, typename Parse>
void expect_accepted(const char* what, const std::vector<std::uint8_t>& bytes, Parse parse) {
    Pack pack;
    std::string error;
    if (parse(bytes.data(), bytes.size(), pack, &error)) return;
    std::fprintf(stderr, "fuzz_seeds: the %s seed is refused: %s\n", what, error.c_str());
    all_accepted = false;
}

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

// A seed for a target without a fix-up byte, after its reader accepted it.
template <typename Pack, typename Parse>
void accepted_seed(const std::string& folder, const std::string& target, const std::string& name,
                   const std::vector<std::uint8_t>& bytes, Parse parse) {
    expect_accepted<Pack>((target + "/" + name).c_str(), bytes, parse);
    write(folder, target, name, bytes, false);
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
// DDS files of each format, the first byte being the request (see the
// target): full chains made by each filter, kept levels, a cube.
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

// The modules twins: byte 0 the pair, eight argument words, then byte edits
// of the laid state; the cases the twin tables run.
// The modules twins' HUD draws (byte 0 from 0xF8; fuzz/twins_modules_hud.h):
// the ticker over its fade bounds, one and two lines and the last tick, a
// text past the table and a full name; the rank marks by bar kind, racer
// count and a race record past the six; the LAN markers by depth (tag,
// fading tag, marker, the nearest depth, behind), the ground, the route
// window, two tags and a record past the name colours.
// The modules twins' router renderer rows (fuzz/twins_draw_rows.h; pairs
// 45 and 46 of the target's table): the transform row by each state of its
// table, the two past it and a word far past, and the draw list's leaf by
// the view, a world slot, a texture slot and the last, also outside a
// display (drawn at once); the matrix words
// (3 to 7) and the renderer's blocks (word 7) differ between seeds.
void twins_draw_rows_seeds(const std::string& folder) {
    const auto seed = [&](const std::string& name, std::uint8_t pair, std::uint32_t slot, std::uint32_t spread) {
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = pair;
        const std::uint32_t words[8] = {slot,        0x00550000u ^ spread, 0x0000031Fu, 0x11223344u ^ spread,
                                        0x40C0F020u, 0x7F01FF80u,          0x08F8E010u ^ spread, spread};
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
        write(folder, "twins_modules_fuzz", name, bytes, false);
    };
    for (const std::uint32_t k : {0u, 1u, 2u, 5u, 6u, 9u, 10u, 11u})
        seed("draw_transform_" + std::to_string(k), 45, k, 0x9E3779B1u * (k + 1));
    seed("draw_transform_far", 45, 0xFFFFFF00u, 0x2545F491u);
    for (const std::uint32_t k : {0u, 1u, 2u, 6u, 7u, 15u})
        seed("draw_leaf_" + std::to_string(k), 46, k, 0x85EBCA6Bu * (k + 1));
    // The same rows as their other callers reach them: the transform
    // through the robots' call hook (word 0 bit 7), the slot's matrix
    // through the particles' display (bit 4).
    for (const std::uint32_t k : {0u, 2u, 6u, 9u, 11u})
        seed("draw_transform_robots_" + std::to_string(k), 45, 0x80u | k, 0x27D4EB2Fu * (k + 1));
    for (const std::uint32_t k : {0u, 1u, 6u, 15u})
        seed("draw_leaf_display_" + std::to_string(k), 46, 0x10u | k, 0x165667B1u * (k + 1));
    // The rows among their neighbours: the transform after a pass's end
    // (bit 6) through the router and through the robots' hook, the leaf in
    // a model's display frame (bit 5).
    for (const std::uint32_t k : {0u, 7u, 10u})
        seed("draw_transform_after_pass_" + std::to_string(k), 45, 0x40u | k, 0x61C88647u * (k + 1));
    seed("draw_transform_robots_after_pass", 45, 0xC0u | 3u, 0x7A3B9D15u);
    for (const std::uint32_t k : {0u, 3u, 14u})
        seed("draw_leaf_in_a_frame_" + std::to_string(k), 46, 0x20u | k, 0x2C1B3C6Du * (k + 1));
    // The leaf outside a display (bit 6): no draw list, drawn at once.
    for (const std::uint32_t k : {0u, 1u, 6u, 15u})
        seed("draw_leaf_at_once_" + std::to_string(k), 46, 0x40u | k, 0x5851F42Du * (k + 1));
}

void twins_modules_hud_seeds(const std::string& folder) {
    const auto put16 = [](std::vector<std::uint8_t>& v, std::int16_t x) {
        v.push_back(static_cast<std::uint8_t>(x)), v.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(x) >> 8));
    };
    struct Tick {
        const char* name;
        std::uint8_t waiting, shown;
        std::int16_t timer, name_width, text_width;
        std::uint8_t step, text;
        const char* who;
    };
    for (const Tick& t : {Tick{"fade_in_start", 2, 3, 240, 60, 68, 1, 1, "ANNA"}, Tick{"fade_in_end", 2, 3, 211, 60, 68, 1, 1, "ANNA"},
                          Tick{"full", 2, 3, 210, 60, 69, 1, 1, "ANNA"}, Tick{"fade_out_start", 2, 3, 30, 100, 28, 1, 0, "B"},
                          Tick{"fade_out_before", 2, 3, 31, 100, 29, 1, 2, "B"}, Tick{"last_tick", 2, 15, 1, 60, 68, 9, 1, "C"},
                          Tick{"text_past_the_table", 1, 3, 120, 60, 68, 1, 3, "ANNA"},
                          Tick{"full_name", 1, 3, 120, 60, 68, 1, 1, "ABCDEFGHIJKLMNOP"},
                          Tick{"nothing_waiting", 0, 3, 120, 60, 68, 1, 1, "ANNA"}}) {
        std::vector<std::uint8_t> v{0xF8, t.waiting, t.shown};
        for (const std::int16_t x : {t.timer, t.name_width, t.text_width, std::int16_t{600}, std::int16_t{400}}) put16(v, x);
        v.push_back(t.step), v.push_back(t.text);
        for (std::size_t i = 0; i < 16; ++i) v.push_back(i < std::strlen(t.who) ? static_cast<std::uint8_t>(t.who[i]) : 0);
        write(folder, "twins_modules_fuzz", std::string("hud_ticker_") + t.name, v, false);
    }
    struct Ranks {
        const char* name;
        std::uint8_t count, kind, last_record, shown = 0xFF;
    };
    for (const Ranks& r : {Ranks{"short_bar", 3, 2, 5}, Ranks{"short_bar_kind_3", 3, 3, 5}, Ranks{"long_bar", 3, 4, 5},
                           Ranks{"no_bar", 3, 5, 5},
                           Ranks{"alone", 1, 2, 5}, Ranks{"record_past", 6, 1, 8},
                           Ranks{"some_cars_hidden", 6, 2, 5, 0xF5}}) {
        std::vector<std::uint8_t> v{0xF9, r.count, r.kind, 2, 2, 0, 2, 2, r.shown, 0, 1, 2, 3, 4, r.last_record};
        for (std::uint8_t i = 0; i < 9; ++i) v.push_back(static_cast<std::uint8_t>(1 + i));
        write(folder, "twins_modules_fuzz", std::string("hud_ranks_") + r.name, v, false);
    }
    struct Racer {
        float z;
        std::uint8_t record;
        std::int16_t index;
        bool skipped;
        bool out = false;
    };
    struct Markers {
        const char* name;
        std::uint8_t ground;
        std::int16_t player;
        std::vector<Racer> racers;
    };
    const std::vector<Markers> markers = {
        {"tag", 0, 0, {{-20.0f, 1, 0, false}}},
        {"tag_at_full_distance", 0, 0, {{-99.5f, 2, 0, false}}},
        {"fading_tag", 0, 0, {{-125.0f, 3, 0, false}}},
        {"band_end", 0, 0, {{-150.0f, 4, 0, false}}},
        {"marker_fading", 0, 0, {{-450.0f, 0, 0, false}}},
        {"nearest_depth", 0, 0, {{-500.0f, 1, 0, false}}},
        {"past_the_nearest_depth", 0, 0, {{-520.0f, 1, 0, false}, {-200.0f, 2, 0, false}}},
        {"a_car_out_of_the_race", 0, 0, {{-200.0f, 1, 0, false, true}, {-220.0f, 2, 0, false}}},
        {"behind", 0, 0, {{30.0f, 1, 0, false}}},
        {"under_the_ground", 1, 0, {{-200.0f, 1, 0, false}}},
        {"route_window", 0, 100, {{-200.0f, 1, 150, false}, {-220.0f, 2, 151, false}, {-240.0f, 3, 50, false}, {-260.0f, 4, 49, false}}},
        {"order_flag", 0, 0, {{-200.0f, 1, 0, false}, {-300.0f, 2, 0, true}, {-120.0f, 4, 0, false}}},
        {"two_tags", 0, 0, {{-30.0f, 0, 0, false}, {-60.0f, 5, 0, false}}},
        {"record_6_tag", 0, 0, {{-50.0f, 6, 0, false}}},
        // Racers placed off the numbers: a NaN depth beside a tag, and a NaN
        // depth of race record 6.
        {"nan_beside_a_tag", 0, 0, {{std::numeric_limits<float>::quiet_NaN(), 1, 0, false}, {-20.0f, 2, 0, false}}},
        {"nan_record_6", 0, 0, {{std::numeric_limits<float>::quiet_NaN(), 6, 0, false}}},
    };
    for (const Markers& mk : markers) {
        std::vector<std::uint8_t> v{0xFA, mk.ground};
        put16(v, mk.player);
        for (std::size_t k = 0; k < 5; ++k) {
            const Racer r = k < mk.racers.size() ? mk.racers[k] : Racer{0.0f, 0, 0, false};
            v.push_back(k < mk.racers.size() ? static_cast<std::uint8_t>((r.skipped ? 0x40 : 0) | (r.out ? 0x20 : 0)) : 0x80);
            v.push_back(r.record);
            put16(v, r.index);
            std::uint32_t bits;
            std::memcpy(&bits, &r.z, 4);
            for (int b = 0; b < 4; ++b) v.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
        }
        write(folder, "twins_modules_fuzz", "hud_markers_" + std::string(mk.name), v, false);
    }
}

// The modules twins' course data request (pair 47, fuzz/twins_modules_requests.h):
// word 0 the request index (a file of its own, the pack's course file, one
// of a single stage, a missing file), word 1 the goal mode (off when its
// low two bits are clear), word 2 the goal record, word 3 the level (at 3
// nothing loads).
void twins_modules_requests_seeds(const std::string& folder) {
    for (const std::uint32_t index : {0u, 5u, 6u, 11u, 4u})
        for (const auto& [mode, goal, level] : {std::tuple{0u, 0u, 0u}, std::tuple{1u, 2u, 1u}, std::tuple{0u, 0u, 3u}}) {
            std::vector<std::uint8_t> bytes(33, 0);
            bytes[0] = 47;
            const std::uint32_t words[] = {index, mode, goal, level, 6, 0xE7};
            for (std::size_t i = 0; i < 6; ++i)
                for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
            write(folder, "twins_modules_fuzz",
                  "course_request_" + std::to_string(index) + "_" + std::to_string(mode) + "_" + std::to_string(level),
                  bytes, false);
        }
    // The stage script load (pair 48): word 0 the course (3 and 65 with
    // scripts, 7 without, 9 of too long a name, 70 outside the names; 11 to
    // 16 at 5 to 10: a relocation past the file, categories out of order, a
    // count past the block, a kind record unrelocated, four bytes, the first
    // script with the input's edits; 66 at 11, the first past the names), word 1 the script file's state (1
    // asked for, 3 loaded), word 2 the load depth plus one, word 3 the stage
    // key, word 4 the category enabled bit, the active category before
    // (bits 4 to 7) and the enabled one (from bit 8: EASY, HARD, a name no
    // script holds, none), word 5 the pop after the load (bit 0) and the
    // file dropped first through the same row (from bit 1: none, the course
    // file, the script file), word 6 the request
    // list (none, empty, with an earlier item; bit 8 owning), word 7 a
    // requested stage (bit 0, its token from bit 4, its level from bit 8).
    struct Load {
        const char* name;
        std::uint32_t course, state, depth, enabled, pop, list, requested = 0;
        std::vector<std::uint8_t> edits = {};
    };
    const Load kLoads[] = {{"stage3", 0, 1, 0, 0x301, 0, 0},
                           {"last", 1, 1, 5, 0x301, 1, 0},
                           {"no_file", 2, 1, 0, 0, 0, 0},
                           {"long_name", 3, 1, 0, 0, 0, 0},
                           {"no_name", 4, 1, 0, 0, 0, 0},
                           {"loaded", 0, 3, 0, 0, 0, 0},
                           {"not_asked", 1, 0, 0, 0, 0, 0},
                           {"history_full", 0, 1, 15, 0, 0, 0},
                           {"last_entry", 1, 1, 14, 0x301, 1, 0},
                           {"listed_enabled", 0, 1, 0, 0x001, 0, 1},
                           {"listed_kept_category", 0, 1, 2, 0x010, 0, 1},
                           {"listed_after_an_item", 1, 1, 0, 0x101, 0, 0x102},
                           {"listed_popped_last_entry", 1, 1, 14, 0x101, 1, 2},
                           {"listed_category_missing", 0, 1, 0, 0x201, 0, 1},
                           {"listed_category_unnamed", 0, 1, 0, 0x301, 0, 1},
                           {"listed_no_file", 2, 1, 0, 0x001, 0, 1},
                           {"listed_loaded", 0, 3, 0, 0x001, 0, 2},
                           {"damaged_relocation", 5, 1, 0, 0x001, 0, 1},
                           {"damaged_order", 6, 1, 0, 0x001, 0, 1},
                           {"damaged_count", 7, 1, 0, 0x001, 0, 1},
                           {"damaged_kind", 8, 1, 0, 0x001, 0, 1},
                           {"damaged_short", 9, 1, 0, 0x001, 0, 1},
                           // The relocation count cleared; the first kind record's kind 7.
                           {"edited_relocations", 10, 1, 0, 0x001, 0, 1, 0, {0, 4, 0, 0}},
                           {"edited_kind", 10, 1, 0, 0x001, 0, 1, 0, {0, 0x14, 0x02, 7}},
                           {"requested_stage", 0, 1, 0, 0x101, 0, 1, 0x931},
                           {"requested_no_file", 2, 1, 3, 0x001, 0, 2, 0x0F1},
                           {"requested_no_name", 4, 1, 0, 0x001, 0, 1, 0x101},
                           {"past_the_names", 11, 1, 0, 0x001, 0, 1},
                           {"requested_past_the_names", 11, 1, 0, 0x001, 0, 1, 0x501},
                           // The start phase's drop of the course file leaves a
                           // loaded script as it is; a stage set-up's drop of
                           // the script file clears the list and loads it again.
                           {"course_file_dropped", 0, 3, 0, 0x001, 1u << 1, 1},
                           {"script_file_dropped", 0, 3, 0, 0x001, 2u << 1, 0x102},
                           {"script_file_dropped_popped", 1, 3, 14, 0x101, 1 | 2u << 1, 2},
                           {"script_file_dropped_asked", 0, 1, 0, 0x301, 2u << 1, 0}};
    for (const Load& l : kLoads) {
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = 48;
        const std::uint32_t words[] = {l.course, l.state, l.depth, 0x15, l.enabled, l.pop, l.list, l.requested};
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
        bytes.insert(bytes.end(), l.edits.begin(), l.edits.end());
        write(folder, "twins_modules_fuzz", std::string("stage_script_") + l.name, bytes, false);
    }
}

// The modules twins' race variant 9 display (pairs 49 and 50, the routine
// and its event entry; fuzz/twins_modules_attack.h): word 0 the state, the
// race state, the language, the records and the current one; word 1 the
// start and goal offsets from the player's course position (word 2);
// words 3 to 6 the places of cars 1 to 15 and the player's; word 7 the
// cars' depths and gaps. Racing with three leading rivals, with fewer
// (a place no car holds), with two cars at one place, with a rival at the
// player's own place; the markers out of the player's window, no current
// record, waiting and started, outside the race, a language past the
// marker tables, and a car slot without a car before and past the rivals.
void twins_modules_attack_seeds(const std::string& folder) {
    struct Attack {
        const char* name;
        std::uint32_t state, race, language, records, current;
        std::uint32_t offsets;
        std::array<std::uint32_t, 4> places;
    };
    constexpr std::array<std::uint32_t, 4> kLeading = {0x03020100, 0x03030303, 0x03030303, 0x03030303};
    const Attack kAttacks[] = {
        {"racing", 5, 0, 1, 3, 1, 0x1E00140A, {0x03020100, 0x03030303, 0x03030303, 0x03030303}},
        {"fewer_rivals", 5, 0, 0, 2, 2, 0x1E00140A, {0x03030200, 0x03030303, 0x03030303, 0x03030303}},
        {"one_place_twice", 5, 0, 2, 3, 3, 0x1E0A0514, {0x03000100, 0x02030303, 0x03030303, 0x03030303}},
        {"rival_at_the_players_place", 5, 0, 3, 1, 1, 0x1E00140A, {0x03020100, 0x03030303, 0x03030303, 0x01030303}},
        {"no_places", 5, 0, 4, 1, 1, 0x1E00140A, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x03FFFFFF}},
        {"out_of_the_window", 5, 0, 5, 3, 1, 0x80009CC4, kLeading},
        {"no_record", 5, 0, 1, 0, 1, 0x1E00140A, kLeading},
        {"waiting", 3, 0, 1, 3, 2, 0x1E00140A, kLeading},
        {"started", 4, 0, 1, 3, 3, 0x1E00140A, kLeading},
        {"finished", 6, 0, 1, 3, 1, 0x1E00140A, kLeading},
        {"before_the_countdown", 2, 0, 1, 3, 1, 0x1E00140A, kLeading},
        {"outside_the_race", 5, 1, 1, 3, 1, 0x1E00140A, kLeading},
        {"language_past_the_tables", 4, 0, 6, 3, 1, 0x1E00140A, kLeading},
        // Word 0 bit 14: slot 1 without a car (the search stops there), and
        // slot 11 (bits 15-18 at 10) past the three leading rivals.
        {"a_slot_without_a_car", 5 | 1u << 14, 0, 1, 3, 1, 0x1E00140A, kLeading},
        {"a_later_slot_without_a_car", 5 | 1u << 14 | 10u << 15, 0, 1, 3, 1, 0x1E00140A, kLeading},
    };
    for (const std::uint8_t pair : {std::uint8_t{49}, std::uint8_t{50}})
        for (const Attack& a : kAttacks) {
            std::vector<std::uint8_t> bytes(33, 0);
            bytes[0] = pair;
            const std::uint32_t words[8] = {a.state | a.race << 3 | a.language << 6 | a.records << 9 | a.current << 11,
                                            a.offsets, 200, a.places[0], a.places[1], a.places[2], a.places[3],
                                            0x10F0E0C0};
            for (std::size_t i = 0; i < 8; ++i)
                for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
            write(folder, "twins_modules_fuzz", std::string(pair == 49 ? "attack_" : "attack_entry_") + a.name, bytes,
                  false);
        }
}

void twins_modules_seeds(const std::string& folder) {
    const auto seed = [&](const std::string& name, std::uint8_t pair, std::initializer_list<std::uint32_t> words,
                          std::initializer_list<std::uint8_t> edits = {}) {
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = pair;
        std::size_t i = 0;
        for (const std::uint32_t w : words) {
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(w >> (8 * b));
            ++i;
        }
        bytes.insert(bytes.end(), edits.begin(), edits.end());
        write(folder, "twins_modules_fuzz", name, bytes, false);
    };
    const auto real = [](double v, std::uint32_t half) {
        return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(v) >> (32 * half));
    };
    const auto single = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    std::uint32_t n = 0;
    for (const double v : {3.7, -3.7, 2147483648.0, 4294967301.0, 9223372036854775808.0, 1e300})
        seed("ftol2_" + std::to_string(n++), 0, {real(v, 0), real(v, 1)});
    seed("pow_ten_two", 1, {real(10.0, 0), real(10.0, 1), real(2.0, 0), real(2.0, 1)});
    seed("pow_half_big", 1, {real(0.5, 0), real(0.5, 1), real(1e300, 0), real(1e300, 1)});
    // The power's edges: a base of zero under a positive and a negative
    // exponent, a negative base, and an infinite or undefined base or
    // exponent (the domain's).
    for (const auto& [name, b, e] : {std::tuple<const char*, double, double>{"pow_zero_two", 0.0, 2.0},
                                     {"pow_zero_minus_one", 0.0, -1.0},
                                     {"pow_minus_two_half", -2.0, 0.5},
                                     {"pow_infinite_base", HUGE_VAL, 2.0},
                                     {"pow_undefined_base", std::nan(""), 2.0},
                                     {"pow_infinite_exponent", 10.0, HUGE_VAL},
                                     {"pow_undefined_exponent", 10.0, std::nan("")}})
        seed(name, 1, {real(b, 0), real(b, 1), real(e, 0), real(e, 1)});
    seed("transition_active", 2, {0x12345600, 1, 0xCAFE});
    seed("transition_token", 3, {0xCAFE, 1, 0x1234});
    for (const std::uint32_t i : {0u, 65u, 66u, 1000u}) seed("course_word_" + std::to_string(i), 4, {i, 0x1000, 0});
    seed("course_word_negative", 4, {0xFF, 0x1000, 1});
    for (std::uint8_t pair : {std::uint8_t{5}, std::uint8_t{6}})
        for (const std::uint32_t stage : {1u, 4u, 9u})
            seed("voice_bank_" + std::to_string(pair) + "_" + std::to_string(stage), pair, {stage, 0, 3, 7, 12, 18, 25, 31},
                 {4, 0x48, 0x06, 0x02});
    // The same through the race area's call service (word 7 bit 31), as the
    // stage machine asks for the weather's bank: a decided stage, one with
    // results that set its class, an undecided one, one the table lacks.
    for (std::uint8_t pair : {std::uint8_t{5}, std::uint8_t{6}})
        for (const std::uint32_t stage : {1u, 4u, 9u, 40u})
            seed("voice_bank_race_area_" + std::to_string(pair) + "_" + std::to_string(stage), pair,
                 {stage, 0, 3, 7, 12, 18, 25, 0x80000000u | 31}, {3, 0x80, 0x0C, 0x01});
    // Stage 1's course value behind a pointer into no block: both refuse.
    for (std::uint8_t pair : {std::uint8_t{5}, std::uint8_t{6}})
        seed("voice_bank_race_area_unmapped_" + std::to_string(pair), pair, {1, 0, 3, 7, 12, 18, 25, 0x80000000u | 31},
             {4, 0x17, 0x00, 0xE0});
    for (const float x : {50.0f, -3.0f, 2399.0f, 2400.0f})
        seed("rating_" + std::to_string(static_cast<int>(x)), 7, {single(x), 0, single(1.0f), 0, 5});
    seed("rating_nan", 7, {0x7FC00001, 0, single(1.0f), 0, 5});
    for (const float x : {250.0f, -3.0f, 2400.0f})
        seed("licence_rating_" + std::to_string(static_cast<int>(x)), 10, {0, 0, single(x), 0, 99});
    seed("licence_rating_nan", 10, {0, 0, 0x7FC00001, 0, 99});
    for (std::uint8_t pair : {std::uint8_t{11}, std::uint8_t{12}})
        for (const std::uint32_t flags : {0xFFFFFFFFu, 0u})
            seed("lan_end_" + std::to_string(pair) + (flags != 0 ? "_lan_run" : ""), pair, {0, 0, flags, 1, 7});
    seed("handle_key", 8, {0, 8}, {0, 12, 0, 0x2A});
    seed("handle_key_unmapped", 8, {0, 0x80000000});
    // Through the robots' call hook (word 0 bit 0).
    seed("handle_key_robots", 8, {1, 8}, {0, 12, 0, 0x2A});
    seed("handle_key_robots_unmapped", 8, {1, 0x80000000});
    seed("reset_timer", 9, {0, 0x100}, {0, 0xB1, 0x0D, 0x7F});
    seed("reset_timer_unmapped", 9, {0, 0x80000000});
    // The LAN ratings: two and four participants whose ratings round apart
    // in the last bit when each step is not stored to single.
    seed("ratings_two", 27, {0x80000C02, 1, 0x0001, 0, single(1450.5f), single(1888.75f), 0, 0});
    seed("ratings_four", 27,
         {0x80000C04, 1, 0x02030001, 0, single(1908.25f), single(1977.75f), single(1560.25f), single(1053.0f)});
    // Three whose first and last share a place, and two before the results
    // are all in (word 0's top bit clear: 0x456D70 answers 0).
    seed("ratings_a_shared_place", 27,
         {0x80000C03, 1, 0x00010001, 0, single(1908.25f), single(1977.75f), single(1560.25f), 0});
    seed("ratings_results_not_in", 27, {0x00000C02, 1, 0x0001, 0, single(1450.5f), single(1888.75f), 0, 0});
    // A peer's count past the 75 records the CommRace block holds (word 1
    // bit 8): 76 and 255 participants rate as the block's 75.
    seed("ratings_count_76", 27, {0x80000C00, 0x101, 0x02030001, 0, single(1908.25f), single(1977.75f), single(1560.25f), single(1053.0f)});
    seed("ratings_count_255", 27, {0x80000CB3, 0x103, 0x02030001, 0, single(1450.5f), single(1888.75f), single(1560.25f), single(1053.0f)});
    // A peer's rating before the race that is not a number, one infinite,
    // and a NaN in the player's own entry: each counts as 0.
    seed("ratings_a_nan_peer_rating", 27, {0x80000C02, 0, 0x0001, 0, single(1500.0f), 0x7FC00000, 0, 0});
    seed("ratings_an_infinite_peer_rating", 27,
         {0x80000C03, 2, 0x00010002, 0, single(1733.0f), 0xFF800000, single(2410.25f), 0});
    seed("ratings_a_nan_in_the_own_entry", 27, {0x80000C02, 0, 0x0100, 0, 0xFFC00000, single(1400.0f), 0, 0});
    // The race variants (pairs 13 to 18): word 0 the code (16 a course with
    // a goal, 85 none), variant 9's state, grade, count and countdown; word
    // 1 the speed in thousandths a frame; word 2 the reference (2.3 at
    // 0x8000); word 3 the sector, the stage and race state 16; word 4 the
    // grip, the active byte and the mission kind; words 5 to 7 the counters.
    struct Variant {
        const char* name;
        std::uint32_t code, attack, speed_thousandths, sector, stage, flags;
    };
    const Variant kVariants[] = {
        {"fast", 16, 5, 1500, 1, 2, 0},         {"slow", 16, 1, 100, 0, 0, 0x10000},
        {"next_stage", 20, 5, 1480, 3, 5, 0x10000}, {"last_stage", 7, 2, 1480, 2, 14, 0},
        {"no_goal", 85, 5, 1500, 1, 2, 0},      {"no_grip", 16, 5, 1500, 1, 2, 0x100},
    };
    for (std::uint8_t pair = 13; pair <= 18; ++pair)
        for (const Variant& v : kVariants)
            seed("variant_" + std::to_string(pair) + "_" + v.name, pair,
                 {v.code | v.attack << 8 | 2u << 11 | 3u << 14 | 20u << 20, v.speed_thousandths << 8, 0x8000,
                  v.sector | v.stage << 2 | 1u << 10, v.flags | 1u << 9, 100, 0x01020304, 500});
    // The frame at its two edges: a speed of exactly 10 km/h (no point) and
    // exactly the fast threshold (one point), with and without the
    // mission's kind 3 (word 2 bit 1: word 1 the speed's bits).
    for (const auto& [name, speed, flags] : {std::tuple{"at_the_lowest", 0x3D3CFFE8u, 0u},
                                             std::tuple{"at_the_threshold", 0x3FB26D6Eu, 0u},
                                             std::tuple{"at_the_kind3_threshold", 0x3FBBD181u, 0x10000u}})
        seed(std::string("variant_14_") + name, 14,
             {16u | 5u << 8, speed, 0x8002, 1u | 2u << 2 | 1u << 10, flags | 1u << 9, 100, 0x01020304, 500});
    // The frame outside the driving state (word 3's bits 10 to 12 clear,
    // state 5 from bit 13) and once the race is over (bit 20).
    seed("variant_14_not_driving", 14,
         {16u | 5u << 8 | 2u << 11 | 3u << 14 | 20u << 20, 1500u << 8, 0x8000, 1u | 2u << 2 | 5u << 13, 1u << 9, 100,
          0x01020304, 500});
    seed("variant_14_race_over", 14,
         {16u | 5u << 8 | 2u << 11 | 3u << 14 | 20u << 20, 1500u << 8, 0x8000, 1u | 2u << 2 | 1u << 10 | 1u << 20, 1u << 9,
          100, 0x01020304, 500});
    seed("name_check", 19, {0x12345678, 8});
    seed("camera_override", 20, {0, 0xCAFE0001});
    // Through the race area's service (word 2 bit 0).
    seed("camera_override_race_area", 20, {0, 0xCAFE0001, 1});
    seed("class_flag", 21, {0x12345600, 1});
    // The camera record's steps (pairs 22 to 24): word 0 the frames of the
    // save (high half) and the screen's shape, words 1 to 7 the record's
    // values.
    for (std::uint8_t pair = 22; pair <= 24; ++pair) {
        seed("camera_" + std::to_string(pair), pair, {30u << 16, 1, 2, 3, 4, 5, 6, 7});
        seed("camera_wide_" + std::to_string(pair), pair, {0x00035002u, 0xA5A5A5A5, 9, 8, 7, 6, 5, 4});
        // A blend that still runs (+828 above 0) and an eye over its look-at point.
        seed("camera_blending_" + std::to_string(pair), pair, {12u << 16, 77, 1, 2, 3, 4, 5, 6},
             {0, 0x3C, 0x03, 0x05, 0, 0x3D, 0x03, 0x00, 0, 0x04, 0x01, 0x00, 0, 0x0C, 0x01, 0x00});
        // A blend in its last frame (+828 exactly 1) and one just ended (0).
        for (const std::uint8_t frames : {std::uint8_t{1}, std::uint8_t{0}})
            seed("camera_blend_" + std::to_string(frames) + "_" + std::to_string(pair), pair, {12u << 16, 77, 1, 2, 3, 4, 5, 6},
                 {0, 0x3C, 0x03, frames, 0, 0x3D, 0x03, 0x00, 0, 0x68, 0x03, 0x09, 0, 0x69, 0x03, 0x00});
    }
    // The perspective (pair 25): a race's field of view, aspect and planes,
    // moved a little, and one offset off the centre.
    seed("perspective", 25, {0, 0, 0, 0, 0, 0});
    seed("perspective_moved", 25, {0x0400, 0xFF00, 0x0010, 0x7000, 0x0800, 0xF800});
    seed("perspective_bits", 25, {0x3F8CCCCD, 0x3FAAAAAB, 0x3F000000, 0x44FA0000, 0x3E800000, 0, 0, 0x3F});
    // The racers' release (pair 26): word 0 the racers (low two bits),
    // word 1 which keep their values, word 2 their rival indexes by nibble
    // (7 past the table), word 3 their values, words 4 and 6 the table.
    seed("racers_release", 26, {3, 0b101, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_past_the_table", 26, {3, 0b111, 0x572, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_none", 26, {0, 0, 0, 0, 0xAAAA0000, 0x1234, 0x55, 0});
    // Racers with cars, released through the traffic module (word 1 bits 4
    // to 6 which have one, bit 8 the car the module holds, bit 9 a module
    // stopped at an earlier fault, the top half the player's route
    // position; word 5 the car's value, word 6 its flags).
    seed("racers_release_cars_held", 26, {3, 0x00400155, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_cars_held_flagged", 26, {2, 0x7FFF0133, 0x210, 0x3F000000, 0xAAAA0000, 0x9876, 0x40055, 0});
    seed("racers_release_car_not_held", 26, {3, 0x00000025, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    seed("racers_release_traffic_stopped", 26, {3, 0x00400355, 0x520, 0x3F000000, 0xAAAA0000, 0x1234, 0x55, 0});
    // The renderer's slots (pairs 28 to 31): word 0 the slot set or the
    // stage's flags, word 1 the stage and the stages' modes, follow and
    // flag bits, word 2 the lights' switches and types, words 3 to 7 the
    // matrix and the blocks' values.
    for (std::uint8_t pair = 28; pair <= 31; ++pair)
        for (const std::uint32_t slot : {0u, 3u, 6u, 8u, 11u}) {
            const std::uint32_t stage = slot & 3;
            seed("render_" + std::to_string(pair) + "_" + std::to_string(slot), pair,
                 {slot, stage | 0x2D00u | 0xF0000u * (slot & 1), 0x15501Fu ^ (slot << 9), 0x11 * slot, 0x82, 0x7F01,
                  0x40C0, slot * 0x1234567u});
        }
    // The world matrix's lights with two switched off (word 2's bits 1
    // and 3), and a texture stage's matrix of stage 1 by the camera (mode
    // 0x20000, word 1's bits 10 and 11 at 1) and of the mode with the
    // coordinate index (3).
    seed("render_29_lights_off", 29, {0, 0x2D00, 0x155015, 0x11, 0x82, 0x7F01, 0x40C0, 0x1234567});
    seed("render_30_stage_1_camera", 30, {1, 1 | 0x2500, 0x15501F, 0x11, 0x82, 0x7F01, 0x40C0, 0x1234567});
    seed("render_30_stage_1_indexed", 30, {1, 1 | 0x2D00, 0x15501F, 0x11, 0x82, 0x7F01, 0x40C0, 0x1234567});
    // A NaN in the view's copy under the reflection matrix (the camera
    // record's word at 0x95BFE0), set alone and through slot 0.
    for (std::uint8_t pair : {std::uint8_t{28}, std::uint8_t{31}})
        seed("render_" + std::to_string(pair) + "_nan", pair, {0, 0x2D00, 0x15501F, 0, 0x82, 0x7F01, 0x40C0, 0},
             {1, 0xA2, 0x00, 0xC0, 1, 0xA3, 0x00, 0xFF});
    // The sound stop (pair 32): word 0 the voice (top bit every voice),
    // word 1 the count, word 2 which voices have a buffer, word 3 their
    // statuses by nibble (bit 0 playing).
    for (const std::uint32_t which : {0x80000000u, 0u, 2u, 5u})
        seed((which & 0x80000000u) != 0 ? std::string("sound_stop_every_voice") : "sound_stop_" + std::to_string(which),
             32, {which, 5, 0b10111, 0x51051});
    seed("sound_stop_none", 32, {0x80000000u, 0, 0, 0});
    // A record with no voice array (word 6 bit 0), every voice asked.
    seed("sound_stop_no_voice_array", 32, {0x80000000u, 5, 0b10111, 0x51051, 0, 0, 1});
    // A voice past a full array of eight: its word lies past the record's.
    seed("sound_stop_past_the_count", 32, {8, 8, 0xFF, 0x11111111});
    // The camera's view and projection (pairs 33 and 34): word 0 the
    // screen, the smoothing (bit 2), the lens (bit 3), the stack's depth
    // (bits 4 to 8, its last slot 23); word 1 the blend's override,
    // the automatic scene's state 3 and state byte; word 2 the frame's
    // weight (bit 0 whole); words 3 to 7 the record's values.
    struct CameraSeed {
        const char* name;
        std::uint32_t screen_and_stack, blend, weight;
    };
    const CameraSeed kCameras[] = {
        {"smoothed", 0x4u | 1u << 4 | 3u << 9, 0, 0x200u << 8},
        {"jumped", 0u | 3u << 4 | 3u << 9, 0, 0x3FFu << 8},
        {"overridden", 0x4u | 1u << 4 | 3u << 9, 0x80000007u, 0x100u << 8},
        {"automatic_scene_state_3", 0x4u | 2u << 4 | 3u << 9, 0x42000000u, 0x155u << 8},
        {"at_the_stack_limit", 0x4u | 22u << 4 | 3u << 9, 0, 0x80u << 8},
        {"stack_pushed_past_its_end", 0x4u | 27u << 4, 0, 0x80u << 8},
        {"wide_screen", 0x7u | 1u << 4 | 3u << 9 | 1023u << 16 | 9u << 27, 0, 1},
        {"own_lens", 0xCu | 1u << 4 | 3u << 9, 0, 0x20u << 8},
    };
    for (std::uint8_t pair = 33; pair <= 34; ++pair)
        for (const CameraSeed& c : kCameras)
            seed("camera_step_" + std::to_string(pair) + "_" + c.name, pair,
                 {c.screen_and_stack, c.blend, c.weight, 0x1234, 0x5678, single(1.1f), 0x0380197F, 0x0408});
    // Race variant 9's model list (pair 35): word 0 the races, word 1
    // their classes by nibble, word 2 which have rivals and how many,
    // words 3 to 5 the rivals' code bytes (30 is model 29's, 37 pairs past
    // the flags), word 6 the codes' upper bytes.
    seed("models_three_races", 35, {3, 0x420, 0x3F07, 0x1E0201, 0x0A0B0C, 0x282726, 0x1234500, 7});
    seed("models_past_the_flags", 35, {2, 0x03, 0x0D03, 0x25, 0x25, 0, 0, 0});
    seed("models_rival_past_the_flags", 35, {1, 0x5, 0x0301, 0x250201, 0, 0, 0x100, 0});
    seed("models_none", 35, {0, 0, 0, 0, 0, 0, 0, 0});
    // Two races, the second without rivals (word 2 bit 1 clear).
    seed("models_a_race_without_rivals", 35, {2, 0x20, 0x0301, 0x0201, 0, 0, 0x100, 0});
    // A race file's first class word past the executable's lists (word 0
    // bit 2): the list's entry lies outside the tables, a refusal.
    seed("models_class_past_the_lists", 35, {2 | 4 | 0x1200, 0x20, 0, 0, 0, 0, 0, 0});
    // A class word past the table (54, word 0 bit 3), whose entry reads
    // class 4's models as a list word and count: a list outside the tables.
    seed("models_class_among_the_lists", 35, {2 | 8 | 0x600, 0x20, 0, 0, 0, 0, 0, 0});
    // A rival's code byte that no pair holds (word 0 bit 4; 41, the first
    // past the pairs, and 127, the last): the walk leaves the tables.
    seed("models_rival_code_past_the_pairs", 35, {1 | 0x10, 0x5, 0x0301, 0x0201, 0, 0, 0x100, 0});
    seed("models_rival_code_127", 35, {2 | 0x10 | 86u << 24, 0x25, 0x0303, 0x0201, 0x0302, 0, 0x100, 0});
    // The sun's depth restore (pair 36): word 0 bit 0 the device already
    // holds the kept value, word 1 the kept value, word 2 the device's.
    seed("depth_restore_kept", 36, {1, 1, 0, 0x11});
    seed("depth_restore_changed", 36, {0, 1, 0, 0x11});
    seed("depth_restore_off", 36, {0, 0, 1, 0x11});
    // The LAN ends' controls (pairs 37 and 38): word 0 LAN play (bit 0),
    // word 1 the own entry, word 2 the count and goal stamps, word 3 the
    // callees' answers, word 4 the clock, word 5 the finish counted (bit 0)
    // and the finish times, word 6 the wins, word 7 the least stamp.
    for (std::uint8_t pair = 37; pair <= 38; ++pair)
        for (const std::uint32_t answers : {1u, 0x12345u, 0x9ABCDEFu})
            for (const std::uint32_t lan : {1u, 0x300u}) {
                seed("lan_control_" + std::to_string(pair) + "_" + std::to_string(answers % 97) + (lan == 1 ? "_lan" : ""),
                     pair, {lan, 2, 0x3F03 | 0x700u << 8, answers, 5000, 0x64002, single(3.0f), 0});
            }
    // The same with the results not all in (word 3 makes 0x456D70's answer
    // 0) while the timer runs out: the tally made at the timer.
    for (std::uint8_t pair = 37; pair <= 38; ++pair)
        seed("lan_control_" + std::to_string(pair) + "_results_not_in", pair,
             {1, 2, 0x3F03 | 0x700u << 8, 0x60DF3070u, 5000, 0x64002, single(3.0f), 0});
    // Mode 21 with its timer still running (0x43FA90 answers 0), and with
    // LAN play while one participant or none is counted (0x456D60 answers
    // 0); mode 22 with its mode state clear (0x43F980 answers 0) and past
    // its edge before the results are all in (0x456D70 answers 0).
    // Mode 21 with its tally already made (word 5 bit 0).
    seed("lan_control_38_tallied", 38, {1, 2, 0x3F03 | 0x700u << 8, 1, 5000, 0x64003, single(3.0f), 0});
    seed("lan_control_38_timer_running", 38, {1, 2, 0x3F03 | 0x700u << 8, 0x7CB2B790u, 5000, 0x64002, single(3.0f), 0});
    seed("lan_control_38_one_participant", 38, {1, 2, 0x3F03 | 0x700u << 8, 0x782C3B60u, 5000, 0x64002, single(3.0f), 0});
    seed("lan_control_37_mode_state_clear", 37, {1, 2, 0x3F03 | 0x700u << 8, 0x08D07180u, 5000, 0x64002, single(3.0f), 0});
    seed("lan_control_37_past_the_edge_results_not_in", 37,
         {1, 2, 0x3F03 | 0x700u << 8, 0x60DF3070u, 5000, 0x64002, single(3.0f), 0xFFFFFD6Bu});
    // Mode 22 at its edge: the least stamp 660 ticks back and one more
    // (word 7), with the goal met (word 3's answers).
    for (const std::uint32_t stamp : {0xFFFFFD6Cu, 0xFFFFFD6Bu})
        for (const std::uint32_t answers : {1u, 2u, 3u, 5u})
            seed("lan_control_37_edge_" + std::to_string(stamp & 0xF) + "_" + std::to_string(answers), 37,
                 {1, 2, 0x3F03, answers, 5000, 0x64002, single(3.0f), stamp});
    // The eye and look-at step (pair 39): word 0's bits 11 to 15 the mode
    // (0, 1, the tables' 2 to 21, 27 with its lift, 30 past them) and bits
    // 16 to 18 the blend's frames left; word 1's top byte the model; word
    // 2's top byte the blend's total (0: no total); word 4 the presets'
    // selectors, word 7 the pitch sample and bank.
    for (const std::uint32_t mode : {0u, 1u, 2u, 9u, 21u, 27u, 28u, 30u})
        for (const std::uint32_t frames : {0u, 3u})
            for (const std::uint32_t total : {30u, 0u}) {
                if (frames == 0 && total == 0) continue;
                seed("eye_look_" + std::to_string(mode) + "_" + std::to_string(frames) + "_" + std::to_string(total), 39,
                     {mode << 11 | frames << 16 | 1u << 4 | 3u << 9, 5u << 24, total << 24, 0x1234, 0x55AA55AAu ^ mode,
                      0x777, 0x999, 0x01F40FFFu});
            }
    // Mode 0 with its preset's selector set (word 4 bit 0), out of a blend
    // and in one.
    for (const std::uint32_t frames : {0u, 3u})
        seed("eye_look_0_selected_" + std::to_string(frames), 39,
             {frames << 16 | 1u << 4 | 3u << 9, 5u << 24, 30u << 24, 0x1234, 0x55AA55ABu, 0x777, 0x999, 0x01F40FFFu});
    // The race close after the continue mode (pair 40): word 0 bit 1 the
    // close runs (bit 0 LAN play, bits 8 to 11 the variant), words 1 and 2
    // the caller's words, word 3 the callees' answers.
    for (const std::uint32_t variant : {0u, 4u, 6u, 7u, 8u, 9u})
        seed("race_close_" + std::to_string(variant), 40, {2u | variant << 8, 3, 4, 0x2468ACE0u + variant});
    seed("race_close_not_now", 40, {0x1900u, 3, 4, 1});
    // Outside the continue mode (0x43F8E0 answers 26): nothing closes.
    seed("race_close_in_another_mode", 40, {0x1A00u, 3, 4, 1});
    // The same with the continue answer 0 (word 3 makes 0x55A930's answer
    // 0), so that the variant names the slot it closes.
    for (const std::uint32_t variant : {0u, 4u, 7u, 8u, 9u})
        seed("race_close_no_continue_" + std::to_string(variant), 40, {2u | variant << 8, 3, 4, 0x523A5830u});
    // The demo camera (pair 41): word 1's low bits no record (0), a fixed
    // point (1) or a preset on the car (2), bit 4 the car's lane, bits 5
    // and 6 the view timer, bits 16 to 23 the preset, bits 24 to 29 the
    // zoom; word 5 the view timers' and switch's inputs, word 6 the seed.
    for (const std::uint32_t kind : {0u, 1u, 2u})
        for (const std::uint32_t lane_and_timer : {0u, 0x30u})
            seed("demo_" + std::to_string(kind) + (lane_and_timer != 0 ? "_lane_timer" : ""), 41,
                 {0x4u | 1u << 4 | 3u << 9, kind | lane_and_timer | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234,
                  0x55AA55AAu, 0x00030107u, 77, 0x01F40FFFu});
    // A record's near plane of 0.0 and -0.0 (word 1 bits 7 and 11), where
    // the fallback of 0.1 takes over, for each kind of record.
    for (const std::uint32_t kind : {1u, 2u, 3u})
        for (const std::uint32_t zero : {0x80u, 0x880u})
            seed("demo_near_" + std::to_string(kind) + (zero == 0x80 ? "_zero" : "_minus_zero"), 41,
                 {0x4u | 1u << 4 | 3u << 9, kind | zero | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu,
                  0x00030107u, 77, 0x01F40FFFu});
    // A fixed point that does not shake (word 1 bit 12) and one whose zoom
    // reaches past the distance to its target (bit 13), so that the field
    // of view blends towards the close one.
    for (const std::uint32_t still_and_zoom : {0x1000u, 0x2000u, 0x3000u})
        seed("demo_fixed_" + std::string((still_and_zoom & 0x1000) != 0 ? "still" : "shaking") +
                 ((still_and_zoom & 0x2000) != 0 ? "_zoomed" : ""),
             41,
             {0x4u | 1u << 4 | 3u << 9, 1u | still_and_zoom | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu,
              0x00030107u, 77, 0x01F40FFFu});
    // A record of another kind than the two (word 1's kind 3, the record's
    // 2 from bits 8 to 10), and a shaking record whose near plane lies past
    // zero (bit 15) as a fixed point and as a preset on the car.
    seed("demo_record_of_another_kind", 41,
         {0x4u | 1u << 4 | 3u << 9, 3u | 2u << 8 | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu, 0x00030107u, 77,
          0x01F40FFFu});
    for (const std::uint32_t kind : {1u, 2u})
        seed("demo_shaking_near_" + std::to_string(kind), 41,
             {0x4u | 1u << 4 | 3u << 9, kind | 0x8000u | 0x4000u | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234, 0x55AA55AAu,
              0x00030107u, 77, 0x01F40FFFu});
    // The same over the anchor matrices of a loaded course (word 1 bit 14),
    // either anchor (bit 4 the car's lane), with the zoom past the distance
    // and within it.
    for (const std::uint32_t lane : {0u, 0x10u})
        for (const std::uint32_t zoom : {0u, 0x2000u})
            seed("demo_fixed_anchored" + std::string(lane != 0 ? "_lane" : "") + (zoom != 0 ? "_zoomed" : ""), 41,
                 {0x4u | 1u << 4 | 3u << 9, 1u | lane | zoom | 0x4000u | 4u << 16 | 25u << 24, 0x100u << 8, 0x1234,
                  0x55AA55AAu, 0x00030107u, 77, 0x01F40FFFu});
    // The robots' reset (pair 42): word 0 the race mode (3, 4 or the
    // byte at bits 8 to 15), word 1 the local player's byte (0, 3 and the
    // 0xFF of none), word 2 the traffic count, words 3 and 4 the globals.
    for (const std::uint32_t mode : {0u, 1u, 0x202u})
        for (const std::uint32_t local : {0u, 3u, 0xFFu})
            seed("robots_reset_" + std::to_string(mode) + "_" + std::to_string(local), 42,
                 {mode, local, 5 + local % 7, 0x1234567, 0x89ABCDEF});
    // The configuration screen hides a row (pair 43): word 0 the rows less
    // one, word 1 each row's shown and choosable bits, word 2 the selected
    // row plus one, word 3 the row hidden. The selection on the row with
    // the next one free, hidden or past the rows, and elsewhere.
    struct HideSeed {
        const char* name;
        std::uint32_t rows, flags, selected, row;
    } const kHides[] = {{"next_free", 2, 0x3F, 2, 1},   {"next_hidden", 2, 0x0F, 2, 1}, {"last_row", 2, 0x3F, 3, 2},
                        {"next_disabled", 3, 0xDF, 2, 1}, {"elsewhere", 4, 0x3FF, 1, 3}, {"none", 0, 3, 0, 0},
                        {"past_the_rows", 7, 0xFFFF, 9, 7}};
    for (const HideSeed& h : kHides) seed("config_hide_" + std::string(h.name), 43, {h.rows, h.flags, h.selected, h.row});
    // The other device's rows shown again (word 4's bit 0): a hidden and
    // disabled row, a shown one, the selected one and the last.
    const HideSeed kShows[] = {{"hidden", 3, 0x33, 1, 1},  {"shown", 2, 0x3F, 0, 1},
                               {"selected", 3, 0x03, 3, 2}, {"last_row", 7, 0x3FFF, 0, 7}};
    for (const HideSeed& h : kShows) seed("config_show_" + std::string(h.name), 43, {h.rows, h.flags, h.selected, h.row, 1});
    // The LAN finish (pair 44): the count, the own car, the clock, the
    // race's frames, three goal stamps and the earlier finish time; the
    // twin table's rows, a full table with the last car, a countdown and
    // frames that wrap, and the network module stopped.
    struct FinishSeed {
        const char* name;
        std::uint32_t words[8];
    } const kFinishes[] = {
        {"frames_alone", {3, 0, 400, 5000, 0, 0, 0, 0}},       {"earliest_goal", {3, 1, 400, 5000, 500, 300, 0, 0}},
        {"countdown_below_0", {3, 2, 1000, 5000, 0, 300, 0, 0}}, {"first_time_kept", {3, 1, 400, 5000, 500, 300, 0, 77}},
        {"empty_table", {0, 0, 400, 6000, 500, 300, 0, 0}},      {"past_the_count", {1, 0, 400, 6000, 0, 300, 0, 0}},
        {"frames_wrap", {3, 0, 400, 0xFFFFFFF0u, 0, 500, 0, 0}}, {"last_car", {8, 7, 5, 9, 1, 2, 3, 0}},
        {"stamps_wrap", {5, 6, 0xFFFFFFFFu, 1, 0xFFFFFFFFu, 0x80000000u, 7, 0}},
        // Word 1's top bit: the network module stopped at its faults.
        {"module_stopped", {3, 0x80000001u, 400, 5000, 500, 300, 0, 0}},
        {"module_stopped_time_kept", {3, 0x80000002u, 400, 5000, 0, 300, 0, 91}},
    };
    for (const FinishSeed& f : kFinishes) {
        const std::uint32_t* w = f.words;
        seed("lan_finish_" + std::string(f.name), 44, {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]});
    }
    // The race area's leader rows (pairs 51 to 53): offline and in a LAN
    // race (word 0 bit 0, word 1 the LAN mode), at the first level or
    // index and the last the record holds, over leader bytes that differ
    // in every field; the automatic scene's state (pair 54) by the state
    // byte of event slot 6, idle, opening, closing and with high bits set.
    for (const std::uint8_t pair : {std::uint8_t{51}, std::uint8_t{52}, std::uint8_t{53}})
        for (const std::uint32_t lan : {0u, 1u})
            for (const std::uint32_t index : {0u, 3u, 0x7Fu})
                seed("leader_" + std::to_string(pair) + (lan != 0 ? "_lan_" : "_offline_") + std::to_string(index), pair,
                     {lan, 2, index, 0x1F0E1B07, 0x9D2C3A48, 0x05E4F361, 0xB7A69588, 0x7C6B5A49});
    for (const std::uint32_t flags : {0x00u, 0x01u, 0x03u, 0x84u, 0xFFu})
        seed("scene_state_" + std::to_string(flags), 54, {flags, 3});
    // A wheel's radius (pair 55): models 0, 2 and 29, each wheel of model
    // 2, over layouts that differ per model.
    for (const std::uint32_t model : {0u, 2u, 29u})
        for (const std::uint32_t wheel : {0u, 1u, 2u, 3u})
            if (model == 2 || wheel == 3)
                seed("wheel_radius_" + std::to_string(model) + "_" + std::to_string(wheel), 55,
                     {model, wheel, 11, 5, 0x3E99999A, 0x3ECCCCCD, 0x3F000000, 0x3F19999A});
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

// Media/morph_var.dat: two groups, the second right after the first's data
// words, and a group without entries.
void morph_table_seeds(const std::string& folder) {
    std::vector<std::uint8_t> file;
    for (std::uint32_t w : {3u, 0u, 3u, 7u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 1020u, 4u, 2u, 8u, 9u, 5000u, 0u, 1u, 10u}) {
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    }
    write(folder, "morph_table_fuzz", "groups", file, false);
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

// The particle display: emitter 1 active with the screen-quad routine over
// two particles at 0x8FA340, one tyre-mark ring of one quad.
void race_particle_display_seeds(const std::string& folder) {
    std::vector<std::uint8_t> input(11 * 132 + 60 + 32 + 32 + 8192, 0);
    auto put = [&](std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) input[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const std::size_t e = 132;
    put(e + 0, 0x80000001u);
    put(e + 4, 2);
    put(e + 8, 0x8FA340);
    put(e + 68, 0x3C800000u);  // 1/64
    const std::size_t marks = 11 * 132;
    put(marks + 8, 1);
    put(marks + 12, 0x819638);
    const std::size_t table = marks + 60;
    put(table + 4, 0x418590);
    const std::size_t array = table + 64;
    put(array, 0x80000000u);
    put(array + 12, 0x3F800000u);
    write(folder, "race_particle_display_fuzz", "quads", input, false);
}

// The particle families: XORed over a tuned race, so zero bytes keep it.
// Mode 16 with the player's slot running for eight frames, mode 19 for
// four, and the ending's mode for two.
void race_particle_families_seeds(const std::string& folder) {
    write(folder, "race_particle_families_fuzz", "race16", std::vector<std::uint8_t>{0, 2, 0, 7}, false);
    write(folder, "race_particle_families_fuzz", "race19", std::vector<std::uint8_t>{1, 2, 0, 3}, false);
    write(folder, "race_particle_families_fuzz", "ending", std::vector<std::uint8_t>{2, 2, 2, 1}, false);
}

// The traffic readers: a 32-byte request file whose one relocation points its
// word at +24 to +16, then the name byte (the second name) and a loaded
// category file of three entries in ascending unsigned order, on both sides
// of 2^31, with the entry past them and a record each.
void traffic_request_file_seeds(const std::string& folder) {
    std::vector<std::uint8_t> file(32, 0), table(8 + 4 * 12 + 12, 0), input;
    auto put = [](std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(file, 4, 1);
    put(file, 8, 24);
    put(file, 12, 16);
    put(table, 0, 3);
    const char* const names[] = {"ABC", "csc_data_2_ren_course_TA", "csc_data_2_ren_course"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        put(table, 8 + 12 * i, velora::driving::runtime_category_hash_4f1260(names[i]));
        put(table, 12 + 12 * i, i + 1);
        put(table, 16 + 12 * i, 56 + 4 * i);
    }
    input = {static_cast<std::uint8_t>(file.size()), 0};
    input.insert(input.end(), file.begin(), file.end());
    input.push_back(1);
    input.insert(input.end(), table.begin(), table.end());
    write(folder, "traffic_request_file_fuzz", "relocated", input, false);
}

// The request manager's script step: two control bytes (the active
// category, the newest load's course) and a stage request script of three
// categories, EASY with three request records, HARD with two, and the five
// kind records (their 0x70-byte shared heads) they point to, each pointer
// listed for relocation. A second script claims forty records for EASY,
// more than the whole file holds.
void request_scripts_seeds(const std::string& folder) {
    using velora::test_support::CategoryFilePlan;
    using velora::test_support::CategoryPlan;
    auto put = [](std::vector<std::uint8_t>& b, std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const std::pair<const char*, std::uint32_t> names[] = {{"EASY", 3}, {"HARD", 2}, {"KINDS", 5}};
    CategoryFilePlan plan;
    for (const auto& [name, n] : names) {
        CategoryPlan c;
        c.hash = velora::driving::runtime_category_hash_4f1260(name);
        c.count = n;
        c.records.assign(std::string(name) == "KINDS" ? 0x70 * n : 116 * n, 0);
        plan.categories.push_back(c);
    }
    std::sort(plan.categories.begin(), plan.categories.end(),
              [](const CategoryPlan& a, const CategoryPlan& b) { return a.hash < b.hash; });
    plan.relocations.assign(5, {0, 0});
    std::vector<std::uint32_t> starts;
    std::uint32_t at = static_cast<std::uint32_t>(velora::test_support::category_records_start(plan));
    for (const CategoryPlan& c : plan.categories) starts.push_back(at), at += static_cast<std::uint32_t>(c.records.size());
    std::uint32_t kinds = 0;
    std::vector<std::uint32_t> requests;
    for (std::size_t i = 0; i < plan.categories.size(); ++i) {
        CategoryPlan& c = plan.categories[i];
        if (c.records.size() == 0x70 * 5) {
            kinds = starts[i];
            for (std::uint32_t k = 0; k < 5; ++k)
                put(c.records, 0x70 * k, 1 + 5 * k), put(c.records, 0x70 * k + 4, k % 3);
            continue;
        }
        for (std::uint32_t r = 0; r < c.count; ++r) {
            put(c.records, 116 * r, 10 * r), put(c.records, 116 * r + 2, 10 * r + 5);
            requests.push_back(starts[i] + 116 * r);
        }
    }
    for (std::size_t r = 0; r < requests.size(); ++r)
        plan.relocations[r] = {requests[r] + 0x58, kinds + 0x70 * static_cast<std::uint32_t>(r)};
    for (const bool overlong : {false, true}) {
        CategoryFilePlan p = plan;
        if (overlong)
            for (CategoryPlan& c : p.categories)
                if (c.hash == velora::driving::runtime_category_hash_4f1260("EASY")) c.count = 40;
        std::vector<std::uint8_t> input = {0, 3};
        const std::vector<std::uint8_t> file = velora::test_support::write_category_file(p);
        input.insert(input.end(), file.begin(), file.end());
        write(folder, "request_scripts_fuzz", overlong ? "overlong" : "easy", input, false);
        input[0] = 1, input[1] = 65;
        if (!overlong) write(folder, "request_scripts_fuzz", "hard", input, false);
    }
}

// A movable at rest half a unit above a floor: the eight constants (time
// step, least spin, one, force factor, least lever, depth threshold, normal
// marker, plane depth), a body block as the body set-up leaves it, awake,
// a floor plane and the eight corners of a unit cube as contact points.
void thrill_chase_body_seeds(const std::string& folder) {
    std::vector<std::uint8_t> input;
    auto f32 = [&](float v) {
        std::uint8_t b[4];
        std::memcpy(b, &v, 4);
        input.insert(input.end(), b, b + 4);
    };
    for (float c : {1.0f / 60.0f, 0.001f, 1.0f, 1.0f, 1.0e-4f, 0.0f, 0.0f, 0.25f}) f32(c);
    std::vector<std::uint8_t> body(228, 0);
    std::vector<std::uint8_t> scratch(64 * 4, 0);
    velora::driving::PcMatrixStack stack{scratch.data(), scratch.size(), 0, 0, 4};
    velora::platform::vehicle_rigid_body_516e10(velora::driving::Bytes(body.data(), body.size()), stack);
    const float y = 0.5f, spin = 0.5f;
    std::memcpy(body.data() + 0x44, &y, 4);
    std::memcpy(body.data() + 0x54, &spin, 4);
    input.insert(input.end(), body.begin(), body.end());
    for (float v : {0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.25f, 0.0f}) f32(v);
    const std::size_t table = input.size();
    input.resize(table + 628, 0);
    input[table] = 8;
    for (std::size_t i = 0; i < 8; ++i) {
        const float corner[3] = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
        std::memcpy(input.data() + table + 4 + 12 * i, corner, 12);
    }
    write(folder, "thrill_chase_body_fuzz", "cube_on_floor", input, false);
    // The movable's step: counter 3, type 13, on the ground.
    for (std::uint8_t b : {3, 0, 0, 0, 13, 0, 0, 0}) input.push_back(b);
    write(folder, "thrill_chase_body_fuzz", "cube_stepping", input, false);
}

// Traffic appearance: a quiet section, a course that does not wrap, race
// state 16, and sixteen records spread round the player at 100, half of
// them ahead.
void traffic_appear_seeds(const std::string& folder) {
    std::vector<std::uint8_t> input(12 + 2 + 4 + 4 + 160 * 16, 0);
    auto put = [&](std::size_t o, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) input[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put(18, 16);
    for (std::uint32_t i = 0; i < 16; ++i) {
        const std::size_t r = 22 + 160 * i;
        const std::uint32_t at = 80 + 5 * i;
        const float f = static_cast<float>(at), one = 1.0f;
        std::uint32_t bits, unit;
        std::memcpy(&bits, &f, 4);
        std::memcpy(&unit, &one, 4);
        put(r, unit);
        put(r + 60, at);
        put(r + 64, bits);
        put(r + 76, 0xFFFFFFFFu);
        put(r + 80, i % 2);
        put(r + 84, 1);
    }
    write(folder, "traffic_appear_fuzz", "window", input, false);
}

// The traffic twins' LAN car tick (byte 0 0xFA; fuzz/twins_traffic_lan_cars.h):
// the car on its prediction, far behind it and past it, a slow car whose
// step is held, the predicted place off the road, a state taken at once, an
// older state and none, the car moved off the lane, a second course type,
// no probe hint, and a zero blend and margin.
void twins_traffic_lan_car_seeds(const std::string& folder) {
    struct Tick {
        const char* name;
        std::uint8_t flags;
        std::int8_t x, z, speed;
        std::uint8_t blend, margin, type, hint;
        // The car's vertical velocity step, and raw words laid by the ops
        // (the field's index, the float).
        std::int8_t vy = 0;
        std::vector<std::pair<int, float>> ops = {};
        std::uint8_t model = 0;
    };
    for (const Tick& t : {Tick{"lan_tick_on_the_road", 0, 0, 0, 0, 25, 8, 0, 0},
                          // A model with no wheel-spin divisor (past the
                          // eight that turn their wheels): the spin is out of
                          // range and turns nothing.
                          Tick{"lan_tick_model_without_a_wheel_divisor", 0, 0, 0, 0, 25, 8, 0, 0, 0, {}, 9},
                          // Off the lane, and off the road, with no state to
                          // follow.
                          Tick{"lan_tick_moved_off_lane_no_state", 8, 127, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_predicted_off_road_no_state", 9, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_on_the_prediction", 0, 0, 2, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_far_behind", 0, 0, -20, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_prediction_behind", 0, 0, 40, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_slow_car_held", 0, 0, -20, -120, 25, 8, 0, 0},
                          Tick{"lan_tick_predicted_off_road", 1, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_state_at_once", 2, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_older_state", 4, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_no_state", 8, 0, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_moved_off_lane", 0, 127, 0, 0, 25, 8, 0, 0},
                          Tick{"lan_tick_second_course_type", 0, 0, 0, 0, 25, 8, 1, 0},
                          Tick{"lan_tick_no_hint", 0, 0, 0, 0, 25, 8, 0, 0xFF},
                          Tick{"lan_tick_no_blend_no_margin", 0, 0, -20, 0, 0, 0, 0, 0},
                          // Both step limits below zero (blends of 3,
                          // margins of -2): a part with no length is
                          // scaled by its negative limit.
                          Tick{"lan_tick_on_the_prediction_limits_below_zero", 0, 0, 2, 0, 25, 8, 0, 0, 4,
                               {{22, 3.0f}, {23, -2.0f}, {24, 3.0f}, {25, -2.0f}}},
                          // A step of 11 + 2^-20 over a previous speed of
                          // 2^-21 exceeds it by the margin 11 exactly (the
                          // ties round to even), which does not hold it.
                          Tick{"lan_tick_step_over_the_speed_by_the_margin", 0, 0, 0, 0, 25, 8, 0, 0, 0,
                               {{2, 0.0f}, {14, 11.0f + 0x1p-20f}, {5, 0x1p-21f}, {23, 11.0f}}}}) {
        std::vector<std::uint8_t> v(24, 0);
        v[0] = 0xFA;
        v[1] = t.flags;
        v[2] = static_cast<std::uint8_t>(t.x);
        v[3] = static_cast<std::uint8_t>(t.z);
        v[8] = static_cast<std::uint8_t>(t.speed);
        v[14] = t.blend, v[15] = t.margin, v[16] = 128, v[17] = 32;
        v[20] = t.type, v[21] = t.hint;
        v[18] = t.model;
        v[7] = static_cast<std::uint8_t>(t.vy);
        for (const auto& [field, value] : t.ops) {
            v.push_back(static_cast<std::uint8_t>(field));
            const std::uint32_t w = std::bit_cast<std::uint32_t>(value);
            for (int b = 0; b < 4; ++b) v.push_back(static_cast<std::uint8_t>(w >> (8 * b)));
        }
        write(folder, "twins_traffic_fuzz", t.name, v, false);
    }
}

// The traffic twins' race-entry rows (fuzz/twins_traffic_fuzz.cpp): the
// shared-version row 0x4568E0 given a value's address inside the native
// runtime's scratch stack, which the fixture does not map.
void twins_traffic_entry_seeds(const std::string& folder) {
    write(folder, "twins_traffic_fuzz", "shared_version_into_a_frame_word",
          {0xE0, 0x66, 0xFB, 0xD0, 0x8E, 0x29, 0x28, 0xFC, 0x7F, 0x00, 0x00, 0x89, 0xF0}, false);
}

// The traffic twins' LAN car start (byte 0 0xFB; fuzz/twins_traffic_lan_start.h):
// a LAN race on its grid slot and, without the grid flag, on the first
// record, mirrored for start sides 0 and 2, a slot past the eight grid
// records, outside a LAN race on the fixed start, models with one and two
// collision bodies, the queue's last entry, a class flag and variant word,
// the player's racer index and the last, and a start off the lane whose
// placement is refused.
void twins_traffic_lan_start_seeds(const std::string& folder) {
    struct Start {
        const char* name;
        std::uint8_t grid, mode, side, slot, model, next, filled, cls;
        std::int8_t x, z;
        std::uint8_t index;
    };
    for (const Start& t : {Start{"lan_start_grid_slot", 1, 4, 1, 2, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_no_grid_flag", 0, 4, 1, 2, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_mirrored_side_0", 1, 4, 0, 3, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_mirrored_side_2", 1, 4, 2, 1, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_slot_past_the_grid", 1, 4, 3, 9, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_outside_lan_race", 1, 3, 0, 2, 5, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_model_one_body", 1, 4, 1, 4, 0, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_model_two_bodies", 1, 4, 1, 6, 11, 1, 3, 0, 0, 0, 1},
                           Start{"lan_start_last_model_last_entry", 1, 4, 1, 7, 29, 15, 0, 1, 0, 0, 1},
                           Start{"lan_start_player_index", 1, 4, 1, 0, 5, 1, 3, 0, 0, 0, 0},
                           Start{"lan_start_last_index", 1, 4, 1, 5, 5, 1, 3, 0, 0, -16, 7},
                           Start{"lan_start_placement_refused", 1, 4, 1, 2, 5, 1, 3, 0, 127, 0, 1},
                           Start{"lan_start_fixed_off_the_lane", 0, 2, 1, 0, 5, 1, 3, 0, 0, 100, 1}}) {
        std::vector<std::uint8_t> v(16, 0);
        v[0] = 0xFB;
        v[1] = t.grid, v[2] = t.mode, v[3] = t.side, v[4] = t.slot, v[5] = t.model;
        v[6] = t.next, v[7] = t.filled, v[8] = t.cls;
        v[9] = t.cls != 0 ? 0x34 : 0, v[10] = t.cls != 0 ? 0x12 : 0;
        v[11] = static_cast<std::uint8_t>(t.x), v[12] = static_cast<std::uint8_t>(t.z);
        v[14] = t.index;
        write(folder, "twins_traffic_fuzz", t.name, v, false);
    }
}

// LAN datagrams: a mode byte (role, sender, session), then the datagram as
// it arrives (its head the sender's id, big-endian); and sender names of
// the virtual LAN.
// The differential targets: one seed a case, its index alone, up to the
// largest share a family could have (the twin tables' cases and the
// shapes); a target takes the index modulo its own share. A family's cases
// of several calls: one seed a case, its index with the second byte's top
// bit, then the op that makes each call in turn.
// A family's recorded cases come first in its share: one seed each, its
// index, named by its file (fuzz/recorded/<family>/).
void twins_seeds(const std::string& folder) {
    std::size_t recorded = 0;
    for (const char* family : {"lan_session", "lan_transport", "lan_race", "netlib"}) {
        const std::vector<std::string> files = velora::fuzz::recorded_files(family);
        for (std::size_t i = 0; i < files.size(); ++i)
            write(folder, std::string("twins_") + family + "_fuzz",
                  "recorded_" + std::filesystem::path(files[i]).stem().string(),
                  {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i >> 8) & 0x7F)}, false);
        recorded += files.size();
    }
    // The LAN screens' target picks a recorded call by the second byte's top
    // bit, ahead of its own cases.
    {
        const std::vector<std::string> files = velora::fuzz::recorded_files("lan_screens");
        for (std::size_t i = 0; i < files.size(); ++i)
            write(folder, "twins_lan_screens_fuzz", "recorded_" + std::filesystem::path(files[i]).stem().string(),
                  {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))}, false);
        // A recorded host list draw with its arrows' marker entry moved
        // outside the native copy (a ruling names it).
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::filesystem::path(files[i]).stem().string() != "48DDA0_1") continue;
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))};
            const std::uint8_t ops[] = {0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7,
                                      0xB7, 0xB7, 0xB7, 0x00, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7,
                                      0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7,
                                      0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0xB7, 0x06, 0xB7,
                                      0xB7, 0x00, 0x00, 0x00, 0x00, 0xEB, 0x64, 0xF1, 0xF1, 0xF1, 0xF1, 0x00, 0x00, 0x00,
                                      0x00, 0x1B, 0x80};
            v.insert(v.end(), std::begin(ops), std::end(ops));
            write(folder, "twins_lan_screens_fuzz", "arrows_over_an_entry_outside_the_copy", v, false);
        }
    }
    const std::size_t most =
        recorded + velora::fuzz::all_twin_cases().size() + 3 * std::size(velora::fuzz::kTwinShapes);
    for (const char* target : {"twins_lan_session_fuzz", "twins_lan_transport_fuzz", "twins_lan_race_fuzz", "twins_netlib_fuzz"})
        for (std::size_t i = 0; i < most; ++i)
            write(folder, target, "case_" + std::to_string(i),
                  {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}, false);
    // A mission stage's score (0x4E9FD0) asked for a position past the
    // fifteen of its table, which no caller sends: 15, and 248, whose count
    // word in the image is an address, which the translation would loop on
    // for hours; the rig runs neither twin there (a ruling names the state).
    // 14, the table's last, both run. Its case follows the recorded calls
    // and the cases of the routines the LAN race target lists before it;
    // the position is set whole, then 248 by its low byte, and the course
    // to 93, so that each round's grade read lands in the licence record.
    {
        constexpr std::uint32_t kRaceListedBefore[] = {0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0};
        const std::size_t stage = velora::fuzz::recorded_files("lan_race").size() +
                                  velora::fuzz::family_cases(kRaceListedBefore).size();
        const std::uint8_t lo = static_cast<std::uint8_t>(stage), hi = static_cast<std::uint8_t>(stage >> 8);
        write(folder, "twins_lan_race_fuzz", "stage_14", {lo, hi, 1, 0, 4, 14}, false);
        write(folder, "twins_lan_race_fuzz", "stage_past_the_table", {lo, hi, 1, 0, 4, 15}, false);
        write(folder, "twins_lan_race_fuzz", "stage_248", {lo, hi, 1, 0, 4, 14, 1, 0, 0, 248, 1, 1, 4, 93}, false);
    }
    // The lost players' drop (0x459F60) over an entry whose active byte is
    // 0x10: the game drops only an entry whose byte is 1, as the join
    // stores it. The rig's fonts and texts let both twins measure the
    // notice. The input as found, its case picked by its first two bytes.
    {
        const std::string hex =
            "6d0b6f0b0310f4003f6bffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff00"
            "0800000000d7001f003affff6d036f01210000000000ffffff02a60056010000ff00000b1f1fa4ff000a";
        write(folder, "twins_lan_race_fuzz", "lost_drop_active_byte_not_one", race_found(hex_bytes(hex)), false);
    }
    // The same drop over a lost entry that names no player record (its id
    // held by no session player): no state to read, the notice says lost.
    {
        const std::string hex =
            "4101fffff7ffffffffffffffffffffffffff00000000000000000000000000000000fffb00000000ffffffff55ffffff"
            "ffffff163900ffffffffff00ff";
        write(folder, "twins_lan_race_fuzz", "lost_drop_entry_without_player", hex_bytes(hex), false);
    }
    // The same drop over a notice ticker whose read index is 17, and over
    // one whose count is 108: words the append and the race's reset never
    // leave (a ruling names them).
    {
        const std::string hex =
            "4101fffff7fffff8000063100011b700880003ffff939393938e939393010062300000fd00ff";
        write(folder, "twins_lan_race_fuzz", "lost_drop_ticker_index_past_15", hex_bytes(hex), false);
    }
    {
        const std::string hex =
            "4e363f76656c6f72a3c78f939efffbb8c99e9e00";
        write(folder, "twins_lan_race_fuzz", "lost_drop_ticker_count_past_16", race_found(hex_bytes(hex)), false);
    }
    // The append (0x459AA0) laid by its shape: its answer, the ticker's
    // count, which its one caller never reads (a ruling names it).
    write(folder, "twins_lan_race_fuzz", "notice_append_answer", hex_bytes("99fbfb87280d0d2a0d0d0404"), false);
    // The same drop of entry 0 in a session that names no host player: no
    // goodbye to send.
    {
        const std::string hex =
            "4101ffff63ffffff000000f801ffff63ffffff000000f862006200fd00ff";
        write(folder, "twins_lan_race_fuzz", "lost_drop_session_without_host", hex_bytes(hex), false);
    }
    // A finish rank (0x459D10) over a table moved off its block, the
    // entry's course word unmapped: the game reads it only for an entry
    // that finished by distance, and neither twin reads it here. The input
    // as found, its case picked by its first two bytes.
    {
        const std::string hex =
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff21ffffffffffffffffffffffff"
            "ffffffffffffffc5c5c501007f4a0a441800ffffffffffffffffffffffffffffffffffffff3bffffffffffffffffffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff99999999999999"
            "996d9999999999999999ffffffffffffffffffffffffffffffffff3bffffffffffffffffffffffffffffffffffffffff"
            "ffffffffff3bffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
            "ffffffffffffffffffffffffffffffff5001";
        write(folder, "twins_lan_race_fuzz", "rank_over_a_moved_table", hex_bytes(hex), false);
    }
    // The slot fill (0x520840) with a wins ratio whose quotient is
    // subnormal: each step rounded to a float on both twins. The input as
    // found, its case picked by its first two bytes.
    {
        const std::string hex =
            "fe269b01d3e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7e7f9a5004e"
            "3676656c6f000000000000000000000000000000000000000000000000010000000000000e0000000000000000000000"
            "0000000000000000000000000000f7230100000000000000020070656445";
        write(folder, "twins_lan_race_fuzz", "slot_fill_with_a_subnormal_ratio", race_found(hex_bytes(hex)), false);
    }
    // The names' marks (0x490810) over a session whose guests are in states
    // 7 and 6, its session word then set to 0: a state the network update
    // never calls it in, where the translation faults on the session's
    // count and the native row walks no one (a ruling names it). Its case
    // follows the cases of the routines the LAN session target lists
    // before it; the op sets the third placed entry's word, the session's.
    {
        constexpr std::uint32_t kSessionListedBefore[] = {
            0x430630, 0x430690, 0x4306A0, 0x4306D0, 0x430700, 0x430740, 0x430770, 0x4307B0, 0x430B00,
            0x430B40, 0x430EE0, 0x431380, 0x431B10, 0x431BA0, 0x432C60, 0x433270, 0x434C60, 0x434E00,
            0x434EB0, 0x4355F0, 0x435AE0, 0x435EF0, 0x453CA0, 0x453E70, 0x454100, 0x454140, 0x454180,
            0x454490, 0x4544F0, 0x4545D0, 0x4549F0, 0x454A90, 0x454B00, 0x454BB0, 0x454C60, 0x459210,
            0x45AC10, 0x48F910, 0x48F930, 0x48F940, 0x48F950, 0x48FEA0, 0x48FF00, 0x490670};
        const std::size_t names = velora::fuzz::family_cases(kSessionListedBefore).size();
        write(folder, "twins_lan_session_fuzz", "names_without_a_session",
              {static_cast<std::uint8_t>(names), static_cast<std::uint8_t>(names >> 8), 3, 2, 0, 0}, false);
    }
    // The player-state read (0x4F4950) behind a reader laid inside the
    // player's second seat, its bytes word under the seat's id: the id's
    // store moves the word, so that the count read is not the one checked
    // (ruled). Its case, "laid by its state, on a guest", follows the
    // recorded calls and the cases of the routines the LAN race target
    // lists before it; the ops as found.
    {
        constexpr std::uint32_t kRaceListedBefore[] = {0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0,
                                                       0x4E9FD0, 0x4F4680, 0x4F4700, 0x4F4740};
        constexpr std::uint32_t kList[] = {0x4F4950};
        const std::size_t at = race_case_at(kRaceListedBefore, kList, "laid by its state, on a guest");
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F)};
        const std::vector<std::uint8_t> ops = hex_bytes(
            "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "0000000000000000000000000000000000f8f8013b01013f820000f8f80109335db1b1b1b1b1b1b1b1b1");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_race_fuzz", "state_read_behind_a_reader_in_a_seat", v, false);
        // The same read on the host of a block that holds its entries: the
        // state's reader holds 65 counting bytes, too few for the count its
        // byte gives, so that its block is refused. Here the reader holds
        // 192, the block names the player's own id (4) and its two seats,
        // and each entry's fields are read from counting bytes apart.
        const std::size_t host = race_case_at(kRaceListedBefore, kList, "laid by its state, on the host");
        const std::vector<std::uint8_t> two = {static_cast<std::uint8_t>(host),
                                               static_cast<std::uint8_t>((host >> 8) & 0x7F),
                                               0x00, 1, 4, 0xC0, 0x00, 1, 0x41, 4, 0x00, 1, 0x42, 0, 0x00, 1, 0x43, 2};
        write(folder, "twins_lan_race_fuzz", "state_read_of_two_entries_on_the_host", two, false);
        // Its edges, each an op more (a byte of a placed entry: the reader
        // is the case's second, the host player its fourth, the session
        // word its third): five entries, another id, one entry for two
        // seats (each refused), a player of no seats or no id yet (the
        // join's test not made), no session, and an entry's flag byte 0.
        const std::pair<const char*, std::vector<std::uint8_t>> edges[] = {
            {"state_read_of_five_entries", {0x00, 1, 0x43, 5}},
            {"state_read_naming_another_id", {0x00, 1, 0x41, 5}},
            {"state_read_of_one_entry_for_two_seats", {0x00, 1, 0x43, 1}},
            {"state_read_for_a_player_of_no_seats", {0x00, 3, 24, 0}},
            {"state_read_for_a_player_of_no_id", {0x00, 3, 0, 0, 0x00, 3, 1, 0}},
            {"state_read_with_no_session", {0x00, 2, 0, 0, 0x00, 2, 1, 0, 0x00, 2, 2, 0, 0x00, 2, 3, 0}},
            {"state_read_of_an_entry_flag_0", {0x00, 1, 0x70, 0}},
        };
        for (const auto& [name, ops] : edges) write(folder, "twins_lan_race_fuzz", name, join(two, ops), false);
    }
    // The send test (0x4F4B90) with the player's stamp past the sign bit:
    // the game compares the session's clock with it signed, so a stamp a
    // peer's records moved that far is older than the clock, not newer.
    // The table's case with the stamp's top byte set (its third entry).
    {
        constexpr std::uint32_t kRaceListedBefore[] = {0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0,
                                                       0x4E9FD0, 0x4F4680, 0x4F4700, 0x4F4740, 0x4F4950};
        constexpr std::uint32_t kList[] = {0x4F4B90};
        const std::size_t at = race_case_at(kRaceListedBefore, kList, "a newer stamp may be sent");
        write(folder, "twins_lan_race_fuzz", "send_test_of_a_stamp_past_the_sign_bit",
              {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F), 0x00, 2, 3, 0x80}, false);
    }
    // Inputs the campaigns found, kept as they were written (hex).
    const auto bytes_of = [](const char* hex) {
        std::vector<std::uint8_t> v;
        for (std::size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2)
            v.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
        return v;
    };
    // The network update as a host flow recorded it, with the session's
    // race record count moved past the sign bit: the line-up message takes
    // min(count, 6) signed on both twins. The input as found, its case's
    // index (0xE3E4 of 271 cases) written as the case's own number, below
    // the bit that picks a case of several calls.
    write(folder, "twins_lan_session_fuzz", "line_up_under_a_record_count_past_the_sign_bit", bytes_of("4b000338167e00"), false);
    // The connected test (0x456AE0) asked for entry 29, past the table's
    // eight: ruled, the translation reading the entry's clock word first.
    // The input as found.
    write(folder, "twins_lan_race_fuzz", "connected_test_past_the_eighth_entry", race_found(bytes_of("4e313018005f5f63780ef10000786162761d313103375f5f636c611d03737321747970655f696e666f458201")), false);
    // A join on the LAN session whose seat counts sit at the sign bit: the
    // free seats are taken in 32 bits, as the game subtracts them (the
    // translation's sum had overflowed a signed int). The input as found.
    write(folder, "twins_lan_transport_fuzz", "join_over_seat_counts_at_the_sign_bit",
          bytes_of(
                   "0b80ff00000004060000ff07070000ff0b000000ff01007f0780ff00000004060000ff07070000ff0b000000ff01007f"
                   "0779c880ad090000ff0a005a5b650000ffffff02000101000079c880ad090000ff0a005a5b650000ffffff0200010100"
                   "0000ff"), false);
    // A stranger's join of too few bytes on a host whose session is full
    // (0x516AC0 in the joins' case of several calls): not taken, as the
    // game takes it, rather than refused.
    write(folder, "twins_lan_transport_fuzz", "short_join_on_a_full_host",
          bytes_of("0b80ff000000ff010000ff0200945959595959d359595959595959595959595959595959595959595859595959595959"
                   "59595902000300ff030000ff040000ff050000ffff070000ff080000ff090000ff0a01007f5bd64686bf0000ff0d0000"
                   "ff0e0000ff0fffffffffffffff030000fcfcfcfcfcfcfcfcfcfcfcfcfcfcfcfcfcfc7d7d7d7d7d7dfcfcfcff12ffffff"
                   "ffffffffffffffffffffffffffffffffffff060000ff070000ff080100ff090001a363d75b7f000000ff0a0000ff0b00"
                   "00"), false);
    // A waiting sender's relayed mark sent through its full packet, which
    // opens a socket in the translation alone (ruled), then a later open:
    // the twins go on from the native run's sockets, so that the later
    // open gets the same handle.
    write(folder, "twins_lan_transport_fuzz", "socket_opened_by_a_ruled_send",
          bytes_of("0680ff240000002f010000ff0200fefe030000ff040000ff0d000000050000ff0e0030ff000000000000000000000000"
                   "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000ff040000ff02ff000000"
                   "050eff0f0f0000ff100000ff110000ff120000"), false);
    // The clock (0x457410) over a race table whose count word is 2^24: the
    // translation finds the id thousands of entries in, the ruling names
    // that entry.
    write(folder, "twins_lan_race_fuzz", "clock_past_the_eighth_entry",
          race_found(bytes_of("2a7a0304001801040e01004b03010104")),
          false);
    // The race state's unpack (0x457210) as a guest's race recorded it, its
    // table's count word moved to 0x7E000002: the translation finds the
    // sender's id thousands of entries in and writes that entry, which the
    // ruling names. The input as found, its case picked by the recording.
    write_recorded(folder, "lan_race", "twins_lan_race_fuzz", "457210_0", "unpack_past_the_eighth_entry",
                   "4e31301800df5f63780ef10000761d7ed5ba84180000666f4582b701");
    // The lost players' drop (0x459F60) over a race table whose count word
    // is 0x1002: the translation walks on through the data image after the
    // table, drops the entry whose joined byte is the service's ready byte
    // and posts its notice, the text copied into the module's text ring
    // (ruled, with the bytes the walk reaches). The two inputs as found,
    // their case "a peer in state 4 counts" picked by name: it follows the
    // recorded calls and the cases of the routines the LAN race target
    // lists before the drop.
    {
        constexpr std::uint32_t kRaceListedBefore[] = {
            0x459AA0, 0x459BB0, 0x459D10, 0x45A0C0, 0x4E81D0, 0x4E9FD0, 0x4F4680, 0x4F4700, 0x4F4740,
            0x4F4950, 0x4F4B90, 0x4F4CD0, 0x4F5360, 0x4F53A0, 0x4F53B0, 0x4F53D0, 0x4F5A60, 0x515EC0,
            0x515EE0, 0x515EF0, 0x515F70, 0x5162F0, 0x5207F0, 0x520840, 0x456870, 0x45A2B0};
        constexpr std::uint32_t kList[] = {0x459F60};
        const std::size_t at = race_case_at(kRaceListedBefore, kList, "a peer in state 4 counts");
        const std::pair<const char*, const char*> found[] = {
            {"lost_drop_far_count_posts_a_notice",
             "ffff26f7fffff8a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a78e9393930100000000000000000000fbfbfbfbfbfbfbfbfb"
             "fb0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000800000"
             "00000000000000000000000000000000000000000001007f4fbd32fa660000000000000000000000000000000b01100000fd2b"
             "00ff"},
            {"lost_drop_far_count_clears_the_ready_byte",
             "fffff711b700880003ffff1c1c1c11b7001c011000ff17850b141c003e1c1c93"},
        };
        for (const auto& [name, hex] : found) {
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F)};
            const std::vector<std::uint8_t> ops = hex_bytes(hex);
            v.insert(v.end(), ops.begin(), ops.end());
            write(folder, "twins_lan_race_fuzz", name, v, false);
        }
    }
    // The network start-up (0x45ACB0) as a flow recorded it, over a service
    // descriptor whose name list holds no storage: its emptying hands the
    // null block to the release hook, as the game's does. The input as found.
    write(folder, "twins_lan_session_fuzz", "start_up_over_names_without_storage",
          bytes_of("016902305f312eb1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b1b178cee3ec7f62000000000041cee3ec2c"
                   "26ff6f72ff64"), false);
    // The network update (0x490940) on a recorded host frame with the race
    // number past the sign bit: below the settled one, as the game compares.
    // As found, its case's index (0x9696) written as the case's own number.
    write(folder, "twins_lan_session_fuzz", "race_number_past_the_sign_bit",
          bytes_of("4400969696969696969696969696969696969696969696969696969696963a009696969696969696969696966e969696"
                   "9696f6f6ff37f6f6f6f6969696969696969696969696969634969696963a009696969696969696969696966e96969696"
                   "96f6f6ff37f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6"
                   "f6f6f6f6f6f6f6f6f696ac8068034010fffaffffffffff327ff6ffff000000001f0000bb00030800f6f6f6f60000f6f6"
                   "f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6dfdfdfdfdfdf7ddf00000000dfdfdf0000e600dfdf"
                   "03"), false);
    // A waiting sender's relayed mark through a queue whose closed-record
    // count is 512: the translation's flush writes a length for each, into
    // the next player's record; the ruling names those bytes.
    write(folder, "twins_lan_transport_fuzz", "relay_through_a_queue_of_512_closed_records",
          bytes_of("0edeff0400ffffffffffffffffff08ff0102ff5d0100ff0028004302ffffffff08ff000000000000ff00280000"), false);
    // A player word (0x4F5F00's case) laid on the image's read-only bytes:
    // the rulings' bytes through it are cut to those a twin can write, so
    // that the rig puts back no byte there.
    write(folder, "twins_lan_race_fuzz", "player_on_read_only_bytes",
          race_found(std::vector<std::uint8_t>{0x25, 0x06, 0x8E, 0x8E, 0x39, 0x00, 0x0B, 0x8E, 0xBC, 0x8E, 0x8E, 0x8E, 0x00, 0x1C, 0x8E, 0x8E, 0x8E, 0x24}),
          false);
    // The name map (0x48FD90) as a flow recorded it, its source moved to the
    // scratch block over "abcdefgh" and its destination three bytes on: the
    // game's walk reads back the characters it writes ahead of itself.
    {
        const std::vector<std::string> files = velora::fuzz::recorded_files("lan_session");
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::filesystem::path(files[i]).stem().string().rfind("48FD90_", 0) != 0) continue;
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>((i >> 8) & 0x7F),
                                           1, 2, 4, 0x80, 1, 0, 4, 0x80, 1, 0, 0, 0x83};
            const char text[] = "abcdefgh";
            for (std::uint8_t k = 0; k < sizeof text; ++k)
                v.insert(v.end(), {2, k, 0, static_cast<std::uint8_t>(text[k])});
            write(folder, "twins_lan_session_fuzz", "name_map_over_its_own_source", v, false);
            break;
        }
    }
    // The lobby wait's step (0x4946E0) as a flow recorded it, its names
    // moved: the copy of a name takes three words, and the twelve a
    // translation's call records go on into the caller's frame, which the
    // two runs lay out apart. The input as found.
    write(folder, "twins_lan_session_fuzz", "lobby_step_copy_past_its_words", hex_bytes("680021fddcb0c8695f30312e58"), false);
    // The network start-up (0x45ACB0) as a flow recorded it, over a service
    // descriptor whose address array has no storage and room to spare: the
    // invalid address's slot is at 0, where the element construction makes
    // nothing. The input as found.
    write(folder, "twins_lan_session_fuzz", "start_up_over_an_address_slot_at_zero",
          hex_bytes("016902305f00000000000000000000400000000000000000001800002f776f726b2f6d61696e2f66757a7a2f7265636f"
                    "726465642f6c616e5f73657373696f6e2f3439343431305f322e7477696e0000000000000000000027000000000000"
                    "0000000000004e300443117f000043117f000060ff27ff4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4b4bff69270ef000b0"
                    "696e00666fb1b1b1b10000000000002300ffff2c000023ffff0004ff2c0000e3ec2c26ff6f72ff64"),
          false);
    // The session target's cases of several calls, every call in order.
    const std::vector<velora::test_support::TwinSteps> session = velora::fuzz::session_family_steps();
    for (std::size_t i = 0; i < session.size(); ++i)
        write(folder, "twins_lan_session_fuzz", "steps_" + std::to_string(i),
              {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))}, false);
    // The race target's race through its start, every call in order.
    const std::vector<velora::test_support::TwinSteps> race_steps = velora::fuzz::lan_race_family_steps();
    for (std::size_t i = 0; i < race_steps.size(); ++i)
        write(folder, "twins_lan_race_fuzz", "steps_" + std::to_string(i),
              {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))}, false);
    // The library target's cases of several calls, every call in order.
    const std::vector<velora::test_support::TwinSteps> library = velora::fuzz::netlib_family_steps();
    for (std::size_t i = 0; i < library.size(); ++i)
        write(folder, "twins_netlib_fuzz", "steps_" + std::to_string(i),
              {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))}, false);
    const std::vector<velora::test_support::TwinSteps> transport = velora::fuzz::transport_family_steps();
    for (std::size_t i = 0; i < transport.size(); ++i) {
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        for (std::size_t k = 0; k < transport[i].steps.size() && k < 64; ++k)
            v.insert(v.end(), {velora::test_support::kTwinCallNow, static_cast<std::uint8_t>(k), 0, 0});
        write(folder, "twins_lan_transport_fuzz", "steps_" + std::to_string(i), v, false);
        // A call both sides refuse ends the run of the case: each such call
        // made alone as well, from the case's state.
        for (std::size_t k = 0; k < transport[i].steps.size() && k < 256; ++k) {
            if (!transport[i].steps[k].native_refuses || !transport[i].steps[k].translated_refuses) continue;
            write(folder, "twins_lan_transport_fuzz", "steps_" + std::to_string(i) + "_refused_" + std::to_string(k),
                  {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8)),
                   velora::test_support::kTwinCallNow, static_cast<std::uint8_t>(k), 0, 0},
                  false);
        }
    }
    // The parse's first case made twelve times, the last behind a placed
    // word moved (here the receive record's read position): the two walks
    // part from the head each reads, and the ruling lists the type bytes
    // either rewrites as well as the record's words.
    for (std::size_t i = 0; i < transport.size(); ++i) {
        if (std::string(transport[i].name) != "datagrams parsed") continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        const std::uint8_t calls[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0x5B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0x01, 0x53, 0x5B, 0x94, 0xFF, 0x35, 0xFF, 0xFF, 0x56, 0x09};
        v.insert(v.end(), std::begin(calls), std::end(calls));
        write(folder, "twins_lan_transport_fuzz", "parse_behind_a_moved_reader", v, false);
    }
    // The in-race records with the waiting sender's count of closed records
    // moved to 512 (no queue holds more than eight): its flush's lengths
    // overrun the next player's writer, so that the translation's relay
    // there is dropped; once straight after two sub-type 3 records, once
    // followed by the host's mark, which relays to both again.
    for (std::size_t i = 0; i < transport.size(); ++i) {
        if (std::string(transport[i].name) != "in-race records") continue;
        const std::vector<std::uint8_t> full = {
            0xff, 0xff, 0x04, 0xce, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x08, 0xff, 0x01, 0x02, 0xff,
            0x5d, 0x01, 0x00, 0xff, 0x00, 0x28, 0x00, 0x43, 0x02, 0xff, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9,
            0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xc9, 0xff, 0xff, 0xff,
            0x08, 0xff, 0x00, 0x12, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x28, 0x00, 0x00};
        const std::vector<std::uint8_t> marked = {
            0xff, 0x04, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x61, 0xff, 0xff, 0xff, 0x0a, 0x00, 0x00,
            0xff, 0x0b, 0x00, 0x00, 0xff, 0x0c, 0x00, 0x00, 0xff, 0x0d, 0x00, 0x00, 0xff, 0x0e, 0x00, 0x00, 0xff,
            0x0f, 0x00, 0x00, 0xff, 0x10, 0x00, 0x00, 0xff, 0x11, 0x00, 0x08, 0xff, 0x01, 0x02, 0xff, 0x5d, 0x01,
            0x20, 0xff, 0x23, 0x28, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff, 0xff, 0x00, 0x43, 0x02, 0xff, 0xff, 0xff,
            0xff, 0x08, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd5, 0x00, 0x28, 0x00, 0x00};
        for (const auto& [name, ops] : {std::pair{"relay_past_a_queue_of_512_records", &full},
                                        std::pair{"mark_after_a_queue_of_512_records", &marked}}) {
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
            v.insert(v.end(), ops->begin(), ops->end());
            write(folder, "twins_lan_transport_fuzz", name, v, false);
        }
    }
    // The session's close (0x490530) with no session, its listener's class
    // slot 1 moved to a routine that leaves a word in EAX: the translation
    // hands that word on, the native row answers 0, and no caller reads it.
    // The input as found after the case's two bytes.
    for (std::size_t i = 0; i < transport.size(); ++i) {
        if (std::string(transport[i].name) != "the session closed") continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | (i >> 8))};
        const std::vector<std::uint8_t> ops = hex_bytes("95959595959595959595000000fe000118440c407b0000ff0200");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_transport_fuzz", "close_handing_on_its_slot_answer", v, false);
    }
    // A run's finding: the player-state trampoline laid by its shape, whose
    // answer (what the reader left in EAX) the parse never reads.
    write(folder, "twins_lan_transport_fuzz", "state_trampoline_answer_unread",
          hex_bytes(
              "22022f776f72ffffffffffffffffffffffff9ce2ffffffff01ffffffffffffffffffffffff138078ffffffffffffffff"
              "ffffffffffffffffffffffffffffffffffffcacacacacacacac8cacacaca539e9e9e00ffffffcacacacacacacacacafe"
              "ffffff31ffffffffffffffff00ab0000"),
          false);
    // A guest's player list (0x515C30 to 0x515440) over a session list whose
    // first entry lies 64 bytes below the host's record: the removal resets
    // the host's id, which both twins read again where the game reads it.
    // Its case, "player list naming a stranger", follows the recorded calls
    // and the cases of the routines the transport target lists before it;
    // the ops as found.
    {
        constexpr std::uint32_t kTransportListedBefore[] = {
            0x453C10, 0x453C40, 0x453F80, 0x48F8E0, 0x48F900, 0x48FFD0, 0x490020, 0x490030, 0x490530, 0x490690,
            0x4917A0, 0x4917D0, 0x491800, 0x491840, 0x491860, 0x491890, 0x4918A0, 0x491900, 0x491940, 0x491990,
            0x491A90, 0x491B60, 0x491C50, 0x491E60, 0x4F4790, 0x4F4B80, 0x4F4D80, 0x4F4ED0, 0x4F51E0, 0x4F5910,
            0x4F5970, 0x4F59F0, 0x4F6020, 0x5152B0, 0x515300, 0x5153E0, 0x515410, 0x515440, 0x5155A0, 0x515660,
            0x5156A0, 0x515700, 0x515780, 0x5157B0, 0x515800, 0x515B60};
        constexpr std::uint32_t kList[] = {0x515C30};
        std::size_t at = velora::fuzz::recorded_files("lan_transport").size() +
                         velora::fuzz::family_cases(kTransportListedBefore).size();
        for (const velora::fuzz::TwinCase& c : velora::fuzz::family_cases(kList)) {
            if (std::string(c.name) == "player list naming a stranger") break;
            ++at;
        }
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>((at >> 8) & 0x7F)};
        const std::vector<std::uint8_t> ops = hex_bytes(
            "1818181818181818181818181818181818181818181818181818181818181818181818181818181818181818181c18"
            "181818181818181818181818181818c8");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_transport_fuzz", "player_list_after_a_removal_over_the_host", v, false);
    }
}

void lan_seeds(const std::string& folder) {
    // A host hears its member: a flag and a player state block of one entry.
    std::vector<std::uint8_t> state = {0x01, 0x00, 0x08, 19 | 0x20, 1, 25, 0x08, 0x00, 1, 10, 0, 0, 3, 0xEF, 0xA1,
                                       10, 0, 0, 3, 0, 2};
    state.resize(state.size() + 75, 'n');
    state.push_back(2);
    write(folder, "lan_datagram_fuzz", "member_state", state, false);
    // A stranger's race state (answered with a leave) and a guest reading
    // its host's numbered message.
    write(folder, "lan_datagram_fuzz", "stranger", {0x05, 0x00, 0x0C, 23, 1, 2, 3}, false);
    write(folder, "lan_datagram_fuzz", "from_host", {0x02, 0x00, 0x0C, 11 | 0x40, 1, 2, 20, 3, 0, 0x00}, false);
    // A search request to a hosting copy, and a whole reply to a searching one.
    write(folder, "lan_lobby_fuzz", "request", {0x01, 0x01, 0x00, 26}, false);
    std::vector<std::uint8_t> reply = {0x06, 0x00, 0x00, 27, 10, 0, 0, 3, 0xEF, 0xA1, 10, 0, 0, 3, 5, 1};
    reply.resize(reply.size() + 34, 'h');
    reply.resize(reply.size() + 14, 1);
    write(folder, "lan_lobby_fuzz", "reply", reply, false);
    // The same through the translations: the lobby's receive hook, the
    // search tick.
    write(folder, "lan_lobby_fuzz", "request_translated", {0x11, 0x01, 0x00, 26}, false);
    reply[0] = 0x16;
    write(folder, "lan_lobby_fuzz", "reply_translated", reply, false);
    // The bulk set's packet reads over a host's received datagram: a byte
    // run that fits, and one longer than the bytes held.
    write(folder, "lan_lobby_fuzz", "bulk_reads_fit", {0x21, 0x00, 0x00, 4, 1, 2, 3, 4, 5, 6}, false);
    write(folder, "lan_lobby_fuzz", "bulk_reads_past", {0x21, 0x00, 0x00, 200, 1, 2}, false);
    // A player state block of two slots read into a player record, one cut
    // short, and the start sync's echo as a guest takes it and as a host
    // answers an ask.
    {
        std::vector<std::uint8_t> block = {0x00, 0x00, 0x08, 0x01, 2, 10, 0, 0, 3, 0xEF, 0xA1, 0, 0, 0, 0, 5, 0xFF};
        block.resize(block.size() + 150, 'p');
        write(folder, "lan_session_state_fuzz", "two_slots", block, false);
        block.resize(block.size() - 1);
        write(folder, "lan_session_state_fuzz", "cut_short", block, false);
        write(folder, "lan_session_state_fuzz", "guest_echo", {0x0D, 0, 3, 0, 0, 0, 100, 0, 0, 0, 100, 0}, false);
        write(folder, "lan_session_state_fuzz", "host_ask", {0x0B, 0, 3, 0, 0, 0, 100, 0, 0, 0}, false);
    }
    // A set-up record of level 4 on every course with its name, for each of
    // the unpack, the pack, the group rule and the address pick (two
    // interfaces, the second outside the private ranges).
    {
        std::vector<std::uint8_t> record = {1, 2, 3, 0, 1, 5, 0, 4, 0, 1, 0, 1, 0, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0x3F};
        for (const char ch : {'H', 'O', 'S', 'T'}) record.push_back(static_cast<std::uint8_t>(ch));
        record.resize(0x24, 0);
        for (std::uint8_t mode = 0; mode < 3; ++mode) {
            std::vector<std::uint8_t> in = {mode};
            in.insert(in.end(), record.begin(), record.end());
            write(folder, "lan_setup_record_fuzz", "record_" + std::to_string(mode), in, false);
        }
        std::vector<std::uint8_t> pick(1 + 0x24 + 0x40 + 4 + 120 + 4 + 1036, 0);
        pick[0] = 3;
        std::vector<std::uint8_t> table(760, 0);
        const std::uint8_t first[4] = {192, 168, 1, 5}, second[4] = {172, 16, 0, 9};
        std::copy(first, first + 4, table.begin() + 8);
        std::copy(second, second + 4, table.begin() + 76 + 8);
        pick.insert(pick.end(), table.begin(), table.end());
        pick.push_back(3);  // two entries
        write(folder, "lan_setup_record_fuzz", "address_pick", pick, false);
    }
    const std::string name = "/tmp/lan/10.0.0.3:41456";
    write(folder, "lan_vlan_sender_fuzz", "socket_name", std::vector<std::uint8_t>(name.begin(), name.end()), false);
    // Scripts for a hosting copy: a source byte, a 16-bit length, the
    // datagram. A stranger's nine joins, its state block under the id it
    // was given, a flood of host-location requests, and the guest's flag.
    const auto step = [](std::vector<std::uint8_t>& script, std::uint8_t source, const std::vector<std::uint8_t>& d) {
        script.push_back(source);
        script.push_back(static_cast<std::uint8_t>(d.size()));
        script.push_back(static_cast<std::uint8_t>(d.size() >> 8));
        script.insert(script.end(), d.begin(), d.end());
    };
    const auto repeated = [](std::uint16_t head, const std::vector<std::uint8_t>& record, std::size_t n) {
        std::vector<std::uint8_t> d = {static_cast<std::uint8_t>(head >> 8), static_cast<std::uint8_t>(head)};
        for (std::size_t i = 0; i < n; ++i) {
            d.insert(d.end(), record.begin(), record.end());
            if (i + 1 < n) d[d.size() - record.size()] |= 0x20;
        }
        for (std::size_t i = 1; i < n; ++i) d.push_back(static_cast<std::uint8_t>(record.size()));
        return d;
    };
    const std::vector<std::uint8_t> join_request = {10, 0x44, 0, 0, 0, 1, 0, 10, 0, 0, 50, 0xEF, 0xA1, 10, 0, 0, 50};
    std::vector<std::uint8_t> block = {12, 8, 0, 1, 10, 0, 0, 9, 0xEF, 0xA1, 10, 0, 0, 9, 0, 1};
    block.resize(block.size() + 75, 'b');
    const std::vector<std::uint8_t> where = {18, 10, 0, 0, 50, 0xEF, 0xA1, 0, 0, 0, 0};
    std::vector<std::uint8_t> script;
    step(script, 1, repeated(0, join_request, 9));
    step(script, 1, repeated(8, block, 1));
    step(script, 2, repeated(0, where, 169));
    step(script, 0, repeated(8, {19, 1}, 1));
    write(folder, "lan_script_fuzz", "join_block_flood", script, false);
    // The back ends' receives: a buffer size, then datagrams (UDP: a 16-bit
    // length and bytes; virtual LAN: a sender kind, an address octet and
    // the length).
    write(folder, "lan_udp_receive_fuzz", "fits_and_long", {20, 100, 0, 1, 2, 3, 200, 0, 9, 9, 9}, false);
    write(folder, "lan_vlan_receive_fuzz", "kinds", {40, 0, 3, 20, 0, 7, 7, 1, 4, 20, 0, 2, 5, 20, 0, 3, 6, 20, 0, 0, 8, 255, 1},
          false);
    // Remote names and texts: a use byte, then the bytes.
    const std::string player = "\x00Big  Cat_%s";
    write(folder, "lan_widget_text_fuzz", "name", std::vector<std::uint8_t>(player.begin(), player.end()), false);
    std::vector<std::uint8_t> wrapped = {0x09, 120};
    for (const char c : std::string("alpha beta\ngamma-delta <newline>epsilon 100%"))
        wrapped.push_back(static_cast<std::uint8_t>(c));
    write(folder, "lan_widget_text_fuzz", "wrapped", wrapped, false);
    write(folder, "lan_widget_text_fuzz", "marquee", std::vector<std::uint8_t>(80, 0x4A), false);
    // Race records from the other copy (id 8 to a host, 12 to a guest): a
    // race state, a start packet of one entry, a race mark, and a guest
    // message of one start record.
    std::vector<std::uint8_t> race_state(62, 0);
    race_state[0] = 23;
    write(folder, "lan_race_fuzz", "race_state", join({0x07, 0x00, 0x08}, race_state), false);
    std::vector<std::uint8_t> start = {0x04, 0x00, 0x0C, 4, 60, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0};
    start.resize(start.size() + 40, 0);
    start.insert(start.end(), {1, 4, 0, 1});
    start.resize(start.size() + 27, 0);
    write(folder, "lan_race_fuzz", "start_packet", start, false);
    write(folder, "lan_race_fuzz", "race_mark", {0x06, 0x00, 0x0C, 24, 1, 8, 0, 0, 0}, false);
    // A room of two ready players (a styled mark of 2.5, then a NaN one) and
    // one hidden, at (16, 32) on layer 2.
    write(folder, "lan_ready_marks_fuzz", "room",
          {0x21, 7, 16, 0, 0, 0, 32, 0, 0, 0,                 // open, count 3, x, y
           0x0F, 3, 0x00, 0x00, 0x20, 0x40, 1, 0, 0, 0,        // present, shown, styled, ready; 2.5
           0x0B, 3, 0x00, 0x00, 0xC0, 0x7F, 2, 0, 0, 0,        // NaN
           0x09, 3, 0x00, 0x00, 0x80, 0x3F, 3, 0, 0, 0},       // not shown
          false);
    std::vector<std::uint8_t> records = {0x04, 0x00, 0x0C, 5, 60, 0, 0, 0, 1};
    records.resize(records.size() + 32, 0);
    write(folder, "lan_race_fuzz", "start_records", records, false);
    // Both result records whole (their fields passed over as one run).
    std::vector<std::uint8_t> results = {0x07, 0x00, 0x1D, 28};
    results.resize(results.size() + 14, 0x11);
    results.push_back(29);
    results.resize(results.size() + 12, 0x22);
    write(folder, "lan_race_fuzz", "results", results, false);
    // The same records through the network set's translated receive loop
    // (bit 3 of the first byte) and its translated parse alone (bit 4).
    write(folder, "lan_race_fuzz", "race_state_translated", join({0x0F, 0x00, 0x08}, race_state), false);
    results[0] = 0x0F;
    write(folder, "lan_race_fuzz", "results_translated", results, false);
    write(folder, "lan_race_fuzz", "race_mark_parse", {0x17, 0x00, 0x0C, 24, 1, 8, 0, 0, 0}, false);
    // One race control record through the bulk set's handler (bit 5): a
    // progress mark its sender relays, a host's ask, a guest's answer, a
    // ping and a record cut short.
    write(folder, "lan_race_fuzz", "control_relay_bulk", {0x25, 1, 8, 0, 0, 0, 5, 0, 0, 0, 0x81}, false);
    write(folder, "lan_race_fuzz", "control_ask_bulk", {0x21, 2, 3, 0, 0, 0, 1, 0, 0, 0}, false);
    write(folder, "lan_race_fuzz", "control_answer_bulk", {0x20, 2, 3, 0, 0, 0, 1, 0, 0, 0, 4, 0}, false);
    write(folder, "lan_race_fuzz", "control_ping_bulk", {0x20, 0, 1, 0, 0, 0}, false);
    write(folder, "lan_race_fuzz", "control_short_bulk", {0x24, 1, 8, 0}, false);
    // The network screens: two hosts as the search stores them (player
    // count, limit index and settings words), then up to six players, four
    // actions each screen.
    std::vector<std::uint8_t> screens = {2 + 5 * 5};
    for (std::uint8_t h = 0; h < 2; ++h) {
        std::vector<std::uint8_t> host(144, 0);
        host[44] = static_cast<std::uint8_t>(2 + h);
        host[48] = 'h';
        host[49] = static_cast<std::uint8_t>('0' + h);
        host[96] = 4;
        host[100] = h;
        host[104] = static_cast<std::uint8_t>(3 * h);
        host[116] = 1;
        screens.insert(screens.end(), host.begin(), host.end());
    }
    screens.insert(screens.end(), {4, 2, 4, 3});
    for (std::uint8_t k = 0; k < 6; ++k) {
        std::vector<std::uint8_t> player(37, 0);
        player[0] = static_cast<std::uint8_t>(3 + k);  // car
        player[4] = 1;                                  // colour
        player[12] = static_cast<std::uint8_t>(k % 4);  // state
        player[16] = k == 2 ? 1 : 0;                    // highlight
        player[20] = 1;                                 // ready
        player[21] = 'p';
        player[22] = static_cast<std::uint8_t>('0' + k);
        screens.insert(screens.end(), player.begin(), player.end());
    }
    screens.insert(screens.end(), {4, 5, 3, 2});
    write(folder, "lan_screens_fuzz", "two_hosts_six_players", screens, false);
    std::vector<std::uint8_t> odd = {1};
    odd.resize(1 + 144, 0xC8);  // one host, every setting word far past the texts
    odd.insert(odd.end(), {4, 4, 2, 4});
    odd.resize(odd.size() + 37, 0xC8);  // one player with car 0xC8C8C8C8
    write(folder, "lan_screens_fuzz", "odd_records", odd, false);
    // The LAN screens' differential target: each of its cases as its
    // fixture lays it (the case's index alone, no perturbation; an index
    // past the cases' count wraps). The bound stays above the table's count,
    // so that every case has its seed.
    for (std::uint32_t index = 0; index < 1536; ++index)
        write(folder, "twins_lan_screens_fuzz", "case_" + std::to_string(index),
              {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)}, false);
    // The host list's input with a refill due (0x4C6B40) over a perturbed
    // list, which a campaign found with the native row refused at the
    // list's step; both twins now answer it alike.
    {
        const std::string hex =
            "e300ff07c0e5867f009c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c9c04ffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffff000000000000000fffffffffffffffffffffffffffffffff"
            "ffffffffffffffc7ffffffffffffffffffffffffffffffffff";
        write(folder, "twins_lan_screens_fuzz", "host_list_input_over_a_perturbed_list", hex_bytes(hex), false);
    }
    // The seeds over one named case of the table (its index first, from
    // the list a test holds against the table's names).
    const auto named_seed = [&](const char* name, std::vector<std::uint8_t> rest) {
        const std::uint16_t index = velora::test_support::lan_screens_seed_case(name);
        rest.insert(rest.begin(), {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)});
        write(folder, "twins_lan_screens_fuzz", name, rest, false);
    };
    // The message box drawn over a long notice (0x492FB0) with the window's
    // back and confirm bytes set to 0x1C and 0: the scroll keeps the button
    // row free for any set byte, in both bodies.
    named_seed("long_notice_under_a_button_byte_past_1",
               hex_bytes("0000000000000000009c00000000000000000000000000000000000000000000000000001035cee384592c1728f5e6"
                         "000000000000000000000000cee384592c1728f5e60000000000000000000000000000000000000000000000"));
    // The motion started at once handed a NaN target y (-2's word) and a
    // NaN duration (0xFFFFFFC2), which is not 0, so it steps: of the two
    // NaNs the y step keeps the difference's.
    named_seed("motion_of_two_nans", {1, 1, 4, 0x7E, 1, 2, 4, 0x7E, 1, 2, 0, 0xC2});
    // A choice list's scrolling window whose first row and row count sum
    // past the sign bit (0x48DDA0): the game's 32-bit sum wraps.
    named_seed("window_summing_past_the_sign_bit", {0x01, 0x08, 0xE0, 0xAB, 0x36, 0x7F, 0x6F, 0x72, 0x61, 0x39, 0x70,
                                                     0x6C, 0x61, 0x74, 0x66, 0x6F, 0x72, 0x6D});
    // The kept-scroll label setter (0x4EDD50) recorded in the guest room's
    // leave, its text moved onto scratch bytes that run past 100 without
    // an end: both keep 99 characters and end the text at the buffer's
    // last byte.
    {
        const std::vector<std::string> files = velora::fuzz::recorded_files("lan_screens");
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (std::filesystem::path(files[i]).stem().string() != "4EDD50_2") continue;
            std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))};
            const std::vector<std::uint8_t> ops = hex_bytes("7e7e7d8181817e1b001b7e7e7ef600");
            v.insert(v.end(), ops.begin(), ops.end());
            write(folder, "twins_lan_screens_fuzz", "label_text_past_100_without_an_end", v, false);
            // The same call with its text moved onto the label itself: the
            // ruling of a text over its label names it.
            std::vector<std::uint8_t> over = {v[0], v[1]};
            const std::vector<std::uint8_t> over_ops = hex_bytes("7e7e7d81fa807e7e7d8181817e1b001b7e837e81817e1b001b7e837ef600");
            over.insert(over.end(), over_ops.begin(), over_ops.end());
            write(folder, "twins_lan_screens_fuzz", "label_text_over_its_label", over, false);
        }
    }
    // The guest room's control as a flow called it, with a scratch byte
    // over the room's class word (the flow's room lies where the scratch
    // block does): the room keeps the class its slots were called through.
    write_recorded(folder, "lan_screens", "twins_lan_screens_fuzz", "4C8360_0", "guest_room_control_over_a_moved_class_word",
                   "0000c9000c000114047e0001025f0000", 0x80);
    // The message box drawn (the table's case 94) with an answer row's
    // indent moved to 0x5E00 and, with the lines and rows perturbed
    // besides, to 0xFF00: the answer menu's labels land off the screen,
    // drawn by the module's menu on both sides and compared as the clip
    // span shows them.
    write(folder, "twins_lan_screens_fuzz", "answer_indented_off_the_screen_right",
          hex_bytes("5e005e005e005e055e5e005e055e00"), false);
    write(folder, "twins_lan_screens_fuzz", "answer_indented_off_the_screen_left",
          hex_bytes("5e00"
              "7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c"
              "7c7c7c000000000000006e7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c"
              "7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c7c00000000000000"
              "6e7c7c7c7c7c7c7c7c7cffffffffffffffffffffffffffffffffffffffff6dffffffffffffffffffffffffffffffffff"
              "7c7c7c7c7c7c7c7c7c01"),
          false);
    // The host list destroyed with its object moved to 0x83001B, its
    // choice list running past the globals' map: the native row refuses a
    // record it cannot map whole (ruled), the translation frees the rows it
    // reaches. The input as found.
    write(folder, "twins_lan_screens_fuzz", "host_list_destroyed_past_the_map",
          hex_bytes(
              "8d2323232323232323232323232323232323232323232323000009232323232323232323232323232323232323232323"
              "2323232323232323232323232323230000807e7e837ef6007e1b27c10000000000000000000000000000000000000000"
              "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00007e4a7e7fc01f150010610000807e7e837e3500807e7e837ef600017e1b27c1007e4a7e7f837d7e1b011b8280807e"
              "7e837ef6007e1b2bc1007e4b7e7f837d7e1b011b82837ef6007e1b2bc1007e4a7e7f837d7e1b011b82837ef600"),
          false);
    // The host list's slot with a row in its list: the native list's sprite
    // calls go through the list object, unseen (ruled). The input as found.
    write(folder, "twins_lan_screens_fuzz", "host_list_drawn_over_a_row",
          hex_bytes(
              "9a00a500f80195b90180b9b9b9b900030025676767676767676767673131313100000000010000000000000000000000"
              "0000000000000000170100000000000effffffff00000000000000000005000000000000000000000000000000000080"
              "3f010000000e0000000000000000000000000000000000000000"),
          false);
    // A guest room's rows drawn with its object moved to 0x83001B, its
    // record over the game's line table, which only the translation's side
    // draws into: the rig compares no lines there. The input as found.
    write(folder, "twins_lan_screens_fuzz", "room_rows_over_the_line_table",
          hex_bytes(
              "f7bbbbbbbbbbbbbbbbbbbbbbbb3bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb1e00"
              "d801958001b9b9b9b9b93131313131313131313131313131313131313131313131313131313131313131af3131310001"
              "00001062a980bbbbbbbbbbbbbbbbbbffffffffffffbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
              "bbbbbbbbbbbbbbbb31313131313131313131313131313131313131313131313131313131313131313131313131313131"
              "3131313131b97e4a307f837d7e1b011b8283d5bbbbbbbbbbd5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5d5"
              "d5d5e174a301d5d5d5d5d5d5d5d5d5d595d5"),
          false);
    // A guest room built with its object moved to 0x83004E: its labels'
    // array runs over the module's globals, which sit in windows of their
    // own over the image; the array is built whole, as the native rows
    // build it. The input as found.
    write(folder, "twins_lan_screens_fuzz", "room_built_over_the_globals_windows",
          hex_bytes(
              "001f1f00002424242424242424242424242424242424242424242424242424242424242400d80195800128ff2dffffff"
              "fffffffff9ff7cffffffff24ff303339384e304e303030303030303030303035d0cfcfcfcefffff77e1b011b82832c7e"
              "f6b9268008000000d60781"),
          false);
    // A recorded list draw moved 25 bytes down, its table word then 0x200:
    // the translation reads that table for its arrows and faults, the
    // native list keeps its own (ruled). The input as found.
    write(folder, "twins_lan_screens_fuzz", "list_drawn_over_a_table_not_mapped",
          hex_bytes(
              "4280b7b7b7b7b731b7b7b7b700fd004db7b7b7b700b7b7b7b7b722b7ff2db7b7b7b7b7b7b7b7b7db5bdbdbdbdbdbdbdb"
              "dbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbeb64f1f1f1f10000db001b80"),
          false);
    // A recorded message box's suspension with its object moved to
    // 0x83001B, its panel at +0x70 running past the globals' map: the native
    // row refuses the panel it cannot map whole (ruled). The input as found.
    write(folder, "twins_lan_screens_fuzz", "box_suspended_past_the_map",
          hex_bytes(
              "64804e369b9b9b9b81f4480076656c6f726136706c6174666f7228ae83356d008027c1ae7ef6007e1b27c1000000ae00"
              "7e4a1b27c1007e4a7e7f837d7e1b011b82837ef600"),
          false);
    // The host list drawn (the table's case 148) with its window's first
    // row at the top of its word and arrows on: the window's end, added
    // in 32 bits, wraps past the sign bit in both bodies.
    write(folder, "twins_lan_screens_fuzz", "window_end_past_the_sign_bit_under_arrows",
          hex_bytes("9400"
              "393900000000543439370000000154343938000000005434320054340000000000000000000000000000000000000000"
              "0000000000000000000000000000000000000000000000000000003402ffffffffffffffffffffffffffffffffffffff"
              "ffffff313200000000541d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d"
              "1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d"
              "1d1d1d1d1d1d1d1d1d1d1d1d323136ae00"),
          false);
    // The message box set up for a long notice (the table's case 62) with
    // its panel's class word moved to a table whose reset slot names
    // another routine: the ruling of a moved panel slot names it.
    write(folder, "twins_lan_screens_fuzz", "box_set_up_over_a_moved_panel_slot",
          hex_bytes("3e00"
              "000000ff1700000000000eff21ffffffffffffffff000000000000000000004300050010000079c20000a06200000000"
              "0000000000000000000000d4ab18003131313131314e293676656c6f0000007200000000603800000000706c61000000"
              "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
              "00000000000000000000000000000000000000000000000074666f9172806d01"),
          false);
    // A panel kept on its deletion (the table's case 53) moved to the
    // module's globals, where its record runs past the map: the ruling of a
    // panel not mapped whole names it.
    write(folder, "twins_lan_screens_fuzz", "panel_deleted_past_the_map",
          hex_bytes("3500"
              "807e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b8280807e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b8283"
              "7ef600"),
          false);
    // The scrolling draw (the table's case 30) over a widget moved to the
    // module's globals, where its record runs past the map: the ruling of a
    // widget not mapped whole names it.
    write(folder, "twins_lan_screens_fuzz", "text_scrolled_past_the_map",
          hex_bytes("1e00"
              "d801958001b9b9b9b9b93131313131313131313131313131313131313131313131313131313131313131313131313131"
              "31313131313131313131313131313131313131313131313131313131313131313131313131313131313131b97e4a7e7f"
              "837d7e1b011b82837ef6b9268008000000d60701"),
          false);
    // The text style (the table's case 29) handed a format record moved to
    // 0x7E0000, across the car block's end: every byte mapped, no one
    // window holding the record whole. The ruling of a format record not
    // mapped whole names it.
    write(folder, "twins_lan_screens_fuzz", "widget_styled_from_a_record_across_two_windows",
          hex_bytes("1d00"
              "00d801958001b9b9b9b93030b93030303030301f30303030303030303030303030303034303030303030303030303030"
              "303030303030303030303030303030303000000000303030323030303030303030303030303000000000303030303030"
              "30302b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b2b363836363334373538343234b93008870000000000dd00000006304a7e"
              "7f8330303030303030303030303081"),
          false);
    // The host list drawn with its arrows (the table's case 141) moved to the
    // module's globals, where its record runs past the map: the ruling of a
    // record not mapped whole names it.
    write(folder, "twins_lan_screens_fuzz", "list_drawn_past_the_map",
          hex_bytes("8d00"
              "00807e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b8280807e7e837e3500807e7e837ef6007e1b27c1007e4a7e7f"
              "837d7e1b011b8280807e7e837ef6007e1b2bc1007e4a7e7f837d7e1b011b82837ef6007e1b2bc1007e4a7e7f837d7e1b"
              "011b82837ef600"),
          false);
    // The error screen deleted (the table's case 137) moved to the module's
    // globals, where its panel runs past the map: the ruling of a record
    // not mapped whole names it.
    write(folder, "twins_lan_screens_fuzz", "error_screen_deleted_past_the_map",
          hex_bytes("8900"
              "00877e7e837ef6007e1b27c1007e4a7e7f837d7e1b011b822bc1007e4a7e7f837d7e1b011b82c37ef6007e1b2bc1007e"
              "4a7e7f0000000040000000000000000000000000000000000000003131313131313131313131313131726f72837ef6b9"
              "d5d51e00d801958001b9b9b9b9b9313131313131313131313131313131313131726f72837ef6b9263131313131317283"
              "7ef6b9268008000000d6070100000000000303030303030303030303837d7e1b011b82837ef600"),
          false);
    // The panel's message scrolled at scales of 0.0 (the table's case 58)
    // over a panel whose left is a NaN (its word -1), the text moved back
    // 128 bytes: the ruling of a panel placed off the finite floats names
    // it.
    // A run's finding: a choice list drawn with its object in the image's
    // read-only constants (0x5E8910): the native refuses a record it
    // cannot map for writing, the ruling of a record not whole names it.
    write(folder, "twins_lan_screens_fuzz", "list_drawn_in_the_read_only_constants",
          hex_bytes(
              "39283a6d39037c000118c403625e7f00006d38038300"),
          false);
    write(folder, "twins_lan_screens_fuzz", "message_scrolled_on_a_panel_off_the_floats",
          hex_bytes("3a00"
              "000000000000000000000000000000000000090000000000000000800000002e0000003a3a0000000000000000000000"
              "00000000000000000b00000000000000090000000000000000745c7330b74c7f00000100"),
          false);
    // The bulk set's hosts list over 26 host records: counts -1, 0, 25 and
    // 26 (picks 0 to 3), names of 16 letters without their end and setting
    // words far past the texts, then the frames' selections and refills.
    for (std::uint8_t pick = 0; pick < 4; ++pick) {
        std::vector<std::uint8_t> table = {pick};
        for (std::uint32_t h = 0; h < 26; ++h) {
            std::vector<std::uint8_t> host(144, 0);
            for (std::uint32_t i = 0; i < 16; ++i) host[48 + i] = static_cast<std::uint8_t>('a' + (h + i) % 26);
            host[44] = static_cast<std::uint8_t>(h);
            host[96] = 0xC8;
            host[100] = static_cast<std::uint8_t>(h % 8);
            host[104] = 0x7F;
            host[116] = 0xFE;
            host[128] = static_cast<std::uint8_t>(h);
            table.insert(table.end(), host.begin(), host.end());
        }
        table.insert(table.end(), {3, 7, 1, 24, 0, 13, 1});
        static const char* const kNames[] = {"hosts_minus_one", "hosts_none", "hosts_25", "hosts_26"};
        write(folder, "lan_bulk_host_list_fuzz", kNames[pick], table, false);
    }
    // A guest's settings screen: defaults and a name, then a menu of twelve
    // entries whose eleventh leads back to the sixth under the largest count;
    // and every byte 0xFD (a group byte of -3, every option word past its
    // table).
    std::vector<std::uint8_t> settings = {1, 0, 0, 0, 4, 0, 1, 0, 0, 0, 0, 1, 0, 1, 6, 0, 0, 0, 0, 0, 0, 'h', 'o', 's', 't'};
    settings.resize(1 + 4 * 40, 0);
    settings.insert(settings.end(), {0x8C, 3, 1, 6});
    for (int i = 0; i < 12; ++i) settings.push_back(static_cast<std::uint8_t>(i == 10 ? 0x53 : 3));
    settings.push_back(5);
    write(folder, "lan_settings_fuzz", "guest_and_loop", settings, false);
    write(folder, "lan_settings_fuzz", "all_fd", std::vector<std::uint8_t>(200, 0xFD), false);
    // A host's record: a guest with no session, then the host's room with a
    // session of five; and every byte 0x80 (each row's word -128).
    std::vector<std::uint8_t> record = {1, 0, 0, 0, 4, 0, 1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 'o', 's', 't'};
    record.resize(40, 0);
    record.push_back(0);
    write(folder, "net_setup_bulk_fuzz", "guest_alone", record, false);
    record.back() = 3;
    record.push_back(5);
    write(folder, "net_setup_bulk_fuzz", "host_with_session", record, false);
    write(folder, "net_setup_bulk_fuzz", "all_80", std::vector<std::uint8_t>(42, 0x80), false);
    // The option screen's lists: a host's record of every course under
    // selector 0 with course 3, car 2, entry 4 and every car allowed; class
    // form with a stored course and entry of 255; selector 4 with no bits
    // and no car (every list empty); and every byte 0x80.
    std::vector<std::uint8_t> options(40, 0);
    for (std::uint32_t i = 16; i < 20; ++i) options[i] = 0xFF;
    options.insert(options.end(), {3, 2, 1, 4, 2, 0xFF});
    options.resize(options.size() + 16, 0x0F);
    options.push_back(2);
    write(folder, "net_options_bulk_fuzz", "every_course", options, false);
    options[8] = 1, options[40] = 0xFF, options[43] = 0xFF;
    write(folder, "net_options_bulk_fuzz", "class_form_255", options, false);
    std::vector<std::uint8_t> empty(63, 0);
    empty[7] = 4;
    write(folder, "net_options_bulk_fuzz", "no_course_no_car", empty, false);
    write(folder, "net_options_bulk_fuzz", "all_80", std::vector<std::uint8_t>(63, 0x80), false);
    // A peer's race progress: three entries, the second sending, history
    // slot 8; a 60-byte payload of flags 0 and a 68-byte one of flags 3
    // (both optional parts), and one cut short of what its flags give.
    for (const auto& [name, flags, length] : {std::tuple<const char*, std::uint8_t, std::size_t>{"plain", 0, 60},
                                              {"both_parts", 3, 68},
                                              {"cut_short", 3, 63}}) {
        std::vector<std::uint8_t> progress = {2, 1, 2};
        for (std::size_t i = 0; i < length; ++i) progress.push_back(static_cast<std::uint8_t>(i * 13 + 5));
        progress[3] = flags;
        write(folder, "lan_race_progress_fuzz", name, progress, false);
    }
    // The LAN cars: every routine on a running race (state 16) with the
    // network placement answering 0, then the ending race (13) placed, each
    // over counting bytes; and every routine over bytes of 0xFF.
    for (const auto& [name, state, placed] :
         {std::tuple<const char*, std::uint8_t, std::uint8_t>{"running", 1, 0}, {"ending_placed", 0, 1}}) {
        std::vector<std::uint8_t> cars = {7, state, 9, 2, placed, 1, 0x3F, 0};
        for (std::size_t i = 0; i < 512; ++i) cars.push_back(static_cast<std::uint8_t>(i * 29 + 3));
        write(folder, "lan_cars_fuzz", name, cars, false);
    }
    write(folder, "lan_cars_fuzz", "all_ff", std::vector<std::uint8_t>(300, 0xFF), false);
    // The race choice screen: a quiet record and no buttons; a run of every
    // button in turn over counting bytes; and every byte 0xFF.
    write(folder, "lan_dialogs_fuzz", "quiet", std::vector<std::uint8_t>(48, 0), false);
    std::vector<std::uint8_t> choices;
    for (int i = 0; i < 96; ++i) choices.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    write(folder, "lan_dialogs_fuzz", "buttons", choices, false);
    write(folder, "lan_dialogs_fuzz", "all_ff", std::vector<std::uint8_t>(96, 0xFF), false);
    // The record request's completions: each of the four steps over a page
    // of three entries from a manager with two slots used, then a reply
    // stream for the sign-on poll.
    for (std::uint8_t step = 0; step < 4; ++step) {
        std::vector<std::uint8_t> page = {step, 0x03, 2, 0, 3, 0, 0, 0};
        for (int i = 0; i < 3 * 40; ++i) page.push_back(static_cast<std::uint8_t>('a' + (i * 7 + step) % 26));
        write(folder, "lan_record_pages_fuzz", "step_" + std::to_string(step), page, false);
    }
    write(folder, "lan_record_pages_fuzz", "full_page", std::vector<std::uint8_t>(8 + 16 * 128, 0x41), false);
    // The course board: a quiet local board and one input; a network page
    // whose row count and total lie far past the list, with every flag set
    // and a run of moves; and every byte 0xFF.
    {
        std::vector<std::uint8_t> quiet(8 + 1 + 5 + 4 + 24, 0);
        quiet.push_back(1);
        write(folder, "course_board_fuzz", "quiet", quiet, false);
        std::vector<std::uint8_t> far = {0xE8, 0x03, 0, 0, 0x18, 0xFC, 0xFF, 0xFF, 0xFF, 2, 5, 44, 14, 0, 0, 1, 0, 0};
        for (int i = 0; i < 24; ++i) far.push_back(static_cast<std::uint8_t>(i * 11));
        for (std::uint8_t code : {1, 2, 3, 4, 7, 9, 10, 11, 12, 0, 5, 6}) far.push_back(code);
        write(folder, "course_board_fuzz", "far_page", far, false);
        write(folder, "course_board_fuzz", "all_ff", std::vector<std::uint8_t>(60, 0xFF), false);
        // The page rows' count at the sign bit: the control's row steps
        // take the game's 32-bit differences too.
        write(folder, "course_board_fuzz", "page_rows_at_the_sign_bit", hex_bytes("0000008000000000b32b58000000000000000000000058636e79848fa5bb8f879a9ac6b0d1dce7f22e2e2e000000000000fb2bffffff0000000001"), false);
        // A received count at the sign bit: the last-received test takes
        // the game's 32-bit difference.
        write(folder, "course_board_fuzz", "received_at_the_sign_bit",
              {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x01, 0xDD, 0x00, 0x00, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
            0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x2E, 0x00, 0x00,
            0x00, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x01},
              false);
    }
    // The network screens: each kind over four entries whose texts hold
    // '%' conversions, with a run of every input; and every byte 0xFF.
    for (std::uint8_t kind : {0, 1}) {
        std::vector<std::uint8_t> run = {static_cast<std::uint8_t>(kind | 0x5C), 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        for (std::uint32_t n = 0; n < 4; ++n) {
            std::vector<std::uint8_t> entry(184, 0);
            entry[0] = static_cast<std::uint8_t>(n);
            entry[3] = 0xEE;
            entry[0x1C] = 1;
            entry[0x20] = static_cast<std::uint8_t>(n & 1);
            entry[0x25] = static_cast<std::uint8_t>(n == 2);
            const std::string name = "p%s%n" + std::to_string(n);
            std::copy(name.begin(), name.end(), entry.begin() + 0x2B);
            run.insert(run.end(), entry.begin(), entry.end());
        }
        for (std::uint32_t n = 0; n < 4; ++n) {
            std::string text = "100% %x%s%n " + std::to_string(n);
            text.resize(64, 0);
            run.insert(run.end(), text.begin(), text.end());
        }
        for (std::uint8_t code : {4, 4, 2, 0, 4, 0, 2, 0, 1, 6, 8, 3, 5}) run.push_back(code);
        write(folder, "net_screens_fuzz", kind ? "list_run" : "players_run", run, false);
    }
    write(folder, "net_screens_fuzz", "all_ff", std::vector<std::uint8_t>(15 + 4 * 184 + 4 * 64 + 24, 0xFF), false);
}

// The lobby's query screens: the game's own short texts; a peer's query and
// name far past the 256-byte messages; and table texts that fill the
// message alone.
void lobby_query_seeds(const std::string& folder) {
    auto seed = [](std::int8_t row, const std::vector<std::string>& texts) {
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(row)};
        for (const std::string& t : texts) {
            out.insert(out.end(), t.begin(), t.end());
            out.push_back(0);
        }
        return out;
    };
    write(folder, "lobby_query_texts_fuzz", "plain",
          seed(1, {"who is racing?", "Query from", ": ", "Query: ", "Join ?", "Watch ?"}), false);
    write(folder, "lobby_query_texts_fuzz", "long_peer",
          seed(5, {std::string(700, 'q'), "Query from", ":", "", "", "[]"}), false);
    write(folder, "lobby_query_texts_fuzz", "long_table",
          seed(-1, {"q", std::string(600, 'o'), std::string(300, ':'), std::string(300, 'f'), "%d", "%x"}),
          false);
}

// Inputs that reach a walk no other seed gets to in a short run: the LAN
// ratings with the player's own slot at the count and past it (no one is
// rated) beside the last slot the count holds, and a count of none.
void twins_power_seeds(const std::string& folder) {
    const auto single = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    for (const auto& [name, count, me] : {std::tuple<const char*, std::uint32_t, std::uint32_t>{"ratings_own_last", 3, 2},
                                          {"ratings_own_at_the_count", 3, 3}, {"ratings_own_past_the_count", 2, 5},
                                          {"ratings_no_participants", 0, 0}}) {
        const std::uint32_t words[] = {0x80000C00u | count, me, 0x00020001, 0, single(1500.0f), single(1620.5f),
                                       single(1733.25f), single(1410.0f)};
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = 27;
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
        write(folder, "twins_modules_fuzz", name, bytes, false);
    }
    // Inputs runs from other corpora found, as they were written: the
    // racers' release with a rival index past the table and both cars on
    // one slot, whose release writes the racers' values back; and the model
    // list of a race whose class names a list that runs off the image after
    // its first model.
    write(folder, "twins_modules_fuzz", "racers_release_rival_past_the_table_after_the_cars",
          hex_bytes("1a0300000055014000202700000000003f0000aaaa341200005500000000000000"), false);
    write(folder, "twins_modules_fuzz", "attack_models_list_off_the_image",
          hex_bytes("233b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b3b"
                    "3b3b3b3b3b3b3b3b3b3b3b3b3b3b11000000010300000102000023110000000103000001000000200000"),
          false);
}

// The frontend's and the other modules' recorded calls: one seed each, its
// target's pick of the flows' calls (byte 0) and its index, named by its
// file (fuzz/recorded/<family>/).
void twins_flows_seeds(const std::string& folder) {
    for (const auto& [family, target, pick] : {std::tuple<const char*, const char*, std::uint8_t>{"frontend", "twins_frontend_fuzz", 0xFF},
                                               {"modules", "twins_modules_fuzz", 0xF7}}) {
        const std::vector<std::string> files = velora::fuzz::recorded_files(family);
        for (std::size_t i = 0; i < files.size(); ++i)
            write(folder, target, "recorded_" + std::filesystem::path(files[i]).stem().string(),
                  {pick, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}, false);
    }
}

// The LAN screens' session and room pairs over inputs their longer runs
// found, each failing on the tree before its mend.
void twins_sb_campaign_seeds(const std::string& folder) {
    // A new race (0x4F50D0) over a hosted session moved onto perturbed
    // bytes whose player count reads below zero: both keep the count as the
    // records in use and reset no record.
    write(folder, "twins_lan_screens_fuzz", "new_race_over_a_player_count_below_zero",
          hex_bytes("f37676767676767676767676767676767676767676307676767676767676767676767676767676768bf300000000000076"
                    "7676767676767676767676767676003e0000002853743133655f6572726f72fffffffffffffffffffffffffaffffffffff"
                    "7fff000000767676000000ffffff04ff390000030042800003"),
          false);
    // The host room's row moved up (0x4C73E0) with its kind word moved off
    // the 12 its constructor stores: the native row steps the guest room's
    // cursor, the translation the host room's, each with the selected row.
    write(folder, "twins_lan_screens_fuzz", "host_room_row_up_under_another_kind_word", hex_bytes("d523ff0b00100000082c"),
          false);
    // The same over the host room's frame (0x4C7770) handed up with its
    // session closed: the frame's move steps the selected row alike.
    write(folder, "twins_lan_screens_fuzz", "host_room_frame_up_under_another_kind_word",
          hex_bytes("0158e97f62ddff0b000010e90383000000000000082c"), false);
}

// The session target's inputs its longer runs found, each failing on the
// tree before its mend.
void twins_ss_campaign_seeds(const std::string& folder) {
    // The error notice (0x48FC70) as a flow recorded it, for code 2 with a
    // flag word whose low byte is 0 and whose higher bytes are not: the flag
    // is that low byte, and the notice's text is 620.
    write_recorded(folder, "lan_session", "twins_lan_session_fuzz", "48FC70_2", "error_notice_flag_in_the_low_byte",
                   "45a4dddddd000000");
    // The banned-word test (0x48FDF0) of a text at address 0 over a list
    // whose words before its end are all empty: the text is never copied.
    // The inputs as found, in the cases of the word the stored 1 ends early
    // and of the name whose banned word lies past the characters kept.
    write(folder, "twins_lan_session_fuzz", "banned_words_all_empty_over_no_text",
          hex_bytes("3d2f770068000000000f65989400"), false);
    write(folder, "twins_lan_session_fuzz", "banned_words_empty_then_cut_over_no_text",
          hex_bytes("3c2f07000e00000000ff39005431"), false);
    // The session's cases of several calls, chosen by name, with the ops of
    // the inputs found.
    const std::vector<velora::test_support::TwinSteps> session = velora::fuzz::session_family_steps();
    const auto in_case = [&](const char* name, const char* seed, const std::string& ops) {
        write_steps_case(folder, session, "twins_lan_session_fuzz", name, seed, ops);
    };
    // The host's leave heard in the LAN session's frame, its listener moved
    // onto the own player's record: the lost link's event is cleared before
    // the own state is read, which the clear has made 0.
    in_case("the host gone in the LAN session", "host_gone_with_the_event_over_the_own_state", "ff01d22e2d2d05d2ff002c01");
    // The host's frames with a guest's pending-record count pushed past the
    // eight its queue keeps: that guest's frame writes over the session's
    // own-player word, which both twins read again for the host's message
    // work and the own block's write (a campaign run's input).
    in_case("the session's frames on the host", "host_frames_own_word_moved_by_a_guest_frame", "eaea6901");
}

// The screens' target's inputs a campaign found, each its case's index (the
// table's, which grows at its end) and the ops it found, each failing on the
// tree before its mend.
void twins_sa_campaign_seeds(const std::string& folder) {
    const auto in_case = [&](std::uint16_t index, const char* seed, const std::string& ops) {
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)};
        const std::vector<std::uint8_t> rest = hex_bytes(ops);
        v.insert(v.end(), rest.begin(), rest.end());
        write(folder, "twins_lan_screens_fuzz", seed, v, false);
    };
    // The framed list drawn over text and sprite rows (case 1330) with its
    // second row's sprite entry moved past the four of its table, onto the
    // list's own record, which its rows changed after the list copied it.
    in_case(1330, "framed_row_entry_past_its_table_over_the_list",
            "00b7000000000000000000000000000000000000000000000000000000fb68040e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e"
            "0e0e0e0e0e0e0e0e0e0e0e0e0efbffe9ffff000000000000000000000000000000ff12810e00000000000000000000000000bb3e"
            "080000000000000d9eff0000000000000d009e");
    // The wrapped lines drawn inside their box standing on their y (case
    // 1300) over a text whose wrap leaves a lone "%" at a line's end.
    in_case(1300, "wrapped_line_ending_in_a_lone_percent",
            "72552e0572727272d57258585858252525252525252525252525252525258700005858585858585858585858585858585858"
            "58585858585858585c58585858585858585858585858585858ffff0000ffffdfffffffffffffffffffffffffffffffffffff"
            "ffffd3205858585858585858580100001858010000552e0558585858585858585858585858585858585858585858585858585858");
}

// The LAN targets' inputs their campaigns found, as they were written,
// each failing on the tree before its mend.
void twins_lan_race_campaign_seeds(const std::string& folder) {
    // The session word bent into the executable's code, which the network
    // set keeps code data of: both twins read the host's player word there.
    write(folder, "twins_lan_race_fuzz", "start_ask_of_a_session_in_the_code",
          race_found(hex_bytes("40086e17313372756e74696d650d003200000000bf00000000000000000000000000000000000000000000000000000000"
                    "000000000000000000000000000000000000000000000000000000000000006e41676174000000007473815e04")),
          false);
    // An entry's player word bent into the module's data past the windows
    // the race's traffic runtime is lent, in a racing LAN race: the
    // runtime latches, the translation reads the module's bytes (ruled).
    write(folder, "twins_lan_race_fuzz", "rank_of_a_player_word_in_the_module_data",
          race_found(hex_bytes("2b23fc1919196cffffffffff00008e878ef8a43e72f8a43e728e8ef8a420e2e2103e7201002f24")), false);
    // The first entry's player word bent into the data before the session
    // records, ranked by progress (ruled as above).
    write(folder, "twins_lan_race_fuzz", "rank_by_progress_of_a_player_word_before_the_session",
          hex_bytes("2d010017000000ffffffffffbdbdbdbdbdbdbdbdbd2d01001700f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9"
                    "f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9f9"
                    "0000ffffffbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdbdf9f9f9f96210000e00000000000000"
                    "00000000000000000000fc00000000000020000000002b0000002b00bdbdbdffffffffff7cf108c7bdbdbd30500500306200"
                    "00d0ffffffffffffffffffffff"),
          false);
    // The race count before any race data with the race category bent to
    // loaded: a state no flow makes, which neither twin runs.
    write(folder, "twins_lan_session_fuzz", "race_count_of_a_category_marked_loaded_without_race_data",
          hex_bytes("0f0fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
                    "ffffffffffffffffffffffff0303"),
          false);
}

// The modules target's states no other seed lays, in its pairs' input
// forms (byte 0 the pair, then the eight words).
void twins_md3_coverage_seeds(const std::string& folder) {
    const auto seed = [&](const std::string& name, std::uint8_t pair, const std::array<std::uint32_t, 8>& words) {
        std::vector<std::uint8_t> bytes(33, 0);
        bytes[0] = pair;
        for (std::size_t i = 0; i < 8; ++i)
            for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(words[i] >> (8 * b));
        write(folder, "twins_modules_fuzz", name, bytes, false);
    };
    const auto single = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    // The LAN ratings with the player alone in the race, the licence's grade
    // (12) at odds with its rating of 1500: no pairwise update, the rating
    // graded again.
    seed("ratings_one_participant", 27,
         {0x80000C00u | 1, 0x00070000u, 0x00020001, 0, single(1500.0f), single(1620.5f), single(1733.25f), single(1410.0f)});
    // The same with a negative rating kept in the licence, stored as 0.
    seed("ratings_one_participant_negative_rating", 27,
         {0x80000300u | 1, 0, 0x00020001, 0, single(-40.0f), single(1620.5f), single(1733.25f), single(1410.0f)});
    // The model list of two races whose first names class 6, past the game's
    // six lists, whose list holds a model below 0 after one it could mark.
    seed("models_class_naming_a_model_below_0", 35, {2 | 0x20, 0x20, 0x0301, 0x0201, 0, 0, 0x100, 0});
    // The same race's class 7, whose list's count has its top bit set: the
    // list names no model, the race's rivals are marked.
    seed("models_class_count_below_0", 35, {2 | 0x40, 0x20, 0x0301, 0x0201, 0, 0, 0x100, 0});
}

// The modules twins' pass request ends (pairs 56 and 57, the first and the
// second pass kind; fuzz/twins_modules_passes.h): full marks at, past and
// short of the goal, at the floor, with the bonus taken by either mishap
// word, the grade by the score's marks and the mishaps (5, 4 and the -2 the
// translation's grade reaches with every mishap), a score below 0, a
// shortfall's scale of no number, each request count and one past them, a
// class below the table, the passenger's character 9 at grade 5, the robot
// held by the network gate, and a level past the records.
void twins_modules_passes_seeds(const std::string& folder) {
    const auto single = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    struct Pass {
        const char* name;
        std::array<std::uint32_t, 8> words;
    };
    // Word 3: floor, count and goal bytes, then their spread less one.
    const Pass passes[] = {
        {"past_the_goal", {2, 850000, 0, 0x00060A02, single(250000.0f), 0x00020301, 0x10, 3}},
        {"at_the_goal", {1, 812345, 0, 0x00060602, single(250000.0f), 0x00010201, 0x21, 5}},
        {"short_of_the_goal", {0, 950000, 0, 0x000A0502, single(250000.0f), 0x00030401, 0x30, 9}},
        {"short_of_the_goal_second_count", {4, 950000, 0x10, 0x000A0502, single(250000.0f), 0x00040003, 0x40, 14}},
        {"short_of_the_goal_mishap_count", {3, 950000, 0x08, 0x000A0502, single(250000.0f), 0x00000102, 0x51, 12}},
        {"at_the_floor", {2, 900000, 0, 0x00090606, single(250000.0f), 0x00010101, 0x60, 2}},
        {"below_the_floor_wide", {1, 900000, 0, 0x7F04067F, single(250000.0f), 0x00020201, 0x70, 6}},
        {"grade_five", {1, 900000, 0x01, 0x00060A02, single(250000.0f), 0x05000201, 0x81, 7}},
        {"grade_five_character_nine", {2, 900000, 0x01, 0x00060A02, single(250000.0f), 0x09000201, 0x80, 7}},
        {"grade_four", {0, 900000, 0x02, 0x00060A02, single(250000.0f), 0x00010201, 0x90, 1}},
        {"every_mishap", {1, 950000, 0x07, 0x000A0502, single(250000.0f), 0x00010201, 0x13, 4}},
        {"score_marks_449999", {3, 449999, 0, 0x00060A02, single(250000.0f), 0x00020202, 0xA0, 8}},
        {"score_below_0", {2, 0xFFFEEEEEu, 0, 0x00060A02, single(250000.0f), 0x00030301, 0xB1, 10}},
        {"scale_of_no_number", {4, 950000, 0, 0x000A0502, 0x7FC00001u, 0x00010201, 0xC0, 11}},
        {"request_count_0", {1, 850000, 0, 0x00060A02, single(250000.0f), 0x00010200, 0xD0, 3}},
        {"request_count_3", {1, 850000, 0, 0x00060A02, single(250000.0f), 0x00010203, 0xD1, 3}},
        {"request_count_past", {1, 850000, 0, 0x00060A02, single(250000.0f), 0x00010205, 0xD2, 3}},
        {"class_below_the_table", {2, 850000, 0, 0x00060A02, single(250000.0f), 0x00028001, 0xE0, 13}},
        {"robot_held_by_the_gate", {0, 850000, 0, 0x00060A02, single(250000.0f), 0x00010201, 0x16, 5}},
        {"level_past_the_records", {0x80000009u, 850000, 0, 0x00060A02, single(250000.0f), 0x00010201, 0x10, 3}},
    };
    for (const std::uint8_t pair : {56, 57})
        for (const Pass& p : passes) {
            std::vector<std::uint8_t> bytes(33, 0);
            bytes[0] = pair;
            for (std::size_t i = 0; i < 8; ++i)
                for (std::size_t b = 0; b < 4; ++b) bytes[1 + 4 * i + b] = static_cast<std::uint8_t>(p.words[i] >> (8 * b));
            write(folder, "twins_modules_fuzz", std::string(pair == 56 ? "pass_end_first_" : "pass_end_second_") + p.name,
                  bytes, false);
        }
}

// The transport target's cases of several calls (chosen by name) with the
// ops of the inputs its runs found, each failing on the tree before its
// mend.
void twins_transport_finding_seeds(const std::string& folder) {
    const std::vector<velora::test_support::TwinSteps> transport = velora::fuzz::transport_family_steps();
    const auto in_case = [&](const char* name, const char* seed, const std::string& ops) {
        write_steps_case(folder, transport, "twins_lan_transport_fuzz", name, seed, ops);
    };
    // A race state record read through a reader whose data pointer names
    // the reader itself: both twins move the reader to the sum byte before
    // they sum the record, so the sum takes the moved position's bytes (a
    // campaign run's input, its case picked by its index in the table).
    write(folder, "twins_lan_transport_fuzz", "race_state_through_a_reader_over_its_data",
          hex_bytes("73000000000000260010040b802f776f72010000186b2f6d61696effffffffffffffffff00a2ffffeeffffff970000000000"
                    "00000000000000000005ff0d0000"),
          false);
    // A guest's race mark from its host over a player list with an empty
    // slot within its count: both twins look the id up through the
    // session's player search, which reads the empty slot and is refused.
    in_case("in-race records", "host_mark_over_a_list_with_an_empty_slot",
            "ff04ff00c7bc070030620000ff5b5b5b5b5b5b5b5b5b5b5bff65642f6c616e5f74726100ff0d000f00000000000000000000"
            "ff1a80ff0000000e000000ff010000ff020000ff030000ff040000ff0500008b1bc4b6bc7f0000ff06100000ff11000815ff"
            "0102ff5d0120ff2328004302ffff005b5b5b5b5bff65642f6c616e5f74726100ff0d000f00000000000000000000ff1a80ff"
            "0000000e000000ff010000ff020000ff030000ff040000ff0500000e000000ff0100898989898989898989898989898989898989"
            "898989898989ffff004389898989898989898902ffff8989890189");
    // A waiting sender's mark relayed back to it through a packet whose
    // write position lies off its buffer: both twins queue to the sender
    // and are refused there.
    in_case("in-race records", "mark_relayed_back_through_a_bent_position",
            "00006310001286aafffff6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6207468652076657262206578706563747320"
            "f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6f6ff2076657262206578706563747320f6ff000020f6280000");
    // The same relay through the sender's queue of 512 closed records while
    // the next player's packet holds more than its room: both twins flush
    // the sender's queue first, its lengths over the next player's writer.
    in_case("in-race records", "mark_relayed_back_past_a_queue_of_512_records",
            "ff0400ffffffffffffffffff0102ffdef8f8f8f8f8d4f8f8f8f8f8f8f8f3f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f9"
            "080effff0400ff0102ff5d0100ff0028004302ffffffff08ff005d0100ff0028004302ffffffff08ff000000000000ff00280000");
    // A flush of an emptied packet with a tail block of 84 bytes waiting
    // (laid over the no-address step): the tail goes behind the head word
    // in both twins, where the translation had stored it over the head.
    in_case("records queued and flushed", "tail_alone_behind_the_head_word",
            "ff000000ff010000ff020000ff030000ff040000ff050000ff000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000008e000000010000000000000000000000d30000ff130000ff5454545454545454545454545454545454545454440000ff1a0000");
    // The same over an emptied packet whose tail block waited behind a
    // flush that could not take it (a campaign run's input, -seed=1).
    in_case("records queued and flushed", "tail_kept_then_sent_behind_the_head_word",
            "ff000000ff010000ff020000ff030000ffbbbbbb827700000000000000bbbbbbbbbbbbbbbbbbbbbb00ff0a0000ff0b0000ff"
            "0c1600bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb04ff060000ff070000ff080000ff0900000000000e"
            "0000009000190000ff1a0000");
    // And a tail block of 255 bytes after a record whose length word is
    // near the top of its word was dropped: 258 bytes sent, not 256
    // (a campaign run's input, -seed=2).
    in_case("records queued and flushed", "tail_of_255_bytes_behind_the_head_word",
            "ff000000ff010000ff020000ff030000ff040000ff050000ff060000ff070000ff0800000000ff010000ff020000ff030000"
            "ff040000ff050080ffffffffffffffffff000000ff010000ff020000ff030000ff040000ff0500090000ff0a3400090000ff"
            "0a3400ff0b0000ff090000ff0a0000ff0b0000ff0c0800ff0d0000ff00ff0400000e0000ff0f0000ff100000ff110000ff12"
            "0000ff130000ff140000ff150000ff160000ff1700f7fe18000000ff00ffff1a0000");
    // A line-up table (0x5156A0) laid over the reader's own words: the
    // copy rewrites the read position as it goes, and the reader is left
    // past the bytes from where the copy began (the fixed-seed run of the
    // target found it once these seeds were in).
    in_case("the line-ups on a guest", "line_up_table_over_its_reader",
            "ff0000008888888800880100ff8888ff020080ff00000088888888888888ff010000ff020000ff030000ff04ffffffffffff"
            "ffffffffffff00ff030000ff04ffffffffffffffffffffffffffff0000");
    // A repeat join whose sender's address record lies over the player's
    // address words: both twins read the request's address into the
    // player's words before the sender's, so its welcome goes where the
    // game's would (a campaign run's input, -seed=2).
    in_case("joins on the host", "repeat_join_from_a_sender_over_the_player",
            "ff000000ff010000ff020000ff030000ff040000ff050000ff060000ff070000ff080000fbff090000070000ff08ff0b0000");
    // A race line-up record on a guest whose stored line-up's buffer word
    // names no memory: both twins store its length before the copy that
    // is refused, as the game does (a campaign run's input, -seed=3).
    in_case("refused records", "line_up_into_a_buffer_word_naming_no_memory",
            "ebebebeb1aebebebebebeb9cebebebebebeb8f8f8f8f5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a8f8f"
            "8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8f8c8f0680ff0400ffffffff5bffffff61ffffff"
            "0a00ebebebebebebeb02");
    // The parse behind a moved receive record answering a stranger's
    // where-are-you on one side alone: the socket that walk opens and the
    // answer it sends to the datagram's sender are the ruling's too.
    in_case("datagrams parsed", "moved_reader_answers_a_stranger_on_one_side",
            "ffffffff9c00efff2e3a012b000000007df1ffffffff03ffffffffffffffffffffffffffffffff015361090494ff35ff"
            "fffb5609");
    // The same behind a join from a player, which one walk alone takes:
    // the id counter it spends is the ruling's too.
    in_case("datagrams parsed", "moved_reader_takes_a_join_on_one_side",
            "ffffffff9c00efff2e3a012b000000007df1ffffffff03fffffffffffffffffffffffdffffffff0153610904aa94ff34"
            "fc03030303bffffffffeff030303030303030303030303595959d3595959d95959595959595959595959595959595958"
            "5959595959595959595902000300ffffffffffffffffffffffffffffffffffffffffffffffff35ffffffffffffffffff"
            "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff09");
    // The same behind a join from a stranger: the player the walk that
    // takes it adds, the session's count and list, are the ruling's too
    // (a campaign run's input, -seed=1).
    in_case("datagrams parsed", "moved_reader_takes_a_stranger_join_on_one_side",
            "ffffffff9c00efff2e3a012b000000007df1ffffffff03fffffffffffffffffffffffffffffffd0153610904aa94ff59ffdf"
            "ffffffffffffffffffffffffffffffffff35ffffffffffffffff4e31305f5f63787861626976ffffffffffffffffffffffff"
            "ffffffffffffff09");
    // The receive loop draining with the session word bent into the
    // translation's own stack (0x0FF000D4), which only a translation's run
    // maps: the rig runs no input that names that stack.
    in_case("datagrams received", "session_word_into_the_translation_stack",
            "d4d4d4d4d4d4d4d4d4d4d4d4d4d40f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"
            "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f"
            "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0fd4d4d4d4"
            "d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d4d403");
}

// Inputs of the last round's runs that the rigs or the rulings now take,
// each failing on the tree before its change.
void twins_round_finding_seeds(const std::string& folder) {
    // The lost players' drop over a race entry naming a player in the
    // translation's own stack (0x0FF00000 on): only a translation's run
    // maps it, and the rig runs no input that names it.
    write(folder, "twins_lan_race_fuzz", "lost_drop_player_in_the_translation_stack",
          hex_bytes("8700ccffff5374391c931c40930f"), false);
    write(folder, "twins_lan_race_fuzz", "lost_drop_silent_player_in_the_translation_stack",
          race_found(hex_bytes("0c0f765d301800df5f909cfaff0ff089a2170000001801")), false);
    // The text style over a format record in the image's read-only
    // constants (0x5F0000): the ruling of a record no writable window holds
    // whole names it.
    write(folder, "twins_lan_screens_fuzz", "widget_styled_from_a_record_in_the_read_only_constants",
          hex_bytes("67b080010000726b6c6529642f0000e5b9fe00006c6e73d544ff1743312834305f302e6e025f0000"), false);
    // The services stopped over a recorded state, the widget base
    // destructor called from frames the two runs lay out apart: it reads no
    // stack word, and the call watch compares none.
    write(folder, "twins_lan_session_fuzz", "service_down_destructor_over_a_stale_frame",
          hex_bytes("6800c869e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e5e55f7058"), false);
    // The leave through a session table moved so that its slot 1 names the
    // packet read, which reads two words where the leave hands one.
    write(folder, "twins_lan_session_fuzz", "leave_through_a_slot_naming_the_packet_read",
          hex_bytes("a3010001000c005800401063ff"), false);
}

// The screens target's inputs of the message box drawn over a long notice
// (0x492FB0, the table's case 95), each failing on the tree before its
// ruling.
void twins_scroll_finding_seeds(const std::string& folder) {
    // The panel's message widget at a subnormal scale across (0x48's word
    // over +0x94C), the notice cut to 767 letters: the native scroll counts
    // the lines at that scale and finds none below the box, the
    // translation's width calls are answered at scale 1 and find some, and
    // the more-below byte follows each count.
    write(folder, "twins_lan_screens_fuzz", "long_notice_drawn_at_a_subnormal_scale",
          hex_bytes("5f0000000000000000007a9c000800000000005a0000000000000000000000000000000001000000cee384592c1728f5"
                    "e600000000000000ac0000000000000000005a00000102000000000000000000000000000001000000cee384592c1728"
                    "f5e600000000000000acd8248b17002800592c7f75f53100e600000001d8248be900ffffffffff82036eb7b7b7757f00"
                    "00592c1728f5e604010020000000fd0049484843b7f7b72000db0000000000"),
          false);
}

// The rooms' draws: the host room's with its notice up and its command
// list's table word (+12) moved to 8 or to 0, which the translation reads
// from (ruled, the native list keeps the table it was made with); the guest
// room's as a flow drew it, through the class table the flow built in the
// heap, with ops on its object word that would move the room onto other
// records' bytes (the room is kept). The inputs as found, the recorded one
// picked by its file.
void twins_rooms_finding_seeds(const std::string& folder) {
    write(folder, "twins_lan_screens_fuzz", "host_room_drawn_over_a_table_word_of_8", hex_bytes("214008706008"), false);
    write(folder, "twins_lan_screens_fuzz", "host_room_drawn_over_a_table_word_of_0",
          hex_bytes("214008706000000000400000000008ffffffffff820be80000040000000000000000"), false);
    const std::vector<std::string> files = velora::fuzz::recorded_files("lan_screens");
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::filesystem::path(files[i]).stem().string() != "4C8D00_2") continue;
        std::vector<std::uint8_t> v = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | ((i >> 8) & 0x7F))};
        const std::vector<std::uint8_t> ops = hex_bytes(
            "010101010101010101010101fa01010101010101010a081d011f005c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c"
            "5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c"
            "5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c1000");
        v.insert(v.end(), ops.begin(), ops.end());
        write(folder, "twins_lan_screens_fuzz", "recorded_guest_room_drawn_with_its_object_word_moved", v, false);
    }
}

// The traffic twins' LAN contact pass (byte 0 0): two passes whose contact
// records' last corner entry (which the record's clear leaves) is copied out
// of the translation's frame; run one after the other in one process, the
// one met the frame words the other left on the guest stack, in either order.
void twins_traffic_carry_seeds(const std::string& folder) {
    // A pass alone, whose contact record's last corner entry was copied out
    // of the translation's frame over the guest stack as the rig had left it
    // (a byte 0xCD where the native frame holds 0).
    write(folder, "twins_traffic_fuzz", "pass_frame_over_the_stack_as_found",
          hex_bytes("0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
                    "00000000000000000000000000fc00000000000000000400000000000000000000000000010061ff0000000000e60300"
                    "00000000000300000000000000000000003601000000000000000000000000000000000400000000f600000000005777"
                    "7777770000000012000000000000000000000000000000000000000000000000000000000000000000000400000000f6"
                    "00000000005777777777000000001200000000000000000000000000000000000000000000000000000000000000ff01"
                    "000000000000000000000076"),
          false);
    write(folder, "twins_traffic_fuzz", "pass_frame_after_a_pass_first",
          hex_bytes("0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
                    "000000000000004200000002000000000000000000000400000000000000000000000000010061ff0000000000e60300"
                    "00000000000300000000000000000000003601000000000000000000000000000000000400000000f600000000005777"
                    "777777000000001200106300ffffffffffff01000000000000000000000076"),
          false);
    write(folder, "twins_traffic_fuzz", "pass_frame_after_a_pass_second",
          hex_bytes("0000d6870077009100000000000000000000000000e50c0000008503000000000000e603000001000000040000000000"
                    "000000000000004200000002000000000000000000000400000000000000000000000000010061ff0000000000e60300"
                    "000000000003000000000000000000000035010000000000000000000000000000000004000000000000000000005777"
                    "777777000000001200106300bfffffffffff010000000000000000000000000000020000000000000000000000000000"
                    "00000000000000000000010061ff0000000000e603000000000000030000000000000000000000300100000000000000"
                    "00000000000000000000000000000000000000000077777757770000001200106300ffffffffffff0000000000000000"
                    "0000000000016a3063786178626976"),
          false);
}

// The traffic twins' collision pass and contact helpers (fuzz/twins_traffic_fuzz.cpp)
// at the states the cars' records leave unlaid, laid by pokes past the
// eight records: two cars of one box each closing along z (car 0 at z 0
// moving +s, car 1 at z 1.5 moving -s), each watching no partner (410)
// and with no face code on its box's first contact entry (-1), then each
// case's pokes. Car 0 is the player's slot 8, car 1 slot 9; a helper's first
// car is car 0, its second car 1.
void twins_traffic_poke_seeds(const std::string& folder) {
    struct Poke {
        std::uint8_t kind, car;
        std::uint16_t place;
        std::uint32_t value;
    };
    const auto W = [](std::uint8_t car, std::uint16_t at, std::uint32_t v) { return Poke{0, car, at, v}; };
    const auto F = [](std::uint8_t car, std::uint16_t at, float v) {
        return Poke{0, car, at, std::bit_cast<std::uint32_t>(v)};
    };
    const auto B = [](std::uint8_t car, std::uint16_t at, std::uint8_t v) { return Poke{1, car, at, v}; };
    // The guest words and the rig's answers, as the target numbers them.
    enum : std::uint16_t { kCourseSet, kSectionMode, kContactFlag, kPushFlag, kDistanceRow, kKindLight, kLane1Sections = 13 };
    enum : std::uint16_t { kCalcMode, kSession, kMainEnd, kTrace, kSection, kBranch };
    const auto G = [](std::uint16_t word, std::uint32_t v) { return Poke{2, 0, word, v}; };
    const auto K = [](std::uint16_t knob, std::uint32_t v) { return Poke{3, 0, knob, v}; };
    // The cars' records as the pass lays them (a record's word i goes to
    // the work field the target's table names).
    const auto records = [](std::uint8_t variant, float s) {
        std::vector<std::uint8_t> d(8 + 224 * 8, 0);
        const auto put32 = [&d](std::size_t at, std::uint32_t v) { std::memcpy(d.data() + at, &v, 4); };
        const auto putf = [&d](std::size_t at, float v) { std::memcpy(d.data() + at, &v, 4); };
        put32(0, 2u | (16u << 8) | (std::uint32_t{variant} << 16));
        put32(4, 3);
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::size_t car = 8 + 224 * k;
            put32(car + 0, 1);                                   // +4 flags
            put32(car + 8, k);                                   // +16 participant, model 0
            putf(car + 20, 1.5f * static_cast<float>(k));        // +28 position z
            putf(car + 32, k == 0 ? s : -s);                     // +40 velocity z
            putf(car + 52, 4.0f * static_cast<float>(k));        // +372 previous z
            putf(car + 64, 0.5f);                                // +452 speed
            putf(car + 88, 1.0f);                                // +768 ranking
            put32(car + 104, 1u << 8);                           // +821 one box
            put32(car + 120, 410);                               // +3168 watching no partner
            putf(car + 144, 1.0f), putf(car + 148, 1.0f), putf(car + 152, 2.0f);   // x max, height, z max
            putf(car + 156, -1.0f), putf(car + 160, -2.0f), putf(car + 164, 2.5f);  // x min, z min, radius
            put32(car + 176, 0xFFFFFFFFu);                       // +888 no face code
        }
        return d;
    };
    const auto with_pokes = [](std::vector<std::uint8_t> v, std::size_t at, const std::vector<Poke>& pokes) {
        v.resize(at, 0);
        for (const Poke& p : pokes) {
            const std::uint8_t b[8] = {p.kind, p.car, static_cast<std::uint8_t>(p.place), static_cast<std::uint8_t>(p.place >> 8),
                                       static_cast<std::uint8_t>(p.value), static_cast<std::uint8_t>(p.value >> 8),
                                       static_cast<std::uint8_t>(p.value >> 16), static_cast<std::uint8_t>(p.value >> 24)};
            v.insert(v.end(), b, b + 8);
        }
        return v;
    };
    // Car 0's first box's second group with no face code (as the record's
    // clear leaves it), so that the contact side finds no entry there.
    const auto no_second_group = [&W](std::vector<Poke> p) {
        for (const std::uint16_t at : {1100, 1152, 1204, 1256}) p.push_back(W(0, at, 0xFFFFFFFFu));
        return p;
    };
    struct Case {
        const char* name;
        std::uint8_t pick;  // byte 0: 0 the pass, 0xA0 on a contact helper
        std::uint8_t variant, groups;
        float s;  // each car's speed along z, toward the other
        std::vector<Poke> pokes;
    };
    constexpr std::uint8_t kSide = 0xA0, kReplace = 0xA5, kExchange = 0xA6, kExchangeHeld = 0xA7, kRivalSound = 0xA8,
                           kSound = 0xA9, kBoxes = 0xAA, kDriven = 0xAB, kRival = 0xAC;
    const Case cases[] = {
        // The driven car's reaction 0x4F6FE0: the network hold, the repeat,
        // the releases, the interlocks, the push and the full grading.
        {"driven_hold_without_a_session", kDriven, 4, 0, 0.5f, {W(0, 4144, 1)}},
        {"driven_hold_in_thrill_mode", kDriven, 4, 0, 0.5f, {W(0, 4144, 1), K(kCalcMode, 20)}},
        {"driven_hold_in_a_session", kDriven, 4, 0, 0.5f, {W(0, 4144, 1), K(kSession, 1), G(kContactFlag, 1)}},
        {"driven_hold_session_without_contact_flag", kDriven, 4, 0, 0.5f, {W(0, 4144, 1), K(kSession, 1)}},
        {"driven_repeat", kDriven, 4, 0, 0.5f, {W(0, 3488, 9), B(0, 3492, 5)}},
        {"driven_repeat_timer_negative", kDriven, 4, 0, 0.5f, {W(0, 3488, 9), B(0, 3492, 0x80)}},
        {"driven_release_hit_state_18", kDriven, 4, 0, 0.5f, {W(1, 2904, 18)}},
        {"driven_release_gate_a", kDriven, 4, 0, 0.5f, {F(1, 712, 6.0f)}},
        {"driven_release_gate_b", kDriven, 4, 0, 0.5f, {F(1, 760, 6.0f)}},
        {"driven_thrill_mode", kDriven, 2, 0, 0.5f, {K(kCalcMode, 20)}},
        {"driven_thrill_mode_calc_other", kDriven, 2, 0, 0.5f, {K(kCalcMode, 19)}},
        {"driven_thrill_push_class_3", kDriven, 2, 0, 0.5f, {K(kCalcMode, 20), W(1, 804, 3)}},
        {"driven_session_push_flag", kDriven, 4, 0, 0.5f,
         {K(kSession, 1), G(kContactFlag, 1), G(kPushFlag, 1)}},
        {"driven_session_no_push_flag", kDriven, 4, 0, 0.5f, {K(kSession, 1), G(kContactFlag, 1)}},
        {"driven_corner_3", kDriven, 4, 0, 0.5f, {W(0, 1312, 1)}},
        {"driven_a_face_2_entry_0", kDriven, 4, 0, 0.5f, {W(0, 888, 2)}},
        {"driven_a_face_0_entry_1", kDriven, 4, 0, 0.5f, {W(0, 940, 0)}},
        {"driven_a_face_1_entry_1", kDriven, 4, 0, 0.5f, {W(0, 940, 1)}},
        {"driven_a_face_2_entry_2", kDriven, 4, 0, 0.5f, {W(0, 992, 2)}},
        {"driven_b_face_2_far_entry_0", kDriven, 4, 0, 0.5f, {W(1, 888, 2), F(1, 892, 0.25f)}},
        {"driven_b_face_1_entry_1", kDriven, 4, 0, 0.5f, {W(1, 940, 1)}},
        {"driven_b_face_0_far_entry_1", kDriven, 4, 0, 0.5f, {W(1, 940, 0), F(1, 944, 0.25f)}},
        {"driven_b_face_2_near_entry_2", kDriven, 4, 0, 0.5f, {W(1, 992, 2), F(1, 996, 0.0f)}},
        {"driven_b_body_class_1", kDriven, 4, 0, 0.5f, {W(1, 800, 1)}},
        {"driven_b_body_class_1_a_face_1", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(0, 888, 1)}},
        {"driven_b_body_class_1_b_face_0", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(1, 888, 0)}},
        {"driven_b_body_class_1_b_face_2", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(1, 888, 2)}},
        {"driven_b_body_class_1_b_face_3", kDriven, 4, 0, 0.5f, {W(1, 800, 1), W(1, 888, 3)}},
        {"driven_a_gate_a", kDriven, 4, 0, 0.5f, {F(0, 712, 6.0f)}},
        {"driven_a_face_3", kDriven, 4, 0, 0.5f, {W(0, 888, 3)}},
        {"driven_b_flags_3", kDriven, 4, 0, 0.5f, {W(1, 4, 3)}},
        {"driven_impact_gate", kDriven, 4, 0, 0.5f, {F(0, 3508, 0.75f)}},
        {"driven_impact_gate_thrill", kDriven, 2, 0, 0.5f, {F(0, 3508, 0.75f), K(kCalcMode, 20)}},
        {"driven_impact_gate_session", kDriven, 4, 0, 0.5f, {F(0, 3508, 0.75f), K(kSession, 1), G(kContactFlag, 1)}},
        {"driven_b_gate_a_above_zero", kDriven, 4, 0, 0.5f, {F(1, 712, 0.25f)}},
        {"driven_grade_2", kDriven, 4, 0, 0.5f, {}},
        {"driven_grade_2_variant_3", kDriven, 3, 0, 0.5f, {}},
        {"driven_grade_2_variant_1", kDriven, 1, 0, 0.5f, {}},
        {"driven_moving_away", kDriven, 4, 0, 0.5f, {F(0, 40, -0.5f)}},
        {"driven_fast_grade_1", kDriven, 4, 0, 5.0f, {}},
        {"driven_fast_grade_1_no_side_entry", kDriven, 4, 0, 5.0f, no_second_group({})},
        {"driven_thrill_push_top_bit_class", kDriven, 2, 0, 0.5f, {K(kCalcMode, 20), W(1, 804, 0x80000001u)}},
        {"driven_fast_corner_1", kDriven, 4, 0, 5.0f, {W(0, 1304, 1)}},
        {"driven_fast_no_trace_ending", kDriven, 4, 0, 5.0f, {K(kTrace, 2)}},
        {"driven_fast_trace_ending_1", kDriven, 4, 0, 5.0f, {K(kTrace, 1)}},
        {"driven_a_at_the_hard_speed", kDriven, 4, 0, 0.5f, {F(0, 452, 8.0f)}},
        {"driven_b_body_class_3_hard_speed", kDriven, 4, 0, 0.5f, {F(0, 452, 8.0f), W(1, 800, 3)}},
        {"driven_grade_3_side_value_negative", kDriven, 4, 0, 0.5f, {W(1, 2904, 18), F(1, 620, -1.0f)}},
        {"driven_b_bit_19_slow", kDriven, 4, 0, 0.5f, {W(1, 4, 0x80001)}},
        {"driven_b_bit_19_fast", kDriven, 4, 0, 5.0f, {W(1, 4, 0x80001)}},
        // The rival car's reaction 0x4F76E0.
        {"rival_gate_a", kRival, 4, 0, 0.5f, {F(0, 712, 6.0f)}},
        {"rival_gate_b", kRival, 4, 0, 0.5f, {F(0, 760, 6.0f)}},
        {"rival_hit_word_1a", kRival, 4, 0, 0.5f, {W(0, 752, 0x1A)}},
        {"rival_running_contact", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9)}},
        {"rival_state_18", kRival, 4, 0, 0.5f, {W(0, 2908, 18)}},
        {"rival_state_18_no_side_entry", kRival, 4, 0, 0.5f, no_second_group({W(0, 2908, 18)})},
        {"rival_state_18_corner_0", kRival, 4, 0, 0.5f, no_second_group({W(0, 2908, 18), W(0, 1300, 1)})},
        {"rival_state_bit_1", kRival, 4, 0, 0.5f, {W(0, 4, 3)}},
        {"rival_top_bit_class", kRival, 4, 0, 0.5f, {W(0, 804, 0x80000000u)}},
        {"rival_class_3", kRival, 4, 0, 0.5f, {W(0, 804, 3)}},
        {"rival_not_driven", kRival, 4, 0, 0.5f, {W(0, 4, 0)}},
        {"rival_light_b_without_bit_0", kRival, 4, 0, 0.5f, {W(1, 4, 0)}},
        {"rival_face_0_entry_1", kRival, 4, 0, 0.5f, {W(0, 940, 0)}},
        {"rival_face_1_entry_1", kRival, 4, 0, 0.5f, {W(0, 940, 1)}},
        {"rival_face_2_entry_1", kRival, 4, 0, 0.5f, {W(0, 940, 2)}},
        {"rival_b_lane_1", kRival, 4, 0, 0.5f, {W(1, 92, 1)}},
        {"rival_b_lane_2", kRival, 4, 0, 0.5f, {W(1, 92, 2)}},
        {"rival_b_near_the_road_end", kRival, 4, 0, 0.5f, {B(1, 100, 70), B(1, 101, 0)}},
        {"rival_b_near_the_road_end_course_set_1", kRival, 4, 0, 0.5f, {B(1, 100, 70), B(1, 101, 0), G(kCourseSet, 1)}},
        {"rival_b_near_the_road_end_course_set_3", kRival, 4, 0, 0.5f, {B(1, 100, 70), B(1, 101, 0), G(kCourseSet, 3)}},
        {"rival_medium_b_without_bit_0_near", kRival, 4, 0, 3.0f, {W(1, 4, 0), G(kDistanceRow, std::bit_cast<std::uint32_t>(1.0f))}},
        {"rival_medium_b_without_bit_0_far", kRival, 4, 0, 3.0f, {W(1, 4, 0), G(kDistanceRow, std::bit_cast<std::uint32_t>(5.0f))}},
        {"rival_medium_b_with_bit_0", kRival, 4, 0, 3.0f, {}},
        {"rival_heavy", kRival, 4, 0, 6.0f, {}},
        {"rival_light_running_contact_code_14", kRival, 4, 0, 0.5f,
         {W(0, 2892, 5), W(0, 2792, 9), G(kKindLight + 1, 14)}},
        {"rival_crashing_higher_priority", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9), F(0, 712, 6.0f), W(0, 752, 5 << 2)}},
        {"rival_crashing_lower_priority", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9), F(0, 712, 6.0f), W(0, 752, 1 << 2)}},
        {"rival_shake_already_higher", kRival, 4, 0, 0.5f, {W(0, 2892, 5), W(0, 2792, 9), B(0, 642, 200)}},
        // The velocity exchanges 0x4F7BF0 and 0x4F8210.
        {"exchange_course_set_1", kExchange, 4, 0, 0.5f, {G(kCourseSet, 1)}},
        {"exchange_medium", kExchange, 4, 0, 3.0f, {}},
        {"exchange_heavy", kExchange, 4, 0, 6.0f, {}},
        {"exchange_heavy_course_set_3", kExchange, 4, 0, 6.0f, {G(kCourseSet, 3)}},
        {"exchange_heavy_first_car_past_the_medium_speed", kExchange, 4, 0, 6.0f, {F(0, 452, 9.0f)}},
        {"exchange_b_held", kExchange, 4, 0, 0.5f, {W(1, 4, 0x400001)}},
        {"exchange_feedback_level_3", kExchange, 4, 0, 3.5f, {W(1, 4, 0x21), G(kSectionMode, 1)}},
        {"exchange_feedback_level_4", kExchange, 4, 0, 2.0f, {W(1, 4, 0x21), G(kSectionMode, 1)}},
        {"exchange_feedback_level_5", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21), G(kSectionMode, 1)}},
        {"exchange_feedback_gated", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21), G(kSectionMode, 1), F(1, 712, 1.0f)}},
        {"exchange_feedback_no_section_mode", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21)}},
        {"exchange_feedback_a_without_bit_0", kExchange, 4, 0, 0.5f, {W(1, 4, 0x21), W(0, 4, 0), G(kSectionMode, 1)}},
        {"exchange_held_heavy", kExchangeHeld, 4, 0, 6.0f, {}},
        {"exchange_held_medium", kExchangeHeld, 4, 0, 3.0f, {}},
        {"exchange_held_by_the_partner", kExchangeHeld, 4, 0, 0.5f, {W(1, 4, 0x400001), W(0, 3488, 9)}},
        {"exchange_held_by_another", kExchangeHeld, 4, 0, 0.5f, {W(1, 4, 0x400001), W(0, 3488, 12)}},
        // The impact sounds 0x4F67A0 and 0x4F65D0.
        {"rival_sound_held", kRivalSound, 4, 0, 0.5f, {B(0, 3362, 5)}},
        {"rival_sound_session_role_2", kRivalSound, 4, 0, 0.5f, {K(kSession, 1), W(0, 3348, 2)}},
        {"rival_sound_session_role_0", kRivalSound, 4, 0, 0.5f, {K(kSession, 1)}},
        {"rival_sound_class_1", kRivalSound, 4, 0, 0.5f, {W(0, 796, 1)}},
        {"rival_sound_class_2", kRivalSound, 4, 0, 0.5f, {W(0, 796, 2)}},
        {"rival_sound_below_the_loudness_floor", kRivalSound, 4, 0, 0.5f, {F(0, 768, -0.25f)}},
        {"sound_session_role_2", kSound, 4, 0, 0.5f, {K(kSession, 1), W(0, 3348, 2)}},
        {"sound_session_role_0", kSound, 4, 0, 0.5f, {K(kSession, 1)}},
        {"sound_held", kSound, 4, 0, 0.5f, {B(0, 3362, 5)}},
        {"sound_model_31", kSound, 4, 0, 0.5f, {B(1, 17, 31)}},
        {"sound_model_40", kSound, 4, 0, 0.5f, {B(1, 17, 40)}},
        {"sound_model_45", kSound, 4, 0, 0.5f, {B(1, 17, 45)}},
        // The contact side 0x4F6640 off the first box's two groups' entries.
        {"side_no_entry", kSide, 4, 0, 0.5f,
         {W(0, 940, 0xFFFFFFFFu), W(0, 992, 0xFFFFFFFFu), W(0, 1044, 0xFFFFFFFFu), W(0, 1100, 0xFFFFFFFFu),
          W(0, 1152, 0xFFFFFFFFu), W(0, 1204, 0xFFFFFFFFu), W(0, 1256, 0xFFFFFFFFu)}},
        {"side_face_2_past_the_half", kSide, 4, 0, 0.5f, {W(0, 888, 2), F(0, 892, 0.75f)}},
        {"side_face_2_before_the_half", kSide, 4, 0, 0.5f, {W(0, 888, 2), F(0, 892, 0.25f)}},
        {"side_face_3", kSide, 4, 0, 0.5f, {W(0, 888, 3)}},
        // The re-placing 0x4F69F0 and the box test's second box 0x4F9000.
        {"replace_state_bit_1", kReplace, 4, 0, 0.5f, {W(0, 4, 3)}},
        {"replace_on_a_section_of_lane_1", kReplace, 4, 0, 0.5f, {K(kSection, 0), K(kBranch, 1), G(kLane1Sections, 0x7F9000)}},
        {"replace_back_to_lane_0", kReplace, 4, 0, 0.5f, {K(kSection, 0), W(0, 92, 1)}},
        {"replace_hold_pair", kReplace, 4, 0, 0.5f, {W(0, 936, 1), W(0, 940, 3)}},
        {"replace_while_held", kReplace, 4, 0, 0.5f, {B(0, 2894, 30)}},
        // The same pair in the second box's records, past the car's one box
        // (as a car of two boxes left them): no hold.
        {"replace_hold_pair_past_the_box_count", kReplace, 4, 0, 0.5f, {W(0, 936 + 492, 1), W(0, 940 + 492, 3)}},
        {"boxes_second_boxes", kBoxes, 4, 3, 0.5f, {}},
        // The gear speeds 0x487570 of a column of seven gears (one past the
        // tables) and of one.
        {"gear_count_past_the_tables", 0xB3, 4, 7, 0.5f, {}},
        {"gear_count_one", 0xB3, 4, 1, 0.5f, {}},
        {"boxes_second_box_of_the_first", kBoxes, 4, 1, 0.5f, {}},
        // The pass itself: the reactions of a LAN race (each order), of
        // another race (slot 8 driven, the other a rival), in race state 3,
        // and the exchanges after them.
        {"pass_lan_reactions", 0, 4, 0, 0.5f, {}},
        {"pass_lan_reactions_second_first", 0, 4, 0, 0.5f, {B(0, 16, 1), B(1, 16, 0)}},
        {"pass_other_race_reactions", 0, 1, 0, 0.5f, {}},
        {"pass_other_race_player_second", 0, 1, 0, 0.5f, {W(0, 0, 9), W(1, 0, 8)}},
        {"pass_race_state_3", 0, 4, 0, 0.5f, {}},
        {"pass_count_past_the_order", 0, 4, 0, 0.5f, {}},
        {"pass_exchange_both_driven_one_flagged", 0, 4, 0, 0.5f, {W(0, 4, 3)}},
        {"pass_exchange_crash_time_above", 0, 4, 0, 0.5f, {F(0, 712, 1.0f)}},
        {"pass_exchange_second_not_driven", 0, 4, 0, 0.5f, {W(1, 4, 0)}},
        {"pass_second_shallow", 0, 4, 0, 0.5f, {F(1, 768, 0.0f)}},
        {"pass_second_below_the_floor", 0, 4, 0, 0.5f, {F(1, 768, -2000.0f)}},
        {"pass_weight_of_the_states_above_the_share", 0, 4, 0, 0.5f, {W(0, 804, 2), W(1, 804, 1)}},
        {"pass_exchange_first_not_driven", 0, 4, 0, 0.5f, {W(0, 4, 0)}},
        {"pass_second_near_11", 0, 4, 0, 0.5f, {B(1, 809, 11)}},
        {"pass_second_off", 0, 4, 0, 0.5f, {B(1, 8, 1)}},
        {"pass_second_flag_17", 0, 4, 0, 0.5f, {W(1, 4, 0x20001)}},
        {"pass_second_slow", 0, 4, 0, 0.5f, {F(1, 452, 0.01f)}},
        {"pass_first_high", 0, 4, 0, 0.5f, {F(0, 732, 10.0f)}},
        {"pass_second_high", 0, 4, 0, 0.5f, {F(1, 732, 10.0f)}},
        {"pass_participant_past_the_order", 0, 4, 0, 0.5f, {B(1, 16, 8)}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> v;
        std::vector<std::uint8_t> d = records(c.variant, c.s);
        if (std::string(c.name) == "pass_race_state_3") d[1] = 3;
        // By slot (a count of 0), so that the first car met is the later
        // participant; nine counted cars, one past the order's room.
        if (std::string(c.name) == "pass_lan_reactions_second_first") d[0] = 0;
        if (std::string(c.name) == "pass_count_past_the_order") d[0] = 9;
        std::size_t at = 0;
        if (c.pick == 0) {
            v.push_back(0);
            at = 1 + d.size();
        } else {
            const float ratio = 0.75f;
            v = {c.pick, 0, 1, c.groups, 0, 0, 0, 0};
            std::memcpy(v.data() + 4, &ratio, 4);
            at = 8 + d.size();
        }
        v.insert(v.end(), d.begin(), d.end());
        write(folder, "twins_traffic_fuzz", std::string("poke_") + c.name, with_pokes(v, at, c.pokes), false);
    }
}

// The host list drawn with its arrows, scrolled (the table's case 141),
// its object moved to 0x83061B: the list's record lies over the game's line
// table, and its unscrolled window's row count (+1140) with it. The native
// rows work on a host copy of the table, which they store back when the
// draw ends, over what the draw wrote there (ruled). The input as found.
void twins_list_finding_seeds(const std::string& folder) {
    write(folder, "twins_lan_screens_fuzz", "host_list_drawn_over_the_line_table",
          hex_bytes("8d0000000000313131b97e4a7e7f837d7e1b011b82837ef6b9068008000000d60701"), false);
    // The room's leave mark over a selected player whose 16-bit id has its
    // top bit set (0x9542): the player's lookup must find that player.
    write(folder, "twins_lan_screens_fuzz", "leave_mark_over_an_id_with_its_top_bit", hex_bytes("d20100580195"), false);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    lan_seeds(folder);
    twins_seeds(folder);
    twins_traffic_lan_car_seeds(folder);
    twins_traffic_entry_seeds(folder);
    lobby_query_seeds(folder);
    shader_seeds(folder);
    soft_draw_seeds(folder);
    pmt_seeds(folder);
    morph_table_seeds(folder);
    race_texture_size_seeds(folder);
    race_particle_display_seeds(folder);
    race_particle_families_seeds(folder);
    traffic_request_file_seeds(folder);
    request_scripts_seeds(folder);
    thrill_chase_body_seeds(folder);
    traffic_appear_seeds(folder);
    twins_traffic_lan_start_seeds(folder);
    object_db_list_seeds(folder);
    robots_object_db_seeds(folder);
    robot_files_seeds(folder);
    robot_motion_seeds(folder);
    scene_world_checks_seeds(folder);
    vehicle_draw_seeds(folder);
    twins_modules_seeds(folder);
    twins_modules_hud_seeds(folder);
    twins_draw_rows_seeds(folder);
    twins_modules_requests_seeds(folder);
    twins_modules_attack_seeds(folder);
    twins_power_seeds(folder);
    twins_md3_coverage_seeds(folder);
    twins_modules_passes_seeds(folder);
    twins_sb_campaign_seeds(folder);
    twins_ss_campaign_seeds(folder);
    twins_sa_campaign_seeds(folder);
    twins_lan_race_campaign_seeds(folder);
    twins_flows_seeds(folder);
    twins_transport_finding_seeds(folder);
    twins_round_finding_seeds(folder);
    twins_scroll_finding_seeds(folder);
    twins_rooms_finding_seeds(folder);
    twins_traffic_carry_seeds(folder);
    twins_traffic_poke_seeds(folder);
    for (const auto& [name, bytes] : twins_traffic_seeds::racers_apart_on_the_course_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::corner_sides_of_a_contact_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::matrix_with_an_unknown_row_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::empty_race_table_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::racers_on_another_stage_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::categories_of_a_short_file_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::matrix_stack_at_its_floor_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::scene_camera_in_its_state_3_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::contact_past_the_half_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::edge_not_a_number_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_traffic_seeds::exchange_past_the_medium_speed_seeds()) write(folder, "twins_traffic_fuzz", name, bytes, false);
    for (const auto& [name, bytes] : twins_course_seeds::polygon_direction_on_a_lane_not_loaded_seeds()) write(folder, "twins_course_fuzz", name, bytes, false);
    twins_list_finding_seeds(folder);
    for (std::uint32_t v = 4; v <= 12; v += 4)
        write(folder, "loader_asset_pack_fuzz", "v" + std::to_string(v), write_loader_pack(v, default_loader_records(v)));
    for (const char* tag : {"VLRFEP3", "VLRFEP4", "VLRFEP5", "VLRFEP6", "VLRLDP1", "VLRLDP2"})
        write(folder, "frontend_preview_pack_fuzz", tag, write_preview_pack(preview_plan(tag)));
    write(folder, "game_ui_pack_fuzz", "game", write_gui_pack(gui(7)));
    write(folder, "shared_ui_pack_fuzz", "shared", write_gui_pack(gui(11)));
    write(folder, "frontend_font_pack_fuzz", "fonts", write_font_pack(default_fonts()));
    write(folder, "frontend_text_table_fuzz", "texts", write_text_table({{'O', 'K'}, {}, {0x00E9, 0x3042}}), false);
    write(folder, "language_text_fuzz", "texts", write_text_table({{'O', 'K'}, {}, {0x00E9, 0x3042}}), false);
    {
        // Settings files: the seven keys with values, a line without spaces
        // around its equals sign, and a token longer than the reader's window.
        auto text = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
        write(folder, "settings_reader_fuzz", "keys",
              text("Twelve012345 = 640\r\nThirteen01234 = 480\nSix012 = 32\nEight012 = 3\nEleven01234 = 1\n"
                   "Ten0123456 = 2 Fifteen01234567 = 0\n"),
              false);
        write(folder, "settings_reader_fuzz", "tight", text("Six012=16\nEight012 = 9"), false);
        write(folder, "settings_reader_fuzz", "long", text(std::string(2100, 'q') + " Six012 = 8\n"), false);
    }
    // 65,536 entries naming one string of 196,000 units: 640 KiB, within the
    // 1 MiB libFuzzer reads of a seed when no -max_len is given, that would
    // keep 12 GiB of copies.
    write(folder, "frontend_text_table_fuzz", "shared", write_shared_text_table(65536, 196000), false);
    {
        // A window with a wrapped message and a title longer than its limit.
        std::vector<std::uint8_t> window(velora::platform::frontend_window::kSize, 0);
        const velora::driving::Bytes view(window.data(), window.size());
        std::uint32_t previous = 0;
        velora::platform::title_controller_construct_48c490(view, previous);
        const velora::driving::Bytes title = view.sub(velora::platform::frontend_window::kTitle, 1164);
        velora::platform::frontend_text_set_48f280(title, "a title<newline>on two lines", 9, 0xFFFFFFFF);
        title.puti(velora::platform::text_widget::kLineLimit, 8);
        const velora::driving::Bytes message = view.sub(velora::platform::frontend_window::kMessage, 1164);
        velora::platform::frontend_text_set_48f280(message, "a message of a few words-long\nand 100%% sure", 9, 0);
        const std::uint32_t box[4] = {10, 10, 90, 200};
        velora::platform::frontend_text_setter(0x48EEE0, message, box, 4);
        window[velora::platform::frontend_window::kOpen] = 1;
        write(folder, "frontend_text_widget_fuzz", "window", window, false);
    }
    {
        // A label scrolling a long text, an option inside its range and a
        // keyboard holding a name, one after the other.
        namespace vp = velora::platform;
        std::vector<std::uint8_t> rows(vp::scroll_text::kSize + vp::option_widget::kSize + vp::name_keyboard::kSize, 0);
        const velora::driving::Bytes all(rows.data(), rows.size());
        const vp::FrontendFontPack fonts = velora::widget_fixture::font_pack();
        vp::frontend_scroll_text_init_4edaf0(all.sub(0, vp::scroll_text::kSize), &fonts.fonts[9],
                                             "a label far wider than the window it scrolls in", 10, 20, 60, 0xFFFFFFFF);
        vp::frontend_option_init_445fe0(all.sub(vp::scroll_text::kSize, vp::option_widget::kSize), 2, 6, 1, 7);
        const velora::driving::Bytes keyboard =
            all.sub(vp::scroll_text::kSize + vp::option_widget::kSize, vp::name_keyboard::kSize);
        std::uint32_t previous = 0;
        vp::keyboard_construct_468e40(keyboard, previous);
        vp::keyboard_limits_468780(keyboard, 1, 16);
        vp::keyboard_name_468710(keyboard, "PLAYER");
        write(folder, "frontend_row_widgets_fuzz", "rows", rows, false);
    }
    {
        // A carousel on item 3 of 0 to 4, followed by a car preview on menu index 5.
        std::vector<std::uint8_t> record(280 + 148, 0);
        const velora::driving::Bytes view(record.data(), record.size());
        view.put32(0x00, 0x5C9530);
        view.put32(0x04 + 8, 0xFFFFFFFF);
        view.put32(0xA8, 10);
        view.put32(0xAC, 4);
        view.put32(0xB4, 3);
        view.putf(0xE0, 1.0f);
        view.putf(0xE4, 1.0f);
        view.put32(280 + 4, 5);
        view.put32(280 + 8, 2);
        write(folder, "frontend_carousel_fuzz", "carousel", record, false);
    }
    {
        // A licence of 5,000 miles owning item 173, then a script that walks
        // down to the music list, opens it and buys its first track.
        std::vector<std::uint8_t> input(1036, 0);
        const float miles = 5000.0f;
        std::memcpy(input.data() + 36, &miles, 4);
        input[40 + 173 / 8] = static_cast<std::uint8_t>(1u << (173 % 8));
        const std::uint32_t script[] = {0, 0, 0x800, 0, 0x800, 0, 0x800, 0, 0x4, 0, 0, 0x4, 0, 0x4, 0, 0};
        for (std::uint32_t buttons : script)
            for (int k = 0; k < 4; ++k) input.push_back(static_cast<std::uint8_t>(buttons >> (8 * k)));
        write(folder, "frontend_showroom_fuzz", "music", input, false);
    }
    {
        // Ranking mode 1 (the 32-byte tables), step 1.0 and three rows of
        // kind 0 over records 0 to 2; then one 32-byte record, repeated
        // over the common block and the book: a name, a car, a time and
        // flags. The second seed reads the same rows from the book.
        for (const bool book : {false, true}) {
            std::vector<std::uint8_t> input(4 + 64 + 4 + 1, 0);
            input[0] = 0x20;
            if (book) input[4 + 46] = 1;
            const float step = 1.0f;
            std::memcpy(input.data() + 68, &step, 4);
            input[72] = 3;
            for (std::int32_t i = 0; i < 3; ++i) {
                const std::int32_t entry_words[12] = {0, 18 + i, 0, 0, 0, 0, 1, 0, i, 0, 0, -1};
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry_words);
                input.insert(input.end(), bytes, bytes + sizeof entry_words);
            }
            // The 32-byte tables start at block byte 4: the record is laid
            // out from there.
            std::uint8_t record[32] = {'S', 'E', 'E', 'D'};
            record[16] = 3;     // car
            record[17] = 1;     // extra
            const std::uint32_t time = 83456;
            std::memcpy(record + 20, &time, 4);
            std::memcpy(record + 24, &time, 4);
            record[28] = 0x0B;  // flags: both bits and class 2
            for (std::size_t k = 0; k < 32; ++k) input.push_back(record[(k + 28) % 32]);
            write(folder, "frontend_ranking_rows_fuzz", book ? "book" : "tables", input, false);
        }
    }
    {
        // Group 0 on item 2 with tracks 7 and 8 unlocked, seed 1; then frames
        // of 19 bytes (the input snapshot, an object offset of 0xFFFF that
        // writes nothing, a value): the intros, a move right, a group switch,
        // a random pick and confirm.
        std::vector<std::uint8_t> input = {2, 0, 0, 0, 0, 0, 0, 0, 0xEE, 1, 0, 0, 0};
        std::vector<std::uint8_t> licence(40, 0);
        licence[21] = 0x30;  // unlock bits 172 and 173, in licence byte 61
        input.insert(input.end(), licence.begin(), licence.end());
        const auto frame = [&](std::uint32_t buttons, std::uint32_t second) {
            std::uint8_t f[19] = {};
            std::memcpy(f + 8, &buttons, 4);
            std::memcpy(f + 12, &second, 4);
            f[16] = 0xFF;
            f[17] = 0xFF;
            input.insert(input.end(), f, f + 19);
        };
        for (int i = 0; i < 20; ++i) frame(0, 0);
        frame(0x2000, 0);
        frame(0, 0);
        frame(0, 0x2000);
        frame(0, 0);
        frame(0, 0x10);
        frame(0x4, 0);
        for (int i = 0; i < 20; ++i) frame(0, 0);
        write(folder, "frontend_selects_fuzz", "browse", input, false);
    }
    {
        // The ghost board and the course board in ranking mode 0x80, table
        // choice 1, course 9 remembered in the second set (globals +44),
        // unlock bit 201 set; a poke of the focus byte to 0; then frames: a
        // move right, down, up, confirm, and the course board's set switch.
        for (const std::uint8_t course : {0, 1}) {
            std::vector<std::uint8_t> input(1 + 4 + 64 + 40 + 4, 0);
            input[0] = course;
            const std::uint32_t word = 0x81 | (9u << 12);
            std::memcpy(input.data() + 1, &word, 4);
            input[5 + 44] = 1;
            input[69 + 201 / 8] = 1u << (201 % 8);
            input[109] = 52;
            const auto frame = [&](std::uint32_t buttons, std::uint32_t second) {
                std::uint8_t f[8];
                std::memcpy(f, &buttons, 4);
                std::memcpy(f + 4, &second, 4);
                input.insert(input.end(), f, f + 8);
            };
            for (const std::uint32_t buttons : {0x2000u, 0u, 0x800u, 0x400u, 0u, 0x4u}) frame(buttons, 0);
            frame(0, 0x2000);
            write(folder, "frontend_ghosts_courses_fuzz", course ? "course" : "ghost", input, false);
        }
    }
    {
        // Both lists as their constructors leave them, each followed by three
        // shown, choosable rows (the choice rows' first 336 bytes and link).
        namespace vp = velora::platform;
        std::vector<std::uint8_t> menu(vp::frontend_list::kSize, 0);
        vp::title_list_construct_4ed950(menu.data(), menu.size());
        std::vector<std::uint8_t> input(menu);
        for (int row = 0; row < 3; ++row) {
            std::vector<std::uint8_t> item(vp::list_item::kSize, 0);
            const velora::driving::Bytes view(item.data(), item.size());
            view.put32(vp::list_item::kIndex, static_cast<std::uint32_t>(row));
            view.put32(vp::list_item::kShown, 1);
            view.put32(vp::list_item::kSelectable, 1);
            input.insert(input.end(), item.begin(), item.end());
        }
        std::vector<std::uint8_t> choice(vp::choice_list::kSize, 0);
        vp::title_transform_construct_48e310(choice.data(), choice.size());
        input.insert(input.end(), choice.begin(), choice.end());
        for (int row = 0; row < 3; ++row) {
            std::vector<std::uint8_t> item(336 + 4, 0);
            const velora::driving::Bytes view(item.data(), item.size());
            view.put32(vp::choice_item::kId, static_cast<std::uint32_t>(row));
            input.insert(input.end(), item.begin(), item.end());
        }
        write(folder, "frontend_lists_fuzz", "lists", input, false);
    }
    {
        // The title widgets: the font and a text, the window opened at the
        // title window's place, the menu list set up with a row and drawn,
        // then the confirmation display, over an empty title block.
        std::vector<std::uint8_t> input = {8};
        const auto call = [&input](std::uint8_t selector, std::uint16_t offset, std::uint32_t a, std::uint32_t b,
                                   std::uint32_t c) {
            input.push_back(selector);
            input.push_back(static_cast<std::uint8_t>(offset));
            input.push_back(static_cast<std::uint8_t>(offset >> 8));
            for (const std::uint32_t w : {a, b, c})
                for (int k = 0; k < 4; ++k) input.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
        };
        call(2, 0, 9, 0, 0);                    // font 9
        call(3, 0, 40, 60, 0);                  // position
        call(6, 0, 80, 0, 0);                   // formatted text
        call(9, 0x9BC, 0, 0, 0);                // window close
        call(14, 0x1C6C, 0, 0x43200000, 1);     // list set up, 160 wide, vertical
        call(15, 0x1C6C, 0, 0, 0);              // a row
        call(17, 0x1C6C, 0, 0, 0);              // draw the list
        call(25, 0, 0, 0, 0);                   // the confirmation display
        input.resize(input.size() + 7568, 0);
        write(folder, "frontend_title_widgets_fuzz", "calls", input, false);
    }

    const std::vector<std::uint8_t> body = gui(7).animation;
    std::vector<std::uint8_t> scene_input = {4, 0, 0, 0, 0xA0, 0x40};  // 4 scenes at frame 5.0
    write(folder, "sprani_scene_fuzz", "scene", join(scene_input, body), false);

    SprAniPlan start;
    for (int i = 0; i < 9; ++i) start.scenes.push_back(simple_scene(static_cast<std::uint32_t>(i % 5), 4, 4, {0, 0, 4, 4}));
    const std::vector<std::uint8_t> textures =
        xst_pack({{4, 4, "DXT1"}, {8, 4, "DXT5"}, {4, 8, "DXT3"}, {1, 1, "DXT1"}, {16, 16, "DXT5"}});
    std::vector<std::uint8_t> split(4, 0);
    pack_put32(split, 0, static_cast<std::uint32_t>(textures.size()));
    write(folder, "start_loading_fuzz", "start", join(join(split, textures), sprani_file(sprani_body(start))), false);

    // A ghost save of a 324-byte record in a 40,108-byte buffer (the size
    // rides little-endian in the first two bytes), and one that is too long.
    std::vector<std::uint8_t> ghost = {0xAC, 0x9C, 0x44, 0x01, 0x00, 0x00};
    ghost.resize(6 + 324, 0x4E);
    write(folder, "ghost_save_fuzz", "record", ghost, false);
    write(folder, "ghost_save_fuzz", "too_long", {0x10, 0x00, 0x11, 0x00, 0x00, 0x00, 1, 2, 3}, false);
    // Licence profile files: a licence of slot 2 and the common block, each
    // with its length word; the first byte picks the record and the slot.
    {
        auto save_file = [](std::uint8_t pick, std::size_t record) {
            std::vector<std::uint8_t> bytes{pick, static_cast<std::uint8_t>(record),
                                            static_cast<std::uint8_t>(record >> 8),
                                            static_cast<std::uint8_t>(record >> 16), 0};
            bytes.resize(bytes.size() + record, 0);
            return bytes;
        };
        write(folder, "frontend_profiles_fuzz", "license3", save_file(2 << 2, 1036), false);
        write(folder, "frontend_profiles_fuzz", "common_backup", save_file(3, 68580), false);
    }

    // rankings.dat: a whole file and no backup; a file whose length word is
    // one short, with a whole backup behind it.
    {
        std::vector<std::uint8_t> seed{1, 0x0B, 0x25};  // the file: 11,412 bytes
        for (std::uint8_t b : {0x90, 0x2C, 0x00, 0x00}) seed.push_back(b);
        seed.resize(3 + 11412, 0x11);
        write(folder, "rankings_file_fuzz", "whole", seed, false);
        std::vector<std::uint8_t> damaged = seed;
        damaged[0] = 3;
        damaged[3] = 0x8F;
        for (std::uint8_t b : {0x90, 0x2C, 0x00, 0x00}) damaged.push_back(b);
        damaged.resize(damaged.size() + 11408, 0x22);
        write(folder, "rankings_file_fuzz", "damaged_with_backup", damaged, false);
    }

    // The race end's guest formatting: the game's sprintf of a lap line
    // into the destination, the text draw's formatting of a string and a
    // padded number, and the UI number format with a zero-padded width.
    {
        auto seed = [&](std::uint8_t routine, std::vector<std::uint32_t> words, std::uint8_t count,
                        const std::string& text) {
            std::vector<std::uint8_t> bytes{routine};
            words.resize(12, 0);
            for (std::uint32_t w : words)
                for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
            bytes.push_back(count);
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
            return bytes;
        };
        write(folder, "race_end_guest_format_fuzz", "sprintf",
              seed(0, {0x20000, 0x10000, 2, 3, 255}, 5, "lap %d of %-3d|%x"), false);
        write(folder, "race_end_guest_format_fuzz", "draw",
              seed(1, {0x10000, 0x1000B, 42}, 3, std::string("%8.3s %05i\0Velora", 17)), false);
        write(folder, "race_end_guest_format_fuzz", "number", seed(2, {0x10000, 0xFFFFFFD6}, 2, "%05d pts"), false);
    }

    // An animation bank of three scene pointers over one scene, as the
    // synthetic installation writes its banks.
    {
        SprAniPlan bank;
        bank.scenes.push_back(simple_scene(0, 4, 4, {0, 0, 4, 4}));
        bank.pointer_count = 3;
        write(folder, "sprani_ani_wrapper_fuzz", "three_pointers", sprani_file(sprani_body(bank)), false);
    }

    // VeloraMiles.bin: both categories, sorted by hash, the count asked at
    // the file's start.
    {
        using velora::driving::runtime_category_hash_4f1260;
        CategoryFilePlan plan;
        plan.categories = {{runtime_category_hash_4f1260("PRICES"), 3, std::vector<std::uint8_t>(24, 1), {}},
                           {runtime_category_hash_4f1260("SETUP"), 2, std::vector<std::uint8_t>(16, 2), {}}};
        std::sort(plan.categories.begin(), plan.categories.end(),
                  [](const CategoryPlan& a, const CategoryPlan& b) { return a.hash < b.hash; });
        write(folder, "race_end_miles_fuzz", "two_categories",
              join({0x00, 0x00, 0x00, 0x5D}, write_category_file(plan)), false);
    }

    // A CommRace block: three players, the second holding the local
    // session id 0x1234; and a block whose counts claim 255 players.
    {
        std::vector<std::uint8_t> three = {0x34, 0x12, 0, 0};
        std::vector<std::uint8_t> block(8192, 0);
        block[0] = 3;
        block[8 + 108] = 0x34;
        block[8 + 108 + 1] = 0x12;
        write(folder, "race_end_comm_race_fuzz", "three_players", join(three, block), false);
        std::fill(block.begin(), block.begin() + 4, 0xFF);
        write(folder, "race_end_comm_race_fuzz", "hostile_counts", join({0xFF, 0xFF, 0xFF, 0xFF}, block), false);
    }

    // The LAN ratings: three players, the player in slot 1, ascending
    // thresholds, a scale of 1, band limits and factors, finishing results
    // 1 to 8, and the CommRace block of the three.
    {
        std::vector<std::uint8_t> ratings = {3, 1};
        ratings.resize(14, 0);
        const auto append = [&ratings](const void* p, std::size_t n) {
            const auto* b = static_cast<const std::uint8_t*>(p);
            ratings.insert(ratings.end(), b, b + n);
        };
        for (int i = 0; i < 24; ++i) {
            const float threshold = 100.0f * static_cast<float>(i + 1);
            append(&threshold, 4);
        }
        const double scale = 1.0;
        append(&scale, 8);
        for (const float f : {0.25f, 0.75f, 0.5f, 1.0f, 1.5f}) append(&f, 4);
        for (int i = 0; i < 75; ++i) ratings.push_back(static_cast<std::uint8_t>(i % 8 + 1));
        std::vector<std::uint8_t> block(8192, 0);
        block[0] = 3;
        write(folder, "race_end_lan_ratings_fuzz", "three_players", join(ratings, block), false);
    }

    // The race HUD: NAVI_PUB over input-made tables and blocks (short inputs
    // leave the rest zero), and the mission manager's two walks.
    {
        write(folder, "race_hud_navi_fuzz", "zero_tables", std::vector<std::uint8_t>(512, 0), false);
        write(folder, "race_hud_navi_fuzz", "ones", std::vector<std::uint8_t>(8192, 1), false);
        std::vector<std::uint8_t> select;
        const auto word = [](std::vector<std::uint8_t>& v, std::uint32_t w) {
            for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        };
        for (const std::uint32_t w : {0u, 0u, 2u, 256u}) word(select, w);
        select.resize(select.size() + 256, 0x10);
        word(select, 64);
        select.resize(select.size() + 64, 0x02);
        for (const std::uint32_t w : {3u, 1u, 0u, 0u, 0u, 0u, 0u, 1u}) word(select, w);
        write(folder, "race_hud_missions_fuzz", "selection", select, false);
        std::vector<std::uint8_t> lengths;
        word(lengths, 1);
        lengths.resize(lengths.size() + 2048, 0);
        write(folder, "race_hud_missions_fuzz", "course_lengths", lengths, false);
    }

    // The HUD's draw execution: a font, a position, a short text and a
    // glyph range over four race-end glyphs; and the ticker with a message
    // waiting, two lines wide.
    {
        std::vector<std::uint8_t> exec = {0, 4};
        const auto record = [&](std::uint8_t kind, std::initializer_list<std::uint32_t> words) {
            exec.push_back(kind);
            std::size_t k = 0;
            for (const std::uint32_t w : words) {
                for (int i = 0; i < 4; ++i) exec.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
                ++k;
            }
            exec.resize(exec.size() + 4 * (7 - k), 0);
            exec.push_back(0);  // no text
            exec.push_back(0);  // no matrix
        };
        record(8, {9});                 // select font 9
        record(9, {100, 50});           // position
        record(14, {0, 0x44434241});    // "ABCD"
        record(21, {1, 3});             // glyphs [1, 3)
        exec.push_back(0);              // no scene draws
        exec.push_back(4);
        for (int g = 0; g < 4; ++g) exec.insert(exec.end(), {static_cast<std::uint8_t>(g), 4});
        write(folder, "race_hud_draws_fuzz", "text_and_range", exec, false);
        std::vector<std::uint8_t> tick(1 + 0x198 + 12, 0);
        tick[0] = 1;
        tick[1] = 1;                      // message 0: text 1
        tick[1 + 4] = 'N';                // its name
        tick[1 + 0x180] = 0;              // shown index 0
        tick[1 + 0x188] = 240;            // timer
        tick[1 + 0x18C] = 60;             // name width
        tick[1 + 0x190] = 69;             // text width
        tick[1 + 0x194] = 2;              // waiting
        tick[1 + 0x198] = 0x58;           // anchor x 600
        tick[1 + 0x198 + 1] = 2;
        tick[1 + 0x198 + 4] = 0x90;       // anchor y 400
        tick[1 + 0x198 + 5] = 1;
        tick[1 + 0x198 + 8] = 1;          // frame step
        write(folder, "race_hud_draws_fuzz", "ticker", tick, false);
    }

    // The traffic module's LAN entries: the clock at frame 600, racing, the
    // own index 0, a network table of four entries, the player records,
    // the car's slot 1, then zero indices, tracks and history; and the same
    // table claiming 0xFFFFFFFF entries.
    {
        std::vector<std::uint8_t> lan = {0x58, 0x02, 0, 0, 1, 0};
        std::vector<std::uint8_t> table(888, 0);
        table[0] = 4;
        for (std::uint32_t k = 0; k < 4; ++k) table[4 + 116 + 124 * k] = static_cast<std::uint8_t>(k);
        std::vector<std::uint8_t> rest(256, 0);
        rest.insert(rest.end(), {1, 0, 0, 0});
        rest.resize(rest.size() + 32 + 780 * 8 + 512, 0);
        write(folder, "traffic_network_fuzz", "four_entries", join(join(lan, table), rest), false);
        std::fill(table.begin(), table.begin() + 4, 0xFF);
        write(folder, "traffic_network_fuzz", "hostile_count", join(join(lan, table), rest), false);
    }

    // Race variant 9's race file: one category of two race records, each
    // with its start, target and parameter block after the records.
    {
        using velora::driving::runtime_category_hash_4f1260;
        CategoryFilePlan plan;
        plan.categories.push_back(
            {runtime_category_hash_4f1260("DaveZavovo_Velora2Course_Races"), 2, {}, std::nullopt});
        const auto start = static_cast<std::uint32_t>(category_records_start(plan));
        std::vector<std::uint8_t> records(2 * 76 + 64, 0);
        velora::driving::Bytes b(records.data(), records.size());
        for (std::uint32_t i = 0; i < 2; ++i) {
            b.put32(76 * i + 20, 12 + 18 * i);
            b.put32(76 * i + 24, 500 + i);
            b.put32(76 * i + 56, 0x31000000 + start + 152);
        }
        plan.categories[0].records = records;
        write(folder, "race_variant9_fuzz", "two_races", write_category_file(plan), false);
    }

    // Shader data: FVF 0x1110E, link key 0, a declaration at offset 16 of
    // the tables (one position element, then the end marker).
    std::vector<std::uint8_t> shader_data = {0x0E, 0x11, 0x01, 0x00, 0, 0, 0, 0, 16, 0, 0, 0};
    shader_data.resize(12 + 16, 0);
    for (std::uint8_t b : {0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0, 0, 0, 17, 0, 0, 0}) shader_data.push_back(b);
    write(folder, "render_shader_data_fuzz", "declaration", shader_data, false);

    // A racer record of two racers at offset 0: count, spread ends, divisor,
    // model class 0 (whose list entry, at 0x64E090, lies past these bytes),
    // and no override list.
    {
        std::vector<std::uint8_t> record(68, 0);
        auto put = [&record](std::size_t at, std::uint32_t v) { std::memcpy(record.data() + at, &v, 4); };
        put(0, 2);
        put(4, 100);
        put(8, 400);
        put(24, 7);
        put(44, 9);
        write(folder, "racer_setup_fuzz", "two_racers", join({0x00, 0x10, 0x00, 0x14}, record), false);
    }

    exe_pack_seeds(folder);
    world_pack_seeds(folder);
    course_environment_seeds(folder);
    dds_seeds(folder);
    course_file_seeds(folder);
    sprite_bank_seeds(folder);
    sprite_flush_seeds(folder);

    // Road tables: a position on line 0 asking for line 1 at sample 2, then
    // two tagged blocks' worth of samples.
    std::vector<std::uint8_t> road = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 1, 1};
    road.push_back(0x53);
    road.push_back(0x4F);
    for (int i = 0; i < 96; ++i) road.push_back(static_cast<std::uint8_t>(i * 37 + 5));
    write(folder, "road_table_fuzz", "lines", road, false);

    // A course-object file: one relocation entry, one record with two
    // pointers, two objects and the list's end; sized, with its size word.
    {
        std::vector<std::uint8_t> objects(0xC0, 0);
        auto put = [&objects](std::size_t at, std::uint32_t v) { std::memcpy(objects.data() + at, &v, 4); };
        put(0, 0x20);
        put(0x24, 0x60);
        put(0x2C, 0x88);
        const float place = 1.0f, end = -20000.0f;
        std::memcpy(objects.data() + 0x64, &place, 4);
        put(0x60 + 28, 1);
        std::memcpy(objects.data() + 0x8C, &place, 4);
        std::memcpy(objects.data() + 0xB4, &end, 4);
        std::vector<std::uint8_t> seed(4, 0);
        const std::uint32_t length = static_cast<std::uint32_t>(objects.size());
        std::memcpy(seed.data(), &length, 4);
        seed.insert(seed.end(), objects.begin(), objects.end());
        write(folder, "race_area_loader_fuzz", "objects", seed, false);
    }

    // A stage geometry file: the table at offset 0x10 describing objects one
    // by one, two position tables, a mesh list each; knobs of two objects.
    {
        std::vector<std::uint8_t> geometry(0x200, 0);
        auto put = [&geometry](std::size_t at, std::uint32_t v) { std::memcpy(geometry.data() + at, &v, 4); };
        put(0, 0x10);
        put(4, 0x02);
        put(8, 0x00030002);
        put(0x18, 0x40);
        put(0x1C, 0x80);
        for (std::size_t p = 0; p < 4; ++p) {
            put(0x10 + 0x40 + 4 * p, 0x100);
            put(0x10 + 0x80 + 4 * p, 0x110);
        }
        put(0x110, 0xFFFF0001);
        put(0x120, 0xFFFF0002);
        write(folder, "race_area_geometry_fuzz", "two_objects", geometry, false);
    }

    // Crash keys: three keys, a 0.05 s crash of kind 1 just entered.
    std::vector<std::uint8_t> crash = {3, 0, 0xCD, 0xCC, 0x4C, 0x3D, 0, 0, 2, 1, 1, 0,
                                       0, 0, 0x80, 0x3F, 7, 0, 0, 0, 0, 0, 0, 0};
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f}) {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        crash.insert(crash.end(), b, b + 4);
    }
    write(folder, "crash_keys_fuzz", "three_keys", crash, false);

    // Road samples: the point (900, 0), rows 0 and 3, a record of the first
    // set at index 1; eighteen 16-byte blocks, each with the magic and two
    // samples (x 4096 and -4096).
    std::vector<std::uint8_t> samples(24, 0);
    const float point_x = 900.0f;
    std::memcpy(samples.data(), &point_x, 4);
    samples[8] = 0;
    samples[9] = 3;
    samples[20] = 1;  // record +8: index 1
    for (int k = 0; k < 18; ++k) {
        const std::uint8_t block[16] = {0x53, 0x4F, 0, 0, 0, 0, 0, 0, 0, 0,
                                        0x00, static_cast<std::uint8_t>(k % 2 ? 0xF0 : 0x10), 0, 0, 0xFF, 0x7F};
        samples.insert(samples.end(), block, block + 16);
    }
    write(folder, "road_samples_fuzz", "two_sets", samples, false);

    // A road table of 12 bytes into the second block at 0x100, unsized.
    std::vector<std::uint8_t> road_io = {1, 0x00, 0x01, 0, 0};
    for (int i = 0; i < 12; ++i) road_io.push_back(static_cast<std::uint8_t>(i + 1));
    write(folder, "race_road_io_fuzz", "second_block", road_io, false);

    // Car frame: a loaded lane of 3 polygons whose attribute section starts
    // at 64, and three stage records read against a range at 0x5E0000.
    std::vector<std::uint8_t> lane(16 + 360, 0);
    const std::uint32_t lane_words[4] = {7, 36, 1, 0x5E0000};
    std::memcpy(lane.data(), lane_words, 16);
    const std::uint32_t section = 64, stage_data = 0x5E0010;
    std::memcpy(lane.data() + 16 + 36, &section, 4);
    for (int k = 0; k < 3; ++k) std::memcpy(lane.data() + 16 + 120 * k + 20, &stage_data, 4);
    write(folder, "car_frame_fuzz", "lane_and_stages", lane, false);

    // The race-entry inputs: a LAN race, race 1 of a Races view whose
    // records start at 32, two network records (no peer answers).
    std::vector<std::uint8_t> ready(18 + 4 + 2 * 108, 0);
    ready[0] = 4;
    ready[1] = 1;  // the view is ready
    ready[4] = 1;
    ready[16] = static_cast<std::uint8_t>(4 + 2 * 108);
    ready[18] = 2;
    std::vector<std::uint8_t> races(32 + 2 * 68, 0);
    races[24] = 32;
    races[32 + 68 + 16] = 1;
    write(folder, "player_car_ready_fuzz", "lan_race", join(ready, races), false);

    // Image-bound aliases: a free code address, a listed one, one beyond the
    // code area; the fourth slot missing.
    write(folder, "bridge_image_aliases_fuzz", "three_slots",
          {0xC0, 0x2C, 0x51, 0x00, 0x00, 0x00, 0x4A, 0x00, 0x00, 0x00, 0x70, 0x00}, false);

    // Endpoint wire forms: a host at 10.1.2.3:41455 with an invalid public
    // address and tag 1, read with the same host as the host endpoint; then
    // four invalid records. Each is followed by a public record, a buffer
    // size, a position and the bytes an address record is read from.
    {
        const std::vector<std::uint8_t> filler = {0, 0xFF, 0, 0xFF, 0, 0};
        std::vector<std::uint8_t> host = {1, 10, 1, 2, 3, 0xEF, 0xA1};
        for (int i = 0; i < 3; ++i) host.insert(host.end(), filler.begin(), filler.end());
        host.push_back(1);
        host.insert(host.end(), {10, 1, 2, 3, 0xEF, 0xA1});
        host.insert(host.end(), {25, 0, 0, 0, 19, 0});
        host.insert(host.end(), 25, 0x5A);
        write(folder, "netlib_endpoint_fuzz", "host_and_record", host, false);
        std::vector<std::uint8_t> none = {0};
        for (int i = 0; i < 4; ++i) none.insert(none.end(), filler.begin(), filler.end());
        none.push_back(0xFF);
        none.insert(none.end(), {0, 0, 0, 0, 0, 0});
        none.insert(none.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF});
        none.insert(none.end(), 6, 0x11);
        write(folder, "netlib_endpoint_fuzz", "no_address_wide_size", none, false);
        host[0] |= 2;  // the bulk set's copies
        write(folder, "netlib_endpoint_fuzz", "host_and_record_bulk", host, false);
    }

    // Bit streams: a typed image holding a ranged integer in [0, 7] with its
    // bounds and a typed 32-bit value, read back in order and then past the
    // end; and raw bytes read as an untyped stream.
    {
        std::vector<std::uint8_t> image(16, 0);
        std::uint32_t pos = 0;
        auto put = [&](std::uint32_t v, std::uint32_t n) {
            for (std::uint32_t b = 0; b < n; ++b, ++pos)
                if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
        };
        put(1, 1);
        put(12, 5), put(8, 5), put(0, 32), put(8, 5), put(7, 32), put(5, 3);
        put(8, 5), put(0xC0FFEE, 32);
        std::vector<std::uint8_t> typed = {1, 16};
        typed.insert(typed.end(), image.begin(), image.end());
        typed.insert(typed.end(), {0x81, 0, 0, 0, 0, 7, 0, 0, 0, 0x02, 0x00, 40, 0x03, 9});
        write(folder, "netlib_stream_fuzz", "typed_reads", typed, false);
        write(folder, "netlib_stream_fuzz", "raw_reads", {0, 3, 0xA5, 0x5A, 0xFF, 0x00, 9, 0x03, 200, 0x02, 0x00, 24},
              false);
    }

    // A service reply for each typed reply reader: status 0, a kind, a count
    // of 3, then a string of "AB"; the reader is the first byte.
    {
        std::vector<std::uint8_t> image(24, 0);
        std::uint32_t pos = 0;
        auto put = [&](std::uint32_t v, std::uint32_t n) {
            for (std::uint32_t b = 0; b < n; ++b, ++pos)
                if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
        };
        put(1, 1);
        put(8, 5), put(0, 32), put(3, 5), put(5, 8), put(8, 5), put(3, 32);
        put(16, 5), put('A', 8), put('B', 8), put(0, 8);
        for (std::uint8_t reader = 0; reader < 7; ++reader) {
            std::vector<std::uint8_t> seed = {reader, 0x0F};
            seed.insert(seed.end(), image.begin(), image.end());
            write(folder, "netlib_replies_fuzz", "reply_" + std::to_string(reader), seed, false);
        }
    }

    // The LAN query object: each mode over three messages of kinds 1, 2 and
    // 5 (sender words, a name without its NUL, a session id), and a list of
    // 120 records.
    {
        std::vector<std::uint8_t> queue;
        for (std::uint8_t kind : {1, 2, 5}) {
            queue.push_back(kind);
            for (int b = 0; b < 8; ++b) queue.push_back(static_cast<std::uint8_t>(0x10 * kind + b));
            for (int b = 0; b < 72; ++b) queue.push_back(static_cast<std::uint8_t>('a' + b % 26));
            for (int b = 0; b < 8; ++b) queue.push_back(static_cast<std::uint8_t>(0x40 + b));
        }
        for (std::uint8_t mode = 0; mode < 3; ++mode) {
            std::vector<std::uint8_t> seed = {mode, 3};
            seed.insert(seed.end(), queue.begin(), queue.end());
            write(folder, "lan_query_fuzz", "queue_" + std::to_string(mode), seed, false);
        }
        write(folder, "lan_query_fuzz", "list", {3, 102, 'n', 'a', 'm', 'e'}, false);
    }

    // The frontend owner's message queue: a fetch done (flag bit 1) over
    // entries of kinds 3, 5 and 1 (a name without its NUL in the second),
    // the rest empty; the same held by each flag byte's other bits.
    {
        std::vector<std::uint8_t> entries(20 * 48, 0);
        for (std::size_t i = 0; i < 20; ++i) entries[48 * i + 41] = 1;
        const std::uint8_t kinds[3] = {3, 5, 1};
        for (std::size_t i = 0; i < 3; ++i) {
            std::uint8_t* e = entries.data() + 48 * i;
            e[0] = kinds[i];
            for (int b = 0; b < 8; ++b) e[8 + b] = static_cast<std::uint8_t>(0x10 * (i + 1) + b);
            for (int b = 0; b < (i == 1 ? 32 : 5); ++b) e[16 + b] = static_cast<std::uint8_t>('a' + b % 26);
            for (int b = 0; b < 8; ++b) e[33 + b] = static_cast<std::uint8_t>(0x40 + b);
            e[41] = 0;
        }
        for (std::uint8_t flags : {0x02, 0x03, 0x06, 0x0A, 0x12, 0x22, 0x42, 0x82}) {
            std::vector<std::uint8_t> seed = {flags, 0};
            seed.insert(seed.end(), entries.begin(), entries.end());
            for (int b = 0; b < 16; ++b) seed.push_back(static_cast<std::uint8_t>(0xA0 + b));
            write(folder, "frontend_message_queue_fuzz", "flags_" + std::to_string(flags), seed, false);
        }
        write(folder, "frontend_message_queue_fuzz", "empty", {}, false);
    }

    // The lobby client: a reply of status 0, kind 1 and value 7 read with
    // and without a target, and a pump over messages of kinds 1, 5 and 1.
    {
        std::vector<std::uint8_t> image(16, 0);
        std::uint32_t pos = 0;
        auto put = [&](std::uint32_t v, std::uint32_t n) {
            for (std::uint32_t b = 0; b < n; ++b, ++pos)
                if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
        };
        put(1, 1);
        put(8, 5), put(0, 32), put(3, 5), put(1, 8), put(8, 5), put(7, 32);
        for (std::uint8_t mode = 0; mode < 2; ++mode) {
            std::vector<std::uint8_t> seed = {mode, 1};
            seed.insert(seed.end(), image.begin(), image.end());
            write(folder, "netlib_lobby_client_fuzz", "reply_" + std::to_string(mode), seed, false);
        }
        write(folder, "netlib_lobby_client_fuzz", "pump", {2, 4, 1, 5, 1}, false);
    }

    // The attachment's fetch: a counted list (kind 2) of one blob of 5
    // bytes, one of a ghost record's 40,108 and one a byte over; a list
    // whose first entry is null; three blobs; a failing status.
    {
        auto entry = [](std::uint8_t null, std::uint32_t length) {
            return std::vector<std::uint8_t>{null, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                             static_cast<std::uint8_t>(length >> 16)};
        };
        auto seed = [&](std::uint8_t flags, const std::vector<std::vector<std::uint8_t>>& entries) {
            std::vector<std::uint8_t> s = {flags, static_cast<std::uint8_t>(entries.size())};
            for (const auto& e : entries) s.insert(s.end(), e.begin(), e.end());
            for (const char c : std::string("ghost")) s.push_back(static_cast<std::uint8_t>(c));
            return s;
        };
        write(folder, "lan_attachment_fuzz", "five", seed(0x08, {entry(0, 5)}), false);
        write(folder, "lan_attachment_fuzz", "ghost_record", seed(0x08, {entry(0, 40108)}), false);
        write(folder, "lan_attachment_fuzz", "one_over", seed(0x08, {entry(0, 40109)}), false);
        write(folder, "lan_attachment_fuzz", "null_first", seed(0x08, {entry(1, 5), entry(0, 3)}), false);
        write(folder, "lan_attachment_fuzz", "three", seed(0x08, {entry(0, 3), entry(0, 4), entry(0, 5)}), false);
        write(folder, "lan_attachment_fuzz", "failing", seed(0x09, {entry(0, 5)}), false);
    }

    // The session service's peer data: a reply of status 0, kind 5 and a
    // count of 60 records with none behind it; two probe datagrams, one an
    // answer; a name slot's text with a sequence cut short.
    {
        std::vector<std::uint8_t> image(16, 0);
        std::uint32_t pos = 0;
        auto put = [&](std::uint32_t v, std::uint32_t n) {
            for (std::uint32_t b = 0; b < n; ++b, ++pos)
                if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
        };
        put(1, 1);
        put(8, 5), put(0, 32), put(3, 5), put(5, 8), put(8, 5), put(60, 32);
        std::vector<std::uint8_t> seed = {0, 0};
        seed.insert(seed.end(), image.begin(), image.end());
        write(folder, "lan_announcement_fuzz", "reply_60", seed, false);
        write(folder, "lan_announcement_fuzz", "probes", {1, 0, 13, 0, 0, 18, 1, 2, 3, 4, 0xEF, 0xA1, 0, 0, 0, 0, 2, 0, 0}, false);
        write(folder, "lan_announcement_fuzz", "name", {2, 1, 'H', 0xC3, 0xA9, 0xE2, 0x82, 'o', 0xF0, 0x9F, 0x98, 0x80}, false);
    }

    // Replies for the result list and the record inbox: one whole result
    // record with a two-byte block, announced once; two records of type 5
    // with the same id, then one of type 30.
    {
        std::vector<std::uint8_t> image(64, 0);
        std::uint32_t pos = 0;
        auto put = [&](std::uint64_t v, std::uint32_t n) {
            for (std::uint32_t b = 0; b < n; ++b, ++pos)
                if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
        };
        auto tagged = [&](std::uint32_t tag, std::uint64_t v, std::uint32_t n) { put(tag, 5), put(v, n); };
        put(1, 1);
        tagged(8, 4, 32), tagged(10, 0x0102030405060708ull, 64), tagged(8, 9, 32), tagged(8, 10, 32);
        tagged(1, 1, 1), tagged(1, 0, 1), tagged(10, 11, 64);
        tagged(16, 'a', 8), put('b', 8), put(0, 8);
        put(19, 5), tagged(8, 2, 32), put(0xBEEF, 16);
        std::vector<std::uint8_t> list = {2};
        list.insert(list.end(), image.begin(), image.begin() + (pos + 7) / 8);
        write(folder, "netlib_records_fuzz", "one_result", list, false);
        std::fill(image.begin(), image.end(), 0);
        pos = 0;
        put(1, 1);
        for (int i = 0; i < 2; ++i) tagged(8, 5, 32), tagged(8, 7, 32), tagged(8, 0, 32), tagged(1, 1, 1);
        tagged(8, 30, 32);
        std::vector<std::uint8_t> inbox = {1};
        inbox.insert(inbox.end(), image.begin(), image.begin() + (pos + 7) / 8);
        write(folder, "netlib_records_fuzz", "two_records", inbox, false);
    }

    // Server requests (the network set's, then the bulk set's copies): the
    // address request with a packed reply from the server and a padded one
    // from another port; the probe in its first stage, timed out, with a
    // packed reply header; a flood of foreign replies (selector 0xF2:
    // another host, sixteen copies).
    {
        const std::vector<std::uint8_t> addresses = {10, 0, 0, 7, 0x0C, 0x0C, 0, 0, 10, 0, 0, 2, 0x02, 0x0C, 0, 0};
        std::vector<std::uint8_t> ask = {0x00, 0x00};
        ask.insert(ask.end(), addresses.begin(), addresses.end());
        ask.insert(ask.end(), {0, 9, 30, 2, 0, 10, 0, 0, 2, 0x02, 0x0C});
        ask.insert(ask.end(), {1, 12, 30, 0, 1, 0, 10, 0, 0, 2, 0x02, 0x0C, 0, 0});
        write(folder, "netlib_requests_fuzz", "address_replies", ask, false);
        std::vector<std::uint8_t> probe = {0x07, 0x00};
        probe.insert(probe.end(), addresses.begin(), addresses.end());
        probe.insert(probe.end(), {0, 15, 21, 2, 0, 10, 0, 0, 2, 0x02, 0x0C, 10, 0, 0, 9, 0x04, 0x0C});
        write(folder, "netlib_requests_fuzz", "probe_first_stage", probe, false);
        std::vector<std::uint8_t> flood = {0x00, 0x00};
        flood.insert(flood.end(), addresses.begin(), addresses.end());
        for (int i = 0; i < 20; ++i) flood.insert(flood.end(), {0xF2, 9, 30, 2, 0, 10, 0, 0, 2, 0x02, 0x0C});
        write(folder, "netlib_requests_fuzz", "flood", flood, false);
        ask[1] = probe[1] = flood[1] = 1;
        write(folder, "netlib_requests_fuzz", "address_replies_bulk", ask, false);
        write(folder, "netlib_requests_fuzz", "probe_first_stage_bulk", probe, false);
        write(folder, "netlib_requests_fuzz", "flood_bulk", flood, false);
    }

    // The processing chain's receive: two short datagrams from two hosts,
    // and a flood past one call's 256 reads (selector 0xF0: sixteen copies).
    {
        write(folder, "netlib_chain_fuzz", "two_datagrams", {0x00, 0x00, 3, 14, 2, 0, 0x01, 29, 10}, false);
        std::vector<std::uint8_t> flood = {0x00};
        for (int i = 0; i < 20; ++i) flood.insert(flood.end(), {0xF0, 4, 40, 1, 2, 3});
        write(folder, "netlib_chain_fuzz", "flood", flood, false);
        write(folder, "netlib_chain_fuzz", "closed_socket", {0x01, 0x00, 2, 1, 2}, false);
        // The same through the bulk set's connection manager intake.
        write(folder, "netlib_chain_fuzz", "two_datagrams_bulk", {0x02, 0x00, 3, 14, 2, 0, 0x01, 29, 10}, false);
        flood[0] = 0x02;
        write(folder, "netlib_chain_fuzz", "flood_bulk", flood, false);
        write(folder, "netlib_chain_fuzz", "closed_socket_bulk", {0x03, 0x00, 2, 1, 2}, false);
    }

    // Set-up replies: kind 11 with status 700 set, then the nonce and two
    // data blocks; kind 15; a refused status 701 in a typed stream.
    {
        std::vector<std::uint8_t> blocks(1 + 4 + 4 + 256, 0);
        for (std::size_t i = 9; i < blocks.size(); ++i) blocks[i] = static_cast<std::uint8_t>(i * 13);
        std::vector<std::uint8_t> eleven = {11, 4};
        eleven.insert(eleven.end(), blocks.begin(), blocks.end());
        write(folder, "netlib_setup_reply_fuzz", "kind_11", eleven, false);
        eleven[0] = 15;
        write(folder, "netlib_setup_reply_fuzz", "kind_15", eleven, false);
        // Typed: flag 1, tag 8 (5 bits), 701 (32 bits).
        std::vector<std::uint8_t> typed = {13, 0, 0x11, 0xBA, 0x15, 0, 0, 0};
        write(folder, "netlib_setup_reply_fuzz", "typed_refused", typed, false);
    }

    // Session messages: a 209-byte offer (header, a record of kind 7, the
    // address block, link value and key) and a bare record.
    {
        std::vector<std::uint8_t> offer = {3, 2, 0x78, 0x56, 0, 0, 7, 2, 0x11, 0x22, 0x33, 0x44};
        for (std::uint8_t i = 0; offer.size() < 209; ++i) offer.push_back(static_cast<std::uint8_t>(i * 7 + 1));
        write(folder, "netlib_session_messages_fuzz", "offer", offer, false);
        write(folder, "netlib_session_messages_fuzz", "record",
              std::vector<std::uint8_t>(offer.begin() + 6, offer.begin() + 36), false);
    }

    // An animation file for bank 40: two scenes, the first with one
    // component of two layers and two footage records, one of two frames.
    {
        std::vector<std::uint8_t> file(0x420, 0);
        auto word = [&file](std::uint32_t at, std::uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
        word(0x00, 0x10), word(0x04, 0x40);
        word(0x10, 1), word(0x14, 0x100), word(0x18, 2), word(0x1C, 0x200);
        word(0x100 + 28, 2), word(0x100 + 32, 0x300);
        for (std::uint32_t l : {0x300u, 0x34Cu}) {
            word(l + 8, 0x10);
            for (std::uint32_t n = 0; n < 6; ++n) word(l + 48 + 4 * n, 0x11 + n);
        }
        file[0x300 + 73] = 0x05;
        file[0x34C + 73] = 0x3F;
        word(0x200 + 12, 2), word(0x200 + 16, 0x400), word(0x218 + 16, 0x408);
        word(0x400, 5), word(0x414, 0x10007);
        write(folder, "sprani_prepare_fuzz", "bank40", join({8}, file), false);
        write(folder, "sprani_prepare_fuzz", "bank40_step", join({8 + 43}, file), false);
    }

    write(folder, "menu_sound_bank_fuzz", "menu", join({0}, write_menu_bank(false, 300)), false);
    write(folder, "pc_sound_bank_fuzz", "effects",
          join({3}, write_sound_bank({{1, ramp_samples(64)}, {2, ramp_samples(9)}, {576, ramp_samples(4)}})), false);
    write(folder, "pc_sound_bank_fuzz", "layers", join({5}, write_sound_bank({{4, ramp_samples(32)}})), false);
    write(folder, "music_stream_fuzz", "mono",
          join({0}, encode_ogg_vorbis(sine_frames(4000, 1, 8000, 440.0), 1, 8000)), false);
    write(folder, "music_stream_fuzz", "stereo_loop",
          join({1}, encode_ogg_vorbis(sine_frames(2205, 2, 22050, 300.0), 2, 22050)), false);
    // Sound library file: a read, a fill, a rewind, a repeating fill, a read.
    write(folder, "sound_vorbis_fuzz", "reads_fills_rewind",
          join({5, 0x60, 0x02, 0x01, 0x83, 0x0C}, encode_ogg_vorbis(sine_frames(6000, 2, 22050, 500.0), 2, 22050)), false);
    // A course's request records: three categories, the selector byte 1
    // picking the one with two records.
    velora::request_fixture::Requests requests;
    requests[0] = {{1, 0}};
    requests[1] = {{16, 2}, {3, 1}};
    requests[3] = {{5, 2}, {11, 1}, {24, 0}};
    write(folder, "frontend_requests_fuzz", "three_categories", velora::request_fixture::request_file(requests));

    // Input profiles: a race-mode head, profile 0 for the pad (identity
    // buttons, the creation's axis sources and ranges), then three ticks of
    // pads: a button with the stick right, the hat with the brake, nothing.
    std::vector<std::uint8_t> input(1 + 704, 0);
    input[0] = 1;
    const auto put32 = [&input](std::size_t at, std::uint32_t v) { std::memcpy(input.data() + at, &v, 4); };
    input[1] = 1;
    std::memcpy(input.data() + 1 + 4, "VLRPCGSWITCHPAD1", 16);
    const std::uint32_t axes[7] = {8, 8, 2, 0, 4, 1, 3};
    for (std::uint32_t i = 0; i < 7; ++i) put32(1 + 20 + 4 * i, axes[i]);
    for (std::uint32_t k = 0; k < 16; ++k) put32(1 + 48 + 4 * k, k);
    for (std::uint32_t i = 0; i < 8; ++i) {
        put32(1 + 112 + 8 * i, static_cast<std::uint32_t>(-32768));
        put32(1 + 116 + 8 * i, 32767);
    }
    for (int tick = 0; tick < 3; ++tick) {
        std::uint8_t pad[72] = {};
        std::uint32_t pov = tick == 1 ? 9000 : 0xFFFFFFFF;
        std::memcpy(pad + 32, &pov, 4);
        if (tick == 0) {
            const std::int32_t x = 20000;
            std::memcpy(pad, &x, 4);
            pad[36] = 0x80;
        }
        if (tick == 1) {
            const std::int32_t z = -20000;
            std::memcpy(pad + 8, &z, 4);
        }
        input.insert(input.end(), pad, pad + 72);
    }
    write(folder, "input_profiles_fuzz", "pad_profile", input, false);

    // A lane of three runs of two flat road quads for the network-car
    // set's course routines: the head (probe, hint, grid entry, flags,
    // polygon, route), then the polygons, normals, kinds, sections, runs,
    // header and the area list at element 8 holding all six.
    {
        std::vector<std::uint8_t> lane(32 + 1024 + 768 + 16 + 64 + 64 + 64 + 64, 0);
        const auto put32 = [&lane](std::size_t at, std::uint32_t v) { std::memcpy(lane.data() + at, &v, 4); };
        const auto putf = [&lane](std::size_t at, float v) { std::memcpy(lane.data() + at, &v, 4); };
        const auto put16 = [&lane](std::size_t at, std::uint16_t v) { std::memcpy(lane.data() + at, &v, 2); };
        putf(0, 15.0f), putf(4, 150.0f), putf(8, -5.0f);
        put32(12, 0), put32(16, 8), put32(20, 0x00010000), put32(24, 3), put32(28, 0);
        const std::size_t polygons = 32, normals = polygons + 1024, kinds = normals + 768, sections = kinds + 16,
                          runs = sections + 64, header = runs + 64, lists = header + 64;
        for (std::uint32_t p = 0; p < 6; ++p) {
            const float x0 = 10.0f * static_cast<float>(p % 2), z0 = -10.0f * static_cast<float>(p / 2);
            const float v[4][3] = {{x0, 1, z0}, {x0 + 10, 1, z0}, {x0 + 10, 1.5f, z0 + 10}, {x0, 1, z0 + 10}};
            for (std::uint32_t i = 0; i < 4; ++i)
                for (std::uint32_t j = 0; j < 3; ++j) putf(polygons + 64 * p + 12 * i + 4 * j, v[i][j]);
            for (std::uint32_t i = 0; i < 4; ++i) putf(normals + 48 * p + 12 * i + 4, 1.0f);
            lane[kinds + p] = 1;
            put16(sections + 2 * p, static_cast<std::uint16_t>(p / 2));
        }
        for (std::uint16_t r = 0; r < 3; ++r) put16(runs + 4 * r, static_cast<std::uint16_t>(2 * r)), put16(runs + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
        put32(header + 8, 6), put32(header + 12, 6);
        put16(lists + 16, 6);
        for (std::uint16_t p = 0; p < 6; ++p) put16(lists + 18 + 2 * p, p);
        write(folder, "network_cars_course_fuzz", "three_runs", lane, false);
        put32(12, 4), put32(28, 1);  // lane 1 first, then lane 0; the grouped branch lookup
        write(folder, "network_cars_course_fuzz", "three_runs_lane_hint_4", lane, false);
    }

    // Two LAN cars of the collision pass, B's box moving into A's from the
    // front: both with state bit 0, race state 16, game mode 4; the same
    // pair with a count of -1 (by slot) and with participant 8 (refused).
    {
        std::vector<std::uint8_t> pass(8 + 224 * 2, 0);
        // The traffic twins target's input: byte 0 picks the collision pass.
        const auto twin_pass = [&pass] {
            std::vector<std::uint8_t> v{0};
            v.insert(v.end(), pass.begin(), pass.end());
            return v;
        };
        const auto put32 = [&pass](std::size_t at, std::uint32_t v) { std::memcpy(pass.data() + at, &v, 4); };
        const auto putf = [&pass](std::size_t at, float v) { std::memcpy(pass.data() + at, &v, 4); };
        put32(0, 2u | (16u << 8) | (4u << 16));
        put32(4, 3);
        for (std::uint32_t k = 0; k < 2; ++k) {
            const std::size_t car = 8 + 224 * k;
            put32(car + 0, 1);                          // +4 flags
            put32(car + 8, k);                          // +16 participant, model 0
            putf(car + 12, 0), putf(car + 16, 0), putf(car + 20, 1.5f * static_cast<float>(k));
            putf(car + 44, 0), putf(car + 48, 0), putf(car + 52, 4.0f * static_cast<float>(k));  // +364
            putf(car + 32, k == 0 ? 0.5f : -0.5f);      // +40 velocity z
            putf(car + 64, 0.5f);                       // +452 speed
            putf(car + 88, 1.0f);                       // +768 ranking
            put32(car + 104, 1u << 8);                  // +821 one box
            putf(car + 144, 1.0f), putf(car + 148, 1.0f), putf(car + 152, 2.0f);  // x max, height, z max
            putf(car + 156, -1.0f), putf(car + 160, -2.0f), putf(car + 164, 2.5f);  // x min, z min, radius
        }
        write(folder, "network_cars_collision_fuzz", "touching_pair", pass, false);
        write(folder, "twins_traffic_fuzz", "touching_pair", twin_pass(), false);
        // Its contact helpers (byte 0 from 0xA0) over the same pair: cars 0
        // and 1, group 0 of each, a ratio of 0.75 (sound row 0).
        for (std::uint8_t pick = 0; pick < 20; ++pick) {
            std::vector<std::uint8_t> v{static_cast<std::uint8_t>(0xA0 + pick), 0, 1, 0};
            const float ratio = 0.75f;
            v.resize(8);
            std::memcpy(v.data() + 4, &ratio, 4);
            v.insert(v.end(), pass.begin(), pass.end());
            // The edge hit's corner path (from the second car's record):
            // from outside car 0's box across its x max edge to inside, the
            // direction pointing in.
            if (pick == 17)
                for (std::size_t i = 0; const float f : {2.0f, 0.0f, 0.25f, 0.5f, 0.0f, 0.5f, -1.0f, 1.0f, 1.0f})
                    std::memcpy(v.data() + 8 + 8 + 224 + 4 * i++, &f, 4);
            // The gear speeds' parameter rows (from the second car's record)
            // of a five-gear column: wheel, tyre, seven ratios, final drive,
            // the shift numerators, idle and reverse.
            if (pick == 19) {
                v[3] = 5;
                for (std::size_t i = 0; const float f : {0.3f, 1.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.8f, 3.2f, 4.0f,
                                                         6000.0f, 5500.0f, 5000.0f, 4500.0f, 7000.0f, 800.0f, 5000.0f})
                    std::memcpy(v.data() + 8 + 8 + 224 + 4 * i++, &f, 4);
            }
            write(folder, "twins_traffic_fuzz", "contact_" + std::to_string(pick), v, false);
            // The course position difference (pick 16) of the two cars'
            // probes {type, -, position, key}: by stage levels (same key,
            // other keys, other types; stages one, two and four levels
            // apart on other types, where only the levels' test answers),
            // plainly (spawned with a wrap length; the network race with a
            // session); by levels in a session outside a network race,
            // spawned from type 0 onto another key, the keys the other way
            // round and type 2 on one key; plainly with the cars' order
            // and types the other way round.
            if (pick == 16) {
                struct Diff {
                    const char* name;
                    std::uint8_t modes, wrap;
                    std::uint32_t type_a, position_a, key_a, type_b, position_b, key_b;
                };
                for (const Diff& d : {Diff{"levels_same_key", 0, 0, 0, 10, 1, 0, 3, 1},
                                      Diff{"levels_other_keys", 0, 0, 0, 10, 1, 0, 3, 3},
                                      Diff{"levels_other_types", 0, 0, 0, 10, 1, 1, 3, 1},
                                      Diff{"levels_type_1_other_keys", 1, 0, 1, 10, 1, 0, 3, 2},
                                      Diff{"levels_one_ahead_other_types", 0, 0, 0, 10, 1, 1, 3, 0},
                                      Diff{"levels_two_ahead_other_types", 0, 0, 0, 10, 3, 1, 3, 0},
                                      Diff{"levels_two_behind_other_types", 0, 0, 1, 10, 0, 0, 3, 3},
                                      Diff{"levels_four_ahead_other_types", 0, 0, 2, 10, 14, 3, 3, 0},
                                      Diff{"plain_other_types", 1, 5, 0, 10, 1, 1, 3, 1},
                                      Diff{"plain_same_type", 1, 5, 2, 10, 1, 2, 30, 1},
                                      Diff{"network_session", 6, 0, 0, 10, 1, 1, 3, 1},
                                      Diff{"levels_session_outside_a_network_race", 4, 0, 0, 10, 1, 1, 3, 1},
                                      Diff{"levels_spawned_type_0_other_keys", 1, 0, 0, 10, 1, 1, 3, 2},
                                      Diff{"levels_same_type_other_keys_reversed", 0, 0, 0, 10, 3, 0, 3, 1},
                                      Diff{"levels_type_2_same_key", 0, 0, 2, 10, 1, 0, 3, 1},
                                      Diff{"plain_other_types_behind", 1, 5, 1, 3, 1, 0, 10, 1},
                                      Diff{"plain_other_types_reversed", 1, 5, 0, 3, 1, 1, 10, 1}}) {
                    std::vector<std::uint8_t> c = v;
                    c[4] = d.modes, c[5] = d.wrap;
                    const std::uint32_t words[2][4] = {{d.type_a, 0, d.position_a, d.key_a}, {d.type_b, 0, d.position_b, d.key_b}};
                    for (std::size_t car = 0; car < 2; ++car)
                        std::memcpy(c.data() + 8 + 8 + 224 * car, words[car], 16);
                    write(folder, "twins_traffic_fuzz", std::string("contact_course_diff_") + d.name, c, false);
                }
            }
            // Contact helpers at the states their cases' edges turn on. A
            // car's record in the input: +12 position, +24 velocity, the box
            // bounds at +144 (x max), +152 (z max), +156 (x min) and +160
            // (z min); the picked group's contact records from +64, 40 bytes
            // each (flag word, normal, inner and outer points); the box's
            // corner words from +184.
            {
                const auto put_floats = [](std::vector<std::uint8_t>& c, std::size_t at, std::initializer_list<float> fs) {
                    for (const float f : fs) std::memcpy(c.data() + at, &f, 4), at += 4;
                };
                const auto car_at = [](std::size_t car) { return std::size_t{8 + 8 + 224 * car}; };
                const auto contact = [&](std::vector<std::uint8_t>& c, std::size_t car, std::size_t j, float depth,
                                         float nx, float nz) {
                    const std::uint32_t flag = 1;
                    const std::size_t at = car_at(car) + 64 + 40 * j;
                    std::memcpy(c.data() + at, &flag, 4);
                    put_floats(c, at + 4, {nx, 0.0f, nz, depth * nx, 0.0f, depth * nz, 0.0f, 0.0f, 0.0f});
                };
                const auto clear_contacts = [&](std::vector<std::uint8_t>& c, std::size_t car) {
                    std::memset(c.data() + car_at(car) + 64, 0, 160);
                };
                // The contact side (pick 0) with one corner of car 0's box
                // set, each in turn (bit 0 of the words from +184).
                if (pick == 0)
                    for (std::size_t corner = 0; corner < 4; ++corner) {
                        std::vector<std::uint8_t> c = v;
                        const std::uint32_t set = 1;
                        std::memset(c.data() + car_at(0) + 184, 0, 16);
                        std::memcpy(c.data() + car_at(0) + 184 + 4 * corner, &set, 4);
                        write(folder, "twins_traffic_fuzz", "contact_side_corner_" + std::to_string(corner), c, false);
                    }
                // The hit kind (pick 13) at a closing speed of exactly the
                // hard threshold (8): A at 8 along the line to B.
                if (pick == 13) {
                    std::vector<std::uint8_t> c = v;
                    put_floats(c, car_at(0) + 12, {0.0f, 0.0f, 0.0f, 8.0f, 0.0f, 0.0f});
                    put_floats(c, car_at(1) + 12, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
                    write(folder, "twins_traffic_fuzz", "contact_hit_kind_at_the_hard_speed", c, false);
                }
                // The edge hit (pick 17) of a corner that stays inside car
                // 0's box ([-1, 1] both ways) moving away from its x min, then
                // its z min, edge: the edge behind it is the one found.
                if (pick == 17) {
                    for (const bool along_z : {false, true}) {
                        std::vector<std::uint8_t> c = v;
                        put_floats(c, car_at(0) + 144, {1.0f});
                        put_floats(c, car_at(0) + 152, {1.0f, -1.0f});
                        put_floats(c, car_at(0) + 160, {-1.0f});
                        const float from = 0.25f, to = 0.5f;
                        if (along_z)
                            put_floats(c, car_at(1), {0.5f, 0.0f, from, 0.5f, 0.0f, to, 0.0f, 0.0f, 1.0f});
                        else
                            put_floats(c, car_at(1), {from, 0.0f, 0.5f, to, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f});
                        write(folder, "twins_traffic_fuzz",
                              std::string("contact_edge_hit_inside_off_the_") + (along_z ? "z" : "x") + "_min_edge", c,
                              false);
                    }
                }
                // The deepest contact (pick 2) of a group whose second contact
                // is the deeper; the separation (pick 3) of two cars whose
                // groups both hold one, the first car's the shallower, then
                // the deeper, then as deep.
                if (pick == 2) {
                    std::vector<std::uint8_t> c = v;
                    clear_contacts(c, 0);
                    contact(c, 0, 0, 0.25f, 1.0f, 0.0f);
                    contact(c, 0, 2, 0.5f, 0.0f, 1.0f);
                    write(folder, "twins_traffic_fuzz", "contact_longest_the_later_deeper", c, false);
                }
                if (pick == 3) {
                    for (const auto& [name, first] : {std::pair{"shallower", 0.25f}, {"deeper", 0.75f}, {"as_deep", 0.5f}}) {
                        std::vector<std::uint8_t> c = v;
                        clear_contacts(c, 0);
                        clear_contacts(c, 1);
                        contact(c, 0, 0, first, 1.0f, 0.0f);
                        contact(c, 1, 1, 0.5f, 0.0f, 1.0f);
                        write(folder, "twins_traffic_fuzz", std::string("contact_separate_first_") + name, c, false);
                    }
                }
            }
            // The contact side (pick 0) from a record of face 1 exactly at
            // the half of its edge (+888 the face, +892 the position along).
            if (pick == 0) {
                std::vector<std::uint8_t> c = v;
                const std::uint32_t face = 1;
                const float half = 0.5f;
                std::memcpy(c.data() + 8 + 8 + 4 * 44, &face, 4);
                std::memcpy(c.data() + 8 + 8 + 4 * 45, &half, 4);
                write(folder, "twins_traffic_fuzz", "contact_side_at_half", c, false);
            }
            // The contact boost (pick 4) of car 0 in hit code 7 (word +752
            // 0x1D) with its speed (+452) above the rig's limit of 20, at it
            // and NaN, which the game's compare lets through; its velocity
            // (+32) with three components that differ, so that each stored
            // one shows.
            if (pick == 4) {
                struct Boost {
                    const char* name;
                    std::uint32_t speed;
                };
                for (const Boost& b : {Boost{"above", std::bit_cast<std::uint32_t>(40.0f)},
                                       Boost{"at_limit", std::bit_cast<std::uint32_t>(20.0f)},
                                       Boost{"nan_speed", 0x7FC00000u}}) {
                    std::vector<std::uint8_t> c = v;
                    const std::uint32_t hit = 0x1D;
                    std::memcpy(c.data() + 8 + 8 + 4 * 16, &b.speed, 4);
                    std::memcpy(c.data() + 8 + 8 + 4 * 20, &hit, 4);
                    for (std::size_t i = 0; const float f : {3.0f, -1.0f, 2.0f})
                        std::memcpy(c.data() + 8 + 8 + 4 * (6 + i++), &f, 4);
                    write(folder, "twins_traffic_fuzz", std::string("contact_boost_") + b.name, c, false);
                }
            }
            // The car work's clear (pick 18) of a work whose state bits 24
            // and 26 are set: the clear takes bit 24 down and leaves 26.
            if (pick == 18) {
                std::vector<std::uint8_t> c = v;
                const std::uint32_t flags = 0x05000001;
                std::memcpy(c.data() + 8 + 8, &flags, 4);
                write(folder, "twins_traffic_fuzz", "contact_clear_state_bits", c, false);
            }
            // The rival reaction (pick 12) reaching its kind by the other
            // car's hit code (3, 6 and 7: light, light, medium), that car
            // flagged 0x80001; and with the first car's corner side 0
            // (touching) or none.
            if (pick == 12) {
                for (const std::uint32_t code : {3u, 6u, 7u}) {
                    std::vector<std::uint8_t> c = v;
                    const std::uint32_t flags = 0x80001, hit = code << 2, none = 0xFFFFFFFF;
                    std::memcpy(c.data() + 8 + 8 + 224, &flags, 4);
                    std::memcpy(c.data() + 8 + 8 + 224 + 4 * 20, &hit, 4);
                    for (std::size_t car = 0; car < 2; ++car) std::memcpy(c.data() + 8 + 8 + 224 * car + 4 * 44, &none, 4);
                    write(folder, "twins_traffic_fuzz", "contact_rival_hit_code_" + std::to_string(code), c, false);
                }
                for (const std::uint32_t side : {0u, 2u, 0xFFFFFFFFu}) {
                    std::vector<std::uint8_t> c = v;
                    for (std::size_t car = 0; car < 2; ++car) std::memcpy(c.data() + 8 + 8 + 224 * car + 4 * 44, &side, 4);
                    write(folder, "twins_traffic_fuzz", "contact_rival_corner_side_" + std::to_string(side & 0xF), c, false);
                }
            }
            // The hit kind (pick 13) on a second car of class 2 and 3, the
            // last light class and the first heavy one, closing slowly and
            // at 80 units a frame.
            if (pick == 13)
                for (const std::uint32_t cls : {2u, 3u})
                    for (const float speed : {0.5f, 40.0f}) {
                        std::vector<std::uint8_t> c = v;
                        std::memcpy(c.data() + 8 + 8 + 224 + 4 * 24, &cls, 4);
                        const float toward = -speed;
                        std::memcpy(c.data() + 8 + 8 + 32, &speed, 4);
                        std::memcpy(c.data() + 8 + 8 + 224 + 32, &toward, 4);
                        write(folder, "twins_traffic_fuzz",
                              "contact_hit_kind_class_" + std::to_string(cls) + (speed > 1 ? "_hard" : "_soft"), c,
                              false);
                    }
        }
        put32(0, 0xFFu | (16u << 8) | (4u << 16));
        write(folder, "network_cars_collision_fuzz", "touching_pair_by_slot", pass, false);
        write(folder, "twins_traffic_fuzz", "touching_pair_by_slot", twin_pass(), false);
        put32(0, 2u | (16u << 8) | (4u << 16));
        put32(8 + 224 + 8, 8);
        write(folder, "network_cars_collision_fuzz", "participant_8", pass, false);
        write(folder, "twins_traffic_fuzz", "participant_8", twin_pass(), false);
    }
    // The separation (byte 0 0xA3) of a car's two box groups whose deepest
    // contacts are both a few units of the smallest single long: the second
    // rounds up to the first's length as a single but lies below it as the
    // x87 leaves it, so the first block's push is taken. The input as found.
    {
        const std::string hex =
            "a39a9a9a9a9a9a9a9a9a9a0001000000403f02100400030000000100000000000000b7b7b7b7b7b7b7b7b7b7b7b7b7b7"
            "b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7"
            "00000000000000f9ffffff0000000000d0010000000000000000003f0000000000000000000000000000000000004000"
            "00803f0000003f00004040000000000000803f0000804000000000000000000000000000000000000000400000803f00"
            "00003f00004040000000000000803f00008040000080bf0000c03f0000a040000000c0000000400000c040000040c000"
            "0020400000e040000080c000004040000000410000a0c000006040000010410000c0c000008040000020410000e0c000"
            "00904000003041000000c10000a0400040004041000010c10000b04000005041000020c10000c04000006041000030c1"
            "0000d04000007041000040c10000e04000008041000050c10000f04000008841000060c10000004100009041000070c1"
            "00000841000000000000803f00008040000080bf0000c03f0000a040000000c0000000400000c0400000000040000000"
            "00000000000000000000000000000080bf0000c03f0000a040000000c0000000400000c040000040c0000020400000e0"
            "40000080c000004040000000410000a0c000006040000010410000c0c000008040000020410000e0c000009040000030"
            "41000000c10000a0400040004041000010c10000b04000005041000020c10000c04000006041000030c10000d0400000"
            "7041000040c10000e04000008041000050c10000f04000008841000060c10000004100009041000070c1000008410000"
            "00000000803f00008040000080bf0000c03f0000a040000000c0000000400000c0400000000040000000000000000000"
            "00000000000000000040";
        write(folder, "twins_traffic_fuzz", "contact_separate_subnormal_depths", hex_bytes(hex), false);
    }

    // The traffic twins' LAN car rows (byte 0 0x90 the parameter column,
    // 0x91 the construction; fuzz/twins_traffic_cars.h): a LAN race and a
    // race outside it, the settings record's car mode byte at 1, the last
    // entry of a full queue, the models on each side of the pairs' split and
    // one past the tables, six and seven gears, an idle speed past the
    // 32-bit engine speed or infinite, a column past the table, a latched
    // queue fault, a queue position below the first entry, a queue (and a
    // full one) whose entries are all built.
    {
        struct Car {
            const char* name;
            std::uint8_t pick, cls, mode, variant, word, model, next, filled, g0, g1, past, idle;
            float speed;
            std::uint8_t fault = 0;
        };
        for (const Car& c : {Car{"lan_car_column_lan", 0x90, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_column_outside_word", 0x90, 1, 2, 0, 7, 20, 1, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_column_settings_byte", 0x90, 0, 4, 1, 0, 5, 1, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_column_model_14", 0x90, 0, 2, 0, 0, 14, 1, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_column_model_15", 0x90, 0, 2, 0, 0, 15, 1, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_column_model_30", 0x90, 0, 2, 0, 0, 30, 1, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_build_lan", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 1, 0, 0, 0},
                             Car{"lan_car_build_settings_byte", 0x91, 0, 4, 1, 7, 5, 1, 3, 4, 1, 0, 0, 0},
                             Car{"lan_car_build_outside", 0x91, 1, 2, 0, 7, 20, 1, 3, 2, 1, 0, 0, 0},
                             Car{"lan_car_build_model_15", 0x91, 0, 2, 0, 0, 15, 1, 3, 4, 1, 0, 0, 0},
                             Car{"lan_car_build_last_entry", 0x91, 0, 4, 0, 0, 29, 15, 16, 6, 0, 0, 0, 0},
                             Car{"lan_car_build_seven_gears", 0x91, 0, 4, 0, 0, 5, 1, 3, 7, 0, 0, 0, 0},
                             Car{"lan_car_build_engine_past", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 1, 3.0e8f},
                             Car{"lan_car_build_column_past", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0xB9, 0, 0},
                             Car{"lan_car_build_fault_latched", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 0, 0, 1},
                             Car{"lan_car_build_queue_position_negative", 0x91, 0, 4, 0, 0, 5, 0xFF, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_build_queue_used_up", 0x91, 0, 4, 0, 0, 5, 3, 3, 4, 0, 0, 0, 0},
                             Car{"lan_car_build_full_queue_used_up", 0x91, 0, 4, 0, 0, 5, 16, 16, 4, 0, 0, 0, 0},
                             Car{"lan_car_build_model_30", 0x91, 0, 2, 0, 0, 30, 1, 3, 4, 1, 0, 0, 0},
                             Car{"lan_car_build_engine_infinite", 0x91, 0, 4, 0, 0, 5, 1, 3, 4, 0, 0, 1,
                                 std::numeric_limits<float>::infinity()}}) {
            std::vector<std::uint8_t> v{c.pick, c.cls, c.mode, c.variant, c.word, 0, c.model, c.next, c.filled,
                                        c.g0, c.g1, 0, c.past, 0x11, c.idle, c.fault};
            v.resize(20);
            std::memcpy(v.data() + 16, &c.speed, 4);
            write(folder, "twins_traffic_fuzz", c.name, v, false);
        }
    }

    // The course twin table's lane: six polygons in three runs of two
    // (sections 0, 0, 1, 1, 2, 2; run table entries (0, 1), (2, 3), (4, 5)),
    // three length indices; each lookup of the table's cases around a hint,
    // from the run table and over the branch lookup's route codes.
    {
        std::vector<std::uint8_t> lane(32 + 64 + 64 + 32, 0);
        const auto put32 = [&lane](std::size_t at, std::uint32_t v) { std::memcpy(lane.data() + at, &v, 4); };
        const auto put16 = [&lane](std::size_t at, std::uint16_t v) { std::memcpy(lane.data() + at, &v, 2); };
        for (std::uint16_t p = 0; p < 6; ++p) put16(32 + 2 * p, static_cast<std::uint16_t>(p / 2));
        for (std::uint16_t r = 0; r < 3; ++r)
            put16(96 + 4 * r, static_cast<std::uint16_t>(2 * r)), put16(96 + 4 * r + 2, static_cast<std::uint16_t>(2 * r + 1));
        put32(16, 3), put32(20, 6), put32(24, 6);
        struct Lookup {
            const char* name;
            std::uint8_t branch, lane, flag;
            std::int16_t length;
            std::uint32_t route, hint;
        };
        for (const Lookup& l : {Lookup{"primary_no_hint", 0, 0, 0, 1, 0, 0xFFFFFFFF},
                                Lookup{"primary_hint_beyond", 0, 0, 0, 2, 0, 6},
                                Lookup{"primary_table_flag", 0, 0, 1, 1, 0, 5},
                                Lookup{"primary_hint_in_run", 0, 0, 0, 1, 0, 3},
                                Lookup{"primary_after_hint", 0, 0, 0, 2, 0, 1},
                                Lookup{"primary_before_hint", 0, 0, 0, 0, 0, 5},
                                Lookup{"primary_clamped", 0, 0, 0, 9, 0, 0},
                                Lookup{"primary_hint_below_minus_one", 0, 0, 0, 1, 0, 0xFFFFFFFE},
                                Lookup{"branch_plain_0", 1, 2, 0, 0, 100, 0},
                                Lookup{"branch_plain_1", 1, 2, 0, 1, 100, 0},
                                Lookup{"branch_grouped_101", 1, 2, 0, 1, 101, 0},
                                Lookup{"branch_grouped_103", 1, 2, 0, 2, 103, 0}}) {
            lane[0] = l.branch, lane[1] = l.lane, lane[2] = l.flag;
            put16(6, static_cast<std::uint16_t>(l.length));
            put32(8, l.route), put32(12, l.hint);
            write(folder, "twins_course_fuzz", l.name, lane, false);
        }
        // A group from polygon 0 to 2, stepped over by the grouped lookup.
        put16(160, 0x400), put16(164, 0x800);
        lane[0] = 1, lane[1] = 2;
        put16(6, 1), put32(8, 101);
        write(folder, "twins_course_fuzz", "branch_group_0_to_2", lane, false);
        // The road height in spline mode on lane 2, whose runs past length
        // index 0 are each twin's own (the plain branch run's end): only the
        // probe's height differs, as the ruling keeps.
        write(folder, "twins_course_fuzz", "road_height_spline_branch_lane",
              std::vector<std::uint8_t>{0xC7, 0x05, 0x02, 0x01, 0xF6, 0xFF, 0xFF, 0xFF, 0xFF, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xC0, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false);
        // The last run (sections 2) under a group that closes on the last
        // polygon and under one that never closes, both route codes; and the
        // grouped lookup on a lane whose polygon table the file left out.
        put16(160, 0), put16(164, 0);
        for (const std::uint16_t close : {0x800, 0})
            for (const std::uint32_t route : {101u, 103u}) {
                put16(168, 0x400), put16(170, close);
                put16(6, 2), put32(8, route);
                write(folder, "twins_course_fuzz",
                      std::string("branch_last_run_group_") + (close != 0 ? "closed_" : "unclosed_") + std::to_string(route),
                      lane, false);
            }
        put16(168, 0), put16(170, 0);
        // A group opening inside the run of length index 1 (polygons 2 and
        // 3) at its second polygon, that never closes and that closes on
        // the last polygon.
        for (const std::uint16_t close : {0, 0x800}) {
            put16(166, 0x400), put16(170, close);
            put16(6, 1), put32(8, 101);
            write(folder, "twins_course_fuzz",
                  std::string("branch_group_opening_in_the_run_") + (close != 0 ? "closed_on_the_last" : "unclosed"), lane,
                  false);
        }
        put16(166, 0), put16(170, 0);
        lane[3] = 2;
        put16(6, 1), put32(8, 101);
        write(folder, "twins_course_fuzz", "branch_grouped_without_polygons", lane, false);
        // A header whose section polygon count has its top bit set, for the
        // lane-0 lookup from a hint and without one and for the branch
        // lookup: both twins refuse it.
        lane[3] = 0;
        put32(24, 0xFFFFFFFF);
        for (const std::uint32_t hint : {3u, 0xFFFFFFFFu}) {
            lane[0] = 0, lane[1] = 0, lane[2] = 0;
            put16(6, 1), put32(8, 0), put32(12, hint);
            write(folder, "twins_course_fuzz",
                  std::string("primary_negative_polygon_count_") + (hint == 3 ? "hint" : "no_hint"), lane, false);
        }
        lane[0] = 1, lane[1] = 2;
        put16(6, 1), put32(8, 100);
        write(folder, "twins_course_fuzz", "branch_negative_polygon_count", lane, false);
        put32(24, 6);
        // Both lookups on a lane whose header the file left out, which find
        // no run; the grouped lookup of a length index no polygon holds; the
        // lane-0 lookup of a negative length index from a hint.
        lane[3] = 1;
        lane[0] = 0, lane[1] = 0;
        put16(6, 1), put32(8, 0), put32(12, 0xFFFFFFFF);
        write(folder, "twins_course_fuzz", "primary_without_header", lane, false);
        lane[0] = 1, lane[1] = 2;
        put32(8, 100);
        write(folder, "twins_course_fuzz", "branch_without_header", lane, false);
        lane[3] = 0;
        put16(6, 7), put32(8, 101);
        write(folder, "twins_course_fuzz", "branch_grouped_no_such_length", lane, false);
        lane[0] = 0, lane[1] = 0;
        put16(6, static_cast<std::uint16_t>(-1)), put32(8, 0), put32(12, 3);
        write(folder, "twins_course_fuzz", "primary_negative_length_from_a_hint", lane, false);
        // Sections 0, 0, 2, 2, 3, 3: length index 1 held by no polygon,
        // sought from a hint before it and from one after it.
        const std::uint16_t gapped[6] = {0, 0, 2, 2, 3, 3};
        for (std::uint16_t p = 0; p < 6; ++p) put16(32 + 2 * p, gapped[p]);
        for (const std::uint32_t hint : {0u, 4u}) {
            put16(6, 1), put32(12, hint);
            write(folder, "twins_course_fuzz",
                  std::string("primary_missing_length_") + (hint == 0 ? "after_the_hint" : "before_the_hint"), lane, false);
        }
        for (std::uint16_t p = 0; p < 6; ++p) put16(32 + 2 * p, static_cast<std::uint16_t>(p / 2));
    }
    // The course target's race area answers (byte 0 from 0x80): the two
    // course transforms, and the area angles of lane 0 and of lane 2.
    for (const auto& [pick, lane, name] : {std::tuple<std::uint8_t, std::uint8_t, const char*>{0x80, 0, "area_transform_0"},
                                           {0x81, 0, "area_transform_other"},
                                           {0x82, 0, "area_angles_lane_0"},
                                           {0x82, 2, "area_angles_lane_2"}})
        write(folder, "twins_course_fuzz", name, std::vector<std::uint8_t>{pick, lane, 0, 0, 0}, false);
    // The time-mark cues of counts 0 (both), 100, 160, 339 and 340 (none).
    for (const std::int32_t count : {0, 100, 160, 339, 340}) {
        std::vector<std::uint8_t> in(5, 0x83);
        std::memcpy(in.data() + 1, &count, 4);
        write(folder, "twins_course_fuzz", "cues_" + std::to_string(count), in, false);
    }
    // Its road height at a course type over the laid world (byte 0 from
    // 0xC0): lanes at heights 1, 0 and 5 lifted by 100 and 200, every kind 1;
    // the twin table's probes: lane 0, lane 2, lane 2 without its grid, lane
    // 3 falling back to lane 0, nothing under the probe, a zero area entry,
    // a kind-0 polygon, and nothing under the probe without lane 1's grid.
    {
        struct Height {
            const char* name;
            std::uint8_t type, drop;
            float x, z;
            std::uint8_t kind0;
        };
        for (const Height& h : {Height{"height_lane_0", 0, 0, 15, -5, 1}, Height{"height_lane_2", 2, 0, 5, -15, 1},
                                Height{"height_lane_2_no_grid", 2, 1, 5, 5, 1}, Height{"height_lane_3", 3, 0, 5, 5, 1},
                                Height{"height_nothing_under", 0, 0, 500, 500, 1},
                                Height{"height_zero_entry", 0, 2, 5, 5, 1}, Height{"height_kind_0", 0, 0, 5, 5, 0},
                                Height{"height_nothing_no_lane_1_grid", 0, 8, 500, 500, 1}}) {
            std::vector<std::uint8_t> in(56 + 72, 0);
            const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
            in[0] = 0xC0, in[1] = h.type, in[2] = 0, in[3] = h.drop;
            putf(4, h.x), putf(8, 150.0f), putf(12, h.z);
            putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
            for (std::size_t k = 36; k < 54; ++k) in[k] = 1;
            in[36] = h.kind0;
            write(folder, "twins_course_fuzz", h.name, in, false);
        }
        // The ground under the probe by the predicted lane (byte 0 0xC2):
        // lane 0 predicted, lane 1 predicted, and a history of nine lane-1
        // slots that turns the prediction to lane 1.
        for (const auto& [name, index_and_lane, slots] :
             {std::tuple<const char*, std::uint8_t, std::uint16_t>{"ground_lane_0", 0x00, 0},
              {"ground_lane_1", 0x10, 0}, {"ground_history_to_lane_1", 0x03, 0x01FF}, {"ground_zero_entry", 0x00, 0}}) {
            std::vector<std::uint8_t> in(56 + 72, 0);
            const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
            in[0] = 0xC2, in[1] = index_and_lane;
            // The last: the cell under the probe names area entry 0, whose
            // list holds the polygon the surface query then finds.
            if (std::string(name) == "ground_zero_entry") in[3] = 2;
            putf(4, 15.0f), putf(8, 150.0f), putf(12, -5.0f);
            putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
            for (std::size_t k = 36; k < 54; ++k) in[k] = 1;
            std::memcpy(in.data() + 54, &slots, 2);
            write(folder, "twins_course_fuzz", name, in, false);
        }
        // The road info of a placement over the same world (odd byte 0):
        // lane 0 by the run table and around a hint, lane 2 by its plain
        // and grouped routes, lane 3 not loaded.
        struct Info {
            const char* name;
            std::uint8_t lane, route;
            std::int16_t length, hint;
            // Byte 3 of the world (twins_course_world.h): 4 clears lane 1's
            // polygon table, its run found all the same.
            std::uint8_t drop = 0;
        };
        for (const Info& i : {Info{"road_info_lane_0", 0, 0, 1, -1}, Info{"road_info_lane_0_hint", 0, 0, 2, 3},
                              Info{"road_info_lane_2_plain", 2, 1, 1, -1}, Info{"road_info_lane_2_grouped", 2, 2, 0, -1},
                              Info{"road_info_lane_3", 3, 0, 1, -1},
                              Info{"road_info_lane_1_without_polygons", 1, 0, 1, -1, 4}}) {
            std::vector<std::uint8_t> in(56 + 72, 0);
            const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
            in[0] = 0xC1, in[1] = i.lane, in[2] = i.route, in[3] = i.drop;
            std::memcpy(in.data() + 4, &i.length, 2);
            std::memcpy(in.data() + 6, &i.hint, 2);
            putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
            for (std::size_t k = 36; k < 54; ++k) in[k] = 1;
            write(folder, "twins_course_fuzz", i.name, in, false);
        }
        // The road placement over the context's course world (byte 0 0xC3):
        // six runs of three kind-1 quads, four units long, flat then
        // climbing, keys 0 to 5; a position on a flat run and on a climbing
        // one without a hint, one from a hint, one past the last key, and
        // one over corners lifted apart (a banked run).
        struct Place {
            const char* name;
            std::int16_t position;
            std::uint8_t hint;
            bool banked;
        };
        for (const Place& p : {Place{"placement_flat", 1, 0x80, false}, Place{"placement_climbing", 3, 0x80, false},
                               Place{"placement_from_a_hint", 4, 9, false}, Place{"placement_past_the_keys", 9, 0x80, false},
                               Place{"placement_banked", 2, 0x80, true}}) {
            std::vector<std::uint8_t> in(40 + 2 * 18, 0);
            in[0] = 0xC3, in[1] = 5, in[2] = 2;
            std::memcpy(in.data() + 3, &p.position, 2);
            in[5] = p.hint;
            for (std::size_t r = 0; r < 6; ++r) {
                in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
                in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
                in[11 + 5 * r] = 1;
            }
            if (p.banked)
                for (std::size_t q = 6; q < 9; ++q) in[40 + 2 * q] = 16, in[41 + 2 * q] = static_cast<std::uint8_t>(-8);
            write(folder, "twins_course_fuzz", p.name, in, false);
        }
        // The route progress (0xC4) and the local player's (0xC5) over the
        // same course: a car a quarter into the first run, one midway along
        // a climbing run, one on a banked run, and a length index past the
        // keys.
        struct Progress {
            const char* name;
            std::uint8_t pick;
            float x, z;
            std::int16_t length;
            bool banked;
        };
        for (const Progress& g : {Progress{"progress_first_run", 0xC4, 0, -1, 0, false},
                                  Progress{"progress_climbing", 0xC4, 2, -14, 3, false},
                                  Progress{"progress_banked", 0xC4, -1, -10, 2, true},
                                  Progress{"progress_past_the_keys", 0xC4, 0, -1, 9, false},
                                  Progress{"progress_local_player", 0xC5, 1, -6, 1, false},
                                  Progress{"progress_local_banked", 0xC5, -1, -10, 2, true},
                                  // The local player's through the player car
                                  // control's call service (0xCA), and one
                                  // before the first key, which both refuse.
                                  Progress{"control_progress_local_player", 0xCA, 1, -6, 1, false},
                                  Progress{"control_progress_banked", 0xCA, -1, -10, 2, true},
                                  Progress{"control_progress_before_the_keys", 0xCA, 0, -1, -1, false}}) {
            std::vector<std::uint8_t> in(96, 0);
            in[0] = g.pick, in[1] = 5, in[2] = 2;
            for (std::size_t r = 0; r < 6; ++r) {
                in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
                in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
                in[11 + 5 * r] = 1;
            }
            if (g.banked)
                for (std::size_t q = 6; q < 9; ++q) in[40 + 2 * q] = 16, in[41 + 2 * q] = static_cast<std::uint8_t>(-8);
            const float y = 0.5f;
            std::memcpy(in.data() + 76, &g.x, 4);
            std::memcpy(in.data() + 80, &y, 4);
            std::memcpy(in.data() + 84, &g.z, 4);
            std::memcpy(in.data() + 89, &g.length, 2);
            const std::uint16_t course = static_cast<std::uint16_t>(g.length * 4);
            std::memcpy(in.data() + 91, &course, 2);
            in[93] = 2;
            write(folder, "twins_course_fuzz", g.name, in, false);
        }
        // A car far from the run its placement names (a course position
        // beyond 256): its two distances are large and their sum the run's
        // length, and the two rules' quotients part by far more than a
        // ten-thousandth of the progress, within the bound of their roundings.
        {
            std::vector<std::uint8_t> in(96, 0);
            in[0] = 0xC4, in[1] = 5, in[2] = 2;
            for (std::size_t r = 0; r < 6; ++r) {
                in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
                in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
                in[11 + 5 * r] = 1;
            }
            const float x = 0.0f, y = -131073.0f, z = 131073.0f;
            const std::int16_t length = 1;
            const std::uint16_t course = 257;
            std::memcpy(in.data() + 76, &x, 4);
            std::memcpy(in.data() + 80, &y, 4);
            std::memcpy(in.data() + 84, &z, 4);
            std::memcpy(in.data() + 89, &length, 2);
            std::memcpy(in.data() + 91, &course, 2);
            in[93] = 1;
            write(folder, "twins_course_fuzz", "progress_far_from_its_run", in, false);
        }
        // The route progress and the local player's of a car on a branch
        // lane (the course's block admitted as lane 2 too, byte 7's bit 0),
        // by the plain and the grouped route, and past the branch's keys.
        struct Branch {
            const char* name;
            std::uint8_t pick, route;
            std::int16_t length;
        };
        for (const Branch& b : {Branch{"progress_branch_plain", 0xC4, 1, 1}, Branch{"progress_branch_grouped", 0xC4, 2, 2},
                                Branch{"progress_branch_past_its_keys", 0xC4, 1, 20},
                                Branch{"progress_local_branch", 0xC5, 1, 1}, Branch{"control_progress_branch", 0xCA, 1, 1}}) {
            std::vector<std::uint8_t> in(96, 0);
            in[0] = b.pick, in[1] = 5, in[2] = 2, in[7] = 1;
            for (std::size_t r = 0; r < 6; ++r) {
                in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
                in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
                in[11 + 5 * r] = 1;
            }
            const float x = 0.0f, y = 0.5f, z = -1.0f;
            std::memcpy(in.data() + 76, &x, 4);
            std::memcpy(in.data() + 80, &y, 4);
            std::memcpy(in.data() + 84, &z, 4);
            in[88] = b.route;
            std::memcpy(in.data() + 89, &b.length, 2);
            const std::uint16_t course = static_cast<std::uint16_t>(b.length * 4);
            std::memcpy(in.data() + 91, &course, 2);
            in[93] = 2, in[94] = 1;
            write(folder, "twins_course_fuzz", b.name, in, false);
        }
        // The route progress of a car a subnormal distance from its run's
        // C-D edge, at course position 0: the progress is subnormal, and
        // the two rules' values, a 24-bit midpoint of the float's grid on
        // one side and a double beside it on the other, store one step of
        // 2^-149 apart (0x2A81 against 0x2A82 steps; then twice the first
        // negative step against -0, under two normals). The inputs as found.
        for (const auto& [name, hex] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"progress_subnormal_on_a_midpoint",
                  "c405020000000000000c000100000c000100000c030100000c030000000c030100000c00010000000001010000000000"
                  "00000000000000000000000000000000000000000000c00281000000c30502000000000006aa00800000000000000000"
                  "0000000000000000000000000000000000000000000000000000000000000000000000ffffffffffffffffffffffffff"
                  "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
                  "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffff010c1900000000800000000c19ff"},
                 {"progress_half_a_step_below_zero",
                  "c405020000002c00000c000100000c000100000c030100000000000000c30502040f0009b300000000000c0001000000"
                  "000000000000000000ffffffffffffffffffff0000000000000000b3870d00000000000002"},
                 {"progress_half_a_step_below_zero_other_normal",
                  "c405020000000000000c0001000100000d030100000c0001000000000000000000000c0001000100000d030100000c00"
                  "010000000000000000000000000000000000000000000000000000008000000000000000020000"}})
            write(folder, "twins_course_fuzz", name, hex_bytes(hex), false);
        // The ground queries through the traffic router's rows over the
        // same course (0xC6 0x43EB60, 0xC7 0x43ED20, 0xC8 0x43F110 on the
        // ordinary road), and a wheel's ground through the passenger-mode
        // control (0xC9): a probe over a flat run and over a climbing one
        // from a polygon, off the course with and without a polygon word,
        // in the spline mode, each word the caller may leave out left out
        // alone and all three, the first types of 0x43ED20 (lane 0, lanes 1
        // and 3 not loaded), a prediction of lane 1 and a history turning
        // to it; each wheel of a car at (0, 0.5, -2) with its radius, one
        // over no road and one on a lane not loaded.
        struct Ground {
            std::string name;
            std::uint8_t pick, mode, first, outs, prediction;
            float x, z;
            std::uint8_t polygon;
            std::uint16_t slots;
        };
        std::vector<Ground> grounds;
        for (const std::uint8_t pick : {0xC6, 0xC7, 0xC8}) {
            const std::string row = pick == 0xC6 ? "43EB60" : pick == 0xC7 ? "43ED20" : "43F110";
            const auto named = [&](const char* what) { return "ground_router_" + row + "_" + what; };
            grounds.push_back({named("flat"), pick, 0, 0, 0, 0, 0.0f, -1.0f, 0x80, 0});
            grounds.push_back({named("climbing_from_a_polygon"), pick, 0, 0, 0, 0, 2.0f, -14.0f, 7, 0});
            grounds.push_back({named("off_the_course"), pick, 0, 0, 0, 0, 500.0f, 500.0f, 0x80, 0});
            grounds.push_back({named("off_the_course_from_a_polygon"), pick, 0, 0, 0, 0, 500.0f, 500.0f, 3, 0});
            grounds.push_back({named("spline"), pick, 1, 0, 0, 0, 1.0f, -6.0f, 0x80, 0});
            for (const std::uint8_t outs : {1, 2, 4, 7})
                grounds.push_back({"ground_router_" + row + "_words_left_out_" + std::to_string(outs), pick, 0, 0, outs, 0,
                                   0.0f, -1.0f, 0x80, 0});
            grounds.push_back({named("all_left_out_off_the_course"), pick, 0, 0, 7, 0, 500.0f, 500.0f, 0x80, 0});
            grounds.push_back({named("predicted_lane_1"), pick, 0, 0, 0, 0x10, 0.0f, -1.0f, 0x80, 0});
            grounds.push_back({named("history_to_lane_1"), pick, 0, 0, 0, 0x03, 0.0f, -1.0f, 0x80, 0x01FF});
        }
        // 0x43EB60 as the race HUD's navigation sight asks it (bit 6 of
        // the prediction byte): over a flat run, a climbing one from a
        // polygon, off the course, and with a history turning to lane 1.
        grounds.push_back({"ground_sight_flat", 0xC6, 0, 0, 0, 0x40, 0.0f, -1.0f, 0x80, 0});
        grounds.push_back({"ground_sight_climbing_from_a_polygon", 0xC6, 0, 0, 0, 0x40, 2.0f, -14.0f, 7, 0});
        grounds.push_back({"ground_sight_off_the_course", 0xC6, 0, 0, 0, 0x40, 500.0f, 500.0f, 0x80, 0});
        grounds.push_back({"ground_sight_history_to_lane_1", 0xC6, 0, 0, 0, 0x43, 0.0f, -1.0f, 0x80, 0x01FF});
        for (const std::uint8_t first : {1, 3}) {
            grounds.push_back({first == 1 ? "ground_router_43ED20_type_1" : "ground_router_43ED20_type_3", 0xC7, 0, first,
                               0, 0, 0.0f, -1.0f, 0x80, 0});
        }
        // Over the course with its block as the branch lane 2 too: that
        // lane first, and the prediction of lane 2.
        const std::size_t plain = grounds.size();
        grounds.push_back({"ground_router_43ED20_branch_type_2", 0xC7, 0, 2, 0, 0, 0.0f, -1.0f, 0x80, 0});
        grounds.push_back({"ground_router_43EB60_branch_predicted", 0xC6, 0, 0, 0, 0x20, 0.0f, -1.0f, 0x80, 0});
        grounds.push_back({"ground_router_43F110_branch_predicted", 0xC8, 0, 0, 0, 0x20, 0.0f, -1.0f, 0x80, 0});
        for (const Ground& g : grounds) {
            std::vector<std::uint8_t> in(100, 0);
            in[0] = g.pick, in[1] = 5, in[2] = 2, in[3] = g.mode, in[4] = g.first, in[5] = g.outs, in[6] = g.prediction;
            for (std::size_t r = 0; r < 6; ++r) {
                in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
                in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
                in[11 + 5 * r] = 1;
            }
            const float y = 10.0f;
            std::memcpy(in.data() + 76, &g.x, 4);
            std::memcpy(in.data() + 80, &y, 4);
            std::memcpy(in.data() + 84, &g.z, 4);
            in[88] = g.polygon;
            std::memcpy(in.data() + 97, &g.slots, 2);
            if (static_cast<std::size_t>(&g - grounds.data()) >= plain) in[7] = 1;
            write(folder, "twins_course_fuzz", g.name, in, false);
        }
        struct Wheel {
            const char* name;
            std::uint8_t wheel, lane;
            float x, z;
            std::uint8_t polygon;
        };
        for (const Wheel& w : {Wheel{"wheel_front_left", 0, 0, -1.0f, -1.0f, 0x80}, Wheel{"wheel_front_right", 1, 0, 1.0f, -1.0f, 0x80},
                               Wheel{"wheel_rear_left", 2, 0, -1.0f, 1.0f, 3}, Wheel{"wheel_rear_right", 3, 0, 1.0f, 1.0f, 4},
                               Wheel{"wheel_over_no_road", 0, 0, 400.0f, 400.0f, 0x80},
                               Wheel{"wheel_on_a_lane_not_loaded", 1, 2, 1.0f, -1.0f, 0x80}}) {
            std::vector<std::uint8_t> in(120, 0);
            in[0] = 0xC9, in[1] = 5, in[2] = 2, in[3] = w.wheel, in[4] = w.lane;
            // The car's model, and its layout's radii 0.3 to 0.6.
            in[103] = static_cast<std::uint8_t>(2 + 7 * w.wheel);
            for (std::size_t k = 0; k < 4; ++k) {
                const float radius = 0.3f + 0.1f * static_cast<float>(k);
                std::memcpy(in.data() + 104 + 4 * k, &radius, 4);
            }
            for (std::size_t r = 0; r < 6; ++r) {
                in[8 + 5 * r] = 0, in[9 + 5 * r] = 12;
                in[10 + 5 * r] = r < 2 || r == 5 ? 0 : 3;
                in[11 + 5 * r] = 1;
            }
            const float body[3] = {0.0f, 0.5f, -2.0f}, point[3] = {w.x, 0.0f, w.z};
            std::memcpy(in.data() + 76, body, 12);
            in[88] = w.polygon;
            std::memcpy(in.data() + 89, point, 12);
            write(folder, "twins_course_fuzz", w.name, in, false);
        }
    }

    // The course target's surface pairs (byte 0 from 0xA0, by its
    // remainder by 20, twins_course_surface.h) over the road height's world:
    // a quad of a course's size with tilted normals and four neighbours
    // beside it, each row once, then the patch with every neighbour, the
    // surface query in spline and first-vertex modes, on a branch lane and
    // on entry 0, and each neighbour and the section lookup at every polygon
    // byte.
    {
        constexpr std::uint32_t kSurfaceRows[] = {0x43CB40, 0x43CBC0, 0x43CC90, 0x43DE80, 0x43CD50, 0x4953F0,
                                                  0x494B90, 0x495340, 0x4951D0, 0x494E20, 0x494D30, 0x494EE0,
                                                  0x401810, 0x43DF20, 0x43E0D0, 0x43E250, 0x43E300, 0x43E7E0,
                                                  0x494A70, 0x43D340};
        struct Surface {
            std::string name;
            std::uint32_t row;
            std::uint8_t lane, polygon, entry, mode, given;
            float x, z;
            // The six polygon kinds of each lane: every one of run kind 1,
            // else this list's (0 neither a run nor a strip, 8 a strip, 20
            // a run of the upper kinds).
            std::array<std::uint8_t, 6> kinds{1, 1, 1, 1, 1, 1};
            // The lanes' tables as a course file may lay them otherwise
            // (byte 3's bits 5 and 6, twins_course_world.h) and the polygons
            // in one column (bit 7): 0 as laid.
            std::uint8_t tables = 0;
            // The polygon an axis-aligned rectangle: its opposite edges
            // parallel, so the patch's parameter along z is a straight
            // line's, not a quadratic's root.
            bool rectangle = false;
            // Five section polygons of six and a last section falling back
            // to 0 (byte 164's bit 4).
            bool falling = false;
            // Lane 2's header counting no section polygons, its sections
            // what the file left (byte 164's bit 5).
            bool unread = false;
            // With the falling sections, the last polygon a run polygon
            // rather than a strip (byte 164's bit 6).
            bool run_last = false;
            // The course-wide probe's x and z (floats at 4 and 12).
            float probe_x = 5.5f, probe_z = -4.75f;
            // Every polygon's flag byte (bytes 128 to 145): 1 a triangle,
            // 2 a split quad, 4 taken at once.
            std::uint8_t flags = 0;
            // The record's corners where neither of the two above.
            const float* corners = nullptr;
        };
        const float quad[12] = {1234.375f, 2.5f, -871.25f, 1246.5f, 3.0f, -870.75f,
                                1245.875f, 4.25f, -860.5f, 1233.75f, 3.5f, -861.125f};
        const float rectangle[12] = {1234.0f, 2.5f, -871.0f, 1246.0f, 3.0f, -871.0f,
                                     1246.0f, 4.25f, -861.0f, 1234.0f, 3.5f, -861.0f};
        const float normals[12] = {0.1f, 0.99f, 0.0f, 0.0f, 0.98f, 0.2f, -0.1f, 0.97f, 0.1f, 0.0f, 1.0f, 0.0f};
        // A trapezoid turned so that its front and back edges run along z;
        // a quad whose edges cross; a quad of one point.
        const float turned[12] = {1234.0f, 2.5f, -871.0f, 1234.0f, 3.0f, -861.0f,
                                  1244.0f, 4.25f, -863.0f, 1244.0f, 3.5f, -869.0f};
        const float crossed[12] = {1236.0f, 2.5f, -869.0f, 1240.0f, 3.0f, -873.0f,
                                   1235.0f, 4.25f, -867.0f, 1241.0f, 3.5f, -863.0f};
        const float point[12] = {1240.0f, 3.0f, -866.0f, 1240.0f, 3.0f, -866.0f,
                                 1240.0f, 3.0f, -866.0f, 1240.0f, 3.0f, -866.0f};
        std::vector<Surface> surfaces;
        // The patch parameters over them: the turned trapezoid's at a point
        // within it, the crossed quad's where its first root is the nearer
        // the middle, the point's (no parameters: the centre), each with
        // and without the neighbours.
        for (const auto& [name, corners, x, z] :
             {std::tuple<const char*, const float*, float, float>{"turned_trapezoid", turned, 1239.0f, -866.0f},
              {"crossed_quad", crossed, 1238.09383f, -870.50356f},
              {"one_point", point, 1240.0f, -866.0f}})
            for (const std::uint8_t given : {0, 15}) {
                Surface q{std::string("surface_spline_") + name + (given != 0 ? "_every_neighbour" : ""), 0x43CD50, 0, 0, 1,
                          0, given, x, z};
                q.corners = corners;
                surfaces.push_back(q);
            }
        for (const std::uint32_t row : kSurfaceRows) {
            char name[32];
            std::snprintf(name, sizeof name, "surface_%X", static_cast<unsigned>(row));
            surfaces.push_back({name, row, 0, 0, 1, 0, 0, 1240.0f, -866.0f});
        }
        surfaces.push_back({"surface_spline_every_neighbour", 0x43CD50, 0, 0, 1, 0, 15, 1240.0f, -866.0f});
        surfaces.push_back({"surface_patch_every_neighbour", 0x4953F0, 0, 0, 1, 0, 15, 1240.0f, -866.0f});
        surfaces.push_back({"surface_directions_every_neighbour", 0x494A70, 0, 0, 1, 0, 15, 1240.0f, -866.0f});
        // The quad's plane height at a point on the diagonal its two
        // triangles share (the midpoint of V0 and V2, exactly on it).
        surfaces.push_back({"surface_43DE80_on_its_diagonal", 0x43DE80, 0, 0, 1, 0, 0, 1240.125f, -865.875f});
        // The rectangle's patch at a point within it, before and past its
        // z edges by more than the straight line's tolerance (the centre
        // taken instead), and on its first edge in x (no offset across).
        for (const auto& [name, x, z] : {std::tuple<const char*, float, float>{"surface_spline_rectangle", 1240.0f, -866.0f},
                                         {"surface_spline_rectangle_before_its_edge", 1240.0f, -875.0f},
                                         {"surface_spline_rectangle_past_its_edge", 1240.0f, -850.0f},
                                         {"surface_spline_rectangle_on_its_first_edge", 1234.0f, -866.0f}}) {
            Surface r{name, 0x43CD50, 0, 0, 1, 0, 15, x, z};
            r.rectangle = true;
            surfaces.push_back(r);
        }
        // The quad's patch (a quadratic's root along z) at points before and
        // past its z edges by more than the tolerance.
        surfaces.push_back({"surface_spline_before_its_edge", 0x43CD50, 0, 0, 1, 0, 15, 1240.0f, -875.0f});
        surfaces.push_back({"surface_spline_past_its_edge", 0x43CD50, 0, 0, 1, 0, 15, 1240.0f, -850.0f});
        surfaces.push_back({"surface_query_spline", 0x43E7E0, 0, 0, 1, 1, 0, 1240.0f, -866.0f});
        surfaces.push_back({"surface_query_spline_branch", 0x43E7E0, 2, 0, 1, 1, 0, 1240.0f, -866.0f});
        surfaces.push_back({"surface_query_first_vertex", 0x43E7E0, 0, 0, 1, 7, 0, 1240.0f, -866.0f});
        surfaces.push_back({"surface_query_entry_0", 0x43E7E0, 0, 0, 0, 0, 0, 1240.0f, -866.0f});
        // The surface query over triangles, over split quads and over
        // polygons taken at once; the grid cell of a point outside the grid
        // on both sides; the forward and back neighbours on lane 1, which
        // has none.
        for (const auto& [name, flags] : {std::pair<const char*, std::uint8_t>{"surface_query_triangles", 1},
                                          {"surface_query_split_quads", 2},
                                          {"surface_query_taken_at_once", 4}}) {
            Surface q{name, 0x43E7E0, 0, 0, 1, 0, 0, 1240.0f, -866.0f};
            q.flags = flags;
            surfaces.push_back(q);
        }
        surfaces.push_back({"surface_43CB40_outside_the_grid", 0x43CB40, 0, 0, 1, 0, 0, -5000.0f, 5000.0f});
        surfaces.push_back({"surface_43DF20_lane_1", 0x43DF20, 1, 1, 1, 0, 0, 1240.0f, -866.0f});
        surfaces.push_back({"surface_43E0D0_lane_1", 0x43E0D0, 1, 1, 1, 0, 0, 1240.0f, -866.0f});
        for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
            for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u, 0x401810u}) {
                char name[40];
                std::snprintf(name, sizeof name, "surface_%X_polygon_byte_%d", static_cast<unsigned>(row), polygon);
                surfaces.push_back({name, row, 0, polygon, 1, 0, 0, 1240.0f, -866.0f});
            }
        surfaces.push_back({"surface_length_lane_not_loaded", 0x401810, 3, 3, 1, 0, 0, 1240.0f, -866.0f});
        // The neighbours over strips, over runs beside strips and over
        // polygons of neither kind, on the first lane and on the third.
        const std::pair<const char*, std::array<std::uint8_t, 6>> kind_rows[] = {
            {"strips", {8, 8, 8, 8, 8, 8}},
            {"runs_beside_strips", {1, 1, 9, 11, 20, 20}},
            {"strip_then_runs", {12, 13, 1, 1, 8, 1}},
            {"neither", {0, 0, 0, 0, 0, 0}},
        };
        for (const auto& [kind_name, kinds] : kind_rows)
            for (const std::uint8_t lane : {0, 2})
                for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
                    for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) {
                        char name[64];
                        std::snprintf(name, sizeof name, "surface_%X_%s_lane_%d_polygon_byte_%d",
                                      static_cast<unsigned>(row), kind_name, lane, polygon);
                        Surface s{name, row, lane, polygon, 1, 0, 0, 1240.0f, -866.0f};
                        s.kinds = kinds;
                        surfaces.push_back(s);
                    }
        // Every neighbour and the section lookup over each of those tables,
        // over runs and over strips; the surface query's spline over them.
        for (std::uint8_t tables = 1; tables < 8; ++tables)
            for (const bool strips : {false, true})
                for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
                    for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u, 0x401810u, 0x43E7E0u}) {
                        if (row == 0x43E7E0 && polygon != 0) continue;
                        char name[64];
                        std::snprintf(name, sizeof name, "surface_%X_tables_%d_%s_polygon_byte_%d",
                                      static_cast<unsigned>(row), tables, strips ? "strips" : "runs", polygon);
                        Surface s{name, row, 0, polygon, 1, static_cast<std::uint8_t>(row == 0x43E7E0 ? 1 : 0), 0,
                                  1240.0f, -866.0f};
                        if (strips) s.kinds = {8, 8, 8, 8, 8, 8};
                        s.tables = tables;
                        surfaces.push_back(s);
                    }
        // The neighbours over strips whose last polygon lies past the keyed
        // ones, its section fallen back to 0.
        for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
            for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) {
                char name[64];
                std::snprintf(name, sizeof name, "surface_%X_falling_sections_polygon_byte_%d", static_cast<unsigned>(row),
                              polygon);
                Surface s{name, row, 0, polygon, 1, 0, 0, 1240.0f, -866.0f};
                s.kinds = {8, 8, 8, 8, 8, 8};
                s.falling = true;
                surfaces.push_back(s);
            }
        // And over runs whose last polygon, fallen back to section 0, has
        // its run ahead end past the polygon table, on the first lane (the
        // run table) and the third (the plain branch lookup); over the
        // sections of runs of one, two and three (byte 3's bit 5) the third
        // lane's forward run is one polygon, just past the table.
        for (const std::uint8_t tables : {0, 1})
            for (const std::uint8_t lane : {0, 2})
                for (std::uint8_t polygon = 4; polygon < 7; ++polygon)
                    for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u}) {
                        if (tables != 0 && (lane != 2 || row != 0x43DF20)) continue;
                        char name[80];
                        std::snprintf(name, sizeof name, "surface_%X_falling_runs_%s_lane_%d_polygon_byte_%d",
                                      static_cast<unsigned>(row), tables != 0 ? "uneven" : "even", lane, polygon);
                        Surface s{name, row, lane, polygon, 1, 0, 0, 1240.0f, -866.0f};
                        s.tables = tables;
                        s.falling = true;
                        s.run_last = true;
                        surfaces.push_back(s);
                    }
        // The surface query's spline over that last polygon, the probe on
        // it: its right neighbour is numbered past the polygon table.
        for (const std::uint8_t lane : {0, 1, 2}) {
            Surface s{"surface_43E7E0_falling_runs_lane_" + std::to_string(lane), 0x43E7E0, lane, 0, 1, 1, 0,
                      1240.0f, -866.0f};
            s.falling = true;
            s.run_last = true;
            s.probe_x = 15.0f, s.probe_z = -15.0f;
            surfaces.push_back(s);
        }
        // The neighbours, the section lookup and the surface query's
        // spline on the third lane when its header counts no section
        // polygons and its sections hold values the loader never read (the
        // first above 0, two past 0x7FFF), over runs and over strips, the
        // polygons in one column so that each meets the next.
        for (const bool strips : {false, true})
            for (std::uint8_t polygon = 0; polygon < 7; ++polygon)
                for (const std::uint32_t row : {0x43DF20u, 0x43E0D0u, 0x43E250u, 0x43E300u, 0x401810u, 0x43E7E0u}) {
                    if (row == 0x43E7E0 && polygon != 0) continue;
                    char name[64];
                    std::snprintf(name, sizeof name, "surface_%X_unread_sections_%s_polygon_byte_%d",
                                  static_cast<unsigned>(row), strips ? "strips" : "runs", polygon);
                    Surface s{name, row, 2, polygon, 1, static_cast<std::uint8_t>(row == 0x43E7E0 ? 1 : 0), 0,
                              1240.0f, -866.0f};
                    if (strips) s.kinds = {8, 8, 8, 8, 8, 8};
                    s.tables = 4;
                    s.unread = true;
                    surfaces.push_back(s);
                }
        // The curve parameter (0x494D30) of a cubic whose turning point
        // lies past the patch (the record's first vertex holds the cubic's
        // coefficients: -1, 6, 0.5, its turning point at 2).
        surfaces.push_back({"surface_494D30_turning_point_past_the_patch", 0x494D30, 0, 0, 1, 0, 0, 1240.0f, -866.0f});
        const std::size_t turning = surfaces.size() - 1;
        // And one whose turning point lies on the patch's far edge (-1, 3,
        // 0.5: at exactly 1).
        surfaces.push_back({"surface_494D30_turning_point_on_the_far_edge", 0x494D30, 0, 0, 1, 0, 0, 1240.0f, -866.0f});
        const std::size_t on_edge = surfaces.size() - 1;
        for (const Surface& c : surfaces) {
            std::vector<std::uint8_t> in(472, 0);
            const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
            std::size_t pick = 0;
            while (kSurfaceRows[pick] != c.row) ++pick;
            in[0] = static_cast<std::uint8_t>(0xA0 + pick);
            putf(4, c.probe_x), putf(8, 1.25f), putf(12, c.probe_z);
            putf(16, 1.0f), putf(20, 0.0f), putf(24, 5.0f), putf(28, 100.0f), putf(32, 200.0f);
            for (std::size_t k = 36; k < 54; ++k) in[k] = c.kinds[(k - 36) % 6];
            in[3] = static_cast<std::uint8_t>(c.tables << 5);
            if (c.flags != 0)
                for (std::size_t k = 128; k < 146; ++k) in[k] = c.flags;
            in[160] = c.lane, in[161] = c.polygon, in[162] = c.entry, in[163] = c.mode,
            in[164] = static_cast<std::uint8_t>(c.given | (c.falling ? 0x10 : 0) | (c.unread ? 0x20 : 0) |
                                           (c.run_last ? 0x40 : 0));
            putf(168, c.x), putf(172, c.z), putf(176, 0.3f), putf(180, 0.6f);
            const float* corners = c.corners != nullptr ? c.corners : c.rectangle ? rectangle : quad;
            for (std::size_t i = 0; i < 12; ++i) putf(184 + 4 * i, corners[i]), putf(232 + 4 * i, normals[i]);
            if (&c == &surfaces[turning]) putf(184, -1.0f), putf(188, 6.0f), putf(192, 0.5f);
            if (&c == &surfaces[on_edge]) putf(184, -1.0f), putf(188, 3.0f), putf(192, 0.5f);
            for (std::size_t n = 0; n < 4; ++n)
                for (std::size_t i = 0; i < 12; ++i)
                    putf(280 + 48 * n + 4 * i,
                         corners[i] + (i % 3 == 0 ? 12.0f * static_cast<float>(n + 1) : i % 3 == 1 ? 0.5f : 0.0f));
            write(folder, "twins_course_fuzz", c.name, in, false);
        }
    }

    // The frontend twins target: an option widget over 2..6 at 4 (wrap
    // clear, then set, then at each end), a licence whose course grades
    // hold every nibble, and stage category counts of 1 to 4.
    {
        std::vector<std::uint8_t> in(44 + 158 + 60, 0);
        const auto put32 = [&in](std::size_t at, std::uint32_t v) { std::memcpy(in.data() + at, &v, 4); };
        for (std::uint32_t c = 0; c < 79; ++c) {
            const std::uint16_t grades = static_cast<std::uint16_t>(0x7000u * (c % 3 == 0) + 0x0123u * (c % 5) + c);
            std::memcpy(in.data() + 44 + 2 * c, &grades, 2);
        }
        for (std::uint32_t st = 0; st < 15; ++st) put32(202 + 4 * st, 1 + st % 4);
        struct Option {
            const char* name;
            std::uint32_t value;
            std::uint8_t wrap;
        };
        for (std::uint8_t pick = 0; pick < 8; ++pick)
            for (const Option& o : {Option{"mid", 4, 0}, Option{"top_wrap", 6, 1}, Option{"bottom_wrap", 2, 1},
                                    Option{"top", 6, 0}}) {
                in[0] = pick;
                put32(20, 2), put32(24, 6), put32(28, o.value), put32(32, 4), in[36] = o.wrap, put32(40, 9);
                // Arguments: min 1, max 3 (or x, y, width), wrap 1, layer 7;
                // the stage and course of the grade rows.
                put32(4, pick >= 6 ? 3 : 1), put32(8, pick >= 6 ? 12 : 3), put32(12, 1), put32(16, 7);
                write(folder, "twins_frontend_fuzz", std::string(o.name) + "_" + std::to_string(pick), in, false);
            }
        // The option set (pick 5) handed an index before the span, as a
        // step left from the first value asks, and one far past it.
        for (const std::uint32_t index : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
            in[0] = 5;
            put32(20, 2), put32(24, 6), put32(28, 4), put32(32, 4), in[36] = 0, put32(40, 9);
            put32(4, index), put32(8, 3), put32(12, 1), put32(16, 7);
            write(folder, "twins_frontend_fuzz", "option_set_" + std::to_string(index), in, false);
        }
        // The carousel steps (picks 8 and 9): ten entries over items 0 to 4,
        // from each item, at an end and between, with a group, position and
        // scale of its own.
        std::vector<std::uint8_t> step(4 + 280 + 120, 0);
        const auto put = [&step](std::size_t at, std::uint32_t v) { std::memcpy(step.data() + at, &v, 4); };
        for (std::uint32_t e = 0; e < 10; ++e) {
            step[4 + 280 + 12 * e] = 0xDD;
            put(4 + 280 + 12 * e + 4, 20 * (e / 2)), put(4 + 280 + 12 * e + 8, 20 * ((e + 1) / 2));
        }
        put(4 + 0xA4, 0), put(4 + 0xA8, 9);  // first 0, in use 10: items 0 to 4
        put(4 + 0xB8, 3);
        const float place[4] = {120.0f, 80.0f, 1.0f, 1.0f};
        std::memcpy(step.data() + 4 + 0xBC, place, 8);
        std::memcpy(step.data() + 4 + 0xE0, place + 2, 8);
        for (std::uint8_t pick = 8; pick <= 9; ++pick)
            for (std::uint32_t from = 0; from < 5; ++from) {
                step[0] = pick;
                put(4 + 0xB0, 0x55), put(4 + 0xB4, from);
                write(folder, "twins_frontend_fuzz", "carousel_" + std::to_string(pick) + "_" + std::to_string(from), step,
                      false);
            }
        // A step between the ends under a menu sound player that refuses
        // (byte 1 odd), as over a sound bank without the effect.
        for (std::uint8_t pick = 8; pick <= 9; ++pick) {
            step[0] = pick, step[1] = 1;
            put(4 + 0xB0, 0x55), put(4 + 0xB4, 2);
            write(folder, "twins_frontend_fuzz", "carousel_muted_" + std::to_string(pick), step, false);
            step[1] = 0;
        }
        // A step between the ends over a scale word that is not a number:
        // the UI's configure refuses the play it asks for.
        for (std::uint8_t pick = 8; pick <= 9; ++pick) {
            step[0] = pick;
            put(4 + 0xB0, 0x55), put(4 + 0xB4, 2), put(4 + 0xE0, 0xFFFFFFFFu);
            write(folder, "twins_frontend_fuzz", "carousel_scale_nan_" + std::to_string(pick), step, false);
            std::memcpy(step.data() + 4 + 0xE0, place + 2, 4);
        }
        // The network menus' inits (picks 10 to 12) and controls (13 to
        // 15): every item and a step past each end, under confirm, back,
        // left, right and no button, with the network there or not and
        // ready or not, kind 8 past its intro or in it; names of 4 and of
        // 16 characters. Byte 21 is the item plus one.
        std::vector<std::uint8_t> menu(22 + 63 + 40 + 12, 0);
        const auto mput = [&menu](std::size_t at, std::uint32_t v) { std::memcpy(menu.data() + at, &v, 4); };
        const char* names[2] = {"Rook", "PADDOCKSTANDARD!"};
        const std::uint32_t buttons[5] = {4, 8, 0x1000, 0x2000, 0};
        // Then the constructs (19 to 21) over those bytes, the destructors
        // (22 to 24) and kind 8's leave (25).
        for (std::uint8_t pick = 10; pick <= 25; ++pick)
            for (std::uint32_t item = 0; item < 5; ++item)
                for (std::uint32_t b = 0; b < ((pick >= 13 && pick <= 15) || pick == 25 ? 10u : 1u); ++b) {
                    if (pick >= 16 && pick <= 18) continue;  // the fixed-choice screens' picks, below
                    std::fill(menu.begin(), menu.end(), 0);
                    menu[0] = pick;
                    menu[1] = static_cast<std::uint8_t>(item != 4);  // kind 8 past its intro but in one input
                    mput(12, buttons[b % 5]);
                    menu[20] = 12;
                    menu[21] = static_cast<std::uint8_t>(item);  // items -1 to 3
                    menu[22] = static_cast<std::uint8_t>(b / 5);                         // the network there
                    mput(23, 0), mput(27, 9), menu[31] = 0, mput(32, 5);                  // offline, choice, room, lobby
                    std::memcpy(menu.data() + 52, names[item & 1], std::strlen(names[item & 1]));  // the entered name
                    menu[68] = static_cast<std::uint8_t>((item >> 1) & 1);                // ready
                    std::memcpy(menu.data() + 69, names[(item + 1) & 1], std::strlen(names[(item + 1) & 1]));
                    mput(125, 4);
                    const float place[2] = {320.0f, 1.0f};  // position x, scale x
                    std::memcpy(menu.data() + 129, place, 8);
                    write(folder, "twins_frontend_fuzz",
                          "menu_" + std::to_string(pick) + "_" + std::to_string(item) + "_" + std::to_string(b), menu,
                          false);
                }
        // Kind 8's control once its leave ran and the outro played out
        // (byte 1's bit 1): under no button and under confirm, on either
        // item, the network there.
        for (const std::uint32_t button : {0u, 4u})
            for (const std::uint8_t item : {1, 2}) {
                std::fill(menu.begin(), menu.end(), 0);
                menu[0] = 15, menu[1] = 3;
                mput(12, button);
                menu[20] = 12, menu[21] = item, menu[22] = 1;
                mput(27, 9), mput(32, 5), mput(125, 4);
                const float place[2] = {320.0f, 1.0f};
                std::memcpy(menu.data() + 129, place, 8);
                write(folder, "twins_frontend_fuzz", "menu_left_" + std::to_string(button) + "_" + std::to_string(item),
                      menu, false);
            }
        // The fixed-choice inits (picks 16 and 17) and kind 1's suspend (18):
        // every remembered item of either kind beside the other kind's bits.
        std::vector<std::uint8_t> fixed(26 + 40, 0);
        for (std::uint8_t pick = 16; pick <= 18; ++pick)
            for (std::uint32_t bits = 0; bits < 8; ++bits) {
                fixed[0] = pick;
                fixed[21] = static_cast<std::uint8_t>(bits & 1);  // the chosen flag a suspend finds
                const std::uint32_t memory = pick == 16 ? (bits << 2) | 0xE0 | 0x100 : (bits << 5) | 0x1C | 0x100;
                std::memcpy(fixed.data() + 22, &memory, 4);
                write(folder, "twins_frontend_fuzz", "fixed_" + std::to_string(pick) + "_" + std::to_string(bits), fixed,
                      false);
                // The inits again once a deeper screen closed over the
                // screen's suspend (byte 20 odd), chosen flag set or not.
                if (pick == 18 || bits > 3) continue;
                std::vector<std::uint8_t> back = fixed;
                back[20] = 1;
                write(folder, "twins_frontend_fuzz", "fixed_back_" + std::to_string(pick) + "_" + std::to_string(bits), back,
                      false);
            }
        // The screen transition's active byte (pick 26): clear, set, and a
        // byte of other bits, among other network bytes; asked by the
        // vehicle menu and (byte 17 odd) by the showroom.
        for (const std::uint8_t active : {0, 1, 0xFF}) {
            std::vector<std::uint8_t> t = {26, 0x11, 0x22, 0x33, 0x44, 0x55, active, 0x66, 0x77, 0, 0, 1, 2, 3, 4, 5, 6};
            write(folder, "twins_frontend_fuzz", "transition_" + std::to_string(active), t, false);
            t.push_back(1);
            write(folder, "twins_frontend_fuzz", "transition_showroom_" + std::to_string(active), t, false);
        }
        // The list rows (picks 27 to 29): lists of 0, 1, 3 and 8 items, some
        // hidden or not selectable, the selection before, on and past them,
        // scrolling or not under a row limit of 4.
        for (std::uint8_t pick = 27; pick <= 29; ++pick)
            for (const std::uint8_t items : {0, 1, 3, 8})
                for (const std::uint8_t selected : {0, 2, 3, 12}) {  // -2, 0, 1 and 10
                    std::vector<std::uint8_t> l(8 + 16, 0);
                    l[0] = pick, l[1] = items, l[2] = selected, l[3] = selected & 1, l[4] = 4;
                    for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 != 1, l[9 + 2 * i] = i % 4 != 2;
                    write(folder, "twins_frontend_fuzz",
                          "list_" + std::to_string(pick) + "_" + std::to_string(items) + "_" + std::to_string(selected), l,
                          false);
                }
        // The same rows over lists whose first items a selection must pass:
        // one hidden, then one shown but not selectable, before the first
        // item that is both.
        for (std::uint8_t pick = 27; pick <= 29; ++pick)
            for (const std::uint8_t items : {3, 8}) {
                std::vector<std::uint8_t> l(8 + 16, 0);
                l[0] = pick, l[1] = items, l[2] = 2, l[4] = 4;
                for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i != 0, l[9 + 2 * i] = i != 1;
                write(folder, "twins_frontend_fuzz", "list_passed_" + std::to_string(pick) + "_" + std::to_string(items), l,
                      false);
            }
        // Showing an item (pick 34): lists of 0, 1, 3 and 8 items, some
        // hidden or not selectable, the index on the first and last item
        // and past the chain.
        for (const std::uint8_t items : {0, 1, 3, 8})
            for (const std::uint8_t index : {0, 2, 7, 8, 10}) {
                std::vector<std::uint8_t> l(8 + 16, 0);
                l[0] = 34, l[1] = items, l[2] = 3, l[4] = 4, l[5] = index;
                for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 == 1, l[9 + 2 * i] = i % 4 == 2;
                write(folder, "twins_frontend_fuzz", "show_" + std::to_string(items) + "_" + std::to_string(index), l,
                      false);
            }
        // The same show as the configuration screen makes it (bit 0 of byte
        // 6): 1, 3 and 8 rows (byte 1 one less), the first and the last row
        // shown, the selection none, on the first row and one past the rows.
        for (const std::uint8_t rows : {1, 3, 8})
            for (const std::uint8_t index : {std::uint8_t{0}, static_cast<std::uint8_t>(rows - 1)})
                for (const std::uint8_t selected : {std::uint8_t{0}, std::uint8_t{1}, static_cast<std::uint8_t>(rows + 1)}) {
                    std::vector<std::uint8_t> l(8 + 16, 0);
                    l[0] = 34, l[1] = rows - 1, l[2] = selected, l[5] = index, l[6] = 1;
                    for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 == 1, l[9 + 2 * i] = i % 4 != 2;
                    write(folder, "twins_frontend_fuzz",
                          "config_show_" + std::to_string(rows) + "_" + std::to_string(index) + "_" +
                              std::to_string(selected),
                          l, false);
                }
        // The same over the frames the screen makes first (bit 1 of byte
        // 6): its init's placing, row height and draw layer, a draw, and
        // no move, one move down, three up and seven down, over 3 and 8
        // rows with the last row shown.
        for (const std::uint8_t rows : {3, 8})
            for (const std::uint8_t moves : {0x00, 0x2A, 0x67, 0xE2}) {
                std::vector<std::uint8_t> l(8 + 16, 0);
                l[0] = 34, l[1] = rows - 1, l[2] = 1, l[5] = rows - 1, l[6] = 3, l[7] = moves;
                for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 != 1, l[9 + 2 * i] = i % 4 != 2;
                write(folder, "twins_frontend_fuzz",
                      "config_framed_" + std::to_string(rows) + "_" + std::to_string(moves), l, false);
            }
        // The profile defaults (picks 30 and 31): a record and the common
        // block over a short and a long run of bytes.
        for (std::uint8_t pick = 30; pick <= 31; ++pick)
            for (const std::size_t n : {7u, 301u}) {
                std::vector<std::uint8_t> r(1 + n);
                r[0] = pick;
                for (std::size_t i = 1; i <= n; ++i) r[i] = static_cast<std::uint8_t>(i * 37 + 11);
                write(folder, "twins_frontend_fuzz", "profile_" + std::to_string(pick) + "_" + std::to_string(n), r, false);
            }
        // The text clip span (picks 32 and 33): the whole screen set to a
        // column span, and a span back to the whole screen.
        for (std::uint8_t pick = 32; pick <= 33; ++pick) {
            std::vector<std::uint8_t> c(17, 0);
            const std::uint32_t words[4] = {pick == 32 ? 0u : 100u, pick == 32 ? 640u : 300u, 24, 616};
            c[0] = pick;
            std::memcpy(c.data() + 1, words, 16);
            write(folder, "twins_frontend_fuzz", "clip_" + std::to_string(pick), c, false);
        }
        // The screen objects (picks 35 to 54): each factory over a heap of
        // zeros and of old bytes, and with the heap exhausted; the
        // constructors over old bytes; the destroyers with and without the
        // delete bit, the menu list's first item word (+424 + 8 of class 17,
        // +52 + 8 of class 19) left as built and set to a stray address.
        for (std::uint8_t pick = 35; pick <= 54; ++pick)
            for (std::uint8_t flags = 0; flags < 4; ++flags) {
                std::vector<std::uint8_t> o = {pick, flags, 0, 0, 0, 0, 0, 0, 0x5A, 0xA5, 0x3C};
                const std::uint16_t list_first = pick == 51 || pick == 52 ? 432 : 60;
                if (pick >= 51 && flags >= 2) std::memcpy(o.data() + 2, &list_first, 2), o[7] = 0x0D;
                write(folder, "twins_frontend_fuzz", "screen_" + std::to_string(pick) + "_" + std::to_string(flags), o,
                      false);
            }
        // The destroyers with the delete bit over the object as built (its
        // first word, which the base destructor writes again, cleared).
        for (std::uint8_t pick = 51; pick <= 54; ++pick) {
            const std::vector<std::uint8_t> o = {pick, 2, 0, 0, 0, 0, 0, 0, 0x5A, 0xA5, 0x3C};
            write(folder, "twins_frontend_fuzz", "screen_deleted_" + std::to_string(pick), o, false);
        }
        // The destroyers over a menu list holding one item, a clear block
        // past the object on the heap (its link 0), without and (byte 1's
        // bit 2) with the session's menu sound player.
        for (std::uint8_t pick = 51; pick <= 54; ++pick)
            for (const std::uint8_t flags : {0, 2, 4, 6}) {
                const std::uint16_t list_first = pick == 51 || pick == 52 ? 432 : 60;
                const std::uint8_t page = pick == 51 || pick == 52 ? 0x30 : 0x20;
                std::vector<std::uint8_t> o = {pick, flags, 0, 0, 0, page, 0, 0x0D, 0x5A, 0xA5, 0x3C};
                std::memcpy(o.data() + 2, &list_first, 2);
                write(folder, "twins_frontend_fuzz",
                      "screen_listed_" + std::to_string(pick) + "_" + std::to_string(flags), o, false);
            }
        // The glyph advance (pick 55): a font of 16 glyphs from 'A' with and
        // without kerning, a pair and a lone character, scales of a half,
        // one and a quarter; the base destructor and the tint (56, 57); the
        // top screen (58) at depths 0, 1, 3 and 128 and past each end.
        for (const std::uint8_t kerned : {0, 1})
            for (const std::uint8_t next : {0, 5})
                for (const std::uint8_t scale : {8, 16, 20}) {
                    std::vector<std::uint8_t> a(13 + 32 + 256, 0);
                    a[0] = 55, a[1] = 'A', a[2] = 15, a[3] = static_cast<std::uint8_t>(kerned | next << 1), a[4] = 3;
                    a[5] = scale, a[9] = 4, a[12] = 0;
                    for (std::size_t i = 0; i < 32; ++i) a[13 + i] = static_cast<std::uint8_t>(i % 2 ? 5 + i % 7 : i);
                    for (std::size_t i = 0; i < 256; ++i) a[45 + i] = static_cast<std::uint8_t>(i % 3);
                    write(folder, "twins_frontend_fuzz",
                          "advance_" + std::to_string(kerned) + "_" + std::to_string(next) + "_" + std::to_string(scale),
                          a, false);
                }
        // The same kerned font with a character or a following character
        // just outside it, below 'A' and past its sixteenth glyph, as a peer's
        // name may hold.
        for (const auto& [c, next] : {std::pair<std::uint8_t, std::uint8_t>{0, 0}, {17, 0}, {17, 5}, {3, 1}, {3, 18}}) {
            std::vector<std::uint8_t> a(13 + 32 + 256, 0);
            a[0] = 55, a[1] = 'A', a[2] = 15, a[3] = static_cast<std::uint8_t>(1 | next << 1), a[4] = c;
            a[5] = 16, a[9] = 4, a[12] = 0;
            for (std::size_t i = 0; i < 32; ++i) a[13 + i] = static_cast<std::uint8_t>(i % 2 ? 5 + i % 7 : i);
            for (std::size_t i = 0; i < 256; ++i) a[45 + i] = static_cast<std::uint8_t>(i % 3);
            write(folder, "twins_frontend_fuzz", "advance_outside_" + std::to_string(c) + "_" + std::to_string(next), a,
                  false);
        }
        for (std::uint8_t pick = 56; pick <= 57; ++pick) {
            std::vector<std::uint8_t> r(2 + 160, 0);
            r[0] = pick, r[1] = 3;
            for (std::size_t i = 2; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 13);
            r[2] = 7, r[3] = 0, r[4] = 0, r[5] = 0;  // the tint's sprite handle
            write(folder, "twins_frontend_fuzz", "owner_call_" + std::to_string(pick), r, false);
        }
        // The base destroyed after a network screen's frames (byte 54 odd):
        // its input mapped over the old bytes and over a base built again;
        // no button, confirm (a new action, its feedback asked) and the
        // second word's action; without and with the menu sound player,
        // over an owner outside and in its menu phase, a hint level inside
        // the sets and past them; feedback arguments -1 and 1.
        {
            struct Frame {
                std::uint8_t flags;
                std::uint32_t buttons;
                std::uint8_t second, level, argument;
            };
            const Frame frames[] = {{1, 0, 0, 0, 0xFF},     {1, 8, 0, 0, 0xFF},    {3, 8, 0, 0, 1},
                                    {3, 0, 0x10, 0, 1},     {7, 8, 0, 3, 0xFF},    {15, 8, 0, 3, 0xFF},
                                    {15, 0x400, 0, 5, 1},   {15, 8, 0, 35, 0xFF},  {11, 8, 0, 32, 1},
                                    {13, 0x1000, 0, 0, 1}};
            std::size_t n = 0;
            for (const Frame& fr : frames) {
                std::vector<std::uint8_t> r(2 + 160, 0);
                r[0] = 56, r[1] = 5;
                for (std::size_t i = 2; i < 54; ++i) r[i] = static_cast<std::uint8_t>(i * 13);
                r[54] = fr.flags, r[55] = fr.argument, r[60] = fr.second, r[61] = fr.level;
                std::memcpy(r.data() + 56, &fr.buttons, 4);
                write(folder, "twins_frontend_fuzz", "base_frames_" + std::to_string(n++), r, false);
            }
        }
        for (const std::uint16_t depth : {4, 5, 7, 132, 3, 133}) {  // -4 from each: 0, 1, 3, 128, -1, 129
            std::vector<std::uint8_t> t(7 + 129, 0);
            t[0] = 58, t[1] = static_cast<std::uint8_t>(depth), t[2] = 0;
            t[3] = 7, t[4] = 12, t[5] = 44, t[6] = 20;
            for (std::size_t i = 7; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i % 6);
            write(folder, "twins_frontend_fuzz", "top_screen_" + std::to_string(depth), t, false);
        }
        // A picture item added (pick 59) to lists of 0, 1, 3 and 8 items,
        // the first and last picture of a table of four, an indent of -3,
        // and the heap exhausted once.
        for (const std::uint8_t items : {0, 1, 3, 8})
            for (const std::uint8_t picture : {0, 3})
                for (const std::uint8_t exhausted : {0, 4}) {
                    if (exhausted != 0 && picture != 0) continue;
                    std::vector<std::uint8_t> l(26 + 64, 0);
                    l[0] = 59, l[1] = items, l[2] = 2, l[3] = exhausted, l[4] = 4, l[6] = picture, l[7] = 3;
                    for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 != 1, l[9 + 2 * i] = 1;
                    l[24] = 0xFD, l[25] = items % 4;
                    for (std::size_t i = 26; i < l.size(); ++i) l[i] = static_cast<std::uint8_t>(i * 7);
                    write(folder, "twins_frontend_fuzz",
                          "add_" + std::to_string(items) + "_" + std::to_string(picture) + "_" + std::to_string(exhausted),
                          l, false);
                }
        // The title's confirmation display (pick 60): no answer given (the
        // window drawn) and the answers 1, 2 and 0x80000000.
        for (const std::uint32_t confirmation : {0u, 1u, 2u, 0x80000000u}) {
            std::vector<std::uint8_t> t(26, 0);
            t[0] = 60, t[5] = confirmation != 0;
            std::memcpy(t.data() + 1, &confirmation, 4);
            for (std::size_t i = 6; i < 20; ++i) t[i] = static_cast<std::uint8_t>(i % 8 == 7 ? 0 : 33 + i);
            t[22] = 10, t[23] = 20, t[24] = 30, t[25] = 40;
            write(folder, "twins_frontend_fuzz", "title_" + std::to_string(confirmation), t, false);
            // The same after the frame's display slot asked the widgets
            // for the title owner's display (byte 26 odd).
            t.push_back(1);
            write(folder, "twins_frontend_fuzz", "title_after_slot_" + std::to_string(confirmation), t, false);
        }
        // The requests screen (picks 61 to 65: init, selection, control,
        // display, suspend): the map's first, a middle and the last
        // position, either mode, cursors 0 and 2, no button, confirm, back
        // and right; courses 30 to 33 graded in some categories; course
        // records in two of the four categories.
        // The screen's bytes over those courses, its pick, position and
        // mode byte given.
        const auto graded_requests = [](std::uint8_t pick, std::uint8_t position, std::uint8_t flags) {
            std::vector<std::uint8_t> q(40 + 16, 0);
            q[0] = pick, q[1] = position, q[2] = flags;
            q[3] = static_cast<std::uint8_t>(position % 3);
            for (std::size_t i = 4; i < 36; ++i) q[i] = 0x77;
            q[4] = 0x71, q[6] = 0x32, q[7] = 0x74, q[8] = 0x60, q[10] = 0x55;
            q[36] = 5, q[37] = 1;
            for (std::size_t i = 40; i < q.size(); ++i) q[i] = static_cast<std::uint8_t>(i * 3 + 1);
            return q;
        };
        for (std::uint8_t pick = 61; pick <= 65; ++pick)
            for (const std::uint8_t position : {0, 3, 15})
                for (const std::uint8_t mode : {0, 1})
                    for (const std::uint8_t pad : {0, 1, 2, 6}) {
                        if (pick != 63 && pad != 0) continue;  // only the control reads the pad
                        const std::vector<std::uint8_t> q =
                            graded_requests(pick, position, static_cast<std::uint8_t>(mode | (mode << 2) | pad << 3));
                        write(folder, "twins_frontend_fuzz",
                              "requests_" + std::to_string(pick) + "_" + std::to_string(position) + "_" +
                                  std::to_string(mode) + "_" + std::to_string(pad),
                              q, false);
                    }
        // The same screens over stages of one, three and four categories
        // (bytes 100 to 115: the map start's rows and each stage's count).
        for (std::uint8_t pick = 61; pick <= 65; ++pick)
            for (const std::uint8_t position : {0, 3, 15})
                for (const std::uint8_t mode : {0, 1})
                    for (const std::uint8_t rows : {1, 3, 4}) {
                        std::vector<std::uint8_t> q =
                            graded_requests(pick, position, static_cast<std::uint8_t>(mode | (mode << 2) | 1 << 3));
                        q.resize(116, static_cast<std::uint8_t>(rows - 1));
                        write(folder, "twins_frontend_fuzz",
                              "requests_" + std::to_string(pick) + "_" + std::to_string(position) + "_" +
                                  std::to_string(mode) + "_rows_" + std::to_string(rows),
                              q, false);
                    }
        // The same screens with the map position's stage on course 60 or 61
        // (byte 116), the codes past the loaded course data, in the map and
        // at each category cursor.
        for (std::uint8_t pick = 61; pick <= 65; ++pick)
            for (const std::uint8_t position : {0, 3, 15})
                for (const std::uint8_t cursor : {0, 1, 2, 4})  // 4: the map mode
                    for (const std::uint8_t code : {0x80, 0x81}) {
                        const std::uint8_t mode = cursor < 4 ? 1 : 0;
                        std::vector<std::uint8_t> q = graded_requests(
                            pick, position, static_cast<std::uint8_t>(mode | (cursor & 3) << 1 | 1 << 3));
                        q.resize(116, 2);
                        q.push_back(code);
                        write(folder, "twins_frontend_fuzz",
                              "requests_past_loaded_" + std::to_string(pick) + "_" + std::to_string(position) + "_" +
                                  std::to_string(cursor) + "_" + std::to_string(code & 1),
                              q, false);
                    }
        // The display with the frontend's texts as its files can leave them
        // (byte 117): no font 9 in the pack, descriptions and captions too
        // long for a text buffer, or holding a character the font has no
        // glyph for; in the map and in category mode, at the map's start and
        // on a stage.
        for (const std::uint8_t position : {0, 3})
            for (const std::uint8_t mode : {0, 1})
                for (const std::uint8_t texts : {1, 2, 3}) {
                    std::vector<std::uint8_t> q = graded_requests(64, position, mode);
                    q.resize(116, 2);
                    q.push_back(0);
                    q.push_back(texts);
                    write(folder, "twins_frontend_fuzz",
                          "requests_texts_" + std::to_string(position) + "_" + std::to_string(mode) + "_" +
                              std::to_string(texts),
                          q, false);
                }
        // A category file that relocates no category's last record: the
        // display in category mode at a category of one record and at one of
        // five (of which it shows three), and the caption of that record.
        for (const std::uint8_t cursor : {0, 1}) {
            std::vector<std::uint8_t> q = graded_requests(64, 3, static_cast<std::uint8_t>(1 | cursor << 1));
            q.resize(116, 2);
            q.insert(q.end(), {0, 0, 1});
            write(folder, "twins_frontend_fuzz", "requests_unrelocated_" + std::to_string(cursor), q, false);
        }
        {
            std::vector<std::uint8_t> q = graded_requests(66, 0, 0);
            q[1] = 31, q[2] = 1, q[3] = 0;
            q.resize(116, 2);
            q.insert(q.end(), {0, 0, 1});
            write(folder, "twins_frontend_fuzz", "requests_caption_unrelocated", q, false);
        }
        // The requests screen's control over up, down and left as well, in
        // the map and at each category cursor (the first has nothing to its
        // left, the last reached nothing to its right); then the display
        // and control over every map position and menu category with a
        // licence whose first category is ungraded below a graded second
        // one (a reached row without a grade), in either mode.
        for (const std::uint8_t position : {0, 3, 15})
            for (const std::uint8_t cursor : {0, 1, 2, 4})  // 4: the map mode
                for (std::uint8_t pad = 1; pad <= 6; ++pad) {
                    const std::uint8_t mode = cursor < 4 ? 1 : 0;
                    const std::vector<std::uint8_t> q =
                        graded_requests(63, position, static_cast<std::uint8_t>(mode | (cursor & 3) << 1 | pad << 3));
                    write(folder, "twins_frontend_fuzz",
                          "requests_steer_" + std::to_string(position) + "_" + std::to_string(cursor) + "_" +
                              std::to_string(pad),
                          q, false);
                }
        for (const std::uint8_t pick : {61, 63, 64})
            for (std::uint8_t position = 0; position < 16; ++position)
                for (std::uint8_t menu = 0; menu < 3; ++menu)
                    for (const std::uint8_t mode : {0, 1}) {
                        std::vector<std::uint8_t> q(40 + 24, 0);
                        q[0] = pick, q[1] = position;
                        q[2] = static_cast<std::uint8_t>(mode | (pick == 63 ? 1 << 3 : 0));
                        q[3] = menu;
                        for (std::size_t i = 4; i < 36; i += 2) q[i] = 0x27, q[i + 1] = 0x77;
                        q[36] = 4, q[37] = 2, q[38] = 3, q[39] = 1;
                        for (std::size_t i = 40; i < q.size(); ++i) q[i] = static_cast<std::uint8_t>(i * 5 + 2);
                        write(folder, "twins_frontend_fuzz",
                              "requests_ungraded_first_" + std::to_string(pick) + "_" + std::to_string(position) + "_" +
                                  std::to_string(menu) + "_" + std::to_string(mode),
                              q, false);
                    }
        // A confirm in category mode over a settings word whose category
        // bits an earlier choice left set (byte 3's bits 2 to 6).
        for (const std::uint8_t cursor : {0, 1, 2})
            for (const std::uint8_t left : {0x04, 0x20, 0x7C}) {
                std::vector<std::uint8_t> q(40 + 16, 0);
                q[0] = 63, q[1] = 3, q[2] = static_cast<std::uint8_t>(1 | cursor << 1 | 1 << 3);
                q[3] = static_cast<std::uint8_t>(left | 1);
                for (std::size_t i = 4; i < 36; ++i) q[i] = 0x71;
                q[36] = 2;
                write(folder, "twins_frontend_fuzz",
                      "requests_confirm_over_settings_" + std::to_string(cursor) + "_" + std::to_string(left), q, false);
            }
        // A licence graded past seven (as a profile may hold it): the first
        // category 8 and the second 6, whose mean over two categories is the
        // grade past the last one shown.
        for (std::uint8_t position = 0; position < 16; ++position) {
            std::vector<std::uint8_t> q(40 + 16, 0);
            q[0] = 64, q[1] = position, q[3] = 0x80;
            for (std::size_t i = 4; i < 36; i += 2) q[i] = 0x68, q[i + 1] = 0x77;
            q[36] = 1;
            write(folder, "twins_frontend_fuzz", "requests_graded_past_seven_" + std::to_string(position), q, false);
        }
        // A request record's caption (pick 66): each category's first and
        // a later record of courses 30 and 59, records of every type.
        for (const std::uint8_t course : {30, 59})
            for (std::uint8_t category = 0; category < 4; ++category) {
                std::vector<std::uint8_t> q(40 + 40, 0);
                q[0] = 66, q[1] = course, q[2] = category, q[3] = category;
                q[36] = 5, q[37] = 5, q[38] = 5, q[39] = 5;
                for (std::size_t e = 0; e < 20; ++e) q[40 + 2 * e] = static_cast<std::uint8_t>(e + 1 + 4 * category), q[41 + 2 * e] = static_cast<std::uint8_t>(e);
                write(folder, "twins_frontend_fuzz", "caption_" + std::to_string(course) + "_" + std::to_string(category), q,
                      false);
            }
        // Every type's caption, and those that turn on the record's
        // parameter (types 3, 5, 11 and 16's table of seven, a parameter
        // past it) at every parameter a file holds.
        for (std::uint8_t type = 0; type < 26; ++type)
            for (std::uint8_t parameter = 0; parameter < 8; ++parameter) {
                if (parameter != 0 && type != 3 && type != 5 && type != 11 && type != 16) continue;
                std::vector<std::uint8_t> q(40 + 2, 0);
                q[0] = 66, q[1] = 30, q[36] = 1, q[40] = type, q[41] = parameter;
                write(folder, "twins_frontend_fuzz", "caption_type_" + std::to_string(type) + "_" + std::to_string(parameter), q,
                      false);
            }
        // The licence's completion (pick 67): inside the licence state and
        // outside it, tables counting races for every category and marking
        // every mission, a licence graded in some categories.
        for (const std::uint8_t state : {1, 8})
            for (const std::uint8_t flags : {0, 1}) {
                std::vector<std::uint8_t> c(46 + 79, 0);  // the licence repeats these 79 bytes
                c[0] = 67, c[1] = state;
                for (std::size_t i = 2; i < 46; ++i) c[i] = flags;
                for (std::size_t i = 46; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i % 5 == 0 ? 0x12 : i % 3 ? 0x77 : 0x30);
                write(folder, "twins_frontend_fuzz", "completion_" + std::to_string(state) + "_" + std::to_string(flags), c,
                      false);
            }
        // A licence a profile file holds with course grade nibbles past
        // seven (byte 1's bit 1 keeps them), inside the licence state.
        for (const std::uint8_t grades : {0x88, 0x9F}) {
            std::vector<std::uint8_t> c(46 + 79, 0);
            c[0] = 67, c[1] = 3;
            for (std::size_t i = 2; i < 46; ++i) c[i] = 1;
            for (std::size_t i = 46; i < c.size(); ++i) c[i] = grades;
            write(folder, "twins_frontend_fuzz", "completion_past_seven_" + std::to_string(grades), c, false);
        }
        // The title pause's rating step (pick 68): the owner in the penalty
        // state and in another, no step, one, three and a negative count,
        // ratings of 0, 40, 1,500 and 9,000 points.
        for (const std::uint8_t owner : {1, 4})
            for (const std::uint8_t steps : {0, 1, 3, 0xFF})
                for (const std::uint16_t points : {0, 40, 1500, 9000}) {
                    std::vector<std::uint8_t> r(19, 0);
                    r[0] = 68, r[1] = owner, r[2] = steps;
                    if (steps == 0xFF) r[2] = 0xFE, r[3] = r[4] = r[5] = 0xFF;  // an even word: -2 steps
                    std::memcpy(r.data() + 6, &points, 2);
                    r[11] = 2, r[15] = 5;
                    write(folder, "twins_frontend_fuzz",
                          "rating_" + std::to_string(owner) + "_" + std::to_string(steps) + "_" + std::to_string(points), r,
                          false);
                }
        // The same after the quit's ask for the game flag (byte 19 odd).
        for (const std::uint8_t owner : {1, 4}) {
            std::vector<std::uint8_t> r(20, 0);
            r[0] = 68, r[1] = owner, r[2] = 3, r[6] = 0xDC, r[7] = 0x05, r[11] = 2, r[15] = 5, r[19] = 1;
            write(folder, "twins_frontend_fuzz", "rating_after_flag_" + std::to_string(owner), r, false);
        }
        // The owner's second overlay (pick 69): screens of the status and
        // network kinds and another, the second overlay empty, showing each
        // and open or not, the factory making each or nothing, the init
        // taking it or not, each request alone and together, the first
        // overlay showing the status kind, in phase 3 and 2.
        for (const std::uint8_t bits : {0x00, 0x01, 0x04, 0x05, 0x02, 0x06, 0x0C, 0x0E, 0x24, 0x26, 0x2C, 0x2E, 0x3E,
                                        0x40 | 0x80 | 0x20, 0x10 | 0x20 | 0x04})
            for (const std::uint8_t child : {4, 0, 1, 2})
                for (const std::uint8_t made : {0, 1, 2, 4}) {
                    std::vector<std::uint8_t> o = {69, bits, child, static_cast<std::uint8_t>(bits & 0x10 ? 0 : 4),
                                                   made, 0, 1, 27, 4, static_cast<std::uint8_t>(bits & 8 ? 2 : 3), 3, 0};
                    write(folder, "twins_frontend_fuzz",
                          "second_overlay_" + std::to_string(bits) + "_" + std::to_string(child) + "_" +
                              std::to_string(made),
                          o, false);
                }
        // The same step through the frontend's own row (byte 13, bit 0), with
        // the network memory mapped and not: the requests alone and
        // together, the loading request, the gate, the child showing a
        // status or a network screen or none and open or not, the overlay
        // open, the factory making a screen or nothing, a session or none.
        for (const std::uint8_t mapped : {0, 1})
            for (const std::uint8_t bits : {0x00, 0x02, 0x04, 0x30, 0x24, 0x64, 0x2E, 0xF0, 0x32})
                for (const std::uint8_t child : {4, 0, 1})
                    for (const std::uint8_t made : {0, 1, 4}) {
                        std::vector<std::uint8_t> o = {69, static_cast<std::uint8_t>(bits | mapped), child, 4, made, 0, 1,
                                                       27, 4, 3, 3, 0, static_cast<std::uint8_t>(child == 0 ? 1 : 0), 1};
                        write(folder, "twins_frontend_fuzz",
                              "second_overlay_row_" + std::to_string(mapped) + "_" + std::to_string(bits) + "_" +
                                  std::to_string(child) + "_" + std::to_string(made),
                              o, false);
                    }
        // The first overlay (pick 70): the status and network classes and one
        // without a screen factory, over no overlay, an open one and both
        // open, the factory making a screen or nothing, the init taking it or
        // not.
        for (const std::uint8_t cls : {14, 15, 0x59})
            for (const std::uint8_t bits : {0, 1, 3, 4, 5, 7})
                for (const std::uint8_t made : {0, 2, 4}) {
                    std::vector<std::uint8_t> o = {70, cls, bits, 1, 3, made, 14, 15, 27, 44, 2, 3};
                    write(folder, "twins_frontend_fuzz",
                          "first_overlay_" + std::to_string(cls) + "_" + std::to_string(bits) + "_" +
                              std::to_string(made),
                          o, false);
                }
        // Back to the root screens (pick 71): an empty stack, one with a
        // gap and a full one of six, refreshed or opened, the top kept or
        // not, the overlay dropped while up and asked dropped while down;
        // the factory making every root screen, none of them, or all but
        // the last; pair stack depths 0, 3, 30, 31 and 32.
        for (const std::uint8_t bits : {0x00, 0x01, 0x02, 0x03, 0x0C, 0x1C, 0x3E, 0x2D, 0x12, 0x06})
            for (const std::uint8_t depth : {0, 2, 6})
                for (const std::uint8_t pairs : {0, 3, 30, 31, 32}) {
                    const std::uint8_t makes = static_cast<std::uint8_t>(pairs == 3 ? 4 : pairs == 30 ? 0 : 1);
                    std::vector<std::uint8_t> o = {71, bits, depth, 0, 4, 1, 2, 3, 0, 2, pairs,
                                                   makes, static_cast<std::uint8_t>(makes == 4 ? 4 : 2),
                                                   static_cast<std::uint8_t>(makes == 4 ? 4 : 3),
                                                   static_cast<std::uint8_t>(makes == 1 ? 4 : makes),
                                                   14, 15, 27, 44, 5};
                    write(folder, "twins_frontend_fuzz",
                          "root_screens_" + std::to_string(bits) + "_" + std::to_string(depth) + "_" +
                              std::to_string(pairs),
                          o, false);
                }
        // The staged loader's step (pick 72), from every stage and one out
        // of range: nothing listed, one object listed (its control answering
        // in turn not yet, still loading and finished), the wait byte with
        // the saved screens or the first screen's init accepted, an active
        // profile with the save option; the UI bank requests done or the
        // resources busy; the shared loader at its first step over no races
        // pack or at its last over a relocated one; the factory making each
        // screen or none, the loader sprite made (played out or not) or a
        // handle of none.
        for (std::uint8_t stage = 0; stage < 17; ++stage)
            for (const std::uint8_t bits : {0x00, 0x01, 0x28, 0x30, 0xE0, 0x21})
                for (const std::uint8_t requests : {0x03, 0x40})
                    for (const std::uint8_t shared : {0x00, 0x1E}) {
                        std::vector<std::uint8_t> o = {72, stage, bits, static_cast<std::uint8_t>(stage % 3),
                                                       requests, shared, static_cast<std::uint8_t>(stage % 5), 1, 2,
                                                       static_cast<std::uint8_t>(stage % 2 == 0 ? 0x07 : 0x05), 9,
                                                       14, 15, 27, 44, static_cast<std::uint8_t>(stage % 4), 0, 3, 2,
                                                       0x5A, 0};
                        for (std::uint8_t i = 0; i < 52; ++i) o.push_back(static_cast<std::uint8_t>(3 * i + stage));
                        write(folder, "twins_frontend_fuzz",
                              "staged_loader_" + std::to_string(stage) + "_" + std::to_string(bits) + "_" +
                                  std::to_string(requests) + "_" + std::to_string(shared),
                              o, false);
                    }
        // Stages 12 and 13 with an active profile whose options do not ask
        // for its save.
        for (const std::uint8_t stage : {12, 13})
            for (const std::uint8_t bits : {0x80, 0xA1}) {
                std::vector<std::uint8_t> o = {72, stage, bits, static_cast<std::uint8_t>(stage % 3), 0x03, 0x00, 3, 1, 2,
                                               0x07, 9, 14, 15, 27, 44, 1, 0, 3, 2, 0x5A, 0};
                for (std::uint8_t i = 0; i < 52; ++i) o.push_back(static_cast<std::uint8_t>(3 * i + stage));
                write(folder, "twins_frontend_fuzz",
                      "staged_loader_unsaved_" + std::to_string(stage) + "_" + std::to_string(bits), o, false);
            }
        // Stages 0 to 7 over the loader's assets: the three shared parts,
        // with the morph table, the sprite records and the shared models
        // joining in turn; nothing asked yet or the morph table asked; the
        // shared loader at its first step, at its bank requests or at their
        // commit over a relocated races pack.
        for (std::uint8_t stage = 0; stage < 8; ++stage)
            for (const std::uint8_t assets : {0x07, 0x0F, 0x1F, 0x67, 0x7F})
                for (const std::uint8_t requests : {0x00, 0x08})
                    for (const std::uint8_t shared : {0x00, 0x02, 0x1B}) {
                        std::vector<std::uint8_t> o = {72, stage, 0, 2, requests, shared, 1, 1, 2, 0x07, 9,
                                                       14, 15, 27, 44, 1, 0, 3, 2, 0x5A, 0};
                        o.resize(73, 0);
                        o.push_back(assets);
                        write(folder, "twins_frontend_fuzz",
                              "staged_loader_assets_" + std::to_string(stage) + "_" + std::to_string(assets) + "_" +
                                  std::to_string(requests) + "_" + std::to_string(shared),
                              o, false);
                    }
        // Stage 7 once the bulk loader's groups and items were loaded by the
        // frames before (byte 74 odd), over every asset and the shared
        // loader at each of its steps over a relocated races pack.
        for (const std::uint8_t shared : {0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x00, 0x08, 0x10})
            for (const std::uint8_t requests : {0x03, 0x00}) {
                std::vector<std::uint8_t> o = {72, 7, 0, 2, requests, shared, 1, 1, 2, 0x07, 9, 14, 15, 27, 44, 1, 0, 3, 2,
                                               0x5A, 0};
                o.resize(73, 0);
                o.push_back(0x7F);
                o.push_back(1);
                write(folder, "twins_frontend_fuzz",
                      "staged_loader_bulk_done_" + std::to_string(shared) + "_" + std::to_string(requests), o, false);
            }
        // Stage 6 with the sound on and no bank in its slots yet (byte 74
        // bit 1): the first request of the sound bank has the loader wait
        // in stage 6, over the shared parts alone and over every asset,
        // the bulk loader's items loaded by the frames before or not.
        for (const std::uint8_t assets : {0x07, 0x7F})
            for (const std::uint8_t loaded : {0x02, 0x03}) {
                std::vector<std::uint8_t> o = {72, 6, 0, 2, 0x03, 0x00, 1, 1, 2, 0x07, 9, 14, 15, 27, 44, 1, 0, 3, 2,
                                               0x5A, 0};
                o.resize(73, 0);
                o.push_back(assets);
                o.push_back(loaded);
                write(folder, "twins_frontend_fuzz",
                      "staged_loader_sound_" + std::to_string(assets) + "_" + std::to_string(loaded), o, false);
            }
    }

    // The traffic twins target's library rows: each row over a data block
    // of small vectors (x, y, z at every 12 bytes: 1 + i, 2 - i, 0.5 i), the
    // stack at depth 1 over a turn and a lift, and arguments at 0, 12 and 24
    // of the block (floats 0.75, -2.5, 3 and 0.25 where the row takes them).
    {
        std::vector<std::uint8_t> row(32 + 256 + 128, 0);
        const auto putf = [&row](std::size_t at, float v) { std::memcpy(row.data() + at, &v, 4); };
        const auto put32 = [&row](std::size_t at, std::uint32_t v) { std::memcpy(row.data() + at, &v, 4); };
        for (std::uint32_t i = 0; i < 21; ++i) {
            putf(32 + 12 * i, 1.0f + static_cast<float>(i));
            putf(32 + 12 * i + 4, 2.0f - static_cast<float>(i));
            putf(32 + 12 * i + 8, 0.5f * static_cast<float>(i));
        }
        const float turn[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
        const float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
        std::memcpy(row.data() + 288, turn, 64);
        std::memcpy(row.data() + 352, lift, 64);
        row[5] = 1;
        put32(1, 0x1234);
        put32(8, 7);
        for (std::uint8_t pick = 1; pick <= 42; ++pick) {
            row[0] = pick;
            // Pointers at words 0, 3 and 6; the float words by the row's shape
            // read the same words as floats, so both kinds are laid: the
            // first three as pointers, the last two as floats.
            put32(12, 0), put32(16, 3), put32(20, 6);
            putf(24, -2.5f), putf(28, 0.25f);
            write(folder, "twins_traffic_fuzz", "row_" + std::to_string(pick), row, false);
        }
        // The vector set to a length (0x40F080, pick 25) over vectors just
        // past the length floor and one at it, set in place to length 2.
        for (const auto& [name, x, y] : {std::tuple<const char*, float, float>{"row_set_length_past_floor", 3e-4f, 4e-4f},
                                         {"row_set_length_near_floor", 6.6e-5f, 8.8e-5f},
                                         {"row_set_length_at_floor", 6e-5f, 8e-5f}}) {
            row[0] = 25;
            put32(12, 3), put32(16, 3), putf(20, 2.0f);
            putf(32 + 12, x), putf(32 + 16, y), putf(32 + 20, 0.0f);
            write(folder, "twins_traffic_fuzz", name, row, false);
        }
        putf(32 + 12, 2.0f), putf(32 + 16, 1.0f), putf(32 + 20, 0.5f);
        // The float rows with float words first.
        for (const std::uint8_t pick : {12, 13, 14, 32, 33, 34, 35, 36, 38, 39}) {
            row[0] = pick;
            putf(12, 0.75f), putf(16, -2.5f), putf(20, 3.0f);
            write(folder, "twins_traffic_fuzz", "row_floats_" + std::to_string(pick), row, false);
        }
        // The rows whose first pointer may be null, handed none: the matrix
        // read (pick 6) and the vector normalised with its frame (pick 42).
        for (const std::uint8_t pick : {6, 42}) {
            row[0] = pick;
            put32(12, 0x100), put32(16, 3), put32(20, 6), put32(24, 9);
            write(folder, "twins_traffic_fuzz", "row_null_first_" + std::to_string(pick), row, false);
        }
        // The foot of a point on a line (pick 42) whose direction counts as
        // a point (every component below the float epsilon: the foot is the
        // line's origin, written where an out is given), directions along
        // y or z alone, which the test of each component passes, and one
        // along x of the epsilon itself (a line, not a point).
        for (const auto& [name, out, x, y, z] :
             {std::tuple<const char*, std::uint32_t, float, float, float>{"row_foot_on_a_point_line", 0, 0.0f, 0.0f, 0.0f},
              {"row_foot_on_a_point_line_no_out", 0x100, 1e-8f, 0.0f, 1e-8f},
              {"row_foot_along_y", 0, 0.0f, 1.0f, 0.0f},
              {"row_foot_along_z", 0, 0.0f, 1e-8f, -2.0f},
              {"row_foot_along_x_at_the_epsilon", 0, 0x1p-23f, 0.0f, 0.0f}}) {
            row[0] = 42;
            put32(12, out), put32(16, 3), put32(20, 6), put32(24, 9);
            putf(32 + 36, x), putf(32 + 40, y), putf(32 + 44, z);
            write(folder, "twins_traffic_fuzz", name, row, false);
        }
        // The rotation angles of a matrix (pick 40) at word 12 of the block:
        // its second row level (the first row's y decides), and both level
        // with the third row straight up or down, the second row's y at the
        // floor 1e-4 itself (still level); then those of the current matrix
        // (the matrix handed as null).
        const float turns[4][9] = {{0, 1, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 1, 0}, {1, 0, 0, 0, 0, -1, 0, -1, 0},
                                   {0, 1, 0, 1, 1e-4f, 0, 0, 0, 1}};
        const char* const turn_names[4] = {"row_angles_second_row_level", "row_angles_third_row_up", "row_angles_third_row_down",
                                           "row_angles_second_row_at_the_floor"};
        for (std::size_t i = 0; i < 4; ++i) {
            row[0] = 40;
            put32(12, 0), put32(16, 12);
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t c = 0; c < 4; ++c) putf(32 + 48 + 16 * r + 4 * c, c < 3 ? turns[i][3 * r + c] : 0.0f);
            write(folder, "twins_traffic_fuzz", turn_names[i], row, false);
        }
        put32(12, 0), put32(16, 0x100);
        write(folder, "twins_traffic_fuzz", "row_angles_of_the_current_matrix", row, false);
        // The inverse (pick 9) of a current matrix that has none (all zero),
        // and the unit vector (pick 19) of a zero vector.
        {
            std::vector<std::uint8_t> flat = row;
            flat[0] = 9;
            std::fill(flat.begin() + 352, flat.begin() + 416, std::uint8_t{0});
            write(folder, "twins_traffic_fuzz", "row_inverse_of_a_singular_matrix", flat, false);
            std::vector<std::uint8_t> zero = row;
            zero[0] = 19;
            std::memset(&zero[12], 0, 4);
            std::fill(zero.begin() + 32, zero.begin() + 44, std::uint8_t{0});
            write(folder, "twins_traffic_fuzz", "row_unit_vector_of_zero", zero, false);
        }
        // The three pushes (picks 1 to 3) one push short of the stack's
        // limit, where the game's push counts the depth and fills no slot.
        for (const std::uint8_t pick : {1, 2, 3}) {
            row[0] = pick, row[5] = 0xF0;
            put32(12, 0);
            write(folder, "twins_traffic_fuzz", "row_push_at_the_limit_" + std::to_string(pick), row, false);
        }
        row[5] = 1;
    }
    // The traffic twins target's race-entry rows (byte 0 from 0xC0): clock
    // 1000, three entries of live session players heard at 998 with state
    // clocks 995 to 999, finish clocks and versions apart, the second
    // finished; a history of block ends 2, 6, 10 ... frames old, lag 3; a
    // channel of three changes sampled at 990. Each row with arguments 1,
    // -5 and 3 (a as a clock 1001 for the sample and the lookup).
    {
        std::vector<std::uint8_t> in(30 + 108 * 8 + 64 + 260 + 20, 0);
        const auto put32 = [&in](std::size_t at, std::uint32_t v) { std::memcpy(in.data() + at, &v, 4); };
        const auto putf = [&in](std::size_t at, float v) { std::memcpy(in.data() + at, &v, 4); };
        put32(13, 1000);
        in[17] = 3, in[18] = 1, in[19] = 1, in[20] = 2, in[21] = 3;
        for (std::size_t r = 0; r < 8; ++r) in[22 + r] = static_cast<std::uint8_t>(r == 4 ? 6 : 3);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::size_t e = 30 + 108 * i;
            put32(e, i), put32(e + 4, 0);
            put32(e + 36, 995 + 2 * i), put32(e + 44, 990 + i), put32(e + 48, 0x8 << (2 * i)), put32(e + 52, 3 + i);
            put32(e + 56, i == 1 ? 990 : 0), put32(e + 68, 4 + i), put32(e + 72, 70 + i), put32(e + 76, 900 + i);
            put32(e + 84, 998), put32(e + 88, i == 1 ? 1 : 0), put32(e + 92, 5 - i);
        }
        const std::size_t stamps = 30 + 108 * 8, track = stamps + 64, tail = track + 260;
        for (std::size_t r = 0; r < 64; ++r) in[stamps + r] = static_cast<std::uint8_t>(r % 4 == 3 ? r / 2 : (r % 3 == 0 ? 0xFF : r));
        put32(track, 3), put32(track + 4, 990), putf(track + 8, 5.0f), putf(track + 12, 1.5f), putf(track + 16, 0.25f);
        for (std::size_t j = 0; j < 3; ++j) putf(track + 20 + 4 * j, 0.125f * static_cast<float>(j + 1));
        put32(tail, 0x20), put32(tail + 4, 4), put32(tail + 12, 61), put32(tail + 16, 6);
        const float rate = 2.5f, value = 7.0f;
        for (std::uint8_t pick = 0; pick < 9; ++pick) {
            in[0] = static_cast<std::uint8_t>(0xC0 + pick);
            std::uint32_t a = 1, b = static_cast<std::uint32_t>(-5), c = 3;
            if (pick == 0) std::memcpy(&b, &value, 4), std::memcpy(&c, &rate, 4), a = 1001;
            if (pick == 1) a = 1001;
            if (pick == 5) a = 4, b = 2, c = 0x100;
            if (pick == 6) a = static_cast<std::uint32_t>(-5);
            put32(1, a), put32(5, b), put32(9, c);
            write(folder, "twins_traffic_fuzz", "entry_" + std::to_string(pick), in, false);
        }
        // The rows at their edges: the route of a pattern whose first pair
        // is 2, and of one whose second is; the earliest finish of three
        // finished entries, the last finishing later; the wait for a clock
        // still ahead, and for an entry not heard since 900; the shared value
        // the own entry already holds; the state lookup one record behind
        // the freshest block end, over an empty record.
        const auto edge = [&](const char* name, std::uint8_t pick, std::uint32_t a, auto&& change) {
            std::vector<std::uint8_t> c = in;
            c[0] = static_cast<std::uint8_t>(0xC0 + pick);
            std::memcpy(c.data() + 1, &a, 4);
            // The arguments as the rows' seeds above hand them.
            const std::uint32_t b = pick == 5 ? 2 : static_cast<std::uint32_t>(-5), k = pick == 5 ? 0x100 : 3;
            std::memcpy(c.data() + 5, &b, 4), std::memcpy(c.data() + 9, &k, 4);
            change(c);
            write(folder, "twins_traffic_fuzz", name, c, false);
        };
        const auto entry_word = [](std::vector<std::uint8_t>& c, std::size_t i, std::size_t at, std::uint32_t v) {
            std::memcpy(c.data() + 30 + 108 * i + at, &v, 4);
        };
        // The route pick over an entry whose chosen clock is past the
        // oldest heard one (which it passes over); the sample of a channel
        // one short of full and of a full one, which stays at 59 changes.
        edge("entry_route_pick_chosen_after_the_oldest", 8, 1,
             [&](std::vector<std::uint8_t>& c) { entry_word(c, 2, 44, 999); });
        for (const std::uint32_t count : {58u, 59u})
            edge(count == 58 ? "entry_sample_channel_one_short_of_full" : "entry_sample_full_channel", 0, 1001,
                 [&](std::vector<std::uint8_t>& c) {
                     std::memcpy(c.data() + 5, &value, 4), std::memcpy(c.data() + 9, &rate, 4);
                     std::memcpy(c.data() + track, &count, 4);
                     for (std::size_t j = 0; j < 59; ++j) {
                         const float change = 0.0625f * static_cast<float>(j % 7) - 0.125f;
                         std::memcpy(c.data() + track + 20 + 4 * j, &change, 4);
                     }
                 });
        // The sample at the channel's own clock (no newer), and the state
        // lookup at a clock before every block end.
        edge("entry_sample_at_the_channel_clock", 0, 990, [&](std::vector<std::uint8_t>& c) {
            std::memcpy(c.data() + 5, &value, 4), std::memcpy(c.data() + 9, &rate, 4);
        });
        edge("entry_state_before_every_block_end", 1, 900, [](std::vector<std::uint8_t>&) {});
        // The route pick from a table step below every entry's (each newer
        // step taken in turn) and over an entry whose player has left; the
        // shared value at or past the table's counter, and over an entry
        // whose player has left; the wait over such an entry.
        edge("entry_route_pick_from_step_0", 8, 1, [&](std::vector<std::uint8_t>& c) {
            const std::uint32_t zero = 0;
            std::memcpy(c.data() + tail + 4, &zero, 4);
        });
        edge("entry_route_pick_over_a_player_gone", 8, 1, [](std::vector<std::uint8_t>& c) { c[22 + 1] = 1; });
        edge("entry_shared_at_the_counter", 5, 8, [](std::vector<std::uint8_t>&) {});
        edge("entry_shared_over_a_player_gone", 5, 4, [](std::vector<std::uint8_t>& c) { c[22 + 1] = 1; });
        edge("entry_waiting_over_a_player_gone", 6, static_cast<std::uint32_t>(-5),
             [](std::vector<std::uint8_t>& c) { c[22 + 1] = 1; });
        edge("entry_route_first_pair_2", 3, 2, [](std::vector<std::uint8_t>&) {});
        edge("entry_route_second_pair_2", 3, 8, [](std::vector<std::uint8_t>&) {});
        edge("entry_finish_three_finished", 4, 1, [&](std::vector<std::uint8_t>& c) {
            entry_word(c, 0, 56, 995), entry_word(c, 2, 56, 999);
        });
        edge("entry_finish_none_finished", 4, 1, [&](std::vector<std::uint8_t>& c) { entry_word(c, 1, 56, 0); });
        edge("entry_waiting_clock_ahead", 6, 5, [](std::vector<std::uint8_t>&) {});
        edge("entry_waiting_one_not_heard", 6, static_cast<std::uint32_t>(-5),
             [&](std::vector<std::uint8_t>& c) { entry_word(c, 0, 36, 900); });
        edge("entry_shared_held_by_the_own_entry", 5, 4, [&](std::vector<std::uint8_t>& c) { entry_word(c, 1, 68, 100); });
        edge("entry_state_lag_1_over_an_empty_record", 1, 1001, [&](std::vector<std::uint8_t>& c) {
            c[21] = 1;
            c[stamps + 2] = 0xFF;
        });
    }
    // The traffic twins target's router rows over the race's host records
    // (byte 0 from 0xF0): the flag-B word, the last rank, and the start
    // speed of rank 2 while a race runs with its start flag up, with it down,
    // and outside a race, and of rank 7 (past the factor table).
    {
        struct Router {
            const char* name;
            std::uint8_t pick;
            std::uint32_t a;
            float speed;
            std::uint8_t rank, state, flag;
            float car_speed;
        };
        for (const Router& r : {Router{"router_flag_b", 0xF0, 0x01010001u, 0, 0, 0, 0, 0},
                                Router{"router_last_rank", 0xF1, 3, 0, 0, 0, 0, 0},
                                Router{"router_start_speed_racing", 0xF2, 0, 1.5f, 2, 5, 1, 2.75f},
                                Router{"router_start_speed_no_flag", 0xF2, 0, 1.5f, 2, 5, 0, 2.75f},
                                Router{"router_start_speed_no_race", 0xF2, 0, 1.5f, 2, 1, 1, 2.75f},
                                Router{"router_start_speed_rank_7", 0xF2, 0, 1.5f, 7, 5, 1, 2.75f}}) {
            std::vector<std::uint8_t> in(16, 0);
            in[0] = r.pick;
            std::memcpy(in.data() + 1, &r.a, 4);
            std::memcpy(in.data() + 5, &r.speed, 4);
            in[9] = r.rank, in[10] = r.state, in[11] = r.flag;
            std::memcpy(in.data() + 12, &r.car_speed, 4);
            write(folder, "twins_traffic_fuzz", r.name, in, false);
        }
        // The category search by name (0xF3) and its count (0xF4) over a
        // loaded file of three categories and one relocation: a name of the
        // file, one it does not hold, the file cut short of its table, a
        // name above every entry that the further entry holds, and a byte
        // count that runs past the loaded block.
        for (const auto& [name, pick, which, change] :
             {std::tuple<const char*, std::uint8_t, std::uint8_t, std::uint8_t>{"category_records_found", 0xF3, 1, 0},
              {"category_count_found", 0xF4, 2, 0}, {"category_records_absent", 0xF3, 8, 0},
              {"category_file_cut_short", 0xF3, 1, 0xC0}, {"category_records_further", 0xF3, 8, 0x80},
              {"category_count_further", 0xF4, 8, 0x80}, {"category_file_past_its_block", 0xF3, 1, 0x7F}}) {
            // The further entry seeds (change 0x80 here) hold the ninth
            // name's hash after the table, with the byte count the file's;
            // the ninth name's first letter is the first whose hash lies
            // above the three categories' (the router's name hash, unsigned).
            const bool further = change == 0x80;
            std::vector<std::uint8_t> in{pick, 3, static_cast<std::uint8_t>(further ? 0x81 : 1), which,
                                         static_cast<std::uint8_t>(further ? 0 : change)};
            for (std::uint8_t i = 0; i < 54; ++i) in.push_back(static_cast<std::uint8_t>(5 + 7 * i));
            const auto hash_of = [&](std::size_t name) {
                std::uint32_t h = 0;
                for (std::size_t c = 0; c < 6; ++c) h = h * 131u + static_cast<std::uint32_t>('A' + in[5 + 6 * name + c] % 26);
                return h;
            };
            if (further) {
                const std::uint32_t top = std::max({hash_of(0), hash_of(1), hash_of(2)});
                for (std::uint8_t letter = 0; letter < 26 && hash_of(8) <= top; ++letter) in[5 + 48] = letter;
            }
            for (std::uint8_t i = 0; i < 64; ++i) in.push_back(static_cast<std::uint8_t>(i % 32));
            write(folder, "twins_traffic_fuzz", name, in, false);
            // The same request with its file not loaded (its file word, its
            // table word cleared), handed as no record, and with a byte count
            // of 4, short of the file's head.
            if (!further && change == 0)
                for (const auto& [how, bits, cut] : {std::tuple<const char*, std::uint8_t, std::uint8_t>{"_file_not_loaded", 0x40, 0},
                                                     {"_table_not_loaded", 0x60, 0}, {"_no_record", 0x50, 0},
                                                     {"_four_bytes", 0, 0xFC}}) {
                    std::vector<std::uint8_t> c = in;
                    c[2] = static_cast<std::uint8_t>(c[2] | bits);
                    if (cut != 0) c[4] = cut;
                    write(folder, "twins_traffic_fuzz", std::string(name) + how, c, false);
                }
        }
        // The race end's miles file: its two categories PRICES and SETUP
        // (the latter five letters: a sixth byte of 0xFF) among three, each
        // looked up, and PRICES asked of a file that does not hold it.
        for (const auto& [name, which, held] : {std::tuple<const char*, std::uint8_t, bool>{"category_miles_prices", 0, true},
                                               {"category_miles_setup", 1, true},
                                               {"category_miles_prices_absent", 8, false}}) {
            std::vector<std::uint8_t> in{0xF3, 3, 1, which, 0};
            for (std::uint8_t i = 0; i < 54; ++i) in.push_back(static_cast<std::uint8_t>(5 + 7 * i));
            const auto put_name = [&in](std::size_t k, const char* letters) {
                for (std::size_t c = 0; c < 6; ++c)
                    in[5 + 6 * k + c] = letters[c] == 0 ? 0xFF : static_cast<std::uint8_t>(letters[c] - 'A');
            };
            put_name(held ? 0 : 8, "PRICES");
            if (held) put_name(1, "SETUP");
            for (std::uint8_t i = 0; i < 64; ++i) in.push_back(static_cast<std::uint8_t>(i % 32));
            write(folder, "twins_traffic_fuzz", name, in, false);
        }
        // The LAN traffic hand-over (0xF6): two racing cars (slots 8 and 9)
        // and four traffic cars driven here (own machine 1, driver 0), all
        // on the main course at positions 100 on; a car whose entry left
        // (released), one beside the local player (kept), one beside the
        // second racer with the manager bit up (handed to its machine), one
        // far from both (no one); and a racing count past the table.
        for (const auto& [name, count, manager] :
             {std::tuple<const char*, std::uint8_t, std::uint8_t>{"handover_two_racers", 2, 0},
              {"handover_manager_bit", 2, 1}, {"handover_one_racer", 1, 0}, {"handover_racing_count_7", 7, 0}}) {
            std::vector<std::uint8_t> in(280, 0);
            in[0] = 0xF6, in[1] = count;
            const std::uint32_t states = 0xAAAu;  // slots 8 to 13 running
            std::memcpy(in.data() + 2, &states, 4);
            in[6] = 1, in[7] = manager;
            in[8] = 0x0E;  // records 1 to 3 take part, record 0 left
            in[11] = 8;    // lane ends from 0x200
            const std::int16_t positions[6] = {100, 300, 110, 104, 305, 700};
            for (std::size_t i = 0; i < 6; ++i) {
                const std::size_t c = 16 + 16 * i;
                std::memcpy(in.data() + c + 2, &positions[i], 2);
                in[c + 9] = static_cast<std::uint8_t>(i);
            }
            for (std::size_t p = 0; p < 8; ++p) in[272 + p] = static_cast<std::uint8_t>(0x30 + p);
            write(folder, "twins_traffic_fuzz", name, in, false);
        }
        // The same race on a branch (course type 1, whose last index is
        // 0x211), where the pair test reaches the ways and stage keys: every
        // car on way 100, on 101, on none; the racers on another stage key,
        // on another way; the first racer near the branch's start and the
        // second near its end; with the manager bit up, the second racer
        // of no player, and not running; a traffic car whose leave timer
        // runs out or still runs.
        {
            struct Branch {
                const char* name;
                std::uint8_t way, racer_way, racer_key, manager;
                std::int16_t first_at, second_at;
                std::uint8_t second_player, timer_flag;
                std::int16_t timer;
                std::uint32_t states;
            };
            for (const Branch& b : {Branch{"way_100", 1, 1, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                    Branch{"way_101", 2, 2, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                    Branch{"way_0", 0, 0, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                    Branch{"other_stage_key", 1, 1, 1, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                    Branch{"other_way", 2, 1, 0, 0, 100, 300, 1, 0, 0, 0xAAAu},
                                    Branch{"racers_at_the_ends", 1, 1, 0, 0, 50, 500, 1, 0, 0, 0xAAAu},
                                    // The second racer exactly 50 short of the
                                    // branch's end, its way not the cars'.
                                    Branch{"racer_fifty_from_the_end_other_way", 2, 1, 0, 0, 100, 479, 1, 0, 0, 0xAAAu},
                                    Branch{"manager_second_of_no_player", 1, 1, 0, 1, 100, 300, 255, 0, 0, 0xAAAu},
                                    Branch{"manager_second_not_running", 1, 1, 0, 1, 100, 300, 1, 0, 0, 0xAA2u},
                                    Branch{"leave_timer_out", 1, 1, 0, 0, 100, 300, 1, 1, 0, 0xAAAu},
                                    Branch{"leave_timer_running", 1, 1, 0, 0, 100, 300, 1, 1, 5, 0xAAAu}}) {
                std::vector<std::uint8_t> in(280, 0);
                in[0] = 0xF6, in[1] = 2;
                std::memcpy(in.data() + 2, &b.states, 4);
                in[6] = 1, in[7] = b.manager;
                in[8] = 0x0E;
                in[11] = 8;
                // The traffic cars beside the racers, two near each.
                const std::int16_t positions[6] = {b.first_at, b.second_at, static_cast<std::int16_t>(b.first_at + 2),
                                                   static_cast<std::int16_t>(b.second_at + 2),
                                                   static_cast<std::int16_t>(b.first_at + 4),
                                                   static_cast<std::int16_t>(b.second_at + 4)};
                for (std::size_t i = 0; i < 6; ++i) {
                    const std::size_t c = 16 + 16 * i;
                    const bool racer = i < 2;
                    in[c] = 1;
                    in[c + 1] = racer ? b.racer_way : b.way;
                    std::memcpy(in.data() + c + 2, &positions[i], 2);
                    in[c + 4] = racer ? b.racer_key : 0;
                    if (!racer) {
                        in[c + 6] = b.timer_flag;
                        std::memcpy(in.data() + c + 7, &b.timer, 2);
                    }
                    in[c + 9] = i == 1 ? b.second_player : static_cast<std::uint8_t>(i);
                }
                for (std::size_t p = 0; p < 8; ++p) in[272 + p] = static_cast<std::uint8_t>(0x30 + p);
                write(folder, "twins_traffic_fuzz", std::string("handover_on_a_branch_") + b.name, in, false);
            }
        }
        // The car work's clear (0xF7), whole and in part, and its gear speeds
        // (0xF8) of columns of no gear, one, five, six and seven (one past
        // the tables), over a work of a repeated pattern: the wheel, tyre,
        // seven ratios, final drive, the shift numerators, idle and reverse.
        for (const auto& [name, pick, flag] : {std::tuple<const char*, std::uint8_t, std::uint8_t>{"car_work_clear_whole", 0xF7, 1},
                                               {"car_work_clear_in_part", 0xF7, 0}, {"car_work_gears_0", 0xF8, 0},
                                               {"car_work_gears_1", 0xF8, 1}, {"car_work_gears_5", 0xF8, 5},
                                               {"car_work_gears_6", 0xF8, 6}, {"car_work_gears_7", 0xF8, 7}}) {
            std::vector<std::uint8_t> in(71 + 64, 0);
            in[0] = pick, in[1] = flag, in[2] = flag;
            for (std::size_t i = 0; const float f : {0.3f, 1.0f, 3.5f, 3.0f, 2.0f, 1.5f, 1.0f, 0.8f, 3.2f, 4.0f, 6000.0f,
                                                     5500.0f, 5000.0f, 4500.0f, 7000.0f, 800.0f, 5000.0f})
                std::memcpy(in.data() + 3 + 4 * i++, &f, 4);
            for (std::size_t i = 0; i < 64; ++i) in[71 + i] = static_cast<std::uint8_t>(0x11 * (i % 7) + i);
            write(folder, "twins_traffic_fuzz", name, in, false);
        }
        // The camera blend weight (0xF5): a frame weight of a quarter with
        // nothing holding the whole weight, the override up, the automatic
        // scene's slot stopped in its state 3 and idle in a state of bit 2,
        // the weight 1.0, and the scene running (its work asked for).
        for (const auto& [name, override_word, flags, state, one] :
             {std::tuple<const char*, std::uint32_t, std::uint8_t, std::uint8_t, std::uint8_t>{"camera_blend_frame", 0, 0, 0, 0},
              {"camera_blend_override", 1, 0, 0, 0}, {"camera_blend_scene_stopped", 0, 3, 3, 0},
              {"camera_blend_scene_bit_2", 0, 4, 1, 0}, {"camera_blend_whole_frame", 0, 1, 0, 1},
              {"camera_blend_scene_running", 0, 2, 5, 0}}) {
            std::vector<std::uint8_t> in(16, 0);
            in[0] = 0xF5;
            const float weight = 0.25f;
            std::memcpy(in.data() + 1, &override_word, 4);
            std::memcpy(in.data() + 5, &weight, 4);
            in[9] = flags, in[10] = state, in[11] = one;
            write(folder, "twins_traffic_fuzz", name, in, false);
        }
        // A run's finding: a signalling NaN frame weight (0xFFA30000) with
        // nothing holding the whole weight and the scene's state 5; the
        // translation's load leaves it quiet.
        write(folder, "twins_traffic_fuzz", "camera_blend_signalling_nan_weight", hex_bytes("f5000000000000a3ff005d"),
              false);
        // A run's finding: a rival's start speed handed a signalling NaN;
        // its caller's store from the x87 stack leaves it quiet.
        write(folder, "twins_traffic_fuzz", "start_speed_signalling_nan",
              hex_bytes(
                  "f2000000000000a3ff005d"),
              false);
        // A run's finding: the contact boost (0xA4) of a car whose velocity
        // scales into the subnormals, where the x87's product is rounded twice.
        write(folder, "twins_traffic_fuzz", "contact_boost_into_the_subnormals",
              hex_bytes(
                      "a40001000000403f021004000300000001000000000000000000000000000000000000000000000000003f00000080bf"
                      "00000040000000000000000000000000000000000000000000000000000000000000c07f000000000000000000000000"
                      "1d0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                      "000000000000000000"),
              false);
        // A run's finding: the collision pass (byte 0 zero) over a car
        // following the player's slot 8 whose crash time is a NaN, which the
        // pass's compare keeps followed.
        write(folder, "twins_traffic_fuzz", "pass_followed_car_with_a_nan_crash_time",
              hex_bytes(
                      "0002100400030000000100000800000000003f0001007fffe3c416730091000000000000fa0000000000000000000000"
                      "00001f08000000000000009292929292929292929292929292929292ffffffffffffffffffffffffffffffffffffffff"
                      "ffffffffffffffffffffffffffffff92000000000000000000000001000100007a08000000000000c040000060410000"
                      "30c10000d04000007041000040c10000e04000008041000050c10000f04000008841000060c100000041000090410000"
                      "70c10000084100009841000080c1000010410000a041000088c1000018410000a841000090c100002041000000000000"
                      "000000000000000080bf00000000000000000000803f00000000000000000000803f0000000000000000000000000000"
                      "000000000000000000000000000000004000000000000000"),
              false);
    }
    return all_accepted ? 0 : 1;
}
