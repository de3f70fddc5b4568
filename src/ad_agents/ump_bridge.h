#pragma once

// Two consent states read from the consent SDK's Java wrapper class (named by the setting
// `consentWrapperClass`): the GDPR data-collection state (-1 do not handle, 0 off, 1 on) and
// the Meta limited-data-use state. Every failure (no class, no activity, a Java exception)
// reads -1. Any thread; a thread that is not attached is attached for the call.

namespace ZaraDuz::Wrapper::Ump::Common {

class UmpBridge {
 public:
  static int GetGDPRState();
  static int GetMetaLDUState();
};

}  // namespace ZaraDuz::Wrapper::Ump::Common
