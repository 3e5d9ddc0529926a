// A bounds-checked, non-owning view of bytes in the game's record layout
// (little-endian, unaligned). Every out-of-range access throws, so a wrong
// offset in native game code becomes a latched module fault instead of a
// silent corruption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velora::driving {

struct Bytes {
    std::uint8_t* data = nullptr;
    std::uint64_t size = 0;

    Bytes() = default;
    Bytes(void* d, std::size_t n) : data(static_cast<std::uint8_t*>(d)), size(n) {
        if (d == nullptr && n != 0) null_view();
    }

    // o <= size && size - o >= n, written so that no sum can wrap.
    bool fits(std::uint64_t offset, std::uint64_t n) const {
        return offset <= size && size - offset >= n;
    }

    std::int16_t i16(std::size_t offset) const {
        check(offset, 2);
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8)));
    }
    std::uint16_t u16(std::size_t offset) const {
        check(offset, 2);
        return static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
    }
    std::uint32_t u32(std::size_t offset) const {
        check(offset, 4);
        return load32(data + offset);
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }
    float f32(std::size_t offset) const {
        std::uint32_t bits = u32(offset);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void put32(std::size_t offset, std::uint32_t value) const {
        check(offset, 4);
        store32(data + offset, value);
    }
    void puti(std::size_t offset, std::int32_t value) const { put32(offset, static_cast<std::uint32_t>(value)); }
    void putf(std::size_t offset, float value) const {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        put32(offset, bits);
    }
    // Refuses a view shorter than n bytes (a range error at offset 0, width
    // n) or without data, so a caller can check once before it writes.
    void require(std::uint64_t n) const {
        check(0, n);
        if (data == nullptr) null_view();
    }
    Bytes sub(std::size_t offset, std::size_t length) const {
        check(offset, length);
        if (length == 0) {
            Bytes empty;
            empty.data = data ? data + offset : nullptr;
            return empty;
        }
        if (data == nullptr) null_view();
        Bytes view;
        view.data = data + offset;
        view.size = length;
        return view;
    }

    [[noreturn]] static void out_of_view(std::size_t offset, std::size_t length, std::size_t size);
    [[noreturn]] static void null_view();

    static std::uint32_t load32(const std::uint8_t* p) {
        return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
               (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
    static void store32(std::uint8_t* p, std::uint32_t v) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        p[3] = static_cast<std::uint8_t>(v >> 24);
    }

private:
    void check(std::uint64_t offset, std::uint64_t n) const {
        if (!fits(offset, n)) [[unlikely]]
            out_of_view(offset, n, size);
    }
};

}  // namespace velora::driving
