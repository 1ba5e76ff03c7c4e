#pragma once

// The folding of the pinned status line, an option the board pane leaves off:
// with it on, a status text taller than its first line folds to that line
// behind a chevron until the user unfolds it (stored per session, see
// BoardTodosOpen). The chevron is a still marker: the row takes the clicks.

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

namespace halvery {

namespace ProgressFold {

// Folded while the option is on and the user has not unfolded the text.
[[nodiscard]] inline bool isFolded(bool foldsProgress, bool isOpen)
{
    return foldsProgress && !isOpen;
}

// The lines shown: the first alone while folded with two or more lines, else all.
[[nodiscard]] QStringList visibleLines(const QStringList &lines, bool isFolded);

// Cut when the whole text is more than a point taller than its first line
// alone; never while neither has been measured.
[[nodiscard]] inline bool isCut(double lineHeight, double wholeHeight)
{
    return lineHeight + 1 < wholeHeight;
}

} // namespace ProgressFold

// The status line's chevron: turned down while the text is unfolded. It
// takes no clicks; it reads as "Status", "open" or "folded".
class ProgressFoldChevron final : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressFoldChevron(QWidget *parent = nullptr);

    void setOpen(bool open);
    [[nodiscard]] bool isOpen() const { return m_open; }
    void setTint(const QColor &tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_open = false;
    QColor m_tint;
};

} // namespace halvery
