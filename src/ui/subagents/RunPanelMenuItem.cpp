/*
 * Makes the entries of a run panel's copy menu: copy() picks the id and symbol by the item's kind,
 * copyOutput() uses fixed ones, and both leave the clipboard alone until the entry is chosen.
 */
#include "ui/subagents/RunPanelMenuItem.h"

#include "ui/kit/Clipboard.h"


namespace halvery {

namespace {

struct CopyLook
{
    const char *id;
    const char *systemImage;
};

CopyLook copyLook(SessionCopyItem::Kind kind)
{
    switch (kind) {
    case SessionCopyItem::Kind::sessionRef:
        return { "session-ref", "doc.on.doc" };
    case SessionCopyItem::Kind::claudeCodeID:
        return { "session-id", "number" };
    case SessionCopyItem::Kind::boardPath:
        return { "board-path", "doc.text" };
    case SessionCopyItem::Kind::agentID:
        return { "agent-id", "number" };
    case SessionCopyItem::Kind::agentTranscript:
        return { "agent-transcript", "doc.text" };
    }
    // The switch has no default, so compilers can warn of an unhandled kind; a value outside the
    // enum gets the session reference's look.
    return { "session-ref", "doc.on.doc" };
}

} // namespace

RunPanelMenuItem RunPanelMenuItem::copy(const SessionCopyItem &item)
{
    const CopyLook look = copyLook(item.kind);
    RunPanelMenuItem entry;
    entry.id = QString::fromLatin1(look.id);
    entry.title = item.title();
    entry.systemImage = QString::fromLatin1(look.systemImage);
    entry.copied = item;
    entry.action = [item] { Clipboard::copyText(item.copyText()); };
    return entry;
}

RunPanelMenuItem RunPanelMenuItem::copyOutput(std::function<std::optional<QString>()> text)
{
    RunPanelMenuItem entry;
    entry.id = QStringLiteral("copy-output");
    entry.title = QStringLiteral("Copy output");
    entry.systemImage = QStringLiteral("doc.on.doc");
    // Entries compare without their action, so two of these are equal whatever their functions
    // return; the text is read only when the entry is chosen.
    entry.action = [text = std::move(text)] { Clipboard::copyText(text ? text().value_or(QString()) : QString()); };
    return entry;
}

} // namespace halvery
