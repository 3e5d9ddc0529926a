// Outside bytes as the race choice screen and the error dialog meet them:
// the published race settings record the screen copies when it opens, the
// four frontend flag bytes it starts from and the licence profile's unlock
// bits come from the input, then a few frames of pad buttons step, move,
// commit or leave it (control, display); then dialog 74 opens over the
// input's network error code and is drawn and destroyed. The screens are
// made by their factories and driven through their slots on the network
// module over the default synthetic image, with fonts 0 and 9 and a text
// table of "T<id>". Shared by the fuzz target and the tests that run it
// over fixed inputs.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text.h"
#include "install/exe_image.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test_support {

class LanDialogsHarness {
public:
    static constexpr std::uint32_t kRecord = 0x65A7A4, kRecordBytes = 40;
    static constexpr std::uint32_t kFlags[4] = {0x655B59, 0x655B5A, 0x830374, 0x830364};
    static constexpr std::uint32_t kUnlockBits = 0x7C23E0 + 40, kUnlockBytes = 8;
    static constexpr std::uint32_t kErrorCode = 0x7D68CC;
    static constexpr std::uint32_t kFrames = 12;
    static constexpr std::uint32_t kTexts = 1200;

    LanDialogsHarness() : context_(new platform::NativeRuntimeContext()), fonts_(widget_fixture::font_pack({0, 9})) {
        if (!platform::exe_image_loaded() && !install_default_synthetic_image(&failure)) return;
        platform::native_network_tick_454670(*context_);
        std::vector<std::uint8_t> file(8 + 4 * (kTexts + 1), 0);
        for (std::uint32_t i = 0; i < kTexts; ++i) {
            const std::uint32_t at = static_cast<std::uint32_t>(file.size());
            std::memcpy(file.data() + 8 + 4 * i, &at, 4);
            const std::string t = "T" + std::to_string(i);
            for (char ch : t) {
                file.push_back(static_cast<std::uint8_t>(ch));
                file.push_back(0);
            }
            file.push_back(0);
            file.push_back(0);
        }
        texts_.parse(file.data(), file.size());
        context_->frontend.font_pack = &fonts_;
        context_->session.text_table = &texts_;
        context_->session.effect = {nullptr, [](void*, std::uint32_t) { return true; }};
        ready_ = true;
    }

    // A fault the input may cause that is not the screens' own: a guest
    // address outside guest memory.
    static bool guest_memory_fault(const std::string& what) { return what.find("not mapped") != std::string::npos; }
    // The error dialog's text id is the code's low half: one the text table
    // lacks is the lookup's own recorded refusal, and the dialog ends there.
    static bool missing_text(const std::string& what) { return what.find("465EB0 text ") != std::string::npos; }

    // Runs one input; false, with `failure` set, when a slot raised a fault
    // other than a guest-memory one or a screen did not open.
    bool run(const std::uint8_t* data, std::size_t size) {
        if (!ready_) return false;
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        platform::PcRaceMemory& m = s.memory;
        // Each input starts below the module's fault limit: the inputs
        // before it are not its own.
        s.stats.faults = 0;
        std::size_t at = 0;
        auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
        for (std::uint32_t i = 0; i < kRecordBytes; ++i) m.put8(kRecord + i, next());
        for (std::uint32_t flag : kFlags) m.put8(flag, next());
        for (std::uint32_t i = 0; i < kUnlockBytes; ++i) m.put8(kUnlockBits + i, next());
        platform::FrontendInputSnapshot& pad = context_->frontend.event.input;
        pad = {};
        const std::uint32_t screen = platform::native_network_screen_create(*context_, 0x4434C0);
        if (screen == 0) {
            failure = "the race choice screen did not open: " + platform::native_network_stats().last_fault;
            return false;
        }
        bool fine = slot(screen, 4);
        for (std::uint32_t f = 0; fine && f < kFrames; ++f) {
            clear_lists();
            pad = {};
            // The low nibble: accept and back; the high one: up, down, left
            // and right.
            const std::uint32_t b = next();
            pad.buttons = (b & 0x0F) | (b & 0xF0) << 6;
            fine = slot(screen, 8) && slot(screen, 12);
        }
        pad = {};
        fine = fine && slot(screen, 16);
        fine = slot(screen, 0) && fine;
        if (!fine) return stopped_or_failed();
        std::uint32_t code = 0;
        for (std::uint32_t i = 0; i < 4; ++i) code |= std::uint32_t{next()} << (8 * i);
        m.put32(kErrorCode, code);
        const std::uint32_t dialog = platform::native_network_screen_create(*context_, 0x442950);
        if (dialog == 0) {
            failure = "dialog 74 did not open: " + platform::native_network_stats().last_fault;
            return false;
        }
        clear_lists();
        fine = slot(dialog, 4) && slot(dialog, 12);
        if (!fine && (code & 0xFFFF) >= kTexts && missing_text(platform::native_network_stats().last_fault)) {
            ++refusals;
            fine = true;
        }
        fine = slot(dialog, 0) && fine;
        if (!fine) return stopped_or_failed();
        ++passes;
        return true;
    }

    std::string failure;
    // Inputs run to their end, and those a guest address outside guest
    // memory stopped (the last one's text).
    std::uint32_t passes = 0, stops = 0;
    // Error dialogs whose code named no text.
    std::uint32_t refusals = 0;
    std::string last_stop;

private:
    bool slot(std::uint32_t object, std::uint32_t offset) {
        std::uint32_t out = 0;
        return platform::native_network_screen_slot(*context_, object, offset, out) == 1;
    }
    bool stopped_or_failed() {
        const std::string& what = platform::native_network_stats().last_fault;
        if (!guest_memory_fault(what)) {
            failure = what;
            return false;
        }
        ++stops;
        last_stop = what;
        return true;
    }
    void clear_lists() {
        platform::NativeFrontendLists& frame = platform::native_frontend_lists(*context_);
        frame.glyphs.clear();
        frame.images.clear();
        frame.icons.clear();
    }

    // Owns the module: its state, windows, heap and widgets end with it.
    std::unique_ptr<platform::NativeRuntimeContext> context_;
    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
    bool ready_ = false;
};

}  // namespace velora::test_support
