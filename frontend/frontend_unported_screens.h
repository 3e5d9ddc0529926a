// The frontend screens whose routines are not ported yet: the car select
// (the game's vehicle menu) and the ranking selector. Each routine answers
// false with its own x86 address in its services' missing word, so that
// its caller goes on as with any unported routine. The other screens'
// unported routines are declared with their screens (frontend_welcome.h,
// frontend_fixed_choice.h, frontend_category_screens.h,
// frontend_title_owner.h); every body is in frontend_unported_screens.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_fixed_choice.h"
#include "runtime/native_car_select.h"

namespace velora::platform {

// What the car select is given; `missing` keeps the first routine that could
// not be served.
struct FrontendVehicleMenuServices {
    void* user = nullptr;
    std::uint32_t missing = 0;
};

bool frontend_vehicle_menu_construct_4c8de0(FrontendCarSelect& menu, FrontendVehicleMenuServices& services);
bool frontend_vehicle_menu_init_4c9010(FrontendCarSelect& menu, FrontendVehicleMenuServices& services);
bool frontend_vehicle_menu_control_4c9290(FrontendCarSelect& menu, FrontendVehicleMenuServices& services,
                                          std::uint32_t& result);
bool frontend_vehicle_menu_display_4c8d70(FrontendCarSelect& menu, FrontendVehicleMenuServices& services);
bool frontend_vehicle_menu_suspend_4c8d90(FrontendCarSelect& menu, FrontendVehicleMenuServices& services);

// The words the ranking selector's routines share with the frontend.
struct RankingSelectorGlobals {
    driving::Bytes bytes;
};

// The ranking selector (screen code 49, 1,516 bytes); its routines use the
// fixed choices' services. The construct has none and leaves its address in
// `missing`.
bool ranking_selector_construct_4d9010(std::uint8_t* storage, std::size_t size, std::uint32_t& input_word,
                                       std::uint32_t& missing);
bool ranking_selector_init_4d8ee0(driving::Bytes selector, FixedChoiceServices& services,
                                  RankingSelectorGlobals& globals);
bool ranking_selector_control_4d90a0(driving::Bytes selector, FixedChoiceServices& services,
                                     RankingSelectorGlobals& globals, std::uint32_t& result);
bool ranking_selector_suspend_4d8fd0(driving::Bytes selector, FixedChoiceServices& services);

}  // namespace velora::platform
