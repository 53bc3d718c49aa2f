#pragma once
// The design layer over a form's widget (Qt): a transparent child on top of every control.
#include "platform/Controls.h"
#include "platform/DesignLayer.h"

#include <string>

class QWidget;

namespace qvlc::platform::qt {

// Puts the layer over the form (or repaints it when it is there); nullptr takes it away.
void ShowDesignOverlay(TForm& form, DesignLayerClient* client);
// The name of the object the layer over a form's widget has selected; "" for none (or no layer).
std::string DesignSelectionOf(const QWidget* form);

}  // namespace qvlc::platform::qt
