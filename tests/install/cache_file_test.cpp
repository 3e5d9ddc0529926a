// The image cache file: writing, loading, damage and a changed range table.
#include "install/directories.h"
#include "install/image_cache.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using namespace velora::platform;
using velora::test_support::file_exists;
using velora::test_support::identity_for;
using velora::test_support::ImageStateScope;
using velora::test_support::read_bytes;
using velora::test_support::synthetic_identity;
using velora::test_support::SyntheticImage;
using velora::test_support::TempFolder;
using velora::test_support::write_bytes;

// The default image (so every binding accepts it) with 64 KiB of varied
// bytes in the code area, away from the data tables bindings read.
SyntheticImage varied_image() {
    // The seed is fixed, so each call builds the same image and every test works from the same
    // bytes.
    SyntheticImage image;
    std::uint32_t x = 12345;
    for (std::uint32_t a = 0x410000; a < 0x420000; ++a) {
        // The multiplication wraps modulo 2^32, which is well defined for unsigned values. The
        // byte stored next is the top one, because the low bits of such a generator repeat after
        // short periods. Bytes this varied hardly compress, so the stream stays long enough for
        // the damage cases that touch byte 1000 of it or cut off its last 100.
        x = x * 1103515245u + 12345u;
        image.put8(a, static_cast<std::uint8_t>(x >> 24));
    }
    // The tables that bindings check stay consistent, so the image installs.
    velora::test_support::place_default_tables(image);
    return image;
}

// Reads a header field in the host's byte order. memcpy avoids an unaligned access; nothing checks
// the bounds, so the caller must ensure that at + 4 lies within the file.
std::uint32_t get32(const std::vector<std::uint8_t>& f, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}
void set32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) { std::memcpy(f.data() + at, &v, 4); }

// Pins the layout of the 64-byte header field by field, then loads the same file back. A change to
// the layout has to be matched here and in the offsets the damage cases patch.
TEST(CacheFile, WriteThenLoadInstallsTheSameBytes) {
    ImageStateScope scope;
    const SyntheticImage image = varied_image();
    const ExeIdentity identity = synthetic_identity(image.bytes);
    TempFolder dir;
    const std::string path = dir.file(kImageCacheName);
    // Starts non-empty so that the check for an empty text after the load shows that success
    // clears an old message.
    std::string error = "stale";
    ASSERT_TRUE(exe_image_write_cache(path, image.bytes, &error, identity)) << error;
    // The data goes to a neighbouring .tmp file first and is renamed onto the target, so none may
    // remain after a success.
    EXPECT_FALSE(file_exists(path + ".tmp"));

    const auto file = read_bytes(path);
    // An assertion rather than an expectation: the reads below go up to offset 63 and would run
    // past a shorter file.
    ASSERT_GE(file.size(), 64u);
    EXPECT_EQ(std::memcmp(file.data(), "VLRIMG1\0", 8), 0);
    EXPECT_EQ(get32(file, 8), 1u);
    EXPECT_EQ(get32(file, 12), 0x400000u);
    EXPECT_EQ(get32(file, 16), 0x590000u);
    // The field counts only the compressed stream, which starts right after the header at offset
    // 64.
    EXPECT_EQ(get32(file, 20), file.size() - 64);
    // The checksum covers the uncompressed image, not the stream, so it can only be checked after
    // inflating.
    EXPECT_EQ(get32(file, 24), crc32(0, image.bytes.data(), static_cast<uInt>(image.bytes.size())));
    EXPECT_EQ(get32(file, 28), 0u);
    const auto id = exe_image_range_set_id(identity);
    EXPECT_EQ(std::memcmp(file.data() + 32, id.data(), 32), 0);

    ASSERT_TRUE(exe_image_load_cache(path, &error, identity)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_TRUE(exe_image_loaded());
    EXPECT_EQ(std::memcmp(exe_image_bytes(0x400000, 0x590000), image.bytes.data(), 0x590000), 0);
}

TEST(CacheFile, EachKindOfDamageIsRefusedWithItsMessage) {
    const SyntheticImage image = varied_image();
    const ExeIdentity identity = synthetic_identity(image.bytes);
    TempFolder dir;
    const std::string good_path = dir.file("good.cache");
    ASSERT_TRUE(exe_image_write_cache(good_path, image.bytes, nullptr, identity));
    const auto good = read_bytes(good_path);

    const std::string other = "cache file from another version or damaged";
    const std::string damaged = "cache file damaged";
    struct Case {
        const char* name;
        void (*damage)(std::vector<std::uint8_t>&);
        // A reference to one of the two strings above, which must outlive the table.
        const std::string& message;
    };
    // The message depends on the check that fails. A wrong length, tag, version, base or size
    // gives the first text; a header that passes those but whose stream or checksum does not match
    // gives the second.
    const Case cases[] = {
        {"one byte appended", [](std::vector<std::uint8_t>& f) { f.push_back(0); }, other},
        {"compressed size one too small", [](std::vector<std::uint8_t>& f) { set32(f, 20, get32(f, 20) - 1); }, other},
        {"shorter than the header", [](std::vector<std::uint8_t>& f) { f.resize(63); }, other},
        {"empty file", [](std::vector<std::uint8_t>& f) { f.clear(); }, other},
        {"another tag", [](std::vector<std::uint8_t>& f) { f[6] = '2'; }, other},
        {"tag without its zero byte", [](std::vector<std::uint8_t>& f) { f[7] = ' '; }, other},
        {"version 2", [](std::vector<std::uint8_t>& f) { set32(f, 8, 2); }, other},
        {"another base", [](std::vector<std::uint8_t>& f) { set32(f, 12, 0x10000000); }, other},
        {"another size", [](std::vector<std::uint8_t>& f) { set32(f, 16, 0x58F000); }, other},
        {"CRC field changed", [](std::vector<std::uint8_t>& f) { f[24] ^= 0x40; }, damaged},
        {"compressed byte changed", [](std::vector<std::uint8_t>& f) { f[64 + 1000] ^= 0x10; }, damaged},
        {"stream cut short",
         [](std::vector<std::uint8_t>& f) {
             f.resize(f.size() - 100);
             // The size field follows the cut, so the length check still passes and the broken
             // stream itself must be noticed. Without this line the case would end in the other
             // message.
             set32(f, 20, static_cast<std::uint32_t>(f.size() - 64));
         },
         damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageStateScope scope;
        // A fresh copy for each case, so that damage does not add up.
        auto bytes = good;
        c.damage(bytes);
        const std::string path = dir.file("damaged.cache");
        write_bytes(path, bytes);
        std::string error;
        EXPECT_FALSE(exe_image_load_cache(path, &error, identity));
        EXPECT_EQ(error, c.message);
        EXPECT_FALSE(exe_image_loaded());
        EXPECT_EQ(read_bytes(path), bytes);  // a failed load changes no file
    }
    {
        ImageStateScope scope;
        std::string error;
        EXPECT_FALSE(exe_image_load_cache(dir.file("absent"), &error, identity));
        EXPECT_EQ(error, "cannot open " + dir.file("absent"));
    }
    {
        SCOPED_TRACE("reserved field set");
        ImageStateScope scope;
        auto bytes = good;
        // The loader does not look at this field: a non-zero value still loads.
        set32(bytes, 28, 0xFFFFFFFF);
        write_bytes(dir.file("reserved.cache"), bytes);
        std::string error;
        EXPECT_TRUE(exe_image_load_cache(dir.file("reserved.cache"), &error, identity)) << error;
    }
}

// The header's range set id tells the loader which table the image was last checked against. On a
// mismatch the image is checked against the caller's table; a pass rewrites the file with the new
// id, a failure leaves it alone.
TEST(CacheFile, AnotherRangeTableVerifiesAgainAndRewritesTheCache) {
    const SyntheticImage image = varied_image();
    // A single range of 0x100 bytes gives an id that differs from the current table's.
    const ExeIdentity older = identity_for(image.bytes, {{0x401000, 0x100}});
    const ExeIdentity current = synthetic_identity(image.bytes);
    TempFolder dir;
    const std::string path = dir.file(kImageCacheName);
    ASSERT_TRUE(exe_image_write_cache(path, image.bytes, nullptr, older));
    {
        ImageStateScope scope;
        std::string error;
        ASSERT_TRUE(exe_image_load_cache(path, &error, current)) << error;
        EXPECT_TRUE(exe_image_loaded());
        const auto file = read_bytes(path);
        const auto id = exe_image_range_set_id(current);
        EXPECT_EQ(std::memcmp(file.data() + 32, id.data(), 32), 0);
        EXPECT_FALSE(file_exists(path + ".tmp"));
    }
    // A table the image does not pass: refused with the check's message, the
    // file stays as it was.
    ExeIdentity stricter = current;
    // Flipping one bit changes the table's id, which forces the new check, and also makes range 3
    // the one that fails it.
    stricter.ranges[3].digest[0] ^= 1;
    const auto before = read_bytes(path);
    // The block above installed an image. The final check that none is loaded relies on its scope
    // having undone that.
    ImageStateScope scope;
    std::string error;
    EXPECT_FALSE(exe_image_load_cache(path, &error, stricter));
    // Large enough: with a ten-digit length the message has 88 characters.
    char expected[128];
    std::snprintf(expected, sizeof expected,
                  "VLRPCGTDW.EXE data at %08X (%u bytes) differs from the supported Steam build",
                  stricter.ranges[3].address, stricter.ranges[3].length);
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(exe_image_loaded());
    EXPECT_EQ(read_bytes(path), before);
}

TEST(CacheFile, FailedWritesLeaveNoTemporaryFileAndKeepTheTarget) {
    const SyntheticImage image = varied_image();
    TempFolder dir;
    std::string error;

    // Ten bytes instead of 0x590000 are refused for their size.
    EXPECT_FALSE(exe_image_write_cache(dir.file("c"), std::vector<std::uint8_t>(10), &error));
    EXPECT_EQ(error, "image size mismatch");

    const std::string in_missing = dir.file("missing/" + std::string(kImageCacheName));
    EXPECT_FALSE(exe_image_write_cache(in_missing, image.bytes, &error));
    EXPECT_EQ(error, "cannot create " + in_missing + ".tmp");

    if (geteuid() != 0) {  // permissions do not stop the superuser
        const std::string locked = dir.file("locked");
        // The temporary file is created beside the target, so a folder without write permission
        // already stops the first step.
        ASSERT_EQ(::mkdir(locked.c_str(), 0555), 0);
        const std::string path = locked + "/" + kImageCacheName;
        EXPECT_FALSE(exe_image_write_cache(path, image.bytes, &error));
        EXPECT_EQ(error, "cannot create " + path + ".tmp");
        EXPECT_FALSE(file_exists(path + ".tmp"));
    }

    // The rename cannot replace what is there: the target is left alone
    // (never removed first) and the temporary file goes.
    const std::string blocked = dir.file("blocked.cache");
    // A file cannot be renamed onto a directory. The parent is writable, so the temporary file is
    // created and the write gets as far as its last step; the message therefore names the target,
    // not the .tmp file.
    ASSERT_EQ(::mkdir(blocked.c_str(), 0755), 0);
    EXPECT_FALSE(exe_image_write_cache(blocked, image.bytes, &error));
    EXPECT_EQ(error, "cannot write " + blocked);
    EXPECT_TRUE(velora::platform::is_directory(blocked));
    EXPECT_FALSE(file_exists(blocked + ".tmp"));

    // A cache already in place is replaced whole.
    const std::string path = dir.file(kImageCacheName);
    write_bytes(path, {1, 2, 3});
    ASSERT_TRUE(exe_image_write_cache(path, image.bytes, &error)) << error;
    // More than the bare header, so the three old bytes are gone and a stream follows.
    EXPECT_GT(read_bytes(path).size(), 64u);
}

}  // namespace
