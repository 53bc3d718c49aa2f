#pragma once
// The design layer over a form's widget (Qt): a transparent child on top of every control.
#include "platform/Controls.h"
#include "platform/DesignLayer.h"

namespace qvlc::platform::qt {

// Puts the layer over the form (or repaints it when it is there); nullptr takes it away.
void ShowDesignOverlay(TForm& form, DesignLayerClient* client);

}  // namespace qvlc::platform::qt
