/*
 * Implements the exported filter entry points that let a host read and write WAVE files through a
 * RIFFAudioFile, carrying broadcast scot and cart metadata alongside the audio. Each open call
 * builds a FilterFile record and gives the host its address as an opaque handle, and the matching
 * close call takes the record back and deletes it. On input, readInputChunks walks the chunks once
 * to collect the format, the data length and the metadata chunks, and ReadFilterInput later seeks
 * back to the data chunk. On output, special data from the host is queued in the record's chunk
 * list, the first audio write turns it into a scot chunk plus the data header, and closing
 * finalizes the sizes and may rename the file.
 */
#include "audition_plugin.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ccxx/charset_converter.h"
#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "ccxx/file_name.h"
#include "ccxx/log.h"
#include "field_mapping.h"
#include "filter_file.h"
#include "platform.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/data_chunk.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/riff/riff_chunk.h"
#include "special_data.h"

#define LOG_SOURCE "audition_plugin"

using ccxx::String;
using sonorel::CartChunk;
using sonorel::ChunkPtr;
using sonorel::RIFFAudioFile;
using sonorel::ScottChunk;
using sonorel::flt::FilterFile;

namespace {

// What the plug-in tells the host.
constexpr int32_t QUERY_RESULT = FLT_QUERY_RESULT;
const char* const FILTER_NAME = "Ondrel";
const char* const RIGHTS_NOTICE = "Copyright (C) The Sonorel developers";
const char* const DEFAULT_EXTENSION = "WAV";
// QueryCoolFilter copies these capability words and flags into the host's query record unchanged.
const unsigned SET_CAPABILITY_WORDS[] = {3, 5, 8};
constexpr uint16_t CAPABILITY_SET = 0xFFFF;
constexpr uint32_t CAPABILITY_FLAGS = 0x5F;
// Reported to the host as the transfer size by QueryCoolFilter, OpenFilterOutput and
// OpenFilterInput.
constexpr uint32_t TRANSFER_SIZE = 16384;
// Input files: only PCM, and only with more audio than this many bytes.
constexpr uint32_t MIN_DATA_LENGTH = 4000;
constexpr uint16_t FORMAT_PCM = 1;
// The sample width stored in the record's format for output, whatever width the host passes; the
// fmt chunk written by OpenFilterOutput still carries the host's value.
constexpr uint16_t KEPT_BITS = 16;
// A RIFF header is the four-byte tag, a four-byte size and then the four-byte form type, so twelve
// bytes cover the tag and the form type.
constexpr size_t HEADER_BYTES = 12;
constexpr size_t FORM_TYPE_OFFSET = 8;
const char* const RENAMED_EXTENSION = "wav";
// Longest path read from the host, in UTF-16 units; nothing past it is looked at.
constexpr size_t MAX_PATH_UNITS = 32768;
constexpr int BITS_PER_BYTE = 8;

// A handle is the FilterFile address itself, so invalidHandle can only reject zero, and any
// nonzero value is used as a record pointer.
FilterFile* recordOf(FltHandle handle) { return reinterpret_cast<FilterFile*>(handle); }
FltHandle handleOf(FilterFile* record) { return reinterpret_cast<FltHandle>(record); }

bool invalidHandle(FltHandle handle) {
  if (handle != 0) return false;
  CCXX_LOG(ccxx::Log::ERROR, "received invalid handle");
  return true;
}

// No exception may reach the host, whose call frames know nothing of them: whatever the named
// handlers of an entry point leave is logged here and answered with the failure result.
template <typename Result, typename Body>
Result guarded(const char* entry, Result failure, Body body) {
  try {
    return body();
  } catch (const std::exception& e) {
    CCXX_LOG(ccxx::Log::ERROR, "%s failed: %s", entry, e.what());
  } catch (...) {
    CCXX_LOG(ccxx::Log::ERROR, "%s failed", entry);
  }
  return failure;
}

// Runs a body that has no result through guarded by wrapping it in a lambda that returns a dummy
// int, which is then thrown away.
template <typename Body>
void guardedVoid(const char* entry, Body body) {
  guarded(entry, 0, [&] {
    body();
    return 0;
  });
}

// Widens each byte into one UTF-16 unit, so only ASCII text comes out as intended. It writes at
// most units - 1 units and never a terminator, which leaves the last unit to the zeroing the
// caller has already done. With units 4 and the text "WAV", all three units are copied.
void copyUtf16(FltChar16* to, size_t units, const char* text) {
  for (size_t i = 0; i + 1 < units && text[i] != '\0'; ++i)
    to[i] = static_cast<FltChar16>(static_cast<unsigned char>(text[i]));
}

// The host's UTF-16 path as the support layer's 8-bit path (UTF-8); the same text serves the
// log.
String pathOf(const FltChar16* path) {
  if (path == nullptr) throw ccxx::IOException("no path");
  // A path with no zero unit within MAX_PATH_UNITS is cut off at that length.
  size_t units = 0;
  while (units < MAX_PATH_UNITS && path[units] != 0) ++units;
  // Each unit is split low byte first, to match the UTF-16LE source charset. For example, the unit
  // 0x00E9 becomes the bytes E9 00, which convert to the two-byte UTF-8 form of that letter.
  std::vector<uint8_t> bytes(units * 2);
  for (size_t i = 0; i < units; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(path[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(path[i] >> BITS_PER_BYTE);
  }
  return ccxx::CharsetConverter("UTF-16LE", "UTF-8").convertToString(bytes.data(), bytes.size());
}

// Positions the file just after the header of the first chunk of this type inside the RIFF
// chunk; false when there is none.
bool FindChunk(RIFFAudioFile& file, const String& type) {
  CCXX_LOG(ccxx::Log::TRACE, "FindChunk(%s)", type.c_str());
  try {
    // The walk always starts again from the top of the file, so where the previous read left the
    // position does not matter.
    file.rewind();
    if (file.readChunkHeader() != String(sonorel::RIFFChunk::TYPE_ID)) return false;
    // Reads the RIFF chunk's own header fields, which puts the position at its first sub-chunk.
    file.readChunk();
    for (;;) {
      String seen = file.readChunkHeader();
      // An empty type marks the end of the chunks, so a file with no chunk of this type returns
      // false here.
      if (seen.isEmpty()) return false;
      CCXX_LOG(ccxx::Log::TRACE, "saw chunk: %s", seen.c_str());
      if (seen == type) return true;
    }
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::ERROR, "Failed to read file: %s", e.getMessage().c_str());
    return false;
  }
}

// The chunk walk of OpenFilterInput; the end of the file or a failure only ends it.
bool readInputChunks(FilterFile& record, uint32_t* rate, uint16_t* bits, uint16_t* channels,
                     uint32_t* transfer_size) {
  // Stays false unless a PCM fmt chunk is seen, whatever else the file holds.
  bool ok = false;
  RIFFAudioFile& file = *record.getFile();
  ccxx::SharedPtr<ScottChunk> scot;
  ccxx::SharedPtr<CartChunk> cart;
  try {
    file.open(ccxx::IO_READ);
    String type = file.readChunkHeader();
    CCXX_LOG(ccxx::Log::TRACE, "read chunk: %s", type.c_str());
    if (type == String(sonorel::RIFFChunk::TYPE_ID)) {
      file.readChunk();
      for (;;) {
        type = file.readChunkHeader();
        if (type.isEmpty()) break;
        CCXX_LOG(ccxx::Log::TRACE, "**** read sub-chunk: %s", type.c_str());
        if (type == String(sonorel::FormatChunk::TYPE_ID)) {
          auto fmt = ccxx::dynamicPointerCast<sonorel::FormatChunk>(file.readChunk());
          if (fmt.isNull()) continue;
          // A fmt chunk that is not PCM is skipped and leaves the output parameters untouched; a
          // later PCM fmt chunk could still set them.
          bool pcm = fmt->getFormatTag() == FORMAT_PCM;
          CCXX_LOG(ccxx::Log::TRACE, "format ok? %d", pcm ? 1 : 0);
          if (!pcm) continue;
          if (rate != nullptr) *rate = fmt->getSamplesPerSec();
          if (bits != nullptr) *bits = fmt->getBitsPerSample();
          if (channels != nullptr) *channels = fmt->getChannels();
          if (transfer_size != nullptr) *transfer_size = TRANSFER_SIZE;
          ok = true;
          CCXX_LOG(ccxx::Log::TRACE, "sample_rate: %d, bits_per_sample: %d, channels: %d",
                   static_cast<int>(fmt->getSamplesPerSec()),
                   static_cast<int>(fmt->getBitsPerSample()), static_cast<int>(fmt->getChannels()));
          // The record keeps the sample rate so that the scot-to-cart copy after the loop can turn
          // times into sample counts, even when the scot chunk came before the fmt chunk.
          record.getFormat().setSampleRate(fmt->getSamplesPerSec());
        } else if (type == String(ScottChunk::TYPE_ID) || type == String(CartChunk::TYPE_ID)) {
          ChunkPtr chunk = file.readChunk();
          if (auto s = ccxx::dynamicPointerCast<ScottChunk>(chunk); !s.isNull()) scot = s;
          if (auto c = ccxx::dynamicPointerCast<CartChunk>(chunk); !c.isNull()) cart = c;
          if (chunk.isNull()) continue;
          // Both scot and cart chunks are kept in the list that FilterGetFirstSpecialData and
          // FilterGetNextSpecialData later hand to the host.
          record.getChunkList().push_back(chunk);
          CCXX_LOG(ccxx::Log::TRACE, "saved %s chunk in vector", chunk->getType().c_str());
        } else if (type == String(sonorel::DataChunk::TYPE_ID)) {
          // Only the length is noted here; the audio itself is read later through ReadFilterInput.
          record.setDataLength(file.getCurrentChunkLength());
          CCXX_LOG(ccxx::Log::TRACE, "found data chunk; length is: %d",
                   static_cast<int>(record.getDataLength()));
        }
      }
      // When a scot chunk exists, its fields overwrite the cart's. If the file has no cart, an
      // empty one is created and added to the list, so the host always sees the scot metadata as a
      // cart.
      if (!scot.isNull()) {
        if (cart.isNull()) {
          cart = ccxx::makeShared<CartChunk>(0);
          record.getChunkList().push_back(cart);
          CCXX_LOG(ccxx::Log::TRACE, "saved cart chunk in vector");
        }
        CCXX_LOG(ccxx::Log::TRACE, "copying fields from scot chunk to cart chunk");
        sonorel::flt::CopyScotToCart(scot, cart, record.getFormat());
      }
    }
  } catch (const ccxx::EOFException&) {
    CCXX_LOG(ccxx::Log::INFO, "EOFException");
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::WARNING, "Error reading file: %s", e.getMessage().c_str());
  }
  return ok;
}

void closeQuietly(RIFFAudioFile* file) {
  if (file == nullptr) return;
  try {
    file->close();
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::ERROR, "Error closing file: %s", e.getMessage().c_str());
  }
}

// The first write: the scot chunk made from the host's cart (and scot), then the data header.
void writeHeaderChunks(FilterFile& record) {
  // When the list holds several chunks of one kind, the last one wins.
  ccxx::SharedPtr<CartChunk> cart;
  ccxx::SharedPtr<ScottChunk> scot;
  for (const ChunkPtr& chunk : record.getChunkList()) {
    if (auto c = ccxx::dynamicPointerCast<CartChunk>(chunk); !c.isNull()) cart = c;
    if (auto s = ccxx::dynamicPointerCast<ScottChunk>(chunk); !s.isNull()) scot = s;
  }
  RIFFAudioFile& file = *record.getFile();
  // The cart is what the host supplied. Its fields are written into a scot chunk, a new empty one
  // when none was queued, and the name built from the cart's category and cut is kept for
  // renameOutput.
  if (!cart.isNull()) {
    if (scot.isNull()) scot = ccxx::makeShared<ScottChunk>(0);
    record.setRenameName(sonorel::flt::CopyCartToScot(cart, scot, record.getFormat()));
    scot->setStereo(record.getFormat().getChannels() == 2);
  }
  // Only the scot chunk is written, ahead of the data header. Writing the data header is what
  // moves the file into chunk data, so WriteFilterOutput calls this just once per file.
  if (!scot.isNull()) file.writeChunk(scot);
  file.writeChunk(ccxx::makeShared<sonorel::DataChunk>(0));
}

// Gives the closed output file the name its cart made, never replacing another file.
void renameOutput(const FilterFile& record) {
  // A null rename name means no usable name was built from the cart, so the file keeps its name.
  if (record.getRenameName().isNull()) return;
  // Only the file name and extension change, so the file stays in its directory. For example,
  // /x/take.WAV with the name "NE 12xx" becomes /x/NE 12xx.wav.
  ccxx::FileName name(record.getPath());
  name.setFileName(record.getRenameName());
  name.setExtension(String(RENAMED_EXTENSION));
  String target = name.toString();
  // A target equal to the current path would make the rename pointless, so it is skipped.
  if (target == record.getPath()) return;
  std::string reason;
  switch (sonorel::flt::Platform::renameWithoutReplacing(record.getPath().str(), target.str(),
                                                         reason)) {
    case sonorel::flt::Platform::RENAMED:
      break;
    case sonorel::flt::Platform::TARGET_EXISTS:
      CCXX_LOG(ccxx::Log::WARNING, "%s exists; the saved file keeps its name %s", target.c_str(),
               record.getPath().c_str());
      break;
    case sonorel::flt::Platform::RENAME_FAILED:
      CCXX_LOG(ccxx::Log::ERROR, "cannot rename %s to %s: %s", record.getPath().c_str(),
               target.c_str(), reason.c_str());
      break;
  }
}

// Serializes the chunk at index into the host's record and stores index + 1 in dwExtra as the
// cursor for the next call. Returns 1 on success and -1 when encoding throws.
int32_t specialData(FilterFile& record, SpecialDataRecord* data, size_t index) {
  try {
    sonorel::flt::SerializeChunk(record.getChunkList()[index], data);
    data->dwExtra = static_cast<uint32_t>(index + 1);
    return 1;
  } catch (const ccxx::IOException& e) {
    CCXX_LOG(ccxx::Log::ERROR, "error encoding chunk: %s", e.getMessage().c_str());
    return -1;
  }
}

}  // namespace

extern "C" {

int32_t FLT_CALL QueryCoolFilter(CoolQueryRecord* query) {
  return guarded("QueryCoolFilter", 0, [&]() -> int32_t {
    CCXX_LOG(ccxx::Log::INFO, "in QueryCoolFilter");
    if (query == nullptr) return 0;
    // Zeroing the whole record first gives every text field the terminator that copyUtf16 does not
    // write.
    std::memset(query, 0, sizeof *query);
    copyUtf16(query->name, FLT_QUERY_NAME_CHARS, FILTER_NAME);
    copyUtf16(query->notice, FLT_QUERY_NOTICE_CHARS, RIGHTS_NOTICE);
    for (unsigned word : SET_CAPABILITY_WORDS) query->capabilities[word] = CAPABILITY_SET;
    query->flags = CAPABILITY_FLAGS;
    copyUtf16(query->extension, FLT_QUERY_EXTENSION_CHARS, DEFAULT_EXTENSION);
    query->transferSize = TRANSFER_SIZE;
    return QUERY_RESULT;
  });
}

// Answers 1 only when the first twelve bytes read as a RIFF file of form type WAVE. A short file
// or a read error makes the answer 0.
int32_t FLT_CALL FilterUnderstandsFormat(const FltChar16* path) {
  return guarded("FilterUnderstandsFormat", 0, [&]() -> int32_t {
    CCXX_LOG(ccxx::Log::INFO, "FilterUnderstandsFormat()");
    bool understood = false;
    try {
      String name = pathOf(path);
      CCXX_LOG(ccxx::Log::INFO, "FilterUnderstandsFormat(%s)", name.c_str());
      ccxx::File file(name);
      file.open(ccxx::IO_READ, ccxx::FO_OPEN, ccxx::Permissions::USER_READ_WRITE);
      uint8_t header[HEADER_BYTES];
      file.readFully(header, sizeof header);
      file.close(ccxx::IO_READ_WRITE);
      understood = std::memcmp(header, "RIFF", 4) == 0 &&
                   std::memcmp(header + FORM_TYPE_OFFSET, "WAVE", 4) == 0;
    } catch (const ccxx::IOException& e) {
      CCXX_LOG(ccxx::Log::ERROR, "Failed to read file: %s", e.getMessage().c_str());
    }
    CCXX_LOG(ccxx::Log::INFO, "Understands Format(%s)", understood ? "Yes" : "No");
    return understood ? 1 : 0;
  });
}

// Suggests no sample type: every output that is given is set to zero and 0 is returned.
int32_t FLT_CALL GetSuggestedSampleType(uint32_t* rate, uint16_t* bits, uint16_t* channels) {
  CCXX_LOG(ccxx::Log::INFO, "GetSuggestedSampleType()");
  if (rate != nullptr) *rate = 0;
  if (bits != nullptr) *bits = 0;
  if (channels != nullptr) *channels = 0;
  return 0;
}

// Writes the RIFF header and the fmt chunk at once; the scot and data headers wait for the first
// WriteFilterOutput. The record's address is returned as the handle, and the host owns it until
// CloseFilterOutput. On an IOException the unique_ptr frees the record and 0 is returned.
FltHandle FLT_CALL OpenFilterOutput(const FltChar16* path, uint32_t rate, uint16_t bits,
                                    uint16_t channels, uint32_t size, uint32_t* transferSize,
                                    uint32_t /*options*/) {
  return guarded("OpenFilterOutput", FltHandle(0), [&]() -> FltHandle {
    CCXX_LOG(ccxx::Log::INFO, "OpenFilterOutput() rate=%d bits=%d chan=%d size=%d",
             static_cast<int>(rate), static_cast<int>(bits), static_cast<int>(channels),
             static_cast<int>(size));
    String name = pathOf(path);
    auto record = std::make_unique<FilterFile>(std::make_unique<RIFFAudioFile>(name));
    record->setPath(name);
    record->getFormat().setSampleRate(rate);
    record->getFormat().setChannels(channels);
    record->getFormat().setBitsPerSample(KEPT_BITS);
    try {
      RIFFAudioFile& file = *record->getFile();
      file.open(ccxx::IO_WRITE);
      CCXX_LOG(ccxx::Log::TRACE, "writing RIFF chunk");
      auto riff = ccxx::makeShared<sonorel::RIFFChunk>(0);
      riff->setRIFFType(String("WAVE"));
      file.writeChunk(riff);
      CCXX_LOG(ccxx::Log::TRACE, "writing fmt chunk");
      auto fmt = ccxx::makeShared<sonorel::FormatChunk>(0);
      fmt->setFormatTag(FORMAT_PCM);
      fmt->setChannels(channels);
      fmt->setSamplesPerSec(rate);
      fmt->setBitsPerSample(bits);
      // A frame holds every channel's sample in whole bytes, whatever the width.
      uint32_t frame =
          static_cast<uint32_t>(channels) * ((bits + BITS_PER_BYTE - 1u) / BITS_PER_BYTE);
      fmt->setBlockAlign(static_cast<uint16_t>(std::min<uint32_t>(frame, UINT16_MAX)));
      fmt->setAvgBytesPerSec(static_cast<uint32_t>(
          std::min<uint64_t>(static_cast<uint64_t>(frame) * rate, UINT32_MAX)));
      file.writeChunk(fmt);
      if (transferSize != nullptr) *transferSize = TRANSFER_SIZE;
    } catch (const ccxx::IOException& e) {
      CCXX_LOG(ccxx::Log::ERROR, "Error opening/writing file: %s", e.getMessage().c_str());
      return 0;
    }
    CCXX_LOG(ccxx::Log::TRACE, "done writing");
    return handleOf(record.release());
  });
}

// Queues metadata from the host for the first audio write. The type is read up to
// FLT_SPECIAL_TYPE_BYTES, since the host's type need not be zero-terminated. A null data pointer
// gives an empty body.
uint32_t FLT_CALL FilterWriteSpecialData(FltHandle file, const char* /*listType*/, const char* type,
                                         const void* data, uint32_t size) {
  return guarded("FilterWriteSpecialData", 0u, [&]() -> uint32_t {
    CCXX_LOG(ccxx::Log::INFO, "FilterWriteSpecialData()");
    if (invalidHandle(file)) return 0;
    std::string kind =
        type == nullptr ? std::string() : std::string(type, strnlen(type, FLT_SPECIAL_TYPE_BYTES));
    CCXX_LOG(ccxx::Log::TRACE, "type: %s, size: %d", kind.c_str(), static_cast<int>(size));
    try {
      // The host's bytes stay as they are; repairs are made on a copy.
      const auto* bytes = static_cast<const uint8_t*>(data);
      std::vector<uint8_t> body(bytes, bytes == nullptr ? bytes : bytes + size);
      // Only cart data gets its end date repaired before decoding.
      if (kind == CartChunk::TYPE_ID && sonorel::flt::FixEndDate(body.data(), body.size()))
        CCXX_LOG(ccxx::Log::TRACE, "Fixed End Date %.10s",
                 reinterpret_cast<const char*>(body.data() + sonorel::flt::CART_END_DATE_OFFSET));
      ChunkPtr chunk = sonorel::flt::DecodeSpecialData(kind.c_str(), body.data(), body.size());
      // A type that DecodeSpecialData turns into no chunk is still answered with 1, so the host
      // treats it as accepted while the plug-in drops it.
      if (chunk.isNull()) {
        CCXX_LOG(ccxx::Log::TRACE, "discarded opaque chunk of type: %s", kind.c_str());
        return 1;
      }
      // Only chunks already in the list when writeHeaderChunks runs can shape the written scot
      // chunk.
      recordOf(file)->getChunkList().push_back(chunk);
      CCXX_LOG(ccxx::Log::TRACE, "saved %s chunk for writing later", kind.c_str());
      return 1;
    } catch (const ccxx::IOException& e) {
      CCXX_LOG(ccxx::Log::ERROR, "error encoding chunk: %s", e.getMessage().c_str());
      return 0;
    }
  });
}

// Returns the number of bytes written. The first call writes the header chunks even when count is
// 0 or data is null, and then returns 0 in that case.
uint32_t FLT_CALL WriteFilterOutput(FltHandle file, const uint8_t* data, uint32_t count) {
  return guarded("WriteFilterOutput", 0u, [&]() -> uint32_t {
    if (invalidHandle(file)) return 0;
    FilterFile& record = *recordOf(file);
    if (record.getFile() == nullptr) return 0;
    try {
      if (!record.getFile()->inChunkData()) writeHeaderChunks(record);
      if (count == 0 || data == nullptr) return 0;
      return static_cast<uint32_t>(record.getFile()->writeChunkData(data, count));
    } catch (const ccxx::IOException& e) {
      CCXX_LOG(ccxx::Log::ERROR, "Error writing to file: %s", e.getMessage().c_str());
      return 0;
    }
  });
}

void FLT_CALL CloseFilterOutput(FltHandle file) {
  guardedVoid("CloseFilterOutput", [&] {
    CCXX_LOG(ccxx::Log::INFO, "CloseFilterOutput()");
    // The record is taken back at once, so it is deleted when this body ends, whether closing
    // works or throws.
    std::unique_ptr<FilterFile> record(recordOf(file));
    if (record == nullptr || record->getFile() == nullptr) {
      CCXX_LOG(ccxx::Log::ERROR, "received invalid handle");
      return;
    }
    try {
      RIFFAudioFile& output = *record->getFile();
      // The data chunk is finished first, then the RIFF chunk, so that each size is set before the
      // file is closed. The rename comes only after the close.
      if (output.inChunkData()) output.writeChunkDataFinal();
      CCXX_LOG(ccxx::Log::TRACE, "finshing writing the RIFF chunk");
      output.writeChunkFinal();
      output.close();
      renameOutput(*record);
    } catch (const ccxx::IOException& e) {
      CCXX_LOG(ccxx::Log::ERROR, "Error closing file: %s", e.getMessage().c_str());
    }
  });
}

// Opens the file and gathers its format and metadata through readInputChunks. Outputs are set only
// from a PCM fmt chunk, and a handle comes back only when such a chunk exists and the data is long
// enough.
FltHandle FLT_CALL OpenFilterInput(const FltChar16* path, uint32_t* rate, uint16_t* bits,
                                   uint16_t* channels, void* /*parentWindow*/,
                                   uint32_t* transferSize) {
  return guarded("OpenFilterInput", FltHandle(0), [&]() -> FltHandle {
    CCXX_LOG(ccxx::Log::INFO, "OpenFilterInput()");
    String name;
    try {
      name = pathOf(path);
    } catch (const ccxx::IOException& e) {
      CCXX_LOG(ccxx::Log::WARNING, "Error reading file: %s", e.getMessage().c_str());
      return 0;
    }
    CCXX_LOG(ccxx::Log::INFO, "File name(%s)", name.c_str());
    auto record = std::make_unique<FilterFile>(std::make_unique<RIFFAudioFile>(name));
    bool ok = readInputChunks(*record, rate, bits, channels, transferSize);
    CCXX_LOG(ccxx::Log::TRACE, "out of read loop; ok = %d", ok ? 1 : 0);
    for (const ChunkPtr& chunk : record->getChunkList())
      CCXX_LOG(ccxx::Log::TRACE, "item in ChunkList: %s", chunk->getType().c_str());
    // The data must be longer than MIN_DATA_LENGTH, so exactly 4000 bytes is refused and 4001 is
    // accepted. A refused file is closed, and the record is freed when the unique_ptr leaves
    // scope.
    if (record->getDataLength() <= MIN_DATA_LENGTH) {
      closeQuietly(record->getFile());
      ok = false;
      CCXX_LOG(ccxx::Log::TRACE, "Data Chunk too small(%d)",
               static_cast<int>(record->getDataLength()));
    }
    if (!ok) return 0;
    return handleOf(record.release());
  });
}

uint32_t FLT_CALL FilterGetFileSize(FltHandle file) {
  CCXX_LOG(ccxx::Log::INFO, "FilterGetFileSize()");
  if (invalidHandle(file)) return 0;
  // The size reported is the length of the data chunk seen at open, not the size of the whole
  // file.
  uint32_t length = recordOf(file)->getDataLength();
  CCXX_LOG(ccxx::Log::TRACE, "Bytes of Audio Data: %d", static_cast<int>(length));
  return length;
}

// Starts the metadata walk. The host words and the dwExtra cursor are reset, and the first chunk
// of the list is serialized. Returns 0 when the list is empty or an argument is null, 1 on
// success, and -1 on an encoding error or an exception.
int32_t FLT_CALL FilterGetFirstSpecialData(FltHandle file, SpecialDataRecord* record) {
  return guarded("FilterGetFirstSpecialData", -1, [&]() -> int32_t {
    CCXX_LOG(ccxx::Log::INFO, "FilterGetFirstSpecialData()");
    if (record == nullptr) {
      CCXX_LOG(ccxx::Log::ERROR, "received invalid handle");
      return 0;
    }
    CCXX_LOG(ccxx::Log::TRACE, "dwSize: %d, dwExtra: %d, dwSizeIn: %d",
             static_cast<int>(record->dwSize), static_cast<int>(record->dwExtra),
             static_cast<int>(record->dwSizeIn));
    if (invalidHandle(file)) return 0;
    record->hostWord1 = 0;
    record->hostWord2 = 0;
    record->dwExtra = 0;
    int32_t result = 0;
    FilterFile& open_file = *recordOf(file);
    if (!open_file.getChunkList().empty()) {
      CCXX_LOG(ccxx::Log::TRACE, "first chunk in vector: %s",
               open_file.getChunkList().front()->getType().c_str());
      result = specialData(open_file, record, 0);
    }
    CCXX_LOG(ccxx::Log::TRACE, "returning value: %d, dwSize: %d, dwExtra: %d",
             static_cast<int>(result), static_cast<int>(record->dwSize),
             static_cast<int>(record->dwExtra));
    return result;
  });
}

int32_t FLT_CALL FilterGetNextSpecialData(FltHandle file, SpecialDataRecord* record) {
  return guarded("FilterGetNextSpecialData", -1, [&]() -> int32_t {
    CCXX_LOG(ccxx::Log::INFO, "FilterGetNextSpecialData()");
    if (invalidHandle(file) || record == nullptr) return 0;
    FilterFile& open_file = *recordOf(file);
    // dwExtra carries the index of the next chunk. With two chunks: the first call leaves dwExtra
    // at 1, this call sends index 1 and leaves it at 2, and the call after that returns 0.
    if (record->dwExtra >= open_file.getChunkList().size()) return 0;
    return specialData(open_file, record, record->dwExtra);
  });
}

uint32_t FLT_CALL ReadFilterInput(FltHandle file, uint8_t* buffer, uint32_t count) {
  return guarded("ReadFilterInput", 0u, [&]() -> uint32_t {
    CCXX_LOG(ccxx::Log::INFO, "ReadFilterInput()");
    if (invalidHandle(file)) return 0;
    RIFFAudioFile* input = recordOf(file)->getFile();
    if (input == nullptr || buffer == nullptr) return 0;
    try {
      // On the first read the file is not in chunk data yet, so the data chunk is found from the
      // top of the file and entered. Later reads go on from where the previous read stopped.
      if (!input->inChunkData()) {
        if (!FindChunk(*input, String(sonorel::DataChunk::TYPE_ID))) {
          CCXX_LOG(ccxx::Log::WARNING, "data chunk not found!");
          return 0;
        }
        input->readChunk();
      }
      CCXX_LOG(ccxx::Log::TRACE, "trying to read %d bytes", static_cast<int>(count));
      size_t read = input->readChunkData(buffer, count);
      CCXX_LOG(ccxx::Log::TRACE, "read %d bytes of data from 'data' chunk", static_cast<int>(read));
      return static_cast<uint32_t>(read);
    } catch (const ccxx::IOException& e) {
      CCXX_LOG(ccxx::Log::ERROR, "Error reading file: %s", e.getMessage().c_str());
      return 0;
    }
  });
}

void FLT_CALL CloseFilterInput(FltHandle file) {
  guardedVoid("CloseFilterInput", [&] {
    CCXX_LOG(ccxx::Log::INFO, "CloseFilterInput()");
    if (invalidHandle(file)) return;
    // Owning the record here deletes it, together with whatever it owns, once the file is closed.
    std::unique_ptr<FilterFile> record(recordOf(file));
    closeQuietly(record->getFile());
  });
}

// There are no options: FilterGetOptions, FilterOptions, FilterOptionsString and FilterSetOptions
// log the call, check the handle where one is given, and return 0.
uint32_t FLT_CALL FilterGetOptions(void* /*window*/, void* /*instance*/, uint32_t /*rate*/,
                                   uint16_t /*channels*/, uint16_t /*bits*/, uint32_t /*options*/) {
  CCXX_LOG(ccxx::Log::INFO, "FilterGetOptions()");
  return 0;
}

uint32_t FLT_CALL FilterOptions(FltHandle file) {
  CCXX_LOG(ccxx::Log::INFO, "FilterOptions()");
  invalidHandle(file);
  return 0;
}

uint32_t FLT_CALL FilterOptionsString(FltHandle file, char* text) {
  CCXX_LOG(ccxx::Log::INFO, "FilterOptionsString()");
  // A valid handle and buffer get an empty options text.
  if (!invalidHandle(file) && text != nullptr) text[0] = '\0';
  return 0;
}

uint32_t FLT_CALL FilterSetOptions(FltHandle file, uint32_t /*options*/, uint32_t /*rate*/,
                                   uint16_t /*channels*/, uint16_t /*bits*/) {
  CCXX_LOG(ccxx::Log::INFO, "FilterSetOptions()");
  invalidHandle(file);
  return 0;
}

}  // extern "C"
