/*
 * Tests the changed-files list through ChangedFilesHost, along with the ChangedFileDiffs object
 * that holds which files are open, in which mode, and the computed diffs. The fixture joins one
 * such object to one widget; tests set files, click buttons found by kind and name, and read back
 * the view's buttons and shown texts or the shared state. Button indices change with each layout,
 * so they are looked up again just before use. The last test paints the list in light and dark and
 * can save the images.
 */
#include "ChangedFilesHost.h"
#include "store/ScriptedSource.h"
#include "support/TestMain.h"
#include "ui/board/ChangedFileDiffs.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

ChangedFileView file(const QString &path, qint64 added = 1, qint64 removed = 0, QList<QStringList> diffs = {})
{
    // No file from this helper is without a diff: an empty list becomes one part with a context, a
    // removed and an added line. The two counts are passed on as given and are not derived from
    // these lines.
    if (diffs.isEmpty())
        diffs = { { u" a"_qs, u"-b"_qs, u"+c"_qs } };
    return ChangedFileView { path, added, removed, diffs };
}

QList<ChangedFileView> files(int count, const QString &prefix)
{
    QList<ChangedFileView> out;
    for (int i = 0; i < count; ++i)
        out << file(u"/work/%1%2.cpp"_qs.arg(prefix).arg(i));
    return out;
}

AppTypography typography()
{
    AppTypography t;
    t.baseSize = AppTypography::defaultBodySize;
    return t;
}

// The index of the first button of a kind (and, for files and modes, a key or title).
int buttonOf(const ChangedFilesView &view, ChangedFilesView::Button::Kind kind, const QString &match = {})
{
    const QList<ChangedFilesView::Button> &buttons = view.buttons();
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const auto &b = buttons.at(i);
        // An empty match takes the first button of the kind. Otherwise a file is found by its key,
        // such as its path, and a mode by its title, such as "Diff".
        if (b.kind == kind && (match.isEmpty() || b.key == match || b.name == match))
            return int(i);
    }
    return -1;
}

int countOf(const ChangedFilesView &view, ChangedFilesView::Button::Kind kind)
{
    return int(std::count_if(view.buttons().cbegin(), view.buttons().cend(),
        [kind](const ChangedFilesView::Button &b) { return b.kind == kind; }));
}

// Declares the diffs before the widget, because the widget takes their address when it is built
// and must be destroyed first. Having its own diffs instead of the shared ones keeps open files
// and modes from leaking between tests.
struct ChangedFilesFixture
{
    ChangedFileDiffs diffs;
    ChangedFilesHost widget { &diffs };
    ChangedFilesFixture()
    {
        widget.setAppearance(typography(), false);
        // The same width as in the heightForWidth(420) calls, so measuring does not move the
        // buttons or links away from where the widget has them.
        widget.resize(420, 10);
    }
    void click(ChangedFilesView::Button::Kind kind, const QString &match = {})
    {
        const int button = buttonOf(widget.view(), kind, match);
        // A failure here returns from this helper alone. It is recorded, but the calling test runs
        // on.
        QVERIFY2(button >= 0, qPrintable(match));
        QTest::mouseClick(&widget, Qt::LeftButton, {}, widget.buttonCenter(button));
    }
};

} // namespace

class ChangedFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void openKeysAndModes()
    {
        ChangedFileDiffs diffs;
        QSignalSpy changed(&diffs, &ChangedFileDiffs::changed);
        const QString path = u"/r/README.MD"_qs;
        diffs.setOpen(true, u"s"_qs, path);
        QVERIFY(diffs.isOpen(u"s"_qs, path));
        // The same path in the list of earlier files has a key of its own, so opening one does not
        // open the other.
        QVERIFY(!diffs.isOpen(u"s"_qs, ChangedFileDiffs::earlierKey(path)));
        // Open state belongs to a session as well as to a path.
        QVERIFY(!diffs.isOpen(u"other"_qs, path));
        // A file nobody has switched starts in the diff mode.
        QCOMPARE(diffs.mode(u"s"_qs, path), ChangedFileDiffMode::diff);
        diffs.setMode(ChangedFileDiffMode::rendered, u"s"_qs, path);
        // Closing must not forget the mode, so that the file reopens as it was left.
        diffs.setOpen(false, u"s"_qs, path);
        QVERIFY(!diffs.isOpen(u"s"_qs, path));
        QCOMPARE(diffs.mode(u"s"_qs, path), ChangedFileDiffMode::rendered);
        // One signal each for opening, changing the mode and closing.
        QCOMPARE(changed.count(), 3);
        diffs.setOpen(false, u"s"_qs, path); // no change, no signal
        QCOMPARE(changed.count(), 3);

        // The suffix is compared without regard to case, and as a whole: .mdx is not taken for
        // .md.
        QVERIFY(ChangedFileDiffs::isMarkdown(u"README.MD"_qs));
        QVERIFY(ChangedFileDiffs::isMarkdown(u"notes.markdown"_qs));
        QVERIFY(!ChangedFileDiffs::isMarkdown(u"notes.mdx"_qs));
    }

    void diffResults()
    {
        ChangedFileDiffs diffs;
        QVERIFY(diffs.diffResults(u"/a"_qs, {}).isEmpty());
        // Parts that lay over one another show as one diff, others one diff per part.
        const QList<QStringList> merging { { u" a"_qs, u"+b"_qs, u" c"_qs }, { u" b"_qs, u"-c"_qs, u"+d"_qs } };
        // The second part shares no line with the first, so the two cannot be laid over each
        // other.
        const QList<QStringList> separate { { u" a"_qs, u"+b"_qs }, { u" x"_qs, u"-y"_qs } };
        const QList<EditDiff::Result> merged = diffs.diffResults(u"/m"_qs, merging);
        QCOMPARE(merged.size(), 1);
        // The second part starts from the first one's "b" and "c", and together they read a, +b,
        // -c, +d: two lines added and one removed.
        QCOMPARE(merged.first().added, 2);
        QCOMPARE(merged.first().removed, 1);
        QCOMPARE(diffs.diffResults(u"/s"_qs, separate).size(), 2);

        // 32 files are kept; the 33rd drops the first stored, even if read since.
        for (int i = 0; i < ChangedFileDiffs::kResultLimit; ++i)
            (void)diffs.diffResults(u"/f%1"_qs.arg(i), merging);
        // /m and /s were stored before the 32 files of the loop, so both have been pushed out and
        // /f0 is now the oldest.
        QVERIFY(!diffs.hasResults(u"/m"_qs, merging));
        (void)diffs.diffResults(u"/f0"_qs, merging);
        // The read just before found /f0 still stored. It does not renew its place, so the next
        // new file drops it all the same.
        QVERIFY(diffs.hasResults(u"/f0"_qs, merging));
        (void)diffs.diffResults(u"/f-new"_qs, merging);
        (void)diffs.diffResults(u"/f-new2"_qs, merging);
        QVERIFY(!diffs.hasResults(u"/f0"_qs, merging));
        // Two new files push out the two oldest, /f0 and /f1, and the late ones stay.
        QVERIFY(diffs.hasResults(u"/f31"_qs, merging));
    }

    void listSections()
    {
        ChangedFilesFixture f;
        f.widget.setFiles(u"s"_qs, {}, {});
        // With nothing to list the widget takes no height at all.
        QCOMPARE(f.widget.heightForWidth(420), 0);

        // Only earlier files: no heading of this turn and no space above the section.
        f.widget.setFiles(u"s"_qs, {}, files(11, u"e"_qs));
        // The earlier section starts closed, so its heading is the one text shown.
        QCOMPARE(f.widget.view().shownTexts(), QStringList { u"Files changed earlier (11)"_qs });
        QCOMPARE(f.widget.view().buttons().first().rect.top(), 0.0);
        f.click(ChangedFilesView::Button::Kind::earlier);
        // Ten of the eleven files show, and the button counts the one left over.
        QCOMPARE(countOf(f.widget.view(), ChangedFilesView::Button::Kind::file), 10);
        QVERIFY(f.widget.view().shownTexts().contains(u"show all (+1)"_qs));
        f.click(ChangedFilesView::Button::Kind::showAll);
        QCOMPARE(countOf(f.widget.view(), ChangedFilesView::Button::Kind::file), 11);
        QVERIFY(f.widget.view().shownTexts().contains(u"show less"_qs));

        // Ten earlier files show without the button; this turn's files come first.
        f.widget.setFiles(u"s"_qs, { file(u"/work/x.cpp"_qs, 3, 12) }, files(10, u"e"_qs));
        // One file of this turn plus ten earlier ones. The earlier section is still open from the
        // click above, as setFiles with the same session does not close it.
        QCOMPARE(countOf(f.widget.view(), ChangedFilesView::Button::Kind::file), 11);
        QCOMPARE(countOf(f.widget.view(), ChangedFilesView::Button::Kind::showAll), 0);
        const QStringList texts = f.widget.view().shownTexts();
        // The counts come before the path, and the removed count is written with a minus sign, not
        // a hyphen.
        QCOMPARE(
            texts.mid(0, 4), (QStringList { u"Files changed this turn"_qs, u"+3"_qs, u"−12"_qs, u"/work/x.cpp"_qs }));
        QVERIFY(f.widget.sizeHint().height() > 100);

        // Tab enters at the first button (this turn's file); Space presses it.
        f.widget.show();
        f.widget.activateWindow();
        // A widget gets the keyboard focus only in an active window, so the focus checks below
        // must wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&f.widget));
        // Drops a focus the window may already have given, so that setFocus brings a new focus
        // event with the Tab reason. That reason is what selects the first button.
        f.widget.clearFocus();
        f.widget.setFocus(Qt::TabFocusReason);
        QVERIFY(f.widget.hasFocus());
        QTest::keyClick(&f.widget, Qt::Key_Space);
        QVERIFY(f.diffs.isOpen(u"s"_qs, u"/work/x.cpp"_qs));
    }

    // The same file in both lists opens on its own; a Markdown file reopens in its mode.
    void openingFiles()
    {
        ChangedFilesFixture f;
        const ChangedFileView notes = file(u"/work/NOTES.md"_qs, 2, 1,
            { { u" # Notes"_qs, u"-old [link](https://example.com)"_qs, u"+new [link](https://example.com)"_qs } });
        f.widget.setFiles(u"s"_qs, { notes }, { notes });
        // Opens the earlier section, so that the same path is listed twice.
        f.click(ChangedFilesView::Button::Kind::earlier);
        const QString earlier = ChangedFileDiffs::earlierKey(notes.path);
        f.click(ChangedFilesView::Button::Kind::file, notes.path);
        QVERIFY(f.diffs.isOpen(u"s"_qs, notes.path));
        QVERIFY(!f.diffs.isOpen(u"s"_qs, earlier));
        // Two buttons make one switch, Diff and Rendered, so exactly one of the two entries is
        // open.
        QCOMPARE(countOf(f.widget.view(), ChangedFilesView::Button::Kind::mode), 2);
        QVERIFY(f.widget.view()
                    .buttons()
                    .at(buttonOf(f.widget.view(), ChangedFilesView::Button::Kind::mode, u"Diff"_qs))
                    .isSelected);

        // A screen reader reads what shows: the diff's lines as they stand,
        // or the rendered text without the Markdown's marks.
        QVERIFY(f.widget.view().shownTexts().contains(u"# Notes"_qs));
        f.click(ChangedFilesView::Button::Kind::mode, u"Rendered"_qs);
        QCOMPARE(f.diffs.mode(u"s"_qs, notes.path), ChangedFileDiffMode::rendered);
        (void)f.widget.heightForWidth(420);
        const QStringList rendered = f.widget.view().shownTexts();
        // The heading loses its mark and the link shows as its label, joined with the word before
        // it.
        QVERIFY2(
            rendered.contains(u"Notes"_qs) && rendered.contains(u"new link"_qs) && !rendered.contains(u"# Notes"_qs),
            qPrintable(rendered.join(u" | "_qs)));
        // A link of the rendered text goes to the host's link action only.
        QList<QUrl> opened;
        f.widget.setLinkAction([&](const QUrl &url) { opened << url; });
        const int mode = buttonOf(f.widget.view(), ChangedFilesView::Button::Kind::mode, u"Rendered"_qs);
        // The file's body starts under its mode switch, so the search for the link begins there.
        const double bodyTop = f.widget.view().buttons().at(mode).rect.bottom();
        std::optional<QPoint> linkPoint;
        // Probes a grid of points 3 apart across and 2 apart down, and both loops stop at the
        // first point on a link.
        for (int y = int(bodyTop); y < f.widget.heightForWidth(420) && !linkPoint; y += 2) {
            for (int x = 0; x < 420 && !linkPoint; x += 3) {
                if (f.widget.view().linkAt(QPointF(x, y)))
                    linkPoint = QPoint(x, y);
            }
        }
        QVERIFY(linkPoint);
        // The point lies on no button, so the release takes the host's link path.
        QTest::mouseClick(&f.widget, Qt::LeftButton, {}, *linkPoint);
        QCOMPARE(opened, QList<QUrl> { QUrl(u"https://example.com"_qs) });

        f.click(ChangedFilesView::Button::Kind::file, notes.path);
        // The switch belongs to the open body and goes away with it.
        QCOMPARE(countOf(f.widget.view(), ChangedFilesView::Button::Kind::mode), 0);
        f.click(ChangedFilesView::Button::Kind::file, notes.path);
        QVERIFY(f.widget.view()
                    .buttons()
                    .at(buttonOf(f.widget.view(), ChangedFilesView::Button::Kind::mode, u"Rendered"_qs))
                    .isSelected);

        // Any other file shows its diff without the switch, whatever mode its key holds.
        const ChangedFileView code = file(u"/work/main.cpp"_qs);
        // Sets a mode that the file's own buttons could not, as it has no switch.
        f.diffs.setMode(ChangedFileDiffMode::rendered, u"s"_qs, code.path);
        f.widget.setFiles(u"s"_qs, { code }, {});
        f.click(ChangedFilesView::Button::Kind::file, code.path);
        QCOMPARE(countOf(f.widget.view(), ChangedFilesView::Button::Kind::mode), 0);
        // More than 60 points means that the diff shows under the file's row, even with the
        // rendered mode stored.
        QVERIFY(f.widget.heightForWidth(420) > 60);
    }

    // The editor request goes out only while the store is writable, and its button is gone
    // when the server does not offer "openFile".
    void openInEditor()
    {
        StoreFixture store;
        ChangedFilesFixture f;
        f.widget.setStore(store.store.get());
        f.widget.setFiles(u"s"_qs, { file(u"/Users/me/project/a.cpp"_qs) }, {});
        // Looks the button up each time, since every change of the store's state lays the list out
        // anew.
        const auto editor = [&] { return buttonOf(f.widget.view(), ChangedFilesView::Button::Kind::editor); };
        store.store->start();
        store.goOnline();
        store.goOffline();
        store.source.online = true; // a send would go out: only the read-only flag holds it
        QVERIFY(store.store->isReadOnly());
        // Read-only keeps the button in place but disabled, unlike a feature that is not offered,
        // which removes it.
        QVERIFY(editor() >= 0);
        QVERIFY(!f.widget.view().buttons().at(editor()).isEnabled);
        f.click(ChangedFilesView::Button::Kind::editor);
        QVERIFY(store.source.sentOf<AppToServer::BoardOpenFile>().isEmpty());

        store.goOnline();
        QVERIFY(!store.store->isReadOnly());
        // Nothing was set on the widget in between: it followed the store's signal.
        QVERIFY(f.widget.view().buttons().at(editor()).isEnabled);
        f.click(ChangedFilesView::Button::Kind::editor);
        const QList<AppToServer::BoardOpenFile> expected { { u"s"_qs, u"/Users/me/project/a.cpp"_qs } };
        // Exactly one request, so the click made while read-only was not kept and sent later.
        QCOMPARE(store.source.sentOf<AppToServer::BoardOpenFile>(), expected);

        // A new greeting from the server replaces the offered features while the widget is already
        // showing its button.
        store.feed(json({ { u"type"_qs, u"hello"_qs }, { u"serverVersion"_qs, u"1"_qs }, { u"sdkVersion"_qs, u"1"_qs },
            { u"platform"_qs, u"darwin"_qs }, { u"unavailable"_qs, QJsonArray { u"openFile"_qs } } }));
        QVERIFY(store.store->unavailableFeatures().contains(u"openFile"_qs));
        QCOMPARE(editor(), -1);
    }

    void render()
    {
        // Without this variable the test still paints and checks, but writes no files.
        const QByteArray dir = qgetenv("HALVERY_TEST_OUTPUT");
        const ChangedFileView code = file(u"/work/src/app.py"_qs, 2, 1,
            { { u" def total(items):"_qs, u"-    return sum(items)"_qs, u"+    return sum(items) + tax"_qs,
                u"+    # rounded later"_qs, u"…"_qs, u" print(total)"_qs } });
        const ChangedFileView notes = file(u"/work/README.md"_qs, 1, 1,
            { { u" # Project"_qs, u"-Old **intro**."_qs, u"+New **intro** with `code`."_qs } });
        for (const bool dark : { false, true }) {
            ChangedFileDiffs diffs;
            ChangedFilesHost widget(&diffs);
            widget.setAppearance(typography(), dark);
            widget.setFiles(u"s"_qs,
                { code, notes, file(u"/work/a/very/long/path/that/keeps/going/and/going/to/file.txt"_qs, 3, 12) },
                files(12, u"old"_qs));
            // Opened before the widget is sized, because the open bodies add to the height asked
            // for next.
            diffs.setOpen(true, u"s"_qs, code.path);
            diffs.setOpen(true, u"s"_qs, notes.path);
            diffs.setMode(ChangedFileDiffMode::rendered, u"s"_qs, notes.path);
            // The earlier button sits below the open files, so the widget must be tall enough
            // before it is clicked. The click adds rows, hence the second resize.
            widget.resize(460, widget.heightForWidth(460));
            QTest::mouseClick(&widget, Qt::LeftButton, {},
                widget.buttonCenter(buttonOf(widget.view(), ChangedFilesView::Button::Kind::earlier)));
            widget.resize(460, widget.heightForWidth(460));
            QVERIFY(widget.height() > 300);
            // Twice the pixels at a ratio of 2: a width of 460 points gives 920 pixels.
            QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            const QColor background = AppPalette::system(SystemColor::windowBackground, dark);
            image.fill(background);
            // Leaves out the window background flag, so the filled color stays where the list
            // paints nothing and the count below measures only what it drew.
            widget.render(&image, {}, {}, QWidget::DrawChildren);
            int ink = 0;
            for (int y = 0; y < image.height(); y += 2) {
                // Looks at every second pixel in both directions, a quarter of the image, and each
                // differing one adds 1.
                for (int x = 0; x < image.width(); x += 2)
                    ink += image.pixelColor(x, y) != background;
            }
            QVERIFY(ink > 3000);
            if (!dir.isEmpty()) {
                QDir().mkpath(QString::fromLocal8Bit(dir));
                QVERIFY(image.save(QString::fromLocal8Bit(dir)
                    + (dark ? u"/board-changed-files-dark.png"_qs : u"/board-changed-files-light.png"_qs)));
            }
        }
    }
};

HALVERY_TEST(ChangedFilesTest);
#include "ChangedFilesTest.moc"
