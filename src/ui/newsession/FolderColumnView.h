#pragma once

// The new-session folder column: one painted list in one scroll area with
// the quiet scroll bars. The sheet gives it rows and handles its clicks and
// keys (it filters the column's key events); the column scrolls a focused
// row to its centre, eased over half a second, at once with animations off.
// Assistive technology reads the rows in view as the list "Folders": each by
// what it shows, the keyboard's row current; a shortcut, folder or "Show more"
// row opens by its press action as by a click, and the path bar's Up button
// and crumbs and an error's "Try again" are buttons of their rows.

#include "ui/kit/list/AccessibleRows.h"
#include "ui/newsession/FolderColumnLayout.h"

#include <QtCore/QHash>
#include <QtWidgets/QAbstractScrollArea>

#include <utility>

class QVariantAnimation;

namespace halvery {

class FolderColumnView final : public QAbstractScrollArea, public AccessibleRows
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

    // AccessibleRows: the rows in view, by their stop (else their place).
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return rowIndex(rowID) >= 0; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override;
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override;
    void accessibleRowOpen(const QString &rowID) override;
    [[nodiscard]] QList<AccessibleRowPart> accessibleRowParts(const QString &rowID) const override;
    void accessibleRowPartAction(const QString &rowID, const QString &identifier) override;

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
    [[nodiscard]] static QString rowID(const FolderColumnRow &row, qsizetype index);
    [[nodiscard]] qsizetype rowIndex(const QString &rowID) const;

    FolderColumnLayout m_layout;
    QVariantAnimation *m_scroll;
    FolderColumnHit m_pressed;
    // Row ids to indexes, made when a reader first asks after new rows.
    mutable QHash<QString, qsizetype> m_rowIndexes;
    mutable bool m_rowIndexesStale = true;
};

} // namespace halvery
