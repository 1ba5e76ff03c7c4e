#pragma once

// The routine screen's list: two sections, the routine's files and its runs
// (a run-now in flight, runs, and fold lines for groups of skipped or busy
// runs), with a loading row, a failure row with "Try again" and an empty
// caption. One painted list in a scroll area (runs can be many); only the
// two failure rows are real widgets. It changes nothing itself: clicks,
// keys and retries go to the screen through the callbacks. Arrow keys and
// Return are the screen's to use or pass on; Escape hands the focus to the
// sidebar's session list. Assistive technology reads its rows: the section
// titles as headings, each file, run and fold line by what it shows, the
// selected row as current; a row's press does what a click does.

#include "store/app/RoutineLoads.h"
#include "store/routines/RoutineSheetModel.h"
#include "ui/kit/list/AccessibleRows.h"

#include <QtCore/QPointer>
#include <QtCore/QTimeZone>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <optional>

class QTimer;

namespace halvery {

class AppStore;
class RetryErrorRow;
class ShellState;

class RoutineScreenList final : public QAbstractScrollArea, public AccessibleRows
{
    Q_OBJECT
public:
    struct Item
    {
        enum class Kind { header, loading, failure, caption, row, fold };
        Kind kind = Kind::caption;
        QString text; // header title, caption, failure message
        std::optional<qint64> count; // header
        RoutineSheetRow row; // row, fold
        bool isFiles = false; // header, failure: which section
        double y = 0;
        double height = 0;
    };

    RoutineScreenList(AppStore &store, ShellState &shell, QWidget *parent = nullptr);
    ~RoutineScreenList() override;

    // What to show; the list lays itself out again.
    void setContent(const RoutineSheetModel &model, std::optional<RoutineFilesLoad> filesLoad,
        std::optional<RoutineRunsLoad> runsLoad, double nowMs, const QTimeZone &zone);

    std::function<void(const RoutineSheetSelection &)> onSelect;
    std::function<bool(RoutineSheetKey)> onKey;
    std::function<void(double newestAt)> onToggleGroup;
    std::function<void()> onRetryFiles;
    std::function<void()> onRetryRuns;

    [[nodiscard]] const QList<Item> &items() const { return m_items; }
    // The rectangle of an item in the viewport.
    [[nodiscard]] QRectF itemRect(qsizetype index) const;
    [[nodiscard]] qsizetype itemAt(QPointF viewportPoint) const;
    [[nodiscard]] RetryErrorRow *filesFailure() const { return m_filesFailure; }
    [[nodiscard]] RetryErrorRow *runsFailure() const { return m_runsFailure; }

    // The trigger column (as wide as "catch-up") and the session column (a
    // compact "Needs permission" badge): the same on every run row.
    [[nodiscard]] static double triggerColumnWidth();
    [[nodiscard]] static double sessionColumnWidth();

    QSize sizeHint() const override { return { 320, 400 }; }

    // AccessibleRows: the items in view, "item:<index>" (the failure rows
    // are widgets of their own).
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override;
    [[nodiscard]] std::optional<bool> accessibleRowExpanded(const QString &rowID) const override;
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowIsHeading(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override;
    void accessibleRowOpen(const QString &rowID) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void placeFailures();
    void updateSpinner();
    void scrollToSelection();
    void paintRow(QPainter &p, const QRectF &rect, const RoutineSheetRow &row, bool dark) const;
    // What a click on the item does: selects a row, and folds or unfolds a group.
    void press(qsizetype index);
    [[nodiscard]] std::optional<qsizetype> itemOf(const QString &rowID) const;
    [[nodiscard]] QString spokenName(const Item &item) const;

    AppStore &m_store;
    QPointer<ShellState> m_shell;
    RoutineSheetModel m_model;
    std::optional<RoutineFilesLoad> m_filesLoad;
    std::optional<RoutineRunsLoad> m_runsLoad;
    double m_nowMs = 0;
    QTimeZone m_zone;
    QList<Item> m_items;
    double m_contentHeight = 0;
    RetryErrorRow *m_filesFailure;
    RetryErrorRow *m_runsFailure;
    QTimer *m_spin;
    int m_spinAngle = 0;
    bool m_tookFocus = false;
};

} // namespace halvery
