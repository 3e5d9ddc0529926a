// The frontend screens' rig: the owner, the screen object, the guest globals
// the screens name, and a stand-in for every service the screens call, each
// answering a value of its own so that a routine's result shows whose it is.
#pragma once

#include <bit>
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace velora::test {
namespace screens_rig {

inline constexpr std::uint32_t kOwner = 0x0EF00000, kScreen = 0x0B000000, kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
inline constexpr std::uint32_t kRecordManager = 0x65F0C0, kQueue = kRecordManager + 0x1D9F4,
                               kQueued = kRecordManager + 0x1DB20;
inline constexpr std::uint32_t kMenuWord = kOwner + 0x20C;
inline constexpr std::uint32_t kReady = 0x4652E0, kCommit = 0x465970, kRelease = 0x51BC30, kEffect = 0x4249F0,
                               kInput = 0x48F5F0, kLookup = 0x465EB0;
// The (address, bytes removed) of every service the screens call outside the set.
struct Service {
    std::uint32_t address, pops;
};
inline constexpr Service kServices[] = {
    {0x48F480, 0},  {0x465160, 0},  {0x465250, 0},  {0x4659F0, 0},  {0x465860, 44}, {0x51B7B0, 12},
    {0x51BDB0, 4},  {0x51BE30, 0},  {0x440E00, 4},  {0x442F20, 8},  {0x447000, 8},  {0x440EA0, 32},
    {0x4940D0, 0},  {0x5801A7, 0},  {0x4C5350, 0},  {0x454140, 0},  {0x454100, 0},  {0x454220, 0},
    {0x401000, 0},  {0x48C450, 0},  {0x4C5110, 0},  {0x49A650, 0},  {0x51C600, 0},  {0x51C440, 8},
    {0x51E140, 48}, {0x51F280, 12}, {0x48EE80, 0},  {0x4CC410, 0},  {0x437110, 24},  {0x435FF0, 0},
    {0x58165D, 16}, {0x4CAEB0, 0},  {0x4CCAF0, 0},  {0x4CDEA0, 0},  {0x4CE830, 0},  {0x4D00D0, 0},
    {0x468F20, 0},
};

class ScreensRig : public FrontendTest {
protected:
    std::uint32_t ready = 1;               // the overlay's ready answer
    std::vector<std::uint32_t> actions;    // the input actions slot 20 answers, in turn (then 12)

    void SetUp() override {
        f.module.tib = kTib;
        f.block(kTib, 64);
        f.put32(kTib, kEndOfChain);
        f.block(kOwner, 0x1000);
        f.block(kScreen, 0x40000);
        f.block(0x63A000, 0x1000);
        f.block(0x659000, 0x1000);
        f.block(0x65F000, 0x1E000);  // the record manager, the records-arrived byte and the total
        f.block(0x68C000, 0x1000);
        f.block(0x68F000, 0x2000);
        f.block(0x7C2000, 0x1000);
        f.block(0x7D6000, 0x1000);
        f.block(0x830000, 0x1000);
        f.block(0x84A000, 0x2000);
        f.block(0x98A000, 0x1000);  // the record and transfer requests
        for (const Service& s : kServices) f.stand_in(s.address, s.pops);
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
        f.stand_in(kReady, 0, [this](TranslatedFixture&, const PcRaceCall&) { return ready; });
        f.stand_in(kCommit, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x970u; });
        f.stand_in(kRelease, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xC30u; });
        f.stand_in(kEffect, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x49F0u; });
        // Each text at its own address, empty there: a copy of one reads it.
        f.block(0x7000000, 0x2000);
        f.stand_in(kLookup, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x7000000u + c.args[0]; });
        f.stand_in(kInput, 4, [this](TranslatedFixture&, const PcRaceCall&) {
            if (actions.empty()) return 12u;
            const std::uint32_t a = actions.front();
            actions.erase(actions.begin());
            return a;
        });
    }

    // The calls to one address, as (ecx, words) entries.
    std::vector<Logged> only(std::uint32_t address, std::size_t words) const {
        std::vector<Logged> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address == address) out.push_back({c.address, c.ecx, std::vector<std::uint32_t>(c.args, c.args + words)});
        return out;
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    std::string text(std::uint32_t a) const {
        std::string s;
        for (std::uint32_t i = 0; i < 64 && f.u8(a + i) != 0; ++i) s.push_back(static_cast<char>(f.u8(a + i)));
        return s;
    }
    void put_text(std::uint32_t a, const std::string& s) {
        std::vector<std::uint8_t> bytes(s.begin(), s.end());
        bytes.push_back(0);
        f.write(a, bytes);
    }
};

// A stand-in for the text format record's constructor (0x48D570) that
// leaves the record as the constructor does, so labels formatted through it
// take known words, not what the stack held.
inline std::uint32_t text_format_defaults_48d570(TranslatedFixture& x, const PcRaceCall& c) {
    x.write(c.ecx, std::vector<std::uint8_t>(1080, 0));
    const std::uint32_t words[] = {9, 4, 1024, 0, 0, 480, 640};
    for (std::uint32_t i = 0; i < 7; ++i) x.put32(c.ecx + 0x400 + 4 * i, words[i]);
    x.put8(c.ecx + 0x41C, 1);
    x.put32(c.ecx + 0x420, 0xFF3F474A);
    for (std::uint32_t i = 0; i < 4; ++i) x.put32(c.ecx + 0x424 + 4 * i, std::bit_cast<std::uint32_t>(1.0f));
    x.put32(c.ecx + 0x434, 1);
    return 0u;
}

}  // namespace screens_rig
}  // namespace velora::test
