// The world sources of the one native course world (course descriptor 15):
// the inflated files of its stage folder in one byte block with an entry
// per file, keyed by the course descriptor field that names the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "install/retail_asset_store.h"

namespace velora::platform {

struct CourseAssetPack;

inline constexpr std::uint32_t kWorldSourceCourse = 15;
inline constexpr std::uint32_t kWorldSourceId = 0x7D30BC;
inline constexpr std::uint32_t kWorldSourceDataStart = 200;
inline constexpr std::uint32_t kWorldSourceEntryLimit = 2097152;
inline constexpr std::uint64_t kWorldSourcePackLimit = 4194304;

// Six u32, as the "VLRSRC1" entry table holds them.
struct WorldSourceEntry {
    std::uint32_t descriptor_field = 0;  // the course descriptor field naming the file
    std::uint32_t token = 0;             // the descriptor's word at that field; nonzero
    std::uint32_t offset = 0;            // from the start of the pack's bytes
    std::uint32_t length = 0;            // inflated size, 1 to 2 MiB
    std::uint32_t stored_size = 0;       // the file as stored in the installation
    std::uint32_t crc32 = 0;             // of the inflated bytes
};

struct WorldSourcePack {
    // The whole "VLRSRC1" file when parsed, only the concatenated data when
    // built; entry offsets count from its start either way.
    std::vector<std::uint8_t> bytes;
    std::array<WorldSourceEntry, 7> entries{};
    std::uint32_t course_index = 0;  // 15 in a valid pack
    std::uint32_t source_id = 0;
};

// The descriptor fields and installation files of the seven entries.
struct WorldSourceFile {
    std::uint32_t descriptor_field;
    const char* path;
};
extern const std::array<WorldSourceFile, 7> kWorldSourceFiles;

// `pack` is replaced only on success; `error` is cleared on entry.
bool build_beac_world_source_from_retail(RetailAssetStore& store, const CourseAssetPack& course, WorldSourcePack& pack,
                                         std::string* error = nullptr);
bool parse_world_source_pack(const std::uint8_t* data, std::uint64_t size, WorldSourcePack& pack,
                             std::string* error = nullptr);
bool load_world_source_pack_file(const char* path, WorldSourcePack& pack, std::string* error = nullptr);

// The entry with both values, or null.
const WorldSourceEntry* world_source_find(const WorldSourcePack& pack, std::uint32_t descriptor_field,
                                          std::uint32_t token);
// The entry's data inside the pack's bytes, or null when it does not fit.
const std::uint8_t* world_source_bytes(const WorldSourcePack& pack, const WorldSourceEntry& entry);
// The same for entry number `source`; null above 6.
const std::uint8_t* world_source_bytes(const WorldSourcePack& pack, std::uint32_t source);

}  // namespace velora::platform
