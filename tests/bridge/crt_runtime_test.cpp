// The guest C runtime answered natively: tables of cases per routine, and the
// block copy's checks over mappings before any byte is written.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/guest_heap.h"
#include "bridge/translated_crt.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;

constexpr u32 kBuf = 0x20000, kText = 0x21000, kFmt = 0x22000, kDst = 0x23000;

struct Crt : ::testing::Test {
    PcRaceMemory memory;
    GuestHeap heap{0x100000, 0x1000};
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(0x4000);
    void SetUp() override {
        memory.map(0x20000, data.data(), data.size());
        heap.map(memory);
    }
    void text(u32 a, const std::string& s) {
        for (std::size_t i = 0; i <= s.size(); ++i) memory.put8(a + static_cast<u32>(i), i < s.size() ? s[i] : 0);
    }
    std::string read(u32 a, std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(memory.u8(a + static_cast<u32>(i)));
        return s;
    }
    u32 call(u32 address, std::vector<u32> args) {
        PcRaceCall c;
        c.address = address;
        c.count = 12;
        for (std::size_t i = 0; i < args.size(); ++i) c.args[i] = args[i];
        u32 result = 0xBAD;
        EXPECT_TRUE(translated_crt_call(memory, heap, c, result)) << std::hex << address;
        return result;
    }
};

TEST_F(Crt, OtherAddressesAreNotAnswered) {
    PcRaceCall c;
    u32 result = 7;
    for (u32 a : {0x580194u, 0x580196u, 0x5822D3u, 0u}) {
        c.address = a;
        EXPECT_FALSE(translated_crt_call(memory, heap, c, result));
        EXPECT_EQ(result, 7u);
    }
}

TEST_F(Crt, AllocationEntries) {
    EXPECT_EQ(call(0x580195, {}), 0u);
    const u32 a = call(0x580253, {0});
    EXPECT_EQ(heap.size_of(a), 16u);
    EXPECT_EQ(call(0x5801A7, {0}), 0u);
    const u32 b = call(0x5802CF, {40});
    const u32 c = call(0x580C33, {8});
    EXPECT_NE(b, c);
    call(0x5801A7, {b});
    call(0x580BC2, {b});  // a second free of the same block does nothing
    EXPECT_EQ(heap.size_of(b), 0u);
    EXPECT_EQ(heap.size_of(c), 16u);
    EXPECT_EQ(call(0x580253, {0x10000}), 0u);  // malloc answers 0 when full
    for (u32 entry : {0x5802CFu, 0x580C33u}) {
        PcRaceCall k;
        k.address = entry;
        k.args[0] = 0x10000;
        u32 r;
        try {
            translated_crt_call(memory, heap, k, r);
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "guest heap full (operator new)");
        }
    }
    memory.put32(c, 0xA1B2C3D4);
    const u32 grown = call(0x581B19, {c, 100});
    EXPECT_EQ(memory.u32(grown), 0xA1B2C3D4u);
}

TEST_F(Crt, BoundedFormatter) {
    text(kFmt, "hello");
    const struct {
        u32 count, result;
        std::string written;
        bool terminated;
    } cases[] = {{4, 0xFFFFFFFF, "hell", false}, {5, 5, "hello", false}, {6, 5, "hello", true}, {0, 0xFFFFFFFF, "", false}};
    for (const auto& c : cases) {
        std::memset(data.data(), '#', 16);
        const auto diff = GuestDiff::writable(memory);
        EXPECT_EQ(call(0x580265, {kBuf, c.count, kFmt, 0}), c.result);
        // At most `count` bytes: the text, its terminator only when it fits.
        std::vector<std::uint8_t> out(c.written.begin(), c.written.end());
        if (c.terminated) out.push_back(0);
        GuestWrites w;
        if (!out.empty()) w.bytes(kBuf, out);
        EXPECT_TRUE(diff.wrote(w)) << c.count;
    }
    // Arguments come from the game's argument list in guest memory.
    text(kFmt, "%d-%x-%s");
    text(kText, "ab");
    memory.put32(kDst, 0xFFFFFFFF);
    memory.put32(kDst + 4, 255);
    memory.put32(kDst + 8, kText);
    EXPECT_EQ(call(0x580265, {kBuf, 100, kFmt, kDst}), 8u);
    EXPECT_EQ(read(kBuf, 9), std::string("-1-ff-ab\0", 9));
}

TEST_F(Crt, SprintfAndPrintf) {
    text(kFmt, "%s=%u;");
    text(kText, "x");
    std::memset(data.data(), '#', 16);
    {
        const auto diff = GuestDiff::writable(memory);
        EXPECT_EQ(call(0x5802DD, {kBuf, kFmt, kText, 42}), 5u);
        EXPECT_TRUE(diff.wrote(GuestWrites().text(kBuf, "x=42;")));
    }
    text(kFmt, "[%d]");
    std::memset(data.data(), '#', 16);
    {
        const auto diff = GuestDiff::writable(memory);
        EXPECT_EQ(call(0x580F92, {kFmt, 7}), 3u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // printf writes no guest byte
    }
    // sprintf's arguments are a2 to a11: ten conversions fit, an eleventh runs
    // past the call's twelve words.
    text(kFmt, "%d%d%d%d%d%d%d%d%d%d");
    PcRaceCall c;
    c.address = 0x5802DD;
    c.args[0] = kBuf;
    c.args[1] = kFmt;
    u32 r;
    EXPECT_NO_THROW(translated_crt_call(memory, heap, c, r));
    text(kFmt, "%d%d%d%d%d%d%d%d%d%d%d");
    try {
        translated_crt_call(memory, heap, c, r);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "array::at");
    }
}

TEST_F(Crt, PrintfReachesStandardErrorOnlyWithTheSwitch) {
    text(kFmt, "n=%d\n");
    unsetenv("VLR_CRT_PRINTF");
    testing::internal::CaptureStderr();
    EXPECT_EQ(call(0x580F92, {kFmt, 3}), 4u);
    setenv("VLR_CRT_PRINTF", "1", 1);
    EXPECT_EQ(call(0x580F92, {kFmt, 4}), 4u);
    unsetenv("VLR_CRT_PRINTF");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "n=4\n");
}

// The length of a format's text over a guest argument list, whatever the
// room a later print has; nothing is written.
TEST_F(Crt, FormattedLength) {
    memory.put32(kDst, 12345);
    memory.put32(kDst + 4, kText);
    text(kText, "abc");
    const struct {
        const char* format;
        u32 length;
    } cases[] = {{"", 0}, {"hello", 5}, {"%d", 5}, {"%d:%s", 9}, {"%5d%%", 6}};
    for (const auto& c : cases) {
        text(kFmt, c.format);
        std::memset(data.data(), '#', 16);
        const auto diff = GuestDiff::writable(memory);
        EXPECT_EQ(call(0x580F62, {kFmt, kDst}), c.length) << c.format;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.format;
    }
}

TEST_F(Crt, StringRoutines) {
    text(kText, "abc");
    const struct {
        u32 ch, result;
    } chr[] = {{'c', kText + 2}, {0, kText + 3}, {'z', 0}, {0x161, kText}};  // only the low byte counts
    for (const auto& c : chr) EXPECT_EQ(call(0x5810D0, {kText, c.ch}), c.result);

    const struct {
        const char* source;
        u32 count;
        std::string out;
    } cpy[] = {{"abc", 6, std::string("abc\0\0\0#", 7)}, {"abcdef", 3, "abc#"}, {"", 2, std::string("\0\0#", 3)}, {"ab", 0, "#"}};
    for (const auto& c : cpy) {
        std::memset(data.data() + (kBuf - 0x20000), '#', 16);
        text(kText, c.source);
        const auto diff = GuestDiff::writable(memory);
        EXPECT_EQ(call(0x581780, {kBuf, kText, c.count}), kBuf);
        // `count` bytes exactly: the source, then zeros to fill; the '#' after stays.
        GuestWrites w;
        if (c.count != 0) w.bytes(kBuf, std::vector<std::uint8_t>(c.out.begin(), c.out.end() - 1));
        EXPECT_TRUE(diff.wrote(w)) << c.source << " " << c.count;
    }
    const struct {
        u32 in, out;
    } up[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {0xE4, 0xE4}, {'{', '{'}, {0, 0}, {0xFFFFFF61, 0xFFFFFF61}};
    for (const auto& c : up) EXPECT_EQ(call(0x5822D2, {c.in}), c.out);
}

TEST_F(Crt, MemmoveCopiesAsThroughATemporaryBuffer) {
    const struct {
        u32 dst_offset, src_offset, count;
    } cases[] = {{2, 0, 8}, {0, 2, 8}, {0, 0, 8}, {9, 1, 8}, {1, 0, 300000 % 0x3000}};
    for (const auto& c : cases) {
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
        std::vector<std::uint8_t> expect = data;
        std::memmove(expect.data() + c.dst_offset, data.data() + c.src_offset, c.count);
        EXPECT_EQ(call(0x580340, {0x20000 + c.dst_offset, 0x20000 + c.src_offset, c.count}), 0x20000 + c.dst_offset);
        EXPECT_EQ(data, expect) << c.dst_offset << " " << c.src_offset << " " << c.count;
    }
    // A count of 0 touches no memory, even at unmapped addresses.
    EXPECT_EQ(call(0x580340, {0x90000000, 0x91000000, 0}), 0x90000000u);
}

TEST_F(Crt, MemmoveAcrossAdjacentMappingsAndItsFailures) {
    std::vector<std::uint8_t> low(0x100, 1), high(0x100, 2);
    memory.map(0x40000, low.data(), low.size());
    memory.map(0x40100, high.data(), high.size());
    static const std::uint8_t ro[0x10] = {};
    memory.map_const(0x50000, ro, sizeof ro);
    // A range spanning two adjacent mappings copies byte by byte.
    EXPECT_EQ(call(0x580340, {kBuf, 0x400F0, 0x20}), kBuf);
    EXPECT_EQ(read(kBuf, 0x20), std::string(16, '\1') + std::string(16, '\2'));

    struct Case {
        u32 dst, src, count;
        const char* what;
    } cases[] = {
        // The source's first unmapped byte, before any destination check.
        {0x90000000, 0x401F0, 0x20, "race area: PC address 0x40200 (+1) is not mapped"},
        // Source fine: the destination's first unmapped byte.
        {0x401F0, kBuf, 0x20, "race area: PC address 0x40200 (+1) is not mapped"},
        // A count of 4 GiB - 1: the walk finds the gap without a host buffer that size.
        {kDst, kBuf, 0xFFFFFFFF, "race area: PC address 0x24000 (+1) is not mapped"},
        // Read-only destination.
        {0x50008, kBuf, 4, "race area: PC address 0x50008 (+1) is not mapped (read-only)"},
        // Wrapping past the top of the guest space.
        {kBuf, 0xFFFFFFF0, 0x20, "race area: PC address 0xfffffff0 (+1) is not mapped"},
    };
    for (const Case& c : cases) {
        const auto diff = GuestDiff::writable(memory);
        try {
            call(0x580340, {c.dst, c.src, c.count});
            ADD_FAILURE() << c.what;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.what;  // nothing written, in any mapping
    }
}

}  // namespace
