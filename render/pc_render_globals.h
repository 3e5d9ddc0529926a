// The game renderer's globals. The game keeps them in its data area
// (0x740000 to 0x960000); the native renderer keeps the ranges it uses as
// host word arrays and reaches each global by its x86 address. Other
// modules rely on w_search and putf, and may keep the host address of a
// word for the life of the object: a range's words never move.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace velora::platform {

class PcRenderGlobals {
public:
    struct Range {
        std::uint32_t address = 0;
        std::uint32_t size = 0;
        std::vector<std::uint32_t> words;
    };
    struct PixelProgram {
        std::uint32_t checksum = 0;
        std::uint32_t pixel_shader = 0;
    };
    struct ProgramCacheEntry {
        std::array<std::uint8_t, 264> key{};
        std::uint32_t checksum = 0;
        std::uint8_t valid = 0;
    };

    PcRenderGlobals();
    PcRenderGlobals(const PcRenderGlobals&) = delete;
    PcRenderGlobals& operator=(const PcRenderGlobals&) = delete;

    // Rebuilds the word index from the ranges; with no range or more than
    // 254 every lookup searches.
    void build_table();

    std::uint32_t& w(std::uint32_t address) {
        if ((address & 3u) == 0) {
            const std::uint32_t slot = (address - index_base_) >> 2;
            if (slot < index_.size()) {
                const std::uint8_t r = index_[slot];
                if (r != 0xFF) {
                    Range& range = ranges_[r];
                    return range.words[(address - range.address) >> 2];
                }
            }
        }
        return w_search(address);
    }
    const std::uint32_t& w(std::uint32_t address) const { return const_cast<PcRenderGlobals*>(this)->w(address); }
    // Unaligned: std::invalid_argument; in no range: std::out_of_range.
    std::uint32_t& w_search(std::uint32_t address);

    float f(std::uint32_t address) const;
    void putf(std::uint32_t address, float value);
    std::uint8_t byte(std::uint32_t address) const;
    void put_byte(std::uint32_t address, std::uint8_t value);
    std::array<float, 16> matrix(std::uint32_t address) const;
    void put_matrix(std::uint32_t address, const std::array<float, 16>& m);
    std::uint32_t object_key(std::uint32_t first, std::uint32_t second);

    const std::vector<Range>& ranges() const { return ranges_; }

    std::vector<float> morph_values;
    std::unordered_map<std::uint32_t, std::uint32_t> declaration_strides;

    // State of the material code.
    std::array<float, 4> light_product{};
    std::vector<PixelProgram> pixel_programs;
    std::array<ProgramCacheEntry, 8> program_cache{};
    std::uint32_t program_cache_next = 0;

private:
    // The range holding all `bytes` from an aligned address, or null.
    const Range* whole_range(std::uint32_t address, std::uint32_t bytes) const;

    std::vector<Range> ranges_;
    std::vector<std::uint8_t> index_;
    std::uint32_t index_base_ = 0;
    std::unordered_map<std::uint64_t, std::uint32_t> object_keys_;
    std::uint64_t last_pair_ = ~std::uint64_t{0};
    std::uint32_t last_key_ = 0;
};

// Thrown for a render-pass index other than 0 or 1, before anything is
// written.
void render_pass_check_index(std::uint32_t index);
void render_pass_record_4044f0(PcRenderGlobals& globals, std::uint32_t index, std::uint32_t alpha_blending,
                               std::uint32_t alpha_test, std::uint32_t alpha_reference, std::uint32_t flags);
void render_pass_defaults_404540(PcRenderGlobals& globals, std::uint32_t mode);

inline constexpr std::uint32_t kRenderPassRecords = 0x897D30;
inline constexpr std::uint32_t kRenderPassRecordSize = 24;

}  // namespace velora::platform
