// The frame that first draws a string in a script no open face has: it asks
// fontconfig for a face, maps the file, and rasterises every character. Then
// a second string of the same script, whose face is open, and the same
// string again, whose glyphs are in the atlas. Headless (no window, no
// upload), so the figures are the launcher's own work. The goal is that the
// first frame stays within 50 ms, so that a Japanese folder picked in a
// dialog shows at once. Not a test: no figure here can fail a build.
#include "app/fonts.hpp"

#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double frameMs(char const* text) {
    auto const start = std::chrono::steady_clock::now();
    ImGui::NewFrame();
    ImGui::Begin("Text");
    ImGui::TextUnformatted(text);
    ImGui::End();
    ImGui::Render();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    auto const searchStart = std::chrono::steady_clock::now();
    auto search = launcher::searchFonts();
    double const searchMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - searchStart).count();
    if (search == nullptr) {
        std::puts("built without fontconfig: nothing to measure");
        return 0;
    }
    launcher::FallbackFonts fallbacks(search);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(960, 700);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
    ImFontConfig font;
    font.SizePixels = 17.0f;
    io.Fonts->AddFontDefault(&font);
    fallbacks.attach(*io.Fonts);
    frameMs("Disc setup"); // the built-in font's first glyphs, as at start

    double const first = frameMs("/home/プレイヤー/ゲーム/ディスク一枚目/起動用データ.bin");
    double const second = frameMs("設定を保存して閉じる前に確認してください");
    double const again = frameMs("/home/プレイヤー/ゲーム/ディスク一枚目/起動用データ.bin");
    std::printf("fontconfig configuration (at start, beside the window): %.1f ms\n", searchMs);
    std::printf("first frame drawing a never-seen CJK string (face opened): %.1f ms (goal: at most 50)\n", first);
    std::printf("first frame drawing other new CJK characters (face open):  %.1f ms\n", second);
    std::printf("the first string again (glyphs in the atlas):               %.1f ms\n", again);
    std::printf("faces opened: %zu\n", fallbacks.opened().size());
    for (auto const& face : fallbacks.opened()) std::printf("  %s\n", face.path.c_str());
    ImGui::DestroyContext();
}
