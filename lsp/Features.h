#pragma once
// The editor's requests, answered from the outline of the current text and the last analysis
// of the document; none of them waits for a run.
#include <string>

#include "lsp/Analysis.h"
#include "lsp/Outline.h"
#include "lsp/Protocol.h"

namespace qvlc::lsp {

// What a request sees of one open document.
struct DocumentView {
    const Outline& outline;      // of the editor's current text
    const Analysis* analysis;    // the last finished analysis, or nullptr before the first
    const std::string& file;     // the document's file key
    bool utf8 = false;           // columns count UTF-8 bytes (else UTF-16 units)
};

struct Position {
    uint32_t line = 0;
    uint32_t column = 0;  // in the client's units
};

Json Complete(const DocumentView& doc, Position at);
Json Hover(const DocumentView& doc, Position at);
Json Definition(const DocumentView& doc, Position at);
Json DocumentSymbols(const DocumentView& doc);
// The position of a byte of a line of a text, in the client's units.
Json PositionJson(const Outline& outline, uint32_t line, size_t byte, bool utf8);
// The range of a whole line of a text (empty range past its end).
Json LineRange(const Outline& outline, uint32_t line, bool utf8);

}  // namespace qvlc::lsp
