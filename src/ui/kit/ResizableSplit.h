#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace halvery {

class SettingsFile;

// The geometry rules of a two-pane split; the share is the trailing pane's fraction of the
// width left after the 9-point handle.
struct SplitBounds
{
    double lower = 0;
    double upper = 1;
    double minimumLeadingWidth = 0;

    static constexpr double kHandleWidth = 9;

    [[nodiscard]] static double available(double width);
    // The highest share that leaves the leading minimum, never below the lower bound.
    [[nodiscard]] double upperFor(double available) const;
    [[nodiscard]] double clamp(double fraction, double available) const;
    [[nodiscard]] double trailingWidth(double fraction, double width) const;
};

// Stored split shares ("boardSplitFraction", "routineSplitFraction"): splits with the same
// key follow each other when one stores a new share.
class SplitFractionStore : public QObject
{
    Q_OBJECT
public:
    explicit SplitFractionStore(SettingsFile &settings, QObject *parent = nullptr);
    [[nodiscard]] std::optional<double> fraction(const QString &key) const;
    void setFraction(const QString &key, double fraction);

Q_SIGNALS:
    void fractionChanged(const QString &key, double fraction);

private:
    SettingsFile &m_settings;
};

// Turns a widget into a resize handle: the resize pointer, drags reported as translations
// from where the drag began (after 1 point of movement), the drag's end, and double-clicks.
class ResizeHandle : public QWidget
{
    Q_OBJECT
public:
    explicit ResizeHandle(Qt::Orientation axis, QWidget *parent = nullptr);
    [[nodiscard]] Qt::Orientation axis() const { return m_axis; }
    void setDrawsLine(bool draws) { m_drawsLine = draws; }

Q_SIGNALS:
    void dragged(QPointF translation);
    void dragEnded();
    void reset();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    Qt::Orientation m_axis;
    std::optional<QPointF> m_pressAt;
    bool m_dragging = false;
    bool m_drawsLine = true;
};

// Two panes side by side with a draggable, remembered share that a double click resets.
class ResizableSplit : public QWidget
{
    Q_OBJECT
public:
    ResizableSplit(QWidget *leading, QWidget *trailing, const QString &storageKey, SplitFractionStore &store,
        double lower, double upper, double defaultFraction, double minimumLeadingWidth = 0, QWidget *parent = nullptr);

    [[nodiscard]] double trailingFraction() const { return m_trailingFraction; }
    [[nodiscard]] double shownFraction() const;
    [[nodiscard]] const SplitBounds &bounds() const { return m_bounds; }
    [[nodiscard]] ResizeHandle *handle() const { return m_handle; }
    [[nodiscard]] bool isDragging() const { return m_fractionAtDragStart.has_value(); }

    void drag(double translationX);
    void endDrag();
    void resetFraction();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_trailing;
    ResizeHandle *m_handle;
    QString m_key;
    SplitFractionStore &m_store;
    SplitBounds m_bounds;
    double m_defaultFraction;
    double m_trailingFraction;
    std::optional<double> m_fractionAtDragStart;
};

} // namespace halvery
