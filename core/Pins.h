#pragma once
// Pinned references: a library reference that gives a fixed text instead of its live value, so
// that windows, reports and screenshots of a script come out the same on every machine and day.
// Every program reads its pins from its command line through ParsePin and puts them in the session.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qvlc::core {

class Libraries;

// Pinned texts by reference, lower-cased and without "$" ("system.datetime.date").
using Pins = std::map<std::string, std::string>;

struct Pin {
    std::string reference;  // lower-cased, without "$"
    std::string value;      // the text the reference gives, as written
};

// A pin that cannot be taken; its message is the text a user reads.
class PinError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads "REFERENCE=VALUE" (the value is everything after the first "="; a leading "$" of the
// reference is dropped). Only references into the libraries can be pinned (system., libs., math.,
// script., application.), and only ones that name something: a pin whose reference gives nothing
// would silently change nothing, so it is refused. Raises PinError.
Pin ParsePin(std::string_view text, const Libraries* libraries);

}  // namespace qvlc::core
