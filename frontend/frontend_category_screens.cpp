/*
 * Puts the UI resource records of two menu screens back to their reset state when the screens are
 * suspended. Both entry points view the object's bytes, pass the records in turn to one helper
 * that notes the first refusal and carries on, then let a second helper turn that note into the
 * result.
 */
#include "frontend/frontend_category_screens.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// Resets one record; the first refusal is kept.
void reset(FrontendUiResources* ui, Bytes object, std::size_t at, u32& refused) {
    if (ui == nullptr) {
        if (refused == 0) refused = ui_routine::kReset;
        return;
    }
    // The reset stands first in the condition so that it still runs after an earlier refusal.
    if (!frontend_ui_reset(*ui, object.sub(at, ui_resource::kSize)) && refused == 0)
        refused = ui->error != 0 ? ui->error : ui_routine::kReset;
}

bool finish(u32 refused, u32& missing) {
    if (refused == 0) return true;
    // An address left by an earlier call stays, so `missing` can be non-zero after a success.
    if (missing == 0) missing = refused;
    return false;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool frontend_categories_suspend_4e8a30(FrontendCategoryState& state, FrontendCategoryServices& s) {
    using namespace VLR_UNITY_ID;
    namespace cs = categories_screen;
    const Bytes object(state.object.data(), state.object.size());
    u32 refused = 0;
    for (std::size_t k = 0; k < cs::kGroupCount; ++k)
        reset(s.ui, object, cs::kGroupResources + k * ui_resource::kSize, refused);
    for (std::size_t at : cs::kSingles) reset(s.ui, object, at, refused);
    return finish(refused, s.missing);
}

bool frontend_missions_suspend_4e9bb0(FrontendMissionState& state, FrontendMissionServices& s) {
    using namespace VLR_UNITY_ID;
    const Bytes object(state.object.data(), state.object.size());
    u32 refused = 0;
    for (const auto& run : missions_screen::kResources)
        for (std::size_t k = 0; k < run.count; ++k) reset(s.ui, object, run.first + k * ui_resource::kSize, refused);
    return finish(refused, s.missing);
}

}  // namespace velora::platform
