// SHA-256 for verifying the game executable's image and for the image cache's
// identity fields. Written here rather than taken from a crypto library so the
// verification path has no dependency that could change its answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velora::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();

    void update(const void* data, std::size_t length);
    // Compresses one whole 64-byte block into the hash words; it does not
    // count towards the message length (update() does that).
    void block(const std::uint8_t* block64);
    // Pads, appends the bit length and returns the digest. The object is
    // spent afterwards: construct a new one for the next message.
    Sha256Digest finish();

private:
    std::uint32_t words_[8];
    std::uint8_t buffer_[64];
    std::uint64_t buffered_ = 0;
    std::uint64_t total_ = 0;
};

Sha256Digest sha256(const void* data, std::size_t length);
// 64 lower-case hexadecimal characters, two per byte, in byte order.
std::string sha256_hex(const Sha256Digest& digest);

}  // namespace velora::platform
