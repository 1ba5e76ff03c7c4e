#pragma once

// Plain code-point order of strings, not localised: what sidebar sort keys use.
// (UTF-16 order differs from it where a surrogate pair meets a unit above
// U+E000.)

#include <QtCore/QStringView>

namespace halvery {

[[nodiscard]] inline int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Surrogates (U+D800..U+DFFF) encode code points above U+FFFF: lift them
        // above every unit that is not a surrogate.
        const auto rank
            = [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF ? c + 0x2000 : (c >= 0xE000 ? c - 0x800 : c); };
        return rank(x) < rank(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

[[nodiscard]] inline bool codePointLess(QStringView a, QStringView b)
{
    return compareCodePoints(a, b) < 0;
}

} // namespace halvery
