#pragma once

// The past sessions of the folder picked in the new-session sheet: one
// painted block of rows (title in up to two lines; "Open in a terminal,
// close it there first", or the relative time and, for a session started
// elsewhere, the "Terminal" badge; a trailing spinner, lock or play mark),
// divided by hairlines, measured once per width and content. Above it sit
// the empty texts, the loading spinner and the retry row. A row press
// resumes its session; every row is disabled while one resumes, and open
// sessions and read-only stores never resume.

#include "net/text/MarkedText.h"
#include "ui/kit/list/AccessibleRows.h"
#include "wire/server/FolderEntry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace halvery {

class AppStore;
class Clock;
class PastSessionsModel;
class RetryErrorRow;
class ShellState;
class WorkspaceAPI;

// The painted rows, read by assistive technology row by row: each named by
// its title and what it says under it, opened (resumed) by its press.
class PastSessionRows final : public QWidget, public AccessibleRows
{
    Q_OBJECT
public:
    static constexpr int kTrailingWidth = 24;
    static constexpr int kSpacing = 8;
    static constexpr int kLineSpacing = 2;

    struct Row
    {
        PastSession session;
        MarkedText title; // the server's title, hidden characters as marks
        bool isResuming = false;
        bool isDisabled = false;
        QString detail; // the relative time, or the open note
        // Laid out at the measured width: the title's lines (at most two).
        QStringList lines;
        int top = 0;
        int height = 0;
        QRect badge;
    };

    PastSessionRows(Clock &clock, QWidget *parent = nullptr);

    void setRows(const QList<PastSession> &sessions, const std::optional<QString> &resumingID, bool readOnly);
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    [[nodiscard]] int dividerCount() const { return m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1; }
    // The row at a point of the widget, or -1.
    [[nodiscard]] int rowAt(const QPoint &point) const;
    [[nodiscard]] QRect rowRect(int index) const;
    [[nodiscard]] int focusedRow() const { return m_focused; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // AccessibleRows: the rows by their sessions' ids.
    [[nodiscard]] QStringList accessibleRowIDs() const override;
    [[nodiscard]] bool hasAccessibleRow(const QString &rowID) const override { return indexOfRow(rowID) >= 0; }
    [[nodiscard]] QString accessibleRowName(const QString &rowID) const override;
    [[nodiscard]] QString accessibleRowValue(const QString &) const override { return {}; }
    [[nodiscard]] QRect accessibleRowRect(const QString &rowID) const override { return rowRect(indexOfRow(rowID)); }
    [[nodiscard]] std::optional<bool> accessibleRowCurrent(const QString &rowID) const override;
    [[nodiscard]] bool accessibleRowOpens(const QString &rowID) const override;
    void accessibleRowOpen(const QString &rowID) override;

Q_SIGNALS:
    void pressed(const PastSession &session);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void measure(int width) const;
    void press(int index);
    [[nodiscard]] int indexOfRow(const QString &rowID) const;

    Clock &m_clock;
    QList<Row> m_rows;
    int m_focused = -1;
    // The layout of the last measured width.
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

class PastSessionsList final : public QWidget
{
    Q_OBJECT
public:
    PastSessionsList(ShellState &shell, Clock &clock, QWidget *parent = nullptr);
    ~PastSessionsList() override;

    [[nodiscard]] PastSessionsModel &model() const { return *m_model; }
    [[nodiscard]] PastSessionRows *rows() const { return m_rows; }
    [[nodiscard]] QLabel *emptyText() const { return m_empty; }
    [[nodiscard]] RetryErrorRow *retryRow() const { return m_retry; }
    [[nodiscard]] QWidget *spinner() const { return m_spinner; }

    // The folder and the server it lives on; a new folder loads.
    void setFolder(std::shared_ptr<WorkspaceAPI> workspace, QPointer<AppStore> store, const QString &cwd);
    // No folder page any more: the loading key goes.
    void clear();
    void setQuery(const QString &query);
    std::function<void()> onStarted;

    void resume(const PastSession &session);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void reportLoading();

    ShellState &m_shell;
    QPointer<ShellState> m_shellGuard;
    PastSessionsModel *m_model;
    std::shared_ptr<WorkspaceAPI> m_workspace;
    QPointer<AppStore> m_store;
    QMetaObject::Connection m_storeLink;
    std::optional<QString> m_cwd;
    QString m_query;
    QLabel *m_empty;
    QWidget *m_spinner;
    PastSessionRows *m_rows;
    RetryErrorRow *m_retry;
};

} // namespace halvery
