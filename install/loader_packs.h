// Reading loader asset packs ("VLRLDR4" to "VLRLDR12"): the installation's
// loader assets gathered in one file, each version adding records to the
// one before.
#pragma once

#include <cstdint>
#include <string>

#include "install/loader_asset_pack.h"

namespace velora::platform {

inline constexpr std::uint64_t kLoaderPackLimit = 25165824;

// The keys of record `index` in a pack of `version` (4 to 12): false when
// the pack has no such record.
bool loader_pack_key(std::uint32_t version, std::uint32_t index, std::uint32_t& id, std::uint32_t& kind);
// Records of a pack of `version`, 0 for an unknown version.
std::uint32_t loader_pack_record_count(std::uint32_t version);

// `pack` receives the records only on success; `error` is cleared first.
bool parse_loader_asset_pack(const std::uint8_t* data, std::uint64_t size, LoaderAssetPack& pack,
                             std::string* error = nullptr);
bool load_loader_asset_pack_file(const char* path, LoaderAssetPack& pack, std::string* error = nullptr);

}  // namespace velora::platform
