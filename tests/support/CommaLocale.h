#pragma once

#include <clocale>
#include <locale>
#include <string>

namespace qvtest {

// Numbers as a German user's locale writes them: "1.234,5".
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
inline std::locale CommaDecimalLocale() {
    return std::locale(std::locale::classic(), new CommaDecimal);
}

// Makes the whole process use a comma as its decimal mark while it lives: in the C library too
// when a German or French locale is installed or can be compiled, in the C++ streams in any case.
class ScopedCommaLocale {
public:
    ScopedCommaLocale();
    ~ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // True when the C library's own conversions use the comma as well.
    bool CLibraryToo() const { return mReal; }

private:
    std::locale mOld;
    bool mReal = false;
};

} // namespace qvtest
