#include "install/pecompact.h"

#include <algorithm>
#include <cstring>

#include "bridge/bytes.h"

namespace velora_pecompact {
namespace {

using velora::driving::Bytes;

[[noreturn]] void fail(const char* message) { throw Error(message); }

// The loader data's bit stream: tag bits most significant first, whole bytes
// taken in order between the tags.
class LoaderReader {
public:
    LoaderReader(const std::uint8_t* data, std::size_t size, std::size_t capacity)
        : data_(data), size_(size), gamma_limit_(capacity / 2) {}

    std::uint8_t byte() {
        if (pos_ >= size_) fail("truncated compressed stream");
        return data_[pos_++];
    }

    unsigned bit() {
        if (bits_left_ == 0) {
            tag_ = byte();
            bits_left_ = 8;
        }
        --bits_left_;
        unsigned b = (tag_ >> 7) & 1;
        tag_ = static_cast<std::uint8_t>(tag_ << 1);
        return b;
    }

    std::size_t gamma() {
        std::size_t number = 1;
        for (;;) {
            unsigned b = bit();
            unsigned more = bit();
            if (number > gamma_limit_) fail("stage-one integer overflow");
            number = number * 2 + b;
            if (!more) return number;
        }
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::size_t gamma_limit_;
    std::uint8_t tag_ = 0;
    unsigned bits_left_ = 0;
};

class LoaderOutput {
public:
    explicit LoaderOutput(std::size_t capacity) : capacity_(capacity) { bytes_.reserve(capacity); }

    void put(std::uint8_t value) {
        if (bytes_.size() >= capacity_) fail("stage-one output overflow");
        bytes_.push_back(value);
    }

    // Byte by byte, so a copy may overlap what it writes.
    void copy(std::size_t offset, std::size_t length) {
        if (offset == 0 || offset > bytes_.size() || length > capacity_ - bytes_.size()) {
            fail("invalid compressed match");
        }
        for (std::size_t i = 0; i < length; ++i) bytes_.push_back(bytes_[bytes_.size() - offset]);
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    std::size_t capacity_;
    std::vector<std::uint8_t> bytes_;
};

// Probability-model LZMA decoding with the standard layout; lp 0 and pb 2.
class LzmaDecoder {
public:
    static constexpr unsigned kIsMatch = 0, kIsRep = 192, kIsRepG0 = 204, kIsRepG1 = 216, kIsRepG2 = 228,
                              kIsRep0Long = 240, kPosSlot = 432, kSpecialPos = 688, kAlign = 802, kLenCoder = 818,
                              kRepLenCoder = 1332, kLiteral = 1846;

    LzmaDecoder(const std::uint8_t* data, std::size_t size, unsigned lc)
        : data_(data), size_(size), lc_(lc), probs_(kLiteral + (std::size_t{0x300} << lc), 1024) {
        if (next() != 0) fail("invalid LZMA range header");
        for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | next();
    }

    std::vector<std::uint8_t> run(std::size_t out_size) {
        std::vector<std::uint8_t> out;
        out.reserve(out_size);
        unsigned state = 0;
        std::uint32_t rep0 = 0, rep1 = 0, rep2 = 0, rep3 = 0;  // distances less one
        while (out.size() < out_size) {
            const std::size_t pos = out.size();
            const unsigned pos_state = pos & 3;
            if (bit(kIsMatch + (state << 4) + pos_state) == 0) {
                const unsigned prev = pos == 0 ? 0 : out[pos - 1];
                const std::size_t base = kLiteral + std::size_t{0x300} * (prev >> (8 - lc_));
                unsigned symbol = 1;
                if (state >= 7) {
                    if (std::uint64_t{rep0} + 1 > pos) fail("invalid LZMA literal match");
                    unsigned match = out[pos - rep0 - 1];
                    while (symbol < 0x100) {
                        const unsigned match_bit = (match >> 7) & 1;
                        match <<= 1;
                        const unsigned b = bit(base + ((1 + match_bit) << 8) + symbol);
                        symbol = (symbol << 1) | b;
                        if (b != match_bit) break;
                    }
                }
                while (symbol < 0x100) symbol = (symbol << 1) | bit(base + symbol);
                out.push_back(static_cast<std::uint8_t>(symbol));
                state = state < 4 ? 0 : state < 10 ? state - 3 : state - 6;
                continue;
            }
            std::size_t length;
            if (bit(kIsRep + state) != 0) {
                if (bit(kIsRepG0 + state) == 0) {
                    if (bit(kIsRep0Long + (state << 4) + pos_state) == 0) {
                        state = state < 7 ? 9 : 11;
                        copy(out, rep0, 1, out_size);
                        continue;
                    }
                } else {
                    std::uint32_t distance;
                    if (bit(kIsRepG1 + state) == 0) {
                        distance = rep1;
                    } else {
                        if (bit(kIsRepG2 + state) == 0) {
                            distance = rep2;
                        } else {
                            distance = rep3;
                            rep3 = rep2;
                        }
                        rep2 = rep1;
                    }
                    rep1 = rep0;
                    rep0 = distance;
                }
                length = decode_length(kRepLenCoder, pos_state);
                state = state < 7 ? 8 : 11;
            } else {
                rep3 = rep2;
                rep2 = rep1;
                rep1 = rep0;
                length = decode_length(kLenCoder, pos_state);
                state = state < 7 ? 7 : 10;
                rep0 = decode_distance(length);
            }
            copy(out, rep0, length + 2, out_size);
        }
        return out;
    }

private:
    std::uint8_t next() {
        if (pos_ >= size_) fail("truncated compressed stream");
        return data_[pos_++];
    }

    void normalize() {
        if (range_ < (1u << 24)) {
            range_ <<= 8;
            code_ = (code_ << 8) | next();
        }
    }

    unsigned bit(std::size_t index) {
        if (index >= probs_.size()) fail("LZMA model overflow");
        std::uint16_t& prob = probs_[index];
        const std::uint32_t bound = (range_ >> 11) * prob;
        unsigned result;
        if (code_ < bound) {
            range_ = bound;
            prob = static_cast<std::uint16_t>(prob + ((2048 - prob) >> 5));
            result = 0;
        } else {
            range_ -= bound;
            code_ -= bound;
            prob = static_cast<std::uint16_t>(prob - (prob >> 5));
            result = 1;
        }
        normalize();
        return result;
    }

    unsigned tree(std::size_t base, unsigned bits) {
        unsigned m = 1;
        for (unsigned i = 0; i < bits; ++i) m = (m << 1) | bit(base + m);
        return m - (1u << bits);
    }

    unsigned reverse_tree(std::size_t base, unsigned bits) {
        unsigned m = 1, symbol = 0;
        for (unsigned i = 0; i < bits; ++i) {
            const unsigned b = bit(base + m);
            m = (m << 1) | b;
            symbol |= b << i;
        }
        return symbol;
    }

    std::uint32_t direct(unsigned bits) {
        std::uint32_t result = 0;
        for (unsigned i = 0; i < bits; ++i) {
            range_ >>= 1;
            unsigned b = 0;
            if (code_ >= range_) {
                code_ -= range_;
                b = 1;
            }
            result = (result << 1) | b;
            normalize();
        }
        return result;
    }

    // Choice, choice 2, then low (16 x 8), mid (16 x 8) and high (256).
    std::size_t decode_length(std::size_t base, unsigned pos_state) {
        if (bit(base) == 0) return tree(base + 2 + pos_state * 8, 3);
        if (bit(base + 1) == 0) return 8 + tree(base + 130 + pos_state * 8, 3);
        return 16 + tree(base + 258, 8);
    }

    std::uint32_t decode_distance(std::size_t length) {
        const unsigned len_state = static_cast<unsigned>(std::min<std::size_t>(length, 3));
        const unsigned slot = tree(kPosSlot + (len_state << 6), 6);
        if (slot < 4) return slot;
        const unsigned footer = (slot >> 1) - 1;
        std::uint32_t distance = (2 | (slot & 1)) << footer;
        if (slot < 14) return distance + reverse_tree(kSpecialPos + distance - slot - 1, footer);
        distance += direct(footer - 4) << 4;
        return distance + reverse_tree(kAlign, 4);
    }

    static void copy(std::vector<std::uint8_t>& out, std::uint32_t rep0, std::size_t length, std::size_t out_size) {
        // rep0 of 0xFFFFFFFF is the end marker: distance 0 here, as no marker is read.
        const std::uint64_t distance = std::uint64_t{rep0} + 1;
        if (distance > 0xFFFFFFFFu || distance > out.size() || length > out_size - out.size()) {
            fail("invalid compressed match");
        }
        for (std::size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    unsigned lc_;
    std::uint32_t range_ = 0xFFFFFFFF;
    std::uint32_t code_ = 0;
    std::vector<std::uint16_t> probs_;
};

void move_block(std::vector<std::uint8_t>& image, std::size_t from, std::size_t to, std::size_t size) {
    std::vector<std::uint8_t> aside(image.begin() + static_cast<std::ptrdiff_t>(from),
                                    image.begin() + static_cast<std::ptrdiff_t>(from + size));
    std::fill_n(image.begin() + static_cast<std::ptrdiff_t>(from), size, 0);
    std::copy(aside.begin(), aside.end(), image.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::optional<std::uint64_t> supported_fnv1a64() {
    // An identity value of the supported build, taken from a verified copy;
    // none is at hand, so nothing is accepted.
    return std::nullopt;
}

void check_accepted(const std::uint8_t* data, std::size_t size, std::optional<std::uint64_t> accepted) {
    if (data == nullptr || size != kPackedSize || !accepted || fnv1a64(data, size) != *accepted) {
        fail("unsupported file: expected the 962560-byte Steam PECompact build");
    }
}

std::vector<std::uint8_t> decode_loader_data(const std::uint8_t* data, std::size_t size, std::size_t capacity) {
    LoaderReader in(data, size, capacity);
    LoaderOutput out(capacity);
    out.put(in.byte());
    std::size_t last_offset = 0;
    std::size_t base = 2;
    for (;;) {
        if (in.bit() == 0) {
            out.put(in.byte());
            base = 2;
            continue;
        }
        if (in.bit() == 1) {
            if (in.bit() == 1) {
                unsigned offset = 0;
                for (int i = 0; i < 4; ++i) offset = (offset << 1) | in.bit();
                if (offset == 0) {
                    out.put(0);
                } else {
                    out.copy(offset, 1);
                }
                base = 2;
            } else {
                const unsigned v = in.byte();
                if (v < 2) break;
                last_offset = v >> 1;
                out.copy(last_offset, 2 + (v & 1));
                base = 1;
            }
            continue;
        }
        const std::size_t g = in.gamma();
        if (g < base) fail("stage-one invalid offset");
        if (g == base) {
            out.copy(last_offset, in.gamma());
        } else {
            const std::size_t offset = ((g - base - 1) << 8) + in.byte();
            std::size_t length = in.gamma();
            if (offset >= 32000) {
                length += 2;
            } else if (offset >= 1280) {
                length += 1;
            } else if (offset < 128) {
                length += 2;
            }
            out.copy(offset, length);
            last_offset = offset;
        }
        base = 1;
    }
    if (out.bytes().size() != capacity) fail("stage-one size mismatch");
    return std::move(out.bytes());
}

void check_loader_metadata(const std::vector<std::uint8_t>& metadata) {
    if (metadata.size() < kLoaderCountField + 4 ||
        Bytes::load32(metadata.data() + kLoaderSectionsEndField) != kLoaderSectionsEnd ||
        Bytes::load32(metadata.data() + kLoaderCountField) != kLoaderCount) {
        fail("unexpected PECompact metadata");
    }
}

void check_lzma_header(const std::uint8_t* header) {
    if (Bytes::load32(header) != kUnpackedSize || header[4] != kLzmaProperties) fail("unexpected LZMA properties");
}

std::vector<std::uint8_t> decode_lzma(const std::uint8_t* data, std::size_t size, std::size_t out_size,
                                      unsigned literal_context_bits) {
    if (literal_context_bits > 8) fail("unexpected LZMA properties");
    LzmaDecoder decoder(data, size, literal_context_bits);
    return decoder.run(out_size);
}

std::vector<std::uint8_t> build_image(const std::uint8_t* unpacked, const std::uint8_t* tail) {
    std::vector<std::uint8_t> image(kImageSize, 0);
    std::memcpy(image.data() + kStreamBase, unpacked, kUnpackedSize);
    std::memcpy(image.data() + kTailBase, tail, kTailSize);
    // The upper block first: moving the lower one first would overwrite the
    // start of the upper one before it was set aside.
    move_block(image, kUpperBlockFrom, kUpperBlockTo, kUpperBlockSize);
    move_block(image, kLowerBlockFrom, kLowerBlockTo, kLowerBlockSize);
    return image;
}

void call_filter(std::uint8_t* code, std::size_t size, std::size_t count) {
    std::size_t i = 0;
    while (i < count && i < size) {
        const std::uint8_t op = code[i];
        if (op != 0xE8 && op != 0xE9) {
            i += 1;
            continue;
        }
        const std::uint8_t marker = op == 0xE8 ? 0x2C : 0x62;
        if (size - i > 4 && code[i + 1] == marker) {
            const std::uint32_t target =
                (std::uint32_t(code[i + 2]) << 16) | (std::uint32_t(code[i + 3]) << 8) | code[i + 4];
            Bytes::store32(code + i + 1, target - static_cast<std::uint32_t>(i));
        }
        i += 5;
    }
}

std::vector<std::uint8_t> unpack(const std::uint8_t* data, std::size_t size, std::optional<std::uint64_t> accepted) {
    check_accepted(data, size, accepted);
    check_loader_metadata(decode_loader_data(data + kLoaderDataOffset, kLoaderDataSize));

    std::vector<std::uint8_t> block(data + kLzmaBlockOffset, data + kLzmaBlockOffset + kLzmaBlockSize);
    std::memcpy(block.data(), data + kMovedHeaderOffset, kMovedHeaderSize);
    check_lzma_header(block.data());
    std::vector<std::uint8_t> unpacked =
        decode_lzma(block.data() + kLzmaHeaderSize, block.size() - kLzmaHeaderSize, kUnpackedSize);
    block = {};

    std::vector<std::uint8_t> image = build_image(unpacked.data(), data + kTailOffset);
    unpacked = {};
    call_filter(image.data() + kStreamBase, image.size() - kStreamBase, kFilteredLength);
    std::fill_n(image.begin() + kImportArea, kImportAreaSize, 0);
    return image;
}

bool decompress(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, std::string* error,
                std::optional<std::uint64_t> accepted) {
    try {
        out = unpack(data, size, accepted);
    } catch (const Error& e) {
        if (error) *error = e.what();
        return false;
    } catch (const std::bad_alloc&) {
        if (error) *error = "out of memory";
        return false;
    }
    if (error) error->clear();
    return true;
}

}  // namespace velora_pecompact
