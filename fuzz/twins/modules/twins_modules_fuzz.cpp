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
// stored there (byte 3). Byte 0 of 0xF7 picks one of the calls the
// project's own flows made (fuzz/recorded/modules), written in this form
// from the bytes the flow had (twins_modules_recorded.h).
//
// With VLR_TWINS_SHOW set, each run prints the pair and whether each side ran
// or refused (a pair both sides refuse compares nothing beyond that).
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "bridge/checked_convert.h"
#include "bridge/x87_pow.h"
#include "fuzz/twins/shared/twins_scene_renderer.h"
#include "hud/navi_pub.h"
#include "hud/navi_quest.h"
#include "hud/race_hud_runtime.h"
#include "lan/lan_state.h"
#include "race_core/driving_routines.h"
#include "race_end/lan_ratings.h"
#include "race_end/race_end_routines.h"
#include "bridge/pc_matrix_stack.h"
#include "runtime/event_metadata.h"
#include "runtime/float_transition.h"
#include "runtime/licence_rating.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_modules.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "runtime/runtime_prepare.h"
#include "vehicle/camera.h"
#include "vehicle/race_camera.h"
#include "vehicle/vehicle_construction.h"
#include "race/race_area_manager.h"
#include "race/race_attack_models.h"
#include "race/race_robots.h"
#include "race_core/race_variants.h"
#include "race/race_core.h"
#include "race/race_traffic.h"
#include "race_end/race_end_hook.h"
#include "runtime/start_owned_call.h"
#include "runtime/scene_owner.h"
#include "render/pc_flush.h"
#include "runtime/sound_record.h"
#include "render/embedded_shader_data.h"
#include "render/pc_render_globals.h"
#include "support/null_state_device.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "race/race_hud_sprites.h"
#include "race_core/course_passes.h"
#include "race_core/car_frame.h"
#include "race_core/player_car_runner.h"
#include "race_core/sun_flare.h"
#include "render/pc_scene_renderer.h"
#include "twins_modules_cameras.h"
#include "twins_modules_models.h"
#include "twins_modules_hud.h"
#include "twins_modules_startup.h"
#include "twins_modules_requests.h"
#include "twins_modules_recorded.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "tests/race_end/lan_finish_fixture.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"
#include "twins_modules_states.h"
#include "race/race_hud_draws.h"
#include "render/pc_vehicle_draw.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "traffic/traffic_rig.h"
#include "effects/native_race_effects.h"
#include "robots/robots_module.h"
#include "hud/navi_viewed_race.h"
#include "race/race_end.h"
#include "support/pmt_bank_writer.h"

namespace {

using namespace velora::platform;
using velora::test::TranslatedFixture;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

constexpr std::uint32_t kTwinPairsReached[] = {
    0x456540, 0x4B99E0, 0x4BB300,  // the HUD draws (twins_modules_hud.h)
    0x582194, 0x5826D0, 0x4C50C0, 0x4C50E0, 0x44BE80, 0x45DFB0, 0x45E000, 0x4EF1E0, 0x48F4E0, 0x455A90,
    0x4EEE60, 0x49A2E0, 0x49A370, 0x495740, 0x495790, 0x4957A0, 0x4B0400, 0x4B07A0, 0x4B02A0, 0x48F970,
    0x4872E0, 0x48B1A0, 0x4833E0, 0x484DF0, 0x483C10, 0x404310, 0x47DA40, 0x498410, 0x410F90, 0x411060,
    0x411230, 0x408A80, 0x412880, 0x482F20, 0x4B0390, 0x484BD0, 0x406870, 0x49A400, 0x49D210, 0x485590, 0x49D2E0, 0x485B40, 0x488340,
    0x4ED360, 0x457940, 0x409E00, 0x409DF0,
    0x46C2F0, 0x46C240,  // the course data request and the stage script load (twins_modules_requests.h)
    0x4B0490,  // race variant 9's display (twins_modules_attack.h; its event entry's row runs too)
    0x455B80, 0x455BA0, 0x455BD0, 0x4B5FD0, 0x46BBF0,
    0x4633A0, 0x4634B0,  // the two pass requests' ends (twins_modules_passes.h)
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
    // The words a caller reads after the run where the two bodies keep
    // their records apart (the native's in the runtime context): compared
    // as one list.
    std::vector<u32> reads;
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
    // Blocks only the translation reads and writes (the native body keeps
    // their record on the host): laid and put back, not compared.
    std::vector<Block> own;
    Rig(const TranslatedFunction* table, const TranslatedPops* pops) : f(table, pops) {}
    void block(u32 at, u32 size) {
        f.block(at, size);
        blocks.push_back({at, size});
    }
    void own_block(u32 at, u32 size) {
        f.block(at, size);
        own.push_back({at, size});
    }
    u8* host(const Block& b) { return f.memory.at(b.at, b.size, true); }
    void clear() {
        for (const Block& b : blocks) std::memset(host(b), 0, b.size);
        for (const Block& b : own) std::memset(host(b), 0, b.size);
    }
    // The compared blocks' bytes, into `out` (whose storage a caller keeps
    // from one input to the next: a rig's blocks run to some 170 KB, which
    // made anew three times an input the allocator mapped and the kernel
    // faulted in afresh each time).
    void bytes_into(std::vector<u8>& out) {
        out.clear();
        for (const Block& b : blocks) out.insert(out.end(), host(b), host(b) + b.size);
    }
    std::vector<u8> bytes() {
        std::vector<u8> out;
        bytes_into(out);
        return out;
    }
    // Every block's, to put back.
    void all_into(std::vector<u8>& out) {
        bytes_into(out);
        for (const Block& b : own) out.insert(out.end(), host(b), host(b) + b.size);
    }
    void restore(const std::vector<u8>& saved) {
        std::size_t at = 0;
        for (const std::vector<Block>* list : {&blocks, &own})
            for (const Block& b : *list) {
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
    kQuestRecords{0x7F1900, 0x1100}, kQuestTable{0x41000000, 0x2000};
constexpr Block kRatingRecords{0x7C2500, 0x20};
constexpr Block kObjects{0x0C100000, 0x40};
// The camera override word and the class flag byte that the race end's
// rows and the translations read alike.
constexpr Block kCameraOverride{0x82E7C0, 0x40}, kClassFlags{0x830360, 0x20};
// A race camera record and the screen's shape words.
constexpr Block kCameraRecord{0x0C600000, 0x400}, kScreen{0x740C80, 0x20};
constexpr u32 kCameraBytes = 948;
// The projection's matrix, and the renderer's camera words (the frustum's
// six bounds and four planes) that the translation keeps in guest memory
// and the native body hands back in its device record.
constexpr Block kProjection{0x0C700000, 0x40}, kFrustumWords{0x95BF00, 0x100};
constexpr u32 kFrustum = 0x95BF40, kFrustumPlanes = 0x95BF58;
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
        r->block(kCameraOverride.at, kCameraOverride.size);
        r->block(kCameraRecord.at, kCameraRecord.size);
        r->block(kScreen.at, kScreen.size);
        r->block(kProjection.at, kProjection.size);
        r->own_block(kFrustumWords.at, kFrustumWords.size);
        // The halves and three quarters the camera's fields of view take.
        r->f.image32(0x628064, {std::bit_cast<u32>(0.5f)});
        r->f.image32(0x6282A0, {std::bit_cast<u32>(0.75f)});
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
        r->block(kClassFlags.at, kClassFlags.size);
        return r;
    }();
    return *rig;
}

// The race variants' translations over their own guest blocks, with the
// callees they call out to answered from the laid state.
Rig* make_variants_rig(bool racers_release) {
    namespace ms = velora::test::modules_states;
    auto* r = new Rig(bulk_functions, bulk_pops_table());
    for (const ms::GuestBlock& b : ms::kVariantBlocks) r->own_block(b.at, b.size);
    ms::variant_image(r->f);
    ms::variant_stand_ins(r->f, racers_release);
    return r;
}
Rig& variants_rig() {
    static Rig* rig = make_variants_rig(true);
    return *rig;
}
// The same, with the racers' release the set's own body.
Rig& racers_rig() {
    static Rig* rig = make_variants_rig(false);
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

// The LAN ratings after a race: the CommRace entries, the player's car word
// and car, the licence's own record and flags, the done word and the change;
// the heap the translation keeps its working records in is not compared.
constexpr Block kRatingEntries{0x7DE400, 0x2400}, kOwnRating{0x7C24F0, 0x10}, kOwnFlags{0x7C27D0, 0x10},
    kRatingsDone{0x836700, 0x10}, kRatingChange{0x84BD00, 0x10};
constexpr u32 kRatingHeap = 0x0C600000, kRatingTib = 0x0EFB8000;
constexpr u32 kRatingHeapCalls[] = {0x580253, 0x580C33, 0x580C38, 0x580BC2, 0x4EF260};
struct RatingAnswers {
    u32 all_done = 1, count = 0;
    u8 places[8] = {};
} g_ratings;

u32 rating_answer(const PcRaceCall& c) {
    if (c.address == 0x456D70) return g_ratings.all_done;
    if (c.address == 0x456D60) return 0xABCDEF00u | g_ratings.count;
    return 0x7700u | (c.args[0] < 8 ? g_ratings.places[c.args[0]] : 0u);
}

Rig& ratings_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {kRatingEntries, kPlayerCarWord, kEndCar, kOwnRating, kOwnFlags, kRatingsDone, kRatingChange})
            r->block(b.at, b.size);
        r->f.block(kRatingHeap, 0x1000);
        r->f.block(kRatingTib, 64);
        r->f.module.tib = kRatingTib;
        rating_image(r->f);
        // The draw's half and the one of the expected score.
        r->f.image32(0x628064, {std::bit_cast<u32>(0.5f), 0, std::bit_cast<u32>(1.0f)});
        for (const u32 callee : {0x456D70u, 0x456D60u, 0x45A0B0u})
            r->f.stand_in(callee, 0, [](TranslatedFixture&, const PcRaceCall& c) { return rating_answer(c); });
        for (const u32 a : {0x580253u, 0x580C33u})
            r->f.stand_in(a, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        for (const u32 a : {0x580C38u, 0x580BC2u, 0x4EF260u}) r->f.stand_in(a, 0);
        return r;
    }();
    return *rig;
}

// A rating before the race from the input as a peer's entry may hold it,
// NaN and infinite ones among them (both twins count those as 0).
float peer_rating_of(const Input& in, u32 i) {
    return std::bit_cast<float>(in.words[4 + i % 4] ^ (i / 4 * 0x00012345u));
}
// The licence's own rating, a finite one.
float rating_of(const Input& in, u32 i) {
    const float r = peer_rating_of(in, i);
    return std::isfinite(r) ? r : static_cast<float>(in.words[4 + i % 4] & 0xFFFF) / 4.0f;
}

// The count of 0 to 8. With bit 8 of word 1, a peer's count of 76 to 255,
// past the 75 records the CommRace block holds: the ratings are laid in the
// records past the block too, where neither twin may read or write.
void lay_ratings(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    g_ratings.all_done = in.words[0] >> 31;
    g_ratings.count = (in.words[0] & 0xFF) % 9;
    if ((in.words[1] & 0x100) != 0) g_ratings.count = 76 + (in.words[0] & 0xFF) % 180;
    for (u32 i = 0; i < 8; ++i) g_ratings.places[i] = static_cast<u8>(in.words[2 + i / 4] >> (8 * (i % 4)));
    const u32 me = (in.words[1] & 0xFF) % 9;
    m.put32(0x799D18, kEndCar.at);
    m.put8(kEndCar.at + 16, static_cast<u8>(me));
    m.put32(0x7DE418, 8);
    for (u32 i = 0; i < 8; ++i) m.putf(0x7DE438 + 108 * i, peer_rating_of(in, i));
    for (u32 i = 8; i < 77; ++i) m.putf(0x7DE438 + 108 * i, (in.words[1] & 0x100) != 0 ? peer_rating_of(in, i) : 0.0f);
    m.putf(0x7C24F0, rating_of(in, me));
    m.put32(0x7C24F4, in.words[1] >> 16);
    m.put32(0x7C24F8, in.words[0] >> 8 & 0x1F);
    m.put32(kRatingTib, 0xFFFFFFFF);
    r.edit(in, {kOwnRating, kOwnFlags});
}

// The calls the native body works out itself where the translation calls
// for them: no difference.
// The race variants' native bodies work out each of their translations'
// callees (the goal course, the race manager's words, the fast test, the
// play mode, the racers' release), whose effects the words a caller reads
// compare.
bool variant_pair(u32 pair) {
    switch (pair) {
    case 0x495740:
    case 0x495790:
    case 0x4957A0:
    case 0x4B0400:
    case 0x4B07A0:
    case 0x4B02A0:
    case 0x47DA40: return true;
    default: return false;
    }
}
bool worked_out_natively(u32 pair, u32 callee) {
    if (pair == 0x498410)
        return std::find(std::begin(kRatingHeapCalls), std::end(kRatingHeapCalls), callee) != std::end(kRatingHeapCalls);
    return ((pair == 0x45DFB0 || pair == 0x45E000) && callee == 0x45C7E0) || variant_pair(pair);
}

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

// The renderer's transform block (the sixteen slots, the eye, the lights
// and the texture stages' words) and its camera record (the environment
// matrices): the translation keeps them in guest memory, the native body in
// the render globals, laid from the same bytes. The device's calls, the
// translation's through the method table and the native's to the host
// device, are gathered into one list of words beside the two blocks' words
// after the run.
constexpr Block kTransforms{0x95D860, 1700}, kRenderCamera{0x95BF40, 280}, kRenderMatrix{0x0B500000, 0x40};
constexpr Block kRenderDevicePointer{0x89BD60, 0x10}, kRenderDevice{0x0B400000, 0x400};
// The world matrix (transform slot 6) within the transform block.
constexpr u32 kWorldSlot = 0x95D9E0;
constexpr u32 kRenderDeviceTable = 0x0B400100, kDeviceSetTransform = 0x400F00, kDeviceSetConstants = 0x400F10;
constexpr u32 kConstantsCall = 0xC0C0C0C0, kTransformCall = 0x7F7F7F7F;
std::vector<u32> g_device_calls;

void note_constants(std::uint32_t first, const float* floats, std::uint32_t count) {
    g_device_calls.push_back(kConstantsCall);
    g_device_calls.push_back(first);
    g_device_calls.push_back(count);
    for (u32 i = 0; i < 4 * count; ++i) g_device_calls.push_back(std::bit_cast<u32>(floats[i]));
}
void note_transform(std::uint32_t state, const float* m) {
    g_device_calls.push_back(kTransformCall);
    g_device_calls.push_back(state);
    for (u32 i = 0; i < 16; ++i) g_device_calls.push_back(std::bit_cast<u32>(m[i]));
}

class CallListDevice : public velora::test_support::NullStateDevice {
public:
    void set_vertex_shader_constant_f(std::uint32_t start, const float* floats, std::uint32_t count) override {
        note_constants(start, floats, count);
        NullStateDevice::set_vertex_shader_constant_f(start, floats, count);
    }
    void set_transform(std::uint32_t kind, const float matrix[16]) override {
        note_transform(kind, matrix);
        NullStateDevice::set_transform(kind, matrix);
    }
};

const TranslatedPops* render_pops() {
    static const std::vector<TranslatedPops> table = [] {
        std::vector<TranslatedPops> t;
        for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        t.push_back({kDeviceSetTransform, 12});
        t.push_back({kDeviceSetConstants, 16});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

// The renderer's blocks, the follow-up bytes and the device's two methods,
// each call noted in the one list.
void render_blocks(Rig& r) {
    r.own_block(kTransforms.at, kTransforms.size);
    r.own_block(kRenderCamera.at, kRenderCamera.size);
    r.own_block(kRenderDevicePointer.at, kRenderDevicePointer.size);
    r.own_block(kRenderDevice.at, kRenderDevice.size);
    // The follow-up byte of each settable slot, as the code area holds them.
    r.f.image(0x410FE0, {0, 3, 3, 3, 3, 3, 1, 2, 2, 2});
    r.f.stand_in(kDeviceSetTransform, 12, [](TranslatedFixture& t, const PcRaceCall& c) {
        std::array<float, 16> m;
        for (u32 i = 0; i < 16; ++i) m[i] = t.memory.f32(c.args[2] + 4 * i);
        note_transform(c.args[1], m.data());
        return 0u;
    });
    r.f.stand_in(kDeviceSetConstants, 16, [](TranslatedFixture& t, const PcRaceCall& c) {
        std::vector<float> v(4 * std::min<u32>(c.args[3], 64));
        for (u32 i = 0; i < v.size(); ++i) v[i] = t.memory.f32(c.args[2] + 4 * i);
        note_constants(c.args[1], v.data(), static_cast<u32>(v.size() / 4));
        return 0u;
    });
}

Rig& render_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(network_functions, render_pops());
        render_blocks(*r);
        r->own_block(kRenderMatrix.at, kRenderMatrix.size);
        r->f.image32(0x6280C4, {std::bit_cast<u32>(-1.0f)});
        return r;
    }();
    return *rig;
}

// A matrix of the input's words, the slots and lights as the words spread
// them (the light types 1 to 3 and their switches by word 2), then the
// input's edits over the blocks.
void lay_render_blocks(PcRaceMemory& m, const Input& in);
void lay_render(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    for (u32 i = 0; i < 16; ++i)
        m.putf(kRenderMatrix.at + 4 * i, i % 5 == 0 ? 1.0f + static_cast<float>(in.words[3 + i % 5] & 0xFF) / 64.0f
                                                    : static_cast<float>(static_cast<std::int8_t>(in.words[3 + i % 5] >> (i % 4 * 8))) / 16.0f);
    lay_render_blocks(m, in);
    r.edit(in, {kTransforms, kRenderCamera, kRenderMatrix});
}
// The slots, the eye, the lights and the stages' words, and the device.
void lay_render_blocks(PcRaceMemory& m, const Input& in) {
    for (u32 w = 0; w < kTransforms.size / 4; ++w)
        m.putf(kTransforms.at + 4 * w, static_cast<float>((w * 0x9E3779B1u ^ in.words[7]) & 0x3FF) / 128.0f - 4.0f);
    for (u32 w = 0; w < kRenderCamera.size / 4; ++w)
        m.putf(kRenderCamera.at + 4 * w, static_cast<float>((w * 0x85EBCA6Bu ^ in.words[7]) & 0x3FF) / 256.0f - 2.0f);
    for (u32 n = 0; n < 5; ++n) {
        m.put32(0x95DC68 + 4 * n, in.words[2] >> n & 1);
        m.put32(0x95DC7C + 104 * n, 1 + (in.words[2] >> (8 + 2 * n) & 3) % 3);
    }
    static constexpr u32 kModes[4] = {0x10000, 0x20000, 0x30000, 0x10001};
    for (u32 s = 0; s < 4; ++s) {
        m.put32(0x95DED4 + 4 * s, kModes[in.words[1] >> (8 + 2 * s) & 3]);
        m.put32(0x95DEF4 + 4 * s, in.words[1] >> (16 + s) & 1);
        m.put32(0x95DEE4 + 4 * s, in.words[1] >> (20 + s) & 1);
    }
    m.put32(kRenderDevicePointer.at, kRenderDevice.at);
    m.put32(kRenderDevice.at, kRenderDeviceTable);
    m.put32(kRenderDeviceTable + 176, kDeviceSetTransform);
    m.put32(kRenderDeviceTable + 376, kDeviceSetConstants);
}

// The words of the two blocks as a caller then reads them.
void render_words_guest(Rig& r, std::vector<u32>& out) {
    for (const Block& b : {kTransforms, kRenderCamera})
        for (u32 w = 0; w < b.size / 4; ++w) out.push_back(r.f.memory.u32(b.at + 4 * w));
}

Outcome render_translated(Rig& r, u32 x86, u32 eax, u32 edx, std::vector<u32> args) {
    g_device_calls.clear();
    r.f.registers = {};
    r.f.registers.edx = edx;
    Outcome o = translated_run(r, x86, 0, std::move(args), eax, {}, false);
    o.answers = false;
    o.calls.clear();
    o.reads = g_device_calls;
    render_words_guest(r, o.reads);
    return o;
}

using velora::fuzz::bind_render_image;
using velora::fuzz::renderer_over_the_synthetic_image;

template <class F>
Outcome render_native(Rig& r, F&& body) {
    static CallListDevice* device = new CallListDevice();
    static PcRenderGlobals* globals = [] {
        bind_render_image();
        return new PcRenderGlobals();
    }();
    g_device_calls.clear();
    for (const Block& b : {kTransforms, kRenderCamera})
        for (u32 w = 0; w < b.size / 4; ++w) globals->w(b.at + 4 * w) = r.f.memory.u32(b.at + 4 * w);
    PcFlushContext context;
    context.device = device;
    context.globals = globals;
    Outcome o = guarded([&](Outcome&) { body(context); });
    o.answers = false;
    o.reads = g_device_calls;
    for (const Block& b : {kTransforms, kRenderCamera})
        for (u32 w = 0; w < b.size / 4; ++w) o.reads.push_back(globals->w(b.at + 4 * w));
    return o;
}

std::array<float, 16> render_matrix(Rig& r) {
    std::array<float, 16> m;
    for (u32 i = 0; i < 16; ++i) m[i] = r.f.memory.f32(kRenderMatrix.at + 4 * i);
    return m;
}

#include "twins_draw_rows.h"
#include "twins_modules_attack.h"
#include "twins_modules_passes.h"

// A sound record of up to eight voices, each with its buffer object or
// none; the translation asks each buffer's status and stops it through
// the buffer's method table, the native body stops its own host voices.
// What a caller then reads is which voices still play.
constexpr Block kSoundRecord{0x0C800000, 0x20}, kSoundVoices{0x0C800100, 72 * 8}, kSoundBuffers{0x0C800400, 0x100},
    kSoundMethods{0x0C800500, 0x100};
constexpr u32 kSoundGetStatus = 0x400F20, kSoundStop = 0x400F30;
std::vector<u32> g_sound_stopped;

const TranslatedPops* sound_pops() {
    static const std::vector<TranslatedPops> table = [] {
        std::vector<TranslatedPops> t;
        for (const TranslatedPops* p = bulk_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        t.push_back({kSoundGetStatus, 8});
        t.push_back({kSoundStop, 4});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

Rig& sound_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, sound_pops());
        for (const Block& b : {kSoundRecord, kSoundVoices, kSoundBuffers, kSoundMethods}) r->own_block(b.at, b.size);
        // A buffer's status word sits at +4 of its object.
        r->f.stand_in(kSoundGetStatus, 8, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.memory.put32(c.args[1], t.memory.u32(c.args[0] + 4));
            return 0u;
        });
        r->f.stand_in(kSoundStop, 4, [](TranslatedFixture& t, const PcRaceCall& c) {
            g_sound_stopped.push_back(c.args[0]);
            t.memory.put32(c.args[0] + 4, t.memory.u32(c.args[0] + 4) & ~1u);
            return 0u;
        });
        return r;
    }();
    return *rig;
}

// Word 6's bit 0: a record with no voice array, and so no voices.
bool sound_without_voices(const Input& in) { return (in.words[6] & 1) != 0; }
u32 sound_count(const Input& in) { return sound_without_voices(in) ? 0 : in.words[1] % 9; }
u32 sound_buffer(u32 i) { return kSoundBuffers.at + 16 * i; }
// Word 0: the voice (top bit: every voice); a voice one past the count, whose
// slot the record's array leaves empty, stops nothing either way.
u32 sound_which(const Input& in) {
    return (in.words[0] & 0x80000000u) != 0 ? 0xFFFFFFFFu : in.words[0] % (sound_count(in) + 1);
}

// Word 2 bit i: voice i has a buffer; word 3's nibble i: its status's low
// bits (bit 0 playing), words 4 and 5 its higher bits by byte. The buffers'
// method tables stay as laid: the edits do not reach them.
void lay_sound(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    const u32 count = sound_count(in);
    m.put32(kSoundRecord.at + 4, sound_without_voices(in) ? 0 : kSoundVoices.at);
    m.put32(kSoundRecord.at + 16, count);
    for (u32 i = 0; i < count; ++i)
        m.put32(kSoundVoices.at + 72 * i, (in.words[2] >> i & 1) != 0 ? sound_buffer(i) : 0);
    for (u32 i = 0; i < 8; ++i) {
        m.put32(sound_buffer(i), kSoundMethods.at);
        m.put32(sound_buffer(i) + 4, (in.words[3] >> (4 * i) & 0xF) | (in.words[4 + i / 4] >> (8 * (i % 4)) & 0xFF) << 4);
    }
    m.put32(kSoundMethods.at + 36, kSoundGetStatus);
    m.put32(kSoundMethods.at + 72, kSoundStop);
}

// Voice i plays: its buffer is there and its status says so.
bool sound_playing(Rig& r, u32 i) {
    const u32 buffer = r.f.memory.u32(kSoundVoices.at + 72 * i);
    return buffer != 0 && (r.f.memory.u32(buffer + 4) & 1) != 0;
}

// The quest blocks as the HUD's quest table lays them: nothing cached, the
// course table with its default slot, every level's record open.
void lay_quest(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    m.put32(0x635F2C, 0xFFFFFFFF);
    m.put32(0x7D33BC, kQuestTable.at);
    m.put32(0x7D2DF4, kQuestTable.at + 0x1F00);
    m.put32(kQuestTable.at + 0x1F00, 99);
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

// Word 7's bit 31: the race area's call service answers the call, as the
// race HUD's and the stage machine's asks reach it, over a context that
// holds the laid words where the game keeps them: the record table the race
// area identifies (its first record the current one) at the base where the
// HUD maps it, which is where the guest's lies; the area globals and the
// course state's words of the stage block; the quest cache words; the
// navigation blocks' quest records. What the call writes there is read
// back into the guest for the comparison.
bool through_the_race_area(const Input& in) { return (in.words[7] & 0x80000000u) != 0; }
Outcome native_quest_row(Rig& r, const Input& in, u32 x86) {
    PcRaceMemory& m = r.f.memory;
    static std::vector<u8> table;
    const u8* laid = m.at(kQuestTable.at, kQuestTable.size, false);
    table.assign(laid, laid + kQuestTable.size);
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& c = *context;
    velora::driving::PcCourseRuntimeState44d720& course = c.game_mode.course;
    course.loaded = 1;
    course.first_index = 0;
    course.records = table.data();
    course.length = table.size();
    std::memcpy(course.first_copy, table.data(), sizeof course.first_copy);
    course.record_count = m.u32(0x7D33C4);
    course.word_a = m.u32(0x635F2C);
    course.word_b = m.u32(0x635F30);
    std::memcpy(course.second_copy, m.at(0x7D2DE0, sizeof course.second_copy, false), sizeof course.second_copy);
    velora::platform::NativeRaceAreaRuntime& area = velora::platform::native_race_area(c);
    const u8* globals = m.at(velora::platform::PcRaceAreaState::kGlobalsBase, area.area.globals.size(), false);
    std::copy(globals, globals + area.area.globals.size(), area.area.globals.begin());
    // The globals as laid, the record table's word among them.
    area.area_ready = true;
    c.frontend.event.race_variant = m.u32(0x780258);
    c.mission_events.mission_scene = m.u32(0x78024C);
    u8* navi = velora::platform::native_race_hud(c).navi.bytes() + 0x2A00;
    std::memcpy(navi, m.at(kQuestRecords.at, kQuestRecords.size, false), kQuestRecords.size);
    PcRaceCall call;
    call.address = x86;
    call.args[call.count++] = in.words[0];
    Outcome o = guarded([&](Outcome& out) {
        // The same service's earlier asks of the frame, the stage ending's
        // choice: the stage's times of the two recorded runs (none recorded
        // here), which leave what the pair reads.
        for (const u32 run : {0u, 1u}) {
            PcRaceCall times;
            times.address = 0x47FBD0;
            times.args[times.count++] = in.words[0];
            times.args[times.count++] = 2;
            times.args[times.count++] = run;
            (void)velora::platform::native_race_area_call(c, nullptr, times);
        }
        out.answer = velora::platform::native_race_area_call(c, nullptr, call);
    });
    m.put32(0x635F2C, course.word_a);
    m.put32(0x635F30, course.word_b);
    std::memcpy(m.at(kQuestRecords.at, kQuestRecords.size, true), navi, kQuestRecords.size);
    std::memcpy(m.at(kQuestTable.at, kQuestTable.size, true), table.data(), kQuestTable.size);
    return o;
}

Outcome native_quest_bank(Rig& r, const Input& in, u32 x86) {
    if (through_the_race_area(in)) return native_quest_row(r, in, x86);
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

namespace ms = velora::test::modules_states;

void lay_variants(Rig& r, const Input& in) { ms::lay_variants_guest(r.f, ms::variant_state(in.words)); }

Outcome translated_variant(Rig& r, u32 x86, bool nine) {
    Outcome o = translated_run(r, x86, 0, {}, 0, {}, false);
    o.answers = false;
    o.reads = nine ? ms::variant9_reads_guest(r.f) : ms::variant8_reads_guest(r.f);
    return o;
}

// A variant's routine as the race manager reaches it: through the
// variants' dispatch by address, whose caught failure the caller reads as
// the routine's refusal.
void invoke_variant(ms::NativeVariants& n, u32 routine) {
    if (!velora::platform::native_race_variant_invoke(*n.context, routine, n.stack))
        throw std::logic_error("no variant row for the routine");
    const velora::platform::NativeRaceVariants& records = velora::platform::native_race_variants(*n.context);
    if (records.failed_routine != 0) throw std::runtime_error(records.failure);
}

// A native body of the variants over a context laid from the same state.
template <class Body>
Outcome native_variant(const Input& in, bool nine, Body&& body) {
    ms::NativeVariants n;
    const ms::VariantState s = ms::variant_state(in.words);
    ms::lay_variants_native(n, s);
    Outcome o = guarded([&](Outcome& out) { body(n, out); });
    o.answers = false;
    o.reads = nine ? ms::variant9_reads_native(*n.context, s.racer_word) : ms::variant8_reads_native(*n.context);
    return o;
}

// The LAN ends' controls (modes 21 and 22) each frame: their callees
// answered with words of the input, and the own car's finish (0x457940)
// where LAN play runs. The translation runs the set's own body of the
// finish; the native control asks its service for it, which here runs that
// same body over the same memory, its calls out taking the finish call's
// place in the list (the finish is a pair of its own).
constexpr Block kLanMode{0x780200, 0x100}, kLanTable{0x7DE400, 0x400}, kLanOwn{0x7DD100, 0x100},
    kLanClock{0x7F1900, 0x100}, kLanSession{0x7D6800, 0x100}, kLanWinsBlock{0x7C24C0, 0x40};
constexpr u32 kLanControlCallees[] = {0x456D40, 0x456D70, 0x428600, 0x43F8C0, 0x43F980, 0x43F990, 0x43FA90,
                                      0x456D60, 0x580F92, 0x455AD0, 0x45A0B0, 0x456E10, 0x4505D0};

// The least goal stamp (0x456D40) from word 7 itself, so that a seed can
// stand at mode 22's edge (660 ticks past it); the other callees' answers
// from word 3.
u32 g_least_stamp = 0;
u32 lan_control_answer(const PcRaceCall& c) { return c.address == 0x456D40 ? g_least_stamp : end_answer(c.address); }

Rig& lan_control_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {kPlayerCarWord, kEndFlags, kEndCar, kLanMode, kLanTable, kLanOwn, kLanClock, kLanSession,
                               kLanWinsBlock})
            r->block(b.at, b.size);
        r->f.image32(0x62806C, {std::bit_cast<u32>(1.0f)});
        for (const u32 callee : kLanControlCallees)
            r->f.stand_in(callee, 0, [](TranslatedFixture&, const PcRaceCall& c) { return lan_control_answer(c); });
        return r;
    }();
    return *rig;
}

// Word 0: LAN play (bit 0) or the mode's other values; word 1 the own
// entry, word 2 the table's count and goal stamps, word 3 the callees'
// answers, word 4 the clock, word 5 whether the finish was counted (bit 0)
// and the entries' finish times, word 6 the wins, word 7 the least stamp.
void lay_lan_control(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    g_end_answer_seed = in.words[3];
    g_least_stamp = in.words[7];
    // The variant: bits 8 to 10, and 8 more where bit 11 is set over 0 or 1 (the
    // variants 8 and 9).
    u32 variant = in.words[0] >> 8 & 7;
    if ((in.words[0] & 0x800) != 0 && variant < 2) variant += 8;
    m.put32(0x780258, (in.words[0] & 1) != 0 ? 4 : variant);
    m.put8(0x7DD138, static_cast<u8>(in.words[1] % 8));
    m.put32(0x7DE418, in.words[2] % 9);
    for (u32 i = 0; i < 8; ++i) {
        const u32 e = 0x7DE41C + 108 * i;
        m.put32(e + 4, 100 + i);
        m.put32(e + 56, (in.words[2] >> (8 + i) & 1) != 0 ? in.words[4] + (in.words[2] >> (4 * (i % 4)) & 0xFFF) : 0);
        m.put32(e + 60, (in.words[5] >> (i + 1) & 1) != 0 ? in.words[5] >> 12 : 0);
        m.put32(e + 64, 7 + i);
    }
    m.put32(0x7F1938, in.words[4]);
    m.put8(0x836CE1, static_cast<u8>(in.words[5] & 1));
    m.put32(0x7C24E4, in.words[6]);
    r.edit(in, {kLanTable, kEndFlags, kLanWinsBlock});
}

Outcome native_lan_control(Rig& r, void (*body)(PcRaceContext&)) {
    static std::array<u8, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    Outcome o;
    PcRaceContext race{r.f.memory, stack, [&](const PcRaceCall& c) -> u32 {
                           if (c.address != 0x457940) {
                               o.calls.push_back(c);
                               return lan_control_answer(c);
                           }
                           r.f.calls.clear();
                           const u32 eax = r.f.run(0x457940, 0, {}).eax;
                           // The finish's calls by address alone: their words
                           // are its own frame's, which is not the control's.
                           for (PcRaceCall call : r.f.calls) {
                               call.count = 0;
                               o.calls.push_back(call);
                           }
                           return eax;
                       }};
    Outcome run = guarded([&](Outcome&) { body(race); });
    run.calls = std::move(o.calls);
    run.answers = false;
    return run;
}

// The race close after the continue mode (0x49D2E0): the translation goes
// on into the game's race close 0x49A4F0 with its caller's stack, the
// native body is the race close. The race close has no translation: both
// sides run its one native body, over the same memory and answers (the
// mode state word 25 where word 0's bit 1 says so), so that what differs
// is only how each reaches it: the translation once, with the caller's two
// words as it found them, and nothing else before or after.
std::vector<PcRaceCall> g_close_calls;
u32 g_close_mode = 0;
u32 close_answer(const PcRaceCall& c) { return c.address == 0x43F8E0 ? g_close_mode : end_answer(c.address); }

void run_race_close(Rig& r) {
    static std::array<u8, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext race{r.f.memory, stack, [](const PcRaceCall& c) -> u32 {
                           g_close_calls.push_back(c);
                           return close_answer(c);
                       }};
    race_close_49a4f0(race);
}

Rig& close_rig() {
    static Rig* rig = [] {
        auto* r = &lan_control_rig();
        r->f.stand_in(0x49A4F0, 0, [r](TranslatedFixture&, const PcRaceCall&) {
            run_race_close(*r);
            return 0u;
        });
        return r;
    }();
    return *rig;
}

// One row of the race end's call hook, over the rig's memory.
u32 race_end_row(Rig& r, u32 x86) {
    static NativeRuntimeContext* context = new NativeRuntimeContext();
    RaceEndHookFrame frame;
    frame.context = context;
    frame.memory = &r.f.memory;
    PcRaceCall call;
    call.address = x86;
    return race_end_hook(frame, call);
}

// The robots' call hook over the objects' block: a robot's callback key.
Outcome robots_key(Rig& r, u32 object) {
    static NativeRuntimeContext* context = [&r] {
        auto* c = new NativeRuntimeContext();
        c->race.robots.memory.map(kObjects.at, r.f.memory.at(kObjects.at, kObjects.size, true), kObjects.size);
        return c;
    }();
    static std::array<u8, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    return guarded([&](Outcome& o) {
        PcRaceCall call;
        call.address = 0x48F4E0;
        call.ecx = object;
        o.answer = velora::platform::robots_detail::make_hook(*context, context->race.robots, stack, nullptr)(call);
    });
}

// The race area's service answers the external block from the context's
// copy of the word the race keeps at 0x82E7D8.
Outcome external_block_of_the_race_area(Rig& r) {
    static NativeRuntimeContext* context = new NativeRuntimeContext();
    context->race_area_inputs.external_block = r.f.memory.u32(0x82E7D8);
    return guarded([&](Outcome& o) {
        PcRaceCall call;
        call.address = 0x4872E0;
        o.answer = native_race_area_call(*context, nullptr, call);
    });
}

// The camera record as a race leaves it: every word a value of a tenth
// between -100 and 100 from the input (a bit pattern the edits then bend),
// and the screen's width and height.
void lay_camera(Rig& r, const Input& in) {
    u32 h = in.words[1] * 0x9E3779B1u ^ in.words[2];
    for (u32 w = 0; w < kCameraBytes / 4; ++w) {
        h = h * 1664525u + 1013904223u + in.words[3 + w % 5];
        r.f.memory.putf(kCameraRecord.at + 4 * w, static_cast<float>(static_cast<int>((h >> 8) % 2001) - 1000) / 10.0f);
    }
    r.f.memory.putf(0x740C8C, (in.words[0] & 1) != 0 ? std::bit_cast<float>(in.words[0]) : 640.0f);
    r.f.memory.putf(0x740C90, (in.words[0] & 2) != 0 ? static_cast<float>((in.words[0] >> 8) & 0x7FF) : 480.0f);
    r.edit(in, {kCameraRecord, kScreen});
}
// The perspective's six words: a field of view, an aspect and planes of
// the sizes a race takes, or the input's bit patterns (word 7's bits).
float projection_word(const Input& in, u32 i) {
    static constexpr float kUsual[] = {1.1f, 4.0f / 3.0f, 0.5f, 2000.0f, 0.0f, 0.0f};
    if ((in.words[7] >> i & 1) != 0) return in.single(i);
    return kUsual[i] + static_cast<float>(static_cast<std::int16_t>(in.words[i] & 0xFFFF)) / 4096.0f;
}
velora::driving::Bytes camera_view(Rig& r) {
    return velora::driving::Bytes(r.f.memory.at(kCameraRecord.at, kCameraBytes, true), kCameraBytes);
}

// The race camera's view and projection over one laid record, stack and
// blend (fuzz/twins/modules/twins_modules_cameras.h), with the renderer's blocks and
// device of the renderer's slots. The translation's slot routine stores into
// the renderer's slots and its device slot calls the device as the step
// runs; the native step hands both in its device record, which the scene
// renderer then gives to the same slot store and the device: the calls are
// compared as the transforms' list and the constants' list, each in its
// order (the device's state does not depend on how the two interleave).
namespace mc = velora::test::modules_cameras;

Rig& camera_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(network_functions, render_pops());
        render_blocks(*r);
        for (const mc::GuestBlock& b : mc::kCompared) r->block(b.at, b.size);
        for (const mc::GuestBlock& b : mc::kEyeLookBlocks) r->block(b.at, b.size);
        mc::camera_image(r->f);
        mc::course_image(r->f);
        return r;
    }();
    return *rig;
}

// The edits reach the record, the arena's matrices and the renderer's
// slots; the stack's record stays a record the bridge could have left.
void lay_camera_step(Rig& r, const Input& in) {
    lay_render_blocks(r.f.memory, in);
    mc::lay_guest(r.f.memory, in.words);
    r.edit(in, {Block{mc::kRecord, mc::kRecordBytes}, Block{mc::kArena, mc::kArenaBytes}, kTransforms});
}

std::vector<u32> calls_by_kind(const std::vector<u32>& calls) {
    std::vector<u32> transforms, constants;
    for (std::size_t i = 0; i < calls.size();) {
        const bool transform = calls[i] == kTransformCall;
        const std::size_t n = transform ? 18 : i + 2 < calls.size() ? 3 + 4 * std::size_t{calls[i + 2]} : calls.size() - i;
        std::vector<u32>& to = transform ? transforms : constants;
        to.insert(to.end(), calls.begin() + static_cast<std::ptrdiff_t>(i),
                  calls.begin() + static_cast<std::ptrdiff_t>(std::min(calls.size(), i + n)));
        i += n;
    }
    transforms.insert(transforms.end(), constants.begin(), constants.end());
    return transforms;
}

Outcome camera_translated(Rig& r, u32 x86, std::vector<u32> args, u32 eax = 0) {
    Outcome o = render_translated(r, x86, eax, 0, std::move(args));
    const std::vector<u32> split = calls_by_kind(g_device_calls);
    std::copy(split.begin(), split.end(), o.reads.begin());
    return o;
}

// The frustum the projection leaves: the native's device record, which the
// scene renderer keeps as its view, where the translation keeps it in the
// renderer's camera words.
void frustum_words(PcRenderGlobals& g, const velora::driving::PcCameraDevice& device) {
    for (u32 i = 0; i < 6; ++i) g.w(kFrustum + 4 * i) = std::bit_cast<u32>(device.frustum[i]);
    for (u32 p = 0; p < 4; ++p)
        for (u32 j = 0; j < 4; ++j) g.w(kFrustumPlanes + 16 * p + 4 * j) = std::bit_cast<u32>(device.planes[p][j]);
}

template <class Step>
Outcome camera_native(Rig& r, bool perspective, Step&& step) {
    PcRaceMemory& m = r.f.memory;
    Outcome o = render_native(r, [&](PcFlushContext& c) {
        velora::driving::PcMatrixStack stack = mc::stack_of(m);
        velora::driving::PcCameraDevice device;
        // The stack as far as the step moved it, refused or not.
        try {
            step(mc::record_view(m), stack, device);
        } catch (...) {
            mc::put_stack(m, stack);
            throw;
        }
        mc::put_stack(m, stack);
        for (const velora::driving::PcCameraStore& store : device.stores)
            render_set_matrix_410f90(c, store.matrix, store.slot);
        for (const u32 index : device.slots)
            if (index < mc::kSlotStates.size()) c.device->set_transform(mc::kSlotStates[index], device.matrices[index].data());
        if (perspective) frustum_words(*c.globals, device);
    });
    const std::vector<u32> split = calls_by_kind(g_device_calls);
    std::copy(split.begin(), split.end(), o.reads.begin());
    return o;
}

// The demo camera: the bulk set's body with the network set behind it (the
// eye and look-at step, the angles, the projection and the matrix stack's
// routines), over the camera rig's state and the scene record. The game
// routines it calls that no set translates (the scene's record, the car
// matrices, the view timers and switch, the stack's identity and
// translation) are answered on both sides by their native bodies over the
// same guest bytes and stack, the native demo calling them itself.
const TranslatedPops* demo_pops() {
    static const std::vector<TranslatedPops> table = [] {
        std::vector<TranslatedPops> t;
        for (const TranslatedPops* p = bulk_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        for (const TranslatedPops* p = network_pops_table(); p->x86 != 0; ++p)
            if (std::none_of(t.begin(), t.end(), [&](const TranslatedPops& q) { return q.x86 == p->x86; })) t.push_back(*p);
        t.push_back({kDeviceSetTransform, 12});
        t.push_back({kDeviceSetConstants, 16});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

mc::DemoInputs g_demo;
u32 g_demo_scene = 0;

// A native stack routine over the guest stack, as the bridge mirrors it.
template <class F>
void on_guest_stack(PcRaceMemory& m, F&& f) {
    velora::driving::PcMatrixStack stack = mc::stack_of(m);
    try {
        f(stack);
    } catch (...) {
        mc::put_stack(m, stack);
        throw;
    }
    mc::put_stack(m, stack);
}

Rig& demo_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, demo_pops());
        r->f.chain(network_functions);
        render_blocks(*r);
        for (const mc::GuestBlock& b : mc::kCompared) r->block(b.at, b.size);
        for (const mc::GuestBlock& b : mc::kEyeLookBlocks) r->block(b.at, b.size);
        for (const mc::GuestBlock& b : mc::kDemoBlocks) r->block(b.at, b.size);
        mc::camera_image(r->f);
        mc::course_image(r->f);
        mc::demo_image(r->f);
        r->f.module.rand_seed = &g_demo.seed;
        PcRaceMemory& m = r->f.memory;
        const auto view = [&m](u32 at, u32 size) { return velora::driving::Bytes(m.at(at, size, true), size); };
        r->f.stand_in(0x4B6F40, 0, [](TranslatedFixture&, const PcRaceCall&) { return g_demo_scene; });
        r->f.stand_in(0x4832F0, 0, [view](TranslatedFixture&, const PcRaceCall& c) {
            velora::driving::race_camera_view_timers_4832f0(view(c.esi, mc::kRecordBytes), view(c.edi, mc::kCarBytes),
                                                           g_demo.watch, static_cast<int>(g_demo.hold));
            return 0u;
        });
        r->f.stand_in(0x484A40, 0, [view](TranslatedFixture&, const PcRaceCall& c) {
            velora::driving::race_camera_view_switch_484a40(view(c.esi, mc::kRecordBytes), g_demo.input_bits, g_demo.block);
            return 0u;
        });
        r->f.stand_in(0x484810, 0, [view, &m](TranslatedFixture&, const PcRaceCall& c) {
            on_guest_stack(m, [&](velora::driving::PcMatrixStack& stack) {
                velora::driving::race_camera_car_matrices_484810(view(c.esi, mc::kRecordBytes), view(c.edi, mc::kCarBytes),
                                                                stack, view(mc::kPresets, velora::driving::kCameraEntriesBytes));
            });
            return 0u;
        });
        r->f.stand_in(0x40A020, 0, [&m](TranslatedFixture&, const PcRaceCall&) {
            on_guest_stack(m, [](velora::driving::PcMatrixStack& stack) { velora::driving::pc_matrix_identity(stack); });
            return 0u;
        });
        r->f.stand_in(0x40A2D0, 0, [&m](TranslatedFixture&, const PcRaceCall& c) {
            on_guest_stack(m, [&](velora::driving::PcMatrixStack& stack) {
                velora::driving::pc_matrix_translate_vector(stack, {m.f32(c.args[0]), m.f32(c.args[0] + 4), m.f32(c.args[0] + 8)});
            });
            return 0u;
        });
        return r;
    }();
    return *rig;
}

// The demo's fixed point takes its two points through pushed matrices in
// the game's routine and straight through the matrices in the native body:
// the two agree while a push has room, as it has for every caller (the
// camera runs near the stack's foot), so the demo's stack keeps two free
// slots; the other camera steps take the stack to its end.
void lay_demo_step(Rig& r, const Input& in) {
    lay_camera_step(r, in);
    PcRaceMemory& m = r.f.memory;
    const u32 depth = m.u32(mc::kStackRecord + 4) % (mc::kArenaSlots - 2);
    m.put32(mc::kStackRecord, mc::kArena + 64 * depth);
    m.put32(mc::kStackRecord + 4, depth);
    mc::lay_eye_look(r.f.memory, in.words);
    g_demo_scene = mc::lay_demo(r.f.memory, in.words);
    g_demo = mc::demo_inputs(in.words);
}

// The robots' reset of their globals at a race's start: the translation
// over the guest globals, the native body over the robots runtime's copy
// of them, both laid from the same bytes, with the race mode, the local
// player's byte and the traffic count beside them. A caller then reads the
// globals.
constexpr Block kRobotGlobals{0x82F0F0, 2592}, kRobotMode{0x780200, 0x100}, kRobotTraffic{0x680A00, 0x100};
u32 g_robot_local = 0;

Rig& robots_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {kRobotGlobals, kRobotMode, kRobotTraffic}) r->own_block(b.at, b.size);
        // The two limits the reset writes, as the native body holds them.
        r->f.image32(0x5B3A1C, {std::bit_cast<u32>(300.0f)});
        r->f.image32(0x628150, {std::bit_cast<u32>(-10.0f)});
        r->f.stand_in(0x455C10, 0, [](TranslatedFixture&, const PcRaceCall&) {
            return static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(g_robot_local)) + 1);
        });
        return r;
    }();
    return *rig;
}

// Word 0: the race mode (bits 0 and 1: 3, 4 or another, bits 8 to 15 that
// other); word 1 the local player's byte; word 2 the traffic count (0 to
// 12); words 3 and 4 the globals' bytes before.
u32 robot_mode(const Input& in) {
    const u32 pick = in.words[0] & 3;
    return pick == 0 ? 3 : pick == 1 ? 4 : in.words[0] >> 8 & 0xFF;
}
void lay_robots(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    for (u32 i = 0; i < kRobotGlobals.size; ++i) m.put8(kRobotGlobals.at + i, static_cast<u8>(i * 0x45 + in.words[3] + (in.words[4] >> (i % 29))));
    m.put32(0x780258, robot_mode(in));
    m.put32(0x680AD4, in.words[2] % 13);
    g_robot_local = in.words[1] & 0xFF;
    r.edit(in, {kRobotGlobals});
}

std::vector<u32> words_of(const u8* bytes, std::size_t size) {
    std::vector<u32> out(size / 4);
    std::memcpy(out.data(), bytes, 4 * out.size());
    return out;
}

// Race variant 9's model list over one laid race file and one pair of
// tables (fuzz/twins/modules/twins_modules_models.h).
namespace mm = velora::test::modules_models;

Rig& models_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        r->block(mm::kFlags, mm::kFlagCount);
        r->own_block(mm::kImageBase, mm::kImageBytes);
        r->own_block(mm::kVariantBlock, 0x200);
        mm::tables_image(r->f);
        return r;
    }();
    return *rig;
}

// The sun's depth restore: the depth-test value the sun's save kept, put
// back when the device's differs, and its flag cleared. The translation
// keeps the value and flag in the render-state save record and reaches the
// device through its method table (the state in ESI: the sun's is the
// depth test, the one state the native body restores); the native body
// keeps them in the sprite layer's flush work and asks the host device.
// One laid state: the kept value and the device's value (word 0 whether
// they differ); a caller then reads the device calls, the device's value
// and the flag.
constexpr u32 kSaveRecordWord = 0x893D20, kSaveRecord = 0x0CA00000, kSaveRecordBytes = 0x800;
constexpr u32 kDepthTest = 7, kDepthFlag = 1592 + kDepthTest;
constexpr u32 kDeviceSetState = 0x400F40, kDeviceGetState = 0x400F50;
constexpr u32 kGetCall = 0x6E6E6E6E, kSetCall = 0x5E5E5E5E;
struct DepthState {
    u32 value = 0;
    std::vector<u32> calls;
} g_depth;

const TranslatedPops* depth_pops() {
    static const std::vector<TranslatedPops> table = [] {
        std::vector<TranslatedPops> t;
        for (const TranslatedPops* p = bulk_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        t.push_back({kDeviceSetState, 12});
        t.push_back({kDeviceGetState, 12});
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

u32 depth_get(u32 state) {
    g_depth.calls.insert(g_depth.calls.end(), {kGetCall, state});
    return state == kDepthTest ? g_depth.value : 0;
}
void depth_set(u32 state, u32 value) {
    g_depth.calls.insert(g_depth.calls.end(), {kSetCall, state, value});
    if (state == kDepthTest) g_depth.value = value;
}

class DepthStateDevice : public velora::test_support::NullStateDevice {
public:
    std::uint32_t get_render_state(std::uint32_t state) override { return depth_get(state); }
    void set_render_state(std::uint32_t state, std::uint32_t value) override { depth_set(state, value); }
};

Rig& depth_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, depth_pops());
        r->own_block(kSaveRecordWord, 0x10);
        r->own_block(kSaveRecord, kSaveRecordBytes);
        r->own_block(kRenderDevicePointer.at, kRenderDevicePointer.size);
        r->own_block(kRenderDevice.at, kRenderDevice.size);
        r->f.stand_in(kDeviceSetState, 12, [](TranslatedFixture&, const PcRaceCall& c) {
            depth_set(c.args[1], c.args[2]);
            return 0u;
        });
        r->f.stand_in(kDeviceGetState, 12, [](TranslatedFixture& t, const PcRaceCall& c) {
            t.memory.put32(c.args[2], depth_get(c.args[1]));
            return 0u;
        });
        return r;
    }();
    return *rig;
}

// Word 0's bit 0: the device's value is the kept one; words 1 and 2 the
// kept and the device's values otherwise; the record's other words from
// word 3 and its flag raised as the sun's save leaves it.
void lay_depth(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    for (u32 i = 0; i < kSaveRecordBytes / 4; ++i) m.put32(kSaveRecord + 4 * i, in.words[3] * (i + 1));
    m.put32(kSaveRecordWord, kSaveRecord);
    const u32 kept = in.words[1];
    m.put32(kSaveRecord + 4 * kDepthTest, kept);
    m.put8(kSaveRecord + kDepthFlag, 1);
    g_depth.value = (in.words[0] & 1) != 0 ? kept : in.words[2];
    m.put32(kRenderDevicePointer.at, kRenderDevice.at);
    m.put32(kRenderDevice.at, kRenderDeviceTable);
    m.put32(kRenderDeviceTable + 228, kDeviceSetState);
    m.put32(kRenderDeviceTable + 232, kDeviceGetState);
}

// The configuration screen's row list (fuzz/twins/modules/twins_modules_startup.h): the
// network set's list routines over the guest record and items.
namespace mst = velora::test::modules_startup;
namespace mrq = velora::test::modules_requests;

Rig& config_list_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(network_functions, network_pops_table());
        r->own_block(mst::kList, 0x40);
        r->own_block(mst::kItems, mst::kItemBytes);
        return r;
    }();
    return *rig;
}

// The LAN finish of the own car (tests/race_end/lan_finish_fixture.h): the
// race end's row over a context with a course world and the network module
// set up, the bulk body over the same table in guest memory. Words 0 to 7:
// the count (0 to 8), the own car (0 to 7), the clock, the race's frames,
// the first three entries' goal stamps and the own entry's earlier finish
// time. A caller reads the table and the frames asked for.
namespace lf = velora::test_support::lan_finish;
lf::Finish g_finish{};

lf::Finish finish_of(const Input& in) {
    const u32* w = in.words;
    return {w[0] % 9, w[1] % lf::kEntries, w[2], w[3], {w[4], w[5], w[6]}, w[7]};
}

Rig& lan_finish_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {Block{0x7DE400, 0x400}, Block{0x7DD100, 0x100}, Block{0x7F1900, 0x100}, Block{0x7D6800, 0x100}})
            r->own_block(b.at, b.size);
        r->f.stand_in(lf::kFrameCount, 0, [](TranslatedFixture&, const PcRaceCall&) { return g_finish.frames; });
        return r;
    }();
    return *rig;
}

NativeRuntimeContext& lan_finish_context() {
    static NativeRuntimeContext* context = [] {
        auto* c = new NativeRuntimeContext();
        const velora::test_support::ImageStateScope scope;
        velora::test_support::SyntheticImage image;
        std::string error;
        if (!velora::test_support::install_synthetic_image(image.bytes, velora::test_support::synthetic_identity(image.bytes),
                                                           &error) ||
            !lf::course_world(*c, error) || !native_network_tick_454670(*c)) {
            if (error.empty()) error = native_network_stats().last_fault;
            std::fprintf(stderr, "twins_modules: the LAN finish's context: %s\n", error.c_str());
            std::abort();
        }
        return c;
    }();
    return *context;
}

// The traffic runtime latched as a race latches it: a call of its network
// run to a callee its set does not hold, which the run names and latches
// on. Its text is kept for the ruling's check.
std::string g_traffic_latch;
bool finish_after_a_traffic_latch(const Input& in) { return (in.words[1] >> 30 & 1) != 0; }
void latch_the_traffic(NativeRuntimeContext& context) {
    static std::array<u8, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    constexpr u32 kNotInTheSet = 0x401000;
    u32 result = 0;
    std::string error;
    if (velora::platform::native_race_network_call(context, stack, kNotInTheSet, nullptr, std::size_t{0}, result, error) ||
        !velora::platform::native_race_traffic(context).traffic.latched) {
        std::fprintf(stderr, "twins_modules: the traffic runtime did not latch on %06X\n", kNotInTheSet);
        std::abort();
    }
    g_traffic_latch = error;
}

// The race area's leader rows (0x455B80, 0x455BA0, 0x455BD0): word 0's
// bit 0 lays a LAN race (a network manager running, the LAN mode word the
// input's, never 0) or an offline one (neither); the leader record's bytes
// are the input's and its edits. Word 2 is the stage level or the index,
// kept inside the record.
constexpr Block kLanModeWord{0x7DF340, 0x10}, kLeaderWord{0x7F1930, 0x10}, kLeader{0x0C400000, 0x100};
NativeRuntimeContext& leader_context() {
    static NativeRuntimeContext* context = new NativeRuntimeContext();
    return *context;
}
bool leader_lan(const Input& in) { return (in.words[0] & 1) != 0; }
u32 leader_index(const Input& in) { return in.words[2] % 0x80; }
Rig& leader_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {kLanModeWord, kLeaderWord, kLeader}) r->block(b.at, b.size);
        return r;
    }();
    return *rig;
}
void lay_leader(Rig& r, const Input& in) {
    const bool lan = leader_lan(in);
    leader_context().race_area_inputs.network_manager = lan ? 1 : 0;
    r.f.memory.put32(0x7DF34C, lan ? in.words[1] | 1u : 0u);
    r.f.memory.put32(0x7F1930, kLeader.at);
    for (u32 i = 0; i < kLeader.size; ++i) r.f.memory.put8(kLeader.at + i, static_cast<u8>(in.words[3 + i % 5] >> (8 * (i / 5 % 4))));
    r.edit(in, {kLeader});
}
Outcome leader_native(u32 x86, const Input& in) {
    return guarded([&](Outcome& o) {
        PcRaceCall call;
        call.address = x86;
        call.args[call.count++] = leader_index(in);
        o.answer = native_race_area_call(leader_context(), nullptr, call);
    });
}
// What the translation reads of the leader record in a LAN race.
u32 leader_field(u32 x86, const Input& in) {
    const PcRaceMemory& m = leader_rig().f.memory;
    const u32 i = leader_index(in);
    if (x86 == 0x455B80) return m.u8(kLeader.at + 0x5E + i) & 3;
    if (x86 == 0x455BA0) return m.u8(kLeader.at + 0x5E + i) >> 2 & 7;
    return m.u8(kLeader.at + 0x6C + i);
}

// The automatic scene's state (0x4B5FD0) from event slot 6's state byte,
// laid in the runtime context's slot and at its guest word alike, with its
// state bits never 2: while the scene runs the answer is the scene work's
// state word, which only the scene's start and control write, neither of
// them built, so no state lays a running scene on both sides. The slots
// beside it run their own events (state 2), which the state never reads.
constexpr Block kSceneFlags{0x79FB00, 0xC0}, kSceneWorkWord{0x799CA0, 0x10}, kSceneWork{0x0C500000, 0x40};
NativeRuntimeContext& scene_context() {
    static NativeRuntimeContext* context = new NativeRuntimeContext();
    return *context;
}
Rig& scene_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(network_functions, network_pops_table());
        for (const Block& b : {kSceneFlags, kSceneWorkWord, kSceneWork}) r->block(b.at, b.size);
        return r;
    }();
    return *rig;
}
void lay_scene(Rig& r, const Input& in) {
    u8 flags = static_cast<u8>(in.words[0]);
    if ((flags & 3) == 2) flags ^= 1;
    scene_context().events.slots[6].flags = flags;
    r.f.memory.put8(0x79FB4E, flags);
    for (const u32 beside : {5u, 7u}) {
        scene_context().events.slots[beside].flags = 2;
        r.f.memory.put8(0x79FB4E + 64 * beside - 64 * 6, 2);
    }
    r.f.memory.put32(0x799CA0, kSceneWork.at);
    r.f.memory.put32(kSceneWork.at + 28, in.words[1]);
    r.edit(in, {kSceneWork});
}
Outcome scene_native(Rig& r) {
    return guarded([&](Outcome& o) {
        RaceEndHookFrame frame;
        frame.context = &scene_context();
        frame.memory = &r.f.memory;
        PcRaceCall call;
        call.address = 0x4B5FD0;
        o.answer = race_end_hook(frame, call);
    });
}

// A wheel's radius in the car model's layout (0x46BBF0): the native is a
// case of the passenger-mode control's call service, which writes wheel
// k's radius (the float at its wheel record + 4) into wheel group k's +28
// of the pass's input block; the translation answers the wheel record's
// address. One layout is laid both ways: the model table at 0x5B2F68 and
// the layout records in guest memory, the same bytes mapped over the pass's
// private map. The model is 0 to 29 and the wheel 0 to 3, all the control
// asks for (model 30 stops at the constructor table before any wheel).
constexpr Block kPasCar{0x7804B0, 0x40}, kPasModels{0x5B2F68, 4 * 30}, kPasLayouts{0x0C480000, 0x1000};
struct PasWorld {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::array<u8, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    std::array<u8, kPasModels.size> models{};
    std::array<u8, kPasLayouts.size> layouts{};
};
// The control runs over a course of one loaded lane, under which the
// wheel's ground normal is asked.
PasWorld& pas_world() {
    static PasWorld* world = [] {
        auto* w = new PasWorld();
        std::string error;
        if (!velora::test_support::lan_finish::course_world(*w->context, error)) {
            std::fprintf(stderr, "twins_modules: the passenger control's course: %s\n", error.c_str());
            std::abort();
        }
        return w;
    }();
    return *world;
}
u32 pas_model(const Input& in) { return in.words[0] % 30; }
u32 pas_wheel_of(const Input& in) { return in.words[1] % 4; }
Rig& pas_rig() {
    static Rig* rig = [] {
        auto* r = new Rig(bulk_functions, bulk_pops_table());
        for (const Block& b : {kPasCar, kPasModels, kPasLayouts}) r->own_block(b.at, b.size);
        return r;
    }();
    return *rig;
}
void lay_pas(Rig& r, const Input& in) {
    PcRaceMemory& m = r.f.memory;
    m.put8(kPasCar.at + 17, static_cast<u8>(pas_model(in)));
    // Each model's layout somewhere in the block, records 8 bytes apart.
    for (u32 i = 0; i < 30; ++i)
        m.put32(kPasModels.at + 4 * i, kPasLayouts.at + 8 * ((in.words[2] + 37 * i * (in.words[3] | 1)) % 480));
    for (u32 w = 0; w < kPasLayouts.size / 4; ++w) m.put32(kPasLayouts.at + 4 * w, in.words[4 + w % 4] * 0x9E3779B1u + w);
    r.edit(in, {kPasModels, kPasLayouts});
}
Outcome pas_translated(Rig& r, const Input& in) {
    Outcome o = translated_run(r, 0x46BBF0, 0, {kPasCar.at, pas_wheel_of(in)}, 0, {}, false);
    if (!o.refused) {
        const u32 record = static_cast<u32>(o.answer);
        Outcome read = guarded([&](Outcome& x) { x.answer = r.f.memory.u32(record + 4); });
        if (read.refused) return read;
        o.answer = read.answer;
    }
    return o;
}
Outcome pas_native(Rig& r, const Input& in) {
    PasWorld& w = pas_world();
    std::memcpy(w.models.data(), r.f.memory.at(kPasModels.at, kPasModels.size, false), kPasModels.size);
    std::memcpy(w.layouts.data(), r.f.memory.at(kPasLayouts.at, kPasLayouts.size, false), kPasLayouts.size);
    w.context->frontend.g_7804b0[17] = static_cast<u8>(pas_model(in));
    return guarded([&](Outcome& o) {
        auto frame = std::make_unique<Frame>(*w.context, w.context->race.car_world, w.stack);
        build_frame(*frame);
        auto run = std::make_unique<PasRun>(*frame);
        run->map.map(kPasModels.at, w.models.data(), w.models.size());
        run->map.map(kPasLayouts.at, w.layouts.data(), w.layouts.size());
        const u32 k = pas_wheel_of(in);
        // The wheel's step as the control makes it: the radius, then the
        // ground normal under the wheel, the radius read after both.
        pas_service(reinterpret_cast<std::uintptr_t>(run.get()), 0x46BBF0, k);
        pas_service(reinterpret_cast<std::uintptr_t>(run.get()), 0x43D390, k);
        o.answer = velora::driving::Bytes(run->inputs.data(), run->inputs.size()).u32(4 + 48 * k + 28);
    });
}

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
     // Word 0's bit 0: the robots' call hook answers it over the objects'
     // block, as a robot's callback asks its key; else the runtime's body.
     [](Rig& r, const Input& in) {
         if ((in.words[0] & 1) != 0) return robots_key(r, handle_object(in));
         return guarded([&](Outcome& o) {
             o.answer = velora::driving::callback_key_48f4e0(r.f.memory.bytes(handle_object(in), 8));
         });
     }},
    // The car work's bytes a pattern of the input's, so that a timer field
    // cleared or kept apart shows.
    {0x455A90, network_cars_rig,
     [](Rig& r, const Input& in) {
         for (u32 i = 0; i < kCarWork.size; ++i)
             r.f.memory.put8(kCarWork.at + i, static_cast<u8>(i * 0x9D + in.words[2] + (in.words[3] >> (i % 24))));
         r.edit(in, {kCarWork});
     },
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
    // Race variant 8's start, frame and end, and variant 9's start, end
    // and goal word.
    {0x495740, variants_rig, lay_variants, [](Rig& r, const Input&) { return translated_variant(r, 0x495740, false); },
     [](Rig&, const Input& in) {
         return native_variant(in, false, [](ms::NativeVariants& n, Outcome&) {
             invoke_variant(n, 0x495740);
         });
     }},
    {0x495790, variants_rig, lay_variants, [](Rig& r, const Input&) { return translated_variant(r, 0x495790, false); },
     [](Rig&, const Input& in) {
         return native_variant(in, false, [](ms::NativeVariants& n, Outcome&) {
             invoke_variant(n, 0x495790);
         });
     }},
    {0x4957A0, variants_rig, lay_variants, [](Rig& r, const Input&) { return translated_variant(r, 0x4957A0, false); },
     [](Rig&, const Input& in) {
         return native_variant(in, false, [](ms::NativeVariants& n, Outcome&) {
             invoke_variant(n, 0x4957A0);
         });
     }},
    {0x4B0400, variants_rig, lay_variants, [](Rig& r, const Input&) { return translated_variant(r, 0x4B0400, true); },
     [](Rig&, const Input& in) {
         return native_variant(in, true, [](ms::NativeVariants& n, Outcome&) {
             invoke_variant(n, 0x4B0400);
         });
     }},
    {0x4B07A0, variants_rig, lay_variants, [](Rig& r, const Input&) { return translated_variant(r, 0x4B07A0, true); },
     [](Rig&, const Input& in) {
         return native_variant(in, true, [](ms::NativeVariants& n, Outcome&) {
             invoke_variant(n, 0x4B07A0);
         });
     }},
    // The target word, and after it the last rank the display reads through
    // the same accessor (a twin of the traffic family's).
    {0x4B02A0, variants_rig, lay_variants,
     [](Rig& r, const Input&) {
         Outcome o = translated_variant(r, 0x4B02A0, true);
         o.answers = true;
         const Outcome rank = translated_run(r, 0x4B00F0, 0, {}, 0, {}, false);
         o.refused = o.refused || rank.refused;
         o.reads.push_back(static_cast<u32>(rank.answer));
         return o;
     },
     [](Rig&, const Input& in) {
         u32 rank = 0;
         Outcome o = native_variant(in, true, [&rank](ms::NativeVariants& n, Outcome& out) {
             out.answer = velora::platform::native_race_attack_value(*n.context, 0x4B02A0, nullptr, 0);
             rank = velora::platform::native_race_attack_value(*n.context, 0x4B00F0, nullptr, 0);
         });
         o.answers = true;
         o.reads.push_back(rank);
         return o;
     }},
    // The race end's rows over the words the translations read: the edited
    // name's check (AL "not taken", the rest of EAX the caller's), the
    // camera override word and the class flag byte (which the start-owned
    // call answers from its option byte: the start phase's caller reads
    // that).
    {0x48F970, network_rig, [](Rig& r, const Input& in) { r.edit(in, {kObjects}); },
     [](Rig& r, const Input& in) {
         Outcome o = translated_run(r, 0x48F970, handle_object(in), {}, in.words[0], {}, false);
         o.answer &= 0xFF;
         return o;
     },
     [](Rig& r, const Input&) {
         return guarded([&](Outcome& o) { o.answer = race_end_row(r, 0x48F970) & 0xFF; });
     }},
    {0x4872E0, network_rig,
     [](Rig& r, const Input& in) {
         r.f.memory.put32(0x82E7D8, in.words[1]);
         r.edit(in, {kCameraOverride});
     },
     [](Rig& r, const Input& in) { return translated_run(r, 0x4872E0, 0, {}, in.words[0], {}, false); },
     // Word 2's bit 0: the race area's service answers it from the
     // context's copy of the word; else the race end's hook.
     [](Rig& r, const Input& in) {
         if ((in.words[2] & 1) != 0) return external_block_of_the_race_area(r);
         return guarded([&](Outcome& o) { o.answer = race_end_row(r, 0x4872E0); });
     }},
    {0x48B1A0, network_cars_rig,
     [](Rig& r, const Input& in) {
         r.f.memory.put8(0x83036D, static_cast<u8>(in.words[1]));
         r.edit(in, {kClassFlags});
     },
     [](Rig& r, const Input& in) {
         Outcome o = translated_run(r, 0x48B1A0, 0, {}, in.words[0], {}, false);
         o.answer &= 0xFF;
         // Read as the start phase and the scene owner answer it.
         o.reads = {static_cast<u32>(o.answer), static_cast<u32>(o.answer)};
         return o;
     },
     [](Rig& r, const Input&) {
         return guarded([&](Outcome& o) {
             static NativeRuntimeContext* context = new NativeRuntimeContext();
             // The byte as both keepers hold it: the race end's game byte and
             // the start phase's option.
             const u8 flag = r.f.memory.u8(0x83036D);
             context->start.g_83036d[0] = flag;
             context->start.owned.options[1] = flag;
             RaceEndHookFrame frame;
             frame.context = context;
             frame.memory = &r.f.memory;
             PcRaceCall call;
             call.address = 0x48B1A0;
             o.answer = race_end_hook(frame, call) & 0xFF;
             u32 start = 0;
             if (!velora::platform::native_start_owned_call(*context, 0x48B1A0, nullptr, 0, start))
                 throw std::runtime_error("the start-owned call refused 48B1A0");
             // The scene owner's service as the race's scene asks it, the
             // selected car before the option byte.
             (void)velora::platform::native_scene_owner_service(*context, 0x48B140, 0, {});
             const u32 scene = velora::platform::native_scene_owner_service(*context, 0x48B1A0, 0, {});
             o.reads = {start & 0xFF, scene & 0xFF};
         });
     }},
    // The race camera's record steps: the blend source saved (EAX the
    // record, CX the frames), the view angles from its eye and look-at
    // points, and the fields of view on the screen's shape.
    {0x4833E0, network_rig, lay_camera,
     [](Rig& r, const Input& in) {
         r.f.registers = {};
         Outcome o = translated_run(r, 0x4833E0, in.words[0] >> 16, {}, kCameraRecord.at, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input& in) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             velora::driving::race_camera_save_4833e0(camera_view(r), static_cast<unsigned short>(in.words[0] >> 16));
         });
     }},
    {0x484DF0, network_rig, lay_camera,
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x484DF0, 0, {kCameraRecord.at}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input&) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             (void)velora::driving::race_camera_angles_484df0(camera_view(r));
         });
     }},
    {0x483C10, network_rig, lay_camera,
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x483C10, 0, {kCameraRecord.at}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input&) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             velora::driving::PcCameraScreen screen;
             screen.width = r.f.memory.f32(0x740C8C);
             screen.height = r.f.memory.f32(0x740C90);
             (void)velora::driving::camera_fov_483c10(camera_view(r), screen);
         });
     }},
    // The perspective into the current matrix, and the frustum a caller
    // then reads (the renderer's camera words, the native's device record).
    {0x404310, network_rig, [](Rig& r, const Input& in) { r.edit(in, {kProjection}); },
     [](Rig& r, const Input& in) {
         std::vector<u32> args{kProjection.at};
         for (u32 i = 0; i < 6; ++i) args.push_back(std::bit_cast<u32>(projection_word(in, i)));
         Outcome o = translated_run(r, 0x404310, 0, args, 0, {}, false);
         o.answers = false;
         for (u32 w = 0; w < 6 + 16; ++w) o.reads.push_back(r.f.memory.u32(kFrustum + 4 * w));
         return o;
     },
     [](Rig& r, const Input& in) {
         return guarded([&](Outcome& o) {
             o.answers = false;
             velora::driving::PcMatrixStack stack{r.f.memory.at(kProjection.at, 64, true), 64, 0, 0, 1};
             velora::driving::PcCameraDevice device;
             velora::driving::camera_perspective_404310(stack, projection_word(in, 0), projection_word(in, 1),
                                                        projection_word(in, 2), projection_word(in, 3),
                                                        projection_word(in, 4), projection_word(in, 5), device);
             for (const float v : device.frustum) o.reads.push_back(std::bit_cast<u32>(v));
             for (const auto& plane : device.planes)
                 for (const float v : plane) o.reads.push_back(std::bit_cast<u32>(v));
         });
     }},
    // The racers' release of a finished race.
    // The racers' cars go back through the traffic module's release on
    // both sides (twins_modules_states.h).
    {0x47DA40, racers_rig,
     [](Rig& r, const Input& in) {
         const ms::VariantState s = ms::variant_state(in.words, true);
         ms::lay_variants_guest(r.f, s);
         ms::lay_release_side(s);
     },
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x47DA40, 0, {}, 0, {}, false);
         o.answers = false;
         o.reads = ms::racers_reads_guest(r.f);
         o.reads.push_back(ms::traffic_releases(*ms::release_side()->context));
         return o;
     },
     [](Rig&, const Input& in) {
         ms::NativeVariants n;
         ms::lay_variants_native(n, ms::variant_state(in.words, true));
         Outcome o = guarded([&](Outcome&) { velora::platform::racers_release_47da40(*n.context, n.stack); });
         o.answers = false;
         o.reads = ms::racers_reads_native(*n.context);
         o.reads.push_back(ms::traffic_releases(*n.context));
         return o;
     }},
    {0x498410, ratings_rig, lay_ratings,
     [](Rig& r, const Input&) {
         r.f.heap_next = kRatingHeap;
         r.f.heap_end = kRatingHeap + 0x1000;
         Outcome o = translated_run(r, 0x498410, 0, {}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input&) {
         static std::array<u8, 1024> arena{};
         velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
         Outcome o;
         PcRaceContext race{r.f.memory, stack, [&o](const PcRaceCall& c) -> u32 {
                                o.calls.push_back(c);
                                return rating_answer(c);
                            }};
         Outcome run = guarded([&](Outcome&) { lan_ratings_498410(race); });
         run.calls = std::move(o.calls);
         run.answers = false;
         return run;
     }},
    // The renderer's slots: a slot set (word 0 the slot) with its
    // follow-ups, the world matrix's products and constants, a texture
    // stage's matrix (word 0 its flags, word 1 the stage a caller passes,
    // 0 to 3) and the environment matrix.
    {0x410F90, render_rig, lay_render,
     [](Rig& r, const Input& in) { return render_translated(r, 0x410F90, kRenderMatrix.at, in.words[0] % 16, {}); },
     [](Rig& r, const Input& in) {
         return render_native(r, [&](PcFlushContext& c) { render_set_matrix_410f90(c, render_matrix(r), in.words[0] % 16); });
     }},
    // Word 0's bit 0: the particles' display answers the call, which sets
    // slot 6 from the current matrix before the follow-up; the game's
    // callers copy the current matrix there before they call, which the lay
    // then does.
    {0x411060, render_rig,
     [](Rig& r, const Input& in) {
         lay_render(r, in);
         if ((in.words[0] & 1) != 0)
             for (u32 i = 0; i < 16; ++i) r.f.memory.put32(kWorldSlot + 4 * i, r.f.memory.u32(kRenderMatrix.at + 4 * i));
     },
     [](Rig& r, const Input&) { return render_translated(r, 0x411060, kRenderMatrix.at, 0, {}); },
     [](Rig& r, const Input& in) {
         if ((in.words[0] & 1) != 0) return twins_draw_rows::display_row_native(r, 0x411060, 0);
         return render_native(r, [&](PcFlushContext& c) { Flush(c).world_411060(render_matrix(r)); });
     }},
    {0x411230, render_rig, lay_render,
     [](Rig& r, const Input& in) { return render_translated(r, 0x411230, in.words[0] & 3, 0, {in.words[1] & 3}); },
     [](Rig& r, const Input& in) {
         return render_native(r, [&](PcFlushContext& c) { Flush(c).texture_matrix_411230(in.words[0] & 3, in.words[1] & 3); });
     }},
    {0x408A80, render_rig, lay_render,
     [](Rig& r, const Input&) { return render_translated(r, 0x408A80, 0, 0, {}); },
     [](Rig& r, const Input&) { return render_native(r, [](PcFlushContext& c) { Flush(c).environment_408a80(); }); }},
    // The sound stop: which voices still play after it.
    {0x412880, sound_rig, lay_sound,
     [](Rig& r, const Input& in) {
         g_sound_stopped.clear();
         r.f.registers = {};
         r.f.registers.esi = kSoundRecord.at;
         Outcome o = translated_run(r, 0x412880, 0, {}, sound_which(in), {}, false);
         o.calls.clear();
         for (u32 i = 0; i < sound_count(in); ++i) o.reads.push_back(sound_playing(r, i) ? 1 : 0);
         return o;
     },
     [](Rig& r, const Input& in) {
         static velora::platform::SoundTables* tables = new velora::platform::SoundTables();
         static velora::platform::PcSound* sound = new velora::platform::PcSound(*tables);
         velora::platform::PcSound::Buffer buffer;
         buffer.voices.resize(sound_count(in));
         for (u32 i = 0; i < sound_count(in); ++i) buffer.voices[i].state = sound_playing(r, i) ? 1 : 0;
         Outcome o = guarded([&](Outcome& out) {
             sound->stop_412880(buffer, static_cast<std::int32_t>(sound_which(in)));
             out.answer = 0;
         });
         for (const auto& v : buffer.voices) o.reads.push_back(v.state);
         return o;
     }},
    // The race camera's view (the record the view word names) and its
    // projection (the record passed).
    {0x482F20, camera_rig, lay_camera_step, [](Rig& r, const Input&) { return camera_translated(r, 0x482F20, {}); },
     [](Rig& r, const Input&) {
         return camera_native(r, false, [&](velora::driving::Bytes c, auto& stack, auto& device) {
             velora::driving::camera_view_482f20(c, stack, device,
                                                 velora::driving::camera_blend_4493e0(mc::blend_of(r.f.memory)));
         });
     }},
    {0x484BD0, camera_rig, lay_camera_step,
     [](Rig& r, const Input&) { return camera_translated(r, 0x484BD0, {mc::kRecord}); },
     [](Rig& r, const Input&) {
         return camera_native(r, true, [&](velora::driving::Bytes c, auto& stack, auto& device) {
             velora::driving::camera_project_484bd0(c, stack, device, mc::screen_of(r.f.memory), mc::blend_of(r.f.memory));
         });
     }},
    // The model list: the flags of the races' models (the translation's
    // answer, the record count, is read by no caller).
    {0x4B0390, models_rig, [](Rig& r, const Input& in) { mm::lay_guest(r.f.memory, in.words); },
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x4B0390, 0, {mm::kFlags}, 0, {}, false);
         o.answers = false;
         o.calls.clear();
         return o;
     },
     [](Rig& r, const Input&) {
         static NativeRuntimeContext* context = new NativeRuntimeContext();
         velora::platform::Variant9& v = velora::platform::variant9(*context);
         const u8* image = r.f.memory.at(mm::kImageBase, mm::kImageBytes, false);
         v.image.assign(image, image + mm::kImageBytes);
         v.records = r.f.memory.u32(mm::kFirst);
         v.count = r.f.memory.u32(mm::kRecordCount);
         return guarded([&](Outcome& o) {
             o.answers = false;
             const mm::BoundTables tables;
             if (!velora::platform::native_race_attack_models_4b0390(*context, r.f.memory.at(mm::kFlags, mm::kFlagCount, true),
                                                                     mm::kFlagCount))
                 throw std::runtime_error("4B0390 model outside the tables");
         });
     }},
    {0x406870, depth_rig, lay_depth,
     [](Rig& r, const Input&) {
         const u32 device_value = g_depth.value;
         g_depth.calls.clear();
         r.f.registers = {};
         r.f.registers.esi = kDepthTest;
         Outcome o = translated_run(r, 0x406870, 0, {}, 0, {}, false);
         o.answers = false;
         o.calls.clear();
         o.reads = g_depth.calls;
         o.reads.push_back(g_depth.value);
         o.reads.push_back(r.f.memory.u8(kSaveRecord + kDepthFlag));
         g_depth.value = device_value;
         return o;
     },
     [](Rig& r, const Input&) {
         // The renderer's start-up sets the device's states once: the
         // laid value is put back after it.
         const u32 device_value = g_depth.value;
         static DepthStateDevice* device = new DepthStateDevice();
         static NativeRuntimeContext* context = new NativeRuntimeContext();
         static PcSceneRenderer* renderer = renderer_over_the_synthetic_image(*device);
         g_depth.value = device_value;
         g_depth.calls.clear();
         PcSprite2dFlushWork& work = native_sprite2d(*context).sprite_state.flush_work;
         work.saved_depth_test = r.f.memory.u32(kSaveRecord + 4 * kDepthTest);
         work.depth_saved = r.f.memory.u8(kSaveRecord + kDepthFlag);
         Outcome o = guarded([&](Outcome& out) {
             out.answers = false;
             CoursePass pass(*context, *renderer);
             const Sun sun(pass, velora::driving::Bytes(), 1.0f, 0);
             sun.z_restore_406870();
         });
         o.reads = g_depth.calls;
         o.reads.push_back(g_depth.value);
         o.reads.push_back(work.depth_saved);
         return o;
     }},
    {0x49A400, lan_control_rig, lay_lan_control,
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x49A400, 0, {}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input&) { return native_lan_control(r, mode22_control_49a400); }},
    {0x49D210, lan_control_rig, lay_lan_control,
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x49D210, 0, {}, 0, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input&) { return native_lan_control(r, mode21_control_49d210); }},
    // The eye and look-at points of the camera's mode, the eye kept above
    // the ground.
    {0x485590, camera_rig,
     [](Rig& r, const Input& in) {
         lay_camera_step(r, in);
         mc::lay_eye_look(r.f.memory, in.words);
     },
     [](Rig& r, const Input& in) {
         r.f.registers = {};
         Outcome o = translated_run(r, 0x485590, 0, {mc::kRecord, mc::eye_look_preset(in.words), mc::eye_look_total(in.words)},
                                    mc::kCar, {}, false);
         o.answers = false;
         return o;
     },
     [](Rig& r, const Input& in) {
         PcRaceMemory& m = r.f.memory;
         return guarded([&](Outcome& o) {
             o.answers = false;
             velora::driving::PcMatrixStack stack = mc::stack_of(m);
             mc::NoLanes ground{&stack};
             velora::driving::PcRaceCameraInputs inputs;
             const auto view = [&](u32 at, u32 size) { return velora::driving::Bytes(m.at(at, size, true), size); };
             inputs.car = view(mc::kCar, mc::kCarBytes);
             inputs.drivers = view(mc::kDrivers, velora::driving::kDriverTableBytes);
             inputs.views = view(mc::kViews, velora::driving::kViewTableBytes);
             inputs.course_query = &mc::NoLanes::query;
             inputs.course_context = &ground;
             try {
                 velora::driving::race_camera_eye_look_485590(inputs.car, mc::record_view(m),
                                                              view(mc::eye_look_preset(in.words), 52),
                                                              static_cast<int>(mc::eye_look_total(in.words)), stack, inputs);
             } catch (...) {
                 mc::put_stack(m, stack);
                 throw;
             }
             mc::put_stack(m, stack);
         });
     }},
    // Word 0's bit 1: the mode state is 25 (the close runs); words 1 and 2
    // the caller's words.
    {0x49D2E0, close_rig,
     [](Rig& r, const Input& in) {
         lay_lan_control(r, in);
         g_close_mode = (in.words[0] & 2) != 0 ? 25 : in.words[0] >> 8;
     },
     [](Rig& r, const Input& in) {
         g_close_calls.clear();
         Outcome o = translated_run(r, 0x49D2E0, 0, {in.words[1], in.words[2]}, 0, {}, false);
         o.answers = false;
         std::vector<PcRaceCall> calls;
         for (const PcRaceCall& c : o.calls) {
             if (c.address != 0x49A4F0) {
                 calls.push_back(c);
                 continue;
             }
             o.reads.insert(o.reads.end(), {c.args[0], c.args[1]});
             calls.insert(calls.end(), g_close_calls.begin(), g_close_calls.end());
         }
         o.calls = std::move(calls);
         return o;
     },
     [](Rig& r, const Input& in) {
         g_close_calls.clear();
         Outcome o = guarded([&](Outcome& out) {
             out.answers = false;
             run_race_close(r);
         });
         o.calls = g_close_calls;
         o.reads = {in.words[1], in.words[2]};
         return o;
     }},
    // The demo camera, over no scene record, a fixed point or a preset on
    // the car.
    {0x485B40, demo_rig, lay_demo_step,
     [](Rig& r, const Input& in) {
         g_demo.seed = mc::demo_inputs(in.words).seed;
         Outcome o = camera_translated(r, 0x485B40, {}, mc::kRecord);
         o.reads.push_back(g_demo.seed);
         return o;
     },
     [](Rig& r, const Input& in) {
         PcRaceMemory& m = r.f.memory;
         const auto view = [&](u32 at, u32 size) { return velora::driving::Bytes(m.at(at, size, true), size); };
         std::uint32_t seed = mc::demo_inputs(in.words).seed;
         Outcome o = camera_native(r, true, [&](velora::driving::Bytes c, auto& stack, auto& device) {
             mc::NoLanes ground{&stack};
             velora::driving::PcRaceCameraInputs inputs;
             inputs.car = view(mc::kCar, mc::kCarBytes);
             inputs.entries = view(mc::kPresets, velora::driving::kCameraEntriesBytes);
             inputs.drivers = view(mc::kDrivers, velora::driving::kDriverTableBytes);
             inputs.views = view(mc::kViews, velora::driving::kViewTableBytes);
             inputs.course_query = &mc::NoLanes::query;
             inputs.course_context = &ground;
             inputs.race_flag = g_demo.watch;
             inputs.mode_word = g_demo.hold;
             inputs.input_bits = g_demo.input_bits;
             inputs.switch_block = g_demo.block;
             inputs.random_state = &seed;
             if (g_demo_scene != 0) inputs.demo = view(mc::kScene, 68);
             inputs.anchor0 = view(0x7D2DA0, 64);
             inputs.anchor1 = view(0x7D3190, 64);
             velora::driving::race_camera_demo_485b40(c, stack, device, mc::screen_of(m), mc::blend_of(m), inputs);
         });
         o.reads.push_back(seed);
         return o;
     }},
    {0x488340, robots_rig, lay_robots,
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x488340, 0, {}, 0, {}, false);
         o.answers = false;
         o.calls.clear();
         o.reads = words_of(r.f.memory.at(kRobotGlobals.at, kRobotGlobals.size, false), kRobotGlobals.size);
         return o;
     },
     [](Rig& r, const Input& in) {
         static std::array<u8, 1024> arena{};
         velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
         // The robots' display table is built at their memory's first map,
         // from an object table empty here, and says so once: built before.
         static NativeRuntimeContext* context = [&stack] {
             auto* c = new NativeRuntimeContext();
             c->frontend.event.race_variant = 3;
             (void)native_race_robots_invoke(*c, 0x488340, stack);
             return c;
         }();
         NativeRaceRobots& robots = context->race.robots;
         const u8* laid = r.f.memory.at(kRobotGlobals.at, kRobotGlobals.size, false);
         robots.robot.globals.assign(laid, laid + kRobotGlobals.size);
         robots.fault_text.clear();
         context->frontend.event.race_variant = r.f.memory.u32(0x780258);
         context->race.car_world.car_block_7de418[0x7DF10B - 0x7DE418] = static_cast<u8>(g_robot_local);
         set_guest_word(context->mission.g_680ad4, r.f.memory.u32(0x680AD4));
         (void)in;
         Outcome o = guarded([&](Outcome& out) {
             out.answers = false;
             // The car events ask the robots' station first with every
             // routine of the frame: one of the race variant's goes on to
             // its own station, the robots' words untouched.
             if (native_race_robots_invoke(*context, 0x495790, stack))
                 throw std::runtime_error("the robots answered race variant 8's control");
             if (!native_race_robots_invoke(*context, 0x488340, stack)) throw std::runtime_error("488340 not a robots routine");
             if (!robots.fault_text.empty()) throw std::runtime_error(robots.fault_text);
         });
         o.reads = words_of(robots.robot.globals.data(), robots.robot.globals.size());
         return o;
     }},
    // The configuration screen hides a row, or shows one again: the
    // screen's dispatch over the widgets' list against the list routine
    // over the guest list.
    {0x4ED360, config_list_rig,
     [](Rig& r, const Input& in) {
         if (!mst::lay(r.f.memory, in.words)) {
             std::fprintf(stderr, "twins_modules: the configuration rows were not laid\n");
             std::abort();
         }
         // Making the screen's devices put an image in and took it out again.
         bind_render_image();
     },
     [](Rig& r, const Input& in) {
         const mst::Rows rows = mst::rows_of(in.words);
         Outcome o = translated_run(r, rows.routine, mst::kList, {static_cast<u32>(rows.hidden)}, 0, {}, false);
         o.answers = false;
         o.reads = mst::guest_reads(r.f.memory, rows.count);
         return o;
     },
     [](Rig&, const Input& in) {
         const mst::Rows rows = mst::rows_of(in.words);
         mst::Screen& s = mst::screen();
         Outcome o = guarded([&](Outcome& out) {
             out.answers = false;
             u32 result = 0;
             if (!velora::platform::pc_input_config_testing::hook(*s.context, *s.widgets, rows.routine, mst::kList,
                                                                 {static_cast<u32>(rows.hidden)}, result))
                 throw std::runtime_error(velora::platform::native_pc_input_stats().text);
         });
         o.reads = mst::native_reads(rows.count);
         return o;
     }},
    {0x457940, lan_finish_rig,
     [](Rig& r, const Input& in) {
         g_finish = finish_of(in);
         lf::bulk_lay(r.f, g_finish);
     },
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x457940, 0, {}, 0, {}, false);
         o.answers = false;
         const std::vector<u8> table = r.f.read(lf::kTable, lf::kTableBytes);
         o.reads = words_of(table.data(), table.size());
         o.reads.push_back(static_cast<u32>(r.f.calls_to(lf::kFrameCount).size()));
         o.calls.clear();
         return o;
     },
     [](Rig&, const Input& in) {
         NativeRuntimeContext& context = lan_finish_context();
         Outcome o;
         o.answers = false;
         std::string fault;
         u32 frame_calls = 0;
         // Word 1's top bit (the own entry takes its low three): the
         // network module stopped at its faults, which the finish outlives.
         velora::platform::lan::State& module = velora::platform::lan::state(context);
         module.stats.faults = (in.words[1] >> 31) != 0 ? velora::platform::lan::kFaultLimit : 0;
         // Bit 30: the traffic runtime latched earlier in the race, which
         // the finish's countdown then meets.
         if (finish_after_a_traffic_latch(in)) latch_the_traffic(context);
         const std::vector<u8> table = lf::race_end(context, g_finish, fault, &frame_calls);
         module.stats.faults = 0;
         velora::platform::native_race_traffic(context).traffic = {};
         o.refused = !fault.empty();
         o.why = fault;
         o.reads = words_of(table.data(), table.size());
         o.reads.push_back(frame_calls);
         return o;
     }},
    {0x409E00, twins_draw_rows::rig, twins_draw_rows::lay, twins_draw_rows::transform_translated,
     twins_draw_rows::transform_native},
    {0x409DF0, twins_draw_rows::rig, twins_draw_rows::lay, twins_draw_rows::leaf_translated,
     twins_draw_rows::leaf_native},
    // The course data request (twins_modules_requests.h): the bulk body over
    // the manager's words, its course data routine answered by the application.
    {0x46C2F0,
     []() -> Rig& {
         static Rig* rig = [] {
             auto* r = new Rig(bulk_functions, bulk_pops_table());
             r->own_block(mrq::kManager, mrq::kManagerBytes);
             r->own_block(mrq::kNamePage, mrq::kNamePageBytes);
             r->own_block(mrq::kStrings, mrq::kStringBytes);
             r->f.stand_in(mrq::kApplyCourseData, 0, mrq::apply_course_data);
             return r;
         }();
         return *rig;
     },
     [](Rig& r, const Input& in) { mrq::lay_guest(r.f, mrq::request_of(in.words)); },
     [](Rig& r, const Input&) {
         Outcome o = translated_run(r, 0x46C2F0, 0, {}, 0, {}, false);
         o.calls.clear();  // the course data routine's words are read through what it applied
         o.reads = mrq::guest_reads(r.f);
         return o;
     },
     [](Rig&, const Input& in) {
         Outcome o = guarded([&](Outcome& out) {
             u32 answer = 0;
             out.reads = mrq::native_run(mrq::request_of(in.words), answer);
             out.answer = answer;
         });
         return o;
     }},
    // The stage script load (twins_modules_requests.h): the native runs
    // first, in the lay, over the same installation (the edited script
    // written before either reads it).
    {0x46C240,
     []() -> Rig& {
         static Rig* rig = [] {
             auto* r = new Rig(bulk_functions, bulk_pops_table());
             r->own_block(mrq::kManager, mrq::script::kManagerSpan);
             r->own_block(mrq::script::kStageWords, mrq::script::kStageBytes);
             r->own_block(mrq::script::kNamePageAt, mrq::script::kNamePageSpan);
             r->own_block(mrq::script::kFormatPage, 0x40);
             mrq::script::stand_ins(r->f);
             return r;
         }();
         return *rig;
     },
     [](Rig& r, const Input& in) {
         const mrq::script::Load l = mrq::script::load_of(in.words);
         if (l.course == 16) mrq::script::write_edited(in.edits, in.edit_count);
         mrq::script::guest().native = mrq::script::native_load(l);
         mrq::script::lay_guest(r.f, l);
     },
     [](Rig& r, const Input& in) {
         // The file drop the native made first, through the same stub; its
         // calls are counted with the load's, as the native's router counts.
         std::vector<PcRaceCall> dropped_calls;
         if (const u32 drop = mrq::script::load_of(in.words).drop; drop != mrq::script::kNoDrop) {
             Outcome dropped = translated_run(r, 0x46C2C0, 0, {drop}, 0, {}, false);
             if (dropped.refused) return dropped;
             dropped_calls = std::move(dropped.calls);
         }
         Outcome o = translated_run(r, 0x46C240, 0, {}, 0, {}, false);
         r.f.calls.insert(r.f.calls.begin(), dropped_calls.begin(), dropped_calls.end());
         // The native's router counts its calls, without their words: the
         // calls both make are compared as counts among the reads.
         o.calls.clear();
         o.reads = mrq::script::guest_reads(r.f);
         return o;
     },
     [](Rig&, const Input&) {
         const mrq::script::NativeRun& n = mrq::script::guest().native;
         Outcome o;
         o.refused = n.refused;
         o.why = n.why;
         o.answer = n.answer;
         o.reads = n.reads;
         return o;
     }},
    // Race variant 9's display and its event entry, over one race laid both
    // ways (twins_modules_attack.h).
    {0x4B0490, twins_modules_attack::rig, twins_modules_attack::lay,
     [](Rig& r, const Input& in) { return twins_modules_attack::translated(r, in, 0x4B0490); },
     twins_modules_attack::native},
    {0x4B0790, twins_modules_attack::rig, twins_modules_attack::lay,
     [](Rig& r, const Input& in) { return twins_modules_attack::translated(r, in, 0x4B0790); },
     twins_modules_attack::native},
    {0x455B80, leader_rig, lay_leader,
     [](Rig& r, const Input& in) { return translated_run(r, 0x455B80, 0, {leader_index(in)}, 0, {}, false); },
     [](Rig&, const Input& in) { return leader_native(0x455B80, in); }},
    {0x455BA0, leader_rig, lay_leader,
     [](Rig& r, const Input& in) { return translated_run(r, 0x455BA0, 0, {leader_index(in)}, 0, {}, false); },
     [](Rig&, const Input& in) { return leader_native(0x455BA0, in); }},
    {0x455BD0, leader_rig, lay_leader,
     [](Rig& r, const Input& in) { return translated_run(r, 0x455BD0, 0, {leader_index(in)}, 0, {}, false); },
     [](Rig&, const Input& in) { return leader_native(0x455BD0, in); }},
    {0x4B5FD0, scene_rig, lay_scene,
     [](Rig& r, const Input&) { return translated_run(r, 0x4B5FD0, 0, {}, 0, {}, false); },
     [](Rig& r, const Input&) { return scene_native(r); }},
    {0x46BBF0, pas_rig, lay_pas, pas_translated, pas_native},
    // The pass requests' ends, compared on what the request end leaves
    // (twins_modules_passes.h).
    {0x4633A0, twins_modules_passes::rig, [](Rig& r, const Input& in) { twins_modules_passes::lay(r, in, 0x4633A0); },
     [](Rig& r, const Input& in) { return twins_modules_passes::translated(r, in, 0x4633A0); },
     [](Rig& r, const Input& in) { return twins_modules_passes::native(r, in, 0x4633A0); }},
    {0x4634B0, twins_modules_passes::rig, [](Rig& r, const Input& in) { twins_modules_passes::lay(r, in, 0x4634B0); },
     [](Rig& r, const Input& in) { return twins_modules_passes::translated(r, in, 0x4634B0); },
     [](Rig& r, const Input& in) { return twins_modules_passes::native(r, in, 0x4634B0); }},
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

// A word of the network rig's memory that the fields of view do not write:
// as laid.
u32 laid_word(u32 address) { return network_rig().f.memory.u32(address); }

// The reflection matrix's third column, in the renderer's camera words
// that close each run's list of a renderer pair.
bool reflection_ruled(const Outcome& translated) {
    namespace rulings = velora::test_support::modules_rulings;
    if (translated.reads.size() < kRenderCamera.size / 4) return false;
    const std::size_t reflection = translated.reads.size() - kRenderCamera.size / 4 + (0x95BF98 - kRenderCamera.at) / 4;
    const std::array<u32, 3> column{translated.reads[reflection + 2], translated.reads[reflection + 6],
                                    translated.reads[reflection + 10]};
    return rulings::reflection_of_a_nan(column);
}

// The rulings' inputs (tests/support/twin_rulings_modules.h), where what
// the ruling keeps still holds.
bool ruled(u32 pair, const Input& in, const Outcome& native, const Outcome& translated, const std::vector<u8>& native_bytes,
           const std::vector<u8>& translated_bytes) {
    namespace rulings = velora::test_support::modules_rulings;
    if (pair == 0x47DA40) {
        const ms::VariantState s = ms::variant_state(in.words, true);
        if (!rulings::rival_past_the_table(s.keeps, std::span<const u32>(s.rival.data(), s.racers))) return false;
        // The values of the racers with indexes in the table stored, the
        // rest as laid. A racer's value is its record's as the release of
        // its car left it: the traffic module's race score writes it there,
        // and its records are what the translation's release read.
        const std::vector<u8>& records = ms::release_side()->context->mission_events.racer_setup.racers;
        std::vector<u32> table(s.rivals.begin(), s.rivals.end());
        for (u32 i = 0; i < s.racers; ++i)
            if (s.keeps[i] != 0 && s.rival[i] <= 5)
                std::memcpy(&table[s.rival[i]], records.data() + ms::kRacerBytes * i + 32, 4);
        // The reads: three words, the rival values, the traffic's releases.
        if (native.refused != true || native.why != "505370: rival index outside 8514A4" || translated.refused ||
            translated.reads.size() != 3 + table.size() + 1)
            return false;
        return std::vector<u32>(translated.reads.begin() + 3, translated.reads.end() - 1) == table;
    }
    if (pair == 0x4B0490 || pair == 0x4B0790) return twins_modules_attack::language_ruled(native, translated);
    if (pair == 0x455B80 || pair == 0x455BA0 || pair == 0x455BD0) {
        if (!rulings::leader_with_a_network_manager(leader_context().race_area_inputs.network_manager)) return false;
        char text[64];
        std::snprintf(text, sizeof text, "PC %06x: 7F1930 with a network manager", pair);
        return native.refused && native.why == text && !translated.refused && translated.calls.empty() &&
               translated.answer == leader_field(pair, in) && native_bytes == translated_bytes;
    }
    if (pair == 0x457940) {
        if (!rulings::finish_with_the_traffic_latched(finish_after_a_traffic_latch(in))) return false;
        // The native finish stamped the own entry's three clocks, then
        // named the latch at the countdown; nothing else of the table moved.
        std::vector<u8> stamped = lf::table_of(g_finish);
        for (const u32 offset : {40u, 44u, 88u})
            velora::driving::Bytes::store32(stamped.data() + lf::kEntryBytes * g_finish.own + offset, g_finish.clock);
        std::vector<u32> reads = words_of(stamped.data(), stamped.size());
        reads.push_back(0);
        return native.refused && native.why == "PC 456790: 457940: CommRace 456790: " + g_traffic_latch &&
               native.reads == reads && !translated.refused;
    }
    if (native.refused || translated.refused) return false;
    if (pair == 0x485590 || pair == 0x485B40) {
        // The camera record leads the compared bytes; the eye's height at +252.
        constexpr std::size_t kEyeY = 252;
        u32 translated_eye = 0, native_eye = 0;
        if (native_bytes.size() == translated_bytes.size() && native_bytes.size() >= kEyeY + 4) {
            std::memcpy(&translated_eye, translated_bytes.data() + kEyeY, 4);
            std::memcpy(&native_eye, native_bytes.data() + kEyeY, 4);
        }
        // The clearance over the height of no road, the only ground here.
        const float clearance = std::bit_cast<float>(0xBDCCCCCDu) + 0.75f;
        const bool eye = rulings::eye_of_a_nan(translated_eye) && native_eye == std::bit_cast<u32>(clearance);
        // The demo goes on from the eye into its angles and projection,
        // where the NaN eye and the clearance part every word after.
        if (pair == 0x485B40 && eye) return true;
        if (pair == 0x485590) {
            if (!eye) return false;
            std::vector<u8> a = native_bytes, b = translated_bytes;
            std::fill(a.begin() + kEyeY, a.begin() + kEyeY + 4, 0);
            std::fill(b.begin() + kEyeY, b.begin() + kEyeY + 4, 0);
            return a == b && native.reads == translated.reads;
        }
    }
    if (pair == 0x483C10) {
        // The screen and the record as laid: the native run starts from them too.
        if (!rulings::fields_of_view_of_a_nan(laid_word(0x740C8C), laid_word(0x740C90),
                                              laid_word(kCameraRecord.at + 0xAC)))
            return false;
    } else if (pair == 0x408A80 || ((pair == 0x410F90 || pair == 0x409DF0) && in.words[0] % 16 == 0)) {
        // The recorded leaf plays through the same slot.
        if (!reflection_ruled(translated)) return false;
    } else if (pair == 0x482F20) {
        // The view set through slot 0 ends in the reflection matrix.
        if (!reflection_ruled(translated)) return false;
    } else if (pair == 0x484BD0 || pair == 0x485B40) {
        // The projection (the demo's last step) runs the fields of view,
        // then the perspective of the record's words as the fields of view
        // left them (the record leads the compared bytes), then the view.
        const auto word = [&](u32 offset) {
            u32 v = 0;
            if (offset + 4 <= translated_bytes.size()) std::memcpy(&v, translated_bytes.data() + offset, 4);
            return v;
        };
        const std::array<u32, 6> six{word(0xA0), word(0xB8), word(0xBC), word(0xC0), word(0xC4), word(0xC8)};
        const PcRaceMemory& m = (pair == 0x485B40 ? demo_rig() : camera_rig()).f.memory;
        if (!rulings::perspective_of_a_nan(six) &&
            !rulings::fields_of_view_of_a_nan(m.u32(mc::kWidth), m.u32(mc::kHeight), word(0xAC)) &&
            !reflection_ruled(translated))
            return false;
    } else if (pair == 0x404310) {
        std::array<u32, 6> words{};
        for (u32 i = 0; i < 6; ++i) words[i] = std::bit_cast<u32>(projection_word(in, i));
        if (!rulings::perspective_of_a_nan(words)) return false;
    } else {
        return false;
    }
    const auto as_words = [](const std::vector<u8>& bytes) {
        std::vector<u32> out(bytes.size() / 4);
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), 4 * out.size());
        return out;
    };
    return rulings::equal_but_for_nans(native.reads, translated.reads) &&
           rulings::equal_but_for_nans(as_words(native_bytes), as_words(translated_bytes));
}

// The pair of a routine (for the flows' calls), or past the pairs.
std::size_t pair_index(u32 routine) {
    for (std::size_t i = 0; i < std::size(kPairs); ++i)
        if (kPairs[i].address == routine) return i;
    return std::size(kPairs);
}
std::vector<velora::fuzz::NamedRecordedCall> flows_calls() { return velora::fuzz::recorded_calls("modules"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    (void)kTwinPairsReached;
    // Byte 0 of 0xF7: a call the project's own flows made (twins_modules_recorded.h).
    std::vector<u8> flowed;
    if (twins_modules_recorded::from_flow(data, size, &flows_calls, &pair_index, flowed)) data = flowed.data(), size = flowed.size();
    const bool hud = size > 0 && data[0] >= 0xF8;
    const Input in = read_input(data, size);
    const Pair& pair = kPairs[in.pair % (sizeof kPairs / sizeof kPairs[0])];
    // The stage script load's image stays installed only while its inputs
    // follow one another.
    if (hud || pair.address != 0x46C240) mrq::script::drop_image();
    // Byte 0 from 0xF8 up: a HUD draw, compared as draw lists.
    if (hud) return twins_modules_hud::hud_input(data, size, 0xF8);
    Rig& rig = pair.rig();
    rig.clear();
    pair.lay(rig, in);
    static std::vector<u8> laid, after_translated, after_native;
    rig.all_into(laid);
    const Outcome translated = pair.translated(rig, in);
    rig.bytes_into(after_translated);
    rig.restore(laid);
    Outcome native = pair.native(rig, in);
    rig.bytes_into(after_native);

    std::vector<PcRaceCall> reached;
    for (const PcRaceCall& c : translated.calls)
        if (!worked_out_natively(pair.address, c.address) && !left_out_natively(pair.address, c.address) &&
            !twins_modules_passes::worked_out(pair.address, c.address))
            reached.push_back(c);
    bool calls_differ = reached.size() != native.calls.size();
    for (std::size_t i = 0; !calls_differ && i < reached.size(); ++i) calls_differ = !same_call(reached[i], native.calls[i]);

    if (std::getenv("VLR_TWINS_SHOW") != nullptr)
        std::fprintf(stderr, "0x%06X: native %s %s, translation %s %s, %zu and %zu words read\n", pair.address,
                     native.refused ? "refused" : "ran", native.why.c_str(), translated.refused ? "refused" : "ran",
                     translated.why.c_str(), native.reads.size(), translated.reads.size());
    const bool refusal = native.refused != translated.refused;
    const bool answer = !native.refused && !translated.refused && native.answers && translated.answers &&
                        native.answer != translated.answer;
    const bool bytes = after_native != after_translated;
    const bool reads = !native.refused && !translated.refused && native.reads != translated.reads;
    if (!refusal && !answer && !bytes && !calls_differ && !reads) return 0;
    if ((refusal || (!answer && !calls_differ)) && ruled(pair.address, in, native, translated, after_native, after_translated)) {
        velora::fuzz::recorded_ruling_held(pair.address, "the modules' ruled difference");
        return 0;
    }
    if (refusal) report(pair.address, in, native, translated, "refusal");
    if (answer) report(pair.address, in, native, translated, "answer");
    if (reads) {
        std::size_t first = 0;
        while (first < native.reads.size() && first < translated.reads.size() &&
               native.reads[first] == translated.reads[first])
            ++first;
        std::fprintf(stderr, "twins_modules: word %zu a caller reads: native %08X, translation %08X\n", first,
                     first < native.reads.size() ? native.reads[first] : 0,
                     first < translated.reads.size() ? translated.reads[first] : 0);
        report(pair.address, in, native, translated, "the words a caller reads", first);
    }
    if (calls_differ) report(pair.address, in, native, translated, "calls out");
    std::size_t first = 0;
    while (first < after_native.size() && after_native[first] == after_translated[first]) ++first;
    const std::size_t word = first & ~std::size_t{3};
    if (word + 4 <= after_native.size()) {
        u32 n = 0, t = 0;
        std::memcpy(&n, after_native.data() + word, 4);
        std::memcpy(&t, after_translated.data() + word, 4);
        std::fprintf(stderr, "twins_modules: the word at byte %zu: native %08X, translation %08X\n", word, n, t);
    }
    report(pair.address, in, native, translated, "guest bytes", first);
}
