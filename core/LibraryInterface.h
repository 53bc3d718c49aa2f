#pragma once
// The narrow interface through which evaluation reaches the libraries. The libraries
// evaluate their own arguments with this layer's evaluation, so the layer cannot include
// them; the libraries layer implements this interface and the driver puts it in the session.
#include <string>
#include <string_view>
#include <vector>

#include "core/Variant.h"

namespace qvlc::core {

struct Session;

class Libraries {
public:
    virtual ~Libraries() = default;
    // A "$system." or "$libs." reference: the path after the head and its dot.
    virtual void EvaluateSystemLibrary(Session& session, std::string_view path, Variant& result) const = 0;
    // A "$math." reference: the path after the head and its dot.
    virtual void EvaluateMathLibrary(Session& session, std::string_view path, Variant& result) const = 0;
    // Every member path the libraries answer, head first ("system.datetime.date"); a function
    // member ends before its argument ("math.sqrt"). Lint suggests from them.
    virtual const std::vector<std::string>& MemberPaths() const = 0;
};

}  // namespace qvlc::core
