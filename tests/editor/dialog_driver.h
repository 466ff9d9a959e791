#pragma once
// Driving dialogs as a user would in offscreen widget tests: controls by object name, and a hook that
// acts on the next modal dialog once it is shown.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vx::test {

template <typename T>
T* child(const QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Types the text into the widget key by key, any character included (QTest::keyClicks takes Latin-1
// only).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QString& character : text.split(QString(), Qt::SkipEmptyParts)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &release);
    }
}

// Runs the action on the next modal dialog other than `current` once it is shown (polled with a
// deadline); a dialog that never shows fails the test. A check that fails in the action leaves it early:
// the dialog is then closed, so the code that opened it goes on rather than waiting for the test's time
// to run out.
inline void whenModal(std::function<void(QDialog&)> action, QWidget* current = nullptr) {
    auto* timer = new QTimer(qApp); // deletes itself when done
    auto started = std::make_shared<qint64>(QDateTime::currentMSecsSinceEpoch());
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, started, current, action = std::move(action)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog != current && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            const QPointer<QDialog> shown(dialog);
            action(*dialog);
            if (QTest::currentTestFailed() && shown && shown->isVisible())
                shown->reject();
            return;
        }
        if (QDateTime::currentMSecsSinceEpoch() - *started > 5000) {
            timer->stop();
            timer->deleteLater();
            QFAIL("no modal dialog showed");
        }
    });
    timer->start(5);
}

} // namespace vx::test
