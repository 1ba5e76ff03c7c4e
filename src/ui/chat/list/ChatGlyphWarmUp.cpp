#include "ui/chat/list/ChatGlyphWarmUp.h"

#include "ui/chat/list/ChatListEntries.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatRowCellRegistry.h"
#include "ui/chat/list/ChatRows.h"

#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

// Glyphs are kept at this many horizontal sub-pixel offsets: the sample is drawn at each.
constexpr int kSubPixelSteps = 4;
// The tallest strip drawn at once (device pixels); a taller row is drawn in part.
constexpr int kMaxStripHeight = 2048;

int g_steps = 0;

// The looks warmed in this process: typography and scale.
QSet<QString> &warmedLooks()
{
    static QSet<QString> looks;
    return looks;
}

const QString kLetters
    = QStringLiteral("The quick brown fox jumps over the lazy dog. THE QUICK BROWN FOX JUMPS OVER "
                     "THE LAZY DOG! 0123456789 (a, b; c: d) [e] {f} <g> \"h\" 'i' / \\ | ~ ? @ # $ % ^ "
                     "& * _ + = - \u2014 \u2013 \u2026 \u2192 \u2019 \u201c\u201d \u2022 \u2713");

// Replies that between them use every Markdown style a reply shows, a few fonts each (a
// step draws one reply).
QStringList replyTexts()
{
    const QStringList forms { QStringLiteral("# %1\n\n## %1\n"), QStringLiteral("### %1\n\n%1\n"),
        QStringLiteral("**%1**\n\n*%1*\n"), QStringLiteral("***%1***\n\n`%1` [%1](https://example.com)\n"),
        QStringLiteral("- %1\n\n1. %1\n\n> %1\n\n| %1 | %1 |\n|---|---|\n| %1 | **%1** |\n"),
        QStringLiteral(
            "```\n%1\n```\n\n```python\ndef quick(brown, fox=0123456789):  # %1\n    return \"%1\"\n```\n") };
    QStringList texts;
    for (const QString &form : forms)
        texts << form.arg(kLetters);
    return texts;
}

} // namespace

ChatGlyphWarmUp::ChatGlyphWarmUp(QObject *parent)
    : QObject(parent)
{
    // One step a turn of the event loop: input and paints run between them.
    m_step.setInterval(0);
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &ChatGlyphWarmUp::step);
}

ChatGlyphWarmUp::~ChatGlyphWarmUp() = default;

QList<ChatItem> ChatGlyphWarmUp::sampleItems()
{
    const double at = 1'700'000'000'000.0;
    QList<ChatItem> items;
    ChatItem prompt;
    prompt.id = QStringLiteral("warm-up-prompt");
    prompt.at = at;
    prompt.kind = ChatItemKind::person;
    prompt.text = kLetters;
    items << prompt;

    // The Bash call comes second: tool calls are what a turn streams first,
    // and its code faces are the ones no reply warmed yet.
    ChatItem bash;
    bash.id = QStringLiteral("warm-up-bash");
    bash.at = at + 500;
    bash.kind = ChatItemKind::tool;
    ToolCall call;
    call.useId = bash.id;
    call.name = QStringLiteral("Bash");
    QString escaped = kLetters;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    call.input = QStringLiteral("{\"command\":\"%1\",\"description\":\"%1\"}").arg(escaped);
    call.result = kLetters + u'\n' + kLetters;
    call.resultAt = bash.at + 200;
    bash.tool = call;
    items << bash;

    int n = 0;
    for (const QString &text : replyTexts()) {
        ChatItem reply;
        reply.id = QStringLiteral("warm-up-reply-%1").arg(++n);
        reply.at = at + 1000 * n;
        reply.kind = ChatItemKind::claude;
        reply.text = text;
        items << reply;
    }
    return items;
}

int ChatGlyphWarmUp::stepsTaken()
{
    return g_steps;
}

void ChatGlyphWarmUp::afterPaint(const ChatCellEnvironment &environment, double width, double devicePixelRatio)
{
    if (m_step.isActive() || width <= 0)
        return;
    const QString look = environment.typographyKey() + QLatin1Char('@') + QString::number(devicePixelRatio);
    if (warmedLooks().contains(look))
        return;
    warmedLooks().insert(look);
    // The sample's cells see the list's typography and look, but no store or shell: they
    // show items no session holds.
    m_environment = environment;
    m_environment.store = nullptr;
    m_environment.shell = nullptr;
    m_environment.openURL = nullptr;
    m_environment.onShowEarlier = nullptr;
    m_environment.findHighlight = {};
    m_width = width;
    m_dpr = devicePixelRatio;
    m_next = 0;
    m_entries.clear();
    m_cells.clear();
    m_step.start();
}

void ChatGlyphWarmUp::step()
{
    ++g_steps;
    if (m_entries.isEmpty() && m_cells.empty()) {
        const QList<ChatRowModel> rows = ChatRows::group(sampleItems(), false, false);
        m_entries = ChatListEntries::build(rows, {}, std::nullopt, {}, {}, false, false, false, false, std::nullopt);
    }
    const qsizetype count = m_entries.size();
    if (count == 0)
        return;
    if (m_next < count) {
        // A cell laid out: its fonts' engines and shaping.
        const ChatListEntry &entry = m_entries.at(m_next);
        std::unique_ptr<ChatRowCell> cell = ChatRowCellRegistry::shared().make(entry.reuseKind());
        cell->configure(entry, QString(), m_environment);
        cell->layOut(m_width, std::nullopt);
        m_cells.push_back(std::move(cell));
    } else {
        // A cell drawn at one sub-pixel offset: its glyphs at that offset.
        const qsizetype drawn = m_next - count;
        const ChatRowCell &cell = *m_cells.at(size_t(drawn % count));
        const double shift = double(drawn / count) / (kSubPixelSteps * m_dpr);
        const int height = std::clamp(int(std::ceil(cell.height() * m_dpr)), 1, kMaxStripHeight);
        QImage image(int(std::ceil((m_width + 1) * m_dpr)), height, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(m_dpr);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(shift, 0);
        cell.paint(painter, 0, {});
    }
    if (++m_next < count * (1 + kSubPixelSteps)) {
        m_step.start();
        return;
    }
    m_cells.clear();
    m_entries.clear();
}

} // namespace halvery
