/*
 * Builds the look from the preferences and the desktop scheme, and tells the views when it
 * changes. Both sources lead to refresh(), which gathers a full set of new values, compares it
 * with the stored one and publishes only a real difference. The installed look's signal is
 * forwarded through the single LookNotifier, so views need not reconnect when the look is
 * replaced. The reduced-motion flag is shared by all looks and holds what the last published
 * refresh read.
 */
#include "ui/theme/AppLook.h"

#include "ui/theme/AppPalette.h"
#include "ui/theme/DesktopMotion.h"
#include "platform/DesktopColorScheme.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

namespace halvery {

namespace {
// The desktop's animations switch as the current look last read it.
bool g_reducesMotion = false;
} // namespace

bool desktopReducesMotion()
{
    return g_reducesMotion;
}

namespace {

AppLook *g_current = nullptr;

} // namespace

AppLook::AppLook(AppearancePreferences *preferences, DesktopColorScheme *scheme, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_scheme(scheme)
{
    if (preferences)
        connect(preferences, &AppearancePreferences::changed, this, &AppLook::refresh);
    if (scheme)
        connect(scheme, &DesktopColorScheme::changed, this, &AppLook::refresh);
    refresh();
}

AppLook &AppLook::current()
{
    if (g_current)
        return *g_current;
    // Built on the first call made while no look is installed, and never deleted, so the returned
    // reference stays valid for the rest of the process.
    static MemoryAppearancePreferences *defaults = new MemoryAppearancePreferences;
    static MemoryColorScheme *scheme = new MemoryColorScheme(false);
    static AppLook *fallback = new AppLook(defaults, scheme);
    return *fallback;
}

void AppLook::setCurrent(AppLook *look)
{
    // Remembers the one forwarding link, so the previous look stops reaching the notifier before
    // the next is joined. On the first call it is empty and disconnecting it does nothing. The
    // look itself is not owned and must outlive its time as the current one.
    static QMetaObject::Connection connection;
    QObject::disconnect(connection);
    g_current = look;
    if (look)
        connection = QObject::connect(look, &AppLook::changed, &LookNotifier::instance(), &LookNotifier::changed);
    Q_EMIT LookNotifier::instance().changed();
}

LookNotifier &LookNotifier::instance()
{
    static LookNotifier notifier;
    return notifier;
}

void AppLook::refresh()
{
    AppTypography typography;
    // The overload with an explicit appearance is needed here: the other asks AppLook::current(),
    // which may be in the middle of constructing the fallback look that runs this very refresh.
    QColor accent = AppPalette::color(PaletteColor::accentBlue, false);
    bool animations = true;
    AppAppearance appearance = AppAppearance::system;
    if (m_preferences) {
        typography.family = m_preferences->fontFamily();
        typography.baseSize = m_preferences->fontSize();
        typography.dynamicScale = 1.0;
        typography.fontRegistrationCount = m_preferences->fontRegistrationCount();
        typography.codeFamily = m_preferences->codeFontFamily();
        // Text that does not parse leaves the default accent in place.
        if (const std::optional<ColorParts> parts = AppColorHex::components(m_preferences->accentColor()))
            accent = colorFromParts(*parts);
        animations = m_preferences->animationsEnabled();
        appearance = appearanceFromRaw(m_preferences->appearance()).value_or(AppAppearance::system);
    }
    bool dark = false;
    switch (appearance) {
    case AppAppearance::light:
        dark = false;
        break;
    case AppAppearance::dark:
        dark = true;
        break;
    case AppAppearance::system:
        dark = m_scheme && m_scheme->prefersDark();
        break;
    }
    const bool reducesMotion = m_scheme && !m_scheme->allowsAnimations();
    // Generation 0 means nothing has been published yet, so the first refresh goes through even
    // when every value equals its default.
    const bool differs = dark != m_isDark || typography != m_typography || accent != m_accent
        || animations != m_animationsEnabled || appearance != m_appearance || reducesMotion != g_reducesMotion
        || m_generation == 0;
    if (!differs)
        return;
    m_isDark = dark;
    m_typography = typography;
    m_accent = accent;
    m_animationsEnabled = animations;
    g_reducesMotion = reducesMotion;
    m_appearance = appearance;
    ++m_generation;
    if (m_appliesToApplication)
        applyToApplication();
    // Emitted last, so that slots already see the new values, generation and application palette.
    Q_EMIT changed();
}

void AppLook::applyToApplication()
{
    // Set before the application check, so a call made too early is still remembered and the next
    // refresh that finds a difference applies the look.
    m_appliesToApplication = true;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const QPalette palette = AppPalette::applicationPalette(m_isDark, m_accent);
    QGuiApplication::setPalette(palette);
    // A desktop theme may give some widget classes palettes of their own (the
    // menu bar and menus above all); those would keep the desktop's light or
    // dark look whatever the app's appearance is.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        for (const char *widgetClass : { "QMenuBar", "QMenu", "QAbstractButton", "QPushButton", "QToolButton",
                 "QCheckBox", "QRadioButton", "QComboBox", "QAbstractItemView", "QHeaderView", "QTabBar",
                 "QLineEdit", "QTextEdit", "QPlainTextEdit", "QLabel", "QGroupBox", "QMessageBoxLabel" })
            QApplication::setPalette(palette, widgetClass);
    }
    QGuiApplication::setFont(m_typography.font(TextStyle::body));
}

QFont appFont(TextStyle style, std::optional<FontWeight> weight, std::optional<FontDesign> design)
{
    return AppLook::current().font(style, weight, design);
}

} // namespace halvery
