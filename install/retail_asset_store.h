// The one reader of the player's installation: the installation test,
// case-insensitive resolution of the game's Windows-style paths, whole-file
// reads with a size limit, inflation of the `.sz` files and the numeric
// resource requests of the native runtime. Everything it reads stays cached
// until the store is opened again, because native modules keep pointers to
// those bytes across frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velora::platform {

// One loader asset: the record type of the loader asset packs too.
struct LoaderAssetRecord {
    std::uint32_t id = 0;
    std::uint32_t kind = 0;
    std::vector<std::uint8_t> bytes;
};

struct RetailAssetStore {
    // The installation folder exactly as it was opened (a trailing separator
    // stays); empty in a store that was never opened.
    std::string root;
    // Key: kind << 32 | id.
    std::map<std::uint64_t, LoaderAssetRecord> lookup_cache;
    // Key: "R:" (raw) or "I:" (inflated) followed by the normalised path.
    std::map<std::string, std::vector<std::uint8_t>> guest_file_cache;
    std::uint64_t files_read = 0;
    std::uint64_t bytes_read = 0;
    std::uint64_t cache_hits = 0;
};

// Size limit of the lookups, the guest paths and retail_asset_inflate_sz.
inline constexpr std::uint64_t kRetailAssetLimit = 0x8000000;  // 128 MiB

// The five files that make a folder an installation, in the order tested.
extern const char* const kRetailMarkerFiles[5];

// Every `error` may be null. The reading entry points clear it first.

bool retail_asset_store_is_game_root(const std::string& root);
bool retail_asset_store_open(RetailAssetStore& store, const std::string& root, std::string* error = nullptr);

// The full path of an installation file in the letter case found on disk, or
// empty when `relative` is refused. The file need not exist.
std::string retail_asset_path(const RetailAssetStore& store, const std::string& relative);

// File names in the installation compare without regard to ASCII letter case.
bool equal_ignoring_ascii_case(const std::string& a, const std::string& b);

bool retail_asset_read_relative(RetailAssetStore& store, const std::string& relative, std::vector<std::uint8_t>& out,
                                std::uint64_t limit, std::string* error = nullptr);
bool retail_asset_read_relative_inflated(RetailAssetStore& store, const std::string& relative,
                                         std::vector<std::uint8_t>& out, std::uint64_t limit,
                                         std::string* error = nullptr);
bool retail_asset_inflate_sz(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out,
                             std::string* error = nullptr);

// The cached record of a resource request (id, kind), or null. A request that
// no rule maps gives null and leaves `error` empty.
const LoaderAssetRecord* retail_asset_lookup(RetailAssetStore& store, std::uint32_t id, std::uint32_t kind,
                                             std::string* error = nullptr);
// The cached bytes of a file named by a game path ("\\Common\\x.sz"), raw or
// inflated, or null.
const std::vector<std::uint8_t>* retail_asset_guest_path(RetailAssetStore& store, const std::string& path,
                                                         bool inflate, std::string* error = nullptr);

// Callers that keep their message in a string rather than behind a pointer.
inline bool retail_asset_read_relative(RetailAssetStore& store, const std::string& relative,
                                       std::vector<std::uint8_t>& out, std::uint64_t limit, std::string& error) {
    return retail_asset_read_relative(store, relative, out, limit, &error);
}
inline bool retail_asset_read_relative_inflated(RetailAssetStore& store, const std::string& relative,
                                                std::vector<std::uint8_t>& out, std::uint64_t limit,
                                                std::string& error) {
    return retail_asset_read_relative_inflated(store, relative, out, limit, &error);
}
inline const LoaderAssetRecord* retail_asset_lookup(RetailAssetStore& store, std::uint32_t id, std::uint32_t kind,
                                                    std::string& error) {
    return retail_asset_lookup(store, id, kind, &error);
}
inline const std::vector<std::uint8_t>* retail_asset_guest_path(RetailAssetStore& store, const std::string& path,
                                                                bool inflate, std::string& error) {
    return retail_asset_guest_path(store, path, inflate, &error);
}

// Exactly one complete zlib stream, its output at most `limit` bytes; `out`
// is empty after any failure.
bool inflate_exact(const std::uint8_t* data, std::uint64_t size, std::vector<std::uint8_t>& out, std::uint64_t limit,
                   std::string* error = nullptr);

// Leading separators dropped, '\\' turned into '/'; empty when the path holds
// ".." anywhere.
std::string normalize_relative(const std::string& path);

// The process-wide cache of case-insensitive resolutions is never emptied in
// a run; tests that rename files between cases start over with this.
void reset_retail_path_cache_for_tests();

}  // namespace velora::platform
