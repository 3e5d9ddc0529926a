// The title widgets as the input configuration screen reaches them: the
// screen's folder lies below this one, so the widgets hand it their
// operations when the program starts.
#include "frontend/frontend_title_widgets.h"
#include "input/pc_input_config.h"

namespace velora::platform {
namespace {
namespace VLR_UNITY_ID {

void owner_bytes(FrontendTitleWidgets& widgets, std::uint8_t*& data, std::size_t& size) {
    const driving::Bytes state = widgets.state();
    data = state.data;
    size = state.size;
}

bool owner_call(FrontendTitleWidgets& widgets, std::uint32_t routine, unsigned long offset,
                const std::uint32_t* words, std::size_t count, const std::vector<std::string>& strings,
                std::uint32_t& result) {
    return widgets.config_call(routine, offset, words, count, strings, result);
}

const char* owner_text(FrontendTitleWidgets& widgets, std::uint32_t id) { return widgets.texts().get(id); }

bool owner_input(FrontendTitleWidgets& widgets, std::int32_t argument, std::uint32_t& action) {
    return widgets.owner_input_14(argument, action);
}

const bool registered = [] {
    pc_input_config_widgets() = PcInputConfigWidgets{&owner_bytes, &owner_call, &owner_text, &owner_input};
    return true;
}();

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::platform
