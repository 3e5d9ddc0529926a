// Every unported screen routine: reported once as a missing service, false,
// with its own x86 address as its services' missing routine (an earlier
// one stays).
#include "frontend/frontend_unported_screens.h"

#include "frontend/frontend_category_screens.h"
#include "frontend/frontend_fixed_choice.h"
#include "frontend/frontend_title_owner.h"
#include "frontend/frontend_welcome.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

// A `missing` of 0 means nothing has been recorded yet, so only the first address is stored. If
// welcome init (0x4C5180) is called before welcome control (0x4C5210) on the same services, both
// answer false and `missing` stays 0x4C5180. The report is made on each call, whatever was latched
// before.
bool unported(const char* routine, std::uint32_t address, std::uint32_t& missing) {
    driving::service_hole(routine, "native rewrite");
    if (missing == 0) missing = address;
    return false;
}

// For routines with a result word: it is set to 0 first, so a caller that reads it despite the
// false answer does not see an old value.
bool unported(const char* routine, std::uint32_t address, std::uint32_t& missing, std::uint32_t& result) {
    result = 0;
    return unported(routine, address, missing);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The unnamed parameters, here and in the functions below, are neither read nor written, so
// records and state objects come back as they went in.
bool frontend_welcome_init_4c5180(driving::Bytes, FrontendWelcomeServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_welcome_init_4c5180", 0x4C5180, s.missing);
}

bool frontend_welcome_control_4c5210(driving::Bytes, FrontendWelcomeServices& s, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_welcome_control_4c5210", 0x4C5210, s.missing, result);
}

// Kind 2 is reported as 0x4C5A50 and every other value, 0 included, as 0x4C5620. Each has its own
// name string, so the reports can be told apart. The pointer and length are not looked at, so a
// null record is no special case.
bool fixed_choice_tick(std::uint8_t*, std::size_t, std::uint32_t kind, FixedChoiceServices& s,
                       std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    if (kind == 2) return unported("fixed_choice_tick 4C5A50", 0x4C5A50, s.missing, result);
    return unported("fixed_choice_tick 4C5620", 0x4C5620, s.missing, result);
}

// The unnamed word before the services is left as the caller had it; unlike the result of the
// control functions, it is not set to 0. The missions constructor below does the same.
bool frontend_categories_construct_4e8130(FrontendCategoryState&, std::uint32_t&, FrontendCategoryServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_categories_construct_4e8130", 0x4E8130, s.missing);
}

bool frontend_categories_init_4e8760(FrontendCategoryState&, FrontendCategoryServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_categories_init_4e8760", 0x4E8760, s.missing);
}

// Construct, init, control and display share the `missing` word of one services object, so it
// names whichever was called first, not the latest.
bool frontend_categories_control_4e8780(FrontendCategoryState&, FrontendCategoryServices& s,
                                        std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_categories_control_4e8780", 0x4E8780, s.missing, result);
}

bool frontend_categories_display_4e8c60(FrontendCategoryState&, FrontendCategoryServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_categories_display_4e8c60", 0x4E8C60, s.missing);
}

bool frontend_missions_construct_4e9160(FrontendMissionState&, std::uint32_t&, FrontendMissionServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_missions_construct_4e9160", 0x4E9160, s.missing);
}

bool frontend_missions_init_4e92d0(FrontendMissionState&, FrontendMissionServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_missions_init_4e92d0", 0x4E92D0, s.missing);
}

bool frontend_missions_control_4e9360(FrontendMissionState&, FrontendMissionServices& s, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_missions_control_4e9360", 0x4E9360, s.missing, result);
}

bool frontend_missions_display_4e95a0(FrontendMissionState&, FrontendMissionServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_missions_display_4e95a0", 0x4E95A0, s.missing);
}

// There is no output word here, so the false answer and the latched address are all the caller
// learns.
bool frontend_vehicle_menu_construct_4c8de0(FrontendCarSelect&, FrontendVehicleMenuServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_vehicle_menu_construct_4c8de0", 0x4C8DE0, s.missing);
}

bool frontend_vehicle_menu_init_4c9010(FrontendCarSelect&, FrontendVehicleMenuServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_vehicle_menu_init_4c9010", 0x4C9010, s.missing);
}

bool frontend_vehicle_menu_control_4c9290(FrontendCarSelect&, FrontendVehicleMenuServices& s,
                                          std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_vehicle_menu_control_4c9290", 0x4C9290, s.missing, result);
}

bool frontend_vehicle_menu_display_4c8d70(FrontendCarSelect&, FrontendVehicleMenuServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_vehicle_menu_display_4c8d70", 0x4C8D70, s.missing);
}

// Suspending answers false as well, so a caller must not take false to mean that the menu is still
// open.
bool frontend_vehicle_menu_suspend_4c8d90(FrontendCarSelect&, FrontendVehicleMenuServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("frontend_vehicle_menu_suspend_4c8d90", 0x4C8D90, s.missing);
}

// The latch is passed directly, not inside a services object. It is the second of two neighbouring
// words of the same type, and only that one is written, so swapping them at a call would compile
// and latch the address in the wrong place.
bool ranking_selector_construct_4d9010(std::uint8_t*, std::size_t, std::uint32_t&, std::uint32_t& missing) {
    using namespace VLR_UNITY_ID;
    return unported("ranking_selector_construct_4d9010", 0x4D9010, missing);
}

// The selector latches in the same kind of services object as `fixed_choice_tick`. If both use one
// object and the tick for kind 2 came first, `missing` stays 0x4C5A50. The globals are left
// untouched.
bool ranking_selector_init_4d8ee0(driving::Bytes, FixedChoiceServices& s, RankingSelectorGlobals&) {
    using namespace VLR_UNITY_ID;
    return unported("ranking_selector_init_4d8ee0", 0x4D8EE0, s.missing);
}

bool ranking_selector_control_4d90a0(driving::Bytes, FixedChoiceServices& s, RankingSelectorGlobals&,
                                     std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    return unported("ranking_selector_control_4d90a0", 0x4D90A0, s.missing, result);
}

bool ranking_selector_suspend_4d8fd0(driving::Bytes, FixedChoiceServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("ranking_selector_suspend_4d8fd0", 0x4D8FD0, s.missing);
}

bool title_owner_init_4d5d00(driving::Bytes, std::uint32_t, std::uint32_t, driving::Bytes, TitleOwnerServices& s) {
    using namespace VLR_UNITY_ID;
    return unported("title_owner_init_4d5d00", 0x4D5D00, s.missing);
}

// The result is 0 on each call, so only the false answer sets this apart from a tick that had
// nothing to report.
bool title_owner_tick_4d8c50(driving::Bytes, TitleOwnerServices& s, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    return unported("title_owner_tick_4d8c50", 0x4D8C50, s.missing, result);
}

}  // namespace velora::platform
