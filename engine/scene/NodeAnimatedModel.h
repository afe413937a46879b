#pragma once
// NodeAnimatedModel: a skeletal model with actions, drawn and animated by the application's
// animated-model server. The animation steps only while the model is drawn, and less often
// the smaller it is on the screen. The server keeps the animation state per node from
// construction to destruction.

#include "engine/scene/Node.h"

class NodeAnimatedModel : public Node {
  RT_DECLARE_CLASS(NodeAnimatedModel)

 public:
  NodeAnimatedModel();
  // The action is copied; the animation schedule starts afresh.
  NodeAnimatedModel(const NodeAnimatedModel& other);
  ~NodeAnimatedModel() override;

  Object* Clone() const override;
  // Node's, then "ndmAction".
  int ReadItemFromXmlNode(XmlDocument* document, XmlNode* element) override;
  int WriteToXmlNode(XmlDocument* document, XmlNode* element) override;
  // 0x2000 re-creates the server's per-node data; 0x2200 tells the server at once.
  int SetProperty(int id, const void* value) override;
  int EnumProperties(void* sink) override;
  DataServer* GetServer() const override;
  int Update(int32_t dt, int32_t now) override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;
  int ComputeBounds() override;

  // Frames between animation steps for a model of the bounding radius that covers the
  // on-screen radius in pixels.
  static int32_t AnimationStep(float screenRadius, float boundingRadius);

  int32_t m_action = 0;
  int32_t m_lastAnimatedFrame = -1;
  int32_t m_lastAnimationTime = -1;
  int32_t m_animationStep = -1;

 protected:
  int32_t* PropertyField(int id) override;
};
