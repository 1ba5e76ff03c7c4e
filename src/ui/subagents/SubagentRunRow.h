#pragma once

// A subagent run's card in the chat (reuse kind "subagentRun"): the tool's
// icon, the agent type as a badge, the run's title, its times and state (read
// at paint time, so an active run's time moves while the list repaints it),
// and the open icon; under it, while the call runs in the foreground or runs
// in the background, the running-call line with its stop and background
// commands; then the run's summary. A click on the header opens the run in
// the window's run panel. Accessibility id "chat.subagent".

#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/tools/bash/RunningCallLine.h"

namespace halvery {

class SubagentRunRow final : public ChatRowCell
{
public:
    static constexpr double kPadding = 6;
    static constexpr double kRunningLineIndent = 21;

    explicit SubagentRunRow(QString reuseKind = QStringLiteral("subagentRun"));

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] bool animates() const override;
    [[nodiscard]] QString accessibleText() const override;

    // What the row derives from its item and session (for tests).
    [[nodiscard]] bool isForegroundRunning() const { return m_isForegroundRunning; }
    [[nodiscard]] bool showsRunningLine() const { return m_showsRunningLine; }
    [[nodiscard]] const QString &title() const { return m_title; }
    // The times and state as the row shows them (in a narrow row, the state alone).
    [[nodiscard]] QString trailingText(double nowMs) const;
    [[nodiscard]] const RunningCallLine &runningLine() const { return m_running; }
    // Where the first line's parts stand, and the agent's name as the badge
    // shows it (shortened in a narrow row, empty when it has no room).
    [[nodiscard]] QRectF iconRect() const { return m_icon; }
    [[nodiscard]] QRectF badgeRect() const { return m_badgeRect; }
    [[nodiscard]] const QString &shownBadge() const { return m_shownBadge; }
    [[nodiscard]] QRectF titleRect() const;
    [[nodiscard]] QRectF trailingRect() const { return m_trailing; }
    [[nodiscard]] QRectF openIconRect() const { return m_openIcon; }
    // Opens the run in the window's panel (nothing without a session).
    void openPanel();

protected:
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    [[nodiscard]] const ChatItem *item() const;
    [[nodiscard]] QString callID() const;
    [[nodiscard]] QString trailing(double nowMs, bool withTimes) const;

    QString m_title;
    QString m_badge;
    QString m_shownBadge;
    QColor m_titleColor;
    QString m_symbol;
    bool m_hasRun = false;
    bool m_isActive = false;
    bool m_isFailed = false;
    bool m_isForegroundRunning = false;
    bool m_showsRunningLine = false;
    bool m_hasSummary = false;
    bool m_showsTimes = true; // the trailing text has room for the times
    ChatTextElement m_titleText;
    ChatMarkdownElement m_summary;
    RunningCallLine m_running;
    ChatCardLayout m_layout;
    QRectF m_icon;
    QRectF m_badgeRect;
    QRectF m_trailing;
    QRectF m_openIcon;
    QPointF m_runningOrigin;
    double m_runningHeight = 0;
};

} // namespace halvery
