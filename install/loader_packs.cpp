/*
 * Checks a loader asset pack against the exact layout its version prescribes and copies the
 * records out. The tag gives the version, the version gives the record count, and each index gives
 * the id and kind expected there, so the file's table confirms the keys rather than defining them.
 * Payloads must run without gaps from the end of the table to the end of the file, each with a
 * matching CRC-32 and a form accepted for its key. The file loader feeds the same parser.
 */
#include "install/loader_packs.h"

#include <cstring>
#include <utility>
#include <vector>

#include "install/exe_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {

using velora::platform::pack_bytes::fail;

using velora::platform::pack_bytes::le32;

// Both parts are needed to name an asset: id 186 occurs with kind 2 and with kind 8.
struct Key {
    std::uint32_t id;
    std::uint32_t kind;
};

// The order is the record order in the file, and each version uses a prefix of this table.
// Inserting or moving an entry would change the keys of existing packs and the index tests in
// payload_ok.
const Key kFixedKeys[55] = {
    {186, 2},     {187, 2},     {44, 8},      {51, 8},      {72, 8},      {68, 9},      {0x10000, 0},
    {47, 2},      {73, 2},      {43, 8},      {45, 8},      {62, 8},      {63, 8},      {64, 8},
    {65, 8},      {70, 8},      {74, 8},      {35, 8},      {36, 8},      {37, 8},      {38, 8},
    {39, 8},      {40, 8},      {41, 8},      {42, 8},      {48, 8},      {49, 8},      {60, 9},
    {186, 8},     {87, 8},      {495, 8},     {187, 8},     {190, 8},     {0x30000, 0}, {0x30001, 0},
    {0x30006, 0}, {0x30020, 0}, {188, 8},     {200, 8},     {11, 8},      {0x30022, 0}, {0x30023, 0},
    {0x30024, 0}, {0x30025, 0}, {0x30026, 0}, {0x30027, 0}, {0x30017, 0}, {0x30021, 0}, {195, 9},
    {354, 9},     {414, 9},     {384, 9},     {219, 9},     {254, 9},     {294, 9},
};

// Fixed records per version 4 to 12.
const std::uint32_t kFixedCount[9] = {7, 9, 17, 28, 33, 48, 49, 52, 55};
// These follow the fixed records in every version and take the ids 0x20000 to 0x2003F.
constexpr std::uint32_t kGenericRecords = 64;
constexpr std::uint64_t kHeaderSize = 64;
constexpr std::uint64_t kLoaderRecordSize = 32;

// Zero can stand for an unknown version because every known one has at least 7 fixed records.
std::uint32_t fixed_count(std::uint32_t version) {
    return version >= 4 && version <= 12 ? kFixedCount[version - 4] : 0;
}

// The tag's version, or 0.
std::uint32_t tag_version(const std::uint8_t* data) {
    for (std::uint32_t v = 4; v <= 12; ++v) {
        // One-digit versions keep a zero in the last byte, while 10 to 12 fill all eight, so
        // version 12 compares as "VLRLDR12" with no terminator.
        char tag[8] = {'V', 'L', 'R', 'L', 'D', 'R', 0, 0};
        if (v < 10) {
            tag[6] = static_cast<char>('0' + v);
        } else {
            tag[6] = '1';
            tag[7] = static_cast<char>('0' + v - 10);
        }
        if (std::memcmp(data, tag, 8) == 0) return v;
    }
    return 0;
}

// Tests only the two-byte zlib header: method 8, and a big-endian value divisible by 31. For
// example, 0x78 0x9C gives 30876, which is 31 * 996. The stream itself is not inflated here.
bool zlib_stream_head(const std::uint8_t* p, std::uint64_t size) {
    return size >= 2 && (p[0] & 0x0F) == 8 && ((std::uint32_t{p[0]} << 8) | p[1]) % 31 == 0;
}

bool payload_ok(std::uint32_t version, std::uint32_t index, std::uint32_t id, const std::uint8_t* p,
                std::uint64_t size) {
    // The leading word counts the bytes after itself, so a total of 125444 needs 125440. The size
    // is compared first, so the word is read only from a payload long enough to hold it.
    auto prefixed = [&](std::uint64_t total) { return size == total && le32(p) == total - 4; };
    if (id == 0x10000) return size == 0x5800;
    if (id == 0x30000) return size == 0x3C00;
    if (id == 0x30001) return size == 0xA600;
    if (id == 0x30006) return prefixed(125444);
    if (id == 0x30020) return prefixed(52740);
    // The version test matters because the same index can be a generic record in an older pack: in
    // version 8, with 33 fixed records, index 40 is id 0x20007.
    if (index >= 40 && index <= 47 && version >= 9) return size >= 8 && size <= 1048576 && le32(p) == size - 4;
    if (index == 48 && version >= 10) return size == 1712;
    // Generic payloads may hold anything; for them the CRC-32 is the only content check.
    if (id >= 0x20000 && id <= 0x2003F) return true;
    return zlib_stream_head(p, size);
}

const PackFileRule kLoaderFileRule{0,
                                   kLoaderPackLimit,
                                   "null loader pack path",
                                   "cannot open loader pack",
                                   "cannot size loader pack",
                                   "loader pack file outside bounds",
                                   "loader pack read mismatch"};

}  // namespace

std::uint32_t loader_pack_record_count(std::uint32_t version) {
    const std::uint32_t fixed = fixed_count(version);
    return fixed == 0 ? 0 : fixed + kGenericRecords;
}

// Version 4 has 7 fixed records, so its index 9 gives id 0x20002 and kind 0. On false, both
// outputs keep their values.
bool loader_pack_key(std::uint32_t version, std::uint32_t index, std::uint32_t& id, std::uint32_t& kind) {
    const std::uint32_t fixed = fixed_count(version);
    if (fixed == 0 || index >= fixed + kGenericRecords) return false;
    if (index < fixed) {
        id = kFixedKeys[index].id;
        kind = kFixedKeys[index].kind;
    } else {
        id = 0x20000 + (index - fixed);
        kind = 0;
    }
    return true;
}

// The pointer refers into the pack's vector and is valid only while that vector is left unchanged.
const LoaderAssetRecord* find_loader_asset(const LoaderAssetPack& pack, std::uint32_t id, std::uint32_t kind) {
    for (const LoaderAssetRecord& record : pack.records) {
        if (record.id == id && record.kind == kind) return &record;
    }
    return nullptr;
}

bool parse_loader_asset_pack(const std::uint8_t* data, std::uint64_t size, LoaderAssetPack& pack,
                             std::string* error) {
    if (error) error->clear();
    if (data == nullptr || size < kHeaderSize || size > kLoaderPackLimit) {
        fail(error, "loader pack size outside bounds");
        return false;
    }
    const std::uint32_t version = tag_version(data);
    if (version == 0) {
        fail(error, "loader pack magic mismatch");
        return false;
    }
    auto word = [&](std::uint64_t offset) { return le32(data + offset); };
    const std::uint32_t count = loader_pack_record_count(version);
    // For version 12 this is 64 + 32 * 119 = 3872. The check below refuses a smaller file, which
    // keeps the whole record table within the data.
    const std::uint64_t payload = kHeaderSize + kLoaderRecordSize * count;
    if (word(8) != version || word(12) != kHeaderSize || word(16) != count || word(20) != kLoaderRecordSize ||
        word(24) != kHeaderSize || word(28) != payload || word(32) != size || payload > size) {
        fail(error, "loader pack header mismatch");
        return false;
    }
    // Seven words from offset 36 to 60, the rest of the 64-byte header.
    for (int i = 0; i < 7; ++i) {
        if (word(36 + 4 * i) != 0) {
            fail(error, "loader pack reserved header field");
            return false;
        }
    }
    LoaderAssetPack fresh;
    fresh.records.reserve(count);
    std::uint64_t running = payload;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t r = kHeaderSize + kLoaderRecordSize * i;
        std::uint32_t id = 0, kind = 0;
        loader_pack_key(version, i, id, kind);
        const std::uint64_t offset = word(r + 8), bytes = word(r + 12);
        // Requiring the offset to equal the running position rules out gaps and overlaps. That
        // position cannot pass the file size, because each accepted length fits in what is left,
        // so the subtraction does not wrap.
        if (word(r) != id || word(r + 4) != kind || offset != running || bytes == 0 || bytes > size - running ||
            word(r + 20) != 0 || word(r + 24) != 0 || word(r + 28) != 0) {
            fail(error, "loader pack record mismatch");
            return false;
        }
        const std::uint8_t* p = data + offset;
        if (pack_crc32(p, bytes) != word(r + 16) || !payload_ok(version, i, id, p, bytes)) {
            fail(error, "loader pack payload validation failed");
            return false;
        }
        fresh.records.push_back(LoaderAssetRecord{id, kind, std::vector<std::uint8_t>(p, p + bytes)});
        running += bytes;
    }
    if (running != size) {
        fail(error, "loader pack trailing bytes");
        return false;
    }
    // Replaced only here, so a refusal at any record leaves the caller's pack whole.
    pack = std::move(fresh);
    return true;
}

bool load_loader_asset_pack_file(const char* path, LoaderAssetPack& pack, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!read_pack_file(path, kLoaderFileRule, bytes, error)) return false;
    return parse_loader_asset_pack(bytes.data(), bytes.size(), pack, error);
}

}  // namespace velora::platform
