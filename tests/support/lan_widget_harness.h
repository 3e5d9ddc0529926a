// Outside bytes as remote names and texts reach the network screens: the
// first byte chooses the use, the rest (up to 2,048 bytes, then a
// terminator) is the name or text. Names go through the map, the banned
// test and the name check, and as a race setup record through the unpack;
// texts through a widget's print, split, wrap, height, draw and scrolling draw, a label's
// texts and marquee, and as a format of their own. Shared by the fuzz
// target and the tests that run it over fixed inputs. The module runs over
// the default synthetic image (installed unless one is), so the native rows
// and the translations read the same bytes; the name map and the
// banned-word table are placed on its heap.
#pragma once

#include <cstdint>
#include <memory>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/font_pack.h"
#include "install/exe_image.h"
#include "frontend/frontend_screen_lists.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test_support {

class LanWidgetHarness {
public:
    static constexpr std::uint32_t kMostText = 2048;

    LanWidgetHarness() : context_(new platform::NativeRuntimeContext()), fonts_(widget_fixture::fuzz_font_pack(3)) {
        namespace lan = platform::lan;
        std::string why;
        if (!ensure_default_synthetic_image(&why)) throw std::runtime_error("no synthetic image: " + why);
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        context_->frontend.font_pack = &fonts_;
        platform::PcRaceMemory& m = s.memory;
        map_ = s.heap->alloc(224);
        for (std::uint32_t b = 32; b < 256; ++b) m.put8(map_ + b - 32, static_cast<std::uint8_t>(b == '_' ? '.' : b));
        // "cat" and "dog", each character stored one above, and an empty entry.
        table_ = 0x659890;  // the image's own table of word addresses
        const char* words[] = {"dbu", "eph", ""};
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t at = s.heap->alloc(8);
            for (std::uint32_t k = 0; k <= std::strlen(words[i]); ++k) m.put8(at + k, static_cast<std::uint8_t>(words[i][k]));
            m.put32(table_ + 4 * i, at);
        }
        m.put32(table_ + 12, 0);
        first_word_ = m.u32(table_);
        text_ = s.heap->alloc(kMostText + 64);
        out_ = s.heap->alloc(64);
        widget_ = s.heap->alloc(1164);
        label_ = s.heap->alloc(140);
        plain_ = s.heap->alloc(4);
        m.put8(plain_, '%');
        m.put8(plain_ + 1, 's');
        m.put8(plain_ + 2, 0);
    }

    // Runs one input; false when a name check or an unpack of a whole
    // record failed, or a run left the scratch stack moved. A draw or
    // format that refuses a character or conversion is a clean refusal.
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        if (size < 1) return true;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        m.put32(0x659928, map_);
        m.put32(0x659890, (data[0] & 4) != 0 ? 0 : first_word_);
        const std::size_t n = size - 1 < kMostText ? size - 1 : kMostText;
        for (std::size_t i = 0; i < n; ++i) m.put8(text_ + static_cast<std::uint32_t>(i), data[1 + i]);
        for (std::uint32_t i = 0; i < 37; ++i) m.put8(text_ + static_cast<std::uint32_t>(n) + i, 0);
        platform::NativeFrontendLists& frame = platform::native_frontend_lists(*context_);
        frame.glyphs.clear();
        frame.images.clear();
        const std::uint32_t sp = lan::N::sp;
        bool ok = true;
        switch (data[0] & 3) {
        case 0:
            ok = must(0x48FD90, 0, {text_, out_, 17}) && must(0x48FDF0, 0, {text_}) && must(0x48FEA0, 0, {text_}) &&
                    must(0x490F50, text_, {});
            break;
        case 1: {
            ok = must(0x48E590, widget_, {}) && must(0x48EE80, 0, {widget_, plain_, text_});
            const std::uint32_t box = size > 1 ? data[1] : 0;
            m.put32(widget_ + 0x460, 0);
            m.put32(widget_ + 0x464, 0);
            m.put32(widget_ + 0x468, box);
            m.put32(widget_ + 0x46C, 400);
            m.put8(widget_ + 0x4D, (data[0] & 8) != 0 ? 1 : 0);
            m.put32(widget_ + 0x45C, (data[0] & 16) != 0 ? 10 : 1024);
            m.put32(widget_ + 0x488, (data[0] >> 5) & 3);
            may(0x48F3C0, widget_, {});
            may(0x48EF90, widget_, {});
            may(0x48E6D0, widget_, {text_, 0, 0, box, 400, (data[0] >> 5) & 3u});
            ok = ok && must(0x48EA50, widget_, {text_});
            break;
        }
        case 2:
            ok = must(0x4EDC80, label_, {});
            may(0x4EDAF0, label_, {text_, 10, 20, (data[0] & 8) != 0 ? 40u : 600u, 0xFFFFFFFF});
            may(0x4EDD50, label_, {text_});
            for (int i = 0; i < 3; ++i) may(0x4EDB90, label_, {});
            may(0x4EDCF0, label_, {text_});
            break;
        default:
            // The text as a format, with words that point at the text.
            ok = must(0x48E590, widget_, {});
            may(0x48EE80, 0, {widget_, text_, text_, 7, text_, 0xFFFFFFFF});
            break;
        }
        return ok && lan::N::sp == sp;
    }

private:
    bool call(std::uint32_t address, std::uint32_t self, std::vector<std::uint32_t> args) {
        namespace lan = platform::lan;
        // Through the runner: the native row, or under VLR_NET_TR the
        // translation of the same address.
        try {
            lan::run_words(*context_, address, self, args.data(), static_cast<std::uint32_t>(args.size()));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    bool must(std::uint32_t address, std::uint32_t self, std::vector<std::uint32_t> args) {
        return call(address, self, std::move(args));
    }
    void may(std::uint32_t address, std::uint32_t self, std::vector<std::uint32_t> args) {
        (void)call(address, self, std::move(args));
    }

    // Owns the module: its state, windows, heap and widgets end with it.
    std::unique_ptr<platform::NativeRuntimeContext> context_;
    platform::FrontendFontPack fonts_;
    std::uint32_t map_ = 0, table_ = 0, first_word_ = 0, text_ = 0, out_ = 0, widget_ = 0, label_ = 0, plain_ = 0;
};

}  // namespace velora::test_support
