// The board screens are not ported yet. Each routine refuses as an
// unported routine does: one service-hole line, and its own address as the
// routine the call could not serve, so the board's entry latches it.
#include "frontend/frontend_rankings.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {

// Shared tail of the routines below. It reports the routine's name first, then leaves the address
// in fault_out and returns false, so the caller gets both the refusal and the routine behind it.
// The unnamed namespace gives the helper internal linkage, so its name cannot clash with a
// same-named helper in another source file.
bool unported(FrontendRankingServices& services, std::uint32_t routine, const char* name) {
    driving::service_hole(name, "native rewrite");
    // This is a plain store, so a later refusal replaces an earlier one: a rankings construct
    // followed by a rankings destroy leaves 0x4CAEB0, not 0x4CB300. A caller that wants the first
    // address must read it before calling again.
    services.fault_out = routine;
    return false;
}

}  // namespace

// The address appears three times, in the function's suffix, in the constant and in the string,
// and all three must agree: 4cb300 goes with 0x4CB300. A mismatch still compiles, but the
// service-hole line and fault_out would then point at different routines. The board parameter is
// unnamed because nothing is read from it or written to it, so a refused construct leaves the
// board as it came in.
bool frontend_rankings_construct_4cb300(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CB300, "frontend_rankings_construct_4cb300");
}

// A refused destroy releases nothing. Whatever the board holds stays held, and false tells the
// caller that no teardown took place.
bool frontend_rankings_destroy_4caeb0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CAEB0, "frontend_rankings_destroy_4caeb0");
}

bool frontend_rankings_init_4caf80(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CAF80, "frontend_rankings_init_4caf80");
}

bool frontend_rankings_control_4cb480(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    // Set before the refusal so that a caller reading result despite the false return sees 0 and
    // not a leftover value. The 0 is no answer from the board; the return value has to be checked
    // first.
    result = 0;
    return unported(services, 0x4CB480, "frontend_rankings_control_4cb480");
}

// There is no once-only guard here, so a caller that keeps calling display reaches service_hole on
// each call.
bool frontend_rankings_display_4cc390(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CC390, "frontend_rankings_display_4cc390");
}

bool frontend_rankings_suspend_4ca6f0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CA6F0, "frontend_rankings_suspend_4ca6f0");
}

// The ghosts routines take the same board and services types as the rankings ones. When one
// services object serves both groups, their refusals share one fault_out, and the address is what
// tells them apart.
bool frontend_ghosts_construct_4cebf0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CEBF0, "frontend_ghosts_construct_4cebf0");
}

bool frontend_ghosts_destroy_4ce830(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE830, "frontend_ghosts_destroy_4ce830");
}

bool frontend_ghosts_init_4cece0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CECE0, "frontend_ghosts_init_4cece0");
}

bool frontend_ghosts_control_4cef30(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    result = 0;
    return unported(services, 0x4CEF30, "frontend_ghosts_control_4cef30");
}

bool frontend_ghosts_display_4ce3b0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE3B0, "frontend_ghosts_display_4ce3b0");
}

bool frontend_ghosts_suspend_4ce3e0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE3E0, "frontend_ghosts_suspend_4ce3e0");
}

bool frontend_courses_construct_4d05e0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D05E0, "frontend_courses_construct_4d05e0");
}

bool frontend_courses_destroy_4d00d0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D00D0, "frontend_courses_destroy_4d00d0");
}

bool frontend_courses_init_4d01a0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D01A0, "frontend_courses_init_4d01a0");
}

// The signature differs from the neighbouring routines by the extra result reference, so control
// cannot share a function pointer type with them.
bool frontend_courses_control_4d06d0(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    result = 0;
    return unported(services, 0x4D06D0, "frontend_courses_control_4d06d0");
}

bool frontend_courses_display_4cfb10(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CFB10, "frontend_courses_display_4cfb10");
}

bool frontend_courses_suspend_4cfb40(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CFB40, "frontend_courses_suspend_4cfb40");
}

bool frontend_modes_construct_4ce170(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CE170, "frontend_modes_construct_4ce170");
}

bool frontend_modes_destroy_4cdea0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CDEA0, "frontend_modes_destroy_4cdea0");
}

// Addresses say nothing about call order: in this group init at 0x4CDC10 lies below destroy at
// 0x4CDEA0, which lies below construct at 0x4CE170.
bool frontend_modes_init_4cdc10(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CDC10, "frontend_modes_init_4cdc10");
}

bool frontend_modes_control_4cdf40(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    result = 0;
    return unported(services, 0x4CDF40, "frontend_modes_control_4cdf40");
}

bool frontend_modes_suspend_4cdd50(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CDD50, "frontend_modes_suspend_4cdd50");
}

bool frontend_board48_construct_4ccfc0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CCFC0, "frontend_board48_construct_4ccfc0");
}

bool frontend_board48_destroy_4ccaf0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CCAF0, "frontend_board48_destroy_4ccaf0");
}

bool frontend_board48_init_4ccbc0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CCBC0, "frontend_board48_init_4ccbc0");
}

bool frontend_board48_control_4cd140(FrontendRankings&, FrontendRankingServices& services, std::uint32_t& result) {
    result = 0;
    return unported(services, 0x4CD140, "frontend_board48_control_4cd140");
}

bool frontend_board48_suspend_4cc3c0(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4CC3C0, "frontend_board48_suspend_4cc3c0");
}

// The suffix after board50 is the routine's address and not part of the board's number; only
// 4da2f0 reaches fault_out, as 0x4DA2F0.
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

bool frontend_board50_display_4d9430(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D9430, "frontend_board50_display_4d9430");
}

bool frontend_board50_suspend_4d9460(FrontendRankings&, FrontendRankingServices& services) {
    return unported(services, 0x4D9460, "frontend_board50_suspend_4d9460");
}

}  // namespace velora::platform
