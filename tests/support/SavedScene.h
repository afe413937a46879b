#pragma once
// Reading saved scenes as text: the numbers of their attributes, and the comparison of two
// saves of one game without what moves on with the time the game ran.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace saved_scene {

inline constexpr const char* kMage = " name=\"Player1\"";
inline constexpr const char* kTown = "ModelName=\"Town\"";
inline constexpr const char* kLair = "ModelName=\"Lair\"";

// The number of the scene's first attribute of the name; -1 without one.
inline double NumberOf(const std::string& scene, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const size_t at = scene.find(key);
  return at == std::string::npos ? -1.0 : std::atof(scene.c_str() + at + key.size());
}

// The scene without its first attribute of the name from the offset on.
inline std::string WithoutAttribute(std::string scene, const std::string& name, size_t from = 0) {
  const std::string key = " " + name + "=\"";
  const size_t at = from == std::string::npos ? from : scene.find(key, from);
  if (at != std::string::npos) scene.erase(at, scene.find('"', at + key.size()) + 1 - at);
  return scene;
}

// The scene without the attributes of the name from the offset on to the first end text after
// it.
inline std::string WithoutAttributes(std::string scene, const std::string& name, size_t from, const std::string& end) {
  if (from == std::string::npos) return scene;
  const size_t to = scene.find(end, from);
  const std::string key = " " + name + "=\"";
  for (size_t at = scene.find(key, from); at != std::string::npos && at < to; at = scene.find(key, at)) {
    scene.erase(at, scene.find('"', at + key.size()) + 1 - at);
  }
  return scene;
}

// The mage's values that move on with the time the game ran: its time played, its mana, which
// trickles away outside the mana field of its own units (the sample's mage has none), its
// avatar's animation clock and the count-down before its next attack warning.
inline constexpr const char* kMageTimedValues[] = {"ElapsedTime", "Mana", "TimeOut", "UnderAttackNotificationTimeOut"};
// The town's: its stock, which its production cycle fills, its prosperity, its free
// inhabitants, who grow in number, and its count-downs to the next birth and the next look at
// what it needs; then its tasks' count-downs and what they ask for, which follows the stock.
inline constexpr const char* kTownTimedValues[] = {"Repository", "Prosperity", "CurPopulation", "ReproductRemain",
                                                   "NewDesireRemain"};
// The den's: its animation clock and its count-down to the next litter.
inline constexpr const char* kLairTimedValues[] = {"TimeOut", "ReproductRemain"};

// Where the own content of the object element whose start tag holds the offset ends: at its
// first child object or at its end tag.
inline size_t OwnContentEnd(const std::string& scene, size_t at) {
  return std::min(scene.find("<object", at), scene.find("</object>", at));
}

// Where the attribute of the name stands in the own content of the object element whose start
// tag holds the first text of the anchor; npos when that element has none of its own (a value
// equal to its model's is not written) or the anchor is missing.
inline size_t OwnAttribute(const std::string& scene, const std::string& anchor, const std::string& name) {
  const size_t at = scene.find(anchor);
  if (at == std::string::npos) return at;
  const size_t key = scene.find(" " + name + "=\"", at);
  return key < OwnContentEnd(scene, at) ? key + name.size() + 3 : std::string::npos;
}

// The number of the attribute of the name of the object element whose start tag holds the first
// text of the anchor, never one of the objects it holds; -1 without it.
inline double OwnNumber(const std::string& scene, const std::string& anchor, const std::string& name) {
  const size_t value = OwnAttribute(scene, anchor, name);
  return value == std::string::npos ? -1.0 : std::atof(scene.c_str() + value);
}

// The amount of the goods in the own "Repository" of the object element whose start tag holds
// the first text of the anchor ("Food, 10; Gold, 5"); -1 without one.
inline int OwnAmount(const std::string& scene, const std::string& anchor, const std::string& goods) {
  const size_t from = OwnAttribute(scene, anchor, "Repository");
  if (from == std::string::npos) return -1;
  const std::string list = scene.substr(from, scene.find('"', from) - from);
  const size_t item = list.find(goods + ", ");
  return item == std::string::npos ? 0 : std::atoi(list.c_str() + item + goods.size() + 2);
}

// The scene without the attribute of the name in the object element whose start tag holds the
// offset, so that nothing of the objects it holds is taken.
inline std::string WithoutOwnAttribute(std::string scene, const std::string& name, size_t at) {
  if (at == std::string::npos) return scene;
  const size_t key = scene.find(" " + name + "=\"", at);
  return key < OwnContentEnd(scene, at) ? WithoutAttribute(scene, name, at) : scene;
}

// The scene with the flag bits of the "Flags" attribute of the object element whose start tag
// holds the offset cleared.
inline std::string WithOwnFlagsCleared(std::string scene, uint32_t bits, size_t from) {
  const std::string key = " Flags=\"";
  const size_t at = scene.find(key, from);
  if (at >= OwnContentEnd(scene, from)) return scene;
  const size_t value = at + key.size();
  const size_t end = scene.find('"', value);
  const uint32_t flags = static_cast<uint32_t>(std::strtoul(scene.c_str() + value, nullptr, 10)) & ~bits;
  return scene.replace(value, end - value, std::to_string(flags));
}

// The scene with each object element of the class changed by edit(scene, offset of its start
// tag's class name).
template <class Edit>
std::string ForEachObjectOf(std::string scene, const std::string& className, Edit edit) {
  const std::string anchor = "ClassName=\"" + className + "\"";
  for (size_t at = scene.find(anchor); at != std::string::npos; at = scene.find(anchor, at + 1)) {
    scene = edit(std::move(scene), at);
  }
  return scene;
}

// The scene without every idle animation of an object of the class: the animation, its clock
// and whether it runs (the flag 0x40), and the state of the first state stack (standing or
// looking around), which the object draws anew at random while it idles.
inline std::string WithoutIdleAnimations(std::string scene, const std::string& className) {
  constexpr uint32_t kTimeOutRunning = 0x40;
  return ForEachObjectOf(std::move(scene), className, [](std::string object, size_t at) {
    for (const char* name : {"ActionID", "TimeOut"}) object = WithoutOwnAttribute(std::move(object), name, at);
    object = WithOwnFlagsCleared(std::move(object), kTimeOutRunning, at);
    const size_t state = object.find("<Stack1Element_0", at);
    return state < OwnContentEnd(object, at) ? WithoutAttribute(std::move(object), "StateNum", state) : object;
  });
}

// The scene without what moves on with the time the game ran: the pending events and the
// packets the network still holds (the scene's last elements), the triggers' counters (the
// level's heartbeat counts its beats), the idle animations of the chests and of the units, the
// units' mana, which fills and flows between a mage and his units, and the town's, the den's
// and the mage's timed values.
inline std::string WithoutTimedState(std::string scene) {
  const size_t queue = scene.find("<ProcessManager");
  const size_t end = scene.find("</Scene>");
  if (queue != std::string::npos && end != std::string::npos) scene.erase(queue, end - queue);
  const std::string key = " Count=\"";
  for (size_t at = scene.find(key); at != std::string::npos; at = scene.find(key, at)) {
    scene.erase(at, scene.find('"', at + key.size()) + 1 - at);
  }
  // A chest lies down again after a load and draws its idle animations anew.
  scene = WithoutIdleAnimations(scene, "GChest");
  scene = WithoutIdleAnimations(scene, "GUnit");
  scene = ForEachObjectOf(std::move(scene), "GUnit",
                          [](std::string unit, size_t at) { return WithoutOwnAttribute(std::move(unit), "Mana", at); });
  for (const char* name : kTownTimedValues) scene = WithoutOwnAttribute(scene, name, scene.find(kTown));
  const size_t town = scene.find(kTown);
  const size_t tasks = town == std::string::npos ? town : scene.find("<TaskManager", town);
  scene = WithoutAttributes(scene, "TTL", tasks, "</TaskManager>");
  scene = WithoutAttributes(scene, "GAIParam_Value", tasks, "</TaskManager>");
  for (const char* name : kLairTimedValues) scene = WithoutOwnAttribute(scene, name, scene.find(kLair));
  for (const char* name : kMageTimedValues) scene = WithoutOwnAttribute(scene, name, scene.find(kMage));
  return scene;
}

// Takes every position out of the scene, in order.
inline std::vector<std::array<double, 3>> TakePositions(std::string& scene) {
  std::vector<std::array<double, 3>> positions;
  const std::string key = " pos=\"(";
  for (size_t at = scene.find(key); at != std::string::npos; at = scene.find(key, at + 1)) {
    std::array<double, 3> pos{};
    std::sscanf(scene.c_str() + at + key.size(), "%lf,%lf,%lf", &pos[0], &pos[1], &pos[2]);
    positions.push_back(pos);
    scene.erase(at + key.size(), scene.find(')', at) - at - key.size());
  }
  return positions;
}

// Both saves the same without their timed state, and their objects in the same places. A unit
// stands on the ground at the place it was saved at; the save keeps three decimals, so the
// ground is met again to within one in the last of them.
inline void ExpectSameScene(std::string again, std::string saved) {
  const std::vector<std::array<double, 3>> placed = TakePositions(saved);
  const std::vector<std::array<double, 3>> found = TakePositions(again);
  ASSERT_EQ(found.size(), placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t axis = 0; axis < 3; ++axis) EXPECT_NEAR(found[i][axis], placed[i][axis], 0.0015) << i;
  }
  EXPECT_EQ(WithoutTimedState(again), WithoutTimedState(saved));
}

}  // namespace saved_scene
