// Frame times while the launcher's file browser opens a folder on a hung
// mount (held_folders stands in for one: opening the folder blocks until let
// go). The frame that opens the browser waits at most the browser's patience
// for the folder, then every frame shows "Reading…" and stays as short as
// any other; the figures are the frame's own work, headless. Then the same
// for a folder that answers at once, for comparison. Not a test: no figure
// here can fail a build.
#include "tests/support/held_folders.hpp"
#include "ui/file_browser.hpp"

#include <imgui.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Frame {
    launcher::PageContext context = launcher::makePageContext(1.0f);
    launcher::SetupForm form;

    Frame() {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 800);
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        io.Fonts->AddFontDefault();
        context.padInput = true;
        form.browser.user = "nobody-here";
        run(false, "");
    }
    ~Frame() { ImGui::DestroyContext(); }

    double run(bool open, std::string const& folder) {
        auto const start = Clock::now();
        ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::Begin("Page");
        if (open) {
            form.browser.home = folder;
            launcher::browseForFile(context, form, form.discResult, nullptr, nullptr, 0,
                                    {"Choose the disc image", "cue;bin;iso;chd", ""});
        }
        ImGui::End();
        launcher::drawFileBrowser(context, form);
        ImGui::Render();
        return ms(Clock::now() - start);
    }

    void close() {
        form.browser.cancel();
        std::string notice;
        form.apply(form.discResult, form.discPath, notice);
        run(false, "");
    }
};

void report(char const* what, Frame& frame, std::string const& folder) {
    double const opening = frame.run(true, folder);
    std::vector<double> later;
    for (int i = 0; i < 300; ++i) {
        later.push_back(frame.run(false, ""));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::sort(later.begin(), later.end());
    std::printf("%-28s opening frame %7.2f ms; the next 300 frames: median %6.3f ms, worst %6.3f ms; %s\n", what,
                opening, later[later.size() / 2], later.back(),
                frame.form.browser.reading() ? "still reading" : "listed");
    frame.close();
}

} // namespace

int main() {
    fs::path const root = fs::temp_directory_path() / ("duskmere-hung-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "nfs" / "Games");
    fs::create_directories(root / "home" / "Games");
    std::ofstream(root / "home" / "Duskmere.cue") << "";
    Frame frame;
    std::printf("browser patience: %lld ms\n", static_cast<long long>(frame.form.browser.patience.count()));
    report("a folder that answers", frame, (root / "home").string());
    held_folders::hold((root / "nfs").string());
    report("a folder on a hung mount", frame, (root / "nfs").string());
    held_folders::release();
    while (held_folders::blockedNow() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fs::remove_all(root);
    return 0;
}
