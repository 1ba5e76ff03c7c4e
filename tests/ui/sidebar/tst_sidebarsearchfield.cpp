// The sidebar search field: clear button and scope bar follow the text, the
// spinner keeps its room, Up/Down/Return reach the owner (Return applies the
// window's title query first), and renders light and dark.

#include "SidebarViewsSupport.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <cmath>

using namespace halvery;
using namespace halvery::test;

namespace {

// WCAG contrast ratio of two opaque colours.
double scopeContrast(const QColor &a, const QColor &b)
{
    // The channels are made linear before they are weighted. The three weights add up to 1, so
    // black gives 0 and white gives 1.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Max and min put the lighter colour on top, so the order of the arguments doesn't matter.
    // White against black gives 1.05 / 0.05 = 21, and equal colours give 1, the lowest result.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// Each test declares its LookFixture before the field, so the field is destroyed first and lives
// wholly within one look. The tests find child widgets by object name, so those names must stay in
// step with the field.
class SidebarSearchFieldTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clearAndScopeFollowTheText()
    {
        LookFixture look;
        SidebarSearchField field(QStringLiteral("Search"));
        field.show();
        QVERIFY(!field.isClearShown() && !field.isScopeBarShown());
        // Two spaces count as text: the clear button goes by what is typed, not by a trimmed
        // query.
        field.setQuery(QStringLiteral("  "));
        QVERIFY(field.isClearShown());
        QVERIFY(!field.isScopeBarShown()); // no scope given
        // The bar needs both a text and a scope; the text is already there, so giving the scope is
        // enough to show it.
        field.setScope(SidebarSearchScope::titles);
        QVERIFY(field.isScopeBarShown());

        // The spy starts after setScope, so only the click below is counted.
        QSignalSpy scopes(&field, &SidebarSearchField::scopeChanged);
        QTest::mouseClick(field.findChild<QPushButton *>("sidebarScopeConversations"), Qt::LeftButton);
        QCOMPARE(scopes.size(), 1);
        QCOMPARE(field.scope(), std::optional(SidebarSearchScope::conversations));

        // The width hint is taken with the spinner off and must be the same with it on, or the
        // segments would shift whenever a search starts.
        const int width = field.findChild<QWidget *>("sidebarScopeBar")->sizeHint().width();
        field.setSearching(true);
        QCOMPARE(field.findChild<QWidget *>("sidebarScopeBar")->sizeHint().width(), width);
        field.setSearching(false);

        QSignalSpy queries(&field, &SidebarSearchField::queryChanged);
        QTest::mouseClick(field.findChild<QToolButton *>("sidebarSearchClear"), Qt::LeftButton);
        QCOMPARE(field.query(), QString());
        QCOMPARE(queries.size(), 1);
        // The bar goes with the text here: nothing in the test takes the scope away.
        QVERIFY(!field.isClearShown() && !field.isScopeBarShown());
    }

    // The first letter shows the clear button: the field keeps its height, so
    // nothing below it moves, and the button sits centred on the text line.
    void typingKeepsTheFieldsHeight()
    {
        LookFixture look;
        SidebarSearchField field(QStringLiteral("Search"));
        field.resize(260, field.sizeHint().height());
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QLineEdit *edit = field.lineEdit();
        // The geometries compared below are relative to a parent, so the edit and the clear button
        // must both sit in this row.
        QWidget *row = edit->parentWidget();
        const int empty = field.sizeHint().height();
        QTest::mouseClick(edit, Qt::LeftButton);
        // Focus can arrive through the event loop, so it is waited for; the key below goes to
        // whichever widget really has it.
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
        QCOMPARE(field.query(), QStringLiteral("f"));
        QVERIFY(field.isClearShown());
        // Showing a widget posts a layout request. It has to be handled before the heights and
        // positions are read, or they would be the old ones.
        QCoreApplication::processEvents();
        QCOMPARE(field.sizeHint().height(), empty);
        QCOMPARE(row->height(), row->sizeHint().height());
        auto *clear = field.findChild<QToolButton *>("sidebarSearchClear");
        QVERIFY(row->rect().contains(clear->geometry()));
        // One pixel of slack, since centres are whole numbers and an odd and an even height can't
        // share an exact middle.
        QVERIFY(std::abs(clear->geometry().center().y() - edit->geometry().center().y()) <= 1);
    }

    // Calls eventFilter directly where the result matters: false leaves the key to the line edit,
    // true consumes it. Plain key clicks are enough where only the handler's effect is checked.
    void keysReachTheOwner()
    {
        LookFixture look;
        VirtualClock clock;
        PaneModeMemory memory;
        // The shell is given pointers to the memory and the clock, so both are declared before it
        // and outlive it. Nothing here advances the clock, so the title query changes by Return
        // and not by the debounce running out.
        ShellState shell(&memory, ShellState::kTitleSearchDebounceMs, &clock);
        SidebarSearchField field(QStringLiteral("Search"));
        field.setShell(&shell);
        field.show();
        QLineEdit *edit = field.lineEdit();

        // Without handlers the keys are not consumed.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QVERIFY(!field.eventFilter(edit, &down));

        QList<int> moves;
        field.onMoveHighlight = [&moves](int step) { moves.append(step); };
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(moves, QList<int>({ 1, -1 }));

        shell.setSidebarQuery(QStringLiteral("abc"));
        QCOMPARE(shell.sidebarTitleQuery(), QString());
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QVERIFY(!field.eventFilter(edit, &ret)); // no opener: committed, not handled
        QCOMPARE(shell.sidebarTitleQuery(), QStringLiteral("abc"));
        bool opened = false;
        // The handler reads the flag by reference, so one handler gives both answers: false leaves
        // Return unhandled, true consumes it.
        field.onOpenHighlighted = [&opened] { return opened; };
        QVERIFY(!field.eventFilter(edit, &ret));
        opened = true;
        QVERIFY(field.eventFilter(edit, &ret));
    }

    // The scope is a choice of one, as a screen reader reads it: two radio
    // buttons, the chosen one checked. Its press or toggle chooses as a click
    // does (and tells the owner); the chosen one stays chosen.
    void scopeIsAChoiceOfOne()
    {
        LookFixture look;
        SidebarSearchField field(QStringLiteral("Search"));
        field.setScope(SidebarSearchScope::titles);
        field.setQuery(QStringLiteral("login"));
        field.show();
        QSignalSpy scopes(&field, &SidebarSearchField::scopeChanged);
        auto *titles = field.findChild<QPushButton *>("sidebarScopeTitles");
        auto *conversations = field.findChild<QPushButton *>("sidebarScopeConversations");
        QVERIFY(titles && conversations);
        const auto read = [](QWidget *segment) { return QAccessible::queryAccessibleInterface(segment); };
        for (QWidget *segment : { static_cast<QWidget *>(titles), static_cast<QWidget *>(conversations) }) {
            QCOMPARE(read(segment)->role(), QAccessible::RadioButton);
            QVERIFY(read(segment)->state().checkable);
        }
        QCOMPARE(read(titles)->text(QAccessible::Name), QStringLiteral("Titles"));
        QVERIFY(read(titles)->state().checked && !read(conversations)->state().checked);
        for (const QString &action :
            { QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction() }) {
            // Each action starts from titles again, and the spy is cleared after that, so a signal
            // from the reset can't be taken for one from the action.
            field.setScope(SidebarSearchScope::titles);
            scopes.clear();
            read(conversations)->actionInterface()->doAction(action);
            // An accessible action may click the button through the event loop, so the signal is
            // waited for.
            QTRY_COMPARE(scopes.size(), 1);
            QCOMPARE(field.scope(), std::optional(SidebarSearchScope::conversations));
            QVERIFY(read(conversations)->state().checked && !read(titles)->state().checked);
            // The chosen one, chosen again, stays.
            read(conversations)->actionInterface()->doAction(action);
            QTest::qWait(0);
            QVERIFY(conversations->isChecked() && !titles->isChecked());
        }
        // The arrow keys move the choice, as in a group of radio buttons.
        conversations->setFocus();
        scopes.clear();
        QTest::keyClick(conversations, Qt::Key_Left);
        QCOMPARE(field.scope(), std::optional(SidebarSearchScope::titles));
        QCOMPARE(scopes.size(), 1);
        QVERIFY(titles->hasFocus());
    }

    // The chosen scope stands out from the other in both looks: its fill and
    // the other's differ by at least the contrast a control's parts need
    // (WCAG's 3:1), and its title reads on its fill.
    void chosenScopeStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void chosenScopeStandsOut()
    {
        QFETCH(bool, dark);
        LookFixture look(dark);
        SidebarSearchField field(QStringLiteral("Search"));
        field.setScope(SidebarSearchScope::conversations);
        field.setQuery(QStringLiteral("login flow"));
        field.resize(280, field.sizeHint().height());
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        // RGB32 has no alpha to tell pixels apart, so equal colours fall under one key when they
        // are counted.
        const QImage image = field.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Saved before the contrast checks, so the picture is there to look at when one of them
        // fails.
        QVERIFY(image.save(renderPath(QStringLiteral("search-scope"), dark)));
        const double ratio = image.devicePixelRatio();
        // Widgets are measured in logical pixels and the image in device pixels. At a ratio of 2,
        // a segment at (10, 40) sized 120 by 24 becomes (20, 80) sized 240 by 48.
        const auto segmentRect = [&](const char *name) {
            auto *segment = field.findChild<QWidget *>(QLatin1String(name));
            const QRect r(segment->mapTo(&field, QPoint()), segment->size());
            return QRect((QPointF(r.topLeft()) * ratio).toPoint(), (QSizeF(r.size()) * ratio).toSize());
        };
        // A segment's fill: the colour most of its pixels have.
        const auto fill = [&](const QRect &r) {
            QHash<QRgb, int> counts;
            // Leaves out two pixels on every side, where the edge is drawn: a rect with top 0 and
            // bottom 23 is read from 2 to 21.
            for (int y = r.top() + 2; y < r.bottom() - 1; ++y) {
                for (int x = r.left() + 2; x < r.right() - 1; ++x)
                    ++counts[image.pixel(x, y)];
            }
            // Pixels read from an RGB32 image are opaque, so 0 is never a key; its count reads as
            // 0 and the first entry replaces it.
            QRgb most = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > counts.value(most))
                    most = it.key();
            }
            return QColor(most);
        };
        const QRect chosen = segmentRect("sidebarScopeConversations");
        const QColor chosenFill = fill(chosen);
        const QColor otherFill = fill(segmentRect("sidebarScopeTitles"));
        QVERIFY2(scopeContrast(chosenFill, otherFill) >= 3.0,
            qPrintable(QStringLiteral("%1 on %2: %3")
                           .arg(chosenFill.name(), otherFill.name())
                           .arg(scopeContrast(chosenFill, otherFill))));
        // Glyph edges blend into the fill, so the strongest contrast in the segment is taken, not
        // an average.
        double title = 0;
        for (int y = chosen.top(); y <= chosen.bottom(); ++y) {
            for (int x = chosen.left(); x <= chosen.right(); ++x)
                title = std::max(title, scopeContrast(image.pixelColor(x, y), chosenFill));
        }
        QVERIFY2(title >= 3.0, qPrintable(QString::number(title)));
    }

    void render()
    {
        for (const bool dark : { false, true }) {
            // Made inside the loop, so the light look is gone before the dark one is set up.
            LookFixture look(dark);
            SidebarSearchField field(QStringLiteral("Search"));
            field.setScope(SidebarSearchScope::conversations);
            field.setQuery(QStringLiteral("login flow"));
            field.setSearching(true);
            field.resize(280, field.sizeHint().height());
            field.show();
            QVERIFY(QTest::qWaitForWindowExposed(&field));
            const QImage image = field.grab().toImage();
            QVERIFY(image.save(renderPath(QStringLiteral("search-field"), dark)));
            // The grabbed image is in device pixels, so a width of 280 holds at a device pixel
            // ratio of 1.
            QVERIFY(image.height() >= 50 && image.width() == 280);
            QVERIFY(inkedPixels(image) > 200);
        }
    }
};

HALVERY_TEST(SidebarSearchFieldTest);

#include "tst_sidebarsearchfield.moc"
