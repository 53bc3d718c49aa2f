// The icon panel in the script window's corner, the host menu it opens, the
// code views and the About text.
#include "ui/XEvents.h"

#include <string>

#include "core/Diagnostics.h"
#include "libs/WinFunctions.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

namespace XEvents {

using platform::TColor;
using platform::TForm;
using platform::TMenuItem;

namespace {

constexpr int kPanelSize = 40;   // the icon panel is a square in the bottom-right corner
constexpr int kIconSize = 32;    // the icon inside it, scaled
constexpr int kIconMargin = 4;   // the icon's distance from the panel's edges

struct State {
    TForm* handlerWindow = nullptr;               // the script window the handlers work on
    platform::TPanel* menuPanel = nullptr;        // the newest icon panel
    platform::TImage* panelPicture = nullptr;     // the icon inside it
    TColor savedPanelColor = platform::clBtnFace; // the window's colour when the menu was built
    platform::TPopupMenu* hostMenu = nullptr;     // the newest host menu
};

State state;

const std::string kRuleLine(52, '-');
const std::string CR = "\r";

TMenuItem* MakeMenuItem(platform::TComponent* owner, const char* caption, platform::TNotifyEvent onClick) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    return item;
}

void RestorePanel();

platform::TPopupMenu* MakeHostMenu(TForm& window) {
    auto* menu = new platform::TPopupMenu(&window);
    // The panel is restored once the menu has closed, before the chosen entry's box opens.
    menu->OnClose = RestorePanel;
    TMenuItem* update = MakeMenuItem(menu, "Update form", nullptr);
    TMenuItem* stop = MakeMenuItem(menu, "Stop script", StopScriptClick);
    TMenuItem* code = MakeMenuItem(menu, "Script Code", nullptr);
    TMenuItem* linked = MakeMenuItem(menu, "Show procceded code", ShowLinkedCodeClick);
    TMenuItem* native = MakeMenuItem(menu, "Show native code", ShowNativeCodeClick);
    TMenuItem* about = MakeMenuItem(menu, "About Quorvel", AboutClick);
    menu->Add(update);
    menu->Add(stop);
    menu->Add(code);
    code->Add(linked);
    code->Add(native);
    menu->Add(about);
    return menu;
}

void RestorePanel() {
    if (!state.menuPanel) return;
    state.menuPanel->SetColor(state.savedPanelColor);
    state.menuPanel->SetBorderStyle(platform::TBorderStyle::bsNone);
}

}  // namespace

void BuildHostMenu(TForm& window) {
    auto* panel = new platform::TPanel(&window);
    auto* picture = new platform::TImage(panel);
    state.menuPanel = panel;
    state.panelPicture = picture;
    state.savedPanelColor = window.Color();
    state.hostMenu = MakeHostMenu(window);

    panel->SetCaption("");
    panel->SetParent(&window);
    panel->SetHeight(kPanelSize);
    panel->SetWidth(kPanelSize);
    panel->SetCtl3D(false);
    panel->SetBorderStyle(platform::TBorderStyle::bsNone);
    panel->SetBevelOuter(platform::TBevelCut::bvNone);
    panel->SetColor(platform::clWhite);
    panel->OnMouseEnter = MenuPanelEnter;
    panel->OnMouseLeave = MenuPanelLeave;

    picture->OnMouseEnter = MenuPanelEnter;
    picture->SetPicture(platform::Application().Icon());
    picture->SetParent(panel);
    picture->SetBounds(kIconMargin, kIconMargin, kIconSize, kIconSize);

    panel->SetTop(window.ClientHeight() - kPanelSize);
    panel->SetLeft(window.ClientWidth() - kPanelSize);
    picture->OnClick = MenuIconClick;
    panel->SetColor(window.Color());
    picture->SetStretch(true);

    state.handlerWindow = &window;
    window.OnResize = ScriptWindowResize;
}

void AppendLinesToMemo(platform::TMemo& memo, const MainCore12::TFILELOADED& lines, bool keep) {
    if (!keep) memo.Clear();
    const size_t taken =
        memo.AddLinesFrom(lines.size(), [&lines](size_t i) -> std::string_view { return lines[i].text; });
    if (taken < lines.size() && Diagnostics::DiagnosticsEnabled())
        Diagnostics::ReportIgnored("the memo is full (" + std::to_string(platform::TMemo::kCapacity) +
                                   " characters); " + std::to_string(lines.size() - taken) + " lines are not added");
}

void MenuPanelEnter() {
    if (!state.menuPanel) return;
    state.menuPanel->SetColor(platform::clYellow);
    state.menuPanel->SetBorderStyle(platform::TBorderStyle::bsSingle);
}

// Moving from the panel's margin onto the icon keeps the highlight.
void MenuPanelLeave() {
    if (!state.menuPanel || state.menuPanel->PointerInside()) return;
    RestorePanel();
}

// The window's Left and Top are its outer position, the panel's count from the
// client area, so the menu opens above and left of the panel by the frame.
void MenuIconClick() {
    if (!state.hostMenu || !state.handlerWindow || !state.menuPanel) return;
    state.hostMenu->Popup(state.handlerWindow->Left() + state.menuPanel->Left(),
                          state.handlerWindow->Top() + state.menuPanel->Top());
}

void ScriptWindowResize() {
    if (!state.handlerWindow || !state.menuPanel) return;
    state.menuPanel->SetTop(state.handlerWindow->ClientHeight() - kPanelSize);
    state.menuPanel->SetLeft(state.handlerWindow->ClientWidth() - kPanelSize);
}

void StopScriptClick() {
    if (state.handlerWindow) state.handlerWindow->Close();
}

void ShowLinkedCodeClick() { MainCore12::ShowLines(MainCore12::GetLinkedCode()); }

void ShowNativeCodeClick() { MainCore12::ShowLines(MainCore12::GetNativeCode()); }

std::string AboutText() {
    return "This is sample of Quorvel program." + CR +
           "Project is in beta state. Please dont real use!" + CR +
           kRuleLine + CR +
           "Using Quorvel Language version 1.2 or beta of this version" + CR +
           "Work platform " + WinFunctions::WindowsVersionName() + " " + CR +
           "Platform details: " + WinFunctions::WindowsVersionText() + CR +
           kRuleLine + CR +
           "Compiler written by the QVLC authors" + CR +
           "Copyright (C) the QVLC authors. Free to use, copy and change; no warranty." + CR +
           kRuleLine + CR +
           "Found an error? Please report it to the QVLC authors.";
}

void AboutClick() { platform::ShowMessage(AboutText()); }

platform::TPopupMenu* GetHostMenu() { return state.hostMenu; }

platform::TPanel* GetMenuPanel() { return state.menuPanel; }

void ResetEvents() { state = State(); }

}  // namespace XEvents
