// A view's frames reported to its window's column frames: a view that hears
// of a frame going and asks for reports again at once (a list keeping clear
// of an error that floats over it) finds the reports whole.

#include "store/shell/ShellState.h"
#include "store/shell/window/ColumnFrames.h"
#include "support/TestMain.h"
#include "ui/shell/ColumnFrameReporter.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

using namespace halvery;

class ColumnFramesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aReportAskedForWhileFramesGoIsWhole()
    {
        ShellState shell;
        QWidget window;
        window.resize(300, 200);
        auto *view = new QWidget(&window);
        view->setGeometry(10, 20, 100, 50);
        auto *reporter = new ColumnFrameReporter(view, &shell, [] {
            return ColumnFrameReporter::Frames { { QStringLiteral("a"), QRectF(0, 0, 10, 10) },
                { QStringLiteral("b"), QRectF(0, 10, 10, 10) }, { QStringLiteral("c"), QRectF(0, 20, 10, 10) } };
        });
        ColumnFrames &frames = ColumnFrames::of(shell);
        int heard = 0;
        QObject::connect(&frames, &ColumnFrames::changed, &window, [&](const QString &) {
            ++heard;
            reporter->refresh();
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(frames.frame(QStringLiteral("b")), std::optional(QRectF(10, 30, 10, 10)));
        window.hide();
        QVERIFY(heard >= 3);
        QCOMPARE(frames.names(), QStringList {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(frames.names(), (QStringList { "a", "b", "c" }));
    }
};

HALVERY_TEST(ColumnFramesTest);
#include "tst_columnframes.moc"
