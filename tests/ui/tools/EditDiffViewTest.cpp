/*
 * Checks the diff view, from the row cap and its "Show more" button to the marks for hidden
 * characters, along with the added and removed counts shown beside it. The helpers build chat
 * items with JSON input, as a tool call carries it, and rows by hand where only the cap matters. A
 * view is given its appearance and changes first and then laid out for a width; sizes, texts and
 * the button are read after that. The last slot paints into an image and can save it for a look by
 * eye.
 */
#include "support/TestMain.h"

#include "ui/markdown/MarkdownColors.h"
#include "ui/theme/AppPalette.h"
#include "ui/theme/AppTypography.h"
#include "ui/tools/DiffStatText.h"
#include "ui/tools/EditDiffView.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace halvery;

namespace {

QString numberedDiff(int count, const QString &prefix)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << prefix + QString::number(i);
    return out.join(u'\n') + u'\n';
}

ChatItem toolItem(const QString &name, const QJsonObject &input)
{
    ToolCall call;
    call.name = name;
    // The input is stored as JSON text, not as an object, so the code under test has to parse it
    // just as it does for a real call.
    call.input = QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact));
    ChatItem item;
    item.id = name;
    item.tool = call;
    return item;
}

ChatItem write(const QString &content)
{
    return toolItem(QStringLiteral("Write"),
        { { QStringLiteral("file_path"), QStringLiteral("/tmp/a.py") }, { QStringLiteral("content"), content } });
}

ChatItem edit(const QString &oldText, const QString &newText)
{
    return toolItem(QStringLiteral("Edit"),
        { { QStringLiteral("file_path"), QStringLiteral("/tmp/a.py") }, { QStringLiteral("old_string"), oldText },
            { QStringLiteral("new_string"), newText } });
}

EditDiff::Row lineRow(const QString &text)
{
    return EditDiff::Row { EditDiff::Line { EditDiff::LineKind::added, text, std::nullopt } };
}

EditDiff::Row foldRow(int count)
{
    return EditDiff::Row { EditDiff::Row::Folded { count } };
}

AppTypography typography()
{
    AppTypography t;
    t.baseSize = AppTypography::defaultBodySize;
    return t;
}

} // namespace

class EditDiffViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cap counts rows, a fold being one row; the hidden count is the lines behind them.
    void visibleRows_data()
    {
        QTest::addColumn<QList<EditDiff::Row>>("rows");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("hidden");
        QList<EditDiff::Row> twenty;
        for (int i = 0; i < 20; ++i)
            twenty << lineRow(QString::number(i));
        QList<EditDiff::Row> thirty = twenty;
        // Twenty lines, a fold, eight lines and a gap make 30 rows. The cap of 20 hides the last
        // ten, which stand for 4 + 8 + 0 = 12 lines, as a gap has no known number of lines.
        thirty << foldRow(4);
        for (int i = 0; i < 8; ++i)
            thirty << lineRow(QString::number(i));
        thirty << EditDiff::Row { EditDiff::Row::Gap {} };
        QTest::newRow("exactly 20") << twenty << 20 << 0;
        // One row too many, but that row is a fold: the hidden count is its 7 lines, not 1.
        QTest::newRow("21, last a fold of 7") << (QList<EditDiff::Row>(twenty) << foldRow(7)) << 20 << 7;
        QTest::newRow("30 with a fold and a gap") << thirty << 20 << 12;
        // The 50 lines of a fold that is itself shown do not count as hidden; the count covers
        // just what the cap cut off.
        QTest::newRow("fold inside the cap") << (QList<EditDiff::Row> { foldRow(50), lineRow(u"a"_qs) }) << 2 << 0;
    }
    void visibleRows()
    {
        QFETCH(QList<EditDiff::Row>, rows);
        QFETCH(int, shown);
        QFETCH(int, hidden);
        const EditDiff::VisibleRows visible = EditDiff::visibleRows(rows, EditDiffView::kToolRowLimit);
        QCOMPARE(visible.rows, rows.first(shown));
        QCOMPARE(visible.hiddenLines, hidden);
        QCOMPARE(EditDiff::foldedText(1), u"⋯ 1 unchanged line"_qs);
        QCOMPARE(EditDiff::foldedText(12), u"⋯ 12 unchanged lines"_qs);
    }

    // A tool row's diff of 30 rows shows 20 and a button for the rest; the caller's flag
    // shows all and drops the footer.
    void capAndShowAll()
    {
        // With an empty old text each of the 30 lines is an added row, so there are no folds and
        // rows and lines count alike.
        const QList<EditDiff::Change> changes { { QString(), numberedDiff(30, u"line "_qs), false } };
        QVERIFY(EditDiffView::canDraw(changes));
        EditDiffView view;
        view.setAppearance(typography(), false);
        view.setChanges(changes, u"/tmp/a.py"_qs, EditDiffView::kToolRowLimit);
        const double capped = view.layOut(500);
        QCOMPARE(view.shownRowCount(), 20);
        QCOMPARE(view.hiddenLines(), 10);
        QCOMPARE(view.showAllTitle(), u"Show 10 more lines"_qs);
        const std::optional<QRectF> button = view.showAllButton();
        QVERIFY(button);
        // The button lies inside the height that layOut returned, with half a pixel allowed for
        // rounding. A caller that reserves just that height would otherwise clip it.
        QVERIFY(button->bottom() <= capped + 0.5);
        QVERIFY(view.isOverShowAll(button->center()));
        // A point 2 below the top lies in the first row, so a click there must not count as one on
        // the button even though its x matches.
        QVERIFY(!view.isOverShowAll(QPointF(button->center().x(), 2)));

        view.setShowsAll(true);
        // The flag alone does not give a new height: the view is laid out again before anything is
        // read from it.
        const double full = view.layOut(500);
        QCOMPARE(view.shownRowCount(), 30);
        QVERIFY(!view.showAllButton());
        QCOMPARE(view.hiddenLines(), 0);
        QVERIFY(full > capped);
        // Rows sized without shaping match their shaped texts.
        double shaped = 0;
        for (const ChatTextElement *line : view.texts())
            shaped += line->height();
        QCOMPARE(view.texts().size(), 30);
        // With all rows shown there is neither a button nor a note, so the height is exactly the
        // sum of the lines. An estimate that differs from the shaped height would make the row
        // jump once its text is shaped.
        QCOMPARE(full, shaped);

        // Whole results (a changed file) are never capped.
        EditDiffView page;
        page.setAppearance(typography(), true);
        // Thirty lines are well within the diff's size limit, so the cached result has a value and
        // may be dereferenced.
        page.setResults({ *EditDiff::Cache::result(changes.first()) }, u"/tmp/a.py"_qs);
        page.layOut(500);
        QCOMPARE(page.shownRowCount(), 30);
        QVERIFY(!page.showAllButton());
    }

    // Changes stack with a "⋯" between them; a replace-all change ends with its note.
    void changesAndNotes()
    {
        const QList<EditDiff::Change> changes {
            { u"a\n"_qs, u"b\n"_qs, false },
            { u"c\n"_qs, u"d\n"_qs, true },
        };
        EditDiffView view;
        view.setAppearance(typography(), false);
        view.setChanges(changes, std::nullopt, EditDiffView::kToolRowLimit);
        view.layOut(400);
        // Spoken text names the side of each line, since the colours that show it on screen cannot
        // be heard. The note belongs to the second change alone, the one that replaces all
        // occurrences.
        QCOMPARE(view.accessibleText(), u"Removed: a\nAdded: b\n⋯\nRemoved: c\nAdded: d\nall occurrences"_qs);
        // An empty context line keeps the height of a text line.
        EditDiffView empty;
        empty.setAppearance(typography(), false);
        empty.setChanges({ { u"x\n\ny\n"_qs, u"x\n\nz\n"_qs, false } }, std::nullopt, std::nullopt);
        empty.layOut(400);
        const QList<const ChatTextElement *> lines = empty.texts();
        // The rows are the context line x, the empty context line, the removed y and the added z,
        // so index 1 below is the empty one.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(1)->height(), lines.at(0)->height());
    }

    // A line's hidden characters show as marks, painted and read aloud, each mark on the
    // fill of the changed characters it stands for; the line keeps its syntax colours.
    void hiddenCharactersShowAsMarks()
    {
        EditDiffView view;
        view.setAppearance(typography(), false);
        view.setChanges({ { u"name = \"a\"\n"_qs, u"name = \"a\u202E\u200B\"\n"_qs, false } }, u"/tmp/a.py"_qs,
            EditDiffView::kToolRowLimit);
        view.layOut(600);
        // Each hidden character becomes a mark of eight characters, so two characters of the
        // source take up 16 in the shown text. Fills and syntax colours, which are worked out on
        // the source, have to stretch and shift by that much.
        const QString marks = u"\u27E8U+202E\u27E9\u27E8U+200B\u27E9"_qs;
        QCOMPARE(view.accessibleText(), u"Removed: name = \"a\"\nAdded: name = \"a"_qs + marks + u"\""_qs);
        const QList<const ChatTextElement *> lines = view.texts();
        QCOMPARE(lines.size(), 2);
        const AttributedText &added = *lines.at(1)->text();
        QCOMPARE(added.text(), u"name = \"a"_qs + marks + u"\""_qs);
        // The mark starts at index 9, right after the nine characters of name = "a.
        const int mark = int(added.text().indexOf(u'\u27E8'));
        const QColor strong = AppPalette::color(PaletteColor::diffAddedStrongFill, false);
        for (int i = mark; i < mark + marks.size(); ++i)
            QCOMPARE(added.attributesAt(i).background, std::optional<QColor>(strong));
        QVERIFY(added.attributesAt(0).background != std::optional<QColor>(strong));
        // The character before the mark is inside the string literal, and the mark takes over its
        // colour instead of breaking the literal in two.
        QCOMPARE(added.attributesAt(mark).foreground, added.attributesAt(mark - 1).foreground);
    }

    // Items are named: "write4", "edit-2+3", "huge" (an edit too large), "empty", "read".
    void counts_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<std::optional<DiffStatText>>("expected");
        // The write adds 4 lines and the edit 3, and the edit removes 2; its unchanged "keep" line
        // counts for neither. That gives 7 and 2.
        QTest::newRow("write and edit") << QStringList { u"write4"_qs, u"edit-2+3"_qs }
                                        << std::optional(DiffStatText { 7, 2 });
        // The huge edit has 1001 x 1000 differing lines, one step over the limit, and has no diff.
        // It adds nothing to the sum, but the write beside it still counts.
        QTest::newRow("edit too large") << QStringList { u"write4"_qs, u"huge"_qs }
                                        << std::optional(DiffStatText { 4, 0 });
        // Zero lines in a found write is a value of 0 and 0, while a list without any write or
        // edit, as in the next row, has no value.
        QTest::newRow("empty write is found") << QStringList { u"empty"_qs } << std::optional(DiffStatText { 0, 0 });
        QTest::newRow("other tools") << QStringList { u"read"_qs } << std::optional<DiffStatText>();
    }
    void counts()
    {
        QFETCH(QStringList, items);
        QFETCH(std::optional<DiffStatText>, expected);
        const QHash<QString, ChatItem> named {
            { u"write4"_qs, write(u"1\n2\n3\n4\n"_qs) },
            { u"edit-2+3"_qs, edit(u"keep\nold 1\nold 2\n"_qs, u"keep\nnew 1\nnew 2\nnew 3\n"_qs) },
            { u"huge"_qs, edit(numberedDiff(1001, u"a"_qs), numberedDiff(1000, u"b"_qs)) },
            { u"empty"_qs, write(QString()) },
            { u"read"_qs, toolItem(u"Read"_qs, { { u"file_path"_qs, u"/tmp/a"_qs } }) },
        };
        QList<ChatItem> list;
        // A name missing from the table would give a default item without any error, so names in
        // the data rows must match the keys exactly.
        for (const QString &name : items)
            list << named.value(name);
        QCOMPARE(DiffStatText::counts(list), expected);
    }

    void statTexts()
    {
        const DiffStatText both { 12, 3 };
        QCOMPARE(both.removedText() + u' ' + both.addedText(), u"-3 +12"_qs);
        QCOMPARE(both.accessibleText(), u"3 lines removed, 12 lines added"_qs);
        const DiffStatText added { 5, 0 };
        // A side with no lines yields no text at all, not "-0". With both sides at zero the width
        // is 0 too, so a caller can leave no space for it.
        QVERIFY(added.removedText().isEmpty());
        QCOMPARE(added.addedText(), u"+5"_qs);
        const QFont font = typography().font(TextStyle::caption);
        QVERIFY(added.width(font) > 0);
        QCOMPARE(DiffStatText().width(font), 0.0);
    }

    // A syntax-coloured diff with folds, changed words and a footer, light and dark.
    void render()
    {
        QString oldText = numberedDiff(12, u"value = "_qs);
        QString newText = oldText;
        newText.replace(u"value = 1\n"_qs, u"value = 1  # changed\n"_qs);
        newText.replace(u"value = 10\n"_qs, u"total = 10\nextra = 11\n"_qs);
        const QList<EditDiff::Change> changes { { oldText, newText, false }, { u"x = 1\n"_qs, u"x = 2\n"_qs, true } };
        const QByteArray dir = qgetenv("HALVERY_TEST_OUTPUT");
        for (const bool dark : { false, true }) {
            EditDiffView view;
            view.setAppearance(typography(), dark);
            // The first change alone has 14 rows: its two changed places, their context and a fold
            // of 2 between them. The fold is the seventh row, so a cap of 8 keeps it in the
            // picture and still leaves rows for the footer.
            view.setChanges(changes, u"/src/app.py"_qs, 8);
            view.origin = QPointF(10, 10);
            const double height = view.layOut(380);
            QVERIFY(height > 100);
            const DiffStatText stat { 3, 2 };
            // The image has two pixels per unit in each direction, and the ratio set below lets
            // the painting code keep using plain units. The extra 44 units leave room for the
            // counts, drawn at 34 below the view's height.
            QImage image(QSize(400, int(height) + 44) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            const QColor background = AppPalette::system(SystemColor::windowBackground, dark);
            image.fill(background);
            {
                // The block ends the painter's life before the pixels are read and the image is
                // saved.
                QPainter p(&image);
                view.paint(p, dark ? MarkdownColors::dark() : MarkdownColors::light(), true);
                stat.paint(p, QPointF(10, height + 34), typography().font(TextStyle::caption), dark);
            }
            int ink = 0;
            // Every second pixel in each direction is one sample per unit. Counting those that
            // differ from the background shows that something was drawn, without tying the test to
            // exact glyph shapes or fonts.
            for (int y = 0; y < image.height(); y += 2) {
                for (int x = 0; x < image.width(); x += 2)
                    ink += image.pixelColor(x, y) != background;
            }
            QVERIFY(ink > 2000);
            // Images are written only when the environment variable names a folder; a plain run
            // leaves no files behind.
            if (!dir.isEmpty()) {
                QDir().mkpath(QString::fromLocal8Bit(dir));
                QVERIFY(image.save(QString::fromLocal8Bit(dir)
                    + (dark ? u"/tools-edit-diff-dark.png"_qs : u"/tools-edit-diff-light.png"_qs)));
            }
        }
    }
};

HALVERY_TEST(EditDiffViewTest);
#include "EditDiffViewTest.moc"
