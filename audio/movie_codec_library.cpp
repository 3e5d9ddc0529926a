#include "audio/movie_codec_library.h"

#include <dlfcn.h>

namespace velora::platform {

namespace {

// The major version each library's name carries and its version function
// reports, from the headers this file is compiled against.
constexpr std::array<unsigned, kMovieCodecLibraries> kMajors = {
    LIBAVFORMAT_VERSION_MAJOR, LIBAVCODEC_VERSION_MAJOR, LIBSWSCALE_VERSION_MAJOR, LIBSWRESAMPLE_VERSION_MAJOR,
    LIBAVUTIL_VERSION_MAJOR};

constexpr std::array<const char*, kMovieCodecLibraries> kStems = {"libavformat", "libavcodec", "libswscale",
                                                                  "libswresample", "libavutil"};

std::size_t slot(MovieCodecLibraryId id) { return static_cast<std::size_t>(id); }

// One entry a function: its library, its name and where its address goes.
// The table is walked by one loop, so a missing function takes one path
// whichever it is.
struct Resolver {
    MovieCodecLibraryId library;
    const char* name;
    void (*store)(MovieCodecFunctions&, void*);
};

#define VLR_MOVIE_CODEC_RESOLVER(library, function)                                                  \
    Resolver{MovieCodecLibraryId::library, #function, [](MovieCodecFunctions& table, void* symbol) { \
                 table.function = reinterpret_cast<decltype(table.function)>(symbol);                \
             }},
const Resolver kResolvers[] = {VLR_MOVIE_CODEC_FUNCTIONS(VLR_MOVIE_CODEC_RESOLVER)};
#undef VLR_MOVIE_CODEC_RESOLVER

std::string last_dl_error() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown reason";
}

}  // namespace

MovieCodecSonames movie_codec_sonames() {
    MovieCodecSonames names;
    for (std::size_t k = 0; k < kMovieCodecLibraries; ++k)
        names[k] = std::string(kStems[k]) + ".so." + std::to_string(kMajors[k]);
    return names;
}

bool load_movie_codec_functions(const MovieCodecSonames& sonames, MovieCodecFunctions& table, std::string& error) {
    std::array<void*, kMovieCodecLibraries> handles{};
    const auto close_all = [&handles] {
        for (void* handle : handles)
            if (handle != nullptr) dlclose(handle);
    };
    for (std::size_t k = 0; k < kMovieCodecLibraries; ++k) {
        dlerror();
        // Kept mapped once opened, even when a later library or function is
        // missing and the handles are closed: what the libraries allocate as
        // they load stays reachable through their own globals, and a leak
        // report could still name their frames.
        handles[k] = dlopen(sonames[k].c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handles[k] == nullptr) {
            error = "cannot load " + sonames[k] + ": " + last_dl_error();
            close_all();
            return false;
        }
    }
    // dlsym's null is also a valid symbol value in principle; none of these
    // functions can be at address 0, so null means absent. The first absent
    // function is named and nothing of the table is kept.
    MovieCodecFunctions found;
    for (const Resolver& r : kResolvers) {
        const std::size_t at = slot(r.library);
        void* symbol = dlsym(handles[at], r.name);
        if (symbol == nullptr) {
            error = sonames[at] + " has no function " + r.name;
            close_all();
            return false;
        }
        r.store(found, symbol);
    }
    // The sonames normally guarantee the major versions; a name given
    // otherwise (or a library installed under a name not its own) must not
    // be called with structures laid out for another version.
    const std::array<unsigned, kMovieCodecLibraries> reported = {
        found.avformat_version(), found.avcodec_version(), found.swscale_version(), found.swresample_version(),
        found.avutil_version()};
    for (std::size_t k = 0; k < kMovieCodecLibraries; ++k) {
        if (AV_VERSION_MAJOR(reported[k]) != kMajors[k]) {
            error = sonames[k] + " is major version " + std::to_string(AV_VERSION_MAJOR(reported[k])) + ", built for " +
                    std::to_string(kMajors[k]);
            close_all();
            return false;
        }
    }
    // The handles stay open for the life of the process: the table points
    // into them.
    table = found;
    return true;
}

const MovieCodecLibrary& movie_codec_library() {
    static const MovieCodecLibrary loaded = [] {
        static MovieCodecFunctions table;
        MovieCodecLibrary result;
        if (load_movie_codec_functions(movie_codec_sonames(), table, result.error)) result.functions = &table;
        return result;
    }();
    return loaded;
}

}  // namespace velora::platform
