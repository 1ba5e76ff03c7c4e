/*
 * Checks what the interface shows for a tool call: the file path and text blocks taken from its
 * JSON input, an agent's prompt, the cost label and the disclosure chevron. The text checks are
 * table driven: a _data slot fills rows, and the slot it is named after reads one row with QFETCH
 * and compares. Expected results are flat strings, where "-" stands for an empty optional and
 * describeDetail flattens lists of blocks. The two painting checks draw into a QImage and look at
 * its pixels; render also writes PNG files when HALVERY_TEST_OUTPUT is set.
 */
#include "support/TestMain.h"

#include "ui/kit/Symbols.h"
#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/theme/AppPalette.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/tools/ToolDetailText.h"
#include "ui/tools/ToolRow.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace halvery;

namespace {

// Sets the name and the input and leaves the rest of ToolCall at its defaults, so the rows differ
// in these two fields alone.
ToolCall detailCall(const QString &name, const QString &input)
{
    ToolCall c;
    c.name = name;
    c.input = input;
    return c;
}

// "Title[md]:text" per block, "|" between blocks; "#" marks a block with syntax colours.
QString describeDetail(const QList<ToolDetailText::Block> &blocks)
{
    QStringList out;
    for (const ToolDetailText::Block &block : blocks) {
        // One run with a foreground colour is enough for "#", so the mark tells that there are
        // colours, not where. It comes after "[md]" and before the colon: in "Content[md]:# Hi"
        // the "#" belongs to the text.
        bool coloured = false;
        for (const AttributedText::Run &run : block.text.runs())
            coloured = coloured || run.attributes.foreground.has_value();
        out << block.title + (block.isMarkdown ? QStringLiteral("[md]") : QString())
                + (coloured ? QStringLiteral("#") : QString()) + u':' + block.text.text();
    }
    return out.join(u'|');
}

// Counts every pixel with any alpha, so even the faintest antialiased edge shows up. The area is
// in device pixels, because QImage::pixel ignores the device pixel ratio, and must lie inside the
// image. QRect::bottom() and right() name the last row and column within the rectangle, hence <=
// in both loops.
int inkedPixels(const QImage &image, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

} // namespace

// Qt Test finds the slots by name, so a slot and its _data partner have to be renamed together.
// Q_OBJECT in a .cpp file is what makes the .moc include after the class necessary.
class ToolDetailTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filePaths_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("path"); // "-" for none
        QTest::newRow("object") << R"({"file_path":"/a/b.swift","content":"x"})"
                                << "/a/b.swift";
        // The JSON breaks off, so parsing it as a whole fails, but the path's closing quote has
        // arrived and the path counts.
        QTest::newRow("cut after the path") << "{\"file_path\": \"/Users/ann/a.md\", \"content\": \"# Ti"
                                            << "/Users/ann/a.md";
        // Without its closing quote the path may be incomplete, so the beginning "/Users/an" must
        // not be returned.
        QTest::newRow("cut inside the path") << "{\"file_path\": \"/Users/an"
                                             << "-";
        QTest::newRow("cut after the quote") << "{\"file_path\": \""
                                             << "-";
        // Key and path stand inside the content string, behind escaped quotes. A search that
        // ignores the escapes would wrongly find "/x".
        QTest::newRow("no key") << "{\"content\":\"\\\"file_path\\\": \\\"/x\\\"\"}"
                                << "-";
        QTest::newRow("number") << R"({"file_path":3})"
                                << "-";
        // White space before the colon is legal JSON and must not hide the key.
        QTest::newRow("not compact in an object") << R"({"file_path" : "/a"})"
                                                  << "/a";
    }
    void filePaths()
    {
        QFETCH(QString, input);
        QFETCH(QString, path);
        QCOMPARE(ToolDetailText::filePath(input).value_or(QStringLiteral("-")), path);
        QCOMPARE(ToolDetailText::filePath(input).value_or(QStringLiteral("-")), path); // cached or computed again
    }

    void blocks_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("blocks");
        // The .md ending sets isMarkdown. No "#" follows "[md]", so this text carries no syntax
        // colours.
        QTest::newRow("write markdown") << "Write"
                                        << R"({"file_path":"/a/notes.md","content":"# Hi"})"
                                        << "Content[md]:# Hi";
        QTest::newRow("write python") << "Write"
                                      << R"({"file_path":"a.py","content":"def f(): pass"})"
                                      << "Content#:def f(): pass";
        QTest::newRow("write unknown language") << "Write"
                                                << R"({"file_path":"a.zz","content":"def f"})"
                                                << "Content:def f";
        // Keys without a block of their own are gathered in an Input block ahead of the content,
        // indented by four spaces and with the slash unescaped. file_path is not repeated there.
        QTest::newRow("write extra keys") << "Write"
                                          << R"({"file_path":"a.zz","content":"c","mode":"x/y"})"
                                          << "Input#:{\n    \"mode\": \"x/y\"\n}|Content:c";
        // The .js path gives both Old and New their colours; only replace_all is left over for the
        // Input block.
        QTest::newRow("edit")
            << "Edit"
            << R"({"file_path":"a.js","old_string":"let a","new_string":"const a","replace_all":true})"
            << "Input#:{\n    \"replace_all\": true\n}|Old#:let a|New#:const a";
        // Input that does not parse is shown as it came, in a single Input block, so an unfinished
        // call still has something to show.
        QTest::newRow("edit not json") << "Edit"
                                       << "{\"file_path\": \"a.js\", \"old_str"
                                       << "Input#:{\"file_path\": \"a.js\", \"old_str";
        // The number gives neither an Old block nor an Input entry. With no file_path there is no
        // language either, hence no "#" on New.
        QTest::newRow("edit number field") << "Edit"
                                           << R"({"old_string":1,"new_string":"b"})"
                                           << "New:b";
        // MultiEdit is not handled like Edit: as with Bash below, the input stays whole and
        // compact instead of being split or indented.
        QTest::newRow("multi edit") << "MultiEdit"
                                    << R"({"edits":[]})"
                                    << "Input#:{\"edits\":[]}";
        QTest::newRow("bash") << "Bash"
                              << R"({"command":"ls"})"
                              << "Input#:{\"command\":\"ls\"}";
    }
    void blocks()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, blocks);
        // Asked twice with equal calls, so that an answer kept from the first call has to match as
        // well.
        QCOMPARE(describeDetail(ToolDetailText::inputBlocks(detailCall(tool, input))), blocks);
        QCOMPARE(describeDetail(ToolDetailText::inputBlocks(detailCall(tool, input))), blocks);
    }

    void agentPrompts_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("prompt"); // "-" for none
        QTest::newRow("task") << "Task"
                              << R"({"prompt":"Find it"})"
                              << "Find it";
        // The prompt comes back untrimmed, with its leading line feeds and final space; white
        // space matters only for the "blank" row, where nothing else is there.
        QTest::newRow("agent keeps blank lines") << "Agent"
                                                 << R"({"prompt":"\n\nFind it "})"
                                                 << "\n\nFind it ";
        QTest::newRow("blank") << "Task"
                               << R"({"prompt":" \n\t"})"
                               << "-";
        QTest::newRow("letter case") << "task"
                                     << R"({"prompt":"x"})"
                                     << "-";
        QTest::newRow("not a string") << "Task"
                                      << R"({"prompt":1})"
                                      << "-";
        QTest::newRow("not json") << "Task"
                                  << "{\"prompt\": \"x"
                                  << "-";
    }
    void agentPrompts()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, prompt);
        QCOMPARE(ToolRow::agentPrompt(detailCall(tool, input)).value_or(QStringLiteral("-")), prompt);
    }

    void costTexts_data()
    {
        QTest::addColumn<std::optional<double>>("costUsd");
        QTest::addColumn<std::optional<double>>("runTotal");
        QTest::addColumn<QString>("text"); // "-" for none
        // 0.125 is exact in binary, so this is a true tie between 0.12 and 0.13, and it goes up.
        QTest::newRow("cents") << std::optional(0.125) << std::optional<double>() << "$0.13";
        // Two decimals would turn 0.004 into "$0.00", so a positive cost this small gets its own
        // text. 0.005 in the next row already rounds to a full cent.
        QTest::newRow("below a cent") << std::optional(0.004) << std::optional<double>() << "<$0.01";
        QTest::newRow("half a cent") << std::optional(0.005) << std::optional<double>() << "$0.01";
        // The item's own cost wins once it is present, even at zero: the run total of 2.0 is not
        // used in its place.
        QTest::newRow("zero") << std::optional(0.0) << std::optional(2.0) << "-";
        QTest::newRow("negative") << std::optional(-1.0) << std::optional<double>() << "-";
        QTest::newRow("run total") << std::optional<double>() << std::optional(1.5) << "$1.50";
        QTest::newRow("nothing") << std::optional<double>() << std::optional<double>() << "-";
    }
    void costTexts()
    {
        QFETCH(std::optional<double>, costUsd);
        QFETCH(std::optional<double>, runTotal);
        QFETCH(QString, text);
        ChatItem item;
        item.costUsd = costUsd;
        // Without a total the item gets no subagent at all. With one, the optional has to be
        // filled first, since -> on an empty optional is undefined.
        if (runTotal) {
            item.subagent = SubagentRun {};
            item.subagent->totalUsd = runTotal;
        }
        QCOMPARE(ToolRow::costText(item).value_or(QStringLiteral("-")), text);
    }

    // Paints a closed, an open and an invisible chevron side by side in cells of 16 by 16. At a
    // ratio of 2 the image has 128 by 32 device pixels and the cells start at x = 0, 32 and 64.
    void chevron()
    {
        const qreal dpr = 2;
        QImage image(QSize(4 * 16, 16) * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&image);
            DisclosureChevron::paint(p, QRectF(0, 0, 16, 16), false, true, Qt::black);
            DisclosureChevron::paint(p, QRectF(16, 0, 16, 16), true, true, Qt::black);
            DisclosureChevron::paint(p, QRectF(32, 0, 16, 16), true, false, Qt::black);
        }
        // Takes device pixels. The limit of 64 out of 255 skips faint antialiased edges, so a
        // probe just beside a stroke does not count as ink.
        const auto inked = [&](int x, int y) { return qAlpha(image.pixel(x, y)) > 64; };
        // Closed it points right (ink at the tip, none at the open end of the middle row);
        // open it is turned a quarter turn and points down.
        QVERIFY(inked(20, 16) && !inked(12, 16));
        // The same two probes after a quarter turn: (20, 16) lies 4 right of the first cell's
        // centre (16, 16), and (48, 20) lies 4 below the second's centre (48, 16).
        QVERIFY(inked(32 + 16, 20) && !inked(32 + 16, 12));
        QCOMPARE(inkedPixels(image, QRect(64, 0, 32, 32)), 0); // invisible: it keeps its room, draws nothing
    }

    // The chevrons and the copy menu's symbol in their colours, light and dark, for review.
    void render()
    {
        // Empty when the variable is not set; the pixel check still runs then, but no file is
        // written.
        const QByteArray dir = qgetenv("HALVERY_TEST_OUTPUT");
        for (const bool dark : { false, true }) {
            QImage image(QSize(120, 24) * 2, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(AppPalette::system(SystemColor::windowBackground, dark));
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                const QColor tertiary = AppPalette::system(SystemColor::tertiaryLabel, dark);
                DisclosureChevron::paint(p, QRectF(8, 0, 16, 24), false, true, tertiary);
                DisclosureChevron::paint(p, QRectF(32, 0, 16, 24), true, true, tertiary);
                DisclosureChevron::paint(p, QRectF(56, 0, 16, 24), true, false, tertiary);
                Symbols::paint(p, QRectF(84, 3, 18, 18), QStringLiteral("ellipsis.circle"),
                    AppPalette::color(PaletteColor::cardMutedText, dark));
            }
            const QColor background = AppPalette::system(SystemColor::windowBackground, dark);
            // The background fills the whole image, so alpha cannot tell ink here and each pixel
            // is compared with the background colour instead. The limit of 200, out of 240 x 48
            // pixels, shows that something was drawn, not that it looks right.
            int ink = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    ink += image.pixelColor(x, y) != background;
            }
            QVERIFY(ink > 200);
            if (!dir.isEmpty()) {
                // QImage::save does not create folders, so the path has to exist first; mkpath
                // also succeeds when it already does.
                QDir().mkpath(QString::fromLocal8Bit(dir));
                const QString file = QString::fromLocal8Bit(dir)
                    + (dark ? QStringLiteral("/tools-chevrons-dark.png") : QStringLiteral("/tools-chevrons-light.png"));
                QVERIFY(image.save(file));
            }
        }
    }
};

HALVERY_TEST(ToolDetailTextTest);
#include "ToolDetailTextTest.moc"
