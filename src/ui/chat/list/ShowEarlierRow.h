#pragma once

// The first row of the list while the server holds earlier history: "Show earlier" and
// how many rows remain; a click anywhere on the row (or Return while it has focus) loads
// the next page. While a page loads it shows a spinner and "Loading earlier"; it is
// disabled unless a page can be asked for now.

#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ShowEarlierModel.h"

namespace halvery {

class ShowEarlierRow final : public ChatRowCell
{
public:
    static constexpr double kMinHeight = 32;

    ShowEarlierRow();

    [[nodiscard]] static QString title(const ShowEarlierModel &model);
    [[nodiscard]] static QString countText(const ShowEarlierModel &model);
    [[nodiscard]] static QString help(const ShowEarlierModel &model);
    [[nodiscard]] static QString accessibleLabel(const ShowEarlierModel &model);

    void paint(QPainter &painter, double nowMs, const Selection &selection) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    void activate(int button) override;
    [[nodiscard]] bool animates() const override { return m_model.action == ShowEarlierModel::Action::loading; }
    [[nodiscard]] QString accessibleText() const override { return accessibleLabel(m_model); }

protected:
    void entryChanged() override;
    double layOutContent(double width) override;

private:
    ShowEarlierModel m_model;
    QRectF m_row;
};

} // namespace halvery
