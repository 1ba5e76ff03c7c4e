#pragma once

// What the pairing code field keeps of typed or pasted text: ASCII digits
// only (other numerals, "½" or Arabic-Indic digits among them, are dropped),
// at most six. A code can be sent only when it has exactly six.

#include <QtCore/QString>

namespace halvery::PairingCodeInput {

inline constexpr int kLength = 6;

[[nodiscard]] inline QString digits(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            kept += c;
            if (kept.size() == kLength)
                break;
        }
    }
    return kept;
}

[[nodiscard]] inline bool isComplete(const QString &text)
{
    return text.size() == kLength && digits(text) == text;
}

} // namespace halvery::PairingCodeInput
