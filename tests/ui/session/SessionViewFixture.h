/*
 * Gives widget tests a known look and a way to save a view as an image. A LookFixture stays alive
 * while views exist: it installs a look built on in-memory preferences and colour scheme as the
 * current one. renderView asks that current look which appearance to put in the file name, and
 * ends by passing the view's own pixels, without the backdrop, to hasViewContent.
 */
#pragma once

// A look in a chosen appearance and PNG renders under the build folder's
// test output, for the session bar and usage views.

#include "platform/DesktopColorScheme.h"
#include "store/prefs/AppearancePreferences.h"
#include "support/Eventually.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>

namespace halvery::test {

struct LookFixture
{
    explicit LookFixture(bool dark = false)
        : scheme(dark)
    {
        prefs.setAnimationsEnabled(false);
        look = std::make_unique<AppLook>(&prefs, &scheme);
        AppLook::setCurrent(look.get());
        look->applyToApplication();
    }
    ~LookFixture() { AppLook::setCurrent(nullptr); }
    void setDark(bool dark)
    {
        scheme.setPrefersDark(dark);
        look->refresh();
    }

    // Declared before look so that both outlive the look that points to them: members are
    // destroyed in reverse order.
    MemoryAppearancePreferences prefs;
    MemoryColorScheme scheme;
    std::unique_ptr<AppLook> look;
};

// Takes the top left pixel as background and needs at least seven pixels whose red, green and blue
// differences sum to more than 60. A shift of 20 in each channel sums to exactly 60 and does not
// count.
inline bool hasViewContent(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 6;
}

// Shows `widget` on a window-coloured backdrop at `size` (its size hint
// when empty), saves it as session/<name>-<appearance>.png and checks its
// size and that it shows something.
inline void renderView(QWidget *widget, const QString &name, QSize size = {})
{
    std::unique_ptr<QWidget> backdrop(new QWidget);
    backdrop->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(backdrop.get());
    layout->setContentsMargins(8, 8, 8, 8);
    // The layout makes the backdrop the widget's parent, so the widget must be on the heap and is
    // gone once this function returns.
    layout->addWidget(widget);
    backdrop->ensurePolished();
    layout->activate();
    // The size is the backdrop's, margins of 8 included: 360 x 36 leaves 344 x 20 for the view.
    if (size.isEmpty())
        size = layout->sizeHint();
    backdrop->resize(size);
    backdrop->show();
    QVERIFY(QTest::qWaitForWindowExposed(backdrop.get()));
    QCoreApplication::processEvents();
    const QPixmap pixmap = backdrop->grab();
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/session");
    QVERIFY(QDir().mkpath(dir));
    const QString appearance = AppLook::current().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    const QString file = dir + u'/' + name + u'-' + appearance + QStringLiteral(".png");
    QVERIFY2(pixmap.save(file), qPrintable(file));
    QVERIFY2(widget->width() > 0 && widget->height() > 0, qPrintable(name + QStringLiteral(" has no size")));
    QVERIFY2(hasViewContent(widget->grab().toImage()), qPrintable(name + QStringLiteral(" renders empty")));
}

} // namespace halvery::test
