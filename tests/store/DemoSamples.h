#pragma once

// Helpers for the demo stack tests: a folder of hand-made fixture files and
// the messages a source has yielded so far.

#include "wire/messages/ServerToApp.h"
#include "store/demo/FixtureMessageSource.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

namespace halvery::test {

struct FixtureFolder
{
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    [[nodiscard]] QString path() const { return dir.path(); }
    QTemporaryDir dir;
};

inline QList<ServerToApp> drained(FixtureMessageSource &source)
{
    QList<ServerToApp> out;
    while (std::optional<ServerToApp> m = source.messages().tryNext())
        out.append(std::move(*m));
    return out;
}

inline QStringList typesOf(const QList<ServerToApp> &messages)
{
    QStringList out;
    for (const ServerToApp &m : messages)
        out.append(m.type());
    return out;
}

} // namespace halvery::test
