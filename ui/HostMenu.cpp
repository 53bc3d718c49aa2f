// The icon panel in the script window's corner, the host menu it opens, the
// code views and the About text.
#include "ui/HostMenu.h"

#include <string>

#include "core/Lint.h"
#include "libs/WindowsVersion.h"
#include "platform/Dialogs.h"

namespace qvlc::ui {

using platform::TColor;
using platform::TForm;
using platform::TMenuItem;
using core::Session;
using core::WindowObjects;

namespace {

constexpr int kPanelSize = 40;   // the icon panel is a square in the bottom-right corner
constexpr int kIconSize = 32;    // the icon inside it, scaled
constexpr int kIconMargin = 4;   // the icon's distance from the panel's edges

const std::string kRuleLine(52, '-');
const std::string CR = "\r";

TMenuItem* MakeMenuItem(platform::TComponent* owner, const char* caption, platform::TNotifyEvent onClick) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->OnClick = std::move(onClick);
    return item;
}

void RestorePanel(WindowObjects& state);
// The handlers of the icon, the window and the menu's entries.
void MenuIconClick(Session& session);
void MenuPanelPress(Session& session);
void OpenHostMenu(Session& session, bool byKeyboard);
void ScriptWindowResize(Session& session);
void StopScriptClick(Session& session);
void ShowLinkedCodeClick(const Session& session);
void ShowNativeCodeClick(const Session& session);
void AboutClick();

platform::TPopupMenu* MakeHostMenu(Session& session, TForm& window) {
    auto* menu = new platform::TPopupMenu(&window);
    // The panel is restored once the menu has closed, before the chosen entry's box opens.
    menu->OnClose = [&session] { RestorePanel(session.objects); };
    TMenuItem* update = MakeMenuItem(menu, "Update form", nullptr);
    TMenuItem* stop = MakeMenuItem(menu, "Stop script", [&session] { StopScriptClick(session); });
    TMenuItem* code = MakeMenuItem(menu, "Script Code", nullptr);
    TMenuItem* linked = MakeMenuItem(menu, "Show procceded code", [&session] { ShowLinkedCodeClick(session); });
    TMenuItem* native = MakeMenuItem(menu, "Show native code", [&session] { ShowNativeCodeClick(session); });
    TMenuItem* about = MakeMenuItem(menu, "About Quorvel", AboutClick);
    menu->Add(update);
    menu->Add(stop);
    menu->Add(code);
    code->Add(linked);
    code->Add(native);
    menu->Add(about);
    return menu;
}

void RestorePanel(WindowObjects& state) {
    if (!state.menuPanel) return;
    state.menuPanel->SetColor(state.savedPanelColor);
    state.menuPanel->SetBorderStyle(platform::TBorderStyle::bsNone);
}

// Shows the lines in one modal message box, joined by carriage returns.
void ShowLines(const core::LineList& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\r';
        text += lines[i].text;
    }
    platform::ShowMessage(text);
}

}  // namespace

void BuildHostMenu(Session& session, TForm& window) {
    WindowObjects& state = session.objects;
    auto* panel = new platform::TPanel(&window);
    auto* picture = new platform::TImage(panel);
    state.menuPanel = panel;
    state.panelPicture = picture;
    state.savedPanelColor = window.Color();
    state.hostMenu = MakeHostMenu(session, window);

    panel->SetCaption("");
    panel->SetParent(&window);
    panel->SetHeight(kPanelSize);
    panel->SetWidth(kPanelSize);
    panel->SetCtl3D(false);
    panel->SetBorderStyle(platform::TBorderStyle::bsNone);
    panel->SetBevelOuter(platform::TBevelCut::bvNone);
    panel->SetColor(platform::clWhite);
    // The keyboard reaches the panel too: Tab stops on it, Enter, Space and the menu key open
    // the menu, and a screen reader calls it by this name.
    panel->SetAccessibleName("Script menu");
    panel->SetTabStop(true);
    panel->OnPress = [&session] { MenuPanelPress(session); };
    // The way to the host menu never scrolls out of sight.
    panel->SetKeptInView(true);
    panel->OnMouseEnter = [&session] { MenuPanelEnter(session); };
    panel->OnMouseLeave = [&session] { MenuPanelLeave(session); };

    picture->OnMouseEnter = [&session] { MenuPanelEnter(session); };
    picture->SetPicture(session.settings.icon);
    picture->SetParent(panel);
    picture->SetBounds(kIconMargin, kIconMargin, kIconSize, kIconSize);

    panel->SetTop(window.ClientHeight() - kPanelSize);
    panel->SetLeft(window.ClientWidth() - kPanelSize);
    picture->OnClick = [&session] { MenuIconClick(session); };
    panel->SetColor(window.Color());
    picture->SetStretch(true);

    state.menuWindow = &window;
    window.OnResize = [&session] { ScriptWindowResize(session); };
}

void AppendLinesToMemo(Session& session, platform::TMemo& memo, const core::LineList& lines, bool keep) {
    if (!keep) memo.Clear();
    const size_t taken =
        memo.AddLinesFrom(lines.size(), [&lines](size_t i) -> std::string_view { return lines[i].text; });
    if (taken < lines.size() && core::LintEnabled(session))
        core::ReportIgnored(session, "the memo is full (" + std::to_string(platform::TMemo::kCapacity) +
                                   " characters); " + std::to_string(lines.size() - taken) + " lines are not added");
}

void MenuPanelEnter(Session& session) {
    WindowObjects& state = session.objects;
    if (!state.menuPanel) return;
    state.menuPanel->SetColor(platform::clYellow);
    state.menuPanel->SetBorderStyle(platform::TBorderStyle::bsSingle);
}

// Moving from the panel's margin onto the icon keeps the highlight.
void MenuPanelLeave(Session& session) {
    WindowObjects& state = session.objects;
    if (!state.menuPanel || state.menuPanel->PointerInside()) return;
    RestorePanel(state);
}

namespace {

// The window's Left and Top are its outer position, the panel's count from the
// client area, so the menu opens above and left of the panel by the frame.
void MenuIconClick(Session& session) { OpenHostMenu(session, false); }

void MenuPanelPress(Session& session) { OpenHostMenu(session, true); }

void OpenHostMenu(Session& session, bool byKeyboard) {
    WindowObjects& state = session.objects;
    if (!state.hostMenu || !state.menuWindow || !state.menuPanel) return;
    const int x = state.menuWindow->Left() + state.menuPanel->Left();
    const int y = state.menuWindow->Top() + state.menuPanel->Top();
    if (byKeyboard) state.hostMenu->PopupFromKeyboard(x, y);
    else state.hostMenu->Popup(x, y);
}

void ScriptWindowResize(Session& session) {
    WindowObjects& state = session.objects;
    if (!state.menuWindow || !state.menuPanel) return;
    state.menuPanel->SetTop(state.menuWindow->ClientHeight() - kPanelSize);
    state.menuPanel->SetLeft(state.menuWindow->ClientWidth() - kPanelSize);
}

void StopScriptClick(Session& session) {
    if (session.objects.menuWindow) session.objects.menuWindow->Close();
}

void ShowLinkedCodeClick(const Session& session) { ShowLines(session.linkedCode); }

void ShowNativeCodeClick(const Session& session) { ShowLines(session.nativeCode.lines); }

void AboutClick() { platform::ShowMessage(AboutText()); }

}  // namespace

std::string AboutText() {
    return "This is sample of Quorvel program." + CR +
           "Project is in beta state. Please dont real use!" + CR +
           kRuleLine + CR +
           "Using Quorvel Language version 1.2 or beta of this version" + CR +
           "Work platform " + libs::WindowsVersionName() + " " + CR +
           "Platform details: " + libs::WindowsVersionText() + CR +
           kRuleLine + CR +
           "Compiler written by the QVLC authors" + CR +
           "Copyright (C) the QVLC authors. Free to use, copy and change; no warranty." + CR +
           kRuleLine + CR +
           "Found an error? Please report it to the QVLC authors.";
}

}  // namespace qvlc::ui
