#pragma once
// NodePointLightSource: a point light of the lights server with a colour, a radius and an
// optional flicker pattern: letters 'a' (full radius) to 'z' (none), one per 50 ms, looped.

#include "engine/scene/Node.h"

class NodePointLightSource : public Node {
  RT_DECLARE_CLASS(NodePointLightSource)

 public:
  // One letter of the pattern lasts this long, and the light recomputes its radius as often.
  static constexpr int32_t kStepMs = 50;

  NodePointLightSource();
  NodePointLightSource(const NodePointLightSource& other);
  ~NodePointLightSource() override;

  Object* Clone() const override;
  int ReadFromXmlNode(XmlDocument* document, XmlNode* element) override;
  int WriteToXmlNode(XmlDocument* document, XmlNode* element) override;
  // 0x2100 colour (uint32), 0x2101 radius (float). 0x2102 the pattern: set from a pointer to
  // a zero-terminated text; read as a pointer to the node's own text (result points at a
  // const char*), valid until the pattern changes. CopyPattern copies it into a buffer.
  int SetProperty(int id, const void* value) override;
  int GetProperty(int id, void* result) override;
  int EnumProperties(void* sink) override;
  DataServer* GetServer() const override;
  int Update(int32_t dt, int32_t now) override;
  int Render(int32_t flags, const CMatrix* pass, void* unused1, void* unused2) override;
  int ComputeBounds() override;

  // Copies the pattern into buffer, cut to capacity - 1 characters and zero-terminated; the
  // pattern's full length (a result of capacity or more means it was cut). Nothing is
  // written when capacity is 0 or the buffer is null.
  int CopyPattern(char* buffer, int capacity) const;
  void SetPattern(const char* text);
  const CStr& GetPattern() const { return m_pattern; }

  float m_currentRadius = 10.0f;
  uint32_t m_currentColor = 0xFFFFFFFFu;
  uint32_t m_color = 0xFFFFFFFFu;
  float m_radius = 10.0f;

 protected:
  int32_t* PropertyField(int id) override;

 private:
  // The radius factor of the pattern at the time.
  float PatternFactor(int32_t now);

  CStr m_pattern;
  // A letter outside 'a' to 'z' is reported once per pattern.
  bool m_reportedBadLetter = false;
};
