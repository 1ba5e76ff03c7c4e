#pragma once

// The grouped form the settings pages are made of: a section header (tagged
// with its section) over a rounded panel of rows. A row is a line of its own
// carrying its catalog key; captions sit under the control they explain.

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QHBoxLayout;

namespace halvery {

// A labelled row: the title on the left, the control on the right.
class SettingsFormRow : public QWidget
{
    Q_OBJECT
public:
    SettingsFormRow(const QString &key, const QString &title, QWidget *control, QWidget *parent = nullptr);
    [[nodiscard]] QHBoxLayout *line() const { return m_line; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }

private:
    QHBoxLayout *m_line;
    QLabel *m_title;
};

class SettingsFormSection : public QWidget
{
    Q_OBJECT
public:
    SettingsFormSection(const QString &header, const QString &sectionName, QWidget *parent = nullptr);

    [[nodiscard]] QLabel *header() const { return m_header; }
    // Adds a widget to the panel (rows, captions, spacers); returns it.
    QWidget *add(QWidget *widget, int indent = 0);
    // A switch row: the checkbox titled `title`, tagged with `key`, named `key`.
    QCheckBox *addToggle(const QString &key, const QString &title, int indent = 0);
    // A caption under the previous control (nothing for none).
    QLabel *addCaption(const std::optional<QString> &text, int indent = 0);
    // Lines under the panel, one caption each (none: nothing).
    void setFooter(const QList<std::optional<QString>> &captions);
    [[nodiscard]] QVBoxLayout *panelLayout() const { return m_rows; }

private:
    void applyLook();

    QLabel *m_header;
    QWidget *m_panel;
    QVBoxLayout *m_rows;
    QVBoxLayout *m_outer;
    QWidget *m_footer = nullptr;
};

// The caption under a settings control: caption size, secondary colour, wrapped.
[[nodiscard]] QLabel *settingsCaptionText(const std::optional<QString> &text, QWidget *parent);
// A column of captions, missing ones dropped; none left: nothing.
[[nodiscard]] QWidget *settingsFooterCaptions(const QList<std::optional<QString>> &captions, QWidget *parent);

} // namespace halvery
