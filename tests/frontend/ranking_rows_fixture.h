// What the ranking list row tests, the benchmark and the fuzz target share:
// one ranking list with the services of a board call over a synthetic
// common block, records book, globals block and owner object, a font of
// fixed advances, a text table holding text 835, and a call log.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/frontend_rankings_rows.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/race_services.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::ranking_rows_fixture {

namespace vp = platform;
namespace rk = platform::rankings;
using u32 = std::uint32_t;

// A text table file ("txet", length, offsets ended by 0, UTF-16LE strings)
// whose text `id` is `text` and every other text up to it is empty.
inline std::vector<std::uint8_t> text_table_file(std::uint32_t id, std::string_view text) {
    std::vector<std::uint8_t> f = {'t', 'x', 'e', 't', 0, 0, 0, 0};
    const std::uint32_t count = id + 1;
    const std::uint32_t strings = 8 + 4 * (count + 1);
    const auto put = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Every empty text shares one 0 unit; text `id` follows it.
    for (std::uint32_t i = 0; i < id; ++i) put(strings);
    put(strings + 2);
    put(0);
    f.push_back(0);
    f.push_back(0);
    for (const char c : text) {
        f.push_back(static_cast<std::uint8_t>(c));
        f.push_back(0);
    }
    f.push_back(0);
    f.push_back(0);
    return f;
}

struct Rig {
    std::unique_ptr<vp::FrontendSprites> sprites = std::make_unique<vp::FrontendSprites>();
    vp::FrontendUiResources ui;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(vp::kScreenOwnerSize, 0);
    driving::PcUiNotifyGlobals notify;
    vp::LicenseRecord licence{};
    std::unique_ptr<vp::LicenseCommonBlock> common = std::make_unique<vp::LicenseCommonBlock>();
    vp::FrontendInputSnapshot input;
    u32 last_action = 12;
    std::array<std::uint8_t, 64> globals{};
    vp::FrontendFontPack fonts = widget_fixture::font_pack();
    vp::FrontendTextTable texts;
    std::vector<std::uint8_t> book = std::vector<std::uint8_t>(rk::kRecordsBookSize, 0);
    std::vector<std::uint8_t> list = std::vector<std::uint8_t>(rk::list::kSize, 0);
    std::vector<rk::LogEntry> log;
    vp::FrontendRankings state;
    vp::FrontendRankingServices services;

    explicit Rig(bool with_book = false) {
        const std::vector<vp::FrontendSpriteTiming> scenes(1024, {2000, 0, 64, 48, 0});
        sprites->bind_timing(0x44, scenes);
        ui.sprites = sprites.get();
        ui.step = 1.0f;
        const std::vector<std::uint8_t> table = text_table_file(835, "RANKING");
        texts.parse(table.data(), table.size());
        services.ui = &ui;
        services.owner = driving::Bytes(owner.data(), owner.size());
        services.notify = &notify;
        services.licence = &licence;
        services.common = common.get();
        services.input = &input;
        services.last_action = &last_action;
        services.globals = driving::Bytes(globals.data(), globals.size());
        services.fonts = &fonts;
        services.texts = &texts;
        services.step = 1.0f;
        if (with_book) services.book = driving::Bytes(book.data(), book.size());
        services.log = &log;
        services.log_base = list.data();
        // The tickers as the list's reset leaves them.
        for (std::size_t i = 0; i < rk::list::kRows; ++i)
            vp::frontend_scroll_text_init_4edaf0(view().sub(rk::list::kTickers + rk::list::kTickerSize * i,
                                                            rk::list::kTickerSize),
                                                 &fonts.fonts[9], "", 0, 0, 144, 0xFFFFFFFF);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    driving::Bytes view() { return driving::Bytes(list.data(), list.size()); }
    driving::Bytes row(std::size_t bank, std::int32_t index) { return rk::rec(view(), bank, index); }
    driving::Bytes entry() { return view().sub(rk::list::kEntry, rk::list::kEntrySize); }

    // Owner word bits 0 to 1 (the table choice) and 5 to 7 (the mode).
    void owner_word(u32 choice, u32 mode) { rk::owner_word_set(services.owner, (mode << 5) | choice); }

    // A record of a common-block table: name, car, extra, time, time2 and
    // flags where the table has them.
    void put_record(const rk::RankingTable& t, std::int64_t n, std::string_view name, u32 time, u32 time2,
                    std::uint8_t car, std::uint8_t extra, std::uint8_t flags) {
        std::uint8_t* r = common->data() + t.base + n * t.size;
        std::memset(r, 0, 16);
        std::memcpy(r, name.data(), name.size() < 16 ? name.size() : 16);
        r[16] = car;
        if (t.extra >= 0) r[t.extra] = extra;
        std::memcpy(r + 20, &time, 4);
        if (t.time2 >= 0) std::memcpy(r + t.time2, &time2, 4);
        r[t.flags] = flags;
    }

    // A records-book record at guest `address`.
    void put_book(u32 address, u32 w0, u32 w1, u32 w2, std::string_view name4) {
        std::uint8_t* r = book.data() + (address - rk::kRecordsBookBase);
        std::memcpy(r, &w0, 4);
        std::memcpy(r + 4, &w1, 4);
        std::memcpy(r + 8, &w2, 4);
        std::memset(r + 12, 0, 4);
        std::memcpy(r + 12, name4.data(), name4.size() < 4 ? name4.size() : 4);
    }

    // Shows rows 0 to n - 1 as added (bank A into bank B), all visible.
    void show(std::int32_t n) {
        for (std::int32_t i = 0; i < n; ++i) {
            std::memcpy(row(rk::list::kBankB, i).data, row(rk::list::kBankA, i).data, rk::row::kSize);
            row(rk::list::kBankB, i).put32(rk::row::kVisible, 1);
        }
    }
};

// entry words of a row of `kind` at rank index `rank` over table indices
// a and b.
inline rk::EntryWords entry_words(std::int32_t kind, std::int32_t rank = 0, std::int32_t a = 0, std::int32_t b = 0) {
    return {kind, rank, 0, 0, 0, 0, 0, a, b, 0, 0, -1};
}

// The text of a widget.
inline std::string text_of(driving::Bytes widget) { return std::string(vp::frontend_text_value_48eec0(widget)); }

}  // namespace velora::ranking_rows_fixture
