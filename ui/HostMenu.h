#pragma once
// The icon panel in the script window's corner, the host menu it opens, the code views
// and the About text. The handlers work on the session's window objects.
#include <string>

#include "core/Session.h"
#include "platform/Controls.h"

namespace qvlc::ui {

// Puts the icon panel into the window and makes the host menu it opens.
void BuildHostMenu(core::Session& session, platform::TForm& window);
// Adds the lines to the memo (after clearing it unless `keep`), as many as it holds.
void AppendLinesToMemo(core::Session& session, platform::TMemo& memo, const core::LineList& lines, bool keep);

// The icon panel's highlight while the pointer is over it (the pointer's enter and leave).
void MenuPanelEnter(core::Session& session);
void MenuPanelLeave(core::Session& session);
// The text of the "About Quorvel" box.
std::string AboutText();

}  // namespace qvlc::ui
