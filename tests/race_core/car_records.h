// Zeroed car records of the game's sizes for the player-car tests, with
// typed writes and a recording services callback.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bridge/bytes.h"
#include "support/guest_ranges.h"

namespace velora::test_race_core {

// Owns a fixed-size, zero-filled byte buffer. The typed accessors build a fresh view over it on
// each call, so a write through one shows up in bytes at once.
struct Record {
    std::vector<std::uint8_t> bytes;
    explicit Record(std::size_t n) : bytes(n) {}
    driving::Bytes view() { return driving::Bytes(bytes.data(), bytes.size()); }
    void put32(std::size_t o, std::uint32_t v) { view().put32(o, v); }
    void putf(std::size_t o, float v) { view().putf(o, v); }
    // Stores the low byte first: 0x1234 at offset 8 puts 0x34 at 8 and 0x12 at 9. Each at() throws
    // std::out_of_range past the end.
    void put16(std::size_t o, std::uint16_t v) {
        bytes.at(o) = static_cast<std::uint8_t>(v);
        bytes.at(o + 1) = static_cast<std::uint8_t>(v >> 8);
    }
    void put8(std::size_t o, std::uint8_t v) { bytes.at(o) = v; }
    std::uint32_t u32(std::size_t o) { return view().u32(o); }
    std::int32_t i32(std::size_t o) { return view().i32(o); }
    std::uint16_t u16(std::size_t o) { return view().u16(o); }
    std::int16_t i16(std::size_t o) { return view().i16(o); }
    std::uint8_t u8(std::size_t o) { return bytes.at(o); }
    float f32(std::size_t o) { return view().f32(o); }
    void vec(std::size_t o, float x, float y, float z) {
        putf(o, x);
        putf(o + 4, y);
        putf(o + 8, z);
    }
};

// A record's bytes before a step, to compare with its whole difference
// after it (offsets stand for addresses).
inline test_support::GuestDiff watch(const Record& r) {
    return test_support::GuestDiff(std::span<const std::uint8_t>(r.bytes), 0);
}

struct CarWork : Record {
    CarWork() : Record(4336) {}
};
struct PhysicalWork : Record {
    PhysicalWork() : Record(2304) {}
    // Wheel blocks lie 244 bytes apart from offset 600, so wheel 3 covers 1332 to 1575.
    driving::Bytes wheel(int k) { return view().sub(600 + 244 * static_cast<std::size_t>(k), 244); }
};
struct Parameters : Record {
    Parameters() : Record(9808) {}
};

// Records every call: (x86 address, argument).
struct CallLog {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    void (*hook)(CallLog&, std::uint32_t address) = nullptr;
    // Not read by record; a hook can reach it through the log it is handed.
    void* context = nullptr;

    // The log's own address as an integer, which record casts back, so the log must stay alive and
    // unmoved while callbacks can arrive.
    std::uint64_t user() { return reinterpret_cast<std::uintptr_t>(this); }
    static void record(std::uint64_t user, std::uint32_t address, std::uint32_t argument) {
        auto* log = reinterpret_cast<CallLog*>(static_cast<std::uintptr_t>(user));
        log->calls.emplace_back(address, argument);
        // Runs after the append, so the hook finds the current call in calls.back().
        if (log->hook != nullptr) log->hook(*log, address);
    }
    // Drops the arguments but keeps call order and repeats, for checks on sequence alone.
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const auto& c : calls) out.push_back(c.first);
        return out;
    }
};

}  // namespace velora::test_race_core
