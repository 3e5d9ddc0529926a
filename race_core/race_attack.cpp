// What race variant 9 adds around its races: the character models its
// loaded races show (x86 0x4B0390) and the release of a finished race's
// racers (0x47DA40).
#include <cstring>
#include <stdexcept>

#include "bridge/bytes.h"
#include "race/race_attack_models.h"
#include "race/race_traffic.h"
#include "race_core/race_variants.h"
#include "install/embedded_exe_ranges.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;

constexpr u32 kModelLists = 0x64E090;   // {u32 list address, u32 count}, by record +36
constexpr u32 kModelPairs = 0x5B3C74;   // {i8 code, i8 model}
constexpr u32 kRivalEntryBytes = 40;
constexpr u32 kRaceModelClass = 36, kRaceRivals = 52;

// Reads of the executable's read-only ranges, through whichever image is
// installed now (a view kept from an earlier image would read stale bytes).
bool exe_bytes(std::uint64_t address, u32 length, std::uint8_t* out) {
    if (address + length > 0x100000000ull) return false;
    const EmbeddedExeRange* r = image_range_covering(static_cast<u32>(address), length);
    if (r == nullptr || r->bytes == nullptr) return false;
    std::memcpy(out, r->bytes + (static_cast<u32>(address) - r->address), length);
    return true;
}

bool exe_byte(std::uint64_t address, std::int8_t& out) {
    std::uint8_t b = 0;
    if (!exe_bytes(address, 1, &b)) return false;
    out = static_cast<std::int8_t>(b);
    return true;
}

bool exe_word(std::uint64_t address, u32& out) {
    std::uint8_t b[4];
    if (!exe_bytes(address, 4, b)) return false;
    out = driving::Bytes::load32(b);
    return true;
}

// `length` bytes of the race image at guest `address`.
driving::Bytes image_bytes(Variant9& v, u32 address, u32 length) {
    const std::uint64_t offset = std::uint64_t{address} - Variant9::kImageBase;
    if (address < Variant9::kImageBase || offset + length > v.image.size())
        throw std::out_of_range("DaveZavovo record outside the file");
    return driving::Bytes(v.image.data() + offset, length);
}

// The model a rival code stands for: 29 for code 30, else the first pair
// whose code byte (not negative) is the code's low byte.
bool rival_model(u32 code, std::int8_t& model) {
    const std::int8_t key = static_cast<std::int8_t>(code & 0xFF);
    if ((code & 0xFF) == 30) {
        model = 29;
        return true;
    }
    for (u32 pair = kModelPairs;; pair += 2) {
        std::int8_t c = 0;
        if (!exe_byte(pair, c)) return false;
        if (c >= 0 && c == key) return exe_byte(pair + 1, model);
    }
}

bool mark(std::uint8_t* flags, u32 count, std::int8_t model) {
    if (model < 0 || static_cast<u32>(model) >= count) return false;
    flags[static_cast<u32>(model)] = 1;
    return true;
}

}  // namespace

bool native_race_attack_models_4b0390(NativeRuntimeContext& context, std::uint8_t* flags, u32 count) {
    Variant9& v = variant9(context);
    for (u32 i = 0; i < v.count; ++i) {
        const driving::Bytes record = image_bytes(v, static_cast<u32>(std::uint64_t{v.records} + 76ull * i), 76);
        const u32 w = record.u32(kRaceModelClass);
        const std::uint64_t entry = kModelLists + 8ull * w;
        u32 list = 0, n = 0;
        if (!exe_word(entry, list) || !exe_word(entry + 4, n)) return false;
        for (u32 j = 0; j < n; ++j) {
            std::int8_t m = 0;
            if (!exe_byte(std::uint64_t{list} + j, m) || !mark(flags, count, m)) return false;
        }
        for (u32 p = record.u32(kRaceRivals); p != 0; p += kRivalEntryBytes) {
            const u32 code = image_bytes(v, p, kRivalEntryBytes).u32(0);
            if (static_cast<std::int32_t>(code) < 0) break;
            std::int8_t m = 0;
            if (!rival_model(code, m) || !mark(flags, count, m)) return false;
        }
    }
    return true;
}

void racers_release_47da40(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    RacerSetupState& state = context.mission_events.racer_setup;
    constexpr std::size_t kRecord = RacerSetupState::kRacerBytes;
    const std::size_t racers = state.racers.size() / kRecord;
    for (std::size_t j = 0; j < racers; ++j) {
        const u32 handle = driving::Bytes::load32(state.racers.data() + kRecord * j + 76);
        if (handle != 0xFFFFFFFF && !native_race_score(context, stack, 0x4763D0, handle))
            throw std::runtime_error("47DA40: 4763D0 refused");
    }
    state.record_address = 0;
    context.race.manager.racer_word = 0;
    state.table20.clear();
    state.table28.clear();
    state.table8.clear();
    std::array<std::uint8_t, 24>& rivals = native_race_variants(context).rival_table;
    for (std::size_t j = 0; j < racers; ++j) {
        const std::uint8_t* r = state.racers.data() + kRecord * j;
        if (driving::Bytes::load32(r + 96) == 0) continue;
        const std::uint8_t index = r[118];
        if (index > 5) throw std::out_of_range("505370: rival index outside 8514A4");
        std::memcpy(rivals.data() + 4u * index, r + 32, 4);
    }
    state.racers.clear();
    state.count = 0;
    set_guest_word(context.mission.g_80fb04, 0);
    set_guest_word(context.race.g_80fb14, 0);
    set_guest_word(context.mission.g_80fb0c, 0);
}

}  // namespace velora::platform
