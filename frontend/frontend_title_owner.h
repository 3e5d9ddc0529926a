// The title owner (screen code 44, 7,568 bytes): the screen object that
// holds the title menus. Its members are the title widgets' state block
// (frontend/frontend_title_widgets.h, title_state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/bytes.h"

namespace velora::platform {

// Offsets in the title owner, in the order the constructor builds them.
namespace title_owner {
inline constexpr std::size_t kChoiceList = 0x34;                     // 1,144 bytes
inline constexpr std::size_t kLabels = 0x4AC;                        // four 140-byte scroll labels
inline constexpr std::size_t kSlotResources[3] = {0x740, 0x800, 0x8C0};  // UI resource of each menu slot
inline constexpr std::size_t kWindow = 0x9BC;                        // 4,784 bytes
inline constexpr std::size_t kMenuList = 0x1C6C;                     // 64 bytes
inline constexpr std::size_t kResource = 0x1CAC;                     // 160 bytes
inline constexpr std::size_t kSize = 7568;
inline constexpr std::uint32_t kVtable = 0x5CCBB4;
inline constexpr std::uint32_t kKind = 44;
}  // namespace title_owner

// Game routines by x86 address.
namespace title_owner_routine {
inline constexpr std::uint32_t kConstruct = 0x4D7140;
inline constexpr std::uint32_t kInit = 0x4D5D00;
inline constexpr std::uint32_t kTick = 0x4D8C50;
inline constexpr std::uint32_t kMenuRecords = 0x4D5E40;
}  // namespace title_owner_routine

// What the title owner's init and tick are given; `missing` keeps the first
// routine that could not be served. The init gets the controller init and,
// where the event pause exists, the pause-flag service; the tick gets the
// call service.
struct TitleOwnerServices {
    void* user = nullptr;
    std::uint32_t missing = 0;
    // A routine called on the title owner at `offset`: true when served,
    // with eax in `out`.
    bool (*call)(void* user, std::uint32_t routine, unsigned long offset, std::uint32_t& out) = nullptr;
    // x86 0x48C5B0 on the title owner's controller block.
    void (*controller_init)(void* user) = nullptr;
    // x86 0x440930 on the event-pause word through the pause setter.
    void (*pause_flag)(void* user) = nullptr;
};

// The title menu's globals as the title widgets take them.
struct TitleMenuGlobals {
    driving::Bytes bytes;
};

// The rows of the title menu; none is known.
struct TitleMenuRecords {
    std::vector<std::uint8_t> bytes;
};

// x86 0x4D7140: the base (x86 0x48F480, which writes `input_word`), the
// vtable 0x5CCBB4, the choice list (+0x34), the four scroll labels (+0x4AC,
// whose element constructor does nothing), the three menu slots' UI
// resources (+0x740, +0x800, +0x8C0), the window (+0x9BC), the menu list
// (+0x1C6C), the UI resource +0x1CAC and the kind word 44. False, nothing
// written, for a view under 7,568 bytes.
bool title_owner_construct_complete_4d7140(driving::Bytes owner, std::uint32_t& input_word);

// x86 0x4D5D00 and 0x4D8C50: not ported; each answers false with its own
// address in `missing` (the tick's result word 0).
bool title_owner_init_4d5d00(driving::Bytes owner, std::uint32_t owner_phase, std::uint32_t race_variant,
                             driving::Bytes globals, TitleOwnerServices& services);
bool title_owner_tick_4d8c50(driving::Bytes owner, TitleOwnerServices& services, std::uint32_t& result);

// The records the title menu's routine 0x4D5E40 yields: empty. The title
// call service asks for them only after that routine was served, which it
// is not here.
TitleMenuRecords title_menu_records(const TitleMenuGlobals& globals);

}  // namespace velora::platform
