// Rebuilds the memory image of the one supported packed game executable
// straight from the file's bytes, without running its loader. Every offset and
// size below is a constant of that one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora_pecompact {

// Layout of the supported packed file.
inline constexpr std::size_t kPackedSize = 962560;          // 0xEB000
inline constexpr std::size_t kLzmaBlockOffset = 0x400;
inline constexpr std::size_t kLzmaBlockSize = 954395;
inline constexpr std::size_t kLzmaHeaderSize = 17;
inline constexpr std::size_t kMovedHeaderOffset = 0xEA05F;
inline constexpr std::size_t kMovedHeaderSize = 7;
inline constexpr std::size_t kLoaderDataOffset = 0xEA068;
inline constexpr std::size_t kLoaderDataSize = 3460;
inline constexpr std::size_t kLoaderMetadataSize = 7368;    // 0x1CC8
inline constexpr std::size_t kLoaderSectionsEndField = 2428;
inline constexpr std::size_t kLoaderCountField = 2444;
inline constexpr std::uint32_t kLoaderSectionsEnd = 0x37F466;
inline constexpr std::uint32_t kLoaderCount = 6;
inline constexpr std::size_t kTailOffset = 0xE9600;
inline constexpr std::size_t kTailSize = 6656;

inline constexpr std::uint32_t kUnpackedSize = 3662950;
inline constexpr std::uint8_t kLzmaProperties = 0x62;       // lc 8, lp 0, pb 2

// Layout of the rebuilt image.
inline constexpr std::size_t kImageSize = 0x590000;
inline constexpr std::size_t kStreamBase = 0x1000;
inline constexpr std::size_t kTailBase = 0x58E000;
inline constexpr std::size_t kLowerBlockFrom = 0x195881;
inline constexpr std::size_t kLowerBlockTo = 0x196000;
inline constexpr std::size_t kLowerBlockSize = 625382;
inline constexpr std::size_t kUpperBlockFrom = 0x22E367;
inline constexpr std::size_t kUpperBlockTo = 0x22F000;
inline constexpr std::size_t kUpperBlockSize = 1380607;
inline constexpr std::size_t kFilteredLength = 0x19487B;    // bytes of code, counted from kStreamBase
inline constexpr std::size_t kImportArea = 0x196000;
inline constexpr std::size_t kImportAreaSize = 0x300;

// The stages throw this; decompress() turns it into its message.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// FNV-1a-64 with the standard offset basis and prime.
std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size);

// The FNV-1a-64 of the supported packed file. It is an identity value of that
// build that this tree does not know, so it ships empty and every file is
// refused until a verified value is supplied.
std::optional<std::uint64_t> supported_fnv1a64();

// Unpacks the whole file. On success `out` holds the 0x590000-byte image and
// `error` is cleared; on failure `out` is untouched and `error` holds the
// message. `accepted` is the identity compared in the acceptance stage (none:
// refuse every file). Never throws.
bool decompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out,
                std::string* error = nullptr,
                std::optional<std::uint64_t> accepted = supported_fnv1a64());

// The stages, in the order decompress() runs them. Each throws Error.

// Acceptance: size and identity.
void check_accepted(const std::uint8_t* data, std::size_t size, std::optional<std::uint64_t> accepted);

// The loader's metadata stream: literals, short matches and gamma-coded
// matches. The output must come to exactly `capacity` bytes; gamma numbers are
// limited to half of it.
std::vector<std::uint8_t> decode_loader_data(const std::uint8_t* data, std::size_t size,
                                             std::size_t capacity = kLoaderMetadataSize);
// The two fixed fields of the decoded metadata.
void check_loader_metadata(const std::vector<std::uint8_t>& metadata);

// The 17-byte LZMA header, its moved bytes already restored.
void check_lzma_header(const std::uint8_t* header);

// LZMA range-coder data (starting with its zero byte) decoded into exactly
// `out_size` bytes; no end marker. lp 0 and pb 2 always; the file uses lc 8,
// other values exist only so the decoder can be checked against streams made
// by a standard encoder.
std::vector<std::uint8_t> decode_lzma(const std::uint8_t* data, std::size_t size, std::size_t out_size,
                                      unsigned literal_context_bits = 8);

// Places the unpacked stream (kUnpackedSize bytes) and the tail block
// (kTailSize bytes) and moves the two data blocks to their addresses.
std::vector<std::uint8_t> build_image(const std::uint8_t* unpacked, const std::uint8_t* tail);

// Turns the filtered CALL/JMP operands of `code` back into displacements,
// scanning positions 0 to count - 1. An operand that would run past `size`
// is left as it is.
void call_filter(std::uint8_t* code, std::size_t size, std::size_t count = kFilteredLength);

// All stages; throws Error.
std::vector<std::uint8_t> unpack(const std::uint8_t* data, std::size_t size, std::optional<std::uint64_t> accepted);

}  // namespace velora_pecompact
