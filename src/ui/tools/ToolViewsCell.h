#pragma once

// What the tool cells share: they paint one or more tool rows (ToolRowView) and route the
// list's clicks, hover, selection, scrolling boxes and menus to them. A derived cell adds
// parts of its own (a run's header, hidden-item lines) in front of the rows: its own
// buttons and texts come first.

#include "ui/chat/list/ChatRowCell.h"
#include "ui/tools/ToolRowView.h"

#include <memory>
#include <vector>

namespace halvery {

class ToolCopyMenu;

class ToolViewsCell : public ChatRowCell
{
public:
    explicit ToolViewsCell(QString reuseKind);
    ~ToolViewsCell() override;

    [[nodiscard]] Hit hitTest(QPointF point) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    [[nodiscard]] std::optional<InnerBox> innerBoxAt(QPointF point) const override;
    void scrollInnerBox(int index, double dy) override;
    bool scrollSideways(QPointF point, double dx) override;
    bool setPointer(std::optional<QPointF> point) override;
    [[nodiscard]] QList<CopyMenuItem> contextMenu(QPointF point, const QString &selectedText) const override;
    [[nodiscard]] bool animates() const override;

    // The tool rows the cell shows.
    [[nodiscard]] const std::vector<std::unique_ptr<ToolRowView>> &views() const { return m_views; }
    [[nodiscard]] ToolRowView *view(const QString &itemID) const;
    // The menu the last press of a header's "More" button opened (for tests).
    [[nodiscard]] ToolCopyMenu *copyMenu() const { return m_menu.get(); }

protected:
    void reused() override;

    // The derived cell's own parts.
    [[nodiscard]] virtual QList<Button> ownButtons() const { return {}; }
    // Answers whether the cell must be rebuilt (a local flag changed).
    virtual bool activateOwn(int button)
    {
        Q_UNUSED(button);
        return false;
    }
    [[nodiscard]] virtual QList<const ChatTextElement *> ownTexts() const { return {}; }
    [[nodiscard]] virtual bool ownAnimates() const { return false; }
    // The flags of rows shown without a session, by item id (they outlive rebuilds).
    [[nodiscard]] bool localOpen(const QString &itemID) const { return m_localOpen.value(itemID); }
    [[nodiscard]] bool localAllLines(const QString &itemID) const { return m_localAllLines.value(itemID); }
    void setLocalOpen(const QString &itemID, bool open) { m_localOpen.insert(itemID, open); }
    // Fills a row's local flags from the cell's.
    void applyLocalFlags(ToolRow &row) const;
    // After a local change: rebuild the entry and lay out again.
    void rebuild();

    // Paints the views; `selection` in texts() order.
    void paintViews(QPainter &painter, double nowMs, const Selection &selection) const;
    void clearViews() { m_views.clear(); }
    ToolRowView &addView();
    [[nodiscard]] ToolRowView::Transient &transient() { return m_transient; }
    [[nodiscard]] const std::optional<QPointF> &pointer() const { return m_pointer; }

private:
    struct Box
    {
        int view = -1;
        QString itemID;
    };
    [[nodiscard]] QList<Box> boxes() const;
    [[nodiscard]] int viewAt(QPointF point) const;

    std::vector<std::unique_ptr<ToolRowView>> m_views;
    ToolRowView::Transient m_transient;
    std::optional<QPointF> m_pointer;
    std::unique_ptr<ToolCopyMenu> m_menu;
    QHash<QString, bool> m_localOpen;
    QHash<QString, bool> m_localAllLines;
};

} // namespace halvery
