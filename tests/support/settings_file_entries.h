// The game's C runtime file and text entries the settings reader calls
// (fopen, fclose, fseek, fread, strtok, atoi, atof), answered over one file
// held in memory, for tests and fuzz targets of the translated reader. The
// guest's bytes are read and written through the call's map only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::test_support {

class SettingsFileEntries {
public:
    static constexpr std::uint32_t kHandle = 0x0F11E00;  // low byte 0, as a heap address would be
    std::vector<std::uint8_t> file;
    bool exists = true;
    std::uint32_t position = 0;
    int opens = 0, closes = 0;
    std::uint32_t work = 0;  // bytes touched by strtok, atoi and atof, for a bound on the run

    static constexpr std::uint32_t kAddresses[] = {0x580762, 0x580B71, 0x580ADC, 0x58085E, 0x581279, 0x5813B6, 0x5813BB};

    // True when the address is one of the entries; its EAX in `eax`.
    bool answer(platform::PcRaceMemory& m, const platform::PcRaceCall& c, std::uint32_t& eax) {
        switch (c.address) {
            case 0x580762:  // fopen(name, mode)
                ++opens;
                position = 0;
                eax = exists ? kHandle : 0;
                return true;
            case 0x580B71: ++closes, eax = 0; return true;  // fclose
            case 0x580ADC:  // fseek(file, offset, origin 0)
                position = c.args[1];
                eax = 0;
                return true;
            case 0x58085E: {  // fread(buffer, size, count, file)
                const std::uint64_t want = std::uint64_t{c.args[1]} * c.args[2];
                const std::uint32_t left = position < file.size() ? static_cast<std::uint32_t>(file.size() - position) : 0;
                const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(want, left));
                if (n != 0) std::memcpy(m.at(c.args[0], n, true), file.data() + position, n);
                position += n;
                eax = c.args[1] != 0 ? n / c.args[1] : 0;
                return true;
            }
            case 0x581279: eax = strtok(m, c.args[0], c.args[1]); return true;
            case 0x5813B6: eax = static_cast<std::uint32_t>(std::atoi(text(m, c.args[0]).c_str())); return true;
            case 0x5813BB:
                eax = c.eax;
                return platform::pc_answer_st0(c, std::strtod(text(m, c.args[0]).c_str(), nullptr));
            default: return false;
        }
    }

private:
    std::string text(platform::PcRaceMemory& m, std::uint32_t at) {
        std::string s;
        for (std::uint8_t b; (b = m.u8(at + static_cast<std::uint32_t>(s.size()))) != 0 && s.size() < 4096;)
            s.push_back(static_cast<char>(b));
        work += static_cast<std::uint32_t>(s.size()) + 1;
        return s;
    }
    std::uint32_t strtok(platform::PcRaceMemory& m, std::uint32_t s, std::uint32_t delimiters) {
        const std::string d = text(m, delimiters);
        auto is_delimiter = [&](std::uint8_t b) { return d.find(static_cast<char>(b)) != std::string::npos; };
        while (m.u8(s) != 0 && is_delimiter(m.u8(s))) ++s, ++work;
        if (m.u8(s) == 0) return 0;
        std::uint32_t e = s;
        while (m.u8(e) != 0 && !is_delimiter(m.u8(e))) ++e, ++work;
        if (m.u8(e) != 0) m.put8(e, 0);
        return s;
    }
};

}  // namespace velora::test_support
