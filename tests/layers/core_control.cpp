// Compiled as a core source: what core may include builds (the probes' control).
#include "core/Session.h"
#include "platform/Controls.h"

int ProbeSession() { return qvlc::core::Session().randomSeed == 0 ? 0 : 1; }
