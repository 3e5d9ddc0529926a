/*
 * Builds the title screen's object in place, over bytes the caller owns, by running one
 * constructor after another at fixed offsets of the view. The size check at the top covers the
 * whole object, so the answers of the part constructors are dropped.
 */
#include "frontend/frontend_title_owner.h"

#include "frontend/frontend_base.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_ui_resources.h"
#include "frontend/frontend_window.h"

namespace velora::platform {

namespace to = title_owner;

bool title_owner_construct_complete_4d7140(driving::Bytes owner, std::uint32_t& input_word) {
    if (owner.data == nullptr || !owner.fits(0, to::kSize)) return false;
    std::uint8_t* const o = owner.data;
    (void)title_base_construct_48f480(o, to::kSize, input_word);
    // Stored after the base constructor has run, so whatever that left in the vtable word is
    // replaced by this one.
    owner.put32(frontend_base::kVtable, to::kVtable);
    (void)title_transform_construct_48e310(o + to::kChoiceList, choice_list::kSize);
    // The labels' element constructor leaves them as they are.
    for (std::size_t at : to::kSlotResources) (void)title_ui_resource_construct_465160(o + at, ui_resource::kSize);
    (void)title_controller_construct_48c490(owner.sub(to::kWindow, frontend_window::kSize), input_word);
    (void)title_list_construct_4ed950(o + to::kMenuList, to::kResource - to::kMenuList);
    (void)title_ui_resource_construct_465160(o + to::kResource, ui_resource::kSize);
    owner.put32(frontend_base::kKind, to::kKind);
    return true;
}

TitleMenuRecords title_menu_records(const TitleMenuGlobals&) { return {}; }

}  // namespace velora::platform
