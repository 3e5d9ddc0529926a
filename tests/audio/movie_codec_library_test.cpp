/*
 * Checks that the media libraries load at run time into a table of function pointers. entries()
 * turns a table into pairs of name and filled flag, and the tests use it to demand that a load
 * fills the whole table or leaves it empty. movie_codec_library() hands out one shared result,
 * while load_movie_codec_functions() fills a table owned by the caller from a list of library
 * names; the failure tests replace one name in that list. The real libraries must be installed for
 * the success tests to pass.
 */
#include "audio/movie_codec_library.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace velora::platform {
namespace {

std::size_t slot(MovieCodecLibraryId id) { return static_cast<std::size_t>(id); }

// Every entry of a table, by name, with whether it is filled.
std::vector<std::pair<std::string, bool>> entries(const MovieCodecFunctions& table) {
    std::vector<std::pair<std::string, bool>> out;
// The function list applies this macro to each of its rows, so a function added to the list is
// checked by the tests without a change here. The library argument goes unused.
#define VLR_MOVIE_CODEC_ENTRY(library, function) out.emplace_back(#function, table.function != nullptr);
    VLR_MOVIE_CODEC_FUNCTIONS(VLR_MOVIE_CODEC_ENTRY)
#undef VLR_MOVIE_CODEC_ENTRY
    return out;
}

TEST(MovieCodecLibraryTest, EveryFunctionResolvesFromTheVersionsCompiledAgainst) {
    const MovieCodecLibrary& library = movie_codec_library();
    ASSERT_NE(library.functions, nullptr) << library.error;
    EXPECT_TRUE(library.error.empty()) << library.error;
    const auto all = entries(*library.functions);
    // Keeps the loop below from passing on a list that came out empty or badly cut.
    EXPECT_GE(all.size(), 50u);
    for (const auto& [name, filled] : all) EXPECT_TRUE(filled) << name;

    const MovieCodecFunctions& f = *library.functions;
    // Struct layouts such as AVFrame's are fixed at compile time and hold only within one major
    // version, so the loaded major must equal the one in the headers. Minor and micro parts may
    // differ.
    EXPECT_EQ(AV_VERSION_MAJOR(f.avformat_version()), unsigned{LIBAVFORMAT_VERSION_MAJOR});
    EXPECT_EQ(AV_VERSION_MAJOR(f.avcodec_version()), unsigned{LIBAVCODEC_VERSION_MAJOR});
    EXPECT_EQ(AV_VERSION_MAJOR(f.swscale_version()), unsigned{LIBSWSCALE_VERSION_MAJOR});
    EXPECT_EQ(AV_VERSION_MAJOR(f.swresample_version()), unsigned{LIBSWRESAMPLE_VERSION_MAJOR});
    EXPECT_EQ(AV_VERSION_MAJOR(f.avutil_version()), unsigned{LIBAVUTIL_VERSION_MAJOR});

    const MovieCodecSonames names = movie_codec_sonames();
    EXPECT_EQ(names[slot(MovieCodecLibraryId::format)], "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR));
    EXPECT_EQ(names[slot(MovieCodecLibraryId::util)], "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR));
}

TEST(MovieCodecLibraryTest, TheTableWorks) {
    const MovieCodecLibrary& library = movie_codec_library();
    ASSERT_NE(library.functions, nullptr) << library.error;
    const MovieCodecFunctions& f = *library.functions;
    AVFrame* frame = f.av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    frame->format = AV_PIX_FMT_RGBA;
    frame->width = 4;
    frame->height = 2;
    ASSERT_EQ(f.av_frame_get_buffer(frame, 0), 0);
    // Four RGBA pixels of 4 bytes take 16 bytes; alignment may pad the row, so a larger line size
    // passes too.
    EXPECT_GE(frame->linesize[0], 16);
    f.av_frame_free(&frame);
    EXPECT_EQ(frame, nullptr);
    const AVCodecDescriptor* raw = f.avcodec_descriptor_get_by_name("rawvideo");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->id, AV_CODEC_ID_RAWVIDEO);
}

TEST(MovieCodecLibraryTest, EveryThreadGetsTheOneLoad) {
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates; the joins come before the elements are read.
    std::vector<const MovieCodecLibrary*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < seen.size(); ++k) threads.emplace_back([&seen, k] { seen[k] = &movie_codec_library(); });
    for (std::thread& t : threads) t.join();
    for (const MovieCodecLibrary* each : seen) {
        EXPECT_EQ(each, &movie_codec_library());
        EXPECT_EQ(each->functions, movie_codec_library().functions);
    }
}

TEST(MovieCodecLibraryTest, AMissingLibraryIsNamedAndFillsNothing) {
    MovieCodecSonames names = movie_codec_sonames();
    names[slot(MovieCodecLibraryId::resample)] = "libvlr-no-such-resampler.so.0";
    MovieCodecFunctions table;
    std::string error;
    EXPECT_FALSE(load_movie_codec_functions(names, table, error));
    // Only the text up to the colon is compared; what follows it is left open.
    EXPECT_NE(error.find("cannot load libvlr-no-such-resampler.so.0: "), std::string::npos) << error;
    for (const auto& [name, filled] : entries(table)) EXPECT_FALSE(filled) << name;
}

TEST(MovieCodecLibraryTest, ALibraryWithoutAFunctionIsNamedAndFillsNothing) {
    // A library every test process already has, standing where one of the
    // five should be: it opens, but has none of their functions, so the
    // first function looked up in it is the one named.
    struct Row {
        MovieCodecLibraryId library;
        const char* first_function;
    };
    // The expected names depend on the order of the function list: the version function has to
    // stay the first one looked up in its library, or the row naming it fails.
    const Row rows[] = {{MovieCodecLibraryId::format, "avformat_version"},
                        {MovieCodecLibraryId::codec, "avcodec_version"},
                        {MovieCodecLibraryId::scale, "swscale_version"},
                        {MovieCodecLibraryId::resample, "swresample_version"},
                        {MovieCodecLibraryId::util, "avutil_version"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first_function);
        MovieCodecSonames names = movie_codec_sonames();
        names[slot(row.library)] = "libz.so.1";
        MovieCodecFunctions table;
        std::string error;
        EXPECT_FALSE(load_movie_codec_functions(names, table, error));
        EXPECT_EQ(error, std::string("libz.so.1 has no function ") + row.first_function);
        for (const auto& [name, filled] : entries(table)) EXPECT_FALSE(filled) << name;
    }
}

TEST(MovieCodecLibraryTest, TheRealNamesLoadAgainIntoAnotherTable) {
    MovieCodecFunctions table;
    std::string error;
    ASSERT_TRUE(load_movie_codec_functions(movie_codec_sonames(), table, error)) << error;
    EXPECT_TRUE(error.empty());
    for (const auto& [name, filled] : entries(table)) EXPECT_TRUE(filled) << name;
    // The same libraries: opening them again shares the process's copies.
    ASSERT_NE(movie_codec_library().functions, nullptr);
    EXPECT_EQ(table.avformat_open_input, movie_codec_library().functions->avformat_open_input);
}

}  // namespace
}  // namespace velora::platform
