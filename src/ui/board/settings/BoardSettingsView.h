#pragma once

// The board settings sheet of one session: the options of the session's
// project or of all projects, edited and reset through messages to the
// server, and the prompts page pushed over them. It closes by "Done",
// Escape, Ctrl+W or a click outside, but none of these while the prompts
// page holds an unsaved edit.

#include "wire/board/BoardConfigView.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QButtonGroup;
class QLabel;
class QMessageBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace halvery {

class SettingsFile;

class AppStore;
class BoardPromptsView;
class BoardSettingRow;
class BoardSettingsModel;
class Clock;
class KitButton;
class ResizableSheetFrame;
class SegmentedControl;

class BoardSettingsView : public QDialog
{
    Q_OBJECT
public:
    // `settings` remembers the sheet's size (none: the ideal size).
    BoardSettingsView(AppStore &store, const QString &id, QWidget *parent = nullptr, SettingsFile *settings = nullptr);
    ~BoardSettingsView() override;

    // Opens the sheet over `host`'s window, window-modal; it deletes itself on close.
    static BoardSettingsView *present(AppStore &store, const QString &id, QWidget *host, SettingsFile *settings);

    [[nodiscard]] BoardSettingsModel &model() const { return *m_model; }
    [[nodiscard]] bool hasUnsavedPrompt() const { return m_unsavedPrompt; }
    [[nodiscard]] QWidget *optionsPage() const { return m_optionsPage; }
    [[nodiscard]] BoardPromptsView *promptsPage() const;
    [[nodiscard]] QWidget *scopePicker() const;
    [[nodiscard]] QPushButton *scopeButton(BoardConfigScope scope) const;
    [[nodiscard]] QLabel *caption() const { return m_caption; }
    [[nodiscard]] QWidget *loading() const { return m_loading; }
    [[nodiscard]] KitButton *promptsLink() const { return m_promptsLink; }
    [[nodiscard]] QLabel *editedLabel() const { return m_edited; }
    [[nodiscard]] KitButton *resetButton() const { return m_reset; }
    [[nodiscard]] KitButton *doneButton() const { return m_done; }
    [[nodiscard]] QWidget *doneBar() const { return m_doneBar; }
    [[nodiscard]] QMessageBox *resetQuestion() const;
    [[nodiscard]] BoardSettingRow *row(const QString &key) const { return m_rows.value(key); }
    [[nodiscard]] QList<QLabel *> sectionHeaders() const;
    [[nodiscard]] QList<QLabel *> problemLabels() const { return m_problemLabels; }
    // The caption's context menu items.
    [[nodiscard]] QStringList captionMenuTitles() const;
    void showInFileManager();

    void pushPrompts();
    void popPrompts();
    void confirmReset();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildOptionsPage();
    void refresh();
    void rebuildGroups(const BoardConfigView &config);
    void setUnsavedPrompt(bool unsaved);
    void closeUnlessUnsaved();
    void armOutsideClick();
    void applyLook();

    BoardSettingsModel *m_model;
    QPointer<AppStore> m_store;
    QString m_id;
    QStackedWidget *m_stack;
    QWidget *m_optionsPage = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_heading = nullptr;
    SegmentedControl *m_picker = nullptr;
    QButtonGroup *m_scopeGroup = nullptr;
    QLabel *m_caption = nullptr;
    QWidget *m_problems = nullptr;
    QVBoxLayout *m_problemsLayout = nullptr;
    QList<QLabel *> m_problemLabels;
    QWidget *m_groups = nullptr;
    QVBoxLayout *m_groupsLayout = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_promptsSection = nullptr;
    KitButton *m_promptsLink = nullptr;
    QLabel *m_promptsTitle = nullptr;
    QLabel *m_edited = nullptr;
    QLabel *m_promptsFooter = nullptr;
    KitButton *m_reset = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_doneBar = nullptr;
    KitButton *m_done = nullptr;
    QPointer<BoardPromptsView> m_prompts;
    QPointer<QMessageBox> m_question;
    QPointer<ResizableSheetFrame> m_frame;
    QHash<QString, BoardSettingRow *> m_rows;
    QStringList m_groupSignature;
    bool m_unsavedPrompt = false;
    bool m_appeared = false;
};

} // namespace halvery
