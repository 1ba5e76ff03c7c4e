#pragma once

// The changed-files list on its own, for its tests: one widget that lays the list out at
// its width, paints it, and turns clicks, hover and Tab into its buttons, as the board
// list's files row does in the app. It follows the shared open state, and the store's
// read-only flag and offered features.

#include "ui/board/ChangedFilesView.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>

namespace halvery {

class AppStore;

class ChangedFilesHost final : public QWidget
{
    Q_OBJECT

public:
    explicit ChangedFilesHost(ChangedFileDiffs *diffs = &ChangedFileDiffs::shared(), QWidget *parent = nullptr);

    // Reads the store's read-only flag and features, and sends the editor request through it.
    void setStore(AppStore *store);
    // Where links of rendered files go (the list's link action); without one they do nothing.
    void setLinkAction(std::function<void(const QUrl &)> openURL) { m_openURL = std::move(openURL); }
    void setFiles(
        const QString &sessionID, const QList<ChangedFileView> &changed, const QList<ChangedFileView> &earlier);
    void setAppearance(const AppTypography &typography, bool isDark, const QColor &tint = {});

    [[nodiscard]] const ChangedFilesView &view() const { return m_view; }
    // The center of a button, in widget coordinates (for tests and accessibility).
    [[nodiscard]] QPoint buttonCenter(int button) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayout();
    void readStore();
    void openFile(const QString &session, const QString &path);
    void setHovered(int button);

    mutable ChangedFilesView m_view;
    QPointer<AppStore> m_store;
    std::function<void(const QUrl &)> m_openURL;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_focused = -1;
};

} // namespace halvery
