#pragma once

// Closing sheets by a click outside them. Sheets are shown without the
// platform's modality (SheetPresentation), so the window under a sheet still
// gets its input; this filter sees it first and decides:
// - the topmost sheet above the clicked window decides what a left click does:
//   an enabled registered sheet closes, a disabled one blocks, a dialog with a
//   cancel button is cancelled, a dialog without one blocks, a window the
//   platform holds modal (a file dialog) is left to the platform;
// - a click completes only at the release within 4 px of the press: a drag
//   beyond that or a pinch keeps the sheet; the press, its drags and its
//   release never reach the window underneath;
// - every other input of a window under a sheet is swallowed and brings the
//   top sheet forward (a modal sheet's window takes nothing either);
// - a sheet registered to close on inside clicks closes on a completed click
//   inside it that is not on a button.

#include "ui/kit/MediaSheetClickClose.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

class QMouseEvent;
class QWidget;

namespace halvery {

// What a sheet window is to the closer.
struct OutsideClickSheetKind
{
    enum class Kind { appSheet, dialog, foreign };
    Kind kind = Kind::foreign;
    bool isEnabled = false; // appSheet
    bool closesOnInsideClick = false; // appSheet
    bool hasCancel = false; // dialog

    static OutsideClickSheetKind appSheet(bool isEnabled, bool closesOnInsideClick)
    {
        return { Kind::appSheet, isEnabled, closesOnInsideClick, false };
    }
    static OutsideClickSheetKind dialog(bool hasCancel) { return { Kind::dialog, false, false, hasCancel }; }
    static OutsideClickSheetKind foreign() { return {}; }
    bool operator==(const OutsideClickSheetKind &) const = default;
};

// What a left press means, from the clicked window's kind (none when it is not
// a sheet) and the kinds of the sheets stacked above it, bottom to top.
struct OutsideClickRoute
{
    enum class Kind { ignore, insideSheet, closeSheet, block, cancelDialog };
    Kind kind = Kind::ignore;
    bool closesOnClick = false; // insideSheet

    [[nodiscard]] static OutsideClickRoute resolve(
        const std::optional<OutsideClickSheetKind> &clicked, const QList<OutsideClickSheetKind> &sheetsAbove);
    bool operator==(const OutsideClickRoute &) const = default;
};

class OutsideClickCloser : public QObject
{
    Q_OBJECT
public:
    static OutsideClickCloser &shared();

    // Registers `window` (a sheet) with its close action; registering again
    // updates the entry in place.
    void add(QWidget *window, bool isEnabled, bool closesOnInsideClick, std::function<void()> perform);
    void remove(QWidget *window);
    // `sheet` is being shown over its parent's window (SheetPresentation).
    void attach(QWidget *sheet);

    // The sheets stacked above `window`, bottom to top.
    [[nodiscard]] QList<QWidget *> sheetChain(QWidget *window) const;
    [[nodiscard]] OutsideClickSheetKind kind(QWidget *sheet) const;
    // Whether the window's input is held by a sheet above it.
    [[nodiscard]] bool isBlocked(QWidget *window) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> window;
        bool enabled;
        bool insideToo;
        std::function<void()> perform;
    };
    struct Gesture
    {
        bool consumes = false;
        QPointer<QWidget> target; // what a completed click acts on; none blocks
        bool targetIsDialog = false;
    };
    struct PressMark
    {
        quint64 timestamp = 0;
        QPointF global;
        int button = 0;
        bool swallowed = false;
    };

    void install();
    [[nodiscard]] const Entry *entry(const QWidget *window) const;
    [[nodiscard]] bool isSheet(QWidget *window) const;
    [[nodiscard]] QWidget *attachedSheet(QWidget *window) const;
    [[nodiscard]] bool handleDown(QWidget *window, const QMouseEvent &event);
    [[nodiscard]] bool handleUp(QWidget *window, const QMouseEvent &event);
    void perform(const Gesture &gesture);
    static void bringForward(QWidget *sheet);

    QList<Entry> m_entries;
    QList<QPointer<QWidget>> m_sheets; // presented or registered sheets, the latest shown last
    MediaSheetClickClose m_click;
    std::optional<Gesture> m_gesture;
    std::optional<PressMark> m_lastPress;
    Qt::MouseButtons m_held; // other buttons whose press a window under a sheet did not get
    bool m_installed = false;
};

} // namespace halvery
