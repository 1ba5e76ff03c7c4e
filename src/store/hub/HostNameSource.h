#pragma once

// Where this computer's names come from: the pretty host name the user gave
// it (systemd's /etc/machine-info) and the network host name.

#include <QtCore/QString>

#include <optional>

namespace halvery {

class HostNameSource
{
public:
    virtual ~HostNameSource() = default;
    // The descriptive name ("Ana's Laptop"), or nothing when none is set.
    [[nodiscard]] virtual std::optional<QString> prettyHostName() const = 0;
    // The network host name of this machine.
    [[nodiscard]] virtual QString hostName() const = 0;

    // The live source of the process.
    static const HostNameSource &system();
};

// PRETTY_HOSTNAME of a machine-info file (the file hostnamectl writes), and
// QSysInfo's host name.
class SystemHostNames final : public HostNameSource
{
public:
    explicit SystemHostNames(QString machineInfoPath = QStringLiteral("/etc/machine-info"))
        : m_path(std::move(machineInfoPath))
    {
    }
    [[nodiscard]] std::optional<QString> prettyHostName() const override;
    [[nodiscard]] QString hostName() const override;

    // The PRETTY_HOSTNAME value of machine-info text (shell-style
    // assignments, optionally quoted); nothing when absent.
    [[nodiscard]] static std::optional<QString> prettyHostNameIn(const QByteArray &machineInfo);

private:
    QString m_path;
};

// Fixed names, for tests.
class FixedHostNames final : public HostNameSource
{
public:
    FixedHostNames(std::optional<QString> pretty, QString host)
        : m_pretty(std::move(pretty))
        , m_host(std::move(host))
    {
    }
    [[nodiscard]] std::optional<QString> prettyHostName() const override { return m_pretty; }
    [[nodiscard]] QString hostName() const override { return m_host; }

private:
    std::optional<QString> m_pretty;
    QString m_host;
};

} // namespace halvery
