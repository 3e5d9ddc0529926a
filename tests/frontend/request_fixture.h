// What the requests screen's tests, benchmark and fuzz target share: the
// game's tables and globals in a small guest memory of their own, a licence
// and a frontend owner, a text table, a font, the sprite bank the screen
// plays from, category files of request records, and a services record
// over all of it. Every value is made up here; the tests set what they
// look at.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "frontend/frontend_requests.h"
#include "install/category_files.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::request_fixture {

using u32 = std::uint32_t;
namespace rg = platform::request_guest;

// The request records of the four categories of one course: {type,
// parameter} each.
using Requests = std::array<std::vector<std::pair<u32, u32>>, 4>;

// A course's category file: the categories that hold records, sorted by
// the hash of their names; each record's word at byte 88 relocated to its
// two words, which follow the category's records.
inline std::vector<std::uint8_t> request_file(const Requests& requests) {
    static const char* const kNames[4] = {"REQUEST_NORMAL", "REQUEST_SPECIAL1", "REQUEST_SPECIAL2",
                                          "REQUEST_SPECIAL3"};
    std::vector<std::pair<u32, int>> order;
    for (int k = 0; k < 4; ++k)
        if (!requests[k].empty()) order.push_back({driving::runtime_category_hash_4f1260(kNames[k]), k});
    std::sort(order.begin(), order.end());
    u32 relocations = 0;
    for (const auto& [hash, k] : order) relocations += static_cast<u32>(requests[k].size());
    const u32 table = 8 + 8 * relocations;
    u32 block = table + 12 * static_cast<u32>(order.size()) + 12;
    std::vector<std::uint8_t> file(block, 0);
    auto put = [&](u32 offset, u32 value) {
        if (file.size() < offset + 4) file.resize(offset + 4, 0);
        std::memcpy(file.data() + offset, &value, 4);
    };
    put(0, static_cast<u32>(order.size()));
    put(4, relocations);
    u32 relocation = 0;
    for (std::size_t c = 0; c < order.size(); ++c) {
        const auto& records = requests[order[c].second];
        const u32 n = static_cast<u32>(records.size());
        put(table + 12 * static_cast<u32>(c), order[c].first);
        put(table + 12 * static_cast<u32>(c) + 4, n);
        put(table + 12 * static_cast<u32>(c) + 8, block);
        const u32 words = block + 116 * n;
        for (u32 e = 0; e < n; ++e) {
            put(block + 116 * e + 88, 0);  // the stored pointer; the relocation says where it points
            put(8 + 8 * relocation, block + 116 * e + 88);
            put(8 + 8 * relocation + 4, words + 8 * e);
            ++relocation;
            put(words + 8 * e, records[e].first);
            put(words + 8 * e + 4, records[e].second);
        }
        block = words + 8 * n;
    }
    file.resize(block, 0);
    return file;
}

// A text table file with `count` texts: text i is "T<i>" unless `texts`
// gives it.
inline std::vector<std::uint8_t> text_file(u32 count, const std::map<u32, std::string>& texts) {
    std::vector<std::string> strings(count);
    for (u32 i = 0; i < count; ++i) strings[i] = texts.count(i) ? texts.at(i) : "T" + std::to_string(i);
    std::vector<std::uint8_t> file(8 + 4 * (count + 1), 0);
    std::vector<u32> offsets;
    for (const std::string& s : strings) {
        offsets.push_back(static_cast<u32>(file.size()));
        for (char c : s) {
            file.push_back(static_cast<std::uint8_t>(c));
            file.push_back(0);
        }
        file.push_back(0);
        file.push_back(0);
    }
    std::memcpy(file.data(), "txet", 4);
    const u32 size = static_cast<u32>(file.size());
    std::memcpy(file.data() + 4, &size, 4);
    std::memcpy(file.data() + 8, offsets.data(), 4 * offsets.size());
    return file;
}

// Texts of the screen.
inline constexpr u32 kCaptionText = 2000;  // caption q is text 2000 + q

// The screen with its guest memory and services.
struct Screen {
    // Guest windows: the image's tables, its data around the screen centre,
    // the pixel tables, the frontend globals and the stage records.
    std::vector<std::uint8_t> tables = std::vector<std::uint8_t>(0x600, 0);    // 0x5CE700
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(0x3000, 0);     // 0x626000
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(0x100, 0);    // 0x69EF00
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(0x40, 0);    // 0x84B7C0
    std::vector<std::uint8_t> stages = std::vector<std::uint8_t>(0x4000, 0);   // 0x30000000
    platform::PcRaceMemory memory;
    std::vector<std::uint8_t> licence = std::vector<std::uint8_t>(1036, 0);
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);

    std::unique_ptr<platform::FrontendSprites> sprites = std::make_unique<platform::FrontendSprites>();
    platform::FrontendUiResources ui;
    platform::FrontendTextTable texts;
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    platform::FrontendInputSnapshot input;
    u32 input_word = 12;
    std::vector<platform::FrontendGlyph> glyphs;
    std::vector<u32> sounds;
    std::map<std::int32_t, std::vector<std::uint8_t>> files;  // category files by course code
    platform::FrontendRequestState state;
    platform::FrontendRequestServices s;

    Screen() {
        memory.map(0x5CE700, tables.data(), tables.size());
        memory.map(0x626000, data.data(), data.size());
        memory.map(0x69EF00, pixels.data(), pixels.size());
        memory.map(0x84B7C0, globals.data(), globals.size());
        memory.map(0x30000000, stages.data(), stages.size());
        sprites->bind_timing(0x44, std::vector<platform::FrontendSpriteTiming>(0x100, {300, 0, 64, 48, 0}));
        ui.sprites = sprites.get();
        ui.step = 1.0f / 60;
        ui.sound.user = this;
        ui.sound.play = [](void* user, u32 sound) {
            static_cast<Screen*>(user)->sounds.push_back(sound);
            return true;
        };
        const auto file = text_file(kCaptionText + 40, {{1122, "START"}, {1123, "GRADED"}, {897, "UNGRADED"}});
        texts.parse(file.data(), file.size());

        putf(rg::kCentreX, 320.0f);
        putf(rg::kCentreY, 240.0f);
        for (u32 p = 0; p < 16; ++p) {
            for (u32 d = 0; d < 4; ++d) put(rg::kNavigation + 16 * p + 4 * d, 0xFFFFFFFF);
            putf(rg::kCursorPositions + 8 * p, 10.0f * static_cast<float>(p));
            putf(rg::kCursorPositions + 8 * p + 4, -5.0f * static_cast<float>(p));
        }
        for (u32 k = 0; k < 4; ++k) {
            entry(rg::kListSprites, k, 0x4400E0 + k, k, k);
            entry(rg::kCategoryTitles, k, 0x4400D4, 50 + k, 50 + k);
            putf(rg::kRowPositions + 8 * k, 320.0f + 40.0f * static_cast<float>(k));
            putf(rg::kRowPositions + 8 * k + 4, 240.0f + 20.0f * static_cast<float>(k));
            putf(rg::kGradePositions + 8 * k, 400.0f + 40.0f * static_cast<float>(k));
            putf(rg::kGradePositions + 8 * k + 4, 240.0f + 20.0f * static_cast<float>(k));
        }
        put(rg::kCursorSprite, 0x4400C0);
        for (u32 i = 0; i < 15; ++i) {
            putf(rg::kStagePositions + 8 * i, -150.0f + 20.0f * static_cast<float>(i));
            putf(rg::kStagePositions + 8 * i + 4, 100.0f - 10.0f * static_cast<float>(i));
            put(rg::kStageCounts + 4 * i, 2);
        }
        put(rg::kRowCounts, 2);
        putf(rg::kGradeOffset, 12.0f);
        for (u32 g = 0; g < 7; ++g) entry(rg::kGradeSprites, g, 0x4400C8, 10 + g, 10 + g);
        for (u32 i = 0; i < 30; ++i) {
            put(rg::kPictureFrames + 4 * i, 100 + i);
            put(rg::kTitleFrames + 4 * i, 200 + i);
        }
        for (u32 j = 0; j < 3; ++j) {
            entry(rg::kFooters, j, 0x4400D8, 30 + j, 30 + j);
            entry(rg::kStartTitles, j, 0x4400D0, 40 + j, 40 + j);
        }
        for (u32 q = 0; q < 33; ++q) put(rg::kCaptionTexts + 4 * q, kCaptionText + q);
        for (u32 e = 0; e < 3; ++e) {
            putf(rg::kCaptionPositions + 8 * e, -100.75f);
            putf(rg::kCaptionPositions + 8 * e + 4, 40.5f + 20.0f * static_cast<float>(e));
        }
        const char format[] = "- %s";
        std::memcpy(data.data() + (rg::kCaptionFormat - 0x626000), format, sizeof format);
        // Every menu category's route: stage s is course 30 + s (course index s).
        for (u32 m = 0; m < 8; ++m) {
            put(rg::kStageRecords + 4 * m, 0x30000000 + 0x800 * m);
            for (u32 st = 0; st < 15; ++st) course(m, st, 30 + st);
        }
        settings(4);
        // Nothing graded.
        for (std::size_t i = rg::kLicenceGrades; i < licence.size(); ++i) licence[i] = 0x77;

        std::uint32_t ignored = 0;
        platform::frontend_requests_construct_4e9e50(state, ignored);
        s.ui = &ui;
        s.memory = &memory;
        s.owner = driving::Bytes(owner.data(), owner.size());
        s.licence = driving::Bytes(licence.data(), licence.size());
        s.input = &input;
        s.input_word = &input_word;
        s.fonts = &fonts;
        s.texts = &texts;
        s.glyphs = &glyphs;
        s.user = this;
        s.category_blob = [](void* user, std::int32_t course, driving::PcRelocCategoryBlobR077& blob) {
            auto& files = static_cast<Screen*>(user)->files;
            const auto it = files.find(course);
            if (it == files.end()) return false;
            return driving::course_reloc_blob_open_r077(it->second.data(), it->second.size(), blob);
        };
    }
    Screen(const Screen&) = delete;

    void put(u32 address, u32 value) { memory.put32(address, value); }
    void putf(u32 address, float value) { memory.putf(address, value); }
    void entry(u32 table, u32 index, u32 sprite, u32 first, u32 last) {
        put(table + 12 * index, sprite);
        put(table + 12 * index + 4, first);
        put(table + 12 * index + 8, last);
    }
    void course(u32 menu, u32 stage, u32 code) { put(0x30000000 + 0x800 * menu + 120 * stage + 28, code); }
    // The game settings word with `menu` as its menu category.
    void settings(u32 menu, u32 other = 0) {
        const u32 word = (other & ~(7u << 8)) | menu << 8;
        std::memcpy(owner.data() + rg::kSettings, &word, 4);
    }
    u32 settings_word() const { return widget_fixture::word_at(owner, rg::kSettings); }
    // Grade `v` of category `k` of course `c`.
    void grade(u32 c, u32 k, u32 v) {
        std::uint8_t& b = licence[rg::kLicenceGrades + 2 * c + k / 2];
        b = static_cast<std::uint8_t>(k % 2 ? (b & 0x0F) | v << 4 : (b & 0xF0) | v);
    }
    void position(u32 p) { put(rg::kMapPosition, p); }
    u32 position() const { return memory.u32(rg::kMapPosition); }
    u32 object_word(std::size_t offset) const {
        u32 v;
        std::memcpy(&v, state.object.data() + offset, 4);
        return v;
    }
};

}  // namespace velora::request_fixture
