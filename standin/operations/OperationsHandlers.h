#pragma once

#include "Route.h"
#include "StandinState.h"

// Operations' requests: the cleaning queue, maintenance, complaints, the deletion log, employees, printer settings and
// the scanner. Each is listed in OperationsRoutes.cpp with its path and rights.
namespace standin::operations {

// Cleaning.cpp
Reply cleaningList(StandinState& state, const Call& call);

// Maintenance.cpp
Reply maintenanceList(StandinState& state, const Call& call);
Reply maintenanceCreate(StandinState& state, const Call& call);
Reply maintenanceStatus(StandinState& state, const Call& call);

// Complaints.cpp
Reply complaintsList(StandinState& state, const Call& call);
Reply complaintCreate(StandinState& state, const Call& call);
Reply complaintUpdate(StandinState& state, const Call& call);

// DeletionLogs.cpp
Reply deletionLogs(StandinState& state, const Call& call);

// Employees.cpp
Reply employeesList(StandinState& state, const Call& call);
Reply employeeCreate(StandinState& state, const Call& call);
Reply employeePermissions(StandinState& state, const Call& call);

// PrinterSettings.cpp
Reply printerSettings(StandinState& state, const Call& call);
Reply printerSettingsSave(StandinState& state, const Call& call);

// ScannerLookup.cpp
Reply scannerLookup(StandinState& state, const Call& call);

} // namespace standin::operations
