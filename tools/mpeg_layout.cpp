/*
 * Finds where the tags and the audio of an MPEG audio file lie, and sniffs whether a file is one.
 * read keeps the opened MPEG1AudioFile inside the layout, because the tag pointer it hands out
 * belongs to that file. It then turns the tags found into byte bounds for the audio. isMPEGFile
 * reads only the first bytes and leaves the verdict to MPEGReport::looksLikeMPEG.
 */
#include "mpeg_layout.h"

#include <algorithm>
#include <cstring>

#include "ccxx/exception.h"
#include "ccxx/file.h"
#include "mpeg_report.h"
#include "sonorel/mpeg/id3_v2_4_tag.h"

namespace sonorel {
namespace tool {

namespace {
constexpr size_t ID3V2_HEADER_BYTES = 10;
constexpr size_t ID3V2_FOOTER_BYTES = 10;
// Enough for an ID3v2 marker or two frame headers of the largest frames.
constexpr size_t SNIFF_BYTES = 4096;
// An IOException with exactly this text, when no tag was read, counts as an untagged file rather
// than a tag error.
const char* const NO_TAG_MESSAGE = "Unsupported ID3 tag version";
}  // namespace

MPEGLayout MPEGLayout::read(const std::string& path) {
  MPEGLayout layout;
  layout.file = std::make_unique<MPEG1AudioFile>(ccxx::String(path));
  layout.file->open(ccxx::IO_READ);
  const ccxx::int64 size = layout.file->getSize();
  try {
    layout.file->readID3();
  } catch (const ccxx::IOException& e) {
    // A file without any tag is no failure.
    if (layout.file->getTag() != nullptr || std::strcmp(e.what(), NO_TAG_MESSAGE) != 0)
      layout.tag_errors.push_back(std::string("tag: ") + e.what());
  }
  layout.tag = layout.file->getTag();
  if (const auto* v2 = dynamic_cast<const ID3v2Tag*>(layout.tag)) {
    const auto* v24 = dynamic_cast<const ID3v2_4Tag*>(v2);
    // Example: getTagLength 2038 gives 10 + 2038 = 2048, or 2058 for a v2.4 tag with a footer.
    layout.start_tag_length = static_cast<ccxx::int64>(ID3V2_HEADER_BYTES) + v2->getTagLength() +
                              (v24 && v24->getHasFooter() ? ID3V2_FOOTER_BYTES : 0);
  } else if (layout.tag != nullptr && !layout.file->isTagAtEnd()) {
    layout.start_tag_length = ID3v1Tag::TAG_SIZE;
  }
  layout.audio_end = size;
  if (layout.file->getEndID3v1Tag() != nullptr)
    layout.audio_end = size - static_cast<ccxx::int64>(ID3v1Tag::TAG_SIZE);
  // The clamp keeps the range from going negative when a tag claims more bytes than the file
  // holds: a 5000-byte tag in a 3000-byte file gives [3000, 3000).
  layout.audio_start = std::min(layout.start_tag_length, layout.audio_end);
  return layout;
}

bool MPEGLayout::isMPEGFile(const std::string& path) {
  try {
    ccxx::File file{ccxx::String(path)};
    file.open(ccxx::IO_READ);
    std::vector<ccxx::uint8> bytes(SNIFF_BYTES);
    size_t got = file.readAt(bytes.data(), bytes.size(), 0);
    return MPEGReport::looksLikeMPEG(bytes.data(), got);
  } catch (const ccxx::Exception&) {
    return false;
  }
}

}  // namespace tool
}  // namespace sonorel
