#include "store/images/ImageWorkers.h"

#include <QtCore/QThread>
#include <QtCore/QThreadPool>

namespace halvery {

QThreadPool &imageWorkers()
{
    // Never destroyed: jobs may still release pixels while the app ends.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        made->setObjectName(QStringLiteral("image workers"));
        return made;
    }();
    return *pool;
}

} // namespace halvery
