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

void MenuPanelEnter(core::Session& session);
void MenuPanelLeave(core::Session& session);
void MenuIconClick(core::Session& session);
// The panel pressed from the keyboard (or by an assistive client): the menu opens with its first
// entry highlighted.
void MenuPanelPress(core::Session& session);
void OpenHostMenu(core::Session& session, bool byKeyboard);
void ScriptWindowResize(core::Session& session);
void StopScriptClick(core::Session& session);
void ShowLinkedCodeClick(const core::Session& session);
void ShowNativeCodeClick(const core::Session& session);
void AboutClick();
std::string AboutText();

}  // namespace qvlc::ui
