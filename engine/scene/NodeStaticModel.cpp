/*
 * Draws a static model: Render sets up the node's lights, then passes the world matrix and the
 * fade to the static-model server. The rest leans on Node, with the snapshot query as the one
 * property added here.
 */
#include "engine/scene/NodeStaticModel.h"

#include "core/Log.h"
#include "engine/app/DataServer.h"
#include "engine/scene/NodeRecords.h"
#include "engine/scene/SceneContext.h"

RT_IMPLEMENT_CLASS(NodeStaticModel, Node, nullptr)

Object* NodeStaticModel::Clone() const { return new NodeStaticModel(*this); }

int32_t* NodeStaticModel::PropertyField(int id) { return id == NODE_PROP_ITEM ? &m_item : nullptr; }

// A result of 1 means the id was handled, not that a snapshot was filled in: without an item it is
// also 1.
int NodeStaticModel::GetProperty(int id, void* result) {
  if (Node::GetProperty(id, result)) return 1;
  if (id != ITEM_PROP_SNAPSHOT || !result) return 0;
  if (m_item == -1) {
    VOK_LOG(LOG_INFO, CStr("Error in snapshot, no model found:") + m_name);
    return 1;
  }
  GetItemProperty(ITEM_PROP_SNAPSHOT, result);
  return 1;
}

int NodeStaticModel::EnumProperties(void* sink) {
  Node::EnumProperties(sink);
  if (sink) static_cast<NodePropertySet*>(sink)->insert(NODE_PROP_ITEM);
  return 1;
}

DataServer* NodeStaticModel::GetServer() const { return GetSceneServer(SERVER_STATIC_MODELS); }

int NodeStaticModel::Render(int32_t flags, const CMatrix* pass, void*, void*) {
  DataServer* server = GetServer();
  if (m_item == -1 || !server) return 0;
  SceneContext* context = GetSceneContext();
  // The lights are set up before the draw they apply to; NODE_RENDER_NO_LIGHTS skips this.
  if (!(flags & NODE_RENDER_NO_LIGHTS) && context) context->SetupNodeLights(this);
  CMatrix world;
  GetWorldMatrix(&world, flags, pass);
  StaticModelRenderRecord record;
  record.world = &world;
  // Without a scene context the model is drawn with no fade.
  record.alpha = context ? context->GetFadeFactor(this) : 1.0f;
  server->RenderItem(m_item, &record);
  return 1;
}

int NodeStaticModel::ComputeBounds() { return ComputeModelBounds(); }
