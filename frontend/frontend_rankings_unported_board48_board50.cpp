// The board screens are not ported yet. Each routine refuses as an
// unported routine does: one service-hole line, and its own address as the
// routine the call could not serve, so the board's entry latches it.
#include "frontend/frontend_rankings.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {

// Reporting, storing the address and returning false are kept together so that no routine in this
// file can do one without the others. The name is handed straight to service_hole as a pointer;
// the string literals passed below live for the whole run, so their lifetime is no concern.
bool unported(FrontendRankingServices& services, std::uint32_t routine, const char* name) {
    driving::service_hole(name, "native rewrite");
    services.fault_out = routine;
    return false;
}

}  // namespace

bool frontend_board48_construct_4ccfc0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CCFC0, "frontend_board48_construct_4ccfc0");
}

// False here means the board was not torn down, so a caller must not take its contents as
// released.
bool frontend_board48_destroy_4ccaf0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CCAF0, "frontend_board48_destroy_4ccaf0");
}

bool frontend_board48_init_4ccbc0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CCBC0, "frontend_board48_init_4ccbc0");
}

bool frontend_board48_control_4cd140(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    // The output is written on this path too, so the reference never comes back untouched. A
    // caller that passed in 7 gets 0 together with false.
    result = 0;
    return unported(services, 0x4CD140, "frontend_board48_control_4cd140");
}

bool frontend_board48_suspend_4cc3c0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CC3C0, "frontend_board48_suspend_4cc3c0");
}

// From here the refusals belong to the second board. Nothing is carried over from the board48
// routines except what services already holds, and fault_out is overwritten.
bool frontend_board50_construct_4da2f0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4DA2F0, "frontend_board50_construct_4da2f0");
}

bool frontend_board50_destroy_4d9cb0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D9CB0, "frontend_board50_destroy_4d9cb0");
}

bool frontend_board50_init_4d9d70(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D9D70, "frontend_board50_init_4d9d70");
}

bool frontend_board50_control_4da3f0(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    result = 0;
    return unported(services, 0x4DA3F0, "frontend_board50_control_4da3f0");
}

// Display and suspend sit only 0x30 apart, 0x4D9430 and 0x4D9460, so check the digits when editing
// either: a swapped constant would blame the wrong routine.
bool frontend_board50_display_4d9430(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D9430, "frontend_board50_display_4d9430");
}

bool frontend_board50_suspend_4d9460(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D9460, "frontend_board50_suspend_4d9460");
}

}  // namespace velora::platform
