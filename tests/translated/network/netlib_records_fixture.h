// The client fixture with what the request, record and set-up routines
// reach outside the set, answered as its module gives it: the busy mark of a
// request slot (the release of a run of references, the typed string read
// and the result record's constructor are the set's own and run); and typed
// streams written and read bit by bit for the tests' replies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlib_client_fixture.h"

namespace velora::test {


// Bits least significant first, as the streams hold them.
struct BitImage {
    std::vector<bool> bits;
    void put(std::uint64_t value, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) bits.push_back(i < 64 && ((value >> i) & 1) != 0);
    }
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < bits.size(); ++i)
            if (bits[i]) out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | (1u << (i % 8)));
        return out;
    }
};

class RecordsFixture : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        f.image32(0x5EBB60, {kDeleter});
    }

    // The next n bits of a stream at its read position; a stream too short
    // is marked and nothing is consumed.
    static bool take_bits(TranslatedFixture& x, std::uint32_t s, std::uint32_t n, std::uint64_t& v) {
        const std::uint32_t pos = x.u32(s + 28);
        if (x.u32(s + 24) < pos + n) {
            x.put8(s + 32, 1);
            return false;
        }
        v = 0;
        for (std::uint32_t b = 0; b < n; ++b)
            v |= std::uint64_t{(x.u8(x.u32(s + 8) + (pos + b) / 8) >> ((pos + b) % 8)) & 1u} << b;
        x.put32(s + 28, pos + n);
        return true;
    }

    // Typed writes through the set's own routines: a tag (nothing in an
    // untyped stream), then up to 64 bits.
    void put(std::uint32_t s, std::uint32_t tag, std::uint64_t value, std::uint32_t n) {
        f.run(0x523CD0, s, {tag});
        if (n > 32) {
            write_bits(s, static_cast<std::uint32_t>(value), 32);
            write_bits(s, static_cast<std::uint32_t>(value >> 32), n - 32);
        } else if (n > 0) {
            write_bits(s, static_cast<std::uint32_t>(value), n);
        }
    }
    void put_text(std::uint32_t s, const std::string& t, bool terminated = true) {
        f.run(0x523CD0, s, {16});
        for (char ch : t) write_bits(s, static_cast<std::uint8_t>(ch), 8);
        if (terminated) write_bits(s, 0, 8);
    }
    void put_block(std::uint32_t s, const std::vector<std::uint8_t>& bytes, std::uint32_t announced) {
        f.run(0x523CD0, s, {19});
        put(s, 8, announced, 32);
        for (std::uint8_t b : bytes) write_bits(s, b, 8);
    }
    void rewind(std::uint32_t s) { f.put32(s + 28, 1); }
    // A counted reference to a new stream (count 1).
    std::uint32_t held(std::uint32_t s) {
        f.put32(s + 4, 1);
        return s;
    }
    std::uint32_t refs(std::uint32_t o) const { return f.u32(o + 4); }
};

}  // namespace velora::test
