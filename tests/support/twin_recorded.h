// A twin call kept while the program's own flows ran (support/twin_recorder.cpp
// keeps them): the routine, its object and words as the differential rigs
// take them (a register row's registers first), and the guest bytes the
// flow had changed at the call, as the memory mapped them, each a run of
// bytes at its address. Read back as a twin case of the family's target
// (fuzz/twins/shared/twins_cases.h), which places the runs and makes the call as it
// does a table's case.
//
// One file a call, little-endian: "VLRTWIN1", the routine, the object, the
// word count and the words, the run count and each run (its address, its
// length, its bytes), then the length and the text of where it was kept
// (the case that ran, and the bodies it ran with).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test_support {

struct RecordedTwinCall {
    std::uint32_t routine = 0, self = 0;
    std::vector<std::uint32_t> args;
    std::vector<TwinBytes> placed;
    std::string where;
};

inline constexpr char kRecordedTwinMagic[8] = {'V', 'L', 'R', 'T', 'W', 'I', 'N', '1'};
// Bounds a reader holds a file to: no flow's call reads more.
inline constexpr std::uint32_t kRecordedMostWords = 16, kRecordedMostRuns = 1u << 16,
                               kRecordedMostBytes = 16u << 20, kRecordedMostWhere = 4096;

inline std::vector<std::uint8_t> recorded_twin_bytes(const RecordedTwinCall& call) {
    std::vector<std::uint8_t> out(kRecordedTwinMagic, kRecordedTwinMagic + 8);
    auto word = [&out](std::uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    word(call.routine);
    word(call.self);
    word(static_cast<std::uint32_t>(call.args.size()));
    for (const std::uint32_t a : call.args) word(a);
    word(static_cast<std::uint32_t>(call.placed.size()));
    for (const TwinBytes& b : call.placed) {
        word(b.at);
        word(static_cast<std::uint32_t>(b.bytes.size()));
        out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    }
    word(static_cast<std::uint32_t>(call.where.size()));
    out.insert(out.end(), call.where.begin(), call.where.end());
    return out;
}

// The call a file holds; nullopt for a file that is not one whole (a
// bound passed, a length past its end, bytes left over).
inline std::optional<RecordedTwinCall> recorded_twin_from(const std::vector<std::uint8_t>& in) {
    std::size_t at = 0;
    bool ok = in.size() >= 8 && std::equal(in.begin(), in.begin() + 8, kRecordedTwinMagic);
    at = 8;
    auto word = [&]() -> std::uint32_t {
        if (!ok || in.size() - at < 4) {
            ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= std::uint32_t{in[at + static_cast<std::size_t>(k)]} << (8 * k);
        at += 4;
        return v;
    };
    auto bytes = [&](std::uint32_t n) -> std::vector<std::uint8_t> {
        if (!ok || in.size() - at < n) {
            ok = false;
            return {};
        }
        std::vector<std::uint8_t> v(in.begin() + static_cast<std::ptrdiff_t>(at),
                                    in.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return v;
    };
    RecordedTwinCall call;
    call.routine = word();
    call.self = word();
    const std::uint32_t words = word();
    if (words > kRecordedMostWords) return std::nullopt;
    for (std::uint32_t i = 0; i < words && ok; ++i) call.args.push_back(word());
    const std::uint32_t runs = word();
    if (runs > kRecordedMostRuns) return std::nullopt;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < runs && ok; ++i) {
        const std::uint32_t to = word();
        const std::uint32_t n = word();
        total += n;
        if (total > kRecordedMostBytes || std::uint64_t{to} + n > 0x100000000ull) return std::nullopt;
        call.placed.push_back(TwinBytes::raw(to, bytes(n)));
    }
    const std::uint32_t where = word();
    if (where > kRecordedMostWhere) return std::nullopt;
    const std::vector<std::uint8_t> text = bytes(where);
    call.where.assign(text.begin(), text.end());
    if (!ok || at != in.size()) return std::nullopt;
    return call;
}

inline std::optional<RecordedTwinCall> read_recorded_twin(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::vector<std::uint8_t> in;
    std::uint8_t chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        in.insert(in.end(), chunk, chunk + n);
        if (in.size() > kRecordedMostBytes + (1u << 20)) break;
    }
    std::fclose(f);
    return recorded_twin_from(in);
}

}  // namespace velora::test_support
