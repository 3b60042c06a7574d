/*
 * An audio file for WMA, built on AudioFile from a ccxx file or a path; its read and write steps
 * have empty bodies.
 */
#include "sonorel/foundation/wma_audio_file.h"

namespace sonorel {

WMAAudioFile::WMAAudioFile(ccxx::File* file) : AudioFile(file) {}

WMAAudioFile::WMAAudioFile(const ccxx::String& path) : AudioFile(path) {}

WMAAudioFile::~WMAAudioFile() = default;

void WMAAudioFile::startReadAudioData(AudioFormat&) {}

void WMAAudioFile::startWriteAudioData() {}

void WMAAudioFile::finishWriteAudioData() {}

}  // namespace sonorel
