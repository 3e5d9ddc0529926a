// What a translation set's routine list is made into. A set's list is an
// X-macro of lines X(address, name, binder, bytes removed, body), in address
// order (translated/README.md); a set's sources expand it with these:
//
//   VLR_LIST_DECLARE   the declaration of each routine's entry function
//   VLR_LIST_KNOW      the set's compile-time view of each line
//                      (`Set::routine<A>`, `Set::removes<A>`), so calls within
//                      the set are direct and their verbs checked
//   VLR_LIST_ENTRY     each entry function: the binder over the body
//   VLR_LIST_FUNCTION  each function-table entry
//   VLR_LIST_LINE      each line as data, for the checks below and the tests
//
// The set's second list, of routines answered natively that remove their own
// arguments or read registers or answer beyond EAX, has lines
// P(address, bytes removed, registers read, result shape), made into pops
// lines by VLR_LIST_POPS: the registers `none` or any of `edx | ebx | esi |
// edi`; the shape `eax`, `eax_ecx`, `eax_edx`, `st0_set` (the x87 value and
// EAX) or `st0_kept` (the x87 value, EAX as it was), or a union of them
// (`st0_set | eax_ecx`). A line of two fields reads none and answers eax.
//
// Its alias list, of routines whose address only the installed image gives,
// has lines Y(vtable, slot, name, binder, bytes removed, body), the name
// `V_<vtable>_<slot>`:
//
//   VLR_ALIAS_DECLARE  the declaration of each alias routine
//   VLR_ALIAS_ENTRY    each entry function (its faults name vtable and slot)
//   VLR_ALIAS_LINE     each line as a TranslatedAlias
//
// Its code-data lines D(start, length), the ranges of the code area its
// routines read as data, ascending, become its code-data table with
// VLR_LIST_CODE_DATA. The set type is `Set` in the namespace of expansion.
#pragma once

#include <array>
#include <span>
#include <string>

#include "bridge/translated_bridge.h"
#include "bridge/translation_kit.h"

#define VLR_LIST_DECLARE(A, N, B, P, ...) void N(::vlrx86::Cpu&);
#define VLR_LIST_KNOW(A, N, B, P, ...)                                     \
    static_assert(::vlrx86::kit::name_matches(#N, A), "list line " #N ": its name and address disagree"); \
    template <>                                                            \
    inline constexpr ::vlrx86::Routine Set::routine<A> = N;                \
    template <>                                                            \
    inline constexpr int Set::removes<A> = P;
#define VLR_LIST_ENTRY(A, N, B, P, ...) \
    void N(::vlrx86::Cpu& c) { ::vlrx86::kit::B<Set, A, P>(c, __VA_ARGS__); }
#define VLR_LIST_FUNCTION(A, N, B, P, ...) {A, N},
#define VLR_LIST_LINE(A, N, B, P, ...) {A, #N, P},
#define VLR_LIST_POPS(A, P, ...) \
    {A, P __VA_OPT__(, ::vlrx86::kit::lines::Shape{__VA_ARGS__}.reads, ::vlrx86::kit::lines::Shape{__VA_ARGS__}.result)},
#define VLR_ALIAS_DECLARE(V, S, N, B, P, ...) void N(::vlrx86::Cpu&);
#define VLR_ALIAS_ENTRY(V, S, N, B, P, ...)                                                    \
    static_assert(::vlrx86::kit::alias_name_matches(#N, V, S), "alias line " #N ": its name and slot disagree"); \
    void N(::vlrx86::Cpu& c) { ::vlrx86::kit::B<Set, ::vlrx86::kit::alias_key(V, S), P>(c, __VA_ARGS__); }
#define VLR_ALIAS_LINE(V, S, N, B, P, ...) {V, S, N, P, #N},
#define VLR_LIST_CODE_DATA(A, L) {A, L, nullptr},

namespace vlrx86::kit {

// The words of a second-list line (see above).
namespace lines {
namespace pl = velora::platform::pops_line;
inline constexpr u8 none = 0, edx = pl::kReadsEdx, ebx = pl::kReadsEbx, esi = pl::kReadsEsi, edi = pl::kReadsEdi;
// Shapes are kept apart from register bits by the type, so a line cannot
// swap its two fields.
struct Result {
    u8 bits;
};
constexpr Result operator|(Result a, Result b) { return {static_cast<u8>(a.bits | b.bits)}; }
inline constexpr Result eax{0}, eax_ecx{pl::kGivesEcx}, eax_edx{pl::kGivesEdx}, st0_set{pl::kGivesSt0},
    st0_kept{pl::kGivesSt0 | pl::kKeepsEax};
struct Shape {
    u8 reads;
    u8 result;
    constexpr Shape(int r, Result s) : reads(static_cast<u8>(r)), result(s.bits) {}
};
}  // namespace lines

// The address an alias's routine runs under: its slot word's, outside the
// code area, so its faults name the vtable and slot.
constexpr u32 alias_key(u32 vtable, u32 slot) { return vtable + 4 * slot; }

// True when `name` is "V_", the vtable in six or more lower-case hexadecimal
// digits, "_" and the slot in decimal.
constexpr bool alias_name_matches(const char* name, u32 vtable, u32 slot) {
    if (name[0] != 'V' || name[1] != '_') return false;
    const char* p = name + 2;
    u32 v = 0;
    int digits = 0;
    for (; *p && *p != '_'; ++p, ++digits) {
        if (*p >= '0' && *p <= '9')
            v = v * 16 + static_cast<u32>(*p - '0');
        else if (*p >= 'a' && *p <= 'f')
            v = v * 16 + static_cast<u32>(*p - 'a' + 10);
        else
            return false;
        if (digits >= 8) return false;
    }
    if (digits < 6 || v != vtable || *p != '_' || p[1] == 0) return false;
    u32 n = 0;
    for (++p; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + static_cast<u32>(*p - '0');
    }
    return n == slot;
}

// One line of a routine list as data.
struct ListLine {
    u32 address;
    const char* name;
    u32 removes;
};

// True when `name` is "F_" and the address in six or more lower-case
// hexadecimal digits.
constexpr bool name_matches(const char* name, u32 address) {
    if (name[0] != 'F' || name[1] != '_') return false;
    u32 v = 0;
    int digits = 0;
    for (const char* p = name + 2; *p; ++p, ++digits) {
        const char ch = *p;
        if (ch >= '0' && ch <= '9')
            v = v * 16 + static_cast<u32>(ch - '0');
        else if (ch >= 'a' && ch <= 'f')
            v = v * 16 + static_cast<u32>(ch - 'a' + 10);
        else
            return false;
        if (digits >= 8) return false;
    }
    return digits >= 6 && v == address;
}

// What is wrong with a list (empty when nothing): lines out of address order
// or repeated, a name that does not carry its address, bytes removed that
// are not a multiple of 4, and a natively answered routine's pops line for a
// routine the list holds.
template <std::size_t N, std::size_t M>
std::string list_mistakes(const std::array<ListLine, N>& lines,
                          const std::array<velora::platform::TranslatedPops, M>& native) {
    std::string out;
    for (std::size_t i = 0; i < N; ++i) {
        const ListLine& l = lines[i];
        if (i > 0 && lines[i - 1].address >= l.address) out += std::string(l.name) + " out of address order; ";
        if (!name_matches(l.name, l.address)) out += std::string(l.name) + " is not the name of " + hex(l.address) + "; ";
        if (l.removes % 4 != 0) out += std::string(l.name) + " removes " + std::to_string(l.removes) + " bytes; ";
        for (const auto& p : native)
            if (p.x86 == l.address)
                out += "pops line " + hex(p.x86) + " (" + std::to_string(p.bytes) + ") for a routine of the list; ";
    }
    return out;
}

// The set's pops table: the list's lines that remove bytes and the native
// lines, in address order, ended by address 0.
template <std::size_t Count, std::size_t N, std::size_t M>
constexpr std::array<velora::platform::TranslatedPops, Count + 1> merged_pops(
    const std::array<ListLine, N>& lines, const std::array<velora::platform::TranslatedPops, M>& native) {
    // Each part sorted on its own (the list's lines arrive in address order,
    // so theirs costs one pass), then the two merged: a single insertion
    // sort over both would move every second-list line past the list's
    // lines, which outgrows a compiler's budget for constant evaluation.
    using Pops = velora::platform::TranslatedPops;
    const auto sort_part = [](std::array<Pops, Count + 1>& a, std::size_t from, std::size_t to) {
        for (std::size_t i = from + 1; i < to; ++i)
            for (std::size_t j = i; j > from && a[j - 1].x86 > a[j].x86; --j) std::swap(a[j - 1], a[j]);
    };
    std::array<Pops, Count + 1> parts{};
    std::size_t n = 0;
    for (const ListLine& l : lines)
        if (l.removes != 0) parts[n++] = {l.address, l.removes};
    const std::size_t listed = n;
    for (const auto& p : native) parts[n++] = p;
    sort_part(parts, 0, listed);
    sort_part(parts, listed, n);
    std::array<Pops, Count + 1> out{};
    for (std::size_t i = 0, a = 0, b = listed; i < n; ++i)
        out[i] = (b == n || (a < listed && parts[a].x86 <= parts[b].x86)) ? parts[a++] : parts[b++];
    out[Count] = {0, 0};
    return out;
}

// What is wrong with a set's aliases (empty when nothing): an alias line
// twice, or one whose routine the image placed (`placed`, 0 when not known)
// at an address the constant table holds or outside the code area.
template <std::size_t N>
std::string alias_mistakes(const std::array<ListLine, N>& lines, std::span<const velora::platform::TranslatedAlias> aliases,
                           std::span<const u32> placed = {}) {
    std::string out;
    for (std::size_t i = 0; i < aliases.size(); ++i) {
        const auto& a = aliases[i];
        const std::string who = std::string(a.name) + " (vtable " + hex(a.vtable) + " slot " + std::to_string(a.slot) + ")";
        for (std::size_t j = 0; j < i; ++j)
            if (aliases[j].vtable == a.vtable && aliases[j].slot == a.slot) out += who + " is listed twice; ";
        if (!alias_name_matches(a.name, a.vtable, a.slot)) out += who + ": its name does not carry its slot; ";
        if (i >= placed.size() || placed[i] == 0) continue;
        const u32 x86 = placed[i];
        if (x86 < velora::platform::kCodeAreaFirst || x86 >= velora::platform::kCodeAreaEnd)
            out += who + " placed at " + hex(x86) + ", outside the code area; ";
        for (const ListLine& l : lines)
            if (l.address == x86) out += who + " placed at " + hex(x86) + ", the address of " + l.name + "; ";
    }
    return out;
}

// What is wrong with a set's code-data lines (empty when nothing): a range
// out of ascending order, overlapping the one before, outside the code area,
// or of another length than 0x100 unless `other_lengths` names its start
// and length. Each range is named by its start address.
constexpr bool code_data_fine(std::span<const velora::platform::TranslatedCodeData> ranges,
                              std::span<const velora::platform::TranslatedCodeData> other_lengths = {}) {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto& d = ranges[i];
        if (d.length == 0) break;
        if (i > 0 && ranges[i - 1].address >= d.address) return false;
        if (i > 0 && u64{ranges[i - 1].address} + ranges[i - 1].length > d.address) return false;
        if (d.address < velora::platform::kCodeAreaFirst || u64{d.address} + d.length > velora::platform::kCodeAreaEnd)
            return false;
        bool named = d.length == 0x100;
        for (const auto& o : other_lengths) named = named || (o.address == d.address && o.length == d.length);
        if (!named) return false;
    }
    return true;
}
inline std::string code_data_mistakes(std::span<const velora::platform::TranslatedCodeData> ranges,
                                      std::span<const velora::platform::TranslatedCodeData> other_lengths = {}) {
    std::string out;
    for (std::size_t i = 0; i < ranges.size() && ranges[i].length != 0; ++i) {
        const auto& d = ranges[i];
        const std::string who = "code data " + hex(d.address);
        if (i > 0 && ranges[i - 1].address >= d.address)
            out += who + " out of ascending order (after " + hex(ranges[i - 1].address) + "); ";
        else if (i > 0 && u64{ranges[i - 1].address} + ranges[i - 1].length > d.address)
            out += who + " overlaps code data " + hex(ranges[i - 1].address) + "; ";
        if (d.address < velora::platform::kCodeAreaFirst || u64{d.address} + d.length > velora::platform::kCodeAreaEnd)
            out += who + " lies outside the code area; ";
        const velora::platform::TranslatedCodeData one[] = {d, {0, 0, nullptr}};
        if (code_data_fine({one, 1}, other_lengths) || d.address < velora::platform::kCodeAreaFirst) continue;
        if (u64{d.address} + d.length <= velora::platform::kCodeAreaEnd)
            out += who + " holds 0x" + hex(d.length) + " bytes, not 0x100; ";
    }
    return out;
}

// A set's list is ascending, each address once.
template <std::size_t N>
constexpr bool lines_ascending(const std::array<ListLine, N>& lines) {
    for (std::size_t i = 1; i < N; ++i)
        if (lines[i - 1].address >= lines[i].address) return false;
    return true;
}

// No line of a set's second list (routines answered outside the set) names
// a routine the set holds.
template <std::size_t N, std::size_t M>
constexpr bool second_list_apart(const std::array<ListLine, N>& lines,
                                 const std::array<velora::platform::TranslatedPops, M>& second) {
    for (const velora::platform::TranslatedPops& p : second)
        for (const ListLine& l : lines)
            if (p.x86 == l.address) return false;
    return true;
}

template <std::size_t N, std::size_t M>
constexpr std::size_t pops_count(const std::array<ListLine, N>& lines,
                                 const std::array<velora::platform::TranslatedPops, M>&) {
    std::size_t n = M;
    for (const ListLine& l : lines) n += l.removes != 0;
    return n;
}

}  // namespace vlrx86::kit
