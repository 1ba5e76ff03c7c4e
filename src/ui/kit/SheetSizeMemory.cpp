/*
 * Gives a sheet its opening size from limits per key, a size stored in the settings and the size
 * of its host window, and writes the size back after a resize. On opening, the stored text is
 * parsed and each axis is clamped on its own; the sheet then gets its minimum, maximum and size
 * before the event filter goes in. Later resizes reach that filter, which waits for a pause and
 * stores the last size as text. A flag shared by the frame's methods keeps size changes made by
 * the frame itself from being stored.
 */
#include "ui/kit/SheetSizeMemory.h"

#include "store/prefs/SettingsFile.h"

#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <charconv>
#include <cmath>

namespace halvery {

// The text becomes part of the settings key and of the sheet's object name, so changing one leaves
// sizes stored under the old text unread. A value outside the enum gives an empty string.
QString sheetSizeKeyRawValue(SheetSizeKey key)
{
    switch (key) {
    case SheetSizeKey::newSession:
        return QStringLiteral("newSession");
    case SheetSizeKey::settings:
        return QStringLiteral("settings");
    case SheetSizeKey::boardSettings:
        return QStringLiteral("boardSettings");
    case SheetSizeKey::hooks:
        return QStringLiteral("hooks");
    case SheetSizeKey::mcpServers:
        return QStringLiteral("mcpServers");
    }
    return {};
}

// Searches through the forward mapping, so the two directions cannot disagree. The match is exact
// and case-sensitive. The list is written by hand: a new key must be added here too, or its text
// gives nullopt.
std::optional<SheetSizeKey> sheetSizeKeyFromRawValue(const QString &raw)
{
    for (SheetSizeKey key : { SheetSizeKey::newSession, SheetSizeKey::settings, SheetSizeKey::boardSettings,
             SheetSizeKey::hooks, SheetSizeKey::mcpServers }) {
        if (sheetSizeKeyRawValue(key) == raw)
            return key;
    }
    return std::nullopt;
}

// Each entry is key, minimum, ideal. For newSession the two are equal, so with nothing stored it
// opens at its minimum, 720 x 520, whatever the host size.
ResizableSheetSize ResizableSheetSize::standard(SheetSizeKey key)
{
    switch (key) {
    case SheetSizeKey::newSession:
        return { key, { 720, 520 }, { 720, 520 } };
    case SheetSizeKey::settings:
        return { key, { 640, 420 }, { 760, 560 } };
    case SheetSizeKey::boardSettings:
        return { key, { 560, 420 }, { 660, 700 } };
    case SheetSizeKey::hooks:
    case SheetSizeKey::mcpServers:
        return { key, { 460, 560 }, { 720, 560 } };
    }
    return { key, { 460, 560 }, { 720, 560 } };
}

QString SheetSizeMemory::settingsKey(SheetSizeKey key)
{
    return QStringLiteral("sheetSize.") + sheetSizeKeyRawValue(key);
}

namespace {

// The shortest text that reads back as the same double, with ".0" on whole numbers.
QString numberText(double value)
{
    // These words read back through from_chars. They return early because the ".0" step below
    // would turn them into text that parseNumber rejects.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // to_chars picks the shorter of plain and exponent form: 720 gives "720" and becomes "720.0",
    // while 100000 gives "1e+05" and must stay as it is to remain readable.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> parseNumber(const QString &piece)
{
    const QByteArray bytes = piece.toLatin1();
    if (bytes.isEmpty() || piece.size() != bytes.size())
        return std::nullopt;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars takes a leading minus but no plus, so a plus is stepped over first.
    if (*begin == '+')
        ++begin;
    double value = 0;
    const auto result = std::from_chars(begin, end, value);
    // The whole piece must be a number: "560px" stops before the end and " 560" fails at the
    // space, since from_chars skips no blanks. A value out of a double's range fails as well.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return value;
}

// The minimum wins over the host. For hooks with nothing stored and a host of 600 x 500, the width
// is max(460, min(600, 720)) = 600 and the height is max(560, min(500, 560)) = 560.
double clampAxis(double minimum, double host, std::optional<double> stored, double fallback)
{
    double wanted = stored.value_or(fallback);
    // std::min(host, NaN) returns host, so without this test a stored "nan" would open the sheet
    // at the host's size. An infinite value needs no test, as min brings it down to the host.
    if (std::isnan(wanted) || wanted <= 0)
        return minimum;
    return std::max(minimum, std::min(host, wanted));
}

} // namespace

QString SheetSizeMemory::format(const QSizeF &size)
{
    return numberText(size.width()) + u',' + numberText(size.height());
}

std::optional<QSizeF> SheetSizeMemory::parse(const QString &text)
{
    // Empty parts are dropped before counting, so "720.0,,560.0" still parses while "720.0," does
    // not. Zero, negative and non-finite numbers pass here and are dealt with in clampAxis.
    const QStringList pieces = text.split(u',', Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<double> w = parseNumber(pieces[0]);
    const std::optional<double> h = parseNumber(pieces[1]);
    if (!w || !h)
        return std::nullopt;
    return QSizeF(*w, *h);
}

std::optional<QSizeF> SheetSizeMemory::stored(SheetSizeKey key, const SettingsFile &settings)
{
    const QVariant value = settings.value(settingsKey(key));
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return parse(value.toString());
}

void SheetSizeMemory::remember(const QSizeF &size, SheetSizeKey key, SettingsFile &settings)
{
    settings.setValue(settingsKey(key), format(size));
}

QSizeF SheetSizeMemory::openingSize(
    const ResizableSheetSize &size, const std::optional<QSizeF> &stored, const QSizeF &host)
{
    // The axes are judged apart: a stored "-5,600" opens at the minimum width but keeps 600 as the
    // wanted height.
    const std::optional<double> w = stored ? std::optional<double>(stored->width()) : std::nullopt;
    const std::optional<double> h = stored ? std::optional<double>(stored->height()) : std::nullopt;
    return { clampAxis(size.minSize.width(), host.width(), w, size.idealSize.width()),
        clampAxis(size.minSize.height(), host.height(), h, size.idealSize.height()) };
}

// Taking the larger value keeps the maximum from falling below the minimum when the host is
// smaller than the sheet's minimum.
QSizeF SheetSizeMemory::maximumSize(const ResizableSheetSize &size, const QSizeF &host)
{
    return { std::max(host.width(), size.minSize.width()), std::max(host.height(), size.minSize.height()) };
}

QSizeF SheetHostWindow::contentSize()
{
    QWidget *window = QApplication::activeWindow();
    // The sheet may already be the active window; measuring it would limit it by its own size, so
    // its parent's window is taken. A dialog without a parent is measured itself.
    if (window && window->isWindow() && (window->windowType() == Qt::Dialog || window->windowType() == Qt::Sheet)
        && window->parentWidget())
        window = window->parentWidget()->window();
    if (!window) {
        // Starting at -1 lets even a window of zero area be chosen. The product is taken in 64
        // bits so that large frames cannot overflow an int.
        qint64 bestArea = -1;
        for (QWidget *candidate : QApplication::topLevelWidgets()) {
            if (!candidate->isVisible())
                continue;
            const Qt::WindowType type = candidate->windowType();
            if (type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup || type == Qt::Tool || type == Qt::ToolTip)
                continue;
            const qint64 area = qint64(candidate->frameGeometry().width()) * candidate->frameGeometry().height();
            if (area > bestArea) {
                bestArea = area;
                window = candidate;
            }
        }
    }
    if (window)
        return QSizeF(window->size());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return QSizeF(screen->availableSize());
    return QSizeF(1200, 800);
}

// The sheet is the QObject parent and so deletes the frame. Settings and clock are kept as
// references and must outlive it.
ResizableSheetFrame::ResizableSheetFrame(QWidget *sheet, const ResizableSheetSize &size, SettingsFile &settings,
    Clock &clock, std::optional<QSizeF> hostSize)
    : QObject(sheet)
    , m_sheet(sheet)
    , m_size(size)
    , m_settings(settings)
    , m_clock(clock)
{
    const QSizeF host = hostSize.value_or(SheetHostWindow::contentSize());
    m_openingSize = SheetSizeMemory::openingSize(size, SheetSizeMemory::stored(size.key, settings), host);
    sheet->setObjectName(QStringLiteral("sheet.") + sheetSizeKeyRawValue(size.key));
    m_applying = true;
    sheet->setMinimumSize(size.minSize.toSize());
    // The limits use the same host as the opening size, so the resize that follows is not cut
    // short by the maximum.
    updateLimits(host);
    sheet->resize(m_openingSize.toSize());
    m_applying = false;
    // Installed last, so the sizing above does not pass through the filter and the opening size is
    // not stored as a choice.
    sheet->installEventFilter(this);
}

void ResizableSheetFrame::updateLimits(std::optional<QSizeF> hostSize)
{
    if (!m_sheet)
        return;
    const QSizeF host = hostSize.value_or(SheetHostWindow::contentSize());
    // Lowering the maximum can shrink a visible sheet at once, and the flag keeps that resize from
    // being stored. The earlier value is put back, not false, because the constructor calls this
    // with the flag already set.
    const bool before = m_applying;
    m_applying = true;
    m_sheet->setMaximumSize(SheetSizeMemory::maximumSize(m_size, host).toSize());
    m_applying = before;
}

bool ResizableSheetFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && event->type() == QEvent::Resize && !m_applying && m_sheet->isVisible()) {
        // Each resize replaces the pending write: with resizes at 0, 100 and 200 ms, a single
        // write follows at about 600 ms. The size is read when the timer fires, and nothing is
        // stored if the sheet is gone by then.
        m_settle.cancel();
        QPointer<QWidget> sheet = m_sheet;
        m_settle = m_clock.schedule(kResizeSettleMs, [this, sheet] {
            if (sheet)
                SheetSizeMemory::remember(QSizeF(sheet->size()), m_size.key, m_settings);
        });
    }
    // The event is only observed, so the sheet still handles its own resize.
    return false;
}

} // namespace halvery
