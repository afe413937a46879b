/*
 * Answers every start with the same refusal: it logs the port, hands the host error 3 with its
 * text from the code table and returns that code, so nothing is announced.
 */
#include "Server/net/MasterReporter.h"

#include "core/Log.h"

int NullMasterReporter::Start(IMasterQueryHost& host, uint16_t queryPort) {
  VOK_LOGF(LOG_INFO, "Master server reporting is not available: no listing service is configured (port %u)",
           queryPort);
  host.AddError(NO_SERVICE, GetReportingErrorText(NO_SERVICE));
  return NO_SERVICE;
}

const char* GetReportingErrorText(int code) {
  switch (code) {
    case 1: return "a standard socket call failed (exhausted resources?)";
    case 2: return "the SDK was unable to find an available port to bind on";
    case 3: return "a DNS lookup (for the master server) failed";
    case 4: return "the server is behind a nat and does not support negotiation";
    case 5: return "no challenge was received from the master - either the master is down, or a firewall is blocking UDP";
    // Codes outside 1 to 5, 0 included, give an empty text, so the result is never null.
    default: return "";
  }
}
