#pragma once

// CCXX_API marks the support layer's public classes and functions. ccxx is a static library; when
// it is linked whole into a shared library (libsonorel), which is built with hidden visibility,
// these are what that library exports for its applications. In a program that links ccxx
// statically the mark changes nothing. On Windows ccxx is only ever linked statically unless
// CCXX_DLL_EXPORT (building a DLL that carries it) or CCXX_DLL_IMPORT (using one) is defined.
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(CCXX_DLL_EXPORT)
#define CCXX_API __declspec(dllexport)
#elif defined(CCXX_DLL_IMPORT)
#define CCXX_API __declspec(dllimport)
#else
#define CCXX_API
#endif
#elif defined(__GNUC__)
#define CCXX_API __attribute__((visibility("default")))
#else
#define CCXX_API
#endif
