#include "frontend/frontend_rankings_shared.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace velora::platform {

FrontendRankingsOutput& frontend_rankings_output(FrontendRankings& state) {
    if (!state.output) state.output = std::make_shared<FrontendRankingsOutput>();
    return *state.output;
}

void frontend_rankings_clear_output(FrontendRankings& state) {
    if (!state.output) return;
    state.output->glyphs.clear();
    state.output->images.clear();
}

FrontendListImage frontend_list_image_42d280(std::uint32_t image, std::int32_t x, std::int32_t y) {
    FrontendListImage record;
    record.routine = 0x42D280;
    record.args = {0,
                   image,
                   0xFFFFFFFFu,
                   static_cast<std::uint32_t>(x),
                   static_cast<std::uint32_t>(y),
                   0,
                   0,
                   0,
                   std::bit_cast<std::uint32_t>(10.0f)};
    return record;
}

namespace rankings {

void fault(std::uint32_t address) { throw Fault{address}; }

void latch(FrontendRankings& state, FrontendRankingServices& services, std::uint32_t address) {
    state.fault = address;
    services.fault_out = address;
}

void log(const FrontendRankingServices& services, std::uint32_t routine, const void* object,
         const std::uint32_t* words, std::size_t count) {
    if (services.log == nullptr) return;
    LogEntry entry;
    entry.routine = routine;
    if (object != nullptr) {
        const auto at = reinterpret_cast<std::uintptr_t>(object);
        const auto base = reinterpret_cast<std::uintptr_t>(services.log_base);
        entry.object = static_cast<std::uint32_t>(at - base);
    }
    const std::size_t n = words == nullptr ? 0 : std::min<std::size_t>(count, entry.words.size());
    std::copy_n(words, n, entry.words.begin());
    services.log->push_back(entry);
}

void log(const FrontendRankingServices& services, std::uint32_t routine, const void* object,
         std::initializer_list<std::uint32_t> words) {
    log(services, routine, object, words.begin(), words.size());
}

std::uint8_t get8(driving::Bytes view, std::size_t offset) {
    if (!view.fits(offset, 1)) driving::Bytes::out_of_view(offset, 1, view.size);
    return view.data[offset];
}

void put8(driving::Bytes view, std::size_t offset, std::uint8_t value) {
    if (!view.fits(offset, 1)) driving::Bytes::out_of_view(offset, 1, view.size);
    view.data[offset] = value;
}

void put16(driving::Bytes view, std::size_t offset, std::uint16_t value) {
    if (!view.fits(offset, 2)) driving::Bytes::out_of_view(offset, 2, view.size);
    view.data[offset] = static_cast<std::uint8_t>(value);
    view.data[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace rankings
}  // namespace velora::platform
