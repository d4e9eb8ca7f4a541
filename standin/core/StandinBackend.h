#pragma once

#include "HotelStore.h"
#include "HttpServer.h"
#include "Route.h"
#include "StandinState.h"

// The stand-in back-end's request handling: routes every request of the workstation under "/api"
// to its area's handler, checks the session token and the account's rights, and reads and
// changes the hotel in memory.
class StandinBackend {
public:
    explicit StandinBackend(HotelStore store, int delayMs = 0, int pageSize = 0);

    HttpResponse handle(const HttpRequest& request);

    HotelStore& store() { return m_state.store; }
    const HotelStore& store() const { return m_state.store; }

private:
    standin::Reply route(standin::Call& call);
    static bool matches(standin::Call& call, const standin::Route& route);

    standin::StandinState m_state;
    int m_delayMs;
    standin::Routes m_routes;
};
