/*
 * Holds one refusal as a plain value: a kind, plus the file name and server text where that kind
 * needs them. The factories fill the fields that bannerMessage() later reads for the same kind, so
 * a new kind needs both a factory and a case there.
 */
#pragma once

// Why files could not be attached to a draft, with the banner text shown.

#include <QtCore/QString>

#include <variant>

namespace halvery {

struct FileAttachmentError
{
    enum class Kind { unreadable, tooLarge, uploadFailed, offline, tooMany, notAttachable };

    static constexpr qint64 kMaxFiles = 8;
    static constexpr qint64 kMaxFileBytes = 33'554'432; // 32 MiB, that size included

    // The factories brace-initialise by position, so the order of these three fields matters.
    Kind kind = Kind::unreadable;
    QString name; // unreadable, tooLarge, uploadFailed
    QString message; // uploadFailed

    static FileAttachmentError unreadable(QString name) { return { Kind::unreadable, std::move(name), {} }; }
    static FileAttachmentError tooLarge(QString name) { return { Kind::tooLarge, std::move(name), {} }; }
    static FileAttachmentError uploadFailed(QString name, QString message)
    {
        return { Kind::uploadFailed, std::move(name), std::move(message) };
    }
    static FileAttachmentError offline() { return { Kind::offline, {}, {} }; }
    static FileAttachmentError tooMany() { return { Kind::tooMany, {}, {} }; }
    static FileAttachmentError notAttachable() { return { Kind::notAttachable, {}, {} }; }

    [[nodiscard]] QString bannerMessage() const
    {
        switch (kind) {
        case Kind::unreadable:
            return name + QStringLiteral(" could not be read");
        case Kind::tooLarge:
            // arg() binds to the literal before the name is joined on, so a "%1" inside a file
            // name stays as it is. The number is 33,554,432 / 1,048,576 = 32.
            return name + QStringLiteral(" is over %1 MB").arg(kMaxFileBytes / (1024 * 1024));
        case Kind::uploadFailed:
            return name + QStringLiteral(" did not upload: ") + message;
        case Kind::offline:
            return QStringLiteral("Files need the server: reconnect, then attach again");
        case Kind::tooMany:
            return QStringLiteral("A message holds at most %1 files").arg(kMaxFiles);
        case Kind::notAttachable:
            return QStringLiteral("Only images, videos and files can be attached");
        }
        // Reached only by a value outside the enumerators; with no default case, a compiler can
        // warn about an unhandled kind.
        return {};
    }

    // Name and message count too: the same refusal for two differently named files compares
    // unequal.
    bool operator==(const FileAttachmentError &) const = default;
};

} // namespace halvery
