/*
 * Turns the process's UTF-16 command line into a list of UTF-8 arguments. CommandLineToArgvW
 * splits the line by the shell's rules, and WideToUtf8 converts each argument after the program
 * name. A failed split gives an empty list, and an argument that will not convert is kept as an
 * empty text in its place.
 */
#include "WindowsCommandLine.h"

#include "CommandLine.h"

#include <cwchar>
#include <windows.h>

#include <shellapi.h>

namespace WindowsCommandLine {

std::string WideToUtf8(const wchar_t* utf16) {
    if (!utf16)
        return {};
    // The length is capped at CommandLine::kMaxUtf16Units, so a longer text is cut at that limit,
    // not rejected. Because the length is passed explicitly, the conversion stops there and no
    // terminating zero is copied into the result.
    const int length = static_cast<int>(wcsnlen(utf16, CommandLine::kMaxUtf16Units));
    if (length == 0)
        return {};
    // The first call passes no buffer and only asks for the byte count. WC_ERR_INVALID_CHARS makes
    // it return 0 for a lone surrogate, which then gives the empty text.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, length, utf8.data(), size, nullptr, nullptr) != size)
        return {};
    return utf8;
}

std::vector<std::string> CollectCommandLineArguments(const wchar_t* commandLine) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** split = commandLine ? CommandLineToArgvW(commandLine, &count) : nullptr;
    if (!split)
        return arguments;
    // Index 0 is the program itself and is skipped. The array from CommandLineToArgvW is one
    // block, freed with LocalFree once every argument has been copied.
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(split[i]));
    LocalFree(split);
    return arguments;
}

std::vector<std::string> CollectCommandLineArguments() {
    return CollectCommandLineArguments(GetCommandLineW());
}

} // namespace WindowsCommandLine
