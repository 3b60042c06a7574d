#pragma once

#include <string>
#include <vector>

#include "ccxx/file.h"
#include "ccxx/types.h"
#include "sonorel/mpeg/mpeg1_audio_frame_header.h"

namespace sonorel {
namespace tool {

// What the frames of an MPEG audio stream say about it: the first frame's header, and the
// number of frames and the duration, from a Xing, Info or VBRI header where the stream has one,
// else by walking the frame headers (never decoding).
struct MPEGStreamInfo {
  // Where the duration came from.
  enum Source { NONE, XING_HEADER, INFO_HEADER, VBRI_HEADER, FRAMES_COUNTED };

  // Looks at [start, end) of an open file. Bytes that are no frames are skipped and reported in
  // warnings; found stays false when no two frames in a row are there.
  static MPEGStreamInfo analyse(ccxx::File& file, ccxx::int64 start, ccxx::int64 end);
  // Whether the bytes start with the headers of two MPEG audio frames in a row (or one frame that
  // ends where the bytes end).
  static bool startsWithFrames(const ccxx::uint8* bytes, size_t length);

  // Bytes of a frame with this header, 0 for an invalid header or free format.
  static ccxx::uint32 frameLength(const MPEG1AudioFrameHeader& header);
  static ccxx::uint32 samplesPerFrame(const MPEG1AudioFrameHeader& header);
  static bool isValidHeader(const MPEG1AudioFrameHeader& header);

  // "MPEG-1", "MPEG-2", "MPEG-2.5"; "Layer I" to "Layer III"; "stereo", "joint stereo",
  // "dual channel", "mono".
  std::string versionName() const;
  std::string layerName() const;
  std::string modeName() const;
  static const char* sourceName(Source source);

  bool found = false;
  MPEG1AudioFrameHeader header;
  ccxx::int64 first_frame_offset = 0;
  ccxx::uint16 channels = 0;
  ccxx::uint32 sample_rate = 0;
  // The first frame's rate in kbit/s; with vbr, the average over the stream.
  ccxx::uint32 bitrate_kbps = 0;
  bool vbr = false;
  // Audio frames (a Xing, Info or VBRI frame not counted) and their samples per channel.
  ccxx::uint64 frames = 0;
  ccxx::uint64 samples = 0;
  double duration_seconds = 0;
  Source source = NONE;
  std::vector<std::string> warnings;
};

}  // namespace tool
}  // namespace sonorel
