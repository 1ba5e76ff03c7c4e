#pragma once

// The side-question input pinned at the top of the board: "btw", a one-line
// field and a close button, then a divider. It shows while the session's
// side-question input is open and its board allows side questions. Return
// sends the trimmed question as the board input "btw-input" (or holds it for
// the prompt-cache confirmation) and closes the row; Escape or the close
// button closes it; an empty question just closes it. Closing while the
// keyboard is in the row gives it back to the field typed in before, else to
// the composer.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace halvery {

class AppStore;
class FocusReturn;
class KitButton;
class SessionState;
class SideQuestionField;

// What a typed side question sends: nothing for white space only, else the
// key ("super-btw-input" for a super ask, "btw-input" otherwise) and the trimmed text.
struct BtwSubmit
{
    QString key;
    QString text;
    bool operator==(const BtwSubmit &) const = default;

    [[nodiscard]] static std::optional<BtwSubmit> of(const QString &typed, bool isSuper);
};

class BtwInputSlot final : public QWidget
{
    Q_OBJECT
public:
    BtwInputSlot(AppStore &store, QString sessionID, QWidget *parent = nullptr);

    // Alone (single pane) the row stands in the reading column, which is the
    // board's column, padded 10 points; beside the chat it spans the pane, padded 16.
    void setSinglePane(bool singlePane);
    [[nodiscard]] QLineEdit *field() const { return m_field; }
    [[nodiscard]] SideQuestionField *question() const { return m_question; }
    [[nodiscard]] KitButton *closeButton() const { return m_close; }

    // Sends what is typed (a Return in the field).
    void submit();
    void close();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void placeRow();
    void applyLook();
    [[nodiscard]] SessionState &state() const;

    AppStore &m_store;
    QString m_id;
    QWidget *m_row = nullptr;
    QLabel *m_label = nullptr;
    SideQuestionField *m_question = nullptr;
    QLineEdit *m_field = nullptr;
    KitButton *m_close = nullptr;
    QWidget *m_divider = nullptr;
    FocusReturn *m_focusReturn = nullptr;
    bool m_singlePane = false;
};

} // namespace halvery
