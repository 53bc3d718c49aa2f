#pragma once
// The run: sections, variables, system variables, object creation.
#include <string>
#include <vector>

#include "core/MainCore12.h"

namespace Rorararede12b {

using MainCore12::TFILELOADED;
using MainCore12::TUserVars;

inline constexpr long long kAbsent = -1;  // a section index the scan did not find

void RunNativeCode(const TFILELOADED& nativeCode);
void CreateObjects(const TFILELOADED& nativeCode, long long itemsStart, long long itemsEnd,
                   long long objectsStart, long long objectsEnd);
void CreateObject(const std::string& kind, const std::string& name, const TFILELOADED& nativeCode,
                  long long objectsStart, long long objectsEnd);
void DeclareVariables(const TFILELOADED& nativeCode, long long varStart, long long varEnd);
void DeclareVariable(const std::string& line, size_t k);
bool ApplySystemVariable(const std::string& line);
const std::vector<TUserVars>& GetVariableTable();

void ResetRun();

}  // namespace Rorararede12b
