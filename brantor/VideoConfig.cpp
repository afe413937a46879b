/*
 * Copies the engine's variables into a plain struct by value, so a later change to the
 * configuration shows only in the next snapshot.
 */
#include "brantor/VideoConfig.h"

#include "core/EngineCfg.h"
#include "core/Kernel.h"

rend::VideoConfig ReadVideoConfig(Kernel* kernel) {
  rend::VideoConfig config;
  if (!kernel) return config;
  const EngineCfg& cfg = kernel->GetEngineCfg();
  config.mainWnd = cfg.m_mainWnd;
  config.vidWidth = cfg.m_vidWidth.GetInt();
  config.vidHeight = cfg.m_vidHeight.GetInt();
  config.vidBpp = cfg.m_vidBpp.GetInt();
  config.vidDBpp = cfg.m_vidDBpp.GetInt();
  config.vidFullScreen = cfg.m_vidFullScreen.GetInt();
  config.vidCompressedTextures = cfg.m_vidCompressedTextures.GetInt();
  config.vidBehaviour = cfg.m_vidBehaviour.GetInt();
  config.vidMaxLights = cfg.m_vidMaxLights.GetInt();
  // Goes through the same function the draws use, so the snapshot and the per-draw test follow one
  // rule.
  config.vidRenderToNull = ReadRenderToNull(kernel) ? 1 : 0;
  config.vidTexLodBias = cfg.m_vidTexLodBias.GetFloat();
  config.gammaGamma = cfg.m_gammaGamma.GetFloat();
  config.gammaBrightness = cfg.m_gammaBrightness.GetFloat();
  config.gammaContrast = cfg.m_gammaContrast.GetFloat();
  return config;
}

// Without a Kernel the answer is false.
bool ReadRenderToNull(Kernel* kernel) { return kernel && kernel->GetEngineCfg().m_vidRenderToNull.GetBool(); }
