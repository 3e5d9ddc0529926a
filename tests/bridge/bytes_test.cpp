/*
 * Exercises the bounds-checked byte view over local buffers and checks both the values moved and
 * the exact text of each refusal. The helpers run a callable and hand back the text of the
 * exception it throws, so a test can tell which check fired and with which numbers. Views share
 * the caller's buffer, so a write through a view is checked in the array itself.
 */
#include "bridge/bytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

using velora::driving::Bytes;

namespace {

// The text of the E that fn throws.
template <class E>
std::string message(auto&& fn) {
    try {
        fn();
    } catch (const E& e) {
        return e.what();
    }
    // Reached only when nothing was thrown. An exception of another type isn't caught here and
    // leaves the helper.
    return "<no throw>";
}

auto range_message(auto&& fn) { return message<std::out_of_range>(fn); }
auto invalid_message(auto&& fn) { return message<std::invalid_argument>(fn); }

TEST(Bytes, EmptyNullViewIsValidButUnreadable) {
    Bytes v(nullptr, 0);
    // The text gives offset, width and view size in hexadecimal: a 4-byte read at 0 of an empty
    // view.
    EXPECT_EQ(range_message([&] { v.i32(0); }), "PC field outside view (+0/4 of 0)");
    Bytes s = v.sub(0, 0);
    EXPECT_EQ(s.size, 0u);
    EXPECT_THROW(Bytes(nullptr, 1), std::invalid_argument);
}

TEST(Bytes, NullDataWithBytesIsRefused) {
    EXPECT_EQ(invalid_message([] { Bytes(nullptr, 1); }), "null byte view");
    EXPECT_EQ(invalid_message([] { Bytes(nullptr, ~std::size_t{0}); }), "null byte view");
    // A view whose members were set without the constructor's test: the
    // bounds pass, yet a sub-view with bytes must not point at nothing.
    Bytes unchecked;
    unchecked.size = 8;
    EXPECT_EQ(invalid_message([&] { unchecked.sub(2, 4); }), "null byte view");
    EXPECT_EQ(unchecked.sub(8, 0).size, 0u);
    // The bounds test still comes first.
    EXPECT_EQ(range_message([&] { unchecked.sub(4, 5); }), "PC field outside view (+4/5 of 8)");
}

TEST(Bytes, BoundsAtTheEdgeAndOnePast) {
    std::array<std::uint8_t, 0x1e> buf{};
    Bytes v(buf.data(), buf.size());
    EXPECT_NO_THROW(v.i16(0x1c));
    // 0x1d + 2 is 0x1f, one past the size 0x1e, while 0x1c + 2 above ends exactly on it.
    EXPECT_EQ(range_message([&] { v.i16(0x1d); }), "PC field outside view (+1d/2 of 1e)");
    EXPECT_EQ(range_message([&] { v.u32(0x1c); }), "PC field outside view (+1c/4 of 1e)");
    EXPECT_EQ(v.sub(0x1e, 0).size, 0u);
    EXPECT_THROW(v.sub(0x1e, 1), std::out_of_range);
    // Offsets near 2^64 must never wrap into range.
    for (std::size_t off : {~std::size_t{0}, ~std::size_t{0} - 1, ~std::size_t{0} - 3}) {
        // The last offset is 2^64 - 4 with a 64-bit size_t. Adding the width 4 gives 0, which a
        // plain sum test would accept.
        EXPECT_THROW(v.u32(off), std::out_of_range);
        EXPECT_THROW(v.sub(off, 2), std::out_of_range);
        EXPECT_THROW(v.sub(2, off), std::out_of_range);
    }
}

TEST(Bytes, LittleEndianValuesAndFailedWritesChangeNothing) {
    std::array<std::uint8_t, 6> buf{0xFE, 0xFF, 0xFF, 0xFF, 0, 0};
    Bytes v(buf.data(), buf.size());
    EXPECT_EQ(v.i16(0), -2);
    EXPECT_EQ(v.u32(0), 4294967294u);
    EXPECT_EQ(v.i32(0), -2);
    // Offset 1 shows that writes need no alignment. The low byte 0x44 lands first.
    v.put32(1, 0x11223344);
    EXPECT_EQ((std::array<std::uint8_t, 6>{0xFE, 0x44, 0x33, 0x22, 0x11, 0}), buf);
    v.putf(2, 1.0f);
    EXPECT_EQ((std::array<std::uint8_t, 6>{0xFE, 0x44, 0x00, 0x00, 0x80, 0x3F}), buf);
    v.puti(0, -2);
    EXPECT_EQ(v.u32(0), 0xFFFFFFFEu);
    auto before = buf;
    // 3 + 4 is 7 of 6 bytes. The test must come before the first store, or bytes 3 to 5 would
    // already be changed.
    EXPECT_THROW(v.put32(3, 0xAABBCCDD), std::out_of_range);
    EXPECT_EQ(before, buf);
    Bytes s = v.sub(2, 4);
    EXPECT_EQ(s.f32(0), v.f32(2));
    EXPECT_THROW(s.u32(1), std::out_of_range);
}

}  // namespace
