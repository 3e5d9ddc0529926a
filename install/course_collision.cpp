/*
 * Turns collision data into a CourseCollisionPack and lends out views over it. A COLI0200 block is
 * checked table by table, its length runs and quads are derived, and the whole block is kept; a
 * VLRCOL2 wrapper goes through the same parser, while VLRCOL1 carries ready quads and no block.
 * The parsers fill a local pack and move it out on success, so a refusal leaves the caller's pack
 * alone. The view functions accept only packs that hold a block, and their views last only as long
 * as the pack's buffers.
 */
#include "install/course_collision.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "install/exe_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using velora::platform::pack_bytes::le16;
using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::lef;
using velora::platform::pack_bytes::fail;
bool all_zero(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] != 0) return false;
    }
    return true;
}

// Block byte of a header offset: offsets count from the tag at byte 4.
constexpr std::uint64_t at(std::uint64_t offset) { return offset + 4; }

}  // namespace

bool parse_pc_coli0200(const std::uint8_t* data, std::uint64_t length, CourseCollisionPack& pack,
                       std::string* error) {
    if (error) error->clear();
    if (data == nullptr || length < kColiMinimumBlock || length > kColiMaximumBlock ||
        std::uint64_t{le32(data)} + 4 != length || std::memcmp(data + 4, "COLI0200", 8) != 0 || le32(data + 20) != 64)
        return fail(error, "COLI0200 size/header mismatch");
    const std::uint32_t n = le32(data + 12);
    const std::uint32_t m = le32(data + 16);
    if (n < 1 || n > kColiMaximumPolygons || m > n || m > 65535)
        return fail(error, "COLI0200 polygon counts outside bounds");
    if (le32(data + 24) != kColiAreaListsOffset) return fail(error, "COLI0200 grid/area boundary mismatch");

    CourseCollisionPack fresh;
    fresh.offsets[0] = kColiAreaListsOffset;
    std::uint64_t previous = kColiAreaListsOffset;
    for (int k = 0; k < 7; ++k) {
        const std::uint32_t offset = le32(data + 28 + 4 * k);
        // Offsets must not decrease: the section sizes below are unsigned differences, which would
        // wrap. They count from the tag, so the largest one allowed is length - 4.
        if (at(offset) > length || offset < previous) return fail(error, "COLI0200 section outside source");
        fresh.offsets[1 + k] = offset;
        previous = offset;
    }
    const auto& o = fresh.offsets;
    const std::uint64_t area_size = std::uint64_t{o[1]} - o[0];
    // The sections hold, in order, area lists, one kind byte per polygon, 64-byte polygons,
    // 48-byte normals, one further byte per polygon and 2-byte lengths. For 10 polygons the
    // polygon section needs 640 bytes and the normals 480. Only lower bounds are tested, so
    // padding is accepted.
    if (area_size < 2 || o[2] - o[1] < std::uint64_t{n} || o[3] - o[2] < 64ull * n || o[4] - o[3] < 48ull * n ||
        o[5] - o[4] < std::uint64_t{n} || o[6] - o[5] < 2ull * n)
        return fail(error, "COLI0200 truncated native table");

    // Each distinct list is tested once, so the scan stays one pass.
    const std::uint8_t* grid = data + at(64);
    const std::uint8_t* areas = data + at(o[0]);
    // One bit for each possible 16-bit position, 1024 words in all; position 130 is bit 2 of word
    // 2. Many cells may share a list.
    std::vector<std::uint64_t> tested(65536 / 64, 0);
    for (std::uint32_t cell = 0; cell < 65536; ++cell) {
        const std::uint32_t position = le16(grid + 2 * cell);
        std::uint64_t& word = tested[position / 64];
        const std::uint64_t bit = std::uint64_t{1} << (position % 64);
        if (word & bit) continue;
        word |= bit;
        // Positions count 2-byte units from the start of the area section, and a list is a count
        // followed by that many polygon indices. In a 10-byte section, position 2 starts at byte 4
        // and leaves room for two indices. The first test keeps the subtraction in the second from
        // wrapping.
        const std::uint64_t start = 2ull * position;
        if (start + 2 > area_size) return fail(error, "COLI0200 grid points outside area lists");
        const std::uint64_t count = le16(areas + start);
        if (2 * count > area_size - start - 2) return fail(error, "COLI0200 area list overruns section");
        for (std::uint64_t e = 0; e < count; ++e) {
            if (le16(areas + start + 2 + 2 * e) >= n) return fail(error, "COLI0200 area list has invalid polygon");
        }
        // The list at position 0 is checked like the rest but left out of the count.
        if (position != 0) ++fresh.area_list_count;
    }

    if (m > 0) {
        const std::uint8_t* lengths = data + at(o[5]);
        if (le16(lengths) != 0) return fail(error, "COLI0200 primary length domain does not start at zero");
        std::vector<std::uint32_t> first{0}, last{0};
        std::uint32_t current = 0;
        bool open = true;
        // Groups entries into runs of equal length, storing the first and last index of each.
        // Lengths 0, 0, 1, 1, 2 give 0-1, 2-3 and 4-4. A dip below the current length closes the
        // run and clears monotone, and no run is opened for it.
        for (std::uint32_t k = 0; k < m; ++k) {
            const std::uint32_t v = le16(lengths + 2 * k);
            if (open && v != current) {
                last[current] = k - 1;
                open = false;
            }
            if (v < current) fresh.monotone = 0;
            // Lengths 0, 5, 5 open runs 1 and 2 on successive entries, since current reaches only
            // 1 and then 2.
            if (v > current) {
                // Never more than one step per entry, whatever the entry says.
                ++current;
                open = true;
                first.push_back(k);
                last.push_back(k);
            }
        }
        // The final run is stretched to the last primary entry even after a dip: 0, 1, 0, 1 ends
        // run 1 at entry 3.
        last[current] = m - 1;
        if (current >= 0x8000) return fail(error, "COLI0200 primary length outside signed query domain");
        fresh.run_count = current + 1;
        fresh.runs.resize(4ull * fresh.run_count);
        for (std::uint32_t r = 0; r < fresh.run_count; ++r) {
            // Low byte first. m is at most 65535, so an index fits in 16 bits; 300 is stored as
            // 0x2C, 0x01.
            fresh.runs[4 * r] = static_cast<std::uint8_t>(first[r]);
            fresh.runs[4 * r + 1] = static_cast<std::uint8_t>(first[r] >> 8);
            fresh.runs[4 * r + 2] = static_cast<std::uint8_t>(last[r]);
            fresh.runs[4 * r + 3] = static_cast<std::uint8_t>(last[r] >> 8);
        }
    }

    fresh.quads.resize(n);
    const std::uint8_t* kinds = data + at(o[1]);
    const std::uint8_t* polygons = data + at(o[2]);
    const std::uint8_t* normals = data + at(o[3]);
    for (std::uint32_t j = 0; j < n; ++j) {
        const std::uint8_t* p = polygons + 64ull * j;
        const std::uint8_t* nrm = normals + 48ull * j;
        CourseCollisionQuad& q = fresh.quads[j];
        q.attribute = le16(p + 60);
        // Kinds wrap at 32, keeping the shift in range: kind 35 sets bit 3, giving 8.
        q.kind_mask = 1u << (kinds[j] % 32);
        for (int c = 0; c < 12; ++c) {
            q.vertices[c] = lef(p + 4 * c);
            // Normals are tested here though the quad does not store them; course_collision_tables
            // later exposes them from the kept block.
            if (!std::isfinite(q.vertices[c]) || !std::isfinite(lef(nrm + 4 * c)))
                return fail(error, "COLI0200 non-finite geometry/normal");
        }
        q.centre_x = lef(p + 48);
        q.centre_z = lef(p + 56);
        if (!std::isfinite(q.centre_x) || !std::isfinite(q.centre_z))
            return fail(error, "COLI0200 non-finite center");
    }

    // The copy includes the leading size word, so at() gives the same positions in source as in
    // data.
    fresh.source.assign(data, data + length);
    fresh.polygon_count = n;
    fresh.primary_count = m;
    fresh.source_size = static_cast<std::uint32_t>(length);
    fresh.polygon_table_offset = o[2];
    pack = std::move(fresh);
    return true;
}

bool parse_course_collision_pack(const std::uint8_t* data, std::uint64_t length, CourseCollisionPack& pack,
                                 std::string* error) {
    if (error) error->clear();
    if (data != nullptr && length >= 128 && std::memcmp(data, "VLRCOL2\0", 8) == 0) {
        const std::uint32_t count = le32(data + 16);
        const std::uint64_t block = le32(data + 32);
        if (le32(data + 8) != 2 || le32(data + 12) != 128 || count < 1 || count > kColiMaximumPolygons ||
            le32(data + 20) != 64 || le32(data + 24) != 128 || le32(data + 28) != length || block != length - 128 ||
            block < kColiMinimumBlock)
            return fail(error, "original course collision layout mismatch");
        if (!all_zero(data + 72, 56)) return fail(error, "original course collision reserved header is nonzero");
        CourseCollisionPack fresh;
        // The inner parser sets its own message. The wrapper's count and table offset must then
        // agree with what the block itself yielded.
        if (!parse_pc_coli0200(data + 128, block, fresh, error)) return false;
        if (fresh.polygon_count != count || fresh.polygon_table_offset != le32(data + 36))
            return fail(error, "original COLI0200 wrapper/source mismatch");
        std::memcpy(fresh.source_identity.data(), data + 40, 32);
        pack = std::move(fresh);
        return true;
    }
    if (data != nullptr && length >= 128 && std::memcmp(data, "VLRCOL1\0", 8) == 0) {
        const std::uint64_t count = le32(data + 16);
        // count is 64 bits wide, so 64 * count cannot wrap; the exact length then bounds the
        // record reads below.
        if (le32(data + 8) != 1 || le32(data + 12) != 128 || count < 1 || count > kColiMaximumPolygons ||
            le32(data + 20) != 64 || le32(data + 24) != 128 || le32(data + 28) != length || length != 128 + 64 * count)
            return fail(error, "course collision layout mismatch");
        if (!all_zero(data + 72, 56)) return fail(error, "course collision reserved header is nonzero");
        CourseCollisionPack fresh;
        fresh.quads.resize(count);
        for (std::uint64_t j = 0; j < count; ++j) {
            const std::uint8_t* r = data + 128 + 64 * j;
            CourseCollisionQuad& q = fresh.quads[j];
            // Records here are already converted: the attribute is 32 bits wide and the kind mask
            // is stored as a mask, not as a kind number.
            q.attribute = le32(r);
            for (int c = 0; c < 12; ++c) {
                q.vertices[c] = lef(r + 4 + 4 * c);
                if (!std::isfinite(q.vertices[c])) return fail(error, "course collision non-finite vertex");
            }
            q.kind_mask = le32(r + 52);
            q.centre_x = lef(r + 56);
            q.centre_z = lef(r + 60);
            if (!std::isfinite(q.centre_x) || !std::isfinite(q.centre_z))
                return fail(error, "course collision non-finite center");
        }
        fresh.polygon_count = static_cast<std::uint32_t>(count);
        // No block is present to compare these two with; they are kept as the wrapper states them.
        fresh.source_size = le32(data + 32);
        fresh.polygon_table_offset = le32(data + 36);
        std::memcpy(fresh.source_identity.data(), data + 40, 32);
        pack = std::move(fresh);
        return true;
    }
    return fail(error, "course collision magic/header mismatch");
}

bool load_course_collision_pack_file(const char* path, CourseCollisionPack& pack, std::string* error) {
    static constexpr PackFileRule rule{0,
                                       0x1000000,
                                       "null course collision path",
                                       "cannot open course collision pack",
                                       "cannot size course collision pack",
                                       "course collision pack size outside bounds",
                                       "course collision pack read mismatch"};
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, rule, bytes, error)) return false;
    return parse_course_collision_pack(bytes.data(), bytes.size(), pack, error);
}

void course_collision_check_open(const CourseCollisionPack& pack) {
    // A pack from VLRCOL1 is refused here, as its source is empty.
    if (pack.source.size() != pack.source_size || pack.source.size() < kColiMinimumBlock || pack.polygon_count == 0 ||
        pack.polygon_count != pack.quads.size() || pack.runs.size() != 4ull * pack.run_count)
        throw std::invalid_argument("COLI0200 native tables not admitted");
}

driving::CourseCollisionTables course_collision_tables(const CourseCollisionPack& pack, std::uint32_t lane) {
    course_collision_check_open(pack);
    if (lane > 3) throw std::out_of_range("COLI0200 lane outside four PC roots");
    // The views are handed to queries that only read through them.
    const driving::Bytes source(const_cast<std::uint8_t*>(pack.source.data()), pack.source.size());
    const std::uint64_t n = pack.polygon_count;
    const auto& o = pack.offsets;
    // The views point into pack.source and pack.runs: the pack must outlive them and must not be
    // reassigned meanwhile.
    driving::CourseCollisionTables t;
    t.header = source.sub(4, 64);
    t.length_table = source.sub(at(o[5]), 2 * n);
    t.run_table = driving::Bytes(const_cast<std::uint8_t*>(pack.runs.data()), pack.runs.size());
    t.run_count = pack.run_count;
    t.run_flag_a = 0;
    t.run_flag_b = 1;
    t.kind_table = source.sub(at(o[1]), n);
    t.polygon_table = source.sub(at(o[2]), 64 * n);
    t.normal_table = source.sub(at(o[3]), 48 * n);
    t.area_lists = source.sub(at(o[0]), std::uint64_t{o[1]} - o[0]);
    t.lane = lane;
    t.valid = 1;
    return t;
}

driving::Bytes course_collision_grid(const CourseCollisionPack& pack) {
    course_collision_check_open(pack);
    const driving::Bytes source(const_cast<std::uint8_t*>(pack.source.data()), pack.source.size());
    // The grid begins 64 bytes after the tag, at block byte 68, where the parser read its cells.
    return source.sub(at(64), kColiGridBytes);
}

}  // namespace velora::platform
