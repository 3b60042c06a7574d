/*
 * Analyses the MPEG audio frames between two file offsets. It finds the first frame whose follower
 * confirms it and reads its header for the format. It takes the frame count from a Xing, Info or
 * VBRI header in that frame, or else walks every frame header to the end. FileWindow caches large
 * reads so the walk can probe header by header, and findFrame resynchronises byte by byte after
 * corrupt data. The frame count yields the sample count, the duration and, for a variable bit
 * rate, an average bit rate.
 */
#include "mpeg_stream_info.h"

#include <algorithm>
#include <cstring>

namespace sonorel {
namespace tool {

namespace {

using Header = MPEG1AudioFrameHeader;

constexpr size_t HEADER_BYTES = 4;
constexpr size_t WINDOW_BYTES = 256 * 1024;
constexpr ccxx::uint32 BITS_PER_KILOBIT = 1000;
constexpr ccxx::uint32 LAYER1_SLOT_BYTES = 4;
constexpr ccxx::uint32 LAYER1_SAMPLES = 384;
constexpr ccxx::uint32 SAMPLES = 1152;
constexpr ccxx::uint32 LOW_RATE_LAYER3_SAMPLES = 576;
// Side information of a Layer III frame, after the header: [MPEG-1][mono].
constexpr size_t SIDE_INFO_MPEG1_STEREO = 32;
constexpr size_t SIDE_INFO_MPEG1_MONO = 17;
constexpr size_t SIDE_INFO_MPEG2_STEREO = 17;
constexpr size_t SIDE_INFO_MPEG2_MONO = 9;
constexpr ccxx::uint32 XING_FRAMES_FLAG = 0x1;
constexpr ccxx::uint32 XING_BYTES_FLAG = 0x2;
// The VBRI header sits 32 bytes after the frame header; its frame count 14 bytes into it.
constexpr size_t VBRI_OFFSET = HEADER_BYTES + 32;
constexpr size_t VBRI_BYTES_OFFSET = 10;
constexpr size_t VBRI_FRAMES_OFFSET = 14;

// Big-endian, the byte order of frame headers and of the Xing and VBRI fields.
ccxx::uint32 be32(const ccxx::uint8* p) {
  return (ccxx::uint32(p[0]) << 24) | (ccxx::uint32(p[1]) << 16) | (ccxx::uint32(p[2]) << 8) | p[3];
}

// A read-ahead window over the file, so that walking frame headers costs no call per frame.
class FileWindow {
 public:
  FileWindow(ccxx::File& file, ccxx::int64 end) : file_(file), end_(end), bytes_(WINDOW_BYTES) {}
  // n bytes at offset, or false when they are not all before the end.
  bool read(ccxx::int64 offset, ccxx::uint8* dest, size_t n) {
    // Requests reaching past end_ fail, so no probe reads beyond the audio range.
    if (offset < 0 || offset + static_cast<ccxx::int64>(n) > end_) return false;
    if (offset < start_ ||
        offset + static_cast<ccxx::int64>(n) > start_ + static_cast<ccxx::int64>(length_)) {
      // On a miss the window restarts at the requested offset and holds up to 256 KiB or up to
      // end_. A short read from the file leaves the request failed.
      size_t want = static_cast<size_t>(std::min<ccxx::int64>(WINDOW_BYTES, end_ - offset));
      length_ = file_.readAt(bytes_.data(), want, offset);
      start_ = offset;
      if (length_ < n) return false;
    }
    std::memcpy(dest, bytes_.data() + (offset - start_), n);
    return true;
  }
  Header headerAt(ccxx::int64 offset, bool* ok) {
    ccxx::uint8 b[HEADER_BYTES];
    *ok = read(offset, b, HEADER_BYTES) && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0;
    return Header(*ok ? be32(b) : 0);
  }

 private:
  ccxx::File& file_;
  ccxx::int64 end_;
  std::vector<ccxx::uint8> bytes_;
  ccxx::int64 start_ = 0;
  size_t length_ = 0;
};

// The same stream goes on: version, layer and sample rate as in the first frame.
bool sameStream(const Header& a, const Header& b) {
  return a.getVersion() == b.getVersion() && a.getLayer() == b.getLayer() &&
         a.getSampleRate() == b.getSampleRate();
}

// A frame at offset whose successor (or the end) confirms it.
bool confirmedFrameAt(FileWindow& window, ccxx::int64 offset, ccxx::int64 end, Header* found) {
  bool ok = false;
  Header h = window.headerAt(offset, &ok);
  if (!ok || !MPEGStreamInfo::isValidHeader(h)) return false;
  ccxx::int64 next = offset + MPEGStreamInfo::frameLength(h);
  // A frame that ends exactly at end needs no successor; otherwise the next header must be valid
  // and of the same stream.
  if (next == end) {
    *found = h;
    return true;
  }
  Header n = window.headerAt(next, &ok);
  if (!ok || !MPEGStreamInfo::isValidHeader(n) || !sameStream(h, n)) return false;
  *found = h;
  return true;
}

// The first confirmed frame at or after offset; -1 when there is none.
ccxx::int64 findFrame(FileWindow& window, ccxx::int64 offset, ccxx::int64 end, Header* found) {
  // Scans one byte at a time, so a corrupt stretch costs one confirmation attempt per byte.
  for (ccxx::int64 at = offset; at + static_cast<ccxx::int64>(HEADER_BYTES) <= end; ++at)
    if (confirmedFrameAt(window, at, end, found)) return at;
  return -1;
}

// The Xing or Info tag follows the side information, whose size depends on the version and on mono
// or not.
size_t sideInfoBytes(const Header& h) {
  bool mono = h.getChannelMode() == Header::CHANNEL_MODE_SINGLE_CHANNEL;
  if (h.getVersion() == Header::VERSION_MPEG1)
    return mono ? SIDE_INFO_MPEG1_MONO : SIDE_INFO_MPEG1_STEREO;
  return mono ? SIDE_INFO_MPEG2_MONO : SIDE_INFO_MPEG2_STEREO;
}

}  // namespace

bool MPEGStreamInfo::isValidHeader(const Header& h) {
  ccxx::uint32 index = h.getBitrateIndex();
  return h.getVersion() != Header::VERSION_RESERVED && h.getLayer() != Header::LAYER_RESERVED &&
         index != 0 && index != 15 && h.getSampleRate() != 0 &&
         h.getEmphasis() != Header::EMPHASIS_RESERVED;
}

ccxx::uint32 MPEGStreamInfo::frameLength(const Header& h) {
  // Zero marks an unusable header; callers treat it as no frame.
  if (!isValidHeader(h)) return 0;
  ccxx::uint32 bits_per_second = h.getBitrate() * BITS_PER_KILOBIT;
  ccxx::uint32 rate = h.getSampleRate();
  ccxx::uint32 padding = h.isPadded() ? 1 : 0;
  if (h.getLayer() == Header::LAYER_I)
    return (12 * bits_per_second / rate + padding) * LAYER1_SLOT_BYTES;
  // Bytes per frame: samples / 8 bits * bit rate / sample rate.
  ccxx::uint32 samples = samplesPerFrame(h);
  // MPEG-1 Layer III at 128 kbit/s and 44100 Hz gives 1152 / 8 * 128000 / 44100 = 417 bytes, or
  // 418 when padded; integer division drops the fraction.
  return samples / 8 * bits_per_second / rate + padding;
}

ccxx::uint32 MPEGStreamInfo::samplesPerFrame(const Header& h) {
  if (h.getLayer() == Header::LAYER_I) return LAYER1_SAMPLES;
  if (h.getLayer() == Header::LAYER_III && h.getVersion() != Header::VERSION_MPEG1)
    return LOW_RATE_LAYER3_SAMPLES;
  return SAMPLES;
}

bool MPEGStreamInfo::startsWithFrames(const ccxx::uint8* bytes, size_t length) {
  if (length < HEADER_BYTES || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0) return false;
  Header h(be32(bytes));
  if (!isValidHeader(h)) return false;
  size_t next = frameLength(h);
  // A buffer holding exactly one frame passes; otherwise the second header must lie wholly inside
  // the buffer.
  if (next == length) return true;
  if (next + HEADER_BYTES > length) return false;
  const ccxx::uint8* n = bytes + next;
  if (n[0] != 0xFF || (n[1] & 0xE0) != 0xE0) return false;
  Header second(be32(n));
  return isValidHeader(second) && sameStream(h, second);
}

MPEGStreamInfo MPEGStreamInfo::analyse(ccxx::File& file, ccxx::int64 start, ccxx::int64 end) {
  MPEGStreamInfo info;
  FileWindow window(file, end);
  Header first;
  ccxx::int64 at = findFrame(window, start, end, &first);
  // Without a confirmed frame, found stays false and every count stays zero.
  if (at < 0) return info;
  if (at > start)
    info.warnings.push_back("skipped " + std::to_string(at - start) +
                            " bytes before the first frame, at offset " + std::to_string(start));
  info.found = true;
  info.header = first;
  info.first_frame_offset = at;
  info.sample_rate = first.getSampleRate();
  info.channels = first.getChannelMode() == Header::CHANNEL_MODE_SINGLE_CHANNEL ? 1 : 2;
  info.bitrate_kbps = first.getBitrate();
  const ccxx::uint32 spf = samplesPerFrame(first);

  // A Xing or Info header (Layer III) or a VBRI header in the first frame counts the frames.
  ccxx::uint32 first_length = frameLength(first);
  std::vector<ccxx::uint8> frame(first_length);
  // A first frame cut off by the end is not searched for a Xing, Info or VBRI header.
  bool whole = window.read(at, frame.data(), frame.size());
  bool header_frame = false;
  ccxx::uint64 stream_bytes = 0;
  if (whole && first.getLayer() == Header::LAYER_III) {
    size_t x = HEADER_BYTES + sideInfoBytes(first);
    if (x + 8 <= frame.size() &&
        (std::memcmp(&frame[x], "Xing", 4) == 0 || std::memcmp(&frame[x], "Info", 4) == 0)) {
      header_frame = true;
      // Xing and Info carry the same fields; only Xing marks the stream as variable bit rate.
      bool xing = frame[x] == 'X';
      ccxx::uint32 flags = be32(&frame[x + 4]);
      // The bytes field comes after the frames field only when that is present, hence field
      // advances past frames first.
      size_t field = x + 8;
      if ((flags & XING_FRAMES_FLAG) && field + 4 <= frame.size()) {
        info.frames = be32(&frame[field]);
        info.source = xing ? XING_HEADER : INFO_HEADER;
        field += 4;
      }
      if ((flags & XING_BYTES_FLAG) && field + 4 <= frame.size())
        stream_bytes = be32(&frame[field]);
      info.vbr = xing;
    } else if (VBRI_OFFSET + VBRI_FRAMES_OFFSET + 4 <= frame.size() &&
               std::memcmp(&frame[VBRI_OFFSET], "VBRI", 4) == 0) {
      // VBRI is looked for at its fixed place only in Layer III frames without a Xing or Info tag.
      header_frame = true;
      stream_bytes = be32(&frame[VBRI_OFFSET + VBRI_BYTES_OFFSET]);
      info.frames = be32(&frame[VBRI_OFFSET + VBRI_FRAMES_OFFSET]);
      info.source = VBRI_HEADER;
      info.vbr = true;
    }
  }

  // Counting also runs after a Xing or Info header that lacks the frames flag.
  if (info.source == NONE) {
    // Walk the headers; a frame that does not follow on is looked for further on.
    ccxx::uint64 frames = 0;
    ccxx::int64 skipped = 0;
    ccxx::int64 pos = at;
    while (pos + static_cast<ccxx::int64>(HEADER_BYTES) <= end) {
      bool ok = false;
      Header h = window.headerAt(pos, &ok);
      // An unreadable or invalid header, or one of another stream, gives length 0 and a search
      // from the next byte.
      ccxx::uint32 length = ok && isValidHeader(h) && sameStream(first, h) ? frameLength(h) : 0;
      if (length == 0) {
        Header found;
        ccxx::int64 next = findFrame(window, pos + 1, end, &found);
        if (next < 0) {
          skipped += end - pos;
          break;
        }
        skipped += next - pos;
        pos = next;
        continue;
      }
      // A frame running past end is not counted, and its bytes go to skipped.
      if (pos + length > end) {
        info.warnings.push_back("the last frame, at offset " + std::to_string(pos) +
                                ", is cut short");
        skipped += end - pos;
        break;
      }
      ++frames;
      pos += length;
    }
    if (skipped > 0)
      info.warnings.push_back("skipped " + std::to_string(skipped) +
                              " bytes between or after the frames");
    // A Xing or Info frame without a count holds no audio, so it is taken off the count.
    info.frames = frames - (header_frame && frames > 0 ? 1 : 0);
    info.source = FRAMES_COUNTED;
  }
  // 10000 frames of 1152 samples at 44100 Hz give 11520000 samples and about 261.22 s. The sample
  // rate is nonzero because the first frame passed isValidHeader.
  info.samples = info.frames * spf;
  info.duration_seconds = static_cast<double>(info.samples) / info.sample_rate;
  // The average uses the header's byte count, or else the bytes from the first frame to end:
  // 4000000 bytes over 250 s give 4000000 * 8 / 250 / 1000 + 0.5, which truncates to 128 kbit/s.
  if (info.vbr && info.duration_seconds > 0) {
    if (stream_bytes == 0) stream_bytes = static_cast<ccxx::uint64>(end - at);
    info.bitrate_kbps = static_cast<ccxx::uint32>(
        static_cast<double>(stream_bytes) * 8 / info.duration_seconds / BITS_PER_KILOBIT + 0.5);
  }
  return info;
}

std::string MPEGStreamInfo::versionName() const {
  switch (header.getVersion()) {
    case Header::VERSION_MPEG1:
      return "MPEG-1";
    case Header::VERSION_MPEG2:
      return "MPEG-2";
    case Header::VERSION_MPEG2_5:
      return "MPEG-2.5";
    default:
      return "reserved";
  }
}

std::string MPEGStreamInfo::layerName() const {
  switch (header.getLayer()) {
    case Header::LAYER_I:
      return "Layer I";
    case Header::LAYER_II:
      return "Layer II";
    case Header::LAYER_III:
      return "Layer III";
    default:
      return "reserved";
  }
}

std::string MPEGStreamInfo::modeName() const {
  switch (header.getChannelMode()) {
    case Header::CHANNEL_MODE_STEREO:
      return "stereo";
    case Header::CHANNEL_MODE_JOINT_STEREO:
      return "joint stereo";
    case Header::CHANNEL_MODE_DUAL_CHANNEL:
      return "dual channel";
    default:
      // Every other channel mode, the single-channel one included, is named mono.
      return "mono";
  }
}

const char* MPEGStreamInfo::sourceName(Source source) {
  switch (source) {
    case XING_HEADER:
      return "Xing header";
    case INFO_HEADER:
      return "Info header";
    case VBRI_HEADER:
      return "VBRI header";
    case FRAMES_COUNTED:
      return "frames counted";
    default:
      return "none";
  }
}

}  // namespace tool
}  // namespace sonorel
