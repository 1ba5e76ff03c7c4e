#pragma once

// A session's status light as an indicator (a pulsing dot, a symbol or a plain
// dot), followed in the full style by the light's title. A value painted by its
// host: sidebar rows paint it from their cached layouts, StatusBadgeView shows
// one on its own. The host supplies the animation time (StatusBadge::Motion).

#include "net/text/MarkedText.h"
#include "store/sidebar/StatusLight.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QFont>

#include <optional>

class QPainter;

namespace halvery {

struct SessionInfo;

struct StatusBadge
{
    enum class Style { full, compact };

    StatusLight light;
    Style style = Style::full;
    MarkedText text; // the light's long text: hover help and accessibility label
    std::optional<QString> requestID; // the pending permission request

    // What animates: the pulse of the working dots and the one bounce of the
    // permission symbol after a new request.
    struct Motion
    {
        qint64 elapsedMs = 0; // time of the pulse
        std::optional<qint64> bounceElapsedMs; // time since the request changed, none: no bounce
        bool animate = true; // false while the app's animations are off
    };

    static constexpr double kSpacing = 4;
    static constexpr double kWorkingDiameter = 11;
    static constexpr double kWorkingHalfPeriod = 0.7;
    static constexpr double kBackgroundHalfPeriod = 1.4;
    static constexpr double kSymbolSide = 13;
    static constexpr qint64 kBounceMs = 500;

    StatusBadge() = default;
    StatusBadge(StatusLight light, Style style, MarkedText text, std::optional<QString> requestID = std::nullopt);
    // For a session with a light the caller derived.
    StatusBadge(const SessionInfo &session, StatusLight light, Style style);

    bool operator==(const StatusBadge &) const = default;

    // The light's colour.
    [[nodiscard]] static AppColor color(StatusLight light);
    // Whether the indicator pulses (working and background lights).
    [[nodiscard]] bool pulses() const;
    // Whether a change of request id bounces the indicator.
    [[nodiscard]] bool bounces() const { return light == StatusLight::permission; }
    // The indicator's size (empty for a finished light).
    [[nodiscard]] QSizeF indicatorSize() const;
    // The whole badge in the caption font.
    [[nodiscard]] QSizeF size(const QFont &caption) const;
    // Paints the badge left-aligned and vertically centred in `rect`.
    void paint(QPainter &painter, const QRectF &rect, const QFont &caption, bool isDark, const Motion &motion) const;
    // The vertical offset of the bouncing symbol at `elapsedMs` into its bounce.
    [[nodiscard]] static double bounceOffset(qint64 elapsedMs);
};

} // namespace halvery
