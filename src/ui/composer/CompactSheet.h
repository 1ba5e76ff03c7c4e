#pragma once

// The dialog that starts a compaction the client runs itself: "Copy compact
// summary" or "Continue in a new session". It names the model that writes
// the summary, takes optional instructions and starts the run, then closes;
// the run goes on without it. 460 px wide, shown window-modal by the shell.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;

namespace halvery {

class AppStore;
class CompactSheetModel;
class KitButton;
class ShellState;

class CompactSheet final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 460;

    CompactSheet(CompactSheetModel &model, AppStore &store, ShellState *shell, QWidget *parent = nullptr);
    ~CompactSheet() override;

    [[nodiscard]] bool isRunning() const;
    // No instructions typed (blanks aside) and no run of this kind going on.
    [[nodiscard]] bool closesOnOutsideClick() const;
    // "Writes a summary of the conversation with Sonnet and copies it."
    [[nodiscard]] QString idleText() const;
    // Starts the run and closes, when it can start.
    void run();
    // Asks the server for the summary model; keeps the name on failure.
    void loadModel();

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void dismiss();

    QPointer<CompactSheetModel> m_model;
    QPointer<AppStore> m_store;
    QPointer<ShellState> m_shell;
    QLabel *m_title = nullptr;
    KitButton *m_cancel = nullptr;
    KitButton *m_run = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_idle = nullptr;
    QPointer<QObject> m_closeKeys;
};

} // namespace halvery
