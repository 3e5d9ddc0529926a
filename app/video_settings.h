// The player's display choices: options.ini, the video settings with their
// labels and file values, and the video back end that snaps them to what
// the renderer supports, pushes them to it and writes them back.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velora::enhancements {

enum class Antialiasing : std::uint8_t { off = 0, msaa2 = 1, msaa4 = 2, fxaa = 3 };

struct Resolution {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Resolution&) const = default;
};

struct VideoSettings {
    bool widescreen = false;
    Resolution resolution;
    Antialiasing antialiasing = Antialiasing::off;
    std::uint32_t frame_rate = 60;
    bool operator==(const VideoSettings&) const = default;
};

Resolution resolution_at(unsigned int height, bool widescreen);
std::string resolution_label(const Resolution& resolution);
std::string resolution_key(const Resolution& resolution);
const char* antialiasing_label(Antialiasing mode);
const char* antialiasing_key(Antialiasing mode);
bool parse_antialiasing(const std::string& text, Antialiasing& mode);
bool parse_resolution(const std::string& text, Resolution& resolution);
unsigned int nearest_height(const std::vector<unsigned int>& heights, unsigned int height);
// Trailing spaces, tabs, carriage returns and line feeds, then leading
// spaces and tabs.
std::string trim_option(const std::string& text);

class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    virtual bool widescreen_available() const = 0;
    virtual std::vector<std::uint32_t> heights() const = 0;
    virtual std::vector<Antialiasing> antialiasing_modes() const = 0;
    virtual std::vector<std::uint32_t> frame_rates() const = 0;
    virtual VideoSettings current() const = 0;
    virtual void apply(const VideoSettings& settings) = 0;
    virtual bool needs_restart(const VideoSettings& settings) const = 0;
};

// width, height, widescreen, samples, fxaa
using VideoCallback = std::function<void(unsigned int, unsigned int, bool, unsigned int, bool)>;
using RateCallback = std::function<void(unsigned int)>;

class GpuVideoBackend final : public VideoBackend {
public:
    GpuVideoBackend(std::string path, const VideoSettings& settings);

    static bool parse_option(const std::string& key, const std::string& value, VideoSettings& settings);

    bool widescreen_available() const override { return true; }
    std::vector<std::uint32_t> heights() const override;
    std::vector<Antialiasing> antialiasing_modes() const override;
    std::vector<std::uint32_t> frame_rates() const override { return rates_; }
    VideoSettings current() const override { return current_; }
    void apply(const VideoSettings& settings) override;
    bool needs_restart(const VideoSettings& settings) const override;

    VideoSettings supported(VideoSettings settings) const;
    void attach(VideoCallback callback);
    void push() const;
    void set_frame_rates(std::vector<unsigned int> rates, RateCallback callback);
    std::uint32_t launch_rate() const { return launch_rate_; }

private:
    std::string path_;
    VideoSettings current_;
    std::vector<std::uint32_t> rates_{60};
    std::uint32_t launch_rate_ = 60;
    std::uint32_t requested_rate_ = 60;
    VideoCallback video_;
    RateCallback rate_;
};

void set_video_backend(VideoBackend* backend);
VideoBackend* video_backend();

// Rewrites `path` (through path.tmp and a rename) with the updates: lines
// holding one of their keys are rewritten, the rest appended.
bool write_options(const std::string& path, const std::vector<std::pair<std::string, std::string>>& updates);

// The file written when none exists.
extern const char* const kDefaultOptionsText;

// The options as read at start-up.
struct Options {
    bool reflections = true;
    bool resolution_given = false;
    std::uint32_t render_scale = 3;
    VideoSettings video{false, {0, 0}, Antialiasing::off, 60};
};

// Reads `path`, or writes the default file when it cannot be opened. Sets
// VLR_MAC_RENDER_SCALE from the file when it is unset. On a refused render
// scale or a failed setenv returns false with the failure text.
bool read_options(const std::string& path, Options& options, std::string& error);

}  // namespace velora::enhancements
