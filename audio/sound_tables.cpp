// The sound manager's tables, read from the installed image once it is
// there. Their sizes are fixed by the game; anything else means an image
// this program does not understand, and installing it fails.
#include "audio/pc_sound.h"

#include "install/exe_image.h"

#include <cstring>
#include <stdexcept>

namespace velora::platform {

namespace {

// A function-local static is built on first use, so static initializers in other files can reach
// it in whatever order they run.
SoundTables& installed_tables() {
    static SoundTables tables;
    return tables;
}

// Puts the low byte first: bytes 34 12 give 0x1234. Going byte by byte also means the address need
// not be aligned.
std::uint16_t image_u16(std::uint32_t address) {
    const std::uint8_t* p = exe_image_bytes(address, 2);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The end is exclusive, and the sum is taken in 64 bits: in 32 bits, 0xFFFFFFFF + 2 would wrap to
// 1 and pass.
bool inside(std::uint32_t address, std::uint32_t length, std::uint32_t lo, std::uint32_t end) {
    return address >= lo && std::uint64_t{address} + length <= end;
}

// Fetches one byte per call because the length is unknown until the terminator, so nothing past it
// is requested.
std::string image_string(std::uint32_t address) {
    std::string name;
    for (std::uint32_t a = address;; ++a) {
        const char c = static_cast<char>(*exe_image_bytes(a, 1));
        if (c == '\0') break;
        name.push_back(c);
    }
    return name;
}

[[noreturn]] void refuse(const char* text) { throw std::runtime_error(text); }

}  // namespace

std::uint32_t IcsLayer::sound_id() const {
    std::uint32_t v;
    std::memcpy(&v, bytes.data(), 4);
    return v;
}

// Unsigned arithmetic makes negative inputs wrap in a defined way before the final cast. For k = 1
// the fields are at bytes 22 and 24; values 2 and 3 give 2048 + 48 = 2096, and -1 with 0 gives
// -1024.
std::int32_t IcsLayer::pitch_y(int k) const {
    const std::uint32_t semitones = static_cast<std::uint32_t>(static_cast<std::int32_t>(i16(14 + 8 * k)));
    const std::uint32_t fine = static_cast<std::uint32_t>(static_cast<std::int32_t>(i16(16 + 8 * k)));
    return static_cast<std::int32_t>(semitones * 1024u + fine * 16u);
}

const SoundTables& image_sound_tables() { return installed_tables(); }

void read_sound_tables(SoundTables& out) {
    out = SoundTables{};
    out.ids.resize(kSoundIdCount);
    for (std::uint32_t id = 0; id < kSoundIdCount; ++id) {
        SoundIdRecord& r = out.ids[id];
        r.frequency = image_u16(kSoundIdFrequencyAddress + 20 * id);
        r.level = image_u16(kSoundIdLevelAddress + 20 * id);
        r.voices = exe_image_u32(kSoundIdVoicesAddress + 4 * id);
        r.slot5_voices = exe_image_u32(kSoundIdSlot5VoicesAddress + 4 * id);
        r.ics_base = image_u16(kSoundIdIcsBaseAddress + 8 * id);
    }

    out.banks.resize(kSoundBankCount);
    out.bank_ids.reserve(kSoundBankIdTotal);
    for (std::uint32_t b = 0; b < kSoundBankCount; ++b) {
        const std::uint32_t record = kSoundBankRecordsAddress + 12 * b;
        SoundBankRecord& bank = out.banks[b];
        bank.name = image_string(exe_image_u32(record));
        // Set before the range check below, so a bank that is skipped there still has a valid
        // start index and simply adds no ids.
        bank.first = static_cast<std::uint16_t>(out.bank_ids.size());
        const std::uint32_t list = exe_image_u32(record + 4);
        if (!inside(list, 2, 0x400000, 0x8A0000)) continue;
        const std::int16_t signed_count = static_cast<std::int16_t>(image_u16(list));
        // A negative count means an empty list: 0xFFFF reads as -1 and becomes 0.
        const std::uint32_t count = signed_count < 0 ? 0u : static_cast<std::uint32_t>(signed_count);
        if (out.bank_ids.size() + count > kSoundBankIdTotal) refuse("sound bank id lists exceed 2213 entries");
        for (std::uint32_t k = 0; k < count; ++k) {
            const std::uint32_t at = list + 2 + 2 * k;
            // An id beyond the image end is stored as 0 rather than dropped, so the bank's count
            // and the exact total below still agree.
            out.bank_ids.push_back(inside(at, 2, 0x400000, kExeImageEnd) ? image_u16(at) : 0);
        }
        bank.count = static_cast<std::uint16_t>(count);
    }
    if (out.bank_ids.size() != kSoundBankIdTotal || exe_image_u32(kIcsCountAddress) != kIcsDefinitionCount)
        refuse("unexpected PC sound tables");

    out.ics.resize(kIcsDefinitionCount);
    for (std::uint32_t d = 0; d < kIcsDefinitionCount; ++d) {
        const std::uint32_t record = kIcsDefinitionsAddress + 20 * d;
        IcsDefinition& def = out.ics[d];
        def.id = exe_image_u32(record);
        def.count = image_u16(record + 8);
        def.first = static_cast<std::uint16_t>(out.layers.size());
        // Checked before the layers are read, so a bad count is refused without following its
        // pointer.
        if (out.layers.size() + def.count > kIcsLayerTotal) refuse("ICS layers exceed 130");
        const std::uint32_t from = exe_image_u32(record + 16);
        for (std::uint32_t k = 0; k < def.count; ++k) {
            IcsLayer layer;
            std::memcpy(layer.bytes.data(), exe_image_bytes(from + kIcsLayerBytes * k, kIcsLayerBytes),
                        kIcsLayerBytes);
            out.layers.push_back(layer);
        }
    }
    if (out.layers.size() != kIcsLayerTotal) refuse("unexpected ICS layer count");
}

// Reads into a local first: if the reading throws, the installed tables keep their earlier
// contents. References from image_sound_tables() stay valid across the move, but pointers to
// elements inside the vectors do not.
void build_sound_tables() {
    SoundTables tables;
    read_sound_tables(tables);
    installed_tables() = std::move(tables);
}

namespace {
const ExeBind sound_tables_binding(build_sound_tables);
}  // namespace

}  // namespace velora::platform
