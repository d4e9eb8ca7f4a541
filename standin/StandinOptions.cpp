#include "StandinOptions.h"

namespace {

bool readNumber(const QString& text, qint64 min, qint64 max, qint64* out) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok || value < min || value > max)
        return false;
    *out = value;
    return true;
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
        static const QStringList valued = {"--data",    "--port",     "--seed",     "--rooms",    "--bookings",
                                           "--guests",  "--stays",    "--entries",  "--contacts", "--messages",
                                           "--notice-kb", "--delay", "--page-size"};
        QString name = arg;
        QString value;
        const int eq = arg.indexOf('=');
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
        } else if (valued.contains(arg)) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(arg);
                return std::nullopt;
            }
            value = arguments[++i];
        }
        if (!valued.contains(name)) {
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
        const qint64 max = isPort ? 65535 : isSeed ? 4294967295LL : name == QLatin1String("--notice-kb") ? 65536 : 10000000;
        if (!readNumber(value, 0, max, &number)) {
            *error = QStringLiteral("%1 needs a whole number from 0 to %2, not \"%3\"").arg(name).arg(max).arg(value);
            return std::nullopt;
        }
        if (isPort)
            options.port = static_cast<quint16>(number);
        else if (isSeed)
            options.seed = static_cast<quint32>(number);
        else if (name == QLatin1String("--rooms"))
            options.rooms = static_cast<int>(number);
        else if (name == QLatin1String("--bookings"))
            options.bookings = static_cast<int>(number);
        else if (name == QLatin1String("--guests"))
            options.guests = static_cast<int>(number);
        else if (name == QLatin1String("--stays"))
            options.stays = static_cast<int>(number);
        else if (name == QLatin1String("--entries"))
            options.entries = static_cast<int>(number);
        else if (name == QLatin1String("--contacts"))
            options.contacts = static_cast<int>(number);
        else if (name == QLatin1String("--messages"))
            options.messages = static_cast<int>(number);
        else if (name == QLatin1String("--notice-kb"))
            options.noticeKb = static_cast<int>(number);
        else if (name == QLatin1String("--delay"))
            options.delayMs = static_cast<int>(number);
        else
            options.pageSize = static_cast<int>(number);
    }
    return options;
}
