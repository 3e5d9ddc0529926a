// The image cache: the verified executable image kept between launches as a
// 64-byte header ("VLRIMG1") and one zlib stream, so that only the first
// launch unpacks and verifies the executable.
#pragma once

#include "install/exe_image.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

inline constexpr std::size_t kImageCacheHeaderSize = 64;
inline constexpr std::uint32_t kImageCacheVersion = 1;
inline constexpr const char* kImageCacheName = "VLRPCGTDW.cache";

// Written through path + ".tmp" and a rename over `path`, so a reader sees
// the old file or the complete new one.
bool exe_image_write_cache(const std::string& path, const std::vector<std::uint8_t>& image,
                           std::string* error = nullptr, const ExeIdentity& identity = supported_exe_identity());

// The first half of loading: reads the file, checks its header, inflates
// the image and checks its CRC-32; `range_set_id` receives the stored id.
// Nothing is installed.
bool exe_image_read_cache(const std::string& path, std::vector<std::uint8_t>& image, Sha256Digest& range_set_id,
                          std::string* error = nullptr);

// On success the image has been installed. A cache written under another
// range table is verified against `identity` and, when it passes, rewritten
// with the current id.
bool exe_image_load_cache(const std::string& path, std::string* error = nullptr,
                          const ExeIdentity& identity = supported_exe_identity());

}  // namespace velora::platform
