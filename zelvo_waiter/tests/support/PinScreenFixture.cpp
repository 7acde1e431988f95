/*
 * Reads the login's outcome from both ends: the error label and banner found by key in the window,
 * and the PIN in the last login request's body.
 */
#include "PinScreenFixture.h"

#include <QLabel>

namespace waitertest {

QString PinScreenFixture::errorText() const {
    auto *label = uitest::byKey<QLabel>(&window, "waiter_pin_error_text");
    return label ? label->text() : QString();
}

bool PinScreenFixture::errorShown() const {
    return uitest::byKey(&window, "waiter_pin_error_banner") != nullptr;
}

QString PinScreenFixture::pinSent() const {
    return master.lastRequest("POST", waiterAuthPath()).json().value("pin").toString();
}

} // namespace waitertest
