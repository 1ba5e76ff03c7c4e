// Closing sheets by clicks outside them. The clicks go the platform's way
// (to the window, which hands them to its widgets), as a modal sheet's window
// would never get them: a click on the window under a sheet closes the sheet
// at a release within 4 px, a drag or a pinch keeps it, and nothing of the
// click reaches the window; a disabled sheet holds its window; only the top
// of stacked sheets decides; a sheet that closes on inside clicks keeps its
// buttons; a system dialog is cancelled through its cancel button when it
// has one.

#include "support/TestMain.h"

#include "ui/kit/OutsideClickCloser.h"
#include "ui/kit/SheetPresentation.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPointingDevice>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;

namespace {

// A window that counts the input it gets.
class Recorder : public QWidget
{
public:
    explicit Recorder(QWidget *parent = nullptr, Qt::WindowFlags flags = {})
        : QWidget(parent, flags)
    {
        // Lets the recorder hold the keyboard focus; without it a key count of zero would prove
        // nothing.
        setFocusPolicy(Qt::StrongFocus);
    }
    int mouse = 0;
    int keys = 0;
    int wheels = 0;
    int *mouseOutside = nullptr; // also counted here, for a recorder that may be deleted

protected:
    // The handlers do not call QWidget's, which would ignore the event and let it go on to the
    // parent. An event is thus counted once, where it lands.
    void mousePressEvent(QMouseEvent *) override { countMouse(); }
    void mouseReleaseEvent(QMouseEvent *) override { countMouse(); }
    void mouseMoveEvent(QMouseEvent *) override { countMouse(); }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
    void wheelEvent(QWheelEvent *) override { ++wheels; }

private:
    // Counts events, not clicks: one click is a press and a release and adds 2.
    void countMouse()
    {
        ++mouse;
        if (mouseOutside)
            ++*mouseOutside;
    }
};

// A sheet over `parent` with a button on top and an empty area below.
struct Sheet
{
    // The callbacks below capture `this`, so a Sheet must stay where it is and outlive its
    // dialog's clicks. It is therefore built in place as a local and never copied.
    Sheet(QWidget *parent, bool isEnabled, bool closesOnInsideClick = false)
        : dialog(new QDialog(parent))
    {
        // The dialog deletes itself once closed. `dialog` then turns null, but `button` and `area`
        // are raw pointers and must not be used after that.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(dialog);
        button = new QPushButton(QStringLiteral("Action"), dialog);
        layout->addWidget(button);
        area = new Recorder(dialog);
        area->setMinimumSize(200, 120);
        layout->addWidget(area);
        QObject::connect(button, &QPushButton::clicked, [this] { ++pressed; });
        QPointer<QDialog> self(dialog);
        // `closes` counts calls of this callback, so a test can tell that the closer decided to
        // close. The guarded copy `self` keeps reject from running on a dialog that is already
        // gone.
        OutsideClickCloser::shared().add(dialog, isEnabled, closesOnInsideClick, [self, this] {
            ++closes;
            if (self)
                self->reject();
        });
        SheetPresentation::open(dialog);
    }
    QPointer<QDialog> dialog;
    QPushButton *button;
    Recorder *area;
    int pressed = 0;
    int closes = 0;
};

// Shows its recorder on construction, since windowHandle is null until the native window exists.
// Tests still wait for exposure before sending input.
struct Window
{
    Window()
    {
        recorder.resize(400, 300);
        recorder.show();
    }
    QWindow *handle() const { return recorder.windowHandle(); }
    Recorder recorder;
};

// Clicks the platform's way: at the window, in its coordinates.
QPoint at(QWidget *widget, QPoint local)
{
    // Goes through global coordinates, so it holds for a widget at any depth. The widget's window
    // must have been shown, or there is no window handle to map with.
    return widget->window()->windowHandle()->mapFromGlobal(widget->mapToGlobal(local));
}

// Sends the click to the top-level window, not the widget, so it passes whatever stands between
// the two. The point must lie inside the widget; a sheet's area is at least 200 by 120, so (20,
// 20) does.
void click(QWidget *widget, QPoint local = QPoint(20, 20))
{
    QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, at(widget, local));
}

// Lets data rows name sheets by strings. The flags of appSheet are enabled and closes on inside
// clicks, that of dialog is whether it has a cancel button. Any other name, as "foreign" in the
// rows, gives foreign().
OutsideClickSheetKind kindNamed(const QString &name)
{
    if (name == QLatin1String("app"))
        return OutsideClickSheetKind::appSheet(true, false);
    if (name == QLatin1String("app-inside"))
        return OutsideClickSheetKind::appSheet(true, true);
    if (name == QLatin1String("app-off"))
        return OutsideClickSheetKind::appSheet(false, false);
    if (name == QLatin1String("dialog"))
        return OutsideClickSheetKind::dialog(true);
    if (name == QLatin1String("dialog-nocancel"))
        return OutsideClickSheetKind::dialog(false);
    return OutsideClickSheetKind::foreign();
}

// Turns a route into text, so a failed comparison shows readable names. closesOnClick is told only
// for insideSheet, the one kind whose rows differ by it.
QString routeName(const OutsideClickRoute &route)
{
    switch (route.kind) {
    case OutsideClickRoute::Kind::ignore:
        return QStringLiteral("ignore");
    case OutsideClickRoute::Kind::insideSheet:
        return route.closesOnClick ? QStringLiteral("inside, closes") : QStringLiteral("inside");
    case OutsideClickRoute::Kind::closeSheet:
        return QStringLiteral("close");
    case OutsideClickRoute::Kind::block:
        return QStringLiteral("block");
    case OutsideClickRoute::Kind::cancelDialog:
        return QStringLiteral("cancel");
    }
    // Reached only by a value outside the enum. The empty text matches no row, so such a route
    // fails the test.
    return {};
}

} // namespace

// The slots share one OutsideClickCloser, so each builds its own windows and sheets and asks only
// about those.
class OutsideClickTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routes_data()
    {
        QTest::addColumn<QString>("clicked"); // empty: not a sheet
        QTest::addColumn<QStringList>("above");
        QTest::addColumn<QString>("route");
        QTest::newRow("plain window") << QString() << QStringList() << "ignore";
        QTest::newRow("inside a sheet") << "app" << QStringList() << "inside";
        QTest::newRow("inside a sheet closing on inside clicks") << "app-inside" << QStringList() << "inside, closes";
        // Being disabled matters only for clicks outside: inside, a disabled sheet is treated like
        // an enabled one.
        QTest::newRow("inside a disabled one") << "app-off" << QStringList() << "inside";
        QTest::newRow("inside a dialog") << "dialog" << QStringList() << "inside";
        QTest::newRow("under an enabled sheet") << QString() << QStringList { "app" } << "close";
        QTest::newRow("under a disabled sheet") << QString() << QStringList { "app-off" } << "block";
        QTest::newRow("under a dialog with cancel") << QString() << QStringList { "dialog" } << "cancel";
        QTest::newRow("under a dialog without") << QString() << QStringList { "dialog-nocancel" } << "block";
        // A foreign dialog leaves the click alone, whereas a known dialog without a cancel button
        // blocks it, as in the row above.
        QTest::newRow("under a file dialog") << QString() << QStringList { "foreign" } << "ignore";
        // `above` runs from bottom to top, so the last name decides: "app" closes here although
        // "app-off" lies below it. That the clicked window is itself a sheet that closes on inside
        // clicks does not matter once others are above it.
        QTest::newRow("top decides") << "app-inside" << QStringList { "app-off", "app" } << "close";
        QTest::newRow("top decides, disabled") << QString() << QStringList { "app", "app-off" } << "block";
    }
    void routes()
    {
        QFETCH(QString, clicked);
        QFETCH(QStringList, above);
        QFETCH(QString, route);
        QList<OutsideClickSheetKind> kinds;
        for (const QString &name : above)
            kinds.append(kindNamed(name));
        // A row that names no sheet must become nullopt here, as kindNamed would turn it into a
        // foreign dialog.
        const std::optional<OutsideClickSheetKind> kind
            = clicked.isEmpty() ? std::nullopt : std::optional(kindNamed(clicked));
        QCOMPARE(routeName(OutsideClickRoute::resolve(kind, kinds)), route);
    }

    void clickUnderASheet_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPoint>("dragTo"); // from the press; null: no drag
        QTest::addColumn<QPoint>("releaseAt"); // from the press
        QTest::addColumn<bool>("pinch");
        QTest::addColumn<bool>("closes");
        QTest::newRow("click") << true << QPoint() << QPoint() << false << true;
        QTest::newRow("released 4 px away") << true << QPoint() << QPoint(4, 0) << false << true;
        // 3 px across and 4 px down make 5 px in a straight line. Each axis alone is within 4, so
        // this row fails if the axes are checked one by one.
        QTest::newRow("released 5 px away") << true << QPoint() << QPoint(3, 4) << false << false;
        // The release is back at the press point, so only the way between can keep the sheet: the
        // farthest point counts, not just the last.
        QTest::newRow("dragged 5 px and back") << true << QPoint(5, 0) << QPoint() << false << false;
        QTest::newRow("pinched") << true << QPoint() << QPoint() << true << false;
        QTest::newRow("disabled sheet") << false << QPoint() << QPoint() << false << false;
    }
    void clickUnderASheet()
    {
        QFETCH(bool, enabled);
        QFETCH(QPoint, dragTo);
        QFETCH(QPoint, releaseAt);
        QFETCH(bool, pinch);
        QFETCH(bool, closes);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.recorder));
        Sheet sheet(&w.recorder, enabled);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.dialog));
        // Not modal the platform's way: that would drop the clicks below.
        QCOMPARE(sheet.dialog->windowModality(), Qt::NonModal);
        // The sheet is found from its parent window, and being the only one it makes up the whole
        // chain.
        QCOMPARE(OutsideClickCloser::shared().sheetChain(&w.recorder), QList<QWidget *> { sheet.dialog });

        // Well inside the 400 by 300 window, so that the drags and releases, at most 5 px away,
        // stay in it too.
        const QPoint p(100, 100);
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, p);
        if (!dragTo.isNull())
            QTest::mouseMove(w.handle(), p + dragTo);
        if (pinch) {
            // Sent between press and release. As the release is at the press point in this row,
            // the pinch alone must keep the sheet.
            QNativeGestureEvent zoom(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, p, p,
                w.recorder.mapToGlobal(p), 0.1, {});
            QApplication::sendEvent(w.handle(), &zoom);
        }
        QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, p + releaseAt);
        QCOMPARE(sheet.closes, closes ? 1 : 0);
        // A closed sheet may be hidden and waiting for deletion or already deleted, so either
        // counts as closed.
        QCOMPARE(!sheet.dialog || !sheet.dialog->isVisible(), closes);
        // Holds for every row: the click that closes the sheet is kept from the window, and so are
        // the drag and the disabled sheet's click.
        QCOMPARE(w.recorder.mouse, 0);
        if (sheet.dialog)
            sheet.dialog->close();
    }

    void windowUnderASheetTakesNoInput()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.recorder));
        // A disabled sheet, so that no click below closes it and the window stays held throughout.
        Sheet sheet(&w.recorder, false);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.dialog));
        // Gives the recorder the focus first, so that keys would reach it if nothing held them
        // back.
        QApplication::setActiveWindow(&w.recorder);
        w.recorder.setFocus();
        // One key goes through the native window and one straight to the widget; both ways must be
        // stopped.
        QTest::keyClick(w.handle(), Qt::Key_A);
        QTest::keyClick(&w.recorder, Qt::Key_B);
        QTest::mouseClick(w.handle(), Qt::RightButton, {}, QPoint(50, 50));
        QTest::mouseMove(w.handle(), QPoint(60, 60));
        // Wheel input is built by hand and sent to the native window, like the clicks, at the
        // point the mouse was moved to.
        QWheelEvent wheel(QPointF(60, 60), w.recorder.mapToGlobal(QPointF(60, 60)), QPoint(), QPoint(0, 120),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.handle(), &wheel);
        QCOMPARE(w.recorder.keys, 0);
        QCOMPARE(w.recorder.mouse, 0);
        QCOMPARE(w.recorder.wheels, 0);
        // The sheet comes forward instead.
        QTRY_COMPARE(QApplication::activeWindow(), sheet.dialog.data());
        // Gone, the window takes input again.
        sheet.dialog->close();
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, QPoint(50, 50));
        // The count was 0 until now, so 2 is exactly the press and release of this one click.
        QCOMPARE(w.recorder.mouse, 2);
    }

    void topOfStackedSheetsDecides()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.recorder));
        Sheet lower(&w.recorder, true);
        QVERIFY(QTest::qWaitForWindowExposed(lower.dialog));
        // The second sheet's parent is the first one's dialog, not the window; this is what stacks
        // them, and the chain lists them from bottom to top.
        Sheet upper(lower.dialog, true);
        QVERIFY(QTest::qWaitForWindowExposed(upper.dialog));
        QCOMPARE(OutsideClickCloser::shared().sheetChain(&w.recorder),
            (QList<QWidget *> { lower.dialog, upper.dialog }));
        // Inside the top sheet: its button works and nothing closes.
        click(upper.button);
        QCOMPARE(upper.pressed, 1);
        QVERIFY(upper.dialog && lower.dialog);
        // On the lower sheet, or on the window: the top one closes.
        click(lower.area);
        // The lower sheet is treated as a window under a sheet: it does not see the click, and
        // only the sheet above closes.
        QCOMPARE(lower.area->mouse, 0);
        QCOMPARE(upper.closes, 1);
        QCOMPARE(lower.closes, 0);
        QVERIFY(lower.dialog->isVisible());
        click(&w.recorder);
        // With the upper sheet gone the lower is on top, so the second click closes it. Each click
        // closes one sheet, and the window sees neither.
        QCOMPARE(lower.closes, 1);
        QCOMPARE(w.recorder.mouse, 0);
    }

    void sheetClosingOnInsideClicksKeepsItsButtons()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.recorder));
        // The last argument turns on closing by inside clicks; the other tests leave it off.
        Sheet sheet(&w.recorder, true, true);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.dialog));
        // The button handles this click, so it does not count as one on the sheet's empty part.
        click(sheet.button);
        QCOMPARE(sheet.pressed, 1);
        QCOMPARE(sheet.closes, 0);
        // A drag inside (a pan or a selection) keeps it; the sheet gets it.
        QWindow *handle = sheet.dialog->windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, at(sheet.area, QPoint(20, 20)));
        // 10 px to the right and then back to the press point: as with clicks outside, the
        // farthest point counts, so the release does not close the sheet.
        QTest::mouseMove(handle, at(sheet.area, QPoint(30, 20)));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, at(sheet.area, QPoint(20, 20)));
        QCOMPARE(sheet.closes, 0);
        // Unlike a window under a sheet, the sheet's own area must receive the drag: its press and
        // release at least.
        QVERIFY(sheet.area->mouse >= 2);
        // A click on its empty part closes it (the sheet deletes itself), and
        // reaches it as well.
        int reached = 0;
        // The area is deleted with its sheet, so its own count cannot be read after the click.
        // This one lives in the test.
        sheet.area->mouseOutside = &reached;
        click(sheet.area);
        QCOMPARE(sheet.closes, 1);
        QVERIFY(reached > 0);
    }

    void systemDialogs_data()
    {
        QTest::addColumn<bool>("withCancel");
        QTest::newRow("a dialog with a cancel button") << true;
        QTest::newRow("two plain buttons") << false;
    }
    void systemDialogs()
    {
        QFETCH(bool, withCancel);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.recorder));
        // The box deletes itself on close, and the guarded pointer lets the test see that it is
        // gone.
        QPointer<QMessageBox> box = new QMessageBox(&w.recorder);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setText(QStringLiteral("Delete this session?"));
        QAbstractButton *cancel = nullptr;
        if (withCancel) {
            box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
            cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
            // Names the button that stands for cancelling, which the click outside is expected to
            // press.
            box->setEscapeButton(cancel);
        } else {
            // Two action buttons, neither with a reject role, leave the message box no button it
            // could take for cancel.
            box->addButton(QStringLiteral("Keep"), QMessageBox::ActionRole);
            box->addButton(QStringLiteral("Move"), QMessageBox::ActionRole);
        }
        QList<QAbstractButton *> clicked;
        connect(box, &QMessageBox::buttonClicked, this, [&clicked](QAbstractButton *b) { clicked.append(b); });
        SheetPresentation::open(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        click(&w.recorder);
        QCOMPARE(w.recorder.mouse, 0);
        if (withCancel) {
            // The dialog is closed by pressing its button, not just hidden, so code waiting for
            // buttonClicked gets its answer, and gets it once.
            QCOMPARE(clicked, QList<QAbstractButton *> { cancel });
            // The deletion may come only when the event loop runs again, so the test waits for it.
            QTRY_VERIFY(!box);
        } else {
            QVERIFY(clicked.isEmpty());
            QVERIFY(box->isVisible());
            box->close();
        }
    }

    // A sheet takes the look of its window when it opens, whatever the
    // application's palette says, and its buttons and labels with it.
    void sheetTakesItsWindowsLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark window") << true;
        QTest::newRow("light window") << false;
    }
    void sheetTakesItsWindowsLook()
    {
        QFETCH(bool, dark);
        Window w;
        QPalette look = w.recorder.palette();
        // The two rows use opposite colors, so the application's own palette cannot match both and
        // pass by chance.
        const QColor window = dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xf5, 0xf5, 0xf5);
        const QColor text = dark ? QColor(0xee, 0xee, 0xee) : QColor(0x11, 0x11, 0x11);
        look.setColor(QPalette::Window, window);
        look.setColor(QPalette::WindowText, text);
        // Set before the sheet is made, because a sheet takes the look its window has at the time
        // it opens.
        w.recorder.setPalette(look);
        QVERIFY(QTest::qWaitForWindowExposed(&w.recorder));
        Sheet sheet(&w.recorder, true);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.dialog));
        QCOMPARE(sheet.dialog->palette().color(QPalette::Window), window);
        // Read from a child of the dialog, to show that the look reaches the widgets inside it.
        QCOMPARE(sheet.area->palette().color(QPalette::WindowText), text);
        const QImage image = sheet.dialog->grab().toImage();
        // Checks what is painted, not only the palette. The pixel next to the corner lies in the
        // layout's margin, where no child covers the dialog's background.
        QCOMPARE(image.pixelColor(image.width() - 2, image.height() - 2), window);
        sheet.dialog->close();
    }
};

HALVERY_TEST(OutsideClickTest);

#include "tst_outsideclick.moc"
