// Row widget records of any bytes (the input, cut or padded with zeros to a
// scrolling label, an option and a name keyboard, in that order): the label
// is drawn (scrolling when its window is narrower; never refused for its
// bytes), given its own text again and drawn; the option steps both ways
// and draws its arrows; the keyboard's name is read, set from itself and
// its limits applied.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_keyboard.h"
#include "frontend/frontend_option.h"
#include "frontend/frontend_scroll_text.h"
#include "tests/frontend/widget_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    static const FrontendFontPack fonts = velora::widget_fixture::fuzz_font_pack(2);
    constexpr std::size_t kLabelAt = 0;
    constexpr std::size_t kOptionAt = kLabelAt + scroll_text::kSize;
    constexpr std::size_t kKeyboardAt = kOptionAt + option_widget::kSize;
    std::vector<std::uint8_t> record(kKeyboardAt + name_keyboard::kSize, 0);
    if (size > 0) std::memcpy(record.data(), data, size < record.size() ? size : record.size());
    const velora::driving::Bytes all(record.data(), record.size());

    const velora::driving::Bytes label = all.sub(kLabelAt, scroll_text::kSize);
    // The label's text is any bytes, as a peer's name may be: a whole label
    // with a font is never refused for its characters, and a draw adds at
    // most two copies of its 100 characters.
    std::vector<FrontendGlyph> glyphs;
    const auto draw = [&] {
        const std::size_t before = glyphs.size();
        if (!frontend_scroll_text_draw_4edb90(label, &fonts.fonts[9], glyphs) || glyphs.size() - before > 200)
            __builtin_trap();
    };
    for (int i = 0; i < 3; ++i) draw();
    const std::string text(frontend_scroll_text_value(label));
    label_text_4edd50(label, &fonts.fonts[9], text);
    draw();
    frontend_scroll_text_set_4edcf0(label, &fonts.fonts[9], text + text);
    draw();

    const velora::driving::Bytes option = all.sub(kOptionAt, option_widget::kSize);
    FrontendUiResources ui;
    std::vector<FrontendListImage> images;
    for (int i = 0; i < 3; ++i) {
        frontend_option_next_446010(option, ui);
        frontend_option_arrows_446090(option, option.i32(0), option.i32(4), option.i32(8), images);
        frontend_option_prev_446050(option, ui);
    }
    frontend_option_set_446100(option, frontend_option_index_446080(option));

    const velora::driving::Bytes keyboard = all.sub(kKeyboardAt, name_keyboard::kSize);
    const std::string name(keyboard_name_value(keyboard));
    keyboard_takes_character(keyboard);
    keyboard_name_468710(keyboard, name + name);
    keyboard_limits_468780(keyboard, keyboard.i32(name_keyboard::kOptions), keyboard.i32(name_keyboard::kActivePages));
    keyboard_takes_character(keyboard);
    keyboard_suspend_468f20(keyboard, ui);
    return 0;
}
