// A choice list and a frontend list of three rows each whose records and
// rows are then overwritten with the input (cut or padded with zeros): the
// 60-byte frontend list and its three 376-byte items, the 1,144-byte choice
// list, and of each of its three rows the first 336 bytes and the link,
// in this order. Counts, selections,
// windows and the chain links are then whatever the input says; every
// operation must come back, whatever it answers.
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

const std::vector<FrontendSpriteEntry> kTable = {{0x2B0000, 0, 3}, {0x2B0000, 1, 1}, {0x2B0001, 0, 0}};

// Copies the next `n` input bytes over `to` (zeros past the input's end).
void take(const std::uint8_t*& data, std::size_t& size, Bytes to, std::size_t n) {
    const std::size_t k = size < n ? size : n;
    std::memset(to.data, 0, n);
    if (k != 0) std::memcpy(to.data, data, k);
    data += k;
    size -= k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const FrontendFontPack fonts = velora::widget_fixture::fuzz_font_pack(0);
    static std::unique_ptr<FrontendSprites> sprites = [] {
        auto s = std::make_unique<FrontendSprites>();
        s->bind_timing(0x2B, std::vector<FrontendSpriteTiming>(2, FrontendSpriteTiming{8, 0, 16, 16, 0}));
        return s;
    }();
    sprites->reset();
    std::shared_ptr<FrontendUiResources> shared_ui = std::make_shared<FrontendUiResources>();
    FrontendUiResources& ui = *shared_ui;
    ui.sprites = sprites.get();
    // The rows in a small guest heap of the run's own.
    PcRaceMemory memory;
    GuestHeap heap(0x30000000, 64 * 1024);
    heap.map(memory);
    FrontendItemAllocator allocator{&memory, &heap,
                                    [](void* h, std::uint32_t n) { return static_cast<GuestHeap*>(h)->alloc(n); },
                                    [](void* h, std::uint32_t a) { static_cast<GuestHeap*>(h)->free(a); }};

    std::vector<std::uint8_t> choice(choice_list::kSize, 0);
    title_transform_construct_48e310(choice.data(), choice.size());
    std::vector<std::uint8_t> menu(frontend_list::kSize, 0);
    title_list_construct_4ed950(menu.data(), menu.size());
    {
        FrontendChoiceList list(Bytes(choice.data(), choice.size()), shared_ui, &fonts, allocator);
        FrontendList items(Bytes(menu.data(), menu.size()), shared_ui, &fonts, allocator);
        list.initialize_48d970(0x5CAE00, kTable, true, 1, 0, true, 2, {}, 0);
        items.initialize_4ecfb0(0x68D56C, kTable, 120.0f, 1, 1, 2);
        std::uint32_t previous = 0, index = 0;
        for (int i = 0; i < 3; ++i) {
            list.add_sprite_48e390(i, previous, index);
            items.add_text_4ed160("ROW", i, index);
        }
        // Each row's view, taken while the chain is sound.
        Bytes rows[3], entries[3];
        for (int i = 0; i < 3; ++i) {
            rows[i] = list.item(i);
            entries[i] = items.item(i);
        }
        take(data, size, Bytes(menu.data(), menu.size()), frontend_list::kSize);
        for (const Bytes& entry : entries) take(data, size, entry, list_item::kSize);
        take(data, size, Bytes(choice.data(), choice.size()), choice_list::kSize);
        // Of each row its words, its two sprites and its link: the text
        // widget is another target's.
        for (const Bytes& row : rows) {
            take(data, size, row, choice_item::kText);
            take(data, size, row.sub(choice_item::kNext, 4), 4);
        }

        FrontendTextLines lines{};
        std::vector<FrontendGlyph> glyphs;
        std::vector<FrontendListImage> images;
        bool moved = false;
        list.display_48dda0(1.0f, lines, glyphs);
        list.move(true, moved);
        list.next_48dc60(0);
        list.prev_48dc10(0);
        list.item(2);
        items.display_4ed3e0(3.0f, glyphs, images);
        items.next_4ed2a0();
        items.prev_4ed250();
        items.reset_selection_4ed8d0();
        items.height_count_4ed810();
        items.visible_index_4ed7c0();
        items.show_4ed390(1);
        list.clear_48e440();
        items.clear_4eda60();
    }
    return 0;
}
