#include "event_loop.h"

#include <QCoreApplication>
#include <QTimer>

namespace quillon {

bool endsProgram(const std::function<void()>& action) {
    // Leaves the loop with 1 right after the action unless the action ended it first.
    QTimer leave;
    leave.setSingleShot(true);
    QObject::connect(&leave, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    QTimer::singleShot(0, &leave, [&] {
        leave.start(0);
        action();
    });
    return QCoreApplication::exec() == 0;
}

}  // namespace quillon
