/*
 * Saves GObj objects to XML elements, flattens the elements to text and compares that text
 * exactly. The fixture owns the document that creates the elements; Saved lets the object fill a
 * fresh one and Text turns it into a string, so attribute order and number format are part of what
 * is checked. Other tests go the opposite way and load an object from an element, then look at its
 * fields. The container's m_RuntimeSave decides how much is written, so tests that need the
 * runtime state set it before saving.
 */
#include <gtest/gtest.h>

#include <string>

#include "GObjTestSupport.h"
#include "Server/gameserver/GObj.h"
#include "XmlFixture.h"
#include "core/Kernel.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

namespace {

// An element as text: name, attributes in order, then the children in braces.
std::string Text(XmlDocument* document, XmlNode* element) {
  // A null value becomes an empty name, because a std::string must not be built from a null
  // pointer.
  std::string text = element->GetValue() ? element->GetValue() : "";
  ref_ptr<XmlAttribute> attribute = element->CreateAttributeCursor();
  for (bool more = element->FirstAttribute(attribute.get()); more; more = attribute->Next(attribute.get())) {
    text += std::string(" ") + attribute->GetName() + "=\"" + attribute->GetValue() + "\"";
  }
  // One cursor serves the whole walk over the siblings and is passed as its own output. The
  // recursive call makes its own cursor, so this one keeps its place.
  ref_ptr<XmlNode> child = document->CreateNode(XML_NONE, nullptr);
  bool any = false;
  for (bool more = element->FirstChild(child.get(), nullptr); more; more = child->NextSibling(child.get(), nullptr)) {
    // The first child opens the brace and later ones add a comma, so two children give "Name {A,
    // B}" and none gives just "Name".
    text += (any ? ", " : " {") + Text(document, child.get());
    any = true;
  }
  return any ? text + "}" : text;
}

class GObjXmlTest : public GObjTest {
 protected:
  GObjXmlTest() : m_document(NewXmlDocument()) {}

  // The object's element as text.
  std::string Saved(GObj& object) {
    // A new element for each call keeps attributes of an earlier save out of the text, so two
    // results can be compared.
    ref_ptr<XmlNode> element = m_document->CreateNode(XML_ELEMENT, "Object");
    object.SaveToXML(m_document.get(), element.get());
    return Text(m_document.get(), element.get());
  }

  ref_ptr<XmlDocument> m_document;
};

// m_RuntimeSave is not set here, so neither ObjectID nor a Runtime child is written. The model
// number 0 appears as the name of the first model added.
TEST_F(GObjXmlTest, ALevelObjectWritesItsAlwaysPropertiesOnly) {
  AddModel("tree");
  GObj* object = AddObject(-1, "gate");
  object->m_ModelNum = 0;
  EXPECT_EQ(Saved(*object), "Object ModelName=\"tree\" name=\"gate\" ClassName=\"GObj\"");
}

TEST_F(GObjXmlTest, ASaveGameObjectWritesItsIdAndDefaultRuntimeState) {
  AddModel("tree");
  m_container.m_RuntimeSave = 1;
  GObj* object = AddObject(5, "gate");
  object->m_ModelNum = 0;
  // What is absent counts too: at their defaults Belong, PrevModelName, SetToMap and the
  // recipients are left out.
  EXPECT_EQ(Saved(*object),
            "Object ObjectID=\"5\" ModelName=\"tree\" name=\"gate\" ClassName=\"GObj\" {Runtime Flags=\"2\" "
            "Up=\"0.000 0.000 1.000\" Mass=\"0.785\" Velocity=\"0.000\" Scale=\"1.000\" ActionID=\"0\" "
            "TimeOut=\"0.000\" ColRadius=\"0.500\"}");
}

TEST_F(GObjXmlTest, AnObjectWithStateSubscribersAndModifiersLoadsBackToTheSameXml) {
  AddModel("tree");
  AddModel("oak");
  m_container.m_RuntimeSave = 1;
  GObj* object = AddObject(8, "old oak");
  object->m_ModelNum = 1;
  object->m_PrevModelNum = 0;
  object->m_Belong = 3;
  object->m_Pos = CVector(1.5f, -2.0f, 0.25f);
  object->SetRotation(0.5f);
  object->m_Flags = GOBJ_VISIBLE | GOBJ_HIDDEN | GOBJ_TIMEOUT_RUNNING;
  // Mass and the other Runtime floats are written with three decimals, so values such as 2.5 and
  // 0.75 survive the trip through text exactly.
  object->m_Mass = 2.5f;
  object->m_Velocity = 1.25f;
  object->m_Scale = 1.5f;
  object->m_ActionID = 7;
  object->m_TimeOut = 0.75f;
  object->m_ColRadius = 2.0f;
  object->m_OnMap = true;
  object->Subscribe(GE_OBJECT_DIE, 3);
  object->Subscribe(GE_OBJECT_DIE, 17);
  object->Subscribe(GE_END_TTL, 4);
  object->Subscribe(GE_TARGET_REACHED, 6);
  // Unsubscribing leaves an entry without objects in m_Recipients. The text expected below closes
  // right after event 11, so such an entry must not be written.
  object->Unsubscribe(GE_TARGET_REACHED, 6);
  object->AddModifier("Belong", "+ 2");
  object->AddModifier("pos", "(1, 2, 3)");
  const std::string saved = Saved(*object);
  // Every id is followed by a comma, the last one as well, hence "3,17,".
  EXPECT_NE(saved.find("{Recipients {Event EventID=\"9\" Objects=\"3,17,\", Event EventID=\"11\" Objects=\"4,\"}"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("SetToMap=\"1\""), std::string::npos);
  EXPECT_NE(saved.find("PrevModelName=\"tree\""), std::string::npos);

  // Saved returns only text, so the object is saved once more into an element that LoadFromXML can
  // read.
  ref_ptr<XmlNode> element = m_document->CreateNode(XML_ELEMENT, "Object");
  object->SaveToXML(m_document.get(), element.get());
  GObj* loaded = AddObject();
  loaded->m_ModelNum = 1;
  loaded->LoadFromXML(m_document.get(), element.get());
  // Loading adds GOBJ_CREATE_PENDING to the saved flags. SetToMap="1" only raises the pending
  // request and leaves m_OnMap false, as the object is not on the map until a later update.
  EXPECT_EQ(loaded->m_Flags, object->m_Flags | GOBJ_CREATE_PENDING);
  EXPECT_TRUE(loaded->m_SetToMapPending);
  EXPECT_FALSE(loaded->m_OnMap);
  EXPECT_EQ(loaded->m_Modifiers.size(), 2u);
  // Only the flags differ: the loaded state asks to be created again and set to the map.
  loaded->m_ObjID = object->m_ObjID;
  loaded->m_Flags = object->m_Flags;
  loaded->m_OnMap = true;
  EXPECT_EQ(Saved(*loaded), saved);
}

// The bytes allocated while a test runs, through the kernel's allocation hook.
struct AllocatedBytes {
  // The old hook is stored before the new one goes in, because the lambda forwards to s_previous.
  // The lambda captures nothing and works on statics, so only one counter may be alive at a time:
  // with a second one the hook would call itself.
  AllocatedBytes() : previous(g_Kernel->m_fnAlloc) {
    s_previous = previous;
    s_bytes = 0;
    g_Kernel->m_fnAlloc = [](std::size_t size, const char* file, int line) {
      s_bytes += size;
      return s_previous(size, file, line);
    };
  }
  ~AllocatedBytes() { g_Kernel->m_fnAlloc = previous; }
  std::size_t Bytes() const { return s_bytes; }

  AllocHook previous;
  static inline AllocHook s_previous = nullptr;
  static inline std::size_t s_bytes = 0;
};

// A list of many subscribers is written in one pass: appending id by id to a text copied the
// whole text each time (100,000 ids took minutes and gigabytes).
TEST_F(GObjXmlTest, ALongSubscriberListIsWrittenWithoutCopyingItForEveryId) {
  m_container.m_RuntimeSave = 1;
  GObj* object = AddObject(5, "crowd");
  GObjSubscription entry;
  entry.EventID = 9;
  // All ids from 100000 to 104999 have six digits, which makes each of them exactly seven
  // characters with its comma.
  for (int32_t id = 100000; id < 105000; ++id) entry.Objects.push_back(id);
  object->m_Recipients.push_back(entry);
  std::size_t bytes = 0;
  {
    // The count is read inside the block, while the hook is still installed; the block's end
    // releases the element first and then restores the hook.
    AllocatedBytes counter;
    ref_ptr<XmlNode> element = m_document->CreateNode(XML_ELEMENT, "Object");
    object->SaveToXML(m_document.get(), element.get());
    bytes = counter.Bytes();
  }
  // The text has 35,000 characters and the limit is 700,000 bytes. Copying the growing text for
  // each id would take about 7 * 5000 * 5000 / 2, or 87 million.
  const std::size_t text = 5000 * 7;
  EXPECT_LT(bytes, 20 * text);
}

TEST_F(GObjXmlTest, RuntimeFieldsReadBack) {
  XmlFixture xml(
      "<Object modelname=\"oak\" Belong=\"4\" ObjectID=\"3\">"
      "<Runtime Flags=\"1\" PrevModelName=\"nowhere\" EngineModelName=\"banner\">"
      "<Recipients><Event EventID=\"9\" Objects=\"4, 7\"/><Event EventID=\"11\" Objects=\"x,5\"/></Recipients>"
      "</Runtime></Object>");
  AddModel("tree");
  GObj* object = AddObject();
  object->m_ModelNum = 0;
  object->LoadFromXML(xml.Document(), xml.Root());
  // The saved 1 is joined with the pending bit 2, which gives 3.
  EXPECT_EQ(object->m_Flags, 3u);
  // No model "oak" was added, so the number set before loading stays. The unknown PrevModelName
  // gives -1 instead.
  EXPECT_EQ(object->m_ModelNum, 0);
  EXPECT_EQ(object->m_Belong, 4);
  EXPECT_EQ(object->m_PrevModelNum, -1);
  EXPECT_EQ(object->m_EngineModelID, ServerEngineServices::kAnimatedModelBase + 1);
  ASSERT_EQ(object->m_Recipients.size(), 2u);
  EXPECT_EQ(object->m_Recipients[0].Objects, (std::vector<int32_t>{4, 7}));
  // An item that is no number reads as 0 and keeps its place in the list; it is not dropped.
  EXPECT_EQ(object->m_Recipients[1].Objects, (std::vector<int32_t>{0, 5}));
  // Without a Mass attribute the value stays at the 0.785 that a new object has.
  EXPECT_EQ(object->m_Mass, 0.785f);
}

// The number does not fit into 32 bits. It counts as 0, not as a cut-off value, and only the bit
// added by loading remains.
TEST_F(GObjXmlTest, FlagsOutOfRangeReadAsZero) {
  XmlFixture xml("<Object><Runtime Flags=\"99999999999\"/></Object>");
  GObj object;
  object.LoadFromXML(xml.Document(), xml.Root());
  EXPECT_EQ(object.m_Flags, GOBJ_CREATE_PENDING);
}

}  // namespace
