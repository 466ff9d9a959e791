#pragma once
// Answers a modal window from the event loop: `action` gets the first modal window of type T once it
// is up. It polls with a timer rather than waiting in a loop of its own, so it never holds up the
// event handling of the code that opened the window.

#include <QApplication>
#include <QTimer>

#include <functional>

namespace vx::test {

template <typename T>
void whenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

} // namespace vx::test
