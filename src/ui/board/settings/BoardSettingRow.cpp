/*
 * Builds the widgets of one option once and from then on rewrites them from m_setting. build()
 * picks the control by kind, refresh() writes the value into it, and setInputs() brings a newer
 * value and refreshes again. An edit does not touch m_setting: it goes out through a callback, and
 * the picker and the checkbox are put back at once. The number field differs, as its text is a
 * draft that refresh() leaves alone; syncNumberDraft() overwrites it and commitNumber() judges it.
 */
#include "ui/board/settings/BoardSettingRow.h"

#include "store/boardsettings/BoardSettingNames.h"
#include "store/boardsettings/BoardSettingRowRules.h"
#include "ui/kit/KitButton.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

constexpr int kSubOptionIndent = 18;
// Lines the description and the problem up with the title: the dot's width of 6 plus the line's
// spacing of 8. A change to either of those needs a change here.
constexpr int kUnderTitleIndent = 14;

// The 6-point dot: the accent while the option is set, keeping its place otherwise.
class SetDot final : public QWidget
{
public:
    explicit SetDot(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(6, 6);
    }
    void setFilled(bool filled)
    {
        m_filled = filled;
        // Only schedules a repaint; the size is fixed, so the title does not shift when the dot
        // comes or goes.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_filled)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppLook::current().accent());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool m_filled = false;
};

} // namespace

BoardSettingRow::BoardSettingRow(const BoardConfigSetting &setting, BoardConfigScope scope, bool isEditable,
    OnSet onSet, OnReset onReset, QWidget *parent)
    : QWidget(parent)
    , m_setting(setting)
    , m_scope(scope)
    , m_isEditable(isEditable)
    , m_onSet(std::move(onSet))
    , m_onReset(std::move(onReset))
{
    setObjectName(QStringLiteral("boardSetting.") + setting.key);
    setAttribute(Qt::WA_Hover);
    // The order matters: the next two calls write to widgets made here, and syncNumberDraft() is
    // needed besides refresh() because refresh() never sets the number's text.
    build();
    syncNumberDraft();
    refresh();
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BoardSettingRow::applyLook);
    applyLook();
}

// Read by build() for the layout margin, so a later setInputs() does not move the row.
int BoardSettingRow::leadingIndent() const
{
    return BoardSettingRowRules::isSubOption(m_setting.key) ? kSubOptionIndent : 0;
}

// Runs once, and the kind is looked at only here. The pointers of controls that the kind does not
// use stay null, which is why the other methods test them before use.
void BoardSettingRow::build()
{
    using Kind = BoardConfigSettingKind;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(leadingIndent(), 0, 0, 0);
    column->setSpacing(2);

    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *dot = new SetDot(this);
    dot->setObjectName(QStringLiteral("boardSetting.dot"));
    m_dot = dot;
    line->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_title = new QLabel(BoardSettingNames::title(m_setting), this);
    m_title->setObjectName(QStringLiteral("boardSetting.title"));
    m_title->setTextFormat(Qt::PlainText);
    line->addWidget(m_title, 0, Qt::AlignVCenter);
    line->addStretch(1);
    line->addSpacing(8);

    m_resetButton = new KitButton(KitButton::Look::glyph, this);
    m_resetButton->setObjectName(QStringLiteral("boardSetting.reset"));
    m_resetButton->setSymbol(QStringLiteral("arrow.uturn.backward"), 11);
    connect(m_resetButton, &QAbstractButton::clicked, this, [this] {
        // Asks again at the click instead of relying on the button having been hidden. Either
        // callback may be empty, so each is tested before it is called.
        if (isResettable() && m_onReset)
            m_onReset();
    });
    line->addWidget(m_resetButton, 0, Qt::AlignVCenter);
    m_fromAll = formCaption(QStringLiteral("from All projects"), TextTone::secondary, this, false);
    m_fromAll->setObjectName(QStringLiteral("boardSetting.fromAllProjects"));
    m_fromAll->setTextInteractionFlags(Qt::NoTextInteraction);
    line->addWidget(m_fromAll, 0, Qt::AlignVCenter);

    const QString title = BoardSettingNames::title(m_setting);
    switch (m_setting.kind) {
    case Kind::choice:
        m_picker = new QComboBox(this);
        m_picker->setObjectName(QStringLiteral("boardSetting.choice"));
        m_picker->setAccessibleName(title);
        m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // activated fires only for a person's choice, not when refresh() refills the picker.
        connect(m_picker, &QComboBox::activated, this, [this](int index) {
            // The entry and its value must be read before refresh(), which clears the picker and
            // its item data.
            const QString raw = m_picker->itemData(index).toString();
            const std::optional<BoardConfigValue> value = BoardSettingRowRules::pick(m_setting, raw);
            // The picker shows the option's value until the server's answer.
            refresh();
            // When pick() gives no value, the picker has gone back to the shown choice and nothing
            // is sent.
            if (value && m_onSet)
                m_onSet(*value);
        });
        line->addWidget(m_picker, 0, Qt::AlignVCenter);
        break;
    case Kind::boolean:
        m_flag = new QCheckBox(this);
        m_flag->setObjectName(QStringLiteral("boardSetting.flag"));
        m_flag->setAccessibleName(title);
        // A click, Space and a screen reader's toggle alike; refresh()
        // shows the value without telling this.
        connect(m_flag, &QAbstractButton::toggled, this, [this](bool on) {
            // Puts the box back to the stored value, while `on` still holds the wanted one. With a
            // stored off, a click gives on = true, the box returns to unchecked, and true goes to
            // m_onSet.
            refresh();
            if (m_onSet)
                m_onSet(BoardConfigValue::fromFlag(on));
        });
        line->addWidget(m_flag, 0, Qt::AlignVCenter);
        break;
    case Kind::number: {
        auto *field = new QHBoxLayout;
        field->setSpacing(4);
        m_number = new QLineEdit(this);
        m_number->setObjectName(QStringLiteral("boardSetting.number"));
        m_number->setAccessibleName(title);
        m_number->setFixedWidth(72);
        m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Focus loss is caught in eventFilter(); Return has its own signal and commits while the
        // focus stays in the field.
        m_number->installEventFilter(this);
        connect(m_number, &QLineEdit::returnPressed, this, &BoardSettingRow::commitNumber);
        field->addWidget(m_number);
        const QString unit = BoardSettingRowRules::unit(m_setting.key);
        if (!unit.isEmpty()) {
            m_unit = formCaption(unit, TextTone::secondary, this, false);
            m_unit->setObjectName(QStringLiteral("boardSetting.unit"));
            m_unit->setTextInteractionFlags(Qt::NoTextInteraction);
            field->addWidget(m_unit);
        }
        line->addLayout(field);
        break;
    }
    // These kinds get a caption in place of a control, so refresh() has no value to write for
    // them.
    case Kind::text:
    case Kind::unknown:
        m_notEditable = formCaption(QStringLiteral("Not editable here"), TextTone::secondary, this, false);
        m_notEditable->setObjectName(QStringLiteral("boardSetting.notEditable"));
        m_notEditable->setTextInteractionFlags(Qt::NoTextInteraction);
        line->addWidget(m_notEditable, 0, Qt::AlignVCenter);
        break;
    }
    column->addLayout(line);

    if (BoardSettingRowRules::isDescribed(m_setting.key)) {
        m_description = formCaption(m_setting.description, TextTone::secondary, this);
        m_description->setObjectName(QStringLiteral("boardSetting.description"));
        m_description->setContentsMargins(kUnderTitleIndent, 0, 0, 0);
        column->addWidget(m_description);
    }
    m_problem = formCaption(QString(), TextTone::red, this);
    m_problem->setObjectName(QStringLiteral("boardSetting.problem"));
    m_problem->setContentsMargins(kUnderTitleIndent, 0, 0, 0);
    // A hidden widget takes no room in the layout, so the row grows only while there is a message.
    m_problem->hide();
    column->addWidget(m_problem);
}

void BoardSettingRow::setInputs(const BoardConfigSetting &setting, BoardConfigScope scope, bool isEditable)
{
    // Has to be worked out before m_setting is overwritten, or the two would always be equal.
    const bool settingChanged = !(setting == m_setting);
    m_setting = setting;
    m_scope = scope;
    m_isEditable = isEditable;
    // Someone typing 12 while an answer of 8 arrives keeps the 12, and the focus loss later
    // commits it against the new setting. An equal setting leaves the draft and its message alone
    // too, even if the scope or editability changed.
    if (settingChanged && !(m_number && m_number->hasFocus()))
        syncNumberDraft();
    if (m_description)
        m_description->setText(m_setting.description);
    refresh();
}

void BoardSettingRow::refresh()
{
    // A disabledReason switches the control off even in an editable row. isResettable() does not
    // look at it, so a set option can still offer its reset.
    const bool controlEnabled = m_isEditable && !m_setting.disabledReason;
    // The cast holds because build() stores nothing but a SetDot in m_dot.
    static_cast<SetDot *>(m_dot)->setFilled(m_setting.isSet);
    // The dot's meaning is visible only as colour, so it gets a spoken name while filled and an
    // empty one otherwise.
    m_dot->setAccessibleName(m_setting.isSet
            ? (m_scope == BoardConfigScope::global ? QStringLiteral("Changed from the default")
                                                   : QStringLiteral("Set for this project"))
            : QString());
    m_title->setText(BoardSettingNames::title(m_setting));
    setTone(m_title, m_setting.disabledReason ? TextTone::secondary : TextTone::primary);
    const QString help = BoardSettingRowRules::help(m_setting);
    setToolTip(help.trimmed().isEmpty() ? QString() : help);

    if (m_picker) {
        const QSignalBlocker block(m_picker);
        m_picker->clear();
        for (const QString &raw : BoardSettingRowRules::entries(m_setting))
            m_picker->addItem(BoardSettingRowRules::entryLabel(m_setting, raw), raw);
        // findData() gives -1 if the shown choice is not among the entries, and the picker then
        // has no current entry.
        m_picker->setCurrentIndex(m_picker->findData(BoardSettingRowRules::shownChoice(m_setting)));
        m_picker->setEnabled(controlEnabled);
    }
    if (m_flag) {
        // Needed because setChecked() emits toggled on a change, and the handler above would send
        // the value just received back out through m_onSet as if the person had chosen it.
        const QSignalBlocker block(m_flag);
        m_flag->setChecked(BoardSettingRowRules::shownFlag(m_setting));
        m_flag->setEnabled(controlEnabled);
    }
    if (m_number) {
        // Only the placeholder follows here; replacing the text would wipe out what is being
        // typed.
        m_number->setPlaceholderText(BoardSettingRowRules::placeholder(m_setting));
        m_number->setEnabled(controlEnabled);
    }
    refreshAccessory();
}

// The arrow and the caption exclude each other, and both need the pointer over the row. A set,
// editable option shows the arrow; an unset one in project scope shows the caption; a set option
// that is not editable shows neither. refresh() calls this too, so an answer that arrives during a
// hover switches them at once.
void BoardSettingRow::refreshAccessory()
{
    const QString label = BoardSettingNames::reset(m_setting, m_scope);
    m_resetButton->setToolTip(label);
    m_resetButton->setAccessibleName(label);
    m_resetButton->setVisible(m_hovering && isResettable());
    m_fromAll->setVisible(m_hovering && !isResettable() && !m_setting.isSet && m_scope == BoardConfigScope::project);
}

void BoardSettingRow::syncNumberDraft()
{
    if (!m_number)
        return;
    m_number->setText(BoardSettingRowRules::syncedDraft(m_setting));
    // The message was about the text just replaced, so it goes with it.
    setProblem(std::nullopt);
}

void BoardSettingRow::setProblem(const std::optional<QString> &problem)
{
    m_problem->setText(problem.value_or(QString()));
    // Visibility follows the presence of a problem, not its text.
    m_problem->setVisible(problem.has_value());
}

// The rules decide from the text, the setting and the scope; this method only carries out their
// answer. Return followed by a focus loss brings the same text here twice, each time judged
// against the current m_setting.
void BoardSettingRow::commitNumber()
{
    if (!m_number)
        return;
    using Action = BoardSettingRowRules::NumberCommit::Action;
    const BoardSettingRowRules::NumberCommit commit
        = BoardSettingRowRules::commitNumber(m_number->text(), m_setting, m_scope);
    // Set before the callbacks: if one of them leads straight to setInputs(), the draft sync there
    // can still clear the message.
    setProblem(commit.problem);
    switch (commit.action) {
    case Action::none:
        break;
    case Action::reset:
        if (m_onReset)
            m_onReset();
        break;
    case Action::set:
        if (m_onSet)
            m_onSet(BoardConfigValue::fromNumber(commit.value));
        break;
    case Action::sync:
        // Drops the typed text for the stored value, and with it any message set above.
        syncNumberDraft();
        break;
    }
}

QStringList BoardSettingRow::contextMenuTitles() const
{
    if (!isResettable())
        return {};
    return { BoardSettingNames::reset(m_setting, m_scope) };
}

void BoardSettingRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovering = true;
    refreshAccessory();
}

void BoardSettingRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    refreshAccessory();
}

void BoardSettingRow::contextMenuEvent(QContextMenuEvent *event)
{
    const QStringList titles = contextMenuTitles();
    if (titles.isEmpty()) {
        // An accepted event does not go on to the parent, so no menu of an outer widget opens in
        // place of this one.
        event->accept();
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("boardSetting.menu"));
    QAction *reset = menu.addAction(titles.first());
    // exec() runs its own event loop, so setInputs() may change the option while the menu is open;
    // hence the second isResettable(). A dismissed menu returns null, which never equals `reset`.
    if (menu.exec(event->globalPos()) == reset && isResettable() && m_onReset)
        m_onReset();
}

bool BoardSettingRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_number && event->type() == QEvent::FocusOut)
        commitNumber();
    // The event is passed on after the commit, so the line edit still does its own focus handling.
    return QWidget::eventFilter(watched, event);
}

void BoardSettingRow::applyLook()
{
    m_title->setFont(appFont(TextStyle::callout));
    if (m_number)
        m_number->setFont(appFont(TextStyle::callout));
    if (m_unit)
        m_unit->setFont(appFont(TextStyle::callout));
    m_fromAll->setFont(appFont(TextStyle::caption));
    m_problem->setFont(appFont(TextStyle::caption));
    if (m_description)
        m_description->setFont(appFont(TextStyle::caption));
    // The dot reads the accent while painting, so a repaint is enough to take on the new look.
    m_dot->update();
}

} // namespace halvery
