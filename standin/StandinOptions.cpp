#include "StandinOptions.h"

namespace {

// Accepts only text that toLongLong reads whole and that lies in [min, max], and leaves *out
// untouched otherwise. For example, "70000" against the port's 65535 fails, and "-1" parses but
// falls below 0.
bool readNumber(const QString& text, qint64 min, qint64 max, qint64* out) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return false;
    *out = value;
    return true;
}

// The options that take a count, with the largest they take.
struct Count {
    const char* name;
    // A pointer to the int member this option fills, applied as options.*field.
    int StandinOptions::*field;
    qint64 max;
};
// 10,000,000 fits in an int, so a count that passes the range check keeps its value when cast.
constexpr qint64 kMaxCount = 10000000;
// Every count is capped at kMaxCount except --notice-kb, which stops at 65536 KiB.
const Count kCounts[] = {
    {"--rooms", &StandinOptions::rooms, kMaxCount},       {"--bookings", &StandinOptions::bookings, kMaxCount},
    {"--guests", &StandinOptions::guests, kMaxCount},     {"--stays", &StandinOptions::stays, kMaxCount},
    {"--entries", &StandinOptions::entries, kMaxCount},   {"--contacts", &StandinOptions::contacts, kMaxCount},
    {"--messages", &StandinOptions::messages, kMaxCount}, {"--notice-kb", &StandinOptions::noticeKb, 65536},
    {"--delay", &StandinOptions::delayMs, kMaxCount},     {"--page-size", &StandinOptions::pageSize, kMaxCount},
};

// Linear search over the table; unknown names give nullptr, which isValued uses to reject them.
const Count* countNamed(const QString& name) {
    for (const Count& c : kCounts)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// The options that take a value: the data, the port, the seed and every count.
bool isValued(const QString& name) {
    return name == QLatin1String("--data") || name == QLatin1String("--port") || name == QLatin1String("--seed") ||
           countNamed(name) != nullptr;
}

} // namespace

QString StandinOptions::usage() {
    return QStringLiteral(
        "Usage: tarvelo-standin [options]\n"
        "The stand-in back-end of the tarvelo workstation, on http://127.0.0.1:<port>/api.\n"
        "  --data PATH      sample data: one JSON file, or a folder whose .json files are merged\n"
        "                   (default: the sample-data folder beside the program)\n"
        "  --port N         TCP port on 127.0.0.1 (default 8000; 0 picks a free one)\n"
        "  --seed N         seed of the generated records (default 1)\n"
        "  --rooms N        generate rooms until the hotel has at least N\n"
        "  --bookings N     generate bookings (past ones after the stays) until the hotel has at least N\n"
        "  --guests N       generate guests until the hotel has at least N\n"
        "  --stays N        generate stays in progress with their invoices (counted among the bookings)\n"
        "  --entries N      generate cash-book entries until the book has at least N\n"
        "  --contacts N     generate staff accounts (no password) until there are N messenger contacts\n"
        "  --messages N     add N messages to the first manager's newest conversation\n"
        "  --notice-kb N    add a notice of N KiB to everyone, the newest\n"
        "  --delay MS       delay every reply by MS milliseconds\n"
        "  --page-size N    items on the first page of paged lists (default: all)\n"
        "  --quiet          no request log on standard error\n"
        "  --help           this text\n"
        "The program prints \"listening on http://127.0.0.1:<port>/api\" on standard output once it serves.\n"
        "Exit code 2: bad option, bad data file or port in use.\n");
}

std::optional<StandinOptions> StandinOptions::parse(const QStringList& arguments, QString* error) {
    StandinOptions options;
    // Starts at 1 because arguments[0] is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (arg == QLatin1String("--quiet")) {
            options.quiet = true;
            continue;
        }
        QString name = arg;
        QString value;
        const int eq = arg.indexOf('=');
        // Splits only "--" options with a name before the "=", so "--port=0" becomes "--port" and
        // "0". "--data=" yields an empty value, which the --data branch rejects. "--quiet=1"
        // splits to "--quiet", which the check below treats as unknown.
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
        } else if (isValued(arg)) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            value = arguments[++i];
        }
        // Catches bare words, single-dash options other than -h, and unknown names of either form;
        // the message shows the argument as it was given.
        if (!isValued(name)) {
            *error = QStringLiteral("unknown option %1").arg(arg);
            return std::nullopt;
        }
        if (name == QLatin1String("--data")) {
            if (value.isEmpty()) {
                *error = QStringLiteral("--data needs a file or folder name");
                return std::nullopt;
            }
            options.dataFile = value;
            continue;
        }
        qint64 number = 0;
        const bool isPort = name == QLatin1String("--port");
        const bool isSeed = name == QLatin1String("--seed");
        const Count* count = countNamed(name);
        // count is not null here, since isValued passed and the name is neither --data, --port nor
        // --seed. The seed's bound 4294967295 is the largest quint32.
        const qint64 max = isPort ? 65535 : isSeed ? 4294967295LL : count->max;
        if (!readNumber(value, 0, max, &number)) {
            *error = QStringLiteral("%1 needs a whole number from 0 to %2, not \"%3\"").arg(name).arg(max).arg(value);
            return std::nullopt;
        }
        // The range check keeps every cast below from losing digits.
        if (isPort)
            options.port = static_cast<quint16>(number);
        else if (isSeed)
            options.seed = static_cast<quint32>(number);
        else
            options.*count->field = static_cast<int>(number);
    }
    return options;
}
