#pragma once
// The icon panel, host menu, code views and About text.
#include "core/MainCore12.h"
#include "platform/Controls.h"

namespace XEvents {

void BuildHostMenu(platform::TForm& window);
void AppendLinesToMemo(platform::TMemo& memo, const MainCore12::TFILELOADED& lines, bool keep);

void MenuPanelEnter();
void MenuPanelLeave();
void MenuIconClick();
void ScriptWindowResize();
void StopScriptClick();
void ShowLinkedCodeClick();
void ShowNativeCodeClick();
void AboutClick();
std::string AboutText();

// The newest host menu, or nullptr before any form object.
platform::TPopupMenu* GetHostMenu();
platform::TPanel* GetMenuPanel();

void ResetEvents();

}  // namespace XEvents
