// Small encoders for the streams of the packed game executable, which no
// library here writes: LZMA with any literal-context width (the file uses 8,
// beyond what standard encoders allow) and the loader's bit stream of
// literals, short matches and gamma-coded matches. Each operation is encoded
// exactly as asked, also one the decoder must refuse, so tests can build both
// good and bad streams. A synthetic packed file is put together from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velora::test_support {

class LzmaEncoder {
public:
    explicit LzmaEncoder(unsigned literal_context_bits = 8);

    void literal(std::uint8_t value);
    // A match at a new distance (1 = the byte before), length 2 to 273.
    void match(std::uint32_t distance, std::uint32_t length);
    // A match at the index-th remembered distance (0 to 3), length 2 to 273.
    void rep(unsigned index, std::uint32_t length);
    // One byte from the last distance.
    void short_rep();

    // Encodes `data` from the current position with literals and the longest
    // matches found at the remembered distances or through a hash of three bytes.
    void greedy(const std::vector<std::uint8_t>& data);

    // The range-coder bytes, starting with their zero byte. The encoder is spent.
    std::vector<std::uint8_t> finish();
    // What a decoder produces from the operations so far (copies from before
    // the start are left out).
    const std::vector<std::uint8_t>& decoded() const { return history_; }

private:
    void bit(std::size_t index, unsigned value);
    void direct(std::uint32_t value, unsigned bits);
    void tree(std::size_t base, unsigned bits, unsigned symbol);
    void reverse_tree(std::size_t base, unsigned bits, unsigned symbol);
    void length(std::size_t base, unsigned pos_state, std::uint32_t length);
    void shift_low();
    void copy(std::uint32_t distance, std::uint32_t length);

    unsigned lc_;
    std::vector<std::uint16_t> probs_;
    std::uint64_t low_ = 0;
    std::uint32_t range_ = 0xFFFFFFFF;
    std::uint8_t cache_ = 0;
    std::uint64_t cache_size_ = 1;
    std::vector<std::uint8_t> out_;
    std::vector<std::uint8_t> history_;
    unsigned state_ = 0;
    std::uint32_t reps_[4] = {1, 1, 1, 1};  // distances
};

// The loader's stream: the first byte is a plain literal; then tag bits (most
// significant first) with whole bytes between them.
class LoaderStreamEncoder {
public:
    void first(std::uint8_t value);
    void literal(std::uint8_t value);
    // Codes 1,1,1: offset 0 writes a zero byte, 1 to 15 copies one byte.
    void near_byte(unsigned offset);
    // Codes 1,1,0: offset 1 to 127, length 2 or 3.
    void short_match(unsigned offset, unsigned length);
    // Codes 1,1,0 with byte 0.
    void end();
    // Codes 1,0: a new offset with its length (the stored length is
    // adjusted by the offset's band, as the decoder does).
    void match(std::uint32_t offset, std::uint32_t length);
    // Codes 1,0 with the gamma number equal to the base: the last offset again.
    // Only after a literal or a near byte (base 2): gamma numbers start at 2.
    void rep_match(std::uint32_t length);

    // Raw codes, for streams the decoder must refuse.
    void bit(unsigned value);
    void byte(std::uint8_t value);
    void gamma(std::uint32_t value);  // 2 or more

    // Encodes `data` whole: literals, zero bytes and matches, then the end.
    void greedy(const std::vector<std::uint8_t>& data);

    const std::vector<std::uint8_t>& bytes() const { return out_; }

private:
    std::vector<std::uint8_t> out_;
    std::size_t tag_ = 0;
    unsigned used_ = 8;
    unsigned base_ = 2;
    std::uint32_t last_offset_ = 0;
};

// A 962,560-byte packed file whose stages give `unpacked` (3,662,950 bytes,
// LZMA with lc 8) and `metadata` (the loader's 7,368 bytes); `tail` fills the
// last 6,656 bytes around the moved header bytes and the loader stream, and
// `head` (up to 0x400 bytes) the start of the file, where a PE header goes.
std::vector<std::uint8_t> build_packed_file(const std::vector<std::uint8_t>& unpacked,
                                            const std::vector<std::uint8_t>& metadata,
                                            const std::vector<std::uint8_t>& tail,
                                            const std::vector<std::uint8_t>& head = {});

// Loader metadata of the right size with its two fixed fields.
std::vector<std::uint8_t> valid_loader_metadata();

}  // namespace velora::test_support
