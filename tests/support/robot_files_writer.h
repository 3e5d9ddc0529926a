// Writers of the robots' files: bone.bin, motdata_table.bin, motion groups
// (the inflated body of a .sz, with a key-stream builder) and character
// files, plus a loader asset pack holding the two tables files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "install/loader_asset_pack.h"

namespace velora::test_support {

// ---- bone.bin -------------------------------------------------------------
struct BoneDefSpec {
    std::uint8_t kind = 0;
    std::uint8_t chain = 0;  // +6: chain length or bend flag
    std::uint8_t drop = 0;   // +7
    std::array<float, 9> rest{0, 0, 0, 0, 0, 0, 1, 1, 1};  // translation, rotation, scale
    std::vector<std::uint16_t> children;
    std::uint32_t item = 0;  // +0, an offset from the file start
    // When set, +48 holds this count instead of the list's length.
    std::int64_t child_count_override = -1;
};
struct BoneSetSpec {
    std::uint16_t word0 = 0;
    std::vector<BoneDefSpec> bones;
};
// Headers of the sets at offsets 0, 16, 32, ... in order.
std::vector<std::uint8_t> write_bone_bin(const std::vector<BoneSetSpec>& sets);

// ---- motdata_table.bin ----------------------------------------------------
struct MotionRecordSpec {
    std::string name;                  // relative to \Anims\, e.g. "ANM_DRV.gz"
    std::vector<std::uint32_t> list;   // motion list entries (offsets from the file start)
    bool has_list = true;
};
// The records, a terminating record, the lists and the names.
std::vector<std::uint8_t> write_motdata_table(const std::vector<MotionRecordSpec>& records);
// `count` records named "G00.gz", "G01.gz", ... each with a list of `motions`
// entries pointing at the record's own name.
std::vector<MotionRecordSpec> motion_records(std::size_t count, std::size_t motions = 4);

// ---- motion groups --------------------------------------------------------
// One key: frame (13 bits), payload words (0 to 3).
struct KeySpec {
    std::uint16_t frame = 0;
    std::vector<std::uint16_t> payload;
};
// One track: empty keys and constant unset = no keys (mask bit clear).
struct TrackSpec {
    bool animated = false;
    bool constant = false;
    std::uint16_t constant_value = 0;
    std::vector<KeySpec> keys;
};
struct BoneTracksSpec {
    std::uint16_t bone = 0;
    std::array<TrackSpec, 9> tracks;  // tx, ty, tz, rx, ry, rz, sx, sy, sz
};
struct MotionSpec {
    std::uint16_t word0 = 0;
    std::uint16_t flags = 0;   // bit 1: 16-bit channel masks
    std::uint16_t frames = 60;
    std::vector<BoneTracksSpec> bones;  // ascending bone order
    bool end_marker = true;
};
// The mask bit of track k (translation x ... scale z).
std::uint16_t track_mask_bit(int k);
// The group as it lies in memory (headers, mask lists, key streams).
std::vector<std::uint8_t> write_motion_group(const std::vector<MotionSpec>& motions);
// The inflated .sz body: the size word, then the group.
std::vector<std::uint8_t> motion_group_sz_body(const std::vector<MotionSpec>& motions);
// The 16-bit float word of `f` (round to nearest; the reader's inverse for
// normal values).
std::uint16_t half_of(float f);

// ---- character files ------------------------------------------------------
struct RigidPartSpec {
    std::uint32_t bone_word = 0;
    std::uint32_t object = 0;
};
struct SkinnedPartSpec {
    std::vector<std::uint16_t> bone_words;  // at most 4 fit the record
    std::uint16_t n_override = 0xFFFF;      // +2 when not 0xFFFF
    std::uint32_t object = 0;
};
struct CharacterSpec {
    std::vector<RigidPartSpec> rigid;
    std::vector<SkinnedPartSpec> skinned;
    std::vector<std::uint16_t> bone_map;
    std::vector<std::array<float, 16>> inverse_binds;  // one per palette slot
    bool sub_record = true;                             // +28 and its three words
};
std::vector<std::uint8_t> write_character(const CharacterSpec& plan);

// ---- loader assets --------------------------------------------------------
// A pack with bone.bin under 0x30001 and motdata_table.bin under 0x30000.
platform::LoaderAssetPack robot_loader_assets(const std::vector<std::uint8_t>& bone,
                                              const std::vector<std::uint8_t>& table);

}  // namespace velora::test_support
