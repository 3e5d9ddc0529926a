// The two fixed-choice screens (screen codes 1 and 2, 340 bytes each): five
// items on a carousel, the last choice kept in the frontend owner's menu
// memory word and shown again when the screen opens.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/frontend_records.h"

namespace velora::platform {

// Offsets in a fixed-choice screen.
namespace fixed_choice {
inline constexpr std::size_t kCarousel = 0x34;  // 280-byte carousel
inline constexpr std::size_t kResource = 0x38;  // the carousel's UI resource
inline constexpr std::size_t kItem = 0xE8;      // i32 the carousel's current item
inline constexpr std::size_t kChosen = 0x14C;   // u8: an item was confirmed
inline constexpr std::size_t kResult = 0x150;   // u32 owner action once chosen
inline constexpr std::size_t kSize = 340;
inline constexpr std::uint32_t kVtable1 = 0x5C95CC;
inline constexpr std::uint32_t kVtable2 = 0x5C966C;
inline constexpr std::uint32_t kTable1 = 0x5C9530;  // guest addresses of the item tables
inline constexpr std::uint32_t kTable2 = 0x5C95E8;
inline constexpr std::uint32_t kEntries = 10;
// The frontend owner's menu memory word: bits 2-4 kind 1's last item,
// bits 5-7 kind 2's in its encoded form.
inline constexpr std::size_t kOwnerMemory = 0x20C;
}  // namespace fixed_choice

// Game routines by x86 address.
namespace fixed_choice_routine {
inline constexpr std::uint32_t kInit1 = 0x4C5450;
inline constexpr std::uint32_t kSuspend1 = 0x4C5530;
inline constexpr std::uint32_t kConstruct1 = 0x4C5550;
inline constexpr std::uint32_t kTick1 = 0x4C5620;
inline constexpr std::uint32_t kInit2 = 0x4C58B0;
inline constexpr std::uint32_t kConstruct2 = 0x4C5980;
inline constexpr std::uint32_t kTick2 = 0x4C5A50;
inline constexpr std::uint32_t kRecordReset = 0x4940D0;
inline constexpr std::uint32_t kPromptPair = 0x442F20;
inline constexpr std::uint32_t kPromptBar = 0x447000;
inline constexpr std::uint32_t kPrompts = 0x440EA0;
}  // namespace fixed_choice_routine

// What a fixed-choice screen (and the ranking selector) is given: the UI
// resources its carousel plays through and the frame step, the frontend
// owner object (its menu memory word at +0x20C), the record manager that
// answers 0x4940D0, and a call for the owner's other routines by x86
// address (0x442F20 with a and b; 0x447000 with shown and immediate on the
// owner's prompt bar; 0x440EA0 with four button and prompt pairs), false
// when refused. `missing` keeps the first routine that could not be served.
struct FixedChoiceServices {
    FrontendUiResources* ui = nullptr;
    float step = 0.0f;
    driving::Bytes owner;
    FrontendRecordManager* records = nullptr;
    void* user = nullptr;
    bool (*call)(void* user, std::uint32_t routine, const std::uint32_t* args, std::size_t count) = nullptr;
    std::uint32_t missing = 0;
};

// The item table of kind 1 or 2 (ten entries; entry 2k + 1 holds item k).
FrontendCarouselTable fixed_choice_table(std::uint32_t kind);

// x86 0x4C5550 (kind 1) and 0x4C5980 (kind 2): the base (x86 0x48F480,
// which writes `input_word`), the kind's vtable, the carousel's UI resource
// (x86 0x465160) and the screen code 1 or 2 at +0x08; nothing else is
// touched. False, nothing written, for a null storage, one under 340 bytes
// or another kind.
bool fixed_choice_construct(std::uint8_t* storage, std::size_t size, std::uint32_t kind,
                            std::uint32_t& input_word);

// x86 0x4C5450 (kind 1) and 0x4C58B0 (kind 2): the screen opens on the item
// its menu memory bits remember. Kind 1 clears the chosen flag and the
// result, forgets kind 2's item (bits 5-7), starts the carousel, selects
// item bits 2-4 when they hold 0 to 4, and shows its prompts; kind 2 clears
// the chosen flag, starts the carousel, selects item 0, 1, 2, 3 or 4 for
// bits 5-7 of 0, 1, 2, 4 or 6 (3, 5 and 7 select nothing) and resets the
// record manager. Every step runs whatever an earlier one answered; false,
// with the first refused routine in `missing`, when any was refused. A
// screen view under 340 bytes or an owner view without its menu memory word
// raises the view's range error, another kind std::invalid_argument.
bool fixed_choice_init(driving::Bytes screen, std::uint32_t kind, FixedChoiceServices& services);

// x86 0x4C5530 (kind 1) and kind 2's suspend: releases the carousel's
// resource (x86 0x51BC30); kind 1 then clears its chosen flag. False, with
// 0x51BC30 or the refused UI routine in `missing`, when the release was
// refused; another kind than 1 or 2 raises std::invalid_argument.
bool fixed_choice_suspend(driving::Bytes screen, std::uint32_t kind, FixedChoiceServices& services);

// x86 0x4C5620 (kind 1) and 0x4C5A50 (kind 2): not ported; false with the
// kind's address in `missing` and `result` 0.
bool fixed_choice_tick(std::uint8_t* storage, std::size_t size, std::uint32_t kind, FixedChoiceServices& services,
                       std::uint32_t& result);

}  // namespace velora::platform
