#pragma once
// The host form class: the toolkit's form, with nothing added.
#include "platform/Controls.h"

namespace qvlc::app {

class TForm1 : public platform::TForm {
public:
    using platform::TForm::TForm;
};

}  // namespace qvlc::app
