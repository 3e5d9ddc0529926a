// Routines of the rankings family whose native bodies are still to come.
// Each refuses with the fault of its own game routine, so a board that
// reaches one stops there with that address latched.
#include "frontend/frontend_rankings_shared.h"

namespace velora::platform::rankings {


// ---------------------------------------------------------------------------
// Rows and display (frontend_rankings_rows.cpp replaces these)

bool frontend_rankings_list_add_51e140(driving::Bytes, const EntrySpec&, FrontendRankingServices&) {
    fault(0x51E140);
}

void list_add_51e140(driving::Bytes, const EntrySpec&, FrontendRankingServices&) { fault(0x51E140); }

std::uint32_t frontend_rankings_frame_51c710(std::int32_t, std::int32_t, const FrontendRankingServices&, bool& ok) {
    ok = false;
    fault(0x51C710);
}

bool frontend_rankings_list_display_51edc0(driving::Bytes, FrontendRankings&, FrontendRankingServices&) {
    fault(0x51EDC0);
}

}  // namespace velora::platform::rankings
