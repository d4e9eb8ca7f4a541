// The translation unit that carries the precompiled headers (see Precompiled.cmake).
