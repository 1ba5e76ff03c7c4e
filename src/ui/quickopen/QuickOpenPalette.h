#pragma once

// The quick-open sheet: the search field, the painted rows with one
// highlighted, and a footer of key hints, 560 points wide. The query, the
// highlight and the chosen target live in the window's ShellState; the rows
// are worked out again whenever the query or a server's sessions change.
// Escape and Ctrl+W close it (nothing chosen), Return or a click chooses the
// highlighted row; the window root runs the chosen target once the sheet has
// gone.

#include "store/sidebar/QuickOpenModel.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

namespace halvery {

class QuickOpenList;
class ServerHub;
class ShellState;
struct ShellViewFactories;
class SidebarSearchField;

class QuickOpenPalette : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kBorder = 1;

    QuickOpenPalette(ServerHub &hub, ShellState &shell, QWidget *parent = nullptr);

    [[nodiscard]] const QList<QuickOpenRow> &rows() const { return m_rows; }
    [[nodiscard]] SidebarSearchField *field() const { return m_field; }
    [[nodiscard]] QuickOpenList *list() const { return m_list; }

    [[nodiscard]] QSize sizeHint() const override;

    // Makes the window's quick-open sheet hold a palette.
    static void installSheet(ShellViewFactories &factories);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshRows();
    void close();

    ServerHub &m_hub;
    QPointer<ShellState> m_shell;
    SidebarSearchField *m_field;
    QuickOpenList *m_list;
    QList<QuickOpenRow> m_rows;
    std::vector<QMetaObject::Connection> m_storeWatches; // one per server store
};

} // namespace halvery
