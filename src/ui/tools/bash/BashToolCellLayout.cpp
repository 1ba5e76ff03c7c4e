#include "ui/tools/bash/BashToolCellLayout.h"

#include "ui/theme/AppTypography.h"
#include "ui/tools/ContentCache.h"
#include "ui/tools/ToolText.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>

#include <array>
#include <atomic>
#include <cmath>

namespace halvery {

namespace {

std::atomic<quint64> g_measured { 0 };

// Two texts that share one buffer are equal without reading it (a cell's result and the
// cached copies of it share theirs); others are compared.
bool sameText(const QString &a, const QString &b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Outputs run to thousands of lines, so a text is hashed once, when its derived output is
// made, and keys carry that hash; equal keys then cost one comparison of shared strings.
// The result a cell lays out again and again keeps its buffer: the last texts hashed on
// this thread are held with their hashes, and a text in a held buffer is that text (a
// shared buffer is copied before anyone changes it).
size_t textHash(const QString &text)
{
    static const size_t seed = QHashSeed::globalSeed();
    struct Hashed
    {
        QString text;
        size_t hash = 0;
    };
    constexpr int kHeld = 4;
    thread_local std::array<Hashed, kHeld> held;
    thread_local int next = 0;
    const bool owned = text.data_ptr().isMutable(); // not raw data someone may change
    if (owned) {
        for (const Hashed &h : held) {
            if (h.text.constData() == text.constData() && h.text.size() == text.size())
                return h.hash;
        }
    }
    const size_t hash = qHash(text, seed);
    if (owned && text.size() >= 256) {
        held[size_t(next)] = Hashed { text, hash };
        next = (next + 1) % kHeld;
    }
    return hash;
}

struct MeasureKey
{
    QString text;
    size_t hash = 0;
    QString font;
    double width = 0;
    bool operator==(const MeasureKey &other) const
    {
        return hash == other.hash && width == other.width && font == other.font && sameText(text, other.text);
    }
};

size_t qHash(const MeasureKey &key, size_t seed = 0)
{
    return key.hash ^ qHashMulti(seed, key.font, key.width);
}

// What a result shows: the exit code split off, the visible lines, the cap.
struct DerivedKey
{
    QString result;
    size_t hash = 0;
    bool showsAllLines = false;
    bool operator==(const DerivedKey &other) const
    {
        return hash == other.hash && showsAllLines == other.showsAllLines && sameText(result, other.result);
    }
};

size_t qHash(const DerivedKey &key, size_t seed = 0)
{
    return key.hash ^ (key.showsAllLines ? seed + 1 : seed);
}

struct Derived
{
    std::optional<qint64> code;
    BashToolCellLayout::Output output;
    size_t visibleHash = 0;
};

double measureUncached(const QString &visibleText, const QFont &font, double width)
{
    const BashToolText::AnsiText styled = BashToolText::ansiRuns(visibleText);
    if (styled.text.isEmpty())
        return 0;
    QString text = styled.text;
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QList<QTextLayout::FormatRange> formats;
    for (const BashToolText::AnsiRun &run : styled.runs) {
        if (!run.bold)
            continue;
        QTextLayout::FormatRange range;
        range.start = run.start;
        range.length = run.length;
        range.format.setFontWeight(QFont::Bold);
        formats.append(range);
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    double height = 0;
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return std::ceil(height) + 1;
}

const QString &fortySpaceLines()
{
    static const QString text = [] {
        QStringList lines;
        for (qsizetype i = 0; i < BashToolCellLayout::kCapLines; ++i)
            lines << QStringLiteral(" ");
        return lines.join(u'\n');
    }();
    return text;
}

// Whether the text has more than `limit` lines, looking no further than needed.
bool hasMoreLines(const QString &text, qsizetype limit)
{
    qsizetype at = -1;
    for (qsizetype line = 1; line <= limit; ++line) {
        at = text.indexOf(u'\n', at + 1);
        if (at < 0)
            return false;
    }
    return true;
}

double measureHashed(const QString &visibleText, size_t hash, const QFont &font, const QString &fontKey, double width)
{
    if (width <= 1 || visibleText.isEmpty())
        return 0;
    static ContentCache<MeasureKey, double> cache;
    const MeasureKey key { visibleText, hash, fontKey, width };
    return cache.value(key, [&] {
        ++g_measured;
        return measureUncached(visibleText, font, width);
    });
}

Derived derive(const std::optional<QString> &result, bool showsAllLines)
{
    Derived d;
    QString text;
    if (result) {
        const BashToolText::ExitCode exit = BashToolText::exitCode(*result);
        d.code = exit.code;
        text = exit.output;
    }
    BashToolCellLayout::Output &output = d.output;
    if (showsAllLines) {
        // A CR LF pair is one line break; most outputs have no CR at all.
        output.visibleText = text.contains(u'\r') ? ToolText::withoutCarriageReturns(text) : text;
        output.hidden = 0;
        output.isCapped = hasMoreLines(output.visibleText, BashToolCellLayout::kCapLines);
    } else {
        const BashToolText::VisibleLines visible = BashToolText::visibleLines(text, BashToolCellLayout::kPreviewLines);
        output.visibleText = visible.text;
        output.hidden = visible.hidden;
        output.isCapped = false;
    }
    output.exitText = result && d.code ? QStringLiteral("exit code %1").arg(*d.code) : QStringLiteral("failed");
    d.visibleHash = textHash(output.visibleText);
    return d;
}

Derived derived(const std::optional<QString> &result, bool showsAllLines)
{
    if (!result)
        return derive(result, showsAllLines);
    // The shared cache finds an equal result held in another buffer (the same output
    // decoded again, a cell made again) only by comparing every character, on every
    // layout. The last results laid out on this thread are held with their values, so
    // a result in a held buffer is found without reading it (as in textHash).
    struct Held
    {
        QString result;
        bool showsAllLines = false;
        Derived value;
    };
    constexpr int kHeld = 4;
    thread_local std::array<Held, kHeld> held;
    thread_local int next = 0;
    const bool owned = result->data_ptr().isMutable();
    if (owned) {
        for (const Held &h : held) {
            if (h.showsAllLines == showsAllLines && h.result.constData() == result->constData()
                && h.result.size() == result->size())
                return h.value;
        }
    }
    static ContentCache<DerivedKey, Derived> cache;
    const DerivedKey key { *result, textHash(*result), showsAllLines };
    Derived value = cache.value(key, [&] { return derive(result, showsAllLines); });
    if (owned && result->size() >= 256) {
        held[size_t(next)] = Held { *result, showsAllLines, value };
        next = (next + 1) % kHeld;
    }
    return value;
}

// What the layout reads from its fonts, found again while the fonts stay the same (a
// cell lays out again and again with equal fonts; shaping "$ h" and building the code
// font's key are most of a repeat layout's cost otherwise).
struct BashFontMetrics
{
    double lhHeader = 0;
    double lhCode = 0;
    double lhCaption = 0;
    double lhCaption2 = 0;
    double commandHeadIndent = 0;
    QString codeKey;
    // The height of the capped output box, at `cappedWidth`.
    double cappedWidth = -1;
    double cappedHeight = 0;
};

BashFontMetrics &bashFontMetrics(const BashToolCellFonts &fonts)
{
    struct Held
    {
        BashToolCellFonts fonts;
        BashFontMetrics metrics;
    };
    thread_local std::optional<Held> held;
    if (!held || held->fonts.header != fonts.header || held->fonts.code != fonts.code
        || held->fonts.caption != fonts.caption || held->fonts.caption2 != fonts.caption2) {
        BashFontMetrics m;
        m.lhHeader = BashToolCellFonts::lineHeight(fonts.header);
        m.lhCode = BashToolCellFonts::lineHeight(fonts.code);
        m.lhCaption = BashToolCellFonts::lineHeight(fonts.caption);
        m.lhCaption2 = BashToolCellFonts::lineHeight(fonts.caption2);
        m.commandHeadIndent = std::ceil(QFontMetricsF(fonts.code).horizontalAdvance(QStringLiteral("$ h")));
        m.codeKey = BashToolCellFonts::key(fonts.code);
        held = Held { fonts, m };
    }
    return held->metrics;
}

struct BashHeaderKey
{
    QString command;
    std::optional<QString> sessionFolder;
    bool operator==(const BashHeaderKey &) const = default;
};

size_t qHash(const BashHeaderKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.command, key.sessionFolder.value_or(QString()), key.sessionFolder.has_value());
}

BashHeaderLine cachedHeaderLine(const QString &command, const std::optional<QString> &sessionFolder)
{
    static ContentCache<BashHeaderKey, BashHeaderLine> cache;
    return cache.value(
        BashHeaderKey { command, sessionFolder }, [&] { return BashToolText::headerLine(command, sessionFolder); });
}

} // namespace

double BashToolCellLayout::measureOutput(const QString &visibleText, const QFont &font, double width)
{
    return measureHashed(visibleText, textHash(visibleText), font, BashToolCellFonts::key(font), width);
}

quint64 BashToolCellLayout::measureCount()
{
    return g_measured.load();
}

BashToolCellLayout::BashToolCellLayout(
    const Content &content_, double rowWidth_, double bodySize_, const BashToolCellFonts &fonts_)
    : content(content_)
    , rowWidth(rowWidth_)
    , bodySize(bodySize_)
    , fonts(fonts_)
{
    const double W = rowWidth;
    const double S = bodySize > 0 ? bodySize : AppTypography::defaultBodySize;
    BashFontMetrics &metrics = bashFontMetrics(fonts);
    const double lhHeader = metrics.lhHeader;
    const double lhCode = metrics.lhCode;
    const double lhCaption = metrics.lhCaption;
    const double lhCaption2 = metrics.lhCaption2;

    // Texts.
    headerLine = cachedHeaderLine(content.command, content.sessionFolder);
    subCommands = BashToolText::splitCommands(content.command);
    const Derived d = derived(content.result, content.showsAllLines);
    output = d.output;

    // Columns: the card is at most 390/7 body sizes wide (780 at 14 pt), centred with at
    // least 16 on either side.
    const double cardWidth = std::max(0.0, std::min(S * 55.714285714285715, W - 32));
    const double cardLeft = 16 + std::max(0.0, (W - 32 - cardWidth) / 2);
    const double innerLeft = cardLeft + 10;
    const double innerWidth = std::max(0.0, cardWidth - 20);
    const double contentLeft = innerLeft + 24;
    const double contentWidth = std::max(0.0, innerWidth - 24);
    const double textLeft = contentLeft + 10;
    const double textWidth = std::max(1.0, contentWidth - 20);

    // Header band.
    const double headerHeight = std::max(32.0, lhHeader);
    headerFrame = QRectF(innerLeft, 8, innerWidth, headerHeight);
    chevronFrame = QRectF(innerLeft, 8 + (headerHeight - 13) / 2, 16, 13);
    iconFrame = QRectF(contentLeft, 8 + (headerHeight - 13) / 2, 13, 13);
    const double menuLeft = innerLeft + innerWidth - 20;
    menuFrame = QRectF(menuLeft, 8 + (headerHeight - 20) / 2, 20, 20);
    const double openLeft = content.showsOpenOutput ? menuLeft - 28 : menuLeft;
    openFrame = QRectF(openLeft, 8 + (headerHeight - 20) / 2, 20, 20);
    const double titleLeft = innerLeft + 45;
    titleFrame
        = QRectF(titleLeft, 8 + (headerHeight - lhHeader) / 2, std::max(0.0, openLeft - 8 - titleLeft), lhHeader);
    double y = 8 + headerHeight + 6;
    bool placed = false;

    // Subcommands: one line each, not measured.
    commandHeadIndent = metrics.commandHeadIndent;
    if (!subCommands.isEmpty()) {
        const double lines = lhCode * double(subCommands.size()) + 4 * double(subCommands.size() - 1);
        commandFrame = QRectF(contentLeft, y, contentWidth, std::ceil(lines + 12));
        commandTextFrame = QRectF(textLeft, y + 6, textWidth, lines);
        y += commandFrame->height() + 4;
        placed = true;
    }

    if (content.inputCutAt) {
        inputCutFrame = QRectF(contentLeft, y, contentWidth, lhCaption2);
        y += lhCaption2 + 4;
        placed = true;
    }

    if (content.result && (!output.visibleText.isEmpty() || content.isError)) {
        const double boxTop = y;
        double b = y + 6;
        if (content.isError) {
            outputExitFrame = QRectF(textLeft, b, textWidth, lhCaption2);
            b += lhCaption2 + 4;
        }
        if (!output.visibleText.isEmpty()) {
            const double measured
                = measureHashed(output.visibleText, d.visibleHash, fonts.code, metrics.codeKey, textWidth);
            outputTextContentHeight = std::max(measured, lhCode);
            if (output.isCapped && metrics.cappedWidth != textWidth) {
                metrics.cappedHeight = measureOutput(fortySpaceLines(), fonts.code, textWidth);
                metrics.cappedWidth = textWidth;
            }
            const double shown = output.isCapped ? metrics.cappedHeight : outputTextContentHeight;
            outputTextFrame = QRectF(textLeft, b, textWidth, shown);
            b += shown + 4;
        }
        if (output.hidden >= 1) {
            outputDividerFrame = QRectF(textLeft, b, textWidth, 1);
            outputShowMoreFrame = QRectF(textLeft, b + 5, textWidth, lhCaption);
            b += 5 + lhCaption;
        }
        outputFrame = QRectF(contentLeft, boxTop, contentWidth, std::ceil(b - boxTop + 6));
        y = boxTop + outputFrame->height() + 4;
        placed = true;
    }

    if (content.resultCutAt) {
        resultCutFrame = QRectF(contentLeft, y, contentWidth, lhCaption2);
        y += lhCaption2 + 4;
        placed = true;
    }

    double last = placed ? y - 4 : y;
    if (content.footer || content.hasFooter) {
        footerHairlineFrame = QRectF(contentLeft, last + 8, contentWidth, 1);
        footerLineFrame = QRectF(contentLeft, last + 15, contentWidth * 0.68, 22);
        footerTimeFrame = QRectF(contentLeft + contentWidth * 0.68, last + 15, contentWidth * 0.32, 22);
        last += 37;
    }
    cardFrame = QRectF(cardLeft, 6, cardWidth, std::max(0.0, last + 2));
    rowHeight = cardFrame.height() + 12;
}

} // namespace halvery
