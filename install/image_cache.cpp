/*
 * Packs the executable image behind a 64-byte header as one zlib stream, and turns such a file
 * back into an image. Saving compresses in memory, fills in the header and replaces the target
 * through a temporary file. Loading reads and checks into local buffers, compares the stored id
 * with the one for the given identity, and installs the image as its last step. The CRC-32 covers
 * the inflated image, so it checks the result of decompression rather than the packed bytes.
 */
#include "install/image_cache.h"

#include <zlib.h>

#include "install/exe_packs.h"
#include "install/pack_bytes.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace velora::platform {

namespace {

constexpr char kTag[8] = {'V', 'L', 'R', 'I', 'M', 'G', '1', '\0'};

using driving::Bytes;
using pack_bytes::fail;
using pack_bytes::le32;

std::uint32_t image_crc(const std::vector<std::uint8_t>& image) { return pack_crc32(image.data(), image.size()); }

}  // namespace

bool exe_image_write_cache(const std::string& path, const std::vector<std::uint8_t>& image, std::string* error,
                           const ExeIdentity& identity) {
    if (error) error->clear();
    if (image.size() != kExeImageSize) {
        return fail(error, "image size mismatch");
    }
    // compressBound is zlib's worst case for this input size, so the single compress2 call cannot
    // run out of room. The header space lies in front, which lets one write store both parts.
    std::vector<std::uint8_t> buffer(kImageCacheHeaderSize + compressBound(kExeImageSize), 0);
    // Goes in as the capacity behind the header and comes back as the stream's real length, to
    // which the buffer is then cut.
    uLongf packed = static_cast<uLongf>(buffer.size() - kImageCacheHeaderSize);
    if (compress2(buffer.data() + kImageCacheHeaderSize, &packed, image.data(), kExeImageSize, 6) != Z_OK) {
        return fail(error, "cannot compress the cache");
    }
    buffer.resize(kImageCacheHeaderSize + packed);

    std::uint8_t* h = buffer.data();
    std::memcpy(h, kTag, 8);
    Bytes::store32(h + 8, kImageCacheVersion);
    Bytes::store32(h + 12, kExeImageBase);
    Bytes::store32(h + 16, kExeImageSize);
    Bytes::store32(h + 20, static_cast<std::uint32_t>(packed));
    Bytes::store32(h + 24, image_crc(image));
    Bytes::store32(h + 28, 0);
    const Sha256Digest id = exe_image_range_set_id(identity);
    std::memcpy(h + 32, id.data(), id.size());

    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        return fail(error, "cannot create " + temp);
    }
    const bool written = std::fwrite(buffer.data(), 1, buffer.size(), f) == buffer.size();
    // Flushed to the disk before the rename, so a crash cannot leave a
    // renamed but empty cache behind.
    const bool flushed = written && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
    // Closed even after a failed write, so that the handle is released before the temporary file
    // is removed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed) {
        std::remove(temp.c_str());
        return fail(error, "cannot write " + temp);
    }
    // rename replaces an older cache in one step; removing it first would
    // leave no cache at all when the rename then fails.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return fail(error, "cannot write " + path);
    }
    return true;
}

bool exe_image_read_cache(const std::string& path, std::vector<std::uint8_t>& image, Sha256Digest& range_set_id,
                          std::string* error) {
    if (error) error->clear();
    std::vector<std::uint8_t> file;
    if (!read_file(path, file, error)) return false;

    const std::uint8_t* h = file.data();
    // The size test comes first, so the header words are read only when they exist. The stream
    // length must match exactly: a file of 1064 bytes needs 1000 at offset 20.
    if (file.size() < kImageCacheHeaderSize || std::memcmp(h, kTag, 8) != 0 ||
        le32(h + 8) != kImageCacheVersion || le32(h + 12) != kExeImageBase || le32(h + 16) != kExeImageSize ||
        file.size() - kImageCacheHeaderSize != le32(h + 20)) {
        return fail(error, "cache file from another version or damaged");
    }

    std::vector<std::uint8_t> out(kExeImageSize);
    uLongf size = kExeImageSize;
    const int rc = uncompress(out.data(), &size, h + kImageCacheHeaderSize,
                              static_cast<uLong>(file.size() - kImageCacheHeaderSize));
    // A valid stream that inflates to less still gives Z_OK, hence the separate size test.
    if (rc != Z_OK || size != kExeImageSize || image_crc(out) != le32(h + 24)) {
        return fail(error, "cache file damaged");
    }
    // Both outputs are set only after the last check, so a failed read leaves them as they were.
    std::memcpy(range_set_id.data(), h + 32, range_set_id.size());
    image = std::move(out);
    return true;
}

bool exe_image_load_cache(const std::string& path, std::string* error, const ExeIdentity& identity) {
    std::vector<std::uint8_t> image;
    Sha256Digest stored{};
    if (!exe_image_read_cache(path, image, stored, error)) return false;
    if (stored != exe_image_range_set_id(identity)) {
        // Written under another range table: it stays usable only if the
        // image still passes the current one.
        if (!exe_image_verify(image, error, {}, nullptr, identity)) return false;
        // The result is ignored on purpose of the load: the image is already verified, and a
        // failed rewrite only means verifying again next time. It must precede the move below,
        // which gives the image away.
        exe_image_write_cache(path, image, nullptr, identity);
    }
    exe_image_install(std::move(image));
    return true;
}

}  // namespace velora::platform
