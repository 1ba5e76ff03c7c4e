#include "store/hub/HostNameSource.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>

namespace halvery {

const HostNameSource &HostNameSource::system()
{
    static const SystemHostNames names;
    return names;
}

std::optional<QString> SystemHostNames::prettyHostName() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The file is a handful of short lines; anything larger is not it.
    return prettyHostNameIn(file.read(64 * 1024));
}

QString SystemHostNames::hostName() const
{
    return QSysInfo::machineHostName();
}

std::optional<QString> SystemHostNames::prettyHostNameIn(const QByteArray &machineInfo)
{
    static const QByteArray key = "PRETTY_HOSTNAME=";
    std::optional<QString> found;
    for (QByteArray line : machineInfo.split('\n')) {
        line = line.trimmed();
        if (!line.startsWith(key))
            continue;
        const QByteArray raw = line.mid(key.size());
        // Shell-style value: runs of plain, "double" (backslash escapes) and
        // 'single' quoted text.
        QByteArray value;
        char quote = 0;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const char c = raw[i];
            if (quote == '\'') {
                if (c == '\'')
                    quote = 0;
                else
                    value += c;
            } else if (quote == '"') {
                if (c == '"')
                    quote = 0;
                else if (c == '\\' && i + 1 < raw.size())
                    value += raw[++i];
                else
                    value += c;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '\\' && i + 1 < raw.size()) {
                value += raw[++i];
            } else {
                value += c;
            }
        }
        found = QString::fromUtf8(value); // the last assignment wins, as in a shell
    }
    return found;
}

} // namespace halvery
