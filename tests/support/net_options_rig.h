// The network game option screen on a translated fixture, over the network
// set or over the bulk set with the network set chained behind it: its
// class table as the image holds it, the tables and layout constants it
// reads, and every outside callee answered as the game's would be (texts
// "T<id>", the frontend choice bytes behind their accessors, the cars a
// course allows from a mask), so that the screen can be opened through its
// init slot, driven frame by frame by actions (control, then display), put
// aside, and its value lists rebuilt from a host's settings record. Shared
// by the test that compares the two sets frame by frame, the benchmark of a
// frame and the fuzz target of the record and the choice bytes.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_text_widget.h"
#include "support/chained_sets.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

namespace net_options {
inline constexpr std::uint32_t kRecords = 0x0B000000, kScreen = 0x0C100000, kScreenBytes = 0x2980;
inline constexpr std::uint32_t kTexts = 0x0D000000, kTib = 0x0EFB8000, kOwner = kRecords + 0x100;
inline constexpr std::uint32_t kClassTable = 0x59DABC, kInput = 0x48F5F0, kSlot = 0x400230;
inline constexpr std::uint32_t kWindowVtable = kRecords + 0x200, kTextVtable = kRecords + 0x240;
inline constexpr std::uint32_t kClassCars = kRecords + 0x800;
inline constexpr std::uint32_t kRecord = 0x65A7A4, kRecordBytes = 40, kCopy = kScreen + 0x16C4;
inline constexpr std::uint32_t kCar = kScreen + 0x297C, kProfile = 0x7C23E0, kUnlockBytes = 16;
// The frontend choice bytes: course, car, on/off pick, entry, course half.
inline constexpr std::uint32_t kChoices[] = {0x655B59, 0x655B5A, 0x830374, 0x830364, 0x83036D};
inline constexpr std::uint32_t kLists[3] = {kScreen + 0x34, kScreen + 0xB0, kScreen + 0x12C};
inline constexpr std::uint32_t kMostEntries[3] = {30, 8, 28};
struct Block {
    std::uint32_t at, size;
};
// The guest blocks the screen may write or read besides itself.
inline constexpr Block kBlocks[] = {{0x65A7A0, 0x40},   {0x655B00, 0x100}, {0x830300, 0x100}, {0x84B300, 0x100},
                                    {0x7C23E0, 0x100},  {0x68A600, 0x100}, {0x689F00, 0x100}, {kRecords, 0x1000},
                                    {kTexts, 0x10000}, {kTib, 64},        {kScreen, 0x3000}};
}  // namespace net_options

class NetOptionsRig {
public:
    enum class Set { network, bulk };

    explicit NetOptionsRig(Set set)
        : f{set == Set::bulk ? platform::bulk_functions : platform::network_functions, pops(set)} {
        using namespace net_options;
        // Each set with the other behind it: a routine only one holds runs
        // the same body in both runs.
        f.chain(set == Set::bulk ? platform::network_functions : platform::bulk_functions);
        f.module.tib = kTib;
        // A guest stack of the rig's own, zero when it starts: on the
        // thread's shared one, a call without arguments (the style block's
        // constructor) recorded as its first word what an earlier test had
        // left there.
        f.block(platform::kGuestStackBase, platform::kGuestStackSize);
        for (const Block& b : kBlocks) f.block(b.at, b.size);
        f.put32(kTib, 0xFFFFFFFF);
        constants();
        answers();
    }

    test::TranslatedFixture f;
    // The control's action, and the cars 1 to 8 a course allows (bit n - 1).
    std::uint32_t action = 12;
    std::uint8_t car_mask = 0xFF;

    // The screen as its allocation leaves it (its class, the window's and
    // the texts'), then its init through slot 1; the init's answer.
    std::uint32_t open() {
        using namespace net_options;
        for (std::uint32_t i = 0; i < kScreenBytes; i += 4) f.put32(kScreen + i, 0);
        f.put32(kScreen, kClassTable);
        f.put32(kScreen + 0x1E4, kWindowVtable);
        for (std::uint32_t r = 0; r < 4; ++r) f.put32(kScreen + 0x174C + 1164 * r, kTextVtable);
        return slot(1) & 0xFF;
    }
    // One frame: control, then display; the control's answer.
    std::uint32_t frame(std::uint32_t a) {
        action = a;
        const std::uint32_t answer = slot(2);
        slot(3);
        return answer;
    }
    std::uint32_t suspend() { return slot(4); }
    std::uint32_t run(std::uint32_t x86, const std::vector<std::uint32_t>& args = {}) {
        return f.run(x86, net_options::kScreen, args).eax;
    }
    void record(const std::uint8_t* bytes, std::size_t size) {
        for (std::uint32_t i = 0; i < net_options::kRecordBytes; ++i)
            f.put8(net_options::kRecord + i, i < size ? bytes[i] : 0);
    }
    std::vector<std::uint8_t> choices() const {
        std::vector<std::uint8_t> out;
        for (const std::uint32_t a : net_options::kChoices) out.push_back(f.u8(a));
        return out;
    }
    // Every byte the screen may write.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out;
        for (const net_options::Block& b : net_options::kBlocks)
            for (std::uint32_t i = 0; i < b.size; ++i) out.push_back(f.u8(b.at + i));
        return out;
    }
    // The calls that left both sets, in order (address, ecx, first stack
    // word). A word in the guest stack is left out: a call without
    // arguments finds there what earlier frames left, and a set's calls to
    // the chained set's routines nest their frames apart.
    std::vector<std::uint32_t> outside_calls() const {
        const auto plain = [](std::uint32_t v) { return v >> 20 == 0xFF ? 0xFFFFFFFFu : v; };
        std::vector<std::uint32_t> out;
        for (const platform::PcRaceCall& c : f.calls)
            if (test_support::outside_both_sets(c.address))
                out.insert(out.end(), {c.address, plain(c.ecx), plain(c.args[0])});
        return out;
    }

private:
    static const platform::TranslatedPops* pops(Set set) {
        static const std::vector<platform::TranslatedPops> network =
            test_support::chained_pops(false, {{net_options::kSlot, 0}});
        static const std::vector<platform::TranslatedPops> bulk = test_support::chained_pops(true, {{net_options::kSlot, 0}});
        static const platform::TranslatedPops* const network_indexed = test_support::indexed_pops(network);
        static const platform::TranslatedPops* const bulk_indexed = test_support::indexed_pops(bulk);
        return set == Set::network ? network_indexed : bulk_indexed;
    }
    std::uint32_t slot(std::uint32_t i) { return run(f.u32(net_options::kClassTable + 4 * i)); }
    static std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

    void constants() {
        using namespace net_options;
        f.image32(kClassTable, {0x443580, 0x4ECF90, 0x4ECB00, 0x4EC650, 0x4EC290, kInput});
        std::vector<std::uint32_t> unlock(28), groups(30), stored(28);
        for (std::uint32_t n = 0; n < 28; ++n) unlock[n] = 8 * 8 + n;  // entry n: licence bit 64 + n
        for (std::uint32_t n = 0; n < 28; ++n) stored[n] = 0xA0 + n;
        for (std::uint32_t c = 0; c < 30; ++c) groups[c] = c < 15 ? 14 : 15 + c % 4;
        f.image32(0x5C9AB0, unlock);
        f.image32(0x68F370, stored);
        f.image32(0x5E3104, groups);
        std::vector<std::uint8_t> numbers(30), class_cars(0x100);
        for (std::uint32_t c = 0; c < 30; ++c) numbers[c] = static_cast<std::uint8_t>(c);
        for (std::uint32_t c = 0; c < 0x100; ++c) class_cars[c] = static_cast<std::uint8_t>(1 + c % 8);
        f.image(0x632E8C, numbers);
        f.image(0x5B3974, class_cars);  // 0x5B39F4 - 0x80 on: read by a signed course
        f.image32(0x5C9204, std::vector<std::uint32_t>(0x40, kClassCars));
        // Class 1's cars: 2, 5 and 7, in 12-byte records ended by a zero word.
        for (std::uint32_t i = 0; i < 3; ++i) f.put32(kClassCars + 12 * i, 1), f.put32(kClassCars + 12 * i + 8, 2 + 3 * i - (i == 2));
        for (std::uint32_t i = 0; i < 0x100; ++i) f.put8(0x689F00 + i, 1);
        f.image32(0x6A1E7C, {200, 120});
        f.image32(0x6A1E84, {bits(50.0f), bits(60.0f), bits(400.0f), bits(300.0f), bits(80.5f)});
        f.image32(0x628074, {bits(20.0f)});
        f.image32(0x628138, {bits(30.25f)});
        f.image32(0x5CECF8, {bits(50.5f), bits(90.75f), bits(70.5f)});
        f.image32(0x5C1C70, {bits(0.5f), bits(0.75f)});
        f.image(0x6255D5, {0});
        for (std::uint32_t i = 1; i <= 4; ++i) f.put32(kWindowVtable + 4 * i, kSlot);
        f.put32(kTextVtable + 4, kSlot);
    }

    void answers() {
        using test::TranslatedFixture;
        using platform::PcRaceCall;
        using namespace net_options;
        f.stand_in(kInput, 4, [this](TranslatedFixture&, const PcRaceCall&) { return action; });
        f.stand_in(kSlot, 0);
        f.stand_in(0x465EB0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t at = kTexts + 0x10 * (c.args[0] & 0xFFF);
            const std::string s = "T" + std::to_string(c.args[0]);
            for (std::size_t i = 0; i <= s.size() && i < 16; ++i)
                x.put8(at + static_cast<std::uint32_t>(i), i < s.size() ? static_cast<std::uint8_t>(s[i]) : 0);
            return at;
        });
        // A label keeps its text and place, as the native init does.
        f.stand_in(0x4EDAF0, 20, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 3; ++i) x.put32(c.ecx + 4 + 4 * i, c.args[i]);
            return 0u;
        });
        for (const std::uint32_t a : {0x48CAD0u, 0x48CAE0u})
            f.stand_in(a, 0, [a](TranslatedFixture&, const PcRaceCall& c) {
                platform::pc_answer_st0(c, a == 0x48CAE0 ? 100.0 : 55.0);
                return 0u;
            });
        // The frontend choice bytes behind their accessors.
        const std::uint32_t accessors[][2] = {{0x48B140, 0x48B130}, {0x48B160, 0x48B150}, {0x48B180, 0x48B170},
                                              {0x48B1E0, 0x48B1D0}, {0, 0x48B190}};
        for (std::uint32_t i = 0; i < 5; ++i) {
            const std::uint32_t b = kChoices[i];
            if (accessors[i][0] != 0)
                f.stand_in(accessors[i][0], 0, [b](TranslatedFixture& x, const PcRaceCall&) { return 0xFFFFFF00u | x.u8(b); });
            f.stand_in(accessors[i][1], 4, [b](TranslatedFixture& x, const PcRaceCall& c) {
                return x.put8(b, static_cast<std::uint8_t>(c.args[0])), c.args[0];
            });
        }
        f.stand_in(0x4C8FC0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return static_cast<std::uint32_t>(c.args[1] < 8 && ((car_mask >> c.args[1]) & 1) != 0);
        });
        f.stand_in(0x46BD20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return static_cast<std::uint32_t>(x.u8(0x5B39F4 + static_cast<std::uint32_t>(static_cast<std::int8_t>(c.args[0]))));
        });
        // The menu's selection (its first word) moves up and down over the
        // four rows.
        for (const auto& [a, step] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x4ED250, 3}, {0x4ED2A0, 1}}) {
            const std::uint32_t by = step;
            f.stand_in(a, 0, [by](TranslatedFixture& x, const PcRaceCall& c) {
                return x.put32(c.ecx, (x.u32(c.ecx) + by) % 4), 0u;
            });
        }
        for (const std::uint32_t a : {0x48F930u, 0x4EDB90u, 0x4ED3E0u, 0x4EDA60u, 0x441130u, 0x42D280u,
                                      0x4249F0u, 0x48EE80u})
            f.stand_in(a, 0);
        // The row texts' style block as the game's constructor leaves it
        // (both sets apply it to the texts themselves).
        f.stand_in(0x48D570, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            platform::frontend_text_format_construct_48d570(x.memory.bytes(c.ecx, 1080));
            return c.ecx;
        });
        for (const auto& [a, bytes] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                 {0x48D0C0, 36}, {0x4ECFB0, 20}, {0x4ED8A0, 8}, {0x4ED880, 4}, {0x4ED8C0, 4}, {0x4ED160, 8},
                 {0x48E530, 8}, {0x440F70, 12}})
            f.stand_in(a, bytes);
        f.stand_in(0x48CA90, 0, [](TranslatedFixture&, const PcRaceCall&) { return 363u; });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
    }
};

// A host's settings record and the choice bytes from outside bytes through
// the bulk set's value lists (courses with the cars after them, the
// entries) and the four labels: the record as the screen's copy, then the
// course, car, entry and on/off bytes, the car mask, the licence's unlock
// bytes and a label row. Each run must raise no fault, keep every list
// within its storage and its index within the list, and write nothing but
// the screen and the texts.
class NetOptionsListsHarness {
public:
    std::string failure;
    std::uint32_t runs = 0;

    bool run(const std::uint8_t* data, std::size_t size) {
        using namespace net_options;
        std::size_t at = 0;
        auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
        try {
            if (!rig_) rig_ = std::make_unique<NetOptionsRig>(NetOptionsRig::Set::bulk);
            NetOptionsRig& r = *rig_;
            test::TranslatedFixture& f = r.f;
            f.calls.clear();
            std::memset(f.memory.at(kScreen, kScreenBytes, true), 0, kScreenBytes);
            for (std::uint32_t i = 0; i < kRecordBytes; ++i) f.put8(kCopy + i, next());
            for (std::uint32_t i = 0; i < 4; ++i) f.put8(kChoices[i], next());
            f.put8(kCar, next());
            r.car_mask = next();
            for (std::uint32_t i = 0; i < kUnlockBytes; ++i) f.put8(kProfile + 40 + i, next());
            const std::uint32_t row = next();
            const std::vector<std::uint8_t> before = kept(r);
            r.run(0x4ECB90);
            r.run(0x4EC5B0);
            for (std::uint32_t i = 0; i < 4; ++i) r.run(0x4EC2D0, {i});
            r.run(0x4EC2D0, {row});
            r.run(0x4EC470);
            if (kept(r) != before) return fail("a write outside the screen and the texts");
            for (std::uint32_t l = 0; l < 3; ++l) {
                const std::uint32_t n = f.u32(kLists[l] + 120);
                if (n > kMostEntries[l]) return fail("list " + std::to_string(l) + " holds " + std::to_string(n));
                const std::uint32_t widget = kScreen + 0x16EC + 24 * (l == 0 ? 0 : l + 1);
                const std::int32_t i = static_cast<std::int32_t>(f.u32(widget + 8) - f.u32(widget));
                if (i < 0 || (n > 0 && i >= static_cast<std::int32_t>(n)) || (n == 0 && i != 0))
                    return fail("list " + std::to_string(l) + " index " + std::to_string(i) + " of " + std::to_string(n));
            }
        } catch (const std::exception& e) {
            rig_.reset();
            return fail(e.what());
        }
        ++runs;
        return true;
    }

private:
    std::unique_ptr<NetOptionsRig> rig_;
    bool fail(const std::string& why) {
        failure = why;
        return false;
    }
    // Every block but the screen's and the texts'.
    static std::vector<std::uint8_t> kept(const NetOptionsRig& r) {
        using namespace net_options;
        std::vector<std::uint8_t> out;
        for (const Block& b : kBlocks)
            if (b.at != kScreen && b.at != kTexts) {
                const std::uint8_t* bytes = r.f.memory.at(b.at, b.size, false);
                out.insert(out.end(), bytes, bytes + b.size);
            }
        return out;
    }
};

}  // namespace velora::test_support
