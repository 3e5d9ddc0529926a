/*
 * Builds binary test files in memory from plan structs: a course collision block, its two wrapper
 * packs, the world source pack and the race files. Each writer fixes its offsets from element
 * counts first, then fills a zeroed or growing byte vector, so whatever a plan leaves out reads as
 * zero. The default plans feed the writers, and the collision block also becomes entry 0 of the
 * world pack. Race files take a different path: they are described as categories and links, and
 * write_container turns that description into bytes.
 */
#include "tests/support/pack_writers_world.h"

#include "tests/support/environment_writer.h"


#include <cstring>
#include <stdexcept>

namespace velora::test_support {

namespace {
// Appending is a put at the current end, so it relies on pack_putf growing the vector when the
// offset equals its size.
void appendf(std::vector<std::uint8_t>& out, float v) { pack_putf(out, out.size(), v); }
}  // namespace

// The corners run round the square in ring order, not row by row. Each vertex gets the normal (0,
// 1, 0); x and z of the normal keep their zero default.
ColiPolygon flat_quad(float x, float z, float y, std::uint8_t kind, std::uint16_t attribute) {
    ColiPolygon p;
    const float corners[4][2] = {{x - 0.5f, z - 0.5f}, {x + 0.5f, z - 0.5f}, {x + 0.5f, z + 0.5f}, {x - 0.5f, z + 0.5f}};
    for (int v = 0; v < 4; ++v) {
        p.vertices[3 * v] = corners[v][0];
        p.vertices[3 * v + 1] = y;
        p.vertices[3 * v + 2] = corners[v][1];
        p.normal[3 * v + 1] = 1.0f;
    }
    p.centre_x = x;
    p.centre_z = z;
    p.kind = kind;
    p.attribute = attribute;
    return p;
}

// The tables follow one another without padding, so each offset is the previous one plus that
// table's size. The first, 0x20040, is 64 header bytes plus 65536 grid cells of 2 bytes. With one
// polygon and one area word, kinds is 0x20042, polygons 0x20043, normals 0x20083, attributes
// 0x200B3, lengths 0x200B4, and seventh and eighth are both 0x200B6 when their sizes are 0.
ColiLayout coli_layout(const ColiPlan& plan) {
    const std::uint32_t n = static_cast<std::uint32_t>(plan.polygons.size());
    ColiLayout l{};
    l.kinds = 0x20040 + 2 * static_cast<std::uint32_t>(plan.area_lists.size());
    l.polygons = l.kinds + n;
    l.normals = l.polygons + 64 * n;
    l.attributes = l.normals + 48 * n;
    l.lengths = l.attributes + n;
    l.seventh = l.lengths + 2 * n;
    l.eighth = l.seventh + plan.seventh_size;
    return l;
}

// Offsets inside the block count from byte 4, after the leading size word, so each table write
// below adds 4 to its layout offset. The seventh and eighth areas are given room but no content,
// and stay zero.
std::vector<std::uint8_t> write_coli0200(const ColiPlan& plan) {
    const std::uint32_t n = static_cast<std::uint32_t>(plan.polygons.size());
    const ColiLayout l = coli_layout(plan);
    const std::uint64_t length = std::uint64_t{l.eighth} + plan.eighth_size + 4;
    std::vector<std::uint8_t> out(length, 0);
    // The size word doesn't count itself: a block of 131258 bytes stores 131254.
    pack_put32(out, 0, static_cast<std::uint32_t>(length - 4));
    std::memcpy(out.data() + 4, "COLI0200", 8);
    pack_put32(out, 12, n);
    pack_put32(out, 16, plan.primary_count);
    pack_put32(out, 20, 64);
    pack_put32(out, 24, 0x20040);
    const std::uint32_t offsets[7] = {l.kinds, l.polygons, l.normals, l.attributes, l.lengths, l.seventh, l.eighth};
    // The seven offsets fill bytes 28 to 55 in table order. write_vlrcol2 reads the second one, at
    // 32, back out of the finished block, so this order must not change.
    for (int k = 0; k < 7; ++k) pack_put32(out, 28 + 4 * k, offsets[k]);
    if (!plan.grid.empty()) {
        // An empty grid means all zero cells. Any other size but 65536 throws, since a longer one
        // would run into the area lists at 0x20040.
        if (plan.grid.size() != 65536) throw std::invalid_argument("grid must hold 65536 cells");
        for (std::size_t c = 0; c < 65536; ++c) pack_put16(out, 68 + 2 * c, plan.grid[c]);
    }
    for (std::size_t k = 0; k < plan.area_lists.size(); ++k) pack_put16(out, 4 + 0x20040 + 2 * k, plan.area_lists[k]);
    for (std::uint32_t j = 0; j < n; ++j) {
        const ColiPolygon& p = plan.polygons[j];
        out[4 + l.kinds + j] = p.kind;
        // A polygon record is 64 bytes: 48 of vertices, three floats for the centre with y fixed
        // at 0, then the attribute and the direction as two 16-bit words.
        const std::uint64_t at = 4 + std::uint64_t{l.polygons} + 64 * j;
        for (int c = 0; c < 12; ++c) pack_putf(out, at + 4 * c, p.vertices[c]);
        pack_putf(out, at + 48, p.centre_x);
        pack_putf(out, at + 52, 0.0f);
        pack_putf(out, at + 56, p.centre_z);
        pack_put16(out, at + 60, p.attribute);
        pack_put16(out, at + 62, static_cast<std::uint16_t>(p.direction));
        const std::uint64_t nat = 4 + std::uint64_t{l.normals} + 48 * j;
        for (int c = 0; c < 12; ++c) pack_putf(out, nat + 4 * c, p.normal[c]);
        // This table keeps only the low byte of the attribute: 0x0123 is stored here as 0x23,
        // while the record above holds all 16 bits.
        out[4 + l.attributes + j] = static_cast<std::uint8_t>(p.attribute);
        // Missing lengths stay zero, and entries beyond the polygon count are ignored.
        if (j < plan.lengths.size()) pack_put16(out, 4 + std::uint64_t{l.lengths} + 2 * j, plan.lengths[j]);
    }
    return out;
}

ColiPlan small_coli_plan() {
    ColiPlan plan;
    plan.polygons.push_back(flat_quad(0.0f, 0.0f, 1.0f));
    plan.lengths = {0};
    plan.primary_count = 1;
    return plan;
}

// The 128-byte header holds the magic, eight words from byte 8 and the identity from byte 40; the
// rest is zero. The sixth word is the whole file's size, 128 + 64 * n, so two quads give 256. The
// source size and table offset are stored as given, with no check against the quads.
std::vector<std::uint8_t> write_vlrcol1(const std::vector<QuadRecord>& quads, std::uint32_t source_size,
                                        std::uint32_t polygon_table_offset,
                                        const std::array<std::uint8_t, 32>& identity) {
    std::vector<std::uint8_t> out(128, 0);
    std::memcpy(out.data(), "VLRCOL1\0", 8);
    const std::uint32_t n = static_cast<std::uint32_t>(quads.size());
    const std::uint32_t words[8] = {1, 128, n, 64, 128, 128 + 64 * n, source_size, polygon_table_offset};
    for (int k = 0; k < 8; ++k) pack_put32(out, 8 + 4 * k, words[k]);
    std::memcpy(out.data() + 40, identity.data(), 32);
    for (const QuadRecord& q : quads) {
        // The append order is the record format: 4 + 48 + 4 + 4 + 4 bytes make the 64 announced in
        // the header.
        pack_append32(out, q.attribute);
        for (float v : q.vertices) appendf(out, v);
        pack_append32(out, q.kind_mask);
        appendf(out, q.centre_x);
        appendf(out, q.centre_z);
    }
    return out;
}

// Wraps a finished collision block unchanged behind a header shaped like that of write_vlrcol1.
// The polygon count and polygon table offset are read from the block's bytes 12 and 32, so a block
// altered before wrapping carries its altered values into the header too.
std::vector<std::uint8_t> write_vlrcol2(const std::vector<std::uint8_t>& block,
                                        const std::array<std::uint8_t, 32>& identity) {
    std::vector<std::uint8_t> out(128, 0);
    std::memcpy(out.data(), "VLRCOL2\0", 8);
    const std::uint32_t size = static_cast<std::uint32_t>(block.size());
    const std::uint32_t words[8] = {2, 128, pack_get32(block, 12), 64, 128, 128 + size, size, pack_get32(block, 32)};
    for (int k = 0; k < 8; ++k) pack_put32(out, 8 + 4 * k, words[k]);
    std::memcpy(out.data() + 40, identity.data(), 32);
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

WorldSourcePlan default_world_source_plan() {
    WorldSourcePlan plan;
    plan.data[0] = write_coli0200(small_coli_plan());
    for (std::size_t i = 1; i < 7; ++i) {
        plan.data[i].resize(10 + 7 * i);
        // The filler depends on both entry and position, so neighbouring entries start with
        // different bytes and a mixed-up payload shows. Entries 2 to 4 are replaced further down.
        for (std::size_t k = 0; k < plan.data[i].size(); ++k) plan.data[i][k] = static_cast<std::uint8_t>(i * 31 + k);
    }
    // The course's geometry files (descriptor fields +32 and +100) and its
    // stage objects (+48) are read as a size word and what follows; their
    // bytes after it are filler.
    for (std::size_t i : {1u, 5u, 6u}) {
        // The size word counts only the bytes after it: entry 1 has 17 filler bytes and becomes 21
        // bytes long.
        std::vector<std::uint8_t> file;
        pack_append32(file, static_cast<std::uint32_t>(plan.data[i].size()));
        file.insert(file.end(), plan.data[i].begin(), plan.data[i].end());
        plan.data[i] = std::move(file);
    }
    // The environment files (fog, sun, lights) in the form their reader
    // admits: one entry at the course's first index in every fog and sun
    // list, and one light at the origin.
    const EnvironmentEntryPlan fog{0, 0, 10.0f, 50.0f, 10, 90};
    const EnvironmentEntryPlan sun{0, 0, 0.0f, 30.0f};
    plan.data[2] = write_environment_lists({{{fog}, {fog}, {fog}}}, false);
    plan.data[3] = write_environment_lists({{{sun}, {sun}, {sun}}}, true);
    plan.data[4] = write_environment_lights({EnvironmentLightPlan{}});
    // This runs last because the stored sizes come from the final payloads; entry 1 with 21 bytes
    // gets 21 / 2 + 1 = 11.
    for (std::uint32_t i = 0; i < 7; ++i) {
        plan.tokens[i] = 0x1000 + i;
        plan.stored[i] = static_cast<std::uint32_t>(plan.data[i].size() / 2 + 1);
    }
    return plan;
}

// The payloads start at 200: 32 header bytes plus seven directory records of 24. They follow each
// other unaligned and in directory order, so offset must advance by exactly the size that is
// appended later. With the default plan, entry 0 takes 131258 bytes and entry 1 starts at 131458.
// The checksum covers the payload as stored in the pack.
std::vector<std::uint8_t> write_world_source_pack(const WorldSourcePlan& plan) {
    static const std::uint32_t kFields[7] = {12, 32, 36, 40, 44, 48, 100};
    std::vector<std::uint8_t> out = {'V', 'L', 'R', 'S', 'R', 'C', '1', 0};
    std::uint64_t total = 200;
    for (const auto& d : plan.data) total += d.size();
    for (std::uint32_t w : {1u, 7u, 32u, static_cast<std::uint32_t>(total), 15u, plan.source_id}) pack_append32(out, w);
    std::uint32_t offset = 200;
    for (std::size_t i = 0; i < 7; ++i) {
        const auto& d = plan.data[i];
        for (std::uint32_t w : {kFields[i], plan.tokens[i], offset, static_cast<std::uint32_t>(d.size()), plan.stored[i],
                                zlib_crc32_of(d.data(), d.size())})
            pack_append32(out, w);
        offset += static_cast<std::uint32_t>(d.size());
    }
    for (const auto& d : plan.data) out.insert(out.end(), d.begin(), d.end());
    return out;
}

// Record numbers start 20 apart per set, and the largest set has 15, so no number occurs in two
// sets: they run 200, 220 to 221, 240 to 242 and 260 to 274.
RacesPlan default_races_plan() {
    RacesPlan plan;
    const std::size_t set_sizes[4] = {1, 2, 3, 15};
    for (std::size_t s = 0; s < 4; ++s) {
        std::vector<std::vector<std::uint8_t>> set;
        for (std::uint32_t k = 0; k < set_sizes[s]; ++k)
            set.push_back(course_record(static_cast<std::uint32_t>(200 + 20 * s + k), static_cast<std::uint32_t>(s + k),
                                        static_cast<std::uint32_t>(76 - k)));
        plan.course_sets.push_back(std::move(set));
    }
    // Race 4, for example, gets key 1001, variant 2, type 24 and set 0. The last race, 93, is
    // alone under key 1031, because 94 is not a multiple of 3.
    for (std::uint32_t i = 0; i < 94; ++i) plan.races.push_back(RacePlan{1000 + i / 3, i % 3 + 1, 3, 20 + i, i % 4});
    return plan;
}

// Races must be category 0 and the course sets must follow in order, because the links below
// address categories by position.
ContainerPlan races_container(const RacesPlan& plan) {
    ContainerPlan c;
    ContainerCategory races{"Races", static_cast<std::uint32_t>(plan.races.size()), {}};
    for (const RacePlan& r : plan.races) {
        std::vector<std::uint8_t> record(68, 0);
        // Every word first gets its own recognisable filler, so a reader that takes a wrong word
        // sees a value such as 0xBB000003 instead of a plausible zero.
        for (std::uint32_t w = 0; w < 17; ++w) pack_put32(record, 4 * w, 0xBB000000u + w);
        pack_put32(record, 0, r.key);
        pack_put32(record, 4, r.variant);
        pack_put32(record, 20, r.kind);
        // Word 6 is the link slot. It stays 0 when plan.link is off.
        pack_put32(record, 24, 0);
        pack_put32(record, 32, r.type);
        races.records.insert(races.records.end(), record.begin(), record.end());
    }
    c.categories.push_back(std::move(races));
    for (std::size_t s = 0; s < plan.course_sets.size(); ++s) {
        ContainerCategory set{"Race_Courses_" + std::to_string(s),
                              static_cast<std::uint32_t>(plan.course_sets[s].size()), {}};
        for (const auto& r : plan.course_sets[s]) set.records.insert(set.records.end(), r.begin(), r.end());
        c.categories.push_back(std::move(set));
    }
    // A link names the category and byte offset of the slot, then the target category, with 1
    // added to skip Races. Race 4 uses set 0, so its slot at 68 * 4 + 24 = 296 points to category
    // 1.
    if (plan.link) {
        for (std::size_t i = 0; i < plan.races.size(); ++i)
            c.links.push_back(ContainerLink{0, 68 * i + 24, 1 + plan.races[i].courses});
    }
    return c;
}

std::vector<std::uint8_t> write_races(const RacesPlan& plan) { return write_container(races_container(plan)); }

// Keys keep their order and duplicates are kept, each as its own 8-byte record.
std::vector<std::uint8_t> write_race_assignment(const std::vector<std::uint32_t>& keys) {
    ContainerPlan c;
    ContainerCategory map{"RACE_MAPPING_ARRAY", static_cast<std::uint32_t>(keys.size()), {}};
    for (std::uint32_t k : keys) {
        pack_append32(map.records, k);
        pack_append32(map.records, 1);
    }
    c.categories.push_back(std::move(map));
    return write_container(c);
}

// The records are joined without padding, and the count is the number of vectors, not of bytes.
std::vector<std::uint8_t> write_request_courses(const std::string& category,
                                                const std::vector<std::vector<std::uint8_t>>& records) {
    ContainerPlan c;
    ContainerCategory t{category, static_cast<std::uint32_t>(records.size()), {}};
    for (const auto& r : records) t.records.insert(t.records.end(), r.begin(), r.end());
    c.categories.push_back(std::move(t));
    return write_container(c);
}

}  // namespace velora::test_support
