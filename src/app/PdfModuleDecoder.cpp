/*
 * PDF opening is passed on to a decoder made by a shared library, which is looked for on the first
 * request and then kept for later ones.
 */
#include "app/PdfModuleDecoder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QLoggingCategory>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcPdfModule, "io.corbelt.quorvane.pdf")

constexpr const char *kModuleName = "halvery_pdf.so";
} // namespace

PdfModuleDecoder::PdfModuleDecoder(QStringList modulePaths)
    : m_paths(std::move(modulePaths))
{
}

QStringList PdfModuleDecoder::defaultPaths()
{
    const QDir beside(QCoreApplication::applicationDirPath());
    return { beside.filePath(QString::fromLatin1(kModuleName)),
        QDir::cleanPath(beside.filePath(QStringLiteral(HALVERY_MODULE_DIR "/") + QString::fromLatin1(kModuleName))) };
}

void PdfModuleDecoder::load() const
{
    using Make = BoardMediaDecoder *(*)();
    QStringList errors;
    // The first path that both loads and has the factory function wins. Errors are gathered on the
    // way and logged only when no path is left.
    for (const QString &path : m_paths) {
        // Never unloaded: its documents live in the media cache until exit.
        QLibrary library(path);
        if (!library.load()) {
            errors.append(library.errorString());
            continue;
        }
        if (const auto make = reinterpret_cast<Make>(library.resolve("halvery_make_pdf_decoder"))) {
            // The decoder made by the module is owned here from now on.
            m_decoder.reset(make());
            return;
        }
        errors.append(library.errorString());
    }
    qCWarning(lcPdfModule) << "PDFs cannot be shown: no PDF module loaded:" << errors.join(QStringLiteral("; "));
}

std::shared_ptr<const BoardMediaDocument> PdfModuleDecoder::openPdf(const QByteArray &bytes) const
{
    // Threads opening their first PDFs together wait here until one load is done. A load that
    // found nothing also counts as done, so later calls return null without trying again.
    std::call_once(m_loaded, [this] { load(); });
    return m_decoder ? m_decoder->openPdf(bytes) : nullptr;
}

} // namespace halvery
