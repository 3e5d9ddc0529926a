/*
 * Gathers seven world files of one course into one byte block with an entry table, either from the
 * installation's compressed files or from a saved pack. Entry offsets index pack.bytes in both
 * cases, but a built pack holds only the payloads while a parsed one keeps the whole file, header
 * included. Both routes write to the caller's pack only after the last check, so a failure leaves
 * it unchanged. The lookups return pointers into that pack.
 */
#include "install/world_source_pack.h"

#include <cstring>
#include <utility>

#include "install/exe_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

// The order matters: the parser expects the same field at the same position, and entry 0 must be
// the collision file. The numbers are byte offsets into the course descriptor, where each file's
// token is read.
const std::array<WorldSourceFile, 7> kWorldSourceFiles = {{
    {12, "Stage/BEAC/coli_CS_BEAC_bin.sz"},
    {32, "Stage/BEAC/cs_CS_BEAC_bin.sz"},
    {36, "Stage/BEAC/scn_env_fog_BEAC_bin.sz"},
    {40, "Stage/BEAC/scn_env_sun_BEAC_bin.sz"},
    {44, "Stage/BEAC/maya_spl_BEAC_bin.sz"},
    {48, "Stage/BEAC/oso_cs_beac.sz"},
    {100, "Stage/BEAC/cs_ENV_BEAC_bin.sz"},
}};

namespace {

using velora::platform::pack_bytes::le32;
using velora::platform::pack_bytes::fail;

// The first words of a COLI0200 block: its size word and tag.
bool collision_head(const std::uint8_t* data, std::uint64_t size) {
    // The size word doesn't count itself, so a 64-byte block stores 60. Testing the size first
    // keeps the reads inside the data.
    return size >= 64 && le32(data) == size - 4 && std::memcmp(data + 4, "COLI0200", 8) == 0;
}

}  // namespace

bool build_beac_world_source_from_retail(RetailAssetStore& store, const CourseAssetPack& course, WorldSourcePack& pack,
                                         std::string* error) {
    if (error) error->clear();
    if (course.descriptors.descriptor_count < 16) return fail(error, "BEAC descriptor unavailable");
    const std::uint8_t* descriptor = course.descriptors.images[kWorldSourceCourse].data();
    std::vector<std::uint8_t> data;
    std::array<WorldSourceEntry, 7> entries{};
    for (std::size_t i = 0; i < kWorldSourceFiles.size(); ++i) {
        const WorldSourceFile& file = kWorldSourceFiles[i];
        std::vector<std::uint8_t> stored;
        std::vector<std::uint8_t> inflated;
        std::string message;
        if (!retail_asset_read_relative(store, file.path, stored, kWorldSourceEntryLimit, &message) ||
            !inflate_exact(stored.data(), stored.size(), inflated, kWorldSourceEntryLimit, &message)) {
            if (message.empty()) message = "BEAC retail world asset unavailable";
            if (error) *error = message;
            return false;
        }
        // The token is stored with the entry and later forms half of the lookup key, next to the
        // descriptor field.
        const std::uint32_t token = le32(descriptor + file.descriptor_field);
        if (token == 0 || inflated.empty()) return fail(error, "BEAC descriptor/path token mismatch");
        WorldSourceEntry& entry = entries[i];
        entry.descriptor_field = file.descriptor_field;
        entry.token = token;
        // Taken before the append, so it is where this payload will start: lengths 100 and 50 give
        // offsets 0 and 100.
        entry.offset = static_cast<std::uint32_t>(data.size());
        entry.length = static_cast<std::uint32_t>(inflated.size());
        entry.stored_size = static_cast<std::uint32_t>(stored.size());
        entry.crc32 = pack_crc32(inflated.data(), inflated.size());
        data.insert(data.end(), inflated.begin(), inflated.end());
    }
    if (!collision_head(data.data(), entries[0].length)) return fail(error, "retail BEAC collision payload invalid");
    pack.bytes = std::move(data);
    pack.entries = entries;
    pack.course_index = kWorldSourceCourse;
    pack.source_id = kWorldSourceId;
    return true;
}

bool parse_world_source_pack(const std::uint8_t* data, std::uint64_t size, WorldSourcePack& pack,
                             std::string* error) {
    if (error) error->clear();
    // The null and size tests come first because the later ones read the header. The stored size
    // must equal the real one, so a shortened or extended file is refused.
    if (data == nullptr || size < kWorldSourceDataStart || size > kWorldSourcePackLimit ||
        std::memcmp(data, "VLRSRC1\0", 8) != 0 || le32(data + 8) != 1 || le32(data + 12) != 7 ||
        le32(data + 16) != 32 || le32(data + 20) != size || le32(data + 24) != kWorldSourceCourse ||
        le32(data + 28) == 0)
        return fail(error, "world source header mismatch");
    std::array<WorldSourceEntry, 7> entries{};
    std::uint64_t expected = kWorldSourceDataStart;
    for (std::size_t i = 0; i < 7; ++i) {
        const std::uint8_t* e = data + 32 + 24 * i;
        WorldSourceEntry& entry = entries[i];
        entry = WorldSourceEntry{le32(e), le32(e + 4), le32(e + 8), le32(e + 12), le32(e + 16), le32(e + 20)};
        const std::uint64_t offset = entry.offset;
        const std::uint64_t length = entry.length;
        // Payloads must lie back to back, without gaps or overlap. The length is compared with
        // what remains after the offset, and the checksum comes last because it reads the range
        // that the earlier tests have confirmed.
        if (entry.descriptor_field != kWorldSourceFiles[i].descriptor_field || entry.token == 0 ||
            offset != expected || length < 1 || length > kWorldSourceEntryLimit || offset > size ||
            size - offset < length || entry.stored_size == 0 || pack_crc32(data + offset, length) != entry.crc32)
            return fail(error, "world source entry mismatch");
        expected = offset + length;
    }
    if (expected != size) return fail(error, "world source tail mismatch");
    const std::uint8_t* coli = data + entries[0].offset;
    // collision_head() has confirmed at least 64 bytes, so the words at 12 and 20 can be read. The
    // build route doesn't test these two.
    if (!collision_head(coli, entries[0].length) || le32(coli + 12) == 0 || le32(coli + 20) != 64)
        return fail(error, "world source collision mismatch");
    pack.bytes.assign(data, data + size);
    pack.entries = entries;
    pack.course_index = kWorldSourceCourse;
    pack.source_id = le32(data + 28);
    return true;
}

bool load_world_source_pack_file(const char* path, WorldSourcePack& pack, std::string* error) {
    static constexpr PackFileRule rule{0,
                                       kWorldSourcePackLimit,
                                       "null world source path",
                                       "cannot open world source pack",
                                       "cannot size world source pack",
                                       "world source size outside bounds",
                                       "world source read mismatch"};
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, rule, bytes, error)) return false;
    return parse_world_source_pack(bytes.data(), bytes.size(), pack, error);
}

// Both values must match; the first such entry wins, and null means there is none. The pointer
// lasts no longer than `pack`.
const WorldSourceEntry* world_source_find(const WorldSourcePack& pack, std::uint32_t descriptor_field,
                                          std::uint32_t token) {
    for (const WorldSourceEntry& entry : pack.entries) {
        if (entry.descriptor_field == descriptor_field && entry.token == token) return &entry;
    }
    return nullptr;
}

// Checks the range again, since the entry is passed separately from the pack and need not belong
// to it; null when it doesn't fit.
const std::uint8_t* world_source_bytes(const WorldSourcePack& pack, const WorldSourceEntry& entry) {
    const std::uint64_t offset = entry.offset;
    if (offset > pack.bytes.size() || pack.bytes.size() - offset < entry.length) return nullptr;
    return pack.bytes.data() + offset;
}

// `source` is a position in the table, 0 to 6 in the order of kWorldSourceFiles; 7 or more gives
// null.
const std::uint8_t* world_source_bytes(const WorldSourcePack& pack, std::uint32_t source) {
    if (source >= pack.entries.size()) return nullptr;
    return world_source_bytes(pack, pack.entries[source]);
}

}  // namespace velora::platform
