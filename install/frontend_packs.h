// The START loading animation flattened into a "VLRLDP2" preview pack, the
// frontend SprAni animations loaded into GUI packs, and the scan of an XST
// texture pack for its DDS pages. Everything stays in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "install/gui_pack.h"
#include "install/retail_asset_store.h"

namespace velora::platform {

inline constexpr const char* kStartLoadingTexturePath = "Sprite/spr_SPRANI_LOADING_CVT_Exst.sz";
inline constexpr const char* kStartLoadingAnimationPath = "Sprani/ani_SPRANI_LOADING_CVT.sz";
inline constexpr std::uint64_t kFrontendPackLimit = 25165824;
inline constexpr std::uint32_t kStartLoadingPages = 5;
inline constexpr std::uint32_t kStartLoadingScenes = 9;
inline constexpr std::uint32_t kStartLoadingFirstScene = 0x2F0000;
inline constexpr std::uint32_t kSprAniMaxDepth = 64;

// One DDS page of a texture pack.
struct DdsEntry {
    std::uint32_t index = 0;   // position in the pack
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;  // 1 DXT1, 2 DXT3, 3 DXT5
    std::vector<std::uint8_t> data;  // top-level blocks
};

// The pages of an inflated XST texture pack: true when exactly `expected`
// pages are found and each is one top-level DXT image.
bool scan_dds(const std::vector<std::uint8_t>& bytes, std::uint32_t expected, std::vector<DdsEntry>& entries,
              std::string* error = nullptr);

// What the START loading pack is built from: both files as stored and as
// inflated.
struct StartLoadingSources {
    std::uint64_t texture_stored_size = 0;
    std::vector<std::uint8_t> texture_pack;  // inflated
    std::uint64_t animation_stored_size = 0;
    std::vector<std::uint8_t> animation;     // inflated, with its length prefix
};

// Flattens the nine START scenes into a "VLRLDP2" pack; `out` changes only on
// success.
bool build_start_loading_pack(const StartLoadingSources& sources, std::vector<std::uint8_t>& out,
                              std::string* error = nullptr);

// Reads the two files through the installation reader, then builds as above.
bool build_retail_start_loading(RetailAssetStore& store, std::vector<std::uint8_t>& out,
                                 std::string* error = nullptr);

// Reads "Sprani/ani_SPRANI_<name>_CVT.sz" into `pack` as an animation of
// `scene_count` scenes, without textures.
bool load_retail_sprani(RetailAssetStore& store, const std::string& name, std::uint32_t scene_count,
                        GameUiPack& pack, std::string* error = nullptr);

}  // namespace velora::platform
