#include "CommandLine.h"

namespace CommandLine {

namespace {

// Length of the sequence that starts with lead byte b, or 0 when b cannot start one.
int sequenceLength(unsigned char b) {
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        return 2;
    if (b >= 0xE0 && b <= 0xEF)
        return 3;
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    return 0;
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

std::string toStrictUtf8(std::string_view bytes) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int len = sequenceLength(lead);
        if (len == 0 || i + len > bytes.size())
            return {};
        for (int k = 1; k < len; ++k) {
            if (!isContinuation(static_cast<unsigned char>(bytes[i + k])))
                return {};
        }
        if (len >= 3) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            if (lead == 0xE0 && second < 0xA0)
                return {}; // overlong
            if (lead == 0xED && second >= 0xA0)
                return {}; // UTF-16 surrogate
            if (lead == 0xF0 && second < 0x90)
                return {}; // overlong
            if (lead == 0xF4 && second >= 0x90)
                return {}; // beyond U+10FFFF
        }
        const std::size_t width = len == 4 ? 2 : 1;
        if (units + width > kMaxUtf16Units) {
            // Cut here; a pair split by the cap is a lone surrogate, which is invalid.
            if (units < kMaxUtf16Units)
                return {};
            break;
        }
        units += width;
        i += len;
    }
    return std::string(bytes.substr(0, i));
}

std::vector<std::string> CollectCommandLineArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    if (argc <= 1 || !argv)
        return arguments;
    arguments.reserve(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i] ? toStrictUtf8(argv[i]) : std::string());
    return arguments;
}

} // namespace CommandLine
