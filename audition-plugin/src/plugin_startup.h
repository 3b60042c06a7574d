#pragma once

namespace sonorel::flt {

// What the plug-in does when it is loaded into a process and unloaded from it: the log goes to
// the file "ondrel" beside the host program, and both events are logged.
class PluginStartup {
 public:
  static void attach();
  // processEnding: the process is ending with the plug-in loaded, rather than the host
  // unloading it.
  static void detach(bool processEnding);
};

}  // namespace sonorel::flt
