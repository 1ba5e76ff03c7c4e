#pragma once

#include "store/prefs/AppPreferences.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace halvery {

class Preferences;

// The stored appearance choices the look is built from: StoredAppearancePreferences reads
// them from the app's preferences, MemoryAppearancePreferences serves tests.
class AppearancePreferences : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool animationsEnabled() const = 0;
    [[nodiscard]] virtual QString appearance() const = 0;
    [[nodiscard]] virtual QString fontFamily() const = 0;
    [[nodiscard]] virtual QString codeFontFamily() const = 0;
    [[nodiscard]] virtual double fontSize() const = 0;
    [[nodiscard]] virtual QString accentColor() const = 0;
    [[nodiscard]] virtual qint64 fontRegistrationCount() const = 0;

Q_SIGNALS:
    void changed();
};

class MemoryAppearancePreferences final : public AppearancePreferences
{
    Q_OBJECT
public:
    using AppearancePreferences::AppearancePreferences;

    bool animationsEnabled() const override { return m_animationsEnabled; }
    QString appearance() const override { return m_appearance; }
    QString fontFamily() const override { return m_fontFamily; }
    QString codeFontFamily() const override { return m_codeFontFamily; }
    double fontSize() const override { return m_fontSize; }
    QString accentColor() const override { return m_accentColor; }
    qint64 fontRegistrationCount() const override { return m_fontRegistrationCount; }

    void setAnimationsEnabled(bool value) { assign(m_animationsEnabled, value); }
    void setAppearance(const QString &value) { assign(m_appearance, value); }
    void setFontFamily(const QString &value) { assign(m_fontFamily, value); }
    void setCodeFontFamily(const QString &value) { assign(m_codeFontFamily, value); }
    void setFontSize(double value) { assign(m_fontSize, value); }
    void setAccentColor(const QString &value) { assign(m_accentColor, value); }
    void setFontRegistrationCount(qint64 value) { assign(m_fontRegistrationCount, value); }

private:
    template <typename T> void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    bool m_animationsEnabled = true;
    QString m_appearance = QStringLiteral("system");
    QString m_fontFamily;
    QString m_codeFontFamily;
    double m_fontSize = 0;
    QString m_accentColor;
    qint64 m_fontRegistrationCount = 0;
};

// Reads the keys "animationsEnabled", "appearance", "fontFamily", "codeFontFamily",
// "fontSize", "accentColor" and "fontRegistrationCount" from the app's preferences
// (AppPreferences::shared() unless given). Values of the wrong type read as their defaults.
// The preferences file does not signal changes: whoever writes these keys (the appearance
// settings page) calls reload(), which tells the look.
class StoredAppearancePreferences final : public AppearancePreferences
{
    Q_OBJECT
public:
    explicit StoredAppearancePreferences(std::shared_ptr<Preferences> preferences = nullptr, QObject *parent = nullptr);

    bool animationsEnabled() const override;
    QString appearance() const override;
    QString fontFamily() const override;
    QString codeFontFamily() const override;
    double fontSize() const override;
    QString accentColor() const override;
    qint64 fontRegistrationCount() const override;

    void reload();

private:
    std::shared_ptr<Preferences> m_preferences;
};

} // namespace halvery
