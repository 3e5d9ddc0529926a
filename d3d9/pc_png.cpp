/*
 * Turns RGBA pixels into an uncompressed PNG and puts it on disk. png_file_bytes does the format
 * work: it prefixes each row with a filter byte, has zlib_stored wrap the rows in a checksummed
 * stream, and frames that stream as a single IDAT chunk between IHDR and IEND. The free write_png
 * stores those bytes through a temporary file, and the device's member hands it the device's own
 * colour buffer. The CRC table, built on first use, is the only state kept between calls.
 */
#include "d3d9/pc_png.h"

#include "d3d9/pc_soft_device.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velora::platform {

namespace {

// A stored block gives its length in 16 bits, so this is the most one block can carry.
constexpr std::size_t kStoredBlock = 65535;

// t[n] is what eight bit steps make of the byte n. For n = 128, seven shifts bring the set bit
// down to bit 0 and the eighth step xors the polynomial in, so t[128] is 0xEDB88320.
std::array<std::uint32_t, 256> crc_table() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the CRC covers type and data; `typed` marks where the
// CRC's range begins.
void put_chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typed = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, png_crc32(out.data() + typed, out.size() - typed));
}

}  // namespace

std::uint32_t png_crc32(const std::uint8_t* bytes, std::size_t size) {
    static const std::array<std::uint32_t, 256> table = crc_table();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t png_adler32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Reducing after every byte keeps both sums below 65,521, so no input length can overflow
        // them. The single byte 97 gives a = b = 98, hence 0x00620062; empty input gives 1.
        a = (a + bytes[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

std::vector<std::uint8_t> zlib_stored(const std::uint8_t* raw, std::size_t size) {
    std::vector<std::uint8_t> z = {0x78, 0x01};
    z.reserve(size + size / kStoredBlock * 5 + 16);
    std::size_t at = 0;
    do {  // empty data still needs its one final block
        const std::size_t n = std::min(kStoredBlock, size - at);
        const bool last = at + n == size;
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The length goes low byte first, then its complement in the same order, unlike the
        // big-endian Adler-32 at the end.
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw + at, raw + at + n);
        at += n;
    } while (at < size);
    put_be32(z, png_adler32(raw, size));
    return z;
}

std::optional<std::vector<std::uint8_t>> png_file_bytes(const std::uint8_t* rgba, std::size_t size,
                                                         std::uint32_t width, std::uint32_t height) {
    // The buffer may be smaller than the target (a readback at another
    // size); the count is made without a product that could wrap.
    const std::uint64_t row_bytes = std::uint64_t{width} * 4;
    // Rounding the quotient down loses nothing: row_bytes fits in it exactly when `height` whole
    // rows fit in `size`.
    if (height != 0 && (rgba == nullptr || row_bytes > size / height)) return std::nullopt;

    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(height * (row_bytes + 1)));
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const std::uint8_t* p = rgba + y * row_bytes;
        for (std::uint32_t x = 0; x < width; ++x, p += 4) {
            raw.push_back(p[0]);
            raw.push_back(p[1]);
            raw.push_back(p[2]);
            raw.push_back(255);
        }
    }

    const std::vector<std::uint8_t> z = zlib_stored(raw.data(), raw.size());

    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<std::uint8_t> header;
    put_be32(header, width);
    put_be32(header, height);
    // Eight bits a channel, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    put_chunk(file, "IHDR", header);
    put_chunk(file, "IDAT", z);
    put_chunk(file, "IEND", {});
    return file;
}

bool write_png(const std::string& path, const std::uint8_t* rgba, std::size_t size, std::uint32_t width,
               std::uint32_t height) {
    const auto file = png_file_bytes(rgba, size, width, height);
    if (!file) return false;
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return false;
    const bool written = std::fwrite(file->data(), 1, file->size(), f) == file->size();
    // Buffered bytes may reach the disk only at the close, so its result counts as much as the
    // write's.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool PcSoftD3D9Device::write_png(const std::string& path) const {
    // Without the qualifier the name would find this member, which hides the free function.
    return platform::write_png(path, colour_.data(), colour_.size(), target_width_, target_height_);
}

}  // namespace velora::platform
