// Loader asset packs "VLRLDR4" to "VLRLDR12": every version's round trip,
// the payload rules, every refusal, the lookup and the file loader.
#include <gtest/gtest.h>

#include <functional>

#include "install/loader_packs.h"
#include "support/pack_writers_frontend.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using namespace velora::test_support;

TEST(LoaderPack, RoundTripOfEveryVersion) {
    // Record counts for versions 4 to 12, found at version - 4. Each includes the 64 generic
    // records, so version 4 has 7 fixed keys and version 12 has 55.
    const std::uint32_t counts[] = {71, 73, 81, 92, 97, 112, 113, 116, 119};
    for (std::uint32_t version = 4; version <= 12; ++version) {
        SCOPED_TRACE(version);
        const std::vector<LoaderAssetRecord> records = default_loader_records(version);
        ASSERT_EQ(records.size(), counts[version - 4]);
        const std::vector<std::uint8_t> bytes = write_loader_pack(version, records);
        LoaderAssetPack pack;
        // Old text that a successful parse has to clear.
        std::string error = "stale";
        ASSERT_TRUE(parse_loader_asset_pack(bytes.data(), bytes.size(), pack, &error)) << error;
        EXPECT_TRUE(error.empty());
        ASSERT_EQ(pack.records.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(pack.records[i].id, records[i].id);
            EXPECT_EQ(pack.records[i].kind, records[i].kind);
            EXPECT_EQ(pack.records[i].bytes, records[i].bytes);
        }
        // The fixed keys come first, then the 64 generic ones.
        EXPECT_EQ(pack.records[0].id, 186u);
        EXPECT_EQ(pack.records[6].id, 0x10000u);
        // The generic records start 64 before the end: index 7 in version 4, index 55 in version
        // 12. Their ids count up from 0x20000, so the last is 0x2003F.
        EXPECT_EQ(pack.records[counts[version - 4] - 64].id, 0x20000u);
        EXPECT_EQ(pack.records.back().id, 0x2003Fu);
        const LoaderAssetRecord* found = find_loader_asset(pack, 68, 9);
        ASSERT_NE(found, nullptr);
        // The lookup returns a pointer into the pack's own records, not a copy, so it is good only
        // as long as those records stay in place.
        EXPECT_EQ(found, &pack.records[5]);
        // The id alone is not enough; the kind has to match too.
        EXPECT_EQ(find_loader_asset(pack, 68, 8), nullptr);
    }
}

// Checks the key table where its runs begin and end. An index can mean different things by
// version: 40 is 0x30022 in version 12, but in version 8, with 33 fixed keys, it is generic key 7,
// id 0x20007.
TEST(LoaderPack, KeyTableEnds) {
    const struct {
        std::uint32_t version, index, id, kind;
    } cases[] = {
        {12, 0, 186, 2},      {12, 7, 47, 2},        {12, 17, 35, 8},  {12, 27, 60, 9},       {12, 28, 186, 8},
        {12, 33, 0x30000, 0}, {12, 39, 11, 8},       {12, 40, 0x30022, 0}, {12, 47, 0x30021, 0}, {12, 48, 195, 9},
        {12, 51, 384, 9},     {12, 54, 294, 9},      {12, 55, 0x20000, 0}, {12, 118, 0x2003F, 0},
        {4, 6, 0x10000, 0},   {4, 7, 0x20000, 0},    {8, 40, 0x20007, 0},  {8, 47, 0x2000E, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t id = 0, kind = 0;
        ASSERT_TRUE(loader_pack_key(c.version, c.index, id, kind)) << c.version << "/" << c.index;
        EXPECT_EQ(id, c.id) << c.version << "/" << c.index;
        EXPECT_EQ(kind, c.kind) << c.version << "/" << c.index;
    }
    // Just past the edges: version 12 ends at index 118, and versions 3 and 13 lie on either side
    // of the known range.
    std::uint32_t id = 0, kind = 0;
    EXPECT_FALSE(loader_pack_key(12, 119, id, kind));
    EXPECT_FALSE(loader_pack_key(3, 0, id, kind));
    EXPECT_FALSE(loader_pack_key(13, 0, id, kind));
}

// A payload that opens with a 32-bit prefix, followed by filler. The size must be at least 4, and
// it includes the prefix: a payload of 125,444 bytes carries the prefix 125,440.
std::vector<std::uint8_t> prefixed(std::uint32_t size, std::uint32_t prefix) {
    std::vector<std::uint8_t> b(size, 0x90);
    pack_put32(b, 0, prefix);
    return b;
}

TEST(LoaderPack, PayloadRules) {
    // Rows come mostly in pairs around a limit. For records 40 to 47 of version 9 the prefix must
    // be the size less 4, and the size may reach 1 MiB: the row of 1,048,580 bytes has a fitting
    // prefix and is refused for its size.
    const struct {
        const char* name;
        std::uint32_t version;
        std::uint32_t index;
        std::vector<std::uint8_t> payload;
        bool ok;
    } cases[] = {
        {"0x10000 of 0x5800 bytes", 4, 6, std::vector<std::uint8_t>(0x5800, 1), true},
        {"0x10000 one byte short", 4, 6, std::vector<std::uint8_t>(0x57FF, 1), false},
        {"0x30000 of 0x3C00 bytes", 9, 33, std::vector<std::uint8_t>(0x3C00, 1), true},
        {"0x30001 one byte long", 9, 34, std::vector<std::uint8_t>(0xA601, 1), false},
        {"0x30006 with its prefix", 9, 35, prefixed(125444, 125440), true},
        {"0x30006 with another prefix", 9, 35, prefixed(125444, 125444), false},
        {"0x30020 with its prefix", 9, 36, prefixed(52740, 52736), true},
        {"0x30020 of another size", 9, 36, prefixed(52744, 52740), false},
        {"record 40 in version 8 takes anything", 8, 40, {0x00}, true},
        {"record 33 in version 8 is generic", 8, 33, {0x00}, true},
        {"record 40 in version 9 needs its prefix", 9, 40, {0x00}, false},
        {"record 40 in version 9 with its prefix", 9, 40, prefixed(8, 4), true},
        {"record 47 in version 9 of 1 MiB", 9, 47, prefixed(1048576, 1048572), true},
        {"record 47 in version 9 past 1 MiB", 9, 47, prefixed(1048580, 1048576), false},
        {"record 48 in version 10 of 1,712 bytes", 10, 48, std::vector<std::uint8_t>(1712, 3), true},
        {"record 48 in version 10 of 1,711 bytes", 10, 48, std::vector<std::uint8_t>(1711, 3), false},
        {"record 48 in version 9 is generic", 9, 48, {0x01, 0x02}, true},
        {"a zlib head", 4, 5, {0x78, 0x9C}, true},
        {"a zlib head of another window", 4, 5, {0x48, 0x0D}, true},
        {"record 5 without a zlib head", 4, 5, {0x78, 0x9D}, false},
        {"record 5 with another method", 4, 5, {0x79, 0x9C - 1}, false},
        {"record 5 with another method and a right check value", 4, 5, {0x79, 0x18}, false},
        {"one byte where a stream is due", 4, 0, {0x78}, false},
    };
    // The short rows test the zlib head: the low four bits of the first byte must be 8, and both
    // bytes as one big-endian number must divide by 31. 0x789C is 31 x 996 and passes, 0x789D
    // leaves 1, and 0x7918 is 31 x 1000 but has method 9.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LoaderAssetRecord> records = default_loader_records(c.version);
        // The other records keep their default payloads, so the outcome depends on this one alone.
        records[c.index].bytes = c.payload;
        const std::vector<std::uint8_t> bytes = write_loader_pack(c.version, records);  // the CRC matches
        LoaderAssetPack pack;
        std::string error;
        EXPECT_EQ(parse_loader_asset_pack(bytes.data(), bytes.size(), pack, &error), c.ok);
        if (!c.ok) {
            // A wrong payload CRC gives this same message, which is why the pack is written after
            // the payload is replaced.
            EXPECT_EQ(error, "loader pack payload validation failed");
        }
    }
}

TEST(LoaderPack, Refusals) {
    const char* header = "loader pack header mismatch";
    const char* record = "loader pack record mismatch";
    // Record 5, at offset 224, has id 68 and kind 9. The rows use its words at +0 id, +4 kind, +8
    // payload offset, +12 size, +16 CRC and +28 reserved. Record 72, also used below, is the last
    // of version 5.
    const std::uint64_t r5 = 64 + 32 * 5;
    const struct {
        const char* name;
        // The tag rows depend on the version: changing byte 7 to '3' gives VLRLDR13 only from the
        // two-digit tag of version 12, while in VLRLDR4 that byte is the closing zero.
        std::uint32_t version;
        std::function<void(std::vector<std::uint8_t>&)> change;
        const char* message;
    } cases[] = {
        {"63 bytes", 4, [](auto& b) { b.resize(63); }, "loader pack size outside bounds"},
        {"one byte above 24 MiB", 4, [](auto& b) { b.resize(25165825); }, "loader pack size outside bounds"},
        {"VLRLDR3", 4, [](auto& b) { b[6] = '3'; }, "loader pack magic mismatch"},
        {"VLRLDR13", 12, [](auto& b) { b[7] = '3'; }, "loader pack magic mismatch"},
        {"VLRLDR4 without its zero byte", 4, [](auto& b) { b[7] = '4'; }, "loader pack magic mismatch"},
        {"a 64-byte VLRLDR12 header alone", 12, [](auto& b) { b.resize(64); pack_put32(b, 32, 64); }, header},
        {"the record table alone", 5,
         [](auto& b) {
             // Cuts the pack where the payloads begin and makes the total size agree, so the
             // header passes and the records, whose payloads are now beyond the end, are refused.
             const std::uint32_t payload = pack_get32(b, 28);
             b.resize(payload);
             pack_put32(b, 32, payload);
         },
         record},
        {"version of another tag", 5, [](auto& b) { pack_put32(b, 8, 6); }, header},
        {"header size", 5, [](auto& b) { pack_put32(b, 12, 32); }, header},
        {"record count", 5, [](auto& b) { pack_put32(b, 16, 71); }, header},
        {"record size", 5, [](auto& b) { pack_put32(b, 20, 28); }, header},
        {"record table offset", 5, [](auto& b) { pack_put32(b, 24, 68); }, header},
        {"payload offset", 5, [](auto& b) { pack_put32(b, 28, pack_get32(b, 28) + 4); }, header},
        {"total size", 5, [](auto& b) { pack_put32(b, 32, pack_get32(b, 32) - 1); }, header},
        {"first reserved header word", 5, [](auto& b) { pack_put32(b, 36, 1); }, "loader pack reserved header field"},
        {"last reserved header word", 5, [](auto& b) { pack_put32(b, 60, 1); }, "loader pack reserved header field"},
        {"record id", 5, [&](auto& b) { pack_put32(b, r5, 67); }, record},
        {"record kind", 5, [&](auto& b) { pack_put32(b, r5 + 4, 8); }, record},
        {"payload offset of a record", 5, [&](auto& b) { pack_put32(b, r5 + 8, pack_get32(b, r5 + 8) + 1); }, record},
        {"payload size 0", 5, [&](auto& b) { pack_put32(b, 64 + 32 * 72 + 12, 0); }, record},
        {"payload past the end", 5,
         [&](auto& b) { pack_put32(b, 64 + 32 * 72 + 12, pack_get32(b, 64 + 32 * 72 + 12) + 1); }, record},
        {"reserved record word", 5, [&](auto& b) { pack_put32(b, r5 + 28, 1); }, record},
        {"payload CRC", 5, [&](auto& b) { pack_put32(b, r5 + 16, pack_get32(b, r5 + 16) ^ 1); },
         "loader pack payload validation failed"},
        {"damaged payload", 5, [&](auto& b) { b[pack_get32(b, r5 + 8) + 3] ^= 1; }, "loader pack payload validation failed"},
        {"a byte after the last payload", 5,
         [](auto& b) { b.push_back(0); pack_put32(b, 32, static_cast<std::uint32_t>(b.size())); },
         "loader pack trailing bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, since the versions differ. The change is made to finished bytes
        // and no CRC is recomputed; the damaged payload row depends on that.
        std::vector<std::uint8_t> bytes = write_loader_pack(c.version, default_loader_records(c.version));
        c.change(bytes);
        LoaderAssetPack pack;
        // A record that no parse of these packs would leave, to show that a refusal keeps the old
        // content.
        pack.records.push_back(LoaderAssetRecord{1, 2, {3}});
        std::string error;
        EXPECT_FALSE(parse_loader_asset_pack(bytes.data(), bytes.size(), pack, &error));
        EXPECT_EQ(error, c.message);
        ASSERT_EQ(pack.records.size(), 1u);  // kept
        EXPECT_EQ(pack.records[0].id, 1u);
    }
    LoaderAssetPack pack;
    std::string error;
    // A size of 100 is above the 64-byte minimum, so the refusal is due to the null pointer,
    // though the message speaks of the size.
    EXPECT_FALSE(parse_loader_asset_pack(nullptr, 100, pack, &error));
    EXPECT_EQ(error, "loader pack size outside bounds");
}

TEST(LoaderPack, LargestPackPasses) {
    // The last generic record fills the pack up to exactly 24 MiB.
    std::vector<LoaderAssetRecord> records = default_loader_records(4);
    // A first pack is written only to measure it. The last payload ends the pack, so each byte
    // added there should lengthen the pack by one.
    const std::vector<std::uint8_t> small = write_loader_pack(4, records);
    // The last record is generic and takes any content, so the filler needs no prefix or zlib
    // head.
    records.back().bytes.resize(records.back().bytes.size() + (25165824 - small.size()), 0x55);
    const std::vector<std::uint8_t> bytes = write_loader_pack(4, records);
    // Confirms the exact limit; one byte more is refused in the test above.
    ASSERT_EQ(bytes.size(), 25165824u);
    LoaderAssetPack pack;
    std::string error;
    EXPECT_TRUE(parse_loader_asset_pack(bytes.data(), bytes.size(), pack, &error)) << error;
}

TEST(LoaderPack, LookupTakesTheFirstOfEqualKeys) {
    LoaderAssetPack pack;
    EXPECT_EQ(find_loader_asset(pack, 186, 2), nullptr);
    // The first and third records share both id and kind. Comparing addresses rather than contents
    // shows which of them was found.
    pack.records = {{186, 2, {1}}, {186, 8, {2}}, {186, 2, {3}}};
    EXPECT_EQ(find_loader_asset(pack, 186, 2), &pack.records[0]);
    EXPECT_EQ(find_loader_asset(pack, 186, 8), &pack.records[1]);
    // Moving a pack leaves the source empty.
    LoaderAssetPack other;
    other = std::move(pack);
    EXPECT_EQ(other.records.size(), 3u);
    EXPECT_TRUE(pack.records.empty());  // NOLINT(bugprone-use-after-move)
}

TEST(LoaderPack, FileLoader) {
    TempFolder folder;
    write_bytes(folder.file("assets.ldr"), write_loader_pack(7, default_loader_records(7)));
    // One byte above 24 MiB, so the loader refuses the file by its size with a message of its own.
    write_bytes(folder.file("big.ldr"), std::vector<std::uint8_t>(25165825, 0));
    // An empty file can be opened and is within the loader's upper limit, so it gets the parser's
    // size message instead of the file one.
    write_bytes(folder.file("empty.ldr"), {});
    LoaderAssetPack pack;
    std::string error;
    ASSERT_TRUE(load_loader_asset_pack_file(folder.file("assets.ldr").c_str(), pack, &error)) << error;
    // Version 7 has 92 records. The pack is used again for the failures below, which must leave
    // this count unchanged.
    EXPECT_EQ(pack.records.size(), 92u);
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {nullptr, "null loader pack path"},
        {"missing.ldr", "cannot open loader pack"},
        {"big.ldr", "loader pack file outside bounds"},
        {"empty.ldr", "loader pack size outside bounds"},
    };
    for (const auto& c : cases) {
        // The string has to outlive the call that uses its characters; for the null row it is
        // unused and a real null is passed.
        const std::string path = c.file ? folder.file(c.file) : std::string();
        EXPECT_FALSE(load_loader_asset_pack_file(c.file ? path.c_str() : nullptr, pack, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(pack.records.size(), 92u);
    }
}

}  // namespace
