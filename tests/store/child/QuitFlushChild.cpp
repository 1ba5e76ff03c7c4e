// Started by the quit-flush test: keeps the draft of one session for each of
// two servers unsaved, says "ready" and waits for SIGTERM.
//   store_quitflush_child <base folder>

#include "store/DraftQuitFlush.h"
#include "store/SnapshotFiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>

using namespace halvery;

namespace {

class FakeStore final : public DraftFlushTarget
{
public:
    FakeStore(QString folder, QString sessionId, QByteArray draft)
        : m_files(std::move(folder))
        , m_sessionId(std::move(sessionId))
        , m_draft(std::move(draft))
    {
    }
    void saveOpenDrafts() override
    {
        m_files.write(SnapshotFiles::fileId(m_sessionId) + QStringLiteral(".draft.json"), m_draft);
    }

private:
    SnapshotFiles m_files;
    QString m_sessionId;
    QByteArray m_draft;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString base = app.arguments().value(1);
    FakeStore first(base, QStringLiteral("s1"), R"({"text":"one","unsent":true})");
    FakeStore second(
        QDir(base).filePath(QStringLiteral("server-B")), QStringLiteral("s/2"), R"({"text":"two","unsent":true})");
    DraftQuitFlush::install([&] { return QList<DraftFlushTarget *> { &first, &second }; });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
