#pragma once

// The output of a Bash call in its shaded box: on error "failed" or "exit code N" (caption
// 2, red); the output with its terminal colours, the first 20 lines until the user asks
// for all; then a rule and "Show N more lines". The output is a capped result text: all
// lines of a long output come in 40-line chunks, and a chunk whose lines cannot wrap is
// measured from the line height and shaped only when painted. A copy button sits in the box's corner
// when a copy text source is given.

#include "ui/tools/CappedResultText.h"
#include "ui/tools/bash/BashElement.h"

#include <QtGui/QFont>

#include <optional>

namespace halvery {

class BashOutputBlock final : public BashElement
{
public:
    static constexpr qsizetype kPreviewLines = 20;

    QString output;
    std::optional<qint64> exitCode;
    bool isError = false;
    std::function<QString()> onCopy;
    // The owner's "show all lines" flag, and how to set it (the show-more button only
    // ever sets it).
    bool showsAllLines = false;
    std::function<void()> onShowAllLines;

    BashOutputBlock();
    ~BashOutputBlock() override;

    [[nodiscard]] QString exitText() const;

    double layOut(double width, const BashViewStyle &style) override;
    void paint(QPainter &painter, QPointF origin, double nowMs) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    void place(QPointF origin) override;

    [[nodiscard]] qsizetype hidden() const { return m_hidden; }
    // The output text shown (the preview or every line).
    [[nodiscard]] const QString &shownText() const { return m_shownText; }
    [[nodiscard]] const CappedResultText &cappedText() const { return m_text; }
    [[nodiscard]] bool showsText() const { return m_showsText; }

private:
    mutable CappedResultText m_text;
    bool m_showsText = false;
    qsizetype m_hidden = 0;
    QRectF m_box;
    QPointF m_textAt;
    QRectF m_label;
    QRectF m_divider;
    QRectF m_showMore;
    QString m_shownText;
    QFont m_textFont;
    bool m_textIsDark = false;
};

} // namespace halvery
