// What the context holds of the frontend session that the host opens before
// the game loop: the title owner's state block, this frame's frontend input,
// links to the title widgets, the licence owners and the text table, the
// host's sound, music and rankings callbacks, and the words through which
// the frontend tells the host when to show it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "runtime/frontend_input.h"

namespace velora::platform {

class FrontendTitleWidgets;
class FrontendLicenseOwners;
class FrontendTextTable;
struct NativeFrontendLists;

// Plays a menu sound command; true when it was played or accepted.
struct NativeFrontendEffect {
    void* user = nullptr;
    bool (*play)(void* user, std::uint32_t command) = nullptr;
};

// Starts or stops the menu music with the game's own arguments: the
// start (0x401000) gets its channel, track and loop words, a stop (0x401030,
// 0x401050) its first word.
struct NativeFrontendMusic {
    void* user = nullptr;
    bool (*play)(void* user, std::uint32_t channel, std::uint32_t track, std::uint32_t loop) = nullptr;
    bool (*stop)(void* user, std::uint32_t channel) = nullptr;
};

// The race end's rankings service.
struct NativeRankingsService {
    void* user = nullptr;
    std::uint32_t (*call)(void* user, int value) = nullptr;
};

struct NativeFrontendLinks {
    static constexpr std::size_t kTitleStateSize = 7568;

    // The title owner (the game's kind-44 screen object) that the title
    // widgets work in.
    std::array<std::uint8_t, kTitleStateSize> title_state{};
    FrontendInputSnapshot input{};
    std::uint32_t input_word = 12;  // the menus' previous action, 12 for none

    FrontendTitleWidgets* title_widgets = nullptr;
    FrontendLicenseOwners* license_owners = nullptr;
    const FrontendTextTable* text_table = nullptr;

    NativeFrontendEffect effect;
    NativeFrontendMusic music;
    NativeRankingsService rankings;

    // Nonzero once the frontend is ready to be shown for the first time.
    std::uint32_t ready = 0;
    // The presenter's answer, after every drawn frame of mode 32, to whether
    // the frontend's animation has finished.
    std::uint32_t animation = 0;
    // The screen of mode 32; 1 is the title screen, on which the frontend
    // layer stays hidden unless the game backdrop shows.
    std::uint8_t screen = 1;

    // The glyph, image and icon lists the native frontend screens draw into
    // (frontend/frontend_screen_lists.h), made on first use.
    std::shared_ptr<NativeFrontendLists> lists;
};

}  // namespace velora::platform
