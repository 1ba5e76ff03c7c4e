#pragma once

// The keyboard focus ring of one window's focused widget: a ring drawn around
// it, above the window's content, while the focus got there from the keyboard
// (Tab, Shift+Tab, or a key that moves the focus while the window shows its
// rings). A press of the pointer in the window, or the focus leaving it, ends
// it. Widgets that show their focus their own way (a list that rings its
// focused row, a text editor with its caret, a framed field) are left to it:
// they carry the property named by kDrawsOwnRing, or are such editors. GUI
// thread only.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

namespace halvery {

class FocusRingOverlay final : public QWidget
{
    Q_OBJECT
public:
    // The property a widget sets (true) when it draws its own focus ring.
    static constexpr const char *kDrawsOwnRing = "drawsOwnFocusRing";
    // The properties of a widget that sits inside a rounded frame of its
    // own (an ended session's read-only composer inside its field): the
    // frame the ring goes around instead (a QWidget), and that frame's
    // corner radius, which the ring follows.
    static constexpr const char *kRingsFrame = "focusRingFrame";
    static constexpr const char *kRingsFrameRadius = "focusRingFrameRadius";

    struct Hooks
    {
        // Whether the window shows focus rings now (the keyboard moved the
        // focus last); none: only Tab and Shift+Tab show the ring.
        std::function<bool()> ringsShown;
        // The keyboard moved the focus (Tab): the window's rings show.
        std::function<void()> keyboardMoved;
    };

    FocusRingOverlay(QWidget &window, Hooks hooks);
    ~FocusRingOverlay() override;

    // The widget ringed now, or none.
    [[nodiscard]] QWidget *target() const { return m_target.data(); }
    // Whether `widget` is left to draw its own ring.
    [[nodiscard]] static bool drawsOwnRing(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setTarget(QWidget *widget);
    void follow();

    QPointer<QWidget> m_window;
    Hooks m_hooks;
    QPointer<QWidget> m_target;
    // What the ring goes around: the target, or the frame it names.
    QPointer<QWidget> m_ringed;
    double m_radius;
    QList<QPointer<QWidget>> m_chain; // the ringed widget and the widgets above it
};

} // namespace halvery
