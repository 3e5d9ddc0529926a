// The race end's guest formatting on arbitrary format bytes and argument
// words: the first byte picks the routine (the game's sprintf, the text
// draw's formatting, the UI number format), the next 48 bytes are the twelve
// argument words, the next one the argument count; the rest is guest memory
// at 0x10000 (format strings and strings), with a 512-byte destination at
// 0x20000. Each run ends with a text or a named fault: EndUnported for the
// conversions not made, PcRaceUnmapped for bytes outside the map, the
// number format's logic_error for formats it does not model.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_runner.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 50) return 0;
    std::uint32_t args[12];
    for (int i = 0; i < 12; ++i) args[i] = velora::driving::Bytes::load32(data + 1 + 4 * i);
    const std::uint32_t count = data[49];
    std::vector<std::uint8_t> text(data + 50, data + size);
    std::vector<std::uint8_t> out(512, 0);
    PcRaceMemory memory;
    if (!text.empty()) memory.map(0x10000, text.data(), text.size());
    memory.map(0x20000, out.data(), out.size());
    try {
        switch (data[0] % 3) {
            case 0:
                crt_sprintf_5802dd(memory, args, count);
                break;
            case 1: {
                const std::string s = race_end_guest_format(memory, args, count, 1);
                // Twelve conversions at most 95 characters each, strings at
                // most their length plus 63, the format's own bytes.
                if (s.size() > 12 * (text.size() + 95) + text.size()) __builtin_trap();
                break;
            }
            default:
                if (format_42cce0(memory, args[0], args[1]).size() > 255) __builtin_trap();
                break;
        }
    } catch (const EndUnported&) {
    } catch (const PcRaceUnmapped&) {
    } catch (const std::logic_error& e) {
        if (std::strncmp(e.what(), "42CCE0 format not modelled: ", 28) != 0) __builtin_trap();
    }
    return 0;
}
