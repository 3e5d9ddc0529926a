// The board screens are not ported yet. Each routine refuses as an
// unported routine does: one service-hole line, and its own address as the
// routine the call could not serve, so the board's entry latches it.
#include "frontend/frontend_rankings.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {

// The address is passed as a 32-bit number and is only stored, never called or dereferenced. It
// identifies the routine to the caller and has no other effect here.
bool unported(FrontendRankingServices& services, std::uint32_t routine, const char* name) {
    driving::service_hole(name, "native rewrite");
    services.fault_out = routine;
    return false;
}

}  // namespace

bool frontend_ghosts_construct_4cebf0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CEBF0, "frontend_ghosts_construct_4cebf0");
}

bool frontend_ghosts_destroy_4ce830(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE830, "frontend_ghosts_destroy_4ce830");
}

// Init does not depend on an earlier construct having succeeded: it inspects neither the board nor
// fault_out, and refuses the same way whatever was called before.
bool frontend_ghosts_init_4cece0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CECE0, "frontend_ghosts_init_4cece0");
}

bool frontend_ghosts_control_4cef30(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    // Cleared first because the return below ends the routine; without this line the caller's
    // variable would keep its old value after a refusal.
    result = 0;
    return unported(services, 0x4CEF30, "frontend_ghosts_control_4cef30");
}

bool frontend_ghosts_display_4ce3b0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE3B0, "frontend_ghosts_display_4ce3b0");
}

bool frontend_ghosts_suspend_4ce3e0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE3E0, "frontend_ghosts_suspend_4ce3e0");
}

// The courses routines refuse separately from the ghosts ones. After a ghosts suspend and then
// this call, fault_out holds 0x4D05E0 and the earlier 0x4CE3E0 is gone.
bool frontend_courses_construct_4d05e0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D05E0, "frontend_courses_construct_4d05e0");
}

bool frontend_courses_destroy_4d00d0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D00D0, "frontend_courses_destroy_4d00d0");
}

bool frontend_courses_init_4d01a0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D01A0, "frontend_courses_init_4d01a0");
}

bool frontend_courses_control_4d06d0(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    result = 0;
    return unported(services, 0x4D06D0, "frontend_courses_control_4d06d0");
}

bool frontend_courses_display_4cfb10(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CFB10, "frontend_courses_display_4cfb10");
}

// A refused suspend saves and changes nothing on the board, so the caller cannot treat the board
// as suspended. Its address is 0x30 above that of display, 0x4CFB10, and the two are easy to mix
// up.
bool frontend_courses_suspend_4cfb40(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CFB40, "frontend_courses_suspend_4cfb40");
}

}  // namespace velora::platform
