#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonorel::amio {

// The host simulator's own view of WAV files with a scot chunk: builds test
// files and takes written files apart, independently of the plug-in's code.
class WavImage {
 public:
  static constexpr std::size_t SCOT_BODY_SIZE = 432;
  static constexpr std::size_t SCOT_RECORD_SIZE = 424;

  struct Chunk {
    std::string id;
    std::size_t offset = 0;  // of the chunk header in the file
    uint32_t size = 0;       // as declared
    std::string body;        // cut to what the file holds
  };

  // The scot values the plug-in carries between the record and XMP.
  struct ScotValues {
    std::string title;
    std::string cart;
    std::string length_text;
    uint16_t start_seconds = 0;
    uint16_t start_hundredths = 0;
    uint16_t length_seconds = 0;
    uint16_t length_hundredths = 0;
    std::string start_date;
    std::string end_date;
    uint16_t rate_word = 0;
    char stereo = 0;
    uint8_t compression = 0;
    uint32_t eom_tenths = 0;
    uint16_t eom_length = 0;
    uint8_t attributes = 0;
    std::string artist;
    std::string trivia;
    std::string intro;
    std::string year;
    uint8_t record_hour = 0;
    std::string record_date;
  };

  static std::string little(uint32_t value, std::size_t width);
  static uint32_t readLittle(const std::string& bytes, std::size_t offset, std::size_t width);

  // The chunk's header and body, with a pad byte after an odd-sized body.
  static std::string chunk(const std::string& id, const std::string& body);
  static std::string riff(const std::vector<std::string>& chunks);
  static std::string fmtBody(uint16_t channels, uint32_t rate, uint16_t bits);
  // A scot body of `size` bytes (432 as the plug-in writes it, 424 as the
  // library does): the values placed, texts padded with spaces.
  static std::string scotBody(const ScotValues& values, std::size_t size = SCOT_BODY_SIZE);
  static ScotValues parseScot(const std::string& body);

  // The chunks after the 12-byte RIFF header, walked by their declared sizes
  // and the pad byte after each odd-sized one.
  static std::vector<Chunk> chunks(const std::string& file);
  static const Chunk* find(const std::vector<Chunk>& chunks, const std::string& id);

  static std::string interleave16(const std::vector<std::vector<int16_t>>& channels);

  static bool writeFile(const std::string& path, const std::string& bytes);
  static std::string readFile(const std::string& path);
};

}  // namespace sonorel::amio
