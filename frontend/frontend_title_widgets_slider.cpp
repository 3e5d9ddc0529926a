/*
 * Keeps a slider's UI resource on the animation entry that matches its position. The tick advances
 * the resource and asks whether it is ready; when it is, or when it holds no sprite, control
 * passes to the refresh, which looks up three words in one of two tables and takes the resource
 * through reset, configure and commit. The tables are shared by every slider and hold zeros until
 * the installed image has been copied in.
 */
#include <array>
#include <bit>

#include "frontend/frontend_option.h"
#include "frontend/frontend_title_widgets.h"
#include "frontend/frontend_wrap.h"
#include "install/exe_image.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace sw = slider_widget;
namespace rt = ui_routine;

constexpr std::uint32_t kRefreshRoutine = 0x446440;
constexpr std::uint32_t kNoSprite = 0xFFFFFFFF;

// The game's two frame tables, three words an entry, copied from the
// installed image (zero until then).
std::array<std::uint32_t, 3 * kSliderTableAEntries> g_table_a{};
std::array<std::uint32_t, 3 * kSliderTableBEntries> g_table_b{};
// The length is in bytes: 11 entries of three 4-byte words make 132, and the 10 entries of the
// other table make 120.
const ExeCopy copy_table_a(g_table_a.data(), kSliderTableA, sizeof g_table_a);
const ExeCopy copy_table_b(g_table_b.data(), kSliderTableB, sizeof g_table_b);

// Entry `index` of the table at guest address `table`, or null when the
// table is not one of the two or the entry lies outside it.
const std::uint32_t* entry(std::uint32_t table, std::int32_t index) {
    const std::uint32_t* words = nullptr;
    std::uint32_t count = 0;
    if (table == kSliderTableA) {
        words = g_table_a.data();
        count = kSliderTableAEntries;
    } else if (table == kSliderTableB) {
        words = g_table_b.data();
        count = kSliderTableBEntries;
    }
    if (words == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= count) return nullptr;
    return words + 3 * static_cast<std::size_t>(index);
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool FrontendTitleWidgets::slider_refresh_446440(Bytes slider, FrontendUiResources& ui, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    slider.require(sw::kSize);
    result = 0;
    // The sum wraps on overflow, and a negative result is refused by the lookup. Minimum 2 with
    // position 3 gives entry 5, words 15 to 17 of the table.
    const std::int32_t index = wrapping::add(slider.i32(sw::kMinimum), slider.i32(sw::kPosition));
    const std::uint32_t* e = entry(slider.u32(sw::kTable), index);
    if (e == nullptr) {
        ui.error = kRefreshRoutine;
        return false;
    }
    const Bytes resource = slider.sub(sw::kResource, ui_resource::kSize);
    const std::uint32_t one = std::bit_cast<std::uint32_t>(1.0f);
    const std::uint32_t words[11] = {e[0], e[1], e[2], slider.u32(sw::kGroup), 0, slider.u32(sw::kX),
                                     slider.u32(sw::kY), one, one, one, 0};
    std::uint32_t ignored = 0;
    // Each request needs the one before it to have succeeded, so a refused configure leaves the
    // resource reset but not committed.
    if (!ui.call(rt::kReset, resource, nullptr, 0, ignored)) return false;
    if (!ui.call(rt::kConfigure, resource, words, 11, ignored)) return false;
    return ui.call(rt::kCommit, resource, nullptr, 0, result);
}

bool FrontendTitleWidgets::slider_tick_4469c0(Bytes slider, FrontendUiResources& ui) {
    using namespace VLR_UNITY_ID;
    slider.require(sw::kSize);
    const Bytes resource = slider.sub(sw::kResource, ui_resource::kSize);
    std::uint32_t ready = 0;
    if (!ui.call(rt::kTick, resource, nullptr, 0, ready)) return false;
    if (!ui.call(rt::kReady, resource, nullptr, 0, ready)) return false;
    // The ready answer has replaced the tick's here. An animation still running with a sprite is
    // left alone, as a refresh would reset it.
    if (ready == 0 && resource.u32(ui_resource::kHandle) != kNoSprite) return true;
    std::uint32_t result = 0;
    return slider_refresh_446440(slider, ui, result);
}

}  // namespace velora::platform
