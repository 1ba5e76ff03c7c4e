#include "ui/tools/CappedResultText.h"

#include "ui/tools/ToolResultText.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <array>
#include <cmath>
#include <memory>

namespace halvery {

namespace {

// Guards the per-font measurements below: texts are also measured off the GUI thread
// (the chat list's height preparation).
QMutex &measureMutex()
{
    static QMutex mutex;
    return mutex;
}

// The height of `lines` unwrapped lines of a font as the text layout places them,
// measured once per font.
double unwrappedHeight(const QFont &font, int lines)
{
    static QHash<QString, double> perLine;
    const QString key = font.key();
    const QMutexLocker lock(&measureMutex());
    auto it = perLine.find(key);
    if (it == perLine.end()) {
        TextAttributes attributes;
        attributes.font = font;
        QString sample = QStringLiteral("Xg");
        for (int i = 1; i < 100; ++i)
            sample += QStringLiteral("\nXg");
        ChatTextElement element(makeShared(AttributedText(sample, attributes)), false);
        it = perLine.insert(key, element.layOut(1000) / 100.0);
    }
    return std::ceil(it.value() * lines);
}

// The advances of a font's narrow characters, measured once each: no tabs, no combining
// or wide characters; punctuation, arrows and box drawing only when the font has them (a
// fallback font's glyph may be wider). A line of narrow characters is never wider than
// its length times the widest of them. The font's own widest glyph is no measure: a
// coding face that also draws wide symbols (Noto Sans Mono's is three cells) would have
// every line of a result shaped to be measured.
class NarrowAdvances
{
public:
    explicit NarrowAdvances(const QFont &font)
        : m_font(font)
    {
        m_latin.fill(kUnknown);
    }

    // The character's advance, or a negative number when it is not narrow.
    double of(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < m_latin.size()) {
            double &known = m_latin[u];
            if (known == kUnknown)
                known = u == u'\t' ? kWide : QFontMetricsF(m_font).horizontalAdvance(c);
            return known;
        }
        const bool mayBeNarrow = (u >= 0x0370 && u < 0x1100) || (u >= 0x2000 && u < 0x2600);
        if (!mayBeNarrow)
            return kWide;
        const auto it = m_other.constFind(u);
        if (it != m_other.cend())
            return it.value();
        const QFontMetricsF metrics(m_font);
        const bool narrow = u < 0x2000 || metrics.inFont(c);
        return *m_other.insert(u, narrow ? metrics.horizontalAdvance(c) : kWide);
    }

private:
    static constexpr double kUnknown = -2;
    static constexpr double kWide = -1;
    QFont m_font;
    std::array<double, 0x0300> m_latin {};
    QHash<char16_t, double> m_other;
};

} // namespace

void CappedResultText::setText(const AttributedText &text, qint64 lineCount)
{
    m_chunks.clear();
    m_width = -1;
    m_height = 0;
    m_font = text.runs().isEmpty() ? QFont() : text.runs().first().attributes.font.value_or(QFont());
    QList<AttributedText> parts;
    if (lineCount > kLinesPerChunk)
        parts = ToolResultText::lineChunks(text, kLinesPerChunk);
    else
        parts.append(text);
    m_chunks.resize(size_t(parts.size()));
    static QHash<QString, std::shared_ptr<NarrowAdvances>> advancesByFont;
    const QMutexLocker lock(&measureMutex());
    std::shared_ptr<NarrowAdvances> &slot = advancesByFont[m_font.key()];
    if (!slot)
        slot = std::make_shared<NarrowAdvances>(m_font);
    NarrowAdvances &advances = *slot;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        Chunk &chunk = m_chunks[size_t(i)];
        const QString &chars = parts[i].text();
        chunk.lines = 1;
        qsizetype lineStart = 0;
        bool narrow = true;
        double widest = 0;
        for (qsizetype at = 0; at < chars.size(); ++at) {
            const QChar c = chars.at(at);
            if (c == u'\n') {
                ++chunk.lines;
                chunk.longestLine = std::max(chunk.longestLine, at - lineStart);
                lineStart = at + 1;
            } else if (narrow) {
                const double advance = advances.of(c);
                if (advance < 0)
                    narrow = false;
                else
                    widest = std::max(widest, advance);
            }
        }
        chunk.longestLine = std::max(chunk.longestLine, chars.size() - lineStart);
        chunk.mayWrap = !narrow;
        chunk.widestAdvance = widest;
        chunk.text = ChatTextElement(makeShared(std::move(parts[i])));
    }
}

double CappedResultText::layOut(double width)
{
    if (width == m_width)
        return m_height;
    m_width = width;
    double top = 0;
    for (Chunk &chunk : m_chunks) {
        chunk.top = top;
        // No character of the chunk is wider than its widest: a line that fits by that
        // measure never wraps.
        const bool fits
            = !chunk.mayWrap && double(chunk.longestLine) * chunk.widestAdvance < std::floor(width) - 1;
        if (fits)
            chunk.height = unwrappedHeight(m_font, chunk.lines);
        else
            chunk.height = chunk.text.layOut(width);
        top += chunk.height;
    }
    m_height = top;
    moveTo(m_origin);
    return m_height;
}

void CappedResultText::moveTo(QPointF origin)
{
    m_origin = origin;
    for (Chunk &chunk : m_chunks)
        chunk.text.origin = QPointF(origin.x(), origin.y() + chunk.top);
}

void CappedResultText::paint(
    QPainter &painter, const MarkdownColors &colors, int selectedText, int start, int length) const
{
    // What can show: the clip, within the device painted on (a row's clip may reach far
    // beyond the viewport).
    QRectF clip;
    if (const QPaintDevice *device = painter.device())
        clip = painter.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    if (painter.hasClipping())
        clip = clip.isNull() ? painter.clipBoundingRect() : clip.intersected(painter.clipBoundingRect());
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        const Chunk &chunk = m_chunks[i];
        const QRectF frame(m_origin.x(), m_origin.y() + chunk.top, m_width, chunk.height);
        if (!clip.isNull() && !clip.intersects(frame))
            continue;
        chunk.text.layOut(m_width);
        chunk.text.paint(painter, colors, int(i) == selectedText ? std::pair { start, length } : std::pair { 0, 0 });
    }
}

QList<const ChatTextElement *> CappedResultText::texts() const
{
    QList<const ChatTextElement *> out;
    out.reserve(qsizetype(m_chunks.size()));
    for (const Chunk &chunk : m_chunks)
        out.append(&chunk.text);
    return out;
}

QList<int> CappedResultText::chunkLines() const
{
    QList<int> out;
    for (const Chunk &chunk : m_chunks)
        out.append(chunk.lines);
    return out;
}

int CappedResultText::laidOutChunks() const
{
    int count = 0;
    for (const Chunk &chunk : m_chunks)
        count += chunk.text.width() >= 0 && chunk.text.width() == std::max(1.0, std::floor(m_width)) ? 1 : 0;
    return count;
}

} // namespace halvery
