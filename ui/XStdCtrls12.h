#pragma once
// Script window objects: the form, labels and the memo.
#include <string>

#include "core/MainCore12.h"
#include "platform/Controls.h"

namespace XStdCtrls12 {

using MainCore12::TFILELOADED;

void CreateScriptObject(const std::string& kind, const std::string& name);
void SetFormObjectSection(const TFILELOADED& nativeCode, long long first, long long pastLast);
void SetupScriptForm(platform::TForm& window, const std::string& name);
void ApplyFormBlock(const std::string& name);
void SetFormProperty(const std::string& text);

void CreateLabelObject(const std::string& name, const TFILELOADED& lines);
void ApplyLabelBlock(platform::TLabel& label, const TFILELOADED& lines);
void SetLabelProperty(platform::TLabel& label, const std::string& text);
void CreateMemoObject(const TFILELOADED& lines);
void ApplyMemoBlock(platform::TMemo& memo, const TFILELOADED& lines);
void SetMemoProperty(platform::TMemo& memo, const std::string& text);
void LoadMemoCode(platform::TMemo& memo, const std::string& keyword);

// Labels and memos made before any form object: they have no window.
const std::vector<platform::TControl*>& GetUnparentedObjects();
platform::TForm* GetFormWindow();

void ResetStdCtrls();

}  // namespace XStdCtrls12
