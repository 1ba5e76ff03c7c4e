// Notice headings, hidden-item labels and token size hints.

#include "ui/chat/rows/NoticeHeading.h"
#include "ChatRowSamples.h"
#include "support/TestMain.h"
#include "ui/stats/SessionStats.h"

using namespace halvery;
using namespace halvery::test;

// Checks the notice rules from tables. Qt Test runs each slot ending in _data first, then its
// partner once per row, and the partner finds the values by column name, so names and types must
// agree in both. Items for the label table come from the shared sample builder. The macro makes
// the optional kind usable as a column type and has to stay at global scope, hence the full name.
Q_DECLARE_METATYPE(std::optional<halvery::ChatHiddenKind>)

class NoticeHeadingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("titleIsText");
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::optional<QString>>("estimate");
        QTest::addColumn<bool>("forcesOpen");

        // A streamed value must have exactly its column's type, which a bare std::nullopt does
        // not, so the empty optional is spelled out once here.
        const std::optional<QString> none;
        // The colon counts towards the heading limit of 80: 79 letters and a colon pass, and the
        // title then drops the colon. With one letter more the text is a plain "Notice" and the
        // long line stays in the body.
        const QString line80 = QString(79, u'h') + u':';
        const QString line81 = QString(80, u'h') + u':';
        // A label forces the notice open even when the text is blank; there is then no body and no
        // estimate.
        QTest::newRow("blank thinking") << " \n\t " << false << std::optional<QString>("Thinking") << "Thinking"
                                        << false << "" << none << true;
        // Only the end of the body is trimmed, the leading spaces stay. The estimate counts the 13
        // characters of "remember this": 13 / 4 rounded up is 4.
        QTest::newRow("hidden with text") << "  remember this  \n\n"
                                          << false << std::optional<QString>("System reminder") << "System reminder"
                                          << false << "  remember this" << std::optional<QString>("~4 tokens") << true;
        // An error has a fixed title and keeps all its lines in the body, so its first line is not
        // lifted out.
        QTest::newRow("error") << "Line one\nline two\n"
                               << true << none << "Turn failed" << false << "Line one\nline two" << none << false;
        // Trailing blank lines do not count, so this is a single line: it becomes the title itself
        // and the body is empty. Empty text takes the same path with an empty title.
        QTest::newRow("one line with trailing blanks") << "All done\n\n  \n"
                                                       << false << none << "All done" << true << "" << none << false;
        QTest::newRow("empty") << "" << false << none << "" << true << "" << none << false;
        // Spaces around the heading and before its colon go, as do the blank lines between heading
        // and body.
        QTest::newRow("heading") << "  Results :\n\n \nfirst\nsecond" << false << none << "Results" << false
                                 << "first\nsecond" << none << false;
        QTest::newRow("80 characters") << line80 + "\nbody" << false << none << line80.chopped(1) << false << "body"
                                       << none << false;
        QTest::newRow("81 characters") << line81 + "\nbody" << false << none << "Notice" << false << line81 + "\nbody"
                                       << none << false;
        // Emoji are one character each: 40 of them and the colon are a heading.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40) + u':';
        // Each emoji takes two QChars, so the line has 81 of them and would fail the limit of 80
        // if QChars were counted.
        QTest::newRow("80 graphemes of surrogates")
            << emoji + "\nbody" << false << none << emoji.chopped(1) << false << "body" << none << false;
        // The title uses the last folder of the path, and the trailing slash must not turn it into
        // an empty name.
        QTest::newRow("skill, trailing slash")
            << "Base directory for this skill: /Users/x/skills/pdf-tools/\n\n\nUse it well." << false << none
            << "Skill pdf-tools" << false << "Use it well." << none << false;
        // This line also ends in a colon, so the skill rule has to come before the heading rule,
        // which would give "Base directory for this skill" as title.
        QTest::newRow("skill without folder")
            << "Base directory for this skill:\nbody" << false << none << "Skill" << false << "body" << none << false;
        QTest::newRow("plain notice") << "first line\nsecond" << false << none << "Notice" << false
                                      << "first line\nsecond" << none << false;
    }

    void headings()
    {
        QFETCH(QString, text);
        QFETCH(bool, isError);
        QFETCH(std::optional<QString>, label);
        const NoticeHeading heading
            = NoticeHeading::of(text, isError, label ? std::optional(MarkedText::name(*label)) : std::nullopt);
        QTEST(heading.title.shown(), "title");
        QTEST(heading.titleIsText, "titleIsText");
        QTEST(heading.body, "body");
        QTEST(heading.estimatedTokensText, "estimate");
        QTEST(heading.forcesOpen, "forcesOpen");
    }

    // When the title is not the text itself, the summary is the first line of the body. A default
    // heading has neither and must give an empty string.
    void summary()
    {
        QCOMPARE(
            (NoticeHeading { u"t", false, "first\nsecond", {}, false }).summary().shown(), QStringLiteral("first"));
        QCOMPARE(NoticeHeading {}.summary().shown(), QString());
    }

    void estimates_data()
    {
        QTest::addColumn<qsizetype>("characters");
        QTest::addColumn<QString>("label");
        // Four characters make a token, rounded up: 5 gives 2. 4001 gives 1001, shown as 1k, and
        // 5,000,000 gives 1,250,000, shown as 1.2M.
        QTest::newRow("5") << qsizetype(5) << "~2 tokens";
        QTest::newRow("4,001") << qsizetype(4001) << "~1k tokens";
        QTest::newRow("5,000,000") << qsizetype(5'000'000) << "~1.2M tokens";
    }

    void estimates()
    {
        QFETCH(qsizetype, characters);
        // The added blanks must not count: with them 5 characters would be 11 and give 3 tokens
        // instead of 2.
        QTEST(
            TokenEstimate::label(QStringLiteral("\n  ") + QString(characters, u'a') + QStringLiteral("  \n")), "label");
    }

    void tokenTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // Negative counts show as 0. Larger ones are cut, not rounded: 1999 stays 1k and 1.25
        // million becomes 1.2M. 1.05 million is cut to 1.0 and loses its zero decimal.
        QTest::newRow("negative") << qint64(-5) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1999") << qint64(1999) << "1k";
        QTest::newRow("1,050,000") << qint64(1'050'000) << "1M";
        QTest::newRow("1,250,000") << qint64(1'250'000) << "1.2M";
    }

    void tokenTexts()
    {
        QFETCH(qint64, count);
        QTEST(SessionStats::tokenText(count), "text");
    }

    void labels_data()
    {
        QTest::addColumn<std::optional<ChatHiddenKind>>("kind");
        QTest::addColumn<std::optional<QString>>("attachmentType");
        QTest::addColumn<std::optional<QString>>("label");
        const std::optional<QString> none;
        QTest::newRow("shown") << std::optional<ChatHiddenKind>() << none << none;
        QTest::newRow("reminder") << std::optional(ChatHiddenKind::reminder) << none
                                  << std::optional<QString>("System reminder");
        QTest::newRow("unknown") << std::optional(ChatHiddenKind::unknown) << none
                                 << std::optional<QString>("Hidden message");
        QTest::newRow("attachment") << std::optional(ChatHiddenKind::attachment) << none
                                    << std::optional<QString>("Attachment");
        // An empty attachment type is treated like a missing one and gets the general label.
        QTest::newRow("empty type") << std::optional(ChatHiddenKind::attachment) << std::optional<QString>("")
                                    << std::optional<QString>("Attachment");
        // Known types have a fixed label. The general rule for new types, which turns underscores
        // into spaces and capitalises the first letter, would give "Mcp instructions delta" here.
        QTest::newRow("known type") << std::optional(ChatHiddenKind::attachment)
                                    << std::optional<QString>("mcp_instructions_delta")
                                    << std::optional<QString>("MCP instructions");
        QTest::newRow("new type") << std::optional(ChatHiddenKind::attachment)
                                  << std::optional<QString>("new_kind_delta")
                                  << std::optional<QString>("New kind delta");
    }

    void labels()
    {
        QFETCH(std::optional<ChatHiddenKind>, kind);
        QFETCH(std::optional<QString>, attachmentType);
        ChatItem item = chatItem("h", ChatItemKind::notice);
        item.hidden = kind;
        item.attachmentType = attachmentType;
        const std::optional<MarkedText> shown = HiddenItemLabel::text(item);
        // The optional is kept in the comparison, so a visible item must have no label at all; an
        // empty one would fail.
        QTEST(shown ? std::optional(shown->shown()) : std::nullopt, "label");
    }
};

HALVERY_TEST(NoticeHeadingTest);
#include "NoticeHeadingTest.moc"
