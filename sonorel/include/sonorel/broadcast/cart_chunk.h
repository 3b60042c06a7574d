#pragma once

#include <ostream>

#include "ccxx/date_time.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/broadcast/automation_metadata_chunk.h"
#include "sonorel/export.h"

namespace sonorel {

// The AES46 `cart` chunk: the cart-machine label of a piece of audio. Title, artist, category,
// out cue and the air window live in the base class; the inherited cart number and the positions
// in ms are not part of this layout (the cut number is kept here instead).
class SONOREL_API CartChunk : public AutomationMetadataChunk {
 public:
  static const char* const TYPE_ID;
  static constexpr unsigned MAX_POST_TIMERS = 8;
  static constexpr ccxx::uint32 UNUSED_TIMER = 0xFFFFFFFFu;
  // The one version whose layout carries the URL and the tag text.
  static const char* const VERSION_WITH_URL;

  // Body layout: widths of the fields in the order they are stored.
  static constexpr size_t VERSION_LENGTH = 4;
  static constexpr size_t TEXT_LENGTH = 64;
  static constexpr size_t DATE_LENGTH = 10;
  static constexpr size_t TIME_LENGTH = 8;
  static constexpr size_t TIMER_LABEL_LENGTH = 4;
  static constexpr size_t RESERVED_LENGTH = 276;
  static constexpr size_t URL_LENGTH = 1024;
  // Body length up to the URL, and up to the tag text.
  static constexpr size_t URL_OFFSET = 1024;
  static constexpr size_t TAG_TEXT_OFFSET = 2048;

  explicit CartChunk(unsigned size = 0);
  CartChunk(const CartChunk&) = default;
  CartChunk& operator=(const CartChunk&) = default;
  ~CartChunk() override;

  // Reads the body. On failure the exception passes out and the chunk keeps the values it had
  // before the call. An unparsable start date or time throws IOException with the parser's
  // message; an unparsable end date or time throws the parser's ParseException.
  void read(ccxx::DataReader& reader) override;
  void write(ccxx::DataWriter& writer) override;
  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::String getVersion() const { return version_; }
  void setVersion(const ccxx::String& version) { version_ = version; }
  ccxx::String getCut() const { return cut_; }
  void setCut(const ccxx::String& cut) { cut_ = cut; }
  ccxx::String getClient() const { return client_; }
  void setClient(const ccxx::String& client) { client_ = client; }
  ccxx::String getClassification() const { return classification_; }
  void setClassification(const ccxx::String& classification) { classification_ = classification; }
  ccxx::String getProducerApp() const { return producer_app_; }
  void setProducerApp(const ccxx::String& app) { producer_app_ = app; }
  ccxx::String getProducerAppVersion() const { return producer_app_version_; }
  void setProducerAppVersion(const ccxx::String& version) { producer_app_version_ = version; }
  ccxx::String getUserDefinedText() const { return user_defined_text_; }
  void setUserDefinedText(const ccxx::String& text) { user_defined_text_ = text; }
  ccxx::String getURL() const { return url_; }
  void setURL(const ccxx::String& url) { url_ = url; }
  ccxx::String getTagText() const { return tag_text_; }
  void setTagText(const ccxx::String& text) { tag_text_ = text; }
  ccxx::int32 getLevelReference() const { return level_reference_; }
  void setLevelReference(ccxx::int32 level) { level_reference_ = level; }

  // Post timers, index 0 to 7. Setters and clears ignore a larger index; getters answer the null
  // label or 0 for it.
  // Keeps the first four characters; a null label makes the slot unused.
  void setPostTimerLabel(unsigned index, const ccxx::String& label);
  ccxx::String getPostTimerLabel(unsigned index) const;
  void setPostTimerValue(unsigned index, ccxx::uint32 value);
  ccxx::uint32 getPostTimerValue(unsigned index) const;
  // True when the slot has a label and a value other than UNUSED_TIMER.
  bool isPostTimerSet(unsigned index) const;
  // Lowest index whose label equals the given one (case-sensitive); -1 when none does or the
  // label is null.
  int findPostTimer(const ccxx::String& label) const;
  void clearPostTimer(unsigned index);
  void clearAllPostTimers();

 private:
  // A post timer: an AES46 usage code and a sample offset.
  struct PostTimer {
    ccxx::String label;
    ccxx::uint32 value = UNUSED_TIMER;
  };

  // Which of the two stored date-times a text pair belongs to.
  enum WindowEnd { AIR_START, AIR_END };

  void readBody(ccxx::DataReader& reader);
  void writeDateTime(ccxx::DataWriter& writer, const ccxx::DateTime& date_time) const;
  // The one place where the stored date and time texts become a date-time, with the failure each
  // end of the window reports: IOException for the start, the parser's ParseException for the end.
  static ccxx::DateTime decodeDateTime(WindowEnd end, const ccxx::String& date_text,
                                       const ccxx::String& time_text);
  // The filter plug-in's build checks the stored date and time texts before they are parsed and
  // repairs them in place from the reference clock. kind is "sd", "st", "ed" or "et" (start or
  // end, date or time); false when the text had to be replaced.
  static bool validateDateTime(const char* kind, ccxx::String& text);
  // Whether a number of a date ('d': any year, month 1-12, day 1-31) or a time ('t': hour 0-23,
  // minute and second 0-59) lies in its range; index 0 to 2 is its place in the text.
  static bool checkRange(char kind, int index, long long value);
  // Logs the texts of one end of the air window after validateDateTime repaired them.
  static void repairDateTime(WindowEnd end, ccxx::String& date_text, ccxx::String& time_text);

  ccxx::String version_;
  ccxx::String cut_;
  ccxx::String client_;
  ccxx::String classification_;
  ccxx::String producer_app_;
  ccxx::String producer_app_version_;
  ccxx::String user_defined_text_;
  ccxx::int32 level_reference_ = 0;
  ccxx::String url_;
  ccxx::String tag_text_;
  PostTimer post_timers_[MAX_POST_TIMERS];
};

}  // namespace sonorel
