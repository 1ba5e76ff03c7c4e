#pragma once

// The new-session folder column: one painted list in one scroll area with
// the quiet scroll bars. The sheet gives it rows and handles its clicks and
// keys (it filters the column's key events); the column scrolls a focused
// row to its centre, eased over half a second, at once with animations off.

#include "ui/newsession/FolderColumnLayout.h"

#include <QtWidgets/QAbstractScrollArea>

#include <utility>

class QVariantAnimation;

namespace halvery {

class FolderColumnView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int kScrollMs = 500;

    explicit FolderColumnView(QWidget *parent = nullptr);

    void setRows(QList<FolderColumnRow> rows);
    [[nodiscard]] const FolderColumnLayout &layout() const { return m_layout; }
    // Centres the row of that stop.
    void scrollToStop(const NewSessionStop &stop);
    // The row's rectangle in the viewport's coordinates.
    [[nodiscard]] QRect visualRect(qsizetype index) const;
    [[nodiscard]] QSize sizeHint() const override { return { 340, 400 }; }
    // The named frames the window keeps, in the view's coordinates: the
    // column of rows ("newSessionFolderColumn") and the scratch, routine and
    // recent rows ("newSessionRecentRow:" and the folder's path).
    [[nodiscard]] QList<std::pair<QString, QRectF>> frames() const;

Q_SIGNALS:
    // The rows moved: new rows, a new width, a scroll.
    void placed();
    void clicked(const halvery::FolderColumnHit &hit);
    void focusChanged(bool hasFocus);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void updateRange();

    FolderColumnLayout m_layout;
    QVariantAnimation *m_scroll;
    FolderColumnHit m_pressed;
};

} // namespace halvery
