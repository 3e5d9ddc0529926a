// Copies of this test program over one virtual LAN: the private folder
// their sockets live in, and two child cases run at once as two copies.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"

namespace lan_test {

// A fresh, short folder under /tmp (socket names must stay short), removed
// with what is in it.
class VlanDir {
public:
    VlanDir() {
        char pattern[] = "/tmp/vlXXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~VlanDir() { std::filesystem::remove_all(path_); }
    VlanDir(const VlanDir&) = delete;
    VlanDir& operator=(const VlanDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One copy: the LanChild case it runs, its address on the virtual LAN and
// the settings it alone runs with (after those both copies share).
struct ChildCopy {
    const char* name;
    const char* address;
    std::vector<std::string> env = {};
};

// Runs `first` and `second` at once, each in its own process over the
// virtual LAN in `dir` and killed after `timeout_ms`; each must exit 0
// having passed its one case. Their results, in that order.
inline std::array<velora::test_support::RunResult, 2> run_two_copies(const VlanDir& dir, ChildCopy first, ChildCopy second, int timeout_ms,
                           const std::vector<std::string>& env = {}) {
    std::array<velora::test_support::RunResult, 2> results;
    auto run = [&](ChildCopy copy, velora::test_support::RunResult& out) {
        std::vector<std::string> with = {"VLR_LAN_CHILD=1", "VLR_NET_VLAN=" + dir.path() + ":" + copy.address};
        with.insert(with.end(), env.begin(), env.end());
        with.insert(with.end(), copy.env.begin(), copy.env.end());
        out = velora::test_support::run_process(
            {velora::test_support::self_exe(), std::string("--gtest_filter=LanChild.") + copy.name}, with,
            {"VLR_NET_TR", "VLR_NET_DEBUG"}, timeout_ms);
    };
    std::thread a([&] { run(first, results[0]); });
    std::thread b([&] { run(second, results[1]); });
    a.join();
    b.join();
    for (const velora::test_support::RunResult& r : results) {
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_NE(r.output.find("[  PASSED  ] 1 test."), std::string::npos) << r.output;
    }
    return results;
}

}  // namespace lan_test
