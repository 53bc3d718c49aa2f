#pragma once
// The host form class: the toolkit's form, with nothing added.
#include "platform/Controls.h"

class TForm1 : public qvlc::platform::TForm {
public:
    using qvlc::platform::TForm::TForm;
};
