#pragma once

// The editor of one board prompt: its full title and description, the text in
// a monospaced editor, the "Insert" strip of the prompt's placeholders, the
// blank warning and the Restore default / Revert / Save row (Ctrl+S saves).
// The text is the page's draft; the editor writes every edit back to it.

#include "wire/board/BoardConfigView.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QHBoxLayout;

namespace halvery {

class BoardPromptsModel;
class KitButton;

class BoardPromptEditor : public QWidget
{
    Q_OBJECT
public:
    BoardPromptEditor(BoardPromptsModel &model, QWidget *parent = nullptr);

    // Shows the prompt (the model's selected one) and the draft's text.
    void setPrompt(const BoardConfigSetting &prompt);
    void refresh();

    [[nodiscard]] QPlainTextEdit *textEdit() const { return m_text; }
    [[nodiscard]] QWidget *placeholderStrip() const { return m_strip; }
    [[nodiscard]] QLabel *blankWarning() const { return m_blank; }
    [[nodiscard]] KitButton *restoreButton() const { return m_restore; }
    [[nodiscard]] KitButton *revertButton() const { return m_revert; }
    [[nodiscard]] KitButton *saveButton() const { return m_save; }
    // Whether the editor's selection is known (the person has been in the editor).
    [[nodiscard]] bool knowsSelection() const { return m_selectionKnown; }
    // Inserts a placeholder as its button does.
    void insert(const QString &placeholder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildStrip();
    void applyLook();

    QPointer<BoardPromptsModel> m_model;
    BoardConfigSetting m_prompt;
    QLabel *m_title;
    QLabel *m_description;
    QPlainTextEdit *m_text;
    QScrollArea *m_stripScroll;
    QWidget *m_strip;
    QHBoxLayout *m_stripLayout;
    QLabel *m_blank;
    KitButton *m_restore;
    KitButton *m_revert;
    KitButton *m_save;
    bool m_selectionKnown = false;
    bool m_writingText = false;
};

} // namespace halvery
