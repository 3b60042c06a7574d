/*
 * Checks what the automation metadata base gives every broadcast chunk: lengths derived from its
 * time fields, the default dump of its fields, and independent copies under copy construction and
 * assignment.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "broadcast_test_support.h"
#include "sonorel/broadcast/av10_chunk.h"
#include "sonorel/broadcast/cart_chunk.h"
#include "sonorel/broadcast/scott_chunk.h"

using ccxx::uint32;
using sonorel::AutomationMetadataChunk;

// Lengths are 32-bit unsigned differences: intro = intro end - audio start, EOM = audio end - EOM
// start, audio = audio end - audio start. Reversed times wrap, e.g. 1000 - 1500 gives 0xFFFFFE0C
// and 1000 - 3000 gives 0xFFFFF830.
TEST(AutomationMetadataChunk, DerivedLengthsWrapWhenReversed) {
  struct Case {
    const char* name;
    uint32 audio_start, audio_end, intro_end, eom_start;
    uint32 intro_length, eom_length, audio_length;
  };
  const Case cases[] = {
      {"in order", 500, 185430, 12500, 180000, 12000, 5430, 184930},
      {"all zero", 0, 0, 0, 0, 0, 0, 0},
      {"EOM after the end", 0, 1000, 0, 1500, 0, 0xFFFFFE0C, 1000},
      {"everything reversed", 2000, 1000, 1500, 3000, 0xFFFFFE0C, 0xFFFFF830, 0xFFFFFC18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sonorel::ScottChunk scot;
    AutomationMetadataChunk& meta = scot;
    meta.setAudioStartTime(c.audio_start);
    meta.setAudioEndTime(c.audio_end);
    meta.setIntroEndTime(c.intro_end);
    meta.setEOMStartTime(c.eom_start);
    EXPECT_EQ(meta.getIntroLength(), c.intro_length);
    EXPECT_EQ(meta.getEOMLength(), c.eom_length);
    EXPECT_EQ(meta.getAudioLength(), c.audio_length);
  }
}

TEST(AutomationMetadataChunk, DefaultDump) {
  sonorel::AV10Chunk av10;
  std::ostringstream os;
  // The qualified call prints only the base fields, indented by two spaces at level 1. Unset dates
  // show the epoch and unset times show zero.
  av10.AutomationMetadataChunk::dump(os, 1);
  EXPECT_EQ(os.str(),
            "  Air Start Date:     01/01/1970 00:00:00\n"
            "  Air End Date:       01/01/1970 00:00:00\n"
            "  Audio Start Time:   00:00:00.000\n"
            "  Audio End Time:     00:00:00.000\n"
            "  Intro End Time:     00:00:00.000\n"
            "  EOM Start Time:     00:00:00.000\n"
            "  Category:           \n"
            "  Cart:               \n"
            "  Artist:             \n"
            "  Title:              \n"
            "  Out Cue:            \n");
}

TEST(AutomationMetadataChunk, CopiesAreIndependent) {
  sonorel::ScottChunk scot;
  scot.setTitle("first");
  scot.setTriggerID(2, 9);
  scot.setValidAirHour(3);
  scot.setChopSize(100);
  // Changes to the original after copying must not show in the copy, including triggers, air hours
  // and the chop size flag.
  sonorel::ScottChunk copy(scot);
  scot.setTitle("second");
  scot.clearTrigger(2);
  scot.clearValidAirHour(3);
  EXPECT_EQ(copy.getTitle(), "first");
  EXPECT_EQ(copy.getTriggerID(2), 9);
  EXPECT_TRUE(copy.isValidAirHour(3));
  EXPECT_TRUE(copy.isChopSizeSet());

  sonorel::CartChunk cart;
  cart.setPostTimerLabel(4, "MRK2");
  cart.setPostTimerValue(4, 44);
  sonorel::CartChunk assigned;
  // Assignment copies the post timers too.
  assigned = cart;
  cart.clearAllPostTimers();
  EXPECT_EQ(assigned.getPostTimerLabel(4), "MRK2");
  EXPECT_EQ(assigned.getPostTimerValue(4), 44u);
}
