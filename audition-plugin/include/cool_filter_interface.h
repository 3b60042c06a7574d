/*
 * The file filter interface between the editor and ondrel_flt, as plain C: the records the two
 * exchange and the signatures of the plug-in's 17 exports.
 *
 * The host loads the plug-in, finds its exports by their undecorated names and calls them on its
 * own thread. In the 32-bit Windows build every export is a __stdcall function; handles,
 * pointers and results are 32-bit values there. Paths are zero-terminated UTF-16 text. A file
 * handle is the address of the plug-in's record of an open file, or 0 for none.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define FLT_CALL __stdcall
#else
#define FLT_CALL
#endif

typedef uint16_t FltChar16;
typedef uintptr_t FltHandle;

enum {
  FLT_QUERY_RESULT = 2000,
  FLT_QUERY_NAME_CHARS = 24,
  FLT_QUERY_NOTICE_CHARS = 80,
  FLT_QUERY_CAPABILITY_WORDS = 13,
  FLT_QUERY_EXTENSION_CHARS = 4,
  FLT_QUERY_RESERVED_BYTES = 24,
  FLT_SPECIAL_TYPE_BYTES = 8
};

/* Filled by QueryCoolFilter: 276 bytes. */
typedef struct CoolQueryRecord {
  FltChar16 name[FLT_QUERY_NAME_CHARS];              /*   0: filter name */
  FltChar16 notice[FLT_QUERY_NOTICE_CHARS];          /*  48: the maker's rights statement */
  uint16_t capabilities[FLT_QUERY_CAPABILITY_WORDS]; /* 208: capability words, host's order */
  uint16_t alignment;                                /* 234: 0 */
  uint32_t flags;                                    /* 236: capability flags */
  FltChar16 extension[FLT_QUERY_EXTENSION_CHARS];    /* 240: default file extension */
  uint32_t transferSize;                             /* 248: preferred transfer size */
  uint8_t reserved[FLT_QUERY_RESERVED_BYTES];        /* 252: left zero */
} CoolQueryRecord;

/* One special-data record: 40 bytes in the 32-bit build (the data address is pointer-wide). */
typedef struct SpecialDataRecord {
  uint32_t hostWord1;                    /*  0: zeroed by FilterGetFirstSpecialData */
  uint32_t hostWord2;                    /*  4: zeroed by FilterGetFirstSpecialData */
  uint32_t dwSize;                       /*  8: bytes of chunk body placed in data */
  uint32_t dwExtra;                      /* 12: index of the next chunk to hand out */
  char listType[FLT_SPECIAL_TYPE_BYTES]; /* 16: "WAVE", zero-filled */
  char type[FLT_SPECIAL_TYPE_BYTES];     /* 24: chunk type, zero-filled */
  void* data;                            /* 32: the host's buffer for the chunk body */
  uint32_t dwSizeIn;                     /* 36: capacity of that buffer */
} SpecialDataRecord;

#ifdef __cplusplus
#define FLT_STATIC_ASSERT static_assert
#else
#define FLT_STATIC_ASSERT _Static_assert
#endif
FLT_STATIC_ASSERT(offsetof(CoolQueryRecord, notice) == 48, "notice offset");
FLT_STATIC_ASSERT(offsetof(CoolQueryRecord, capabilities) == 208, "capabilities offset");
FLT_STATIC_ASSERT(offsetof(CoolQueryRecord, alignment) == 234, "alignment offset");
FLT_STATIC_ASSERT(offsetof(CoolQueryRecord, flags) == 236, "flags offset");
FLT_STATIC_ASSERT(offsetof(CoolQueryRecord, extension) == 240, "extension offset");
FLT_STATIC_ASSERT(offsetof(CoolQueryRecord, transferSize) == 248, "transfer size offset");
FLT_STATIC_ASSERT(offsetof(CoolQueryRecord, reserved) == 252, "reserved offset");
FLT_STATIC_ASSERT(sizeof(CoolQueryRecord) == 276, "query record size");
FLT_STATIC_ASSERT(offsetof(SpecialDataRecord, dwSize) == 8, "dwSize offset");
FLT_STATIC_ASSERT(offsetof(SpecialDataRecord, dwExtra) == 12, "dwExtra offset");
FLT_STATIC_ASSERT(offsetof(SpecialDataRecord, listType) == 16, "list type offset");
FLT_STATIC_ASSERT(offsetof(SpecialDataRecord, type) == 24, "type offset");
FLT_STATIC_ASSERT(offsetof(SpecialDataRecord, data) == 32, "data offset");
FLT_STATIC_ASSERT(offsetof(SpecialDataRecord, dwSizeIn) == 32 + sizeof(void*), "dwSizeIn offset");
#if UINTPTR_MAX == 0xFFFFFFFFu
FLT_STATIC_ASSERT(sizeof(SpecialDataRecord) == 40, "special-data record size");
#endif

/* The exports, in the order the host uses them. */
typedef int32_t(FLT_CALL* QueryCoolFilterFn)(CoolQueryRecord* query);
typedef int32_t(FLT_CALL* FilterUnderstandsFormatFn)(const FltChar16* path);
typedef int32_t(FLT_CALL* GetSuggestedSampleTypeFn)(uint32_t* rate, uint16_t* bits,
                                                    uint16_t* channels);
typedef FltHandle(FLT_CALL* OpenFilterOutputFn)(const FltChar16* path, uint32_t rate, uint16_t bits,
                                                uint16_t channels, uint32_t size,
                                                uint32_t* transferSize, uint32_t options);
typedef uint32_t(FLT_CALL* FilterWriteSpecialDataFn)(FltHandle file, const char* listType,
                                                     const char* type, const void* data,
                                                     uint32_t size);
typedef uint32_t(FLT_CALL* WriteFilterOutputFn)(FltHandle file, const uint8_t* data,
                                                uint32_t count);
typedef void(FLT_CALL* CloseFilterOutputFn)(FltHandle file);
typedef FltHandle(FLT_CALL* OpenFilterInputFn)(const FltChar16* path, uint32_t* rate,
                                               uint16_t* bits, uint16_t* channels,
                                               void* parentWindow, uint32_t* transferSize);
typedef uint32_t(FLT_CALL* FilterGetFileSizeFn)(FltHandle file);
typedef int32_t(FLT_CALL* FilterGetFirstSpecialDataFn)(FltHandle file, SpecialDataRecord* record);
typedef int32_t(FLT_CALL* FilterGetNextSpecialDataFn)(FltHandle file, SpecialDataRecord* record);
typedef uint32_t(FLT_CALL* ReadFilterInputFn)(FltHandle file, uint8_t* buffer, uint32_t count);
typedef void(FLT_CALL* CloseFilterInputFn)(FltHandle file);
typedef uint32_t(FLT_CALL* FilterGetOptionsFn)(void* window, void* instance, uint32_t rate,
                                               uint16_t channels, uint16_t bits, uint32_t options);
typedef uint32_t(FLT_CALL* FilterOptionsFn)(FltHandle file);
typedef uint32_t(FLT_CALL* FilterOptionsStringFn)(FltHandle file, char* text);
typedef uint32_t(FLT_CALL* FilterSetOptionsFn)(FltHandle file, uint32_t options, uint32_t rate,
                                               uint16_t channels, uint16_t bits);

/*
 * Natively there is no Windows: the plug-in asks the process that loaded it for what the system
 * would tell it, through this function among the program's symbols. A host that offers none
 * leaves the defaults (OEM code page 850; unloading at process end).
 */
typedef struct FltPlatformStandIn {
  uint32_t oemCodePage; /* the user's default OEM code page; 0 for the default */
  int32_t unloading;    /* non-zero while the host unloads the plug-in by its own call */
} FltPlatformStandIn;
typedef const FltPlatformStandIn* (*FltPlatformStandInFunction)(void);
#define FLT_PLATFORM_STAND_IN_NAME "FltHostPlatformStandIn"

#ifdef __cplusplus
}
#endif
