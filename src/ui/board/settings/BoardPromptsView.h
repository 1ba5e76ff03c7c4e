#pragma once

// The prompts page of the board settings sheet: a back button "Board
// settings" and the title "Prompts", the prompt list in sections beside the
// editor of the chosen prompt (or a hint), and the footer saying prompts
// apply to every project. Leaving an unsaved edit asks first.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QListWidget;
class QMessageBox;
class QStackedWidget;

namespace halvery {

class AppStore;
class BoardPromptEditor;
class BoardPromptsModel;
class KitButton;

class BoardPromptsView : public QWidget
{
    Q_OBJECT
public:
    BoardPromptsView(AppStore &store, const QString &id, QWidget *parent = nullptr);
    ~BoardPromptsView() override;

    [[nodiscard]] BoardPromptsModel &model() const { return *m_model; }
    [[nodiscard]] KitButton *backButton() const { return m_back; }
    [[nodiscard]] QListWidget *list() const { return m_list; }
    [[nodiscard]] BoardPromptEditor *editor() const { return m_editor; }
    [[nodiscard]] QLabel *hint() const { return m_hint; }
    [[nodiscard]] QMessageBox *leaveQuestion() const;

Q_SIGNALS:
    // The page pops itself (its back button, or a leave through the question).
    void leave();
    void unsavedChanged(bool unsaved);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void rebuildList();
    void askLeave();
    void applyLook();

    BoardPromptsModel *m_model;
    KitButton *m_back;
    QLabel *m_title;
    QListWidget *m_list;
    QStackedWidget *m_body;
    BoardPromptEditor *m_editor;
    QLabel *m_hint;
    QLabel *m_footer;
    QList<QWidget *> m_dividers;
    QPointer<QMessageBox> m_question;
    QStringList m_listSignature;
    bool m_appeared = false;
    bool m_rebuilding = false;
};

} // namespace halvery
