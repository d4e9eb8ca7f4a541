#pragma once

#include "Route.h"

// The requests of each area, split as the workstation's screens are. An area keeps its routing
// table in <area>/<Area>Routes.cpp, its handlers beside it and its sample records in
// <area>/sample-data.json.
namespace standin {

Routes shellRoutes();      // sign-in, overview, notifications, broadcast, support, messenger
Routes receptionRoutes();  // rooms, room types, bookings, guests, cleaning done from the rack
Routes financeRoutes();    // invoices, cash book, accounting report
Routes operationsRoutes(); // cleaning queue, maintenance, complaints, deletion log, employees, printers, scanner

} // namespace standin
