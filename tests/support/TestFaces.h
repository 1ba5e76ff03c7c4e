#pragma once

// Other faces for a test run in a child (HALVERY_RUN_IN_CHILD): the tests'
// fontconfig file with one installed face added and made the generic
// sans-serif, the app's own face. The line spacings of the suite's DejaVu
// faces are all but whole pixels at the app's sizes; most desktop faces'
// are not.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

namespace halvery::test {

// Noto Sans, as fonts-noto-core installs it (scripts/deps.sh).
inline const QString kNotoSansFile = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// The environment of a child whose sans-serif face is `family` from `file`,
// its fontconfig file written into `dir`; empty when the tests' own file
// cannot be read.
inline QProcessEnvironment environmentWithFace(const QTemporaryDir &dir, const QString &file, const QString &family)
{
    QFile base(qEnvironmentVariable("FONTCONFIG_FILE"));
    if (!base.open(QIODevice::ReadOnly))
        return {};
    QString conf = QString::fromUtf8(base.readAll());
    const QString faces = dir.filePath(QStringLiteral("faces"));
    QDir().mkpath(faces);
    QFile::link(file, faces + u'/' + QFileInfo(file).fileName());
    conf.replace(QStringLiteral("</fontconfig>"), QStringLiteral("  <dir>%1</dir>\n</fontconfig>").arg(faces));
    // Before DejaVu Sans wherever the generic sans faces name it.
    conf.replace(QStringLiteral("<prefer><family>DejaVu Sans</family></prefer>"),
        QStringLiteral("<prefer><family>%1</family><family>DejaVu Sans</family></prefer>").arg(family));
    conf.replace(QRegularExpression(QStringLiteral("<cachedir>[^<]*</cachedir>")),
        QStringLiteral("<cachedir>%1</cachedir>").arg(dir.filePath(QStringLiteral("cache"))));
    QFile out(dir.filePath(QStringLiteral("fonts.conf")));
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(conf.toUtf8());
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), out.fileName());
    return environment;
}

} // namespace halvery::test
