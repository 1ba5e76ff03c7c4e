#pragma once

// Presents a window's sheets and confirmation dialogs from the fields of its
// shell state: a field set anywhere (a menu command, a key, a session
// action) presents its sheet or dialog in this window, and the sheet or
// dialog resets the field when it goes away. Sheets are dialogs over the
// window holding the view their factory makes; the confirmations are
// message boxes whose confirming button has the destructive role. Both are
// shown through SheetPresentation (the window's input held by the
// outside-click closer, not by the platform's modality). A dialog acts on
// the data captured when it was presented.

#include "ui/shell/ShellViewFactories.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>

#include <array>

namespace halvery {

class ShellSheets : public QObject
{
    Q_OBJECT
public:
    ShellSheets(AppController &controller, AppStore &store, ShellState &shell, QWidget *host);
    ~ShellSheets() override;

    [[nodiscard]] QDialog *sheet(ShellSheet kind) const { return m_sheets[size_t(kind)]; }
    [[nodiscard]] QMessageBox *removeDialog() const { return m_remove; }
    [[nodiscard]] QMessageBox *archivedDialog() const { return m_archived; }
    [[nodiscard]] QMessageBox *bypassDialog() const { return m_bypass; }

private:
    void sync();
    [[nodiscard]] bool wants(ShellSheet kind) const;
    void openSheet(ShellSheet kind);
    void sheetClosed(ShellSheet kind);
    void placePalette(QDialog *dialog) const;
    void syncDialogs();
    QMessageBox *makeDialog(const QString &title, const QString &message, const QString &confirm,
        std::function<void()> onConfirm, std::function<void()> onGone);

    static constexpr int kPaletteTopGap = 40;

    AppController &m_controller;
    QPointer<AppStore> m_store;
    ShellState &m_shell;
    QWidget *m_host;
    std::array<QPointer<QDialog>, 6> m_sheets;
    QPointer<QObject> m_compactShown;
    QPointer<QMessageBox> m_remove;
    QPointer<QMessageBox> m_archived;
    QPointer<QMessageBox> m_bypass;
};

} // namespace halvery
