/*
 * Answers the host's registration call by announcing the plug-in's identity, its capabilities and
 * a "wav" extension for both an import and an export format. Every callback is checked for null
 * first.
 */
#include "amio_registrar.h"

#include "log_channel.h"

namespace sonorel::amio {

int32_t AmioRegistrar::registerPlugin(const AmioRegistration* r) {
  // Nothing to register with, and nothing that failed.
  if (r == nullptr) return AMIO_OK;
  if (r->setIdentity != nullptr) r->setIdentity(r->host, PLUGIN_IDENTIFIER, PLUGIN_NAME);
  // Both capability flags are passed as 1.
  if (r->setCapabilities != nullptr) r->setCapabilities(r->host, 1, 1);
  int32_t major = 0;
  int32_t minor = 0;
  // The host version is only logged, and stays 0.0 if the host offers no callback.
  if (r->getHostVersion != nullptr) r->getHostVersion(r->host, &major, &minor);
  LogChannel::log("Host Version: %d.%d", major, minor);
  AmioExtensionList* importList = nullptr;
  AmioExtensionList* exportList = nullptr;
  // The import and export formats each get their own extension list.
  if (r->newExtensionList != nullptr) {
    importList = r->newExtensionList(r->host);
    exportList = r->newExtensionList(r->host);
  }
  if (r->addExtension != nullptr) {
    r->addExtension(r->host, importList, EXTENSION);
    r->addExtension(r->host, exportList, EXTENSION);
  }
  if (r->registerImportFormat != nullptr)
    r->registerImportFormat(r->host, REGISTERED_FORMAT_NAME, importList, 0, 0);
  if (r->registerExportFormat != nullptr)
    r->registerExportFormat(r->host, REGISTERED_FORMAT_NAME, exportList, 0, 0);
  return AMIO_OK;
}

}  // namespace sonorel::amio
