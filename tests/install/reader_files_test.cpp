// Whole-file reads with a limit and the one-zlib-stream inflation.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "install/retail_asset_store.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::test_support::SyntheticInstall;
using Opened = velora::test_support::OpenedInstall;
using velora::test_support::zlib_compress;
using Buffer = std::vector<std::uint8_t>;

// Seven is odd, so 256 bytes in a row take all 256 values, and the (i >> 8) term moves each
// following block up by one. Byte 0 is 0, while byte 256 is 1792 + 1 cut to eight bits, which is
// 1. Data displaced by 256 bytes therefore does not compare equal.
Buffer pattern(std::size_t size) {
    Buffer bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    return bytes;
}

// The limit is inclusive: 300 bytes pass with a limit of 300 and fail with 299. A limit of 0 still
// admits an empty file.
TEST(ReaderRead, LimitAtAndAboveTheSize) {
    Opened o;
    const Buffer content = pattern(300);
    o.install.write("Data/file.bin", content);
    o.install.write("Data/empty.bin", Buffer{});
    struct Case {
        const char* path;
        std::uint64_t limit;
        bool ok;
        std::size_t size;
    };
    const Case cases[] = {
        {"Data/file.bin", 300, true, 300},
        {"Data/file.bin", 301, true, 300},
        {"Data/file.bin", 299, false, 0},
        {"Data/file.bin", 0, false, 0},
        {"Data/empty.bin", 0, true, 0},
    };
    // Expected running totals over all rows, since the store is shared by them. They end at 3
    // files and 600 bytes: the two refused rows add nothing, and the empty file counts as a read
    // of 0 bytes.
    std::uint64_t reads = 0;
    std::uint64_t bytes = 0;
    for (const Case& c : cases) {
        // The old contents must be replaced, not appended to, and the stale message must be
        // cleared by a success. Both start filled so that a call leaving them alone is noticed.
        Buffer out = {1, 2, 3};
        std::string error = "stale";
        const bool ok = retail_asset_read_relative(o.store, c.path, out, c.limit, &error);
        EXPECT_EQ(ok, c.ok) << c.path << " limit " << c.limit;
        if (c.ok) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(out.size(), c.size);
            if (c.size == content.size()) {
                EXPECT_EQ(out, content);
            }
            reads += 1;
            bytes += c.size;
        } else {
            EXPECT_EQ(error, "retail file exceeds size limit");
        }
        EXPECT_EQ(o.store.files_read, reads);
        EXPECT_EQ(o.store.bytes_read, bytes);
    }
}

// Each row stops at a different stage: path check, opening, size test, or comparing the bytes read
// with the size reported.
TEST(ReaderRead, FailureMessages) {
    Opened o;
    // A folder gets past the existence test and is turned down by the size test, so its message is
    // not the one for a missing file.
    std::filesystem::create_directories(o.install.path("Folder"));
    // A file whose size the system reports as 0 although it has content.
    std::filesystem::create_symlink("/proc/self/status", o.install.path("Data.status"));
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"", "invalid retail relative path"},
        {"..\\Scripts\\bin\\Races.bin", "invalid retail relative path"},
        {"Scripts/bin/Nothing.bin", "retail file missing"},
        {"Folder", "retail file exceeds size limit"},
        {"Data.status", "retail file read mismatch"},
    };
    for (const Case& c : cases) {
        Buffer out = {9};
        std::string error;
        EXPECT_FALSE(retail_asset_read_relative(o.store, c.path, out, 1 << 20, &error)) << c.path;
        EXPECT_EQ(error, c.message) << c.path;
        // Failed reads are not counted, even the one on Data.status, which fails only after its
        // size was accepted.
        EXPECT_EQ(o.store.files_read, 0u);
    }
    // The error pointer may be null. The status file does have content, so an empty buffer here
    // means that nothing of the mismatched read is handed out.
    Buffer out;
    EXPECT_FALSE(retail_asset_read_relative(o.store, "Data.status", out, 1 << 20, nullptr));
    EXPECT_TRUE(out.empty());
}

// A pipe cannot be sized.
TEST(ReaderRead, UnseekableFileCannotBeSized) {
    Opened o;
    const std::string fifo = o.install.path("pipe.bin");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader opens the pipe twice (resolution, then the read), and each
    // open waits for a writer: keep offering one until the read is over.
    std::atomic<bool> done{false};
    // With O_NONBLOCK, opening a pipe for writing fails at once while no reader has it open, so
    // this loop cannot hang itself. When the reader is waiting, the open succeeds and releases it,
    // and closing again at once leaves the pipe empty.
    std::thread writer([&] {
        while (!done) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Buffer out;
    std::string error;
    // This has to be an EXPECT: an ASSERT would return from the test with the thread still
    // joinable, and the destructor of std::thread would then end the whole program.
    EXPECT_FALSE(retail_asset_read_relative(o.store, "pipe.bin", out, 100, &error));
    // The flag must be set before the join, because the writer loops until it sees it.
    done = true;
    writer.join();
    EXPECT_EQ(error, "cannot size retail file");
}

TEST(ReaderInflate, OneCompleteStreamOnly) {
    // 200000 bytes are three full steps of 65536 and a fourth of 3392, so both full and partial
    // steps are taken.
    const Buffer plain = pattern(200000);  // several 64 KiB steps
    const Buffer packed = zlib_compress(plain);
    Buffer trailing = packed;
    trailing.push_back(0);
    // A zlib stream ends in a four-byte checksum. Without its last byte all the data can be
    // decoded, but the stream never reaches its end.
    Buffer cut(packed.begin(), packed.end() - 1);
    Buffer twice = packed;
    twice.insert(twice.end(), packed.begin(), packed.end());
    Buffer damaged = packed;  // the trailing checksum: the output itself comes out whole
    damaged.back() ^= 0xFF;
    // The low four bits of the first byte of a zlib stream name the method and must be 8. 'n' is
    // 0x6E, which gives 14, so the header itself is refused.
    const Buffer garbage = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
    struct Case {
        const char* name;
        // The named buffers are declared before the table and outlive it. The temporary Buffer{}
        // in the last row is bound by the braces of an aggregate, which extends its life to that
        // of the array.
        const Buffer& in;
        std::uint64_t limit;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {"whole", packed, plain.size() + 1000, nullptr},
        {"limit equal to the output", packed, plain.size(), nullptr},
        {"limit one below", packed, plain.size() - 1, "inflated retail asset exceeds limit"},
        {"limit zero", packed, 0, "inflated retail asset exceeds limit"},
        {"byte after the stream", trailing, plain.size(), "retail .sz is not one complete zlib stream"},
        {"cut short", cut, plain.size(), "retail .sz is not one complete zlib stream"},
        {"two streams", twice, 2 * plain.size(), "retail .sz is not one complete zlib stream"},
        {"damaged", damaged, plain.size(), "retail .sz is not one complete zlib stream"},
        {"not zlib", garbage, plain.size(), "retail .sz is not one complete zlib stream"},
        {"empty", Buffer{}, plain.size(), "empty zlib stream"},
    };
    for (const Case& c : cases) {
        // A failure must empty the buffer, including when much of the output had already been
        // produced, as with the damaged checksum.
        Buffer out = {1, 2, 3};
        std::string error = "stale";
        const bool ok = inflate_exact(c.in.data(), c.in.size(), out, c.limit, &error);
        if (c.message) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, c.message) << c.name;
            EXPECT_TRUE(out.empty()) << c.name;
        } else {
            EXPECT_TRUE(ok) << c.name << ": " << error;
            EXPECT_EQ(out, plain) << c.name;
        }
    }
}

// The size test comes before any byte is touched, so a claimed size is enough.
TEST(ReaderInflate, InputOfFourGibibytesRefused) {
    const std::uint8_t byte = 0x78;
    Buffer out;
    std::string error;
    // 2^32 is the first size that does not fit in 32 bits. The shift is made on a 64-bit value
    // because shifting a plain int that far is undefined. Only one byte really exists, so reading
    // on to a second would leave the object.
    EXPECT_FALSE(inflate_exact(&byte, std::uint64_t{1} << 32, out, 100, &error));
    EXPECT_EQ(error, "compressed retail asset too large");
}

TEST(ReaderInflate, SzLimitIsExactly128MiB) {
    Buffer plain;
    plain.reserve(kRetailAssetLimit + 1);  // no doubling when the byte beyond is added
    plain.resize(kRetailAssetLimit, 0);
    // The last byte differs from the zeros before it, so checking out.back() below shows that the
    // output was really filled to its end and not just sized.
    plain.back() = 1;
    Buffer out;
    std::string error;
    EXPECT_TRUE(retail_asset_inflate_sz(zlib_compress(plain, 1), out, &error)) << error;
    EXPECT_EQ(out.size(), kRetailAssetLimit);
    EXPECT_EQ(out.back(), 1);
    // Swapping with an empty buffer gives the 128 MiB back before the second round, which clear()
    // would not do.
    Buffer().swap(out);
    // One byte beyond the limit, otherwise the same data.
    plain.push_back(0);
    EXPECT_FALSE(retail_asset_inflate_sz(zlib_compress(plain, 1), out, &error));
    EXPECT_EQ(error, "inflated retail asset exceeds limit");
}

// A single limit is applied twice, first to the file on disk and then to the inflated output, and
// the message tells which of the two was broken.
TEST(ReaderInflate, ReadThenInflateWithOneLimit) {
    Opened o;
    const Buffer plain = pattern(5000);
    o.install.write_sz("Anims/mot.sz", plain);
    Buffer trailing = zlib_compress(plain);
    const std::uint64_t packed_size = trailing.size();
    trailing.push_back(0);
    o.install.write("Anims/trailing.sz", trailing);

    Buffer out;
    std::string error;
    EXPECT_TRUE(retail_asset_read_relative_inflated(o.store, "anims/MOT.sz", out, 5000, &error)) << error;
    EXPECT_EQ(out, plain);
    // The limit bounds the output as well as the file.
    EXPECT_FALSE(retail_asset_read_relative_inflated(o.store, "Anims/mot.sz", out, 4999, &error));
    EXPECT_EQ(error, "inflated retail asset exceeds limit");
    // This limit is one below the file's own size, so the file is refused before any inflation.
    // The 4999 above lets the small packed file in and stops only its output.
    EXPECT_FALSE(retail_asset_read_relative_inflated(o.store, "Anims/mot.sz", out, packed_size - 1, &error));
    EXPECT_EQ(error, "retail file exceeds size limit");
    EXPECT_FALSE(retail_asset_read_relative_inflated(o.store, "Anims/trailing.sz", out, 5000, &error));
    EXPECT_EQ(error, "retail .sz is not one complete zlib stream");
    // The buffer held the 5000 bytes of the first read until the later failures, so it has been
    // emptied since.
    EXPECT_TRUE(out.empty());
}

}  // namespace
