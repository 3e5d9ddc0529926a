// A PNG writer of our own for colour snapshots: RGBA rows, filter 0,
// stored deflate blocks, so no compression library is needed and the bytes
// are the same on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velora::platform {

// CRC-32 (reflected 0xEDB88320, start 0xFFFFFFFF, final complement).
std::uint32_t png_crc32(const std::uint8_t* bytes, std::size_t size);
// Adler-32 (modulus 65,521), sums (b << 16) | a.
std::uint32_t png_adler32(const std::uint8_t* bytes, std::size_t size);

// A zlib stream (header 78 01) of stored deflate blocks of at most 65,535
// bytes each, then the Adler-32 of `raw`.
std::vector<std::uint8_t> zlib_stored(const std::uint8_t* raw, std::size_t size);

// The whole file for a width x height image read from `rgba` (4 bytes a
// pixel, rows from the top; the alpha written is 255). Nothing when `rgba`
// holds fewer than width x height x 4 bytes.
std::optional<std::vector<std::uint8_t>> png_file_bytes(const std::uint8_t* rgba, std::size_t size,
                                                         std::uint32_t width, std::uint32_t height);

// Writes the file through path + ".tmp" and a rename, so an older snapshot
// stays whole when the write fails. False on a short buffer or any file error.
bool write_png(const std::string& path, const std::uint8_t* rgba, std::size_t size, std::uint32_t width,
               std::uint32_t height);

}  // namespace velora::platform
