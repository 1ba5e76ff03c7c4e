#pragma once

// Makes a look the current one for a scope. On every way out, a failed
// check's early return included, the current look is reset again, so no
// later test paints with a look that is gone; with `toApplication`, the
// application's palette and font follow the look meanwhile, as in the app,
// and are put back.

#include "ui/theme/AppLook.h"

#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <optional>

namespace halvery::test {

class ScopedLook
{
public:
    enum Reach { lookOnly, toApplication };

    explicit ScopedLook(AppLook &look, Reach reach = lookOnly)
    {
        AppLook::setCurrent(&look);
        if (reach == toApplication) {
            m_palette = QGuiApplication::palette();
            m_font = QGuiApplication::font();
            look.applyToApplication();
        }
    }
    ~ScopedLook()
    {
        AppLook::setCurrent(nullptr);
        if (m_palette)
            QGuiApplication::setPalette(*m_palette);
        if (m_font)
            QGuiApplication::setFont(*m_font);
    }
    ScopedLook(const ScopedLook &) = delete;
    ScopedLook &operator=(const ScopedLook &) = delete;

private:
    std::optional<QPalette> m_palette;
    std::optional<QFont> m_font;
};

} // namespace halvery::test
