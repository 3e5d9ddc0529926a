#include "support/synthetic_game.h"

#include "audio/pc_sound.h"
#include "install/category_files.h"
#include "install/font_pack.h"
#include "install/frontend_packs.h"
#include "install/exe_packs.h"
#include "install/image_cache.h"
#include "install/world_source_pack.h"
#include "runtime/scene_world_checks.h"
#include "race/sprite_2d_runtime.h"
#include "support/category_file_writer.h"
#include "support/pack_writers_exe.h"
#include "support/pack_writers_frontend.h"
#include "support/pack_writers_world.h"
#include "support/course_builder.h"
#include "tests/input/input_test_image.h"
#include "support/course_object_table_writer.h"
#include "support/pmt_bank_writer.h"
#include "support/robot_files_writer.h"
#include "support/sound_bank_writer.h"
#include "support/sprite_bank_writers.h"
#include "support/synthetic_image.h"
#include "support/synthetic_image_sound.h"
#include "support/synthetic_install.h"
#include "vehicle/road_tables.h"

#include <array>
#include <bit>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velora::test_support {

namespace {

// The rows of the game's event and mode tables that run the frontend: event
// slot 405 opens at start-up with routine descriptor 36 (init, control,
// display, no shadow, destructor), and mode 32 names its enter, control and
// leave routines. The pattern the synthetic image fills the rest with leaves
// every other slot and mode to routines nothing answers.
void place_frontend_event_rows(SyntheticImage& image) {
    const std::uint32_t slot = platform::kEventRecordsAddress + 405 * 24;
    const std::uint32_t event[6] = {405, 0, 0, 1, 36, 0};
    for (std::uint32_t w = 0; w < 6; ++w) image.put32(slot + 4 * w, event[w]);
    const std::uint32_t routines = platform::kEventFunctionsAddress + 36 * 20;
    const std::uint32_t frontend[5] = {0x49E490, 0x49E4A0, 0x49E4B0, 0, 0x49E4C0};
    for (std::uint32_t w = 0; w < 5; ++w) image.put32(routines + 4 * w, frontend[w]);
    const std::uint32_t mode = platform::kGameModesAddress + 32 * 16;
    const std::uint32_t title[4] = {0, 0x49E380, 0x49E3E0, 0x49E410};
    for (std::uint32_t w = 0; w < 4; ++w) image.put32(mode + 4 * w, title[w]);
}

// The mode table's rows of one race and the modes after it: the race start
// (13), the race (16) and the race end's modes with the routines the race
// end answers; a phase with nothing to do names the game's lone return.
void place_race_mode_rows(SyntheticImage& image) {
    constexpr std::uint32_t kNothing = 0x49A650;
    struct Row {
        std::uint32_t mode, enter, control, leave;
    };
    constexpr Row kRows[] = {
        {7, 0x48AE40, 0x49F360, 0x49F370},  {9, kNothing, 0x48AE50, kNothing},
        {10, 0x48B210, 0x48AE90, 0x48B070}, {11, kNothing, 0x48B0B0, kNothing},
        {12, 0x48B0F0, 0x48B120, 0x48B2A0}, {13, 0x49DB20, 0x49DD40, 0x499D80},
        {16, 0x499D90, 0x49C840, 0x499E50}, {19, 0x49C9C0, 0x49CC50, 0x49CFD0},
        {20, 0x49A1E0, 0x49A280, 0x49D1E0}, {21, 0x49A2E0, 0x49D210, kNothing},
        {22, 0x49A370, 0x49A400, kNothing}, {23, 0x49A450, 0x49A480, kNothing},
        {25, 0x49A790, 0x49A800, 0x49A920}, {27, 0x49ADC0, 0x49AEA0, 0x49AED0},
        {28, 0x49B170, 0x49AF90, kNothing}, {29, kNothing, 0x49B130, 0x49B140},
        {30, kNothing, 0x49B190, kNothing}, {31, 0x49AB90, 0x49AC00, 0x49AC80},
        {33, 0x49D4A0, 0x49D850, kNothing}, {34, 0x49B470, 0x49B570, 0x49B7C0},
        {35, 0x49B7E0, 0x49D9C0, 0x49DAE0}, {36, 0x4981A0, 0x4981F0, 0x4983D0},
    };
    for (const Row& row : kRows) {
        const std::uint32_t at = platform::kGameModesAddress + row.mode * 16;
        image.put32(at + 4, row.enter);
        image.put32(at + 8, row.control);
        image.put32(at + 12, row.leave);
    }
}

// Course 1's descriptor (the synthetic image's descriptor 0) as the race
// start reads it: the asset ids of its course, course-object, environment
// and sky model banks, the paths of its BEAC world files at the fields
// the world source names and the path of its course object table (+52),
// the path texts in free image bytes. Its first word is the stage number
// the race reads through the stage record (word 5 points at the
// descriptor): one the race manager's sector thresholds cover.
constexpr std::uint32_t kCourseOneDescriptor = kTestDescriptorBase;
constexpr std::uint32_t kCourseOnePaths = 0x77F000;
void place_course_one_descriptor(SyntheticImage& image) {
    image.put32(kCourseOneDescriptor, kCourseOneStageNumber);
    constexpr std::pair<std::uint32_t, std::uint32_t> kIds[] = {{4, 0xDB}, {56, 0xFE}, {68, 0x117}, {96, 0x126}};
    for (const auto& [offset, id] : kIds) image.put32(kCourseOneDescriptor + offset, id);
    std::uint32_t at = kCourseOnePaths;
    for (const platform::WorldSourceFile& file : platform::kWorldSourceFiles) {
        const std::string path = file.path;
        const auto length = static_cast<std::uint32_t>(path.size() + 1);
        const std::uint8_t* free = image.at(at, length);
        for (std::uint32_t i = 0; i < length; ++i)
            if (free[i] != 0) throw std::logic_error("synthetic game: course path texts over used image bytes");
        image.put(at, path.c_str(), length);
        image.put32(kCourseOneDescriptor + file.descriptor_field, at);
        at += (length + 3) & ~3u;
    }
    const std::string table = kCourseOneObjectTablePath;
    const auto length = static_cast<std::uint32_t>(table.size() + 1);
    const std::uint8_t* free = image.at(at, length);
    for (std::uint32_t i = 0; i < length; ++i)
        if (free[i] != 0) throw std::logic_error("synthetic game: course path texts over used image bytes");
    image.put(at, table.c_str(), length);
    image.put32(kCourseOneDescriptor + 52, at);
    // What the race area reads of the stage besides the files: its scenery
    // id list (+8, course object 0, ended by -1), its sky models (+76 the
    // sky bank's object 0, the others none), no sky timing record (+88) and
    // an empty fork window (+92, +94 at -1), so the stage's road shows from
    // the start.
    at = (at + length + 3) & ~3u;
    const std::uint32_t ids = at;
    for (const std::uint32_t word : {0xDB0000u, 0xFFFFFFFFu}) {
        if (image.at(at, 4)[0] != 0) throw std::logic_error("synthetic game: course id list over used image bytes");
        image.put32(at, word);
        at += 4;
    }
    image.put32(kCourseOneDescriptor + 8, ids);
    constexpr std::pair<std::uint32_t, std::uint32_t> kStageWords[] = {
        {72, 0xFFFFFFFF}, {76, 0x1170000}, {80, 0xFFFFFFFF}, {84, 0xFFFFFFFF}, {88, 0}, {92, 0xFFFFFFFF}};
    for (const auto& [offset, word] : kStageWords) image.put32(kCourseOneDescriptor + offset, word);
    // The race's first stage record takes its load record (its +24) from
    // course word 0; in the synthetic game that is course 1's descriptor
    // again, so the stage step's lane reloads the stage the race starts on.
    image.put32(velora::platform::kCourseWordsAddress, kCourseOneDescriptor);
}

// Course 1's stage geometry (descriptor +32), as the race area's display
// reads it: one object (a non-zero first word) whose mesh list is the same
// for every course position up to 2,047, mesh 0 alone; with the size word
// in front.
std::vector<std::uint8_t> course_one_geometry() {
    constexpr std::uint32_t kPositions = 2048;
    std::vector<std::uint8_t> payload(4 * kPositions + 4);
    for (std::uint32_t p = 0; p < kPositions; ++p) pack_put32(payload, 4 * p, 4 * kPositions);
    payload[4 * kPositions + 2] = 0xFF;  // mesh 0, then the 0xFFFF end
    payload[4 * kPositions + 3] = 0xFF;
    std::vector<std::uint8_t> file;
    pack_append32(file, static_cast<std::uint32_t>(payload.size()));
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

// The race area's stage resource rows (16 bytes per stage number, word 0
// the resource its successor loads): the stage step of a last stage reads
// the row of no stage (66), which loads nothing (resource 547).
void place_stage_resource_rows(SyntheticImage& image) {
    constexpr std::uint32_t kStageResourceRows = 0x5D4FD8, kNoStage = 66, kNothing = 547;
    image.put32(kStageResourceRows + 16 * kNoStage, kNothing);
}

// Course 1's stage objects (descriptor +48): an empty list, its one entry
// the end mark (an x below -10,000 at +4 of the 40-byte entry), with the
// size word in front.
std::vector<std::uint8_t> course_one_stage_objects() {
    std::vector<std::uint8_t> file;
    pack_append32(file, 40);
    file.resize(44, 0);
    const float end = -20000.0f;
    pack_put32(file, 8, std::bit_cast<std::uint32_t>(end));
    return file;
}

// The start's extra model bank of a plain race on course 1 (asset 0x12B of
// group 9): the installation's asset table has no row for it, so the
// image's bank path table names a raw file for it, in free image bytes
// after the course paths.
constexpr std::uint32_t kBankPathTable = 0x633558;
constexpr std::uint32_t kStartBankPathText = kCourseOnePaths + 0x400;
void place_start_bank_path(SyntheticImage& image) {
    const std::string path = kStartBankPath;
    const auto length = static_cast<std::uint32_t>(path.size() + 1);
    const std::uint8_t* free = image.at(kStartBankPathText, length);
    for (std::uint32_t i = 0; i < length; ++i)
        if (free[i] != 0) throw std::logic_error("synthetic game: bank path text over used image bytes");
    image.put(kStartBankPathText, path.c_str(), length);
    image.put32(kBankPathTable + 4 * kStartBank, kStartBankPathText);
}

// The resource paths of course 1's stage banks (the stage's +4 and +96 ids,
// its course and environment models): the race area's stage step asks for
// them by id when it loads the stage ahead, which the synthetic race's
// single stage names again. The texts follow the start bank's.
void place_course_one_bank_paths(SyntheticImage& image) {
    constexpr std::pair<std::uint32_t, const char*> kBanks[] = {{0xDB, "Stage/BEAC/cs_CS_BEAC_pmt.sz"},
                                                                {0x126, "Stage/BEAC/cs_ENV_BEAC_pmt.sz"}};
    std::uint32_t at = (kStartBankPathText + static_cast<std::uint32_t>(std::string(kStartBankPath).size()) + 4) & ~3u;
    for (const auto& [id, text] : kBanks) {
        const std::string path = text;
        const auto length = static_cast<std::uint32_t>(path.size() + 1);
        const std::uint8_t* free = image.at(at, length);
        for (std::uint32_t i = 0; i < length; ++i)
            if (free[i] != 0) throw std::logic_error("synthetic game: bank path text over used image bytes");
        image.put(at, path.c_str(), length);
        image.put32(kBankPathTable + 4 * id, at);
        at = (at + length + 3) & ~3u;
    }
}

// The race camera's view table (31 entries of 52 bytes at 0x5B4A30): every
// view looks from behind and above the car (+0 eye, +12 look, car space)
// through a 50-degree lens (+36); the other words stay 0.
void place_camera_views(SyntheticImage& image) {
    constexpr std::uint32_t kViews = 0x5B4A30;
    for (std::uint32_t v = 0; v < 31; ++v) {
        const std::uint32_t at = kViews + 52 * v;
        for (const auto& [offset, value] :
             {std::pair{0u, 0.0f}, {4u, 4.0f}, {8u, -15.0f}, {12u, 0.0f}, {16u, 1.0f}, {20u, 20.0f}, {36u, 0.87266463f}})
            image.putf(at + offset, value);
    }
}

// The traffic manager's per-course arrays of traffic records (the pointer
// table at 0x6A6CE0, one word per course): every course's array is the one
// end record (course word 66), so no course spawns traffic. The pointer
// table lies over the words of the synthetic descriptors 35 to 37, which no
// synthetic race uses.
constexpr std::uint32_t kTrafficArrays = 0x6A6CE0;
constexpr std::uint32_t kTrafficEndRecord = kStartBankPathText + 0x100;
void place_traffic_arrays(SyntheticImage& image) {
    const std::uint8_t* free = image.at(kTrafficEndRecord, 20);
    for (std::uint32_t i = 0; i < 20; ++i)
        if (free[i] != 0) throw std::logic_error("synthetic game: traffic end record over used image bytes");
    image.put32(kTrafficEndRecord, 66);
    for (std::uint32_t course = 0; course < 66; ++course) image.put32(kTrafficArrays + 4 * course, kTrafficEndRecord);
}

// The first words of the 16-byte records 0x488090 answers from (0x654868):
// the race start's driver model bank (asset 0xBE of group 8) for record 0,
// which the zero class table picks with the start flag, and records 11 and
// 12, which the race start picks without it.
void place_driver_records(SyntheticImage& image) {
    for (std::uint32_t v : {0u, 11u, 12u}) image.put32(0x654868 + 16 * v, 0xBE);
}

// The sixty-four category files the frontend's bulk loader opens (loader
// assets 0x20000 + n, Scripts/bin/<name>.bin): the first four are the
// request-course tables of fifteen course records each, the others hold one
// small category of their own.
void write_frontend_category_files(const std::string& data) {
    static const char* const kNames[64] = {
        "Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2", "Req_Course_MIX_PSP",
        "Req_Palm_Beach", "Req_Deep_Lake", "Req_Industrial_Complex", "Req_Alpine", "Req_Snow_Mountain",
        "Req_Cloudy_Highland", "Req_Castle_Wall", "Req_Ghost_Forest", "Req_Coniferous_Forest", "Req_Desert",
        "Req_Tulip_Garden", "Req_Metropolis", "Req_Ancient_Ruins", "Req_Cape_Way", "Req_Imperial_Avenue",
        "Req_Beach", "Req_Sequoia", "Req_Niagara", "Req_Las_Vegas", "Req_Alaska", "Req_Grand_Canyon",
        "Req_San_Francisco", "Req_Amazon", "Req_MachuPicchu", "Req_Yose", "Req_Maya", "Req_New_York",
        "Req_Prince_Edward", "Req_Florida", "Req_Easter_Island",
        "Req_Palm_Beach_r", "Req_Deep_Lake_r", "Req_Industrial_Complex_r", "Req_Alpine_r", "Req_Snow_Mountain_r",
        "Req_Cloudy_Highland_r", "Req_Castle_Wall_r", "Req_Ghost_Forest_r", "Req_Coniferous_Forest_r",
        "Req_Desert_r", "Req_Tulip_Garden_r", "Req_Metropolis_r", "Req_Ancient_Ruins_r", "Req_Cape_Way_r",
        "Req_Imperial_Avenue_r", "Req_Beach_r", "Req_Sequoia_r", "Req_Niagara_r", "Req_Las_Vegas_r",
        "Req_Alaska_r", "Req_Grand_Canyon_r", "Req_San_Francisco_r", "Req_Amazon_r", "Req_MachuPicchu_r",
        "Req_Yose_r", "Req_Maya_r", "Req_New_York_r", "Req_Prince_Edward_r", "Req_Florida_r",
        "Req_Easter_Island_r",
    };
    for (std::uint32_t n = 0; n < 64; ++n) {
        std::vector<std::uint8_t> bytes;
        if (n < 4) {
            std::vector<std::vector<std::uint8_t>> records;
            for (std::uint32_t k = 0; k < 15; ++k) records.push_back(course_record(100 + k, k, k));
            bytes = write_request_courses(kNames[n], records);
        } else {
            CategoryFilePlan plan;
            CategoryPlan category;
            category.hash = driving::runtime_category_hash_4f1260(kNames[n]);
            category.count = 1;
            category.records = {static_cast<std::uint8_t>(n), 0, 0, 0};
            plan.categories.push_back(category);
            bytes = write_category_file(plan);
        }
        write_install_file(data, std::string("Scripts/bin/") + kNames[n] + ".bin", bytes);
    }
}

// A model bank object of coloured triangles: one node at the identity, its
// mesh one draw of one part (position, diffuse colour, one texture set:
// 24-byte vertices), every triangle in both windings so that it shows
// whichever way the renderer culls.
struct SceneVertex {
    float x, y, z;
    std::uint32_t colour;
};
PmtObjectPlan pmt_scene_object(const std::vector<SceneVertex>& vertices,
                               const std::vector<std::array<std::uint16_t, 3>>& triangles, float radius) {
    PmtObjectPlan o = pmt_cube_object();
    o.nodes[0].radius = radius;
    PmtPartPlan part;
    part.fvf = 0x142;
    part.stride = 24;
    std::vector<std::uint8_t> bytes(24 * vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const SceneVertex& v = vertices[i];
        const auto at = static_cast<std::uint32_t>(24 * i);
        pack_put32(bytes, at, std::bit_cast<std::uint32_t>(v.x));
        pack_put32(bytes, at + 4, std::bit_cast<std::uint32_t>(v.y));
        pack_put32(bytes, at + 8, std::bit_cast<std::uint32_t>(v.z));
        pack_put32(bytes, at + 12, v.colour);
    }
    part.streams.push_back(std::move(bytes));
    // The renderer draws every index range as one strip: each triangle, in
    // both windings, joined to the one before by three repeated indices
    // (triangles of no area), so that every triangle starts at an even
    // place of the strip and keeps the winding it is listed with.
    std::vector<std::uint16_t>& strip = part.indices;
    for (const auto& t : triangles)
        for (const std::array<std::uint16_t, 3> w : {t, std::array<std::uint16_t, 3>{t[0], t[2], t[1]}}) {
            if (!strip.empty()) strip.insert(strip.end(), {strip.back(), w[0], w[0]});
            strip.insert(strip.end(), w.begin(), w.end());
        }
    o.parts = {part};
    o.index_ranges = {{5, 0, static_cast<std::uint32_t>(strip.size() - 2)}};
    return o;
}

// The course: a green ground of 400 units around the origin, 3 units down, in cells of
// 40 (the device drops a triangle that reaches behind the eye, so the
// cells in front still show), with a red pyramid of three faces on it.
PmtObjectPlan course_ground_object() {
    constexpr std::uint32_t kGreen = 0xFF30A040, kLightGreen = 0xFF50B860, kRed = 0xFFD04030;
    constexpr std::uint16_t kSide = 11;
    constexpr float kGround = -3.0f;  // below the eye, which stands about 1 unit over the car
    std::vector<SceneVertex> v;
    std::vector<std::array<std::uint16_t, 3>> t;
    for (std::uint16_t z = 0; z < kSide; ++z)
        for (std::uint16_t x = 0; x < kSide; ++x)
            v.push_back({-200.0f + 40.0f * x, kGround, -200.0f + 40.0f * z, (x + z) % 2 != 0 ? kGreen : kLightGreen});
    for (std::uint16_t z = 0; z + 1 < kSide; ++z)
        for (std::uint16_t x = 0; x + 1 < kSide; ++x) {
            const auto a = static_cast<std::uint16_t>(z * kSide + x);
            t.push_back({a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + kSide + 1)});
            t.push_back({a, static_cast<std::uint16_t>(a + kSide + 1), static_cast<std::uint16_t>(a + kSide)});
        }
    const auto p = static_cast<std::uint16_t>(v.size());
    for (const SceneVertex& corner : {SceneVertex{-6, kGround, 20, kRed}, SceneVertex{6, kGround, 20, kRed},
                                      SceneVertex{0, kGround, 30, kRed}, SceneVertex{0, kGround + 10, 24, kRed}})
        v.push_back(corner);
    for (const auto& face : {std::array<std::uint16_t, 2>{0, 1}, {1, 2}, {2, 0}})
        t.push_back({static_cast<std::uint16_t>(p + face[0]), static_cast<std::uint16_t>(p + face[1]),
                     static_cast<std::uint16_t>(p + 3)});
    return pmt_scene_object(v, t, 300.0f);
}

// A box's four sides and its top, from `low` to `high` in y, `x` and `z` its
// half extents, coloured `bottom` below and `top` above.
PmtObjectPlan box_object(float x, float z, float low, float high, std::uint32_t bottom, std::uint32_t top,
                         float radius) {
    std::vector<SceneVertex> v;
    for (float y : {low, high})
        for (const auto& [vx, vz] : {std::pair{-x, -z}, {x, -z}, {x, z}, {-x, z}})
            v.push_back({vx, y, vz, y == high ? top : bottom});
    std::vector<std::array<std::uint16_t, 3>> t;
    for (std::uint16_t k = 0; k < 4; ++k) {
        const auto n = static_cast<std::uint16_t>((k + 1) % 4);
        t.push_back({k, n, static_cast<std::uint16_t>(n + 4)});
        t.push_back({k, static_cast<std::uint16_t>(n + 4), static_cast<std::uint16_t>(k + 4)});
    }
    t.push_back({4, 5, 6});
    t.push_back({4, 6, 7});
    return pmt_scene_object(v, t, radius);
}

// Car 1's body: a yellow box of 2 x 1.2 x 4 units around the car's origin,
// darker below, drawn by the race car display through model 0's layout.
PmtObjectPlan car_box_object() { return box_object(1.0f, 2.0f, -0.6f, 0.6f, 0xFFB09010, 0xFFF0D030, 3.0f); }

// The sky: the four sides and the top of a blue box of 1,000 units around
// the origin, lighter at the top.
PmtObjectPlan sky_box_object() { return box_object(500.0f, 500.0f, -100.0f, 500.0f, 0xFF6090D0, 0xFFA0C8F0, 900.0f); }

// What one race on course 1 reads besides the title's data: the race's
// sprite texture packs (one small page each); the model banks of the
// course objects (assets 0x57 and 0x1EF of group 8), the driver (0xBE),
// car 1 (1 of group 8, a box, the race car's body), the shared car bank
// (187 of group 2), and BEAC's course, course objects, environment and
// sky (its descriptor's ids), one cube each; the robots' bone file (one set
// of one bone), the motion directory (the 63 named groups the robots
// read, one motion each, in the directory's full size) and the three motion
// groups the race start asks for (6, 32
// and 33), one still motion each.
void write_race_files(const std::string& data) {
    const std::vector<DdsPagePlan> page = {{8, 8, "DXT5"}};
    for (const char* file : {"Sprite/spr_SPRANI_GAME_CVT_Exst.sz", "Sprite/spr_sprani_meter_f50_xst.sz"})
        write_install_file(data, file, xst_pack(page));
    PmtBankPlan bank;
    bank.objects.push_back(pmt_cube_object());
    for (const char* file : {"Common/obj_course_obj_common_pmt.sz", "Common/obj_course_obj_gates_pmt.sz",
                             "CHR/obj_chr_dr_m00_pmt.sz", "Common/obj_pc_color_pmt.sz",
                             "Stage/BEAC/obj_course_obj_cs_beac_pmt.sz", "Stage/BEAC/cs_ENV_BEAC_pmt.sz"})
        write_install_file(data, file, zlib_compress(write_pmt(bank)));
    // The course's geometry (mesh 0 at every position) and its sky (object
    // 0) are drawn: a ground with a pyramid, and a sky box.
    PmtBankPlan course;
    course.objects.push_back(course_ground_object());
    write_install_file(data, "Stage/BEAC/cs_CS_BEAC_pmt.sz", zlib_compress(write_pmt(course)));
    PmtBankPlan car;
    car.objects.push_back(car_box_object());
    write_install_file(data, "CARS/obj_plcar_f50_pmt.sz", zlib_compress(write_pmt(car)));
    PmtBankPlan sky;
    sky.objects.push_back(sky_box_object());
    write_install_file(data, "Stage/BEAC/obj_course_obj_sky_beac_pmt.sz", zlib_compress(write_pmt(sky)));
    write_install_file(data, kStartBankPath, write_pmt(bank));
    // Course 1's object table: one record whose offsets all point at the
    // record list's start.
    write_install_file(data, kCourseOneObjectTablePath,
                       zlib_compress(write_course_object_table({CourseObjectRecordPlan{}})));
    // The branch road tables of the stage ahead (family 1, the last
    // stage's kind 10, row 0, twelve columns), which the race area's stage
    // step loads once the player car passes the stage's fork: course 1 has
    // no branch road, so each is an empty table (a size word of 0).
    for (unsigned column = 0; column < 12; ++column) {
        std::string path = driving::pc_road_table_path_44c680(1, 10, 0, column, 0).substr(1);
        for (char& c : path)
            if (c == '\\') c = '/';
        write_install_file(data, path, zlib_compress(std::vector<std::uint8_t>(4, 0)));
    }
    std::vector<MotionRecordSpec> groups = motion_records(63, 1);
    constexpr std::pair<std::uint32_t, const char*> kGroups[] = {
        {6, "mot_driver_bin"}, {32, "mot_VLRSP_DRIVER_bin"}, {33, "mot_VLRSP_ETC_bin"}};
    for (const auto& [group, name] : kGroups) groups[group].name = std::string(name) + ".gz";
    std::vector<std::uint8_t> directory = write_motdata_table(groups);
    directory.resize(platform::kMotionDirectorySize);
    write_install_file(data, "Common/motdata_table.bin", directory);
    write_install_file(data, "Common/bone.bin", write_bone_bin({BoneSetSpec{0, {BoneDefSpec{}}}}));
    for (const auto& [group, name] : kGroups)
        write_install_file(data, std::string("Anims/") + name + ".sz", zlib_compress(motion_group_sz_body({MotionSpec{}})));
}

// The sound banks the game asks for (the title's, the race start's four,
// the scene owner's bank 1 and its race banks 3, 7 and 158), each with one
// short ramp for every sound id the image's bank table lists for it. Banks
// 3 and 158 are asked for as voice banks, whose file names carry the voice
// set's prefix: the plain race's (voice set 2) in the first language.
void write_requested_sound_banks(const std::string& data) {
    for (std::uint32_t bank : {0u, 1u, 3u, 7u, 158u, 164u, 167u, 168u}) {
        std::uint32_t first = 0;
        for (std::uint32_t b = 0; b < bank; ++b) first += default_bank_id_count(b);
        std::vector<SoundBankEntry> entries;
        for (std::uint32_t k = 0; k < default_bank_id_count(bank); ++k)
            entries.push_back({static_cast<std::int32_t>((first + k) % platform::kSoundIdCount),
                               ramp_samples(64, static_cast<std::int16_t>(100 * k), 3)});
        const bool voice = bank == 3 || bank == 158;
        write_install_file(data, std::string("Sound/") + (voice ? "ENGLISHJ_" : "") + default_bank_name(bank),
                           write_sound_bank(entries));
    }
}

}  // namespace

std::vector<std::uint8_t> synthetic_miles_file() {
    auto words = [](std::initializer_list<std::uint32_t> list) {
        std::vector<std::uint8_t> out;
        for (std::uint32_t w : list)
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
        return out;
    };
    CategoryPlan setup;
    setup.hash = driving::runtime_category_hash_4f1260("SETUP");
    setup.count = 1;
    for (std::uint32_t i = 0; i < 17; ++i) {
        const auto w = words({100 + i});
        setup.records.insert(setup.records.end(), w.begin(), w.end());
    }
    CategoryPlan prices;
    prices.hash = driving::runtime_category_hash_4f1260("PRICES");
    prices.count = 2;
    prices.records = words({3, 333, 206, 9999});
    CategoryFilePlan plan;
    // The table is searched by hash.
    plan.categories = {setup, prices};
    if (plan.categories[0].hash > plan.categories[1].hash) std::swap(plan.categories[0], plan.categories[1]);
    return write_category_file(plan);
}

BuiltCourseLane synthetic_race_road() {
    CourseLanePlan road;
    road.start_z = kSyntheticRoadStartZ;
    road.runs.assign(kSyntheticRoadRuns, CourseRunPlan{});
    return build_course_lane(road);
}

void write_synthetic_game(const std::string& data, const std::string& home) {
    using namespace velora::platform;
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(home);
    auto write = [&data](const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        write_install_file(data, relative, bytes);
    };
    auto write_sz = [&write](const std::string& relative, const std::vector<std::uint8_t>& plain) {
        write(relative, zlib_compress(plain));
    };
    write_install_markers(data);
    SyntheticImage image;
    place_frontend_event_rows(image);
    place_race_mode_rows(image);
    place_course_one_descriptor(image);
    place_driver_records(image);
    place_start_bank_path(image);
    place_course_one_bank_paths(image);
    place_stage_resource_rows(image);
    place_traffic_arrays(image);
    // The input devices' method tables, key and button maps and axis
    // scales, so that the race's pad is polled and the autoplay script's
    // buttons reach the player car.
    place_input_device_tables(image);
    // The race's car and drivetrain, so the player car can be driven.
    const DrivingPlan driving = race_driving_plan();
    image.put(kDrivingArenaAddress, driving.arena.data(), static_cast<std::uint32_t>(driving.arena.size()));
    image.put(kDrivetrainAAddress, driving.drivetrain_a.data(), 648);
    image.put(kDrivetrainBAddress, driving.drivetrain_b.data(), 648);
    image.put(kDrivetrainCAddress, driving.drivetrain_c.data(), 1024);
    // The pad's button map (0x738B48, device button -> pad button): the
    // right trigger on the accelerator pedal's button (7, the race's
    // accelerator value), the left trigger on the brake pedal's (6),
    // swapped with the identity.
    constexpr std::uint32_t kPadButtonMap = 0x738B48;
    for (const auto& [logical, pad] : {std::pair<std::uint32_t, std::uint32_t>{7, 11}, {11, 7}, {6, 10}, {10, 6}})
        image.put32(kPadButtonMap + 4 * logical, pad);
    place_camera_views(image);
    // The race car's body: model 0's layout record (0x5B0CB8) names object
    // 0 of car 1's bank (bank 1), the bank's one model, as its body; the
    // default image's layouts name no object, so nothing of the car drew.
    image.put32(0x5B0CB8, 0x00010000u);
    // START loading: five pages, nine scenes of nineteen layers each (171
    // draws), the layers cycling through one footage per page so that every
    // page is drawn, the shape the renderer takes for the game's own archive.
    const std::vector<DdsPagePlan> start_pages = {{8, 8, "DXT1"}, {4, 4, "DXT5"}, {16, 16, "DXT3"},
                                                  {4, 4, "DXT1"}, {64, 32, "DXT5"}};
    write_sz(kStartLoadingTexturePath, xst_pack(start_pages));
    SprAniPlan start;
    for (int i = 0; i < 9; ++i) {
        SprAniScene scene;
        for (std::uint32_t page = 0; page < start_pages.size(); ++page) {
            const float w = static_cast<float>(start_pages[page].width);
            const float h = static_cast<float>(start_pages[page].height);
            SprAniFootage footage;
            footage.width = start_pages[page].width;
            footage.height = start_pages[page].height;
            footage.frames.push_back(SprAniFrame{page, 0, 0, w, h});
            scene.footage.push_back(footage);
        }
        SprAniComponent root;
        for (int l = 0; l < 19; ++l) {
            SprAniLayer layer;
            layer.footage = l % static_cast<int>(start_pages.size());
            layer.position_x = static_cast<float>(2 * l);
            layer.position_y = static_cast<float>(i);
            root.layers.push_back(layer);
        }
        scene.components.push_back(root);
        start.scenes.push_back(scene);
    }
    write_sz(kStartLoadingAnimationPath, sprani_file(sprani_body(start)));
    // Fonts: ten descriptors of 96 glyphs from character 32, ten pages.
    constexpr std::uint32_t kDescriptors = 0x940000, kGlyphs = 0x941000;
    std::vector<DdsPagePlan> pages;
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::uint32_t at = kDescriptors + 32 * i;
        image.put32(kFontDescriptorTable + 4 * i, at);
        image.put32(at, i);
        image.put32(at + 4, kGlyphs + 0x200 * i);
        image.put16(at + 12, 14);
        image.put16(at + 14, 9);
        image.put32(at + 16, 32);
        pages.push_back(DdsPagePlan{16 + 4 * i, 8, i % 2 ? "DXT3" : "DXT5"});
    }
    write_sz(kFontTexturePath, xst_pack(pages));
    // The menu animations.
    for (const auto& [name, scenes] : {std::pair<const char*, std::uint32_t>{"KOVA_FE", 224}, {"ETC", 319}}) {
        SprAniPlan menu;
        menu.scenes.push_back(simple_scene(0, 4, 4, {0, 0, 4, 4}));
        menu.pointer_count = scenes;
        write_sz(std::string("Sprani/ani_SPRANI_") + name + "_CVT.sz", sprani_file(sprani_body(menu)));
    }
    // The animation banks the race start and the race end bind: one scene
    // behind 128 scene pointers each, in the folder the menu animations use
    // (the store matches letter case per folder). Bank 0x2F is the start's
    // loading picture above.
    for (std::uint32_t bank : {0x20u, 0x21u, 0x22u, 0x2Eu, 0x32u, 0x36u, 0x37u, 0x3Du, 0x42u}) {
        const std::string path = *native_sprite2d_ani_path(bank);
        SprAniPlan plan;
        plan.scenes.push_back(simple_scene(0, 4, 4, {0, 0, 4, 4}));
        plan.pointer_count = 128;
        write_sz("Sprani/" + path.substr(path.find('/') + 1), sprani_file(sprani_body(plan)));
    }
    // The result screen's two banks, drawn as well as bound: the shared
    // animation (0x33, scenes 0 and 1) and the route map (0x34, scenes 0 to
    // 0x1D), each scene a scene of its own (the drawing reader relocates
    // every scene once), over a texture pack of two small images.
    for (const auto& [bank, scenes] : {std::pair<std::uint32_t, std::uint32_t>{0x33, 2}, {0x34, 30}}) {
        AniPlan plan;
        for (std::uint32_t k = 0; k < scenes; ++k) plan.scenes.push_back(simple_ani(1).scenes[0]);
        const std::string ani = *native_sprite2d_ani_path(bank);
        write_sz("Sprani/" + ani.substr(ani.find('/') + 1), write_ani(plan).bytes);
        XstPlan pack;
        for (std::uint32_t t = 0; t < 2; ++t) pack.textures.push_back({small_dds(static_cast<std::uint8_t>(bank + t))});
        pack.images = {{1, 0, 0, 4, 4}};
        const std::string xst = *native_sprite2d_xst_path(bank);
        write_sz("Sprite/" + xst.substr(xst.find('/') + 1), write_xst(pack).bytes);
    }
    // The loader's core resources.
    // (The shared car bank, Common/obj_pc_color_pmt.sz, is a model bank of
    // the race files below.)
    for (const char* file : {"Common/obj_vshadow_pmt.sz", "Sprite/spr_SPRANI_ETC_CVT_Exst.sz",
                             "Sprite/spr_SPRANI_KOVA_LOADING_Exst.sz"})
        write(file, bytes_of("resource"));
    // The frontend loader's sprite block: 128 records of 176 bytes.
    std::vector<std::uint8_t> sprite_block(128 * 176);
    for (std::size_t i = 0; i < sprite_block.size(); ++i) sprite_block[i] = static_cast<std::uint8_t>(i / 176);
    write("Common/sel_dl_edit0.tgt", sprite_block);
    // The morph table: one group of four entries over eight data words.
    std::vector<std::uint8_t> morph;
    auto morph_word = [&morph](std::uint32_t w) {
        for (int i = 0; i < 4; ++i) morph.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    };
    for (std::uint32_t w : {1u, 0u, 4u, 8u}) morph_word(w);
    for (int i = 0; i < 8; ++i) morph_word(std::bit_cast<std::uint32_t>(0.125f * static_cast<float>(i)));
    write("Media/morph_var.dat", morph);
    // Courses, races, and the BEAC world.
    // The race's stages copy no object rows out of the stage pack: their
    // row ids (+100 at the start, +104 in the race) are 0.
    std::vector<std::vector<std::uint8_t>> stages = default_course_records();
    for (auto& record : stages) {
        pack_put32(record, 100, 0);
        pack_put32(record, 104, 0);
    }
    write("Scripts/bin/csc_data_cvt.bin", write_course_blob(stages));
    write("Scripts/bin/Races.bin", write_races(default_races_plan()));
    std::vector<std::uint32_t> keys;
    for (std::uint32_t i = 0; i < 40; ++i) keys.push_back(1000 + i % 32);
    write("Scripts/bin/RaceAssignment.bin", write_race_assignment(keys));
    auto world = default_world_source_plan().data;
    world[0] = synthetic_race_road().block;
    world[1] = course_one_geometry();
    // The stage's second geometry file (descriptor +100), which the car
    // reflections' environment model indexes by the player car's section
    // on the road: the same one-object table.
    world[6] = course_one_geometry();
    world[5] = course_one_stage_objects();
    for (std::size_t i = 0; i < world.size(); ++i) write_sz(kWorldSourceFiles[i].path, world[i]);
    write_frontend_category_files(data);
    // The frontend's texts and both menu sound banks: with them the frontend
    // opens and mode 32 builds the title.
    write("Text/English_US.bin", write_text_table({{'O', 'K'}}));
    write("Sound/MENU.pak", write_menu_bank(false));
    write("Sound/FE.PAK", write_menu_bank(true));
    // Course 1 (Scripts/bin/csc_data_2.bin), which the title's enter loads:
    // three stages over the synthetic image's descriptors.
    CategoryFilePlan course_plan;
    CategoryPlan course;
    course.hash = driving::runtime_category_hash_4f1260("csc_data_2_course");
    course.count = 3;
    for (const auto& record : {course_record(100, 1, 0, 101, 102), course_record(101, 2, 1), course_record(102, 3, 2)})
        course.records.insert(course.records.end(), record.begin(), record.end());
    course_plan.categories.push_back(course);
    write(kCourseOnePath, write_category_file(course_plan));

    write(kMilesPath, synthetic_miles_file());
    write_race_files(data);
    write_requested_sound_banks(data);

    std::string error;
    if (!exe_image_write_cache(home + "/VLRPCGTDW.cache", image.bytes, &error))
        throw std::runtime_error("image cache: " + error);
}

}  // namespace velora::test_support
