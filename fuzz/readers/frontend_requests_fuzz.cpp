// A course's category file of any bytes, as the requests screen reads it:
// the byte after a leading selector byte on is the file. When it opens, the
// record counts and the type and parameter of every record of the four
// request categories are read, and the screen's display runs in category
// mode on the selected category of a course whose file it is.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "frontend/frontend_requests.h"
#include "install/category_files.h"
#include "tests/frontend/request_fixture.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t selector = data[0];
    std::vector<std::uint8_t> file(data + 1, data + size);

    velora::driving::PcRelocCategoryBlobR077 blob;
    if (velora::driving::course_reloc_blob_open_r077(file.data(), file.size(), blob)) {
        for (std::uint32_t k = 0; k < 4; ++k) {
            std::uint32_t n = 0;
            try {
                n = frontend_request_count(blob, k);
            } catch (const std::out_of_range&) {
                continue;
            }
            for (std::uint32_t e = 0; e < n && e < 64; ++e) {
                std::uint32_t type = 0, parameter = 0;
                if (frontend_request_record(blob, k, e, type, parameter))
                    frontend_requests_caption_4ea070(type, parameter);
            }
        }
    }

    // The screen on stage 1 (course 31), every category reached.
    static std::unique_ptr<velora::request_fixture::Screen> screen = [] {
        auto s = std::make_unique<velora::request_fixture::Screen>();
        s->position(2);
        s->put(request_guest::kStageCounts + 4, 4);
        for (std::uint32_t k = 0; k < 4; ++k) s->grade(31, k, k);
        return s;
    }();
    auto& s = *screen;
    s.files[31] = std::move(file);
    s.state.object[request_screen::kMode] = 1;
    s.state.object[request_screen::kCursor] = static_cast<std::uint8_t>(selector & 3);
    s.glyphs.clear();
    try {
        frontend_requests_display_4ea610(s.state, s.s);
    } catch (const std::out_of_range&) {
        // A record outside its file: the screen's error.
    }
    return 0;
}
