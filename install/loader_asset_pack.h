// A loader asset pack: the installation's loader assets gathered in one
// file, the fallback source of the runtime's asset lookups.
#pragma once

#include <cstdint>
#include <vector>

#include "install/retail_asset_store.h"

namespace velora::platform {

struct LoaderAssetPack {
    std::vector<LoaderAssetRecord> records;  // in file order
};

// The record for (id, kind), or null.
const LoaderAssetRecord* find_loader_asset(const LoaderAssetPack& pack, std::uint32_t id, std::uint32_t kind);

}  // namespace velora::platform
