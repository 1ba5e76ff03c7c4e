#include "store/ScriptedSource.h"
#include "store/session/SessionState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "support/TestMain.h"
#include "ui/board/BoardFocusRing.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Whether painting the ring for `target` on `state` puts any colour on a white frame.
bool draws(const BoardKeyboardFocus *focus, const std::optional<BoardFocusTarget> &target, const SessionState &state)
{
    QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    BoardFocusRing::paint(painter, QRectF(0, 0, 60, 30), Qt::blue, focus, target, state);
    painter.end();
    // The stroke lies inside the frame: its left edge, half way down.
    return image.pixelColor(1, 15) != QColor(Qt::white) && image.pixelColor(30, 15) == QColor(Qt::white);
}

} // namespace

class BoardFocusRingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsOnlyOnTheFocusedSessionsElement()
    {
        StoreFixture f;
        SessionState &a = f.store->state(QStringLiteral("a"));
        SessionState &b = f.store->state(QStringLiteral("b"));
        const auto section = BoardFocusTarget::section(QStringLiteral("Plan"));
        BoardKeyboardFocus focus;
        QVERIFY(!draws(nullptr, section, a));
        QVERIFY(!draws(&focus, section, a));
        focus.focus(a, section);
        QVERIFY(draws(&focus, section, a));
        // Another element, another session's equal element, no target: no ring.
        QVERIFY(!draws(&focus, BoardFocusTarget::section(QStringLiteral("Other")), a));
        QVERIFY(!draws(&focus, section, b));
        QVERIFY(!draws(&focus, std::nullopt, a));
        focus.drop();
        QVERIFY(!draws(&focus, section, a));
    }
};

HALVERY_TEST(BoardFocusRingTest);
#include "BoardFocusRingTest.moc"
