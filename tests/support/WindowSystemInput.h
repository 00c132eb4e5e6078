#pragma once
// Input as the window system delivers the operator's: a window that a modal
// window blocks does not get it, as it would not on the screen (an event
// sent to a widget directly would bypass that).

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testing_support {

// A left click on the centre of `target` (a widget within a shown window).
inline void ClickAsTheOperator(QWidget* target) {
    QWidget* window = target->window();
    const QPoint at = target->mapTo(window, target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// Keys typed where the window system sends them now (its focus window).
inline void TypeAsTheOperator(const QString& text) {
    for (const QChar c : text)
        if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, c.toLatin1());
}

}  // namespace testing_support
