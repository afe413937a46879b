#pragma once
// NodeParticles: a particle system of the particles server. It steps only while it is drawn
// and, under fog of war, is drawn only where its owner lets it be seen.

#include "engine/scene/Node.h"

class NodeParticles : public Node {
  RT_DECLARE_CLASS(NodeParticles)

 public:
  NodeParticles();
  // The emitter mesh is not copied: the copy emits from no mesh.
  NodeParticles(const NodeParticles& other);
  ~NodeParticles() override;

  Object* Clone() const override;
  int ReadFromXmlNode(XmlDocument* document, XmlNode* element) override;
  int WriteToXmlNode(XmlDocument* document, XmlNode* element) override;
  // 0x2000 and 0x2500 re-create the server's per-node data.
  int SetProperty(int id, const void* value) override;
  int EnumProperties(void* sink) override;
  DataServer* GetServer() const override;
  int Update(int32_t dt, int32_t now) override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;
  int ComputeBounds() override;

  int32_t m_emitterMesh = -1;

 protected:
  int32_t* PropertyField(int id) override;

 private:
  bool HiddenByFog() const;
  bool HiddenByUnit() const;
};
