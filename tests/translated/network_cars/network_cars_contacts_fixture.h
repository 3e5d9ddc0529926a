// Two or three car works of a LAN race for the network-car set's contact
// routines, the game words and image constants they read, and the native
// traffic twin over the same guest memory: callees outside the set are
// answered alike for both bodies, and `twin_run` gives the same bytes to the
// twin that the translation started from.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>

#include "bridge/pc_matrix_stack.h"
#include "network_cars_fixture.h"
#include "support/guest_ranges.h"
#include "traffic/traffic_frame.h"

namespace velora::test {

inline constexpr std::uint32_t kNcCarA = 0x7815A0, kNcCarB = kNcCarA + 4336, kNcCarC = kNcCarB + 4336;
inline constexpr std::uint32_t kNcCarBytes = 4336;
inline constexpr std::uint32_t kScratch = 0x7FFC0000, kScratchBytes = 0x4000;

class NetworkCarsContactsTest : public NetworkCarsTest {
protected:
    using Answer = std::function<std::uint32_t(const PcRaceCall&)>;
    std::map<std::uint32_t, Answer> answers;
    std::vector<PcRaceCall> twin_calls;
    // Callees that one body asks and the other does not, left out of both logs.
    std::vector<std::uint32_t> unlogged;
    // Off for a case whose callee the twin answers natively inside itself.
    bool compare_calls = true;
    std::array<std::uint8_t, 64 * 16> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::PcRaceContext race{f.memory, stack,
                                 [this](const PcRaceCall& c) -> std::uint32_t {
                                     twin_calls.push_back(c);
                                     const auto it = answers.find(c.address);
                                     if (it == answers.end())
                                         throw std::runtime_error("twin: unanswered call " + vlrx86::hex(c.address));
                                     return it->second(c);
                                 },
                                 nullptr};
    platform::traffic_module::T twin{race};

    void SetUp() override {
        NetworkCarsTest::SetUp();
        f.block(kNcCarA, 4 * kNcCarBytes);
        f.block(0x780000, 0x400);
        f.block(0x7F9400, 0x400);
        f.block(0x804000, 0x400);
        f.block(0x80F000, 0x1000);
        f.block(0x5B4000, 0x1000);
        f.block(0x5E0000, 0x1000);
        f.block(0x6AC000, 0x1000);
        f.block(0x5AF000, 0x1000);
        f.block(0x5C4000, 0x100);
        f.block(0x5B0000, 0x100);
        f.block(0x5D400000, 0x1000);
        f.block(kScratch, kScratchBytes);  // the twin's scratch stack
        // The image words the contacts read inside the fixture's read-only
        // constants, over them (newest mapping first).
        f.image32(0x628070, {nc_bits(4294967296.0f)});
        f.image32(0x6280E4, {nc_bits(0.25f)});
        f.image32(0x628128, {nc_bits(0.75f)});
        f.image32(0x628148, {nc_bits(3.0f)});
        f.image32(0x628324, {nc_bits(0.5f)});
        putf(0x5B440C, 1.0f);    // hard closing speed
        putf(0x5B43A4, 0.125f);  // closing step unit
        putf(0x5C4044, 0.75f);   // strong feedback speed
        putf(0x5AFD28, 0.5f);    // boost speed
        putf(0x5B0068, 0.875f);  // push factor above the upper step
        f.put32(0x5C403C, 0x3F333333);  // 0.7, at or below the lower one
        f.put32(0x6AC898, 4), f.put32(0x6AC89C, 12);
        f.put32(0x6AC8A0, 2), f.put32(0x6AC8A4, 6);
        const float factors[6] = {0.25f, 0.5f, 0.875f, 0.125f, 0.375f, 0.625f};
        for (std::uint32_t i = 0; i < 6; ++i) putf(0x6AC8A8 + 4 * i, factors[i]);
        putf(0x6AC8E0, 0.5f), putf(0x6AC8E4, 0.25f), putf(0x6AC8E8, 0.75f);
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t c = 0; c < 4; ++c) f.put32(0x5E0A78 + 16 * r + 4 * c, 100 + 10 * r + c);
        for (std::uint32_t code = 0; code < 16; ++code) f.memory.put8(0x5E0990 + 12 * code, 3 * code + 1);
        for (const std::uint32_t w : {kNcCarA, kNcCarB, kNcCarC})
            for (std::uint32_t b = 0; b < 2; ++b)
                for (std::uint32_t g = 0; g < 2; ++g)
                    for (std::uint32_t j = 0; j < 4; ++j) f.put32(record(w, b, g, j) + 8, 0xFFFFFFFFu);
    }

    // Contact record j of group g of box b of a car work.
    static std::uint32_t group(std::uint32_t w, std::uint32_t b, std::uint32_t g) { return w + 824 + 492 * b + 52 + 212 * g; }
    static std::uint32_t record(std::uint32_t w, std::uint32_t b, std::uint32_t g, std::uint32_t j) {
        return group(w, b, g) + 4 + 52 * j;
    }

    // A callee outside the set, answered alike for the translation (a
    // stand-in that leaves its arguments) and for the twin.
    void answer(std::uint32_t x86, Answer a) {
        answers[x86] = a;
        f.stand_in(x86, 0, [a](TranslatedFixture&, const PcRaceCall& c) { return a(c); });
    }
    void answer(std::uint32_t x86, std::uint32_t value) {
        answer(x86, [value](const PcRaceCall&) { return value; });
    }

    // The calls made, as address and argument words (ECX too where the
    // callee is a method).
    std::vector<std::vector<std::uint32_t>> log_of(const std::vector<PcRaceCall>& calls) const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const PcRaceCall& c : calls) {
            if (std::find(unlogged.begin(), unlogged.end(), c.address) != unlogged.end()) continue;
            std::vector<std::uint32_t> row = {c.address};
            if (c.address == 0x55A930) row.push_back(c.ecx);
            row.insert(row.end(), c.args, c.args + c.count);
            out.push_back(row);
        }
        return out;
    }

    // The three car works and the game words the routines write.
    std::vector<std::uint8_t> state() const {
        std::vector<std::uint8_t> out = f.read(kNcCarA, 3 * kNcCarBytes);
        const std::vector<std::uint8_t> data = f.read(kNcData, 0x100);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }

    // Runs the translation, then the twin from the same bytes; expects both
    // to leave the same bytes and make the same calls.
    template <class Twin>
    TranslatedFixture::Result both(std::uint32_t x86, std::uint32_t ecx, const std::vector<std::uint32_t>& args,
                                   std::uint32_t eax, Twin run_twin) {
        const std::vector<std::uint8_t> before = state();
        const auto whole = test_support::GuestDiff::writable(f.memory);
        f.calls.clear();
        const auto r = f.run(x86, ecx, args, eax);
        EXPECT_EQ(r.removed, 0u) << std::hex << x86;
        // The twins are compared over the cars and the data words below;
        // beyond them the translation writes nothing but the services'
        // scratch stack and the matrix stack's slots, which the box rows
        // check themselves.
        for (const auto& [at, value] : whole.changed()) {
            const bool cars = at >= kNcCarA && at - kNcCarA < 3 * kNcCarBytes, data = at >= kNcData && at - kNcData < 0x100;
            const bool scratch = at >= kScratch && at - kScratch < kScratchBytes, slots = at >= kNcSlots && at - kNcSlots < 64 * 64;
            if (!cars && !data && !scratch && !slots) {
                ADD_FAILURE() << std::hex << x86 << ": a write outside the compared state at " << at;
                break;
            }
        }
        const std::vector<std::uint8_t> translated = state();
        const auto translated_calls = log_of(f.calls);
        f.write(kNcCarA, std::vector<std::uint8_t>(before.begin(), before.begin() + 3 * kNcCarBytes));
        f.write(kNcData, std::vector<std::uint8_t>(before.begin() + 3 * kNcCarBytes, before.end()));
        twin_calls.clear();
        run_twin();
        // A call leaving the set carries the twelve words above its return
        // address: the twin's own argument words are the first of them.
        std::vector<std::vector<std::uint32_t>> native_calls = log_of(twin_calls), seen = translated_calls;
        for (std::size_t i = 0; i < seen.size() && i < native_calls.size(); ++i)
            if (seen[i].size() > native_calls[i].size()) seen[i].resize(native_calls[i].size());
        if (compare_calls) {
            EXPECT_EQ(native_calls, seen) << std::hex << x86;
        }
        const std::vector<std::uint8_t> native = state();
        for (std::size_t i = 0; i < native.size(); ++i)
            if (native[i] != translated[i]) {
                ADD_FAILURE() << std::hex << x86 << ": byte " << i << " translated " << int{translated[i]} << " twin "
                              << int{native[i]};
                break;
            }
        return r;
    }
};

}  // namespace velora::test
