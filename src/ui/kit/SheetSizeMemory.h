#pragma once

#include "net/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <optional>

class QWidget;

namespace halvery {

class SettingsFile;

// Sheets that remember their size.
enum class SheetSizeKey { newSession, settings, boardSettings, hooks, mcpServers };

[[nodiscard]] QString sheetSizeKeyRawValue(SheetSizeKey key);
[[nodiscard]] std::optional<SheetSizeKey> sheetSizeKeyFromRawValue(const QString &raw);

struct ResizableSheetSize
{
    SheetSizeKey key;
    QSizeF minSize;
    QSizeF idealSize; // the default size while nothing is stored
    bool operator==(const ResizableSheetSize &) const = default;

    // The size each sheet uses.
    [[nodiscard]] static ResizableSheetSize standard(SheetSizeKey key);
};

// Stored sizes: "sheetSize.<key>" holds "<width>,<height>" (720.0,560.0).
namespace SheetSizeMemory {
[[nodiscard]] QString settingsKey(SheetSizeKey key);
[[nodiscard]] std::optional<QSizeF> stored(SheetSizeKey key, const SettingsFile &settings);
void remember(const QSizeF &size, SheetSizeKey key, SettingsFile &settings);
[[nodiscard]] QString format(const QSizeF &size);
[[nodiscard]] std::optional<QSizeF> parse(const QString &text);
// Per axis: max(minimum, min(host, stored or default)); unusable stored values end in the limits.
[[nodiscard]] QSizeF openingSize(
    const ResizableSheetSize &size, const std::optional<QSizeF> &stored, const QSizeF &host);
[[nodiscard]] QSizeF maximumSize(const ResizableSheetSize &size, const QSizeF &host);
} // namespace SheetSizeMemory

// The content size of the window a sheet attaches to: the active window (its parent when it
// is itself a sheet or dialog), else the largest visible normal window, else the primary
// screen's available size, else 1200 x 800.
namespace SheetHostWindow {
[[nodiscard]] QSizeF contentSize();
} // namespace SheetHostWindow

// Gives a sheet window its remembered size within limits, names it "sheet.<key>", and
// stores its size when the person has finished resizing it (no resize for a short while;
// the desktop reports no end of a live resize).
class ResizableSheetFrame : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kResizeSettleMs = 400;

    ResizableSheetFrame(QWidget *sheet, const ResizableSheetSize &size, SettingsFile &settings, Clock &clock,
        std::optional<QSizeF> hostSize = std::nullopt);

    [[nodiscard]] QSizeF openingSize() const { return m_openingSize; }
    // Re-reads the host size for the maximum.
    void updateLimits(std::optional<QSizeF> hostSize = std::nullopt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_sheet;
    ResizableSheetSize m_size;
    SettingsFile &m_settings;
    Clock &m_clock;
    QSizeF m_openingSize;
    TimerHandle m_settle;
    bool m_applying = false;
};

} // namespace halvery
