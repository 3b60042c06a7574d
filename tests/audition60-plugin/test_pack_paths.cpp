/*
 * Checks how Pack derives a sidecar path and a four-character cart from the path given to setPath.
 * It also checks that each new Pack takes the next context number from a counter shared by all of
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "pack.h"

using sonorel::amio::Pack;

TEST(PackPaths, SidecarPathAndFileCartFollowTheFileName) {
  struct Case {
    const char* name;
    const char* path;
    const char* sidecar;
    const char* cart;
  };
  const Case cases[] = {
      {"cart from the base name", "/music/folder/1234.wav", "/music/folder/1234.xmp", "1234"},
      {"backslash folders", "C:\\Audio\\5678.WAV", "C:\\Audio\\5678.xmp", "5678"},
      {"longer name: the four characters before the dot", "/m/Song0042.wav", "/m/Song0042.xmp",
       "0042"},
      {"short path has no cart", "a.wav", "a.xmp", "    "},
      {"short base name has no cart", "/music/ab.wav", "/music/ab.xmp", "    "},
      {"after a tilde", "/m/TITLE~12345678.wav", "/m/TITLE~12345678.xmp", "5678"},
      {"tilde too close to the end", "/music/AB~1.wav", "/music/AB~1.xmp", "    "},
      {"long extension is replaced whole", "/m/song.flac", "/m/song.xmp", "song"},
      {"one-letter extension is replaced whole", "/music/take.w", "/music/take.xmp", "take"},
      {"no extension: no sidecar", "/music/noext", "", "    "},
      {"dot only in a folder: no sidecar", "/music.d/noext", "", "    "},
  };
  // Each case uses a fresh Pack, so nothing from an earlier path carries over.
  for (const Case& c : cases) {
    Pack pack;
    pack.setPath(c.path);
    EXPECT_EQ(pack.getPath(), c.path) << c.name;
    EXPECT_EQ(pack.getSidecarPath(), c.sidecar) << c.name;
    EXPECT_EQ(pack.getFileCart(), c.cart) << c.name;
  }
}

TEST(PackPaths, EachContextTakesTheNextNumber) {
  Pack first;
  Pack second;
  // The cast keeps the check true when the 16-bit counter wraps from 65535 to 0; afterwards the
  // counter equals the newest Pack's id.
  EXPECT_EQ(second.getId(), static_cast<uint16_t>(first.getId() + 1));
  EXPECT_EQ(Pack::getContextCounter(), second.getId());
}
