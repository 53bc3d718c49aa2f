// Placeholder bodies until the module is built.
#include "ui/XEvents.h"

namespace XEvents {

void BuildHostMenu(platform::TForm&) {}
void AppendLinesToMemo(platform::TMemo&, const MainCore12::TFILELOADED&, bool) {}
void MenuPanelEnter() {}
void MenuPanelLeave() {}
void MenuIconClick() {}
void ScriptWindowResize() {}
void StopScriptClick() {}
void ShowLinkedCodeClick() {}
void ShowNativeCodeClick() {}
void AboutClick() {}
std::string AboutText() { return {}; }
platform::TPopupMenu* GetHostMenu() { return nullptr; }
platform::TPanel* GetMenuPanel() { return nullptr; }
void ResetEvents() {}

}  // namespace XEvents
