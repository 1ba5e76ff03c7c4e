#pragma once

// Small pieces the session sheets (hooks, MCP servers) share: the failure
// row with "Try again", the empty-content view, the small spinner, caption
// labels, and the scrolling form they sit in.

#include "ui/theme/AppTypography.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QTimer;
class QVBoxLayout;

namespace halvery {

class KitButton;

namespace SheetParts {

// A caption-style label (plain text, word-wrapped unless `oneLine`).
[[nodiscard]] QLabel *caption(const QString &text, bool secondary, QWidget *parent = nullptr, bool oneLine = false);
// The failure of a request with no data yet: the message in red and "Try again".
[[nodiscard]] QWidget *retryRow(const QString &message, std::function<void()> retry, QWidget *parent = nullptr);
// A title, a symbol and a description, centred: the form has nothing to list.
[[nodiscard]] QWidget *emptyContent(
    const QString &title, const QString &symbol, const QString &description, QWidget *parent = nullptr);
// An indeterminate progress bar over the full width.
[[nodiscard]] QWidget *progress(QWidget *parent = nullptr);
// "The server is unreachable."
[[nodiscard]] QWidget *unreachable(QWidget *parent = nullptr);

} // namespace SheetParts

// A small indeterminate spinner (a turning arc in the secondary colour).
class SheetSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit SheetSpinner(int size, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    int m_angle = 0;
    QTimer *m_timer;
};

// The scrolling form of a sheet: a column of rows with the quiet scroll bar.
class SheetForm : public QScrollArea
{
    Q_OBJECT
public:
    explicit SheetForm(QWidget *parent = nullptr);
    // Empties the column and returns it for new rows.
    QVBoxLayout *reset();
    [[nodiscard]] QWidget *column() const { return m_column; }

private:
    QWidget *m_column = nullptr;
};

// A rounded group of rows (a form section's body).
class SheetGroup : public QWidget
{
    Q_OBJECT
public:
    explicit SheetGroup(QWidget *parent = nullptr);
    [[nodiscard]] QVBoxLayout *rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows;
};

} // namespace halvery
