// The GAD event's state: the guest words the result displays keep between
// frames. The event's init (0x4970F0) and control (0x498590) are the race
// HUD's; its runtime holds the one record and maps it for the race end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"

namespace velora::platform {

struct GadPubState {
    static constexpr std::uint32_t kSoundBlock = 0x67EF60;    // 16 bytes: the stage table's and sounds' words
    static constexpr std::uint32_t kDisplayBlock = 0x836630;  // 232 bytes: clocks, handles, bounce records
    static constexpr std::uint32_t kPanelBlock = 0x67EE38;    // 28 bytes: flags, panel geometry, rewards

    std::array<std::uint8_t, 16> sound_block{};
    std::array<std::uint8_t, 232> display_block{};
    std::array<std::uint8_t, 28> panel_block{};

    // The words as the race HUD runtime is created with them.
    GadPubState() {
        put32(0x67EF60, 0xFFFFFFFF);
        put32(0x67EF64, 5);
        put32(0x67EF68, 30);
        sound_block[0xC] = 1;
        sound_block[0xD] = 1;
        panel_block[0] = 0xF3;
        panel_block[1] = 1;
        panel_block[2] = 1;
        put32(0x67EE3C, 1);
        putf(0x67EE40, 540.0f);
        putf(0x67EE44, 210.0f);
        putf(0x67EE48, 32.0f);
        put32(0x67EE4C, 0xFFFFFFFF);
        for (std::uint32_t a = 0x836640; a <= 0x836650; a += 4) put32(a, 0xFFFFFFFF);
        put32(0x836690, 0xFFFFFFFF);
        put32(0x836694, 0xFFFFFFFF);
    }

    // The five frontend sprite slots the publisher holds (-1 = none).
    static constexpr std::array<std::uint32_t, 5> kSlots{0x836640, 0x836644, 0x836648, 0x83664C, 0x836650};

    // Host bytes of [address, address + length) inside one block; a range
    // outside the blocks or across a block's end throws std::out_of_range.
    std::uint8_t* at(std::uint32_t address, std::size_t length) {
        const auto inside = [&](std::uint32_t base, std::size_t size) {
            return address >= base && length <= size && std::uint64_t{address} - base <= size - length;
        };
        if (inside(kSoundBlock, sound_block.size())) return sound_block.data() + (address - kSoundBlock);
        if (inside(kDisplayBlock, display_block.size())) return display_block.data() + (address - kDisplayBlock);
        if (inside(kPanelBlock, panel_block.size())) return panel_block.data() + (address - kPanelBlock);
        throw std::out_of_range("GAD_PUB address outside its blocks");
    }
    const std::uint8_t* at(std::uint32_t address, std::size_t length) const {
        return const_cast<GadPubState*>(this)->at(address, length);
    }
    std::uint32_t u32(std::uint32_t address) const { return driving::Bytes::load32(at(address, 4)); }
    void put32(std::uint32_t address, std::uint32_t value) { driving::Bytes::store32(at(address, 4), value); }
    void put16(std::uint32_t address, std::uint16_t value) {
        std::uint8_t* p = at(address, 2);
        p[0] = static_cast<std::uint8_t>(value);
        p[1] = static_cast<std::uint8_t>(value >> 8);
    }
    void putf(std::uint32_t address, float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        put32(address, bits);
    }
    void map(PcRaceMemory& memory) {
        memory.map(kSoundBlock, sound_block.data(), sound_block.size());
        memory.map(kDisplayBlock, display_block.data(), display_block.size());
        memory.map(kPanelBlock, panel_block.data(), panel_block.size());
    }
};

}  // namespace velora::platform
