#pragma once

// The header of a nested run among a run's steps, painted in the steps list:
// the agent-type badge, the title on up to two lines, and the run's times,
// state and cost (drawn when the row is made; it does not tick). It is one
// button: a click or Return opens that run in the panel; the list gives it
// Tab focus (with the focus ring) and Escape on it goes back to the run shown
// before. The nested run's own steps follow as rows one level deeper.

#include "ui/subagents/SubagentStepRow.h"

namespace halvery {

class NestedRunRow final : public SubagentStepRow
{
public:
    static constexpr double kBadgePadH = 8;
    static constexpr double kBadgePadV = 2;
    static constexpr double kSpacing = 8;
    static constexpr double kRingRadius = 6;

    explicit NestedRunRow(QString reuseKind = QStringLiteral("subagentNested"));

    // Its one button: the whole header.
    static inline const QString kHint = QStringLiteral("Opens this run in the panel");

    // The header has no selectable text.
    void paintRanges(QPainter &painter, double nowMs, const Ranges &ranges) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    [[nodiscard]] QString buttonHint(int button) const override { return button == 0 ? kHint : QString(); }
    void activate(int button) override;
    [[nodiscard]] QString accessibleText() const override;

    [[nodiscard]] const QString &title() const { return m_title; }
    // Where find's matches of the title lie, and which is the current one.
    [[nodiscard]] QList<std::pair<QRectF, bool>> titleMatchRects() const;
    [[nodiscard]] const QString &status() const { return m_status; }
    // Opens the nested run in the window's panel.
    void open();
    // Goes back to the run the panel showed before.
    void back();

protected:
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    QString m_badge;
    QString m_title;
    QString m_status;
    int m_tone = 0; // 0 primary, 1 error, 2 secondary
    QStringList m_titleLines;
    QList<int> m_titleStarts; // where each line begins in the title
    QRectF m_badgeRect;
    QRectF m_titleRect;
    QRectF m_statusRect;
    QRectF m_frame;
};

} // namespace halvery
