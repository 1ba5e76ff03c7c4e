#pragma once

// What the composer's view tests share: a look of their own (memory
// appearance and colour scheme, no animations, English texts) made current
// for the test case, the folder renders go to, and a check that a render is
// not empty.

#include "platform/DesktopColorScheme.h"
#include "store/prefs/AppearancePreferences.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtGui/QImage>

#include <cstdlib>
#include <memory>

namespace halvery::test {

struct ComposerTestLook
{
    // In initTestCase: renders go to `folder` under HALVERY_TEST_OUTPUT.
    [[nodiscard]] bool install(const QString &folder)
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        prefs.setAnimationsEnabled(false);
        look = std::make_unique<AppLook>(&prefs, &scheme);
        AppLook::setCurrent(look.get());
        look->applyToApplication();
        dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
            + u'/' + folder;
        return QDir().mkpath(dir);
    }
    // In cleanupTestCase.
    void uninstall()
    {
        AppLook::setCurrent(nullptr);
        look.reset();
    }
    [[nodiscard]] bool isDark() const { return look->isDark(); }
    // "<dir>/<name>-light.png" or "-dark.png", after the current look.
    [[nodiscard]] QString pngPath(const QString &name) const
    {
        return dir + u'/' + name + (isDark() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    }

    MemoryAppearancePreferences prefs;
    MemoryColorScheme scheme;
    std::unique_ptr<AppLook> look;
    QString dir;
};

// Whether more than `minimum` of the pixels sampled every `step` pixels
// differ clearly from the one at `background`.
[[nodiscard]] inline bool hasContent(const QImage &image, QPoint background, int step = 2, int minimum = 20)
{
    const QColor base = image.pixelColor(background);
    int differing = 0;
    for (int y = 0; y < image.height(); y += step) {
        for (int x = 0; x < image.width(); x += step) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - base.red()) + std::abs(c.green() - base.green())
                    + std::abs(c.blue() - base.blue())
                > 60)
                ++differing;
        }
    }
    return differing > minimum;
}

} // namespace halvery::test
