// Starts the way the launcher does and reports what the player would get:
//   translate_probe TEXT        prints TEXT in the player's language
//   translate_probe save DIR    saves the default settings into the workspace DIR
// Each run is a fresh process, as each start of the launcher is: the locale
// and gettext keep process-wide state that one test must not leave to the next.
#include "settings/settings.hpp"
#include "settings/settings_file.hpp"
#include "ui/translate.hpp"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    launcher::setUpTranslations();
    if (argc == 3 && std::strcmp(argv[1], "save") == 0) {
        try {
            launcher::save(argv[2], launcher::Settings{});
        } catch (std::exception const& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 2) return 2;
    // Both stay "C": numbers for the files, the character type for the X title.
    std::string const numeric = std::setlocale(LC_NUMERIC, nullptr);
    std::string const ctype = std::setlocale(LC_CTYPE, nullptr);
    std::printf("%s\nlocale: %s %s %.2f\n", launcher::translate(argv[1]), numeric.c_str(), ctype.c_str(), 0.5);
    return 0;
}
