/*
 * Passes the static class records of the scene's node types one by one to the application's class
 * table, and can then have that table registered as a whole.
 */
#include "engine/scene/SceneClasses.h"

#include "engine/app/ApplicationClasses.h"
#include "engine/scene/Cinematic.h"
#include "engine/scene/Landscape.h"
#include "engine/scene/NodeAnimatedModel.h"
#include "engine/scene/NodeGameUnit.h"
#include "engine/scene/NodeLines.h"
#include "engine/scene/NodeLoadpoint.h"
#include "engine/scene/NodeParticles.h"
#include "engine/scene/NodePointLightSource.h"
#include "engine/scene/NodeSoundSource.h"
#include "engine/scene/NodeSprite.h"
#include "engine/scene/NodeStaticModel.h"
#include "engine/scene/vokLevel.h"

void SupplySceneClasses() {
  for (rtClass* record : {Node::GetClassRecord(), NodeStaticModel::GetClassRecord(),
                          NodeAnimatedModel::GetClassRecord(), NodeGameUnit::GetClassRecord(),
                          NodeSprite::GetClassRecord(),
                          NodeLines::GetClassRecord(), NodeParticles::GetClassRecord(),
                          NodeSoundSource::GetClassRecord(), NodeLoadpoint::GetClassRecord(),
                          NodePointLightSource::GetClassRecord(), Landscape::GetClassRecord(),
                          vokLevel::GetClassRecord(), CCinematic::GetClassRecord()}) {
    // A scene class missing from the list above is not handed over here.
    SupplyApplicationClass(record);
  }
}

void RegisterSceneClasses() {
  // The table is filled first, because RegisterApplicationClasses takes no records itself and
  // works on what has been supplied by then.
  SupplySceneClasses();
  RegisterApplicationClasses();
}
