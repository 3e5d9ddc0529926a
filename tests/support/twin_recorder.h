// The recorder of twin calls (twin_recorder.cpp): installed at start when
// VLR_TWIN_RECORD names a folder, or by a test for its own folder.
#pragma once

#include <string>

namespace velora::test_support {

// Keeps the calls of the twin registry's pairs from now on in `folder`
// (<folder>/<family>/<address>-<process>-<n>.twin); the modules that start
// from now on are compared against their state once started.
void install_twin_recorder(const std::string& folder);
// Keeps none from now on, and forgets the calls kept of each pair.
void uninstall_twin_recorder();

}  // namespace velora::test_support
