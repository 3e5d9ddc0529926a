// The music select: 28 race tracks in three groups (9, 7 and 12), one
// group at a time on a carousel, with a preview of the highlighted track, a
// lock icon over tracks not yet unlocked, a group switch and a random pick.
// The game's 1,140-byte object (guest vtable 0x5C9F3C) lives in the runtime
// context; the runtime's music entry drives it through these slots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/frontend_screen_frame.h"
#include "runtime/frontend_input.h"
#include "runtime/frontend_records.h"
#include "runtime/object_ui.h"

namespace velora::platform {

// Offsets in the game's object.
namespace music_object {
inline constexpr std::size_t kLeaving = 52;      // u8: confirmed, backed out or picked at random
inline constexpr std::size_t kIntro = 53;        // u8: 1 until the intro has ended
inline constexpr std::size_t kLeaveCode = 56;    // u32: 5 chosen, 2 back, 0 before
inline constexpr std::size_t kTitle = 60;        // UI resource: title of the highlighted track
inline constexpr std::size_t kFrame = 220;       // UI resource: intro, later leave, of the frame
inline constexpr std::size_t kBackground = 380;  // UI resource: loop after the intro
inline constexpr std::size_t kLock = 540;        // UI resource: lock icon
inline constexpr std::size_t kLabel = 700;       // UI resource: group label
inline constexpr std::size_t kCarousel = 860;    // 280-byte carousel of the group's tracks
inline constexpr std::size_t kItem = 1040;       // carousel +180: highlighted item
inline constexpr std::uint32_t kVtable = 0x5C9F3C;
inline constexpr std::uint32_t kKind = 4;
}  // namespace music_object

// The selection state the screen works in (9 bytes; guest 0x83035C): the
// highlighted item of groups 0, 1 and 2 and the current group (s16 each),
// then the chosen-track byte that game code sees at guest 0x830364.
namespace music_selection {
inline constexpr std::size_t kHighlights = 0;  // 3 x s16
inline constexpr std::size_t kGroup = 6;       // s16, 0 to 2
inline constexpr std::size_t kChosen = 8;      // u8, global track index 0 to 27
inline constexpr std::size_t kSize = 9;
}  // namespace music_selection

// The licence record the unlock bits are read from.
inline constexpr std::size_t kMusicLicenceSize = 1036;

// The music hooks: `play` stands for the game routine 0x401000, `stop` for
// 0x401030; each answers true when done.
struct FrontendMusicHooks {
    void* user = nullptr;
    bool (*play)(void* user, std::uint32_t stream, std::uint32_t music, std::uint32_t loop) = nullptr;
    bool (*stop)(void* user, std::uint32_t stream) = nullptr;
};

// Built by the runtime for each slot call; members as the screen frame
// names them, in the game's order.
struct FrontendMusicServices {
    FrontendUiResources* ui = nullptr;
    const FrontendUiRoute* route = nullptr;
    std::uint8_t* owner = nullptr;  // the frontend owner object, 4,096 bytes
    std::size_t owner_size = 0;
    driving::PcUiNotifyGlobals* notify = nullptr;
    std::uint8_t* licence = nullptr;  // the active licence record, 1,036 bytes (0x7C23E0)
    FrontendInputSnapshot input{};
    std::uint32_t* last_action = nullptr;
    std::uint8_t* selection = nullptr;  // music_selection, 9 bytes
    std::uint32_t* seed = nullptr;      // the game's C runtime random seed
    std::uint8_t random = 0;            // 1 when the second button word has bit 0x10
    float step = 0.0f;
    FrontendMusicHooks hooks;
    std::uint32_t fault_out = 0;
};

// The global track index of item `item` of group `group` (0 to 27).
std::uint32_t frontend_music_track(std::uint32_t group, std::uint32_t item);

// Whether the track of global index `index` may be chosen with this licence
// record (1,036 bytes): tracks 0 to 6 always, the others by their unlock
// bit. A null record raises the byte view's error.
bool frontend_music_available(const std::uint8_t* licence, std::uint32_t index);

// Construct, slot value 0x4C9A90: clears the fault and the constructed
// flag, builds the base, the five resources and the carousel's resource,
// kind 4. False, nothing latched, when a step is refused.
bool frontend_music_construct_4c9a90(FrontendMusic& state, std::uint32_t& last_action);

// Init, slot 4 (0x4C9790): the carousel on the group's highlight, the lock
// icon, the intro, and the owner's button hints. An owner view shorter than
// 1,308 bytes raises the byte view's error, which is left to the caller.
bool frontend_music_init_4c9790(FrontendMusic& state, FrontendMusicServices& services);

// Control, slot 8 (0x4C9C20): one frame. `out` is 0 while the screen stays,
// then the leave code (5 chosen, 2 back) on every frame after the leave.
bool frontend_music_control_4c9c20(FrontendMusic& state, FrontendMusicServices& services, std::uint32_t& out);

// Suspend and destroy, slots 16 and 0 (0x4C9910): releases the carousel,
// the title and a shown lock icon, constructed or not.
bool frontend_music_suspend_4c9910(FrontendMusic& state, FrontendMusicServices& services);

}  // namespace velora::platform
