// The seeds of the race's readers' targets: particles, the traffic files
// and request scripts, the chase body, the race end's records, the HUD's
// and race variant 9's displays, racer set-up, roads and race areas, crash
// keys, car frames, the player car's ready check, image aliases and the
// LAN cars' course and collision pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "vehicle/vehicle_body_setup.h"
#include "support/category_file_writer.h"
#include "fuzz/twins/shared/twins_recorded.h"
#include "fuzz/seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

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

// The race end's guest formatting: the game's sprintf of a lap line
// into the destination, the text draw's formatting of a string and a
// padded number, and the UI number format with a zero-padded width.
void race_end_guest_format_seeds(const std::string& folder) {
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

// VeloraMiles.bin: both categories, sorted by hash, the count asked at
// the file's start.
void race_end_miles_seeds(const std::string& folder) {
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
void race_end_comm_race_seeds(const std::string& folder) {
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
void race_end_lan_ratings_seeds(const std::string& folder) {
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
void race_hud_navi_and_missions_seeds(const std::string& folder) {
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
void race_hud_draws_seeds(const std::string& folder) {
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
void traffic_network_seeds(const std::string& folder) {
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
void race_variant9_seeds(const std::string& folder) {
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

// A racer record of two racers at offset 0: count, spread ends, divisor,
// model class 0 (whose list entry, at 0x64E090, lies past these bytes),
// and no override list.
void racer_setup_seeds(const std::string& folder) {
    std::vector<std::uint8_t> record(68, 0);
    auto put = [&record](std::size_t at, std::uint32_t v) { std::memcpy(record.data() + at, &v, 4); };
    put(0, 2);
    put(4, 100);
    put(8, 400);
    put(24, 7);
    put(44, 9);
    write(folder, "racer_setup_fuzz", "two_racers", join({0x00, 0x10, 0x00, 0x14}, record), false);
}

// Road tables: a position on line 0 asking for line 1 at sample 2, then
// two tagged blocks' worth of samples.
void road_table_seeds(const std::string& folder) {
    std::vector<std::uint8_t> road = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2, 0, 0, 1, 1};
    road.push_back(0x53);
    road.push_back(0x4F);
    for (int i = 0; i < 96; ++i) road.push_back(static_cast<std::uint8_t>(i * 37 + 5));
    write(folder, "road_table_fuzz", "lines", road, false);
}

// A course-object file: one relocation entry, one record with two
// pointers, two objects and the list's end; sized, with its size word.
void race_area_loader_seeds(const std::string& folder) {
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
void race_area_geometry_seeds(const std::string& folder) {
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
void crash_keys_seeds(const std::string& folder) {
    std::vector<std::uint8_t> crash = {3, 0, 0xCD, 0xCC, 0x4C, 0x3D, 0, 0, 2, 1, 1, 0,
                                       0, 0, 0x80, 0x3F, 7, 0, 0, 0, 0, 0, 0, 0};
    for (float f : {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 10.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, 0.0f}) {
        std::uint8_t b[4];
        std::memcpy(b, &f, 4);
        crash.insert(crash.end(), b, b + 4);
    }
    write(folder, "crash_keys_fuzz", "three_keys", crash, false);
}

// Road samples: the point (900, 0), rows 0 and 3, a record of the first
// set at index 1; eighteen 16-byte blocks, each with the magic and two
// samples (x 4096 and -4096).
void road_samples_seeds(const std::string& folder) {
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
}

// A road table of 12 bytes into the second block at 0x100, unsized.
void race_road_io_seeds(const std::string& folder) {
    std::vector<std::uint8_t> road_io = {1, 0x00, 0x01, 0, 0};
    for (int i = 0; i < 12; ++i) road_io.push_back(static_cast<std::uint8_t>(i + 1));
    write(folder, "race_road_io_fuzz", "second_block", road_io, false);
}

// Car frame: a loaded lane of 3 polygons whose attribute section starts
// at 64, and three stage records read against a range at 0x5E0000.
void car_frame_seeds(const std::string& folder) {
    std::vector<std::uint8_t> lane(16 + 360, 0);
    const std::uint32_t lane_words[4] = {7, 36, 1, 0x5E0000};
    std::memcpy(lane.data(), lane_words, 16);
    const std::uint32_t section = 64, stage_data = 0x5E0010;
    std::memcpy(lane.data() + 16 + 36, &section, 4);
    for (int k = 0; k < 3; ++k) std::memcpy(lane.data() + 16 + 120 * k + 20, &stage_data, 4);
    write(folder, "car_frame_fuzz", "lane_and_stages", lane, false);
}

// The race-entry inputs: a LAN race, race 1 of a Races view whose
// records start at 32, two network records (no peer answers).
void player_car_ready_seeds(const std::string& folder) {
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
}

// Image-bound aliases: a free code address, a listed one, one beyond the
// code area; the fourth slot missing.
void bridge_image_aliases_seeds(const std::string& folder) {
    write(folder, "bridge_image_aliases_fuzz", "three_slots",
          {0xC0, 0x2C, 0x51, 0x00, 0x00, 0x00, 0x4A, 0x00, 0x00, 0x00, 0x70, 0x00}, false);
}

// A lane of three runs of two flat road quads for the network-car
// set's course routines: the head (probe, hint, grid entry, flags,
// polygon, route), then the polygons, normals, kinds, sections, runs,
// header and the area list at element 8 holding all six.
void network_cars_course_seeds(const std::string& folder) {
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
void network_cars_collision_seeds(const std::string& folder) {
    std::vector<std::uint8_t> pass = network_cars_touching_pair();
    const auto put32 = [&pass](std::size_t at, std::uint32_t v) { std::memcpy(pass.data() + at, &v, 4); };
    write(folder, "network_cars_collision_fuzz", "touching_pair", pass, false);
    put32(0, 0xFFu | (16u << 8) | (4u << 16));
    write(folder, "network_cars_collision_fuzz", "touching_pair_by_slot", pass, false);
    put32(0, 2u | (16u << 8) | (4u << 16));
    put32(8 + 224 + 8, 8);
    write(folder, "network_cars_collision_fuzz", "participant_8", pass, false);
}

}  // namespace

std::vector<std::uint8_t> network_cars_touching_pair() {
    std::vector<std::uint8_t> pass(8 + 224 * 2, 0);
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
    return pass;
}

void readers_race_seeds(const std::string& folder) {
    race_particle_display_seeds(folder);
    race_particle_families_seeds(folder);
    traffic_request_file_seeds(folder);
    request_scripts_seeds(folder);
    thrill_chase_body_seeds(folder);
    traffic_appear_seeds(folder);
    race_end_guest_format_seeds(folder);
    race_end_miles_seeds(folder);
    race_end_comm_race_seeds(folder);
    race_end_lan_ratings_seeds(folder);
    race_hud_navi_and_missions_seeds(folder);
    race_hud_draws_seeds(folder);
    traffic_network_seeds(folder);
    race_variant9_seeds(folder);
    racer_setup_seeds(folder);
    road_table_seeds(folder);
    race_area_loader_seeds(folder);
    race_area_geometry_seeds(folder);
    crash_keys_seeds(folder);
    road_samples_seeds(folder);
    race_road_io_seeds(folder);
    car_frame_seeds(folder);
    player_car_ready_seeds(folder);
    bridge_image_aliases_seeds(folder);
    network_cars_course_seeds(folder);
    network_cars_collision_seeds(folder);
}

}  // namespace velora::fuzz::seeds
