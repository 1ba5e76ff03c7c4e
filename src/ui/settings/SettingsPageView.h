#pragma once

// The right-hand pane of the settings sheet: one page, built for that page
// alone (the sheet makes a new one when the page changes). It dispatches the
// page to its content, shows it in a quiet scroll area inside a stack of its
// own (a page can push a detail view), and lands search results: the row
// tagged with the highlighted key is scrolled to the top at once and tinted
// with the accent at 0.12.

#include "store/shell/window/SettingsPage.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;

namespace halvery {

class Clock;
class ServerHub;

class SettingsPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kHighlightOpacity = 0.12;

    SettingsPageView(ServerHub &hub, Clock &clock, const SettingsPage &page,
        const std::optional<QString> &highlightedRow, QWidget *parent = nullptr);

    [[nodiscard]] const SettingsPage &page() const { return m_page; }
    [[nodiscard]] const std::optional<QString> &highlightedRow() const { return m_highlightedRow; }
    // A key scrolls its row to the top and tints it; none removes the tint only.
    void setHighlightedRow(const std::optional<QString> &key);
    [[nodiscard]] QWidget *highlightedWidget() const { return m_highlighted; }
    // The row of the page carrying `key`, none when the page shows no such row now.
    [[nodiscard]] QWidget *findRow(const QString &key) const;
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    [[nodiscard]] QWidget *content() const { return m_content; }
    // The page's title in the menu; "Settings" when the menu has no such page.
    [[nodiscard]] QString pageTitle() const;

    // The Add Server page showing the page of the server its form added.
    [[nodiscard]] bool showsAddedServer() const { return m_showsAddedServer; }

    // A click, key or focus inside the page: it may hold state of its own now.
    [[nodiscard]] bool wasTouched() const { return m_touched; }
    void markTouched() { m_touched = true; }
    // An untouched view shown again for its page, as a new one would open:
    // at the top, or at `highlightedRow` when there is one.
    void revisit(const std::optional<QString> &highlightedRow);
    // A hidden view laid out at its size and painted once off screen, as it
    // would first show: its first showing finds its rows laid out and its
    // text's glyphs drawn before.
    void prepareHidden();

    // Shows `detail` over the page with a way back; the stack owns it.
    void push(QWidget *detail, const QString &title);
    void pop();
    [[nodiscard]] int depth() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    [[nodiscard]] QWidget *pageContent();
    // The Add Server page once its form has added a server: that server's
    // page in place of the form.
    void showAddedServer(const QString &entryID);
    void placeTint();
    void scrollToHighlight();

    QPointer<ServerHub> m_hub;
    Clock &m_clock;
    SettingsPage m_page;
    std::optional<QString> m_highlightedRow;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    QWidget *m_content = nullptr;
    QWidget *m_tint;
    QPointer<QWidget> m_highlighted;
    bool m_scrolledOnce = false; // laid out in the scroll area
    bool m_scrollsOnShow = false;
    bool m_touched = false;
    bool m_showsAddedServer = false;
};

} // namespace halvery
