// Placeholder until the locale settings are read.
#include "platform/Locale.h"

namespace platform {

namespace {
LocaleSettings settings;
}

const LocaleSettings& CurrentLocale() { return settings; }
void OverrideLocale(const LocaleSettings& s) { settings = s; }
void ResetLocaleOverride() { settings = LocaleSettings(); }
std::string FormatShortDate(const std::tm&) { return {}; }
std::string FormatLongTime(const std::tm&) { return {}; }

}  // namespace platform
