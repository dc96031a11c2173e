#pragma once

#include <clocale>
#include <locale>
#include <stdexcept>

namespace qvtest {

// A C++ locale whose decimal mark is a comma, for imbuing one stream.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};
inline std::locale CommaDecimalLocale() {
    return std::locale(std::locale::classic(), new CommaDecimal);
}

// Makes the whole process use a comma as its decimal mark while it lives: in the C library too
// when a German or French locale is installed, in the C++ streams in any case.
class ScopedCommaLocale {
public:
    ScopedCommaLocale() : mOld(std::locale()) {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"}) {
            try {
                std::locale::global(std::locale(name)); // a named locale sets the C locale too
                mReal = true;
                return;
            } catch (const std::runtime_error&) {
            }
        }
        std::locale::global(CommaDecimalLocale());
    }
    ~ScopedCommaLocale() {
        std::locale::global(mOld);
        std::setlocale(LC_ALL, "C");
    }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // True when the C library's own conversions use the comma as well.
    bool CLibraryToo() const { return mReal; }

private:
    std::locale mOld;
    bool mReal = false;
};

} // namespace qvtest
