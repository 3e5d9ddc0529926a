// The network library's log runs in the translation sets: it reads its
// channel and suffix texts and finds the logger. A harness over a bare
// guest memory (a fuzz target, a benchmark) maps the image's texts as empty,
// first, so that the image bytes it places lie over them, and a logger whose
// root has no children and no listeners, so a log tells no one; its calls
// out (the formatted count, the print, the path's separator search) answer 0
// (`answers`).
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace velora::test {

struct QuietLibraryLog {
    static constexpr std::uint32_t kTexts = 0x5E0000, kTextsEnd = 0x630000;
    static constexpr std::uint32_t kLogger = 0x0B0F0000, kLoggerWord = 0x85DEA8, kLoggerVtable = 0x5EA73C;
    std::vector<std::uint8_t> logger = std::vector<std::uint8_t>(0x40, 0);
    // Before any image bytes are mapped.
    void map(platform::PcRaceMemory& memory) {
        static const std::vector<std::uint8_t> texts(kTextsEnd - kTexts, 0);
        memory.map_const(kTexts, texts.data(), texts.size());
        memory.map(kLogger, logger.data(), logger.size());
        memory.put32(kLogger, kLoggerVtable);
        memory.put32(kLogger + 4, kLogger + 0x10);
    }
    // Once the library's hook words are mapped.
    static void point(platform::PcRaceMemory& memory) { memory.put32(kLoggerWord, kLogger); }
    static bool answers(std::uint32_t address) {
        return address == 0x580F62 || address == 0x580265 || address == 0x5810D0;
    }
};

}  // namespace velora::test
