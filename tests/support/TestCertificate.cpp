/*
 * Makes a short-lived self-signed P-256 server identity in memory with OpenSSL and passes it to Qt
 * as PEM text. A server takes it through serverConfiguration, while ScopedTrust adds the
 * certificate to Qt's process-wide default configuration, so that clients built from that default
 * accept it. Failed checks throw std::runtime_error, and the owning pointers free the OpenSSL
 * objects on that way out too.
 */
#include "support/TestCertificate.h"

#include <QtNetwork/QHostAddress>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace halvery::test {

namespace {

// The free function is a template argument, so the deleter carries no state.
template <class T, void (*Free)(T *)> struct Deleter
{
    void operator()(T *p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

void addExtension(X509 *certificate, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate here, because it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    check(extension, "certificate extension");
    // X509_add_ext stores a copy, so the extension made above still has to be freed here.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

QByteArray pem(const std::function<int(BIO *)> &write)
{
    Bio bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()) == 1, "PEM");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The memory belongs to the BIO and goes with it on return, hence the deep copy.
    return QByteArray(data, qsizetype(size));
}

} // namespace

TestCertificate TestCertificate::generate(const QStringList &names)
{
    Key key(EVP_EC_gen("P-256"));
    check(bool(key), "key");
    Certificate certificate(X509_new());
    check(bool(certificate), "certificate");
    X509 *x = certificate.get();
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    // The mask keeps the low 31 bits, so the serial is never negative and fits a 32-bit long.
    ASN1_INTEGER_set(X509_get_serialNumber(x), long(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff));
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key.get());
    X509_NAME *name = X509_get_subject_name(x);
    const QByteArray commonName = names.value(0, QStringLiteral("halvery test")).toUtf8();
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_UTF8, reinterpret_cast<const uchar *>(commonName.constData()), -1, -1, 0);
    // The issuer name is copied from the subject, so this has to follow the common name entry.
    X509_set_issuer_name(x, name);
    QByteArray alternatives;
    for (const QString &entry : names) {
        if (!alternatives.isEmpty())
            alternatives += ',';
        alternatives += (QHostAddress(entry).isNull() ? "DNS:" : "IP:") + entry.toUtf8();
    }
    addExtension(x, NID_subject_alt_name, alternatives);
    addExtension(x, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(x, NID_key_usage, "critical,digitalSignature");
    addExtension(x, NID_ext_key_usage, "serverAuth");
    // Signing comes after every field and extension, since the signature covers them all; success
    // returns the signature's length, not 1.
    check(X509_sign(x, key.get(), EVP_sha256()) > 0, "signature");

    TestCertificate result;
    result.certificate = QSslCertificate(pem([&](BIO *bio) { return PEM_write_bio_X509(bio, x); }), QSsl::Pem);
    result.key = QSslKey(
        pem([&](BIO *bio) { return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
        QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
    check(!result.certificate.isNull() && !result.key.isNull(), "Qt could not read the generated identity");
    return result;
}

QSslConfiguration TestCertificate::serverConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // clients bring no certificate
    return configuration;
}

ScopedTrust::ScopedTrust(const QSslCertificate &certificate)
    : m_previous(QSslConfiguration::defaultConfiguration())
{
    QSslConfiguration trusting = m_previous;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

// Puts back the whole earlier configuration, so nested scopes must end in reverse order and other
// changes to the default made meanwhile are lost.
ScopedTrust::~ScopedTrust()
{
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

} // namespace halvery::test
