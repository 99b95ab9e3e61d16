#pragma once
// The player's language, through GNU gettext as every desktop program does.
// Only the language of the messages comes from the environment: numbers,
// and with them every file the launcher writes and every value it hands to
// the game, stay in the "C" locale whatever the desktop's region, because a
// German LC_NUMERIC would write decimal commas.
//
// Source texts are the English ones, marked where they stand:
//   _("Play game")                 translated where it is used
//   N_("Balanced")                 only marked, for tables; _() it when drawn
//   NC_("key", "Up")               the same with a context; translateIn() it when drawn
// The build collects the marked texts with xgettext into a template and
// compiles the catalogues of po/ next to the executable's share/locale.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace launcher {

inline constexpr char const* textDomain = "duskmere-launcher";

// The text in the player's language, or the source text itself when the
// catalogue has none. Never null, and valid for the life of the program.
char const* translate(char const* text);

// The text as used in `context`, for an English word that reads differently
// elsewhere: "Select" is the verb of the pad's hints and the name of a
// PlayStation button. Marked as C_("pad hint", "Select").
char const* translateIn(char const* context, char const* text);

// `text` with "%1$s", "%2$s", ... replaced by the values, in whatever order
// the translation puts them. Only those are replaced: a catalogue is no
// format string, and "%%" and every other '%' stay as they are.
std::string fillIn(char const* text, std::initializer_list<std::string_view> values);

// The items of an ImGui combo, each in the player's language, joined in the
// zero-separated form ImGui::Combo takes (the final zero included).
std::string translatedItems(std::initializer_list<char const*> items);

// Which of the two texts, in the player's language, fits the count.
char const* translatePlural(char const* one, char const* many, unsigned long count);

// The language of the catalogue that answers, as its header names it ("de",
// "pt_BR"); empty when the texts stay in English.
std::string catalogueLanguage();

// How a reader of `language` writes a number the launcher formatted in the
// "C" locale: "1.25x" is "1,25x" in German, "15%" is "15 %" in French. Only
// for what the window shows; files, messages and the game's environment keep
// the "C" form. A '.' that is not between two digits stays.
std::string numberFor(std::string_view language, std::string_view formatted);

// numberFor the language the player reads.
std::string localNumber(std::string_view formatted);

// What the environment asks for, read once at start.
struct LocaleRequest {
    std::string language;      // LANGUAGE: a colon-separated list of languages
    std::string messageLocale; // the first set of LC_ALL, LC_MESSAGES, LANG
};

// How the catalogues are looked up, decided from the request and from
// whether the machine has the asked-for locale generated.
struct MessageLocaleChoice {
    // The LC_MESSAGES locale to run with: the requested one, or "C.UTF-8"
    // when glibc would otherwise fall back to "C", where it ignores LANGUAGE.
    std::string locale;
    // Set when LANGUAGE must name the language because the locale that names
    // it is not generated here; empty leaves LANGUAGE as it is.
    std::string language;
};

// `generated` is what setlocale(LC_MESSAGES, "") answered (empty: it failed).
// An explicit "C" or "POSIX" keeps the source texts, as it does for every
// program: scripts and tests ask for untranslated output that way.
MessageLocaleChoice chooseMessageLocale(LocaleRequest const& request, std::string const& generated);

// Where the compiled catalogues are for an executable in `executableFolder`:
// PREFIX/share/locale when it runs from an installed PREFIX/bin (found by the
// relative path from the one to the other), else the build tree's folder.
std::filesystem::path localeFolder(std::filesystem::path const& executableFolder,
                                   std::filesystem::path const& installedRelative,
                                   std::filesystem::path const& buildFolder);

// Called first in main, before any thread starts (it may set LANGUAGE):
// LC_MESSAGES from the environment, never LC_ALL, then the text domain
// bound to the catalogues in UTF-8.
void setUpTranslations();

} // namespace launcher

// The conventional short names, as xgettext is told to look for them.
#define _(text) ::launcher::translate(text)
#define N_(text) text
#define C_(context, text) ::launcher::translateIn(context, text)
#define NC_(context, text) text
