#include "gui/input_hold.hpp"

#include <QCoreApplication>
#include <QEvent>

namespace {

// What the user does with pointer, keys, touch and pen, as the window system hands it to a
// window. The widgets' own events are made from these, so holding them holds everything.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

}  // namespace

InputHold::InputHold() {
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold() {
    release();
}

void InputHold::release() {
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [target, event] : held) {
        // A window that went away meanwhile takes nothing.
        if (target) QCoreApplication::postEvent(target, event.release());
    }
    held.clear();
}

bool InputHold::eventFilter(QObject* target, QEvent* event) {
    if (!target->isWindowType() || !isUserInput(event->type())) return false;
    held.emplace_back(target, event->clone());
    return true;
}
