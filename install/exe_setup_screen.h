// The first-launch screen. Setup runs before the game window, the renderer
// or any game font exists, so it paints its own small screen in software
// with a built-in 5 x 7 font, and reaches the window system only through
// the SetupPlatform hooks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velora::platform {

class SetupScreen {
public:
    enum class State : int { pending = 0, running = 1, done = 2, failed = 3 };
    struct Step {
        std::string label;
        State state = State::pending;
    };

    // 0xAABBGGRR, the byte order of SDL's ABGR8888.
    static constexpr std::uint32_t black = 0xFF000000u;
    static constexpr std::uint32_t light_grey = 0xFFEBEBEBu;
    static constexpr std::uint32_t mid_grey = 0xFF8C8C8Cu;
    static constexpr std::uint32_t red = 0xFF5A5AFFu;

    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<Step> steps;
    double progress = -1.0;
    std::string detail;
    std::string footer;
    std::string message;
    std::string error;
    std::vector<std::string> error_lines;

    SetupScreen(int width, int height);

    void set_steps(const std::vector<std::string>& labels);
    void set_step(std::size_t index, State state);
    void set_progress(double value) { progress = value; }
    void set_detail(std::string text) { detail = std::move(text); }
    void set_footer(std::string text) { footer = std::move(text); }
    void set_message(std::string text) { message = std::move(text); }
    void set_error(std::string title, std::vector<std::string> lines);

    void fill(int x, int y, int w, int h, std::uint32_t colour, int alpha = 255);
    static int text_width(std::string_view text, int scale);
    void text(int x, int y, std::string_view text, int scale, std::uint32_t colour, bool shadow = false);
    void render();

    // Width in characters; a width below 1 is taken as 1, so no text can
    // make the breaker loop.
    static std::vector<std::string> wrap(std::string_view text, int width);

    // The glyph rows (top first, bit 4 the leftmost column) drawn for a byte.
    static const std::uint8_t* glyph(unsigned char c);
    static bool descends(unsigned char c) { return c == 'g' || c == 'p' || c == 'q' || c == 'y'; }
    // The scale render() uses for this screen's height.
    int render_scale() const;
    // The percentage line render() draws for the current progress and
    // detail (empty when the progress is hidden).
    std::string progress_text() const;

private:
    void square(int x, int y, int size, std::uint32_t colour);
};

// How the setup shows its screen and talks to the player, without knowing
// the window system. An empty callable is skipped.
struct SetupPlatform {
    std::function<void(const SetupScreen&)> show;
    std::function<bool()> pump;  // false once the player asked to quit
    std::function<void()> wait_for_close;
    std::string message;  // a line added under every error
};

}  // namespace velora::platform
