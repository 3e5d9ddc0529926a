// The ranking list's add and display over a common block, records book,
// entries and globals of any value. The input gives the owner word
// (4 bytes), the globals block (64), the frame step (4, float bits), one
// byte whose bits 0 to 4 are the number of adds (up to 16, so a full list
// is reached) and whose bit 7 keeps the book view empty, then the adds'
// entries (48 bytes each); the rest is repeated over the whole common
// block and the book. The list is constructed, the rows are added, shown,
// ticked and displayed twice. Every slot ends in success or with a fault
// latched in the board's record, as a board slot latches it; anything else
// is a crash.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/readers/fuzz_support.h"
#include "tests/frontend/ranking_rows_fixture.h"

namespace {

using namespace velora::ranking_rows_fixture;

constexpr std::size_t kHead = 4 + 64 + 4 + 1;
constexpr std::size_t kEntryBytes = 48;

// One slot: true, or false with a fault latched.
template <class Body>
bool slot(Rig& rig, Body&& body) {
    rig.state.fault = 0;
    const bool ok = rk::slot_edge(rig.state, rig.services, 0xFFFFFFFF, body);
    if (!ok && rig.state.fault == 0) __builtin_trap();
    if (ok && rig.state.fault != 0) __builtin_trap();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, kHead> head{};
    std::memcpy(head.data(), data, size < kHead ? size : kHead);
    const std::size_t adds = (head[72] & 0x1F) % 17;
    const bool book = (head[72] & 0x80) == 0;

    auto rig = std::make_unique<Rig>(book);
    rig->log.reserve(4096);
    std::memcpy(rig->owner.data() + 524, head.data(), 4);
    std::memcpy(rig->globals.data(), head.data() + 4, 64);
    std::memcpy(&rig->services.step, head.data() + 68, 4);
    std::size_t at = kHead + adds * kEntryBytes;
    if (at < size) {
        const std::size_t n = size - at;
        velora::fuzz::repeat_fill(rig->common->data(), rig->common->size(), data + at, n);
        velora::fuzz::repeat_fill(rig->book.data(), rig->book.size(), data + at, n);
    }

    if (!slot(*rig, [&] { return rk::frontend_rankings_list_construct_51e080(rig->view(), rig->services); }))
        return 0;
    for (std::size_t i = 0; i < adds; ++i) {
        rk::EntryWords entry_words{};
        const std::size_t from = kHead + i * kEntryBytes;
        if (from + kEntryBytes <= size) std::memcpy(entry_words.data(), data + from, kEntryBytes);
        slot(*rig, [&] { return rk::frontend_rankings_list_add_51e140(rig->view(), entry_words, rig->services); });
    }
    slot(*rig, [&] { return rk::frontend_rankings_list_fill_51f280(rig->view(), 0, 0, true, rig->services); });
    for (int frame = 0; frame < 2; ++frame) {
        velora::platform::frontend_rankings_clear_output(rig->state);
        rig->ui.error = 0;
        slot(*rig, [&] { return rk::frontend_rankings_list_tick_51ec80(rig->view(), rig->services); });
        slot(*rig, [&] {
            return rk::frontend_rankings_list_display_51edc0(rig->view(), rig->state, rig->services);
        });
    }
    return 0;
}
