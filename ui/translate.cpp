#include "translate.hpp"

#include <clocale>
#include <cstdlib>
#include <libintl.h>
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
