/*
 * Keeps the renderer's fixed-address words in separate ranges and reads or writes them as words,
 * floats, bytes or matrices. The constructor zeroes the ranges and then builds a byte table that
 * leads from an address straight to its range; the linear search finds words without the table and
 * throws for addresses in no range. Matrices are copied as one block when a single range holds
 * them, and word by word otherwise. The render pass functions store their records through the same
 * words.
 */
#include "render/pc_render_globals.h"

#include "render/embedded_shader_data.h"
#include "render/render_local.h"

#include <cstring>
#include <stdexcept>

namespace velora::platform {
namespace {

using render_local::bits;

struct RangeRow {
    std::uint32_t address;
    std::uint32_t size;
};

// In construction order; the position is the range number.
constexpr RangeRow kRanges[] = {
    {0x897D30, 48},    {0x89A4F8, 96},  {0x8A89F0, 16},  {0x89B5B4, 1940}, {0x89BDB4, 12344},
    {0x8A8A00, 604},   {0x95AEE8, 40},  {0x95BF40, 280}, {0x95D860, 1700}, {0x740C98, 8},
    {0x8999A4, 12},    {0x860D28, 408}, {0x893D20, 4},   {0x95AFC4, 12},
};

using render_local::kShaderSwitch;

[[noreturn]] void outside() { throw std::out_of_range("PC renderer global outside the modelled ranges"); }

// Copies the bits instead of converting the number: 0x3F800000 becomes 1.0.
float bits_float(std::uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

}  // namespace

PcRenderGlobals::PcRenderGlobals() {
    ranges_.reserve(std::size(kRanges));
    for (const RangeRow& row : kRanges) ranges_.push_back(Range{row.address, row.size, std::vector<std::uint32_t>(row.size / 4, 0u)});
    // Has to follow the loop, since the table is a snapshot of the ranges as they are now.
    build_table();
    object_keys_.max_load_factor(1.0f);
    w(kShaderSwitch) = pc_shader_data_u32(kShaderSwitch);
}

void PcRenderGlobals::build_table() {
    index_.clear();
    index_base_ = 0;
    // A range number takes one byte and 0xFF means no range, so a larger set goes without a table.
    if (ranges_.empty() || ranges_.size() > 254) return;
    std::uint64_t low = ranges_[0].address, top = 0;
    for (const Range& r : ranges_) {
        low = std::min<std::uint64_t>(low, r.address);
        top = std::max<std::uint64_t>(top, std::uint64_t{r.address} + r.size);
    }
    index_base_ = static_cast<std::uint32_t>(low & ~std::uint64_t{3});
    // One byte per word from the lowest range to the highest, gaps included: the rows above need
    // 554139 bytes.
    index_.assign(static_cast<std::size_t>((top - index_base_ + 3) / 4), 0xFF);
    // Runs from the last range to the first, so where ranges overlap the lowest number wins, as in
    // w_search.
    for (std::size_t n = ranges_.size(); n-- > 0;) {
        const Range& r = ranges_[n];
        if (r.address & 3u) continue;
        // Only words the range really holds: a size that is not a multiple
        // of 4 leaves no partial word behind its last one.
        for (std::uint64_t i = 0; i < r.words.size(); ++i)
            index_[static_cast<std::size_t>((r.address - index_base_) / 4 + i)] = static_cast<std::uint8_t>(n);
    }
}

std::uint32_t& PcRenderGlobals::w_search(std::uint32_t address) {
    if (address & 3u) throw std::invalid_argument("unaligned PC renderer global");
    for (Range& r : ranges_) {
        if (address >= r.address && address - r.address < r.size) {
            const std::uint32_t i = (address - r.address) / 4;
            if (i < r.words.size()) return r.words[i];
        }
    }
    outside();
}

float PcRenderGlobals::f(std::uint32_t address) const { return bits_float(w(address)); }

void PcRenderGlobals::putf(std::uint32_t address, float value) { w(address) = bits(value); }

std::uint8_t PcRenderGlobals::byte(std::uint32_t address) const {
    // The lowest address is the lowest byte of the word, so an address ending in 1 is shifted by
    // 8.
    return static_cast<std::uint8_t>(w(address & ~3u) >> (8 * (address & 3u)));
}

void PcRenderGlobals::put_byte(std::uint32_t address, std::uint8_t value) {
    std::uint32_t& word = w(address & ~3u);
    const unsigned shift = 8 * (address & 3u);
    // With word 0x11223344, address offset 1 and value 0xAB, the result is 0x1122AB44.
    word = (word & ~(0xFFu << shift)) | (std::uint32_t{value} << shift);
}

const PcRenderGlobals::Range* PcRenderGlobals::whole_range(std::uint32_t address, std::uint32_t bytes) const {
    // An address below the base wraps to a huge slot number, which the size test then turns away.
    const std::uint32_t slot = (address - index_base_) >> 2;
    if (slot >= index_.size() || index_[slot] == 0xFF) return nullptr;
    const Range& r = ranges_[index_[slot]];
    const std::uint64_t offset = address - r.address;
    if (std::uint64_t{r.size} < offset + bytes || std::uint64_t{r.words.size()} * 4 < offset + bytes) return nullptr;
    return &r;
}

std::array<float, 16> PcRenderGlobals::matrix(std::uint32_t address) const {
    std::array<float, 16> m{};
    // Called just for its exception: an unaligned address throws there before anything is read.
    if (address & 3u) const_cast<PcRenderGlobals*>(this)->w_search(address);
    if (const Range* r = whole_range(address, 64)) {
        std::memcpy(m.data(), r->words.data() + (address - r->address) / 4, 64);
        return m;
    }
    // Handles a matrix that crosses from one range into the next. At 0x8A89F0 the first 16 bytes
    // fill one range and the rest lies in the one starting at 0x8A8A00.
    for (std::uint32_t i = 0; i < 16; ++i) m[i] = f(address + 4 * i);
    return m;
}

void PcRenderGlobals::put_matrix(std::uint32_t address, const std::array<float, 16>& m) {
    if (address & 3u) w_search(address);
    if (const Range* r = whole_range(address, 64)) {
        std::memcpy(ranges_[static_cast<std::size_t>(r - ranges_.data())].words.data() + (address - r->address) / 4,
                    m.data(), 64);
        return;
    }
    for (std::uint32_t i = 0; i < 16; ++i) putf(address + 4 * i, m[i]);
}

std::uint32_t PcRenderGlobals::object_key(std::uint32_t first, std::uint32_t second) {
    const std::uint64_t pair = (std::uint64_t{first} << 32) | second;
    if (pair == last_pair_) return last_key_;
    auto found = object_keys_.find(pair);
    if (found == object_keys_.end()) {
        // Keys count up from 0x80000001 in the order in which new pairs appear. A pair keeps its
        // key, and swapping its two halves makes a different pair.
        const auto key = static_cast<std::uint32_t>(0x80000000u | (object_keys_.size() + 1));
        found = object_keys_.emplace(pair, key).first;
    }
    last_pair_ = pair;
    last_key_ = found->second;
    return last_key_;
}

void render_pass_check_index(std::uint32_t index) {
    if (index > 1) outside();
}

// The index is checked before anything is written. Flags of 0x1000000F store 1 at offset 0, 1 at
// offset 16 (bit 28) and 15 at offset 20.
void render_pass_record_4044f0(PcRenderGlobals& globals, std::uint32_t index, std::uint32_t alpha_blending,
                               std::uint32_t alpha_test, std::uint32_t alpha_reference, std::uint32_t flags) {
    render_pass_check_index(index);
    const std::uint32_t base = kRenderPassRecords + kRenderPassRecordSize * index;
    globals.w(base + 0) = flags != 0 ? 1u : 0u;
    globals.w(base + 4) = alpha_blending;
    globals.w(base + 8) = alpha_test;
    globals.w(base + 12) = alpha_reference;
    globals.w(base + 16) = (flags >> 28) & 1u;
    globals.w(base + 20) = flags & 0xFu;
}

// Modes other than 0 and 2 all act alike. Mode 2 stores 0 at offset 20 of both records and at
// offset 0 of the second; mode 1 stores 15 and 7 at offset 20, and mode 0 stores 15 in both.
void render_pass_defaults_404540(PcRenderGlobals& globals, std::uint32_t mode) {
    const std::uint32_t r0 = kRenderPassRecords, r1 = kRenderPassRecords + kRenderPassRecordSize;
    globals.w(r0 + 0) = 1;
    globals.w(r0 + 4) = 0;
    globals.w(r0 + 8) = (mode == 0 || mode == 2) ? 0u : 1u;
    globals.w(r0 + 12) = 128;
    globals.w(r0 + 16) = 1;
    globals.w(r0 + 20) = mode == 2 ? 0u : 15u;
    globals.w(r1 + 0) = mode == 2 ? 0u : 1u;
    globals.w(r1 + 4) = 1;
    globals.w(r1 + 8) = 0;
    globals.w(r1 + 12) = 8;
    globals.w(r1 + 16) = 0;
    globals.w(r1 + 20) = mode == 0 ? 15u : (mode == 2 ? 0u : 7u);
}

}  // namespace velora::platform
