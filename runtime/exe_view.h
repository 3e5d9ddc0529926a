// Reads of the game's constant tables, strings and descriptors by x86
// address, over ranges of the installed executable image (and, in views of
// their own, relocated data blobs placed at guest addresses); the runtime
// asset lookup the loaders share; and the record of the first routine the
// scene owner could not have answered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

struct LoaderAssetRecord;
struct NativeEventFunction36State;
struct NativeStartModeState;

// An ordered list of guest ranges; a read takes the first range that serves
// it, so earlier ranges shadow later ones.
class PcAddressView {
public:
    struct Range {
        std::uint32_t address = 0;
        const std::uint8_t* bytes = nullptr;  // null: the range is known but holds nothing yet
        std::uint64_t length = 0;
    };

    // Strings end at this many bytes even without a NUL.
    static constexpr std::uint32_t kStringLimit = 200;

    void add(std::uint32_t address, const std::uint8_t* bytes, std::uint64_t length);
    // Appends the image's embedded ranges in their order.
    void add_exe();

    // The little-endian word at `address` from the first range that holds
    // all four bytes of it. False, with `out` unchanged, when no range does
    // or that range has no bytes.
    bool u32(std::uint32_t address, std::uint32_t& out) const;

    // The NUL-ended string at `address`, each byte from the first range
    // covering it; ends at a NUL, an uncovered byte, a covering range without
    // bytes, or after kStringLimit bytes.
    std::string string(std::uint32_t address) const;

    const std::vector<Range>& ranges() const { return ranges_; }

private:
    std::vector<Range> ranges_;
};

// The process-wide view of the executable image, built on first use.
const PcAddressView& exe_view();

// The word at `word + offset` of the executable view; false when `word` is 0
// (no descriptor) or nothing serves the address.
bool read_descriptor(std::uint32_t word, std::uint32_t offset, std::uint32_t& out);

// Notes a routine the scene owner could not answer: the first one stays as
// the first missing service, the latest becomes the next service, and the
// first text given stays (a null text sets none).
void scene_owner_fault_at(NativeStartModeState& state, std::uint32_t address, const char* text);

// The loader asset (id, kind) from the installation when the frontend has
// one attached that holds it, else from the attached loader asset pack;
// null when neither has it.
const LoaderAssetRecord* runtime_asset(NativeEventFunction36State& state, std::uint32_t id, std::uint32_t kind);

}  // namespace velora::platform
