/*
 * Gets the executable image installed, from a cache when one loads and otherwise by searching the
 * installation while a small screen reports three steps. Former caches are moved first, because
 * the two places tried next are the ones they move to. A found image is written to a cache before
 * it is installed, so when neither place can be written the setup fails and the image is not
 * handed over. Both failure paths mark the failed step, draw the error view, wait for the player
 * and pass the detailed message to the caller.
 */
#include "install/exe_setup.h"

#include "install/directories.h"
#include "install/image_cache.h"

#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace velora::platform {

namespace {

constexpr const char* kFormerFolders[] = {"/Cache", "/.velora-nx-cache", "/.velora-cache"};
constexpr const char* kFormerCaches[] = {"VLRPCGTDW.cache", "exe_image.bin"};
constexpr const char* kFormerFiles[] = {
    "start_loading_en.ldp2", "kova_fe.fep6",       "game_ui.gui1",       "shared_ui.gui1",
    "fonts.fnt1",            "menu_images.xst",    "beac_scene.msh3",    "250gto.msh3",
    "meter_250gto_0.dds",    "meter_250gto_1.dds",
};

constexpr std::uint64_t kRedrawEveryMs = 50;
constexpr std::uint64_t kFarewellMs = 1000;
constexpr std::uint64_t kFarewellStepMs = 30;

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The setup's screen and the hooks that show it; an empty hook is skipped.
struct SetupView {
    const SetupPlatform& platform;
    SetupScreen screen{kSetupScreenWidth, kSetupScreenHeight};

    void draw() {
        screen.render();
        if (platform.show) platform.show(screen);
    }
    bool pump() { return platform.pump ? platform.pump() : true; }

    // The error view, with the platform's line under the given ones, shown
    // until the player closes it.
    void fail(const std::string& title, std::vector<std::string> lines) {
        // The empty line sets the platform's text apart from the caller's. Step states must be set
        // before this call, because it draws once and may then block in the wait hook.
        if (!platform.message.empty()) {
            lines.emplace_back();
            lines.push_back(platform.message);
        }
        screen.set_error(title, std::move(lines));
        draw();
        if (platform.wait_for_close) platform.wait_for_close();
    }
};

}  // namespace

SetupClock system_setup_clock() {
    SetupClock clock;
    // A steady clock does not run backwards, which the unsigned differences taken from it rely on:
    // a step back would wrap to a huge elapsed time.
    clock.now_ms = [] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    };
    clock.sleep_ms = [](std::uint64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    return clock;
}

void adopt_former_cache(const std::string& base, const std::string& first, const std::string& second) {
    // An empty base would make the former folders ones at the file-system
    // root, which this program never wrote.
    if (base.empty()) return;
    for (const char* folder_name : kFormerFolders) {
        const std::string folder = base + folder_name;
        if (!is_directory(folder)) continue;
        for (const char* cache_name : kFormerCaches) {
            const std::string file = folder + "/" + cache_name;
            if (!exists(file)) continue;
            // A rename happens only onto a free place, so a cache already there is kept. With both
            // places free, the first old cache takes the first path and the next one the second;
            // with no second path, the next one falls through to the removal below.
            if (!exists(first) && std::rename(file.c_str(), first.c_str()) == 0) continue;
            if (!second.empty() && !exists(second) && std::rename(file.c_str(), second.c_str()) == 0) continue;
            // Deletes the leftover only once some place holds a cache. If the renames failed with
            // nothing in place, the file stays, as it may be the sole copy.
            if (exists(first) || (!second.empty() && exists(second))) std::remove(file.c_str());
        }
        for (const char* name : kFormerFiles) std::remove((folder + "/" + name).c_str());
        remove_directory(folder);
    }
}

bool exe_setup_prepare(const std::string& installation, const std::string& cache_folder,
                       const SetupPlatform& platform, std::string* error, const ExeIdentity& identity,
                       const SetupClock& clock) {
    exe_image_settle_autoload();
    const std::string root = without_slash(installation);
    const std::string home = without_slash(cache_folder);
    const std::string primary = root + "/" + kImageCacheName;
    const std::string secondary = home.empty() ? std::string() : home + "/" + kImageCacheName;

    adopt_former_cache(root, primary, secondary);
    if (!home.empty() && home != root) adopt_former_cache(home, secondary, std::string());

    if (exe_image_loaded()) return true;
    // A cache that does not load is not an error: the null message drops the reason and the search
    // below takes over. No screen exists yet, so a launch with a usable cache shows nothing.
    if (exe_image_load_cache(primary, nullptr, identity)) return true;
    if (!secondary.empty() && exe_image_load_cache(secondary, nullptr, identity)) return true;

    using State = SetupScreen::State;
    SetupView view{platform};
    SetupScreen& screen = view.screen;
    screen.set_steps({"Find your VLRPCGTDW.EXE", "Check the game data", "Save the prepared data"});
    screen.set_step(0, State::running);
    view.draw();
    std::uint64_t last_draw = clock.now_ms();

    // The first progress report moves the screen from finding to checking. The flag also tells the
    // failure path which step to mark: step 1 if a report came, step 0 if none did.
    bool checking = false;
    const ExeProgress progress = [&](std::uint64_t done, std::uint64_t total) {
        if (!checking) {
            checking = true;
            screen.set_step(0, State::done);
            screen.set_step(1, State::running);
        }
        screen.set_progress(total ? static_cast<double>(done) / static_cast<double>(total) : 0.0);
        const std::uint64_t now = clock.now_ms();
        if (now - last_draw >= kRedrawEveryMs) {
            view.draw();
            last_draw = now;
        }
    };

    std::vector<std::uint8_t> image;
    std::string exe_path;
    ExeSource source = ExeSource::none;
    std::string message;
    if (!exe_image_find_source(root.empty() ? installation : root, image, exe_path, &source, &message, progress,
                               identity)) {
        screen.set_step(checking ? 1 : 0, State::failed);
        screen.set_progress(-1.0);
        const std::string folder_line = "Folder: " + installation;
        if (source == ExeSource::packed_unprepared) {
            view.fail("VLRPCGTDW.EXE cannot be used yet",
                      {"This file was found in your own game installation, but this build cannot read it yet.",
                       folder_line});
        } else {
            view.fail(source == ExeSource::failed ? "VLRPCGTDW.EXE is another version" : "VLRPCGTDW.EXE not found",
                      {"This file is required from your own Velora PC Tidewater installation (Steam version).",
                       folder_line});
        }
        if (error) *error = message;
        return false;
    }

    screen.set_step(0, State::done);
    screen.set_step(1, State::done);
    screen.set_step(2, State::running);
    screen.set_progress(-1.0);
    screen.set_detail(std::string());
    view.draw();

    bool written = exe_image_write_cache(primary, image, &message, identity);
    // The cache folder is created only when it is needed, after the write to the installation
    // failed. If this second write succeeds, the first failure is not shown.
    if (!written && !secondary.empty()) {
        make_directory(home);
        written = exe_image_write_cache(secondary, image, &message, identity);
    }
    if (!written) {
        screen.set_step(2, State::failed);
        screen.set_progress(-1.0);
        view.fail("Cannot save the prepared data",
                  {"This folder must be writable, with 10 MB free.", "Folder: " + root});
        if (error) *error = message;
        return false;
    }

    exe_image_install(std::move(image));
    screen.set_step(2, State::done);
    screen.set_progress(-1.0);
    screen.set_message("Enjoy!");
    const std::uint64_t start = clock.now_ms();
    // Each round sleeps 30 ms, so the one-second farewell takes at most 34 rounds. A quit request
    // ends it early and still returns true, since the image is installed.
    while (clock.now_ms() - start < kFarewellMs) {
        clock.sleep_ms(kFarewellStepMs);
        if (!view.pump()) break;
        view.draw();
    }
    return true;
}

}  // namespace velora::platform
