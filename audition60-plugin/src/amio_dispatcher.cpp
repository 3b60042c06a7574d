/*
 * Routes each host call by selector to the registrar, reader or writer, and keeps a set of the
 * file contexts (Pack) it has handed out. Open and WriteStart create a context and add it to the
 * set. The per-file selectors accept `first` only while it is in that set and answer
 * AMIO_BAD_REQUEST otherwise. Close and WriteFinish remove the context and delete it. dispatch
 * wraps everything, so any exception becomes AMIO_BAD_REQUEST.
 */
#include "amio_dispatcher.h"

#include <set>

#include "amio_host_interface.h"
#include "amio_reader.h"
#include "amio_registrar.h"
#include "amio_writer.h"
#include "log_channel.h"
#include "pack.h"

namespace sonorel::amio {

namespace {
// The contexts handed to the host and not yet ended.
std::set<Pack*>& livePacks() {
  // A function-local static, built on first use, so the set exists before the first host call
  // whatever the order of static initialization.
  static std::set<Pack*> packs;
  return packs;
}
}  // namespace

// Checks membership before the pointer is ever used, so a stale or foreign handle yields nullptr
// instead of being dereferenced; the cast alone touches no memory.
Pack* AmioDispatcher::livePack(void* handle) {
  auto* pack = static_cast<Pack*>(handle);
  return livePacks().count(pack) != 0 ? pack : nullptr;
}

void AmioDispatcher::adopt(Pack* pack) { livePacks().insert(pack); }

// Erases from the set before deleting, so the same address passed again later is refused by
// livePack.
void AmioDispatcher::end(Pack* pack) {
  livePacks().erase(pack);
  delete pack;
}

// Without the catch-all, an exception escaping this noexcept function would end the process.
// Instead it is logged with its selector and answered as AMIO_BAD_REQUEST.
int32_t AmioDispatcher::dispatch(int32_t selector, void* first, void* second) noexcept {
  try {
    return run(selector, first, second);
  } catch (...) {
    LogChannel::log("Selector %d failed", selector);
    return AMIO_BAD_REQUEST;
  }
}

int32_t AmioDispatcher::run(int32_t selector, void* first, void* second) {
  switch (selector) {
    case AMIO_SEL_GET_AMIO:
      LogChannel::log("Called GetAmio %d", selector);
      // Only `second` is used, taken as the registration object; `first` is ignored.
      return AmioRegistrar::registerPlugin(static_cast<const AmioRegistration*>(second));
    case AMIO_SEL_INITIALIZE:
      LogChannel::log("Called Initialize %d", selector);
      return AMIO_OK;
    case AMIO_SEL_TERMINATE:
      LogChannel::log("Called Terminate %d", selector);
      return AMIO_OK;
    case AMIO_SEL_PRE_OPEN:
      LogChannel::log("Called PreOpen %d", selector);
      return AMIO_OK;
    case AMIO_SEL_RUN_IMPORT_DIALOG:
      LogChannel::log("Called RunImportDlg %d", selector);
      return AMIO_UNSUPPORTED;
    case AMIO_SEL_OPEN: {
      LogChannel::log("Called Open %d", selector);
      auto* info = static_cast<const AmioFileInfo*>(second);
      // `first` is passed on as the 16-bit path the host may give in place of a call object; a
      // null result means the open failed.
      Pack* pack = AmioReader::open(static_cast<const AmioChar16*>(first), info);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      adopt(pack);
      // Without a call object the host never learns the handle: end it now.
      if (info == nullptr) end(pack);
      // AMIO_OK is answered even when the context was ended at once, since the file itself was
      // opened.
      return AMIO_OK;
    }
    case AMIO_SEL_GET_FORMAT: {
      LogChannel::log("Called GetFormat %d", selector);
      Pack* pack = livePack(first);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      // The reference stays valid only because livePack has just confirmed the context is still in
      // the set.
      return AmioReader::getFormat(*pack, static_cast<const AmioFormatDescription*>(second));
    }
    case AMIO_SEL_READ_SAMPLES:
      LogChannel::log("Called ReadSamples %d", selector);
      // Answered with no work; only ReadSamplesRaw delivers sample bytes.
      return AMIO_OK;
    case AMIO_SEL_READ_SAMPLES_RAW: {
      LogChannel::log("Called ReadSamplesRaw %d", selector);
      Pack* pack = livePack(first);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      return AmioReader::readSamplesRaw(*pack, static_cast<const AmioSampleBuffers*>(second));
    }
    case AMIO_SEL_READ_VIDEO_FRAME:
      LogChannel::log("Called ReadVideoFrame %d", selector);
      return AMIO_UNSUPPORTED;
    case AMIO_SEL_READ_META: {
      LogChannel::log("Called ReadMeta %d", selector);
      Pack* pack = livePack(first);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      return AmioReader::readMeta(*pack, static_cast<const AmioSampleBuffers*>(second));
    }
    case AMIO_SEL_DONE_WITH_AUDIO_READ:
      LogChannel::log("Called DoneWithAudioRead %d", selector);
      return AMIO_OK;
    case AMIO_SEL_CLOSE: {
      LogChannel::log("Called Close %d", selector);
      Pack* pack = livePack(first);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      end(pack);
      return AMIO_OK;
    }
    case AMIO_SEL_GET_DEFAULT_EXPORT:
      LogChannel::log("GetDefaultExport %d", selector);
      return AMIO_OK;
    case AMIO_SEL_GET_EXPORT_SETTINGS_INFO:
      LogChannel::log("GetExportSettingsInfo %d", selector);
      // These settings selectors take no file context and pass only the call object in `second` to
      // the writer.
      return AmioWriter::getExportSettingsInfo(static_cast<const AmioExportSettings*>(second));
    case AMIO_SEL_RUN_EXPORT_DIALOG:
      LogChannel::log("Called RunExportDg %d", selector);
      return AmioWriter::runExportDialog(static_cast<const AmioExportSettings*>(second));
    case AMIO_SEL_WRITE_START: {
      LogChannel::log("Called WriteStart %d", selector);
      auto* info = static_cast<const AmioFileInfo*>(second);
      Pack* pack = AmioWriter::writeStart(static_cast<const AmioChar16*>(first), info);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      adopt(pack);
      // Without a call object the host never learns the handle: end it now.
      if (info == nullptr) end(pack);
      return AMIO_OK;
    }
    case AMIO_SEL_WRITE_SAMPLES: {
      LogChannel::log("WriteSamples %d", selector);
      Pack* pack = livePack(first);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      return AmioWriter::writeSamples(*pack, static_cast<const AmioSampleBuffers*>(second));
    }
    case AMIO_SEL_WRITE_FINISH: {
      LogChannel::log("Called WriteFinish %d", selector);
      Pack* pack = livePack(first);
      if (pack == nullptr) return AMIO_BAD_REQUEST;
      // The writer's result is returned, but the context is ended whether it succeeded or failed,
      // so the handle cannot be used again.
      int32_t result = AmioWriter::writeFinish(*pack);
      end(pack);
      return result;
    }
    // Idle answers AMIO_OK without logging, unlike the selectors above.
    case AMIO_SEL_IDLE:
      return AMIO_OK;
    default:
      // Any selector not listed, including 16, answers AMIO_UNSUPPORTED without logging.
      return AMIO_UNSUPPORTED;
  }
}

}  // namespace sonorel::amio
