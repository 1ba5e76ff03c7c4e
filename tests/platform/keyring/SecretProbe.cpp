// One use of the desktop's secret store from a process of its own, as the
// app makes at start: "write SERVICE ACCOUNT" stores standard input,
// "read SERVICE ACCOUNT" prints the stored bytes in hex, "remove SERVICE
// ACCOUNT" deletes them. Exits 0 on success, 3 when there is nothing stored,
// 2 on a failure, saying what failed on standard error.

#include "platform/SecretStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace halvery;

namespace {

QCoro::Task<int> run(QString op, QString service, QString account)
{
    SystemSecretStore store;
    if (op == QLatin1String("write")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            co_return 2;
        const QByteArray data = in.readAll();
        // Named, not a braced temporary in the co_await: GCC 12 destroys an
        // aggregate built inside a co_await expression twice (its strings'
        // counts drop below their holders', freeing what the arguments hold).
        SecretItem item { service, account, data, QStringLiteral("probe") };
        try {
            co_await store.write(std::move(item));
        } catch (const KeychainError &error) {
            std::fprintf(stderr, "%s\n", error.what());
            co_return 2;
        }
        co_return 0;
    }
    if (op == QLatin1String("read")) {
        const SecretStore::ReadResult result = co_await store.read(service, account);
        switch (result.status) {
        case SecretStore::ReadStatus::Found:
            std::fprintf(stdout, "%s", result.data.toHex().constData());
            co_return 0;
        case SecretStore::ReadStatus::NotFound:
            co_return 3;
        case SecretStore::ReadStatus::Failed:
            std::fprintf(stderr, "read failed: %d\n", result.error);
            co_return 2;
        }
    }
    if (op == QLatin1String("remove")) {
        const int status = co_await store.remove(service, account);
        if (status != 0)
            std::fprintf(stderr, "remove failed: %d\n", status);
        co_return status == 0 ? 0 : 2;
    }
    std::fprintf(stderr, "unknown operation\n");
    co_return 2;
}

QCoro::Task<void> runAndQuit(QString op, QString service, QString account)
{
    const int code = co_await run(std::move(op), std::move(service), std::move(account));
    std::fflush(stdout);
    std::fflush(stderr);
    QCoreApplication::exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: %s write|read|remove SERVICE ACCOUNT\n", argv[0]);
        return 2;
    }
    QTimer::singleShot(0, &app, [&] { runAndQuit(args[1], args[2], args[3]); });
    return app.exec();
}
