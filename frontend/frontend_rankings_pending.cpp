// Routines of the rankings family whose native bodies are still to come.
// Each refuses with the fault of its own game routine, so a board that
// reaches one stops there with that address latched.
#include "frontend/frontend_rankings_shared.h"

namespace velora::platform::rankings {

// ---------------------------------------------------------------------------
// Shared helpers and the list widget

void call(FrontendRankingServices&, driving::Bytes, std::uint32_t routine, const std::uint32_t*, std::size_t,
          std::uint32_t& out) {
    out = 0;
    fault(routine);
}

void call(FrontendRankingServices&, driving::Bytes, std::uint32_t routine) { fault(routine); }

void configure_commit(FrontendRankingServices&, driving::Bytes, const std::array<std::uint32_t, 11>&) {
    fault(0x465860);
}

void labels(FrontendRankingServices&, const std::array<std::uint32_t, 8>&) { fault(0x440EA0); }

std::uint32_t label_word(driving::Bytes, std::uint32_t, std::uint32_t) { fault(0x4464B0); }

void text_apply_format(driving::Bytes, driving::Bytes) { fault(0x48EE80); }

void text_printf(driving::Bytes, const char*, std::size_t) { fault(0x48EE80); }

std::uint32_t unlocked_4474e0(const LicenseRecord&, std::uint32_t) { fault(0x4474E0); }

std::uint32_t owner_word_get(driving::Bytes owner) { return owner.u32(524); }

void owner_word_set(driving::Bytes owner, std::uint32_t value) { owner.put32(524, value); }

driving::Bytes flag_row(driving::Bytes, std::int32_t) { fault(0x51F280); }

void board_labels(const Board&, FrontendRankingServices&) { fault(0x440EA0); }

void board_restore(const Board&, FrontendRankingServices&, bool, std::int32_t, std::int32_t, std::int32_t) {
    fault(0x51F280);
}

void board_put(driving::Bytes object, std::uint32_t offset, std::uint32_t value) { object.put32(offset, value); }

void board_highlight(const Board&, bool, std::int32_t, std::int32_t) { fault(0x51F280); }

void release_list_records(driving::Bytes, FrontendRankingServices&) { fault(0x51C600); }

const std::array<FrameEntry, 150> Frames5e70f8{};

driving::Bytes rec(driving::Bytes, std::size_t bank, std::int32_t) {
    fault(bank == list::kBankA ? 0x51E140 : 0x51F280);
}

bool frontend_rankings_list_construct_51e080(driving::Bytes, FrontendRankingServices&) { fault(0x51E080); }

bool record_construct_51c050(driving::Bytes, FrontendRankingServices&) { fault(0x51C050); }

bool frontend_rankings_list_reset_51c440(driving::Bytes, std::int32_t, bool, FrontendRankingServices&) {
    fault(0x51C440);
}

bool frontend_rankings_list_fill_51f280(driving::Bytes, std::int8_t, std::int8_t, bool, FrontendRankingServices&) {
    fault(0x51F280);
}

bool frontend_rankings_list_tick_51ec80(driving::Bytes, FrontendRankingServices&) { fault(0x51EC80); }

void list_scroll(driving::Bytes, std::int32_t, std::int32_t, bool, FrontendRankingServices&) { fault(0x51F280); }

void list_filter_51f460(driving::Bytes, std::int8_t, bool, bool, FrontendRankingServices&) { fault(0x51F460); }

void list_release_51c600(driving::Bytes, FrontendRankingServices&) { fault(0x51C600); }

}  // namespace velora::platform::rankings
