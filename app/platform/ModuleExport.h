#pragma once

// A function that a module (data/app, data/platform) offers to the program that loads it.
#ifdef _WIN32
#define TARVELO_MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#define TARVELO_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
