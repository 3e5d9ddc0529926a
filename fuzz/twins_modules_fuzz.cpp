// The other modules' twins, each run twice over one laid guest state: the
// translation (the bulk set's body of the address, else the network set's or
// the network cars' set's) through the bridge, then, over the same blocks
// restored to the laid bytes, the native body the program runs for that
// address. The answer the caller reads, the guest bytes written, refusal
// against success and the calls made out (but for those the native body works
// out itself) are compared; any difference is printed and trapped (no
// difference of these pairs is kept).
//
// Input: byte 0 picks the pair; bytes 1 to 32 are its eight argument words
// (a double the x87 takes is two of them, low word first); then records of
// four bytes each perturb the laid state: a block of the pair (byte 0, modulo
// its blocks), an offset in it (u16 at 1, modulo its size) and the byte
// stored there (byte 3).
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bridge/checked_convert.h"
#include "bridge/x87_pow.h"
#include "hud/navi_pub.h"
#include "hud/navi_quest.h"
#include "race_core/driving_routines.h"
#include "race_end/lan_ratings.h"
#include "race_end/race_end_routines.h"
#include "bridge/pc_matrix_stack.h"
#include "runtime/event_metadata.h"
#include "runtime/float_transition.h"
#include "runtime/licence_rating.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "runtime/runtime_prepare.h"
#include "vehicle/vehicle_construction.h"

namespace {

using namespace velora::platform;
using velora::test::TranslatedFixture;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

constexpr std::uint32_t kTwinPairsReached[] = {
    0x582194, 0x5826D0, 0x4C50C0, 0x4C50E0, 0x44BE80, 0x45DFB0, 0x45E000, 0x4EF1E0, 0x48F4E0, 0x455A90,
    0x4EEE60, 0x49A2E0, 0x49A370,
};

struct Block {
    u32 at, size;
};

// What a run leaves beside the guest bytes.
struct Outcome {
    bool refused = false;
    std::string why;
    bool answers = true;  // false where the native body gives no answer its callers read
    std::uint64_t answer = 0;
    std::vector<PcRaceCall> calls;
};

struct Input {
    u32 pair = 0;
    u32 words[8] = {};
    const u8* edits = nullptr;
    std::size_t edit_count = 0;
    double real(u32 i) const { return std::bit_cast<double>(std::uint64_t{words[i]} | std::uint64_t{words[i + 1]} << 32); }
    float single(u32 i) const { return std::bit_cast<float>(words[i]); }
};

Input read_input(const u8* data, std::size_t size) {
    Input in;
    in.pair = size > 0 ? data[0] : 0;
    for (u32 i = 0; i < 8; ++i)
        for (u32 b = 0; b < 4; ++b)
            if (1 + 4 * i + b < size) in.words[i] |= u32{data[1 + 4 * i + b]} << (8 * b);
    if (size > 33) {
        in.edits = data + 33;
        in.edit_count = (size - 33) / 4;
    }
    return in;
}

// One set's fixture, made once: its blocks are mapped at start and laid anew
// for every input.
struct Rig {
    TranslatedFixture f;
    std::vector<Block> blocks;
    Rig(const TranslatedFunction* table, const TranslatedPops* pops) : f(table, pops) {}
    void block(u32 at, u32 size) {
        f.block(at, size);
        blocks.push_back({at, size});
    }
    u8* host(const Block& b) { return f.memory.at(b.at, b.size, true); }
    void clear() {
        for (const Block& b : blocks) std::memset(host(b), 0, b.size);
    }
    std::vector<u8> bytes() {
        std::vector<u8> out;
        for (const Block& b : blocks) out.insert(out.end(), host(b), host(b) + b.size);
        return out;
    }
    void restore(const std::vector<u8>& saved) {
        std::size_t at = 0;
        for (const Block& b : blocks) {
            std::memcpy(host(b), saved.data() + at, b.size);
            at += b.size;
        }
    }
    // The input's byte edits over the pair's own blocks.
    void edit(const Input& in, std::initializer_list<Block> pair_blocks) {
        if (pair_blocks.size() == 0) return;
        for (std::size_t e = 0; e < in.edit_count; ++e) {
            const u8* r = in.edits + 4 * e;
            const Block& b = pair_blocks.begin()[r[0] % pair_blocks.size()];
            const u32 offset = (u32{r[1]} | u32{r[2]} << 8) % b.size;
            f.memory.put8(b.at + offset, r[3]);
        }
    }
};

// The guest blocks the pairs read and write.
constexpr Block kTransitionActive{0x84A9F0, 0x20}, kTransitionToken{0x68A660, 0x20};
constexpr Block kCourseWords{0x635F00, 0x200};
constexpr u32 kCourseTable = 0x635F40, kCourseWordCount = 66;
constexpr Block kQuestCache{0x635F00, 0x100}, kQuestRace{0x780000, 0x400}, kQuestStages{0x7D2D00, 0x800},
    kQuestRecords{0x7F1900, 0x1100}, kQuestTable{0x900000, 0x2000};
constexpr Block kRatingRecords{0x7C2500, 0x20};
constexpr Block kObjects{0x0C100000, 0x40};
constexpr Block kPlayerCarWord{0x799D00, 0x40}, kEndFlags{0x836C00, 0x200}, kEndCar{0x0C300000, 0x40};
// The routines the LAN ends call out to, each answered with a word of the
// input so that both twins see the same answers.
constexpr u32 kEndCallees[] = {0x4035F0, 0x443EA0, 0x427630, 0x43F900, 0x440A10, 0x45AEF0};
u32 g_end_answer_seed = 0;
u32 end_answer(u32 callee) { return g_end_answer_seed * 0x9E3779B1u ^ callee; }
constexpr u32 kCarWorkBytes = 3516;
constexpr Block kCarWork{0x0C200000, 0x1000};

Rig& network_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(network_functions, network_pops_table());
        r->block(kTransitionActive.at, kTransitionActive.size);
        r->block(kTransitionToken.at, kTransitionToken.size);
        r->block(kCourseWords.at, kCourseWords.size);
        r->block(kObjects.at, kObjects.size);
        return r;
    }();
    return *rig;
}

// The grade thresholds every 100 points, the tiers below 1000 and 2000 and
// their factors 32, 24 and 16: the image constants the twin table lays.
void rating_image(TranslatedFixture& f) {
    const auto bits = [](float v) { return std::bit_cast<u32>(v); };
    std::vector<u32> image;
    for (u32 g = 0; g < 24; ++g) image.push_back(bits(100.0f * static_cast<float>(g + 1)));
    image.resize((0x5CEDF8 - 0x5CED30) / 4, 0);
    image[(0x5CEDE0 - 0x5CED30) / 4] = bits(1.0f / 400.0f);
    const std::uint64_t ten = std::bit_cast<std::uint64_t>(10.0);
    image[(0x5CEDE8 - 0x5CED30) / 4] = static_cast<u32>(ten);
    image[(0x5CEDEC - 0x5CED30) / 4] = static_cast<u32>(ten >> 32);
    image[(0x5CEDF0 - 0x5CED30) / 4] = bits(2000.0f);
    image[(0x5CEDF4 - 0x5CED30) / 4] = bits(1000.0f);
    f.image32(0x5CED30, image);
    // The licence's copy of the thresholds, as the install takes it from the image.
    std::memcpy(RatingThresholds4eee60.data(), image.data(), RatingThresholds4eee60.size());
    f.image32(0x5B0424, {bits(32.0f)});
    f.image32(0x5B4440, {bits(24.0f)});
    f.image32(0x5B018C, {bits(16.0f)});
}

Rig& network_cars_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(network_cars_functions, network_cars_pops_table());
        r->block(kCarWork.at, kCarWork.size);
        return r;
    }();
    return *rig;
}

Rig& bulk_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {kQuestRace, kQuestStages, kQuestRecords, kQuestTable, kRatingRecords})
            r->block(b.at, b.size);
        r->block(kQuestCache.at, kQuestCache.size);
        for (const Block& b : {kPlayerCarWord, kEndFlags, kEndCar}) r->block(b.at, b.size);
        rating_image(r->f);
        for (const u32 callee : kEndCallees)
            r->f.stand_in(callee, 0, [](TranslatedFixture&, const PcRaceCall& c) { return end_answer(c.address); });
        // The quest kind, which the HUD's copy works out itself.
        r->f.stand_in(0x45C7E0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            return navi::quest_kind_45c7e0(x.memory, c.args[0]);
        });
        return r;
    }();
    return *rig;
}

// The calls the native body works out itself where the translation calls
// for them: no difference.
bool worked_out_natively(u32 pair, u32 callee) { return (pair == 0x45DFB0 || pair == 0x45E000) && callee == 0x45C7E0; }
// The calls the translation makes and the native body leaves out, none of
// them read by a caller: mode 21's wait line (the C runtime's printf of the
// image's diagnostic format), a log line alone.
bool left_out_natively(u32 pair, u32 callee) { return pair == 0x49D210 && callee == 0x580F92; }

struct Pair {
    u32 address;
    Rig& (*rig)();
    void (*lay)(Rig&, const Input&);
    Outcome (*translated)(Rig&, const Input&);
    Outcome (*native)(Rig&, const Input&);
};

template <class F>
Outcome guarded(F&& run) {
    Outcome o;
    try {
        run(o);
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    return o;
}

Outcome translated_run(Rig& r, u32 x86, u32 ecx, std::vector<u32> args, u32 eax, std::vector<double> fpu,
                       bool st0) {
    r.f.fpu = std::move(fpu);
    r.f.calls.clear();
    Outcome o = guarded([&](Outcome& out) {
        const TranslatedFixture::Result res = r.f.run(x86, ecx, args, eax);
        out.answer = st0 ? std::bit_cast<std::uint64_t>(res.st0) : res.eax;
    });
    o.calls = r.f.calls;
    r.f.fpu.clear();
    return o;
}

// The quest blocks as the HUD's quest table lays them: nothing cached, the
// course table with its default slot, every level's record open.
void lay_quest(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    m.put32(0x635F2C, 0xFFFFFFFF);
    m.put32(0x7D33BC, kQuestTable.at);
    m.put32(0x7D2DF4, 0x901F00);
    m.put32(0x901F00, 99);
    for (u32 n = 0; n < 15; ++n) {
        m.put8(0x7F2548 + 68 * n, 0xFF);
        m.put32(0x7F2548 + 68 * n + 4, 41);
    }
    // Stage ids 1 to 8 of levels 0 to 7, with course values from the words.
    for (u32 s = 0; s < 8; ++s) {
        const u32 rec = kQuestTable.at + 120 * s, cell = kQuestTable.at + 0x1000 + 16 * s;
        m.put32(rec + 4, s + 1);
        m.put32(rec + 8, s);
        m.put32(rec + 20, cell);
        m.put32(cell, 15 + (in.words[1 + s % 7] & 0x1F));
    }
    m.put32(0x7D33C4, 8);
    r.edit(in, {kQuestCache, kQuestRace, kQuestStages, kQuestRecords, kQuestTable});
}

Outcome native_quest_bank(Rig& r, const Input& in, u32 x86) {
    return guarded([&](Outcome& o) {
        NaviPubServices s;
        s.memory = &r.f.memory;
        u32 result = 0;
        if (!navi_service(s, x86, &in.words[0], 1, result)) throw std::runtime_error("navi service refused");
        o.answer = result;
    });
}

// The LAN end's state: the player's car word (pointing at the car block, or
// at the word the input gives) and the mode's flag bytes.
void lay_lan_end(Rig& r, const Input& in) {
    g_end_answer_seed = in.words[3];
    r.f.memory.put32(0x799D18, (in.words[1] & 0x80000000u) != 0 ? in.words[1] : kEndCar.at + (in.words[1] & 0x1C));
    r.f.memory.put32(kEndCar.at + (in.words[1] & 0x1C) + 4, in.words[2]);
    r.f.memory.put8(0x836CE1, static_cast<u8>(in.words[4]));
    r.edit(in, {kPlayerCarWord, kEndFlags, kEndCar});
}

Outcome native_lan_end(Rig& r, void (*body)(PcRaceContext&)) {
    static std::array<u8, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    Outcome o;
    PcRaceContext race{r.f.memory, stack, [&o](const PcRaceCall& c) -> u32 {
                           o.calls.push_back(c);
                           return end_answer(c.address);
                       }};
    Outcome run = guarded([&](Outcome&) { body(race); });
    run.calls = std::move(o.calls);
    run.answers = false;
    return run;
}

// An object whose two words lie whole in its block, or one outside every
// block (word 1's top bit).
u32 handle_object(const Input& in) {
    return (in.words[1] & 0x80000000u) != 0 ? 0x0D000000 + (in.words[1] & 0xFF) : kObjects.at + (in.words[1] % 57);
}

// A car work whole in its block, or one outside every block.
u32 car_work(const Input& in) {
    return (in.words[1] & 0x80000000u) != 0 ? 0x0D000000 : kCarWork.at + (in.words[1] % (kCarWork.size - kCarWorkBytes + 1));
}

// The record of the set-and-grade step within its block, whole.
u32 rating_record(const Input& in) { return kRatingRecords.at + 4 * (in.words[1] % 6); }

const Pair kPairs[] = {
    {0x582194, bulk_rig, [](Rig&, const Input&) {},
     [](Rig& r, const Input& in) { return translated_run(r, 0x582194, 0, {}, 0, {in.real(0)}, false); },
     [](Rig&, const Input& in) {
         Outcome o;
         o.answer = velora::driving::pc_ftol2_582194(in.real(0));
         return o;
     }},
    {0x5826D0, bulk_rig, [](Rig&, const Input&) {},
     [](Rig& r, const Input& in) { return translated_run(r, 0x5826D0, 0, {}, 0, {in.real(0), in.real(2)}, true); },
     [](Rig&, const Input& in) {
         Outcome o;
         bool domain = false;
         o.answer = std::bit_cast<std::uint64_t>(velora::driving::x87_pow_5826d0(in.real(0), in.real(2), domain));
         return o;
     }},
    {0x4C50C0, network_rig,
     [](Rig& r, const Input& in) {
         r.f.memory.put8(0x84A9FD, static_cast<u8>(in.words[1]));
         r.f.memory.put32(0x68A670, in.words[2]);
         r.edit(in, {kTransitionActive, kTransitionToken});
     },
     [](Rig& r, const Input& in) {
         Outcome o = translated_run(r, 0x4C50C0, 0, {}, in.words[0], {}, false);
         o.answer &= 0xFF;  // the caller reads AL
         return o;
     },
     [](Rig& r, const Input&) {
         return guarded([&](Outcome& o) {
             velora::driving::PcFloatTransitionGlobals g;
             g.active = r.f.memory.u8(0x84A9FD);
             g.token = r.f.memory.u32(0x68A670);
             o.answer = velora::driving::transition_global_get_active_4c50c0(g);
             r.f.memory.put8(0x84A9FD, g.active);
             r.f.memory.put32(0x68A670, g.token);
         });
     }},
    {0x4C50E0, network_rig,
     [](Rig& r, const Input& in) {
         r.f.memory.put8(0x84A9FD, static_cast<u8>(in.words[1]));
         r.f.memory.put32(0x68A670, in.words[2]);
         r.edit(in, {kTransitionActive, kTransitionToken});
     },
     [](Rig& r, const Input& in) {
         Outcome o = translated_run(r, 0x4C50E0, 0, {in.words[0]}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input& in) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             velora::driving::PcFloatTransitionGlobals g;
             g.active = r.f.memory.u8(0x84A9FD);
             g.token = r.f.memory.u32(0x68A670);
             velora::driving::transition_global_set_token_4c50e0(g, in.words[0]);
             r.f.memory.put8(0x84A9FD, g.active);
             r.f.memory.put32(0x68A670, g.token);
         });
     }},
    {0x44BE80, network_rig,
     [](Rig& r, const Input& in) {
         for (u32 i = 0; i < kCourseWordCount; ++i) r.f.memory.put32(kCourseTable + 4 * i, in.words[1] + i);
         r.edit(in, {kCourseWords});
     },
     [](Rig& r, const Input& in) {
         // An index within 16 words either side of the table, or the word as given.
         const u32 i = (in.words[2] & 1) != 0 ? static_cast<u32>(static_cast<std::int8_t>(in.words[0]) % 80) : in.words[0];
         return translated_run(r, 0x44BE80, 0, {i}, 0, {}, false);
     },
     [](Rig& r, const Input& in) {
         const u32 i = (in.words[2] & 1) != 0 ? static_cast<u32>(static_cast<std::int8_t>(in.words[0]) % 80) : in.words[0];
         return guarded([&](Outcome& o) {
             o.answer = velora::driving::course_index_lookup_44be80(r.f.memory.bytes(kCourseTable, 4 * kCourseWordCount),
                                                                    static_cast<std::int32_t>(i));
         });
     }},
    {0x45DFB0, bulk_rig, lay_quest,
     [](Rig& r, const Input& in) { return translated_run(r, 0x45DFB0, 0, {in.words[0]}, 0, {}, false); },
     [](Rig& r, const Input& in) { return native_quest_bank(r, in, 0x45DFB0); }},
    {0x45E000, bulk_rig, lay_quest,
     [](Rig& r, const Input& in) { return translated_run(r, 0x45E000, 0, {in.words[0]}, 0, {}, false); },
     [](Rig& r, const Input& in) { return native_quest_bank(r, in, 0x45E000); }},
    {0x4EF1E0, bulk_rig,
     [](Rig& r, const Input& in) {
         for (u32 w = 0; w < kRatingRecords.size / 4; ++w) r.f.memory.put32(kRatingRecords.at + 4 * w, in.words[2 + w % 6]);
         r.edit(in, {kRatingRecords});
     },
     [](Rig& r, const Input& in) {
         Outcome o = translated_run(r, 0x4EF1E0, rating_record(in), {in.words[0]}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input& in) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             const u32 record = rating_record(in);
             float rating = r.f.memory.f32(record);
             unsigned grade = r.f.memory.u32(record + 8);
             LanRating(r.f.memory).set_4ef1e0(&rating, &grade, in.single(0));
             r.f.memory.putf(record, rating);
             r.f.memory.put32(record + 8, grade);
         });
     }},
    {0x48F4E0, network_rig, [](Rig& r, const Input& in) { r.edit(in, {kObjects}); },
     [](Rig& r, const Input& in) { return translated_run(r, 0x48F4E0, handle_object(in), {}, 0, {}, false); },
     [](Rig& r, const Input& in) {
         return guarded([&](Outcome& o) {
             o.answer = velora::driving::callback_key_48f4e0(r.f.memory.bytes(handle_object(in), 8));
         });
     }},
    {0x455A90, network_cars_rig, [](Rig& r, const Input& in) { r.edit(in, {kCarWork}); },
     [](Rig& r, const Input& in) {
         Outcome o = translated_run(r, 0x455A90, 0, {car_work(in)}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input& in) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             if (!vehicle_reset_timer_455a90(r.f.memory.bytes(car_work(in), kCarWorkBytes)))
                 throw std::runtime_error("car work refused");
         });
     }},
    // The licence rating's update as its one native caller makes it, with no
    // change and no count: the grade step.
    {0x4EEE60, bulk_rig,
     [](Rig& r, const Input& in) {
         for (u32 w = 0; w < kRatingRecords.size / 4; ++w) r.f.memory.put32(kRatingRecords.at + 4 * w, in.words[2 + w % 6]);
         r.edit(in, {kRatingRecords});
     },
     [](Rig& r, const Input& in) {
         Outcome o = translated_run(r, 0x4EEE60, rating_record(in), {std::bit_cast<u32>(0.0f), 0}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input& in) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             rating_4eee60(r.f.memory.bytes(rating_record(in), 12));
         });
     }},
    {0x49A2E0, bulk_rig, lay_lan_end,
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x49A2E0, 0, {}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input&) { return native_lan_end(r, mode21_init_49a2e0); }},
    {0x49A370, bulk_rig, lay_lan_end,
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x49A370, 0, {}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input&) { return native_lan_end(r, mode22_init_49a370); }},
};

std::string calls_text(const std::vector<PcRaceCall>& calls) {
    std::string out;
    char line[64];
    for (const PcRaceCall& c : calls) {
        std::snprintf(line, sizeof line, " %06X(%X,%X)", c.address, c.count > 0 ? c.args[0] : 0,
                      c.count > 1 ? c.args[1] : 0);
        out += line;
    }
    return out.empty() ? " none" : out;
}

[[noreturn]] void report(u32 pair, const Input& in, const Outcome& n, const Outcome& t, const char* what,
                         std::size_t first_byte = 0) {
    std::fprintf(stderr,
                 "twins_modules: 0x%06X differs (%s): native %s %s answer %llX, translation %s %s answer %llX; "
                 "calls out native%s translation%s; words %08X %08X %08X %08X; first differing byte %zu\n",
                 pair, what, n.refused ? "refused" : "ran", n.why.c_str(), static_cast<unsigned long long>(n.answer),
                 t.refused ? "refused" : "ran", t.why.c_str(), static_cast<unsigned long long>(t.answer),
                 calls_text(n.calls).c_str(), calls_text(t.calls).c_str(), in.words[0], in.words[1], in.words[2],
                 in.words[3], first_byte);
    __builtin_trap();
}

// The callees that take ECX (a method's object); every other call's ECX is
// whatever the caller left there.
bool takes_ecx(u32 callee) { return callee == 0x443EA0; }

// A call of the translation against the native body's: the same routine, the
// same object where it takes one, and the arguments the native body passes.
bool same_call(const PcRaceCall& translated, const PcRaceCall& native) {
    if (translated.address != native.address) return false;
    if (takes_ecx(native.address) && translated.ecx != native.ecx) return false;
    for (u32 i = 0; i < native.count && i < 12; ++i)
        if (translated.args[i] != native.args[i]) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)kTwinPairsReached;
    const Input in = read_input(data, size);
    const Pair& pair = kPairs[in.pair % (sizeof kPairs / sizeof kPairs[0])];
    Rig& rig = pair.rig();
    rig.clear();
    pair.lay(rig, in);
    const std::vector<u8> laid = rig.bytes();
    const Outcome translated = pair.translated(rig, in);
    const std::vector<u8> after_translated = rig.bytes();
    rig.restore(laid);
    Outcome native = pair.native(rig, in);
    const std::vector<u8> after_native = rig.bytes();

    std::vector<PcRaceCall> reached;
    for (const PcRaceCall& c : translated.calls)
        if (!worked_out_natively(pair.address, c.address) && !left_out_natively(pair.address, c.address))
            reached.push_back(c);
    bool calls_differ = reached.size() != native.calls.size();
    for (std::size_t i = 0; !calls_differ && i < reached.size(); ++i) calls_differ = !same_call(reached[i], native.calls[i]);

    const bool refusal = native.refused != translated.refused;
    const bool answer = !native.refused && !translated.refused && native.answers && translated.answers &&
                        native.answer != translated.answer;
    const bool bytes = after_native != after_translated;
    if (!refusal && !answer && !bytes && !calls_differ) return 0;
    if (refusal) report(pair.address, in, native, translated, "refusal");
    if (answer) report(pair.address, in, native, translated, "answer");
    if (calls_differ) report(pair.address, in, native, translated, "calls out");
    std::size_t first = 0;
    while (first < after_native.size() && after_native[first] == after_translated[first]) ++first;
    report(pair.address, in, native, translated, "guest bytes", first);
}
