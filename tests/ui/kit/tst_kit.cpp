/*
 * Checks the kit's widgets and helpers one by one: what they show, what their clicks and keys do,
 * and what they put on the clipboard. Drawing code that replaces Qt's own is compared pixel by
 * pixel with a reference that Qt paints in the same test. Test functions with a _data partner run
 * once per row of its table. The clipboard, the link opener and the keyboard flag are shared by
 * the whole process, so tests prepare them first or put them back afterwards. Time-dependent parts
 * take a virtual clock or a fixed time.
 */
#include "net/Clock.h"
#include "store/keys/HardwareKeyboard.h"
#include "support/TestMain.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/CopyCornerButton.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/KeptTextLabel.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/LineEditFrameStyle.h"
#include "ui/kit/MarkedTextLabel.h"
#include "ui/kit/MenuSnapshot.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/SmallViews.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TallRoundedRect.h"
#include "ui/kit/WrappedLabel.h"
#include "ui/kit/ZoomableImageView.h"
#include "ui/markdown/MarkdownLinkOpener.h"
#include "ui/markdown/MarkdownTextView.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <tuple>

using namespace halvery;

// A source of changes for the menu snapshot test. Both methods emit the same signal, so a listener
// cannot tell a change that matters from one that does not and has to compare what it computed.
class Counter : public QObject
{
    Q_OBJECT
public:
    int value = 0;
    int unrelated = 0;
    void bump(int by = 1)
    {
        value += by;
        Q_EMIT changed();
    }
    void touchUnrelated()
    {
        ++unrelated;
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();
};

class KitTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A selectable marked label shows the marks and copies the exact text
    // behind what is selected: by its copy key, by its menu's Copy and as
    // the primary selection a drag leaves.
    void markedLabelCopiesTheExactText_data()
    {
        QTest::addColumn<MarkedText>("text");
        QTest::addColumn<QString>("selected"); // of what is shown
        // Each row names a piece of the shown text and the exact source behind it. The two differ
        // in length: U+202E is one character in the source but a mark of eight characters on
        // screen.
        QTest::addColumn<QString>("copied");
        const MarkedText override = MarkedText::name(QStringLiteral("li\u202Eht.exe"));
        QTest::newRow("all") << override << QStringLiteral("li\u27E8U+202E\u27E9ht.exe")
                             << QStringLiteral("li\u202Eht.exe");
        // Selecting the whole mark gives back the single character that it stands for, not the
        // text of the mark.
        QTest::newRow("the mark") << override << QStringLiteral("\u27E8U+202E\u27E9") << QStringLiteral("\u202E");
        QTest::newRow("after the mark") << override << QStringLiteral("ht.exe") << QStringLiteral("ht.exe");
        QTest::newRow("across the mark") << override << QStringLiteral("i\u27E8U+202E\u27E9h")
                                         << QStringLiteral("i\u202Eh");
        // Three equal invisible characters in a row share one mark with a count, and copying that
        // mark must give all three back.
        QTest::newRow("a run") << MarkedText::prose(QStringLiteral("a\u200B\u200B\u200Bb"))
                               << QStringLiteral("\u27E8U+200B \u00D7 3\u27E9b")
                               << QStringLiteral("\u200B\u200B\u200Bb");
        QTest::newRow("isolated") << MarkedText::isolatedName(QStringLiteral("\u05D0\u200Bb"))
                                  << QStringLiteral("\u27E8U+200B\u27E9b") << QStringLiteral("\u200Bb");
    }
    void markedLabelCopiesTheExactText()
    {
        QFETCH(MarkedText, text);
        QFETCH(QString, selected);
        QFETCH(QString, copied);
        MarkedTextLabel label;
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        label.setMarkedText(text);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QCOMPARE(label.text(), text.shown());
        // The selection is set by position in the shown text, so a piece that does not occur there
        // would give -1 and has to stop the test here.
        const qsizetype at = text.shown().indexOf(selected);
        QVERIFY(at >= 0);
        // Emptied first, so text left by an earlier row cannot pass for a successful copy.
        QGuiApplication::clipboard()->clear();
        // The click comes before the selection is set, because a press afterwards would clear it.
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(1, label.height() / 2));
        // For the row with only the mark this selects eight characters from position 2, after the
        // two letters in front of it.
        label.setSelection(int(at), int(selected.size()));
        QCOMPARE(label.selectedText(), selected);
        QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QCOMPARE(label.selectedSource(), copied);
        // Cut to its room, it copies the whole text.
        label.setMarkedText(text, text.shown().left(2) + u'\u2026');
        // The shortened text is two characters and the ellipsis, so this selects all of it. The
        // copy is still the full source: positions in a cut text are not mapped back.
        label.setSelection(0, 3);
        QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), text.source());
    }

    void pressedLook_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("fill");
        // The disabled opacity of 0.45 applies whether or not the button is held, and a disabled
        // button shows no fill. An enabled glyph button answers a press by fading to 0.5, an
        // enabled line button by its fill at full opacity.
        QTest::newRow("disabled line held") << int(KitButton::Look::line) << false << true << 0.45 << false;
        QTest::newRow("glyph held") << int(KitButton::Look::glyph) << true << true << 0.5 << false;
        QTest::newRow("glyph released") << int(KitButton::Look::glyph) << true << false << 1.0 << false;
        QTest::newRow("line held") << int(KitButton::Look::line) << true << true << 1.0 << true;
        QTest::newRow("line released") << int(KitButton::Look::line) << true << false << 1.0 << false;
        QTest::newRow("disabled glyph") << int(KitButton::Look::glyph) << false << false << 0.45 << false;
    }

    // A button squeezed below its natural width drops its key hint whole
    // instead of cutting it: it draws as the same button without a hint.
    void squeezedButtonDropsItsHint_data()
    {
        QTest::addColumn<int>("look");
        QTest::newRow("bordered") << int(KitButton::Look::bordered);
        QTest::newRow("prominent") << int(KitButton::Look::prominent);
    }
    void squeezedButtonDropsItsHint()
    {
        QFETCH(int, look);
        KitButton hinted { KitButton::Look(look) };
        hinted.setText(QStringLiteral("Allow Bash"));
        hinted.setHint(QStringLiteral("Ctrl+Return"));
        KitButton plain { KitButton::Look(look) };
        plain.setText(QStringLiteral("Allow Bash"));
        // Leaves 20 more than the button needs without a hint, so the label fits in full. The next
        // check makes sure that this is still too narrow for label and hint together; a very short
        // hint would defeat the test.
        const QSize squeezed(plain.sizeHint().width() + 20, plain.sizeHint().height());
        QVERIFY(squeezed.width() < hinted.sizeHint().width());
        hinted.resize(squeezed);
        plain.resize(squeezed);
        // Both buttons have the same size and label, so equal pixels mean that no part of the hint
        // was drawn and that the label did not shift.
        QCOMPARE(hinted.grab().toImage(), plain.grab().toImage());
        hinted.resize(hinted.sizeHint());
        // The plain button takes the hinted one's size too, so the pictures differ because of the
        // hint and not merely in their dimensions.
        plain.resize(hinted.sizeHint());
        QVERIFY(hinted.grab().toImage() != plain.grab().toImage());
    }

    void pressedLook()
    {
        QFETCH(int, look);
        QFETCH(bool, enabled);
        QFETCH(bool, pressed);
        QFETCH(double, opacity);
        QFETCH(bool, fill);
        // Opacity and fill are static functions of look, enabled and pressed, so the rules are
        // checked without making or painting a button.
        QCOMPARE(KitButton::labelOpacity(KitButton::Look(look), enabled, pressed), opacity);
        QCOMPARE(KitButton::showsPressedFill(KitButton::Look(look), enabled, pressed), fill);
    }

    void buttonHelp_data()
    {
        // The enum travels as an int and is cast back in buttonHelp(). Each row is one way to join
        // text and keys: none at all, one shortcut in brackets, or several with a word on what
        // each does.
        QTest::addColumn<int>("help");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no shortcut") << int(ButtonHelp::sidebarToggle) << QStringLiteral("Show or hide the sidebar");
        QTest::newRow("stop") << int(ButtonHelp::stop) << QStringLiteral("Stop (Ctrl+.)");
        QTest::newRow("undo") << int(ButtonHelp::undoNotice) << QStringLiteral("Undo (Ctrl+Z)");
        QTest::newRow("dismiss notice") << int(ButtonHelp::dismissNotice) << QStringLiteral("Dismiss this notice");
        // The shortcut does something wider than the click, opening or closing all tool calls, so
        // the bracket says so.
        QTest::newRow("tool call header")
            << int(ButtonHelp::toolCallHeader) << QStringLiteral("Open or close this tool call (Meta+O for all)");
        QTest::newRow("title menu") << int(ButtonHelp::sessionTitleMenu)
                                    << QStringLiteral("Rename the session, generate a name, copy its ref, id or board "
                                                      "path, or switch the board (Ctrl+Shift+R rename, Ctrl+Shift+C "
                                                      "copy ref)");
        QTest::newRow("escape") << int(ButtonHelp::findClose) << QStringLiteral("Close the find bar (Esc)");
    }

    void buttonHelp()
    {
        QFETCH(int, help);
        QFETCH(QString, expected);
        QCOMPARE(ButtonHelpText::help(ButtonHelp(help)), expected);
    }

    void copyHelpAndHoverHelp()
    {
        // The second argument decides whether the copy shortcut is added to the help, so a button
        // where Ctrl+C does not apply can leave it out.
        QCOMPARE(ButtonHelpText::copy(QStringLiteral("Copy code"), false), QStringLiteral("Copy code"));
        QCOMPARE(ButtonHelpText::copy(QStringLiteral("Copy code"), true), QStringLiteral("Copy code (Ctrl+C)"));
        QCOMPARE(ButtonHelpText::name(ButtonHelp::pastSessionOutsideApp), QStringLiteral("pastSessionOutsideApp"));
        QWidget w;
        // Empty help is allowed and leaves the widget without a tooltip.
        hoverHelp(&w, QString());
        QVERIFY(w.toolTip().isEmpty());
        hoverHelp(&w, ButtonHelp::newSession);
        QCOMPARE(w.toolTip(), QStringLiteral("New Session (Ctrl+N)"));
        // Help given by its enum value also leaves its name on the widget as a property, so the
        // help can be identified without comparing its wording.
        QCOMPARE(w.property("hoverHelpId").toString(), QStringLiteral("newSession"));
    }

    // One table of every bound key sequence: no two bindings clash.
    void keySequencesAreUnique()
    {
        const auto keys = ShortcutCatalog::boundKeys();
        // The app's keys, the kit's (the Edit menu's among them), the
        // desktop-wide screenshot chord, the board's.
        QCOMPARE(keys.size(), 59 + 9 + 1 + 14);
        // Compares each pair once by starting j after i; 83 keys make 3403 pairs. The total
        // checked above has to be changed along with any binding added or removed, which makes
        // such a change a deliberate one.
        for (int i = 0; i < keys.size(); ++i) {
            QVERIFY2(!keys[i].sequence.isEmpty(), qPrintable(keys[i].name));
            for (int j = i + 1; j < keys.size(); ++j)
                QVERIFY2(!ShortcutCatalog::clash(keys[i], keys[j]),
                    qPrintable(keys[i].name + QStringLiteral(" clashes with ") + keys[j].name));
        }
        // From here the clash rule is tried with made-up bindings that share the Escape key and
        // differ only in their context.
        const ShortcutCatalog::BoundKey escapeInSheet { QStringLiteral("a"), QKeySequence(Qt::Key_Escape),
            ShortcutCatalog::KeyContext::sheet };
        const ShortcutCatalog::BoundKey escapeOnBoard { QStringLiteral("b"), QKeySequence(Qt::Key_Escape),
            ShortcutCatalog::KeyContext::board };
        const ShortcutCatalog::BoundKey escapeEverywhere { QStringLiteral("c"), QKeySequence(Qt::Key_Escape),
            ShortcutCatalog::KeyContext::app };
        // A sheet and the board may use the same key, but a key of the whole app is also live in a
        // sheet and so clashes there.
        QVERIFY(!ShortcutCatalog::clash(escapeInSheet, escapeOnBoard));
        QVERIFY(ShortcutCatalog::clash(escapeInSheet, escapeEverywhere));
        // Board focus keys stand in front of the app's keys and clash only among themselves.
        const ShortcutCatalog::BoundKey escapeWithBoardFocus { QStringLiteral("d"), QKeySequence(Qt::Key_Escape),
            ShortcutCatalog::KeyContext::boardFocus };
        QVERIFY(!ShortcutCatalog::clash(escapeWithBoardFocus, escapeEverywhere));
        QVERIFY(!ShortcutCatalog::clash(escapeWithBoardFocus, escapeOnBoard));
        // The same binding passed twice stands for two bindings with the same key and context.
        QVERIFY(ShortcutCatalog::clash(escapeWithBoardFocus, escapeWithBoardFocus));
        QCOMPARE(ShortcutCatalog::sequence(AppShortcut::renameSession), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
        // Only the first chord of each sequence is tested. Reading it needs a sequence that is not
        // empty, which the loop above has checked.
        for (const auto &key : keys)
            QVERIFY2(!ShortcutCatalog::isDesktopReserved(key.sequence[0]), qPrintable(key.name));
        QCOMPARE(ShortcutCatalog::info(AppShortcut::quickOpen).title, QStringLiteral("Quick Open…"));
    }

    // Command is Ctrl and Option Alt; Control is Meta unless the desktop keeps
    // that key, then Ctrl+Alt, then Ctrl, then the desktop's own key.
    void linuxSequences_data()
    {
        // Each row's name gives the Mac modifiers and its sequence what they become on Linux. The
        // values are plain literals, which Qt Test stores as QString to match the column.
        QTest::addColumn<AppShortcut>("shortcut");
        QTest::addColumn<QString>("sequence");
        QTest::newRow("command") << AppShortcut::togglePane << "Ctrl+B";
        QTest::newRow("shift command") << AppShortcut::focusBoard << "Ctrl+Shift+B";
        // Control becomes Meta here, which keeps this chord apart from the Ctrl+Shift+B of the row
        // above.
        QTest::newRow("control shift") << AppShortcut::sendToBackground << "Meta+Shift+B";
        QTest::newRow("control command") << AppShortcut::toggleBtw << "Ctrl+Meta+B";
        QTest::newRow("control") << AppShortcut::toggleToolCalls << "Meta+O";
        QTest::newRow("control command O") << AppShortcut::toggleAllChatDetails << "Ctrl+Meta+O";
        // Tab is a key where Control turns into Ctrl instead of Meta, as the table's rule allows
        // when the desktop keeps the Meta chord.
        QTest::newRow("control tab") << AppShortcut::nextSession << "Ctrl+Tab";
        QTest::newRow("control shift tab") << AppShortcut::previousSession << "Ctrl+Shift+Tab";
        // The last step of the rule: the chord is given up altogether for another key, and Shift
        // still reverses the direction.
        QTest::newRow("control option tab") << AppShortcut::nextArea << "F6";
        QTest::newRow("control option shift tab") << AppShortcut::previousArea << "Shift+F6";
        QTest::newRow("control command left") << AppShortcut::back << "Alt+Left";
        QTest::newRow("control command right") << AppShortcut::forward << "Alt+Right";
        QTest::newRow("control return") << AppShortcut::sendQueuedNow << "Meta+Return";
        QTest::newRow("option command return") << AppShortcut::applyBoardSnapshot << "Ctrl+Alt+Return";
        QTest::newRow("option command digit") << AppShortcut::goToSidebar << "Ctrl+Alt+1";
    }
    void linuxSequences()
    {
        QFETCH(AppShortcut, shortcut);
        QFETCH(QString, sequence);
        QCOMPARE(ShortcutCatalog::sequence(shortcut), QKeySequence(sequence));
        // Two samples of chords that the desktop keeps. The first is why going back cannot simply
        // be Ctrl+Alt+Left and has Alt+Left instead.
        QVERIFY(ShortcutCatalog::isDesktopReserved(QKeySequence(QStringLiteral("Ctrl+Alt+Left"))[0]));
        QVERIFY(ShortcutCatalog::isDesktopReserved(QKeySequence(QStringLiteral("Meta+3"))[0]));
    }

    void symbolsAreBundled()
    {
        for (const char *name : { "info.circle", "exclamationmark.triangle.fill", "xmark", "lock.slash", "wifi.slash",
                 "doc.on.doc", "checkmark", "arrow.up", "arrow.down", "chevron.right", "ellipsis.circle" })
            QVERIFY2(Symbols::has(QString::fromLatin1(name)), name);
        QVERIFY(!Symbols::has(QStringLiteral("no.such.symbol")));
        // A name is looked up as a name, not followed as a path: this one would lead to an
        // existing symbol but has to be refused.
        QVERIFY(!Symbols::has(QStringLiteral("../symbols/xmark")));
        // The two strokes of the cross meet in the middle, so the centre pixel is fully covered
        // and carries the pure colour without any smoothing.
        const QImage image = Symbols::pixmap(QStringLiteral("xmark"), QSizeF(16, 16), Qt::red).toImage();
        QCOMPARE(image.pixelColor(8, 8).red(), 255);
        QCOMPARE(image.pixelColor(8, 8).green(), 0);
        // Rendered symbols are kept: the same request again, or one in
        // another colour, size or pixel ratio, each draws its own.
        const auto centre = [](const QColor &color, QSizeF size, qreal dpr) {
            // Returns the size in device pixels along with the centre colour, so a stored picture
            // of the wrong size, ratio or colour is caught in one comparison.
            const QImage drawn = Symbols::pixmap(QStringLiteral("xmark"), size, color, dpr).toImage();
            return std::make_tuple(drawn.size(), drawn.pixelColor(drawn.width() / 2, drawn.height() / 2).rgba());
        };
        QCOMPARE(centre(Qt::red, { 16, 16 }, 1), std::make_tuple(QSize(16, 16), QColor(Qt::red).rgba()));
        QCOMPARE(centre(Qt::blue, { 16, 16 }, 1), std::make_tuple(QSize(16, 16), QColor(Qt::blue).rgba()));
        QCOMPARE(centre(Qt::blue, { 20, 20 }, 1), std::make_tuple(QSize(20, 20), QColor(Qt::blue).rgba()));
        // 16 points at two pixels a point have to give a picture of 32 by 32. A store that ignored
        // the ratio would return the 16 by 16 one drawn earlier.
        QCOMPARE(centre(Qt::blue, { 16, 16 }, 2), std::make_tuple(QSize(32, 32), QColor(Qt::blue).rgba()));
        QImage target(24, 24, QImage::Format_ARGB32_Premultiplied);
        // Green comes back after red, so the third round shows that asking for red did not replace
        // or recolour the green symbol.
        for (const QColor color : { QColor(Qt::green), QColor(Qt::red), QColor(Qt::green) }) {
            // Cleared in each round; otherwise the colour of the round before could still be there
            // and hide a paint that did nothing.
            target.fill(Qt::transparent);
            QPainter painter(&target);
            Symbols::paint(painter, QRectF(0, 0, 24, 24), QStringLiteral("xmark"), color);
            painter.end();
            QCOMPARE(target.pixelColor(12, 12).rgba(), color.rgba());
        }
    }

    void alertCardButtons()
    {
        // Retry adds 1 and closing adds 10, so the final 11 shows that each handler ran exactly
        // once.
        int acted = 0;
        AlertCard card(AlertCardKind::error, QStringLiteral("exclamationmark.triangle.fill"));
        card.setText(QStringLiteral("Broken"));
        // The button needs both halves: a title with an empty function makes none, and neither
        // does a function without a title. Only the third call, which has both, creates it.
        card.setAction(QStringLiteral("Retry"), {});
        QVERIFY(!card.actionButton()); // a title without an action
        card.setAction(std::nullopt, [&] { ++acted; });
        QVERIFY(!card.actionButton()); // an action without a title
        card.setAction(
            QStringLiteral("Retry"), [&] { ++acted; }, std::nullopt, QStringLiteral("Ctrl+R"),
            QStringLiteral("card.retry"));
        QCOMPARE(card.actionButton()->objectName(), QStringLiteral("card.retry"));
        QCOMPARE(card.actionButton()->hint(), QStringLiteral("Ctrl+R"));
        card.actionButton()->click();
        QCOMPARE(acted, 1);
        QVERIFY(!card.closeButton());
        // The close button exists only once there is a handler for it; before this call
        // closeButton() returned null.
        card.setOnClose([&] { acted += 10; });
        QCOMPARE(card.closeButton()->objectName(), QStringLiteral("notice.close"));
        card.closeButton()->click();
        QCOMPARE(acted, 11);
        // Height follows the width.
        QVERIFY(card.heightForWidth(120) >= card.heightForWidth(600));
    }

    void alertCardAnnouncements()
    {
        AlertCard card(AlertCardKind::notice, QStringLiteral("info.circle"));
        QSignalSpy spy(&card, &AlertCard::announced);
        // A card that is not yet shown holds its announcement back, and show() then sends it once.
        card.setAnnouncement(QStringLiteral("one"));
        QCOMPARE(spy.count(), 0);
        card.show();
        QCOMPARE(spy.count(), 1);
        card.setAnnouncement(QStringLiteral("two"));
        // Repeating the same text announces nothing, nor does clearing it, so the count goes from
        // 1 to 2 and stays there.
        card.setAnnouncement(QStringLiteral("two"));
        card.setAnnouncement(std::nullopt);
        QCOMPARE(spy.count(), 2);
    }

    void detailAlertsOrderAndShows()
    {
        MemoryDetailAlertsSource source;
        QVERIFY(!DetailAlerts::shows(source));
        // A selected session alone gives nothing to show; only with an error for it does shows()
        // become true.
        source.selected = QStringLiteral("s1");
        QVERIFY(!DetailAlerts::shows(source));
        source.selectedSessionError = QStringLiteral("`npm` failed");
        QVERIFY(DetailAlerts::shows(source));
        // Set before the view is built, so the constructor has to make the cards from the source's
        // current state without being told of a change.
        source.readOnly = true;
        source.demo = true;
        source.error = QStringLiteral("Server error");
        DetailAlerts alerts(&source);
        QVERIFY(alerts.offlineBanner() && alerts.demoBanner() && alerts.serverErrorCard() && alerts.sessionErrorCard());
        // Reads the order from the layout rather than from the accessors, since those would return
        // the same cards in whatever order they were placed.
        QList<QWidget *> order;
        for (int i = 0; i < alerts.layout()->count(); ++i)
            order << alerts.layout()->itemAt(i)->widget();
        QCOMPARE(order,
            (QList<QWidget *> {
                alerts.offlineBanner(), alerts.demoBanner(), alerts.serverErrorCard(), alerts.sessionErrorCard() }));
        QCOMPARE(alerts.serverErrorCard()->actionButton()->text(), QStringLiteral("Dismiss"));
        QCOMPARE(alerts.serverErrorCard()->actionButton()->toolTip(), QStringLiteral("Dismiss this error"));
        alerts.serverErrorCard()->actionButton()->click();
        // The click takes effect at once: the source has lost its error and the view its card. The
        // card is fetched through its accessor at each use, as an earlier pointer would no longer
        // be valid.
        QVERIFY(!source.error);
        QVERIFY(!alerts.serverErrorCard());
        source.error = QStringLiteral("Again");
        source.errorRetry = true;
        // The fields are plain members that tell nobody when they are written, so touch() has to
        // follow the changes before the view is read.
        source.touch();
        QCOMPARE(alerts.serverErrorCard()->actionButton()->text(), QStringLiteral("Retry"));
        // The same card changes with errorRetry: the button reads Retry and has no tooltip, where
        // Dismiss had one.
        QVERIFY(alerts.serverErrorCard()->actionButton()->toolTip().isEmpty());
        alerts.sessionErrorCard()->actionButton()->click();
        // Dismissing hands the id of the selected session to the source, so the right session's
        // error is dropped.
        QCOMPARE(source.dismissedSessionErrors, QStringList { QStringLiteral("s1") });
        alerts.offlineBanner()->actionButton()->click();
        QCOMPARE(source.settingsOpened, 1);
    }

    // Key hints are for a hardware keyboard: they are drawn again when the flag changes.
    void keyHintsFollowTheKeyboard()
    {
        // Counts paint events from outside the widget. Returning false lets each event go on to
        // the widget, so watching does not change what is drawn.
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                paints += event->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } counter;
        KeyHintText hint(QStringLiteral("Ctrl+K"));
        hint.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hint));
        // Lets the first paints happen before the filter is installed, so the count starts at 0
        // and later paints come from the flag.
        QCoreApplication::processEvents();
        hint.installEventFilter(&counter);
        // Relies on the shared flag being true already, as other tests have to leave it; that is
        // why the last step sets it back.
        HardwareKeyboard::shared().setIsConnected(true); // no change: nothing to draw
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        HardwareKeyboard::shared().setIsConnected(false);
        QTRY_VERIFY(counter.paints > 0);
        HardwareKeyboard::shared().setIsConnected(true);
    }

    void sessionErrorLinksOpen()
    {
        // The session's error is Markdown as the chat shows it: its text is
        // selectable and a click on its link opens it by the chat's rule.
        QList<QUrl> opened;
        // The opener is shared by the whole process. It is replaced so that the click records the
        // address instead of starting a browser.
        MarkdownLinkOpener::shared().setDesktopOpener([&](const QUrl &url) { opened << url; });
        MemoryDetailAlertsSource source;
        source.selected = QStringLiteral("s1");
        source.selectedSessionError = QStringLiteral("The agent stopped; [see the log](https://example.org/log).");
        DetailAlerts alerts(&source);
        // A widget whose height does not depend on its width reports -1 here; 120 is used then, so
        // the view still gets a usable size.
        alerts.resize(560, alerts.heightForWidth(560) > 0 ? alerts.heightForWidth(560) : 120);
        alerts.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alerts));
        auto *text = alerts.sessionErrorCard()->findChild<MarkdownTextView *>();
        QVERIFY(text);
        QVERIFY(text->allowsSelection());
        // Where the link lies depends on the font and on the wrapping, so it is searched for on a
        // grid of 2 points. Both loops stop as soon as a point is found.
        std::optional<QPoint> onLink;
        for (int y = 0; y < text->height() && !onLink; y += 2) {
            for (int x = 0; x < text->width() && !onLink; x += 2) {
                if (text->linkAt(QPointF(x, y)))
                    onLink = QPoint(x, y);
            }
        }
        QVERIFY(onLink);
        QTest::mouseClick(text, Qt::LeftButton, {}, *onLink);
        // The recording function refers to the local list, so it is replaced by one that does
        // nothing before that list goes out of scope.
        MarkdownLinkOpener::shared().setDesktopOpener([](const QUrl &) {});
        QCOMPARE(opened, QList<QUrl> { QUrl(QStringLiteral("https://example.org/log")) });
    }

    void offlineTexts()
    {
        MemoryDetailAlertsSource source;
        source.readOnly = true;
        // A fixed time is passed in wherever an age is worked out, so the results do not depend on
        // when the test runs.
        const QDateTime now(QDate(2026, 3, 4), QTime(15, 0));
        QCOMPARE(OfflineBannerText::message(source), QStringLiteral("Offline."));
        QCOMPARE(OfflineBannerText::symbol(source), QStringLiteral("wifi.slash"));
        // Without a saved copy there is no age to tell, so the help is empty and the message stops
        // after its first word.
        QVERIFY(OfflineBannerText::help(source, now).isEmpty());
        // 300 seconds before now, which the help turns into 5 minutes. The time of day inside the
        // message is not compared, only the words around it.
        source.cached = now.addSecs(-300);
        QVERIFY(OfflineBannerText::message(source).startsWith(
            QStringLiteral("Offline. Showing your last saved copy from ")));
        QVERIFY(OfflineBannerText::message(source).endsWith(u'.'));
        QCOMPARE(OfflineBannerText::help(source, now), QStringLiteral("Saved copy from 5 minutes ago"));
        // The saved copy is still set, so this shows that missing pairing comes first: it replaces
        // the message and symbol and removes the help on the copy's age.
        source.pairing = true;
        QCOMPARE(OfflineBannerText::message(source), QStringLiteral("Not paired with the server."));
        QCOMPARE(OfflineBannerText::symbol(source), QStringLiteral("lock.slash"));
        QVERIFY(OfflineBannerText::help(source, now).isEmpty());
        // A full day is told by a word, not as 24 hours, while 7200 seconds become 2 hours.
        QCOMPARE(OfflineBannerText::relative(now.addDays(-1), now), QStringLiteral("yesterday"));
        QCOMPARE(OfflineBannerText::relative(now.addSecs(-7200), now), QStringLiteral("2 hours ago"));
    }

    // A snapshot is the list of items computed by the source function. A signal leads to a new
    // evaluation, and the menu is built again only if the list differs from the last one. The test
    // follows three counts: evaluations, changes and builds.
    void menuSnapshotsRebuildOnlyOnChange()
    {
        Counter counter;
        QMenu menu;
        // The builder only adds actions. Since the test later finds the newest item first, the
        // host has to empty the menu before it builds again.
        StillMenuHost<QStringList> host(&menu, [](QMenu *m, const QStringList &items) {
            for (const QString &item : items)
                m->addAction(item);
        });
        auto *model = host.setSource(
            QStringLiteral("k1"), [&] { return QStringList { QStringLiteral("Copy %1").arg(counter.value) }; });
        // Signals count from here on; the menu was already built once when the source was set.
        model->follow(&counter, &Counter::changed);
        QCOMPARE(host.builds(), 1);
        // Later counts are compared with this number, so the test does not depend on how many
        // evaluations the setup took.
        const qint64 baseEvaluations = model->evaluations();

        counter.touchUnrelated(); // the snapshot stays the same
        QCoreApplication::processEvents();
        // The signal costs one evaluation, but the list still holds the same text, so neither the
        // changes nor the builds go up.
        QCOMPARE(model->evaluations(), baseEvaluations + 1);
        QCOMPARE(model->changes(), 0);
        QCOMPARE(host.builds(), 1);

        // All ten signals arrive before events are processed, and the evaluation waits for that.
        // It then sees only the last value, 10.
        for (int i = 0; i < 10; ++i)
            counter.bump();
        QCoreApplication::processEvents();
        QCOMPARE(model->evaluations(), baseEvaluations + 2); // ten changes, one evaluation
        QCOMPARE(model->changes(), 1);
        QCOMPARE(host.builds(), 2);
        QCOMPARE(menu.actions().constFirst()->text(), QStringLiteral("Copy 10"));

        // Same key: a new source is not used. New key: a fresh model evaluated at once.
        QCOMPARE(host.setSource(QStringLiteral("k1"), [] { return QStringList { QStringLiteral("other") }; }), model);
        // The new key replaces the model, and the menu is read without processing events first, so
        // the build has to happen inside this call.
        auto *fresh = host.setSource(QStringLiteral("k2"), [] { return QStringList { QStringLiteral("other") }; });
        QVERIFY(fresh != nullptr);
        QCOMPARE(menu.actions().constFirst()->text(), QStringLiteral("other"));

        // Gone from view: changes evaluate nothing.
        fresh->follow(&counter, &Counter::changed);
        // The model follows the counter, so the bump below would be evaluated if the host were
        // still in view. The count taken after hiding has to stay the same.
        host.setShown(false);
        const qint64 before = fresh->evaluations();
        counter.bump();
        QCoreApplication::processEvents();
        QCOMPARE(fresh->evaluations(), before);
    }

    void clipboardFormatted_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QStringList>("formats");
        QTest::newRow("with rtf") << QByteArray("{\\rtf1 hi}")
                                  << QStringList { QStringLiteral("text/plain"), QStringLiteral("text/html"),
                                         QStringLiteral("text/rtf"), QStringLiteral("application/rtf") };
        // Empty RTF leaves both RTF formats out instead of offering them without data, so a
        // program that prefers RTF does not paste nothing.
        QTest::newRow("empty rtf") << QByteArray()
                                   << QStringList { QStringLiteral("text/plain"), QStringLiteral("text/html") };
    }

    void clipboardFormatted()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QStringList, formats);
        QClipboard *clipboard = QGuiApplication::clipboard();
        // Puts other text there first, so the checks below cannot pass on content from an earlier
        // row.
        Clipboard::copyText(QStringLiteral("before"));
        Clipboard::copyFormatted(QStringLiteral("hi"), QStringLiteral("<p>hi</p>"), rtf);
        // Fetched after copying: the clipboard owns this object and replaces it with the next
        // content.
        const QMimeData *data = clipboard->mimeData();
        QStringList got = data->formats();
        // Both lists are sorted because the test is about which formats are offered, not about
        // their order.
        got.sort();
        formats.sort();
        QCOMPARE(got, formats);
        QCOMPARE(data->text(), QStringLiteral("hi"));
        QCOMPARE(data->html(), QStringLiteral("<p>hi</p>"));
    }

    void clipboardImagesAndMedia()
    {
        QClipboard *clipboard = QGuiApplication::clipboard();
        // A marker text: if it is still there after the failed copies, none of them has cleared
        // the clipboard first.
        Clipboard::copyText(QStringLiteral("keep me"));
        // An image without data leaves the clipboard as it was and reports failure.
        QVERIFY(!Clipboard::copyImage(QImage()));
        QCOMPARE(clipboard->text(), QStringLiteral("keep me"));
        // Media that is still loading, has failed or is a PDF without bytes cannot be copied; each
        // is refused with false.
        QVERIFY(!Clipboard::copyMedia({ CopiedMedia::Loading {} }));
        QVERIFY(!Clipboard::copyMedia({ CopiedMedia::Failed { QStringLiteral("gone") } }));
        QVERIFY(!Clipboard::copyMedia({ CopiedMedia::Pdf { QByteArray(), QImage() } }));
        QCOMPARE(clipboard->text(), QStringLiteral("keep me"));

        QImage image(4, 3, QImage::Format_ARGB32);
        image.fill(Qt::green);
        QVERIFY(Clipboard::copyMedia({ CopiedMedia::Image { image } }));
        QVERIFY(clipboard->mimeData()->hasFormat(QStringLiteral("image/png")));
        // The marker text is gone, so the image replaced the old content rather than being added
        // to it.
        QVERIFY(!clipboard->mimeData()->hasText());
        QImage back;
        // Decodes the bytes again, which proves that a real PNG lies behind the format name.
        QVERIFY(back.loadFromData(clipboard->mimeData()->data(QStringLiteral("image/png")), "PNG"));
        QCOMPARE(back.size(), QSize(4, 3));

        const QByteArray pdf("%PDF-1.4 whole document");
        QVERIFY(Clipboard::copyMedia({ CopiedMedia::Pdf { pdf, image } }));
        QCOMPARE(clipboard->mimeData()->data(QStringLiteral("application/pdf")), pdf);
        // The PDF was given together with a preview image. Only the document may be offered, or a
        // program could paste the preview in its place.
        QVERIFY(!clipboard->mimeData()->hasImage());
    }

    // Builds a list inside a holder with an empty widget beside the holder. Given that empty
    // widget, the search has to climb to the common parent and look down from there to reach the
    // list.
    void quietScrollBarFindsSibling()
    {
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        auto *holder = new QWidget;
        auto *holderLayout = new QVBoxLayout(holder);
        auto *list = new QListWidget;
        for (int i = 0; i < 200; ++i)
            list->addItem(QStringLiteral("Row %1").arg(i));
        holderLayout->addWidget(list);
        auto *background = new QWidget;
        layout->addWidget(holder);
        layout->addWidget(background);
        QCOMPARE(QuietScrollBar::findScrollArea(background), list); // in the grandparent's subtree
        QCOMPARE(QuietScrollBar::findScrollArea(list->viewport()), list); // enclosing
        // Called with the neighbouring widget, not the list, yet it is the list that becomes
        // quiet.
        QuietScrollBar::apply(background);
        QVERIFY(QuietScrollBar::isQuiet(list));
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        const auto scrollers = list->findChildren<QuietScroller *>();
        // One scroller for each direction. Qt's own vertical bar is switched off, as the check
        // above shows.
        QCOMPARE(scrollers.size(), 2);
        QuietScrollBar::quiet(list); // repeated calls change nothing
        QCOMPARE(list->findChildren<QuietScroller *>().size(), 2);
        root.resize(300, 300);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QuietScroller *vertical = list->findChild<QuietScroller *>(QStringLiteral("quietScroller.vertical"));
        QVERIFY(vertical->isVisible());
        QCOMPARE(vertical->width(), QuietScroller::kThickness);
        // The rows are short and the window is wide enough, so there is nothing to scroll
        // sideways: the horizontal scroller exists but stays hidden.
        QVERIFY(!list->findChild<QuietScroller *>(QStringLiteral("quietScroller.horizontal"))->isVisible());

        QListWidget noVertical;
        // A list that already had its vertical bar turned off gets no vertical scroller. The
        // policy has to be set before quiet(), since quiet() itself turns the bars off and the
        // earlier wish could not be told apart afterwards.
        noVertical.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QuietScrollBar::quiet(&noVertical);
        QCOMPARE(noVertical.findChildren<QuietScroller *>().size(), 1);
    }

    // A wrapped label that remembers its heights is laid out at the height of
    // what it shows now, whatever changed since it was last laid out.
    // Tall rounded shapes (scroll thumbs, form panels) come out exactly as
    // QPainter's own rounded rectangle, over an opaque and a clear ground.
    void tallRoundedRectPaintsAsPainter_data()
    {
        QTest::addColumn<QRectF>("shape");
        QTest::addColumn<double>("radius");
        // An invalid QColor in either column means no fill or no outline; the test turns it into
        // an empty brush or pen.
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("outline");
        QTest::newRow("thumb") << QRectF(1.5, 1, 5, 298) << 2.5 << QColor(0, 0, 0, 71) << QColor();
        // Starts at a fraction of a pixel, as a thumb does while scrolling, so the top and bottom
        // edges are smoothed differently from those of the row above.
        QTest::newRow("thumb, part way down")
            << QRectF(1.5, 37.37, 5, 211.5) << 2.5 << QColor(255, 255, 255, 115) << QColor();
        // With the edges on half pixels, an outline 1 wide covers whole pixels along the straight
        // sides, and only the corners are smoothed.
        QTest::newRow("panel") << QRectF(0.5, 0.5, 534, 346) << 8.0 << QColor(0, 0, 0, 10) << QColor(0, 0, 0, 26);
        QTest::newRow("dark panel") << QRectF(0.5, 0.5, 519, 86) << 8.0 << QColor(255, 255, 255, 14)
                                    << QColor(255, 255, 255, 40);
        QTest::newRow("outline only") << QRectF(3.25, 2.75, 40.5, 180.6) << 6.0 << QColor() << QColor(20, 90, 200);
        // Wider than it is tall, so the function also has to be right for shapes that are not
        // tall.
        QTest::newRow("short") << QRectF(0.5, 0.5, 200, 40) << 8.0 << QColor(0, 0, 0, 10) << QColor(0, 0, 0, 26);
    }
    void tallRoundedRectPaintsAsPainter()
    {
        QFETCH(QRectF, shape);
        QFETCH(double, radius);
        QFETCH(QColor, fill);
        QFETCH(QColor, outline);
        for (const QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied }) {
            QImage expected(600, 420, format);
            expected.fill(format == QImage::Format_RGB32 ? QColor(236, 236, 236) : QColor(Qt::transparent));
            // The empty background is kept so that the test can show something was drawn; two
            // blank pictures would match as well.
            const QImage ground = expected;
            QImage painted = expected;
            // Both pictures use the same position, pen, brush and smoothing, so any difference
            // comes from the one call that draws the shape.
            const auto paint = [&](QImage &image, bool tall) {
                QPainter p(&image);
                // Moves the origin, so the function has to respect the painter's transform and
                // cannot work in image pixels alone.
                p.translate(13, 17);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(outline.isValid() ? QPen(outline) : QPen(Qt::NoPen));
                p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
                if (tall)
                    paintTallRoundedRect(p, shape, radius);
                else
                    p.drawRoundedRect(shape, radius, radius);
            };
            paint(expected, false);
            paint(painted, true);
            QVERIFY(expected != ground);
            QCOMPARE(painted, expected);
        }
    }

    // A line edit's frame comes out exactly as Fusion draws it: fields
    // narrow and wide, short and tall, light and dark, focused or not,
    // enabled, read-only or disabled, at one and two device pixels a point,
    // over an opaque and a clear ground.
    void lineEditFramePaintsAsFusion_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("state");
        QTest::addColumn<qreal>("ratio");
        // Seven sizes with two appearances, two focus states, three edit states and two ratios
        // make 168 rows. Some fields are only 7 or 11 wide or 9 high, where the rounded corners
        // come close to each other.
        const QList<QSize> sizes { QSize(138, 22), QSize(11, 24), QSize(12, 9), QSize(40, 28), QSize(420, 40),
            QSize(260, 31), QSize(7, 30) };
        for (const QSize size : sizes) {
            for (const bool dark : { false, true }) {
                for (const bool focused : { false, true }) {
                    for (const QString &state :
                        { QStringLiteral("enabled"), QStringLiteral("read-only"), QStringLiteral("disabled") }) {
                        for (const qreal ratio : { 1.0, 2.0 }) {
                            // The name is built from the row's values, as in 138x22 light
                            // unfocused enabled @1, so a failure tells its exact case.
                            QTest::addRow("%dx%d %s %s %s @%g", size.width(), size.height(), dark ? "dark" : "light",
                                focused ? "focused" : "unfocused", qPrintable(state), ratio)
                                << size << dark << focused << state << ratio;
                        }
                    }
                }
            }
        }
    }
    void lineEditFramePaintsAsFusion()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(bool, focused);
        QFETCH(QString, state);
        QFETCH(qreal, ratio);
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QVERIFY(fusion);
        // Gets a Fusion style of its own as its base; the reference style stays with the
        // unique_ptr, which deletes it.
        LineEditFrameStyle framed(QStyleFactory::create(QStringLiteral("Fusion")));
        QLineEdit edit;
        edit.setPalette(AppPalette::applicationPalette(dark, QColor(10, 132, 255)));
        edit.setReadOnly(state == QStringLiteral("read-only"));
        edit.setEnabled(state != QStringLiteral("disabled"));
        edit.resize(size);
        // The edit is never shown, so its state is described by hand in the option. Both styles
        // get the same option, edit and painter setup.
        QStyleOptionFrame option;
        option.initFrom(&edit);
        option.rect = QRect(QPoint(3, 2), size);
        // Qt's styles draw the frame of a line edit's panel only for a line width above zero, so
        // it has to be filled in here.
        option.lineWidth = fusion->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        if (edit.isReadOnly())
            option.state |= QStyle::State_ReadOnly;
        // A widget that is not on screen cannot hold the focus, so the flag is set directly.
        if (focused)
            option.state |= QStyle::State_HasFocus;
        for (const QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied }) {
            // Leaves room around the frame, so paint that spills over its edge would show as a
            // difference. A field of 138 by 22 at ratio 2 gives an image of 316 by 76 pixels.
            QImage expected((size + QSize(20, 16)) * ratio, format);
            expected.setDevicePixelRatio(ratio);
            expected.fill(format == QImage::Format_RGB32 ? edit.palette().window().color() : QColor(Qt::transparent));
            const QImage ground = expected;
            QImage painted = expected;
            const auto paint = [&](QImage &image, const QStyle &style) {
                QPainter p(&image);
                // Together with the option's own offset of 3, 2 the frame starts at 8, 6, away
                // from the image's corner in both ways a position can be given.
                p.translate(5, 4);
                style.drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, &edit);
            };
            paint(expected, *fusion);
            paint(painted, framed);
            // Without this check, two styles that draw nothing would also agree.
            QVERIFY(expected != ground);
            QCOMPARE(painted, expected);
        }
    }

    void keptTextLabelPaintsAsLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("style");
        const QString title = QStringLiteral("Notify when a session waits");
        const QString caption = QStringLiteral(
            "Halvery posts a desktop notification when a session asks for a permission, a pick or an answer. ");
        const int leftCentre = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("title") << title << leftCentre << false << QSize(220, 22) << int(TextStyle::body);
        QTest::newRow("title, top") << title << int(Qt::AlignLeft | Qt::AlignTop) << false << QSize(220, 30)
                                    << int(TextStyle::body);
        QTest::newRow("right") << title << int(Qt::AlignRight | Qt::AlignVCenter) << false << QSize(260, 23)
                               << int(TextStyle::body);
        QTest::newRow("centred, bottom") << title << int(Qt::AlignHCenter | Qt::AlignBottom) << false << QSize(251, 27)
                                         << int(TextStyle::caption);
        // The spaces at the end matter with right alignment: whether they count towards the width
        // decides where the visible words stand.
        QTest::newRow("trailing space") << QStringLiteral("Base URL  ") << int(Qt::AlignRight | Qt::AlignVCenter)
                                        << false << QSize(90, 22) << int(TextStyle::body);
        QTest::newRow("headline") << QStringLiteral("Notifications") << leftCentre << false << QSize(300, 14)
                                  << int(TextStyle::headline);
        // Smaller than the text in both directions, so the label has to cut its line just where
        // QLabel does.
        QTest::newRow("clipped") << title << leftCentre << false << QSize(90, 9) << int(TextStyle::body);
        QTest::newRow("wrapped") << caption.repeated(2) << int(Qt::AlignLeft | Qt::AlignTop) << true << QSize(300, 120)
                                 << int(TextStyle::caption);
        // The text wraps to more lines than 40 points can hold. Centred vertically, it has to
        // overflow in the same way as in QLabel.
        QTest::newRow("wrapped, cut short")
            << caption.repeated(3) << leftCentre << true << QSize(240, 40) << int(TextStyle::body);
    }
    void keptTextLabelPaintsAsLabel()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(bool, wraps);
        QFETCH(QSize, size);
        QFETCH(int, style);
        for (const bool dark : { false, true }) {
            // Index 0 holds the plain QLabel's picture and index 1 that of the KeptTextLabel; the
            // loop's bool serves as the index.
            QImage painted[2];
            for (const bool kept : { false, true }) {
                std::unique_ptr<QLabel> label(kept ? new KeptTextLabel(text) : new QLabel(text));
                label->setFont(appFont(TextStyle(style)));
                label->setAlignment(Qt::Alignment(alignment));
                label->setWordWrap(wraps);
                QPalette palette = label->palette();
                palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(246, 246, 246));
                // The text colour is partly transparent, so a line drawn twice would come out
                // stronger and fail the comparison.
                palette.setColor(QPalette::WindowText, dark ? QColor(255, 255, 255, 216) : QColor(0, 0, 0, 216));
                label->setPalette(palette);
                label->resize(size);
                painted[kept] = label->grab().toImage();
                // A second paint draws the kept lines as the first did.
                if (kept)
                    QCOMPARE(label->grab().toImage(), painted[kept]);
            }
            // Stretches the top left pixel over the whole size to get a plain sheet of the
            // background colour. The label's picture has to differ from it, or both labels could
            // be blank and still match.
            QVERIFY(painted[0] != QImage(painted[0]).copy(0, 0, 1, 1).scaled(painted[0].size()));
            QCOMPARE(painted[1], painted[0]);
        }
    }

    void wrappedLabelFollowsItsText_data()
    {
        QTest::addColumn<int>("change");
        // The numbers are the cases of the switch in the test; each one changes something
        // different that affects the wrapped height.
        QTest::newRow("longer text") << 0;
        QTest::newRow("larger font") << 1;
        QTest::newRow("wider indent") << 2;
        QTest::newRow("rich text") << 3;
    }
    void wrappedLabelFollowsItsText()
    {
        QFETCH(int, change);
        const QString words = QStringLiteral("Captions under a control wrap to the width of their panel ");
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *label = new WrappedLabel(words, &host);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
        // The stretch takes the spare height, so the label gets the height it asks for and not a
        // share of the window's 600.
        column->addStretch();
        host.resize(220, 600);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        const int before = label->height();
        QFont larger = label->font();
        // A font is sized either in pixels or in points, and the unused one reads -1. Only the one
        // in use can be doubled.
        if (larger.pixelSize() > 0)
            larger.setPixelSize(larger.pixelSize() * 2);
        else
            larger.setPointSizeF(larger.pointSizeF() * 2);
        switch (change) {
        case 0:
            label->setText(words.repeated(3));
            break;
        case 1:
            label->setFont(larger);
            break;
        case 2:
            label->setIndent(120);
            break;
        case 3:
            label->setText(QStringLiteral("<p>%1</p><p>%1</p>").arg(words));
            break;
        }
        // Runs the layout now instead of waiting for the posted request, so height() below is
        // already the new one.
        column->activate();
        // A new QLabel has no remembered heights, so its answer is the right one for the current
        // text, font and indent. The interaction flags are copied too, since they can change how
        // QLabel lays out its text.
        QLabel fresh(label->text());
        fresh.setWordWrap(true);
        fresh.setTextInteractionFlags(Qt::TextSelectableByMouse);
        fresh.setFont(label->font());
        fresh.setIndent(label->indent());
        QCOMPARE(label->height(), fresh.heightForWidth(label->width()));
        // Each change has to make the label taller, which shows that the height was worked out
        // again and not kept.
        QVERIFY(label->height() > before);
    }

    // The overlay bar sits on the viewport's right edge as it is once the area has laid
    // itself out, whatever moved the edge.
    void quietScrollBarFollowsTheViewport_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QMargins>("margins");
        QTest::newRow("grown") << QSize(420, 380) << QMargins();
        QTest::newRow("shrunk") << QSize(200, 150) << QMargins();
        // The outer size stays at 300 by 300; a top margin of 30 and a right margin of 40 move
        // only the viewport's edges. A bar that listened just to the area's resize would miss
        // this.
        QTest::newRow("margins changed") << QSize(300, 300) << QMargins(0, 30, 40, 0);
    }
    void quietScrollBarFollowsTheViewport()
    {
        QFETCH(QSize, size);
        QFETCH(QMargins, margins);
        // setViewportMargins() is protected in Qt; this local class only makes it callable from
        // the test.
        struct Area : QListWidget
        {
            using QListWidget::setViewportMargins;
        };
        // Inside a window, as every quiet area is: its resize is the layout's, at once.
        QWidget host;
        host.resize(500, 500);
        auto *area = new Area;
        area->setParent(&host);
        for (int i = 0; i < 200; ++i)
            area->addItem(QStringLiteral("Row %1").arg(i));
        QuietScrollBar::quiet(area);
        area->setGeometry(0, 0, 300, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        area->resize(size);
        // No events are processed between this call and the checks, so the bar has to follow the
        // viewport at once.
        area->setViewportMargins(margins);
        const QRect vp = area->viewport()->geometry();
        QuietScroller *vertical = area->findChild<QuietScroller *>(QStringLiteral("quietScroller.vertical"));
        QVERIFY(vertical->isVisible());
        // QRect::right() is the last column inside the rectangle, hence the + 1. With a viewport
        // from 0 to 299 and a thickness of 8, the bar starts at 292 and ends on column 299.
        QCOMPARE(vertical->geometry(),
            QRect(vp.right() - QuietScroller::kThickness + 1, vp.top(), QuietScroller::kThickness, vp.height()));
    }

    void zoomableImage()
    {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ZoomableImageView view;
        view.resize(400, 300);
        view.setImage(image, QSizeF(200, 100));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.objectName(), QStringLiteral("media-sheet-image"));
        QCOMPARE(view.imageRect(), QRectF(100, 100, 200, 100)); // centred on whole points
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // From the normal size a smart magnify goes to 2.5, and from any other zoom tried here,
        // such as 3.7, it goes back to 1. The scroll bars are allowed only while zoomed.
        view.smartMagnify(QPointF(200, 150));
        QCOMPARE(view.magnification(), 2.5);
        QVERIFY(view.isZoomed());
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        view.setMagnification(3.7);
        view.smartMagnify(QPointF(10, 10));
        QCOMPARE(view.magnification(), 1.0);
        // Zoom has an upper limit: asking for 20 gives 8.
        view.setMagnification(20);
        QCOMPARE(view.magnification(), 8.0);
        view.setImage(image, QSizeF(200, 100)); // same size: zoom kept
        QCOMPARE(view.magnification(), 8.0);
        // Only a different size resets the zoom. The same image with a new size of 300 by 150
        // counts as a new picture, and the scroll bars go off again with it.
        view.setImage(image, QSizeF(300, 150)); // new size: back to 1x
        QCOMPARE(view.magnification(), 1.0);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void commandCopyBox()
    {
        VirtualClock clock;
        CommandCopyBox box(QStringLiteral("brew install halvery"), QStringLiteral("Copy command"), nullptr, clock);
        box.resize(400, box.heightForWidth(400));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        CopyCornerButton *button = box.copyButton();
        // Sent before the first check, so the result does not depend on whether the real pointer
        // happens to be over the box.
        QEvent away(QEvent::Leave);
        QApplication::sendEvent(&box, &away);
        QVERIFY(!button->isShown());
        QVERIFY(button->centredVertically()); // one line of normal size
        QCOMPARE(button->toolTip(), QStringLiteral("Copy command"));
        // Centred by halving what the button leaves free: a box 40 high with a button of 24 puts
        // it at y 8.
        QCOMPARE(button->y(), (box.height() - CopyCornerButton::kSize) / 2);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&box, &enter);
        QVERIFY(button->isShown());
        // Selects the first word only, to show that the button copies the whole command whatever
        // is selected.
        box.label()->setSelection(0, 4);
        button->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("brew install halvery"));
        QVERIFY(button->isCopied());
        QCOMPARE(button->accessibleName(), QStringLiteral("Copied"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&box, &leave);
        QVERIFY(button->isShown()); // still copied
        // Moves exactly to the end of the copied state. The pointer has left already, so the
        // button loses its last reason to be shown and hides in the same step.
        clock.advance(CopyCornerButton::kCopiedMs);
        QVERIFY(!button->isCopied());
        QVERIFY(!button->isShown());

        CommandCopyBox tall(QStringLiteral("one\ntwo\nthree"), QStringLiteral("Copy command"), nullptr, clock);
        tall.resize(400, tall.heightForWidth(400));
        QVERIFY(!tall.copyButton()->centredVertically());
        // With several lines the button stays at the top of the box, beside the first one.
        QCOMPARE(tall.copyButton()->y(), 0);
    }

    void jumpArrowHitsOnlyTheCircle()
    {
        int clicks = 0;
        JumpArrowButton arrow(
            JumpArrowButton::Direction::down, QStringLiteral("Jump to the latest message"), QStringLiteral("Latest"));
        QObject::connect(&arrow, &QAbstractButton::clicked, [&] { ++clicks; });
        QCOMPARE(arrow.symbol(), QStringLiteral("arrow.down"));
        QCOMPARE(arrow.size(), QSize(30, 30));
        arrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&arrow));
        // The button is a square of 30 with a circle of radius 15 inside. This point lies about
        // 19.8 from the centre, in the square but outside the circle, and has to be ignored; the
        // second click hits the centre.
        QTest::mouseClick(&arrow, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(clicks, 0);
        QTest::mouseClick(&arrow, Qt::LeftButton, {}, QPoint(15, 15));
        QCOMPARE(clicks, 1);
    }
};

HALVERY_TEST(KitTest);
#include "tst_kit.moc"
