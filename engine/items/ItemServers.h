#pragma once
// The seven item servers the application creates at start-up, in one include.

#include "engine/app/DataServer.h"
#include "engine/items/AnimatedModelsServer.h"
#include "engine/items/LightsServer.h"
#include "engine/items/ParticlesServer.h"
#include "engine/items/SelectionIndicatorServer.h"
#include "engine/items/SoundsServer.h"
#include "engine/items/SpritesServer.h"
#include "engine/items/StaticModelsServer.h"
