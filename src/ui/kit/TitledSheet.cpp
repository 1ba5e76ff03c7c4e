#include "ui/kit/TitledSheet.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"
#include "ui/kit/KitButton.h"
#include "ui/keys/Shortcuts.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

QObject *sheetCloseKeys(QWidget *widget, bool isEnabled, bool escape, std::function<void()> close)
{
    auto *holder = new QObject(widget);
    holder->setObjectName(QStringLiteral("sheetCloseKeys"));
    if (!isEnabled)
        return holder;
    auto bind = [&](const QKeySequence &sequence) {
        auto *shortcut = new QShortcut(sequence, widget);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, holder, [close] { close(); });
        QObject::connect(holder, &QObject::destroyed, shortcut, &QObject::deleteLater);
    };
    if (escape)
        bind(ShortcutCatalog::sequence(KitKey::cancelSheet));
    bind(ShortcutCatalog::sequence(KitKey::closeSheet));
    return holder;
}

OutsideClickCloser &OutsideClickCloser::shared()
{
    static OutsideClickCloser closer;
    return closer;
}

void OutsideClickCloser::add(
    QWidget *window, bool isEnabled, bool closesOnInsideClick, std::function<void()> perform, bool closesOnRelease)
{
    remove(window);
    m_entries.append({ window, isEnabled, closesOnInsideClick, std::move(perform), closesOnRelease });
    if (!m_installed && qApp) {
        qApp->installEventFilter(this);
        m_installed = true;
    }
}

void OutsideClickCloser::remove(QWidget *window)
{
    m_entries.removeIf([window](const Entry &e) { return !e.window || e.window == window; });
}

bool OutsideClickCloser::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_pressedWindow && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
            m_click.drag(static_cast<QMouseEvent *>(event)->globalPosition());
        return false;
    case QEvent::NativeGesture:
        if (m_pressedWindow && static_cast<QNativeGestureEvent *>(event)->gestureType() == Qt::ZoomNativeGesture)
            m_click.magnify();
        return false;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressedWindow || mouse->button() != Qt::LeftButton)
            return false;
        const QPointer<QWidget> window = std::exchange(m_pressedWindow, nullptr);
        if (!m_click.release(mouse->globalPosition()))
            return false;
        for (const Entry &entry : std::as_const(m_entries)) {
            if (entry.window == window && entry.enabled && entry.window->isVisible()) {
                const std::function<void()> perform = entry.perform;
                perform();
                break;
            }
        }
        return false;
    }
    case QEvent::MouseButtonPress:
        break;
    default:
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    QWidget *targetWindow = target->window();
    const QList<Entry> entries = m_entries;
    for (const Entry &entry : entries) {
        if (!entry.window || !entry.enabled || !entry.window->isVisible())
            continue;
        // Popups and menus opened from the sheet count as inside it.
        const bool inside = targetWindow == entry.window || entry.window->isAncestorOf(targetWindow);
        if (inside && !entry.insideToo)
            continue;
        if (entry.onRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton) {
                m_click = MediaSheetClickClose {};
                m_pressedWindow = nullptr;
                return false;
            }
            // The same press reaches the filter once per widget it propagates to.
            if (m_pressedWindow != entry.window || !m_click.pressStart) {
                m_click.press(mouse->globalPosition());
                m_pressedWindow = entry.window;
            }
            return !inside;
        }
        entry.perform();
        return !inside;
    }
    return false;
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
    const ResizableSheetSize &size, QSettings &settings, Clock &clock, std::optional<QSizeF> hostSize)
{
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
    m_titleBar->insertWidget(m_titleBar->count() - 1, control);
}

void TitledSheet::setContent(QWidget *content)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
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
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TitledSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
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
    setTextInteractionFlags(Qt::TextSelectableByMouse);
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
