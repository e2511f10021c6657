#pragma once
// Text as the PAC script engine reads it. The engine takes each byte of a text it is given for a
// character of its own (Latin-1): what is UTF-8 goes to it with its characters beyond ASCII as
// JavaScript escapes (\uXXXX, one UTF-16 unit each), which stand for the character itself.
#include <string>

namespace pac_evaluator {

// The script: each character beyond ASCII of a UTF-8 script as its escape, which is that character
// in a string, a regular expression, a name or a comment alike (one that a backslash escaped
// already keeps it: the escape stands for both). A script that is not UTF-8 goes as it is: Latin-1
// is what such a file most likely is, and the engine reads it so.
std::string ScriptForTheEngine(const std::string& script);

// A UTF-8 text that the engine puts between quotes in a script of its own: every character that is
// not printable ASCII, the quotes and the backslash as escapes; a byte of no UTF-8 sequence as
// U+FFFD.
std::string QuotableText(const std::string& text);

}  // namespace pac_evaluator
