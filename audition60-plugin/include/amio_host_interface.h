/*
 * The media host's side of the ondrel_amio entry point, as plain C.
 *
 * The editor loads the plug-in, finds its single export `AmioInterface` and
 * calls it with a selector and two pointers. `first` is the plug-in's file
 * context (the handle it gave the host at Open or WriteStart), or a 16-bit
 * path for Open and WriteStart when the host gives no call object. `second`
 * is the host's call object for that selector: one of the structs below.
 *
 * Every call object is a struct of function pointers whose first member is
 * the host's own context, passed back as the first argument of each
 * operation. The plug-in only borrows a call object for the duration of one
 * call. Texts are zero-terminated; 8-bit texts are UTF-8, 16-bit texts are
 * UTF-16 code units.
 *
 * Calling convention: in the 32-bit Windows build `AmioInterface` is a C
 * (__cdecl) function exported undecorated; its selector, both pointers and
 * its result are plain 32-bit values there. The operations of the call
 * objects use the same convention.
 *
 * Results of AmioInterface: AMIO_OK, AMIO_UNSUPPORTED for a selector the
 * plug-in does not serve, AMIO_CHUNK_NOT_FOUND, AMIO_BAD_REQUEST.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define AMIO_CALL __cdecl
#else
#define AMIO_CALL
#endif

typedef uint16_t AmioChar16;

enum AmioResult {
  AMIO_OK = 0,
  AMIO_UNSUPPORTED = -3,
  AMIO_CHUNK_NOT_FOUND = -5,
  AMIO_BAD_REQUEST = -6
};

enum AmioSelector {
  AMIO_SEL_GET_AMIO = 0,
  AMIO_SEL_INITIALIZE = 1,
  AMIO_SEL_TERMINATE = 2,
  AMIO_SEL_PRE_OPEN = 3,
  AMIO_SEL_RUN_IMPORT_DIALOG = 4,
  AMIO_SEL_OPEN = 5,
  AMIO_SEL_GET_FORMAT = 6,
  AMIO_SEL_READ_SAMPLES = 7,
  AMIO_SEL_READ_SAMPLES_RAW = 8,
  AMIO_SEL_READ_VIDEO_FRAME = 9,
  AMIO_SEL_READ_META = 10,
  AMIO_SEL_DONE_WITH_AUDIO_READ = 11,
  AMIO_SEL_CLOSE = 12,
  AMIO_SEL_GET_DEFAULT_EXPORT = 13,
  AMIO_SEL_GET_EXPORT_SETTINGS_INFO = 14,
  AMIO_SEL_RUN_EXPORT_DIALOG = 15,
  AMIO_SEL_RESERVED_16 = 16,
  AMIO_SEL_WRITE_START = 17,
  AMIO_SEL_WRITE_SAMPLES = 18,
  AMIO_SEL_WRITE_FINISH = 19,
  AMIO_SEL_IDLE = 1000
};

/* Host sample type codes. */
enum AmioSampleType {
  AMIO_SAMPLE_NONE = 0,
  AMIO_SAMPLE_8 = 10,
  AMIO_SAMPLE_16 = 20,
  AMIO_SAMPLE_24 = 30,
  AMIO_SAMPLE_32 = 40
};

/* An opaque list of file extensions, made and owned by the host. */
typedef struct AmioExtensionList AmioExtensionList;

/* Selector 0: the host's registration object. */
typedef struct AmioRegistration {
  void* host;
  /* Plug-in identifier and display name. */
  void(AMIO_CALL* setIdentity)(void* host, const char* identifier, const char* displayName);
  /* Whether the plug-in imports and exports (1 or 0 each). */
  void(AMIO_CALL* setCapabilities)(void* host, int32_t canImport, int32_t canExport);
  /* The host's version. */
  void(AMIO_CALL* getHostVersion)(void* host, int32_t* major, int32_t* minor);
  /* A new, empty extension list; the host owns it. */
  AmioExtensionList*(AMIO_CALL* newExtensionList)(void* host);
  void(AMIO_CALL* addExtension)(void* host, AmioExtensionList* list, const char* extension);
  /* Import and export formats; flags and reserved are passed as 0. */
  void(AMIO_CALL* registerImportFormat)(void* host, const char* name, AmioExtensionList* list,
                                        int32_t flags, int32_t reserved);
  void(AMIO_CALL* registerExportFormat)(void* host, const char* name, AmioExtensionList* list,
                                        int32_t flags, int32_t reserved);
} AmioRegistration;

/* Host private chunks: notices during GetFormat, and the host's own chunks
 * offered at WriteStart. */
typedef struct AmioPrivateChunks {
  void* host;
  /* GetFormat: the file holds a private chunk `name` (four characters) of
   * `size` bytes, of host chunk type `hostType`, with a weight hint. */
  void(AMIO_CALL* declareChunk)(void* host, const char* name, uint32_t size, const char* hostType,
                                float hint);
  /* WriteStart: the host's chunks for the file being written. */
  int32_t(AMIO_CALL* getChunkCount)(void* host);
  /* Copies the chunk's type text (zero-terminated, cut to capacity);
   * returns its full length. */
  int32_t(AMIO_CALL* getChunkType)(void* host, int32_t index, char* buffer, int32_t capacity);
  uint32_t(AMIO_CALL* getChunkSize)(void* host, int32_t index);
  float(AMIO_CALL* getChunkHint)(void* host, int32_t index);
  /* Copies at most `capacity` bytes of the chunk; returns the count copied. */
  uint32_t(AMIO_CALL* copyChunk)(void* host, int32_t index, void* destination, uint32_t capacity);
} AmioPrivateChunks;

/* WriteStart: the format the host wants written. */
typedef struct AmioOutputFormat {
  void* host;
  int32_t(AMIO_CALL* getSampleRate)(void* host);
  int32_t(AMIO_CALL* getChannels)(void* host);
  int64_t(AMIO_CALL* getFrameCount)(void* host);
  int32_t(AMIO_CALL* getSampleType)(void* host);
} AmioOutputFormat;

/* Selectors 5 (Open) and 17 (WriteStart): the host's file information. */
typedef struct AmioFileInfo {
  void* host;
  /* Copies the file's path (zero-terminated, cut to capacity); returns its
   * full length in code units. */
  int32_t(AMIO_CALL* getPath)(void* host, AmioChar16* buffer, int32_t capacity);
  void(AMIO_CALL* setFormatName)(void* host, const char* name);
  /* The plug-in's handle for this file, passed back as `first`. */
  void(AMIO_CALL* setFileHandle)(void* host, void* handle);
  /* A fixed value the host asks for: 25 on Open, 0x18 on WriteStart. */
  void(AMIO_CALL* setFileValue)(void* host, int32_t value);
  /* WriteStart only (may be null on Open). */
  const AmioOutputFormat*(AMIO_CALL* getOutputFormat)(void* host);
  const AmioPrivateChunks*(AMIO_CALL* getPrivateChunks)(void* host);
} AmioFileInfo;

/* Selector 6 (GetFormat): the host's format description. */
typedef struct AmioFormatDescription {
  void* host;
  /* The host's current values, before the plug-in describes the file. */
  void(AMIO_CALL* getCurrentFormat)(void* host, int32_t* sampleRate, int32_t* sampleType,
                                    int32_t* channels);
  void(AMIO_CALL* setChannels)(void* host, int32_t channels);
  void(AMIO_CALL* setSampleRate)(void* host, int32_t sampleRate);
  void(AMIO_CALL* setSampleType)(void* host, int32_t sampleType);
  void(AMIO_CALL* setFrameCount)(void* host, int64_t frames);
  /* A 16-bit text given after the format is described. */
  void(AMIO_CALL* setNote)(void* host, const AmioChar16* text);
  const AmioPrivateChunks*(AMIO_CALL* getPrivateChunks)(void* host);
} AmioFormatDescription;

/* Selectors 14 (GetExportSettingsInfo) and 15 (RunExportDg). */
typedef struct AmioExportSettings {
  void* host;
  /* The outcome of the (absent) export dialog: 0. */
  void(AMIO_CALL* setDialogResult)(void* host, int32_t value);
  /* Whether the settings were changed: 0. */
  void(AMIO_CALL* setSettingsChanged)(void* host, int32_t value);
  void(AMIO_CALL* setFormatCode)(void* host, uint32_t fourCharacterCode);
  void(AMIO_CALL* setMimeType)(void* host, const char* mimeType);
  void(AMIO_CALL* setNextSetting)(void* host, int32_t value);
  void(AMIO_CALL* setSampleType)(void* host, int32_t sampleType);
  int32_t(AMIO_CALL* getChannels)(void* host);
  int32_t(AMIO_CALL* getSampleRate)(void* host);
  int32_t(AMIO_CALL* getSampleType)(void* host);
  /* Copies the host's MIME type (zero-terminated, cut to capacity). */
  int32_t(AMIO_CALL* getMimeType)(void* host, char* buffer, int32_t capacity);
  void(AMIO_CALL* setChannels)(void* host, int32_t channels);
  void(AMIO_CALL* setSampleRate)(void* host, int32_t sampleRate);
  int64_t(AMIO_CALL* getFrameCount)(void* host);
  void(AMIO_CALL* setEstimatedSize)(void* host, int64_t bytes);
  void(AMIO_CALL* setDescription)(void* host, const AmioChar16* text);
  /* 0 fix all, 1 favour input, 2 private settings. */
  int32_t(AMIO_CALL* getSettingsKind)(void* host);
} AmioExportSettings;

/* Selectors 8 (ReadSamplesRaw), 10 (ReadMeta) and 18 (WriteSamples). */
typedef struct AmioSampleBuffers {
  void* host;
  /* ReadSamplesRaw: byte offset into the sample data; ReadMeta: byte
   * offset into the chunk. */
  int64_t(AMIO_CALL* getOffset)(void* host);
  /* Bytes wanted and where they go. */
  int32_t(AMIO_CALL* getByteCount)(void* host);
  void*(AMIO_CALL* getDestination)(void* host);
  /* ReadMeta: the chunk wanted, first character in the lowest byte. */
  uint32_t(AMIO_CALL* getChunkType)(void* host);
  /* WriteSamples: frames in this block, the first frame's index in the
   * file, and one buffer of 16-bit samples per channel. */
  int32_t(AMIO_CALL* getFrameCount)(void* host);
  int64_t(AMIO_CALL* getStartFrame)(void* host);
  const int16_t*(AMIO_CALL* getChannelBuffer)(void* host, int32_t channel);
} AmioSampleBuffers;

typedef int32_t(AMIO_CALL* AmioInterfaceFunction)(int32_t selector, void* first, void* second);

#define AMIO_INTERFACE_NAME "AmioInterface"

/*
 * Native builds only: the desktop stand-in. The plug-in's platform layer
 * looks up a function of this name in the loading process; when present,
 * it plays the log viewer window and the message box that the Windows
 * build reaches through the real system calls.
 */
typedef struct AmioDesktop {
  void* host;
  /* A top-level window with this title, or 0. */
  intptr_t(AMIO_CALL* findWindow)(void* host, const char* title);
  /* The copy-data record sent to `window`; returns the window's answer. */
  intptr_t(AMIO_CALL* sendCopyData)(void* host, intptr_t window, uintptr_t tag, uint32_t byteCount,
                                    const void* data);
  /* A modal message box; returns the button chosen. */
  int32_t(AMIO_CALL* messageBox)(void* host, const char* text, const char* caption, uint32_t type);
} AmioDesktop;

#define AMIO_DESKTOP_STAND_IN_NAME "amioDesktopStandIn"
typedef const AmioDesktop*(AMIO_CALL* AmioDesktopStandInFunction)(void);

#ifdef __cplusplus
}
#endif
