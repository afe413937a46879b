// ParticleSystem: reading the PS XML file of the effect editor.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/XmlFileHelpers.h"
#include "core/ref_ptr.h"
#include "engine/items/ParticleSystem.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kDefaultPeriod = 2.0f;

// Hands back a node object whether or not the child exists, so that lookups can be chained without
// checks. When the parent is null or has no such child, the node is the blank one made here;
// ForEachAttr recognises it by IsNull.
ref_ptr<XmlNode> Child(XmlDocument& document, XmlNode* parent, const char* name) {
  ref_ptr<XmlNode> child = document.CreateNode(XML_NONE, nullptr);
  if (parent) parent->FirstChild(child.get(), name);
  return child;
}

// Never returns null, so the result can go straight into strcmp or a CStr. An absent attribute and
// an empty one look the same here; use Has where the difference matters.
const char* Text(XmlNode* node, const char* name) {
  const char* value = node ? node->GetAttribute(name) : nullptr;
  return value ? value : "";
}

bool Has(XmlNode* node, const char* name) { return node && node->GetAttribute(name); }

// "%f": the value when the attribute holds a finite number, else the preset.
float Float(XmlNode* node, const char* name, float preset) {
  float value = preset;
  ReadXmlFloats(&value, 1, node, name);
  return value;
}

// The array starts as the preset, so what ReadXmlFloats does not write keeps the preset's value.
CVector Floats3(XmlNode* node, const char* name, const CVector& preset) {
  float values[3] = {preset.x, preset.y, preset.z};
  ReadXmlFloats(values, 3, node, name);
  return CVector(values[0], values[1], values[2]);
}

// "%i": decimal, or hexadecimal after 0x, held to 32 bits; the preset when absent or empty.
int32_t Int(XmlNode* node, const char* name, int32_t preset) {
  const char* text = node ? node->GetAttribute(name) : nullptr;
  if (!text) return preset;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
  // be taken for a range error.
  errno = 0;
  const long long value = std::strtoll(text, &end, 0);
  // No digits at all gives the preset. Text after a number is ignored, so "12px" reads as 12.
  if (end == text) return preset;
  // Values up to 0xFFFFFFFF pass, so that colours written as unsigned numbers keep their bits:
  // "0xFF00FF00" comes back as a negative int with the same pattern. Larger ones become -1, all
  // bits set, and those below the int range become INT32_MIN.
  if (errno == ERANGE || value > 0xFFFFFFFFLL || value < INT32_MIN) return value < 0 ? INT32_MIN : -1;
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A float truncated toward zero into an int, with values beyond the int range held to it.
int32_t Truncated(float value) {
  // Casting a float outside the int range is undefined, so both ends are caught before the cast.
  // The negated comparison also sends NaN to INT32_MIN.
  if (!(value > -2147483648.0f)) return INT32_MIN;
  if (!(value < 2147483648.0f)) return INT32_MAX;
  return static_cast<int32_t>(value);
}

// The presets are those of a fresh EmissionTiming. They serve the attribute records only; the
// system's own timing falls back on its current values in Parse.
EmissionTiming Timing(XmlNode* emitter) {
  EmissionTiming timing;
  timing.Set(Float(emitter, "Phase", 0.0f), Float(emitter, "EmitLength", 0.5f), Float(emitter, "RepeatPeriod", 4.0f));
  return timing;
}

// Only the exact text "vel" selects velocity; anything else, or no attribute, means acceleration.
int32_t WorkMode(XmlNode* emitter) {
  return std::strcmp(Text(emitter, "WorkMode"), "vel") == 0 ? PWM_VELOCITY : PWM_ACCELERATION;
}

// An absent attribute leaves the flag as it was. A present one turns it on only for the exact text
// "1", so "true" turns it off.
void ReadEmitterOn(XmlNode* emitter, uint8_t& emitterOn) {
  if (Has(emitter, "EmitterOn")) emitterOn = std::strcmp(Text(emitter, "EmitterOn"), "1") == 0 ? 1 : 0;
}

// Turns two corner vectors into one range per axis, all with the same frequency and mode.
// SpaceAttr records fill their ranges themselves because each axis can have its own period.
void SetRanges(ParticleRange ranges[3], const CVector& lo, const CVector& hi, float frequency, int32_t funcMode) {
  ranges[0] = ParticleRange{lo.x, hi.x, frequency, funcMode};
  ranges[1] = ParticleRange{lo.y, hi.y, frequency, funcMode};
  ranges[2] = ParticleRange{lo.z, hi.z, frequency, funcMode};
}

// Calls read for the first kParticleAttrs elements of that name below the PS element.
template <typename Read>
void ForEachAttr(XmlDocument& document, XmlNode* ps, const char* name, Read read) {
  ref_ptr<XmlNode> element = Child(document, ps, name);
  ref_ptr<XmlNode> next = document.CreateNode(XML_NONE, nullptr);
  // Elements past the third are ignored, and records without an element keep their contents.
  for (int32_t i = 0; i < kParticleAttrs && !element->IsNull(); ++i) {
    read(i, element.get());
    if (!element->NextSibling(next.get(), name)) break;
    // The two node objects trade places, so the walk needs no new node per element: the sibling
    // just found becomes the current one, and the old one is overwritten by the next search.
    std::swap(element, next);
  }
}

// Marks the record read, names it and finds the element's "Force" and "Emitter" children.
template <typename Attr>
std::pair<ref_ptr<XmlNode>, ref_ptr<XmlNode>> OpenAttr(XmlDocument& document, XmlNode* element, Attr& attr) {
  attr.present = 1;
  attr.name = Text(element, "Name");
  // The order of the pair matters: callers unpack it as force first, then emitter.
  return {Child(document, element, "Force"), Child(document, element, "Emitter")};
}

}  // namespace

int ParticleSystem::Load(const char* path) {
  const char* name = path ? path : "";
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(name, cmn::FILE_MODE_READ)) {
    VOK_LOG(LOG_INFO, CStr("Error: PS: Can't open file: ") + name);
    return 0;
  }
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  const bool parsed = document->Load(stream.get());
  // Closed before the result is looked at, so the stream is closed on failure too.
  stream->Close();
  if (!parsed) {
    VOK_LOG(LOG_INFO, CStr("Error: PS: Error while reading file: ") + name);
    return 0;
  }
  Parse(*document);
  // Set here and not in Parse, so a caller that uses Parse directly does not get this flag.
  m_loaded = 1;
  return 1;
}

// Fills the definition from top to bottom, with a fallback for each absent value. Some fallbacks
// are fixed numbers, others the field's current value, such as the ages, radius and colour keys;
// parsing into a used object therefore keeps its earlier values for those. The order counts where
// one value is the fallback of another, as with the spawn corners, PhaseMax and Point2Max.
void ParticleSystem::Parse(XmlDocument& document) {
  ref_ptr<XmlNode> editor = document.CreateNode(XML_NONE, nullptr);
  document.FirstChild(editor.get(), "PSEditor");
  ref_ptr<XmlNode> ps = Child(document, editor.get(), "PS");
  m_name = Text(ps.get(), "Name");
  ref_ptr<XmlNode> force = Child(document, ps.get(), "Force");
  ref_ptr<XmlNode> emitter = Child(document, ps.get(), "Emitter");
  ref_ptr<XmlNode> keys = Child(document, ps.get(), "Keys");
  ref_ptr<XmlNode> render = Child(document, ps.get(), "Render");
  ref_ptr<XmlNode> mesh = Child(document, ps.get(), "Mesh");
  ref_ptr<XmlNode> colours = Child(document, keys.get(), "Color");
  ref_ptr<XmlNode> sizes = Child(document, keys.get(), "Size");

  // The emitter start offset takes the last values read: an absent PosMin reuses Min.
  CVector lo = Floats3(force.get(), "Min", CVector());
  CVector hi = Floats3(force.get(), "Max", CVector());
  SetRanges(m_spawn, lo, hi, kPi / kDefaultPeriod, 0);
  if (Has(force.get(), "PosMin")) lo = Floats3(force.get(), "PosMin", lo);
  if (Has(force.get(), "PosMax")) hi = Floats3(force.get(), "PosMax", hi);
  SetRanges(m_startOffset, lo, hi, 0.0f, 0);

  m_ageMin = Float(emitter.get(), "ParticleAgeMin", m_ageMin);
  m_ageMax = Float(emitter.get(), "ParticleAgeMax", m_ageMax);
  // Clamped as an unsigned number: a negative count becomes the most.
  const int32_t maxParticles = Truncated(Float(emitter.get(), "MaxParticles", 0.0f));
  // For example 350.9 is truncated to 350 and held to 200, and -1 reads as 4294967295 and also
  // gives 200. An absent attribute gives 0.
  m_maxParticles = static_cast<uint32_t>(maxParticles) > static_cast<uint32_t>(kParticleCapacity) ? kParticleCapacity
                                                                                                     : maxParticles;
  m_emitAtPeriod = Float(emitter.get(), "EmitAtPeriod", m_emitAtPeriod);
  // Read into a local because it is also the fallback for PhaseMax: without that attribute the two
  // are equal.
  const float phase = Float(emitter.get(), "Phase", 0.0f);
  m_phaseMax = Float(emitter.get(), "PhaseMax", phase);
  m_timing.Set(phase, Float(emitter.get(), "EmitLength", m_timing.emitLength),
               Float(emitter.get(), "RepeatPeriod", m_timing.repeatPeriod));
  m_resetTime = Float(emitter.get(), "ResetTime", m_resetTime);
  m_localStop = Float(emitter.get(), "LocalStop", 0.0f) != 0.0f ? 1 : 0;
  m_stopTime = Float(emitter.get(), "StopTime", 0.0f);

  SetTexture(Text(render.get(), "Texture"));
  // An empty or absent model name skips the call, so a model set earlier stays. The texture above
  // is set in either case, and an empty name there drops the old one.
  if (Has(render.get(), "PartsModel") && *Text(render.get(), "PartsModel")) SetPartsModel(Text(render.get(), "PartsModel"));
  m_scaleParts = Float(render.get(), "ScaleParts", m_scaleParts);
  m_spriteAngle = Float(render.get(), "SpriteAngle", 0.0f);
  m_texTiling = Float(render.get(), "TexTiling", 1.0f);
  // Read as a float and cut toward zero, so "1.9" selects mode 1.
  m_blendMode = Truncated(Float(render.get(), "BlendMode", static_cast<float>(PB_SOFT_ADD)));
  m_updateXForm = Float(render.get(), "UpdateXForm", 0.0f) != 0.0f ? 1 : 0;
  m_orient = Float(render.get(), "Orient", 1.0f) != 0.0f ? 1 : 0;
  // Held to 0..14: an absent attribute gives 10, and 40 becomes 14.
  m_trailLen = std::clamp(Int(render.get(), "TrailLen", 10), 0, kParticleMaxTrailLen);
  m_trailType = Int(render.get(), "TrailType", m_trailType);
  m_weather = Int(render.get(), "Weather", 0) != 0 ? 1 : 0;

  m_spawnType = std::strcmp(Text(force.get(), "Type"), "box") == 0 ? PSM_CARTESIAN : PSM_SPHERICAL;

  // Without a Mesh element the fallbacks here are disabled, Forv on and Back off, which differs
  // from the enabled state of a new object. Points and radius keep their current values.
  m_enable = Int(mesh.get(), "Enable", 0) != 0 ? 1 : 0;
  m_forv = Int(mesh.get(), "Forv", 1) != 0 ? 1 : 0;
  m_back = Int(mesh.get(), "Back", 0) != 0 ? 1 : 0;
  // At least one point: the line form writes its last point at n - 1.
  m_points = std::clamp(Int(mesh.get(), "Points", m_points), 1, kParticleMaxPoints);
  m_radius = Float(mesh.get(), "Radius", m_radius);
  m_point1 = Floats3(mesh.get(), "Point1", CVector());
  m_point2 = Floats3(mesh.get(), "Point2", CVector());
  // Must follow Point2, which it falls back on.
  m_point2Max = Floats3(mesh.get(), "Point2Max", m_point2);

  for (int32_t k = 0; k < kParticleKeys; ++k) {
    const CStr slot = CStr::format_("k:%d", static_cast<int>(k));
    // The slots are "k:0" to "k:19". An absent key keeps the slot's value, which in a new object
    // is kParticleNoKey; the casts to int and back preserve all 32 bits, so that marker survives
    // as -1 in between.
    m_colours[k] = static_cast<uint32_t>(Int(colours.get(), slot.c_str(), static_cast<int32_t>(m_colours[k])));
    m_sizes[k] = Float(sizes.get(), slot.c_str(), m_sizes[k]);
  }

  ForEachAttr(document, ps.get(), "SpaceAttr", [&](int32_t i, XmlNode* element) {
    ParticleSpaceAttr& attr = m_spaceAttrs[i];
    auto [attrForce, attrEmitter] = OpenAttr(document, element, attr);
    const CVector min = Floats3(attrForce.get(), "Min", CVector());
    const CVector max = Floats3(attrForce.get(), "Max", CVector());
    const char* funcMode = Text(attrEmitter.get(), "FuncMode");
    // An absent or empty FuncMode and "rnd" mean random; any other text makes the range periodic.
    const int32_t periodic = *funcMode && std::strcmp(funcMode, "rnd") != 0 ? 1 : 0;
    const float mins[3] = {min.x, min.y, min.z};
    const float maxs[3] = {max.x, max.y, max.z};
    const char* periodNames[3] = {"PeriodX", "PeriodY", "PeriodZ"};
    float period = kDefaultPeriod;
    for (int32_t c = 0; c < 3; ++c) {
      // The period carries over from axis to axis: PeriodX of 4 with no PeriodY or PeriodZ gives
      // all three 4 seconds, a frequency of about 0.785. Without a FuncMode the period attributes
      // are not read and the 2 seconds stay, about 1.571.
      if (*funcMode) period = Float(attrEmitter.get(), periodNames[c], period);
      attr.value[c] = ParticleRange{mins[c], maxs[c], kPi / period, periodic};
    }
    attr.workMode = WorkMode(attrEmitter.get());
    attr.systemMode = std::strcmp(Text(attrEmitter.get(), "SystemMode"), "cart") == 0 ? PSM_CARTESIAN : PSM_SPHERICAL;
    ReadEmitterOn(attrEmitter.get(), attr.emitterOn);
    // Only "global" gives 0. An absent attribute gives 1, unlike the 0 of a fresh record.
    attr.timeMode = std::strcmp(Text(attrEmitter.get(), "TimeMode"), "global") == 0 ? 0 : 1;
    attr.timing = Timing(attrEmitter.get());
  });

  ForEachAttr(document, ps.get(), "PointAttr", [&](int32_t i, XmlNode* element) {
    ParticlePointAttr& attr = m_pointAttrs[i];
    auto [attrForce, attrEmitter] = OpenAttr(document, element, attr);
    const float min = Float(attrForce.get(), "Min", 0.0f);
    const float max = Float(attrForce.get(), "Max", 0.0f);
    attr.workMode = WorkMode(attrEmitter.get());
    // The strength is a single random range, not one per axis; its direction is not read here,
    // only the position below.
    attr.strength = ParticleRange{min, max, kPi / kDefaultPeriod, 0};
    attr.pos = Floats3(attrForce.get(), "Pos", CVector());
    attr.timing = Timing(attrEmitter.get());
  });

  ForEachAttr(document, ps.get(), "PointRotAttr", [&](int32_t i, XmlNode* element) {
    ParticlePointRotAttr& attr = m_pointRotAttrs[i];
    auto [attrForce, attrEmitter] = OpenAttr(document, element, attr);
    // Unlike a space record, this one has no period or function attributes: all three axes are
    // random with the frequency of the default period.
    SetRanges(attr.value, Floats3(attrForce.get(), "Min", CVector()), Floats3(attrForce.get(), "Max", CVector()),
              kPi / kDefaultPeriod, 0);
    attr.workMode = WorkMode(attrEmitter.get());
    ReadEmitterOn(attrEmitter.get(), attr.emitterOn);
    attr.timing = Timing(attrEmitter.get());
  });
}
