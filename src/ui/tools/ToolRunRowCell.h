#pragma once

// The chat cell of a tool run ("toolRun"): one card whose header counts the run's calls,
// names their tools (or shows the server's summary under it), spins while a call runs and
// turns to the warning look when one failed. Opened, it lists the run's lines: identical
// consecutive calls merged into one fold-line tool row, hidden items as fold-line notices,
// each with a context narrowed to its own items.

#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/chat/rows/NoticeHeading.h"
#include "ui/tools/ToolViewsCell.h"

namespace halvery {

class ToolRunRowCell final : public ToolViewsCell
{
public:
    static constexpr double kPadding = 3;
    static constexpr double kChildSpacing = 4;

    explicit ToolRunRowCell(QString reuseKind = QStringLiteral("toolRun"));

    // The run's card `width` wide (its column band) under a header line `lineHeight`
    // tall, with the server's summary and the footer when given.
    [[nodiscard]] static ChatCardLayout::Input cardInput(double width, double lineHeight, bool isOpen,
        std::optional<double> summaryHeight, std::optional<double> footerHeight);
    // The opened run's children of these heights, one under the other.
    [[nodiscard]] static double childrenHeight(const QList<double> &heights);
    // The row's height around a card laid out from `input`.
    [[nodiscard]] static double rowHeight(const ChatCardLayout::Input &input);

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override;
    [[nodiscard]] QString accessibleText() const override;

    [[nodiscard]] bool isOpen() const { return m_isOpen; }
    [[nodiscard]] bool hasError() const { return m_hasError; }
    [[nodiscard]] bool isRunning() const { return m_isRunning; }
    [[nodiscard]] const QString &countText() const { return m_countText; }
    // The names summary, empty when the server's summary shows.
    [[nodiscard]] const QString &namesText() const { return m_names.shown(); }
    [[nodiscard]] const std::optional<MarkedText> &summary() const { return m_summary; }
    [[nodiscard]] const QString &symbol() const { return m_symbol; }
    [[nodiscard]] QString accessibilityLabel() const;
    // The header's hint: what a press does to the run.
    [[nodiscard]] static QString headerHint(bool isOpen)
    {
        return isOpen ? QStringLiteral("Hides the tool calls") : QStringLiteral("Shows the tool calls");
    }
    [[nodiscard]] bool isSingleLine() const { return m_layout.input.isSingleLine; }
    // The ids of the hidden-item lines, in order.
    [[nodiscard]] QStringList noticeIDs() const;

protected:
    void entryChanged() override;
    double layOutContent(double width) override;
    [[nodiscard]] QList<Button> ownButtons() const override;
    bool activateOwn(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> ownTexts() const override;
    [[nodiscard]] bool ownAnimates() const override { return m_isRunning; }

private:
    struct NoticeLine
    {
        QString itemID;
        NoticeHeading heading;
        bool isOpen = false;
        bool toggles = false;
        std::unique_ptr<ChatMarkdownElement> body;
        ChatCardLayout layout;
        double top = 0; // within the children, for ordering
    };
    // A line of the opened run: a notice or a tool row (an index into views()).
    struct Child
    {
        int notice = -1;
        int view = -1;
    };

    QString m_runID;
    bool m_isOpen = false;
    bool m_hasError = false;
    bool m_isRunning = false;
    QString m_symbol;
    QString m_countText;
    MarkedText m_names;
    std::optional<MarkedText> m_summary;
    ChatTextElement m_summaryText;
    std::optional<ChatCardFooter> m_footer;
    QStringList m_footerLines;
    std::vector<NoticeLine> m_notices;
    QList<Child> m_children;
    ChatCardLayout m_layout;
    QRectF m_icon;
    QRectF m_countRect;
    QRectF m_namesRect;
    QRectF m_spinner;
    QFont m_font;
};

} // namespace halvery
