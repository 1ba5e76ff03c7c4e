// Renders every kit view in the light and the dark appearance to PNG files under
// $HALVERY_TEST_OUTPUT/gallery for review, and checks that each has its size and content.

#include "net/Clock.h"
#include "platform/DesktopColorScheme.h"
#include "store/app/NoticeCenter.h"
#include "store/prefs/SettingsFile.h"
#include "support/TestMain.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/CopyCornerButton.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/FooterGlyphButton.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/NoticeStack.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/kit/RowChrome.h"
#include "ui/kit/SmallViews.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/TitledSheet.h"
#include "ui/kit/ZoomableImageView.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;

namespace {

// The footer glyph button as a list paints it: at rest, held, disabled.
class FooterGlyphs : public QWidget
{
public:
    // Three squares and the two gaps of 4 between them; a side of 20 would give 68 by 20. The
    // steps of side + 4 in paintEvent() have to agree with this.
    QSize sizeHint() const override
    {
        return QSize(3 * int(FooterGlyphButton::kSide) + 8, int(FooterGlyphButton::kSide));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The button is a plain value, not a widget: it keeps no state of its own here, so one
        // copy can be painted in all three states.
        const FooterGlyphButton copy { QStringLiteral("Copy Reply"), QStringLiteral("doc.on.doc"),
            ButtonHelp::copyReply };
        const double side = FooterGlyphButton::kSide;
        const bool dark = AppLook::current().isDark();
        // The two flags after the rectangle are enabled and held: true, false is at rest, true,
        // true is held and false, false is disabled.
        copy.paint(p, QRectF(0, 0, side, side), true, false, dark);
        copy.paint(p, QRectF(side + 4, 0, side, side), true, true, dark);
        copy.paint(p, QRectF(2 * (side + 4), 0, side, side), false, false, dark);
    }
};

// Every named colour as a labelled swatch.
class Swatches : public QWidget
{
public:
    // Two swatches share a row, so the row count is half the colour count rounded up: 41 colours
    // need 21 rows and a height of 428.
    QSize sizeHint() const override { return QSize(640, 20 * ((kPaletteColorCount + 1) / 2) + 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(appFont(TextStyle::caption));
        const bool dark = AppLook::current().isDark();
        // The index runs row by row, left to right: colour 5 is in column 1 of row 2, so its
        // swatch starts at x 328, y 44. The cast to PaletteColor needs the enum to number its
        // colours from 0 without gaps.
        for (int i = 0; i < kPaletteColorCount; ++i) {
            const int col = i % 2;
            const int row = i / 2;
            const QRectF swatch(8 + col * 320, 4 + row * 20, 40, 16);
            p.setPen(QPen(AppPalette::system(SystemColor::separator, dark), 1));
            p.setBrush(AppPalette::color(PaletteColor(i), dark));
            p.drawRoundedRect(swatch, 3, 3);
            p.setPen(AppPalette::system(SystemColor::label, dark));
            // The text starts 8 after the swatch and is 260 wide. In the left column it runs from
            // 56 to 316, short of the right column's swatch at 328.
            p.drawText(QRectF(swatch.right() + 8, swatch.top(), 260, 16), Qt::AlignVCenter,
                QString::fromLatin1(AppPalette::name(PaletteColor(i))) + QStringLiteral("  ")
                    + AppColorHex::argbString(AppPalette::color(PaletteColor(i), dark)));
        }
    }
};

// Paints the symbols that Symbols::names() lists in a single row, 40 apart, so a newly bundled
// symbol joins the picture without a change here. The third symbol, index 2, starts at x 88.
class SymbolSheet : public QWidget
{
public:
    QSize sizeHint() const override { return QSize(Symbols::names().size() * 40 + 8, 48); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QStringList names = Symbols::names();
        for (int i = 0; i < names.size(); ++i)
            Symbols::paint(p, QRectF(8 + i * 40, 8, 28, 28), names[i],
                AppPalette::system(SystemColor::label, AppLook::current().isDark()));
    }
};

// A list that paints its own rows with the shared row chrome (no widget per row).
class ChromeRows : public QWidget
{
public:
    // Four rows at a pitch of 26 and a border of 4 above and below. Adding a title means changing
    // this count and the loop's count as well.
    QSize sizeHint() const override { return QSize(320, 4 * 26 + 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor accent = AppLook::current().accent();
        p.setFont(appFont(TextStyle::body));
        // The order matters: the loop below derives each row's state from its index, and these
        // titles only name that state.
        const char *titles[] = { "Selected folder row", "Focused folder row", "Highlighted keyboard row", "Plain row" };
        for (int i = 0; i < 4; ++i) {
            const QRectF row(4, 4 + i * 26, width() - 8, 24);
            // Rows 0 and 1 are folder rows, the first selected and the second focused. Rows 2 and
            // 3 are keyboard rows, of which only row 2 is highlighted.
            if (i < 2)
                RowChrome::paintFolderRow(p, row, i == 0, i == 1, accent);
            else
                RowChrome::paintKeyboardRow(p, row, i == 2, accent);
            p.setPen(AppPalette::system(SystemColor::label, AppLook::current().isDark()));
            // The keyboard row's padding is used for the folder rows too, so the four titles start
            // at the same x.
            p.drawText(row.marginsRemoved(QMarginsF(RowChrome::kKeyboardRowPadding)), Qt::AlignVCenter,
                QString::fromLatin1(titles[i]));
        }
    }
};

// Puts the content in a frame of fixed width with a margin of 12 on each side, so content that
// should be 640 wide needs a panel of 664. The layout makes the frame the content's parent; the
// frame itself has none, and its caller hands it to render(), which deletes it.
QWidget *panel(QWidget *content, int width)
{
    auto *frame = new QWidget;
    // A child widget does not fill its background by default. This gives the picture an even
    // palette colour, which the content check takes as its reference.
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(content);
    frame->setFixedWidth(width);
    return frame;
}

bool galleryHasContent(const QImage &image)
{
    // More than the background: some pixel differs clearly from the top-left one.
    const QColor background = image.pixelColor(0, 0);
    // Counts over a grid of every second pixel in both directions, about a quarter of the image.
    // Against white, a pixel of 235, 235, 235 differs by 60 and is not counted, while 234, 235,
    // 235 differs by 61 and is. More than 20 such samples are needed, so a stray dot does not pass
    // as content.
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

} // namespace

class GalleryTest : public QObject
{
    Q_OBJECT
private:
    // The look is built with pointers to the preferences and the colour scheme, so both are
    // declared before it and outlive it.
    MemoryAppearancePreferences m_prefs;
    MemoryColorScheme m_scheme;
    std::unique_ptr<AppLook> m_look;
    QString m_dir;
    // Time stands still unless a test advances this clock, so notices and copy buttons look the
    // same in each run.
    VirtualClock m_clock;
    QTemporaryDir m_settingsDir;

    // Lays out, shows, grabs, saves and checks one widget. It takes ownership of the widget, and
    // the caller must not touch it afterwards. The picture is saved before its size and content
    // are checked, so a failing one can still be looked at.
    void render(QWidget *widget, const QString &name, const QSize &minimum)
    {
        // Deletes the widget on the early returns of the QVERIFY macros too. Those return from
        // this helper only, so gallery() goes on with its next picture.
        std::unique_ptr<QWidget> owner(widget);
        // adjustSize() would cap a window at part of the (small) offscreen screen.
        widget->ensurePolished();
        if (widget->layout())
            widget->layout()->activate();
        // Takes the larger of hint and minimum in each direction: a hint of 300 by 180 with a
        // minimum of 460 by 260 gives 460 by 260. For a panel the fixed width counts as the
        // minimum.
        widget->resize(widget->sizeHint().expandedTo(widget->minimumSize()));
        // Wrapped text needs a height that depends on the width, so the height can only be asked
        // for once the width above is settled.
        if (widget->hasHeightForWidth())
            widget->resize(widget->width(), widget->heightForWidth(widget->width()));
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QCoreApplication::processEvents();
        const QPixmap pixmap = widget->grab();
        // Read from the look itself, so the file name tells what was really painted, as in
        // palette-dark.png.
        const QString appearance = m_look->isDark() ? QStringLiteral("dark") : QStringLiteral("light");
        const QString file = m_dir + u'/' + name + u'-' + appearance + QStringLiteral(".png");
        QVERIFY2(pixmap.save(file), qPrintable(file));
        QVERIFY2(pixmap.width() >= minimum.width() && pixmap.height() >= minimum.height(),
            qPrintable(QStringLiteral("%1: %2x%3").arg(name).arg(pixmap.width()).arg(pixmap.height())));
        QVERIFY2(galleryHasContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_prefs.setAnimationsEnabled(false); // render final states
        m_look = std::make_unique<AppLook>(&m_prefs, &m_scheme);
        // Must come before a widget of the gallery is made: their painting asks AppLook::current()
        // for the appearance and the accent colour.
        AppLook::setCurrent(m_look.get());
        m_look->applyToApplication();
        // Without the variable the pictures go to halvery-test-output in the system's temporary
        // directory. A variable that is set but empty would count as set.
        const QString root
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"));
        m_dir = root + QStringLiteral("/gallery");
        QVERIFY(QDir().mkpath(m_dir));
    }

    void cleanupTestCase()
    {
        // Cleared before the look is deleted, so that current() does not point at a dead object in
        // between.
        AppLook::setCurrent(nullptr);
        m_look.reset();
    }

    void gallery_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << QStringLiteral("light");
        QTest::newRow("dark") << QStringLiteral("dark");
    }

    void gallery()
    {
        QFETCH(QString, appearance);
        m_prefs.setAppearance(appearance);
        // The look was built once in initTestCase(), so this also shows that it follows a changed
        // preference. Without the check both rows could paint the same appearance under two names.
        QCOMPARE(m_look->isDark(), appearance == QLatin1String("dark"));

        render(panel(new Swatches, 664), QStringLiteral("palette"), QSize(664, 300));
        render(panel(new SymbolSheet, 400), QStringLiteral("symbols"), QSize(300, 60));

        {
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            auto *line = new KitButton(KitButton::Look::line);
            line->setText(QStringLiteral("Line"));
            // Held by hand, since no mouse takes part; this is what brings the pressed look into
            // the picture.
            line->setDown(true);
            auto *glyph = new KitButton(KitButton::Look::glyph);
            glyph->setSymbol(QStringLiteral("doc.on.doc"), 16);
            glyph->setText(QStringLiteral("Glyph"));
            auto *bordered = new KitButton(KitButton::Look::bordered);
            bordered->setText(QStringLiteral("Undo"));
            bordered->setHint(QStringLiteral("Ctrl+Z"));
            auto *disabled = new KitButton(KitButton::Look::bordered);
            disabled->setText(QStringLiteral("Disabled"));
            disabled->setEnabled(false);
            auto *wide = new WideButtonLabel(QStringLiteral("Working"));
            wide->setShowsProgress(true);
            layout->addWidget(line);
            layout->addWidget(glyph);
            layout->addWidget(bordered);
            layout->addWidget(disabled);
            layout->addWidget(new KeyHintText(QStringLiteral("Ctrl+Shift+R")));
            layout->addWidget(new FooterGlyphs);
            layout->addWidget(
                new HeaderIconButton(QStringLiteral("xmark"), QStringLiteral("Close"), QStringLiteral("Close")));
            // The stretch of 1 gives this label the width that the other controls in the row leave
            // over.
            layout->addWidget(wide, 1);
            render(panel(row, 720), QStringLiteral("buttons"), QSize(720, 40));
        }

        {
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            auto *caution = new AlertCard(AlertCardKind::caution, QStringLiteral("wifi.slash"));
            caution->setText(QStringLiteral("Offline. Showing your last saved copy from 3:12 PM."));
            // An empty function is enough here: the card shows an action button only when it has
            // both a title and something to call.
            caution->setAction(QStringLiteral("Settings"), [] {});
            auto *error = new AlertCard(AlertCardKind::error, QStringLiteral("exclamationmark.triangle.fill"));
            error->setTitle(QStringLiteral("Could not reach the server"));
            error->setText(QStringLiteral("The connection was refused. The server may be restarting; the client "
                                          "retries on its own, or you can retry now."));
            error->setAction(QStringLiteral("Retry"), [] {});
            auto *notice = new AlertCard(AlertCardKind::notice, QStringLiteral("info.circle"));
            notice->setText(QStringLiteral("Archived 3 sessions."));
            notice->setAction(
                QStringLiteral("Undo"), [] {}, ButtonHelpText::help(ButtonHelp::undoNotice), QStringLiteral("Ctrl+Z"));
            // Giving the card a close handler is what adds its close button; the other two cards
            // have none.
            notice->setOnClose([] {});
            notice->setFloating(true);
            layout->addWidget(caution);
            layout->addWidget(error);
            layout->addWidget(notice);
            render(panel(column, 520), QStringLiteral("alert-cards"), QSize(520, 150));
        }

        {
            // Switches on all four conditions at once, so that the offline, demo, server error and
            // session error cards appear in one stack. The source has to exist before the view
            // that reads it and becomes the view's child afterwards, so the two are deleted
            // together.
            auto *source = new MemoryDetailAlertsSource;
            source->readOnly = true;
            source->demo = true;
            source->error = QStringLiteral("The server answered 500.");
            source->selected = QStringLiteral("s1");
            // Holds inline code, bold text and a link, so the picture shows how the session
            // error's Markdown is styled.
            source->selectedSessionError = QStringLiteral(
                "The agent exited: `npm test` failed with **exit code 1**. [Open the log](https://example.org/log).");
            auto *alerts = new DetailAlerts(source);
            source->setParent(alerts);
            render(panel(alerts, 560), QStringLiteral("detail-alerts"), QSize(560, 160));
        }

        {
            auto *a = new NoticeCenter(m_clock);
            auto *b = new NoticeCenter(m_clock);
            a->showNotice(QStringLiteral("Deleted 2 sessions."), NoticeAction { QStringLiteral("Undo"), true, [] {} },
                NoticeLevel::info, NoticeKind::deleted);
            // Puts the second notice later than the first; on a clock that stands still they would
            // otherwise share one time.
            m_clock.advance(1);
            b->showNotice(
                QStringLiteral("Could not archive: the server is read-only."), std::nullopt, NoticeLevel::error);
            // The stack gets its centres through a function that holds bare pointers. Both centres
            // are made children of the stack so that they stay alive while it may still call it.
            auto *stack = new NoticeStack([a, b] { return QList<NoticeCenter *> { a, b }; });
            a->setParent(stack);
            b->setParent(stack);
            render(panel(stack, 480), QStringLiteral("notice-stack"), QSize(480, 80));
        }

        {
            auto *sheet = new TitledSheet(QStringLiteral("Hooks"));
            auto *add = new KitButton(KitButton::Look::bordered);
            add->setText(QStringLiteral("Add Hook"));
            sheet->addAction(add);
            auto *body = new QWidget;
            auto *layout = new QVBoxLayout(body);
            layout->setContentsMargins(16, 12, 16, 12);
            layout->addWidget(new ChromeRows);
            layout->addWidget(new SheetErrorText(QStringLiteral("The hook file could not be read.")));
            layout->addStretch(1);
            sheet->setContent(body);
            // The sheet is rendered as a window of its own, without a panel, so its minimum has to
            // carry the size that render() will use.
            sheet->setMinSize(QSize(460, 260));
            sheet->resize(460, 260);
            render(sheet, QStringLiteral("titled-sheet"), QSize(460, 260));
        }

        {
            // Kept to the gallery's end, as the split keeps using it.
            static SettingsFile settings(m_settingsDir.filePath(QStringLiteral("g.ini")), SettingsFile::Format::ini);
            // The settings file is a static, made in the light run and used again in the dark one,
            // while the store is new each time and becomes the split's child.
            auto *store = new SplitFractionStore(settings);
            auto *leading = new QLabel(QStringLiteral("Chat"));
            leading->setAlignment(Qt::AlignCenter);
            auto *trailing = new QLabel(QStringLiteral("Board"));
            trailing->setAlignment(Qt::AlignCenter);
            auto *split
                = new ResizableSplit(leading, trailing, QStringLiteral("boardSplitFraction"), *store, 0.25, 0.75, 0.45);
            store->setParent(split);
            split->setMinimumSize(509, 120);
            render(split, QStringLiteral("split"), QSize(509, 120));
        }

        {
            auto *list = new QListWidget;
            for (int i = 0; i < 100; ++i)
                list->addItem(QStringLiteral("Session %1").arg(i));
            list->setFixedSize(260, 180);
            QuietScrollBar::quiet(list);
            // Moves the list away from its top, so the thumb is drawn part way down its track.
            list->verticalScrollBar()->setValue(30);
            render(panel(list, 284), QStringLiteral("quiet-scroll"), QSize(284, 200));
        }

        {
            // A new QImage has undefined pixels, so the first fill covers all of it before the
            // second adds a block in another colour.
            QImage image(160, 100, QImage::Format_RGB32);
            QPainter p(&image);
            p.fillRect(image.rect(), QColor(0x3B, 0x6F, 0xE0));
            p.fillRect(QRect(20, 20, 60, 60), QColor(0xE8, 0xA3, 0x3D));
            // Painting has to end before the image is handed on; a painter still active on it
            // would be in the way of copying it.
            p.end();
            auto *view = new ZoomableImageView;
            view->setFixedSize(360, 220);
            view->setImage(image, QSizeF(160, 100));
            render(view, QStringLiteral("zoomable-image"), QSize(360, 220));
        }

        {
            auto *column = new QWidget;
            auto *layout = new QVBoxLayout(column);
            auto *arrows = new QHBoxLayout;
            arrows->addWidget(new JumpArrowButton(
                JumpArrowButton::Direction::up, QStringLiteral("Jump to the update above"), QStringLiteral("Up")));
            arrows->addWidget(new JumpArrowButton(JumpArrowButton::Direction::down,
                QStringLiteral("Jump to the latest message"), QStringLiteral("Down")));
            arrows->addStretch(1);
            layout->addLayout(arrows);
            auto *box = new CommandCopyBox(QStringLiteral("curl -fsSL https://example.invalid/install.sh | sh"),
                QStringLiteral("Copy command"), nullptr, m_clock);
            // Stands in for the pointer over the box: without hover the copy button stays hidden
            // until something has been copied.
            box->copyButton()->setRowHover(true);
            layout->addWidget(box);
            // Three lines of text, where the box above has one: the copy button then sits at the
            // top instead of being centred.
            auto *tall = new CommandCopyBox(QStringLiteral("cd ~/project\nnpm install\nnpm test"),
                QStringLiteral("Copy command"), nullptr, m_clock);
            tall->copyButton()->setRowHover(true);
            layout->addWidget(tall);
            auto *rowA = new KeyboardListRow(new QLabel(QStringLiteral("claude-sonnet (highlighted)")));
            rowA->setHighlighted(true);
            layout->addWidget(rowA);
            layout->addWidget(new KeyboardListRow(new QLabel(QStringLiteral("claude-haiku"))));
            render(panel(column, 480), QStringLiteral("small-views"), QSize(480, 200));
        }
    }
};

HALVERY_TEST(GalleryTest);
#include "tst_gallery.moc"
