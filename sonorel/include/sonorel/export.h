#pragma once

// SONOREL_API marks what libsonorel exports: the library is built with hidden visibility, so only
// the public classes and functions are part of its binary interface. Define SONOREL_STATIC when
// linking the library's objects statically (Windows).
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(SONOREL_STATIC)
#define SONOREL_API
#elif defined(SONOREL_BUILDING)
#define SONOREL_API __declspec(dllexport)
#else
#define SONOREL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define SONOREL_API __attribute__((visibility("default")))
#else
#define SONOREL_API
#endif
