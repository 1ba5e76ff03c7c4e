#pragma once

// The screenshots page: the hot key's switch with its chord, the caption and
// the hot key's error lines (registration first), and while it is on the
// folder the pictures go to ("Choose…" picks another; cancelling writes
// nothing) and "Attach to the shown session".

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace halvery {

class ScreenshotControls;

class ScreenshotHotkeySettings : public QWidget
{
    Q_OBJECT
public:
    // Asks for a folder; an empty answer is a cancel.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &start)>;

    explicit ScreenshotHotkeySettings(ScreenshotControls &hotkey, QWidget *parent = nullptr);
    // The file dialog by default.
    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }

    [[nodiscard]] QCheckBox *enabledSwitch() const { return m_enabled; }
    [[nodiscard]] QLabel *chordLabel() const { return m_chord; }
    [[nodiscard]] QLabel *caption() const { return m_caption; }
    [[nodiscard]] QLabel *registrationLine() const { return m_registration; }
    [[nodiscard]] QLabel *captureLine() const { return m_capture; }
    [[nodiscard]] QWidget *options() const { return m_options; }
    [[nodiscard]] QLabel *folderLabel() const { return m_folder; }
    [[nodiscard]] QPushButton *chooseButton() const { return m_choose; }
    [[nodiscard]] QCheckBox *attachSwitch() const { return m_attach; }

private:
    void refresh();
    void choose();

    QPointer<ScreenshotControls> m_hotkey;
    FolderChooser m_chooser;
    QCheckBox *m_enabled;
    QLabel *m_chord;
    QLabel *m_caption;
    QLabel *m_registration;
    QLabel *m_capture;
    QWidget *m_options;
    QLabel *m_folder;
    QPushButton *m_choose;
    QCheckBox *m_attach;
};

} // namespace halvery
