// The three carousel menus that lead from the frontend to network play:
// kind 6 (screen code 6, two items: the kind-7 and kind-8 menus), kind 7
// (code 7, three items) and kind 8 (code 8, two items, with an intro and an
// outro animation). Kinds 7 and 8 copy a player name into the network name
// buffer when an item is confirmed and start a LAN session service; item 1
// of kind 7 opens screen 26 instead. The menus are kept byte for byte in
// the game's object layout; everything outside the object (the network's
// guest words, the name copies, the session routines) goes through the
// services record the caller builds for each call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

// Offsets in a network menu object.
namespace network_menu {
inline constexpr std::size_t kCarousel = 0x34;      // 280-byte carousel
inline constexpr std::size_t kCurrentItem = 0xE8;   // the carousel's current item
inline constexpr std::size_t kOverlay = 0x14C;      // kind 8: the intro and outro resource
inline constexpr std::size_t kLeaving = 0x1EC;      // kind 8: u8, the outro has started
inline constexpr std::size_t kLeaveResult = 0x1F0;  // kind 8: the action returned after the outro
inline constexpr std::size_t kSmallSize = 332;      // kinds 6 and 7
inline constexpr std::size_t kLargeSize = 500;      // kind 8
inline constexpr std::uint32_t kNoScreen = 83;
}  // namespace network_menu

// The game routines of the three classes, by x86 address.
namespace network_menu_routine {
inline constexpr std::uint32_t kConstruct6 = 0x4C5CD0, kConstruct7 = 0x4C5EF0, kConstruct8 = 0x4C60B0;
inline constexpr std::uint32_t kInit6 = 0x4C5BD0, kInit7 = 0x4C5DC0, kInit8 = 0x4C5FE0;
inline constexpr std::uint32_t kControl6 = 0x4C5BF0, kControl7 = 0x4C5DF0, kControl8 = 0x4C61A0;
inline constexpr std::uint32_t kLeave8 = 0x4C6050;
inline constexpr std::uint32_t kDestroy6 = 0x4C5D30, kDestroy7 = 0x4C5F50, kDestroy8 = 0x4C6120;
// The session services the confirms start.
inline constexpr std::uint32_t kSessionJoin = 0x454140;   // (host, 1)
inline constexpr std::uint32_t kSessionFind = 0x454100;   // (host)
inline constexpr std::uint32_t kSessionGate = 0x454220;   // (1)
inline constexpr std::uint32_t kSessionCheck = 0x4164F0;  // this = the session object
inline constexpr std::uint32_t kErrorNotice = 0x48FC70;   // this = the session object, (0)
}  // namespace network_menu_routine

// The network's guest words the menus read and write.
namespace network_guest {
inline constexpr std::uint32_t kAvailable = 0x7D68BC;    // u8: kind 6 opens kind 7 only when set
inline constexpr std::uint32_t kOffline = 0x63AA6C;      // u32: kind 6 writes 1 without the network
inline constexpr std::uint32_t kMenuChoice = 0x68C81C;   // u32: kind 7's item (3 at init)
inline constexpr std::uint32_t kEnterName = 0x84AA00;    // u8: 1 when kind 7 item 1 was confirmed
inline constexpr std::uint32_t kLobbyState = 0x7D68D8;   // u32: 22 before a session service
inline constexpr std::uint32_t kNameBuffer = 0x830C10;   // 16 bytes
inline constexpr std::uint32_t kEnteredName = 0x830C20;  // 16 bytes
inline constexpr std::uint32_t kReady = 0x830C30;        // u8: the network is ready
inline constexpr std::uint32_t kSession = 0x659930;      // the network session object
inline constexpr std::uint32_t kNameBufferSize = 16;
}  // namespace network_guest

// What a menu reaches outside its object. Every callback takes `user`. A
// missing callback, a refused one or a refused UI or carousel request makes
// the slot refuse: `missing` then holds the x86 address that was not
// served (the menu routine itself for a missing guest access).
struct NetworkMenuServices {
    FrontendUiResources* ui = nullptr;              // UI resources, menu sounds, button feedback
    float step = 0.0f;                              // the frame step the carousel moves by
    const FrontendInputSnapshot* input = nullptr;   // this frame's pad
    std::uint32_t* input_word = nullptr;            // the menus' previous-action word
    driving::Bytes owner;                           // the frontend owner object: the mode word at +0x08
    void* user = nullptr;
    // The network ready flag (guest 0x830C30) is set.
    bool (*ready)(void* user) = nullptr;
    // Reads a guest byte of the network memory.
    bool (*read8)(void* user, std::uint32_t address, std::uint8_t& value) = nullptr;
    // The two name copies into the network name buffer 0x830C10: the active
    // licence's name, and the name entered at 0x830C20. Both bound the copy
    // to the buffer (network_name_copy).
    bool (*copy_name)(void* user) = nullptr;
    bool (*copy_entered_name)(void* user) = nullptr;
    // Runs a network routine with `self` as this and the argument words.
    bool (*call)(void* user, std::uint32_t routine, std::uint32_t self, const std::uint32_t* args,
                 std::size_t count, std::uint32_t& eax) = nullptr;
    bool (*put32)(void* user, std::uint32_t address, std::uint32_t value) = nullptr;
    bool (*put8)(void* user, std::uint32_t address, std::uint8_t value) = nullptr;
    std::uint32_t missing = 0;
};

// The name copy behind both copy services: the bytes of `source` up to its
// first 0 byte, at most 15 of them, then a 0 byte, into the first bytes of
// `buffer`. A longer name is cut, so the 16-byte buffer always ends inside
// itself and the words after it are never written. Answers the characters
// copied. A buffer under 16 bytes raises the view's range error.
std::size_t network_name_copy(driving::Bytes source, driving::Bytes buffer);

// Builds a menu of kind 6, 7 or 8 in `storage` (x86 0x4C5CD0, 0x4C5EF0,
// 0x4C60B0): the frontend base (the previous-action word becomes 12), the
// class's vtable, the carousel's UI resource (kind 8: the overlay resource
// too) and the screen code; the carousel's other fields are left for the
// init. False, nothing written, for another kind or a storage shorter than
// the class (332 bytes, 500 for kind 8).
bool network_menu_construct(std::uint8_t* storage, std::size_t size, std::uint32_t kind,
                            std::uint32_t& input_word);

// Runs virtual slot `slot` of the menu: 0 destroy (the class destructor:
// carousel release, the resets of the overlay and of the carousel's
// resource, then the base vtable), 4 init, 8 control (its owner action code
// in `result`), 12 display and 16 suspend (the classes keep the base's,
// which do nothing: the carousel and the overlay are sprites that the
// sprite table draws). `result` is 1 for an init, 0 for the other slots
// but the control. False for another slot or kind, a short storage, or a
// refusal (see NetworkMenuServices). A current item outside the kind's
// items (the object's own word) is refused by the carousel's tick
// (0x51BE30) before the confirm looks at it; the confirm checks it again
// and raises std::out_of_range rather than read past kind 6's screen table.
bool network_menu_slot(std::uint8_t* storage, std::size_t size, std::uint32_t kind, std::uint32_t slot,
                       NetworkMenuServices& services, std::uint32_t& result);

// The item table of the kind's carousel (6, 7 or 8); empty for another.
FrontendCarouselTable network_menu_table(std::uint32_t kind);

}  // namespace velora::platform
