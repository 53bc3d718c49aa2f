#pragma once
// What the peers of every window-system backend share: the guard around the script's event
// handlers.
#include <exception>

#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"

namespace qvlc::platform {

// Errors raised inside event handlers are shown, and the program goes on.
template <class F> void SafeCall(F&& handler) {
    try {
        handler();
    } catch (const Exception& e) {
        Application().HandleException(e);
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
}

}  // namespace qvlc::platform
