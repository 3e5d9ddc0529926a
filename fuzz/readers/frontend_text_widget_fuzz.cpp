// A frontend window record of any bytes (the input, cut or padded with zeros
// to 4,784 bytes): each of its four text widgets is shown, measured and split
// through the shared line table, the setters take words of the record, and
// the window is fitted, moved and shown.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "frontend/frontend_window.h"
#include "tests/frontend/widget_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    static const FrontendFontPack fonts = velora::widget_fixture::fuzz_font_pack(2);
    std::vector<std::uint8_t> record(frontend_window::kSize, 0);
    if (size > 0) std::memcpy(record.data(), data, size < record.size() ? size : record.size());
    const velora::driving::Bytes window(record.data(), record.size());
    FrontendTextLines lines{};
    std::vector<FrontendGlyph> glyphs;
    for (std::uint32_t at : {frontend_window::kTitle, frontend_window::kMessage, frontend_window::kBackCaption,
                             frontend_window::kConfirmCaption}) {
        const velora::driving::Bytes widget = window.sub(at, text_widget::kSize);
        frontend_text_display_48f3c0(widget, &fonts, lines, glyphs);
        std::int32_t height = 0;
        frontend_text_height_48ef90(widget, &fonts, lines, height);
        try {
            frontend_text_split_48ea50(widget, frontend_text_value_48eec0(widget), lines);
        } catch (const std::out_of_range&) {
        }
        const std::uint32_t words[4] = {widget.u32(0x04), widget.u32(0x08), widget.u32(0x44), widget.u32(0x48)};
        frontend_text_setter(0x48EEE0, widget, words, 4);
        frontend_text_display_48f3c0(widget, &fonts, lines, glyphs);
    }
    std::vector<FrontendListImage> images;
    std::vector<FrontendWindowIcon> icons;
    frontend_window_height_48cef0(window, &fonts, lines, record[frontend_window::kKeep],
                                  window.i32(frontend_window::kExtra));
    title_controller_motion_48cc00(window, 0.5f);
    frontend_window_display_48c5f0(window, &fonts, lines, glyphs, images, icons);
    return 0;
}
