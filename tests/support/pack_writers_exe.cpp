/*
 * Builds test inputs byte by byte: category containers, the course blob, the stage-17 pack, the
 * driving pack, and the course table and pack. The default and race builders return plain plans or
 * records, which a test may alter before a writer lays them out. The three pack writers append
 * their sections in a fixed order and call a reseal function last, because a CRC can only be taken
 * once its bytes are final. Those CRCs sit in the header, outside the ranges they cover, so
 * resealing can be repeated after a section is edited.
 */
#include "tests/support/pack_writers_exe.h"


#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "install/exe_packs.h"

namespace velora::test_support {

// Wraps modulo 2^32. Characters are read as unsigned because toupper must not be given a negative
// value. "ab" and "AB" both give 65 x 131 + 66 = 8581.
std::uint32_t container_hash(const std::string& name) {
    std::uint32_t h = 0;
    for (unsigned char c : name) h = h * 131u + static_cast<std::uint32_t>(std::toupper(c));
    return h;
}

std::uint64_t container_records_offset(const ContainerPlan& plan, std::size_t category) {
    // Two count words, 8 bytes per link, 12 per table entry and the optional zero entry come
    // before the records. With one category, no links and no further entry the records start at 8
    // + 12 = 20.
    std::uint64_t at = 8 + 8 * plan.links.size() + 12 * plan.categories.size() + (plan.further_entry ? 12 : 0);
    // Sums in plan order, not hash order, so it must match the order in which write_container
    // appends the records.
    for (std::size_t i = 0; i < category; ++i) at += plan.categories[i].records.size();
    return at;
}

std::vector<std::uint8_t> write_container(const ContainerPlan& plan) {
    std::vector<std::uint8_t> out;
    pack_append32(out, static_cast<std::uint32_t>(plan.categories.size()));
    pack_append32(out, static_cast<std::uint32_t>(plan.links.size()));
    for (const ContainerLink& link : plan.links) {
        // Each relocation is a pair: where the pointer word lies, then where it points, both
        // counted from the start of the container.
        pack_append32(out, static_cast<std::uint32_t>(container_records_offset(plan, link.from) + link.from_offset));
        pack_append32(out, static_cast<std::uint32_t>(container_records_offset(plan, link.to)));
    }
    // Sorts indices rather than the categories themselves, since the record offsets depend on the
    // plan's own order. Categories with equal hashes keep plan order.
    std::vector<std::size_t> order(plan.categories.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return container_hash(plan.categories[a].name) < container_hash(plan.categories[b].name);
    });
    for (std::size_t i : order) {
        pack_append32(out, container_hash(plan.categories[i].name));
        pack_append32(out, plan.categories[i].count);
        pack_append32(out, static_cast<std::uint32_t>(container_records_offset(plan, i)));
    }
    // These 12 bytes are already counted by container_records_offset; adding them in only one of
    // the two places would shift every record offset.
    if (plan.further_entry) out.resize(out.size() + 12, 0);
    for (const ContainerCategory& c : plan.categories) out.insert(out.end(), c.records.begin(), c.records.end());
    // The links' words also hold the target, as the game's files do.
    for (const ContainerLink& link : plan.links)
        pack_put32(out, container_records_offset(plan, link.from) + link.from_offset,
                   static_cast<std::uint32_t>(container_records_offset(plan, link.to)));
    return out;
}

std::vector<std::uint8_t> course_record(std::uint32_t key, std::uint32_t descriptor, std::uint32_t course_word,
                                        std::uint32_t child_a, std::uint32_t child_b) {
    std::vector<std::uint8_t> r(120, 0);
    // Filler first, named words over it. Each word gets its own value, and as 30 words fit in the
    // step of 64, records with neighbouring keys share none: key 100 starts at 0xC0001900, key 101
    // at 0xC0001940.
    for (std::uint32_t w = 0; w < 30; ++w) pack_put32(r, 4 * w, 0xC0000000u + key * 64 + w);
    pack_put32(r, 4, key);
    pack_put32(r, 28, descriptor);
    pack_put32(r, 32, course_word);
    pack_put32(r, 44, child_a);
    pack_put32(r, 48, child_b);
    return r;
}

std::vector<std::vector<std::uint8_t>> default_course_records() {
    std::vector<std::vector<std::uint8_t>> records;
    for (std::uint32_t i = 0; i < 15; ++i) records.push_back(course_record(100 + i, i, i));
    return records;
}

std::vector<std::uint8_t> write_course_blob(const std::vector<std::vector<std::uint8_t>>& records) {
    ContainerPlan plan;
    plan.further_entry = false;
    ContainerCategory c{"csc_data_cvt_course", static_cast<std::uint32_t>(records.size()), {}};
    for (const auto& r : records) c.records.insert(c.records.end(), r.begin(), r.end());
    plan.categories.push_back(std::move(c));
    std::vector<std::uint8_t> blob = write_container(plan);
    // 15 records of 120 bytes after the 20 bytes of header and table make exactly 1820. Fewer
    // records are padded with zeros and more are cut off, while the stored count stays the number
    // passed in.
    blob.resize(1820, 0);
    return blob;
}

std::vector<Stage17RecordPlan> default_stage17_records() {
    std::vector<Stage17RecordPlan> records(66);
    for (std::uint32_t i = 0; i < 66; ++i) {
        records[i].token_a = test_table_a(i);
        records[i].token_b = test_table_b(i);
        // The narrowing wraps modulo 256, so record 65 ends table A with 65 x 7 + 95 = 550, stored
        // as 38. The different factors keep tables A and B from looking alike.
        for (std::uint32_t k = 0; k < 96; ++k) records[i].table_a[k] = static_cast<std::uint8_t>(i * 7 + k);
        for (std::uint32_t k = 0; k < 350; ++k) records[i].table_b[k] = static_cast<std::uint8_t>(i * 13 + k * 3);
    }
    return records;
}

std::vector<std::uint8_t> write_stage17_pack(const std::vector<Stage17RecordPlan>& records) {
    std::vector<std::uint8_t> out = {'V', 'L', 'R', 'S', '1', '7', 'P', '1'};
    pack_append32(out, 1);
    pack_append32(out, 32);
    pack_append32(out, static_cast<std::uint32_t>(records.size()));
    // The record size: two 4-byte tokens, 96 bytes of table A and 350 of table B.
    pack_append32(out, 454);
    // Holds the place of the CRC at byte 24, which the reseal at the end fills in.
    pack_append32(out, 0);
    pack_append32(out, static_cast<std::uint32_t>(32 + 454 * records.size()));
    for (const Stage17RecordPlan& r : records) {
        pack_append32(out, r.token_a);
        out.insert(out.end(), r.table_a.begin(), r.table_a.end());
        pack_append32(out, r.token_b);
        out.insert(out.end(), r.table_b.begin(), r.table_b.end());
    }
    reseal_stage17_pack(out);
    return out;
}

void reseal_stage17_pack(std::vector<std::uint8_t>& pack) {
    // A pack without a whole header is left as it is. One of exactly 32 bytes gets the CRC of no
    // data, which is 0.
    if (pack.size() < 32) return;
    pack_put32(pack, 24, zlib_crc32_of(pack.data() + 32, pack.size() - 32));
}

DrivingPlan default_driving_plan() {
    DrivingPlan plan;
    // 130 rows of 19 columns of 4-byte words. A parameter is found at 4 x (19 x row + column), so
    // one car's values lie 76 bytes apart.
    plan.arena.resize(9880);
    for (std::uint32_t r = 0; r < 130; ++r)
        for (std::uint32_t c = 0; c < 19; ++c)
            pack_put32(plan.arena, 4 * (19 * r + c), c == kWellFormedCarColumn ? 0 : 0x10000 * c + r);
    for (const CarRow& row : well_formed_car_rows()) {
        // Float rows are stored by bit pattern and word rows by value: top gear 5.0f becomes the
        // integer 5, not 0x40A00000.
        std::uint32_t bits;
        std::memcpy(&bits, &row.value, 4);
        pack_put32(plan.arena, 4 * (19 * row.row + kWellFormedCarColumn), row.word ? static_cast<std::uint32_t>(row.value) : bits);
    }
    // The column's three inertia factors, so that the car it describes has
    // a usable rigid body (mass row 0 times each factor).
    for (std::uint32_t r = 1; r <= 3; ++r) {
        const float one = 1.0f;
        std::uint32_t bits;
        std::memcpy(&bits, &one, 4);
        pack_put32(plan.arena, 4 * (19 * r + kWellFormedCarColumn), bits);
    }
    // Four tables of 15 cars, table first: entry 16 is car 1 of table 1 and gets column 2. Several
    // entries share a column; entries 1 and 15 both give column 1, so a change to that column
    // reaches both.
    for (std::uint32_t i = 0; i < 60; ++i) plan.selectors[i] = (i / 15 + i % 15) % 19;
    // The formula gives entry 5 column 5; this points it at the well-formed car instead.
    plan.selectors[5] = 6;
    plan.drivetrain_a.resize(648);
    plan.drivetrain_b.resize(648);
    plan.drivetrain_c.resize(1024);
    for (std::size_t k = 0; k < 648; ++k) {
        plan.drivetrain_a[k] = static_cast<std::uint8_t>(k * 5 + 1);
        plan.drivetrain_b[k] = static_cast<std::uint8_t>(k * 11 + 2);
    }
    for (std::size_t k = 0; k < 1024; ++k) plan.drivetrain_c[k] = static_cast<std::uint8_t>(k * 17 + 3);
    return plan;
}

DrivingPlan race_driving_plan() {
    DrivingPlan plan = default_driving_plan();
    const auto put_float = [](std::vector<std::uint8_t>& bytes, std::uint32_t at, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        pack_put32(bytes, at, bits);
    };
    // Clears the default pattern first, or rows that neither list sets would keep values such as
    // 0x10000 + r. The race rows come second below because they replace some well-formed ones: row
    // 0 goes from 1.0 to 1200.0 and row 4 from 1.0 to 2.5.
    for (std::uint32_t r = 0; r < 130; ++r) pack_put32(plan.arena, 4 * (19 * r + kRaceCarColumn), 0);
    for (const std::vector<CarRow>* rows : {&well_formed_car_rows(), &race_car_rows()})
        for (const CarRow& row : *rows) {
            const std::uint32_t at = 4 * (19 * row.row + kRaceCarColumn);
            if (row.word)
                pack_put32(plan.arena, at, static_cast<std::uint32_t>(row.value));
            else
                put_float(plan.arena, at, row.value);
        }
    // The inertia factors of the rigid body (mass row 0 times each).
    for (std::uint32_t r = 1; r <= 3; ++r) put_float(plan.arena, 4 * (19 * r + kRaceCarColumn), 1.0f);
    // Torque tables an engine can run on (a small first pair of words, then
    // a falling torque curve) and a rising brake table.
    for (std::vector<std::uint8_t>* t : {&plan.drivetrain_a, &plan.drivetrain_b}) {
        t->assign(648, 0);
        // Here i is a byte offset, so the curve falls by 0.4 per entry, from 319.2 at byte 8 to
        // 255.6 at byte 644.
        for (std::uint32_t i = 0; i + 4 <= t->size(); i += 4)
            put_float(*t, i, i == 0 ? 0.1f : i == 4 ? 1.0f : 320.0f - static_cast<float>(i) * 0.1f);
    }
    plan.drivetrain_c.assign(1024, 0);
    // Rises evenly from 0.0 in the first entry to 1.0 in the last.
    for (std::uint32_t i = 0; i < 256; ++i) put_float(plan.drivetrain_c, 4 * i, static_cast<float>(i) / 255.0f);
    return plan;
}

std::vector<std::uint8_t> write_driving_pack(const DrivingPlan& plan) {
    std::vector<std::uint8_t> out(192, 0);
    std::memcpy(out.data(), "VLRDRV1\0", 8);
    // The offsets and sizes are constants, not taken from the plan, so the plan's vectors must
    // have exactly their set sizes: 192 + 9880 = 10072 for the selectors, then 10312, 10960 and
    // 11608 for the drivetrain tables, ending at 12632.
    const std::uint32_t words[24] = {1,        192,      12632, 192,      9880,     0x5E3140, 19,    9808,
                                     10072,    4,        15,    0x5E3050, 10312,    10960,    648,   0x5E94D8,
                                     0x5E9760, 11608,    1024,  0x5E9DF0, 5,        6,        0xE42000, 0};
    // The 24 words fill bytes 8 to 103, right up to the digest at 104; the five section CRCs
    // follow it at 136.
    for (int k = 0; k < 24; ++k) pack_put32(out, 8 + 4 * k, words[k]);
    std::memcpy(out.data() + 104, velora::platform::kDrivingSourceDigest.data(), 32);
    out.insert(out.end(), plan.arena.begin(), plan.arena.end());
    for (std::uint32_t s : plan.selectors) pack_append32(out, s);
    out.insert(out.end(), plan.drivetrain_a.begin(), plan.drivetrain_a.end());
    out.insert(out.end(), plan.drivetrain_b.begin(), plan.drivetrain_b.end());
    out.insert(out.end(), plan.drivetrain_c.begin(), plan.drivetrain_c.end());
    reseal_driving_pack(out);
    return out;
}

void reseal_driving_pack(std::vector<std::uint8_t>& pack) {
    const std::uint32_t at[5] = {192, 10072, 10312, 10960, 11608};
    const std::uint32_t size[5] = {9880, 240, 648, 648, 1024};
    for (int s = 0; s < 5; ++s) {
        // Stops at the first section that runs past the end. In a shortened pack the whole
        // sections before it are still resealed and the later CRCs keep their old values.
        if (std::uint64_t{at[s]} + size[s] > pack.size()) return;
        pack_put32(pack, 136 + 4 * s, zlib_crc32_of(pack.data() + at[s], size[s]));
    }
}

std::vector<std::uint8_t> write_course_table(std::uint32_t version) {
    // Token plus 7 words is 32 bytes, version 2 adds 3 words for 44, and version 3 holds the token
    // and all 38 words for 156. Any other version takes the 156 here but the short branch below,
    // so the stride check throws.
    const std::uint32_t stride = version == 1 ? 32 : version == 2 ? 44 : 156;
    std::vector<std::uint8_t> out = {'V', 'L', 'C', '7', '8', 'T', 'B', 'L'};
    pack_append32(out, version);
    pack_append32(out, 66);
    pack_append32(out, 77);
    pack_append32(out, 0);
    for (std::uint32_t i = 0; i < 66; ++i) {
        auto word = [i](std::uint32_t k) { return test_descriptor_word(i, k); };
        const std::size_t start = out.size();
        pack_append32(out, kTestDescriptorBase + 152 * i);
        if (version == 3) {
            for (std::uint32_t k = 0; k < 38; ++k) pack_append32(out, word(k));
        } else {
            pack_append32(out, word(0));
            for (std::uint32_t k = 32; k < 38; ++k) pack_append32(out, word(k));
            if (version == 2) {
                pack_append32(out, word(1));
                pack_append32(out, word(14));
                pack_append32(out, word(24));
            }
        }
        if (out.size() != start + stride) throw std::logic_error("course table stride");
    }
    for (std::uint32_t j = 0; j < 77; ++j) pack_append32(out, test_course_word(j));
    return out;
}

std::vector<std::uint8_t> write_course_pack(std::uint32_t version, const std::vector<std::uint8_t>& table,
                                            const std::vector<std::uint8_t>& blob) {
    // The tag carries the version as one digit, so version 3 gives "VLRCRS3" and a zero byte.
    std::vector<std::uint8_t> out = {'V', 'L', 'R', 'C', 'R', 'S', static_cast<std::uint8_t>('0' + version), 0};
    const auto t = static_cast<std::uint32_t>(table.size());
    const auto b = static_cast<std::uint32_t>(blob.size());
    // Ten words complete the 48-byte header. The two zeros after the sizes are the CRC places at
    // bytes 24 and 28.
    for (std::uint32_t w : {version, 48u, t, b, 0u, 0u, 48u, 48 + t, 48 + t + b, 0u}) pack_append32(out, w);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), blob.begin(), blob.end());
    reseal_course_pack(out);
    return out;
}

void reseal_course_pack(std::vector<std::uint8_t>& pack) {
    if (pack.size() < 48) return;
    // Sizes come from the pack's own header, so a test that changes one gets a CRC over the new
    // length. They are held in 64 bits so the sums below cannot wrap, and a section reaching past
    // the end keeps its old CRC.
    const std::uint64_t t = pack_get32(pack, 16);
    const std::uint64_t b = pack_get32(pack, 20);
    if (48 + t <= pack.size()) pack_put32(pack, 24, zlib_crc32_of(pack.data() + 48, t));
    if (48 + t + b <= pack.size()) pack_put32(pack, 28, zlib_crc32_of(pack.data() + 48 + t, b));
}

}  // namespace velora::test_support
