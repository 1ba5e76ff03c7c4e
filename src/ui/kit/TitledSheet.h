#pragma once

#include "ui/kit/OutsideClickCloser.h"
#include "ui/kit/SheetSizeMemory.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace halvery {

class KitButton;

// Escape (optional) and Ctrl+W run `close` while `widget`'s window is active. Returns the
// holder of the keys; deleting it removes them.
QObject *sheetCloseKeys(QWidget *widget, bool isEnabled, bool escape, std::function<void()> close);

// A sheet: a title bar (title, extra controls, Done), a divider, the content. Closes by
// Done, Escape, Ctrl+W and a click outside; has a minimum size or a remembered size.
class TitledSheet : public QDialog
{
    Q_OBJECT
public:
    TitledSheet(const QString &title, QWidget *parent = nullptr);

    void setMinSize(const QSize &size);
    void setDoneIsDefaultAction(bool isDefault);
    [[nodiscard]] bool doneIsDefaultAction() const { return m_doneIsDefault; }
    // Extra title-bar controls between the spacer and Done; the sheet takes ownership.
    void addAction(QWidget *control);
    void setContent(QWidget *content);
    [[nodiscard]] QWidget *content() const { return m_content; }
    [[nodiscard]] KitButton *doneButton() const { return m_done; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    // A remembered, resizable size instead of the minimum size.
    ResizableSheetFrame *setResizable(const ResizableSheetSize &size, SettingsFile &settings, Clock &clock,
        std::optional<QSizeF> hostSize = std::nullopt);
    [[nodiscard]] ResizableSheetFrame *resizableFrame() const { return m_frame; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void applyLook();

    QLabel *m_title;
    QHBoxLayout *m_titleBar;
    QVBoxLayout *m_layout;
    KitButton *m_done;
    QWidget *m_divider;
    QPointer<QWidget> m_content;
    QPointer<ResizableSheetFrame> m_frame;
    bool m_doneIsDefault = false;
};

// The one-line error text of sheets: caption size, error colour, selectable.
class SheetErrorText : public QLabel
{
    Q_OBJECT
public:
    explicit SheetErrorText(const QString &text = QString(), QWidget *parent = nullptr);

private:
    void applyLook();
};

} // namespace halvery
