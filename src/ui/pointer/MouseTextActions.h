#pragma once

// Two app-wide mouse conveniences, each behind its preference:
// - copy on select ("copyOnSelect"): releasing the left button over a
//   read-only text view, line edit or selectable label with a selection puts
//   that text on the clipboard, once per selection. Editable fields and the
//   Markdown view (which copies its own selections) are left alone.
// - paste on middle click ("pasteOnMiddleClick"): a middle press over an
//   editable line edit or text view pastes the clipboard at the clicked place
//   and is swallowed, and so is its release (where X11's text fields paste the
//   primary selection). Off, both go on (X11's own selection paste).

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class QWidget;
class QPoint;

namespace halvery {

class MouseTextActions final : public QObject
{
    Q_OBJECT
public:
    // Filters the application's events while it lives.
    explicit MouseTextActions(QObject *parent = nullptr);
    ~MouseTextActions() override;

    // The selected text copy on select takes from the widget under the
    // pointer, or none.
    [[nodiscard]] static std::optional<QString> selectableText(QWidget *hit);
    // Pastes the clipboard into the editable field at `hit` (or holding it) at
    // the global point; false when there is no such field.
    static bool pasteAt(QWidget *hit, const QPoint &globalPos);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<QString> m_lastCopied;
    // A middle press pasted: its release is swallowed too.
    bool m_pastedOnPress = false;
};

} // namespace halvery
