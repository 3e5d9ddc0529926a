// What the end-to-end tests read of a run of the program: its output lines
// and its screenshots.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace velora::e2e {

// The lines of `text` that begin with `prefix`, in order.
inline std::vector<std::string> lines_with(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

// Every eighth pixel of every eighth row of a screenshot, as RGBA bytes.
inline std::vector<std::uint8_t> sampled_screenshot(const std::string& path, std::uint32_t& width,
                                                    std::uint32_t& height) {
    std::vector<std::uint8_t> out;
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (loaded == nullptr) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return out;
    width = static_cast<std::uint32_t>(rgba->w) / 8;
    height = static_cast<std::uint32_t>(rgba->h) / 8;
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = pixels + std::size_t{y} * 8 * rgba->pitch + std::size_t{x} * 8 * 4;
            out.insert(out.end(), p, p + 4);
        }
    SDL_FreeSurface(rgba);
    return out;
}

}  // namespace velora::e2e
