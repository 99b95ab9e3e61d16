#include "translate.hpp"

#include <clocale>
#include <cstdlib>
#include <libintl.h>
#include <string_view>
#include <system_error>

#ifndef DUSKMERE_INSTALLED_LOCALEDIR
#define DUSKMERE_INSTALLED_LOCALEDIR "../share/locale"
#endif
#ifndef DUSKMERE_BUILD_LOCALEDIR
#define DUSKMERE_BUILD_LOCALEDIR ""
#endif

namespace launcher {

char const* translate(char const* text) {
    // gettext answers the empty text with the catalogue's header.
    return text[0] == '\0' ? text : dgettext(textDomain, text);
}

char const* translateIn(char const* context, char const* text) {
    // gettext keeps a context as the key's prefix, ended by EOT.
    std::string const key = std::string(context) + '\004' + text;
    char const* const found = dgettext(textDomain, key.c_str());
    return found == key.c_str() ? text : found;
}

std::string fillIn(char const* text, std::initializer_list<std::string_view> values) {
    std::string filled;
    for (char const* at = text; *at != '\0'; ++at) {
        std::size_t const index = static_cast<std::size_t>(at[1] - '1');
        if (at[0] == '%' && at[1] >= '1' && at[1] <= '9' && at[2] == '$' && at[3] == 's' && index < values.size()) {
            filled += *(values.begin() + index);
            at += 3;
        } else {
            filled += *at;
        }
    }
    return filled;
}

std::string translatedItems(std::initializer_list<char const*> items) {
    std::string joined;
    for (char const* item : items) {
        joined += translate(item);
        joined += '\0';
    }
    return joined; // c_str() adds the zero that ends the list
}

char const* translatePlural(char const* one, char const* many, unsigned long count) {
    return dngettext(textDomain, one, many, count);
}

std::string catalogueLanguage() {
    // gettext answers the empty text with the header of the catalogue in use;
    // named, so that xgettext does not take it for a text to translate.
    char const* const headerKey = "";
    char const* const header = dgettext(textDomain, headerKey);
    if (header == nullptr || header[0] == '\0') return {};
    std::string_view text(header);
    constexpr std::string_view key = "Language:";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.substr(0, key.size()) == key) {
            line.remove_prefix(key.size());
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
            return std::string(line);
        }
        at = end + 1;
    }
    return {};
}

namespace {

struct NumberStyle {
    char const* language; // the catalogue's language, or its first two letters for the whole family
    char const* decimal;  // between the whole and the fraction
    char const* percent;  // between the number and '%'
};

// A no-break space keeps the sign on the number's line. Typography would
// have a narrow one (U+202F) in German and French, but the built-in face has
// none and the faces found for it draw it without width.
constexpr NumberStyle numberStyles[] = {
    {"de", ",", "\u00a0"}, {"fr", ",", "\u00a0"}, {"es", ",", "\u00a0"}, {"pt", ",", ""}, {"ja", ".", ""},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::string numberFor(std::string_view language, std::string_view formatted) {
    NumberStyle const* style = nullptr;
    for (NumberStyle const& candidate : numberStyles)
        if (language.substr(0, 2) == candidate.language) style = &candidate;
    if (style == nullptr) return std::string(formatted);
    std::string shown;
    for (std::size_t i = 0; i < formatted.size(); ++i) {
        char const c = formatted[i];
        bool const betweenDigits =
            i > 0 && i + 1 < formatted.size() && isDigit(formatted[i - 1]) && isDigit(formatted[i + 1]);
        if (c == '.' && betweenDigits)
            shown += style->decimal;
        else if (c == '%' && i > 0 && isDigit(formatted[i - 1]))
            shown.append(style->percent).push_back('%');
        else
            shown += c;
    }
    return shown;
}

std::string localNumber(std::string_view formatted) { return numberFor(catalogueLanguage(), formatted); }

namespace {

bool isCLocale(std::string const& name) { return name == "C" || name == "POSIX"; }

std::string environment(char const* name) {
    char const* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

MessageLocaleChoice chooseMessageLocale(LocaleRequest const& request, std::string const& generated) {
    if (isCLocale(request.messageLocale)) return {request.messageLocale, ""};
    if (!generated.empty() && !isCLocale(generated)) return {generated, ""};
    // glibc reads LANGUAGE only when the message locale is not "C", and
    // C.UTF-8 (built into glibc, so always there) counts as not "C". That is
    // what lets LANGUAGE=de, or LANG=de_DE.UTF-8 on a machine where that
    // locale was never generated, still give German. Only the catalogues
    // change: numbers stay in "C" either way.
    if (!request.language.empty()) return {"C.UTF-8", ""};
    if (!request.messageLocale.empty() && !isCLocale(request.messageLocale)) return {"C.UTF-8", request.messageLocale};
    return {generated.empty() ? "C" : generated, ""};
}

std::filesystem::path localeFolder(std::filesystem::path const& executableFolder,
                                   std::filesystem::path const& installedRelative,
                                   std::filesystem::path const& buildFolder) {
    std::filesystem::path const installed = (executableFolder / installedRelative).lexically_normal();
    std::error_code error;
    if (buildFolder.empty() || std::filesystem::is_directory(installed, error)) return installed;
    return buildFolder;
}

void setUpTranslations() {
    // LC_CTYPE stays "C" as well: under a UTF-8 LC_CTYPE, SDL stores the X
    // window title as UTF8_STRING, which tools that look windows up by name
    // in the "C" locale (xdotool, and so every end-to-end test) no longer
    // match. Nothing here needs it: the catalogues are bound to UTF-8 below,
    // so translations arrive in UTF-8 whatever the character type locale.
    char const* answer = std::setlocale(LC_MESSAGES, "");
    std::string const generated = answer != nullptr ? answer : "";
    LocaleRequest request{environment("LANGUAGE"), environment("LC_ALL")};
    if (request.messageLocale.empty()) request.messageLocale = environment("LC_MESSAGES");
    if (request.messageLocale.empty()) request.messageLocale = environment("LANG");
    MessageLocaleChoice const choice = chooseMessageLocale(request, generated);
    if (choice.locale != generated) std::setlocale(LC_MESSAGES, choice.locale.c_str());
    // Children inherit it, which keeps them in the same language as the window.
    if (!choice.language.empty()) setenv("LANGUAGE", choice.language.c_str(), 1);

    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path const folder = localeFolder(error ? std::filesystem::path(".") : executable.parent_path(),
                                                      DUSKMERE_INSTALLED_LOCALEDIR, DUSKMERE_BUILD_LOCALEDIR);
    bindtextdomain(textDomain, folder.c_str());
    bind_textdomain_codeset(textDomain, "UTF-8");
    textdomain(textDomain);
}

} // namespace launcher
