/*
 * Turns a board into find units, appended behind whatever the caller's list already holds. The
 * entry function adds the board-level texts itself and passes lists of runs to a helper class,
 * which recurses into nested sections and the bodies of pickable options. Two things travel down
 * that recursion: the anchor a hit scrolls to, and the sections to unfold, outermost first. The
 * order of the appends is the order of the units, so moving a step here reorders the hits.
 */
#include "ui/find/FindBoardUnits.h"

#include "store/board/BoardRows.h"
#include "store/board/ExtraResultModel.h"
#include "store/find/FindIndex.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/board/cards/TldrStrip.h"
#include "ui/board/pane/ProgressTodos.h"
#include "wire/board/BoardView.h"

namespace halvery {

namespace {

const QString kAnchorPrefix = QStringLiteral("find-");

// Collects units straight into the caller's list, which it holds by reference, so it must not
// outlive that list.
class BoardUnits
{
public:
    explicit BoardUnits(QList<FindUnit> &units)
        : m_units(units)
    {
    }

    void add(const QString &key, const QString &text, const QString &anchor, const QList<FindRevealStep> &reveal)
    {
        FindUnit unit;
        unit.key = key;
        unit.pane = FindPane::board;
        unit.text = text;
        unit.anchor = anchor;
        unit.reveal = reveal;
        m_units.append(std::move(unit));
    }

    // A text with its own anchor: "find-" and its key.
    void add(const QString &key, const QString &text, const QList<FindRevealStep> &reveal = {})
    {
        add(key, text, kAnchorPrefix + key, reveal);
    }

    // The find texts of one row's Markdown, keyed by the row's line and each text's suffix.
    void findTexts(const QString &markdown, qint64 line, const QString &anchor, const QList<FindRevealStep> &reveal)
    {
        // One row can yield several units; their keys differ by suffix, but all share the row's
        // anchor.
        for (const BoardFindText &found : BoardMarkdown::findTexts(markdown))
            add(FindIndex::boardPassageBlock(line, found.key), found.text, anchor, reveal);
    }

    // The rows of some runs. Inside a pickable option every row scrolls to the option, so
    // its anchor is handed down to the option's body at any depth.
    void passages(const QList<ListRun> &runs, const std::optional<QString> &handedDown,
        const QList<FindRevealStep> &reveal)
    {
        const auto anchor = [&handedDown](const QString &prefix, qint64 line) {
            return handedDown ? *handedDown : kAnchorPrefix + prefix + QString::number(line);
        };
        const QString passage = QStringLiteral("b:l:");
        for (const BoardRow &row : boardRows(runs, {}, 0)) {
            if (const auto *paragraph = row.as<BoardRow::Paragraph>()) {
                findTexts(paragraph->text, paragraph->line, anchor(passage, paragraph->line), reveal);
            } else if (const auto *item = row.as<BoardRow::Item>()) {
                // For an option inside another option this is already the outer one's anchor, so
                // the outermost option wins at any depth.
                const QString own = anchor(passage, item->line);
                findTexts(item->text, item->line, own, reveal);
                if (isPickable(*item)) {
                    const QList<ListRun> body = optionBody(*item).body;
                    if (!body.isEmpty())
                        passages(body, own, reveal);
                }
            } else if (const auto *title = row.as<BoardRow::PickTitle>()) {
                const qint64 line = title->line.value_or(0);
                findTexts(title->title, line, anchor(passage, line), reveal);
            } else if (const auto *nested = row.as<BoardRow::NestedSection>()) {
                const QString key = QStringLiteral("b:ns:") + QString::number(nested->line);
                add(key, BoardMarkdown::plainText(nested->title), anchor(QStringLiteral("b:ns:"), nested->line), reveal);
                // The title's own unit above keeps the outer steps, as it shows while its section
                // is folded. Only the rows inside get this section added, on a copy, so that later
                // sibling rows are not told to unfold it.
                QList<FindRevealStep> inside = reveal;
                inside << FindRevealStep::boardSection(nested->title);
                passages(nested->runs, handedDown, inside);
            } else if (const auto *copy = row.as<BoardRow::Copy>()) {
                const QString key = QStringLiteral("b:copy:") + QString::number(copy->line);
                add(key, BoardMarkdown::plainText(copy->text), anchor(QStringLiteral("b:copy:"), copy->line), reveal);
            }
            // Command runs and media are not searched.
        }
    }

private:
    QList<FindUnit> &m_units;
};

} // namespace

void FindBoardUnits::append(const BoardView &board, bool tldrExpanded, QList<FindUnit> &units)
{
    // Leaves the list as it was, with any chat units already in it.
    if (!board.problems.isEmpty())
        return;
    BoardUnits out(units);
    if (board.progress) {
        // The status line shows its lines without the empty ones.
        const QString shown = ProgressTodos::shownText(*board.progress);
        if (!shown.isEmpty())
            out.add(QStringLiteral("b:progress"), shown);
    }
    if (board.extras && board.extras->tldr && TldrStripElement::showsBody(*board.extras->tldr)) {
        // The grid's value cells, numbered over the rows it shows; the cost has no key.
        const ExtraResult &result = *board.extras->tldr;
        const QList<TldrAnswerRow> rows = ExtraResultModel::make(ExtraKind::tldr(), result)
                                              .answerRows(TldrStripElement::isBodyExpanded(result, tldrExpanded), false);
        // The index counts cost rows too, although they add no unit: with the cost second of three
        // rows, the keys are "b:tldr:0" and "b:tldr:2".
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).kind != TldrAnswerRow::Kind::cost)
                out.add(QStringLiteral("b:tldr:") + QString::number(i), BoardMarkdown::plainText(rows.at(i).markdown));
        }
    }
    for (const TodoItem &todo : board.todos)
        out.add(QStringLiteral("b:todo:") + QString::number(todo.line), BoardMarkdown::plainText(todo.text));
    for (qsizetype b = 0; b < board.blocks.size(); ++b) {
        const QList<SegmentView> &segments = board.blocks.at(b).segments;
        // The index runs over segments of every kind, so a section that follows one Markdown
        // segment in the first block is keyed "b:s:0:1".
        for (qsizetype s = 0; s < segments.size(); ++s) {
            const SegmentView::Variant &segment = segments.at(s).value;
            if (const auto *markdown = std::get_if<SegmentMarkdown>(&segment)) {
                // Top-level rows have no option above them and no section to unfold, so each
                // starts with its own anchor and no steps.
                out.passages(markdown->runs, std::nullopt, {});
            } else if (const auto *section = std::get_if<SegmentSection>(&segment)) {
                // The title stays in view while its section is folded; what it holds does not.
                out.add(QStringLiteral("b:s:%1:%2").arg(b).arg(s), BoardMarkdown::plainText(section->title));
                out.passages(section->runs, std::nullopt, { FindRevealStep::boardSection(section->title) });
            } else if (const auto *copy = std::get_if<SegmentCopy>(&segment)) {
                out.add(QStringLiteral("b:copy:") + QString::number(copy->line), BoardMarkdown::plainText(copy->text));
            }
        }
    }
}

} // namespace halvery
