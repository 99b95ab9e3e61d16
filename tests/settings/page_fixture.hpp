#pragma once
// A settings page alone in a window shaped like the content area, tall
// enough that every section fits open, driven through ImGui's input queue.
#include "settings/settings.hpp"
#include "ui/page_context.hpp"
#include "ui_harness.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace settings_pages {

using DrawPage = void (*)(launcher::PageContext const&, launcher::Settings&, bool&);

struct PageFixture {
    explicit PageFixture(DrawPage page, float uiScale = 1.0f)
        : context(launcher::makePageContext(uiScale)),
          ui([this, page] { drawFrame(page); }, 760 * uiScale, 3400 * uiScale, uiScale) {
        context.preferencesLoaded = true;
        ui.frame(2);
    }

    launcher::PageContext context;
    launcher::Settings settings;
    bool dirty = false;
    // Frames drawn, and the last one in which the page changed the record.
    int frames = 0;
    int changedIn = 0;
    uitest::Harness ui;

    // A control of the page by its label. Combos report no label to the item
    // hooks, so they are found by the id their label gives in the page window.
    uitest::Item const& control(std::string_view label) const {
        if (uitest::Item const* found = ui.find(label)) return *found;
        ImGuiWindow const* window = ImGui::FindWindowByName("Content");
        ImGuiID const id = ImHashStr(label.data(), label.size(), window->ID);
        for (uitest::Item const& i : ui.items())
            if (i.id == id) return i;
        return ui.item(label); // fails the test
    }

    // The controls the page drew in the last frame, in order.
    std::vector<uitest::Item> pageItems() const {
        std::vector<uitest::Item> items;
        bool inPage = false;
        for (uitest::Item const& i : ui.items()) {
            if (inPage) items.push_back(i);
            inPage = inPage || i.label == "Content";
        }
        return items;
    }

    void click(std::string_view label) { ui.clickAt(control(label).centre()); }

    // Opens a closed collapsing header; `inside` is a control it holds.
    void open(std::string_view header, std::string_view inside) {
        if (ui.find(inside) != nullptr) return;
        ui.click(header);
        ASSERT_NE(ui.find(inside), nullptr) << header << " did not open";
    }

    void openEverySection() {
        open("View", "Field of view");
        open("Frame pacing", "VSync");
        open("Post-processing", "Enable post-processing");
    }

    void choose(std::string_view combo, std::string_view item) {
        click(combo);
        ui.frame();
        ui.click(item);
    }

    // Ctrl+click turns a slider into a text field with its text selected.
    void typeInto(std::string_view slider, std::string_view text) {
        ui.ctrlClick(slider);
        ui.type(text);
        ui.press(ImGuiKey_Enter);
    }

    // The logged line that ends with `label`: a combo's or slider's shown
    // value stands in braces in front of its label, a checkbox's tick in
    // brackets ("{ 3x } Resolution scale", "[x] VSync").
    std::string line(std::string_view label) const {
        std::string_view text = ui.text();
        while (!text.empty()) {
            std::size_t const end = text.find('\n');
            std::string_view const one = text.substr(0, end);
            if (one.ends_with(label) && (one.size() == label.size() || one[one.size() - label.size() - 1] == ' '))
                return std::string(one);
            if (end == std::string_view::npos) break;
            text.remove_prefix(end + 1);
        }
        return {};
    }

    bool changedInLastFrame() const { return changedIn == frames; }

private:
    void drawFrame(DrawPage page) {
        ++frames;
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("Content", nullptr, ImGuiWindowFlags_NoDecoration);
        launcher::Settings const before = settings;
        page(context, settings, dirty);
        if (!(settings == before)) changedIn = frames;
        ImGui::End();
    }
};

} // namespace settings_pages
