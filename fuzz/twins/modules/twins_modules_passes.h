// The ends of the two Thrill Chase pass requests for the modules target
// (0x4633A0 over the first pass words at 0x7F23D0, 0x4634B0 over the second
// at 0x7F1CB8): one mode state laid both ways from the input. The native
// body is the traffic module's pass end as its request end by kind runs it;
// the translation is the bulk set's, its grade from the set's own 0x45C990.
// The thrill result (0x45DCE0) and the request end (0x462F10) the
// translation calls out to are answered by the traffic module's own bodies
// over the same guest state, the ones the native pass end runs: the twins
// are compared on what a caller sees once the request end is done (the mode
// work, the level records, the request words, the banner, the passenger's
// robot and the calls those bodies make out), not on the grade handed over.
// The translation's grade is the lesser of its score and mishap grades and
// goes to -2 with every mishap; the native one is held at 0. Either leaves
// one state: the request end clamps the grade to 0 to 7 and plays a
// reaction only from 1, and the thrill result's bonus starts at 5.
//
// Included by twins_modules_fuzz.cpp inside its own namespace, after Rig,
// Outcome, guarded and translated_run (the traffic module's frame and
// records included at its head).
//
// The input's words: word 0 the level the end is for (modulo 5; bit 31
// keeps it whole, past the level records, where both twins stop at an
// unmapped record); word 1 the request's score (signed, as laid); word 2
// bits 0 to 4 the mishap words A, B and C, the mishap count and the second
// count (0x7F2504), bits 8 to 10 the requests taken (modulo 5), bits 16 to
// 23 the results the level holds (modulo 5); word 3 bytes 0 to 2 the pass's
// floor, count and goal (signed), byte 3 their spread (each byte times 1 to
// 256, so that the 16-bit words fill); word 4 the shortfall's scale (a
// single of any bits); word 5 bits 0 to 2 the quest's request count, bits 8
// to 15 the first level's class, each next level's one more (a signed byte,
// past the class table either way),
// bits 16 to 18 the level the stage lies on (modulo 5), bits 24 to 31 the
// passenger's character; word 6 bit 0 the passenger latched (its car
// another work than the player's), bit 1 the network word's answer, bit 2
// the network gate, the rest the seed of the sprite handles and the image
// tables; word 7 the player's stage.
#pragma once

namespace twins_modules_passes {

namespace tm = ::velora::platform::traffic_module;

constexpr Block kMode{0x7F1900, 0xE00}, kRequest{0x7F8A00, 0x200}, kPlayerWord{0x799D00, 0x40};
constexpr Block kCars{0x0C800000, 0x200}, kRobotWord{0x79F040, 0x10}, kRobot{0x0C810000, 0x100};
constexpr Block kNetGate{0x7F95C0, 0x10}, kSpeedOverride{0x84CC10, 0x10};
// The game's data the two ends read: the grading tables and factors, the
// banner scenes and the speed reset.
constexpr Block kGrading{0x5AFE00, 0x600}, kBannerScenes{0x5A93F0, 0xA0}, kSpeedReset{0x6282B0, 0x10};
constexpr u32 kPlayerCar = kCars.at, kOtherCar = kCars.at + 0x100;

// The routines the two ends call out to: 0x4633A0 or 0x4634B0.
constexpr u32 kThrills = 0x45DCE0, kRequestEnd = 0x462F10;

struct Answers {
    u32 level = 0, net = 0, seed = 0;
} g_answers;

u32 answer(const PcRaceCall& c) {
    switch (c.address) {
    case 0x44C940: return g_answers.level;
    case 0x55A930: return g_answers.net;
    case 0x428320: return g_answers.seed * 0x9E3779B1u ^ c.args[0];
    default: return 0;
    }
}

// The calls the stand-ins' bodies make, in the order they make them.
std::vector<PcRaceCall> g_inner;

// The traffic module's frame over the rig's memory, its calls out kept in
// `calls` and answered alike on both sides.
struct Frame {
    std::array<u8, 1024> arena{};
    ::velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext race;
    tm::T t{race};
    Frame(PcRaceMemory& m, std::vector<PcRaceCall>& calls)
        : race{m, stack, [&calls](const PcRaceCall& c) -> u32 {
                   calls.push_back(c);
                   return answer(c);
               }} {}
};

bool second(u32 pair) { return pair == 0x4634B0; }
u32 level_of(const Input& in) { return (in.words[0] & 0x80000000u) != 0 ? in.words[0] : in.words[0] % 5; }

Rig& rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {kMode, kRequest, kPlayerWord, kCars, kRobotWord, kRobot, kNetGate, kSpeedOverride,
                               kGrading, kBannerScenes, kSpeedReset})
            r->block(b.at, b.size);
        r->own_block(tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
        r->f.stand_in(kThrills, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            Frame frame(x.memory, g_inner);
            return static_cast<u32>(frame.t.result_thrills_45dce0(c.edi, static_cast<std::int16_t>(c.args[0])));
        });
        r->f.stand_in(kRequestEnd, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            Frame frame(x.memory, g_inner);
            frame.t.request_end_462f10(static_cast<std::int16_t>(c.eax), c.args[0], c.args[1]);
            return 0u;
        });
        return r;
    }();
    return *rig;
}

void lay(Rig& r, const Input& in, u32 pair) {
    PcRaceMemory& m = r.f.memory;
    const u32 seed = in.words[6] >> 3;
    g_answers = {(in.words[5] >> 16 & 7) % 5, in.words[6] >> 1 & 1, seed};
    for (u32 a = kGrading.at; a < kGrading.at + kGrading.size; a += 4) m.put32(a, (a * 0x85EBCA6Bu ^ seed) % 97);
    for (u32 a = kBannerScenes.at; a < kBannerScenes.at + kBannerScenes.size; a += 4) m.put32(a, a ^ seed);
    m.put32(0x5B030C, in.words[4]);
    m.putf(0x6282BC, 85.5f);
    m.put32(tm::rec::kPlayerWork, kPlayerCar);
    m.put32(kPlayerCar + 0x68, in.words[7]);
    m.put8(kPlayerCar + 17, static_cast<u8>(in.words[5] >> 24));
    m.put8(kOtherCar + 17, static_cast<u8>(in.words[5] >> 24) ^ 9);
    m.put32(0x7F8BC8, in.words[6] & 1);
    m.put32(0x7F8BC4, (in.words[6] & 1) != 0 ? kOtherCar : 0xDEAD0000u);
    m.put32(0x79F04C, kRobot.at);
    m.put32(0x7F95C4, in.words[6] >> 2 & 1);
    m.put32(0x7F2428, second(pair) ? 11 : 9);
    m.put32(0x7F8AFC, in.words[1]);
    const u32 mishaps[5] = {0x7F24F4, 0x7F24F8, 0x7F24FC, 0x7F24EC, 0x7F2504};
    for (u32 i = 0; i < 5; ++i) m.put32(mishaps[i], in.words[2] >> i & 1 ? 1 + i : 0);
    m.put32(0x7F24C8, (in.words[2] >> 8 & 7) % 5);
    m.put32(0x7F24CC, in.words[5] & 7);
    const u32 pass = second(pair) ? 0x7F1CB8 : 0x7F23D0;
    const int spread = 1 + static_cast<int>(in.words[3] >> 24);
    for (u32 i = 0; i < 3; ++i)
        m.put16(pass + 2 * i, static_cast<std::uint16_t>(static_cast<std::int8_t>(in.words[3] >> (8 * i)) * spread));
    for (u32 l = 0; l < 5; ++l) {
        const u32 record = 0x7F2548 + 68 * l;
        m.put8(record, static_cast<u8>(in.words[5] >> 8) + static_cast<u8>(l));
        m.put8(record + 64, static_cast<u8>((in.words[2] >> 16 & 0xFF) % 5));
    }
    r.edit(in, {kMode, kRequest, kCars});
}

Outcome translated(Rig& r, const Input& in, u32 pair) {
    g_inner.clear();
    Outcome o = translated_run(r, pair, 0, {level_of(in)}, 0, {}, false);
    o.calls.insert(o.calls.end(), g_inner.begin(), g_inner.end());
    o.answers = false;
    return o;
}

Outcome native(Rig& r, const Input& in, u32 pair) {
    std::vector<PcRaceCall> calls;
    Outcome o = guarded([&](Outcome&) {
        Frame frame(r.f.memory, calls);
        if (second(pair))
            frame.t.eval_passes(level_of(in), 0x7F1CBA, 0x7F1CB8, 0x7F1CBC, true);
        else
            frame.t.eval_passes(level_of(in), 0x7F23D2, 0x7F23D0, 0x7F23D4, false);
    });
    o.calls = std::move(calls);
    o.answers = false;
    return o;
}

// The calls the native pass end works out itself.
bool worked_out(u32 pair, u32 callee) {
    return (pair == 0x4633A0 || pair == 0x4634B0) && (callee == kThrills || callee == kRequestEnd);
}

}  // namespace twins_modules_passes
