#pragma once

#include "ccxx/file.h"
#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"
#include "sonorel/riff/riff_audio_file.h"

namespace sonorel {

// A chunk written as an exact copy of a chunk of another file: its type, and its body read from
// that file in bounded pieces while it is written, so that no body is ever held in memory whole.
class SONOREL_API CopiedChunk : public Chunk {
 public:
  // The source file stays the caller's; it must outlive the chunk and stay open while the chunk is
  // written.
  CopiedChunk(const ccxx::String& type, ccxx::File& source, ccxx::int64 body_offset,
              ccxx::uint32 length);

  // A copy is only ever written: read() throws IOException.
  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  // Copies length bytes of the source from offset to the writer, in pieces.
  static void copyBytes(ccxx::File& source, ccxx::int64 offset, ccxx::int64 length,
                        ccxx::DataWriter& writer);
  // The same into a RIFF file being written, outside any chunk (bytes after the RIFF chunk).
  static void copyRawBytes(ccxx::File& source, ccxx::int64 offset, ccxx::int64 length,
                           RIFFAudioFile& to);
  // Writes length zero bytes into a RIFF file being written, outside any chunk (zero padding).
  static void writeZeros(RIFFAudioFile& to, ccxx::int64 length);

 private:
  ccxx::File& source_;
  ccxx::int64 body_offset_;
};

}  // namespace sonorel
