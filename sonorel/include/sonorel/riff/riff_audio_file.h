#pragma once

#include <memory>
#include <vector>

#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_file.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// An AudioFile for RIFF/WAVE. Reading walks the file chunk by chunk: each chunk header opens a
// reader context limited to the chunk's padded body, so a chunk class can never read past its
// chunk and whatever it leaves unread is skipped. Containers (RIFF, LIST) open a nested level;
// binary chunks (data) leave the file positioned inside their body for streaming. Writing mirrors
// this: each chunk opens a writer context whose offset 0 is the chunk header, so that its length
// can be patched in place when the chunk is finished.
class SONOREL_API RIFFAudioFile : public AudioFile {
 public:
  // The RIFF header with its form type.
  static constexpr ccxx::uint32 HEADER_LENGTH = 12;
  // Container levels a reader enters at most (the RIFF chunk counts as one); deeper nesting is
  // refused, so that a hostile file cannot make callers that keep one record per level grow
  // without bound.
  static constexpr ccxx::uint32 MAX_CHUNK_DEPTH = 64;

  // Takes ownership of file, which is deleted with this object.
  explicit RIFFAudioFile(ccxx::File* file);
  // Makes its own File for the path; open() opens it.
  explicit RIFFAudioFile(const ccxx::String& path);
  ~RIFFAudioFile() override;

  // Reading.
  // Reads the next chunk header, first skipping what is left of the previous chunk. Returns the
  // type, or the empty string at the end of the current level. A run of zero bytes where a
  // header should be (eight zero bytes, or fewer up to the end of the level) is skipped up to
  // the first non-zero byte or the end of the level, and the header is read there; see
  // getZeroPaddingOffset().
  ccxx::String readChunkHeader();
  // Makes and reads the chunk whose header was read last; null when no header is pending.
  // Throws IOException for a container that would be nested deeper than MAX_CHUNK_DEPTH levels;
  // the next readChunkHeader() then skips that container as a whole.
  ChunkPtr readChunk();
  // Reads up to size bytes of the binary chunk being streamed; 0 outside one. The reading calls
  // throw IOException when the file cannot be read (EOFException where it ends inside a field).
  size_t readChunkData(ccxx::uint8* dest, size_t size);
  // Leaves the current container level, skipping what is left of it.
  void readChunkFinal();
  bool hasMoreData() const;
  bool inChunkData() const { return in_chunk_data_; }
  // The run of zero bytes that the last readChunkHeader() skipped just before the header it
  // returned, or before the end of the level when it returned the empty string: its file offset
  // (-1 when there was none) and its length in bytes (0 when there was none).
  ccxx::int64 getZeroPaddingOffset() const { return zero_padding_offset_; }
  ccxx::int64 getZeroPaddingLength() const { return zero_padding_length_; }
  const ccxx::String& getCurrentChunkType() const { return current_chunk_type_; }
  ccxx::uint32 getCurrentChunkLength() const { return current_chunk_length_; }
  // File offset of the header read last by readChunkHeader (-1 before any).
  ccxx::int64 getCurrentChunkOffset() const { return current_chunk_offset_; }
  ccxx::uint32 getChunkDepth() const { return chunk_depth_; }

  // Writing. Every write call throws IOException on a file that is not open for writing.
  // Writes the chunk's header and body. A container stays open (one level deeper) until
  // writeChunkFinal; a binary chunk stays open for writeChunkData until writeChunkDataFinal.
  // The length field holds the body's real length; a body of odd length is followed by a zero
  // pad byte outside the chunk. When the chunk's write throws, nothing of the chunk stays in the
  // file, the level is as it was and writing can go on.
  // A "fmt " chunk written this way (see makeFormatChunk) stands in for the one that
  // writeAudioDataInitial would write, so that the format can keep its place among other chunks;
  // so does a "fact" chunk, whose sample count writeAudioDataFinal then fills in.
  void writeChunk(const ChunkPtr& chunk);
  size_t writeChunkData(const ccxx::uint8* src, size_t size);
  // Completes the binary chunk being written: its length becomes the bytes written. Throws
  // IOException when that length does not fit the 32-bit length field.
  void writeChunkDataFinal();
  // Pads to an even offset and completes the innermost open container.
  void writeChunkFinal();
  // Chunks that writeAudioDataFinal() places after the audio data, before it closes the file's
  // container, so that chunks that followed the audio in a source file keep their place.
  void setChunksAfterAudioData(const std::vector<ChunkPtr>& chunks) {
    chunks_after_audio_ = chunks;
  }
  // Writes bytes as they are at the current place of the current level, outside any chunk: the
  // zero padding between chunks or the bytes after the RIFF chunk that some files carry, for
  // copies that keep them.
  void writeRawBytes(const ccxx::uint8* src, size_t size);

  // The "fmt " chunk that describes a format as written by this class: for MPEG audio the real
  // average byte rate (bit rate / 8) and a filled MPEG extension (layer, bit rate, mode, flags;
  // for Layer III the block size and frames per block). Throws "unsupported format" for an
  // encoding it cannot describe.
  static ChunkPtr makeFormatChunk(const AudioFormat& format);

  void rewind() override;
  // Closes the file; a file being written is completed first, as writeAudioDataFinal would (the
  // audio data, then every container still open), so that a file closed early is a valid one.
  // The destructor does the same, logging instead of throwing.
  void close() override;

 protected:
  // The chunk object for a type, of the kind registered with ChunkFactory::global(); types
  // registered there by no layer become an OpaqueChunk.
  virtual ChunkPtr makeChunk(const ccxx::String& type, ccxx::uint32 length);

  ccxx::int64 getRemainingData() const override;
  void startReadAudioData(AudioFormat& format) override;
  void startWriteAudioData() override;
  void finishWriteAudioData() override;
  // Writes what follows the audio data inside the file's container, once the data chunk is
  // complete: by default the chunks given to setChunksAfterAudioData.
  virtual void writeChunksAfterAudioData();

 private:
  void init();
  void updateChunkLength();
  // Throws unless the file is open for writing.
  void requireWritable();
  // Writes the pad byte that keeps the next chunk on an even offset, outside any chunk.
  void padToEven();
  // Fills in the sample count of the fact chunk written for the audio, if any.
  void completeFactChunk();
  // Completes the audio, binary chunk and containers still open of a file being written.
  void completeWriting();
  // Closes the reader context opened by the last chunk header, skipping what is left in it.
  void closeOpenChunk();
  // At the place of a header: skips a run of zero bytes (see readChunkHeader) and records it;
  // otherwise leaves the reader where it was.
  void skipZeroPadding();

  ccxx::String current_chunk_type_;
  ccxx::uint32 current_chunk_length_;
  ccxx::uint32 chunk_depth_;
  bool chunk_open_;
  bool in_chunk_data_;
  bool in_container_chunk_;
  ccxx::int64 zero_padding_offset_ = -1;
  ccxx::int64 zero_padding_length_ = 0;
  // Scratch space for scanning zero runs, allocated at the first run: its size bounds the
  // memory a run takes, however long it is.
  std::unique_ptr<ccxx::uint8[]> scan_buffer_;
  // File offset where the body of each container entered ends, its pad byte not counted, so that
  // the pad byte of an odd container is not taken for zero padding inside it.
  std::vector<ccxx::int64> level_ends_;
  // The reader's innermost context belongs to a chunk with an empty body. A context limit of 0
  // means "unbounded", so emptiness is kept here.
  bool empty_context_;
  ccxx::int64 current_chunk_offset_;
  std::vector<ChunkPtr> chunks_after_audio_;
  // File offset just past the body of the binary chunk being read (without its pad byte), so
  // that the pad byte of an odd body is never delivered as data; -1 outside one.
  ccxx::int64 binary_end_ = -1;
  // What this file has written of the audio description itself: a fmt chunk, and the file
  // offset of a fact chunk's sample count (-1 when none).
  bool format_written_ = false;
  ccxx::int64 fact_count_offset_ = -1;
};

}  // namespace sonorel
