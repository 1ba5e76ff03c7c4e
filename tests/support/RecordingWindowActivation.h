#pragma once

// Window activation in memory: records what was asked, and activates the
// window through Qt as the offscreen platform allows.

#include "platform/WindowActivation.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtGui/QWindow>

namespace halvery::test {

class RecordingWindowActivation final : public WindowActivation
{
public:
    struct Activation
    {
        QPointer<QWindow> window;
        StartupToken startup;
    };

    void activate(QWindow &window, const StartupToken &startup) override
    {
        activations.append(Activation { &window, startup });
        window.requestActivate();
    }
    void completeStartup(const StartupToken &startup) override { completed.append(startup); }

    QList<Activation> activations;
    QList<StartupToken> completed;
};

} // namespace halvery::test
