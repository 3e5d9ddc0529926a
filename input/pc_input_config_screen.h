// The input configuration screen's working parts: the screen object over
// the title widgets' buffer (mapped at 0xF600000) and the input devices'
// address space, its call hook and the guest text helpers. Shared by the
// runner (pc_input_config.cpp) and the screen's bodies
// (pc_input_config_screen.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "input/pc_input_config.h"
#include "input/pc_input_devices.h"

namespace velora::platform::input_config {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// The screen's fields in the owner.
inline constexpr u32 kOwner = 0xF600000;
inline constexpr u32 kCounter = 0xF6009AC;      // u32, counts inits and saving leaves
inline constexpr u32 kCloseA = 0xF6009B0;       // u32, 1 when the screen asks to close
inline constexpr u32 kCloseB = 0xF6009B4;       // u32, 6 when the screen asks to close
inline constexpr u32 kLeft = 0xF6009B8;         // u8, set by the leave routine
inline constexpr u32 kWindow = 0xF6009BC;       // the screen window
inline constexpr u32 kWidth = 0xF6009F2;        // i16 window width
inline constexpr u32 kHelpCaption = 0xF600E90;
inline constexpr u32 kCaption662 = 0xF60131C;
inline constexpr u32 kCaption661 = 0xF6017A8;
inline constexpr u32 kOriginX = 0xF601C3C;      // f32
inline constexpr u32 kOriginY = 0xF601C40;      // f32
inline constexpr u32 kList = 0xF601C6C;         // the row list; its first word is the current row
inline constexpr u32 kMark = 0xF601C7F;         // u8 listening mark
inline constexpr u32 kSlider = 0xF601CA8;       // the axis slider window
inline constexpr u32 kSliderResource = 0xF601CAC;
inline constexpr u32 kLevel = 0xF601D54;        // u32 slider level
inline constexpr u32 kState = 0xF601D68;        // 0 browse, 1 listen, 2 first end, 3 second end
inline constexpr u32 kShown = 0xF601D6C;        // i32 shown device
inline constexpr u32 kListened = 0xF601D70;     // i32 device listened to
inline constexpr u32 kSaved = 0xF601D74;        // i32 active device when listening began
inline constexpr u32 kField = 0xF601D78;        // axis source word or button slot being assigned
inline constexpr u32 kRangeAxis = 0xF601D7C;    // axis whose range is captured
inline constexpr u32 kAxisRow = 0xF601D80;      // u8
inline constexpr u32 kValue = 0xF601D84;        // i32 current raw value
inline constexpr u32 kFirstEnd = 0xF601D88;     // i32
inline constexpr u32 kSecondEnd = 0xF601D8C;    // i32

// The game's data block at 0x692B00 (mapped by the input devices).
inline constexpr u32 kLayout = 0x692B28;
inline constexpr u32 kListStyle = 0x692B2C;
inline constexpr u32 kTextStyle = 0x692B30;
inline constexpr u32 kValueX = 0x692BEC;        // f32
inline constexpr u32 kRectangle = 0x692B00;     // words at +0x12C, +0x130, +0x13C, +0x140
inline constexpr u32 kLabels = 0x692C50;        // u32 text ids of the row labels
inline constexpr u32 kLabelCount = 0x692C94;
inline constexpr u32 kTimer = 0x692C98;         // i32 screen timer in ticks

// The input devices' words and buffers.
inline constexpr u32 kSlots = 0x8606D4;
inline constexpr u32 kActive = 0x7398D4;
inline constexpr u32 kCount = 0x95AEC4;
inline constexpr u32 kZeroBlock = 0xFB00000;
inline constexpr u32 kHeap = 0xF400000;
inline constexpr std::uint64_t kHeapBytes = 0x40000;
inline constexpr u32 kArena = 0xF490000;
inline constexpr u32 kArenaBytes = 0x4000;
inline constexpr u32 kText = 0x84B100;
inline constexpr u32 kNames = 0xF4A0000;
inline constexpr u32 kHelpText = 0xF4A0400;
inline constexpr u32 kHelpBytes = 1024;
inline constexpr u32 kProfiles = 0x7C211C;
inline constexpr u32 kOptionByte = 0x7C27D4;

// The game's own texts and tables.
inline constexpr u32 kWindowName = 0x6255D5;
inline constexpr u32 kActiveFormat = 0x5CCBE0;
inline constexpr u32 kCharFormat = 0x626460;
inline constexpr u32 kValueFormat = 0x626468;
inline constexpr u32 kSliderTable = 0x5CC048;
inline constexpr u32 kKeyTable = 0x5CC200;      // 144 × {scan code, virtual key, text id}
inline constexpr u32 kKeyEntries = 144;
inline constexpr u32 kGlyphCodes = 0x59DC08;    // 61 u16
inline constexpr u32 kGlyphPairs = 0x59DB08;    // 64 × {u16 code, u16 replacement}
inline constexpr u32 kKeyboardRaceKeys = 0x61E6B8;
inline constexpr u32 kArrowImage = 0x3004A;

// Device records.
inline constexpr u32 kKeyboardTable = 0x624B88;
inline constexpr u32 kDevCreated = 0x004, kDevEnabled = 0x005, kDevGuid = 0x03C, kDevBits = 0x04C,
                     kDevPrevBits = 0x050, kDevAxes = 0x054, kDevButtons = 0x070, kDevValues = 0x0B0,
                     kDevRanges = 0x170;
inline constexpr u32 kPadBaselineRequest = 0x1D0, kPadBaseline = 0x1D4, kPadCurrent = 0x224, kPadMovement = 0x274,
                     kPadActivity = 0x2A4, kPadTailEnd = 0x2C4;
inline constexpr u32 kKeys = 0x1D0, kPrevKeys = 0x2D0, kRaceKeys = 0x3D0;

// Where a call's formatting arguments come from: the call's argument words
// from an index on, or consecutive guest words.
struct FormatArgs {
    const std::array<u32, 12>* words = nullptr;
    std::size_t next = 0;
    u32 guest = 0;
    u32 take(const PcRaceMemory& memory);
};

// The guest format string at `format` with the screen's conversions
// (flags, width, precision and c d i o u x X s; "%%"); anything else raises
// "sprintf conversion " and the conversion text.
std::string guest_format(const PcRaceMemory& memory, u32 format, FormatArgs args);
// Writes `n` bytes at guest `address`: all of them or, when a byte has no
// writable mapping, none, raising PcRaceUnmapped with that byte's address.
void put_bytes(const PcRaceMemory& memory, u32 address, const char* data, std::uint64_t n);

std::uint32_t scan_to_vk(std::uint32_t scan);

class ConfigScreen {
public:
    ConfigScreen(NativeRuntimeContext& context, FrontendTitleWidgets& widgets, const PcInputConfigWidgets& access,
                 const PcInputScreenState& state, std::uint64_t owner_size);

    // The routine's body by x86 address ("configuration: no native body"
    // for any other); its eax.
    u32 body(u32 routine);

    u32 init_4d7e00();
    u32 control_4d7fb0();
    u32 display_4d6a60();
    u32 leave_4d6e50();

    // The call hook: game routine `callee` with `ecx` and argument words.
    u32 call(u32 callee, u32 ecx, std::initializer_list<u32> args);
    u32 call_words(u32 callee, u32 ecx, const std::array<u32, 12>& words);

    const PcRaceMemory& memory() const { return m_; }

private:
    // Devices.
    u32 count() const;
    u32 device(i32 index) const;
    bool keyboard(u32 d) const;
    bool last(i32 index) const;
    void restore_active();
    void poll(u32 d);

    // The devices' methods the screen uses while listening.
    void set_source_20(u32 d, u32 slot);
    void listen_begin_28(u32 d);
    i32 listen_2c(u32 d, u32 axis);
    u32 axis_moved_38(u32 d);
    i32 pressed_3c(u32 d);
    void move_source(u32 d, u32 button, u32 source);
    void defaults_404050(i32 index);
    void listen_4d7010(u32 field, u32 axis_row);

    // Texts.
    u32 text_465eb0(u32 id);
    u32 sprintf_84b100(u32 format, std::initializer_list<u32> args);
    void message_48ca40(u32 text, std::initializer_list<u32> args);
    std::u16string key_name_wide(u32 text);
    void key_name_84b100(u32 code);
    void source_name_4d6900(u32 slot, u32 d);
    void help_4d6ea0();

    // The routines' parts.
    u32 owner_input_14();
    void rows_4d7080();
    void listening_step(i32 listened, i32 timer);
    void confirm(i32 row);
    void save_profiles();

    u32 forward(u32 callee, unsigned long offset, const std::array<u32, 12>& words,
                const std::vector<std::string>& strings);
    unsigned long owner_offset(u32 callee, u32 ecx) const;

    NativeRuntimeContext& context_;
    FrontendTitleWidgets& widgets_;
    const PcInputConfigWidgets& access_;
    PcInputScreenState state_;
    const PcRaceMemory& m_;
    std::uint64_t owner_size_;
};

}  // namespace velora::platform::input_config
