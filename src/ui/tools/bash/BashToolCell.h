#pragma once

// The painted chat cell of an expanded, finished Bash call (reuse kind "tool.bash.native"):
// a card with a header band (chevron, terminal icon, "$ " and the command with its folder,
// "Open output" and "More" buttons), a shaded box of subcommands, notes when the input or
// output was cut, a shaded output box (exit line, coloured output text, "Show N more
// lines") and the cost footer. All geometry comes from BashToolCellLayout.
//
// Only what changed is redone: the output text is rebuilt only when its visible text, font
// or appearance changed (a resize re-wraps the kept text), measurements are memoised, and
// the size and find anchor are reported only when they differ from the last reported ones,
// across reuse. A click on the header band outside the buttons collapses the call.

#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/tools/ToolCallCopy.h"
#include "ui/tools/bash/BashToolCellLayout.h"

#include <QtCore/QSizeF>

#include <functional>

namespace halvery {

class BashToolCell final : public ChatRowCell
{
public:
    static constexpr const char *kReuseKind = "tool.bash.native";

    // The call's actions; an absent one makes its control inert.
    struct Actions
    {
        std::function<void()> toggle;
        std::function<void(bool)> setFullResult;
        std::function<QString(ToolCallCopy::Kind)> copy;
        std::function<void()> openScript;
    };

    // Buttons, in Tab order.
    enum class Control { header, open, menu, showMore };

    explicit BashToolCell(QString reuseKind = QString::fromLatin1(kReuseKind));

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] Hit hitTest(QPointF point) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] ChatInnerOffsets findAnchors() const override { return m_reportedAnchors; }
    [[nodiscard]] std::optional<InnerBox> innerBoxAt(QPointF point) const override;
    void scrollInnerBox(int index, double dy) override;
    [[nodiscard]] QList<CopyMenuItem> contextMenu(QPointF point, const QString &selectedText) const override;
    [[nodiscard]] QString accessibleText() const override;

    // The copy menu's entries: "Copy Command and Output", "Copy Full Details".
    [[nodiscard]] QList<CopyMenuItem> copyMenu() const;
    [[nodiscard]] const std::optional<BashToolCellLayout> &rowLayout() const { return m_layout; }
    [[nodiscard]] const Actions &actions() const { return m_actions; }
    [[nodiscard]] double outputOffset() const { return m_outputOffset; }

    // Called when the size or the anchors differ from the last reported (tests and the host).
    std::function<void(QSizeF)> onSize;
    std::function<void(const ChatInnerOffsets &)> onAnchors;

    // Where the "More" button opens its menu; by default a popup at the pointer.
    using MenuPresenter = std::function<void(const QList<CopyMenuItem> &, bool isDark)>;
    static void setMenuPresenter(MenuPresenter presenter);

    // How many output texts cells built (a resize builds none).
    [[nodiscard]] static quint64 outputTextBuilds();

protected:
    void reused() override;
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    struct Control_
    {
        Control control;
        QRectF rect;
        QString name;
        QString help;
    };
    [[nodiscard]] QList<Control_> controls() const;
    [[nodiscard]] const ChatItem *item() const;
    [[nodiscard]] std::optional<BashToolCellLayout::Content> content() const;
    void applyOutputText(const BashToolCellLayout &layout);
    void report(double width);
    [[nodiscard]] QRectF headerZone() const;

    Actions m_actions;
    std::optional<BashToolCellLayout> m_layout;
    std::optional<BashToolCellLayout::Content> m_content;
    bool m_isError = false;
    ChatTextElement m_header;
    ChatTextElement m_commands;
    ChatTextElement m_output;
    QString m_appliedOutputText;
    QString m_appliedOutputKey;
    double m_outputOffset = 0;
    QString m_footerText;
    QString m_footerHelp;
    QString m_footerTime;
    std::optional<QSizeF> m_reportedSize;
    ChatInnerOffsets m_reportedAnchors;
};

} // namespace halvery
