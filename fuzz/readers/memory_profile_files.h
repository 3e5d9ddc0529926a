// Save files held in memory for the fuzz targets of the save-file readers:
// reads answer from the map (a missing path as the system says it), and
// every write, removal, link, rename or folder sync is refused, so a reader
// can never change what it reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend/frontend_profiles.h"

namespace velora::fuzzing {

class MemoryFiles final : public platform::ProfileFileOps {
public:
    std::map<std::string, std::vector<std::uint8_t>> files;

    bool read(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes, std::uint64_t& size,
              bool& missing, int& error) override {
        bytes.clear();
        auto it = files.find(path);
        missing = it == files.end();
        if (missing) {
            error = 2;
            return false;
        }
        size = it->second.size();
        if (size <= limit) bytes = it->second;
        return true;
    }
    bool write(const std::string&, const std::uint8_t*, std::size_t, int& error) override { return refuse(error); }
    bool remove(const std::string&, int& error) override { return refuse(error); }
    bool link(const std::string&, const std::string&, int& error) override { return refuse(error); }
    bool rename(const std::string&, const std::string&, int& error) override { return refuse(error); }
    bool sync_folder(const std::string&, int& error) override { return refuse(error); }

private:
    static bool refuse(int& error) {
        error = 30;
        return false;
    }
};

}  // namespace velora::fuzzing
