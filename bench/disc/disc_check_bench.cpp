// How long a player waits for the line under the disc field after naming a
// 700 MB image (a sparse file: the check reads headers, so the size is what
// matters, not the contents), and what the frames cost meanwhile. The page is
// drawn headless, frame after frame, as the frame loop draws it while the
// worker looks at the file; the first frame that shows the line ends the
// wait. Goal: the line within 100 ms, and no frame slower than the others.
//
//   bench_disc_check [RUNS]            the figures
//   bench_disc_check --lines PATH...   the line each file gets (in the
//                                      language the environment asks for)
#include "actions/disc_check.hpp"
#include "app/setup_page.hpp"
#include "tests/actions/disc_images.hpp"
#include "ui/translate.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

char const* stateName(launcher::DiscState state) {
    switch (state) {
    case launcher::DiscState::ready:
        return "ready";
    case launcher::DiscState::note:
        return "note";
    case launcher::DiscState::warning:
        return "warning";
    case launcher::DiscState::refused:
        return "refused";
    }
    return "?";
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    launcher::setUpTranslations();
    if (argc > 1 && std::strcmp(argv[1], "--lines") == 0) {
        for (int i = 2; i < argc; ++i) {
            std::string const path = argv[i];
            bool const bios = path.find("bios") != std::string::npos;
            launcher::DiscLine const line =
                bios ? launcher::checkBios(path) : launcher::checkDisc(path, launcher::acceptedDisc);
            std::printf("%s\t%s\t%s\n", path.c_str(), stateName(line.state), line.text.c_str());
        }
        return 0;
    }
    int const runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    disc_images::TempDir dir;
    std::string const image =
        disc_images::put(dir.path / "Duskmere (USA).bin", disc_images::rawImage("cdrom:\\DUSK_041.72;1"));
    std::filesystem::resize_file(image, std::uintmax_t{700} * 1000 * 1000 / 2352 * 2352);

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(960, 700);
    io.IniFilename = nullptr;
    io.Fonts->AddFontDefault();
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    launcher::PageContext const context = launcher::makePageContext(1.0f);
    launcher::SetupForm form;
    launcher::DiscCheckWorker worker(launcher::acceptedDisc, "/");

    bool shown = false;
    auto const frame = [&] {
        auto const start = Clock::now();
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(io.DisplaySize);
        ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
        launcher::drawSetupPage(context, form, nullptr, &worker);
        auto const seen = worker.shown(launcher::DiscField::disc, form.discPath.data());
        shown = seen && !seen->checking;
        ImGui::End();
        ImGui::Render();
        return ms(Clock::now() - start);
    };
    for (int i = 0; i < 10; ++i) frame();
    std::vector<double> const idle = [&] {
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) times.push_back(frame());
        return times;
    }();

    std::vector<double> waits;
    std::vector<double> during;
    std::vector<double> direct;
    for (int run = 0; run < runs; ++run) {
        // A name of its own each run (a link to the same image), so the
        // worker has no earlier answer for it; as the file dialog hands a
        // path over: all at once.
        std::string const name = image + "." + std::to_string(run) + ".bin";
        std::filesystem::create_hard_link(image, name);
        form.discPath.fill('\0');
        std::snprintf(form.discPath.data(), form.discPath.size(), "%s", name.c_str());
        auto const named = Clock::now();
        launcher::requestDiscCheck(worker, launcher::DiscField::disc, form.discPath.data(), false);
        do {
            during.push_back(frame());
        } while (!shown && Clock::now() - named < std::chrono::seconds(10));
        waits.push_back(ms(Clock::now() - named));
        form.discPath.fill('\0');
        frame();

        auto const start = Clock::now();
        launcher::checkDisc(image, launcher::acceptedDisc);
        direct.push_back(ms(Clock::now() - start));
    }
    ImGui::DestroyContext();

    std::printf("image: %s, %.0f MB (sparse)\n", image.c_str(),
                static_cast<double>(std::filesystem::file_size(image)) / 1e6);
    std::printf("line: %s\n", launcher::checkDisc(image, launcher::acceptedDisc).text.c_str());
    std::printf("named to line on the page (%d runs): median %.2f ms, worst %.2f ms (goal < 100 ms)\n", runs,
                median(waits), *std::max_element(waits.begin(), waits.end()));
    std::printf("the check alone: median %.3f ms, worst %.3f ms\n", median(direct),
                *std::max_element(direct.begin(), direct.end()));
    std::printf("frame time, idle page: median %.3f ms, worst %.3f ms\n", median(idle),
                *std::max_element(idle.begin(), idle.end()));
    std::sort(during.begin(), during.end());
    std::printf("frame time while checking (%zu frames): median %.3f ms, 99th percentile %.3f ms, worst %.3f ms\n",
                during.size(), median(during), during[during.size() * 99 / 100], during.back());
    return 0;
}
