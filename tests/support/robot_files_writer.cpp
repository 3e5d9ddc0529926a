/*
 * Builds binary robot files in memory from plain spec structs and returns them as byte vectors.
 * The writers share one scheme: zero-filled fixed-size headers come first, variable data is
 * appended behind them, and its position is patched back into the header as an offset from the
 * start of the vector. The small put helpers serve both steps, since they overwrite inside the
 * buffer and grow it at the end. The .sz body differs: it puts a size word before a finished
 * motion group, whose offsets therefore count from the byte after that word.
 */
#include "support/robot_files_writer.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace velora::test_support {
namespace {

// A write past the end grows the vector first and fills any gap with zeros, so passing b.size() as
// the position appends. memcpy keeps the host's byte order.
void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    std::memcpy(b.data() + at, &v, 2);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}
void putf(std::vector<std::uint8_t>& b, std::size_t at, float v) { put32(b, at, std::bit_cast<std::uint32_t>(v)); }
void align(std::vector<std::uint8_t>& b, std::size_t n) {
    while (b.size() % n != 0) b.push_back(0);
}

}  // namespace

// For one set of two bones the header takes bytes 0 to 15, the definitions start at 16 and 72, and
// the first child list starts at 128.
std::vector<std::uint8_t> write_bone_bin(const std::vector<BoneSetSpec>& sets) {
    std::vector<std::uint8_t> b(16 * sets.size(), 0);
    for (std::size_t s = 0; s < sets.size(); ++s) {
        const BoneSetSpec& set = sets[s];
        put16(b, 16 * s, set.word0);
        put16(b, 16 * s + 2, static_cast<std::uint16_t>(set.bones.size()));
        align(b, 4);
        const std::size_t defs = b.size();
        put32(b, 16 * s + 8, static_cast<std::uint32_t>(defs));
        // The whole definition array is reserved at once, because kind, chain and drop are stored
        // by plain indexing, which does not grow the vector, and because the child lists must land
        // behind the last definition.
        b.resize(defs + 56 * set.bones.size(), 0);
        for (std::size_t i = 0; i < set.bones.size(); ++i) {
            const BoneDefSpec& d = set.bones[i];
            const std::size_t at = defs + 56 * i;
            put32(b, at, d.item);
            b[at + 4] = d.kind;
            b[at + 6] = d.chain;
            b[at + 7] = d.drop;
            for (int k = 0; k < 9; ++k) putf(b, at + 12 + 4 * k, d.rest[k]);
            const std::uint32_t count = d.child_count_override >= 0 ? static_cast<std::uint32_t>(d.child_count_override)
                                                                    : static_cast<std::uint32_t>(d.children.size());
            put32(b, at + 48, count);
        }
        for (std::size_t i = 0; i < set.bones.size(); ++i) {
            const BoneDefSpec& d = set.bones[i];
            // A childless bone keeps offset 0 at +52, even when the override gives it a non-zero
            // count at +48.
            if (d.children.empty()) continue;
            const std::size_t list = b.size();
            put32(b, defs + 56 * i + 52, static_cast<std::uint32_t>(list));
            for (std::size_t j = 0; j < d.children.size(); ++j) put16(b, list + 2 * j, d.children[j]);
            align(b, 4);
        }
    }
    return b;
}

std::vector<std::uint8_t> write_motdata_table(const std::vector<MotionRecordSpec>& records) {
    // The extra 16 bytes stay zero and form the terminating record.
    std::vector<std::uint8_t> b(16 * (records.size() + 1), 0);
    for (std::size_t r = 0; r < records.size(); ++r) {
        const MotionRecordSpec& rec = records[r];
        if (rec.has_list) {
            const std::size_t list = b.size();
            put32(b, 16 * r + 4, static_cast<std::uint32_t>(list));
            put32(b, 16 * r + 8, static_cast<std::uint32_t>(rec.list.size()));
            for (std::size_t j = 0; j < rec.list.size(); ++j) put32(b, list + 4 * j, rec.list[j]);
            // An empty list still takes one zero word, so its offset does not coincide with the
            // next list or the first name. Its record has a non-zero offset with count 0, while a
            // record without a list has zero in both.
            if (rec.list.empty()) put32(b, list, 0);
        }
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        const std::size_t at = b.size();
        put32(b, 16 * r, static_cast<std::uint32_t>(at));
        for (char c : records[r].name) b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(0);
    }
    align(b, 4);
    return b;
}

std::vector<MotionRecordSpec> motion_records(std::size_t count, std::size_t motions) {
    std::vector<MotionRecordSpec> out(count);
    for (std::size_t i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "G%02zu.gz", i);
        out[i].name = name;
        out[i].list.assign(motions, 0);
        // 16 * i is the offset of record i itself, whose first word write_motdata_table fills with
        // the name's offset. This holds only while the records keep their positions in the table.
        for (std::size_t j = 0; j < motions; ++j) out[i].list[j] = static_cast<std::uint32_t>(16 * i);
    }
    return out;
}

// k must be 0 to 8; there is no range check. The bits fall within each group of three, so the
// order is not simply 1 << k. Bit 256, for k = 6, does not fit the one-byte masks of the narrow
// form.
std::uint16_t track_mask_bit(int k) {
    static constexpr std::uint16_t bits[9] = {32, 16, 8, 4, 2, 1, 256, 128, 64};
    return bits[k];
}

std::uint16_t half_of(float f) {
    if (f == 0.0f) return 0;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    // Moves the exponent bias from 127 to 15, a difference of 112, which is 0x38000000 in place.
    // For 1.0f, 0x3F800000 becomes 0x07800000, and dropping 13 bits gives 0x3C00.
    const std::uint32_t magnitude = (bits & 0x7FFFFFFF) - 0x38000000u;
    // Adding half of the lowest kept bit rounds to nearest with ties going up in magnitude; a
    // carry out of the mantissa correctly raises the exponent.
    const std::uint32_t rounded = (magnitude + 0x1000u) >> 13;
    return static_cast<std::uint16_t>(((bits >> 16) & 0x8000u) | (rounded & 0x7FFFu));
}

// Each 24-byte header points at a mask list (+12) and a key stream (+20). The stream holds no bone
// or track numbers, so both loops over the bones must keep the same order for keys to match mask
// bits.
std::vector<std::uint8_t> write_motion_group(const std::vector<MotionSpec>& motions) {
    std::vector<std::uint8_t> b(24 * motions.size(), 0);
    for (std::size_t i = 0; i < motions.size(); ++i) {
        const MotionSpec& m = motions[i];
        const std::size_t h = 24 * i;
        put16(b, h, m.word0);
        put16(b, h + 2, m.flags);
        put16(b, h + 4, m.frames);
        const bool wide = (m.flags & 2) != 0;
        // The previous motion's stream is made of 16-bit words and may end halfway through a
        // 4-byte unit.
        align(b, 4);
        put32(b, h + 12, static_cast<std::uint32_t>(b.size()));
        for (const BoneTracksSpec& bone : m.bones) {
            std::uint16_t mask = 0;
            for (int k = 0; k < 9; ++k)
                if (bone.tracks[k].animated) mask |= track_mask_bit(k);
            if (wide) {
                put16(b, b.size(), bone.bone);
                put16(b, b.size(), mask);
            } else {
                b.push_back(static_cast<std::uint8_t>(bone.bone));
                b.push_back(static_cast<std::uint8_t>(mask));
            }
        }
        // The list ends at a pair no bone reaches.
        if (wide) {
            put16(b, b.size(), 0xFFFF);
            put16(b, b.size(), 0);
        } else {
            b.push_back(0xFF);
            b.push_back(0);
        }
        align(b, 4);
        put32(b, h + 20, static_cast<std::uint32_t>(b.size()));
        for (const BoneTracksSpec& bone : m.bones) {
            for (int k = 0; k < 9; ++k) {
                const TrackSpec& t = bone.tracks[k];
                if (!t.animated) continue;
                if (t.constant) {
                    // Bit 13 set in a head marks a special entry: 0x2000 is followed by the one
                    // constant value, and 0x2001 closes the stream.
                    put16(b, b.size(), 0x2000);
                    put16(b, b.size(), t.constant_value);
                    continue;
                }
                for (const KeySpec& key : t.keys) {
                    // Bits 0 to 12 hold the frame and bits 14 and 15 the payload count, so frame 5
                    // with two words gives 0x8005. The mask keeps bit 13 clear, and a count above
                    // 3 would be lost in the cast.
                    const std::uint16_t head =
                        static_cast<std::uint16_t>((key.frame & 0x1FFF) | (key.payload.size() << 14));
                    put16(b, b.size(), head);
                    for (std::uint16_t p : key.payload) put16(b, b.size(), p);
                }
            }
        }
        if (m.end_marker) put16(b, b.size(), 0x2001);
    }
    align(b, 4);
    return b;
}

std::vector<std::uint8_t> motion_group_sz_body(const std::vector<MotionSpec>& motions) {
    const std::vector<std::uint8_t> group = write_motion_group(motions);
    std::vector<std::uint8_t> out(4 + group.size(), 0);
    const std::uint32_t n = static_cast<std::uint32_t>(group.size());
    std::memcpy(out.data(), &n, 4);
    // Without motions the group is empty and the body is just a zero size word.
    if (!group.empty()) std::memcpy(out.data() + 4, group.data(), group.size());
    return out;
}

// Counts sit at +2, +4 and +6 of the 32-byte header and offsets from +8 on. An empty list leaves
// its offset at 0. The inverse binds have an offset at +24 but no count of their own.
std::vector<std::uint8_t> write_character(const CharacterSpec& c) {
    std::vector<std::uint8_t> b(32, 0);
    put16(b, 2, static_cast<std::uint16_t>(c.rigid.size()));
    put16(b, 4, static_cast<std::uint16_t>(c.skinned.size()));
    put16(b, 6, static_cast<std::uint16_t>(c.bone_map.size()));
    if (!c.rigid.empty()) {
        put32(b, 8, static_cast<std::uint32_t>(b.size()));
        for (const RigidPartSpec& r : c.rigid) {
            const std::size_t at = b.size();
            put32(b, at, r.bone_word);
            put32(b, at + 4, r.object);
        }
    }
    if (!c.skinned.empty()) {
        put32(b, 12, static_cast<std::uint32_t>(b.size()));
        for (const SkinnedPartSpec& s : c.skinned) {
            const std::size_t at = b.size();
            b.resize(at + 20, 0);
            put16(b, at + 2, s.n_override != 0xFFFF ? s.n_override : static_cast<std::uint16_t>(s.bone_words.size()));
            // Six words fill +4 to +15, right up to the object word at +16. The count at +2 is not
            // capped with them.
            for (std::size_t j = 0; j < s.bone_words.size() && j < 6; ++j) put16(b, at + 4 + 2 * j, s.bone_words[j]);
            put32(b, at + 16, s.object);
        }
    }
    if (!c.bone_map.empty()) {
        put32(b, 16, static_cast<std::uint32_t>(b.size()));
        for (std::uint16_t e : c.bone_map) put16(b, b.size(), e);
        // An odd number of map entries would otherwise leave the floats and the sub-record off a
        // 4-byte boundary.
        align(b, 4);
    }
    if (!c.inverse_binds.empty()) {
        put32(b, 24, static_cast<std::uint32_t>(b.size()));
        for (const auto& m : c.inverse_binds)
            for (float f : m) putf(b, b.size(), f);
    }
    if (c.sub_record) {
        const std::size_t sub = b.size();
        put32(b, 28, static_cast<std::uint32_t>(sub));
        b.resize(sub + 20, 0);
        put32(b, sub + 8, 4);
        put32(b, sub + 12, 8);
        put32(b, sub + 16, 12);
    }
    align(b, 4);
    return b;
}

platform::LoaderAssetPack robot_loader_assets(const std::vector<std::uint8_t>& bone,
                                              const std::vector<std::uint8_t>& table) {
    platform::LoaderAssetPack pack;
    pack.records.push_back({0x30001, 0, bone});
    pack.records.push_back({0x30000, 0, table});
    return pack;
}

}  // namespace velora::test_support
