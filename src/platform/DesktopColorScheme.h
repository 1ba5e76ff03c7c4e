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
    void setPrefersDark(bool dark)
    {
        if (dark == m_dark)
            return;
        m_dark = dark;
        Q_EMIT changed();
    }

private:
    bool m_dark;
};

class PortalColorScheme final : public DesktopColorScheme
{
    Q_OBJECT
public:
    explicit PortalColorScheme(QObject *parent = nullptr);
    bool prefersDark() const override;

    // The portal's value: 1 prefers dark, 2 prefers light, 0 (or anything else) no preference.
    [[nodiscard]] static std::optional<bool> darkFromPortalValue(uint value);

private Q_SLOTS:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setPortalPreference(std::optional<bool> dark);
    [[nodiscard]] static bool paletteLooksDark();

    std::optional<bool> m_portal;
    bool m_paletteDark = false;
};

} // namespace halvery
