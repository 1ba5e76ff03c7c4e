#pragma once

// A TLS identity made when a test runs: an EC P-256 key and a self-signed
// certificate for the given host names and IP addresses, valid for a day.
// Nothing is written to disk; the key lives only in the test's memory.
//
// ScopedTrust adds certificates to the TLS configuration that every new
// socket and network request of the process starts from (Qt's default
// configuration, which the client uses as it is) and restores the earlier
// one when it goes: certificate checks stay on, only this certificate is
// trusted besides the system's.

#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

namespace halvery::test {

struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    // Subject names: DNS names and IP addresses (as text).
    [[nodiscard]] static TestCertificate generate(
        const QStringList &names = { QStringLiteral("127.0.0.1"), QStringLiteral("localhost") });
    // A server-side TLS configuration presenting this identity.
    [[nodiscard]] QSslConfiguration serverConfiguration() const;
};

class ScopedTrust
{
public:
    explicit ScopedTrust(const QSslCertificate &certificate);
    ~ScopedTrust();
    ScopedTrust(const ScopedTrust &) = delete;
    ScopedTrust &operator=(const ScopedTrust &) = delete;

private:
    QSslConfiguration m_previous;
};

} // namespace halvery::test
