/*
 * Builds sound tables whose records point to names, id lists and layers in scratch areas. The
 * helpers derive names and counts from an index alone, so expected values can be worked out
 * without reading the image. One pass places banks, definitions and tracks in turn, with running
 * addresses for the parts that vary in length.
 */
#include "support/synthetic_image_sound.h"

#include "audio/pc_sound.h"

#include <cstdio>

namespace velora::test_support {

using namespace velora::platform;

std::uint32_t default_bank_id_count(std::uint32_t bank) { return bank < 16 ? 14 : 13; }

std::string default_bank_name(std::uint32_t bank) {
    char name[16];
    std::snprintf(name, sizeof name, "BANK%03u.PAK", bank);
    return name;
}

std::uint32_t default_ics_layer_count(std::uint32_t definition) { return definition < 5 ? 6 : 5; }

std::string default_music_name(std::uint32_t track) {
    char name[16];
    std::snprintf(name, sizeof name, "TRACK%02u.OGG", track);
    return name;
}

void place_sound_tables(SyntheticImage& image) {
    std::uint32_t list = kSoundIdListArea;
    std::uint32_t next_id = 0;
    for (std::uint32_t b = 0; b < kSoundBankCount; ++b) {
        const std::uint32_t record = kSoundBankRecordsAddress + 12 * b;
        const std::string name = default_bank_name(b);
        image.put(kSoundNamesArea + 16 * b, name.c_str(), static_cast<std::uint32_t>(name.size() + 1));
        image.put32(record, kSoundNamesArea + 16 * b);
        image.put32(record + 4, list);
        const std::uint32_t count = default_bank_id_count(b);
        image.put16(list, static_cast<std::uint16_t>(count));
        for (std::uint32_t k = 0; k < count; ++k) {
            image.put16(list + 2 + 2 * k, static_cast<std::uint16_t>(next_id));
            // The counter runs on from bank to bank and wraps to 0 at kSoundIdCount, so stored ids
            // stay below it.
            next_id = (next_id + 1) % kSoundIdCount;
        }
        // A list is a 16-bit count and its 16-bit ids: 30 bytes for bank 0, so bank 1's starts at
        // 0x7E101E.
        list += 2 + 2 * count;
    }
    image.put32(kIcsCountAddress, kIcsDefinitionCount);
    std::uint32_t layers = kSoundLayerArea;
    for (std::uint32_t d = 0; d < kIcsDefinitionCount; ++d) {
        const std::uint32_t record = kIcsDefinitionsAddress + 20 * d;
        const std::uint32_t count = default_ics_layer_count(d);
        image.put32(record, 0x100 + d);
        image.put16(record + 8, static_cast<std::uint16_t>(count));
        image.put32(record + 16, layers);
        // Reserves room without writing layer bytes; definition 1's layers start six layer sizes
        // after definition 0's.
        layers += kIcsLayerBytes * count;
    }
    for (std::uint32_t t = 0; t < 67; ++t) {
        const std::string name = default_music_name(t);
        image.put(kMusicNamesArea + 16 * t, name.c_str(), static_cast<std::uint32_t>(name.size() + 1));
        image.put32(kMusicTableAddress + 4 * t, kMusicNamesArea + 16 * t);
    }
}

namespace {
const SyntheticImagePlacer place_sound(place_sound_tables);
}  // namespace

}  // namespace velora::test_support
