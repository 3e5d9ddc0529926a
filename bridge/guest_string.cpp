/*
 * Carries zero-terminated strings between guest memory and host strings, and expands printf-style
 * formats held in guest memory. guest_format() copies plain characters through and gathers each
 * conversion into a short text, which parse_directive() turns into a Directive. The formatters
 * first work out sizes as plain numbers, with pad() placing the unused width, and then write the
 * pieces in order through a Cut. Because the sizes saturate and the Cut bounds what is written, a
 * huge width or precision in guest text costs no more than a small one.
 */
#include "bridge/guest_string.h"

#include <limits>
#include <stdexcept>
#include <string_view>

namespace velora::platform {

std::string guest_string(const PcRaceMemory& memory, std::uint32_t address) {
    std::string text;
    if (address == 0) return text;
    for (std::uint32_t a = address;; ++a) {
        const std::uint8_t byte = *memory.at(a, 1, false);
        if (byte == 0) break;
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

void guest_put_string(const PcRaceMemory& memory, std::uint32_t address, const std::string& text) {
    std::uint32_t a = address;
    // The bytes go out one at a time, so when a later address is refused the earlier ones have
    // already changed.
    for (char c : text) *memory.at(a++, 1, true) = static_cast<std::uint8_t>(c);
    *memory.at(a, 1, true) = 0;
}

namespace {

constexpr std::uint64_t kHuge = std::numeric_limits<std::uint64_t>::max();

// kHuge - b cannot wrap, so the overflow test is exact without needing a wider type.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) { return a > kHuge - b ? kHuge : a + b; }

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// A parsed conversion: %[flags][width][.precision]conversion.
struct Directive {
    bool minus = false, plus = false, space = false, hash = false, zero = false;
    std::uint64_t width = 0;  // saturating: a width from guest text may be any length
    bool has_precision = false;
    std::uint64_t precision = 0;
    char conversion = 0;
};

// Reads the collected text (collected conversion by conversion, so always of the
// form above) into a Directive. Numbers saturate instead of wrapping.
Directive parse_directive(const std::string& text) {
    Directive directive;
    // Starts past the '%'. A leading '0' is taken as a flag here, so "%08x" sets zero and then
    // reads width 8.
    std::size_t i = 1;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-')
            directive.minus = true;
        else if (c == '+')
            directive.plus = true;
        else if (c == ' ')
            directive.space = true;
        else if (c == '#')
            directive.hash = true;
        else if (c == '0')
            directive.zero = true;
        else
            break;
    }
    auto number = [&](std::uint64_t& value) {
        for (; i < text.size() && is_digit(static_cast<std::uint8_t>(text[i])); ++i) {
            const std::uint64_t d = static_cast<std::uint64_t>(text[i] - '0');
            // The test runs before the multiplication. With value 1844674407370955161, a next
            // digit 5 lands exactly on kHuge, while 6 would pass it and gives kHuge; further
            // digits then leave it there.
            value = value > (kHuge - d) / 10 ? kHuge : value * 10 + d;
        }
    };
    number(directive.width);
    if (i < text.size() && text[i] == '.') {
        ++i;
        // A '.' without digits leaves precision at 0, so "%.d" behaves as "%.0d".
        directive.has_precision = true;
        number(directive.precision);
    }
    directive.conversion = text.back();
    return directive;
}

// Appends to `out` at most `limit` characters of one conversion's text,
// given as runs; nothing beyond the limit is ever materialised.
class Cut {
public:
    // The limit counts characters added through this object, not the total length of `out`, which
    // already holds earlier text.
    Cut(std::string& out, std::size_t limit) : out_(out), left_(limit) {}
    void fill(char c, std::uint64_t count) {
        // Compared in 64 bits before narrowing, so a saturated count becomes left_ and is never
        // truncated.
        const std::size_t n = count < left_ ? static_cast<std::size_t>(count) : left_;
        out_.append(n, c);
        left_ -= n;
    }
    void text(std::string_view s) {
        const std::size_t n = s.size() < left_ ? s.size() : left_;
        out_.append(s.data(), n);
        left_ -= n;
    }

private:
    std::string& out_;
    std::size_t left_;
};

// Padding of a field of `content` characters: spaces before (right-justified),
// zeros between prefix and body (the '0' flag), or spaces after ('-').
struct Padding {
    std::uint64_t before = 0, zeros = 0, after = 0;
};

// At most one of the three amounts is non-zero, and '-' wins over '0'. Width 8 with 3 characters
// of content leaves 5 to place.
Padding pad(const Directive& directive, std::uint64_t content, bool zero_allowed) {
    Padding p;
    const std::uint64_t n = directive.width > content ? directive.width - content : 0;
    if (directive.minus)
        p.after = n;
    else if (directive.zero && zero_allowed)
        p.zeros = n;
    else
        p.before = n;
    return p;
}

void format_integer(std::string& out, const Directive& directive, std::uint32_t word) {
    const char conv = directive.conversion;
    const bool is_signed = conv == 'd' || conv == 'i';
    std::uint64_t magnitude = word;
    std::string_view sign;
    if (is_signed) {
        const std::int32_t v = static_cast<std::int32_t>(word);
        if (v < 0) {
            sign = "-";
            // Negated in 64 bits because 0x80000000 becomes 2147483648, which does not fit a
            // signed 32-bit value.
            magnitude = static_cast<std::uint64_t>(-static_cast<std::int64_t>(v));
        } else if (directive.plus) {
            sign = "+";
        } else if (directive.space) {
            sign = " ";
        }
    }

    const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
    const char* digit_set = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // A 32-bit value needs at most 11 digits, in octal; the longer zero runs are written by Cut
    // and never enter this buffer.
    char buffer[24];
    std::size_t len = 0;
    // Zero with an explicit precision of 0 has no digits at all, though sign and width still
    // apply.
    if (!(directive.has_precision && directive.precision == 0 && magnitude == 0)) {
        char reversed[24];
        std::uint64_t m = magnitude;
        do {
            reversed[len++] = digit_set[m % base];
            m /= base;
        } while (m != 0);
        for (std::size_t k = 0; k < len; ++k) buffer[k] = reversed[len - 1 - k];
    }
    const std::string_view digits(buffer, len);

    // "%.5d" with -42 has two digits, so three zeros are added and the result is "-00042".
    std::uint64_t precision_zeros = directive.has_precision && directive.precision > len ? directive.precision - len : 0;
    // '#' with 'o' raises the precision so that the first digit is a zero.
    if (conv == 'o' && directive.hash && precision_zeros == 0 && (len == 0 || digits[0] != '0')) precision_zeros = 1;
    std::string_view prefix;
    if (directive.hash && magnitude != 0) {
        if (conv == 'x') prefix = "0x";
        if (conv == 'X') prefix = "0X";
    }

    const std::uint64_t content = sat_add(sat_add(sign.size() + prefix.size(), precision_zeros), len);
    // A precision turns the '0' flag off for integers.
    const Padding p = pad(directive, content, !directive.has_precision);
    Cut cut(out, kGuestFormatNumberLimit);
    // Zero padding has to follow the sign and prefix: "%+08d" with 42 has content 3, so 5 zeros
    // give "+0000042". The cut works from the front, so "%200d" yields 95 spaces and no digits.
    cut.fill(' ', p.before);
    cut.text(sign);
    cut.text(prefix);
    cut.fill('0', p.zeros);
    cut.fill('0', precision_zeros);
    cut.text(digits);
    cut.fill(' ', p.after);
}

// '%c' and '%s': the '0' flag pads with zeros, as the game's own C runtime
// (and the BSD C library of the original host) does; precision cuts a string.
void format_text(std::string& out, const Directive& directive, std::string_view body, std::size_t limit) {
    const Padding p = pad(directive, body.size(), true);
    Cut cut(out, limit);
    cut.fill(' ', p.before);
    cut.fill('0', p.zeros);
    cut.text(body);
    cut.fill(' ', p.after);
}

}  // namespace

std::string guest_format(const PcRaceMemory& memory, std::uint32_t format, const GuestFormatArgs& next,
                         GuestFormatRules rules) {
    std::string out;
    std::uint32_t a = format;
    auto take = [&]() { return *memory.at(a++, 1, false); };
    for (;;) {
        std::uint8_t c = take();
        if (c == 0) break;
        if (c != '%') {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // Collect the conversion text: flags, width, precision, conversion.
        std::string directive_text = "%";
        std::uint8_t last;
        // Each stage leaves the first character it does not want in `last`, already appended, and
        // the next stage tests that one before reading on. A zero byte inside a directive
        // therefore reaches the switch and is refused instead of ending the format.
        do {
            last = take();
            directive_text.push_back(static_cast<char>(last));
        } while (last == ' ' || last == '#' || last == '+' || last == '-' || last == '0');
        while (is_digit(last)) {
            last = take();
            directive_text.push_back(static_cast<char>(last));
        }
        if (last == '.') {
            do {
                last = take();
                directive_text.push_back(static_cast<char>(last));
            } while (is_digit(last));
        }
        // The modifier is dropped from the text so that the conversion stays its last character,
        // where parse_directive() looks for it. Only one is skipped: the second l of "%lld" is
        // refused as a conversion.
        if (rules.length_modifiers && (last == 'h' || last == 'l')) {
            directive_text.pop_back();
            last = take();
            directive_text.push_back(static_cast<char>(last));
        }

        switch (last) {
            // Takes no argument, and any flags or width before the second '%' are ignored.
            case '%':
                out.push_back('%');
                break;
            case 'c': {
                // A zero argument still appends one zero byte, so the result may hold zeros in its
                // middle.
                const char ch = static_cast<char>(next() & 0xFF);
                format_text(out, parse_directive(directive_text), std::string_view(&ch, 1), kGuestFormatNumberLimit);
                break;
            }
            case 'd':
            case 'i':
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                format_integer(out, parse_directive(directive_text), next());
                break;
            case 's': {
                const std::string text = guest_string(memory, next());
                const Directive directive = parse_directive(directive_text);
                std::string_view body(text);
                if (directive.has_precision && directive.precision < body.size())
                    body = body.substr(0, static_cast<std::size_t>(directive.precision));
                // The limit follows the uncut string: "%.2s" on 10 characters may still pad up to
                // 73.
                format_text(out, directive, body, text.size() + kGuestFormatStringSlack);
                break;
            }
            default:
                throw GuestFormatRefused("sprintf conversion " + directive_text);
        }
    }
    return out;
}

}  // namespace velora::platform
