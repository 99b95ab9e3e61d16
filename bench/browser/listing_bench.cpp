// The frame that opens the launcher's file browser on a folder of 5,000
// names: reading the folder, sorting it and drawing the first screen all
// happen in that one frame, so its length is the pause a player sees after
// pressing A. Then a frame drawn while the browser stays open (only the
// rows on screen are drawn). Folders cost one statx each, so a folder of
// 5,000 folders is timed too. Headless: ImGui without a renderer, as the
// frame's own work is what is measured. Not a test: no figure here can fail
// a build.
#include "ui/file_browser.hpp"

#include <imgui.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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
        // The read runs off the frame now; waiting for it whole keeps these
        // figures the cost of reading, sorting and drawing a big folder.
        form.browser.patience = std::chrono::seconds(60);
        run(false, "");
    }
    ~Frame() { ImGui::DestroyContext(); }

    // One frame; with `open`, the Browse press that opens the browser in it.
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

struct Figures {
    double median = 0;
    double worst = 0;
};

Figures summary(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void measure(Frame& frame, char const* what, std::string const& folder, int runs) {
    std::vector<double> opening;
    std::vector<double> open;
    for (int i = 0; i < runs; ++i) {
        opening.push_back(frame.run(true, folder));
        open.push_back(frame.run(false, ""));
        frame.close();
    }
    Figures const a = summary(opening);
    Figures const b = summary(open);
    std::printf("%-44s opening frame %7.2f ms median %7.2f ms worst | next frame %6.3f ms median (%zu rows)\n", what,
                a.median, a.worst, b.median, frame.form.browser.listing().entries.size());
}

} // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "browser-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    fs::path const root = pattern;
    fs::create_directories(root / "discs");
    fs::create_directories(root / "mixed");
    fs::create_directories(root / "folders");
    for (int i = 0; i < 5000; ++i) {
        std::string const n = "Disc image " + std::to_string(i);
        for (auto const& file : {root / "discs" / (n + ".bin"), root / "mixed" / (n + (i % 10 == 0 ? ".cue" : ".wav"))})
            ::close(::open(file.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        fs::create_directory(root / "folders" / n);
    }

    Frame frame;
    int const runs = 15;
    measure(frame, "5,000 disc images, every one listed", (root / "discs").string(), runs);
    measure(frame, "5,000 files, one in ten a disc image", (root / "mixed").string(), runs);
    measure(frame, "5,000 folders (one statx each)", (root / "folders").string(), runs);
    std::printf("goal: the opening frame within 50 ms\n");
    fs::remove_all(root);
    return 0;
}
