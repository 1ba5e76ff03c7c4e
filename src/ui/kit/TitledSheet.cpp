/*
 * Builds a dialog from a title bar, a divider and one replaceable content widget, and steers its
 * closing: Done ends in accept(), while the close keys and an outside click end in reject().
 * Showing the sheet registers it with the shared OutsideClickCloser and hiding it takes it out
 * again, so the registration follows visibility. Fonts and colours are set once during
 * construction and again whenever LookNotifier reports a change.
 */
#include "ui/kit/TitledSheet.h"

#include "ui/keys/Shortcuts.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/PointerSelectable.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

QObject *sheetCloseKeys(QWidget *widget, bool isEnabled, bool escape, std::function<void()> close)
{
    // The holder is a child of the widget and is returned even when the keys are disabled, so a
    // caller has an object to keep or delete in both cases.
    auto *holder = new QObject(widget);
    holder->setObjectName(QStringLiteral("sheetCloseKeys"));
    if (!isEnabled)
        return holder;
    auto bind = [&](const QKeySequence &sequence) {
        auto *shortcut = new QShortcut(sequence, widget);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, holder, [close] { close(); });
        // The shortcut is parented to the widget, not to the holder, so deleting the holder has to
        // remove it explicitly. deleteLater() lets that happen from inside `close`, while the
        // shortcut is still emitting activated().
        QObject::connect(holder, &QObject::destroyed, shortcut, &QObject::deleteLater);
    };
    if (escape)
        bind(ShortcutCatalog::sequence(KitKey::cancelSheet));
    bind(ShortcutCatalog::sequence(KitKey::closeSheet));
    return holder;
}

TitledSheet::TitledSheet(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_title(new QLabel(title))
    , m_titleBar(new QHBoxLayout)
    , m_layout(new QVBoxLayout(this))
    , m_done(new KitButton(KitButton::Look::bordered))
    , m_divider(new QWidget)
{
    setWindowTitle(title);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_titleBar->setContentsMargins(16, 12, 16, 12);
    m_titleBar->setSpacing(8);
    m_titleBar->addWidget(m_title);
    m_titleBar->addStretch(1);
    m_done->setText(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("sheet.done"));
    m_titleBar->addWidget(m_done);
    m_layout->addLayout(m_titleBar);
    m_divider->setFixedHeight(1);
    m_divider->setAutoFillBackground(true);
    m_layout->addWidget(m_divider);
    connect(m_done, &QAbstractButton::clicked, this, &QDialog::accept);
    sheetCloseKeys(this, true, true, [this] { reject(); });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &TitledSheet::applyLook);
    applyLook();
}

void TitledSheet::applyLook()
{
    m_title->setFont(appFont(TextStyle::headline));
    m_done->setTextStyle(TextStyle::body);
    QPalette p = m_divider->palette();
    p.setColor(QPalette::Window, AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
    m_divider->setPalette(p);
}

void TitledSheet::setMinSize(const QSize &size)
{
    setMinimumSize(size);
}

ResizableSheetFrame *TitledSheet::setResizable(
    const ResizableSheetSize &size, SettingsFile &settings, Clock &clock, std::optional<QSizeF> hostSize)
{
    // Deletes the previous frame at once, so a pointer returned by an earlier call must not be
    // used after this one.
    delete m_frame;
    m_frame = new ResizableSheetFrame(this, size, settings, clock, hostSize);
    return m_frame;
}

void TitledSheet::setDoneIsDefaultAction(bool isDefault)
{
    m_doneIsDefault = isDefault;
}

void TitledSheet::addAction(QWidget *control)
{
    // Done is the last item, so count() - 1 is its index. With title, stretch and Done the first
    // control goes in at 2 and the next at 3, which keeps the controls in call order.
    m_titleBar->insertWidget(m_titleBar->count() - 1, control);
}

void TitledSheet::setContent(QWidget *content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deferred deletion allows the old content to be replaced from one of its own signal
        // handlers.
        m_content->deleteLater();
    }
    m_content = content;
    if (content)
        m_layout->addWidget(content, 1);
}

void TitledSheet::keyPressEvent(QKeyEvent *event)
{
    // Return presses Done only when Done is the default action; Escape is a close key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_doneIsDefault && event->modifiers() == Qt::NoModifier) {
            m_done->click();
            return;
        }
        // Not passed to QDialog, whose handling of Return could click a default button although
        // Done is not the default action.
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // QDialog would call reject() here itself; closing on Escape is left to the shortcut bound
        // in the constructor.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TitledSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The closer keeps this callback outside the sheet, so it holds a guarded pointer and does
    // nothing once the sheet is destroyed.
    QPointer<TitledSheet> self(this);
    OutsideClickCloser::shared().add(this, true, false, [self] {
        if (self)
            self->reject();
    });
}

void TitledSheet::hideEvent(QHideEvent *event)
{
    OutsideClickCloser::shared().remove(this);
    QDialog::hideEvent(event);
}

SheetErrorText::SheetErrorText(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    selectableByPointer(this);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &SheetErrorText::applyLook);
    applyLook();
}

void SheetErrorText::applyLook()
{
    setFont(appFont(TextStyle::caption));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, AppPalette::color(PaletteColor::errorText));
    setPalette(p);
}

} // namespace halvery
