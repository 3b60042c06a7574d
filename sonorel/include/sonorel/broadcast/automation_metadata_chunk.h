#pragma once

#include <ostream>

#include "ccxx/date_time.h"
#include "ccxx/string.h"
#include "ccxx/types.h"
#include "sonorel/export.h"
#include "sonorel/riff/chunk.h"

namespace sonorel {

// Common base of the chunks that carry radio-automation metadata (cart, scot, av10). It holds the
// fields they share in one vocabulary, positions in milliseconds from the start of the audio and
// the validity window as date-times, so that metadata moves between chunk kinds through this
// class; each subclass maps the fields onto its own layout.
class SONOREL_API AutomationMetadataChunk : public Chunk {
 public:
  ~AutomationMetadataChunk() override;

  void dump(std::ostream& os, unsigned indent) const override;

  ccxx::DateTime getAirStartDate() const { return air_start_date_; }
  void setAirStartDate(const ccxx::DateTime& date) { air_start_date_ = date; }
  ccxx::DateTime getAirEndDate() const { return air_end_date_; }
  void setAirEndDate(const ccxx::DateTime& date) { air_end_date_ = date; }

  ccxx::uint32 getAudioStartTime() const { return audio_start_time_; }
  void setAudioStartTime(ccxx::uint32 ms) { audio_start_time_ = ms; }
  ccxx::uint32 getAudioEndTime() const { return audio_end_time_; }
  void setAudioEndTime(ccxx::uint32 ms) { audio_end_time_ = ms; }
  ccxx::uint32 getIntroEndTime() const { return intro_end_time_; }
  void setIntroEndTime(ccxx::uint32 ms) { intro_end_time_ = ms; }
  ccxx::uint32 getEOMStartTime() const { return eom_start_time_; }
  void setEOMStartTime(ccxx::uint32 ms) { eom_start_time_ = ms; }

  ccxx::String getCategory() const { return category_; }
  void setCategory(const ccxx::String& category) { category_ = category; }
  ccxx::String getCart() const { return cart_; }
  void setCart(const ccxx::String& cart) { cart_ = cart; }
  ccxx::String getArtist() const { return artist_; }
  void setArtist(const ccxx::String& artist) { artist_ = artist; }
  ccxx::String getTitle() const { return title_; }
  void setTitle(const ccxx::String& title) { title_ = title; }
  ccxx::String getOutCue() const { return out_cue_; }
  void setOutCue(const ccxx::String& out_cue) { out_cue_ = out_cue; }

  // Derived lengths in ms. A reversed pair wraps around as unsigned arithmetic does instead of
  // failing, so callers can tell a missing mark from a short one only by the order.
  ccxx::uint32 getIntroLength() const { return intro_end_time_ - audio_start_time_; }
  ccxx::uint32 getEOMLength() const { return audio_end_time_ - eom_start_time_; }
  ccxx::uint32 getAudioLength() const { return audio_end_time_ - audio_start_time_; }

 protected:
  AutomationMetadataChunk(const ccxx::String& type, ccxx::uint32 length);
  AutomationMetadataChunk(const AutomationMetadataChunk&) = default;
  AutomationMetadataChunk& operator=(const AutomationMetadataChunk&) = default;

 private:
  ccxx::DateTime air_start_date_;
  ccxx::DateTime air_end_date_;
  ccxx::uint32 audio_start_time_ = 0;
  ccxx::uint32 audio_end_time_ = 0;
  ccxx::uint32 intro_end_time_ = 0;
  ccxx::uint32 eom_start_time_ = 0;
  ccxx::String category_;
  ccxx::String cart_;
  ccxx::String artist_;
  ccxx::String title_;
  ccxx::String out_cue_;
};

}  // namespace sonorel
