// The frontend owner's animated header, notify text and status line, the
// UI resource records they play through (configure, commit, tick), and the
// button legend held in the owner's embedded slots block.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "runtime/native_handles.h"
#include "runtime/object_states.h"

namespace velora::driving {

// Offsets in a 160-byte UI resource record.
namespace ui_record {
inline constexpr std::size_t kScene = 0;
// Configure writes 0xFFFFFFFF here.
inline constexpr std::size_t kMinusOne = 4;
// 0xFFFFFFFF means no sprite. Zero counts as a handle: commit stores it for a kept record.
inline constexpr std::size_t kHandle = 8;
// If this or kLast is 0xFFFFFFFF, commit creates the sprite without a frame range.
inline constexpr std::size_t kFirst = 12;
inline constexpr std::size_t kLast = 16;
inline constexpr std::size_t kLayer = 20;
// Holds 1 with kSwitch set when the configuration asked for mode 3; other modes are stored as
// given.
inline constexpr std::size_t kPlayMode = 24;
// Nonzero, together with play mode 1 and no keep word, lets the tick drop the sprite once it has
// finished.
inline constexpr std::size_t kSwitch = 28;
// Nonzero ends the tick before the request words are looked at. One-shot handling comes earlier
// and still runs.
inline constexpr std::size_t kTickOff = 32;
// Nonzero spares the sprite on a drop and stops commit from creating one. The readiness checks
// compare it as signed, so there only a positive value blocks.
inline constexpr std::size_t kKeep = 36;
inline constexpr std::size_t kDropped = 40;  // 8 bytes cleared when the sprite goes
// Lies inside the eight kDropped bytes, so each drop also cancels the follow-up.
inline constexpr std::size_t kNextFlag = 44;
// This word, kNextLast and kNextSpeed replace kFirst, kLast and kSpeed when the tick starts the
// follow-up.
inline constexpr std::size_t kNextFirst = 48;
inline constexpr std::size_t kNextLast = 52;
inline constexpr std::size_t kNextSpeed = 56;
inline constexpr std::size_t kSpeed = 60;
// If this, kRequestB or kRequestC is nonzero, the tick finalizes the record; this one and
// kRequestC each trigger a call of their own before that.
inline constexpr std::size_t kRequestA = 136;
inline constexpr std::size_t kRequestC = 140;
inline constexpr std::size_t kRequestB = 156;
inline constexpr std::size_t kSize = 160;
}  // namespace ui_record

// Offsets in the embedded slots block.
namespace slots_layout {
// Zero stops the tick from opening icons; sprites already there are still ticked.
inline constexpr std::size_t kShown = 0;
// Nonzero makes the slot's next opening use the primary animation, zero the secondary one.
inline constexpr std::size_t kEntry = 1;     // u8 per slot
// A level holds four codes followed by four texts. The levels end at 8 + 32 * 32 = 1032, where
// kLevel begins.
inline constexpr std::size_t kLevels = 8;    // 32 levels of 32 bytes
inline constexpr std::size_t kLevelSize = 32;
// Index of the level in use. Setting, closing and pushing throw when it is 32 or more.
inline constexpr std::size_t kLevel = 1032;  // u32
// One 160-byte UI resource record per slot: 1036 + 4 * 160 = 1676, which is kSize.
inline constexpr std::size_t kRecords = 1036;
inline constexpr std::size_t kSize = 1676;
}  // namespace slots_layout

// Callbacks for sprites and text. Any may be null: the step is then skipped or takes a default,
// such as "finished" for the play query and 0 for a lookup. `user` is handed back unchanged as the
// first argument.
struct PcUiNotifyServices {
    void* user = nullptr;
    void (*handle_void)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
    // Used as the play query, where exactly 1 means still playing and any other result counts as
    // finished.
    std::int32_t (*handle_i32)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
    void (*value_void)(void* user, std::uint32_t routine, std::uint32_t value) = nullptr;
    std::uint32_t (*lookup)(void* user, std::uint32_t routine, std::uint32_t id) = nullptr;
    // `a` is the lookup result. `b` is the text id, or a guest address when the alternative text
    // is drawn.
    void (*draw)(void* user, std::uint32_t routine, std::uint32_t a, std::uint32_t b) = nullptr;
};

// A UI resource configuration: scene, first and last frame, layer, play
// mode, four placement floats, speed (float) and keep word.
using PcUiResourceConfig = std::array<std::uint32_t, 11>;

// The record is named by the owner view plus a byte offset, not by a view of its own.
struct PcObjectUiOpenServices {
    void* user = nullptr;
    // `site` is the address of the call inside 0x443110 that the step stands for.
    void (*call_void)(void* user, std::uint32_t site, std::uint32_t routine, Bytes owner,
                      unsigned long offset) = nullptr;
    // `config` points to a temporary of the caller, so copy the words if they are needed after the
    // call returns.
    void (*call_config)(void* user, std::uint32_t site, std::uint32_t routine, Bytes owner, unsigned long offset,
                        const PcUiResourceConfig* config) = nullptr;
};

// The text drawing globals kept for the native code.
struct PcUiNotifyGlobals {
    // The setter writes this pair and the second pair together, so they agree after each call to
    // it.
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t second_x = 0;
    std::uint16_t second_y = 0;
    std::uint32_t colour = 0;
    std::uint32_t draw_mode = 0;
    // Start position of the notify text, cut to 16 bits when it is copied to x and y.
    std::uint32_t base_x = 0;
    std::uint32_t base_y = 0;
    // Nonzero selects notify text 0x476 instead of 0x474, and legend text 0x297 instead of 0x298.
    std::uint8_t alternative = 0;
};

struct PcUiResourceTickServices4659f0 {
    void* user = nullptr;
    void (*call)(void* user, std::uint32_t routine, Bytes record) = nullptr;
};

struct PcUiResourceCommitServices465970 {
    void* user = nullptr;
    // Returns the new sprite's handle for the two creation routines, with 0xFFFFFFFF as failure.
    // It is also used to set the speed, where the result is ignored. `words` is a local array,
    // valid only during the call.
    std::uint32_t (*call)(void* user, std::uint32_t routine, const std::uint32_t* words,
                          std::uint32_t count) = nullptr;
    void (*finalize)(void* user, std::uint32_t routine, Bytes record) = nullptr;
};

struct PcRuntimeUiTickServices444840 {
    void* user = nullptr;
    // Called when the status line is active but has no sprite; `state` is that of the owner's
    // stack top.
    void (*open_state)(void* user, std::uint32_t routine, Bytes owner, std::uint32_t state) = nullptr;
};

struct PcRuntimeUiOpenServices4447d0 {
    // May be null, as may `commit`; an empty table is used instead.
    const PcUiNotifyServices* notify = nullptr;
    const PcUiResourceCommitServices465970* commit = nullptr;
    void* user = nullptr;
    // Called when no scene was found. `state` can differ from the one passed in, since a previous
    // state may have replaced it.
    void (*invalid_tail)(void* user, std::uint32_t value, Bytes owner, std::uint32_t state) = nullptr;
};

// A null `notify` or `tick` is replaced by an empty table.
struct PcEmbeddedSlotsServices446cf0 {
    void* user = nullptr;
    const PcUiNotifyServices* notify = nullptr;
    const PcUiResourceTickServices4659f0* tick = nullptr;
    // Gets a record whose old sprite has already been dropped. `routine` tells the primary,
    // secondary and closing animations apart.
    void (*configure)(void* user, std::uint32_t routine, Bytes record, std::uint32_t scene, std::uint32_t slot,
                      float x, float y) = nullptr;
    // Called right after configure with the commit routine; its result is not used.
    std::uint32_t (*finalize)(void* user, std::uint32_t routine, Bytes record) = nullptr;
};

// The refresh path's own table: its callbacks take no routine number, since they serve a single
// kind of animation.
struct PcEmbeddedConfigServices446f30 {
    void* user = nullptr;
    const PcUiNotifyServices* notify = nullptr;
    void (*configure)(void* user, Bytes record, std::uint32_t scene, std::uint32_t slot, float x,
                      float y) = nullptr;
    void (*finalize)(void* user, Bytes record) = nullptr;
    // Receives 0 or 64, chosen from the button code and value.
    void (*notice)(void* user, std::uint32_t value) = nullptr;
};

// Header, notify text and status line.
void object_ui_state_update_443110(Bytes owner, PcUiNotifyGlobals& globals, const PcUiNotifyServices& notify,
                                   const PcObjectUiOpenServices& open);
void ui_notify_441370(Bytes owner, PcUiNotifyGlobals& globals, const PcUiNotifyServices& services);
void ui_set_active_4413f0(Bytes owner, unsigned char active, const PcUiNotifyServices& services);
void ui_resource_reset_465250(Bytes record, const PcUiNotifyServices& services);
// Only queries; neither the record nor its sprite is changed.
bool ui_resource_ready_4652e0(Bytes record, const PcUiNotifyServices& services);
void ui_text_set_xy_42cc00(PcUiNotifyGlobals& globals, unsigned x, unsigned y);
void ui_text_set_color_42cca0(PcUiNotifyGlobals& globals, unsigned colour);
void ui_text_set_mode_42ccb0(PcUiNotifyGlobals& globals, unsigned mode);
std::uint32_t ui_table_lookup_465eb0(Bytes table, unsigned index);

// UI resource records.
void ui_resource_configure_465860(Bytes record, const PcUiResourceConfig& words, const PcUiNotifyServices& notify);
// Configure the record first: scene, frames, layer, mode, speed and keep word are all read from
// it.
void ui_resource_commit_465970(Bytes record, const PcUiResourceCommitServices465970& services);
void ui_resource_tick_4659f0(Bytes record, const PcUiNotifyServices& notify,
                             const PcUiResourceTickServices4659f0& tick);

// The owner's status line.
void object_runtime_ui_tick_444840(Bytes owner, const PcNativeHandleResolver& resolver,
                                   const PcUiNotifyServices& notify, const PcUiResourceTickServices4659f0& tick,
                                   const PcRuntimeUiTickServices444840& services);
bool object_runtime_ui_open_known_4447d0(Bytes owner, std::uint32_t state, Bytes history,
                                         const PcObjectStateServices& states,
                                         const PcRuntimeUiOpenServices4447d0& services);

// The button legend. `words` holds {code, text} for slots 0 to 3.
bool embedded_slots_set_446d90(Bytes slots, const std::array<std::uint32_t, 8>& words, PcUiNotifyGlobals& globals,
                               const PcEmbeddedSlotsServices446cf0& services);
void embedded_slots_tick_446cf0(Bytes slots, PcUiNotifyGlobals& globals,
                                const PcEmbeddedSlotsServices446cf0& services);
void embedded_slots_push_446fc0(Bytes slots, PcUiNotifyGlobals& globals,
                                const PcEmbeddedSlotsServices446cf0& services);
// False means the state has no legend of its own and nothing was changed.
bool embedded_slots_select_446ea0(Bytes slots, std::uint32_t state, PcUiNotifyGlobals& globals,
                                  const PcEmbeddedSlotsServices446cf0& services);
// `immediate` drops the sprites at once; otherwise hiding plays the closing animations.
void embedded_slots_visible_447000(Bytes slots, unsigned char shown, bool immediate,
                                   const PcEmbeddedSlotsServices446cf0& services);
void embedded_slots_clear_447090(Bytes slots, PcUiNotifyGlobals& globals,
                                 const PcEmbeddedSlotsServices446cf0& services);
void embedded_slot_open_primary_446a80(Bytes slots, unsigned slot, const PcEmbeddedSlotsServices446cf0& services);
void embedded_slot_open_secondary_446b20(Bytes slots, unsigned slot,
                                         const PcEmbeddedSlotsServices446cf0& services);
void embedded_slot_close_446c50(Bytes slots, unsigned slot, const PcEmbeddedSlotsServices446cf0& services);
void embedded_slot_refresh_446bb0(Bytes slots, unsigned slot, const PcEmbeddedConfigServices446f30& services);
bool embedded_configure_446f30(Bytes slots, std::uint32_t code, std::int8_t value,
                               const PcEmbeddedConfigServices446f30& services);

// The icon scene of a button code (0 when it has none).
std::uint32_t embedded_button_scene(std::uint32_t code);

}  // namespace velora::driving
