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
// and a set's list of routines answered natively, P(address, bytes removed),
// with VLR_LIST_POPS. The set type is `Set` in the namespace of expansion.
#pragma once

#include <array>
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
#define VLR_LIST_POPS(A, P) {A, P},

namespace vlrx86::kit {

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
    std::array<velora::platform::TranslatedPops, Count + 1> out{};
    std::size_t n = 0;
    for (const ListLine& l : lines)
        if (l.removes != 0) out[n++] = {l.address, l.removes};
    for (const auto& p : native) out[n++] = p;
    for (std::size_t i = 1; i < n; ++i)  // insertion sort: the table is small and built at compile time
        for (std::size_t j = i; j > 0 && out[j - 1].x86 > out[j].x86; --j) std::swap(out[j - 1], out[j]);
    out[Count] = {0, 0};
    return out;
}

template <std::size_t N, std::size_t M>
constexpr std::size_t pops_count(const std::array<ListLine, N>& lines,
                                 const std::array<velora::platform::TranslatedPops, M>&) {
    std::size_t n = M;
    for (const ListLine& l : lines) n += l.removes != 0;
    return n;
}

}  // namespace vlrx86::kit
