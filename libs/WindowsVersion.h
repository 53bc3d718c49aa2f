/*
 * Declares Windows version queries: release code and name, version text, build number, service
 * pack.
 */
#pragma once
// Windows version facts.
#include <cstdint>
#include <string>

namespace qvlc::libs {

int32_t WindowsVersionCode();
std::string WindowsVersionName();
std::string WindowsVersionText();
int32_t WindowsBuildNumber();
std::string WindowsServicePack();

}  // namespace qvlc::libs
