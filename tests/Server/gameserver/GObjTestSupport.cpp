/*
 * Implements the runtime class records that the fixture registers for its players.
 */
#include "GObjTestSupport.h"

RT_IMPLEMENT_CLASS(GPlayer, GObj, nullptr)
RT_IMPLEMENT_CLASS(GPlayerDerived, GPlayer, nullptr)
