#pragma once

#include <string>
#include <vector>

// The process's own UTF-16 command line as the application entry receives it: UTF-8 texts, the
// program itself left out.
namespace WindowsCommandLine {

// Strict UTF-16 to UTF-8 of at most the first 32,767 units: none, an invalid sequence (a lone
// surrogate) and an empty result all give the empty text.
std::string WideToUtf8(const wchar_t* utf16);

// The command line split by the shell's rules (CommandLineToArgvW); each argument after the
// program through WideToUtf8, in order, an invalid one empty in its place. Empty when it cannot be
// split.
std::vector<std::string> CollectCommandLineArguments(const wchar_t* commandLine);
std::vector<std::string> CollectCommandLineArguments();

} // namespace WindowsCommandLine
