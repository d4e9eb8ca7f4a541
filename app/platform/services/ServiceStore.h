#pragma once

namespace platform {

class ProtectedStore;

// The protected store of this desktop, for the services' entry (one for the process).
ProtectedStore* serviceStore();

} // namespace platform
