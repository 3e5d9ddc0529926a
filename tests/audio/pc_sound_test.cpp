#include "audio/pc_sound.h"

#include "support/process.h"
#include "support/sound_bank_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace velora::platform {
namespace {

using test_support::ramp_samples;
using test_support::SoundBankEntry;
using test_support::write_sound_bank;

struct FakeClock : SoundClock {
    double t = 0.0;
    double now_ms() override { return t; }
};

void put16(IcsLayer& layer, std::size_t offset, std::int16_t v) {
    layer.bytes[offset] = static_cast<std::uint8_t>(v);
    layer.bytes[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8);
}

// A layer of sound 10 whose level climbs from 0 at x = 0 to 127 at x = 100,
// with flat pitch and pan (no segment holds them: both read 0).
IcsLayer level_ramp_layer() {
    IcsLayer layer;
    layer.bytes[0] = 10;
    put16(layer, 8, 60);  // root key: no shift
    put16(layer, 10, 15);
    for (int k = 0; k < 8; ++k) {
        put16(layer, 76 + 4 * k, static_cast<std::int16_t>(100 * k));
        put16(layer, 78 + 4 * k, static_cast<std::int16_t>(k == 0 ? 0 : 127));
        put16(layer, 12 + 8 * k, 1000);
        put16(layer, 108 + 4 * k, 1000);
    }
    return layer;
}

// Ids 1 to 5 and 10 at 48 kHz, level 15, two voices (one in slot 5); banks
// ALPHA {1, 2, 3}, BETA {4, 5}, LAYERS {10, 576}; ICS sound 0x20 of one
// layer on sound 10.
SoundTables small_tables() {
    SoundTables t;
    t.ids.resize(kSoundIdCount);
    for (SoundIdRecord& r : t.ids) r = {48000, 15, 2, 1, 22050};
    t.banks = {{"ALPHA", 0, 3}, {"BETA", 3, 2}, {"LAYERS", 5, 2}};
    t.bank_ids = {1, 2, 3, 4, 5, 10, 576};
    t.ics = {{0x20, 0, 1}};
    t.layers = {level_ramp_layer()};
    return t;
}

struct SoundFixture {
    SoundTables tables = small_tables();
    FakeClock clock;
    PcSound sound{tables, &clock};
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> asked;

    SoundFixture() {
        sound.reader = [this](const std::string& name, std::vector<std::uint8_t>& bytes, std::string& error) {
            asked.push_back(name);
            const auto it = files.find(name);
            if (it == files.end()) {
                error = "missing";
                return false;
            }
            bytes = it->second;
            return true;
        };
        sound.ready = 1;
        files["ALPHA"] = write_sound_bank({{1, {0, 1000, 2000, 3000}}, {2, ramp_samples(8)}, {3, ramp_samples(8)}});
        files["BETA"] = write_sound_bank({{4, ramp_samples(4)}, {5, ramp_samples(4)}});
        files["LAYERS"] = write_sound_bank({{10, ramp_samples(64)}, {576, ramp_samples(4)}});
    }
    // Polls a request until it settles; answers how many calls it took.
    int load(std::uint32_t code) {
        int calls = 1;
        while (sound.request_427700(code) && calls < 16) ++calls;
        return calls;
    }
};

TEST(PcSoundTest, RequestIsPolledThroughUnloadAndLoadSteps) {
    SoundFixture f;
    EXPECT_EQ(f.load(0x200), 4);  // bank ALPHA into slot 2
    ASSERT_EQ(f.sound.slot_bank(2), 0);
    EXPECT_TRUE(f.sound.holds_effect(1));
    EXPECT_FALSE(f.sound.holds_effect(kSoundIdCount));
    EXPECT_FALSE(f.sound.holds_effect(0xFFFFFFFFu));

    EXPECT_TRUE(f.sound.request_427700(0x201));  // unloads ALPHA
    EXPECT_EQ(f.sound.slot_bank(2), 255);
    EXPECT_FALSE(f.sound.holds_effect(1));
    EXPECT_EQ(f.sound.id_slot(1), 255);
    EXPECT_TRUE(f.sound.request_427700(0x201));
    EXPECT_TRUE(f.sound.request_427700(0x201));
    EXPECT_FALSE(f.sound.request_427700(0x201));
    EXPECT_EQ(f.sound.slot_bank(2), 1);
    EXPECT_EQ(f.sound.id_slot(4), 2);
    EXPECT_TRUE(f.sound.holds_effect(5));
    EXPECT_FALSE(f.sound.request_427700(0x201));  // already there
    EXPECT_EQ(f.sound.counters().requests, 9u);
    EXPECT_EQ(f.sound.counters().loads, 2u);
    EXPECT_EQ(f.sound.counters().unloads, 1u);
}

TEST(PcSoundTest, RefusedRequestsKeepAtMost32Errors) {
    SoundFixture f;
    EXPECT_FALSE(f.sound.request_427700(12 << 8));
    EXPECT_FALSE(f.sound.request_427700(169));
    ASSERT_EQ(f.sound.errors().size(), 2u);
    EXPECT_EQ(f.sound.errors()[0], "427700: request 3072 outside the 12 slots / bank table");
    EXPECT_EQ(f.sound.errors()[1], "427700: request 169 outside the 12 slots / bank table");
    for (int k = 0; k < 40; ++k) f.sound.request_427700(12 << 8);
    EXPECT_EQ(f.sound.errors().size(), 32u);
}

// Tables holding more banks than the game's 169 still end the requests at
// bank 168: the bank bound is the game's, not the table's.
TEST(PcSoundTest, BanksEndAtTheGamesCountWhateverTheTableHolds) {
    SoundFixture f;
    f.tables.banks.resize(171, f.tables.banks[0]);
    EXPECT_FALSE(f.sound.request_427700(0x100 | 169));
    ASSERT_EQ(f.sound.errors().size(), 1u);
    EXPECT_EQ(f.sound.errors()[0], "427700: request 425 outside the 12 slots / bank table");
    EXPECT_TRUE(f.sound.request_427700(0x100 | 168));
    EXPECT_EQ(f.sound.errors().size(), 1u);
}

TEST(PcSoundTest, VoiceBankNameAndMissingReaderLeaveSlotLoadedEmpty) {
    SoundFixture f;
    f.sound.voice_set_427db0(0, false, 2, 0);
    EXPECT_EQ(f.sound.voice_set, 3u);
    EXPECT_EQ(f.load(0x8100), 4);  // voice bank ALPHA into slot 1
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked[0], "SPTCM_ALPHA");
    EXPECT_EQ(f.sound.slot_bank(1), 0);
    EXPECT_EQ(f.sound.slot_state(1), 6u);
    EXPECT_EQ(f.sound.id_slot(1), 1);
    EXPECT_FALSE(f.sound.holds_effect(1));
    ASSERT_EQ(f.sound.errors().size(), 1u);
    EXPECT_EQ(f.sound.errors()[0], "sound bank SPTCM_ALPHA: missing");

    f.sound.reader = nullptr;
    f.sound.unload_4278d0(1);
    EXPECT_EQ(f.load(0x101), 4);
    EXPECT_EQ(f.sound.errors().back(), "sound bank BETA: no reader");
}

// Requests whose tables or voice settings reach past what they index: the
// reason is listed and what can be loaded still is.
TEST(PcSoundTest, BankRequestBeyondItsTablesLoadsWhatItCan) {
    struct Case {
        const char* name;
        void (*setup)(SoundFixture&);
        std::uint32_t code;
        const char* asked;  // null: no file is read
        std::vector<std::uint32_t> mapped;
        const char* error;  // null: none
    };
    const Case cases[] = {
        {"voice set beyond the prefixes", [](SoundFixture& f) { f.sound.voice_set = 5; }, 0x8100, "ALPHA", {1, 2, 3},
         "427700: voice set 5 / language 0 outside 754A88"},
        {"language beyond the prefixes", [](SoundFixture& f) { f.sound.voice_set = 0, f.sound.language = 6; }, 0x8100,
         "ALPHA", {1, 2, 3}, "427700: voice set 0 / language 6 outside 754A88"},
        {"an id past the sound table", [](SoundFixture& f) { f.tables.bank_ids[1] = kSoundIdCount; }, 0x100, "ALPHA",
         {1, 3}, "427700: bank id outside the sound table"},
        {"a list running past the id table", [](SoundFixture& f) { f.tables.banks[2].count = 5; }, 0x102, "LAYERS",
         {10, 576}, nullptr},
        {"a bank within 168 but past the bank table", [](SoundFixture&) {}, 0x103, nullptr, {},
         "427700: request 259 outside the 12 slots / bank table"},
    };
    for (const Case& c : cases) {
        SoundFixture f;
        c.setup(f);
        f.load(c.code);
        if (c.asked == nullptr) {
            EXPECT_TRUE(f.asked.empty()) << c.name;
            EXPECT_EQ(f.sound.slot_bank(1), 255) << c.name;
        } else {
            EXPECT_EQ(f.asked, std::vector<std::string>{c.asked}) << c.name;
            EXPECT_EQ(f.sound.slot_bank(1), c.code & 0xFF) << c.name;
        }
        for (const std::uint32_t id : c.mapped) EXPECT_EQ(f.sound.id_slot(id), 1) << c.name << " id " << id;
        if (c.error == nullptr) {
            EXPECT_TRUE(f.sound.errors().empty()) << c.name;
        } else {
            // Phase 1 names the file again at every poll, and so lists it again.
            ASSERT_FALSE(f.sound.errors().empty()) << c.name;
            for (const std::string& e : f.sound.errors()) EXPECT_EQ(e, c.error) << c.name;
        }
    }
}

TEST(PcSoundTest, VoiceSetFollowsFlagKindAndValue) {
    struct Case {
        bool flag;
        std::uint32_t kind, value, set;
    };
    const Case cases[] = {{true, 2, 0, 0},      {true, 3, 0, 2},      {true, 5, 0x400, 0},
                          {true, 5, 0x500, 2},  {true, 5, 0x300, 1},  {true, 5, 0xC00, 0},
                          {false, 2, 0, 3},     {false, 5, 0x400, 4}};
    for (const Case& c : cases) {
        SoundFixture f;
        f.sound.voice_set_427db0(2, c.flag, c.kind, c.value);
        EXPECT_EQ(f.sound.voice_set, c.set) << c.kind << " " << c.value;
        EXPECT_EQ(f.sound.language, 2u);
    }
}

TEST(PcSoundTest, ParseStopsAtAnEntryBeyondTheFileAndSkipsForeignIds) {
    SoundFixture f;
    const auto bank = write_sound_bank({{1, ramp_samples(4)},
                                        {700, ramp_samples(2)},
                                        {-5, ramp_samples(2)},
                                        {576, ramp_samples(2)},
                                        {2, ramp_samples(2), 100},
                                        {3, ramp_samples(2)}},
                                       false);
    f.sound.parse_42f4c0(bank.data(), bank.size(), 3);
    EXPECT_TRUE(f.sound.effect_buffer(1).samples);
    EXPECT_EQ(f.sound.effect_buffer(1).voices.size(), 2u);
    EXPECT_FALSE(f.sound.effect_buffer(576).samples);
    EXPECT_FALSE(f.sound.layer_buffer(576).samples);
    EXPECT_FALSE(f.sound.effect_buffer(2).samples);
    EXPECT_FALSE(f.sound.effect_buffer(3).samples);
    const std::vector<std::string> expected = {"sound bank: id 700 outside the sound table",
                                               "sound bank: id -5 outside the sound table",
                                               "sound bank: entry beyond the file"};
    EXPECT_EQ(f.sound.errors(), expected);

    f.sound.parse_42f4c0(bank.data(), bank.size(), 5);
    ASSERT_TRUE(f.sound.layer_buffer(576).samples);
    EXPECT_EQ(f.sound.layer_buffer(576).voices.size(), 1u);
    EXPECT_EQ(f.sound.counters().replaced, 0u);
    f.sound.parse_42f4c0(bank.data(), bank.size(), 5);
    EXPECT_EQ(f.sound.counters().replaced, 2u);  // ids 1 and 576 of the second array
}

// An unload releases the slot's buffers whole: samples, default frequency
// and voices (a playing one included) go, and the ids leave the slot.
TEST(PcSoundTest, UnloadReleasesSamplesFrequencyAndVoices) {
    SoundFixture f;
    f.load(0);
    f.sound.effect_volume = 128;
    f.sound.effect_42f0d0(1);
    ASSERT_EQ(f.sound.effect_buffer(1).voices.size(), 2u);
    ASSERT_EQ(f.sound.effect_buffer(1).voices[0].state, 1);
    f.sound.unload_4278d0(0);
    for (std::uint32_t id : {1u, 2u, 3u}) {
        const PcSound::Buffer& b = f.sound.effect_buffer(id);
        EXPECT_FALSE(b.samples) << id;
        EXPECT_EQ(b.default_frequency, 0u) << id;
        EXPECT_TRUE(b.voices.empty()) << id;
        EXPECT_FALSE(f.sound.holds_effect(id)) << id;
    }
    EXPECT_EQ(f.sound.slot_bank(0), 255);
    EXPECT_EQ(f.sound.counters().unloads, 1u);
}

TEST(PcSoundTest, SlotFiveBuffersSurviveUnload) {
    SoundFixture f;
    f.load(0x502);  // LAYERS into slot 5
    ASSERT_TRUE(f.sound.layer_buffer(10).samples);
    f.sound.unload_4278d0(5);
    EXPECT_EQ(f.sound.slot_bank(5), 255);
    EXPECT_TRUE(f.sound.layer_buffer(10).samples);
    f.sound.unload_4278d0(0x8C);  // low 7 bits: 12
    EXPECT_EQ(f.sound.errors().back(), "4278D0: slot outside the 12 slots");
}

TEST(PcSoundTest, EffectVolumeAndLevelGiveTheVoiceVolume) {
    struct Case {
        std::int32_t effect_volume;
        std::uint16_t level;
        std::int32_t target;
        std::int32_t volume;  // a target outside -10000..0 leaves the volume
        std::uint64_t plays;
    };
    const Case cases[] = {{128, 15, 0, 0, 1},        {128, 14, -300, -300, 1}, {65, 15, -588, -588, 1},
                          {2, 0, -8112, -8112, 1},   {128, 20, 1500, 0, 1},    {1, 15, 0, 0, 0}};
    for (const Case& c : cases) {
        SoundFixture f;
        f.tables.ids[1].level = c.level;
        f.load(0);
        f.sound.effect_volume = c.effect_volume;
        f.sound.play_42f1a0(1);
        const PcSound::Voice& v = f.sound.effect_buffer(1).voices[0];
        EXPECT_EQ(f.sound.counters().plays, c.plays) << c.effect_volume;
        EXPECT_EQ(f.sound.counters().unmapped + f.sound.counters().saturated, 0u);
        EXPECT_EQ(v.state, c.plays);
        EXPECT_EQ(v.target_volume, c.target) << c.effect_volume << " " << c.level;
        EXPECT_EQ(v.volume, c.volume) << c.effect_volume << " " << c.level;
    }
}

TEST(PcSoundTest, UnmappedAndSaturatedPlaysAreCountedAndListed) {
    SoundFixture f;
    f.load(0);
    f.sound.effect_42f0d0(7);
    f.sound.effect_42f0d0(7);
    f.sound.effect_42f0d0(0x1F);
    f.sound.effect_42f0d0(1193);
    for (int k = 0; k < 3; ++k) f.sound.effect_42f0d0(2);
    EXPECT_EQ(f.sound.counters().effects, 7u);
    EXPECT_EQ(f.sound.counters().unmapped, 3u);
    EXPECT_EQ(f.sound.counters().plays, 2u);
    EXPECT_EQ(f.sound.counters().saturated, 1u);
    const std::string status = f.sound.status();
    EXPECT_TRUE(status.ends_with(" unmapped: 7x2 1fx1")) << status;
}

// Plays and stops of ids past the sound table, of an id a bank names but
// whose file holds no samples for it, and of an id no bank names: none of
// them touches a voice, and only a play past the table is an error.
TEST(PcSoundTest, EffectsOnIdsWithoutSamplesTouchNoVoice) {
    struct Case {
        std::uint32_t code;
        bool error;
        std::uint64_t unmapped;
    };
    const Case cases[] = {{0x8000 | 577, false, 0}, {0x8000 | 0x7FF, false, 0}, {0x8000 | 3, false, 0},
                          {0x8000 | 7, false, 0},   {577, true, 0},             {0x7FF, true, 0},
                          {576, false, 1},          {3, false, 1}};
    for (const Case& c : cases) {
        SoundFixture f;
        f.files["ALPHA"] = write_sound_bank({{1, ramp_samples(8)}, {2, ramp_samples(8)}});
        f.load(0);
        f.sound.effect_volume = 128;
        f.sound.effect_42f0d0(1);
        ASSERT_EQ(f.sound.effect_buffer(1).voices[0].state, 1);
        f.sound.effect_42f0d0(c.code);
        EXPECT_EQ(f.sound.effect_buffer(1).voices[0].state, 1) << c.code;
        EXPECT_EQ(f.sound.counters().stops, 0u) << c.code;
        EXPECT_EQ(f.sound.counters().plays, 1u) << c.code;
        EXPECT_EQ(f.sound.counters().unmapped, c.unmapped) << c.code;
        EXPECT_EQ(!f.sound.errors().empty() && f.sound.errors().back() == "42F1A0: id outside the sound table",
                  c.error)
            << c.code;
    }
}

TEST(PcSoundTest, StereoPairPlaysBothSidesAndStopFades) {
    SoundFixture f;
    f.load(0);
    f.sound.effect_volume = 128;
    f.sound.effect_42f0d0(0x4801);  // ids 1 and 2, looping
    const PcSound::Voice& right = f.sound.effect_buffer(1).voices[0];
    const PcSound::Voice& left = f.sound.effect_buffer(2).voices[0];
    EXPECT_EQ(right.pan, 1000);
    EXPECT_EQ(left.pan, -1000);
    EXPECT_EQ(right.loop, 1);
    EXPECT_EQ(left.loop, 1);

    // A second time of 0 stops at once.
    f.sound.effect_42f0d0(0x8002);
    EXPECT_EQ(left.state, 0);
    EXPECT_EQ(f.sound.counters().stops, 1u);

    // 500 ms: the volume falls linearly to -10000, then the voice stops.
    PcSound::Voice& v = f.sound.effect_buffer(1).voices[0];
    v.second_time = 500.0f;
    v.volume = -1000;
    f.clock.t = 1000.0;
    f.sound.effect_42f0d0(0x8001);
    EXPECT_EQ(v.state, 1);
    EXPECT_EQ(f.sound.stop_list_size(), 1u);
    const std::pair<double, std::int32_t> steps[] = {{1250.0, -5500}, {1500.0, -10000}};
    for (const auto& [t, volume] : steps) {
        f.clock.t = t;
        f.sound.fades_412120();
        EXPECT_EQ(v.volume, volume);
        EXPECT_EQ(v.state, 1);
    }
    f.clock.t = 1500.5;
    f.sound.fades_412120();
    EXPECT_EQ(v.state, 0);
    EXPECT_EQ(f.sound.stop_list_size(), 0u);
    EXPECT_EQ(f.sound.counters().fades, 2u);
}

// Starting a voice: which of volume, frequency and pan it takes, and the
// start list for a voice with a second time.
TEST(PcSoundTest, StartingAVoiceTakesOnlyValuesInTheirRanges) {
    struct Case {
        const char* what;
        std::int32_t volume, frequency, pan;
        float second;
        std::int32_t want_volume;
        std::uint32_t want_frequency;
        std::int32_t want_pan;
        std::size_t starts;
    };
    // The voice held volume -5, frequency 12345 and pan 7; the buffer's own
    // frequency is 48000.
    const Case cases[] = {
        {"all in range", -300, 22050, -200, 0.0f, -300, 22050, -200, 0},
        {"frequency -1 keeps", 0, -1, 0, 0.0f, 0, 12345, 0, 0},
        {"frequency 0: the buffer's", 0, 0, 0, 0.0f, 0, 48000, 0, 0},
        {"frequency 99 keeps", 0, 99, 0, 0.0f, 0, 12345, 0, 0},
        {"frequency 100", 0, 100, 0, 0.0f, 0, 100, 0, 0},
        {"frequency 200000", 0, 200000, 0, 0.0f, 0, 200000, 0, 0},
        {"frequency 200001 keeps", 0, 200001, 0, 0.0f, 0, 12345, 0, 0},
        {"pan 10000", 0, -1, 10000, 0.0f, 0, 12345, 10000, 0},
        {"pan 10001 keeps", 0, -1, 10001, 0.0f, 0, 12345, 7, 0},
        {"pan -10000", 0, -1, -10000, 0.0f, 0, 12345, -10000, 0},
        {"pan -10001 keeps", 0, -1, -10001, 0.0f, 0, 12345, 7, 0},
        {"volume -10000", -10000, -1, 0, 0.0f, -10000, 12345, 0, 0},
        {"volume -10001 keeps", -10001, -1, 0, 0.0f, -5, 12345, 0, 0},
        {"volume 1 keeps", 1, -1, 0, 0.0f, -5, 12345, 0, 0},
        {"a second time: silent on the start list", -300, -1, 0, 0.5f, -10000, 12345, 0, 1},
    };
    for (const Case& c : cases) {
        SoundFixture f;
        f.load(0);
        f.clock.t = 250.0;
        PcSound::Buffer& b = f.sound.effect_buffer(1);
        ASSERT_EQ(b.default_frequency, 48000u) << c.what;
        b.voices[0].volume = -5;
        b.voices[0].frequency = 12345;
        b.voices[0].pan = 7;
        EXPECT_EQ(f.sound.play_412770(b, true, c.volume, c.frequency, c.pan, 100.0f, c.second), 0) << c.what;
        const PcSound::Voice& v = b.voices[0];
        EXPECT_EQ(v.state, 1) << c.what;
        EXPECT_EQ(v.loop, 1) << c.what;
        EXPECT_EQ(v.volume, c.want_volume) << c.what;
        EXPECT_EQ(v.target_volume, c.volume) << c.what;
        EXPECT_EQ(v.frequency, c.want_frequency) << c.what;
        EXPECT_EQ(v.pan, c.want_pan) << c.what;
        EXPECT_EQ(f.sound.start_list_size(), c.starts) << c.what;
        if (c.starts != 0) {
            EXPECT_EQ(v.fade_start, 250.0) << c.what;
        }
    }
    // The next voice, then none: -1 and a saturated play; no samples: the
    // no-sample answer.
    SoundFixture f;
    f.load(0);
    PcSound::Buffer& b = f.sound.effect_buffer(1);
    ASSERT_EQ(b.voices.size(), 2u);
    EXPECT_EQ(f.sound.play_412770(b, false, 0, -1, 0, 0.0f, 0.0f), 0);
    EXPECT_EQ(f.sound.play_412770(b, false, 0, -1, 0, 0.0f, 0.0f), 1);
    EXPECT_EQ(b.voices[1].loop, 0);
    EXPECT_EQ(f.sound.play_412770(b, false, 0, -1, 0, 0.0f, 0.0f), -1);
    EXPECT_EQ(f.sound.counters().saturated, 1u);
    PcSound::Buffer empty;
    empty.voices.resize(2);
    EXPECT_EQ(f.sound.play_412770(empty, false, 0, -1, 0, 0.0f, 0.0f), static_cast<std::int32_t>(0x800401F0u));
    EXPECT_EQ(empty.voices[0].state, 0);
}

// The start fade over the first time; the stops at once and with a fade,
// of one voice or all; the stop list's 32 entries; a slot's stop.
TEST(PcSoundTest, StartFadeStopsAndTheStopListsLimit) {
    SoundFixture f;
    f.load(0);
    PcSound::Buffer& b = f.sound.effect_buffer(1);
    f.clock.t = 1000.0;
    ASSERT_EQ(f.sound.play_412770(b, false, -300, -1, 0, 400.0f, 500.0f), 0);
    PcSound::Voice& v = b.voices[0];
    v.volume = -1000;
    // r = (T - e) / T of the volume so far, while e <= T; then the entry
    // leaves the list and the volume stays.
    const std::pair<double, std::int32_t> steps[] = {{1200.0, -5500}, {1400.0, -10000}};
    for (const auto& [t, volume] : steps) {
        f.clock.t = t;
        f.sound.fades_412120();
        EXPECT_EQ(v.volume, volume) << t;
        EXPECT_EQ(f.sound.start_list_size(), 1u) << t;
    }
    v.volume = -700;
    f.clock.t = 1400.5;
    f.sound.fades_412120();
    EXPECT_EQ(v.volume, -700);
    EXPECT_EQ(f.sound.start_list_size(), 0u);
    EXPECT_EQ(v.state, 1);
    // A first time of 0 at once: no finite ratio, the volume stays.
    ASSERT_EQ(f.sound.play_412770(b, false, -300, -1, 0, 0.0f, 500.0f), 1);
    b.voices[1].volume = -2000;
    f.sound.fades_412120();
    EXPECT_EQ(b.voices[1].volume, -2000);

    // Stops at once: one voice, a voice past the buffer's, all.
    f.sound.stop_412880(b, 1);
    EXPECT_EQ(b.voices[1].state, 0);
    EXPECT_EQ(b.voices[0].state, 1);
    f.sound.stop_412880(b, 2);
    EXPECT_EQ(b.voices[0].state, 1);
    b.voices[0].position = 3.0;
    f.sound.stop_412880(b, -1);
    EXPECT_EQ(b.voices[0].state, 0);
    EXPECT_EQ(b.voices[0].position, 0.0);

    // With a fade: a voice with a second time joins the stop list and plays
    // on; one without stops at once; a voice past the buffer's is left.
    f.sound.play_412770(b, false, -300, -1, 0, 0.0f, 0.0f);
    f.sound.play_412770(b, false, -300, -1, 0, 0.0f, 0.0f);
    b.voices[0].second_time = 300.0f;
    f.sound.stop_4129c0(b, 2);
    EXPECT_EQ(f.sound.stop_list_size(), 0u);
    f.sound.stop_4129c0(b, -1);
    EXPECT_EQ(f.sound.stop_list_size(), 1u);
    EXPECT_EQ(b.voices[0].state, 1);
    EXPECT_EQ(b.voices[0].target_volume, -300);
    EXPECT_EQ(b.voices[1].state, 0);

    // The stop list holds 32 (the voice above and 31 more): a 33rd voice
    // with a fade is left playing, and stays so once the others stopped.
    PcSound::Buffer many;
    many.samples = b.samples;
    many.voices.resize(40);
    for (PcSound::Voice& w : many.voices) {
        w.state = 1;
        w.second_time = 100.0f;
    }
    for (std::int32_t n = 0; n < 31; ++n) f.sound.stop_4129c0(many, n);
    EXPECT_EQ(f.sound.stop_list_size(), 32u);
    f.sound.stop_4129c0(many, 31);
    EXPECT_EQ(f.sound.stop_list_size(), 32u);
    EXPECT_EQ(many.voices[31].fade_start, 0.0);
    f.clock.t = 5000.0;
    f.sound.fades_412120();  // every fade long over: all stopped, the list empty
    EXPECT_EQ(f.sound.stop_list_size(), 0u);
    EXPECT_EQ(many.voices[30].state, 0);
    EXPECT_EQ(many.voices[31].state, 1);
    EXPECT_EQ(b.voices[0].state, 0);

    // A slot's stop: the voices of its sounds only.
    f.load(0x101);  // BETA into slot 1
    ASSERT_EQ(f.sound.id_slot(4), 1);
    ASSERT_EQ(f.sound.id_slot(1), 0);
    f.sound.play_42f1a0(1);
    f.sound.play_42f1a0(4);
    f.sound.play_42f1a0(5);
    f.sound.stop_slot_42f160(1);
    EXPECT_EQ(f.sound.effect_buffer(4).voices[0].state, 0);
    EXPECT_EQ(f.sound.effect_buffer(5).voices[0].state, 0);
    EXPECT_EQ(f.sound.effect_buffer(1).voices[0].state, 1);
}

TEST(PcSoundTest, MixAddsExactInterpolatedSums) {
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uint32_t frequency;
        std::vector<double> left;  // the right side carries the same unless panned
        double right_scale;
        double left_scale;
        std::uint8_t state_after;
        double position = 0.0;  // where the voice is put before the mix
    };
    const double quiet = std::pow(10.0, -0.5);
    const std::vector<Case> cases = {
        {"one sample a frame, ends at N", 1, 48000, {0, 1000, 2000, 3000, 0, 0}, 1.0, 1.0, 0},
        {"half steps hold the last sample", 1, 24000, {0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0}, 1.0, 1.0, 0},
        {"a loop wraps toward sample 0", 0x801, 24000, {0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500}, 1.0,
         1.0, 1},
        {"a loop past N keeps the overshoot", 0x801, 36000, {0, 750, 1500, 2250, 3000, 750, 500, 1250, 2000}, 1.0, 1.0,
         1},
        {"pan right lowers the left side", 0x1001, 48000, {0, 1000, 2000, 3000}, 1.0, quiet, 1},
        {"pan left lowers the right side", 0x2001, 48000, {0, 1000, 2000, 3000}, quiet, 1.0, 1},
        // A loop from past its samples wraps into them; from no number at
        // all it starts again at 0.
        {"a loop from past N wraps into the samples", 0x801, 48000, {1500, 2500, 1500, 500, 1500}, 1.0, 1.0, 1, 5.5},
        {"a loop from no number starts at 0", 0x801, 48000, {0, 1000, 2000, 3000, 0}, 1.0, 1.0, 1,
         std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SoundFixture f;
        f.load(0);
        f.sound.effect_volume = 128;
        f.sound.effect_42f0d0(c.code);
        f.sound.effect_buffer(1).voices[0].frequency = c.frequency;
        f.sound.effect_buffer(1).voices[0].position = c.position;
        std::vector<double> acc(2 * c.left.size(), 1.0);
        f.sound.mix_add(acc.data(), c.left.size());
        for (std::size_t j = 0; j < c.left.size(); ++j) {
            EXPECT_DOUBLE_EQ(acc[2 * j], 1.0 + c.left_scale * c.left[j]) << c.name << " frame " << j;
            EXPECT_DOUBLE_EQ(acc[2 * j + 1], 1.0 + c.right_scale * c.left[j]) << c.name << " frame " << j;
        }
        EXPECT_EQ(f.sound.effect_buffer(1).voices[0].state, c.state_after) << c.name;
        EXPECT_EQ(f.sound.counters().frames_mixed, c.left.size());
    }
}

TEST(PcSoundTest, MixOfAnEmptySampleVectorStopsItsVoices) {
    SoundFixture f;
    f.files["ALPHA"] = write_sound_bank({{1, {}}});
    f.load(0);
    f.sound.effect_volume = 128;
    f.sound.effect_42f0d0(1);
    ASSERT_EQ(f.sound.effect_buffer(1).voices[0].state, 1);
    double acc[4] = {};
    f.sound.mix_add(acc, 2);
    EXPECT_EQ(f.sound.effect_buffer(1).voices[0].state, 0);
    EXPECT_EQ(acc[0] + acc[1] + acc[2] + acc[3], 0.0);
}

// Channel 0 on ICS sound 0x20 with the LAYERS bank in slot 5.
struct IcsFixture : SoundFixture {
    IcsFixture() {
        load(0x502);
        sound.ics_42eff0(0, 0x20, 0xA5000000);
        sound.ics_42eff0(0, 127, 0xA5100000);
    }
    void ticks(int n) {
        for (int k = 0; k < n; ++k) sound.tick_42f330();
    }
};

// The parameter commands on a channel's words; an unknown command and a
// control value the channel holds already change nothing.
TEST(PcSoundTest, ParameterCommandsSetTheirWordsOnly) {
    struct Case {
        const char* what;
        std::uint32_t value, command;
        std::int32_t volume, pitch_offset, pan_offset, control;
    };
    // The channel starts at volume 127, pitch offset 0x1234560 (low ten
    // bits 0x160), pan offset 5, control 0.
    const Case cases[] = {
        {"volume", 90, 0xA5100000, 90, 0x1234560, 5, 0},
        {"pan offset", 0xFFFFFFC0u, 0xA5200000, 127, 0x1234560, -64, 0},
        {"control", 50, 0xA6000000, 127, 0x1234560, 5, 50},
        {"pitch offset's high part", 3, 0xA7000000, 127, (3 << 10) | 0x160, 5, 0},
        {"pitch offset's low part", 0x21, 0xA7100000, 127, 0x1234400 | (0x21 << 4), 5, 0},
        {"an unknown command", 77, 0xA7200000, 127, 0x1234560, 5, 0},
        {"an unknown family", 77, 0xA4000000, 127, 0x1234560, 5, 0},
    };
    for (const Case& c : cases) {
        IcsFixture f;
        f.sound.ics_42eff0(0, 0x1234560 >> 10, 0xA7000000);
        f.sound.ics_42eff0(0, 0x16, 0xA7100000);
        f.sound.ics_42eff0(0, 5, 0xA5200000);
        const PcSound::Channel& ch = f.sound.channel(0);
        ASSERT_EQ(ch.pitch_offset, 0x1234560) << c.what;
        const std::uint64_t params = f.sound.counters().ics_params;
        f.sound.ics_42eff0(0, c.value, c.command);
        EXPECT_EQ(ch.volume, c.volume) << c.what;
        EXPECT_EQ(ch.pitch_offset, c.pitch_offset) << c.what;
        EXPECT_EQ(ch.pan_offset, c.pan_offset) << c.what;
        EXPECT_EQ(ch.control, c.control) << c.what;
        EXPECT_EQ(ch.ics_id, 0x20) << c.what;
        EXPECT_EQ(f.sound.counters().ics_params, params + 1) << c.what;
    }
}

// Unloading every slot: those that hold a bank, all but slot 5; the phase
// goes back to 0.
TEST(PcSoundTest, UnloadAllLeavesSlotFive) {
    SoundFixture f;
    f.load(0);      // ALPHA into slot 0
    f.load(0x101);  // BETA into slot 1
    f.load(0x502);  // LAYERS into slot 5
    ASSERT_EQ(f.sound.slot_bank(0), 0);
    ASSERT_EQ(f.sound.slot_bank(1), 1);
    ASSERT_EQ(f.sound.slot_bank(5), 2);
    const std::uint64_t unloads = f.sound.counters().unloads;
    f.sound.unload_all_4276b0();
    EXPECT_EQ(f.sound.slot_bank(0), 255);
    EXPECT_EQ(f.sound.slot_bank(1), 255);
    EXPECT_EQ(f.sound.slot_bank(5), 2);
    EXPECT_EQ(f.sound.counters().unloads, unloads + 2);
    EXPECT_EQ(f.sound.id_slot(1), 255);
    EXPECT_EQ(f.sound.id_slot(4), 255);
    EXPECT_TRUE(f.sound.layer_buffer(10).samples);
    EXPECT_EQ(f.sound.phase(), 0u);
    EXPECT_TRUE(f.sound.errors().empty());
}

TEST(PcSoundTest, SilentLayerNeverStartsAndStartsWithinFourFramesOnceAudible) {
    IcsFixture f;
    f.ticks(8);
    EXPECT_EQ(f.sound.channel(0).layers[0].voice, -1);
    EXPECT_EQ(f.sound.counters().ics_starts, 0u);

    f.sound.ics_42eff0(0, 50, 0xA6000000);
    EXPECT_EQ(f.sound.channel(0).layers[0].level, 63);  // 127 x 50 / 100
    f.ticks(4);
    EXPECT_EQ(f.sound.channel(0).layers[0].voice, 0);
    EXPECT_EQ(f.sound.counters().ics_starts, 1u);
    EXPECT_EQ(f.sound.layer_buffer(10).voices[0].state, 1);
    EXPECT_EQ(f.sound.layer_buffer(10).voices[0].loop, 1);

    f.sound.ics_42eff0(0, 0, 0xA6000000);
    f.ticks(4);
    EXPECT_EQ(f.sound.channel(0).layers[0].voice, -1);
    EXPECT_EQ(f.sound.counters().ics_stops, 1u);
    EXPECT_EQ(f.sound.layer_buffer(10).voices[0].state, 0);
    EXPECT_EQ(f.sound.counters().ticks, 4u);
}

// An audible layer starts only from an effect volume of 2: below it the
// channel ticks leave it silent.
TEST(PcSoundTest, AudibleLayerStartsOnlyFromAnEffectVolumeOfTwo) {
    for (const std::int32_t effect_volume : {1, 2}) {
        IcsFixture f;
        f.sound.effect_volume = effect_volume;
        f.sound.ics_42eff0(0, 50, 0xA6000000);
        f.ticks(4);
        const bool starts = effect_volume >= 2;
        EXPECT_EQ(f.sound.channel(0).layers[0].voice, starts ? 0 : -1) << effect_volume;
        EXPECT_EQ(f.sound.counters().ics_starts, starts ? 1u : 0u) << effect_volume;
        EXPECT_EQ(f.sound.layer_buffer(10).voices[0].state, starts ? 1 : 0) << effect_volume;
    }
}

// A layer's voice takes its volume when the level changed and the gain is a
// number: a negative level (whose logarithm is none) leaves the volume the
// start gave, a control giving the same level leaves one set since (the
// level curve is flat from x = 100 on).
TEST(PcSoundTest, LayerVolumeIsWrittenForAChangedLevelOfANumberGain) {
    struct Case {
        const char* name;
        std::int16_t level;  // the level curve's top, from x = 100 on
        std::int32_t started;  // the voice's volume once started
    };
    const Case cases[] = {{"level 127", 127, -588}, {"level -127", -127, -10000}};
    for (const Case& c : cases) {
        IcsFixture f;
        for (int k = 1; k < 8; ++k) put16(f.tables.layers[0], 78 + 4 * k, c.level);
        f.sound.ics_42eff0(0, 100, 0xA6000000);
        f.ticks(4);
        ASSERT_EQ(f.sound.channel(0).layers[0].voice, 0) << c.name;
        PcSound::Voice& voice = f.sound.layer_buffer(10).voices[0];
        EXPECT_EQ(voice.volume, c.started) << c.name;
        voice.volume = -1234;
        f.sound.ics_42eff0(0, 200, 0xA6000000);
        f.ticks(4);
        EXPECT_EQ(voice.volume, -1234) << c.name;
        f.sound.ics_42eff0(0, 50, 0xA6000000);
        f.ticks(4);
        EXPECT_EQ(voice.volume, c.level > 0 ? -1197 : -1234) << c.name;
    }
}

// A layer voice whose buffer was loaded again with fewer voices than its
// index is written, stopped or faded by no channel entry: the buffer's one
// voice keeps what it holds, and no fade is started (the layer's stops fade
// over a second).
TEST(PcSoundTest, LayerVoicePastItsReloadedBuffersVoicesIsLeftAlone) {
    enum class End { Definition, Silence };
    for (const End end : {End::Definition, End::Silence}) {
        SoundFixture f;
        f.tables.ids[10].slot5_voices = 2;
        f.tables.ics.push_back({0x21, 0, 1});
        put16(f.tables.layers[0], 6, 1000);
        f.load(0x502);
        f.sound.ics_42eff0(0, 0x20, 0xA5000000);
        f.sound.ics_42eff0(0, 127, 0xA5100000);
        f.sound.layer_buffer(10).voices[0].state = 1;  // the layer takes voice 1
        f.sound.ics_42eff0(0, 50, 0xA6000000);
        for (int k = 0; k < 4; ++k) f.sound.tick_42f330();
        ASSERT_EQ(f.sound.channel(0).layers[0].voice, 1);

        f.tables.ids[10].slot5_voices = 1;
        f.sound.unload_4278d0(5);
        f.load(0x502);
        PcSound::Buffer& buffer = f.sound.layer_buffer(10);
        ASSERT_EQ(buffer.voices.size(), 1u);
        buffer.voices[0].state = 1;
        buffer.voices[0].volume = -1234;
        buffer.voices[0].frequency = 12345;
        buffer.voices[0].pan = 4321;
        const std::uint64_t fades = f.sound.counters().fades;
        // A new level and pitch to write.
        f.sound.ics_42eff0(0, 70, 0xA6000000);
        f.sound.ics_42eff0(0, 12, 0xA7000000);
        for (int k = 0; k < 4; ++k) f.sound.tick_42f330();
        ASSERT_EQ(f.sound.channel(0).layers[0].voice, 1);
        if (end == End::Definition) {
            f.sound.ics_42eff0(0, 0x21, 0xA5000000);
            EXPECT_EQ(f.sound.channel(0).ics_id, 0x21);
        } else {
            f.sound.ics_42eff0(0, 0, 0xA6000000);
            for (int k = 0; k < 4; ++k) f.sound.tick_42f330();
            EXPECT_EQ(f.sound.counters().ics_stops, 1u);
        }
        for (int k = 0; k < 4; ++k) f.sound.tick_42f330();
        EXPECT_EQ(f.sound.channel(0).layers[0].voice, -1);
        EXPECT_EQ(buffer.voices[0].state, 1);
        EXPECT_EQ(buffer.voices[0].volume, -1234);
        EXPECT_EQ(buffer.voices[0].frequency, 12345u);
        EXPECT_EQ(buffer.voices[0].pan, 4321);
        EXPECT_EQ(f.sound.counters().fades, fades);
    }
}

TEST(PcSoundTest, PanSumSelectsSideOnlyWithinOneStep) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{63, 0}, {64, 10000}, {-64, -10000}, {127, 10000},
                                                           {128, 777}, {-128, 777}};
    for (const auto& [offset, pan] : cases) {
        IcsFixture f;
        f.sound.layer_buffer(10).voices[0].pan = 777;
        f.sound.ics_42eff0(0, static_cast<std::uint32_t>(offset), 0xA5200000);
        f.sound.ics_42eff0(0, 50, 0xA6000000);
        f.ticks(4);
        ASSERT_EQ(f.sound.channel(0).layers[0].voice, 0);
        // The play itself sets pan 0 before the layer's pan is written.
        EXPECT_EQ(f.sound.layer_buffer(10).voices[0].pan, pan == 777 ? 0 : pan) << offset;
    }
}

TEST(PcSoundTest, FrequencyFollowsPitchOffsetWithoutUndefinedConversions) {
    struct Case {
        const char* name;
        std::uint32_t coarse;
        std::uint32_t frequency;
    };
    const Case cases[] = {
        {"no offset plays the ICS base", 0, 22050},
        {"twelve semitones up doubles it", 12, 44100},
        {"an infinite result changes nothing", 0x1FFFFF, 12345},
        {"a result of 0 takes the default", 0x200000, 48000},
        {"38 semitones up is within the highest", 38, 198002},
        {"39 semitones up is past the highest: unchanged", 39, 12345},
    };
    for (const Case& c : cases) {
        IcsFixture f;
        f.sound.layer_buffer(10).voices[0].frequency = 12345;
        f.sound.ics_42eff0(0, c.coarse, 0xA7000000);
        f.sound.ics_42eff0(0, 50, 0xA6000000);
        f.ticks(4);
        ASSERT_EQ(f.sound.channel(0).layers[0].voice, 0) << c.name;
        EXPECT_EQ(f.sound.layer_buffer(10).voices[0].frequency, c.frequency) << c.name;
    }
}

TEST(PcSoundTest, CurveProductAndSumWrapAsGameWords) {
    IcsFixture f;
    IcsLayer& layer = f.tables.layers[0];
    // Pitch from -32768 semitones at x = -30000 to +32767 at x = 30000.
    put16(layer, 12, -30000);
    put16(layer, 14, -32768);
    put16(layer, 20, 30000);
    put16(layer, 22, 32767);
    for (int k = 2; k < 8; ++k) put16(layer, 12 + 8 * k, 30000);
    f.sound.ics_42eff0(0, 29999, 0xA6000000);
    const std::int64_t y0 = -32768LL * 1024, y1 = 32767LL * 1024;
    const std::uint32_t product = static_cast<std::uint32_t>((y1 - y0) * 59999);
    const std::int32_t quotient = static_cast<std::int32_t>(product) / 60000;
    const std::int32_t expected = static_cast<std::int32_t>(static_cast<std::uint32_t>(y0) + static_cast<std::uint32_t>(quotient));
    EXPECT_EQ(f.sound.channel(0).layers[0].pitch, expected);
    EXPECT_NE(expected, static_cast<std::int32_t>(y0 + (y1 - y0) * 59999 / 60000));  // it did wrap
}

TEST(PcSoundTest, DefinitionChangeStopsLayerVoicesAndUnknownIdKeepsTheOld) {
    IcsFixture f;
    f.sound.ics_42eff0(0, 50, 0xA6000000);
    f.ticks(4);
    ASSERT_EQ(f.sound.channel(0).layers[0].voice, 0);
    f.sound.ics_42eff0(0, 0x99, 0xA5000000);
    EXPECT_EQ(f.sound.channel(0).layers[0].voice, -1);
    EXPECT_EQ(f.sound.layer_buffer(10).voices[0].state, 0);
    EXPECT_EQ(f.sound.channel(0).ics_id, 0x20);
    f.sound.ics_42eff0(17, 0, 0xA5100000);
    EXPECT_EQ(f.sound.errors().back(), "42EFF0: channel outside the 17 ICS channels");
}

// A silent layer's definition change stops no voice of its sound, and a
// control given a channel without a definition sets no level.
TEST(PcSoundTest, SilentLayersDefinitionChangeStopsNothing) {
    // The second definition goes into the table before a channel takes one:
    // a channel holds its definition where the table keeps it, and the
    // table is loaded once and never grows under a running sound.
    SoundFixture f;
    f.tables.ics.push_back({0x21, 0, 1});
    f.load(0x502);
    f.sound.ics_42eff0(0, 0x20, 0xA5000000);
    f.sound.ics_42eff0(0, 127, 0xA5100000);
    const auto ticks = [&](int n) {
        for (int k = 0; k < n; ++k) f.sound.tick_42f330();
    };
    f.sound.layer_buffer(10).voices[0].state = 1;  // not the layer's
    ASSERT_EQ(f.sound.channel(0).layers[0].voice, -1);
    f.sound.ics_42eff0(0, 0x21, 0xA5000000);
    EXPECT_EQ(f.sound.channel(0).ics_id, 0x21);
    EXPECT_EQ(f.sound.layer_buffer(10).voices[0].state, 1);

    f.sound.ics_42eff0(2, 127, 0xA5100000);
    f.sound.ics_42eff0(2, 50, 0xA6000000);
    ticks(4);
    EXPECT_EQ(f.sound.channel(2).control, 50);
    EXPECT_EQ(f.sound.channel(2).layers[0].level, 0);
    EXPECT_EQ(f.sound.channel(2).layers[0].voice, -1);
    EXPECT_EQ(f.sound.counters().ics_starts, 0u);
}

TEST(PcSoundTest, SameDefinitionAgainKeepsItsVoicesAndAnEmptyOneNeverPlays) {
    SoundFixture f;
    f.tables.ics.push_back({0x21, 0, 0});  // no layers
    f.load(0x502);
    for (const std::uint32_t c : {0u, 1u}) {
        f.sound.ics_42eff0(c, c == 0 ? 0x20 : 0x21, 0xA5000000);
        f.sound.ics_42eff0(c, 127, 0xA5100000);
        f.sound.ics_42eff0(c, 50, 0xA6000000);
    }
    for (int k = 0; k < 4; ++k) f.sound.tick_42f330();
    const PcSound::Channel& playing = f.sound.channel(0);
    ASSERT_EQ(playing.layers[0].voice, 0);
    ASSERT_EQ(playing.layers[0].level, 63);

    f.sound.ics_42eff0(0, 0x20, 0xA5000000);
    EXPECT_EQ(playing.layers[0].voice, 0);
    EXPECT_EQ(playing.layers[0].level, 63);
    EXPECT_EQ(f.sound.layer_buffer(10).voices[0].state, 1);
    EXPECT_EQ(f.sound.counters().fades, 0u);

    // The empty definition is taken, but its control and ticks touch no layer.
    const PcSound::Channel& empty = f.sound.channel(1);
    EXPECT_EQ(empty.ics_id, 0x21);
    EXPECT_EQ(empty.control, 50);
    EXPECT_EQ(empty.layers[0].level, 0);
    EXPECT_EQ(empty.layers[0].voice, -1);
    EXPECT_EQ(f.sound.counters().ics_starts, 1u);
}

// The channel entries taken by their own address leave every channel and
// voice alone for a channel or layer beyond the tables.
TEST(PcSoundTest, ChannelEntriesIgnoreAChannelOrLayerBeyondTheTables) {
    IcsFixture f;
    f.sound.ics_42eff0(0, 50, 0xA6000000);
    f.ticks(4);
    PcSound::Voice& voice = f.sound.layer_buffer(10).voices[0];
    ASSERT_EQ(voice.state, 1);
    voice.volume = -1234;
    voice.pan = 4321;
    voice.frequency = 12345;
    f.sound.ics_42eff0(0, 60, 0xA6000000);  // a new level to write
    const PcSound::LayerState before = f.sound.channel(0).layers[0];

    f.sound.definition_42f790(kIcsChannels, 0x20);
    f.sound.curves_42fa30(kIcsChannels);
    f.sound.volume_pan_42f850(kIcsChannels, 0);
    f.sound.volume_pan_42f850(0, kIcsLayersPerChannel);
    f.sound.frequency_42f980(kIcsChannels, 0);
    f.sound.frequency_42f980(0, kIcsLayersPerChannel);
    f.sound.volume_pan_42f850(0, 1);  // a layer the definition lacks
    f.sound.frequency_42f980(0, 1);
    EXPECT_EQ(voice.state, 1);
    EXPECT_EQ(voice.volume, -1234);
    EXPECT_EQ(voice.pan, 4321);
    EXPECT_EQ(voice.frequency, 12345u);
    const PcSound::LayerState& after = f.sound.channel(0).layers[0];
    EXPECT_EQ(after.voice, before.voice);
    EXPECT_EQ(after.level, before.level);
    EXPECT_EQ(after.previous_level, before.previous_level);
    EXPECT_EQ(f.sound.channel(0).ics_id, 0x20);

    // The same layer by its own index is written.
    f.sound.volume_pan_42f850(0, 0);
    EXPECT_NE(voice.volume, -1234);
}

TEST(PcSoundTest, LayerWithoutSampleHoldsTheNoSampleAnswerAndNeverIndexes) {
    IcsFixture f;
    f.tables.layers[0].bytes[0] = 11;  // sound 11 was never loaded
    f.sound.ics_42eff0(0, 50, 0xA6000000);
    f.ticks(4);
    EXPECT_EQ(f.sound.channel(0).layers[0].voice, kNoSampleVoice);
    EXPECT_EQ(f.sound.counters().ics_starts, 0u);
    f.sound.ics_42eff0(0, 0, 0xA6000000);
    f.ticks(4);
    EXPECT_EQ(f.sound.channel(0).layers[0].voice, -1);
    EXPECT_EQ(f.sound.counters().ics_stops, 1u);
}

TEST(PcSoundTest, ClearAllStopsEffectsButId64AndResetsControls) {
    IcsFixture f;
    f.tables.bank_ids[0] = 64;
    f.files["ALPHA"] = write_sound_bank({{64, ramp_samples(8)}, {2, ramp_samples(8)}, {3, ramp_samples(8)}});
    f.load(0);
    f.sound.effect_volume = 128;
    f.sound.effect_42f0d0(64);
    f.sound.effect_42f0d0(2);
    f.sound.ics_42eff0(0, 50, 0xA6000000);
    f.sound.clear_all_427630();
    EXPECT_EQ(f.sound.effect_buffer(64).voices[0].state, 1);
    EXPECT_EQ(f.sound.effect_buffer(2).voices[0].state, 0);
    EXPECT_EQ(f.sound.channel(0).control, 0);
    EXPECT_EQ(f.sound.channel(0).layers[0].level, 0);
}

TEST(PcSoundTest, StatusLineListsCountersSlotsChannelsAndErrors) {
    IcsFixture f;
    f.sound.ics_42eff0(0, 50, 0xA6000000);
    f.ticks(4);
    f.sound.effect_42f0d0(9);
    f.sound.request_427700(169);
    const std::string bytes = std::to_string(f.files["LAYERS"].size());
    EXPECT_EQ(f.sound.status(),
              "pc sound ready=1 requests=5 loads=1 bytes=" + bytes +
                  " unloads=0 effects=1 plays=0 stops=0 unmapped=1 saturated=0 ics_params=3 ics_starts=1"
                  " ics_stops=0 ticks=1 fades=0 replaced=0 slots: 5=LAYERS voice_set=4 channels: 0:20/x50/v127/p1"
                  " unmapped: 9x1 error: 427700: request 169 outside the 12 slots / bank table;");
}

TEST(PcSoundTest, StatusOfAFreshSoundListsNoSlotChannelOrUnmappedId) {
    const SoundTables tables = small_tables();
    FakeClock clock;
    const PcSound sound{tables, &clock};
    EXPECT_EQ(sound.status(),
              "pc sound ready=0 requests=0 loads=0 bytes=0 unloads=0 effects=0 plays=0 stops=0 unmapped=0"
              " saturated=0 ics_params=0 ics_starts=0 ics_stops=0 ticks=0 fades=0 replaced=0 slots: voice_set=4"
              " channels:");
}

TEST(PcSoundTest, NothingRunsUntilReady) {
    SoundFixture f;
    f.load(0);
    f.sound.effect_volume = 128;
    f.sound.effect_42f0d0(1);
    const std::uint64_t requests = f.sound.counters().requests;
    const std::size_t asked = f.asked.size();
    f.sound.ready = 0;
    f.sound.clear_all_427630();
    EXPECT_EQ(f.sound.effect_buffer(1).voices[0].state, 1);
    EXPECT_FALSE(f.sound.request_427700(0));
    f.sound.effect_42f0d0(1);
    f.sound.ics_42eff0(0, 1, 0xA5100000);
    f.sound.tick_42f330();
    EXPECT_TRUE(f.sound.load_42f620(0, "ALPHA"));
    EXPECT_EQ(f.sound.counters().requests, requests);
    EXPECT_EQ(f.sound.counters().effects, 1u);
    EXPECT_EQ(f.sound.counters().ics_params, 0u);
    EXPECT_EQ(f.asked.size(), asked);

    // Ready, a slot past the last is still never loaded; the last one is,
    // its file read on the second step.
    f.sound.ready = 1;
    EXPECT_TRUE(f.sound.load_42f620(kSoundSlots, "BETA"));
    EXPECT_TRUE(f.sound.load_42f620(kSoundSlots, "BETA"));
    EXPECT_EQ(f.asked.size(), asked);
    EXPECT_FALSE(f.sound.load_42f620(kSoundSlots - 1, "BETA"));
    EXPECT_EQ(f.asked.size(), asked);
    EXPECT_FALSE(f.sound.load_42f620(kSoundSlots - 1, "BETA"));
    ASSERT_EQ(f.asked.size(), asked + 1);
    EXPECT_EQ(f.asked.back(), "BETA");
    EXPECT_EQ(f.sound.slot_state(kSoundSlots - 1), 6u);
}

// Runs only in a child started with VLR_ICS_TRACE set: the period is read
// once a process.
TEST(IcsTraceChild, TracesTheAudibleChannels) {
    if (std::getenv("VLR_ICS_TRACE") == nullptr) GTEST_SKIP() << "child of IcsTrace.EveryNthTick";
    IcsFixture f;
    f.sound.ics_42eff0(0, 50, 0xA6000000);
    f.sound.ics_42eff0(1, 0x20, 0xA5000000);  // a definition, but no volume
    f.sound.ics_42eff0(2, 0x20, 0xA5000000);  // a volume, but a silent layer
    f.sound.ics_42eff0(2, 127, 0xA5100000);
    f.ticks(4 * 60);  // the channels' tick runs every fourth call: 60 of them
    std::fflush(stderr);
}

// Every Nth tick of the channels each channel with a definition and a
// volume writes one line with its layers; 0, no number or one past 32 bits
// traces every 60.
TEST(IcsTrace, EveryNthTick) {
    struct Case {
        const char* period;
        std::size_t lines;
    };
    for (const Case c : {Case{"4", 15}, Case{"25", 2}, Case{"0", 1}, Case{"often", 1}, Case{"4294967295", 0},
                         Case{"4294967296", 1}}) {
        SCOPED_TRACE(c.period);
        const auto result = velora::test_support::run_process(
            {velora::test_support::self_exe(), "--gtest_filter=IcsTraceChild.*"},
            {std::string("VLR_ICS_TRACE=") + c.period});
        ASSERT_EQ(result.exit_code, 0) << result.output;
        std::size_t lines = 0;
        for (std::size_t at = result.output.find("[ics] ch0 id=20 "); at != std::string::npos;
             at = result.output.find("[ics] ch0 id=20 ", at + 1))
            ++lines;
        EXPECT_EQ(lines, c.lines) << result.output;
        if (c.lines != 0) {
            EXPECT_NE(result.output.find("[ics] ch0 id=20 x=50 vol=127: [l0 sa lv63 v0 mb-1197 f22050 play1 n64]\n"),
                      std::string::npos)
                << result.output;
        }
        EXPECT_EQ(result.output.find("[ics] ch1 "), std::string::npos) << "a channel without a volume";
        EXPECT_EQ(result.output.find("[ics] ch3 "), std::string::npos) << "a channel without a definition";
        if (c.lines != 0) {
            EXPECT_NE(result.output.find("[ics] ch2 id=20 x=0 vol=127: [l0 sa lv0 v-1]\n"), std::string::npos)
                << "a silent layer: no voice to show";
        }
    }
}

}  // namespace
}  // namespace velora::platform
