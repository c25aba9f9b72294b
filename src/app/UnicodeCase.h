#pragma once
// Names that users type in any letter case, in any script: "übersicht"
// names the sheet "Übersicht", "STRASSE" the column "Straße".
#include <string>
#include <string_view>

// The text case-folded: each letter by its Unicode case folding (the simple
// mappings of the C.UTF-8 locale, and the few that fold to two letters,
// such as "ß" to "ss"). Invalid UTF-8 bytes stay as they are.
std::string FoldCase(std::string_view text);
// Whether two texts are equal once case-folded.
bool SameTextFolded(std::string_view a, std::string_view b);
// A name without the blanks around it as a user reads it: control
// characters, blanks and tabs, and the Unicode spaces (a no-break space, an
// ideographic space, the typographic ones, a byte-order mark).
std::string_view TrimName(std::string_view text);
// A name as a user reads it, to match names by: case-folded, without the
// blanks around it (TrimName: " name " names "Name").
std::string FoldName(std::string_view text);
