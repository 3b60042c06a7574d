// Writes the example broadcast WAV files of this folder with the library itself:
//   sonorel_make_examples DIR
// The content is fixed (tones, texts, dates), so the files come out the same on every run.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ccxx/date_time.h"
#include "ccxx/exception.h"
#include "sonorel/broadcast/bwf_extension_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"
#include "sonorel/riff/list_chunk.h"
#include "sonorel/riff/opaque_chunk.h"
#include "sonorel/riff/riff_audio_file.h"
#include "sonorel/riff/riff_chunk.h"

namespace {

using sonorel::AudioFormat;
using sonorel::ChunkPtr;

constexpr double PI = 3.14159265358979323846;
// Peak sample amplitude; with fade and sine both within 1, every sample stays inside the int16
// range.
constexpr double TONE_LEVEL = 6000.0;

// One file to write: its name and audio format, the tone's length in seconds and base frequency,
// and the texts shared by the cart, scot, bext and INFO chunks.
struct Example {
  const char* file;
  AudioFormat format;
  double seconds;
  double tone_hz;
  const char* title;
  const char* artist;
  const char* cut;
  const char* category;
  const char* out_cue;
  const char* description;
  // Where the LIST chunk goes: before the audio or after it.
  bool list_after_audio;
};

// Interleaves channels frame by frame, at index i * channels + c. For example, 0.5 s at 44100 Hz
// in mono gives 22050 samples.
std::vector<ccxx::int16> tone(const Example& e) {
  unsigned channels = e.format.getChannels();
  size_t frames = static_cast<size_t>(e.seconds * e.format.getSampleRate());
  std::vector<ccxx::int16> pcm(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    // The fade rises over the first and falls over the last 0.05 s; for example, at t = 0.025 it
    // is 0.5.
    double t = static_cast<double>(i) / e.format.getSampleRate();
    // A short fade at both ends keeps the examples click-free.
    double fade = std::fmin(1.0, std::fmin(t, e.seconds - t) * 20.0);
    for (unsigned c = 0; c < channels; ++c) {
      // Each channel plays a multiple of the base tone, so a stereo 330 Hz example carries 330 Hz
      // left and 660 Hz right.
      double f = e.tone_hz * (c + 1);
      pcm[i * channels + c] =
          static_cast<ccxx::int16>(TONE_LEVEL * fade * std::sin(2 * PI * f * t));
    }
  }
  return pcm;
}

ChunkPtr infoChunk(const std::string& type, const std::string& text) {
  auto chunk = ccxx::makeShared<sonorel::OpaqueChunk>(ccxx::String(type), 0);
  // For example, "INAM" with "Station ID" stores 11 bytes.
  chunk->setData(ccxx::Blob(text.c_str(), text.size() + 1));  // INFO texts end with a zero byte
  return chunk;
}

void writeExample(const std::string& dir, const Example& e) {
  sonorel::RIFFAudioFile file{ccxx::String(dir + "/" + e.file)};
  file.open(ccxx::IO_WRITE);
  // Chunks are written in file order: the RIFF header, then cart, scot and bext, the LIST, and the
  // audio.
  file.writeChunk(ChunkPtr(new sonorel::RIFFChunk()));

  auto cart = ccxx::makeShared<sonorel::CartChunk>();
  cart->setTitle(e.title);
  cart->setArtist(e.artist);
  cart->setCut(e.cut);
  cart->setCategory(e.category);
  cart->setOutCue(e.out_cue);
  cart->setClient("Sonorel examples");
  cart->setProducerApp("sonorel_make_examples");
  cart->setProducerAppVersion("1.0");
  cart->setAirStartDate(ccxx::DateTime(2026, 1, 1, 6, 0, 0));
  cart->setAirEndDate(ccxx::DateTime(2026, 12, 31, 23, 59, 59));
  cart->setLevelReference(32768);
  cart->setPostTimerLabel(0, "SEC1");
  cart->setPostTimerValue(0, 0);
  cart->setPostTimerLabel(1, "EOD");
  // The second post timer sits 0.25 s before the end in samples; for example, 1.5 s at 8000 Hz
  // gives 1.25 * 8000 = 10000.
  cart->setPostTimerValue(1,
                          static_cast<ccxx::uint32>((e.seconds - 0.25) * e.format.getSampleRate()));
  cart->setURL("https://example.org/sonorel");
  file.writeChunk(cart);

  auto scot = ccxx::makeShared<sonorel::ScottChunk>();
  scot->setTitle(e.title);
  scot->setArtist(e.artist);
  scot->setCart(e.cut);
  scot->setCategory(e.category);
  scot->setOutCue(e.out_cue);
  scot->setAirStartDate(ccxx::DateTime(2026, 1, 1, 6, 0, 0));
  scot->setAirEndDate(ccxx::DateTime(2026, 12, 31, 23, 59, 59));
  scot->setAudioStartTime(0);
  scot->setIntroEndTime(500);
  // Times here are milliseconds, so the 1.5 s example gives an EOM start of 1250 and an audio end
  // of 1500.
  scot->setEOMStartTime(static_cast<ccxx::uint32>(e.seconds * 1000) - 250);
  scot->setAudioEndTime(static_cast<ccxx::uint32>(e.seconds * 1000));
  scot->setYear("2026");
  scot->setSampleRate(static_cast<ccxx::uint16>(e.format.getSampleRate()));
  scot->setStereo(e.format.getChannels() == 2);
  scot->setDigitalAudio(true);
  scot->setRecordDate(ccxx::DateTime(2025, 11, 3, 14, 30, 0));
  file.writeChunk(scot);

  auto bext = ccxx::makeShared<sonorel::BWFExtensionChunk>();
  bext->setDescription(e.description);
  bext->setOriginator("Sonorel");
  bext->setOriginatorRef(std::string("SNRL-") + e.cut);
  bext->setOriginationDate(ccxx::DateTime(2025, 11, 3, 14, 30, 0));
  // Six hours counted in samples; for example, at 44100 Hz this is 21600 * 44100 = 952560000.
  bext->setTimeRef(static_cast<ccxx::uint64>(6) * 3600 * e.format.getSampleRate());
  bext->setVersion(1);
  // For example, the mono 44100 Hz example gets "A=PCM,F=44100,W=16,M=mono", and the MPEG
  // example's 128000 gives B=128.
  bext->setCodingHistory(
      e.format.getEncoding() == sonorel::ENCODING_PCM16
          ? "A=PCM,F=" + std::to_string(e.format.getSampleRate()) +
                ",W=16,M=" + (e.format.getChannels() == 2 ? "stereo" : "mono") + "\r\n"
          : "A=MPEG1L2,F=" + std::to_string(e.format.getSampleRate()) +
                ",B=" + std::to_string(e.format.getEncodedBitrate() / 1000) + ",M=stereo\r\n");
  file.writeChunk(bext);

  std::vector<ChunkPtr> list = {ChunkPtr(new sonorel::ListChunk()), infoChunk("INAM", e.title),
                                infoChunk("IART", e.artist), infoChunk("ICMT", e.description)};
  // Captures by reference and writes the LIST header, then its three INFO chunks, then calls
  // writeChunkFinal.
  auto writeList = [&]() {
    for (const ChunkPtr& c : list) file.writeChunk(c);
    file.writeChunkFinal();
  };
  if (!e.list_after_audio) writeList();

  file.writeAudioDataInitial(e.format);
  std::vector<ccxx::int16> pcm = tone(e);
  // Each writeAudioData return value is added to the element offset, so a call that takes only
  // part of the samples is followed by another for the rest.
  size_t taken = 0;
  while (taken < pcm.size()) taken += file.writeAudioData(pcm.data() + taken, pcm.size() - taken);
  if (e.list_after_audio) {
    // Chunks after the audio: finish the data chunk, then the LIST, then close the container.
    file.writeChunkDataFinal();
    writeList();
  }
  // This call comes last in both layouts, after the LIST when it follows the audio.
  file.writeAudioDataFinal();
  file.close();
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with status 2; a library error exits with status 1.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  // The three entries cover mono PCM, stereo PCM with the LIST after the audio, and MPEG-1 Layer
  // II.
  const Example examples[] = {
      {"station_id.wav", AudioFormat(sonorel::ENCODING_PCM16, 1, 44100, 16, 0), 0.5, 440.0,
       "Station ID", "Sonorel FM", "10001", "ID", "...you're listening to Sonorel FM",
       "Station identification, mono PCM", false},
      {"weather_promo.wav", AudioFormat(sonorel::ENCODING_PCM16, 2, 8000, 16, 0), 1.5, 330.0,
       "Weather Promo", "Newsroom", "20417", "PROMO", "...weather at the top of the hour",
       "Weather promo, stereo PCM, LIST after the audio", true},
      {"traffic_bed.wav", AudioFormat(sonorel::ENCODING_MPEG1_LAYER2, 2, 44100, 16, 128000), 3.0,
       220.0, "Traffic Bed", "Imaging Dept", "30002", "BED", "(music bed, fades)",
       "Traffic music bed, MPEG-1 Layer II in WAV", false},
  };
  try {
    // The first failure stops the run, and files already written stay in place.
    for (const Example& e : examples) writeExample(argv[1], e);
  } catch (const ccxx::Exception& e) {
    std::fprintf(stderr, "sonorel_make_examples: %s\n", e.what());
    return 1;
  }
  return 0;
}
