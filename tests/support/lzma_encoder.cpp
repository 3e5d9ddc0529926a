/*
 * Builds compressed streams one operation at a time and packs them into a synthetic file image. In
 * the LZMA encoder each operation codes its decisions through adaptive probabilities into a range
 * coder, then updates the state, the remembered distances and the decoded history, on which the
 * contexts of the next operation depend. The loader encoder instead mixes tag bits with whole
 * bytes and remembers its last offset and a base that depends on the previous operation. Both
 * greedy methods choose among these operations by comparing the input with what came before it.
 * The file builder runs both encoders and lays their output over the fixed offsets, where later
 * copies overwrite earlier ones.
 */
#include "support/lzma_encoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "bridge/bytes.h"
#include "install/pecompact.h"

namespace velora::test_support {
namespace {

using velora::driving::Bytes;

// Each table starts where the one before it ends: kPosSlot has 4 sets of 64 entries, so 432 + 256
// = 688. Changing one size moves all the tables after it.
constexpr std::size_t kIsMatch = 0, kIsRep = 192, kIsRepG0 = 204, kIsRepG1 = 216, kIsRepG2 = 228, kIsRep0Long = 240,
                      kPosSlot = 432, kSpecialPos = 688, kAlign = 802, kLenCoder = 818, kRepLenCoder = 1332,
                      kLiteral = 1846;

// Counts the bits up to the highest one set: 0 gives 0, 1 gives 1 and 100 gives 7.
unsigned bit_width(std::uint32_t v) {
    unsigned n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

}  // namespace

// Every probability starts at 1024, half of the 2048 scale. The width must be 0 to 8, because
// literal() shifts the previous byte right by 8 - lc_.
LzmaEncoder::LzmaEncoder(unsigned literal_context_bits)
    : lc_(literal_context_bits), probs_(kLiteral + (std::size_t{0x300} << literal_context_bits), 1024) {}

// Moves the top byte of low_ towards the output. A later carry can still change bytes, so the
// newest one waits in cache_ and any 0xFF bytes after it are only counted in cache_size_. With
// 0x12 cached and two 0xFF counted, a carry writes 0x13, 0x00, 0x00.
void LzmaEncoder::shift_low() {
    if (static_cast<std::uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
        std::uint8_t carry = static_cast<std::uint8_t>(low_ >> 32);
        std::uint8_t temp = cache_;
        do {
            out_.push_back(static_cast<std::uint8_t>(temp + carry));
            temp = 0xFF;
        } while (--cache_size_ != 0);
        cache_ = static_cast<std::uint8_t>(low_ >> 24);
    }
    ++cache_size_;
    // The top byte is now cached or counted and the carry is spent, so both are dropped before the
    // shift.
    low_ = (low_ & 0x00FFFFFFu) << 8;
}

// Splits the range in proportion to the probability of a 0: a 0 keeps the lower part, a 1 the
// upper. The probability then moves by 1/32 of the way towards the value seen, so 1024 becomes
// 1056 after a 0 and 992 after a 1. It stays within 31 to 2017, so neither part is ever empty.
void LzmaEncoder::bit(std::size_t index, unsigned value) {
    std::uint16_t& prob = probs_.at(index);
    const std::uint32_t bound = (range_ >> 11) * prob;
    if (value == 0) {
        range_ = bound;
        prob = static_cast<std::uint16_t>(prob + ((2048 - prob) >> 5));
    } else {
        low_ += bound;
        range_ -= bound;
        prob = static_cast<std::uint16_t>(prob - (prob >> 5));
    }
    // The range must be back at 2^24 or more before the next split, or its shift by 11 would leave
    // too little precision.
    while (range_ < (1u << 24)) {
        range_ <<= 8;
        shift_low();
    }
}

// Codes bits at even odds, highest first, by halving the range; no probability is read or changed.
void LzmaEncoder::direct(std::uint32_t value, unsigned bits) {
    for (unsigned i = bits; i-- > 0;) {
        range_ >>= 1;
        if ((value >> i) & 1) low_ += range_;
        while (range_ < (1u << 24)) {
            range_ <<= 8;
            shift_low();
        }
    }
}

// Codes a symbol from its highest bit down. The leading 1 in m makes every prefix a distinct node:
// for 3 bits, symbol 5 uses nodes 1, 3 and 6. Node 0 is never used.
void LzmaEncoder::tree(std::size_t base, unsigned bits, unsigned symbol) {
    unsigned m = 1;
    for (unsigned i = bits; i-- > 0;) {
        const unsigned b = (symbol >> i) & 1;
        bit(base + m, b);
        m = (m << 1) | b;
    }
}

// The same node numbering, but the symbol's lowest bit goes first.
void LzmaEncoder::reverse_tree(std::size_t base, unsigned bits, unsigned symbol) {
    unsigned m = 1;
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned b = symbol & 1;
        symbol >>= 1;
        bit(base + m, b);
        m = (m << 1) | b;
    }
}

// Three ranges of length: 2 to 9 and 10 to 17 take 3 bits in a tree chosen by pos_state, and 18 to
// 273 take 8 bits in one shared tree. Length 12 gives l = 10, so the middle tree codes 2.
void LzmaEncoder::length(std::size_t base, unsigned pos_state, std::uint32_t len) {
    const std::uint32_t l = len - 2;
    if (l < 8) {
        bit(base, 0);
        tree(base + 2 + pos_state * 8, 3, l);
    } else if (l < 16) {
        bit(base, 1);
        bit(base + 1, 0);
        tree(base + 130 + pos_state * 8, 3, l - 8);
    } else {
        bit(base, 1);
        bit(base + 1, 1);
        tree(base + 258, 8, l - 16);
    }
}

// Goes byte by byte because the source may overlap the bytes being added: distance 1 with length 3
// repeats the last byte three times. It stops at a distance of 0 or one reaching before the start,
// though the operation has been coded by then.
void LzmaEncoder::copy(std::uint32_t distance, std::uint32_t len) {
    for (std::uint32_t i = 0; i < len; ++i) {
        if (distance == 0 || distance > history_.size()) return;
        history_.push_back(history_[history_.size() - distance]);
    }
}

void LzmaEncoder::literal(std::uint8_t value) {
    const std::size_t pos = history_.size();
    bit(kIsMatch + (state_ << 4) + (pos & 3), 0);
    const unsigned prev = pos == 0 ? 0 : history_.back();
    // The previous byte's top lc_ bits select one of the sets of 0x300 probabilities; with lc_ 8
    // that is the whole byte.
    const std::size_t base = kLiteral + std::size_t{0x300} * (prev >> (8 - lc_));
    unsigned symbol = 1;
    // States 7 and up occur only right after a copy. The byte at the last distance then guides the
    // coding: while the bits agree, its next bit selects the second or third 0x100 entries of the
    // set. After the first difference the rest use the plain entries.
    if (state_ >= 7 && reps_[0] <= pos) {
        unsigned match = history_[pos - reps_[0]];
        bool same = true;
        for (int i = 7; i >= 0; --i) {
            const unsigned b = (value >> i) & 1;
            if (same) {
                const unsigned match_bit = (match >> i) & 1;
                bit(base + ((1 + match_bit) << 8) + symbol, b);
                same = b == match_bit;
            } else {
                bit(base + symbol, b);
            }
            symbol = (symbol << 1) | b;
        }
    } else {
        tree(base, 8, value);
    }
    history_.push_back(value);
    // Literals lead the state back to 0 in at most three steps, for example 7, 4, 1, 0.
    state_ = state_ < 4 ? 0 : state_ < 10 ? state_ - 3 : state_ - 6;
}

void LzmaEncoder::match(std::uint32_t distance, std::uint32_t len) {
    // Taken before copy() lengthens the history, since the contexts belong to the position where
    // the match starts.
    const unsigned pos_state = history_.size() & 3;
    bit(kIsMatch + (state_ << 4) + pos_state, 1);
    bit(kIsRep + state_, 0);
    length(kLenCoder, pos_state, len);
    const std::uint32_t d = distance - 1;
    unsigned slot;
    if (d < 4) {
        slot = d;
    } else {
        const unsigned n = bit_width(d);
        // The slot holds the bit width and the second highest bit of d. Distance 101 gives d =
        // 100, which has 7 bits, so the slot is 13, its base 96 and the remainder 4 in 5 footer
        // bits.
        slot = ((n - 1) << 1) | ((d >> (n - 2)) & 1);
    }
    // Lengths 2, 3 and 4 have their own slot trees; all longer ones share the fourth.
    const unsigned len_state = std::min<std::uint32_t>(len - 2, 3);
    tree(kPosSlot + (len_state << 6), 6, slot);
    if (slot >= 4) {
        const unsigned footer = (slot >> 1) - 1;
        const std::uint32_t base = (2 | (slot & 1)) << footer;
        const std::uint32_t reduced = d - base;
        if (slot < 14) {
            // The trees for slots 4 to 13 lie packed together. The extra -1 makes up for the
            // unused node 0, so slot 4 starts exactly at kSpecialPos.
            reverse_tree(kSpecialPos + base - slot - 1, footer, reduced);
        } else {
            // From slot 14 on only the low four footer bits are modelled. For d = 1000 the slot is
            // 19 and the remainder 232: 14 goes out as 4 direct bits, then 8 through the align
            // tree.
            direct(reduced >> 4, footer - 4);
            reverse_tree(kAlign, 4, reduced & 15);
        }
    }
    reps_[3] = reps_[2];
    reps_[2] = reps_[1];
    reps_[1] = reps_[0];
    reps_[0] = distance;
    state_ = state_ < 7 ? 7 : 10;
    copy(distance, len);
}

void LzmaEncoder::rep(unsigned index, std::uint32_t len) {
    const unsigned pos_state = history_.size() & 3;
    bit(kIsMatch + (state_ << 4) + pos_state, 1);
    bit(kIsRep + state_, 1);
    if (index == 0) {
        bit(kIsRepG0 + state_, 0);
        // A 1 here says that a length follows; short_rep() writes a 0 at the same place and codes
        // no length.
        bit(kIsRep0Long + (state_ << 4) + pos_state, 1);
    } else {
        bit(kIsRepG0 + state_, 1);
        const std::uint32_t distance = reps_[index];
        if (index == 1) {
            bit(kIsRepG1 + state_, 0);
        } else {
            bit(kIsRepG1 + state_, 1);
            bit(kIsRepG2 + state_, index == 3 ? 1 : 0);
            // The chosen distance moves to the front and only those ahead of it shift back, so
            // index 2 leaves reps_[3] as it was.
            if (index == 3) reps_[3] = reps_[2];
            reps_[2] = reps_[1];
        }
        reps_[1] = reps_[0];
        reps_[0] = distance;
    }
    length(kRepLenCoder, pos_state, len);
    state_ = state_ < 7 ? 8 : 11;
    copy(reps_[0], len);
}

void LzmaEncoder::short_rep() {
    const unsigned pos_state = history_.size() & 3;
    bit(kIsMatch + (state_ << 4) + pos_state, 1);
    bit(kIsRep + state_, 1);
    bit(kIsRepG0 + state_, 0);
    bit(kIsRep0Long + (state_ << 4) + pos_state, 0);
    state_ = state_ < 7 ? 9 : 11;
    copy(reps_[0], 1);
}

void LzmaEncoder::greedy(const std::vector<std::uint8_t>& data) {
    const std::size_t start = history_.size();
    std::vector<std::uint32_t> recent(1 << 16, 0xFFFFFFFFu);  // position + 1 of the last three-byte key
    auto key = [&](std::size_t p) {
        return ((data[p] << 8) ^ (data[p + 1] << 4) ^ data[p + 2] ^ (data[p + 1] << 11)) & 0xFFFF;
    };
    // history_ holds everything before `pos`; a copy that overlaps itself
    // reads the bytes it is about to write, which are data's own.
    auto common = [&](std::size_t pos, std::uint32_t distance) -> std::uint32_t {
        // Positions in the table and in the history are absolute, counting what was encoded before
        // this call; start + pos equals history_.size() at the top of every round.
        const std::size_t abs = start + pos;
        if (distance == 0 || distance > abs) return 0;
        std::uint32_t n = 0;
        while (n < 273 && pos + n < data.size()) {
            const std::size_t from = abs - distance + n;
            const std::uint8_t byte = from < abs ? history_[from] : data[from - start];
            if (byte != data[pos + n]) break;
            ++n;
        }
        return n;
    };
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::uint32_t best_len = 0;
        int best_rep = -1;
        for (int r = 0; r < 4; ++r) {
            const std::uint32_t n = common(pos, reps_[r]);
            if (n > best_len) {
                best_len = n;
                best_rep = r;
            }
        }
        std::uint32_t new_distance = 0;
        if (pos + 2 < data.size()) {
            // Different bytes can share a key, so common() compares the real bytes; a collision
            // can only lose a match. The table stores start + pos itself, so the difference below
            // is the distance.
            const std::uint32_t seen = recent[key(pos)];
            if (seen != 0xFFFFFFFFu) {
                const std::uint32_t distance = static_cast<std::uint32_t>(start + pos - seen);
                const std::uint32_t n = common(pos, distance);
                // A new distance must win by at least two bytes, since it also has to code its
                // slot and footer. Against a repeat of 2 bytes, 3 is not enough and 4 is.
                if (n > best_len + 1) {
                    best_len = n;
                    best_rep = -1;
                    new_distance = distance;
                }
            }
        }
        const std::uint32_t advance = best_len >= 2 ? best_len : 1;
        // Entered after the lookup, or the position would find itself. Every position that is
        // passed goes in, as long as three bytes remain for its key.
        for (std::uint32_t i = 0; i < advance && pos + i + 2 < data.size(); ++i) {
            recent[key(pos + i)] = static_cast<std::uint32_t>(start + pos + i);
        }
        if (best_len >= 2 && new_distance != 0) {
            match(new_distance, best_len);
        } else if (best_len >= 2) {
            rep(static_cast<unsigned>(best_rep), best_len);
        } else {
            literal(data[pos]);
        }
        pos += advance;
    }
}

std::vector<std::uint8_t> LzmaEncoder::finish() {
    // One call writes the cached byte and four more push out the 32 bits left in low_. No end
    // marker is coded, so the decoder must know the size.
    for (int i = 0; i < 5; ++i) shift_low();
    return std::move(out_);
}

// A tag byte is reserved when its first bit is needed and filled in later, while whole bytes are
// appended behind it. A first byte A and a literal B give A, tag, B, and the tag's other seven
// bits serve the next operations. used_ starts at 8 so that the first bit opens a tag.
void LoaderStreamEncoder::bit(unsigned value) {
    if (used_ == 8) {
        tag_ = out_.size();
        out_.push_back(0);
        used_ = 0;
    }
    if (value) out_[tag_] = static_cast<std::uint8_t>(out_[tag_] | (0x80 >> used_));
    ++used_;
}

void LoaderStreamEncoder::byte(std::uint8_t value) { out_.push_back(value); }

// The top bit is implied; each lower bit is followed by 1 if more come, else 0. The value 5
// becomes 0, 1, 1, 0. A value of 1 would write nothing, leaving no stop bit to read.
void LoaderStreamEncoder::gamma(std::uint32_t value) {
    if (value < 2) throw std::invalid_argument("gamma numbers start at 2");
    const unsigned top = bit_width(value) - 1;
    for (unsigned i = top; i-- > 0;) {
        bit((value >> i) & 1);
        bit(i > 0 ? 1 : 0);
    }
}

void LoaderStreamEncoder::first(std::uint8_t value) { byte(value); }

void LoaderStreamEncoder::literal(std::uint8_t value) {
    bit(0);
    byte(value);
    base_ = 2;
}

void LoaderStreamEncoder::near_byte(unsigned offset) {
    bit(1);
    bit(1);
    bit(1);
    for (int i = 3; i >= 0; --i) bit((offset >> i) & 1);
    base_ = 2;
}

// Offset and length share one byte: offset 5 with length 3 gives 11. Offset 0 with length 2 would
// give the 0 that end() writes.
void LoaderStreamEncoder::short_match(unsigned offset, unsigned length) {
    bit(1);
    bit(1);
    bit(0);
    byte(static_cast<std::uint8_t>((offset << 1) | (length - 2)));
    last_offset_ = offset;
    base_ = 1;
}

void LoaderStreamEncoder::end() {
    bit(1);
    bit(1);
    bit(0);
    byte(0);
}

void LoaderStreamEncoder::match(std::uint32_t offset, std::uint32_t length) {
    bit(1);
    bit(0);
    // With base_ 2 the lowest number here is 3, which leaves 2 to mean the last offset again.
    // Right after a match base_ is 1 and new offsets start at 2. Offset 300 after a literal codes
    // 1 + 2 + 1 = 4, then the byte 44.
    gamma((offset >> 8) + base_ + 1);
    byte(static_cast<std::uint8_t>(offset));
    // The stored length must still be 2 or more, so the shortest match is 4 below offset 128, 2 up
    // to 1279, 3 up to 31999 and 4 from there on. Length 3 at offset 50 makes gamma() throw, with
    // part of the code already written.
    std::uint32_t stored = length;
    if (offset >= 32000 || offset < 128) {
        stored -= 2;
    } else if (offset >= 1280) {
        stored -= 1;
    }
    gamma(stored);
    last_offset_ = offset;
    base_ = 1;
}

void LoaderStreamEncoder::rep_match(std::uint32_t length) {
    bit(1);
    bit(0);
    gamma(base_);
    gamma(length);
    base_ = 1;
}

// Tries every offset up to 3000 at each position and keeps the nearest of equally long matches.
// Empty input writes nothing, not even the end code.
void LoaderStreamEncoder::greedy(const std::vector<std::uint8_t>& data) {
    if (data.empty()) return;
    first(data[0]);
    std::size_t pos = 1;
    while (pos < data.size()) {
        std::uint32_t best_len = 0, best_offset = 0;
        for (std::uint32_t offset = 1; offset <= std::min<std::size_t>(pos, 3000); ++offset) {
            std::uint32_t n = 0;
            while (pos + n < data.size() && data[pos + n - offset] == data[pos + n]) ++n;
            if (n > best_len) {
                best_len = n;
                best_offset = offset;
            }
        }
        // These are the shortest lengths match() can store in each band; raising the offset limit
        // to 32000 would need a fourth case.
        const std::uint32_t minimum = best_offset < 128 ? 4 : best_offset < 1280 ? 2 : 3;
        if (base_ == 2 && best_offset == last_offset_ && best_len >= 2) {
            rep_match(best_len);
        } else if (best_len >= minimum) {
            match(best_offset, best_len);
        } else if (best_len >= 2 && best_offset < 128) {
            best_len = std::min<std::uint32_t>(best_len, 3);
            short_match(best_offset, best_len);
        } else {
            best_len = 1;
            // A zero byte takes 7 bits this way, against 9 as a literal.
            if (data[pos] == 0) {
                near_byte(0);
            } else {
                literal(data[pos]);
            }
        }
        pos += best_len;
    }
    end();
}

std::vector<std::uint8_t> valid_loader_metadata() {
    namespace pc = velora_pecompact;
    std::vector<std::uint8_t> metadata(pc::kLoaderMetadataSize);
    // The pattern repeats every 97 * 5 = 485 bytes, within the reach of the loader encoder's
    // search, so it packs well. The fixed fields are stored afterwards, as the fill covers their
    // places too.
    for (std::size_t i = 0; i < metadata.size(); ++i) metadata[i] = static_cast<std::uint8_t>((i % 97) * (i % 5));
    Bytes::store32(metadata.data() + pc::kLoaderSectionsEndField, pc::kLoaderSectionsEnd);
    Bytes::store32(metadata.data() + pc::kLoaderCountField, pc::kLoaderCount);
    return metadata;
}

std::vector<std::uint8_t> build_packed_file(const std::vector<std::uint8_t>& unpacked,
                                            const std::vector<std::uint8_t>& metadata,
                                            const std::vector<std::uint8_t>& tail,
                                            const std::vector<std::uint8_t>& head) {
    namespace pc = velora_pecompact;
    if (head.size() > pc::kLzmaBlockOffset || tail.size() > pc::kTailSize) {
        throw std::invalid_argument("packed file parts too large");
    }
    std::vector<std::uint8_t> file(pc::kPackedSize, 0);
    std::copy(head.begin(), head.end(), file.begin());
    // The tail goes in first because the moved header bytes and the loader stream are written over
    // it below.
    std::copy(tail.begin(), tail.end(), file.begin() + pc::kTailOffset);

    LzmaEncoder lzma(8);
    lzma.greedy(unpacked);
    const std::vector<std::uint8_t> range_data = lzma.finish();
    if (range_data.size() > pc::kLzmaBlockSize - pc::kLzmaHeaderSize) {
        throw std::invalid_argument("unpacked stream does not compress enough");
    }
    std::uint8_t header[pc::kLzmaHeaderSize] = {};
    Bytes::store32(header, static_cast<std::uint32_t>(unpacked.size()));
    header[4] = pc::kLzmaProperties;
    std::copy(std::begin(header), std::end(header), file.begin() + pc::kLzmaBlockOffset);
    std::copy(range_data.begin(), range_data.end(), file.begin() + pc::kLzmaBlockOffset + pc::kLzmaHeaderSize);
    // The packer moved the header's first bytes away and left others in place.
    std::copy(header, header + pc::kMovedHeaderSize, file.begin() + pc::kMovedHeaderOffset);
    // Only after both copies of the header are made may its first bytes be overwritten here; the
    // header bytes past kMovedHeaderSize stay readable in place.
    std::fill_n(file.begin() + pc::kLzmaBlockOffset, pc::kMovedHeaderSize, 0xCC);

    LoaderStreamEncoder loader;
    loader.greedy(metadata);
    if (loader.bytes().size() > pc::kLoaderDataSize) throw std::invalid_argument("loader metadata too large");
    // A stream shorter than its area leaves the bytes already in the file behind it.
    std::copy(loader.bytes().begin(), loader.bytes().end(), file.begin() + pc::kLoaderDataOffset);
    return file;
}

}  // namespace velora::test_support
