#pragma once

// What's new: the label ("What's New · 12" with a "New" dot in the accent
// while the notes hold a release above the last one seen), the sidebar
// footer's button that opens the sheet, and the sheet listing the ten newest
// releases. Showing the sheet stores the latest number as seen. Without the
// bundled notes there is no button and no menu command.

#include "ui/kit/TitledSheet.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace halvery {

struct ShellViewFactories;

namespace WhatsNew {
inline const QString kLastSeenKey = QStringLiteral("whatsNewLastSeenRelease");
inline constexpr qsizetype kShownReleases = 10;
// Makes the bundled notes readable (the resource lives in a static library).
void ensureResources();
[[nodiscard]] bool hasNotes();
[[nodiscard]] qint64 lastSeen();
// A release above the last one seen exists.
[[nodiscard]] bool hasNewer();
} // namespace WhatsNew

class WhatsNewLabel : public QWidget
{
    Q_OBJECT
public:
    explicit WhatsNewLabel(QWidget *parent = nullptr);
    [[nodiscard]] QString text() const;
    [[nodiscard]] bool showsBadge() const { return m_badge; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    bool m_badge = false;
};

// The footer's button; none when the notes do not load (make() answers nullptr).
class WhatsNewButton : public QAbstractButton
{
    Q_OBJECT
public:
    // `open` shows the sheet in the button's window.
    [[nodiscard]] static WhatsNewButton *make(std::function<void()> open, QWidget *parent = nullptr);
    [[nodiscard]] WhatsNewLabel *label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WhatsNewButton(std::function<void()> open, QWidget *parent);
    WhatsNewLabel *m_label;
};

class WhatsNewSheet : public TitledSheet
{
    Q_OBJECT
public:
    explicit WhatsNewSheet(QWidget *parent = nullptr);
    // The headers shown, "Release 12 · Jan 3", newest first.
    [[nodiscard]] QStringList headers() const { return m_headers; }

    // Chains the sheet into the window's sheet factory.
    static void installSheet(ShellViewFactories &factories);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QStringList m_headers;
};

} // namespace halvery
