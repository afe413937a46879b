#pragma once
// NodeSprite: a camera-facing animated sprite of the sprites server. Its animation phase runs
// from its start time over cycles of the cycle time, repeating or stopping at the end; it
// turns at its own period or takes its angle from the node's rotation.

#include "engine/scene/Node.h"

class NodeSprite : public Node {
  RT_DECLARE_CLASS(NodeSprite)

 public:
  NodeSprite() = default;
  NodeSprite(const NodeSprite& other) = default;

  Object* Clone() const override;
  // The six sprite attributes; an absent one keeps the field's value.
  int ReadFromXmlNode(XmlDocument* document, XmlNode* element) override;
  int WriteToXmlNode(XmlDocument* document, XmlNode* element) override;
  int EnumProperties(void* sink) override;
  DataServer* GetServer() const override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;
  int ComputeBounds() override;

  // Cycles since the start at the time, at most 1 when not looped.
  float Phase(uint32_t now) const;
  // Radians at the time.
  float Angle(uint32_t now) const;

  int32_t m_mode = 0;
  uint32_t m_color = 0xFFFFFFFFu;
  int32_t m_timeStarted = 0;
  int32_t m_cycle = 1500;
  int32_t m_rotationPeriod = 0;
  int32_t m_looped = 1;

 protected:
  int32_t* PropertyField(int id) override;
};
