#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The command line of tarvelo-standin.
struct StandinOptions {
    quint16 port = 8000;
    QString dataFile;   // a file or a folder; empty: the sample-data folder beside the executable
    quint32 seed = 1;   // for the generated records
    int rooms = 0;      // generate rooms until the hotel has at least this many
    int bookings = 0;   // likewise for bookings
    int guests = 0;     // likewise for guests
    int stays = 0;      // likewise for stays in progress, with their invoices
    int entries = 0;    // likewise for cash-book entries
    int contacts = 0;   // likewise for the messenger's contacts (staff accounts that cannot sign in)
    int messages = 0;   // messages in the first manager's newest conversation
    int noticeKb = 0;   // a notice of this many KiB to everyone, the newest
    int delayMs = 0;    // every reply waits this long
    int pageSize = 0;   // items on the first (only) page of paged lists; 0: all of them
    bool quiet = false; // no request log
    bool help = false;

    // std::nullopt with a reason when an option is unknown or its value is bad.
    static std::optional<StandinOptions> parse(const QStringList& arguments, QString* error);
    static QString usage();
};
