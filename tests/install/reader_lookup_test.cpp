// Resource requests by (id, kind) and files named by game paths.
#include <gtest/gtest.h>

#include "install/retail_asset_store.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::test_support::bytes_of;
using velora::test_support::SyntheticInstall;
using Opened = velora::test_support::OpenedInstall;
using velora::test_support::zlib_compress;
using Buffer = std::vector<std::uint8_t>;

// All files are written first and then requested, so a request that maps to the wrong row finds a
// real file, but with the wrong content.
TEST(ReaderLookup, RequestCarAndAssetTables) {
    Opened o;
    struct Case {
        std::uint32_t id;
        std::uint32_t kind;
        const char* file;
        // The .sz ending does not decide this. The car, sprite and stage files are handed out as
        // they are on disk, and the two Anims files come out inflated. The raw .sz rows hold plain
        // text, so trying to inflate them would fail.
        bool inflated;
    };
    const Case cases[] = {
        {0x20000, 0, "Scripts/bin/Request_Course_SP.bin", false},
        {0x20003, 0, "Scripts/bin/Req_Course_MIX_PSP.bin", false},
        {0x20005, 0, "Scripts/bin/Req_Deep_Lake.bin", false},
        {0x20021, 0, "Scripts/bin/Req_Easter_Island.bin", false},
        {0x20022, 0, "Scripts/bin/Req_Palm_Beach_r.bin", false},
        {0x2003F, 0, "Scripts/bin/Req_Easter_Island_r.bin", false},
        {1, 8, "CARS/obj_plcar_f50_pmt.sz", false},
        {341, 11, "CARS/obj_plcar_360m_t_pmt.sz", false},
        {346, 8, "CARS/obj_plcar_f430sp_t_pmt.sz", false},
        {333, 0, "CARS/obj_plcar_575sa_pmt.sz", false},  // kind 0 reaches the car table last
        {0x44, 9, "Sprite/spr_SPRANI_KOVA_FE_CVT_Exst.sz", false},
        {0x10000, 0, "Common/sel_dl_edit0.tgt", false},
        {0x117, 10, "Stage/BEAC/obj_course_obj_sky_beac_pmt.sz", false},
        {0xC3, 9, "CHR/CHR_AUT04_CVT.bin", false},
        {0x30006, 0, "Anims/mot_driver_bin.sz", true},
        {0x30021, 0, "Anims/mot_VLRSP_ETC_bin.sz", true},
    };
    for (const Case& c : cases) {
        // Each file contains its own name, which makes a mix-up between two table entries visible
        // in the comparison below.
        const Buffer plain = bytes_of(std::string("content of ") + c.file);
        if (c.inflated) {
            o.install.write_sz(c.file, plain);
        } else {
            o.install.write(c.file, plain);
        }
    }
    for (const Case& c : cases) {
        std::string error = "stale";
        const LoaderAssetRecord* record = retail_asset_lookup(o.store, c.id, c.kind, &error);
        ASSERT_NE(record, nullptr) << c.file << ": " << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(record->id, c.id);
        // The record carries the kind that was asked for. Id 333 requested with kind 0 keeps kind
        // 0, although the car table answers it.
        EXPECT_EQ(record->kind, c.kind);
        EXPECT_EQ(record->bytes, bytes_of(std::string("content of ") + c.file)) << c.file;
    }
    // One read per request, 16 in all: no second file is read on the way to the right one.
    EXPECT_EQ(o.store.files_read, std::size(cases));
}

// A request that no table knows gives null with an empty message. A file that is known but cannot
// be read gives null with a message, so callers can tell the two apart.
TEST(ReaderLookup, UnmappedRequestsGiveNullAndNoMessage) {
    Opened o;
    // This is the file of id 1 with kind 8. With it present, the request for id 1 with kind 9 has
    // to fail on the mapping, not on a missing file.
    o.install.write("CARS/obj_plcar_f50_pmt.sz", "car");
    // The first two ids lie just outside the range 0x20000 to 0x2003F whose ends are mapped in the
    // test above. Ids 1, 0xBA and 0x30006 are valid under other kinds only.
    const std::pair<std::uint32_t, std::uint32_t> unmapped[] = {
        {0x20040, 0}, {0x1FFFF, 0}, {1, 9}, {12, 8}, {329, 11}, {0xBA, 3}, {0x30006, 1},
    };
    for (auto [id, kind] : unmapped) {
        std::string error = "stale";
        // std::hex stays in force for the rest of the message, so the kind is printed in
        // hexadecimal as well: id 329 with kind 11 reads "149 kind b".
        EXPECT_EQ(retail_asset_lookup(o.store, id, kind, &error), nullptr) << std::hex << id << " kind " << kind;
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(o.store.files_read, 0u);
    EXPECT_TRUE(o.store.lookup_cache.empty());
}

// One file under two keys is read once for each key; asking again is a hit
// and gives the same record.
TEST(ReaderLookup, CachedPerKey) {
    Opened o;
    o.install.write("Common/obj_vshadow_pmt.sz", "shadow");
    const LoaderAssetRecord* kind2 = retail_asset_lookup(o.store, 0xBA, 2);
    const LoaderAssetRecord* kind8 = retail_asset_lookup(o.store, 0xBA, 8);
    ASSERT_NE(kind2, nullptr);
    ASSERT_NE(kind8, nullptr);
    // The two keys own separate records although their bytes are the same.
    EXPECT_NE(kind2, kind8);
    EXPECT_EQ(o.store.files_read, 2u);
    // Six bytes of "shadow", read twice.
    EXPECT_EQ(o.store.bytes_read, 12u);
    EXPECT_EQ(o.store.cache_hits, 0u);
    // With the file gone, the requests below can only be answered from the cache.
    o.install.remove("Common/obj_vshadow_pmt.sz");
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(retail_asset_lookup(o.store, 0xBA, 2), kind2);
        EXPECT_EQ(retail_asset_lookup(o.store, 0xBA, 8), kind8);
    }
    // Two rounds of two keys give four hits.
    EXPECT_EQ(o.store.cache_hits, 4u);
    EXPECT_EQ(o.store.files_read, 2u);
    // The key holds the kind in the upper 32 bits and the id in the lower 32, so id 0xBA with kind
    // 8 is 0x8000000BA.
    EXPECT_EQ(o.store.lookup_cache.count((std::uint64_t{8} << 32) | 0xBA), 1u);
}

// Remembering a failure would make it permanent for the store. Here a missing file appears later,
// and the same request then has to succeed.
TEST(ReaderLookup, FailuresAreNotCached) {
    Opened o;
    std::string error;
    EXPECT_EQ(retail_asset_lookup(o.store, 0x30000, 0, &error), nullptr);
    EXPECT_EQ(error, "retail file missing");
    // This failure comes one stage later than the first: the file is found and read, and only
    // inflating it fails. It must leave no entry either.
    o.install.write("Anims/mot_ETC_bin.sz", "not zlib");
    EXPECT_EQ(retail_asset_lookup(o.store, 0x30017, 0, &error), nullptr);
    EXPECT_EQ(error, "retail .sz is not one complete zlib stream");
    EXPECT_TRUE(o.store.lookup_cache.empty());

    o.install.write("Common/motdata_table.bin", "table");
    const LoaderAssetRecord* record = retail_asset_lookup(o.store, 0x30000, 0, &error);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->bytes, bytes_of("table"));
    // No hits, so the record came from the new file and not from an entry left by the failed
    // request.
    EXPECT_EQ(o.store.cache_hits, 0u);
}

TEST(ReaderGuestPath, RawAndInflatedAreHeldApart) {
    Opened o;
    const Buffer plain = bytes_of("object database");
    o.install.write_sz("Common/object_db_bin.sz", plain);
    std::string error = "stale";
    const Buffer* inflated = retail_asset_guest_path(o.store, "\\Common\\object_db_bin.sz", true, &error);
    ASSERT_NE(inflated, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(*inflated, plain);
    const Buffer* raw = retail_asset_guest_path(o.store, "\\common\\OBJECT_DB_BIN.sz", false, &error);
    ASSERT_NE(raw, nullptr) << error;
    EXPECT_EQ(*raw, zlib_compress(plain));
    EXPECT_EQ(o.store.guest_file_cache.size(), 2u);
    // The key is "I:" for inflated or "R:" for raw, followed by the normalised path in the letter
    // case of the request. The case found on the disk does not enter it, so a request in another
    // case gets an entry of its own.
    EXPECT_EQ(o.store.guest_file_cache.count("I:Common/object_db_bin.sz"), 1u);
    EXPECT_EQ(o.store.guest_file_cache.count("R:common/OBJECT_DB_BIN.sz"), 1u);
    EXPECT_EQ(o.store.files_read, 2u);

    // Later insertions do not move what was handed out; both spellings of the
    // same normalised path hit.
    for (int i = 0; i < 50; ++i) {
        // Fifty more entries give the cache reason to grow. Callers keep the pointers they were
        // given, so the buffer behind "inflated" has to stay at its address.
        const std::string name = "Data/f" + std::to_string(i);
        o.install.write(name, name);
        ASSERT_NE(retail_asset_guest_path(o.store, name, false), nullptr);
    }
    EXPECT_EQ(retail_asset_guest_path(o.store, "Common/object_db_bin.sz", true), inflated);
    EXPECT_EQ(retail_asset_guest_path(o.store, "//Common\\object_db_bin.sz", true), inflated);
    EXPECT_EQ(*inflated, plain);
    // Only the two requests just above are hits. The raw request and the fifty new names were each
    // first requests for their key.
    EXPECT_EQ(o.store.cache_hits, 2u);
}

// Two dots are refused anywhere, even inside a name such as "a..b", and a path of separators alone
// normalises to nothing and is refused too. The last row reads an existing file and fails at
// inflation, and like the others it leaves no cache entry.
TEST(ReaderGuestPath, Failures) {
    Opened o;
    struct Case {
        const char* path;
        bool inflate;
        const char* message;
    };
    o.install.write("Common/plain.bin", "plain");
    const Case cases[] = {
        {"\\..\\Scripts\\bin\\Races.bin", false, "invalid guest asset path"},
        {"\\Common\\a..b", false, "invalid guest asset path"},
        {"\\\\", true, "invalid guest asset path"},
        {"\\Common\\missing.sz", true, "retail file missing"},
        {"\\Common\\plain.bin", true, "retail .sz is not one complete zlib stream"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(retail_asset_guest_path(o.store, c.path, c.inflate, &error), nullptr) << c.path;
        EXPECT_EQ(error, c.message) << c.path;
    }
    EXPECT_TRUE(o.store.guest_file_cache.empty());
}

}  // namespace
