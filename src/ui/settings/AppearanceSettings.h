#pragma once

// The appearance page: animations, light or dark, the text and code fonts,
// the text size and the accent colour. Each change is written at once and
// the look re-reads the stored choices, so every window follows.

#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace halvery {

class SegmentedControl;

class AppearanceSettings : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kMinSize = 9;
    static constexpr double kMaxSize = 32;

    using Choice = QPair<QString, QString>; // value, title

    explicit AppearanceSettings(QWidget *parent = nullptr);

    // Installed families sorted case-insensitively (stable).
    [[nodiscard]] static QStringList installedFamilies();
    [[nodiscard]] static QList<Choice> familyChoices(const QString &stored, const QStringList &installed);
    [[nodiscard]] static QList<Choice> codeFamilyChoices(
        const QString &stored, const QStringList &installed, const QString &systemFixedFamily);
    // "15 pt", or "Default (13 pt)" for a size not above 0.
    [[nodiscard]] static QString sizeLabel(double stored);

    // What the colour dialog's choice does.
    void pickAccent(const QColor &color);
    void stepSize(int step);

private:
    void sync();
    void write(const QString &key, const QVariant &value);

    QCheckBox *m_animations;
    SegmentedControl *m_appearance;
    QComboBox *m_textFont;
    QComboBox *m_codeFont;
    QLabel *m_sizeLabel;
    QToolButton *m_smaller;
    QToolButton *m_larger;
    QPushButton *m_resetSize;
    QPushButton *m_accent;
    QPushButton *m_resetAccent;
};

} // namespace halvery
