// The board screens are not ported yet. Each routine refuses as an
// unported routine does: one service-hole line, and its own address as the
// routine the call could not serve, so the board's entry latches it.
#include "frontend/frontend_rankings.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {

// Returning false from the helper lets each routine refuse in a single return statement. A routine
// that gains a real body should stop calling this, since the call overwrites fault_out even when
// the work itself succeeded.
bool unported(FrontendRankingServices& services, std::uint32_t routine, const char* name) {
    driving::service_hole(name, "native rewrite");
    services.fault_out = routine;
    return false;
}

}  // namespace

// The board is taken by reference but left unnamed, which keeps the signature in place for callers
// while making it plain that the refusal does not touch it.
bool frontend_rankings_construct_4cb300(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CB300, "frontend_rankings_construct_4cb300");
}

bool frontend_rankings_destroy_4caeb0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CAEB0, "frontend_rankings_destroy_4caeb0");
}

bool frontend_rankings_init_4caf80(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CAF80, "frontend_rankings_init_4caf80");
}

bool frontend_rankings_control_4cb480(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    // Zero is a fixed filler for the refused case, so a caller must not read it as a choice made
    // on the board.
    result = 0;
    return unported(services, 0x4CB480, "frontend_rankings_control_4cb480");
}

bool frontend_rankings_display_4cc390(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CC390, "frontend_rankings_display_4cc390");
}

bool frontend_rankings_suspend_4ca6f0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CA6F0, "frontend_rankings_suspend_4ca6f0");
}

// The modes routines follow the same pattern with their own addresses; the hexadecimal digits in
// the suffix are the ones in the constant, so 4ce170 becomes 0x4CE170.
bool frontend_modes_construct_4ce170(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE170, "frontend_modes_construct_4ce170");
}

bool frontend_modes_destroy_4cdea0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CDEA0, "frontend_modes_destroy_4cdea0");
}

bool frontend_modes_init_4cdc10(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CDC10, "frontend_modes_init_4cdc10");
}

bool frontend_modes_control_4cdf40(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    result = 0;
    return unported(services, 0x4CDF40, "frontend_modes_control_4cdf40");
}

// Suspend takes no result reference, so the false return and fault_out are all the caller has to
// go on.
bool frontend_modes_suspend_4cdd50(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CDD50, "frontend_modes_suspend_4cdd50");
}

}  // namespace velora::platform
