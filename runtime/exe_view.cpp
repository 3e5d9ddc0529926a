/*
 * Serves reads by game address from an ordered list of byte ranges. read_descriptor goes through
 * the one shared view that exe_view builds and renews, while the fault record and the asset lookup
 * work only on the state passed to them.
 */
#include "runtime/exe_view.h"

#include "bridge/bytes.h"
#include "install/embedded_exe_ranges.h"
#include "install/loader_asset_pack.h"
#include "install/retail_asset_store.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

void PcAddressView::add(std::uint32_t address, const std::uint8_t* bytes, std::uint64_t length) {
    ranges_.push_back(Range{address, bytes, length});
}

void PcAddressView::add_exe() {
    for (const EmbeddedExeRange& row : EmbeddedExeRanges) add(row.address, row.bytes, row.length);
}

bool PcAddressView::u32(std::uint32_t address, std::uint32_t& out) const {
    for (const Range& r : ranges_) {
        if (address < r.address) continue;
        // In 64 bits: a range near the top of the address space must not
        // wrap its end around to serve a low address.
        const std::uint64_t from_start = std::uint64_t{address} - r.address;
        // Testing the length first keeps length - 4 from wrapping below zero. A 10 byte range
        // serves offsets up to 6; at 7 the search moves on, and bytes of two ranges are never
        // joined into one word.
        if (r.length < 4 || from_start > r.length - 4) continue;
        // A range without bytes ends the search, so a later range cannot answer in its place.
        if (r.bytes == nullptr) return false;
        out = driving::Bytes::load32(r.bytes + from_start);
        return true;
    }
    return false;
}

std::string PcAddressView::string(std::uint32_t address) const {
    std::string text;
    // Counting in 64 bits lets the loop end after 0xFFFFFFFF, where a 32-bit address would wrap to
    // 0 and read on.
    for (std::uint64_t at = address; text.size() < kStringLimit && at <= 0xFFFFFFFFu; ++at) {
        const Range* covering = nullptr;
        // The range is looked up afresh for each byte, so a string, unlike a word, may run from
        // one range into the next.
        for (const Range& r : ranges_) {
            if (at >= r.address && at - r.address < r.length) {
                covering = &r;
                break;
            }
        }
        if (covering == nullptr || covering->bytes == nullptr) break;
        const char c = static_cast<char>(covering->bytes[at - covering->address]);
        if (c == '\0') break;
        text.push_back(c);
    }
    return text;
}

const PcAddressView& exe_view() {
    // The rows point into the installed image, which a new installation
    // replaces: the view is rebuilt whenever the rows point elsewhere, so
    // it never reads the storage of an image given up.
    static PcAddressView view;
    static const std::uint8_t* bound = nullptr;
    static bool built = false;
    const std::uint8_t* now = EmbeddedExeRanges[0].bytes;
    // The first row's pointer stands for all the rows. The built flag is needed too, because a
    // null first pointer would equal the initial bound and leave the view empty.
    if (!built || now != bound) {
        view = PcAddressView();
        view.add_exe();
        bound = now;
        built = true;
    }
    return view;
}

bool read_descriptor(std::uint32_t word, std::uint32_t offset, std::uint32_t& out) {
    if (word == 0) return false;
    return exe_view().u32(word + offset, out);
}

void scene_owner_fault_at(NativeStartModeState& state, std::uint32_t address, const char* text) {
    if (state.first_missing_service == 0) state.first_missing_service = address;
    state.next_service = address;
    if (text != nullptr && state.fault_text.empty()) state.fault_text = text;
}

const LoaderAssetRecord* runtime_asset(NativeEventFunction36State& state, std::uint32_t id, std::uint32_t kind) {
    if (state.retail_store != nullptr) {
        if (const LoaderAssetRecord* found = retail_asset_lookup(*state.retail_store, id, kind, nullptr)) return found;
    }
    if (state.loader_pack != nullptr) return find_loader_asset(*state.loader_pack, id, kind);
    return nullptr;
}

}  // namespace velora::platform
