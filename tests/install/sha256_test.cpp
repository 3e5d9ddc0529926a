// SHA-256 against the published test vectors, whole and fed in chunks.
#include <gtest/gtest.h>

#include <string>

#include "install/sha256.h"

namespace {

using velora::platform::Sha256;
using velora::platform::sha256;
using velora::platform::sha256_hex;

// Checks the one-shot sha256() and the incremental Sha256 class against one shared table of
// messages and hex digests. Both tests turn the binary digest into text with sha256_hex() before
// comparing, so an error there would fail them too; the last test checks that conversion alone, on
// a digest built by hand.
struct Vector {
    std::string message;
    const char* digest;
};

// Padding adds one marker byte and an 8-byte length: 55 + 9 = 64 just fills one block, while 56
// spills into a second; 119 and 120 do the same at 128.
std::vector<Vector> vectors() {
    return {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Lengths around the padding boundaries of one and two blocks.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(120, 'a'), "2f3d335432c70b580af0e8e1b3674a7c020d683aa5f73aaaedfdc55af904c21c"},
    };
}

TEST(Sha256, StandardVectors) {
    for (const Vector& v : vectors()) {
        EXPECT_EQ(sha256_hex(sha256(v.message.data(), v.message.size())), v.digest)
            << "message of " << v.message.size() << " bytes";
    }
}

// Any split of the message into update() calls gives the same digest.
TEST(Sha256, ChunkedUpdates) {
    for (const Vector& v : vectors()) {
        // Leaves out the million-byte message, which would take a million update() calls at step
        // 1.
        if (v.message.size() > 1000) continue;
        // Steps just under, at and over the 64-byte block, so chunks end inside, on and past its
        // edge.
        for (std::size_t step : {1u, 3u, 63u, 64u, 65u, 100u}) {
            Sha256 hash;
            // For the empty message this loop never runs, leaving only the zero-length update
            // below before finish().
            for (std::size_t at = 0; at < v.message.size(); at += step) {
                // The last chunk is cut to what remains: 120 bytes in steps of 100 go in as 100,
                // then 20.
                hash.update(v.message.data() + at, std::min(step, v.message.size() - at));
                // An empty chunk without a buffer (an empty vector's data())
                // between the others changes nothing.
                hash.update(nullptr, 0);
            }
            hash.update(v.message.data(), 0);
            EXPECT_EQ(sha256_hex(hash.finish()), v.digest) << v.message.size() << " bytes in steps of " << step;
        }
    }
}

TEST(Sha256, HexIsLowerCaseInByteOrder) {
    velora::platform::Sha256Digest digest{};
    // The cast keeps the low byte: the last element is 31 * 8 + 10 = 258, stored as 02. The first,
    // 0a, shows that a leading zero is kept.
    for (std::size_t i = 0; i < digest.size(); ++i) digest[i] = static_cast<std::uint8_t>(i * 8 + 0x0A);
    const std::string hex = sha256_hex(digest);
    // Stops here on a wrong length, since substr(56) throws on a string shorter than 56.
    ASSERT_EQ(hex.size(), 64u);
    EXPECT_EQ(hex.substr(0, 8), "0a121a22");
    EXPECT_EQ(hex.substr(56), "eaf2fa02");
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
