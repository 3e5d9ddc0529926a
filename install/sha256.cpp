/*
 * Hashes a message in 64-byte steps. update() passes whole blocks to block() and keeps a shorter
 * rest in buffer_ for the next call. block() folds one block into words_, so blocks must arrive in
 * message order. finish() adds the padding and the length, then writes words_ out as the digest;
 * sha256() runs these steps for a message held in one piece.
 */
#include "install/sha256.h"

#include <algorithm>
#include <cstring>

namespace velora::platform {
namespace {

constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t kInitial[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// n must lie between 1 and 31: at 0 the left shift would be by 32, which is undefined for a 32-bit
// value. The callers pass 2 to 25.
inline std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256() {
    std::memcpy(words_, kInitial, sizeof words_);
    std::memset(buffer_, 0, sizeof buffer_);
}

void Sha256::block(const std::uint8_t* p) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
        w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
               (std::uint32_t(p[4 * i + 2]) << 8) | std::uint32_t(p[4 * i + 3]);
    }
    // Each new word needs only earlier ones: w[16] comes from w[0], w[1], w[9] and w[14]. Sums
    // wrap modulo 2^32, as the algorithm requires.
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = words_[0], b = words_[1], c = words_[2], d = words_[3];
    std::uint32_t e = words_[4], f = words_[5], g = words_[6], h = words_[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The shift starts at h so that each variable is copied before it is overwritten; a comes
        // last because b needs its old value.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    words_[0] += a;
    words_[1] += b;
    words_[2] += c;
    words_[3] += d;
    words_[4] += e;
    words_[5] += f;
    words_[6] += g;
    words_[7] += h;
}

void Sha256::update(const void* data, std::size_t length) {
    // An empty chunk may come without a buffer (an empty vector's data()),
    // which must not reach memcpy.
    if (length == 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    total_ += length;
    // With 60 bytes waiting and 10 arriving, 4 complete the block and the other 6 end up at the
    // start of buffer_. If the block stays short, the input is already used up.
    if (buffered_ != 0) {
        std::size_t take = std::min<std::size_t>(64 - buffered_, length);
        std::memcpy(buffer_ + buffered_, p, take);
        buffered_ += take;
        p += take;
        length -= take;
        if (buffered_ < 64) return;
        block(buffer_);
        buffered_ = 0;
    }
    while (length >= 64) {
        block(p);
        p += 64;
        length -= 64;
    }
    if (length != 0) {
        std::memcpy(buffer_, p, length);
        buffered_ = length;
    }
}

Sha256Digest Sha256::finish() {
    const std::uint64_t bits = total_ * 8;
    // update() leaves at most 63 bytes waiting, so the marker byte always fits.
    buffer_[buffered_++] = 0x80;
    // The length needs the last 8 bytes of a block. A 55-byte message reaches 56 here and fits one
    // block; a 56-byte one reaches 57, so this block is zero-filled and a second carries the
    // length.
    if (buffered_ > 56) {
        std::memset(buffer_ + buffered_, 0, 64 - buffered_);
        block(buffer_);
        buffered_ = 0;
    }
    std::memset(buffer_ + buffered_, 0, 56 - buffered_);
    for (int i = 0; i < 8; ++i) buffer_[56 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    block(buffer_);
    buffered_ = 0;
    Sha256Digest digest;
    for (int i = 0; i < 8; ++i) {
        digest[4 * i] = static_cast<std::uint8_t>(words_[i] >> 24);
        digest[4 * i + 1] = static_cast<std::uint8_t>(words_[i] >> 16);
        digest[4 * i + 2] = static_cast<std::uint8_t>(words_[i] >> 8);
        digest[4 * i + 3] = static_cast<std::uint8_t>(words_[i]);
    }
    return digest;
}

Sha256Digest sha256(const void* data, std::size_t length) {
    Sha256 hash;
    hash.update(data, length);
    return hash.finish();
}

std::string sha256_hex(const Sha256Digest& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(64);
    for (std::uint8_t byte : digest) {
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 15]);
    }
    return text;
}

}  // namespace velora::platform
