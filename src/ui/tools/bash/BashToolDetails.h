#pragma once

// The details of an expanded Bash call in the tool rows, 4 points apart: the command
// block, a note when the input was cut, the output block (the exit code split off the
// result; a failed call with no output shows only its exit line) and a note when the
// output was cut. A call without a result shows neither output nor exit code.

#include "ui/tools/bash/BashCommandBlock.h"
#include "ui/tools/bash/BashOutputBlock.h"

namespace halvery {

class BashToolDetails final : public BashElement
{
public:
    QString command;
    std::optional<QString> result;
    bool isError = false;
    std::optional<qint64> inputCutAt;
    std::optional<qint64> resultCutAt;
    std::function<QString()> onCopyCommand;
    std::function<QString()> onCopyOutput;
    bool showsAllLines = false;
    std::function<void()> onShowAllLines;

    double layOut(double width, const BashViewStyle &style) override;
    void paint(QPainter &painter, QPointF origin, double nowMs) const override;
    [[nodiscard]] QList<Button> buttons() const override;
    [[nodiscard]] QList<const ChatTextElement *> texts() const override;
    void place(QPointF origin) override;

    [[nodiscard]] const BashCommandBlock *commandBlock() const { return m_hasCommand ? &m_command : nullptr; }
    [[nodiscard]] const BashOutputBlock *outputBlock() const { return m_hasOutput ? &m_output : nullptr; }
    // "Cut at 12,345 characters".
    [[nodiscard]] static QString cutText(qint64 at);

private:
    struct Part
    {
        BashElement *element = nullptr; // or a cut note
        QString note;
        QRectF rect;
    };
    [[nodiscard]] QList<Part> parts() const;
    void syncHover() const;

    mutable BashCommandBlock m_command;
    mutable BashOutputBlock m_output;
    bool m_hasCommand = false;
    bool m_hasOutput = false;
    QList<Part> m_parts;
};

} // namespace halvery
