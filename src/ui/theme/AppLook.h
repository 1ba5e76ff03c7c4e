#pragma once

#include "ui/theme/AppTypography.h"
#include "store/prefs/AppearancePreferences.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QColor>

namespace halvery {

class DesktopColorScheme;

// What every view reads to paint: appearance (dark or light), typography, accent colour
// and the animations flag, built from the stored preferences and the desktop's colour
// scheme. Views resolve palette colours and fonts from it at paint time and repaint on
// changed(); caches of measured layouts compare generation().
class AppLook : public QObject
{
    Q_OBJECT
public:
    AppLook(AppearancePreferences *preferences, DesktopColorScheme *scheme, QObject *parent = nullptr);

    // The look views use. A default light look exists before a window root installs one.
    [[nodiscard]] static AppLook &current();
    static void setCurrent(AppLook *look);

    [[nodiscard]] bool isDark() const { return m_isDark; }
    [[nodiscard]] const AppTypography &typography() const { return m_typography; }
    [[nodiscard]] QColor accent() const { return m_accent; }
    [[nodiscard]] bool animationsEnabled() const { return m_animationsEnabled; }
    [[nodiscard]] AppAppearance appearance() const { return m_appearance; }
    [[nodiscard]] quint64 generation() const { return m_generation; }
    // An animation's duration, or 0 (no animation) while animations are off.
    [[nodiscard]] int animationDuration(int ms) const { return m_animationsEnabled ? ms : 0; }

    [[nodiscard]] QFont font(TextStyle style, std::optional<FontWeight> weight = std::nullopt,
        std::optional<FontDesign> design = std::nullopt) const
    {
        return m_typography.font(style, weight, design);
    }

    // Sets the application's palette and body font from this look, now and on every change.
    void applyToApplication();

    // The stored choices the look is built from (none before a window root installs one).
    [[nodiscard]] AppearancePreferences *preferences() const { return m_preferences; }

    // Re-reads the preferences and the desktop scheme.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QPointer<AppearancePreferences> m_preferences;
    QPointer<DesktopColorScheme> m_scheme;
    bool m_isDark = false;
    AppTypography m_typography;
    QColor m_accent;
    bool m_animationsEnabled = true;
    AppAppearance m_appearance = AppAppearance::system;
    quint64 m_generation = 0;
    bool m_appliesToApplication = false;
};

// Re-emits changed() of whichever look is current, and once when the current look is
// replaced; kit views connect to it to repaint and re-measure.
class LookNotifier : public QObject
{
    Q_OBJECT
public:
    static LookNotifier &instance();

Q_SIGNALS:
    void changed();
};

// The app font of a text style in the current look.
[[nodiscard]] QFont appFont(
    TextStyle style, std::optional<FontWeight> weight = std::nullopt, std::optional<FontDesign> design = std::nullopt);

// The shared metric constants.
namespace AppMetrics {
inline constexpr TextStyle textCaption = TextStyle::caption;
}

} // namespace halvery
