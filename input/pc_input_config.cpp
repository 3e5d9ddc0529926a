// The input configuration screen's runner and its call hook: each screen
// routine runs over the input devices' address space with the title
// widgets' buffer mapped as the owner at 0xF600000, and every game routine
// the screen calls is answered here or forwarded to the widgets.
#include "input/pc_input_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/guest_string.h"
#include "input/pc_input_config_screen.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

// Runs one configuration screen routine at a time against the devices' guest memory and answers
// the game calls it makes. A run makes the devices, maps the widgets' buffer as the owner, builds
// a screen object for that single call and drops the mapping however the call ends. Calls from the
// screen carry twelve argument words and are either computed here or forwarded through the shared
// callback record, which must be filled in before the first forwarded call. Helpers throw on
// trouble, and the runner turns that into a statistics text and a false result.
PcInputConfigWidgets& pc_input_config_widgets() {
    static PcInputConfigWidgets access;
    return access;
}

namespace input_config {

namespace {

// Both values are passed whatever the format holds, since surplus arguments to snprintf are
// ignored. The result is cut at 95 characters.
std::string hex_text(const char* format, u32 a, u32 b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Zero counts as a flag here, so in %05d the 0 is taken with the flags and the 5 with the width.
bool is_flag(u8 c) { return c == ' ' || c == '#' || c == '+' || c == '-' || c == '0'; }
bool is_digit(u8 c) { return c >= '0' && c <= '9'; }

// The screen's conversions are the bridge formatter's without its length
// modifiers: a format is checked whole before the bridge formats it.
void check_conversions(const PcRaceMemory& m, u32 format) {
    u32 a = format;
    for (;;) {
        u8 c = m.u8(a++);
        if (c == 0) return;
        if (c != '%') continue;
        // The text collected here serves the error message alone: %-5ld is refused as "sprintf
        // conversion %-5l".
        std::string text = "%";
        c = m.u8(a++);
        while (is_flag(c)) {
            text.push_back(static_cast<char>(c));
            c = m.u8(a++);
        }
        while (is_digit(c)) {
            text.push_back(static_cast<char>(c));
            c = m.u8(a++);
        }
        if (c == '.') {
            text.push_back('.');
            c = m.u8(a++);
            while (is_digit(c)) {
                text.push_back(static_cast<char>(c));
                c = m.u8(a++);
            }
        }
        // The end of the text needs its own test, because strchr also finds the terminating zero:
        // a format ending in a bare % would pass, and the loop would read on beyond it.
        if (c == 0) throw std::runtime_error("sprintf conversion " + text);
        text.push_back(static_cast<char>(c));
        if (std::strchr("%cdiouxXs", c) == nullptr) throw std::runtime_error("sprintf conversion " + text);
    }
}

}  // namespace

// Arguments come from a host array by index when one is given, else from guest memory four bytes
// at a time. Each take uses one 32-bit word, and running off the array throws instead of yielding
// zero.
u32 FormatArgs::take(const PcRaceMemory& memory) {
    if (words != nullptr) {
        if (next >= words->size()) throw std::out_of_range("array::at");
        return (*words)[next++];
    }
    const u32 value = memory.u32(guest);
    guest += 4;
    return value;
}

std::string guest_format(const PcRaceMemory& memory, u32 format, FormatArgs args) {
    // The whole format is checked before any argument is taken, so a bad conversion late in the
    // text stops the call at the start.
    check_conversions(memory, format);
    return platform::guest_format(memory, format, [&]() { return args.take(memory); });
}

void put_bytes(const PcRaceMemory& memory, u32 address, const char* data, std::uint64_t n) {
    if (n == 0) return;
    // The bytes left up to the top of the 32-bit space: address FFFFFFF0 leaves 16, and a longer
    // text skips the single copy.
    if (n <= 0x100000000ull - address) {
        try {
            std::memcpy(memory.at(address, static_cast<std::size_t>(n), true), data, static_cast<std::size_t>(n));
            return;
        } catch (const PcRaceUnmapped&) {
            // Several mappings, or a byte outside them: settled below.
        }
    }
    // Every byte is checked before any is written, so a text that runs off
    // its mapping leaves the guest as it was.
    for (std::uint64_t i = 0; i < n; ++i) {
        // The sum is kept in 64 bits so that an address past the top is refused and does not wrap
        // to zero: two bytes at FFFFFFFF fail on the second.
        const std::uint64_t at = std::uint64_t{address} + i;
        if (at > 0xFFFFFFFFu) throw PcRaceUnmapped(0, 1);
        memory.at(static_cast<u32>(at), 1, true);
    }
    // Each byte is looked up again because neighbours may lie in different mappings, so one
    // pointer cannot serve for the whole text.
    for (std::uint64_t i = 0; i < n; ++i) *memory.at(static_cast<u32>(address + i), 1, true) = static_cast<u8>(data[i]);
}

// Scan codes run in keyboard order, and the virtual key of a digit or letter is its ASCII code, so
// each key row is a string indexed from its first scan code: 16 gives Q, 81, and 11 gives 0, 48.
std::uint32_t scan_to_vk(std::uint32_t scan) {
    static constexpr char kDigits[] = "1234567890";
    static constexpr char kTop[] = "QWERTYUIOP";
    static constexpr char kMiddle[] = "ASDFGHJKL";
    static constexpr char kBottom[] = "ZXCVBNM";
    if (scan >= 2 && scan <= 11) return static_cast<u8>(kDigits[scan - 2]);
    if (scan >= 16 && scan <= 25) return static_cast<u8>(kTop[scan - 16]);
    if (scan >= 30 && scan <= 38) return static_cast<u8>(kMiddle[scan - 30]);
    if (scan >= 44 && scan <= 50) return static_cast<u8>(kBottom[scan - 44]);
    static constexpr struct {
        u32 scan, vk;
    } kKeys[] = {{1, 27},    {14, 8},   {15, 9},   {28, 13},  {29, 162},  {42, 160},  {54, 161},
                 {56, 164},  {57, 32},  {157, 163}, {184, 165}, {199, 36}, {200, 38}, {201, 33},
                 {203, 37},  {205, 39}, {207, 35}, {208, 40}, {209, 34},  {210, 45}, {211, 46}};
    for (const auto& k : kKeys)
        if (k.scan == scan) return k.vk;
    // Zero means no virtual key; key_name_84b100 then searches by scan code.
    return 0;
}

// The state's memory pointer is dereferenced here, so it must be set before a screen is built.
ConfigScreen::ConfigScreen(NativeRuntimeContext& context, FrontendTitleWidgets& widgets,
                           const PcInputConfigWidgets& access, const PcInputScreenState& state,
                           std::uint64_t owner_size)
    : context_(context), widgets_(widgets), access_(access), state_(state), m_(*state.memory),
      owner_size_(owner_size) {}

u32 ConfigScreen::body(u32 routine) {
    switch (routine) {
    case 0x4D7E00: return init_4d7e00();
    case 0x4D7FB0: return control_4d7fb0();
    case 0x4D6A60: return display_4d6a60();
    case 0x4D6E50: return leave_4d6e50();
    default: throw std::runtime_error("configuration: no native body");
    }
}

unsigned long ConfigScreen::owner_offset(u32 callee, u32 ecx) const {
    // The lower bound is tested first so that the subtraction cannot wrap. With an owner size of 0
    // every address is refused; otherwise ECX F600010 gives offset 16 in a buffer longer than
    // that.
    if (ecx < kOwner || ecx - kOwner >= owner_size_)
        throw std::runtime_error(hex_text("%08X with ECX %08X outside the owner", callee, ecx));
    return ecx - kOwner;
}

// A missing callback and a callback that answers false throw different texts, so the statistics
// show which of the two happened.
u32 ConfigScreen::forward(u32 callee, unsigned long offset, const std::array<u32, 12>& words,
                          const std::vector<std::string>& strings) {
    if (access_.call == nullptr)
        throw std::runtime_error(hex_text("input devices: PC callee %08X not bridged", callee));
    u32 result = 0;
    if (!access_.call(widgets_, callee, offset, words.data(), words.size(), strings, result))
        throw std::runtime_error(hex_text("configuration: owner call %08X failed", callee));
    return result;
}

u32 ConfigScreen::text_465eb0(u32 id) {
    const char* text = access_.text != nullptr ? access_.text(widgets_, id) : nullptr;
    if (text == nullptr) throw std::runtime_error("465EB0 text " + std::to_string(id));
    const std::uint64_t length = std::strlen(text);
    u32& offset = *state_.arena_offset;
    // The arena is used as a ring: when the text and its zero do not fit in the rest, writing
    // starts again at the front, over older texts. A returned address therefore holds its text
    // only until the ring comes round.
    if (offset + length + 1 > kArenaBytes) offset = 0;
    const u32 address = kArena + offset;
    put_bytes(m_, address, text, length + 1);
    // The step covers the text and its zero and stays a multiple of four: length 3 advances by 4,
    // lengths 4 and 5 by 8.
    offset += static_cast<u32>((length & ~std::uint64_t{3}) + 4);
    return address;
}

u32 ConfigScreen::call(u32 callee, u32 ecx, std::initializer_list<u32> args) {
    if (args.size() > 12) throw std::logic_error("configuration call with more than twelve words");
    // Words beyond those given stay zero, and all twelve go to the callee.
    std::array<u32, 12> words{};
    std::size_t i = 0;
    for (const u32 w : args) words[i++] = w;
    return call_words(callee, ecx, words);
}

u32 ConfigScreen::call_words(u32 callee, u32 ecx, const std::array<u32, 12>& w) {
    switch (callee) {
    case 0x4035F0:
        return kZeroBlock;
    case 0x443060:
    case 0x5801A7:
        return 0;
    case 0x465EB0:
        return text_465eb0(w[0]);
    case 0x580265: {
        // Formats with arguments read from guest words; copies at most the
        // count, ending with a zero only when the text is shorter.
        const std::string text = guest_format(m_, w[2], FormatArgs{nullptr, 0, w[3]});
        // With a limit of 4, "abc" writes four bytes and returns 3, "abcd" writes four without a
        // zero and returns 4, and "abcde" writes its first four and returns FFFFFFFF.
        const std::uint64_t length = text.size(), limit = w[1];
        if (length < limit) {
            put_bytes(m_, w[0], text.c_str(), length + 1);
            return static_cast<u32>(length);
        }
        put_bytes(m_, w[0], text.data(), limit);
        return length == limit ? static_cast<u32>(length) : 0xFFFFFFFFu;
    }
    case 0x5802CF: {
        // Sizes round up to 8 in 64-bit arithmetic, so a huge request fails the test below and
        // does not wrap to a small one. A size of 1 takes 8 bytes; a size of 0 takes none and
        // returns the address the next request also gets.
        const std::uint64_t bytes = (std::uint64_t{w[0]} + 7) & ~std::uint64_t{7};
        u32& used = *state_.heap_used;
        if (used + bytes > kHeapBytes) throw std::runtime_error("input device heap full");
        const u32 address = kHeap + used;
        used += static_cast<u32>(bytes);
        return address;
    }
    case 0x5802DD: {
        // The first two words are the target and the format, so arguments start at index 2 and at
        // most ten can be taken.
        const std::string text = guest_format(m_, w[1], FormatArgs{&w, 2, 0});
        put_bytes(m_, w[0], text.c_str(), text.size() + 1);
        return static_cast<u32>(text.size());
    }
    case 0x4249F0:
    case 0x42CA60:
    case 0x42CC00:
    case 0x42CCA0:
    case 0x42CCB0:
    case 0x42D280:
    case 0x4536F0:
        return forward(callee, 0, w, {});
    case 0x42CE70:
        // The formatted text stands at index 1, the position of its format word, with an empty
        // string holding index 0.
        return forward(callee, 0, w, {"", guest_format(m_, w[1], FormatArgs{&w, 2, 0})});
    case 0x48EE80: {
        // The object's address arrives as the first argument here and not in ECX, hence the
        // separate range test.
        if (w[0] < kOwner || w[0] - kOwner >= owner_size_) throw std::runtime_error("48EE80 outside the owner");
        return forward(callee, w[0] - kOwner, w, {"", guest_string(m_, w[1])});
    }
    case 0x48D0C0:
        return forward(callee, owner_offset(callee, ecx), w, {guest_string(m_, w[0]), guest_string(m_, w[1])});
    case 0x4ED160:
        return forward(callee, owner_offset(callee, ecx), w, {guest_string(m_, w[0])});
    case 0x446340:
    case 0x4469C0:
    case 0x465250:
    case 0x48CA30:
    case 0x48F5F0:
    case 0x4ECFB0:
    case 0x4ED250:
    case 0x4ED2A0:
    case 0x4ED360:
    case 0x4ED390:
    case 0x4ED3E0:
    case 0x4ED880:
    case 0x4ED8A0:
    case 0x4ED8C0:
    case 0x4EDA60:
        return forward(callee, owner_offset(callee, ecx), w, {});
    default:
        // An unlisted callee throws, since an invented answer would let the screen go on with
        // wrong state.
        throw std::runtime_error(hex_text("input devices: PC callee %08X not bridged", callee));
    }
}

namespace {

// Only the latest text is kept, while the count grows with each failure.
void record(NativePcInputStats& stats, const std::string& text) {
    stats.text = text;
    ++stats.failures;
}

// One configuration call: the devices made, the owner mapped for the call
// only, the body run, any failure recorded under `routine`.
template <class Body>
bool run(NativeRuntimeContext& context, FrontendTitleWidgets& widgets, u32 routine, Body body, u32& result) {
    result = 0;
    // Devices that cannot be made end the call with no record written here.
    if (native_pc_input_create_403de0(context) == 0) return false;
    PcInputScreenState state;
    std::size_t mappings = 0;
    try {
        state = native_pc_input_screen_state(context);
        // The count is taken before the owner is mapped, since it is the length the map is cut
        // back to afterwards.
        mappings = state.memory->count();
    } catch (const std::exception& e) {
        // The statistics are the devices' own static record.
        record(const_cast<NativePcInputStats&>(native_pc_input_stats()),
               hex_text("configuration %08X: ", routine) + e.what());
        return false;
    }
    PcRaceMemory& m = *state.memory;
    // The destructor cuts the map back on return and on exception alike. Without it the owner's
    // pointer would stay in the devices' map after the call.
    struct Unmap {
        PcRaceMemory& m;
        std::size_t count;
        ~Unmap() { m.truncate(count); }
    } unmap{m, mappings};
    try {
        const PcInputConfigWidgets access = pc_input_config_widgets();
        std::uint8_t* data = nullptr;
        std::size_t size = 0;
        if (access.owner != nullptr) access.owner(widgets, data, size);
        if (data != nullptr && size != 0) m.map(kOwner, data, size);
        // Without a buffer the owner size is 0, so owner_offset turns away calls on owner objects.
        ConfigScreen screen(context, widgets, access, state, data != nullptr ? size : 0);
        const u32 eax = body(screen);
        if (routine == 0x4D7FB0 && std::getenv("VLR_INPUT_DEBUG") != nullptr) {
            const driving::Bytes owner(data, data != nullptr ? size : 0);
            const u32 pad0 = m.u32(kSlots);
            std::fprintf(stderr,
                         "[config] row %d state %u timer %u wait %d buttons %02x %02x %02x %02x pad %02x %02x %02x "
                         "%02x\n",
                         owner.i32(kList - kOwner), owner.u32(kState - kOwner), m.u32(kTimer),
                         owner.i32(kListened - kOwner), m.u8(pad0 + kPadActivity), m.u8(pad0 + kPadActivity + 1),
                         m.u8(pad0 + kPadActivity + 2), m.u8(pad0 + kPadActivity + 3), state.pad[36], state.pad[37],
                         state.pad[38], state.pad[39]);
        }
        // Set only after the body has returned, so a throwing body leaves the result at 0.
        result = eax;
        return true;
    } catch (const PcRaceUnmapped& e) {
        record(*state.stats, hex_text("configuration %08X: unmapped PC address %08X", routine, e.address));
    } catch (const std::exception& e) {
        record(*state.stats, hex_text("configuration %08X: ", routine) + e.what());
    }
    return false;
}

}  // namespace

}  // namespace input_config

bool native_pc_input_config_runner(void* user, unsigned routine, FrontendTitleWidgets& widgets, unsigned& result) {
    result = 0;
    if (user == nullptr) return false;
    auto& context = *static_cast<NativeRuntimeContext*>(user);
    return input_config::run(
        context, widgets, routine, [routine](input_config::ConfigScreen& s) { return s.body(routine); }, result);
}

std::uint32_t pc_input_config_testing::scan_to_vk(std::uint32_t scan) { return input_config::scan_to_vk(scan); }

bool pc_input_config_testing::hook(NativeRuntimeContext& context, FrontendTitleWidgets& widgets, std::uint32_t callee,
                                   std::uint32_t ecx, const std::vector<std::uint32_t>& args, std::uint32_t& result) {
    std::array<std::uint32_t, 12> words{};
    // Missing words stay zero, and words past the twelfth are dropped.
    for (std::size_t i = 0; i < args.size() && i < words.size(); ++i) words[i] = args[i];
    const auto body = [&](input_config::ConfigScreen& s) { return s.call_words(callee, ecx, words); };
    return input_config::run(context, widgets, callee, body, result);
}

}  // namespace velora::platform
