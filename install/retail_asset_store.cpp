/*
 * Finds, reads and caches game files below one root folder. retail_asset_store_open accepts a root
 * where the marker files open and then resets the store, so it belongs before any request.
 * Requests come as an id and kind (retail_asset_lookup) or as a path (retail_asset_guest_path).
 * Both end in retail_asset_read_relative, which resolves the path through retail_asset_path and
 * counts what it read; inflated requests then pass through inflate_exact. The two request
 * functions keep results in the store and return pointers into it, so reopening the store ends
 * those pointers.
 */
#include "install/retail_asset_store.h"

#include <cstdio>
#include <utility>
#include <zlib.h>

#include "install/directories.h"
#include "install/exe_packs.h"
#include "install/pack_bytes.h"

namespace velora::platform {

// A folder counts as a game root when every one of these opens. They are looked up like any other
// asset, so their letter case on disk may differ.
const char* const kRetailMarkerFiles[5] = {
    "Scripts/bin/Races.bin",
    "Scripts/bin/csc_data_cvt.bin",
    "Stage/BEAC/coli_CS_BEAC_bin.sz",
    "CARS/obj_plcar_250gto_pmt.sz",
    "Sprite/spr_SPRANI_KOVA_FE_CVT_Exst.sz",
};

namespace {

// Resolutions of game paths against the disk, keyed by root + "|" + path.
// Shared by every store and kept for the whole run: a directory walk is
// made at most once per root and path.
std::map<std::string, std::string>& path_cache() {
    static std::map<std::string, std::string> cache;
    return cache;
}

using pack_bytes::fail;

void clear_error(std::string* error) {
    if (error) error->clear();
}

// Tests by really opening the file, so one that exists but may not be read counts as absent.
bool opens_for_reading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}


// Each component in the letter case found on disk; a component that matches
// nothing stays as written, so the caller's open reports the missing file.
// `root` has its trailing separator removed, so it is empty only for the
// file-system root itself, and the result is joined to it with a '/': list
// "/" then, not the working directory.
std::string walk_disk_case(const std::string& root, const std::string& relative) {
    std::string dir = root.empty() ? "/" : root;
    std::string result;
    std::size_t start = 0;
    // With "cars/a.sz" and a folder CARS on disk, the first pass lists the root and takes "CARS",
    // and the second lists root/CARS for "a.sz". `start` ends one past the length, which stops the
    // loop.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        std::string component = relative.substr(start, end - start);
        // The first listed name that matches wins.
        for (const std::string& name : directory_names(dir)) {
            if (equal_ignoring_ascii_case(name, component)) {
                component = name;
                break;
            }
        }
        if (start != 0) result += '/';
        result += component;
        // `dir` follows the corrected names, so the next pass lists the folder that is really
        // there. The test avoids a double slash when the walk starts at "/".
        if (dir.back() != '/') dir += '/';
        dir += component;
        start = end + 1;
    }
    return result;
}

// Indexed by id - 0x20000 in retail_asset_lookup, so the order is part of the id scheme. Entries 4
// to 33 are courses and 34 to 63 the same courses with "_r": 0x20004 is Req_Palm_Beach and 0x20022
// is Req_Palm_Beach_r.
const char* const kRequestNames[64] = {
    "Request_Course_SP", "Request_Course_VLR", "Req_Course_MIX_PS2", "Req_Course_MIX_PSP",
    "Req_Palm_Beach", "Req_Deep_Lake", "Req_Industrial_Complex", "Req_Alpine", "Req_Snow_Mountain",
    "Req_Cloudy_Highland", "Req_Castle_Wall", "Req_Ghost_Forest", "Req_Coniferous_Forest", "Req_Desert",
    "Req_Tulip_Garden", "Req_Metropolis", "Req_Ancient_Ruins", "Req_Cape_Way", "Req_Imperial_Avenue",
    "Req_Beach", "Req_Sequoia", "Req_Niagara", "Req_Las_Vegas", "Req_Alaska", "Req_Grand_Canyon",
    "Req_San_Francisco", "Req_Amazon", "Req_MachuPicchu", "Req_Yose", "Req_Maya", "Req_New_York",
    "Req_Prince_Edward", "Req_Florida", "Req_Easter_Island",
    "Req_Palm_Beach_r", "Req_Deep_Lake_r", "Req_Industrial_Complex_r", "Req_Alpine_r", "Req_Snow_Mountain_r",
    "Req_Cloudy_Highland_r", "Req_Castle_Wall_r", "Req_Ghost_Forest_r", "Req_Coniferous_Forest_r", "Req_Desert_r",
    "Req_Tulip_Garden_r", "Req_Metropolis_r", "Req_Ancient_Ruins_r", "Req_Cape_Way_r", "Req_Imperial_Avenue_r",
    "Req_Beach_r", "Req_Sequoia_r", "Req_Niagara_r", "Req_Las_Vegas_r", "Req_Alaska_r", "Req_Grand_Canyon_r",
    "Req_San_Francisco_r", "Req_Amazon_r", "Req_MachuPicchu_r", "Req_Yose_r", "Req_Maya_r", "Req_New_York_r",
    "Req_Prince_Edward_r", "Req_Florida_r", "Req_Easter_Island_r",
};

struct CarFile {
    std::uint32_t id;
    const char* file;
};

// Two id runs, 1 to 11 and 330 to 348. No row of kAssets uses an id from either run.
const CarFile kCars[30] = {
    {1, "CARS/obj_plcar_f50_pmt.sz"},       {2, "CARS/obj_plcar_dino_pmt.sz"},
    {3, "CARS/obj_plcar_gto_pmt.sz"},       {4, "CARS/obj_plcar_fx_pmt.sz"},
    {5, "CARS/obj_plcar_dayts_pmt.sz"},     {6, "CARS/obj_plcar_f355sp_pmt.sz"},
    {7, "CARS/obj_plcar_testa_pmt.sz"},     {8, "CARS/obj_plcar_360sp_pmt.sz"},
    {9, "CARS/obj_plcar_f40_pmt.sz"},       {10, "CARS/obj_plcar_512bb_pmt.sz"},
    {11, "CARS/obj_plcar_250gto_pmt.sz"},   {330, "CARS/obj_plcar_328gts_pmt.sz"},
    {331, "CARS/obj_plcar_f430_pmt.sz"},    {332, "CARS/obj_plcar_550b_pmt.sz"},
    {333, "CARS/obj_plcar_575sa_pmt.sz"},   {334, "CARS/obj_plcar_f50_t_pmt.sz"},
    {335, "CARS/obj_plcar_dino_t_pmt.sz"},  {336, "CARS/obj_plcar_gto_t_pmt.sz"},
    {337, "CARS/obj_plcar_fx_t_pmt.sz"},    {338, "CARS/obj_plcar_dayts_t_pmt.sz"},
    {339, "CARS/obj_plcar_f355sp_t_pmt.sz"}, {340, "CARS/obj_plcar_testa_t_pmt.sz"},
    {341, "CARS/obj_plcar_360m_t_pmt.sz"},  {342, "CARS/obj_plcar_f40_t_pmt.sz"},
    {343, "CARS/obj_plcar_512bb_t_pmt.sz"}, {344, "CARS/obj_plcar_250gto_t_pmt.sz"},
    {345, "CARS/obj_plcar_328gts_t_pmt.sz"}, {346, "CARS/obj_plcar_f430sp_t_pmt.sz"},
    {347, "CARS/obj_plcar_550b_t_pmt.sz"},  {348, "CARS/obj_plcar_575sa_t_pmt.sz"},
};

// A row is found by id and kind together. `inflated` says which bytes the caller gets: false hands
// over the file as stored, even when it is a .sz, and true hands over the unpacked contents.
struct AssetRow {
    std::uint32_t id;
    std::uint32_t kind;
    const char* file;
    bool inflated;
};

// 0xBA and 0xBB each appear twice, under kinds 2 and 8, with the same file; the kind makes the
// pairs distinct.
const AssetRow kAssets[55] = {
    {0xBA, 2, "Common/obj_vshadow_pmt.sz", false},
    {0xBB, 2, "Common/obj_pc_color_pmt.sz", false},
    {0x2C, 8, "Sprite/spr_SPRANI_ETC_CVT_Exst.sz", false},
    {0x33, 8, "Sprite/spr_sprani_common_cvt_xst.sz", false},
    {0x48, 8, "Sprite/spr_SPRANI_KOVA_LOADING_Exst.sz", false},
    {0x44, 9, "Sprite/spr_SPRANI_KOVA_FE_CVT_Exst.sz", false},
    {0x10000, 0, "Common/sel_dl_edit0.tgt", false},
    {0x2F, 2, "Sprite/spr_SPRANI_LOADING_CVT_Exst.sz", false},
    {0x49, 2, "Sprite/spr_SPRANI_KOVA_VSLOAD_Exst.sz", false},
    {0x2B, 8, "Sprite/spr_SPRANI_GAME_CVT_Exst.sz", false},
    {0x2D, 8, "Sprite/spr_sprani_fight_Exst.sz", false},
    {0x3E, 8, "Sprite/spr_sprani_FLAG_RANK_Exst.sz", false},
    {0x3F, 8, "Sprite/spr_sprani_CLAR_RANK_Exst.sz", false},
    {0x40, 8, "Sprite/spr_sprani_JENN_RANK_Exst.sz", false},
    {0x41, 8, "Sprite/spr_sprani_HOLL_RANK_Exst.sz", false},
    {0x46, 8, "Sprite/spr_sprani_fruity_cvt_Exst.sz", false},
    {0x4A, 8, "Sprite/spr_SPRANI_TAEXTRA_CVT_xst.sz", false},
    {0x23, 8, "Sprite/spr_sprani_meter_246gts_xst.sz", false},
    {0x24, 8, "Sprite/spr_sprani_meter_288gts_xst.sz", false},
    {0x25, 8, "Sprite/spr_sprani_meter_360_xst.sz", false},
    {0x26, 8, "Sprite/spr_sprani_meter_365gts_xst.sz", false},
    {0x27, 8, "Sprite/spr_sprani_meter_f40_xst.sz", false},
    {0x28, 8, "Sprite/spr_sprani_meter_f50_xst.sz", false},
    {0x29, 8, "Sprite/spr_sprani_meter_fx_xst.sz", false},
    {0x2A, 8, "Sprite/spr_sprani_meter_testa_xst.sz", false},
    {0x30, 8, "Sprite/spr_sprani_meter_512bb_xst.sz", false},
    {0x31, 8, "Sprite/spr_sprani_meter_250gto_xst.sz", false},
    {0x3C, 9, "Sprite/spr_sprani_efct_flor_xst.sz", false},
    {0xBA, 8, "Common/obj_vshadow_pmt.sz", false},
    {0x57, 8, "Common/obj_course_obj_common_pmt.sz", false},
    {0x1EF, 8, "Common/obj_course_obj_gates_pmt.sz", false},
    {0xBB, 8, "Common/obj_pc_color_pmt.sz", false},
    {0xBE, 8, "CHR/obj_chr_dr_m00_pmt.sz", false},
    {0x30000, 0, "Common/motdata_table.bin", false},
    {0x30001, 0, "Common/bone.bin", false},
    {0x30006, 0, "Anims/mot_driver_bin.sz", true},
    {0x30020, 0, "Anims/mot_VLRSP_DRIVER_bin.sz", true},
    {0xBC, 8, "DRIVER/obj_driver_rival_pmt.sz", false},
    {0xC8, 8, "DRIVER/obj_driver_special_pmt.sz", false},
    {0x30022, 0, "Anims/mot_VLRSP_FAL_bin.sz", true},
    {0x30023, 0, "Anims/mot_P51_AA_bin.sz", true},
    {0x30024, 0, "Anims/mot_P51_AB_bin.sz", true},
    {0x30025, 0, "Anims/mot_P51_FA_bin.sz", true},
    {0x30026, 0, "Anims/mot_P51_FB_bin.sz", true},
    {0x30027, 0, "Anims/mot_P51_HT_bin.sz", true},
    {0x30017, 0, "Anims/mot_ETC_bin.sz", true},
    {0x30021, 0, "Anims/mot_VLRSP_ETC_bin.sz", true},
    {0xC3, 9, "CHR/CHR_AUT04_CVT.bin", false},
    {0x162, 9, "Stage/CLOU_R/cs_CS_CLOU_R_pmt.sz", false},
    {0x19E, 9, "Stage/CLOU_R/obj_COURSE_OBJ_CS_CLOU_R_pmt.sz", false},
    {0x180, 9, "Stage/CLOU_R/cs_ENV_CLOU_R_pmt.sz", false},
    {0xDB, 9, "Stage/BEAC/cs_CS_BEAC_pmt.sz", false},
    {0xFE, 9, "Stage/BEAC/obj_course_obj_cs_beac_pmt.sz", false},
    {0x126, 9, "Stage/BEAC/cs_ENV_BEAC_pmt.sz", false},
    {0x117, 10, "Stage/BEAC/obj_course_obj_sky_beac_pmt.sz", false},
};

// Serves as both test and path in retail_asset_lookup: null means that the id is not a car.
const char* car_file(std::uint32_t id) {
    for (const CarFile& car : kCars) {
        if (car.id == id) return car.file;
    }
    return nullptr;
}

}  // namespace

// Brings a game path to the form used for joining and as a cache key: leading separators dropped,
// backslashes turned into '/'. "\Stage\BEAC\a.sz" becomes "Stage/BEAC/a.sz". An empty result means
// refused, which covers a path of separators alone and one with ".." at any place, even inside a
// name.
std::string normalize_relative(const std::string& path) {
    std::size_t start = path.find_first_not_of("/\\");
    if (start == std::string::npos) return {};
    std::string result = path.substr(start);
    for (char& c : result) {
        if (c == '\\') c = '/';
    }
    if (result.find("..") != std::string::npos) return {};
    return result;
}

std::string retail_asset_path(const RetailAssetStore& store, const std::string& relative) {
    const std::string normalised = normalize_relative(relative);
    if (normalised.empty()) return {};
    // Without a root the path is returned relative to the working directory.
    if (store.root.empty()) return normalised;
    const std::string root = without_slash(store.root);
    const std::string direct = root + "/" + normalised;
    // The path as written is tried first, so the directory walk and its cache serve just the paths
    // that do not open directly.
    if (opens_for_reading(direct)) return direct;
    const std::string key = root + "|" + normalised;
    auto& cache = path_cache();
    auto found = cache.find(key);
    // A walk that matched nothing is cached too, so a file added later under another letter case
    // is not found until the cache is cleared.
    if (found == cache.end()) found = cache.emplace(key, walk_disk_case(root, normalised)).first;
    return root + "/" + found->second;
}

bool retail_asset_store_is_game_root(const std::string& root) {
    RetailAssetStore candidate;
    candidate.root = root;
    for (const char* marker : kRetailMarkerFiles) {
        if (!opens_for_reading(retail_asset_path(candidate, marker))) return false;
    }
    return true;
}

bool retail_asset_store_open(RetailAssetStore& store, const std::string& root, std::string* error) {
    clear_error(error);
    // An empty root has to be refused here, because retail_asset_path would otherwise look for the
    // markers in the working directory.
    if (root.empty() || !retail_asset_store_is_game_root(root)) {
        return fail(error, "path is not an Velora PC retail data root");
    }
    // `root` may be the store's own root (opening again on the same folder):
    // take it before the reset empties it.
    std::string opened = root;
    // Drops the caches and counters of the earlier root. A refused root returns above and leaves
    // the store as it was.
    store = RetailAssetStore{};
    store.root = std::move(opened);
    return true;
}

bool retail_asset_read_relative(RetailAssetStore& store, const std::string& relative, std::vector<std::uint8_t>& out,
                                std::uint64_t limit, std::string* error) {
    clear_error(error);
    const std::string path = retail_asset_path(store, relative);
    if (path.empty()) {
        return fail(error, "invalid retail relative path");
    }
    const PackFileRule rule{0, limit, "", "retail file missing", "cannot size retail file",
                            "retail file exceeds size limit", "retail file read mismatch"};
    if (!read_pack_file(path.c_str(), rule, out, error)) return false;
    // Counted after a successful read, in bytes as stored on disk. Inflated requests also come
    // through here, so their unpacked size is not in the total.
    store.files_read += 1;
    store.bytes_read += out.size();
    return true;
}

// Accepts exactly one zlib stream that fills the whole input and unpacks to at most `limit` bytes.
// Every failure leaves `out` empty. `error` is not cleared on success, so a caller that needs that
// must do it first.
bool inflate_exact(const std::uint8_t* data, std::uint64_t size, std::vector<std::uint8_t>& out, std::uint64_t limit,
                   std::string* error) {
    out.clear();
    if (size == 0 || data == nullptr) {
        return fail(error, "empty zlib stream");
    }
    // avail_in is a 32-bit count on the usual platforms, so a larger size would be cut by the cast
    // below.
    if (size >= (std::uint64_t{1} << 32)) {
        return fail(error, "compressed retail asset too large");
    }
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    if (inflateInit(&stream) != Z_OK) {
        return fail(error, "zlib inflateInit failed");
    }
    // Output is collected in 64 KiB pieces because the unpacked size is not known beforehand.
    std::vector<std::uint8_t> chunk(65536);
    for (;;) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const std::uint64_t produced = chunk.size() - stream.avail_out;
        // `out` stays within `limit`, so the subtraction cannot wrap. With a limit of 100000, a
        // first piece of 65536 leaves 34464, and a second piece of 40000 is refused before it is
        // appended.
        if (limit - out.size() < produced) {
            inflateEnd(&stream);
            out.clear();
            return fail(error, "inflated retail asset exceeds limit");
        }
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(produced));
        if (result == Z_OK) {
            // Z_OK with nothing produced and no input left means the stream was cut short.
            if (produced == 0 && stream.avail_in == 0) break;
            continue;
        }
        // Input left over after the end of the stream is a failure as well, so a file with
        // trailing bytes is refused.
        if (result == Z_STREAM_END && stream.avail_in == 0) {
            inflateEnd(&stream);
            return true;
        }
        break;
    }
    inflateEnd(&stream);
    out.clear();
    return fail(error, "retail .sz is not one complete zlib stream");
}

bool retail_asset_inflate_sz(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, std::string* error) {
    return inflate_exact(in.data(), in.size(), out, kRetailAssetLimit, error);
}

bool retail_asset_read_relative_inflated(RetailAssetStore& store, const std::string& relative,
                                         std::vector<std::uint8_t>& out, std::uint64_t limit, std::string* error) {
    std::vector<std::uint8_t> packed;
    // The same limit applies twice, first to the packed file and then to the unpacked bytes. If
    // the read fails, `out` has not been touched.
    if (!retail_asset_read_relative(store, relative, packed, limit, error)) return false;
    return inflate_exact(packed.data(), packed.size(), out, limit, error);
}

const LoaderAssetRecord* retail_asset_lookup(RetailAssetStore& store, std::uint32_t id, std::uint32_t kind,
                                             std::string* error) {
    clear_error(error);
    // The kind fills the upper 32 bits: id 0xBA gives 0x2000000BA for kind 2 and 0x8000000BA for
    // kind 8, so the two requests are cached apart.
    const std::uint64_t key = (std::uint64_t{kind} << 32) | id;
    if (auto cached = store.lookup_cache.find(key); cached != store.lookup_cache.end()) {
        store.cache_hits += 1;
        return &cached->second;
    }
    std::string file;
    bool inflated = false;
    const char* car = car_file(id);
    // The range is the 64 entries of kRequestNames: 0x2003F - 0x20000 = 63 is the last index.
    if (kind == 0 && id >= 0x20000 && id <= 0x2003F) {
        file = std::string("Scripts/bin/") + kRequestNames[id - 0x20000] + ".bin";
    } else if ((kind == 8 || kind == 11) && car) {
        file = car;
    } else {
        for (const AssetRow& row : kAssets) {
            if (row.id == id && row.kind == kind) {
                file = row.file;
                inflated = row.inflated;
                break;
            }
        }
        // For kind 0 a car id is tried after the table has given no row. Car ids thus resolve for
        // kinds 0, 8 and 11; id 5 with kind 9 finds nothing.
        if (file.empty() && kind == 0 && car) file = car;
    }
    // An unknown pair returns null with `error` left empty, which tells it apart from a file that
    // could not be read or inflated.
    if (file.empty()) return nullptr;

    LoaderAssetRecord record;
    record.id = id;
    record.kind = kind;
    if (inflated) {
        if (!retail_asset_read_relative_inflated(store, file, record.bytes, kRetailAssetLimit, error)) return nullptr;
    } else if (!retail_asset_read_relative(store, file, record.bytes, kRetailAssetLimit, error)) {
        return nullptr;
    }
    // Stored after a full read, so failures are not cached and the next request tries the disk
    // again.
    return &store.lookup_cache.emplace(key, std::move(record)).first->second;
}

const std::vector<std::uint8_t>* retail_asset_guest_path(RetailAssetStore& store, const std::string& path,
                                                         bool inflate, std::string* error) {
    clear_error(error);
    const std::string normalised = normalize_relative(path);
    if (normalised.empty()) {
        fail(error, "invalid guest asset path");
        return nullptr;
    }
    // The prefix keeps the unpacked and stored forms of one file apart. Letter case stays in the
    // key, so two spellings of a path are read and cached separately.
    const std::string key = (inflate ? "I:" : "R:") + normalised;
    if (auto cached = store.guest_file_cache.find(key); cached != store.guest_file_cache.end()) {
        store.cache_hits += 1;
        return &cached->second;
    }
    std::vector<std::uint8_t> bytes;
    const bool ok = inflate
                        ? retail_asset_read_relative_inflated(store, normalised, bytes, kRetailAssetLimit, error)
                        : retail_asset_read_relative(store, normalised, bytes, kRetailAssetLimit, error);
    if (!ok) return nullptr;
    return &store.guest_file_cache.emplace(key, std::move(bytes)).first->second;
}

// Clears the map shared by every store, so that a test which changes files on disk does not get
// earlier resolutions. Contents already cached in a store remain.
void reset_retail_path_cache_for_tests() { path_cache().clear(); }


// Folds just 'A' to 'Z' by adding 32, so 'Q' (81) becomes 'q' (113), independent of the locale.
// Bytes above 127, such as those of UTF-8 letters, must match exactly.
bool equal_ignoring_ascii_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace velora::platform
