// The whole-file API: one walk gives the chunk tree, typed look-up and the audio; one object
// writes a file and completes it; save() writes back what was changed and copies the rest.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ccxx/exception.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/fact_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/wave/wave_file.h"
#include "sonorel/wave/wave_file_writer.h"
#include "support/bytes.h"
#include "support/temp_folder.h"

namespace {

using namespace sonorel;
using Bytes = std::vector<ccxx::uint8>;

// Bound as a reference to readBytes, so an unreadable file yields an empty vector rather than an
// error; the failed-save checks compare against it.
const auto& contents = test_support::readBytes;
using test_support::append;
using test_support::chunk;
using test_support::le32;
using test_support::TempFolder;
using test_support::writeBytes;

// Wraps raw text as the body of a chunk whose type has no class of its own, for writing through
// the writer or a RiffFile.
ChunkPtr opaque(const char* type, const std::string& data) {
  auto c = ccxx::makeShared<OpaqueChunk>(type, 0);
  c->setData(ccxx::Blob(data.data(), data.size()));
  return c;
}

// Turns a node list into labels so that tree shapes compare as string vectors: chunks give their
// type, zero-padding runs give "(zeros)", and every other kind gives "(trailing)".
std::vector<std::string> types(const std::vector<ChunkNode>& nodes) {
  std::vector<std::string> out;
  for (const ChunkNode& n : nodes)
    out.push_back(n.kind == ChunkNode::Kind::CHUNK          ? n.type
                  : n.kind == ChunkNode::Kind::ZERO_PADDING ? "(zeros)"
                                                            : "(trailing)");
  return out;
}

// A file as an application writes one: metadata, audio, metadata after the audio.
void writeStation(const std::string& path) {
  // Produces the layout the later tests rely on: cart, a LIST holding INAM, fmt and data from
  // startAudio, then a bext after the audio. The first test expects the INAM written through
  // getFile() to end up as the LIST's only child.
  WaveFileWriter writer{ccxx::String(path)};
  auto cart = ccxx::makeShared<CartChunk>();
  cart->setTitle("Morning News");
  writer.writeChunk(cart);
  auto list = ccxx::makeShared<ListChunk>();
  writer.writeChunk(list);
  writer.getFile().writeChunk(opaque("INAM", "Station"));
  writer.getFile().writeChunkFinal();
  writer.startAudio(AudioFormat(ENCODING_PCM16, 2, 8000, 16, 0));
  // 800 frames of 2 channels gives 1600 samples, and at 2 bytes each that is 3200 bytes, which is
  // the data length checked later.
  std::vector<ccxx::int16> pcm(800 * 2, 7);
  // writeAudio returns how many samples it took; this small buffer is expected to be taken whole
  // in one call.
  EXPECT_EQ(writer.writeAudio(pcm.data(), pcm.size()), pcm.size());
  auto bext = ccxx::makeShared<BWFExtensionChunk>();
  bext->setDescription("after the audio");
  writer.writeChunk(bext);
  writer.close();
}

TEST(WaveFile, OneWalkGivesTheTreeTheTypedChunksAndTheAudio) {
  TempFolder dir{"sonorel_wave"};
  const std::string p = dir.file("station.wav");
  writeStation(p);
  WaveFile wave = WaveFile::read(ccxx::String(p));
  EXPECT_TRUE(wave.isOk());
  // The whole file is one RIFF chunk, so every other chunk sits in its children.
  ASSERT_EQ(types(wave.getChunks()), std::vector<std::string>{"RIFF"});
  const ChunkNode& riff = wave.getChunks()[0];
  EXPECT_EQ(types(riff.children),
            (std::vector<std::string>{"cart", "LIST", "fmt ", "data", "bext"}));
  EXPECT_EQ(types(riff.children[1].children), std::vector<std::string>{"INAM"});
  // The node length is the body length, 7 for "Station", without any pad byte.
  EXPECT_EQ(riff.children[1].children[0].length, 7);
  ASSERT_FALSE(wave.find<CartChunk>().isNull());
  EXPECT_EQ(wave.find<CartChunk>()->getTitle(), "Morning News");
  EXPECT_EQ(wave.findAll<BWFExtensionChunk>().size(), 1u);
  EXPECT_TRUE(wave.find<ScottChunk>().isNull());
  EXPECT_TRUE(wave.hasCart());
  EXPECT_TRUE(wave.hasBWFExtension());
  EXPECT_TRUE(wave.hasInfoList());
  EXPECT_FALSE(wave.hasScot());
  EXPECT_FALSE(wave.hasAV10());
  EXPECT_EQ(wave.getInfoText("INAM"), "Station");
  ASSERT_TRUE(wave.hasAudio());
  EXPECT_EQ(wave.getAudioFormat(), AudioFormat(ENCODING_PCM16, 2, 8000, 16, 0));
  EXPECT_EQ(wave.getDataLength(), 800 * 4);
  // The audio starts right after the data chunk's 8-byte header of type and length.
  EXPECT_EQ(wave.getDataOffset(), riff.children[3].offset + 8);
}

TEST(WaveFile, AWalkStaysBoundedWhateverTheFileClaims) {
  TempFolder dir{"sonorel_wave"};
  // A standard PCM fmt body: format 1, 1 channel, 8000 Hz, 16000 bytes per second, block align 2,
  // 16 bits.
  Bytes fmt = chunk("fmt ", {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0});
  Bytes nested = chunk("INAM", {'x'});
  // Wraps INAM in 100 LIST/INFO levels, far deeper than the reader's nesting limit.
  for (int i = 0; i < 100; ++i) {
    Bytes body = {'I', 'N', 'F', 'O'};
    body.insert(body.end(), nested.begin(), nested.end());
    nested = chunk("LIST", body);
  }
  Bytes body = {'W', 'A', 'V', 'E'};
  // The 3000-byte chunk is over max_opaque_bytes, and the 64 zero bytes become one zero-padding
  // node rather than chunks.
  for (const Bytes& piece :
       {fmt, chunk("long", Bytes(3000, 'L')), Bytes(64, 0), nested, chunk("data", Bytes(8, 1))})
    body.insert(body.end(), piece.begin(), piece.end());
  Bytes file = {'R', 'I', 'F', 'F'};
  append(file, le32(static_cast<ccxx::uint32>(body.size())));
  file.insert(file.end(), body.begin(), body.end());
  // These 9 bytes follow the RIFF chunk and must show up as a trailing node of length 9.
  file.insert(file.end(), 9, 0xEE);  // not a chunk
  const std::string p = dir.file("bounded.wav");
  writeBytes(p, file);

  WaveFile::Limits limits;
  // With 1024, the 3000-byte "long" chunk is only listed and its body is not loaded.
  limits.max_opaque_bytes = 1024;
  WaveFile wave = WaveFile::read(ccxx::String(p), limits);
  ASSERT_EQ(types(wave.getChunks()), (std::vector<std::string>{"RIFF", "(trailing)"}));
  EXPECT_EQ(wave.getChunks()[1].length, 9);
  const ChunkNode& riff = wave.getChunks()[0];
  EXPECT_EQ(types(riff.children),
            (std::vector<std::string>{"fmt ", "long", "(zeros)", "LIST", "data"}));
  // A long chunk without a class is listed with what the file holds, not read.
  EXPECT_TRUE(riff.children[1].chunk.isNull());
  // held records how many body bytes the file actually contains for that chunk.
  EXPECT_EQ(riff.children[1].held, 3000);
  EXPECT_EQ(riff.children[2].length, 64);
  // Nesting ends at the reader's limit with an error, and the walk goes on after it.
  ASSERT_EQ(wave.getErrors().size(), 1u);
  EXPECT_NE(wave.getErrors()[0].find("nested deeper than"), std::string::npos)
      << wave.getErrors()[0];
  // Besides the one nesting error, exactly one warning is expected; the audio after the deep LIST
  // must still be found.
  EXPECT_EQ(wave.getWarnings().size(), 1u);
  EXPECT_TRUE(wave.hasAudio());
  EXPECT_EQ(wave.getDataLength(), 8);
}

TEST(WaveFile, MissingFileThrowsAndAudiolessFileSaysWhy) {
  TempFolder dir{"sonorel_wave"};
  // A file that cannot be opened throws instead of returning a WaveFile with errors.
  EXPECT_THROW(WaveFile::read(ccxx::String(dir.file("absent.wav"))), ccxx::IOException);
  const std::string p = dir.file("no_audio.wav");
  // A RIFF length of 4 covers only "WAVE", so the file has no chunks at all.
  Bytes file = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  writeBytes(p, file);
  WaveFile wave = WaveFile::read(ccxx::String(p));
  EXPECT_FALSE(wave.hasAudio());
  EXPECT_EQ(wave.getErrors(), std::vector<std::string>{"no audio data found"});
}

TEST(WaveFileWriter, CompressedAudioGetsItsFactChunkAndLaterChunksFollowIt) {
  TempFolder dir{"sonorel_wave"};
  const std::string p = dir.file("mp2.wav");
  {
    WaveFileWriter writer{ccxx::String(p)};
    // Compressed format: 48000 mono samples at 64000 bits per second.
    writer.startAudio(AudioFormat(ENCODING_MPEG1_LAYER2, 1, 48000, 16, 64000));
    std::vector<ccxx::int16> pcm(48000, 100);
    size_t taken = 0;
    while (taken < pcm.size()) taken += writer.writeAudio(pcm.data() + taken, pcm.size() - taken);
    writer.writeChunk(opaque("afte", "odd"));
    // The destructor completes the file.
  }
  WaveFile wave = WaveFile::read(ccxx::String(p));
  EXPECT_TRUE(wave.isOk());
  // The writer puts a fact chunk between fmt and data, and a chunk written after the audio lands
  // after data.
  EXPECT_EQ(types(wave.getChunks()[0].children),
            (std::vector<std::string>{"fmt ", "fact", "data", "afte"}));
  ASSERT_FALSE(wave.find<FactChunk>().isNull());
  // The fact chunk's sample count equals the 48000 samples written.
  EXPECT_EQ(wave.find<FactChunk>()->getSampleCount(), 48000u);
  // Opening a writer in a folder that does not exist throws.
  EXPECT_THROW(WaveFileWriter(ccxx::String(dir.file("missing/x.wav"))), ccxx::IOException);
}

TEST(WaveFile, SaveWritesBackWhatChangedAndCopiesTheRest) {
  TempFolder dir{"sonorel_wave"};
  const std::string p = dir.file("station.wav");
  writeStation(p);
  Bytes before = contents(p);
  // Bytes after the RIFF chunk go along as they are.
  before.insert(before.end(), {'t', 'a', 'i', 'l'});
  writeBytes(p, before);

  WaveFile wave = WaveFile::read(ccxx::String(p));
  // find returns the object the WaveFile holds, so changing it is what save() writes back.
  wave.find<CartChunk>()->setTitle("Evening News");
  wave.save(ccxx::String(p));
  Bytes after = contents(p);
  // The new title is as long as the old one, so the file keeps its size.
  ASSERT_EQ(after.size(), before.size());
  size_t differing = 0;
  for (size_t i = 0; i < after.size(); ++i) differing += after[i] != before[i];
  // "Morning News" and "Evening News" differ only in their first three letters.
  EXPECT_EQ(differing, 3u);  // "Mor" -> "Eve"
  WaveFile again = WaveFile::read(ccxx::String(p));
  EXPECT_EQ(again.find<CartChunk>()->getTitle(), "Evening News");
  EXPECT_EQ(again.getInfoText("INAM"), "Station");
  // A save that cannot be written leaves nothing and changes nothing.
  EXPECT_THROW(wave.save(ccxx::String(dir.file("missing/out.wav"))), ccxx::IOException);
  EXPECT_EQ(contents(p), after);
}

// The bytes of a RIFF/WAVE file around the given chunks.
Bytes riffFile(const Bytes& inner) {
  // The RIFF length counts the 4 bytes of "WAVE" plus the chunks.
  return test_support::concat({test_support::bytesOf("RIFF"),
                               le32(static_cast<std::uint32_t>(4 + inner.size())),
                               test_support::bytesOf("WAVE"), inner});
}

// PCM, 2 channels, 8000 Hz, 32000 bytes per second (8000 × 4), block align 4, 16 bits.
Bytes pcmFormatBody() {
  return test_support::concat({test_support::le16(1), test_support::le16(2), le32(8000),
                               le32(32000), test_support::le16(4), test_support::le16(16)});
}

TEST(WaveFile, SaveWithChunkInsertsItBeforeTheAudioAndCopiesEverythingElse) {
  TempFolder dir{"sonorel_wave"};
  const std::string p = dir.file("plain.wav");
  const Bytes format = chunk("fmt ", pcmFormatBody());
  const Bytes odd = chunk("odd ", test_support::bytesOf("abc"));
  const Bytes data = chunk("data", Bytes(64, 0x55));
  const Bytes tail = test_support::bytesOf("tail");
  Bytes before = riffFile(test_support::concat({format, odd, data}));
  append(before, tail);
  writeBytes(p, before);

  WaveFile wave = WaveFile::read(ccxx::String(p));
  ASSERT_FALSE(wave.hasBWFExtension());
  auto bext = ccxx::makeShared<BWFExtensionChunk>();
  bext->setLoudnessValue(-2300);
  wave.saveWithChunk(ccxx::String(p), bext);

  const Bytes after = contents(p);
  // 12 bytes of RIFF header and "WAVE", then fmt and odd: the bext is expected right before data.
  const size_t bext_at = 12 + format.size() + odd.size();
  // An 8-byte header plus the fixed part of the body, since this bext has no coding history.
  const size_t bext_size = 8 + BWFExtensionChunk::CODING_HISTORY_OFFSET;
  ASSERT_GE(after.size(), bext_at + bext_size);
  // Taking the written bytes from the output makes the comparison check only placement and
  // surroundings, not the bext body.
  const Bytes written(after.begin() + static_cast<std::ptrdiff_t>(bext_at),
                      after.begin() + static_cast<std::ptrdiff_t>(bext_at + bext_size));
  // riffFile recomputes the RIFF length, so the saved header must have grown by the bext size.
  Bytes expected = riffFile(test_support::concat({format, odd, written, data}));
  append(expected, tail);
  EXPECT_EQ(after, expected);
  WaveFile again = WaveFile::read(ccxx::String(p));
  EXPECT_TRUE(again.isOk());
  ASSERT_TRUE(again.hasBWFExtension());
  EXPECT_EQ(again.find<BWFExtensionChunk>()->getLoudnessValue(), -2300);
  EXPECT_EQ(types(again.getChunks().front().children),
            (std::vector<std::string>{"fmt ", "odd ", "bext", "data"}));
}

TEST(WaveFile, SaveWithChunkReplacesTheChunkOfItsTypeInItsPlace) {
  TempFolder dir{"sonorel_wave"};
  const std::string p = dir.file("station.wav");
  writeStation(p);
  const Bytes before = contents(p);
  WaveFile wave = WaveFile::read(ccxx::String(p));
  // A change to another chunk's object is not saved: only the chunk given is written anew.
  wave.find<CartChunk>()->setTitle("Evening News");
  // Copies the existing bext so that only the changed fields differ from what the file holds.
  auto bext = ccxx::makeShared<BWFExtensionChunk>(*wave.find<BWFExtensionChunk>());
  bext->setMaxTruePeakLevel(-100);
  wave.saveWithChunk(ccxx::String(p), bext);

  const Bytes after = contents(p);
  ASSERT_EQ(after.size(), before.size());
  std::vector<size_t> differing;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) differing.push_back(i);
  // The version (0 -> 2) and the ten loudness bytes of the bext chunk after the audio.
  ASSERT_EQ(differing.size(), 11u);
  // 346 is the offset of the version field in a bext body, so this gives where the body starts.
  const size_t body = differing.front() - 346;
  // The 4 bytes 8 before the body are the type of the chunk that changed.
  EXPECT_EQ(test_support::bytesOf(std::string(after.begin() + body - 8, after.begin() + body - 4)),
            test_support::bytesOf("bext"));
  WaveFile again = WaveFile::read(ccxx::String(p));
  EXPECT_EQ(again.find<CartChunk>()->getTitle(), "Morning News");
  EXPECT_EQ(again.find<BWFExtensionChunk>()->getMaxTruePeakLevel(), -100);
  EXPECT_EQ(again.find<BWFExtensionChunk>()->getDescription(), "after the audio");
  // Replacing in place keeps the chunk order exactly as it was.
  EXPECT_EQ(types(again.getChunks().front().children), types(wave.getChunks().front().children));
  // A null chunk is rejected with an IOException.
  EXPECT_THROW(wave.saveWithChunk(ccxx::String(p), ChunkPtr()), ccxx::IOException);
}

TEST(WaveFile, EditingSaveWritesOnlyTheReplacedChunksAndAppendsTheAdded) {
  TempFolder dir{"sonorel_wave"};
  const std::string p = dir.file("station.wav");
  writeStation(p);
  // A bext written by another producer: reserved bytes that an object would write as zeros.
  Bytes before = contents(p);
  WaveFile first = WaveFile::read(ccxx::String(p));
  // Index 4 is the bext, the last chunk writeStation writes.
  const ChunkNode& bext_node = first.getChunks()[0].children[4];
  ASSERT_EQ(bext_node.type, "bext");
  // Byte 500 of the bext body lies in the reserved area; keeping it shows the bext is copied, not
  // rewritten from an object.
  before[static_cast<size_t>(bext_node.offset) + 8 + 500] = 0x5A;
  writeBytes(p, before);

  WaveFile wave = WaveFile::read(ccxx::String(p));
  // A replacement pairs the object held by the WaveFile with a new one, here a copy with another
  // title.
  auto cart = ccxx::makeShared<CartChunk>(*wave.find<CartChunk>());
  cart->setTitle("Evening News");
  auto scot = ccxx::makeShared<ScottChunk>();
  scot->setTitle("Added");
  WaveFile::Edits edits;
  edits.replaced.push_back({wave.find<CartChunk>(), cart});
  // Added chunks go after everything else in the RIFF body.
  edits.added.push_back(scot);
  wave.save(ccxx::String(p), edits);

  Bytes after = contents(p);
  // The file grows by exactly one scot chunk: an 8-byte header and a 424-byte body.
  ASSERT_EQ(after.size(), before.size() + 8 + 424);
  // Everything up to the end of the old RIFF body is as it was but the three letters and the
  // RIFF length; the bext keeps its reserved byte.
  size_t differing = 0;
  // Starts at 8 to skip "RIFF" and its length field, which grows with the added chunk.
  for (size_t i = 8; i < before.size(); ++i) differing += after[i] != before[i];
  EXPECT_EQ(differing, 3u);
  WaveFile again = WaveFile::read(ccxx::String(p));
  EXPECT_TRUE(again.isOk());
  EXPECT_EQ(types(again.getChunks()[0].children),
            (std::vector<std::string>{"cart", "LIST", "fmt ", "data", "bext", "scot"}));
  EXPECT_EQ(again.find<CartChunk>()->getTitle(), "Evening News");
  EXPECT_EQ(again.find<ScottChunk>()->getTitle(), "Added");
  // A save that cannot be written changes nothing.
  EXPECT_THROW(wave.save(ccxx::String(dir.file("missing/out.wav")), edits), ccxx::IOException);
  EXPECT_EQ(contents(p), after);
}

}  // namespace
