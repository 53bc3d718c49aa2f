#include "core/Pins.h"

#include "core/Evaluate.h"
#include "core/Session.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace qvlc::core {

namespace {

constexpr std::string_view kPinnableHeads[] = {"system", "libs", "math", "script", "application"};

bool IsPinnableHead(std::string_view reference) {
    const std::string_view head = reference.substr(0, reference.find('.'));
    for (const auto pinnable : kPinnableHeads)
        if (head == pinnable && head.size() < reference.size()) return true;
    return false;
}

// Whether the reference names something. The facts of the script and the application have no
// values before a script runs, so their names are looked up; a library reference is evaluated
// in a session of its own, and names something when it gives a value or raises an error (its
// pin then takes the place of the error).
bool NamesSomething(const std::string& reference, const Libraries* libraries) {
    if (IsEmptyOnPurpose(reference) || NamesScriptFact(reference)) return true;
    Session scratch(libraries);
    Variant result;
    try {
        EvaluateReference(scratch, "$" + reference, result);
    } catch (const platform::Exception&) {
        return true;
    }
    return !result.IsEmpty();
}

}  // namespace

Pin ParsePin(std::string_view text, const Libraries* libraries) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos)
        throw PinError("--pin wants REFERENCE=VALUE, not \"" + std::string(text) + "\"");
    std::string_view reference = text.substr(0, equals);
    if (reference.starts_with('$')) reference.remove_prefix(1);
    Pin pin{platform::LowerCase(reference), std::string(text.substr(equals + 1))};
    if (!IsPinnableHead(pin.reference))
        throw PinError("--pin: \"" + std::string(reference) +
                       "\" is no library reference; only system., libs., math., script. and application. "
                       "references can be pinned");
    if (!NamesSomething(pin.reference, libraries))
        throw PinError("--pin: the reference \"$" + std::string(reference) + "\" names nothing");
    return pin;
}

}  // namespace qvlc::core
