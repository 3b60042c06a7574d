/*
 * Declares the C entry points that the host loads from the plug-in, one per call it makes: query,
 * format check, open, read and write, special-data exchange, options and close. The handle-taking
 * functions expect a value returned by OpenFilterInput or OpenFilterOutput, passed back to the
 * matching calls until the close function.
 */
#pragma once

// The plug-in's exports, declared with the signatures of cool_filter_interface.h. In the
// Windows build they are __stdcall and exported undecorated through ondrel_flt.def; natively
// they are the shared object's only dynamic symbols.

#include "cool_filter_interface.h"

#if defined(_WIN32)
#define FLT_EXPORT
#else
// Outside Windows, the default visibility marks each declared function as exported even when the
// build hides other symbols.
#define FLT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

FLT_EXPORT int32_t FLT_CALL QueryCoolFilter(CoolQueryRecord* query);
FLT_EXPORT int32_t FLT_CALL FilterUnderstandsFormat(const FltChar16* path);
FLT_EXPORT int32_t FLT_CALL GetSuggestedSampleType(uint32_t* rate, uint16_t* bits,
                                                   uint16_t* channels);
// Returns zero on failure; otherwise the handle must later go to CloseFilterOutput, which frees
// it.
FLT_EXPORT FltHandle FLT_CALL OpenFilterOutput(const FltChar16* path, uint32_t rate, uint16_t bits,
                                               uint16_t channels, uint32_t size,
                                               uint32_t* transferSize, uint32_t options);
FLT_EXPORT uint32_t FLT_CALL FilterWriteSpecialData(FltHandle file, const char* listType,
                                                    const char* type, const void* data,
                                                    uint32_t size);
FLT_EXPORT uint32_t FLT_CALL WriteFilterOutput(FltHandle file, const uint8_t* data, uint32_t count);
FLT_EXPORT void FLT_CALL CloseFilterOutput(FltHandle file);
// The output pointers are written only when a PCM format is found, and a nonzero handle must later
// go to CloseFilterInput.
FLT_EXPORT FltHandle FLT_CALL OpenFilterInput(const FltChar16* path, uint32_t* rate, uint16_t* bits,
                                              uint16_t* channels, void* parentWindow,
                                              uint32_t* transferSize);
FLT_EXPORT uint32_t FLT_CALL FilterGetFileSize(FltHandle file);
FLT_EXPORT int32_t FLT_CALL FilterGetFirstSpecialData(FltHandle file, SpecialDataRecord* record);
FLT_EXPORT int32_t FLT_CALL FilterGetNextSpecialData(FltHandle file, SpecialDataRecord* record);
FLT_EXPORT uint32_t FLT_CALL ReadFilterInput(FltHandle file, uint8_t* buffer, uint32_t count);
FLT_EXPORT void FLT_CALL CloseFilterInput(FltHandle file);
FLT_EXPORT uint32_t FLT_CALL FilterGetOptions(void* window, void* instance, uint32_t rate,
                                              uint16_t channels, uint16_t bits, uint32_t options);
FLT_EXPORT uint32_t FLT_CALL FilterOptions(FltHandle file);
FLT_EXPORT uint32_t FLT_CALL FilterOptionsString(FltHandle file, char* text);
FLT_EXPORT uint32_t FLT_CALL FilterSetOptions(FltHandle file, uint32_t options, uint32_t rate,
                                              uint16_t channels, uint16_t bits);

#ifdef __cplusplus
}
#endif
