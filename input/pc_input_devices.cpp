// The game's DirectInput devices over guest memory. Everything the game can
// see (device slots, device records, its tables, the input record) is
// reached through the module's own address map, never by indexing a host
// array with a guest word.
#include "input/pc_input_devices.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/vlrx86_cpu.h"
#include "bridge/x87.h"
#include "install/embedded_exe_ranges.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using driving::X87;

// Guest addresses of the game's words and blocks.
constexpr u32 kGlobals = 0x8605E0;        // 288 bytes of DirectInput globals
// The five slots end at 0x8606E8, which is the DirectInput pointer's own address, so an index of 5
// would read or overwrite that pointer. Both lie inside the block mapped at kGlobals.
constexpr u32 kSlots = 0x8606D4;          // five device slots
constexpr u32 kDirectInput = 0x8606E8;    // the IDirectInput8 pointer
// A signed index into the slots. It stays at -1 until creation has counted a joystick, and
// update() polls and merges devices differently for a negative value.
constexpr u32 kSelected = 0x7398D4;
constexpr u32 kCount = 0x95AEC4;
constexpr u32 kWord98abc8 = 0x98ABC8;
constexpr u32 kWindow = 0x8A8C88;
constexpr u32 kWord8a8cd8 = 0x8A8CD8;
constexpr u32 kSecurity = 0x735A00;
constexpr u32 kMode = 0x78026C;
constexpr u32 kRecord = 0x8999C0;
constexpr u32 kJoystickMap = 0x738B48;
constexpr u32 kHeap = 0xF400000;
constexpr u32 kHeapBytes = 0x40000;
constexpr u32 kScratch = 0xF480000;
constexpr u32 kZero = 0xFB00000;
constexpr u32 kData692b00 = 0x692B00;
constexpr u32 kArena = 0xF490000;
constexpr u32 kText = 0x84B100;
constexpr u32 kImports = 0x5961B4;
constexpr u32 kNames = 0xF4A0000;
constexpr u32 kProfiles = 0x7C211C;
constexpr u32 kOptions = 0x7C23E0;

constexpr u32 kKeyboardGuid = 0x59672C;
constexpr u32 kMenuKeys = 0x61E678;
constexpr u32 kRaceKeys = 0x61E6B8;

// Virtual tables and the methods this module answers.
constexpr u32 kBaseTable = 0x624AD8;
constexpr u32 kJoystickTable = 0x624B30;
constexpr u32 kKeyboardTable = 0x624B88;
constexpr u32 kMethodHasDevice = 0x402380;
constexpr u32 kMethodBasePoll = 0x4023E0;
constexpr u32 kMethodJoystickCreate = 0x4028D0;
constexpr u32 kMethodJoystickPoll = 0x402900;
constexpr u32 kMethodKeyboardCreate = 0x4037D0;
constexpr u32 kMethodKeyboardPoll = 0x403800;

// Nonzero tokens for the record's device word. The code here only tests that word against zero, so
// the values need to be nonzero and are not dereferenced.
constexpr u32 kJoystickDevice = 0xD1000010;
constexpr u32 kKeyboardDevice = 0xD1000020;
constexpr u32 kClassNotRegistered = 0x80040154;

// Device record fields.
constexpr u32 kVtable = 0x000, kCreated = 0x004, kEnabled = 0x005, kResult = 0x008, kDevice = 0x00C,
              kCaps = 0x010, kGuid = 0x03C, kBits = 0x04C, kPrevBits = 0x050, kAxisSources = 0x054,
              kButtonSources = 0x070, kValues = 0x0B0, kPrevValues = 0x0F0, kRanges = 0x170, kGameAxes = 0x1B0,
              kNormalised = 0x1C0;
// A button source the configuration screen has cleared.
constexpr u32 kUnassignedSource = 0xFFFFFFFF;
// Joystick record.
constexpr u32 kBaseline = 0x1D0, kPolled = 0x224;
// Keyboard record.
constexpr u32 kKeys = 0x1D0, kPrevKeys = 0x2D0, kRaceKeyCodes = 0x3D0;

// Input record fields.
constexpr u32 kRecBits = 0x04, kRecPressed = 0x08, kRecReleased = 0x0C, kRecToggles = 0x10, kRecBitsAgain = 0x14,
              kRecHistory = 0x18, kRecHold = 0x24, kRecAnalog = 0x94, kRecDouble = 0x104, kRecRepeat = 0x108,
              kRecDoubleCounters = 0x10C, kRecDoubleStates = 0x17C, kRecRepeatCounters = 0x198,
              kRecRepeatStates = 0x1B4;

// The sixteen characters serve as the raw bytes of a GUID. The comparisons and copies stop at 16,
// so the terminator in the seventeenth place does not reach a guest record.
constexpr char kPadGuid[17] = "VLRPCGSWITCHPAD1";
constexpr char kPadName[] = "Nintendo Switch Controller";
// One bit per record bit that may auto-repeat: 1 to 8, 10 and 16 to 19. A bit outside the mask has
// its repeat state and counter held at 0.
constexpr u32 kRepeatMask = 0xF05FE;

using Word = std::array<u8, 4>;
// Spells a word out in x86 byte order, so that guest reads see the intended value: word(17) gives
// the bytes 0x11, 0, 0, 0.
constexpr Word word(u32 v) {
    return {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(v >> 16), static_cast<u8>(v >> 24)};
}

// Owns the host storage behind the guest blocks. The map is given raw pointers into these members,
// so once mapped the object must not be copied or moved and its vectors must not be resized. That
// is why it lives behind a unique_ptr and is replaced as a whole.
struct State {
    PcRaceMemory memory;
    const NativeRuntimeContext* context = nullptr;  // the game this state belongs to
    // Set after the last mapping has been made, so the block of map calls runs once for each
    // State.
    bool mapped = false;
    bool created = false;
    std::array<u8, 288> globals{};
    Word selected = word(0xFFFFFFFF);
    Word count{};
    Word w_98abc8{};
    Word window = word(17);
    Word w_8a8cd8 = word(34);
    Word security = word(0xBB40E64E);
    Word mode{};
    std::array<u8, 468> record{};
    std::array<u8, 64> joystick_map{};
    std::vector<u8> heap = std::vector<u8>(kHeapBytes);
    // Bytes of the guest heap already handed out. The configuration screen gets a pointer to this
    // same counter, so its allocations and those made here cannot overlap.
    u32 heap_used = 0;
    std::array<u8, 4096> scratch{};
    std::array<u8, 16> zero{};
    // The host's last pad state in 68 bytes: eight axis words, one hat word at +32 and 32 button
    // bytes at +36. joystick_poll() spreads these over the wider polled layout.
    std::array<u8, 68> pad = initial_pad();
    std::array<u8, 448> data_692b00{};
    std::vector<u8> arena = std::vector<u8>(16384);
    u32 arena_offset = 0;
    std::array<u8, 512> text{};
    std::array<u8, 12> imports = {0x08, 0x00, 0xA0, 0x0F, 0x00, 0x00, 0xA0, 0x0F, 0x04, 0x00, 0xA0, 0x0F};
    std::array<u8, 2048> names{};

    // The hat word becomes 0xFFFFFFFF, which equals none of the eight angles joystick_poll() looks
    // for. A zeroed hat would instead match angle 0 and press button 8 before the host had sent
    // anything.
    static std::array<u8, 68> initial_pad() {
        std::array<u8, 68> p{};
        std::memset(p.data() + 32, 0xFF, 4);  // centred hat
        return p;
    }
};

// Kept apart from State, so the counters and the last failure text survive a change of game. Only
// the testing reset clears them.
NativePcInputStats& stats() {
    static NativePcInputStats s;
    return s;
}

// Hands out the pointer itself rather than the object, because adopt() and the testing reset
// replace or drop what it holds. A State pointer obtained before such a call is dead after it.
std::unique_ptr<State>& state_slot() {
    static std::unique_ptr<State> s;
    return s;
}

State& state() {
    std::unique_ptr<State>& s = state_slot();
    if (!s) s = std::make_unique<State>();
    return *s;
}

template <std::size_t N>
void map_array(PcRaceMemory& m, u32 base, std::array<u8, N>& a) {
    m.map(base, a.data(), N);
}

// A different context is a new game: its blocks are not where the old map
// points, so the module starts afresh (keeping only the pad state the host
// gave last).
void adopt(NativeRuntimeContext& context, State*& s) {
    // A state that has no context yet is bound as it is, so pad data the host set before the first
    // call is not lost.
    if (s->context != nullptr && s->context != &context) {
        // The pad is copied out first because the assignment below destroys the State that s still
        // points to. The caller's pointer is then updated through the reference.
        const std::array<u8, 68> pad = s->pad;
        state_slot() = std::make_unique<State>();
        s = state_slot().get();
        s->pad = pad;
    }
    s->context = &context;
}

// Maps the module's address space on the first call; later calls refresh
// the mode word only.
void map_state(NativeRuntimeContext& context, State*& sp) {
    // This may replace the State, so the local pointer is taken from sp only afterwards.
    adopt(context, sp);
    State* s = sp;
    if (!s->mapped) {
        // Checked before anything is mapped, so a failing call leaves no
        // mappings behind to pile up on the next one.
        const EmbeddedExeRange* map_range = image_range_covering(kJoystickMap, 64);
        // This table is required, since creation copies the joystick's sixteen button sources from
        // it. The block at kData692b00 is treated differently: when the image does not cover it,
        // it is left unmapped and no error is raised.
        if (map_range == nullptr) throw std::runtime_error("738B48 joystick map not in the EXE ranges");
        PcRaceMemory& m = s->memory;
        for (const EmbeddedExeRange& r : EmbeddedExeRanges)
            if (r.bytes != nullptr) m.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
        std::memcpy(s->joystick_map.data(), map_range->bytes + (kJoystickMap - map_range->address), 64);
        map_array(m, kGlobals, s->globals);
        map_array(m, kSelected, s->selected);
        map_array(m, kCount, s->count);
        map_array(m, kWord98abc8, s->w_98abc8);
        map_array(m, kWindow, s->window);
        map_array(m, kWord8a8cd8, s->w_8a8cd8);
        map_array(m, kSecurity, s->security);
        map_array(m, kMode, s->mode);
        map_array(m, kRecord, s->record);
        map_array(m, kJoystickMap, s->joystick_map);
        m.map(kHeap, s->heap.data(), s->heap.size());
        map_array(m, kScratch, s->scratch);
        map_array(m, kZero, s->zero);
        if (const EmbeddedExeRange* data = image_range_covering(kData692b00, 448)) {
            std::memcpy(s->data_692b00.data(), data->bytes + (kData692b00 - data->address), 448);
            map_array(m, kData692b00, s->data_692b00);
        }
        m.map(kArena, s->arena.data(), s->arena.size());
        map_array(m, kText, s->text);
        map_array(m, kImports, s->imports);
        map_array(m, kNames, s->names);
        // The four profiles of 176 bytes (704 in all) are mapped straight onto the context's own
        // storage, not copied. Guest reads therefore see the game's current profiles, and the map
        // is tied to this context. The options block below works the same way.
        m.map(kProfiles, context.frontend.g_7b17f8.data() + (kProfiles - 0x7B17F8), 704);
        map_array(m, kOptions, context.frontend.g_7c23e0);
        s->mapped = true;
    }
    // Refreshed on each call because keyboard_poll() chooses between the menu and the race key
    // table by this word.
    s->memory.put32(kMode, context.mode.current);
}

// Compares guest bytes with a host string, while guids_equal() below takes two guest addresses.
// Both look at exactly 16 bytes, and zero bytes inside the GUID do not end the comparison.
bool guid_is(const PcRaceMemory& m, u32 address, const char* guid) {
    for (u32 i = 0; i < 16; ++i)
        if (m.u8(address + i) != static_cast<u8>(guid[i])) return false;
    return true;
}

bool guids_equal(const PcRaceMemory& m, u32 a, u32 b) {
    for (u32 i = 0; i < 16; ++i)
        if (m.u8(a + i) != m.u8(b + i)) return false;
    return true;
}

// Asks for one writable stretch covering the whole length, so a block filled this way has to lie
// within a single mapping. copy_words() goes word by word and has no such need.
void fill(const PcRaceMemory& m, u32 address, u32 bytes, u8 value) {
    std::memset(m.at(address, bytes, true), value, bytes);
}

void copy_words(const PcRaceMemory& m, u32 to, u32 from, u32 words) {
    for (u32 i = 0; i < words; ++i) m.put32(to + 4 * i, m.u32(from + 4 * i));
}

// The terminator is counted in n and copied too, so the text needs strlen + 1 writable bytes at
// the address.
void put_text(const PcRaceMemory& m, u32 address, const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    std::memcpy(m.at(address, n, true), text, n);
}

// x87 truncation of a value to a 32-bit integer (the integer indefinite
// for NaN and out-of-range values).
i32 truncate(X87 v) { return static_cast<i32>(vlrx86::fpu_round_mode(3, v.value, 32)); }

// The game's 32-bit wrapping words, computed in unsigned arithmetic so that
// no step overflows a signed int: |0x80000000| and -0x80000000 stay
// 0x80000000, and a product keeps its low 32 bits.
i32 wrap_abs(i32 v) { return static_cast<i32>(v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v)); }
i32 wrap_neg(i32 v) { return static_cast<i32>(0u - static_cast<u32>(v)); }
i32 wrap_mul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
// The pedal scale's signed division, truncating toward zero; the divisor
// is 32786 (not 32768), so full travel gives 254. Only 0x80000000 / -1
// could overflow, and the divisor is positive.
i32 div_pedal(i32 v) { return v / 32786; }

// The creation half: device construction on the game's records.
struct InputInit {
    State& s;
    const PcRaceMemory& m;

    // A bump allocator with no way to free. Starting from an empty heap, the joystick's 712 bytes
    // land at 0xF400000 and the keyboard's 1040 at 0xF4002C8, leaving 1752 bytes used. The check
    // comes before the counter moves, so a failed request takes nothing.
    u32 allocate(u32 bytes) {
        if (s.heap_used + bytes > kHeapBytes) throw std::runtime_error("input device heap full");
        const u32 address = kHeap + s.heap_used;
        s.heap_used += bytes;
        return address;
    }

    // Gives a record the state shared by both device kinds. The caller then installs the derived
    // table and its own sources. Ranges at +0x170 are left alone, so a joystick has to fill them
    // itself.
    void base_402220(u32 d) {
        m.put32(d + kVtable, kBaseTable);
        m.put32(d + kResult, 0);
        m.put8(d + kCreated, 0);
        m.put8(d + kEnabled, 1);
        m.put32(d + kDevice, 0);
        m.put32(d + kBits, 0);
        m.put32(d + kPrevBits, 0);
        for (u32 k = 0; k < 16; ++k) m.put32(d + kButtonSources + 4 * k, k);
        // These 192 bytes cover the current values and the previous ones together. The next fill
        // clears the four game axes and the four normalised floats after them.
        fill(m, d + kValues, kRanges - kValues, 0);
        fill(m, d + kGameAxes, 0x1D0 - kGameAxes, 0);
        // Source 8 lies past the eight polled axes, so axis() takes the raw value as 0. It differs
        // from 7, which makes the pedal code skip the axis entirely.
        for (u32 i = 0; i < 7; ++i) m.put32(d + kAxisSources + 4 * i, 8);
    }

    void put_guid(u32 address, const char* guid) { std::memcpy(m.at(address, 16, true), guid, 16); }

    // Builds a DIDEVICEOBJECTINSTANCEA of 316 bytes with the offset at +20, the type at +24 and
    // the name at +32. Each call clears and reuses the same scratch block, so after a series of
    // calls just the last object remains there.
    void object_instance(u32 offset, u32 type, const char* name) {
        fill(m, kScratch, 316, 0);
        m.put32(kScratch, 316);
        m.put32(kScratch + 20, offset);
        m.put32(kScratch + 24, type);
        put_text(m, kScratch + 32, name);
    }

    // Attaches the pad to a record if the GUID is the pad's own. Without a DirectInput pointer it
    // returns false and leaves the result word as it was, while a foreign GUID also stores the
    // class-not-registered code. It serves both first creation and the poll's attempt to get a
    // device back.
    bool joystick_create_402e40(u32 d, const u8 guid[16]) {
        if (m.u32(d + kDevice) != 0) {
            m.put32(d + kResult, 0);
            m.put32(d + kDevice, 0);
        }
        if (m.u32(kDirectInput) == 0) return false;
        if (std::memcmp(guid, kPadGuid, 16) != 0) {
            m.put32(d + kResult, kClassNotRegistered);
            return false;
        }
        m.put32(d + kDevice, kJoystickDevice);
        m.put32(d + kResult, 0);
        std::memcpy(m.at(d + kGuid, 16, true), guid, 16);
        // The eleven words form a DIDEVCAPS: its size of 44, the attached flag, the device type,
        // then 5 axes, 10 buttons and 1 hat. Starting at +0x10 they end exactly at +0x3C, where
        // the GUID begins.
        const u32 caps[11] = {44, 1, 0x115, 5, 10, 1, 0, 0, 0, 0, 0};
        for (u32 i = 0; i < 11; ++i) m.put32(d + kCaps + 4 * i, caps[i]);
        // The offsets are those of the first five DIJOYSTATE axes. The type holds the
        // absolute-axis flag 2 in its low byte and the axis number above it, so 0x302 is axis 3.
        object_instance(0, 2, "X Axis");
        object_instance(4, 0x102, "Y Axis");
        object_instance(8, 0x202, "Z Axis");
        object_instance(12, 0x302, "X Rotation");
        object_instance(16, 0x402, "Y Rotation");
        return true;
    }

    // The created byte is cleared first, so an early return leaves the record marked as not
    // created. keyboard_poll() tests that byte and tries again on a later poll.
    bool keyboard_create_403990(u32 d) {
        m.put8(d + kCreated, 0);
        if (m.u32(kWindow) == 0 || m.u32(kDirectInput) == 0) return false;
        m.put32(d + kDevice, kKeyboardDevice);
        m.put32(d + kResult, 0);
        m.put8(d + kCreated, 1);
        return true;
    }

    // Copies button sources (to the race table of a keyboard), the seven
    // axis sources and, for a joystick, the axis ranges; a zero address
    // skips that part.
    void assign(u32 d, u32 buttons, u32 axes, u32 ranges) {
        // The record's table tells the device kind. On a keyboard the buttons go to the race
        // codes, so a profile leaves the menu keys in kButtonSources untouched, and ranges passed
        // for a keyboard are ignored.
        const u32 table = m.u32(d + kVtable);
        if (buttons != 0) copy_words(m, d + (table == kKeyboardTable ? kRaceKeyCodes : kButtonSources), buttons, 16);
        if (axes != 0) copy_words(m, d + kAxisSources, axes, 7);
        if (ranges != 0 && table == kJoystickTable) copy_words(m, d + kRanges, ranges, 16);
    }

    // Builds a DIDEVICEINSTANCEA of 580 bytes: instance GUID at +4, product GUID at +20, type at
    // +36 and the two names at +40 and +300. create() reads the instance GUID back from here.
    void device_instance() {
        fill(m, kScratch, 580, 0);
        m.put32(kScratch, 580);
        put_guid(kScratch + 4, kPadGuid);
        put_guid(kScratch + 20, kPadGuid);
        m.put32(kScratch + 36, 0x115);
        put_text(m, kScratch + 40, kPadName);
        put_text(m, kScratch + 300, kPadName);
    }

    // Puts the joystick in the first free slot and the keyboard right after it. On a fresh state
    // that means slot 0, slot 1 and a count of 2. The keyboard must stay last, because update()
    // polls and merges the last slot in addition to the selected device.
    void create() {
        m.put32(kDirectInput, 0xD1000001);
        device_instance();

        const u32 slot = kSlots + 4 * m.u32(kCount);
        if (m.u32(slot) == 0) {
            const u32 d = allocate(712);
            base_402220(d);
            // Indexed by logical axis: 2 reads raw axis 2, 3 reads 0, 4 reads 4, 5 reads 1 and 6
            // reads 3. Logical axes 0 and 1, the separate pedals, start on 8 and so read a raw 0.
            const u32 sources[7] = {8, 8, 2, 0, 4, 1, 3};
            for (u32 i = 0; i < 7; ++i) m.put32(d + kAxisSources + 4 * i, sources[i]);
            m.put32(d + kVtable, kJoystickTable);
            copy_words(m, d + kButtonSources, kJoystickMap, 16);
            fill(m, d + 0x1D4, 0x2C4 - 0x1D4, 0);
            fill(m, kGlobals, 24, 0);
            // All eight raw axes get the full signed 16-bit range. axis() divides by hi - lo, so a
            // raw 32767 becomes 65535 / 65535 = 1 and a raw -32768 becomes 0.
            for (u32 i = 0; i < 8; ++i) {
                m.put32(d + kRanges + 8 * i, static_cast<u32>(-32768));
                m.put32(d + kRanges + 8 * i + 4, 32767);
            }
            m.put8(d + kBaseline, 1);
            m.put32(slot, d);
        }

        const u32 joystick = m.u32(kSlots + 4 * m.u32(kCount));
        u8 guid[16];
        // The GUID is lifted into host memory because joystick_create_402e40() goes on to clear
        // and reuse the scratch block it lies in.
        std::memcpy(guid, m.at(kScratch + 4, 16, false), 16);
        if (m.u32(joystick + kVtable) != kJoystickTable)
            throw std::logic_error("403EF0: the device slot is not a joystick");
        if (joystick_create_402e40(joystick, guid)) {
            m.put32(kCount, m.u32(kCount) + 1);
        } else {
            // On failure the record goes back to the base table and its slot is emptied. The
            // keyboard step below requires an empty slot at the current count, so without that
            // clearing there would be no keyboard either. The record's heap bytes stay used.
            if (m.u32(kDirectInput) != 0 && m.u32(joystick + kDevice) != 0) {
                m.put32(joystick + kResult, 0);
                m.put32(joystick + kDevice, 0);
            }
            m.put8(joystick + kCreated, 0);
            m.put32(joystick + kVtable, kBaseTable);
            m.put32(kSlots + 4 * m.u32(kCount), 0);
        }

        const u32 count = m.u32(kCount);
        // At this point the count covers joysticks alone. With no pad the selection stays at -1,
        // and update() then polls the keyboard through its branch for a single device.
        if (count >= 1) m.put32(kSelected, 0);

        // The limit is tested before the slot is read, since a count of 5 would address the
        // DirectInput pointer.
        if (count <= 4 && m.u32(kSlots + 4 * count) == 0) {
            // 1040 is 0x410, which is where the sixteen race key codes starting at +0x3D0 end.
            const u32 d = allocate(1040);
            base_402220(d);
            m.put32(d + kVtable, kKeyboardTable);
            fill(m, d + kKeys, 512, 0);
            m.put32(kSlots + 4 * count, d);
            copy_words(m, d + kGuid, kKeyboardGuid, 4);
            // The menu keys are copied only if creation succeeds; otherwise the button sources
            // keep the 0 to 15 set by base_402220(). The race codes are overwritten below in both
            // cases, and the keyboard is counted in both cases, so its poll can retry the
            // creation.
            if (keyboard_create_403990(d)) {
                copy_words(m, d + kButtonSources, kMenuKeys, 16);
                copy_words(m, d + kRaceKeyCodes, kMenuKeys, 16);
            }
            copy_words(m, d + kRaceKeyCodes, kRaceKeys, 16);
            m.put32(kCount, count + 1);
        }
    }

    void profiles() {
        const u32 count = m.u32(kCount);
        for (u32 i = 0; i < count; ++i) {
            const u32 d = m.u32(kSlots + 4 * i);
            int match = -1;
            // The loop has no break, so with several used profiles for the same GUID the last one
            // wins. A device without a match keeps the sources it has.
            for (int p = 0; p < 4; ++p) {
                const u32 profile = kProfiles + 176 * static_cast<u32>(p);
                if (m.u8(profile) != 0 && guids_equal(m, profile + 4, d + kGuid)) match = p;
            }
            if (match < 0) continue;
            const u32 profile = kProfiles + 176 * static_cast<u32>(match);
            // Within a 176-byte profile the byte at 0 marks it as used, the GUID is at +4, seven
            // axis sources at +20, sixteen button sources at +48 and eight range pairs at +112.
            // Each part ends where the next begins.
            assign(d, profile + 48, profile + 20, profile + 112);
        }
        bool pad_profile = false;
        for (u32 p = 0; p < 4; ++p) {
            const u32 profile = kProfiles + 176 * p;
            if (m.u8(profile) != 0 && guid_is(m, profile + 4, kPadGuid)) pad_profile = true;
        }
        // With at least two devices and no used profile for the pad, the device in slot 0 gets a
        // built-in layout. The ranges argument is 0, so its axis ranges stay as they were.
        if (count >= 2 && !pad_profile) {
            // A source may serve several buttons. Here source 7 stands at indices 4 and 12, so
            // pressing that one pad button sets both.
            const u32 buttons[16] = {5, 4, 1, 2, 7, 9, 10, 11, 12, 13, 14, 15, 7, 6, 8, 9};
            const u32 axes[7] = {8, 8, 2, 0, 4, 1, 3};
            // assign() takes guest addresses, so the tables are staged in the scratch block.
            // Sixteen button words fill 0x40 bytes and the axes follow directly.
            for (u32 k = 0; k < 16; ++k) m.put32(kScratch + 4 * k, buttons[k]);
            for (u32 k = 0; k < 7; ++k) m.put32(kScratch + 0x40 + 4 * k, axes[k]);
            assign(m.u32(kSlots), kScratch, kScratch + 0x40, 0);
        }
    }
};

// The polling half: the devices' methods and the tick's condensing.
struct InputFrame {
    State& s;
    const PcRaceMemory& m;

    // Method nesting depth: the game's methods nest at most three deep, and
    // a guest table whose poll names itself must not exhaust the host stack.
    int depth = 0;

    // Calls a method the way the game does: the table address comes from the record, the method
    // address from the table, and the switch picks the native body. Changing a record's table word
    // therefore changes its behaviour at once.
    u32 vcall(u32 d, u32 slot) {
        if (depth >= 8) throw std::runtime_error("input device methods nest too deep");
        ++depth;
        // The destructor brings the depth back down on every way out, including an exception
        // thrown by a nested method.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        const u32 method = m.u32(m.u32(d + kVtable) + slot);
        switch (method) {
        case kMethodHasDevice:
            return m.u32(d + kDevice) != 0 ? 1u : 0u;
        case kMethodBasePoll:
            if (m.u8(d + kEnabled) != 0) return vcall(d, 0x50);
            // For a disabled device the current bits move to the previous word and everything
            // current is cleared. A button that was down thus reads as no longer held, rather than
            // staying stuck.
            m.put32(d + kPrevBits, m.u32(d + kBits));
            m.put32(d + kBits, 0);
            fill(m, d + kValues, 64, 0);
            return 0;
        case kMethodJoystickCreate: {
            u8 guid[16];
            // joystick_create_402e40() copies the GUID back into this same field. Passing the
            // field's own address would make that memcpy overlap itself, which C++ leaves
            // undefined.
            std::memcpy(guid, m.at(d + kGuid, 16, false), 16);
            return InputInit{s, m}.joystick_create_402e40(d, guid) ? 1u : 0u;
        }
        case kMethodJoystickPoll:
            return joystick_poll(d);
        case kMethodKeyboardCreate:
            return InputInit{s, m}.keyboard_create_403990(d) ? 1u : 0u;
        case kMethodKeyboardPoll:
            return keyboard_poll(d);
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "input device method %08X not ported", method);
            throw std::logic_error(text);
        }
        }
    }

    // Logical axis `n` of the polled DIJOYSTATE at guest `js` as the game's
    // scaled integer. A range with min = max divides by zero: the infinity
    // or NaN truncates to 0x80000000, as on the game's x87.
    i32 axis(u32 d, u32 js, u32 n) {
        // The source word picks both the raw axis and its range pair; n only picks the source
        // word. A raw 0, or a source above 7, skips the range and takes the constant at 0x628064,
        // so a lopsided range does not shift the rest position.
        const u32 source = m.u32(d + kAxisSources + 4 * n);
        const i32 v = source <= 7 ? m.i32(js + 4 * source) : 0;
        X87 c = X87(m.f32(0x628064));
        if (v != 0) {
            const i32 lo = m.i32(d + kRanges + 8 * source);
            const i32 hi = m.i32(d + kRanges + 8 * source + 4);
            c = (X87(v) - X87(lo)) / (X87(hi) - X87(lo));
        }
        return truncate(c * X87(m.f32(0x628168)) - X87(m.f32(0x628164)));
    }

    // Sets the button's bit whatever the value is. bits_of() judges buttons 0 to 7 by their value
    // and the higher ones by this bit, so a weak press of 0 to 7 can be set here and still not
    // reach the record.
    void press(u32 d, u32 k, u32 value) {
        m.put32(d + kValues + 4 * k, value);
        m.put32(d + kBits, m.u32(d + kBits) | (1u << k));
    }

    u32 joystick_poll(u32 d) {
        // A record without a device first tries to make one through slot 0x48. Both early returns
        // come before any field is rolled over, so a failed poll leaves the last values and bits
        // standing.
        if (m.u32(d + kDevice) == 0 && vcall(d, 0x48) == 0) return 0;
        if (vcall(d, 0x0C) == 0) return 0;

        // Laid out as the 80-byte DIJOYSTATE: eight axes, four hats at +32 and 32 button bytes at
        // +48. The pad keeps one hat, so its buttons move from +36 to +48.
        u8 polled[80];
        std::memcpy(polled, s.pad.data(), 36);  // eight axes and the first hat
        std::memset(polled + 36, 0xFF, 12);     // hats 1 to 3 centred
        std::memcpy(polled + 48, s.pad.data() + 36, 32);

        // Values and bits are saved before being cleared. bits_of() needs the previous bits to
        // tell a held button from one that has just gone down.
        std::memcpy(m.at(d + kPrevValues, 64, true), m.at(d + kValues, 64, false), 64);
        fill(m, d + kValues, 64, 0);
        m.put32(d + kPrevBits, m.u32(d + kBits));
        m.put32(d + kBits, 0);
        // From here on the poll reads the state the record now holds, so
        // every source word indexes guest memory, never a host array.
        const u32 js = d + kPolled;
        std::memcpy(m.at(js, 80, true), polled, 80);

        for (u32 k = 0; k < 16; ++k) {
            const u32 source = m.u32(d + kButtonSources + 4 * k);
            // The configuration screen clears a row to 0xFFFFFFFF; such a
            // button is simply never pressed, or one cleared row would fail
            // every later poll of the pad.
            if (source == kUnassignedSource) continue;
            // Offset 48 + 31 is the last byte of the polled block, so a larger source would read
            // whatever follows it in the record.
            if (source > 31) throw std::logic_error("402900: button source past rgbButtons");
            if (m.u8(js + 48 + source) != 0) press(d, k, 255);
        }

        // Hat angles are in hundredths of a degree, clockwise from up. A diagonal presses two
        // buttons: 4500 gives 8 and 11. An angle that is not one of the eight listed, such as the
        // centred 0xFFFFFFFF, presses none.
        const u32 pov = m.u32(js + 32);
        static constexpr struct {
            u32 angle;
            int a, b;
        } kPov[] = {{0, 8, -1},      {4500, 8, 11},  {9000, 11, -1},  {13500, 9, 11},
                    {18000, 9, -1},  {22500, 9, 10}, {27000, 10, -1}, {31500, 8, 10}};
        for (const auto& p : kPov) {
            if (p.angle != pov) continue;
            press(d, static_cast<u32>(p.a), 255);
            if (p.b >= 0) press(d, static_cast<u32>(p.b), 255);
        }

        // Game axes 0 to 3 come from logical axes 3, 5, 6 and 4. With the sources set at creation
        // these are X, Y, X rotation and Y rotation.
        const u32 words[4] = {3, 5, 6, 4};
        for (u32 i = 0; i < 4; ++i) m.put32(d + kGameAxes + 4 * i, static_cast<u32>(axis(d, js, words[i])));

        const X87 zero = X87(m.f32(0x619A34));
        // A band is subtracted from the magnitude, the rest is scaled, and the sign is put back by
        // the choice of the last factor. The test is written as !(e > zero) so that a NaN also
        // ends up as the floor value.
        for (u32 i = 0; i < 4; ++i) {
            const X87 t = (X87(m.i32(d + kGameAxes + 4 * i)) + X87(m.f32(0x628064))) * X87(m.f32(0x628174));
            X87 e = (X87(std::fabs(t.value)) - X87(m.f32(0x628170))) * X87(m.f32(0x62816C));
            if (!(e > zero)) e = zero;
            const X87 side = X87(t < zero ? m.f32(0x6280C4) : m.f32(0x62806C));
            m.putf(d + kNormalised + 4 * i, (e * side).stored());
        }

        // Pedals: a source word of 7 means "not used". The scale is the
        // game's wrapping 32-bit arithmetic: the indefinite axis 0x80000000
        // has |r| = 0x80000000 and r x 255 = 0x80000000, which divides to
        // -65500 and is kept as the game keeps it.
        if (m.u32(d + kAxisSources + 8) != 7) {
            // One axis drives both pedals, negative for button 7 and positive for 6. The opposite
            // value is zeroed because an ordinary button may have set it to 255 above. Its bit
            // stays set, but bits_of() goes by the value for these two buttons.
            const i32 r = axis(d, js, 2);
            const u32 value = static_cast<u32>(div_pedal(wrap_mul(wrap_abs(r), 255)));
            if (r < -30) {
                m.put32(d + kValues + 4 * 6, 0);
                press(d, 7, value);
            } else if (r > 30) {
                m.put32(d + kValues + 4 * 7, 0);
                press(d, 6, value);
            }
        }
        // Separate pedals: logical axis 0 drives button 7 and axis 1 drives 6. The limit applies
        // after scaling, so the first axis value that counts is 3986 (3986 x 255 / 32786 = 31),
        // while 3985 gives 30. Negative travel is ignored.
        for (u32 w = 0; w < 2; ++w) {
            if (m.u32(d + kAxisSources + 4 * w) == 7) continue;
            const i32 v = div_pedal(wrap_mul(axis(d, js, w), 255));
            if (v > 30) press(d, w == 0 ? 7 : 6, static_cast<u32>(v));
        }
        return 1;
    }

    u32 keyboard_poll(u32 d) {
        // A record not yet created tries slot 0x48 and goes on only if both the return value and
        // the created byte say it worked. On failure the old values and bits stay as they are.
        if (m.u8(d + kCreated) == 0 && (vcall(d, 0x48) == 0 || m.u8(d + kCreated) == 0)) return 0;
        std::memcpy(m.at(d + kPrevKeys, 256, true), m.at(d + kKeys, 256, false), 256);
        fill(m, d + kKeys, 256, 0);
        m.put32(d + kResult, 0);
        std::memcpy(m.at(d + kPrevValues, 64, true), m.at(d + kValues, 64, false), 64);
        fill(m, d + kValues, 64, 0);
        m.put32(d + kPrevBits, m.u32(d + kBits));
        m.put32(d + kBits, 0);
        const u32 codes = m.u32(kMode) == 16 ? kRaceKeyCodes : kButtonSources;
        for (u32 k = 0; k < 16; ++k) {
            // The mask keeps the index inside the 256-byte key array even for a row cleared to
            // 0xFFFFFFFF, which becomes code 0xFF. DirectInput marks a pressed key by the top bit
            // of its byte.
            const u32 code = m.u32(d + codes + 4 * k) & 0xFF;
            if (m.u8(d + kKeys + code) & 0x80) press(d, k, 255);
        }
        return 1;
    }

    // The input bits one device contributes.
    u32 bits_of(u32 d, u32 previous) {
        // Buttons 8 to 15 must be down in two polls running, so such a press reaches the record
        // one poll late. Buttons 0 to 7 count at once when their value is above 30.
        const u32 now = m.u32(d + kBits), before = m.u32(d + kPrevBits);
        u32 bits = 0;
        static constexpr std::pair<u32, u32> kHeld[] = {{12, 0x1},   {9, 0x20},   {8, 0x40},       {11, 0x80},
                                                        {10, 0x100}, {13, 0x200}, {14, 0x100000}, {15, 0x8000000}};
        for (const auto& [k, bit] : kHeld)
            if ((now & before) >> k & 1) bits |= bit;
        static constexpr std::pair<u32, u32> kValued[] = {{0, 0x2},   {1, 0x4},   {2, 0x8},    {3, 0x10},
                                                          {5, 0x400}, {4, 0x800}, {6, 0x1000}, {7, 0x2000}};
        for (const auto& [k, bit] : kValued)
            if (m.u32(d + kValues + 4 * k) > 30) bits |= bit;
        struct AxisBits {
            u32 positive, negative;
        };
        // The fourth axis also raises 0x2 and 0x4, the bits that buttons 0 and 1 give, so that
        // stick direction acts as those buttons too.
        static constexpr AxisBits kAxes[4] = {{0x40000, 0x80000},
                                              {0x10000, 0x20000},
                                              {0x2000000, 0x4000000},
                                              {0x800000 | 0x2, 0x1000000 | 0x4}};
        for (u32 n = 0; n < 4; ++n) {
            const i32 a = m.i32(d + kGameAxes + 4 * n);
            const double value = a;
            // The shared bits 0x2 and 0x4 are masked out of the look-back. Otherwise a button held
            // last tick would make this axis use its already-active threshold.
            const u32 pos_bit = kAxes[n].positive & ~0x6u, neg_bit = kAxes[n].negative & ~0x6u;
            // Each direction has two thresholds, one for switching on and one for staying on,
            // chosen by whether its bit was set last tick. This keeps an axis resting near the
            // limit from flickering. The positive side also demands a nonzero axis.
            const bool positive = a != 0 && ((previous & pos_bit) ? !(value < m.f32(0x6280D8))
                                                                  : value > m.f32(0x6280D4));
            const bool negative = (previous & neg_bit) ? !(value > m.f32(0x6280D0)) : value < m.f32(0x6280CC);
            if (positive) bits |= kAxes[n].positive;
            if (negative) bits |= kAxes[n].negative;
        }
        return bits;
    }

    // Keeps the largest value among the devices, which relies on update() clearing the rows each
    // tick. The comparison is made in 32 bits but the store keeps 16: a value of -65500 reads as
    // 0xFFFF0024 and is stored as 36.
    void raise_row(u32 row, u32 value) {
        const u32 at = kRecord + kRecAnalog + 2 * row;
        if (value > m.u16(at)) m.put16(at, static_cast<std::uint16_t>(value));
    }

    void analog_rows(u32 d) {
        // The row number equals the record bit number the same button gives in bits_of(): button 9
        // feeds row 5 and bit 0x20. The two tables have to be changed together.
        static constexpr std::pair<u32, u32> kButtonRows[] = {{0, 12}, {1, 0},  {2, 1},   {3, 2},   {4, 3},
                                                              {5, 9},  {6, 8},  {7, 11},  {8, 10},  {9, 13},
                                                              {10, 5}, {11, 4}, {12, 6},  {13, 7}};
        for (const auto& [row, k] : kButtonRows) raise_row(row, m.u32(d + kValues + 4 * k));
        static constexpr std::pair<u32, u32> kAxisRows[] = {{14, 0}, {15, 1}, {21, 2}, {22, 3}};
        for (const auto& [row, n] : kAxisRows) {
            const i32 a = m.i32(d + kGameAxes + 4 * n);
            const u32 at = kRecord + kRecAnalog + 2 * row;
            if (wrap_abs(a) > static_cast<i32>(m.u16(at))) m.put16(at, static_cast<std::uint16_t>(a));
        }
        const i32 a3 = m.i32(d + kGameAxes + 12);
        // Each product is stored as a float before the next step. Those intermediate roundings are
        // part of the result, so folding the two factors into one could change the truncated
        // integer.
        const auto scaled = [&](i32 magnitude, u32 factor) {
            const float p = (X87(magnitude) * X87(m.f32(factor))).stored();
            return truncate(X87((X87(p) * X87(m.f32(0x5A91B8))).stored()));
        };
        const auto raise_signed = [&](u32 row, i32 v) {
            const u32 at = kRecord + kRecAnalog + 2 * row;
            if (v > static_cast<i32>(m.u16(at))) m.put16(at, static_cast<std::uint16_t>(v));
        };
        // Axis 3 is split by sign, positive into rows 1 and 23 and negative into 2 and 24. Rows 1
        // and 2 are shared with buttons 0 and 1, matching the extra bits in bits_of(). At zero
        // nothing is written.
        if (a3 > 0) {
            const i32 v = scaled(a3, 0x62827C);
            raise_signed(1, v);
            raise_signed(23, v);
        } else if (a3 < 0) {
            const i32 v = scaled(wrap_neg(a3), 0x628154);
            raise_signed(2, v);
            raise_signed(24, v);
        }
    }

    void update(PcInputDevice& out) {
        const u32 r = kRecord;
        // Shifts the bit history from the oldest end. It has to run before kRecBitsAgain at +0x14
        // is overwritten below, as that word still holds the last tick's bits.
        m.put32(r + 0x20, m.u32(r + 0x1C));
        m.put32(r + 0x1C, m.u32(r + 0x18));
        m.put32(r + 0x18, m.u32(r + 0x14));

        // The count and the index are the game's ints: with no device,
        // count - 1 is -1 and its slot the word before the first.
        const u32 count = m.u32(kCount);
        const i32 last_index = static_cast<i32>(count - 1);
        const i32 selected = m.i32(kSelected);
        const auto slot = [&](u32 i) { return m.u32(kSlots + 4 * i); };
        // With two devices and selection 0, slot 0 is polled and then slot 1; with selection 1,
        // slot 1 is polled once. A second poll in one tick would push the current bits into the
        // previous ones and spoil the two-poll test in bits_of().
        if (selected >= 0 && selected < last_index) vcall(slot(static_cast<u32>(selected)), 0x10);
        if (selected >= 0)
            vcall(slot(count - 1), 0x10);
        else if (count == 1)
            vcall(slot(0), 0x10);

        const u32 previous = m.u32(r + kRecBits);
        u32 bits = 0;
        u32 last = 0;
        if (count >= 1) {
            last = slot(count - 1);
            bits |= bits_of(last, previous);
        }
        // Adds the selected device on top of the last one. The record addresses are compared so
        // that one device in both roles is merged once, and a selection past the count is ignored.
        if (selected >= 0 && static_cast<u32>(selected) < count) {
            const u32 chosen = slot(static_cast<u32>(selected));
            if (count < 1 || chosen != last) bits |= bits_of(chosen, previous);
        }

        // With previous 0x6 and bits 0xC, pressed is 0x8 and released is 0x2. Each press flips its
        // toggle bit once, and holding it changes nothing further.
        const u32 pressed = bits & ~previous, released = previous & ~bits;
        m.put32(r + kRecBits, bits);
        m.put32(r + kRecBitsAgain, bits);
        m.put32(r + kRecPressed, pressed);
        m.put32(r + kRecReleased, released);
        m.put32(r + kRecToggles, m.u32(r + kRecToggles) ^ pressed);
        // Clears 56 bytes, the 28 rows of 16 bits. analog_rows() only raises rows, so a skipped
        // clear would keep old peaks forever.
        fill(m, r + kRecAnalog, 0xCC - kRecAnalog, 0);

        for (u32 i = 0; i < count; ++i) {
            const u32 d = slot(i);
            if (m.u8(d + kEnabled) != 0) analog_rows(d);
        }

        u32 doubles = 0, repeats = 0;
        for (u32 i = 0; i < 28; ++i) {
            const u32 bit = 1u << i;
            const u32 counter_at = r + kRecDoubleCounters + 4 * i, state_at = r + kRecDoubleStates + i;
            // Double presses: a release arms state 1 with the counter at 0, and a new press on any
            // of the next 15 ticks counts as a double. On the sixteenth tick the counter has
            // reached 15 and the state is dropped, even if the press comes on that tick. After a
            // double, the next release arms it again.
            if (m.u8(state_at) == 1) {
                if (m.u32(counter_at) >= 15) {
                    m.put8(state_at, 0);
                } else {
                    m.put32(counter_at, m.u32(counter_at) + 1);
                    if (pressed & bit) {
                        doubles |= bit;
                        m.put8(state_at, 0);
                    }
                }
            } else {
                m.put8(state_at, 0);
                if (released & bit) {
                    m.put8(state_at, 1);
                    m.put32(counter_at, 0);
                }
            }

            // Counts the ticks that bits 1 to 4 are down. On the release tick neither branch runs,
            // so the final length can still be read for that one tick before it goes back to 0.
            const u32 hold_at = r + kRecHold + 4 * i;
            if ((bits & bit) && i >= 1 && i <= 4)
                m.put32(hold_at, m.u32(hold_at) + 1);
            else if (!(released & bit))
                m.put32(hold_at, 0);

            const u32 rep_counter = r + kRecRepeatCounters + i, rep_state = r + kRecRepeatStates + i;
            // Repeats fire on the first tick down, then after 16 more, then every 8: ticks 0, 16,
            // 24, 32 and so on. State 1 is the long first wait and state 2 the steady rate.
            // Letting go resets both bytes.
            if ((kRepeatMask & bit) && (bits & bit)) {
                switch (m.u8(rep_state)) {
                case 0:
                    repeats |= bit;
                    m.put8(rep_state, 1);
                    m.put8(rep_counter, 0);
                    break;
                case 1:
                    m.put8(rep_counter, static_cast<u8>(m.u8(rep_counter) + 1));
                    if (m.u8(rep_counter) >= 16) {
                        repeats |= bit;
                        m.put8(rep_state, 2);
                        m.put8(rep_counter, 0);
                    }
                    break;
                default:
                    m.put8(rep_counter, static_cast<u8>(m.u8(rep_counter) + 1));
                    if (m.u8(rep_counter) >= 8) {
                        repeats |= bit;
                        m.put8(rep_counter, 0);
                    }
                    break;
                }
            } else {
                m.put8(rep_state, 0);
                m.put8(rep_counter, 0);
            }
        }
        m.put32(r + kRecDouble, doubles);
        m.put32(r + kRecRepeat, repeats);

        out.buttons = m.u32(r + kRecBits);
        std::memcpy(out.values, m.at(r + kRecAnalog, sizeof out.values, false), sizeof out.values);
    }
};

// Keeps the text of the latest failure alone, while the count adds up over all of them.
void record_failure(const char* prefix, const std::string& what) {
    NativePcInputStats& st = stats();
    st.text = std::string(prefix) + what;
    ++st.failures;
}

// Creation runs once per game: the created flag is set before the first
// attempt, so a failed creation is not retried.
bool ensure_created(NativeRuntimeContext& context, State*& s) {
    // The state for this context must be settled first, or the created flag of a previous game
    // would be read.
    adopt(context, s);
    // The flag says that creation was attempted. The call in which it fails returns false, and
    // later calls pass here and go on to their own work.
    if (s->created) return true;
    s->created = true;
    try {
        map_state(context, s);
        InputInit{*s, s->memory}.create();
        ++stats().creations;
        return true;
    } catch (const std::exception& e) {
        record_failure("input 403DE0: ", e.what());
        return false;
    }
}

}  // namespace

std::uint32_t native_pc_input_create_403de0(NativeRuntimeContext& context) {
    State* s = &state();
    return ensure_created(context, s) ? 1 : 0;
}

// Profiles are applied to the records found in the slots, so creation is made sure of first.
// Calling this again reapplies the profiles as they stand then.
std::uint32_t native_pc_input_profile_4040f0(NativeRuntimeContext& context) {
    State* s = &state();
    if (!ensure_created(context, s)) return 0;
    try {
        map_state(context, s);
        InputInit{*s, s->memory}.profiles();
        return 1;
    } catch (const std::exception& e) {
        record_failure("input 4040F0: ", e.what());
        return 0;
    }
}

std::uint32_t native_pc_input_update_406fa0(NativeRuntimeContext& context, PcInputDevice& device) {
    State* s = &state();
    if (!ensure_created(context, s)) return 0;
    try {
        map_state(context, s);
        // The tick is gathered in a local and handed over at the end, so a failing update leaves
        // the caller's device as it was. The guest record may already have been partly updated by
        // then.
        PcInputDevice out{};
        InputFrame{*s, s->memory}.update(out);
        ++stats().updates;
        device = out;
        return 1;
    } catch (const PcRaceUnmapped& e) {
        char text[64];
        std::snprintf(text, sizeof text, "unmapped PC address %08X", e.address);
        record_failure("input 406FA0: ", text);
        return 0;
    } catch (const std::exception& e) {
        record_failure("input 406FA0: ", e.what());
        return 0;
    }
}

// The context is not used: the bytes go to whichever State is current, and adopt() carries them
// over to a new game. The copy takes 68 bytes, so the pad structure must keep the layout described
// by State's pad.
void native_pc_input_set_pad(NativeRuntimeContext&, const PcDirectInputPad& pad) {
    std::memcpy(state().pad.data(), &pad, 68);
}

// Works before anything is created or mapped, since it hands out the State's own array. The
// pointer is good until another context is adopted or the testing reset runs.
std::uint8_t* native_pc_input_record(NativeRuntimeContext& context) {
    State* s = &state();
    adopt(context, s);
    return s->record.data();
}

const NativePcInputStats& native_pc_input_stats() { return stats(); }

// Maps on demand but does not create devices. Nothing is caught here, so a missing joystick map
// reaches the caller as an exception.
PcRaceMemory& native_pc_input_memory(NativeRuntimeContext& context) {
    State* s = &state();
    map_state(context, s);
    return s->memory;
}

// Returns pointers to the live counters and pad bytes, not copies, so what the screen allocates is
// seen here too. They share the lifetime of the current State.
PcInputScreenState native_pc_input_screen_state(NativeRuntimeContext& context) {
    State* s = &state();
    map_state(context, s);
    return {&s->memory, &s->arena_offset, &s->heap_used, s->pad.data(), &stats()};
}

// Runs one device method outside the tick, with the nesting depth starting at 0. Unlike update, it
// lets unmapped addresses and unported methods through to the caller as exceptions.
std::uint32_t native_pc_input_method(NativeRuntimeContext& context, std::uint32_t device, std::uint32_t slot) {
    State* s = &state();
    map_state(context, s);
    return InputFrame{*s, s->memory}.vcall(device, slot);
}

// Drops the State along with its pad bytes, so the next use builds a new one and creation can run
// again. Pointers and references handed out earlier are dead after this.
void pc_input_testing::reset() {
    state_slot().reset();
    stats() = NativePcInputStats{};
}

// Presets how much of the device heap counts as used. The value is capped at the heap size; at
// 0x40000 the next allocation of any nonzero size is refused.
void pc_input_testing::use_heap(std::uint32_t bytes) {
    State& s = state();
    s.heap_used = bytes < kHeapBytes ? bytes : kHeapBytes;
}

}  // namespace velora::platform
