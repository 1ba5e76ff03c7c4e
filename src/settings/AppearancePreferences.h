/*
 * Offers the appearance choices as a read-only interface with a single change signal, plus one
 * implementation that holds them in memory and one that reads a settings store. The signal carries
 * no value, so a listener calls the getters again to learn what is different. Two free functions
 * convert between the enum and the text that the interface hands out.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QSettings;

namespace halvery {

enum class AppAppearance { system, light, dark };

[[nodiscard]] QString appAppearanceRawValue(AppAppearance appearance);
// None for any text that is not one of the three raw values, the empty string included.
[[nodiscard]] std::optional<AppAppearance> appAppearanceFromRawValue(const QString &raw);

// The stored appearance choices the look is built from. The settings store of the app
// implements it; SettingsAppearancePreferences reads QSettings directly until then, and
// MemoryAppearancePreferences serves tests.
class AppearancePreferences : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual bool animationsEnabled() const = 0;
    // This is raw text, not the enum, and neither implementation checks it; a caller converting it
    // with appAppearanceFromRawValue() has to handle none.
    [[nodiscard]] virtual QString appearance() const = 0;
    [[nodiscard]] virtual QString fontFamily() const = 0;
    [[nodiscard]] virtual QString codeFontFamily() const = 0;
    // Both implementations give 0 when no size has been set, so 0 must not be taken as a real
    // size.
    [[nodiscard]] virtual double fontSize() const = 0;
    [[nodiscard]] virtual QString accentColor() const = 0;
    [[nodiscard]] virtual qint64 fontRegistrationCount() const = 0;

Q_SIGNALS:
    void changed();
};

// Every setter goes through assign(), so listeners are called only when a value really differs.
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
    // The field is stored before the signal goes out, so a slot already reads the new value.
    // Setting the size from 0 to 14 emits once; setting 14 again emits nothing.
    template <typename T> void assign(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    // These defaults equal what SettingsAppearancePreferences returns for missing keys; change
    // both together.
    bool m_animationsEnabled = true;
    QString m_appearance = QStringLiteral("system");
    QString m_fontFamily;
    QString m_codeFontFamily;
    double m_fontSize = 0;
    QString m_accentColor;
    qint64 m_fontRegistrationCount = 0;
};

// Reads the keys "animationsEnabled", "appearance", "fontFamily", "codeFontFamily",
// "fontSize", "accentColor" and "fontRegistrationCount" from a QSettings store.
// Writers call reload() (or the store emits changed()) after writing.
class SettingsAppearancePreferences final : public AppearancePreferences
{
    Q_OBJECT
public:
    // Takes ownership of the store, which must not be null: the getters and reload() use it
    // without a test.
    explicit SettingsAppearancePreferences(std::unique_ptr<QSettings> settings, QObject *parent = nullptr);
    ~SettingsAppearancePreferences() override;

    bool animationsEnabled() const override;
    QString appearance() const override;
    QString fontFamily() const override;
    QString codeFontFamily() const override;
    double fontSize() const override;
    QString accentColor() const override;
    qint64 fontRegistrationCount() const override;

    // Emits changed() even when the sync brought nothing new.
    void reload();

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace halvery
