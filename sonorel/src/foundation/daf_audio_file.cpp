/*
 * An audio file for DAF, built on AudioFile from either a ccxx file or a path; starting a read
 * only calls readHeader, and readHeader and both write steps have empty bodies.
 */
#include "sonorel/foundation/daf_audio_file.h"

namespace sonorel {

DAFAudioFile::DAFAudioFile(ccxx::File* file) : AudioFile(file) {}

DAFAudioFile::DAFAudioFile(const ccxx::String& path) : AudioFile(path) {}

DAFAudioFile::~DAFAudioFile() = default;

void DAFAudioFile::startReadAudioData(AudioFormat&) { readHeader(); }

void DAFAudioFile::startWriteAudioData() {}

void DAFAudioFile::finishWriteAudioData() {}

void DAFAudioFile::readHeader() {}

}  // namespace sonorel
