// Card geometry, the rewind picker driven by keys and clicks, and renders of a card, a fold
// line and the picker in both looks ($HALVERY_TEST_OUTPUT/chat).

#include "ChatRowSamples.h"
#include "platform/DesktopColorScheme.h"
#include "store/prefs/AppearancePreferences.h"
#include "support/TestMain.h"
#include "ui/chat/rewind/RewindPickerView.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/chat/rows/ToolCard.h"
#include "ui/kit/RowChrome.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/kit/DisclosureChevron.h"

#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

using namespace halvery;
using namespace halvery::test;

namespace {

using Style = ChatCardLayout::Style;

// A card cell as the chat list paints one: header, content and footer texts in the
// rectangles of its layout.
class CardSample : public QWidget
{
public:
    // The sample sizes itself from its own layout, so a test gets a card of the right height
    // without placing it in a list.
    CardSample(Style style, bool expanded, std::optional<ChatCardFooter> footer)
        : m_style(style)
        , m_expanded(expanded)
        , m_footer(std::move(footer))
    {
        // The width has to be fixed before the height, because layout() reads width() and the
        // height below is computed from that layout.
        setFixedWidth(420);
        // A fractional layout height is rounded up, so the bottom edge of the card is not cut off.
        setFixedHeight(int(std::ceil(layout().height)));
    }

    // Built afresh on each call from the current width and the fixed state. The constructor takes
    // the height from it, paintEvent() the rectangles, and renders() compares against it, so the
    // three agree as long as the width stays put.
    ChatCardLayout layout() const
    {
        const QFontMetricsF body(appFont(TextStyle::callout));
        ChatCardLayout::Input input;
        input.style = m_style;
        input.width = width();
        input.isExpanded = m_expanded;
        // A footer rules out the single-line form even when the card is closed. Closed without a
        // footer gives the 36 high card that renders() expects, while a closed card with a footer
        // gets the larger space below.
        input.isSingleLine = !m_expanded && !m_footer;
        input.headerHeight = body.height();
        // Two body lines, to match the content text in paintEvent(), which holds one line break.
        input.contentHeight = m_expanded ? body.height() * 2 : 0;
        // Without a footer the height stays unset, not zero, which is how the layout is told that
        // the part is absent.
        if (m_footer)
            input.footerHeight = ChatCardFooterText::height(footerLines());
        return ChatCardLayout::make(input);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The look is read at paint time, so the sample follows whichever look is current when it
        // is drawn.
        const bool dark = AppLook::current().isDark();
        p.fillRect(rect(), AppPalette::system(SystemColor::windowBackground, dark));
        const ChatCardLayout card = layout();
        card.paint(p, dark);
        p.setFont(appFont(TextStyle::callout));
        p.setPen(AppPalette::system(SystemColor::secondaryLabel, dark));
        p.drawText(card.header, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("3 tool calls  Bash, Read +1"));
        // A closed sample asks for a content height of 0, and its empty content rectangle skips
        // the body text.
        if (!card.content.isEmpty()) {
            p.setPen(AppPalette::system(SystemColor::label, dark));
            p.drawText(card.content, Qt::AlignLeft | Qt::AlignTop,
                QStringLiteral("Read the config, ran the tests\nand fixed the failing import."));
        }
        if (m_footer)
            ChatCardFooterText::paint(p, card.footer, footerLines(), dark);
    }

private:
    // Call this only when m_footer holds a value, since it is dereferenced unchecked; layout() and
    // paintEvent() both test it first. The footer's own date is passed as the present moment, so
    // the lines don't change with the day the test runs.
    QStringList footerLines() const { return ChatCardFooterText::lines(*m_footer, true, m_footer->date); }

    Style m_style;
    bool m_expanded;
    std::optional<ChatCardFooter> m_footer;
};

// Rows come newest first, with IDs counting down: samplePicker(30) puts p30 at index 0, p29 at
// index 1 and p1 at index 29. Even numbers carry a board snapshot and odd ones don't, which is
// what the hint checks in pickerKeys() rest on.
RewindPicker samplePicker(int count)
{
    RewindPicker picker;
    for (int i = count; i >= 1; --i) {
        const QString text = i == count ? QStringLiteral("Rename the session store and move its tests into the new "
                                                         "folder, then run the whole suite again")
                                        : QStringLiteral("Prompt number %1").arg(i);
        // Times are in milliseconds, a minute apart, and a larger number is later, so the row
        // order agrees with the times.
        picker.rows.append({ QStringLiteral("p%1").arg(i), text, 1'700'000'000'000.0 + i * 60'000.0, i % 2 == 0 });
    }
    return picker;
}

// Tells a drawn picture from a blank one by looking for a pixel that differs from the top left
// corner. It samples every second pixel both ways, so a detail one pixel wide can be missed, but
// text and card fills are not.
bool cardViewsHaveContent(const QImage &image)
{
    // The image must not be null; render() checks the pixmap for that before it calls this.
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

// The preferences, colour scheme and look are shared by the test functions and live from
// initTestCase() to cleanupTestCase(). The helper render() stands outside the slots, so Qt Test
// does not run it as a test.
class ChatCardViewsTest : public QObject
{
    Q_OBJECT

    void render(QWidget *widget, const QString &name)
    {
        // Takes ownership of the widget, also when a check below returns early. The caller's
        // pointer dangles once render() returns, so anything needed from the widget must be read
        // before the call.
        std::unique_ptr<QWidget> owner(widget);
        widget->ensurePolished();
        if (widget->layout())
            widget->layout()->activate();
        // CardSample has neither a layout nor a size hint of its own, so its hint is invalid and
        // the fixed size wins through minimumSize(). The picker gets the larger of its hint and
        // its minimum.
        widget->resize(widget->sizeHint().expandedTo(widget->minimumSize()));
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QCoreApplication::processEvents();
        const QPixmap pixmap = widget->grab();
        // The look is part of the file name, for example "card-dark.png" beside "card-light.png",
        // so the second data row does not overwrite the pictures of the first.
        const QString file = m_dir + u'/' + name + u'-' + (m_look->isDark() ? "dark" : "light") + ".png";
        // A failing check leaves render() but not its caller: the test is marked failed and
        // renders() goes on with the next picture.
        QVERIFY2(pixmap.save(file), qPrintable(file));
        QVERIFY2(!pixmap.isNull() && cardViewsHaveContent(pixmap.toImage()), qPrintable(name + " renders empty"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_prefs.setAnimationsEnabled(false);
        m_look = std::make_unique<AppLook>(&m_prefs, &m_scheme);
        // The current look is set as a plain pointer while m_look keeps the ownership, so the
        // object must outlive its time as current.
        AppLook::setCurrent(m_look.get());
        m_look->applyToApplication();
        m_dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + "/chat";
        QVERIFY(QDir().mkpath(m_dir));
    }

    void cleanupTestCase()
    {
        // The pointer is cleared before the look is destroyed, so no code can reach a dead object
        // through AppLook::current().
        AppLook::setCurrent(nullptr);
        m_look.reset();
    }

    // A children or footer value of -1 means that the part is absent, and geometry() then leaves
    // the optional height unset. The height column spells out its sum part by part, so a wrong gap
    // can be traced to its place.
    void geometry_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("singleLine");
        QTest::addColumn<qreal>("header");
        QTest::addColumn<qreal>("content");
        QTest::addColumn<qreal>("children");
        QTest::addColumn<qreal>("footer");
        QTest::addColumn<qreal>("height");

        // Card: 2 on top, a header row of at least 32, 6 between parts, 2 or 8 below.
        QTest::newRow("closed card") << int(Style::card) << true << 16.0 << 0.0 << -1.0 << -1.0 << 2 + 32 + 2.0;
        // A header taller than the minimum row of 32 sets the row height itself: 2 + 40 + 2 = 44.
        QTest::newRow("closed card, tall header")
            << int(Style::card) << true << 40.0 << 0.0 << -1.0 << -1.0 << 2 + 40 + 2.0;
        // Absent content and children add no gap either: 2 + 32 + 6 + 30 + 8 = 78, with one gap of
        // 6 between header and footer.
        QTest::newRow("card with footer")
            << int(Style::card) << false << 16.0 << 0.0 << -1.0 << 30.0 << 2 + 32 + 6 + 30 + 8.0;
        QTest::newRow("open card") << int(Style::card) << false << 16.0 << 50.0 << 100.0 << 30.0
                                   << 2 + 32 + 6 + 50 + 6 + 100 + 6 + 30 + 8.0;
        // A fold line keeps 2 below even when it is open, where an open card has 8: 2 + 32 + 6 +
        // 50 + 2 = 92.
        QTest::newRow("fold line") << int(Style::foldLine) << false << 16.0 << 50.0 << -1.0 << -1.0
                                   << 2 + 32 + 6 + 50 + 2.0;
    }

    void geometry()
    {
        QFETCH(int, style);
        QFETCH(bool, singleLine);
        QFETCH(qreal, header);
        QFETCH(qreal, content);
        QFETCH(qreal, children);
        QFETCH(qreal, footer);
        ChatCardLayout::Input input;
        input.style = Style(style);
        input.width = 400;
        input.isSingleLine = singleLine;
        input.headerHeight = header;
        input.contentHeight = content;
        if (children >= 0)
            input.childrenHeight = children;
        if (footer >= 0)
            input.footerHeight = footer;
        const ChatCardLayout card = ChatCardLayout::make(input);
        QTEST(card.height, "height");
        const bool isCard = Style(style) == Style::card;
        // A fold line has no chrome and starts at the left edge, so the side inset counts for
        // cards alone.
        const qreal side = isCard ? ToolCard::kSideInset : 0;
        QCOMPARE(card.chrome.isEmpty(), !isCard);
        // The header is centred in its row, after the chevron and 8 points.
        QCOMPARE(card.header.center().y(), card.headerRow.center().y());
        QCOMPARE(card.header.left(), side + DisclosureChevron::kFrameWidth + 8);
        QCOMPARE(card.chevronFrame.left(), side + (isCard ? 0 : ChatCard::foldChevronOffset));
        if (content > 0) {
            // A card's content is indented by 24 on the left only, so its width loses the inset
            // twice but the indent once. A fold line's content takes the full 400.
            QCOMPARE(card.content.left(), side + (isCard ? 24 : 0));
            QCOMPARE(card.content.width(), 400 - 2 * side - (isCard ? 24 : 0));
        }
        if (children >= 0)
            QCOMPARE(card.children.left(), side + 24);
        if (footer >= 0)
            QCOMPARE(card.footer.left(), side);
    }

    // The single-line flag changes only the bottom inset, 2 against 8, which is where the two
    // closing numbers in geometry_data() come from.
    void chromeInsets()
    {
        QCOMPARE(ToolCard::insets(true), QMarginsF(10, 2, 10, 2));
        QCOMPARE(ToolCard::insets(false), QMarginsF(10, 2, 10, 8));
        ChatCardLayout::Input input;
        input.width = 300;
        input.hasTap = false;
        const ChatCardLayout card = ChatCardLayout::make(input);
        QVERIFY(!card.showsChevron());
        QVERIFY(!card.isTapTarget(card.headerRow.center()));
        input.hasTap = true;
        const ChatCardLayout tappable = ChatCardLayout::make(input);
        QVERIFY(tappable.showsChevron());
        // The border is paint only: a point on it still reaches the card's row.
        QVERIFY(tappable.isTapTarget(QPointF(tappable.headerRow.left() + 1, tappable.headerRow.center().y())));
    }

    void footerText()
    {
        TurnCost cost = dollars(0.004, 1500);
        // With no output tokens the expected first line has no part for them and goes straight
        // from "in" to "cache read".
        cost.outputTokens = 0;
        cost.cacheReadTokens = 20'000;
        // A footer's date is in seconds, whereas the picker's rows hold milliseconds, hence the
        // division.
        const double at = QDateTime(QDate(2026, 3, 4), QTime(9, 5)).toMSecsSinceEpoch() / 1000.0;
        const QStringList lines = ChatCardFooterText::lines({ cost, false, at, dollars(1.5) }, true, at + 86400 * 2);
        QCOMPARE(lines, (QStringList { "<$0.01 · in: 1k · cache read: 20k", "Turn total: $1.50", "Mar 4, 09:05" }));
        QCOMPARE(
            ChatCardFooterText::lines({ std::nullopt, true, at, std::nullopt }, false, at), QStringList { "09:05" });
    }

    // A prompt of an earlier day shows its day before the time; today's shows the time alone.
    void pickerRowsShowTheDay()
    {
        const double now = QDateTime(QDate(2026, 3, 5), QTime(10, 0)).toMSecsSinceEpoch();
        const double today = QDateTime(QDate(2026, 3, 5), QTime(9, 5)).toMSecsSinceEpoch();
        const double yesterday = QDateTime(QDate(2026, 3, 4), QTime(14, 27, 27)).toMSecsSinceEpoch();
        RewindPicker picker;
        picker.rows.append({ QStringLiteral("today"), QStringLiteral("Run the tests"), today, true });
        picker.rows.append({ QStringLiteral("yesterday"), QStringLiteral("Tidy the parser"), yesterday, true });
        RewindPickerView::Actions actions;
        // The view takes the present moment from this action, so "today" is 5 March 2026 whenever
        // the test runs.
        actions.nowMs = [now] { return now; };
        RewindPickerView view(picker, actions);
        // Finds the row by its object name, which is the item's ID, and returns the first
        // non-empty accessible description inside it. A missing row gives an empty string, so the
        // comparison fails with a readable message.
        const auto shownTime = [&view](const QString &itemID) {
            auto *row = view.findChild<QWidget *>(itemID);
            const QList<QWidget *> parts = row ? row->findChildren<QWidget *>() : QList<QWidget *>();
            for (const QWidget *part : parts) {
                if (!part->accessibleDescription().isEmpty())
                    return part->accessibleDescription();
            }
            return QString();
        };
        // The expected time is formatted with the system locale, so the test holds on a 12-hour
        // machine as well as a 24-hour one.
        const QString todayTime = QLocale::system().toString(QTime(9, 5), QLocale::ShortFormat);
        QCOMPARE(shownTime(QStringLiteral("today")), todayTime);
        QCOMPARE(shownTime(QStringLiteral("yesterday")),
            QStringLiteral("Mar 4, ") + QLocale::system().toString(QTime(14, 27, 27), QLocale::ShortFormat));
    }

    void pickerKeys()
    {
        RewindPicker picker = samplePicker(30);
        QList<QString> picked;
        int closes = 0;
        RewindPickerView *view = nullptr;
        RewindPickerView::Actions actions;
        // A key does not move the highlight by itself: it calls this action, which steps the
        // picker and hands it back through setPicker(). The lambda captures view by reference, so
        // it may run only after view is assigned below.
        actions.step = [&](qint64 by) {
            picker.step(by);
            view->setPicker(picker);
        };
        actions.pick = [&](const QString &id) { picked.append(id); };
        actions.close = [&] { ++closes; };
        view = new RewindPickerView(picker, actions);
        std::unique_ptr<QWidget> owner(view);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Focus arrives some time after the window is exposed, so the check is retried.
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->width(), RewindPickerView::kWidth);
        auto *list = view->findChild<QScrollArea *>("rewindPicker.list");
        QVERIFY(list);
        QCOMPARE(list->height(), RewindPickerView::kListMaxHeight);
        auto *hint = view->findChild<QLabel *>("rewindPicker.hint");

        QTest::keyClick(view, Qt::Key_Up); // already the newest: stays
        QCOMPARE(view->picker().highlightedIndex, qint64(0));
        QVERIFY(!hint->isVisible()); // p30 has a board snapshot
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(view->picker().highlightedIndex, qint64(1));
        QVERIFY(hint->isVisible()); // p29 has none
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(picked, QList<QString> { "p29" });

        // Walking to the oldest keeps the highlighted row in view.
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        // Forty presses from index 1 would lead to 41; the step stops at 29, the last of the 30
        // rows.
        QCOMPARE(view->picker().highlightedIndex, qint64(29));
        QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
        // Without this check the comparison above would also hold for a list that cannot scroll,
        // as 0 equals 0.
        QVERIFY(list->verticalScrollBar()->maximum() > 0);
        QWidget *oldest = view->findChild<QWidget *>("p1");
        QVERIFY(oldest);
        const QRect shown = QRect(oldest->mapTo(list->viewport(), QPoint()), oldest->size());
        QVERIFY(list->viewport()->rect().contains(shown));

        // A click picks that row whatever the highlight; Escape closes.
        QWidget *newest = view->findChild<QWidget *>("p30");
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(view, Qt::Key_Up);
        QTest::mouseClick(newest, Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(picked.last(), QStringLiteral("p30"));
        QTest::keyClick(view, Qt::Key_Escape);
        QCOMPARE(closes, 1);

        // Return with the highlight outside the rows picks nothing.
        RewindPicker outside = samplePicker(2);
        // The index is set directly because step() would clamp it into the two rows.
        outside.highlightedIndex = 5;
        view->setPicker(outside);
        QVERIFY(!hint->isVisible());
        QTest::keyClick(view, Qt::Key_Return);
        // The two picks are p29 by key and p30 by click; the last Return added none.
        QCOMPARE(picked.size(), 2);
    }

    void pickerStep()
    {
        RewindPicker picker = samplePicker(3);
        picker.highlightedIndex = 7; // out of range: clamped before stepping
        picker.step(-1);
        // The index 7 is first clamped to 2, the last of three rows, and then stepped back to 1.
        // Clamping after the step would have given 2.
        QCOMPARE(picker.highlightedIndex, qint64(1));
        // Adding this to an index of 1 would overflow a qint64, so the step has to saturate at the
        // last row instead of wrapping round.
        picker.step(std::numeric_limits<qint64>::max());
        QCOMPARE(picker.highlightedIndex, qint64(2));
        picker.step(std::numeric_limits<qint64>::min());
        QCOMPARE(picker.highlightedIndex, qint64(0));
        RewindPicker empty;
        empty.highlightedIndex = 4;
        empty.step(1);
        // An empty picker also ends at index 0, so that index alone does not prove that a row
        // exists.
        QCOMPARE(empty.highlightedIndex, qint64(0));
    }

    void renders_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void renders()
    {
        QFETCH(QString, appearance);
        m_prefs.setAppearance(appearance);
        // The look follows the preference at once, with no further call. The names of the pictures
        // below depend on it.
        QCOMPARE(m_look->isDark(), appearance == QLatin1String("dark"));

        const double at = 1'700'000'000.0;
        auto *card = new CardSample(Style::card, true, ChatCardFooter { dollars(0.12, 3400), false, at, dollars(0.5) });
        // Read before render(), which deletes the card.
        const int cardHeight = int(std::ceil(card->layout().height));
        render(card, "card");
        auto *closed = new CardSample(Style::card, false, std::nullopt);
        QCOMPARE(closed->height(), 36);
        render(closed, "card-closed");
        render(new CardSample(Style::foldLine, true, std::nullopt), "fold-line");
        QVERIFY(cardHeight > 100);

        RewindPicker picker = samplePicker(4);
        // Index 1 of four rows is p3, which has no board snapshot, so the picture includes the
        // hint.
        picker.highlightedIndex = 1;
        auto *view = new RewindPickerView(picker, {});
        render(view, "rewind-picker");
    }

private:
    // The look holds pointers to the preferences and the scheme, so they are declared before it
    // and outlive it.
    MemoryAppearancePreferences m_prefs;
    MemoryColorScheme m_scheme;
    std::unique_ptr<AppLook> m_look;
    QString m_dir;
};

HALVERY_TEST(ChatCardViewsTest);
#include "ChatCardViewsTest.moc"
