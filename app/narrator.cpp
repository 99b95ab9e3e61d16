#include "narrator.hpp"

#include "ui/translate.hpp"

namespace launcher {

void Narrator::frame(SpokenScene const& scene, Voice& voice) {
    bool const fresh = !started;
    started = true;
    // Notices, stages and dialogs are said whole and in turn; the focus is
    // said after them and is replaced by the next focus move.
    if (!scene.dialog.empty()) voice.say(scene.dialog, Urgency::queue);
    if (!scene.notice.empty() && (fresh || scene.notice != last.notice)) voice.say(scene.notice, Urgency::queue);
    if (!scene.busy.empty() && scene.busy != last.busy) voice.say(scene.busy, Urgency::queue);
    if (!scene.place.empty() && scene.place != last.place) voice.say(scene.place, Urgency::queue);

    bool const pageChanged = fresh || scene.page != last.page;
    std::string const phrase = spokenPhrase(scene.focus);
    bool const focusChanged = fresh || phrase != spokenPhrase(last.focus);
    if (pageChanged || focusChanged) {
        // One message: a second one would cut the page's name off.
        std::string words;
        if (pageChanged) words = fillIn(_("%1$s page"), {scene.page});
        if (!phrase.empty()) words += (words.empty() ? "" : ". ") + phrase;
        if (!words.empty()) voice.say(words, Urgency::interrupt);
    }
    last = scene;
}

} // namespace launcher
