#pragma once

// Render checks of the chat tests: whether a shot shows more than its
// background, and the folder the shots are saved in.

#include <QtCore/QDir>
#include <QtGui/QImage>

#include <cstdlib>
#include <optional>

namespace halvery::test {

// More than 200 sampled pixels differ clearly from the background, read at
// `backgroundAt` (by default near the bottom-right corner).
inline bool hasContent(const QImage &image, std::optional<QPoint> backgroundAt = std::nullopt)
{
    const QPoint at = backgroundAt.value_or(QPoint(image.width() - 2, image.height() - 2));
    const QColor background = image.pixelColor(at);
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
    return differing > 200;
}

// $HALVERY_TEST_OUTPUT/<area>, made if missing.
inline QString renderOutputDir(const QString &area)
{
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output")) + u'/'
        + area;
    QDir().mkpath(dir);
    return dir;
}

} // namespace halvery::test
