#pragma once

// One pick in the picks tray: its answer in a capsule (green with a check mark
// for a check item), the option's plain text on one line (or "Option no longer
// on the board"), "Add comment" while no comment field shows, the remove
// button, and under them the comment field while it shows. A row with tray
// focus draws an accent border.

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace halvery {

class KitButton;
class PickCommentField;

class PicksTrayRow : public QWidget
{
    Q_OBJECT
public:
    struct Content
    {
        QString answer;
        std::optional<QString> optionText; // plain; none: the option left the board
        bool isCheck = false;
        QString comment;
        bool fieldShown = false;
        bool isFocused = false; // holds the tray's keyboard focus
        bool isDisabled = false;
        bool operator==(const Content &) const = default;
    };

    explicit PicksTrayRow(QWidget *parent = nullptr);

    void setContent(const Content &content);
    [[nodiscard]] const Content &content() const { return m_content; }
    // Takes the look's fonts (the text size) and re-measures; the tray calls it
    // before it measures its rows again.
    void applyLook();
    // The text the row shows for its option ("checked: …" for a check item).
    [[nodiscard]] static QString optionLine(const Content &content);

    [[nodiscard]] PickCommentField *commentField() const { return m_field; }
    // The padded, filled box around the comment field.
    [[nodiscard]] QWidget *commentFrame() const { return m_fieldFrame; }
    [[nodiscard]] KitButton *addCommentButton() const { return m_addComment; }
    [[nodiscard]] KitButton *removeButton() const { return m_remove; }

    std::function<void()> onAddComment;
    std::function<void()> onRemove;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Capsule;
    class OptionText;

    Content m_content;
    Capsule *m_capsule = nullptr;
    OptionText *m_text = nullptr;
    KitButton *m_addComment = nullptr;
    KitButton *m_remove = nullptr;
    QWidget *m_fieldFrame = nullptr;
    PickCommentField *m_field = nullptr;
};

} // namespace halvery
