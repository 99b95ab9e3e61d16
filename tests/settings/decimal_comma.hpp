#pragma once
// Runs a block under de_DE.UTF-8, both the C locale and the C++ global
// locale, and puts both back afterwards.
#include <clocale>
#include <locale>
#include <optional>
#include <stdexcept>
#include <string>

class DecimalCommaLocale {
public:
    DecimalCommaLocale() {
        char const* current = std::setlocale(LC_ALL, nullptr);
        savedC_ = current != nullptr ? current : "C";
        try {
            std::locale::global(std::locale("de_DE.UTF-8"));
            active_ = true;
        } catch (std::runtime_error const&) {}
    }
    ~DecimalCommaLocale() { restore(); }
    DecimalCommaLocale(DecimalCommaLocale const&) = delete;
    DecimalCommaLocale& operator=(DecimalCommaLocale const&) = delete;

    bool active() const { return active_; }

    void restore() {
        if (!active_) return;
        std::locale::global(savedGlobal_);
        std::setlocale(LC_ALL, savedC_.c_str());
        active_ = false;
    }

private:
    std::string savedC_;
    std::locale savedGlobal_;
    bool active_ = false;
};
