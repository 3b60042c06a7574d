#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ccxx/shared_ptr.h"
#include "ccxx/string.h"
#include "sonorel/export.h"
#include "sonorel/foundation/audio_format.h"
#include "sonorel/riff/format_chunk.h"
#include "sonorel/wave/chunk_node.h"

namespace sonorel {

// A whole WAV file as read in one walk: its chunk tree in file order with every known chunk
// decoded, typed look-up of the chunks, and the audio format. The walk takes memory in proportion
// to the file's metadata, never to its size: a run of zero bytes is one node, bytes after the
// RIFF chunk that are no chunks are one node, the bodies of long chunks without a class of their
// own are not kept, the number of nodes is bounded and nesting ends at the reader's depth limit.
// It never recurses per level of the file's nesting.
class SONOREL_API WaveFile {
 public:
  struct Limits {
    // Longer chunks of a type without a class of their own are listed but not read.
    size_t max_opaque_bytes = 1024 * 1024;
    // Nodes listed at most; the walk ends with a warning beyond.
    size_t max_nodes = 100000;
  };

  // Walks the file at path. Throws ccxx::IOException only when it cannot be opened; whatever is
  // wrong inside it becomes an entry of getErrors() and the walk goes on where it can.
  static WaveFile read(const ccxx::String& path, const Limits& limits);
  static WaveFile read(const ccxx::String& path) { return read(path, Limits()); }

  const ccxx::String& getPath() const { return path_; }
  // The top level: the RIFF chunk (its children inside), then what follows it.
  const std::vector<ChunkNode>& getChunks() const { return chunks_; }

  // The first chunk of class T anywhere in the tree (depth first, in file order), or null.
  template <class T>
  ccxx::SharedPtr<T> find() const {
    ccxx::SharedPtr<T> found;
    visit([&found](const ChunkNode& node) {
      if (!node.chunk) return true;
      found = ccxx::dynamicPointerCast<T>(node.chunk);
      return found.isNull();
    });
    return found;
  }
  // Every chunk of class T, in file order.
  template <class T>
  std::vector<ccxx::SharedPtr<T>> findAll() const {
    std::vector<ccxx::SharedPtr<T>> all;
    visit([&all](const ChunkNode& node) {
      if (node.chunk) {
        ccxx::SharedPtr<T> one = ccxx::dynamicPointerCast<T>(node.chunk);
        if (!one.isNull()) all.push_back(one);
      }
      return true;
    });
    return all;
  }
  // Calls f on every node, depth first in file order, until it returns false. Iterative.
  template <class F>
  void visit(F f) const {
    std::vector<std::pair<const std::vector<ChunkNode>*, size_t>> stack{{&chunks_, 0}};
    while (!stack.empty()) {
      auto& top = stack.back();
      if (top.second == top.first->size()) {
        stack.pop_back();
        continue;
      }
      const ChunkNode& node = (*top.first)[top.second++];
      if (!f(node)) return;
      if (!node.children.empty()) stack.push_back({&node.children, 0});
    }
  }

  bool hasCart() const;
  bool hasScot() const;
  bool hasBWFExtension() const;
  bool hasAV10() const;
  bool hasWaveform() const;
  // A LIST chunk of type INFO.
  bool hasInfoList() const;
  // The text of an item of a LIST INFO chunk ("INAM", "IART", ...); empty when there is none.
  std::string getInfoText(const std::string& id) const;

  // Whether the file has a format and audio data that the library can find, and what they are.
  bool hasAudio() const { return has_audio_; }
  const AudioFormat& getAudioFormat() const { return audio_format_; }
  // The fmt chunk that describes the audio; null without audio.
  ccxx::SharedPtr<FormatChunk> getFormatChunk() const { return format_chunk_; }
  // File offset of the audio data and the bytes of it that the file holds (its header may claim
  // more).
  ccxx::int64 getDataOffset() const { return data_offset_; }
  ccxx::int64 getDataLength() const { return data_length_; }

  // What kept parts of the file from being read, and what is odd about it without keeping it
  // from being read (chunks or other bytes after the end of the RIFF chunk, too many chunks).
  const std::vector<std::string>& getErrors() const { return errors_; }
  const std::vector<std::string>& getWarnings() const { return warnings_; }
  bool isOk() const { return errors_.empty(); }

  // Writes the file anew to path (the path read replaces the file): every top-level chunk that
  // has a class of its own (cart, scot, bext, av10, wfm , fmt , fact) from its object as it is
  // now, so that changes made to the chunks found are saved; everything else byte for byte from
  // the file read, in its place (data, LIST, chunks of other types or that failed to read, zero
  // padding, bytes after the RIFF chunk). The new file is written to a temporary file beside path
  // and renamed over it when complete. Throws ccxx::IOException, leaving path as it was.
  void save(const ccxx::String& path) const;
  // Writes the file anew to path as save() does, but with every part of it byte for byte from the
  // file read except one chunk, written from the object given: it takes the place of the first
  // top-level chunk of its type or, when the file has none, goes in before the data chunk (at the
  // end of the RIFF chunk when there is none). The caller keeps the chunk. Throws
  // ccxx::IOException, leaving path as it was.
  void saveWithChunk(const ccxx::String& path, const ChunkPtr& chunk) const;

  // What the editing save writes differently from the file read.
  struct Edits {
    // Pairs of a chunk of the file (a node's chunk inside the RIFF chunk, as getChunks() lists
    // it) and the chunk written in its place.
    std::vector<std::pair<ChunkPtr, ChunkPtr>> replaced;
    // Chunks written at the end of the RIFF chunk, after everything it holds, in this order.
    std::vector<ChunkPtr> added;
    // Chunks written just before the first data chunk (at the end of the RIFF chunk when there is
    // none), in this order.
    std::vector<ChunkPtr> before_data;
  };
  // Writes the file anew to path as save() does, except that only the replaced chunks are
  // written from objects: every other chunk, fmt and the broadcast chunks included, is copied
  // byte for byte, so that what was not edited keeps its exact bytes and offsets stay as they
  // were up to the first chunk whose length changed. Throws ccxx::IOException, leaving path as
  // it was.
  void save(const ccxx::String& path, const Edits& edits) const;

 private:
  bool hasType(const char* type, const char* list_type = nullptr) const;
  // Every save: the chunk written for a node of the RIFF chunk (null: a copy of its bytes).
  void saveWith(const ccxx::String& path,
                const std::function<ChunkPtr(const ChunkNode&)>& chunk_for,
                const std::vector<ChunkPtr>& before_data, const std::vector<ChunkPtr>& added) const;

  ccxx::String path_;
  std::vector<ChunkNode> chunks_;
  bool has_audio_ = false;
  AudioFormat audio_format_;
  ccxx::SharedPtr<FormatChunk> format_chunk_;
  ccxx::int64 data_offset_ = -1;
  ccxx::int64 data_length_ = 0;
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

}  // namespace sonorel
