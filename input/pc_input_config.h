// The input configuration screen (init 0x4D7E00, control 0x4D7FB0, display
// 0x4D6A60, leave 0x4D6E50), which lives inside the title widgets: the
// frontend installs the runner as the widgets' configuration service.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velora::platform {

class FrontendTitleWidgets;
struct NativeRuntimeContext;

// Runs screen routine `routine` with the context (`context`, a
// NativeRuntimeContext) as user data; true when handled, with the routine's
// eax in `result`. A failure is recorded in the input devices' statistics
// ("configuration %08X: ...") and answered false with `result` 0.
bool native_pc_input_config_runner(void* context, unsigned routine, FrontendTitleWidgets& widgets,
                                   unsigned& result);

// What the screen uses of the title widgets. The widgets live in a folder
// above this one, so the frontend fills these in when the program starts;
// a missing `call` makes every forwarded routine unbridged.
struct PcInputConfigWidgets {
    // The widgets' byte buffer, which the screen maps at 0xF600000.
    void (*owner)(FrontendTitleWidgets& widgets, std::uint8_t*& data, std::size_t& size) = nullptr;
    // A frontend routine on the object at `offset` of the buffer (the
    // widgets' config_call).
    bool (*call)(FrontendTitleWidgets& widgets, std::uint32_t routine, unsigned long offset,
                 const std::uint32_t* words, std::size_t count, const std::vector<std::string>& strings,
                 std::uint32_t& result) = nullptr;
    // Text `id` of the game's text table, null when it has none.
    const char* (*text)(FrontendTitleWidgets& widgets, std::uint32_t id) = nullptr;
    // Virtual slot 0x14 of the owner: this tick's menu action.
    bool (*input)(FrontendTitleWidgets& widgets, std::int32_t argument, std::uint32_t& action) = nullptr;
};
PcInputConfigWidgets& pc_input_config_widgets();

namespace pc_input_config_testing {
// DirectInput scan code to virtual key.
std::uint32_t scan_to_vk(std::uint32_t scan);
// Makes one call of the screen's call hook inside a configuration call of
// its own (owner mapped, failures recorded under the callee's address), as
// the screen's bodies make them: at most twelve argument words.
bool hook(NativeRuntimeContext& context, FrontendTitleWidgets& widgets, std::uint32_t callee, std::uint32_t ecx,
          const std::vector<std::uint32_t>& args, std::uint32_t& result);
}  // namespace pc_input_config_testing

}  // namespace velora::platform
