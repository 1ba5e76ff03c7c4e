#pragma once

// One board option on the options page: the set dot, the title, a control by
// the option's kind, the description of the described keys and the message of
// a rejected number. On hover it offers the reset arrow (or says the value
// comes from All projects); its context menu offers the same reset. It never
// talks to the server: changes leave through `onSet` and `onReset`, and the
// controls always show the option's value until a new one arrives.

#include "wire/board/BoardConfigView.h"

#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace halvery {

class KitButton;

class BoardSettingRow : public QWidget
{
    Q_OBJECT
public:
    using OnSet = std::function<void(const BoardConfigValue &)>;
    using OnReset = std::function<void()>;

    BoardSettingRow(const BoardConfigSetting &setting, BoardConfigScope scope, bool isEditable, OnSet onSet,
        OnReset onReset, QWidget *parent = nullptr);

    // A new answer for the same option: the controls show it, the number
    // field follows unless it has keyboard focus.
    void setInputs(const BoardConfigSetting &setting, BoardConfigScope scope, bool isEditable);

    [[nodiscard]] const BoardConfigSetting &setting() const { return m_setting; }
    [[nodiscard]] bool isResettable() const { return m_setting.isSet && m_isEditable; }
    [[nodiscard]] bool isHovering() const { return m_hovering; }
    [[nodiscard]] QLineEdit *numberField() const { return m_number; }
    [[nodiscard]] QComboBox *picker() const { return m_picker; }
    [[nodiscard]] QCheckBox *flagSwitch() const { return m_flag; }
    [[nodiscard]] KitButton *resetButton() const { return m_resetButton; }
    [[nodiscard]] QLabel *inheritedLabel() const { return m_fromAll; }
    [[nodiscard]] QLabel *problemLabel() const { return m_problem; }
    [[nodiscard]] QWidget *dot() const { return m_dot; }
    [[nodiscard]] int leadingIndent() const;
    // The context menu's items (empty when the option cannot be reset).
    [[nodiscard]] QStringList contextMenuTitles() const;
    // Commits the number field's text as Return and focus loss do.
    void commitNumber();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void refresh();
    void refreshAccessory();
    void syncNumberDraft();
    void setProblem(const std::optional<QString> &problem);
    void applyLook();

    BoardConfigSetting m_setting;
    BoardConfigScope m_scope;
    bool m_isEditable;
    OnSet m_onSet;
    OnReset m_onReset;
    bool m_hovering = false;

    QWidget *m_dot = nullptr;
    QLabel *m_title = nullptr;
    KitButton *m_resetButton = nullptr;
    QLabel *m_fromAll = nullptr;
    QComboBox *m_picker = nullptr;
    QCheckBox *m_flag = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_unit = nullptr;
    QLabel *m_notEditable = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_problem = nullptr;
};

} // namespace halvery
