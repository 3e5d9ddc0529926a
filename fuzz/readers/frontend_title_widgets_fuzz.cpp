// The title widgets over a title owner block of any bytes: the input is a
// count n (at most 24) of calls, n calls of 15 bytes {routine selector,
// u16 object offset, three words} answered through config_call, invoke and
// the owner's input slot, and then the state block itself (cut or padded
// with zeros to 7,568 bytes). The configuration screen's strings are fixed.
// A call may refuse or raise one of the views' errors, but must come back.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_text.h"
#include "frontend/frontend_title_widgets.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
namespace tr = title_routine;

constexpr std::uint32_t kRoutines[] = {
    tr::kSound,       tr::kInputAction, tr::kFont,         tr::kPosition,      tr::kColour,      tr::kMode,
    tr::kFormattedText, tr::kImage,     tr::kWindowOpen,   tr::kWindowClose,   tr::kCaption,     tr::kSliderInit,
    tr::kSliderTick,  0x465250,         tr::kListInit,     tr::kListAddText,   tr::kListHide,    tr::kListDisplay,
    0x4ED250,         0x4ED2A0,         0x4ED390,          0x4ED880,           0x4ED8A0,         0x4ED8C0,
    0x4EDA60,         tr::kConfirmDisplay, tr::kDisplaySlot, 0x14,
};
constexpr std::size_t kCallBytes = 15;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FrontendFontPack fonts = velora::widget_fixture::fuzz_font_pack(0);
    static const FrontendTextTable texts = [] {
        // Texts 0 to 498 ("T"): the window's captions are 497 and 498.
        std::vector<std::uint8_t> file(8 + 4 * 500 + 4 * 499, 0);
        std::memcpy(file.data(), "txet", 4);
        for (std::uint32_t i = 0; i < 499; ++i) {
            const std::uint32_t at = 8 + 4 * 500 + 4 * i;
            std::memcpy(file.data() + 8 + 4 * i, &at, 4);
            file[at] = 'T';
        }
        FrontendTextTable t;
        t.parse(file.data(), file.size());
        return t;
    }();
    if (size == 0) return 0;
    std::size_t calls = data[0] % 25;
    std::size_t at = 1;
    if (size - at < calls * kCallBytes) calls = (size - at) / kCallBytes;
    const std::uint8_t* script = data + at;
    at += calls * kCallBytes;

    std::vector<std::uint8_t> state(title_state::kSize, 0);
    if (size > at) std::memcpy(state.data(), data + at, std::min(size - at, state.size()));
    std::vector<std::uint8_t> owner(4096, 0);
    auto sprites = std::make_unique<FrontendSprites>();
    FrontendInputSnapshot input;
    unsigned input_word = 12;
    FrontendTitleWidgets widgets(state.data(), state.size(), velora::driving::Bytes(owner.data(), owner.size()),
                                 *sprites, fonts, texts, input, input_word);
    widgets.effect(nullptr, [](void*, unsigned) { return true; });
    const std::vector<std::string> strings = {"ROW", "VALUE"};

    for (std::size_t c = 0; c < calls; ++c) {
        const std::uint8_t* call = script + c * kCallBytes;
        const std::uint32_t routine = kRoutines[call[0] % (sizeof kRoutines / sizeof kRoutines[0])];
        const unsigned long offset = static_cast<unsigned long>(call[1] | (call[2] << 8));
        std::uint32_t words[12] = {le32(call + 3), le32(call + 7), le32(call + 11), 0, 0, 0, 0, 0, 0, 0, 0, 0};
        input.buttons = words[0];
        std::uint32_t result = 0;
        try {
            if (routine == tr::kConfirmDisplay || routine == tr::kDisplaySlot)
                widgets.invoke(routine, offset & 1, result);
            else if (routine == 0x14)
                widgets.owner_input_14(static_cast<std::int32_t>(words[1]), result);
            else
                widgets.config_call(routine, offset, words, 12, strings, result);
        } catch (const std::exception&) {
            // A view's range error or an unmapped row: refused loudly.
        }
    }
    widgets.backdrop();
    return 0;
}
