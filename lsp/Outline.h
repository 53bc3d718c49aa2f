#pragma once
// The outline of a script's text as the editor holds it: its blocks, variable declarations,
// create lines, object blocks and include entries, each at its line. It is read with the
// program's own cleaning and line rules, so it sees what the program will see.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvlc::lsp {

// A name in the text: its 0-based line and its byte columns in the raw line.
struct NamePlace {
    std::string name;
    uint32_t line = 0;
    uint32_t start = 0;  // first byte of the name
    uint32_t end = 0;    // one past its last byte
};

// The name the outline gives an include block.
inline constexpr std::string_view kIncludeBlock = "INCLUDE";

struct Block {
    std::string name;       // "VAR", "OBJECTS", ...
    uint32_t line = 0;      // the opener
    uint32_t endLine = 0;   // the closer (or the last line of the text)
};

struct CreateLine {
    std::string kind;  // as written
    NamePlace name;    // the object's name between the brackets
};

struct ObjectBlock {
    NamePlace name;        // on the opener line "Name {"
    uint32_t endLine = 0;  // the closer (or the last line of the text)
};

struct IncludeEntry {
    NamePlace file;  // the file name between in " and "
};

struct Outline {
    std::vector<std::string> lines;     // the raw text, line by line
    std::vector<Block> blocks;          // in order
    std::vector<NamePlace> variables;   // declarations of the VAR blocks (system variables left out)
    std::vector<CreateLine> creates;    // create and new lines of the ITEMS blocks
    std::vector<ObjectBlock> objects;   // object blocks of the OBJECTS blocks
    std::vector<IncludeEntry> includes; // entries of the INCLUDE blocks

    // The innermost block and object block around a line.
    const Block* BlockAt(uint32_t line) const;
    const ObjectBlock* ObjectAt(uint32_t line) const;
    // The create line of an object name (any letter case; the last one), or nullptr.
    const CreateLine* CreateOf(std::string_view name) const;
    // The block of an object name (any letter case; the first one), or nullptr.
    const ObjectBlock* BlockOf(std::string_view name) const;
    // The last declaration of a variable name (any letter case), or nullptr.
    const NamePlace* VariableOf(std::string_view name) const;
    // The name of the block around an include entry's line, without the include block itself.
    std::string OuterBlockAt(uint32_t line) const;
};

// The outline of a text; an include file's text is read as standing inside `outerBlock`, the
// block around its include entry ("VAR" for a file of declarations).
Outline ReadOutline(const std::string& text, std::string_view outerBlock = {});

}  // namespace qvlc::lsp
