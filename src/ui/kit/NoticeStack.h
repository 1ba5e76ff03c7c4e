#pragma once

#include "store/app/NoticeCenter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace halvery {

class AlertCard;

// The notice centres to consider, in hub order (one per server).
using NoticeSources = std::function<QList<NoticeCenter *>()>;

// One server's shown notice as a floating card with its action and close button.
namespace NoticeBanner {
// A card for the centre's notice, or null while it has none.
[[nodiscard]] AlertCard *make(NoticeCenter *center, QWidget *parent);
} // namespace NoticeBanner

// The notices of all servers, oldest on top; hosting views place it over the window content.
class NoticeStack : public QWidget
{
    Q_OBJECT
public:
    explicit NoticeStack(NoticeSources sources, QWidget *parent = nullptr);

    // Connects to a centre's changes (call for every centre the sources can return).
    void watch(NoticeCenter *center);
    void rebuild();

    struct ShownNotice
    {
        NoticeCenter *center;
        AppNotice notice;
    };
    // Shown notices of every source, sorted by creation time (stable: equal times keep hub order).
    [[nodiscard]] static QList<ShownNotice> notices(const QList<NoticeCenter *> &centers);
    [[nodiscard]] QList<AlertCard *> banners() const { return m_banners; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The shown notices changed, and with them the height the stack needs:
    // the host places it again (a layout request of its own need not come
    // while the stack was hidden).
    void noticesChanged();

private:
    NoticeSources m_sources;
    QVBoxLayout *m_layout;
    QList<AlertCard *> m_banners;
    QList<QUuid> m_shownIds;
};

// Plain Ctrl+Z undoes the newest live notice undo of all servers, unless the focused
// text can undo itself. Installed once on the application.
class NoticeUndoKey : public QObject
{
    Q_OBJECT
public:
    // Installs the key filter unless one is installed; later calls do nothing.
    static void install(NoticeSources sources);
    // For tests: removes the installed filter so another can be installed.
    static void uninstall();

    [[nodiscard]] static bool hasUndo(const QList<NoticeCenter *> &centers);
    [[nodiscard]] static bool undoNewest(const QList<NoticeCenter *> &centers);
    [[nodiscard]] static bool focusedTextCanUndo();
    // Exactly Ctrl (with or without keypad or caps lock state) and the character z.
    [[nodiscard]] static bool isUndoKey(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NoticeUndoKey(NoticeSources sources);
    NoticeSources m_sources;
};

} // namespace halvery
