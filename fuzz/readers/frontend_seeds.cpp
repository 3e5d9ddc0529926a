// The seeds of the frontend's readers' targets: its packs, fonts and text
// tables, the settings file, its widgets' and screens' records, sprite
// animations, the start-up loader, ghosts, profiles and rankings, the
// message queue, requests, input profiles, and the sounds and music it
// plays.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/pack_writers_frontend.h"
#include "support/ogg_vorbis.h"
#include "support/sound_bank_writer.h"
#include "frontend/frontend_window.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_keyboard.h"
#include "frontend/frontend_option.h"
#include "frontend/frontend_scroll_text.h"
#include "tests/frontend/request_fixture.h"
#include "fuzz/seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

GuiPackPlan gui(std::uint32_t textures) {
    GuiPackPlan plan;
    for (std::uint32_t i = 0; i < textures; ++i) plan.textures.push_back({8, 8, 1, {}});
    SprAniPlan animation;
    SprAniScene scene = simple_scene(1, 8, 8, {0, 0, 8, 8});
    SprAniLayer outer;
    outer.component = 0;
    outer.rotation = 30;
    outer.channels[kPosX] = SprAniChannel{0, 1, {{0, 0, 0, 256}, {10, 512, 128, 0}}, {}};
    scene.components.push_back(SprAniComponent{{outer, outer}, {}, {}});
    animation.scenes.push_back(scene);
    animation.pointer_count = textures == 11 ? 319 : 108;
    plan.animation = sprani_body(animation);
    return plan;
}

void loader_asset_pack_seeds(const std::string& folder) {
    for (std::uint32_t v = 4; v <= 12; v += 4)
        write(folder, "loader_asset_pack_fuzz", "v" + std::to_string(v), write_loader_pack(v, default_loader_records(v)));
}

void frontend_preview_pack_seeds(const std::string& folder) {
    for (const char* tag : {"VLRFEP3", "VLRFEP4", "VLRFEP5", "VLRFEP6", "VLRLDP1", "VLRLDP2"})
        write(folder, "frontend_preview_pack_fuzz", tag, write_preview_pack(preview_plan(tag)));
}

void game_ui_pack_seeds(const std::string& folder) {
    write(folder, "game_ui_pack_fuzz", "game", write_gui_pack(gui(7)));
}

void shared_ui_pack_seeds(const std::string& folder) {
    write(folder, "shared_ui_pack_fuzz", "shared", write_gui_pack(gui(11)));
}

void frontend_font_pack_seeds(const std::string& folder) {
    write(folder, "frontend_font_pack_fuzz", "fonts", write_font_pack(default_fonts()));
}

void frontend_text_table_seeds(const std::string& folder) {
    write(folder, "frontend_text_table_fuzz", "texts", write_text_table({{'O', 'K'}, {}, {0x00E9, 0x3042}}), false);
    // 65,536 entries naming one string of 196,000 units: 640 KiB, within the
    // 1 MiB libFuzzer reads of a seed when no -max_len is given, that would
    // keep 12 GiB of copies.
    write(folder, "frontend_text_table_fuzz", "shared", write_shared_text_table(65536, 196000), false);
}

void language_text_seeds(const std::string& folder) {
    write(folder, "language_text_fuzz", "texts", write_text_table({{'O', 'K'}, {}, {0x00E9, 0x3042}}), false);
}

void settings_reader_seeds(const std::string& folder) {
    // Settings files: the seven keys with values, a line without spaces
    // around its equals sign, and a token longer than the reader's window.
    auto text = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
    write(folder, "settings_reader_fuzz", "keys",
          text("Twelve012345 = 640\r\nThirteen01234 = 480\nSix012 = 32\nEight012 = 3\nEleven01234 = 1\n"
               "Ten0123456 = 2 Fifteen01234567 = 0\n"),
          false);
    write(folder, "settings_reader_fuzz", "tight", text("Six012=16\nEight012 = 9"), false);
    write(folder, "settings_reader_fuzz", "long", text(std::string(2100, 'q') + " Six012 = 8\n"), false);
}

void frontend_text_widget_seeds(const std::string& folder) {
    // A window with a wrapped message and a title longer than its limit.
    std::vector<std::uint8_t> window(velora::platform::frontend_window::kSize, 0);
    const velora::driving::Bytes view(window.data(), window.size());
    std::uint32_t previous = 0;
    velora::platform::title_controller_construct_48c490(view, previous);
    const velora::driving::Bytes title = view.sub(velora::platform::frontend_window::kTitle, 1164);
    velora::platform::frontend_text_set_48f280(title, "a title<newline>on two lines", 9, 0xFFFFFFFF);
    title.puti(velora::platform::text_widget::kLineLimit, 8);
    const velora::driving::Bytes message = view.sub(velora::platform::frontend_window::kMessage, 1164);
    velora::platform::frontend_text_set_48f280(message, "a message of a few words-long\nand 100%% sure", 9, 0);
    const std::uint32_t box[4] = {10, 10, 90, 200};
    velora::platform::frontend_text_setter(0x48EEE0, message, box, 4);
    window[velora::platform::frontend_window::kOpen] = 1;
    write(folder, "frontend_text_widget_fuzz", "window", window, false);
}

void frontend_row_widgets_seeds(const std::string& folder) {
    // A label scrolling a long text, an option inside its range and a
    // keyboard holding a name, one after the other.
    namespace vp = velora::platform;
    std::vector<std::uint8_t> rows(vp::scroll_text::kSize + vp::option_widget::kSize + vp::name_keyboard::kSize, 0);
    const velora::driving::Bytes all(rows.data(), rows.size());
    const vp::FrontendFontPack fonts = velora::widget_fixture::font_pack();
    vp::frontend_scroll_text_init_4edaf0(all.sub(0, vp::scroll_text::kSize), &fonts.fonts[9],
                                         "a label far wider than the window it scrolls in", 10, 20, 60, 0xFFFFFFFF);
    vp::frontend_option_init_445fe0(all.sub(vp::scroll_text::kSize, vp::option_widget::kSize), 2, 6, 1, 7);
    const velora::driving::Bytes keyboard =
        all.sub(vp::scroll_text::kSize + vp::option_widget::kSize, vp::name_keyboard::kSize);
    std::uint32_t previous = 0;
    vp::keyboard_construct_468e40(keyboard, previous);
    vp::keyboard_limits_468780(keyboard, 1, 16);
    vp::keyboard_name_468710(keyboard, "PLAYER");
    write(folder, "frontend_row_widgets_fuzz", "rows", rows, false);
}

void frontend_carousel_seeds(const std::string& folder) {
    // A carousel on item 3 of 0 to 4, followed by a car preview on menu index 5.
    std::vector<std::uint8_t> record(280 + 148, 0);
    const velora::driving::Bytes view(record.data(), record.size());
    view.put32(0x00, 0x5C9530);
    view.put32(0x04 + 8, 0xFFFFFFFF);
    view.put32(0xA8, 10);
    view.put32(0xAC, 4);
    view.put32(0xB4, 3);
    view.putf(0xE0, 1.0f);
    view.putf(0xE4, 1.0f);
    view.put32(280 + 4, 5);
    view.put32(280 + 8, 2);
    write(folder, "frontend_carousel_fuzz", "carousel", record, false);
}

void frontend_showroom_seeds(const std::string& folder) {
    // A licence of 5,000 miles owning item 173, then a script that walks
    // down to the music list, opens it and buys its first track.
    std::vector<std::uint8_t> input(1036, 0);
    const float miles = 5000.0f;
    std::memcpy(input.data() + 36, &miles, 4);
    input[40 + 173 / 8] = static_cast<std::uint8_t>(1u << (173 % 8));
    const std::uint32_t script[] = {0, 0, 0x800, 0, 0x800, 0, 0x800, 0, 0x4, 0, 0, 0x4, 0, 0x4, 0, 0};
    for (std::uint32_t buttons : script)
        for (int k = 0; k < 4; ++k) input.push_back(static_cast<std::uint8_t>(buttons >> (8 * k)));
    write(folder, "frontend_showroom_fuzz", "music", input, false);
}

void frontend_ranking_rows_seeds(const std::string& folder) {
    // Ranking mode 1 (the 32-byte tables), step 1.0 and three rows of
    // kind 0 over records 0 to 2; then one 32-byte record, repeated
    // over the common block and the book: a name, a car, a time and
    // flags. The second seed reads the same rows from the book.
    for (const bool book : {false, true}) {
        std::vector<std::uint8_t> input(4 + 64 + 4 + 1, 0);
        input[0] = 0x20;
        if (book) input[4 + 46] = 1;
        const float step = 1.0f;
        std::memcpy(input.data() + 68, &step, 4);
        input[72] = 3;
        for (std::int32_t i = 0; i < 3; ++i) {
            const std::int32_t entry_words[12] = {0, 18 + i, 0, 0, 0, 0, 1, 0, i, 0, 0, -1};
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry_words);
            input.insert(input.end(), bytes, bytes + sizeof entry_words);
        }
        // The 32-byte tables start at block byte 4: the record is laid
        // out from there.
        std::uint8_t record[32] = {'S', 'E', 'E', 'D'};
        record[16] = 3;     // car
        record[17] = 1;     // extra
        const std::uint32_t time = 83456;
        std::memcpy(record + 20, &time, 4);
        std::memcpy(record + 24, &time, 4);
        record[28] = 0x0B;  // flags: both bits and class 2
        for (std::size_t k = 0; k < 32; ++k) input.push_back(record[(k + 28) % 32]);
        write(folder, "frontend_ranking_rows_fuzz", book ? "book" : "tables", input, false);
    }
}

void frontend_selects_seeds(const std::string& folder) {
    // Group 0 on item 2 with tracks 7 and 8 unlocked, seed 1; then frames
    // of 19 bytes (the input snapshot, an object offset of 0xFFFF that
    // writes nothing, a value): the intros, a move right, a group switch,
    // a random pick and confirm.
    std::vector<std::uint8_t> input = {2, 0, 0, 0, 0, 0, 0, 0, 0xEE, 1, 0, 0, 0};
    std::vector<std::uint8_t> licence(40, 0);
    licence[21] = 0x30;  // unlock bits 172 and 173, in licence byte 61
    input.insert(input.end(), licence.begin(), licence.end());
    const auto frame = [&](std::uint32_t buttons, std::uint32_t second) {
        std::uint8_t f[19] = {};
        std::memcpy(f + 8, &buttons, 4);
        std::memcpy(f + 12, &second, 4);
        f[16] = 0xFF;
        f[17] = 0xFF;
        input.insert(input.end(), f, f + 19);
    };
    for (int i = 0; i < 20; ++i) frame(0, 0);
    frame(0x2000, 0);
    frame(0, 0);
    frame(0, 0x2000);
    frame(0, 0);
    frame(0, 0x10);
    frame(0x4, 0);
    for (int i = 0; i < 20; ++i) frame(0, 0);
    write(folder, "frontend_selects_fuzz", "browse", input, false);
}

void frontend_ghosts_courses_seeds(const std::string& folder) {
    // The ghost board and the course board in ranking mode 0x80, table
    // choice 1, course 9 remembered in the second set (globals +44),
    // unlock bit 201 set; a poke of the focus byte to 0; then frames: a
    // move right, down, up, confirm, and the course board's set switch.
    for (const std::uint8_t course : {0, 1}) {
        std::vector<std::uint8_t> input(1 + 4 + 64 + 40 + 4, 0);
        input[0] = course;
        const std::uint32_t word = 0x81 | (9u << 12);
        std::memcpy(input.data() + 1, &word, 4);
        input[5 + 44] = 1;
        input[69 + 201 / 8] = 1u << (201 % 8);
        input[109] = 52;
        const auto frame = [&](std::uint32_t buttons, std::uint32_t second) {
            std::uint8_t f[8];
            std::memcpy(f, &buttons, 4);
            std::memcpy(f + 4, &second, 4);
            input.insert(input.end(), f, f + 8);
        };
        for (const std::uint32_t buttons : {0x2000u, 0u, 0x800u, 0x400u, 0u, 0x4u}) frame(buttons, 0);
        frame(0, 0x2000);
        write(folder, "frontend_ghosts_courses_fuzz", course ? "course" : "ghost", input, false);
    }
}

void frontend_lists_seeds(const std::string& folder) {
    // Both lists as their constructors leave them, each followed by three
    // shown, choosable rows (the choice rows' first 336 bytes and link).
    namespace vp = velora::platform;
    std::vector<std::uint8_t> menu(vp::frontend_list::kSize, 0);
    vp::title_list_construct_4ed950(menu.data(), menu.size());
    std::vector<std::uint8_t> input(menu);
    for (int row = 0; row < 3; ++row) {
        std::vector<std::uint8_t> item(vp::list_item::kSize, 0);
        const velora::driving::Bytes view(item.data(), item.size());
        view.put32(vp::list_item::kIndex, static_cast<std::uint32_t>(row));
        view.put32(vp::list_item::kShown, 1);
        view.put32(vp::list_item::kSelectable, 1);
        input.insert(input.end(), item.begin(), item.end());
    }
    std::vector<std::uint8_t> choice(vp::choice_list::kSize, 0);
    vp::title_transform_construct_48e310(choice.data(), choice.size());
    input.insert(input.end(), choice.begin(), choice.end());
    for (int row = 0; row < 3; ++row) {
        std::vector<std::uint8_t> item(336 + 4, 0);
        const velora::driving::Bytes view(item.data(), item.size());
        view.put32(vp::choice_item::kId, static_cast<std::uint32_t>(row));
        input.insert(input.end(), item.begin(), item.end());
    }
    write(folder, "frontend_lists_fuzz", "lists", input, false);
}

void frontend_title_widgets_seeds(const std::string& folder) {
    // The title widgets: the font and a text, the window opened at the
    // title window's place, the menu list set up with a row and drawn,
    // then the confirmation display, over an empty title block.
    std::vector<std::uint8_t> input = {8};
    const auto call = [&input](std::uint8_t selector, std::uint16_t offset, std::uint32_t a, std::uint32_t b,
                               std::uint32_t c) {
        input.push_back(selector);
        input.push_back(static_cast<std::uint8_t>(offset));
        input.push_back(static_cast<std::uint8_t>(offset >> 8));
        for (const std::uint32_t w : {a, b, c})
            for (int k = 0; k < 4; ++k) input.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    };
    call(2, 0, 9, 0, 0);                    // font 9
    call(3, 0, 40, 60, 0);                  // position
    call(6, 0, 80, 0, 0);                   // formatted text
    call(9, 0x9BC, 0, 0, 0);                // window close
    call(14, 0x1C6C, 0, 0x43200000, 1);     // list set up, 160 wide, vertical
    call(15, 0x1C6C, 0, 0, 0);              // a row
    call(17, 0x1C6C, 0, 0, 0);              // draw the list
    call(25, 0, 0, 0, 0);                   // the confirmation display
    input.resize(input.size() + 7568, 0);
    write(folder, "frontend_title_widgets_fuzz", "calls", input, false);
}

void sprani_scene_seeds(const std::string& folder) {
    const std::vector<std::uint8_t> body = gui(7).animation;
    std::vector<std::uint8_t> scene_input = {4, 0, 0, 0, 0xA0, 0x40};  // 4 scenes at frame 5.0
    write(folder, "sprani_scene_fuzz", "scene", join(scene_input, body), false);
}

void start_loading_seeds(const std::string& folder) {
    SprAniPlan start;
    for (int i = 0; i < 9; ++i) start.scenes.push_back(simple_scene(static_cast<std::uint32_t>(i % 5), 4, 4, {0, 0, 4, 4}));
    const std::vector<std::uint8_t> textures =
        xst_pack({{4, 4, "DXT1"}, {8, 4, "DXT5"}, {4, 8, "DXT3"}, {1, 1, "DXT1"}, {16, 16, "DXT5"}});
    std::vector<std::uint8_t> split(4, 0);
    pack_put32(split, 0, static_cast<std::uint32_t>(textures.size()));
    write(folder, "start_loading_fuzz", "start", join(join(split, textures), sprani_file(sprani_body(start))), false);
}

// A ghost save of a 324-byte record in a 40,108-byte buffer (the size
// rides little-endian in the first two bytes), and one that is too long.
void ghost_save_seeds(const std::string& folder) {
    std::vector<std::uint8_t> ghost = {0xAC, 0x9C, 0x44, 0x01, 0x00, 0x00};
    ghost.resize(6 + 324, 0x4E);
    write(folder, "ghost_save_fuzz", "record", ghost, false);
    write(folder, "ghost_save_fuzz", "too_long", {0x10, 0x00, 0x11, 0x00, 0x00, 0x00, 1, 2, 3}, false);
}

// Licence profile files: a licence of slot 2 and the common block, each
// with its length word; the first byte picks the record and the slot.
void frontend_profiles_seeds(const std::string& folder) {
    auto save_file = [](std::uint8_t pick, std::size_t record) {
        std::vector<std::uint8_t> bytes{pick, static_cast<std::uint8_t>(record),
                                        static_cast<std::uint8_t>(record >> 8),
                                        static_cast<std::uint8_t>(record >> 16), 0};
        bytes.resize(bytes.size() + record, 0);
        return bytes;
    };
    write(folder, "frontend_profiles_fuzz", "license3", save_file(2 << 2, 1036), false);
    write(folder, "frontend_profiles_fuzz", "common_backup", save_file(3, 68580), false);
}

// rankings.dat: a whole file and no backup; a file whose length word is
// one short, with a whole backup behind it.
void rankings_file_seeds(const std::string& folder) {
    std::vector<std::uint8_t> seed{1, 0x0B, 0x25};  // the file: 11,412 bytes
    for (std::uint8_t b : {0x90, 0x2C, 0x00, 0x00}) seed.push_back(b);
    seed.resize(3 + 11412, 0x11);
    write(folder, "rankings_file_fuzz", "whole", seed, false);
    std::vector<std::uint8_t> damaged = seed;
    damaged[0] = 3;
    damaged[3] = 0x8F;
    for (std::uint8_t b : {0x90, 0x2C, 0x00, 0x00}) damaged.push_back(b);
    damaged.resize(damaged.size() + 11408, 0x22);
    write(folder, "rankings_file_fuzz", "damaged_with_backup", damaged, false);
}

// An animation bank of three scene pointers over one scene, as the
// synthetic installation writes its banks.
void sprani_ani_wrapper_seeds(const std::string& folder) {
    SprAniPlan bank;
    bank.scenes.push_back(simple_scene(0, 4, 4, {0, 0, 4, 4}));
    bank.pointer_count = 3;
    write(folder, "sprani_ani_wrapper_fuzz", "three_pointers", sprani_file(sprani_body(bank)), false);
}

// The frontend owner's message queue: a fetch done (flag bit 1) over
// entries of kinds 3, 5 and 1 (a name without its NUL in the second),
// the rest empty; the same held by each flag byte's other bits.
void frontend_message_queue_seeds(const std::string& folder) {
    std::vector<std::uint8_t> entries(20 * 48, 0);
    for (std::size_t i = 0; i < 20; ++i) entries[48 * i + 41] = 1;
    const std::uint8_t kinds[3] = {3, 5, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint8_t* e = entries.data() + 48 * i;
        e[0] = kinds[i];
        for (int b = 0; b < 8; ++b) e[8 + b] = static_cast<std::uint8_t>(0x10 * (i + 1) + b);
        for (int b = 0; b < (i == 1 ? 32 : 5); ++b) e[16 + b] = static_cast<std::uint8_t>('a' + b % 26);
        for (int b = 0; b < 8; ++b) e[33 + b] = static_cast<std::uint8_t>(0x40 + b);
        e[41] = 0;
    }
    for (std::uint8_t flags : {0x02, 0x03, 0x06, 0x0A, 0x12, 0x22, 0x42, 0x82}) {
        std::vector<std::uint8_t> seed = {flags, 0};
        seed.insert(seed.end(), entries.begin(), entries.end());
        for (int b = 0; b < 16; ++b) seed.push_back(static_cast<std::uint8_t>(0xA0 + b));
        write(folder, "frontend_message_queue_fuzz", "flags_" + std::to_string(flags), seed, false);
    }
    write(folder, "frontend_message_queue_fuzz", "empty", {}, false);
}

// An animation file for bank 40: two scenes, the first with one
// component of two layers and two footage records, one of two frames.
void sprani_prepare_seeds(const std::string& folder) {
    std::vector<std::uint8_t> file(0x420, 0);
    auto word = [&file](std::uint32_t at, std::uint32_t v) { std::memcpy(file.data() + at, &v, 4); };
    word(0x00, 0x10), word(0x04, 0x40);
    word(0x10, 1), word(0x14, 0x100), word(0x18, 2), word(0x1C, 0x200);
    word(0x100 + 28, 2), word(0x100 + 32, 0x300);
    for (std::uint32_t l : {0x300u, 0x34Cu}) {
        word(l + 8, 0x10);
        for (std::uint32_t n = 0; n < 6; ++n) word(l + 48 + 4 * n, 0x11 + n);
    }
    file[0x300 + 73] = 0x05;
    file[0x34C + 73] = 0x3F;
    word(0x200 + 12, 2), word(0x200 + 16, 0x400), word(0x218 + 16, 0x408);
    word(0x400, 5), word(0x414, 0x10007);
    write(folder, "sprani_prepare_fuzz", "bank40", join({8}, file), false);
    write(folder, "sprani_prepare_fuzz", "bank40_step", join({8 + 43}, file), false);
}

void menu_sound_bank_seeds(const std::string& folder) {
    write(folder, "menu_sound_bank_fuzz", "menu", join({0}, write_menu_bank(false, 300)), false);
}

void pc_sound_bank_seeds(const std::string& folder) {
    write(folder, "pc_sound_bank_fuzz", "effects",
          join({3}, write_sound_bank({{1, ramp_samples(64)}, {2, ramp_samples(9)}, {576, ramp_samples(4)}})), false);
    write(folder, "pc_sound_bank_fuzz", "layers", join({5}, write_sound_bank({{4, ramp_samples(32)}})), false);
}

void music_stream_seeds(const std::string& folder) {
    write(folder, "music_stream_fuzz", "mono",
          join({0}, encode_ogg_vorbis(sine_frames(4000, 1, 8000, 440.0), 1, 8000)), false);
    write(folder, "music_stream_fuzz", "stereo_loop",
          join({1}, encode_ogg_vorbis(sine_frames(2205, 2, 22050, 300.0), 2, 22050)), false);
}

// Sound library file: a read, a fill, a rewind, a repeating fill, a read.
void sound_vorbis_seeds(const std::string& folder) {
    write(folder, "sound_vorbis_fuzz", "reads_fills_rewind",
          join({5, 0x60, 0x02, 0x01, 0x83, 0x0C}, encode_ogg_vorbis(sine_frames(6000, 2, 22050, 500.0), 2, 22050)), false);
}

// A course's request records: three categories, the selector byte 1
// picking the one with two records.
void frontend_requests_seeds(const std::string& folder) {
    velora::request_fixture::Requests requests;
    requests[0] = {{1, 0}};
    requests[1] = {{16, 2}, {3, 1}};
    requests[3] = {{5, 2}, {11, 1}, {24, 0}};
    write(folder, "frontend_requests_fuzz", "three_categories", velora::request_fixture::request_file(requests));
}

// Input profiles: a race-mode head, profile 0 for the pad (identity
// buttons, the creation's axis sources and ranges), then three ticks of
// pads: a button with the stick right, the hat with the brake, nothing.
void input_profiles_seeds(const std::string& folder) {
    std::vector<std::uint8_t> input(1 + 704, 0);
    input[0] = 1;
    const auto put32 = [&input](std::size_t at, std::uint32_t v) { std::memcpy(input.data() + at, &v, 4); };
    input[1] = 1;
    std::memcpy(input.data() + 1 + 4, "VLRPCGSWITCHPAD1", 16);
    const std::uint32_t axes[7] = {8, 8, 2, 0, 4, 1, 3};
    for (std::uint32_t i = 0; i < 7; ++i) put32(1 + 20 + 4 * i, axes[i]);
    for (std::uint32_t k = 0; k < 16; ++k) put32(1 + 48 + 4 * k, k);
    for (std::uint32_t i = 0; i < 8; ++i) {
        put32(1 + 112 + 8 * i, static_cast<std::uint32_t>(-32768));
        put32(1 + 116 + 8 * i, 32767);
    }
    for (int tick = 0; tick < 3; ++tick) {
        std::uint8_t pad[72] = {};
        std::uint32_t pov = tick == 1 ? 9000 : 0xFFFFFFFF;
        std::memcpy(pad + 32, &pov, 4);
        if (tick == 0) {
            const std::int32_t x = 20000;
            std::memcpy(pad, &x, 4);
            pad[36] = 0x80;
        }
        if (tick == 1) {
            const std::int32_t z = -20000;
            std::memcpy(pad + 8, &z, 4);
        }
        input.insert(input.end(), pad, pad + 72);
    }
    write(folder, "input_profiles_fuzz", "pad_profile", input, false);
}

}  // namespace

void readers_frontend_seeds(const std::string& folder) {
    loader_asset_pack_seeds(folder);
    frontend_preview_pack_seeds(folder);
    game_ui_pack_seeds(folder);
    shared_ui_pack_seeds(folder);
    frontend_font_pack_seeds(folder);
    frontend_text_table_seeds(folder);
    language_text_seeds(folder);
    settings_reader_seeds(folder);
    frontend_text_widget_seeds(folder);
    frontend_row_widgets_seeds(folder);
    frontend_carousel_seeds(folder);
    frontend_showroom_seeds(folder);
    frontend_ranking_rows_seeds(folder);
    frontend_selects_seeds(folder);
    frontend_ghosts_courses_seeds(folder);
    frontend_lists_seeds(folder);
    frontend_title_widgets_seeds(folder);
    sprani_scene_seeds(folder);
    start_loading_seeds(folder);
    ghost_save_seeds(folder);
    frontend_profiles_seeds(folder);
    rankings_file_seeds(folder);
    sprani_ani_wrapper_seeds(folder);
    frontend_message_queue_seeds(folder);
    sprani_prepare_seeds(folder);
    menu_sound_bank_seeds(folder);
    pc_sound_bank_seeds(folder);
    music_stream_seeds(folder);
    sound_vorbis_seeds(folder);
    frontend_requests_seeds(folder);
    input_profiles_seeds(folder);
}

}  // namespace velora::fuzz::seeds
