// The UI resource service: the game's 160-byte UI resource records (an
// animated sprite of the frontend sprite table with its position, scale and
// moves), the embedded button-hint commands of the frontend owner and the
// menu sound, answered by the x86 address of the game routine they stand
// for. A refused request leaves that address in `error`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/bytes.h"
#include "frontend/frontend_toolkit.h"
#include "runtime/object_ui.h"

namespace velora::platform {

// Offsets in a UI resource record.
namespace ui_resource {
inline constexpr std::size_t kValue = 0x00;       // scene id, or the value of a numeric display
inline constexpr std::size_t kSecond = 0x04;
inline constexpr std::size_t kHandle = 0x08;      // sprite slot, -1 for none
inline constexpr std::size_t kFirst = 0x0C;
inline constexpr std::size_t kLast = 0x10;
inline constexpr std::size_t kGroup = 0x14;
inline constexpr std::size_t kPlayMode = 0x18;
inline constexpr std::size_t kEndWatch = 0x1C;
inline constexpr std::size_t kPaused = 0x20;
inline constexpr std::size_t kKind = 0x24;        // 0 a sprite; 1 to 4 a numeric display
inline constexpr std::size_t kPosition = 0x40;    // x, y, z
inline constexpr std::size_t kPositionTarget = 0x4C;
inline constexpr std::size_t kPositionSpeed = 0x58;
inline constexpr std::size_t kScale = 0x64;       // x, y, z
inline constexpr std::size_t kScaleTarget = 0x70;
inline constexpr std::size_t kScaleSpeed = 0x7C;
inline constexpr std::size_t kPositionMoving = 0x88;
inline constexpr std::size_t kScaleMoving = 0x8C;
inline constexpr std::size_t kPositionReset = 0x90;  // reset the record when the position move ends
inline constexpr std::size_t kScaleReset = 0x94;
inline constexpr std::size_t kFollowed = 0x9C;    // matrix taken from elsewhere every frame
inline constexpr std::size_t kSize = 160;
}  // namespace ui_resource

// Game routines by x86 address.
namespace ui_routine {
inline constexpr std::uint32_t kConstruct = 0x465160;
inline constexpr std::uint32_t kReset = 0x465250;
inline constexpr std::uint32_t kReady = 0x4652E0;
inline constexpr std::uint32_t kScaleTo = 0x465310;
inline constexpr std::uint32_t kMoveTo = 0x4653C0;
inline constexpr std::uint32_t kScaleStep = 0x465460;
inline constexpr std::uint32_t kMoveStep = 0x465590;
inline constexpr std::uint32_t kFinalize = 0x4656B0;
inline constexpr std::uint32_t kConfigure = 0x465860;
inline constexpr std::uint32_t kCommit = 0x465970;
inline constexpr std::uint32_t kTick = 0x4659F0;
inline constexpr std::uint32_t kSound = 0x4249F0;
inline constexpr std::uint32_t kFeedbackOwner = 0x440ED0;
inline constexpr std::uint32_t kFeedbackSlots = 0x446F30;
}  // namespace ui_routine

// x86 0x465160: handle and both frames -1, play mode 1, the six scale and
// scale-target floats 1.0, everything else of the 160 bytes 0. False,
// nothing written, for a null or shorter resource.
bool title_ui_resource_construct_465160(std::uint8_t* resource, std::size_t length);

// Stands for the menu sound routine 0x4249F0: answers true when the sound
// request was accepted.
struct FrontendSoundHook {
    void* user = nullptr;
    bool (*play)(void* user, std::uint32_t sound) = nullptr;
};

struct FrontendUiResources {
    FrontendSprites* sprites = nullptr;
    std::uint32_t error = 0;  // x86 address of the last refused request, 0 when none
    std::uint32_t owner = 0;  // handed to new sprites as their option word
    float step = 0.0f;        // the frame step moves advance by
    FrontendSoundHook sound;

    // Serves a request on a 160-byte resource by x86 address: 0x465160
    // construct, 0x465250 reset, 0x4652E0 ready (result 1 or 0), 0x465860
    // configure (eleven words), 0x465970 commit, 0x4659F0 tick, 0x4656B0
    // finalize, 0x465310 and 0x4653C0 scale and position moves (target x,
    // target y, duration, reset-at-end word), 0x465460 and 0x465590 their
    // steps. False, with `error` set, for a resource under 160 bytes, missing
    // words, a move that is not finite or a routine it does not serve; a
    // request that another refused inside keeps that one's address.
    bool call(std::uint32_t routine, driving::Bytes resource, const std::uint32_t* words, std::size_t count,
              std::uint32_t& result);

    // Serves the embedded button-hint commands on the owner's embedded slots
    // block: 0x440EA0 and 0x446D90 set (eight words: button bit and text id
    // of slots 0 to 3), 0x446EA0 select (one word, a screen state; its answer
    // is the answer and the result), 0x446FC0 push, 0x447000 show or hide
    // (shown, immediate), 0x447090 and 0x4470F0 clear, 0x446CF0 tick and
    // 0x442AC0 initialise. False, with `error` set, for a block of 1,675
    // bytes or less, missing words, a hint set index of 32 or more or a
    // command it does not serve.
    bool commands(std::uint32_t routine, driving::Bytes block, const std::uint32_t* words, std::size_t count,
                  driving::PcUiNotifyGlobals& globals, std::uint32_t& result);

    // A sprite routine of the frontend sprite table (0x428320 to 0x428940);
    // answers its eax. A routine it does not serve, missing arguments or no
    // sprite table set `error` and answer 0.
    std::uint32_t sprite_call(std::uint32_t routine, const std::uint32_t* args, std::size_t count);

    // 0x4656B0: a sprite resource's matrix becomes diag(scale x, y, z, 1)
    // with the position as its translation. A numeric display or a resource
    // without a sprite is left alone; one whose matrix is taken from
    // elsewhere (+0x9C) or whose values are not finite is refused.
    bool finalize(driving::Bytes resource);

    // A menu button was pressed: while the owner shows its hints (word +536
    // is 2) every hint slot of that button restarts its pressed animation
    // and sounds (0 for back with an argument not negative; 64 for confirm
    // with argument 1 and for bits 16, 32, 0x4000 and 0x8000). True when
    // nothing was refused: `error` is 0x440ED0 for an owner under 540 bytes,
    // 0x446F30 for one of 2,984 bytes or less or a hint set index of 32 or
    // more, 0x4249F0 for a sound missing or refused, 0x465860 or 0x465970
    // for a slot request refused.
    bool input_feedback(driving::Bytes owner_object, std::uint32_t button_bit, std::int32_t argument);

    // Plays a menu sound through the hook; a missing hook or a refusal is
    // latched as 0x4249F0.
    bool play_sound(std::uint32_t sound);

    // The sprite services (release 0x4285A0, status 0x428880) and the tick
    // services (the tick's steps, commit and finalize) this record answers.
    driving::PcUiNotifyServices notify();
    driving::PcUiResourceTickServices4659f0 ticks();
};

// The input action's feedback for a screen: runs `input_feedback` of `ui` on
// `owner`. Pass its address as the user data of frontend_input_action_48f5f0
// with `frontend_ui_input_feedback` as the callback.
struct FrontendUiFeedback {
    FrontendUiResources* ui = nullptr;
    driving::Bytes owner;
};
bool frontend_ui_input_feedback(void* user, std::uint32_t button_bit, std::int32_t argument);

// Resets `resource` (x86 0x465250), its result unused. False when refused.
bool frontend_ui_reset(FrontendUiResources& ui, driving::Bytes resource);

// Configures `resource` with the eleven words of 0x465860 and commits it
// (0x465970), the pair the widgets request to show a sprite. False when
// either was refused (the commit is not asked for after a refused
// configure).
bool frontend_ui_configure_commit(FrontendUiResources& ui, driving::Bytes resource,
                                  const std::uint32_t (&words)[11]);

}  // namespace velora::platform
