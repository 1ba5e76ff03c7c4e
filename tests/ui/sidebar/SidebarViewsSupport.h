#pragma once

// A look for view tests (light or dark, animations on or off) and the render
// check: save the PNG under $HALVERY_TEST_OUTPUT/sidebar and verify it is not
// empty.

#include "platform/DesktopColorScheme.h"
#include "store/prefs/AppearancePreferences.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>

namespace halvery::test {

struct LookFixture
{
    MemoryAppearancePreferences prefs;
    MemoryColorScheme scheme;
    AppLook look { &prefs, &scheme };

    explicit LookFixture(bool dark = false)
    {
        scheme.setPrefersDark(dark);
        look.refresh();
        AppLook::setCurrent(&look);
        look.applyToApplication();
    }
    ~LookFixture() { AppLook::setCurrent(nullptr); }
};

// Pixels that differ clearly from the corner's colour.
inline int inkedPixels(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue()) + std::abs(c.alpha() - background.alpha())
                > 60)
                ++differing;
        }
    }
    return differing;
}

inline QString renderPath(const QString &name, bool dark)
{
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/sidebar");
    QDir().mkpath(dir);
    return dir + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
}

} // namespace halvery::test
