// Outside bytes as a guest's LAN race settings screen meets them, and as
// menus come: the host's 40-byte settings record from the input through a
// guest's kind 25 (rows build at init, then frames of control and display,
// the record changing between frames), and a menu whose count, entry flags
// and chain (a link may lead back into it) come from the input through the
// list routines. The screen must raise nothing whatever the record holds;
// the list routines must return, refusing a chain that meets itself rather
// than walking it. Shared by the fuzz target and the test that runs it over
// fixed inputs. The screen reads the installed image, the default
// synthetic one where none is installed.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text.h"
#include "install/exe_image.h"
#include "lan/lan_state.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test_support {

class LanSettingsHarness {
public:
    LanSettingsHarness() : context_(new platform::NativeRuntimeContext()), fonts_(widget_fixture::font_pack()) {
        // The screen's construction reads the installed image: the default
        // synthetic one where no image is installed (the fuzz target).
        if (!platform::exe_image_loaded()) install_default_synthetic_image();
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        // Texts "T<id>" for ids 0 to 1,999: an option word past them names
        // no text.
        std::vector<std::uint8_t> file(8 + 4 * 2001, 0);
        for (std::uint32_t i = 0; i < 2000; ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(file.size());
            std::memcpy(file.data() + 8 + 4 * i, &at, 4);
            for (char ch : "T" + std::to_string(i)) file.push_back(static_cast<std::uint8_t>(ch)), file.push_back(0);
            file.push_back(0), file.push_back(0);
        }
        texts_.parse(file.data(), file.size());
        context_->frontend.font_pack = &fonts_;
        context_->session.text_table = &texts_;
        context_->session.effect = {nullptr, [](void*, std::uint32_t) { return true; }};
        // The guest room below: the owner's current child key 13.
        platform::NativeFrontendScreens& screens = context_->frontend.screens;
        room_[8] = 13;
        screens.handles[0] = {0x5151, room_.data(), room_.size()};
        screens.handle_count = 1;
        m.put32(lan::kOwnerWindow + 644, 0x5151);
        m.put32(lan::kOwnerWindow + 1156, 1);
        // The names' character map the game loads (each character itself),
        // for the name check a published name goes through.
        const std::uint32_t map = s.heap->alloc(224);
        for (std::uint32_t i = 0; i < 224; ++i) m.put8(map + i, static_cast<std::uint8_t>(32 + i));
        m.put32(0x659928, map);
        menu_ = s.heap->alloc(60);
        items_ = s.heap->alloc(376 * kItems);
    }

    // Runs one input; false, with `failure` set, when the screen raised or
    // a list routine did not come back.
    bool run(const std::uint8_t* data, std::size_t size) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        std::size_t at = 0;
        auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
        // The name (+20 to +35) keeps to the font's printable characters, as
        // the room harness's names do (a character the font lacks is the label
        // draw's own refusal); every other byte is the input's.
        auto printable = [](std::uint8_t b) { return static_cast<std::uint8_t>(b == 0 ? 0 : 0x20 + b % 95); };
        auto record = [&] {
            for (std::uint32_t i = 0; i < 40; ++i) {
                const std::uint8_t b = next();
                m.put8(0x65A7A4 + i, i >= 20 && i < 36 ? printable(b) : b);
            }
        };
        auto run = [&](std::uint32_t routine, std::uint32_t self, std::initializer_list<std::uint32_t> args) {
            const std::vector<std::uint32_t> words(args);
            return lan::run_words(*context_, routine, self, words.data(), static_cast<std::uint32_t>(words.size()));
        };
        const std::uint8_t flags = next();
        m.put32(lan::kOwnerWindow + 8, flags & 1);  // the mode word
        m.put32(lan::kSessionWord, 0);
        record();
        platform::NativeFrontendLists& frame = platform::native_frontend_lists(*context_);
        const char* step = "made";
        try {
            const std::uint32_t screen = run(0x4423B0, 0, {});
            step = "init";
            run(0x4E6E60, screen, {});
            for (std::uint32_t f = 0; f < 3; ++f) {
                frame.glyphs.clear(), frame.images.clear(), frame.icons.clear();
                step = "control";
                run(0x4E71F0, screen, {});
                step = "display";
                run(0x4E6830, screen, {});
                record();
            }
            step = "destroy";
            run(0x4E6810, screen, {1});
        } catch (const std::exception& e) {
            failure = std::string("the settings screen's ") + step + ": " + e.what();
            return false;
        }
        // The menu: count, selection, each entry's flags and link from the
        // input; a link may lead back to an earlier entry.
        const std::uint8_t shape = next();
        const std::uint32_t count = (shape & 0x80) != 0 ? 0x7FFFFFFF : shape % (kItems + 2);
        m.put32(menu_, static_cast<std::uint32_t>(static_cast<std::int8_t>(next())));
        m.put32(menu_ + 4, count);
        m.put32(menu_ + 8, items_);
        m.put8(menu_ + 48, next() & 1);
        m.put32(menu_ + 56, next() % 8);
        for (std::uint32_t i = 0; i < kItems; ++i) {
            const std::uint32_t item = items_ + 376 * i, b = next();
            m.put32(item + 8, b & 1);
            m.put32(item + 12, (b >> 1) & 1);
            const std::uint32_t back = b >> 4;
            m.put32(item + 372, i + 1 == kItems ? 0 : back != 0 && back <= i ? items_ + 376 * (i - back) : item + 376);
        }
        const std::uint32_t index = next() % (kItems + 2);
        for (const std::uint32_t routine : {0x4ED0D0u, 0x4ED300u, 0x4ED360u, 0x4ED390u, 0x4ED7C0u, 0x4ED810u, 0x4ED8D0u}) {
            try {
                if (routine == 0x4ED7C0 || routine == 0x4ED810 || routine == 0x4ED8D0)
                    run(routine, menu_, {});
                else
                    run(routine, menu_, {index});
            } catch (const std::exception&) {
                // A chain that meets itself is refused, as an entry past its
                // end is: the routine came back.
            }
        }
        return true;
    }

    std::string failure;

private:
    static constexpr std::uint32_t kItems = 12;

    // Owns the module: its state, windows, heap and widgets end with it.
    std::unique_ptr<platform::NativeRuntimeContext> context_;
    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
    std::array<std::uint8_t, 16> room_{};
    std::uint32_t menu_ = 0, items_ = 0;
};

}  // namespace velora::test_support
