#pragma once

// The cell of a notice, a hidden item or an item of unknown kind: a chat card whose header
// shows an icon ("eye.slash" for hidden items, "exclamationmark.triangle.fill" for errors,
// "info.circle" otherwise), the title, a size hint and a one-line summary, and which opens
// to show the full text. A plain click on the open text folds it again. An error notice
// after which the user has not prompted offers "Retry".

#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/chat/rows/NoticeHeading.h"

namespace halvery {

class NoticeRowCell final : public ChatRowCell
{
public:
    explicit NoticeRowCell(QString reuseKind = QStringLiteral("notice"));

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] Hit hitTest(QPointF point) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] QList<ChatTextTable> textTables() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;
    bool plainClick(QPointF point) override;
    bool scrollSideways(QPointF point, double dx) override;
    [[nodiscard]] QList<CopyMenuItem> contextMenu(QPointF point, const QString &selectedText) const override;

    [[nodiscard]] const NoticeHeading &heading() const { return m_heading; }
    [[nodiscard]] QString symbolName() const;
    [[nodiscard]] bool isOpen() const { return m_isOpen; }
    [[nodiscard]] bool hasBody() const { return m_heading.forcesOpen || !m_heading.body.isEmpty(); }
    [[nodiscard]] bool isBodyShown() const { return m_showsFullText || (m_isOpen && hasBody()); }
    [[nodiscard]] bool isToggleable() const { return hasBody() && !m_showsFullText; }
    [[nodiscard]] bool isSingleLine() const { return m_layout.input.isSingleLine; }
    // The prompt "Retry" sends again, when the notice offers one.
    [[nodiscard]] const std::optional<ChatItem> &retryPrompt() const { return m_retryPrompt; }
    [[nodiscard]] QString retryHelp() const;
    // "Turn failed", "System reminder", ...: the title as shown.
    [[nodiscard]] MarkedText shownTitle() const;
    [[nodiscard]] MarkedText shownSummary() const;
    // Find's matches in a one-line notice's title (the text find searches
    // for such a notice).
    [[nodiscard]] const QList<FindTextMatch> &titleMatches() const { return m_titleMatches; }

protected:
    void entryChanged() override;
    double layOutContent(double width) override;
    void reused() override;

private:
    void updateRetry();

    QString m_itemID;
    NoticeHeading m_heading;
    QList<FindTextMatch> m_titleMatches;
    bool m_isError = false;
    bool m_isHidden = false;
    bool m_showsFullText = false;
    bool m_isWorking = false;
    bool m_isOpen = false;
    bool m_localOpen = false;
    std::optional<ChatCardFooter> m_footer;
    std::optional<ChatItem> m_retryPrompt;
    ChatMarkdownElement m_body;
    ChatCardLayout m_layout;
    QStringList m_footerLines;
    QRectF m_icon;
    QRectF m_title;
    QRectF m_tokens;
    QRectF m_summary;
    QRectF m_retry;
};

} // namespace halvery
