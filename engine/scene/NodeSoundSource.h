#pragma once
// NodeSoundSource: a sound of the sounds server, played at the node's position or flat. The
// server starts it the first time the node is drawn and stops it when the node is detached.
// Sounds are never picked and never widen their parent's box.

#include "engine/scene/Node.h"

class NodeSoundSource : public Node {
  RT_DECLARE_CLASS(NodeSoundSource)

 public:
  NodeSoundSource();
  NodeSoundSource(const NodeSoundSource& other);
  ~NodeSoundSource() override;

  Object* Clone() const override;
  // 0x2000 re-creates the server's per-node data.
  int SetProperty(int id, const void* value) override;
  int EnumProperties(void* sink) override;
  DataServer* GetServer() const override;
  float IntersectRay(const CVector& origin, const CVector& direction, Node** out, void* unused) override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;
  int ComputeBounds() override;

  int32_t m_looped = 0;
  int32_t m_playing = 0;
  int32_t m_flat = 0;

 protected:
  int32_t* PropertyField(int id) override;
};
