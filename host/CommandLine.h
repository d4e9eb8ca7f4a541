#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command-line arguments as the application entry receives them: UTF-8 texts, the program
// itself left out.
namespace CommandLine {

// Windows caps an argument at this many UTF-16 units; the same cap keeps the two hosts alike.
inline constexpr std::size_t kMaxUtf16Units = 32767;

// Strict UTF-8: an invalid sequence (overlong, surrogate, beyond U+10FFFF, truncated) gives the empty
// text, and so does a text cut in the middle of a surrogate pair by the unit cap.
std::string toStrictUtf8(std::string_view bytes);

// argv[1..argc-1], each through toStrictUtf8, in order; an invalid one becomes empty in its place.
std::vector<std::string> CollectCommandLineArguments(int argc, const char* const* argv);

} // namespace CommandLine
