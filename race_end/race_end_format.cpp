/*
 * Reads text out of guest memory and formats it for the game's sprintf and for a narrower routine
 * that takes a single value. The sprintf path takes its values from the call's argument words and
 * reports what it cannot format as EndUnported. The other path parses its format itself, works on
 * strings cut at 255 characters and throws a logic_error on a form it does not know. Nothing is
 * kept between calls.
 */
#include "race_end/race_end_format.h"

#include <stdexcept>

#include "bridge/guest_string.h"
#include "race_end/race_end_runner.h"

namespace velora::platform {
namespace {

constexpr std::uint32_t kSprintf = 0x5802DD;
constexpr std::size_t kUiTextLimit = 255;
constexpr std::uint32_t kArgumentWords = 12;

}  // namespace

// Looks up one byte at a time, so nothing past the terminator or the limit is touched. Text that
// reaches the limit is returned cut, without an error.
std::string bounded_guest_string(const PcRaceMemory& memory, std::uint32_t address, std::size_t limit) {
    std::string text;
    for (std::uint32_t a = address; text.size() < limit; ++a) {
        const std::uint8_t byte = *memory.at(a, 1, false);
        if (byte == 0) break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

std::string guest_cstring(const PcRaceMemory& memory, std::uint32_t address) {
    // The bridge's reader lets address 0 pass as an empty string; the game
    // would read it.
    if (address == 0) memory.at(0, 1, false);
    return guest_string(memory, address);
}

// format_index is the format's position counted from 1, which makes it also the zero-based index
// of the first value. For sprintf it is 2: the format is args[1] and the values start at args[2].
std::string race_end_guest_format(const PcRaceMemory& memory, const std::uint32_t* args, std::uint32_t count,
                                  std::uint32_t format_index) {
    const std::uint32_t words = count < kArgumentWords ? count : kArgumentWords;
    std::uint32_t index = format_index;
    auto next = [&]() -> std::uint32_t {
        if (index >= words) throw EndUnported(kSprintf, "sprintf: missing argument");
        return args[index++];
    };
    const std::uint32_t format = format_index >= 1 && format_index <= kArgumentWords ? args[format_index - 1] : 0;
    if (format == 0) memory.at(0, 1, false);
    try {
        return guest_format(memory, format, next, GuestFormatRules{.length_modifiers = false});
    } catch (const GuestFormatRefused& refused) {
        // Turned into the race end's own exception, carrying the address of sprintf.
        throw EndUnported(kSprintf, refused.what());
    }
}

// The text is complete before the destination is written, so a refused format leaves the buffer as
// it was. The result is the length without the terminator.
std::uint32_t crt_sprintf_5802dd(const PcRaceMemory& memory, const std::uint32_t* args, std::uint32_t count) {
    const std::string text = race_end_guest_format(memory, args, count, 2);
    guest_put_string(memory, args[0], text);
    return static_cast<std::uint32_t>(text.size());
}

std::string format_42cce0(const PcRaceMemory& memory, std::uint32_t format_address, std::uint32_t value) {
    const std::string format = bounded_guest_string(memory, format_address, kUiTextLimit);
    auto refuse = [&]() -> std::logic_error { return std::logic_error("42CCE0 format not modelled: " + format); };
    std::string out;
    bool converted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (++i >= format.size()) throw refuse();
        if (format[i] == '%') {
            out.push_back('%');
            continue;
        }
        // There is one value, so a second conversion is refused; "%%" does not count as one.
        if (converted) throw refuse();
        converted = true;
        const bool zero = format[i] == '0';
        if (zero) ++i;
        std::size_t width = 0;
        bool has_width = false;
        // Width digits beyond 255 only pad text that is cut at 255 anyway.
        for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
            has_width = true;
            width = width * 10 + static_cast<std::size_t>(format[i] - '0');
            // Held at 256 so that long digit runs cannot overflow: 9999 goes 9, 99, 256, 256.
            if (width > kUiTextLimit) width = kUiTextLimit + 1;
        }
        if (i >= format.size()) throw refuse();
        std::string body;
        const char conversion = format[i];
        if (conversion == 'd') {
            body = std::to_string(static_cast<std::int32_t>(value));
        } else if (conversion == 's') {
            // For %s the value is the guest address of the text.
            body = bounded_guest_string(memory, value, kUiTextLimit);
        } else {
            throw refuse();
        }
        if (has_width && body.size() < width) {
            const std::size_t fill = width - body.size();
            // Zeros go after the sign: "%05d" with -42 needs two and gives "-0042". A zero flag on
            // %s pads with spaces.
            if (zero && conversion == 'd')
                body.insert(body[0] == '-' ? 1 : 0, fill, '0');
            else
                body.insert(0, fill, ' ');
        }
        out += body;
    }
    if (out.size() > kUiTextLimit) out.resize(kUiTextLimit);
    return out;
}

}  // namespace velora::platform
