#pragma once

#include <QtCore/QObject>
#include <QtDBus/QDBusVariant>

#include <optional>

namespace halvery {

// Whether the desktop prefers dark: the freedesktop settings portal's
// org.freedesktop.appearance color-scheme when it answers, else the lightness of the
// desktop's palette. Followed live.
class DesktopColorScheme : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual bool prefersDark() const = 0;
    // Whether the desktop lets apps animate (on when it does not say).
    [[nodiscard]] virtual bool allowsAnimations() const { return true; }

Q_SIGNALS:
    void changed();
};

class MemoryColorScheme final : public DesktopColorScheme
{
    Q_OBJECT
public:
    explicit MemoryColorScheme(bool dark = false, QObject *parent = nullptr)
        : DesktopColorScheme(parent)
        , m_dark(dark)
    {
    }
    bool prefersDark() const override { return m_dark; }
    bool allowsAnimations() const override { return m_animations; }
    void setAllowsAnimations(bool allows)
    {
        if (allows == m_animations)
            return;
        m_animations = allows;
        Q_EMIT changed();
    }
    void setPrefersDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        Q_EMIT changed();
    }

private:
    bool m_dark;
    bool m_animations = true;
};

class PortalColorScheme final : public DesktopColorScheme
{
    Q_OBJECT
public:
    explicit PortalColorScheme(QObject *parent = nullptr);
    bool prefersDark() const override;
    bool allowsAnimations() const override { return m_animations.value_or(true); }

    // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything else) no preference.
    [[nodiscard]] static std::optional<bool> darkFromPortalValue(uint value);

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setPortalPreference(std::optional<bool> dark);
    [[nodiscard]] static bool paletteLooksDark();

    void readAnimations();

    std::optional<bool> m_portal;
    std::optional<bool> m_animations; // org.gnome.desktop.interface enable-animations
    bool m_paletteDark = false;
};

} // namespace halvery
