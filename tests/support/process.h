// Runs a program (or this test binary again) in its own process, for tests
// of process-wide state read once per process and for command-line runs.
#pragma once

#include <string>
#include <vector>

namespace velora::test_support {

struct RunResult {
    int exit_code = -1;   // -1 when the process did not exit normally
    int signal = 0;       // the signal that ended it, if any
    bool timed_out = false;
    std::string output;   // standard output and standard error together
};

// env_set entries are "NAME=value". The child is killed (with its process
// group) when timeout_ms passes.
RunResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env_set = {},
                      const std::vector<std::string>& env_unset = {}, int timeout_ms = 60000,
                      const std::string& stdin_text = {}, const std::string& cwd = {});

// The path of the running test executable, to re-run one case in a child
// with --gtest_filter.
std::string self_exe();

// The application executable of the build being tested: VLR_BINARY_DIR,
// else three levels above this test executable (<build>/tests/<folder>/<exe>).
std::string program_path();

}  // namespace velora::test_support
