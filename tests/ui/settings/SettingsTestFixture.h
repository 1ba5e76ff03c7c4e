#pragma once

// The settings views over the real app controller in demo mode (its hub
// holds the demo server with the sample sessions), with the app's
// preferences in a temporary file and renders under
// $HALVERY_TEST_OUTPUT/settings.

#include "store/prefs/AppPreferences.h"
#include "store/prefs/Preferences.h"
#include "ui/settings/SettingsSheet.h"
#include "ui/shell/ShellFixture.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

namespace halvery::test {

struct SettingsTestFixture
{
    explicit SettingsTestFixture(bool dark = false)
        : shell(dark)
    {
        previous = AppPreferences::shared();
        appPrefs = std::make_shared<Preferences>(shell.dir.filePath(QStringLiteral("app.json")));
        AppPreferences::setShared(std::make_shared<AppPreferences>(appPrefs));
        shell.build();
        SettingsSheet::installKeyNames();
    }
    ~SettingsTestFixture() { AppPreferences::setShared(previous); }

    ServerHub &hub() const { return shell.controller->hub(); }
    Preferences &prefs() const { return *appPrefs; }

    ShellFixture shell;
    std::shared_ptr<Preferences> appPrefs;
    std::shared_ptr<AppPreferences> previous;
};

inline bool hasContent(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 20;
}

// Renders `widget` at `size` to settings/<name>-<light|dark>.png and checks it is not empty.
inline void render(QWidget *widget, const QString &name, bool dark, QSize size)
{
    AppLook::current().applyToApplication();
    widget->resize(size);
    widget->show();
    // A layout request reaches one level of the widget tree per turn: let
    // the page settle as the window would before it shows.
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    QCOMPARE(image.size(), size);
    const QString dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/settings");
    QDir().mkpath(dir);
    QVERIFY(image.save(dir + u'/' + name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) + QStringLiteral(".png")));
    QVERIFY2(hasContent(image), qPrintable(name + QStringLiteral(" renders empty")));
}

} // namespace halvery::test
