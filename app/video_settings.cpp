/*
 * Turns option text into video settings, snaps them to supported values, and passes them to the
 * renderer and back to the options file. read_options fills an Options at start-up, and its video
 * part can seed a GpuVideoBackend. The constructor only stores the snapped choice; attach and
 * set_frame_rates install callbacks and call them at once, and apply later repeats the snapping,
 * pushing and saving. The keys written by apply must stay readable by parse_option, since the next
 * start reads them back.
 */
#include "app/video_settings.h"

#include "runtime/display_rate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace velora::enhancements {

namespace {

// Not owned. Whoever registers a back end must keep it alive, or set this to null before
// destroying it.
VideoBackend* g_backend = nullptr;

const std::vector<std::uint32_t> kHeights = {480, 720, 900, 1080, 1440, 1800, 2160};

// A decimal number read as far as digits go, like atoi but saturating
// instead of overflowing; text that is not a number reads as 0.
long long read_decimal(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    // The limit is tested before multiplying, so value * 10 + 9 still fits. Later digits are
    // stepped over without being added, and negating the result cannot overflow either.
    constexpr long long kMax = std::numeric_limits<long long>::max() / 10 - 10;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < kMax) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// Digits only, at least one; saturates far above any accepted value.
bool all_digits(const std::string& text, std::uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        // The largest result is 9999999999, reached from 999999999 and one more digit. Dropping
        // the rest keeps a very long number from wrapping round into the accepted range.
        if (value < 1000000000ull) value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// Writes `text` to path.tmp and renames it over `path`; the old file stays
// until the rename replaces it.
bool replace_file(const std::string& path, const std::string& text) {
    // Same folder as the target, so the rename stays within one file system.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Write errors such as a full disk may appear only when the buffer is flushed, so the
        // stream is tested again afterwards. Leaving the block closes the file before the rename.
        out.flush();
        if (!out) return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void strip_chunk(std::string& chunk) {
    while (!chunk.empty() && (chunk.back() == ' ' || chunk.back() == '\r' || chunk.back() == '\n')) chunk.pop_back();
}

}  // namespace

// read_options does not parse this text on the run that writes it, so the values have to agree
// with the defaults in Options: 1920x1440 is render scale 3 times 640x480.
const char* const kDefaultOptionsText =
    "# Velora PC macOS options (edit and restart)\nreflections=1\nwidescreen=0\nresolution=1920x1440\n"
    "antialiasing=off\n";

Resolution resolution_at(unsigned int height, bool widescreen) {
    const std::uint64_t h = height;
    // The 16:9 width is rounded up and the 4:3 width down, then an odd result is raised to the
    // next even number. Height 480 gives 7688 / 9 = 854 when wide and 640 otherwise. The 64-bit
    // type keeps 16 * h from wrapping.
    const std::uint64_t w0 = widescreen ? (16 * h + 8) / 9 : 4 * h / 3;
    return {static_cast<std::uint32_t>((w0 + 1) & ~std::uint64_t{1}), height};
}

std::string resolution_label(const Resolution& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height);
}

// Saved to the options file, so it must keep the form parse_resolution reads, even if the label is
// changed.
std::string resolution_key(const Resolution& r) { return resolution_label(r); }

const char* antialiasing_label(Antialiasing mode) {
    switch (mode) {
        case Antialiasing::msaa2: return "MSAA 2x";
        case Antialiasing::msaa4: return "MSAA 4x";
        case Antialiasing::fxaa: return "FXAA";
        default: return "Off";
    }
}

// These words must match the ones parse_antialiasing accepts. The default covers off as well as a
// value outside the enum.
const char* antialiasing_key(Antialiasing mode) {
    switch (mode) {
        case Antialiasing::msaa2: return "msaa2";
        case Antialiasing::msaa4: return "msaa4";
        case Antialiasing::fxaa: return "fxaa";
        default: return "off";
    }
}

std::string trim_option(const std::string& text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    std::size_t begin = 0;
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    return text.substr(begin, end - begin);
}

bool parse_antialiasing(const std::string& text, Antialiasing& mode) {
    const std::string t = trim_option(text);
    // The numbers are sample counts, not enumerator values: "2" selects msaa2, although the
    // enumerator equal to 2 is msaa4. Unknown text leaves mode as it was.
    if (t == "off" || t == "0") {
        mode = Antialiasing::off;
    } else if (t == "msaa2" || t == "2") {
        mode = Antialiasing::msaa2;
    } else if (t == "msaa4" || t == "4") {
        mode = Antialiasing::msaa4;
    } else if (t == "fxaa") {
        mode = Antialiasing::fxaa;
    } else {
        return false;
    }
    return true;
}

bool parse_resolution(const std::string& text, Resolution& resolution) {
    const std::string t = trim_option(text);
    const std::size_t x = t.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t width = 0, height = 0;
    // Blanks are trimmed at the outer ends only, so "1920 x 1440" fails here, as do signs and a
    // second x.
    if (!all_digits(t.substr(0, x), width) || !all_digits(t.substr(x + 1), height)) return false;
    // Checked while still 64-bit, so the narrowing below cannot change the value.
    if (width < 320 || width > 8192 || height < 240 || height > 8192) return false;
    resolution = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    return true;
}

unsigned int nearest_height(const std::vector<unsigned int>& heights, unsigned int height) {
    if (heights.empty()) return height;
    unsigned int best = heights.front();
    std::uint64_t best_distance = std::numeric_limits<std::uint64_t>::max();
    for (unsigned int h : heights) {
        // Subtracts the smaller from the larger, as an unsigned difference would otherwise wrap.
        const std::uint64_t d = h > height ? h - height : height - h;
        // Strictly less, so the earlier entry wins a tie: 600 is 120 away from both 480 and 720,
        // and kHeights gives 480.
        if (d < best_distance) {
            best = h;
            best_distance = d;
        }
    }
    return best;
}

// The requested rate is kept unsnapped because rates_ holds just 60 at this point. A wish for 120
// becomes 60 in current_ until set_frame_rates supplies the real list.
GpuVideoBackend::GpuVideoBackend(std::string path, const VideoSettings& settings)
    : path_(std::move(path)), requested_rate_(settings.frame_rate) {
    current_ = supported(settings);
}

// False means an unknown key or a refused value; settings is unchanged in both cases.
bool GpuVideoBackend::parse_option(const std::string& key, const std::string& value, VideoSettings& settings) {
    if (key == "widescreen") {
        settings.widescreen = read_decimal(value) != 0;
        return true;
    }
    if (key == "resolution") return parse_resolution(value, settings.resolution);
    if (key == "antialiasing") return parse_antialiasing(value, settings.antialiasing);
    if (key == "framerate") {
        const long long rate = read_decimal(value);
        if (rate != 60 && rate != 120) return false;
        settings.frame_rate = static_cast<std::uint32_t>(rate);
        return true;
    }
    return false;
}

std::vector<std::uint32_t> GpuVideoBackend::heights() const { return kHeights; }

std::vector<Antialiasing> GpuVideoBackend::antialiasing_modes() const {
    return {Antialiasing::off, Antialiasing::fxaa, Antialiasing::msaa2, Antialiasing::msaa4};
}

VideoSettings GpuVideoBackend::supported(VideoSettings s) const {
    const unsigned int height = nearest_height(std::vector<unsigned int>(kHeights.begin(), kHeights.end()),
                                               s.resolution.height);
    // The width is derived again from the height and shape, so a given width has no effect:
    // 1920x1440 with widescreen on becomes 2560x1440.
    s.resolution = resolution_at(height, s.widescreen);
    if (static_cast<std::uint8_t>(s.antialiasing) > 3) s.antialiasing = Antialiasing::off;
    // An unlisted rate falls back to the first one, not the nearest. front() needs a non-empty
    // list, which the initial {60} and set_frame_rates guarantee.
    if (std::find(rates_.begin(), rates_.end(), s.frame_rate) == rates_.end()) s.frame_rate = rates_.front();
    return s;
}

void GpuVideoBackend::push() const {
    if (!video_) return;
    // FXAA travels as its own flag and uses one sample, like off.
    const unsigned int samples = current_.antialiasing == Antialiasing::msaa4   ? 4
                                 : current_.antialiasing == Antialiasing::msaa2 ? 2
                                                                                : 1;
    video_(current_.resolution.width, current_.resolution.height, current_.widescreen, samples,
           current_.antialiasing == Antialiasing::fxaa);
}

void GpuVideoBackend::attach(VideoCallback callback) {
    video_ = std::move(callback);
    // Delivers the settings chosen before the renderer was connected, so it need not wait for the
    // next apply.
    push();
}

void GpuVideoBackend::set_frame_rates(std::vector<unsigned int> rates, RateCallback callback) {
    if (rates.empty()) rates = {60};
    rates_.assign(rates.begin(), rates.end());
    // Starts again from the original request, as the earlier snap knew no rate but 60. With 120
    // requested and {60, 120} offered, the current rate goes from 60 to 120.
    current_.frame_rate = requested_rate_;
    current_ = supported(current_);
    rate_ = std::move(callback);
    // The reference for needs_restart: the rate the program is running at when the list is set.
    launch_rate_ = current_.frame_rate;
    set_display_rate(launch_rate_);
    if (rate_) rate_(launch_rate_);
}

void GpuVideoBackend::apply(const VideoSettings& settings) {
    current_ = supported(settings);
    push();
    // Without a rate callback the new rate is just remembered and saved, and the running display
    // rate stays as it is.
    if (rate_) {
        set_display_rate(current_.frame_rate);
        rate_(current_.frame_rate);
    }
    // An empty path keeps the choices in memory without saving them.
    if (!path_.empty()) {
        write_options(path_, {{"widescreen", current_.widescreen ? "1" : "0"},
                              {"resolution", resolution_key(current_.resolution)},
                              {"antialiasing", antialiasing_key(current_.antialiasing)},
                              {"framerate", std::to_string(current_.frame_rate)}});
    }
}

bool GpuVideoBackend::needs_restart(const VideoSettings& settings) const {
    // With a callback apply changes the rate at once, so no restart is needed. Without one, any
    // rate other than the launch rate has to wait for the next start.
    return !rate_ && settings.frame_rate != launch_rate_;
}

void set_video_backend(VideoBackend* backend) { g_backend = backend; }
VideoBackend* video_backend() { return g_backend; }

bool write_options(const std::string& path, const std::vector<std::pair<std::string, std::string>>& updates) {
    // The options file is a few lines; one far larger is not ours to
    // rewrite, and is left as it is.
    constexpr std::uintmax_t kLargestOptionsFile = 1 << 20;
    // The error-code form does not throw. A missing file sets the error and goes on as an empty
    // list of lines, so the updates create it.
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(path, size_error);
    if (!size_error && size > kLargestOptionsFile) return false;
    std::vector<std::string> lines;
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string line;
            while (std::getline(in, line)) {
                // Removes the carriage return of a CRLF ending; the rewritten file uses plain line
                // feeds.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                lines.push_back(line);
            }
        }
    }
    std::vector<bool> used(updates.size(), false);
    for (std::string& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim_option(line.substr(0, eq));
        // A key that occurs on several lines is rewritten on each of them, so an older value
        // further down cannot override the new one when read back. Comments and lines without an
        // equals sign are kept.
        for (std::size_t i = 0; i < updates.size(); ++i) {
            if (updates[i].first == key) {
                line = updates[i].first + "=" + updates[i].second;
                used[i] = true;
            }
        }
    }
    for (std::size_t i = 0; i < updates.size(); ++i) {
        if (!used[i]) lines.push_back(updates[i].first + "=" + updates[i].second);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return replace_file(path, text);
}

bool read_options(const std::string& path, Options& options, std::string& error) {
    error.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // The result is ignored so that a folder that cannot be written does not stop start-up;
        // the settings in memory serve for this run.
        replace_file(path, kDefaultOptionsText);
        options.video.resolution = {options.render_scale * 640, options.render_scale * 480};
        return true;
    }
    char buffer[256];
    bool failed = false;
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
        std::string chunk(buffer);
        strip_chunk(chunk);
        if (chunk.empty() || chunk[0] == '#') continue;
        const std::size_t eq = chunk.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = chunk.substr(0, eq);
        const std::string value = chunk.substr(eq + 1);
        if (key == "reflections") {
            options.reflections = read_decimal(value) != 0;
        } else if (GpuVideoBackend::parse_option(key, value, options.video)) {
            // Set only once the value has been accepted, so a refused resolution still gets its
            // size from the render scale.
            if (key == "resolution") options.resolution_given = true;
        } else if (key == "render_scale") {
            const long long scale = read_decimal(value);
            if (scale < 1 || scale > 4) {
                failed = true;
                // Leaves the loop rather than returning, so the file is closed below. Options read
                // from earlier lines stay set.
                break;
            }
            options.render_scale = static_cast<std::uint32_t>(scale);
        } else {
            std::printf("macOS options: unsupported key %s\n", key.c_str());
        }
    }
    std::fclose(file);
    if (failed) {
        error = "render_scale must be between 1 and 4";
        return false;
    }
    // Done after the loop so that the order of lines does not matter: render_scale=2 with no
    // resolution gives 1280x960.
    if (!options.resolution_given) {
        options.video.resolution = {options.render_scale * 640, options.render_scale * 480};
    }
    // A value already in the environment wins over the file. setenv copies the text, so the
    // temporary string may go away afterwards.
    if (std::getenv("VLR_MAC_RENDER_SCALE") == nullptr) {
        if (setenv("VLR_MAC_RENDER_SCALE", std::to_string(options.render_scale).c_str(), 1) != 0) {
            error = "Cannot configure Metal render scale";
            return false;
        }
    }
    return true;
}

}  // namespace velora::enhancements
