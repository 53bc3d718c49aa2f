// Placeholder bodies until the module is built.
#include "ui/XStdCtrls12.h"

namespace XStdCtrls12 {

void CreateScriptObject(const std::string&, const std::string&) {}
void SetFormObjectSection(const TFILELOADED&, long long, long long) {}
void SetupScriptForm(platform::TForm&, const std::string&) {}
void ApplyFormBlock(const std::string&) {}
void SetFormProperty(const std::string&) {}
void CreateLabelObject(const std::string&, const TFILELOADED&) {}
void ApplyLabelBlock(platform::TLabel&, const TFILELOADED&) {}
void SetLabelProperty(platform::TLabel&, const std::string&) {}
void CreateMemoObject(const TFILELOADED&) {}
void ApplyMemoBlock(platform::TMemo&, const TFILELOADED&) {}
void SetMemoProperty(platform::TMemo&, const std::string&) {}
void LoadMemoCode(platform::TMemo&, const std::string&) {}
const std::vector<platform::TControl*>& GetUnparentedObjects() { static std::remove_cvref_t<const std::vector<platform::TControl*>&> empty; return empty; }
platform::TForm* GetFormWindow() { return nullptr; }
void ResetStdCtrls() {}

}  // namespace XStdCtrls12
