/*
 * Holds the extension fields of an MPEG-1 format chunk: layer bits, bit rate, mode and
 * mode-extension bits, emphasis, flag bits and a 64-bit PTS. read fills every field from the
 * 22-byte layout noted beside it, write emits the fields in that same order, and clone copies the
 * whole object. The setters mask or reset their input before storing it, but read stores what it
 * gets unchecked, so dump can meet values that a setter would have refused.
 */
#include "sonorel/riff/mpeg1_format_extension.h"

#include "sonorel/riff/chunk.h"

namespace sonorel {

using ccxx::uint16;

namespace {

// Setters keep only the low three bits of a layer or the low four bits of a mode; for example,
// setLayer(0xA) stores 0x2.
constexpr uint16 LAYER_MASK = 0x7;
constexpr uint16 MODE_MASK = 0xf;

}  // namespace

MPEG1FormatExtension::MPEG1FormatExtension()
    : FormatExtension(LENGTH),
      layer_(0),
      bit_rate_(0),
      mode_(0),
      mode_extension_(0),
      emphasis_(0),
      flags_(0),
      pts_(0) {}

MPEG1FormatExtension::~MPEG1FormatExtension() = default;

// Values go into locals first, and members are assigned only after all seven reads have returned.
void MPEG1FormatExtension::read(ccxx::DataReader& reader) {
  uint16 layer = 0;
  ccxx::uint32 bit_rate = 0;
  uint16 mode = 0;
  uint16 mode_extension = 0;
  uint16 emphasis = 0;
  uint16 flags = 0;
  ccxx::uint64 pts = 0;
  reader >> layer;           // offset 0, 2 bytes
  reader >> bit_rate;        // offset 2, 4 bytes
  reader >> mode;            // offset 6, 2 bytes
  reader >> mode_extension;  // offset 8, 2 bytes
  reader >> emphasis;        // offset 10, 2 bytes
  reader >> flags;           // offset 12, 2 bytes
  reader >> pts;             // offset 14, 8 bytes
  layer_ = layer;
  bit_rate_ = bit_rate;
  mode_ = mode;
  mode_extension_ = mode_extension;
  emphasis_ = emphasis;
  flags_ = flags;
  pts_ = pts;
}

void MPEG1FormatExtension::write(ccxx::DataWriter& writer) {
  writer << layer_ << bit_rate_ << mode_ << mode_extension_ << emphasis_ << flags_ << pts_;
}

std::unique_ptr<FormatExtension> MPEG1FormatExtension::clone() const {
  return std::make_unique<MPEG1FormatExtension>(*this);
}

void MPEG1FormatExtension::setLayer(uint16 layer) { layer_ = layer & LAYER_MASK; }

void MPEG1FormatExtension::setMode(uint16 mode) { mode_ = mode & MODE_MASK; }

// A value above MODE_EXT_INTENSITY_MS becomes 0 rather than being clamped to the top value.
void MPEG1FormatExtension::setModeExtension(uint16 mode_extension) {
  mode_extension_ = mode_extension > MODE_EXT_INTENSITY_MS ? 0 : mode_extension;
}

// An out-of-range emphasis falls back to 0, not to the largest valid value.
void MPEG1FormatExtension::setEmphasis(uint16 emphasis) {
  emphasis_ = emphasis > EMPHASIS_CCIT_J_17 ? 0 : emphasis;
}

// Every bit in flag is set or cleared at once, so a multi-bit mask acts as a whole; the cast trims
// the int result of ~ back to 16 bits.
void MPEG1FormatExtension::setFlag(uint16 flag, bool on) {
  flags_ = static_cast<uint16>(on ? (flags_ | flag) : (flags_ & ~flag));
}

// Layer, mode and mode extension print as bit sets, so one line can name several values; emphasis
// is a single value, and one outside the four cases prints an empty field.
void MPEG1FormatExtension::dump(std::ostream& os, unsigned indent) const {
  Chunk::label(os, indent, "MPEG Layer(s):");
  if (layer_ & LAYER_1) os << "1 ";
  if (layer_ & LAYER_2) os << "2 ";
  if (layer_ & LAYER_3) os << "3";
  os << '\n';

  Chunk::label(os, indent, "MPEG Bit Rate:") << bit_rate_ << '\n';

  Chunk::label(os, indent, "Mode(s):");
  if (mode_ & MODE_STEREO) os << "Stereo ";
  if (mode_ & MODE_JOINT_STEREO) os << "Joint Stereo ";
  if (mode_ & MODE_DUAL_CHANNEL) os << "Dual Channel ";
  if (mode_ & MODE_SINGLE_CHANNEL) os << "Single Channel";
  os << '\n';

  Chunk::label(os, indent, "Mode Extension(s):");
  if (mode_extension_ & MODE_EXT_NONE) os << "None ";
  if (mode_extension_ & MODE_EXT_INTENSITY) os << "Intensity ";
  if (mode_extension_ & MODE_EXT_MS) os << "MS";
  if (mode_extension_ & MODE_EXT_INTENSITY_MS) os << "Intensity+MS";
  os << '\n';

  Chunk::label(os, indent, "Emphasis:");
  switch (emphasis_) {
    case EMPHASIS_NONE:
      os << "None";
      break;
    case EMPHASIS_50_15_MS:
      os << "50/15 ms";
      break;
    case EMPHASIS_RESERVED:
      os << "(reserved)";
      break;
    case EMPHASIS_CCIT_J_17:
      os << "CCIT J.17";
      break;
    default:
      break;
  }
  os << '\n';

  Chunk::label(os, indent, "Flags:");
  if (getIsPrivate()) os << "Private ";
  if (getIsCopyrighted()) os << "Copyrighted ";
  if (getIsOriginal()) os << "Original ";
  if (getIsProtected()) os << "Protected ";
  if (getIsIDBit1()) os << "IDBit=1";
  os << '\n';

  Chunk::label(os, indent, "PTS:") << pts_ << '\n';
}

}  // namespace sonorel
