#pragma once

// The prompt a subagent run started from, or a message the run received, as
// a bubble among the run's steps: a small caption ("Prompt", or the sender)
// above the text rendered as Markdown, on the accent colour at 20 % with
// corners of 14 points. A text strictly taller than the folded height (120
// points, scaled with the body text size) folds to it with "Show more"
// beneath; unfolded it reads "Show less". The card keeps its fold while it
// shows the same row, through new texts and widths.

#include "ui/subagents/SubagentStepRow.h"

namespace halvery {

class SubagentPromptCard final : public SubagentStepRow
{
public:
    static constexpr double kFoldedHeight = 120; // at the default body size
    static constexpr double kPaddingH = 12;
    static constexpr double kPaddingV = 8;
    static constexpr double kCornerRadius = 14;
    static constexpr double kToggleSpacing = 4;

    explicit SubagentPromptCard(QString reuseKind = QStringLiteral("subagentPrompt"));

    void paintRanges(QPainter &painter, double nowMs, const Ranges &ranges) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override { return m_text.texts(); }
    [[nodiscard]] QString accessibleText() const override;

    // The folded height at the environment's text size.
    [[nodiscard]] double foldedHeight() const;
    // Whether content of this height folds: only when strictly taller.
    [[nodiscard]] bool folds(double contentHeight) const { return contentHeight > foldedHeight(); }
    // The caption and text's natural height at the last width.
    [[nodiscard]] double fullHeight() const { return m_fullHeight; }
    [[nodiscard]] bool isFoldable() const { return folds(m_fullHeight); }
    [[nodiscard]] bool isExpanded() const { return m_isExpanded; }
    [[nodiscard]] bool isFolded() const { return isFoldable() && !m_isExpanded; }
    void setExpanded(bool expanded);
    // "Show more" or "Show less" while foldable, else nothing.
    [[nodiscard]] QString toggleTitle() const;
    [[nodiscard]] const std::optional<QString> &findKey() const { return m_findKey; }

protected:
    void reused() override { m_isExpanded = false; }
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    std::optional<QString> m_findKey;
    StepText m_text;
    double m_fullHeight = 0;
    bool m_isExpanded = false;
    QRectF m_bubble;
    QRectF m_toggle;
};

} // namespace halvery
